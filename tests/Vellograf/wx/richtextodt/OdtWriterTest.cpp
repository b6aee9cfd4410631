// The OpenDocument writer's pieces against worked examples of the format's
// markup, computed by hand: escaping, paragraphs, lists, links, bookmarks,
// picture frames and style properties.
#include "AssertRecorder.h"

#include "wx/richtextodt/richtextodt.h"
#include "wx/richtextodt/richtextspecial.h"

#include <gtest/gtest.h>
#include <wx/richtext/richtextbuffer.h>
#include <wx/richtext/richtextstyles.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/sstream.h>
#include <wx/txtstrm.h>

#include <memory>
#include <string>
#include <vector>

namespace OdtWriterTestFile
{
namespace
{
// The handler with its body and style writers open to the test.
class TestHandler : public wxRichTextODTHandler
{
public:
    using wxRichTextODTHandler::DoSaveFile;
    // Sets the folder member inherited from the handler directly, so a test can call DoSaveFile on
    // its own and still decide where picture files go.
    void SetPicturesFolder(const wxString& folder) { m_picturesDir = folder; }
};

// What a writer puts on a text stream.
template <class F>
std::string Written(F write)
{
    // The string is declared before the two streams that write into it, so it outlives both of
    // them.
    wxString out;
    wxStringOutputStream stream(&out);
    // The Unix line end mode keeps every line end a bare newline on any platform, which the
    // expected texts rely on.
    wxTextOutputStream text(stream, wxEOL_UNIX);
    write(text);
    // The text stream has to be flushed before the string is read, because both streams are still
    // open when the return value is built.
    text.Flush();
    // The result is UTF-8 bytes, so an expected text can spell a character as its byte escapes and
    // be compared byte for byte.
    return std::string(out.utf8_str());
}

// A rich text buffer together with the style sheet it uses. The sheet is a plain member that the
// buffer merely points at, so the destructor detaches it before either one is destroyed. The tests
// rely on the one paragraph style added here: paragraphs without a style of their own are expected
// under the style name Normal.
struct Buffer
{
    Buffer()
    {
        auto* normal = new wxRichTextParagraphStyleDefinition(wxT("Normal"));
        // The sheet takes ownership of the definition, so nothing here deletes it.
        sheet.AddParagraphStyle(normal);
        buffer.SetStyleSheet(&sheet);
    }
    ~Buffer() { buffer.SetStyleSheet(nullptr); }
    // A paragraph of one run that carries `attr` itself.
    void AddRun(const wxString& text, const wxRichTextAttr& attr)
    {
        buffer.AddParagraph(text);
        // AddParagraph appends at the end, so the last child of the buffer is the paragraph just
        // made, and its first child is the run holding the text.
        auto* para = wxDynamicCast(buffer.GetChildren().GetLast()->GetData(), wxRichTextParagraph);
        // The attributes go on the run and not on the paragraph. Links, bookmarks and object texts
        // are properties of a run here, while the list test passes its attributes to AddParagraph
        // because they belong to the paragraph.
        para->GetChildren().GetFirst()->GetData()->SetAttributes(attr);
    }
    // Writes the whole content document and returns it as UTF-8. The handler comes from the
    // caller, so a test can give it templates first, or save several times with the same handler,
    // as the body test does three times.
    std::string Content(TestHandler& handler)
    {
        wxString out;
        wxStringOutputStream stream(&out);
        // Link runs with formatting are reported (silently in the program).
        CAssertRecorder asserts;
        // The result is not looked at here. The picture test calls DoSaveFile itself because there
        // the return value is what matters.
        handler.DoSaveFile(&buffer, stream);
        return std::string(out.utf8_str());
    }
    wxRichTextStyleSheet sheet;
    wxRichTextBuffer buffer;
};

TEST(OdtWriter, EscapingAndCanHandle)
{
    struct Case
    {
        wxString in;
        const char* out;
    };
    // Besides the markup characters, two control characters are covered: 0x0B disappears, so a and
    // b end up adjacent, while 0x13 turns into a blank. The apostrophe passes through unchanged.
    for (const Case& c : {Case{wxT("a&b"), "a&amp;b"}, Case{wxT("<x>"), "&lt;x&gt;"}, Case{wxT("\"q\""), "&quot;q&quot;"},
                          Case{wxString(wxT("a")) + wxChar(0x0B) + wxT("b"), "ab"},
                          Case{wxString(wxT("a")) + wxChar(0x13) + wxT("b"), "a b"}, Case{wxT("it's"), "it's"}})
        EXPECT_EQ(std::string(wxRichTextODTHandler::EscapeText(c.in).utf8_str()), c.out) << c.in;
    // A blank is not allowed in an XML style name, so it is written as its hexadecimal code
    // between underscores. The two blanks in the name give two such groups, and the digit 1 stays
    // as it is.
    EXPECT_EQ(wxRichTextODTHandler::MakeODTStyleName(wxT("Bullet List 1")), wxT("Bullet_20_List_20_1"));

    wxRichTextODTHandler handler;
    struct Name
    {
        const char* name;
        bool handled;
    };
    // The last extension decides, whatever its case. A second extension after odt is refused, and
    // so is a bare name odt, which has no extension at all.
    for (const Name& n : {Name{"a.odt", true}, Name{"A.ODT", true}, Name{"a.odt.bak", false}, Name{"odt", false},
                          Name{"/x/y.html", false}})
        EXPECT_EQ(handler.CanHandle(n.name), n.handled) << n.name;
    // The handler is write-only: it reports that it can save but not load.
    EXPECT_FALSE(handler.CanLoad());
    EXPECT_TRUE(handler.CanSave());
}

TEST(OdtWriter, BodyParagraphsRunsLinksAndBookmarks)
{
    Buffer b;
    b.buffer.AddParagraph(wxT("x"));
    TestHandler handler;
    // Content returns the complete document with its declarations, so the test searches for the
    // paragraph instead of comparing the whole text.
    EXPECT_NE(b.Content(handler).find("<text:p text:style-name=\"Normal\">x</text:p>\n\n"), std::string::npos);

    // A run with a tab, and a link whose address holds "&" and a quote.
    b.buffer.Clear();
    // The less-than sign has to come out escaped and the tab as an element of its own, since a raw
    // tab in the text would count as ordinary white space in the format.
    b.buffer.AddParagraph(wxString(wxT("a<b\t")));
    wxRichTextAttr link;
    // The address goes into a quoted attribute, so its ampersand and both of its quotes must be
    // escaped, or the attribute would end early.
    link.SetURL(wxT("http://h/?a=1&b=\"2\""));
    b.AddRun(wxT("go"), link);
    wxRichTextAttr script;
    // An address of this scheme is expected to produce no link element. The run's text is kept as
    // plain text of its paragraph, and the scheme must not turn up anywhere in the document.
    script.SetURL(wxT("javascript:alert(1)"));
    b.AddRun(wxT("bad"), script);
    const std::string body = b.Content(handler);
    EXPECT_NE(body.find(">a&lt;b<text:tab/></text:p>"), std::string::npos) << body;
    EXPECT_NE(body.find("<text:a xlink:type=\"simple\" xlink:href=\"http://h/?a=1&amp;b=&quot;2&quot;\">go</text:a>"),
              std::string::npos)
        << body;
    EXPECT_EQ(body.find("javascript:"), std::string::npos) << body;
    EXPECT_NE(body.find(">bad</text:p>"), std::string::npos) << body;

    // A bookmark covers the stretch that carries it and is started once per document.
    b.buffer.Clear();
    wxRichTextAttr mark;
    // The prefix marks the run as the place a link can lead to, not as a link. What follows the
    // prefix is the bookmark's name, and it is escaped like other attribute values.
    mark.SetURL(wxT("bookmark:r&d"));
    // Two paragraphs carry the same mark. The first opens and closes the bookmark; the second must
    // not open it again, because a bookmark name has to be unique in a document.
    for (int i = 0; i < 2; ++i)
        b.AddRun(wxT("marked"), mark);
    const std::string marked = b.Content(handler);
    const std::string start = "<text:bookmark-start text:name=\"r&amp;d\"/>\n";
    // This has to stop the test on failure: the next check adds the length of the start tag to its
    // position, which makes no sense when it was not found.
    ASSERT_NE(marked.find(start + "marked<text:bookmark-end text:name=\"r&amp;d\"/>\n</text:p>"), std::string::npos)
        << marked;
    // The search begins just behind the first start tag, so any hit would be a second one.
    EXPECT_EQ(marked.find("bookmark-start", marked.find(start) + start.size()), std::string::npos) << marked;
    EXPECT_EQ(marked.find("<text:a "), std::string::npos) << marked;
}

// A kind of special object whose export answers are set by the test: the
// flags, whether it writes texts, and a paragraph it puts into the buffer it
// is offered.
class ScriptedKind : public wxRichTextSpecialObjectTemplate
{
public:
    // The name is what the template list looks up for the type property of an object, so a kind
    // named gauge is not found for an object of type chart.
    ScriptedKind(const wxString& name, int flags, bool output, const wxString& inner)
        : wxRichTextSpecialObjectTemplate(name)
        , m_flags(flags)
        , m_output(output)
        , m_inner(inner)
    {
    }
    // Records each format it is asked about, so the test can check afterwards what the writer
    // passed.
    int GetExportFlags(wxRichTextSpecialObject&, int format) override
    {
        m_formats.push_back(format);
        return m_flags;
    }
    bool HasExportOutput(wxRichTextSpecialObject&) override { return m_output; }
    // A null buffer means the writer offers no place for body text. When there is one and the case
    // has an inner text, the paragraph is added to it, and the writer is expected to put it
    // between the start and end texts. The returned markup repeats the object's property v, which
    // shows that the parsed object reached the template.
    wxString GetExportStart(wxRichTextSpecialObject& object, int, wxRichTextBuffer* buffer) override
    {
        if (buffer && !m_inner.empty())
            buffer->AddParagraph(m_inner);
        return wxT("<S v=\"") + object.m_properties.GetPropertyString(wxT("v")) + wxT("\"/>");
    }
    wxString GetExportEnd(wxRichTextSpecialObject&, int) override { return wxT("<E/>"); }

