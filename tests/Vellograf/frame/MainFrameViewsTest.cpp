// The views tool bar and the views commands in the real frame: one pressed
// radio tool per view, new, duplicate, rename, delete and select, the names
// kept through saving and opening the file, the default view that never
// changes, each view's panes and docking layout, and the document's word of
// shown panes and tool bars.
#include "DialogAnswers.h"
#include "ScriptedFileUi.h"
#include "Vellograf/document/TempDocumentFixture.h"
#include "support/CapturingLog.h"
#include "support/OnScreenText.h"
#include "support/ScreenShot.h"

#include "shared/FrameIds.h"
#include "frame/MainFrame.h"
#include "displays/ImageDisplay.h"
#include "displays/VoltText.h"
#include "shared/MainWinChView.h"
#include "mainwin/ProMainWindow.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/aui/auibar.h>
#include <wx/menu.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace MainFrameViewsTestFile
{

namespace
{
constexpr int CMD_SAVE_VIEW = 11560;
constexpr int CMD_DUPLICATE_VIEW = 11561;
constexpr int CMD_NEW_VIEW = 11562;
constexpr int CMD_DELETE_VIEW = 11563;
constexpr int CMD_RENAME_VIEW = 11564;
constexpr int CMD_EDIT_VIEW = 11565;
constexpr int CMD_IMAGE_WINDOW = 11095;
constexpr int CMD_TIME_METER = 11253;
constexpr int CMD_PV_LOOP_BAR = 11045;
constexpr int CMD_BP_BAR_1 = 11046;
constexpr int CMD_METABOLIC_BAR = 11055;
constexpr int CMD_ERG_PANEL = 11057;
constexpr int CMD_OSB_BAR = 11058;

// The frame whose view-name dialog and message boxes are answered by the test.
class CViewsFrame : public CMainFrame
{
public:
    explicit CViewsFrame(CVgfDocument* doc)
        : CMainFrame(nullptr, ID_MAIN_FRAME, PRODUCT_NAME, wxDefaultPosition, wxSize(1000, 700),
                     wxDEFAULT_FRAME_STYLE, doc)
    {
    }
    std::deque<wxString> names;   // empty: the dialog is cancelled
    std::vector<wxString> shown_names;
    std::vector<std::pair<wxString, wxString>> messages;   // caption, text
    bool acquiring = false;

protected:
    bool IsAcquiring() const override { return acquiring; }
    bool AskViewName(wxString& name) override
    {
        shown_names.push_back(name);
        if (names.empty())
            return false;
        name = names.front();
        names.pop_front();
        return true;
    }
    void ShowPlainMessage(const wxString& text, const wxString& caption) override
    {
        messages.emplace_back(caption, text);
    }
};

class MainFrameViewsTest : public CTempDocumentFixture
{
protected:
    void SetUp() override
    {
        CTempDocumentFixture::SetUp();
        m_old_log = wxLog::SetActiveTarget(&m_log);
        m_doc->SetDeleteViewQuestion([this] {
            ++m_delete_questions;
            return true;
        });
        m_frame = new CViewsFrame(m_doc.get());
        m_frame->SetFileCommandUi(&m_files);
        m_frame->Show();
        wxTheApp->ProcessIdle();
    }
    void TearDown() override
    {
        m_frame->Destroy();
        wxTheApp->ProcessIdle();
        wxLog::SetActiveTarget(m_old_log);
        CTempDocumentFixture::TearDown();
    }
    void Command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(m_frame);
        m_frame->ProcessWindowEvent(event);
    }
    // What the views tool bar shows after its "Views" tool: each view tool's
    // label, with "*" in front of the pressed one.
    std::vector<wxString> ViewTools() const
    {
        wxAuiToolBar* bar = m_frame->GetViewsToolBar();
        std::vector<wxString> tools;
        for (size_t k = 1; k < bar->GetToolCount(); ++k)
        {
            const wxAuiToolBarItem* tool = bar->FindToolByIndex(static_cast<int>(k));
            EXPECT_EQ(tool->GetId(), ID_FIRST_VIEW + static_cast<int>(k) - 1);
            EXPECT_EQ(tool->GetKind(), wxITEM_RADIO);
            tools.push_back((bar->GetToolToggled(tool->GetId()) ? wxT("*") : wxT("")) + tool->GetLabel());
        }
        return tools;
    }
    bool PaneShown(int command) { return m_frame->IsDisplayPaneShown(command); }
    bool MenuChecked(int id)
    {
        m_frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        wxMenuItem* item = m_frame->GetMenuBar()->FindItem(id);
        return item && item->IsChecked();
    }
    std::vector<int> ViewsMenuIds()
    {
        std::unique_ptr<wxMenu> menu = m_frame->BuildViewsMenu();
        std::vector<int> ids;
        for (const wxMenuItem* item : menu->GetMenuItems())
            ids.push_back(item->IsSeparator() ? 0 : item->GetId());
        return ids;
    }
    uint32_t Word() { return m_doc->GetDocumentKeys().toolbarVisible; }
    wxString PathOf(const char* name) const { return wxString::FromUTF8((m_dir.Path() / name).string()); }

    CCapturingLog m_log;
    wxLog* m_old_log = nullptr;
    CScriptedFileUi m_files;
    CViewsFrame* m_frame = nullptr;
    int m_delete_questions = 0;
};

using Tools = std::vector<wxString>;
}   // namespace

