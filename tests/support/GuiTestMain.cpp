// Entry of the window tests: a real toolkit application object is started on
// the display (Xvfb in CI) so that tests can build and drive real windows.
#include "channels/DisplayState.h"
#include "datamodule/DataModule.h"
#include "support/GtkMessages.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/toplevel.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {
class CTestApp : public wxApp
{
public:
    bool OnInit() override { return true; }
};

// Every test process connects to the one display server of the run; on a
// heavily loaded machine the server now and then refuses or drops a new
// connection, so starting the toolkit is tried again before giving up.
constexpr int START_ATTEMPTS = 20;
constexpr std::chrono::milliseconds START_PAUSE(500);

// Tests that read the screen must not find another test's window over theirs:
// scripts/test gives every window test running at once a display server of its
// own through the test runner's resource groups ("displays", the id being the
// display number). Without them the display of the environment serves.
void TakeAssignedDisplay()
{
    const char* count = std::getenv("CTEST_RESOURCE_GROUP_COUNT");
    const char* group = std::getenv("CTEST_RESOURCE_GROUP_0_DISPLAYS");
    if (count == nullptr || group == nullptr)
        return;
    // "id:101,slots:1"
    const std::string text(group);
    const std::string key = "id:";
    const size_t at = text.find(key);
    if (at == std::string::npos)
        return;
    const size_t end = text.find(',', at);
    const std::string id = text.substr(at + key.size(), end == std::string::npos ? std::string::npos : end - at - key.size());
    if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos)
        return;
    setenv("DISPLAY", (":" + id).c_str(), 1);
}

// An error or warning that a test did not capture would go to the toolkit's
// log window, which shows it as a modal message box at the next idle time: the
// shard would wait for a click until its time limit. It fails the test that
// logged it instead, naming the message.
class CFailingLog : public wxLog
{
protected:
    void DoLogTextAtLevel(wxLogLevel level, const wxString& text) override
    {
        if (level <= wxLOG_Warning)
            ADD_FAILURE() << "logged and not captured by the test: " << text.utf8_string();
        else if (level <= wxLOG_Message)
            std::fprintf(stderr, "log: %s\n", text.utf8_str().data());
    }
};

// Several tests run in one process (a shard of the program's tests): a window a
// test left behind would lie over the next test's window on the screen, so it is
// closed for good before the next test starts.
class CLeftWindowsCloser : public ::testing::EmptyTestEventListener
{
    // The one display state of the program outlives each test's document: a
    // cursor or mark list left by the test before would steer this one.
    void OnTestStart(const ::testing::TestInfo&) override { ResetDisplayState(); }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        bool left = false;
        for (wxWindow* window : wxTopLevelWindows)
            if (!wxPendingDelete.Member(window))
            {
                window->Destroy();
                left = true;
            }
        if (left || !wxPendingDelete.IsEmpty())
            wxTheApp->ProcessIdle();
    }
};
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    TakeAssignedDisplay();
    // Recordings do not look at the room of the machine's disk: a nearly full disk
    // would warn in every window test that records.
    CDataModule::SetDefaultDiskRoomSourceForTesting([](const wxString&) { return std::optional<uint64_t>(); });
    // Before the toolkit starts: GLib takes one log writer for the whole program.
    InstallGtkMessageWriter();
    for (int attempt = 1;; ++attempt)
    {
        wxApp::SetInstance(new CTestApp);
        bool started = false;
        {
            // A failed attempt's complaint would otherwise wait in a log
            // target that the next attempt shows as a modal message box.
            wxLogNull quiet;
            started = wxEntryStart(argc, argv);
        }
        if (started)
            break;
        if (attempt == START_ATTEMPTS)
        {
            // Without a display every window test would fail without a word.
            std::fprintf(stderr, "The toolkit could not start: no display (run under xvfb-run)?\n");
            return 2;
        }
        std::fprintf(stderr, "The toolkit could not start (attempt %d): trying again\n", attempt);
        std::this_thread::sleep_for(START_PAUSE);
    }
    if (!wxTheApp->CallOnInit())
        return 2;
    delete wxLog::SetActiveTarget(new CFailingLog);
    ::testing::UnitTest::GetInstance()->listeners().Append(new CLeftWindowsCloser);
    const int rc = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return rc;
}
