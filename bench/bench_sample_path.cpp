// The recording sample path for 16 analog channels: each raw 16-bit word goes through
// its hardware channel (units converter, anti-aliasing filter, running sum); each
// output sample (TakeAverage) goes through CDataChannel::RecordSample (calibration,
// buffer file, sample store, display ring). The buffer files go to a temporary folder
// that is removed afterwards.
//
// Counters: "samples" = output samples recorded into data channels per second (all
// channels together), "raw_samples" = raw words added to hardware channels per second.
// The argument is the oversampling factor: 1 leaves the anti-aliasing filter as a
// pass-through, 4 runs a designed low-pass on every raw word.
//
// BM_Record*: the data channels alone, 16 channels with buffer file and display
// ring, fed one sample at a time (RecordSample, as frames that need per-frame work
// are) or in runs of 1024 frames per channel (RecordSamples, as the chart step
// records plain frames). "First" is one recording of 2^20 frames into new channels
// (fresh stores and files; CPU time of the thread); the others are later recordings
// into the same channels, which keep their stores' memory. Every recording is
// checked: each channel holds every frame, and every sample its value (VGF_BENCH_SPOIL=1
// changes one as it is read: the run must fail): for BM_Record* the value it was
// given, for BM_SamplePath its raw words through the path restated from its
// documented design (bench/RestatedFilters.h: the default mode's -5 .. 5 V over
// the 16 bits, the Bessel low-pass at 1 / (2 x oversampling) of the raw rate, a
// pass-through at 1, the mean of each output's words), then the calibration.
#include <benchmark/benchmark.h>

#include "BenchmarkMain.h"
#include "CpuTime.h"
#include "RecordedSignal.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <filesystem>
#include <memory>
#include <algorithm>
#include <random>
#include <vector>

#include "channels/ChannelUnitsSettings.h"
#include "channels/DataChannel.h"
#include "channels/HardwareChannel.h"
#include "../tests/support/TempDir.h"

namespace
{
constexpr int CHANNELS = 16;
constexpr int FRAMES_PER_ITERATION = 1024;
constexpr int DISPLAY_LENGTH = 10000;
// Channels are restarted (files closed, stores emptied) after this many frames so the
// run stays within memory and disk whatever its length.
constexpr int64_t FRAMES_PER_RECORDING = 1 << 20;

// The tests' temporary folder serves here too: created fresh, removed with its files.
wxString FolderText(const CTempDir& folder)
{
    return wxString::FromUTF8(folder.Str());
}

using CChannels = std::array<std::unique_ptr<CDataChannel>, CHANNELS>;

// Opens the channels' buffer files in the folder and sets up their display rings.
void StartRecording(CChannels& channels, const CTempDir& folder)
{
    for (auto& channel : channels)
    {
        channel->OpenBufferFile(FolderText(folder));
        channel->SetupDisplayRing(DISPLAY_LENGTH, 0);
    }
}

// Ends the channels' recording; false when a channel does not hold all `frames`.
bool FinishRecording(CChannels& channels, int64_t frames)
{
    bool complete = true;
    for (auto& channel : channels)
    {
        complete = complete && channel->GetSampleCount() == frames;
        int index = 0;
        channel->SetDisplayDataSize(index);
    }
    return complete;
}

struct CRecorder
{
    explicit CRecorder(int oversampling) : m_oversampling(oversampling)
    {
        // A signal with noise, so neither the filter nor the conversion sees constants.
        std::mt19937 random(42);
        std::normal_distribution<double> noise(0.0, 300.0);
        m_raw.resize(4096);
        for (size_t i = 0; i < m_raw.size(); ++i)
        {
            const double v = 32768.0 + 20000.0 * std::sin(0.01 * static_cast<double>(i)) + noise(random);
            m_raw[i] = static_cast<uint16_t>(std::clamp(v, 0.0, 65535.0));
        }
        for (int c = 0; c < CHANNELS; ++c)
        {
            m_hardware[c] = std::make_unique<CHardwareChannel>();
            m_hardware[c]->SetSampling(static_cast<float>(oversampling), 1000.0f, 0);
            CChannelUnitsSettings settings;
            settings.SetSlope(Slope(c));
            settings.SetOffset(Offset(c));
            settings.AttachHardwareChannel(m_hardware[c].get());
            m_data[c] = std::make_unique<CDataChannel>(c);
            m_data[c]->InitCalibration(settings, c);
            m_paths.push_back(PathOfMode(*m_hardware[c], oversampling));
        }
        Start();
    }

