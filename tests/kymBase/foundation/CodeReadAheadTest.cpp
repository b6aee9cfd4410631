#include "foundation/CodeReadAhead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace CodeReadAheadTestFile
{

constexpr size_t FILE_BYTES = size_t{8} << 20;

// A file written, synced and dropped from the page cache, then mapped at `at`
// without being touched.
struct DroppedMapping
{
    std::string path;
    int descriptor = -1;
    void* data = MAP_FAILED;

    DroppedMapping(const char* name, int protection, void* at)
    {
        path = ::testing::TempDir() + name + std::to_string(::getpid());
        descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0700);
        if (descriptor < 0)
            return;
        std::vector<uint8_t> bytes(FILE_BYTES, 0xC3);
        if (::write(descriptor, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
            ::fsync(descriptor) != 0)
            return;
        ::posix_fadvise(descriptor, 0, 0, POSIX_FADV_DONTNEED);
        data = ::mmap(at, FILE_BYTES, protection, MAP_PRIVATE | MAP_FIXED, descriptor, 0);
    }
    ~DroppedMapping()
    {
        if (data != MAP_FAILED)
            ::munmap(data, FILE_BYTES);
        if (descriptor >= 0)
            ::close(descriptor);
        ::unlink(path.c_str());
    }
    // Marks the pages of the file that are in memory now; returns how many are.
    size_t Resident(std::vector<bool>* seen = nullptr) const
    {
        const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
        std::vector<unsigned char> in((FILE_BYTES + page - 1) / page);
        if (::mincore(data, FILE_BYTES, in.data()) != 0)
            return 0;
        size_t n = 0;
        for (size_t i = 0; i < in.size(); ++i)
            if (in[i] & 1)
            {
                ++n;
                if (seen)
                    (*seen)[i] = true;
            }
        return n;
    }
    size_t Pages() const { return FILE_BYTES / static_cast<size_t>(::sysconf(_SC_PAGESIZE)); }
};

// The code of mapped files is asked for, and their data is not: a large data
// file mapped for reading must be read at its own pace, not all at once.
TEST(CodeReadAheadTest, ReadsTheCodeOfMappedFilesAndLeavesTheirDataAlone)
{
    // The data below the code, so that a read of every mapping would ask for the
    // data first, and the data would be in memory by the time the code is.
    void* const room = ::mmap(nullptr, 2 * FILE_BYTES, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(room, MAP_FAILED);
    DroppedMapping data("code-read-ahead-data-", PROT_READ, room);
    DroppedMapping code("code-read-ahead-code-", PROT_READ | PROT_EXEC, static_cast<uint8_t*>(room) + FILE_BYTES);
    if (code.data == MAP_FAILED || data.data == MAP_FAILED)
        GTEST_SKIP() << "the temporary folder allows no executable mapping";
    if (code.Resident() > code.Pages() / 2 || data.Resident() > data.Pages() / 2)
        GTEST_SKIP() << "the system kept the files' pages in memory";

    EXPECT_GE(ReadMappedCodeAhead(), FILE_BYTES);

    // Every page must come in; on a busy machine the system may drop some again
    // before the last arrive, so a page counts once it has been seen.
    std::vector<bool> seen(code.Pages(), false);
    const auto count = [&] { return static_cast<size_t>(std::count(seen.begin(), seen.end(), true)); };
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((code.Resident(&seen), count() < code.Pages()) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(count(), code.Pages()) << "of the code mapping's pages";
    EXPECT_LT(data.Resident(), data.Pages() / 2) << "of the data mapping's pages";
}

} // namespace CodeReadAheadTestFile
