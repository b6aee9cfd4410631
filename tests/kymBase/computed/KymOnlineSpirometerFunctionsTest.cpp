#include "computed/KymOnlineSpirometerFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "SecondFunctionTestSupport.h"
#include "computed/OnlineFunctionFamilies.h"

namespace KymOnlineSpirometerFunctionsTestFile
{

using second_fn_test::CFrame;
using second_fn_test::Definition;
using second_fn_test::Feed;

namespace
{
// Extra parameters: pressure, Tc, W, head kind, Tb, -, fixed offset, table step,
// table mode, table scale, polynomial switch, live pressure, -, then the table.
std::vector<double> Extras(double head, double fixedOffset, double step, double mode, double scale, double poly,
                           double live, std::initializer_list<double> table = {})
{
    std::vector<double> e = {750.0, 30.0, 20.0, head, 37.0, 0.0, fixedOffset, step, mode, scale, poly, live, 0.0};
    e.insert(e.end(), table.begin(), table.end());
    return e;
}

CCompChannelSettings Spirometer(int sub, double rate, std::initializer_list<double> parameters, std::vector<double> extra)
{
    CCompChannelSettings d = Definition(4, sub, rate, parameters);
    d.m_extraParameters = std::move(extra);
    return d;
}

void ExpectNear(const std::vector<float>& actual, const std::vector<double>& expected, const char* what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 2e-6) << what << " " << i;
}
} // namespace

TEST(KymOnlineSpirometer, SaturatedVapourPressure)
{
    const std::pair<double, double> cases[] = {{10.0, 0.0},  {14.99, 0.0}, {15.0, 12.8}, {15.9, 12.8},
                                               {37.0, 47.1}, {40.0, 55.3}, {40.9, 55.3}, {60.0, 55.3},
                                               {std::numeric_limits<double>::quiet_NaN(), 0.0}};
    for (const auto& [t, w] : cases)
        EXPECT_EQ(CKymOnlineSpirometerBase::SaturatedVapourPressure(t), w) << t;
}

TEST(KymOnlineSpirometer, GasCorrections)
{
    // P = 750, Tc = 30, W = 20, Tb = 37 (saturated vapour 47.1 mmHg), by hand.
    const double ratio = 303.0 / 310.0;
    const double expiration = (750.0 - 47.1) / 730.0;
    struct Case
    {
        const char* name;
        std::unique_ptr<CKymOnlineSpirometerBase> fn;
        double scale;
        double expiration;
        double ratio;
    };
    CCompChannelSettings nl0 = Spirometer(0, 100.0, {}, Extras(3, 0, 1, 1, 1, 0, 0, {1, 1}));
    CCompChannelSettings nl2 = Spirometer(2, 100.0, {}, Extras(3, 0, 1, 1, 1, 0, 0, {1, 1}));
    CCompChannelSettings nl7 = Spirometer(7, 100.0, {}, Extras(3, 0, 1, 1, 1, 0, 0, {1, 1}));
    CCompChannelSettings nl2t = Spirometer(2, 100.0, {}, Extras(3, 0, 1, 2, 2.5, 0, 0, {1, 1}));
    CCompChannelSettings mu2 = Spirometer(2, 100.0, {}, Extras(1, 0, 0, 0, 0, 1, 0));
    CCompChannelSettings mu7 = Spirometer(7, 100.0, {}, Extras(2, 0, 0, 0, 0, 1, 0));
    CCompChannelSettings mu0 = Spirometer(0, 100.0, {}, Extras(0, 0, 0, 0, 0, 1, 0));
    CCompChannelSettings mc = Spirometer(8, 100.0, {}, Extras(3, 0, 1, 2, 2.0, 0, 0, {1, 1}));
    CCompChannelSettings live = Spirometer(7, 100.0, {}, Extras(3, 0, 1, 1, 1, 0, 1, {1, 1}));
    live.m_contextBarometricPressure = 700.0;
    CCompChannelSettings noLive = Spirometer(7, 100.0, {}, Extras(3, 0, 1, 1, 1, 0, 1, {1, 1}));
    Case cases[] = {
        {"NL 0", std::make_unique<CKymOnlineNLSpirometerVolume>(nl0), 1.0, 0.87, 1.0},
        {"NL 2", std::make_unique<CKymOnlineNLSpirometerVolume>(nl2), 273.0 / 303.0 * 730.0 / 760.0, expiration, ratio},
        {"NL 7", std::make_unique<CKymOnlineNLSpirometerVolume>(nl7), 310.0 / 303.0 * 730.0 / 713.0, expiration, ratio},
        {"NL 2 table scale", std::make_unique<CKymOnlineNLSpirometerVolume>(nl2t), 273.0 / 303.0 * 2.5 * 730.0 / 760.0,
         expiration, ratio},
        {"MU 2 x5", std::make_unique<CKymMUOnlineSpirometerVolume>(mu2), 730.0 / 760.0 * 273.0 / 303.0 * 5.0, expiration,
         ratio},
        {"MU 7 /0.264", std::make_unique<CKymMUOnlineSpirometerVolume>(mu7), 310.0 / 303.0 * 730.0 / 713.0 / 0.264,
         expiration, ratio},
        {"MU 0", std::make_unique<CKymMUOnlineSpirometerVolume>(mu0), 1.0, 0.87, 1.0},
        {"MC", std::make_unique<CKymOnlineNLSpiroMixingChamberVol>(mc), 273.0 / 303.0 * 2.0 * 702.9 / 760.0, 1.0, ratio},
        {"live 700", std::make_unique<CKymOnlineNLSpirometerVolume>(live), 310.0 / 303.0 * 680.0 / 713.0,
         (700.0 - 47.1) / 680.0, ratio},
        {"live none", std::make_unique<CKymOnlineNLSpirometerVolume>(noLive), 310.0 / 303.0 * 740.0 / 713.0,
         (760.0 - 47.1) / 740.0, ratio},
    };
    for (const Case& c : cases)
    {
        EXPECT_NEAR(c.fn->GetVolumeScale(), c.scale, 1e-12) << c.name;
        EXPECT_NEAR(c.fn->GetExpirationFactor(), c.expiration, 1e-12) << c.name;
        EXPECT_NEAR(c.fn->GetTemperatureRatio(), c.ratio, 1e-12) << c.name;
    }
}

