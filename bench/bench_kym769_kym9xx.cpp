// The KYM769 and KYM9xx families end to end at their highest rates with every
// input on: a simulated recorder streams through the USB reader thread into
// the receive ring; the data module's chart step reads the frames through the
// driver and hands them to the recording block and the buffer files. The
// recorder's clock is stepped, so nothing waits for real time.
//
// BM_Kym738AllChannels: the 16-channel KYM738 (model 9) at 5000 samples per
//   second per channel, 16 inputs and 16 recorded outputs (32-bit words).
// BM_Kym938AllChannels: the 16-input KYM938 (model 13) at 6250 per second
//   (100000 shared by 16 inputs), the output and the digital input recorded.
// Each runs 10 s of recording in 200 ms chunks: the reader takes each chunk
// (untimed), then the step is called until the block holds it (timed: CPU of
// the whole process). "x_real_time" is 10 s over that time (goal: at least
// 100); "reader_x" counts the reader and the simulator too. A run with a
// frame or a sample missing, or with another channel count, is refused.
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

struct FamilyRun
{
    const char* entry; // the VGF_SIMULATED_USB entry
    double rate;
    int inputs;
    int outputs;
    int digitalInputs;
};

const FamilyRun KYM738_RUN = {"kym769:model=9,clock=manual", 5000.0, 16, 16, 0};
const FamilyRun KYM938_RUN = {"kym9xx:model=13,clock=manual", 6250.0, 16, 1, 1};

struct CFamilyRig
{
    explicit CFamilyRig(const FamilyRun& run) : channels(run.inputs + run.outputs + run.digitalInputs)
    {
        setenv(SIMULATED_USB_VARIABLE, run.entry, 1);
        CSimulatedUsbRegistry::Instance().ForgetBackend();
        recorder = CSimulatedUsbRegistry::Instance().CurrentBackend()->GetRecorders().front();
        module = std::make_unique<CDataModule>();
        module->SetWorkingFolder(wxString::FromUTF8(folder.Str()));
        ok = module->FindDevices(0) == 0 && module->GetAcquisitionModule().GetDeviceCount() == 1;
        CAcquisitionSettings& settings = module->GetAcquisitionSettings();
        settings.m_speed = run.rate;
        settings.m_acquisition_mode = CDataModule::MODE_CHART;
        settings.m_stop_mode = 0;
        for (int i = 0; i < run.inputs; ++i)
            settings.SetChannelOption(i, 1);
        for (int i = 0; i < run.outputs; ++i)
            settings.SetChannelOption(CAcquisitionSettings::FIRST_OUTPUT_CHANNEL + i, 1);
        for (int i = 0; i < run.digitalInputs; ++i)
            settings.SetChannelOption(CAcquisitionSettings::FIRST_DIGITAL_INPUT_CHANNEL + i, 1);
        settings.UpdateChannelMasks(false);
        module->GetDisplaySettings().m_max_online_display_length = 100000;
    }
    ~CFamilyRig()
    {
        module->Stop(false);
        module.reset();
        unsetenv(SIMULATED_USB_VARIABLE);
        CSimulatedUsbRegistry::Instance().ForgetBackend();
    }

    void WaitForReader() const
    {
        CDevice* d = module->GetAcquisitionModule().GetPrimaryDevice();
        const uint64_t want = recorder->GetSubFramesSampled() * recorder->GetSubFrameBytes();
        while (d->GetUsb().GetReceived() < want && !d->GetUsb().IsOverrun() && d->GetUsb().GetError() == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    int64_t SamplesPerChannel() const
    {
        const COnlineBlock& block = module->GetBlockList().back();
        if (static_cast<int>(block.GetChannels().size()) != channels)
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

    const int channels;
    CTempDir folder;
    std::shared_ptr<CSimulatedUsbRecorder> recorder;
    std::unique_ptr<CDataModule> module;
    bool ok = false;
};

void RunFamily(benchmark::State& state, const FamilyRun& run)
{
    // Chunks of 200 ms hold whole frames at both rates.
    constexpr int CHUNK_MS = 200;
    constexpr int CHUNKS = 50;
    const int chunkFrames = static_cast<int>(run.rate * CHUNK_MS / 1000);
    for (auto _ : state)
    {
        CFamilyRig rig(run);
        rig.module->SetStepOverrideForTesting([](CDataModule&) { return -3; });
        double width = 10.0;
        if (!rig.ok || rig.module->Start(RECORD_TO_FILE, width, false, wxString()) != 0)
        {
            state.SkipWithError("the simulated recorder could not be started");
            return;
        }
        int64_t target = 0;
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
        state.counters["channels"] = rig.channels;
        state.counters["samples_per_channel"] = static_cast<double>(stored);
    }
}

void BM_Kym738AllChannels(benchmark::State& state)
{
    RunFamily(state, KYM738_RUN);
}
void BM_Kym938AllChannels(benchmark::State& state)
{
    RunFamily(state, KYM938_RUN);
}
BENCHMARK(BM_Kym738AllChannels)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Kym938AllChannels)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);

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
