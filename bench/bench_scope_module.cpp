// The simulated Analog Discovery recorded to file through the whole acquisition
// road: the hardware search, the driver's reads from the module's record (two
// inputs and the digital word at the highest rate two inputs allow), the
// averaging in the hardware channels, the data module's chart step, the
// recording block and the buffer files. The module's clock is stepped chunk by
// chunk, so nothing waits for real time; after each step the chart step runs
// until nothing is left.
//
// BM_ScopeModule: one recording in a fresh data module. Counters:
//   x_real_time  recorded seconds over the CPU time of the whole process from the
//                first step of the clock to the last chart step; goal 100
//   wall_x       recorded seconds over the wall time of that stretch
//   module_x     the anchor, measured in the same run on this thread: recorded
//                seconds over the CPU the simulated module alone spends making the
//                same samples (its waveforms, clipping and 14-bit steps); the
//                road can be no faster than this
//   module_pct   that CPU as a share of x_real_time's
//   load         the one-minute load average at the end of the run
// The run fails (an error, and a non-zero exit) when a channel is missing, holds
// another number of samples than the clock brought, or other values than the
// module's waveforms worked out here (input 1: a sine of 2 V and 1 Hz on the 5 V
// range; input 2: the output's sine of 1 V and 50 Hz about 0.5 V on the 50 V
// range; the digital word: the lines written before the start).
#include "CpuTime.h"
#include "LoadAverage.h"
#include "ToolkitMain.h"

#include "acquisition/AcquisitionModule.h"
#include "channels/DacChannelSettings.h"
#include "channels/DataChannel.h"
#include "data/OnlineBlock.h"
#include "datamodule/DataModule.h"
#include "devices/dwf/RARizaDevice.h"
#include "platform/SimulatedDwf.h"
#include "../tests/support/TempDir.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr double GOAL_X = 100.0;
constexpr double SECONDS = 60.0;
constexpr int CHUNK_MS = 100;
constexpr uint32_t LINES = 0x5A;
constexpr double PI = 3.14159265358979323846;

double Scaled(double volts, double range)
{
    const double code = std::clamp(std::round(volts / range * 8192.0), -8192.0, 8191.0);
    return code * range / 8192.0;
}

// Empty when the channel holds the expected values: a sample may sit one
// 14-bit step off where the two computations round a value on the edge of a step.
std::string Compare(const CDataChannel& channel, int64_t samples, double range, double (*volts)(double t), double rate)
{
    if (channel.GetSampleCount() != samples)
        return "channel " + std::to_string(channel.GetChannelIndex()) + " holds " +
               std::to_string(channel.GetSampleCount()) + " samples, the clock brought " + std::to_string(samples);
    const double step = range / 8192.0;
    int64_t edges = 0;
    for (int64_t n = 0; n < samples; ++n)
    {
        const double expected = Scaled(volts(static_cast<double>(n) / rate), range);
        double got = channel.GetSample(static_cast<int>(n));
        // VGF_BENCH_SPOIL=1 changes the first input's middle sample as it is read (the check must catch it).
        if (n == samples / 2 && channel.GetChannelIndex() == 0)
            bench::SpoilIfRequested(got);
        const double difference = std::fabs(got - expected);
        if (difference <= 1e-6)
            continue;
        if (std::fabs(difference - step) <= 1e-6 && ++edges <= samples / 10000 + 2)
            continue;
        return "channel " + std::to_string(channel.GetChannelIndex()) + " sample " + std::to_string(n) + " is " +
               std::to_string(got) + ", expected " + std::to_string(expected);
    }
    return {};
}

double InputOne(double t) { return 2.0 * std::sin(2.0 * PI * t); }
double InputTwo(double t) { return 0.5 + std::sin(2.0 * PI * 50.0 * t); }

