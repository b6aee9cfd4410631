// The journal's HTML writer on small buffers built here: whole pages compared
// byte for byte with pages worked out by hand (CR LF line ends, UTF-8 with a
// declared charset), the picture modes, and hostile link and font texts.
#include "wx/richtexthtml_kym.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/richtext/richtextbuffer.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace JournalHtmlWriterTestFile
{
namespace
{
// HEAD, FONT and TAIL are the parts the expected pages share. FONT comes once for the whole page
// and again inside each paragraph; TAIL closes the outer one. Its blank before the closing bracket
// counts, since pages are compared byte for byte.
const std::string HEAD = "<html><head><meta charset=\"UTF-8\"></head><body>\r\n";
const std::string FONT = "<font face=\"Arial\" size=\"2\" >";
const std::string TAIL = "</font></body></html>\r\n";

// Runs the writer into memory and returns exactly the bytes it produced. A failed save is recorded
// but does not stop the test, so the comparison that follows still shows what was written.
std::string Save(kymRichTextHTMLHandler& writer, wxRichTextBuffer& buffer)
{
    wxMemoryOutputStream stream;
    EXPECT_TRUE(writer.SaveFile(&buffer, stream));
    std::string bytes(stream.GetLength(), '\0');
    stream.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

// A buffer whose basic style is 10-point Arial with no colour.
void MakeBuffer(wxRichTextBuffer& buffer)
{
    // These two settings are what FONT spells out: the face Arial, and 10 points as HTML size 2.
    // Changing either changes the expected pages.
    wxRichTextAttr basic;
    basic.SetFontFaceName(wxT("Arial"));
    basic.SetFontSize(10);
    buffer.SetBasicStyle(basic);
}

// A style without any attribute set is passed as null, so the paragraph keeps the buffer's basic
// style. The buffer owns the paragraph after AppendChild; the returned pointer is for adding runs
// and must not be deleted.
wxRichTextParagraph* AddParagraph(wxRichTextBuffer& buffer, const wxString& text,
                                  wxRichTextAttr para_style = wxRichTextAttr())
{
    auto* para = new wxRichTextParagraph(text, &buffer, para_style.GetFlags() ? &para_style : nullptr);
    buffer.AppendChild(para);
    return para;
}

// Adds a run after whatever the paragraph already holds, and the paragraph then owns it. The style
// is taken by value, so a caller may change its copy and use it for the next run.
void AddRun(wxRichTextParagraph* para, const wxString& text, wxRichTextAttr style)
{
    auto* run = new wxRichTextPlainText(text, para, &style);
    para->AppendChild(run);
}

// Encodes a small one-colour picture as PNG. The PNG image handler must be registered before this
// is called.
wxRichTextImageBlock PngBlock()
{
    wxImage image(4, 3);
    image.SetRGB(wxRect(0, 0, 4, 3), 200, 30, 30);
    wxRichTextImageBlock block;
    EXPECT_TRUE(block.MakeImageBlockDefaultQuality(image, wxBITMAP_TYPE_PNG));
    return block;
}

// One page test: build fills a buffer that already has the basic style, flags go to the writer,
// and expected is the complete output.
struct PageCase
{
    const char* name;
    std::function<void(wxRichTextBuffer&)> build;
    int flags;
    std::string expected;
};
}   // namespace

// Pages worked out by hand from the buffer each case builds.
TEST(JournalHtmlWriterTest, PagesAreWrittenByteForByte)
{
    // The opening tag of a paragraph with no alignment of its own.
    const std::string P = "<p align=\"left\">";
    const std::vector<PageCase> cases = {
        {"one paragraph with a less-than sign",
         [](wxRichTextBuffer& b) { AddParagraph(b, wxT("a<b")); }, 0,
         HEAD + FONT + P + FONT + "a&lt;b</font></p>\r\n\r\n" + TAIL},
        {"no paragraphs", [](wxRichTextBuffer&) {}, 0, HEAD + FONT + TAIL},
        {"one empty paragraph", [](wxRichTextBuffer& b) { AddParagraph(b, wxEmptyString); }, 0,
         HEAD + FONT + P + FONT + "</font></p>\r\n\r\n" + TAIL},
        {"no header and footer", [](wxRichTextBuffer& b) { AddParagraph(b, wxT("x")); }, 0x0080,
         FONT + P + FONT + "x</font></p>\r\n\r\n</font>\r\n"},
        {"72 and 101 point bold runs",
         [](wxRichTextBuffer& b) {
             // Both sizes must come out as 7, the largest HTML font size, so a size beyond the
             // scale is capped. The runs set no face, and none is written for them.
             auto* para = AddParagraph(b, wxEmptyString);
             wxRichTextAttr big;
             big.SetFontSize(72);
             big.SetFontWeight(wxFONTWEIGHT_BOLD);
             AddRun(para, wxT("big"), big);
             big.SetFontSize(101);
             AddRun(para, wxT("huge"), big);
         },
         0,
         HEAD + FONT + P + FONT + "<font  size=\"7\" ><b>big</b></font><font  size=\"7\" ><b>huge</b></font></font></p>\r\n\r\n" +
             TAIL},
        {"nested numbered lists",
         [](wxRichTextBuffer& b) {
             // The step from 60 to 120 opens a second list inside the first item. Going back to 60
             // closes only the inner list and adds an item to the outer one.
             for (int indent : {60, 120, 60})
             {
                 wxRichTextAttr item;
                 item.SetLeftIndent(indent);
                 item.SetBulletStyle(wxTEXT_ATTR_BULLET_STYLE_ARABIC | wxTEXT_ATTR_BULLET_STYLE_PERIOD);
                 AddParagraph(b, wxString::Format(wxT("n%d"), indent), item);
             }
             // A paragraph without a bullet ends the list: the outer list is closed before this
             // paragraph's own tag.
             AddParagraph(b, wxT("after"));
         },
         0,
         HEAD + FONT + "<p>\r\n<ol type=\"1\"><li> " + FONT + "n60</font>\r\n" + "<p>\r\n<ol type=\"1\"><li> " + FONT +
             "n120</font>\r\n" + "</ol><li> " + FONT + "n60</font>\r\n" + "</ol>" + P + FONT +
             "after</font></p>\r\n\r\n" + TAIL},
        {"hanging indent as a table",
         [](wxRichTextBuffer& b) {
             // Indents are in tenths of a millimetre and the second value is relative to the
             // first: the first line starts at 10 mm and the others at 5 mm. Without CSS the page
             // imitates this with an empty table column and no-break spaces.
             wxRichTextAttr indented;
             indented.SetLeftIndent(100, -50);
             AddParagraph(b, wxT("x"), indented);
         },
         0,
         HEAD + FONT + P +
             "<table border=0 cellpadding=0 cellspacing=0><tr><td width=\"12\"></td><td>&nbsp;&nbsp;&nbsp;" + FONT +
             "x</font></td></tr></table></p>\r\n\r\n" + TAIL},
        {"hanging indent as CSS",
         [](wxRichTextBuffer& b) {
             // The same paragraph as in the table case. The margin is that of the later lines, 100
             // - 50 = 50 tenths or 5.00 mm, and the first line goes 50 tenths further, again 5.00
             // mm.
             wxRichTextAttr indented;
             indented.SetLeftIndent(100, -50);
             AddParagraph(b, wxT("x"), indented);
         },
         0x1000,
         HEAD + FONT + "<p align=\"left\" style=\"margin-left: 5.00mm; text-indent: 5.00mm; \">" + FONT +
             "x</font></p>\r\n\r\n" + TAIL},
        {"run colours",
         [](wxRichTextBuffer& b) {
             // Two colours share one style attribute with a semicolon between them; a background
             // alone has no separator.
             auto* para = AddParagraph(b, wxEmptyString);
             wxRichTextAttr both;
             both.SetTextColour(wxColour(255, 0, 0));
             both.SetBackgroundColour(wxColour(255, 255, 0));
             AddRun(para, wxT("both"), both);
             wxRichTextAttr back;
             back.SetBackgroundColour(wxColour(255, 255, 0));
             AddRun(para, wxT("back"), back);
         },
         0,
         HEAD + FONT + P + FONT + "<font  style=\"color: #FF0000;background-color: #FFFF00\" >both</font>" +
             "<font  style=\"background-color: #FFFF00\" >back</font></font></p>\r\n\r\n" + TAIL},
        {"2 x 2 table",
         [](wxRichTextBuffer& b) {
             auto* para = AddParagraph(b, wxEmptyString);
             auto* table = new wxRichTextTable(para);
             table->CreateTable(2, 2);
             // Cells are numbered 1 to 4 row by row, so the expected rows read 1 2 and 3 4. The
             // paragraph takes over the table once it is filled.
             for (int i = 0; i < 4; ++i)
             {
                 table->GetCell(i / 2, i % 2)->Clear();
                 table->GetCell(i / 2, i % 2)->AddParagraph(wxString::Format(wxT("%d"), i + 1));
             }
             para->AppendChild(table);
         },
         0,
         HEAD + FONT + P + FONT +
             "<table border='1'><tr><td>1</td><td>2</td></tr>\r\n<tr><td>3</td><td>4</td></tr>\r\n</table></font>\r\n" +
             "</font></p>\r\n\r\n" + TAIL},
        {"link with ampersand, script link, hostile face",
         [](wxRichTextBuffer& b) {
             auto* para = AddParagraph(b, wxEmptyString);
             wxRichTextAttr link;
             // The ampersand and the quotes must be written as entities, or the first quote would
             // end the href attribute early.
             link.SetURL(wxT("http://lab.example/q?a=1&b=\"2\""));
             AddRun(para, wxT("ok"), link);
             wxRichTextAttr script;
             // Browsers strip the leading blank, drop the tab and ignore case, so this still reads
             // as a javascript: address. The text js must appear with no anchor around it.
             script.SetURL(wxT(" Java\tScript:alert(1)"));
             AddRun(para, wxT("js"), script);
             wxRichTextAttr face;
             // The quote inside the face name must become an entity, so that the rest stays part
             // of the face value and does not turn into an attribute of its own.
             face.SetFontFaceName(wxT("F\" onmouseover=\"x"));
             AddRun(para, wxT("f"), face);
         },
         0,
         HEAD + FONT + P + FONT + "<a href=\"http://lab.example/q?a=1&amp;b=&quot;2&quot;\">ok</a>js" +
             "<font  face=\"F&quot; onmouseover=&quot;x\" >f</font></font></p>\r\n\r\n" + TAIL},
        {"UTF-8 text and capitals",
         [](wxRichTextBuffer& b) {
             auto* para = AddParagraph(b, wxEmptyString);
             // Accented letters go out as their UTF-8 bytes, not as entities. In these literals a
             // hex escape runs on over any following hex digit; the t and the blank end it here.
             AddRun(para, wxString::FromUTF8("\xc3\xa9t\xc3\xa9"), wxRichTextAttr());
             wxRichTextAttr caps;
             // The effect needs both its value and its flag set to count. The stored text stays
             // lower case, and the writer has to turn mv into MV.
             caps.SetTextEffects(wxTEXT_ATTR_EFFECT_CAPITALS);
             caps.SetTextEffectFlags(wxTEXT_ATTR_EFFECT_CAPITALS);
             AddRun(para, wxT(" mv"), caps);
         },
         0, HEAD + FONT + P + FONT + "\xc3\xa9t\xc3\xa9 MV</font></p>\r\n\r\n" + TAIL},
    };
    // Each case gets a new buffer and a new writer, so no flags, lists or styles carry over from
    // the one before.
    for (const PageCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        wxRichTextBuffer buffer;
        MakeBuffer(buffer);
        c.build(buffer);
        kymRichTextHTMLHandler writer;
        writer.SetFlags(c.flags);
        EXPECT_EQ(Save(writer, buffer), c.expected);
    }
}

// A page written in another character set declares that set and holds its bytes.
TEST(JournalHtmlWriterTest, DeclaredCharsetMatchesTheBytes)
{
    wxRichTextBuffer buffer;
    MakeBuffer(buffer);
    // The letter is two bytes in this source but the single byte E9 in ISO-8859-1, so finding that
    // byte shows the text was converted and not just relabelled.
    AddParagraph(buffer, wxString::FromUTF8("\xc3\xa9"));
    kymRichTextHTMLHandler writer;
    writer.SetEncoding(wxT("ISO-8859-1"));
    const std::string page = Save(writer, buffer);
    // 52 is the length of the expected text up to the body tag, without the line end; it changes
    // with the length of the charset name.
    EXPECT_EQ(page.substr(0, 52), "<html><head><meta charset=\"ISO-8859-1\"></head><body>");
    EXPECT_NE(page.find(FONT + "\xe9</font>"), std::string::npos);
}

// Standard base64 (RFC 4648's test vectors) and the picture modes.
TEST(JournalHtmlWriterTest, PicturesInEachMode)
{
    // The lengths cover each kind of padding: one byte left over gives two signs, two bytes give
    // one, full groups of three give none. For "f", 0x66 splits into 25 and 32, which are Z and g,
    // followed by two padding signs.
    const std::vector<std::pair<std::string, std::string>> vectors = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"foobar", "Zm9vYmFy"}};
    for (const auto& [plain, coded] : vectors)
        EXPECT_EQ(kymRichTextHTMLHandler::Base64Encode(reinterpret_cast<const unsigned char*>(plain.data()),
                                                       plain.size()),
                  coded)
            << plain;

    // Needed before PngBlock, which cannot encode without the PNG handler.
    wxInitAllImageHandlers();
    wxRichTextBuffer buffer;
    MakeBuffer(buffer);
    auto* para = AddParagraph(buffer, wxEmptyString);
    para->AppendChild(new wxRichTextImage(PngBlock(), para));
    // A picture with a type but no data, placed after the real one. Each mode must still write an
    // image tag for it, with an empty or question mark address.
    wxRichTextImageBlock empty;
    empty.SetImageType(wxBITMAP_TYPE_PNG);
    para->AppendChild(new wxRichTextImage(empty, para));

    // Embedded: every PNG begins with the bytes that base64 writes as iVBORw0KGgo.
    {
        kymRichTextHTMLHandler writer;
        // Embedded pictures need no file name, so the shared counter must stand still.
        const int counter = kymRichTextHTMLHandler::GetImageCounter();
        const std::string page = Save(writer, buffer);
        EXPECT_NE(page.find("<img src=\"data:image/png;base64,iVBORw0KGgo"), std::string::npos);
        EXPECT_NE(page.find("<img src=\"data:image/png;base64,\" />"), std::string::npos);
        EXPECT_EQ(kymRichTextHTMLHandler::GetImageCounter(), counter);
    }
    // Memory file system.
    {
        kymRichTextHTMLHandler writer;
        writer.SetFlags(0x0010);
        const int n = kymRichTextHTMLHandler::GetImageCounter();
        const std::string page = Save(writer, buffer);
        EXPECT_NE(page.find(wxString::Format("<img src=\"memory:image%d.png\" /><img src=\"memory:?\" />", n).ToStdString()),
                  std::string::npos)
            << page;
        // Only the picture with data was stored, so there is one location to delete, not two.
        ASSERT_EQ(writer.GetTemporaryImageLocations().size(), 1u);
        EXPECT_TRUE(writer.DeleteTemporaryImages());
    }
    // Files, in a folder whose name needs escaping in the URL; a second save
    // goes on numbering.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("html writer pics " + std::to_string(::getpid()));
    // The folder has to exist already, because the writer does not create it, as the last step of
    // this test shows.
    std::filesystem::create_directories(folder);
    kymRichTextHTMLHandler writer;
    writer.SetFlags(0x0020);
    writer.SetImageFolder(wxString(folder.string()));
    for (int save = 0; save < 2; ++save)
    {
        const int n = kymRichTextHTMLHandler::GetImageCounter();
        const std::string page = Save(writer, buffer);
        std::string url = "file://" + folder.string() + "/image" + std::to_string(n) + ".png";
        // The replacement contains no blank, so the search ends. Only the URL is escaped; the file
        // on disk keeps the blanks in its folder name.
        for (size_t at = url.find(' '); at != std::string::npos; at = url.find(' '))
            url.replace(at, 1, "%20");
        EXPECT_NE(page.find("<img src=\"" + url + "\" /><img src=\"file:?\" />"), std::string::npos) << page;
        const auto file = folder / ("image" + std::to_string(n) + ".png");
        ASSERT_TRUE(std::filesystem::exists(file));
        std::ifstream in(file, std::ios::binary);
        // Eight bytes are the length of the PNG signature, which shows that a real picture was
        // written and not just a file name.
        std::string head(8, '\0');
        in.read(head.data(), 8);
        EXPECT_EQ(head, "\x89PNG\r\n\x1a\n");
        // The empty picture uses up a number although it gets no file: starting from 3, this save
        // writes image3.png and the next one image5.png.
        EXPECT_EQ(kymRichTextHTMLHandler::GetImageCounter(), n + 2);
    }
    // A folder that is not there: the page is reported as not written.
    writer.SetImageFolder(wxString((folder / "missing").string()));
    wxMemoryOutputStream stream;
    {
        // Keeps the expected error out of the log until the end of this block.
        wxLogNull quiet;
        EXPECT_FALSE(writer.SaveFile(&buffer, stream));
    }
    std::filesystem::remove_all(folder);
}

// The extension is compared as a whole and without regard to case: HTM passes, while xhtml does
// not, although it ends in html. The handler writes pages but does not load them.
TEST(JournalHtmlWriterTest, HandlesHtmlNamesOnly)
{
    kymRichTextHTMLHandler writer;
    for (const char* name : {"Notes.HTM", "a.html"})
        EXPECT_TRUE(writer.CanHandle(name)) << name;
    for (const char* name : {"a.xhtml", "a.txt"})
        EXPECT_FALSE(writer.CanHandle(name)) << name;
    EXPECT_TRUE(writer.CanSave());
    EXPECT_FALSE(writer.CanLoad());
    // Creation by name works only while the class is registered with the toolkit's run-time class
    // information; otherwise the result is null. The default constructor must supply name,
    // extension and type. The caller owns the object, hence the delete below.
    auto* made = wxDynamicCast(wxCreateDynamicObject(wxT("kymRichTextHTMLHandler")), kymRichTextHTMLHandler);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetName(), "HTML");
    EXPECT_EQ(made->GetExtension(), "html");
    EXPECT_EQ(made->GetType(), wxRICHTEXT_TYPE_HTML);
    delete made;
}
}   // namespace JournalHtmlWriterTestFile
