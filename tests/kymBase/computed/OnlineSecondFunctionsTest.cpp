/*
 * Checks that type and sub-type lead to the right function class by each route: the yes/no query,
 * this family's own builder and the general factory. The functions are then run with unusable
 * rates, sources and sample values to see that they neither crash nor let a slot outside the frame
 * in. The last test sends one sample through a computed channel, where the calibration is applied
 * after the function.
 */
#include "computed/OnlineFunctionFamilies.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <typeinfo>

#include "SecondFunctionTestSupport.h"
#include "computed/ComputedDataChannel.h"
#include "computed/KymOnlineEMGFunctions.h"
#include "computed/KymOnlineEventFunctions.h"
#include "computed/KymOnlineLevelFunctions.h"
#include "computed/KymOnlineSpectralFunctions.h"

namespace OnlineSecondFunctionsTestFile
{

using second_fn_test::Definition;

TEST(OnlineSecondFunctions, FactoryBuildsEachTypeAndSubType)
{
    struct Case
    {
        int type;
        int sub;
        const std::type_info* expected; // null: not this family's
    };
    // Rows sit on both sides of the limits between sub-types: 12/6 is refused and 12/7 accepted,
    // 12/13 accepted and 12/14 refused. Type 13 is expected to build the same class for -4, 0 and
    // 9.
    const Case cases[] = {
        {1, 16, &typeid(CKymOnlineEnvelopeData)},
        {1, 15, nullptr},
        {12, 6, nullptr}, // band filter
        {12, 7, &typeid(CKymOnlinePower)},
        {12, 13, &typeid(CKymOnlinePower)},
        {12, 14, nullptr},
        {12, 15, &typeid(CKymOnlinePower)},
        {12, 16, &typeid(CKymOnlinePowerRatio)},
        {12, 17, nullptr},
        {13, 0, &typeid(CKymOnlineGainTelegraph)},
        {13, -4, &typeid(CKymOnlineGainTelegraph)},
        {13, 9, &typeid(CKymOnlineGainTelegraph)},
        {19, 4, &typeid(CKymOnlineCorrectResponse)},
        {19, 3, nullptr},
        {22, 2, &typeid(CKymOnlineMuN_PulseCalculation)},
        {22, 1, nullptr},
        {24, 0, &typeid(CKymOnlineBioFeedbackScoreFn)},
        {24, 1, nullptr},
        {24, 2, &typeid(CKymOnlineBaselineFn)},
        {25, 0, &typeid(CKymOnlineEMGtimedRMSFn)},
        {25, 1, &typeid(CKymOnlineEMGtimedARVFn)},
        {25, 2, &typeid(CKymOnlineEMGtimedTKEFn)},
        {25, 3, &typeid(CKymOnlineEMGThresholdFn)},
        {25, 4, &typeid(CKymOnlineEMGMVCFn)},
        {25, 5, nullptr},
        {4, 0, nullptr}, // without the extra parameters of a table head
        {0, 0, nullptr},
    };
    for (const Case& c : cases)
    {
        CCompChannelSettings d = Definition(c.type, c.sub, 1000.0, {10.0, 1.0, 1.0});
        // The query sees no extra parameters, so it must answer false for 4/0, although the
        // builder can return a spirometer function for that pair once a definition carries them.
        EXPECT_EQ(ProvidesSecondFunction(c.type, c.sub), c.expected != nullptr) << c.type << "/" << c.sub;
        auto direct = BuildSecondFunction(d);
        // Fatal on a mismatch, because the class check below dereferences the pointer.
        ASSERT_EQ(direct != nullptr, c.expected != nullptr) << c.type << "/" << c.sub;
        // A null row ends here: the general factory may still build that pair from another family,
        // so nothing is asserted about it.
        if (!c.expected)
            continue;
        // Compares the exact dynamic class; a dynamic_cast would also accept a derived one.
        EXPECT_EQ(typeid(*direct), *c.expected) << c.type << "/" << c.sub;
        // Through the factory, with the factory's changes to the definition.
        int32_t code = -1;
        CCompChannelSettings copy = Definition(c.type, c.sub, 1000.0, {10.0, 1.0, 1.0});
        auto built = BuildOnlineFunction(copy, nullptr, code);
        EXPECT_EQ(code, 0) << c.type << "/" << c.sub;
        ASSERT_NE(built, nullptr);
        EXPECT_EQ(typeid(*built), *c.expected) << c.type << "/" << c.sub;
        EXPECT_TRUE(IsOnlineFunctionAvailable(c.type, c.sub));
    }
}

TEST(OnlineSecondFunctions, BadInputsAndSourcesAreAbsorbed)
{
    // Every function of the family at rates of 0, 1 and 10 kHz. A source outside the
    // frame (-1, 256, 100000) reads 0 whatever the frame holds, so the samples stay
    // finite; NaN, infinities and huge values on valid sources do not crash.
    const int rows[][2] = {{1, 16}, {12, 7}, {12, 16}, {13, 0}, {19, 4}, {22, 2}, {24, 0}, {24, 2},
                           {25, 0}, {25, 1}, {25, 2}, {25, 3}, {25, 4}};
    // The values of 3.0e38 are finite but close to the float limit, so doubling one in single
    // precision already overflows.
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(), 3.0e38f, -3.0e38f, 0.0f};
    // Declared outside the loops, so the pointer handed to each function stays valid for that
    // function's whole life.
    CMarkList marks;
    marks.emplace_back(wxS("stimulus"), 0, 0, -1, false, MARK_KIND_USER);
    for (const auto& row : rows)
        for (double rate : {0.0, 1.0, 10000.0})
            for (int32_t source : {-1, 256, 100000, 255, 3})
            {
                CCompChannelSettings d = Definition(row[0], row[1], rate, {10.0, 1.0, 1.0, 1.0});
                d.m_sourceChannels[0] = source;
                d.m_sourceChannels[1] = source;
                d.m_expression = wxS("stimulus");
                int32_t code = -1;
                auto fn = BuildOnlineFunction(d, &marks, code);
                ASSERT_NE(fn, nullptr);
                // Slot 255 is the last one in the frame, 256 the first beyond it.
                const bool outside = source < 0 || source > 255;
                std::array<float, CKymOnlineGenericFn::FRAME_SIZE> frame{};
                // 180 samples per function, so state left by one bad value meets all the others.
                for (int repeat = 0; repeat < 30; ++repeat)
                    for (float v : bad)
                    {
                        frame.fill(v);
                        const float out = fn->Calculate(frame.data());
                        // CalculateValue takes the value itself instead of reading a slot, so
                        // calling it for outside sources would feed in the NaN that the finiteness
                        // check must not see.
                        if (outside)
                            ASSERT_TRUE(std::isfinite(out)) << row[0] << "/" << row[1] << " at " << rate;
                        else
                            fn->CalculateValue(v);
                    }
            }
}

TEST(OnlineSecondFunctions, RecordedThroughTheComputedChannel)
{
    // The channel stores slope x value + offset: a gain-telegraph channel (PC501,
    // telegraph 0.2 V = gain 0.1) with slope 2 and offset 1 turns 3 into 2 x 30 + 1.
    CComputedDataChannel channel(130);
    CCompChannelSettings d = Definition(13, 0, 1000.0, {0.0});
    EXPECT_EQ(channel.CreateOnlineFunction(d, 1000.0, nullptr), 0);
    channel.SetPendingCalibration(2.0, 1.0);
    std::array<float, CKymOnlineGenericFn::FRAME_SIZE> frame{};
    // Slot 3 is the signal and slot 4 the telegraph voltage: 3 / 0.1 = 30 before calibration.
    frame[3] = 3.0f;
    frame[4] = 0.2f;
    int pos = 0;
    EXPECT_FLOAT_EQ(channel.CalculateSample(frame.data(), pos), 61.0f);
}

}  // namespace OnlineSecondFunctionsTestFile
