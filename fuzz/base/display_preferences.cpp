// A preferences export (".kympref") imported into the display settings.
#include "FuzzSupport.h"

#include "channels/DisplaySettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vgf::fuzz::Init();
    {
        CDisplaySettings settings;
        settings.ImportPreferences(vgf::fuzz::CFuzzFolder::Get().WriteInput("in.kympref", data, size));
    }
    vgf::fuzz::AfterCall();
    return 0;
}
