// The fuzzing machinery itself: member bundles split as documented, containers
// built with the bytes, names and checksum comment an independent zip reader
// finds, the outside-write checks that end the run, and a mutator that gives
// the same mutants from the same seed.
#include "FuzzSupport.h"
#include "replay/Mutator.h"

#include "support/IndependentZipReader.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace fs = std::filesystem;
using vgf::fuzz::CFuzzFolder;
using vgf::fuzz::CMembers;

namespace
{
// Text ahead of any separator comes back under the name "first.txt", so the rows below can tell an
// unnamed leading member from a named one.
CMembers Split(const std::string& text)
{
    return vgf::fuzz::SplitBundle(reinterpret_cast<const uint8_t*>(text.data()), text.size(), "first.txt");
}

void Touch(const fs::path& path)
{
    // The unnamed stream closes at the end of the statement, so the file is on disk before the
    // caller's next line.
    std::ofstream(path) << "x";
}
} // namespace

TEST(FuzzBundleTest, SplitsAtSeparatorLinesOnly)
{
    struct Row
    {
        const char* what;
        std::string text;
        CMembers expected;
    };
    // The line end in front of a separator belongs to the separator: "head\n@@ a" gives "head",
    // and "@@ a\n\n@@ b" leaves a empty. A line end with no separator after it stays, as in
    // "keys\r\n".
    const Row rows[] = {
        {"empty", "", {}},
        {"no separator: one member of the first name", "a\r\nb", {{"first.txt", "a\r\nb"}}},
        {"one member", "@@ Views.txt\nkeys\r\n", {{"Views.txt", "keys\r\n"}}},
        {"bytes before the first separator, CR LF after a name",
         "head\n@@ a\r\nx\n@@ b\ny",
         {{"first.txt", "head"}, {"a", "x"}, {"b", "y"}}},
        {"a name without a line end", "@@ a", {{"a", ""}}},
        {"empty members", "@@ a\n\n@@ b\n", {{"a", ""}, {"b", ""}}},
        {"a separator inside a line is text", "x@@ a\n", {{"first.txt", "x@@ a\n"}}},
        {"names keep their bytes", "@@ Media/../\xff\nz", {{"Media/../\xff", "z"}}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(Split(row.text), row.expected);
    }
}

TEST(FuzzBundleTest, JoinThenSplitGivesTheMembersBack)
{
    // The length 3 keeps the bytes after the NUL, which a plain literal would lose. The first
    // member ends in a line end of its own, which has to survive beside the one that the next
    // separator takes.
    const CMembers members = {{"Views.txt", "a\r\nb\r\n"}, {"blk0/CH000.dat", std::string("\0\x01\n", 3)}, {"e", ""}};
    EXPECT_EQ(Split(vgf::fuzz::JoinBundle(members)), members);
}

TEST(FuzzBundleTest, ZipHoldsTheBytesNamesAndCrcTotalAnIndependentReaderFinds)
{
    vgf::fuzz::Init();
    CTempDir dir;
    // CRC-32 of "123456789" is the polynomial's published check value, CBF43926.
    const CMembers members = {{"check.txt", "123456789"}, {"empty.txt", ""}};
    const fs::path path = dir.Path() / "bundle.zip";
    const std::string zip = vgf::fuzz::ZipOf(members);
    std::ofstream(path, std::ios::binary).write(zip.data(), static_cast<std::streamsize>(zip.size()));
    const independent_zip::CArchive archive = independent_zip::ReadWithPython(path, dir.Path());
    ASSERT_TRUE(archive.read) << archive.error;
    ASSERT_EQ(archive.members.size(), 2u);
    EXPECT_EQ(archive.members[0].name, "check.txt");
    EXPECT_EQ(archive.members[0].bytes, "123456789");
    EXPECT_EQ(archive.members[0].crc, 0xCBF43926u);
    EXPECT_EQ(archive.members[1].bytes, "");
    // The comment holds the checksum total in decimal: 0xCBF43926 is 3421780262, and the empty
    // member's CRC-32 of 0 changes nothing.
    EXPECT_EQ(archive.comment, "3421780262");
}

TEST(FuzzBundleTest, InflatedSizeIsCountedAcrossMembers)
{
    vgf::fuzz::Init();
    // Runs of one digit pack into far fewer bytes than they inflate to, so the limits below can
    // only be met by counting output. The two members total 12000: that goes beyond 11999 but not
    // beyond 12000, and neither member alone would pass the first limit.
    const std::string zip = vgf::fuzz::ZipOf({{"a", std::string(6000, '0')}, {"b", std::string(6000, '1')}});
    const auto* data = reinterpret_cast<const uint8_t*>(zip.data());
    EXPECT_TRUE(vgf::fuzz::InflatesBeyond(data, zip.size(), 11999));
    EXPECT_FALSE(vgf::fuzz::InflatesBeyond(data, zip.size(), 12000));
}

TEST(FuzzFolderDeathTest, AWriteOutsideTheReadersFolderEndsTheRun)
{
    // The child of each row is forked from this process and shares its folder:
    // what it wrote is removed here, and the check passes again.
    vgf::fuzz::Init();
    CFuzzFolder& folder = CFuzzFolder::Get();
    struct Row
    {
        const char* what;
        fs::path relativeToWork;
        std::vector<std::string> allowed;
    };
    const Row rows[] = {
        {"one level up, beside the work folder", "../escaped.txt", {}},
        {"three levels up, near the root", "../../../escaped.txt", {}},
        {"in the work folder but outside the allowed sub-folder", "elsewhere.txt", {"blocks"}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        const fs::path path = folder.Work() / row.relativeToWork;
        // A row without allowed sub-folders skips the first check, so there the death must come
        // from CheckNothingOutside.
        EXPECT_DEATH(
            {
                Touch(path);
                if (!row.allowed.empty())
                    folder.CheckWritesOnlyIn(row.allowed);
                folder.CheckNothingOutside();
            },
            "FUZZ FAULT");
        // The removal returns true only if the file existed, which proves that the child did write
        // it before it ended.
        EXPECT_TRUE(fs::remove(path));
        folder.CheckWritesOnlyIn({"blocks"});
        folder.CheckNothingOutside();
    }
}

TEST(FuzzFolderTest, WritesInsideTheAllowedFoldersPassAndAreCleaned)
{
    vgf::fuzz::Init();
    CFuzzFolder& folder = CFuzzFolder::Get();
    fs::create_directories(folder.Work() / "blocks" / "blk0");
    Touch(folder.Work() / "blocks" / "blk0" / "CH000.dat");
    // A file in the input folder does not count as a stray write, though only "blocks" is allowed.
    folder.WriteInput("in.kymdata", std::string("PK"));
    folder.CheckWritesOnlyIn({"blocks"});
    folder.CheckNothingOutside();
    // Cleaning empties both folders but has to leave them in place: is_empty throws for a path
    // that does not exist.
    folder.Clean();
    EXPECT_TRUE(fs::is_empty(folder.Work()));
    EXPECT_TRUE(fs::is_empty(folder.Input()));
}

TEST(FuzzMutatorTest, TheSameSeedGivesTheSameBoundedMutants)
{
    const std::string input = "NUM_VIEWS 12\r\nSPEED 1000\r\n" + std::string("\x00\x01\x02\x03", 4);
    const std::string partner = "BEGIN\r\n42\r\nEND\r\n";
    // Input and partner together are 46 bytes, so the limit of 64 only matters once a mutation
    // repeats or inserts text.
    CMutator first(7, 64), second(7, 64), other(8, 64);
    int changed = 0, differentSeed = 0;
    for (int n = 0; n < 500; ++n)
    {
        // Each mutator is called once per round, which keeps the random states of first and second
        // in step; an extra call to one would make every later comparison meaningless.
        const std::string a = first.Mutate(input, partner);
        ASSERT_EQ(a, second.Mutate(input, partner)) << "mutant " << n;
        EXPECT_LE(a.size(), 64u);
        changed += a != input;
        differentSeed += a != other.Mutate(input, partner);
    }
    // Almost every mutant differs from its input and from another seed's.
    EXPECT_GT(changed, 450);
    EXPECT_GT(differentSeed, 450);
}
