// Files deflated on worker threads and copied raw into one zip: the archive holds
// the same members, in the same order, with the same bytes and CRC-32 values as
// the files copied one after the other, whatever the number of workers and the
// memory budget; a file that fails in the middle stops the write with its code
// and nothing after it goes into the archive.
#include "data/ParallelZipMembers.h"

#include "foundation/Crc32.h"
#include "foundation/ResultCodes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace ParallelZipMembersTestFile
{

namespace
{
namespace fs = std::filesystem;

struct CMember
{
    wxString name;
    std::string bytes;
    uint32_t crc = 0;
    int method = 0;
    bool operator==(const CMember&) const = default;
};

void PrintTo(const CMember& m, std::ostream* os)
{
    *os << m.name.utf8_string() << " (" << m.bytes.size() << " bytes, crc " << m.crc << ", method " << m.method << ")";
}

// Every member of the archive, read back through the zip reader (which checks each CRC).
std::vector<CMember> ReadBack(wxMemoryOutputStream& archive, bool& readOk)
{
    std::vector<CMember> members;
    std::string all(archive.GetLength(), '\0');
    archive.CopyTo(all.data(), all.size());
    wxMemoryInputStream in(all.data(), all.size());
    wxZipInputStream zip(in, wxConvUTF8);
    readOk = true;
    for (std::unique_ptr<wxZipEntry> entry(zip.GetNextEntry()); entry; entry.reset(zip.GetNextEntry()))
    {
        CMember member{entry->GetInternalName(), {}, entry->GetCrc(), entry->GetMethod()};
        char buffer[4096];
        do
        {
            zip.Read(buffer, sizeof buffer);
            member.bytes.append(buffer, zip.LastRead());
        } while (zip.LastRead() > 0);
        readOk = readOk && zip.GetLastError() == wxSTREAM_EOF;
        members.push_back(std::move(member));
    }
    readOk = readOk && zip.GetLastError() == wxSTREAM_EOF;
    return members;
}

class ParallelZipMembersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Sizes from empty to several hundred kB, contents that deflate well and badly.
        uint32_t noise = 7;
        for (int n = 0; n < 12; ++n)
        {
            std::string bytes;
            const size_t size = n == 3 ? 0 : static_cast<size_t>(n) * 37001u + 11u;
            for (size_t i = 0; i < size; ++i)
            {
                noise = noise * 1664525u + 1013904223u;
                bytes.push_back(static_cast<char>(n % 2 ? noise >> 24 : (i / 7) % 50));
            }
            const fs::path path = m_dir.Path() / ("CH" + std::to_string(n) + ".dat");
            std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            m_jobs.push_back({wxString::Format("blk%d/CH%03d.dat", n / 5, n), wxString(path.string())});
            // The zip layer stores an empty member; everything else is deflated.
            m_expected.push_back(
                {m_jobs.back().memberName, bytes, Crc32(0, bytes.data(), bytes.size()), bytes.empty() ? 0 : 8});
            m_total += m_expected.back().crc;
        }
    }

    CTempDir m_dir;
    std::vector<CParallelZipMembers::CJob> m_jobs;
    std::vector<CMember> m_expected;
    uint32_t m_total = 0;
    wxLogNull m_quiet;
};

