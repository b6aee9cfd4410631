// Entry of the window tests: a real toolkit application object is started on
// the display (Xvfb in CI) so that tests can build and drive real windows.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include <chrono>
#include <cstdio>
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
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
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
    const int rc = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return rc;
}
