// The scope window as the user reaches it: a scope recording of four counting
// sweeps (sweep b's channel 0 holds 1000 b + i at sample i, 100 Hz), Analysis in
// the frame, then the sweep grid, the list of shown sweeps, the average, groups,
// the sweep manager and the export of the shown sweeps.
#include "Vellograf/frame/DialogAnswers.h"
#include "Vellograf/frame/SweepDocumentFixture.h"

#include "channels/DisplayState.h"
#include "charts/ChartEvents.h"
#include "charts/KymChGraph.h"
#include "shared/FrameIds.h"
#include "mainwin/ProMainWindow.h"
#include "scope/ScopeWindow.h"
#include "scope/SweepManagerDlg.h"
#include "shared/FnValueStrip.h"
#include "shared/KymGrid.h"
#include "support/YieldUntil.h"
#include "support/CapturingLog.h"
#include "support/ColumnsOnScreen.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/scrolbar.h>
#include <wx/stattext.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace ScopeWindowTestFile
{

class ScopeWindowTest : public CSweepDocumentFixture
{
protected:
    void SetUp() override
    {
        CSweepDocumentFixture::SetUp();
        m_frame->Show();
    }

    // Records `count` sweeps, charts channel 0 and switches to analysis as the
    // toolbar's Analysis command does.
    CScopeWindow* OpenScope(int count)
    {
        if (count > 0)
        {
            // One analog input, as the blocks hold.
            AppendCountingBlocks(Module(), m_dir, count);
            CAcquisitionSettings settings = Module().GetAcquisitionSettings();
            settings.m_ain_settings.assign(1, CChannelUnitsSettings());
            recording_oracle::SelectThreeChannels(settings, 100.0);
            settings.m_acquisition_mode = 1;
            m_doc->SetAcquisitionSettings(settings, false, true);
            Module().UpdateBlockList();
            m_frame->OnFileChanged();
        }
        // The view charts analog input 0 (the digital input is numbered 0 of its kind too).
        auto& charts = m_doc->GetCurrentView().m_chart_channels;
        charts.assign(1, Dspl_Channel_info(0));
        for (CDisplayChannel& display : Module().GetDisplayChannels())
            if (display.GetKind() == DISPLAY_KIND_ANALOG && display.GetNumber() == 0)
                charts[0].m_display_channel = &display;
        Command(ID_SHOW_ANALYSIS);
        return m_frame->GetScopeWindow();
    }
    // Back to the recording window and to analysis again (the window reloads the
    // groups from the document).
    void Reactivate()
    {
        Command(ID_SHOW_MAIN_WINDOW);
        Command(ID_SHOW_ANALYSIS);
    }
    static void ClickHeader(CScopeWindow* window, int col, bool right = false)
    {
        kymGrid* grid = window->GetSweepGrid();
        wxGridEvent event(grid->GetId(), right ? wxEVT_GRID_LABEL_RIGHT_CLICK : wxEVT_GRID_LABEL_LEFT_CLICK, grid, -1,
                          col);
        grid->ProcessWindowEvent(event);
    }
    static void ChooseEntry(CScopeWindow* window, const wxString& text)
    {
        wxComboBox* box = window->GetSweepChoice();
        const int entry = box->FindString(text, true);
        ASSERT_NE(entry, wxNOT_FOUND) << text;
        box->SetSelection(entry);
        wxCommandEvent event(wxEVT_COMBOBOX, box->GetId());
        event.SetInt(entry);
        event.SetEventObject(box);
        box->ProcessWindowEvent(event);
    }
    // A command of the sweep grid's context menu, opened on column `col`.
    static void ContextCommand(CScopeWindow* window, int col, int id)
    {
        bool offered = false;
        window->SetMenuPopupHook([&](wxMenu& menu) { offered = menu.FindItem(id) != nullptr; });
        ClickHeader(window, col, true);
        window->SetMenuPopupHook({});
        ASSERT_TRUE(offered);
        wxCommandEvent event(wxEVT_MENU, id);
        window->ProcessWindowEvent(event);
    }
    static std::vector<wxString> Entries(CScopeWindow* window)
    {
        std::vector<wxString> entries;
        for (unsigned i = 0; i < window->GetSweepChoice()->GetCount(); ++i)
            entries.push_back(window->GetSweepChoice()->GetString(i));
        return entries;
    }
    // The first trace of the display (the current sweep, or the average alone).
    std::vector<float> Shown()
    {
        std::vector<float> values;
        for (CDisplayChannel& channel : Module().GetDisplayChannels())
            if (channel.GetKind() == DISPLAY_KIND_ANALOG && channel.GetNumber() == 0)
                for (int i = 0; i < DisplayState().m_num_data_points; ++i)
                    values.push_back(channel.GetValueAt(i));
        return values;
    }
    // Counts the chart's pixels of a colour (within a few levels).
    static int CountPixels(const wxImage& image, const wxColour& colour)
    {
        int count = 0;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                if (std::abs(image.GetRed(x, y) - colour.Red()) < 8 &&
                    std::abs(image.GetGreen(x, y) - colour.Green()) < 8 &&
                    std::abs(image.GetBlue(x, y) - colour.Blue()) < 8)
                    ++count;
        return count;
    }
    wxImage ChartPicture(CScopeWindow* window)
    {
        for (int i = 0; i < 600 && window->GetChartPanel()->GetChart(0) &&
                        window->GetChartPanel()->GetChart(0)->GetClientSize().x < 100;
             ++i)
        {
            wxTheApp->Yield(true);
            wxMilliSleep(50);
            m_frame->SendSizeEvent();
        }
        // Every sweep of the counting data (0 to 3999) within the chart's range.
        for (CDisplayChannel& channel : Module().GetDisplayChannels())
            if (channel.GetKind() == DISPLAY_KIND_ANALOG && channel.GetNumber() == 0)
            {
                channel.SetScale(4500.0, -500.0);
            }
        window->RedrawWindow(true);
        CkymChGraph* chart = window->GetChartPanel()->GetChart(0);
        return chart ? chart->GetBitmap().ConvertToImage() : wxImage();
    }
};

TEST_F(ScopeWindowTest, AnalysisShowsTheScopeWindowInPlaceOfTheRecordingWindowForAScopeRecording)
{
    CScopeWindow* window = OpenScope(4);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(m_frame->GetCurrentWindow(), ACTIVE_SCOPE);
    EXPECT_TRUE(window->IsShown());
    EXPECT_FALSE(m_frame->GetProMainWindow()->IsShown());
    // One header per sweep; the current sweep is listed and highlighted.
    ASSERT_EQ(window->GetSweepGrid()->GetNumberCols(), 4);
    const int current = m_doc->GetSweepIndex();
    ASSERT_GE(current, 0);
    EXPECT_EQ(Entries(window), std::vector<wxString>{window->GetSweepGrid()->GetColLabelValue(current)});
    EXPECT_TRUE(window->IsHeaderHighlighted(current));
    // The arrow keys move the cursors of the scope window's charts.
    DisplayState().m_active_cursor = 1;
    const int32_t before = DisplayState().m_cursor1;
    window->OnArrowKey(6);
    EXPECT_EQ(DisplayState().m_cursor1, before + 6);
    // Back to the recording window.
    Command(ID_SHOW_MAIN_WINDOW);
    EXPECT_FALSE(window->IsShown());
    EXPECT_TRUE(m_frame->GetProMainWindow()->IsShown());
}

// Five sweeps of 153 samples at 100 Hz, begun 3 s apart: the time axis of the
// scope window and of the recording window names sweep 5 from its start, 12 s,
// at samples 0, 38, 76, 114 and 152. The leftmost label used to name the end of
// sweep 4: the display began a rounding error short of sweep 5 on the axis, or
// reached back into sweep 4 when it was wider than a sweep.
TEST_F(ScopeWindowTest, TheTimeAxisOfASweepStartsAtTheSweep)
{
    for (int b = 0; b < 5; ++b)
        AppendCountingBlock(Module(), m_dir, b, 153)
            .GetAcquisitionSettings()
            .SetStartTime(wxDateTime(1, wxDateTime::Mar, 2024, 9, 0, static_cast<wxDateTime::wxDateTime_t>(3 * b)));
    CAcquisitionSettings settings = Module().GetAcquisitionSettings();
    settings.m_ain_settings.assign(1, CChannelUnitsSettings());
    recording_oracle::SelectThreeChannels(settings, 100.0);
    settings.m_acquisition_mode = 2; // Scope:Multiple
    m_doc->SetAcquisitionSettings(settings, false, true);
    Module().UpdateBlockList();
    m_frame->OnFileChanged();
    CScopeWindow* window = OpenScope(0);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->GetSweepGrid()->GetNumberCols(), 5);

    const std::vector<std::vector<wxString>> expected = {
        {"0", "380 ms", "760 ms", "1.140 sec", "1.520 sec"},
        {"3.000 sec", "3.380 sec", "3.760 sec", "4.140 sec", "4.520 sec"},
        {"6.000 sec", "6.380 sec", "6.760 sec", "7.140 sec", "7.520 sec"},
        {"9.000 sec", "9.380 sec", "9.760 sec", "10.140 sec", "10.520 sec"},
        {"12.000 sec", "12.380 sec", "12.760 sec", "13.140 sec", "13.520 sec"},
    };
    // Drawing waits for the idle time, as for the user.
    auto settle = [] {
        for (int i = 0; i < 5; ++i)
        {
            wxTheApp->ProcessIdle();
            wxTheApp->Yield(true);
        }
    };
    // The scope window opens on the last sweep recorded.
    settle();
    std::vector<wxString> labels;
    for (int i = 0; i < 5; ++i)
        labels.push_back(window->GetTimeLabel(i)->GetLabel().Strip(wxString::both));
    ASSERT_EQ(m_doc->GetSweepIndex(), 4);
    EXPECT_EQ(labels, expected[4]);

    // The recording window's sweep headers show one sweep at a time.
    Command(ID_SHOW_MAIN_WINDOW);
    CProMainWindow* main = m_frame->GetProMainWindow();
    main->UpdateSweepGrid();
    wxGrid* grid = main->GetSweepGrid();
    auto showSweep = [&](int sweep) {
        wxGridEvent click(grid->GetId(), wxEVT_GRID_LABEL_LEFT_CLICK, grid, -1, sweep);
        grid->ProcessWindowEvent(click);
        settle();
        std::vector<wxString> shown;
        for (int i = 0; i < 5; ++i)
            shown.push_back(main->GetTimeAxisLabel(i)->GetLabel().Strip(wxString::both));
        return shown;
    };
    for (const int sweep : {0, 3, 4, 0})
        EXPECT_EQ(showSweep(sweep), expected[static_cast<size_t>(sweep)]) << "sweep " << sweep + 1;

    // A display wider than a sweep (a scope recording leaves it 5 % wider) ends
    // with the recording on the last sweep: it used to be moved back into sweep
    // 4, whose time stood at the left edge.
    m_doc->SetDisplayTime(1.6);
    EXPECT_EQ(showSweep(4), expected[4]);

    // The end of a recording shows its last stretch, then the last sweep: from
    // the sweep's start, not from the last 1.6 s of the recording.
    m_frame->OnRecordingStopped(0);
    settle();
    labels.clear();
    for (int i = 0; i < 5; ++i)
        labels.push_back(main->GetTimeAxisLabel(i)->GetLabel().Strip(wxString::both));
    EXPECT_EQ(labels, expected[4]);
}

