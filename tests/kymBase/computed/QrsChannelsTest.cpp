// The QRS detector and heart-rate channels as a user adds them (the defaults of a new
// computed channel) on a real ECG at several rates, live (sample by sample) and
// recomputed over a block, scored against the beats independent detectors find; and
// a definition saved before the QRS detector came keeps the detector it was set on.
#include "acquisition/AcquisitionSettings.h"
#include "analysis/BeatDetector.h"
#include "analysis/CompChannelSettings.h"
#include "channels/ChannelUnitsSettings.h"
#include "computed/ComputedChannelDefaults.h"
#include "computed/KymOnlineGenericFn.h"
#include "computed/KymOnlineMOBD_ECGData.h"
#include "support/RealEcg.h"
#include "LiveCardiacChannel.h"
#include "RecomputeJobTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace QrsChannelsTestFile
{
using namespace live_cardiac;

// The rises of a comparator at 1 after a fall below 0.5, in seconds.
std::vector<double> Rises(const std::vector<float>& detection, double rate)
{
    std::vector<double> t;
    bool low = true;
    for (size_t i = 0; i < detection.size(); ++i)
    {
        if (low && detection[i] >= 1.0f)
        {
            t.push_back(static_cast<double>(i) / rate);
            low = false;
        }
        else if (detection[i] < 0.5f)
            low = true;
    }
    return t;
}

class QrsChannelsOnRealEcg : public ::testing::TestWithParam<int>
{
};

// The detector channel rises once for each beat, from 75 ms before to 225 ms after the
// reference R wave: its energy builds up over the complex, sooner for a steep one.
TEST_P(QrsChannelsOnRealEcg, TheDetectorChannelRisesAtEveryBeat)
{
    const int rate = GetParam();
    std::string error;
    const std::vector<float>& ecg = real_ecg::Samples(rate, error);
    ASSERT_FALSE(ecg.empty()) << error;
    const CCompChannelSettings d = NewChannel(DETECTOR_COMMAND, rate);
    ASSERT_TRUE(CKymOnlineMOBD_ECGData::UsesQrsDetector(d));
    const std::vector<double> rises = Rises(RunLive(d, ecg), rate);
    // The first two seconds learn the levels: their beats are not counted.
    std::vector<double> reference;
    for (double t : real_ecg::ReferenceBeats())
        if (t > 2.0)
            reference.push_back(t + 0.075);
    const real_ecg::CScore score = real_ecg::Score(reference, rises, 0.15);
    EXPECT_GE(score.Sensitivity(), 0.97) << score.missed << " missed";
    EXPECT_GE(score.Predictivity(), 0.97) << score.extra << " extra of " << rises.size();
}

// The rate channel: just before each reference beat it shows the rate of the interval
// that ended at the beat before, and its rate over the record is the reference's.
// Across the record's saturated stretch, where no beat comes for more than twice the
// usual interval, it shows no value (a gap, not the rate of the beats before it).
TEST_P(QrsChannelsOnRealEcg, TheRateChannelShowsEachIntervalsRate)
{
    const int rate = GetParam();
    std::string error;
    const std::vector<float>& ecg = real_ecg::Samples(rate, error);
    ASSERT_FALSE(ecg.empty()) << error;
    const std::vector<float> bpm = RunLive(NewChannel(RATE_COMMAND, rate), ecg);
    ASSERT_EQ(bpm.size(), ecg.size());
    const std::vector<double>& r = real_ecg::ReferenceBeats();
    int right = 0, judged = 0, shown = 0;
    double sum = 0.0;
    for (size_t k = 2; k + 1 < r.size(); ++k)
    {
        if (r[k - 1] < 3.0)
            continue;
        const double expected = 60.0 / (r[k] - r[k - 1]);
        const size_t before = static_cast<size_t>(r[k + 1] * rate) - 1;
        if (before >= bpm.size())
            break;
        ++judged;
        if (std::isfinite(bpm[before]))
        {
            sum += bpm[before];
            ++shown;
        }
        if (std::fabs(bpm[before] - expected) <= 0.05 * expected)
            ++right;
    }
    ASSERT_GT(judged, 450);
    EXPECT_GE(static_cast<double>(right) / judged, 0.95) << right << " of " << judged;
    std::vector<double> counted;
    for (size_t k = 1; k < r.size(); ++k)
        if (r[k - 1] >= 3.0)
            counted.push_back(r[k]);
    ASSERT_GT(shown, 0);
    EXPECT_GT(sum / shown, 0.9 * real_ecg::MeanRate(counted));
    // The longest stretch between reference beats, a second before its end.
    size_t longest = 1;
    for (size_t k = 1; k < r.size(); ++k)
        if (r[k] - r[k - 1] > r[longest] - r[longest - 1])
            longest = k;
    std::vector<double> intervals;
    for (size_t k = 1; k < r.size(); ++k)
        intervals.push_back(r[k] - r[k - 1]);
    std::nth_element(intervals.begin(), intervals.begin() + intervals.size() / 2, intervals.end());
    ASSERT_GT(r[longest] - r[longest - 1], 3.0 * intervals[intervals.size() / 2] + 1.0);
    EXPECT_TRUE(std::isnan(bpm[static_cast<size_t>((r[longest] - 1.0) * rate)]))
        << "at " << r[longest] - 1.0 << " s, within the " << r[longest] - r[longest - 1] << " s without a beat";
}

INSTANTIATE_TEST_SUITE_P(Rates, QrsChannelsOnRealEcg, ::testing::Values(250, 360, 500, 1000, 2000),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "Hz"; });

