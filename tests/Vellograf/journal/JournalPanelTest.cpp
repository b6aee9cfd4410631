// The journal pane on the real frame: value lines in each mode, the table file,
// the journal through save and open of a data file recorded from the simulated
// KYM366, protected content, Insert Table and export. Expected bytes and cells
// are worked out by hand from the values sent.
#include "../frame/DialogAnswers.h"
#include "../mainwin/FrameDocumentFixture.h"
#include "support/CapturingLog.h"
#include "support/FullFolder.h"
#include "support/IndependentZipReader.h"
#include "support/KeyboardGrab.h"
#include "support/ScreenShot.h"

#include "datamodule/DataModule.h"
#include "journal/JournalPanel.h"
#include "journal/MyRichTextCtrl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <wx/aui/framemanager.h>
#include <wx/combobox.h>
#include <wx/grid.h>
#include <wx/notebook.h>
#include <wx/richtext/richtextbuffer.h>
#include <wx/clipbrd.h>
#include <wx/prntbase.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include <wx/uiaction.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

namespace JournalPanelTestFile
{
namespace
{
using journal_text::Block;

// Answers the journal's file and number questions from the test's script.
class CScriptedJournalUi : public CJournalPanel::IUi
{
public:
    wxString path;   // empty: the file dialog is cancelled
    int filter = 0;
    long columns = -1;
    int file_dialogs = 0;
    wxString default_name;
    wxString ChooseTextFile(wxWindow*, const wxString& name, int& filter_index) override
    {
        ++file_dialogs;
        default_name = name;
        filter_index = filter;
        return path;
    }
    long AskNumberOfColumns(int) override { return columns; }
};

std::string FileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class JournalPanelTest : public CFrameDocumentFixture
{
protected:
    void MakeJournalFrame()
    {
        wxInitAllImageHandlers();
        MakeFrame(wxSize(1000, 700));
        m_journal = dynamic_cast<CJournalPanel*>(m_frame->GetJournal());
        ASSERT_NE(m_journal, nullptr) << "the frame has no journal pane";
        m_journal->SetUi(&m_ui);
        m_frame->LoadDocumentJournal();
    }
    void ChooseMode(int mode)
    {
        m_journal->GetModeCombo()->SetSelection(mode);
        wxCommandEvent event(wxEVT_COMBOBOX, CJournalPanel::ID_MODE_COMBO);
        event.SetEventObject(m_journal->GetModeCombo());
        event.SetInt(mode);
        m_journal->GetModeCombo()->ProcessWindowEvent(event);
    }
    void Menu(wxWindow* window, int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(window);
        window->ProcessWindowEvent(event);
    }
    void Frame(int id) { Menu(m_frame, id); }
    Block Cells() { return m_journal->GetTableCells(); }
    // The values of the rows from `first` on, without the empty cells at their ends.
    Block Rows(int first)
    {
        Block rows = Cells();
        rows.erase(rows.begin(), rows.begin() + first);
        for (auto& row : rows)
            while (!row.empty() && row.back().empty())
                row.pop_back();
        return rows;
    }
    MyRichTextCtrl* Editor() { return m_journal->GetEditor(); }
    // Sends one typed character or key to the editor as the keyboard does.
    void Key(int code)
    {
        wxKeyEvent event(wxEVT_CHAR);
        event.m_keyCode = code;
        event.m_uniChar = code;
        event.SetEventObject(Editor());
        Editor()->ProcessWindowEvent(event);
    }
    // The leaf objects of the buffer's paragraphs of a kind.
    template <class T>
    std::vector<T*> Leaves()
    {
        std::vector<T*> found;
        for (auto node = Editor()->GetBuffer().GetChildren().GetFirst(); node; node = node->GetNext())
        {
            auto* paragraph = wxDynamicCast(node->GetData(), wxRichTextParagraph);
            if (!paragraph)
                continue;
            for (auto child = paragraph->GetChildren().GetFirst(); child; child = child->GetNext())
                if (auto* object = wxDynamicCast(child->GetData(), T))
                    found.push_back(object);
        }
        return found;
    }
    std::vector<wxRichTextImage*> Images() { return Leaves<wxRichTextImage>(); }

    CScriptedJournalUi m_ui;
    CJournalPanel* m_journal = nullptr;
};
}   // namespace

// Lines sent through the frame's journal entry and a frame command reach the
// table, the redirection file or both, by the mode; the file gets the editor's
// text first, then the lines exactly as sent.
TEST_F(JournalPanelTest, ValueLinesFollowTheMode)
{
    ASSERT_NO_FATAL_FAILURE(MakeJournalFrame());
    Module().GetDisplaySettings().m_data_separator = 1;   // tab
    const std::filesystem::path file = m_dir.Path() / "redirect.txt";
    const int start_rows = m_journal->GetTable()->GetNumberRows();

    // Mode 0: the table only.
    ASSERT_TRUE(m_frame->AddTextToJournal("1,5\t2\n3\t4\n"));
    EXPECT_EQ(Rows(start_rows), (Block{{"1,5", "2"}, {"3", "4"}}));

    // Mode 1 cancelled: nothing goes anywhere.
    ChooseMode(1);
    EXPECT_EQ(m_ui.file_dialogs, 1);
    EXPECT_EQ(m_ui.default_name, "Redirect Journal Data");
    ASSERT_TRUE(m_frame->AddTextToJournal("lost\n"));
    EXPECT_EQ(m_journal->GetTable()->GetNumberRows(), start_rows + 2);
    EXPECT_FALSE(std::filesystem::exists(file));

    // Mode 1 with a file: the editor's text, then the line exactly as sent.
    Editor()->SetValue("note");
    m_ui.path = wxString(file.string());
    ChooseMode(1);
    EXPECT_EQ(m_journal->GetRedirectFileText()->GetValue(), m_ui.path);
    ASSERT_TRUE(m_frame->AddTextToJournal("5\t6"));
    EXPECT_EQ(FileBytes(file), "note5\t6");
    EXPECT_EQ(m_journal->GetTable()->GetNumberRows(), start_rows + 2);
    m_frame->AddTextToJournal("");
    EXPECT_EQ(FileBytes(file), "note5\t6");

    // Mode 2: both; choosing it asks for the file again and the editor's text
    // is appended once more.
    ChooseMode(2);
    EXPECT_EQ(m_ui.file_dialogs, 3);
    ASSERT_TRUE(m_frame->AddTextToJournal("7\t8\r\n"));
    EXPECT_EQ(FileBytes(file), "note5\t6note7\t8\r\n");
    EXPECT_EQ(Rows(start_rows + 2), (Block{{"7", "8"}}));

    // A frame command: Add Meter Titles sends three rows, each cell ended by the separator.
    const int before = m_journal->GetTable()->GetNumberRows();
    Frame(11112);
    EXPECT_EQ(Rows(before), (Block{{"Time1", "Time2", "Time Diff"}, {"-", "-", "-"}, {"-", "-", "sec"}}));
    EXPECT_EQ(FileBytes(file), "note5\t6note7\t8\r\nTime1\tTime2\tTime Diff\t-\t-\t-\t-\t-\tsec\t");

    // A line wider than the table widens it.
    wxString wide;
    for (int i = 0; i < 60; ++i)
        wide << i << wxT("\t");
    m_frame->AddTextToJournal(wide);
    EXPECT_EQ(m_journal->GetNumberOfTableColumns(), 60);

    // Opening another document returns to the table-only mode.
    m_frame->OpenNewFile(true);
    EXPECT_EQ(m_journal->GetModeCombo()->GetSelection(), 0);
    EXPECT_TRUE(m_journal->GetRedirectFileText()->GetValue().empty());
    const std::string kept = FileBytes(file);
    m_frame->AddTextToJournal("9\n");
    EXPECT_EQ(FileBytes(file), kept);
}

// The table file: the worked examples, values with decimal commas intact
// through save and load, and the column count from the display settings.
TEST_F(JournalPanelTest, TableFileRoundTripKeepsDecimalCommas)
{
    ASSERT_NO_FATAL_FAILURE(MakeJournalFrame());
    Module().GetDisplaySettings().m_data_separator = 1;
    const wxString path = wxString((m_dir.Path() / "jrnl_table.txt").string());
    ASSERT_TRUE(m_journal->SetNumberOfTableColumns(3));
    EXPECT_EQ(Module().GetDisplaySettings().m_journal_columns, 3);

    m_journal->LoadJournalTable(wxEmptyString);
    EXPECT_EQ(m_journal->GetTable()->GetNumberRows(), 0);
    EXPECT_EQ(m_journal->GetTable()->GetNumberCols(), 3);
    EXPECT_EQ(m_journal->SaveJournalTable(path), 0);
    EXPECT_EQ(FileBytes(path.ToStdString()), "\r\n");
    m_journal->LoadJournalTable(path);
    EXPECT_EQ(m_journal->GetTable()->GetNumberRows(), 1);

    m_journal->LoadJournalTable(wxEmptyString);
    m_journal->AddTextToTable("v\n\n");
    EXPECT_EQ(m_journal->SaveJournalTable(path), 0);
    EXPECT_EQ(FileBytes(path.ToStdString()), "v,,\r\n,,\r\n");
    m_journal->LoadJournalTable(path);
    EXPECT_EQ(Cells(), (Block{{"v", "", ""}, {"", "", ""}}));

    m_journal->LoadJournalTable(wxEmptyString);
    m_journal->AddTextToTable("1,5\t-0,25\t7\nx\t\"q\"\n");
    EXPECT_EQ(m_journal->SaveJournalTable(path), 0);
    EXPECT_EQ(FileBytes(path.ToStdString()), "\"1,5\",\"-0,25\",7\r\nx,\"\"\"q\"\"\",\r\n");
    m_journal->LoadJournalTable(path);
    EXPECT_EQ(Cells(), (Block{{"1,5", "-0,25", "7"}, {"x", "\"q\"", ""}}));

    // Values past the stored column count widen the table; empty fields there do not.
    std::ofstream(path.ToStdString(), std::ios::binary) << "a,b,c,d,,,\r\n,,,,,,\r\n";
    m_journal->LoadJournalTable(path);
    EXPECT_EQ(Cells(), (Block{{"a", "b", "c", "d"}, {"", "", "", ""}}));
    std::ofstream(path.ToStdString(), std::ios::binary) << "a,b,,,,\r\n";
    m_journal->LoadJournalTable(path);
    EXPECT_EQ(Cells(), (Block{{"a", "b", ""}}));

    // An empty path writes nothing and says so by its result.
    EXPECT_EQ(m_journal->SaveJournalTable(wxEmptyString), 54);
}

// A note typed into the editor, value rows and a picture of the recording go
// into the data file and come back when it is opened again.
TEST_F(JournalPanelTest, JournalSurvivesSaveAndOpenOfARecording)
{
    ASSERT_NO_FATAL_FAILURE(PlugRecorder());
    ASSERT_NO_FATAL_FAILURE(RecordAndShowSeconds(2));
    ASSERT_NO_FATAL_FAILURE(MakeJournalFrame());
    Module().GetDisplaySettings().m_data_separator = 1;
    ShowEveryChannel();

    Editor()->SetFocus();
    Editor()->SetInsertionPointEnd();
    for (const char c : std::string("Rat 3, 0,5 mg"))
        Key(c);
    ASSERT_TRUE(Editor()->GetValue().Contains("Rat 3, 0,5 mg")) << Editor()->GetValue();
    Frame(11109);   // Add All Data to Journal
    const Block sent = Cells();
    ASSERT_GT(sent.size(), 1u);
    m_journal->AddTextToTable("dose\t0,5\n");
    Frame(11117);   // Add Image to Journal
    ASSERT_EQ(Images().size(), 1u);
    // The picture is the recording window as shown.
    const wxSize picture = m_frame->GetProMainWindow()->GetClientSize();

    const std::filesystem::path data = m_dir.Path() / "rat3.kymdata";
    m_file_ui.save_path = wxString(data.string());
    m_file_ui.save_filter = 0;
    ASSERT_TRUE(m_frame->SaveFileAs(true));

    // What the data file holds, read by Python's zipfile.
    const independent_zip::CArchive archive = independent_zip::ReadWithPython(data, m_dir.Path() / "scratch");
    ASSERT_TRUE(archive.read) << archive.error;
    std::string journal_xml, table_txt;
    for (const auto& member : archive.members)
    {
        if (member.name == "journal.xml")
            journal_xml = member.bytes;
        if (member.name == "jrnl_table.txt")
            table_txt = member.bytes;
    }
    EXPECT_NE(journal_xml.find("Rat 3, 0,5 mg"), std::string::npos);
    EXPECT_NE(journal_xml.find("<image"), std::string::npos);
    EXPECT_NE(table_txt.find("dose,\"0,5\","), std::string::npos) << table_txt;

    // A new document has an empty journal; a note typed into it is a change
    // that closing or opening asks to save. Opening the file brings its journal back.
    auto modified = [&] { return (Module().GetModifiedFlags() & CDataModule::MODIFIED_DOCUMENT) != 0; };
    m_frame->OpenNewFile(true);
    EXPECT_FALSE(Editor()->GetValue().Contains("Rat 3"));
    EXPECT_TRUE(Images().empty());
    EXPECT_FALSE(modified());
    Key('n');
    EXPECT_TRUE(modified());
    m_file_ui.answer = ESaveAnswer::Cancel;
    m_file_ui.open_path = wxString(data.string());
    Frame(ID_FILE_OPEN);
    EXPECT_EQ(m_file_ui.questions, 1);
    EXPECT_EQ(m_file_ui.open_dialogs, 0);
    m_file_ui.answer = ESaveAnswer::No;
    Frame(ID_FILE_OPEN);
    EXPECT_EQ(m_file_ui.open_dialogs, 1);
    EXPECT_TRUE(Editor()->GetValue().Contains("Rat 3, 0,5 mg")) << Editor()->GetValue();
    EXPECT_FALSE(modified());
    ASSERT_EQ(Images().size(), 1u);
    wxRichTextImageBlock block = Images()[0]->GetImageBlock();
    wxImage image;
    ASSERT_TRUE(block.Load(image));
    EXPECT_EQ(image.GetSize(), picture);
    Block back = Cells();
    ASSERT_EQ(back.size(), sent.size() + 1);
    for (size_t r = 0; r < sent.size(); ++r)
        EXPECT_EQ(back[r], sent[r]) << r;
    EXPECT_EQ(back.back()[0], "dose");
    EXPECT_EQ(back.back()[1], "0,5");
}

// The frame makes its journal pane only when something needs it. Until then
// the document's journal files hold the journal: a save keeps it, the pane,
// once made, shows it with what is added then, and a view that shows the pane
// makes it in its place.
TEST_F(JournalPanelTest, AJournalNotYetMadeKeepsTheDocumentsJournal)
{
    ASSERT_NO_FATAL_FAILURE(MakeJournalFrame());
    Editor()->SetFocus();
    Editor()->SetInsertionPointEnd();
    for (const char c : std::string("Rat 4, 1 mg"))
        Key(c);
    m_journal->AddTextToTable("dose\t7\n");
    const std::filesystem::path first = m_dir.Path() / "rat4.kymdata";
    m_file_ui.save_path = wxString(first.string());
    m_file_ui.save_filter = 0;
    ASSERT_TRUE(m_frame->SaveFileAs(true));

    const auto newFrame = [&] {
        m_router.Detach(*wxTheApp);
        m_frame->Destroy();
        wxTheApp->ProcessIdle();
        m_journal = nullptr;
        MakeFrame(wxSize(1000, 700));
    };
    const auto open = [&](const std::filesystem::path& path) {
        m_file_ui.answer = ESaveAnswer::No;
        m_file_ui.open_path = wxString(path.string());
        Frame(ID_FILE_OPEN);
    };
    const auto journalPane = [&] { return wxAuiManager::GetManager(m_frame)->GetPane(wxT("Journal")); };

    // Opened and saved again by a frame that never made its journal.
    newFrame();
    open(first);
    EXPECT_EQ(m_frame->FindWindow(ID_JOURNAL_PANEL), nullptr) << "made before anything needed it";
    const std::filesystem::path second = m_dir.Path() / "again.kymdata";
    m_file_ui.save_path = wxString(second.string());
    ASSERT_TRUE(m_frame->SaveFileAs(true));
    const independent_zip::CArchive archive = independent_zip::ReadWithPython(second, m_dir.Path() / "scratch");
    ASSERT_TRUE(archive.read) << archive.error;
    std::string journal_xml, table_txt;
    for (const auto& member : archive.members)
    {
        if (member.name == "journal.xml")
            journal_xml = member.bytes;
        if (member.name == "jrnl_table.txt")
            table_txt = member.bytes;
    }
    EXPECT_NE(journal_xml.find("Rat 4, 1 mg"), std::string::npos) << journal_xml;
    EXPECT_NE(table_txt.find("dose,7,"), std::string::npos) << table_txt;

    // A line for the journal makes the pane, with the file's journal in it.
    ASSERT_TRUE(m_frame->AddTextToJournal("rate\t8\n"));
    m_journal = dynamic_cast<CJournalPanel*>(m_frame->GetJournal());
    ASSERT_NE(m_journal, nullptr);
    EXPECT_TRUE(Editor()->GetValue().Contains("Rat 4, 1 mg")) << Editor()->GetValue();
    const Block rows = Rows(0);
    Block expected = {{"dose", "7"}, {"rate", "8"}};
    Block found;
    for (const auto& row : rows)
        if (!row.empty() && (row[0] == "dose" || row[0] == "rate"))
            found.push_back(row);
    EXPECT_EQ(found, expected);
    EXPECT_FALSE(journalPane().IsShown());

    // The view saved with the journal shown shows it in the next frame's open.
    Frame(ID_TOGGLE_JOURNAL);
    ASSERT_TRUE(journalPane().IsShown());
    Frame(11560); // Save View
    ASSERT_TRUE(m_frame->SaveFileAs(true));
    newFrame();
    EXPECT_EQ(m_frame->FindWindow(ID_JOURNAL_PANEL), nullptr);
    open(second);
    ASSERT_NE(m_frame->FindWindow(ID_JOURNAL_PANEL), nullptr) << "the view's journal was not made";
    EXPECT_TRUE(journalPane().IsShown());
    EXPECT_EQ(journalPane().dock_direction, wxAUI_DOCK_RIGHT);
}

// Protected runs: nothing of them can be deleted, nothing typed inside one or
// in front of a protected first object; the marks survive the journal file.
// A journal file from elsewhere whose table claims 2147483647 rows (the
// toolkit sized its cells by the claim: 22 GB, and the process was killed) is
// not read: the journal is left empty, and the warning names the file and the
// table's counts. A sound file beside it still reads.
TEST_F(JournalPanelTest, AJournalWithAnImpossibleTableIsRefusedWithTheReason)
{
    ASSERT_NO_FATAL_FAILURE(MakeJournalFrame());
    MyRichTextCtrl* editor = Editor();
    const wxString hostile = wxString((m_dir.Path() / "hostile.xml").string());
    std::ofstream(hostile.utf8_string(), std::ios::binary)
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<richtext version=\"1.0.0.0\" "
           "xmlns=\"http://www.wxwidgets.org\"><paragraphlayout><paragraph><text>before</text></paragraph>"
           "<table rows=\"2147483647\" cols=\"1\"><cell><paragraphlayout><paragraph><text>x</text>"
           "</paragraph></paragraphlayout></cell></table></paragraphlayout></richtext>\n";
    wxString refused;
    EXPECT_FALSE(CJournalPanel::JournalFileReadable(hostile, refused));
    EXPECT_NE(refused.Find("2147483647 rows"), wxNOT_FOUND) << refused;
    CCapturingLog log;
    wxLog* old = wxLog::SetActiveTarget(&log);
    const bool was_logging = wxLog::EnableLogging(true);
    m_journal->LoadJournalFile(hostile);
    wxLog::EnableLogging(was_logging);
    wxLog::SetActiveTarget(old);
    EXPECT_EQ(editor->GetValue().Find("before"), wxNOT_FOUND);
    EXPECT_TRUE(log.Has("hostile.xml")) << (log.messages.empty() ? wxString() : log.messages[0]);
    EXPECT_TRUE(log.Has("2147483647 rows"));

    editor->Clear();
    editor->WriteText("sound journal");
    const wxString sound = wxString((m_dir.Path() / "sound.xml").string());
    ASSERT_EQ(m_journal->SaveJournalFile(sound), 0);
    editor->Clear();
    m_journal->LoadJournalFile(sound);
    EXPECT_NE(editor->GetValue().Find("sound journal"), wxNOT_FOUND);
}

// Every journal file written onto a full disk: the save fails with the file
// and the system's reason in its message, the old file stays whole beside no
// partial file, and the value lines sent to a redirection file on a full disk
// say so too. (The toolkit's file writer, used before, called a failed close
// a success, and the table's and the redirection's wxFFile closed twice.) The
// web page's pictures, written apart until the page is whole, leave nothing
// either: the old page's picture folder holds its own picture and nothing more.
TEST_F(JournalPanelTest, SavesOntoAFullDiskSayWhyAndKeepTheOldFile)
{
    ASSERT_NO_FATAL_FAILURE(MakeJournalFrame());
    wxInitAllImageHandlers();
    Editor()->Clear();
    Editor()->WriteText("a note of the experiment");
    m_journal->InsertObject(wxImage(40, 30));
    m_journal->AddTextToTable("1\t2\n");
    struct Row
    {
        const char* name;
        bool table;
    };
    // k.html has no picture folder yet, j.html has one from an earlier save.
    const Row rows[] = {{"t.txt", true}, {"j.xml", false}, {"j.html", false}, {"k.html", false}, {"j.odt", false}};
    std::vector<std::pair<std::string, std::string>> old_files;
    for (const Row& row : rows)
        old_files.emplace_back(row.name, std::string("old ") + row.name);
    std::filesystem::create_directories(m_dir.Path() / "full" / "j_files");
    std::ofstream(m_dir.Path() / "full" / "j_files" / "image0.png", std::ios::binary) << "old picture";
    const CFullFolder full(m_dir.Path() / "full", old_files);

    CCapturingLog log;
    wxLog* old = wxLog::SetActiveTarget(&log);
    const bool was_logging = wxLog::EnableLogging(true);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        log.messages.clear();
        const wxString path = wxString((full.Path() / row.name).string());
        EXPECT_EQ(row.table ? m_journal->SaveJournalTable(path) : m_journal->SaveJournalFile(path), 54);
        EXPECT_TRUE(log.Has("No space left on device")) << (log.messages.empty() ? wxString() : log.messages[0]);
        EXPECT_TRUE(log.Has(wxString(full.Str()))) << (log.messages.empty() ? wxString() : log.messages[0]);
        EXPECT_EQ(FileBytes(full.Path() / row.name), std::string("old ") + row.name);
    }
    for (const auto& entry : std::filesystem::directory_iterator(full.Path()))
    {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "filler" || name == "j_files" ||
                    std::any_of(std::begin(rows), std::end(rows), [&](const Row& r) { return name == r.name; }))
            << name;
    }
    std::vector<std::string> pictures;
    for (const auto& entry : std::filesystem::directory_iterator(full.Path() / "j_files"))
        pictures.push_back(entry.path().filename().string());
    EXPECT_EQ(pictures, std::vector<std::string>{"image0.png"});
    EXPECT_EQ(FileBytes(full.Path() / "j_files" / "image0.png"), "old picture");

    // The redirection file on the full disk.
    log.messages.clear();
    m_ui.path = wxString((full.Path() / "redirect.txt").string());
    ChooseMode(1);
    EXPECT_TRUE(log.Has("No space left on device")) << (log.messages.empty() ? wxString() : log.messages[0]);
    EXPECT_TRUE(log.Has("redirect.txt"));
    wxLog::EnableLogging(was_logging);
    wxLog::SetActiveTarget(old);
}

