/*
 * Turns formatting changes into shared styles in the buffer's style sheet: loose attributes on a
 * paragraph or run become an automatic style built on a named one, and the text then carries that
 * style's merged attributes. The editing operations walk the top-level paragraphs of a range,
 * change either the paragraph itself or a copy held by an undo action, and finish by submitting
 * the action or laying the control out again. List formatting is laid over a paragraph afterwards
 * and kept out of the automatic styles made by those operations. Listeners hear of new styles
 * after the text has changed.
 */
#include "wx/richtextodt/richtextautostyles.h"

#include "wx/richtextodt/richtextfaststylesheet.h"
#include "wx/richtextodt/richtextspecial.h"
#include "wx/richtextodt/richtextutils.h"

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/intl.h>
#include <wx/log.h>

#include <algorithm>
#include <limits>

#include <set>

namespace autostyles_detail
{

// A colour's name for a style name: the database's name with only its first
// letter in upper case, "Coloured" for a colour without a name.
wxString ColourWord(const wxColour& colour)
{
    // FindName gives an empty string for a colour the database does not list, and the database may
    // not exist at all; both cases end in the translated fallback word. "RED" comes out as "Red".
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
    // A stored definition carries its own style name, which the attributes searched for may lack,
    // so the name flag must stay out of the flag comparison or nothing would match. A bullet
    // number present on one side alone does not stand in the way of reuse either.
    static constexpr long IGNORED_FLAGS = wxTEXT_ATTR_PARAGRAPH_STYLE_NAME | wxTEXT_ATTR_BULLET_NUMBER;
    static size_t Count(wxRichTextStyleSheet* sheet) { return sheet->GetParagraphStyleCount(); }
    static Definition* At(wxRichTextStyleSheet* sheet, size_t i) { return sheet->GetParagraphStyle(i); }
    static Definition* Find(wxRichTextStyleSheet* sheet, const wxString& name) { return sheet->FindParagraphStyle(name); }
    static void Name(wxRichTextAttr& attr, const wxString& name) { attr.SetParagraphStyleName(name); }
    static void Add(wxRichTextStyleSheet* sheet, Definition* def) { sheet->AddParagraphStyle(def); }
};

// Mirrors ParagraphKind member for member, as FindOrCreate relies on both having the same static
// functions. Bullet numbers belong to paragraphs, so the style name is the one flag ignored here.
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

// Looks for an automatic style on the same base with the same attributes, and adds one to the
// sheet if there is none. The returned definition belongs to the sheet. `created` tells callers
// whether listeners must be told that the sheet changed; it is set on both ways out.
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
        // The weak form of EqPartial skips attributes that one side lacks, so bold alone would
        // match bold and italic. Comparing the flags first makes sure that both sides set the same
        // attributes, and EqPartial then compares their values.
        if ((def->GetStyle().GetFlags() & ~Kind::IGNORED_FLAGS) == flags && attr.EqPartial(def->GetStyle(), true))
        {
            created = false;
            return def;
        }
    }
    const wxString generated = helper.CreateAutoStyleName(attr, baseStyleName);
    wxString name = generated;
    // Generated names leave out some values, so different styles can get the same name. Indents of
    // 50 and 100 both give "Current + Left Indent"; the second one becomes "Current + Left Indent
    // (1)".
    for (int n = 1; Kind::Find(sheet, name); ++n)
        name = wxString::Format("%s (%d)", generated, n);
    auto* def = new typename Kind::Definition(name);
    wxRichTextAttr style = attr;
    // The definition names itself in its own attributes. Merging it with its base therefore yields
    // attributes that already carry this style's name, and callers put them on the text without
    // naming it again.
    Kind::Name(style, name);
    def->SetStyle(style);
    def->SetBaseStyle(baseStyleName);
    // From here the sheet owns the definition, so it must not be deleted by a caller.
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

// What `own` sets beyond `style` (a style merged with its base chain): the
// attributes it lacks or gives other values. The paragraph's place in a list and
// its page break stay its own, as the writer derives those styles itself.
wxRichTextAttr BeyondStyle(const wxRichTextAttr& own, const wxRichTextAttr& style)
{
    wxRichTextAttr beyond;
    // With a second argument, Apply leaves out what that argument already has with the same value.
    // A bold, centred paragraph compared with a bold style leaves the centring alone.
    beyond.Apply(own, &style);
    beyond.RemoveFlag(wxTEXT_ATTR_PARAGRAPH_STYLE_NAME | wxTEXT_ATTR_CHARACTER_STYLE_NAME |
                      wxTEXT_ATTR_LIST_STYLE_NAME | wxTEXT_ATTR_BULLET_NUMBER | wxTEXT_ATTR_PAGE_BREAK);
    return beyond;
}

// Expects one of the two style name flags; the flag also chooses which name is read. A flag set
// with an empty name counts as having no name.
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
    // `visited` is separate from `used`, which is shared between calls: it stops loops within one
    // chain. For A based on B based on A, both are marked and the second A ends the walk. A name
    // the sheet lacks is still marked, as the lookup comes after the insertion.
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

// The paragraph to change: itself, or with an undo step a copy that the step
// applies (another copy keeps the old state).
wxRichTextParagraph* ChangeableParagraph(wxRichTextAction* action, wxRichTextParagraph* para)
{
    // With an action the buffer's paragraph stays untouched until the action is submitted, so
    // callers must change the returned paragraph and not the one in the buffer. The action's two
    // paragraph lists own the copies and must stay in step, one old entry for each new one.
    if (!action)
        return para;
    auto* changed = new wxRichTextParagraph(*para);
    action->GetNewParagraphs().AppendChild(changed);
    action->GetOldParagraphs().AppendChild(new wxRichTextParagraph(*para));
    return changed;
}

// Calls `fn` with each top-level paragraph of the buffer, reporting and
// passing over any other object; `fn` returns false to stop the walk.
template <class Fn>
void ForEachTopParagraph(wxRichTextBuffer& buffer, Fn fn)
{
    // The next node is read after `fn` returns, so `fn` may change a paragraph's attributes and
    // runs but must not take the paragraph out of the buffer.
    for (wxRichTextObjectList::compatibility_iterator node = buffer.GetChildren().GetFirst(); node;
         node = node->GetNext())
    {
        auto* para = wxDynamicCast(node->GetData(), wxRichTextParagraph);
        if (!para)
        {
            wxFAIL_COND_MSG("para != 0", "a top-level object that is not a paragraph");
            continue;
        }
        if (!fn(para))
            break;
    }
}

// Calls `fn` with each top-level paragraph that has children and overlaps
// `range` (internal form), or with its copy in the undo step.
template <class Fn>
void ForEachParagraphIn(wxRichTextBuffer* buffer, const wxRichTextRange& range, wxRichTextAction* action, Fn fn)
{
    // An empty range (no selection, nothing at the caret) covers no text.
    if (range.GetEnd() < range.GetStart())
        return;
    // Relies on paragraphs lying in rising order of position. For the range 10 to 20, a paragraph
    // at 0 to 9 is passed over, those at 10 to 14 and 15 to 30 are handled, and the one starting
    // at 31 ends the walk.
    ForEachTopParagraph(*buffer, [&](wxRichTextParagraph* para) {
        if (para->GetChildCount() == 0 || para->GetRange().GetEnd() < range.GetStart())
            return true;
        if (para->GetRange().GetStart() > range.GetEnd())
            return false;
        // The copy is made after the range tests, so an undo step holds the overlapped paragraphs
        // and no others. They are copied even if `fn` then leaves them as they are.
        fn(ChangeableParagraph(action, para));
        return true;
    });
}

// The outline level is not among these flags, as it can also belong to a paragraph outside a list;
// StripList removes it separately.
constexpr long LIST_FLAGS = wxTEXT_ATTR_LIST_STYLE_NAME | wxTEXT_ATTR_BULLET_STYLE | wxTEXT_ATTR_BULLET_NUMBER |
                            wxTEXT_ATTR_BULLET_TEXT | wxTEXT_ATTR_BULLET_NAME;

// Either sign is enough, so the flag may be set while the name is empty. Callers must still test
// the result of FindListStyle before using it.
bool HasListStyle(const wxRichTextAttr& attr)
{
    return attr.HasFlag(wxTEXT_ATTR_LIST_STYLE_NAME) || !attr.GetListStyleName().empty();
}

// Without list name, bullets and level: what an automatic style may hold.
void StripList(wxRichTextAttr& attr)
{
    // Setting a name turns its flag on even when the name is empty, so the flags have to come off
    // afterwards. Both steps are needed because HasListStyle looks at the flag and at the text.
    attr.SetListStyleName(wxEmptyString);
    attr.RemoveFlag(LIST_FLAGS | wxTEXT_ATTR_OUTLINE_LEVEL);
}

// Takes the attributes by value, so the caller's own stay unchanged. The flag is what goes; the
// name's text remains, and so names are tested through HasName or the flag.
wxRichTextAttr WithoutStyleName(wxRichTextAttr attr, long flag)
{
    attr.RemoveFlag(flag);
    return attr;
}

// An absent indent counts as 0, which lets callers add and subtract indents without testing the
// flag each time.
int Indent(const wxRichTextAttr& attr) { return attr.HasLeftIndent() ? attr.GetLeftIndent() : 0; }