TEST(KymOnlineSpirometer, TableHeadIntegration)
{
    // 10 Hz, baseline end 1 s = sample 10 (start 0, as 10 - 1 is below 10): samples 1
    // to 9 of flow 1 give the zero 9 / 10 = 0.9 and output 0. Then, table 1, 1.5 (out)
    // and 0.8, 0.9 (in), step 1: flow 2 -> 2 x 1.5 x 0.1; 0.5 -> 0.5 x 1 x 0.1;
    // -1 -> -1 x 0.9 x 0.1; 5.5 -> index capped at 1: 5.5 x 1.5 x 0.1.
    CCompChannelSettings d = Spirometer(1, 10.0, {0.0, 0.0, 1.0}, Extras(3, 0, 1, 1, 1, 0, 0, {1.0, 1.5, 0.8, 0.9}));
    CKymOnlineNLSpirometerVolume fn(d);
    std::vector<double> flow(9, 1.0);
    for (double v : {2.0, 0.5, -1.0, 5.5})
        flow.push_back(0.9 + v);
    std::vector<double> expected(9, 0.0);
    for (double v : {0.3, 0.35, 0.26, 1.085})
        expected.push_back(v);
    ExpectNear(Feed(fn, flow), expected, "NL");
    EXPECT_NEAR(fn.GetZeroOffset(), 0.9, 1e-6);
}

TEST(KymOnlineSpirometer, PolynomialHeadAndResets)
{
    // Flow head g(d) = d (c0 + c1|d| + ... + c4|d|^4), 10 Hz, no baseline phase.
    // Python: g(1) x 0.1 = 0.2159395932950397.
    const double g1 = 0.2159395932950397;
    struct Case
    {
        const char* name;
        int sub;
        double interval;
        double mode;
        std::vector<double> flow;
        std::vector<double> expected;
    };
    const Case cases[] = {
        // no reset; sub-type 0 scales expiration by 0.87 (Python: 0.12104447777296176)
        {"plain", 1, 0.0, 0.0, {1, -0.5, 2}, {g1, 0.10686474786736391, 0.5223114837339589}},
        {"expiration", 0, 0.0, 0.0, {1, -0.5}, {g1, 0.12104447777296176}},
        // mode 1, interval 6 samples, counting two per sample: the rise at sample 2
        // (count 4) does not reset, the one at sample 4 (count 8) does
        {"mode 1", 1, 0.6, 1.0, {-1, 1, -1, 1}, {-g1, 0.0, -g1, g1}},
        // mode 2: every rise from below zero resets
        {"mode 2", 1, 0.0, 2.0, {1, 1, -1, 1}, {g1, 2 * g1, g1, g1}},
        // mode 3: decay with a time constant of 2 samples (Python: x exp(-0.5), exp(-1))
        {"mode 3", 1, 0.2, 3.0, {1, 0, 0}, {g1, 0.13097398397931817, 0.07943973690816775}},
    };
    for (const Case& c : cases)
    {
        CCompChannelSettings d = Spirometer(c.sub, 10.0, {c.interval, c.mode, 0.0}, Extras(0, 0, 0, 0, 0, 1, 0));
        CKymMUOnlineSpirometerVolume fn(d);
        ExpectNear(Feed(fn, c.flow), c.expected, c.name);
    }
    // A fixed offset (parameter 3 = 0.5) integrates from the first sample.
    CCompChannelSettings d = Spirometer(1, 10.0, {0.0, 0.0, 0.5}, Extras(0, 1, 0, 0, 0, 1, 0));
    CKymMUOnlineSpirometerVolume fn(d);
    ExpectNear(Feed(fn, {1.5}), {g1}, "fixed offset");
}

