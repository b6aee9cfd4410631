// The statistics rows of the results sheet against hand computation.
#include "analysis/ResultsStatistics.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ResultsStatisticsTestFile
{

namespace
{
struct SStatisticsCase
{
    const char* what;
    std::vector<std::vector<double>> rows;   // parameter 0 unused
    std::vector<bool> ticked;
    int parameter;
    int count;
    double mean, sd, max, min;   // NaN: blank
};

const double BLANK = NAN;

const SStatisticsCase CASES[] = {
    // 2, 4, 4, 4, 5, 5, 7, 9: mean 5, population SD 2.
    {"population SD", {{0, 2}, {0, 4}, {0, 4}, {0, 4}, {0, 5}, {0, 5}, {0, 7}, {0, 9}}, {}, 1, 8, 5.0, 2.0, 9.0, 2.0},
    // Unticked rows stay out: 1 and 3 remain, mean 2, SD 1.
    {"ticked only", {{0, 1}, {0, 100}, {0, 3}}, {true, false, true}, 1, 2, 2.0, 1.0, 3.0, 1.0},
    // -1 is no value for the masked parameter 2...
    {"masked -1", {{0, 0, -1}, {0, 0, 6}, {0, 0, 8}}, {}, 2, 2, 7.0, 1.0, 8.0, 6.0},
    // ...and an ordinary value for parameter 1.
    {"unmasked -1", {{0, -1}, {0, 1}}, {}, 1, 2, 0.0, 1.0, 1.0, -1.0},
    // No ticked row: count 0 and blanks, never NaN.
    {"nothing ticked", {{0, 1}, {0, 2}}, {false, false}, 1, 0, BLANK, BLANK, BLANK, BLANK},
    {"no rows", {}, {}, 1, 0, BLANK, BLANK, BLANK, BLANK},
    // Only -1 in a masked parameter: blanks.
    {"only no-values", {{0, 0, -1}, {0, 0, -1}}, {}, 2, 0, BLANK, BLANK, BLANK, BLANK},
    // Rows shorter than the parameter list and NaN values do not count.
    {"short rows and NaN", {{0}, {0, NAN}, {0, 4}}, {}, 1, 1, 4.0, 0.0, 4.0, 4.0},
    // Rows past the end of the tick list count as ticked.
    {"short tick list", {{0, 10}, {0, 20}}, {false}, 1, 1, 20.0, 0.0, 20.0, 20.0},
};

void ExpectValue(const std::optional<double>& got, double expected, const char* name)
{
    if (std::isnan(expected))
        EXPECT_FALSE(got.has_value()) << name;
    else
    {
        ASSERT_TRUE(got.has_value()) << name;
        EXPECT_NEAR(*got, expected, 1e-12) << name;
    }
}
} // namespace

TEST(ResultsStatisticsTest, CountMeanSdMaxMinOverTickedPresentValues)
{
    std::bitset<256> blank;
    blank.set(2);
    for (const SStatisticsCase& c : CASES)
    {
        SCOPED_TRACE(c.what);
        const auto stats = ComputeResultStatistics(c.rows, c.ticked, 3, blank);
        ASSERT_EQ(stats.size(), 3u);
        const SParameterStatistics& s = stats[static_cast<size_t>(c.parameter)];
        EXPECT_EQ(s.count, c.count);
        ExpectValue(s.mean, c.mean, "mean");
        ExpectValue(s.sd, c.sd, "sd");
        ExpectValue(s.max, c.max, "max");
        ExpectValue(s.min, c.min, "min");
    }
}

}  // namespace ResultsStatisticsTestFile
