// The document's head of "Views.txt": the document keys up to "NUM_VIEWS", then
// the view blocks.
#include "FuzzSupport.h"

#include "document/DocumentContainer.h"
#include "document/VgfDocument.h"
#include "foundation/CLocaleTextInputStream.h"

#include <wx/mstream.h>

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vgf::fuzz::Init();
    {
        wxMemoryInputStream head(data, size);
        wxCLocaleTextInputStream in(head, " \t", wxConvUTF8);
        CDocumentKeys keys;
        int32_t viewCount = 0;
        if (keys.Read(in, viewCount) == 0)
        {
            std::vector<CMainWinChView> views;
            CVgfDocument::ReadViews(head, viewCount, views);
        }
    }
    vgf::fuzz::AfterCall();
    return 0;
}