TEST_F(ParallelZipMembersTest, ArchiveEqualsTheSerialCopyForAnyWorkersAndBudget)
{
    struct CCase
    {
        const char* what;
        unsigned workers;
        uint64_t budget;
    };
    const CCase cases[] = {
        {"one worker", 1, CParallelZipMembers::DEFAULT_BYTE_BUDGET},
        {"more workers than files", 32, CParallelZipMembers::DEFAULT_BYTE_BUDGET},
        {"one core each", 0, CParallelZipMembers::DEFAULT_BYTE_BUDGET},
        {"budget for about one file: in flight one at a time", 4, 200000},
        {"budget below every file: all deflated on the calling thread", 3, 5},
    };

    // The serial reference: the files copied one after the other.
    wxMemoryOutputStream serialBytes;
    uint32_t serialTotal = 0;
    {
        wxZipOutputStream zip(serialBytes, -1, wxConvUTF8);
        for (const auto& job : m_jobs)
            ASSERT_EQ(CParallelZipMembers::CopyFile(zip, job.memberName, job.path, serialTotal), vgf::RESULT_OK);
        ASSERT_TRUE(zip.Close());
    }
    bool ok = false;
    EXPECT_EQ(ReadBack(serialBytes, ok), m_expected);
    EXPECT_TRUE(ok);
    EXPECT_EQ(serialTotal, m_total);

    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        wxMemoryOutputStream bytes;
        uint32_t total = 100; // the members add to what is already counted
        std::vector<wxString> announced;
        {
            wxZipOutputStream zip(bytes, -1, wxConvUTF8);
            // Members written before and after stay in their places.
            ASSERT_TRUE(zip.PutNextEntry("before.txt"));
            zip.Write("b", 1);
            ASSERT_EQ(CParallelZipMembers::Write(zip, m_jobs, total, c.workers, c.budget,
                                                 [&](const CParallelZipMembers::CJob& job) {
                                                     announced.push_back(job.memberName);
                                                 }),
                      vgf::RESULT_OK);
            ASSERT_TRUE(zip.PutNextEntry("after.txt"));
            ASSERT_TRUE(zip.Close());
        }
        std::vector<CMember> members = ReadBack(bytes, ok);
        EXPECT_TRUE(ok);
        ASSERT_EQ(members.size(), m_expected.size() + 2);
        EXPECT_EQ(members.front().name, "before.txt");
        EXPECT_EQ(members.back().name, "after.txt");
        EXPECT_EQ(std::vector<CMember>(members.begin() + 1, members.end() - 1), m_expected);
        EXPECT_EQ(total, 100 + m_total);
        ASSERT_EQ(announced.size(), m_jobs.size());
        for (size_t i = 0; i < m_jobs.size(); ++i)
            EXPECT_EQ(announced[i], m_jobs[i].memberName);
    }
}

// A job may take only the first bytes of its file (whole samples of a buffer
// file a kill left torn): the same on the workers, on the calling thread (a file
// beyond the budget) and without threads; a length beyond the file takes it all.
// A `proceed` that says stop ends the write before the next member.
TEST_F(ParallelZipMembersTest, AJobTakesOnlyTheFirstBytesOfItsFileAndProceedCanStop)
{
    const std::string bytes = "0123456789abcdefghij"; // 20 bytes
    const fs::path file = m_dir.Path() / "torn.dat";
    std::ofstream(file, std::ios::binary) << bytes;
    for (const uint64_t budget : {CParallelZipMembers::DEFAULT_BYTE_BUDGET, uint64_t{5}})
        for (const unsigned workers : {1u, 3u})
        {
            SCOPED_TRACE(std::to_string(budget) + " " + std::to_string(workers));
            std::vector<CParallelZipMembers::CJob> jobs;
            for (const int64_t length : {-1, 0, 7, 20, 25})
            {
                CParallelZipMembers::CJob job{wxString::Format("m%lld", static_cast<long long>(length)),
                                              file.string(), {}};
                job.length = length;
                jobs.push_back(job);
            }
            wxMemoryOutputStream archive;
            uint32_t total = 0;
            {
                wxZipOutputStream zip(archive, -1, wxConvUTF8);
                ASSERT_EQ(CParallelZipMembers::Write(zip, jobs, total, workers, budget), vgf::RESULT_OK);
                zip.Close();
            }
            bool ok = false;
            const std::vector<CMember> members = ReadBack(archive, ok);
            EXPECT_TRUE(ok);
            ASSERT_EQ(members.size(), 5u);
            const std::string expected[] = {bytes, "", "0123456", bytes, bytes};
            for (size_t i = 0; i < 5; ++i)
            {
                EXPECT_EQ(members[i].bytes, expected[i]) << i;
                EXPECT_EQ(members[i].crc, Crc32(0, reinterpret_cast<const uint8_t*>(expected[i].data()),
                                                expected[i].size()));
            }

            int asked = 0;
            wxMemoryOutputStream stopped;
            {
                wxZipOutputStream zip(stopped, -1, wxConvUTF8);
                EXPECT_EQ(CParallelZipMembers::Write(zip, jobs, total, workers, budget, {},
                                                     [&asked] { return ++asked <= 2; }),
                          vgf::ERR_OPEN_FILE_WRITE);
                zip.Close();
            }
            EXPECT_EQ(ReadBack(stopped, ok).size(), 2u);
            EXPECT_EQ(asked, 3);
        }
}

