// The OpenDocument writer's pieces against worked examples of the format's
// markup, computed by hand: escaping, paragraphs, lists, links, bookmarks,
// picture frames and style properties.
#include "AssertRecorder.h"

#include "wx/richtextodt/richtextodt.h"

#include <gtest/gtest.h>
#include <wx/richtext/richtextbuffer.h>
#include <wx/richtext/richtextstyles.h>
#include <wx/sstream.h>
#include <wx/txtstrm.h>

namespace OdtWriterTestFile
{
namespace
{
// The handler with its body and style writers open to the test.
class TestHandler : public wxRichTextODTHandler
{
public:
    using wxRichTextODTHandler::DoSaveFile;
};

// What a writer puts on a text stream.
template <class F>
std::string Written(F write)
{
    wxString out;
    wxStringOutputStream stream(&out);
    wxTextOutputStream text(stream, wxEOL_UNIX);
    write(text);
    text.Flush();
    return std::string(out.utf8_str());
}

struct Buffer
{
    Buffer()
    {
        auto* normal = new wxRichTextParagraphStyleDefinition(wxT("Normal"));
        sheet.AddParagraphStyle(normal);
        buffer.SetStyleSheet(&sheet);
    }
    ~Buffer() { buffer.SetStyleSheet(nullptr); }
    // A paragraph of one run that carries `attr` itself.
    void AddRun(const wxString& text, const wxRichTextAttr& attr)
    {
        buffer.AddParagraph(text);
        auto* para = wxDynamicCast(buffer.GetChildren().GetLast()->GetData(), wxRichTextParagraph);
        para->GetChildren().GetFirst()->GetData()->SetAttributes(attr);
    }
    std::string Content(TestHandler& handler)
    {
        wxString out;
        wxStringOutputStream stream(&out);
        // Link runs with formatting are reported (silently in the program).
        CAssertRecorder asserts;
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
    for (const Case& c : {Case{wxT("a&b"), "a&amp;b"}, Case{wxT("<x>"), "&lt;x&gt;"}, Case{wxT("\"q\""), "&quot;q&quot;"},
                          Case{wxString(wxT("a")) + wxChar(0x0B) + wxT("b"), "ab"},
                          Case{wxString(wxT("a")) + wxChar(0x13) + wxT("b"), "a b"}, Case{wxT("it's"), "it's"}})
        EXPECT_EQ(std::string(wxRichTextODTHandler::EscapeText(c.in).utf8_str()), c.out) << c.in;
    EXPECT_EQ(wxRichTextODTHandler::MakeODTStyleName(wxT("Bullet List 1")), wxT("Bullet_20_List_20_1"));

    wxRichTextODTHandler handler;
    struct Name
    {
        const char* name;
        bool handled;
    };
    for (const Name& n : {Name{"a.odt", true}, Name{"A.ODT", true}, Name{"a.odt.bak", false}, Name{"odt", false},
                          Name{"/x/y.html", false}})
        EXPECT_EQ(handler.CanHandle(n.name), n.handled) << n.name;
    EXPECT_FALSE(handler.CanLoad());
    EXPECT_TRUE(handler.CanSave());
}

TEST(OdtWriter, BodyParagraphsRunsLinksAndBookmarks)
{
    Buffer b;
    b.buffer.AddParagraph(wxT("x"));
    TestHandler handler;
    EXPECT_NE(b.Content(handler).find("<text:p text:style-name=\"Normal\">x</text:p>\n\n"), std::string::npos);

    // A run with a tab, and a link whose address holds "&" and a quote.
    b.buffer.Clear();
    b.buffer.AddParagraph(wxString(wxT("a<b\t")));
    wxRichTextAttr link;
    link.SetURL(wxT("http://h/?a=1&b=\"2\""));
    b.AddRun(wxT("go"), link);
    wxRichTextAttr script;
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
    mark.SetURL(wxT("bookmark:r&d"));
    for (int i = 0; i < 2; ++i)
        b.AddRun(wxT("marked"), mark);
    const std::string marked = b.Content(handler);
    const std::string start = "<text:bookmark-start text:name=\"r&amp;d\"/>\n";
    ASSERT_NE(marked.find(start + "marked<text:bookmark-end text:name=\"r&amp;d\"/>\n</text:p>"), std::string::npos)
        << marked;
    EXPECT_EQ(marked.find("bookmark-start", marked.find(start) + start.size()), std::string::npos) << marked;
    EXPECT_EQ(marked.find("<text:a "), std::string::npos) << marked;
}

TEST(OdtWriter, NestedListsOpenAndClose)
{
    Buffer b;
    auto* list = new wxRichTextListStyleDefinition(wxT("Bullet List"));
    b.sheet.AddListStyle(list);
    for (int level : {0, 1, 0})
    {
        wxRichTextAttr attr;
        attr.SetListStyleName(wxT("Bullet List"));
        attr.SetOutlineLevel(level);
        attr.SetBulletStyle(wxTEXT_ATTR_BULLET_STYLE_STANDARD);
        b.buffer.AddParagraph(wxString::Format(wxT("L%d"), level), &attr);
    }
    b.buffer.AddParagraph(wxT("end"));
    TestHandler handler;
    std::string body = b.Content(handler);
    body = body.substr(body.find("</text:sequence-decls>"));
    auto text = [&](const char* marker) { return body.find(marker); };
    const size_t open = text("<text:list text:style-name=\"Bullet_20_List\">\n<text:list-item>\n");
    const size_t inner = text("<text:list>\n<text:list-item>\n");
    const size_t closeInner = text("</text:list-item>\n</text:list>\n</text:list-item>\n<text:list-item>\n");
    const size_t last = body.rfind(">L0</text:p>");
    const size_t closeOuter = body.rfind("</text:list-item>\n</text:list>\n");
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
    EXPECT_EQ(Written([&](wxTextOutputStream& s) {
                  handler.WriteImageFrame(s, wxT("x"), wxT("Image1"), wxT("Pictures/Image1.png"),
                                          handler.ConvertPixelsToCm(461), handler.ConvertPixelsToCm(0));
              }),
              "<draw:frame draw:style-name=\"fr1\" draw:name=\"Image1\" text:anchor-type=\"char\" draw:z-index=\"0\">\n"
              "<draw:image xlink:href=\"Pictures/Image1.png\" xlink:type=\"simple\" xlink:show=\"embed\" "
              "xlink:actuate=\"onLoad\"/>\n</draw:frame>\n");
    EXPECT_NE(Written([&](wxTextOutputStream& s) {
                  handler.WriteImageFrame(s, wxT("x"), wxT("I"), wxT("P"), handler.ConvertPixelsToCm(461), 1.5);
              }).find(" svg:width=\"12.5cm\" svg:height=\"1.5cm\""),
              std::string::npos);

    struct Indent
    {
        int left, sub;
        const char* expected;
    };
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
        EXPECT_EQ(out.rfind("<style:style style:name=\"Heading_20_1\" style:display-name=\"Heading 1\" "
                            "style:family=\"paragraph\">",
                            0),
                  0u)
            << out;
    }
    wxRichTextParagraphStyleDefinition para(wxT("Normal"));
    wxRichTextAttr pattr;
    pattr.SetLeftIndent(60, 0);
    pattr.SetParagraphSpacingAfter(25);
    pattr.SetAlignment(wxTEXT_ALIGNMENT_CENTRE);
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
    EXPECT_EQ(Written([&](wxTextOutputStream& s) { handler.WriteCharacterStyle(s, &chr); }),
              "<style:style style:name=\"Red\" style:family=\"text\">\n"
              "<style:text-properties fo:font-style=\"italic\" fo:font-weight=\"bold\" fo:font-size=\"12pt\" "
              "fo:color=\"#FF0000\"/>\n</style:style>\n");

    // A font name with markup characters cannot break the declarations.
    wxRichTextStyleSheet sheet;
    auto* odd = new wxRichTextParagraphStyleDefinition(wxT("Odd"));
    wxRichTextAttr fattr;
    fattr.SetFontFaceName(wxT("A&B \"Sans\""));
    odd->SetStyle(fattr);
    sheet.AddParagraphStyle(odd);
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
