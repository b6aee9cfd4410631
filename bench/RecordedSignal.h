#pragma once
// The check of a recording benchmark's samples: every sample of every channel of
// the recorded block against the simulator's signal, worked out in the benchmark
// from the recorder's documented words (not from the driver that converts them).
// A channel's samples must be one affine image of its word sequence (the driver's
// scaling is its own business; a lost, repeated, shifted or zeroed sample breaks
// the image), a channel wired to a constant must be constant, and a channel whose
// rule is no affine image of a word is named with the reason it is not checked.
// Sample j of a channel is sub-frame j + its settling count (the frames its
// filters settle in are left out). With VGF_BENCH_SPOIL=1 one sample of the first
// checked channel is changed as it is read, so that the check must fail.
#include "OutputCheck.h"
#include "SimulatedAcquisitionRig.h"

#include "channels/DataChannel.h"
#include "foundation/SampleStore.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

// What one recorded channel must hold.
struct ExpectedSignal
{
    enum class Kind
    {
        Affine,   // one affine image of word(sub-frame)
        Constant, // every sample equal to the first
        Unchecked // a rule that is no image of a word: `why` says which
    };
    Kind kind = Kind::Affine;
    std::function<double(uint64_t subFrame)> word;
    std::string why;

    static ExpectedSignal Words(std::function<double(uint64_t)> word)
    {
        return {Kind::Affine, std::move(word), {}};
    }
    static ExpectedSignal Constant()
    {
        return {Kind::Constant, {}, {}};
    }
    static ExpectedSignal Unchecked(std::string why)
    {
        return {Kind::Unchecked, {}, std::move(why)};
    }
};

// Where a family documents no word of its own (a simulated subject with sensor
// noise): the signed little-endian 16-bit word at `column` of each sub-frame of
// `bytes`, the stream as the simulator renders it (CSimulatedUsbRecorder::
// RenderSubFrames), `stride` bytes a sub-frame.
inline ExpectedSignal RenderedWords(std::shared_ptr<const std::vector<uint8_t>> bytes, uint32_t stride, int column)
{
    return ExpectedSignal::Words([bytes, stride, column](uint64_t i) {
        const size_t at = static_cast<size_t>(i) * stride + 2 * static_cast<size_t>(column);
        if (at + 1 >= bytes->size())
            return std::nan("");
        return static_cast<double>(static_cast<int16_t>((*bytes)[at] | ((*bytes)[at + 1] << 8)));
    });
}

// The outcome: empty `wrong` when every checked sample agrees; `unchecked` names
// the channels left out and why.
struct SignalCheck
{
    std::string wrong;
    std::string unchecked;
    int64_t checkedSamples = 0;
};

// Samples of one channel against its expected signal: sample i is the mean of
// sub-frames first + k i .. first + k i + k - 1 (k: `subFramesPerSample`, a driver
// that averages its oversampled sub-frames). `spoilAt` (or -1) is the sample
// changed as it is read.
inline std::string WrongSamplesOf(const CSampleStore& samples, int64_t first, const ExpectedSignal& expected,
                                  const std::string& name, int64_t spoilAt, int subFramesPerSample = 1)
{
    const int64_t n = static_cast<int64_t>(samples.size());
    auto sample = [&](int64_t i) {
        const double v = samples[static_cast<size_t>(i)];
        return i == spoilAt ? v + 1 + std::fabs(v) / 100 : v;
    };
    if (n == 0)
        return name + ": no samples";
    if (expected.kind == ExpectedSignal::Kind::Constant)
    {
        const double value = samples[0];
        return bench::CompareEvery(name + ", wired to a constant,", n, sample, [value](int64_t) { return value; });
    }
    const int k = std::max(subFramesPerSample, 1);
    auto word = [&](int64_t i) {
        double sum = 0.0;
        for (int j = 0; j < k; ++j)
            sum += expected.word(static_cast<uint64_t>(first + k * i + j));
        return sum / k;
    };
    // The image is fitted on the extreme words of the first million samples.
    int64_t lo = 0, hi = 0;
    for (int64_t i = 0, probe = std::min<int64_t>(n, 1 << 20); i < probe; ++i)
    {
        if (word(i) < word(lo))
            lo = i;
        if (word(i) > word(hi))
            hi = i;
    }
    const double wlo = word(lo), whi = word(hi);
    if (!(whi > wlo))
        return name + ": its words do not vary, the benchmark cannot tell its samples apart";
    const double slope = (sample(hi) - sample(lo)) / (whi - wlo);
    const double offset = sample(lo) - slope * wlo;
    const double range = std::fabs(slope * (whi - wlo));
    if (!(range > 0.0))
        return name + ": constant " + std::to_string(sample(0)) + ", it does not follow its signal";
    // A quarter of one word's step, or float rounding of the sample and of a word
    // the driver scales in floats.
    const double scaled = std::fabs(slope) * std::max(std::fabs(wlo), std::fabs(whi));
    const double tolerance = std::max({0.25 * std::fabs(slope), 4e-7 * range, 4.0 * std::ldexp(scaled, -24)});
    return bench::CompareEvery(
        name + ", an affine image of its words,", n, sample, [&](int64_t i) { return offset + slope * word(i); },
        tolerance);
}