// Recomputed over a whole block (an opened or imported file), the heart-rate channel
// learns from the block's first seconds, so that it counts the beats there too, and
// has no value (NaN, not 0) before its second beat (the first has no interval).
TEST(QrsChannels, TheRateRecomputedOverABlockStartsAtItsSecondBeat)
{
    std::string error;
    const std::vector<float>& ecg = real_ecg::Samples(500, error);
    ASSERT_FALSE(ecg.empty()) << error;
    CRecomputeJobTable block;
    block.settings.SetSpeed(500.0);
    CSampleStore source(ecg.begin(), ecg.end());
    block.table[0] = &source;
    CComputedDataChannel channel{128};
    CCompChannelSettings d = NewChannel(RATE_COMMAND, 500.0);
    ASSERT_EQ(block.RunJob(channel, d, static_cast<int32_t>(ecg.size()), true), 0);
    const CSampleStore& bpm = channel.GetSamples();
    ASSERT_EQ(bpm.size(), ecg.size());
    const std::vector<double>& r = real_ecg::ReferenceBeats();
    // Nothing before the second beat is placed; from there on, the reference's rates.
    for (size_t i = 0; i < static_cast<size_t>(r[1] * 500.0); ++i)
        ASSERT_TRUE(std::isnan(bpm[i])) << i << ": " << bpm[i];
    for (size_t k = 2; k < 5; ++k)
    {
        const double expected = 60.0 / (r[k] - r[k - 1]);
        EXPECT_NEAR(bpm[static_cast<size_t>(r[k + 1] * 500.0) - 1], expected, 0.05 * expected) << k;
    }
}

// A definition from a file saved before the QRS detector came (no extra parameter 5)
// keeps the classic detector: its output is the classic detector's, sample by sample.
TEST(QrsChannels, SavedDefinitionsKeepTheClassicDetector)
{
    CCompChannelSettings d;
    d.m_functionType = 11;
    d.m_functionOption = 8;
    d.m_sourceChannels[0] = 0;
    d.m_samplingRate = 500.0;
    ASSERT_FALSE(CKymOnlineMOBD_ECGData::UsesQrsDetector(d));
    std::string error;
    const std::vector<float>& ecg = real_ecg::Samples(500, error);
    ASSERT_FALSE(ecg.empty()) << error;
    const std::vector<float> out = RunLive(d, ecg);
    CBeatDetector classic;
    for (size_t i = 0; i < 20000; ++i)
        ASSERT_EQ(out[i], static_cast<float>(UpdateBeatDetector(classic, ecg[i]))) << i;
    // Choosing the QRS detector keeps the other extra parameters.
    d.m_extraParameters = {3.0, 1.0, 40.0, 180.0, 0.0};
    CKymOnlineMOBD_ECGData::ChooseDetector(d, true);
    EXPECT_EQ(d.m_extraParameters, (std::vector<double>{3.0, 1.0, 40.0, 180.0, 0.0, 1.0}));
    EXPECT_TRUE(CKymOnlineMOBD_ECGData::UsesQrsDetector(d));
    EXPECT_EQ(CKymOnlineMOBD_ECGData::QrsSettings(d).highestRateBpm, 180.0);
}
} // namespace QrsChannelsTestFile
