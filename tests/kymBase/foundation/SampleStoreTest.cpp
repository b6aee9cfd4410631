#include "foundation/SampleStore.h"

#include "foundation/DiagnosticLog.h"
#include "support/ProcessStatus.h"
#include "support/SmallDisk.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <numeric>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace SampleStoreTestFile
{

// Every check compares the store with a std::vector<float> that went through the same
// operations: the standard container is the independent reference.
namespace
{
constexpr size_t PAGE = CSampleStore::LARGE_SAMPLES; // samples in one mapped step

// The value of sample i of a test pattern; distinct for every i below 2^24.
float Pattern(size_t i, float base = 0.0f)
{
    return base + static_cast<float>(i % 16777216);
}

struct CPair
{
    CSampleStore store;
    std::vector<float> reference;

    void PushBack(size_t n, float base)
    {
        for (size_t i = 0; i < n; ++i)
        {
            store.push_back(Pattern(i, base));
            reference.push_back(Pattern(i, base));
        }
    }
};

// The store equals the reference read every way: iteration, indexing, pointer range,
// span, front and back.
void ExpectSame(const CSampleStore& store, const std::vector<float>& reference, const std::string& what)
{
    ASSERT_EQ(store.size(), reference.size()) << what;
    EXPECT_EQ(store.empty(), reference.empty()) << what;
    EXPECT_GE(store.capacity(), store.size()) << what;
    EXPECT_EQ(static_cast<size_t>(store.end() - store.begin()), reference.size()) << what;
    EXPECT_TRUE(std::equal(store.begin(), store.end(), reference.begin(), reference.end())) << what;
    size_t mismatches = 0;
    for (size_t i = 0; i < reference.size(); ++i)
        mismatches += std::bit_cast<uint32_t>(store[i]) != std::bit_cast<uint32_t>(reference[i]) ? 1 : 0;
    EXPECT_EQ(mismatches, 0u) << what << ": indexing, bit for bit";
    const std::span<const float> view(store);
    EXPECT_TRUE(std::equal(view.begin(), view.end(), reference.begin(), reference.end())) << what;
    EXPECT_EQ(std::vector<float>(store.begin(), store.end()), reference) << what;
    if (!reference.empty())
    {
        EXPECT_EQ(store.front(), reference.front()) << what;
        EXPECT_EQ(store.back(), reference.back()) << what;
    }
}
// A mapped store's samples start on a cache line within the first huge page of its
// mapping and run to the end of its last one.
void ExpectHugePageLayout(const CSampleStore& store, const std::string& what)
{
    EXPECT_TRUE(store.IsMapped()) << what;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(store.data()) % 64, 0u) << what;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(store.data() + store.capacity()) % CSampleStore::LARGE_BYTES, 0u) << what;
}
} // namespace

TEST(SampleStoreTest, OperationsMatchAStandardVector)
{
    struct Case
    {
        const char* what;
        std::function<void(CPair&)> run;
    };
    const std::vector<Case> cases = {
        {"appends within the first allocation", [](CPair& p) { p.PushBack(100, 0.5f); }},
        {"appends across the heap and into three mapped steps",
         [](CPair& p) { p.PushBack(3 * PAGE + 17, 1.0f); }},
        {"resize up with a value, down, up with zeros",
         [](CPair& p) {
             p.store.resize(1000, 2.5f);
             p.reference.resize(1000, 2.5f);
             p.store.resize(10);
             p.reference.resize(10);
             p.store.resize(2000);
             p.reference.resize(2000);
         }},
        {"zeros over samples written before and cleared (mapped)",
         [](CPair& p) {
             p.PushBack(2 * PAGE + 5, 7.0f);
             p.store.clear();
             p.reference.clear();
             p.store.resize(2 * PAGE + 100);
             p.reference.resize(2 * PAGE + 100);
         }},
        {"zeros after erase and growth by remapping",
         [](CPair& p) {
             p.PushBack(PAGE + 3, 3.0f);
             p.store.erase(p.store.begin() + 10, p.store.end());
             p.reference.erase(p.reference.begin() + 10, p.reference.end());
             p.store.resize(5 * PAGE);
             p.reference.resize(5 * PAGE);
         }},
        {"negative zero is written, not taken from fresh memory",
         [](CPair& p) {
             p.store.resize(PAGE + 8, -0.0f);
             p.reference.resize(PAGE + 8, -0.0f);
         }},
        {"insert in the middle, at the front, copies of a value",
         [](CPair& p) {
             p.PushBack(50, 0.0f);
             const std::vector<float> extra = {-1.0f, -2.0f, -3.0f};
             p.store.insert(p.store.begin() + 20, extra.begin(), extra.end());
             p.reference.insert(p.reference.begin() + 20, extra.begin(), extra.end());
             p.store.insert(p.store.begin(), 4, 9.0f);
             p.reference.insert(p.reference.begin(), 4, 9.0f);
             p.store.insert(p.store.end(), {5.0f, 6.0f});
             p.reference.insert(p.reference.end(), {5.0f, 6.0f});
         }},
        {"insert of its own samples at its end, growing past the heap",
         [](CPair& p) {
             p.PushBack(PAGE / 2 + 1, 0.25f);
             p.store.insert(p.store.end(), p.store.begin(), p.store.end());
             const std::vector<float> first = p.reference;
             p.reference.insert(p.reference.end(), first.begin(), first.end());
         }},
        {"erase at the front, one sample, and nothing",
         [](CPair& p) {
             p.PushBack(300, 0.0f);
             p.store.erase(p.store.begin(), p.store.begin() + 100);
             p.reference.erase(p.reference.begin(), p.reference.begin() + 100);
             p.store.erase(p.store.begin() + 5);
             p.reference.erase(p.reference.begin() + 5);
             p.store.erase(p.store.begin() + 7, p.store.begin() + 7);
             p.store.pop_back();
             p.reference.pop_back();
         }},
        {"assign a count and a range",
         [](CPair& p) {
             p.store.assign(PAGE + 1, 4.0f);
             p.reference.assign(PAGE + 1, 4.0f);
             const std::vector<float> source = {1.0f, 2.0f, 3.0f};
             p.store.assign(source.begin(), source.end());
             p.reference.assign(source.begin(), source.end());
         }},
        {"shrink a mapped store back onto the heap",
         [](CPair& p) {
             p.PushBack(3 * PAGE, 0.0f);
             p.store.erase(p.store.begin() + 1000, p.store.end());
             p.reference.erase(p.reference.begin() + 1000, p.reference.end());
             p.store.shrink_to_fit();
             p.PushBack(10, 100.0f);
         }},
        {"shrink a mapped store to its last step, then grow",
         [](CPair& p) {
             p.PushBack(4 * PAGE, 0.0f);
             p.store.resize(PAGE + 1);
             p.reference.resize(PAGE + 1);
             p.store.shrink_to_fit();
             p.store.resize(3 * PAGE);
             p.reference.resize(3 * PAGE);
         }},
    };
    for (const Case& c : cases)
    {
        CPair p;
        c.run(p);
        ExpectSame(p.store, p.reference, c.what);
    }
}

