// The include lines of the base library keep to its floors: a file includes
// headers of its own folder and of the floors on the levels below it, as
// kymBase/floors.txt lists them (the same list from which the build makes one
// library per floor). The application keeps to its own floors in the same way
// (Vellograf/floors.txt), with the whole base library beneath its ground. The
// check is tried first on small trees made here, each with one kind of fault,
// so that a check that sees nothing cannot pass.
#include "support/TempDir.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace FloorIncludesTestFile
{
namespace fs = std::filesystem;

// Folder name to level (0 the ground), from the text of floors.txt: one level a
// line, its folders separated by blanks; lines that do not start with a
// lower-case letter are comments.
std::map<std::string, int> ReadFloors(std::istream& in)
{
    std::map<std::string, int> levels;
    int level = 0;
    for (std::string line; std::getline(in, line);)
    {
        if (line.empty() || line[0] < 'a' || line[0] > 'z')
            continue;
        std::istringstream words(line);
        for (std::string folder; words >> folder;)
            levels[folder] = level;
        ++level;
    }
    return levels;
}

// Folder name to its group, for the folders that floors.txt joins with '+' into
// one word ("analysis+mainwin"): they share a level and may include each other,
// a knot still to be untied. A folder alone in its word is in no group.
std::map<std::string, std::string> ReadGroups(std::istream& in)
{
    std::map<std::string, std::string> groups;
    for (std::string line; std::getline(in, line);)
    {
        if (line.empty() || line[0] < 'a' || line[0] > 'z')
            continue;
        std::istringstream words(line);
        for (std::string word; words >> word;)
            if (word.find('+') != std::string::npos)
                for (size_t start = 0; start <= word.size();)
                {
                    const size_t plus = std::min(word.find('+', start), word.size());
                    groups[word.substr(start, plus - start)] = word;
                    start = plus + 1;
                }
    }
    return groups;
}

// ReadFloors with the members of each group given their own names.
std::map<std::string, int> ReadFloorsAndGroups(std::istream& in, std::map<std::string, std::string>& groups)
{
    std::stringstream text;
    text << in.rdbuf();
    std::string spread = text.str();
    for (char& c : spread)
        if (c == '+')
            c = ' ';
    std::istringstream words(spread);
    std::map<std::string, int> levels = ReadFloors(words);
    std::istringstream again(text.str());
    groups = ReadGroups(again);
    return levels;
}

bool HasSources(const fs::path& folder)
{
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        if (entry.path().extension() == ".h" || entry.path().extension() == ".cpp")
            return true;
    return false;
}

// Every include line of the tree under `root` that breaks the floors, one
// message each; also every folder of the tree with sources that has no floor.
// With a `below` tree (the base library under the application), an include
// that names no header of `root` but one of `below` reaches under the ground.
std::vector<std::string> FloorFaults(const fs::path& root, const std::map<std::string, int>& levels,
                                     const std::map<std::string, std::string>& groups = {},
                                     const fs::path& below = {})
{
    std::vector<std::string> faults;
    for (const fs::directory_entry& folder : fs::directory_iterator(root))
        if (folder.is_directory() && !levels.contains(folder.path().filename().string()) && HasSources(folder.path()))
            faults.push_back(folder.path().filename().string() + "/ has no floor in floors.txt");

    static const std::regex include(R"(^\s*#\s*include\s*"([^"]*)\")");
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root))
    {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp"))
            continue;
        const fs::path relative = fs::relative(entry.path(), root);
        const std::string from = relative.begin()->string();
        const auto fromLevel = levels.find(from);
        if (fromLevel == levels.end())
            continue; // reported above
        std::ifstream file(entry.path());
        int number = 0;
        for (std::string line; std::getline(file, line);)
        {
            ++number;
            std::smatch match;
            if (!std::regex_search(line, match, include))
                continue;
            const std::string target = match[1];
            const std::string where = relative.string() + ":" + std::to_string(number) + " includes \"" + target + "\"";
            const size_t slash = target.find('/');
            if (slash == std::string::npos)
                continue; // a library's own header ("edflib.h")
            const std::string to = target.substr(0, slash);
            if (!below.empty() && !fs::exists(root / target))
            {
                if (!fs::exists(below / target))
                    faults.push_back(where + ": no such header here nor below");
                continue;
            }
            const auto toLevel = levels.find(to);
            const auto fromGroup = groups.find(from);
            const bool knotted = fromGroup != groups.end() && groups.contains(to) && groups.at(to) == fromGroup->second;
            if (toLevel == levels.end())
                faults.push_back(where + ": not a floor of the base library");
            else if (to != from && toLevel->second >= fromLevel->second && !knotted)
                faults.push_back(where + ": " + to + " is not below " + from);
        }
    }
    return faults;
}

void Write(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

TEST(FloorIncludesTest, CheckFindsEachKindOfFault)
{
    std::istringstream floors("# comment\nground\nleft right\ntop\n");
    const std::map<std::string, int> levels = ReadFloors(floors);
    ASSERT_EQ(levels, (std::map<std::string, int>{{"ground", 0}, {"left", 1}, {"right", 1}, {"top", 2}}));

    struct Case
    {
        const char* file;
        const char* text;
        size_t faults;
    };
    const Case cases[] = {
        {"left/A.cpp", "#include \"left/A.h\"\n#include \"ground/G.h\"\n", 0}, // own floor and below
        {"top/T.h", "#include \"left/A.h\"\n#include \"right/B.h\"\n#include <vector>\n", 0},
        {"top/T.cpp", "#include \"edflib.h\"\n// #include \"top/../x.h\" in a comment\n", 0},
        {"ground/G.cpp", "#include \"left/A.h\"\n", 1},                 // upward
        {"left/A.cpp", "  #  include \"right/B.h\"\n", 1},              // sideways, odd spacing
        {"left/sub/A.cpp", "#include \"top/T.h\"\n", 1},                // from a subfolder
        {"right/B.cpp", "#include \"document/VgfDocument.h\"\n", 1},    // the application
        {"right/B.cpp", "#include \"../top/T.h\"\n", 1},                // around the floors
        {"attic/Old.cpp", "#include \"ground/G.h\"\n", 1},              // a folder without a floor
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.file) + ": " + c.text);
        CTempDir dir;
        for (const char* folder : {"ground", "left", "right", "top"})
            fs::create_directories(dir.Path() / folder);
        Write(dir.Path() / c.file, c.text);
        const std::vector<std::string> faults = FloorFaults(dir.Path(), levels);
        EXPECT_EQ(faults.size(), c.faults) << (faults.empty() ? std::string() : faults.front());
    }
}

