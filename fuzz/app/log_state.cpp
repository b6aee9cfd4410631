// The log's first number, which tells whether the previous run ended cleanly.
#include "FuzzSupport.h"

#include "document/VgfDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vgf::fuzz::Init();
    CVgfDocument::ReadLogState(vgf::fuzz::CFuzzFolder::Get().WriteInput("kymra.log", data, size));
    vgf::fuzz::AfterCall();
    return 0;
}
