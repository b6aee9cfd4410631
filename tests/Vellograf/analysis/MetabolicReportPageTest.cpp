// The Report page of the metabolic window as the user works it: the section
// list with the boxes each section offers, report templates saved and loaded
// (with their logo), the report editor's tools, and printing the report (the
// program's printer, the preview, and a PostScript file).
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/image.h>
#include <wx/notebook.h>
#include <wx/print.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "OneChannelRecording.h"
#include "Vellograf/shared/HtmlPrintRecorder.h"
#include "analysis/CompChannelSettings.h"
#include "analysis/metabolic/MetabolicCalculationsDialog.h"
#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayChannel.h"

namespace MetabolicReportPageTestFile
{
namespace
{
// Menu command that opens the metabolic window. SetUp then fetches that window as the frame's
// analysis dialog 4, so the two numbers belong together.
constexpr int METABOLIC_COMMAND = 11138;

// Reads in binary so that the "\r\n" line ends can be compared byte for byte. A file that cannot
// be opened gives an empty string, so a search in it ends in npos.
std::string Bytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Gives each test an open metabolic window over a constant O2 recording, a folder of its own, and
// hooks in place of the message, logo and file questions. Tests drive the window by events and
// read its members directly.
class MetabolicReportPageTest : public COneChannelRecordingFixture
{
protected:
    void SetUp() override
    {
        COneChannelRecordingFixture::SetUp();
        // The process id and the test's name keep test programs that run side by side out of each
        // other's folder. The path can still be left over from an earlier process with the same
        // id, so it is emptied before use.
        m_folder = std::filesystem::temp_directory_path() /
                   ("metabolic_report_" + std::to_string(::getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        Record(wxS("O2"), 10, 600, [](int) { return 17.0f; });
        // Set before the window opens. The logo tests expect the copied logo.jpg directly in this
        // folder.
        Module().SetWorkingFolder(wxString::FromUTF8(m_folder.string()));
        // Messages collect in m_messages for the whole test and nothing here empties the list, so
        // a later count includes the earlier messages. The lambda holds `this`, which is why
        // TearDown has to take it out again.
        CMetabolicCalculationsDialog::SetMessageSink([this](const wxString& text) { m_messages.push_back(text); });
        Command(METABOLIC_COMMAND);
        Idle();
        // The cast gives null if dialog 4 is missing or of another type. A fatal failure in SetUp
        // keeps the test body from running, so the tests use m_dialog without checking it.
        m_dialog = dynamic_cast<CMetabolicCalculationsDialog*>(m_frame->GetAnalysisDialog(4));
        ASSERT_NE(m_dialog, nullptr);
    }
    // The three hooks are static and would outlive this fixture, with lambdas that point into it
    // or into a test's locals, so they are emptied first. The folder goes last, after the base
    // fixture has finished with the recording that used it as working folder.
    void TearDown() override
    {
        CMetabolicCalculationsDialog::SetMessageSink({});
        CMetabolicCalculationsDialog::SetLogoQuestion({});
        CCalculationsDialogBase::SetFileChooser({});
        COneChannelRecordingFixture::TearDown();
        std::filesystem::remove_all(m_folder);
    }

    // Sends the button's event straight to the dialog. The handler runs before ProcessEvent
    // returns, so a test can check the result on the next line, and the button's page need not be
    // showing.
    void Click(int id)
    {
        wxCommandEvent click(wxEVT_BUTTON, id);
        m_dialog->GetEventHandler()->ProcessEvent(click);
    }
    // Selecting an entry from code sends no event in wxWidgets, so the list event a user's click
    // would cause is sent by hand, with the index in its int field.
    void ChooseSection(int i)
    {
        m_dialog->m_sections_list->SetSelection(i);
        wxCommandEvent pick(wxEVT_LISTBOX, CMetabolicCalculationsDialog::ID_SECTIONS);
        pick.SetInt(i);
        m_dialog->GetEventHandler()->ProcessEvent(pick);
    }
    // The next file dialog answers with `path`.
    void AnswerFile(const std::filesystem::path& path)
    {
        // The path is captured by value because the hook outlives this call. It stays in place
        // until the next AnswerFile or TearDown, so several clicks in a row get the same answer.
        CCalculationsDialogBase::SetFileChooser([path](wxWindow*, const CCalculationsDialogBase::SFileRequest&) {
            return CCalculationsDialogBase::SFileChoice{true, wxString::FromUTF8(path.string()), 0};
        });
    }

    std::filesystem::path m_folder;
    std::vector<wxString> m_messages;
    // Borrowed from the frame, which hands it out in SetUp; the fixture does not delete it.
    CMetabolicCalculationsDialog* m_dialog = nullptr;
};
} // namespace

// Follows the section texts and check marks from the controls into the saved template. The
// controls are changed from code, which sends no events, so the window has to collect their values
// itself when the section changes or the template is saved.
TEST_F(MetabolicReportPageTest, SectionsShowTheirBoxesAndKeepTheirEdits)
{
    CMetabolicCalculationsDialog& d = *m_dialog;
    ASSERT_EQ(d.m_sections_list->GetCount(), 23u);
    EXPECT_EQ(d.m_sections_list->GetString(3), wxS("Results"));
    EXPECT_EQ(d.m_graph_width_spin->GetValue(), 300);
    // "Table" offers no text beside it: its box and label hide, and come back.
    ChooseSection(22);
    EXPECT_FALSE(d.m_section_texts[1]->IsShown());
    EXPECT_FALSE(d.m_section_labels[1]->IsShown());
    EXPECT_TRUE(d.m_section_texts[0]->IsShown());
    ChooseSection(3);
    EXPECT_TRUE(d.m_section_texts[1]->IsShown());
    EXPECT_TRUE(d.m_section_labels[1]->IsShown());
    // An edit of section 2 survives a visit to section 5.
    ChooseSection(2);
    // ChangeValue sends no text event, so the edit is kept only if leaving the section reads the
    // box. The "^" is there because the template file uses the same character between its fields,
    // and it has to come through unchanged.
    d.m_section_texts[0]->ChangeValue(wxS("Your zones ^ explained"));
    ChooseSection(5);
    EXPECT_EQ(d.m_section_texts[0]->GetValue(), wxString());
    ChooseSection(2);
    EXPECT_EQ(d.m_section_texts[0]->GetValue(), wxS("Your zones ^ explained"));

    // Section 4 unchecked and saved: bit 4 clear in the file, 0xFFC307FF without it.
    d.m_sections_list->Check(4, false);
    // The address is one line of the template file, so its line break cannot be written as it is.
    // It becomes "<br>", both in the file and, after the save, in the box itself.
    d.m_address_text->ChangeValue(wxS("Lab 1\nMain Street"));
    const std::filesystem::path file = m_folder / "mine.kymmrt";
    AnswerFile(file);
    Click(CMetabolicCalculationsDialog::ID_SAVE_REPORT_TEMPLATE);
    EXPECT_TRUE(m_messages.empty());
    const std::string bytes = Bytes(file);
    // Bit 4 is worth 0x10: 0xFFC307FF less 0x10 is 0xFFC307EF, which is 4290971631 in decimal.
    EXPECT_NE(bytes.find("METABOLIC_REPORT_SELECTION^4290971631^\r\n"), std::string::npos) << bytes.substr(0, 300);
    EXPECT_NE(bytes.find("METABOLIC_REPORT_ADDRESS^Lab 1<br>Main Street\r\n"), std::string::npos);
    // A section's text starts on the line after its BEGIN mark, behind one space. Loading takes
    // that space off again, as the template test shows.
    EXPECT_NE(bytes.find("METABOLIC_SECTION_PRETEXT_BEGIN^\r\n Your zones ^ explained\r\n"), std::string::npos);
    EXPECT_EQ(d.m_address_text->GetValue(), wxS("Lab 1<br>Main Street"));

    // A save that cannot be written says so.
    AnswerFile(m_folder / "no-such-folder" / "x.kymmrt");
    // The parent folder does not exist and saving does not create it. No message had come before
    // this, so the count of one belongs to this save.
    Click(CMetabolicCalculationsDialog::ID_SAVE_REPORT_TEMPLATE);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(m_messages[0].Contains(wxS("x.kymmrt"))) << m_messages[0];
}

// Loads several templates one after another into the same window. Each step starts from what the
// one before left behind, so their order matters, as do the running counts of questions and
// messages.
TEST_F(MetabolicReportPageTest, TemplatesLoadWithTheirLogoAndStayEscaped)
{
    CMetabolicCalculationsDialog& d = *m_dialog;
    const std::filesystem::path file = m_folder / "two.kymmrt";
    const std::string missingLogo = (m_folder / "gone.jpg").string();
    // The unnamed stream closes at the end of the statement, so the file is complete before the
    // window reads it. Binary mode keeps the "\r\n" as written.
    std::ofstream(file, std::ios::binary)
        << "BEGIN_METABOLIC_REPORT\r\nMETABOLIC_REPORT_LOGO_FILENAME^" << missingLogo
        << "\r\nMETABOLIC_REPORT_SELECTION^3^\r\nMETABOLIC_REPORT_GRAPH_WIDTH^250^\r\n"
           "METABOLIC_REPORT_TITLE^</span><script>t()</script>\r\nMETABOLIC_REPORT_ADDRESS^Lab<br>1\r\n"
           "BEGIN_METABOLIC_SECTION \r\nMETABOLIC_SECTION_NAME^ First <img src=x onerror=y()>\r\n"
           "METABOLIC_SECTION_PRETEXT_BEGIN^\r\n <script>before()</script>\r\nMETABOLIC_SECTION_PRETEXT_END^\r\n "
           "END_METABOLIC_SECTION \r\n"
           "BEGIN_METABOLIC_SECTION \r\nMETABOLIC_SECTION_NAME^ Second\r\nEND_METABOLIC_SECTION \r\n"
           "END_METABOLIC_REPORT \r\n";
    // A section index left from the longer default report falls back to 0.
    ChooseSection(20);
    // Taken before the first load, as the text the logo hint must still show after a missing logo
    // and after a refused one.
    const wxString label = d.m_logo_hint_text->GetLabel();
    AnswerFile(file);
    Click(CMetabolicCalculationsDialog::ID_LOAD_REPORT_TEMPLATE);
    EXPECT_TRUE(m_messages.empty());
    ASSERT_EQ(d.m_sections_list->GetCount(), 2u);
    EXPECT_EQ(d.m_sections_list->GetString(1), wxS("Second"));
    // Index 20 was valid for the default 23 sections but lies outside the two loaded ones. Keeping
    // it would point past the end of the new list.
    EXPECT_EQ(d.m_report_section_index, 0);
    // The box holds the template's text raw, so that it can be edited and saved again unchanged;
    // escaping happens when the page is built.
    EXPECT_EQ(d.m_section_texts[0]->GetValue(), wxS("<script>before()</script>"));
    // The selection word 3 has bits 0 and 1 set, one for each of the two sections.
    EXPECT_TRUE(d.m_sections_list->IsChecked(0));
    EXPECT_TRUE(d.m_sections_list->IsChecked(1));
    EXPECT_EQ(d.m_graph_width_spin->GetValue(), 250);
    // The logo file is gone: the logo stays as it was.
    EXPECT_EQ(d.m_logo_hint_text->GetLabel(), label);
    EXPECT_TRUE(d.m_report->m_logo_image_path.empty());

    // The page shows every text of the template as text.
    d.CreateWebReport();
    const wxString& page = d.m_report_page_html;
    EXPECT_EQ(page.Find(wxS("<script>")), wxNOT_FOUND) << page;
    EXPECT_EQ(page.Find(wxS("<img src=x")), wxNOT_FOUND);
    EXPECT_NE(page.Find(wxS("&lt;script&gt;before()&lt;/script&gt;")), wxNOT_FOUND);
    // "<br>" is the one piece of markup let through here, since that is how the address stores its
    // line breaks.
    EXPECT_NE(page.Find(wxS("<td>Lab<br>1</td>")), wxNOT_FOUND);

    // A template whose logo is a picture: copied beside the page as logo.jpg.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG))
        wxImage::AddHandler(new wxJPEGHandler);
    const std::filesystem::path picture = m_folder / "brand.jpg";
    ASSERT_TRUE(wxImage(20, 10).SaveFile(wxString::FromUTF8(picture.string()), wxBITMAP_TYPE_JPEG));
    const std::filesystem::path withLogo = m_folder / "logo.kymmrt";
    std::ofstream(withLogo, std::ios::binary)
        << "BEGIN_METABOLIC_REPORT\r\nMETABOLIC_REPORT_LOGO_FILENAME^" << picture.string()
        << "\r\nEND_METABOLIC_REPORT \r\n";
    // Asked first: "No" publishes nothing of it.
    std::vector<wxString> asked;
    // The comma expression records the path asked about, then gives the answer, here false.
    CMetabolicCalculationsDialog::SetLogoQuestion([&](const wxString& p) { return asked.push_back(p), false; });
    AnswerFile(withLogo);
    Click(CMetabolicCalculationsDialog::ID_LOAD_REPORT_TEMPLATE);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], wxString::FromUTF8(picture.string()));
    // A refusal has to leave no trace: no copy in the working folder, no logo in the report and
    // the old hint on the window.
    EXPECT_FALSE(std::filesystem::exists(m_folder / "logo.jpg"));
    EXPECT_TRUE(d.m_report->m_logo_file.empty());
    EXPECT_EQ(d.m_logo_hint_text->GetLabel(), label);
    CMetabolicCalculationsDialog::SetLogoQuestion([&](const wxString& p) { return asked.push_back(p), true; });
    // The file answer is still logo.kymmrt, so the same template loads again. The earlier "No" is
    // not remembered: the question comes a second time.
    Click(CMetabolicCalculationsDialog::ID_LOAD_REPORT_TEMPLATE);
    EXPECT_EQ(asked.size(), 2u);
    // The hint names the copy, not the brand.jpg it was made from.
    EXPECT_EQ(d.m_logo_hint_text->GetLabel(), wxS("logo.jpg"));
    EXPECT_TRUE(std::filesystem::exists(m_folder / "logo.jpg"));
    EXPECT_EQ(d.m_report->m_logo_image_path, wxString::FromUTF8((m_folder / "logo.jpg").string()));
    // This template lists no sections, and loading replaces the list instead of adding to it, so
    // the two earlier sections are gone.
    EXPECT_EQ(d.m_sections_list->GetCount(), 0u);

