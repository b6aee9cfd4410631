#include "wx/richtextodt/richtextautostyles.h"

#include "wx/richtextodt/richtextfaststylesheet.h"

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/intl.h>

#include <set>

namespace autostyles_detail
{

// A colour's name for a style name: the database's name with only its first
// letter in upper case, "Coloured" for a colour without a name.
wxString ColourWord(const wxColour& colour)
{
    wxString name = wxTheColourDatabase ? wxTheColourDatabase->FindName(colour) : wxString();
    name = name.empty() ? wxString(_("coloured")) : name.Lower();
    if (!name.empty())
        name[0] = wxToupper(name[0]);
    return name;
}

// What tells the paragraph and character forms apart.
struct ParagraphKind
{
    using Definition = wxRichTextParagraphStyleDefinition;
    static constexpr long IGNORED_FLAGS = wxTEXT_ATTR_PARAGRAPH_STYLE_NAME | wxTEXT_ATTR_BULLET_NUMBER;
    static size_t Count(wxRichTextStyleSheet* sheet) { return sheet->GetParagraphStyleCount(); }
    static Definition* At(wxRichTextStyleSheet* sheet, size_t i) { return sheet->GetParagraphStyle(i); }
    static Definition* Find(wxRichTextStyleSheet* sheet, const wxString& name) { return sheet->FindParagraphStyle(name); }
    static void Name(wxRichTextAttr& attr, const wxString& name) { attr.SetParagraphStyleName(name); }
    static void Add(wxRichTextStyleSheet* sheet, Definition* def) { sheet->AddParagraphStyle(def); }
};

struct CharacterKind
{
    using Definition = wxRichTextCharacterStyleDefinition;
    static constexpr long IGNORED_FLAGS = wxTEXT_ATTR_CHARACTER_STYLE_NAME;
    static size_t Count(wxRichTextStyleSheet* sheet) { return sheet->GetCharacterStyleCount(); }
    static Definition* At(wxRichTextStyleSheet* sheet, size_t i) { return sheet->GetCharacterStyle(i); }
    static Definition* Find(wxRichTextStyleSheet* sheet, const wxString& name) { return sheet->FindCharacterStyle(name); }
    static void Name(wxRichTextAttr& attr, const wxString& name) { attr.SetCharacterStyleName(name); }
    static void Add(wxRichTextStyleSheet* sheet, Definition* def) { sheet->AddCharacterStyle(def); }
};

template <class Kind>
typename Kind::Definition* FindOrCreate(wxAutomaticStylesHelper& helper, wxRichTextStyleSheet* sheet,
                                        const wxRichTextAttr& attr, const wxString& baseStyleName, bool& created)
{
    const long flags = attr.GetFlags() & ~Kind::IGNORED_FLAGS;
    for (size_t i = 0; i < Kind::Count(sheet); ++i)
    {
        typename Kind::Definition* def = Kind::At(sheet, i);
        if (!wxAutomaticStylesHelper::IsAutomaticStyle(def->GetName()) || def->GetBaseStyle() != baseStyleName)
            continue;
        if ((def->GetStyle().GetFlags() & ~Kind::IGNORED_FLAGS) == flags && attr.EqPartial(def->GetStyle(), true))
        {
            created = false;
            return def;
        }
    }
    const wxString generated = helper.CreateAutoStyleName(attr, baseStyleName);
    wxString name = generated;
    for (int n = 1; Kind::Find(sheet, name); ++n)
        name = wxString::Format("%s (%d)", generated, n);
    auto* def = new typename Kind::Definition(name);
    wxRichTextAttr style = attr;
    Kind::Name(style, name);
    def->SetStyle(style);
    def->SetBaseStyle(baseStyleName);
    Kind::Add(sheet, def);
    created = true;
    return def;
}

// The attributes a search for a reusable style compares: an empty style name
// is no name, and would match no automatic style.
wxRichTextAttr WithoutEmptyNames(wxRichTextAttr attr)
{
    if (attr.HasFlag(wxTEXT_ATTR_PARAGRAPH_STYLE_NAME) && attr.GetParagraphStyleName().empty())
        attr.RemoveFlag(wxTEXT_ATTR_PARAGRAPH_STYLE_NAME);
    if (attr.HasFlag(wxTEXT_ATTR_CHARACTER_STYLE_NAME) && attr.GetCharacterStyleName().empty())
        attr.RemoveFlag(wxTEXT_ATTR_CHARACTER_STYLE_NAME);
    return attr;
}

bool HasName(const wxRichTextAttr& attr, long flag)
{
    return attr.HasFlag(flag) && !(flag == wxTEXT_ATTR_PARAGRAPH_STYLE_NAME ? attr.GetParagraphStyleName()
                                                                            : attr.GetCharacterStyleName())
                                      .empty();
}

// Marks `name` and its base chain as used; stops at a name already seen from
// this start (a loop of bases), at an empty name or one the sheet lacks.
template <class Find>
void MarkUsed(const wxString& name, std::set<wxString>& used, Find find)
{
    std::set<wxString> visited;
    for (wxString current = name; !current.empty() && visited.insert(current).second;)
    {
        used.insert(current);
        wxRichTextStyleDefinition* def = find(current);
        if (!def)
            break;
        current = def->GetBaseStyle();
    }
}

} // namespace autostyles_detail