TEST_F(JournalPanelTest, ProtectedContentRefusesEdits)
{
    ASSERT_NO_FATAL_FAILURE(MakeJournalFrame());
    MyRichTextCtrl* editor = Editor();
    editor->Clear();
    // Four runs of different styles, so that each is an object of its own:
    // "free" 0-3, "AB" 4-5, "CD" 6-7, "end" 8-10.
    editor->WriteText("free");
    editor->BeginBold();
    editor->WriteText("AB");
    editor->EndBold();
    editor->BeginItalic();
    editor->WriteText("CD");
    editor->EndItalic();
    editor->WriteText("end");
    ASSERT_EQ(editor->GetValue(), "freeABCDend");
    auto lock = [&](long pos, long number) {
        wxRichTextObject* object = editor->GetBuffer().GetLeafObjectAtPosition(pos);
        ASSERT_NE(object, nullptr);
        object->GetProperties().SetProperty(MyRichTextCtrl::LOCK_PROPERTY, number);
    };
    ASSERT_NO_FATAL_FAILURE(lock(4, 5));
    ASSERT_NO_FATAL_FAILURE(lock(6, 5));
    // Through the journal file, as protected content arrives.
    const wxString path = wxString((m_dir.Path() / "locked.xml").string());
    ASSERT_EQ(m_journal->SaveJournalFile(path), 0);
    m_journal->LoadJournalFile(path);
    ASSERT_EQ(editor->GetValue(), "freeABCDend");
    ASSERT_EQ(MyRichTextCtrl::LockOf(editor->GetBuffer().GetLeafObjectAtPosition(5)), 5);

    struct SCase
    {
        const char* name;
        long at;
        const char* expected;
    };
    const SCase typing[] = {{"inside a run", 5, "freeABCDend"},
                            {"between two objects of one run", 6, "freeABCDend"},
                            {"in front of a run", 4, "freexABCDend"}};
    for (const SCase& c : typing)
    {
        SCOPED_TRACE(c.name);
        m_journal->LoadJournalFile(path);
        editor->SetInsertionPoint(c.at);
        Key('x');
        EXPECT_EQ(editor->GetValue(), c.expected);
    }

    // Deleting a selection that holds a protected object removes nothing;
    // one of free text goes.
    m_journal->LoadJournalFile(path);
    editor->SetSelection(2, 6);
    Key(WXK_DELETE);
    EXPECT_EQ(editor->GetValue(), "freeABCDend");
    editor->SetSelection(0, 2);
    Key(WXK_DELETE);
    EXPECT_EQ(editor->GetValue(), "eeABCDend");
    editor->SetSelection(6, 7);
    Key(WXK_BACK);
    EXPECT_EQ(editor->GetValue(), "eeABCDnd");

    // Runs of two numbers meet where typing is allowed; a protected first
    // object refuses typing in front of it.
    m_journal->LoadJournalFile(path);
    ASSERT_NO_FATAL_FAILURE(lock(6, 6));
    ASSERT_NO_FATAL_FAILURE(lock(0, 1));
    editor->SetInsertionPoint(6);
    Key('y');
    EXPECT_EQ(editor->GetValue(), "freeAByCDend");
    editor->SetInsertionPoint(0);
    Key('z');
    EXPECT_EQ(editor->GetValue(), "freeAByCDend");

    // The drawing handler shades protected objects only.
    wxRichTextDrawingHandler* shading = wxRichTextBuffer::FindDrawingHandler(wxT("enhanceddrawing"));
    ASSERT_NE(shading, nullptr);
    wxRichTextAttr attr;
    EXPECT_TRUE(shading->GetVirtualAttributes(attr, editor->GetBuffer().GetLeafObjectAtPosition(4)));
    EXPECT_EQ(attr.GetBackgroundColour(), wxColour(220, 220, 220));
    wxRichTextAttr free_attr;
    EXPECT_FALSE(shading->GetVirtualAttributes(free_attr, editor->GetBuffer().GetLeafObjectAtPosition(10)));
    EXPECT_FALSE(free_attr.HasBackgroundColour());
}

