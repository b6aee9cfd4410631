/*
 * Builds the journal's default style sheet and supplies free functions for rich text: conversion
 * to and from XML strings through a temporary buffer, comparison of attribute sets, word scanning
 * and hex coding. Attribute comparison is layered: the run finder asks the control for the style
 * at a position and passes it to the subset test, which masks the flags and hands over to the full
 * comparison. The word scanner wraps a one-pass helper in a loop that repeats when a pass yields
 * only stripped apostrophes. The iterator keeps list nodes of a container it does not own, so the
 * container must outlive it.
 */
#include "wx/richtextodt/richtextutils.h"

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/richtext/richtextxml.h>
#include <wx/sstream.h>

#include <algorithm>
#include <set>

// ---------------------------------------------------------------------------
// Default journal style sheet

namespace
{

// Every style except Normal is based on Normal, so a change to Normal's size or spacing reaches
// each style that does not set its own. The sheet takes ownership of the definition.
void AddParagraph(wxRichTextStyleSheet* sheet, const wxString& name, const wxString& description,
                  const wxRichTextAttr& attr, const wxString& next = wxString())
{
    auto* def = new wxRichTextParagraphStyleDefinition(name);
    // Normal is the root of the chain; naming itself as its own base would send the merging of
    // base styles round without end.
    if (name != wxT("Normal"))
        def->SetBaseStyle(wxT("Normal"));
    def->SetDescription(description);
    def->SetStyle(attr);
    // An empty next leaves the style of the following paragraph unset. Comment passes its own
    // name, so a comment is followed by another comment.
    if (!next.empty())
        def->SetNextStyle(next);
    sheet->AddParagraphStyle(def);
}

wxRichTextAttr SpacedAfter(wxRichTextAttr attr = {})
{
    // Paragraph spacing is in tenths of a millimetre, so 40 leaves 4 mm. The attribute is taken by
    // value, which lets calls be nested without changing the caller's copy.
    attr.SetParagraphSpacingAfter(40);
    return attr;
}

wxRichTextAttr Aligned(wxTextAttrAlignment alignment, wxRichTextAttr attr = {})
{
    attr.SetAlignment(alignment);
    return attr;
}

// The outline level is one more than the number in the style's name: Heading 1 gets 2 and Heading
// 3 gets 4. Title is built without this helper and carries no outline level.
wxRichTextAttr Heading(int pointSize, int outlineLevel)
{
    wxRichTextAttr attr;
    attr.SetFontWeight(wxFONTWEIGHT_BOLD);
    attr.SetFontPointSize(pointSize);
    attr.SetOutlineLevel(outlineLevel);
    return SpacedAfter(attr);
}

} // namespace

