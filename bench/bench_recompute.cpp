// Block-wise recomputation of computed channels over a one-hour 16-channel 1 kHz
// block: 16 raw-copy computed channels (slope 2, offset 0.5), one per data channel,
// 57.6 million samples per walk. Times are CPU time of the benchmark's thread
// (page faults included), so a loaded machine does not inflate them.
//
// BM_RecomputeBlockWalkFirst: the first walk of a freshly built block, whose
//   computed channels have never held samples: their memory is touched for the
//   first time. Each repetition builds a new block. Anchors of the same
//   repetition: "plain_ms", a plain loop doing the same arithmetic
//   (out[i] = in[i] x 2 + 0.5 in double, rounded to float, for every sample of
//   every channel) into memory it has written before; "plain_first_ms", the same
//   loop into memory just allocated for it. "x_plain" is the walk's time over
//   plain_ms (goal: at most 2).
// BM_RecomputeBlockWalk: later walks of one block (forced by a changed
//   definition), after one untimed walk: the steady state.
// BM_PlainLoop: the anchor alone, into memory written before.
// BM_RecomputeOneChannel: one channel (3.6 million samples), forced every time.
// Every walk is checked: 16 computed channels of 3.6 million samples each, and
// every sample against the arithmetic done here (VGF_BENCH_SPOIL=1 changes one
// first: the run must fail).
//
// Routines of the function families over the same hour (second fixture, 16 channels):
// BM_RecomputeArithmeticWalk: 16 expression channels (A*2+0.5, A+B, A*B-0.25,
//   (A-B)*0.5 in turn) through the block's walk; "x_plain" is the walk's time over a
//   plain loop doing the same arithmetic in the same repetition.
// BM_RecomputeArithmeticAllCores: the same 16 channels split over 8 blocks of 2
//   channels, walked by 8 threads at once; wall time, samples per second in total.
// BM_RecomputeMixedWalk: expressions, calibration, filters (moving average, window
//   low-pass, notch, EEG band), rates (integral, derivative, beat detector, QRS rate)
//   and spectra (EMG mean frequency, HRV band power, EEG power ratio): per-channel
//   milliseconds as counters, from the walk's own status calls.
// Each checks its channels: counts, and every sample of the arithmetic against the
// same arithmetic done here; the mixed walk's other channels (filters, rates,
// spectra) are checked for their counts only: their rules are not restated here.
#include "computed/BlockRecompute.h"
#include "data/Block.h"

#include <benchmark/benchmark.h>

#include "BenchmarkMain.h"

#include "CpuTime.h"
#include <wx/init.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <thread>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int CHANNEL_COUNT = 16;
constexpr int32_t BLOCK_POINTS = 3600 * 1000; // one hour at 1 kHz
constexpr double SLOPE = 2.0;
constexpr double OFFSET = 0.5;
constexpr int32_t FIRST_COMPUTED = 128;

float Input(int c, int32_t i)
{
    return static_cast<float>(std::sin(0.001 * i + c));
}

CAcquisitionSettings Settings()
{
    CAcquisitionSettings s;
    s.m_ain_settings.assign(CHANNEL_COUNT, CChannelUnitsSettings());
    s.m_analog_used = (uint64_t{1} << CHANNEL_COUNT) - 1;
    s.SetSpeed(1000.0);
    s.m_comp_channels.assign(CHANNEL_COUNT, CCompChannelSettings());
    s.m_comp_settings.assign(CHANNEL_COUNT, CChannelUnitsSettings());
    for (int c = 0; c < CHANNEL_COUNT; ++c)
    {
        s.m_comp_channels[static_cast<size_t>(c)].m_functionType = 0;
        s.m_comp_channels[static_cast<size_t>(c)].m_sourceChannels[0] = c;
        s.m_comp_settings[static_cast<size_t>(c)].SetSlope(SLOPE);
        s.m_comp_settings[static_cast<size_t>(c)].SetOffset(OFFSET);
    }
    return s;
}

// Every sample of `channel` against `expected(i)`, worked out here (see
// bench::CompareAll; `spoil`: the one channel VGF_BENCH_SPOIL=1 changes).
template <typename Expected>
std::string CheckEverySample(const std::string& what, const CDataChannel& channel, bool spoil, Expected expected)
{
    return bench::CompareAll(what, channel.GetSamples(),
                             [&](int64_t i) { return expected(static_cast<int32_t>(i)); }, spoil);
}