TEST_F(ScopeWindowTest, AChartRecordingOpensTheAnalysisWindowNotTheScopeWindow)
{
    RecordTwoChartBlocks(100.0, 500);
    Command(ID_SHOW_ANALYSIS);
    EXPECT_EQ(m_frame->GetCurrentWindow(), ACTIVE_ANALYSIS);
    EXPECT_FALSE(m_frame->GetScopeWindow()->IsShown());
}

// The shown sweeps and their average against the counting data: sample i of
// sweep b is 1000 b + i, so the average of sweeps B at sample i is 1000 mean(B) + i.
TEST_F(ScopeWindowTest, TheAverageOfTheShownSweepsIsTheirPointByPointMean)
{
    CScopeWindow* window = OpenScope(4);
    ASSERT_NE(window, nullptr);
    struct Case
    {
        const char* name;
        std::vector<int> clicked;   // headers clicked after sweep 0 was made current
        double meanSweep;
    };
    const Case cases[] = {
        {"two sweeps", {2}, (0 + 2) / 2.0},
        {"three sweeps", {1, 3}, (0 + 1 + 3) / 3.0},
        {"all four", {1, 2, 3}, (0 + 1 + 2 + 3) / 4.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_doc->SetCurrentBlockIndex(0);
        window->UpdateSweepGrid();
        for (int col : c.clicked)
            ClickHeader(window, col);
        // The list: the shown sweeps, then the two average entries.
        std::vector<wxString> entries = Entries(window);
        ASSERT_EQ(entries.size(), c.clicked.size() + 3);
        EXPECT_EQ(entries[entries.size() - 2], _("Average"));
        EXPECT_EQ(entries.back(), _("Hide Average"));
        ChooseEntry(window, _("Average"));
        window->RedrawWindow(true);
        const std::vector<float> shown = Shown();
        ASSERT_FALSE(shown.empty());
        const int first = static_cast<int>(std::lround(m_doc->GetStartTimeInBlock() * 100.0));
        for (size_t k = 0; k < shown.size(); k += 37)
            EXPECT_NEAR(shown[k], 1000.0 * c.meanSweep + first + static_cast<double>(k), 1e-3) << "sample " << k;
    }
}

TEST_F(ScopeWindowTest, OverlaidSweepsAreGreyAndTheirAverageRedUntilHidden)
{
    CScopeWindow* window = OpenScope(4);
    ASSERT_NE(window, nullptr);
    m_frame->SetSize(wxSize(1000, 800));
    m_doc->SetCurrentBlockIndex(0);
    window->UpdateSweepGrid();
    ClickHeader(window, 3);
    wxImage picture = ChartPicture(window);
    ASSERT_TRUE(picture.IsOk());
    EXPECT_GT(CountPixels(picture, wxColour(175, 175, 175)), 20) << "the overlaid sweep in grey";
    // The cursor lines are red too: the average adds red beyond them.
    const int redWithAverage = CountPixels(picture, wxColour(255, 0, 0));
    // "Hide Average": the entry turns into "Show Average" and the red trace goes.
    ChooseEntry(window, _("Hide Average"));
    EXPECT_FALSE(window->IsAverageShown());
    EXPECT_NE(window->GetSweepChoice()->FindString(_("Show Average"), true), wxNOT_FOUND);
    EXPECT_EQ(window->GetSweepChoice()->GetSelection(), 0) << "the entry chosen before is chosen again";
    picture = ChartPicture(window);
    EXPECT_GT(redWithAverage, CountPixels(picture, wxColour(255, 0, 0)) + 100) << "the red average is gone";
    EXPECT_GT(CountPixels(picture, wxColour(175, 175, 175)), 20);
}

TEST_F(ScopeWindowTest, TheCurrentSweepCannotBeUnselectedButAnotherCan)
{
    CScopeWindow* window = OpenScope(4);
    ASSERT_NE(window, nullptr);
    m_doc->SetCurrentBlockIndex(1);
    window->UpdateSweepGrid();
    ClickHeader(window, 2);
    ASSERT_EQ(window->GetSelected(), (std::vector<int32_t>{0, 1, 1, 0}));
    CDialogAnswers answers;
    answers.answers.push_back(CDialogAnswers::Reply(wxID_OK));
    ClickHeader(window, 1);
    ASSERT_EQ(answers.messages.size(), 1u);
    EXPECT_EQ(answers.messages[0], _("Warning!: Cannot unselect the current sweep!"));
    EXPECT_EQ(window->GetSelected(), (std::vector<int32_t>{0, 1, 1, 0}));
    ClickHeader(window, 2);
    EXPECT_EQ(window->GetSelected(), (std::vector<int32_t>{0, 1, 0, 0}));
    EXPECT_FALSE(window->IsHeaderHighlighted(2));
    EXPECT_EQ(Entries(window).size(), 1u) << "one sweep listed: no average entries";
}

TEST_F(ScopeWindowTest, GroupsCreatedRenamedAndDeletedSurviveReactivation)
{
    CScopeWindow* window = OpenScope(4);
    ASSERT_NE(window, nullptr);
    m_doc->SetCurrentBlockIndex(0);
    window->UpdateSweepGrid();
    ClickHeader(window, 2);

    // Create Group from the shown sweeps 0 and 2; the name offered is "Group1".
    {
        CDialogAnswers answers;
        answers.answers.push_back([](wxDialog* dialog) {
            auto* entry = dynamic_cast<wxTextEntryDialog*>(dialog);
            EXPECT_EQ(entry ? entry->GetValue() : wxString(), wxT("Group1"));
            return CDialogAnswers::EnterText(wxT("Pair"))(dialog);
        });
        ContextCommand(window, 2, CScopeWindow::ID_CREATE_GROUP);
    }
    Reactivate();
    ASSERT_EQ(window->GetGroups().size(), 1u);
    EXPECT_EQ(window->GetGroups()[0].GetGroupName(), wxT("Pair"));
    EXPECT_EQ(window->GetGroups()[0].GetSweeps(), (std::set<int32_t>{0, 2}));

    // Group mode: one header per group, the group's sweeps listed with the averages.
    ClickButton(window, CScopeWindow::ID_MODE_BUTTON);
    ASSERT_TRUE(window->IsGroupMode());
    EXPECT_EQ(window->GetModeButton()->GetLabel(), _("Group \n Mode"));
    ASSERT_EQ(window->GetSweepGrid()->GetNumberCols(), 1);
    EXPECT_EQ(window->GetSweepGrid()->GetColLabelValue(0), wxT("Pair"));
    const wxArrayString titles = m_doc->GetSweepList();
    EXPECT_EQ(Entries(window), (std::vector<wxString>{titles[0], titles[2], _("Average"), _("Hide Average")}));

    // Rename the group.
    {
        CDialogAnswers answers;
        answers.answers.push_back(CDialogAnswers::EnterText(wxT("Renamed")));
        ContextCommand(window, 0, CScopeWindow::ID_EDIT_TITLE);
    }
    Reactivate();
    ASSERT_EQ(window->GetGroups().size(), 1u);
    EXPECT_EQ(window->GetSweepGrid()->GetColLabelValue(0), wxT("Renamed"));

    // Delete it: asked first, then gone; the window is in sweep mode again.
    {
        CDialogAnswers answers;
        answers.answers.push_back(CDialogAnswers::Reply(wxID_YES));
        ContextCommand(window, 0, CScopeWindow::ID_DELETE_ITEM);
        ASSERT_EQ(answers.messages.size(), 1u);
        EXPECT_TRUE(answers.messages[0].Contains(wxT("Renamed")));
    }
    Reactivate();
    EXPECT_TRUE(window->GetGroups().empty());
    EXPECT_FALSE(window->IsGroupMode());
    EXPECT_EQ(window->GetSweepGrid()->GetNumberCols(), 4);
}

TEST_F(ScopeWindowTest, DeletingASweepBeforeTheCurrentOneKeepsTheSameSweepCurrent)
{
    CScopeWindow* window = OpenScope(4);
    ASSERT_NE(window, nullptr);
    m_doc->SetCurrentBlockIndex(3);
    window->UpdateSweepGrid();
    const wxString currentTitle = m_doc->GetSweepList()[3];
    CDialogAnswers answers;
    answers.answers.push_back(CDialogAnswers::Reply(wxID_YES));
    ContextCommand(window, 1, CScopeWindow::ID_DELETE_ITEM);
    EXPECT_EQ(window->GetSweepGrid()->GetNumberCols(), 3);
    ASSERT_EQ(m_doc->GetSweepIndex(), 2);
    EXPECT_EQ(m_doc->GetSweepList()[2], currentTitle);
    EXPECT_EQ(Entries(window), std::vector<wxString>{currentTitle});
}

TEST_F(ScopeWindowTest, TheSweepManagerDropsDraggedSweepsIntoTheGroupUnderThePointer)
{
    CScopeWindow* window = OpenScope(4);
    ASSERT_NE(window, nullptr);
    m_doc->SetSweepGroups({CSweepGroup(wxT("Early")), CSweepGroup(wxT("Late"))});
    CDialogAnswers answers;
    wxString dragText;
    answers.answers.push_back([&](wxDialog* dialog) {
        auto* manager = dynamic_cast<CSweepManagerDlg*>(dialog);
        if (!manager)
            return static_cast<int>(wxID_CANCEL);
        manager->Show();
        wxTreeCtrl* tree = manager->GetGroupTree();
        // "Late" is selected (the last group); the drop goes to "Early" under the pointer.
        wxTreeItemIdValue cookie;
        const wxTreeItemId early = tree->GetFirstChild(manager->GetRoot(), cookie);
        wxRect label;
        // The tree places its rows once the X server has shown the dialog.
        EXPECT_TRUE(YieldUntil([&] { return tree->GetBoundingRect(early, label, true) && label.height > 0; }));
        wxListCtrl* list = manager->GetSweepList();
        for (long item : {1L, 3L})
            list->SetItemState(item, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        dragText = manager->GetDragText();
        static_cast<DnDText*>(tree->GetDropTarget())->OnDropText(label.x + label.width / 2, label.y + label.height / 2, dragText);
        manager->Hide();
        return static_cast<int>(wxID_OK);
    });
    wxCommandEvent open(wxEVT_MENU, CScopeWindow::ID_SWEEP_MANAGER);
    window->ProcessWindowEvent(open);
    EXPECT_EQ(dragText, wxT("1, 3, "));
    std::vector<CSweepGroup> stored;
    m_doc->GetSweepGroups(stored);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].GetSweeps(), (std::set<int32_t>{1, 3}));
    EXPECT_TRUE(stored[1].GetSweeps().empty());
}

