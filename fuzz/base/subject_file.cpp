// A subject file (.kymsub) opened with Load Subject, then the record's metric
// values worked out from it.
#include "FuzzSupport.h"

#include "metabolic/Subject.h"

#include <wx/datetime.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vgf::fuzz::Init();
    {
        CSubject subject;
        wxString error;
        const wxDateTime start(1, wxDateTime::Mar, 2024, 10, 0, 0);
        if (subject.LoadFile(vgf::fuzz::CFuzzFolder::Get().WriteInput("in.kymsub", data, size), start, error))
            subject.UpdateMetricValues();
    }
    vgf::fuzz::AfterCall();
    return 0;
}
