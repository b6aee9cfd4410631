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
#include "SignalImage.h"
#include "SimulatedAcquisitionRig.h"

#include "channels/DataChannel.h"
#include "channels/HardwareChannel.h"
#include "foundation/SampleStore.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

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

// The restated path of a hardware channel in the mode it records in: the mode's
// converter code and parameters and its two points (units at raw high and low:
// slope and offset in floats, one to one when the raw points agree), at the raw
// rate of `oversampling` sub-frames a sample.
inline restated::ChannelPath PathOfMode(const CHardwareChannel& channel, int oversampling)
{
    const CChannelMode& mode = channel.GetModes().at(static_cast<size_t>(channel.GetMode()));
    float slope = 1.0f, offset = 0.0f;
    const float rawHigh = mode.m_rawHigh == mode.m_rawLow ? mode.m_unitsHigh : mode.m_rawHigh;
    const float rawLow = mode.m_rawHigh == mode.m_rawLow ? mode.m_unitsLow : mode.m_rawLow;
    if (rawHigh - rawLow != 0.0f)
    {
        slope = (mode.m_unitsHigh - mode.m_unitsLow) / (rawHigh - rawLow);
        offset = mode.m_unitsHigh - slope * rawHigh;
    }
    const float k = static_cast<float>(std::max(oversampling, 1));
    return restated::ChannelPath(mode.m_converterCode, mode.m_parameter1, mode.m_parameter2, mode.m_parameter3, slope,
                                 offset, k * channel.GetOutputRate(), k);
}

// The outcome: empty `wrong` when every checked sample agrees; `unchecked` names
// the channels left out and why.
struct SignalCheck
{
    std::string wrong;
    std::string unchecked;
    int64_t checkedSamples = 0;
};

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
