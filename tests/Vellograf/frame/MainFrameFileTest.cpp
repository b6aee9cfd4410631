// The frame's file commands on a real document in a temporary working folder,
// with the save question and the file dialogs answered by the test: unsaved
// data are never given up without the user's word, a file that does not load
// leaves the open document as it was, the recent-files submenu follows the
// data module's list and the file kind comes from the extension.
#include "frame/MainFrame.h"

#include "DialogAnswers.h"
#include "ShownLogBoxes.h"
#include "Vellograf/document/ArchiveRewrite.h"
#include "Vellograf/document/RecordedDocumentFixture.h"
#include "ScriptedFrameFixture.h"
#include "acquisition/AcquisitionSettings.h"
#include "channels/DataChannel.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocumentDialogs.h"
#include "mainwin/MainChartPanel.h"
#include "mainwin/ProMainWindow.h"
#include "support/FileBytes.h"
#include "support/FullFolder.h"
#include "support/IndependentZipReader.h"
#include "support/ScopedEnv.h"
#include "support/SimulatedUsb.h"
#include "charts/KymChGraph.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/ffile.h>
#include <wx/wfstream.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/menu.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace MainFrameFileTestFile
{

namespace
{
enum class ESaveAs
{
    NotAsked,
    Cancelled,
    Failed,
    Written
};

class MainFrameFileTest : public CScriptedFrameFixture
{
protected:
    wxString PathOf(const std::string& name) const { return wxString::FromUTF8((m_dir.Path() / name).string()); }
    bool IsModified() { return (Module().GetModifiedFlags() & CDataModule::MODIFIED_DOCUMENT) != 0; }
    void ScriptSaveAs(ESaveAs outcome, const std::string& name)
    {
        m_ui_script.save_path.clear();
        if (outcome == ESaveAs::Written)
            m_ui_script.save_path = PathOf(name);
        else if (outcome == ESaveAs::Failed)
            m_ui_script.save_path = PathOf("no-such-folder/" + name);
    }
    static void WriteText(const wxString& path, const char* text)
    {
        wxFFile file(path, "wb");
        ASSERT_TRUE(file.IsOpened());
        file.Write(wxString::FromUTF8(text));
    }

};

// One row: unsaved data or not, the answer, what the Save As dialog does, and
// whether the asking command goes on.
struct SAskRow
{
    bool modified;
    ESaveAnswer answer;
    ESaveAs save_as;
    bool goes_on;
};

const SAskRow ASK_ROWS[] = {
    {false, ESaveAnswer::Cancel, ESaveAs::NotAsked, true},
    {true, ESaveAnswer::No, ESaveAs::NotAsked, true},
    {true, ESaveAnswer::Cancel, ESaveAs::NotAsked, false},
    {true, ESaveAnswer::Yes, ESaveAs::Cancelled, false},
    {true, ESaveAnswer::Yes, ESaveAs::Failed, false},
    {true, ESaveAnswer::Yes, ESaveAs::Written, true},
};

std::string RowName(const SAskRow& row)
{
    return std::string(row.modified ? "modified" : "clean") + " answer " + std::to_string(static_cast<int>(row.answer)) +
           " saveas " + std::to_string(static_cast<int>(row.save_as));
}

TEST_F(MainFrameFileTest, NewOpenAndCloseGoOnOnlyWhenTheUnsavedDataAreSavedOrGivenUp)
{
    int n = 0;
    for (const SAskRow& row : ASK_ROWS)
    {
        for (const char* command : {"new", "open", "close"})
        {
            SCOPED_TRACE(RowName(row) + " " + command);
            const std::string name = "doc" + std::to_string(n++) + ".kymdata";
            // An untitled document: Yes goes through Save As.
            m_frame->OpenNewFile(false);
            ASSERT_TRUE(m_frame->GetFilePath().empty());
            if (row.modified)
                Module().SetModifiedFlags(CDataModule::MODIFIED_DOCUMENT);
            else
                Module().ClearModifiedFlags(CDataModule::MODIFIED_DOCUMENT);
            m_ui_script = CScriptedFileUi{};
            m_ui_script.answer = row.answer;
            ScriptSaveAs(row.save_as, name);
            m_ui_script.open_path = PathOf("missing.kymdata");   // the dialog returns; nothing loads
            const int redraws = m_frame->GetEventCounts().redraw;

            bool went_on = false;
            if (std::string(command) == "new")
            {
                Command(ID_FILE_NEW);
                went_on = m_frame->GetEventCounts().redraw > redraws;
            }
            else if (std::string(command) == "open")
            {
                Command(ID_FILE_OPEN);
                went_on = m_ui_script.open_dialogs == 1;
            }
            else
            {
                wxCloseEvent event(wxEVT_CLOSE_WINDOW, m_frame->GetId());
                event.SetEventObject(m_frame);
                event.SetCanVeto(true);
                m_frame->ProcessWindowEvent(event);
                went_on = !event.GetVeto();
            }
            EXPECT_EQ(went_on, row.goes_on);
            EXPECT_EQ(m_ui_script.questions, row.modified ? 1 : 0);
            EXPECT_EQ(m_ui_script.save_dialogs, row.save_as == ESaveAs::NotAsked ? 0 : 1);
            if (row.save_as != ESaveAs::NotAsked)
                EXPECT_EQ(m_ui_script.default_name, _("Untitled"));
            EXPECT_EQ(wxFileName::FileExists(PathOf(name)), row.save_as == ESaveAs::Written);
            if (row.save_as == ESaveAs::Written)
            {
                // New then empties the path again; Open and Close keep the saved file's.
                EXPECT_EQ(m_frame->GetFilePath(), std::string(command) == "new" ? wxString() : PathOf(name));
                EXPECT_FALSE(IsModified());
            }
            if (!row.goes_on)
                EXPECT_TRUE(IsModified()) << "data the user kept must still count as unsaved";
            if (std::string(command) == "close" && went_on)
            {
                // The default close handling destroys the frame: a fresh one for the next row.
                EXPECT_TRUE(wxTheApp->IsScheduledForDestruction(m_frame));
                wxTheApp->ProcessIdle();
                MakeFrame();
            }
        }
    }
}

TEST_F(MainFrameFileTest, SaveOfATitledDocumentWritesInPlaceWithoutAsking)
{
    Module().SetModifiedFlags(CDataModule::MODIFIED_DOCUMENT);
    m_ui_script.save_path = PathOf("first.kymdata");
    ASSERT_TRUE(m_frame->SaveIfModified(true));
    EXPECT_EQ(m_ui_script.save_dialogs, 1);
    Module().SetModifiedFlags(CDataModule::MODIFIED_DOCUMENT);
    m_ui_script.answer = ESaveAnswer::Yes;
    EXPECT_TRUE(m_frame->SaveIfModified(false));
    EXPECT_EQ(m_ui_script.save_dialogs, 1);
    EXPECT_FALSE(IsModified());
    // No recorder and no settings file: the title says the first and has no part for the second.
    EXPECT_EQ(m_frame->GetTitle(), "first - no recorder - " + CMainFrame::EDITION_TEXT);
}

// The title names the file, the connected recorders and the settings file, in
// words a user reads: no stray "&" of a recorder without plug-in modules, no
// bare "None".
TEST_F(MainFrameFileTest, TheTitleNamesFileRecorderAndSettingsWithoutPlaceholders)
{
    struct SRow
    {
        const char* recorders;   // simulated recorders plugged in
        bool settings;           // a settings file opened
        const char* title;       // before the edition
    };
    const SRow rows[] = {
        {"", false, "Untitled - no recorder"},
        {"kym556", false, "Untitled - QV-MU"},
        {"kym366", true, "heart - KYM366 - heart"},
    };
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.recorders);
        CScopedSimulatedUsb usb(row.recorders);
        wxArrayString lines;
        m_doc->FindHardware(lines, 1);
        if (row.settings)
        {
            Module().SetModifiedFlags(0);
            m_ui_script.save_path = PathOf("heart");
            m_ui_script.save_filter = 1;   // settings file
            ASSERT_TRUE(m_frame->SaveFileAs(true));
            m_frame->OpenFile(PathOf("heart.kymset"));
            ASSERT_EQ(m_frame->GetSettingsName(), PathOf("heart.kymset"));
            // The settings keep the data file's name part too.
            m_ui_script.save_path = PathOf("heart.kymdata");
            m_ui_script.save_filter = 0;
            ASSERT_TRUE(m_frame->SaveFileAs(true));
        }
        m_frame->UpdateTitle();
        EXPECT_EQ(m_frame->GetTitle(), wxString::FromUTF8(row.title) + " - " + CMainFrame::EDITION_TEXT);
    }
}

