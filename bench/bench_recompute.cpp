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
// sample values against the arithmetic done here.
#include "computed/BlockRecompute.h"
#include "data/Block.h"

#include <benchmark/benchmark.h>

#include "CpuTime.h"
#include <wx/init.h>

#include <cmath>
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
            for (int32_t i = 0; i < BLOCK_POINTS; i += 99991)
                if (out->GetSample(i) != static_cast<float>(Input(c, i) * SLOPE + OFFSET))
                    return "computed channel " + std::to_string(c) + " has a wrong sample at " + std::to_string(i);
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
    if (channel.GetSampleCount() != BLOCK_POINTS || channel.GetSample(7) != static_cast<float>(Input(0, 7) * SLOPE + OFFSET))
        state.SkipWithError("the channel does not hold the expected samples");
    state.SetItemsProcessed(state.iterations() * int64_t{BLOCK_POINTS});
}
BENCHMARK(BM_RecomputeOneChannel)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    wxInitializer init;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