wxAutomaticStylesHelper::wxAutomaticStylesHelper(wxRichTextBuffer* buffer)
    : m_ctrl(buffer ? buffer->GetRichTextCtrl() : nullptr), m_buffer(buffer)
{
}

wxAutomaticStylesHelper::wxAutomaticStylesHelper(wxRichTextCtrl* ctrl)
    : m_ctrl(ctrl), m_buffer(ctrl ? &ctrl->GetBuffer() : nullptr)
{
}

bool wxAutomaticStylesHelper::IsAutomaticStyle(const wxString& name) { return name.Contains("+"); }

wxString wxAutomaticStylesHelper::CreateAutoStyleName(const wxRichTextAttr& attr, const wxString& baseStyleName)
{
    wxString name = baseStyleName.empty() ? wxString("Current") : baseStyleName;
    auto add = [&name](const wxString& words) { name += " + " + words; };
    if (attr.HasFlag(wxTEXT_ATTR_TEXT_COLOUR))
        add(autostyles_detail::ColourWord(attr.GetTextColour()) + " Text");
    if (attr.HasFlag(wxTEXT_ATTR_BACKGROUND_COLOUR))
        add(autostyles_detail::ColourWord(attr.GetBackgroundColour()) + " Background");
    if (attr.HasFlag(wxTEXT_ATTR_FONT_FACE))
        add(attr.GetFontFaceName().empty() ? wxString(_("Face")) : attr.GetFontFaceName());
    if (attr.HasFlag(wxTEXT_ATTR_FONT_POINT_SIZE) || attr.HasFlag(wxTEXT_ATTR_FONT_PIXEL_SIZE))
        add(wxString::Format("%dpt", attr.GetFontSize()));
    if (attr.HasFlag(wxTEXT_ATTR_FONT_WEIGHT))
        add(attr.GetFontWeight() == wxFONTWEIGHT_BOLD    ? "Bold"
            : attr.GetFontWeight() == wxFONTWEIGHT_LIGHT ? "Light"
                                                         : "No Bold");
    if (attr.HasFlag(wxTEXT_ATTR_FONT_ITALIC))
        add(attr.GetFontStyle() == wxFONTSTYLE_ITALIC  ? "Italic"
            : attr.GetFontStyle() == wxFONTSTYLE_SLANT ? "Slant"
                                                       : "No Italic");
    if (attr.HasFlag(wxTEXT_ATTR_FONT_UNDERLINE))
        add(attr.GetFontUnderlined() ? "Underline" : "No Underline");
    if (attr.HasFlag(wxTEXT_ATTR_EFFECTS))
        add("Effects");
    if (attr.HasFlag(wxTEXT_ATTR_ALIGNMENT))
    {
        switch (attr.GetAlignment())
        {
        case wxTEXT_ALIGNMENT_CENTRE: add("Centre Alignment"); break;
        case wxTEXT_ALIGNMENT_RIGHT: add("Right Alignment"); break;
        case wxTEXT_ALIGNMENT_LEFT: add("Left Alignment"); break;
        case wxTEXT_ALIGNMENT_JUSTIFIED: add("Justification"); break;
        default: add(""); break;
        }
    }
    static const std::pair<long, const char*> plain[] = {
        {wxTEXT_ATTR_LEFT_INDENT, "Left Indent"},
        {wxTEXT_ATTR_RIGHT_INDENT, "Right Indent"},
        {wxTEXT_ATTR_PARA_SPACING_AFTER, "Spacing After"},
        {wxTEXT_ATTR_PARA_SPACING_BEFORE, "Spacing Before"},
        {wxTEXT_ATTR_LINE_SPACING, "Line Spacing"},
        {wxTEXT_ATTR_BULLET_STYLE, "Bullet Style"},
        {wxTEXT_ATTR_BULLET_NUMBER, "Bullet Number"},
        {wxTEXT_ATTR_BULLET_TEXT, "Bullet Text"},
        {wxTEXT_ATTR_BULLET_NAME, "Bullet Name"},
        {wxTEXT_ATTR_TABS, "Tabs"},
        {wxTEXT_ATTR_PAGE_BREAK, "Page Break"},
        {wxTEXT_ATTR_OUTLINE_LEVEL, "Outline Level"},
        {wxTEXT_ATTR_LIST_STYLE_NAME, "List Style"},
    };
    for (const auto& [flag, words] : plain)
        if (attr.HasFlag(flag))
            add(words);
    if (attr.HasFlag(wxTEXT_ATTR_URL))
    {
        // A link belongs to a run, not to a style that other runs share.
        wxFAIL_COND_MSG("false", "a URL in an automatic style");
        add("URL");
    }
    return name;
}

