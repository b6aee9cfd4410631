/*
 * Keeps a map from prefixed style names to definitions beside a wxRichTextStyleSheet, so that
 * finding a style by name costs one hash lookup. SetStyleSheet fills the map from the sheet's
 * three lists; the Add and Remove methods then change map and sheet together, while counts and
 * access by number go straight to the sheet. A style added to or removed from the sheet directly
 * does not reach the map, so SetStyleSheet has to run again after such a change. The definitions
 * are borrowed: clearing the map deletes none of them.
 */
#include "wx/richtextodt/richtextfaststylesheet.h"

#include <wx/arrstr.h>

#include <deque>

wxIMPLEMENT_DYNAMIC_CLASS(wxRichTextFastStyleSheet, wxObject);

namespace faststylesheet_detail
{
// The kind is part of the key, so a paragraph and a character style may share a name:
// "Paragraph:Normal" and "Character:Normal" are two entries.
const wxString PARAGRAPH = "Paragraph:";
const wxString CHARACTER = "Character:";
const wxString LIST = "List:";
} // namespace faststylesheet_detail


wxRichTextFastStyleSheet::wxRichTextFastStyleSheet() : m_hash(std::make_unique<Index>()) {}

wxRichTextFastStyleSheet::wxRichTextFastStyleSheet(wxRichTextStyleSheet* sheet) : m_hash(std::make_unique<Index>())
{
    SetStyleSheet(sheet);
}

wxRichTextFastStyleSheet::~wxRichTextFastStyleSheet() = default;

void wxRichTextFastStyleSheet::SetStyleSheet(wxRichTextStyleSheet* sheet)
{
    m_hash->clear();
    m_sheet = sheet;
    if (!sheet)
        return;
    // Of two styles with the same kind and name the later one in the list wins, since its
    // assignment overwrites the earlier entry.
    for (size_t i = 0; i < sheet->GetParagraphStyleCount(); ++i)
        (*m_hash)[faststylesheet_detail::PARAGRAPH + sheet->GetParagraphStyle(i)->GetName()] = sheet->GetParagraphStyle(i);
    for (size_t i = 0; i < sheet->GetCharacterStyleCount(); ++i)
        (*m_hash)[faststylesheet_detail::CHARACTER + sheet->GetCharacterStyle(i)->GetName()] = sheet->GetCharacterStyle(i);
    for (size_t i = 0; i < sheet->GetListStyleCount(); ++i)
        (*m_hash)[faststylesheet_detail::LIST + sheet->GetListStyle(i)->GetName()] = sheet->GetListStyle(i);
}

void wxRichTextFastStyleSheet::Clear()
{
    m_hash->clear();
    m_sheet = nullptr;
}

bool wxRichTextFastStyleSheet::AddParagraphStyle(wxRichTextParagraphStyleDefinition* def)
{
    (*m_hash)[faststylesheet_detail::PARAGRAPH + def->GetName()] = def;
    return m_sheet && m_sheet->AddParagraphStyle(def);
}

bool wxRichTextFastStyleSheet::AddCharacterStyle(wxRichTextCharacterStyleDefinition* def)
{
    (*m_hash)[faststylesheet_detail::CHARACTER + def->GetName()] = def;
    return m_sheet && m_sheet->AddCharacterStyle(def);
}

bool wxRichTextFastStyleSheet::AddListStyle(wxRichTextListStyleDefinition* def)
{
    (*m_hash)[faststylesheet_detail::LIST + def->GetName()] = def;
    return m_sheet && m_sheet->AddListStyle(def);
}

bool wxRichTextFastStyleSheet::AddStyle(wxRichTextStyleDefinition* def)
{
    // A list style derives from the paragraph style class in wxWidgets, so it has to be told apart
    // before the paragraph prefix, which takes whatever is neither list nor character.
    const wxString& prefix = wxDynamicCast(def, wxRichTextListStyleDefinition)        ? faststylesheet_detail::LIST
                             : wxDynamicCast(def, wxRichTextCharacterStyleDefinition) ? faststylesheet_detail::CHARACTER
                                                                                      : faststylesheet_detail::PARAGRAPH;
    (*m_hash)[prefix + def->GetName()] = def;
    return m_sheet && m_sheet->AddStyle(def);
}

wxRichTextStyleDefinition* wxRichTextFastStyleSheet::Lookup(const wxString& key) const
{
    // Uses find() and not operator[], which would add a null entry for a name asked for in vain.
    const auto found = m_hash->find(key);
    return found == m_hash->end() ? nullptr : found->second;
}

