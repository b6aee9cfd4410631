// The converter's child process: lines arrive as the child writes them, the
// last unterminated line is not lost, foreign bytes still give text, a child
// that hangs is ended, and nothing but a full path to an executable starts.
#include "platform/LineReadingProcess.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace LineReadingProcessTestFile
{

namespace
{
std::string WriteScript(const CTempDir& dir, const std::string& name, const std::string& body)
{
    const std::string path = (dir.Path() / name).string();
    std::ofstream(path) << "#!/bin/sh\n" << body;
    chmod(path.c_str(), 0755);
    return path;
}

// Everything the child writes until it has ended and its output is drained.
std::vector<wxString> ReadAll(CLineReadingProcess& process)
{
    std::vector<wxString> lines;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (process.IsRunning() && std::chrono::steady_clock::now() < give_up)
        for (const wxString& line : process.ReadLines(50))
            lines.push_back(line);
    return lines;
}
}   // namespace

TEST(LineReadingProcess, LinesComeWholeWithTheirArgumentsAndTheLastUnterminatedOne)
{
    CTempDir dir;
    const std::string script = WriteScript(dir, "talk", "printf 'first %s\\r\\n' \"$1\"\nprintf 'second\\n'\n"
                                                        "printf '\\374ber\\n'\nprintf 'no end'\n");
    CLineReadingProcess process;
    ASSERT_TRUE(process.Start({wxString::FromUTF8(script), wxT("a b; $(touch x)")}));
    const std::vector<wxString> lines = ReadAll(process);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], wxT("first a b; $(touch x)"));
    EXPECT_EQ(lines[1], wxT("second"));
    EXPECT_EQ(lines[2], wxString::FromUTF8("\xC3\xBC" "ber"));   // Latin-1 0xFC read as u-umlaut
    EXPECT_EQ(lines[3], wxT("no end"));
    EXPECT_FALSE(process.IsRunning());
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "x"));
}

// Bytes the UTF-8 rules refuse (a code point beyond U+10FFFF, a surrogate, an
// overlong form) are no UTF-8 text either when a lenient decoder would take
// them: such a line reads as Latin-1, one character a byte, and converts back
// to UTF-8 (the status line and the log take it so).
TEST(LineReadingProcess, BytesBeyondUnicodeReadAsLatin1)
{
    struct Row
    {
        const char* what;
        const char* printed; // printf's octal escapes
        std::vector<unsigned> expected;
    };
    const Row rows[] = {
        {"beyond U+10FFFF", "\\364\\233\\220\\221r", {0xF4, 0x9B, 0x90, 0x91, 'r'}},
        {"a surrogate", "a\\355\\240\\200", {'a', 0xED, 0xA0, 0x80}},
        {"an overlong slash", "\\300\\257x", {0xC0, 0xAF, 'x'}},
        {"well-formed", "\\303\\274\\360\\237\\230\\200", {0xFC, 0x1F600}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        CTempDir dir;
        const std::string script = WriteScript(dir, "talk", std::string("printf '") + row.printed + "\\n'\n");
        CLineReadingProcess process;
        ASSERT_TRUE(process.Start({wxString::FromUTF8(script)}));
        const std::vector<wxString> lines = ReadAll(process);
        ASSERT_EQ(lines.size(), 1u);
        wxString expected;
        for (unsigned c : row.expected)
            expected += wxUniChar(c);
        EXPECT_EQ(lines[0], expected);
        EXPECT_EQ(wxString::FromUTF8(lines[0].utf8_string()), expected) << "the line converts back to UTF-8";
    }
}

TEST(LineReadingProcess, OnlyAFullPathToAnExecutableStartsAndAHangingChildIsEnded)
{
    CTempDir dir;
    const std::string quiet = WriteScript(dir, "quiet", "sleep 600\n");
    const std::string plain = (dir.Path() / "plain").string();
    std::ofstream(plain) << "#!/bin/sh\necho hi\n";   // not executable

    CLineReadingProcess refused;
    EXPECT_FALSE(refused.Start({wxT("quiet")}));
    EXPECT_FALSE(refused.Start({wxString::FromUTF8(plain)}));
    EXPECT_FALSE(refused.Start({}));

    CLineReadingProcess process;
    ASSERT_TRUE(process.Start({wxString::FromUTF8(quiet)}));
    EXPECT_TRUE(process.ReadLines(0).empty());
    EXPECT_TRUE(process.IsRunning());
    process.Kill();
    EXPECT_FALSE(process.IsRunning());
}

}  // namespace LineReadingProcessTestFile