struct CFixture
{
    CBlock m_block{0};
    CAcquisitionSettings m_settings = Settings();
    CFixture()
    {
        m_block.GetAcquisitionSettings() = m_settings;
        m_block.CreateChannels();
        for (int c = 0; c < CHANNEL_COUNT; ++c)
        {
            CSampleStore& samples = m_block.FindDataChannel(c)->GetSamplesForWriting();
            samples.resize(BLOCK_POINTS);
            for (int32_t i = 0; i < BLOCK_POINTS; ++i)
                samples[static_cast<size_t>(i)] = Input(c, i);
        }
        m_block.SetPointCount(BLOCK_POINTS);
    }
    const float* Source(int c) { return m_block.FindDataChannel(c)->GetSamples().data(); }

    // Empty when every computed channel holds the whole block with the expected
    // values at a spread of positions; otherwise what is wrong.
    std::string Check()
    {
        for (int c = 0; c < CHANNEL_COUNT; ++c)
        {
            const CDataChannel* out = m_block.FindDataChannel(FIRST_COMPUTED + c);
            if (out == nullptr || out->GetSampleCount() != BLOCK_POINTS)
                return "computed channel " + std::to_string(c) + " does not hold the whole block";
            const std::string fault = CheckEverySample(
                "computed channel " + std::to_string(c), *out, c == CHANNEL_COUNT - 1,
                [c](int32_t i) { return static_cast<float>(Input(c, i) * SLOPE + OFFSET); });
            if (!fault.empty())
                return fault;
        }
        return {};
    }
};

CFixture& SteadyFixture()
{
    static CFixture fixture;
    return fixture;
}

// The anchor: the same arithmetic as a raw-copy channel with slope and offset, in
// the plainest form. Returns the thread CPU seconds it took.
double PlainLoop(CFixture& f, const std::vector<float*>& outputs, double slope, double offset)
{
    const double t0 = ThreadCpuSeconds();
    for (int c = 0; c < CHANNEL_COUNT; ++c)
    {
        const float* in = f.Source(c);
        float* out = outputs[static_cast<size_t>(c)];
        for (int32_t i = 0; i < BLOCK_POINTS; ++i)
            out[i] = static_cast<float>(in[i] * slope + offset);
    }
    benchmark::ClobberMemory();
    return ThreadCpuSeconds() - t0;
}

// Output memory for the plain loop, allocated but not written.
std::vector<std::unique_ptr<float[]>> FreshOutputs()
{
    std::vector<std::unique_ptr<float[]>> outputs;
    for (int c = 0; c < CHANNEL_COUNT; ++c)
        outputs.emplace_back(new float[BLOCK_POINTS]);
    return outputs;
}

std::vector<float*> Pointers(const std::vector<std::unique_ptr<float[]>>& outputs)
{
    std::vector<float*> pointers;
    for (const auto& o : outputs)
        pointers.push_back(o.get());
    return pointers;
}

