// The capture controller on the program's capture library with its test
// sources: what is listed, the order of preview and recording, and the files a
// recording leaves, checked with gst-discoverer-1.0. Waits are on conditions.
#include "videocapture/VideoCaptureController.h"

#include "CaptureFileProbe.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <algorithm>
#include <filesystem>
#include <functional>

namespace VideoCaptureControllerTestFile
{

// Drives the capture controller through choosing, previewing, recording and stopping with two test
// sources, a picture pattern and a tone. A test finds a source by the start of its name and hands
// its position back to the controller. The pictures arrive in a CCaptureFrameSlot that test and
// controller share, and its growing frame count shows that capture is under way. A preview must
// have been given a window before a recording can start. Recorded files lie in a folder of the
// test's own and are probed after the recording has ended.
bool WaitUntil(const std::function<bool()>& condition)
{
    for (int i = 0; i < 6000; ++i) // a minute at most on a loaded machine
    {
        if (condition())
            return true;
        wxMilliSleep(10);
    }
    // One more look after the last pause, so that a condition that came true during those 10 ms
    // still counts. No event loop runs in here: what is waited for has to happen on another thread
    // or in the condition itself.
    return condition();
}

// Gives the position of the first match, or -1. The position is meant for the list it was found
// in: video positions go to SelectVideoSource, audio positions to SelectAudioSource.
int IndexOf(const std::vector<CaptureSourceChoice>& sources, const std::wstring& start)
{
    // A reverse search from position 0 can match at the very beginning and nowhere else, which
    // makes it a test for a prefix.
    for (size_t i = 0; i < sources.size(); ++i)
        if (sources[i].name.rfind(start, 0) == 0)
            return static_cast<int>(i);
    return -1;
}

class VideoCaptureControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Process id and test name together keep test processes that run side by side out of each
        // other's files.
        m_folder = std::filesystem::temp_directory_path() /
                   ("vgf-capture-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that broke off may have left a folder of the same name, and an old file in it
        // would upset the check that a preview writes nothing.
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
    }
    // Runs after the test body has returned, so a controller local to the test is already
    // destroyed when its folder goes.
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::filesystem::path m_folder;
};

TEST_F(VideoCaptureControllerTest, TestSourcesAreListedWithTheirFormats)
{
    CVideoCaptureController controller;
    const std::vector<CaptureSourceChoice> video = controller.GetVideoSources();
    const int pattern = IndexOf(video, L"Test pattern");
    ASSERT_GE(pattern, 0);
    // The order counts as much as the texts: the other tests choose formats by position, 0 for 320
    // x 240, 1 for 640 x 480 and 2 for 800 x 600.
    const std::vector<std::wstring> expected = {
        L"Width: 320, Height: 240, Frame rate: 30", L"Width: 640, Height: 480, Frame rate: 30",
        L"Width: 800, Height: 600, Frame rate: 30", L"Width: 1024, Height: 768, Frame rate: 30",
        L"Width: 1280, Height: 720, Frame rate: 30"};
    EXPECT_EQ(video[static_cast<size_t>(pattern)].texts, expected);
    const std::vector<CaptureSourceChoice> audio = controller.GetAudioSources();
    const int tone = IndexOf(audio, L"Test tone");
    ASSERT_GE(tone, 0);
    EXPECT_EQ(audio[static_cast<size_t>(tone)].texts,
              (std::vector<std::wstring>{L"44100 Hz, Bits: 16", L"48000 Hz, Bits: 16"}));
    EXPECT_LT(IndexOf(video, L"Test tone"), 0); // a microphone is no camera
}