// Insert Table from the editor's context menu: the dialog opens with 1 and 1;
// confirmed with 3 columns and 2 rows it gives a bordered 2 x 3 table with the
// caret in its first cell; cancelled, nothing.
TEST_F(JournalPanelTest, InsertTableGivesTheChosenSize)
{
    ASSERT_NO_FATAL_FAILURE(MakeJournalFrame());
    MyRichTextCtrl* editor = Editor();
    editor->Clear();
    editor->WriteText("before");

    // The editor's context menu offers it.
    ASSERT_NE(editor->GetContextMenu(), nullptr);
    const int item = editor->GetContextMenu()->FindItem("Insert Table");
    EXPECT_EQ(item, CJournalPanel::ID_INSERT_TABLE);

    CDialogAnswers answers;
    int shown_columns = 0, shown_rows = 0;
    answers.answers.push_back([&](wxDialog* dialog) {
        auto* columns = dynamic_cast<wxSpinCtrl*>(dialog->FindWindow(10001));
        auto* rows = dynamic_cast<wxSpinCtrl*>(dialog->FindWindow(10002));
        if (!columns || !rows)
            return static_cast<int>(wxID_CANCEL);
        shown_columns = columns->GetValue();
        shown_rows = rows->GetValue();
        columns->SetValue(3);
        rows->SetValue(2);
        return static_cast<int>(wxID_OK);
    });
    answers.answers.push_back(CDialogAnswers::Reply(wxID_CANCEL));
    Menu(editor, CJournalPanel::ID_INSERT_TABLE);
    ASSERT_EQ(answers.titles.size(), 1u);
    EXPECT_EQ(answers.titles[0], "Insert Table Dialog");
    EXPECT_EQ(shown_columns, 1);
    EXPECT_EQ(shown_rows, 1);

    const std::vector<wxRichTextTable*> tables = Leaves<wxRichTextTable>();
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0]->GetRowCount(), 2);
    EXPECT_EQ(tables[0]->GetColumnCount(), 3);
    {
        const wxRichTextAttr style = CJournalPanel::JournalTableStyle();
        EXPECT_EQ(style.GetTextBoxAttr().GetBorder().GetLeft().GetWidth().GetValue(), 1);
    }
    const wxTextAttrBorder& left = tables[0]->GetAttributes().GetTextBoxAttr().GetBorder().GetLeft();
    EXPECT_EQ(left.GetColour(), *wxBLACK);
    EXPECT_EQ(left.GetWidth().GetValue(), 1);
    EXPECT_EQ(left.GetStyle(), wxTEXT_BOX_ATTR_BORDER_SOLID);
    const wxTextAttrBorder& cell_left = tables[0]->GetCell(1, 2)->GetAttributes().GetTextBoxAttr().GetBorder().GetLeft();
    EXPECT_EQ(cell_left.GetWidth().GetValue(), 1);
    EXPECT_EQ(tables[0]->GetAttributes().GetTextBoxAttr().GetPadding().GetTop().GetValue(), 2);
    EXPECT_EQ(editor->GetFocusObject(), tables[0]->GetCell(0, 0));
    editor->WriteText("c00");
    EXPECT_EQ(tables[0]->GetCell(0, 0)->GetText(), "c00");
    editor->SetFocusObject(&editor->GetBuffer());
    EXPECT_TRUE(editor->GetValue().StartsWith("before")) << editor->GetValue();

    const int paragraphs = static_cast<int>(editor->GetBuffer().GetChildCount());
    Menu(editor, CJournalPanel::ID_INSERT_TABLE);
    EXPECT_EQ(answers.titles.size(), 2u);
    EXPECT_EQ(static_cast<int>(editor->GetBuffer().GetChildCount()), paragraphs);

    // A picture, or a new document, while the caret is in a cell: the picture
    // goes to the end and the new document's journal is empty.
    editor->SetFocusObject(tables[0]->GetCell(1, 1));
    m_journal->InsertObject(wxImage(4, 3));
    EXPECT_TRUE(tables[0]->GetCell(1, 1)->GetText().empty());
    ASSERT_EQ(Images().size(), 1u);
    editor->SetFocusObject(tables[0]->GetCell(0, 0));
    m_frame->OpenNewFile(true);
    EXPECT_EQ(editor->GetFocusObject(), &editor->GetBuffer());
    EXPECT_TRUE(Leaves<wxRichTextTable>().empty());
    EXPECT_FALSE(editor->GetValue().Contains("before")) << editor->GetValue();
}

