// A rate with interval limits across one pause longer than the lowest rate allows:
// the pause is not counted, and the rate counts again from the next beat on, both
// sample by sample (as while recording) and block-wise (after loading a file).
//
// Signals at 250 samples per second; every beat is the same 20-sample triangle, so
// each beat crosses the thresholds at the same place and the intervals between the
// crossings are the intervals between the beats. Limits 30 to 200 per minute: an
// interval must lie strictly between 75 and 500 samples. Expected rates by hand:
// 250 x 60 / 200 = 75 per minute, 250 x 60 / 250 = 60 per minute.
#include "computed/BlockRecompute.h"
#include "analysis/CompChannelSettings.h"
#include "computed/ComputedDataChannel.h"
#include "computed/KymOnlineGenericFn.h"

#include "RecomputeJobTable.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace RateAfterPauseTestFile
{

namespace
{
constexpr double RATE = 250.0;
constexpr size_t LENGTH = 3000;

// A triangle rising by 0.1 a sample to 1 and back over 20 samples at each beat, on a
// baseline. The ECG's baseline is 1: its first sample then steps by 1 from the beat
// detector's start value, which sets the detector's jump limit above the QRS steps.
std::vector<float> Beats(const std::vector<int>& starts, float baseline)
{
    std::vector<float> signal(LENGTH, baseline);
    for (int start : starts)
        for (int k = 0; k < 20; ++k)
            signal[static_cast<size_t>(start + k)] = baseline + static_cast<float>(k < 10 ? k : 20 - k) * 0.1f;
    return signal;
}

enum class EKind
{
    PULSE_RATE, // periodic rate (type 1, sub-type 0) on the pulse itself
    QRS_RATE    // beat detector and rate (type 11, sub-type 9) on an ECG
};

// highest: the highest accepted rate per minute; 0 leaves that end open.
CCompChannelSettings RateDefinition(EKind kind, double highest)
{
    CCompChannelSettings d;
    d.m_samplingRate = RATE;
    d.m_sourceChannels[0] = 0;
    d.m_sourceChannels[1] = 0;
    if (kind == EKind::PULSE_RATE)
    {
        d.m_functionType = 1;
        d.m_functionOption = 0;
        d.SetParameter(1, 0.6); // upper threshold on the pulse
        d.SetParameter(2, 0.3);
    }
    else
    {
        d.m_functionType = 11;
        d.m_functionOption = 9;
        d.SetParameter(1, 2.0); // upper threshold on the detector's output
        d.SetParameter(2, 0.5);
    }
    d.SetParameter(3, -1.0);
    d.SetParameter(4, -1.0);
    // Limits on; lowest 30 per minute.
    d.m_extraParameters = {0.0, 1.0, 30.0, highest};
    return d;
}

std::vector<float> Live(EKind kind, double highest, const std::vector<float>& signal)
{
    CCompChannelSettings d = RateDefinition(kind, highest);
    int32_t code = 0;
    std::unique_ptr<CKymOnlineGenericFn> function = BuildOnlineFunction(d, nullptr, code);
    EXPECT_EQ(code, 0);
    std::vector<float> out;
    if (!function)
        return out;
    std::array<float, CKymOnlineGenericFn::FRAME_SIZE> frame{};
    for (float v : signal)
    {
        frame[0] = v;
        out.push_back(function->Calculate(frame.data()));
    }
    return out;
}

std::vector<float> BlockWise(EKind kind, double highest, const std::vector<float>& signal)
{
    CRecomputeJobTable block;
    block.settings.SetSpeed(RATE);
    CSampleStore source(signal.begin(), signal.end());
    block.table[0] = &source;
    CComputedDataChannel channel(128);
    CCompChannelSettings d = RateDefinition(kind, highest);
    EXPECT_EQ(block.RunJob(channel, d, static_cast<int32_t>(signal.size()), true), 0);
    return {channel.GetSamples().begin(), channel.GetSamples().end()};
}
} // namespace

TEST(RateAfterPause, CountsAgainAfterAnIntervalBeyondTheLimits)
{
    // Six beats 200 samples apart, a pause of 650 samples, then beats 250 apart.
    const std::vector<int> pause = {100, 300, 500, 700, 900, 1100, 1750, 2000, 2250, 2500, 2750};
    // The first beat 700 samples after the start, further than the slowest rate allows.
    const std::vector<int> lateStart = {700, 900, 1100, 1300, 1500};
    struct Case
    {
        const char* what;
        EKind kind;
        bool blockWise;
        std::vector<int> beats;
        // (sample, rate per minute): samples 100 after a beat, between two crossings.
        std::vector<std::pair<int, float>> expected;
        double highest = 200.0;
    };
    // Sample by sample a rate appears at the crossing that ends its interval and
    // stays; the interval of the pause is not counted, so 75 stays until the next one.
    const std::vector<std::pair<int, float>> livePause = {
        {400, 75.0f}, {1000, 75.0f}, {1200, 75.0f}, {1850, 75.0f}, {2100, 60.0f}, {2850, 60.0f}};
    // NaN: no rate yet.
    const std::vector<std::pair<int, float>> liveLate = {{800, NAN}, {1000, 75.0f}, {1600, 75.0f}};
    // The block-wise periodic rate writes each interval's rate over the interval
    // itself (from one beat's peak to the next); the pause keeps the rate before it.
    const std::vector<std::pair<int, float>> blockPause = {
        {400, 75.0f}, {1000, 75.0f}, {1200, 75.0f}, {1850, 60.0f}, {2100, 60.0f}, {2850, 60.0f}};
    const std::vector<std::pair<int, float>> blockLate = {{800, 75.0f}, {1600, 75.0f}};
    const Case cases[] = {
        {"pulse rate, live, pause", EKind::PULSE_RATE, false, pause, livePause},
        {"QRS rate, live, pause", EKind::QRS_RATE, false, pause, livePause},
        {"QRS rate, block-wise, pause", EKind::QRS_RATE, true, pause, livePause},
        {"pulse rate, block-wise, pause", EKind::PULSE_RATE, true, pause, blockPause},
        {"pulse rate, live, late start", EKind::PULSE_RATE, false, lateStart, liveLate},
        {"QRS rate, live, late start", EKind::QRS_RATE, false, lateStart, liveLate},
        {"QRS rate, block-wise, late start", EKind::QRS_RATE, true, lateStart, liveLate},
        {"pulse rate, block-wise, late start", EKind::PULSE_RATE, true, lateStart, blockLate},
        // A highest rate of 0 leaves the short end open instead of refusing every beat.
        {"pulse rate, live, no highest rate", EKind::PULSE_RATE, false, pause, livePause, 0.0},
        {"QRS rate, block-wise, no highest rate", EKind::QRS_RATE, true, pause, livePause, 0.0},
        {"pulse rate, block-wise, no highest rate", EKind::PULSE_RATE, true, pause, blockPause, 0.0},
    };
    for (const Case& c : cases)
    {
        const std::vector<float> signal = Beats(c.beats, c.kind == EKind::QRS_RATE ? 1.0f : 0.0f);
        const std::vector<float> out = c.blockWise ? BlockWise(c.kind, c.highest, signal) : Live(c.kind, c.highest, signal);
        ASSERT_EQ(out.size(), signal.size()) << c.what;
        for (const auto& [sample, rate] : c.expected)
        {
            const float v = out[static_cast<size_t>(sample)];
            if (std::isnan(rate))
                EXPECT_TRUE(std::isnan(v)) << c.what << ", sample " << sample << ": " << v;
            else
                EXPECT_NEAR(v, rate, 1e-3f) << c.what << ", sample " << sample;
        }
    }
}

}  // namespace RateAfterPauseTestFile
