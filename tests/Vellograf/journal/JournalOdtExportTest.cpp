// The journal saved through File > Save As as OpenDocument Text, read back by
// readers that are not ours: Python's zipfile and XML parser, and a headless
// LibreOffice that turns the package into plain text.
#include "../mainwin/FrameDocumentFixture.h"
#include "../wx/richtextodt/AssertRecorder.h"
#include "support/LibreOfficeText.h"

#include "journal/FontToolBar.h"
#include "journal/JournalPanel.h"
#include "journal/MyRichTextCtrl.h"
#include "wx/richtextodt/richtextodt.h"
#include "wx/richtextodt/richtextspecial.h"

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/richtext/richtextbuffer.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

namespace JournalOdtExportTestFile
{
namespace
{
namespace fs = std::filesystem;

using test_readers::Capture;

// Checks the package with Python: the first member, its storage and value,
// every member parsed as XML, the manifest against the members, and the link
// and texts as a parser sees them. Prints one finding per line.
const char* const kPackageCheck = R"PY(
import sys, zipfile, xml.dom.minidom as md
def text(n):
    return n.data if n.nodeType == n.TEXT_NODE else "".join(text(c) for c in n.childNodes)
z = zipfile.ZipFile(sys.argv[1])
infos = z.infolist()
print("first", infos[0].filename, infos[0].compress_type, z.read("mimetype").decode())
for i in infos:
    if i.filename.endswith(".xml"):
        md.parseString(z.read(i.filename))
        print("parsed", i.filename)
man = md.parseString(z.read("META-INF/manifest.xml"))
listed = set(e.getAttribute("manifest:full-path") for e in man.getElementsByTagName("manifest:file-entry"))
for i in infos:
    if i.filename not in ("mimetype", "META-INF/manifest.xml"):
        print("listed" if i.filename in listed else "unlisted", i.filename)
content = md.parseString(z.read("content.xml"))
for a in content.getElementsByTagName("text:a"):
    print("href", a.getAttribute("xlink:href"))
for h in content.getElementsByTagName("text:h"):
    print("heading", text(h))
for f in content.getElementsByTagName("draw:image"):
    print("image", f.getAttribute("xlink:href"))
styles = md.parseString(z.read("styles.xml"))
for part in ("header", "footer"):
    for h in styles.getElementsByTagName("style:" + part):
        print(part, text(h).strip(), len(h.getElementsByTagName("text:page-number")),
              len(h.getElementsByTagName("text:page-count")))
)PY";

// The same questions of LibreOffice's own flat document after it read the
// package: header and footer fields, and pictures it found and embedded.
const char* const kFlatCheck = R"PY(
import sys, xml.dom.minidom as md
def text(n):
    return n.data if n.nodeType == n.TEXT_NODE else "".join(text(c) for c in n.childNodes)
d = md.parse(sys.argv[1])
for part in ("header", "footer"):
    for h in d.getElementsByTagName("style:" + part):
        print(part, text(h).strip(), len(h.getElementsByTagName("text:page-number")),
              len(h.getElementsByTagName("text:page-count")))
embedded = [i for i in d.getElementsByTagName("draw:image") if i.getElementsByTagName("office:binary-data")]
print("embedded", len(embedded))
)PY";

// How LibreOffice's flat document lays out each paragraph after it read the
// package: its text, alignment ("start" where no style of the chain of parent styles
// sets it, "left" and "right" as "start" and "end") and left margin in millimetres.
const char* const kParagraphLayout = R"PY(
import sys, xml.dom.minidom as md
def text(n):
    return n.data if n.nodeType == n.TEXT_NODE else "".join(text(c) for c in n.childNodes)
d = md.parse(sys.argv[1])
styles = {}
for s in d.getElementsByTagName("style:style"):
    if s.getAttribute("style:family") != "paragraph":
        continue
    props = s.getElementsByTagName("style:paragraph-properties")
    p = props[0] if props else None
    styles[s.getAttribute("style:name")] = (s.getAttribute("style:parent-style-name"),
        p.getAttribute("fo:text-align") if p else "", p.getAttribute("fo:margin-left") if p else "")
def resolve(name, k):
    seen = set()
    while name and name in styles and name not in seen:
        seen.add(name)
        if styles[name][k]:
            return styles[name][k]
        name = styles[name][0]
    return ""
