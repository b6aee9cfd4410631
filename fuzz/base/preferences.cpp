// The preference file ("vellograf.ini") read by the data module.
#include "FuzzSupport.h"
#include "SettingsTargets.h"

#include "datamodule/DataModule.h"

#include <wx/mstream.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vgf::fuzz::Init();
    wxMemoryInputStream stream(data, size);
    vgf::fuzz::Module().ReadPrefFile(stream);
    vgf::fuzz::AfterCall(true);
    return 0;
}
