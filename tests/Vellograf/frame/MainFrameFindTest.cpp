// Edit > Find Next of the running frame on a real document: the region the find
// settings describe is shown with the cursors on it; when the search is over the
// status line says so.
#include "frame/MainFrame.h"

#include "ScriptedFrameFixture.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "datamodule/DataModule.h"
#include "shared/FrameIds.h"

#include <gtest/gtest.h>

#include <vector>

namespace MainFrameFindTestFile
{

namespace
{
class MainFrameFindTest : public CScriptedFrameFixture
{
protected:
    // One block on analog channel 0 with these samples; 3 s of 1.0 at 100 Hz unless told.
    void AddBlock(double rate = 100.0, std::vector<float> samples = std::vector<float>(300, 1.0f))
    {
        // The document shows analog channel 0 at the block's rate, as after an import.
        CAcquisitionSettings s;
        s.m_ain_settings.assign(1, CChannelUnitsSettings());
        s.m_analog_used = 1;
        s.m_displayed.set(0);
        s.m_speed = rate;
        s.SetPointCount(static_cast<int32_t>(samples.size()));
        COnlineBlock& block = Module().GetBlockList().emplace_back();
        block.GetAcquisitionSettings() = s;
        block.SetBlockNumber(0);
        block.CreateChannels();
        ASSERT_NE(block.FindDataChannel(0), nullptr);
        block.FindDataChannel(0)->GetSamplesForWriting().assign(samples.begin(), samples.end());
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

// Find Next steps of 2 s on 30 s at 250 samples/s from 7.600 s, the display
// (10 s wide) centred on each region: every step lands 2 s on, on the sample of that
// time, and the readout and the value under the cursor name that sample.
TEST_F(MainFrameFindTest, EachFindStepLandsWhereItIsAsked)
{
    // Samples that are their own times in seconds.
    std::vector<float> samples(7500);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<float>(i) / 250.0f;
    AddBlock(250.0, samples);
    m_doc->SetDisplayStartTime(0.0);
    ASSERT_EQ(m_doc->SetDisplayTime(10.0), 0);

    CFindCalculation find;
    find.m_cursor1.rule = 0;      // cursor 1 where it is, then 2 s on
    find.m_cursor1.time = 2.0f;
    find.m_cursor2.rule = 0;      // cursor 2 0.1 s after it
    find.m_cursor2.time = 0.1f;
    find.m_repeat_count = 100;
    Module().SetFindCalculation(find);
    const_cast<CFindCalculation&>(Module().GetFindCalculation()).m_dialog_mode = 1;
    Module().SetTimeMode(0);
    DisplayState().m_cursor1 = 1900;   // 7.600 s
    DisplayState().m_cursor2 = 1925;   // 7.700 s

    CDisplayChannel* channel = Module().FindDsplChannelByMappedIndex(0);
    ASSERT_NE(channel, nullptr);
    for (int step = 1; step <= 10; ++step)
    {
        SCOPED_TRACE(step);
        Command(ID_FIND_NEXT);
        const double t1 = 7.6 + 2.0 * step;
        int32_t c1 = 0;
        int32_t c2 = 0;
        DisplayState().GetCursorIndexRange(&c1, &c2);
        ASSERT_GE(c1, 0);
        ASSERT_LT(c2, static_cast<int32_t>(channel->GetDisplayBuffer().size()));
        EXPECT_NEAR(channel->GetDisplayBuffer()[static_cast<size_t>(c1)], t1, 1e-4);
        EXPECT_NEAR(channel->GetDisplayBuffer()[static_cast<size_t>(c2)], t1 + 0.1, 1e-4);
        wxString label;
        wxString value;
        EXPECT_EQ(m_doc->GetCursorReadout(label, value).ToStdString(),
                  wxString::Format("T2-T1(%.3f sec - %.3f sec)= 100 ms", t1 + 0.1, t1).ToStdString());
    }
}

}  // namespace MainFrameFindTestFile
