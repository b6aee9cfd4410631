// The analysis window as the user reaches it: View > Analysis on a chart
// recording of two channels at 100 samples/s, ten seconds, shown whole, so that
// display index i is sample i. Channel "Ramp" holds i / 100 and channel "Fall"
// 10 - i / 100: every value between the cursors is worked out by hand below.
#include "ChartedChannels.h"
#include "Vellograf/frame/DialogAnswers.h"
#include "Vellograf/frame/ScriptedFrameFixture.h"
#include "Vellograf/mainwin/ChartMenuChoice.h"

#include "analysiswindow/AWindowParametersSetupDialog.h"
#include "analysiswindow/AnalysisWindow.h"
#include "analysiswindow/AwinMultiChart.h"
#include "channels/ChannelUnitsSettings.h"
#include "channels/ChartMenus.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "charts/ChartEvents.h"
#include "charts/KymChGraph.h"
#include "charts/KymMultiChart.h"
#include "data/OnlineBlock.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "shared/FrameIds.h"
#include "frame/MainFrame.h"
#include "mainwin/ChannelTitleStrip.h"
#include "shared/FnValueStrip.h"

#include <wx/dcclient.h>
#include "mainwin/MainChartPanel.h"
#include "shared/MainWinChView.h"
#include "mainwin/ProMainWindow.h"
#include "shared/ClickText.h"
#include "shared/DefaultApplication.h"
#include "shared/KymGrid.h"
#include "support/ColumnsOnScreen.h"
#include "support/CommaLocale.h"
#include "support/ScreenShot.h"

#include <wx/bmpbuttn.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/scrolbar.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace AnalysisWindowTestFile
{

// Command ids of the function menu: group 0 ("General") starts at 20116.
constexpr int FN_VALUE1 = 20116;
constexpr int FN_MAX = 20116 + 6;
constexpr int FN_MEAN = 20116 + 8;
constexpr int FN_MIN = 20116 + 7;
constexpr int FN_MAX_BASELINE = 20116 + 17;
constexpr int RATE = 100;
constexpr int SAMPLES = 1000;

// Keeps every row the frame hands to the journal's table.
class CRowJournal : public CMainFrame::IJournal
{
public:
    void AddTextToTable(const wxString& text) override { rows.push_back(text); }
    void InsertObject(const wxImage&) override {}
    int GetNumberOfTableColumns() const override { return 7; }
    bool SetNumberOfTableColumns(int) override { return true; }
    std::vector<wxString> rows;
};

class ChartAnalysisWindowTest : public CScriptedFrameFixture
{
protected:
    void SetUp() override
    {
        CScriptedFrameFixture::SetUp();
        // The clipboard takes pictures as PNG.
        wxInitAllImageHandlers();
        m_frame->SetSize(1000, 700);
        m_frame->Show();
        DisplayState().m_baseline_time = 0.0f;
        Module().GetAwinFns().clear();
        Record();
    }
    void TearDown() override
    {
        default_application::SetStarter({});
        DisplayState().m_baseline_time = 0.0f;
        CScriptedFrameFixture::TearDown();
    }

    void Record(int samples = SAMPLES)
    {
        CAcquisitionSettings s;
        s.m_ain_settings.assign(2, CChannelUnitsSettings());
        s.m_ain_settings[0].SetTitle(wxS("Ramp"));
        s.m_ain_settings[1].SetTitle(wxS("Fall"));
        for (auto& units : s.m_ain_settings)
        {
            units.SetTop(20.0);
            units.SetBottom(-20.0);
        }
        s.m_analog_used = 3;
        s.m_displayed.set(0);
        s.m_displayed.set(1);
        s.m_speed = RATE;
        s.SetPointCount(samples);
        COnlineBlock& block = Module().GetBlockList().emplace_back();
        block.GetAcquisitionSettings() = s;
        block.SetBlockNumber(0);
        block.CreateChannels();
        CSampleStore& ramp = block.FindDataChannel(0)->GetSamplesForWriting();
        CSampleStore& fall = block.FindDataChannel(1)->GetSamplesForWriting();
        for (int i = 0; i < samples; ++i)
        {
            ramp.push_back(static_cast<float>(i) / RATE);
            fall.push_back(10.0f - static_cast<float>(i) / RATE);
        }
        Module().UpdateBlockList();
        m_doc->SetAcquisitionSettings(s, false, true);
        m_doc->SetDisplayStartTime(0.0);
        m_doc->SetDisplayTime(static_cast<double>(samples) / RATE);
        ASSERT_EQ(ChartEveryAnalogChannel(*m_doc, *m_frame), 2);
    }

    CAnalysisWindow* Open()
    {
        Command(ID_SHOW_ANALYSIS);
        CAnalysisWindow* window = m_frame->GetAnalysisWindow();
        EXPECT_NE(window, nullptr);
        Idle();
        return window;
    }
    static void Idle(int passes = 5) { RunIdle(passes); }
    static void Menu(wxWindow* window, int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(event);
    }
    // A function chosen from the menu of column `col` (the "Add Function" column
    // appends).
    static void ChooseFunction(CAnalysisWindow* window, int col, int id)
    {
        ASSERT_NE(window->BuildFnColumnMenu(col), nullptr);
        Menu(window, id);
    }
    static void SetCursors(CAnalysisWindow* window, int first, int second)
    {
        DisplayState().SetCursorIndices(first, second, false);
        window->UpdateFnValues();
    }
    // The value cell of the chart in the slot under function column `col`, as a number.
    static double Cell(CAnalysisWindow* window, int slot, int col)
    {
        CChannelTitleStrip* strip = window->GetChartPanel()->GetTitleStrip(slot);
        if (!strip)
            return NAN;
        double value = NAN;
        if (!strip->GetCellText(col).ToCDouble(&value))
            return NAN;
        return value;
    }
    static wxString Labels(kymGrid* grid)
    {
        wxString labels;
        for (int c = 0; c < grid->GetNumberCols(); ++c)
            labels << grid->GetColLabelValue(c) << wxS("|");
        return labels;
    }
    CDisplayChannel* Channel(int slot) const
    {
        return m_doc->GetCurrentView().m_chart_channels.at(static_cast<size_t>(slot)).m_display_channel;
    }
};

TEST_F(ChartAnalysisWindowTest, TheAnalysisCommandPutsTheWindowInTheRecordingWindowsPlaceAndMainWindowBack)
{
    CAnalysisWindow* window = Open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(m_frame->GetCurrentWindow(), ACTIVE_ANALYSIS);
    EXPECT_TRUE(window->IsShown());
    EXPECT_FALSE(m_frame->GetProMainWindow()->IsShown());
    EXPECT_FALSE(m_log.Has("not available"));
    // One chart per channel of the view, each named in its title strip.
    CMainChartPanel* panel = window->GetChartPanel();
    ASSERT_EQ(panel->GetBoundCount(), 2);
    EXPECT_TRUE(panel->GetTitleStrip(0)->GetTitleText()->GetLabel().EndsWith(wxS("Ramp")));
    EXPECT_TRUE(panel->GetTitleStrip(1)->GetTitleText()->GetLabel().EndsWith(wxS("Fall")));
    EXPECT_FALSE(panel->GetChart(0)->IsTitleShown());
    // The idle redraw filled the time labels and the scroll bar from the document.
    EXPECT_FALSE(window->IsDirty());
    EXPECT_EQ(window->GetTimeLabel(0)->GetLabel(), wxS("0"));
    EXPECT_GT(window->GetTimeScrollBar()->GetThumbSize(), 0);
    Command(ID_SHOW_MAIN_WINDOW);
    EXPECT_EQ(m_frame->GetCurrentWindow(), ACTIVE_MAIN);
    EXPECT_FALSE(window->IsShown());
    EXPECT_TRUE(m_frame->GetProMainWindow()->IsShown());
}

TEST_F(ChartAnalysisWindowTest, FunctionColumnsAreAddedReplacedAndDeletedWithTheirValuesInEveryChart)
{
    CAnalysisWindow* window = Open();
    ASSERT_NE(window, nullptr);
    kymGrid* grid = window->GetFnGrid();
    EXPECT_EQ(Labels(grid), wxS("Add Function|"));
    // The "Add Function" column's menu has no Delete; a chosen function becomes column 0.
    std::unique_ptr<wxMenu> menu = window->BuildFnColumnMenu(0);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->FindItem(CAnalysisWindow::ID_DELETE_FN), nullptr);
    EXPECT_NE(menu->FindItem(CAnalysisWindow::ID_PARAMETERS), nullptr);
    EXPECT_EQ(window->GetSelectedFnColumn(), -1);
    Menu(window, FN_MAX);
    ASSERT_EQ(m_doc->GetFnColumns().size(), 1u);
    EXPECT_EQ(m_doc->GetFnColumns()[0].col_width, 70);
    EXPECT_EQ(Labels(grid), wxS("Max|Add Function|"));
    EXPECT_EQ(grid->GetColSize(0), 70);

    ChooseFunction(window, 1, FN_VALUE1);
    ChooseFunction(window, 2, FN_MIN);
    SetCursors(window, 300, 600);
    // Between samples 300 and 600: the ramp's largest is 6, its first 3, its least 3;
    // the falling channel's largest is its first, 7, its least 4.
    const struct
    {
        int slot, col;
        double value;
    } cells[] = {{0, 0, 6.0}, {0, 1, 3.0}, {0, 2, 3.0}, {1, 0, 7.0}, {1, 1, 7.0}, {1, 2, 4.0}};
    for (const auto& c : cells)
        EXPECT_NEAR(Cell(window, c.slot, c.col), c.value, 1e-3) << "slot " << c.slot << " column " << c.col;

    // Replacing keeps the column's width; the charts' cells take it.
    m_doc->GetFnColumns()[0].col_width = 95;
    ChooseFunction(window, 0, FN_MEAN);
    EXPECT_EQ(window->GetSelectedFnColumn(), 0);
    EXPECT_EQ(Labels(grid), wxS("Mean|Value1|Min|Add Function|"));
    EXPECT_EQ(grid->GetColSize(0), 95);
    EXPECT_EQ(window->GetChartPanel()->GetTitleStrip(1)->GetValueGrid()->GetColSize(0), 95);
    // The mean of 3.00 ... 6.00 in steps of 0.01 is 4.5, of 7.00 ... 4.00 5.5.
    EXPECT_NEAR(Cell(window, 0, 0), 4.5, 1e-3);
    EXPECT_NEAR(Cell(window, 1, 0), 5.5, 1e-3);

    // Delete: the columns behind move left, in the grid and in the cells.
    ASSERT_NE(window->BuildFnColumnMenu(0), nullptr);
    Menu(window, CAnalysisWindow::ID_DELETE_FN);
    EXPECT_EQ(Labels(grid), wxS("Value1|Min|Add Function|"));
    EXPECT_NEAR(Cell(window, 0, 0), 3.0, 1e-3);
    EXPECT_NEAR(Cell(window, 1, 1), 4.0, 1e-3);
    // A click beside the column labels opens no menu.
    EXPECT_EQ(window->BuildFnColumnMenu(-1), nullptr);
}