void BM_RecomputeBlockWalkFirst(benchmark::State& state)
{
    const CRepetitionGuard guard(state, __func__);
    if (guard.Skipped())
        return;
    for (auto _ : state)
    {
        auto f = std::make_unique<CFixture>();
        const double t0 = ThreadCpuSeconds();
        const int32_t result = f->m_block.CalculateComputedChannels(f->m_settings);
        const double walk = ThreadCpuSeconds() - t0;
        state.SetIterationTime(walk);
        const std::string wrong = result == 0 ? f->Check() : "the walk failed";
        if (!wrong.empty())
        {
            state.SkipWithError(wrong.c_str());
            return;
        }
        // Slope and offset read at run time, as the walk reads them.
        const double slope = f->m_settings.m_comp_settings[0].GetSlope();
        const double offset = f->m_settings.m_comp_settings[0].GetOffset();
        const auto outputs = FreshOutputs();
        const double plainFirst = PlainLoop(*f, Pointers(outputs), slope, offset);
        const double plain = PlainLoop(*f, Pointers(outputs), slope, offset);
        state.counters["walk_ms"] = walk * 1000.0;
        state.counters["plain_ms"] = plain * 1000.0;
        state.counters["plain_first_ms"] = plainFirst * 1000.0;
        state.counters["x_plain"] = walk / plain;
        state.counters["samples"] = static_cast<double>(BLOCK_POINTS) * CHANNEL_COUNT;
    }
}
BENCHMARK(BM_RecomputeBlockWalkFirst)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_RecomputeBlockWalk(benchmark::State& state)
{
    CFixture& f = SteadyFixture();
    double p = 0.0;
    // A changed parameter of every definition: each channel is recomputed.
    auto walk = [&] {
        p += 1.0;
        for (CCompChannelSettings& d : f.m_settings.m_comp_channels)
            d.SetParameter(1, p);
        return f.m_block.CalculateComputedChannels(f.m_settings);
    };
    walk(); // the first walk is BM_RecomputeBlockWalkFirst's
    for (auto _ : state)
    {
        const double t0 = ThreadCpuSeconds();
        benchmark::DoNotOptimize(walk());
        state.SetIterationTime(ThreadCpuSeconds() - t0);
    }
    const std::string wrong = f.Check();
    if (!wrong.empty())
        state.SkipWithError(wrong.c_str());
    state.SetItemsProcessed(state.iterations() * int64_t{BLOCK_POINTS} * CHANNEL_COUNT);
}
BENCHMARK(BM_RecomputeBlockWalk)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PlainLoop(benchmark::State& state)
{
    CFixture& f = SteadyFixture();
    const auto outputs = FreshOutputs();
    const std::vector<float*> pointers = Pointers(outputs);
    PlainLoop(f, pointers, SLOPE, OFFSET); // its memory written once before
    for (auto _ : state)
        state.SetIterationTime(PlainLoop(f, pointers, f.m_settings.m_comp_settings[0].GetSlope(),
                                         f.m_settings.m_comp_settings[0].GetOffset()));
    state.SetItemsProcessed(state.iterations() * int64_t{BLOCK_POINTS} * CHANNEL_COUNT);
}
BENCHMARK(BM_PlainLoop)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_RecomputeOneChannel(benchmark::State& state)
{
    CFixture& f = SteadyFixture();
    std::array<CSampleStore*, 256> table{};
    table[0] = &f.m_block.FindDataChannel(0)->GetSamplesForWriting();
    std::array<uint64_t, 4> changed{};
    std::array<int32_t, 256> delays{};
    CMarkList marks;
    CGazePointData gaze;
    CComputedDataChannel channel(FIRST_COMPUTED);
    channel.InitCalibration(f.m_settings.m_comp_settings[0], FIRST_COMPUTED);
    CCompChannelSettings definition = f.m_settings.m_comp_channels[0];
    for (auto _ : state)
    {
        CComputedChannelJob job{channel, definition, f.m_settings, table, changed, BLOCK_POINTS, delays, marks, gaze};
        benchmark::DoNotOptimize(RecalculateComputedChannel(job, true));
        benchmark::ClobberMemory();
    }
    const std::string wrong =
        channel.GetSampleCount() != BLOCK_POINTS
            ? "the channel holds " + std::to_string(channel.GetSampleCount()) + " samples"
            : CheckEverySample("the channel", channel, true,
                               [](int32_t i) { return static_cast<float>(Input(0, i) * SLOPE + OFFSET); });
    if (!wrong.empty())
        state.SkipWithError(wrong.c_str());
    state.SetItemsProcessed(state.iterations() * int64_t{BLOCK_POINTS});
}
BENCHMARK(BM_RecomputeOneChannel)->Unit(benchmark::kMillisecond);

// ---- the function families

