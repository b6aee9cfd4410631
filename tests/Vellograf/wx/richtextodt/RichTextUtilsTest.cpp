// The journal's rich-text helpers: default style sheet, XML strings, attribute
// comparisons, word scanner, object iterator and hex codec. Expected values are
// written out by hand from the documented tables and examples; XML strings are
// read back with pugixml, not with the toolkit's handler.
#include "wx/richtextodt/richtextutils.h"

#include "AssertRecorder.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <wx/frame.h>
#include <wx/imagpng.h>
#include <wx/richtext/richtextctrl.h>

namespace RichTextUtilsTestFile
{

// Checks each of the ten built-in paragraph styles twice over: the values it sets, and the exact
// flag word, so an attribute that a style should leave to its base shows up as well as a wrong
// value.
TEST(RichTextDefaultStyles, ParagraphStylesByName)
{
    wxRichTextStyleSheet sheet;
    wxRichTextAddDefaultStyles(&sheet, 11);
    // Asserted rather than expected, because the loop below fetches styles by index up to the
    // length of the table.
    ASSERT_EQ(sheet.GetParagraphStyleCount(), 10);
    ASSERT_EQ(sheet.GetListStyleCount(), 3);
    EXPECT_EQ(sheet.GetCharacterStyleCount(), 0);

    // A 0 in a numeric column, or -1 for the spacing, means that the style must not set the
    // attribute at all; it does not mean the style sets it to that number. Spacing uses -1 so that
    // 0 stays free as a real distance.
    struct Row
    {
        const char* name;
        const char* base;
        const char* description;
        int alignment; // 0: none
        int pointSize; // 0: none
        int weight;    // 0: none
        int outline;   // 0: none
        int spacingAfter; // -1: none
        const char* next;
    };
    // The order of the rows matters: row i is compared with the sheet's i-th paragraph style. A
    // style inserted in the middle of the defaults therefore needs its row at the same place.
    const Row rows[] = {
        {"Normal", "", "Style for normal text.", 0, 11, 0, 0, 40, ""},
        {"Title", "Normal", "Style for titles.", 2, 16, 700, 0, 40, ""},
        {"Heading 1", "Normal", "Style for arbitrary document headings, level 1.", 0, 16, 700, 2, 40, ""},
        {"Heading 2", "Normal", "Style for arbitrary document headings, level 2.", 0, 14, 700, 3, 40, ""},
        {"Heading 3", "Normal", "Style for arbitrary document headings, level 3.", 0, 12, 700, 4, 40, ""},
        {"Comment", "Normal", "Style for comment text.", 0, 0, 0, 0, 40, "Comment"},
        {"Headers", "Normal", "Style for headers.", 2, 0, 0, 0, -1, ""},
        {"Footers", "Normal", "Style for footers.", 3, 0, 0, 0, -1, ""},
        {"Centre", "Normal", "Style for centring text.", 2, 0, 0, 0, 40, ""},
        {"Right", "Normal", "Style for right-justifying text.", 3, 0, 0, 0, 40, ""},
    };
    for (size_t i = 0; i < std::size(rows); ++i)
    {
        const Row& row = rows[i];
        SCOPED_TRACE(row.name);
        // Made and added in the table's order.
        EXPECT_EQ(sheet.GetParagraphStyle(i)->GetName(), row.name);
        // Looked up again by name, since position and name lookup are separate ways into the
        // sheet. A missing style ends the whole test here, before the pointer is used.
        auto* def = sheet.FindParagraphStyle(row.name);
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(def->GetBaseStyle(), row.base);
        EXPECT_EQ(def->GetDescription(), row.description);
        EXPECT_EQ(def->GetNextStyle(), row.next);
        const wxRichTextAttr& a = def->GetStyle();
        // Each style carries its own name as an attribute, so this bit is expected in every row.
        // The others are added per filled column: Title, with alignment, size, weight and spacing,
        // comes to 0x8000 + 0x80 + 0x8 + 0x10 + 0x800 = 0x8898.
        long expectedFlags = wxTEXT_ATTR_PARAGRAPH_STYLE_NAME;
        if (row.alignment)
        {
            expectedFlags |= 0x80;
            EXPECT_EQ(int(a.GetAlignment()), row.alignment);
        }
        if (row.pointSize)
        {
            expectedFlags |= 0x8;
            EXPECT_EQ(a.GetFontSize(), row.pointSize);
        }
        if (row.weight)
        {
            expectedFlags |= 0x10;
            EXPECT_EQ(int(a.GetFontWeight()), row.weight);
        }
        if (row.outline)
        {
            expectedFlags |= 0x1000000;
            EXPECT_EQ(a.GetOutlineLevel(), row.outline);
        }
        if (row.spacingAfter >= 0)
        {
            expectedFlags |= 0x800;
            EXPECT_EQ(a.GetParagraphSpacingAfter(), row.spacingAfter);
        }
        // Comparing the whole word also catches attributes that no column covers, such as an
        // indent. On a mismatch the message spells the set flags out by name.
        EXPECT_EQ(a.GetFlags(), expectedFlags) << wxRichTextGetAttrFlagNames(a);
        EXPECT_EQ(a.GetParagraphStyleName(), row.name);
    }
}

// A size of -1 leaves the size out of Normal altogether, so its flag word is just spacing after
// and style name, 0x800 | 0x8000. The headings still bring sizes of their own.
TEST(RichTextDefaultStyles, SizeLeftToTheRendererAndSecondAdd)
{
    wxRichTextStyleSheet sheet;
    wxRichTextAddDefaultStyles(&sheet, -1);
    const wxRichTextAttr& normal = sheet.FindParagraphStyle("Normal")->GetStyle();
    EXPECT_EQ(normal.GetFlags(), 0x800 | 0x8000);
    EXPECT_EQ(normal.GetParagraphSpacingAfter(), 40);
    // Merging starts from Normal, which has no size here, so the 14 can only come from Heading 2
    // itself.
    const wxRichTextAttr h2 = sheet.FindParagraphStyle("Heading 2")->GetStyleMergedWithBase(&sheet);
    EXPECT_TRUE(h2.HasFontPointSize());
    EXPECT_EQ(h2.GetFontSize(), 14);

    // A second round leaves both definitions of each name in the sheet.
    wxRichTextAddDefaultStyles(&sheet, 10);
    // Adding does not look for names already present: 2 x 10 paragraph styles and 2 x 3 list
    // styles.
    EXPECT_EQ(sheet.GetParagraphStyleCount(), 20);
    EXPECT_EQ(sheet.GetListStyleCount(), 6);
}

// Samples levels of the three default lists. The left indent grows by one step per level, (level +
// 1) x 60 for the bullet and numbered lists and (level + 1) x 120 for the outline list, so level 3
// of the outline list is at 4 x 120 = 480.
TEST(RichTextDefaultStyles, ListLevels)
{
    wxRichTextStyleSheet sheet;
    wxRichTextAddDefaultStyles(&sheet, 11);
    struct Row
    {
        const char* list;
        int level;
        int indent;
        int subIndent;
        int bulletStyle;
        const char* bulletName;
    };
    // Levels count from 0, and 9 is the deepest one sampled. Bullet and number styles change over
    // the first levels, so those are listed singly; level 9 then shows the same style as level 4
    // in each list.
    const Row rows[] = {
        {"Bullet List 1", 0, 60, 60, 0x200, "standard/circle"},
        {"Bullet List 1", 1, 120, 60, 0x200, "standard/square"},
        {"Bullet List 1", 2, 180, 60, 0x200, "standard/circle"},
        {"Bullet List 1", 3, 240, 60, 0x200, "standard/square"},
        {"Bullet List 1", 4, 300, 60, 0x200, "standard/circle"},
        {"Bullet List 1", 9, 600, 60, 0x200, "standard/circle"},
        {"Numbered List 1", 0, 60, 60, 0x1101, ""},
        {"Numbered List 1", 1, 120, 60, 0x1084, ""},
        {"Numbered List 1", 2, 180, 60, 0x1090, ""},
        {"Numbered List 1", 3, 240, 60, 0x1088, ""},
        {"Numbered List 1", 4, 300, 60, 0x1101, ""},
        {"Numbered List 1", 9, 600, 60, 0x1101, ""},
        {"Outline List 1", 0, 120, 120, 0x900, ""},
        {"Outline List 1", 3, 480, 120, 0x900, ""},
        {"Outline List 1", 4, 600, 120, 0x101, ""},
        {"Outline List 1", 9, 1200, 120, 0x101, ""},
    };
    for (const Row& row : rows)
    {
        // Both the list and the level go into the trace, because the same list name appears in
        // several rows.
        SCOPED_TRACE(wxString::Format("%s level %d", row.list, row.level).ToStdString());
        auto* def = sheet.FindListStyle(row.list);
        ASSERT_NE(def, nullptr);
        const wxRichTextAttr* level = def->GetLevelAttributes(row.level);
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(level->GetLeftIndent(), row.indent);
        EXPECT_EQ(level->GetLeftSubIndent(), row.subIndent);
        EXPECT_EQ(level->GetBulletStyle(), row.bulletStyle);
        EXPECT_EQ(level->GetBulletName(), row.bulletName);
        EXPECT_EQ(level->GetBulletText(), "");
    }
}

// ---------------------------------------------------------------------------

struct SXmlParagraph
{
    // Value of the parstyle attribute; empty when the paragraph has none.
    std::string style;
    // Text of all runs of the paragraph joined together, in UTF-8.
    std::string text;
};

// Paragraphs of a rich-text XML document as pugixml reads them.
std::vector<SXmlParagraph> XmlParagraphs(const wxString& xml)
{
    // A failed load is reported with EXPECT_TRUE because the ASSERT macros return without a value
    // and cannot be used in a function that returns one. The walk then goes on over whatever was
    // parsed, so callers check the number of paragraphs before they index.
    pugi::xml_document doc;
    const std::string utf8 = xml.ToStdString(wxConvUTF8);
    EXPECT_TRUE(doc.load_string(utf8.c_str())) << utf8;
    std::vector<SXmlParagraph> out;
    for (const pugi::xpath_node& node : doc.select_nodes("//paragraph"))
    {
        SXmlParagraph p;
        // pugixml gives an empty string for an attribute that is absent, so no separate check is
        // needed.
        p.style = node.node().attribute("parstyle").value();
        for (const pugi::xpath_node& text : node.node().select_nodes(".//text"))
            p.text += text.node().child_value();
        out.push_back(p);
    }
    return out;
}

// Recognition is a plain, case-sensitive look at the first five characters. "<?xml" alone is
// enough, while a leading space, a byte order mark or capital letters make the string ordinary
// text.
TEST(RichTextXmlStrings, RecognisesXmlStrings)
{
    const struct
    {
        const char* text;
        bool xml;
    } rows[] = {
        {"<?xml version=\"1.0\"?><x/>", true},
        {"<?xml", true},
        {"<?XML version=\"1.0\"?>", false},
        {" <?xml version=\"1.0\"?>", false},
        {"\xEF\xBB\xBF<?xml", false},
        {"<?xm", false},
        {"", false},
    };
    for (const auto& row : rows)
    {
        const wxString text = wxString::FromUTF8(row.text);
        EXPECT_EQ(wxRichTextIsXMLString(text), row.xml) << row.text;
        // Ordinary text passes through the plain-text conversion unchanged, so callers may hand it
        // either kind of string.
        if (!row.xml)
            EXPECT_EQ(wxRichTextXMLStringToPlainText(text), text) << row.text;
    }
    // A string that starts like XML but does not load gives empty text; the raw markup is not
    // handed back.
    EXPECT_EQ(wxRichTextXMLStringToPlainText("<?xml version=\"1.0\"?><not-rich-text"), "");
}

// Saves a buffer and reads the string back in two ways, through pugixml and through the plain-text
// helper. The umlaut and the markup characters show that encoding and escaping survive both.
TEST(RichTextXmlStrings, BufferRoundTripsThroughAString)
{
    wxRichTextBuffer buffer;
    buffer.AddParagraph(wxString::FromUTF8("First line with ä & <tags>"));
    buffer.AddParagraph("Second line");
    wxString xml;
    ASSERT_TRUE(wxRichTextSaveBufferToXMLString(&buffer, xml));
    EXPECT_TRUE(wxRichTextIsXMLString(xml));
    const auto paragraphs = XmlParagraphs(xml);
    ASSERT_EQ(paragraphs.size(), 2u);
    EXPECT_EQ(paragraphs[0].text, "First line with ä & <tags>");
    EXPECT_EQ(paragraphs[1].text, "Second line");
    // Paragraphs are joined by one newline, with none after the last.
    EXPECT_EQ(wxRichTextXMLStringToPlainText(xml), wxString::FromUTF8("First line with ä & <tags>\nSecond line"));
}

// Starts from an empty string, which counts as a document without paragraphs, and then appends to
// the result. Without a sheet only the style name is recorded on the paragraphs; nothing has to
// define "Body".
TEST(RichTextXmlStrings, AppendsStyledParagraphs)
{
    wxArrayString lines;
    lines.Add("one");
    lines.Add("two");
    lines.Add("three");
    const wxString xml = wxRichTextAppendParagraphsToXMLString("", lines, "Body", nullptr);
    const auto paragraphs = XmlParagraphs(xml);
    ASSERT_EQ(paragraphs.size(), 3u) << xml;
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(paragraphs[i].style, "Body");
        EXPECT_EQ(paragraphs[i].text, lines[i].ToStdString());
    }