// Save As onto another disk while the working folder's disk is full, the
// journal not yet written there: the target is saved whole with the empty
// journal, and the working folder's own save says why it failed. (The
// journal's working copy was written through wxFFile, whose failed close kept
// its handle for the destructor to close again: a double free.)
TEST_F(MainFrameFileTest, SaveAsWithAFullWorkingFolderSavesToTheTargetAndSaysWhyTheFolderFailed)
{
    const std::filesystem::path work = m_dir.Path() / "work";
    std::filesystem::remove(work / "journal.xml");
    Module().SetModifiedFlags(CDataModule::MODIFIED_DOCUMENT);
    const CFullFolder full(work, {}, "16m");
    ASSERT_FALSE(std::filesystem::exists(work / "journal.xml"));
    m_ui.messages.clear();
    m_ui_script.save_path = PathOf("elsewhere.kymdata");
    EXPECT_TRUE(m_frame->SaveFileAs(true));
    EXPECT_FALSE(IsModified());

    const independent_zip::CArchive archive =
        independent_zip::ReadWithPython(m_dir.Path() / "elsewhere.kymdata", m_dir.Path() / "scratch");
    ASSERT_TRUE(archive.read) << archive.error;
    const auto journal = std::find_if(archive.members.begin(), archive.members.end(),
                                      [](const independent_zip::CMember& m) { return m.name == "journal.xml"; });
    ASSERT_NE(journal, archive.members.end());
    EXPECT_EQ(0u, journal->bytes.find("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<richtext version=\"1.0.0.0\""))
        << journal->bytes;
    EXPECT_NE(std::string::npos, journal->bytes.find("</richtext>\n"));

    // The working settings could not be stored: the user is told so, with the reason.
    ASSERT_EQ(m_ui.messages.size(), 1u);
    EXPECT_TRUE(m_ui.messages[0].Contains(wxString(work.string()))) << m_ui.messages[0];
    EXPECT_TRUE(m_ui.messages[0].Contains("disk is full") || m_ui.messages[0].Contains("No space left on device"))
        << m_ui.messages[0];
    // It names what failed, the working settings: the data file itself was saved.
    EXPECT_TRUE(m_ui.messages[0].StartsWith("The working settings could not be written:\n")) << m_ui.messages[0];
    EXPECT_FALSE(m_ui.messages[0].Contains("Error Saving the Data file")) << m_ui.messages[0];
    // No partial file stands in the working folder.
    for (const auto& entry : std::filesystem::directory_iterator(work))
        EXPECT_EQ(entry.path().filename().string().find(".saving"), std::string::npos) << entry.path();
    EXPECT_FALSE(std::filesystem::exists(work / "journal.xml") && std::filesystem::file_size(work / "journal.xml") == 0);
}

