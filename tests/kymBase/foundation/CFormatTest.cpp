// Numbers written and read with "." as the decimal mark whatever the process's
// locale; the expected values are the texts' own numbers.
#include <gtest/gtest.h>

#include "foundation/CFormat.h"
#include "support/CommaLocale.h"

#include <cfloat>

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

} // namespace CFormatTestFile