TEST(SampleStoreTest, CopiesMovesAndSwapsCarryTheSamples)
{
    const std::vector<size_t> sizes = {0, 3, PAGE - 1, PAGE, 2 * PAGE + 9};
    for (size_t n : sizes)
    {
        const std::string what = "size " + std::to_string(n);
        std::vector<float> reference(n);
        std::iota(reference.begin(), reference.end(), 0.5f);
        const CSampleStore original(reference.begin(), reference.end());
        ExpectSame(original, reference, what + ", built from a range");

        CSampleStore copy(original);
        ExpectSame(copy, reference, what + ", copied");
        EXPECT_TRUE(copy == original) << what;

        CSampleStore larger(3 * PAGE, 1.0f);
        const float* kept = larger.data();
        larger = original;
        ExpectSame(larger, reference, what + ", copied into a larger store");
        EXPECT_EQ(larger.data(), kept) << what << ": a large enough store keeps its memory";

        CSampleStore smaller{1.0f};
        smaller = original;
        ExpectSame(smaller, reference, what + ", copied into a smaller store");

        CSampleStore moved(std::move(copy));
        ExpectSame(moved, reference, what + ", moved");
        EXPECT_TRUE(copy.empty()) << what;
        EXPECT_EQ(copy.capacity(), 0u) << what;
        copy.push_back(2.0f); // a moved-from store is usable
        EXPECT_EQ(copy.size(), 1u);

        CSampleStore target{9.0f, 9.0f};
        target = std::move(moved);
        ExpectSame(target, reference, what + ", move-assigned");

        CSampleStore other{4.0f};
        swap(other, target);
        ExpectSame(other, reference, what + ", swapped");
        ExpectSame(target, {4.0f}, what + ", swapped back");
    }
    EXPECT_FALSE((CSampleStore{1.0f, 2.0f} == CSampleStore{1.0f}));
    EXPECT_FALSE((CSampleStore{1.0f, 2.0f} == CSampleStore{1.0f, 3.0f}));
}

TEST(SampleStoreTest, StoresGrowInMappedStepsAndKeepTheirMemory)
{
    struct Case
    {
        const char* what;
        size_t samples;
        bool mapped;
    };
    const std::vector<Case> cases = {
        {"small store on the heap", 5000, false},
        {"one step", PAGE, true},
        {"several steps", 7 * PAGE + 123, true},
    };
    for (const Case& c : cases)
    {
        CSampleStore store;
        for (size_t i = 0; i < c.samples; ++i)
            store.push_back(Pattern(i));
        EXPECT_EQ(store.IsMapped(), c.mapped) << c.what;
        if (c.mapped)
            ExpectHugePageLayout(store, c.what);
        const size_t capacity = store.capacity();
        const float* memory = store.data();

        // A recording, a recomputation and a fill each empty the store and fill it again.
        for (int round = 0; round < 3; ++round)
        {
            store.clear();
            EXPECT_TRUE(store.empty()) << c.what;
            for (size_t i = 0; i < c.samples; ++i)
                store.push_back(Pattern(i, 1.0f + round));
            store.resize(c.samples / 2);
            store.resize(c.samples, 0.0f);
            store.erase(store.begin(), store.begin() + 1);
            store.insert(store.begin(), 1, -1.0f);
        }
        EXPECT_EQ(store.capacity(), capacity) << c.what << ": the memory is kept";
        EXPECT_EQ(store.data(), memory) << c.what << ": and not moved";
        EXPECT_EQ(store[0], -1.0f) << c.what;
        EXPECT_EQ(store[1], Pattern(1, 3.0f)) << c.what;
        EXPECT_EQ(store[c.samples / 2], 0.0f) << c.what << ": zeros written over old samples";
        EXPECT_EQ(store[c.samples - 1], 0.0f) << c.what;

        store.clear();
        store.shrink_to_fit();
        EXPECT_EQ(store.capacity(), 0u) << c.what << ": an empty store gives everything back";
        EXPECT_FALSE(store.IsMapped()) << c.what;
    }
}

