// An occlusion record file.
#include "FuzzSupport.h"

#include "analysis/OcclusionData.h"

// Writes the input to disk and parses it into a fresh record; a refused file is an accepted
// outcome.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vgf::fuzz::Init();
    {
        COcclusionData record;
        wxString error;
        record.ReadFile(vgf::fuzz::CFuzzFolder::Get().WriteInput("in.txt", data, size), &error);
    }
    vgf::fuzz::AfterCall();
    return 0;
}
