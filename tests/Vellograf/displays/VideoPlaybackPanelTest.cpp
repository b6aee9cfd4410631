// The video pane on the running frame: View > Video Playback shows the video of
// the block under the display centre and seeks it to the centre's moment, playing
// moves the display with the video, View > Set Video Offset from Cursors corrects
// the block's video offset (kept by the saved file), the export copies the file,
// and opening a file resets the video. Two chart blocks of 10 s at 100 Hz; block
// 1's video (tests/fixtures/video/vgvideo-5s.mp4: 5 s, 10 frames/s, each a key
// frame, H.264 in MP4) began 2 s after the block: 12 s on the file's time line.
#include "Vellograf/frame/DialogAnswers.h"
#include "Vellograf/frame/SweepDocumentFixture.h"

#include "channels/DisplayState.h"
#include "charts/KymBaseChart.h"
#include "data/VideoCaptureData.h"
#include "displays/VideoPlaybackPanel.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>
#include <wx/aui/aui.h>
#include <wx/filedlg.h>
#include <wx/mediactrl.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace VideoPlaybackPanelTestFile
{
namespace fs = std::filesystem;

std::string Bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class VideoPlaybackPanelTest : public CSweepDocumentFixture
{
protected:
    void SetUp() override
    {
        CSweepDocumentFixture::SetUp();
        RecordTwoChartBlocks(100.0, 1000);
        m_video = fs::path(FixturesFolder()) / "video" / "vgvideo-5s.mp4";
        fs::copy_file(m_video, m_dir.Path() / "blk1" / "vgvideo.mp4");
        Block(1).GetVideoCapture().m_start_time = wxDateTime(1, wxDateTime::Mar, 2024, 9, 0, 12, 0);
        Module().UpdateVideoRecords();
        ShowFromStart(4.0);
    }

    COnlineBlock& Block(int b) { return *std::next(Module().GetBlockList().begin(), b); }

    // Runs the event loop until `done` holds (the media back-end answers in its
    // own time); false after a minute.
    static bool WaitFor(const std::function<bool()>& done)
    {
        for (int i = 0; i < 600; ++i)
        {
            wxTheApp->Yield(true);
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return done();
    }

    // The display moved as the user moves it, then redrawn.
    void ShowAt(double start)
    {
        m_doc->SetDisplayStartTime(start);
        m_frame->RedrawActiveWindow(true);
    }

    CVideoPlaybackPanel* ShowVideo()
    {
        Command(ID_SHOW_VIDEO);
        CVideoPlaybackPanel* panel = m_frame->GetVideoPanel();
        EXPECT_NE(panel, nullptr);
        return panel;
    }

    // The control's position settles where the panel sought, within a frame.
    static bool PositionNear(CVideoPlaybackPanel* panel, int64_t ms)
    {
        return panel->IsVideoLoaded() && std::llabs(static_cast<long long>(panel->GetMediaCtrl()->Tell()) - ms) <= 100;
    }

    wxString VideoInBlockOne() const { return wxString((m_dir.Path() / "blk1" / "vgvideo.mp4").string()); }

    fs::path m_video;
};

TEST_F(VideoPlaybackPanelTest, ShowsTheBlockVideoAndSeeksToTheDisplayCentre)
{
    // Centre 2 s: block 0, which has no video.
    CVideoPlaybackPanel* panel = ShowVideo();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->GetMediaCtrl(), nullptr) << "no media back-end";
    EXPECT_TRUE(m_frame->IsVideoShown());
    EXPECT_TRUE(panel->GetVideoPath().empty());
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(0), _("No video was recorded with the block at the display centre."));

    // Centre at the file time t on the time line: the video time t - 12 s, kept
    // inside the video's 5 s.
    const struct
    {
        double start;
        int64_t ms;
    } cases[] = {
        {12.0, 2000},   // centre 14 s
        {9.0, 0},       // centre 11 s: before the first frame
        {13.5, 3500},   // centre 15.5 s
        {15.9, 4999},   // centre 17.9 s: after the end, the last frame
        {10.25, 250},
    };
    for (const auto& c : cases)
    {
        ShowAt(c.start);
        ASSERT_TRUE(WaitFor([&] { return PositionNear(panel, c.ms); }))
            << "start " << c.start << ": at " << panel->GetMediaCtrl()->Tell() << " ms, loaded "
            << panel->IsVideoLoaded();
        EXPECT_EQ(panel->GetVideoPath(), VideoInBlockOne());
        EXPECT_DOUBLE_EQ(panel->GetVideoOffset(), 12.0);
        EXPECT_EQ(panel->GetVideoLength(), 5000);
        EXPECT_FALSE(panel->IsPlaying());
        // The charts mark the centre the video belongs to.
        EXPECT_TRUE(CkymBaseChart::IsMediaLineShown());
        EXPECT_EQ(DisplayState().m_media_marker_position, 0.5f);
    }

    // Playing moves the display with the video: start = video time + 12 - 2.
    ShowAt(14.0);   // video time 4 s
    ASSERT_TRUE(WaitFor([&] { return PositionNear(panel, 4000); }));
    ClickButton(panel, CVideoPlaybackPanel::ID_PLAY);
    EXPECT_TRUE(panel->IsPlaying());
    // The video ends 1 s later: playing stops with the video's end at the centre.
    ASSERT_TRUE(WaitFor([&] { return !panel->IsPlaying(); }));
    EXPECT_NEAR(m_doc->GetDisplayStartTime(), 15.0, 0.15);

    // Rewind: the video's first frame at the centre.
    ClickButton(panel, CVideoPlaybackPanel::ID_REWIND);
    EXPECT_DOUBLE_EQ(m_doc->GetDisplayStartTime(), 10.0);
    ASSERT_TRUE(WaitFor([&] { return PositionNear(panel, 0); }));

    // Paused while it plays, the display stays where the video is. The pause comes
    // right after the start: on a starved machine the 5 s video played to its end
    // before the window saw it move, five times over; should it end between the two
    // clicks, it is rewound and played again.
    bool paused = false;
    for (int attempt = 0; attempt < 5 && !paused; ++attempt)
    {
        if (attempt > 0)
        {
            ClickButton(panel, CVideoPlaybackPanel::ID_REWIND);
            ASSERT_TRUE(WaitFor([&] { return PositionNear(panel, 0); }));
        }
        ClickButton(panel, CVideoPlaybackPanel::ID_PLAY);
        if (!panel->IsPlaying())
            continue;
        ClickButton(panel, CVideoPlaybackPanel::ID_PLAY);
        // The end came between the look and the click: the click played it again.
        paused = !panel->IsPlaying();
        if (!paused)
            ClickButton(panel, CVideoPlaybackPanel::ID_PLAY);
    }
    ASSERT_TRUE(paused) << "the video ended before it could be paused, five times";
    EXPECT_FALSE(panel->IsPlaying());
    const double at = panel->GetMediaCtrl()->Tell() / 1000.0;
    EXPECT_NEAR(m_doc->GetDisplayStartTime(), at + 12.0 - 2.0, 0.25);

    // Closing the pane hides the media cursor.
    m_frame->GetAuiManager().ClosePane(m_frame->GetAuiManager().GetPane(panel));
    m_frame->RedrawActiveWindow(true);
    EXPECT_FALSE(m_frame->IsVideoShown());
    EXPECT_FALSE(CkymBaseChart::IsMediaLineShown());
}