// The table's commands: copy, cut, rows and columns, and export as text,
// read back by Python's csv reader.
TEST_F(JournalPanelTest, TableCommandsAndExport)
{
    ASSERT_NO_FATAL_FAILURE(MakeJournalFrame());
    Module().GetDisplaySettings().m_data_separator = 1;
    ASSERT_TRUE(m_journal->SetNumberOfTableColumns(2));
    m_journal->LoadJournalTable(wxEmptyString);
    m_journal->AddTextToTable("t\t1,5\nu\tv\nw\tx\ny\tz\n");
    wxGrid* table = m_journal->GetTable();

    // Delete Selected Rows asks about the rows as numbered on screen.
    CDialogAnswers answers;
    answers.answers.push_back(CDialogAnswers::Reply(wxID_NO));
    answers.answers.push_back(CDialogAnswers::Reply(wxID_YES));
    table->SelectBlock(1, 0, 2, 0);
    Menu(m_journal, CJournalPanel::ID_DELETE_SELECTED_ROWS);
    ASSERT_EQ(answers.messages.size(), 1u);
    EXPECT_EQ(answers.messages[0], "Delete Rows 2 through 3?");
    EXPECT_EQ(table->GetNumberRows(), 4);
    table->SelectBlock(1, 0, 2, 0);
    Menu(m_journal, CJournalPanel::ID_DELETE_SELECTED_ROWS);
    EXPECT_EQ(Cells(), (Block{{"t", "1,5"}, {"y", "z"}}));

    // Delete Selected Columns, refused and then agreed.
    answers.answers.push_back(CDialogAnswers::Reply(wxID_NO));
    answers.answers.push_back(CDialogAnswers::Reply(wxID_YES));
    m_journal->SetNumberOfTableColumns(3);
    table->SelectBlock(0, 1, 1, 2);
    Menu(m_journal, CJournalPanel::ID_DELETE_SELECTED_COLUMNS);
    ASSERT_EQ(answers.messages.size(), 3u);
    EXPECT_EQ(answers.messages[2], "Delete Columns 2 through 3?");
    EXPECT_EQ(table->GetNumberCols(), 3);
    table->SelectBlock(0, 2, 1, 2);
    Menu(m_journal, CJournalPanel::ID_DELETE_SELECTED_COLUMNS);
    ASSERT_EQ(answers.messages.size(), 4u);
    EXPECT_EQ(answers.messages[3], "Delete Columns 3 through 3?");
    EXPECT_EQ(Cells(), (Block{{"t", "1,5"}, {"y", "z"}}));

    // The label menu of a row remembers it; Insert Row and Delete Row act on it.
    std::unique_ptr<wxMenu> menu = m_journal->BuildLabelMenu(1, -1);
    EXPECT_NE(menu->FindItem(CJournalPanel::ID_INSERT_ROW), nullptr);
    EXPECT_EQ(m_journal->GetMenuRow(), 1);
    Menu(m_journal, CJournalPanel::ID_INSERT_ROW);
    EXPECT_EQ(Cells(), (Block{{"t", "1,5"}, {"", ""}, {"y", "z"}}));
    Menu(m_journal, CJournalPanel::ID_DELETE_ROW);
    EXPECT_EQ(Cells(), (Block{{"t", "1,5"}, {"y", "z"}}));
    EXPECT_EQ(m_journal->GetMenuRow(), -1);
    EXPECT_EQ(m_journal->BuildLabelMenu(-1, 0)->FindItem(CJournalPanel::ID_INSERT_ROW), nullptr);

    // Copy Selection to Editor: the block as a bordered table in the editor.
    table->SelectBlock(0, 0, 1, 1);
    Menu(m_journal, CJournalPanel::ID_COPY_SELECTION_TO_EDITOR);
    const std::vector<wxRichTextTable*> tables = Leaves<wxRichTextTable>();
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0]->GetRowCount(), 2);
    EXPECT_EQ(tables[0]->GetColumnCount(), 2);
    EXPECT_EQ(tables[0]->GetCell(0, 1)->GetText(), "1,5");
    EXPECT_EQ(tables[0]->GetCell(1, 0)->GetText(), "y");
    EXPECT_EQ(Editor()->GetFocusObject(), &Editor()->GetBuffer());

    // Edit > Copy with the focus in the table puts the selected block on the
    // clipboard, tab-separated and ended by a line feed.
    // View > Journal shows the pane.
    ASSERT_FALSE(m_journal->IsShownOnScreen());
    Frame(ID_TOGGLE_JOURNAL);
    m_journal->GetNotebook()->SetSelection(0);
    ASSERT_TRUE(Pump([&] { return table->GetGridWindow()->IsShownOnScreen(); }));
    CScopedKeyboardGrab grab(*m_frame);
    ASSERT_TRUE(grab.IsHeld()) << "the keyboard could not be grabbed";
    m_frame->Raise();
    table->SetFocus();
    // The grid or one of its windows, whichever the toolkit gives the focus to.
    ASSERT_TRUE(Pump([&] {
        wxWindow* focus = wxWindow::FindFocus();
        return focus && (focus == table || focus->GetParent() == table);
    }, 500));
    table->SelectBlock(0, 0, 1, 1);
    Frame(ID_EDIT_COPY);
    wxString copied;
    if (wxTheClipboard->Open())
    {
        wxTextDataObject text;
        if (wxTheClipboard->GetData(text))
            copied = text.GetText();
        wxTheClipboard->Close();
    }
    EXPECT_EQ(copied, "t\t1,5\ny\tz\n");

    // Export, comma-separated: the decimal comma stays inside its value.
    const std::filesystem::path csv = m_dir.Path() / "export.csv";
    m_ui.path = wxString(csv.string());
    m_ui.filter = 1;
    Menu(m_journal, CJournalPanel::ID_EXPORT_TABLE);
    EXPECT_EQ(m_ui.default_name, "JournalTableExport");
    EXPECT_EQ(FileBytes(csv), "t, \"1,5\"\r\ny, z\r\n\r\n");
    int status = -1;
    const std::string rows = independent_zip::CommandOutput(
        "/usr/bin/python3 -c \"import csv,sys; [print('|'.join(r)) for r in csv.reader(open(sys.argv[1], newline=''), "
        "skipinitialspace=True)]\" " + independent_zip::Quoted(csv), status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(rows, "t|1,5\ny|z\n\n");
    // Tab-separated.
    const std::filesystem::path txt = m_dir.Path() / "export.txt";
    m_ui.path = wxString(txt.string());
    m_ui.filter = 0;
    Menu(m_journal, CJournalPanel::ID_EXPORT_TABLE);
    EXPECT_EQ(FileBytes(txt), "t\t1,5\r\ny\tz\r\n\r\n");

    // Set Num Columns: cancelled, nothing changes; confirmed, the table and
    // the display settings follow.
    m_ui.columns = -1;
    Menu(m_journal, CJournalPanel::ID_SET_NUM_COLUMNS);
    EXPECT_EQ(table->GetNumberCols(), 2);
    m_ui.columns = 4;
    Menu(m_journal, CJournalPanel::ID_SET_NUM_COLUMNS);
    EXPECT_EQ(table->GetNumberCols(), 4);
    EXPECT_EQ(Module().GetDisplaySettings().m_journal_columns, 4);

    // Cut of a narrower block empties its cells; of a full-width block deletes the rows.
    table->ClearSelection();
    table->SelectBlock(0, 0, 0, 0);
    m_journal->CutTableToClipboard();
    EXPECT_EQ(Cells()[0][0], "");
    EXPECT_EQ(table->GetNumberRows(), 2);
    table->SelectBlock(0, 0, 0, 3);
    m_journal->CutTableToClipboard();
    EXPECT_EQ(table->GetNumberRows(), 1);
    EXPECT_EQ(Cells()[0][0], "y");
}

