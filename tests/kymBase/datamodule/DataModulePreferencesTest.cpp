// The preference file "vellograf.ini": round trip of every member, tolerant
// reading of damaged or hand-edited files, and the atomic write.
#include "datamodule/DataModule.h"
#include "support/CommaLocale.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/mstream.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace DataModulePreferencesTestFile
{

namespace {

// An std::filesystem path is handed on as UTF-8, so a folder name with umlauts survives the way
// into a wxString where the narrow encoding is UTF-8.
wxString Str(const std::filesystem::path& path)
{
    return wxString::FromUTF8(path.string());
}

// Binary mode keeps each CR in the result, which the line-end check of the round trip relies on. A
// file that cannot be opened gives an empty string, not a failure of its own.
std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream closes when the function returns, so the bytes are in the file before the caller goes
// on to read it.
void WriteBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Mode, point count and menu text tell two scripts apart; the four other fields are the same in
// each, so a test that needs odd ones overwrites them afterwards.
ScriptingInfo Script(int mode, int points, const char* menu)
{
    ScriptingInfo s;
    s.m_exportMode = mode;
    s.m_numPoints = points;
    s.m_menuText = wxString::FromUTF8(menu);
    s.m_programPath = wxT("/usr/bin/octave");
    s.m_parameters = wxT("--eval run");
    s.m_reservedPath = wxT("/home/lab/extra");
    s.m_exportFilePath = wxT("/tmp/export.mat");
    return s;
}

// Run on the module that writes and again on one that never touches the file, so that the getters
// of the second give the values expected after reading. A new member added here needs its own
// comparison in the round trip test.
void Fill(CDataModule& m)
{
    wxArrayString paths;
    paths.Add(wxT("/data/with blanks/one"));
    paths.Add(wxString::FromUTF8("/data/Grüße"));
    m.SetPathValues(paths);
    m.SetSettingsGroupPath(wxT("Groups/Lab.kymgrp"));
    m.SetUserName(wxString::FromUTF8("Dr. Jörg  Bläse"));
    m.SetUserEmail(wxT("j.b@example.org"));
    m.SetLastSettingPath(wxT("/home/lab/settings"));
    // Bits 31, 2 and 0 plus the one that must not come back. Bit 31 makes the text form use its
    // full 32 digits.
    m.SetExternalDevices(0x80000005u | CDataModule::EXT_DEVICE_NOT_KEPT_BIT);
    // Added oldest first: each new entry goes to the front, so the history ends up as a, b, c.
    m.AddFileToHistory(wxT("/r/c.kymdata"));
    m.AddFileToHistory(wxT("/r/b.kymdata"));
    m.AddFileToHistory(wxT("/r/a.kymdata"));
    m.SetScripts({Script(2, 17, "Mean export"), Script(4, 3, "Min ü")});
    m.GetDisplaySettings().m_grid_x_divisions = 5;
    m.GetDisplaySettings().m_data_precision = 6;
}

// The preference blocks of a text (the display settings block is not part of it).
void ReadBlocks(CDataModule& m, const std::string& text)
{
    // The stream reads straight from the string's memory, so the text has to outlive the call.
    // Success is expected even for damaged text, since bad content is skipped or replaced by
    // defaults and is no error.
    wxMemoryInputStream stream(text.data(), text.size());
    EXPECT_EQ(m.ReadPrefFile(stream), 0);
}

} // namespace

TEST(DataModulePreferencesTest, RoundTripRestoresEveryMemberInAnyLocale)
{
    // The second pass runs where the decimal separator is a comma. The guard lives to the end of
    // the loop body, so writing and reading both happen under that locale.
    for (const bool comma : {false, true})
    {
        SCOPED_TRACE(comma ? "de_DE.UTF-8" : "C");
        std::optional<CScopedCommaLocale> guard;
        if (comma)
        {
            guard.emplace();
            VGF_REQUIRE_COMMA_LOCALE(*guard);
        }
        CTempDir dir;
        {
            // The writing module is gone before anything is read, so what the second module holds
            // can only have come from the file.
            CDataModule a;
            a.SetWorkingFolder(Str(dir.Path()));
            Fill(a);
            ASSERT_EQ(a.WritePreferenceFile(), 0);
        }
        const std::string bytes = ReadBytes(dir.Path() / "vellograf.ini");
        // No UTF-8 byte order mark may come first: the display settings block has to begin at
        // offset 0.
        EXPECT_NE(bytes.substr(0, 3), "\xEF\xBB\xBF");
        EXPECT_EQ(bytes.find("BEGIN_DISPLAY_SETTINGS"), 0u);
        // Highest bit first: 0x80000005 gives the 1s for bits 31, 2 and 0, and the further 1 is
        // bit 11. The writer thus does put that bit in the file; it is dropped on reading.
        EXPECT_NE(bytes.find("EXT_DEVICES_AVAILABLE^10000000000000000000100000000101\r\n"), std::string::npos);
        // The caret after the last field belongs to the format. The reserved path stands before
        // the export path.
        EXPECT_NE(bytes.find("\n2^17^Mean export^/usr/bin/octave^--eval run^/home/lab/extra^/tmp/export.mat^\r\n"),
                  std::string::npos);
        for (size_t i = bytes.find('\n'); i != std::string::npos; i = bytes.find('\n', i + 1))
            ASSERT_EQ(bytes[i - 1], '\r') << "bare LF at " << i;

        CDataModule expected;
        Fill(expected);
        CDataModule b;
        b.SetWorkingFolder(Str(dir.Path()));
        ASSERT_EQ(b.ReadPreferenceFile(), 0);
        EXPECT_EQ(b.GetPathValues(), expected.GetPathValues());
        EXPECT_EQ(b.GetSettingsGroupPath(), wxT("Groups/Lab.kymgrp"));
        EXPECT_EQ(b.GetUserName(), expected.GetUserName());
        EXPECT_EQ(b.GetUserEmail(), wxT("j.b@example.org"));
        EXPECT_EQ(b.GetLastSettingPath(), wxT("/home/lab/settings"));
        EXPECT_EQ(b.GetExternalDevices(), 0x80000005u);   // that one bit never survives a restart
        EXPECT_EQ(b.GetFileHistory(), expected.GetFileHistory());
        EXPECT_EQ(b.GetFileHistory().front(), wxT("/r/a.kymdata"));
        EXPECT_EQ(b.GetScripts(), expected.GetScripts());
        EXPECT_EQ(b.GetDisplaySettings().m_grid_x_divisions, 5);
        EXPECT_EQ(b.GetDisplaySettings().m_data_precision, 6);
    }
}

TEST(DataModulePreferencesTest, ReadingIsTolerantAndBounded)
{
    // The first byte is a NUL, which would end a string built from the pointer alone; the case
    // below therefore passes the length, less the terminator.
    static const char GARBAGE[] = "\x00\xff\xfe^^\r\rBEGIN_PATH_VALUES\n\x80\x81\nUSERNAME\xc3";
    // Reading takes nothing in before the path block, so the cases that test later keys start with
    // this text. It also carries a junk line, padded blanks and an empty line, which must yield
    // just /p1 and /p2.
    const std::string head = "junk before\r\nBEGIN_PATH_VALUES\r\n  /p1  \r\n\r\n/p2\r\nEND_PATH_VALUES\r\n";
    struct Case
    {
        const char* name;
        std::string text;
        std::function<void(const CDataModule&)> check;
    };
    // Fifty entries, each followed by an empty line. Unlike adding one by one, reading keeps the
    // file's order: /f0 stays in front and the surplus is cut off at the end.
    std::string longHistory = head + "BEGIN_FILE_HISTORY\r\n";
    for (int i = 0; i < 50; ++i)
        longHistory += "/f" + std::to_string(i) + "\r\n\r\n";
    longHistory += "END_FILE_HISTORY\r\n";
    const Case cases[] = {
        {"blank lines and blanks", head,
         [](const CDataModule& m) {
             ASSERT_EQ(m.GetPathValues().size(), 2u);
             EXPECT_EQ(m.GetPathValues()[0], wxT("/p1"));
         }},
        {"caret cuts a value", head + "USERNAME^Ann Lee^rest\r\nUSEREMAIL^\r\nLASTSETTINGPATH\r\n",
         [](const CDataModule& m) {
             // A value runs from the first caret to the next, so "rest" is lost. Nothing after the
             // caret, or no caret at all, gives an empty value.
             EXPECT_EQ(m.GetUserName(), wxT("Ann Lee"));
             EXPECT_TRUE(m.GetUserEmail().empty());
             EXPECT_TRUE(m.GetLastSettingPath().empty());
         }},
        {"first key in the order decides", head + "USERNAME^holds CURRENT_LIST\r\n",
         [](const CDataModule& m) {
             // A key is found anywhere in the line, and CURRENT_LIST is looked for before
             // USERNAME. The line therefore sets the group path and leaves the user name alone.
             EXPECT_EQ(m.GetSettingsGroupPath(), wxT("holds CURRENT_LIST"));
             EXPECT_EQ(m.GetUserName(), wxT("before"));
         }},
        {"bit 11 never kept", head + "EXT_DEVICES_AVAILABLE^100000000001\r\n",
         [](const CDataModule& m) { EXPECT_EQ(m.GetExternalDevices(), 1u); }},
        {"damaged device bits keep the old ones",
         head + "EXT_DEVICES_AVAILABLE^10x1\r\nEXT_DEVICES_AVAILABLE^111111111111111111111111111111111\r\n",
         [](const CDataModule& m) { EXPECT_EQ(m.GetExternalDevices(), 6u); }},
        {"history bounded, empty lines skipped", longHistory,
         [](const CDataModule& m) {
             ASSERT_EQ(m.GetFileHistory().size(), size_t(CDataModule::MAX_RECENT_FILES));
             EXPECT_EQ(m.GetFileHistory().front(), wxT("/f0"));
             EXPECT_EQ(m.GetFileHistory().back(), wxT("/f9"));
         }},
        {"damaged script fields", head + "BEGIN_SCRIPTING_INFO\r\nabc^-5^menu^p^a^e^f^\r\n\r\n9^2^m2\r\n3^x\r\n",
         [](const CDataModule& m) {
             // "abc" and -5 become 0, and so does the mode 9, while 3 stands. Fields missing at
             // the end of a line stay empty, and the script set before reading is replaced.
             ASSERT_EQ(m.GetScripts().size(), 3u);   // the block's end is missing: the stream's end closes it
             EXPECT_EQ(m.GetScripts()[0].m_exportMode, 0);
             EXPECT_EQ(m.GetScripts()[0].m_numPoints, 0);
             EXPECT_EQ(m.GetScripts()[0].m_exportFilePath, wxT("f"));
             EXPECT_EQ(m.GetScripts()[1].m_exportMode, 0);
             EXPECT_EQ(m.GetScripts()[1].m_numPoints, 2);
             EXPECT_EQ(m.GetScripts()[1].m_menuText, wxT("m2"));
             EXPECT_TRUE(m.GetScripts()[1].m_exportFilePath.empty());
             EXPECT_EQ(m.GetScripts()[2].m_exportMode, 3);
         }},
        {"no path block: nothing read", "USERNAME^x\r\nBEGIN_FILE_HISTORY\r\n/f\r\nEND_FILE_HISTORY\r\n",
         [](const CDataModule& m) {
             // The user name is kept, but the history is not: "/old" is gone although no block was
             // reached, so reading empties the list in any case.
             EXPECT_EQ(m.GetUserName(), wxT("before"));
             EXPECT_TRUE(m.GetFileHistory().empty());
             EXPECT_TRUE(m.GetPathValues().empty());
         }},
        {"binary garbage", std::string(GARBAGE, sizeof(GARBAGE) - 1),
         [](const CDataModule& m) { EXPECT_TRUE(m.GetFileHistory().empty()); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh module for each case, filled with values that differ from the defaults, so that
        // a check can tell a kept value from one that was replaced or emptied.
        CDataModule m;
        m.SetUserName(wxT("before"));
        m.SetExternalDevices(6);
        m.AddFileToHistory(wxT("/old"));
        m.SetScripts({Script(1, 1, "old")});
        ReadBlocks(m, c.text);
        c.check(m);
    }
}

TEST(DataModulePreferencesTest, WriterShapesAndHistoryBound)
{
    CDataModule m;
    // With room for ten, /f14 down to /f5 remain. /f10 is still among them, so adding it again
    // tests the move to the front and not a plain insertion.
    for (int i = 0; i < 15; ++i)
        m.AddFileToHistory(wxString::Format("/f%d", i));
    m.AddFileToHistory(wxT("/f10"));   // moves to the front, no duplicate
    ASSERT_EQ(m.GetFileHistory().size(), size_t(CDataModule::MAX_RECENT_FILES));
    EXPECT_EQ(m.GetFileHistory().front(), wxT("/f10"));
    EXPECT_EQ(std::count(m.GetFileHistory().begin(), m.GetFileHistory().end(), wxT("/f10")), 1);

    CDataModule empty;
    empty.SetUserName(wxT("a\r\nBEGIN_SCRIPTING_INFO\r\n1^2^x"));   // cannot add lines of its own
    wxMemoryOutputStream out;
    ASSERT_EQ(empty.WritePrefFile(out), 0);
    std::string text(out.GetOutputStreamBuffer()->GetBufferSize(), '\0');
    out.CopyTo(text.data(), text.size());
    // An empty history still writes its begin and end lines, whereas an empty script list writes
    // no block at all.
    EXPECT_NE(text.find("BEGIN_FILE_HISTORY\r\nEND_FILE_HISTORY\r\n"), std::string::npos);
    // The leading LF matters: the words do occur inside the user name's line, but must not start a
    // line.
    EXPECT_EQ(text.find("\nBEGIN_SCRIPTING_INFO"), std::string::npos) << text;

    CDataModule back;
    ReadBlocks(back, text);
    EXPECT_TRUE(back.GetScripts().empty());
    // CR and LF each became a blank, hence the double blanks, and the caret after the 1 ends the
    // value on reading.
    EXPECT_EQ(back.GetUserName(), wxT("a  BEGIN_SCRIPTING_INFO  1"));
}

// A caret inside a script field would shift every later field on reading, and a
// shifted field can name another program: the fields come back exactly as typed.
// Files written before fields were escaped are read as they always were.
TEST(DataModulePreferencesTest, ScriptFieldsKeepCaretsPercentsAndLineBreaks)
{
    ScriptingInfo odd = Script(2, 5, "a^b");
    odd.m_programPath = wxT("/opt/x^y/run");
    // The typed %5E must be written as %255E, or it would come back as a caret. The percent sign
    // has to be escaped before the others: done last, it would turn a^b into a%255Eb.
    odd.m_parameters = wxT("100% ^ %5E\nnext");
    odd.m_reservedPath = wxT("^");
    odd.m_exportFilePath = wxT("/tmp/p%25q.txt");
    CDataModule s;
    s.SetScripts({odd, Script(0, 1, "plain")});
    wxMemoryOutputStream out;
    ASSERT_EQ(s.WritePrefFile(out), 0);
    std::string text(out.GetOutputStreamBuffer()->GetBufferSize(), '\0');
    out.CopyTo(text.data(), text.size());
    // Escaped by hand: % -> %25, ^ -> %5E, LF -> %0A.
    EXPECT_NE(text.find("BEGIN_SCRIPTING_INFO^ESCAPED\r\n2^5^a%5Eb^/opt/x%5Ey/run^100%25 %5E %255E%0Anext^%5E^"
                        "/tmp/p%2525q.txt^\r\n"),
              std::string::npos)
        << text;
    CDataModule back;
    ReadBlocks(back, text);
    ASSERT_EQ(back.GetScripts().size(), 2u);
    EXPECT_EQ(back.GetScripts()[0], odd);
    EXPECT_EQ(back.GetScripts()[1], Script(0, 1, "plain"));

    // The ESCAPED mark on the block's first line decides how fields are read. Without it %25 and
    // %5E stay as they are; with it %5E becomes a caret and %25 a percent sign, while %zz and a
    // lone percent at the end are left untouched.
    struct Case
    {
        const char* name;
        std::string block;
        const wchar_t* menu;
        const wchar_t* program;
        const wchar_t* parameters;
    } cases[] = {
        {"an older file is read verbatim, percents and all",
         "BEGIN_SCRIPTING_INFO\r\n0^1^100%25 fit^/bin/true^a%5Eb^^^\r\nEND_SCRIPTING_INFO\r\n", L"100%25 fit",
         L"/bin/true", L"a%5Eb"},
        {"an escaped block decodes only its own codes",
         "BEGIN_SCRIPTING_INFO^ESCAPED\r\n0^1^x%5Ey %zz 5%^/bin/true^%25^^^\r\nEND_SCRIPTING_INFO\r\n",
         L"x^y %zz 5%", L"/bin/true", L"%"},
    };
    // An empty path block is enough to let the reader go on to the scripts.
    const std::string head = "BEGIN_PATH_VALUES\r\nEND_PATH_VALUES\r\n";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CDataModule m;
        ReadBlocks(m, head + c.block);
        ASSERT_EQ(m.GetScripts().size(), 1u);
        EXPECT_EQ(m.GetScripts()[0].m_menuText, wxString(c.menu));
        EXPECT_EQ(m.GetScripts()[0].m_programPath, wxString(c.program));
        EXPECT_EQ(m.GetScripts()[0].m_parameters, wxString(c.parameters));
    }
}

TEST(DataModulePreferencesTest, MissingHugeOrUnwritableFilesChangeNothing)
{
    CTempDir dir;
    CDataModule m;
    m.SetWorkingFolder(Str(dir.Path()));
    m.SetUserName(wxT("kept"));
    EXPECT_EQ(m.ReadPreferenceFile(), vgf::ERR_OPEN_FILE_READ);   // no file

    // The text starts with a valid user name, so reading even part of it would change the name.
    // One byte over the limit is refused, with the same error as a missing file.
    std::string huge = "BEGIN_PATH_VALUES\r\nEND_PATH_VALUES\r\nUSERNAME^huge\r\n";
    huge.resize(CDataModule::MAX_PREFERENCE_FILE_SIZE + 1, 'x');
    WriteBytes(dir.Path() / "vellograf.ini", huge);
    EXPECT_EQ(m.ReadPreferenceFile(), vgf::ERR_OPEN_FILE_READ);
    EXPECT_EQ(m.GetUserName(), wxT("kept"));

    // Written beside the target and renamed: no temporary file is left behind.
    ASSERT_EQ(m.WritePreferenceFile(), 0);
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        ++entries;
    EXPECT_EQ(entries, 1u);
    // The module's own few lines replace the oversized text and are not added to it.
    EXPECT_LT(std::filesystem::file_size(dir.Path() / "vellograf.ini"), 100000u);

    // Writing does not create a missing working folder; it reports the error and leaves the disk
    // as it was.
    CDataModule gone;
    gone.SetWorkingFolder(Str(dir.Path() / "missing"));
    EXPECT_EQ(gone.WritePreferenceFile(), vgf::ERR_OPEN_FILE_WRITE);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "missing"));
}

}  // namespace DataModulePreferencesTestFile
