/*
 * Checks which address ranges ReadMappedCodeAhead hands to a callback shaped like madvise, and
 * which byte total it returns. The first test lays five mappings of different protection and
 * backing next to each other, records the calls as SAdvice entries and compares them with the
 * mapping each one touches. The second test passes the calls on to the real madvise and looks for
 * the range that holds the function's own code. In both, the callback answers as madvise does: 0
 * for advice taken, -1 for advice refused.
 */
#include "foundation/CodeReadAhead.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace CodeReadAheadTestFile
{

// 1 MiB is a multiple of the usual page sizes (4, 16 and 64 KiB), so each k * MAPPING_BYTES offset
// into the room stays page-aligned, as MAP_FIXED demands.
constexpr size_t MAPPING_BYTES = size_t{1} << 20;

// One mapping at `at`: of a file written for it, or anonymous.
struct Mapping
{
    std::string path;
    int descriptor = -1;
    // Keeps this value when the open, the write or the mapping fails; the test reads it to tell
    // whether the mapping exists.
    void* data = MAP_FAILED;

    // MAP_FIXED replaces whatever is mapped at `at`, so the caller must pass an address inside a
    // range it has reserved itself.
    Mapping(const std::string& name, int protection, bool anonymous, void* at)
    {
        if (anonymous)
        {
            data = ::mmap(at, MAPPING_BYTES, protection, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
            // Path and descriptor keep their empty values here, so the destructor has nothing to
            // close or delete.
            return;
        }
        path = ::testing::TempDir() + "code-read-ahead-" + name + "-" + std::to_string(::getpid());
        descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0700);
        if (descriptor < 0)
            return;
        // The file is filled to the full mapping length, so that no mapped page lies past its end.
        const std::vector<uint8_t> bytes(MAPPING_BYTES, 0xC3);
        if (::write(descriptor, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            return;
        data = ::mmap(at, MAPPING_BYTES, protection, MAP_PRIVATE | MAP_FIXED, descriptor, 0);
    }
    // Closes and deletes the file but leaves the pages mapped: the test unmaps the whole room in
    // one call.
    ~Mapping()
    {
        if (descriptor >= 0)
            ::close(descriptor);
        if (!path.empty())
            ::unlink(path.c_str());
    }
    // A copy would close the same descriptor and delete the same file a second time.
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;
    uintptr_t Start() const { return reinterpret_cast<uintptr_t>(data); }
};

struct SAdvice
{
    uintptr_t start;
    size_t length;
    int advice;
};

// What is asked of the system, not how soon it reads: only the executable pages
// of files are advised, each such mapping whole, and the bytes counted are those
// of the advice the system took. Side by side in one reserved room, so that a
// range running over its mapping's ends shows as advice on a neighbour.
TEST(CodeReadAheadTest, AdvisesTheSystemToReadTheCodeOfMappedFilesAndNothingElse)
{
    const struct
    {
        const char* name;
        int protection;
        bool anonymous;
        bool advised;
    } cases[] = {
        {"data", PROT_READ, false, false},
        {"code", PROT_READ | PROT_EXEC, false, true},
        {"writable", PROT_READ | PROT_WRITE, false, false},
        {"anonymous-code", PROT_READ | PROT_EXEC, true, false},
        {"second-code", PROT_READ | PROT_EXEC, false, true},
    };
    constexpr size_t COUNT = std::size(cases);
    // Reserves the addresses without access rights. The fixed mappings below then replace pages of
    // this room only, and end up adjacent in the order of the table.
    void* const room = ::mmap(nullptr, COUNT * MAPPING_BYTES, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(room, MAP_FAILED);
    // Held by pointer because a Mapping can be neither copied nor moved, which a growing vector
    // would need.
    std::vector<std::unique_ptr<Mapping>> mappings;
    for (size_t k = 0; k < COUNT; ++k)
    {
        mappings.push_back(std::make_unique<Mapping>(cases[k].name, cases[k].protection, cases[k].anonymous,
                                                     static_cast<uint8_t*>(room) + k * MAPPING_BYTES));
        // Some systems refuse executable mappings, for instance of files on a volume mounted
        // without execute rights; that is a skip, not a failure.
        if (mappings.back()->data == MAP_FAILED)
        {
            ::munmap(room, COUNT * MAPPING_BYTES);
            GTEST_SKIP() << "the system allows no " << cases[k].name << " mapping here";
        }
    }

    // The system refuses the second code mapping's advice: its bytes must not count.
    const uintptr_t refused = mappings[4]->Start();
    // Refused requests are recorded too, so the second code mapping must still show up as asked
    // for.
    std::vector<SAdvice> asked;
    // The test program and its libraries have mapped code of their own, so the expected total is
    // summed up here instead of being a fixed number.
    size_t acceptedElsewhere = 0;
    const size_t advised = ReadMappedCodeAhead([&](void* start, size_t length, int advice) {
        const uintptr_t at = reinterpret_cast<uintptr_t>(start);
        asked.push_back({at, length, advice});
        if (at == refused)
            return -1;
        acceptedElsewhere += length;
        return 0;
    });
    ::munmap(room, COUNT * MAPPING_BYTES);

    EXPECT_EQ(advised, acceptedElsewhere) << "bytes counted against the advice taken";
    for (size_t k = 0; k < COUNT; ++k)
    {
        // The room is already unmapped; its addresses serve only as numbers from here on.
        const uintptr_t begin = mappings[k]->Start(), end = begin + MAPPING_BYTES;
        // Ranges are half-open, so advice ending exactly at `begin` does not touch this mapping.
        // Advice of 2 MiB from the start of "code" would overlap "writable" as well and fail
        // there.
        std::vector<SAdvice> on;
        for (const SAdvice& a : asked)
            if (a.start < end && a.start + a.length > begin)
                on.push_back(a);
        if (!cases[k].advised)
        {
            EXPECT_TRUE(on.empty()) << cases[k].name << " mapping: advised from " << std::hex
                                    << (on.empty() ? 0 : on[0].start) << " for " << std::dec
                                    << (on.empty() ? 0 : on[0].length) << " bytes";
            continue;
        }
        ASSERT_EQ(on.size(), 1u) << cases[k].name << " mapping: the advice on it";
        EXPECT_EQ(on[0].start, begin) << cases[k].name;
        EXPECT_EQ(on[0].length, MAPPING_BYTES) << cases[k].name;
        EXPECT_EQ(on[0].advice, MADV_WILLNEED) << cases[k].name;
    }
}

// The advice goes to the system itself, which takes it for the program's own code.
TEST(CodeReadAheadTest, TheSystemTakesTheAdviceOnTheProgramsOwnCode)
{
    // The pointer's type picks the overload without arguments, whose address stands for the
    // program's own code.
    size_t (*const plain)() = &ReadMappedCodeAhead;
    const void* const code = reinterpret_cast<const void*>(plain);
    std::vector<SAdvice> taken;
    ReadMappedCodeAhead([&](void* start, size_t length, int advice) {
        const int result = ::madvise(start, length, advice);
        if (result == 0)
            taken.push_back({reinterpret_cast<uintptr_t>(start), length, advice});
        return result;
    });
    bool covered = false;
    for (const SAdvice& a : taken)
        covered = covered || (a.start <= reinterpret_cast<uintptr_t>(code) &&
                              reinterpret_cast<uintptr_t>(code) < a.start + a.length);
    EXPECT_TRUE(covered) << "no advice the system took covers the code of ReadMappedCodeAhead";
    EXPECT_GT(ReadMappedCodeAhead(), 0u);
}

} // namespace CodeReadAheadTestFile