TEST_F(MainFrameViewsTest, ToolBarFollowsNewDuplicateRenameSelectAndDelete)
{
    wxAuiToolBar* bar = m_frame->GetViewsToolBar();
    ASSERT_TRUE(bar);
    const wxAuiToolBarItem* views = bar->FindToolByIndex(0);
    ASSERT_TRUE(views);
    EXPECT_EQ(views->GetId(), ID_VIEWS_MENU);
    EXPECT_EQ(views->GetShortHelp(), wxT("Views"));
    EXPECT_EQ(ViewTools(), (Tools{wxT("*Default View")}));

    struct Step
    {
        const char* what;
        int command;
        const char* typed;   // the name typed into the dialog; null: cancelled
        Tools tools;
        int current;
    };
    const Step steps[] = {
        {"new view", CMD_NEW_VIEW, "Rat A", {wxT("Default View"), wxT("*Rat A")}, 1},
        {"duplicate", CMD_DUPLICATE_VIEW, "Rat B", {wxT("Default View"), wxT("Rat A"), wxT("*Rat B")}, 2},
        {"select the default view", ID_FIRST_VIEW, nullptr, {wxT("*Default View"), wxT("Rat A"), wxT("Rat B")}, 0},
        {"select the second view", ID_FIRST_VIEW + 1, nullptr, {wxT("Default View"), wxT("*Rat A"), wxT("Rat B")}, 1},
        {"rename to nothing", CMD_RENAME_VIEW, "", {wxT("Default View"), wxT("*"), wxT("Rat B")}, 1},
        {"rename cancelled", CMD_RENAME_VIEW, nullptr, {wxT("Default View"), wxT("*"), wxT("Rat B")}, 1},
        {"rename", CMD_RENAME_VIEW, "Rat C", {wxT("Default View"), wxT("*Rat C"), wxT("Rat B")}, 1},
        {"a tool id beyond the views", ID_FIRST_VIEW + 16, nullptr, {wxT("Default View"), wxT("*Rat C"), wxT("Rat B")}, 1},
        {"delete", CMD_DELETE_VIEW, nullptr, {wxT("*Default View"), wxT("Rat B")}, 0},
        {"delete the default view", CMD_DELETE_VIEW, nullptr, {wxT("*Default View"), wxT("Rat B")}, 0},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        m_frame->names.clear();
        if (step.typed)
            m_frame->names.push_back(wxString::FromUTF8(step.typed));
        Command(step.command);
        EXPECT_EQ(ViewTools(), step.tools);
        EXPECT_EQ(m_doc->GetCurrentViewIndex(), step.current);
        EXPECT_EQ(m_doc->GetViews().size(), step.tools.size());
    }
    EXPECT_EQ(m_delete_questions, 1) << "the default view is never offered for deleting";
    // The name dialog starts from the name the new view was given.
    ASSERT_GE(m_frame->shown_names.size(), 3u);
    EXPECT_EQ(m_frame->shown_names[0], wxT("View 1"));
    EXPECT_EQ(m_frame->shown_names[2], wxT("Rat A"));
}