TEST_F(ChartAnalysisWindowTest, TheBaselineTimeOfTheParametersDialogMovesTheBaselineFunctions)
{
    CAnalysisWindow* window = Open();
    ASSERT_NE(window, nullptr);
    ChooseFunction(window, 0, FN_MAX_BASELINE);
    SetCursors(window, 300, 600);
    // A baseline time of 0: the value at cursor 1, so 6 - 3.
    EXPECT_NEAR(Cell(window, 0, 0), 3.0, 1e-3);
    // The baseline is the mean of the samples from cursor 1 less the time up to the
    // one before it: n samples of the ramp before 300 average (300 - (n + 1) / 2) / 100.
    const struct
    {
        const char* typed;
        float stored;
        double value;
    } rows[] = {
        {"0.5", 0.5f, 6.0 - 2.745},   // 50 samples
        {"1e-1", 0.1f, 6.0 - 2.945},  // 10 samples
        {"2.5 seconds", 2.5f, 6.0 - 1.745}, // 250 samples
        {"abc", 0.0f, 3.0},
        {"-1", -1.0f, 3.0},           // no sample in the window: the value at cursor 1
    };
    for (const auto& row : rows)
    {
        CDialogAnswers answers;
        answers.answers.push_back(CDialogAnswers::TypeIntoBoxes({wxString::FromUTF8(row.typed)}));
        Menu(window, CAnalysisWindow::ID_PARAMETERS);
        ASSERT_EQ(answers.titles.size(), 1u);
        EXPECT_EQ(answers.titles[0], wxS("Analysis Window Parameters Setup Dialog"));
        EXPECT_FLOAT_EQ(DisplayState().m_baseline_time, row.stored) << row.typed;
        EXPECT_NEAR(Cell(window, 0, 0), row.value, 1e-3) << row.typed;
    }
    // Cancel leaves the time and the values as they were, and the dialog opens
    // showing the time stored last.
    {
        CDialogAnswers answers;
        wxString shown;
        answers.answers.push_back([&shown](wxDialog* dialog) {
            for (wxWindow* child : dialog->GetChildren())
                if (auto* box = dynamic_cast<wxTextCtrl*>(child))
                {
                    shown = box->GetValue();
                    box->SetValue(wxS("0.5"));
                }
            return static_cast<int>(wxID_CANCEL);
        });
        Menu(window, CAnalysisWindow::ID_PARAMETERS);
        EXPECT_EQ(shown, wxS("-1"));
        EXPECT_FLOAT_EQ(DisplayState().m_baseline_time, -1.0f);
        EXPECT_NEAR(Cell(window, 0, 0), 3.0, 1e-3);
    }
}