// Save As onto a full disk that holds the working folder too (one disk, so that
// the fallback without a mount fills both): the box the user sees opens with
// the save that failed, the file asked for, and says after it that the working
// settings could not be written either, in one message, for a data file and a
// settings file alike.
TEST_F(MainFrameFileTest, SaveAsOntoAFullDiskSaysTheSavesOwnFailureFirst)
{
    const std::filesystem::path work = m_dir.Path() / "work";
    std::filesystem::create_directories(work / "out");
    const CFullFolder full(work, {}, "16m");
    const wxString settings = wxString::FromUTF8((work / "cur_set.kymset").string());
    CVgfDocumentDialogs dialogs; // the program's own: its messages go to the toolkit's log
    m_doc->SetUi(&dialogs);
    for (const char* name : {"run.kymdata", "run.kymset"})
    {
        SCOPED_TRACE(name);
        Module().SetModifiedFlags(CDataModule::MODIFIED_DOCUMENT);
        const wxString target = wxString::FromUTF8((work / "out" / name).string());
        m_ui_script.save_path = target;
        CShownLogBoxes shown;
        EXPECT_FALSE(m_frame->SaveFileAs(true));
        shown.Show();
        ASSERT_EQ(shown.boxes.size(), 1u);
        const wxString& box = shown.boxes[0].headline;
        EXPECT_TRUE(shown.boxes[0].details.empty()) << shown.boxes[0].details.front();
        EXPECT_TRUE(box.StartsWith("Error Saving the Data file:\n" + target + "\nThe disk is full: the file needs "))
            << box;
        const int after = box.Find("\n\nThe working settings could not be written:\n" + settings + "\n");
        EXPECT_GT(after, box.Find(target)) << box;
        EXPECT_FALSE(std::filesystem::exists(work / "out" / name));
        EXPECT_TRUE(IsModified());
        EXPECT_TRUE(m_frame->GetFilePath().empty());
    }
    m_doc->SetUi(&m_ui);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(work))
        EXPECT_EQ(entry.path().filename().string().find(".saving"), std::string::npos) << entry.path();
}

TEST_F(MainFrameFileTest, SaveAsWithoutExtensionTakesTheFilterEntryAndSettingsKeepTheTitle)
{
    Module().SetModifiedFlags(CDataModule::MODIFIED_DOCUMENT);
    m_ui_script.save_path = PathOf("run1");
    m_ui_script.save_filter = 1;   // settings file
    EXPECT_TRUE(m_frame->SaveFileAs(true));
    EXPECT_TRUE(wxFileName::FileExists(PathOf("run1.kymset")));
    EXPECT_TRUE(m_frame->GetFilePath().empty());
    EXPECT_TRUE(IsModified()) << "the settings alone do not hold the recording";
    EXPECT_TRUE(m_frame->GetTitle().StartsWith(_("Untitled") + " - "));

    m_ui_script.save_path = PathOf("notes.txt");
    EXPECT_FALSE(m_frame->SaveFileAs(true)) << "an unknown kind writes nothing and says so";
    EXPECT_FALSE(wxFileName::FileExists(PathOf("notes.txt")));
}

