// The program starts, shows its main frame and ends with exit code 0 when the
// frame is closed; also the frame's fixed identity that other windows rely on.
#include "frame/MainFrame.h"

#include <gtest/gtest.h>
#include <wx/app.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

TEST(MainFrame, HasItsIdSizeAndClosesCleanly)
{
    auto* frame = new CMainFrame(nullptr);
    EXPECT_EQ(frame->GetId(), ID_MAIN_FRAME);
    EXPECT_EQ(frame->GetSize(), wxSize(800, 600));
    EXPECT_EQ(frame->GetTitle(), "Vellograf");
    EXPECT_TRUE(frame->Close(false));
    // Destruction is deferred to idle time; let it happen.
    wxTheApp->ProcessIdle();
}

namespace {
bool WindowVisible(pid_t pid)
{
    const std::string cmd = "xdotool search --onlyvisible --pid " + std::to_string(pid) +
                            " --name '^Vellograf$' >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

int WaitExit(pid_t pid, std::chrono::seconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < end)
    {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}
}

TEST(Application, StartsShowsFrameAndExitsWithZeroOnClose)
{
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
    {
        execl(VGF_APP_EXE, VGF_APP_EXE, static_cast<char*>(nullptr));
        _exit(127);
    }
    bool shown = false;
    for (int i = 0; i < 300 && !shown; ++i)
    {
        shown = WindowVisible(pid);
        if (!shown)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(shown) << "the main frame did not appear";
    // A termination request closes the frame like the user would.
    kill(pid, SIGTERM);
    EXPECT_EQ(WaitExit(pid, std::chrono::seconds(30)), 0);
}