// Save As offers the journal formats that can be written and writes the
// journal as rich-text XML; a failed save says so and keeps the old file.
TEST_F(JournalPanelTest, SaveAsXmlAndFailedSaves)
{
    ASSERT_NO_FATAL_FAILURE(MakeJournalFrame());
    EXPECT_TRUE(CMainFrame::GetSaveAsFilter().Contains("*.xml"));
    EXPECT_TRUE(CMainFrame::GetSaveAsFilter().Contains("*.odt"));
    Editor()->Clear();
    Editor()->WriteText("exported note");
    const std::filesystem::path xml = m_dir.Path() / "journal_copy.xml";
    m_file_ui.save_path = wxString(xml.string());
    ASSERT_TRUE(m_frame->SaveFileAs(true));
    const std::string bytes = FileBytes(xml);
    EXPECT_NE(bytes.find("<richtext"), std::string::npos);
    EXPECT_NE(bytes.find("exported note"), std::string::npos);

    // File > Print Journal opens the preview of the editor.
    Frame(11076);
    wxPreviewFrame* preview = nullptr;
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* frame = dynamic_cast<wxPreviewFrame*>(window))
            preview = frame;
    ASSERT_NE(preview, nullptr) << "no print preview opened";
    EXPECT_EQ(preview->GetTitle(), "Journal Preview");
    preview->Close(true);

    // Saves that cannot be done: 54, and what was there stays.
    const std::filesystem::path folder_named_xml = m_dir.Path() / "taken.xml";
    std::filesystem::create_directory(folder_named_xml);
    std::ofstream(folder_named_xml / "inside.txt", std::ios::binary) << "kept";
    EXPECT_EQ(m_journal->SaveJournalFile(wxString(folder_named_xml.string())), 54);
    EXPECT_EQ(m_journal->SaveJournalTable(wxString(folder_named_xml.string())), 54);
    EXPECT_EQ(FileBytes(folder_named_xml / "inside.txt"), "kept");
    EXPECT_EQ(m_journal->SaveJournalFile(wxString((m_dir.Path() / "no such folder" / "j.xml").string())), 54);
    EXPECT_EQ(m_journal->SaveJournalTable(wxString((m_dir.Path() / "no such folder" / "t.txt").string())), 54);
    // No stray temporary files are left beside the targets.
    for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path()))
        EXPECT_EQ(entry.path().filename().string().find(".part"), std::string::npos) << entry.path();
    EXPECT_EQ(m_journal->SaveJournalFile(wxEmptyString), 54);
    EXPECT_EQ(m_journal->SaveJournalFile(wxString((m_dir.Path() / "no such folder" / "j.odt").string())), 54);
    EXPECT_FALSE(std::filesystem::exists(m_dir.Path() / "no such folder" / "j.odt"));
}