// The real Save As chooser shows the default name with the chosen entry's
// extension and selects the name before it; a user who types a whole name with
// its extension over the selection gets one file of that name, not a second
// extension behind it.
TEST_F(MainFrameFileTest, ANameTypedWithItsExtensionOverTheChoosersSelectionIsSavedOnce)
{
    struct SRow
    {
        const char* typed;   // what replaces the selected part of the name field
        const char* saved;   // the file written
    };
    const SRow rows[] = {
        {"withvideo.kymdata", "withvideo.kymdata"},
        {"Upper.KYMDATA", "Upper.kymdata"},
        {"plain", "plain.kymdata"},
        {"run.2", "run.2.kymdata"},
    };
    m_frame->SetFileCommandUi(nullptr);
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.typed);
        Module().SetModifiedFlags(CDataModule::MODIFIED_DOCUMENT);
        CDialogAnswers answers;
        wxString shown;
        answers.answers.push_back([&](wxDialog* dialog) {
            auto* chooser = dynamic_cast<wxFileDialog*>(dialog);
            if (!chooser)
                return static_cast<int>(wxID_CANCEL);
            // The toolkit puts the entry's extension into the field in its own time.
            for (int i = 0; i < 3000 && !wxFileName(chooser->GetFilename()).HasExt(); ++i)
            {
                wxTheApp->Yield(true);
                wxMilliSleep(10);
            }
            shown = chooser->GetFilename();
            const wxString field = wxString::FromUTF8(row.typed) + "." + wxFileName(shown).GetExt();
            return CDialogAnswers::ChooseFile(PathOf(field.utf8_string()))(dialog);
        });
        EXPECT_TRUE(m_frame->SaveFileAs(true));
        EXPECT_EQ(shown, _("Untitled") + ".kymdata");
        EXPECT_TRUE(wxFileName::FileExists(PathOf(row.saved))) << row.saved;
        const wxString doubled = PathOf(std::string(row.typed) + ".kymdata");
        if (doubled != PathOf(row.saved))
            EXPECT_FALSE(wxFileName::FileExists(doubled)) << doubled;
        EXPECT_EQ(m_frame->GetFilePath(), PathOf(row.saved));
        EXPECT_FALSE(IsModified());
        m_frame->OpenNewFile(false);
    }
}

TEST_F(MainFrameFileTest, AFileThatDoesNotLoadKeepsTheOpenDocument)
{
    Module().SetModifiedFlags(CDataModule::MODIFIED_DOCUMENT);
    m_ui_script.save_path = PathOf("good.kymdata");
    ASSERT_TRUE(m_frame->SaveFileAs(true));
    m_frame->OpenFile(PathOf("good.kymdata"));
    ASSERT_EQ(m_frame->GetFilePath(), PathOf("good.kymdata"));
    Module().SetModifiedFlags(CDataModule::MODIFIED_DOCUMENT);
    const wxString title = m_frame->GetTitle();

    WriteText(PathOf("bad.kymdata"), "PK\x03\x04 not a container");
    WriteText(PathOf("bad.kymset"), "garbage");
    for (const char* name : {"bad.kymdata", "bad.kymset"})
    {
        SCOPED_TRACE(name);
        m_log.messages.clear();
        m_ui.messages.clear();
        CDialogAnswers boxes;
        m_frame->OpenFile(PathOf(name));
        EXPECT_EQ(m_frame->GetFilePath(), PathOf("good.kymdata"));
        EXPECT_TRUE(m_frame->GetSettingsName().empty());
        EXPECT_EQ(m_frame->GetTitle(), title);
        EXPECT_TRUE(IsModified()) << "the unsaved data are still there";
        ASSERT_EQ(boxes.messages.size(), 1u) << "the user is told, once";
        EXPECT_TRUE(boxes.messages.front().Contains(PathOf(name))) << boxes.messages.front();
    }
    // A missing file, or a kind the frame does not open, changes nothing and says nothing.
    m_log.messages.clear();
    m_frame->OpenFile(PathOf("absent.kymdata"));
    EXPECT_TRUE(m_log.messages.empty());
    EXPECT_EQ(m_frame->GetFilePath(), PathOf("good.kymdata"));
}