void wxRichTextAddDefaultStyles(wxRichTextStyleSheet* styleSheet, int fontSize)
{
    wxCHECK_RET(styleSheet != 0, wxT("no style sheet"));

    wxRichTextAttr normal;
    // With -1 the size flag stays off, so Normal says nothing about the size. The title and the
    // headings set fixed sizes in either case.
    if (fontSize != -1)
        normal.SetFontPointSize(fontSize);
    // Style names stay untranslated because they are look-up keys, used for base styles and stored
    // in paragraphs. Only the descriptions go through translation.
    AddParagraph(styleSheet, wxT("Normal"), _("Style for normal text."), SpacedAfter(normal));

    wxRichTextAttr title = Aligned(wxTEXT_ALIGNMENT_CENTRE);
    title.SetFontPointSize(16);
    title.SetFontWeight(wxFONTWEIGHT_BOLD);
    AddParagraph(styleSheet, wxT("Title"), _("Style for titles."), SpacedAfter(title));
    AddParagraph(styleSheet, wxT("Heading 1"), _("Style for arbitrary document headings, level 1."), Heading(16, 2));
    AddParagraph(styleSheet, wxT("Heading 2"), _("Style for arbitrary document headings, level 2."), Heading(14, 3));
    AddParagraph(styleSheet, wxT("Heading 3"), _("Style for arbitrary document headings, level 3."), Heading(12, 4));
    AddParagraph(styleSheet, wxT("Comment"), _("Style for comment text."), SpacedAfter(), wxT("Comment"));
    // Headers and Footers set no spacing of their own; they get it from Normal, their base style.
    AddParagraph(styleSheet, wxT("Headers"), _("Style for headers."), Aligned(wxTEXT_ALIGNMENT_CENTRE));
    AddParagraph(styleSheet, wxT("Footers"), _("Style for footers."), Aligned(wxTEXT_ALIGNMENT_RIGHT));
    AddParagraph(styleSheet, wxT("Centre"), _("Style for centring text."),
                 SpacedAfter(Aligned(wxTEXT_ALIGNMENT_CENTRE)));
    AddParagraph(styleSheet, wxT("Right"), _("Style for right-justifying text."),
                 SpacedAfter(Aligned(wxTEXT_ALIGNMENT_RIGHT)));

    auto* bullets = new wxRichTextListStyleDefinition(wxT("Bullet List 1"));
    // A list style has ten levels, 0 to 9. Each starts 6 mm further in than the one before, with
    // the text 6 mm after the bullet: level 2 has a left indent of 180 and a sub-indent of 60,
    // which puts the bullet at 18 mm and the text at 24 mm.
    for (int i = 0; i < 10; ++i)
    {
        const wxString name = (i == 1 || i == 3) ? wxT("standard/square") : wxT("standard/circle");
        bullets->SetAttributes(i, 60 * (i + 1), 60, wxTEXT_ATTR_BULLET_STYLE_STANDARD, name);
    }
    styleSheet->AddListStyle(bullets);

    auto* numbered = new wxRichTextListStyleDefinition(wxT("Numbered List 1"));
    const int right = wxTEXT_ATTR_BULLET_STYLE_ALIGN_RIGHT;
    const int paren = wxTEXT_ATTR_BULLET_STYLE_PARENTHESES;
    for (int i = 0; i < 10; ++i)
    {
        // Level 0 and levels 4 to 9 keep this value and number the third item "3."; levels 1, 2
        // and 3 replace it as a whole and show "(c)", "(iii)" and "(III)".
        int bullet = wxTEXT_ATTR_BULLET_STYLE_ARABIC | wxTEXT_ATTR_BULLET_STYLE_PERIOD | right;
        if (i == 1)
            bullet = wxTEXT_ATTR_BULLET_STYLE_LETTERS_LOWER | paren | right;
        else if (i == 2)
            bullet = wxTEXT_ATTR_BULLET_STYLE_ROMAN_LOWER | paren | right;
        else if (i == 3)
            bullet = wxTEXT_ATTR_BULLET_STYLE_ROMAN_UPPER | paren | right;
        numbered->SetAttributes(i, 60 * (i + 1), 60, bullet);
    }
    styleSheet->AddListStyle(numbered);

    auto* outline = new wxRichTextListStyleDefinition(wxT("Outline List 1"));
    for (int i = 0; i < 10; ++i)
    {
        // The first four levels use outline numbering, the deeper ones plain figures. The indent
        // steps by 12 mm here, twice that of the other two lists, which leaves room for longer
        // numbers.
        const int bullet = i < 4 ? (wxTEXT_ATTR_BULLET_STYLE_OUTLINE | wxTEXT_ATTR_BULLET_STYLE_PERIOD)
                                 : (wxTEXT_ATTR_BULLET_STYLE_ARABIC | wxTEXT_ATTR_BULLET_STYLE_PERIOD);
        outline->SetAttributes(i, 120 * (i + 1), 120, bullet);
    }
    styleSheet->AddListStyle(outline);
}

// ---------------------------------------------------------------------------
// XML strings

bool wxRichTextSaveBufferToXMLString(wxRichTextBuffer* buffer, wxString& xml)
{
    wxCHECK_MSG(buffer != 0, false, wxT("no buffer"));
    wxRichTextXMLHandler handler;
    wxMemoryOutputStream stream;
    // On failure xml keeps the caller's old text; it is written only after the handler has
    // produced the whole document.
    if (!handler.SaveFile(buffer, stream))
        return false;
    const wxFileOffset length = stream.GetLength();
    // The length is signed and can be negative when a stream cannot tell it. That counts as zero,
    // since a plain cast would turn -1 into a huge size.
    const size_t size = length > 0 ? size_t(length) : 0;
    if (size == 0)
    {
        xml.clear();
        return true;
    }
    const size_t size2 = stream.GetOutputStreamBuffer()->GetBufferSize();
    wxASSERT(size == size2);
    wxCharBuffer bytes(size);
    stream.CopyTo(bytes.data(), size);
    xml = wxString::FromUTF8(bytes.data(), size);
    return true;
}

