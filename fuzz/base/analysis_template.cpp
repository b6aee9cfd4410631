// An analysis template file (".kymatf"); the first byte chooses the analysis
// type the caller expects.
#include "FuzzSupport.h"

#include "analysis/OfflineCalcData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vgf::fuzz::Init();
    if (size == 0)
        return 0;
    {
        COfflineCalcData record;
        wxString error;
        const int32_t expected = static_cast<int32_t>(data[0] % (OFFLINE_ANALYSIS_TYPE_COUNT + 1)) - 1;
        record.LoadTemplate(vgf::fuzz::CFuzzFolder::Get().WriteInput("in.kymatf", data + 1, size - 1), expected,
                            error);
    }
    vgf::fuzz::AfterCall();
    return 0;
}
