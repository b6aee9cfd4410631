#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "analysis/HeartRateVariability.h"

namespace HeartRateVariabilityTestFile
{

namespace
{
// The interval series of HeartRateVariabilityOracle.py: whole milliseconds around 800
// with a 16-beat and an 8-beat modulation.
std::vector<double> Series(int n)
{
    std::vector<double> rr;
    for (int j = 0; j < n; ++j)
        rr.push_back(800.0 + std::lround(25.0 * std::sin(2.0 * std::numbers::pi * j / 16.0)) +
                     std::lround(40.0 * std::sin(2.0 * std::numbers::pi * j / 8.0)));
    return rr;
}

void ExpectNear(double expected, double actual, double relative, const char* what)
{
    EXPECT_NEAR(actual, expected, std::fabs(expected) * relative + 1e-9) << what;
}
} // namespace

// The beats 0, 1, 2, 4, 5 included and 3 excluded give the intervals 1-0, 2-1 and
// 5-4, in ms (hand computation).
TEST(HeartRateVariability, IntervalsOnlyBetweenConsecutiveIncludedBeats)
{
    const std::vector<HRVBeat> beats = {{true, 1.0},  {true, 1.8},  {true, 2.7},
                                        {false, 3.5}, {true, 4.25}, {true, 5.0}};
    std::vector<size_t> starts;
    const std::vector<double> rr = CHeartRateVariability::BuildRRIntervals(beats, &starts);
    ASSERT_EQ(rr.size(), 3u);
    EXPECT_NEAR(rr[0], 800.0, 1e-9);
    EXPECT_NEAR(rr[1], 900.0, 1e-9);
    EXPECT_NEAR(rr[2], 750.0, 1e-9);
    // Each interval follows beat 0, 1 and 4.
    EXPECT_EQ(starts, (std::vector<size_t>{0, 1, 4}));
    EXPECT_TRUE(CHeartRateVariability::BuildRRIntervals({{true, 1.0}, {false, 2.0}, {true, 3.0}}).empty());

    // The successive differences run across the split: 100 ms, then -150 ms.
    CHeartRateVariability hrv;
    ASSERT_EQ(hrv.Calculate(rr, 0), CHeartRateVariability::EOutcome::Done);
    EXPECT_EQ(hrv.m_nn50, 2);
    EXPECT_NEAR(hrv.m_rmssd, std::sqrt((100.0 * 100.0 + 150.0 * 150.0) / 2.0), 1e-3);
}

// Time and frequency domain against numpy (HeartRateVariabilityOracle.py; the
// spectrum also cross-checked there with scipy.signal.welch): one zero-padded
// segment, one whole segment with the 3167 - 1600 held values beyond it dropped,
// and two segments averaged. SDNN and the spectrum are the detrended intervals'
// alone: over all 20 intervals of the first series, the ten left at 0 brought
// SDNN down from 33.03 to 23.60 ms.
TEST(HeartRateVariability, MatchesNumpyReference)
{
    struct Case
    {
        int n, h;
        size_t held;
        double mean, sdnn, rmssd, maxRR, minRR, lf, hf, ratio, bin16, bin39, bin78;
    };
    const Case cases[] = {
        {20, 5, 32, 807.349976, 33.0299194, 23.0434372, 858, 742, 11.4906615, 22.9550022, 0.500573315,
         0.0494736088, 0.22416843, 0.587153331},
        {1000, 5, 3167, 800.127014, 36.0260541, 22.6371031, 858, 742, 340.61993, 2152.41532, 0.158250095,
         0.0150214989, 1.376397, 0.708269771},
        {1100, 3, 3500, 800.156372, 24.6301755, 22.614686, 858, 742, 102.425396, 1063.15266, 0.0963411927,
         0.0181814898, 0.475295755, 0.343407565},
        // Two detrended intervals, the least a deviation needs.
        {12, 5, 7, 814.333313, 12.3422275, 20.7298643, 858, 778, 0.27085614, 0.493705962, 0.548618329,
         0.00617778836, 0.00602845551, 0.00552215266},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "n=" << c.n << " h=" << c.h);
        CHeartRateVariability hrv;
        ASSERT_EQ(hrv.Calculate(Series(c.n), c.h), CHeartRateVariability::EOutcome::Done);
        EXPECT_EQ(CHeartRateVariability::Resample(hrv.DetrendedStretch(), hrv.m_mean_rr).size(), c.held);
        ExpectNear(c.mean, hrv.m_mean_rr, 1e-7, "mean");
        ExpectNear(c.sdnn, *hrv.SDNN(), 1e-5, "SDNN");
        ExpectNear(c.rmssd, hrv.m_rmssd, 1e-5, "RMSSD");
        EXPECT_EQ(hrv.m_max_rr, c.maxRR);
        EXPECT_EQ(hrv.m_min_rr, c.minRR);
        ExpectNear(c.lf, *hrv.LFPower(), 1e-5, "LF");
        ExpectNear(c.hf, *hrv.HFPower(), 1e-5, "HF");
        ExpectNear(c.ratio, *hrv.LFHFRatio(), 1e-5, "LF/HF");
        ExpectNear(c.bin16, hrv.GetSpectrum()[16], 1e-6, "bin 16");
        ExpectNear(c.bin39, hrv.GetSpectrum()[39], 1e-6, "bin 39");
        ExpectNear(c.bin78, hrv.GetSpectrum()[78], 1e-6, "bin 78");
        // The power graph: the largest bin (the reference's peak) at 1 / 1.1 of the height.
        const auto points = hrv.PowerGraphPoints();
        ASSERT_EQ(points.size(), 800u);
        const size_t peak = c.n == 20 ? 68 : c.n == 12 ? 0 : 63;
        EXPECT_DOUBLE_EQ(points[peak].first, peak / 800.0);
        EXPECT_NEAR(points[peak].second, 1.0 / 1.1, 1e-12);
    }