// Every channel of `channels` (in order) against `expected` (one each); sample 0
// of a channel that settles in none is sub-frame `firstSubFrame` of the stream.
inline SignalCheck CheckRecordedSignal(const std::vector<CDataChannel*>& channels,
                                       const std::vector<ExpectedSignal>& expected, int64_t firstSubFrame = 0,
                                       int subFramesPerSample = 1)
{
    SignalCheck check;
    if (channels.size() != expected.size())
    {
        check.wrong = std::to_string(channels.size()) + " channels recorded, " + std::to_string(expected.size()) +
                      " expected";
        return check;
    }
    bool spoil = bench::SpoilRequested();
    for (size_t c = 0; c < channels.size(); ++c)
    {
        const CDataChannel& channel = *channels[c];
        const std::string name = "channel " + std::to_string(c + 1) + " (" + channel.GetName().ToStdString() + ")";
        if (expected[c].kind == ExpectedSignal::Kind::Unchecked)
        {
            check.unchecked += (check.unchecked.empty() ? "" : "; ") + name + ": " + expected[c].why;
            continue;
        }
        const CSampleStore& samples = channel.GetSamples();
        const int64_t spoilAt = spoil ? static_cast<int64_t>(samples.size() / 2) : -1;
        spoil = false;
        std::string wrong = WrongSamplesOf(samples, firstSubFrame + channel.GetSettlingCount(), expected[c], name, spoilAt,
                                           subFramesPerSample);
        check.checkedSamples += static_cast<int64_t>(samples.size());
        if (!wrong.empty())
            check.wrong += (check.wrong.empty() ? "" : "; ") + wrong;
    }
    return check;
}

// After Stop: the rig's last block against `expected`; false, with the benchmark
// run failed and what differs said, when a sample is not its signal. The channels
// left unchecked are printed once.
inline bool CheckSamplesOrSkip(benchmark::State& state, const CSimulatedAcquisitionRig& rig,
                               const std::vector<ExpectedSignal>& expected, int64_t firstSubFrame = 0,
                               int subFramesPerSample = 1)
{
    const SignalCheck check = CheckRecordedSignal(rig.module->GetBlockList().back().GetChannels(), expected,
                                                  firstSubFrame, subFramesPerSample);
    static std::string printed;
    if (!check.unchecked.empty() && check.unchecked != printed)
    {
        std::printf("not compared with the simulator's words: %s\n", check.unchecked.c_str());
        std::fflush(stdout);
        printed = check.unchecked;
    }
    if (!check.wrong.empty())
    {
        state.SkipWithError(("samples differ: " + check.wrong).c_str());
        return false;
    }
    state.counters["samples_checked"] = static_cast<double>(check.checkedSamples);
    return true;
}