namespace
{
// What the drawing library (pixman) writes on stderr while `work` runs: it
// complains there, not through the toolkit's log, of a rectangle it refuses.
std::string StderrOf(const std::filesystem::path& file, const std::function<void()>& work)
{
    std::fflush(stderr);
    const int saved = dup(2);
    const int to = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(to, 2);
    close(to);
    work();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::fputs(text.c_str(), stderr);
    return text;
}

// `paragraphs` paragraphs of a line or two, written frozen: the caret ends at the
// end, the view stays at the top.
void WriteParagraphsShowingTheTop(MyRichTextCtrl& e, int paragraphs)
{
    e.Freeze();
    for (int p = 0; p < paragraphs; ++p)
        e.WriteText(wxString::Format("Paragraph %d of the protocol, long enough to fill a line or two of the "
                                     "editor with words.\n", p + 1));
    e.Thaw();
    e.LayoutContent();
    e.Scroll(0, 0);
}
} // namespace

// A picture sent to a long journal whose end lies far below what the editor shows
// asks the drawing library for no rectangle it refuses; a key typed there repaints
// its line only, never a strip of the editor's whole height (for which the editor
// draws every line on the screen again).
TEST_F(JournalPanelTest, APictureBelowTheViewAndATypedKeyRepaintOnlyWhatChanged)
{
    ASSERT_NO_FATAL_FAILURE(MakeJournalFrame());
    Frame(ID_TOGGLE_JOURNAL);
    m_journal->GetNotebook()->SetSelection(1);
    MyRichTextCtrl* e = Editor();
    ASSERT_TRUE(Pump([&] { return e->IsShownOnScreen() && e->GetClientSize().y > 100; }));
    WriteParagraphsShowingTheTop(*e, 200);
    Pump([] { return false; }, 5);
    const std::string complaints = StderrOf(m_dir.Path() / "stderr.txt", [&] {
        m_journal->InsertObject(wxImage(200, 100));
        Pump([] { return false; }, 10);
    });
    EXPECT_EQ(complaints.find("Invalid rectangle"), std::string::npos) << complaints;
    ASSERT_EQ(Images().size(), 1u);

    // A key through the display into a line on the screen.
    CScopedKeyboardGrab grab(*m_frame);
    ASSERT_TRUE(grab.IsHeld()) << "the keyboard could not be grabbed";
    m_frame->Raise();
    e->SetFocus();
    ASSERT_TRUE(Pump([&] { return wxWindow::FindFocus() == e; }));
    const long at = e->GetLastPosition() / 2;
    e->SetInsertionPoint(at);
    e->ShowPosition(at);
    Pump([] { return false; }, 10);
    std::vector<wxRect> painted;
    const auto record = [&](wxPaintEvent& event) {
        painted.push_back(e->GetUpdateRegion().GetBox());
        event.Skip();
    };
    e->Bind(wxEVT_PAINT, record);
    const long before = e->GetLastPosition();
    wxUIActionSimulator simulator;
    ASSERT_TRUE(simulator.Char('k'));
    ASSERT_TRUE(Pump([&] { return e->GetLastPosition() != before; })) << "the key did not arrive";
    // Whatever the toolkit still draws after the key (an animation's frames) comes now.
    Pump([] { return false; }, 50);
    e->Unbind(wxEVT_PAINT, record);
    EXPECT_EQ(e->GetRange(at, at + 1), "k");
    ASSERT_FALSE(painted.empty()) << "the key was not drawn";
    const int height = e->GetClientSize().y;
    for (const wxRect& box : painted)
        EXPECT_LT(box.height, height / 2) << "repainted " << box.x << "," << box.y << " " << box.width << "x"
                                          << box.height << " of a window " << height << " high";
}
}   // namespace JournalPanelTestFile

