// A simulated KYM551 at its highest rate with every input recorded: ten
// analog inputs sharing 200000 conversions per second (20000 scans per
// second each), output 1, output 2 with the status word and the digital
// inputs. The recording runs through the USB reader thread, the receive ring,
// the driver's conversion in the data module's chart step, the recording
// block and the buffer files. The recorder's clock is stepped, so nothing
// waits for real time.
//
// BM_Kym551Recording: 10 s of recording in a fresh data module, the clock
// moved 250 ms at a time; the reader takes those bytes (untimed), then the
// step runs until the block holds them (timed: CPU of the whole process).
// "x_real_time" is 10 s over that CPU time (goal: at least 100); the run is
// refused when a scan or a channel is missing.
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

constexpr double KYM551_BENCH_RATE = 20000.0;
// Ten analog inputs, two outputs and the digital inputs.
constexpr int KYM551_BENCH_CHANNELS = 13;

struct CKym551Rig
{
    explicit CKym551Rig(const std::string& serial)
    {
        setenv(SIMULATED_USB_VARIABLE, ("kym551:serial=" + serial + ",clock=manual").c_str(), 1);
        recorder = CSimulatedUsbRegistry::Instance().CurrentBackend()->GetRecorders().front();
        module = std::make_unique<CDataModule>();
        module->SetWorkingFolder(wxString::FromUTF8(folder.Str()));
        ok = module->FindDevices(0) == 0 && module->GetAcquisitionModule().GetDeviceCount() == 1;
        CAcquisitionSettings& settings = module->GetAcquisitionSettings();
        settings.m_speed = KYM551_BENCH_RATE;
        settings.m_acquisition_mode = CDataModule::MODE_CHART;
        settings.m_stop_mode = 0;
        for (int i = 0; i < 10; ++i)
            settings.SetChannelOption(i, 1);
        settings.SetChannelOption(CAcquisitionSettings::FIRST_OUTPUT_CHANNEL, 1);
        settings.SetChannelOption(CAcquisitionSettings::FIRST_OUTPUT_CHANNEL + 1, 1);
        settings.SetChannelOption(CAcquisitionSettings::FIRST_DIGITAL_INPUT_CHANNEL, 1);
        settings.UpdateChannelMasks(false);
        module->GetDisplaySettings().m_max_online_display_length = 100000;
    }
    ~CKym551Rig()
    {
        module->Stop(false);
        module.reset();
        unsetenv(SIMULATED_USB_VARIABLE);
    }
    int Start()
    {
        double width = 10.0;
        const int result = module->Start(RECORD_TO_FILE, width, false, wxString());
        device = module->GetAcquisitionModule().GetPrimaryDevice();
        return result;
    }
    void WaitForReader() const
    {
        const uint64_t want = recorder->GetSubFramesSampled() * recorder->GetSubFrameBytes();
        while (device && device->GetUsb().GetReceived() < want && !device->GetUsb().IsOverrun() &&
               device->GetUsb().GetError() == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    int64_t SamplesPerChannel() const
    {
        const COnlineBlock& block = module->GetBlockList().back();
        if (static_cast<int>(block.GetChannels().size()) != KYM551_BENCH_CHANNELS)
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
    CDevice* device = nullptr;
    bool ok = false;
};

void BM_Kym551Recording(benchmark::State& state)
{
    constexpr int CHUNK_MS = 250;
    constexpr int CHUNKS = 40;
    const int chunkScans = static_cast<int>(KYM551_BENCH_RATE * CHUNK_MS / 1000);
    int repetition = 0;
    for (auto _ : state)
    {
        CKym551Rig rig("2021B55N55" + std::to_string(++repetition % 10) + "F5");
        rig.module->SetStepOverrideForTesting([](CDataModule&) { return -3; });
        if (!rig.ok || rig.Start() != 0)
        {
            state.SkipWithError("the simulated KYM551 could not be started");
            return;
        }
        if (rig.device->GetActiveTotal() != KYM551_BENCH_CHANNELS || rig.device->GetRate() != KYM551_BENCH_RATE)
        {
            state.SkipWithError("not every input is recorded at the highest rate");
            return;
        }
        int64_t target = 0;
        double stepCpu = 0.0;
        for (int chunk = 0; chunk < CHUNKS; ++chunk)
        {
            rig.recorder->AdvanceClock(CHUNK_MS * 1000);
            rig.WaitForReader();
            // The transport skips the first sub-frame of the stream.
            target = static_cast<int64_t>(rig.recorder->GetSubFramesSampled()) - 1;
            const double t0 = ProcessCpuSeconds();
            while (rig.module->GetRecordedPointCount() < target)
                if (rig.module->ChartStep() > 0)
                {
                    state.SkipWithError("the chart step failed");
                    return;
                }
            stepCpu += ProcessCpuSeconds() - t0;
        }
        state.SetIterationTime(stepCpu);
        const int64_t recorded = rig.module->GetRecordedPointCount();
        rig.module->Stop(false);
        const int64_t stored = rig.SamplesPerChannel();
        if (recorded < static_cast<int64_t>(chunkScans) * CHUNKS - 1 || stored != recorded)
        {
            state.SkipWithError(("scans missing: " + std::to_string(recorded) + " recorded, " +
                                 std::to_string(stored) + " per channel")
                                    .c_str());
            return;
        }
        state.counters["x_real_time"] = CHUNKS * CHUNK_MS / 1000.0 / stepCpu;
        state.counters["scans"] = static_cast<double>(recorded);
        state.counters["channels"] = KYM551_BENCH_CHANNELS;
    }
}
BENCHMARK(BM_Kym551Recording)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);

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
