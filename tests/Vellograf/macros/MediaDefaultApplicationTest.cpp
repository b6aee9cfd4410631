// A macro's media file that the player cannot take goes to the desktop's default
// application: only an existing file with one of the four media extensions, as
// one argument of xdg-open, so no name (quotes, "$(...)", a leading dash) runs
// anything else. A stand-in xdg-open on PATH records what it was given.
#include "frame/MainFrame.h"

#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/utils.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace MediaDefaultApplicationTestFile
{
namespace fs = std::filesystem;

namespace
{
void WriteFile(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}
} // namespace

TEST(MediaDefaultApplication, OnlyExistingMediaFilesAreHandedOnAsOneArgument)
{
    CTempDir tmp;
    const fs::path bin = tmp.Path() / "bin";
    fs::create_directory(bin);
    const fs::path record = tmp.Path() / "opened.txt";
    // Appends "count|first argument" per call, written whole by a rename.
    WriteFile(bin / "xdg-open", "#!/bin/sh\n{ cat '" + record.string() + "' 2>/dev/null; printf '%s|%s\\n' \"$#\" \"$1\"; } > '" +
                                    record.string() + ".part'\nmv '" + record.string() + ".part' '" +
                                    record.string() + "'\n");
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    CScopedEnv path("PATH", bin.string() + ":/usr/bin:/bin");

    const fs::path clip = tmp.Path() / "a \"b\" $(touch pwned).MP4";
    WriteFile(clip, "not really a video");
    WriteFile(tmp.Path() / "run.sh", "#!/bin/sh\ntouch pwned\n");
    struct Case
    {
        const char* name;
        fs::path file;
        bool handed;
    };
    const Case cases[] = {
        {"a script is no media file", tmp.Path() / "run.sh", false},
        {"a missing video", tmp.Path() / "gone.mp4", false},
        {"no extension", tmp.Path() / "bin", false},
        {"an existing video with shell characters", clip, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CMainFrame::OpenMediaWithDefaultApplication(wxString::FromUTF8(c.file.string())), c.handed);
    }
    for (int i = 0; i < 1000 && !fs::exists(record); ++i)
    {
        wxMilliSleep(10);
        wxYield();
    }
    // Only the video reached the opener, as one argument.
    EXPECT_EQ(ReadFile(record), "1|" + clip.string() + "\n");
    EXPECT_FALSE(fs::exists(tmp.Path() / "pwned"));
    EXPECT_FALSE(fs::exists("pwned"));
}
} // namespace MediaDefaultApplicationTestFile
