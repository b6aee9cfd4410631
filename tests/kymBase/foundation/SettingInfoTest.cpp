/*
 * Drives CSettingInfo through its text block in both directions, in memory and out of zip archives
 * written on the spot. Written and Read turn an object into bytes and back, so the tests can
 * compare exact text, parse hand-written blocks, or chain the two into a round trip. WriteZip
 * builds the archives for the LoadFile test. The numbers compared with WriteFile, ReadFile and
 * LoadFile are status codes, where 0 is success.
 */
#include "foundation/SettingInfo.h"
#include "support/CommaLocale.h"
#include "support/FileBytes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <string>
#include <vector>

namespace SettingInfoTestFile
{

namespace
{
// The object is taken by non-const reference because a successful write changes it: IsLoaded goes
// from false to true.
std::string Written(CSettingInfo& info)
{
    wxMemoryOutputStream out;
    EXPECT_EQ(info.WriteFile(out), 0);
    std::string bytes(out.GetLength(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

CSettingInfo Read(const std::string& bytes, int* result = nullptr)
{
    // The input stream reads straight from the caller's bytes without copying them, so they must
    // outlive it; here both last until the return.
    wxMemoryInputStream in(bytes.data(), bytes.size());
    CSettingInfo info;
    const int r = info.ReadFile(in);
    if (result)
        *result = r;
    return info;
}

// A zip archive holding the given members, written with the toolkit's own zip writer.
void WriteZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& members)
{
    wxFFileOutputStream file(wxString::FromUTF8(path), wxT("wb"));
    wxZipOutputStream zip(file);
    for (const auto& [name, bytes] : members)
    {
        zip.PutNextEntry(wxString::FromUTF8(name));
        zip.Write(bytes.data(), bytes.size());
    }
    // The zip must be closed before the file, since closing it writes the central directory
    // through the file stream.
    zip.Close();
    file.Close();
}
}

TEST(SettingInfo, WritesTheBlockWithCrLf)
{
    CSettingInfo info;
    info.SetAuthor(wxT("Ann M\u00fcller"));
    info.SetAim(wxT("a\nb"));
    info.SetNotes(wxT("n1\n"));
    info.SetDifficulty(5);
    EXPECT_FALSE(info.IsLoaded());
    // Each line feed in a text becomes CR LF and one more line end follows the text. So the aim
    // "a\nb" ends cleanly, while the notes "n1\n" leave an empty line before END_NOTES. The author
    // goes out as UTF-8, U+00FC as the bytes C3 BC.
    EXPECT_EQ(Written(info), "BEGIN_DOC_INFO \r\nAUTHOR^ Ann M\xC3\xBCller\r\nBEGIN_AIM\r\na\r\nb\r\nEND_AIM\r\n"
                             "BEGIN_NOTES\r\nn1\r\n\r\nEND_NOTES\r\nDIFFICULTY^ 5\r\nEND_DOC_INFO \r\n");
    EXPECT_TRUE(info.IsLoaded());
}

TEST(SettingInfo, ReadsEachKindOfLine)
{
    struct Case
    {
        const char* name;
        std::string text;
        const wchar_t* author;
        const wchar_t* aim;
        const wchar_t* notes;
        int difficulty;
    };
    const std::string head = "BEGIN_DOC_INFO \r\n";
    // A difficulty of 3 is what a fresh object reports when the text gives no usable number, as
    // with "hard" or a missing caret. Leading digits are enough, so "7x" gives 7, and a later "x"
    // leaves an earlier 8 in place.
    const Case cases[] = {
        {"empty lines of the aim dropped", head + "BEGIN_AIM\r\na\r\n\r\nb\r\nEND_AIM\r\nEND_DOC_INFO\r\n", L"", L"a\nb\n",
         L"", 3},
        {"difficulty 7", head + "DIFFICULTY^ 7\r\nEND_DOC_INFO\r\n", L"", L"", L"", 7},
        {"difficulty 7x", head + "DIFFICULTY^ 7x\r\n", L"", L"", L"", 7},
        {"difficulty not a number", head + "DIFFICULTY^ hard\r\n", L"", L"", L"", 3},
        {"difficulty without caret", head + "DIFFICULTY 9\r\n", L"", L"", L"", 3},
        {"later non-number keeps the earlier value", head + "DIFFICULTY^ 8\nDIFFICULTY^ x\n", L"", L"", L"", 8},
        {"author blanks", head + "AUTHOR^   Bo B  \r\n", L"", L"", L"", 3},
        {"author without caret", head + "AUTHOR Bo\r\n", L"", L"", L"", 3},
        {"author cut at a second caret", head + "AUTHOR^ Bo^Ek\n", L"Bo", L"", L"", 3},
        {"lines before the block ignored", "AUTHOR^ Early\nBEGIN_DOC_INFO\nAUTHOR^ Late\n", L"Late", L"", L"", 3},
        {"no block at all", "hello\nworld\n", L"", L"", L"", 3},
        {"lines after the end ignored", head + "END_DOC_INFO\r\nAUTHOR^ After\r\n", L"", L"", L"", 3},
        {"notes with LF, CR and CR LF ends", head + "BEGIN_NOTES\rx\ny\r\nEND_NOTES\r\n", L"", L"", L"x\ny\n", 3},
        {"unterminated aim", head + "BEGIN_AIM\nq\n", L"", L"q\n", L"", 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starts at a value that is no success, so the check below passes only if ReadFile's
        // status was really stored.
        int result = -1;
        const CSettingInfo info = Read(c.text, &result);
        EXPECT_EQ(result, 0);
        // This row's expected author is given here instead of in the table: the blanks before the
        // name are dropped, the two after it kept.
        if (std::string(c.name) == "author blanks")
            EXPECT_EQ(info.GetAuthor(), wxString(wxT("Bo B  ")));
        else
            EXPECT_EQ(info.GetAuthor(), wxString(c.author));
        EXPECT_EQ(info.GetAim(), wxString(c.aim));
        EXPECT_EQ(info.GetNotes(), wxString(c.notes));
        EXPECT_EQ(info.GetDifficulty(), c.difficulty);
    }
}

TEST(SettingInfo, RoundTripSettlesAfterOneReadUnderACommaLocale)
{
    CScopedCommaLocale comma;
    VGF_REQUIRE_COMMA_LOCALE(comma);
    CSettingInfo info;
    info.SetAuthor(wxT("A"));
    info.SetAim(wxT("a\nb"));
    info.SetNotes(wxT("x"));
    info.SetDifficulty(10);
    // The first read adds a line feed to a text that lacks one: "x" comes back as "x\n". Writing
    // that gives an empty line before the end mark, which the next read drops, so from here on
    // both the values and the bytes stay the same.
    const CSettingInfo once = Read(Written(info));
    EXPECT_EQ(once.GetAim(), wxString(wxT("a\nb\n")));
    EXPECT_EQ(once.GetNotes(), wxString(wxT("x\n")));
    EXPECT_EQ(once.GetDifficulty(), 10);
    CSettingInfo copy = once;
    EXPECT_FALSE(copy.IsLoaded());
    const std::string first = Written(copy);
    const CSettingInfo twice = Read(first);
    EXPECT_EQ(twice, once);
    CSettingInfo again = twice;
    EXPECT_EQ(Written(again), first);
}

TEST(SettingInfo, StreamsInABadStateChangeNothing)
{
    CSettingInfo info;
    info.SetAuthor(wxT("Kept"));
    // The folder does not exist, so neither stream opens. Writing reports 28 and reading 29, and
    // both leave the object as it was.
    wxFFileOutputStream badOut(wxT("/nonexistent-folder/x"), wxT("wb"));
    EXPECT_EQ(info.WriteFile(badOut), 28);
    EXPECT_FALSE(info.IsLoaded());
    wxFFileInputStream badIn(wxT("/nonexistent-folder/x"), wxT("rb"));
    EXPECT_EQ(info.ReadFile(badIn), 29);
    EXPECT_EQ(info.GetAuthor(), wxString(wxT("Kept")));
}

TEST(SettingInfo, LoadsTheInfoMemberOfAnArchive)
{
    CTempDir dir;
    const std::string block = "BEGIN_DOC_INFO \r\nAUTHOR^ Zed\r\nBEGIN_AIM\r\nGoal\r\nEND_AIM\r\nEND_DOC_INFO \r\n";
    struct Case
    {
        const char* name;
        std::vector<std::pair<std::string, std::string>> members;  // empty: not a zip
        std::string raw;
        int result;
        const wchar_t* author;
    };
    // The member is found by its file name in whatever folder it lies, and the first one in
    // archive order wins.
    const Case cases[] = {
        {"top-level member", {{"acq_setting.txt", "x"}, {"info.txt", block}}, "", 0, L"Zed"},
        {"member inside a folder", {{"blk0/info.txt", block}}, "", 0, L"Zed"},
        {"first of two members", {{"info.txt", block}, {"x/info.txt", "BEGIN_DOC_INFO\nAUTHOR^ Other\n"}}, "", 0,
         L"Zed"},
        {"no info member", {{"acq_setting.txt", "x"}}, "", 16, L""},
        {"not an archive", {}, "plain text, no zip", 16, L""},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = (dir.Path() / ("f" + std::to_string(n++) + ".kymset")).string();
        if (c.members.empty())
            test_files::WriteFile(path, c.raw);
        else
            WriteZip(path, c.members);
        CSettingInfo info;
        // A value set beforehand shows that LoadFile drops old contents even when it fails with
        // 16, unlike ReadFile on a bad stream. The path is kept only after success.
        info.SetAuthor(wxT("stale"));
        EXPECT_EQ(info.LoadFile(wxString::FromUTF8(path)), c.result);
        EXPECT_EQ(info.GetAuthor(), wxString(c.author));
        EXPECT_EQ(info.GetFilePath(), c.result == 0 ? wxString::FromUTF8(path) : wxString());
    }
    CSettingInfo info;
    // An empty path and a missing file give the same 16 as an archive without the member.
    EXPECT_EQ(info.LoadFile(wxString()), 16);
    EXPECT_EQ(info.LoadFile(wxString::FromUTF8((dir.Path() / "missing.kymset").string())), 16);
}

}  // namespace SettingInfoTestFile
