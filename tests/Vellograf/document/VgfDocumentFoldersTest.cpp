// The document's folders and media lists: only plain files of the document's
// own folders are listed or resolved, whatever names a file carries; the small
// services keep the document as it was when there is nothing to do.
#include "TempDocumentFixture.h"
#include "../frame/DialogAnswers.h"

#include <gtest/gtest.h>
#include <wx/listbox.h>
#include <wx/utils.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include <csignal>
#include <random>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace VgfDocumentFoldersTestFile
{

namespace
{
namespace fs = std::filesystem;

void Touch(const fs::path& path)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

class VgfDocumentFoldersTest : public CTempDocumentFixture
{
protected:
    fs::path Media() { return fs::path(m_doc->GetMediaFolderPath().ToStdString()); }
    fs::path Macro() { return fs::path(m_doc->GetMacroFilePath().ToStdString()); }
};

TEST_F(VgfDocumentFoldersTest, FoldersLieInTheWorkingFolder)
{
    const fs::path work(m_doc->GetWorkingFolder().ToStdString());
    EXPECT_EQ(Media(), work / "cur_file" / "Media");
    EXPECT_EQ(Macro(), work / "cur_file" / "MacroFile");
    EXPECT_FALSE(fs::exists(work / "stim_settings"));
    EXPECT_EQ(fs::path(m_doc->GetStimSettingsFolder().ToStdString()), work / "stim_settings");
    EXPECT_TRUE(fs::is_directory(work / "stim_settings"));

    EXPECT_EQ(m_doc->GetFileName(), "");
    m_doc->SetFilePath("/some/where/Trial 3.kymdata");
    EXPECT_EQ(m_doc->GetFileName(), "Trial 3");
    EXPECT_EQ(m_doc->GetFilePath(), "/some/where/Trial 3.kymdata");
}

TEST_F(VgfDocumentFoldersTest, ListsHoldOnlyThePlainFilesOfEachFolder)
{
    m_doc->LoadMediaFileLists();
    EXPECT_TRUE(CVgfDocument::GetMediaFileList().empty());
    EXPECT_TRUE(CVgfDocument::GetSpreadsheetFileList().empty());

    Touch(Media() / "beep.wav");
    Touch(Media() / "movie.mp4");
    Touch(Media() / ".hidden.wav");
    fs::create_directories(Media() / "sub");
    Touch(m_dir.Path() / "outside.wav");
    fs::create_symlink(m_dir.Path() / "outside.wav", Media() / "link.wav");
    Touch(Macro() / "table.csv");
    Touch(Macro() / "pulses.kymstim");
    Touch(Macro() / "notes.txt");
    m_doc->LoadMediaFileLists();
    wxArrayString media = CVgfDocument::GetMediaFileList();
    media.Sort();
    EXPECT_EQ(media.size(), 2u);
    EXPECT_EQ(media[0], "beep.wav");
    EXPECT_EQ(media[1], "movie.mp4");
    ASSERT_EQ(CVgfDocument::GetSpreadsheetFileList().size(), 1u);
    EXPECT_EQ(CVgfDocument::GetSpreadsheetFileList()[0], "table.csv");
    ASSERT_EQ(CVgfDocument::GetStimulusFileList().size(), 1u);
    EXPECT_EQ(CVgfDocument::GetStimulusFileList()[0], "pulses.kymstim");

    // The extensions match in any case; hidden files stay out.
    Touch(Macro() / "TRAIN.KYMSTIM");
    Touch(Macro() / "Sheet.CSV");
    Touch(Macro() / ".hidden.kymstim");
    m_doc->LoadMediaFileLists();
    wxArrayString stimulus = CVgfDocument::GetStimulusFileList();
    stimulus.Sort();
    ASSERT_EQ(stimulus.size(), 2u);
    EXPECT_EQ(stimulus[0], "TRAIN.KYMSTIM");
    EXPECT_EQ(stimulus[1], "pulses.kymstim");
    EXPECT_EQ(CVgfDocument::GetSpreadsheetFileList().size(), 2u);
    fs::remove(Macro() / "TRAIN.KYMSTIM");
    fs::remove(Macro() / "Sheet.CSV");

    // Refilled, not added to.
    fs::remove_all(Media());
    m_doc->LoadMediaFileLists();
    EXPECT_TRUE(CVgfDocument::GetMediaFileList().empty());
    EXPECT_EQ(CVgfDocument::GetSpreadsheetFileList().size(), 1u);
}

TEST_F(VgfDocumentFoldersTest, NamesFromFilesResolveOnlyInsideTheirFolder)
{
    Touch(Media() / "beep.wav");
    Touch(Macro() / "table.csv");
    Touch(m_dir.Path() / "work" / "secret.wav");
    Touch(m_dir.Path() / "outside.wav");
    fs::create_symlink(m_dir.Path() / "outside.wav", Media() / "link.wav");
    // The same name in the current folder must not be found either.
    const fs::path old = fs::current_path();
    fs::current_path(m_dir.Path());
    EXPECT_EQ(fs::path(m_doc->ResolveMediaFile("beep.wav").ToStdString()), Media() / "beep.wav");
    EXPECT_EQ(fs::path(m_doc->ResolveMacroFile("table.csv").ToStdString()), Macro() / "table.csv");
    for (const char* name : {"", "..", "../secret.wav", "../../secret.wav", "/etc/passwd", "sub/beep.wav",
                             "..\\secret.wav", "C:beep.wav", ".hidden", "link.wav", "outside.wav", "table.csv",
                             "missing.wav"})
        EXPECT_TRUE(m_doc->ResolveMediaFile(name).empty()) << name;
    EXPECT_TRUE(m_doc->ResolveMacroFile("beep.wav").empty());
    fs::current_path(old);
}

TEST_F(VgfDocumentFoldersTest, SmallServicesOnAnEmptyDocument)
{
    EXPECT_FALSE(m_doc->HasData(false));
    EXPECT_TRUE(m_ui.messages.empty());
    EXPECT_FALSE(m_doc->HasData(true));
    ASSERT_EQ(m_ui.messages.size(), 1u);
    EXPECT_EQ(m_ui.messages[0], "Warning!!!. No data recorded in file.");

    // Nothing recorded: going to a time changes nothing.
    const double start = m_doc->GetDataModule().GetDisplayStart();
    EXPECT_EQ(m_doc->GoToTime(-100), 0);
    EXPECT_EQ(m_doc->GoToTime(100), 0);
    EXPECT_EQ(m_doc->GetDataModule().GetDisplayStart(), start);
}

TEST_F(VgfDocumentFoldersTest, ScriptEntriesChangeOnlyWhenTheEditorSaysOk)
{
    ScriptingInfo entry;
    entry.m_menuText = "Plot";
    m_doc->GetDataModule().SetScripts({entry});
    {
        // No editor of the test's own: the set-up dialog opens; cancelled, nothing changes.
        CDialogAnswers answers;
        answers.answers.push_back([](wxDialog* dialog) {
            EXPECT_EQ(dialog->GetTitle(), "Scripting Setup Dialog");
            if (auto* list = dynamic_cast<wxListBox*>(wxWindow::FindWindowById(10001, dialog)))
                EXPECT_EQ(list->GetString(0), "Plot");
            else
                ADD_FAILURE() << "no list of the entries";
            return static_cast<int>(wxID_CANCEL);
        });
        EXPECT_FALSE(m_doc->ManageScripts());
        EXPECT_TRUE(answers.answers.empty());
        ASSERT_EQ(m_doc->GetDataModule().GetScripts().size(), 1u);
    }
    m_doc->SetScriptEditor([](std::vector<ScriptingInfo>& scripts) {
        scripts.clear();
        return false; // cancelled
    });
    EXPECT_FALSE(m_doc->ManageScripts());
    ASSERT_EQ(m_doc->GetDataModule().GetScripts().size(), 1u);
    m_doc->SetScriptEditor([](std::vector<ScriptingInfo>& scripts) {
        scripts.push_back(scripts.front());
        scripts.back().m_menuText = "Fit";
        return true;
    });
    EXPECT_TRUE(m_doc->ManageScripts());
    ASSERT_EQ(m_doc->GetDataModule().GetScripts().size(), 2u);
    EXPECT_EQ(m_doc->GetDataModule().GetScripts()[1].m_menuText, "Fit");
}

// A save killed half-way leaves ".<name>.saving-<pid>" beside its target. The
// next start removes those of processes that are gone from the working folder
// and the folders of the recent files; a live instance's file, other names, a
// folder and folders the program does not know stay.
TEST_F(VgfDocumentFoldersTest, TheStartRemovesPartialFilesOfKilledSaves)
{
    const fs::path work(m_doc->GetWorkingFolder().ToStdString());
    const fs::path data = m_dir.Path() / "data";
    const fs::path elsewhere = m_dir.Path() / "elsewhere";
    fs::create_directories(data);
    fs::create_directories(elsewhere);
    // The folder of a save is known before the save ends: here one that fails
    // (a full disk), and the program then never ends cleanly.
    m_doc->SetDiskRoomForTesting(100);
    ASSERT_NE(m_doc->SaveFile(wxString((data / "Trial 3.kymdata").string()), false, true), 0);
    m_doc->SetDiskRoomForTesting(std::nullopt);
    {
        std::ifstream preferences(work / "vellograf.ini");
        const std::string text((std::istreambuf_iterator<char>(preferences)), std::istreambuf_iterator<char>());
        EXPECT_NE(text.find((data / "Trial 3.kymdata").string()), std::string::npos) << text;
    }

    // Killed while it wrote, as kill -9 during Save As leaves it.
    const pid_t killed = fork();
    if (killed == 0)
    {
        std::ofstream(data / (".Trial 3.kymdata.saving-" + std::to_string(getpid()))) << "partial";
        pause();
        _exit(0);
    }
    const std::string dead = std::to_string(killed);
    const fs::path killed_file = data / (".Trial 3.kymdata.saving-" + dead);
    for (int i = 0; i < 2000 && !fs::exists(killed_file); ++i)
        usleep(5000);
    ASSERT_TRUE(fs::exists(killed_file));
    kill(killed, SIGKILL);
    waitpid(killed, nullptr, 0);
    // A second instance still saving: a child of the test keeps this program's name.
    const pid_t twin = fork();
    if (twin == 0)
    {
        pause();
        _exit(0);
    }
    struct Row
    {
        fs::path path;
        bool removed;
    };
    const Row rows[] = {
        {killed_file, true},
        {work / (".Vellograf.kymset.saving-" + dead), true},
        {data / (".other.kymdata.saving-" + dead), true},
        {data / (".Trial 3.kymdata.saving-" + std::to_string(twin)), false},
        {elsewhere / (".Trial 3.kymdata.saving-" + dead), false}, // a folder the program does not know
        {data / ("Trial 3.kymdata.saving-" + dead), false},       // not hidden
        {data / (".saving-" + dead), false},                      // no name
        {data / (".Trial 3.kymdata.saving-" + dead + "x"), false},
        {data / (".Trial 3.kymdata.saving-0" + dead), false},
        {data / ".Trial 3.kymdata.saving-", false},
        {data / "Trial 3.kymdata", false},
    };
    for (const Row& row : rows)
        if (!fs::exists(row.path))
            std::ofstream(row.path) << "partial";
    fs::create_directory(data / (".folder.kymdata.saving-" + dead));
    fs::create_symlink(data / "Trial 3.kymdata", data / (".link.kymdata.saving-" + dead));

    // The next start of the program.
    m_doc.reset();
    m_doc = std::make_unique<CVgfDocument>();
    m_doc->SetUi(&m_ui);
    m_doc->Initialize();
    for (const Row& row : rows)
        EXPECT_EQ(!fs::exists(row.path), row.removed) << row.path;
    EXPECT_TRUE(fs::is_directory(data / (".folder.kymdata.saving-" + dead)));
    EXPECT_TRUE(fs::is_symlink(data / (".link.kymdata.saving-" + dead)));
    EXPECT_EQ(m_doc->RemoveStaleSavingFiles(), 0) << "nothing is left to remove while the twin runs";
    kill(twin, SIGKILL);
    waitpid(twin, nullptr, 0);
    EXPECT_EQ(m_doc->RemoveStaleSavingFiles(), 1) << "the twin's file, once it is gone";
}

// A save that dies half-way while the recent-files list cannot be written
// (here a folder stands where the list's file would be; a full working disk
// does the same): its folder was recorded in the working folder before its
// first byte, so the next start still finds and removes the partial file.
TEST_F(VgfDocumentFoldersTest, ASaveThatDiedIsCleanedAtTheNextStartWithoutTheRecentFilesList)
{
    const fs::path work(m_doc->GetWorkingFolder().ToStdString());
    const fs::path data = m_dir.Path() / "data";
    fs::create_directories(data);
    fs::remove(work / "vellograf.ini");
    fs::create_directory(work / "vellograf.ini");
    // A megabyte that does not deflate makes the save far larger than the limit below.
    fs::create_directories(Media());
    {
        std::mt19937 noise(7);
        std::ofstream clip(Media() / "clip.bin", std::ios::binary);
        for (int i = 0; i < (1 << 20) / 4; ++i)
        {
            const uint32_t word = noise();
            clip.write(reinterpret_cast<const char*>(&word), sizeof word);
        }
    }
    const fs::path target = data / "Trial 4.kymdata";

    // The kernel ends the saving process at its first write beyond 256 KB, as
    // a kill or a power cut ends a save: nothing of the program runs after it.
    // The child shares the display connection: the busy cursor a save shows
    // is made here first, so that the child sends the display nothing.
    {
        wxBusyCursor made;
    }
    const pid_t saver = fork();
    if (saver == 0)
    {
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit small{};
        small.rlim_cur = small.rlim_max = 256 * 1024;
        setrlimit(RLIMIT_FSIZE, &small);
        m_doc->SaveFile(wxString(target.string()), false, true);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(saver, &status, 0), saver);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "the save was not cut short: " << status;
    const fs::path partial = data / (".Trial 4.kymdata.saving-" + std::to_string(saver));
    ASSERT_TRUE(fs::exists(partial)) << "the save died before its first byte";
    ASSERT_FALSE(fs::exists(target));

    // The next start of the program.
    m_doc.reset();
    m_doc = std::make_unique<CVgfDocument>();
    m_doc->SetUi(&m_ui);
    m_doc->Initialize();
    EXPECT_FALSE(fs::exists(partial));
    EXPECT_TRUE(fs::is_directory(work / "vellograf.ini"));
    // The record of the save's folder is gone with the partial file.
    for (const auto& entry : fs::directory_iterator(work))
        EXPECT_FALSE(fs::is_symlink(entry.symlink_status())) << entry.path();
}

} // namespace

}  // namespace VgfDocumentFoldersTestFile
