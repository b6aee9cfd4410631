/*
 * Checks how COfflineCalcData writes its settings block and reads it back, from a stream and as a
 * template file. Full() gives a record with every part in use and FULL_TEXT the exact bytes it
 * must produce, so the two have to change together. The reader forgives single bad pieces, but it
 * rejects the whole block when a size bound is passed or the end of the section comes first, and a
 * rejected read leaves the record alone.
 */
#include <gtest/gtest.h>

#include "analysis/OfflineCalcData.h"
#include "analysis/TextLineReader.h"
#include "kymBase/analysis/RecordText.h"
#include "support/CommaLocale.h"
#include "support/TempDir.h"

namespace OfflineCalcDataTestFile
{

namespace {

std::string Written(const COfflineCalcData& record)
{
    return WrittenBytes([&](wxOutputStream& out) { EXPECT_TRUE(record.WriteSettings(out)); });
}

// A record that uses every part of the block.
COfflineCalcData Full()
{
    // The head line in FULL_TEXT holds mask word 0, the option word, the type, then mask words 1
    // to 7. Clearing bit 0 turns the first word into 4294967294; clearing the time display bit
    // turns the last into 2147483647, all but its top bit.
    COfflineCalcData r;
    r.m_analysis_type = 3;
    r.m_column_mask.reset(0);
    r.m_column_mask.reset(COfflineCalcData::TIME_DISPLAY_MODE_BIT);
    r.m_option_word = 7;
    r.m_channels = {0, 65, -1};
    r.m_parameters = {1.5, -0.25};
    r.m_text_parameters = {wxS("Drug A"), wxS("two\nlines")};
    // Flags are packed 32 to a word, lowest bit first: flags 0 and 32 of 33 give the words 1 and
    // 1, and the group selection true, false, true gives 1 + 4 = 5.
    r.m_sweep_selection.assign(33, false);
    r.m_sweep_selection[0] = true;
    r.m_sweep_selection[32] = true;
    r.m_group_selection = {true, false, true};
    return r;
}

const std::string FULL_TEXT =
    "    BEGIN_OFFLINE_CALCULATION_DATA: 4294967294: 7: 3: 4294967295: 4294967295: 4294967295: 4294967295: "
    "4294967295: 4294967295: 2147483647: : \r\n"
    "OFFLINE_CALCULATION_CH_VCTR, 0, 65, -1, \r\n"
    "OFFLINE_CALCULATION_PARAM_DOUBLE_VCTR, 1.5000000000000000, -0.2500000000000000, \r\n"
    "BEGIN_OFFLINE_CALCULATION_PARAM_STRING_VCTR\r\n"
    "Drug A\r\n"
    "two^lines\r\n"
    "END_OFFLINE_CALCULATION_PARAM_STRING_VCTR\r\n"
    "BEGIN_OFFLINE_CALCULATION_SWEEP_SELECTION_VCTR, 33, 1, 1, \r\n"
    "BEGIN_OFFLINE_CALCULATION_GROUP_SELECTION_VCTR, 3, 5, \r\n"
    "END_OFFLINE_CALCULATION_DATA \r\n";

// Each call starts a new stream at the first byte, so this suits one block per text; reading
// several in a row needs one stream held by the caller. The result is returned, not asserted,
// because some callers expect a refusal.
bool Read(const std::string& text, COfflineCalcData& record, wxString* line = nullptr, wxString* error = nullptr)
{
    CBytesStream stream(text);
    wxString last;
    const bool ok = record.ReadSettings(stream, last, error);
    if (line)
        *line = last;
    return ok;
}

} // namespace

TEST(OfflineCalcDataTest, WritesTheBlock)
{
    // Empty vectors leave no line, so a fresh record gives only the head and end lines, with a
    // mask of all ones and 0 for option word and type.
    EXPECT_EQ(Written(COfflineCalcData()),
              "    BEGIN_OFFLINE_CALCULATION_DATA: 4294967295: 0: 0: 4294967295: 4294967295: 4294967295: 4294967295: "
              "4294967295: 4294967295: 4294967295: : \r\n"
              "END_OFFLINE_CALCULATION_DATA \r\n");
    EXPECT_EQ(Written(Full()), FULL_TEXT);

    // 32 flags still give two words, the second 0.
    COfflineCalcData r;
    // The word count is count / 32 + 1: 3 flags give one word, 32 and 33 give two.
    r.m_sweep_selection.assign(32, true);
    EXPECT_NE(Written(r).find("BEGIN_OFFLINE_CALCULATION_SWEEP_SELECTION_VCTR, 32, 4294967295, 0, \r\n"),
              std::string::npos);
}

TEST(OfflineCalcDataTest, RoundTripsInAnyLocale)
{
    CScopedCommaLocale comma;
    VGF_REQUIRE_COMMA_LOCALE(comma);
    COfflineCalcData full = Full();
    // Commas separate the pieces, so a decimal comma would turn 0.1 into the two values 0 and 1.
    // Sixteen decimals are enough for these four to compare equal; 1e-20 would be written as zero.
    full.m_parameters = {0.1, -123.456, 1e-3, 2.5e6};
    const std::string text = Written(full);
    EXPECT_NE(text.find("0.1000000000000000, -123.4560000000000031, 0.0010000000000000, 2500000.0000000000000000, "),
              std::string::npos);
    COfflineCalcData back;
    ASSERT_TRUE(Read(text, back));
    EXPECT_EQ(back, full);
    EXPECT_EQ(back.m_sweep_selection.size(), 33u);
    EXPECT_EQ(Written(back), text);
}

TEST(OfflineCalcDataTest, ReadsTolerantly)
{
    struct Case
    {
        const char* what;
        std::string text;
        bool result;
        std::function<void(const COfflineCalcData&)> check;
    };
    const std::string head = "    BEGIN_OFFLINE_CALCULATION_DATA: 1: 2: 4: 3: 3: 3: 3: 3: 3: 3: : \r\n";
    // A type piece such as x4 ends as -1, not as the 0 that a fresh record writes, so it cannot
    // pass for a real type 0.
    const Case cases[] = {
        {"a type that does not read stays -1",
         "    BEGIN_OFFLINE_CALCULATION_DATA: 1: 0: x4: 1: 1: 1: 1: 1: 1: 1: : \r\nEND_OFFLINE_CALCULATION_DATA \r\n",
         true, [](const COfflineCalcData& r) { EXPECT_EQ(r.m_analysis_type, -1); }},
        {"a block cut off by the end of the text still counts", head + "OFFLINE_CALCULATION_CH_VCTR, 5, \r\n", true,
         [](const COfflineCalcData& r) {
             EXPECT_EQ(r.m_analysis_type, 4);
             EXPECT_EQ(r.m_option_word, 2u);
             EXPECT_EQ(r.GetMaskWord(0), 1u);
             EXPECT_EQ(r.GetMaskWord(7), 3u);
             EXPECT_EQ(r.m_channels, std::vector<int32_t>{5});
         }},
        {"lines before the head are passed over", "noise\r\nmore\r\n" + head + "END_OFFLINE_CALCULATION_DATA \r\n",
         true, [](const COfflineCalcData& r) { EXPECT_EQ(r.m_analysis_type, 4); }},
        {"pieces that are not numbers are skipped",
         head + "OFFLINE_CALCULATION_CH_VCTR, 1, x, 2.5, 3, \r\n"
                "OFFLINE_CALCULATION_PARAM_DOUBLE_VCTR, 1.5, 1,5, abc, nan, 1e999, -2, \r\n"
                "END_OFFLINE_CALCULATION_DATA \r\n",
         true,
         [](const COfflineCalcData& r) {
             // A channel piece must be a whole integer: 2.5 is dropped, not cut to 2. Among the
             // doubles, 1,5 is two pieces and gives 1 and 5; nan and 1e999, which overflows a
             // double, are dropped like abc.
             EXPECT_EQ(r.m_channels, (std::vector<int32_t>{1, 3}));
             EXPECT_EQ(r.m_parameters, (std::vector<double>{1.5, 1.0, 5.0, -2.0}));
         }},
        {"mask words that do not read or are missing are 0",
         "    BEGIN_OFFLINE_CALCULATION_DATA: 99999999999: : 1: -1: 12abc: \r\nEND_OFFLINE_CALCULATION_DATA \r\n",
         true,
         [](const COfflineCalcData& r) {
             EXPECT_EQ(r.m_analysis_type, 1);
             // 99999999999 does not fit in 32 bits and -1 is not taken as all ones; both give 0.
             // 12abc gives its leading digits. Words without a piece become 0, not the ones of a
             // fresh record.
             EXPECT_EQ(r.GetMaskWord(0), 0u);
             EXPECT_EQ(r.GetMaskWord(1), 0u);
             EXPECT_EQ(r.GetMaskWord(2), 12u);
             EXPECT_EQ(r.GetMaskWord(3), 0u);
             EXPECT_EQ(r.GetMaskWord(7), 0u);
         }},
        {"a text with ^ comes back with a line break",
         head + "BEGIN_OFFLINE_CALCULATION_PARAM_STRING_VCTR\r\na^b^\r\n, with comma\r\n"
                "END_OFFLINE_CALCULATION_PARAM_STRING_VCTR\r\nEND_OFFLINE_CALCULATION_DATA \r\n",
         true,
         [](const COfflineCalcData& r) {
             EXPECT_EQ(r.m_text_parameters, (std::vector<wxString>{wxS("a\nb\n"), wxS(", with comma")}));
         }},
        {"a selection word that does not read fills zeros; later pieces change nothing",
         head + "BEGIN_OFFLINE_CALCULATION_GROUP_SELECTION_VCTR, 40, x, 255, 7, \r\nEND_OFFLINE_CALCULATION_DATA \r\n",
         true,
         [](const COfflineCalcData& r) {
             // Forty flags take two words. The x fills word 0 with zeros; skipping it, as the
             // number lists do, would move 255 to the front. 255 then sets flags 32 to 39, and 7
             // would be a third word, so it is ignored.
             ASSERT_EQ(r.m_group_selection.size(), 40u);
             EXPECT_FALSE(r.m_group_selection[0]);
             EXPECT_TRUE(r.m_group_selection[32]);
             EXPECT_TRUE(r.m_group_selection[39]);
         }},
        {"a selection count that does not read is 0",
         head + "BEGIN_OFFLINE_CALCULATION_SWEEP_SELECTION_VCTR, many, 1, \r\nEND_OFFLINE_CALCULATION_DATA \r\n", true,
         [](const COfflineCalcData& r) { EXPECT_TRUE(r.m_sweep_selection.empty()); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        COfflineCalcData record;
        EXPECT_EQ(Read(c.text, record), c.result);
        c.check(record);
    }
}

// A damaged or foreign text is refused with a reason and changes nothing.
TEST(OfflineCalcDataTest, RefusesWithoutChange)
{
    const std::string head = "    BEGIN_OFFLINE_CALCULATION_DATA: 1: 2: 4: 3: 3: 3: 3: 3: 3: 3: : \r\n";
    struct Case
    {
        const char* what;
        std::string text;
        // Passing a bound gives a reason. The end of the section, a text without a head and an
        // empty text are refused without one, as nothing in them is damaged.
        bool withError;
    };
    const Case cases[] = {
        {"the end of the section comes first", "END_OFFLINE_ANALYSIS_SETTINGS \r\n" + head, false},
        {"the end of the section inside the block", head + "END_OFFLINE_ANALYSIS_SETTINGS \r\n", false},
        {"no head line", "OFFLINE_CALCULATION_CH_VCTR, 1, \r\nEND_OFFLINE_CALCULATION_DATA \r\n", false},
        {"an empty text", "", false},
        {"a selection count beyond the bound",
         head + "BEGIN_OFFLINE_CALCULATION_SWEEP_SELECTION_VCTR, 2000000000, 1, \r\n", true},
        {"a line longer than the bound",
         head + "OFFLINE_CALCULATION_CH_VCTR, " + std::string(CTextLineReader::MAX_LINE_BYTES, '1') + "\r\n", true},
        {"more text parameters than the bound",
         [] {
             // There is no end line, but a cut-off block still counts, so the refusal comes from
             // the bound alone. The <= below writes one line more than it allows.
             std::string t = "    BEGIN_OFFLINE_CALCULATION_DATA: 1: 2: 4: \r\nBEGIN_OFFLINE_CALCULATION_PARAM_STRING_VCTR\r\n";
             for (size_t i = 0; i <= COfflineCalcData::MAX_TEXT_PARAMETERS; ++i)
                 t += "t\n";
             return t;
         }(),
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        COfflineCalcData record = Full();
        wxString error;
        EXPECT_FALSE(Read(c.text, record, nullptr, &error));
        // The heads in these texts carry another type than Full(), so equality shows that no part
        // of a refused block reached the record.
        EXPECT_EQ(record, Full());
        EXPECT_EQ(!error.empty(), c.withError) << error;
    }
}

// The data module reads block after block from one stream until the end of
// the section; each call leaves the stream right after its block.
TEST(OfflineCalcDataTest, ReadsBlocksInSequence)
{
    COfflineCalcData second = Full();
    second.m_analysis_type = 9;
    const std::string text = "BEGIN_OFFLINE_ANALYSIS_SETTINGS \r\n" + Written(Full()) + Written(second) +
                             "END_OFFLINE_ANALYSIS_SETTINGS \r\nNEXT_SECTION\r\n";
    CBytesStream stream(text);
    wxString line;
    COfflineCalcData record;
    ASSERT_TRUE(record.ReadSettings(stream, line));
    EXPECT_EQ(record, Full());
    // The same record is read into again. Both blocks hold equal lists, so a read that appended
    // instead of replacing would double them here.
    ASSERT_TRUE(record.ReadSettings(stream, line));
    EXPECT_EQ(record, second);
    EXPECT_FALSE(record.ReadSettings(stream, line));
    // After a false result the line tells the caller why: it holds the section's end line, with
    // its trailing blank but without the line break.
    EXPECT_EQ(line, wxS("END_OFFLINE_ANALYSIS_SETTINGS "));
    // If ReadSettings had fetched bytes ahead, the line after the section would already be gone
    // from the stream.
    CTextLineReader rest(stream);
    ASSERT_TRUE(rest.Next(line));
    EXPECT_EQ(line, wxS("NEXT_SECTION"));
}

TEST(OfflineCalcDataTest, TemplateFiles)
{
    CTempDir dir;
    const wxString path = (dir.Path() / "ecg.kymatf").string();
    wxString error;
    ASSERT_TRUE(Full().SaveTemplate(path, error)) << error;
    EXPECT_EQ(ReadBytesFile(dir.Path() / "ecg.kymatf"), FULL_TEXT);

    COfflineCalcData loaded;
    // The second argument is the type the caller wants; it must equal the type in the file, 3
    // here.
    ASSERT_TRUE(loaded.LoadTemplate(path, 3, error)) << error;
    EXPECT_EQ(loaded, Full());

    // Another analysis type is refused and changes nothing.
    COfflineCalcData other;
    // The 42 is a marker, compared again after the refused loads below; a load that stored its
    // parameters or cleared them first would lose it.
    other.m_parameters = {42.0};
    EXPECT_FALSE(other.LoadTemplate(path, 5, error));
    EXPECT_EQ(error, wxS("Error Loading Analysis Template file: \n\t Analysis types do not match.\n"));
    EXPECT_EQ(other.m_parameters, std::vector<double>{42.0});

    // A template whose type does not read (-1) is refused, also when -1 is asked for.
    WriteBytesFile(dir.Path() / "bad.kymatf",
                   "    BEGIN_OFFLINE_CALCULATION_DATA: 1: 0: x: \r\nEND_OFFLINE_CALCULATION_DATA \r\n");
    EXPECT_FALSE(other.LoadTemplate((dir.Path() / "bad.kymatf").string(), 3, error));
    // A plain comparison of -1 with -1 would match and let the unreadable type through.
    EXPECT_FALSE(other.LoadTemplate((dir.Path() / "bad.kymatf").string(), -1, error));
    EXPECT_EQ(other.m_parameters, std::vector<double>{42.0});

    // Damaged, foreign and missing files.
    WriteBytesFile(dir.Path() / "long.kymatf", std::string(CTextLineReader::MAX_LINE_BYTES + 10, 'x'));
    EXPECT_FALSE(other.LoadTemplate((dir.Path() / "long.kymatf").string(), 3, error));
    EXPECT_NE(error.Find(wxS("damaged")), wxNOT_FOUND) << error;
    WriteBytesFile(dir.Path() / "foreign.kymatf", "hello\n");
    EXPECT_FALSE(other.LoadTemplate((dir.Path() / "foreign.kymatf").string(), 3, error));
    EXPECT_FALSE(other.LoadTemplate((dir.Path() / "missing.kymatf").string(), 3, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(other.m_parameters, std::vector<double>{42.0});

    // A template cannot be saved into a folder that does not exist; nothing appears.
    EXPECT_FALSE(Full().SaveTemplate((dir.Path() / "no" / "t.kymatf").string(), error));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "no"));
}

}  // namespace OfflineCalcDataTestFile