    // A template naming a file that is no picture never brings it into the page.
    const std::filesystem::path secret = m_folder / "secret.txt";
    // Plain text, so whether the file is a picture has to be decided from the file before the user
    // is asked.
    std::ofstream(secret) << "private";
    const std::filesystem::path sneaky = m_folder / "sneaky.kymmrt";
    std::ofstream(sneaky, std::ios::binary)
        << "BEGIN_METABOLIC_REPORT\r\nMETABOLIC_REPORT_LOGO_FILENAME^" << secret.string()
        << "\r\nEND_METABOLIC_REPORT \r\n";
    // Removes the copy made by the accepted load above; otherwise the check below would find that
    // one.
    std::filesystem::remove(m_folder / "logo.jpg");
    AnswerFile(sneaky);
    Click(CMetabolicCalculationsDialog::ID_LOAD_REPORT_TEMPLATE);
    EXPECT_EQ(asked.size(), 2u) << "no question for a file that is no picture";
    EXPECT_FALSE(std::filesystem::exists(m_folder / "logo.jpg"));
    EXPECT_TRUE(d.m_report->m_logo_file.empty());
    d.CreateWebReport();
    const wxString logoCopy = d.m_report_images_folder + wxS("/logo.jpg");
    // Bytes gives an empty string when the page has no logo copy, so these two checks hold with
    // another logo in place as well as with none.
    EXPECT_NE(Bytes(logoCopy.utf8_string()).find("private"), 0u);
    EXPECT_EQ(Bytes(logoCopy.utf8_string()).find("private"), std::string::npos);

