#pragma once
// Shades protected journal content (objects holding the "Lock" property) on a
// light grey background when the rich-text controls draw it.
#include <wx/richtext/richtextbuffer.h>

class wxRichTextEnhancedDrawingHandler : public wxRichTextDrawingHandler
{
public:
    static const wxString HANDLER_NAME;   // "enhanceddrawing"

    wxRichTextEnhancedDrawingHandler();

    bool HasVirtualAttributes(wxRichTextObject* obj) const override;
    bool GetVirtualAttributes(wxRichTextAttr& attr, wxRichTextObject* obj) const override;
    int GetVirtualSubobjectAttributesCount(wxRichTextObject* obj) const override;
    int GetVirtualSubobjectAttributes(wxRichTextObject* obj, wxArrayInt& positions,
                                      wxRichTextAttrArray& attributes) const override;
    bool HasVirtualText(const wxRichTextPlainText* obj) const override;
    bool GetVirtualText(const wxRichTextPlainText* obj, wxString& text) const override;

    // Adds one handler to the toolkit's list, which all buffers share.
    static void Register();

private:
    wxColour m_lockedColour;
};