TEST_F(ParallelZipMembersTest, AFileFailingInTheMiddleStopsTheWriteAfterTheMembersBeforeIt)
{
    for (const uint64_t budget : {CParallelZipMembers::DEFAULT_BYTE_BUDGET, uint64_t{5}})
    {
        SCOPED_TRACE(budget);
        std::vector<CParallelZipMembers::CJob> jobs = m_jobs;
        jobs[6].path = (m_dir.Path() / "vanished.dat").string();
        wxMemoryOutputStream bytes;
        uint32_t total = 0;
        {
            wxZipOutputStream zip(bytes, -1, wxConvUTF8);
            EXPECT_EQ(CParallelZipMembers::Write(zip, jobs, total, 4, budget), vgf::ERR_OPEN_FILE_READ);
            zip.Close();
        }
        EXPECT_EQ(total, 0u); // nothing counted for a write that failed
        bool ok = false;
        const std::vector<CMember> members = ReadBack(bytes, ok);
        EXPECT_EQ(members, std::vector<CMember>(m_expected.begin(), m_expected.begin() + 6));
    }
}
} // namespace

namespace
{
// Each entry read on the workers: every member comes back whole; a member whose
// bytes were damaged on the disk fails with its index and nothing is taken as good.
TEST_F(ParallelZipMembersTest, EntriesAreReadSideBySideAndADamagedOneIsNamed)
{
    const fs::path archive = m_dir.Path() / "archive.zip";
    {
        wxMemoryOutputStream bytes;
        uint32_t total = 0;
        {
            wxZipOutputStream zip(bytes, -1, wxConvUTF8);
            ASSERT_EQ(CParallelZipMembers::Write(zip, m_jobs, total), vgf::RESULT_OK);
            ASSERT_TRUE(zip.Close());
        }
        std::string all(bytes.GetLength(), '\0');
        bytes.CopyTo(all.data(), all.size());
        std::ofstream(archive, std::ios::binary).write(all.data(), static_cast<std::streamsize>(all.size()));
    }

    auto readAll = [&](const fs::path& file, std::vector<std::string>& read, size_t& failed) {
        wxFFileInputStream in(file.string());
        wxZipInputStream zip(in, wxConvUTF8);
        std::vector<std::unique_ptr<wxZipEntry>> entries;
        for (std::unique_ptr<wxZipEntry> entry(zip.GetNextEntry()); entry; entry.reset(zip.GetNextEntry()))
            entries.push_back(std::move(entry));
        std::vector<const wxZipEntry*> list;
        for (const auto& entry : entries)
            list.push_back(entry.get());
        read.assign(list.size(), std::string());
        return CParallelZipMembers::ForEachEntry(
            file.string(), list,
            [&](wxZipInputStream& member, size_t index) -> int32_t {
                char buffer[4096];
                do
                {
                    member.Read(buffer, sizeof buffer);
                    read[index].append(buffer, member.LastRead());
                } while (member.LastRead() > 0);
                return member.GetLastError() == wxSTREAM_EOF ? vgf::RESULT_OK : vgf::ERR_BUFFER_FILE_READ;
            },
            failed, 4);
    };

    std::vector<std::string> read;
    size_t failed = 99;
    ASSERT_EQ(readAll(archive, read, failed), vgf::RESULT_OK);
    ASSERT_EQ(read.size(), m_expected.size());
    for (size_t i = 0; i < read.size(); ++i)
        EXPECT_EQ(read[i], m_expected[i].bytes) << i;

    // One byte of member 7's compressed data changed: its CRC no longer holds.
    std::string damaged;
    {
        std::ifstream in(archive, std::ios::binary);
        damaged.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::string name = m_expected[7].name.utf8_string();
    const size_t header = damaged.find(name);
    ASSERT_NE(header, std::string::npos);
    damaged[header + name.size() + 500] ^= 0x55;
    const fs::path broken = m_dir.Path() / "broken.zip";
    std::ofstream(broken, std::ios::binary).write(damaged.data(), static_cast<std::streamsize>(damaged.size()));
    EXPECT_NE(readAll(broken, read, failed), vgf::RESULT_OK);
    EXPECT_EQ(failed, 7u);

    // An archive that is gone: every entry fails to open, the first is named.
    EXPECT_EQ(readAll(archive, read, failed), vgf::RESULT_OK);
    wxFFileInputStream in(archive.string());
    wxZipInputStream zip(in, wxConvUTF8);
    std::unique_ptr<wxZipEntry> first(zip.GetNextEntry());
    ASSERT_TRUE(first);
    const wxZipEntry* list[] = {first.get()};
    EXPECT_EQ(CParallelZipMembers::ForEachEntry((m_dir.Path() / "gone.zip").string(), {list[0]},
                                                [](wxZipInputStream&, size_t) -> int32_t { return vgf::RESULT_OK; },
                                                failed),
              vgf::ERR_OPEN_FILE_READ);
    EXPECT_EQ(failed, 0u);
}
} // namespace

}  // namespace ParallelZipMembersTestFile
