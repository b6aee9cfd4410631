// Parts of a run announced once, multiple-part runs that keep their delay
// between parts, a request to stop the outputs that reaches the recorder, the
// media step of macros and the frozen live display, with a simulated KYM366
// whose clock the test steps.
#include "acquisition/AcquisitionModule.h"
#include "channels/DisplayState.h"
#include "datamodule/DataModule.h"
#include "RecordingOracle.h"
#include "SimulatedRecorderFixture.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/image.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

namespace DataModuleOutputsTestFile
{

using namespace recording_oracle;

namespace {

// Request code of the classic protocol that switches the recorder's output off.
constexpr uint8_t REQUEST_OUTPUT_OFF = 6;

class DataModuleOutputsTest : public CSimulatedRecorderTest
{
protected:
    DataModuleOutputsTest() : CSimulatedRecorderTest("C9E") {}

    void SetUp() override
    {
        CSimulatedRecorderTest::SetUp();
        if (!m_module)
            return;
        m_module->Bind(wxEVT_PART_ACQUIRED, [this](wxCommandEvent&) {
            ++m_parts;
            if (m_on_part)
                m_on_part();
        });
        m_module->Bind(wxEVT_RECORDING_STOPPED, [this](wxCommandEvent&) { ++m_stopped; });
        m_module->Bind(wxEVT_PLAY_MEDIA, [this](wxCommandEvent&) { ++m_play_media; });
        m_module->Bind(wxEVT_SHOW_STIMULUS_IMAGE, [this](wxCommandEvent&) { ++m_show_image; });
        UseEventDrivenRuns();
    }

    // What the application does with a complete part.
    void ContinueParts()
    {
        m_on_part = [this] {
            int parts = 0;
            m_module->OnPartMultipleSweepAcquired(parts);
            if (parts > 0)
                m_module->StartNextSweep(parts);
            if (m_module->IsAcquiring())
                m_delays.push_back(m_module->GetAcquisitionSettings().m_start_delay_samples);
        };
    }

    // Steps the clock by 100 ms, lets the worker take a step, handles the events.
    void Step()
    {
        const int64_t steps = m_module->GetStepCount();
        m_recorder->AdvanceClock(100 * 1000);
        m_clock_ms += 100;
        WaitFor([&] { return !m_module->IsAcquiring() || m_module->GetStepCount() >= steps + 1; }, 2000);
        Pump();
    }

    // Steps until the condition holds or the clock has gone the limit on.
    bool StepUntil(const std::function<bool()>& condition, int limitMs)
    {
        for (int t = 0; t < limitMs && !condition(); t += 100)
            Step();
        return PumpUntil(condition);
    }

    // Mode, record time or sweep length (s), parts and the interval between part starts (s).
    CAcquisitionSettings& SetRun(int mode, float seconds, int parts, float delay)
    {
        CAcquisitionSettings& settings = m_module->GetAcquisitionSettings();
        settings.m_acquisition_mode = mode;
        settings.m_stop_time = seconds;
        settings.m_num_sweeps = parts;
        settings.m_sweep_delay = delay;
        return settings;
    }

    size_t OutputOffRequests() const
    {
        size_t n = 0;
        for (const UsbSetupPacket& packet : m_recorder->GetRequestLog())
            if (packet.request == REQUEST_OUTPUT_OFF)
                ++n;
        return n;
    }