wxRichTextStyleSheet* wxAutomaticStylesHelper::GetBufferStyleSheet() const
{
    wxCHECK(m_buffer != 0, nullptr);
    wxRichTextStyleSheet* styleSheet = m_buffer->GetStyleSheet();
    wxCHECK(styleSheet != 0, nullptr);
    return styleSheet;
}

wxRichTextParagraphStyleDefinition* wxAutomaticStylesHelper::FindOrCreateAutoParagraphStyle(
    const wxRichTextAttr& attr, const wxString& baseStyleName, bool& created)
{
    wxRichTextStyleSheet* sheet = GetBufferStyleSheet();
    return sheet ? FindOrCreateAutoParagraphStyle(sheet, attr, baseStyleName, created) : nullptr;
}

wxRichTextParagraphStyleDefinition* wxAutomaticStylesHelper::FindOrCreateAutoParagraphStyle(
    wxRichTextStyleSheet* sheet, const wxRichTextAttr& attr, const wxString& baseStyleName, bool& created)
{
    return autostyles_detail::FindOrCreate<autostyles_detail::ParagraphKind>(*this, sheet, attr, baseStyleName,
                                                                             created);
}

wxRichTextCharacterStyleDefinition* wxAutomaticStylesHelper::FindOrCreateAutoCharacterStyle(
    const wxRichTextAttr& attr, const wxString& baseStyleName, bool& created)
{
    wxRichTextStyleSheet* sheet = GetBufferStyleSheet();
    return sheet ? FindOrCreateAutoCharacterStyle(sheet, attr, baseStyleName, created) : nullptr;
}

wxRichTextCharacterStyleDefinition* wxAutomaticStylesHelper::FindOrCreateAutoCharacterStyle(
    wxRichTextStyleSheet* sheet, const wxRichTextAttr& attr, const wxString& baseStyleName, bool& created)
{
    return autostyles_detail::FindOrCreate<autostyles_detail::CharacterKind>(*this, sheet, attr, baseStyleName,
                                                                             created);
}