def mm(length):
    for unit, factor in (("mm", 1.0), ("cm", 10.0), ("in", 25.4), ("pt", 25.4 / 72)):
        if length.endswith(unit):
            return "%.1fmm" % (float(length[:-len(unit)]) * factor)
    return "0.0mm"
align = {"": "start", "left": "start", "right": "end"}
for p in d.getElementsByTagName("text:p"):
    t = text(p).strip()
    if t:
        n = p.getAttribute("text:style-name")
        a = resolve(n, 1)
        print(t + "|" + align.get(a, a) + "|" + mm(resolve(n, 2)))
)PY";

class JournalOdtExport : public CFrameDocumentFixture
{
protected:
    void SetUp() override
    {
        CFrameDocumentFixture::SetUp();
        wxInitAllImageHandlers();
        MakeFrame(wxSize(1000, 700));
        m_journal = dynamic_cast<CJournalPanel*>(m_frame->GetJournal());
        ASSERT_NE(m_journal, nullptr);
        m_frame->LoadDocumentJournal();
    }
    MyRichTextCtrl* Editor() { return m_journal->GetEditor(); }

    // A heading, bold and italic runs, a link whose address holds "&", a
    // 2 x 2 table and a picture, written as a user would through the editor.
    void WriteSampleJournal()
    {
        MyRichTextCtrl* e = Editor();
        e->Clear();
        wxRichTextAttr heading;
        heading.SetOutlineLevel(1);
        heading.SetFontWeight(wxFONTWEIGHT_BOLD);
        heading.SetFontSize(16);
        e->BeginStyle(heading);
        e->WriteText("Protocol & <results>");
        e->EndStyle();
        e->Newline();
        e->WriteText("Plain ");
        e->BeginBold();
        e->WriteText("bold");
        e->EndBold();
        e->WriteText(" and ");
        e->BeginItalic();
        e->WriteText("italic");
        e->EndItalic();
        e->Newline();
        e->BeginURL("https://example.org/q?a=1&b=2");
        e->WriteText("the link");
        e->EndURL();
        e->Newline();
        wxRichTextTable* table = e->WriteTable(2, 2);
        ASSERT_NE(table, nullptr);
        const char* cells[2][2] = {{"a<1", "b"}, {"c", "d&e"}};
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c)
            {
                e->SetFocusObject(table->GetCell(r, c));
                e->WriteText(cells[r][c]);
            }
        e->SetFocusObject(&e->GetBuffer());
        e->MoveEnd();
        e->Newline();
        e->WriteText("After the table");
        wxImage picture(461, 100);
        picture.SetRGB(wxRect(0, 0, 461, 100), 200, 30, 30);
        m_journal->InsertObject(picture);
        wxRichTextAttr outline;
        outline.SetOutlineLevel(1);
        e->GetBuffer().SetStyle(wxRichTextRange(1, 2), outline, wxRICHTEXT_SETSTYLE_PARAGRAPHS_ONLY);
    }

    // The writer the program registered for ".odt", which Save As uses.
    static wxRichTextODTHandler* RegisteredWriter()
    {
        return wxDynamicCast(wxRichTextBuffer::FindHandler(wxT("odt"), wxRICHTEXT_TYPE_ANY), wxRichTextODTHandler);
    }

    // Save As of the journal to `odt`, through the frame.
    void SaveAs(const fs::path& odt)
    {
        m_file_ui.save_path = wxString(odt.string());
        CAssertRecorder asserts;
        ASSERT_TRUE(m_frame->SaveFileAs(true));
    }

    // What a Python check prints about a file.
    std::string RunCheck(const char* check, const std::string& name, const fs::path& file)
    {
        const fs::path script = m_dir.Path() / name;
        std::ofstream(script) << check;
        int status = 0;
        const std::string found =
            Capture("/usr/bin/python3 '" + script.string() + "' '" + file.string() + "'", status);
        EXPECT_EQ(status, 0) << found;
        return found;
    }

    // What the package check finds in the package.
    std::string Findings(const fs::path& odt) { return RunCheck(kPackageCheck, "check.py", odt); }

    // The package converted by a headless LibreOffice to `format` ("txt:Text",
    // "pdf", "fodt"); the converted file's content.
    std::string Converted(const fs::path& odt, const std::string& format, const std::string& ext)
    {
        std::string text, log;
        EXPECT_TRUE(test_readers::ConvertWithLibreOffice(odt, m_dir.Path(), format, ext, text, log)) << log;
        return text;
    }

    // What the flat check finds in LibreOffice's own reading of the package.
    std::string FlatFindings(const fs::path& odt)
    {
        Converted(odt, "fodt", "fodt");
        return RunCheck(kFlatCheck, "flat.py", m_dir.Path() / "converted" / (odt.stem().string() + ".fodt"));
    }

    CJournalPanel* m_journal = nullptr;
};