// Matches the ten levels of a list style and the ten counters in DoNumberList. A level of 12
// becomes 9, and -1 becomes 0.
int ClampLevel(int level) { return std::clamp(level, 0, 9); }

// Whether the flags ask for a given level; asking without one is reported.
bool SpecifiesLevel(int flags, int specifiedLevel)
{
    // The answer depends on the flag alone. When the flag is set with a negative level,
    // SetListStyle goes on and clamps that level to 0.
    const bool specifyLevel = (flags & wxRICHTEXT_SETSTYLE_SPECIFY_LEVEL) != 0;
    if (specifyLevel && specifiedLevel < 0)
        wxFAIL_COND_MSG("!specifyLevel || (specifyLevel && (specifiedLevel >= 0))", "a level to set, but none given");
    return specifyLevel;
}

// Whether `have` already carries every attribute of `wanted` with the same
// value (style names aside). A test that only compares attributes present on
// both sides would count anything `have` does not mention as already there.
bool Holds(wxRichTextAttr have, wxRichTextAttr wanted)
{
    // With the strict form of EqPartial, an attribute of `wanted` that `have` lacks makes the test
    // fail. Bold and red text holds bold, but not bold and italic. Empty `wanted` attributes are
    // held by anything, which callers read as nothing to change.
    wanted.RemoveFlag(wxTEXT_ATTR_PARAGRAPH_STYLE_NAME | wxTEXT_ATTR_CHARACTER_STYLE_NAME);
    // A page break that only `have` carries must not count as a difference, so it is dropped
    // before the comparison.
    if (!wanted.HasPageBreak())
        have.RemoveFlag(wxTEXT_ATTR_PAGE_BREAK);
    return have.EqPartial(wanted, false);
}

// What text in the buffer looks like without any style of its own: the
// basic style with the default style over it.
wxRichTextAttr BufferBaseAttributes(const wxRichTextBuffer* buffer)
{
    // A copy is returned, and callers lay paragraph or style attributes over it to learn what the
    // text shows already. Formatting equal to this base then needs no automatic style.
    wxRichTextAttr attr = buffer->GetBasicStyle();
    attr.Apply(buffer->GetDefaultStyle());
    return attr;
}

// The level's attributes of a list style; levels are 0 to 9.
const wxRichTextAttr& LevelAttributes(const wxRichTextListStyleDefinition* def, int level)
{
    // The reference points into the list style definition, so it is good for as long as that
    // definition exists. Clamping keeps the lookup inside the range of levels.
    return *def->GetLevelAttributes(ClampLevel(level));
}

// Lays a list level over `attrs`: the list style's own attributes and the
// level's, with the level's indent added to `indent` (the paragraph's own).
void LayListLevel(wxRichTextAttr& attrs, wxRichTextListStyleDefinition* def, int level, int indent,
                  wxRichTextStyleSheet* sheet)
{
    // The order matters: both Apply calls may overwrite the indent, so the sum is set after them.
    // An own indent of 50 on a level with 100 gives 150. The list name and level are stored as
    // well, which lets later operations find the level without working it out from the indent.
    const wxRichTextAttr& levelAttrs = LevelAttributes(def, level);
    attrs.Apply(def->GetStyleMergedWithBase(sheet));
    attrs.Apply(def->GetCombinedStyleForLevel(ClampLevel(level), sheet));
    attrs.SetLeftIndent(indent + Indent(levelAttrs), levelAttrs.GetLeftSubIndent());
    attrs.SetListStyleName(def->GetName());
    attrs.SetOutlineLevel(ClampLevel(level));
}

// The indent a list item has of its own: its indent less that of its level
// when it is already an item of that list style.
int OwnIndent(const wxRichTextAttr& attr, const wxRichTextListStyleDefinition* def, int level)
{
    // Undoes the addition made by LayListLevel, since otherwise each new pass over an item would
    // move it further right. An item at 150 on a level with 100 has 50 of its own. A paragraph
    // outside this list, or one with less indent than the level, keeps its whole indent.
    const int levelIndent = def ? Indent(LevelAttributes(def, level)) : 0;
    if (def && attr.HasLeftIndent() && HasListStyle(attr) && attr.GetListStyleName() == def->GetName() &&
        attr.GetLeftIndent() >= levelIndent)
        return attr.GetLeftIndent() - levelIndent;
    return Indent(attr);
}

} // namespace autostyles_detail

// The control may be null for a buffer that is not shown in one. Undo steps and relayout are then
// left out, while attributes can still be changed directly.
wxAutomaticStylesHelper::wxAutomaticStylesHelper(wxRichTextBuffer* buffer)
    : m_ctrl(buffer ? buffer->GetRichTextCtrl() : nullptr), m_buffer(buffer)
{
}

// The buffer is part of the control, so the helper must not be used after the control is gone.
wxAutomaticStylesHelper::wxAutomaticStylesHelper(wxRichTextCtrl* ctrl)
    : m_ctrl(ctrl), m_buffer(ctrl ? &ctrl->GetBuffer() : nullptr)
{
}

// A plus sign anywhere in the name is the whole test. CreateAutoStyleName puts one in front of
// each part it adds, and a style given such a name in another way counts as automatic too.
bool wxAutomaticStylesHelper::IsAutomaticStyle(const wxString& name) { return name.Contains("+"); }

// Builds a readable name from the base and the attributes that are set, in a fixed order. Bold and
// centred on "Heading 1" gives "Heading 1 + Bold + Centre Alignment"; without a base the name
// starts with "Current". Names need not be unique, and FindOrCreate adds a number where one is
// taken.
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
    // A set flag with a normal weight also needs words, because it says that the style switches
    // off the bold of its base. Italic and underline below follow the same rule.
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
    // These parts are named without their values, so two styles that differ in one of these values
    // alone get the same generated name.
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

// Null means that there is no buffer or no style sheet; wxCHECK also reports either case in debug
// builds.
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
    // Without a sheet `created` is left as the caller set it, so callers should start with false.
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