// One block of `count` data channels (inputs first..first+count-1 of Input) with one
// computed channel per definition; the definitions use local channel numbers.
struct CFamilyFixture
{
    CBlock m_block{0};
    CAcquisitionSettings m_settings;
    int m_first;
    int m_count;
    CFamilyFixture(int first, int count, const std::vector<CCompChannelSettings>& definitions) : m_first(first), m_count(count)
    {
        CAcquisitionSettings& s = m_settings;
        s.m_ain_settings.assign(static_cast<size_t>(count), CChannelUnitsSettings());
        s.m_analog_used = (uint64_t{1} << count) - 1;
        s.SetSpeed(1000.0);
        s.m_comp_channels = definitions;
        s.m_comp_settings.assign(definitions.size(), CChannelUnitsSettings());
        m_block.GetAcquisitionSettings() = s;
        m_block.CreateChannels();
        for (int c = 0; c < count; ++c)
        {
            CSampleStore& samples = m_block.FindDataChannel(c)->GetSamplesForWriting();
            samples.resize(BLOCK_POINTS);
            for (int32_t i = 0; i < BLOCK_POINTS; ++i)
                samples[static_cast<size_t>(i)] = Input(first + c, i);
        }
        m_block.SetPointCount(BLOCK_POINTS);
    }
    // A changed parameter 4 (unused by these functions) forces every channel.
    int32_t Walk(const CStatusText& status = {})
    {
        for (CCompChannelSettings& d : m_settings.m_comp_channels)
            d.SetParameter(4, d.GetParameter(4) + 1.0);
        return m_block.CalculateComputedChannels(m_settings, status);
    }
};

CCompChannelSettings Definition(int32_t type, int32_t sub, std::initializer_list<int32_t> sources,
                                const wchar_t* expression = L"A", std::initializer_list<double> parameters = {},
                                std::vector<double> extra = {})
{
    CCompChannelSettings d;
    d.m_functionType = type;
    d.m_functionOption = sub;
    int k = 0;
    for (int32_t s : sources)
        d.m_sourceChannels[k++] = s;
    d.m_expression = expression;
    int n = 1;
    for (double p : parameters)
        d.SetParameter(n++, p);
    d.m_extraParameters = std::move(extra);
    return d;
}

// The arithmetic of expression channel k (sources k and k+1 of the block).
constexpr const wchar_t* ARITHMETIC[] = {L"A*2+0.5", L"A+B", L"A*B-0.25", L"(A-B)*0.5"};
double Arithmetic(int k, double a, double b)
{
    switch (k % 4)
    {
    case 0: return a * 2 + 0.5;
    case 1: return a + b;
    case 2: return a * b - 0.25;
    default: return (a - b) * 0.5;
    }
}

std::vector<CCompChannelSettings> ArithmeticDefinitions(int count)
{
    std::vector<CCompChannelSettings> d;
    for (int k = 0; k < count; ++k)
        d.push_back(Definition(6, 0, {k, (k + 1) % count}, ARITHMETIC[k % 4]));
    return d;
}

// The plain loop of the arithmetic channels of a fixture; thread CPU seconds.
double PlainArithmetic(CFamilyFixture& f, std::vector<std::vector<float>>& out)
{
    out.resize(static_cast<size_t>(f.m_count));
    for (auto& o : out)
        o.resize(BLOCK_POINTS);
    const double t0 = ThreadCpuSeconds();
    for (int k = 0; k < f.m_count; ++k)
    {
        const float* a = f.m_block.FindDataChannel(k)->GetSamples().data();
        const float* b = f.m_block.FindDataChannel((k + 1) % f.m_count)->GetSamples().data();
        float* o = out[static_cast<size_t>(k)].data();
        switch ((f.m_first + k) % 4)
        {
        case 0: for (int32_t i = 0; i < BLOCK_POINTS; ++i) o[i] = static_cast<float>(a[i] * 2.0 + 0.5); break;
        case 1: for (int32_t i = 0; i < BLOCK_POINTS; ++i) o[i] = static_cast<float>(static_cast<double>(a[i]) + b[i]); break;
        case 2: for (int32_t i = 0; i < BLOCK_POINTS; ++i) o[i] = static_cast<float>(static_cast<double>(a[i]) * b[i] - 0.25); break;
        default: for (int32_t i = 0; i < BLOCK_POINTS; ++i) o[i] = static_cast<float>((static_cast<double>(a[i]) - b[i]) * 0.5); break;
        }
    }
    benchmark::ClobberMemory();
    return ThreadCpuSeconds() - t0;
}