    int m_parts = 0;
    int m_stopped = 0;
    int m_play_media = 0;
    int m_show_image = 0;
    std::function<void()> m_on_part;
    std::vector<int32_t> m_delays;
};

// Frames [first, first + count) of the recorder's current stream on the analog
// and the digital input, as the driver converts them.
void ExpectBlockHoldsFrames(const CBlock& block, const CSimulatedUsbRecorder& recorder,
                            const CAcquisitionSettings& settings, int first, int count)
{
    int oversampling = 0;
    const ExpectedFrames all = ConvertSubFrames(recorder, settings, first + count, oversampling);
    const std::vector<float> analog(all.analog.begin() + first, all.analog.end());
    const std::vector<float> digital(all.digital.begin() + first, all.digital.end());
    EXPECT_EQ(block.GetPointCount(), count);
    ExpectSameSamples(BlockSamples(block, ANALOG), analog, "analog input in the block");
    ExpectSameSamples(BlockSamples(block, DIGITAL), digital, "digital input in the block");
}

TEST_F(DataModuleOutputsTest, ACompletePartIsAnnouncedOnceAndItsBitIsTaken)
{
    // Chart with a record time of 1 s, one device and several devices' step: the
    // part is announced once even when nobody stops it at once.
    CAcquisitionSettings& settings = m_module->GetAcquisitionSettings();
    settings.m_stop_time = 1.0f;
    ASSERT_EQ(Start(), 0);
    ASSERT_TRUE(StepUntil([&] { return m_parts > 0; }, 5000));
    ASSERT_TRUE(WaitFor([&] { return m_module->GetThread() == nullptr || !m_module->GetThread()->IsRunning(); }));
    EXPECT_EQ(m_module->GetRecordState() & RECORD_COMPLETE, 0);
    EXPECT_TRUE(m_module->IsAcquiring());
    // Time goes on before the user interface gets to the stop.
    for (int i = 0; i < 10; ++i)
    {
        m_recorder->AdvanceClock(100 * 1000);
        wxMilliSleep(5);
        Pump();
    }
    EXPECT_EQ(m_parts, 1);
    EXPECT_EQ(m_module->GetRecordState() & RECORD_COMPLETE, 0);
    EXPECT_EQ(m_module->Stop(true), 0);
    ASSERT_EQ(m_module->GetBlockList().size(), 1u);
    EXPECT_EQ(m_module->GetBlockList().front().GetPointCount(), 1000);
}

TEST_F(DataModuleOutputsTest, AMultipleChartRunRecordsEveryPartAfterItsDelay)
{
    // Three parts of 1 s, 4 s from the start of one part to the start of the
    // next: each later part waits out the rest of that interval, in whole
    // seconds, as a start delay on the recorder's own clock.
    CAcquisitionSettings& settings = SetRun(CDataModule::MODE_MULTIPLE_CHART, 1.0f, 3, 4.0f);
    ContinueParts();
    ASSERT_EQ(Start(), 0);
    ASSERT_TRUE(StepUntil([&] { return m_stopped >= 3 && !m_module->IsAcquiring(); }, 3 * 6000));
    EXPECT_EQ(m_parts, 3);
    ASSERT_EQ(m_delays.size(), 2u);
    ASSERT_EQ(m_module->GetBlockList().size(), 3u);
    auto block = m_module->GetBlockList().begin();
    ExpectBlockHoldsFrames(*block, *m_recorder, settings, 0, 1000);
    for (int32_t delay : m_delays)
    {
        // End of the interval: (1 s recorded + 4 s) = 5000 ms after the part's
        // start; what is left of it, truncated to whole seconds, at 1000 samples/s.
        EXPECT_GE(delay, 0);
        EXPECT_LE(delay, 5000);
        EXPECT_EQ(delay % 1000, 0);
        ++block;
        SCOPED_TRACE(delay);
        ExpectBlockHoldsFrames(*block, *m_recorder, settings, delay, 1000);
    }
}

TEST_F(DataModuleOutputsTest, AMultipleScopeRunWaitsTheDelayBetweenSweeps)
{
    // Sweeps of 0.5 s, 1 s between sweep starts: the wait runs to 1000 ms
    // after each sweep's start ((0 whole seconds recorded + 1 s) x 1000).
    CAcquisitionSettings& settings = SetRun(CDataModule::MODE_SCOPE_MULTIPLE, 0.5f, 3, 1.0f);
    std::vector<long> ends;
    long lastElapsed = -1;
    m_module->SetSweepDelayWait([&](long elapsed, long end) {
        if (ends.empty() || lastElapsed > elapsed)
            ends.push_back(end);
        lastElapsed = elapsed;
        wxMilliSleep(5);
        return true;
    });
    ContinueParts();
    ASSERT_EQ(Start(), 0);
    ASSERT_TRUE(StepUntil([&] { return m_stopped >= 1 && !m_module->IsAcquiring(); }, 3 * 3000));
    EXPECT_EQ(m_parts, 3);
    // A wait that the test's own slowness already used up is not entered at all.
    EXPECT_LE(ends.size(), 2u);
    for (long end : ends)
        EXPECT_EQ(end, 1000);
    ASSERT_EQ(m_module->GetBlockList().size(), 3u);
    for (const COnlineBlock& block : m_module->GetBlockList())
        ExpectBlockHoldsFrames(block, *m_recorder, settings, 0, 500);
    ASSERT_EQ(m_module->GetSweepGroups().size(), 1u);
}

TEST_F(DataModuleOutputsTest, AStopOutputsRequestWhileRecordingReachesTheRecorder)
{
    struct Case
    {
        const char* name;
        int mask;
    };
    const Case cases[] = {{"all outputs", -1}, {"output 0", 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Asked while idle: nothing is kept for the next recording.
        m_module->RequestStopDacs(c.mask);
        ASSERT_EQ(Start(), 0);
        for (int i = 0; i < 5; ++i)
            Step();
        const size_t before = OutputOffRequests();
        m_module->RequestStopDacs(c.mask);
        ASSERT_TRUE(WaitFor([&] {
            Step();
            return OutputOffRequests() > before;
        }));
        EXPECT_EQ(OutputOffRequests(), before + 1);
        for (int i = 0; i < 5; ++i)
            Step();
        EXPECT_EQ(OutputOffRequests(), before + 1); // taken once
        EXPECT_TRUE(m_module->IsAcquiring());
        EXPECT_EQ(m_module->Stop(true), 0);
    }
}

TEST_F(DataModuleOutputsTest, AStopOutputsRequestWhileIdleLeavesTheNextRunAlone)
{
    // Two runs alike but for a request made while idle: the recorder hears the same.
    std::vector<size_t> counts;
    for (bool request : {false, true})
    {
        if (request)
            m_module->RequestStopDacs(-1);
        m_recorder->ClearRequestLog();
        ASSERT_EQ(Start(), 0);
        for (int i = 0; i < 5; ++i)
            Step();
        counts.push_back(OutputOffRequests());
        EXPECT_EQ(m_module->Stop(true), 0);
    }
    EXPECT_EQ(counts[0], counts[1]);
}

TEST_F(DataModuleOutputsTest, TheLiveDisplayPausesAndResumesOnlyWhileRecording)
{
    EXPECT_EQ(m_module->PauseDisplay(), -8);
    EXPECT_EQ(m_module->ResumeDisplay(), -8);
    ASSERT_EQ(Start(), 0);
    ASSERT_TRUE(RecordUntil(500, 100));
    EXPECT_EQ(m_module->ResumeDisplay(), -8);
    EXPECT_EQ(m_module->PauseDisplay(), 0);
    EXPECT_TRUE(m_module->IsDisplayPaused());
    EXPECT_EQ(m_module->PauseDisplay(), -8);
    // Recording goes on behind the frozen display: the window stays where it was.
    // (A step that was under way at the pause has ended once later samples are in.)
    ASSERT_TRUE(RecordUntil(600, 100));
    const int32_t frozen = DisplayState().m_buffer_start_index;
    ASSERT_TRUE(RecordUntil(1000, 100));
    EXPECT_EQ(static_cast<int32_t>(DisplayState().m_buffer_start_index), frozen);
    EXPECT_EQ(m_module->ResumeDisplay(), 0);
    EXPECT_FALSE(m_module->IsDisplayPaused());
    // Followed again: the window moves on with the next samples.
    ASSERT_TRUE(RecordUntil(1500, 100));
    EXPECT_NE(static_cast<int32_t>(DisplayState().m_buffer_start_index), frozen);
    EXPECT_EQ(m_module->ResumeDisplay(), -8);
    EXPECT_EQ(m_module->PauseDisplay(), 0);
    EXPECT_EQ(m_module->Stop(true), 0);
    EXPECT_FALSE(m_module->IsDisplayPaused());
    ASSERT_EQ(m_module->GetBlockList().size(), 1u);
    EXPECT_EQ(m_module->GetBlockList().front().GetPointCount(), 1500);
}

TEST_F(DataModuleOutputsTest, DeviceSettingsAreTakenAgainOnlyWhileIdle)
{
    int changed = 0;
    m_module->Bind(wxEVT_ACQ_SETTINGS_CHANGED, [&](wxCommandEvent&) { ++changed; });
    struct Case
    {
        bool sendEvent;
        int events;
    };
    for (const Case& c : {Case{false, 0}, Case{true, 1}})
    {
        changed = 0;
        EXPECT_EQ(m_module->ReloadDeviceSettings(c.sendEvent), 0);
        Pump();
        EXPECT_EQ(changed, c.events);
    }
    ASSERT_EQ(Start(), 0);
    ASSERT_TRUE(RecordUntil(200, 100));
    changed = 0;
    EXPECT_EQ(m_module->ReloadDeviceSettings(true), vgf::ERR_RECORDING_MUST_STOP);
    Pump();
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(m_module->Stop(true), 0);
    ASSERT_EQ(m_module->GetBlockList().size(), 1u);
    EXPECT_EQ(m_module->GetBlockList().front().GetPointCount(), 200);
}

// The media step of macros, in a fresh working folder whose "Media" folder holds the files.
class DataModuleMediaTest : public DataModuleOutputsTest
{
protected:
    void SetUp() override
    {
        DataModuleOutputsTest::SetUp();
        if (!m_module)
            return;
        ASSERT_EQ(m_module->Initialize(wxString::FromUTF8(m_dir.Str())), 0);
        m_media = std::filesystem::path(m_dir.Str()) / "cur_file" / "Media";
        std::filesystem::create_directories(m_media);
        m_module->SetSoundPlayer([this](const wxString& path) {
            m_sounds.push_back(path);
            return true;
        });
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        // A 3 x 2 picture with a known colour in each corner.
        wxImage picture(3, 2);
        picture.SetRGB(0, 0, 255, 0, 0);
        picture.SetRGB(2, 1, 0, 0, 255);
        ASSERT_TRUE(picture.SaveFile(Path("stim.png"), wxBITMAP_TYPE_PNG));
        // Not an image, whatever its name says.
        for (const char* name : {"notes.txt", "broken.png", "LOUD.WAV", "tone.wav", "clip.mp4", "song.mp3"})
            std::ofstream(m_media / name) << "#!/bin/sh\necho not media\n";
    }

    wxString Path(const char* name) const { return wxString::FromUTF8((m_media / name).string()); }

    std::filesystem::path m_media;
    std::vector<wxString> m_sounds;
};

TEST_F(DataModuleMediaTest, EachKindOfMediaFileGoesWhereItBelongs)
{
    struct Case
    {
        const char* name;
        bool shown;     // result: an image was loaded
        int sounds;     // sounds played
        int players;    // wxEVT_PLAY_MEDIA
        int images;     // wxEVT_SHOW_STIMULUS_IMAGE
    };
    const Case cases[] = {
        {"missing.png", false, 0, 0, 0},
        {"tone.wav", false, 1, 0, 0},
        {"LOUD.WAV", false, 0, 0, 0},   // no sound: the extension is compared as written
        {"clip.mp4", false, 0, 1, 0},
        {"song.mp3", false, 0, 1, 0},
        {"notes.txt", false, 0, 0, 0},  // neither shown nor handed to another program
        {"broken.png", false, 0, 0, 0},
        {"stim.png", true, 0, 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_sounds.clear();
        m_play_media = m_show_image = 0;
        EXPECT_EQ(m_module->PlayMediaFile(wxString::FromUTF8(c.name)), c.shown);
        Pump();
        EXPECT_EQ(static_cast<int>(m_sounds.size()), c.sounds);
        EXPECT_EQ(m_play_media, c.players);
        EXPECT_EQ(m_show_image, c.images);
        if (c.sounds > 0)
            EXPECT_EQ(m_sounds.front(), Path(c.name));
        if (c.players > 0)
            EXPECT_EQ(m_module->GetMediaFile(), Path(c.name));
    }
    EXPECT_EQ(m_module->GetStimulusImageName(), wxT("stim.png"));
    const wxImage& image = m_module->GetStimulusImage();
    ASSERT_TRUE(image.IsOk());
    EXPECT_EQ(image.GetWidth(), 3);
    EXPECT_EQ(image.GetHeight(), 2);
    EXPECT_FALSE(image.HasAlpha());
    EXPECT_EQ(image.GetRed(0, 0), 255);
    EXPECT_EQ(image.GetBlue(2, 1), 255);
    // Nothing was recording: no marks anywhere.
    EXPECT_TRUE(m_module->GetBlockList().empty());
}

TEST_F(DataModuleMediaTest, WhileRecordingSoundsAndFilesThatAreNoImageAreMarked)
{
    ASSERT_EQ(Start(), 0);
    ASSERT_TRUE(RecordUntil(500, 100));
    // A sound is marked 199 ms after the present sample, a file that is no image at it.
    EXPECT_FALSE(m_module->PlayMediaFile(wxT("tone.wav")));
    ASSERT_TRUE(WaitFor([&] {
        Step();
        return m_module->IsMarkSlotFree();
    }));
    EXPECT_FALSE(m_module->PlayMediaFile(wxT("notes.txt")));
    ASSERT_TRUE(WaitFor([&] {
        Step();
        return m_module->IsMarkSlotFree();
    }));
    EXPECT_TRUE(m_module->PlayMediaFile(wxT("stim.png")));
    ASSERT_TRUE(RecordUntil(m_clock_ms - m_block_start_ms + 500, 100));
    EXPECT_EQ(m_module->Stop(true), 0);
    ASSERT_EQ(m_module->GetBlockList().size(), 1u);
    const CMarkList& marks = m_module->GetBlockList().front().GetMarks();
    std::vector<wxString> texts;
    for (const CMark& mark : marks)
    {
        texts.push_back(mark.GetMarkValue());
        EXPECT_EQ(mark.GetKind(), CDataModule::MEDIA_MARK_KIND);
    }
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<wxString>{wxT("notes.txt"), wxT("tone.wav")}));
}

} // namespace

}  // namespace DataModuleOutputsTestFile