TEST_F(ChartAnalysisWindowTest, TheParametersDialogShowsAndReadsTheTimeWithADecimalPointInEveryLocale)
{
    CScopedCommaLocale comma;
    ASSERT_TRUE(comma.IsActive());
    CAWindowParametersSetupDialog dialog(m_frame, 10000, wxS("Parameters"));
    EXPECT_EQ(dialog.GetBaselineText()->GetValue(), wxS("0"));
    dialog.SetSettings(0.25f);
    EXPECT_EQ(dialog.GetBaselineText()->GetValue(), wxS("0.25"));
    const struct
    {
        const char* text;
        float seconds;
    } rows[] = {{"0.5", 0.5f},   {"1e-1", 0.1f}, {"  3.75", 3.75f}, {"2.5x", 2.5f}, {"0,5", 0.0f},
                {"", 0.0f},      {"nan", 0.0f},  {"inf", 0.0f},     {"1e300", 3.4028234663852886e38f}};
    for (const auto& row : rows)
    {
        dialog.GetBaselineText()->SetValue(wxString::FromUTF8(row.text));
        float seconds = -7.0f;
        dialog.GetSettings(&seconds);
        EXPECT_FLOAT_EQ(seconds, row.seconds) << row.text;
    }
}

TEST_F(ChartAnalysisWindowTest, ColumnsThatDoNotFitScrollOutOfTheGridAndOfEveryChartsCells)
{
    CAnalysisWindow* window = Open();
    ASSERT_NE(window, nullptr);
    kymGrid* grid = window->GetFnGrid();
    const int n = 16;
    for (int i = 0; i < n; ++i)
        ChooseFunction(window, i, FN_VALUE1 + i % 10);
    ASSERT_EQ(static_cast<int>(m_doc->GetFnColumns().size()), n);
    // All n columns of 70 and the "Add Function" column do not fit the grid.
    int total = grid->GetRowLabelSize();
    for (int i = 0; i <= n; ++i)
        total += grid->GetColSize(i);
    const int width = grid->GetClientSize().x;
    ASSERT_GT(total, width);
    EXPECT_EQ(window->GetFnScrollBar()->GetThumbSize(), (n + 1) * width / total);
    EXPECT_EQ(window->GetFnScrollBar()->GetRange(), n + 1);

    window->GetFnScrollBar()->SetThumbPosition(3);
    wxScrollEvent moved(wxEVT_SCROLL_THUMBRELEASE, CAnalysisWindow::ID_FN_SCROLL, 3, wxHORIZONTAL);
    window->GetEventHandler()->ProcessEvent(moved);
    EXPECT_EQ(window->GetFnScrollStart(), 3);
    for (int slot = 0; slot < 2; ++slot)
    {
        kymGrid* cells = window->GetChartPanel()->GetTitleStrip(slot)->GetValueGrid();
        for (int i = 0; i < n; ++i)
        {
            // Added at 70, a time column grows to show its time whole.
            const int stored = m_doc->GetFnColumns()[static_cast<size_t>(i)].col_width;
            EXPECT_GE(stored, 70) << i;
            EXPECT_EQ(grid->GetColSize(i), i < 3 ? 0 : stored) << i;
            EXPECT_EQ(cells->GetColSize(i), i < 3 ? 0 : stored) << "slot " << slot << " column " << i;
        }
    }
    // The column indices do not shift: column 4 still holds V2-V1 (columns hold the
    // items 0, 1, 2 ... of "General" in turn); the hidden ones take no value.
    const wxString hiddenBefore = window->GetChartPanel()->GetTitleStrip(0)->GetCellText(0);
    SetCursors(window, 300, 600);
    EXPECT_NEAR(Cell(window, 0, 4), 6.0 - 3.0, 1e-3);
    EXPECT_NEAR(Cell(window, 0, 6), 6.0, 1e-3);
    EXPECT_EQ(window->GetChartPanel()->GetTitleStrip(0)->GetCellText(0), hiddenBefore);
    // When they fit again, the first column is shown whatever the thumb said.
    while (m_doc->GetFnColumns().size() > 2)
    {
        ASSERT_NE(window->BuildFnColumnMenu(0), nullptr);
        Menu(window, CAnalysisWindow::ID_DELETE_FN);
    }
    EXPECT_EQ(window->GetFnScrollStart(), 0);
    EXPECT_EQ(window->GetFnScrollBar()->GetThumbSize(), 3);
    EXPECT_EQ(grid->GetColSize(0), 70);
}

// Each chart's values stand under their functions' names: every cell spans the
// same screen columns as its name in the function grid, at the width the column
// keeps (a name wider than its column does not widen the grid alone), and the
// columns scrolled out of the grid are folded out of every chart too.
TEST_F(ChartAnalysisWindowTest, EachChartsValuesStandUnderTheirFunctionsNames)
{
    CAnalysisWindow* window = Open();
    ASSERT_NE(window, nullptr);
    for (const FnColumnLayout& layout : FnColumnLayouts())
    {
        SCOPED_TRACE(layout.what);
        m_doc->GetFnColumns() = layout.Columns();
        window->GetFnScrollBar()->SetScrollbar(0, 1, static_cast<int>(layout.widths.size()) + 1, 1);
        window->UpdateFnGrid();
        window->GetFnScrollBar()->SetThumbPosition(layout.thumb);
        window->UpdateFnGrid();
        Idle();
        ASSERT_EQ(window->GetFnScrollStart(), layout.first);
        for (int slot = 0; slot < 2; ++slot)
        {
            SCOPED_TRACE(slot);
            ExpectCellsUnderNames(*window->GetFnGrid(), *window->GetChartPanel()->GetTitleStrip(slot)->GetValueGrid(),
                                  layout);
        }
    }
}

TEST_F(ChartAnalysisWindowTest, AColumnWidenedInTheGridWidensTheSameCellOfEveryChart)
{
    CAnalysisWindow* window = Open();
    ASSERT_NE(window, nullptr);
    ChooseFunction(window, 0, FN_MAX);
    ChooseFunction(window, 1, FN_MEAN);
    kymGrid* grid = window->GetFnGrid();
    const struct
    {
        int col, width;
        int stored0, stored1;
    } rows[] = {{1, 130, 70, 130}, {0, 40, 40, 130}, {2, 200, 40, 130}, {-1, 10, 40, 130}};
    for (const auto& row : rows)
    {
        if (row.col >= 0)
            grid->SetColSize(row.col, row.width);
        wxGridSizeEvent sized(grid->GetId(), wxEVT_GRID_COL_SIZE, grid, row.col);
        grid->ProcessWindowEvent(sized);
        EXPECT_EQ(m_doc->GetFnColumns()[0].col_width, row.stored0) << row.col;
        EXPECT_EQ(m_doc->GetFnColumns()[1].col_width, row.stored1) << row.col;
        for (int slot = 0; slot < 2; ++slot)
        {
            kymGrid* cells = window->GetChartPanel()->GetTitleStrip(slot)->GetValueGrid();
            EXPECT_EQ(cells->GetColSize(0), row.stored0);
            EXPECT_EQ(cells->GetColSize(1), row.stored1);
        }
    }
}

