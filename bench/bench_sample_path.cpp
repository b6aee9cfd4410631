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
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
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
            settings.SetSlope(1.5 + c);
            settings.SetOffset(-0.25 * c);
            settings.AttachHardwareChannel(m_hardware[c].get());
            m_data[c] = std::make_unique<CDataChannel>(c);
            m_data[c]->InitCalibration(settings, c);
        }
        Start();
    }

    void Start()
    {
        for (auto& channel : m_data)
        {
            channel->OpenBufferFile(FolderText(m_folder));
            channel->SetupDisplayRing(DISPLAY_LENGTH, 0);
        }
        m_frames = 0;
        m_pos = 0;
    }

    void Finish()
    {
        for (auto& channel : m_data)
        {
            int index = 0;
            channel->SetDisplayDataSize(index);
        }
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
    std::array<std::unique_ptr<CHardwareChannel>, CHANNELS> m_hardware;
    std::array<std::unique_ptr<CDataChannel>, CHANNELS> m_data;
    int64_t m_frames = 0;
    int m_pos = 0;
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
    recorder.Finish();
    const double samples = static_cast<double>(state.iterations()) * FRAMES_PER_ITERATION * CHANNELS;
    state.counters["samples"] = benchmark::Counter(samples, benchmark::Counter::kIsRate);
    state.counters["raw_samples"] = benchmark::Counter(samples * oversampling, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SamplePath)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

// The data channel alone: RecordSample with buffer file and display ring.
void BM_RecordSample(benchmark::State& state)
{
    CTempDir folder;
    std::array<std::unique_ptr<CDataChannel>, CHANNELS> channels;
    for (int c = 0; c < CHANNELS; ++c)
    {
        channels[c] = std::make_unique<CDataChannel>(c);
        channels[c]->OpenBufferFile(FolderText(folder));
        channels[c]->SetupDisplayRing(DISPLAY_LENGTH, 0);
    }
    int pos = 0;
    int64_t frames = 0;
    float raw = 0.125f;
    for (auto _ : state)
    {
        for (int f = 0; f < FRAMES_PER_ITERATION; ++f)
        {
            for (auto& channel : channels)
                benchmark::DoNotOptimize(channel->RecordSample(raw, pos));
            raw += 0.001f;
            if (++pos == DISPLAY_LENGTH)
                pos = 0;
        }
        frames += FRAMES_PER_ITERATION;
        if (frames >= FRAMES_PER_RECORDING)
        {
            state.PauseTiming();
            for (auto& channel : channels)
            {
                int index = 0;
                channel->SetDisplayDataSize(index);
                channel->OpenBufferFile(FolderText(folder));
                channel->SetupDisplayRing(DISPLAY_LENGTH, 0);
            }
            frames = 0;
            state.ResumeTiming();
        }
    }
    const double samples = static_cast<double>(state.iterations()) * FRAMES_PER_ITERATION * CHANNELS;
    state.counters["samples"] = benchmark::Counter(samples, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RecordSample)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