TEST(SampleStoreTest, BoundsAndEmptyStores)
{
    CSampleStore store{1.0f, 2.0f, 3.0f};
    EXPECT_THROW(store.reserve(CSampleStore::max_size() + 1), std::length_error);
    EXPECT_THROW(store.resize(CSampleStore::max_size() + 1), std::length_error);
    EXPECT_THROW(store.insert(store.end(), CSampleStore::max_size(), 0.0f), std::length_error);
    ExpectSame(store, {1.0f, 2.0f, 3.0f}, "unchanged after refused growth");

    CSampleStore empty;
    EXPECT_EQ(empty.begin(), empty.end());
    EXPECT_EQ(empty.capacity(), 0u);
    empty.erase(empty.begin(), empty.end());
    empty.insert(empty.end(), store.begin(), store.begin());
    empty.resize(0);
    empty.shrink_to_fit();
    ExpectSame(empty, {}, "empty after operations on nothing");
    EXPECT_TRUE(empty == CSampleStore());

    // The first growth from nothing takes a useful step, not a single sample.
    empty.push_back(1.0f);
    EXPECT_GE(empty.capacity(), CSampleStore::FIRST_CAPACITY);
    // An exact reservation is exact on the heap and whole steps when mapped.
    CSampleStore reserved;
    reserved.reserve(10);
    EXPECT_EQ(reserved.capacity(), 10u);
    reserved.reserve(PAGE + 1);
    EXPECT_GE(reserved.capacity(), PAGE + 1);
    EXPECT_LE(reserved.capacity(), 2 * PAGE);
    ExpectHugePageLayout(reserved, "reserved");
    EXPECT_TRUE(reserved.empty());
}

