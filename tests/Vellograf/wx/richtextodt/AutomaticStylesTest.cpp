// Automatic styles and the fast style-sheet index on small hand-built buffers
// and sheets; the expected names are written out from the naming rules.
#include "wx/richtextodt/richtextautostyles.h"
#include "wx/richtextodt/richtextfaststylesheet.h"

#include "AssertRecorder.h"
#include "StyleAttributes.h"
#include "support/StringList.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/richtext/richtextctrl.h>

namespace AutomaticStylesTestFile
{

// The sheet deletes its definitions when it is destroyed, so the returned pointer is for comparing
// and for changing the definition, not for deleting. The base is stored as a name and not looked
// up here, which lets a test name a base that is added later, is part of a loop or does not exist.
wxRichTextParagraphStyleDefinition* Paragraph(wxRichTextStyleSheet& sheet, const wxString& name,
                                               const wxString& base = "", const wxRichTextAttr& attr = {})
{
    auto* def = new wxRichTextParagraphStyleDefinition(name);
    def->SetStyle(attr);
    def->SetBaseStyle(base);
    sheet.AddParagraphStyle(def);
    return def;
}

// Ownership is as in Paragraph: the sheet keeps the definition. There is no base parameter because
// the merge test walks paragraph styles alone.
wxRichTextCharacterStyleDefinition* Character(wxRichTextStyleSheet& sheet, const wxString& name,
                                               const wxRichTextAttr& attr = {})
{
    auto* def = new wxRichTextCharacterStyleDefinition(name);
    def->SetStyle(attr);
    sheet.AddCharacterStyle(def);
    return def;
}

using test_attrs::Bold;
using test_attrs::Sized;

TEST(FastStyleSheet, LookupsByKindAndName)
{
    // Declared before the index, so it is destroyed after it. The index hands out the very
    // pointers the sheet owns, which is what the pointer comparisons below rely on.
    wxRichTextStyleSheet sheet;
    wxRichTextParagraphStyleDefinition* bodyParagraph = Paragraph(sheet, "Body");
    wxRichTextCharacterStyleDefinition* bodyCharacter = Character(sheet, "Body");
    wxRichTextCharacterStyleDefinition* onlyCharacter = Character(sheet, "Emphasis");
    auto* list = new wxRichTextListStyleDefinition("Bullets");
    sheet.AddListStyle(list);
    wxRichTextParagraphStyleDefinition* normal = Paragraph(sheet, "Normal");

    // Built after all five definitions are in the sheet. The index is a snapshot of names, as the
    // renaming step further down shows, so the order of these lines matters.
    wxRichTextFastStyleSheet index(&sheet);
    struct Case
    {
        const char* name;
        wxRichTextStyleDefinition* paragraph;
        wxRichTextStyleDefinition* character;
        wxRichTextStyleDefinition* listStyle;
        // What FindStyle, which is given no kind, must return. "Body" names both a paragraph and a
        // character style, and the paragraph style is expected to win.
        wxRichTextStyleDefinition* any;
    };
    // The last row differs from "Normal" by one letter's case and must find nothing: names are
    // compared case-sensitively.
    for (const Case& c : {Case{"Body", bodyParagraph, bodyCharacter, nullptr, bodyParagraph},
                          Case{"Emphasis", nullptr, onlyCharacter, nullptr, onlyCharacter},
                          Case{"Bullets", nullptr, nullptr, list, list},
                          Case{"Normal", normal, nullptr, nullptr, normal},
                          Case{"normal", nullptr, nullptr, nullptr, nullptr}})
    {
        EXPECT_EQ(index.FindParagraphStyle(c.name), c.paragraph) << c.name;
        EXPECT_EQ(index.FindCharacterStyle(c.name), c.character) << c.name;
        EXPECT_EQ(index.FindListStyle(c.name), c.listStyle) << c.name;
        EXPECT_EQ(index.FindStyle(c.name), c.any) << c.name;
    }
    // Body and Normal. "Bullets" is not counted here, although a list definition derives from the
    // paragraph one, because the sheet keeps list styles apart.
    EXPECT_EQ(index.GetParagraphStyleCount(), 2u);
    // Positions start at 0 and follow the order of adding: the character style "Body" is 0,
    // "Emphasis" is 1.
    EXPECT_EQ(index.GetCharacterStyle(1), onlyCharacter);

    // A box style goes in under the paragraph prefix, but is no paragraph style.
    auto* box = new wxRichTextBoxStyleDefinition("Frame");
    EXPECT_TRUE(index.AddStyle(box));
    EXPECT_EQ(index.FindParagraphStyle("Frame"), nullptr);
    EXPECT_EQ(index.FindStyle("Frame"), box);
    // A list style is found as a paragraph style too (it is one, derived).
    auto* numbered = new wxRichTextListStyleDefinition("Numbers");
    EXPECT_TRUE(index.AddStyle(numbered));
    EXPECT_EQ(index.FindListStyle("Numbers"), numbered);
    // Adding through the index also puts the definition into the sheet, which owns it from then
    // on. That is why the test does not delete it.
    EXPECT_EQ(sheet.FindListStyle("Numbers"), numbered);

    // A renamed definition stays under its old key until the sheet is indexed again.
    normal->SetName("Plain");
    EXPECT_EQ(index.FindParagraphStyle("Plain"), nullptr);
    EXPECT_EQ(index.FindParagraphStyle("Normal"), normal);
    // Setting the same sheet again is no empty step: it builds the keys anew, so "Plain" appears
    // and "Normal" is gone.
    index.SetStyleSheet(&sheet);
    EXPECT_EQ(index.FindParagraphStyle("Plain"), normal);
    EXPECT_EQ(index.FindParagraphStyle("Normal"), nullptr);

    // Two definitions of one name: the index finds the later, the sheet the earlier.
    wxRichTextParagraphStyleDefinition* second = Paragraph(sheet, "Body");
    // The second "Body" went straight into the sheet, so the index has to be set again. While it
    // is filled, the later definition takes over the shared key; the sheet searches its list from
    // the front and still meets the first.
    index.SetStyleSheet(&sheet);
    EXPECT_EQ(index.FindParagraphStyle("Body"), second);
    EXPECT_EQ(sheet.FindParagraphStyle("Body"), bodyParagraph);

    // Removal through the index: key and definition go; a stranger is refused.
    EXPECT_TRUE(index.RemoveParagraphStyle(second, true));
    // The first "Body" is still in the sheet, but both shared one key and the removal took it. The
    // index does not fall back to the earlier definition.
    EXPECT_EQ(index.FindParagraphStyle("Body"), nullptr);
    // Three paragraph styles minus the removed one: the first "Body" and the renamed "Plain".
    EXPECT_EQ(sheet.GetParagraphStyleCount(), 2u);
    // Lives on the stack and was never added to a sheet. The call below must therefore pass false,
    // since a stack object may not be deleted.
    wxRichTextParagraphStyleDefinition stranger("Plain");
    EXPECT_FALSE(index.RemoveParagraphStyle(&stranger, false));
    EXPECT_EQ(index.FindParagraphStyle("Plain"), nullptr); // its key is gone all the same
    EXPECT_EQ(sheet.FindParagraphStyle("Plain"), normal);

    index.Clear();
    EXPECT_EQ(index.FindStyle("Emphasis"), nullptr);
    // Without a sheet a definition is indexed, but nothing holds it.
    wxRichTextParagraphStyleDefinition orphan("Orphan");
    EXPECT_FALSE(index.AddParagraphStyle(&orphan));
    EXPECT_EQ(index.FindParagraphStyle("Orphan"), &orphan);
    // The count is the sheet's, not the number of keys: "Orphan" can be found by name and still
    // counts as 0 without a sheet.
    EXPECT_EQ(index.GetParagraphStyleCount(), 0u);
}

// Merging lays a style's own attributes over those of its base, and so on along the chain of base
// names. The rows cover a plain chain, a style that is its own base, a loop of two and a base that
// does not exist.
TEST(FastStyleSheet, MergesWithTheBaseChain)
{
    wxRichTextStyleSheet sheet;
    wxRichTextAttr normalAttr = Sized(11);
    // Set on the base alone, so that a merged "Heading" can have it by inheritance and in no other
    // way.
    normalAttr.SetParagraphSpacingAfter(40);
    Paragraph(sheet, "Normal", "", normalAttr);
    wxRichTextParagraphStyleDefinition* heading = Paragraph(sheet, "Heading", "Normal", Sized(16));
    wxRichTextParagraphStyleDefinition* self = Paragraph(sheet, "Self", "Self", Bold());
    // "B" does not exist yet when it is named as the base. That is allowed, because the name is
    // looked up at merge time, and it is how the loop of two is built.
    wxRichTextParagraphStyleDefinition* a = Paragraph(sheet, "A", "B", Sized(12));
    wxRichTextParagraphStyleDefinition* b = Paragraph(sheet, "B", "A", Bold());
    // SetStyle replaces the attributes, so the new set starts from bold again and adds 8 pt. Both
    // parts are needed: bold shows that A inherits from B, the size shows which of the two wins.
    wxRichTextAttr bSized = Bold();
    bSized.SetFontPointSize(8);
    b->SetStyle(bSized);
    wxRichTextParagraphStyleDefinition* orphan = Paragraph(sheet, "Orphan", "Missing", Sized(9));
    wxRichTextFastStyleSheet index(&sheet);

    struct Case
    {
        wxRichTextStyleDefinition* def;
        // -1 stands for no font size at all in the merged result.
        int points;
        bool bold;
        bool spacing;
    };
    // A over B: A (12) wins over B (8); B over A: B's 8 wins; the loop ends.
    for (const Case& c : {Case{heading, 16, false, true}, Case{self, -1, true, false}, Case{a, 12, true, false},
                          Case{b, 8, true, false}, Case{orphan, 9, false, false}})
    {
        // For A the walk meets B with 8 pt and bold, then lays A's 12 pt over it: 12 and bold. For
        // B it meets A's 12 first and ends with its own 8.
        const wxRichTextAttr merged = index.GetStyleMergedWithBase(c.def);
        if (c.points < 0)
            EXPECT_FALSE(merged.HasFontPointSize()) << c.def->GetName();
        else
            EXPECT_EQ(merged.GetFontSize(), c.points) << c.def->GetName();
        // The weight means something only when its flag is set, so the flag is asked first.
        EXPECT_EQ(merged.HasFontWeight() && merged.GetFontWeight() == wxFONTWEIGHT_BOLD, c.bold) << c.def->GetName();
        EXPECT_EQ(merged.HasParagraphSpacingAfter(), c.spacing) << c.def->GetName();
    }
    // The table checks just that the attribute is there; this checks that the value is the 40 from
    // "Normal".
    EXPECT_EQ(index.GetStyleMergedWithBase(heading).GetParagraphSpacingAfter(), 40);
}

TEST(AutomaticStyles, NamesFollowTheAttributeOrder)
{
    // Naming needs no buffer. The cast picks the constructor that takes one, as there is another
    // for the control, used by the editor test below.
    wxAutomaticStylesHelper helper(static_cast<wxRichTextBuffer*>(nullptr));
    struct Case
    {
        // A function and not a finished attribute set, so that each row starts from an empty one
        // and carries just the flags its setters raise.
        std::function<void(wxRichTextAttr&)> set;
        const char* base;
        wxString expected;
    };
    // The setters run in another order than the parts of the expected name in several rows. This
    // shows that the order comes from the naming code and not from the caller. With no base given
    // the name begins with "Current".
    const std::vector<Case> cases = {
        {[](wxRichTextAttr& a) {
             // Set as colour, weight, size, but named as colour, size, weight.
             a.SetTextColour(*wxRED);
             a.SetFontWeight(wxFONTWEIGHT_BOLD);
             a.SetFontPointSize(12);
         },
         "Normal", "Normal + Red Text + 12pt + Bold"},
        {[](wxRichTextAttr& a) {
             a.SetAlignment(wxTEXT_ALIGNMENT_CENTRE);
             a.SetParagraphSpacingAfter(20);
         },
         "", "Current + Centre Alignment + Spacing After"},
        {[](wxRichTextAttr& a) { a.SetTextColour(wxColour(1, 2, 3)); }, "", "Current + Coloured Text"},
        {[](wxRichTextAttr& a) { a.SetBackgroundColour(*wxBLUE); }, "", "Current + Blue Background"},
        {[](wxRichTextAttr& a) { a.SetAlignment(wxTEXT_ALIGNMENT_DEFAULT); }, "", "Current + "},
        {[](wxRichTextAttr& a) { a.SetFontFamily(wxFONTFAMILY_SWISS); }, "", "Current"},
        {[](wxRichTextAttr& a) {
             // Attributes that switch something off still count as formatting, because their flags
             // are set: they appear as "No Bold" and "No Underline". The order is weight, slant,
             // underline, the reverse of the calls.
             a.SetFontUnderlined(false);
             a.SetFontStyle(wxFONTSTYLE_SLANT);
             a.SetFontWeight(wxFONTWEIGHT_NORMAL);
         },
         "", "Current + No Bold + Slant + No Underline"},
        {[](wxRichTextAttr& a) {
             a.SetFontWeight(wxFONTWEIGHT_LIGHT);
             a.SetFontStyle(wxFONTSTYLE_ITALIC);
             a.SetFontUnderlined(true);
         },
         "B", "B + Light + Italic + Underline"},
        {[](wxRichTextAttr& a) { a.SetFontFaceName("Liberation Sans"); }, "", "Current + Liberation Sans"},
        {[](wxRichTextAttr& a) {
             // The face flag is present while the name is empty. There is nothing to print, so the
             // name falls back to the word "Face".
             a.SetFontFaceName("");
             a.AddFlag(wxTEXT_ATTR_FONT_FACE);
         },
         "", "Current + Face"},
        {[](wxRichTextAttr& a) {
             // Nine attributes set nearly backwards to pin the order of the paragraph parts. The
             // empty tab list counts because its flag is set, and the left indent with its
             // sub-indent gives one part, not two.
             a.SetListStyleName("L");
             a.SetOutlineLevel(2);
             a.SetPageBreak();
             a.SetTabs(wxArrayInt());
             a.SetBulletStyle(wxTEXT_ATTR_BULLET_STYLE_STANDARD);
             a.SetLeftIndent(10, 5);
             a.SetRightIndent(3);
             a.SetLineSpacing(15);
             a.SetParagraphSpacingBefore(4);
         },
         "", "Current + Left Indent + Right Indent + Spacing Before + Line Spacing + Bullet Style + Tabs + "
             "Page Break + Outline Level + List Style"},
    };
    for (const Case& c : cases)
    {
        wxRichTextAttr attr;
        c.set(attr);
        EXPECT_EQ(helper.CreateAutoStyleName(attr, c.base), c.expected);
    }
    // A colour the database names with two words.
    wxRichTextAttr light;
    // The colour database knows this colour under two words; in the style name just the first
    // letter stays a capital.
    light.SetTextColour(wxTheColourDatabase->Find("LIGHT BLUE"));
    EXPECT_EQ(helper.CreateAutoStyleName(light, ""), "Current + Light blue Text");
}

// Counts the style-sheet-changed events the buffer sends to its handlers.
class CSheetEvents : public wxEvtHandler
{
public:
    int count = 0;
    // The lambda holds this object's address, and the buffer keeps a plain pointer to the handler.
    // The object must stay where it is and be removed from the buffer before it goes.
    CSheetEvents() { Bind(wxEVT_RICHTEXT_STYLESHEET_CHANGED, [this](wxRichTextEvent&) { ++count; }); }
};

// The paragraph owns the run, so the returned pointer stays valid while the paragraph does.
// Positions are not computed here; the caller runs UpdateRanges once after all runs are in.
wxRichTextPlainText* AddRun(wxRichTextParagraph* para, const wxString& text, const wxRichTextAttr& attr)
{
    auto* run = new wxRichTextPlainText(text, para);
    run->SetAttributes(attr);
    para->AppendChild(run);
    return run;
}

// The buffer owns the paragraph, as a paragraph owns its runs.
wxRichTextParagraph* NewParagraph(wxRichTextBuffer& buffer, const wxRichTextAttr& attr = {})
{
    auto* para = new wxRichTextParagraph(&buffer);
    para->SetAttributes(attr);
    buffer.AppendChild(para);
    return para;
}

// One buffer with each kind of paragraph and run that naming has to tell apart: formatted, plain,
// link alone, link with formatting, already named, and empty.
TEST(AutomaticStyles, EnsureStylesAreNamedSharesOneStylePerFormatting)
{
    wxRichTextStyleSheet sheet;
    wxRichTextAttr normal;
    Paragraph(sheet, "Normal", "", normal);
    wxRichTextBuffer buffer;
    buffer.SetStyleSheet(&sheet);
    // Leaves the buffer with just the paragraphs added below, so that counts and order are exact.
    buffer.DeleteChildren();

    wxRichTextAttr centred;
    centred.SetAlignment(wxTEXT_ALIGNMENT_CENTRE);
    wxRichTextAttr redBold = Bold();
    redBold.SetTextColour(*wxRED);
    wxRichTextAttr linkOnly;
    // A link without any other formatting. It must come through without a character style, unlike
    // the bold link below.
    linkOnly.SetURL("http://example.org/?a=1&b=2");
    wxRichTextAttr boldLink = Bold();
    boldLink.SetURL("object:type='chart';URL='a.htm'");
    wxRichTextAttr named = Sized(30);
    named.SetParagraphStyleName("Normal");

    wxRichTextParagraph* first = NewParagraph(buffer, centred);
    wxRichTextPlainText* one = AddRun(first, "one ", redBold);
    wxRichTextPlainText* plain = AddRun(first, "plain ", wxRichTextAttr());
    wxRichTextPlainText* two = AddRun(first, "two", redBold);
    wxRichTextParagraph* second = NewParagraph(buffer, named);
    wxRichTextPlainText* link = AddRun(second, "link", linkOnly);
    wxRichTextPlainText* objectLink = AddRun(second, "chart", boldLink);
    wxRichTextParagraph* empty = NewParagraph(buffer, centred);
    // Children appended by hand have no valid positions until the ranges are computed.
    buffer.UpdateRanges();

    CSheetEvents events;
    buffer.AddEventHandler(&events);
    wxAutomaticStylesHelper helper(&buffer);
    {
        CAssertRecorder asserts;
        // The 0 means no undo step; the editor test passes the undo flag instead.
        EXPECT_TRUE(helper.EnsureStylesAreNamed(0));
        // The run with a link and formatting: its style carries the link.
        EXPECT_EQ(CAssertRecorder::Conditions(), std::vector<wxString>({"false"}));
    }
    // Four styles are new, two for paragraphs and two for characters, yet the handlers hear of the
    // change once.
    EXPECT_EQ(events.count, 1);
    EXPECT_EQ(first->GetAttributes().GetParagraphStyleName(), "Current + Centre Alignment");
    EXPECT_EQ(one->GetAttributes().GetCharacterStyleName(), "Current + Red Text + Bold");
    EXPECT_EQ(two->GetAttributes().GetCharacterStyleName(), "Current + Red Text + Bold");
    // The style name is added beside the direct formatting and does not replace it.
    EXPECT_EQ(one->GetAttributes().GetTextColour(), *wxRED);
    EXPECT_FALSE(plain->GetAttributes().HasCharacterStyleName());
    // A named paragraph's own formatting: a style on its named one, so that a writer
    // that writes only the style keeps the 30 pt.
    EXPECT_EQ(second->GetAttributes().GetFontSize(), 30);
    EXPECT_EQ(second->GetAttributes().GetParagraphStyleName(), "Normal + 30pt");
    ASSERT_NE(sheet.FindParagraphStyle("Normal + 30pt"), nullptr);
    EXPECT_EQ(sheet.FindParagraphStyle("Normal + 30pt")->GetBaseStyle(), "Normal");
    EXPECT_EQ(sheet.FindParagraphStyle("Normal + 30pt")->GetStyle().GetFontSize(), 30);
    EXPECT_FALSE(link->GetAttributes().HasCharacterStyleName());
    EXPECT_EQ(link->GetAttributes().GetURL(), "http://example.org/?a=1&b=2");
    EXPECT_EQ(objectLink->GetAttributes().GetCharacterStyleName(), "Current + Bold + URL");
    EXPECT_EQ(objectLink->GetAttributes().GetURL(), "object:type='chart';URL='a.htm'");
    // A paragraph without runs gets no style name, although its formatting equals that of the
    // first paragraph.
    EXPECT_FALSE(empty->GetAttributes().HasParagraphStyleName());
    // "one " and "two" share a style, and the bold link has its own. With "Normal" there are three
    // paragraph styles.
    EXPECT_EQ(sheet.GetCharacterStyleCount(), 2u);
    EXPECT_EQ(sheet.GetParagraphStyleCount(), 3u);

    wxAutoStyleLists lists;
    lists.GetAutoStyles(buffer);
    // Names come once each, in the order of the document. Plain "Normal" is missing because the
    // second paragraph now uses the style derived from it.
    EXPECT_EQ(lists.m_paragraphStyles, Strings({"Current + Centre Alignment", "Normal + 30pt"}));
    EXPECT_EQ(lists.m_characterStyles, Strings({"Current + Red Text + Bold", "Current + Bold + URL"}));
    wxAutoStyleLists more;
    more.AddCharacterStyle("Current + Bold + URL");
    more.AddCharacterStyle("X + Y");
    more.AddParagraphStyle("P + Q");
    // Names already in the list are skipped and new ones go to the end, so the order collected
    // first is kept.
    lists.Merge(more);
    EXPECT_EQ(lists.m_characterStyles,
              Strings({"Current + Red Text + Bold", "Current + Bold + URL", "X + Y"}));
    EXPECT_EQ(lists.m_paragraphStyles, Strings({"Current + Centre Alignment", "Normal + 30pt", "P + Q"}));

    // Everything is named now: a second pass changes nothing and says nothing.
    EXPECT_TRUE(helper.EnsureStylesAreNamed(0));
    EXPECT_EQ(events.count, 1);
    EXPECT_EQ(sheet.GetCharacterStyleCount(), 2u);
    EXPECT_EQ(sheet.GetParagraphStyleCount(), 3u);
    // The derived name is not extended a second time to "Normal + 30pt + 30pt".
    EXPECT_EQ(second->GetAttributes().GetParagraphStyleName(), "Normal + 30pt");
    // The buffer would otherwise keep a pointer to a handler that is destroyed before it.
    buffer.RemoveEventHandler(&events);
    buffer.SetStyleSheet(nullptr);
}

TEST(AutomaticStyles, FindOrCreateReusesAndNumbersNames)
{
    wxRichTextStyleSheet sheet;
    wxRichTextAttr centred;
    centred.SetAlignment(wxTEXT_ALIGNMENT_CENTRE);
    wxRichTextAttr centredIndented = centred;
    centredIndented.SetLeftIndent(100);
    // A style of the generated name, with other attributes: the new one is numbered.
    Paragraph(sheet, "Current + Centre Alignment", "", centredIndented);
    // No buffer is needed here because the sheet is passed with each call. The overloads without a
    // sheet argument, tried at the end, take it from the buffer.
    wxAutomaticStylesHelper helper(static_cast<wxRichTextBuffer*>(nullptr));
    bool created = false;
    wxRichTextParagraphStyleDefinition* first = helper.FindOrCreateAutoParagraphStyle(&sheet, centred, "", created);
    EXPECT_TRUE(created);
    EXPECT_EQ(first->GetName(), "Current + Centre Alignment (1)");
    // The style carries its own final name, with the number, in its attributes.
    EXPECT_EQ(first->GetStyle().GetParagraphStyleName(), "Current + Centre Alignment (1)");
    // The plain name still belongs to the indented style. The search has to go by attributes and
    // reach the numbered one, or each call would add "(2)", "(3)" and so on.
    EXPECT_EQ(helper.FindOrCreateAutoParagraphStyle(&sheet, centred, "", created), first);
    EXPECT_FALSE(created);
    // The same attributes on another base are another style.
    wxRichTextParagraphStyleDefinition* based = helper.FindOrCreateAutoParagraphStyle(&sheet, centred, "Normal", created);
    EXPECT_TRUE(created);
    EXPECT_EQ(based->GetName(), "Normal + Centre Alignment");
    EXPECT_EQ(based->GetBaseStyle(), "Normal");
    // Bullet numbers do not tell paragraph styles apart.
    wxRichTextAttr numbered = centred;
    numbered.SetBulletNumber(3);
    wxRichTextAttr numberedOther = centred;
    numberedOther.SetBulletNumber(3);
    wxRichTextParagraphStyleDefinition* n1 = helper.FindOrCreateAutoParagraphStyle(&sheet, numbered, "", created);
    EXPECT_EQ(helper.FindOrCreateAutoParagraphStyle(&sheet, numberedOther, "", created), n1);

    // A name without "+" is no automatic style: each request makes another.
    wxRichTextAttr family;
    // The font family adds no part to the name, so the result is the bare "Current".
    family.SetFontFamily(wxFONTFAMILY_ROMAN);
    std::vector<wxString> names;
    for (int i = 0; i < 3; ++i)
        names.push_back(helper.FindOrCreateAutoCharacterStyle(&sheet, family, "", created)->GetName());
    EXPECT_EQ(names, std::vector<wxString>({"Current", "Current (1)", "Current (2)"}));

    // No buffer, or no sheet: nothing, and the check is reported.
    CAssertRecorder asserts;
    created = false;
    EXPECT_EQ(helper.FindOrCreateAutoParagraphStyle(centred, "", created), nullptr);
    wxRichTextBuffer bare;
    bare.SetStyleSheet(nullptr);
    wxAutomaticStylesHelper onBare(&bare);
    EXPECT_EQ(onBare.FindOrCreateAutoCharacterStyle(centred, "", created), nullptr);
    EXPECT_FALSE(onBare.EnsureStylesAreNamed(0));
    // One report for each of the three calls, in order: the helper without a buffer, then two
    // calls on a buffer without a sheet.
    EXPECT_EQ(CAssertRecorder::Conditions(),
              std::vector<wxString>({"m_buffer != 0", "styleSheet != 0", "styleSheet != 0"}));
}

TEST(AutomaticStyles, RemoveUnusedStylesKeepsWhatIsUsedAndListStyles)
{
    wxRichTextStyleSheet sheet;
    Paragraph(sheet, "Normal");
    // "Normal" is used by no paragraph directly. It has to stay because "Heading" builds on it.
    Paragraph(sheet, "Heading", "Normal");
    Paragraph(sheet, "Unused");
    // The two name each other as base. Following the chain must end, and both count as used once
    // "LoopA" is.
    Paragraph(sheet, "LoopA", "LoopB");
    Paragraph(sheet, "LoopB", "LoopA");
    Character(sheet, "Strong");
    Character(sheet, "Quiet");
    sheet.AddListStyle(new wxRichTextListStyleDefinition("Bullets"));
    wxRichTextBuffer buffer;
    buffer.SetStyleSheet(&sheet);
    buffer.DeleteChildren();
    wxRichTextAttr heading;
    heading.SetParagraphStyleName("Heading");
    wxRichTextAttr loop;
    loop.SetParagraphStyleName("LoopA");
    wxRichTextAttr strong;
    strong.SetCharacterStyleName("Strong");
    AddRun(NewParagraph(buffer, heading), "h", strong);
    AddRun(NewParagraph(buffer, loop), "l", wxRichTextAttr());
    buffer.UpdateRanges();

    EXPECT_TRUE(wxAutomaticStylesHelper::RemoveUnusedStyles(&buffer, &sheet));
    std::vector<wxString> paragraphs, characters;
    for (size_t i = 0; i < sheet.GetParagraphStyleCount(); ++i)
        paragraphs.push_back(sheet.GetParagraphStyle(i)->GetName());
    for (size_t i = 0; i < sheet.GetCharacterStyleCount(); ++i)
        characters.push_back(sheet.GetCharacterStyle(i)->GetName());
    // The sheet's order survives the removal; "Unused" is gone from the middle.
    EXPECT_EQ(paragraphs, std::vector<wxString>({"Normal", "Heading", "LoopA", "LoopB"}));
    EXPECT_EQ(characters, std::vector<wxString>({"Strong"}));
    EXPECT_EQ(sheet.GetListStyleCount(), 1u);

    // With no text left nothing is in use, so even "Normal" goes. The list style stays regardless.
    buffer.DeleteChildren();
    EXPECT_TRUE(wxAutomaticStylesHelper::RemoveUnusedStyles(&buffer, &sheet));
    EXPECT_EQ(sheet.GetParagraphStyleCount(), 0u);
    EXPECT_EQ(sheet.GetCharacterStyleCount(), 0u);
    EXPECT_EQ(sheet.GetListStyleCount(), 1u);
    buffer.SetStyleSheet(nullptr);
}

TEST(AutomaticStyles, NamingInTheEditorIsOneUndoableStep)
{
    wxRichTextStyleSheet sheet;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Journal styles");
    auto* ctrl = new wxRichTextCtrl(frame, wxID_ANY);
    ctrl->SetStyleSheet(&sheet);
    frame->Show();
    ctrl->WriteText("plain ");
    ctrl->BeginBold();
    ctrl->WriteText("bold");
    ctrl->EndBold();
    // Typing is undoable too. Clearing the history leaves the naming as the one thing that Undo
    // below can take back.
    ctrl->GetCommandProcessor()->ClearCommands();

    auto boldRunStyle = [ctrl]() {
        wxRichTextAttr attr;
        // "plain " fills positions 0 to 5 and "bold" 6 to 9, so 8 lies inside the bold run.
        ctrl->GetStyle(8, attr);
        return attr.GetCharacterStyleName();
    };
    EXPECT_EQ(boldRunStyle(), "");
    wxAutomaticStylesHelper helper(ctrl);
    EXPECT_TRUE(helper.EnsureStylesAreNamed(wxRICHTEXT_SETSTYLE_WITH_UNDO));
    EXPECT_EQ(boldRunStyle(), "Current + Bold");
    EXPECT_EQ(ctrl->GetValue(), "plain bold");
    ASSERT_TRUE(ctrl->CanUndo());
    ctrl->Undo();
    EXPECT_EQ(boldRunStyle(), "");
    EXPECT_EQ(ctrl->GetValue(), "plain bold");
    // Destroy deletes a top-level window later, while `sheet` ends with this function. Detaching
    // first keeps the control from holding a dead pointer.
    ctrl->SetStyleSheet(nullptr);
    frame->Destroy();
}

} // namespace AutomaticStylesTestFile
