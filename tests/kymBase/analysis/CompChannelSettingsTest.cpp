/*
 * Checks how the settings of one computed channel are written, read back, compared and described,
 * and how a copy of an online calculation record is fetched through them. Write turns a record
 * into the bytes of its text block, and ReadAll runs the reader over such bytes, so most tests are
 * round trips through memory. Everything supplies a record filled with non-default values, which
 * single tests then alter. NONE is the channel mask for comparisons in which no source channel has
 * changed.
 */
#include "analysis/CompChannelSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include <wx/mstream.h>

#include "analysis/KymOnlineCalcData.h"
#include "foundation/ResultCodes.h"
#include "support/CommaLocale.h"

namespace CompChannelSettingsTestFile
{

namespace
{
std::string Write(const CCompChannelSettings& d)
{
    wxMemoryOutputStream out;
    EXPECT_TRUE(d.WriteSettings(out));
    std::string text(out.GetLength(), '\0');
    out.CopyTo(text.data(), text.size());
    return text;
}

// Reads definitions into one record, as the acquisition settings do; returns the
// results of the calls.
std::vector<bool> ReadAll(const std::string& text, CCompChannelSettings& d, int calls)
{
    // One stream serves all calls, so each call goes on where the one before stopped. A reader
    // that stops too early or too late therefore shows in the later results.
    wxMemoryInputStream in(text.data(), text.size());
    std::vector<bool> results;
    for (int k = 0; k < calls; ++k)
        results.push_back(d.ReadSettings(in));
    return results;
}

// The values differ from the defaults, so a field lost on the way shows up. 255 is the highest
// source index the reader accepts, the name holds a non-ASCII letter, and the mark string contains
// the colon that also separates the fields of a line.
CCompChannelSettings Everything()
{
    CCompChannelSettings d;
    d.m_sourceChannels[0] = 3;
    d.m_sourceChannels[1] = 97;
    d.m_sourceChannels[2] = 130;
    d.m_sourceChannels[3] = 255;
    d.m_samplingRate = 1234.5;
    d.m_parameters[0] = -0.125;
    d.m_parameters[1] = 1.0e-3;
    d.m_parameters[2] = 51.0;
    d.m_parameters[3] = 123456.75;
    d.m_functionType = 12;
    d.m_functionOption = -7;
    d.m_extraParameters = {1.5, -2.25, 0.001, 1.0e6};
    d.m_expression = wxS("(A+B)*0.5 ? C : D");
    d.m_channelName = wxS("Alpha (EEG \u00e4)");
    d.m_markString = wxS("stim: on: left");
    return d;
}

// 256 bits in four words; a set bit marks a channel whose data changed.
const uint64_t NONE[4] = {0, 0, 0, 0};
} // namespace

TEST(CompChannelSettings, RoundTripOfEveryFieldUnderCommaLocale)
{
    CScopedCommaLocale guard;
    VGF_REQUIRE_COMMA_LOCALE(guard);
    const CCompChannelSettings written = Everything();
    const std::string text = Write(written);
    // The numbers must keep the decimal point although the active locale uses a comma.
    EXPECT_NE(text.find("    PARAMETERS: 1234.5000000000000000: -0.1250000000000000: "), std::string::npos) << text;
    EXPECT_NE(text.find("\r\n  END_COMP_CHANNEL_SETTING\r\n"), std::string::npos);

    CCompChannelSettings read;
    EXPECT_EQ(ReadAll(text, read, 1), std::vector<bool>{true});
    EXPECT_FALSE(written.DiffersFrom(read, NONE));
    EXPECT_FALSE(read.DiffersFrom(written, NONE));
    // DiffersFrom ignores the channel name and the sampling rate (see ChangeTest), so these need
    // comparisons of their own.
    EXPECT_EQ(read.m_channelName, written.m_channelName);
    EXPECT_EQ(read.m_expression, written.m_expression);
    EXPECT_EQ(read.m_markString, written.m_markString);
    EXPECT_EQ(read.m_samplingRate, written.m_samplingRate);
    EXPECT_EQ(read.m_extraParameters, written.m_extraParameters);
}

TEST(CompChannelSettings, PlainDefinitionIsFourLines)
{
    // With no extra parameters and an empty mark string, no lines are written for them.
    const std::string text = Write(CCompChannelSettings());
    EXPECT_EQ(text, "    FUNCTION: 0: 0: Raw: A:\r\n"
                    "    RAW_DATA_CH: -1: -1: -1: -1:\r\n"
                    "    PARAMETERS: 100.0000000000000000: 0.0000000000000000: 0.0000000000000000: "
                    "0.0000000000000000: 0.0000000000000000:\r\n"
                    "  END_COMP_CHANNEL_SETTING\r\n");
}

TEST(CompChannelSettings, TextsHoldingKeysDoNotEndTheBlock)
{
    struct Case
    {
        const char* name;
        void (*set)(CCompChannelSettings&);
    };
    const Case cases[] = {
        {"title", [](CCompChannelSettings& d) { d.m_channelName = wxS("COMP_CH_SETTINGS_END END_COMP_CHANNEL_SETTING"); }},
        {"expression", [](CCompChannelSettings& d) { d.m_expression = wxS("A END_COMP_CHANNEL_SETTING: COMP_CH_SETTINGS_END"); }},
        {"mark string", [](CCompChannelSettings& d) { d.m_markString = wxS("FUNCTION: 9: 9: COMP_CH_SETTINGS_END"); }},
        {"line ends", [](CCompChannelSettings& d) { d.m_markString = wxS("a\r\nCOMP_CH_SETTINGS_END\nb"); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CCompChannelSettings d = Everything();
        c.set(d);
        // Two definitions and the list's end: the reader must stop where the writer did.
        const std::string text = Write(d) + Write(Everything()) + "COMP_CH_SETTINGS_END \r\n";
        CCompChannelSettings r;
        EXPECT_EQ(ReadAll(text, r, 1), std::vector<bool>{true});
        // The mark string case holds "FUNCTION: 9: 9:"; taken for a line of its own, it would turn
        // the type 12 into 9.
        EXPECT_EQ(r.m_functionType, 12);
        EXPECT_EQ(r.m_extraParameters.size(), 4u);
        CCompChannelSettings r2;
        // The third call meets the list's end and returns false. A key inside a text that was
        // mistaken for a block end would shift this sequence.
        EXPECT_EQ(ReadAll(text, r2, 3), (std::vector<bool>{true, true, false}));
    }
    // Text with line ends is written on one line (blanks in their place).
    CCompChannelSettings d;
    d.m_markString = wxS("a\nb");
    CCompChannelSettings r;
    ReadAll(Write(d), r, 1);
    EXPECT_EQ(r.m_markString, wxS("a b"));
}

TEST(CompChannelSettings, ReaderRangeChecksAndInheritsMissingLines)
{
    // Sources outside the channel tables are read as none; bad extra tokens are skipped;
    // the second block has no RAW_DATA_CH line and keeps the first one's sources.
    const std::string text = "    FUNCTION: 1: 2: Name: A:\r\n"
                             "    RAW_DATA_CH: 5: 256: -2: 2147483647:\r\n"
                             "    EXTRA_PARAM: 1.5: x: 2e400: 2:\r\n"
                             "  END_COMP_CHANNEL_SETTING\r\n"
                             "    FUNCTION: 3:\r\n"
                             "    PARAMETERS: 50:\r\n"
                             "  END_COMP_CHANNEL_SETTING\r\n";
    // Both blocks go into the same record on purpose, because what the second one leaves out shows
    // which values survive from the first.
    CCompChannelSettings d;
    wxMemoryInputStream in(text.data(), text.size());
    EXPECT_TRUE(d.ReadSettings(in));
    EXPECT_EQ(d.m_sourceChannels[0], 5);
    // 256 is one past the last index, -2 is negative and 2147483647 is far outside; each becomes
    // -1 without making the read fail.
    for (int k = 1; k < 4; ++k)
        EXPECT_EQ(d.m_sourceChannels[k], -1) << k;
    // "x" is no number and 2e400 overflows a double. Both are dropped and the rest close up, so 2
    // moves from the fourth place to the second.
    EXPECT_EQ(d.m_extraParameters, (std::vector<double>{1.5, 2.0}));
    EXPECT_TRUE(d.ReadSettings(in));
    EXPECT_EQ(d.m_functionType, 3);
    // A line that is present but short resets its missing fields: the option 2 and the name of the
    // first block do not survive "FUNCTION: 3:".
    EXPECT_EQ(d.m_functionOption, 0);
    EXPECT_EQ(d.m_channelName, wxS(""));
    EXPECT_EQ(d.m_sourceChannels[0], 5);
    EXPECT_EQ(d.m_samplingRate, 50.0);
    EXPECT_EQ(d.m_parameters[0], 0.0);
    // Unlike the sources, extra parameters are not inherited: without an EXTRA_PARAM line the list
    // ends up empty.
    EXPECT_TRUE(d.m_extraParameters.empty());
}

TEST(CompChannelSettings, ChangeTest)
{
    const CCompChannelSettings a = Everything();
    struct Case
    {
        const char* name;
        void (*change)(CCompChannelSettings&);
        // Whether the change must count as a difference; the rate, the name and the barometric
        // pressure must not.
        bool differs;
    };
    const Case cases[] = {
        {"sample rate", [](CCompChannelSettings& d) { d.m_samplingRate = 1.0; }, false},
        {"name", [](CCompChannelSettings& d) { d.m_channelName = wxS("x"); }, false},
        {"barometric", [](CCompChannelSettings& d) { d.m_contextBarometricPressure = 700; }, false},
        {"source", [](CCompChannelSettings& d) { d.m_sourceChannels[3] = 4; }, true},
        {"sub-type", [](CCompChannelSettings& d) { d.m_functionOption = 1; }, true},
        {"parameter", [](CCompChannelSettings& d) { d.m_parameters[3] = 0.0; }, true},
        {"expression", [](CCompChannelSettings& d) { d.m_expression = wxS("A"); }, true},
        {"extra count", [](CCompChannelSettings& d) { d.m_extraParameters.pop_back(); }, true},
        {"extra value", [](CCompChannelSettings& d) { d.m_extraParameters[2] = 7.0; }, true},
        {"mark", [](CCompChannelSettings& d) { d.m_markString.clear(); }, true},
    };
    for (const Case& c : cases)
    {
        // Each case starts from a fresh copy, so exactly one change is tested at a time.
        CCompChannelSettings b = a;
        c.change(b);
        EXPECT_EQ(b.DiffersFrom(a, NONE), c.differs) << c.name;
    }
    // A NaN parameter differs even from itself.
    CCompChannelSettings n = a;
    n.m_parameters[0] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(n.DiffersFrom(n, NONE));
    // A changed source channel asks for a recomputation.
    const uint64_t bit3[4] = {uint64_t{1} << 3, 0, 0, 0};
    EXPECT_TRUE(a.DiffersFrom(a, bit3));
    // Channel 4 is not among the sources 3, 97, 130 and 255, so its change does not matter.
    const uint64_t bit4[4] = {uint64_t{1} << 4, 0, 0, 0};
    EXPECT_FALSE(a.DiffersFrom(a, bit4));
}

TEST(CompChannelSettings, DescriptionAndOnlineRecords)
{
    CCompChannelSettings d;
    d.m_extraParameters = {1.5, 2.0};
    d.m_parameters[0] = 2.5;
    wxString text;
    EXPECT_TRUE(d.AppendDescription(text));
    // The description uses short numbers and plain line feeds, unlike the stored form, and leaves
    // out the sampling rate.
    EXPECT_EQ(text, wxS("    FUNCTION: Raw: A:\n    Data From Channels: -1, -1, -1, -1 \n"
                        "    PARAMETERS: 2.5, 0, 0, 0 \n    EXTRA_PARAM: 1.5, 2,\n"));

    CKymOnlineCalcData first;
    first.m_kind = 1;
    first.m_sampling_rate = 10.0;
    std::vector<CKymOnlineCalcData*> list = {&first};
    // The settings point at the local list, which must stay alive as long as they use it.
    d.m_contextCalcData = &list;
    d.m_samplingRate = 500.0;
    CKymOnlineCalcData copy;
    EXPECT_EQ(d.GetOnlineCalcData(1, copy), vgf::RESULT_OK);
    EXPECT_EQ(copy.m_kind, 1);
    // The copy takes its rate from the settings (500), while the record in the list keeps its 10.
    EXPECT_EQ(copy.m_sampling_rate, 500.0);
    EXPECT_EQ(first.m_sampling_rate, 10.0);
    // Numbers count from 1, so with one record in the list 0 and 2 both miss it.
    for (int bad : {0, 2, -1})
        EXPECT_EQ(d.GetOnlineCalcData(bad, copy), vgf::ERR_CHANNEL_INFO_UNAVAILABLE) << bad;
    d.m_contextCalcData = nullptr;
    EXPECT_EQ(d.GetOnlineCalcData(1, copy), vgf::ERR_CHANNEL_INFO_UNAVAILABLE);
}

}  // namespace CompChannelSettingsTestFile
