/*
 * Checks the text formatting of times and numbers, together with small numeric helpers for
 * colours, smoothing, the error function and zero crossings. Each test stands alone and mostly
 * runs a table of inputs and expected results. The duration and SI prefix tests install a comma
 * locale first, so their expected decimal points show that the output does not follow the locale.
 */
#include "channels/ValueFormatting.h"

#include "support/CommaLocale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace ValueFormattingTestFile
{

namespace
{
// The locale object must exist before the first call and last through the loop; without it a
// formatter that follows the locale could pass unnoticed.
TEST(ValueFormattingTest, FormatTimeValueAsDuration)
{
    CScopedCommaLocale comma;
    VGF_REQUIRE_COMMA_LOCALE(comma);
    struct Case
    {
        double seconds;
        int decimals;
        const char* text;
    };
    // The unit changes only above its limit: 60 s is still seconds and 3600 s is still 60:00.
    // Rounding comes before the split into fields, so 119.9996 becomes 2:00.000 and not 1:60.000.
    // With -1 decimals the value shows the digits it needs, as in 1:05.25.
    const Case cases[] = {
        {0.000005, 3, "0"},
        {-2.0, 3, "0"},
        {0.25, 3, "250 ms"},
        {12.3, -1, "12.3 sec"},
        {12.3, 1, "12.3 sec"},
        {12.35, 2, "12.35 sec"},
        {60.0, 3, "60.000 sec"},
        // Seconds after minutes take two digits: 19:03.396 is never "19:3.396".
        {61.0, 3, " 1:01.000"},
        {65.25, -1, " 1:05.25"},
        {1143.396, 3, " 19:03.396"},
        {1143.396, 1, " 19:03.4"},
        {95.5, 3, " 1:35.500"},
        {119.9996, 3, " 2:00.000"},
        {3600.0, 3, " 60:00.000"},
        {3661.0, 3, " 1:01:01.000 "},
        {3907.25, 3, " 1:05:07.250 "},
        {7199.9999, 3, " 2:00:00.000 "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatTimeValue(c.seconds, wxDateTime(), TIME_MODE_FILE, c.decimals), wxString::FromUTF8(c.text))
            << c.seconds << " s, " << c.decimals;
}

TEST(ValueFormattingTest, FormatTimeValueAsClockTime)
{
    const wxDateTime start(1, wxDateTime::Mar, 2026, 10, 0, 0);
    // 3661.9 s is 1 h 1 min 1.9 s, and the fraction is dropped, not rounded up to 11:01:02. The
    // expected text uses %X as well, so the comparison holds in whatever locale is active.
    EXPECT_EQ(FormatTimeValue(3661.9, start, TIME_MODE_DAY, 3), wxDateTime(1, wxDateTime::Mar, 2026, 11, 1, 1).Format(wxS("%X")));
    // Without a start the clock mode shows the duration.
    EXPECT_EQ(FormatTimeValue(0.5, wxDateTime(), TIME_MODE_DAY, 3), wxS("500 ms"));
}

TEST(ValueFormattingTest, FormatWithSIPrefix)
{
    CScopedCommaLocale comma;
    VGF_REQUIRE_COMMA_LOCALE(comma);
    // 1000 and 0.001 themselves carry no prefix; scaling starts beyond them and goes by magnitude,
    // so negative values behave alike. Scaled values keep two significant digits: 123456 / 1000 =
    // 123.456 prints as 1.2e+02K. Micro is the smallest prefix here, so 1e-300 becomes 1e-294u.
    const std::pair<double, const char*> cases[] = {
        {0.0, "0"},          {999.0, "999"},     {1000.0, "1000"},   {0.001, "0.001"},
        {-2500.0, "-2.5K"},  {1500.0, "1.5K"},   {0.0005, "0.5m"},   {123456.0, "1.2e+02K"},
        {2500000.0, "2.5M"}, {1e-7, "0.1u"},     {-0.0005, "-0.5m"}, {12.5, "12.5"},
        {0.123456, "0.12"},  {1e-300, "1e-294u"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(FormatWithSIPrefix(value), wxString::FromUTF8(text)) << value;
}

TEST(ValueFormattingTest, WithoutNegativeZero)
{
    // The minus goes only when every mantissa digit is zero. Exponent digits do not count, so
    // "-0e+05" loses its sign while "-1e-05" keeps it. Text without digits stays as it is.
    const std::pair<const char*, const char*> cases[] = {
        {"-0.000", "0.000"}, {"-0", "0"},         {" -0.00", " 0.00"}, {"-0,000", "0,000"}, {"-0e+05", "0e+05"},
        {"-0.001", "-0.001"}, {"-1e-05", "-1e-05"}, {"-10", "-10"},   {"0.000", "0.000"},  {"-inf", "-inf"},
        {"-nan", "-nan"},    {"", ""},           {"-", "-"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(WithoutNegativeZero(wxString::FromUTF8(text)), wxString::FromUTF8(expected)) << text;
}

TEST(ValueFormattingTest, MakeHeatColour)
{
    struct Case
    {
        float value, maximum;
        unsigned char r, g, b; // by hand from the hue (240 - 240 v / M) / 60
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // For 12.5 of 100 the hue is (240 - 30) / 60 = 3.5, halfway between cyan and blue, and green
    // 127.5 is cut to 127. Values outside the range take the end colours. A zero maximum gives red
    // for a positive value and blue for zero; NaN gives blue.
    const Case cases[] = {
        {0.0f, 100.0f, 0, 0, 255},    {100.0f, 100.0f, 255, 0, 0},  {50.0f, 100.0f, 0, 255, 0},
        {25.0f, 100.0f, 0, 255, 255}, {75.0f, 100.0f, 255, 255, 0}, {12.5f, 100.0f, 0, 127, 255},
        {-5.0f, 100.0f, 0, 0, 255},   {500.0f, 100.0f, 255, 0, 0},  {1.0f, 0.0f, 255, 0, 0},
        {0.0f, 0.0f, 0, 0, 255},      {nan, 100.0f, 0, 0, 255},
    };
    for (const Case& c : cases)
    {
        const wxColour colour = MakeHeatColour(c.value, c.maximum);
        EXPECT_EQ(colour.Red(), c.r) << c.value << " of " << c.maximum;
        EXPECT_EQ(colour.Green(), c.g) << c.value << " of " << c.maximum;
        EXPECT_EQ(colour.Blue(), c.b) << c.value << " of " << c.maximum;
        EXPECT_EQ(colour.Alpha(), wxALPHA_OPAQUE);
    }
}

TEST(ValueFormattingTest, CentredMovingAverage)
{
    struct Case
    {
        std::vector<float> samples;
        int window;
        std::vector<float> expected; // by hand
    };
    // Where the window does not fit, the nearest full mean is repeated. With window 4 the first
    // full mean, (1 + 2 + 3 + 4) / 4 = 2.5, belongs to output 1 and is copied to output 0; the
    // last, 4.5, runs on to the end.
    const Case cases[] = {
        {{1, 2, 3, 4, 5}, 3, {2, 3, 4, 4, 4}},
        {{1, 2, 3, 4, 5, 6}, 2, {1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 5.5f}},
        {{1, 2, 3, 4, 5, 6}, 4, {2.5f, 2.5f, 3.5f, 4.5f, 4.5f, 4.5f}},
        {{4, 8}, 1, {8, 8}},                 // output p is the mean of entries p + 1 - w / 2 on
        {{3, 6}, 3, {3, 3}},                 // fewer samples than the window: divided by the window
        {{1, 2, 3}, 0, {1, 2, 3}},
        {{1, 2, 3}, -4, {1, 2, 3}},
        {{}, 3, {}},
        {{1, 2, 3}, 1000000000, {6e-9f, 6e-9f, 6e-9f}}, // no allocation beyond the samples
    };
    for (const Case& c : cases)
    {
        // The average works in place, so the table's samples are copied first.
        std::vector<float> x = c.samples;
        CentredMovingAverage(x, c.window);
        ASSERT_EQ(x.size(), c.expected.size());
        for (size_t i = 0; i < x.size(); ++i)
            EXPECT_FLOAT_EQ(x[i], c.expected[i]) << "case " << (&c - cases) << " sample " << i;
    }
    // A longer run against the plain mean of each window of the entry samples.
    std::vector<float> entry(1000);
    // The sine's frequency keeps changing along the run, so a window shifted by one sample shows
    // up as a difference.
    for (size_t i = 0; i < entry.size(); ++i)
        entry[i] = static_cast<float>(std::sin(0.01 * static_cast<double>(i * i)));
    const int w = 25;
    std::vector<float> x = entry;
    CentredMovingAverage(x, w);
    for (size_t p = w / 2; p + w - w / 2 <= x.size(); ++p)
    {
        double sum = 0.0;
        // For w = 25 the window runs from p - 11 to p + 13. It is summed from entry, since x has
        // already been overwritten with averages.
        for (size_t k = p - w / 2 + 1; k <= p - w / 2 + w && k < entry.size(); ++k)
            sum += entry[k];
        // Skips p = 987, whose window would end at index 1000, one past the last sample.
        if (p - w / 2 + w < entry.size())
            EXPECT_NEAR(x[p], sum / w, 1e-5) << p;
    }
}

TEST(ValueFormattingTest, ErrorFunction)
{
    // Reference values of erf (tables of the function); the approximation is good to 1.5e-7.
    const std::pair<double, double> cases[] = {
        {0.5, 0.5204998778}, {1.0, 0.8427007929}, {-1.0, -0.8427007929}, {2.0, 0.9953222650}, {6.0, 1.0}, {0.0, 0.0},
    };
    for (const auto& [x, erf] : cases)
        EXPECT_NEAR(ErrorFunction(x), erf, 2e-7) << x;
    // NaN needs its own check, because it fails every comparison with a tolerance.
    EXPECT_TRUE(std::isnan(ErrorFunction(std::nan(""))));
}

TEST(ValueFormattingTest, FindFallingZeroCrossings)
{
    struct Case
    {
        std::vector<float> samples;
        float hysteresis;
        std::vector<int> expected; // by hand
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A crossing needs a sample above the hysteresis first, then a fall through zero that goes
    // below minus the hysteresis before returning above zero. The index reported is where zero was
    // crossed, not where the fall was confirmed: in the first row -0.5 at 3, confirmed by -2 at 4.
    // A return above zero or a NaN drops the pending index, but the earlier excursion still
    // counts, so the later fall is reported.
    const Case cases[] = {
        {{0, 2, 1, -0.5f, -2, 2, -3}, 1.0f, {3, 6}},
        {{0, 2, 1, -0.5f, -2, 2, -3}, -1.0f, {3, 6}},     // the hysteresis counts by its size
        {{0, 2, 1, -0.5f, -0.9f, 0.5f, -3}, 1.0f, {6}},    // back above 0 before going below -1
        {{2, -0.5f, 0.5f, -0.5f, -2}, 1.0f, {3}},
        {{-3, 2, -3}, 1.0f, {2}},                          // no excursion above before the first
        {{0.5f, -0.5f, 0.5f}, 1.0f, {}},
        {{2, nan, -2}, 1.0f, {2}},                         // NaN is no excursion
        {{2, -0.5f, nan, -2}, 1.0f, {3}},
        {{}, 1.0f, {}},
    };
    for (const Case& c : cases)
    {
        // Starts with a leftover entry to show that the function replaces the output list instead
        // of appending to it.
        std::vector<int> found = {99};
        FindFallingZeroCrossings(c.samples, c.hysteresis, found);
        EXPECT_EQ(found, c.expected) << "case " << (&c - cases);
    }
}
} // namespace

}  // namespace ValueFormattingTestFile