TEST(SampleStoreTest, GrowsWhereItsNextAddressesAreTaken)
{
    CSampleStore store;
    std::vector<float> reference;
    for (size_t i = 0; i < 2 * PAGE; ++i)
    {
        store.push_back(Pattern(i));
        reference.push_back(Pattern(i));
    }
    ASSERT_TRUE(store.IsMapped());
    // Something else takes the addresses right after the store's memory, so it
    // cannot grow where it is and must move (without losing a sample).
    void* after = store.data() + store.capacity();
    void* blocker = mmap(after, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    const bool blocked = blocker == after;
    const float* before = store.data();
    const size_t target = store.capacity() + 3;
    for (size_t i = store.size(); i < target; ++i)
    {
        store.push_back(Pattern(i));
        reference.push_back(Pattern(i));
    }
    store.resize(store.capacity());
    reference.resize(store.capacity());
    if (blocked)
        EXPECT_NE(store.data(), before) << "the store moved";
    ExpectHugePageLayout(store, "grown by moving");
    ExpectSame(store, reference, "grown by moving");
    if (blocker != MAP_FAILED)
        munmap(blocker, 4096);
}

TEST(SampleStoreTest, MemoryGivenBackServesTheNextStoreWithZerosWhereAsked)
{
    // Stores live and die one after another, as the blocks of documents opened and
    // closed in turn: each new one may take the memory of the last, which still
    // holds that store's samples. Whatever memory it gets, it shows only its own.
    struct Case
    {
        const char* what;
        std::function<void(CSampleStore&, std::vector<float>&)> fill;
    };
    const std::vector<Case> cases = {
        {"zeros by resize",
         [](CSampleStore& s, std::vector<float>& r) {
             s.resize(3 * PAGE);
             r.resize(3 * PAGE);
         }},
        {"a value by resize, then zeros",
         [](CSampleStore& s, std::vector<float>& r) {
             s.resize(2 * PAGE, 5.0f);
             r.resize(2 * PAGE, 5.0f);
             s.resize(3 * PAGE);
             r.resize(3 * PAGE);
         }},
        {"appends, then zeros after growth",
         [](CSampleStore& s, std::vector<float>& r) {
             for (size_t i = 0; i < PAGE + 1; ++i)
             {
                 s.push_back(Pattern(i));
                 r.push_back(Pattern(i));
             }
             s.resize(4 * PAGE);
             r.resize(4 * PAGE);
         }},
        {"an insert of copies of zero",
         [](CSampleStore& s, std::vector<float>& r) {
             s.insert(s.end(), 3 * PAGE, 0.0f);
             r.insert(r.end(), 3 * PAGE, 0.0f);
         }},
    };
    for (const Case& c : cases)
    {
        for (int round = 0; round < 3; ++round)
        {
            {
                CSampleStore previous(4 * PAGE, -7.0f); // memory full of other samples
            }
            CSampleStore store;
            std::vector<float> reference;
            c.fill(store, reference);
            ExpectSame(store, reference, std::string(c.what) + ", round " + std::to_string(round));
            ExpectHugePageLayout(store, c.what);
        }
    }

    // Successive stores start at different places in their huge pages.
    CSampleStore a(PAGE), b(PAGE);
    EXPECT_NE(reinterpret_cast<uintptr_t>(a.data()) % CSampleStore::LARGE_BYTES,
              reinterpret_cast<uintptr_t>(b.data()) % CSampleStore::LARGE_BYTES);
}

// File-backed stores: the spill folder is set for the test and unset afterwards.
namespace
{
class CSpillFolder
{
public:
    // The disk's room rule has a test of its own: here any disk with room will do.
    explicit CSpillFolder(const std::string& folder)
    {
        CSampleStore::SetSpillFolder(folder);
        CSampleStore::SetDiskReserveForTesting(0);
    }
    ~CSpillFolder()
    {
        CSampleStore::SetSpillFolder("");
        CSampleStore::SetDiskReserveForTesting(std::nullopt);
    }
    CSpillFolder(const CSpillFolder&) = delete;
    CSpillFolder& operator=(const CSpillFolder&) = delete;
};


// The resident kB of the mapping that holds `address`, as the kernel counts them.
long MappingRssKb(const void* address)
{
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    const auto at = reinterpret_cast<uintptr_t>(address);
    bool inside = false;
    while (std::getline(smaps, line))
    {
        uintptr_t from = 0, to = 0;
        // Only a mapping's header line starts with its range.
        if (std::sscanf(line.c_str(), "%lx-%lx ", &from, &to) == 2)
            inside = at >= from && at < to;
        else if (inside && line.rfind("Rss:", 0) == 0)
            return std::atol(line.c_str() + 4);
    }
    return -1;
}

// Open descriptors of this process whose file is (or was) in the folder.
int DescriptorsInto(const std::string& folder)
{
    // A file whose store has gone closes when the trimmer's pass that held it ends.
    CSampleStore::AwaitTrimmerPassForTesting();
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    {
        std::error_code ec;
        const std::string target = std::filesystem::read_symlink(entry.path(), ec).string();
        if (!ec && target.rfind(folder + "/", 0) == 0)
            ++n;
    }
    return n;
}

size_t EntriesIn(const std::string& folder)
{
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++n;
    return n;
}

constexpr size_t SPILL = CSampleStore::SPILL_SAMPLES;
} // namespace

TEST(SampleStoreTest, LargeStoresLiveInAFileAndCarryTheirSamplesEverywhere)
{
    CTempDir folder;
    CSpillFolder spill(folder.Str());
    // Grown sample by sample past the threshold and through several steps of the file.
    CPair grown;
    grown.PushBack(SPILL + 3 * (CSampleStore::SPILL_STEP_BYTES / sizeof(float)) + 17, 1.0f);
    ASSERT_TRUE(grown.store.IsFileBacked());
    ExpectSame(grown.store, grown.reference, "grown");
    EXPECT_EQ(EntriesIn(folder.Str()), 0u) << "the file has no name";
    EXPECT_EQ(DescriptorsInto(folder.Str()), 1);
    EXPECT_GE(CSampleStore::SpillBytes(), grown.store.size() * sizeof(float));

    // Small stores stay in memory.
    CSampleStore small(1000, 2.0f);
    EXPECT_FALSE(small.IsFileBacked());
    CSampleStore mapped(CSampleStore::LARGE_SAMPLES, 3.0f);
    EXPECT_FALSE(mapped.IsFileBacked());

    // A copy is a file of its own; the original is untouched by changes to it.
    CSampleStore copy(grown.store);
    EXPECT_TRUE(copy.IsFileBacked());
    EXPECT_NE(copy.data(), grown.store.data());
    copy[5] = -1.0f;
    ExpectSame(grown.store, grown.reference, "after changing the copy");
    copy[5] = grown.reference[5];
    ExpectSame(copy, grown.reference, "copy");
    EXPECT_EQ(DescriptorsInto(folder.Str()), 2);

    // Swaps between a file-backed and an anonymous store, both ways.
    std::vector<float> smallReference(1000, 2.0f);
    copy.swap(small);
    ExpectSame(small, grown.reference, "swapped into the small store");
    ExpectSame(copy, smallReference, "swapped into the file-backed one");
    EXPECT_TRUE(small.IsFileBacked());
    EXPECT_FALSE(copy.IsFileBacked());
    std::swap(small, mapped);
    ExpectSame(mapped, grown.reference, "swapped with the mapped store");
    EXPECT_EQ(small.size(), CSampleStore::LARGE_SAMPLES);
    EXPECT_FALSE(small.IsFileBacked());

    // Moves carry the file; assigning a small store over a backed one gives its file back.
    CSampleStore moved(std::move(mapped));
    ExpectSame(moved, grown.reference, "moved");
    EXPECT_TRUE(moved.IsFileBacked());
    EXPECT_EQ(mapped.size(), 0u);
    moved = copy;
    ExpectSame(moved, smallReference, "copy-assigned over the backed store (keeps its memory)");
    moved = std::move(copy);
    ExpectSame(moved, smallReference, "move-assigned");
    EXPECT_FALSE(moved.IsFileBacked());
    EXPECT_EQ(DescriptorsInto(folder.Str()), 1);

    // Shrinking and the operations that move samples inside the file.
    grown.store.erase(grown.store.begin() + 10, grown.store.begin() + 1000);
    grown.reference.erase(grown.reference.begin() + 10, grown.reference.begin() + 1000);
    grown.store.insert(grown.store.begin() + 3, 500, 9.0f);
    grown.reference.insert(grown.reference.begin() + 3, 500, 9.0f);
    grown.store.resize(SPILL + 5);
    grown.reference.resize(SPILL + 5);
    grown.store.shrink_to_fit();
    EXPECT_TRUE(grown.store.IsFileBacked());
    grown.store.resize(SPILL + 5 * PAGE); // zeros after a shrink of the file
    grown.reference.resize(SPILL + 5 * PAGE);
    ExpectSame(grown.store, grown.reference, "edited, shrunk and grown again");
    grown.store.resize(100);
    grown.reference.resize(100);
    grown.store.shrink_to_fit();
    EXPECT_FALSE(grown.store.IsFileBacked());
    ExpectSame(grown.store, grown.reference, "shrunk back into memory");
    EXPECT_EQ(DescriptorsInto(folder.Str()), 0) << "every file is gone with its store";
}

TEST(SampleStoreTest, AStoreKeptInMemoryNeverTakesAFile)
{
    CTempDir folder;
    CSpillFolder spill(folder.Str());
    const uint64_t before = CSampleStore::SpillBytes();
    struct SCase
    {
        const char* what;
        std::function<void(CSampleStore&, std::vector<float>&)> grow;
    };
    const size_t large = SPILL + 2 * (CSampleStore::SPILL_STEP_BYTES / sizeof(float)) + 11;
    const SCase cases[] = {
        {"pushed back sample by sample",
         [&](CSampleStore& s, std::vector<float>& r) {
             for (size_t i = 0; i < large; ++i)
             {
                 s.push_back(static_cast<float>(i % 977));
                 r.push_back(static_cast<float>(i % 977));
             }
         }},
        {"sized for overwrite at once, then written",
         [&](CSampleStore& s, std::vector<float>& r) {
             s.ResizeForOverwrite(large);
             r.resize(large);
             for (size_t i = 0; i < large; ++i)
                 s[i] = r[i] = static_cast<float>(i % 313) - 5.0f;
         }},
        {"reserved, resized and shrunk to fit",
         [&](CSampleStore& s, std::vector<float>& r) {
             s.reserve(large + 1000);
             s.resize(large, 4.0f);
             r.resize(large, 4.0f);
             s.shrink_to_fit();
         }},
    };
    for (const SCase& c : cases)
    {
        CSampleStore store;
        store.KeepInMemory();
        std::vector<float> reference;
        c.grow(store, reference);
        EXPECT_FALSE(store.IsFileBacked()) << c.what;
        EXPECT_EQ(CSampleStore::SpillBytes(), before) << c.what;
        EXPECT_EQ(DescriptorsInto(folder.Str()), 0) << c.what;
        ExpectSame(store, reference, c.what);
    }

    // A store already in its file comes back into memory with its samples, and stays.
    CPair grown;
    grown.PushBack(large, 1.0f);
    ASSERT_TRUE(grown.store.IsFileBacked());
    grown.store.KeepInMemory();
    EXPECT_FALSE(grown.store.IsFileBacked());
    EXPECT_EQ(DescriptorsInto(folder.Str()), 0);
    ExpectSame(grown.store, grown.reference, "brought back into memory");
    grown.PushBack(CSampleStore::SPILL_STEP_BYTES / sizeof(float), 2.0f);
    EXPECT_FALSE(grown.store.IsFileBacked());
    ExpectSame(grown.store, grown.reference, "grown further in memory");
}

TEST(SampleStoreTest, TrimmedPagesGoBackToTheSystemAndReadBackExactly)
{
    CTempDir folder;
    CSpillFolder spill(folder.Str());
    constexpr size_t samples = size_t{64} << 20 >> 2; // 64 MiB of samples
    // Held before the store grows: a pass would otherwise give its first pages back
    // while they are being written.
    CSampleStore::PauseTrimmerForTesting(true);
    CSampleStore store;
    store.ResizeForOverwrite(samples);
    ASSERT_TRUE(store.IsFileBacked());
    for (size_t i = 0; i < samples; ++i)
        store[i] = Pattern(i, 0.5f);
    const long written = MappingRssKb(store.data());
    const long fileBefore = ProcessStatusKb("RssFile");
    CSampleStore::TrimResident();
    const long trimmed = MappingRssKb(store.data());
    const long fileAfter = ProcessStatusKb("RssFile");
    // The kernel may take written pages back by itself (short of memory, or, as on the
    // virtual machines here, paging out what it sees unused for some seconds while the
    // test runs slowly on busy cores): what the trim gave back then cannot be told
    // apart, only that it leaves no more than the tail.
    const bool kept = written >= 64L * 1024;
    if (!kept)
        std::printf("the kernel kept %ld kB of the 65536 kB written: the trim's share is not measured\n", written);
    // All but the kept tail (4 MiB) leaves the process.
    EXPECT_LE(trimmed, 4L * 1024 + 64);
    if (kept)
        EXPECT_GE(fileBefore - fileAfter, 59L * 1024) << "RssFile " << fileBefore << " kB, then " << fileAfter;

    // Read back through the store, from its start, as a chart scrolled back would:
    // the pages come back with their samples.
    size_t wrong = 0;
    for (size_t i = 0; i < samples; ++i)
        wrong += store[i] != Pattern(i, 0.5f);
    EXPECT_EQ(wrong, 0u);
    if (kept)
        EXPECT_GE(MappingRssKb(store.data()), 64L * 1024);
    CSampleStore::PauseTrimmerForTesting(false);
    // Trimmed again while this thread writes at the end and another reads the start.
    std::atomic<bool> done{false};
    std::thread reader([&] {
        size_t bad = 0;
        while (!done.load())
            for (size_t i = 0; i < samples / 4; i += 997)
                bad += store.data()[i] != Pattern(i, 0.5f);
        EXPECT_EQ(bad, 0u);
    });
    for (int round = 0; round < 20; ++round)
    {
        CSampleStore::TrimResident();
        for (size_t i = samples - 1024 * 1024; i < samples; ++i)
            store[i] = Pattern(i, 0.5f + static_cast<float>(round));
    }
    done = true;
    reader.join();
    for (size_t i = 0; i < samples; ++i)
        wrong += store[i] != Pattern(i, i >= samples - 1024 * 1024 ? 19.5f : 0.5f);
    EXPECT_EQ(wrong, 0u);
}

// Room for a file-backed store taken while it holds little (a recording's reserve)
// is memory until the store holds more than 2 MiB: a short recording's channel pays
// no file pages. Then the store moves into its file with its samples and its room,
// and the file's pages that its writer has not reached are not read ahead into
// memory (zeros, a read-ahead window of them, 8 MiB on some machines). After a
// trimmer pass writing goes on; every sample reads back, through each way of growing.
TEST(SampleStoreTest, AYoungStoreIsMemoryThenItsFileReadsNothingAhead)
{
    CTempDir folder;
    CSpillFolder spill(folder.Str());
    CSampleStore::PauseTrimmerForTesting(true);
    constexpr size_t reserved = size_t{24} << 20 >> 2; // a 60 s reserve at 100 kHz
    constexpr size_t young = size_t{2} << 20 >> 2;
    const uint64_t filesBefore = CSampleStore::SpillBytes();
    struct SCase
    {
        const char* what;
        bool pushed; // sample by sample, else in runs written after ResizeForOverwrite
    };
    for (const SCase c : {SCase{"runs", false}, SCase{"pushed", true}})
    {
        SCOPED_TRACE(c.what);
        CSampleStore store;
        store.reserve(reserved);
        EXPECT_GE(store.capacity(), reserved);
        EXPECT_FALSE(store.IsFileBacked());
        auto writeTo = [&](size_t to) {
            if (c.pushed)
                for (size_t i = store.size(); i < to; ++i)
                    store.push_back(Pattern(i, 0.25f));
            else
            {
                const size_t from = store.size();
                store.ResizeForOverwrite(to);
                for (size_t i = from; i < to; ++i)
                    store[i] = Pattern(i, 0.25f);
            }
        };
        writeTo(young);
        EXPECT_FALSE(store.IsFileBacked());
        EXPECT_EQ(filesBefore, CSampleStore::SpillBytes());
        constexpr size_t second = size_t{6} << 20 >> 2;
        writeTo(second);
        ASSERT_TRUE(store.IsFileBacked());
        EXPECT_GE(store.capacity(), reserved);
        // The file's page-cache pages beyond what was written, up to 16 MiB.
        const long pageBytes = sysconf(_SC_PAGESIZE);
        const size_t from = second * sizeof(float) + static_cast<size_t>(pageBytes);
        const size_t length = (size_t{16} << 20) - from;
        std::vector<unsigned char> resident(length / static_cast<size_t>(pageBytes));
        ASSERT_EQ(0, mincore(reinterpret_cast<char*>(store.data()) + from, length, resident.data()));
        size_t ahead = 0;
        for (unsigned char r : resident)
            ahead += r & 1;
        // A fault may map its neighbours (at most 16 pages, 64 kB); nothing further.
        EXPECT_LE(ahead, 16u) << ahead << " pages beyond the writer are in memory";
        CSampleStore::TrimResident();
        writeTo(2 * second);
        size_t wrong = 0;
        for (size_t i = 0; i < 2 * second; ++i)
            wrong += store[i] != Pattern(i, 0.25f);
        EXPECT_EQ(wrong, 0u);
    }
    CSampleStore::PauseTrimmerForTesting(false);
}

TEST(SampleStoreTest, StoresStayInMemoryWhereNoFileCanBeMade)
{
    CTempDir logFolder;
    const std::string log = logFolder.Str() + "/log.txt";
    SetDiagnosticLogPath(log);
    const std::string notAFolder = logFolder.Str() + "/plain";
    std::ofstream(notAFolder) << "x";
    struct Case
    {
        const char* what;
        std::string folder;
    };
    const std::vector<Case> cases = {
        {"no such folder", logFolder.Str() + "/absent"},
        {"a plain file", notAFolder},
    };
    for (const Case& c : cases)
    {
        CSpillFolder spill(c.folder);
        CPair pair;
        pair.PushBack(SPILL + 10, 4.0f);
        EXPECT_FALSE(pair.store.IsFileBacked()) << c.what;
        ExpectSame(pair.store, pair.reference, c.what);
    }
    SetDiagnosticLogPath("");
    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Samples stay in memory: cannot create a file in " + logFolder.Str() + "/absent"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(notAFolder), std::string::npos) << text;

    // A disk that refuses to grow the file (a file-size limit stands for a full disk):
    // the samples move into memory, whole.
    CTempDir folder;
    CSpillFolder spill(folder.Str());
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old;
    limited.rlim_cur = CSampleStore::SPILL_BYTES + CSampleStore::SPILL_STEP_BYTES;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    CPair pair;
    pair.PushBack(SPILL + 10, 6.0f);
    const bool backed = pair.store.IsFileBacked();
    pair.PushBack(3 * (CSampleStore::SPILL_STEP_BYTES / sizeof(float)), 7.0f);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(backed);
    EXPECT_FALSE(pair.store.IsFileBacked());
    ExpectSame(pair.store, pair.reference, "moved into memory when the file could not grow");
    EXPECT_EQ(DescriptorsInto(folder.Str()), 0);
}

// The stores' files leave the disk's last room to the recording's buffer files, on a
// disk that really fills (a tmpfs; where none can be mounted, a reserve set for the
// test stands for it): a store whose file would take that room gives its file back
// at its next growth and goes on in memory, whole; a new store stays in memory; and
// the buffer files can then take every byte the disk has.
TEST(SampleStoreTest, StoresLeaveTheDisksLastRoomToTheBufferFiles)
{
    constexpr uint64_t MIB = uint64_t{1} << 20;
    const uint64_t step = CSampleStore::SPILL_STEP_BYTES;
    CSmallDisk disk(CSampleStore::SPILL_DISK_RESERVE_BYTES + 64 * MIB);
    disk.Lift();
    CSpillFolder spill(disk.Str());
    // The rule itself on the mounted disk; a reserve of none where it stands in.
    CSampleStore::SetDiskReserveForTesting(disk.IsMounted() ? std::nullopt : std::optional<uint64_t>(0));

    CPair pair;
    pair.PushBack(SPILL + 10, 1.0f);
    ASSERT_TRUE(pair.store.IsFileBacked()) << "64 MiB above the reserve";

    // The recording's buffer files take the disk down to 8 MiB above the reserve.
    const std::string buffer = disk.Str() + "/buffer.dat";
    if (disk.IsMounted())
    {
        const uint64_t take = disk.Free() - CSampleStore::SPILL_DISK_RESERVE_BYTES - 8 * MIB;
        std::ofstream(buffer, std::ios::binary) << std::string(take, 'b');
        ASSERT_EQ(disk.Free(), CSampleStore::SPILL_DISK_RESERVE_BYTES + 8 * MIB);
    }
    else
        CSampleStore::SetDiskReserveForTesting(UINT64_MAX / 2);
    const uint64_t freeBefore = disk.Free();

    // Its next step would take the reserve: the store moves into memory and its file goes.
    pair.PushBack(step / sizeof(float), 2.0f);
    EXPECT_FALSE(pair.store.IsFileBacked());
    ExpectSame(pair.store, pair.reference, "moved into memory, whole");
    EXPECT_EQ(DescriptorsInto(disk.Str()), 0);
    EXPECT_EQ(CSampleStore::SpillBytes(), 0u);
    if (disk.IsMounted())
    {
        EXPECT_GE(disk.Free(), freeBefore + step) << "the file's room came back";
        const uint64_t take = disk.Free() - CSampleStore::SPILL_DISK_RESERVE_BYTES - 8 * MIB;
        std::ofstream(disk.Str() + "/buffer2.dat", std::ios::binary) << std::string(take, 'c');
    }
    CSampleStore other(SPILL + 10, 3.0f);
    EXPECT_FALSE(other.IsFileBacked()) << "a new store stays in memory";

    if (disk.IsMounted())
    {
        // The buffer files take what is left, to the last byte.
        std::ofstream more(disk.Str() + "/more.dat", std::ios::binary);
        const std::string piece(MIB, 'm');
        while (more.write(piece.data(), static_cast<std::streamsize>(piece.size())))
        {
        }
        more.close();
        EXPECT_LT(disk.Free(), MIB);
        EXPECT_FALSE(pair.store.IsFileBacked());
        ExpectSame(pair.store, pair.reference, "untouched by the full disk");
    }
}

// Once the disk's reserve is reached (the trimmer's look at the disk) or a buffer
// file there fails, every store's file on that disk goes at once, not at the
// store's next step: a store being appended to moves into memory within
// LEAVE_CHECK_SAMPLES, one nothing grows when its owner asks, both whole; their
// room is back on the disk, no new store takes a file there until the spill folder
// is set again (a new recording), and then one does. On a disk that really fills
// (a tmpfs; where none can be mounted, a reserve set for the test stands for it).
TEST(SampleStoreTest, EveryStoresFileGoesAtOnceWhenTheDiskIsTheBufferFiles)
{
    constexpr uint64_t MIB = uint64_t{1} << 20;
    const uint64_t reserve = CSampleStore::SPILL_DISK_RESERVE_BYTES;
    for (const bool bufferFileFailed : {false, true})
    {
        SCOPED_TRACE(bufferFileFailed ? "a buffer file failed" : "the reserve is reached");
        CSmallDisk disk(reserve + 96 * MIB);
        disk.Lift();
        CSpillFolder spill(disk.Str());
        CSampleStore::SetDiskReserveForTesting(disk.IsMounted() ? std::nullopt : std::optional<uint64_t>(0));
        CSampleStore::PauseTrimmerForTesting(true);

        CPair growing, idle;
        growing.PushBack(SPILL + 10, 1.0f);
        idle.PushBack(SPILL + 10, 2.0f);
        ASSERT_TRUE(growing.store.IsFileBacked());
        ASSERT_TRUE(idle.store.IsFileBacked());
        const uint64_t held = CSampleStore::SpillBytes();
        ASSERT_GE(held, 2 * SPILL * sizeof(float));
        // What follows stays far inside the room the growing store's file has.
        ASSERT_GT(growing.store.capacity() - growing.store.size(), 4 * CSampleStore::LEAVE_CHECK_SAMPLES);

        // The recording's buffer files take the disk down to a MiB under the reserve
        // (to its last page when one of them fails).
        const std::string buffer = disk.Str() + "/buffer.dat";
        if (disk.IsMounted())
        {
            const uint64_t take = bufferFileFailed ? disk.Free() : disk.Free() - reserve + MIB;
            std::ofstream out(buffer, std::ios::binary);
            const std::string piece(MIB, 'b');
            for (uint64_t n = 0; n < take && out.write(piece.data(), static_cast<std::streamsize>(std::min<uint64_t>(MIB, take - n)));)
                n += MIB;
            out.close();
            ASSERT_LT(disk.Free(), reserve);
        }
        else if (!bufferFileFailed)
            CSampleStore::SetDiskReserveForTesting(UINT64_MAX / 2);
        const uint64_t freeBefore = disk.Free();
        const uint64_t requests = CSampleStore::LeaveRequests();
        if (bufferFileFailed)
            CSampleStore::LeaveFilesOnDiskOf(buffer);   // as the buffer file's writer does
        else
            CSampleStore::TrimResident();               // one pass of the trimmer
        EXPECT_GT(CSampleStore::LeaveRequests(), requests);

        growing.PushBack(CSampleStore::LEAVE_CHECK_SAMPLES + 1, 3.0f);
        EXPECT_FALSE(growing.store.IsFileBacked()) << "within the check's stride, not at the next step";
        ExpectSame(growing.store, growing.reference, "the growing store, moved into memory");
        EXPECT_TRUE(idle.store.IsFileBacked()) << "nothing touched it yet";
        idle.store.LeaveFileIfAsked();
        EXPECT_FALSE(idle.store.IsFileBacked());
        ExpectSame(idle.store, idle.reference, "the idle store, moved into memory");
        EXPECT_EQ(CSampleStore::SpillBytes(), 0u);
        EXPECT_EQ(DescriptorsInto(disk.Str()), 0);
        if (disk.IsMounted())
            EXPECT_GE(disk.Free(), freeBefore + held) << "their room is the buffer files' now";

        CSampleStore later(SPILL + 10, 4.0f);
        EXPECT_FALSE(later.IsFileBacked()) << "no new file on that disk";
        // A new recording looks at the disk afresh: with room again, a file.
        std::filesystem::remove(buffer);
        CSampleStore::SetDiskReserveForTesting(disk.IsMounted() ? std::nullopt : std::optional<uint64_t>(0));
        CSampleStore::SetSpillFolder(disk.Str());
        CSampleStore fresh(SPILL + 10, 5.0f);
        EXPECT_TRUE(fresh.IsFileBacked());
        CSampleStore::PauseTrimmerForTesting(false);
    }
}

// Run only by the next test, in a process of its own that is killed holding a store.
TEST(SampleStoreTest, DISABLED_HoldsAFileBackedStoreUntilKilled)
{
    const char* folder = std::getenv("VGF_TEST_SPILL_FOLDER");
    ASSERT_NE(folder, nullptr);
    CSampleStore::SetSpillFolder(folder);
    CSampleStore::SetDiskReserveForTesting(0);
    CSampleStore store(SPILL * 2, 1.0f);
    ASSERT_TRUE(store.IsFileBacked());
    std::ofstream(std::string(folder) + "/../ready") << "ready";
    raise(SIGKILL);
}

TEST(SampleStoreTest, AKilledProcessLeavesNothingInTheSpillFolder)
{
    CTempDir top;
    const std::string folder = top.Str() + "/spill";
    std::filesystem::create_directory(folder);
    std::string env = "VGF_TEST_SPILL_FOLDER=" + folder;
    std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=SampleStoreTest.DISABLED_HoldsAFileBackedStoreUntilKilled";
    std::string disabled = "--gtest_also_run_disabled_tests";
    char* argv[] = {exe.data(), filter.data(), disabled.data(), nullptr};
    // The child runs its one test whatever share of the tests this process runs.
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e)
    {
        const std::string_view entry(*e);
        if (!entry.starts_with("GTEST_TOTAL_SHARDS=") && !entry.starts_with("GTEST_SHARD_INDEX=") &&
            !entry.starts_with("GTEST_OUTPUT="))
            envp.push_back(*e);
    }
    envp.push_back(env.data());
    envp.push_back(nullptr);
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, exe.c_str(), nullptr, nullptr, argv, envp.data()), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    EXPECT_TRUE(std::filesystem::exists(top.Str() + "/ready")) << "the child made its store";
    EXPECT_EQ(EntriesIn(folder), 0u);
}

}  // namespace SampleStoreTestFile
