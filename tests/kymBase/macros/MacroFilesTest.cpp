// Macro files and the resource files of the macro file folder: a resource is
// copied only under a plain name, never through a link or over a folder, and
// deleted only as a plain file of the folder; a macro file is read within its
// size bound and only with a block that holds steps.
#include "macros/MacroFiles.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace MacroFilesTestFile
{
namespace fs = std::filesystem;

namespace
{
// Binary here and in WriteAll(), so the "\r\n" of macro files is not translated. A file that
// cannot be opened reads as "", just like an empty one, so compare only with text that is not
// empty.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteAll(const fs::path& path, const std::string& bytes)
{
    // The temporary stream is closed at the end of this statement, so the bytes are written out
    // before the next call reads them. An existing file is replaced, which lets the rows of the
    // later tests reuse m.kymseq.
    std::ofstream(path, std::ios::binary) << bytes;
}

wxString Wx(const fs::path& path)
{
    return wxString::FromUTF8(path.string());
}
}   // namespace

TEST(MacroFilesTest, ResourcesAreCopiedOnlyUnderPlainNamesIntoPlainFiles)
{
    CTempDir dir;
    const fs::path folder = dir.Path() / "MacroFile";
    fs::create_directories(folder);
    const fs::path outside = dir.Path() / "outside.csv";
    WriteAll(outside, "keep");
    // The link leads out of the folder, so a copy written through it would change "keep", which is
    // checked after the loop.
    fs::create_symlink(outside, folder / "link.csv");
    fs::create_directories(folder / "taken.csv");
    fs::create_directories(dir.Path() / "src");
    const struct
    {
        const char* name;
        // False for the one row whose source must be absent. The sources with bad names do exist,
        // so their refusal comes from the name and not from a missing file.
        bool write_source;
        // LINKED_TARGET covers both a link and a folder in the target's place. Each result here
        // other than COPIED must also have a text from MacroResourceCopyProblem().
        EMacroResourceCopy result;
    } rows[] = {
        {"words.csv", true, EMacroResourceCopy::COPIED},
        {".hidden.csv", true, EMacroResourceCopy::BAD_NAME},
        {"tab\tname.csv", true, EMacroResourceCopy::BAD_NAME},
        {"colon:name.csv", true, EMacroResourceCopy::BAD_NAME},
        {"missing.csv", false, EMacroResourceCopy::UNREADABLE},
        {"link.csv", true, EMacroResourceCopy::LINKED_TARGET},
        {"taken.csv", true, EMacroResourceCopy::LINKED_TARGET},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        const fs::path source = dir.Path() / "src" / row.name;
        if (row.write_source)
            WriteAll(source, std::string("from ") + row.name);
        EXPECT_EQ(CopyMacroResource(Wx(source), Wx(folder)), row.result);
        if (row.result == EMacroResourceCopy::COPIED)
            EXPECT_EQ(ReadAll(folder / row.name), std::string("from ") + row.name);
        else
            EXPECT_FALSE(MacroResourceCopyProblem(row.result).empty());
    }
    EXPECT_EQ(ReadAll(outside), "keep");
    EXPECT_TRUE(fs::is_directory(folder / "taken.csv"));
    EXPECT_FALSE(fs::exists(folder / ".hidden.csv"));
    // A folder that is not there takes nothing.
    EXPECT_EQ(CopyMacroResource(Wx(dir.Path() / "src" / "words.csv"), Wx(dir.Path() / "none")),
              EMacroResourceCopy::NOT_WRITTEN);
    // The missing folder must not be created either. The first row wrote the source, so
    // NOT_WRITTEN is about the target.
    EXPECT_FALSE(fs::exists(dir.Path() / "none"));
}

TEST(MacroFilesTest, OnlyPlainFilesOfTheFolderAreDeleted)
{
    CTempDir dir;
    const fs::path folder = dir.Path() / "MacroFile";
    fs::create_directories(folder);
    WriteAll(folder / "sheet.csv", "x");
    const fs::path outside = dir.Path() / "outside.csv";
    WriteAll(outside, "keep");
    fs::create_symlink(outside, folder / "link.csv");
    // The file this path leads to exists, so the refusal is not merely a failed search for it.
    EXPECT_FALSE(DeleteMacroResource(Wx(folder), wxT("../outside.csv")));
    EXPECT_FALSE(DeleteMacroResource(Wx(folder), wxT("link.csv")));
    EXPECT_FALSE(DeleteMacroResource(Wx(folder), wxT("absent.csv")));
    EXPECT_TRUE(fs::exists(outside));
    // is_symlink() looks at the link itself, where exists() would follow it to the outside file. A
    // refused delete must leave the link in place too.
    EXPECT_TRUE(fs::is_symlink(folder / "link.csv"));
    EXPECT_TRUE(DeleteMacroResource(Wx(folder), wxT("sheet.csv")));
    EXPECT_FALSE(fs::exists(folder / "sheet.csv"));
}

TEST(MacroFilesTest, AMacroFileIsReadOnlyWithAStepAndWithinItsBound)
{
    CTempDir dir;
    // Separates the fields of a line. It is a string of its own because in "\x1d9" the escape
    // would take in the 9 as another hex digit.
    const std::string G = "\x1d";
    // One complete step, of kind 9 with the whole numbers 0, 0 and 1, which the checks in the loop
    // look for.
    const std::string block = "BEGIN_MACRO_VECTOR_SETTINGS:" + G + "Read\r\n"
                              "BEGIN_MACRO_OBJECT_SETTINGS:" + G + "9" + G + "0" + G + "\r\n"
                              "MACRO_OBJECT_INT_PARAM:" + G + "0" + G + "0" + G + "1\r\n"
                              "MACRO_OBJECT_FLOAT_PARAM:\r\n"
                              "MACRO_OBJECT_STRING_PARAM:\r\n"
                              "END_MACRO_OBJECT_SETTINGS:\r\n"
                              "END_MACRO_VECTOR_SETTINGS:\r\n";
    const struct
    {
        const char* name;
        // The last row is a readable block followed by MAX_MACRO_FILE_BYTES spaces. It is over the
        // bound by the length of the block, so only its size can refuse it.
        std::string bytes;
        bool read;
    } rows[] = {
        {"one step", block, true},
        {"lines before the block", "a line\r\n" + block, true},
        {"no steps", "BEGIN_MACRO_VECTOR_SETTINGS:" + G + "Empty\r\nEND_MACRO_VECTOR_SETTINGS:\r\n", false},
        {"no block", "text\r\n", false},
        {"empty", "", false},
        {"past the bound", block + std::string(MAX_MACRO_FILE_BYTES, ' '), false},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        const fs::path file = dir.Path() / "m.kymseq";
        WriteAll(file, row.bytes);
        CMacroVector macro;
        // No row holds this name, so finding it after a failed read shows that the macro was left
        // as it was.
        macro.m_name = wxT("untouched");
        EXPECT_EQ(ReadMacroFile(Wx(file), macro), row.read);
        if (row.read)
        {
            EXPECT_EQ(macro.m_name, wxT("Read"));
            // Stops here on a wrong count, since m_steps[0] below needs a step.
            ASSERT_EQ(macro.m_steps.size(), 1u);
            EXPECT_EQ(macro.m_steps[0].m_kind, 9);
            EXPECT_EQ(macro.m_steps[0].m_intParams, (std::vector<int32_t>{0, 0, 1}));
        }
        else
            EXPECT_EQ(macro.m_name, wxT("untouched"));
    }
    CMacroVector macro;
    EXPECT_FALSE(ReadMacroFile(Wx(dir.Path() / "absent.kymseq"), macro));
}

// A damaged macro file is refused whole, with the reason: a kind or number that
// is none would otherwise come in as another step (a kind that does not read
// is 0, "Start Recording"), and steps beyond the bound would be cut off.
TEST(MacroFilesTest, ADamagedMacroFileIsRefusedWithTheReason)
{
    CTempDir dir;
    const std::string G = "\x1d";
    // Makes one step record. The caller joins the whole-number parameters with G beforehand, so a
    // row can put in a number that does not fit.
    auto step = [&](const std::string& kind, const std::string& ints) {
        return "BEGIN_MACRO_OBJECT_SETTINGS:" + G + kind + G + "0" + G + "\r\n"
               "MACRO_OBJECT_INT_PARAM:" + G + ints + "\r\n"
               "MACRO_OBJECT_FLOAT_PARAM:\r\n"
               "MACRO_OBJECT_STRING_PARAM:\r\n"
               "END_MACRO_OBJECT_SETTINGS:\r\n";
    };
    const std::string good = step("9", "0" + G + "0" + G + "1");
    auto steps = [&](size_t count) {
        std::string all;
        all.reserve(count * good.size());
        for (size_t i = 0; i < count; ++i)
            all += good;
        return all;
    };
    // The messages count steps from 1, and one bad step refuses the file even after a good one, as
    // in the first row. 2147483648 is one above the largest 32-bit number and is refused, while
    // 2147483647 and -2147483648 are read. Exactly 100000 steps still read; one more does not.
    const struct
    {
        const char* name;
        std::string steps;
        std::string problem; // "" when it reads
        // Compared only when the file reads; rows with a problem leave it at 0.
        size_t count;
    } rows[] = {
        {"a kind beyond 32 bits", good + step("99999999999999999999999", "0" + G + "0"),
         "step 2: its kind \"99999999999999999999999\" is not a whole number of 32 bits", 0},
        {"an empty kind", step("", "0"), "step 1: its kind \"\" is not a whole number of 32 bits", 0},
        {"a kind with a tail", step("1e10", "0"), "step 1: its kind \"1e10\" is not a whole number of 32 bits", 0},
        {"no step kind", step("16", "0"), "step 1: its kind 16 is no step kind (0 to 15)", 0},
        {"a negative kind", step("-1", "0"), "step 1: its kind -1 is no step kind (0 to 15)", 0},
        {"a parameter beyond 32 bits", step("8", "0" + G + "2147483648"),
         "step 1: its whole-number parameter \"2147483648\" is not a whole number of 32 bits", 0},
        {"the largest parameter", step("8", "0" + G + "2147483647" + G + "-2147483648"), "", 1},
        {"100001 steps", steps(100001), "it holds more than 100000 steps", 0},
        {"100000 steps", steps(100000), "", 100000},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        const fs::path file = dir.Path() / "m.kymseq";
        WriteAll(file, "BEGIN_MACRO_VECTOR_SETTINGS:" + G + "Read\r\n" + row.steps + "END_MACRO_VECTOR_SETTINGS:\r\n");
        CMacroVector macro;
        macro.m_name = wxT("untouched");
        wxString problem;
        EXPECT_EQ(ReadMacroFile(Wx(file), macro, problem), row.problem.empty());
        // Checked on success as well, when problem must still be empty.
        EXPECT_EQ(problem.ToStdString(), row.problem);
        if (row.problem.empty())
            EXPECT_EQ(macro.m_steps.size(), row.count);
        else
            EXPECT_EQ(macro.m_name, wxT("untouched"));
    }
}

}   // namespace MacroFilesTestFile
