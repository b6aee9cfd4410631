/*
 * Checks how ReadAuditTrail turns a file of lines, with fields set apart by the byte 0x1D, into a
 * CAuditTrailTable. The tests write raw bytes into a temporary folder, read them back through that
 * function and compare the entries, so the expected tables spell out the format. Further cases pin
 * down the parsed time, and the return value together with the table's contents when the path is
 * empty, absent or unreadable. Several tables hold entries before the read, so that a read which
 * added to them instead of replacing them would fail.
 */
#include "foundation/AuditTrailEntry.h"
#include "support/FileBytes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>
#include <vector>

namespace AuditTrailEntryTestFile
{

namespace
{
// A separate string keeps the escape from running on: in a literal, a hex digit straight after
// \x1D would be taken as part of it.
const std::string GS = "\x1D";

// The expected texts of one entry. The parsed time is left out, as it can depend on the moment of
// reading.
struct Fields
{
    const wchar_t* user;
    const wchar_t* time;
    const wchar_t* category;
    const wchar_t* message;
};
}

TEST(AuditTrailReader, SplitsLinesIntoEntries)
{
    CTempDir dir;
    const std::string line1 = "ann" + GS + "Tue Mar  5 14:07:09 2024" + GS + "File" + GS + "Saved a.kymdata";
    struct Case
    {
        const char* name;
        std::string bytes;
        std::vector<Fields> entries;
    };
    // A line break separates entries rather than ending them. Three breaks therefore give four
    // entries, the last one empty, and an empty file still gives one.
    const Case cases[] = {
        {"three lines with line breaks give a fourth empty entry",
         line1 + "\r\n" + "bo" + GS + "t" + GS + "Mark" + GS + "m\r\n" + "cy" + GS + "t" + GS + "Block" + GS + "b\n",
         {{L"ann", L"Tue Mar  5 14:07:09 2024", L"File", L"Saved a.kymdata"},
          {L"bo", L"t", L"Mark", L"m"},
          {L"cy", L"t", L"Block", L"b"},
          {L"", L"", L"", L""}}},
        {"no final line break", "a" + GS + "t" + GS + "c" + GS + "m\nb" + GS + "t" + GS + "c" + GS + "m",
         {{L"a", L"t", L"c", L"m"}, {L"b", L"t", L"c", L"m"}}},
        {"empty time field", "u" + GS + GS + "Channel" + GS + "msg",
         {{L"u", L"", L"Channel", L"msg"}}},
        {"six fields keep four", "1" + GS + "2" + GS + "3" + GS + "4" + GS + "5" + GS + "6",
         {{L"1", L"2", L"3", L"4"}}},
        {"missing fields stay empty", "only", {{L"only", L"", L"", L""}}},
        {"empty file", "", {{L"", L"", L"", L""}}},
        {"UTF-8 text", "J\xC3\xB6rg" + GS + "t" + GS + "Settings" + GS + "\xC2\xB5V", {{L"J\u00f6rg", L"t", L"Settings", L"\u00b5V"}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = (dir.Path() / "audit.txt").string();
        test_files::WriteFile(path, c.bytes);
        CAuditTrailTable table(3);
        EXPECT_TRUE(ReadAuditTrail(table, wxString::FromUTF8(path)));
        // Stops the test on a wrong count, since the loop below indexes the expected entries by
        // the table's size.
        ASSERT_EQ(table.size(), c.entries.size());
        for (size_t i = 0; i < table.size(); ++i)
        {
            EXPECT_EQ(table[i].m_user, wxString(c.entries[i].user));
            EXPECT_EQ(table[i].m_time_text, wxString(c.entries[i].time));
            EXPECT_EQ(table[i].m_category, wxString(c.entries[i].category));
            EXPECT_EQ(table[i].m_message, wxString(c.entries[i].message));
            // Holds even for "t" or an empty time field, which are no readable times.
            EXPECT_TRUE(table[i].m_time.IsValid());
        }
    }
}

TEST(AuditTrailReader, ParsesTheTimeText)
{
    CTempDir dir;
    const std::string path = (dir.Path() / "audit.txt").string();
    // The day is padded to two places, hence the two spaces before the 5.
    test_files::WriteFile(path, "u" + GS + "Tue Mar  5 14:07:09 2024" + GS + "File" + GS + "m" + "\n" + "v" + GS +
                                    "not a time" + GS + "File" + GS + "m");
    CAuditTrailTable table;
    // Taken before the read, so it is a lower bound for a time set during it.
    const wxDateTime before = wxDateTime::Now();
    ASSERT_TRUE(ReadAuditTrail(table, wxString::FromUTF8(path)));
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].m_time.GetYear(), 2024);
    EXPECT_EQ(table[0].m_time.GetMonth(), wxDateTime::Mar);
    EXPECT_EQ(table[0].m_time.GetDay(), 5);
    EXPECT_EQ(table[0].m_time.GetHour(), 14);
    EXPECT_EQ(table[0].m_time.GetMinute(), 7);
    EXPECT_EQ(table[0].m_time.GetSecond(), 9);
    // An unparsable time keeps the moment of reading.
    EXPECT_GE(table[1].m_time, before - wxTimeSpan::Seconds(1));
}

TEST(AuditTrailReader, MissingAndUnreadableFiles)
{
    CTempDir dir;
    CAuditTrailTable table(2);
    EXPECT_FALSE(ReadAuditTrail(table, wxString()));
    EXPECT_TRUE(table.empty());

    // Refilled because the call above emptied the table. An absent file counts as an empty trail
    // and returns true, unlike an empty path.
    table.resize(2);
    EXPECT_TRUE(ReadAuditTrail(table, wxString::FromUTF8((dir.Path() / "none.txt").string())));
    EXPECT_TRUE(table.empty());

    // A folder in the file's place cannot be read.
    table.resize(2);
    std::filesystem::create_directory(dir.Path() / "audit.txt");
    EXPECT_FALSE(ReadAuditTrail(table, wxString::FromUTF8((dir.Path() / "audit.txt").string())));
    EXPECT_TRUE(table.empty());

    // Root may read a file whatever its permission bits say, so the refusal can only be seen as
    // another user.
    if (geteuid() != 0)
    {
        const auto locked = dir.Path() / "locked.txt";
        test_files::WriteFile(locked, "a\x1D" "b\n");
        std::filesystem::permissions(locked, std::filesystem::perms::none);
        table.resize(2);
        EXPECT_FALSE(ReadAuditTrail(table, wxString::FromUTF8(locked.string())));
        EXPECT_TRUE(table.empty());
    }
}

}  // namespace AuditTrailEntryTestFile