// Empty when every computed channel of the fixture holds the block with the
// arithmetic's values (computed here from the inputs) at a spread of positions.
std::string CheckArithmetic(CFamilyFixture& f)
{
    for (int k = 0; k < f.m_count; ++k)
    {
        const CDataChannel* out = f.m_block.FindDataChannel(FIRST_COMPUTED + k);
        if (out == nullptr || out->GetSampleCount() != BLOCK_POINTS)
            return "arithmetic channel " + std::to_string(k) + " does not hold the whole block";
        const int b = (k + 1) % f.m_count;
        const std::string fault =
            CheckEverySample("arithmetic channel " + std::to_string(k), *out, k == f.m_count - 1, [&](int32_t i) {
                return static_cast<float>(Arithmetic(f.m_first + k, Input(f.m_first + k, i), Input(f.m_first + b, i)));
            });
        if (!fault.empty())
            return fault;
    }
    return {};
}

void BM_RecomputeArithmeticWalk(benchmark::State& state)
{
    const CRepetitionGuard guard(state, __func__);
    if (guard.Skipped())
        return;
    static CFamilyFixture f(0, CHANNEL_COUNT, ArithmeticDefinitions(CHANNEL_COUNT));
    std::vector<std::vector<float>> plainOut;
    f.Walk();
    PlainArithmetic(f, plainOut); // both write memory they wrote before
    for (auto _ : state)
    {
        const double t0 = ThreadCpuSeconds();
        const int32_t result = f.Walk();
        const double walk = ThreadCpuSeconds() - t0;
        state.SetIterationTime(walk);
        const std::string wrong = result == 0 ? CheckArithmetic(f) : "the walk failed";
        if (!wrong.empty())
        {
            state.SkipWithError(wrong.c_str());
            return;
        }
        const double plain = PlainArithmetic(f, plainOut);
        state.counters["walk_ms"] = walk * 1000.0;
        state.counters["plain_ms"] = plain * 1000.0;
        state.counters["x_plain"] = walk / plain;
        state.counters["Msamples_per_s"] = BLOCK_POINTS * double{CHANNEL_COUNT} / walk / 1e6;
    }
}
BENCHMARK(BM_RecomputeArithmeticWalk)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_RecomputeArithmeticAllCores(benchmark::State& state)
{
    const CRepetitionGuard guard(state, __func__);
    if (guard.Skipped())
        return;
    static constexpr int THREADS = 8;
    static constexpr int PER_BLOCK = CHANNEL_COUNT / THREADS;
    static std::vector<std::unique_ptr<CFamilyFixture>> parts = [] {
        std::vector<std::unique_ptr<CFamilyFixture>> p;
        for (int t = 0; t < THREADS; ++t)
        {
            // Expressions k of the 16-channel set, each on its own inputs.
            std::vector<CCompChannelSettings> d;
            for (int k = 0; k < PER_BLOCK; ++k)
                d.push_back(Definition(6, 0, {k, (k + 1) % PER_BLOCK}, ARITHMETIC[(t * PER_BLOCK + k) % 4]));
            p.push_back(std::make_unique<CFamilyFixture>(t * PER_BLOCK, PER_BLOCK, d));
        }
        return p;
    }();
    for (auto& part : parts)
        part->Walk();
    for (auto _ : state)
    {
        std::vector<int32_t> results(THREADS, -1);
        const auto t0 = std::chrono::steady_clock::now();
        std::vector<std::thread> threads;
        for (int t = 0; t < THREADS; ++t)
            threads.emplace_back([&, t] { results[static_cast<size_t>(t)] = parts[static_cast<size_t>(t)]->Walk(); });
        for (std::thread& t : threads)
            t.join();
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(wall);
        for (int t = 0; t < THREADS; ++t)
        {
            const std::string wrong = results[static_cast<size_t>(t)] == 0 ? CheckArithmetic(*parts[static_cast<size_t>(t)]) : "a walk failed";
            if (!wrong.empty())
            {
                state.SkipWithError(wrong.c_str());
                return;
            }
        }
        state.counters["Msamples_per_s"] = BLOCK_POINTS * double{CHANNEL_COUNT} / wall / 1e6;
        state.counters["threads"] = THREADS;
    }
}
BENCHMARK(BM_RecomputeArithmeticAllCores)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_RecomputeMixedWalk(benchmark::State& state)
{
    const CRepetitionGuard guard(state, __func__);
    if (guard.Skipped())
        return;
    struct CNamed
    {
        const char* name;
        CCompChannelSettings definition;
    };
    const std::vector<CNamed> channels = {
        {"expr_A*2+0.5", Definition(6, 0, {0}, L"A*2+0.5")},
        {"expr_A+B", Definition(6, 0, {1, 2}, L"A+B")},
        {"expr_sqrt", Definition(6, 0, {2}, L"sqrt(abs(A))+T")},
        {"calibration_curve", Definition(5, 5, {3}, L"A", {}, {-1.0, 0.0, 1.0, -10.0, 0.0, 10.0})},
        {"moving_average_51", Definition(8, 0, {4}, L"A", {0.0, 0.0, 51.0, 0.0})},
        {"low_pass_101", Definition(7, 0, {5}, L"A", {40.0, 0.0, 101.0, 0.0})},
        {"notch_50", Definition(7, 1, {6}, L"A", {50.0, 1.0, 1.0, 0.0})},
        {"eeg_alpha_filter", Definition(12, 0, {7}, L"A", {0.0, 0.0, 0.0, 0.0})},
        {"integral", Definition(2, 0, {8}, L"A", {0.0, 0.0, 0.0, 0.0})},
        {"derivative", Definition(3, 0, {9})},
        {"beat_detector", Definition(11, 8, {10})},
        {"qrs_rate", Definition(11, 9, {11}, L"A", {0.5, 0.2, 0.0, 0.0})},
        {"ecg_lead_III", Definition(11, 0, {12, 13})},
        {"emg_mean_frequency", Definition(25, 5, {13}, L"A", {250.0, 0.0, 0.0, 0.0})},
        {"hrv_lf_power", Definition(11, 5, {14}, L"A", {0.5, 0.2, 0.0, 0.0})},
        {"eeg_power_ratio", Definition(12, 16, {15}, L"A", {1.0, 2.0, 0.0, 0.0})},
    };
    std::vector<CCompChannelSettings> definitions;
    for (const CNamed& c : channels)
        definitions.push_back(c.definition);
    static std::unique_ptr<CFamilyFixture> f;
    f = std::make_unique<CFamilyFixture>(0, CHANNEL_COUNT, definitions);
    for (auto _ : state)
    {
        // The walk announces each channel before computing it, and the end.
        std::vector<double> marks;
        const double t0 = ThreadCpuSeconds();
        const int32_t result = f->Walk([&marks](const wxString&) { marks.push_back(ThreadCpuSeconds()); });
        const double walk = ThreadCpuSeconds() - t0;
        state.SetIterationTime(walk);
        if (result != 0 || marks.size() != channels.size() + 1)
        {
            state.SkipWithError("the walk failed");
            return;
        }
        for (size_t k = 0; k < channels.size(); ++k)
        {
            const CDataChannel* out = f->m_block.FindDataChannel(FIRST_COMPUTED + static_cast<int>(k));
            if (out == nullptr || out->GetSampleCount() != BLOCK_POINTS)
            {
                state.SkipWithError((std::string(channels[k].name) + " does not hold the whole block").c_str());
                return;
            }
            state.counters[std::string(channels[k].name) + "_ms"] = (marks[k + 1] - marks[k]) * 1000.0;
        }
        // The first expression against its arithmetic done here, every sample.
        const std::string wrong =
            CheckEverySample("the first expression", *f->m_block.FindDataChannel(FIRST_COMPUTED), true,
                             [](int32_t i) { return static_cast<float>(Input(0, i) * 2.0 + 0.5); });
        if (!wrong.empty())
        {
            state.SkipWithError(wrong.c_str());
            return;
        }
        state.counters["Msamples_per_s"] = BLOCK_POINTS * double{CHANNEL_COUNT} / walk / 1e6;
    }
    f.reset();
}
BENCHMARK(BM_RecomputeMixedWalk)->Iterations(1)->Repetitions(2)->UseManualTime()->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    bench::PrintAnchor("bench_recompute",
                       "every sample of the arithmetic channels against the same arithmetic done here (the mixed walk's "
                       "filters, rates and spectra by their counts only); timed beside a plain loop of the same "
                       "arithmetic into memory written before and just allocated, in the same repetition");
    AddCounterGoal("", "x_plain", "<=", 2.0);
    wxInitializer init;
    return RunInitialisedBenchmarks(argc, argv);
}