bool wxRichTextIsXMLString(const wxString& text)
{
    // Just the first five characters count, case included and with no blanks skipped: text with a
    // space before the declaration is plain text, and so is an empty string. Whether the rest
    // parses is not known here.
    return text.Left(5) == wxT("<?xml");
}

wxString wxRichTextXMLStringToPlainText(const wxString& text)
{
    // Text that is not XML comes back unchanged, so callers may pass either form.
    if (!wxRichTextIsXMLString(text))
        return text;
    wxRichTextBuffer buffer;
    wxRichTextXMLHandler handler;
    wxStringInputStream stream(text);
    // A string that does not parse is answered by the result alone; the
    // parser's own complaint would pop up as an error box later.
    wxLogNull quiet;
    if (!handler.LoadFile(&buffer, stream))
        return wxString();
    return buffer.GetTextForRange(buffer.GetOwnRange());
}

wxString wxRichTextAppendParagraphsToXMLString(const wxString& xml, const wxArrayString& lines,
                                               const wxString& paragraphStyleName,
                                               wxRichTextStyleSheet* styleSheet)
{
    // Each failure path returns the caller's string as it came, so stored text is not replaced by
    // a partial result. With an empty xml the lines go into a new document.
    wxRichTextBuffer buffer;
    wxRichTextXMLHandler handler;
    if (!xml.empty())
    {
        wxStringInputStream in(xml);
        // The guard ends with this block, so only the load is silenced; a failing save further
        // down can still log.
        wxLogNull quiet;
        if (!handler.LoadFile(&buffer, in))
            return xml;
    }
    wxRichTextAttr paraAttr;
    paraAttr.SetParagraphStyleName(paragraphStyleName);
    // The buffer owns the paragraphs added here. AppendChild does not number their positions, so
    // UpdateRanges has to follow the loop before anything relies on ranges.
    for (const wxString& line : lines)
        buffer.AppendChild(new wxRichTextParagraph(line, &buffer, &paraAttr));
    buffer.UpdateRanges();
    buffer.Invalidate(wxRICHTEXT_ALL);
    // Up to here the new paragraphs hold just the style's name. Applying the sheet fills in the
    // attributes that the name stands for; without a sheet the name alone is saved.
    if (styleSheet)
        buffer.ApplyStyleSheet(styleSheet);

    wxString result;
    wxStringOutputStream out(&result);
    if (!handler.SaveFile(&buffer, out))
        return xml;
    return result;
}

// ---------------------------------------------------------------------------
// Attribute sets

namespace
{

// The two masks differ in 0x10000000 alone, the pixel-size bit. The first asks whether the source
// sets any font attribute; the second tells GetFontAttributes what to read from a font, so the
// size comes back in points.
constexpr long kAllFontFlags = 0x1E00007C;
constexpr long kFontFlagsWithoutPixelSize = 0xE00007C;

struct FlagName
{
    long value;
    const wxChar* name;
};

// The order is the order in which the names are listed.
constexpr FlagName kFlagNames[] = {
    {0x1, wxT("wxTEXT_ATTR_TEXT_COLOUR")},
    {0x2, wxT("wxTEXT_ATTR_BACKGROUND_COLOUR")},
    {0x4, wxT("wxTEXT_ATTR_FONT_FACE")},
    {0x10000008, wxT("wxTEXT_ATTR_FONT_SIZE")},
    {0x10, wxT("wxTEXT_ATTR_FONT_WEIGHT")},
    {0x20, wxT("wxTEXT_ATTR_FONT_ITALIC")},
    {0x40, wxT("wxTEXT_ATTR_FONT_UNDERLINE")},
    {0x80, wxT("wxTEXT_ATTR_ALIGNMENT")},
    {0x100, wxT("wxTEXT_ATTR_LEFT_INDENT")},
    {0x200, wxT("wxTEXT_ATTR_RIGHT_INDENT")},
    {0x400, wxT("wxTEXT_ATTR_TABS")},
    {0x800, wxT("wxTEXT_ATTR_PARA_SPACING_AFTER")},
    {0x1000, wxT("wxTEXT_ATTR_PARA_SPACING_BEFORE")},
    {0x2000, wxT("wxTEXT_ATTR_LINE_SPACING")},
    {0x4000, wxT("wxTEXT_ATTR_CHARACTER_STYLE_NAME")},
    {0x8000, wxT("wxTEXT_ATTR_PARAGRAPH_STYLE_NAME")},
    {0x10000, wxT("wxTEXT_ATTR_LIST_STYLE_NAME")},
    {0x20000, wxT("wxTEXT_ATTR_BULLET_STYLE")},
    {0x40000, wxT("wxTEXT_ATTR_BULLET_NUMBER")},
    {0x80000, wxT("wxTEXT_ATTR_BULLET_TEXT")},
    {0x100000, wxT("wxTEXT_ATTR_BULLET_NAME")},
    {0x200000, wxT("wxTEXT_ATTR_URL")},
    {0x400000, wxT("wxTEXT_ATTR_PAGE_BREAK")},
    {0x800000, wxT("wxTEXT_ATTR_EFFECTS")},
    {0x1000000, wxT("wxTEXT_ATTR_OUTLINE_LEVEL")},
};

} // namespace