TEST_F(ScopeWindowTest, ExportWritesTheShownSweepsOverTheShownStretch)
{
    CScopeWindow* window = OpenScope(4);
    ASSERT_NE(window, nullptr);
    m_doc->SetCurrentBlockIndex(0);
    window->UpdateSweepGrid();
    ClickHeader(window, 2);
    window->RedrawWindow(true);
    const std::filesystem::path target = m_dir.Path() / "sweeps.xls";
    ASSERT_EQ(m_frame->ExportFile(wxString::FromUTF8(target.string())), 0);
    const int first = static_cast<int>(std::lround(m_doc->GetStartTimeInBlock() * 100.0));
    const int count = static_cast<int>(std::lround(m_doc->GetDisplayTime() * 100.0));
    ASSERT_GT(count, 0);
    // One file per shown sweep, sweeps 0 and 2, numbered from 1.
    const std::map<std::string, int> files = {{"sweeps1.xls", 0}, {"sweeps2.xls", 2}};
    for (const auto& [name, sweep] : files)
    {
        SCOPED_TRACE(name);
        std::ifstream in(m_dir.Path() / name, std::ios::binary);
        ASSERT_TRUE(in.good());
        std::vector<double> values;
        std::string line;
        while (std::getline(in, line))
        {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            const size_t tab = line.rfind('\t');
            const std::string last = tab == std::string::npos ? line : line.substr(tab + 1);
            char* end = nullptr;
            const double v = std::strtod(last.c_str(), &end);
            if (!last.empty() && end && *end == '\0')
                values.push_back(v);
        }
        ASSERT_GE(values.size(), static_cast<size_t>(count - 1));
        for (size_t k = 0; k < values.size(); ++k)
            EXPECT_NEAR(values[k], 1000.0 * sweep + first + static_cast<double>(k), 1e-3) << "row " << k;
    }
    EXPECT_FALSE(std::filesystem::exists(m_dir.Path() / "sweeps3.xls"));
}