    static double Slope(int c) { return 1.5 + c; }
    static double Offset(int c) { return -0.25 * c; }

    void Start()
    {
        StartRecording(m_data, m_folder);
        m_frames = 0;
        m_pos = 0;
        m_startRaw = m_rawIndex;
    }

    // Every channel holds every frame of this recording, each sample its words
    // through the restated path (whose state runs on from the last recording, as
    // the hardware channels' does) and the calibration; the first difference in
    // m_fault. Compared before the recording ends, which empties the stores.
    bool Finish()
    {
        std::vector<double> expected(static_cast<size_t>(m_frames));
        for (int c = 0; c < CHANNELS && m_fault.empty(); ++c)
        {
            if (m_data[c]->GetSampleCount() != m_frames)
                break;
            for (int64_t f = 0; f < m_frames; ++f)
            {
                double sum = 0.0;
                for (int k = 0; k < m_oversampling; ++k)
                {
                    const size_t at = (m_startRaw + static_cast<size_t>((f * CHANNELS + c) * m_oversampling + k)) &
                                      (m_raw.size() - 1);
                    sum += m_paths[static_cast<size_t>(c)].Step(static_cast<float>(m_raw[at]));
                }
                const float mean = static_cast<float>(sum / m_oversampling);
                expected[static_cast<size_t>(f)] = static_cast<float>(mean * Slope(c) + Offset(c));
            }
            // Float rounding of values up to 5 x 16.5 V, and of the filter's input.
            m_fault = bench::CompareAll("channel " + std::to_string(c), m_data[c]->GetSamples(),
                                        [&](int64_t i) { return expected[static_cast<size_t>(i)]; }, c == CHANNELS - 1,
                                        1e-5, 1e-6);
        }
        if (!FinishRecording(m_data, m_frames) && m_fault.empty())
            m_fault = "a channel lost samples";
        return m_fault.empty();
    }

    float RunFrames(int frames)
    {
        float last = 0.0f;
        for (int f = 0; f < frames; ++f)
        {
            for (int c = 0; c < CHANNELS; ++c)
            {
                CHardwareChannel& hardware = *m_hardware[c];
                for (int k = 0; k < m_oversampling; ++k)
                {
                    hardware.AddSample(m_raw[m_rawIndex]);
                    m_rawIndex = (m_rawIndex + 1) & (m_raw.size() - 1);
                }
                const auto value = static_cast<float>(hardware.TakeAverage());
                last = m_data[c]->RecordSample(value, m_pos);
            }
            if (++m_pos == DISPLAY_LENGTH)
                m_pos = 0;
        }
        m_frames += frames;
        return last;
    }

    bool Full() const { return m_frames >= FRAMES_PER_RECORDING; }