// The recovery of a killed run opens as a new document that is not saved yet:
// Save asks where (the recovery's own file is never written into), and New and
// Quit ask before the recording is given up.
TEST_F(MainFrameFileTest, ARecoveredRecordingOpensAsANewUnsavedDocument)
{
    // A killed run's working folder: the log says it never ended, and its
    // buffer folder holds a block of 20 samples.
    const std::filesystem::path crashed = m_dir.Path() / "crashed";
    const std::filesystem::path block = crashed / "cur_file" / "blk0";
    std::filesystem::create_directories(block);
    std::ofstream(crashed / "kymra.log") << "2\n";
    {
        CAcquisitionSettings settings;
        settings.SetSpeed(1000.0);
        wxFFileOutputStream out(wxString::FromUTF8((block / "blk_setting.txt").string()));
        ASSERT_EQ(settings.WriteSettings(out, -1.0, 0, 0), 0);
    }
    std::ofstream(block / "CH000.dat", std::ios::binary)
        << std::string(CDataChannel::BUFFER_FILE_HEADER_SIZE, '\0') + std::string(200, '\x11');
    wxString recovered;
    {
        CScopedEnv folder("VGF_WORKING_FOLDER", crashed.string());
        CVgfDocument start;
        start.Initialize();
        ASSERT_TRUE(start.IsCrashed());
        recovered = start.GetCrashDataPath();
    }
    ASSERT_FALSE(recovered.empty());
    const std::string recoveredBytes = test_files::ReadFile(recovered.utf8_string());

    for (const char* command : {"save", "new", "quit"})
    {
        SCOPED_TRACE(command);
        m_ui_script = CScriptedFileUi{};
        ASSERT_TRUE(m_frame->OpenRecoveredFile(recovered));
        ASSERT_EQ(Module().GetBlockList().size(), 1u) << "the recovered block is open";
        EXPECT_EQ(Module().GetBlockList().front().GetPointCount(), 20);
        EXPECT_TRUE(m_frame->GetFilePath().empty());
        EXPECT_TRUE(IsModified());
        EXPECT_TRUE(m_frame->GetTitle().StartsWith(_("Untitled") + " - ")) << m_frame->GetTitle();
        if (std::string(command) == "save")
        {
            m_ui_script.save_path = PathOf("recovered run.kymdata");
            Command(ID_FILE_SAVE);
            EXPECT_EQ(m_ui_script.save_dialogs, 1) << "Save asks where";
            EXPECT_EQ(m_ui_script.default_name, _("Untitled"));
            EXPECT_NE(m_ui_script.save_folder, wxString::FromUTF8(crashed.string()))
                << "not in the working folder of the recovery";
            EXPECT_EQ(m_frame->GetFilePath(), PathOf("recovered run.kymdata"));
            EXPECT_FALSE(IsModified());
            EXPECT_TRUE(wxFileName::FileExists(PathOf("recovered run.kymdata")));
        }
        else if (std::string(command) == "new")
        {
            m_ui_script.answer = ESaveAnswer::Cancel;
            Command(ID_FILE_NEW);
            EXPECT_EQ(m_ui_script.questions, 1) << "New asks first";
            EXPECT_EQ(Module().GetBlockList().size(), 1u) << "kept on Cancel";
        }
        else
        {
            m_ui_script.answer = ESaveAnswer::Cancel;
            wxCloseEvent event(wxEVT_CLOSE_WINDOW, m_frame->GetId());
            event.SetEventObject(m_frame);
            event.SetCanVeto(true);
            m_frame->ProcessWindowEvent(event);
            EXPECT_EQ(m_ui_script.questions, 1) << "Quit asks first";
            EXPECT_TRUE(event.GetVeto());
        }
        EXPECT_EQ(test_files::ReadFile(recovered.utf8_string()), recoveredBytes) << "the recovery's own file was written";
    }
}

TEST_F(MainFrameFileTest, RecentFilesMenuKeepsTheTenNewestOnceAndOpensTheTenth)
{
    std::vector<wxString> paths;
    for (int i = 0; i < 12; ++i)
    {
        paths.push_back(PathOf("r" + std::to_string(i) + ".kymdata"));
        ASSERT_EQ(m_doc->SaveFile(paths.back(), false, false), 0);
    }
    ASSERT_EQ(m_doc->SaveFile(paths[5], false, false), 0);   // used again: to the front, once
    m_frame->UpdateRecentFilesMenu();
    wxMenu* menu = m_frame->GetRecentFilesMenu();
    ASSERT_NE(menu, nullptr);
    const std::vector<int> expected_order = {5, 11, 10, 9, 8, 7, 6, 4, 3, 2};
    ASSERT_EQ(menu->GetMenuItemCount(), expected_order.size());
    for (size_t n = 0; n < expected_order.size(); ++n)
    {
        const wxMenuItem* item = menu->FindItemByPosition(n);
        EXPECT_EQ(item->GetId(), ID_RECENT_FILE_FIRST + static_cast<int>(n));
        EXPECT_EQ(item->GetItemLabelText(), paths[expected_order[n]]) << n;
    }
    // Rebuilding does not pile up items.
    m_frame->UpdateRecentFilesMenu();
    EXPECT_EQ(menu->GetMenuItemCount(), expected_order.size());

    Module().ClearModifiedFlags(CDataModule::MODIFIED_DOCUMENT);
    Command(ID_RECENT_FILE_LAST);
    EXPECT_EQ(m_frame->GetFilePath(), paths[2]);
    EXPECT_EQ(menu->FindItemByPosition(0)->GetItemLabelText(), paths[2]);

    // A recent file replaces unsaved data only with the user's word.
    Module().SetModifiedFlags(CDataModule::MODIFIED_DOCUMENT);
    m_ui_script.answer = ESaveAnswer::Cancel;
    Command(ID_RECENT_FILE_FIRST + 3);
    EXPECT_EQ(m_ui_script.questions, 1);
    EXPECT_EQ(m_frame->GetFilePath(), paths[2]);
}