TEST_F(ScopeWindowTest, WithoutSweepsTheWindowListsNothingAndFlagsNothing)
{
    CAcquisitionSettings settings = Module().GetAcquisitionSettings();
    settings.m_acquisition_mode = 2;
    m_doc->SetAcquisitionSettings(settings, false, true);
    CScopeWindow* window = OpenScope(0);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(m_frame->GetCurrentWindow(), ACTIVE_SCOPE);
    EXPECT_EQ(window->GetSweepGrid()->GetNumberCols(), 0);
    EXPECT_TRUE(window->GetSelected().empty());
    EXPECT_EQ(window->GetSweepChoice()->GetCount(), 0u);
    window->RedrawWindow(true);
    window->StepSweep(1);
    ClickHeader(window, 0);
    wxCommandEvent create(wxEVT_MENU, CScopeWindow::ID_CREATE_GROUP);
    CDialogAnswers answers;
    answers.answers.push_back(CDialogAnswers::EnterText(wxT("Empty")));
    window->ProcessWindowEvent(create);
    ASSERT_EQ(window->GetGroups().size(), 1u);
    EXPECT_TRUE(window->GetGroups()[0].GetSweeps().empty());
    // Group mode on an empty recording lists nothing either.
    ClickButton(window, CScopeWindow::ID_MODE_BUTTON);
    EXPECT_TRUE(window->IsGroupMode());
    EXPECT_EQ(window->GetSweepChoice()->GetCount(), 0u);
    window->RedrawWindow(true);
}


