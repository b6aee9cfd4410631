#include "computed/KymBlockShapingFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "SecondFunctionTestSupport.h"

namespace KymBlockShapingFunctionsTestFile
{

using second_fn_test::Definition;

TEST(KymWindowFilterFunction, ExcursionsByMode)
{
    // Window 1 .. 3.
    struct Case
    {
        int mode;
        CSampleStore in;
        CSampleStore expected;
    };
    const Case cases[] = {
        {0, {0, 2, 4, 2, 1, 3, 5}, {0, 2, 0, 2, 1, 3, 0}},
        // from below and back below: kept; from below and out above: erased
        {1, {0, 2, 2.5, 0, 2, 2, 4, 2}, {0, 2, 2.5, 0, 0, 0, 0, 0}},
        // entering from above or starting inside is never a run in mode 1
        {1, {2, 2, 0}, {0, 0, 0}},
        // a run still open at the end stays
        {1, {0, 2, 3}, {0, 2, 3}},
        // mode 2: from above and back above kept, out below erased
        {2, {4, 2, 4, 2, 2, 0}, {0, 2, 0, 0, 0, 0}},
        {2, {0, 2, 4}, {0, 0, 0}},
        // another mode: inside samples are not written (the output keeps its 9)
        {5, {0, 2, 4}, {0, 9, 0}},
    };
    for (const Case& c : cases)
    {
        CCompChannelSettings d = Definition(7, 2, 100.0, {static_cast<double>(c.mode), 1.0, 3.0});
        CKymWindowFilterFunction fn(d);
        CSampleStore out(c.in.size(), 9.0f);
        EXPECT_EQ(fn.FilterBlock(c.in, out, static_cast<int32_t>(c.in.size())), 0);
        EXPECT_EQ(out, c.expected) << "mode " << c.mode;
    }
    // A count beyond the stores is limited to them.
    CCompChannelSettings d = Definition(7, 2, 100.0, {0.0, 1.0, 3.0});
    CKymWindowFilterFunction fn(d);
    const CSampleStore in = {2, 2, 2};
    CSampleStore out(2, 9.0f);
    EXPECT_EQ(fn.FilterBlock(in, out, 1000), 0);
    EXPECT_EQ(out, (CSampleStore{2, 2}));
}

TEST(CkymTemperature, TableLinearisation)
{
    // Hand computations from the tables: 25 degrees is R = 10000 ohms exactly; halfway
    // between entries 25 and 26 is 25.5; between 24 (10449.5) and 25, 10200 ohms is
    // 24 + 249.5 / 449.5 = 24.555 -> 24.55; readings beyond the table extrapolate from
    // the end interval: V0 = -8 is -0.2075 / 0.1952 below 0 -> -1.06.
    struct Case
    {
        int mode;
        double fahrenheit;
        double reading;
        float expected;
    };
    const Case cases[] = {
        {2, 0, 10000.0, 25.0f},
        {2, 1, 10000.0, 77.0f},
        {2, 0, (10000.0 + 9572.32) / 2.0, 25.5f},
        {2, 0, 10200.0, 24.55f},
        {2, 0, 3603.1, 50.0f},
        {0, 0, (-1.7771428571 + -1.5100268036) / 2.0, 25.5f},
        {0, 0, -1.7771428571, 25.0f},
        {0, 0, -8.0, -1.06f},
        {1, 0, 0.0726987799, 28.0f},
        {1, 0, 5.259240953, 50.0f},
        {3, 0, -1.7771428571, 25.0f},
    };
    for (const Case& c : cases)
    {
        CCompChannelSettings d = Definition(21, c.mode, 100.0, {c.fahrenheit, 1.0, 0.0});
        CkymTemperature fn(d);
        const CSampleStore in = {static_cast<float>(c.reading)};
        CSampleStore out(1, 0.0f);
        EXPECT_EQ(fn.ConvertBlock(in, out, 1), 0);
        EXPECT_NEAR(out[0], c.expected, 0.0101) << c.mode << " " << c.reading;
    }
    // The search carries from sample to sample, across the whole table and back, and
    // slope and offset apply first (reading x 2 + 1); NaN stays NaN.
    CCompChannelSettings d = Definition(21, 2, 100.0, {0.0, 2.0, 1.0});
    CkymTemperature fn(d);
    const CSampleStore in = {(32650.5f - 1.0f) / 2.0f, (3603.1f - 1.0f) / 2.0f, std::numeric_limits<float>::quiet_NaN(),
                             (10000.0f - 1.0f) / 2.0f};
    CSampleStore out(4, 0.0f);
    fn.ConvertBlock(in, out, 4);
    EXPECT_NEAR(out[0], 0.0f, 0.0101);
    EXPECT_NEAR(out[1], 50.0f, 0.0101);
    EXPECT_TRUE(std::isnan(out[2]));
    EXPECT_NEAR(out[3], 25.0f, 0.0101);
}

}  // namespace KymBlockShapingFunctionsTestFile