wxRichTextParagraphStyleDefinition* wxRichTextFastStyleSheet::FindParagraphStyle(const wxString& name, bool) const
{
    // The map holds base pointers; the cast gives the kind asked for and passes the null of an
    // unknown name on as null.
    return wxDynamicCast(Lookup(faststylesheet_detail::PARAGRAPH + name), wxRichTextParagraphStyleDefinition);
}

wxRichTextCharacterStyleDefinition* wxRichTextFastStyleSheet::FindCharacterStyle(const wxString& name, bool) const
{
    return wxDynamicCast(Lookup(faststylesheet_detail::CHARACTER + name), wxRichTextCharacterStyleDefinition);
}

wxRichTextListStyleDefinition* wxRichTextFastStyleSheet::FindListStyle(const wxString& name, bool) const
{
    return wxDynamicCast(Lookup(faststylesheet_detail::LIST + name), wxRichTextListStyleDefinition);
}

wxRichTextStyleDefinition* wxRichTextFastStyleSheet::FindStyle(const wxString& name, bool) const
{
    for (const wxString* prefix : {&faststylesheet_detail::PARAGRAPH, &faststylesheet_detail::CHARACTER, &faststylesheet_detail::LIST})
        if (wxRichTextStyleDefinition* def = Lookup(*prefix + name))
            return def;
    return nullptr;
}

bool wxRichTextFastStyleSheet::RemoveParagraphStyle(wxRichTextStyleDefinition* def, bool deleteStyle)
{
    // The key goes first, while the definition is still there to tell its name: with deleteStyle
    // the sheet may destroy it.
    m_hash->erase(faststylesheet_detail::PARAGRAPH + def->GetName());
    return m_sheet && m_sheet->RemoveParagraphStyle(def, deleteStyle);
}

bool wxRichTextFastStyleSheet::RemoveCharacterStyle(wxRichTextStyleDefinition* def, bool deleteStyle)
{
    m_hash->erase(faststylesheet_detail::CHARACTER + def->GetName());
    return m_sheet && m_sheet->RemoveCharacterStyle(def, deleteStyle);
}

bool wxRichTextFastStyleSheet::RemoveListStyle(wxRichTextStyleDefinition* def, bool deleteStyle)
{
    m_hash->erase(faststylesheet_detail::LIST + def->GetName());
    return m_sheet && m_sheet->RemoveListStyle(def, deleteStyle);
}

size_t wxRichTextFastStyleSheet::GetParagraphStyleCount() const { return m_sheet ? m_sheet->GetParagraphStyleCount() : 0; }
size_t wxRichTextFastStyleSheet::GetCharacterStyleCount() const { return m_sheet ? m_sheet->GetCharacterStyleCount() : 0; }
size_t wxRichTextFastStyleSheet::GetListStyleCount() const { return m_sheet ? m_sheet->GetListStyleCount() : 0; }

wxRichTextParagraphStyleDefinition* wxRichTextFastStyleSheet::GetParagraphStyle(size_t n) const
{
    return m_sheet && n < m_sheet->GetParagraphStyleCount() ? m_sheet->GetParagraphStyle(n) : nullptr;
}

wxRichTextCharacterStyleDefinition* wxRichTextFastStyleSheet::GetCharacterStyle(size_t n) const
{
    return m_sheet && n < m_sheet->GetCharacterStyleCount() ? m_sheet->GetCharacterStyle(n) : nullptr;
}

wxRichTextListStyleDefinition* wxRichTextFastStyleSheet::GetListStyle(size_t n) const
{
    return m_sheet && n < m_sheet->GetListStyleCount() ? m_sheet->GetListStyle(n) : nullptr;
}

wxRichTextAttr wxRichTextFastStyleSheet::GetStyleMergedWithBase(wxRichTextStyleDefinition* def) const
{
    if (def->GetBaseStyle().empty())
        return def->GetStyle();
    std::deque<wxRichTextStyleDefinition*> chain;
    wxArrayString visited;
    // Walks from the style to its farthest base. push_front puts a base before what builds on it:
    // "Quote" on "Body" on "Normal" gives Normal, Body, Quote, and applying them in that order
    // lets Quote's attributes win.
    for (wxRichTextStyleDefinition* current = def; current;)
    {
        chain.push_front(current);
        visited.Add(current->GetName());
        const wxString base = current->GetBaseStyle();
        // Two styles that name each other as base stop here after two links instead of looping
        // forever. The comparison minds case, as the map keys do.
        if (base.empty() || visited.Index(base, true) != wxNOT_FOUND)
            break;
        // An unknown base gives null and ends the walk; the links collected so far are still
        // merged.
        current = FindStyle(base);
    }
    wxRichTextAttr merged;
    for (const wxRichTextStyleDefinition* link : chain)
        merged.Apply(link->GetStyle(), nullptr);
    return merged;
}
