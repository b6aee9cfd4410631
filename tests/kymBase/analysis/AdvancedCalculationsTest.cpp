// The measurements between two cursors on small signals made here. Expected values
// come from numpy over the same signals (the formulas written out independently),
// or from the shape of the signal itself.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/AdvancedCalculations.h"

namespace AdvancedCalculationsTestFile
{

namespace
{
const double PI = 3.14159265358979323846;

// Pulses of 50 samples, 80 at each foot (40, 90, 140, ...) and 120 at each top.
// The buffer begins part way up a pulse, above the feet.
std::vector<double> PressureTrain(int count = 300, double foot = 80.0, double swing = 40.0)
{
    std::vector<double> x(count);
    for (int i = 0; i < count; ++i)
        x[i] = foot + swing * std::pow(std::sin(PI * ((i + 10) % 50) / 50.0), 2);
    return x;
}

// Three tidal breaths of 0.5 (100 samples each, from 1.0), a breath in to 3.0 over
// 100 samples, a forced breath out to 0.2 over 150, then 100 samples at 0.2.
std::vector<double> SpirometryTrace()
{
    std::vector<double> v;
    for (int b = 0; b < 3; ++b)
        for (int i = 0; i < 100; ++i)
            v.push_back(1.0 + 0.25 * (1.0 - std::cos(2.0 * PI * i / 100.0)));
    for (int i = 0; i < 100; ++i)
        v.push_back(1.0 + 2.0 * 0.5 * (1.0 - std::cos(PI * i / 100.0)));
    for (int i = 0; i < 150; ++i)
        v.push_back(3.0 - 2.8 * 0.5 * (1.0 - std::cos(PI * i / 150.0)));
    for (int i = 0; i < 100; ++i)
        v.push_back(0.2);
    return v;
}

// Baseline 1 for 10 samples, up by 1 a sample to 11, down by 0.5 a sample to 1, 10 at 1.
std::vector<double> TrianglePulse(double sign)
{
    std::vector<double> q(10, 1.0);
    for (int i = 1; i <= 10; ++i)
        q.push_back(1.0 + i);
    for (int i = 1; i <= 20; ++i)
        q.push_back(11.0 - 0.5 * i);
    q.insert(q.end(), 10, 1.0);
    for (double& v : q)
        v *= sign;
    return q;
}

double Gauss(int i, double centre, double height, double width)
{
    const double d = (i - centre) / width;
    return height * std::exp(-0.5 * d * d);
}

// P, Q, R, S and T waves of a beat with its R at `r`, at 500 samples per second.
void AddBeat(std::vector<double>& x, int r)
{
    for (int i = 0; i < static_cast<int>(x.size()); ++i)
        x[i] += Gauss(i, r - 80, 0.15, 8) + Gauss(i, r - 12, -0.1, 3) + Gauss(i, r, 1.0, 4) +
                Gauss(i, r + 12, -0.25, 3) + Gauss(i, r + 130, 0.3, 20);
}

const std::optional<double>& Value(const AdvancedCalcResult& r, int k) { return r.m_values.at(k); }
} // namespace

TEST(AdvancedCalculations, PressurePulseFromFootToFoot)
{
    const auto r = AdvancedCalc::BloodPressurePulse(PressureTrain(), 90, 140, 100.0f);
    ASSERT_TRUE(r.m_ok);
    ASSERT_EQ(r.m_values.size(), 19u);
    // numpy: max, argmax, mean and the smoothed slope's extremes over [90, 140).
    EXPECT_NEAR(*Value(r, 2), 120.0, 1e-9);
    EXPECT_EQ(*Value(r, 3), 115.0);
    EXPECT_TRUE(r.m_instant[3]);
    EXPECT_NEAR(*Value(r, 12), 100.0, 1e-9);
    EXPECT_NEAR(*Value(r, 8), 248.5283682178, 1e-6);
    EXPECT_EQ(*Value(r, 9), 105.0);
    EXPECT_NEAR(*Value(r, 10), -248.5283682178, 1e-6);
    EXPECT_EQ(*Value(r, 11), 130.0);
    EXPECT_NEAR(*Value(r, 13), 2.3406250133, 1e-6);
    EXPECT_NEAR(*Value(r, 17), -2.6490010498, 1e-6);
    // The trough after the top is the next foot at 140; the feet read 80.
    EXPECT_EQ(*Value(r, 5), 140.0);
    EXPECT_NEAR(*Value(r, 4), 80.0, 1e-4);
    EXPECT_NEAR(*Value(r, 0), 80.0, 1.0);
    // The next foot is searched from the trough to the second cursor: no samples.
    EXPECT_NEAR(*Value(r, 16), (140.0 - *Value(r, 1)) * 10.0, 1e-9);
    EXPECT_NEAR(*Value(r, 14) + *Value(r, 15), *Value(r, 16), 1e-9);
    // The pressure never falls to half of P(imind) (about 94) before the trough.
    EXPECT_FALSE(Value(r, 18).has_value());
}

TEST(AdvancedCalculations, PressurePulseTau)
{
    // Feet at 2: the pressure halves (numpy: to 18.27 by sample 134) after the
    // steepest fall at 130, before the trough.
    const auto r = AdvancedCalc::BloodPressurePulse(PressureTrain(300, 2.0, 100.0), 90, 140, 100.0f);
    ASSERT_TRUE(r.m_ok);
    EXPECT_EQ(*Value(r, 11), 130.0);
    ASSERT_TRUE(Value(r, 18).has_value());
    EXPECT_NEAR(*Value(r, 18), 40.0, 1e-9);
}

TEST(AdvancedCalculations, PressurePulseFailures)
{
    struct Case
    {
        const char* name;
        std::vector<double> x;
        int start, end;
    };
    const std::vector<Case> cases = {
        {"flat", std::vector<double>(300, 90.0), 50, 100},
        {"empty range", PressureTrain(), 60, 60},
        {"one sample", PressureTrain(), 115, 116},
        {"empty buffer", {}, 0, 10},
        {"maximum after the last trough", PressureTrain(), 260, 290},
        {"cursors beyond the buffer", PressureTrain(), 400, 500},
    };
    for (const auto& c : cases)
    {
        const auto r = AdvancedCalc::BloodPressurePulse(c.x, c.start, c.end, 100.0f);
        EXPECT_FALSE(r.m_ok) << c.name;
        EXPECT_EQ(r.m_values.size(), 19u) << c.name;
    }
}

TEST(AdvancedCalculations, PressurePulseWithoutRateHasNoDurations)
{
    const auto r = AdvancedCalc::BloodPressurePulse(PressureTrain(), 90, 140, 0.0f);
    ASSERT_TRUE(r.m_ok);
    for (int k : {14, 15, 16, 18})
        EXPECT_FALSE(Value(r, k).has_value()) << k;
    EXPECT_NEAR(*Value(r, 2), 120.0, 1e-9);
}

TEST(AdvancedCalculations, EcgBeat)
{
    std::vector<double> two(1000, 0.0);
    AddBeat(two, 250);
    AddBeat(two, 650);
    std::vector<double> one(1000, 0.0);
    AddBeat(one, 250);

    struct Case
    {
        const char* name;
        const std::vector<double>* x;
        bool hasNextR;
    };
    for (const Case& c : {Case{"two beats", &two, true}, Case{"one beat", &one, false}})
    {
        const auto r = AdvancedCalc::EcgBeat(*c.x, 140, 450, 500.0f);
        ASSERT_TRUE(r.m_ok) << c.name;
        EXPECT_EQ(*Value(r, 0), 250.0) << c.name;
        EXPECT_TRUE(r.m_instant[0]);
        float lo = static_cast<float>((*c.x)[140]);
        float hi = lo;
        for (int i = 140; i < 450; ++i)
        {
            lo = std::min(lo, static_cast<float>((*c.x)[i]));
            hi = std::max(hi, static_cast<float>((*c.x)[i]));
        }
        EXPECT_FLOAT_EQ(static_cast<float>(*Value(r, 1)), hi - lo) << c.name;
        EXPECT_EQ(Value(r, 2).has_value(), c.hasNextR) << c.name;
        if (c.hasNextR)
            EXPECT_NEAR(*Value(r, 2), 800.0, 1e-3) << c.name;
        EXPECT_NEAR(*Value(r, 9), 620.0, 1e-3) << c.name;
        // The landmarks keep their order: P ends before Q begins, QRS before T.
        const double pr = *Value(r, 3), pDur = *Value(r, 4), qrs = *Value(r, 5);
        const double qt = *Value(r, 6), st = *Value(r, 7), tDur = *Value(r, 8);
        EXPECT_LE(pDur, pr) << c.name;
        EXPECT_LT(pr, (250 - 140) * 2.0) << c.name;
        EXPECT_GT(qrs, 0.0) << c.name;
        EXPECT_GE(st, 0.0) << c.name;
        EXPECT_NEAR(pr + qt, 620.0, 1e-3) << c.name;
        EXPECT_NEAR(pr + qrs + st + tDur, 620.0, 1e-3) << c.name;
    }
}

TEST(AdvancedCalculations, EcgRangeEndingJustAfterR)
{
    // The second cursor 3 samples after R: the trough search after R has too few
    // samples and returns R itself, which still measures a beat.
    std::vector<double> beat(1000, 0.0);
    AddBeat(beat, 250);
    const auto r = AdvancedCalc::EcgBeat(beat, 140, 253, 500.0f);
    ASSERT_TRUE(r.m_ok);
    EXPECT_EQ(*Value(r, 0), 250.0);
    // (253 - 140) samples at 500/s.
    EXPECT_NEAR(*Value(r, 9), 226.0, 1e-3);
}

TEST(AdvancedCalculations, EcgFailures)
{
    std::vector<double> beat(1000, 0.0);
    AddBeat(beat, 250);
    EXPECT_FALSE(AdvancedCalc::EcgBeat(beat, 300, 300, 500.0f).m_ok);
    EXPECT_FALSE(AdvancedCalc::EcgBeat({}, 0, 10, 500.0f).m_ok);
    EXPECT_FALSE(AdvancedCalc::EcgBeat(std::vector<double>(1000, 0.2), 140, 450, 500.0f).m_ok);
    EXPECT_FALSE(AdvancedCalc::EcgBeat(beat, 250, 251, 500.0f).m_ok);
    // R at the first sample: the trough before it lies at index 0.
    std::vector<double> early(400, 0.0);
    AddBeat(early, 0);
    EXPECT_FALSE(AdvancedCalc::EcgBeat(early, 0, 300, 500.0f).m_ok);
}

TEST(AdvancedCalculations, Spirometry)
{
    const auto r = AdvancedCalc::Spirometry(SpirometryTrace(), 200, 560, 50.0f);
    ASSERT_TRUE(r.m_ok);
    ASSERT_EQ(r.m_values.size(), 11u);
    // numpy in single precision over the same trace.
    const double expected[11] = {0.5,  1.5,        0.80000001, 0.70000005, 2.8, 2.8,
                                 -1.4655432, 1.5695043, 0.48985224, 2.0, 1.3};
    for (int k = 0; k < 11; ++k)
        EXPECT_NEAR(*Value(r, k), expected[k], 2e-6) << k;
    EXPECT_NEAR(*Value(r, 0) + *Value(r, 1) + *Value(r, 2), *Value(r, 5), 1e-6);
    EXPECT_LE(*Value(r, 6), 0.0);
    EXPECT_GE(*Value(r, 7), 0.0);
}

TEST(AdvancedCalculations, SpirometryEdges)
{
    const auto trace = SpirometryTrace();
    // Flow never negative before the maximum: the cursor sits after the last tidal
    // breath out (past the few samples whose flow still looks back into it).
    EXPECT_FALSE(AdvancedCalc::Spirometry(trace, 310, 560, 50.0f).m_ok);
    EXPECT_FALSE(AdvancedCalc::Spirometry(trace, 300, 300, 50.0f).m_ok);
    EXPECT_FALSE(AdvancedCalc::Spirometry(std::vector<double>(200, 1.0), 0, 200, 50.0f).m_ok);
    EXPECT_FALSE(AdvancedCalc::Spirometry({}, 0, 10, 50.0f).m_ok);
    EXPECT_FALSE(AdvancedCalc::Spirometry(trace, 400, 401, 50.0f).m_ok);

    // The buffer ends two seconds after the maximum: FEV1 is there, FEV3 is not.
    const std::vector<double> cut(trace.begin(), trace.begin() + 500);
    const auto r = AdvancedCalc::Spirometry(cut, 200, 500, 50.0f);
    ASSERT_TRUE(r.m_ok);
    EXPECT_NEAR(*Value(r, 3), 0.70000005, 2e-6);
    EXPECT_FALSE(Value(r, 4).has_value());

    // Less than a second after the maximum (at 400) the buffer ends: no FEV1 either,
    // never the maximum itself read as a volume breathed out.
    const std::vector<double> short_cut(trace.begin(), trace.begin() + 440);
    const auto early = AdvancedCalc::Spirometry(short_cut, 200, 440, 50.0f);
    ASSERT_TRUE(early.m_ok);
    EXPECT_FALSE(Value(early, 3).has_value());
    EXPECT_FALSE(Value(early, 4).has_value());
    EXPECT_NEAR(*Value(early, 1), 1.5, 2e-6);

    // A range starting at the top of the tidal breath: TFR is a mean over nothing.
    const auto top = AdvancedCalc::Spirometry(trace, 250, 560, 50.0f);
    ASSERT_TRUE(top.m_ok);
    EXPECT_FALSE(Value(top, 8).has_value());
    EXPECT_NEAR(*Value(top, 0), 0.5, 2e-6);
}

TEST(AdvancedCalculations, PeakAnalysis)
{
    // numpy over the same pulse: baseline the mean of the first 0.05 s, amplitude
    // Max - baseline, crossings c = 11, 13, 16, 23, 28, 33.
    struct Case
    {
        const char* name;
        double sign;
        int type;
        double max, min, midAmp, lead, trail;
    };
    const Case cases[] = {
        {"positive", 1.0, 0, 10.0, 0.0, 9.5, 100.0, -50.0},
        {"negative", -1.0, 1, 0.0, -10.0, -9.5, -100.0, 50.0},
    };
    for (const auto& c : cases)
    {
        const auto x = TrianglePulse(c.sign);
        std::vector<double> buffer(5, 0.0); // the range starts at 5 in the buffer
        buffer.insert(buffer.end(), x.begin(), x.end());
        PeakAnalysisSetup setup;
        setup.m_peakType = c.type;
        setup.m_baselineSeconds = 0.05;
        const auto r = AdvancedCalc::PeakAnalysis(buffer, 5, 5 + static_cast<int>(x.size()), 100.0f, setup);
        ASSERT_TRUE(r.m_ok) << c.name;
        ASSERT_EQ(r.m_values.size(), 16u);
        EXPECT_NEAR(*Value(r, 0), c.max, 1e-9) << c.name;
        EXPECT_NEAR(*Value(r, 1), c.min, 1e-9) << c.name;
        EXPECT_NEAR(*Value(r, 2), c.max - c.min, 1e-9) << c.name;
        EXPECT_NEAR(*Value(r, 3), c.midAmp, 1e-9) << c.name;
        EXPECT_NEAR(*Value(r, 4), 0.22, 1e-9) << c.name;
        EXPECT_NEAR(*Value(r, 5), 0.15, 1e-9) << c.name;
        EXPECT_NEAR(*Value(r, 6), 0.07, 1e-9) << c.name;
        EXPECT_NEAR(*Value(r, 7), 0.10, 1e-9) << c.name;
        EXPECT_NEAR(*Value(r, 8), 0.05, 1e-9) << c.name;
        EXPECT_NEAR(*Value(r, 9), 0.10, 1e-9) << c.name;
        // Leading slope: (q(c3) - q(c1)) / rise time = (8 - 3) / 0.05 s, the whole
        // difference divided; trailing (q(c6) - q(c4)) / fall time = (4 - 9) / 0.1 s.
        EXPECT_NEAR(*Value(r, 10), c.lead, 1e-6) << c.name;
        EXPECT_NEAR(*Value(r, 11), c.trail, 1e-6) << c.name;
        EXPECT_TRUE(r.m_instant[14] && r.m_instant[15]);
        EXPECT_GE(*Value(r, 14), 5.0) << c.name;
    }
}

TEST(AdvancedCalculations, PeakAnalysisEdges)
{
    const auto x = TrianglePulse(1.0);
    // Both cursors at one place: nothing measured, nothing shown as a zero.
    const auto empty = AdvancedCalc::PeakAnalysis(x, 12, 12, 100.0f, {});
    EXPECT_TRUE(empty.m_ok);
    for (int k = 0; k < 16; ++k)
        EXPECT_FALSE(Value(empty, k).has_value()) << k;

    // A flat range: no rise and no fall, so no slope over them.
    const auto flat = AdvancedCalc::PeakAnalysis(std::vector<double>(50, 3.0), 0, 50, 100.0f, {});
    EXPECT_TRUE(flat.m_ok);
    EXPECT_NEAR(*Value(flat, 0), 0.0, 1e-12);
    EXPECT_FALSE(Value(flat, 10).has_value());
    EXPECT_FALSE(Value(flat, 11).has_value());

    // "Use first" 0 s: the first sample of the range is the baseline.
    PeakAnalysisSetup setup;
    const auto first = AdvancedCalc::PeakAnalysis(x, 12, static_cast<int>(x.size()), 100.0f, setup);
    EXPECT_NEAR(*Value(first, 0), 11.0 - x[12], 1e-9);

    // A second cursor beyond the buffer is held to its end.
    const auto whole = AdvancedCalc::PeakAnalysis(x, 0, static_cast<int>(x.size()), 100.0f, setup);
    const auto beyond = AdvancedCalc::PeakAnalysis(x, 0, 10000, 100.0f, setup);
    EXPECT_EQ(whole.m_values, beyond.m_values);

    // No rate: the times cannot be given.
    const auto noRate = AdvancedCalc::PeakAnalysis(x, 0, static_cast<int>(x.size()), 0.0f, setup);
    EXPECT_FALSE(Value(noRate, 4).has_value());
    EXPECT_NEAR(*Value(noRate, 0), 10.0, 1e-9);
}

} // namespace AdvancedCalculationsTestFile