TEST_F(MainFrameViewsTest, ViewsPopUpOffersDeleteOnlyForOtherViews)
{
    EXPECT_EQ(ViewsMenuIds(), (std::vector<int>{0, CMD_EDIT_VIEW, CMD_SAVE_VIEW}));
    m_frame->names = {wxT("Second")};
    Command(CMD_NEW_VIEW);
    EXPECT_EQ(ViewsMenuIds(), (std::vector<int>{0, CMD_EDIT_VIEW, CMD_SAVE_VIEW, CMD_DELETE_VIEW}));
    const std::unique_ptr<wxMenu> menu = m_frame->BuildViewsMenu();
    EXPECT_EQ(menu->FindItem(CMD_EDIT_VIEW)->GetItemLabelText(), wxT("Edit View"));
    EXPECT_EQ(menu->FindItem(CMD_SAVE_VIEW)->GetItemLabelText(), wxT("Save View"));
    EXPECT_EQ(menu->FindItem(CMD_DELETE_VIEW)->GetItemLabelText(), wxT("Delete View"));

    m_frame->acquiring = true;
    EXPECT_TRUE(ViewsMenuIds().empty()) << "nothing is offered while recording";
    m_frame->acquiring = false;

    // Edit View opens the preferences, where the views are edited; cancelled,
    // the views stay as they were.
    CDialogAnswers answers;
    Command(CMD_EDIT_VIEW);
    EXPECT_EQ(answers.titles, std::vector<wxString>{wxT("Preferences Dialog")});
    EXPECT_EQ(m_doc->GetViews().size(), 2u);
}

TEST_F(MainFrameViewsTest, ViewNamesSurviveSavingAndOpeningTheFile)
{
    m_frame->names = {wxT("Baseline"), wxT("Drug 1"), wxT("Drug 2")};
    Command(CMD_NEW_VIEW);
    Command(CMD_NEW_VIEW);
    Command(CMD_NEW_VIEW);
    Command(ID_FIRST_VIEW + 2);
    Command(CMD_DELETE_VIEW);   // "Drug 1" goes; "Baseline" becomes current
    const Tools saved{wxT("Default View"), wxT("*Baseline"), wxT("Drug 2")};
    ASSERT_EQ(ViewTools(), saved);
    m_files.save_path = PathOf("views.kymdata");
    ASSERT_TRUE(m_frame->SaveFileAs(true));

    // Changed after saving, then the saved file is opened again.
    m_frame->names = {wxT("Other")};
    Command(CMD_RENAME_VIEW);
    Command(CMD_NEW_VIEW);
    m_files.answer = ESaveAnswer::No;
    m_frame->OpenFile(PathOf("views.kymdata"));
    EXPECT_EQ(ViewTools(), saved);
    const wxArrayString names = m_doc->GetViewNames();
    EXPECT_EQ(std::vector<wxString>(names.begin(), names.end()),
              (std::vector<wxString>{wxT("Default View"), wxT("Baseline"), wxT("Drug 2")}));
}

TEST_F(MainFrameViewsTest, SixteenViewsHaveToolsAndTheRestNone)
{
    for (int k = 1; k <= 17; ++k)
    {
        m_frame->names = {wxString::Format(wxT("V%d"), k)};
        Command(CMD_NEW_VIEW);
    }
    ASSERT_EQ(m_doc->GetViews().size(), 18u);
    const Tools tools = ViewTools();
    ASSERT_EQ(tools.size(), 16u);
    EXPECT_EQ(tools[0], wxT("Default View"));
    EXPECT_EQ(tools[15], wxT("V15")) << "the current view, V17, has no tool: none is pressed";
    for (const wxString& tool : tools)
        EXPECT_FALSE(tool.StartsWith(wxT("*"))) << tool;
    Command(ID_FIRST_VIEW + 15);
    EXPECT_EQ(m_doc->GetCurrentViewIndex(), 15);
    EXPECT_EQ(ViewTools()[15], wxT("*V15"));
}