// Open, Save As and Export start where the user's files are, never in the folder
// the program happened to be started from: the documents folder the desktop's
// user-dirs file names, until a data file is used (its folder), the folder last
// chosen, and for Export the folder of the last export. The Open dialog's first
// entry shows the demonstration's playback file as well as data and settings.
TEST_F(MainFrameFileTest, FileDialogsStartInTheUsersFoldersNotTheStartFolder)
{
    namespace fs = std::filesystem;
    const fs::path home = m_dir.Path() / "home";
    const fs::path papers = home / "Papers";
    const fs::path started = m_dir.Path() / "started-here";
    for (const fs::path& folder : {papers, home / ".config", started, m_dir.Path() / "used", m_dir.Path() / "chosen",
                                   m_dir.Path() / "exports"})
        fs::create_directories(folder);
    std::ofstream(home / ".config" / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n";
    CScopedEnv homeVariable("HOME", home.string());
    CScopedEnv configVariable("XDG_CONFIG_HOME", (home / ".config").string());
    const wxString before = wxGetCwd();
    ASSERT_TRUE(wxSetWorkingDirectory(wxString::FromUTF8(started.string())));
    const auto folderOf = [](const fs::path& p) { return wxString::FromUTF8(p.string()); };
    const auto open = [&] {
        m_ui_script.open_path.clear();
        Command(ID_FILE_OPEN);
        return m_ui_script.open_folder;
    };
    // The export options are taken as they stand.
    CDialogAnswers options;
    const auto exportFolder = [&](const fs::path& target) {
        m_ui_script.save_path = target.empty() ? wxString() : folderOf(target);
        m_ui_script.save_filter = 3; // Text
        if (!target.empty())
            options.answers.push_back(CDialogAnswers::Reply(wxID_OK));
        Command(11071);
        return m_ui_script.save_folder;
    };

    EXPECT_EQ(open(), folderOf(papers)) << "nothing used yet: the documents folder";
    const wxString filter = m_ui_script.open_filter.BeforeFirst('|');
    EXPECT_TRUE(filter.Contains("*.kymply") && filter.Contains("*.kymdata") && filter.Contains("*.kymset")) << filter;
    EXPECT_EQ(exportFolder({}), folderOf(papers));

    const fs::path used = m_dir.Path() / "used" / "recording.kymdata";
    ASSERT_EQ(m_doc->SaveFile(folderOf(used), false, false), 0);
    EXPECT_EQ(open(), folderOf(used.parent_path())) << "the most recent data file's folder";

    const fs::path chosen = m_dir.Path() / "chosen" / "other.kymdata";
    ASSERT_EQ(m_doc->SaveFile(folderOf(chosen), false, false), 0);
    ASSERT_EQ(m_doc->SaveFile(folderOf(used), false, false), 0); // the most recent again
    m_ui_script.open_path = folderOf(chosen);
    Module().ClearModifiedFlags(CDataModule::MODIFIED_DOCUMENT);
    Command(ID_FILE_OPEN);
    ASSERT_EQ(m_frame->GetFilePath(), folderOf(chosen));
    EXPECT_EQ(open(), folderOf(chosen.parent_path())) << "the folder last chosen";

    EXPECT_EQ(exportFolder(m_dir.Path() / "exports" / "rows.txt"), folderOf(chosen.parent_path()));
    EXPECT_EQ(exportFolder({}), folderOf(m_dir.Path() / "exports")) << "the folder of the last export";
    EXPECT_EQ(open(), folderOf(chosen.parent_path())) << "an export leaves Open where it was";
    wxSetWorkingDirectory(before);
}

TEST(FileKindTest, FirstTextFoundInTheExtensionDecidesCaseSensitively)
{
    const std::pair<const char*, EFileKind> cases[] = {
        {"/d/a.kymdata", EFileKind::Data},        {"/d/trial.KYMDATA", EFileKind::None},
        {"/d/x.kymdata.bak", EFileKind::None},    {"/d/notes.oldkymdata", EFileKind::Data},
        {"/d/heart.kymset", EFileKind::Settings}, {"/d/p.kymply", EFileKind::Playback},
        {"/d/q.kymseq", EFileKind::Sequence},     {"/d/v.kyd", EFileKind::Version1},
        {"/d/e.edf", EFileKind::Edf},             {"/d/noext", EFileKind::None},
        {"/d.kymdata/plain", EFileKind::None},    {"/d/x.kydkymdata", EFileKind::Data},
        {"/d/x.kymsetkyd", EFileKind::Settings},  {"/d/x.edfkyd", EFileKind::Version1},
        {"/d/x.kymseqkymply", EFileKind::Playback},
    };
    for (const auto& [path, kind] : cases)
        EXPECT_EQ(FileKindOfPath(path), kind) << path;
}
}