TEST(KymOnlineSpirometer, MixingChamberZeroDrifts)
{
    // 1 Hz: a one-tap filter, no baseline phase; the first drift check after 300
    // samples, later ones every 10. The zero only rises.
    CCompChannelSettings d = Spirometer(8, 1.0, {0.0, 0.0, 0.0}, Extras(3, 0, 1, 1, 1, 0, 0, {1.0, 1.0}));
    CKymOnlineNLSpiroMixingChamberVol fn(d);
    Feed(fn, std::vector<double>(299, 2.0));
    EXPECT_EQ(fn.GetZeroOffset(), 0.0);
    Feed(fn, {2.0});
    EXPECT_EQ(fn.GetZeroOffset(), 2.0);
    Feed(fn, std::vector<double>(10, 1.0));
    EXPECT_EQ(fn.GetZeroOffset(), 2.0);
    Feed(fn, std::vector<double>(9, 3.0));
    EXPECT_EQ(fn.GetZeroOffset(), 2.0);
    Feed(fn, {3.0});
    EXPECT_EQ(fn.GetZeroOffset(), 3.0);
}

TEST(KymOnlineSpirometer, UnusableSettingsGiveNoVolume)
{
    // One table entry in mode 1 (half length 0), a zero table step, a zero rate, a
    // source outside the frame: no volume, no read outside the table.
    CCompChannelSettings tiny = Spirometer(1, 10.0, {0.0, 0.0, 0.0}, Extras(3, 0, 1, 1, 1, 0, 0, {1.0}));
    CCompChannelSettings zeroStep = Spirometer(1, 10.0, {0.0, 0.0, 0.0}, Extras(3, 0, 0, 1, 1, 0, 0, {1.0, 1.0}));
    CCompChannelSettings zeroRate = Spirometer(1, 0.0, {0.0, 0.0, 0.0}, Extras(3, 0, 1, 1, 1, 0, 0, {1.0, 1.0}));
    CCompChannelSettings badSource = Spirometer(1, 10.0, {0.0, 0.0, 0.0}, Extras(3, 0, 1, 1, 1, 0, 0, {1.0, 1.0}));
    badSource.m_sourceChannels[0] = 999;
    for (CCompChannelSettings* d : {&tiny, &zeroStep, &zeroRate, &badSource})
    {
        CKymOnlineNLSpirometerVolume fn(*d);
        EXPECT_EQ(Feed(fn, {2.0, -3.0, 1.0}), (std::vector<float>{0, 0, 0}));
    }
    CCompChannelSettings mcRate = Spirometer(8, 0.0, {0.0, 0.0, 0.0}, Extras(3, 0, 1, 1, 1, 0, 0, {1.0, 1.0}));
    CKymOnlineNLSpiroMixingChamberVol mc(mcRate);
    EXPECT_EQ(Feed(mc, {2.0, -3.0}), (std::vector<float>{0, 0}));
}

TEST(KymOnlineSpirometer, ExtraParametersChooseTheHead)
{
    struct Case
    {
        int sub;
        std::vector<double> extra;
        const char* expected; // "NL", "MC", "MU" or "" for none of them
    };
    std::vector<double> nl = Extras(3, 0, 1, 1, 1, 0, 0, {1.0});
    std::vector<double> mu = Extras(0, 0, 0, 0, 0, 1, 0);
    mu.resize(11);
    std::vector<double> both = Extras(2, 0, 1, 1, 1, 1, 0, {1.0});
    std::vector<double> thirteen = Extras(3, 0, 1, 1, 1, 0, 0);
    const Case cases[] = {
        {0, nl, "NL"},  {2, nl, "NL"}, {-1, nl, "NL"}, {8, nl, "MC"}, {0, mu, "MU"}, {8, mu, "MU"},
        {0, both, "MU"}, {0, thirteen, ""}, {0, {}, ""}, {3, nl, ""}, {9, mu, ""},   {5, nl, ""},
    };
    for (const Case& c : cases)
    {
        CCompChannelSettings d = Spirometer(c.sub, 100.0, {}, c.extra);
        auto fn = BuildSecondFunction(d);
        const std::string kind = dynamic_cast<CKymOnlineNLSpiroMixingChamberVol*>(fn.get())  ? "MC"
                                 : dynamic_cast<CKymOnlineNLSpirometerVolume*>(fn.get()) ? "NL"
                                 : dynamic_cast<CKymMUOnlineSpirometerVolume*>(fn.get())  ? "MU"
                                 : fn                                                     ? "other"
                                                                                          : "";
        EXPECT_EQ(kind, c.expected) << c.sub << " with " << c.extra.size() << " extra parameters";
    }
}

}  // namespace KymOnlineSpirometerFunctionsTestFile