// The simulated module's own cost for the samples of both inputs, read as the
// driver reads them (whole buffers), on this thread.
double ModuleCpu(int64_t samples, double rate)
{
    CSimulatedDwf dwf("discovery:clock=manual");
    IDwf::Handle handle = 0;
    dwf.DeviceOpen(0, handle);
    dwf.AnalogInFrequencySet(handle, rate);
    dwf.AnalogInChannelRangeSet(handle, 0, 5.0);
    dwf.AnalogInChannelRangeSet(handle, 1, 50.0);
    dwf.AnalogOutNodeEnableSet(handle, 0, 0, true);
    dwf.AnalogOutNodeFunctionSet(handle, 0, 0, IDwf::FUNCTION_SINE);
    dwf.AnalogOutNodeFrequencySet(handle, 0, 0, 50.0);
    dwf.AnalogOutNodeAmplitudeSet(handle, 0, 0, 1.0);
    dwf.AnalogOutNodeOffsetSet(handle, 0, 0, 0.5);
    dwf.AnalogOutConfigure(handle, 0, true);
    dwf.AnalogInConfigure(handle, false, true);
    std::vector<double> buffer(CRARizaDevice::SAMPLE_BUFFER);
    const double cpu0 = ThreadCpuSeconds();
    int64_t left = samples;
    const uint64_t chunkUs = static_cast<uint64_t>(CHUNK_MS) * 1000;
    double sum = 0.0;
    while (left > 0)
    {
        dwf.AdvanceClock(0, chunkUs);
        for (;;)
        {
            int state = 0, available = 0, lost = 0, corrupt = 0;
            dwf.AnalogInStatus(handle, true, state);
            dwf.AnalogInStatusRecord(handle, available, lost, corrupt);
            const int n = std::min<int64_t>({available, CRARizaDevice::SAMPLE_BUFFER, left});
            if (n <= 0)
                break;
            dwf.AnalogInStatusData(handle, 0, buffer.data(), n);
            sum += buffer[0];
            dwf.AnalogInStatusData(handle, 1, buffer.data(), n);
            sum += buffer[0];
            uint32_t word = 0;
            dwf.DigitalIOStatus(handle);
            dwf.DigitalIOInputStatus(handle, word);
            left -= n;
        }
    }
    benchmark::DoNotOptimize(sum);
    return ThreadCpuSeconds() - cpu0;
}