// Equal flags are required first, so the later tests need to ask only the first set which values
// count. A value whose flag is off is ignored even if the two sets differ in it. A page break has
// no value beyond its flag and is settled by that first test.
bool wxRichTextAttrEq(const wxRichTextAttr& first, const wxRichTextAttr& second)
{
    if (first.GetFlags() != second.GetFlags())
        return false;
    const auto has = [&first](long flag) { return first.HasFlag(flag); };

    if (has(wxTEXT_ATTR_TEXT_COLOUR) && first.GetTextColour() != second.GetTextColour())
        return false;
    if (has(wxTEXT_ATTR_BACKGROUND_COLOUR) && first.GetBackgroundColour() != second.GetBackgroundColour())
        return false;

    // Font values are compared as the font built from the first set reports
    // them, so a face the system substitutes does not count as the same face.
    if (has(wxTEXT_ATTR_FONT_SIZE) && first.GetFont().GetPointSize() != second.GetFontSize())
        return false;
    if (has(wxTEXT_ATTR_FONT_ITALIC) && first.GetFont().GetStyle() != second.GetFontStyle())
        return false;
    if (has(wxTEXT_ATTR_FONT_WEIGHT) && first.GetFont().GetWeight() != second.GetFontWeight())
        return false;
    if (has(wxTEXT_ATTR_FONT_FACE) && first.GetFont().GetFaceName() != second.GetFontFaceName())
        return false;
    if (has(wxTEXT_ATTR_FONT_UNDERLINE) && first.GetFont().GetUnderlined() != second.GetFontUnderlined())
        return false;

    // Some flags stand for two values that must both agree: effects with their mask here, and
    // further down the left indent with its sub-indent and the bullet style with its font.
    if (has(wxTEXT_ATTR_EFFECTS) && (first.GetTextEffects() != second.GetTextEffects() ||
                                     first.GetTextEffectFlags() != second.GetTextEffectFlags()))
        return false;
    if (has(wxTEXT_ATTR_ALIGNMENT) && first.GetAlignment() != second.GetAlignment())
        return false;
    if (has(wxTEXT_ATTR_LEFT_INDENT) && (first.GetLeftIndent() != second.GetLeftIndent() ||
                                         first.GetLeftSubIndent() != second.GetLeftSubIndent()))
        return false;
    if (has(wxTEXT_ATTR_RIGHT_INDENT) && first.GetRightIndent() != second.GetRightIndent())
        return false;
    if (has(wxTEXT_ATTR_TABS) && !wxTextAttr::TabsEq(first.GetTabs(), second.GetTabs()))
        return false;
    if (has(wxTEXT_ATTR_LINE_SPACING) && first.GetLineSpacing() != second.GetLineSpacing())
        return false;
    if (has(wxTEXT_ATTR_PARA_SPACING_AFTER) && first.GetParagraphSpacingAfter() != second.GetParagraphSpacingAfter())
        return false;
    if (has(wxTEXT_ATTR_PARA_SPACING_BEFORE) &&
        first.GetParagraphSpacingBefore() != second.GetParagraphSpacingBefore())
        return false;

    if (has(wxTEXT_ATTR_BULLET_STYLE) && (first.GetBulletStyle() != second.GetBulletStyle() ||
                                          first.GetBulletFont() != second.GetBulletFont()))
        return false;
    if (has(wxTEXT_ATTR_BULLET_NUMBER) && first.GetBulletNumber() != second.GetBulletNumber())
        return false;
    if (has(wxTEXT_ATTR_BULLET_TEXT) && first.GetBulletText() != second.GetBulletText())
        return false;
    if (has(wxTEXT_ATTR_BULLET_NAME) && first.GetBulletName() != second.GetBulletName())
        return false;
    if (has(wxTEXT_ATTR_OUTLINE_LEVEL) && first.GetOutlineLevel() != second.GetOutlineLevel())
        return false;

    if (has(wxTEXT_ATTR_CHARACTER_STYLE_NAME) && first.GetCharacterStyleName() != second.GetCharacterStyleName())
        return false;
    if (has(wxTEXT_ATTR_PARAGRAPH_STYLE_NAME) && first.GetParagraphStyleName() != second.GetParagraphStyleName())
        return false;
    if (has(wxTEXT_ATTR_LIST_STYLE_NAME) && first.GetListStyleName() != second.GetListStyleName())
        return false;
    if (has(wxTEXT_ATTR_URL) && first.GetURL() != second.GetURL())
        return false;
    return true;
}

