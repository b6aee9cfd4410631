// Writes the demonstration playback file that is installed beside the program,
// so that recording can be tried at once without a recorder.
#include "acquisition/DemoPlaybackFile.h"
#include "foundation/ErrorTexts.h"

#include <wx/init.h>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s OUTPUT.kymply\n", argv[0]);
        return 2;
    }
    wxInitializer init;
    if (!init.IsOk())
        return 2;
    const int result = WriteDemoPlaybackFile(wxString::FromUTF8(argv[1]));
    if (result != 0)
    {
        std::fprintf(stderr, "%s: %s", argv[1], static_cast<const char*>(GetErrorText(result).utf8_str()));
        return 1;
    }
    return 0;
}