TEST(FloorIncludesTest, NoIncludeOfTheBaseLibraryRunsUpward)
{
    const fs::path base = fs::path(FixturesFolder()) / ".." / ".." / "kymBase";
    std::ifstream floors(base / "floors.txt");
    ASSERT_TRUE(floors) << base / "floors.txt";
    const std::map<std::string, int> levels = ReadFloors(floors);
    ASSERT_TRUE(levels.contains("foundation"));
    EXPECT_EQ(levels.at("foundation"), 0);

    std::string report;
    for (const std::string& fault : FloorFaults(base, levels))
        report += fault + "\n";
    EXPECT_TRUE(report.empty()) << report;
}

TEST(FloorIncludesTest, CheckKnowsGroupsAndTheBaseBelow)
{
    std::istringstream floors("ground\nleft+right middle\ntop\n");
    std::map<std::string, std::string> groups;
    const std::map<std::string, int> levels = ReadFloorsAndGroups(floors, groups);
    ASSERT_EQ(levels, (std::map<std::string, int>{{"ground", 0}, {"left", 1}, {"right", 1}, {"middle", 1}, {"top", 2}}));
    ASSERT_EQ(groups, (std::map<std::string, std::string>{{"left", "left+right"}, {"right", "left+right"}}));

    struct Case
    {
        const char* file;
        const char* text;
        size_t faults;
    };
    const Case cases[] = {
        {"left/A.cpp", "#include \"right/B.h\"\n", 0},               // within the group
        {"right/B.cpp", "#include \"left/A.h\"\n", 0},
        {"left/A.cpp", "#include \"middle/M.h\"\n", 1},              // beside the group
        {"middle/M.cpp", "#include \"left/A.h\"\n", 1},
        {"ground/G.cpp", "#include \"right/B.h\"\n", 1},             // up into the group
        {"ground/G.cpp", "#include \"base/Low.h\"\n", 0},            // the base below
        {"ground/G.cpp", "#include \"left/Low.h\"\n", 0},            // a base folder of the same name
        {"top/T.cpp", "#include \"left/Gone.h\"\n", 1},              // neither here nor below
        {"help/Tips.txt", "no sources", 0},                           // a folder without sources
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.file) + ": " + c.text);
        CTempDir dir;
        const fs::path app = dir.Path() / "app";
        const fs::path base = dir.Path() / "base";
        for (const char* folder : {"ground", "left", "right", "middle", "top"})
            Write(app / folder / "Here.h", "");
        for (const char* header : {"left/A.h", "right/B.h", "middle/M.h"})
            Write(app / header, "");
        Write(base / "base" / "Low.h", "");
        Write(base / "left" / "Low.h", "");
        Write(app / c.file, c.text);
        const std::vector<std::string> faults = FloorFaults(app, levels, groups, base);
        EXPECT_EQ(faults.size(), c.faults) << (faults.empty() ? std::string() : faults.front());
    }
}

// Prints every fault, so that a failing run is the census of what is left.
TEST(FloorIncludesTest, NoIncludeOfTheApplicationRunsUpward)
{
    const fs::path source = fs::path(FixturesFolder()) / ".." / "..";
    std::ifstream floors(source / "Vellograf" / "floors.txt");
    ASSERT_TRUE(floors) << source / "Vellograf" / "floors.txt";
    std::map<std::string, std::string> groups;
    const std::map<std::string, int> levels = ReadFloorsAndGroups(floors, groups);
    ASSERT_TRUE(levels.contains("wx"));
    EXPECT_EQ(levels.at("wx"), 0);
    ASSERT_TRUE(levels.contains("app"));

    std::string report;
    for (const std::string& fault : FloorFaults(source / "Vellograf", levels, groups, source / "kymBase"))
        report += fault + "\n";
    EXPECT_TRUE(report.empty()) << report;
}

} // namespace FloorIncludesTestFile