namespace
{
TEST_F(MainFrameFileTest, MultipleChartPartsAreNumberedAfterTheFirstFileAndUnsavedPartsStay)
{
    // Untitled: the part cannot be saved and must not be replaced by an empty document.
    Module().SetModifiedFlags(CDataModule::MODIFIED_DOCUMENT);
    m_frame->BeginMultipleChartRecording();
    EXPECT_FALSE(m_frame->SaveMultipleChartFile());
    EXPECT_TRUE(IsModified());
    EXPECT_TRUE(m_frame->GetFilePath().empty());

    m_ui_script.save_path = PathOf("rat.kymdata");
    ASSERT_TRUE(m_frame->SaveFileAs(true));
    m_frame->BeginMultipleChartRecording();
    EXPECT_TRUE(m_frame->SaveMultipleChartFile());
    EXPECT_EQ(m_frame->GetFilePath(), PathOf("rat_1.kymdata"));
    EXPECT_TRUE(m_frame->SaveMultipleChartFile());
    EXPECT_EQ(m_frame->GetFilePath(), PathOf("rat_2.kymdata"));
    EXPECT_TRUE(m_frame->SaveFile()) << "the last part";
    for (const char* name : {"rat.kymdata", "rat_1.kymdata", "rat_2.kymdata"})
        EXPECT_TRUE(wxFileName::FileExists(PathOf(name))) << name;
    EXPECT_EQ(m_ui_script.save_dialogs, 1);
}
}

