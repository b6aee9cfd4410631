#pragma once
// One channel's samples against a signal worked out from a recorder's words: they
// must be one affine image of the word sequence (the driver's scaling is its own
// business; a lost, repeated, shifted or zeroed sample breaks the image), or, for
// an input wired to a constant, constant. Apart from the recording road so that
// the test of the benchmarks' checks can give it spoilt samples.
#include "OutputCheck.h"
#include "RestatedFilters.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

// What one recorded channel must hold.
struct ExpectedSignal
{
    enum class Kind
    {
        Affine,   // one affine image of word(sub-frame)
        Constant, // every sample equal to the first
        Values,   // word(sub-frame) is the value itself (a filter restated), within `tolerance`
        Unchecked // a rule that is no image of a word: `why` says which
    };
    Kind kind = Kind::Affine;
    std::function<double(uint64_t subFrame)> word;
    std::string why;
    double tolerance = 0.0;
    // A word sequence of whole words allows a quarter of one word's step; a filtered
    // one (no whole words) only float rounding.
    bool wholeWords = true;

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
    // `why` names the rule in a failure's text.
    static ExpectedSignal Values(std::function<double(uint64_t)> value, double tolerance, std::string why)
    {
        return {Kind::Values, std::move(value), std::move(why), tolerance};
    }
};

// Samples of one channel against its expected signal: sample i is the mean of
// sub-frames first + k i .. first + k i + k - 1 (k: `subFramesPerSample`, a driver
// that averages its oversampled sub-frames). `spoilAt` (or -1) is the sample
// changed as it is read. `samples`: any container of floats (size() and []).
template <typename Samples>
std::string WrongSamplesOf(const Samples& samples, int64_t first, const ExpectedSignal& expected,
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
    if (expected.kind == ExpectedSignal::Kind::Values)
    {
        // At least eight float steps of the largest value: the driver keeps floats
        // of sums it forms in doubles.
        double top = 0.0;
        for (int64_t i = 0; i < n; ++i)
            top = std::max(top, std::fabs(word(i)));
        return bench::CompareEvery(name + ", " + expected.why + ",", n, sample, word,
                                   std::max(expected.tolerance, 8.0 * std::ldexp(top, -24)));
    }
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
    // the driver scales in floats (of its input too, for a filtered one: its low-pass
    // gains no more than that).
    const double scaled = std::fabs(slope) * std::max(std::fabs(wlo), std::fabs(whi));
    const double tolerance =
        std::max({expected.wholeWords ? 0.25 * std::fabs(slope) : 0.0, 4e-7 * range, 4.0 * std::ldexp(scaled, -24)});
    return bench::CompareEvery(
        name + (expected.wholeWords ? ", an affine image of its words," : ", an affine image of its filtered words,"),
        n, sample, [&](int64_t i) { return offset + slope * word(i); },
        tolerance);
}

// Values sub-frame by sub-frame from the first a channel saw: its words scaled
// as its driver does (slope x word + offset, in floats) through a filter restated
// from its design, worked out as far as they are asked for.
inline std::function<double(uint64_t)> RestatedFilterOf(std::function<double(uint64_t)> word, float slope,
                                                        float offset, const restated::Design& design)
{
    struct SState
    {
        std::function<double(uint64_t)> word;
        float slope, offset;
        restated::Cascade filter;
        std::vector<double> values;
    };
    auto state = std::make_shared<SState>(SState{std::move(word), slope, offset, restated::Cascade(design), {}});
    return [state](uint64_t i) {
        while (state->values.size() <= i)
        {
            const double w = state->word(state->values.size());
            if (std::isnan(w))
                return std::nan("");
            state->values.push_back(state->filter.Filter(state->slope * static_cast<float>(w) + state->offset));
        }
        return state->values[static_cast<size_t>(i)];
    };
}

// A channel whose driver's scaling is known: its values themselves. The driver
// filters in doubles and keeps floats: four float steps of the largest value a
// word up to `wordTop` scales to.
inline ExpectedSignal FilteredWords(std::function<double(uint64_t)> word, float slope, float offset,
                                    const restated::Design& design, double wordTop, const std::string& why)
{
    const double largest = std::max(std::fabs(offset), std::fabs(slope * static_cast<float>(wordTop) + offset));
    return ExpectedSignal::Values(RestatedFilterOf(std::move(word), slope, offset, design),
                                  4.0 * std::ldexp(largest, -24), why);
}

// A channel whose driver filters its words after its own scaling: one affine image
// of the filtered words (a low-pass of unit gain commutes with the scaling but for
// the float rounding of its input).
inline ExpectedSignal FilteredImage(std::function<double(uint64_t)> word, const restated::Design& design)
{
    ExpectedSignal signal = ExpectedSignal::Words(RestatedFilterOf(std::move(word), 1.0f, 0.0f, design));
    signal.wholeWords = false;
    return signal;
}

// A channel's values from `step` (one word in, one value out, in order), word by
// word from the first the channel saw, worked out as far as they are asked for.
inline ExpectedSignal RestatedValues(std::function<double(uint64_t)> word, std::function<double(float)> step,
                                     const std::string& why)
{
    struct SState
    {
        std::function<double(uint64_t)> word;
        std::function<double(float)> step;
        std::vector<double> values;
    };
    auto state = std::make_shared<SState>(SState{std::move(word), std::move(step), {}});
    return ExpectedSignal::Values(
        [state](uint64_t i) {
            while (state->values.size() <= i)
            {
                const double w = state->word(state->values.size());
                if (std::isnan(w))
                    return std::nan("");
                state->values.push_back(state->step(static_cast<float>(w)));
            }
            return state->values[static_cast<size_t>(i)];
        },
        0.0, why);
}

// A channel's values through its whole path restated (restated::ChannelPath).
inline ExpectedSignal RestatedPathWords(std::function<double(uint64_t)> word, const restated::ChannelPath& path,
                                        const std::string& why)
{
    auto shared = std::make_shared<restated::ChannelPath>(path);
    return RestatedValues(std::move(word), [shared](float raw) { return shared->Step(raw); }, why);
}