    CTempDir m_folder;
    int m_oversampling;
    std::vector<uint16_t> m_raw;
    size_t m_rawIndex = 0;
    size_t m_startRaw = 0; // m_rawIndex at the recording's start
    std::array<std::unique_ptr<CHardwareChannel>, CHANNELS> m_hardware;
    std::vector<restated::ChannelPath> m_paths;
    CChannels m_data;
    int64_t m_frames = 0;
    int m_pos = 0;
    std::string m_fault;
};

void BM_SamplePath(benchmark::State& state)
{
    const int oversampling = static_cast<int>(state.range(0));
    CRecorder recorder(oversampling);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(recorder.RunFrames(FRAMES_PER_ITERATION));
        if (recorder.Full())
        {
            state.PauseTiming();
            recorder.Finish();
            recorder.Start();
            state.ResumeTiming();
        }
    }
    if (!recorder.Finish())
        state.SkipWithError(recorder.m_fault.c_str());
    const double samples = static_cast<double>(state.iterations()) * FRAMES_PER_ITERATION * CHANNELS;
    state.counters["samples"] = benchmark::Counter(samples, benchmark::Counter::kIsRate);
    state.counters["raw_samples"] = benchmark::Counter(samples * oversampling, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SamplePath)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

// 16 data channels recording into buffer files in a temporary folder.
struct CChannelRig
{
    CChannelRig()
    {
        for (int c = 0; c < CHANNELS; ++c)
            m_channels[c] = std::make_unique<CDataChannel>(c);
        // Frames of a changing signal, channel after channel in each frame.
        m_frames.resize(static_cast<size_t>(FRAMES_PER_ITERATION) * CHANNELS);
        for (size_t i = 0; i < m_frames.size(); ++i)
            m_frames[i] = 0.125f + 0.001f * static_cast<float>(i);
    }
    void Start()
    {
        StartRecording(m_channels, m_folder);
        m_recorded = 0;
        m_pos = 0;
    }
    // FRAMES_PER_ITERATION frames, sample by sample or as one run per channel.
    void Record(bool runs)
    {
        if (runs)
        {
            for (int c = 0; c < CHANNELS; ++c)
                benchmark::DoNotOptimize(m_channels[c]->RecordSamples(m_frames.data() + c, CHANNELS,
                                                                      FRAMES_PER_ITERATION, m_pos, DISPLAY_LENGTH));
        }
        else
        {
            int pos = m_pos;
            for (int f = 0; f < FRAMES_PER_ITERATION; ++f)
            {
                for (int c = 0; c < CHANNELS; ++c)
                    benchmark::DoNotOptimize(m_channels[c]->RecordSample(m_frames[static_cast<size_t>(f * CHANNELS + c)], pos));
                if (++pos == DISPLAY_LENGTH)
                    pos = 0;
            }
        }
        m_pos = (m_pos + FRAMES_PER_ITERATION) % DISPLAY_LENGTH;
        m_recorded += FRAMES_PER_ITERATION;
    }
    // Every channel holds every frame, each sample the value it was given (the
    // calibration is the identity); the first difference is kept in m_fault.
    // VGF_BENCH_SPOIL=1 changes one sample of the last channel as it is read.
    bool Finish()
    {
        // Compared before the recording ends, which empties the stores.
        for (int c = 0; c < CHANNELS && m_fault.empty(); ++c)
            if (m_channels[c]->GetSampleCount() == m_recorded)
                m_fault = bench::CompareAll(
                    "channel " + std::to_string(c), m_channels[c]->GetSamples(),
                    [&](int64_t i) { return m_frames[static_cast<size_t>((i % FRAMES_PER_ITERATION) * CHANNELS + c)]; },
                    c == CHANNELS - 1);
        if (!FinishRecording(m_channels, m_recorded) && m_fault.empty())
            m_fault = "a channel lost samples";
        return m_fault.empty();
    }

    CTempDir m_folder;
    std::string m_fault;
    CChannels m_channels;
    std::vector<float> m_frames;
    int64_t m_recorded = 0;
    int m_pos = 0;
};

// One whole recording into new channels; the argument says runs (1) or samples (0).
void BM_RecordFirstRecording(benchmark::State& state)
{
    std::string key = __func__;
    key += '/';
    key += std::to_string(state.range(0));
    const CRepetitionGuard guard(state, key);
    if (guard.Skipped())
        return;
    const bool runs = state.range(0) != 0;
    for (auto _ : state)
    {
        CChannelRig rig;
        rig.Start();
        const double t0 = ThreadCpuSeconds();
        while (rig.m_recorded < FRAMES_PER_RECORDING)
            rig.Record(runs);
        state.SetIterationTime(ThreadCpuSeconds() - t0);
        if (!rig.Finish())
            state.SkipWithError(rig.m_fault.c_str());
    }
    state.counters["samples"] = benchmark::Counter(static_cast<double>(state.iterations()) * FRAMES_PER_RECORDING * CHANNELS,
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RecordFirstRecording)->Arg(0)->Arg(1)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// Later recordings into the same channels (after one untimed recording).
void BM_Record(benchmark::State& state)
{
    const bool runs = state.range(0) != 0;
    CChannelRig rig;
    rig.Start();
    while (rig.m_recorded < FRAMES_PER_RECORDING)
        rig.Record(runs);
    bool complete = rig.Finish();
    rig.Start();
    for (auto _ : state)
    {
        rig.Record(runs);
        if (rig.m_recorded >= FRAMES_PER_RECORDING)
        {
            state.PauseTiming();
            complete = rig.Finish() && complete;
            rig.Start();
            state.ResumeTiming();
        }
    }
    complete = rig.Finish() && complete;
    if (!complete)
        state.SkipWithError(rig.m_fault.c_str());
    const double samples = static_cast<double>(state.iterations()) * FRAMES_PER_ITERATION * CHANNELS;
    state.counters["samples"] = benchmark::Counter(samples, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Record)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    bench::PrintAnchor("bench_sample_path",
                       "every recorded sample against its value: for BM_Record* the value given, for BM_SamplePath the "
                       "raw words through the sample path restated from its documented design (bench/RestatedFilters.h) "
                       "and the calibration; no timing anchor: the sample path's two ways stand beside each other");
    NoGoal("the benchmark states none: it compares the sample path's two ways");
    return RunInitialisedBenchmarks(argc, argv);
}
