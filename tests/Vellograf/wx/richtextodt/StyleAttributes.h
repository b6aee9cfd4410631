/*
 * Every function starts from an empty attribute and calls one setter, which also flags that
 * property as present, so applying the result leaves other formatting alone.
 */
#pragma once
// Small rich-text attribute sets for the journal's style tests.
#include <wx/richtext/richtextbuffer.h>

namespace test_attrs
{
inline wxRichTextAttr Sized(int points)
{
    wxRichTextAttr attr;
    attr.SetFontPointSize(points);
    return attr;
}

inline wxRichTextAttr Bold()
{
    wxRichTextAttr attr;
    attr.SetFontWeight(wxFONTWEIGHT_BOLD);
    return attr;
}

inline wxRichTextAttr Italic()
{
    wxRichTextAttr attr;
    attr.SetFontStyle(wxFONTSTYLE_ITALIC);
    return attr;
}

inline wxRichTextAttr Centred()
{
    wxRichTextAttr attr;
    attr.SetAlignment(wxTEXT_ALIGNMENT_CENTRE);
    return attr;
}

inline wxRichTextAttr Indented(int tenthsMm)
{
    wxRichTextAttr attr;
    // Tenths of a millimetre: 100 gives 10 mm. The sub-indent defaults to 0, so wrapped lines
    // align with the first.
    attr.SetLeftIndent(tenthsMm);
    return attr;
}

inline wxRichTextAttr ParagraphStyleNamed(const wxString& name)
{
    wxRichTextAttr attr;
    // Stores only the name; no style sheet is consulted here.
    attr.SetParagraphStyleName(name);
    return attr;
}

inline wxRichTextAttr CharacterStyleNamed(const wxString& name)
{
    wxRichTextAttr attr;
    attr.SetCharacterStyleName(name);
    return attr;
}

inline wxRichTextAttr Link(const wxString& url)
{
    wxRichTextAttr attr;
    // Sets no colour or underline.
    attr.SetURL(url);
    return attr;
}
} // namespace test_attrs