// True when attr has every attribute that style sets, with the same values; extra attributes in
// attr do not matter. With attr flags 0x3 and style flags 0x1 the mask leaves 0x1 and the text
// colours are compared. With attr flags 0x2 it leaves 0, which differs from 0x1, so the answer is
// false. A style without flags matches everything.
bool wxRichTextHasStyle(const wxRichTextAttr& attr, const wxRichTextAttr& style)
{
    wxRichTextAttr masked(attr);
    masked.SetFlags(attr.GetFlags() & style.GetFlags());
    return wxRichTextAttrEq(masked, style);
}

// The style at position itself is not tested: the run begins as that one position and grows both
// ways while the neighbour matches. If 8 to 12 match and position is 10, the result is 8 to 12
// with both ends included; without a matching neighbour it is 10 to 10. It stays between 0 and the
// control's last position.
wxRichTextRange wxRichTextFindStyleRun(wxRichTextCtrl& ctrl, long position, const wxRichTextAttr& style)
{
    const auto matches = [&](long p) {
        wxRichTextAttr attr;
        attr.SetFlags(style.GetFlags());
        return ctrl.GetStyle(p, attr) && wxRichTextHasStyle(attr, style);
    };
    long start = position;
    while (start > 0 && matches(start - 1))
        --start;
    long end = position;
    const long last = ctrl.GetLastPosition();
    while (end < last && matches(end + 1))
        ++end;
    return wxRichTextRange(start, end);
}

// Font values are read back from a font looked up in the table, so the result holds what that font
// reports and not what the source asked for. The other values are copied.
wxRichTextAttr wxRichTextResolveFontAttributes(const wxRichTextAttr& source, wxRichTextFontTable& fontTable)
{
    wxRichTextAttr result;
    result.SetTextColour(source.GetTextColour());
    result.SetBackgroundColour(source.GetBackgroundColour());
    result.SetAlignment(source.GetAlignment());
    result.SetTabs(source.GetTabs());
    result.SetLeftIndent(source.GetLeftIndent(), source.GetLeftSubIndent());
    result.SetRightIndent(source.GetRightIndent());
    result.SetParagraphSpacingAfter(source.GetParagraphSpacingAfter());
    result.SetParagraphSpacingBefore(source.GetParagraphSpacingBefore());
    result.SetLineSpacing(source.GetLineSpacing());
    result.SetBulletStyle(source.GetBulletStyle());
    result.SetBulletNumber(source.GetBulletNumber());
    result.SetBulletText(source.GetBulletText());
    result.SetBulletName(source.GetBulletName());
    result.SetBulletFont(source.GetBulletFont());
    result.SetCharacterStyleName(source.GetCharacterStyleName());
    result.SetParagraphStyleName(source.GetParagraphStyleName());
    result.SetListStyleName(source.GetListStyleName());
    result.SetTextEffects(source.GetTextEffects());
    result.SetTextEffectFlags(source.GetTextEffectFlags());
    result.SetOutlineLevel(source.GetOutlineLevel());
    result.SetURL(source.GetURL());
    if (source.GetFlags() & kAllFontFlags)
        result.GetFontAttributes(fontTable.FindFont(source), kFontFlagsWithoutPixelSize);
    // The setters above turn flags on even for values the source never set. Restoring its flags
    // must come last, or the result would claim things such as a URL or a bullet number that the
    // source lacks.
    result.SetFlags(source.GetFlags());
    return result;
}

