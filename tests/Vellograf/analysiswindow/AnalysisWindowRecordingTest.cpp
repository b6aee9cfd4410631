// The analysis window on a recording made from the simulated KYM366: two seconds
// at 1000 samples/s shown whole, View > Analysis, then the function columns'
// values between the cursors against the samples of the channel's buffer file.
#include "Vellograf/mainwin/FrameDocumentFixture.h"

#include "analysiswindow/AnalysisWindow.h"
#include "channels/DisplayState.h"
#include "datamodule/DataModule.h"
#include "shared/FrameIds.h"
#include "mainwin/ChannelTitleStrip.h"

#include <wx/filename.h>

#include <algorithm>
#include <cmath>

namespace AnalysisWindowRecordingTestFile
{

class AnalysisWindowRecordingTest : public CFrameDocumentFixture
{
protected:
    void SetUp() override
    {
        CFrameDocumentFixture::SetUp();
        MakeFrame(wxSize(1000, 800));
        ASSERT_NO_FATAL_FAILURE(PlugRecorder());
        Module().GetAwinFns().clear();
        ASSERT_NO_FATAL_FAILURE(ShowEveryChannel());
    }
};

TEST_F(AnalysisWindowRecordingTest, TheValuesBetweenTheCursorsAreThoseOfTheRecordedSamples)
{
    ASSERT_NO_FATAL_FAILURE(RecordAndShowSeconds(2));
    Command(ID_SHOW_ANALYSIS);
    CAnalysisWindow* window = m_frame->GetAnalysisWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Pump([&] { return !window->IsDirty() && window->GetRefreshCount() > 0; }));
    ASSERT_EQ(m_frame->GetCurrentWindow(), ACTIVE_ANALYSIS);
    const int slot = SlotOf(recording_oracle::ANALOG);
    ASSERT_GE(slot, 0);
    ASSERT_EQ(window->GetChartPanel()->GetBoundCount(),
              static_cast<int>(m_doc->GetCurrentView().m_chart_channels.size()));
    // Max, Min and Mean of "General" (items 6, 7 and 8).
    for (int id : {20116 + 6, 20116 + 7, 20116 + 8})
    {
        ASSERT_NE(window->BuildFnColumnMenu(static_cast<int>(m_doc->GetFnColumns().size())), nullptr);
        wxCommandEvent choose(wxEVT_MENU, id);
        window->GetEventHandler()->ProcessEvent(choose);
    }
    DisplayState().SetCursorIndices(500, 1500, false);
    window->UpdateFnValues();

    const wxString folder = Module().GetBlockFilesFolder() + wxFileName::GetPathSeparator() + wxS("blk0");
    const std::vector<float> samples = recording_oracle::ReadBufferFile(folder, recording_oracle::ANALOG);
    ASSERT_GE(samples.size(), 2000u);
    const auto first = samples.begin() + 500;
    const auto last = samples.begin() + 1501;
    const double largest = *std::max_element(first, last);
    const double least = *std::min_element(first, last);
    double sum = 0.0;
    for (auto it = first; it != last; ++it)
        sum += *it;
    const double expected[] = {largest, least, sum / 1001.0};
    // The recorder's sine moves between the cursors: the values differ.
    ASSERT_GT(largest - least, 0.1);
    CChannelTitleStrip* strip = window->GetChartPanel()->GetTitleStrip(slot);
    ASSERT_NE(strip, nullptr);
    for (int col = 0; col < 3; ++col)
    {
        double shown = NAN;
        ASSERT_TRUE(strip->GetCellText(col).ToCDouble(&shown)) << strip->GetCellText(col);
        // Three decimals are shown.
        EXPECT_NEAR(shown, expected[col], 6e-4) << "column " << col;
    }
    // The charts draw the recording: the channel's trace is in the window's picture.
    const wxImage picture = window->GetWindowBitmap().ConvertToImage();
    CMainChartPanel* panel = window->GetChartPanel();
    const wxColour colour = m_doc->GetCurrentView().m_chart_channels[static_cast<size_t>(slot)].m_display_channel->GetColour();
    const wxRect area(panel->GetPosition() + panel->GetSashWindow(slot)->GetPosition() + panel->GetChart(slot)->GetPosition(),
                      panel->GetChart(slot)->GetSize());
    int columns = 0;
    for (int x = area.x; x < area.GetRight() && x < picture.GetWidth(); ++x)
        for (int y = area.y; y < area.GetBottom() && y < picture.GetHeight(); ++y)
            if (picture.GetRed(x, y) == colour.Red() && picture.GetGreen(x, y) == colour.Green() &&
                picture.GetBlue(x, y) == colour.Blue())
            {
                ++columns;
                break;
            }
    EXPECT_GT(columns, area.width * 9 / 10);
}

