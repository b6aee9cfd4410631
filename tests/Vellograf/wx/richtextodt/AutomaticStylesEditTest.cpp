// Editing with automatic styles: setting and removing formatting, links,
// list styles, numbering, re-applying a style sheet and the extent of a list,
// on small hand-built buffers. Expected names, numbers and indents are worked
// out by hand from the rules: a change becomes "<base> + <words>" on the
// named style the paragraph or run had; list levels indent 60 per level.
#include "wx/richtextodt/richtextautostyles.h"

#include "AssertRecorder.h"
#include "StyleAttributes.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/richtext/richtextctrl.h>

#include <functional>
#include <string>
#include <vector>

namespace AutomaticStylesEditTestFile
{

using namespace test_attrs;

// Normal: 10 pt, indented 20; Emphasis: italic; two list styles whose level
// i is indented 60 * (i + 1) with a sub-indent of 60, "Numbers" numbered and
// "Outline" outline-numbered.
void FillSheet(wxRichTextStyleSheet& sheet)
{
    // The sheet takes over the definitions handed to its Add functions and deletes them with
    // itself, so nothing here is freed by hand and a definition must not be added to a second
    // sheet.
    auto* normal = new wxRichTextParagraphStyleDefinition("Normal");
    wxRichTextAttr normalAttr;
    normalAttr.SetFontPointSize(10);
    // This indent adds to that of a list level: an item in Normal on level 0 is expected at 60 +
    // 20 = 80, on level 2 at 180 + 20 = 200. Changing the 20 changes the numbers in the list tests
    // too.
    normalAttr.SetLeftIndent(20);
    normal->SetStyle(normalAttr);
    sheet.AddParagraphStyle(normal);
    auto* emphasis = new wxRichTextCharacterStyleDefinition("Emphasis");
    emphasis->SetStyle(Italic());
    sheet.AddCharacterStyle(emphasis);
    auto* numbers = new wxRichTextListStyleDefinition("Numbers");
    auto* outline = new wxRichTextListStyleDefinition("Outline");
    // A list style has ten levels, 0 to 9, so the indents run from 60 to 600. The numbering test
    // relies on level 9 being filled when it demotes items as far as they go.
    for (int i = 0; i < 10; ++i)
    {
        numbers->SetAttributes(i, 60 * (i + 1), 60, wxTEXT_ATTR_BULLET_STYLE_ARABIC | wxTEXT_ATTR_BULLET_STYLE_PERIOD);
        outline->SetAttributes(i, 60 * (i + 1), 60, wxTEXT_ATTR_BULLET_STYLE_OUTLINE);
    }
    // List styles are kept apart from paragraph styles in the sheet, so they do not turn up in
    // ParagraphStyleNames: a fresh sheet gives just "Normal" there.
    sheet.AddListStyle(numbers);
    sheet.AddListStyle(outline);
}

wxRichTextParagraph* Para(wxRichTextBuffer& buffer, size_t i)
{
    // The index must be below the number of paragraphs, since the node is used without a check.
    // The cast gives null for a child that is no paragraph.
    return wxDynamicCast(buffer.GetChildren().Item(i)->GetData(), wxRichTextParagraph);
}

// The runs of a paragraph as "text:character style", joined by "|".
std::string Runs(wxRichTextParagraph* para)
{
    std::string out;
    for (wxRichTextObjectList::compatibility_iterator node = para->GetChildren().GetFirst(); node;
         node = node->GetNext())
    {
        auto* text = wxDynamicCast(node->GetData(), wxRichTextPlainText);
        if (!out.empty())
            out += "|";
        // An object that is no text, such as a picture, shows as "?", so that it still counts as a
        // run. With "beta" made bold in "alpha beta" the result is "alpha |beta:Current + Bold";
        // the space stays with the first run.
        out += text ? text->GetText().utf8_string() : std::string("?");
        const wxRichTextAttr& attr = node->GetData()->GetAttributes();
        // The flag and the name are both looked at, because an attribute can have the flag set
        // with an empty name. Such a run reads the same as one without a style.
        if (attr.HasCharacterStyleName() && !attr.GetCharacterStyleName().empty())
            out += ":" + attr.GetCharacterStyleName().utf8_string();
    }
    return out;
}

std::string ParaStyle(wxRichTextParagraph* para)
{
    const wxRichTextAttr& attr = para->GetAttributes();
    // A missing name and an empty one both come back as an empty string, which the cases write as
    // "".
    return attr.HasParagraphStyleName() ? attr.GetParagraphStyleName().utf8_string() : std::string();
}

std::vector<std::string> ParagraphStyleNames(wxRichTextStyleSheet& sheet)
{
    // The names keep the order of the sheet, where new styles come last. The tests compare the
    // whole list, so a style made twice, made needlessly or made in another order fails them.
    std::vector<std::string> names;
    for (size_t i = 0; i < sheet.GetParagraphStyleCount(); ++i)
        names.push_back(sheet.GetParagraphStyle(i)->GetName().utf8_string());
    return names;
}

std::vector<std::string> CharacterStyleNames(wxRichTextStyleSheet& sheet)
{
    std::vector<std::string> names;
    for (size_t i = 0; i < sheet.GetCharacterStyleCount(); ++i)
        names.push_back(sheet.GetCharacterStyle(i)->GetName().utf8_string());
    return names;
}

// "alpha beta" (positions 0 to 9, its end 10) without a style, then "gamma"
// (11 to 15) in the style Normal, or in `secondStyle` when given.
void TwoParagraphs(wxRichTextBuffer& buffer, wxRichTextStyleSheet& sheet, const wxString& secondStyle = "Normal")
{
    // The buffer keeps a plain pointer and does not own the sheet. The callers therefore declare
    // the sheet before the buffer, so that it is destroyed after it, and take it off the buffer
    // when they are done.
    buffer.SetStyleSheet(&sheet);
    buffer.AddParagraph("alpha beta");
    buffer.AddParagraph("gamma");
    // The second paragraph gets Normal's size and indent as its own attributes, whatever name it
    // is then given. With "Nothing + Gone" there is no style to build on, and these are what
    // appears as "10pt" and "Left Indent" in the name of the new style.
    wxRichTextAttr second = sheet.FindParagraphStyle("Normal")->GetStyleMergedWithBase(&sheet);
    // The definition's attributes were filled without a style name, so the name has to be set here
    // or the paragraph would count as unnamed.
    second.SetParagraphStyleName(secondStyle);
    Para(buffer, 1)->SetAttributes(second);
}

// One call of SetStyle. A case holds several of them to check how a change builds on the one
// before.
struct SStyleStep
{
    long start, end; // the control's form: end exclusive
    wxRichTextAttr attr;
    int flags;
};

// Runs the steps of a case in order on fresh text and compares the end state: names on both
// paragraphs, their runs and all names in the sheet. In the ranges, 0 to 11 is the first paragraph
// with its end, 6 to 10 the word "beta" and 11 to 16 the text "gamma". A second change is named
// from the base again, so bold and then italic gives "Current + Bold + Italic" as one style.
TEST(AutomaticStyleEditing, SetStyleExpressesChangesAsAutomaticStyles)
{
    // secondStyle is the name the second paragraph starts with, secondStyleAfter the one expected
    // at the end. The two vectors list the sheet's whole contents afterwards, the styles of
    // FillSheet included.
    struct Case
    {
        const char* what;
        wxString secondStyle;
        std::vector<SStyleStep> steps;
        std::string firstStyle, firstRuns, secondStyleAfter, secondRuns;
        std::vector<std::string> paragraphStyles, characterStyles;
    };
    // Expected where no paragraph style may be made, as when bold goes to the runs alone.
    const std::vector<std::string> sheetOnly{"Normal"};
    const std::vector<Case> cases{
        {"bold over a whole paragraph", "Normal", {{0, 11, Bold(), 0}}, "", "alpha beta:Current + Bold", "Normal",
         "gamma", sheetOnly, {"Emphasis", "Current + Bold"}},
        {"bold on one word splits the run", "Normal", {{6, 10, Bold(), 0}}, "", "alpha |beta:Current + Bold", "Normal",
         "gamma", sheetOnly, {"Emphasis", "Current + Bold"}},
        {"bold on the named paragraph's text", "Normal", {{11, 16, Bold(), 0}}, "", "alpha beta", "Normal",
         "gamma:Current + Bold", sheetOnly, {"Emphasis", "Current + Bold"}},
        {"italic added to a bold word", "Normal", {{6, 10, Bold(), 0}, {6, 10, Italic(), 0}}, "",
         "alpha |beta:Current + Bold + Italic", "Normal", "gamma", sheetOnly,
         {"Emphasis", "Current + Bold", "Current + Bold + Italic"}},
        {"two words made bold, then italic, share one style", "Normal",
         {{0, 5, Bold(), 0}, {6, 10, Bold(), 0}, {0, 5, Italic(), 0}, {6, 10, Italic(), 0}}, "",
         "alpha:Current + Bold + Italic| |beta:Current + Bold + Italic", "Normal", "gamma", sheetOnly,
         {"Emphasis", "Current + Bold", "Current + Bold + Italic"}},
        {"an empty range changes nothing", "Normal", {{3, 3, Bold(), 0}, {3, 3, Centred(), 0}}, "", "alpha beta",
         "Normal", "gamma", sheetOnly, {"Emphasis"}},
        {"bold taken off again", "Normal", {{6, 10, Bold(), 0}, {6, 10, Bold(), wxRICHTEXT_SETSTYLE_REMOVE}}, "",
         "alpha |beta", "Normal", "gamma", sheetOnly, {"Emphasis", "Current + Bold"}},
        {"centring a paragraph in a named style", "Normal", {{11, 16, Centred(), 0}}, "", "alpha beta",
         "Normal + Centre Alignment", "gamma", {"Normal", "Normal + Centre Alignment"}, {"Emphasis"}},
        {"centring twice reuses the style", "Normal", {{11, 16, Centred(), 0}, {11, 16, Centred(), 0}}, "",
         "alpha beta", "Normal + Centre Alignment", "gamma", {"Normal", "Normal + Centre Alignment"}, {"Emphasis"}},
        {"removing the centring goes back to the named style", "Normal",
         {{11, 16, Centred(), 0}, {11, 16, Centred(), wxRICHTEXT_SETSTYLE_REMOVE}}, "", "alpha beta", "Normal",
         "gamma", {"Normal", "Normal + Centre Alignment"}, {"Emphasis"}},
        {"a paragraph style by name", "Normal", {{0, 11, ParagraphStyleNamed("Normal"), 0}}, "Normal", "alpha beta",
         "Normal", "gamma", sheetOnly, {"Emphasis"}},
        {"an automatic style by name gives its attributes, not its name", "Normal",
         {{11, 16, Centred(), 0}, {0, 11, ParagraphStyleNamed("Normal + Centre Alignment"), 0}},
         "Current + Centre Alignment", "alpha beta", "Normal + Centre Alignment", "gamma",
         {"Normal", "Normal + Centre Alignment", "Current + Centre Alignment"}, {"Emphasis"}},
        {"a character style by name goes to the toolkit", "Normal", {{0, 5, CharacterStyleNamed("Emphasis"), 0}}, "",
         "alpha:Emphasis| beta", "Normal", "gamma", sheetOnly, {"Emphasis"}},
        {"a lost automatic name falls back to the style before the +", "Normal + Gone", {{11, 16, Centred(), 0}}, "",
         "alpha beta", "Normal + Centre Alignment", "gamma", {"Normal", "Normal + Centre Alignment"}, {"Emphasis"}},
        // Without a style to build on, the paragraph's own formatting goes
        // into its automatic style with the change.
        {"a lost automatic name of no known style falls back to none", "Nothing + Gone", {{11, 16, Centred(), 0}},
         "", "alpha beta", "Current + 10pt + Centre Alignment + Left Indent", "gamma",
         {"Normal", "Current + 10pt + Centre Alignment + Left Indent"}, {"Emphasis"}},
        {"paragraphs only leaves the runs", "Normal",
         {{0, 16, [] {
               // Mixes paragraph and character formatting on purpose. With the paragraphs-only
               // flag the bold goes into the paragraph styles as well, and no character style is
               // made. The range 0 to 16 touches both paragraphs, and each builds on its own base:
               // "Current" for the unnamed one, "Normal" for the other.
               wxRichTextAttr a = Centred();
               a.SetFontWeight(wxFONTWEIGHT_BOLD);
               return a;
           }(),
           wxRICHTEXT_SETSTYLE_PARAGRAPHS_ONLY}},
         "Current + Bold + Centre Alignment", "alpha beta", "Normal + Bold + Centre Alignment", "gamma",
         {"Normal", "Current + Bold + Centre Alignment", "Normal + Bold + Centre Alignment"}, {"Emphasis"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Automatic styles are added to the sheet, so each case needs a new one; styles left from
        // an earlier case would show up in the lists of names and would be reused instead of made.
        wxRichTextStyleSheet sheet;
        FillSheet(sheet);
        wxRichTextBuffer buffer;
        TwoParagraphs(buffer, sheet, c.secondStyle);
        wxAutomaticStylesHelper helper(&buffer);
        // Success is expected of every step, also of the empty range 3 to 3, which is accepted and
        // changes nothing.
        for (const SStyleStep& step : c.steps)
            EXPECT_TRUE(helper.SetStyle(wxRichTextRange(step.start, step.end), step.attr, step.flags));
        EXPECT_EQ(ParaStyle(Para(buffer, 0)), c.firstStyle);
        EXPECT_EQ(Runs(Para(buffer, 0)), c.firstRuns);
        EXPECT_EQ(ParaStyle(Para(buffer, 1)), c.secondStyleAfter);
        EXPECT_EQ(Runs(Para(buffer, 1)), c.secondRuns);
        EXPECT_EQ(ParagraphStyleNames(sheet), c.paragraphStyles);
        // A style stays in the sheet when its last user is gone: after bold is set and removed,
        // "Current + Bold" is still listed although no run has it.
        EXPECT_EQ(CharacterStyleNames(sheet), c.characterStyles);
        // Formatting may split runs but must leave the characters and the paragraph break as they
        // were.
        EXPECT_EQ(buffer.GetText(), "alpha beta\ngamma");
        buffer.SetStyleSheet(nullptr);
    }
}

// What a paragraph looks like is what its style says: the new attributes are
// the named style's with the change over them.
TEST(AutomaticStyleEditing, ChangedParagraphCarriesItsStylesAttributes)
{
    wxRichTextStyleSheet sheet;
    FillSheet(sheet);
    wxRichTextBuffer buffer;
    TwoParagraphs(buffer, sheet);
    wxAutomaticStylesHelper helper(&buffer);
    // Stops the test on failure, because the checks below are about the changed paragraph and mean
    // nothing without the change.
    ASSERT_TRUE(helper.SetStyle(wxRichTextRange(11, 16), Centred(), 0));
    const wxRichTextAttr& attr = Para(buffer, 1)->GetAttributes();
    EXPECT_EQ(attr.GetAlignment(), wxTEXT_ALIGNMENT_CENTRE);
    // Size 10 and indent 20 are Normal's. Centring must add to them, not replace them.
    EXPECT_EQ(attr.GetFontSize(), 10);
    EXPECT_EQ(attr.GetLeftIndent(), 20);
    // The lookup gives null when the name is not in the sheet, hence the check before the
    // definition is used.
    wxRichTextParagraphStyleDefinition* made = sheet.FindParagraphStyle("Normal + Centre Alignment");
    ASSERT_NE(made, nullptr);
    // The base links the automatic style to the named one, so it can be traced back to Normal by
    // more than its name.
    EXPECT_EQ(made->GetBaseStyle(), "Normal");
    buffer.SetStyleSheet(nullptr);
}

// Checks that a link is kept on the run and out of the character styles. A special object packs
// its description and its address into one link text; a new target replaces just the part in
// URL='...', so 'a.htm' becomes 'b.htm' while type='chart' stays.
TEST(AutomaticStyleEditing, LinksStayWithTheirRuns)
{
    const wxString object = "object:type='chart';URL='a.htm'";
    // url is what the run starts with, attr and flags are the one change made to it, and runs is
    // the text with its character style afterwards.
    struct Case
    {
        const char* what;
        wxString url;
        wxRichTextAttr attr;
        int flags;
        wxString expectedUrl; // empty: no link
        std::string runs;
    };
    // Has the link flag set but no address. It says which attribute is meant, for the case that
    // takes the link off.
    wxRichTextAttr noLink;
    noLink.AddFlag(wxTEXT_ATTR_URL);
    const std::vector<Case> cases{
        {"a new target for a special object keeps the object", object, Link("b.htm"), 0,
         "object:type='chart';URL='b.htm'", "alpha beta"},
        {"taking the link off a special object empties its URL only", object, noLink,
         wxRICHTEXT_SETSTYLE_REMOVE_URL, "object:type='chart';URL=''", "alpha beta"},
        {"bold on a special object keeps it as it was", object, Bold(), 0, object, "alpha beta:Current + Bold"},
        {"bold on a plain link keeps the link out of the style", "http://x.org/?a=1&b=2", Bold(), 0,
         "http://x.org/?a=1&b=2", "alpha beta:Current + Bold"},
        {"removing a plain link", "http://x.org/", Link("http://x.org/"), wxRICHTEXT_SETSTYLE_REMOVE, "",
         "alpha beta"},
        {"a link set on plain text", "", Link("http://y.org/"), 0, "http://y.org/", "alpha beta"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        wxRichTextStyleSheet sheet;
        FillSheet(sheet);
        wxRichTextBuffer buffer;
        TwoParagraphs(buffer, sheet);
        // The link is set on the run, not on the paragraph. Text added in one piece is a single
        // run, so the first child is all of "alpha beta". An empty url leaves the run plain.
        if (!c.url.empty())
            Para(buffer, 0)->GetChildren().GetFirst()->GetData()->SetAttributes(Link(c.url));
        wxAutomaticStylesHelper helper(&buffer);
        // Built after the text is ready, so that it records just what SetStyle reports. Its
        // constructor empties the shared list and its destructor puts the old handler back at the
        // end of each round.
        CAssertRecorder asserts;
        EXPECT_TRUE(helper.SetStyle(wxRichTextRange(0, 11), c.attr, c.flags));
        // Looked up again after the change. The range covers the whole paragraph, so there is
        // still one run and the first child stands for all of the text.
        const wxRichTextAttr& run = Para(buffer, 0)->GetChildren().GetFirst()->GetData()->GetAttributes();
        EXPECT_EQ(run.HasURL() ? run.GetURL() : wxString(), c.expectedUrl);
        EXPECT_EQ(Runs(Para(buffer, 0)), c.runs);
        // No style carries a link.
        EXPECT_TRUE(asserts.Conditions().empty());
        // Goes over the whole sheet, Emphasis included, and not just the style made last. With a
        // link in a style, other text given that style would get the link too.
        for (size_t i = 0; i < sheet.GetCharacterStyleCount(); ++i)
            EXPECT_FALSE(sheet.GetCharacterStyle(i)->GetStyle().HasURL()) << sheet.GetCharacterStyle(i)->GetName();
        buffer.SetStyleSheet(nullptr);
    }
}

// Makes each call first without a buffer and then with a buffer that has no sheet. Both times it
// must return false and report exactly one failed condition, and the second time the text must be
// as before.
TEST(AutomaticStyleEditing, MissingBufferOrSheetIsReportedAndRefused)
{
    struct Case
    {
        const char* what;
        // Wraps the call, so that one loop can run functions with different parameters on either
        // helper.
        std::function<bool(wxAutomaticStylesHelper&)> call;
    };
    const wxRichTextRange all(0, 11);
    const std::vector<Case> cases{
        {"SetStyle", [&](wxAutomaticStylesHelper& h) { return h.SetStyle(all, Bold(), 0); }},
        {"SetListStyle", [&](wxAutomaticStylesHelper& h) { return h.SetListStyle(all, "Numbers", 0); }},
        {"ClearListStyle", [&](wxAutomaticStylesHelper& h) { return h.ClearListStyle(all, 0); }},
        {"NumberList", [&](wxAutomaticStylesHelper& h) { return h.NumberList(all, "Numbers", 0); }},
        {"PromoteList", [&](wxAutomaticStylesHelper& h) { return h.PromoteList(1, all, "Numbers", 0); }},
        {"ApplyStyleSheet", [&](wxAutomaticStylesHelper& h) { return h.ApplyStyleSheet(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        {
            // The helper can be made from a buffer or from a control; the cast says which null
            // pointer is meant. The block ends this recorder before the next one is built, as they
            // share one static list that each constructor empties.
            wxAutomaticStylesHelper none(static_cast<wxRichTextBuffer*>(nullptr));
            CAssertRecorder asserts;
            EXPECT_FALSE(c.call(none));
            // Exactly one report is expected, and the test stops otherwise, since the next line
            // reads the first entry.
            ASSERT_EQ(asserts.Conditions().size(), 1u);
            EXPECT_EQ(asserts.Conditions()[0], "GetBuffer() != 0");
        }
        wxRichTextBuffer bare;
        bare.AddParagraph("alpha beta");
        {
            // A buffer without a control has no selection or caret to style.
            wxAutomaticStylesHelper noControl(&bare);
            CAssertRecorder asserts;
            // These two refuse quietly: they return false without a report, unlike the calls in
            // the table.
            EXPECT_FALSE(noControl.ApplyStyleToSelection(Bold()));
            EXPECT_FALSE(noControl.SetAndShowDefaultStyle(Bold()));
            EXPECT_TRUE(asserts.Conditions().empty());
        }
        // A copy, not a reference, or the comparison below would compare the attributes with
        // themselves.
        const wxRichTextAttr before = Para(bare, 0)->GetAttributes();
        wxAutomaticStylesHelper onBare(&bare);
        CAssertRecorder asserts;
        EXPECT_FALSE(c.call(onBare));
        ASSERT_EQ(asserts.Conditions().size(), 1u);
        EXPECT_EQ(asserts.Conditions()[0], "styleSheet != 0");
        EXPECT_TRUE(Para(bare, 0)->GetAttributes() == before);
        EXPECT_EQ(Runs(Para(bare, 0)), "alpha beta");
    }
}

// Three paragraphs: plain, in Normal, and in an automatic style of their own.
void ThreeParagraphs(wxRichTextBuffer& buffer, wxRichTextStyleSheet& sheet)
{
    // Gives "one" the positions 0 to 2, "two" 4 to 6 and "three" 8 to 12, with the paragraph ends
    // at 3, 7 and 13. The range 0 to 14 thus takes in all three, and 0 to 4 the first alone.
    buffer.SetStyleSheet(&sheet);
    buffer.AddParagraph("one");
    buffer.AddParagraph("two");
    buffer.AddParagraph("three");
    wxRichTextAttr normal = sheet.FindParagraphStyle("Normal")->GetStyle();
    normal.SetParagraphStyleName("Normal");
    Para(buffer, 1)->SetAttributes(normal);
    // Builds by hand the kind of style the helper makes for centring without a base, so that a
    // list can be laid over an automatic style that already exists.
    auto* centred = new wxRichTextParagraphStyleDefinition("Current + Centre Alignment");
    wxRichTextAttr centredAttr = Centred();
    // The name goes into the attributes as well, because the same attributes are set on the
    // paragraph below, which needs to name its style.
    centredAttr.SetParagraphStyleName("Current + Centre Alignment");
    centred->SetStyle(centredAttr);
    sheet.AddParagraphStyle(centred);
    Para(buffer, 2)->SetAttributes(centredAttr);
}

// List formatting is laid on the paragraph beside its style, not made part of it. So the style
// name must survive going into a list and coming out of it, while the indent is the level's plus
// the style's own: 60 + 20 = 80 for the item in Normal.
TEST(AutomaticStyleLists, ItemsKeepTheirStylesWithoutListFormatting)
{
    struct Expected
    {
        std::string style;
        std::string list;
        int level;  // -1: no outline level
        int number; // -1: no bullet number
        int indent; // -1: no left indent
    };
    struct Case
    {
        const char* what;
        std::function<bool(wxAutomaticStylesHelper&)> call;
        // What the call itself returns. A list style the sheet lacks gives false, and the
        // paragraphs are then compared with their starting state.
        bool result;
        std::vector<Expected> paragraphs;
    };
    const wxRichTextRange all(0, 14);
    const std::vector<Case> cases{
        {"numbered from 1",
         [&](wxAutomaticStylesHelper& h) {
             return h.SetListStyle(all, "Numbers", wxRICHTEXT_SETSTYLE_RENUMBER, 1);
         },
         true,
         {{"", "Numbers", 0, 1, 60}, {"Normal", "Numbers", 0, 2, 80}, {"Current + Centre Alignment", "Numbers", 0, 3, 60}}},
        {"on a given level, numbered from 5",
         [&](wxAutomaticStylesHelper& h) {
             // The numbers start at 5 and the items go to level 2, whose indent is 60 * (2 + 1) =
             // 180; the item in Normal stands at 180 + 20 = 200.
             return h.SetListStyle(all, "Numbers", wxRICHTEXT_SETSTYLE_RENUMBER | wxRICHTEXT_SETSTYLE_SPECIFY_LEVEL, 5, 2);
         },
         true,
         {{"", "Numbers", 2, 5, 180}, {"Normal", "Numbers", 2, 6, 200}, {"Current + Centre Alignment", "Numbers", 2, 7, 180}}},
        {"without renumbering no numbers",
         [&](wxAutomaticStylesHelper& h) { return h.SetListStyle(all, "Numbers", 0, 1); },
         true,
         {{"", "Numbers", 0, -1, 60}, {"Normal", "Numbers", 0, -1, 80}, {"Current + Centre Alignment", "Numbers", 0, -1, 60}}},
        {"a list style the sheet lacks changes nothing",
         [&](wxAutomaticStylesHelper& h) { return h.SetListStyle(all, "Nope", wxRICHTEXT_SETSTYLE_RENUMBER, 1); },
         false,
         {{"", "", -1, -1, -1}, {"Normal", "", -1, -1, 20}, {"Current + Centre Alignment", "", -1, -1, -1}}},
        {"taken out of the list again",
         [&](wxAutomaticStylesHelper& h) {
             // The list is cleared only if setting it worked. Afterwards the item in Normal is
             // back at 20, so the level's 60 was taken off and the style's own indent kept.
             return h.SetListStyle(all, "Numbers", wxRICHTEXT_SETSTYLE_RENUMBER, 1) && h.ClearListStyle(all, 0);
         },
         true,
         {{"", "", -1, -1, -1}, {"Normal", "", -1, -1, 20}, {"Current + Centre Alignment", "", -1, -1, -1}}},
        {"an item given an indent keeps list, level and number",
         [&](wxAutomaticStylesHelper& h) {
             // Just the first item gets the indent. It ends at 160, the level's 60 and its own
             // 100, and its style is "Current + Left Indent", with nothing of the list in the
             // name.
             return h.SetListStyle(all, "Numbers", wxRICHTEXT_SETSTYLE_RENUMBER, 1) &&
                    h.SetStyle(wxRichTextRange(0, 4), Indented(100), wxRICHTEXT_SETSTYLE_PARAGRAPHS_ONLY);
         },
         true,
         {{"Current + Left Indent", "Numbers", 0, 1, 160}, {"Normal", "Numbers", 0, 2, 80},
          {"Current + Centre Alignment", "Numbers", 0, 3, 60}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        wxRichTextStyleSheet sheet;
        FillSheet(sheet);
        wxRichTextBuffer buffer;
        ThreeParagraphs(buffer, sheet);
        wxAutomaticStylesHelper helper(&buffer);
        EXPECT_EQ(c.call(helper), c.result);
        for (size_t i = 0; i < c.paragraphs.size(); ++i)
        {
            SCOPED_TRACE(i);
            const wxRichTextAttr& attr = Para(buffer, i)->GetAttributes();
            const Expected& e = c.paragraphs[i];
            EXPECT_EQ(ParaStyle(Para(buffer, i)), e.style);
            EXPECT_EQ(attr.HasListStyleName() ? attr.GetListStyleName().utf8_string() : std::string(), e.list);
            // Level 0 is a real level, so a missing one needs a value of its own: -1. The number
            // and the indent are read the same way.
            EXPECT_EQ(attr.HasOutlineLevel() ? attr.GetOutlineLevel() : -1, e.level);
            EXPECT_EQ(attr.HasBulletNumber() ? attr.GetBulletNumber() : -1, e.number);
            EXPECT_EQ(attr.HasLeftIndent() ? attr.GetLeftIndent() : -1, e.indent);
            // Each list in this table is "Numbers", so one bullet style fits all items; paragraphs
            // outside a list are not checked for it.
            if (!e.list.empty())
                EXPECT_EQ(attr.GetBulletStyle(), wxTEXT_ATTR_BULLET_STYLE_ARABIC | wxTEXT_ATTR_BULLET_STYLE_PERIOD);
        }
        // The plain paragraph, taken out of its list, keeps only the flag of
        // the (now empty) list style name.
        if (std::string(c.what) == "taken out of the list again")
            EXPECT_EQ(Para(buffer, 0)->GetAttributes().GetFlags(), wxTEXT_ATTR_LIST_STYLE_NAME);
        // No automatic style holds list formatting, and none was made for a
        // paragraph with nothing beyond the list.
        for (size_t i = 0; i < sheet.GetParagraphStyleCount(); ++i)
        {
            const wxRichTextAttr& style = sheet.GetParagraphStyle(i)->GetStyle();
            EXPECT_FALSE(style.HasListStyleName() || style.HasBulletStyle() || style.HasBulletNumber() ||
                         style.HasOutlineLevel())
                << sheet.GetParagraphStyle(i)->GetName();
            // "Current" with nothing after it would be an automatic style without any change in
            // it.
            EXPECT_NE(sheet.GetParagraphStyle(i)->GetName(), "Current");
        }
        buffer.SetStyleSheet(nullptr);
    }
}

// Sets up items directly with a list name, level and perhaps a number, runs one call and compares
// levels, numbers and, for outline lists, the joined text. The rule behind the expected values is
// a counter for each level: going deeper and back continues the outer count, while a new outer
// item starts the inner one again at 1.
TEST(AutomaticStyleLists, NumberingFollowsLevels)
{
    struct Case
    {
        const char* what;
        // lists, levels and numbers run in parallel, one entry for each paragraph, and so do the
        // expected values. expectedTexts may be empty, and the bullet text is then not compared.
        std::vector<wxString> lists; // per paragraph, "" for none
        std::vector<int> levels;
        std::vector<int> numbers; // own bullet numbers, -1 for none
        std::function<bool(wxAutomaticStylesHelper&, const wxRichTextRange&)> call;
        std::vector<int> expectedLevels, expectedNumbers;
        std::vector<std::string> expectedTexts; // outline lists only
    };
    const std::vector<Case> cases{
        {"renumbered from 1, one item deeper",
         {"Numbers", "Numbers", "Numbers", "Numbers", "Numbers"},
         {0, 0, 0, 1, 0},
         {-1, -1, -1, -1, -1},
         [](wxAutomaticStylesHelper& h, const wxRichTextRange& r) {
             // The levels 0, 0, 0, 1, 0 give 1, 2, 3, 1, 4: the deeper item has its own count, and
             // the last one goes on from 3.
             return h.NumberList(r, "Numbers", wxRICHTEXT_SETSTYLE_RENUMBER, 1);
         },
         {0, 0, 0, 1, 0},
         {1, 2, 3, 1, 4},
         {}},
        {"outline numbers join the levels",
         {"Outline", "Outline", "Outline", "Outline"},
         {0, 1, 2, 2},
         {-1, -1, -1, -1},
         [](wxAutomaticStylesHelper& h, const wxRichTextRange& r) {
             // The text joins the counters from level 0 down to the item's own, while the bullet
             // number is the last part alone: "1.1.2" has the number 2.
             return h.NumberList(r, "Outline", wxRICHTEXT_SETSTYLE_RENUMBER, 1);
         },
         {0, 1, 2, 2},
         {1, 1, 1, 2},
         {"1", "1.1", "1.1.1", "1.1.2"}},
        {"a second sub-list starts again at 1",
         {"Outline", "Outline", "Outline", "Outline", "Outline"},
         {0, 1, 1, 0, 1},
         {-1, -1, -1, -1, -1},
         [](wxAutomaticStylesHelper& h, const wxRichTextRange& r) {
             // The fourth item takes level 0 to 2, which ends the count below it, so the fifth is
             // "2.1" and not "2.3".
             return h.NumberList(r, "Outline", wxRICHTEXT_SETSTYLE_RENUMBER, 1);
         },
         {0, 1, 1, 0, 1},
         {1, 1, 2, 2, 1},
         {"1", "1.1", "1.2", "2", "2.1"}},
        {"without renumbering own numbers stay and the counters follow them",
         {"Outline", "Outline", "Outline"},
         {0, 0, 0},
         {5, -1, 7},
         [](wxAutomaticStylesHelper& h, const wxRichTextRange& r) {
             // No number is written here, but the text is still worked out. The middle item keeps
             // having no number and shows "6", one after the 5 before it; the third item's own 7
             // is then taken over.
             return h.NumberList(r, "Outline", 0, -1);
         },
         {0, 0, 0},
         {5, -1, 7},
         {"5", "6", "7"}},
        {"renumbered from 3",
         {"Numbers", "Numbers"},
         {0, 0},
         {9, 9},
         [](wxAutomaticStylesHelper& h, const wxRichTextRange& r) {
             // The old numbers 9 and 9 are replaced, since renumbering goes by the start value: 3,
             // then 4.
             return h.NumberList(r, "Numbers", wxRICHTEXT_SETSTYLE_RENUMBER, 3);
         },
         {0, 0},
         {3, 4},
         {}},
        {"promoted by one: level 0 stays, level 1 comes up",
         {"Numbers", "Numbers"},
         {0, 1},
         {-1, -1},
         [](wxAutomaticStylesHelper& h, const wxRichTextRange& r) { return h.PromoteList(1, r, "Numbers", 0); },
         {0, 0},
         {1, 2},
         {}},
        {"demoted far: never below level 9",
         {"Numbers", "Numbers"},
         {0, 3},
         {-1, -1},
         [](wxAutomaticStylesHelper& h, const wxRichTextRange& r) { return h.PromoteList(-20, r, "Numbers", 0); },
         {9, 9},
         {1, 2},
         {}},
        {"an unknown list name numbers by each item's own list; a plain paragraph is left alone",
         {"Numbers", "", "Numbers"},
         {0, -1, 0},
         {-1, -1, -1},
         [](wxAutomaticStylesHelper& h, const wxRichTextRange& r) {
             // Unlike SetListStyle, which returns false for a name the sheet lacks, this call
             // succeeds. The plain paragraph between the items gets no number and does not
             // interrupt the count, so they become 1 and 2.
             return h.NumberList(r, "Nope", wxRICHTEXT_SETSTYLE_RENUMBER, 1);
         },
         {0, -1, 0},
         {1, -1, 2},
         {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        wxRichTextStyleSheet sheet;
        FillSheet(sheet);
        wxRichTextBuffer buffer;
        buffer.SetStyleSheet(&sheet);
        for (size_t i = 0; i < c.lists.size(); ++i)
        {
            // The paragraph is added before the check for a plain one, so that paragraph i always
            // belongs to entry i of the case.
            buffer.AddParagraph(wxString::Format("item %zu", i));
            if (c.lists[i].empty())
                continue;
            wxRichTextAttr attr;
            attr.SetListStyleName(c.lists[i]);
            attr.SetOutlineLevel(c.levels[i]);
            // The indent has to fit the level, as it would after a list was set: level 1 stands at
            // 120. No paragraph style is named here, so nothing is added to it.
            attr.SetLeftIndent(60 * (c.levels[i] + 1), 60);
            attr.SetBulletStyle(c.lists[i] == "Outline" ? wxTEXT_ATTR_BULLET_STYLE_OUTLINE
                                                        : wxTEXT_ATTR_BULLET_STYLE_ARABIC |
                                                              wxTEXT_ATTR_BULLET_STYLE_PERIOD);
            // With -1 the number is left unset, which differs from a number 0: the case without
            // renumbering depends on an item having none.
            if (c.numbers[i] >= 0)
                attr.SetBulletNumber(c.numbers[i]);
            Para(buffer, i)->SetAttributes(attr);
        }
        wxAutomaticStylesHelper helper(&buffer);
        // The buffer's own range ends at its last position, while the helper is given an exclusive
        // end, hence the + 1. Without it the last paragraph's end would lie outside the range.
        EXPECT_TRUE(c.call(helper, wxRichTextRange(0, buffer.GetOwnRange().GetEnd() + 1)));
        for (size_t i = 0; i < c.lists.size(); ++i)
        {
            SCOPED_TRACE(i);
            const wxRichTextAttr& attr = Para(buffer, i)->GetAttributes();
            EXPECT_EQ(attr.HasOutlineLevel() ? attr.GetOutlineLevel() : -1, c.expectedLevels[i]);
            EXPECT_EQ(attr.HasBulletNumber() ? attr.GetBulletNumber() : -1, c.expectedNumbers[i]);
            EXPECT_EQ(attr.GetListStyleName(), c.lists[i]);
            if (!c.expectedTexts.empty())
                EXPECT_EQ(attr.GetBulletText().utf8_string(), c.expectedTexts[i]);
            // The indent must follow a change of level: demoted to level 9, both items stand at
            // 600. Plain paragraphs, with level -1, are left out.
            if (c.expectedLevels[i] >= 0)
                EXPECT_EQ(attr.GetLeftIndent(), 60 * (c.expectedLevels[i] + 1));
        }
        buffer.SetStyleSheet(nullptr);
    }
}

// The range reaches from the item at the position over its neighbours with the same list name and
// stops at another list or at plain text. Unlike the ranges passed to the other calls, the result
// includes its end: 3 to 11 for the three "Numbers" items.
TEST(AutomaticStyleLists, ListRangeSpansNeighboursOfTheSameList)
{
    wxRichTextStyleSheet sheet;
    FillSheet(sheet);
    wxRichTextBuffer buffer;
    buffer.SetStyleSheet(&sheet);
    // "p0" 0-2, "a1" 3-5, "a2" 6-8, "a3" 9-11, "b4" 12-14, "p5" 15-17.
    const char* texts[] = {"p0", "a1", "a2", "a3", "b4", "p5"};
    const char* lists[] = {"", "Numbers", "Numbers", "Numbers", "Outline", ""};
    for (int i = 0; i < 6; ++i)
    {
        buffer.AddParagraph(texts[i]);
        if (*lists[i])
        {
            wxRichTextAttr attr;
            attr.SetListStyleName(lists[i]);
            // One item alone has a number, to show that the numbered result is about the item at
            // the position and not about the whole list: position 7 gives true, 4 and 11 in the
            // same list give false.
            if (i == 2)
                attr.SetBulletNumber(2);
            Para(buffer, i)->SetAttributes(attr);
        }
    }
    wxAutomaticStylesHelper helper(&buffer);
    struct Case
    {
        long position;
        long start, end;
        bool numbered;
    };
    // Position 11 is the end of "a3" and still belongs to it. Position 13 lies in "b4", whose list
    // differs from its neighbour's, so its range is that item alone. Outside a list, at 0 and 16,
    // both ends are -1.
    for (const Case& c : {Case{0, -1, -1, false}, Case{4, 3, 11, false}, Case{7, 3, 11, true}, Case{11, 3, 11, false},
                          Case{13, 12, 14, false}, Case{16, -1, -1, false}})
    {
        SCOPED_TRACE(c.position);
        bool numbered = false;
        const wxRichTextRange range = helper.GetListRange(c.position, numbered);
        EXPECT_EQ(range.GetStart(), c.start);
        EXPECT_EQ(range.GetEnd(), c.end);
        EXPECT_EQ(numbered, c.numbered);
    }
    buffer.SetStyleSheet(nullptr);
}

// Changes the definitions after the text has been given their names, then applies the sheet. What
// is named must take the new look, while what is the text's own, such as the link, list, level and
// number, must stay.
TEST(AutomaticStyleLists, ApplyStyleSheetLaysChangedStylesOverTheText)
{
    wxRichTextStyleSheet sheet;
    FillSheet(sheet);
    wxRichTextBuffer buffer;
    buffer.SetStyleSheet(&sheet);
    buffer.AddParagraph("plain");
    buffer.AddParagraph("normal");
    buffer.AddParagraph("item");
    // Holds the name and nothing else, so the size found later can have come only from the sheet.
    wxRichTextAttr normal;
    normal.SetParagraphStyleName("Normal");
    Para(buffer, 1)->SetAttributes(normal);
    wxRichTextAttr item = normal;
    item.SetListStyleName("Numbers");
    item.SetOutlineLevel(1);
    item.SetBulletNumber(4);
    Para(buffer, 2)->SetAttributes(item);
    wxRichTextAttr emphasisLink = CharacterStyleNamed("Emphasis");
    emphasisLink.SetURL("http://x.org/");
    // Gives the run a character style and a link at once, to see that restyling the one does not
    // lose the other.
    Para(buffer, 1)->GetChildren().GetFirst()->GetData()->SetAttributes(emphasisLink);
    const wxRichTextAttr plainBefore = Para(buffer, 0)->GetAttributes();

    // The sheet changes: Normal becomes 14 pt, Emphasis bold as well.
    wxRichTextAttr bigger = sheet.FindParagraphStyle("Normal")->GetStyle();
    // Changes a copy, which has to be handed back with SetStyle; until then the definition in the
    // sheet still says 10 pt.
    bigger.SetFontPointSize(14);
    sheet.FindParagraphStyle("Normal")->SetStyle(bigger);
    wxRichTextAttr boldItalic = Italic();
    boldItalic.SetFontWeight(wxFONTWEIGHT_BOLD);
    sheet.FindCharacterStyle("Emphasis")->SetStyle(boldItalic);

    // The style for text typed next is named as well, and must follow the sheet to 14 pt like the
    // paragraphs.
    buffer.SetDefaultStyle(ParagraphStyleNamed("Normal"));

    wxAutomaticStylesHelper helper(&buffer);
    EXPECT_TRUE(helper.ApplyStyleSheet(&sheet));
    EXPECT_EQ(buffer.GetDefaultStyle().GetFontSize(), 14);
    EXPECT_EQ(buffer.GetDefaultStyle().GetParagraphStyleName(), "Normal");
    // Names no style, so a new look of Normal must not reach it.
    EXPECT_TRUE(Para(buffer, 0)->GetAttributes() == plainBefore);
    const wxRichTextAttr& n = Para(buffer, 1)->GetAttributes();
    EXPECT_EQ(n.GetFontSize(), 14);
    EXPECT_EQ(n.GetParagraphStyleName(), "Normal");
    const wxRichTextAttr& i = Para(buffer, 2)->GetAttributes();
    EXPECT_EQ(i.GetFontSize(), 14);
    EXPECT_EQ(i.GetListStyleName(), "Numbers");
    EXPECT_EQ(i.GetOutlineLevel(), 1);
    EXPECT_EQ(i.GetBulletNumber(), 4);
    EXPECT_EQ(i.GetLeftIndent(), 120 + 20); // level 1's indent plus Normal's
    const wxRichTextAttr& run = Para(buffer, 1)->GetChildren().GetFirst()->GetData()->GetAttributes();
    EXPECT_EQ(run.GetFontWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(run.GetFontStyle(), wxFONTSTYLE_ITALIC);
    EXPECT_EQ(run.GetURL(), "http://x.org/");

    // Nothing named: nothing restyled.
    wxRichTextBuffer plain;
    plain.SetStyleSheet(&sheet);
    plain.AddParagraph("plain");
    wxAutomaticStylesHelper onPlain(&plain);
    // False here means that nothing was restyled, even though the buffer has a sheet.
    EXPECT_FALSE(onPlain.ApplyStyleSheet());
    plain.SetStyleSheet(nullptr);
    buffer.SetStyleSheet(nullptr);
}

// In the editor: one undo step per change, an event for each new style, the
// selection or the caret's paragraph as the range, and the style for typing.
class AutomaticStylesInEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The sheet is filled before the control gets it, and belongs to the fixture, not to the
        // control.
        FillSheet(m_sheet);
        m_frame = new wxFrame(nullptr, wxID_ANY, "Journal styles");
        m_ctrl = new wxRichTextCtrl(m_frame, wxID_ANY);
        m_ctrl->SetStyleSheet(&m_sheet);
        m_frame->Show();
        m_ctrl->WriteText("plain words");
        m_ctrl->Newline();
        m_ctrl->WriteText("second line");
        // Typing the text left undo steps of its own. With them cleared, the undo label and the
        // undo calls in the tests concern the changes under test alone.
        m_ctrl->GetCommandProcessor()->ClearCommands();
        m_events.Bind(wxEVT_RICHTEXT_STYLESHEET_CHANGED, [this](wxRichTextEvent& event) {
            ++m_sheetEvents;
            m_eventSheet = event.GetNewStyleSheet();
            m_eventId = event.GetId();
        });
        // The buffer passes its events on to handlers added to it, so the test can count them
        // without a handler in the control or the frame.
        m_ctrl->GetBuffer().AddEventHandler(&m_events);
    }
    void TearDown() override
    {
        // The handler and the sheet are members of the fixture, while a frame is deleted some time
        // after Destroy is called. Both are detached first, so that the control is not left
        // pointing at members that are gone.
        m_ctrl->GetBuffer().RemoveEventHandler(&m_events);
        m_ctrl->SetStyleSheet(nullptr);
        m_frame->Destroy();
    }
    wxString CharacterStyleAt(long position)
    {
        wxRichTextAttr attr;
        // Gives the look at a position with paragraph and character formatting combined, which is
        // why the tests can also read a bullet number or a font weight this way.
        m_ctrl->GetStyle(position, attr);
        return attr.GetCharacterStyleName();
    }

    wxRichTextStyleSheet m_sheet;
    wxFrame* m_frame = nullptr;
    wxRichTextCtrl* m_ctrl = nullptr;
    wxEvtHandler m_events;
    // Counts the announcements of a changed sheet. One is expected for a style that is made, none
    // for a style that is reused.
    int m_sheetEvents = 0;
    int m_eventId = 0;
    wxRichTextStyleSheet* m_eventSheet = nullptr;
};

TEST_F(AutomaticStylesInEditor, ChangesAreUndoableAndAnnounced)
{
    wxAutomaticStylesHelper helper(m_ctrl);
    // Takes "words", positions 6 to 10, the end being exclusive. Position 7 then lies inside the
    // change and position 2 outside it.
    m_ctrl->SetSelection(6, 11);
    ASSERT_TRUE(helper.ApplyStyleToSelection(Bold()));
    EXPECT_EQ(CharacterStyleAt(7), "Current + Bold");
    EXPECT_EQ(CharacterStyleAt(2), "");
    EXPECT_EQ(m_sheetEvents, 1);
    EXPECT_EQ(m_eventSheet, &m_sheet);
    EXPECT_EQ(m_eventId, m_ctrl->GetId());
    ASSERT_TRUE(m_ctrl->CanUndo());
    // The menu label may carry its shortcut after a tab, which is cut off so that the name of the
    // step alone is compared.
    EXPECT_EQ(m_ctrl->GetCommandProcessor()->GetUndoMenuLabel().BeforeFirst('\t'), "&Undo Change Style");

    // Same formatting elsewhere: the style is reused, no event.
    m_ctrl->SelectNone();
    // Position 14 lies in the second line, which starts at 12. Without a selection the whole
    // paragraph of the caret is styled, so 12 is bold too, although it is before the caret.
    m_ctrl->SetInsertionPoint(14);
    ASSERT_TRUE(helper.ApplyStyleToSelection(Bold()));
    EXPECT_EQ(CharacterStyleAt(12), "Current + Bold");
    EXPECT_EQ(CharacterStyleAt(2), "");
    EXPECT_EQ(m_sheetEvents, 1);

    // Two changes were made and two calls take them back. Were a change recorded as several steps,
    // one of the positions below would still be bold.
    m_ctrl->Undo();
    m_ctrl->Undo();
    EXPECT_EQ(CharacterStyleAt(7), "");
    EXPECT_EQ(CharacterStyleAt(12), "");
    EXPECT_EQ(m_ctrl->GetValue(), "plain words\nsecond line");

    // A list made in the editor is one step too.
    ASSERT_TRUE(helper.SetListStyle(wxRichTextRange(0, 24), "Numbers",
                                    wxRICHTEXT_SETSTYLE_WITH_UNDO | wxRICHTEXT_SETSTYLE_RENUMBER, 1));
    EXPECT_EQ(m_ctrl->GetCommandProcessor()->GetUndoMenuLabel().BeforeFirst('\t'), "&Undo Change List Style");
    wxRichTextAttr second;
    m_ctrl->GetStyle(14, second);
    // Position 14 is in the second paragraph, and the items are numbered from 1, so its number is
    // 2.
    EXPECT_EQ(second.GetBulletNumber(), 2);
    m_ctrl->Undo();
    wxRichTextAttr after;
    m_ctrl->GetStyle(14, after);
    EXPECT_TRUE(after.GetListStyleName().empty());
}

// The return value does not tell success: it is true when the caret already has the style and
// nothing is left to do, and false both when the style was just set and when a selection made the
// call do nothing.
TEST_F(AutomaticStylesInEditor, DefaultStyleForTyping)
{
    wxAutomaticStylesHelper helper(m_ctrl);
    m_ctrl->SetSelection(0, 5);
    EXPECT_FALSE(helper.SetAndShowDefaultStyle(Bold()));
    // With text selected no style may be made: Emphasis is still the only character style.
    EXPECT_EQ(m_sheet.GetCharacterStyleCount(), 1u);

    m_ctrl->SelectNone();
    m_ctrl->SetInsertionPoint(3);
    EXPECT_FALSE(helper.SetAndShowDefaultStyle(Bold()));
    // The false above came with the work done: the style for typing is set, and one new style was
    // made and announced.
    EXPECT_EQ(m_ctrl->GetDefaultStyleEx().GetCharacterStyleName(), "Current + Bold");
    EXPECT_EQ(m_sheetEvents, 1);
    // Already so at the caret: nothing to do.
    EXPECT_TRUE(helper.SetAndShowDefaultStyle(Bold()));
    EXPECT_EQ(m_sheet.GetCharacterStyleCount(), 2u);
    EXPECT_EQ(m_sheetEvents, 1);

    // Typed at position 3, the letter lands between "pla" and "in". It must carry both the name of
    // the automatic style and its bold weight, not the name alone.
    m_ctrl->WriteText("X");
    EXPECT_EQ(m_ctrl->GetValue(), "plaXin words\nsecond line");
    EXPECT_EQ(CharacterStyleAt(3), "Current + Bold");
    wxRichTextAttr typed;
    m_ctrl->GetStyle(3, typed);
    EXPECT_EQ(typed.GetFontWeight(), wxFONTWEIGHT_BOLD);
}

} // namespace AutomaticStylesEditTestFile
