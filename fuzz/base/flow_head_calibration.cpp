// A flow-head calibration file (.kymfcd) of either layout.
#include "FuzzSupport.h"

#include "analysis/FlowHeadCalibration.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vgf::fuzz::Init();
    {
        FlowHeadCalibrationFile file;
        wxString error;
        file.Load(vgf::fuzz::CFuzzFolder::Get().WriteInput("in.kymfcd", data, size), error);
    }
    vgf::fuzz::AfterCall();
    return 0;
}
