// The stimulator recorders end to end: a simulated 556 and a simulated 553 at
// their highest rate (100000 samples per second) with every channel on (ten
// analog inputs, four outputs, the digital input: fifteen words a frame)
// stream through the USB reader thread into the receive ring; the data
// module's chart step reads the frames through the driver, hands them to the
// recording block and the buffer files. The recorder's clock is stepped 250 ms
// at a time, so nothing waits for real time.
//
// "x_real_time": 10 s of recording over the CPU time of the whole process
// while the chart step runs (goal: at least 100). "reader_x" counts the
// untimed reader and simulator too. "frames" and "samples_per_channel" show
// that the work happened: the run is refused when a frame or a sample is
// missing or a channel is absent.
#include <benchmark/benchmark.h>

#include "CpuTime.h"

#include "acquisition/AcquisitionModule.h"
#include "datamodule/DataModule.h"
#include "platform/usb/SimulatedUsbRegistry.h"
#include "../tests/support/TempDir.h"

#include <wx/init.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

namespace {

constexpr double K55_RATE = 100000.0;
constexpr int K55_ANALOG = 10;
constexpr int K55_OUTPUTS = 4;
constexpr int K55_CHANNELS = K55_ANALOG + K55_OUTPUTS + 1;

struct CKym55xRig
{
    explicit CKym55xRig(const std::string& family)
    {
        setenv(SIMULATED_USB_VARIABLE, (family + ":serial=2021B55N1F12,clock=manual").c_str(), 1);
        CSimulatedUsbRegistry::Instance().ForgetBackend();
        recorder = CSimulatedUsbRegistry::Instance().CurrentBackend()->GetRecorders().front();
        module = std::make_unique<CDataModule>();
        module->SetWorkingFolder(wxString::FromUTF8(folder.Str()));
        ok = module->FindDevices(0) == 0 && module->GetAcquisitionModule().GetDeviceCount() == 1;
        CAcquisitionSettings& settings = module->GetAcquisitionSettings();
        settings.m_speed = K55_RATE;
        settings.m_acquisition_mode = CDataModule::MODE_CHART;
        settings.m_stop_mode = 0;
        for (int i = 0; i < K55_ANALOG; ++i)
            settings.SetChannelOption(i, 1);
        for (int i = 0; i < K55_OUTPUTS; ++i)
            settings.SetChannelOption(CAcquisitionSettings::FIRST_OUTPUT_CHANNEL + i, 1);
        settings.SetChannelOption(CAcquisitionSettings::FIRST_DIGITAL_INPUT_CHANNEL, 1);
        settings.UpdateChannelMasks(false);
        module->GetDisplaySettings().m_max_online_display_length = 100000;
    }
    ~CKym55xRig()
    {
        module->Stop(false);
        module.reset();
        unsetenv(SIMULATED_USB_VARIABLE);
        CSimulatedUsbRegistry::Instance().ForgetBackend();
    }
    int Start()
    {
        double width = 10.0;
        const int result = module->Start(RECORD_TO_FILE, width, false, wxString());
        device.store(module->GetAcquisitionModule().GetPrimaryDevice(), std::memory_order_release);
        return result;
    }
    void WaitForReader() const
    {
        CDevice* d = device.load(std::memory_order_acquire);
        if (d == nullptr)
            return;
        const uint64_t want = recorder->GetSubFramesSampled() * recorder->GetSubFrameBytes();
        while (d->GetUsb().GetReceived() < want && !d->GetUsb().IsOverrun() && d->GetUsb().GetError() == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    int64_t SamplesPerChannel() const
    {
        const COnlineBlock& block = module->GetBlockList().back();
        if (static_cast<int>(block.GetChannels().size()) != K55_CHANNELS)
            return -1;
        int64_t samples = -1;
        for (const CDataChannel* channel : block.GetChannels())
        {
            if (samples >= 0 && channel->GetSampleCount() != samples)
                return -1;
            samples = channel->GetSampleCount();
        }
        return samples;
    }

    CTempDir folder;
    std::shared_ptr<CSimulatedUsbRecorder> recorder;
    std::unique_ptr<CDataModule> module;
    std::atomic<CDevice*> device{nullptr};
    bool ok = false;
};

void RunKym55xRecording(benchmark::State& state, const std::string& family)
{
    constexpr int CHUNK_MS = 250;
    constexpr int CHUNKS = 40;
    const int chunkFrames = static_cast<int>(K55_RATE * CHUNK_MS / 1000);
    for (auto _ : state)
    {
        CKym55xRig rig(family);
        rig.module->SetStepOverrideForTesting([](CDataModule&) { return -3; });
        if (!rig.ok || rig.Start() != 0)
        {
            state.SkipWithError("the simulated recorder could not be started");
            return;
        }
        int target = 0;
        double stepCpu = 0.0;
        const double all0 = ProcessCpuSeconds();
        for (int chunk = 0; chunk < CHUNKS; ++chunk)
        {
            rig.recorder->AdvanceClock(CHUNK_MS * 1000);
            rig.WaitForReader();
            target += chunkFrames;
            const double t0 = ProcessCpuSeconds();
            while (rig.module->GetRecordedPointCount() < target)
                if (rig.module->ChartStep() > 0)
                {
                    state.SkipWithError("the chart step failed");
                    return;
                }
            stepCpu += ProcessCpuSeconds() - t0;
        }
        const double allCpu = ProcessCpuSeconds() - all0;
        state.SetIterationTime(stepCpu);
        const int64_t recorded = rig.module->GetRecordedPointCount();
        rig.module->Stop(false);
        const int64_t stored = rig.SamplesPerChannel();
        if (recorded != target || stored != target)
        {
            state.SkipWithError(("frames missing: " + std::to_string(recorded) + " recorded, " +
                                 std::to_string(stored) + " per channel, " + std::to_string(target) + " expected")
                                    .c_str());
            return;
        }
        const double seconds = CHUNKS * CHUNK_MS / 1000.0;
        state.counters["x_real_time"] = seconds / stepCpu;
        state.counters["reader_x"] = seconds / allCpu;
        state.counters["frames"] = static_cast<double>(recorded);
        state.counters["samples_per_channel"] = static_cast<double>(stored);
        state.counters["channels"] = K55_CHANNELS;
    }
}

void BM_Kym556HighestRateAllChannels(benchmark::State& state)
{
    RunKym55xRecording(state, "kym556");
}
void BM_Kym553HighestRateAllChannels(benchmark::State& state)
{
    RunKym55xRecording(state, "kym553");
}

} // namespace

BENCHMARK(BM_Kym556HighestRateAllChannels)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Kym553HighestRateAllChannels)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    wxInitializer toolkit;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
