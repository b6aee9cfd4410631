// A metabolic report template, then the page's sections built from it.
#include "FuzzSupport.h"

#include "analysis/MetabolicReport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vgf::fuzz::Init();
    {
        CMetabolicReport report;
        wxString error;
        if (report.LoadFile(vgf::fuzz::CFuzzFolder::Get().WriteInput("in.kymmrt", data, size), error))
            for (int i = 0; i < CMetabolicReport::SECTIONS + 2; ++i)
                report.GetGraphSectionHtml(i, wxS("images/graph.png"), wxS("<td>1</td>"));
    }
    vgf::fuzz::AfterCall();
    return 0;
}