// The function columns: the header row above the charts and each chart's row of
// values between the cursors. Sweep 0 of the counting data rises by one a sample,
// so its maximum between the cursors is the value at cursor 2 (first + c2) and
// its minimum the value at cursor 1 (first + c1).
TEST_F(ScopeWindowTest, FunctionColumnsShowEachChartsValuesBetweenTheCursors)
{
    CScopeWindow* window = OpenScope(4);
    ASSERT_NE(window, nullptr);
    m_doc->SetCurrentBlockIndex(0);
    m_doc->GetFnColumns().clear();
    window->UpdateSweepGrid();
    window->UpdateFnGrid();
    window->RedrawWindow(true);
    kymGrid* header = window->GetFnGrid();
    ASSERT_EQ(header->GetNumberCols(), 1);
    EXPECT_EQ(header->GetColLabelValue(0), _("Add Function"));
    EXPECT_EQ(window->GetFnScroll()->GetThumbPosition(), 0);
    EXPECT_EQ(window->GetFnScroll()->GetThumbSize(), 1);
    EXPECT_EQ(window->GetFnScroll()->GetRange(), 1);
    // Without columns a chart has no row of values, or a hidden one.
    CFnValueStrip* strip = window->GetChartPanel()->GetValueStrip(0);
    EXPECT_TRUE(strip == nullptr || !strip->IsShown()) << "no columns: the chart keeps its whole height";

    // Chooses a parameter from the menu of header column `col`.
    auto choose = [&](int col, const wxString& name) {
        std::unique_ptr<wxMenu> menu = window->BuildFnColumnMenu(col);
        ASSERT_TRUE(menu);
        const int id = menu->FindItem(name);
        ASSERT_NE(id, wxNOT_FOUND) << name;
        wxCommandEvent event(wxEVT_MENU, id);
        window->ProcessWindowEvent(event);
    };
    auto shownValue = [&] {
        DisplayState().m_cursor1 = 10;
        DisplayState().m_cursor2 = 30;
        wxCommandEvent moved(wxEVT_CHART_CURSOR_MOVED);
        window->ProcessWindowEvent(moved);
        double value = 0.0;
        EXPECT_TRUE(strip->GetColLabelValue(0).ToCDouble(&value)) << strip->GetColLabelValue(0);
        return value;
    };
    const double first = std::lround(m_doc->GetStartTimeInBlock() * 100.0);

    {
        std::unique_ptr<wxMenu> menu = window->BuildFnColumnMenu(0);
        ASSERT_TRUE(menu);
        EXPECT_EQ(menu->FindItem(CScopeWindow::ID_DELETE_FN), nullptr) << "Add Function offers no Delete";
    }
    choose(0, wxT("Max"));
    ASSERT_EQ(m_doc->GetFnColumns().size(), 1u);
    EXPECT_EQ(header->GetColLabelValue(0), wxT("Max"));
    EXPECT_EQ(header->GetColLabelValue(1), _("Add Function"));
    EXPECT_EQ(window->GetFnScroll()->GetThumbSize(), 2) << "all columns fit";
    strip = window->GetChartPanel()->GetValueStrip(0);
    ASSERT_NE(strip, nullptr);
    EXPECT_TRUE(strip->IsShown());
    EXPECT_EQ(strip->GetNumberCols(), 1);
    EXPECT_NEAR(shownValue(), first + 30, 1e-6);

    // A wider column keeps its width when another function replaces it.
    header->SetColSize(0, 90);
    wxGridSizeEvent resized(header->GetId(), wxEVT_GRID_COL_SIZE, header, 0);
    header->ProcessWindowEvent(resized);
    EXPECT_EQ(m_doc->GetFnColumns()[0].col_width, 90);
    EXPECT_EQ(strip->GetColSize(0), 90) << "the chart's row follows the header";
    {
        std::unique_ptr<wxMenu> menu = window->BuildFnColumnMenu(0);
        EXPECT_NE(menu->FindItem(CScopeWindow::ID_DELETE_FN), nullptr);
    }
    choose(0, wxT("Min"));
    ASSERT_EQ(m_doc->GetFnColumns().size(), 1u);
    EXPECT_EQ(header->GetColLabelValue(0), wxT("Min"));
    EXPECT_EQ(header->GetColSize(0), 90);
    EXPECT_NEAR(shownValue(), first + 10, 1e-6);

    // Delete takes the column away again.
    window->BuildFnColumnMenu(0);
    wxCommandEvent remove(wxEVT_MENU, CScopeWindow::ID_DELETE_FN);
    window->ProcessWindowEvent(remove);
    EXPECT_TRUE(m_doc->GetFnColumns().empty());
    EXPECT_EQ(header->GetNumberCols(), 1);
    EXPECT_FALSE(strip->IsShown());
}

