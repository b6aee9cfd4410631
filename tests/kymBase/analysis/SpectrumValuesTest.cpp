// The spectrum table's values between two cursor bins, worked by hand on a ramp
// spectrum (bin j holds j): 500 bins at a display rate of 1000 samples per second,
// so bin j lies at j hertz.
#include <gtest/gtest.h>

#include "analysis/SpectrumValues.h"

#include <clocale>
#include <numeric>
#include <vector>

namespace SpectrumValuesTestFile
{

namespace
{
std::vector<double> Ramp(int n)
{
    std::vector<double> v(static_cast<size_t>(n));
    std::iota(v.begin(), v.end(), 0.0);
    return v;
}

// Every parameter of both groups, in list order.
std::vector<CSpectrumColumn> AllColumns()
{
    std::vector<CSpectrumColumn> columns;
    for (int g = 0; g < 2; ++g)
        for (size_t p = 0; p < spectrum::ParameterNames(g).size(); ++p)
            columns.push_back({g, static_cast<int>(p), 70, spectrum::ParameterNames(g)[p]});
    return columns;
}
}   // namespace

TEST(SpectrumValuesTest, ParameterListsKeepTheirLeadingSpaces)
{
    ASSERT_EQ(spectrum::ParameterNames(0).size(), 15u);
    ASSERT_EQ(spectrum::ParameterNames(1).size(), 1u);
    EXPECT_EQ(spectrum::GroupTitle(0), "General");
    EXPECT_EQ(spectrum::GroupTitle(1), "Integral(Area)");
    EXPECT_EQ(spectrum::ParameterNames(0)[6], "Max Power");
    EXPECT_EQ(spectrum::ParameterNames(0)[7], " Min Power");
    EXPECT_EQ(spectrum::ParameterNames(0)[9], " MaxP-MinP");
    EXPECT_EQ(spectrum::ParameterNames(0)[14], "Dispersion");
    EXPECT_EQ(spectrum::ParameterNames(1)[0], "Power between Cursors");
    EXPECT_TRUE(spectrum::ParameterNames(2).empty());
}

TEST(SpectrumValuesTest, ValuesBetweenCursorBinsByHand)
{
    std::setlocale(LC_NUMERIC, "C");
    // Bins 10..19: sum 145, sum of squares 2185, half-sum 72.5 within bin 15's
    // cumulative interval (60 to 75). The peak's half height, 9.5, is searched
    // over the whole ramp: upward every bin exceeds it, so the walk stops at the
    // end (500); downward it stops at bin 9 (9 is not above 9.5): 500 - 9 = 491.
    const std::vector<wxString> expected = {"10", "20", "10.000", "20.000", "10", "10.000", "19", "10", "14.5",
                                            "9", "19.000", "10.000", "15.069", "15.000", "491.000", "145"};
    const auto texts = spectrum::CalculatePowerSpectrum(AllColumns(), 10, 20, Ramp(500), 1000.0, 3, true);
    ASSERT_EQ(texts.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(texts[i], expected[i]) << "column " << i;
}

TEST(SpectrumValuesTest, BinsOutsideTheSpectrumAreBoundedOrRefused)
{
    std::setlocale(LC_NUMERIC, "C");
    const std::vector<CSpectrumColumn> columns = {{0, 0, 70, "Power1"}, {0, 1, 70, "Power2"}, {0, 3, 70, "Freq2"},
                                                  {1, 0, 70, "Area"}, {3, 0, 70, "unknown"}};
    struct Case
    {
        int a, b;
        bool channel;
        size_t bins;
        std::vector<wxString> texts;
    };
    const Case cases[] = {
        {495, 900, true, 500, {"495", "499", "499.0", "1986", "-"}},   // 495+496+497+498
        {800, 900, true, 500, {"499", "499", "499.0", "0", "-"}},
        {-1, 20, true, 500, {"-", "-", "-", "-", "-"}},
        {10, 20, false, 500, {"-", "-", "-", "-", "-"}},
        {10, 20, true, 0, {"-", "-", "-", "-", "-"}},
    };
    for (const Case& c : cases)
    {
        const auto texts = spectrum::CalculatePowerSpectrum(columns, c.a, c.b, Ramp(static_cast<int>(c.bins)), 1000.0,
                                                            1, c.channel);
        EXPECT_EQ(texts, c.texts) << c.a << ".." << c.b;
    }
}

// A band of small powers (an ECG's, in mV squared) reads as the other power
// columns do, not as a few fixed decimals that show 0.
TEST(SpectrumValuesTest, ABandOfSmallPowersIsNotReadAsZero)
{
    std::setlocale(LC_NUMERIC, "C");
    std::vector<double> values(100, 0.0);
    for (int k = 20; k < 30; ++k)
        values[static_cast<size_t>(k)] = 2.39e-6;   // ten bins: 2.39e-05
    const std::vector<CSpectrumColumn> columns = {{0, 6, 70, "Max Power"}, {1, 0, 70, "Power between Cursors"}};
    EXPECT_EQ(spectrum::CalculatePowerSpectrum(columns, 10, 40, values, 200.0, 3, true),
              (std::vector<wxString>{"2.39e-06", "2.39e-05"}));
}

TEST(SpectrumValuesTest, FrequenciesFollowTheRateAndBinCount)
{
    std::setlocale(LC_NUMERIC, "C");
    // 50 bins at 1000 samples per second (the "10 Hz" resolution): bin j at 10 j hertz.
    const std::vector<CSpectrumColumn> columns = {{0, 2, 70, "Freq1"}, {0, 5, 70, "F2-F1"}};
    const auto texts = spectrum::CalculatePowerSpectrum(columns, 3, 7, Ramp(50), 1000.0, 2, true);
    EXPECT_EQ(texts, (std::vector<wxString>{"30.00", "40.00"}));
}

}  // namespace SpectrumValuesTestFile