// The cursors are one pair for every chart: when a chart reports that the user
// dragged one, every chart of the shown view paints it at its new place (a chart
// being dragged does not repaint itself for the shared pair), and the values follow.
TEST_F(ChartAnalysisWindowTest, ACursorDraggedInOneChartIsPaintedAgainInEveryChart)
{
    CAnalysisWindow* window = Open();
    ASSERT_NE(window, nullptr);
    ChooseFunction(window, 0, FN_VALUE1);
    SetCursors(window, 100, 600);
    for (const bool overlaid : {false, true})
    {
        SCOPED_TRACE(overlaid ? "all channels in one chart" : "channel charts");
        if (overlaid)
            ClickButton(window, CAnalysisWindow::ID_MODE_BUTTON);
        std::vector<CkymBaseChart*> charts;
        if (overlaid)
            charts.push_back(window->GetMultiChart()->GetChart());
        else
            for (int slot = 0; slot < 2; ++slot)
                charts.push_back(window->GetChartPanel()->GetChart(slot));
        // Every chart painted, and nothing left to paint.
        std::vector<int> paints(charts.size(), -1);
        int quiet = 0;
        ASSERT_TRUE(SettleUntil([&] {
            Idle();
            bool same = true;
            for (size_t i = 0; i < charts.size(); ++i)
            {
                same = same && charts[i]->GetPaintCount() == paints[i] && paints[i] > 0;
                paints[i] = charts[i]->GetPaintCount();
            }
            quiet = same ? quiet + 1 : 0;
            return quiet >= 10;
        }));
        // What a drag in the first chart does: the shared pair moves, the chart reports it.
        const int first = overlaid ? 200 : 300;
        DisplayState().SetCursorIndices(first, 600, false);
        wxCommandEvent moved(wxEVT_CHART_CURSOR_MOVED, charts[0]->GetId());
        moved.SetEventObject(charts[0]);
        charts[0]->ProcessWindowEvent(moved);
        const bool repainted = SettleUntil([&] {
            for (size_t i = 0; i < charts.size(); ++i)
                if (charts[i]->GetPaintCount() == paints[i])
                    return false;
            return true;
        });
        EXPECT_TRUE(repainted);
        for (size_t i = 0; i < charts.size(); ++i)
            EXPECT_GT(charts[i]->GetPaintCount(), paints[i]) << "chart " << i;
        if (!overlaid)
            EXPECT_NEAR(Cell(window, 0, 0), 3.0, 1e-3);
    }
}

TEST_F(ChartAnalysisWindowTest, TheModeButtonSwitchesToTheMultiChartAndBackKeepingTheColumns)
{
    CAnalysisWindow* window = Open();
    ASSERT_NE(window, nullptr);
    ChooseFunction(window, 0, FN_VALUE1);
    SetCursors(window, 300, 600);
    ASSERT_NEAR(Cell(window, 0, 0), 3.0, 1e-3);
    const wxImage separate = window->GetModeButton()->GetBitmapLabel().ConvertToImage();
    ClickButton(window, CAnalysisWindow::ID_MODE_BUTTON);
    EXPECT_FALSE(window->IsShowingChannelCharts());
    EXPECT_TRUE(window->GetMultiChart()->IsShown());
    EXPECT_FALSE(window->GetChartPanel()->IsShown());
    EXPECT_TRUE(window->IsDirty());
    // The button's picture shows the mode it is in.
    const wxImage overlaid = window->GetModeButton()->GetBitmapLabel().ConvertToImage();
    EXPECT_NE(std::string(reinterpret_cast<const char*>(separate.GetData()), 32 * 32 * 3),
              std::string(reinterpret_cast<const char*>(overlaid.GetData()), 32 * 32 * 3));
    // The multi-chart is bound to the view; its channel is the view's last.
    EXPECT_EQ(window->GetMultiChart()->GetCurrentChannel(), Channel(1));
    EXPECT_EQ(window->GetMultiChart()->GetChart()->GetViewChannels().size(), 2u);
    // Cursor moves do not recompute the channel charts' values meanwhile.
    DisplayState().SetCursorIndices(100, 600, false);
    wxCommandEvent moved(wxEVT_CHART_CURSOR_MOVED, CAwinMultiChart::ID_CHART);
    window->GetMultiChart()->GetChart()->ProcessWindowEvent(moved);
    EXPECT_NEAR(Cell(window, 0, 0), 3.0, 1e-3);
    Idle();
    ClickButton(window, CAnalysisWindow::ID_MODE_BUTTON);
    EXPECT_TRUE(window->IsShowingChannelCharts());
    EXPECT_TRUE(window->GetChartPanel()->IsShown());
    EXPECT_EQ(Labels(window->GetFnGrid()), wxS("Value1|Add Function|"));
    Idle();
    // Back in the channel charts, the redraw takes the cursor that moved.
    EXPECT_NEAR(Cell(window, 0, 0), 1.0, 1e-3);
}

TEST_F(ChartAnalysisWindowTest, ScrollBarWheelAndArrowsMoveTheDisplayAndTheCursors)
{
    m_doc->SetDisplayTime(2.0);
    CAnalysisWindow* window = Open();
    ASSERT_NE(window, nullptr);
    ChooseFunction(window, 0, FN_VALUE1);
    ASSERT_NEAR(m_doc->GetDisplayStartTime(), 0.0, 1e-9);
    // The wheel moves the start by a tenth of the width, at the next idle time.
    window->OnMouseWheel(1);
    EXPECT_TRUE(window->IsDirty());
    Idle();
    EXPECT_NEAR(m_doc->GetDisplayStartTime(), 0.2, 1e-9);
    EXPECT_EQ(window->GetTimeLabel(0)->GetLabel(), wxS("200 ms"));
    // The scroll bar's line steps move it by a fifth, and the window redraws at once.
    const int refreshes = window->GetRefreshCount();
    wxScrollEvent down(wxEVT_SCROLL_LINEDOWN, CAnalysisWindow::ID_TIME_SCROLL, 0, wxHORIZONTAL);
    window->GetEventHandler()->ProcessEvent(down);
    EXPECT_EQ(window->GetRefreshCount(), refreshes + 1);
    EXPECT_NEAR(m_doc->GetDisplayStartTime(), 0.6, 1e-9);
    EXPECT_EQ(window->GetTimeLabel(0)->GetLabel(), wxS("600 ms"));
    // Display index 50 is now sample 110: the ramp's value there.
    SetCursors(window, 50, 120);
    EXPECT_NEAR(Cell(window, 0, 0), 1.1, 1e-3);
    // The values follow the display by themselves: one more wheel step back.
    window->OnMouseWheel(-1);
    Idle();
    EXPECT_NEAR(m_doc->GetDisplayStartTime(), 0.4, 1e-9);
    EXPECT_NEAR(Cell(window, 0, 0), 0.9, 1e-3);
    window->OnMouseWheel(1);
    Idle();
    // The arrow keys step the cursor dragged last by the samples; the values follow.
    DisplayState().m_active_cursor = 1;
    window->OnFnGridScroll(6);
    EXPECT_EQ(DisplayState().m_cursor1, 56);
    EXPECT_EQ(DisplayState().m_cursor2, 120);
    EXPECT_NEAR(Cell(window, 0, 0), 1.16, 1e-3);
    window->OnFnGridScroll(-16);
    EXPECT_EQ(DisplayState().m_cursor1, 40);
    EXPECT_NEAR(Cell(window, 0, 0), 1.0, 1e-3);
    const int before = window->GetRefreshCount();
    window->OnFnGridScroll(0);
    EXPECT_FALSE(window->IsDirty() && window->GetRefreshCount() != before);
}