TEST_F(VideoCaptureControllerTest, RecordingOfTheTestSourcesPlaysBack)
{
    CVideoCaptureController controller;
    const std::vector<CaptureSourceChoice> video = controller.GetVideoSources();
    const int pattern = IndexOf(video, L"Test pattern");
    const int tone = IndexOf(controller.GetAudioSources(), L"Test tone");
    ASSERT_GE(pattern, 0);
    ASSERT_GE(tone, 0);

    // Out of range: nothing is chosen.
    EXPECT_FALSE(controller.SelectVideoSource(static_cast<int>(video.size()), 0));
    EXPECT_FALSE(controller.SelectVideoSource(-1, 0));
    // Still no recorder after two refused choices, which is why the preview below is refused too.
    EXPECT_FALSE(controller.HasRecorder());
    EXPECT_FALSE(controller.StartPreview(std::make_shared<CCaptureFrameSlot>()));

    ASSERT_TRUE(controller.SelectVideoSource(pattern, 1)); // 640 x 480
    ASSERT_TRUE(controller.SelectAudioSource(tone, 0));
    const std::string path = (m_folder / "vgvideo.mp4").string();
    // The recording shows its picture in the preview's window: none yet.
    EXPECT_FALSE(controller.StartRecording(wxString(path).ToStdWstring(), 50, 50));
    EXPECT_FALSE(controller.IsRunning());

    auto window = std::make_shared<CCaptureFrameSlot>();
    ASSERT_TRUE(controller.StartPreview(window));
    // The result of StartPreview does not tell whether capture really runs, as the last test shows
    // with an unknown format, so the state is asked for separately.
    ASSERT_TRUE(controller.IsRunning()) << wxString(controller.GetLastError());
    ASSERT_TRUE(WaitUntil([&] { return window->GetFrameCount() > 0; }));
    EXPECT_FALSE(std::filesystem::exists(path)); // a preview writes nothing

    ASSERT_TRUE(controller.StartRecording(wxString(path).ToStdWstring(), 50, 50));
    ASSERT_TRUE(controller.IsRunning()) << wxString(controller.GetLastError());
    // Some frames reach the window while the file is written: 20 at 30 per second.
    const uint64_t before = window->GetFrameCount();
    ASSERT_TRUE(WaitUntil([&] { return window->GetFrameCount() >= before + 20; }));
    std::vector<uint8_t> rgb;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(window->Take(rgb, width, height));
    // The picture in the window has its own size, 320 x 240, while the file probed below has the
    // 640 x 480 of the chosen format.
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);
    EXPECT_TRUE(std::any_of(rgb.begin(), rgb.end(), [](uint8_t v) { return v > 64; })); // not a black window
    // Comes before the probe because an MP4 file is normally completed when its recording ends;
    // until then a player may not be able to open it.
    ASSERT_TRUE(controller.StopRecording());
    EXPECT_FALSE(controller.IsRunning());
    EXPECT_TRUE(controller.GetLastError().empty()) << wxString(controller.GetLastError());

    const SMediaProbe probe = ProbeMediaFile(path);
    ASSERT_TRUE(probe.ran) << probe.text;
    EXPECT_GT(probe.seconds, 0.0) << probe.text;
    EXPECT_NE(probe.text.find("H.264"), std::string::npos) << probe.text;
    EXPECT_NE(probe.text.find("Width: 640"), std::string::npos) << probe.text;
    EXPECT_NE(probe.text.find("Height: 480"), std::string::npos) << probe.text;
    EXPECT_NE(probe.text.find("MPEG-4 AAC"), std::string::npos) << probe.text;
    EXPECT_EQ(probe.text.find("High 4:4:4"), std::string::npos) << probe.text; // 4:2:0 plays everywhere
}

TEST_F(VideoCaptureControllerTest, StoppingMidRunLeavesAFinishedFile)
{
    const std::string path = (m_folder / "vgvideo.mp4").string();
    // Declared outside the block so that the window outlives the controller that draws into it.
    auto window = std::make_shared<CCaptureFrameSlot>();
    {
        CVideoCaptureController controller;
        const int pattern = IndexOf(controller.GetVideoSources(), L"Test pattern");
        ASSERT_GE(pattern, 0);
        ASSERT_TRUE(controller.SelectVideoSource(pattern, 0)); // 320 x 240, no sound
        ASSERT_TRUE(controller.StartPreview(window));
        ASSERT_TRUE(controller.StartRecording(wxString(path).ToStdWstring(), 50, 50));
        ASSERT_TRUE(controller.IsRunning()) << wxString(controller.GetLastError());
        const uint64_t before = window->GetFrameCount();
        ASSERT_TRUE(WaitUntil([&] { return window->GetFrameCount() >= before + 5; }));
        // The controller goes while the recording runs, as when the program is closed.
    }
    // Probed after the closing brace, when the controller's destructor has run. Nobody called
    // StopRecording, so the destructor alone must have finished the file.
    const SMediaProbe probe = ProbeMediaFile(path);
    ASSERT_TRUE(probe.ran) << probe.text;
    EXPECT_GT(probe.seconds, 0.0) << probe.text;
    EXPECT_NE(probe.text.find("Width: 320"), std::string::npos) << probe.text;
    EXPECT_EQ(probe.text.find("AAC"), std::string::npos) << probe.text; // no microphone chosen
}

TEST_F(VideoCaptureControllerTest, ChoosingASourceStopsThePreview)
{
    CVideoCaptureController controller;
    const int pattern = IndexOf(controller.GetVideoSources(), L"Test pattern");
    ASSERT_GE(pattern, 0);
    ASSERT_TRUE(controller.SelectVideoSource(pattern, 0));
    auto window = std::make_shared<CCaptureFrameSlot>();
    ASSERT_TRUE(controller.StartPreview(window));
    ASSERT_TRUE(controller.IsRunning());
    // Choosing while the preview runs is allowed and succeeds; it ends the preview and leaves a
    // recorder that is not started.
    ASSERT_TRUE(controller.SelectVideoSource(pattern, 2));
    EXPECT_TRUE(controller.HasRecorder());
    EXPECT_FALSE(controller.IsRunning()); // the new recorder waits to be started
    // A format the camera does not have: the start fails and says why.
    ASSERT_TRUE(controller.SelectVideoSource(pattern, 99));
    // True even so. A caller learns of the failure from IsRunning and GetLastError, not from this
    // result.
    EXPECT_TRUE(controller.StartPreview(window));
    EXPECT_FALSE(controller.IsRunning());
    EXPECT_FALSE(controller.GetLastError().empty());
}

} // namespace VideoCaptureControllerTestFile
