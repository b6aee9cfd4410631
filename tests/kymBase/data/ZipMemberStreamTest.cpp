// Members deflated whole and copied raw into an archive, members gathered from
// pieces, and members too large for memory that the toolkit's writer streams:
// every way gives an archive that Python's zipfile and Info-ZIP's unzip read
// with every CRC-32 holding, the same bytes and names, deflate for every
// non-empty member, and a CRC total equal to the one zlib.crc32 computes.
#include "data/ZipMemberStream.h"

#include "data/DeflatedMember.h"
#include "data/ParallelZipMembers.h"
#include "foundation/ResultCodes.h"
#include "support/IndependentZipReader.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/log.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace ZipMemberStreamTestFile
{

namespace
{
namespace fs = std::filesystem;

struct CContent
{
    std::string name; // UTF-8
    std::string bytes;
};

// Contents as a document holds them: nothing, a short text, a non-ASCII name,
// a channel file of 10-byte values that deflates well, and bytes that do not
// deflate at all.
std::vector<CContent> Contents()
{
    std::vector<CContent> contents;
    contents.push_back({"erg_setting.txt", ""});
    contents.push_back({"info.txt", "BEGIN_DOC_INFO\r\nSUBJECT  Rat 7\r\nEND_DOC_INFO\r\n"});
    contents.push_back({"Media/caf\xC3\xA9 r\xC3\xA9sultats.txt", "Mesures du matin\r\n"});
    std::string channel(128, '\0');
    channel[0] = 1;
    for (int i = 0; i < 150000; ++i)
    {
        // A slowly changing value: sign and exponent bytes repeat, the fraction varies.
        const int v = (i * 37) % 4000;
        const char value[10] = {0x40, 0x0A, static_cast<char>(0x80 | (v >> 8)), static_cast<char>(v & 0xFF), 0, 0, 0, 0, 0, 0};
        channel.append(value, sizeof value);
    }
    contents.push_back({"blk0/CH003.dat", channel});
    std::string noise;
    uint32_t state = 99;
    for (int i = 0; i < 300001; ++i)
    {
        state = state * 1664525u + 1013904223u;
        noise.push_back(static_cast<char>(state >> 24));
    }
    contents.push_back({"blk0/vgvideo.mp4", noise});
    return contents;
}

// An output that takes nothing, as a full disk does.
class CFullDisk : public wxOutputStream
{
protected:
    size_t OnSysWrite(const void*, size_t) override
    {
        m_lasterror = wxSTREAM_WRITE_ERROR;
        return 0;
    }
};

// Checks an archive with both independent readers against the contents; the
// CRC total our writer counted must be the readers' total.
void ExpectReadIndependently(const fs::path& archive, const fs::path& scratch, const std::vector<CContent>& contents,
                             uint32_t ourTotal)
{
    std::string report;
    EXPECT_TRUE(independent_zip::TestWithUnzip(archive, report)) << report;
    const independent_zip::CArchive read = independent_zip::ReadWithPython(archive, scratch);
    ASSERT_TRUE(read.read) << read.error;
    ASSERT_EQ(read.members.size(), contents.size());
    for (size_t i = 0; i < contents.size(); ++i)
    {
        SCOPED_TRACE(contents[i].name);
        EXPECT_EQ(read.members[i].name, contents[i].name);
        EXPECT_TRUE(read.members[i].bytes == contents[i].bytes);
        EXPECT_EQ(read.members[i].method, contents[i].bytes.empty() ? 0 : 8);
    }
    EXPECT_EQ(read.crcTotal, ourTotal);
}

TEST(ZipMemberStreamTest, EveryWayOfWritingGivesAnArchiveIndependentReadersAccept)
{
    struct CCase
    {
        const char* what;
        std::function<bool(wxZipOutputStream&, const CContent&, uint32_t&)> write;
    };
    const CCase cases[] = {
        {"whole at once",
         [](wxZipOutputStream& zip, const CContent& c, uint32_t& total) {
             return CZipMemberStream::WriteWhole(zip, wxString::FromUTF8(c.name), c.bytes.data(), c.bytes.size(),
                                                 total);
         }},
        {"in pieces, gathered in memory",
         [](wxZipOutputStream& zip, const CContent& c, uint32_t& total) {
             CZipMemberStream member(zip);
             if (!member.Begin(wxString::FromUTF8(c.name)))
                 return false;
             for (size_t at = 0; at < c.bytes.size(); at += 7777)
                 member.Write(c.bytes.data() + at, std::min<size_t>(7777, c.bytes.size() - at));
             return member.IsOk() && member.End(total);
         }},
        {"beyond the memory limit: streamed by the toolkit's writer",
         [](wxZipOutputStream& zip, const CContent& c, uint32_t& total) {
             CZipMemberStream member(zip, 4096);
             if (!member.Begin(wxString::FromUTF8(c.name)))
                 return false;
             for (size_t at = 0; at < c.bytes.size(); at += 1000)
                 member.Write(c.bytes.data() + at, std::min<size_t>(1000, c.bytes.size() - at));
             return member.IsOk() && member.End(total);
         }},
    };
    wxLogNull quiet;
    const std::vector<CContent> contents = Contents();
    CTempDir dir;
    int n = 0;
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const fs::path archive = dir.Path() / ("case" + std::to_string(++n) + ".zip");
        uint32_t total = 0;
        {
            wxFFileOutputStream file(archive.string());
            wxZipOutputStream zip(file, -1, wxConvUTF8);
            for (const CContent& content : contents)
                ASSERT_TRUE(c.write(zip, content, total)) << content.name;
            EXPECT_EQ(zip.GetLevel(), -1) << "the archive's own level is left as it was";
            zip.SetComment("x");
            ASSERT_TRUE(zip.Close());
        }
        ExpectReadIndependently(archive, dir.Path() / ("read" + std::to_string(n)), contents, total);
    }
}

TEST(ZipMemberStreamTest, FilesDeflatedOnWorkersOrOnTheCallingThreadReadIndependently)
{
    wxLogNull quiet;
    const std::vector<CContent> contents = Contents();
    CTempDir dir;
    std::vector<CParallelZipMembers::CJob> jobs;
    for (size_t i = 0; i < contents.size(); ++i)
    {
        const fs::path file = dir.Path() / ("file" + std::to_string(i));
        std::ofstream(file, std::ios::binary).write(contents[i].bytes.data(),
                                                    static_cast<std::streamsize>(contents[i].bytes.size()));
        jobs.push_back({wxString::FromUTF8(contents[i].name), file.string()});
    }
    // A budget below the largest files sends those to the calling thread.
    for (const uint64_t budget : {CParallelZipMembers::DEFAULT_BYTE_BUDGET, uint64_t{100000}})
    {
        SCOPED_TRACE(budget);
        const fs::path archive = dir.Path() / ("files" + std::to_string(budget) + ".zip");
        uint32_t total = 0;
        {
            wxFFileOutputStream file(archive.string());
            wxZipOutputStream zip(file, -1, wxConvUTF8);
            ASSERT_EQ(CParallelZipMembers::Write(zip, jobs, total, 3, budget), vgf::RESULT_OK);
            ASSERT_TRUE(zip.Close());
        }
        ExpectReadIndependently(archive, dir.Path() / ("read" + std::to_string(budget)), contents, total);
    }
}

TEST(ZipMemberStreamTest, AnAbandonedMemberLeavesNothingAndAFailedArchiveRefusesMembers)
{
    wxLogNull quiet;
    CTempDir dir;
    const fs::path archive = dir.Path() / "a.zip";
    uint32_t total = 0;
    {
        wxFFileOutputStream file(archive.string());
        wxZipOutputStream zip(file, -1, wxConvUTF8);
        CZipMemberStream member(zip);
        ASSERT_TRUE(member.Begin("gone.txt"));
        member.Write("half of it", 10);
        member.Abandon();
        EXPECT_FALSE(member.End(total)) << "nothing open any more";
        ASSERT_TRUE(member.Begin("kept.txt"));
        member.Write("kept", 4);
        ASSERT_TRUE(member.End(total));
        ASSERT_TRUE(zip.Close());
    }
    const independent_zip::CArchive read = independent_zip::ReadWithPython(archive, dir.Path() / "read");
    ASSERT_TRUE(read.read) << read.error;
    ASSERT_EQ(read.members.size(), 1u);
    EXPECT_EQ(read.members[0].name, "kept.txt");
    EXPECT_EQ(read.crcTotal, total);

    // An archive whose output refuses the bytes (a full disk) takes no member
    // and counts no CRC, whichever way the member goes.
    CFullDisk full;
    wxZipOutputStream zip(full, -1, wxConvUTF8);
    uint32_t untouched = 7;
    EXPECT_FALSE(CZipMemberStream::WriteWhole(zip, "x.txt", "x", 1, untouched));
    CZipMemberStream streamed(zip, 2);
    if (streamed.Begin("y.txt"))
    {
        streamed.Write("yyyy", 4);
        EXPECT_FALSE(streamed.End(untouched));
    }
    EXPECT_EQ(untouched, 7u);
}
} // namespace

}  // namespace ZipMemberStreamTestFile
