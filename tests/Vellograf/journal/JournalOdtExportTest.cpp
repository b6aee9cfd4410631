// The journal saved through File > Save As as OpenDocument Text, read back by
// readers that are not ours: Python's zipfile and XML parser, and a headless
// LibreOffice that turns the package into plain text.
#include "../mainwin/FrameDocumentFixture.h"
#include "../wx/richtextodt/AssertRecorder.h"
#include "support/LibreOfficeText.h"

#include "journal/JournalPanel.h"
#include "journal/MyRichTextCtrl.h"

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/richtext/richtextbuffer.h>

#include <filesystem>
#include <fstream>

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
    def text(n):
        return n.data if n.nodeType == n.TEXT_NODE else "".join(text(c) for c in n.childNodes)
    print("heading", text(h))
for f in content.getElementsByTagName("draw:image"):
    print("image", f.getAttribute("xlink:href"))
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

    CJournalPanel* m_journal = nullptr;
};

TEST_F(JournalOdtExport, SaveAsOdtOpensInIndependentReaders)
{
    EXPECT_TRUE(CMainFrame::GetSaveAsFilter().Contains("*.odt"));
    ASSERT_NO_FATAL_FAILURE(WriteSampleJournal());
    const fs::path odt = m_dir.Path() / "journal.odt";
    // A file already there is replaced, not appended to.
    std::ofstream(odt, std::ios::binary) << "old content";
    m_file_ui.save_path = wxString(odt.string());
    {
        // A formatted link run reports (silently, in the program) that its
        // automatic style carries the link.
        CAssertRecorder asserts;
        ASSERT_TRUE(m_frame->SaveFileAs(true));
    }

    const fs::path script = m_dir.Path() / "check.py";
    std::ofstream(script) << kPackageCheck;
    int status = 0;
    const std::string found = Capture("/usr/bin/python3 '" + script.string() + "' '" + odt.string() + "'", status);
    ASSERT_EQ(status, 0) << found;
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
    std::string text, log;
    ASSERT_TRUE(test_readers::ConvertToTextWithLibreOffice(odt, m_dir.Path(), text, log)) << log;
    const std::string expected_lines[] = {"Protocol & <results>", "Plain bold and italic", "the link", "a<1",
                                          "b", "c", "d&e", "After the table"};
    size_t at = 0;
    for (const std::string& line : expected_lines)
    {
        const size_t next = text.find(line + "\n", at);
        ASSERT_NE(next, std::string::npos) << "'" << line << "' not found in order in:\n" << text;
        at = next + line.size();
    }
}

// A save into a folder that does not exist fails, says so and writes nothing.
TEST_F(JournalOdtExport, FailedSaveReportsFailure)
{
    Editor()->WriteText("note");
    const fs::path odt = m_dir.Path() / "no such folder" / "j.odt";
    EXPECT_EQ(m_journal->SaveJournalFile(wxString(odt.string())), 54);
    EXPECT_FALSE(fs::exists(odt));
}
}   // namespace
}   // namespace JournalOdtExportTestFile
