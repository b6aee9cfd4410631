#include "computed/KymOnlineDigitalInputFunctions.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "analysis/CompChannelSettings.h"
#include "OnlineFunctionInputs.h"

namespace KymOnlineDigitalInputFunctionsTestFile
{

namespace digitaltest
{
constexpr int32_t DIGITAL_SOURCE = 96;

CCompChannelSettings DigitalDefinition(int32_t sub, double mask1, double mask2, double all, double window = 0.0,
                                       double rate = 1000.0)
{
    return online_inputs::Definition(14, sub, rate, {DIGITAL_SOURCE}, {mask1, mask2, all, window});
}

std::unique_ptr<CKymOnlineGenericFn> MakeDigital(CCompChannelSettings& d)
{
    switch (d.m_functionOption)
    {
    case 1: return std::make_unique<CKymOnlineDinFreqData>(d);
    case 2: return std::make_unique<CKymOnlineDinPeriodData>(d);
    case 3: return std::make_unique<CKymOnlineDinTimeOnData>(d);
    case 4: return std::make_unique<CKymOnlineDinTimeOffData>(d);
    case 5: return std::make_unique<CKymOnlineDinDutyCycleData>(d);
    case 6: return std::make_unique<CKymOnlineDinCountData>(d);
    default: return std::make_unique<CKymOnlineDigitalInputData>(d);
    }
}

// Bit 0 set for samples 31..40 of every 40 (rises at 31, 71, 111 ..., falls at 41, 81 ...).
float DigitalPulse(int n)
{
    return (n - 1) % 40 >= 30 ? 1.0f : 0.0f;
}
} // namespace digitaltest
using namespace digitaltest;

TEST(KymOnlineDigitalInputFunctions, DecodedBits)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        double mask1, mask2;
        float input;
        float expected;
    };
    const Case cases[] = {
        {0, 1, 0.0f, 1.0f},                  // an inverted bit
        {0, 1, 1.0f, 0.0f},
        {6, 0, 7.0f, 6.0f},
        {0xF0, 0x0F, 53.0f, 58.0f},          // 0x35: 0x30 | 0x0A
        {6, 0, 2.9f, 2.0f},                  // truncated
        {6, 1, -1.0f, 6.0f},                 // all 32 bits set
        {0, 5, nan, 5.0f},                   // no number: no bit set
        {-1, 0, 1e20f, 4294967295.0f},       // saturates: the low 32 bits all set
    };
    for (const Case& c : cases)
    {
        CCompChannelSettings d = DigitalDefinition(0, c.mask1, c.mask2, 0);
        CKymOnlineDigitalInputData digital(d);
        std::array<float, CKymOnlineGenericFn::FRAME_SIZE> frame{};
        frame[DIGITAL_SOURCE] = c.input;
        EXPECT_EQ(digital.Calculate(frame.data()), c.expected) << c.mask1 << " " << c.mask2 << " " << c.input;
    }
    // Parameter 3: any selected bit (0) or all of them (not 0; NaN counts as not 0).
    CCompChannelSettings any = DigitalDefinition(0, 3, 0, 0);
    CCompChannelSettings all = DigitalDefinition(0, 3, 0, std::nan(""));
    CKymOnlineDigitalInputData anyBit(any), allBits(all);
    EXPECT_TRUE(anyBit.IsActive(anyBit.Decode(1.0f)));
    EXPECT_FALSE(allBits.IsActive(allBits.Decode(1.0f)));
    EXPECT_TRUE(allBits.IsActive(allBits.Decode(3.0f)));
}

TEST(KymOnlineDigitalInputFunctions, Timing)
{
    // Mask 1 = bit 0, any bit; 10 samples active of every 40 at 1000 Hz. Worked by hand
    // from the rises (31, 71, 111) and falls (41, 81).
    struct Case
    {
        const char* name;
        int32_t sub;
        double rate;
        std::vector<std::pair<int, double>> expected; // output from sample n on (until the next entry)
    };
    const Case cases[] = {
        {"frequency", 1, 1000, {{1, 0}, {71, 25}, {111, 25}}},
        {"period", 2, 1000, {{1, 0}, {71, 0.04}}},
        {"time on", 3, 1000, {{1, 0}, {41, 0.01}}},
        {"time off", 4, 1000, {{1, 0}, {71, 0.03}}},
        {"duty cycle", 5, 1000, {{1, 0}, {71, 25}}},
        {"frequency at rate 0", 1, 0, {{1, 0}}},
        {"period at rate 0", 2, 0, {{1, 0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CCompChannelSettings d = DigitalDefinition(c.sub, 1, 0, 0, 0, c.rate);
        std::unique_ptr<CKymOnlineGenericFn> f = MakeDigital(d);
        std::array<float, CKymOnlineGenericFn::FRAME_SIZE> frame{};
        size_t k = 0;
        for (int n = 1; n <= 130; ++n)
        {
            frame[DIGITAL_SOURCE] = DigitalPulse(n);
            const float out = f->Calculate(frame.data());
            if (k + 1 < c.expected.size() && c.expected[k + 1].first == n)
                ++k;
            ASSERT_NEAR(out, c.expected[k].second, 1e-6) << n;
        }
    }
}

TEST(KymOnlineDigitalInputFunctions, TimingStartsWithTheInputActive)
{
    // Active at the first sample: no rise is seen until the input has been inactive.
    CCompChannelSettings d = DigitalDefinition(1, 1, 0, 0);
    CKymOnlineDinFreqData freq(d);
    std::array<float, CKymOnlineGenericFn::FRAME_SIZE> frame{};
    float out = 0.0f;
    for (int n = 1; n <= 90; ++n)
    {
        frame[DIGITAL_SOURCE] = (n - 1) % 40 < 10 ? 1.0f : 0.0f; // rises at 41, 81
        out = freq.Calculate(frame.data());
        if (n == 80)
            EXPECT_EQ(out, 0.0f);
    }
    EXPECT_EQ(out, 25.0f);
}

TEST(KymOnlineDigitalInputFunctions, Count)
{
    // Mask 1 = bit 0, mask 2 = bit 1, all bits (parameter 3 = 1): active when bit 0 is
    // set and bit 1 clear. The first window is parameter 4 x rate = 100 samples; later
    // ones parameter 2 x rate = 2000 samples. Rises at 31, 71, 111, 151, 191.
    CCompChannelSettings d = DigitalDefinition(6, 1, 2, 1, 0.1);
    CKymOnlineDinCountData count(d);
    std::array<float, CKymOnlineGenericFn::FRAME_SIZE> frame{};
    const std::pair<int, float> expected[] = {{30, 0}, {31, 1}, {70, 1}, {71, 2}, {110, 2},
                                              {111, 0}, {151, 1}, {191, 2}};
    size_t k = 0;
    for (int n = 1; n <= 200; ++n)
    {
        frame[DIGITAL_SOURCE] = DigitalPulse(n);
        const float out = count.Calculate(frame.data());
        if (k < std::size(expected) && expected[k].first == n)
        {
            EXPECT_EQ(out, expected[k].second) << n;
            ++k;
        }
    }
    EXPECT_EQ(k, std::size(expected));
}

}  // namespace KymOnlineDigitalInputFunctionsTestFile