void BM_ScopeModule(benchmark::State& state)
{
    static int run = 0;
    const std::string entry = "discovery:serial=BENCH" + std::to_string(++run) + ",clock=manual";
    setenv(SIMULATED_SCOPE_VARIABLE, entry.c_str(), 1);
    CSimulatedDwf* dwf = CSimulatedDwf::FromEnvironment();
    for (auto _ : state)
    {
        CTempDir folder;
        auto module = std::make_unique<CDataModule>();
        module->SetWorkingFolder(wxString::FromUTF8(folder.Str()));
        if (module->FindDevices(0) != 0)
            return state.SkipWithError("the hardware search failed");
        auto* device = dynamic_cast<CRARizaDevice*>(module->GetAcquisitionModule().GetPrimaryDevice());
        if (device == nullptr)
            return state.SkipWithError("the hardware search did not find the simulated module first");
        CAcquisitionSettings& settings = module->GetAcquisitionSettings();
        settings.m_acquisition_mode = CDataModule::MODE_CHART;
        settings.m_stop_mode = 0;
        settings.m_speed = 1e7;                        // the highest rate the module gives two inputs
        settings.m_ain_settings.at(0).SetModeIndex(3); // 5 V, 10 kHz
        settings.m_ain_settings.at(1).SetModeIndex(7); // 50 V, 10 kHz
        settings.m_din_settings.at(0).SetModeIndex(0);
        for (CChannelUnitsSettings& output : settings.m_dac_settings)
            output.SetModeIndex(-1);
        settings.UpdateChannelMasks(false);
        CDacChannelSettings& output = settings.m_output_settings.at(0);
        output.m_mode = CRARizaDevice::MODE_SINE_WAVE;
        output.m_frequency = 50.0f;
        output.m_pulse_width = output.m_off_time = 0.01f; // the period the page derives from 50 Hz
        output.m_amplitude = 1.0f;
        output.m_stop_amplitude = 0.5f;
        settings.m_start_outputs = 1;
        module->GetDisplaySettings().m_max_online_display_length = 100000;
        module->SetStepOverrideForTesting([](CDataModule&) { return -3; });
        double width = 10.0;
        if (const int result = module->Start(RECORD_TO_FILE, width, false, wxString()); result != 0)
            return state.SkipWithError(("the recording did not start: " + std::to_string(result)).c_str());
        device->SetDigitalOutputs(LINES);
        const double rate = device->GetRate();
        if (device->GetOversampling() != 1 || device->GetActiveTotal() != 3)
            return state.SkipWithError("the module does not record two inputs and the word at its highest rate");

        const int chunks = static_cast<int>(SECONDS * 1000 / CHUNK_MS);
        const double all0 = ProcessCpuSeconds();
        const auto wall0 = std::chrono::steady_clock::now();
        for (int chunk = 0; chunk < chunks; ++chunk)
        {
            dwf->AdvanceClock(0, static_cast<uint64_t>(CHUNK_MS) * 1000);
            const int64_t target = std::llround(rate * (chunk + 1) * CHUNK_MS / 1000.0);
            while (module->GetRecordedPointCount() < target)
                if (const int error = module->ChartStep(); error > 0)
                    return state.SkipWithError(("the chart step failed: error " + std::to_string(error)).c_str());
        }
        const double allCpu = ProcessCpuSeconds() - all0;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        module->Stop(false);

        const int64_t samples = std::llround(rate * SECONDS);
        const COnlineBlock& block = module->GetBlockList().back();
        const CDataChannel* first = block.FindDataChannel(0);
        const CDataChannel* second = block.FindDataChannel(1);
        const CDataChannel* digital = block.FindDataChannel(CAcquisitionSettings::FIRST_DIGITAL_INPUT_CHANNEL);
        if (!first || !second || !digital || block.GetChannels().size() != 3)
            return state.SkipWithError("the block does not hold the two inputs and the digital word");
        std::string wrong = Compare(*first, samples, 5.0, InputOne, rate);
        if (wrong.empty())
            wrong = Compare(*second, samples, 50.0, InputTwo, rate);
        if (wrong.empty() && digital->GetSampleCount() != samples)
            wrong = "the digital word holds " + std::to_string(digital->GetSampleCount()) + " samples";
        for (int64_t n = 0; wrong.empty() && n < samples; ++n)
            if (digital->GetSample(static_cast<int>(n)) != static_cast<float>(LINES))
                wrong = "digital sample " + std::to_string(n) + " is not the lines written";
        if (!wrong.empty())
            return state.SkipWithError(wrong.c_str());

        const double moduleCpu = ModuleCpu(samples, rate);
        state.SetIterationTime(allCpu);
        state.counters["x_real_time"] = SECONDS / allCpu;
        state.counters["wall_x"] = SECONDS / wall;
        state.counters["module_x"] = SECONDS / moduleCpu;
        state.counters["module_pct"] = 100.0 * moduleCpu / allCpu;
        state.counters["rate"] = rate;
        state.counters["channels"] = 3;
        state.counters["load"] = LoadAverage();
        std::printf("scope module: %.0f/s x 3 channels for %.0f s: x_real_time %.1f (goal %.0f), wall_x %.1f, "
                    "module_x %.1f, load %.2f%s\n",
                    rate, SECONDS, SECONDS / allCpu, GOAL_X, SECONDS / wall, SECONDS / moduleCpu, LoadAverage(),
                    SECONDS / allCpu >= GOAL_X ? "" : "  below the goal");
    }
    unsetenv(SIMULATED_SCOPE_VARIABLE);
}
BENCHMARK(BM_ScopeModule)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    bench::PrintAnchor("bench_scope_module",
                       "every channel's samples against the module's waveforms worked out here, as many as the clock "
                       "brought; timed beside the simulated module alone making the same samples, in the same run");
    AddCounterGoal("", "x_real_time", ">=", 100.0);
    return RunBenchmarksWithToolkit(argc, argv);
}
