// The MU5 family end to end: a simulated QV-MU-NIVO at its highest rate
// (100000 samples per second) with every channel on (18 analog inputs, the six
// outputs recorded, the digital input: 25 words a frame) streams through the
// USB reader thread into the receive ring; the data module's chart step reads
// the frames through the driver, hands them to the recording block and the
// buffer files. The recorder's clock is stepped 100 ms at a time; the reader
// takes those bytes (untimed), then the step runs until the block holds them
// (timed: CPU of the whole process while the step runs).
//
// "x_real_time" is the recorded seconds over that CPU time (goal: at least
// 100); argument 1 records every channel but the pulse sensor's and SpO2 inputs; "steady_x" the same for the second half. The run is refused when a
// frame is missing or a channel holds another number of samples (the block
// leaves out the frames its filters settle in: those are counted apart).
#include "RecordedSignal.h"
#include "SimulatedAcquisitionRig.h"
#include "ToolkitMain.h"

#include "platform/usb/SimulatedMu5Recorder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr double MU5_RATE = 100000.0;
constexpr int MU5_INPUTS = 18;
constexpr int MU5_OUTPUTS = 6;
// The pulse sensor's and the SpO2 inputs: their converters scan a window of
// one second's samples for every sample.
constexpr int MU5_PULSE_INPUT = 7;
constexpr int MU5_SPO2_INPUT = 8;
// The second BNC input, wired to S1.
constexpr int MU5_S1_INPUT = 3;
// Inputs whose default modes filter.
constexpr int MU5_SPIROMETER_INPUT = 0;
constexpr int MU5_RESISTANCE_INPUT = 6;
// The front ends' inputs, filtered.
constexpr int MU5_R1_INPUT = 10;
constexpr int MU5_R2_INPUT = 11;

SimulatedRecording Mu5(bool withPulse)
{
    return {.entry = "mu5:serial=2021B55MU5BENCH",
            .rate = MU5_RATE,
            .inputs = MU5_INPUTS,
            .outputs = MU5_OUTPUTS,
            .digitalInputs = 1,
            .inputsOff = withPulse ? std::vector<int>{} : std::vector<int>{MU5_PULSE_INPUT, MU5_SPO2_INPUT}};
}

