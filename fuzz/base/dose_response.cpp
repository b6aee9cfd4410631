// A dose-response data file (".kymdrd"), its members ("drdata,1", ...) given
// as a member bundle and zipped with correct checksums.
#include "FuzzSupport.h"

#include "analysis/DoseResponseData.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vgf::fuzz::Init();
    {
        const std::string zip = vgf::fuzz::ZipOf(vgf::fuzz::SplitBundle(data, size, "drdata,1"));
        std::vector<CDoseResponseData> records;
        wxString error;
        CDoseResponseData::ReadDataFile(vgf::fuzz::CFuzzFolder::Get().WriteInput("in.kymdrd", zip), records, error);
    }
    vgf::fuzz::AfterCall();
    return 0;
}
