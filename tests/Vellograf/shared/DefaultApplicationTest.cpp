// The watched opener: real programs started without a shell, their exit codes
// handed back from the event loop once they have ended; a program that is not
// there and a file that is not there give -1.
#include "shared/DefaultApplication.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/utils.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <thread>

namespace DefaultApplicationTestFile
{
namespace
{
// Runs the event loop until the program has ended, or for at most a minute.
std::optional<int> RunToEnd(const std::vector<wxString>& arguments)
{
    std::optional<int> code;
    default_application::StartWatched(arguments, [&code](int exitCode) { code = exitCode; });
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!code && std::chrono::steady_clock::now() < until)
    {
        wxTheApp->Yield(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return code;
}
} // namespace

TEST(DefaultApplication, TheWatchedOpenerHandsBackTheExitCode)
{
    const struct
    {
        const char* name;
        std::vector<wxString> arguments;
        int code;
    } cases[] = {
        {"opened", {"true"}, 0},
        // xdg-open's code when no application for the type is there.
        {"no application", {"sh", "-c", "exit 3"}, 3},
        // One argument, not read by a shell: the quote and the blank stay in it.
        {"argument as it is", {"sh", "-c", "test \"$0\" = \"a 'b\"", "a 'b"}, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RunToEnd(c.arguments), c.code);
    }
    // A program that is not installed never opens anything.
    const std::optional<int> missing = RunToEnd({"/nonexistent/opener"});
    ASSERT_TRUE(missing.has_value());
    EXPECT_NE(*missing, 0);
}

TEST(DefaultApplication, OpenWatchedGivesTheFileToTheOpener)
{
    CTempDir dir;
    const wxString page = wxString::FromUTF8(dir.Str()) + "/-report.html";
    std::ofstream(page.ToStdString()) << "<html></html>";
    std::vector<wxString> seen;
    default_application::SetWatchedStarter(
        [&seen](const std::vector<wxString>& arguments, default_application::Ended ended) {
            seen = arguments;
            ended(4);
        });
    int code = 0;
    default_application::OpenWatched(page, [&code](int exitCode) { code = exitCode; });
    EXPECT_EQ(seen, (std::vector<wxString>{"xdg-open", page}));
    EXPECT_EQ(code, 4);
    // No file: -1 at once, and nothing is started.
    seen.clear();
    default_application::OpenWatched(page + ".gone", [&code](int exitCode) { code = exitCode; });
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(code, -1);
    default_application::SetWatchedStarter({});
}
} // namespace DefaultApplicationTestFile
