// The View menu's display-width and cursor commands on a recorded document, as
// the user gives them: the width the display shows afterwards, Undo after any of
// them, the cursor count, and the online auto-offset check mark.
#include "../mainwin/FrameDocumentFixture.h"

#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "datamodule/DataModule.h"
#include "mainwin/ProMainWindow.h"
#include "spectrum/FFTWindow.h"
#include "support/CapturingLog.h"
#include "charts/AxisPanel.h"
#include "xy/XYwinChart.h"

#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace MainFrameDisplayCommandsTestFile
{

namespace
{
class MainFrameDisplayCommandsTest : public CFrameDocumentFixture
{
protected:
    void Run(int id, wxEventType type = wxEVT_MENU)
    {
        wxCommandEvent event(type, id);
        m_frame->ProcessWindowEvent(event);
    }
};
}   // namespace

TEST_F(MainFrameDisplayCommandsTest, WidthCommandsChangeTheDisplayAndUndoRestoresIt)
{
    ASSERT_NO_FATAL_FAILURE(PlugRecorder());
    ASSERT_NO_FATAL_FAILURE(RecordAndShowSeconds(8));
    MakeFrame(wxSize(1000, 700));
    ASSERT_DOUBLE_EQ(m_doc->GetDisplayTime(), 8.0);

    Run(ID_HALF_DISPLAY_TIME);
    EXPECT_DOUBLE_EQ(m_doc->GetDisplayTime(), 4.0);
    Run(11062);   // Undo Zoom between Cursors
    EXPECT_DOUBLE_EQ(m_doc->GetDisplayTime(), 8.0);

    Run(ID_HALF_DISPLAY_TIME);
    Run(ID_HALF_DISPLAY_TIME);
    EXPECT_DOUBLE_EQ(m_doc->GetDisplayTime(), 2.0);
    Run(ID_DOUBLE_DISPLAY_TIME);
    EXPECT_DOUBLE_EQ(m_doc->GetDisplayTime(), 4.0);
    Run(11062);
    EXPECT_DOUBLE_EQ(m_doc->GetDisplayTime(), 2.0);
}

TEST_F(MainFrameDisplayCommandsTest, CursorCountAndAutoOffsetFollowTheirCommands)
{
    ASSERT_NO_FATAL_FAILURE(PlugRecorder());
    ASSERT_NO_FATAL_FAILURE(RecordAndShowSeconds(2));
    MakeFrame(wxSize(1000, 700));
    Run(ID_SINGLE_CURSOR);
    EXPECT_EQ(DisplayState().m_cursor_mode, 1);
    Run(ID_DUAL_CURSORS);
    EXPECT_EQ(DisplayState().m_cursor_mode, 2);

    const bool before = CMainFrame::IsOnlineAutoOffsetOn();
    Run(11065);
    EXPECT_NE(CMainFrame::IsOnlineAutoOffsetOn(), before);
    wxMenuItem* item = m_frame->GetMenuBar()->FindItem(11065);
    ASSERT_NE(item, nullptr);
    m_frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    m_frame->GetMenuBar()->UpdateMenus();
    EXPECT_EQ(item->IsChecked(), CMainFrame::IsOnlineAutoOffsetOn());
    Run(11065);
    EXPECT_EQ(CMainFrame::IsOnlineAutoOffsetOn(), before);
}

// The main tool bar's tools send button events of the menu ids: each does what
// its menu item does, and the recording window's display-time box shows it.
TEST_F(MainFrameDisplayCommandsTest, ToolButtonsActLikeTheirMenuItems)
{
    ASSERT_NO_FATAL_FAILURE(PlugRecorder());
    ASSERT_NO_FATAL_FAILURE(RecordAndShowSeconds(8));
    MakeFrame(wxSize(1000, 700));
    CCapturingLog log;
    wxLog* old = wxLog::SetActiveTarget(&log);
    wxTextCtrl* box = m_frame->GetProMainWindow()->GetDisplayTimeBox();
    const struct
    {
        int id;
        double seconds;
        const char* shown;
    } widths[] = {
        {ID_HALF_DISPLAY_TIME, 4.0, "4.000 sec"},
        {ID_HALF_DISPLAY_TIME, 2.0, "2.000 sec"},
        {ID_DOUBLE_DISPLAY_TIME, 4.0, "4.000 sec"},
        {11062, 2.0, "2.000 sec"},   // Undo: the width before the doubling
    };
    for (const auto& c : widths)
    {
        SCOPED_TRACE(c.id);
        Run(c.id, wxEVT_BUTTON);
        EXPECT_DOUBLE_EQ(m_doc->GetDisplayTime(), c.seconds);
        // The window redraws when the loop is idle.
        Pump([&] { return box->GetValue() == c.shown; });
        EXPECT_EQ(box->GetValue(), c.shown);
    }
    const struct
    {
        int id;
        int mode;
    } cursors[] = {{ID_SINGLE_CURSOR, 1}, {ID_DUAL_CURSORS, 2}, {ID_SINGLE_CURSOR, 1}};
    for (const auto& c : cursors)
    {
        SCOPED_TRACE(c.id);
        Run(c.id, wxEVT_BUTTON);
        EXPECT_EQ(DisplayState().m_cursor_mode, c.mode);
    }
    wxLog::SetActiveTarget(old);
    EXPECT_TRUE(log.messages.empty()) << log.messages.front();
}

// With the spectrum window shown, AutoScale All Channels puts the analysed
// channel's new range on the axis beside its trace.
TEST_F(MainFrameDisplayCommandsTest, AutoScaleAllUpdatesTheSpectrumWindowsAxis)
{
    ASSERT_NO_FATAL_FAILURE(PlugRecorder());
    ASSERT_NO_FATAL_FAILURE(RecordAndShowSeconds(2));
    MakeFrame(wxSize(1000, 700));
    Run(ID_SHOW_FFT);
    CFFTWindow* spectrum = m_frame->GetFFTWindow();
    ASSERT_TRUE(spectrum && spectrum->IsShown());
    CDisplayChannel* channel = spectrum->GetChannel();
    ASSERT_NE(channel, nullptr);
    CAxisPanel* axis = spectrum->GetTimePanel()->GetAxis();
    // A range far from the recorded samples, shown on the axis.
    channel->SetScale(5000.0, 4000.0);
    spectrum->UpdateChannelTitles();
    ASSERT_DOUBLE_EQ(axis->GetMaximum(), 5000.0);
    ASSERT_DOUBLE_EQ(axis->GetMinimum(), 4000.0);

    Run(11064);
    EXPECT_LT(channel->GetYMax(), 4000.0);
    EXPECT_DOUBLE_EQ(axis->GetMaximum(), channel->GetYMax());
    EXPECT_DOUBLE_EQ(axis->GetMinimum(), channel->GetYMin());
    EXPECT_TRUE(spectrum->GetTitleText()->GetLabel().Contains(channel->GetTitle()));
}

}  // namespace MainFrameDisplayCommandsTestFile