TEST_F(VideoPlaybackPanelTest, OffsetFromTheCursorsIsSavedAndOpeningAFileResetsTheVideo)
{
    CVideoPlaybackPanel* panel = ShowVideo();
    ASSERT_NE(panel, nullptr);
    ShowAt(12.0);
    ASSERT_TRUE(WaitFor([&] { return PositionNear(panel, 2000); }));

    // 400 display points over 4 s: the media cursor at point 200.
    ASSERT_EQ(DisplayState().m_num_data_points, 400);
    CDialogAnswers dialogs;
    DisplayState().SetCursorIndices(120, 330, false);   // neither on the media cursor
    Command(ID_VIDEO_OFFSET_FROM_CURSORS);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0], _("To set the offset, place one cursor on the media cursor and the second cursor "
                                     "where the media cursor should have been."));
    EXPECT_EQ(Block(1).GetVideoCapture().m_time_offset, 0.0f);

    // Cursor 1 on the media cursor, cursor 2 0.4 s to its right.
    DisplayState().SetCursorIndices(200, 240, false);
    Command(ID_VIDEO_OFFSET_FROM_CURSORS);
    EXPECT_EQ(dialogs.messages.size(), 1u);
    EXPECT_FLOAT_EQ(Block(1).GetVideoCapture().m_time_offset, 0.4f);
    EXPECT_FLOAT_EQ(Block(1).GetVideoCapture().m_timeline_start, 12.4f);
    EXPECT_NE(Module().GetModifiedFlags() & CDataModule::MODIFIED_DOCUMENT, 0);
    // The video follows at the next synchronisation: centre 14 s is 1.6 s into it.
    ShowAt(12.0001);
    ASSERT_TRUE(WaitFor([&] { return PositionNear(panel, 1600); })) << panel->GetMediaCtrl()->Tell();

    // The saved file keeps the video and its reference; opening it resets the
    // video, which is then loaded from the opened block.
    const fs::path file = m_dir.Path() / "with-video.kymdata";
    ASSERT_EQ(m_doc->SaveFile(file.string(), false, true), 0) << m_doc->GetLastFileError();
    m_frame->OpenFile(file.string());
    EXPECT_FALSE(panel->IsVideoLoaded());
    ASSERT_EQ(Module().GetBlockList().size(), 2u);
    const CVideoCaptureData& video = Block(1).GetVideoCapture();
    EXPECT_FLOAT_EQ(video.m_time_offset, 0.4f);
    EXPECT_EQ(video.m_start_time, wxDateTime(1, wxDateTime::Mar, 2024, 9, 0, 12, 0));
    ASSERT_FALSE(video.m_file.empty());
    EXPECT_EQ(Bytes(video.m_file.ToStdString()), Bytes(m_video));
    EXPECT_TRUE(panel->GetVideoPath().empty());
}