// What the screen shows of a chart's value cells is their newest value: after a
// scroll the cells must be painted again, not only hold the new texts.
TEST_F(ChartAnalysisWindowTest, TheScreenShowsTheValuesOfTheDisplayAfterAScroll)
{
    m_doc->SetDisplayTime(2.0);
    CAnalysisWindow* window = Open();
    ASSERT_NE(window, nullptr);
    ChooseFunction(window, 0, FN_VALUE1);
    SetCursors(window, 50, 120);
    Idle();
    kymGrid* cells = window->GetChartPanel()->GetTitleStrip(0)->GetValueGrid();
    auto cellRect = [cells] {
        return wxRect(cells->GetGridColLabelWindow()->GetScreenPosition(),
                      wxSize(cells->GetColSize(0), cells->GetColLabelSize()));
    };
    const wxImage before = WaitForScreen(cellRect, [] { Idle(); return true; },
                                         [](const wxImage& image) { return image.IsOk(); });
    ASSERT_NEAR(Cell(window, 0, 0), 0.5, 1e-3);
    window->OnMouseWheel(1);
    Idle();
    ASSERT_NEAR(Cell(window, 0, 0), 0.7, 1e-3);
    // The cell as the toolkit paints it afresh, against what the screen showed of
    // it without being asked.
    const wxImage shown = WaitForScreen(cellRect, [] { Idle(); return true; },
                                        [&](const wxImage& image) { return DifferingPixels(before, image) > 0; });
    EXPECT_GT(DifferingPixels(before, shown), 0) << "the cell still shows the value before the scroll";
    cells->GetGridColLabelWindow()->Refresh();
    cells->GetGridColLabelWindow()->Update();
    const wxImage repainted = WaitForScreen(cellRect, [] { Idle(); return true; },
                                            [](const wxImage& image) { return image.IsOk(); });
    EXPECT_EQ(DifferingPixels(shown, repainted), 0);
}

// A display that starts between two samples (2.0047 s at 100/s: sample 200 is the
// first shown): the cursor on the 31st point stands on sample 230, recorded at 2.3 s
// with the value 2.3, and Time1 names that time, not 2.305 s.
TEST_F(ChartAnalysisWindowTest, TimeOneIsTheTimeOfTheSampleWhoseValueIsValueOne)
{
    m_doc->SetDisplayStartTime(2.0047);
    m_doc->SetDisplayTime(2.0);
    CAnalysisWindow* window = Open();
    ASSERT_NE(window, nullptr);
    ChooseFunction(window, 0, FN_VALUE1);
    ChooseFunction(window, 1, FN_VALUE1 + 2); // Time1
    SetCursors(window, 30, 120);
    Idle();
    CChannelTitleStrip* strip = window->GetChartPanel()->GetTitleStrip(0);
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->GetCellText(0), "2.300");
    EXPECT_EQ(strip->GetCellText(1), "2.300 sec");
    // The time axis under the charts counts from the same sample.
    wxArrayString labels;
    Module().GetTimeAxisLabels(labels);
    ASSERT_EQ(labels.size(), 5u);
    EXPECT_EQ(labels[0], "2.000 sec");
}

// A picture of a chart (Copy Graph, the window's picture) shows its value cells
// as the screen does: the strip's colour behind the value and the same edges.
TEST_F(ChartAnalysisWindowTest, APictureOfAChartShowsItsCellsAsTheScreenDoes)
{
    CAnalysisWindow* window = Open();
    ASSERT_NE(window, nullptr);
    ChooseFunction(window, 0, FN_VALUE1);
    SetCursors(window, 300, 600);
    CChannelTitleStrip* strip = window->GetChartPanel()->GetTitleStrip(0);
    kymGrid* cells = strip->GetValueGrid();
    wxWindow* labels = cells->GetGridColLabelWindow();
    const int width = cells->GetColSize(0);
    const int height = cells->GetColLabelSize();
    ASSERT_GT(width, 20);
    auto colourAt = [](const wxImage& image, const wxPoint& at) {
        return wxColour(image.GetRed(at.x, at.y), image.GetGreen(at.x, at.y), image.GetBlue(at.x, at.y));
    };
    // The cell's left margin, where no text stands.
    const wxPoint margin(3, height / 2);
    const wxColour behind = labels->GetBackgroundColour();
    const wxImage screen = WaitForScreen([&] { return wxRect(labels->GetScreenPosition(), wxSize(width, height)); },
                                         [] { Idle(); return true; },
                                         [&](const wxImage& image) { return image.IsOk() && colourAt(image, margin) == behind; });
    ASSERT_TRUE(screen.IsOk());
    ASSERT_EQ(colourAt(screen, margin), behind);
    const wxImage picture =
        strip->Render().ConvertToImage().GetSubImage(wxRect(cells->GetPosition() + labels->GetPosition(), wxSize(width, height)));
    for (const wxPoint& at : {margin, wxPoint(0, height / 2), wxPoint(width - 1, height / 2), wxPoint(width / 2, 0),
                              wxPoint(width / 2, 1), wxPoint(width / 2, height - 1)})
        EXPECT_EQ(colourAt(picture, at).GetAsString(wxC2S_HTML_SYNTAX), colourAt(screen, at).GetAsString(wxC2S_HTML_SYNTAX))
            << "at " << at.x << ", " << at.y;
}

