// The live spectrum of the spectrum window: 16 channels recorded at 10 kHz, each
// analysed in 4096-point segments from its online ring (the newest whole
// segments of a one-second live window, two per channel), refreshed ten times a
// second. One iteration is one refresh of all 16 channels; the share of one core
// is the thread CPU time of a refresh times ten refreshes per second.
// Goal: under 25 % of one core.
//
// The run checks its work: every channel's spectrum has 2048 bins with its peak at
// the bin of that channel's tone (the bins' values are not compared: the live
// window's segment rule is not restated here).
#include "CpuTime.h"
#include "ToolkitMain.h"

#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{
constexpr int CHANNELS = 16;
constexpr float RATE = 10000.0f;
constexpr int SEGMENT = 4096;
constexpr int RING = 20000;          // two seconds of ring
constexpr int WINDOW = 10000;        // one second shown live
constexpr int REFRESHES_PER_SECOND = 10;
// Just above 4096 samples, so truncation gives exactly 4096.
constexpr float SEGMENT_SECONDS = (SEGMENT + 0.5f) / RATE;

struct CLiveChannels
{
    CChannelUnitsSettings settings;
    std::vector<std::unique_ptr<CDisplayRing>> rings;
    std::vector<std::unique_ptr<CDisplayChannel>> channels;

    CLiveChannels()
    {
        settings.SetTop(1.0);
        settings.SetBottom(-1.0);
        for (int c = 0; c < CHANNELS; ++c)
        {
            auto ring = std::make_unique<CDisplayRing>();
            // Channel c carries a tone at bin 100 + 50 c of the 4096-point segment.
            const double bin = 100.0 + 50.0 * c;
            for (int i = 0; i < RING; ++i)
                ring->push_back(static_cast<float>(std::sin(2.0 * M_PI * bin * i / SEGMENT)));
            auto channel = std::make_unique<CDisplayChannel>(static_cast<unsigned>(c), DISPLAY_KIND_ANALOG, &settings);
            channel->AttachOnlineBuffer(ring.get(), WINDOW, RING, nullptr);
            rings.push_back(std::move(ring));
            channels.push_back(std::move(channel));
        }
        CDisplayState& state = DisplayState();
        state.m_sampling_rate = RATE;
        state.m_num_data_points = WINDOW;
        state.m_buffer_size = RING;
        state.m_buffer_start_index = RING - WINDOW / 2;   // the window wraps the ring's end
        state.m_num_online_points = WINDOW;
    }
};

void BM_LiveSpectrum16Channels(benchmark::State& state)
{
    CLiveChannels live;
    std::vector<std::vector<double>> spectra(CHANNELS);
    double cpu = 0.0;
    int64_t refreshes = 0;
    for (auto _ : state)
    {
        const double start = ThreadCpuSeconds();
        for (int c = 0; c < CHANNELS; ++c)
            live.channels[static_cast<size_t>(c)]->CalculateOnlineFFT(spectra[static_cast<size_t>(c)], SEGMENT_SECONDS,
                                                                       false);
        const double used = ThreadCpuSeconds() - start;
        cpu += used;
        ++refreshes;
        state.SetIterationTime(used);
        benchmark::DoNotOptimize(spectra.data());
    }
    for (int c = 0; c < CHANNELS; ++c)
    {
        const std::vector<double>& s = spectra[static_cast<size_t>(c)];
        // VGF_BENCH_SPOIL=1 moves the peak as read (the check must catch it).
        const double peak = bench::SpoiltCount(static_cast<size_t>(std::max_element(s.begin(), s.end()) - s.begin()));
        if (s.size() != SEGMENT / 2 || peak != 100 + 50 * c)
        {
            state.SkipWithError("a spectrum is missing or its peak is in the wrong bin");
            return;
        }
    }
    const double share = cpu / static_cast<double>(refreshes) * REFRESHES_PER_SECOND;
    state.counters["core_share_pct"] = share * 100.0;
    state.counters["channels"] = CHANNELS;
    state.counters["bins"] = SEGMENT / 2;
    std::printf("live spectrum: %d channels at %.0f Hz, %d-point segments, %d refreshes/s: %.2f %% of one core "
                "(goal under 25 %%)\n",
                CHANNELS, static_cast<double>(RATE), SEGMENT, REFRESHES_PER_SECOND, share * 100.0);
}
BENCHMARK(BM_LiveSpectrum16Channels)->UseManualTime()->Unit(benchmark::kMillisecond);
}   // namespace

int main(int argc, char** argv)
{
    AddCounterGoal("", "core_share_pct", "<", 25.0, "percent of a core");
    return RunBenchmarksWithToolkit(argc, argv);
}
