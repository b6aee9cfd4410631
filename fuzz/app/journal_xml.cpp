// The journal's rich-text XML ("journal.xml" of a document): the journal's
// check, and what passes it read into a buffer with the journal's handlers,
// then taken as plain text.
#include "FuzzSupport.h"

#include "journal/JournalPanel.h"
#include "journal/JournalXmlCheck.h"
#include "journal/RichTextEnhancedDrawingHandler.h"

#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/richtext/richtextbuffer.h>
#include <wx/richtext/richtextxml.h>

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vgf::fuzz::Init();
    static const bool registered = [] {
        wxInitAllImageHandlers();
        CJournalPanel::RegisterFileHandlers();
        wxRichTextEnhancedDrawingHandler::Register();
        return true;
    }();
    (void)registered;
    {
        wxString refused;
        if (journal_xml::CheckJournalXml(std::string(reinterpret_cast<const char*>(data), size), refused))
        {
            wxRichTextBuffer buffer;
            wxMemoryInputStream in(data, size);
            wxLogNull quiet;
            if (buffer.LoadFile(in, wxRICHTEXT_TYPE_XML))
                buffer.GetText();
        }
        else if (refused.empty())
            vgf::fuzz::Fail("a journal was refused without a reason");
    }
    vgf::fuzz::AfterCall();
    return 0;
}