    // Appending again keeps what was there; with a sheet the named style's
    // attributes land on the paragraphs.
    wxRichTextStyleSheet sheet;
    wxRichTextAddDefaultStyles(&sheet, 11);
    wxArrayString more;
    more.Add("centred");
    const wxString longer = wxRichTextAppendParagraphsToXMLString(xml, more, "Centre", &sheet);
    const auto all = XmlParagraphs(longer);
    ASSERT_EQ(all.size(), 4u) << longer;
    EXPECT_EQ(all[3].style, "Centre");
    EXPECT_EQ(all[3].text, "centred");
    // 2 is the alignment that the default sheet gives to Centre. The name alone would not put it
    // into the XML, so finding it shows that the sheet was consulted.
    EXPECT_NE(longer.Find("alignment=\"2\""), wxNOT_FOUND) << longer;

    // What does not load comes back unchanged, XML or not.
    for (const wxString bad : {wxString("plain words"), wxString("<?xml version=\"1.0\"?><broken")})
        EXPECT_EQ(wxRichTextAppendParagraphsToXMLString(bad, more, "Body", nullptr), bad);

    // With no lines to add, the document keeps its three paragraphs and gains no empty one.
    wxArrayString none;
    EXPECT_EQ(XmlParagraphs(wxRichTextAppendParagraphsToXMLString(xml, none, "Body", nullptr)).size(), 3u);
}