bool wxAutomaticStylesHelper::EnsureStylesAreNamed(int flags)
{
    if (!m_buffer)
        return false;
    wxRichTextStyleSheet* styleSheet = m_buffer->GetStyleSheet();
    wxCHECK(styleSheet != 0, false);
    wxRichTextCtrl* ctrl = m_buffer->GetRichTextCtrl();

    std::unique_ptr<wxRichTextAction> action;
    if (ctrl && (flags & wxRICHTEXT_SETSTYLE_WITH_UNDO))
    {
        action = std::make_unique<wxRichTextAction>(nullptr, _("Change Style"), wxRICHTEXT_CHANGE_STYLE, m_buffer,
                                                    m_buffer, ctrl);
        action->SetRange(wxRichTextRange(m_buffer->GetOwnRange().GetStart(), m_buffer->GetOwnRange().GetEnd() + 1));
        action->SetPosition(ctrl->GetCaretPosition());
    }

    bool modified = false;
    bool sheetChanged = false;
    for (wxRichTextObjectList::compatibility_iterator node = m_buffer->GetChildren().GetFirst(); node;
         node = node->GetNext())
    {
        auto* para = wxDynamicCast(node->GetData(), wxRichTextParagraph);
        if (!para)
        {
            wxFAIL_COND_MSG("para != 0", "a top-level object that is not a paragraph");
            continue;
        }
        if (para->GetChildCount() == 0)
            continue;
        if (action)
        {
            auto* changed = new wxRichTextParagraph(*para);
            action->GetNewParagraphs().AppendChild(changed);
            action->GetOldParagraphs().AppendChild(new wxRichTextParagraph(*para));
            para = changed;
        }

        const wxRichTextAttr& own = para->GetAttributes();
        if (own.GetFlags() != 0 && !autostyles_detail::HasName(own, wxTEXT_ATTR_PARAGRAPH_STYLE_NAME))
        {
            bool created = false;
            wxRichTextParagraphStyleDefinition* def = FindOrCreateAutoParagraphStyle(
                styleSheet, autostyles_detail::WithoutEmptyNames(own), wxEmptyString, created);
            para->SetAttributes(def->GetStyleMergedWithBase(styleSheet));
            modified = true;
            sheetChanged = sheetChanged || created;
            wxASSERT(autostyles_detail::HasName(para->GetAttributes(), wxTEXT_ATTR_PARAGRAPH_STYLE_NAME));
            wxASSERT(def->GetStyle().GetListStyleName().empty());
        }

        for (wxRichTextObjectList::compatibility_iterator child = para->GetChildren().GetFirst(); child;
             child = child->GetNext())
        {
            wxRichTextObject* run = child->GetData();
            const wxRichTextAttr& attr = run->GetAttributes();
            if ((attr.GetFlags() & ~wxTEXT_ATTR_URL) == 0 ||
                autostyles_detail::HasName(attr, wxTEXT_ATTR_CHARACTER_STYLE_NAME))
                continue;
            bool created = false;
            wxRichTextCharacterStyleDefinition* def = FindOrCreateAutoCharacterStyle(
                styleSheet, autostyles_detail::WithoutEmptyNames(attr), wxEmptyString, created);
            run->SetAttributes(def->GetStyleMergedWithBase(styleSheet));
            modified = true;
            sheetChanged = sheetChanged || created;
            wxASSERT(autostyles_detail::HasName(run->GetAttributes(), wxTEXT_ATTR_CHARACTER_STYLE_NAME));
            wxASSERT(def->GetStyle().GetListStyleName().empty());
        }
    }

    if (!modified)
        return true;
    if (action)
        m_buffer->SubmitAction(action.release());
    if (sheetChanged)
    {
        wxRichTextEvent event(wxEVT_RICHTEXT_STYLESHEET_CHANGED, ctrl ? ctrl->GetId() : -1);
        event.SetEventObject(ctrl);
        event.SetOldStyleSheet(styleSheet);
        event.SetNewStyleSheet(styleSheet);
        m_buffer->SendEvent(event, true);
    }
    return true;
}

