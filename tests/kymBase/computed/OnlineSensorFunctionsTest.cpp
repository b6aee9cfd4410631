// Respiratory, cardiovascular, calibration-table and sensor channel functions and
// the result channels, driven sample by sample through the factory as the
// recording block drives them.
#include "analysis/CompChannelSettings.h"
#include "analysis/KymOnlineCalcData.h"
#include "computed/KymOnlineGenericFn.h"
#include "computed/KymOnlineHistoryFunctions.h"
#include "computed/KymOnlineLookupFunctions.h"
#include "computed/KymOnlineRespiratoryFunctions.h"
#include "computed/KymOnlineResultChannels.h"
#include "computed/KymOnlineSourceFormulas.h"
#include "computed/OnlineFunctionFamilies.h"
#include "channels/ChannelUnitsSettings.h"
#include "foundation/ResultCodes.h"
#include "support/ComputedDefinition.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <typeinfo>
#include <vector>

namespace OnlineSensorFunctionsTestFile
{

namespace
{
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

CCompChannelSettings Def(int32_t type, int32_t sub, std::initializer_list<int32_t> sources = {1, 2, 3, 4},
                         double rate = 100.0)
{
    return ComputedDefinition(type, sub, sources, rate);
}

// A function built by the factory on its own definition copy, fed one frame per sample.
struct CRig
{
    explicit CRig(const CCompChannelSettings& d) : definition(d)
    {
        function = BuildOnlineFunction(definition, nullptr, code);
    }
    float Step(float s1, float s2 = 0.0f, float s3 = 0.0f, float s4 = 0.0f)
    {
        frame[1] = s1;
        frame[2] = s2;
        frame[3] = s3;
        frame[4] = s4;
        return function->Calculate(frame.data());
    }
    CCompChannelSettings definition;
    int32_t code = -1;
    std::unique_ptr<CKymOnlineGenericFn> function;
    std::array<float, CKymOnlineGenericFn::FRAME_SIZE> frame{};
};
} // namespace

TEST(OnlineSensorFunctions, FactoryBuildsEachClassForItsTypeAndSubType)
{
    struct Case
    {
        int32_t type;
        int32_t sub;
        const std::type_info& cls;
    };
    const Case cases[] = {
        {4, 3, typeid(CKymOnlineV02Data)},
        {4, 4, typeid(CKymOnlineVC02Data)},
        {4, 9, typeid(CKymOnlineSpiroVe)},
        {4, 0, typeid(CKymOnlineSpirometerVolume)},
        {4, 2, typeid(CKymOnlineSpirometerVolume)},
        {4, 8, typeid(CKymOnlineSpirometerVolume)},
        {4, -3, typeid(CKymOnlineSpirometerVolume)},
        {11, 0, typeid(CKymOnlineCardiacData)},
        {11, 4, typeid(CKymOnlineCardiacData)},
        {11, -2, typeid(CKymOnlineCardiacData)},
        {11, 9, typeid(CKymOnlineQRSrate)},
        {16, 0, typeid(CKymOnlineTemplateData)},
        {17, 5, typeid(CKymOnlinePVLStressData)},
        {17, 40, typeid(CKymOnlinePVLStressData)},
        {20, 0, typeid(CKymOnlineSonoMicrometryData)},
        {20, 1, typeid(CKymOnlineSonoMicrometryOutliersData)},
        {20, -1, typeid(CKymOnlineSonoMicrometryOutliersData)},
        {21, 0, typeid(CKymOnlineTemperature)},
        {21, 2, typeid(CKymOnlineTemperature)},
        {21, -4, typeid(CKymOnlineTemperature)},
        {22, 0, typeid(CKymOnlinePulseOximetryData)},
        {22, 3, typeid(CKymOnlinePulseOximetryData)},
        {102, 0, typeid(CKymOnlineMBToolBar)},
        {103, 7, typeid(CKymOnlineMCToolBar)},
    };
    for (const Case& c : cases)
    {
        CRig rig(Def(c.type, c.sub));
        EXPECT_EQ(rig.code, vgf::RESULT_OK) << c.type << "/" << c.sub;
        ASSERT_NE(rig.function, nullptr);
        const CKymOnlineGenericFn& built = *rig.function;
        EXPECT_EQ(typeid(built), c.cls) << c.type << "/" << c.sub;
        EXPECT_TRUE(IsOnlineFunctionAvailable(c.type, c.sub)) << c.type << "/" << c.sub;
    }
    // Rows that are not this family's.
    const std::pair<int32_t, int32_t> others[] = {{4, 5}, {4, 6}, {11, 5}, {11, 8}, {17, 4}, {21, 3}, {22, 2},
                                                  {5, 0}, {15, 0}, {1, 0}, {0, 0}};
    for (const auto& [type, sub] : others)
    {
        EXPECT_FALSE(ProvidesSensorFunction(type, sub)) << type << "/" << sub;
        CCompChannelSettings d = Def(type, sub);
        EXPECT_EQ(BuildSensorFunction(d), nullptr) << type << "/" << sub;
    }
}

// Fixed formulas of the sources; expected values by hand.
TEST(OnlineSensorFunctions, SourceFormulas)
{
    struct Case
    {
        int32_t type;
        int32_t sub;
        float s1, s2, s3;
        double expected;
        double tolerance;
    };
    const Case cases[] = {
        {11, 0, 1, 3, 0, 2.0, 0},                        // lead III = y - x
        {11, 1, 1, 2, 0, -3 * 0.57735, 1e-6},            // aVR = (-y - x) × 0.57735
        {11, 2, 1, 2, 0, 0.0, 0},                        // aVL = (2x - y) × 0.57735
        {11, 3, 1, 2, 0, 1.73205, 1e-6},                 // aVF(1, 2) = 3 × 0.57735
        {11, 4, 1, 1, 0, 30.0, 1e-4},                    // axis of x = y: 57.29578 × atan(1 / √3)
        {11, 4, 1, 2, 0, 57.29578 * std::atan(3 / 1.7320508), 1e-5},
        {11, 4, 0, 2, 0, 0.0, 0},                        // lead I of 0: a zero divisor gives 0, no NaN
        {11, -1, 1, 2, 0, 0.0, 0},                       // no lead for a negative sub-type
        {17, 5, 120, 40, 2, 1200.0, 0},                  // 120 × 40 × 0.5 / 2
        {17, 9, 3, 0.5, 0.25, 3.0, 0},                   // 3 × 0.5 × 0.5 / 0.25
        {17, 5, 120, 40, 0, 0.0, 0},                     // wall thickness 0: 0, not an infinity
        {20, 0, 10, 20, 30, 3.14159, 1e-5},              // π/6 × 10 × 20 × 30 mm³ in ml
        {4, 3, 5, 6, 7, 0.0, 0},                         // recomputed block-wise
        {4, 4, 5, 6, 7, 0.0, 0},
        {102, 0, 5, 6, 7, 0.0, 0},
        {103, 0, 5, 6, 7, 0.0, 0},
    };
    for (const Case& c : cases)
    {
        CRig rig(Def(c.type, c.sub));
        const float out = rig.Step(c.s1, c.s2, c.s3);
        EXPECT_NEAR(out, c.expected, c.tolerance + 1e-6 * std::fabs(c.expected))
            << c.type << "/" << c.sub << " (" << c.s1 << ", " << c.s2 << ", " << c.s3 << ")";
        EXPECT_TRUE(std::isnan(rig.Step(NaN, c.s2, c.s3)) || c.type != 11 || c.sub < 0 || c.sub > 3)
            << "a NaN lead I gives a NaN lead " << c.sub;
    }
}

TEST(OnlineSensorFunctions, SourcesOutsideTheFrameReadAsZero)
{
    // Lead aVF with lead I at channel 999 and lead II at -7: both read 0.
    CRig bad(Def(11, 3, {999, -7}));
    EXPECT_EQ(bad.Step(5, 6), 0.0f);
    // Only lead I out of range: aVF = 2y × 0.57735.
    CRig half(Def(11, 3, {300, 2}));
    EXPECT_NEAR(half.Step(5, 1), 2 * 0.57735, 1e-6);
}

// Oxygen partial pressure from saturation, by hand from the dissociation table
// 44, 45, 46, 47, 49, 50, 52, 53, 55, 57, 60, 62, 65, 69, 73, 79, 86, 96, 112, 145.
TEST(OnlineSensorFunctions, PulseOximetryPartialPressure)
{
    const std::pair<float, float> cases[] = {
        {95.5f, 82.5f}, // 79 + 0.5 × (86 - 79)
        {90.0f, 60.0f}, {85.5f, 51.0f}, // 50 + 0.5 × 2
        {80.0f, 44.0f}, {79.5f, 43.5f}, // the index truncates toward zero: 44 - 0.5 × 1
        {79.0f, 44.0f}, {12.0f, 44.0f}, {99.5f, 145.0f}, {100.0f, 145.0f}, {250.0f, 145.0f},
        {98.25f, 112.0f + 0.25f * 33.0f}, {1e30f, 145.0f}, {-1e30f, 44.0f},
    };
    CRig rig(Def(22, 0));
    for (const auto& [spo2, pao2] : cases)
        EXPECT_FLOAT_EQ(rig.Step(spo2), pao2) << spo2;
    EXPECT_TRUE(std::isnan(rig.Step(NaN)));
    EXPECT_FLOAT_EQ(rig.function->CalculateValue(95.5f), 82.5f);
}

// Values computed once with numpy from the tables in single precision, following the
// walk rules with exact rational arithmetic for the fraction (script kept with the
// commit message of this test); the equal-entry and Fahrenheit rows by hand.
TEST(OnlineSensorFunctions, TemperatureLinearisation)
{
    struct Case
    {
        int32_t sub;
        double fahrenheit, slope, offset;
        std::vector<float> readings;
        std::vector<double> expected;
    };
    const Case cases[] = {
        // First voltage table: entry 25 exactly (25), 34.56 % of the way from 20 to 21
        // (20.34), above entry 50 (last segment, beyond 50), entry 0, below the table,
        // and entry 25 again after the walk went down to the bottom.
        {0, 0, 1, 0, {-1.77714288f, -3.01482224f, 4.5f, -7.79248619f, -9.0f, -1.77714288f},
         {25.0, 20.34, 50.63, 0.0, -6.18, 25.0}},
        {-3, 0, 1, 0, {-1.77714288f}, {25.0}},
        {0, 1, 1, 0, {-1.77714288f}, {77.0}}, // 25 °C in °F
        // Second voltage table: entry 30 exactly; then entry 25 of the first table read
        // through a slope of 0.5 (a reading of twice the entry).
        {1, 0, 1, 0, {0.6049258227f}, {30.0}},
        {0, 0, 0.5, 0, {-3.55428576f}, {25.0}},
        // Resistance table through slope 2 and offset 2000: 4000 reads as 10 kΩ, 25 °C.
        {2, 0, 2, 2000, {4000.0f}, {25.0}},
        // Resistance table: entry 25 (10 kΩ), 12 kΩ between 20 and 21 (491.6 / 550 of the
        // way), then the far ends on both sides.
        {2, 0, 1, 0, {10000.0f, 12000.0f, 4000.0f, 3000.0f, 40000.0f}, {25.0, 20.89, 47.26, 54.30, -4.54}},
    };
    for (const Case& c : cases)
    {
        CCompChannelSettings d = Def(21, c.sub);
        d.m_parameters[0] = c.fahrenheit;
        d.m_parameters[1] = c.slope;
        d.m_parameters[2] = c.offset;
        CRig rig(d);
        for (size_t i = 0; i < c.readings.size(); ++i)
            EXPECT_NEAR(rig.Step(c.readings[i]), c.expected[i], 1e-4) << c.sub << " reading " << c.readings[i];
    }
    CCompChannelSettings d = Def(21, 0);
    d.m_parameters[1] = 1.0;
    CRig rig(d);
    EXPECT_TRUE(std::isnan(rig.Step(NaN)));
    EXPECT_NEAR(rig.Step(-1.77714288f), 25.0, 1e-4) << "a NaN leaves the walk where it was";
    EXPECT_TRUE(std::isfinite(rig.Step(1e30f))) << "a huge reading stays in the last segment";
}

TEST(OnlineSensorFunctions, VentilationUpdatesEveryFifteenSeconds)
{
    // 100 samples per second: interval 1500, so the output changes at sample 1501
    // (counted from 1) to four times the volume change, and then every 1501 samples.
    CRig rig(Def(4, 9, {1}, 100.0));
    for (int n = 1; n <= 1500; ++n)
        ASSERT_EQ(rig.Step(1.0f), 0.0f) << n;
    EXPECT_EQ(rig.Step(1.0f), 4.0f); // sample 1501: (1 - 0) × 4
    for (int n = 1502; n <= 3001; ++n)
        ASSERT_EQ(rig.Step(5.0f), 4.0f) << n;
    EXPECT_EQ(rig.Step(5.0f), 16.0f); // sample 3002: (5 - 1) × 4

    // Zero rate: an interval of 0 updates on every sample.
    CRig zero(Def(4, 9, {1}, 0.0));
    EXPECT_EQ(zero.Step(1.0f), 4.0f);
    EXPECT_EQ(zero.Step(3.0f), 8.0f);
    EXPECT_EQ(zero.Step(6.0f), 12.0f);
    EXPECT_EQ(zero.function->CalculateValue(7.0f), 4.0f);
}

// The flow-head volume, computed once with numpy (float64, flow rounded to float32 as
// the frame holds it) from the steps of the definition: baseline, reset, flow term
// d × (9 - 1.05 d²), trapezoidal sum, scale.
TEST(OnlineSensorFunctions, SpirometerVolume)
{
    // Sub-type 2 (STPD) at 10 Hz: 2 s baseline (samples 2 to 19 over 19), reset at each
    // start of inspiration (mode 2), parameter 4 = 0.11 (scale 1.1), 750 mmHg, gas at
    // 25 °C with 10 mmHg vapour, flow-head kind 1 (× 5), body at 37 °C (47.1 mmHg).
    {
        CCompChannelSettings d = Def(4, 2, {1}, 10.0);
        d.m_parameters[0] = 0.0;
        d.m_parameters[1] = 2.0;
        d.m_parameters[2] = 2.0;
        d.m_parameters[3] = 0.11;
        d.m_extraParameters = {750, 25, 10, 1, 37};
        CRig rig(d);
        const auto& spiro = dynamic_cast<const CKymOnlineSpirometerVolume&>(*rig.function);
        EXPECT_NEAR(spiro.GetVolumeScale(), 273.0 / 298.0 * 1.1 * 740.0 / 760.0 * 5.0, 1e-12);
        EXPECT_NEAR(spiro.GetTemperatureRatio(), 298.0 / 310.0, 1e-12);
        EXPECT_NEAR(spiro.GetExpirationFactor(), (750.0 - 47.1) / 740.0, 1e-12);
        const double cycle[] = {0.5, 1.0, 0.5, 0.0, -0.5, -1.0, -0.5, 0.0};
        std::vector<float> flow(20, 0.3f);
        for (int k = 0; k < 2; ++k)
            for (double c : cycle)
                flow.push_back(static_cast<float>(0.3 + c));
        const double expected[] = {0, 0.0348573811, 1.17307925, 4.24904156, 7.32500362, 8.46322536,
                                   7.54869127, 4.83950472, 2.1303184, -0.914534032, 0.223687813, 3.29964995,
                                   6.37561226, 7.513834, 6.59929991, 3.89011359, 1.18092704, -0.914534032};
        for (size_t i = 0; i < flow.size(); ++i)
        {
            const float out = rig.Step(flow[i]);
            if (i < 18)
                EXPECT_EQ(out, 0.0f) << "baseline sample " << i + 1;
            else
                EXPECT_NEAR(out, expected[i - 18], 2e-6 * std::fabs(expected[i - 18]) + 1e-7) << "sample " << i + 1;
        }
    }
    // Sub-type 0 at 100 Hz with a fixed zero of 0.4 (extra[6] > 0, parameter 3 the
    // offset): no baseline phase, expiration × 0.87, scale 1.3.
    {
        CCompChannelSettings d = Def(4, 0, {1}, 100.0);
        d.m_parameters[2] = 0.4;
        d.m_extraParameters = {0, 0, 0, 0, 0, 0, 1};
        CRig rig(d);
        const double flow[] = {0.0, 0.5, 1.0, 0.5, 0.0, -0.5, -1.0, -0.5, 0.0, 0.5};
        const double expected[] = {3.48687162e-10, 0.0283968747, 0.108468749, 0.188540623, 0.216937497,
                                   0.192232206,    0.12256968,   0.0529071502, 0.0282018688, 0.0565987416};
        for (size_t i = 0; i < std::size(flow); ++i)
        {
            EXPECT_NEAR(rig.Step(static_cast<float>(flow[i] + 0.4)), expected[i], 2e-6 * expected[i] + 1e-8) << i;
            // A NaN flow sample between any two holds the volume and changes nothing after it.
            EXPECT_NEAR(rig.Step(NaN), expected[i], 2e-6 * expected[i] + 1e-8) << i;
        }
    }
    // Reset mode 1 at 10 Hz with an interval of 1.5 s (15 counts, two per sample): the
    // start of inspiration at sample 7 comes too early (14 counts) and the volume goes
    // on; the one at sample 13 resets it. Sub-type 1: no gas correction, scale 1.3.
    {
        CCompChannelSettings d = Def(4, 1, {1}, 10.0);
        d.m_parameters[0] = 1.5;
        d.m_parameters[1] = 1.0;
        CRig rig(d);
        const float cycle[] = {0.5f, 1.0f, 0.5f, -0.5f, -1.0f, -0.5f};
        const double expected[] = {0.283968747, 1.08468747, 1.88540626, 1.88540626, 1.08468747, 0.283968747,
                                   0.283968747, 1.08468747, 1.88540626, 1.88540626, 1.08468747, 0.283968747,
                                   0,           0.800718725, 1.60143745, 1.60143745, 0.800718725, 0};
        for (size_t i = 0; i < std::size(expected); ++i)
            EXPECT_NEAR(rig.Step(cycle[i % 6]), expected[i], 2e-6 * expected[i] + 1e-7) << "sample " << i + 1;
    }
    // Zero sample rate: no time step, the volume stays 0 (no infinity is recorded).
    {
        CRig rig(Def(4, 1, {1}, 0.0));
        for (float x : {1.0f, 2.0f, -3.0f})
            EXPECT_EQ(rig.Step(x), 0.0f);
    }
    // Reset mode 3 without an interval: the volume is cleared before every step, so the
    // output is the trapezoid of the last two flow terms: (g + g_prev) / (2 × 10) × 1.3.
    {
        CCompChannelSettings d = Def(4, 1, {1}, 10.0);
        d.m_parameters[1] = 3.0;
        CRig rig(d);
        const double g1 = 1.0 * (9 - 1.05), g2 = 0.5 * (9 - 1.05 * 0.25);
        EXPECT_NEAR(rig.Step(1.0f), g1 / 20 * 1.3, 1e-6);
        EXPECT_NEAR(rig.Step(0.5f), (g1 + g2) / 20 * 1.3, 1e-6);
        EXPECT_TRUE(std::isfinite(rig.Step(0.5f)));
    }
    // Reset mode 3 with an interval of 1 s at 10 Hz (N = 10 samples): before each step
    // the volume keeps e^(-1/10) of itself, so after one breath of flow it fades
    // towards 0 without changing sign.
    {
        CCompChannelSettings d = Def(4, 1, {1}, 10.0);
        d.m_parameters[0] = 1.0;
        d.m_parameters[1] = 3.0;
        CRig rig(d);
        const double g1 = 1.0 * (9 - 1.05), keep = std::exp(-0.1);
        const double v1 = g1 / 20, v2 = v1 * keep + g1 / 20, v3 = v2 * keep, v4 = v3 * keep;
        EXPECT_NEAR(rig.Step(1.0f), v1 * 1.3, 1e-6);
        EXPECT_NEAR(rig.Step(0.0f), v2 * 1.3, 1e-6);
        EXPECT_NEAR(rig.Step(0.0f), v3 * 1.3, 1e-6);
        EXPECT_NEAR(rig.Step(0.0f), v4 * 1.3, 1e-6);
        EXPECT_GT(v4, 0.0);
    }
}

TEST(OnlineSensorFunctions, SonomicrometryOutliers)
{
    // Displayed range 0 to 20: range term 1. On a flat signal a step of 5 is rejected and
    // the value held; 0.5 passes and raises the limit to 0.5 + 0.5 + 1 = 2, so 1.5
    // passes (limit 4); 8 is rejected (limit back to 1); a NaN is held; 0.5 passes.
    CChannelUnitsSettings units;
    units.SetTop(20.0);
    units.SetBottom(0.0);
    CCompChannelSettings d = Def(20, 1);
    d.m_sourceUnits[0] = &units;
    CRig rig(d);
    const std::pair<float, float> steps[] = {{10, 10}, {10, 10}, {15, 10},   {10.5f, 10.5f},
                                             {12, 12}, {20, 12}, {NaN, 12}, {12.5f, 12.5f}};
    for (const auto& [in, out] : steps)
        EXPECT_EQ(rig.Step(in), out) << in;
    // Without units settings the range term is 0: only changes within the last two pass.
    CRig bare(Def(20, 1));
    EXPECT_EQ(bare.Step(3.0f), 3.0f);   // the first sample is taken as it is
    EXPECT_EQ(bare.Step(4.0f), 3.0f);   // limit 0
}

TEST(OnlineSensorFunctions, TemplateMatch)
{
    struct Case
    {
        double length;
        std::vector<double> extra;
        std::vector<float> in;
        std::vector<float> out;
    };
    const Case cases[] = {
        // L = 3: upper limits 1, 2, 3, lower 0, 1, 2 (oldest first). Windows by hand:
        // [0,0,.5] [0,.5,1.5] [.5,1.5,2.5]→2.5, [1.5,2.5,3.5] out, then [.7,1.2,2.9]→2.9;
        // a NaN fails its limits while it is in the window, then [1,2,3]→3 (limits included).
        {3, {9, 9, 9, 1, 2, 3, 0, 1, 2}, {0.5f, 1.5f, 2.5f, 3.5f, 0.7f, 1.2f, 2.9f, NaN, 1, 2, 3},
         {0, 0, 2.5f, 0, 0, 0, 2.9f, 0, 0, 0, 3}},
        // Length not a third of the extra parameters: 0 throughout.
        {2, {9, 9, 9, 1, 2, 3, 0, 1, 2}, {0.5f, 1.5f, 2.5f}, {0, 0, 0}},
        {-3, {9, 9, 9, 1, 2, 3, 0, 1, 2}, {0.5f, 1.5f, 2.5f}, {0, 0, 0}},
        // Fewer than 3 extra parameters: the factory's default 1, 0.5, 0 with L = 1 means
        // one sample between 0 and 0.5.
        {1, {}, {0.3f, 0.7f, 0.0f, -0.1f}, {0.3f, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        CCompChannelSettings d = Def(16, 0);
        d.m_parameters[1] = c.length;
        d.m_extraParameters = c.extra;
        CRig rig(d);
        for (size_t i = 0; i < c.in.size(); ++i)
            EXPECT_EQ(rig.Step(c.in[i]), c.out[i]) << "length " << c.length << " sample " << i;
    }
}

TEST(OnlineSensorFunctions, ResultChannelsReadTheLatestResult)
{
    CKymOnlineCalcData pv, bp;
    pv.SetResultCount(20);
    bp.SetResultCount(17);
    for (size_t i = 0; i < 20; ++i)
        pv.m_results[i] = 7.0 + 1.5 * static_cast<double>(i);
    for (size_t i = 0; i < 17; ++i)
        bp.m_results[i] = 100.0 + static_cast<double>(i);
    std::vector<CKymOnlineCalcData*> records = {&pv, &bp};
    struct Case
    {
        int32_t type, sub;
        float expected;
    };
    const Case cases[] = {{100, 3, 11.5f}, {100, 19, 35.5f}, {100, 25, 7.0f}, {100, -1, 7.0f},
                          {101, 16, 116.0f}, {101, 17, 100.0f}, {101, 0, 100.0f}};
    for (const Case& c : cases)
    {
        CCompChannelSettings d = Def(c.type, c.sub);
        d.m_contextCalcData = &records;
        CRig rig(d);
        ASSERT_EQ(rig.code, vgf::RESULT_OK);
        EXPECT_EQ(rig.Step(1.0f), c.expected) << c.type << "/" << c.sub;
    }
    // The running calculation's latest value is read on every sample.
    CCompChannelSettings d = Def(101, 2);
    d.m_contextCalcData = &records;
    CRig rig(d);
    bp.m_results[2] = 55.0;
    EXPECT_EQ(rig.Step(0.0f), 55.0f);
    // A result row not filled yet reads 0.
    bp.m_results.clear();
    EXPECT_EQ(rig.Step(0.0f), 0.0f);
}

// The rate is fed by the beat detector. Signal at 100 Hz: a ramp 1..6..0 to start
// the detector, flat to sample 40, then six triangular beats (steps of 2 up to 8 and
// down) every 50 samples. Detector and rate outputs computed once with numpy from
// their step rules; the first beat only starts the first interval (no rate from the
// start, and no value before the first rate), then 6000 / 50 = 120 per minute.
TEST(OnlineSensorFunctions, QrsRateFromTheBeatDetector)
{
    if (!IsOnlineFunctionAvailable(1, 0))
        GTEST_SKIP() << "the rate function is not built in this tree";
    CCompChannelSettings d = Def(11, 9, {1}, 100.0);
    d.m_parameters[0] = 50000.0; // upper threshold on the detector's output
    d.m_parameters[1] = 1000.0;  // lower threshold
    d.m_parameters[2] = -1.0;    // thresholds as given, not from the display
    d.m_parameters[3] = -1.0;
    CRig rig(d);
    ASSERT_EQ(rig.code, vgf::RESULT_OK);
    std::vector<float> signal = {1, 2, 3, 4, 5, 6, 5, 4, 3, 2, 1, 0};
    signal.resize(40, 0.0f);
    const float beat[8] = {0, 2, 4, 6, 8, 6, 4, 2};
    for (int b = 0; b < 6; ++b)
    {
        signal.insert(signal.end(), std::begin(beat), std::end(beat));
        signal.resize(signal.size() + 42, 0.0f);
    }
    for (size_t i = 0; i < signal.size(); ++i)
    {
        const float v = rig.Step(signal[i]);
        if (i < 95)
            ASSERT_TRUE(std::isnan(v)) << "sample " << i << ": " << v;
        else
            ASSERT_EQ(v, 120.0f) << "sample " << i;
    }
}

TEST(OnlineSensorFunctions, QrsRateSetsTheTriggerFallback)
{
    CCompChannelSettings d = Def(11, 9, {5, -1});
    CChannelUnitsSettings units;
    d.m_sourceUnits[0] = &units;
    int32_t code = 0;
    auto function = BuildOnlineFunction(d, nullptr, code);
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(d.m_sourceChannels[1], 5);
    EXPECT_EQ(d.m_sourceUnits[1], &units);
    // Whatever the rate function gives, a constant signal never beats: no rate.
    std::array<float, CKymOnlineGenericFn::FRAME_SIZE> frame{};
    frame[5] = 3.0f;
    for (int i = 0; i < 500; ++i)
        ASSERT_TRUE(std::isnan(function->Calculate(frame.data())));
}

}  // namespace OnlineSensorFunctionsTestFile