    // A file that holds no template changes nothing and says why.
    std::ofstream(m_folder / "junk.kymmrt") << "junk";
    AnswerFile(m_folder / "junk.kymmrt");
    Click(CMetabolicCalculationsDialog::ID_LOAD_REPORT_TEMPLATE);
    // The first message of the whole test: the missing logo, the refused one and the text file
    // named as a logo were all passed over in silence.
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(m_messages[0].Contains(wxS("junk.kymmrt")));
}

// A logo chosen with "Your Logo" stays the page's logo when a template without one is loaded.
TEST_F(MetabolicReportPageTest, ChosenLogoOutlivesATemplateWithoutOne)
{
    CMetabolicCalculationsDialog& d = *m_dialog;
    // Saving a JPEG needs its handler, which an earlier test in the same process may have added
    // already. wxImage takes ownership of the handler it is given.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG))
        wxImage::AddHandler(new wxJPEGHandler);
    const std::filesystem::path picture = m_folder / "mine.jpg";
    // The odd size of 33 by 11 marks this picture. JPEG does not keep exact pixels, but it keeps
    // the size, which is what the end of the test compares.
    ASSERT_TRUE(wxImage(33, 11).SaveFile(wxString::FromUTF8(picture.string()), wxBITMAP_TYPE_JPEG));
    const std::filesystem::path text = m_folder / "notes.jpg";
    // The name ends in .jpg but the content is no picture, so going by the extension alone would
    // accept it.
    std::ofstream(text) << "not a picture";
    AnswerFile(text);
    Click(CMetabolicCalculationsDialog::ID_SELECT_LOGO);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(m_messages[0].Contains(wxS("notes.jpg")));
    AnswerFile(picture);
    Click(CMetabolicCalculationsDialog::ID_SELECT_LOGO);
    EXPECT_EQ(d.m_logo_hint_text->GetLabel(), wxS("mine.jpg"));
    EXPECT_TRUE(std::filesystem::exists(m_folder / "logo.jpg"));
    const std::filesystem::path plain = m_folder / "plain.kymmrt";
    std::ofstream(plain, std::ios::binary) << "BEGIN_METABOLIC_REPORT\r\nEND_METABOLIC_REPORT \r\n";
    // With the original gone, the page's logo can no longer be read from where the user chose it.
    std::filesystem::remove(picture);
    AnswerFile(plain);
    Click(CMetabolicCalculationsDialog::ID_LOAD_REPORT_TEMPLATE);
    d.CreateWebReport();
    wxImage logo;
    ASSERT_TRUE(logo.LoadFile(d.m_report_images_folder + wxS("/logo.jpg"), wxBITMAP_TYPE_JPEG));
    EXPECT_EQ(logo.GetWidth(), 33);
    EXPECT_EQ(logo.GetHeight(), 11);
}

// Each tool wraps the selection, or puts its empty pair at the caret.
TEST_F(MetabolicReportPageTest, EditorToolsWrapTheSelection)
{
    CMetabolicCalculationsDialog& d = *m_dialog;
    // The first press has to bring the editor to the front. The second has to find the page that
    // is already there instead of adding an eighth.
    Click(CMetabolicCalculationsDialog::ID_OPEN_REPORT_EDITOR);
    ASSERT_EQ(d.m_notebook->GetPageCount(), 7u);
    EXPECT_EQ(d.m_notebook->GetCurrentPage(), d.m_report_editor_panel);
    Click(CMetabolicCalculationsDialog::ID_OPEN_REPORT_EDITOR);
    EXPECT_EQ(d.m_notebook->GetPageCount(), 7u);
    struct Tool
    {
        int id;
        const char* open;
        const char* close;
    };
    const Tool tools[] = {{CMetabolicCalculationsDialog::ID_HEADING_1, "<h1>", "</h1>"},
                          {CMetabolicCalculationsDialog::ID_HEADING_2, "<h2>", "</h2>"},
                          {CMetabolicCalculationsDialog::ID_HEADING_3, "<h3>", "</h3>"},
                          {CMetabolicCalculationsDialog::ID_BOLD, "<b>", "</b>"},
                          {CMetabolicCalculationsDialog::ID_ITALIC, "<i>", "</i>"},
                          {CMetabolicCalculationsDialog::ID_UNDERLINE, "<u>", "</u>"}};
    wxTextCtrl* text = d.m_report_text;
    for (const Tool& t : tools)
    {
        text->ChangeValue(wxS("one word two"));
        // Positions 4 to 8 cover "word" in "one word two"; the end position is not included.
        text->SetSelection(4, 8);
        Click(t.id);
        EXPECT_EQ(text->GetValue(), wxString::Format(wxS("one %sword%s two"), t.open, t.close)) << t.open;
        text->ChangeValue(wxS("ab"));
        text->SetInsertionPoint(1);
        // Pressing a tool leaves the typing in the editor, between the tags.
        d.FindWindow(t.id)->SetFocus();
        // The event alone does not move the focus, so the line above puts it on the button, as a
        // mouse click would. The handler has to give it back to the editor with the caret after
        // the opening tag: "ab" becomes "a<h1></h1>b", and typing "c" makes it "a<h1>c</h1>b".
        Click(t.id);
        EXPECT_EQ(text->GetValue(), wxString::Format(wxS("a%s%sb"), t.open, t.close)) << t.open;
        EXPECT_EQ(wxWindow::FindFocus(), text) << t.open;
        text->WriteText(wxS("c"));
        EXPECT_EQ(text->GetValue(), wxString::Format(wxS("a%sc%sb"), t.open, t.close)) << t.open;
    }
    // "Insert" puts the chosen item's tag and a line end at the caret.
    ASSERT_EQ(d.m_report_item_choice->GetCount(), 26u);
    // Insert is pressed first with no item chosen: the text stays as it is and one message comes.
    // The count of 26 above makes sure that index 5, used next, exists.
    text->ChangeValue(wxS("xy"));
    text->SetInsertionPoint(1);
    Click(CMetabolicCalculationsDialog::ID_INSERT_FIELD);
    EXPECT_EQ(text->GetValue(), wxS("xy"));
    EXPECT_EQ(m_messages.size(), 1u);
    d.m_report_item_choice->SetSelection(5);
    // Puts the caret back between "x" and "y", so the result does not depend on what the refused
    // press did to it.
    text->SetInsertionPoint(1);
    Click(CMetabolicCalculationsDialog::ID_INSERT_FIELD);
    EXPECT_EQ(text->GetValue(), wxS("x[MT-Calculations]\ny"));

    // The tags the tools wrote format the report page; other markup shows as text.
    text->ChangeValue(wxS("Fit"));
    text->SetSelection(0, 3);
    Click(CMetabolicCalculationsDialog::ID_HEADING_1);
    text->AppendText(wxS("<script>x()</script>"));
    Click(CMetabolicCalculationsDialog::ID_CREATE_REPORT);
    // Matching from "<body>" to "</body>" pins the whole body, so nothing may stand before the
    // heading or after the escaped script.
    EXPECT_NE(d.m_report_page_html.Find(wxS("<body>\n<h1>Fit</h1>&lt;script&gt;x()&lt;/script&gt;</body>")),
              wxNOT_FOUND)
        << d.m_report_page_html;
}

TEST_F(MetabolicReportPageTest, PrintingTheReport)
{
    CMetabolicCalculationsDialog& d = *m_dialog;
    // Has to exist before the first print click, since it collects each printed page together with
    // its base folder.
    CHtmlPrintRecorder printer;
    // Before any report: an empty document.
    Click(CMetabolicCalculationsDialog::ID_PRINT_REPORT);
    ASSERT_EQ(printer.pages.size(), 1u);
    EXPECT_TRUE(printer.pages[0].empty());
    d.m_report_text->ChangeValue(wxS("<h1>Fitness</h1>[MT-Normative Data]"));
    // Printing sends the page as last created, not the text in the editor, so the report is
    // created again before the second print.
    Click(CMetabolicCalculationsDialog::ID_CREATE_REPORT);
    Click(CMetabolicCalculationsDialog::ID_PRINT_REPORT);
    ASSERT_EQ(printer.pages.size(), 2u);
    EXPECT_EQ(printer.pages[1], d.m_report_page_html);
    // Relative names in a page, such as that of an image, are looked up from its base folder.
    EXPECT_EQ(printer.bases[1], d.m_report_images_folder);

    // Into a PostScript file, no dialog.
    const std::filesystem::path ps = m_folder / "report.ps";
    wxString error;
    ASSERT_TRUE(d.PrintReportToFile(wxString::FromUTF8(ps.string()), error)) << error;
    const std::string bytes = Bytes(ps);
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the file begins with the PostScript mark. The size check after it rules out a file with
    // little more than a header.
    EXPECT_EQ(bytes.rfind("%!PS", 0), 0u);
    EXPECT_GT(bytes.size(), 1000u);
    // The folder "none" does not exist. The failure comes back as false with a text that names the
    // file, not as a message in m_messages.
    EXPECT_FALSE(d.PrintReportToFile(wxString::FromUTF8((m_folder / "none" / "r.ps").string()), error));
    EXPECT_TRUE(error.Contains(wxS("r.ps")));

    // The preview opens in its own window.
    Click(CMetabolicCalculationsDialog::ID_PREVIEW_REPORT);
    wxPreviewFrame* preview = nullptr;
    // The click hands back no pointer to the preview, so it is looked for among the open top-level
    // windows. If it is not there, the assertion prints the first message the window gave.
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* f = dynamic_cast<wxPreviewFrame*>(w))
            preview = f;
    ASSERT_NE(preview, nullptr) << (m_messages.empty() ? wxString() : m_messages[0]);
    // Destroy only marks a top-level window for deletion, which happens in idle time. Idle lets
    // that finish before the fixture is torn down.
    preview->Destroy();
    Idle();
}
// A subject file loaded after the test was analysed, then saved, carries this test's summary.
TEST_F(MetabolicReportPageTest, SavedSubjectCarriesThisTest)
{
    CMetabolicCalculationsDialog& d = *m_dialog;
    // Stands in for an analysed test: this is the time the second STARTTIME line of the saved file
    // is checked against.
    d.m_test_date = wxDateTime(6, wxDateTime::May, 2026, 8, 0, 5);
    const std::filesystem::path earlier = m_folder / "earlier.kymsub";
    std::ofstream(earlier, std::ios::binary)
        << "BEGIN_SUBJECT_METABOLIC_DATA:\r\nNAME: Ann\r\nAGE: 40\r\n"
           "METABOLIC_SUBJECT_TIMED_DATA_BEGIN\r\nSTARTTIME^2026-01-02^09:00:00\r\n"
           "CALCULATIONS^170^150^120^30^40^25^45^35^30^0.9^1800^8^60^20^30^\r\n"
           "METABOLIC_SUBJECT_TIMED_DATA_END\r\nEND_SUBJECT_METABOLIC_DATA:\r\n";
    AnswerFile(earlier);
    Click(CMetabolicCalculationsDialog::ID_LOAD_SUBJECT);
    // Only the loaded entry is in the history at this point; this test's own entry is looked for
    // in the saved file.
    ASSERT_EQ(d.m_subject.m_history.size(), 1u);
    const std::filesystem::path saved = m_folder / "saved.kymsub";
    AnswerFile(saved);
    Click(CMetabolicCalculationsDialog::ID_SAVE_SUBJECT);
    EXPECT_TRUE(m_messages.empty());
    const std::string bytes = Bytes(saved);
    EXPECT_NE(bytes.find("STARTTIME^2026-01-02^09:00:00\r\n"), std::string::npos) << bytes;
    // Both entries have to be there: the loaded one must not be replaced by this test's, nor the
    // other way round.
    EXPECT_NE(bytes.find("STARTTIME^2026-05-06^08:00:05\r\n"), std::string::npos) << bytes;
}

