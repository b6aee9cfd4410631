// The stored text-import parameters ("import.txt").
#include "FuzzSupport.h"

#include "data/TextImportParameters.h"
#include "foundation/CLocaleTextInputStream.h"

#include <wx/mstream.h>

// Hands the raw bytes, with no header byte, to the parameter reader as UTF-8 text; what it read is
// dropped with the object.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vgf::fuzz::Init();
    wxMemoryInputStream bytes(data, size);
    wxCLocaleTextInputStream in(bytes, " \t", wxConvUTF8);
    CTextImportParameters parameters;
    parameters.Read(in);
    vgf::fuzz::AfterCall();
    return 0;
}