    // Flag bits as the cases exercise them: with 0x08 the ordinary run is left out, with 0x10
    // added the whole paragraph goes if the object is alone in it, and with 0x20 added the text
    // put into the offered buffer is written as body text.
    int m_flags;
    bool m_output;
    wxString m_inner;
    // Stays empty when the template is never asked, as in the cases without a matching kind.
    std::vector<int> m_formats;
};

// The body of the content document, from the end of its declarations on.
std::string Body(const std::string& content)
{
    const std::string mark = "</text:sequence-decls>\n";
    const size_t at = content.find(mark);
    // Without the mark the whole document is returned, so the comparison fails with the full text
    // in its message rather than with an empty one.
    return at == std::string::npos ? content : content.substr(at + mark.size());
}

TEST(OdtWriter, SpecialObjectTemplatesWriteTheirOwnMarkup)
{
    // One object text serves the whole table: type selects the template, v shows up in the
    // template's start text, and URL is the target of the ordinary link when no template takes
    // over.
    const wxString chart = wxT("object:type='chart';v='7';URL='a.htm'");
    struct Case
    {
        const char* what;
        bool templates;   // the handler has the template list
        const char* kind; // name of the one template in it
        // Returned unchanged by the template, see ScriptedKind.
        int flags;
        // False means the template has nothing to write, so neither the start nor the end text may
        // appear.
        bool output;
        const char* inner; // paragraph the template writes into the offered buffer
        // Decides whether a request to replace the paragraph can be met. With other text beside
        // the object the paragraph has to stay, or that text would be lost.
        bool alone;        // the object is its paragraph's only content
        const char* body;  // expected body, worked out by hand from the writer's rules
    };
    // Neighbouring cases differ in few inputs. For example, 0x18 on a lone object leaves the start
    // and end texts without a paragraph around them, while the same flags after the text x keep
    // the paragraph and replace the run. With 0x28 beside other text, the open paragraph is closed
    // before the inner paragraph and a new one is opened for the end text, because paragraphs
    // cannot be nested.
    const Case cases[] = {
        {"no template list: an ordinary link to the object's URL", false, "chart", 0x18, true, "", true,
         "<text:p text:style-name=\"Normal\"><text:a xlink:type=\"simple\" xlink:href=\"a.htm\">C</text:a>"
         "</text:p>\n\n"},
        {"no template of the object's kind", true, "gauge", 0x18, true, "", true,
         "<text:p text:style-name=\"Normal\"><text:a xlink:type=\"simple\" xlink:href=\"a.htm\">C</text:a>"
         "</text:p>\n\n"},
        {"texts around the ordinary run", true, "chart", 0, true, "", false,
         "<text:p text:style-name=\"Normal\">x <S v=\"7\"/><E/><text:a xlink:type=\"simple\" xlink:href=\"a.htm\">C"
         "</text:a></text:p>\n\n"},
        {"the run replaced", true, "chart", 0x08, true, "", false,
         "<text:p text:style-name=\"Normal\">x <S v=\"7\"/><E/></text:p>\n\n"},
        {"the run dropped without output", true, "chart", 0x08, false, "", false,
         "<text:p text:style-name=\"Normal\">x </text:p>\n\n"},
        {"the whole paragraph", true, "chart", 0x18, true, "", true, "<S v=\"7\"/><E/>\n"},
        {"not alone: the paragraph stays", true, "chart", 0x18, true, "", false,
         "<text:p text:style-name=\"Normal\">x <S v=\"7\"/><E/></text:p>\n\n"},
        {"the whole paragraph with body text", true, "chart", 0x38, true, "inner <1>", true,
         "<S v=\"7\"/><text:p text:style-name=\"Normal\">inner &lt;1&gt;</text:p>\n\n<E/>\n"},
        {"body text inside a paragraph closes and reopens it", true, "chart", 0x28, true, "inner", false,
         "<text:p text:style-name=\"Normal\">x <S v=\"7\"/></text:p>\n<text:p text:style-name=\"Normal\">inner"
         "</text:p>\n\n<text:p text:style-name=\"Normal\"><E/></text:p>\n\n"},
        {"an empty offered buffer writes no body", true, "chart", 0x38, true, "", true, "<S v=\"7\"/><E/>\n"},
    };
    for (const Case& c : cases)
    {
        // A fresh buffer, template list and handler for every case, so no state carries over from
        // one row to the next.
        Buffer b;
        wxRichTextAttr link;
        link.SetURL(chart);
        if (c.alone)
            b.AddRun(wxT("C"), link);
        else
        {
            b.buffer.AddParagraph(wxT("x "));
            auto* para = wxDynamicCast(b.buffer.GetChildren().GetLast()->GetData(), wxRichTextParagraph);
            // The object's run joins the paragraph that already holds the text x and a blank.
            // AddRun cannot be used here, since it would start a new paragraph and leave the
            // object alone in it.
            auto* run = new wxRichTextPlainText(wxT("C"), para, &link);
            // The paragraph takes ownership of the run.
            para->AppendChild(run);
        }
        // Declared before the handler, which is given a pointer to it, so the list is still alive
        // for as long as the handler is.
        wxRichTextSpecialObjectTemplates templates;
        auto kind = std::make_unique<ScriptedKind>(c.kind, c.flags, c.output, c.inner);
        // Taken before the ownership moves into the list. It stays valid until the end of the loop
        // body, where the list is destroyed.
        ScriptedKind* asked = kind.get();
        templates.Add(std::move(kind));
        TestHandler handler;
        if (c.templates)
            handler.SetTemplates(&templates);
        // The rest of the document is compared in full, closing tags included, so extra output
        // after the object would be noticed as well.
        EXPECT_EQ(Body(b.Content(handler)), std::string(c.body) + "\n</office:text>\n</office:body>\n"
                                                                  "</office:document-content>\n")
            << c.what;
        // For the cases that never reach the template this loop has nothing to check.
        for (int format : asked->m_formats)
            EXPECT_EQ(format, 4) << c.what;
        // The buffer keeps its own style sheet; the one lent to the template's buffer went back.
        EXPECT_EQ(b.buffer.GetStyleSheet(), &b.sheet) << c.what;
    }

    // An object text that does not parse is written as text without a link.
    Buffer b;
    wxRichTextAttr broken;
    // There is no property name in front of the equals sign, so the text is not a valid object
    // although it has the right prefix.
    broken.SetURL(wxT("object:=x'"));
    b.AddRun(wxT("B"), broken);
    wxRichTextSpecialObjectTemplates templates;
    templates.Add(std::make_unique<ScriptedKind>(wxT("chart"), 0x18, true, wxT("")));
    TestHandler handler;
    handler.SetTemplates(&templates);
    EXPECT_NE(Body(b.Content(handler)).find("<text:p text:style-name=\"Normal\">B</text:p>"), std::string::npos);
}

TEST(OdtWriter, ListStylesGiveTenLevels)
{
    wxRichTextListStyleDefinition def(wxT("Steps List"));
    wxRichTextAttr own;
    // Two section signs as the bullet text of the definition itself. Level 5 below expects exactly
    // one of them, although that level sets x: the character comes from the definition's own
    // style, and just the first one is used.
    own.SetBulletText(wxString::FromUTF8("\xC2\xA7\xC2\xA7"));
    def.SetStyle(own);
    // Levels count from 0 here and from 1 in the markup. Indents are tenths of a millimetre, so 60
    // gives 6mm. The first becomes the space before the label and the second the label's minimum
    // width.
    def.SetAttributes(0, 60, 60, wxTEXT_ATTR_BULLET_STYLE_ARABIC | wxTEXT_ATTR_BULLET_STYLE_PERIOD);
    // 127 is 12.7 mm and is written as 13mm with two significant digits. The second indent is 0,
    // and the label width is then left out.
    def.SetAttributes(1, 127, 0, wxTEXT_ATTR_BULLET_STYLE_LETTERS_LOWER | wxTEXT_ATTR_BULLET_STYLE_PARENTHESES);
    wxRichTextAttr roman;
    roman.SetBulletStyle(wxTEXT_ATTR_BULLET_STYLE_ROMAN_UPPER | wxTEXT_ATTR_BULLET_STYLE_RIGHT_PARENTHESIS);
    // Attributes without any indent: this level must be written without the element for level
    // properties, in contrast to the seventh, whose indent is set to 0 and written as 0mm.
    def.SetLevelAttributes(2, roman);
    // A standard bullet comes out as the round bullet character in the default symbol font. 63
    // becomes 6.3mm, which fits into two digits.
    def.SetAttributes(3, 63, 0, wxTEXT_ATTR_BULLET_STYLE_STANDARD, wxT("standard/circle"));
    wxRichTextAttr symbol;
    symbol.SetBulletStyle(wxTEXT_ATTR_BULLET_STYLE_SYMBOL);
    symbol.SetBulletText(wxT("x"));
    // A bullet font named by the level replaces the default symbol font in the output.
    symbol.SetBulletFont(wxT("Symbol Font"));
    def.SetLevelAttributes(4, symbol);
    wxRichTextAttr bitmap;
    // A picture bullet has no counterpart in this writer's list levels and is written as an
    // asterisk. Levels 9 and 10, which are not set at all, get the same.
    bitmap.SetBulletStyle(wxTEXT_ATTR_BULLET_STYLE_BITMAP);
    def.SetLevelAttributes(5, bitmap);
    def.SetAttributes(6, 0, 0, wxTEXT_ATTR_BULLET_STYLE_ROMAN_LOWER | wxTEXT_ATTR_BULLET_STYLE_PERIOD);
    // 1000 is 100 mm, three digits where two are significant, which is the case where a general
    // number format would switch to an exponent. 5 gives 0.5mm.
    def.SetAttributes(7, 1000, 5, wxTEXT_ATTR_BULLET_STYLE_LETTERS_UPPER);

    // Worked by hand from the list-style rules: prefix a space (and "(" with
    // parentheses), suffix "." with a period, ")" with either parenthesis,
    // then a space; indents in millimetres to two significant digits, never
    // in exponent form (a length the format does not know).
    const char* numberStart = "<text:list-level-style-number text:level=\"";
    const char* bulletStart = "<text:list-level-style-bullet text:level=\"";
    const std::string starBats = "  <style:text-properties style:font-name=\"StarBats\"/>\n";
    const std::string expected =
        std::string("<text:list-style style:name=\"Steps_20_List\" style:display-name=\"Steps List\">\n") +
        numberStart +
        "1\" text:style-name=\"Numbering_20_Symbols\" style:num-prefix=\" \" style:num-suffix=\". \" "
        "style:num-format=\"1\">\n<style:list-level-properties text:space-before=\"6mm\" "
        "text:min-label-width=\"6mm\"/>\n</text:list-level-style-number>\n" +
        numberStart +
        "2\" text:style-name=\"Numbering_20_Symbols\" style:num-prefix=\" (\" style:num-suffix=\") \" "
        "style:num-format=\"a\">\n<style:list-level-properties text:space-before=\"13mm\"/>\n"
        "</text:list-level-style-number>\n" +
        numberStart +
        "3\" text:style-name=\"Numbering_20_Symbols\" style:num-prefix=\" \" style:num-suffix=\") \" "
        "style:num-format=\"I\">\n</text:list-level-style-number>\n" +
        bulletStart +
        "4\" text:style-name=\"Bullet_20_Symbols\" style:num-prefix=\" \" style:num-suffix=\" \" "
        "text:bullet-char=\"\xE2\x80\xA2\">\n" +
        starBats + "<style:list-level-properties text:space-before=\"6.3mm\"/>\n</text:list-level-style-bullet>\n" +
        bulletStart +
        "5\" text:style-name=\"Bullet_20_Symbols\" style:num-prefix=\" \" style:num-suffix=\" \" "
        "text:bullet-char=\"\xC2\xA7\">\n  <style:text-properties style:font-name=\"Symbol Font\"/>\n"
        "</text:list-level-style-bullet>\n" +
        bulletStart + "6\" text:style-name=\"Bullet_20_Symbols\" style:num-prefix=\" \" style:num-suffix=\" \" " +
        "text:bullet-char=\"*\">\n" + starBats + "</text:list-level-style-bullet>\n" + numberStart +
        "7\" text:style-name=\"Numbering_20_Symbols\" style:num-prefix=\" \" style:num-suffix=\". \" "
        "style:num-format=\"i\">\n<style:list-level-properties text:space-before=\"0mm\"/>\n"
        "</text:list-level-style-number>\n" +
        numberStart +
        "8\" text:style-name=\"Numbering_20_Symbols\" style:num-prefix=\" \" style:num-suffix=\" \" "
        "style:num-format=\"A\">\n<style:list-level-properties text:space-before=\"100mm\" "
        "text:min-label-width=\"0.5mm\"/>\n</text:list-level-style-number>\n" +
        bulletStart + "9\" text:style-name=\"Bullet_20_Symbols\" style:num-prefix=\" \" style:num-suffix=\" \" " +
        "text:bullet-char=\"*\">\n" + starBats + "</text:list-level-style-bullet>\n" + bulletStart +
        "10\" text:style-name=\"Bullet_20_Symbols\" style:num-prefix=\" \" style:num-suffix=\" \" " +
        "text:bullet-char=\"*\">\n" + starBats + "</text:list-level-style-bullet>\n</text:list-style>\n";
    wxRichTextODTHandler handler;
    // The comparison covers the complete text, so the order of the levels, the attributes and the
    // line breaks is fixed too.
    EXPECT_EQ(Written([&](wxTextOutputStream& s) { handler.WriteListStyle(s, &def); }), expected);
}

// styles.xml's page layout and master page for header, footer and margin options.
TEST(OdtWriter, HeaderFooterAndMargins)
{
    // The part of the layout line that does not depend on the margins. Each case that checks the
    // line appends its own margins, as whole lines are compared.
    const std::string layout = "   <style:page-layout-properties fo:page-width=\"20.999cm\" fo:page-height=\"29.699cm\" "
                               "style:num-format=\"1\" style:print-orientation=\"portrait\" ";
    const std::string pageNumber = "<text:page-number text:select-page=\"current\">?</text:page-number>";
    const std::string pageCount = "<text:page-count>?</text:page-count>";
    struct Case
    {
        const char* what;
        bool header, footer, custom;
        // Each entry is searched with a line break on both sides, so its indentation and its end
        // count as well.
        std::vector<std::string> present; // whole lines
        // Pieces match anywhere. The piece style:header, for example, rules out both the header's
        // style in the page layout and the header itself in the master page.
        std::vector<std::string> absent;  // pieces
    };
    const Case cases[] = {
        {"defaults",
         false,
         false,
         false,
         {layout + "fo:margin-top=\"2cm\" fo:margin-bottom=\"2cm\" fo:margin-left=\"2cm\" fo:margin-right=\"2cm\" "
                   "style:footnote-max-height=\"0cm\">",
          "  <style:master-page style:name=\"Standard\" style:page-layout-name=\"pm1\">", "  </style:master-page>"},
         {"style:header", "style:footer"}},
        {"header and footer with page fields",
         true,
         true,
         false,
         {"   <style:header-style>", "    <style:properties fo:min-height=\"0cm\" fo:margin-bottom=\"0.499cm\"/>",
          "   </style:header-style>", "   <style:footer-style>",
          "    <style:properties fo:min-height=\"0cm\" fo:margin-top=\"0.499cm\"/>", "   </style:footer-style>",
          "   <style:header>",
          "    <text:p text:style-name=\"Page_20_Top\">Lab &amp; Co &lt;1&gt;: " + pageNumber + " of " + pageCount +
              "</text:p>",
          "   </style:header>", "   <style:footer>",
          "    <text:p text:style-name=\"Normal\">" + pageNumber + pageNumber + " $PAGE</text:p>", "   </style:footer>"},
         {"$PAGENUM$", "$PAGECOUNT$"}},
        {"footer only, custom margins",
         false,
         true,
         true,
         {layout + "fo:margin-top=\"20mm\" fo:margin-bottom=\"25mm\" fo:margin-left=\"30mm\" fo:margin-right=\"15mm\" "
                   "style:footnote-max-height=\"0cm\">",
          "   <style:footer>"},
         {"style:header"}},
    };
    // This creates the file as well as the name. Every case writes over it, and it is removed
    // after the loop.
    const wxString path = wxFileName::CreateTempFileName(wxT("vgf-styles-"));
    ASSERT_FALSE(path.empty());
    for (const Case& c : cases)
    {
        wxRichTextODTOptions options;
        options.m_hasHeader = c.header;
        options.m_hasFooter = c.footer;
        // The texts and the margins below are filled in for all cases, even where the switches are
        // off. The defaults case thereby shows that the switches decide and not the mere presence
        // of values.
        options.m_headerText = wxT("Lab & Co <1>: $PAGENUM$ of $PAGECOUNT$");
        // Two adjacent fields must give two page number elements, while the unfinished marker at
        // the end has no closing dollar sign and stays ordinary text.
        options.m_footerText = wxT("$PAGENUM$$PAGENUM$ $PAGE");
        options.m_headerStyleName = wxT("Page Top");
        options.m_footerStyleName = wxT("Normal");
        options.m_customMargins = c.custom;
        // Whole millimetres: 20 here is written as 20mm when custom margins are on, and the fixed
        // 2cm is used otherwise.
        options.m_topMargin = 20;
        options.m_bottomMargin = 25;
        options.m_leftMargin = 30;
        options.m_rightMargin = 15;
        Buffer b;
        wxRichTextODTHandler handler;
        ASSERT_TRUE(handler.WriteStyles(path, &b.sheet, options, true));
        wxFFile file(path, wxT("rb"));
        wxString text;
        ASSERT_TRUE(file.ReadAll(&text, wxConvUTF8));
        // The leading line break lets the very first line of the file match the same pattern as
        // the others.
        const std::string styles = "\n" + std::string(text.utf8_str());
        for (const std::string& line : c.present)
            EXPECT_NE(styles.find("\n" + line + "\n"), std::string::npos) << c.what << ": " << line << "\n" << styles;
        for (const std::string& piece : c.absent)
            EXPECT_EQ(styles.find(piece), std::string::npos) << c.what << ": " << piece;
    }
    wxRemoveFile(path);
}

// A picture that cannot be written fails the content instead of leaving a
// frame that points at a missing member.
TEST(OdtWriter, UnwritablePictureFailsTheContent)
{
    // Image handlers are global to the program and owned by wxImage, so one is registered only if
    // no earlier test has done so.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    Buffer b;
    b.buffer.AddParagraph(wxT("x"));
    wxImage picture(4, 3);
    b.buffer.AddImage(picture);
    TestHandler handler;
    // The folder does not exist, so the picture's file cannot be created there and the save has to
    // report failure.
    handler.SetPicturesFolder(wxT("/nonexistent-vgf-folder/Pictures"));
    wxString out;
    wxStringOutputStream stream(&out);
    CAssertRecorder asserts;
    // Keeps the log messages about the failing file out of the test's output until the end of the
    // scope.
    wxLogNull quiet;
    EXPECT_FALSE(handler.DoSaveFile(&b.buffer, stream));
    // The list of image files must not name a picture that was never written.
    EXPECT_TRUE(handler.GetImageFiles().empty());
}

TEST(OdtWriter, NestedListsOpenAndClose)
{
    Buffer b;
    auto* list = new wxRichTextListStyleDefinition(wxT("Bullet List"));
    b.sheet.AddListStyle(list);
    // The levels go down and up again: the second paragraph opens a list inside the first item,
    // and the third closes it and starts a new item in the outer list.
    for (int level : {0, 1, 0})
    {
        wxRichTextAttr attr;
        attr.SetListStyleName(wxT("Bullet List"));
        // The outline level is what gives the depth in the list, with 0 as the outermost.
        attr.SetOutlineLevel(level);
        attr.SetBulletStyle(wxTEXT_ATTR_BULLET_STYLE_STANDARD);
        b.buffer.AddParagraph(wxString::Format(wxT("L%d"), level), &attr);
    }
    // A paragraph outside the list, so the writer has to close the outer list before it and not
    // merely at the end of the document.
    b.buffer.AddParagraph(wxT("end"));
    TestHandler handler;
    std::string body = b.Content(handler);
    // Cuts off the declarations, so the searches below see the body alone.
    body = body.substr(body.find("</text:sequence-decls>"));
    auto text = [&](const char* marker) { return body.find(marker); };
    const size_t open = text("<text:list text:style-name=\"Bullet_20_List\">\n<text:list-item>\n");
    // The inner list is written without a style name, which also keeps this text from matching the
    // outer list's opening tag.
    const size_t inner = text("<text:list>\n<text:list-item>\n");
    // Leaving the inner level takes four steps in this order: close the inner item, the inner list
    // and the outer item that holds it, then open the next outer item.
    const size_t closeInner = text("</text:list-item>\n</text:list>\n</text:list-item>\n<text:list-item>\n");
    // Searched from the end, because the text L0 occurs twice and the second one is wanted.
    const size_t last = body.rfind(">L0</text:p>");
    const size_t closeOuter = body.rfind("</text:list-item>\n</text:list>\n");
    // A position that was not found is the largest possible number and would satisfy some of the
    // comparisons below, so these must stop the test.
    ASSERT_NE(open, std::string::npos) << body;
    ASSERT_NE(inner, std::string::npos) << body;
    ASSERT_NE(closeInner, std::string::npos) << body;
    EXPECT_LT(open, text(">L0<"));
    EXPECT_LT(text(">L0<"), inner);
    EXPECT_LT(inner, text(">L1<"));
    EXPECT_LT(text(">L1<"), closeInner);
    EXPECT_LT(closeInner, last);
    EXPECT_LT(last, closeOuter);
    EXPECT_LT(closeOuter, text(">end<"));
}

TEST(OdtWriter, FramesAndStyleProperties)
{
    wxRichTextODTHandler handler;
    // The height is 0, so the size is not known in full, and the frame is written with neither
    // width nor height.
    EXPECT_EQ(Written([&](wxTextOutputStream& s) {
                  handler.WriteImageFrame(s, wxT("x"), wxT("Image1"), wxT("Pictures/Image1.png"),
                                          handler.ConvertPixelsToCm(461), handler.ConvertPixelsToCm(0));
              }),
              "<draw:frame draw:style-name=\"fr1\" draw:name=\"Image1\" text:anchor-type=\"char\" draw:z-index=\"0\">\n"
              "<draw:image xlink:href=\"Pictures/Image1.png\" xlink:type=\"simple\" xlink:show=\"embed\" "
              "xlink:actuate=\"onLoad\"/>\n</draw:frame>\n");
    // With both sizes above 0 they are written in centimetres.
    EXPECT_NE(Written([&](wxTextOutputStream& s) {
                  handler.WriteImageFrame(s, wxT("x"), wxT("I"), wxT("P"), handler.ConvertPixelsToCm(461), 1.5);
              }).find(" svg:width=\"12.5cm\" svg:height=\"1.5cm\""),
              std::string::npos);

    struct Indent
    {
        int left, sub;
        const char* expected;
    };
    // In wx the first line starts at the left indent and the other lines at left plus sub indent.
    // The format wants the margin of the other lines and the first line's offset from it. So 0 and
    // 60 give a margin of 6 mm and an offset of -6 mm, while 60 and -60 give 0 and 6. 65 shows the
    // loss of the half millimetre.
    for (const Indent& c : {Indent{65, 0, " fo:margin-left=\"6mm\" fo:text-indent=\"0mm\""},
                            Indent{0, 60, " fo:margin-left=\"6mm\" fo:text-indent=\"-6mm\""},
                            Indent{60, -60, " fo:margin-left=\"0mm\" fo:text-indent=\"6mm\""}})
    {
        wxRichTextParagraphStyleDefinition def(wxT("Heading 1"));
        wxRichTextAttr attr;
        attr.SetLeftIndent(c.left, c.sub);
        def.SetStyle(attr);
        const std::string out = Written([&](wxTextOutputStream& s) { handler.WriteParagraphStyle(s, &def, false); });
        EXPECT_NE(out.find(std::string("<style:paragraph-properties") + c.expected + "/>"), std::string::npos) << out;
        // Searching backwards from position 0 can match only there, so this tests that the output
        // starts with the text.
        EXPECT_EQ(out.rfind("<style:style style:name=\"Heading_20_1\" style:display-name=\"Heading 1\" "
                            "style:family=\"paragraph\">",
                            0),
                  0u)
            << out;
    }
    wxRichTextParagraphStyleDefinition para(wxT("Normal"));
    wxRichTextAttr pattr;
    pattr.SetLeftIndent(60, 0);
    // 25 tenths of a millimetre come out as 2mm, without the half, as with the indents.
    pattr.SetParagraphSpacingAfter(25);
    pattr.SetAlignment(wxTEXT_ALIGNMENT_CENTRE);
    // Line spacing is in tenths of a line, so 15 is one and a half lines or 150%.
    pattr.SetLineSpacing(15);
    para.SetStyle(pattr);
    EXPECT_NE(Written([&](wxTextOutputStream& s) { handler.WriteParagraphStyle(s, &para, false); })
                  .find("<style:paragraph-properties fo:margin-left=\"6mm\" fo:text-indent=\"0mm\" "
                        "fo:margin-bottom=\"2mm\" fo:line-height=\"150%\" fo:text-align=\"center\"/>"),
              std::string::npos);

    wxRichTextCharacterStyleDefinition chr(wxT("Red"));
    wxRichTextAttr cattr;
    cattr.SetFontWeight(wxFONTWEIGHT_BOLD);
    cattr.SetFontStyle(wxFONTSTYLE_ITALIC);
    cattr.SetFontSize(12);
    cattr.SetTextColour(*wxRED);
    chr.SetStyle(cattr);
    // A name without blanks is the same in both forms, and the expected text has no display name.
    EXPECT_EQ(Written([&](wxTextOutputStream& s) { handler.WriteCharacterStyle(s, &chr); }),
              "<style:style style:name=\"Red\" style:family=\"text\">\n"
              "<style:text-properties fo:font-style=\"italic\" fo:font-weight=\"bold\" fo:font-size=\"12pt\" "
              "fo:color=\"#FF0000\"/>\n</style:style>\n");

    // A font name with markup characters cannot break the declarations.
    wxRichTextStyleSheet sheet;
    auto* odd = new wxRichTextParagraphStyleDefinition(wxT("Odd"));
    wxRichTextAttr fattr;
    // The name needs escaping twice over: its ampersand and quotes, and also the apostrophes the
    // writer puts around the family name inside the attribute.
    fattr.SetFontFaceName(wxT("A&B \"Sans\""));
    odd->SetStyle(fattr);
    sheet.AddParagraphStyle(odd);
    // A style that names no font adds no empty entry. Arial in the expected list is named by
    // neither of the two styles.
    sheet.AddParagraphStyle(new wxRichTextParagraphStyleDefinition(wxT("Plain")));
    EXPECT_EQ(Written([&](wxTextOutputStream& s) { handler.WriteFontFaceDecls(s, &sheet); }),
              " <office:font-face-decls>\n"
              "  <style:font-face style:name=\"StarBats\" svg:font-family=\"StarBats\" style:font-charset=\"x-symbol\"/>\n"
              "  <style:font-face style:name=\"A&amp;B &quot;Sans&quot;\" fo:font-family=\"&apos;A&amp;B "
              "&quot;Sans&quot;&apos;\" svg:font-family=\"&apos;A&amp;B &quot;Sans&quot;&apos;\"/>\n"
              "  <style:font-face style:name=\"Arial\" fo:font-family=\"&apos;Arial&apos;\" "
              "svg:font-family=\"&apos;Arial&apos;\"/>\n"
              " </office:font-face-decls>\n");
}
}   // namespace
}   // namespace OdtWriterTestFile
