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

#include <memory>

// A set-style flag of our own: take the link off each run in the range (a
// special object stays, with its "URL" property emptied).
constexpr int wxRICHTEXT_SETSTYLE_REMOVE_URL = 0x100;

class wxAutomaticStylesHelper
{
public:
    explicit wxAutomaticStylesHelper(wxRichTextBuffer* buffer);
    explicit wxAutomaticStylesHelper(wxRichTextCtrl* ctrl);
    virtual ~wxAutomaticStylesHelper() = default;

    // Whether the style name is that of an automatic style (holds "+").
    static bool IsAutomaticStyle(const wxString& name);

    // Editing operations that keep formatting in styles: a change becomes an
    // automatic style based on the named style a paragraph or run already
    // has. `range` is in the control's form (end exclusive). With
    // wxRICHTEXT_SETSTYLE_WITH_UNDO and a control each call is one undoable
    // step; new styles are announced with wxEVT_RICHTEXT_STYLESHEET_CHANGED.
    // All return false without a buffer or style sheet.
    virtual bool SetStyle(const wxRichTextRange& range, const wxRichTextAttr& style,
                          int flags = wxRICHTEXT_SETSTYLE_WITH_UNDO);
    // Makes the paragraphs items of the list style (false when the sheet has
    // none of that name); a null definition takes them out of their list.
    virtual bool SetListStyle(const wxRichTextRange& range, const wxString& defName,
                              int flags = wxRICHTEXT_SETSTYLE_WITH_UNDO, int startFrom = 1, int specifiedLevel = -1);
    virtual bool SetListStyle(const wxRichTextRange& range, wxRichTextListStyleDefinition* def,
                              int flags = wxRICHTEXT_SETSTYLE_WITH_UNDO, int startFrom = 1, int specifiedLevel = -1);
    virtual bool ClearListStyle(const wxRichTextRange& range, int flags = wxRICHTEXT_SETSTYLE_WITH_UNDO);
    // Numbers the list items; an unknown or empty name numbers each item by
    // its own list style.
    virtual bool NumberList(const wxRichTextRange& range, const wxString& defName,
                            int flags = wxRICHTEXT_SETSTYLE_WITH_UNDO, int startFrom = 1, int specifiedLevel = -1);
    virtual bool NumberList(const wxRichTextRange& range, wxRichTextListStyleDefinition* def,
                            int flags = wxRICHTEXT_SETSTYLE_WITH_UNDO, int startFrom = 1, int specifiedLevel = -1);
    // Moves the items `promoteBy` levels up (negative: down), within 0 to 9.
    virtual bool PromoteList(int promoteBy, const wxRichTextRange& range, const wxString& defName,
                             int flags = wxRICHTEXT_SETSTYLE_WITH_UNDO, int specifiedLevel = -1);
    virtual bool PromoteList(int promoteBy, const wxRichTextRange& range, wxRichTextListStyleDefinition* def,
                             int flags = wxRICHTEXT_SETSTYLE_WITH_UNDO, int specifiedLevel = -1);
    virtual bool DoNumberList(const wxRichTextRange& range, const wxRichTextRange& promotionRange, int promoteBy,
                              wxRichTextListStyleDefinition* def, int flags = wxRICHTEXT_SETSTYLE_WITH_UNDO,
                              int startFrom = 1, int specifiedLevel = -1);
    virtual bool SetStyleEx(const wxRichTextRange& range, const wxRichTextAttr& style,
                            int flags = wxRICHTEXT_SETSTYLE_WITH_UNDO);
    // SetStyle on the selection, or on the caret's paragraph without one.
    // False without a control.
    virtual bool ApplyStyleToSelection(const wxRichTextAttr& style, int flags = wxRICHTEXT_SETSTYLE_WITH_UNDO);
    // Makes the style of text typed next at the caret an automatic character
    // style holding `attr`. True only when `attr` already holds there.
    virtual bool SetAndShowDefaultStyle(const wxRichTextAttr& attr);

    // Gives every formatted paragraph and run without a style name an
    // automatic style that alone describes its formatting. With
    // wxRICHTEXT_SETSTYLE_WITH_UNDO in `flags` (and a control) the change is
    // one undoable step. False without a buffer or style sheet.
    virtual bool EnsureStylesAreNamed(int flags = 0);
    // Lays the styles of `sheet` (the buffer's when null) over the default
    // style and every paragraph and run that names one. True when anything
    // was restyled.
    virtual bool ApplyStyleSheet(wxRichTextStyleSheet* sheet = nullptr);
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

    // The control's selection, else the paragraph at the caret (both in the
    // control's form), else 0 to 0.
    wxRichTextRange GetSelectionOrCaretParagraphRange() const;
    // The paragraphs around `position` that share its list style; -1 to -1
    // when that paragraph is no list item. `hasBulletNumber` tells whether it
    // has a number of its own.
    wxRichTextRange GetListRange(long position, bool& hasBulletNumber) const;

    wxRichTextCtrl* GetRichTextCtrl() const { return m_ctrl; }
    wxRichTextBuffer* GetBuffer() const { return m_buffer; }

protected:
    // The buffer's style sheet; null, with the failed check reported, without
    // a buffer or a sheet.
    wxRichTextStyleSheet* GetBufferStyleSheet() const;
    // The same for the editing operations, which report their checks so.
    wxRichTextStyleSheet* GetEditedStyleSheet() const;
    // An undo step over `range` (internal form) when there is a control and
    // `flags` asks for one; null otherwise.
    std::unique_ptr<wxRichTextAction> MakeUndoAction(const wxString& name, const wxRichTextRange& range,
                                                     int flags) const;
    // Hands in the undo step, or without one shows the changed buffer again.
    void FinishChange(std::unique_ptr<wxRichTextAction> action, bool changed);
    void SendStyleSheetChanged(wxRichTextStyleSheet* sheet) const;

    void SetParagraphStyle(wxRichTextParagraph* para, const wxRichTextAttr& wanted, const wxRichTextAttr& wholeStyle,
                           wxRichTextStyleSheet* sheet, bool reset, bool remove, bool& created);
    void SetCharacterStyle(wxRichTextParagraph* para, const wxRichTextRange& range, const wxRichTextAttr& wanted,
                           const wxRichTextAttr& characterAttributes, wxRichTextStyleSheet* sheet, int flags,
                           bool reset, bool remove, bool& created);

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
