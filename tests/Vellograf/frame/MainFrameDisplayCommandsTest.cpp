// The View menu's display-width and cursor commands on a recorded document, as
// the user gives them: the width the display shows afterwards, Undo after any of
// them, the cursor count, and the online auto-offset check mark.
#include "../mainwin/FrameDocumentFixture.h"

#include "channels/DisplayState.h"

#include <gtest/gtest.h>
#include <wx/menu.h>

namespace
{
class MainFrameDisplayCommandsTest : public CFrameDocumentFixture
{
protected:
    void Run(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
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