namespace JournalPanelTestFile
{
namespace
{
// The pixels of `window`'s client area as the screen shows them.
int PixelsOfColour(const wxImage& image, unsigned char r, unsigned char g, unsigned char b)
{
    int n = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            n += image.GetRed(x, y) == r && image.GetGreen(x, y) == g && image.GetBlue(x, y) == b ? 1 : 0;
    return n;
}
} // namespace

// A picture sent to the journal, then keys typed through the display at the caret
// (after the picture): the drawing library is asked for no rectangle it refuses,
// the keys follow the picture, and the picture is on the screen, whole. In a short
// journal the picture is in view when it comes; in a long one shown from its top,
// the typing brings the end into view.
TEST_F(JournalPanelTest, KeysTypedAfterASentPictureDrawItAndNoInvalidRectangle)
{
    ASSERT_NO_FATAL_FAILURE(MakeJournalFrame());
    Frame(ID_TOGGLE_JOURNAL);
    m_journal->GetNotebook()->SetSelection(1);
    MyRichTextCtrl* e = Editor();
    ASSERT_TRUE(Pump([&] { return e->IsShownOnScreen() && e->GetClientSize().y > 200; }));
    CScopedKeyboardGrab grab(*m_frame);
    ASSERT_TRUE(grab.IsHeld()) << "the keyboard could not be grabbed";
    constexpr int W = 160, H = 80;
    // A colour no text or frame of the editor has.
    constexpr unsigned char R = 201, G = 37, B = 91;
    const struct
    {
        const char* name;
        int paragraphs;
    } cases[] = {{"a short journal", 3}, {"a long journal shown from its top", 200}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        e->Clear();
        WriteParagraphsShowingTheTop(*e, c.paragraphs);
        m_frame->Raise();
        e->SetFocus();
        ASSERT_TRUE(Pump([&] { return wxWindow::FindFocus() == e; }));
        Pump([] { return false; }, 5);
        wxImage picture(W, H);
        picture.SetRGB(wxRect(0, 0, W, H), R, G, B);
        const wxString typed = wxT("ok");
        const std::string complaints = StderrOf(m_dir.Path() / "stderr.txt", [&] {
            m_journal->InsertObject(picture);
            Pump([] { return false; }, 10);
            wxUIActionSimulator simulator;
            for (const wxUniChar ch : typed)
            {
                const long before = e->GetLastPosition();
                ASSERT_TRUE(simulator.Char(static_cast<int>(ch.GetValue())));
                ASSERT_TRUE(Pump([&] { return e->GetLastPosition() != before; })) << "a key did not arrive";
            }
            e->Update();
            Pump([] { return false; }, 20);
        });
        EXPECT_EQ(complaints.find("Invalid rectangle"), std::string::npos) << complaints;
        ASSERT_EQ(Images().size(), 1u);
        // The picture, its line end, then the keys.
        const wxString text = e->GetRange(0, e->GetLastPosition());
        EXPECT_TRUE(text.EndsWith(wxT("\n") + typed)) << text.Right(20);
        // Read as the X server holds it, until the picture shows (a busy machine
        // paints late).
        const int whole = W * H * 95 / 100;
        const wxImage screen = WaitForScreen([&] { return wxRect(e->ClientToScreen(wxPoint(0, 0)), e->GetClientSize()); },
                                             [] { return true; },
                                             [&](const wxImage& shown) { return PixelsOfColour(shown, R, G, B) >= whole; });
        EXPECT_GE(PixelsOfColour(screen, R, G, B), whole)
            << "of " << W * H << " pixels of the picture, " << PixelsOfColour(screen, R, G, B) << " are on the screen";
    }
}
} // namespace JournalPanelTestFile
