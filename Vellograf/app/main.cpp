// Program entry. The application object is created here only, so that the
// library with the windows can be linked into tests that bring their own.
#include "app/VellografApp.h"

#include <cstdlib>

static wxAppConsole* CreateVellografApp()
{
    wxAppConsole::CheckBuildOptions(WX_BUILD_OPTIONS_SIGNATURE, "Vellograf");
    return new VellografApp;
}

static wxAppInitializer s_vellograf_initializer(CreateVellografApp);

int main(int argc, char** argv)
{
    // The program draws nothing with OpenGL, but GDK probes GLX as it opens the
    // display to choose its visuals (unless an earlier client of the display left
    // its findings there): without a graphics driver that loads Mesa's software
    // renderer and LLVM, some 50 MB resident for nothing. A GDK_GL of the user's
    // own is kept.
    ::setenv("GDK_GL", "disable", 0);
    wxDISABLE_DEBUG_SUPPORT();
    return wxEntry(argc, argv);
}