// ---------------------------------------------------------------------------

wxRichTextAttr Flags(long flags)
{
    // Only the flag word is set; the values behind the flags keep their defaults. That is enough
    // for a function that reads nothing but the flags.
    wxRichTextAttr attr;
    attr.SetFlags(flags);
    return attr;
}

// The names come out in ascending order of their bits, separated by a comma and a space: 0x400000
// | 0x200000 lists the URL first. Two different size bits, 0x8 and 0x10000000, share one name, and
// a bit without a name adds nothing, not even a separator.
TEST(RichTextAttributes, FlagNames)
{
    const struct
    {
        long flags;
        const char* names;
    } rows[] = {
        {0, ""},
        {0x880, "wxTEXT_ATTR_ALIGNMENT, wxTEXT_ATTR_PARA_SPACING_AFTER"},
        {0x8, "wxTEXT_ATTR_FONT_SIZE"},
        {0x10000000, "wxTEXT_ATTR_FONT_SIZE"},
        {0x1 | 0x4 | 0x1000000, "wxTEXT_ATTR_TEXT_COLOUR, wxTEXT_ATTR_FONT_FACE, wxTEXT_ATTR_OUTLINE_LEVEL"},
        {0x8000 | 0x4000 | 0x10000,
         "wxTEXT_ATTR_CHARACTER_STYLE_NAME, wxTEXT_ATTR_PARAGRAPH_STYLE_NAME, wxTEXT_ATTR_LIST_STYLE_NAME"},
        {0x400000 | 0x200000, "wxTEXT_ATTR_URL, wxTEXT_ATTR_PAGE_BREAK"},
        // Family and strikethrough have no name.
        {wxTEXT_ATTR_FONT_FAMILY | wxTEXT_ATTR_FONT_STRIKETHROUGH, ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(wxRichTextGetAttrFlagNames(Flags(row.flags)), row.names) << std::hex << row.flags;
}

// The name is replaced in place, and the result tells whether it was. Only the exact spelling
// matches, so "times" and "Times Roman" stay as they are and give false.
TEST(RichTextAttributes, MapsThreeFacesExactly)
{
    const struct
    {
        const char* face;
        const char* mapped;
        bool changed;
    } rows[] = {
        {"Times", "Times New Roman", true},  {"Helvetica", "Arial", true}, {"Courier", "Courier New", true},
        {"times", "times", false},           {"Times Roman", "Times Roman", false},
        {"Courier New", "Courier New", false}, {"", "", false},
    };
    for (const auto& row : rows)
    {
        // A fresh copy for each row, since the call may overwrite its argument.
        wxString face = row.face;
        EXPECT_EQ(wxRichTextMapFontName(face), row.changed) << row.face;
        EXPECT_EQ(face, row.mapped);
    }
}

// Covers two relations: equality, which needs the same flag word and the same flagged values, and
// carrying a style, where the first set may hold more than the second asks for.
TEST(RichTextAttributes, ComparisonsAreFlagAware)
{
    wxRichTextAttr spacing;
    spacing.SetParagraphSpacingAfter(40);
    wxRichTextAttr spacingAndAlign = spacing;
    spacingAndAlign.SetAlignment(wxTEXT_ALIGNMENT_CENTRE);
    wxRichTextAttr sameValuesOtherFlags = spacingAndAlign;
    // The centre alignment stays stored but is no longer flagged. The flag words are then 0x880
    // and 0x800, which alone makes the two sets unequal although every stored value agrees.
    sameValuesOtherFlags.SetFlags(wxTEXT_ATTR_PARA_SPACING_AFTER);
    wxRichTextAttr spacing50;
    spacing50.SetParagraphSpacingAfter(50);

    wxRichTextAttr bold;
    bold.SetFontWeight(wxFONTWEIGHT_BOLD);
    wxRichTextAttr boldItalic = bold;
    boldItalic.SetFontStyle(wxFONTSTYLE_ITALIC);
    wxRichTextAttr url;
    url.SetURL("object:name='a'");
    wxRichTextAttr otherUrl;
    otherUrl.SetURL("object:name='b'");
    wxRichTextAttr named;
    named.SetParagraphStyleName("Body");
    wxRichTextAttr otherName;
    otherName.SetParagraphStyleName("body");

    const struct
    {
        const char* what;
        wxRichTextAttr first, second;
        bool equal;
    } rows[] = {
        {"same spacing", spacing, spacing, true},
        {"other spacing", spacing, spacing50, false},
        {"other flag word, same values", spacingAndAlign, sameValuesOtherFlags, false},
        {"bold", bold, bold, true},
        {"bold against bold italic", bold, boldItalic, false},
        {"url", url, url, true},
        {"other url", url, otherUrl, false},
        {"style name, case differs", named, otherName, false},
        {"nothing specified", wxRichTextAttr(), wxRichTextAttr(), true},
    };
    for (const auto& row : rows)
        EXPECT_EQ(wxRichTextAttrEq(row.first, row.second), row.equal) << row.what;

    // Carrying a style: every attribute the style names, with its values.
    EXPECT_TRUE(wxRichTextHasStyle(boldItalic, bold));
    // The order of the arguments matters: bold italic carries bold, but bold does not carry bold
    // italic.
    EXPECT_FALSE(wxRichTextHasStyle(bold, boldItalic));
    EXPECT_TRUE(wxRichTextHasStyle(spacingAndAlign, spacing));
    EXPECT_FALSE(wxRichTextHasStyle(spacingAndAlign, spacing50));

    // A face is compared as the font built from the first set reports it.
    wxRichTextAttr face;
    face.SetFontFaceName("Sans");
    wxRichTextAttr reported;
    // The font built for "Sans" may report another face name, depending on the fonts installed, so
    // the second set is made from that report and not from a literal.
    reported.SetFontFaceName(face.GetFont().GetFaceName());
    EXPECT_TRUE(wxRichTextAttrEq(face, reported));
}

// Resolving passes the font attributes through a real font from the table. Everything that is not
// a font attribute, and the flag word itself, must come out as it went in.
TEST(RichTextAttributes, ResolvesFontAttributesFromTheFont)
{
    wxRichTextFontTable table;
    wxRichTextAttr source;
    source.SetAlignment(wxTEXT_ALIGNMENT_RIGHT);
    source.SetLeftIndent(100, 50);
    source.SetURL("http://example.org/");
    source.SetFontPointSize(13);
    source.SetFontWeight(wxFONTWEIGHT_BOLD);
    const wxRichTextAttr resolved = wxRichTextResolveFontAttributes(source, table);
    EXPECT_EQ(resolved.GetFlags(), source.GetFlags());
    EXPECT_EQ(resolved.GetAlignment(), wxTEXT_ALIGNMENT_RIGHT);
    EXPECT_EQ(resolved.GetLeftIndent(), 100);
    EXPECT_EQ(resolved.GetLeftSubIndent(), 50);
    EXPECT_EQ(resolved.GetURL(), "http://example.org/");
    EXPECT_EQ(resolved.GetFontSize(), 13);
    EXPECT_EQ(resolved.GetFontWeight(), wxFONTWEIGHT_BOLD);

    // Without any font attribute nothing may be filled in from a font: the face stays empty and
    // the size stays at the default of a fresh attribute set.
    wxRichTextAttr noFont;
    noFont.SetParagraphSpacingBefore(20);
    const wxRichTextAttr plain = wxRichTextResolveFontAttributes(noFont, table);
    EXPECT_EQ(plain.GetFlags(), wxTEXT_ATTR_PARA_SPACING_BEFORE);
    EXPECT_EQ(plain.GetParagraphSpacingBefore(), 20);
    EXPECT_EQ(plain.GetFontFaceName(), "");
    EXPECT_EQ(plain.GetFontSize(), wxRichTextAttr().GetFontSize());
}

TEST(RichTextAttributes, FindsTheStyleRunInTheEditor)
{
    // The frame owns the control and is itself removed by Destroy at the end. The checks in
    // between are all EXPECT, so that a failure cannot return early and leave the window behind.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Style runs");
    auto* ctrl = new wxRichTextCtrl(frame, wxID_ANY);
    frame->Show();
    wxRichTextAttr bold;
    bold.SetFontWeight(wxFONTWEIGHT_BOLD);

    // Whole text bold: the run is all of it.
    ctrl->BeginBold();
    ctrl->WriteText("abcdef");
    ctrl->EndBold();
    EXPECT_EQ(wxRichTextFindStyleRun(*ctrl, 0, bold), wxRichTextRange(0, ctrl->GetLastPosition()));

    // plain "ab", bold "cd", plain "ef": a position inside the bold run finds
    // it; a plain position between differing neighbours stands alone.
    ctrl->Clear();
    // Gives "a" and "b" at 0 and 1 plain, "c" and "d" at 2 and 3 bold, "e" at 4 plain and "f" at 5
    // bold.
    ctrl->WriteText("ab");
    ctrl->BeginBold();
    ctrl->WriteText("cd");
    ctrl->EndBold();
    ctrl->WriteText("e");
    ctrl->BeginBold();
    ctrl->WriteText("f");
    ctrl->EndBold();
    EXPECT_EQ(wxRichTextFindStyleRun(*ctrl, 3, bold), wxRichTextRange(2, 3));
    // The starting position is kept whether or not it has the style; only its neighbours are
    // tested. From the plain "b" at 1 the run does not reach back to the plain "a", but it grows
    // right over 2 and 3 and stops before the plain 4.
    EXPECT_EQ(wxRichTextFindStyleRun(*ctrl, 1, bold), wxRichTextRange(1, 3));
    // Neither neighbour italic: the position stands alone.
    wxRichTextAttr italic;
    italic.SetFontStyle(wxFONTSTYLE_ITALIC);
    EXPECT_EQ(wxRichTextFindStyleRun(*ctrl, 4, italic), wxRichTextRange(4, 4));
    frame->Destroy();
}

// ---------------------------------------------------------------------------

struct SWord
{
    std::string word;
    // Both ends are inclusive character positions, so a one-letter word has start equal to end.
    long start, end;
};

// Collects words by calling the scanner until it returns an empty one. The scanner moves position
// forward itself, so the same variable has to be passed to each call; last is the final position
// it may read, inclusive.
std::vector<SWord> Words(wxRichTextObject* obj, int last)
{
    std::vector<SWord> words;
    int position = 0;
    // The limit keeps a scanner that stops advancing from hanging the run. It ends the loop
    // quietly, and the surplus words then fail the count check in the caller.
    for (int guard = 0; guard < 100; ++guard)
    {
        wxRichTextRange range;
        const wxString word = wxRichTextGetNextWord(obj, position, range, last);
        if (word.empty())
            break;
        words.push_back({word.ToStdString(wxConvUTF8), range.GetStart(), range.GetEnd()});
    }
    return words;
}

TEST(RichTextWordScanner, SampleTexts)
{
    // Some literals are split after a hex escape because a following letter such as "d" or "a"
    // would otherwise be read as another hex digit. An apostrophe belongs to a word only between
    // letters: 'tis starts at 1, while rock'n'roll is one word from 5 to 15. Digits, hyphens and
    // other signs separate words.
    const struct
    {
        const char* text;
        std::vector<SWord> words;
    } rows[] = {
        {"Hello, world", {{"Hello", 0, 4}, {"world", 7, 11}}},
        {"abc123def", {{"abc", 0, 2}, {"def", 6, 8}}},
        {"\xE2\x80\x9C" "data\xE2\x80\x9D now", {{"data", 1, 4}, {"now", 7, 9}}},
        {"'tis rock'n'roll.", {{"tis", 1, 3}, {"rock'n'roll", 5, 15}}},
        {"say \xE2\x80\x98yes\xE2\x80\x99 \xC2\xAB" "a\xE2\x80\x94" "b\xC2\xBB", {{"say", 0, 2}, {"yes", 5, 7}, {"a", 11, 11}, {"b", 13, 13}}},
        {"12 34 @#", {}},
        // A lone apostrophe is no word and does not end the scan.
        {"rock ' roll '", {{"rock", 0, 3}, {"roll", 7, 10}}},
        {"e-mail x@y", {{"e", 0, 0}, {"mail", 2, 5}, {"x", 7, 7}, {"y", 9, 9}}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.text);
        wxRichTextBuffer buffer;
        const wxString text = wxString::FromUTF8(row.text);
        buffer.AddParagraph(text);
        // Positions count characters, not UTF-8 bytes: the curly quote before "data" takes three
        // bytes but one position, so the word starts at 1.
        const auto words = Words(&buffer, int(text.length()) - 1);
        // Must stop the test on a mismatch, because the loop indexes both lists by the same
        // number.
        ASSERT_EQ(words.size(), row.words.size());
        for (size_t i = 0; i < words.size(); ++i)
        {
            EXPECT_EQ(words[i].word, row.words[i].word);
            EXPECT_EQ(words[i].start, row.words[i].start);
            EXPECT_EQ(words[i].end, row.words[i].end);
        }
    }
}

// Follows position through single calls. After "Hello" it is 5, the comma that ended the word, and
// after "world" it is 12, one past the last character.
TEST(RichTextWordScanner, PositionsAndTheEnd)
{
    wxRichTextBuffer buffer;
    buffer.AddParagraph("Hello, world");
    int position = 0;
    wxRichTextRange range;
    EXPECT_EQ(wxRichTextGetNextWord(&buffer, position, range, 11), "Hello");
    EXPECT_EQ(range, wxRichTextRange(0, 4));
    EXPECT_EQ(position, 5);
    EXPECT_EQ(wxRichTextGetNextWord(&buffer, position, range, 11), "world");
    EXPECT_EQ(range, wxRichTextRange(7, 11));
    EXPECT_EQ(position, 12);
    // Even with nothing left, the call sets the range to the single position it was given and
    // moves on by one, from 12 to 13. The empty word is therefore the sign to stop.
    EXPECT_EQ(wxRichTextGetNextWord(&buffer, position, range, 11), "");
    EXPECT_EQ(range, wxRichTextRange(12, 12));
    EXPECT_EQ(position, 13);
}

TEST(RichTextWordScanner, EmbeddedObjectEndsAWord)
{
    // The picture keeps its image as PNG: the handler must be there whichever
    // tests ran before in this process (alone, none had added it).
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr)
        wxImage::AddHandler(new wxPNGHandler);
    wxRichTextBuffer buffer;
    // Appending hands each object to its parent, and the buffer deletes the whole tree, so none of
    // these raw pointers is deleted here.
    auto* para = new wxRichTextParagraph("ab", &buffer);
    buffer.AppendChild(para);
    wxImage image(4, 4);
    image.Clear(0x80);
    wxRichTextImage* picture = new wxRichTextImage(image, para);
    para->AppendChild(picture);
    para->AppendChild(new wxRichTextPlainText("cd", para));
    // The tree was put together by hand, so its positions have to be numbered before the scanner,
    // which works by position, can find anything.
    buffer.UpdateRanges();
    buffer.Invalidate(wxRICHTEXT_ALL);
    // "ab" 0-1, picture 2, "cd" 3-4.
    int position = 0;
    wxRichTextRange range;
    EXPECT_EQ(wxRichTextGetNextWord(&buffer, position, range, 4), "ab");
    // The picture's position is counted in the range although it adds nothing to the word: "ab"
    // covers 0 to 1, the range runs to 2, and scanning resumes at 3. The range can thus be longer
    // than the word it comes with.
    EXPECT_EQ(range, wxRichTextRange(0, 2));
    EXPECT_EQ(position, 3);
    EXPECT_EQ(wxRichTextGetNextWord(&buffer, position, range, 4), "cd");
    EXPECT_EQ(range, wxRichTextRange(3, 4));
}

// ---------------------------------------------------------------------------

TEST(RichTextHexCodec, EncodesAndDecodes)
{
    // Encoding writes capital digits, while decoding takes both cases. The rows include a zero
    // byte, which must not cut the string short.
    const struct
    {
        std::vector<unsigned> bytes;
        const char* hex;
    } rows[] = {
        {{}, ""},
        {{0, 255}, "00FF"},
        {{0x41, 0x7A, 0x0A}, "417A0A"},
        {{0xC3, 0xA4, 0x10, 0x9F}, "C3A4109F"},
    };
    for (const auto& row : rows)
    {
        // Each character stands for one byte by its code, with no text encoding involved: 0xC3 and
        // 0xA4 stay two characters.
        wxString bytes;
        for (unsigned b : row.bytes)
            bytes += wxUniChar(b);
        EXPECT_EQ(wxRichTextHexEncode(bytes), row.hex);
        EXPECT_EQ(wxRichTextHexDecode(row.hex), bytes);
        EXPECT_EQ(wxRichTextHexDecode(wxString(row.hex).Lower()), bytes);
    }
    // An odd last digit is ignored: "ABC" is the one byte 0xAB.
    EXPECT_EQ(wxRichTextHexDecode("ABC"), wxString(wxUniChar(171)));

    // A character beyond a byte is reported and written as "?".
    CAssertRecorder asserts;
    // 0x3F is the code of "?", so the output keeps two digits per character. The recorder is
    // created just before this call, which lets the check below count this one report alone.
    EXPECT_EQ(wxRichTextHexEncode(wxString(wxUniChar(0x41)) + wxUniChar(0x2019)), "413F");
    EXPECT_EQ(asserts.Conditions().size(), 1u);
}

// ---------------------------------------------------------------------------

TEST(RichTextStyleSheets, NamesAndCopy)
{
    // A sheet without paragraph styles gives false, and the count further down shows that nothing
    // was put into the array.
    wxRichTextStyleSheet empty;
    wxArrayString names;
    EXPECT_FALSE(wxRichTextGetParagraphStyleNames(&empty, names));

    wxRichTextStyleSheet sheet;
    wxRichTextAddDefaultStyles(&sheet, 11);
    // An entry placed beforehand shows that the names are added to the array and that the whole
    // array is sorted afterwards: 10 styles and this one make 11.
    names.Add("Zeta");
    EXPECT_TRUE(wxRichTextGetParagraphStyleNames(&sheet, names));
    const char* sorted[] = {"Centre", "Comment", "Footers", "Headers", "Heading 1", "Heading 2",
                            "Heading 3", "Normal", "Right", "Title", "Zeta"};
    ASSERT_EQ(names.size(), std::size(sorted));
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(names[i], sorted[i]);

    // The caller owns the copy, hence the smart pointer.
    std::unique_ptr<wxRichTextStyleSheet> copy(wxRichTextCloneStyleSheet(&sheet));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetParagraphStyleCount(), 10);
    EXPECT_EQ(copy->GetListStyleCount(), 3);
    // The definitions must be separate objects, since each sheet deletes its own.
    EXPECT_NE(copy->FindParagraphStyle("Title"), sheet.FindParagraphStyle("Title"));
    EXPECT_EQ(copy->FindParagraphStyle("Title")->GetStyle().GetFontSize(), 16);
}