wxString wxRichTextGetAttrFlagNames(const wxRichTextAttr& attr)
{
    wxString names;
    for (const FlagName& row : kFlagNames)
    {
        // Any shared bit is enough, so the single font-size row, 0x10000008, answers for either of
        // its two bits. Flags 0x30 give "wxTEXT_ATTR_FONT_WEIGHT, wxTEXT_ATTR_FONT_ITALIC"; a bit
        // without a row adds nothing.
        if (!(row.value & attr.GetFlags()))
            continue;
        if (!names.empty())
            names += wxT(", ");
        names += row.name;
    }
    return names;
}

// The match is exact, case included. Any other name is left as it is and the result is false, so
// the caller can tell whether a replacement took place.
bool wxRichTextMapFontName(wxString& faceName)
{
    static const wxChar* const kMap[][2] = {
        {wxT("Times"), wxT("Times New Roman")},
        {wxT("Helvetica"), wxT("Arial")},
        {wxT("Courier"), wxT("Courier New")},
    };
    for (const auto& row : kMap)
    {
        if (faceName == row[0])
        {
            faceName = row[1];
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------
// Word scanner

namespace
{

// Digits and hyphens separate words too: "abc12def" is read as "abc" and then "def". The
// characters that IsApostrophe accepts are deliberately not in the set, because they may stand
// inside a word.
bool IsSeparator(wxUniChar c)
{
    // Built on the first call and kept, since the scanner asks for each character it reads.
    static const std::set<wxUniChar::value_type> kSeparators = [] {
        std::set<wxUniChar::value_type> set;
        for (const wxUniChar ch : wxString(wxT(" \t\r\n.,?!#$%^&*()-=_+[]{}\\|;:\"<>/~@0123456789")))
            set.insert(ch.GetValue());
        for (const wxUniChar::value_type ch : {0x00AB, 0x00BB, 0x2039, 0x203A, 0x201A, 0x201C, 0x201D, 0x201E,
                                                0x2012, 0x2013, 0x2014, 0x2015, 0x2053, 0x2026})
            set.insert(ch);
        return set;
    }();
    return kSeparators.count(c.GetValue()) != 0;
}

bool IsApostrophe(wxUniChar c)
{
    return c == wxUniChar(0x27) || c == wxUniChar(0x2018) || c == wxUniChar(0x2019);
}

// Ranges include both ends, so equal ends select one position. The result is empty where the
// object has no text, hence the callers' test before c[0].
wxString CharAt(wxRichTextObject* obj, int position)
{
    return obj->GetTextForRange(wxRichTextRange(position, position));
}

} // namespace

namespace
{

// One word from position, or an empty one when only apostrophes were found
// there or nothing is left.
wxString ScanWord(wxRichTextObject* obj, int& position, wxRichTextRange& range, int lastPosition)
{
    int start = position;
    while (start <= lastPosition)
    {
        const wxString c = CharAt(obj, start);
        if (!c.empty() && !IsSeparator(c[0]))
            break;
        ++start;
    }
    if (start > lastPosition)
    {
        // A range that starts beyond lastPosition is the sign of the end. wxRichTextGetNextWord
        // relies on it to tell this empty result from a word that was trimmed away.
        range = wxRichTextRange(start, start);
        position = start + 1;
        return wxString();
    }

    wxString word;
    // Holds when the loop runs out without meeting a separator, that is, when the word reaches the
    // end of the text.
    int end = lastPosition;
    for (int p = start; p <= lastPosition; ++p)
    {
        const wxString c = CharAt(obj, p);
        if (c.empty())
        {
            end = p;
            break;
        }
        if (IsSeparator(c[0]))
        {
            end = p - 1;
            break;
        }
        word += c[0];
    }

    // Quotes made with apostrophes are not part of the word; the ones inside
    // it are. Trimmed whatever ended the word, so a quoted last word of the
    // text comes out like any other.
    const auto apostropheAt = [obj](int p) {
        const wxString c = CharAt(obj, p);
        return !c.empty() && IsApostrophe(c[0]);
    };
    // The text 'don't' at positions 0 to 6 is trimmed to don't with the range 1 to 5; the
    // apostrophe at 4 stays. The range and the word must shrink together.
    while (start <= end && !word.empty() && apostropheAt(start))
    {
        ++start;
        word.erase(0, 1);
    }
    // Stopping above start is enough, since the loop before has already dealt with a word made
    // only of apostrophes.
    while (end > start && !word.empty() && apostropheAt(end))
    {
        --end;
        word.RemoveLast();
    }

    range = wxRichTextRange(start, end);
    position = end + 1;
    return word;
}

} // namespace

wxString wxRichTextGetNextWord(wxRichTextObject* obj, int& position, wxRichTextRange& range, int lastPosition)
{
    wxCHECK_MSG(obj != 0, wxString(), wxT("no object"));
    // A lone apostrophe between separators trims to nothing; it must not read
    // as the end of the text, so the scan goes on after it.
    for (;;)
    {
        // The closing quote of a word comes this way too: after 'don't' the position stands on the
        // last apostrophe, and the next pass strips it to nothing and goes round again.
        const wxString word = ScanWord(obj, position, range, lastPosition);
        // Each round moves position past what it read, so this ends.
        if (!word.empty() || range.GetStart() > lastPosition)
            return word;
    }
}

// ---------------------------------------------------------------------------
// Hex codec

wxString wxRichTextHexEncode(const wxString& bytes)
{
    // Two digits for each character, the high half first: "Az" has the codes 65 and 122 and
    // becomes "417A".
    static const wxChar kDigits[] = wxT("0123456789ABCDEF");
    wxString hex;
    hex.reserve(bytes.length() * 2);
    for (const wxUniChar ch : bytes)
    {
        unsigned value = ch.GetValue();
        // A character beyond a byte has no two-digit form; it is written as
        // "?" rather than as the low byte of its code, which would decode to
        // a different character without a sign of the loss.
        wxASSERT_MSG(value <= 0xFF, wxT("character beyond a byte"));
        if (value > 0xFF)
            value = '?';
        hex += kDigits[value / 16];
        hex += kDigits[value % 16];
    }
    return hex;
}

wxString wxRichTextHexDecode(const wxString& hex)
{
    const auto digit = [](wxUniChar c) -> unsigned {
        const unsigned code = c.GetValue();
        // The mask makes lower case work as well: "A" gives 65 - 55 = 10, and "a" gives 97 - 55 =
        // 42, whose low four bits are also 10. Characters that are not hex digits are not
        // reported; they yield some value from 0 to 15.
        return (code <= 64 ? code - 48 : code - 55) & 0xF;
    };
    wxString bytes;
    bytes.reserve(hex.length() / 2);
    // Only full pairs are read, so an odd last digit is dropped: "417" gives the single character
    // 65.
    for (size_t i = 0; i + 1 < hex.length(); i += 2)
        bytes += wxUniChar(16 * digit(hex[i]) + digit(hex[i + 1]));
    return bytes;
}

// ---------------------------------------------------------------------------
// Style sheets

bool wxRichTextGetParagraphStyleNames(wxRichTextStyleSheet* styleSheet, wxArrayString& names)
{
    wxCHECK_MSG(styleSheet != 0, !names.empty(), wxT("no style sheet"));
    for (size_t i = 0; i < styleSheet->GetParagraphStyleCount(); ++i)
        names.Add(styleSheet->GetParagraphStyle(i)->GetName());
    // Names already in the array are kept and sorted in with the new ones, and they count for the
    // result too.
    names.Sort();
    return !names.empty();
}

wxRichTextStyleSheet* wxRichTextCloneStyleSheet(wxRichTextStyleSheet* styleSheet)
{
    wxCHECK_MSG(styleSheet != 0, nullptr, wxT("no style sheet"));
    return new wxRichTextStyleSheet(*styleSheet);
}

// ---------------------------------------------------------------------------
// Object iterator

void wxRichTextObjectIterator::Clear()
{
    // The container is kept, so Reset can start the walk again after the end was reached.
    m_paragraphNode = m_nextParagraphNode = m_objectNode = m_nextObjectNode = {};
}

// Both following nodes are fetched now, while the current ones still exist; afterwards the current
// item may go. Deleting the item after it by other means would leave a kept node dangling.
void wxRichTextObjectIterator::EnterParagraph(wxRichTextObjectList::compatibility_iterator node)
{
    m_paragraphNode = node;
    m_nextParagraphNode = m_objectNode = m_nextObjectNode = {};
    if (node)
        m_nextParagraphNode = node->GetNext();
    // A child that is not a composite object has nothing to walk inside.
    auto* composite = node ? wxDynamicCast(node->GetData(), wxRichTextCompositeObject) : nullptr;
    if (composite)
    {
        m_objectNode = composite->GetChildren().GetFirst();
        if (m_objectNode)
            m_nextObjectNode = m_objectNode->GetNext();
    }
}

bool wxRichTextObjectIterator::Init(wxRichTextParagraphLayoutBox* container)
{
    m_container = container;
    return Reset();
}

bool wxRichTextObjectIterator::Reset()
{
    Clear();
    if (!m_container)
        return false;
    EnterParagraph(m_container->GetChildren().GetFirst());
    return HasObject();
}

// Does not set the container, so DeleteParagraph refuses to work unless Init was called before.
// The result is true even for a null node; HasParagraph tells whether there is one.
bool wxRichTextObjectIterator::InitAtParagraph(wxRichTextObjectList::compatibility_iterator paragraphNode)
{
    EnterParagraph(paragraphNode);
    return true;
}

// False does not always mean the end: a paragraph without children becomes current and has no
// object to offer. AtEnd tells the two apart. Remaining objects of a paragraph come before the
// next paragraph.
bool wxRichTextObjectIterator::Next()
{
    if (m_nextObjectNode)
    {
        m_objectNode = m_nextObjectNode;
        m_nextObjectNode = m_objectNode->GetNext();
        return true;
    }
    if (m_nextParagraphNode)
    {
        EnterParagraph(m_nextParagraphNode);
        return HasObject();
    }
    Clear();
    return false;
}

bool wxRichTextObjectIterator::NextParagraph()
{
    if (m_nextParagraphNode)
    {
        EnterParagraph(m_nextParagraphNode);
        return true;
    }
    Clear();
    return false;
}

wxRichTextParagraph* wxRichTextObjectIterator::GetParagraph() const
{
    // Null also for a child that is not a paragraph, although HasParagraph is then true.
    return m_paragraphNode ? wxDynamicCast(m_paragraphNode->GetData(), wxRichTextParagraph) : nullptr;
}

wxRichTextObject* wxRichTextObjectIterator::GetObject() const
{
    return m_objectNode ? m_objectNode->GetData() : nullptr;
}

bool wxRichTextObjectIterator::IsFirstParagraph() const
{
    return m_paragraphNode && !m_paragraphNode->GetPrevious();
}

bool wxRichTextObjectIterator::IsLastParagraph() const
{
    return m_paragraphNode && !m_paragraphNode->GetNext();
}

bool wxRichTextObjectIterator::DeleteObject()
{
    if (!m_objectNode || !m_paragraphNode)
        return false;
    auto* composite = wxDynamicCast(m_paragraphNode->GetData(), wxRichTextCompositeObject);
    if (!composite)
        return false;
    composite->RemoveChild(m_objectNode->GetData(), true);
    // Removal destroys the object and its node, so the node must be forgotten. The following one
    // is kept, and Next moves on to it.
    m_objectNode = {};
    return true;
}

bool wxRichTextObjectIterator::DeleteParagraph()
{
    if (!m_paragraphNode || !m_container)
        return false;
    m_container->RemoveChild(m_paragraphNode->GetData(), true);
    // The children went with the paragraph, so both object nodes are cleared as well. Only the
    // next paragraph's node survives, for Next or NextParagraph to enter.
    m_paragraphNode = m_objectNode = m_nextObjectNode = {};
    return true;
}
