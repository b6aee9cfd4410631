// File > Save As of the journal as an HTML page on the real frame: the page is
// read back by python3's html.parser (an independent reader) for its text,
// links, charset and pictures, which must be files beside the page.
#include "../mainwin/FrameDocumentFixture.h"
#include "support/CapturingLog.h"

#include "frame/MainFrame.h"
#include "journal/JournalPanel.h"
#include "journal/MyRichTextCtrl.h"
#include "wx/richtexthtml_kym.h"

#include <gtest/gtest.h>
#include <wx/richtext/richtextbuffer.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

namespace JournalHtmlSaveTestFile
{
namespace
{
// Prints what a browser would take from the page, one "key=value" a line.
const char* const READER = R"PY(
import sys, os, urllib.parse
from html.parser import HTMLParser
class Reader(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.out = []; self.cell = None; self.text = []
    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == 'meta' and 'charset' in a: self.out.append('charset=' + a['charset'])
        if tag == 'a': self.out.append('href=' + a.get('href', ''))
        if tag == 'img':
            src = a.get('src', '')
            self.out.append('img=' + src)
            path = urllib.parse.unquote(urllib.parse.urlparse(src).path)
            self.out.append('imgfile=' + path + (' exists' if os.path.isfile(path) else ' missing'))
        if tag == 'td': self.cell = ''
        if tag == 'b': self.text.append('[b]')
        if tag == 'i': self.text.append('[i]')
    def handle_endtag(self, tag):
        if tag == 'td': self.out.append('td=' + self.cell); self.cell = None
    def handle_data(self, data):
        if self.cell is not None: self.cell += data
        else: self.text.append(data)
r = Reader()
r.feed(open(sys.argv[1], encoding='utf-8').read())
print('\n'.join(r.out))
print('text=' + ' '.join(''.join(r.text).split()))
)PY";

// Writes the Python script into dir, runs it on the page and sorts its key=value lines into a
// multimap. Equal keys keep the order they were inserted in, so pictures and cells come back in
// page order. If the process cannot be started the map is empty, and the checks on its contents
// fail.
std::multimap<std::string, std::string> ReadPage(const std::filesystem::path& page, const std::filesystem::path& dir)
{
    const auto script = dir / "read_page.py";
    // The temporary stream is closed at the end of this statement, so the script is complete on
    // disk before python3 opens it.
    std::ofstream(script) << READER;
    std::multimap<std::string, std::string> found;
    FILE* pipe = popen(("python3 '" + script.string() + "' '" + page.string() + "'").c_str(), "r");
    if (!pipe)
        return found;
    std::string all;
    char chunk[4096];
    // The output is read to its end before pclose, so the script cannot stall on a full pipe.
    while (size_t n = fread(chunk, 1, sizeof chunk, pipe))
        all.append(chunk, n);
    // A Python exception ends the script with a non-zero status, so a page that cannot be read
    // fails here instead of just looking empty.
    EXPECT_EQ(pclose(pipe), 0) << all;
    std::istringstream lines(all);
    for (std::string line; std::getline(lines, line);)
        if (const size_t eq = line.find('='); eq != std::string::npos)
            found.emplace(line.substr(0, eq), line.substr(eq + 1));
    return found;
}

// Returns the values of one key in page order, or an empty vector when the page had none.
std::vector<std::string> All(const std::multimap<std::string, std::string>& found, const std::string& key)
{
    std::vector<std::string> values;
    auto [first, last] = found.equal_range(key);
    for (auto it = first; it != last; ++it)
        values.push_back(it->second);
    return values;
}

class JournalHtmlSaveTest : public CFrameDocumentFixture
{
protected:
    // The base class tears down first, while m_log can still take messages. The old target must be
    // back before m_log is destroyed with the fixture, or wxLog would keep a dangling pointer. A
    // test that stopped before the swap has nothing to restore.
    void TearDown() override
    {
        CFrameDocumentFixture::TearDown();
        if (wxLog::GetActiveTarget() == &m_log)
            wxLog::SetActiveTarget(m_old_log);
    }
    CCapturingLog m_log;
    wxLog* m_old_log = nullptr;
};
}   // namespace

TEST_F(JournalHtmlSaveTest, SaveAsHtmlWritesPageAndPictures)
{
    wxInitAllImageHandlers();
    MakeFrame(wxSize(1000, 700));
    auto* journal = dynamic_cast<CJournalPanel*>(m_frame->GetJournal());
    ASSERT_NE(journal, nullptr);
    m_frame->LoadDocumentJournal();
    EXPECT_TRUE(CMainFrame::GetSaveAsFilter().Contains("*.html"));

    MyRichTextCtrl* editor = journal->GetEditor();
    editor->Clear();
    editor->BeginFontSize(18);
    editor->BeginBold();
    editor->WriteText("Protocol");
    editor->EndBold();
    editor->EndFontSize();
    editor->Newline();
    editor->WriteText("Dose ");
    editor->BeginBold();
    editor->WriteText("5 mg");
    editor->EndBold();
    editor->WriteText(" given ");
    editor->BeginItalic();
    editor->WriteText("i.v.");
    editor->EndItalic();
    editor->WriteText(", see ");
    editor->BeginURL("http://lab.example/run?a=1&b=2");
    editor->WriteText("run log");
    editor->EndURL();
    editor->WriteText(" ");
    // The words of this link must reach the page but its address must not: "trap" is expected in
    // the text, while href has a single entry.
    editor->BeginURL("javascript:alert(1)");
    editor->WriteText("trap");
    editor->EndURL();
    editor->Newline();
    wxRichTextTable* table = editor->WriteTable(2, 2);
    ASSERT_NE(table, nullptr);
    const char* cells[] = {"t", "mV", "0,5", "1.25"};
    for (int i = 0; i < 4; ++i)
    {
        // Row by row: i = 2 is row 1, column 0, and gets "0,5". Clearing first leaves each cell
        // with just the one paragraph added here.
        wxRichTextCell* cell = table->GetCell(i / 2, i % 2);
        cell->Clear();
        cell->AddParagraph(cells[i]);
    }
    // Takes the caret out of the table, to the end of the text, before the pictures go in.
    editor->MoveEnd();
    wxImage red(8, 6);
    red.SetRGB(wxRect(0, 0, 8, 6), 220, 20, 20);
    journal->InsertObject(red);
    journal->InsertObject(wxImage(5, 5));

    const std::filesystem::path page = m_dir.Path() / "notes.html";
    const std::filesystem::path pictures = m_dir.Path() / "notes_files";
    for (int save = 0; save < 2; ++save)
    {
        SCOPED_TRACE(save == 0 ? "first save" : "second save under the same name");
        // The counter is static and moves on with each save, so it is read again just before
        // saving. From 4, this pass expects image4.png and image5.png.
        const int counter = kymRichTextHTMLHandler::GetImageCounter();
        m_file_ui.save_path = wxString(page.string());
        ASSERT_TRUE(m_frame->SaveFileAs(true));
        const auto found = ReadPage(page, m_dir.Path());
        EXPECT_EQ(All(found, "charset"), std::vector<std::string>{"UTF-8"});
        // The parser has already decoded the entities, so a plain ampersand is expected here; the
        // escaped form is checked on the raw bytes below.
        EXPECT_EQ(All(found, "href"), std::vector<std::string>{"http://lab.example/run?a=1&b=2"});
        EXPECT_EQ(All(found, "td"), (std::vector<std::string>{"t", "mV", "0,5", "1.25"}));
        const std::vector<std::string> texts = All(found, "text");
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_NE(texts[0].find("[b]Protocol"), std::string::npos) << texts[0];
        // The reader marks only opening tags and collapses white space, so the end of the bold
        // does not show. Cell texts are reported under td and are not part of this line.
        EXPECT_NE(texts[0].find("Dose [b]5 mg given [i]i.v., see run log trap"), std::string::npos) << texts[0];
        const std::vector<std::string> files = All(found, "imgfile");
        ASSERT_EQ(files.size(), 2u);
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(files[i], (pictures / ("image" + std::to_string(counter + i) + ".png")).string() + " exists");
        // Read in binary so that the CR LF line ends arrive unchanged.
        const std::string raw = [&] {
            std::ifstream in(page, std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            return text.str();
        }();
        EXPECT_NE(raw.find("href=\"http://lab.example/run?a=1&amp;b=2\""), std::string::npos);
        EXPECT_EQ(raw.find("javascript"), std::string::npos);
        EXPECT_NE(raw.find("</body></html>\r\n"), std::string::npos);
    }

    // A picture folder that cannot be made: nothing written, and the user is told.
    const std::filesystem::path blocked = m_dir.Path() / "blocked.html";
    // A plain file already has the name the picture folder needs, so the folder cannot be created.
    std::ofstream(m_dir.Path() / "blocked_files") << "a file in the way";
    // The fixture silences the log; what the user would be shown is kept here.
    m_old_log = wxLog::SetActiveTarget(&m_log);
    // Logging is switched on just for this save and then put back to its earlier state.
    const bool was_logging = wxLog::EnableLogging(true);
    m_file_ui.save_path = wxString(blocked.string());
    EXPECT_FALSE(m_frame->SaveFileAs(true));
    wxLog::EnableLogging(was_logging);
    EXPECT_FALSE(std::filesystem::exists(blocked));
    std::string shown;
    for (const wxString& line : m_log.messages)
        shown += line.ToStdString() + "\n";
    // The message must name the folder, so the user can tell what stood in the way.
    EXPECT_TRUE(m_log.Has("blocked_files")) << "shown: " << shown;
}
}   // namespace JournalHtmlSaveTestFile