// The patient panel and the test conditions as the worked examples give them.
TEST_F(MetabolicReportPageTest, PatientPanelAndTestConditions)
{
    CMetabolicCalculationsDialog& d = *m_dialog;
    // Choice 1 is inches for the height and pounds for the weight. The page shows both units: 72 x
    // 2.54 = 182.88 cm, and 200 / 2.2 = 90.9091 kg.
    d.m_height_units_choice->SetSelection(1);
    d.m_height_spin->SetValue(72);
    d.m_weight_units_choice->SetSelection(1);
    d.m_weight_spin->SetValue(200);
    d.m_name_text->ChangeValue(wxS("<b>Ann</b>"));
    d.m_bp_systolic_spin->SetValue(120);
    d.m_bp_diastolic_spin->SetValue(10);
    d.m_analyzer_flow_spin->SetValue(0.9);
    d.m_protocol_text->ChangeValue(wxS("Ramp <x>"));
    // One call rebuilds both the subject table and the test conditions. Null means there is no
    // volume channel to take a pressure from.
    d.BuildResultsPageHtml(nullptr);
    const wxString& s = d.m_subject_html;
    EXPECT_NE(s.Find(wxS("<tr><td>Height</td><td>182.88 (cm) 72 (in)</td></tr>\n")), wxNOT_FOUND) << s;
    EXPECT_NE(s.Find(wxS("<tr><td>Weight</td><td>90.9091 (kg) 200 (lb)</td></tr>\n")), wxNOT_FOUND) << s;
    EXPECT_NE(s.Find(wxS("<tr><td>Name</td><td>&lt;b&gt;Ann&lt;/b&gt;</td></tr>\n")), wxNOT_FOUND);
    // A diastolic value of 10 leaves the blood pressure out; 0.9 ml/min the flow rate.
    EXPECT_EQ(s.Find(wxS("Blood Pressure")), wxNOT_FOUND);
    const wxString& t = d.m_test_conditions_html;
    EXPECT_EQ(t.Find(wxS("Gas Analyzer flow rate")), wxNOT_FOUND);
    EXPECT_NE(t.Find(wxS("Protocol:\tRamp &lt;x&gt;<br>\n")), wxNOT_FOUND) << t;
    EXPECT_NE(t.Find(wxS("Average every:\t30 (sec)<br>\n")), wxNOT_FOUND) << t;
    // Raising the two values brings both rows back. For the flow, 0.9 is left out and 1.0 is
    // shown, so the limit itself counts as given.
    d.m_bp_diastolic_spin->SetValue(80);
    d.m_analyzer_flow_spin->SetValue(1.0);
    d.BuildResultsPageHtml(nullptr);
    EXPECT_NE(d.m_subject_html.Find(wxS("<tr><td>Blood Pressure</td><td>120 / 80 </td></tr>\n")), wxNOT_FOUND);
    EXPECT_NE(d.m_test_conditions_html.Find(wxS("<tr><td>Gas Analyzer flow rate</td><td>1 (ml/min)</td></tr>\n")),
              wxNOT_FOUND)
        << d.m_test_conditions_html;

    // The volume channel's pressure: p11 above 0 takes the run-time pressure, 760
    // when that is 400 or less; the factor PB / (PB - 47).
    const struct
    {
        // Entry 0 is the channel's own pressure, entry 1 the chamber temperature and entry 11, the
        // last, the switch to the run-time pressure. With the switch on, 400 is not above the
        // limit and gives 760, and 760 / 713 = 1.066; 745 is used as it is, 745 / 698 = 1.067.
        // With it off, 745 is ignored and 750 / 703 = 1.067.
        std::vector<double> parameters;
        double runTime;
        const char* pressure;
        const char* factor;
    } cases[] = {
        {{750, 22, 10, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 400, "760.0 mmHg", "1.066"},
        {{750, 22, 10, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 745, "745.0 mmHg", "1.067"},
        {{750, 22, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 745, "750.0 mmHg", "1.067"},
    };
    for (const auto& c : cases)
    {
        CChannelUnitsSettings units;
        CCompChannelSettings comp;
        comp.m_extraParameters = c.parameters;
        comp.SetCalculationContext(c.runTime, nullptr);
        // The channel gets pointers to the units and the settings, so both are declared before it
        // and outlive it.
        CDisplayChannel volume(3, 1, &units, &comp);
        d.BuildResultsPageHtml(&volume);
        const wxString& conditions = d.m_test_conditions_html;
        EXPECT_NE(conditions.Find(wxString::Format(wxS("<tr><td>Barometric Pressure</td><td>%s</td></tr>\n"),
                                                   c.pressure)),
                  wxNOT_FOUND)
            << conditions;
        EXPECT_NE(conditions.Find(wxString::Format(wxS("<tr><td>STPD to BTPS</td><td>%s</td></tr>\n"), c.factor)),
                  wxNOT_FOUND)
            << conditions;
        EXPECT_NE(conditions.Find(wxS("<tr><td>Chamber Temperature</td><td>22.0 deg </td></tr>\n")), wxNOT_FOUND);
    }
    // Left by the last case, with pressure 750. The page rounds the factor to three decimals,
    // while the member has to keep it in full.
    EXPECT_NEAR(d.m_stpd_to_btps, 750.0 / 703.0, 1e-12);
}

} // namespace MetabolicReportPageTestFile