// Lends a template list or changed options to the registered writer for one
// test, and gives the writer back as the program has it.
class CWriterSetup
{
public:
    explicit CWriterSetup(wxRichTextODTHandler* writer)
        : m_writer(writer)
        , m_options(writer->GetOptions())
    {
    }
    ~CWriterSetup()
    {
        m_writer->SetTemplates(nullptr);
        m_writer->GetOptions() = m_options;
    }
    CWriterSetup(const CWriterSetup&) = delete;
    CWriterSetup& operator=(const CWriterSetup&) = delete;

private:
    wxRichTextODTHandler* m_writer;
    wxRichTextODTOptions m_options;
};

// A kind of special object standing for a chart: the whole paragraph, a
// caption before and after, and the chart's title as body text in between.
class CChartKind : public wxRichTextSpecialObjectTemplate
{
public:
    CChartKind() : wxRichTextSpecialObjectTemplate(wxT("chart")) {}
    int GetExportFlags(wxRichTextSpecialObject&, int format) override { return format == 4 ? 0x38 : 0; }
    bool HasExportOutput(wxRichTextSpecialObject&) override { return true; }
    wxString GetExportStart(wxRichTextSpecialObject& object, int, wxRichTextBuffer* buffer) override
    {
        if (buffer)
            buffer->AddParagraph(object.m_properties.GetPropertyString(wxT("title")));
        return wxT("<text:p text:style-name=\"Normal\">Figure 1</text:p>\n");
    }
    wxString GetExportEnd(wxRichTextSpecialObject&, int) override
    {
        return wxT("<text:p text:style-name=\"Normal\">End of figure</text:p>\n");
    }
};

// Each line in order, each followed by a line end, in `text`.
::testing::AssertionResult LinesInOrder(const std::string& text, std::initializer_list<std::string> lines)
{
    size_t at = 0;
    for (const std::string& line : lines)
    {
        const size_t next = text.find(line + "\n", at);
        if (next == std::string::npos)
            return ::testing::AssertionFailure() << "'" << line << "' not found in order in:\n" << text;
        at = next + line.size();
    }
    return ::testing::AssertionSuccess();
}

TEST_F(JournalOdtExport, SaveAsOdtOpensInIndependentReaders)
{
    EXPECT_TRUE(CMainFrame::GetSaveAsFilter().Contains("*.odt"));
    ASSERT_NO_FATAL_FAILURE(WriteSampleJournal());
    const fs::path odt = m_dir.Path() / "journal.odt";
    // A file already there is replaced, not appended to.
    std::ofstream(odt, std::ios::binary) << "old content";
    // A formatted link run reports (silently, in the program) that its
    // automatic style carries the link.
    ASSERT_NO_FATAL_FAILURE(SaveAs(odt));

    const std::string found = Findings(odt);
    for (const char* line :
         {"first mimetype 0 application/vnd.oasis.opendocument.text\n", "parsed content.xml\n", "parsed styles.xml\n",
          "parsed meta.xml\n", "parsed settings.xml\n", "parsed META-INF/manifest.xml\n", "listed content.xml\n",
          "listed styles.xml\n", "listed meta.xml\n", "listed settings.xml\n",
          "href https://example.org/q?a=1&b=2\n", "heading Protocol & <results>\n"})
        EXPECT_NE(found.find(line), std::string::npos) << "missing: " << line << "in:\n" << found;
    EXPECT_EQ(found.find("unlisted"), std::string::npos) << found;
    // The picture is a member under Pictures/, listed, and the frame points at it.
    const size_t image = found.find("image Pictures/Image");
    ASSERT_NE(image, std::string::npos) << found;
    const std::string member = found.substr(image + 6, found.find('\n', image) - image - 6);
    EXPECT_NE(found.find("listed " + member + "\n"), std::string::npos) << found;

    // LibreOffice opens it and finds the text.
    EXPECT_TRUE(LinesInOrder(Converted(odt, "txt:Text", "txt"),
                             {"Protocol & <results>", "Plain bold and italic", "the link", "a<1", "b", "c", "d&e",
                              "After the table"}));
}

