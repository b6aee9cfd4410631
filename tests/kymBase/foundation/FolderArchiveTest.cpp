/*
 * Packs small folder trees with CFolderArchive into a zip held in memory and reads the archive
 * back to compare names and contents. Archive does the packing and closes the zip, then ReadBack
 * turns it into a map that the tests compare with the expected members. Further tests follow the
 * progress callback, which counts steps and can cancel the walk. The rest checks the rules for
 * member names and the CRC-32 functions.
 */
#include "foundation/FolderArchive.h"
#include "foundation/Crc32.h"
#include "foundation/ZipMemberName.h"

#include "../../support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/mstream.h>
#include <wx/zipstrm.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace FolderArchiveTestFile
{

namespace fs = std::filesystem;

namespace
{
// The temporary stream is closed at the end of the statement, so the file is complete on return.
// Binary mode keeps "\r\n" and zero bytes as they are.
void WriteFile(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Member name -> content ("<dir>" for directory entries).
std::map<std::string, std::string> ReadBack(wxMemoryOutputStream& bytes)
{
    std::map<std::string, std::string> members;
    wxMemoryInputStream in(bytes);
    wxZipInputStream zip(in);
    // GetNextEntry hands over ownership of each entry, and null ends the loop.
    for (std::unique_ptr<wxZipEntry> entry(zip.GetNextEntry()); entry; entry.reset(zip.GetNextEntry()))
    {
        std::string content;
        if (entry->IsDir())
            content = "<dir>";
        else
        {
            char buffer[256];
            while (zip.Read(buffer, sizeof buffer).LastRead() > 0)
                content.append(buffer, zip.LastRead());
        }
        // The internal name uses forward slashes and has no trailing one, so the folder "s/"
        // appears under the key "s".
        members[entry->GetInternalName().utf8_string()] = content;
    }
    // End of file is the normal finish; another error would mean a damaged archive, even if some
    // members could be read.
    EXPECT_EQ(zip.GetLastError(), wxSTREAM_EOF);
    return members;
}

struct CArchived
{
    bool ok = false;
    std::map<std::string, std::string> members;
};

CArchived Archive(const fs::path& folder, const CArchiveProgress& progress = {})
{
    wxMemoryOutputStream bytes;
    CArchived result;
    {
        // The zip must be closed before ReadBack runs, since Close writes the central directory.
        // It is closed after a failed or cancelled walk too, so the members stored until then can
        // still be examined.
        wxZipOutputStream zip(bytes);
        result.ok = CFolderArchive::AddFolderToZip(zip, wxString::FromUTF8(folder.string()), progress);
        EXPECT_TRUE(zip.Close());
    }
    result.members = ReadBack(bytes);
    return result;
}
} // namespace

TEST(FolderArchiveTest, TreeIsStoredWithRelativeNamesAndReadsBack)
{
    CTempDir dir;
    const fs::path root = dir.Path() / "crash";
    fs::create_directories(root / "s");
    WriteFile(root / "a", "alpha\r\n");
    // The explicit length of 10 is needed because the text starts with a zero byte, at which a
    // plain C string would end.
    WriteFile(root / "b", std::string("\0\x01\xff binary", 10));
    WriteFile(root / "s" / "c", "gamma");
    WriteFile(root / ".hidden", "h");

    const CArchived archived = Archive(root);
    ASSERT_TRUE(archived.ok);
    const std::map<std::string, std::string> expected = {{"a", "alpha\r\n"},
                                                         {"b", std::string("\0\x01\xff binary", 10)},
                                                         {".hidden", "h"},
                                                         {"s", "<dir>"},
                                                         {"s/c", "gamma"}};
    EXPECT_EQ(archived.members, expected);
}

// Links are left out altogether, with neither an entry nor the content of their target. Following
// "loop", which points back to the root, would never come to an end.
TEST(FolderArchiveTest, SymbolicLinksAreNotFollowed)
{
    CTempDir dir;
    const fs::path root = dir.Path() / "crash";
    const fs::path outside = dir.Path() / "outside";
    fs::create_directories(root / "s");
    fs::create_directories(outside);
    WriteFile(root / "a", "a");
    WriteFile(outside / "secret", "do not pack");
    fs::create_symlink(outside / "secret", root / "link_to_file");
    fs::create_directory_symlink(outside, root / "link_to_folder");
    fs::create_directory_symlink(root, root / "s" / "loop");

    const CArchived archived = Archive(root);
    ASSERT_TRUE(archived.ok);
    const std::map<std::string, std::string> expected = {{"a", "a"}, {"s", "<dir>"}};
    EXPECT_EQ(archived.members, expected);
}

TEST(FolderArchiveTest, EmptyMissingAndCancelled)
{
    CTempDir dir;
    const fs::path empty = dir.Path() / "empty";
    fs::create_directories(empty);
    // The folder itself gets no entry, so an empty one succeeds with no members.
    CArchived archived = Archive(empty);
    EXPECT_TRUE(archived.ok);
    EXPECT_TRUE(archived.members.empty());

    archived = Archive(dir.Path() / "missing");
    EXPECT_FALSE(archived.ok);
    EXPECT_TRUE(archived.members.empty());

    // A tree where the sub-folder holds several files: cancel while it is walked.
    const fs::path root = dir.Path() / "tree";
    fs::create_directories(root / "s");
    for (int i = 0; i < 5; ++i)
    {
        WriteFile(root / ("f" + std::to_string(i)), "x");
        WriteFile(root / "s" / ("g" + std::to_string(i)), "y");
    }
    int32_t calls = 0;
    bool cancelled = false;
    archived = Archive(root, [&](int32_t) {
        ++calls;
        return !cancelled;
    });
    EXPECT_TRUE(archived.ok);
    // Six entries in the root (f0 to f4 and s) and five in s.
    EXPECT_EQ(archived.members.size(), 11u);
    const int32_t fullWalkCalls = calls;
    EXPECT_EQ(fullWalkCalls, 1 + 11 + 1); // the folder, each entry, the sub-folder

    // Cancel while the sub-folder is walked: one root file z and the sub-folder t
    // with five files. Whichever order the folder gives, call 5 falls inside t;
    // nothing is asked or written after it and the whole walk reports false.
    const fs::path small = dir.Path() / "small";
    fs::create_directories(small / "t");
    WriteFile(small / "z", "z");
    for (int i = 0; i < 5; ++i)
        WriteFile(small / "t" / ("g" + std::to_string(i)), "y");
    calls = 0;
    // Returns true for calls 1 to 4 and false for the fifth. If t comes first, the calls are root,
    // t, folder t and two files of t; if z comes first, they are root, z, t, folder t and one file
    // of t.
    archived = Archive(small, [&](int32_t) { return ++calls < 5; });
    EXPECT_FALSE(archived.ok);
    EXPECT_EQ(calls, 5);
    EXPECT_EQ(archived.members.count("t"), 1u);
    EXPECT_LE(archived.members.size(), 3u); // t, at most one file of t, z only when it came first
}

TEST(FolderArchiveTest, StepCountGoesIntoSubFolderByValue)
{
    CTempDir dir;
    const fs::path root = dir.Path() / "tree";
    fs::create_directories(root / "s");
    WriteFile(root / "s" / "c", "c");
    std::vector<int32_t> steps;
    // Declared before the zip stream, which writes into it and must be destroyed first.
    wxMemoryOutputStream bytes;
    wxZipOutputStream zip(bytes);
    // The last argument is the count to start from; it is raised before each call, so 10 makes the
    // first step 11.
    ASSERT_TRUE(CFolderArchive::AddFolderToZip(zip, wxString::FromUTF8(root.string()), [&](int32_t step) {
        steps.push_back(step);
        return true;
    }, 10));
    // Outer: 11 (folder), 12 (entry s); inner: 13 (folder s), 14 (entry c).
    EXPECT_EQ(steps, (std::vector<int32_t>{11, 12, 13, 14}));
}

TEST(ZipMemberNameTest, HostileNamesAreRefused)
{
    struct Case
    {
        const char* name;
        bool member;
        bool file;
    };
    // A member name may contain folders or end in a slash; a file name may do neither. Both reject
    // empty, "." and ".." parts, absolute paths, drive letters, backslashes and control characters
    // such as the newline here.
    const Case cases[] = {
        {"info.txt", true, true},
        {"Media/photo one.png", true, false},
        {"s/", true, false},
        {"", false, false},
        {"..", false, false},
        {"../etc/passwd", false, false},
        {"Media/../../x", false, false},
        {"Media/./x", false, false},
        {"Media//x", false, false},
        {"/etc/passwd", false, false},
        {"C:/Windows/x", false, false},
        {"Media\\..\\x", false, false},
        {"a\nb", false, false},
    };
    for (const Case& c : cases)
    {
        const wxString name = wxString::FromUTF8(c.name);
        EXPECT_EQ(IsSafeZipMemberName(name), c.member) << c.name;
        EXPECT_EQ(IsSafeZipFileName(name), c.file) << c.name;
    }
    // A name one character over the limit.
    EXPECT_FALSE(IsSafeZipMemberName(wxString('a', MAX_ZIP_MEMBER_NAME + 1)));

    // A refused join must leave the output argument as it was.
    wxString path = "untouched";
    EXPECT_FALSE(JoinZipMemberPath("/tmp/work", "../x", path));
    EXPECT_EQ(path, "untouched");
    // Valid as a member name, but it names a folder and so gives no file path.
    EXPECT_FALSE(JoinZipMemberPath("/tmp/work", "Media/", path));
    // The slash ending the base folder is not doubled.
    ASSERT_TRUE(JoinZipMemberPath("/tmp/work/", "Media/a.png", path));
    EXPECT_EQ(path, "/tmp/work/Media/a.png");
}

TEST(Crc32Test, KnownValueAndCountingStream)
{
    // The first argument is the value so far, 0 at the start, so a checksum can be carried from
    // one piece to the next.
    EXPECT_EQ(Crc32(0, "123456789", 9), 0xCBF43926u);
    // Continued in pieces gives the same value.
    EXPECT_EQ(Crc32(Crc32(0, "1234", 4), "56789", 5), 0xCBF43926u);
    wxMemoryOutputStream bytes;
    // Passes the bytes on to the inner stream while it updates the checksum, so the length below
    // must be all nine bytes.
    CCrcOutputStream crc(bytes);
    crc.Write("12345", 5);
    crc.Write("6789", 4);
    EXPECT_EQ(crc.GetCrc(), 0xCBF43926u);
    EXPECT_EQ(bytes.GetLength(), 9);
}

}  // namespace FolderArchiveTestFile
