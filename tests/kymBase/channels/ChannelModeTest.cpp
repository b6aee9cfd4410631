/*
 * Checks how CChannelMode is filled, written as one settings line and read back. Written gives the
 * exact bytes of WriteSetting, and WithoutLineEnd turns them into the string that ReadSetting
 * takes, so the round trips pass through both. The reading tests use handwritten lines as well, in
 * the older form and with missing or unusable fields, and look at which members keep the value
 * they had before the call.
 */
#include <gtest/gtest.h>

#include <wx/mstream.h>

#include "channels/ChannelModeInfo.h"
#include "support/CommaLocale.h"

namespace ChannelModeTestFile
{

namespace
{
// The channel's default mode: +-5 Volts over 16 bits, named "Record".
CChannelMode RecordMode()
{
    const ChannelModeInfo info{5, -5, 5.0, 65535.0, -5.0, 0.0, 1, wxS("Volts"), wxS("Record"), 0};
    return CChannelMode(info);
}

std::string Written(const CChannelMode& mode)
{
    wxMemoryOutputStream out;
    EXPECT_TRUE(mode.WriteSetting(out));
    // The string gets its full size first, because CopyTo fills an existing buffer and does not
    // grow it.
    std::string bytes(out.GetLength(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

wxString WithoutLineEnd(const std::string& bytes)
{
    // The line closes with a colon, so trimming the right end takes off the CR LF and no part of a
    // field.
    wxString s = wxString::FromUTF8(bytes.c_str());
    s.Trim(true);
    return s;
}
} // namespace

TEST(ChannelModeTest, DefaultsWithoutDriver)
{
    const CChannelMode m;
    EXPECT_EQ(m.m_top, 10.0f);
    EXPECT_EQ(m.m_bottom, -10.0f);
    EXPECT_EQ(m.m_rawHigh, 65535.0f);
    EXPECT_EQ(m.m_unitsLow, -10.0f);
    EXPECT_EQ(m.m_units, "Volts");
    EXPECT_EQ(m.m_name, "BNC");
    EXPECT_EQ(m.m_parameter1, -1);
    EXPECT_EQ(m.m_parameter2, -1);
    EXPECT_EQ(m.m_parameter3, 0);
    EXPECT_EQ(m.m_converterCode, 0);
}

TEST(ChannelModeTest, WritesTheVersion2Line)
{
    EXPECT_EQ(Written(RecordMode()),
              "    CHANNEL_MODE_SETTING_v2: 5.0000000000000000: -5.0000000000000000: "
              "5.0000000000000000: 65535.0000000000000000: -5.0000000000000000: 0.0000000000000000: "
              "1: -1: -1: 0: 0: Volts: Record:0:\r\n");
}

TEST(ChannelModeTest, NarrowsCalibrationToFloat)
{
    // 0.1 has no exact float; the nearest one prints as 0.1000000014901161 at sixteen decimals,
    // whereas a double kept throughout would print 0.1000000000000000.
    ChannelModeInfo info{1, 0, 0.1, 1.0, 0.0, 0.0, 1, wxS("mV"), wxS("Pulse"), 0};
    const std::string line = Written(CChannelMode(info));
    EXPECT_NE(line.find(": 0.1000000014901161: "), std::string::npos) << line;
}

TEST(ChannelModeTest, RoundTripUnderCommaLocale)
{
    CScopedCommaLocale guard;
    VGF_REQUIRE_COMMA_LOCALE(guard);

    // The fractions are all exact in binary, so they survive the decimal text unchanged and the
    // comparison can be exact.
    CChannelMode original(2.5f, -1.25f, 1000.5f, 32767.0f, -0.75f, 3.0f, 4, wxS("µS"), wxS("Skin Conductance"),
                          -1);
    original.SetParameters(1500, 100, 7);
    original.m_converterCode = 114;

    CChannelMode back;
    ASSERT_TRUE(back.ReadSetting(WithoutLineEnd(Written(original))));
    EXPECT_EQ(back, original);
    // The hardware code is written unsigned and still reads back as -1.
    EXPECT_NE(Written(original).find(": 4294967295: 7: "), std::string::npos);
}

TEST(ChannelModeTest, ReadsTheDefaultLineWithoutLeadingBlanks)
{
    CChannelMode back;
    // Starts from a code other than the 0 in the line, which a version 2 line does carry.
    back.m_converterCode = 9;
    ASSERT_TRUE(back.ReadSetting(WithoutLineEnd(Written(RecordMode()))));
    EXPECT_EQ(back, RecordMode());
    EXPECT_EQ(back.m_units, "Volts");
    EXPECT_EQ(back.m_name, "Record");
}

TEST(ChannelModeTest, Version1LineKeepsConverterCode)
{
    CChannelMode m;
    m.m_converterCode = 42;
    // The line has a 120 after the name, where version 2 keeps the converter code; in this older
    // form it is not taken, and 42 stays.
    ASSERT_TRUE(m.ReadSetting(wxS("    CHANNEL_MODE_SETTING: 1: 2: 3: 4: 5: 6: 7: 8: 9: 10: 11: mV: Name: 120:")));
    EXPECT_EQ(m.m_top, 1.0f);
    EXPECT_EQ(m.m_rawLow, 6.0f);
    EXPECT_EQ(m.m_gainCode, 7);
    EXPECT_EQ(m.m_parameter1, 8);
    EXPECT_EQ(m.m_parameter2, 9);
    EXPECT_EQ(m.m_hardwareCode, 10);
    EXPECT_EQ(m.m_parameter3, 11);
    EXPECT_EQ(m.m_units, "mV");
    EXPECT_EQ(m.m_name, "Name");
    EXPECT_EQ(m.m_converterCode, 42);
}

TEST(ChannelModeTest, ShortLineFillsWhatItHasAndFails)
{
    CChannelMode m;
    m.m_units = wxS("  Volts");
    // Copied before the read, so that members the short line does not reach are compared with
    // their earlier values. The units are such a member, yet they lose their leading blanks even
    // though the read fails.
    CChannelMode expected = m;
    ASSERT_FALSE(m.ReadSetting(wxS("    CHANNEL_MODE_SETTING_v2: 1: 2")));
    expected.m_top = 1.0f;
    expected.m_bottom = 2.0f;
    expected.m_units = wxS("Volts");
    EXPECT_EQ(m, expected);
}

TEST(ChannelModeTest, IntegersThatDoNotFitKeepTheirValue)
{
    CChannelMode m;
    // An unusable integer neither fails the line nor shifts the fields behind it: -7 still lands
    // in m_parameter3. 4294967296 is 2^32, one more than 32 unsigned bits hold.
    ASSERT_TRUE(m.ReadSetting(wxS("    CHANNEL_MODE_SETTING_v2: 1: 2: 3: 4: 5: 6: 99999999999: abc: 3: "
                                  "4294967296: -7: mV: Name:12345678901:")));
    EXPECT_EQ(m.m_gainCode, 1);      // beyond 32 bits: unchanged
    EXPECT_EQ(m.m_parameter1, -1);   // not a number: unchanged
    EXPECT_EQ(m.m_parameter2, 3);
    EXPECT_EQ(m.m_hardwareCode, 0);  // beyond the unsigned range: unchanged
    EXPECT_EQ(m.m_parameter3, -7);
    EXPECT_EQ(m.m_converterCode, 0);
}

TEST(ChannelModeTest, SetParametersTruncatesTowardZero)
{
    CChannelMode m;
    // Rounding down would make -2.9 into -3; truncation gives -2.
    m.SetParameters(2.9f, -2.9f, 4);
    EXPECT_EQ(m.m_parameter1, 2);
    EXPECT_EQ(m.m_parameter2, -2);
    EXPECT_EQ(m.m_parameter3, 4);
    // Converting a float outside the int32_t range with a plain cast is undefined in C++, so the
    // limits have to be applied before the conversion.
    m.SetParameters(1e20f, -1e20f, 0); // saturates instead of overflowing
    EXPECT_EQ(m.m_parameter1, INT32_MAX);
    EXPECT_EQ(m.m_parameter2, INT32_MIN);
}

}  // namespace ChannelModeTestFile
