// Frame commands that reach the document and the recording window: the
// external-device switches with their check marks, Reset Channel Size, the
// charts' cursor notices, the data module's progress texts in the status
// line, and a status text longer than its field.
#include "MenuCommandFrameFixture.h"

#include "charts/ChartEvents.h"
#include "data/OnlineBlock.h"
#include "datamodule/DataModule.h"

#include <wx/menu.h>
#include <wx/statusbr.h>

namespace FrameWiringTestFile
{

namespace
{
class FrameWiringTest : public CMenuCommandFrameFixture
{
};

TEST_F(FrameWiringTest, ExternalDeviceSwitchesFollowTheMenuAndShowTheirCheckMarks)
{
    // Device 0 (heart rate) and device 10 (muscle oxygen) of the External
    // Devices menu; 19 lies beyond the switches.
    for (int n : {0, 10})
    {
        SCOPED_TRACE(n);
        EXPECT_FALSE(Checked(ID_EXTERNAL_ENABLE_FIRST + n));
        Menu(ID_EXTERNAL_ENABLE_FIRST + n);
        EXPECT_TRUE(Module().GetOptionFlag(n));
        EXPECT_TRUE(Checked(ID_EXTERNAL_ENABLE_FIRST + n));
        EXPECT_NE(Module().GetExternalDevices() & (1u << n), 0u);
    }
    Menu(ID_EXTERNAL_ENABLE_FIRST);
    EXPECT_FALSE(Module().GetOptionFlag(0));
    EXPECT_FALSE(Checked(ID_EXTERNAL_ENABLE_FIRST));
    Menu(ID_EXTERNAL_ENABLE_FIRST + 19);
    EXPECT_EQ(Module().GetExternalDevices(), 1u << 10);
    EXPECT_FALSE(Module().ToggleExternalDevice(19));

    // No sensor driver to set up: the switch keeps its state.
    Menu(ID_EXTERNAL_SETUP_FIRST + 10);
    EXPECT_TRUE(Module().GetOptionFlag(10));

    // Not while recording: the worker reads the device list.
    PlugRecorder();
    StartRecording();
    const uint32_t before = Module().GetExternalDevices();
    Menu(ID_EXTERNAL_ENABLE_FIRST + 1);
    EXPECT_EQ(Module().GetExternalDevices(), before);
    ASSERT_EQ(m_doc->Stop(), 0);
}

TEST_F(FrameWiringTest, ResetChannelSizeGivesEveryChartItsShareAgain)
{
    PlugRecorder();
    ShowEveryChannel();
    CMainChartPanel* panel = m_frame->GetProMainWindow()->GetChartPanel();
    ASSERT_EQ(panel->GetBoundCount(), 3);
    panel->SetEntrySize(0, 0.0f);
    Pump([] { return false; }, 3);
    const int minimised = panel->GetSlotHeight(0);
    ASSERT_LT(minimised, panel->GetSlotHeight(1) / 2);

    Menu(ID_RESET_CHANNEL_SIZE);
    Pump([] { return false; }, 3);
    EXPECT_GT(panel->GetSlotHeight(0), minimised);
    EXPECT_NEAR(panel->GetSlotHeight(0), panel->GetSlotHeight(1), 2);
    EXPECT_NEAR(panel->GetSlotHeight(1), panel->GetSlotHeight(2), 2);
}

TEST_F(FrameWiringTest, ChartCursorNoticesReachTheFrame)
{
    PlugRecorder();
    ShowEveryChannel();
    CkymChGraph* chart = m_frame->GetProMainWindow()->GetChartPanel()->GetChart(0);
    ASSERT_NE(chart, nullptr);
    const int before = m_frame->GetEventCounts().cursor_moves;
    wxCommandEvent moved(wxEVT_CHART_CURSOR_MOVED, chart->GetId());
    moved.SetEventObject(chart);
    chart->ProcessWindowEvent(moved);
    EXPECT_EQ(m_frame->GetEventCounts().cursor_moves, before + 1);
    EXPECT_TRUE(m_frame->GetProMainWindow()->IsRedrawNeeded());

    // The EEG display's chart also tells the status line.
    Pump([&] { return !m_frame->GetProMainWindow()->IsRedrawNeeded(); });
    wxCommandEvent eeg(wxEVT_CHART_CURSOR_MOVED, ID_EEG_CHART);
    m_frame->ProcessWindowEvent(eeg);
    EXPECT_EQ(m_frame->GetEventCounts().cursor_moves, before + 2);
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(0), "OnEEGCursorsChange");
    EXPECT_TRUE(m_frame->GetProMainWindow()->IsRedrawNeeded());
}

TEST_F(FrameWiringTest, TheDataModulesProgressTextsShowInTheStatusLine)
{
    PlugRecorder();
    ASSERT_EQ(Module().OnAcquisitionSettingsChanged(false), 0);
    m_frame->SetStatusText("before", 0);
    StartRecording();
    // The last text of a start.
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(0), _("Acquiring Data"));
    ASSERT_EQ(m_doc->Stop(), 0);
}

// A block seam's text is longer than the first field: the field shows its
// start and "...", and pointing at it shows the whole text; a short text is
// drawn whole.
TEST_F(FrameWiringTest, AStatusTextLongerThanItsFieldEndsInDotsAndShowsWholeAsItsTip)
{
    wxStatusBar* bar = m_frame->GetStatusBar();
    const wxString seam = COnlineBlock::SampleLimitText(600, 100.0, 3);
    const auto shown = [&](const wxString& text) {
        m_frame->SetStatusText(text, 0);
        bar->Refresh();
        bar->Update();
        Pump([] { return false; }, 3);
    };
    shown(seam);
    wxRect field;
    ASSERT_TRUE(bar->GetFieldRect(0, field));
    ASSERT_GT(bar->GetTextExtent(seam).x, field.width) << "the text must be longer than the field";
    // Drawn ended in "...": the toolkit then gives the field the whole text as
    // its tip, which it asks of the field as the pointer rests there.
    EXPECT_TRUE(bar->HasFlag(wxSTB_SHOW_TIPS));
    EXPECT_TRUE(bar->GetField(0).IsEllipsized());

    shown("short");
    EXPECT_FALSE(bar->GetField(0).IsEllipsized());
}
} // namespace

}  // namespace FrameWiringTestFile
