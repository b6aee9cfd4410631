// The montage text block: the exact lines written, round trips (names with
// carets, backslashes, line ends and blanks among them), and damaged or odd
// input, read the way the data module reads a settings text: one call after
// another on the same record.
#include "eeg/EEGMontage.h"
#include "eeg/EEGSettings.h"
#include "support/CommaLocale.h"

#include <gtest/gtest.h>
#include <wx/mstream.h>

#include <algorithm>
#include <string>
#include <vector>

namespace EEGMontageTextTestFile
{

std::string Written(const CEEGMontage& montage)
{
    wxMemoryOutputStream out;
    EXPECT_TRUE(WriteEEGMontageSettings(montage, out));
    std::string bytes(out.GetLength(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

// The results of reading the text block by block until the first false.
struct ReadResult
{
    std::vector<CEEGMontage> montages; // a copy after each true
    CEEGMontage last;                  // the record after the false
};

ReadResult ReadAll(const std::string& text, CEEGMontage start = CEEGMontage())
{
    wxMemoryInputStream in(text.data(), text.size());
    ReadResult result;
    result.last = start;
    for (int guard = 0; guard < 100 && ReadEEGMontageSettings(result.last, in); ++guard)
        result.montages.push_back(result.last);
    return result;
}

class EEGMontageTextTest : public ::testing::Test
{
protected:
    void SetUp() override { ResetEEGSettings(); }
    void TearDown() override { ResetEEGSettings(); }
};

TEST_F(EEGMontageTextTest, WritesTheBlockLineByLine)
{
    CEEGMontage montage;
    montage.m_name = wxS("Mine");
    montage.m_channels = {CMontageChannelData(wxS("FP1"), wxS("F7")), CMontageChannelData(wxS("O1"), wxS("Ref"))};
    EXPECT_EQ(Written(montage), "    EEG_MONTAGE_DATA_PARAMETERS^0.5000000000000000^0^-1^\r\n"
                                "Mine\r\n"
                                "    EEG_MONTAGE_CHANNEL_DATA_BEGIN^2\r\n"
                                "FP1^F7^\r\n"
                                "O1^Ref^\r\n"
                                "    EEG_MONTAGE_CHANNEL_DATA_END\r\n");
    // The reference channel and a negative range in the parameter line; no
    // channels: the count 0 and no channel lines.
    g_eeg_reference_channel = 12;
    CEEGMontage empty;
    empty.m_yaxis_range = -2.25;
    empty.m_type = 3;
    EXPECT_EQ(Written(empty), "    EEG_MONTAGE_DATA_PARAMETERS^-2.2500000000000000^3^12^\r\n"
                              "\r\n"
                              "    EEG_MONTAGE_CHANNEL_DATA_BEGIN^0\r\n"
                              "    EEG_MONTAGE_CHANNEL_DATA_END\r\n");
}

TEST_F(EEGMontageTextTest, RoundTripKeepsEveryNameWhateverItHolds)
{
    const std::vector<wxString> names = {
        wxS("Longitudinal Bipolar Montage: LB-18.1"),
        wxS("   three before, two after  "),
        wxS("caret^in^the^name^"),
        wxS("^"),
        wxS("back\\slash\\^ and \\\\ twice \\"),
        wxS("line\nbreak and\r\nCR LF"),
        wxS("EEG_MONTAGE_CHANNEL_DATA_BEGIN in a name"),
        wxString::FromUTF8("Ünïcödé α-β"),
        wxS(""),
    };
    for (const wxString& name : names)
    {
        SCOPED_TRACE(name.ToStdString(wxConvUTF8));
        CEEGMontage montage;
        montage.m_name = name;
        montage.m_yaxis_range = 12.5;
        montage.m_channels = {CMontageChannelData(wxS("A^B"), wxS("C\\^D")), CMontageChannelData(name, wxS("Gnd")),
                              CMontageChannelData(wxS("x\\"), wxS("^^"))};
        g_eeg_reference_channel = 5;
        const std::string text = Written(montage);
        // Only the key lines hold an unescaped caret outside the separators: one
        // line per trace, whatever the names.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 7);
        g_eeg_reference_channel = -1;
        const ReadResult read = ReadAll(text);
        ASSERT_EQ(read.montages.size(), 1u);
        const CEEGMontage& back = read.montages[0];
        EXPECT_EQ(back.m_name, name);
        EXPECT_EQ(back.m_yaxis_range, 12.5);
        EXPECT_EQ(back.m_type, 0);
        EXPECT_EQ(g_eeg_reference_channel, 5);
        ASSERT_EQ(back.m_channels.size(), 3u);
        EXPECT_EQ(back.m_channels[0].m_active_electrode, wxS("A^B"));
        EXPECT_EQ(back.m_channels[0].m_reference_electrode, wxS("C\\^D"));
        // Electrode names lose blanks at their ends (they are trimmed), nothing else.
        wxString trimmed = name;
        trimmed.Trim(true).Trim(false);
        EXPECT_EQ(back.m_channels[1].m_active_electrode, trimmed.IsEmpty() ? wxString() : trimmed);
        EXPECT_EQ(back.m_channels[2].m_active_electrode, wxS("x\\"));
        EXPECT_EQ(back.m_channels[2].m_reference_electrode, wxS("^^"));
    }
}

TEST_F(EEGMontageTextTest, ReadsUnderACommaLocaleAsUnderC)
{
    CScopedCommaLocale comma;
    ASSERT_TRUE(comma.IsActive());
    CEEGMontage montage;
    montage.m_yaxis_range = 0.125;
    montage.m_channels = {CMontageChannelData(wxS("C3"), wxS("C4"))};
    const std::string text = Written(montage);
    EXPECT_NE(text.find("^0.1250000000000000^"), std::string::npos) << text;
    const ReadResult read = ReadAll(text);
    ASSERT_EQ(read.montages.size(), 1u);
    EXPECT_EQ(read.montages[0].m_yaxis_range, 0.125);
}

const char* const PARAMS = "    EEG_MONTAGE_DATA_PARAMETERS^0.5^0^-1^\r\n";
const char* const BEGIN = "    EEG_MONTAGE_CHANNEL_DATA_BEGIN^2\r\n";
const char* const END = "    EEG_MONTAGE_CHANNEL_DATA_END\r\n";

struct Pair
{
    const char* active;
    const char* reference;
};

TEST_F(EEGMontageTextTest, ChannelLinesOfEveryShape)
{
    struct Case
    {
        const char* line;
        std::vector<Pair> channels; // what the list holds afterwards
    };
    const std::vector<Case> cases = {
        {"  FP1 ^ F7 ^", {{"FP1", "F7"}}},
        {"\tFP1\t^\tF7\t^\t", {{"FP1", "F7"}}},
        {"FP1^^", {}},          // one part: the list ends
        {"FP1", {}},
        {"^F7^", {{"", "F7"}}}, // an empty active name is kept
        {"FP1^^F7^", {{"FP1", ""}}},
        {"FP1^F7", {{"FP1", "F7"}}},
        {"^^^", {}},
        {"", {}},
        {"A\\^B^C^D^", {{"A^B", "C"}}},  // escaped caret: one name; a third part is ignored
        {"old\\x^Cz^", {{"old\\x", "Cz"}}}, // a backslash that escapes nothing stands
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        const std::string text =
            std::string(PARAMS) + "Name\r\n" + BEGIN + c.line + "\r\nC3^C4^\r\n" + END + "    EEG_MONTAGE_DATA_PARAMETERS^0.5^0^-1^\r\n";
        const ReadResult read = ReadAll(text);
        ASSERT_GE(read.montages.size(), 1u);
        const CEEGMontage& m = read.montages[0];
        // A line that ends the list is consumed with it; the trace after it is
        // not read as part of the montage.
        const size_t expected = c.channels.size() + (c.channels.empty() ? 0 : 1);
        ASSERT_EQ(m.m_channels.size(), expected);
        for (size_t i = 0; i < c.channels.size(); ++i)
        {
            EXPECT_EQ(m.m_channels[i].m_active_electrode, wxString::FromUTF8(c.channels[i].active));
            EXPECT_EQ(m.m_channels[i].m_reference_electrode, wxString::FromUTF8(c.channels[i].reference));
        }
    }
}

TEST_F(EEGMontageTextTest, DamagedBlocksEndTheListWithoutLosingWhatWasRead)
{
    // A count that disagrees with the lines: all lines up to END count.
    {
        const std::string text = std::string(PARAMS) + "N\r\n    EEG_MONTAGE_CHANNEL_DATA_BEGIN^7\r\nA^B^\r\nC^D^\r\nE^F^\r\n" + END;
        const ReadResult read = ReadAll(text);
        ASSERT_EQ(read.montages.size(), 1u);
        EXPECT_EQ(read.montages[0].m_channels.size(), 3u);
    }
    // Missing END line: the list stops at the settings' end line, which it
    // consumes; the next call reads the line after it.
    {
        const std::string text = std::string(PARAMS) + "N\r\n" + BEGIN + "A^B^\r\nEND_ACQUISITION_EEG_SETTINGS:\r\n" +
                                 PARAMS + "Second\r\n" + BEGIN + END;
        const ReadResult read = ReadAll(text);
        ASSERT_EQ(read.montages.size(), 2u);
        EXPECT_EQ(read.montages[0].m_channels.size(), 1u);
        EXPECT_EQ(read.montages[1].m_name, wxS("Second"));
    }
    // The settings' end line ends the montages.
    {
        const ReadResult read = ReadAll("END_ACQUISITION_EEG_SETTINGS:\r\n" + std::string(PARAMS) + "N\r\n" + BEGIN + END);
        EXPECT_TRUE(read.montages.empty());
    }
    // No channel header after the name: false; what the parameter line set stays.
    {
        g_eeg_reference_channel = -1;
        const ReadResult read = ReadAll("    EEG_MONTAGE_DATA_PARAMETERS^3.5^0^9^\r\nKept\r\nnot a header\r\n");
        EXPECT_TRUE(read.montages.empty());
        EXPECT_EQ(read.last.m_name, wxS("Kept"));
        EXPECT_EQ(read.last.m_yaxis_range, 3.5);
        EXPECT_EQ(g_eeg_reference_channel, 9);
    }
    // Two values after the key leave the reference channel; a letter for the
    // type leaves the type; a value beyond 32 bits is not taken.
    {
        g_eeg_reference_channel = 4;
        CEEGMontage start;
        start.m_type = 2;
        ReadResult read = ReadAll("    EEG_MONTAGE_DATA_PARAMETERS^0.75^1^\r\nN\r\n" + std::string(BEGIN) + END, start);
        ASSERT_EQ(read.montages.size(), 1u);
        EXPECT_EQ(read.montages[0].m_type, 1);
        EXPECT_EQ(g_eeg_reference_channel, 4);
        read = ReadAll("    EEG_MONTAGE_DATA_PARAMETERS^0.75^x^3^\r\nN\r\n" + std::string(BEGIN) + END, start);
        ASSERT_EQ(read.montages.size(), 1u);
        EXPECT_EQ(read.montages[0].m_type, 2);
        EXPECT_EQ(g_eeg_reference_channel, 3);
        read = ReadAll("    EEG_MONTAGE_DATA_PARAMETERS^0.75^1^99999999999^\r\nN\r\n" + std::string(BEGIN) + END, start);
        EXPECT_EQ(g_eeg_reference_channel, 3);
        read = ReadAll("    EEG_MONTAGE_DATA_PARAMETERS^0.75^ -7^+8^\r\nN\r\n" + std::string(BEGIN) + END, start);
        EXPECT_EQ(read.montages[0].m_type, -7);
        EXPECT_EQ(g_eeg_reference_channel, 8);
    }
    // A block without its parameter line keeps the fields of the block before.
    {
        const std::string text = "    EEG_MONTAGE_DATA_PARAMETERS^2^0^-1^\r\nFirst\r\n" + std::string(BEGIN) + "A^B^\r\n" +
                                 END + BEGIN + "C^D^\r\n" + END;
        const ReadResult read = ReadAll(text);
        ASSERT_EQ(read.montages.size(), 2u);
        EXPECT_EQ(read.montages[1].m_name, wxS("First"));
        EXPECT_EQ(read.montages[1].m_yaxis_range, 2.0);
        ASSERT_EQ(read.montages[1].m_channels.size(), 1u);
        EXPECT_EQ(read.montages[1].m_channels[0].m_active_electrode, wxS("C"));
    }
}

TEST_F(EEGMontageTextTest, EveryCutOfAValidTextReadsWithoutHarm)
{
    CEEGMontage montage;
    montage.m_name = wxS("cut ^ me");
    montage.m_channels = {CMontageChannelData(wxS("FP1"), wxS("F7")), CMontageChannelData(wxS("T3"), wxS("Ref"))};
    const std::string text = Written(montage) + Written(montage);
    for (size_t cut = 0; cut <= text.size(); ++cut)
    {
        const ReadResult read = ReadAll(text.substr(0, cut));
        EXPECT_LE(read.montages.size(), 2u);
        for (const CEEGMontage& m : read.montages)
            EXPECT_LE(m.m_channels.size(), 2u);
    }
    // Bytes that are not UTF-8 and control characters give no montage and no crash.
    const std::string junk = std::string("\xff\xfe\x00\x01^^\x80\r\r\n", 10) + BEGIN + "\xc3^\xa9^\r\n";
    const ReadResult read = ReadAll(junk);
    EXPECT_LE(read.montages.size(), 1u);
}

TEST_F(EEGMontageTextTest, ShownValuesFollowTheKindTheBaselineAndThePercentSwitch)
{
    CMontageChannelData channel;
    for (int kind = 0; kind < 4; ++kind)
    {
        g_eeg_display_kind = kind;
        for (int i = 0; i < 4; ++i)
            channel.SetValue(i, static_cast<float>(10 * kind + i + 1));
    }
    struct Case
    {
        int kind;
        int index;
        bool percent;
        float baseline; // set for (kind, index) before reading; 0: none
        float shown;
    };
    const std::vector<Case> cases = {
        {0, 0, false, 0.0f, 1.0f},   {2, 3, false, 0.0f, 24.0f},  {3, 1, false, 2.0f, 30.0f},
        {3, 1, true, 2.0f, 1500.0f}, // (32 - 2) * 100 / 2
        {1, 2, true, 0.0f, 13.0f},   // a baseline of exactly 0: the value itself
        {1, 2, true, 26.0f, -50.0f}, {3, 4, false, 0.0f, 0.0f}, // beyond the sixteen values
        {0, -1, false, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        g_eeg_display_kind = c.kind;
        g_eeg_percent_change = c.percent;
        channel.ClearBaseline();
        if (c.baseline != 0.0f)
            channel.m_baseline[static_cast<size_t>(4 * c.kind + c.index)] = c.baseline;
        EXPECT_FLOAT_EQ(channel.GetValue(c.index), c.shown) << c.kind << " " << c.index;
    }
    // Setting the baseline takes the current kind's four values only.
    g_eeg_percent_change = false;
    channel.ClearBaseline();
    g_eeg_display_kind = 2;
    channel.SetBaseline();
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(channel.m_baseline[static_cast<size_t>(i)], i >= 8 && i < 12 ? static_cast<float>(i + 13) : 0.0f) << i;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(channel.GetValue(i), 0.0f);
    // Writing beyond the sixteen values changes nothing.
    g_eeg_display_kind = 3;
    const auto before = channel.m_values;
    channel.SetValue(4, 99.0f);
    EXPECT_EQ(channel.m_values, before);
}

} // namespace EEGMontageTextTestFile
