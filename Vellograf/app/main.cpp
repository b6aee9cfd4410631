// Program entry. The application object is created here only, so that the
// library with the windows can be linked into tests that bring their own.
#include "app/VellografApp.h"

static wxAppConsole* CreateVellografApp()
{
    wxAppConsole::CheckBuildOptions(WX_BUILD_OPTIONS_SIGNATURE, "Vellograf");
    return new VellografApp;
}

static wxAppInitializer s_vellograf_initializer(CreateVellografApp);

wxIMPLEMENT_WXWIN_MAIN
