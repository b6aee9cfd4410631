#include <gtest/gtest.h>

#include <algorithm>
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

// Intervals pair neighbouring included beats of one stretch (hand computation, ms):
// an excluded beat, a gap of beats not found, the end of a stretch (a block seam) and
// a change of stretch (the last beat of a block left without a record) each begin a
// new run, and the successive differences stay within runs.
TEST(HeartRateVariability, IntervalsOnlyBetweenConsecutiveIncludedBeatsOfOneStretch)
{
    struct Case
    {
        const char* what;
        std::vector<HRVBeat> beats;
        std::vector<double> rr;
        std::vector<size_t> starts, runs;
        int nn50;
        double rmssd;
    };
    const Case cases[] = {
        // Beats 0, 1, 2, 4, 5 included, 3 excluded: 1-0, 2-1 and 5-4; one step, +100 ms.
        {"an excluded beat",
         {{true, 1.0}, {true, 1.8}, {true, 2.7}, {false, 3.5}, {true, 4.25}, {true, 5.0}},
         {800, 900, 750}, {0, 1, 4}, {0, 2}, 1, 100.0},
        // The last beat of block 1 at 2.6 s, the first of block 2 at 4.2 s: no interval
        // of 1600 ms; steps 0 (run 1) and -100 (run 2).
        {"a block seam",
         {{true, 1.0, false, false, 0}, {true, 1.8, false, false, 0}, {true, 2.6, false, true, 0},
          {true, 4.2, false, false, 1}, {true, 5.0, false, false, 1}, {true, 5.7, false, true, 1}},
         {800, 800, 800, 700}, {0, 1, 3, 4}, {0, 2}, 1, std::sqrt((0.0 + 100.0 * 100.0) / 2.0)},
        {"a change of stretch alone",
         {{true, 1.0, false, false, 0}, {true, 1.8, false, false, 0}, {true, 3.4, false, false, 1},
          {true, 4.2, false, false, 1}},
         {800, 800}, {0, 2}, {0, 1}, 0, 0.0},
        // Beat 1's interval spans beats not found: 1-0, then 3-2 and 4-3.
        {"a gap", {{true, 1.0}, {true, 1.8, true}, {true, 4.2}, {true, 5.0}, {true, 5.75}},
         {800, 800, 750}, {0, 2, 3}, {0, 1}, 0, 50.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<size_t> starts, runs;
        const std::vector<double> rr = CHeartRateVariability::BuildRRIntervals(c.beats, &starts, &runs);
        ASSERT_EQ(rr.size(), c.rr.size());
        for (size_t k = 0; k < rr.size(); ++k)
            EXPECT_NEAR(rr[k], c.rr[k], 1e-9) << k;
        EXPECT_EQ(starts, c.starts);
        EXPECT_EQ(runs, c.runs);
        CHeartRateVariability hrv;
        ASSERT_EQ(hrv.Calculate(rr, 0, runs), CHeartRateVariability::EOutcome::Done);
        EXPECT_EQ(hrv.m_nn50, c.nn50);
        EXPECT_NEAR(hrv.m_rmssd, c.rmssd, 1e-3);
        EXPECT_NEAR(hrv.m_max_rr, *std::max_element(c.rr.begin(), c.rr.end()), 1e-9);
    }
    EXPECT_TRUE(CHeartRateVariability::BuildRRIntervals({{true, 1.0}, {false, 2.0}, {true, 3.0}}).empty());
    // Two intervals, each a run alone: no successive difference, no RMSSD or pNN50.
    CHeartRateVariability alone;
    ASSERT_EQ(alone.Calculate({800.0, 900.0}, 0, {0, 1}), CHeartRateVariability::EOutcome::Done);
    EXPECT_FALSE(alone.RMSSD().has_value());
    EXPECT_FALSE(alone.PNN50().has_value());
    EXPECT_TRUE(alone.Report().Contains("RMSSD:\t  (ms)\n")) << alone.Report();
}

// Time and frequency domain against numpy (HeartRateVariabilityOracle.py; the
// spectrum also cross-checked there with scipy.signal.welch): series too short for
// the LF band (no band powers, no spectrum), one zero-padded segment, one whole
// segment with the 3167 - 1600 held values beyond it dropped, two segments averaged,
// and series cut into runs (a seam after interval 100 or 300; three cuts in 30
// intervals), of which only the runs of two minutes and more make the spectrum.
// SDNN and the spectrum are the detrended intervals' alone: over all 20 intervals of
// the first series, the ten left at 0 brought SDNN down from 33.03 to 23.60 ms.
TEST(HeartRateVariability, MatchesNumpyReference)
{
    struct Case
    {
        int n, h;
        std::vector<size_t> splits;
        std::vector<size_t> held; // per run that enters the spectrum
        double mean, sdnn, rmssd, maxRR, minRR;
        bool bands;
        double lf, hf, ratio, bin16, bin39, bin78;
    };
    const Case cases[] = {
        {20, 5, {}, {}, 807.349976, 33.0299194, 23.0434372, 858, 742, false, 0, 0, 0, 0, 0, 0},
        {1000, 5, {}, {3167}, 800.127014, 36.0260541, 22.6371031, 858, 742, true, 340.61993, 2152.41532, 0.158250095,
         0.0150214989, 1.376397, 0.708269771},
        {1100, 3, {}, {3500}, 800.156372, 24.6301755, 22.614686, 858, 742, true, 102.425396, 1063.15266, 0.0963411927,
         0.0181814898, 0.475295755, 0.343407565},
        // Two detrended intervals, the least a deviation needs.
        {12, 5, {}, {}, 814.333313, 12.3422275, 20.7298643, 858, 778, false, 0, 0, 0, 0, 0, 0},
        // 128 s: just over the floor, one padded segment.
        {160, 5, {}, {480}, 800, 35.8497873, 22.5031095, 858, 742, true, 114.042399, 627.066761, 0.181866439,
         0.0371120528, 0.232453439, 0.787402719},
        // 80 s, then 240 s: the second run alone makes the spectrum.
        {400, 5, {100}, {928}, 800, 35.9803686, 22.572051, 858, 742, true, 198.754452, 1258.09884, 0.157979998,
         0.0661178804, 1.16229878, 0.106359969},
        // 240 s and 320 s: a padded segment of each, averaged.
        {700, 4, {300}, {934, 1255}, 800.245728, 32.2289797, 22.5919008, 858, 742, true, 130.801944, 1235.36274,
         0.105881406, 0.0911252044, 0.582000555, 0.0437632844},
        {30, 2, {10, 11, 20}, {}, 803.200012, 15.6675573, 22.8018218, 858, 742, false, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "n=" << c.n << " h=" << c.h << " runs=" << c.splits.size() + 1);
        std::vector<size_t> runs = {0};
        runs.insert(runs.end(), c.splits.begin(), c.splits.end());
        const std::vector<double> rr = Series(c.n);
        CHeartRateVariability hrv;
        ASSERT_EQ(hrv.Calculate(rr, c.h, runs), CHeartRateVariability::EOutcome::Done);
        EXPECT_EQ(hrv.GetRuns(), runs);
        std::vector<size_t> held;
        for (size_t k = 0; k < runs.size(); ++k)
        {
            const size_t end = k + 1 < runs.size() ? runs[k + 1] : rr.size();
            double ms = 0.0;
            for (size_t j = runs[k]; j < end; ++j)
                ms += rr[j];
            if (ms >= 120000.0)
                held.push_back(CHeartRateVariability::Resample(hrv.DetrendedStretchOfRun(k), hrv.m_mean_rr).size());
        }
        EXPECT_EQ(held, c.held);
        ExpectNear(c.mean, hrv.m_mean_rr, 1e-7, "mean");
        ExpectNear(c.sdnn, *hrv.SDNN(), 1e-5, "SDNN");
        ExpectNear(c.rmssd, *hrv.RMSSD(), 1e-5, "RMSSD");
        EXPECT_EQ(hrv.m_max_rr, c.maxRR);
        EXPECT_EQ(hrv.m_min_rr, c.minRR);
        const auto points = hrv.PowerGraphPoints();
        ASSERT_EQ(points.size(), 800u);
        if (!c.bands)
        {
            // Too short for the LF band's waves: no figure, no spectrum, and the report
            // says why.
            EXPECT_FALSE(hrv.LFPower().has_value());
            EXPECT_FALSE(hrv.HFPower().has_value());
            EXPECT_FALSE(hrv.LFHFRatio().has_value());
            for (const auto& [x, y] : points)
                EXPECT_EQ(y, 0.0);
            EXPECT_TRUE(hrv.Report().Contains("LF, HF and LF/HF need 2 minutes of R-R intervals without a break"));
            continue;
        }
        EXPECT_FALSE(hrv.Report().Contains("need 2 minutes"));
        ExpectNear(c.lf, *hrv.LFPower(), 1e-5, "LF");
        ExpectNear(c.hf, *hrv.HFPower(), 1e-5, "HF");
        ExpectNear(c.ratio, *hrv.LFHFRatio(), 1e-5, "LF/HF");
        ExpectNear(c.bin16, hrv.GetSpectrum()[16], 1e-6, "bin 16");
        ExpectNear(c.bin39, hrv.GetSpectrum()[39], 1e-6, "bin 39");
        ExpectNear(c.bin78, hrv.GetSpectrum()[78], 1e-6, "bin 78");
        // The power graph: the largest bin (the reference's peak, 63) at 1 / 1.1 of the height.
        EXPECT_DOUBLE_EQ(points[63].first, 63 / 800.0);
        EXPECT_NEAR(points[63].second, 1.0 / 1.1, 1e-12);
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
    // Cut into runs of 10, 1, 9 and 10, each is detrended alone: the window of 5 never
    // reaches over a cut, and the run of one interval is its own trend.
    hrv.Calculate(Series(30), 2, {0, 10, 11, 20});
    const double runs[] = {0, 0, 23.6, 17.6, 3.6, -11.2, -18, -12.6, 0, 0, 0, 0, 0, -17.6, -23.6,
                           -16.2, 0, 16.2, 0, 0, 0, 0, -18, -12.6, 0, 12.6, 18, 11.2, 0, 0};
    ASSERT_EQ(hrv.GetDetrended().size(), 30u);
    for (size_t j = 0; j < 30; ++j)
        EXPECT_NEAR(hrv.GetDetrended()[j], runs[j], 1e-6) << j;
}

// The report of the 20-interval series (16.1 s, too short for the band powers, which
// it says) and of the 160-interval one (128 s), numbers from the numpy reference.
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
                            "LF, HF and LF/HF need 2 minutes of R-R intervals without a break; the longest here "
                            "lasts 16.1 s.\n"
                            "LF (0.04 - 0.15 Hz):\t  \n"
                            "HF (0.15 - 0.40 Hz):\t  \n"
                            "LF/HF :\t  \n");
    hrv.Calculate(Series(160), 5);
    const wxString report = hrv.Report();
    EXPECT_TRUE(report.EndsWith("\n\nFrequency domain: \n"
                                "LF (0.04 - 0.15 Hz):\t 114.042 \n"
                                "HF (0.15 - 0.40 Hz):\t 627.067 \n"
                                "LF/HF :\t 0.181866 \n"))
        << report;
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
        // Half-width 0: every interval is its own trend, no power at all (160 s: long
        // enough for a spectrum).
        {"half-width 0", Series(200), 0, true, true, false, true, true, "\t  1\n"},
        // Window of 41 over 20 intervals: nothing was detrended.
        {"window wider than the series", Series(20), 20, false, false, false, true, true, "\t  41\n"},
        {"window of the series' length + 1", Series(20), 10, false, false, false, true, true, "\t  21\n"},
        {"huge half-width", Series(4), 10000, false, false, false, true, true, "\t  20001\n"},
        // One interval detrended: no deviation (and, 9 s, no spectrum).
        {"one detrended interval", Series(11), 5, false, false, false, true, true, "\t  11\n"},
        // Two beats at one time: an interval of 0 ms has no heart rate.
        {"R-R of 0", {800.0, 0.0, 810.0}, 0, true, false, false, true, false, "\t  1\n"},
        // (and one interval detrended: no SDNN)
        {"all R-R 0", {0.0, 0.0, 0.0}, 1, false, false, false, false, false, "\t  3\n"},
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
