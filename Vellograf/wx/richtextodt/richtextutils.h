#pragma once
// Small helpers of the journal's rich-text code: the journal's default style
// sheet, rich text kept as an XML string, attribute comparisons and flag
// names, a word scanner, an iterator over paragraphs and their objects that
// survives deleting the current item, and a hexadecimal codec.
#include <wx/arrstr.h>
#include <wx/richtext/richtextbuffer.h>
#include <wx/richtext/richtextstyles.h>
#include <wx/string.h>

class wxRichTextCtrl;

// Default journal style sheet: ten paragraph styles and three list styles.
// fontSize is the point size of "Normal", or -1 to set no size.
void wxRichTextAddDefaultStyles(wxRichTextStyleSheet* styleSheet, int fontSize);

// Rich text as a string in the XML handler's format.
bool wxRichTextSaveBufferToXMLString(wxRichTextBuffer* buffer, wxString& xml);
bool wxRichTextIsXMLString(const wxString& text);
wxString wxRichTextXMLStringToPlainText(const wxString& text);
wxString wxRichTextAppendParagraphsToXMLString(const wxString& xml, const wxArrayString& lines,
                                               const wxString& paragraphStyleName,
                                               wxRichTextStyleSheet* styleSheet);

// Attribute sets.
bool wxRichTextAttrEq(const wxRichTextAttr& first, const wxRichTextAttr& second);
bool wxRichTextHasStyle(const wxRichTextAttr& attr, const wxRichTextAttr& style);
wxRichTextRange wxRichTextFindStyleRun(wxRichTextCtrl& ctrl, long position, const wxRichTextAttr& style);
wxRichTextAttr wxRichTextResolveFontAttributes(const wxRichTextAttr& source, wxRichTextFontTable& fontTable);
wxString wxRichTextGetAttrFlagNames(const wxRichTextAttr& attr);
bool wxRichTextMapFontName(wxString& faceName);

// Words of an object's text, from position up to lastPosition; position moves
// past the word. Empty when no word is left.
wxString wxRichTextGetNextWord(wxRichTextObject* obj, int& position, wxRichTextRange& range, int lastPosition);

// Byte strings (characters 0 to 255) as upper-case hex digits and back.
wxString wxRichTextHexEncode(const wxString& bytes);
wxString wxRichTextHexDecode(const wxString& hex);

bool wxRichTextGetParagraphStyleNames(wxRichTextStyleSheet* styleSheet, wxArrayString& names);
// A copy that the caller owns; null without a sheet.
wxRichTextStyleSheet* wxRichTextCloneStyleSheet(wxRichTextStyleSheet* styleSheet);

// Walks the paragraphs of a container and the objects in each. The node after
// the current one is kept at both levels, so the current paragraph or object
// may be deleted and the walk goes on.
class wxRichTextObjectIterator
{
public:
    wxRichTextObjectIterator() = default;

    // Start at the first paragraph and its first object; true when an
    // object is current.
    bool Init(wxRichTextParagraphLayoutBox* container);
    bool Reset();
    bool InitAtParagraph(wxRichTextObjectList::compatibility_iterator paragraphNode);

    bool Next();
    bool NextParagraph();

    wxRichTextParagraph* GetParagraph() const;
    wxRichTextObject* GetObject() const;
    bool HasParagraph() const { return bool(m_paragraphNode); }
    bool HasObject() const { return bool(m_objectNode); }
    bool IsFirstParagraph() const;
    bool IsLastParagraph() const;
    bool AtEnd() const { return !m_paragraphNode && !m_objectNode; }

    bool DeleteObject();
    bool DeleteParagraph();

private:
    void EnterParagraph(wxRichTextObjectList::compatibility_iterator node);
    void Clear();

    wxRichTextParagraphLayoutBox* m_container = nullptr;
    wxRichTextObjectList::compatibility_iterator m_paragraphNode;
    wxRichTextObjectList::compatibility_iterator m_nextParagraphNode;
    wxRichTextObjectList::compatibility_iterator m_objectNode;
    wxRichTextObjectList::compatibility_iterator m_nextObjectNode;
};
