#pragma once
// Automatic styles: generated paragraph and character styles (their names
// hold "+") that give formatting no named style describes a style of its own,
// so that a writer which needs a style for every paragraph and run (the
// OpenDocument writer) finds one. A style with the same base and attributes
// is reused, so a buffer with many runs of one formatting adds one style.
#include <wx/arrstr.h>
#include <wx/richtext/richtextbuffer.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/richtext/richtextstyles.h>

class wxAutomaticStylesHelper
{
public:
    explicit wxAutomaticStylesHelper(wxRichTextBuffer* buffer);
    explicit wxAutomaticStylesHelper(wxRichTextCtrl* ctrl);
    virtual ~wxAutomaticStylesHelper() = default;

    // Whether the style name is that of an automatic style (holds "+").
    static bool IsAutomaticStyle(const wxString& name);

    // Gives every formatted paragraph and run without a style name an
    // automatic style that alone describes its formatting. With
    // wxRICHTEXT_SETSTYLE_WITH_UNDO in `flags` (and a control) the change is
    // one undoable step. False without a buffer or style sheet.
    virtual bool EnsureStylesAreNamed(int flags = 0);
    // The base name (or "Current") followed by " + " and a word for each
    // attribute set, in a fixed order: "Normal + Red Text + 12pt + Bold".
    virtual wxString CreateAutoStyleName(const wxRichTextAttr& attr, const wxString& baseStyleName);

    // The automatic style carrying `attr` on `baseStyleName`, created (and
    // `created` set) when the sheet has none. Null without a buffer or sheet.
    wxRichTextParagraphStyleDefinition* FindOrCreateAutoParagraphStyle(const wxRichTextAttr& attr,
                                                                       const wxString& baseStyleName, bool& created);
    wxRichTextParagraphStyleDefinition* FindOrCreateAutoParagraphStyle(wxRichTextStyleSheet* sheet,
                                                                       const wxRichTextAttr& attr,
                                                                       const wxString& baseStyleName, bool& created);
    wxRichTextCharacterStyleDefinition* FindOrCreateAutoCharacterStyle(const wxRichTextAttr& attr,
                                                                       const wxString& baseStyleName, bool& created);
    wxRichTextCharacterStyleDefinition* FindOrCreateAutoCharacterStyle(wxRichTextStyleSheet* sheet,
                                                                       const wxRichTextAttr& attr,
                                                                       const wxString& baseStyleName, bool& created);

    // Deletes every paragraph and character style that no paragraph or run of
    // the buffer uses, directly or as a base; list styles stay.
    static bool RemoveUnusedStyles(wxRichTextBuffer* buffer, wxRichTextStyleSheet* sheet);

    wxRichTextCtrl* GetRichTextCtrl() const { return m_ctrl; }
    wxRichTextBuffer* GetBuffer() const { return m_buffer; }

protected:
    // The buffer's style sheet; null, with the failed check reported, without
    // a buffer or a sheet.
    wxRichTextStyleSheet* GetBufferStyleSheet() const;

    wxRichTextCtrl* m_ctrl = nullptr;
    wxRichTextBuffer* m_buffer = nullptr;
};

// The names of the automatic styles a buffer uses, each once, in the order
// first met.
class wxAutoStyleLists
{
public:
    // Refills both lists from the control's buffer.
    void GetAutoStyles(wxRichTextCtrl* ctrl);
    void GetAutoStyles(wxRichTextBuffer& buffer);
    void AddParagraphStyle(const wxString& name);
    void AddCharacterStyle(const wxString& name);
    void Merge(const wxAutoStyleLists& other);

    wxArrayString m_paragraphStyles;
    wxArrayString m_characterStyles;
};
