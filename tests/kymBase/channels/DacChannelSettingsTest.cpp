/*
 * Checks how CDacChannelSettings is stored as text and how its values are limited. The helpers
 * write an object to a memory stream and parse text back, so the tests work on strings and need no
 * disk file. The round trip runs under a comma-decimal locale, and the reader is also fed
 * hand-written lines that are cut short, out of range or empty. The frequency, amplitude and time
 * steps are shared by all objects and reset by the constructor, so the text has to be taken before
 * another object is created.
 */
#include <gtest/gtest.h>

#include <string>

#include <wx/mstream.h>

#include "channels/DacChannelSettings.h"
#include "support/CommaLocale.h"

namespace DacChannelSettingsTestFile
{

namespace
{
// A failed write is reported but doesn't stop the helper, which still returns whatever bytes
// reached the stream.
std::string Lines(const CDacChannelSettings& s)
{
    wxMemoryOutputStream out;
    EXPECT_TRUE(s.WriteParameters(out));
    std::string text(out.GetLength(), '\0');
    out.CopyTo(text.data(), text.size());
    return text;
}

// The pattern has to occur in the text: find would otherwise return npos, and replace throws
// std::out_of_range for that position.
std::string ReplaceFirst(std::string text, const std::string& from, const std::string& to)
{
    return text.replace(text.find(from), from.size(), to);
}

bool ReadLines(CDacChannelSettings& s, const std::string& text)
{
    // The stream reads straight from the string's buffer without copying it, so the text must stay
    // alive until ReadParameters returns.
    wxMemoryInputStream in(text.data(), text.size());
    return s.ReadParameters(in);
}
} // namespace

TEST(DacChannelSettings, ParameterLinesRoundTrip)
{
    // Stays in scope to the end of the test, so both writing and reading happen under the comma
    // locale.
    CScopedCommaLocale guard;
    VGF_REQUIRE_COMMA_LOCALE(guard);
    CDacChannelSettings s;
    s.m_mode = 2; // train
    s.m_delay = 0.5f;
    s.m_amplitude = 1.25f;
    s.m_stop_amplitude = 1.25f;
    s.m_holding_level = -0.5f;
    s.m_time_off_level = -0.5f;
    s.m_pulse_width = 0.01f;
    s.m_off_time = 0.04f;
    s.m_frequency = 20.0f;
    s.m_inter_train = 0.25f;
    s.m_pulse_count = 5;
    s.m_train_count = 3;
    s.m_duration = 0.125f;
    s.m_entry_flags = 0b1110;
    s.m_time_resolution = 1;
    s.m_bipolar = true;
    // Contains the character that separates fields. Written raw, its two colons would split the
    // name and shift every later field.
    s.m_file_name = wxS("C:/stim:1.txt");
    s.m_gain = 4.0f;
    s.m_extra_interval1 = 12.5f;
    s.m_extra_interval2 = 7.0f;
    s.m_source_channel = 6;
    s.m_s2_pulse_count = 2;
    s.m_s3_pulse_count = 1;
    s.m_custom_points = {0.5f, -1.0f, 2.25f};
    // Set last, right before the text is taken, because constructing another settings object in
    // between would reset these shared values.
    CDacChannelSettings::SetSteps(2.0f, 0.5f, 0.25f);
    const std::string text = Lines(s);
    // rfind with start position 0 can match only at the beginning, so this is a "starts with"
    // test. It also pins the decimal point, 16 decimals and the CRLF ending.
    EXPECT_EQ(text.rfind("    DAC_CUSTOM_PARAMETERS: 0.5000000000000000: -1.0000000000000000: 2.2500000000000000:\r\n", 0),
              0u);
    EXPECT_NE(text.find(":C^/stim^1.txt:"), std::string::npos);

    CDacChannelSettings r; // resets the shared steps; the line brings them back
    ASSERT_TRUE(ReadLines(r, text));
    EXPECT_EQ(CDacChannelSettings::GetFrequencyStep(), 2.0f);
    EXPECT_EQ(CDacChannelSettings::GetAmplitudeStep(), 0.5f);
    EXPECT_EQ(CDacChannelSettings::GetTimeStep(), 0.25f);
    EXPECT_EQ(r.m_mode, 2);
    EXPECT_FLOAT_EQ(r.m_delay, 0.5f);
    EXPECT_FLOAT_EQ(r.m_amplitude, 1.25f);
    EXPECT_FLOAT_EQ(r.m_holding_level, -0.5f);
    EXPECT_FLOAT_EQ(r.m_pulse_width, 0.01f);
    EXPECT_FLOAT_EQ(r.m_off_time, 0.04f);
    EXPECT_FLOAT_EQ(r.m_frequency, 20.0f);
    EXPECT_FLOAT_EQ(r.m_inter_train, 0.25f);
    EXPECT_EQ(r.m_pulse_count, 5);
    EXPECT_EQ(r.m_train_count, 3);
    EXPECT_FLOAT_EQ(r.m_duration, 0.125f);
    EXPECT_EQ(r.m_entry_flags, 0b1110u);
    EXPECT_EQ(r.m_time_resolution, 1);
    EXPECT_TRUE(r.m_bipolar);
    EXPECT_EQ(r.m_file_name, wxS("C:/stim:1.txt"));
    EXPECT_EQ(r.m_gain, 4.0f);
    EXPECT_EQ(r.m_extra_interval1, 12.5f);
    EXPECT_EQ(r.m_extra_interval2, 7.0f);
    EXPECT_EQ(r.m_source_channel, 6);
    EXPECT_EQ(r.m_s2_pulse_count, 2);
    EXPECT_EQ(r.m_s3_pulse_count, 1);
    // Exact comparison works because 0.5, -1 and 2.25 have exact binary forms; 0.01 and 0.04 above
    // don't, hence the tolerant float checks there.
    EXPECT_EQ(r.m_custom_points, s.m_custom_points);
}

TEST(DacChannelSettings, ReaderEdgeCases)
{
    // Fields 1..20 of a default-like line, then optional tails.
    const std::string head = "    DAC_CUSTOM_PARAMETERS:\r\n    DAC_PARAMETERS: 0: 1: 0: 0: 0: 0: 0.5: 0.5: 1: 0: 1: 1: 1: "
                             "1: 0.1: 0.1: 3: ";
    // The check is a plain function pointer, so its lambdas can't capture anything; null means
    // that only the return value matters.
    struct Case
    {
        const char* name;
        std::string text;
        bool result;
        void (*check)(const CDacChannelSettings&);
    };
    const Case cases[] = {
        {"cut after field 20", head + "21: 0: 1:\r\n", true,
         [](const CDacChannelSettings& r) {
             // 21 is 10101 in binary; dropping the fifth bit leaves 0101, which is 5.
             EXPECT_EQ(r.m_entry_flags, 5u); // low four bits of 21
             EXPECT_TRUE(r.m_bipolar);
             EXPECT_EQ(r.m_gain, 1.0f);
             EXPECT_EQ(r.m_extra_interval1, 0.0f);
             EXPECT_EQ(r.m_source_channel, 0);
             EXPECT_EQ(r.m_s3_pulse_count, 0);
         }},
        {"gain 0 reads 1, caret is a colon", head + "0: 0: 0:a^b :0.0:1:2:999:1:1:\r\n", true,
         [](const CDacChannelSettings& r) {
             EXPECT_EQ(r.m_gain, 1.0f);
             // The blank before the next colon in "a^b :" is dropped as well as the caret being
             // turned back.
             EXPECT_EQ(r.m_file_name, wxS("a:b"));
             EXPECT_EQ(r.m_source_channel, 0); // no such analog input
             EXPECT_EQ(r.m_mode, 3);
         }},
        {"unknown mode is Off", ReplaceFirst(head, ": 3: ", ": 77: ") + "0: 0: 0::1:\r\n", true,
         [](const CDacChannelSettings& r) { EXPECT_EQ(r.m_mode, 0); }},
        {"list end", "DAC_SETTINGS_END \r\n", false, nullptr},
        {"custom line without parameters", "    DAC_CUSTOM_PARAMETERS: 1:\r\nSOMETHING\r\n", false,
         [](const CDacChannelSettings& r) { EXPECT_EQ(r.m_custom_points.size(), 1u); }},
        {"empty", "", false, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh object per case, so fields that the text leaves out show their defaults.
        CDacChannelSettings r;
        EXPECT_EQ(ReadLines(r, c.text), c.result);
        // Runs even when the reader returned false: the custom point read before the unexpected
        // line is still expected to be there.
        if (c.check)
            c.check(r);
    }
}

TEST(DacChannelSettings, LimitsFollowTheOutput)
{
    CDacChannelSettings s;
    s.m_time_resolution = 4;
    EXPECT_NEAR(s.GetUnitScale(), 100.0, 1e-4); // the base step is a float
    s.m_mode = 2;
    s.m_delay = 100.0f;
    s.ApplyLimits();
    EXPECT_FLOAT_EQ(s.m_delay, 60.0f); // 0.6 s at the base step, times 100

    // The output's own range is widened to 150 both ways, so the cut to 100 can come only from the
    // mode.
    CDacChannelSettings hv;
    hv.m_capabilities.minAmplitude = -150.0f; // an output that could give more
    hv.m_capabilities.maxAmplitude = 150.0f;
    hv.m_mode = CDacChannelSettings::MODE_HV_TISSUE;
    hv.m_amplitude = 150.0f;
    hv.m_holding_level = -150.0f;
    hv.m_pulse_width = 0.02f;
    hv.ApplyLimits();
    EXPECT_EQ(hv.m_amplitude, 100.0f);
    EXPECT_EQ(hv.m_holding_level, -100.0f);
    EXPECT_FLOAT_EQ(hv.m_pulse_width, 0.01f);
    EXPECT_GE(hv.m_off_time, 0.01f);

    // Pulse mode with the frequency entered: a width longer than the period gives
    // a negative off time, which becomes 0.
    CDacChannelSettings p;
    p.m_mode = CDacChannelSettings::MODE_PULSE;
    p.m_entry_flags = 1;
    // 10 Hz gives a period of 0.1 s; less the 0.2 s width that leaves -0.1 s, which is raised to
    // 0.
    p.m_frequency = 10.0f;
    p.m_pulse_width = 0.2f;
    p.ApplyLimits();
    EXPECT_EQ(p.m_off_time, 0.0f);
}

}  // namespace DacChannelSettingsTestFile
