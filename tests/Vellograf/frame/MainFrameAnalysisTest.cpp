// The analysis menu commands and the analysis button of the running frame: each
// opens its kind's dialog once, modeless, and binds it again on every launch; a
// document without recorded data gets the warning and nothing opens; the ERG
// dialog is modal and keeps its record only on OK.
#include "ScriptedAnalysisUi.h"

#include <gtest/gtest.h>
#include <wx/aui/auibar.h>

namespace MainFrameAnalysisTestFile
{

namespace
{
// Compared as a whole string, so the odd punctuation counts too.
constexpr const char* NO_DATA = "Warning!!!. No data recorded in file.";

class MainFrameAnalysisTest : public CAnalysisFrameFixture
{
protected:
    // Stores the choice straight in the display settings, then has the frame refresh its bars. The
    // toolbar test counts tools right after this call, so the refresh cannot be left to a later
    // event.
    void SetButtonChoice(int choice)
    {
        Module().GetDisplaySettings().m_analysis_button = choice;
        m_frame->UpdateToolBarsVisibility();
    }
};

// Command, kind, window id and title as the analysis menu's commands build them.
struct SLauncherCase
{
    int command;
    int kind;
    int window_id;
    const char* title;
    // True expects both a close box and a minimize box, false expects neither. The maximize box is
    // expected in both cases.
    bool closable;
};

// The window id is 11028 plus the kind: kind 7 gives 11035, kind 13 gives 11041. The command
// numbers follow no such rule, so each row spells them out. Kind 3 is absent because it shares
// window id 11032 with kind 4 and has its own test below.
const SLauncherCase LAUNCHERS[] = {
    {11135, 0, 11028, "PVLoop Calculations Dialog", true},
    {11136, 1, 11029, "Blood Pressure Calculations Dialog", true},
    {11137, 2, 11030, "ECG Calculations Dialog :", true},
    {11138, 4, 11032, "Metabolic Calculations Dialog", true},
    {11140, 5, 11033, "Dose Response Calculations Dialog", true},
    {11141, 6, 11034, "Calcium Transients Calculations Dialog", true},
    {11142, 7, 11035, "Action Potential Calculations Dialog", true},
    {11144, 9, 11037, "Respiratory Calculations Dialog", true},
    {11151, 10, 11038, "ERPSetupPanel", true},
    {11152, 12, 11040, "Action Potential Calculations Dialog", true},
    {11145, 13, 11041, "Spike Calculations Dialog", false},
};
} // namespace

TEST_F(MainFrameAnalysisTest, EachCommandOpensItsDialogOnceAndBindsItOnEveryLaunch)
{
    // Without a recorded block each launch would end in the no-data warning and build nothing.
    AddFlatBlock();
    for (const SLauncherCase& c : LAUNCHERS)
    {
        SCOPED_TRACE(c.command);
        // Both lists are emptied per row, so the sizes checked below count this row's launches
        // only.
        m_analysis_ui.created.clear();
        m_analysis_ui.bound.clear();
        Command(c.command);
        ASSERT_EQ(m_analysis_ui.created.size(), 1u);
        // This refers to an element inside the list, so it is last used before the third launch
        // adds another entry.
        const auto& made = m_analysis_ui.created.front();
        EXPECT_EQ(made.id, c.window_id);
        EXPECT_EQ(made.title, c.title);
        EXPECT_EQ((made.style & wxCLOSE_BOX) != 0, c.closable);
        EXPECT_EQ((made.style & wxMINIMIZE_BOX) != 0, c.closable);
        EXPECT_TRUE(made.style & wxMAXIMIZE_BOX);
        EXPECT_TRUE(made.dialog->IsShown());
        EXPECT_EQ(m_frame->GetAnalysisDialog(c.kind), made.dialog);

        // Again while open: the same dialog, bound once more.
        Command(c.command);
        EXPECT_EQ(m_analysis_ui.created.size(), 1u);
        // Two launches give two entries: index 0 from building the dialog, index 1 from showing it
        // again. A new dialog is therefore bound just like a reused one.
        ASSERT_EQ(m_analysis_ui.bound.size(), 2u);
        EXPECT_EQ(m_analysis_ui.bound[1].first, made.dialog);
        EXPECT_EQ(m_analysis_ui.bound[1].second, c.kind);

        // Its close handler empties the slot: the next launch builds a new one.
        m_frame->ClearPanelPointer(c.kind);
        // wxWidgets deletes a destroyed dialog later, at idle time. The slot is emptied by hand
        // first, so the next launch cannot find the old dialog still in it.
        made.dialog->Destroy();
        Command(c.command);
        EXPECT_EQ(m_analysis_ui.created.size(), 2u);
        EXPECT_NE(m_frame->GetAnalysisDialog(c.kind), nullptr);
    }
    // The streamed front() is evaluated only when the check fails, that is when the list has an
    // element.
    EXPECT_TRUE(m_log.messages.empty()) << m_log.messages.front();
}

TEST_F(MainFrameAnalysisTest, DialogDestroyedWithoutItsCloseHandlerIsBuiltAgain)
{
    AddFlatBlock();
    Command(11142);
    ASSERT_EQ(m_analysis_ui.created.size(), 1u);
    m_analysis_ui.created.front().dialog->Destroy();
    // Idle processing carries out the pending deletion. ClearPanelPointer is left out on purpose
    // here: the frame must notice by itself that the dialog is gone, or the next launch would
    // reuse a dead pointer.
    wxTheApp->ProcessIdle();
    Command(11142);
    ASSERT_EQ(m_analysis_ui.created.size(), 2u);
    EXPECT_EQ(m_frame->GetAnalysisDialog(7), m_analysis_ui.created.back().dialog);
}

TEST_F(MainFrameAnalysisTest, WithoutRecordedDataEveryLauncherWarnsOnceAndOpensNothing)
{
    // Choice 3 stands for a real launcher (kind 2), so the button press below gets as far as the
    // data check instead of doing nothing.
    SetButtonChoice(3);
    // The commands of LAUNCHERS plus 11143, the modal ERG dialog, which has no row there.
    const int commands[] = {11135, 11136, 11137, 11138, 11140, 11141, 11142, 11143, 11144, 11151, 11152, 11145};
    for (int command : commands)
    {
        SCOPED_TRACE(command);
        m_ui.messages.clear();
        Command(command);
        ASSERT_EQ(m_ui.messages.size(), 1u);
        EXPECT_EQ(m_ui.messages.front(), NO_DATA);
    }
    m_ui.messages.clear();
    Button(11555);
    EXPECT_EQ(m_ui.messages.size(), 1u);
    EXPECT_TRUE(m_analysis_ui.created.empty());
    // Stays 0 only if the ERG command checks for data before it asks its modal dialog.
    EXPECT_EQ(m_analysis_ui.asked, 0);
    EXPECT_TRUE(m_analysis_ui.bound.empty());
}

TEST_F(MainFrameAnalysisTest, WithoutTheModuleTheUserIsToldWhichWindowIsMissing)
{
    // With data present, the message checked below cannot be the no-data warning.
    AddFlatBlock();
    m_frame->SetAnalysisCommandUi(nullptr);
    const std::pair<int, const char*> cases[] = {
        {11143, "The ERG analysis window is not available yet."},
    };
    for (const auto& [command, text] : cases)
    {
        m_log.messages.clear();
        Command(command);
        ASSERT_EQ(m_log.messages.size(), 1u) << command;
        // Only the end is compared, so the log may put something in front of the text.
        EXPECT_TRUE(m_log.messages.front().EndsWith(text)) << m_log.messages.front();
    }
    EXPECT_EQ(m_frame->GetAnalysisDialog(13), nullptr);
}

TEST_F(MainFrameAnalysisTest, AnalysisButtonRunsTheLauncherOfItsChoice)
{
    AddFlatBlock();
    // Choice: the kind built (-1 none).
    const std::pair<int, int> cases[] = {{0, -1}, {1, 0}, {2, 1}, {3, 2}, {6, 5}, {7, 6}, {8, 7},
                                         {10, 9}, {11, -1}, {13, 12}, {14, -1}, {15, -1}, {-1, -1}};
    // Where a dialog is built, the kind is the choice minus one: choice 8 builds kind 7, choice 13
    // builds kind 12. Choices 9 and 12 build no modeless dialog and are checked after the loop; 5
    // is covered by the metabolic test.
    for (const auto& [choice, kind] : cases)
    {
        SCOPED_TRACE(choice);
        SetButtonChoice(choice);
        m_analysis_ui.created.clear();
        Button(11555);
        if (kind < 0)
        {
            EXPECT_TRUE(m_analysis_ui.created.empty());
            continue;
        }
        ASSERT_EQ(m_analysis_ui.created.size(), 1u);
        EXPECT_EQ(m_analysis_ui.created.front().kind, kind);
        m_frame->ClearPanelPointer(kind);
        m_analysis_ui.created.front().dialog->Destroy();
    }
    // 9 runs the modal ERG dialog; 12 opens the EEG montage view instead of a dialog.
    m_analysis_ui.answer = EAnalysisDialogResult::Cancel;
    SetButtonChoice(9);
    Button(11555);
    EXPECT_EQ(m_analysis_ui.asked, 1);
    EXPECT_EQ(m_analysis_ui.last_title, "ERG Calculations Dialog");
    SetButtonChoice(12);
    m_log.messages.clear();
    m_analysis_ui.created.clear();
    // The view must be hidden beforehand, or the last check would pass without the button having
    // done anything.
    ASSERT_FALSE(m_frame->IsEEGDisplayShown());
    Button(11555);
    EXPECT_TRUE(m_analysis_ui.created.empty());
    EXPECT_TRUE(m_log.messages.empty());
    EXPECT_TRUE(m_frame->IsEEGDisplayShown());

    // A stored choice outside 0 to 14 is taken as 0.
    SetButtonChoice(15);
    // Out of range falls back to 0 and is not clamped: 15 reads as 0, not 14.
    EXPECT_EQ(m_frame->GetAnalysisButtonChoice(), 0);
    SetButtonChoice(-1);
    EXPECT_EQ(m_frame->GetAnalysisButtonChoice(), 0);
}

// The button is a tool at the end of the main bar only while its choice opens
// something; pressing the tool runs the launcher of the choice.
TEST_F(MainFrameAnalysisTest, AnalysisButtonIsAToolWhileItsChoiceOpensAnAnalysis)
{
    AddFlatBlock();
    wxAuiToolBar* bar = m_frame->GetMainToolBar();
    ASSERT_NE(bar, nullptr);
    // The baseline for the loop, taken before any choice is set. It relies on the fixture starting
    // without the analysis tool on the bar.
    const int usual = bar->GetToolCount();
    const int usualWidth = bar->GetHintSize(wxAUI_DOCK_TOP).GetWidth();
    const std::pair<int, const char*> cases[] = {{0, nullptr},
                                                 {2, "Advanced Analysis: BP"},
                                                 {2, "Advanced Analysis: BP"},
                                                 {3, "Advanced Analysis: ECG"},
                                                 {11, nullptr},
                                                 {12, "Advanced Analysis: EEG Montage"},
                                                 {5, "Advanced Analysis: Metabolic MC"},
                                                 {0, nullptr}};
    // The order of the rows matters. The repeated 2 shows that a second refresh adds no second
    // tool, 12 followed by 5 swaps one tool for another, and the rows without help text show that
    // the bar returns to its usual size.
    for (const auto& [choice, help] : cases)
    {
        SCOPED_TRACE(choice);
        SetButtonChoice(choice);
        if (!help)
        {
            EXPECT_EQ(bar->GetToolCount(), usual);
            EXPECT_EQ(bar->FindTool(11555), nullptr);
            EXPECT_EQ(bar->GetHintSize(wxAUI_DOCK_TOP).GetWidth(), usualWidth);
            continue;
        }
        // A separator comes along with the tool. With 20 usual tools, the separator sits at index
        // 20, the tool at 21, and the count is 22.
        ASSERT_EQ(bar->GetToolCount(), usual + 2);
        const wxAuiToolBarItem* tool = bar->FindToolByIndex(usual + 1);
        EXPECT_EQ(tool->GetId(), 11555);
        EXPECT_EQ(tool->GetKind(), wxITEM_NORMAL);
        EXPECT_EQ(tool->GetShortHelp().utf8_string(), help);
        EXPECT_EQ(bar->FindToolByIndex(usual)->GetKind(), wxITEM_SEPARATOR);
        EXPECT_GT(bar->GetHintSize(wxAUI_DOCK_TOP).GetWidth(), usualWidth);
    }

    SetButtonChoice(2);
    m_analysis_ui.created.clear();
    wxCommandEvent press(wxEVT_TOOL, 11555);
    press.SetEventObject(bar);
    // A command event travels up from the bar to its parents, so the frame can handle it as it
    // would a real click.
    bar->ProcessWindowEvent(press);
    ASSERT_EQ(m_analysis_ui.created.size(), 1u);
    EXPECT_EQ(m_analysis_ui.created.front().kind, 1);
}

TEST_F(MainFrameAnalysisTest, MetabolicModeIsFixedByWhicheverLauncherBuildsTheDialog)
{
    AddFlatBlock();
    Module().GetDisplaySettings().m_metabolic_analysis_type = 1;
    Command(ID_OFFLINE_METABOLIC);
    ASSERT_EQ(m_analysis_ui.created.size(), 1u);
    EXPECT_EQ(m_analysis_ui.created[0].metabolic_type, 1);
    EXPECT_EQ(m_analysis_ui.created[0].kind, 3);
    EXPECT_EQ(m_analysis_ui.created[0].id, 11032);

    // The mixing-chamber choice of the button shows that same breath-by-breath dialog.
    SetButtonChoice(5);
    Button(11555);
    // The open dialog keeps the mode it was built with. Kinds 3 and 4 share one slot, which is
    // also why clearing kind 4 below releases a dialog built as kind 3.
    EXPECT_EQ(m_analysis_ui.created.size(), 1u);
    EXPECT_EQ(m_analysis_ui.bound.back().first, m_analysis_ui.created[0].dialog);

    // Once closed, the button builds a mixing-chamber dialog.
    m_frame->ClearPanelPointer(4);
    m_analysis_ui.created[0].dialog->Destroy();
    Button(11555);
    ASSERT_EQ(m_analysis_ui.created.size(), 2u);
    // The mode is 0 although the setting was put to 1 at the start: the button's choice decides,
    // not the stored type.
    EXPECT_EQ(m_analysis_ui.created[1].metabolic_type, 0);
    EXPECT_EQ(m_analysis_ui.created[1].kind, 4);
}

TEST_F(MainFrameAnalysisTest, ErgKeepsItsRecordOnlyOnOkAndRedrawsEitherWay)
{
    AddFlatBlock();
    // A copy, so it still holds the original value after the dialog has run.
    const COfflineCalcData before = Module().GetOfflineCalcData(8);
    // The edit is made on both runs, so the cancelled one shows that the dialog works on a record
    // apart from the module's.
    m_analysis_ui.erg_edit = [](COfflineCalcData& record) { record.m_option_word = 0x5a5a; };
    // Cancelled from the menu, then accepted through the dialog's own button.
    const struct
    {
        EAnalysisDialogResult answer;
        bool button;
        uint32_t expected;
    } cases[] = {{EAnalysisDialogResult::Cancel, false, before.m_option_word},
                 {EAnalysisDialogResult::Ok, true, 0x5a5a}};
    // Cancel has to come first. After an accepted run the module would already hold 0x5a5a, and
    // the cancelled case expects the original word.
    for (const auto& c : cases)
    {
        m_analysis_ui.answer = c.answer;
        const int redraws = m_frame->GetEventCounts().redraw;
        if (c.button)
            Button(11143);
        else
            Command(11143);
        EXPECT_EQ(m_analysis_ui.last_title, "ERG Calculations Dialog");
        EXPECT_EQ(Module().GetOfflineCalcData(8).m_option_word, c.expected);
        EXPECT_EQ(m_frame->GetEventCounts().redraw, redraws + 1);
    }
    EXPECT_EQ(m_analysis_ui.asked, 2);
    EXPECT_TRUE(m_analysis_ui.created.empty());
}

namespace
{
// A frame whose acquisition runs, as while recording or previewing.
class CAcquiringFrame : public CMainFrame
{
public:
    using CMainFrame::CMainFrame;

protected:
    // Makes the commands see a running acquisition without starting one.
    bool IsAcquiring() const override { return true; }
};
} // namespace

TEST_F(MainFrameAnalysisTest, WhileAnAcquisitionRunsTheCommandsSayItMustStopAndOpenNothing)
{
    AddFlatBlock();
    m_frame->Destroy();
    m_frame = new CAcquiringFrame(nullptr, ID_MAIN_FRAME, PRODUCT_NAME, wxDefaultPosition, wxSize(800, 600),
                                  wxDEFAULT_FRAME_STYLE, m_doc.get());
    // The new frame needs the script as well; otherwise the zero counts at the end would prove
    // nothing.
    m_frame->SetAnalysisCommandUi(&m_analysis_ui);
    const int commands[] = {11135, 11142, 11143, 11138, 11121, CVgfDocument::ID_AUTOMARK_PEAKS,
                            CVgfDocument::ID_CALIBRATE_FLOWHEAD, CVgfDocument::ID_STIMULUS_RESPONSE};
    for (int command : commands)
    {
        SCOPED_TRACE(command);
        m_log.messages.clear();
        Command(command);
        ASSERT_EQ(m_log.messages.size(), 1u);
        EXPECT_TRUE(m_log.messages.front().Contains("Error: Recording should be stopped")) << m_log.messages.front();
    }
    EXPECT_TRUE(m_analysis_ui.created.empty());
    EXPECT_EQ(m_analysis_ui.asked, 0);
    // The no-data warning arrives in this list, the refusal in the log. Empty here means that only
    // the refusal was given.
    EXPECT_TRUE(m_ui.messages.empty());
}

TEST_F(MainFrameAnalysisTest, MenuBarOffersTheAnalysisAndCalculationCommands)
{
    const std::pair<int, const char*> items[] = {
        {11142, "Action Potentials"},   {11136, "Offline Calculations"}, {11143, "ERG Analysis"},
        {11151, "ERP Calculations"},    {11152, "Lymphatic Analysis"},   {11145, "Spike Sorting"},
        {11125, "AutoMark Peaks"},      {11130, "Calibrate FlowHead"},   {11131, "Calibrate Gases"},
        {11147, "Stimulus Response"},   {11121, "Auto Find"},
    };
    wxMenuBar* bar = m_frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    for (const auto& [id, label] : items)
    {
        const wxMenuItem* item = bar->FindItem(id);
        ASSERT_NE(item, nullptr) << id;
        // The label text comes without mnemonic and accelerator, so a changed shortcut does not
        // break the comparison.
        EXPECT_EQ(item->GetItemLabelText(), label);
    }
    EXPECT_EQ(bar->GetMenuLabelText(static_cast<size_t>(m_frame->GetAdvancedMenuIndex())), "Advanced");
}

}  // namespace MainFrameAnalysisTestFile
