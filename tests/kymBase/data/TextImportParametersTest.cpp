// The stored text-import block: its exact lines, a round trip under a
// comma-decimal locale, blocks of older versions, and damaged blocks that give
// an error and leave the defaults.
#include "data/TextImportParameters.h"

#include "foundation/ResultCodes.h"

#include "MemberTextHelpers.h"
#include "TextImportSample.h"
#include "support/CommaLocale.h"

#include <gtest/gtest.h>

#include <string>

namespace TextImportParametersTestFile
{

namespace
{
std::string WriteBlock(const CTextImportParameters& p)
{
    return WriteMemberText([&](wxCLocaleTextOutputStream& out) { EXPECT_EQ(p.Write(out), 0); });
}

int32_t ReadBlock(const std::string& text, CTextImportParameters& p)
{
    int32_t result = -1;
    ReadMemberText(text, [&](wxCLocaleTextInputStream& in) { result = p.Read(in); });
    return result;
}

CTextImportParameters Sample() { return SampleTextImportParameters(); }
} // namespace

TEST(TextImportParametersTest, BlockLines)
{
    EXPECT_EQ(WriteBlock(Sample()), SAMPLE_TEXT_IMPORT_BLOCK);
    // Without titles and units their lists are left out.
    EXPECT_EQ(WriteBlock(CTextImportParameters()),
              "BEGIN_TEXT_IMPORT_PARAMETERS\r\n"
              "TEXT_IMPORT_SETTING1^ 2^ 1^ 1^ 1^ 100.0000000000000000^ 100.0000000000000000^ 0^ 0^ \r\n"
              "TEXT_IMPORT_SETTING_DELIMITERS^ \r\n"
              "END_TEXT_IMPORT_PARAMETERS\r\n");
}

TEST(TextImportParametersTest, RoundTripUnderCommaLocale)
{
    CScopedCommaLocale guard;
    VGF_REQUIRE_COMMA_LOCALE(guard);
    CTextImportParameters p = Sample();
    p.m_standard_speed = 0.5f;
    p.m_file_rate = 0.1f;
    p.m_delimiters = wxT(" \t:");
    p.m_titles[0] = wxString::FromUTF8("Größe 1,5");
    const std::string text = WriteBlock(p);
    EXPECT_NE(text.find("^ 0.5000000000000000^ "), std::string::npos) << text;

    // Lines before the block (the settings body of "Views.txt") and after it are not read.
    CTextImportParameters back;
    back.m_titles.Add("left over");
    ASSERT_EQ(ReadBlock("END_FILE\r\n" + text + "AFTER\r\n", back), 0);
    ExpectStoredFieldsEqual(back, p);
    // A layout read from a file was not confirmed by the user; the flag is not stored.
    p.m_not_preset = false;
    back.m_not_preset = false;
    EXPECT_EQ(WriteBlock(p), text);
    ASSERT_EQ(ReadBlock(text, back), 0);
    EXPECT_TRUE(back.m_not_preset);
}

TEST(TextImportParametersTest, MissingAndOlderBlocks)
{
    CTextImportParameters p = Sample();
    // Nothing stored (an empty member): the defaults.
    for (const char* text : {"", "\r\n", "SOMETHING ELSE\r\n"})
    {
        p = Sample();
        EXPECT_EQ(ReadBlock(text, p), 0) << text;
        ExpectStoredFieldsEqual(p, CTextImportParameters());
    }
    // A block of an older version: six values, no first channel or time column.
    p = Sample();
    ASSERT_EQ(ReadBlock("BEGIN_TEXT_IMPORT_PARAMETERS\r\n"
                        "TEXT_IMPORT_SETTING1^ 0^ 3^ 2^ 1^ 1000.0000000000000000^ 250.0000000000000000^ \r\n"
                        "TEXT_IMPORT_SETTING_DELIMITERS^ \t\r\n"
                        "END_TEXT_IMPORT_PARAMETERS",
                        p),
              0);
    EXPECT_EQ(p.m_load_mode, 0);
    EXPECT_EQ(p.m_channel_count, 3);
    EXPECT_EQ(p.m_starting_row, 2);
    EXPECT_EQ(p.m_starting_column, 1);
    EXPECT_EQ(p.m_standard_speed, 1000.0f);
    EXPECT_EQ(p.m_file_rate, 250.0f);
    EXPECT_EQ(p.m_first_channel, 0);
    EXPECT_EQ(p.m_discontinuous, 0);
    EXPECT_EQ(p.m_delimiters, "\t");
    EXPECT_TRUE(p.m_titles.empty());
}

TEST(TextImportParametersTest, DamagedBlocksGiveAnErrorAndTheDefaults)
{
    const std::string head = "BEGIN_TEXT_IMPORT_PARAMETERS\r\n";
    const std::string good = "TEXT_IMPORT_SETTING1^ 2^ 1^ 1^ 1^ 100.0^ 100.0^ 0^ 0^ \r\n";
    const std::string end = "END_TEXT_IMPORT_PARAMETERS\r\n";
    const struct
    {
        const char* what;
        std::string text;
    } cases[] = {
        {"no end line", head + good},
        {"title list without end", head + good + "BEGIN_TEXT_IMPORT_TITLE_STRING_VCTR\r\nA\r\n" + end},
        {"a word for the mode", head + "TEXT_IMPORT_SETTING1^ two^ 1^ 1^ 1^ 100^ 100^ \r\n" + end},
        {"mode out of range", head + "TEXT_IMPORT_SETTING1^ 7^ 1^ 1^ 1^ 100^ 100^ \r\n" + end},
        {"negative column count", head + "TEXT_IMPORT_SETTING1^ 2^ -4^ 1^ 1^ 100^ 100^ \r\n" + end},
        {"negative start row", head + "TEXT_IMPORT_SETTING1^ 2^ 1^ -1^ 1^ 100^ 100^ \r\n" + end},
        {"rate of 0", head + "TEXT_IMPORT_SETTING1^ 2^ 1^ 1^ 1^ 0^ 100^ \r\n" + end},
        {"rate not a number", head + "TEXT_IMPORT_SETTING1^ 2^ 1^ 1^ 1^ 100^ nan^ \r\n" + end},
        {"rate beyond a float", head + "TEXT_IMPORT_SETTING1^ 2^ 1^ 1^ 1^ 1e300^ 100^ \r\n" + end},
        {"too few values", head + "TEXT_IMPORT_SETTING1^ 2^ 1^ 1^ \r\n" + end},
        {"first channel garbage", head + "TEXT_IMPORT_SETTING1^ 2^ 1^ 1^ 1^ 100^ 100^ x^ 0^ \r\n" + end},
        {"count beyond the bound", head + "TEXT_IMPORT_SETTING1^ 2^ 99999999^ 1^ 1^ 100^ 100^ \r\n" + end},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CTextImportParameters p = Sample();
        EXPECT_EQ(ReadBlock(c.text, p), vgf::ERR_OPEN_FILE_READ);
        ExpectStoredFieldsEqual(p, CTextImportParameters());
    }

    // More names than a block may hold.
    std::string many = head + good + "BEGIN_TEXT_IMPORT_UNITS_STRING_VCTR\r\n";
    for (int i = 0; i <= CTextImportParameters::MAX_NAMES; ++i)
        many += "u\r\n";
    many += "END_TEXT_IMPORT_UNITS_STRING_VCTR\r\n" + end;
    CTextImportParameters p;
    EXPECT_EQ(ReadBlock(many, p), vgf::ERR_OPEN_FILE_READ);
    EXPECT_TRUE(p.m_units.empty());
}

}  // namespace TextImportParametersTestFile
