// A data file (".kymdata") as it lies on disk, opened by the document.
#include "FuzzSupport.h"
#include "DocumentTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vgf::fuzz::Init();
    if (vgf::fuzz::InflatesBeyond(data, size, vgf::fuzz::MAX_INFLATED_BYTES))
        return 0;
    vgf::fuzz::OpenDocument(vgf::fuzz::CFuzzFolder::Get().WriteInput("in.kymdata", data, size));
    vgf::fuzz::AfterCall(true);
    return 0;
}
