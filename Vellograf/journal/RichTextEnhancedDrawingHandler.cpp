/*
 * Tints objects that carry a lock number while they are drawn, leaving their own attributes as
 * they are. Both attribute queries ask MyRichTextCtrl::LockOf, so they agree on which objects are
 * shaded, and the subobject and text queries report nothing. Nothing is shaded until Register has
 * put a handler in the toolkit's list.
 */
#include "journal/RichTextEnhancedDrawingHandler.h"
#include "journal/MyRichTextCtrl.h"

const wxString wxRichTextEnhancedDrawingHandler::HANDLER_NAME = wxT("enhanceddrawing");

wxRichTextEnhancedDrawingHandler::wxRichTextEnhancedDrawingHandler()
    : wxRichTextDrawingHandler(HANDLER_NAME), m_lockedColour(220, 220, 220)
{
}

bool wxRichTextEnhancedDrawingHandler::HasVirtualAttributes(wxRichTextObject* obj) const
{
    return MyRichTextCtrl::LockOf(obj) != -1;
}

bool wxRichTextEnhancedDrawingHandler::GetVirtualAttributes(wxRichTextAttr& attr, wxRichTextObject* obj) const
{
    if (MyRichTextCtrl::LockOf(obj) == -1)
        return false;
    attr.SetBackgroundColour(m_lockedColour);
    return true;
}

int wxRichTextEnhancedDrawingHandler::GetVirtualSubobjectAttributesCount(wxRichTextObject*) const
{
    return 0;
}

int wxRichTextEnhancedDrawingHandler::GetVirtualSubobjectAttributes(wxRichTextObject*, wxArrayInt&,
                                                                    wxRichTextAttrArray&) const
{
    return 0;
}

bool wxRichTextEnhancedDrawingHandler::HasVirtualText(const wxRichTextPlainText*) const
{
    return false;
}

bool wxRichTextEnhancedDrawingHandler::GetVirtualText(const wxRichTextPlainText*, wxString&) const
{
    return false;
}

// The lookup by name makes a second call do nothing. The toolkit's list owns the handler and
// deletes it.
void wxRichTextEnhancedDrawingHandler::Register()
{
    if (!wxRichTextBuffer::FindDrawingHandler(HANDLER_NAME))
        wxRichTextBuffer::AddDrawingHandler(new wxRichTextEnhancedDrawingHandler);
}