// ---------------------------------------------------------------------------

// Texts of the objects met in one walk, paragraphs split by "|".
std::string Walk(wxRichTextObjectIterator& it)
{
    // Walks from where the iterator stands, so the caller has to place it first with Init,
    // InitAtParagraph or Reset, and it is left at the end.
    std::string out;
    wxRichTextParagraph* last = nullptr;
    while (!it.AtEnd())
    {
        // A change of paragraph is seen by comparing pointers; the test on last keeps a bar from
        // appearing before the first one.
        if (it.GetParagraph() != last && last)
            out += "|";
        last = it.GetParagraph();
        // The iterator can stand in a paragraph without being on an object, so this is checked
        // before the text is read.
        if (it.GetObject())
            out += it.GetObject()->GetTextForRange(it.GetObject()->GetRange()).ToStdString();
        it.Next();
    }
    return out;
}

// Appends one paragraph with a separate text object per run, so that the iterator has several
// stops inside it. The ranges are left untouched: call UpdateRanges on the buffer once all
// paragraphs are in.
wxRichTextParagraph* Paragraph(wxRichTextBuffer& buffer, std::initializer_list<const char*> runs)
{
    auto* para = new wxRichTextParagraph(&buffer);
    for (const char* run : runs)
        para->AppendChild(new wxRichTextPlainText(run, para));
    buffer.AppendChild(para);
    return para;
}

