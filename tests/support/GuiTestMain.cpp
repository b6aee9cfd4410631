// Entry of the window tests: a real toolkit application object is started on
// the display (Xvfb in CI) so that tests can build and drive real windows.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include <cstdio>

namespace {
class CTestApp : public wxApp
{
public:
    bool OnInit() override { return true; }
};
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    wxApp::SetInstance(new CTestApp);
    if (!wxEntryStart(argc, argv))
    {
        // Without a display every window test would fail without a word.
        std::fprintf(stderr, "The toolkit could not start: no display (run under xvfb-run)?\n");
        return 2;
    }
    if (!wxTheApp->CallOnInit())
        return 2;
    const int rc = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return rc;
}
