// The names a batch import gives its data files: the output repeats the source
// tree, files that share a stem are told apart by their extension, nothing that
// exists is named again, and only text files of searchable folders are taken.
#include "data/BatchImportPlan.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace BatchImportPlanTestFile
{

namespace
{
namespace fs = std::filesystem;

void BatchPlanTouch(const fs::path& path)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "1\n";
}

wxString W(const fs::path& path)
{
    return wxString::FromUTF8(path.string());
}
} // namespace

TEST(BatchImportPlanTest, TreeIsRepeatedAndClashingStemsKeepTheirExtension)
{
    CTempDir dir;
    const fs::path in = dir.Path() / "in";
    const fs::path out = dir.Path() / "out";
    for (const char* name : {"a.txt", "a.csv", "b.TXT", "c.dat", "noext", ".txt", "sub/a.txt", "sub/deep/d.Csv",
                             "run.1/e.txt", ".hidden/f.txt"})
        BatchPlanTouch(in / name);
    fs::create_directories(in / "empty");
    fs::create_directory_symlink(in / "sub", in / "loop");

    const std::vector<SBatchImportFile> plan = PlanBatchImport(W(in), W(out));
    // Each folder's files in name order, then its subfolders; ".hidden" and
    // "run.1" hold a dot and are not searched, the link is not followed.
    const std::vector<std::pair<fs::path, fs::path>> expected = {
        {in / "a.csv", out / "a_csv"},
        {in / "a.txt", out / "a_txt"},
        {in / "b.TXT", out / "b"},
        {in / "sub" / "a.txt", out / "sub" / "a"},
        {in / "sub" / "deep" / "d.Csv", out / "sub" / "deep" / "d"},
    };
    ASSERT_EQ(plan.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(plan[i].source, W(expected[i].first)) << i;
        EXPECT_EQ(plan[i].target_base, W(expected[i].second)) << i;
    }
    // Nothing is written while planning.
    EXPECT_FALSE(fs::exists(out));

    EXPECT_TRUE(PlanBatchImport(W(dir.Path() / "absent"), W(out)).empty());
    EXPECT_TRUE(PlanBatchImport(W(in / "a.txt"), W(out)).empty()) << "a file is no folder";
}

TEST(BatchImportPlanTest, ExistingDataFilesAreNeverNamedAgain)
{
    CTempDir dir;
    const fs::path base = dir.Path() / "a";
    struct Case
    {
        std::vector<std::string> existing;
        std::string expected;
    } cases[] = {
        {{}, "a.kymdata"},
        {{"a.kymdata"}, "a (2).kymdata"},
        {{"a.kymdata", "a (2).kymdata"}, "a (3).kymdata"},
        {{"a.kymdata", "a (3).kymdata"}, "a (2).kymdata"},
    };
    for (const Case& c : cases)
    {
        for (const auto& entry : fs::directory_iterator(dir.Path()))
            fs::remove_all(entry.path());
        for (const std::string& name : c.existing)
            BatchPlanTouch(dir.Path() / name);
        EXPECT_EQ(FreeDataFilePath(W(base)), W(dir.Path() / c.expected)) << c.expected;
    }
    // A folder or a dangling link of that name counts as taken too.
    for (const auto& entry : fs::directory_iterator(dir.Path()))
        fs::remove_all(entry.path());
    fs::create_directory(dir.Path() / "a.kymdata");
    fs::create_symlink(dir.Path() / "nowhere", dir.Path() / "a (2).kymdata");
    EXPECT_EQ(FreeDataFilePath(W(base)), W(dir.Path() / "a (3).kymdata"));
    EXPECT_TRUE(FreeDataFilePath(wxString()).empty());
}

}  // namespace BatchImportPlanTestFile
