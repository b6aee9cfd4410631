#include "foundation/CheckedFile.h"
#include "foundation/CheckedFileOutputStream.h"
#include "support/FileBytes.h"
#include "support/FullFolder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <wx/strconv.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace CheckedFileTestFile
{

std::string Text(const wxString& text)
{
    return std::string(text.utf8_str());
}

// A write that the C library only buffers fails at the close on /dev/full: the
// close reports the kernel's reason and the handle is closed once (closing it
// again, as wxFFile's destructor does after a failed Close, aborts with a double free).
TEST(CheckedFileTest, FailureOfEachStepIsKeptWithItsReasonAndTheFileClosesOnce)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        bool sync;
        const char* step; // the text's start
    };
    const Case cases[] = {
        {"buffered bytes fail at the close", "a few bytes", false, "Cannot finish writing /dev/full"},
        {"more than the buffer fails at the write", std::string(1 << 20, 'x'), false, "Cannot write /dev/full"},
        {"a sync fails at the flush", "a few bytes", true, "Cannot write /dev/full to the disk"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CCheckedFile file("/dev/full", "wb");
        ASSERT_TRUE(file.IsOpened());
        file.Write(c.bytes);
        if (c.sync)
            EXPECT_FALSE(file.Sync());
        EXPECT_FALSE(file.Close());
        EXPECT_FALSE(file.IsOpened());
        EXPECT_EQ(ENOSPC, file.GetError());
        const std::string text = Text(file.GetErrorText());
        EXPECT_EQ(0u, text.find(c.step)) << text;
        EXPECT_NE(std::string::npos, text.find("No space left on device")) << text;
        // A second close neither closes again nor forgets the failure.
        EXPECT_FALSE(file.Close());
        EXPECT_EQ(ENOSPC, file.GetError());
        // Nothing is written after the first failure.
        EXPECT_FALSE(file.Write(std::string("more")));
    }
}

TEST(CheckedFileTest, WritesTheBytesAndFailsToOpenWithTheReason)
{
    CTempDir dir;
    const std::string path = (dir.Path() / "out.bin").string();
    const std::string bytes("first\r\nline \xC3\xA4\0end", 17);
    EXPECT_EQ("", Text(CCheckedFile::WriteWhole(path, bytes)));
    EXPECT_EQ(bytes, test_files::ReadFile(path));
    EXPECT_EQ("", Text(CCheckedFile::WriteWhole(path, "more", "ab")));
    EXPECT_EQ(bytes + "more", test_files::ReadFile(path));

    const std::string missing = (dir.Path() / "no-folder" / "out.bin").string();
    const std::string text = Text(CCheckedFile::WriteWhole(missing, "x"));
    EXPECT_EQ("Cannot open " + missing + " for writing: No such file or directory.", text);

    // A folder without write permission; root passes every permission check.
    if (::geteuid() != 0)
    {
        const std::filesystem::path locked = dir.Path() / "locked";
        std::filesystem::create_directory(locked);
        ::chmod(locked.c_str(), 0500);
        const std::string denied = Text(CCheckedFile::WriteWhole((locked / "f").string(), "x"));
        EXPECT_NE(std::string::npos, denied.find("Permission denied")) << denied;
        ::chmod(locked.c_str(), 0700);
    }
}

// On a full disk the old file stays whole and no temporary file is left beside it.
TEST(CheckedFileTest, ReplaceOnAFullDiskKeepsTheOldFile)
{
    CTempDir dir;
    CFullFolder full(dir.Path() / "full", {{"settings.txt", "old settings"}});
    const std::filesystem::path target = full.Path() / "settings.txt";
    for (const bool durable : {false, true})
    {
        const std::string text = Text(CCheckedFile::ReplaceWhole(target.string(), "new settings", durable));
        EXPECT_NE(std::string::npos, text.find("No space left on device")) << text;
        EXPECT_NE(std::string::npos, text.find(full.Str())) << text;
        EXPECT_EQ("old settings", test_files::ReadFile(target));
        for (const auto& entry : std::filesystem::directory_iterator(full.Path()))
            EXPECT_TRUE(entry.path().filename() == "settings.txt" || entry.path().filename() == "filler")
                << entry.path();
    }
    // Where there is room, the new file takes the old one's place.
    const std::filesystem::path other = dir.Path() / "kept.txt";
    ASSERT_EQ("", Text(CCheckedFile::ReplaceWhole(other.string(), "old")));
    ASSERT_EQ("", Text(CCheckedFile::ReplaceWhole(other.string(), "new", true)));
    EXPECT_EQ("new", test_files::ReadFile(other));
}

// A zip written through the stream is the toolkit file stream's zip, byte for
// byte (the zip layer seeks back to its local headers on both), and a zip that
// the disk cannot take reports the reason.
TEST(CheckedFileTest, StreamWritesTheSameZipAndReportsAFullDisk)
{
    CTempDir dir;
    auto writeZip = [](wxOutputStream& out) {
        wxZipOutputStream zip(out, -1, wxConvUTF8);
        for (const char* name : {"a.txt", "b.txt"})
        {
            zip.PutNextEntry(name, wxDateTime(1, wxDateTime::Jan, 2020));
            const std::string body = std::string(name) + std::string(5000, 'q');
            zip.Write(body.data(), body.size());
        }
        return zip.Close();
    };
    const std::string theirs = (dir.Path() / "theirs.zip").string();
    const std::string ours = (dir.Path() / "ours.zip").string();
    {
        wxFFileOutputStream out(theirs, "wb");
        ASSERT_TRUE(writeZip(out));
    }
    {
        CCheckedFileOutputStream out(ours);
        ASSERT_TRUE(writeZip(out));
        EXPECT_TRUE(out.Finish(true));
        EXPECT_EQ("", Text(out.GetErrorText()));
    }
    EXPECT_EQ(test_files::ReadFile(theirs), test_files::ReadFile(ours));

    CCheckedFileOutputStream full("/dev/full");
    writeZip(full);
    EXPECT_FALSE(full.Finish(false));
    EXPECT_FALSE(full.IsOk());
    EXPECT_NE(std::string::npos, Text(full.GetErrorText()).find("No space left on device"));
}

} // namespace CheckedFileTestFile
