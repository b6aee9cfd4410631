// The live display of a recording started from a fresh working folder with the
// recorder's own default settings (nothing selected by the test): the display
// length follows the recording's display points, so the window the live charts
// draw holds the newest samples of the simulated recorder's sine, not the
// zeros left in the display by the empty document.
#include "acquisition/AcquisitionModule.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "datamodule/DataModule.h"
#include "platform/usb/SimulatedUsbRegistry.h"
#include "support/SimulatedUsb.h"
#include "support/TempDir.h"
#include "RecordingOracle.h"

#include <gtest/gtest.h>
#include <wx/filename.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace DataModuleLiveDisplayTestFile
{

namespace
{
using namespace recording_oracle;

// A data module over its own folder that has found a simulated KYM366 with a
// stepped clock (a serial of its own for each run) and records it at 100
// samples per second.
struct SRecorderAt100Hz
{
    CScopedSimulatedUsb usb;
    CTempDir dir;
    std::unique_ptr<CDataModule> module;
    std::shared_ptr<CSimulatedUsbRecorder> recorder;
};

void FindRecorderAt100Hz(const std::string& serial, SRecorderAt100Hz& run)
{
    static int runs = 0;
    run.usb.Plug("kym366:serial=" + serial + std::to_string(++runs) + "F5,clock=manual");
    ASSERT_EQ(run.usb.Recorders().size(), 1u);
    run.recorder = run.usb.Recorders().front();
    ResetDisplayState();
    run.module = std::make_unique<CDataModule>();
    run.module->SetWorkingFolder(wxString::FromUTF8(run.dir.Str()));
    ASSERT_EQ(run.module->FindDevices(0), 0);
    run.module->GetAcquisitionSettings().m_speed = 100.0;
    ASSERT_EQ(run.module->OnAcquisitionSettingsChanged(false), 0);
}

TEST(DataModuleLiveDisplayTest, DefaultSettingsShowTheRecordedSignalLive)
{
    static int run = 0;
    CScopedSimulatedUsb usb("kym366:serial=2021B55L1V" + std::to_string(++run) + "F5,clock=manual");
    auto backend = CSimulatedUsbRegistry::Instance().CurrentBackend();
    ASSERT_TRUE(backend);
    ASSERT_EQ(backend->GetRecorders().size(), 1u);
    auto recorder = backend->GetRecorders().front();

    CTempDir dir;
    ResetDisplayState();
    auto module = std::make_unique<CDataModule>();
    module->SetWorkingFolder(wxString::FromUTF8(dir.Str()));
    ASSERT_EQ(module->FindDevices(0), 0);
    // The recorder's defaults as found, applied the way the document applies them.
    ASSERT_EQ(module->OnAcquisitionSettingsChanged(false), 0);
    // An empty document: the display holds its few placeholder points.
    double start = 0.0;
    double span = 10.0;
    ASSERT_EQ(module->FillDisplayChannels(start, span), 0);
    const double speed = module->GetAcquisitionSettings().m_speed;
    ASSERT_GT(speed, 0.0);

    double width = 10.0;
    ASSERT_EQ(module->Start(RECORD_TO_FILE, width, false, wxString()), 0);
    const int seconds = 3;
    recorder->AdvanceClock(static_cast<uint64_t>(seconds) * 1000 * 1000);
    const int want = static_cast<int>(seconds * speed);
    ASSERT_TRUE(WaitFor([&] { return module->GetRecordedPointCount() >= want; }));

    const CDisplayState& state = DisplayState();
    EXPECT_EQ(state.m_num_data_points, static_cast<int>(module->GetDisplayPoints()));
    std::vector<CDisplayChannel*> channels = module->GetDisplayChannelList();
    ASSERT_FALSE(channels.empty());
    const CDisplayChannel& analog = *channels.front();
    EXPECT_EQ(analog.GetChannelIndex(), 0u);

    // What the live chart draws: display-length samples of the online window,
    // which holds every counted sample (the count is published after it).
    std::vector<float> shown;
    float low = 0.0f;
    float high = 0.0f;
    const bool swings = WaitFor([&] {
        const COnlineWindow window = state.GetOnlineWindow();
        const int n = std::min(state.m_num_data_points, static_cast<int>(window.m_size));
        analog.ReadOnlineValues(window.m_start, n, window.m_size, shown);
        if (shown.empty())
            return false;
        const auto [lowest, highest] = std::minmax_element(shown.begin(), shown.end());
        low = *lowest;
        high = *highest;
        return low < -0.5f && high > 0.5f;
    });
    // A 1 Hz sine over three seconds swings both ways well beyond noise.
    EXPECT_TRUE(swings) << "lowest " << low << ", highest " << high;

    // Its newest samples are the newest the block recorded.
    ASSERT_EQ(module->Stop(false), 0);
    ASSERT_FALSE(module->GetBlockList().empty());
    const std::vector<float> recorded = BlockSamples(module->GetBlockList().front(), ANALOG);
    ASSERT_GE(recorded.size(), static_cast<size_t>(want));
    EXPECT_GT(*std::max_element(recorded.begin(), recorded.end()), 0.5f);
    EXPECT_LT(*std::min_element(recorded.begin(), recorded.end()), -0.5f);
}

// The live window tells how much of it the present run has filled: the rings
// start each run with what the display showed before (another block's samples,
// or an empty document's zeros), which belong to no time of this run. Two runs
// one after the other count from zero each, and a stopped run counts all.
TEST(DataModuleLiveDisplayTest, TheLiveWindowCountsOnlyThePresentRunsSamples)
{
    SRecorderAt100Hz run;
    ASSERT_NO_FATAL_FAILURE(FindRecorderAt100Hz("2021B55W1N", run));
    CDataModule* module = run.module.get();
    CSimulatedUsbRecorder* recorder = run.recorder.get();
    const CDisplayState& state = DisplayState();
    // Milliseconds of the clock and the samples of the run after them, in a 2 s
    // window of 200 points: filling it, then full.
    const std::vector<std::pair<int, int>> steps = {{300, 30}, {700, 100}, {1500, 250}};
    for (int part = 0; part < 2; ++part)
    {
        SCOPED_TRACE(part);
        double width = 2.0;
        ASSERT_EQ(module->Start(RECORD_TO_FILE, width, false, wxString()), 0);
        EXPECT_EQ(state.GetOnlineWindow().FirstFilled(200), 200) << "nothing of this run yet";
        for (const auto& [ms, samples] : steps)
        {
            SCOPED_TRACE(samples);
            recorder->AdvanceClock(static_cast<uint64_t>(ms) * 1000);
            ASSERT_TRUE(WaitFor([&] {
                return module->GetRecordedPointCount() >= samples && state.GetOnlineWindow().m_filled >= samples;
            }));
            const COnlineWindow window = state.GetOnlineWindow();
            EXPECT_EQ(window.m_filled, std::min(samples, window.m_size));
            EXPECT_EQ(window.FirstFilled(200), std::max(0, 200 - samples));
        }
        ASSERT_EQ(module->Stop(false), 0);
        EXPECT_EQ(state.GetOnlineWindow().FirstFilled(200), 0);
    }
}

// A crash keeps what reached the buffer files: at a low rate, where a whole
// write buffer holds minutes of samples, the recorded seconds are on disk
// within about a second of recording, well before the stop.
TEST(DataModuleLiveDisplayTest, BufferFilesGetTheSamplesOfEveryRecordedSecond)
{
    SRecorderAt100Hz run;
    ASSERT_NO_FATAL_FAILURE(FindRecorderAt100Hz("2021B55F1L", run));
    CDataModule* module = run.module.get();
    CSimulatedUsbRecorder* recorder = run.recorder.get();
    constexpr double SPEED = 100.0;

    double width = 10.0;
    ASSERT_EQ(module->Start(RECORD_TO_FILE, width, false, wxString()), 0);
    const wxString folder = module->GetBlockFilesFolder() + wxFileName::GetPathSeparator() + "blk0";
    for (int second = 1; second <= 3; ++second)
    {
        SCOPED_TRACE(second);
        recorder->AdvanceClock(1000 * 1000);
        const int recorded = static_cast<int>(second * SPEED);
        ASSERT_TRUE(WaitFor([&] { return module->GetRecordedPointCount() >= recorded; }));
        // Everything up to the last whole second is in the file, and only recorded samples.
        const std::vector<float> onDisk = ReadBufferFile(folder, ANALOG);
        EXPECT_GE(static_cast<int>(onDisk.size()), recorded - static_cast<int>(SPEED));
        EXPECT_LE(static_cast<int>(onDisk.size()), module->GetRecordedPointCount());
        if (second > 1)
        {
            ASSERT_FALSE(onDisk.empty());
            EXPECT_GT(*std::max_element(onDisk.begin(), onDisk.end()), 0.5f);
        }
    }
    ASSERT_EQ(module->Stop(false), 0);
    // The stop writes the rest: the file holds exactly what the block holds.
    const std::vector<float> onDisk = ReadBufferFile(folder, ANALOG);
    const std::vector<float> recorded = BlockSamples(module->GetBlockList().front(), ANALOG);
    ExpectSameSamples(onDisk, recorded, "analog input after the stop");
}

// The recorded count goes out with the live window that shows its samples, not
// before: a disk that holds the worker in its flush of the buffer files leaves
// the time axis and the readouts (which read the count) with the trace they
// label, and a reader that has waited for a count finds the window holding it.
TEST(DataModuleLiveDisplayTest, TheCountComesWithTheLiveWindowThatShowsIt)
{
    SRecorderAt100Hz run;
    ASSERT_NO_FATAL_FAILURE(FindRecorderAt100Hz("2021B55C0W", run));
    CDataModule* module = run.module.get();
    CSimulatedUsbRecorder* recorder = run.recorder.get();
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    // The first flush waits until the test lets it go, as a slow disk would.
    module->SetBufferFlushHookForTesting([&] {
        if (held.exchange(true))
            return;
        while (!release.load())
            wxMilliSleep(1);
    });
    const CDisplayState& state = DisplayState();
    double width = 2.0;
    ASSERT_EQ(module->Start(RECORD_TO_FILE, width, false, wxString()), 0);
    recorder->AdvanceClock(1500 * 1000);
    const bool flushing = WaitFor([&] { return held.load(); });
    const int32_t countWhileHeld = module->GetRecordedPointCount();
    const COnlineWindow windowWhileHeld = state.GetOnlineWindow();
    release = true;
    ASSERT_TRUE(flushing) << "the worker never flushed";
    EXPECT_LE(countWhileHeld, windowWhileHeld.m_filled) << "the count ran ahead of the live window";

    ASSERT_TRUE(WaitFor([&] { return module->GetRecordedPointCount() >= 150; }));
    EXPECT_GE(state.GetOnlineWindow().m_filled, 150) << "a count seen before its window";
    ASSERT_EQ(module->Stop(false), 0);
}

} // namespace

}  // namespace DataModuleLiveDisplayTestFile
