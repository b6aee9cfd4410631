// The audit trail: one UTF-8 line per entry, four fields separated by 0x1D,
// appended; no text can add a line or a field.
#include "datamodule/AuditTrail.h"
#include "datamodule/DataModule.h"
#include "support/CommaLocale.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace AuditTrailTestFile
{

namespace {

wxString Str(const std::filesystem::path& path)
{
    return wxString::FromUTF8(path.string());
}

// The file's lines (split at CR LF) and each line's fields (split at 0x1D).
std::vector<std::vector<std::string>> ReadTable(const std::filesystem::path& path)
{
    // Binary mode keeps the CR LF pairs as they are in the file, since the split below looks for
    // both bytes. A file that cannot be opened gives an empty table.
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::vector<std::string>> table;
    size_t start = 0;
    for (size_t end = bytes.find("\r\n"); end != std::string::npos; end = bytes.find("\r\n", start))
    {
        const std::string line = bytes.substr(start, end - start);
        // The split took out the CR LF pairs, so a CR or LF still found here stands alone and
        // would be a broken line end.
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
        std::vector<std::string> fields;
        size_t from = 0;
        for (size_t sep = line.find('\x1d'); sep != std::string::npos; sep = line.find('\x1d', from))
        {
            fields.push_back(line.substr(from, sep - from));
            from = sep + 1;
        }
        // The last field has no separator after it: three separators make four fields, and an
        // empty line makes one empty field.
        fields.push_back(line.substr(from));
        table.push_back(fields);
        start = end + 2;
    }
    // After the loop start is just past the last CR LF, so it equals the size unless an entry
    // lacks its line end.
    EXPECT_EQ(start, bytes.size()) << "text after the last line end";
    return table;
}

} // namespace

TEST(AuditTrailTest, TimeHasTheFixedEnglishFormInAnyLocale)
{
    CScopedCommaLocale guard;
    VGF_REQUIRE_COMMA_LOCALE(guard);
    // A one-digit day is padded with a blank, "Mar  5", which keeps the text at 24 characters, the
    // length the next test expects of the time field.
    const wxDateTime when(5, wxDateTime::Mar, 2024, 14, 7, 9);
    EXPECT_EQ(CAuditTrail::FormatTime(when), wxT("Tue Mar  5 14:07:09 2024"));
    EXPECT_EQ(CAuditTrail::FormatTime(wxDateTime(31, wxDateTime::Dec, 1999, 23, 59, 59)),
              wxT("Fri Dec 31 23:59:59 1999"));
    EXPECT_EQ(CAuditTrail::GetKindLabel(4), wxT("Settings"));
    EXPECT_TRUE(CAuditTrail::GetKindLabel(5).empty());
}

TEST(AuditTrailTest, EntriesAreAppendedOneLineEach)
{
    CScopedCommaLocale guard;
    VGF_REQUIRE_COMMA_LOCALE(guard);
    CTempDir dir;
    CDataModule m;
    ASSERT_EQ(m.Initialize(Str(dir.Path() / "work")), 0);
    m.SetLoginName(wxT("lab"));
    // Clearing the flag first makes sure that the true checked below comes from the write and not
    // from the set-up.
    m.SetAuditChanged(false);
    // The percent signs would be altered or read missing arguments if the text were ever used as a
    // format string; it must arrive unchanged.
    EXPECT_TRUE(m.WriteAuditTrail(CAuditTrail::KIND_MARK, wxT("Added Mark: 50% %s %d")));
    EXPECT_TRUE(m.IsAuditChanged());
    EXPECT_EQ(m.GetAuditFilePath(), Str(dir.Path() / "work" / "cur_file" / "audit.txt"));
    EXPECT_TRUE(m.WriteAuditTrail(CAuditTrail::KIND_FILE, wxString::FromUTF8("Load File: /daten/Müller.kymdata")));

    const auto table = ReadTable(dir.Path() / "work" / "cur_file" / "audit.txt");
    ASSERT_EQ(table.size(), 2u);
    for (const auto& row : table)
    {
        ASSERT_EQ(row.size(), 4u) << ::testing::PrintToString(row);
        EXPECT_EQ(row[0], "lab");
        EXPECT_EQ(row[1].size(), 24u) << row[1];
    }
    EXPECT_EQ(table[0][2], "Mark");
    EXPECT_EQ(table[0][3], "Added Mark: 50% %s %d");
    EXPECT_EQ(table[1][2], "File");
    EXPECT_EQ(table[1][3], "Load File: /daten/M\xc3\xbcller.kymdata");
}

TEST(AuditTrailTest, TextsCannotAddLinesOrFields)
{
    CTempDir dir;
    const std::filesystem::path file = dir.Path() / "audit.txt";
    // The text tries to close its line and forge a second one with four fields. The literal is
    // split after some \x1d because a hex escape also takes in following hex digits, such as the b
    // or the f of "forged".
    const wxString evil = wxString::FromUTF8("a\x1d" "b\r\nroot\x1dMon Jan  1 00:00:00 2024\x1d" "File\x1d" "forged\n");
    ASSERT_TRUE(CAuditTrail::Append(Str(file), wxT("us\x1d" "er\r\n"), 0, evil));
    const auto table = ReadTable(file);
    ASSERT_EQ(table.size(), 1u);
    ASSERT_EQ(table[0].size(), 4u);
    // Separator, CR and LF each turn into one blank and nothing is dropped, so the CR LF at the
    // end of the name leaves two blanks.
    EXPECT_EQ(table[0][0], "us er  ");
    EXPECT_EQ(table[0][3], "a b  root Mon Jan  1 00:00:00 2024 File forged ");
}

TEST(AuditTrailTest, FailuresReturnFalseAndWriteNothing)
{
    CTempDir dir;
    CDataModule m;
    ASSERT_EQ(m.Initialize(Str(dir.Path() / "work")), 0);
    m.SetAuditChanged(false);
    // These are the values just outside the kinds 0 to 4; label 5 is empty in the first test. A
    // refused kind must not even create the file.
    for (int kind : {-1, 5})
        EXPECT_FALSE(m.WriteAuditTrail(kind, wxT("x"))) << kind;
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "work" / "cur_file" / "audit.txt"));

    std::filesystem::remove_all(dir.Path() / "work");   // the working folder is gone
    // The kind is valid here, so it is the missing folder that makes the write fail. The folder
    // must not be created anew, and the changed flag, cleared above, must stay false after all
    // three failures.
    EXPECT_FALSE(m.WriteAuditTrail(0, wxT("Stop Recording")));
    EXPECT_FALSE(m.IsAuditChanged());
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "work"));

    CDataModule none;   // no folder known: no path, no file
    EXPECT_FALSE(none.WriteAuditTrail(0, wxT("x")));
    EXPECT_TRUE(none.GetAuditFilePath().empty());
}

}  // namespace AuditTrailTestFile
