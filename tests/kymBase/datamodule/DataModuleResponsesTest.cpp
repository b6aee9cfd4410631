// The blocks' video records on the document's time line and the display-window
// commands of the data module (zoom to the cursors, double span, whole recording).
#include "channels/DisplayState.h"
#include "datamodule/DataModule.h"
#include "CountingBlocks.h"
#include "RecordingOracle.h"

#include <gtest/gtest.h>
#include <wx/log.h>

#include <fstream>

namespace DataModuleResponsesTestFile
{

TEST(DataModuleResponsesTest, VideoRecordsLieEndToEndOnTheTimeLine)
{
    wxLogNull quiet;
    CTempDir dir;
    CDataModule module;
    module.SetWorkingFolder(wxString::FromUTF8(dir.Str()));
    const wxDateTime t0(1, wxDateTime::Mar, 2026, 9, 0, 0);
    // Blocks of 10 s, 20 s and 5 s at 100 samples/s.
    const int points[] = {1000, 2000, 500};
    for (int b = 0; b < 3; ++b)
    {
        COnlineBlock& block = AppendCountingBlock(module, dir, b, points[b]);
        block.GetAcquisitionSettings().m_start_time = t0 + wxTimeSpan::Minutes(b);
    }
    // The second block has a video that began 1.5 s after the block, and a
    // manual offset of 0.25 s: offset 1.75 s, time-line start 10 + 1.75 s.
    COnlineBlock& second = *std::next(module.GetBlockList().begin());
    std::ofstream((dir.Path() / "blk1" / "vgvideo.mp4").string()) << "x";
    second.GetVideoCapture().m_start_time = t0 + wxTimeSpan::Minutes(1) + wxTimeSpan::Milliseconds(1500);
    second.m_video_offset = 0.25f;
    // The third block names a video start but has no file: the block's start counts.
    std::next(module.GetBlockList().begin(), 2)->GetVideoCapture().m_start_time = t0 + wxTimeSpan::Hours(1);

    module.UpdateVideoRecords();
    const auto& v = module.GetVideoRecords();
    ASSERT_EQ(v.size(), 3u);
    EXPECT_TRUE(v[0].path.empty());
    EXPECT_TRUE(v[2].path.empty());
    EXPECT_TRUE(v[1].path.EndsWith(wxS("blk1/vgvideo.mp4")));
    EXPECT_FLOAT_EQ(v[0].timeline_start, 0.0f);
    EXPECT_FLOAT_EQ(v[1].timeline_start, 11.75f);
    EXPECT_FLOAT_EQ(v[2].timeline_start, 30.0f);
    EXPECT_DOUBLE_EQ(v[1].start_difference, 1.5);
    EXPECT_FLOAT_EQ(v[1].offset, 1.75f);
    EXPECT_DOUBLE_EQ(v[2].start_difference, 0.0);
    EXPECT_EQ(v[2].video_start, v[2].block_start);
    EXPECT_FLOAT_EQ(v[0].duration, 10.0f);
    EXPECT_FLOAT_EQ(v[1].duration, 20.0f);
    EXPECT_FLOAT_EQ(v[2].duration, 5.0f);
}

namespace
{
struct ZoomFixture
{
    CTempDir dir;
    CDataModule module;
    ZoomFixture()
    {
        ResetDisplayState();
        module.SetWorkingFolder(wxString::FromUTF8(dir.Str()));
        AppendCountingBlocks(module, dir, 3);   // 30 s
        recording_oracle::SelectThreeChannels(module.GetAcquisitionSettings(), 100.0);
        module.OnAcquisitionSettingsChanged(false);
        module.UpdateBlockList();
        DisplayState().m_num_data_points = 1000;
    }
};
} // namespace

TEST(DataModuleResponsesTest, ZoomToTheCursors)
{
    wxLogNull quiet;
    ZoomFixture f;
    ASSERT_FALSE(f.module.GetDisplayChannels().empty());
    // Cursors 200 and 800 at 100 samples/s from 5 s: the window 7 s to 13 s,
    // the cursors then at 600 / 3 = 200 and 2 * 600 / 3 = 400.
    DisplayState().SetCursorIndices(200, 800, false);
    double start = 5.0, span = 10.0;
    f.module.OnDisplayZoom(start, span);
    EXPECT_DOUBLE_EQ(start, 7.0);
    EXPECT_DOUBLE_EQ(span, 6.0);
    int32_t a = -1, b = -1;
    DisplayState().GetCursorIndexRange(&a, &b);
    EXPECT_EQ(a, 200);
    EXPECT_EQ(b, 400);
    EXPECT_DOUBLE_EQ(f.module.GetDisplayTime(), 6.0);
}

TEST(DataModuleResponsesTest, DoubleSpanAndWholeRecording)
{
    wxLogNull quiet;
    ZoomFixture f;
    // 10 s to 14 s doubled around its middle: 8 s to 16 s.
    double start = 10.0, span = 4.0;
    EXPECT_EQ(f.module.DoubleDisplayTime(start, span, 0, 0), 0);
    EXPECT_DOUBLE_EQ(start, 8.0);
    EXPECT_DOUBLE_EQ(span, 8.0);
    // The whole 30 s from wherever the window was.
    start = 8.0;
    EXPECT_EQ(f.module.ShowWholeRecording(start, span, 0, 0), 0);
    EXPECT_DOUBLE_EQ(start, 0.0);
    EXPECT_DOUBLE_EQ(span, 30.0);
}

TEST(DataModuleResponsesTest, DoubleSpanWithinThePointLimit)
{
    wxLogNull quiet;
    ZoomFixture f;
    // 10 s to 14 s lie in the second 10 s block at 100/s; doubled, 8 s to 16 s would
    // need 800 points of the 500 allowed and reach into the first block: the window
    // grows only to the borders of its own block, 10 s to 20 s.
    double start = 10.0, span = 4.0;
    EXPECT_EQ(f.module.DoubleDisplayTime(start, span, 500, 100000), 0);
    EXPECT_DOUBLE_EQ(start, 10.0);
    EXPECT_DOUBLE_EQ(span, 10.0);
    // With 2000 points allowed the doubled window is shown as asked.
    start = 10.0;
    span = 4.0;
    EXPECT_EQ(f.module.DoubleDisplayTime(start, span, 2000, 100000), 0);
    EXPECT_DOUBLE_EQ(start, 8.0);
    EXPECT_DOUBLE_EQ(span, 8.0);
    // The whole 30 s from 8 s: the window is cut at the end and moves back to 0.
    EXPECT_EQ(f.module.ShowWholeRecording(start, span, 5000, 100000), 0);
    EXPECT_DOUBLE_EQ(start, 0.0);
    EXPECT_DOUBLE_EQ(span, 30.0);
}

}  // namespace DataModuleResponsesTestFile
