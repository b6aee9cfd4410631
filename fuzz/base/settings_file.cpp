// A settings file (".kymset") as it lies on disk, read by the data module.
#include "FuzzSupport.h"
#include "SettingsTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vgf::fuzz::Init();
    if (vgf::fuzz::InflatesBeyond(data, size, vgf::fuzz::MAX_INFLATED_BYTES))
        return 0;
    vgf::fuzz::LoadSettingsContainer(vgf::fuzz::CFuzzFolder::Get().WriteInput("in.kymset", data, size));
    vgf::fuzz::AfterCall(true);
    return 0;
}
