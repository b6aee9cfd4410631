// The bio-amplifier recorders end to end: each simulated family at its highest
// rate with every input on streams through the USB reader thread into the
// receive ring; the data module's chart step reads the frames through the
// driver (16- or 32-bit words, oversampling, conversion), hands them to the
// recording block and the buffer files. The recorder's clock is stepped, so
// nothing waits for real time.
//
// BM_BioAmpRecording/<family>: 10 s of recording in a fresh data module, the
// clock moved 250 ms at a time; the reader takes those bytes (untimed), then
// the step runs back to back until the block holds them (timed: CPU of the
// whole process while the step runs). "x_real_time" is 10 s over that CPU
// time (goal: at least 100); "frames" and "samples_per_channel" prove the work
// (the run is refused when a frame or a channel is missing); "channels" and
// "rate" say what was recorded.
#include <benchmark/benchmark.h>

#include "CpuTime.h"

#include "acquisition/AcquisitionModule.h"
#include "datamodule/DataModule.h"
#include "platform/usb/SimulatedUsbRegistry.h"
#include "../tests/support/TempDir.h"

#include <wx/init.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

namespace {

struct BioAmpBenchFamily
{
    const char* family;
    int channels;
    double rate; // the highest the driver allows with every input on
};

const BioAmpBenchFamily BIOAMP_BENCH_FAMILIES[] = {
    {"k7w", 4, 10000},  {"bio1v2", 8, 10000},         {"ecg35", 8, 12500},
    {"eeg", 24, 500},   {"durvanelpleck", 4, 1000},   {"brenvik", 4, 1000},
};

void BM_BioAmpRecording(benchmark::State& state)
{
    const BioAmpBenchFamily& family = BIOAMP_BENCH_FAMILIES[state.range(0)];
    state.SetLabel(family.family);
    constexpr int CHUNK_MS = 250;
    constexpr int CHUNKS = 40;
    for (auto _ : state)
    {
        CTempDir folder;
        setenv(SIMULATED_USB_VARIABLE, (std::string(family.family) + ":serial=BENCH1F1,clock=manual").c_str(), 1);
        CSimulatedUsbRegistry::Instance().ForgetBackend();
        auto recorder = CSimulatedUsbRegistry::Instance().CurrentBackend()->GetRecorders().front();
        auto module = std::make_unique<CDataModule>();
        module->SetWorkingFolder(wxString::FromUTF8(folder.Str()));
        if (module->FindDevices(0) != 0 || module->GetAcquisitionModule().GetDeviceCount() != 1)
        {
            state.SkipWithError("the simulated recorder was not found");
            return;
        }
        CAcquisitionSettings& settings = module->GetAcquisitionSettings();
        settings.m_speed = family.rate;
        settings.m_acquisition_mode = CDataModule::MODE_CHART;
        settings.m_stop_mode = 0;
        for (int i = 0; i < family.channels; ++i)
            settings.SetChannelOption(i, 1);
        settings.UpdateChannelMasks(false);
        module->GetDisplaySettings().m_max_online_display_length = 100000;
        module->SetStepOverrideForTesting([](CDataModule&) { return -3; });
        double width = 10.0;
        // Set-up sleeps and drops its 128 bytes while the clock stands: a helper
        // moves it a little whenever a read waits.
        std::atomic<bool> starting{true};
        std::thread helper([&] {
            while (starting.load())
            {
                if (recorder->GetWaitingReads() > 0)
                    recorder->AdvanceClock(1000);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        const int started = module->Start(RECORD_TO_FILE, width, false, wxString());
        starting = false;
        helper.join();
        CDevice* device = module->GetAcquisitionModule().GetPrimaryDevice();
        if (started != 0 || device == nullptr)
        {
            state.SkipWithError("the recording could not be started");
            return;
        }
        const double rate = device->GetRate();
        const int64_t chunkFrames = static_cast<int64_t>(rate * CHUNK_MS / 1000);
        int64_t target = module->GetRecordedPointCount();
        double stepCpu = 0.0;
        for (int chunk = 0; chunk < CHUNKS; ++chunk)
        {
            recorder->AdvanceClock(CHUNK_MS * 1000);
            const uint64_t want = recorder->GetSubFramesSampled() * recorder->GetSubFrameBytes();
            while (device->GetUsb().GetReceived() < want && device->GetUsb().GetError() == 0 &&
                   !device->GetUsb().IsOverrun())
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            target += chunkFrames;
            const double t0 = ProcessCpuSeconds();
            while (module->GetRecordedPointCount() < target)
                if (module->ChartStep() > 0)
                {
                    state.SkipWithError("the chart step failed");
                    return;
                }
            stepCpu += ProcessCpuSeconds() - t0;
        }
        state.SetIterationTime(stepCpu);
        const int64_t recorded = module->GetRecordedPointCount();
        module->Stop(false);
        const COnlineBlock& block = module->GetBlockList().back();
        int64_t perChannel = -1;
        bool even = static_cast<int>(block.GetChannels().size()) == family.channels;
        for (const CDataChannel* channel : block.GetChannels())
        {
            even = even && (perChannel < 0 || channel->GetSampleCount() == perChannel);
            perChannel = channel->GetSampleCount();
        }
        if (!even || recorded < target || perChannel != recorded)
        {
            state.SkipWithError(("frames missing: " + std::to_string(recorded) + " recorded, " +
                                 std::to_string(perChannel) + " per channel, " + std::to_string(target) + " expected")
                                    .c_str());
            return;
        }
        state.counters["x_real_time"] = CHUNKS * CHUNK_MS / 1000.0 / stepCpu;
        state.counters["frames"] = static_cast<double>(recorded);
        state.counters["samples_per_channel"] = static_cast<double>(perChannel);
        state.counters["channels"] = family.channels;
        state.counters["rate"] = rate;
        state.counters["oversampling"] = device->GetOversampling();
        module.reset();
        unsetenv(SIMULATED_USB_VARIABLE);
        CSimulatedUsbRegistry::Instance().ForgetBackend();
    }
}
BENCHMARK(BM_BioAmpRecording)
    ->DenseRange(0, static_cast<int>(std::size(BIOAMP_BENCH_FAMILIES)) - 1)
    ->Iterations(1)
    ->Repetitions(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    wxInitializer init;
    if (!init.IsOk())
        return 2;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
