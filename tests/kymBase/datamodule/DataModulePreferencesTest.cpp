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

wxString Str(const std::filesystem::path& path)
{
    return wxString::FromUTF8(path.string());
}

std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

CDataModule::ScriptInfo Script(int mode, int points, const char* menu)
{
    CDataModule::ScriptInfo s;
    s.export_mode = mode;
    s.export_points = points;
    s.menu_text = wxString::FromUTF8(menu);
    s.program_path = wxT("/usr/bin/octave");
    s.program_args = wxT("--eval run");
    s.extra_path = wxT("/home/lab/extra");
    s.export_file = wxT("/tmp/export.mat");
    return s;
}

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
    m.SetExternalDevices(0x80000005u | CDataModule::EXT_DEVICE_NOT_KEPT_BIT);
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
    wxMemoryInputStream stream(text.data(), text.size());
    EXPECT_EQ(m.ReadPrefFile(stream), 0);
}

} // namespace

TEST(DataModulePreferencesTest, RoundTripRestoresEveryMemberInAnyLocale)
{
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
            CDataModule a;
            a.SetWorkingFolder(Str(dir.Path()));
            Fill(a);
            ASSERT_EQ(a.WritePreferenceFile(), 0);
        }
        const std::string bytes = ReadBytes(dir.Path() / "vellograf.ini");
        EXPECT_NE(bytes.substr(0, 3), "\xEF\xBB\xBF");
        EXPECT_EQ(bytes.find("BEGIN_DISPLAY_SETTINGS"), 0u);
        EXPECT_NE(bytes.find("EXT_DEVICES_AVAILABLE^10000000000000000000100000000101\r\n"), std::string::npos);
        EXPECT_NE(bytes.find("2^17^Mean export^/usr/bin/octave^--eval run^/home/lab/extra^/tmp/export.mat^\r\n"),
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
    static const char GARBAGE[] = "\x00\xff\xfe^^\r\rBEGIN_PATH_VALUES\n\x80\x81\nUSERNAME\xc3";
    const std::string head = "junk before\r\nBEGIN_PATH_VALUES\r\n  /p1  \r\n\r\n/p2\r\nEND_PATH_VALUES\r\n";
    struct Case
    {
        const char* name;
        std::string text;
        std::function<void(const CDataModule&)> check;
    };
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
             EXPECT_EQ(m.GetUserName(), wxT("Ann Lee"));
             EXPECT_TRUE(m.GetUserEmail().empty());
             EXPECT_TRUE(m.GetLastSettingPath().empty());
         }},
        {"first key in the order decides", head + "USERNAME^holds CURRENT_LIST\r\n",
         [](const CDataModule& m) {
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
             ASSERT_EQ(m.GetScripts().size(), 3u);   // the block's end is missing: the stream's end closes it
             EXPECT_EQ(m.GetScripts()[0].export_mode, 0);
             EXPECT_EQ(m.GetScripts()[0].export_points, 0);
             EXPECT_EQ(m.GetScripts()[0].export_file, wxT("f"));
             EXPECT_EQ(m.GetScripts()[1].export_mode, 0);
             EXPECT_EQ(m.GetScripts()[1].export_points, 2);
             EXPECT_EQ(m.GetScripts()[1].menu_text, wxT("m2"));
             EXPECT_TRUE(m.GetScripts()[1].export_file.empty());
             EXPECT_EQ(m.GetScripts()[2].export_mode, 3);
         }},
        {"no path block: nothing read", "USERNAME^x\r\nBEGIN_FILE_HISTORY\r\n/f\r\nEND_FILE_HISTORY\r\n",
         [](const CDataModule& m) {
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
    EXPECT_NE(text.find("BEGIN_FILE_HISTORY\r\nEND_FILE_HISTORY\r\n"), std::string::npos);
    EXPECT_EQ(text.find("\nBEGIN_SCRIPTING_INFO"), std::string::npos) << text;

    CDataModule back;
    ReadBlocks(back, text);
    EXPECT_TRUE(back.GetScripts().empty());
    EXPECT_EQ(back.GetUserName(), wxT("a  BEGIN_SCRIPTING_INFO  1"));

    // A caret inside a script field would shift every later field.
    CDataModule s;
    CDataModule::ScriptInfo script = Script(1, 2, "a^b");
    s.SetScripts({script});
    wxMemoryOutputStream out2;
    s.WritePrefFile(out2);
    std::string text2(out2.GetOutputStreamBuffer()->GetBufferSize(), '\0');
    out2.CopyTo(text2.data(), text2.size());
    CDataModule back2;
    ReadBlocks(back2, text2);
    ASSERT_EQ(back2.GetScripts().size(), 1u);
    EXPECT_EQ(back2.GetScripts()[0].menu_text, wxT("a b"));
    EXPECT_EQ(back2.GetScripts()[0].export_file, script.export_file);
}

TEST(DataModulePreferencesTest, MissingHugeOrUnwritableFilesChangeNothing)
{
    CTempDir dir;
    CDataModule m;
    m.SetWorkingFolder(Str(dir.Path()));
    m.SetUserName(wxT("kept"));
    EXPECT_EQ(m.ReadPreferenceFile(), vgf::ERR_OPEN_FILE_READ);   // no file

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
    EXPECT_LT(std::filesystem::file_size(dir.Path() / "vellograf.ini"), 100000u);

    CDataModule gone;
    gone.SetWorkingFolder(Str(dir.Path() / "missing"));
    EXPECT_EQ(gone.WritePreferenceFile(), vgf::ERR_OPEN_FILE_WRITE);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "missing"));
}

}  // namespace DataModulePreferencesTestFile