// Runs one iterator through a full walk, deletions of an object and of a paragraph, and a restart.
// After a deletion it stands on a gap: the Has query and a second delete give false until Next
// moves to what followed the deleted item.
TEST(RichTextObjectIterator, WalksAndSurvivesDeletion)
{
    wxRichTextBuffer buffer;
    Paragraph(buffer, {"a", "b"});
    Paragraph(buffer, {"c"});
    Paragraph(buffer, {"d", "e"});
    buffer.UpdateRanges();

    wxRichTextObjectIterator it;
    // Before Init there is no buffer, so the iterator is at its end and cannot be reset.
    EXPECT_TRUE(it.AtEnd());
    EXPECT_FALSE(it.Reset());
    ASSERT_TRUE(it.Init(&buffer));
    EXPECT_TRUE(it.IsFirstParagraph());
    EXPECT_FALSE(it.IsLastParagraph());
    EXPECT_EQ(Walk(it), "ab|c|de");
    EXPECT_TRUE(it.AtEnd());
    EXPECT_FALSE(it.Next());

    // Delete "a": Next goes to "b".
    ASSERT_TRUE(it.Reset());
    ASSERT_TRUE(it.DeleteObject());
    EXPECT_FALSE(it.HasObject());
    EXPECT_FALSE(it.DeleteObject());
    ASSERT_TRUE(it.Next());
    EXPECT_EQ(it.GetObject()->GetTextForRange(it.GetObject()->GetRange()), "b");

    // Delete the paragraph of "c": Next goes to "d".
    ASSERT_TRUE(it.NextParagraph());
    ASSERT_TRUE(it.DeleteParagraph());
    EXPECT_FALSE(it.HasParagraph());
    EXPECT_FALSE(it.DeleteParagraph());
    ASSERT_TRUE(it.Next());
    EXPECT_TRUE(it.IsLastParagraph());
    EXPECT_EQ(it.GetObject()->GetTextForRange(it.GetObject()->GetRange()), "d");
    // There is no further paragraph, and the failed step also leaves the iterator at the end
    // instead of on "d".
    EXPECT_FALSE(it.NextParagraph());
    EXPECT_TRUE(it.AtEnd());

    // The deletions shifted the positions of what remains, so the ranges are numbered again before
    // the text is read through them.
    buffer.UpdateRanges();
    ASSERT_TRUE(it.Reset());
    EXPECT_EQ(Walk(it), "b|de");
    EXPECT_EQ(buffer.GetChildCount(), 2u);

    // Entering a paragraph by its node.
    EXPECT_TRUE(it.InitAtParagraph(buffer.GetChildren().GetLast()));
    EXPECT_EQ(Walk(it), "de");
}

} // namespace RichTextUtilsTestFile
