// The media file manager on a document in a temporary working folder: files
// imported, replaced only when the user says so, deleted, and their names
// written; file contents are read back byte for byte, and the list box and the
// document's media list always name exactly the files of the media folder.
#include "Vellograf/document/TempDocumentFixture.h"
#include "Vellograf/frame/DialogAnswers.h"

#include "macros/MacroImagePanel.h"
#include "macros/ManageMediaFiles.h"
#include "kymBase/macros/MacroSteps.h"

#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/listbox.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace ManageMediaFilesTestFile
{
namespace fs = std::filesystem;

namespace
{
// A file that can't be opened gives an empty string, the same result as an empty file, so tests
// that care which it is also look at the folder's entries or at fs::exists.
std::string ReadBytes(const fs::path& path)
{
    // Binary mode and the copy of the whole stream buffer keep zero bytes, CR LF and high bytes as
    // they are.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces whatever the file held. The parent folder must already exist, since a failed open is
// not reported here.
void WriteBytes(const fs::path& path, const std::string& bytes)
{
    // The stream is a temporary, so it is flushed and closed at the end of this statement, and the
    // bytes can be read back as soon as the function returns.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Every entry of the folder, hidden ones included.
std::set<std::string> FolderEntries(const fs::path& folder)
{
    std::set<std::string> names;
    // With the error code a missing folder gives an empty set instead of an exception. The order
    // in which a folder is read is unspecified, hence the set.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        names.insert(entry.path().filename().string());
    return names;
}

// Takes every row, selected or not. Being a set, the result says nothing about row order or
// repeated rows; ExpectListsShowTheFolder checks rows by index as well.
std::set<std::string> ListEntries(const wxListBox* list)
{
    std::set<std::string> names;
    for (unsigned i = 0; i < list->GetCount(); ++i)
        names.insert(list->GetString(i).utf8_string());
    return names;
}

// Paths are held as UTF-8 bytes, so names such as "Herz ü.png" must be converted explicitly and
// not through the current locale.
wxString Wx(const fs::path& path)
{
    return wxString::FromUTF8(path.string());
}

// Chooses the file in an open dialog that takes several files and presses OK.
CDialogAnswers::Answer ChooseFiles(const wxString& path, const wxString& message)
{
    // Captured by value: the answer runs only when the dialog appears, long after ChooseFiles has
    // returned and its arguments are gone.
    return [path, message](wxDialog* dialog) {
        auto* chooser = dynamic_cast<wxFileDialog*>(dialog);
        // Any other kind of dialog is cancelled, so the import does not go ahead and the checks
        // that follow it in the test fail.
        if (!chooser)
            return static_cast<int>(wxID_CANCEL);
        EXPECT_EQ(chooser->GetMessage(), message);
        EXPECT_TRUE(chooser->HasFlag(wxFD_MULTIPLE));
        chooser->SetPath(path);
        wxArrayString paths;
        // The toolkit takes the folder in its own time.
        for (int i = 0; i < 3000; ++i)
        {
            // Polls until the chooser reports exactly the wanted path: at most 3000 rounds with 10
            // ms of sleep, so about 30 seconds. Pressing OK earlier could hand the dialog's caller
            // an empty or old selection.
            chooser->GetPaths(paths);
            if (paths.size() == 1 && paths[0] == path)
                break;
            // Lets the toolkit handle its pending events, without which the selection could not
            // change. The argument true makes a nested yield return quietly instead of raising an
            // error.
            wxTheApp->Yield(true);
            wxMilliSleep(10);
        }
        EXPECT_EQ(paths, wxArrayString(1, &path));
        return static_cast<int>(wxID_OK);
    };
}

// Each test gets a document in its own temporary folder, a second folder to import from, and a
// frame as parent for the dialogs. The media list is static in CVgfDocument and outlives a test,
// so both SetUp and TearDown read it again.
class ManageMediaFilesTest : public CTempDocumentFixture
{
protected:
    void SetUp() override
    {
        // Must come first: the lines below use the m_doc and m_dir that the base fixture provides.
        CTempDocumentFixture::SetUp();
        // Only the path is taken. The folder is not created here, because one test checks that the
        // import makes it and another puts a plain file in its place.
        m_media = fs::path(m_doc->GetMediaFolderPath().utf8_string());
        m_source = m_dir.Path() / "outside";
        fs::create_directories(m_source);
        m_doc->LoadMediaFileLists();
        m_frame = new wxFrame(nullptr, wxID_ANY, wxT("media"));
        m_frame->Show();
    }
    void TearDown() override
    {
        // Destroy() on a top-level window only schedules the deletion; the idle pass after it
        // carries it out, together with child windows still alive, such as the image panel of one
        // test.
        m_frame->Destroy();
        wxTheApp->ProcessIdle();
        // The media list is the program's: empty again for the tests after.
        std::error_code ec;
        // The order matters: the folder goes first so that the reload finds nothing, and both come
        // before the base TearDown, while m_doc can still be used.
        fs::remove_all(m_media, ec);
        m_doc->LoadMediaFileLists();
        CTempDocumentFixture::TearDown();
    }
    // The dialog is created but not shown modally, so a test can call its methods and click its
    // buttons directly. Each test ends it with Destroy().
    CManageMediaFiles* Open()
    {
        return new CManageMediaFiles(m_frame, CManageMediaFiles::ID_DIALOG, wxT("Manage Media Files"),
                                     wxDefaultPosition, wxSize(400, 300), CManageMediaFiles::DEFAULT_STYLE,
                                     m_doc.get());
    }
    // Makes a file outside the media folder to import. Calling it again with the same name
    // overwrites the file, which is how "heart.png" gets newer contents later in a test.
    fs::path Source(const std::string& name, const std::string& bytes)
    {
        const fs::path path = m_source / name;
        WriteBytes(path, bytes);
        return path;
    }
    // The list box and the document's list both name the folder's visible files.
    void ExpectListsShowTheFolder(const CManageMediaFiles* dialog)
    {
        std::set<std::string> visible;
        for (const std::string& name : FolderEntries(m_media))
            if (name[0] != '.')
                visible.insert(name);
        // The set comparison ignores order. The count and the comparison by index then tie row i
        // of the list box to entry i of the document's list.
        EXPECT_EQ(ListEntries(dialog->m_list), visible);
        EXPECT_EQ(dialog->m_list->GetCount(), CVgfDocument::GetMediaFileList().size());
        for (unsigned i = 0; i < dialog->m_list->GetCount(); ++i)
            EXPECT_EQ(dialog->m_list->GetString(i), CVgfDocument::GetMediaFileList()[i]);
    }

    fs::path m_media, m_source;
    wxFrame* m_frame = nullptr;
};
}   // namespace

TEST_F(ManageMediaFilesTest, ImportCopiesTheFilesAndReplacesOneOnlyWhenTheUserSaysYes)
{
    fs::create_directories(m_media);
    WriteBytes(m_media / "heart.png", "old heart");
    m_doc->LoadMediaFileLists();
    CManageMediaFiles* dialog = Open();
    EXPECT_EQ(ListEntries(dialog->m_list), std::set<std::string>{"heart.png"});
    // The length is given because the text starts with a zero byte, at which a plain C string
    // would end: 2 bytes, "video" (5), CR LF (2) and 0xff (1) make 10.
    const std::string video("\x00\x01video\r\n\xff", 10);

    CDialogAnswers answers;
    // One answer for two files: only heart.png is already in the folder, so only it raises a
    // question.
    answers.answers.push_back(CDialogAnswers::Reply(wxID_YES));
    wxArrayString paths;
    paths.Add(Wx(Source("heart.png", "new heart")));
    paths.Add(Wx(Source("clip one.mp4", video)));
    // The result counts the files brought in by this call, while GetImportedCount() adds up over
    // the dialog's life: 2 here, then 1 more below, giving 3.
    EXPECT_EQ(dialog->ImportFiles(paths), 2);
    // An ASSERT, since the next line indexes the first message.
    ASSERT_EQ(answers.messages.size(), 1u);
    EXPECT_TRUE(answers.messages[0].StartsWith(wxT("Replacing existing file with new version"))) << answers.messages[0];
    EXPECT_EQ(ReadBytes(m_media / "heart.png"), "new heart");
    EXPECT_EQ(ReadBytes(m_media / "clip one.mp4"), video);
    // No copy half-way left behind, hidden or not.
    EXPECT_EQ(FolderEntries(m_media), (std::set<std::string>{"heart.png", "clip one.mp4"}));
    ExpectListsShowTheFolder(dialog);
    EXPECT_EQ(dialog->GetImportedCount(), 2);

    // No keeps the file in the folder; the other one still comes in.
    answers.answers.push_back(CDialogAnswers::Reply(wxID_NO));
    paths.clear();
    paths.Add(Wx(Source("heart.png", "newest heart")));
    paths.Add(Wx(Source("beat.wav", "RIFF")));
    EXPECT_EQ(dialog->ImportFiles(paths), 1);
    EXPECT_EQ(answers.messages.size(), 2u);
    EXPECT_EQ(ReadBytes(m_media / "heart.png"), "new heart");
    EXPECT_EQ(ReadBytes(m_media / "beat.wav"), "RIFF");
    ExpectListsShowTheFolder(dialog);
    EXPECT_EQ(dialog->GetImportedCount(), 3);
    dialog->Destroy();
}

TEST_F(ManageMediaFilesTest, ImportedAndDeletedFilesAreWhatTheImageStepOffers)
{
    CManageMediaFiles* dialog = Open();
    wxArrayString paths;
    paths.Add(Wx(Source("stimulus.png", "png")));
    // The test never reloads the lists itself, so the panel can offer the file only if the import
    // refreshed the document's list.
    ASSERT_EQ(dialog->ImportFiles(paths), 1);
    auto* panel = new CMacroImagePanel(m_frame, wxID_ANY);
    // The step names the new file, third entry after "Wildcard" and "Spreadsheet".
    panel->SetSettings(Step(MACRO_MEDIA, {2}, {}, {wxT("stimulus.png")}));
    ASSERT_EQ(panel->m_source_choice->GetCount(), 3u);
    EXPECT_EQ(panel->m_source_choice->GetString(2), wxT("stimulus.png"));
    EXPECT_EQ(panel->m_source_choice->GetSelection(), 2);
    dialog->m_list->SetSelection(0);
    ClickButton(dialog, CManageMediaFiles::ID_DELETE);
    // Setting the step again brings the choice up to date; with the only media file deleted, just
    // the two fixed entries remain.
    panel->SetSettings(Step(MACRO_MEDIA, {0}, {}, {wxT("*")}));
    EXPECT_EQ(panel->m_source_choice->GetCount(), 2u);
    dialog->Destroy();
}

TEST_F(ManageMediaFilesTest, ImportMakesTheFolderSkipsVanishedFilesAndKeepsAFileChosenFromTheFolderItself)
{
    CManageMediaFiles* dialog = Open();
    CDialogAnswers answers;
    wxArrayString paths;
    paths.Add(Wx(m_source / "gone.png"));   // deleted after it was chosen
    paths.Add(Wx(Source("a.jpg", "jpeg bytes")));
    // Neither SetUp nor opening the dialog makes the folder, so finding it afterwards shows that
    // ImportFiles did.
    EXPECT_FALSE(fs::exists(m_media));
    EXPECT_EQ(dialog->ImportFiles(paths), 1);
    EXPECT_TRUE(answers.messages.empty());
    EXPECT_EQ(FolderEntries(m_media), std::set<std::string>{"a.jpg"});
    ExpectListsShowTheFolder(dialog);

    // The same file again from the media folder: not emptied by copying onto itself.
    paths.clear();
    paths.Add(Wx(m_media / "a.jpg"));
    // Counted as imported although source and target are one file, and no question about replacing
    // it is asked.
    EXPECT_EQ(dialog->ImportFiles(paths), 1);
    EXPECT_TRUE(answers.messages.empty());
    EXPECT_EQ(ReadBytes(m_media / "a.jpg"), "jpeg bytes");
    dialog->Destroy();
}

TEST_F(ManageMediaFilesTest, ImportRefusesNamesThatCannotBeMediaFilesAndReportsFailedCopies)
{
    CManageMediaFiles* dialog = Open();
    CDialogAnswers answers;
    // Answers are used in the order the dialogs appear, which follows the order of the paths:
    // three refusals to acknowledge, then the question about "mem".
    for (int i = 0; i < 3; ++i)
        answers.answers.push_back(CDialogAnswers::Reply(wxID_OK));
    answers.answers.push_back(CDialogAnswers::Reply(wxID_YES));   // replace "mem"
    fs::create_directories(m_media);
    WriteBytes(m_media / "mem", "kept");
    fs::create_directories(m_media / "folder.png");
    wxArrayString paths;
    paths.Add(Wx(Source(".hidden.png", "h")));
    // A colon is legal in a Linux file name, so this source file exists and is refused for its
    // name alone.
    paths.Add(Wx(Source("a:b.png", "c")));
    paths.Add(Wx(Source("folder.png", "f")));
    // Readable as a regular file, yet every read fails: the copy fails half-way.
    paths.Add(wxT("/proc/self/mem"));
    EXPECT_EQ(dialog->ImportFiles(paths), 0);
    ASSERT_EQ(answers.messages.size(), 5u);   // three refusals, the question, the failed copy
    EXPECT_TRUE(answers.messages[0].StartsWith(wxT("Error!: Unable to copy the file: .hidden.png")));
    EXPECT_TRUE(answers.messages[1].StartsWith(wxT("Error!: Unable to copy the file: a:b.png")));
    EXPECT_TRUE(answers.messages[2].StartsWith(wxT("Error!: Unable to copy the file: folder.png")));
    EXPECT_TRUE(answers.messages[3].StartsWith(wxT("Replacing existing file with new version: mem")));
    EXPECT_TRUE(answers.messages[4].StartsWith(wxT("Error!: Unable to copy the file: mem"))) << answers.messages[4];
    // The old file is whole, and nothing else came in.
    EXPECT_EQ(ReadBytes(m_media / "mem"), "kept");
    EXPECT_EQ(FolderEntries(m_media), (std::set<std::string>{"mem", "folder.png"}));
    EXPECT_EQ(dialog->GetImportedCount(), 0);
    dialog->Destroy();
}

TEST_F(ManageMediaFilesTest, AMediaFolderThatCannotBeMadeIsSaidForEveryFileAndNothingIsCopied)
{
    // A plain file where the folder should be.
    fs::create_directories(m_media.parent_path());
    WriteBytes(m_media, "not a folder");
    CManageMediaFiles* dialog = Open();
    CDialogAnswers answers;
    wxArrayString paths;
    paths.Add(Wx(Source("a.png", "a")));
    paths.Add(Wx(Source("b.png", "b")));
    EXPECT_EQ(dialog->ImportFiles(paths), 0);
    ASSERT_EQ(answers.messages.size(), 2u);
    EXPECT_TRUE(answers.messages[0].StartsWith(wxT("Error!: Unable to copy the file: a.png")));
    EXPECT_TRUE(answers.messages[1].StartsWith(wxT("Error!: Unable to copy the file: b.png")));
    EXPECT_EQ(ReadBytes(m_media), "not a folder");
    EXPECT_EQ(dialog->m_list->GetCount(), 0u);
    dialog->Destroy();
    fs::remove(m_media);
}

TEST_F(ManageMediaFilesTest, DeleteRemovesTheSelectedFilesAndNothingOutsideTheFolder)
{
    fs::create_directories(m_media);
    for (const char* name : {"a.png", "b.png", "c.png"})
        WriteBytes(m_media / name, name);
    // Placed one level above the media folder, exactly where "../victim.txt" leads when joined to
    // it.
    WriteBytes(m_media.parent_path() / "victim.txt", "outside");
    m_doc->LoadMediaFileLists();
    CManageMediaFiles* dialog = Open();
    CDialogAnswers answers;

    // Nothing selected: nothing removed, but the list is read again (d.png
    // came after the dialog opened).
    WriteBytes(m_media / "d.png", "d");
    ClickButton(dialog, CManageMediaFiles::ID_DELETE);
    EXPECT_EQ(FolderEntries(m_media).size(), 4u);
    ExpectListsShowTheFolder(dialog);

    // Two of them selected, as with Ctrl.
    for (unsigned i = 0; i < dialog->m_list->GetCount(); ++i)
    {
        // Rows are found by name, as the test does not rely on their order. In a list with
        // extended selection SetSelection adds a row and keeps those already selected.
        const wxString name = dialog->m_list->GetString(i);
        if (name == wxT("a.png") || name == wxT("c.png"))
            dialog->m_list->SetSelection(static_cast<int>(i));
    }
    ClickButton(dialog, CManageMediaFiles::ID_DELETE);
    EXPECT_EQ(FolderEntries(m_media), (std::set<std::string>{"b.png", "d.png"}));
    ExpectListsShowTheFolder(dialog);
    EXPECT_TRUE(answers.messages.empty());

    // A name leading out of the folder is refused, in the list or given.
    dialog->m_list->Append(wxT("../victim.txt"));
    dialog->m_list->SetSelection(static_cast<int>(dialog->m_list->GetCount() - 1));
    ClickButton(dialog, CManageMediaFiles::ID_DELETE);
    wxArrayString names;
    names.Add(wxT(".."));
    names.Add(wxT("../../work"));
    // Calls the deletion directly, without a selection. Each of the two names is refused on its
    // own, which with the one from the list makes three messages.
    dialog->DeleteFiles(names);
    EXPECT_EQ(ReadBytes(m_media.parent_path() / "victim.txt"), "outside");
    EXPECT_TRUE(fs::is_directory(m_media));
    ASSERT_EQ(answers.messages.size(), 3u);
    EXPECT_TRUE(answers.messages[0].StartsWith(wxT("Error!: Unable to delete the file: ../victim.txt")));
    EXPECT_EQ(FolderEntries(m_media), (std::set<std::string>{"b.png", "d.png"}));
    ExpectListsShowTheFolder(dialog);
    dialog->Destroy();
}

TEST_F(ManageMediaFilesTest, SavedNamesAreOneNameAndCrLfALineAndReplaceTheFileWhole)
{
    fs::create_directories(m_media);
    WriteBytes(m_media / "Herz ü.png", "1");
    WriteBytes(m_media / "b.wav", "2");
    m_doc->LoadMediaFileLists();
    ASSERT_EQ(CVgfDocument::GetMediaFileList().size(), 2u);
    CManageMediaFiles* dialog = Open();
    CDialogAnswers answers;
    const fs::path target = m_dir.Path() / "names.csv";
    // The old text has 53 bytes, the new one 20 (11 + 2 for "Herz ü.png" with ü as two bytes, 5 +
    // 2 for "b.wav"), so writing over it without truncating would leave a tail.
    WriteBytes(target, "an older and much longer file that must not survive\r\n");
    EXPECT_TRUE(dialog->SaveMediaFilenames(Wx(target)));
    const wxArrayString& list = CVgfDocument::GetMediaFileList();
    EXPECT_EQ(ReadBytes(target), list[0].utf8_string() + "\r\n" + list[1].utf8_string() + "\r\n");
    // Lists the target's folder as well, so a temporary file left beside names.csv would show up.
    EXPECT_EQ(FolderEntries(m_dir.Path()), (std::set<std::string>{"names.csv", "outside", "work"}));
    EXPECT_EQ(answers.messages, std::vector<wxString>{wxT("Filename saved to file.")});

    // No folder to write into: an error naming the file, no success.
    const fs::path nowhere = m_dir.Path() / "missing" / "names.csv";
    EXPECT_FALSE(dialog->SaveMediaFilenames(Wx(nowhere)));
    ASSERT_EQ(answers.messages.size(), 2u);
    EXPECT_TRUE(answers.messages[1].StartsWith(wxT("Error!: Unable to write the file: ") + Wx(nowhere)));
    EXPECT_FALSE(fs::exists(nowhere));
    dialog->Destroy();

    // An empty media list gives an empty file, and success.
    fs::remove_all(m_media);
    m_doc->LoadMediaFileLists();
    dialog = Open();
    EXPECT_TRUE(dialog->SaveMediaFilenames(Wx(target)));
    EXPECT_EQ(ReadBytes(target), "");
    EXPECT_EQ(answers.messages.back(), wxT("Filename saved to file."));
    dialog->Destroy();
}

TEST_F(ManageMediaFilesTest, TheButtonsImportAndSaveThroughTheirFileDialogs)
{
    CManageMediaFiles* dialog = Open();
    EXPECT_EQ(dialog->GetTitle(), wxT("Manage Media Files"));
    EXPECT_TRUE(dialog->HasExtraStyle(wxWS_EX_BLOCK_EVENTS));
    // Extended selection is what lets the user pick several files for one click on Delete.
    EXPECT_TRUE(dialog->m_list->HasFlag(wxLB_EXTENDED));
    EXPECT_EQ(dialog->m_list->GetId(), CManageMediaFiles::ID_LIST);
    CDialogAnswers answers;
    const fs::path picture = Source("rest.png", "PNG");
    answers.answers.push_back(ChooseFiles(Wx(picture), wxT("Import Media files")));
    ClickButton(dialog, CManageMediaFiles::ID_IMPORT);
    EXPECT_EQ(ReadBytes(m_media / "rest.png"), "PNG");
    EXPECT_EQ(ListEntries(dialog->m_list), std::set<std::string>{"rest.png"});

    const fs::path target = m_dir.Path() / "exported.csv";
    // Saving raises two dialogs, first the file chooser and then the message that the names were
    // saved, so two answers are queued in that order.
    answers.answers.push_back(CDialogAnswers::ChooseFile(Wx(target)));
    answers.answers.push_back(CDialogAnswers::Reply(wxID_OK));
    ClickButton(dialog, CManageMediaFiles::ID_SAVE_NAMES);
    EXPECT_EQ(ReadBytes(target), "rest.png\r\n");
    EXPECT_EQ(answers.messages.back(), wxT("Filename saved to file."));

    // Cancelled file dialogs change nothing.
    ClickButton(dialog, CManageMediaFiles::ID_IMPORT);
    ClickButton(dialog, CManageMediaFiles::ID_SAVE_NAMES);
    EXPECT_EQ(FolderEntries(m_media), std::set<std::string>{"rest.png"});
    EXPECT_EQ(ReadBytes(target), "rest.png\r\n");
    dialog->Destroy();
}

TEST_F(ManageMediaFilesTest, SheetAndStimulatorFilesAreFoundWhateverTheCaseOfTheirExtension)
{
    const fs::path macros(m_doc->GetMacroFilePath().utf8_string());
    fs::create_directories(macros);
    // Two names differ only in case and must both be listed, while "x.csv.bak" has .csv in the
    // middle but ends in another extension.
    for (const char* name : {"RUN.KYMSTIM", "slow.kymstim", "Rows.CSV", "rows.csv", "notes.txt", "x.csv.bak"})
        WriteBytes(macros / name, "a,b\r\n");
    m_doc->LoadMediaFileLists();
    auto sorted = [](const wxArrayString& list) {
        std::set<std::string> names;
        for (const wxString& name : list)
            names.insert(name.utf8_string());
        return names;
    };
    EXPECT_EQ(sorted(CVgfDocument::GetStimulusFileList()), (std::set<std::string>{"RUN.KYMSTIM", "slow.kymstim"}));
    EXPECT_EQ(sorted(CVgfDocument::GetSpreadsheetFileList()), (std::set<std::string>{"Rows.CSV", "rows.csv"}));
    // TearDown removes only the media folder before its reload, so without these two lines the
    // names would stay in the static lists for later tests.
    fs::remove_all(macros);
    m_doc->LoadMediaFileLists();
}
}   // namespace ManageMediaFilesTestFile