TEST_F(ChartAnalysisWindowTest, MarksWithoutChannelAreLabelledUnderTheirSamples)
{
    // Marks on the recording: two on all channels, one on channel 0, one of a hidden kind.
    COnlineBlock& block = Module().GetBlockList().front();
    block.AddMark(wxS("drug A"), -1, 200, true, MARK_KIND_USER);
    block.AddMark(wxS("wash"), -1, 800, true, MARK_KIND_USER);
    block.AddMark(wxS("on ch"), 0, 400, true, MARK_KIND_USER);
    block.AddMark(wxS("hidden"), -1, 500, true, 3);   // kind 3 is never shown
    CAnalysisWindow* window = Open();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->GetShownMarkLabelCount(), 2);
    EXPECT_EQ(window->GetMarkLabel(0)->GetLabel(), wxS("drug A"));
    EXPECT_EQ(window->GetMarkLabel(1)->GetLabel(), wxS("wash"));
    // Each stands under its sample: a fifth and four fifths along the graphs.
    CMainChartPanel* panel = window->GetChartPanel();
    const int left = panel->GetPosition().x + panel->GetSashWindow(0)->GetPosition().x + panel->GetChart(0)->GetPosition().x;
    const int right = panel->GetPosition().x + panel->GetClientSize().x;
    EXPECT_NEAR(window->GetMarkLabel(0)->GetPosition().x, left + (right - left) * 0.2, 1.5);
    EXPECT_NEAR(window->GetMarkLabel(1)->GetPosition().x, left + (right - left) * 0.8, 1.5);
    // A display that holds neither hides the labels and keeps them for later.
    m_doc->SetDisplayTime(2.0);
    m_doc->SetDisplayStartTime(4.0);
    window->RefreshDisplay();
    EXPECT_EQ(window->GetShownMarkLabelCount(), 0);
    EXPECT_EQ(window->GetMarkLabelCount(), 2);
}

TEST_F(ChartAnalysisWindowTest, ChartMenusNameTheirChannelForTheJournalAndTheCalculations)
{
    CRowJournal journal;
    m_frame->SetJournal(&journal);
    CAnalysisWindow* window = Open();
    ASSERT_NE(window, nullptr);
    ChooseFunction(window, 0, FN_MAX);
    SetCursors(window, 300, 600);
    CMainChartPanel* panel = window->GetChartPanel();
    std::vector<wxString> labels;
    panel->SetMenuPopupHook([&](wxMenu& menu) {
        labels = ChartMenuItemLabels(menu);
        ChooseChartMenuItem(*panel, menu, _("Add Ch. Data to Journal"));
    });
    wxCommandEvent button(wxEVT_BUTTON, CChannelTitleStrip::ID_MENU_BUTTON);
    panel->GetTitleStrip(1)->ProcessWindowEvent(button);
    panel->SetMenuPopupHook({});
    ASSERT_GE(labels.size(), 6u);
    const std::vector<wxString> head(labels.begin(), labels.begin() + 6);
    EXPECT_EQ(head, (std::vector<wxString>{_("Add Ch. Data to Journal"), _("Add Title to Journal \tCtrl+T").BeforeFirst('\t'),
                                           _("Add All Data to Journal \tCtrl+D").BeforeFirst('\t'), wxS("-"), _("Calculations"), wxS("-")}));
    // Recorded data: the audio and normalisation commands are offered too.
    EXPECT_NE(std::find(labels.begin(), labels.end(), _("Audio")), labels.end());
    EXPECT_EQ(m_doc->GetMenuChannel(), Channel(1)->GetMappedIndex());
    // The frame wrote the line of the falling channel: its title and its Max, 7.
    ASSERT_EQ(journal.rows.size(), 1u);
    EXPECT_TRUE(journal.rows[0].StartsWith(wxS("Fall"))) << journal.rows[0];
    EXPECT_TRUE(journal.rows[0].Contains(wxS("7.000"))) << journal.rows[0];
    // A click on a value cell offers the journal commands alone.
    panel->SetMenuPopupHook([&](wxMenu& menu) { labels = ChartMenuItemLabels(menu); });
    kymGrid* cells = panel->GetTitleStrip(0)->GetValueGrid();
    wxGridEvent click(cells->GetId(), wxEVT_GRID_LABEL_LEFT_CLICK, cells, -1, 0);
    cells->ProcessWindowEvent(click);
    panel->SetMenuPopupHook({});
    EXPECT_EQ(labels, (std::vector<wxString>{_("Add Ch. Data to Journal"), _("Add Title to Journal \tCtrl+T").BeforeFirst('\t'),
                                             _("Add All Data to Journal \tCtrl+D").BeforeFirst('\t')}));
    EXPECT_EQ(m_doc->GetMenuChannel(), Channel(0)->GetMappedIndex());
    m_frame->SetJournal(nullptr);
}

TEST_F(ChartAnalysisWindowTest, ExportWavSaysFileExportedOnlyForAFileItWrote)
{
    CAnalysisWindow* window = Open();
    ASSERT_NE(window, nullptr);
    CMainChartPanel* panel = window->GetChartPanel();
    const wxString good = wxString::FromUTF8((m_dir.Path() / "ramp.wav").string());
    // The writer cannot make its temporary file beside this one: a folder of that name is there.
    const wxString blocked = wxString::FromUTF8((m_dir.Path() / "blocked.wav").string());
    ASSERT_TRUE(wxFileName::Mkdir(blocked + wxS(".part")));
    const struct
    {
        const char* name;
        int first, second;
        bool cancel;
        wxString path;
        bool written;
    } rows[] = {
        {"cancelled", 300, 600, true, good, false},
        {"written", 300, 600, false, good, true},
        {"unwritable", 300, 600, false, blocked, false},
        {"empty cursor range", 400, 400, false, good + wxS("2"), false},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        DisplayState().SetCursorIndices(row.first, row.second, false);
        CDialogAnswers answers;
        answers.answers.push_back(row.cancel ? CDialogAnswers::Reply(wxID_CANCEL)
                                             : CDialogAnswers::ChooseFile(row.path));
        answers.answers.push_back(CDialogAnswers::Reply(wxID_OK));
        panel->SetCurrentSlot(0);
        Menu(panel, CChartMenus::ID_EXPORT_WAV);
        EXPECT_EQ(wxFileExists(row.path), row.written);
        const bool exported = std::find(answers.messages.begin(), answers.messages.end(), _("File Exported")) !=
                              answers.messages.end();
        EXPECT_EQ(exported, row.written);
        // A cancelled choice shows nothing more; a failure says what went wrong.
        EXPECT_EQ(answers.messages.size(), row.cancel ? 0u : 1u);
        if (!row.cancel && !row.written)
            EXPECT_TRUE(answers.messages.front().Contains(wxS("was not written"))) << answers.messages.front();
    }
    // What was written: a WAV file holding the 300 samples between the cursors.
    std::ifstream wav(good.utf8_string(), std::ios::binary);
    std::string head(12, '\0');
    wav.read(head.data(), 12);
    EXPECT_EQ(head.substr(0, 4), "RIFF");
    EXPECT_EQ(head.substr(8, 4), "WAVE");
}

