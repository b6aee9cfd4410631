#pragma once
// A hash index over a rich-text style sheet: paragraph, character and list
// styles found by name with one lookup instead of a walk through the sheet's
// lists. The sheet stays the owner of every definition; the index sees only
// what was there when it was built and what went through it since.
#include <wx/object.h>
#include <wx/richtext/richtextbuffer.h>
#include <wx/richtext/richtextstyles.h>

#include <memory>
#include <unordered_map>

class wxRichTextFastStyleSheet : public wxObject
{
public:
    wxRichTextFastStyleSheet();
    explicit wxRichTextFastStyleSheet(wxRichTextStyleSheet* sheet);
    ~wxRichTextFastStyleSheet() override;
    wxRichTextFastStyleSheet(const wxRichTextFastStyleSheet&) = delete;
    wxRichTextFastStyleSheet& operator=(const wxRichTextFastStyleSheet&) = delete;

    // Empties the index, then indexes the sheet (none: an empty index).
    void SetStyleSheet(wxRichTextStyleSheet* sheet);
    wxRichTextStyleSheet* GetStyleSheet() const { return m_sheet; }
    void Clear();

    // Index the definition, then hand it to the sheet (which owns it from
    // then on). False without a sheet.
    bool AddParagraphStyle(wxRichTextParagraphStyleDefinition* def);
    bool AddCharacterStyle(wxRichTextCharacterStyleDefinition* def);
    bool AddListStyle(wxRichTextListStyleDefinition* def);
    bool AddStyle(wxRichTextStyleDefinition* def);

    // The definition of that kind (or derived from it) under the name; the
    // flag for chained sheets is accepted and not used.
    wxRichTextParagraphStyleDefinition* FindParagraphStyle(const wxString& name, bool recurse = true) const;
    wxRichTextCharacterStyleDefinition* FindCharacterStyle(const wxString& name, bool recurse = true) const;
    wxRichTextListStyleDefinition* FindListStyle(const wxString& name, bool recurse = true) const;
    // A paragraph, else a character, else a list style of that name.
    wxRichTextStyleDefinition* FindStyle(const wxString& name, bool recurse = true) const;

    // Drop the key of the definition's name, then remove it from the sheet's
    // list (deleting it when asked). False when it is not in that list.
    bool RemoveParagraphStyle(wxRichTextStyleDefinition* def, bool deleteStyle = false);
    bool RemoveCharacterStyle(wxRichTextStyleDefinition* def, bool deleteStyle = false);
    bool RemoveListStyle(wxRichTextStyleDefinition* def, bool deleteStyle = false);

    size_t GetParagraphStyleCount() const;
    size_t GetCharacterStyleCount() const;
    size_t GetListStyleCount() const;
    wxRichTextParagraphStyleDefinition* GetParagraphStyle(size_t n) const;
    wxRichTextCharacterStyleDefinition* GetCharacterStyle(size_t n) const;
    wxRichTextListStyleDefinition* GetListStyle(size_t n) const;

    // The definition's attributes over those of its base chain (the farthest
    // base first); a loop of base names ends at its first repetition.
    wxRichTextAttr GetStyleMergedWithBase(wxRichTextStyleDefinition* def) const;

private:
    using Index = std::unordered_map<wxString, wxRichTextStyleDefinition*, wxStringHash, wxStringEqual>;

    wxRichTextStyleDefinition* Lookup(const wxString& key) const;

    std::unique_ptr<Index> m_hash;
    wxRichTextStyleSheet* m_sheet = nullptr;

    wxDECLARE_DYNAMIC_CLASS(wxRichTextFastStyleSheet);
};