// A kind of special object given to the writer writes its own markup in
// place of the object's paragraph; an object of a kind it does not know
// stays ordinary text, linked only where it names a URL.
TEST_F(JournalOdtExport, SpecialObjectKindsWriteTheirOwnMarkup)
{
    wxRichTextODTHandler* writer = RegisteredWriter();
    ASSERT_NE(writer, nullptr);
    CWriterSetup setup(writer);
    wxRichTextSpecialObjectTemplates kinds;
    kinds.Add(std::make_unique<CChartKind>());
    writer->SetTemplates(&kinds);

    MyRichTextCtrl* e = Editor();
    e->Clear();
    e->WriteText("Before");
    e->Newline();
    e->BeginURL("object:type='chart';title='Blood pressure & heart rate'");
    e->WriteText("[chart]");
    e->EndURL();
    e->Newline();
    e->WriteText("See ");
    e->BeginURL("object:type='gauge';URL='https://example.org/g?a=1&b=2'");
    e->WriteText("the gauge");
    e->EndURL();
    e->WriteText(" and ");
    e->BeginURL("object:type='gauge'");
    e->WriteText("another");
    e->EndURL();
    e->Newline();
    e->WriteText("After");

    const fs::path odt = m_dir.Path() / "special.odt";
    ASSERT_NO_FATAL_FAILURE(SaveAs(odt));
    const std::string found = Findings(odt);
    EXPECT_NE(found.find("parsed content.xml\n"), std::string::npos) << found;
    EXPECT_NE(found.find("href https://example.org/g?a=1&b=2\n"), std::string::npos) << found;
    EXPECT_EQ(found.find("href object:"), std::string::npos) << found;
    const std::string text = Converted(odt, "txt:Text", "txt");
    EXPECT_TRUE(LinesInOrder(text, {"Before", "Figure 1", "Blood pressure & heart rate", "End of figure",
                                    "See the gauge and another", "After"}));
    EXPECT_EQ(text.find("[chart]"), std::string::npos) << text;
}