TEST_F(ChartAnalysisWindowTest, PlayAudioHandsOnlyAFileJustWrittenToTheDesktopsPlayer)
{
    CAnalysisWindow* window = Open();
    ASSERT_NE(window, nullptr);
    CMainChartPanel* panel = window->GetChartPanel();
    std::vector<std::vector<wxString>> started;
    bool starts = true;
    default_application::SetStarter([&](const std::vector<wxString>& arguments) {
        started.push_back(arguments);
        return starts;
    });
    const wxString expected = m_doc->GetWorkingFolder() + wxFileName::GetPathSeparator() + wxS("temp_ch_sound.wav");
    wxRemoveFile(expected);
    const struct
    {
        const char* name;
        int first, second;
        bool starts;
        size_t startedAfter;
        size_t messages;
    } rows[] = {
        {"played", 300, 600, true, 1, 0},
        {"empty cursor range", 400, 400, true, 1, 1},
        {"no player", 300, 600, false, 2, 1},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        DisplayState().SetCursorIndices(row.first, row.second, false);
        starts = row.starts;
        CDialogAnswers answers;
        answers.answers.push_back(CDialogAnswers::Reply(wxID_OK));
        panel->SetCurrentSlot(0);
        Menu(panel, CChartMenus::ID_PLAY_AUDIO);
        EXPECT_EQ(started.size(), row.startedAfter);
        EXPECT_EQ(answers.messages.size(), row.messages);
    }
    ASSERT_FALSE(started.empty());
    EXPECT_EQ(started[0], (std::vector<wxString>{wxS("xdg-open"), expected}));
    EXPECT_TRUE(wxFileExists(expected));
}

TEST_F(ChartAnalysisWindowTest, ACancelledAddPointAppendsNothingAndATypedReadingIsAppended)
{
    CAnalysisWindow* window = Open();
    ASSERT_NE(window, nullptr);
    CMainChartPanel* panel = window->GetChartPanel();
    SetCursors(window, 300, 600);
    CChannelUnitsSettings* units = Channel(0)->GetSettings();
    ASSERT_NE(units, nullptr);
    const size_t before = units->GetNormalizationForce().size();
    {
        CDialogAnswers answers;
        answers.answers.push_back(CDialogAnswers::Reply(wxID_CANCEL));
        panel->SetCurrentSlot(0);
        Menu(panel, CChartMenus::ID_NORMALIZATION_ADD_POINT);
        ASSERT_EQ(answers.titles.size(), 1u);
    }
    EXPECT_EQ(units->GetNormalizationForce().size(), before);
    EXPECT_EQ(units->GetNormalizationMicrometer().size(), before);
    {
        CDialogAnswers answers;
        answers.answers.push_back(CDialogAnswers::EnterText(wxS("125.5")));
        Menu(panel, CChartMenus::ID_NORMALIZATION_ADD_POINT);
    }
    ASSERT_EQ(units->GetNormalizationForce().size(), before + 1);
    // The mean force between the cursors, from cursor 1 up to the sample before
    // cursor 2: the ramp's mean from 3.00 to 5.99.
    EXPECT_NEAR(units->GetNormalizationForce().back(), 4.495, 1e-4);
    EXPECT_FLOAT_EQ(units->GetNormalizationMicrometer().back(), 125.5f);
}

TEST_F(ChartAnalysisWindowTest, PicturesShowTheTracesCopyGraphTheWholeChart)
{
    CAnalysisWindow* window = Open();
    ASSERT_NE(window, nullptr);
    ChooseFunction(window, 0, FN_MAX);
    CMainChartPanel* panel = window->GetChartPanel();
    // The window's picture holds both traces in their colours, in the chart area.
    const wxImage picture = window->GetWindowBitmap().ConvertToImage();
    ASSERT_TRUE(picture.IsOk());
    for (int slot = 0; slot < 2; ++slot)
    {
        const wxColour colour = Channel(slot)->GetColour();
        const wxRect area(panel->GetPosition() + panel->GetSashWindow(slot)->GetPosition() +
                              panel->GetChart(slot)->GetPosition(),
                          panel->GetChart(slot)->GetSize());
        int columns = 0;
        for (int x = area.x; x < area.GetRight(); ++x)
            for (int y = area.y; y < area.GetBottom(); ++y)
                if (picture.GetRed(x, y) == colour.Red() && picture.GetGreen(x, y) == colour.Green() &&
                    picture.GetBlue(x, y) == colour.Blue())
                {
                    ++columns;
                    break;
                }
        EXPECT_GT(columns, area.width * 9 / 10) << "slot " << slot;
    }
    // Copy Graph: the chart's whole slot (title strip, axis, chart) on the clipboard.
    panel->SetCurrentSlot(1);
    Menu(panel, CChartMenus::ID_COPY_GRAPH);
    ASSERT_TRUE(wxTheClipboard->Open());
    wxBitmapDataObject data;
    const bool got = wxTheClipboard->GetData(data);
    wxTheClipboard->Close();
    ASSERT_TRUE(got);
    EXPECT_EQ(data.GetBitmap().GetSize(), panel->GetSashWindow(1)->GetClientSize());
}

TEST_F(ChartAnalysisWindowTest, TheMultiChartMenuOffersTheJournalAndItsChannelsCommands)
{
    // Before any view is bound there is no menu.
    auto* loose = new CAwinMultiChart(m_frame, wxID_ANY, wxDefaultPosition, wxSize(400, 300), 0, m_doc.get());
    EXPECT_EQ(loose->BuildContextMenu(), nullptr);
    loose->Destroy();

    CAnalysisWindow* window = Open();
    ASSERT_NE(window, nullptr);
    ClickButton(window, CAnalysisWindow::ID_MODE_BUTTON);
    Idle();
    CAwinMultiChart* multi = window->GetMultiChart();
    std::unique_ptr<wxMenu> menu = multi->BuildContextMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(ChartMenuItemLabels(*menu),
              (std::vector<wxString>{_("Add Ch. Data to Journal"), _("Add Title to Journal \tCtrl+T").BeforeFirst('\t'),
                                     _("Add All Data to Journal \tCtrl+D").BeforeFirst('\t'), wxS("-"), _("Invert"), _("Copy Graph"),
                                     _("Title") + wxS("..."), _("Color..."), _("Scale")}));
    // Zoom In on the channel of the menu halves its range; the axes follow.
    CDisplayChannel* channel = multi->GetCurrentChannel();
    ASSERT_EQ(channel, Channel(1));
    const double range = channel->GetYMax() - channel->GetYMin();
    Menu(multi, CChartMenus::ID_ZOOM_IN);
    EXPECT_LT(channel->GetYMax() - channel->GetYMin(), range);
    // Copy Graph: a picture of exactly the panel's client area.
    Menu(multi, CChartMenus::ID_COPY_GRAPH);
    ASSERT_TRUE(wxTheClipboard->Open());
    wxBitmapDataObject data;
    const bool got = wxTheClipboard->GetData(data);
    wxTheClipboard->Close();
    ASSERT_TRUE(got);
    EXPECT_EQ(data.GetBitmap().GetSize(), multi->GetClientSize());
    // Its picture shows every channel's trace.
    const wxImage picture = multi->GetBitmap().ConvertToImage();
    for (int slot = 0; slot < 2; ++slot)
    {
        const wxColour colour = Channel(slot)->GetColour();
        int pixels = 0;
        for (int y = 0; y < picture.GetHeight(); ++y)
            for (int x = 0; x < picture.GetWidth(); ++x)
                pixels += picture.GetRed(x, y) == colour.Red() && picture.GetGreen(x, y) == colour.Green() &&
                          picture.GetBlue(x, y) == colour.Blue();
        EXPECT_GT(pixels, picture.GetWidth() / 2) << "slot " << slot;
    }
}

