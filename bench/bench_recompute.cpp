// Block-wise recomputation of computed channels over a one-hour 16-channel 1 kHz
// block. Reported as samples per second ("items_per_second"); the goal is at least
// 50 million per second on one core.
//
// BM_RecomputeOneChannel: one raw-copy computed channel with slope and offset,
// forced every iteration (3.6 million samples).
// BM_RecomputeBlockWalk: the block's walk over 16 raw-copy computed channels, one
// per data channel, forced by a changed definition every iteration (57.6 million
// samples).
#include "computed/BlockRecompute.h"
#include "data/Block.h"

#include <benchmark/benchmark.h>
#include <wx/init.h>

#include <cmath>

namespace
{
constexpr int CHANNEL_COUNT = 16;
constexpr int32_t BLOCK_POINTS = 3600 * 1000; // one hour at 1 kHz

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
        s.m_comp_settings[static_cast<size_t>(c)].SetSlope(2.0);
        s.m_comp_settings[static_cast<size_t>(c)].SetOffset(0.5);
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
                samples[static_cast<size_t>(i)] = static_cast<float>(std::sin(0.001 * i + c));
        }
        m_block.SetPointCount(BLOCK_POINTS);
    }
};

CFixture& Fixture()
{
    static CFixture fixture;
    return fixture;
}

void BM_RecomputeOneChannel(benchmark::State& state)
{
    CFixture& f = Fixture();
    std::array<CSampleStore*, 256> table{};
    table[0] = &f.m_block.FindDataChannel(0)->GetSamplesForWriting();
    std::array<uint64_t, 4> changed{};
    std::array<int32_t, 256> delays{};
    CMarkList marks;
    CGazePointData gaze;
    CComputedDataChannel channel(128);
    channel.InitCalibration(f.m_settings.m_comp_settings[0], 128);
    CCompChannelSettings definition = f.m_settings.m_comp_channels[0];
    for (auto _ : state)
    {
        CComputedChannelJob job{channel, definition, f.m_settings, table, changed, BLOCK_POINTS, delays, marks, gaze};
        benchmark::DoNotOptimize(RecalculateComputedChannel(job, true));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t{BLOCK_POINTS});
}
BENCHMARK(BM_RecomputeOneChannel)->Unit(benchmark::kMillisecond);

void BM_RecomputeBlockWalk(benchmark::State& state)
{
    CFixture& f = Fixture();
    double p = 0.0;
    for (auto _ : state)
    {
        // A changed parameter of every definition: each channel is recomputed.
        p += 1.0;
        for (CCompChannelSettings& d : f.m_settings.m_comp_channels)
            d.SetParameter(1, p);
        benchmark::DoNotOptimize(f.m_block.CalculateComputedChannels(f.m_settings));
    }
    state.SetItemsProcessed(state.iterations() * int64_t{BLOCK_POINTS} * CHANNEL_COUNT);
}
BENCHMARK(BM_RecomputeBlockWalk)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    wxInitializer init;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
