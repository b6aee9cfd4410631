// A find settings file (".kymfind").
#include "FuzzSupport.h"

#include "analysis/FindCalculation.h"

// Loads the input, written to a file first, into a new calculation; the error text is not checked.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vgf::fuzz::Init();
    {
        // The inner braces destroy both locals before AfterCall runs.
        CFindCalculation find;
        wxString error;
        find.LoadFile(vgf::fuzz::CFuzzFolder::Get().WriteInput("in.kymfind", data, size), error);
    }
    vgf::fuzz::AfterCall();
    return 0;
}
