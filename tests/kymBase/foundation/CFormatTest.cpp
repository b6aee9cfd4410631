// Numbers written and read with "." as the decimal mark whatever the process's
// locale; the expected values are the texts' own numbers.
#include <gtest/gtest.h>

#include "foundation/CFormat.h"
#include "support/CommaLocale.h"

#include <cfloat>
#include <cmath>

namespace CFormatTestFile
{

TEST(CFormatTest, ALeadingNumberIsReadWithADecimalPointInACommaLocale)
{
    CScopedCommaLocale comma;
    ASSERT_TRUE(comma.IsActive());
    const struct
    {
        const char* text;
        double value;
    } rows[] = {
        {"0.5", 0.5},         {"1e-1", 0.1},       {"  -2.25", -2.25},  {"+3", 3.0},
        {"2.5 seconds", 2.5}, {"7,5", 7.0},        {"", 0.0},           {"abc", 0.0},
        {".25", 0.25},        {"nan", 0.0},        {"-inf", 0.0},       {"1e400", 0.0},
        {"1e300", 1e300},     {"0x10", 16.0},
    };
    for (const auto& row : rows)
        EXPECT_DOUBLE_EQ(ReadLeadingNumberCLocale(wxString::FromUTF8(row.text)), row.value) << row.text;
    EXPECT_EQ(FormatCLocale("%g", 0.25), wxS("0.25"));
}

// Fixed decimals with a point; a value written as zero carries no minus, a value
// below zero that shows a digit keeps it.
TEST(CFormatTest, FixedDecimalsShowNoNegativeZero)
{
    CScopedCommaLocale comma;
    ASSERT_TRUE(comma.IsActive());
    const struct
    {
        double value;
        int decimals;
        const char* text;
    } rows[] = {
        {-0.001, 2, "0.00"},  {-0.0, 1, "0.0"},     {-0.4, 0, "0"},        {-0.0049, 2, "0.00"},
        {-0.006, 2, "-0.01"}, {-1.0, 0, "-1"},      {-0.00001, 5, "-0.00001"}, {2.5, 3, "2.500"},
        {1234.5678, 2, "1234.57"}, {0.0, 20, "0.000000000000000"}, {NAN, 2, ""}, {-INFINITY, 2, ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(FormatFixedCLocale(row.value, row.decimals), wxString::FromUTF8(row.text))
            << row.value << " " << row.decimals;
}

} // namespace CFormatTestFile