namespace
{
class MainFramePlaybackTest : public CRecordedDocumentFixture
{
protected:
    void TearDown() override
    {
        if (m_frame)
            m_frame->Destroy();
        wxTheApp->ProcessIdle();
        CRecordedDocumentFixture::TearDown();
    }
    CMainFrame* m_frame = nullptr;
};

TEST_F(MainFramePlaybackTest, PlaybackMovesTheDisplayAndStopsAtTheEndOfTheData)
{
    PlugRecorder();
    StartRecording();
    RecordOneSecond();
    ASSERT_EQ(m_doc->Stop(), 0);
    m_frame = new CMainFrame(nullptr, ID_MAIN_FRAME, PRODUCT_NAME, wxDefaultPosition, wxSize(800, 600),
                             wxDEFAULT_FRAME_STYLE, m_doc.get());
    m_doc->SetDisplayTime(0.25);
    const double total = m_doc->GetTotalTime();
    const double width = m_doc->GetDisplayTime();
    const double last_start = total - width;
    ASSERT_GT(last_start, 0.5);

    wxCommandEvent command(wxEVT_MENU, ID_PLAYBACK_DATA);
    m_frame->ProcessWindowEvent(command);
    ASSERT_TRUE(m_frame->IsPlaybackRunning());
    m_doc->SetDisplayStartTime(last_start - 0.07);
    m_frame->StepPlayback();
    EXPECT_NEAR(m_doc->GetDisplayStartTime(), last_start - 0.02, 1e-9);
    EXPECT_TRUE(m_frame->IsPlaybackRunning());
    m_frame->StepPlayback();
    EXPECT_DOUBLE_EQ(m_doc->GetDisplayStartTime(), last_start);
    EXPECT_FALSE(m_frame->IsPlaybackRunning()) << "the end of the data stops the playback";

    // The command toggles.
    m_frame->ProcessWindowEvent(command);
    ASSERT_TRUE(m_frame->IsPlaybackRunning());
    m_frame->ProcessWindowEvent(command);
    EXPECT_FALSE(m_frame->IsPlaybackRunning());
}

// The charts of the recording window the user sees.
size_t ShownCharts(CMainFrame& frame)
{
    CMainChartPanel* panel = frame.GetProMainWindow()->GetChartPanel();
    size_t shown = 0;
    for (int i = 0; panel->GetChart(i); ++i)
        shown += panel->GetChart(i)->GetParent()->IsShown() ? 1 : 0;
    return shown;
}

// A file named on the command line opens over a new document that is not shown
// first, its blocks read ahead; the charts it shows are made while they are read.
// A damaged one is refused while the windows show the new document, with its own
// charts only: those made for the file stay hidden.
TEST_F(MainFramePlaybackTest, AFileNamedAtStartShowsItsChartsAndADamagedOneTheNewDocument)
{
    namespace fs = std::filesystem;
    PlugRecorder();
    StartRecording();
    RecordOneSecond();
    ASSERT_EQ(m_doc->Stop(), 0);
    // Saved, opened and saved again: the file's view shows what its open shows.
    const fs::path good = m_dir.Path() / "start.kymdata";
    const wxString good_path = wxString::FromUTF8(good.string());
    ASSERT_EQ(m_doc->SaveFile(good_path, false, true), 0) << m_doc->GetLastFileError();
    ASSERT_EQ(m_doc->LoadFile(good_path, nullptr, true, false), 0) << m_doc->GetLastFileError();
    ASSERT_EQ(m_doc->SaveFile(good_path, false, true), 0) << m_doc->GetLastFileError();
    const size_t file_charts = m_doc->GetCurrentView().m_chart_channels.size();
    // A new document records one channel: it shows fewer charts than the file.
    CAcquisitionSettings& settings = Module().GetAcquisitionSettings();
    settings.SetChannelOption(recording_oracle::OUTPUT, 0);
    settings.SetChannelOption(recording_oracle::DIGITAL, 0);
    settings.UpdateChannelMasks(false);
    ASSERT_EQ(m_doc->NewFile(true), 0);
    // The same file, stored, with a byte of a channel member changed after its
    // checksum was taken: only the read of that member finds it.
    const fs::path damaged = m_dir.Path() / "damaged.kymdata";
    const std::string mark = "DAMAGE-ME";
    RewriteArchive(
        good, damaged,
        [&](wxString& name, std::string& bytes) {
            if (name == "blk0/CH000.dat" && bytes.size() > mark.size())
                bytes.replace(bytes.size() - mark.size(), mark.size(), mark);
            return true;
        },
        {}, nullptr, true);
    std::string bytes = test_files::ReadFile(damaged);
    const size_t at = bytes.find(mark);
    ASSERT_NE(at, std::string::npos);
    bytes[at] = 'd';
    test_files::WriteFile(damaged, bytes);

    m_frame = new CMainFrame(nullptr, ID_MAIN_FRAME, PRODUCT_NAME, wxDefaultPosition, wxSize(800, 600),
                             wxDEFAULT_FRAME_STYLE, m_doc.get());
    m_frame->Show();
    CMainChartPanel* panel = m_frame->GetProMainWindow()->GetChartPanel();
    for (const fs::path& file : {damaged, good})
    {
        SCOPED_TRACE(file.filename().string());
        const wxString path = wxString::FromUTF8(file.string());
        m_doc->PrefetchFile(path);
        m_frame->OpenNewFile(false, false);
        const size_t new_charts = m_doc->GetCurrentView().m_chart_channels.size();
        ASSERT_LT(new_charts, file_charts);
        CDialogAnswers boxes;
        size_t shown_at_refusal = 0;
        wxString title_at_refusal;
        boxes.answers.push_back([&](wxDialog*) {
            shown_at_refusal = ShownCharts(*m_frame);
            title_at_refusal = m_frame->GetTitle();
            return static_cast<int>(wxID_OK);
        });
        ASSERT_TRUE(m_frame->OpenFile(path));
        wxTheApp->ProcessIdle();
        if (file == damaged)
        {
            ASSERT_EQ(boxes.messages.size(), 1u) << "the user is told, once";
            EXPECT_EQ(shown_at_refusal, new_charts) << "the new document, under the refusal";
            EXPECT_TRUE(title_at_refusal.StartsWith(_("Untitled"))) << title_at_refusal;
            EXPECT_EQ(ShownCharts(*m_frame), new_charts);
            EXPECT_NE(panel->GetChart(static_cast<int>(file_charts) - 1), nullptr) << "made while the file was read";
        }
        else
        {
            EXPECT_TRUE(boxes.messages.empty());
            EXPECT_EQ(m_frame->GetFilePath(), path);
            ASSERT_EQ(ShownCharts(*m_frame), file_charts);
            for (size_t i = 0; i < file_charts; ++i)
                EXPECT_NE(panel->GetChart(static_cast<int>(i))->GetDisplayChannel(), nullptr) << i;
        }
        m_doc->DropPrefetch();
    }
}
}

}  // namespace MainFrameFileTestFile
