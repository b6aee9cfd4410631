// A numbered list made in the journal's editor with the automatic-style list
// operations, saved as OpenDocument Text and read back by Python's XML parser
// and a headless LibreOffice.
#include "../mainwin/FrameDocumentFixture.h"
#include "../wx/richtextodt/AssertRecorder.h"
#include "support/LibreOfficeText.h"

#include "journal/JournalPanel.h"
#include "journal/MyRichTextCtrl.h"
#include "wx/richtextodt/richtextautostyles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace JournalListOdtTestFile
{
namespace fs = std::filesystem;

// Prints each top-level list of content.xml, then its items with their
// depth and the text of their own paragraphs, nested lists walked in place.
const char* const kListDump = R"PY(
import sys, zipfile, xml.dom.minidom as md
content = md.parseString(zipfile.ZipFile(sys.argv[1]).read("content.xml"))
def text(n):
    return n.data if n.nodeType == n.TEXT_NODE else "".join(text(c) for c in n.childNodes)
def walk(l, depth):
    for item in l.childNodes:
        if item.nodeType != item.ELEMENT_NODE or item.tagName != "text:list-item":
            continue
        for c in item.childNodes:
            if c.nodeType != c.ELEMENT_NODE:
                continue
            if c.tagName == "text:p":
                print("item", depth, text(c))
            elif c.tagName == "text:list":
                walk(c, depth + 1)
for l in content.getElementsByTagName("text:list"):
    if l.parentNode.tagName != "text:list-item":
        print("list", l.getAttribute("text:style-name"))
        walk(l, 0)
for p in content.getElementsByTagName("text:p"):
    if p.parentNode.tagName != "text:list-item":
        print("paragraph", text(p))
)PY";

class JournalListOdt : public CFrameDocumentFixture
{
protected:
    void SetUp() override
    {
        CFrameDocumentFixture::SetUp();
        MakeFrame(wxSize(1000, 700));
        m_journal = dynamic_cast<CJournalPanel*>(m_frame->GetJournal());
        ASSERT_NE(m_journal, nullptr);
        m_frame->LoadDocumentJournal();
    }
    CJournalPanel* m_journal = nullptr;
};

TEST_F(JournalListOdt, NumberedListIsWrittenAsAList)
{
    MyRichTextCtrl* e = m_journal->GetEditor();
    e->Clear();
    // "Protocol" 0-8, "first step" 9-19, "second step" 20-31, "third step"
    // 32-42, "Done" 43-47.
    e->WriteText("Protocol");
    e->Newline();
    e->WriteText("first step");
    e->Newline();
    e->WriteText("second step");
    e->Newline();
    e->WriteText("third step");
    e->Newline();
    e->WriteText("Done");

    // The journal's sheet holds no list style; the test brings a numbered one.
    auto* steps = new wxRichTextListStyleDefinition("Steps");
    for (int i = 0; i < 10; ++i)
        steps->SetAttributes(i, 60 * (i + 1), 60, wxTEXT_ATTR_BULLET_STYLE_ARABIC | wxTEXT_ATTR_BULLET_STYLE_PERIOD);
    ASSERT_NE(e->GetBuffer().GetStyleSheet(), nullptr);
    e->GetBuffer().GetStyleSheet()->AddListStyle(steps);

    wxAutomaticStylesHelper helper(e);
    ASSERT_TRUE(helper.SetListStyle(wxRichTextRange(9, 43), "Steps",
                                    wxRICHTEXT_SETSTYLE_WITH_UNDO | wxRICHTEXT_SETSTYLE_RENUMBER, 1));
    // The second step one level deeper, then numbers again from 1.
    ASSERT_TRUE(helper.PromoteList(-1, wxRichTextRange(20, 32), "Steps", wxRICHTEXT_SETSTYLE_WITH_UNDO));
    ASSERT_TRUE(helper.NumberList(wxRichTextRange(9, 43), "Steps",
                                  wxRICHTEXT_SETSTYLE_WITH_UNDO | wxRICHTEXT_SETSTYLE_RENUMBER, 1));
    bool numbered = false;
    const wxRichTextRange list = helper.GetListRange(25, numbered);
    EXPECT_EQ(list.GetStart(), 9);
    EXPECT_EQ(list.GetEnd(), 42);
    EXPECT_TRUE(numbered);
    EXPECT_EQ(e->GetValue(), "Protocol\nfirst step\nsecond step\nthird step\nDone");

    const fs::path odt = m_dir.Path() / "steps.odt";
    {
        CAssertRecorder asserts;
        ASSERT_EQ(m_journal->SaveJournalFile(wxString(odt.string())), 0);
    }

    const fs::path script = m_dir.Path() / "lists.py";
    std::ofstream(script) << kListDump;
    int status = 0;
    const std::string found =
        test_readers::Capture("/usr/bin/python3 '" + script.string() + "' '" + odt.string() + "'", status);
    ASSERT_EQ(status, 0) << found;
    // One list at the top with the three steps, the second inside a nested
    // list; the first and last paragraphs outside it.
    EXPECT_NE(found.find("list Steps\nitem 0 first step\nitem 1 second step\nitem 0 third step\n"),
              std::string::npos)
        << found;
    EXPECT_NE(found.find("paragraph Protocol\n"), std::string::npos) << found;
    EXPECT_NE(found.find("paragraph Done\n"), std::string::npos) << found;

    std::string text, log;
    ASSERT_TRUE(test_readers::ConvertToTextWithLibreOffice(odt, m_dir.Path(), text, log)) << log;
    // LibreOffice numbers the items itself from the list's levels: the
    // nested step starts again at 1 and the third step is the second item.
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
    {
        std::istringstream words(line);
        std::string word, joined;
        while (words >> word)
            joined += (joined.empty() ? "" : " ") + word;
        if (!joined.empty())
            lines.push_back(joined);
    }
    const std::vector<std::string> expected{"Protocol", "1. first step", "1. second step", "2. third step", "Done"};
    EXPECT_EQ(lines, expected) << text;
}
} // namespace JournalListOdtTestFile