bool wxAutomaticStylesHelper::RemoveUnusedStyles(wxRichTextBuffer* buffer, wxRichTextStyleSheet* sheet)
{
    wxRichTextFastStyleSheet index(sheet);
    std::set<wxString> usedParagraph, usedCharacter;
    const auto findParagraph = [&index](const wxString& name) { return index.FindParagraphStyle(name); };
    const auto findCharacter = [&index](const wxString& name) { return index.FindCharacterStyle(name); };
    for (wxRichTextObjectList::compatibility_iterator node = buffer->GetChildren().GetFirst(); node;
         node = node->GetNext())
    {
        auto* para = wxDynamicCast(node->GetData(), wxRichTextParagraph);
        if (!para)
        {
            wxFAIL_COND_MSG("para != 0", "a top-level object that is not a paragraph");
            continue;
        }
        if (autostyles_detail::HasName(para->GetAttributes(), wxTEXT_ATTR_PARAGRAPH_STYLE_NAME))
            autostyles_detail::MarkUsed(para->GetAttributes().GetParagraphStyleName(), usedParagraph, findParagraph);
        for (wxRichTextObjectList::compatibility_iterator child = para->GetChildren().GetFirst(); child;
             child = child->GetNext())
        {
            const wxRichTextAttr& attr = child->GetData()->GetAttributes();
            if (autostyles_detail::HasName(attr, wxTEXT_ATTR_CHARACTER_STYLE_NAME))
                autostyles_detail::MarkUsed(attr.GetCharacterStyleName(), usedCharacter, findCharacter);
        }
    }
    wxArrayString unused;
    for (size_t i = 0; i < index.GetParagraphStyleCount(); ++i)
        if (!usedParagraph.count(index.GetParagraphStyle(i)->GetName()))
            unused.Add(index.GetParagraphStyle(i)->GetName());
    for (const wxString& name : unused)
        if (wxRichTextParagraphStyleDefinition* def = index.FindParagraphStyle(name))
            index.RemoveParagraphStyle(def, true);
    unused.clear();
    for (size_t i = 0; i < index.GetCharacterStyleCount(); ++i)
        if (!usedCharacter.count(index.GetCharacterStyle(i)->GetName()))
            unused.Add(index.GetCharacterStyle(i)->GetName());
    for (const wxString& name : unused)
        if (wxRichTextCharacterStyleDefinition* def = index.FindCharacterStyle(name))
            index.RemoveCharacterStyle(def, true);
    return true;
}

// ---- wxAutoStyleLists

void wxAutoStyleLists::GetAutoStyles(wxRichTextCtrl* ctrl)
{
    m_paragraphStyles.clear();
    m_characterStyles.clear();
    if (ctrl)
        GetAutoStyles(ctrl->GetBuffer());
}

void wxAutoStyleLists::GetAutoStyles(wxRichTextBuffer& buffer)
{
    m_paragraphStyles.clear();
    m_characterStyles.clear();
    for (wxRichTextObjectList::compatibility_iterator node = buffer.GetChildren().GetFirst(); node;
         node = node->GetNext())
    {
        auto* para = wxDynamicCast(node->GetData(), wxRichTextParagraph);
        if (!para)
        {
            wxFAIL_COND_MSG("para != 0", "a top-level object that is not a paragraph");
            continue;
        }
        if (para->GetChildCount() == 0)
            continue;
        const wxRichTextAttr& own = para->GetAttributes();
        if (autostyles_detail::HasName(own, wxTEXT_ATTR_PARAGRAPH_STYLE_NAME) &&
            wxAutomaticStylesHelper::IsAutomaticStyle(own.GetParagraphStyleName()))
            AddParagraphStyle(own.GetParagraphStyleName());
        for (wxRichTextObjectList::compatibility_iterator child = para->GetChildren().GetFirst(); child;
             child = child->GetNext())
        {
            const wxRichTextAttr& attr = child->GetData()->GetAttributes();
            if (autostyles_detail::HasName(attr, wxTEXT_ATTR_CHARACTER_STYLE_NAME) &&
                wxAutomaticStylesHelper::IsAutomaticStyle(attr.GetCharacterStyleName()))
                AddCharacterStyle(attr.GetCharacterStyleName());
        }
    }
}

void wxAutoStyleLists::AddParagraphStyle(const wxString& name)
{
    if (m_paragraphStyles.Index(name, true) == wxNOT_FOUND)
        m_paragraphStyles.Add(name);
}

void wxAutoStyleLists::AddCharacterStyle(const wxString& name)
{
    if (m_characterStyles.Index(name, true) == wxNOT_FOUND)
        m_characterStyles.Add(name);
}

void wxAutoStyleLists::Merge(const wxAutoStyleLists& other)
{
    for (const wxString& name : other.m_paragraphStyles)
        AddParagraphStyle(name);
    for (const wxString& name : other.m_characterStyles)
        AddCharacterStyle(name);
}