// A document changed while the scope window is hidden (a file opened from the
// recording window) shows its own function columns when Analysis shows the window.
TEST_F(ScopeWindowTest, FunctionColumnsChangedWhileHiddenShowWhenTheWindowIsShown)
{
    CScopeWindow* window = OpenScope(4);
    ASSERT_NE(window, nullptr);
    m_doc->GetFnColumns().clear();
    window->UpdateFnGrid();
    std::unique_ptr<wxMenu> menu = window->BuildFnColumnMenu(0);
    ASSERT_TRUE(menu);
    wxCommandEvent max(wxEVT_MENU, menu->FindItem(wxT("Max")));
    window->ProcessWindowEvent(max);
    ASSERT_EQ(window->GetFnGrid()->GetColLabelValue(0), wxT("Max"));

    Command(ID_SHOW_MAIN_WINDOW);
    ASSERT_FALSE(window->IsShown());
    m_doc->GetFnColumns().clear();
    m_frame->OnFileChanged();
    Command(ID_SHOW_ANALYSIS);
    ASSERT_TRUE(window->IsShown());
    EXPECT_EQ(window->GetFnGrid()->GetNumberCols(), 1);
    EXPECT_EQ(window->GetFnGrid()->GetColLabelValue(0), _("Add Function"));
    CFnValueStrip* strip = window->GetChartPanel()->GetValueStrip(0);
    EXPECT_TRUE(strip == nullptr || !strip->IsShown()) << "the chart keeps a row of values for a column gone";
}

