#pragma once
// The check of a run recorded across block seams from a simulated KYM9xx (model
// 13): every block against the recorder's stream with the check the recording
// benchmarks run (bench/SignalImage.h: a channel's samples must be one affine
// image of its words, so that a sample lost, repeated or shifted at a seam breaks
// it), block k from the frame after the blocks before it, and each block's start
// time worked out here in whole milliseconds.
#include "acquisition/AcquisitionSettings.h"
#include "channels/DataChannel.h"
#include "data/OnlineBlock.h"
#include "datamodule/DataModule.h"
#include "platform/usb/SimulatedKym9xxRecorder.h"
#include "RecordingOracle.h"

#include "../bench/SignalImage.h"

#include <gtest/gtest.h>
#include <wx/app.h>

#include <algorithm>
#include <memory>

#include <cstdint>
#include <list>
#include <string>
#include <vector>

namespace block_seam
{

// Analog inputs 0 to 2 (none of them the one wired to the output) and the digital input.
constexpr int INPUTS = 3;
constexpr int MODEL = 13;

inline void TurnOnSeamChannels(CAcquisitionSettings& settings)
{
    for (int c = 0; c < INPUTS; ++c)
        settings.SetChannelOption(c, 1);
    settings.SetChannelOption(CAcquisitionSettings::FIRST_OUTPUT_CHANNEL, 0);
    settings.SetChannelOption(CAcquisitionSettings::FIRST_DIGITAL_INPUT_CHANNEL, 1);
    settings.UpdateChannelMasks(false);
}

// The frames of the run recorded so far: the blocks before the one being recorded
// (all of them once it has stopped), from `firstBlock` on, and that one's.
inline int64_t RunFrames(CDataModule& module, size_t firstBlock = 0)
{
    const auto& blocks = module.GetBlockList();
    const bool acquiring = module.IsAcquiring();
    int64_t frames = acquiring ? module.GetRecordedPointCount() : 0;
    size_t i = 0;
    for (const COnlineBlock& block : blocks)
        if (i++ >= firstBlock && (i < blocks.size() || !acquiring))
            frames += block.GetPointCount();
    return frames;
}

// Moves every recorder's clock on `ms` in steps of at most `stepMs` and after each
// waits, handling the module's events as the event loop would (the seams among
// them), until the run holds every frame sampled by then at `rate`, or has ended.
inline ::testing::AssertionResult RecordRun(CDataModule& module,
                                            const std::vector<std::shared_ptr<CSimulatedUsbRecorder>>& recorders,
                                            int ms, double rate, int stepMs = 1000)
{
    for (int done = 0; done < ms;)
    {
        const int step = std::min(stepMs, ms - done);
        for (const auto& recorder : recorders)
            recorder->AdvanceClock(static_cast<uint64_t>(step) * 1000);
        done += step;
        const auto want = static_cast<int64_t>(done * rate / 1000.0);
        if (!recording_oracle::WaitFor([&] {
                wxAppConsole::GetInstance()->ProcessPendingEvents();
                return RunFrames(module) >= want || !module.IsAcquiring();
            }))
            return ::testing::AssertionFailure() << "recorded " << RunFrames(module) << " of " << want;
    }
    return ::testing::AssertionSuccess();
}

// What each recorded channel holds, in the block's order: the inputs' sines (a
// further recorder's inputs numbered after the first's) and the digital word,
// (sub-frame / 100) mod 16.
inline std::vector<ExpectedSignal> Signals(const CBlock& block, double rate)
{
    std::vector<ExpectedSignal> expected;
    for (const CDataChannel* channel : block.GetChannels())
    {
        const int c = channel->GetChannelIndex();
        const int input = c % CSimulatedKym9xxRecorder::InputsOf(MODEL);
        if (c < CAcquisitionSettings::FIRST_OUTPUT_CHANNEL && input < INPUTS)
            expected.push_back(ExpectedSignal::Words(
                [input, rate](uint64_t i) { return CSimulatedKym9xxRecorder::AnalogWord(input, i, rate); }));
        else if (c == CAcquisitionSettings::FIRST_DIGITAL_INPUT_CHANNEL)
            expected.push_back(ExpectedSignal::Words([](uint64_t i) { return static_cast<double>((i / 100) % 16); }));
        else
            expected.push_back(ExpectedSignal::Unchecked("not turned on"));
    }
    return expected;
}

// The blocks hold `counts` samples per channel (of `channels` channels), block k
// the stream from the sum of the counts before it on, and block k starts that
// many samples at the (whole) rate after the first block, in whole milliseconds,
// rounded down.
inline void ExpectBlocksHoldTheStream(const std::list<COnlineBlock>& blocks, const std::vector<int64_t>& counts,
                                      double rate, const char* when, size_t channels = INPUTS + 1)
{
    SCOPED_TRACE(when);
    ASSERT_EQ(blocks.size(), counts.size());
    const auto rateWhole = static_cast<int64_t>(rate);
    ASSERT_EQ(static_cast<double>(rateWhole), rate) << "a whole rate keeps the expected times in integers";
    const wxLongLong runStart = blocks.front().GetStartTime().GetValue();
    int64_t first = 0;
    size_t k = 0;
    for (const COnlineBlock& block : blocks)
    {
        SCOPED_TRACE(testing::Message() << "block " << k);
        EXPECT_EQ(block.GetPointCount(), counts[k]);
        EXPECT_EQ(block.GetBlockNumber(), static_cast<int>(k));
        EXPECT_EQ(block.GetStartTime().GetValue(), runStart + wxLongLong(first * 1000 / rateWhole));
        const std::vector<ExpectedSignal> expected = Signals(block, rate);
        ASSERT_EQ(block.GetChannels().size(), channels);
        for (size_t c = 0; c < expected.size(); ++c)
        {
            const CDataChannel& channel = *block.GetChannels()[c];
            const std::string name = "channel " + std::to_string(channel.GetChannelIndex());
            EXPECT_EQ(channel.GetSampleCount(), counts[k]) << name;
            EXPECT_EQ(WrongSamplesOf(channel.GetSamples(), first, expected[c], name, -1), "");
        }
        first += counts[k];
        ++k;
    }
}

} // namespace block_seam
