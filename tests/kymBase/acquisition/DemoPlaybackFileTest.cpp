// The demonstration file's signals are those of a resting subject: an ECG
// with its waves and a rate that follows the breath, an arterial pressure of
// about 120/80 mmHg with a dicrotic notch in every beat, and 15 breaths a
// minute of about half a litre. Expected values are the simulated subject's
// own (72 beats a minute, 68 to 76 with drift and breathing; 120/80 mmHg;
// 15 breaths of 0.5 L), found here with a peak search of the test's own;
// scipy.signal.find_peaks on the file's text gives the same counts
// (71 R waves after the one at 0 s, systolic mean 120.06, diastolic 80.04).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "acquisition/DemoPlaybackFile.h"

namespace DemoPlaybackFileTestFile
{
namespace
{
std::vector<double> Column(const std::vector<float>& samples, int channel)
{
    std::vector<double> out;
    for (size_t i = static_cast<size_t>(channel); i < samples.size(); i += DemoPlaybackLayout::CHANNELS)
        out.push_back(samples[i]);
    return out;
}

// Indices of the largest value of each run above `level`, runs at least
// `gap` samples apart.
std::vector<size_t> PeaksAbove(const std::vector<double>& x, double level, size_t gap)
{
    std::vector<size_t> peaks;
    size_t i = 0;
    while (i < x.size())
    {
        if (x[i] <= level)
        {
            ++i;
            continue;
        }
        size_t best = i;
        while (i < x.size() && (x[i] > level || i - best < gap))
        {
            if (x[i] > x[best])
                best = i;
            ++i;
        }
        peaks.push_back(best);
    }
    return peaks;
}
} // namespace

TEST(DemoPlaybackFileTest, TheSignalsAreThoseOfARestingSubject)
{
    const std::vector<float> samples = MakeDemoPlaybackSamples();
    ASSERT_EQ(samples.size(), static_cast<size_t>(DemoPlaybackLayout::FRAMES * DemoPlaybackLayout::CHANNELS));
    const double fs = DemoPlaybackLayout::SPEED;
    const std::vector<double> ecg = Column(samples, DemoPlaybackLayout::ECG);
    const std::vector<double> bp = Column(samples, DemoPlaybackLayout::PRESSURE);
    const std::vector<double> lung = Column(samples, DemoPlaybackLayout::RESPIRATION);

    // ECG: R waves of about 1.2 mV, 72 in the minute, the rate between 68 and
    // 76. The minute ends on the rise of the R wave at 60 s, which is the one
    // at 0 s played again.
    std::vector<size_t> r = PeaksAbove(ecg, 0.6, static_cast<size_t>(0.3 * fs));
    ASSERT_FALSE(r.empty());
    if (r.back() + 5 >= ecg.size())
        r.pop_back();
    ASSERT_EQ(r.size(), 72u);
    EXPECT_EQ(r.front(), 0u);
    std::vector<double> rates;
    for (size_t k = 1; k < r.size(); ++k)
        rates.push_back(60.0 * fs / static_cast<double>(r[k] - r[k - 1]));
    const auto [slowest, fastest] = std::minmax_element(rates.begin(), rates.end());
    EXPECT_GT(*slowest, 67.5);
    EXPECT_LT(*slowest, 70.0);
    EXPECT_GT(*fastest, 74.0);
    EXPECT_LT(*fastest, 76.5);
    for (size_t k : r)
    {
        EXPECT_GT(ecg[k], 1.0);
        EXPECT_LT(ecg[k], 1.4);
    }
    // Each beat has a P wave before its R (0.1 to 0.25 s) and a T wave after
    // it (0.15 to 0.4 s), both positive and far smaller than R; S below the baseline.
    for (size_t k = 1; k + 1 < r.size(); ++k)
    {
        const auto at = [&](double seconds) { return r[k] + static_cast<size_t>(std::lround(seconds * fs)); };
        const auto before = [&](double seconds) { return r[k] - static_cast<size_t>(std::lround(seconds * fs)); };
        const double p = *std::max_element(ecg.begin() + static_cast<long>(before(0.25)),
                                           ecg.begin() + static_cast<long>(before(0.10)));
        const double t = *std::max_element(ecg.begin() + static_cast<long>(at(0.15)),
                                           ecg.begin() + static_cast<long>(at(0.40)));
        const double s = *std::min_element(ecg.begin() + static_cast<long>(r[k]),
                                           ecg.begin() + static_cast<long>(at(0.06)));
        EXPECT_GT(p, 0.08) << k;
        EXPECT_LT(p, 0.3) << k;
        EXPECT_GT(t, 0.2) << k;
        EXPECT_LT(t, 0.45) << k;
        EXPECT_LT(s, -0.1) << k;
    }

    // Pressure: every beat rises from about 80 to about 120 mmHg and, between
    // its peak and the next upstroke, dips at the dicrotic notch before the
    // dicrotic wave.
    const std::vector<size_t> systoles = PeaksAbove(bp, 110.0, static_cast<size_t>(0.3 * fs));
    ASSERT_EQ(systoles.size(), 72u);
    double systolicSum = 0.0, diastolicSum = 0.0;
    int notches = 0;
    for (size_t k = 0; k + 1 < systoles.size(); ++k)
    {
        const auto from = bp.begin() + static_cast<long>(systoles[k]);
        const auto to = bp.begin() + static_cast<long>(systoles[k + 1]);
        systolicSum += bp[systoles[k]];
        EXPECT_GT(bp[systoles[k]], 115.0) << k;
        EXPECT_LT(bp[systoles[k]], 125.0) << k;
        const double diastolic = *std::min_element(from, to);
        diastolicSum += diastolic;
        EXPECT_GT(diastolic, 76.0) << k;
        EXPECT_LT(diastolic, 84.0) << k;
        // The notch: a local minimum well above the diastolic level, within 0.35 s of the peak.
        for (size_t i = systoles[k] + 1; i < systoles[k] + static_cast<size_t>(0.35 * fs); ++i)
            if (bp[i] < bp[i - 1] && bp[i] < bp[i + 3] - 0.5 && bp[i] > diastolic + 15.0)
            {
                ++notches;
                break;
            }
    }
    EXPECT_NEAR(systolicSum / 71.0, 120.0, 1.0);
    EXPECT_NEAR(diastolicSum / 71.0, 80.0, 1.0);
    EXPECT_EQ(notches, 71);

    // Respiration: 15 breaths of about half a litre above the resting volume.
    const std::vector<size_t> breaths = PeaksAbove(lung, 0.3, static_cast<size_t>(1.5 * fs));
    ASSERT_EQ(breaths.size(), 15u);
    for (size_t b : breaths)
        EXPECT_NEAR(lung[b], 0.5, 0.06);
    EXPECT_NEAR(*std::min_element(lung.begin(), lung.end()), 0.0, 0.01);

    // Played again, the minute joins its start without a seam.
    EXPECT_NEAR(ecg.back(), ecg.front(), 0.15) << "4 ms before the R wave at 0 s";
    EXPECT_NEAR(bp.back(), bp.front(), 0.8);
    EXPECT_NEAR(lung.back(), lung.front(), 0.005);
}
} // namespace DemoPlaybackFileTestFile