// A display scroll to thumb position p shows the stretch from p x sweep length / R
// into the sweep (R the bar's range), at once.
TEST_F(ScopeWindowTest, TheDisplayScrollBarMovesTheStretchWithinTheSweep)
{
    CScopeWindow* window = OpenScope(2);
    ASSERT_NE(window, nullptr);
    m_doc->SetCurrentBlockIndex(0);
    window->UpdateSweepGrid();
    ASSERT_EQ(m_doc->SetDisplayTime(2.0), 0);
    window->RedrawWindow(true);
    wxScrollBar* bar = window->GetDisplayScroll();
    const double length = m_doc->GetSweepLength();
    const int range = bar->GetRange();
    ASSERT_GT(length, 2.0);
    ASSERT_GT(range, 0);
    EXPECT_EQ(range, static_cast<int>(length * 100.0)) << "one step a sample";
    const int redraws = window->GetRedrawCount();
    const int p = range / 4;
    wxScrollEvent scroll(wxEVT_SCROLL_THUMBTRACK, CScopeWindow::ID_DISPLAY_SCROLL, p, wxHORIZONTAL);
    window->ProcessWindowEvent(scroll);
    EXPECT_NEAR(m_doc->GetStartTimeInBlock(), p * length / range, 1e-9);
    EXPECT_EQ(window->GetRedrawCount(), redraws + 1) << "redrawn at once";
    // The charts show the sweep from there: sample i of sweep 0 is i.
    const std::vector<float> shown = Shown();
    ASSERT_FALSE(shown.empty());
    EXPECT_NEAR(shown[0], std::lround(p * length / range * 100.0), 1e-3);
}

TEST_F(ScopeWindowTest, SweepAndGroupChoicesAtTheirEdges)
{
    CScopeWindow* window = OpenScope(6);
    ASSERT_NE(window, nullptr);
    const wxArrayString titles = m_doc->GetSweepList();
    ASSERT_EQ(titles.size(), 6u);

    // The mode button without groups stays in sweep mode and offers the sweep manager.
    {
        CDialogAnswers answers;
        answers.answers.push_back(CDialogAnswers::Reply(wxID_YES));
        answers.answers.push_back(CDialogAnswers::Reply(wxID_CANCEL));
        ClickButton(window, CScopeWindow::ID_MODE_BUTTON);
        EXPECT_FALSE(window->IsGroupMode());
        ASSERT_EQ(answers.titles.size(), 2u);
        EXPECT_EQ(answers.titles[0], _("Sweep Manager"));
        EXPECT_EQ(answers.titles[1], _("Sweep Manager")) << "Yes opens the manager";
    }

    // Create Group offers "Group4" when three groups exist.
    m_doc->SetSweepGroups({CSweepGroup(wxT("A")), CSweepGroup(wxT("B")), CSweepGroup(wxT("C"))});
    Reactivate();
    {
        CDialogAnswers answers;
        wxString offered;
        answers.answers.push_back([&](wxDialog* dialog) {
            if (auto* entry = dynamic_cast<wxTextEntryDialog*>(dialog))
                offered = entry->GetValue();
            return static_cast<int>(wxID_CANCEL);
        });
        wxCommandEvent create(wxEVT_MENU, CScopeWindow::ID_CREATE_GROUP);
        window->ProcessWindowEvent(create);
        EXPECT_EQ(offered, wxT("Group4"));
        EXPECT_EQ(window->GetGroups().size(), 3u) << "cancelled: no group";
    }

    // An empty group takes sweep 0; a group of sweeps no longer recorded lists sweep 0.
    {
        CSweepGroup gone(wxT("Gone"));
        gone.AddSweep(7);
        gone.AddSweep(9);
        m_doc->SetSweepGroups({CSweepGroup(wxT("Empty")), gone});
        Reactivate();
        ClickButton(window, CScopeWindow::ID_MODE_BUTTON);
        ASSERT_TRUE(window->IsGroupMode());
        ClickHeader(window, 0);
        EXPECT_EQ(window->GetGroups()[0].GetSweeps(), (std::set<int32_t>{0}));
        EXPECT_EQ(Entries(window), std::vector<wxString>{titles[0]});
        ClickHeader(window, 1);
        EXPECT_EQ(window->GetHighlightedGroup(), 1);
        EXPECT_EQ(Entries(window), std::vector<wxString>{titles[0]});
        EXPECT_EQ(window->GetSelected(), (std::vector<int32_t>{1, 0, 0, 0, 0, 0}));
        ClickButton(window, CScopeWindow::ID_MODE_BUTTON);
        ASSERT_FALSE(window->IsGroupMode());
    }

    // Deleting sweep 5 while sweep 2 is current keeps sweep 2 current.
    m_doc->SetCurrentBlockIndex(2);
    window->UpdateSweepGrid();
    {
        CDialogAnswers answers;
        answers.answers.push_back(CDialogAnswers::Reply(wxID_YES));
        ContextCommand(window, 5, CScopeWindow::ID_DELETE_ITEM);
    }
    EXPECT_EQ(m_doc->GetSweepIndex(), 2);
    EXPECT_EQ(Entries(window), std::vector<wxString>{titles[2]});
    EXPECT_EQ(window->GetSweepGrid()->GetNumberCols(), 5);

    // The wheel steps the one listed sweep to the next.
    window->StepSweep(1);
    EXPECT_EQ(m_doc->GetSweepIndex(), 3);
    EXPECT_EQ(Entries(window), std::vector<wxString>{titles[3]});
    EXPECT_EQ(window->GetSelected(), (std::vector<int32_t>{0, 0, 0, 1, 0}));
    window->StepSweep(-1);
    EXPECT_EQ(m_doc->GetSweepIndex(), 2);
    // With two sweeps listed the wheel leaves the choice alone.
    ClickHeader(window, 4);
    window->StepSweep(1);
    EXPECT_EQ(m_doc->GetSweepIndex(), 2);
}

