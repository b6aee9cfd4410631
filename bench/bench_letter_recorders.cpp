// The letter-request recorders (KYM331, KYM539) and the OJU966 and PO2-366,
// each simulated at its highest rate with every input on, through the whole
// acquisition road: the USB reader thread and its receive ring, the driver's
// conversion, the data module's chart step, the recording block and the
// buffer files. The recorder's clock is stepped, so nothing waits for real
// time.
//
// BM_LetterRecorder/<family>: one recording of 10 s in a fresh data module
//   per repetition. The clock moves 250 ms at a time; the reader takes those
//   bytes (untimed), then the chart step runs back to back until the block
//   holds them (timed: CPU of the whole process while the step runs).
//   "x_real_time" is 10 s over that CPU time (goal: at least 100);
//   "reader_x" counts the untimed reader and simulator too. The run is
//   refused when a sample is missing or a channel holds another count.
#include <benchmark/benchmark.h>

#include "CpuTime.h"

#include "acquisition/AcquisitionModule.h"
#include "datamodule/DataModule.h"
#include "platform/usb/SimulatedUsbRegistry.h"
#include "../tests/support/TempDir.h"

#include <wx/init.h>
#include <wx/utils.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

namespace {

struct LetterBenchFamily
{
    const char* family;
    double rate;     // per channel, the highest with every input on
    int inputs;      // analog inputs
    int outputs;     // recorded outputs
    int digital;     // recorded digital-input channels
    int dropped;     // sub-frames the driver throws away at the start
};

const LetterBenchFamily LETTER_BENCH_FAMILIES[] = {
    {"kym331", 12500.0, 8, 2, 1, 0}, // 100000 conversions per second shared by eight inputs
    {"kym539", 25000.0, 4, 1, 0, 2},
    {"oju966", 10000.0, 4, 0, 1, 0},
    {"po2366", 1000.0, 2, 0, 0, 0},
};

// Steps the recorder's clock by 1 ms whenever a read waits (identification and
// start need a few sub-frames before the timed part begins).
class CLetterBenchStepper
{
public:
    explicit CLetterBenchStepper(CSimulatedUsbRecorder& recorder) : m_recorder(recorder)
    {
        m_thread = std::thread([this] {
            while (!m_stop.load())
            {
                if (m_recorder.GetWaitingReads() > 0)
                    m_recorder.AdvanceClock(1000);
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
    }
    ~CLetterBenchStepper()
    {
        m_stop = true;
        m_thread.join();
    }

private:
    CSimulatedUsbRecorder& m_recorder;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

struct CLetterRig
{
    explicit CLetterRig(const LetterBenchFamily& f) : family(f)
    {
        setenv(SIMULATED_USB_VARIABLE, (std::string(f.family) + ":clock=manual").c_str(), 1);
        CSimulatedUsbRegistry::Instance().ForgetBackend();
        recorder = CSimulatedUsbRegistry::Instance().CurrentBackend()->GetRecorders().front();
        module = std::make_unique<CDataModule>();
        module->SetWorkingFolder(wxString::FromUTF8(folder.Str()));
        {
            CLetterBenchStepper stepper(*recorder);
            ok = module->FindDevices(0) == 0 && module->GetAcquisitionModule().GetDeviceCount() == 1;
        }
        CAcquisitionSettings& settings = module->GetAcquisitionSettings();
        settings.m_speed = f.rate;
        settings.m_acquisition_mode = CDataModule::MODE_CHART;
        settings.m_stop_mode = 0;
        for (int i = 0; i < f.inputs; ++i)
            settings.SetChannelOption(i, 1);
        for (int k = 0; k < f.outputs; ++k)
            settings.SetChannelOption(CAcquisitionSettings::FIRST_OUTPUT_CHANNEL + k, 1);
        for (int k = 0; k < f.digital; ++k)
            settings.SetChannelOption(CAcquisitionSettings::FIRST_DIGITAL_INPUT_CHANNEL + k, 1);
        settings.UpdateChannelMasks(false);
        module->GetDisplaySettings().m_max_online_display_length = 100000;
    }
    ~CLetterRig()
    {
        module->Stop(false);
        module.reset();
        unsetenv(SIMULATED_USB_VARIABLE);
        CSimulatedUsbRegistry::Instance().ForgetBackend();
    }

    int Start()
    {
        double width = 10.0;
        CLetterBenchStepper stepper(*recorder);
        const int result = module->Start(RECORD_TO_FILE, width, false, wxString());
        device = module->GetAcquisitionModule().GetPrimaryDevice();
        return result;
    }
    // Samples the recording will hold once the reader took what was sampled.
    int64_t Expected() const
    {
        const int oversampling = device ? std::max(device->GetOversampling(), 1) : 1;
        return (static_cast<int64_t>(recorder->GetSubFramesSampled()) - family.dropped) / oversampling;
    }
    void WaitForReader() const
    {
        const uint64_t want = recorder->GetSubFramesSampled() * recorder->GetSubFrameBytes();
        while (device->GetUsb().GetReceived() < want && !device->GetUsb().IsOverrun() &&
               device->GetUsb().GetError() == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    int64_t SamplesPerChannel() const
    {
        const COnlineBlock& block = module->GetBlockList().back();
        if (static_cast<int>(block.GetChannels().size()) != family.inputs + family.outputs + family.digital)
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

    const LetterBenchFamily& family;
    CTempDir folder;
    std::shared_ptr<CSimulatedUsbRecorder> recorder;
    std::unique_ptr<CDataModule> module;
    CDevice* device = nullptr;
    bool ok = false;
};

void BM_LetterRecorder(benchmark::State& state)
{
    const LetterBenchFamily& family = LETTER_BENCH_FAMILIES[state.range(0)];
    state.SetLabel(family.family);
    constexpr int CHUNK_MS = 250;
    constexpr int CHUNKS = 40; // 10 s of recording
    for (auto _ : state)
    {
        CLetterRig rig(family);
        rig.module->SetStepOverrideForTesting([](CDataModule&) { return -3; });
        if (!rig.ok || rig.Start() != 0 || rig.device == nullptr)
        {
            state.SkipWithError("the simulated recorder could not be started");
            return;
        }
        const int64_t before = rig.Expected();
        int64_t target = before;
        double stepCpu = 0.0;
        const double all0 = ProcessCpuSeconds();
        for (int chunk = 0; chunk < CHUNKS; ++chunk)
        {
            rig.recorder->AdvanceClock(CHUNK_MS * 1000);
            rig.WaitForReader();
            target = rig.Expected();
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
        const int64_t tenSeconds = static_cast<int64_t>(family.rate * CHUNKS * CHUNK_MS / 1000);
        if (recorded != target || stored != target || target - before < tenSeconds - 1)
        {
            state.SkipWithError(("samples missing: " + std::to_string(recorded) + " recorded, " +
                                 std::to_string(stored) + " per channel, " + std::to_string(target) + " expected")
                                    .c_str());
            return;
        }
        const double seconds = CHUNKS * CHUNK_MS / 1000.0;
        state.counters["x_real_time"] = seconds / stepCpu;
        state.counters["reader_x"] = seconds / allCpu;
        state.counters["samples_per_channel"] = static_cast<double>(stored);
        state.counters["channels"] = family.inputs + family.outputs + family.digital;
    }
}
BENCHMARK(BM_LetterRecorder)
    ->DenseRange(0, 3)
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