TEST_F(MainFrameViewsTest, DefaultViewIsNeverChanged)
{
    // Alone, the default view gives a copy to change.
    m_frame->EditView(0);
    ASSERT_EQ(m_frame->messages.size(), 1u);
    EXPECT_EQ(m_frame->messages[0].first, wxT("Create View"));
    EXPECT_EQ(m_frame->messages[0].second, wxT("Default View Cannot be modified. Creating a new View."));
    EXPECT_EQ(m_doc->GetViews().size(), 2u);
    EXPECT_EQ(m_doc->GetCurrentViewIndex(), 1);
    EXPECT_EQ(ViewTools(), (Tools{wxT("Default View"), wxT("*View 1")}));

    // With another view there, the user is told to choose it; nothing changes.
    struct Case
    {
        const char* what;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"meter for a channel", [this] { m_frame->EditView(0); }},
        {"click on a meter", [this] {
             wxCommandEvent click(wxEVT_BUTTON, ID_FIRST_METER);
             m_frame->ProcessWindowEvent(click);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Command(ID_FIRST_VIEW);
        m_frame->messages.clear();
        const std::vector<Dspl_Channel_info> meters = m_doc->GetViews()[0].m_meter_channels;
        c.act();
        ASSERT_EQ(m_frame->messages.size(), 1u);
        EXPECT_EQ(m_frame->messages[0].first, wxT("Edit View"));
        EXPECT_EQ(m_frame->messages[0].second, wxT("Default View cannot be modified. Please choose a different View."));
        EXPECT_EQ(m_doc->GetViews().size(), 2u);
        EXPECT_EQ(m_doc->GetCurrentViewIndex(), 0);
        EXPECT_EQ(m_doc->GetViews()[0].m_meter_channels.size(), meters.size());
    }
}

TEST_F(MainFrameViewsTest, SelectingAViewBringsBackItsPanesAndLayout)
{
    // The default view keeps a layout without meters and time meter.
    ASSERT_FALSE(PaneShown(ID_METER_PANEL));
    ASSERT_FALSE(PaneShown(CMD_TIME_METER));
    Command(CMD_SAVE_VIEW);
    EXPECT_EQ(m_doc->GetViews()[0].m_shown_panels, 0u);
    EXPECT_TRUE(m_doc->GetViews()[0].m_perspective.StartsWith(wxT("layout2|"))) << m_doc->GetViews()[0].m_perspective;

    m_frame->names = {wxT("Meters")};
    Command(CMD_NEW_VIEW);
    Command(ID_METER_PANEL);
    Command(CMD_TIME_METER);
    ASSERT_TRUE(PaneShown(ID_METER_PANEL));
    ASSERT_TRUE(PaneShown(CMD_TIME_METER));
    Command(CMD_SAVE_VIEW);
    EXPECT_EQ(m_doc->GetViews()[1].m_shown_panels, 0x2u) << "the meter panel's bit alone";

    struct Step
    {
        int view;
        bool meters;
        bool time_meter;
    };
    for (const Step step : {Step{0, false, false}, Step{1, true, true}, Step{0, false, false}})
    {
        SCOPED_TRACE(step.view);
        Command(ID_FIRST_VIEW + step.view);
        EXPECT_EQ(PaneShown(ID_METER_PANEL), step.meters);
        EXPECT_EQ(MenuChecked(ID_METER_PANEL), step.meters);
        EXPECT_EQ(m_frame->IsMeterPanelShown(), step.meters);
        EXPECT_EQ(PaneShown(CMD_TIME_METER), step.time_meter) << "from the view's docking layout";
        EXPECT_EQ((Word() & 0x2u) != 0, step.meters);
    }

    // The XY pane's bit in the view follows its command; the meters' bit stays.
    Command(ID_FIRST_VIEW + 1);
    Command(11092);
    EXPECT_EQ(m_doc->GetViews()[1].m_shown_panels, 0x3u);
    Command(11092);
    EXPECT_EQ(m_doc->GetViews()[1].m_shown_panels, 0x2u);
}

TEST_F(MainFrameViewsTest, LayoutWordRecordsPanesAndToolBarsAndComesBackFromTheFile)
{
    // Every view change sets the four tool-bar bits.
    m_doc->GetDocumentKeys().toolbarVisible = 0;
    Command(ID_FIRST_VIEW);
    EXPECT_EQ(Word() & 0x3C000u, 0x3C000u);

    Command(ID_METER_PANEL);
    Command(CMD_IMAGE_WINDOW);
    Command(11092);   // XY View
    EXPECT_EQ(Word() & (0x2u | 0x4u | 0x80u | 0x200u | 0x2000u), 0x2u | 0x4u | 0x80u);

    // Hiding the main tool bar keeps its bit: the next view change shows it again.
    wxAuiManager& manager = m_frame->GetAuiManager();
    Command(ID_MAIN_TOOLBAR_ITEM);
    EXPECT_FALSE(manager.GetPane(m_frame->GetMainToolBar()).IsShown());
    EXPECT_FALSE(MenuChecked(ID_MAIN_TOOLBAR_ITEM));
    EXPECT_TRUE(Word() & 0x4000u);
    Command(ID_FIRST_VIEW);
    EXPECT_TRUE(manager.GetPane(m_frame->GetMainToolBar()).IsShown());
    EXPECT_TRUE(MenuChecked(ID_MAIN_TOOLBAR_ITEM));

    // The macro tool bar's bit follows its toggle.
    Command(ID_MACRO_TOOLBAR_ITEM);
    EXPECT_FALSE(Word() & 0x20000u);
    Command(ID_MACRO_TOOLBAR_ITEM);
    EXPECT_TRUE(Word() & 0x20000u);

    // A pane closed with its close button leaves the word once the close is done.
    wxAuiPaneInfo& image = manager.GetPane(m_frame->GetImageDisplay());
    ASSERT_TRUE(image.IsShown());
    wxAuiManagerEvent close(wxEVT_AUI_PANE_CLOSE);
    close.SetManager(&manager);
    close.SetPane(&image);
    manager.ProcessEvent(close);
    manager.ClosePane(image);
    EXPECT_TRUE(Word() & 0x80u) << "not while the close event runs";
    for (int k = 0; k < 50 && (Word() & 0x80u); ++k)
        wxTheApp->Yield(true);
    EXPECT_FALSE(Word() & 0x80u);

    Command(CMD_IMAGE_WINDOW);
    const uint32_t saved = Word();
    m_files.save_path = PathOf("layout.kymdata");
    ASSERT_TRUE(m_frame->SaveFileAs(true));

    // Panes hidden after saving come back from the file's word.
    Command(CMD_IMAGE_WINDOW);
    manager.GetPane(m_frame->GetImageDisplay()).Hide();
    m_frame->StoreLayoutFlags();
    ASSERT_FALSE(Word() & 0x80u);
    m_files.answer = ESaveAnswer::No;
    m_frame->OpenFile(PathOf("layout.kymdata"));
    EXPECT_EQ(Word() & 0xFFFFu, saved & 0xFFFFu);
    EXPECT_TRUE(PaneShown(CMD_IMAGE_WINDOW));
    EXPECT_TRUE(PaneShown(ID_METER_PANEL));
    EXPECT_TRUE(m_frame->IsXYPaneShown());
}

namespace
{
// Pixels of a light blue fill: clearly more blue than red, as the toolkit's
// highlight behind a pressed tool; the bar's grey and the black label have none.
int BluishPixels(const wxImage& image)
{
    int n = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            n += image.GetBlue(x, y) > image.GetRed(x, y) + 25;
    return n;
}
}   // namespace

TEST_F(MainFrameViewsTest, ScreenShowsThePressedViewTool)
{
    m_frame->names = {wxT("Rat A")};
    Command(CMD_NEW_VIEW);
    wxAuiToolBar* bar = m_frame->GetViewsToolBar();
    auto tool_on_screen = [bar](int id) {
        const wxRect rect = bar->GetToolRect(id);
        return wxRect(bar->ClientToScreen(rect.GetPosition()), rect.GetSize()).Deflate(2);
    };
    for (int selected : {1, 0, 1})
    {
        SCOPED_TRACE(selected);
        Command(ID_FIRST_VIEW + selected);
        ASSERT_TRUE(bar->GetToolFits(ID_FIRST_VIEW) && bar->GetToolFits(ID_FIRST_VIEW + 1));
        const int other = 1 - selected;
        m_frame->Raise();
        bar->Refresh();
        // The pressed tool shows the fill, the other one none.
        const wxImage pressed = WaitForScreen(
            [&] { return tool_on_screen(ID_FIRST_VIEW + selected); }, [&] { return m_frame->IsShownOnScreen(); },
            [](const wxImage& image) { return BluishPixels(image) > image.GetWidth() * image.GetHeight() / 3; });
        EXPECT_GT(BluishPixels(pressed), pressed.GetWidth() * pressed.GetHeight() / 3);
        // Another test's window on the shared screen may stand over the tool for
        // a while: wait until the tool itself shows.
        const wxImage released = WaitForScreen(
            [&] {
                m_frame->Raise();
                return tool_on_screen(ID_FIRST_VIEW + other);
            },
            [&] { return m_frame->IsShownOnScreen(); },
            [](const wxImage& image) { return BluishPixels(image) < image.GetWidth() * image.GetHeight() / 20; });
        ASSERT_TRUE(released.IsOk());
        EXPECT_LT(BluishPixels(released), released.GetWidth() * released.GetHeight() / 20);
    }
}

// A view's layout comes from the data file: a damaged one changes no more than
// the panes it names, and the tool bars come back whatever it says.
TEST_F(MainFrameViewsTest, DamagedLayoutInAViewIsSurvived)
{
    m_frame->names = {wxT("From a file")};
    Command(CMD_NEW_VIEW);
    const char* const layouts[] = {
        "not a layout at all",
        "layout2|",
        "layout2|name=Main Toolbar;state=0;dir=99;layer=-5;row=-1;pos=-7;prop=0;bestw=-1;besth=-1|",
        "layout2|name=Meters;state=2147483647;dir=2;layer=0;row=0;pos=0;prop=100000|dock_size(5,0,0)=999999999|",
        "layout2|name=;caption=;|dock_size(abc)=|",
    };
    for (const char* layout : layouts)
    {
        SCOPED_TRACE(layout);
        m_doc->GetViews()[1].m_perspective = wxString::FromUTF8(layout);
        Command(ID_FIRST_VIEW);
        Command(ID_FIRST_VIEW + 1);
        wxTheApp->ProcessIdle();
        wxAuiManager& manager = m_frame->GetAuiManager();
        EXPECT_TRUE(manager.GetPane(m_frame->GetMainToolBar()).IsShown());
        EXPECT_TRUE(manager.GetPane(m_frame->GetViewsToolBar()).IsShown());
        EXPECT_EQ(ViewTools(), (Tools{wxT("Default View"), wxT("*From a file")}));
    }
}

// A click on a meter edits that meter: in a view with one meter entry the first
// meter offers its set-up and the second, which has no entry, offers nothing.
TEST_F(MainFrameViewsTest, MeterClickEditsTheMeterThatWasClicked)
{
    m_frame->names = {wxT("One meter")};
    Command(CMD_NEW_VIEW);
    ASSERT_EQ(m_doc->GetCurrentViewIndex(), 1);
    m_doc->GetCurrentView().m_meter_channels.assign(1, Dspl_Channel_info());
    const struct
    {
        int meter;
        bool offered;
    } cases[] = {{1, false}, {0, true}, {1, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.meter);
        m_log.messages.clear();
        kymVoltText* meter = m_frame->GetMeter(c.meter);
        ASSERT_NE(meter, nullptr);
        // "Edit" from the meter's menu; its command travels up to the frame.
        wxCommandEvent edit(wxEVT_MENU, kymVoltText::ID_EDIT_MENU_ITEM);
        edit.SetEventObject(meter);
        meter->ProcessWindowEvent(edit);
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Yield(true);
        const bool offered = std::any_of(m_log.messages.begin(), m_log.messages.end(), [](const wxString& m) {
            return m.Contains(wxT("The meter set-up is not available"));
        });
        EXPECT_EQ(offered, c.offered);
        EXPECT_TRUE(m_frame->messages.empty());
    }
}

// The result bars of the recording window come and go with their menu items:
// the bar's words appear and disappear, the item's check mark follows, and
// the PV-loop bar's bit of the layout word records it.
TEST_F(MainFrameViewsTest, BarCommandsShowAndHideTheRecordingWindowsBars)
{
    CProMainWindow* window = m_frame->GetProMainWindow();
    ASSERT_TRUE(window);
    struct Case
    {
        const char* what;
        int command;
        std::function<wxWindow*()> bar;
        const char* text;
        bool check_item;   // the menu item is a check item
        uint32_t word_bit;
    };
    const Case cases[] = {
        {"PV loop", CMD_PV_LOOP_BAR, [window] { return window->GetPVLoopBar(); },
         "PVLoop", true, 0x8},
        {"BP 1", CMD_BP_BAR_1, [window] { return window->GetBPBar(0); }, "BP. Calc:", true, 0},
        {"BP 8", CMD_BP_BAR_1 + 7, [window] { return window->GetBPBar(7); }, "BP. Calc:", true, 0},
        {"OSB", CMD_OSB_BAR, [window] { return window->GetOSBBar(); }, "OSB:", true, 0},
        // The ERG panel's words stand in its scrolled window (id 10001).
        {"ERG", CMD_ERG_PANEL, [window] { return window->GetErgPanel()->FindWindow(10001); }, "Stimulus", false,
         0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_log.messages.clear();
        ASSERT_EQ(OnScreenText(c.bar()), wxString());
        Command(c.command);
        EXPECT_EQ(OnScreenText(c.bar()), wxString::FromUTF8(c.text));
        if (c.check_item)
            EXPECT_TRUE(MenuChecked(c.command));
        if (c.word_bit)
            EXPECT_EQ(Word() & c.word_bit, c.word_bit);
        Command(c.command);
        EXPECT_EQ(OnScreenText(c.bar()), wxString());
        if (c.check_item)
            EXPECT_FALSE(MenuChecked(c.command));
        if (c.word_bit)
            EXPECT_EQ(Word() & c.word_bit, 0u);
        EXPECT_TRUE(m_log.messages.empty()) << m_log.messages.front();
    }

    // "Online Toolbar 1" stands for all eight blood-pressure bars.
    Command(CMD_BP_BAR_1 + 3);
    EXPECT_EQ(OnScreenText(window->GetBPBar(3)), wxT("BP. Calc:"));
    EXPECT_EQ(OnScreenText(window->GetBPBar(0)), wxString());
    EXPECT_TRUE(MenuChecked(CMD_BP_BAR_1 + 3));
    EXPECT_TRUE(MenuChecked(CMD_BP_BAR_1));
    EXPECT_FALSE(MenuChecked(CMD_BP_BAR_1 + 2));
    Command(CMD_BP_BAR_1 + 3);
    EXPECT_FALSE(MenuChecked(CMD_BP_BAR_1));

    // The metabolic item shows and hides the breath-by-breath bar, checked while
    // it shows; the mixing-chamber bar stays hidden.
    m_log.messages.clear();
    Command(CMD_METABOLIC_BAR);
    EXPECT_EQ(OnScreenText(window->FindWindow(CProMainWindow::ID_METABOLIC_BAR)), wxT("Metabolic"));
    EXPECT_EQ(OnScreenText(window->FindWindow(CProMainWindow::ID_METABOLIC_BAR_2)), wxString());
    EXPECT_TRUE(MenuChecked(CMD_METABOLIC_BAR));
    Command(CMD_METABOLIC_BAR);
    EXPECT_EQ(OnScreenText(window->FindWindow(CProMainWindow::ID_METABOLIC_BAR)), wxString());
    EXPECT_FALSE(MenuChecked(CMD_METABOLIC_BAR));
    EXPECT_TRUE(m_log.messages.empty());
}

// The PV-loop bar kept in the view and in the layout word comes back when the
// saved file is opened again; the bars the word does not keep stay hidden.
TEST_F(MainFrameViewsTest, SavedFileBringsBackTheRecordingWindowsBars)
{
    CProMainWindow* window = m_frame->GetProMainWindow();
    ASSERT_TRUE(window);
    Command(CMD_PV_LOOP_BAR);
    Command(CMD_OSB_BAR);
    Command(CMD_SAVE_VIEW);
    ASSERT_EQ(m_doc->GetViews()[0].m_shown_panels & 0x8u, 0x8u);
    ASSERT_EQ(Word() & 0x8u, 0x8u);
    m_files.save_path = PathOf("bars.kymdata");
    ASSERT_TRUE(m_frame->SaveFileAs(true));

    Command(CMD_PV_LOOP_BAR);
    ASSERT_EQ(OnScreenText(window->GetPVLoopBar()), wxString());
    ASSERT_EQ(Word() & 0x8u, 0u);
    m_files.answer = ESaveAnswer::No;
    m_frame->OpenFile(PathOf("bars.kymdata"));
    window = m_frame->GetProMainWindow();
    EXPECT_EQ(OnScreenText(window->GetPVLoopBar()), wxT("PVLoop"));
    EXPECT_TRUE(MenuChecked(CMD_PV_LOOP_BAR));
    EXPECT_EQ(Word() & 0x8u, 0x8u);
}

}  // namespace MainFrameViewsTestFile
