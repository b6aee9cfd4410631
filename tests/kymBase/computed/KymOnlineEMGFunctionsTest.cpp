#include "computed/KymOnlineEMGFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "SecondFunctionTestSupport.h"

namespace KymOnlineEMGFunctionsTestFile
{

using second_fn_test::Definition;

namespace
{
const std::vector<double> SIGNAL = {1, 3, -2, 5, 0, 4, -1, 2, 6, -3};

template <typename T>
std::unique_ptr<CKymOnlineGenericFn> Make(CCompChannelSettings& d)
{
    return std::make_unique<T>(d);
}
} // namespace

TEST(KymOnlineEMGtimedFn, SampleBySample)
{
    // 1 kHz, window 4 ms (N = 4), mean over 2 ms (B = 2, taken while the counter is at
    // most B, so over three samples). Expected values from the formulas written out in
    // Python (numpy float32 where the values are single precision).
    struct Case
    {
        const char* name;
        std::unique_ptr<CKymOnlineGenericFn> (*make)(CCompChannelSettings&);
        double mvc;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {"RMS", &Make<CKymOnlineEMGtimedRMSFn>, 0.0,
         {0.25, 0.55901700258255, 1.6007810831069946, 2.5617377758026123, 2.598076105117798, 2.9580399990081787,
          2.7386128902435303, 1.9364917278289795, 3.1224989891052246, 3.391165018081665}},
        {"ARV", &Make<CKymOnlineEMGtimedARVFn>, 0.0, {0.125, 0.375, 1.125, 2.125, 2.25, 2.75, 2.5, 1.75, 2.75, 3.0}},
        {"TKE", &Make<CKymOnlineEMGtimedTKEFn>, 0.0,
         {0.0, 0.0625, 6.3125, 31.25, 194.0, 290.0, 170.0, 50.0, 122.0, 962.0}},
        // MVC: the RMS over the reference 2.
        {"MVC", &Make<CKymOnlineEMGMVCFn>, 2.0,
         {0.125, 0.279508501291275, 0.8003905415534973, 1.2808688879013062, 1.299038052558899, 1.4790199995040894,
          1.3693064451217651, 0.9682458639144897, 1.5612494945526123, 1.6955825090408325}},
    };
    for (const Case& c : cases)
    {
        CCompChannelSettings d = Definition(25, 0, 1000.0, {4.0, 0.002, 0.0, c.mvc});
        auto fn = c.make(d);
        for (size_t i = 0; i < SIGNAL.size(); ++i)
            EXPECT_NEAR(fn->CalculateValue(static_cast<float>(SIGNAL[i])), c.expected[i], 1e-5 * (1 + c.expected[i]))
                << c.name << " " << i;
    }
}

TEST(KymOnlineEMGtimedFn, WholeBlock)
{
    // Same signal and window; the mean of the first B = 2 samples is 2.
    struct Case
    {
        const char* name;
        std::unique_ptr<CKymOnlineGenericFn> (*make)(CCompChannelSettings&);
        std::vector<double> expected;
    };
    const Case cases[] = {
        {"RMS", &Make<CKymOnlineEMGtimedRMSFn>,
         {2.598076211353316, 2.598076211353316, 2.7386127875258306, 2.8722813232690143, 2.5495097567963922,
          2.0615528128088303, 2.692582403567252, 3.5355339059327378, 3.5355339059327378, 3.5355339059327378}},
        {"ARV", &Make<CKymOnlineEMGtimedARVFn>, {2.25, 2.25, 2.5, 2.75, 2.5, 1.75, 2.25, 3.0, 3.0, 3.0}},
        {"TKE", &Make<CKymOnlineEMGtimedTKEFn>, {178, 178, 178, 170, 5, 8, 85, 225, 225, 225}},
    };
    const CSampleStore in(SIGNAL.begin(), SIGNAL.end());
    for (const Case& c : cases)
    {
        CCompChannelSettings d = Definition(25, 0, 1000.0, {4.0, 0.002, 0.0});
        auto fn = c.make(d);
        CSampleStore out(3, 9.0f);
        EXPECT_EQ(fn->CalculateBlock(in, out), 0);
        ASSERT_EQ(out.size(), in.size()) << c.name;
        for (size_t i = 0; i < out.size(); ++i)
            EXPECT_NEAR(out[i], c.expected[i], 1e-5 * (1 + c.expected[i])) << c.name << " " << i;
    }
    // MVC: per cent of the reference 2.
    CCompChannelSettings d = Definition(25, 4, 1000.0, {4.0, 0.002, 0.0, 2.0});
    CKymOnlineEMGMVCFn mvc(d);
    CSampleStore out;
    mvc.CalculateBlock(in, out);
    EXPECT_NEAR(out[0], 2.598076211353316 * 50.0, 1e-4);
    EXPECT_NEAR(out[9], 3.5355339059327378 * 50.0, 1e-4);
}

TEST(KymOnlineEMGtimedFn, BlockEdges)
{
    // A block shorter than the window: every output the whole block's sum over N
    // (RMS of 1, 2, 3, 4 over N = 10: sqrt(30 / 10)); B = 0: no mean removal.
    {
        CCompChannelSettings d = Definition(25, 0, 1000.0, {10.0, 0.0, 0.0});
        CKymOnlineEMGtimedRMSFn fn(d);
        const CSampleStore in = {1, 2, 3, 4};
        CSampleStore out;
        fn.CalculateBlock(in, out);
        for (float v : out)
            EXPECT_FLOAT_EQ(v, std::sqrt(3.0f));
    }
    // Smoothing: with a one-sample window the ARV is |x|; a centred moving average
    // of 3 turns 1, 2, 3, 4, 5 into 2, 3, 4, 4, 4.
    {
        CCompChannelSettings d = Definition(25, 1, 1000.0, {1.0, 0.0, 3.0});
        CKymOnlineEMGtimedARVFn fn(d);
        CSampleStore data = {1, -2, 3, -4, 5};
        EXPECT_EQ(fn.CalculateBlock(data, data), 0); // in place
        EXPECT_EQ(data, (CSampleStore{2, 3, 4, 4, 4}));
    }
    // A mean length beyond the block takes the whole block: mean 2.5, |x - 2.5|.
    {
        CCompChannelSettings d = Definition(25, 1, 1000.0, {1.0, 100.0, 0.0});
        CKymOnlineEMGtimedARVFn fn(d);
        const CSampleStore in = {1, 2, 3, 4};
        CSampleStore out;
        fn.CalculateBlock(in, out);
        EXPECT_EQ(out, (CSampleStore{1.5f, 0.5f, 0.5f, 1.5f}));
    }
    // No window (0 ms, or a zero rate): zeros, never a division by zero.
    for (double rate : {1000.0, 0.0})
    {
        CCompChannelSettings d = Definition(25, 0, rate, {rate > 0 ? 0.0 : 4.0, 0.0, 0.0});
        CKymOnlineEMGtimedRMSFn fn(d);
        EXPECT_EQ(fn.CalculateValue(5.0f), 0.0f);
        const CSampleStore in = {1, 2, 3};
        CSampleStore out;
        fn.CalculateBlock(in, out);
        EXPECT_EQ(out, (CSampleStore{0, 0, 0}));
    }
}

TEST(KymOnlineEMGThresholdFn, ShortRunsTakeTheFollowingState)
{
    // 1 kHz, threshold 1, minimum run 2 ms = 2 samples.
    CCompChannelSettings d = Definition(25, 3, 1000.0, {1.0, 2.0});
    CKymOnlineEMGThresholdFn fn(d);
    EXPECT_EQ(fn.CalculateValue(0.5f), 0.0f);
    EXPECT_EQ(fn.CalculateValue(1.0f), 1.0f);
    struct Case
    {
        CSampleStore in;
        CSampleStore expected;
    };
    const Case cases[] = {
        // a single sample above inside long runs below is erased
        {{0, 0, 0, 2, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0}},
        // a one-sample dip inside a burst is filled
        {{2, 2, 2, 0, 2, 2, 2}, {1, 1, 1, 1, 1, 1, 1}},
        // a run at the very start counts from sample 0; the last run is never changed
        {{2, 0, 0, 0, 2}, {0, 0, 0, 0, 1}},
        {{0, 0, 2, 2, 0, 0}, {0, 0, 1, 1, 0, 0}},
    };
    for (const Case& c : cases)
    {
        CSampleStore out;
        EXPECT_EQ(fn.CalculateBlock(c.in, out), 0);
        EXPECT_EQ(out, c.expected);
    }
}

TEST(KymOnlineEMGtimedFn, LongBlockEnergyEqualsItsWindowSums)
{
    // Twenty thousand samples with a loud burst in the middle: each output of a
    // full window is the sum of squared energies x[j]^2 - x[j-1] x[j+1], summed
    // here from scratch over the inner samples of the window p - h .. p + h - 1,
    // h = N / 2 truncated (windows of N = 50 and 51 samples), also long after the
    // burst, where a running sum would keep its rounding.
    const size_t n = 20000;
    std::vector<float> x(n);
    for (size_t i = 0; i < n; ++i)
    {
        const double loud = i > 9000 && i < 9500 ? 400.0 : 1.0;
        x[i] = static_cast<float>(loud * std::sin(0.37 * static_cast<double>(i)) + 0.3 * std::cos(0.011 * i));
    }
    const CSampleStore in(x.begin(), x.end());
    for (const size_t window : {50u, 51u})
    {
        CCompChannelSettings d = Definition(25, 2, 1000.0, {static_cast<double>(window), 0.0, 0.0});
        CKymOnlineEMGtimedTKEFn fn(d);
        CSampleStore out;
        fn.CalculateBlock(in, out);
        ASSERT_EQ(out.size(), n);
        for (const size_t p : {size_t{100}, size_t{4120}, size_t{4121}, size_t{8200}, size_t{9300}, size_t{9560},
                               size_t{9700}, size_t{12000}, size_t{19000}})
        {
            const size_t h = window / 2;
            double expected = 0.0;
            for (size_t j = p - h + 1; j + 2 <= p + h; ++j)
            {
                const double e = static_cast<double>(x[j]) * x[j] - static_cast<double>(x[j - 1]) * x[j + 1];
                expected += e * e;
            }
            EXPECT_NEAR(out[p], expected, 1e-5 * expected + 1e-6) << window << " " << p;
        }
    }
}

TEST(KymOnlineEMGtimedFn, NotANumberInput)
{
    // A NaN sample gives NaN while it is in the window (N = 2) and no longer.
    for (int sub : {0, 1})
    {
        CCompChannelSettings d = Definition(25, sub, 1000.0, {2.0, 0.0, 0.0});
        std::unique_ptr<CKymOnlineGenericFn> fn =
            sub == 0 ? Make<CKymOnlineEMGtimedRMSFn>(d) : Make<CKymOnlineEMGtimedARVFn>(d);
        EXPECT_TRUE(std::isnan(fn->CalculateValue(std::numeric_limits<float>::quiet_NaN()))) << sub;
        EXPECT_TRUE(std::isnan(fn->CalculateValue(1.0f))) << sub;
        EXPECT_FLOAT_EQ(fn->CalculateValue(1.0f), 1.0f) << sub;
        EXPECT_FLOAT_EQ(fn->CalculateValue(3.0f), sub == 0 ? std::sqrt(5.0f) : 2.0f) << sub;
    }
}

}  // namespace KymOnlineEMGFunctionsTestFile