// A numbered list nested two deep, page breaks before a list item and before
// a plain paragraph, and a header and footer with page fields: the word
// processor numbers the items, starts two new pages and reads the fields.
TEST_F(JournalOdtExport, ListsPageBreaksHeaderAndFooterReachTheWordProcessor)
{
    wxRichTextODTHandler* writer = RegisteredWriter();
    ASSERT_NE(writer, nullptr);
    CWriterSetup setup(writer);
    wxRichTextODTOptions& options = writer->GetOptions();
    options.m_hasHeader = options.m_hasFooter = true;
    options.m_headerText = wxT("Lab & Co: page $PAGENUM$ of $PAGECOUNT$");
    options.m_footerText = wxT("-$PAGENUM$-");
    options.m_headerStyleName = options.m_footerStyleName = wxT("Normal");

    MyRichTextCtrl* e = Editor();
    wxRichTextStyleSheet* sheet = e->GetBuffer().GetStyleSheet();
    ASSERT_NE(sheet, nullptr);
    auto* numbered = new wxRichTextListStyleDefinition(wxT("Steps List"));
    numbered->SetAttributes(0, 60, 60, wxTEXT_ATTR_BULLET_STYLE_ARABIC | wxTEXT_ATTR_BULLET_STYLE_PERIOD);
    numbered->SetAttributes(1, 120, 60, wxTEXT_ATTR_BULLET_STYLE_LETTERS_LOWER | wxTEXT_ATTR_BULLET_STYLE_PARENTHESES);
    sheet->AddListStyle(numbered);

    e->Clear();
    struct Line
    {
        const char* text;
        int level;       // list level, -1 for a plain paragraph
        bool page_break; // a new page starts before it
    };
    const Line lines[] = {{"Intro", -1, false},          {"First step", 0, false}, {"Detail", 1, false},
                          {"Second step", 0, true},      {"Third step", 0, false}, {"Closing", -1, true}};
    // Plain paragraphs first, then their list and page attributes: a new
    // paragraph would take over the list of the one before it.
    std::vector<wxRichTextRange> ranges;
    for (const Line& line : lines)
    {
        if (!ranges.empty())
            e->Newline();
        const long start = e->GetLastPosition();
        e->WriteText(line.text);
        ranges.emplace_back(start, e->GetLastPosition());
    }
    for (size_t i = 0; i < ranges.size(); ++i)
    {
        wxRichTextAttr attr;
        if (lines[i].level >= 0)
        {
            attr.SetListStyleName(wxT("Steps List"));
            attr.SetOutlineLevel(lines[i].level);
            attr.SetBulletStyle(numbered->GetLevelAttributes(lines[i].level)->GetBulletStyle());
        }
        if (lines[i].page_break)
            attr.SetPageBreak(true);
        if (attr.GetFlags() != 0)
            e->GetBuffer().SetStyle(ranges[i], attr, wxRICHTEXT_SETSTYLE_PARAGRAPHS_ONLY);
    }

    const fs::path odt = m_dir.Path() / "steps.odt";
    ASSERT_NO_FATAL_FAILURE(SaveAs(odt));
    const std::string found = Findings(odt);
    EXPECT_NE(found.find("header Lab & Co: page ? of ? 1 1\n"), std::string::npos) << found;
    EXPECT_NE(found.find("footer -?- 1 0\n"), std::string::npos) << found;

    // Numbers as the word processor counts them, each label its prefix, number
    // and suffix (" 1. ", " (a) ") followed by the word processor's own gap.
    EXPECT_TRUE(LinesInOrder(Converted(odt, "txt:Text", "txt"), {"Intro", " 1.  First step", " (a)  Detail",
                                                                 " 2.  Second step", " 3.  Third step", "Closing"}));
    // Its own reading of the header and footer keeps the page fields.
    const std::string flat = FlatFindings(odt);
    EXPECT_NE(flat.find("header Lab & Co: page "), std::string::npos) << flat;
    EXPECT_NE(flat.find(" 1 1\n"), std::string::npos) << flat;
    EXPECT_NE(flat.find("footer -"), std::string::npos) << flat;
    // Three pages: the breaks before "Second step" and before "Closing".
    const std::string pdf = Converted(odt, "pdf", "pdf");
    size_t pages = 0;
    for (size_t at = pdf.find("/Type/Page"); at != std::string::npos; at = pdf.find("/Type/Page", at + 1))
        pages += pdf.compare(at, 11, "/Type/Pages") == 0 ? 0 : 1;
    EXPECT_EQ(pages, 3u);
}

// Pictures are numbered on across saves in one run: the second package's
// pictures carry new names, and every picture of each package is a member,
// listed in its manifest, and found by the word processor.
TEST_F(JournalOdtExport, PicturesNumberedOnAcrossSaves)
{
    MyRichTextCtrl* e = Editor();
    e->Clear();
    e->WriteText("Two pictures");
    for (unsigned char shade : {40, 200})
    {
        wxImage picture(120, 80);
        picture.SetRGB(wxRect(0, 0, 120, 80), shade, 90, 255 - shade);
        m_journal->InsertObject(picture);
    }
    auto pictures = [](const std::string& found) {
        std::vector<int> numbers;
        for (size_t at = found.find("image Pictures/Image"); at != std::string::npos;
             at = found.find("image Pictures/Image", at + 1))
        {
            const std::string member = found.substr(at + 6, found.find('\n', at) - at - 6);
            EXPECT_NE(found.find("listed " + member + "\n"), std::string::npos) << found;
            numbers.push_back(std::atoi(member.c_str() + std::string("Pictures/Image").size()));
        }
        EXPECT_EQ(found.find("unlisted"), std::string::npos) << found;
        return numbers;
    };
    const fs::path first = m_dir.Path() / "first.odt";
    const fs::path second = m_dir.Path() / "second.odt";
    ASSERT_NO_FATAL_FAILURE(SaveAs(first));
    ASSERT_NO_FATAL_FAILURE(SaveAs(second));
    const std::vector<int> a = pictures(Findings(first));
    const std::vector<int> b = pictures(Findings(second));
    ASSERT_EQ(a.size(), 2u);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(a[1], a[0] + 1);
    EXPECT_EQ(b[0], a[1] + 1);
    EXPECT_EQ(b[1], b[0] + 1);
    EXPECT_NE(FlatFindings(second).find("embedded 2\n"), std::string::npos);
}