    // The 20-interval series: the first and last five intervals are their own trend,
    // the others lose the mean of eleven.
    CHeartRateVariability hrv;
    hrv.Calculate(Series(20), 5);
    const double d[] = {0, 0, 0, 0, 0, -20.1818182, -37.6363636, -27.9090909, 0, 27.9090909,
                        37.6363636, 20.1818182, -15.2727273, -48.1818182, -59.8181818, 0, 0, 0, 0, 0};
    ASSERT_EQ(hrv.GetDetrended().size(), 20u);
    for (size_t j = 0; j < 20; ++j)
        EXPECT_NEAR(hrv.GetDetrended()[j], d[j], 1e-6) << j;
}

// The report of the 20-interval series, numbers from the numpy reference.
TEST(HeartRateVariability, ReportText)
{
    CHeartRateVariability hrv;
    hrv.Calculate(Series(20), 5);
    EXPECT_EQ(hrv.Report(), "HRV Parameters:\n Time domain: \n"
                            "Samples to average for Detrending RR:\t  11\n"
                            "MeanRR:\t 807.35 (ms) \n"
                            "SDNN:\t 33.03 (ms)\n"
                            "HR Mean:\t 74.32 (bpm)\n"
                            "HR Min:\t 69.93 (bpm)\n"
                            "HR Max:\t 80.86 (bpm)\n"
                            "RMSSD:\t 23.04 (ms)\n"
                            "NN50:\t 0.00 (beats)\n"
                            "pNN50:\t 0.00 (%)\n"
                            "MaxRR:\t 858.00 (ms) \n"
                            "MinRR:\t 742.00 (ms) \n"
                            "\n\nFrequency domain: \n"
                            "LF (0.04 - 0.15 Hz):\t 11.4907 \n"
                            "HF (0.15 - 0.40 Hz):\t 22.955 \n"
                            "LF/HF :\t 0.500573 \n");
}

// Series the statistics have no meaning for give blanks, never "nan" or "inf", and
// never read outside the series.
TEST(HeartRateVariability, EdgeCasesGiveBlanks)
{
    using E = CHeartRateVariability::EOutcome;
    {
        CHeartRateVariability hrv;
        EXPECT_EQ(hrv.Calculate({}, 5), E::NoIntervals);
        EXPECT_EQ(hrv.Calculate({812.0}, 5), E::OneInterval);
        EXPECT_EQ(hrv.GetDetrended(), std::vector<double>{0.0});
    }
    {
        // Changes of exactly 50 ms do not count, 50.001 ms does.
        CHeartRateVariability hrv;
        ASSERT_EQ(hrv.Calculate({800.0, 850.0, 800.0, 850.001}, 1), E::Done);
        EXPECT_EQ(hrv.m_nn50, 1);
        EXPECT_NEAR(hrv.m_pnn50, 100.0 / 3.0, 1e-9);
    }
    struct Case
    {
        const char* what;
        std::vector<double> rr;
        int h;
        bool sdnn, bands, ratio, hrMean, hrMax;
        const char* widthLine;
    };
    const Case cases[] = {
        // Half-width 0: every interval is its own trend, no power at all.
        {"half-width 0", Series(20), 0, true, true, false, true, true, "\t  1\n"},
        // Window of 41 over 20 intervals: nothing was detrended.
        {"window wider than the series", Series(20), 20, false, false, false, true, true, "\t  41\n"},
        {"window of the series' length + 1", Series(20), 10, false, false, false, true, true, "\t  21\n"},
        {"huge half-width", Series(4), 10000, false, false, false, true, true, "\t  20001\n"},
        // One interval detrended: no deviation, but a spectrum.
        {"one detrended interval", Series(11), 5, false, true, true, true, true, "\t  11\n"},
        // Two beats at one time: an interval of 0 ms has no heart rate.
        {"R-R of 0", {800.0, 0.0, 810.0}, 0, true, true, false, true, false, "\t  1\n"},
        // (and one interval detrended: no SDNN)
        {"all R-R 0", {0.0, 0.0, 0.0}, 1, false, true, false, false, false, "\t  3\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CHeartRateVariability hrv;
        ASSERT_EQ(hrv.Calculate(c.rr, c.h), E::Done);
        EXPECT_EQ(hrv.SDNN().has_value(), c.sdnn);
        EXPECT_EQ(hrv.LFPower().has_value(), c.bands);
        EXPECT_EQ(hrv.HFPower().has_value(), c.bands);
        EXPECT_EQ(hrv.LFHFRatio().has_value(), c.ratio);
        EXPECT_EQ(hrv.HeartRateMean().has_value(), c.hrMean);
        EXPECT_EQ(hrv.HeartRateMax().has_value(), c.hrMax);
        for (double d : hrv.GetDetrended())
            EXPECT_TRUE(std::isfinite(d));
        for (double p : hrv.GetSpectrum())
            EXPECT_TRUE(std::isfinite(p));
        for (const auto& [x, y] : hrv.PowerGraphPoints())
            EXPECT_TRUE(std::isfinite(x) && std::isfinite(y) && y >= 0.0 && y <= 1.0);
        const wxString report = hrv.Report();
        EXPECT_TRUE(report.Contains(c.widthLine)) << report;
        EXPECT_FALSE(report.Lower().Contains("nan")) << report;
        EXPECT_FALSE(report.Lower().Contains("inf")) << report;
        if (!c.ratio)
            EXPECT_TRUE(report.EndsWith("LF/HF :\t  \n")) << report;
    }
}

}  // namespace HeartRateVariabilityTestFile
