#include <gtest/gtest.h>

#include <cmath>

#include "kymBase/channels/SineAmplitude.h"
#include "channels/UnitsConverterFilters.h"

namespace UnitsConverterFiltersTestFile
{

namespace
{
double SinePeak(CKymHardwareChUnitsConverter& c, double hz, double rate, int settle, int measure)
{
    auto step = [&c](double x) { return static_cast<double>(c.Convert(static_cast<float>(x))); };
    return SineAmplitude(step, hz / rate, settle, measure);
}
} // namespace

TEST(UnitsConverterFiltersTest, DropoutHoldReplacesMidScaleRuns)
{
    CKymHardwareChMU5NIVO c(1.0f, 0.0f, 1000.0f, 0, 0);
    const float in[] = {30000, 32768, 32768, 32768, 32768, 32768, 0, 100};
    const float out[] = {30000, 30000, 30000, 30000, 30000, 32768, 32768, 100};
    for (size_t i = 0; i < std::size(in); ++i)
        EXPECT_EQ(c.Convert(in[i]), out[i]) << i;

    // Mid-scale after a mid-scale neighbour is a real value.
    CKymHardwareChMU5NIVO near(2.0f, 1.0f, 1000.0f, 0, 0);
    EXPECT_EQ(near.Convert(32800.0f), 65601.0f);
    EXPECT_EQ(near.Convert(32768.0f), 65537.0f);
    EXPECT_EQ(near.Convert(0.0f), 65537.0f); // a zero is always the held value
}

TEST(UnitsConverterFiltersTest, HighPassConvertersRemoveDc)
{
    // 1 Hz high-pass at 1000 Hz, unprimed: a constant dies away.
    CKymHardwareFilterCh filter(1.0f, 0.0f, 1000.0f, 1000, 0);
    float y = 0;
    for (int n = 0; n < 100000; ++n)
        y = filter.Convert(5.0f);
    EXPECT_NEAR(y, 0.0f, 5e-4);

    CKymHardwareChMU5NIVO nivo(1.0f, 0.0f, 1000.0f, 1000, 0);
    for (int n = 0; n < 100000; ++n)
        y = nivo.Convert(30000.0f);
    EXPECT_NEAR(y, 0.0f, 3.0f);

    CKymHardwareFilterCh pass(1.0f, 0.0f, 1000.0f, 1000, 0);
    EXPECT_NEAR(SinePeak(pass, 50.0, 1000.0, 5000, 1000), 1.0, 0.02);
}

TEST(UnitsConverterFiltersTest, FirHighPassWaitsForItsLineThenRemovesDc)
{
    // 1 Hz at 1000 Hz: 1000 / 1 + 1 = 1001 taps.
    CKymHardwareFIRFilterCh fir(1.0f, 0.0f, 1000.0f, 1000, 0);
    EXPECT_EQ(fir.GetFilter().GetTapCount(), 1001);
    for (int n = 1; n <= 1001; ++n)
        ASSERT_EQ(fir.Convert(3.0f), 0.0f) << n;
    EXPECT_NEAR(fir.Convert(3.0f), 0.0f, 1e-3);

    CKymHardwareFIRFilterCh sine(1.0f, 0.0f, 1000.0f, 1000, 0);
    EXPECT_NEAR(SinePeak(sine, 20.0, 1000.0, 3000, 1000), 1.0, 0.03);

    // A high cut-off still gets at least 51 taps.
    CKymHardwareFIRFilterCh wide(1.0f, 0.0f, 1000.0f, 100000, 0);
    EXPECT_EQ(wide.GetFilter().GetTapCount(), 51);
    // A cut-off near zero is capped instead of sizing an unbounded line.
    CKymHardwareFIRFilterCh low(1.0f, 0.0f, 1000000.0f, 1, 0);
    EXPECT_LE(low.GetFilter().GetTapCount(), CKymHardwareFIRFilterCh::MAX_TAPS + 1);
}

TEST(UnitsConverterFiltersTest, FirNotchOptionRemovesMains)
{
    CKymHardwareFIRFilterCh notch(1.0f, 0.0f, 1000.0f, 1000, 3);
    EXPECT_LT(SinePeak(notch, 50.0, 1000.0, 20000, 2000), 0.02);
    CKymHardwareFIRFilterCh plain(1.0f, 0.0f, 1000.0f, 1000, 0);
    EXPECT_GT(SinePeak(plain, 50.0, 1000.0, 3000, 2000), 0.9);
}

TEST(UnitsConverterFiltersTest, NotchConverterKillsFrequencyAndHarmonic)
{
    CKymHardwareNotchFilterCh withHarmonic(1.0f, 0.0f, 1000.0f, 50, 1);
    EXPECT_LT(SinePeak(withHarmonic, 100.0, 1000.0, 20000, 2000), 0.01);
    CKymHardwareNotchFilterCh single(1.0f, 0.0f, 1000.0f, 50, 0);
    EXPECT_LT(SinePeak(single, 50.0, 1000.0, 20000, 2000), 0.01);
    CKymHardwareNotchFilterCh single2(1.0f, 0.0f, 1000.0f, 50, 0);
    EXPECT_GT(SinePeak(single2, 100.0, 1000.0, 20000, 2000), 0.95);
}

TEST(UnitsConverterFiltersTest, SavitzkyGolayWindows)
{
    // Window (2 x 2 + 1) ms at 1000 Hz = 5 samples. Known quadratic coefficients:
    // smoothing (-3, 12, 17, 12, -3) / 35, first derivative (-2, -1, 0, 1, 2) / 10.
    struct Case
    {
        int selector;
        double expected[5];
    } cases[] = {
        {0, {0.2, 0.2, 0.2, 0.2, 0.2}},
        {1, {-3 / 35.0, 12 / 35.0, 17 / 35.0, 12 / 35.0, -3 / 35.0}},
        {2, {-0.2, -0.1, 0.0, 0.1, 0.2}},
    };
    for (const Case& c : cases)
    {
        CKymHardwareSAVITSKYCh sg(1.0f, 0.0f, 1000.0f, 2, c.selector);
        ASSERT_EQ(sg.GetCount(), 5);
        for (int k = 0; k < 5; ++k)
            EXPECT_NEAR(sg.GetCoefficients()[k], c.expected[k], 1e-7) << c.selector << " " << k; // single precision
    }
}

TEST(UnitsConverterFiltersTest, SavitzkyGolayOutputs)
{
    // Smoothing and averaging pass a constant once the window is full.
    for (int selector : {0, 1})
    {
        CKymHardwareSAVITSKYCh sg(1.0f, 0.0f, 1000.0f, 10, selector); // 21 samples
        float y = 0;
        for (int n = 0; n < sg.GetCount(); ++n)
            y = sg.Convert(4.5f);
        EXPECT_NEAR(y, 4.5f, 1e-5) << selector;
    }
    // Derivative: coefficient 0 weighs the newest sample, so a ramp rising by 1
    // per sample gives -1 once the window is full.
    CKymHardwareSAVITSKYCh d(1.0f, 0.0f, 1000.0f, 2, 2);
    float y = 0;
    for (int n = 0; n < 10; ++n)
        y = d.Convert(static_cast<float>(n));
    EXPECT_NEAR(y, -1.0f, 1e-5);

    // Window of (2 x 300 + 1) ms at 100 Hz = 60.1 samples -> 61; the average's
    // weights sum to one.
    CKymHardwareSAVITSKYCh avg(1.0f, 0.0f, 100.0f, 300, 0);
    EXPECT_EQ(avg.GetCount(), 61);
    for (int n = 0; n < 61; ++n)
        y = avg.Convert(2.0f);
    EXPECT_NEAR(y, 2.0f, 1e-5);
}

TEST(UnitsConverterFiltersTest, SavitzkyGolayUnusableDesignIsSafe)
{
    // Derivative order 3 of a quadratic: bad arguments, the coefficients stay zero.
    CKymHardwareSAVITSKYCh bad(1.0f, 0.0f, 1000.0f, 2, 4);
    EXPECT_EQ(bad.GetCount(), 5);
    EXPECT_EQ(bad.Convert(3.0f), 0.0f);
    // A negative window: no coefficients at all, and no indexing.
    CKymHardwareSAVITSKYCh none(1.0f, 0.0f, -1000.0f, 2, 1);
    EXPECT_EQ(none.GetCount(), 0);
    EXPECT_EQ(none.Convert(3.0f), 0.0f);
    none.Configure(1000.0f, 2, 1);
    EXPECT_EQ(none.GetCount(), 5);
}

TEST(UnitsConverterFiltersTest, SkinConductanceSmoothsTheReciprocal)
{
    CKymHardwareMUN_GSRCh gsr(1.0f, 0.0f, 100.0f); // 601 ms at 100 Hz = 61 samples
    EXPECT_EQ(gsr.Convert(-5.0f), 0.0f);
    float y = 0;
    for (int n = 0; n < 61; ++n)
        y = gsr.Convert(500.0f); // 1e6 / 500
    EXPECT_NEAR(y, 2000.0f, 0.05f);
}

}  // namespace UnitsConverterFiltersTestFile