// The Analysis tool before anything is recorded: the window opens on the empty
// display and a function column finds no samples to show.
TEST_F(AnalysisWindowRecordingTest, BeforeAnyRecordingTheWindowOpensOnTheEmptyDisplay)
{
    Command(ID_SHOW_ANALYSIS);
    CAnalysisWindow* window = m_frame->GetAnalysisWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Pump([&] { return !window->IsDirty(); }));
    ASSERT_NE(window->BuildFnColumnMenu(0), nullptr);
    wxCommandEvent choose(wxEVT_MENU, 20116 + 6);
    window->GetEventHandler()->ProcessEvent(choose);
    window->RefreshDisplay();
    EXPECT_EQ(m_doc->GetFnColumns().size(), 1u);
    Command(ID_SHOW_MAIN_WINDOW);
    EXPECT_EQ(m_frame->GetCurrentWindow(), ACTIVE_MAIN);
}

} // namespace AnalysisWindowRecordingTestFile

namespace AnalysisWindowRecordingTestFile
{
// The display moved in the analysis window, then View > Main Window: the
// recording window shows the stretch the analysis window showed (its time
// labels, its scroll bar), drawn again at once, not its old picture under the
// cursor ticks of the new stretch.
TEST_F(AnalysisWindowRecordingTest, TheMainWindowComesBackOnTheStretchTheAnalysisWindowShowed)
{
    ASSERT_NO_FATAL_FAILURE(RecordAndShowSeconds(4));
    CProMainWindow* main = m_frame->GetProMainWindow();
    ASSERT_NE(main, nullptr);
    m_doc->SetDisplayStartTime(0.0);
    ASSERT_EQ(m_doc->SetDisplayTime(1.0), 0);
    main->Redraw(true);
    ASSERT_TRUE(Pump([&] { return !main->IsRedrawNeeded(); }));
    const wxString before = main->GetTimeAxisLabel(0)->GetLabel();

    for (int visit = 0; visit < 2; ++visit)
    {
        SCOPED_TRACE(visit);
        Command(ID_SHOW_ANALYSIS);
        CAnalysisWindow* window = m_frame->GetAnalysisWindow();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(Pump([&] { return !window->IsDirty(); }));
        // The analysis window's scroll bar moves the display to 2 s (then 1 s).
        m_doc->SetDisplayStartTime(visit == 0 ? 2.0 : 1.0);
        window->RefreshDisplay();
        ASSERT_TRUE(Pump([&] { return !window->IsDirty(); }));
        const wxString shown = window->GetTimeLabel(0)->GetLabel();
        ASSERT_NE(shown, before);

        Command(ID_SHOW_MAIN_WINDOW);
        ASSERT_EQ(m_frame->GetCurrentWindow(), ACTIVE_MAIN);
        ASSERT_TRUE(Pump([&] { return !main->IsRedrawNeeded(); }));
        EXPECT_EQ(main->GetTimeAxisLabel(0)->GetLabel(), shown);
        EXPECT_DOUBLE_EQ(m_doc->GetDisplayStartTime(), visit == 0 ? 2.0 : 1.0);
        // A redraw later keeps it there.
        main->Redraw(false);
        ASSERT_TRUE(Pump([&] { return !main->IsRedrawNeeded(); }));
        EXPECT_EQ(main->GetTimeAxisLabel(0)->GetLabel(), shown);
    }
}
} // namespace AnalysisWindowRecordingTestFile