// A save into a folder that does not exist fails, says so and writes nothing.
TEST_F(JournalOdtExport, FailedSaveReportsFailure)
{
    Editor()->WriteText("note");
    const fs::path odt = m_dir.Path() / "no such folder" / "j.odt";
    EXPECT_EQ(m_journal->SaveJournalFile(wxString(odt.string())), 54);
    EXPECT_FALSE(fs::exists(odt));
}

// Lines centred, right-aligned and indented with the journal's tool bar, as a user
// formats them, keep their layout in the word processor: each paragraph is written
// with a style of its own that adds what it has beyond its named style. The indent:
// the tool bar's step of 100 tenths of a millimetre, 10 mm (LibreOffice: "1cm").
TEST_F(JournalOdtExport, AlignmentAndIndentReachTheWordProcessor)
{
    MyRichTextCtrl* e = Editor();
    auto* tools = wxDynamicCast(m_journal->FindWindow(CJournalPanel::ID_TOOL_BAR), wxFontToolBar);
    ASSERT_NE(tools, nullptr);
    auto press = [tools](int id) {
        wxToolBarToolBase* tool = tools->FindById(id);
        ASSERT_NE(tool, nullptr);
        if (tool->CanBeToggled())
            tools->ToggleTool(id, !tool->IsToggled());
        tools->OnLeftClick(id, tool->IsToggled());
    };
    e->Clear();
    const char* lines[] = {"Left line", "Centred line", "Right line", "Indented line", "Centred and indented"};
    std::vector<long> starts;
    for (const char* line : lines)
    {
        if (!starts.empty())
            e->Newline();
        starts.push_back(e->GetLastPosition());
        e->WriteText(line);
    }
    auto caretIn = [&](int line) {
        e->SelectNone();
        e->SetInsertionPoint(starts[static_cast<size_t>(line)] + 2);
    };
    caretIn(1);
    press(wxFontToolBar::ID_ALIGN_CENTER);
    caretIn(2);
    press(wxFontToolBar::ID_ALIGN_RIGHT);
    caretIn(3);
    press(wxFontToolBar::ID_INDENT_MORE);
    caretIn(4);
    press(wxFontToolBar::ID_ALIGN_CENTER);
    press(wxFontToolBar::ID_INDENT_MORE);
    auto alignmentOf = [&](int line) {
        return e->GetBuffer().GetParagraphAtPosition(starts[static_cast<size_t>(line)] + 2)->GetAttributes().GetAlignment();
    };
    ASSERT_EQ(alignmentOf(1), wxTEXT_ALIGNMENT_CENTRE);

    const fs::path odt = m_dir.Path() / "layout.odt";
    ASSERT_NO_FATAL_FAILURE(SaveAs(odt));
    Converted(odt, "fodt", "fodt");
    const std::string layout = RunCheck(kParagraphLayout, "layout.py", m_dir.Path() / "converted" / "layout.fodt");
    std::istringstream read(layout);
    std::map<std::string, std::string> found;
    for (std::string line; std::getline(read, line);)
        found[line.substr(0, line.find('|'))] = line.substr(line.find('|') + 1);
    const std::pair<const char*, const char*> expected[] = {
        {"Left line", "start|0.0mm"},           {"Centred line", "center|0.0mm"}, {"Right line", "end|0.0mm"},
        {"Indented line", "start|10.0mm"}, {"Centred and indented", "center|10.0mm"},
    };
    for (const auto& [line, wanted] : expected)
    {
        ASSERT_TRUE(found.count(line)) << line << " not in:\n" << layout;
        EXPECT_EQ(found[line], wanted) << line;
    }
    // Saving changed nothing the user sees.
    EXPECT_EQ(alignmentOf(1), wxTEXT_ALIGNMENT_CENTRE);
    EXPECT_EQ(alignmentOf(2), wxTEXT_ALIGNMENT_RIGHT);
}
}   // namespace
}   // namespace JournalOdtExportTestFile