TEST_F(VideoPlaybackPanelTest, ExportCopiesTheVideo)
{
    CVideoPlaybackPanel* panel = ShowVideo();
    ASSERT_NE(panel, nullptr);
    CDialogAnswers dialogs;
    ClickButton(panel, CVideoPlaybackPanel::ID_EXPORT);   // nothing loaded yet: nothing asked
    EXPECT_TRUE(dialogs.titles.empty());

    ShowAt(12.0);
    ASSERT_TRUE(WaitFor([&] { return panel->IsVideoLoaded(); }));
    const wxString target = wxString((m_dir.Path() / "exported.mp4").string());
    dialogs.answers.push_back(CDialogAnswers::ChooseFile(target));
    dialogs.answers.push_back(CDialogAnswers::Reply(wxID_OK));
    ClickButton(panel, CVideoPlaybackPanel::ID_EXPORT);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0], _("Video exported."));
    EXPECT_EQ(Bytes(target.ToStdString()), Bytes(m_video));

    // A copy that cannot be written says so and leaves the target as it was
    // (here the copy's place beside the target is taken by a folder).
    const wxString blocked = wxString((m_dir.Path() / "blocked.mp4").string());
    std::ofstream(blocked.ToStdString()) << "old";
    fs::create_directory(blocked.ToStdString() + ".part");
    dialogs.answers.push_back(CDialogAnswers::ChooseFile(blocked));
    dialogs.answers.push_back(CDialogAnswers::Reply(wxID_OK));
    ClickButton(panel, CVideoPlaybackPanel::ID_EXPORT);
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_TRUE(dialogs.messages[1].Contains(blocked)) << dialogs.messages[1];
    EXPECT_EQ(Bytes(blocked.ToStdString()), "old");
}
} // namespace VideoPlaybackPanelTestFile