// The MU5's SpO2 converter restated from its documented rules: red (bit 15 set)
// and infrared words alternate in their low 15 bits, each through a Bessel
// low-pass at 10 Hz (seeded by its first word) and truncated; the mean and the
// range (largest less smallest, slots not yet written holding 0) of each over a
// second's window; whenever both means pass 10 and both ranges 2, the estimate
// 110 - 25 R (R the red over the infrared ratio of range to mean, taken only
// between 0 and 2, truncated): 95-99 accepted through the slow filter (a low-pass
// at 0.0002 of a rate of 1, rounded), 90-94 through the fast one (0.001) once it
// has held within 2 for half a second of samples, below 87 shown (at least 80)
// after five seconds without an accepted value; 80 after ten seconds without
// both signals. On the simulator's ramp of words no estimate is ever taken: the
// rule gives its first 80 throughout, and so must the channel.
class CRestatedMu5Spo2
{
public:
    explicit CRestatedMu5Spo2(float rate)
        : m_rate(rate), m_length(static_cast<int64_t>(rate)),
          m_red(restated::Bessel(static_cast<float>(10.0 / (2.0 * rate)), rate, 0, false)),
          m_ir(restated::Bessel(static_cast<float>(10.0 / (2.0 * rate)), rate, 0, false)),
          m_slow(restated::Bessel(0.0002, 1.0, 0, false)), m_fast(restated::Bessel(0.001, 1.0, 0, false))
    {
    }
    double Step(float raw)
    {
        const uint32_t w = !(raw > 0.0f) ? 0u : static_cast<uint32_t>(raw);
        const double s = static_cast<double>(w & 0x7FFFu);
        if (w & 0x8000u)
            m_redValue = Trunc(m_red.Filter(s));
        else
            m_irValue = Trunc(m_ir.Filter(s));
        const double redDC = m_redWindow.Add(m_redValue, m_length), irDC = m_irWindow.Add(m_irValue, m_length);
        const double redAC = m_redWindow.Range(), irAC = m_irWindow.Range();
        ++m_counter;
        if (redDC > 10.0 && irDC > 10.0 && redAC > 2.0 && irAC > 2.0)
        {
            const double r = (redAC / redDC) / (irAC / irDC);
            if (!(r > 0.0 && r < 2.0))
                return m_output;
            const int32_t estimate = Trunc(110.0 - 25.0 * r);
            if (estimate >= 95 && estimate <= 99)
                Accept(estimate);
            else if (estimate >= 90 && estimate <= 94)
            {
                if (std::abs(estimate - m_last) >= 3)
                {
                    m_stable = 0;
                    m_last = estimate;
                }
                else
                {
                    const int32_t e = static_cast<int32_t>(std::round(m_fast.Filter(estimate)));
                    if (++m_stable >= m_rate * 0.5)
                        Accept(e);
                    else
                        m_last = e;
                }
            }
            else
            {
                int32_t last = estimate;
                if (estimate < 87 && m_counter > m_rate * 5.0)
                {
                    last = std::max(last, 80);
                    m_output = static_cast<float>(last);
                    m_counter = 0;
                }
                m_last = last;
            }
        }
        else if (m_counter > m_rate * 10.0)
        {
            m_output = 80.0f;
            m_stable = 0;
        }
        return m_output;
    }

private:
    static int32_t Trunc(double x)
    {
        if (std::isnan(x))
            return 0;
        return static_cast<int32_t>(std::clamp(x, -2147483648.0, 2147483647.0));
    }
    void Accept(int32_t a)
    {
        const int32_t y = static_cast<int32_t>(std::round(m_slow.Filter(a)));
        m_counter = 0;
        m_last = y;
        m_output = static_cast<float>(y);
    }
    // The mean and the range of the last `length` values, zeros before the first.
    struct CWindow
    {
        std::deque<std::pair<int64_t, double>> highs, lows;
        std::vector<double> ring;
        double sum = 0.0;
        int64_t n = 0;
        double Add(double x, int64_t length)
        {
            if (ring.empty())
                ring.assign(static_cast<size_t>(length), 0.0);
            double& slot = ring[static_cast<size_t>(n % length)];
            sum -= slot;
            slot = x;
            sum += x;
            while (!highs.empty() && highs.back().second <= x)
                highs.pop_back();
            while (!lows.empty() && lows.back().second >= x)
                lows.pop_back();
            highs.emplace_back(n, x);
            lows.emplace_back(n, x);
            ++n;
            while (highs.front().first <= n - 1 - length)
                highs.pop_front();
            while (lows.front().first <= n - 1 - length)
                lows.pop_front();
            m_length = length;
            return sum / static_cast<double>(length);
        }
        double Range() const
        {
            double high = highs.front().second, low = lows.front().second;
            if (n < m_length) // slots not yet written hold 0
            {
                high = std::max(high, 0.0);
                low = std::min(low, 0.0);
            }
            return high - low;
        }
        int64_t m_length = 0;
    };
    float m_rate;
    int64_t m_length;
    restated::Cascade m_red, m_ir, m_slow, m_fast;
    CWindow m_redWindow, m_irWindow;
    int32_t m_redValue = 0, m_irValue = 0, m_last = 80, m_stable = 0, m_counter = 0;
    float m_output = 80.0f;
};

// What each recorded channel holds, in the block's order: the analog inputs that
// are on, the outputs' monitors, the digital input. The spirometer and resistance
// inputs (their modes' 10 Hz low-pass) and the front ends (dropout hold, the
// low-pass at a quarter of the rate) through their mode's path restated.
std::vector<ExpectedSignal> Mu5Signals(const CSimulatedAcquisitionRig& rig)
{
    const SimulatedRecording& recording = rig.recording;
    std::vector<ExpectedSignal> expected;
    for (int c = 0; c < recording.inputs; ++c)
    {
        if (std::find(recording.inputsOff.begin(), recording.inputsOff.end(), c) != recording.inputsOff.end())
            continue;
        const auto word = [c](uint64_t i) { return CSimulatedMu5Recorder::AnalogWord(c, i); };
        if (c == MU5_S1_INPUT)
            expected.push_back(ExpectedSignal::Constant()); // wired to S1, at rest
        else if (c == MU5_SPO2_INPUT)
        {
            const CAnalogInChannel& input = rig.Device()->GetAnalogChannels()[static_cast<size_t>(c)];
            auto spo2 = std::make_shared<CRestatedMu5Spo2>(
                static_cast<float>(std::max(rig.Device()->GetOversampling(), 1)) * input.GetOutputRate());
            expected.push_back(RestatedValues(word, [spo2](float raw) { return spo2->Step(raw); },
                                              "its words through the SpO2 converter, restated"));
        }
        else if (c == MU5_PULSE_INPUT)
            expected.push_back(ExpectedSignal::Unchecked("a Savitzky-Golay smoother of 301 ms a sample, not restated here"));
        else if (c == MU5_R1_INPUT || c == MU5_R2_INPUT || c == MU5_SPIROMETER_INPUT || c == MU5_RESISTANCE_INPUT)
        {
            const restated::ChannelPath path = PathOfMode(
                rig.Device()->GetAnalogChannels()[static_cast<size_t>(c)], std::max(rig.Device()->GetOversampling(), 1));
            expected.push_back(path.Supported()
                                   ? RestatedPathWords(word, path, "its words through its mode's path, restated")
                                   : ExpectedSignal::Unchecked("its mode's converter is not restated here"));
        }
        else
            expected.push_back(ExpectedSignal::Words([c](uint64_t i) { return CSimulatedMu5Recorder::AnalogWord(c, i); }));
    }
    for (int o = 0; o < recording.outputs; ++o)
        expected.push_back(ExpectedSignal::Constant()); // every output at rest
    for (int d = 0; d < recording.digitalInputs; ++d)
        expected.push_back(ExpectedSignal::Words([](uint64_t i) { return CSimulatedMu5Recorder::DigitalWord(i); }));
    return expected;
}