// Sweep headers that do not fit, with no sweep current: the grid opens on its last
// sweeps, and the last sweep is listed and highlighted.
TEST_F(ScopeWindowTest, WithoutACurrentSweepTheGridOpensOnItsLastSweeps)
{
    CScopeWindow* window = OpenScope(60);
    ASSERT_NE(window, nullptr);
    m_frame->SetSize(wxSize(500, 600));
    for (int i = 0; i < 600 && window->GetSweepGrid()->GetClientSize().x > 460; ++i)
    {
        wxTheApp->Yield(true);
        wxMilliSleep(20);
        m_frame->SendSizeEvent();
    }
    m_doc->SetCurrentBlockIndex(-1);
    window->UpdateSweepGrid();
    const wxArrayString titles = m_doc->GetSweepList();
    EXPECT_GT(window->GetSweepScroll()->GetThumbPosition(), 0) << "scrolled towards the end";
    EXPECT_EQ(window->GetSweepScroll()->GetRange(), 60);
    EXPECT_TRUE(window->IsHeaderHighlighted(59));
    EXPECT_EQ(Entries(window), std::vector<wxString>{titles[59]});
    EXPECT_EQ(window->GetSweepGrid()->GetColSize(0), 0) << "the first headers are folded away";
}

// A failed export returns the document's code and says nothing of success.
TEST_F(ScopeWindowTest, AFailedExportReturnsItsCodeAndLogsNoSuccess)
{
    CScopeWindow* window = OpenScope(2);
    ASSERT_NE(window, nullptr);
    window->RedrawWindow(true);
    CCapturingLog log;
    wxLog* old = wxLog::SetActiveTarget(&log);
    int count = -1;
    const int failed = window->Export(wxString::FromUTF8((m_dir.Path() / "missing" / "sweeps.txt").string()), &count,
                                      ExportParameters());
    const bool failedLogged = log.Has(_("Data Exported."));
    const int written = window->Export(wxString::FromUTF8((m_dir.Path() / "sweeps.txt").string()), &count,
                                       ExportParameters());
    wxLog::SetActiveTarget(old);
    EXPECT_NE(failed, 0);
    EXPECT_FALSE(failedLogged);
    EXPECT_EQ(written, 0);
    EXPECT_TRUE(log.Has(_("Data Exported.")));
    EXPECT_EQ(count, 1);
}

// Each chart's values stand under their functions' names: every cell of the row
// spans the same screen columns as its name in the header row, at the width the
// column keeps (a name wider than its column does not widen the header alone),
// and the columns scrolled out of the header are folded out of the row too.
TEST_F(ScopeWindowTest, EachChartsValuesStandUnderTheirFunctionsNames)
{
    CScopeWindow* window = OpenScope(4);
    ASSERT_NE(window, nullptr);
    m_doc->SetCurrentBlockIndex(0);
    window->UpdateSweepGrid();
    for (const FnColumnLayout& layout : FnColumnLayouts())
    {
        SCOPED_TRACE(layout.what);
        m_doc->GetFnColumns() = layout.Columns();
        window->GetFnScroll()->SetScrollbar(0, 1, static_cast<int>(layout.widths.size()) + 1, 1);
        window->UpdateFnGrid();
        window->GetFnScroll()->SetThumbPosition(layout.thumb);
        window->UpdateFnGrid();
        window->RedrawWindow(true);
        ASSERT_EQ(window->GetFnScroll()->GetThumbPosition(), layout.first);
        CFnValueStrip* strip = window->GetChartPanel()->GetValueStrip(0);
        ASSERT_NE(strip, nullptr);
        ExpectCellsUnderNames(*window->GetFnGrid(), *strip, layout);
    }
}

// A click on a chart's values offers the journal commands for that chart's channel.
TEST_F(ScopeWindowTest, AClickOnAChartsValuesOffersTheJournalForItsChannel)
{
    CScopeWindow* window = OpenScope(2);
    ASSERT_NE(window, nullptr);
    m_doc->GetFnColumns().assign(1, FnColumnInfo{0, 6, 70, wxT("Max")});
    window->UpdateFnGrid();
    CMainChartPanel* panel = window->GetChartPanel();
    CFnValueStrip* strip = panel->GetValueStrip(0);
    ASSERT_NE(strip, nullptr);
    const CDisplayChannel* channel = m_doc->GetCurrentView().m_chart_channels.at(0).m_display_channel;
    ASSERT_NE(channel, nullptr);
    m_doc->SetMenuChannel(-1);
    std::vector<int> offered;
    panel->SetMenuPopupHook([&](wxMenu& menu) {
        for (const wxMenuItem* item : menu.GetMenuItems())
            offered.push_back(item->GetId());
    });
    wxGridEvent click(strip->GetId(), wxEVT_GRID_LABEL_LEFT_CLICK, strip, -1, 0);
    strip->ProcessWindowEvent(click);
    panel->SetMenuPopupHook({});
    // "Add Ch. Data to Journal", "Add Title to Journal", "Add All Data to Journal".
    EXPECT_EQ(offered, (std::vector<int>{11108, 11110, 11109}));
    EXPECT_EQ(m_doc->GetMenuChannel(), channel->GetMappedIndex());
}

} // namespace ScopeWindowTestFile