// Gives a name to formatting that was set directly on paragraphs and runs, by moving it into
// automatic styles. Text whose style already describes it is left alone. Returns false without a
// buffer or a style sheet, and true otherwise, even if nothing had to change.
bool wxAutomaticStylesHelper::EnsureStylesAreNamed(int flags)
{
    if (!m_buffer)
        return false;
    wxRichTextStyleSheet* styleSheet = m_buffer->GetStyleSheet();
    wxCHECK(styleSheet != 0, false);
    wxRichTextCtrl* ctrl = m_buffer->GetRichTextCtrl();

    // No action is made without a control or without the undo flag in `flags`, and the paragraphs
    // are then changed in place.
    std::unique_ptr<wxRichTextAction> action =
        ctrl ? MakeUndoAction(_("Change Style"),
                              wxRichTextRange(m_buffer->GetOwnRange().GetStart(), m_buffer->GetOwnRange().GetEnd() + 1),
                              flags)
             : nullptr;

    bool modified = false;
    bool sheetChanged = false;
    // The upper end lies beyond any position, so each top-level paragraph with children is
    // visited.
    const wxRichTextRange whole(0, std::numeric_limits<long>::max());
    autostyles_detail::ForEachParagraphIn(m_buffer, whole, action.get(), [&](wxRichTextParagraph* para) {
        // This refers to the attributes inside the paragraph, so after SetAttributes it would show
        // the new values. Whatever is needed from the old ones has to be read before that call.
        const wxRichTextAttr& own = para->GetAttributes();
        // First case: formatting without a style name. A paragraph with no flags at all has
        // nothing to describe and stays without a style.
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
        else if (own.GetFlags() != 0 && own.GetListStyleName().empty())
        {
            // A styled paragraph that the user aligned or indented by itself: its style
            // alone would lose that, so it gets an automatic style on the named style.
            const wxString name = own.GetParagraphStyleName();
            wxRichTextParagraphStyleDefinition* current = styleSheet->FindParagraphStyle(name, true);
            if (current &&
                autostyles_detail::BeyondStyle(own, current->GetStyleMergedWithBase(styleSheet)).GetFlags() != 0)
            {
                // An automatic style is replaced by its base here, so that automatic styles are
                // not stacked on one another. A centred paragraph in "Body + Bold" gets "Body +
                // Bold + Centre Alignment" built on "Body", provided bold and centring are all it
                // has beyond "Body".
                const wxString root = IsAutomaticStyle(name) ? current->GetBaseStyle() : name;
                wxRichTextParagraphStyleDefinition* rootDef =
                    root.empty() ? nullptr : styleSheet->FindParagraphStyle(root, true);
                // An automatic style without a base is compared with empty attributes. If a base
                // is named but the sheet lacks it, the difference cannot be worked out and the
                // paragraph is left as it is.
                if (root.empty() || rootDef)
                {
                    const wxRichTextAttr beyond = autostyles_detail::BeyondStyle(
                        own, rootDef ? rootDef->GetStyleMergedWithBase(styleSheet) : wxRichTextAttr());
                    bool created = false;
                    wxRichTextParagraphStyleDefinition* def =
                        FindOrCreateAutoParagraphStyle(styleSheet, beyond, root, created);
                    wxRichTextAttr merged = def->GetStyleMergedWithBase(styleSheet);
                    // BeyondStyle removed the number and the page break, so the merged style does
                    // not have the paragraph's own values. They are put back here, or the
                    // paragraph would lose them.
                    if (own.HasFlag(wxTEXT_ATTR_BULLET_NUMBER))
                        merged.SetBulletNumber(own.GetBulletNumber());
                    if (own.HasFlag(wxTEXT_ATTR_PAGE_BREAK))
                        merged.SetPageBreak(own.HasPageBreak());
                    para->SetAttributes(merged);
                    modified = true;
                    sheetChanged = sheetChanged || created;
                }
            }
        }

        for (wxRichTextObjectList::compatibility_iterator child = para->GetChildren().GetFirst(); child;
             child = child->GetNext())
        {
            wxRichTextObject* run = child->GetData();
            const wxRichTextAttr& attr = run->GetAttributes();
            // A run that has a link and no other formatting needs no style, so the link flag is
            // masked out of the test.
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
    });

    // Leaving here destroys an unsubmitted action together with its copies, so no empty undo step
    // appears.
    if (!modified)
        return true;
    // The buffer takes over the action. It is submitted before the event is sent, so that
    // listeners find the text already using the new styles.
    if (action)
        m_buffer->SubmitAction(action.release());
    if (sheetChanged)
        SendStyleSheetChanged(styleSheet);
    return true;
}

// Marks the styles named by paragraphs and runs, along with the styles they build on, and removes
// the other paragraph and character styles. Named styles go as well as automatic ones if nothing
// uses them; list styles are not touched. Both arguments are used in place of the helper's own
// buffer, and the buffer must not be null.
bool wxAutomaticStylesHelper::RemoveUnusedStyles(wxRichTextBuffer* buffer, wxRichTextStyleSheet* sheet)
{
    wxRichTextFastStyleSheet index(sheet);
    std::set<wxString> usedParagraph, usedCharacter;
    const auto findParagraph = [&index](const wxString& name) { return index.FindParagraphStyle(name); };
    const auto findCharacter = [&index](const wxString& name) { return index.FindCharacterStyle(name); };
    autostyles_detail::ForEachTopParagraph(*buffer, [&](wxRichTextParagraph* para) {
        if (autostyles_detail::HasName(para->GetAttributes(), wxTEXT_ATTR_PARAGRAPH_STYLE_NAME))
            autostyles_detail::MarkUsed(para->GetAttributes().GetParagraphStyleName(), usedParagraph, findParagraph);
        for (wxRichTextObjectList::compatibility_iterator child = para->GetChildren().GetFirst(); child;
             child = child->GetNext())
        {
            const wxRichTextAttr& attr = child->GetData()->GetAttributes();
            if (autostyles_detail::HasName(attr, wxTEXT_ATTR_CHARACTER_STYLE_NAME))
                autostyles_detail::MarkUsed(attr.GetCharacterStyleName(), usedCharacter, findCharacter);
        }
        return true;
    });
    // Names are gathered first because removing a style during the loop would shift the positions
    // it counts by. Each name is looked up again before removal, as the same name may stand in the
    // list twice.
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

// ---- Editing operations

using autostyles_detail::HasListStyle;
using autostyles_detail::HasName;
using autostyles_detail::Holds;
using autostyles_detail::Indent;
using autostyles_detail::WithoutStyleName;

// Editing operations treat null as a sheet that cannot be edited and return false before they
// touch any text.
wxRichTextStyleSheet* wxAutomaticStylesHelper::GetEditedStyleSheet() const
{
    wxCHECK(GetBuffer() != 0, nullptr);
    wxRichTextStyleSheet* styleSheet = GetBuffer()->GetStyleSheet();
    wxCHECK(styleSheet != 0, nullptr);
    return styleSheet;
}

// Null means that the change is to be made in place. ChangeableParagraph and FinishChange both go
// by this, so one operation must hand the same action to both.
std::unique_ptr<wxRichTextAction> wxAutomaticStylesHelper::MakeUndoAction(const wxString& name,
                                                                          const wxRichTextRange& range,
                                                                          int flags) const
{
    if (!m_ctrl || !(flags & wxRICHTEXT_SETSTYLE_WITH_UNDO))
        return nullptr;
    // The action starts without a command; SubmitAction puts it in one, or in the batch that is
    // open at the time.
    auto action =
        std::make_unique<wxRichTextAction>(nullptr, name, wxRICHTEXT_CHANGE_STYLE, m_buffer, m_buffer, m_ctrl);
    action->SetRange(range);
    // The caret is recorded before the change, for use when the action is carried out or undone.
    action->SetPosition(m_ctrl->GetCaretPosition());
    return action;
}

// Ends an operation in one of three ways: nothing changed, and a given action is dropped with its
// copies; an action exists, and submitting it puts the changed copies in place; or the paragraphs
// were changed directly and the control is laid out and redrawn. A buffer without a control has
// nothing to lay out.
void wxAutomaticStylesHelper::FinishChange(std::unique_ptr<wxRichTextAction> action, bool changed)
{
    if (!changed)
        return;
    if (action)
    {
        m_buffer->SubmitAction(action.release());
        return;
    }
    if (m_ctrl)
    {
        m_buffer->Invalidate(wxRICHTEXT_ALL);
        m_ctrl->LayoutContent();
        m_ctrl->Refresh();
    }
}

// The same sheet is given as old and new, since its contents changed and not the sheet itself.
// Needs a buffer; without a control the event has the id -1.
void wxAutomaticStylesHelper::SendStyleSheetChanged(wxRichTextStyleSheet* sheet) const
{
    wxRichTextEvent event(wxEVT_RICHTEXT_STYLESHEET_CHANGED, m_ctrl ? m_ctrl->GetId() : -1);
    event.SetEventObject(m_ctrl);
    event.SetOldStyleSheet(sheet);
    event.SetNewStyleSheet(sheet);
    m_buffer->SendEvent(event, true);
}

// Applies, resets or removes formatting on a range by choosing automatic styles for the paragraphs
// and runs in it. `range` excludes its end. Returns true even when the range covers no paragraph.
bool wxAutomaticStylesHelper::SetStyle(const wxRichTextRange& range, const wxRichTextAttr& style, int flags)
{
    wxRichTextStyleSheet* styleSheet = GetEditedStyleSheet();
    if (!styleSheet)
        return false;
    // The walk and the undo step count the last position as part of the range, so 3 to 7 becomes 3
    // to 6. A range of 0 to 0 becomes 0 to -1, which covers nothing.
    const wxRichTextRange positions(range.GetStart(), range.GetEnd() - 1);

    // An automatic style is never asked for by name: its attributes are.
    wxRichTextAttr wanted = style;
    // The definition's attributes take the place of the whole request, and the name is removed so
    // that the later tests do not see a named style. Each paragraph can then get an automatic
    // style on its own base.
    if (HasName(wanted, wxTEXT_ATTR_PARAGRAPH_STYLE_NAME) && IsAutomaticStyle(wanted.GetParagraphStyleName()))
    {
        if (wxRichTextParagraphStyleDefinition* def = styleSheet->FindParagraphStyle(wanted.GetParagraphStyleName()))
            wanted = def->GetStyle();
        wanted.SetParagraphStyleName(wxEmptyString);
        wanted.RemoveFlag(wxTEXT_ATTR_PARAGRAPH_STYLE_NAME);
    }
    // A named character style replaces the formatting of its runs outright, so no automatic style
    // is needed and the buffer does the work itself with the reset flag.
    if (HasName(wanted, wxTEXT_ATTR_CHARACTER_STYLE_NAME))
        return m_buffer->SetStyle(positions, wanted, flags | wxRICHTEXT_SETSTYLE_RESET);

    const bool remove = (flags & wxRICHTEXT_SETSTYLE_REMOVE) != 0;
    // Naming a paragraph style or a list style implies a reset: earlier automatic formatting is
    // dropped and not merged into the new one.
    const bool reset = (flags & wxRICHTEXT_SETSTYLE_RESET) || HasName(wanted, wxTEXT_ATTR_PARAGRAPH_STYLE_NAME) ||
                       HasListStyle(wanted);
    wxRichTextAttr wholeStyle = wanted;
    // Apply puts the definition's attributes over the requested ones, so the definition wins where
    // both set a value.
    if (!remove && HasName(wanted, wxTEXT_ATTR_PARAGRAPH_STYLE_NAME))
        if (wxRichTextParagraphStyleDefinition* def = styleSheet->FindParagraphStyle(wanted.GetParagraphStyleName()))
            wholeStyle.Apply(def->GetStyleMergedWithBase(styleSheet));
    wxRichTextAttr characterAttributes = wholeStyle;
    // The link is left out because SetCharacterStyle handles it run by run, from `wanted`. Box
    // attributes are kept apart from the flags, so masking the flags does not clear them and they
    // need their own reset.
    characterAttributes.SetFlags(wholeStyle.GetFlags() & wxTEXT_ATTR_CHARACTER & ~wxTEXT_ATTR_URL);
    characterAttributes.GetTextBoxAttr().Reset();
    if (!remove && HasName(characterAttributes, wxTEXT_ATTR_CHARACTER_STYLE_NAME))
        if (wxRichTextCharacterStyleDefinition* def =
                styleSheet->FindCharacterStyle(characterAttributes.GetCharacterStyleName()))
            characterAttributes.Apply(def->GetStyleMergedWithBase(styleSheet));

    // Without either flag, the kinds of attributes in the request decide: bold with centring
    // changes runs and paragraphs. The paragraphs-only flag sends even character attributes to the
    // paragraph. Both flags together switch off both parts.
    const bool paragraphsOnly = (flags & wxRICHTEXT_SETSTYLE_PARAGRAPHS_ONLY) != 0;
    const bool charactersOnly = (flags & wxRICHTEXT_SETSTYLE_CHARACTERS_ONLY) != 0;
    const bool doParagraphs = ((wanted.GetFlags() & wxTEXT_ATTR_PARAGRAPH) || paragraphsOnly) && !charactersOnly;
    const bool doCharacters = !paragraphsOnly && ((wanted.GetFlags() & wxTEXT_ATTR_CHARACTER) || charactersOnly);

    std::unique_ptr<wxRichTextAction> action = MakeUndoAction(_("Change Style"), positions, flags);
    bool created = false;
    bool changed = false;
    autostyles_detail::ForEachParagraphIn(m_buffer, positions, action.get(), [&](wxRichTextParagraph* para) {
        changed = true;
        // The paragraph comes first because SetCharacterStyle compares each run with the
        // attributes its paragraph has by then. In the reverse order the runs would be judged
        // against the old paragraph style.
        if (doParagraphs)
            SetParagraphStyle(para, wanted, wholeStyle, styleSheet, reset, remove, created);
        if (doCharacters)
            SetCharacterStyle(para, positions, wanted, characterAttributes, styleSheet, flags, reset, remove,
                              created);
    });
    FinishChange(std::move(action), changed);
    if (created)
        SendStyleSheetChanged(styleSheet);
    return true;
}

// Handles one paragraph in one of three ways: a named style is put on as a whole, an automatic
// style is exchanged for one with the change worked in, and otherwise an automatic style is built
// on the current named style or on none. List formatting is taken out before a style is sought and
// laid over the result again.
void wxAutomaticStylesHelper::SetParagraphStyle(wxRichTextParagraph* para, const wxRichTextAttr& wanted,
                                                const wxRichTextAttr& wholeStyle, wxRichTextStyleSheet* sheet,
                                                bool reset, bool remove, bool& created)
{
    // A copy, because the paragraph's attributes are replaced further down while the old list,
    // level and number are still needed.
    const wxRichTextAttr own = para->GetAttributes();
    wxRichTextAttr newStyle = wanted;
    wxString currentName = own.HasFlag(wxTEXT_ATTR_PARAGRAPH_STYLE_NAME) ? own.GetParagraphStyleName() : wxString();
    wxRichTextParagraphStyleDefinition* currentDef =
        currentName.empty() ? nullptr : sheet->FindParagraphStyle(currentName);
    const wxString baseName = currentDef ? currentDef->GetBaseStyle() : wxString();
    wxRichTextParagraphStyleDefinition* baseStyleDef = baseName.empty() ? nullptr : sheet->FindParagraphStyle(baseName);
    // On removal `newStyle` becomes what is left after `wanted` is taken out. The name flag must
    // go too, or the remainder would be taken for a request for a named style.
    if (remove)
    {
        newStyle = currentDef ? currentDef->GetStyle() : own;
        wxRichTextRemoveStyle(newStyle, wanted);
        newStyle.RemoveFlag(wxTEXT_ATTR_PARAGRAPH_STYLE_NAME);
    }

    // The list the paragraph is an item of, kept across the change.
    wxRichTextListStyleDefinition* listDef = HasListStyle(own) ? sheet->FindListStyle(own.GetListStyleName()) : nullptr;
    // For a named style the list is kept only if the paragraph has a bullet style as well as a
    // list style. The other branches need just the list definition.
    const bool isListItem = own.HasFlag(wxTEXT_ATTR_BULLET_STYLE) && HasListStyle(own);
    int level = own.GetOutlineLevel();
    if (isListItem && listDef && !own.HasOutlineLevel())
        level = listDef->FindLevelForIndent(own.GetLeftIndent());
    level = autostyles_detail::ClampLevel(level);
    const int levelIndent = listDef ? Indent(autostyles_detail::LevelAttributes(listDef, level)) : 0;
    // Must be called with a list definition. The item's old number is set last, since laying the
    // level may bring in other attributes.
    auto relist = [&](wxRichTextAttr& attrs, int indent) {
        autostyles_detail::LayListLevel(attrs, listDef, level, indent, sheet);
        if (own.HasBulletNumber())
            attrs.SetBulletNumber(own.GetBulletNumber());
    };
    // An automatic style holds no list formatting, and the paragraph's own
    // part of the indent only.
    auto withoutList = [&](wxRichTextAttr& attrs, bool hasList) {
        // The opposite of `relist`: an indent of 150 on a level with 100 is stored as 50, and
        // `relist` later adds the 100 again. Stored whole, the level's indent would be counted
        // twice. An indent smaller than the level's is left as it is.
        if (listDef && hasList && attrs.HasLeftIndent() && attrs.GetLeftIndent() >= levelIndent)
            attrs.SetLeftIndent(attrs.GetLeftIndent() - levelIndent, 0);
        autostyles_detail::StripList(attrs);
    };
    auto checkNamed = [&](const wxRichTextParagraphStyleDefinition* def) {
        wxASSERT(HasName(para->GetAttributes(), wxTEXT_ATTR_PARAGRAPH_STYLE_NAME));
        wxASSERT(def->GetStyle().GetListStyleName().empty());
    };

    // A named style needs no automatic one. A list item stays in its list, with the style's indent
    // added to that of its level.
    if (HasName(newStyle, wxTEXT_ATTR_PARAGRAPH_STYLE_NAME))
    {
        wxRichTextAttr attrs = wholeStyle;
        if (isListItem && listDef)
            relist(attrs, Indent(wholeStyle));
        para->SetAttributes(attrs);
        return;
    }

    if (currentDef && IsAutomaticStyle(currentName))
    {
        // `autoAttrs` is what the automatic style sets itself, and `baseAttrs` is how the
        // paragraph would look without it. Comparing the two further down shows whether an
        // automatic style is still needed.
        wxRichTextAttr autoAttrs = reset ? wxRichTextAttr() : currentDef->GetStyle();
        wxRichTextAttr baseAttrs = autostyles_detail::BufferBaseAttributes(m_buffer);
        if (baseStyleDef)
            baseAttrs.Apply(baseStyleDef->GetStyleMergedWithBase(sheet));
        if (autoAttrs == newStyle)
            return;
        if (remove)
            wxRichTextRemoveStyle(autoAttrs, wanted);
        else
            autoAttrs.Apply(newStyle);
        withoutList(autoAttrs, HasListStyle(autoAttrs));
        autoAttrs = WithoutStyleName(autoAttrs, wxTEXT_ATTR_PARAGRAPH_STYLE_NAME);
        wxRichTextAttr result;
        wxRichTextParagraphStyleDefinition* def = nullptr;
        // Suppose "Body" is left-aligned and the paragraph has "Body + Centre Alignment". Asking
        // for left alignment leaves just that in `autoAttrs`, the base already holds it, and the
        // paragraph returns to plain "Body".
        if (autoAttrs.GetFlags() != 0 && !Holds(baseAttrs, autoAttrs))
        {
            bool made = false;
            def = FindOrCreateAutoParagraphStyle(sheet, autoAttrs, baseName, made);
            created = created || made;
            result = def->GetStyleMergedWithBase(sheet);
        }
        else if (!baseName.empty())
        {
            // The change brought the paragraph back to the style it builds on.
            wxASSERT(baseStyleDef != 0);
            if (baseStyleDef)
                result = baseStyleDef->GetStyleMergedWithBase(sheet);
            result.SetParagraphStyleName(baseName);
        }
        // The result comes from styles, which hold no list formatting, so the list goes back on in
        // both cases. `Indent(result)` is read before the level's indent is laid over it.
        if (listDef)
            relist(result, Indent(result));
        para->SetAttributes(result);
        if (def)
            checkNamed(def);
        return;
    }

    // No style, a named one, or an automatic name the sheet no longer has:
    // fall back to the named style the automatic one was built on.
    if (!currentName.empty() && IsAutomaticStyle(currentName) && !currentDef)
    {
        // "Body + Bold" gives "Body". If the sheet lacks that name as well, the paragraph is
        // treated as having no style.
        currentName = currentName.BeforeFirst('+').Trim();
        currentDef = currentName.empty() ? nullptr : sheet->FindParagraphStyle(currentName);
        if (!currentDef)
            currentName.clear();
    }
    // The corrected name is stored now because the test below may return early, and the paragraph
    // would then keep a name the sheet does not know. Setting a name turns its flag on, so an
    // empty name needs the flag removed.
    wxRichTextAttr renamed = own;
    renamed.SetParagraphStyleName(currentName);
    if (currentName.empty())
        renamed.RemoveFlag(wxTEXT_ATTR_PARAGRAPH_STYLE_NAME);
    para->SetAttributes(renamed);

    wxRichTextAttr currentAttrs = autostyles_detail::BufferBaseAttributes(m_buffer);
    currentAttrs.Apply(currentDef ? currentDef->GetStyleMergedWithBase(sheet) : own);
    wxRichTextAttr newAttrs = newStyle;
    // With a current style the new automatic style builds on it, and the change alone is enough.
    // Without one there is no base to supply the rest, so the paragraph's own attributes go into
    // the new style too.
    if (!currentDef && !reset && !remove)
    {
        // Formatting of the paragraph's own that no style describes stays.
        newAttrs = WithoutStyleName(own, wxTEXT_ATTR_PARAGRAPH_STYLE_NAME);
        // The list test uses `own` because the indent in `newAttrs` was copied from it and may
        // include the level's share.
        withoutList(newAttrs, HasListStyle(own));
        newAttrs.Apply(newStyle);
    }
    withoutList(newAttrs, HasListStyle(newStyle));
    newAttrs = WithoutStyleName(newAttrs, wxTEXT_ATTR_PARAGRAPH_STYLE_NAME);
    // The paragraph looks as requested already, so making a style would just add one that changes
    // nothing.
    if (Holds(currentAttrs, newAttrs))
        return;
    bool made = false;
    wxRichTextParagraphStyleDefinition* def = FindOrCreateAutoParagraphStyle(sheet, newAttrs, currentName, made);
    created = created || made;
    wxRichTextAttr result = def->GetStyleMergedWithBase(sheet);
    // The indent asked for wins; otherwise the merged style's indent is used, which includes that
    // of the base.
    if (listDef)
        relist(result, newAttrs.HasLeftIndent() ? newAttrs.GetLeftIndent() : Indent(result));
    para->SetAttributes(result);
    checkNamed(def);
}

// Splits the paragraph's runs at the edges of the range, then gives each run inside a fitting
// character style and carries its link across. The paragraph must have at least one child, as
// ForEachParagraphIn makes sure.
void wxAutomaticStylesHelper::SetCharacterStyle(wxRichTextParagraph* para, const wxRichTextRange& range,
                                                const wxRichTextAttr& wanted,
                                                const wxRichTextAttr& characterAttributes,
                                                wxRichTextStyleSheet* sheet, int flags, bool reset, bool remove,
                                                bool& created)
{
    const wxRichTextRange paraRange = para->GetRange();
    // The range touches nothing but the paragraph's final position, where no run is to be changed.
    // With a paragraph at 0 to 9, this is a range that starts at 9.
    if (paraRange.GetEnd() == range.GetStart())
        return;
    wxRichTextRange childRange = range;
    childRange.LimitTo(paraRange);
    // The start is split before the end, so a range within one run ends up as a run of its own:
    // "abcdef" with "cd" in the range becomes "ab", "cd" and "ef". No split is needed where the
    // range starts with the paragraph.
    wxRichTextObject* firstObject = childRange.GetStart() == paraRange.GetStart()
                                        ? para->GetChildren().GetFirst()->GetData()
                                        : para->SplitAt(childRange.GetStart());
    // The style goes on up to and including the range's last position.
    long splitPoint = childRange.GetEnd();
    // In a paragraph at 0 to 9, a range ending at 4 is split at 5. One ending at 8 reaches 9, the
    // paragraph's end, and so takes in the last run without a split.
    if (splitPoint != paraRange.GetEnd())
        ++splitPoint;
    wxRichTextObject* lastObject = nullptr;
    if (splitPoint == paraRange.GetEnd())
        lastObject = para->GetChildren().GetLast()->GetData();
    else
        para->SplitAt(splitPoint, &lastObject);
    wxCHECK_RET(firstObject != 0, "no run at the range's start");
    wxCHECK_RET(lastObject != 0, "no run at the range's end");
    wxRichTextObjectList::compatibility_iterator firstNode = para->GetChildren().Find(firstObject);
    wxRichTextObjectList::compatibility_iterator lastNode = para->GetChildren().Find(lastObject);
    wxCHECK_RET(firstNode, "the range's first run is not in its paragraph");
    wxCHECK_RET(lastNode, "the range's last run is not in its paragraph");

    const bool removeUrl = (flags & wxRICHTEXT_SETSTYLE_REMOVE_URL) != 0;
    for (wxRichTextObjectList::compatibility_iterator node = firstNode; node; node = node->GetNext())
    {
        wxRichTextObject* child = node->GetData();
        wxRichTextAttr attrs = child->GetAttributes();
        // A link belongs to its run: carried across the style change.
        const wxString oldURL = attrs.HasURL() ? attrs.GetURL() : wxString();
        // The request decides about the link when it carries one, and removal then leaves it
        // empty. Otherwise the run keeps its old link.
        const wxString newURL = wanted.HasURL() ? (remove ? wxString() : wanted.GetURL()) : oldURL;
        // The link comes off before any comparison, so that linked and plain runs with the same
        // look can share one style and no link gets into a definition.
        attrs.SetURL(wxEmptyString);
        attrs.RemoveFlag(wxTEXT_ATTR_URL);

        wxRichTextAttr charAttrs = characterAttributes;
        if (remove)
        {
            // On removal `charAttrs` is what remains of the run's formatting, not the change
            // itself. The code below depends on this and replaces attributes where it would
            // otherwise merge them.
            charAttrs = attrs;
            wxRichTextRemoveStyle(charAttrs, characterAttributes);
        }
        // Equal formatting needs no new style, but the run still goes on to the link handling
        // below.
        if (charAttrs == attrs)
        {
        }
        else if (charAttrs.GetFlags() == 0)
        {
            // Nothing is left to describe, so a reset or removal takes the run back to having no
            // style. A plain request that sets nothing leaves it alone.
            if (reset || remove)
                attrs = wxRichTextAttr();
        }
        else
        {
            wxString currentName = HasName(attrs, wxTEXT_ATTR_CHARACTER_STYLE_NAME) ? attrs.GetCharacterStyleName()
                                                                                     : wxString();
            wxRichTextCharacterStyleDefinition* currentDef =
                currentName.empty() ? nullptr : sheet->FindCharacterStyle(currentName);
            const wxString baseStyleName = currentDef ? currentDef->GetBaseStyle() : wxString();
            wxRichTextCharacterStyleDefinition* baseStyleDef =
                baseStyleName.empty() ? nullptr : sheet->FindCharacterStyle(baseStyleName);
            // What the run would show without a style of its own: the buffer's base with the
            // paragraph over it. Bold on a run in a bold heading is therefore recognised as
            // already there.
            wxRichTextAttr underRun = autostyles_detail::BufferBaseAttributes(m_buffer);
            underRun.Apply(para->GetAttributes());
            wxRichTextCharacterStyleDefinition* def = nullptr;
            bool made = false;
            if (currentDef && IsAutomaticStyle(currentName))
            {
                wxRichTextAttr autoAttrs = reset ? wxRichTextAttr() : currentDef->GetStyle();
                wxRichTextAttr baseAttrs = underRun;
                if (baseStyleDef)
                    baseAttrs.Apply(baseStyleDef->GetStyleMergedWithBase(sheet));
                if (!(autoAttrs == charAttrs))
                {
                    if (remove)
                        autoAttrs = charAttrs;
                    else
                        autoAttrs.Apply(charAttrs);
                }
                autoAttrs = WithoutStyleName(autoAttrs, wxTEXT_ATTR_CHARACTER_STYLE_NAME);
                // The base holds everything the automatic style would add, so the run goes back to
                // the base style, or to no style if there is none.
                if (Holds(baseAttrs, autoAttrs))
                {
                    attrs = wxRichTextAttr();
                    if (!baseStyleName.empty())
                    {
                        wxASSERT(baseStyleDef != 0);
                        if (baseStyleDef)
                            attrs = baseStyleDef->GetStyleMergedWithBase(sheet);
                        attrs.SetCharacterStyleName(baseStyleName);
                    }
                }
                else
                {
                    def = FindOrCreateAutoCharacterStyle(sheet, autoAttrs, baseStyleName, made);
                    attrs = def->GetStyleMergedWithBase(sheet);
                }
                wxASSERT(!IsAutomaticStyle(baseStyleName));
            }
            else
            {
                // Unlike paragraphs, a run with an automatic name the sheet lacks does not look
                // for the named style before the plus sign. It loses the name and keeps its
                // attributes, which then go into a style without a base.
                if (!currentName.empty() && IsAutomaticStyle(currentName))
                {
                    attrs.SetCharacterStyleName(wxEmptyString);
                    attrs.RemoveFlag(wxTEXT_ATTR_CHARACTER_STYLE_NAME);
                    currentName.clear();
                }
                wxRichTextAttr currentAttrs = underRun;
                currentAttrs.Apply(currentDef ? currentDef->GetStyleMergedWithBase(sheet) : attrs);
                // A reset or removal always needs the new style, because the run's old attributes
                // have to be replaced. Otherwise one is made only if the run does not look as
                // requested yet.
                if (reset || remove || !Holds(currentAttrs, charAttrs))
                {
                    wxRichTextAttr newAttrs = charAttrs;
                    if (!reset && !remove)
                    {
                        // The run's present attributes go into the new style with the change over
                        // them. A run in "Emphasis" that has just italic set and is made bold gets
                        // "Emphasis + Bold + Italic".
                        newAttrs = attrs;
                        newAttrs.Apply(charAttrs);
                    }
                    newAttrs = WithoutStyleName(newAttrs, wxTEXT_ATTR_CHARACTER_STYLE_NAME);
                    def = FindOrCreateAutoCharacterStyle(sheet, newAttrs, currentName, made);
                    attrs = def->GetStyleMergedWithBase(sheet);
                }
                wxASSERT(!IsAutomaticStyle(currentName));
            }
            created = created || made;
            if (def)
            {
                wxASSERT(HasName(attrs, wxTEXT_ATTR_CHARACTER_STYLE_NAME));
                wxASSERT(def->GetStyle().GetListStyleName().empty());
            }
        }

        if (!oldURL.empty() || !newURL.empty() || remove)
        {
            // The link text of an embedded object also identifies the object, so a plain link must
            // not overwrite it. A new link, or the removal of one, is worked into the object's old
            // text instead. For ordinary runs a removed link is simply not set again, as it was
            // taken off above.
            const bool oldIsObject = oldURL.StartsWith(wxRICHTEXT_SPECIAL_OBJECT_PREFIX);
            if (oldIsObject && (!newURL.StartsWith(wxRICHTEXT_SPECIAL_OBJECT_PREFIX) || removeUrl))
                attrs.SetURL(wxRichTextSpecialObjectSetURL(oldURL, remove || removeUrl ? wxString() : newURL));
            else if (remove && wanted.HasURL())
            {
            }
            else if (!removeUrl && !newURL.empty())
                attrs.SetURL(newURL);
        }
        child->SetAttributes(attrs);
        if (node == lastNode)
            break;
    }
}

bool wxAutomaticStylesHelper::SetStyleEx(const wxRichTextRange& range, const wxRichTextAttr& style, int flags)
{
    return SetStyle(range, style, flags);
}

// Gives the range with its end excluded, the form SetStyle expects, hence the 1 added to the
// paragraph's end. The caret position is that of the character before the caret, so the paragraph
// is looked up one further on. The range 0 to 0 stands for nothing to change.
wxRichTextRange wxAutomaticStylesHelper::GetSelectionOrCaretParagraphRange() const
{
    if (!m_ctrl || !m_buffer)
        return wxRichTextRange(0, 0);
    if (m_ctrl->HasSelection())
        return m_ctrl->GetSelectionRange();
    if (wxRichTextParagraph* para = m_buffer->GetParagraphAtPosition(m_ctrl->GetCaretPosition() + 1))
        return wxRichTextRange(para->GetRange().GetStart(), para->GetRange().GetEnd() + 1);
    return wxRichTextRange(0, 0);
}

bool wxAutomaticStylesHelper::ApplyStyleToSelection(const wxRichTextAttr& style, int flags)
{
    if (!m_buffer || !m_ctrl)
        return false;
    return SetStyle(GetSelectionOrCaretParagraphRange(), style, flags);
}

// Prepares the style for text typed next at the caret. It works without a selection; the
// formatting of selected text is changed through ApplyStyleToSelection.
bool wxAutomaticStylesHelper::SetAndShowDefaultStyle(const wxRichTextAttr& attr)
{
    if (!m_ctrl || !m_buffer || m_ctrl->HasSelection())
        return false;
    wxRichTextStyleSheet* styleSheet = GetEditedStyleSheet();
    if (!styleSheet)
        return false;
    const long position = m_ctrl->GetAdjustedCaretPosition(m_ctrl->GetCaretPosition());
    wxRichTextAttr current;
    current.SetFlags(wxTEXT_ATTR_CHARACTER);
    if (!m_ctrl->GetUncombinedStyle(position, current))
        return false;
    // How typed text would look now: the style at the caret with the pending default style over
    // it. If that holds the request, the default style stays as it is.
    wxRichTextAttr combined;
    combined.SetFlags(wxTEXT_ATTR_CHARACTER);
    m_ctrl->GetStyle(position, combined);
    combined.Apply(m_ctrl->GetDefaultStyleEx());
    if (Holds(combined, attr))
        return true;

    wxRichTextAttr changes;
    // Keeps what the pending default style already changes and adds the new request. After bold
    // and then italic are switched on in plain text, both are in `changes`, although no character
    // has been typed in between.
    changes.Apply(m_ctrl->GetDefaultStyleEx(), &current);
    changes.Apply(attr);
    wxRichTextAttr newAttrs = current;
    newAttrs.Apply(changes);
    wxString baseStyleName;
    if (wxRichTextCharacterStyleDefinition* def = HasName(current, wxTEXT_ATTR_CHARACTER_STYLE_NAME)
                                                      ? styleSheet->FindCharacterStyle(current.GetCharacterStyleName())
                                                      : nullptr)
    {
        // For a run in an automatic style, the new style takes all its attributes and builds on
        // the same base. For a named style, the changes alone go on top of it.
        if (IsAutomaticStyle(def->GetName()))
            baseStyleName = def->GetBaseStyle();
        else
        {
            newAttrs = changes;
            baseStyleName = def->GetName();
        }
    }
    bool created = false;
    wxRichTextCharacterStyleDefinition* def = FindOrCreateAutoCharacterStyle(
        styleSheet, WithoutStyleName(newAttrs, wxTEXT_ATTR_CHARACTER_STYLE_NAME), baseStyleName, created);
    wxASSERT(def->GetStyle().GetListStyleName().empty());
    wxLogDebug("Using auto style %s", def->GetName());
    // The merged attributes show what the style looks like on screen.
    m_ctrl->SetDefaultStyle(def->GetStyleMergedWithBase(styleSheet));
    // The control uses the default style only while the caret stays where it was set, so the
    // present position has to be recorded with it.
    m_ctrl->SetCaretPositionForDefaultStyle(m_ctrl->GetCaretPosition());
    if (created)
        SendStyleSheetChanged(styleSheet);
    return false;
}

// ---- Lists

bool wxAutomaticStylesHelper::SetListStyle(const wxRichTextRange& range, const wxString& defName, int flags,
                                           int startFrom, int specifiedLevel)
{
    wxRichTextStyleSheet* styleSheet = GetEditedStyleSheet();
    if (!styleSheet)
        return false;
    wxRichTextListStyleDefinition* def = styleSheet->FindListStyle(defName);
    // An unknown name must stop here: the other overload takes a null definition as the order to
    // remove lists.
    if (!def)
        return false;
    return SetListStyle(range, def, flags, startFrom, specifiedLevel);
}

// Puts the paragraphs of the range into a list, or takes them out of theirs when `def` is null. A
// named paragraph style stays under the list; other formatting is moved into an automatic style.
bool wxAutomaticStylesHelper::SetListStyle(const wxRichTextRange& range, wxRichTextListStyleDefinition* def,
                                           int flags, int startFrom, int specifiedLevel)
{
    wxRichTextStyleSheet* styleSheet = GetEditedStyleSheet();
    if (!styleSheet)
        return false;
    const bool specifyLevel = autostyles_detail::SpecifiesLevel(flags, specifiedLevel);
    const bool renumber = (flags & wxRICHTEXT_SETSTYLE_RENUMBER) != 0;
    const wxRichTextRange positions(range.GetStart(), range.GetEnd() - 1);
    std::unique_ptr<wxRichTextAction> action = MakeUndoAction(_("Change List Style"), positions, flags);

    int number = startFrom;
    bool created = false;
    bool changed = false;
    autostyles_detail::ForEachParagraphIn(m_buffer, positions, action.get(), [&](wxRichTextParagraph* para) {
        changed = true;
        wxRichTextAttr own = para->GetAttributes();
        if (!def)
        {
            // Paragraphs outside a list have nothing to clear and keep their formatting.
            if (own.GetListStyleName().empty())
                return;
            own.SetListStyleName(wxEmptyString);
            own.SetLeftIndent(0, 0);
            own.SetBulletText(wxEmptyString);
            own.SetFlags(own.GetFlags() & wxTEXT_ATTR_LIST_STYLE_NAME);
            // A paragraph whose style the sheet knows goes back to exactly what that style
            // describes, which also drops the indent of the list level.
            if (!own.GetParagraphStyleName().empty())
                if (wxRichTextParagraphStyleDefinition* style =
                        styleSheet->FindParagraphStyle(own.GetParagraphStyleName()))
                {
                    own = style->GetStyleMergedWithBase(styleSheet);
                    own.SetParagraphStyleName(style->GetName());
                }
            para->SetAttributes(own);
            return;
        }

        const wxString styleName = HasName(own, wxTEXT_ATTR_PARAGRAPH_STYLE_NAME) ? own.GetParagraphStyleName()
                                                                                  : wxString();
        wxRichTextParagraphStyleDefinition* styleDef =
            styleName.empty() ? nullptr : styleSheet->FindParagraphStyle(styleName);
        const bool automatic = IsAutomaticStyle(styleName);
        const wxString baseName = styleDef && automatic ? styleDef->GetBaseStyle() : wxString();
        // A level asked for comes first, then the paragraph's stored level, and last the level
        // whose indent suits the paragraph's own.
        const int level = autostyles_detail::ClampLevel(
            specifyLevel ? specifiedLevel
                         : own.HasOutlineLevel() ? own.GetOutlineLevel() : def->FindLevelForIndent(own.GetLeftIndent()));

        wxRichTextAttr attrs;
        if (!styleName.empty() && !automatic)
        {
            if (styleDef)
                attrs = styleDef->GetStyleMergedWithBase(styleSheet);
            attrs.SetParagraphStyleName(styleName);
        }
        else
        {
            // What the paragraph has beyond the list goes into an automatic
            // style; nothing beyond it needs no style at all.
            wxRichTextAttr keep = styleDef ? styleDef->GetStyleMergedWithBase(styleSheet) : own;
            // The paragraph's attributes may include the indent of the list it is leaving, and
            // that share must not enter the automatic style. An item at 150 on an old level with
            // 100 keeps 50.
            if (!styleDef)
            {
                wxRichTextListStyleDefinition* ownList =
                    HasListStyle(own) ? styleSheet->FindListStyle(own.GetListStyleName()) : nullptr;
                keep.SetLeftIndent(autostyles_detail::OwnIndent(own, ownList,
                                                                ownList && own.HasOutlineLevel()
                                                                    ? own.GetOutlineLevel()
                                                                    : ownList ? ownList->FindLevelForIndent(
                                                                                    own.GetLeftIndent())
                                                                              : 0),
                                   own.GetLeftSubIndent());
                // SetLeftIndent has just turned the flag on, so it is taken off again for a
                // paragraph that never set an indent. Otherwise an indent of 0 would be stored as
                // formatting and call for a style.
                if (!own.HasLeftIndent())
                    keep.RemoveFlag(wxTEXT_ATTR_LEFT_INDENT);
            }
            keep.RemoveFlag(wxTEXT_ATTR_PARAGRAPH_STYLE_NAME);
            autostyles_detail::StripList(keep);
            if (keep.GetFlags() != 0)
            {
                bool made = false;
                wxRichTextParagraphStyleDefinition* autoDef =
                    FindOrCreateAutoParagraphStyle(styleSheet, keep, baseName, made);
                created = created || made;
                wxASSERT(autoDef->GetStyle().GetListStyleName().empty());
                attrs = autoDef->GetStyleMergedWithBase(styleSheet);
            }
        }
        // `Indent(attrs)` is worked out before the call changes `attrs`, so the style's indent is
        // added to the level's and not lost.
        autostyles_detail::LayListLevel(attrs, def, level, Indent(attrs), styleSheet);
        if (own.HasBulletNumber())
            attrs.SetBulletNumber(own.GetBulletNumber());
        // A new number replaces the old one if renumbering is asked for. With `startFrom` 3 the
        // paragraphs get 3, 4 and 5, whatever their levels; counting by level is the work of
        // DoNumberList.
        if (renumber)
            attrs.SetBulletNumber(number);
        ++number;
        para->SetAttributes(attrs);
    });
    FinishChange(std::move(action), changed);
    if (created)
        SendStyleSheetChanged(styleSheet);
    return true;
}

bool wxAutomaticStylesHelper::ClearListStyle(const wxRichTextRange& range, int flags)
{
    // The cast picks the overload that takes a definition, as a bare nullptr could also be
    // converted to a string. Start number and level play no part when a list is cleared.
    return SetListStyle(range, static_cast<wxRichTextListStyleDefinition*>(nullptr), flags, 1, -1);
}

namespace autostyles_detail
{
// An empty and an unknown name both give null, which DoNumberList takes as using each paragraph's
// own list. In SetListStyle a null definition means removing the list, so this lookup does not
// suit that method.
wxRichTextListStyleDefinition* ListStyleOrNull(wxRichTextBuffer* buffer, const wxString& name)
{
    wxRichTextStyleSheet* sheet = buffer ? buffer->GetStyleSheet() : nullptr;
    return sheet && !name.empty() ? sheet->FindListStyle(name) : nullptr;
}
} // namespace autostyles_detail

bool wxAutomaticStylesHelper::NumberList(const wxRichTextRange& range, const wxString& defName, int flags,
                                         int startFrom, int specifiedLevel)
{
    return NumberList(range, autostyles_detail::ListStyleOrNull(m_buffer, defName), flags, startFrom,
                      specifiedLevel);
}

bool wxAutomaticStylesHelper::NumberList(const wxRichTextRange& range, wxRichTextListStyleDefinition* def, int flags,
                                         int startFrom, int specifiedLevel)
{
    // The promotion range does not matter here, since promoting by 0 switches that step off.
    return DoNumberList(range, range, 0, def, flags, startFrom, specifiedLevel);
}

bool wxAutomaticStylesHelper::PromoteList(int promoteBy, const wxRichTextRange& range, const wxString& defName,
                                          int flags, int specifiedLevel)
{
    return PromoteList(promoteBy, range, autostyles_detail::ListStyleOrNull(m_buffer, defName), flags,
                       specifiedLevel);
}

bool wxAutomaticStylesHelper::PromoteList(int promoteBy, const wxRichTextRange& range,
                                          wxRichTextListStyleDefinition* def, int flags, int specifiedLevel)
{
    // The whole range is promoted, and counting starts at 1 on each level.
    return DoNumberList(range, range, promoteBy, def, flags, 1, specifiedLevel);
}

// Walks the range once, keeping a counter for each list level, and gives each item its level's
// indent, bullet and number. With `def` every paragraph with children in the range becomes an item
// of that list; without it, those outside a known list are passed over and not counted.
bool wxAutomaticStylesHelper::DoNumberList(const wxRichTextRange& range, const wxRichTextRange& promotionRange,
                                           int promoteBy, wxRichTextListStyleDefinition* def, int flags,
                                           int startFrom, int specifiedLevel)
{
    wxRichTextStyleSheet* styleSheet = GetEditedStyleSheet();
    if (!styleSheet)
        return false;
    const bool renumber = (flags & wxRICHTEXT_SETSTYLE_RENUMBER) != 0;
    autostyles_detail::SpecifiesLevel(flags, specifiedLevel);

    // -1: no number yet on that level; the first item's own number counts.
    int counters[10];
    // Counters hold the last number given out, so `startFrom` 5 is stored as 4 and the first item
    // gets 5. With -1, renumbering starts from 1, and otherwise the first item on a level supplies
    // its own number.
    std::fill(std::begin(counters), std::end(counters), startFrom == -1 ? (renumber ? 0 : -1) : startFrom - 1);
    int currentLevel = -1;
    const wxRichTextRange positions(range.GetStart(), range.GetEnd() - 1);
    const wxRichTextRange promotions(promotionRange.GetStart(), promotionRange.GetEnd() - 1);
    std::unique_ptr<wxRichTextAction> action = MakeUndoAction(_("Renumber List"), positions, flags);

    bool changed = false;
    autostyles_detail::ForEachParagraphIn(m_buffer, positions, action.get(), [&](wxRichTextParagraph* para) {
        const wxRichTextAttr own = para->GetAttributes();
        wxRichTextListStyleDefinition* listDef =
            def ? def : HasListStyle(own) ? styleSheet->FindListStyle(own.GetListStyleName()) : nullptr;
        if (!listDef)
            return;
        changed = true;
        const int ownLevel = autostyles_detail::ClampLevel(
            specifiedLevel != -1 ? specifiedLevel
                                 : own.HasOutlineLevel() ? own.GetOutlineLevel()
                                                         : listDef->FindLevelForIndent(own.GetLeftIndent()));
        int level = ownLevel;
        bool promoted = false;
        const wxRichTextRange& paraRange = para->GetRange();
        if (promoteBy != 0 && paraRange.GetStart() <= promotions.GetEnd() && paraRange.GetEnd() >= promotions.GetStart())
        {
            // A positive `promoteBy` moves an item outward, from level 2 to 1 for a value of 1; a
            // negative one moves it deeper. At level 0 it stays there, yet still counts as
            // promoted and gets a new number.
            level = autostyles_detail::ClampLevel(level - promoteBy);
            promoted = true;
        }
        // Going deeper starts the levels entered afresh, while coming back up goes on counting.
        // Starting at 1, items on levels 0, 1, 1, 0, 1 get the numbers 1, 1, 2, 2, 1.
        if (currentLevel != -1 && level > currentLevel)
            for (int i = currentLevel + 1; i <= level; ++i)
                counters[i] = 0;
        currentLevel = level;
        const int number = counters[level] == -1 ? (own.HasBulletNumber() ? own.GetBulletNumber() : 1)
                                                   : counters[level] + 1;
        counters[level] = number;

        // The item keeps its paragraph style and takes the level's indent
        // and bullet, so that a promoted item moves on screen as well.
        wxRichTextParagraphStyleDefinition* styleDef =
            HasName(own, wxTEXT_ATTR_PARAGRAPH_STYLE_NAME) ? styleSheet->FindParagraphStyle(own.GetParagraphStyleName())
                                                           : nullptr;
        wxRichTextAttr attrs = styleDef ? styleDef->GetStyleMergedWithBase(styleSheet) : own;
        if (styleDef)
            attrs.SetParagraphStyleName(styleDef->GetName());
        // A style's indent holds no list share and is used as it is. Without a style, the share of
        // the level the item had before promotion is subtracted, so `ownLevel` is needed here and
        // not `level`.
        const int indent = styleDef ? Indent(attrs) : autostyles_detail::OwnIndent(own, listDef, ownLevel);
        autostyles_detail::LayListLevel(attrs, listDef, level, indent, styleSheet);
        // Clears a number that came in with the styles, so that what follows alone decides whether
        // the item has one: the count on renumbering or promotion, or else the item's old number.
        attrs.RemoveFlag(wxTEXT_ATTR_BULLET_NUMBER);
        if (renumber || promoted)
            attrs.SetBulletNumber(number);
        else if (own.HasBulletNumber())
            attrs.SetBulletNumber(own.GetBulletNumber());
        const wxRichTextAttr levelStyle = listDef->GetCombinedStyleForLevel(level, styleSheet);
        if (levelStyle.HasBulletStyle() && (levelStyle.GetBulletStyle() & wxTEXT_ATTR_BULLET_STYLE_OUTLINE))
        {
            wxString text;
            // Outline bullets show the numbers of all levels down to this one: counters of 2, 1
            // and 3 on levels 0 to 2 give "2.1.3".
            for (int i = 0; i <= currentLevel; ++i)
                text << (i ? "." : "") << counters[i];
            attrs.SetBulletText(text);
        }
        para->SetAttributes(attrs);
    });
    FinishChange(std::move(action), changed);
    return true;
}

// Rebuilds the attributes of styled text from the definitions, for use after those have changed.
// Works in place without an undo step. A null `sheet` means the buffer's own; a sheet passed in is
// read but not set on the buffer.
bool wxAutomaticStylesHelper::ApplyStyleSheet(wxRichTextStyleSheet* sheet)
{
    wxCHECK(GetBuffer() != 0, false);
    wxRichTextStyleSheet* styleSheet = sheet ? sheet : GetBuffer()->GetStyleSheet();
    wxCHECK(styleSheet != 0, false);
    wxRichTextFastStyleSheet index(styleSheet);
    wxRichTextFontTable fontTable;
    bool restyled = false;

    wxRichTextAttr defaultStyle = m_buffer->GetDefaultStyle();
    // The paragraph style is applied before the character style, and the second step goes on with
    // the result of the first, so the character style wins where both set a value.
    if (HasName(defaultStyle, wxTEXT_ATTR_PARAGRAPH_STYLE_NAME))
        if (wxRichTextParagraphStyleDefinition* def = index.FindParagraphStyle(defaultStyle.GetParagraphStyleName()))
        {
            defaultStyle.Apply(index.GetStyleMergedWithBase(def));
            m_buffer->SetDefaultStyle(defaultStyle);
            restyled = true;
        }
    if (HasName(defaultStyle, wxTEXT_ATTR_CHARACTER_STYLE_NAME))
        if (wxRichTextCharacterStyleDefinition* def = index.FindCharacterStyle(defaultStyle.GetCharacterStyleName()))
        {
            defaultStyle.Apply(index.GetStyleMergedWithBase(def));
            m_buffer->SetDefaultStyle(defaultStyle);
            restyled = true;
        }

    autostyles_detail::ForEachTopParagraph(*m_buffer, [&](wxRichTextParagraph* para) {
        const wxRichTextAttr own = para->GetAttributes();
        wxRichTextListStyleDefinition* listDef = HasListStyle(own) ? index.FindListStyle(own.GetListStyleName()) : nullptr;
        wxRichTextParagraphStyleDefinition* paraDef =
            HasName(own, wxTEXT_ATTR_PARAGRAPH_STYLE_NAME) ? index.FindParagraphStyle(own.GetParagraphStyleName())
                                                           : nullptr;
        if (listDef || paraDef)
        {
            // Starts from the definitions and not from the paragraph, so direct formatting that no
            // style describes is dropped. The number and outline level are copied back from `own`
            // further down, as they belong to the single paragraph.
            wxRichTextAttr attrs = paraDef ? index.GetStyleMergedWithBase(paraDef) : wxRichTextAttr();
            if (listDef)
            {
                const int level = autostyles_detail::ClampLevel(
                    own.HasOutlineLevel() ? own.GetOutlineLevel() : listDef->FindLevelForIndent(own.GetLeftIndent()));
                const wxRichTextAttr& levelAttrs = autostyles_detail::LevelAttributes(listDef, level);
                // Read before the list attributes are applied, as those may overwrite the indent.
                // A style indent of 50 on a level with 100 gives 150.
                const int styleIndent = Indent(attrs);
                attrs.Apply(index.GetStyleMergedWithBase(listDef));
                attrs.Apply(levelAttrs);
                attrs.SetLeftIndent(Indent(levelAttrs) + styleIndent, levelAttrs.GetLeftSubIndent());
                // The paragraph stays an item of its list.
                attrs.SetListStyleName(listDef->GetName());
            }
            if (paraDef)
                attrs.SetParagraphStyleName(paraDef->GetName());
            if (own.HasBulletNumber())
                attrs.SetBulletNumber(own.GetBulletNumber());
            if (own.HasOutlineLevel())
                attrs.SetOutlineLevel(own.GetOutlineLevel());
            para->SetAttributes(wxRichTextResolveFontAttributes(attrs, fontTable));
            restyled = true;
        }
        for (wxRichTextObjectList::compatibility_iterator child = para->GetChildren().GetFirst(); child;
             child = child->GetNext())
        {
            wxRichTextObject* run = child->GetData();
            const wxRichTextAttr& runAttrs = run->GetAttributes();
            if (!HasName(runAttrs, wxTEXT_ATTR_CHARACTER_STYLE_NAME))
                continue;
            wxRichTextCharacterStyleDefinition* def = index.FindCharacterStyle(runAttrs.GetCharacterStyleName());
            if (!def)
                continue;
            wxRichTextAttr attrs = index.GetStyleMergedWithBase(def);
            attrs.SetCharacterStyleName(def->GetName());
            // The new attributes come from the definition, which knows nothing of this run's link,
            // so the link is copied over before they replace the old ones.
            if (runAttrs.HasURL())
                attrs.SetURL(runAttrs.GetURL());
            run->SetAttributes(wxRichTextResolveFontAttributes(attrs, fontTable));
        }
        return true;
    });
    // Without an action this lays out and redraws the control, if there is one and something was
    // restyled.
    FinishChange(nullptr, restyled);
    return restyled;
}

// Finds the unbroken stretch of paragraphs around `position` that share its list style. The range
// returned includes its end, and -1 to -1 means no list, in which case `hasBulletNumber` is left
// unset. The flag speaks for the paragraph at `position`, not for the whole list.
wxRichTextRange wxAutomaticStylesHelper::GetListRange(long position, bool& hasBulletNumber) const
{
    const wxRichTextRange none(-1, -1);
    if (!m_buffer)
        return none;
    wxRichTextParagraph* para = m_buffer->GetParagraphAtPosition(position, false);
    if (!para || !HasListStyle(para->GetAttributes()))
        return none;
    const wxString name = para->GetAttributes().GetListStyleName();
    hasBulletNumber = para->GetAttributes().HasBulletNumber();
    wxRichTextRange range = para->GetRange();
    // An object that is not a paragraph does not end the list: the lambda returns true with
    // `found` null, and the loops step past it without extending the range.
    const auto sameList = [&name](wxRichTextObject* object, wxRichTextParagraph*& found) {
        found = wxDynamicCast(object, wxRichTextParagraph);
        return !found || (HasListStyle(found->GetAttributes()) && found->GetAttributes().GetListStyleName() == name);
    };
    wxRichTextObjectList::compatibility_iterator start = m_buffer->GetChildren().Find(para);
    // A paragraph that is not directly in the buffer has no top-level neighbours to compare, so
    // its own range is the answer.
    if (!start)
        return range;
    wxRichTextParagraph* other = nullptr;
    for (auto node = start->GetPrevious(); node && sameList(node->GetData(), other); node = node->GetPrevious())
        if (other)
            range.SetStart(other->GetRange().GetStart());
    for (auto node = start->GetNext(); node && sameList(node->GetData(), other); node = node->GetNext())
        if (other)
            range.SetEnd(other->GetRange().GetEnd());
    return range;
}

// ---- wxAutoStyleLists

void wxAutoStyleLists::GetAutoStyles(wxRichTextCtrl* ctrl)
{
    // Cleared here as well, so that a null control leaves empty lists and not the names of an
    // earlier call.
    m_paragraphStyles.clear();
    m_characterStyles.clear();
    if (ctrl)
        GetAutoStyles(ctrl->GetBuffer());
}

void wxAutoStyleLists::GetAutoStyles(wxRichTextBuffer& buffer)
{
    // Each call starts afresh and describes this one buffer; names from several buffers are
    // brought together with Merge. They are taken from the text in order of first use, whether or
    // not a sheet defines them.
    m_paragraphStyles.clear();
    m_characterStyles.clear();
    autostyles_detail::ForEachTopParagraph(buffer, [&](wxRichTextParagraph* para) {
        if (para->GetChildCount() == 0)
            return true;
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
        return true;
    });
}

void wxAutoStyleLists::AddParagraphStyle(const wxString& name)
{
    // The comparison heeds upper and lower case, as the name is what identifies a style. Skipping
    // known names keeps the list free of duplicates.
    if (m_paragraphStyles.Index(name, true) == wxNOT_FOUND)
        m_paragraphStyles.Add(name);
}

void wxAutoStyleLists::AddCharacterStyle(const wxString& name)
{
    if (m_characterStyles.Index(name, true) == wxNOT_FOUND)
        m_characterStyles.Add(name);
}

// Names already here keep their places, and new ones from `other` follow in its order.
void wxAutoStyleLists::Merge(const wxAutoStyleLists& other)
{
    for (const wxString& name : other.m_paragraphStyles)
        AddParagraphStyle(name);
    for (const wxString& name : other.m_characterStyles)
        AddCharacterStyle(name);
}