void BM_Mu5AllChannelsHighestRate(benchmark::State& state)
{
    const CRepetitionGuard guard(state, std::string(__func__) + "/" + std::to_string(state.range(0)));
    if (guard.Skipped())
        return;
    // 100 ms of 25 words a frame at 100 kHz is 500 kB: within the recorder's 1 MiB FIFO.
    constexpr int CHUNK_MS = 100;
    constexpr int CHUNKS = 40; // 4 s of recording
    const int chunkFrames = static_cast<int>(MU5_RATE * CHUNK_MS / 1000);
    for (auto _ : state)
    {
        CSimulatedAcquisitionRig rig(Mu5(state.range(0) == 0));
        if (rig.Start() != 0)
        {
            state.SkipWithError("the simulated MU5 could not be started");
            return;
        }
        // The channels leave out the frames their filters need to settle (the
        // longest settling of the recording's channels).
        int64_t settling = 0;
        for (const CDataChannel* channel : rig.module->GetBlockList().back().GetChannels())
            settling = std::max<int64_t>(settling, channel->GetSettlingCount());
        int64_t target = 0;
        ChunkTimes times;
        if (!rig.RecordChunks(state, CHUNK_MS, CHUNKS, target, [&](int64_t t) { return t + chunkFrames; }, times))
            return;
        const int64_t recorded = rig.module->GetRecordedPointCount();
        const uint32_t words = static_cast<uint32_t>(rig.recorder->GetSubFrameBytes() / 2);
        rig.module->Stop(false);
        const int64_t stored = rig.StoredPerChannel();
        const int channels = rig.recording.Channels();
        if (recorded != target || stored + settling != target || words != static_cast<uint32_t>(channels))
        {
            state.SkipWithError(("frames missing: " + std::to_string(recorded) + " recorded, " +
                                 std::to_string(stored) + " per channel after " + std::to_string(settling) +
                                 " settling, " + std::to_string(words) +
                                 " words a frame")
                                    .c_str());
            return;
        }
        if (!CheckSamplesOrSkip(state, rig, Mu5Signals(rig), 0, std::max(rig.Device()->GetOversampling(), 1)))
            return;
        const double seconds = CHUNKS * CHUNK_MS / 1000.0;
        state.counters["x_real_time"] = seconds / times.stepCpu;
        state.counters["steady_x"] = seconds / 2 / times.SecondHalf();
        state.counters["frames"] = static_cast<double>(recorded);
        state.counters["minor_faults"] = static_cast<double>(times.minorFaults);
        state.counters["channels"] = channels;
        state.counters["samples_per_channel"] = static_cast<double>(stored);
        state.counters["settling_frames"] = static_cast<double>(settling);
    }
}
// Argument 0: every channel; 1: every channel but the pulse and SpO2 inputs.
BENCHMARK(BM_Mu5AllChannelsHighestRate)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    bench::PrintAnchor("bench_mu5",
                       "every sample of every channel against the simulator's documented words through each input's mode "
                       "restated (bench/RecordedSignal.h; the pulse input's smoother is not restated and is named), a "
                       "frame missing refused; no timing anchor: the figure is recorded seconds over CPU seconds, "
                       "against real time");
    AddCounterGoal("", "x_real_time", ">=", 100.0);
    return RunBenchmarksWithToolkit(argc, argv);
}