// The time bar shows where the display stands from the first time the window
// opens: 10 s at 100 samples/s (fewer than 10 000 samples), 2 s shown from 3 s on,
// so the bar's range is 1000 samples, its thumb 200 at 300, and the screen's thumb
// covers 30 % to 50 % of the bar. The toolkit left values set before the bar's
// first layout unpainted, with the thumb at the start.
TEST_F(ChartAnalysisWindowTest, TheTimeBarShowsWhereTheDisplayIsWhenTheWindowFirstOpens)
{
    m_doc->SetDisplayTime(2.0);
    m_doc->SetDisplayStartTime(3.0);
    // The recording window on the screen first, as after a recording.
    m_frame->SetSize(1300, 900);
    const wxImage before = WaitForScreen([this] { return m_frame->GetScreenRect(); }, [] { RunIdle(); return true; },
                                         [](const wxImage& image) { return image.IsOk(); });
    ASSERT_TRUE(before.IsOk());
    // The window laid out and painted before its first refresh, as the main loop
    // does it.
    Command(ID_SHOW_ANALYSIS);
    CAnalysisWindow* window = m_frame->GetAnalysisWindow();
    ASSERT_NE(window, nullptr);
    const wxImage first = WaitForScreen([window] { return window->GetScreenRect(); }, [] { return true; },
                                        [](const wxImage& image) { return image.IsOk(); });
    ASSERT_TRUE(first.IsOk());
    RunIdle();
    wxScrollBar* bar = window->GetTimeScrollBar();
    EXPECT_EQ(bar->GetThumbPosition(), 300);
    EXPECT_EQ(bar->GetThumbSize(), 200);
    EXPECT_EQ(bar->GetRange(), 1000);
    // The thumb's columns on the bar's middle row: darker than the trough.
    auto thumb = [](const wxImage& image) {
        const int y = image.GetHeight() / 2;
        int left = -1, right = -1;
        for (int x = 0; x < image.GetWidth(); ++x)
        {
            const int level = (image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y)) / 3;
            if (level < 170)
            {
                if (left < 0)
                    left = x;
                right = x;
            }
        }
        return std::make_pair(left, right);
    };
    auto where = [&](const wxImage& image) {
        const auto [left, right] = thumb(image);
        const double width = image.GetWidth();
        return left >= 0 && std::abs(left / width - 0.3) < 0.03 && std::abs((right + 1) / width - 0.5) < 0.03;
    };
    const wxImage shown = WaitForScreen([bar] { return wxRect(bar->GetScreenPosition(), bar->GetSize()); },
                                        [] { RunIdle(); return true; }, where);
    ASSERT_TRUE(shown.IsOk());
    const auto [left, right] = thumb(shown);
    EXPECT_TRUE(where(shown)) << "the thumb covers pixels " << left << " to " << right << " of " << shown.GetWidth();
}

} // namespace AnalysisWindowTestFile

namespace AnalysisWindowTestFile
{
// A Time1 column added at its default width shows its time whole ("9.820 sec"
// was cut to "820 se"): the column grows to the text in the grid and in every
// chart's cells alike; a column the user dragged narrower keeps its width.
TEST_F(ChartAnalysisWindowTest, ATimeColumnGrowsToShowItsValuesWholeUnlessTheUserSizedIt)
{
    constexpr int FN_TIME1 = FN_VALUE1 + 2;
    CAnalysisWindow* window = Open();
    ASSERT_NE(window, nullptr);
    // The cursors placed first: the column shows its time as it is added.
    DisplayState().SetCursorIndices(982, 990, false);
    ChooseFunction(window, 0, FN_TIME1);
    Idle();
    kymGrid* grid = window->GetFnGrid();
    for (int slot = 0; slot < 2; ++slot)
    {
        SCOPED_TRACE(slot);
        CFnValueStrip* cells = window->GetChartPanel()->GetTitleStrip(slot)->GetValueGrid();
        const wxString text = cells->GetCellText(0);
        EXPECT_EQ(text, wxT("9.820 sec"));
        wxClientDC dc(cells);
        dc.SetFont(cells->GetLabelFont());
        // The text, the cell's edges and the room inside them.
        EXPECT_GE(cells->GetColSize(0), dc.GetTextExtent(text).x + 6) << "the time is cut";
        EXPECT_EQ(cells->GetColSize(0), grid->GetColSize(0)) << "the cells line up with the names";
    }
    EXPECT_EQ(m_doc->GetFnColumns()[0].col_width, grid->GetColSize(0));

    // Dragged to 40 pixels by the user: it stays so, whatever it shows.
    grid->SetColSize(0, 40);
    wxGridSizeEvent sized(grid->GetId(), wxEVT_GRID_COL_SIZE, grid, 0);
    grid->ProcessWindowEvent(sized);
    SetCursors(window, 981, 990);
    Idle();
    EXPECT_EQ(m_doc->GetFnColumns()[0].col_width, 40);
    EXPECT_EQ(window->GetChartPanel()->GetTitleStrip(0)->GetValueGrid()->GetColSize(0), 40);
}
// A Time1 column added while its time has one digit before the point ("1.300
// sec") grows when the display moves on to times of two ("21.300 sec"): the
// cell is not cut to "21.300 se".
TEST_F(ChartAnalysisWindowTest, ATimeColumnGrowsWhenTheDisplayMovesToLongerTimes)
{
    constexpr int FN_TIME1 = FN_VALUE1 + 2;
    Module().GetBlockList().clear();
    Record(3000);
    m_doc->SetDisplayTime(10.0);
    CAnalysisWindow* window = Open();
    ASSERT_NE(window, nullptr);
    DisplayState().SetCursorIndices(130, 150, false);
    ChooseFunction(window, 0, FN_TIME1);
    Idle();
    CFnValueStrip* cells = window->GetChartPanel()->GetTitleStrip(0)->GetValueGrid();
    ASSERT_EQ(cells->GetCellText(0), wxT("1.300 sec"));
    const int added = cells->GetColSize(0);

    m_doc->SetDisplayStartTime(20.0);
    window->Redraw(true);
    Idle();
    cells = window->GetChartPanel()->GetTitleStrip(0)->GetValueGrid();
    const wxString text = cells->GetCellText(0);
    ASSERT_EQ(text, wxT("21.300 sec"));
    wxClientDC dc(cells);
    dc.SetFont(cells->GetLabelFont());
    // The text, the cell's edges and the room inside them.
    EXPECT_GE(cells->GetColSize(0), dc.GetTextExtent(text).x + 6) << "the time is cut; added at " << added;
    EXPECT_EQ(cells->GetColSize(0), window->GetFnGrid()->GetColSize(0)) << "the cells line up with the names";
}
} // namespace AnalysisWindowTestFile
