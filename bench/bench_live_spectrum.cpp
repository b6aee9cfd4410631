// The live spectrum of the spectrum window: 16 channels recorded at 10 kHz, each
// analysed in 4096-point segments from its online ring (the newest whole
// segments of a one-second live window, two per channel), refreshed ten times a
// second. One iteration is one refresh of all 16 channels; the share of one core
// is the thread CPU time of a refresh times ten refreshes per second.
// Goal: under 25 % of one core.
//
// The run checks its work: every bin of every channel's spectrum against a plain
// DFT worked out here by the live window's documented rule: the newest whole
// 4096-sample segments of the one-second window (two, across the ring's end), each
// Blackman-windowed (0.42 - 0.5 cos(2 pi i / n) + 0.08 cos(4 pi i / n)) and
// transformed with every bin times 2 / n, bin k the mean over the segments of
// (re^2 + im^2) / 2; and the peak at the bin of the tone.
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

// The spectrum of one channel by that rule, from the samples of its ring (the
// window starts at ring position RING - WINDOW / 2 and wraps), in a plain DFT.
std::vector<double> PlainSpectrum(const CDisplayRing& ring)
{
    const int whole = WINDOW / SEGMENT * SEGMENT;
    const int first = RING - WINDOW / 2 + (WINDOW - whole);
    std::vector<double> cosines(SEGMENT), sines(SEGMENT), window(SEGMENT), x(SEGMENT);
    for (int i = 0; i < SEGMENT; ++i)
    {
        cosines[static_cast<size_t>(i)] = std::cos(2.0 * M_PI * i / SEGMENT);
        sines[static_cast<size_t>(i)] = std::sin(2.0 * M_PI * i / SEGMENT);
        window[static_cast<size_t>(i)] =
            0.42 - 0.5 * std::cos(2.0 * M_PI * i / SEGMENT) + 0.08 * std::cos(4.0 * M_PI * i / SEGMENT);
    }
    const int segments = whole / SEGMENT;
    std::vector<double> bins(SEGMENT / 2, 0.0);
    for (int s = 0; s < segments; ++s)
    {
        for (int i = 0; i < SEGMENT; ++i)
            x[static_cast<size_t>(i)] =
                window[static_cast<size_t>(i)] * ring[static_cast<size_t>((first + s * SEGMENT + i) % RING)];
        for (int k = 0; k < SEGMENT / 2; ++k)
        {
            double re = 0.0, im = 0.0;
            for (int i = 0, at = 0; i < SEGMENT; ++i, at = (at + k) % SEGMENT)
            {
                re += x[static_cast<size_t>(i)] * cosines[static_cast<size_t>(at)];
                im -= x[static_cast<size_t>(i)] * sines[static_cast<size_t>(at)];
            }
            re *= 2.0 / SEGMENT;
            im *= 2.0 / SEGMENT;
            bins[static_cast<size_t>(k)] += (re * re + im * im) / 2.0 / segments;
        }
    }
    return bins;
}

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
        const auto peak = std::max_element(s.begin(), s.end()) - s.begin();
        if (s.size() != SEGMENT / 2 || peak != 100 + 50 * c)
        {
            state.SkipWithError("a spectrum is missing or its peak is in the wrong bin");
            return;
        }
        // Every bin, within the rounding of the transform (VGF_BENCH_SPOIL=1 changes
        // the first channel's middle bin as it is read: the check must catch it).
        const std::vector<double> expected = PlainSpectrum(*live.rings[static_cast<size_t>(c)]);
        const double top = *std::max_element(expected.begin(), expected.end());
        if (const std::string wrong = bench::CompareAll(
                "channel " + std::to_string(c + 1) + " spectrum", s,
                [&](int64_t k) { return expected[static_cast<size_t>(k)]; }, c == 0, 1e-12 * top, 1e-6);
            !wrong.empty())
        {
            state.SkipWithError(wrong.c_str());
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
    bench::PrintAnchor("bench_live_spectrum",
                       "every bin of every channel's spectrum against a plain DFT worked out here by the live window's "
                       "documented rule, the peak at the tone's bin; no timing anchor: the figure is a share of a core "
                       "at ten refreshes a second");
    AddCounterGoal("", "core_share_pct", "<", 25.0, "percent of a core");
    return RunBenchmarksWithToolkit(argc, argv);
}
