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
    second.GetVideoCapture().m_time_offset = 0.25f;
    // The third block names a video start but has no file: the block's start counts.
    std::next(module.GetBlockList().begin(), 2)->GetVideoCapture().m_start_time = t0 + wxTimeSpan::Hours(1);

    module.UpdateVideoRecords();
    const auto v = module.GetVideoRecords();
    ASSERT_EQ(v.size(), 3u);
    EXPECT_TRUE(v[0]->m_file.empty());
    EXPECT_TRUE(v[2]->m_file.empty());
    EXPECT_TRUE(v[1]->m_file.EndsWith(wxS("blk1/vgvideo.mp4")));
    EXPECT_FLOAT_EQ(v[0]->m_timeline_start, 0.0f);
    EXPECT_FLOAT_EQ(v[1]->m_timeline_start, 11.75f);
    EXPECT_FLOAT_EQ(v[2]->m_timeline_start, 30.0f);
    EXPECT_DOUBLE_EQ(v[1]->m_start_delay, 1.5);
    EXPECT_FLOAT_EQ(v[1]->m_block_video_start, 1.75f);
    EXPECT_DOUBLE_EQ(v[2]->m_start_delay, 0.0);
    EXPECT_EQ(v[2]->m_block_start_time, t0 + wxTimeSpan::Minutes(2));
    EXPECT_FLOAT_EQ(v[0]->m_block_duration, 10.0f);
    EXPECT_FLOAT_EQ(v[1]->m_block_duration, 20.0f);
    EXPECT_FLOAT_EQ(v[2]->m_block_duration, 5.0f);
}

// Three blocks at 100 samples/s of 10 s, 20 s and 5 s, recorded a minute apart.
// Block 1's video began 1.5 s after the block, corrected by 0.25 s: it starts
// 1.75 s into the block, 11.75 s on the file's time line. Block 2's video was
// left by the capture in the block folder with its reference, which says that it
// began 0.5 s before the block: 29.5 s on the time line. Block 0 has none.
TEST(DataModuleResponsesTest, VideoAtTheDisplayCentreAcrossBlocks)
{
    wxLogNull quiet;
    CTempDir dir;
    CDataModule module;
    module.SetWorkingFolder(wxString::FromUTF8(dir.Str()));
    const wxDateTime t0(2, wxDateTime::Mar, 2026, 9, 0, 0);
    const int points[] = {1000, 2000, 500};
    for (int b = 0; b < 3; ++b)
        AppendCountingBlock(module, dir, b, points[b]).GetAcquisitionSettings().m_start_time = t0 + wxTimeSpan::Minutes(b);
    auto block = [&](int b) -> COnlineBlock& { return *std::next(module.GetBlockList().begin(), b); };
    std::ofstream((dir.Path() / "blk1" / "vgvideo.mp4").string()) << "x";
    block(1).GetVideoCapture().m_start_time = t0 + wxTimeSpan::Minutes(1) + wxTimeSpan::Milliseconds(1500);
    block(1).GetVideoCapture().m_time_offset = 0.25f;
    std::ofstream((dir.Path() / "blk2" / "vgvideo.mp4").string()) << "x";
    std::ofstream((dir.Path() / "blk2" / "videocapture.txt").string(), std::ios::binary)
        << "BEGIN_VIDEOCAPTURE_DATA_SETTINGS\r\nSTARTTIME^2026-03-02^09:01:59^500\r\n"
           "VIDEOCAPTURE_TIME_OFFSET^0.0000000000000000^\r\nEND_VIDEOCAPTURE_DATA_SETTINGS \r\n";
    module.UpdateVideoRecords();
    ASSERT_FLOAT_EQ(block(2).GetVideoCapture().m_timeline_start, 29.5f);

    const struct
    {
        double start, span;
        int block;          // -1: the centre lies after the last block
        double seconds;     // centre within the block minus the video's start in it
    } cases[] = {
        {0.0, 4.0, 0, 2.0},       // no video: it starts with the block
        {9.0, 1.0, 0, 9.5},
        {9.5, 1.0, 1, -1.75},     // the boundary belongs to the next block
        {12.0, 6.0, 1, 3.25},     // 15 s: 5 s into block 1, 1.75 s after its video began
        {29.0, 1.0, 1, 17.75},
        {30.0, 2.0, 2, 1.5},      // 31 s: 1 s into block 2, whose video began 0.5 s before it
        {34.0, 1.9, 2, 5.45},
        {34.0, 2.0, -1, 0.0},     // 35 s: the end of the last block
        {40.0, 4.0, -1, 0.0},
    };
    for (const auto& c : cases)
    {
        DisplayState().m_media_marker_position = 0.2f;
        module.SetDisplayStart(c.start);
        module.SetDisplayWidth(c.span);
        double seconds = -99.0;
        const CVideoCaptureData* video = module.GetVideoAtDisplayCentre(seconds);
        EXPECT_EQ(DisplayState().m_media_marker_position, 0.5f);
        if (c.block < 0)
        {
            EXPECT_EQ(video, nullptr) << c.start;
            EXPECT_EQ(seconds, -99.0) << c.start;
            continue;
        }
        EXPECT_EQ(video, &block(c.block).GetVideoCapture()) << c.start;
        EXPECT_NEAR(seconds, c.seconds, 1e-5) << c.start;
    }

    // A correction moves the video at once and stays through the next derivation
    // (the capture's reference in the folder is read once, not again over it).
    block(2).GetVideoCapture().SetTimeOffset(0.75f);
    EXPECT_FLOAT_EQ(block(2).GetVideoCapture().m_timeline_start, 30.25f);
    module.UpdateVideoRecords();
    EXPECT_FLOAT_EQ(block(2).GetVideoCapture().m_time_offset, 0.75f);
    EXPECT_FLOAT_EQ(block(2).GetVideoCapture().m_timeline_start, 30.25f);
    module.SetDisplayStart(30.0);
    module.SetDisplayWidth(2.0);
    double seconds = 0.0;
    ASSERT_EQ(module.GetVideoAtDisplayCentre(seconds), &block(2).GetVideoCapture());
    EXPECT_NEAR(seconds, 0.75, 1e-5);
    // Without its file, block 1's video starts with the block again.
    std::filesystem::remove(dir.Path() / "blk1" / "vgvideo.mp4");
    module.UpdateVideoRecords();
    EXPECT_TRUE(block(1).GetVideoCapture().m_file.empty());
    EXPECT_FLOAT_EQ(block(1).GetVideoCapture().m_block_video_start, 0.25f);
    EXPECT_FLOAT_EQ(block(1).GetVideoCapture().m_timeline_start, 10.25f);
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
