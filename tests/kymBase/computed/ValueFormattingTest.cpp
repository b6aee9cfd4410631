/*
 * Checks how a time in seconds becomes text, first as a duration under a comma-decimal locale,
 * then as a time of day counted from a start.
 */
#include "computed/ValueFormatting.h"

#include "support/CommaLocale.h"

#include <gtest/gtest.h>

namespace
{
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
    // At 3600 s the text still counts 60 minutes; 3907.25 s is split into 1 h, 5 min and 7.25 s.
    const Case cases[] = {
        {0.000005, 3, "0"},
        {-2.0, 3, "0"},
        {0.25, 3, "250 ms"},
        {12.3, -1, "12.3 sec"},
        {12.3, 1, "12.3 sec"},
        {12.35, 2, "12.35 sec"},
        {60.0, 3, "60.000 sec"},
        {61.0, 3, " 1:1.000"},
        {65.25, -1, " 1:5.25"},
        {3600.0, 3, " 60:0.000"},
        {3661.0, 3, " 1:01:1.000 "},
        {3907.25, 3, " 1:05:7.250 "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatTimeValue(c.seconds, wxDateTime(), TIME_MODE_FILE, c.decimals), wxString::FromUTF8(c.text))
            << c.seconds << " s, " << c.decimals;
}

TEST(ValueFormattingTest, FormatTimeValueAsClockTime)
{
    const wxDateTime start(1, wxDateTime::Mar, 2026, 10, 0, 0);
    // 10:00:00 plus 3661.9 s must read 11:01:01: the .9 is dropped, not rounded up to the next
    // second.
    EXPECT_EQ(FormatTimeValue(3661.9, start, TIME_MODE_DAY, 3), wxDateTime(1, wxDateTime::Mar, 2026, 11, 1, 1).Format(wxS("%X")));
    // Without a start the clock mode shows the duration.
    EXPECT_EQ(FormatTimeValue(0.5, wxDateTime(), TIME_MODE_DAY, 3), wxS("500 ms"));
}
} // namespace
