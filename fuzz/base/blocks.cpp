// A block archive as it lies on disk, loaded by the block loader into a
// staging folder below the working folder.
#include "BlockTargets.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vgf::fuzz::Init();
    if (vgf::fuzz::InflatesBeyond(data, size, vgf::fuzz::MAX_INFLATED_BYTES))
        return 0;
    vgf::fuzz::LoadBlockArchive(vgf::fuzz::CFuzzFolder::Get().WriteInput("in.kymdata", data, size));
    vgf::fuzz::AfterCall();
    return 0;
}
