// Edit > Find Next of the running frame on a real document: the region the find
// settings describe is shown with the cursors on it; when the search is over the
// status line says so.
#include "frame/MainFrame.h"

#include "ScriptedFrameFixture.h"
#include "channels/DisplayState.h"
#include "datamodule/DataModule.h"
#include "frame/FrameIds.h"

#include <gtest/gtest.h>

namespace MainFrameFindTestFile
{

namespace
{
class MainFrameFindTest : public CScriptedFrameFixture
{
protected:
    // One block of 3 s at 100 Hz on analog channel 0.
    void AddBlock()
    {
        // The document shows analog channel 0 at the block's rate, as after an import.
        CAcquisitionSettings s;
        s.m_ain_settings.assign(1, CChannelUnitsSettings());
        s.m_analog_used = 1;
        s.m_displayed.set(0);
        s.m_speed = 100.0;
        s.SetPointCount(300);
        COnlineBlock& block = Module().GetBlockList().emplace_back();
        block.GetAcquisitionSettings() = s;
        block.SetBlockNumber(0);
        block.CreateChannels();
        ASSERT_NE(block.FindDataChannel(0), nullptr);
        block.FindDataChannel(0)->GetSamplesForWriting().assign(300, 1.0f);
        Module().UpdateBlockList();
        m_doc->SetAcquisitionSettings(s, false, true);
    }
};
} // namespace

TEST_F(MainFrameFindTest, FindNextShowsTheRegionThenReportsTheEnd)
{
    AddBlock();
    ASSERT_NEAR(Module().GetTotalTime(), 3.0, 1e-9);
    // From the block's start, one second long, at most five regions.
    CFindCalculation find;
    find.m_cursor1.rule = 2;
    find.m_cursor2.rule = 0;
    find.m_cursor2.time = 1.0f;
    find.m_repeat_count = 5;
    Module().SetFindCalculation(find);
    const_cast<CFindCalculation&>(Module().GetFindCalculation()).m_dialog_mode = 1;
    DisplayState().m_cursor1 = 150;
    DisplayState().m_cursor2 = 180;

    Command(ID_FIND_NEXT);
    int32_t c1 = 0;
    int32_t c2 = 0;
    DisplayState().GetCursorIndexRange(&c1, &c2);
    const double speed = Module().GetCurrentMaxSpeed();
    ASSERT_GT(speed, 0.0);
    EXPECT_NEAR(c1 / speed + Module().GetDisplayStart(), 0.0, 2.0 / speed);
    EXPECT_NEAR(c2 / speed + Module().GetDisplayStart(), 1.0, 2.0 / speed);
    EXPECT_TRUE(m_log.messages.empty()) << m_log.messages.front();
    EXPECT_GE(DisplayState().m_num_data_points, 100) << Module().GetDisplayWidth();

    // The same region again: the search is over, and the status line says so.
    Command(ID_FIND_NEXT);
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(0), "Find Operation Completed");
}

}  // namespace MainFrameFindTestFile
