// The heart rate of the demonstration ECG recorded live, block after block, through
// the data module's worker and the playback device: each block's rate channel is the
// same, sample for sample, as a recomputation of that block, and it gives the rate of
// every interval between the block's R waves from the second R wave on, with no
// value (not 0) before it.
//
// Expected rates come from R waves found here by a plain rule that knows nothing of
// the program's detectors: the largest sample of each stretch of the ECG above half
// its largest value (the demonstration's R waves rise to about 1.2 mV, its T waves
// to about 0.3 mV). The rate of the interval from R(k-1) to R(k) is
// 60 x 250 / (R(k) - R(k-1)) per minute, and the channel shows it from shortly after
// R(k) until shortly after R(k + 1).
#include "analysis/CompChannelSettings.h"
#include "computed/ComputedChannelDefaults.h"
#include "computed/ComputedDataChannel.h"
#include "datamodule/DataModule.h"

#include "DemoPlaybackModule.h"
#include "kymBase/computed/RecomputeJobTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace LiveHeartRateTestFile
{

namespace
{
constexpr double SPEED = DemoPlaybackLayout::SPEED;

// The R waves of an ECG: the largest sample of each run above half the largest value.
std::vector<int> RWaves(const CSampleStore& ecg)
{
    float top = 0.0f;
    for (float v : ecg)
        top = std::max(top, v);
    std::vector<int> r;
    int best = -1;
    for (int i = 0; i < static_cast<int>(ecg.size()); ++i)
    {
        const float v = ecg[static_cast<size_t>(i)];
        if (v > 0.5f * top)
        {
            if (best < 0 || v > ecg[static_cast<size_t>(best)])
                best = i;
        }
        else if (best >= 0)
        {
            r.push_back(best);
            best = -1;
        }
    }
    return r;
}

bool Same(float a, float b)
{
    return std::isnan(a) ? std::isnan(b) : a == b;
}
} // namespace

TEST(LiveHeartRateTest, EveryBlockRecordedLiveIsItsOwnRecomputationFromTheFirstBeats)
{
    CDemoPlayback playback;
    ASSERT_NE(playback.device, nullptr);
    CDataModule& module = playback.module;
    CAcquisitionSettings& settings = playback.Settings();

    // Cardiac > Rate on the ECG, as the chart's Add Function makes it.
    CChannelUnitsSettings units;
    const int32_t command = CComputedChannelDefaults::GetCommandBase(11) + 9;
    const CCompChannelSettings rate = settings.MakeCompChannelSettings(command, DemoPlaybackLayout::ECG, units);
    ASSERT_EQ(rate.m_functionType, 11);
    ASSERT_EQ(rate.m_functionOption, 9);
    settings.m_comp_channels.push_back(rate);
    settings.m_comp_settings.push_back(units);
    settings.m_displayed.set(static_cast<size_t>(CAcquisitionSettings::FIRST_COMPUTED_CHANNEL));
    module.OnAcquisitionSettingsChanged(false);

    // Three blocks of 7, 9 and 1.5 seconds: the last is shorter than the two seconds
    // the detector learns from.
    for (const double seconds : {7.0, 9.0, 1.5})
        ASSERT_TRUE(playback.Record(seconds));
    ASSERT_EQ(module.GetBlockList().size(), 3u);

    size_t b = 0;
    for (COnlineBlock& block : module.GetBlockList())
    {
        SCOPED_TRACE(testing::Message() << "block " << b + 1);
        const CSampleStore& ecg = block.GetAnalogChannels().at(DemoPlaybackLayout::ECG).GetSamples();
        ASSERT_EQ(block.GetComputedChannels().size(), 1u);
        const CSampleStore live = block.GetComputedChannels()[0].GetSamples();
        ASSERT_EQ(live.size(), ecg.size());

        // The same block computed again as a whole.
        CRecomputeJobTable table;
        table.settings.SetSpeed(SPEED);
        CSampleStore source = ecg;
        table.table[DemoPlaybackLayout::ECG] = &source;
        CComputedDataChannel again(CAcquisitionSettings::FIRST_COMPUTED_CHANNEL);
        CCompChannelSettings definition = rate;
        ASSERT_EQ(table.RunJob(again, definition, static_cast<int32_t>(source.size()), true), 0);
        ASSERT_EQ(again.GetSamples().size(), live.size());
        int differ = 0;
        int first = -1;
        for (size_t i = 0; i < live.size(); ++i)
            if (!Same(live[i], again.GetSamples()[i]))
            {
                if (first < 0)
                    first = static_cast<int>(i);
                ++differ;
            }
        EXPECT_EQ(differ, 0) << "first at sample " << first << ": live " << live[static_cast<size_t>(first)]
                             << ", recomputed " << again.GetSamples()[static_cast<size_t>(first)];

        // Against the R waves: no value until the second; then each interval's rate,
        // read just before the next R wave (by then its beat is always counted).
        const std::vector<int> r = RWaves(ecg);
        ASSERT_GE(r.size(), b == 2 ? 1u : 5u);
        for (int i = 0; i < (r.size() > 1 ? r[1] : static_cast<int>(live.size())); ++i)
            ASSERT_TRUE(std::isnan(live[static_cast<size_t>(i)])) << "sample " << i << ": " << live[static_cast<size_t>(i)];
        for (size_t k = 1; k + 1 < r.size(); ++k)
        {
            const int at = r[k + 1] - 1;
            const double expected = 60.0 * SPEED / (r[k] - r[k - 1]);
            // The R wave the detector places may lie a sample off the largest sample.
            const double tolerance = expected - 60.0 * SPEED / (r[k] - r[k - 1] + 1);
            EXPECT_NEAR(live[static_cast<size_t>(at)], expected, tolerance)
                << "interval " << k << " (R at " << r[k - 1] << " and " << r[k] << "), read at " << at;
        }
        ++b;
    }
}

} // namespace LiveHeartRateTestFile
