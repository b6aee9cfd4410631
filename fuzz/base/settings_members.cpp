// The members of a settings file, given as a member bundle and zipped with
// correct checksums, read by the data module.
#include "FuzzSupport.h"
#include "SettingsTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vgf::fuzz::Init();
    const std::string zip = vgf::fuzz::ZipOf(vgf::fuzz::SplitBundle(data, size, "Views.txt"));
    vgf::fuzz::LoadSettingsContainer(vgf::fuzz::CFuzzFolder::Get().WriteInput("in.kymset", zip));
    vgf::fuzz::AfterCall(true);
    return 0;
}
