// Experiments chosen from the Settings menu in the real frame, with a simulated
// KYM551 connected (hardware code "551", family "539"): the variant for the
// recorder is loaded, its documents go to the viewer (recorded here instead of
// started), the Experiment menu comes and goes, and nothing but plain
// documents inside the experiment's folder is ever handed to another program.
#include "frame/MainFrame.h"

#include "ScriptedFileUi.h"
#include "Vellograf/document/RecordedDocumentFixture.h"
#include "datamodule/DataModule.h"
#include "foundation/Folders.h"
#include "support/CapturingLog.h"
#include "support/FileBytes.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/modalhook.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ExperimentMenuTestFile
{

namespace fs = std::filesystem;

namespace
{
// The frame with the desktop's viewer replaced by a list of what it was given.
class CViewerRecordingFrame : public CMainFrame
{
public:
    using CMainFrame::CMainFrame;
    std::vector<std::string> opened;   // file names, in the order handed over

protected:
    // Returning true tells the frame that the document was opened, so it carries on as it would
    // after starting a real viewer.
    bool OpenHelperFile(const wxString& path) override
    {
        // The folder is dropped so that a test can list expected names without the temporary path.
        // Where a document lies is checked separately, through IsViewableSettingDocument.
        opened.push_back(wxFileName(path).GetFullName().utf8_string());
        return true;
    }
};

// Answers every modal dialog with the scripted button and keeps what it said.
class CExperimentDialogAnswers : public wxModalDialogHook
{
public:
    int answer = wxID_OK;
    std::vector<wxString> titles, messages;
    // The hook answers from construction to destruction, so a test limits which dialogs are caught
    // by where it declares the object.
    CExperimentDialogAnswers() { Register(); }
    ~CExperimentDialogAnswers() override { Unregister(); }

protected:
    // wxWidgets calls this before showing a modal dialog. A result other than wxID_NONE becomes
    // the result of ShowModal and the dialog does not appear, so the test does not wait for a
    // user.
    int Enter(wxDialog* dialog) override
    {
        titles.push_back(dialog->GetTitle());
        // Dialogs of other kinds add a title but no message, so the two lists can differ in length
        // and must not be paired by index.
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog))
            messages.push_back(box->GetMessage());
        return answer;
    }
    // The base class requires this override. It has nothing to undo, because the dialogs answered
    // in Enter are not shown.
    void Exit(wxDialog*) override {}
};

// The document's factory-reset question answered by the test.
class CFactoryResetUi : public CMessageKeepingUi
{
public:
    bool yes = false;
    int asked = 0;
    bool AskSetFactoryDefaults() override
    {
        ++asked;
        return yes;
    }
};

// The fixture builds a small installation with a Lib folder in the temporary directory, plugs the
// simulated recorder and opens the frame on the document. A test then calls MakeFolder for its
// files, UseGroup to list them and Choose to pick one, in that order, because the menu is built
// from files that must already be on disk.
class ExperimentMenuTest : public CRecordedDocumentFixture
{
protected:
    void SetUp() override
    {
        // The base comes first, because m_dir and m_doc are used from here on.
        CRecordedDocumentFixture::SetUp();
        // wxLog hands back the former target without deleting it. It is kept so that TearDown can
        // put it in place again while m_log still exists.
        m_old_log = wxLog::SetActiveTarget(&m_log);
        // The recording fixture silences the log; here what the user is told is kept and read.
        m_log_was_enabled = wxLog::EnableLogging(true);
        m_install = m_dir.Path() / "install";
        m_lib = m_install / "Lib";
        fs::create_directories(m_lib);
        m_guard = std::make_unique<CScopedInstallationFolder>(wxString::FromUTF8(m_install.string()));
        // The recorder is found and configured before the frame exists and before the template is
        // saved, so the template holds the three channels at 1000 samples per second. The macro is
        // needed because an ASSERT inside the helper returns from the helper alone.
        ASSERT_NO_FATAL_FAILURE(PlugConfiguredRecorder());
        // The frame is a raw pointer because wxWidgets deletes top-level windows itself after
        // Destroy. A smart pointer would delete it a second time.
        m_frame = new CViewerRecordingFrame(nullptr, ID_MAIN_FRAME, PRODUCT_NAME, wxDefaultPosition,
                                            wxSize(800, 600), wxDEFAULT_FRAME_STYLE, m_doc.get());
        m_frame->SetFileCommandUi(&m_ui_script);
        // One real settings file, saved by the frame, stands behind every setting.
        m_template = m_dir.Path() / "template.kymset";
        m_ui_script.save_path = wxString::FromUTF8(m_template.string());
        // Filter 1 makes the frame write a settings file. Filter 0 is the data file, as
        // ASettingWithoutVariantEndsTheExperimentAndItsCommands uses it.
        m_ui_script.save_filter = 1;
        ASSERT_TRUE(m_frame->SaveFileAs(true));
        ASSERT_TRUE(fs::exists(m_template));
        // The path is cleared so that a later save in a test does not write over the template by
        // accident. The filter stays at 1.
        m_ui_script.save_path.clear();
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even when SetUp stopped at an assertion, so the frame may still
        // be null. The second condition avoids destroying a frame that is already on its way out.
        if (m_frame && !wxTheApp->IsScheduledForDestruction(m_frame))
            m_frame->Destroy();
        // Destroy merely queues the frame for deletion, and the idle pass carries it out. It has
        // to happen here, while the document, the installation folder and the log that the frame
        // may use still exist.
        wxTheApp->ProcessIdle();
        m_frame = nullptr;
        m_guard.reset();
        wxLog::EnableLogging(m_log_was_enabled);
        // The old target returns before the fixture's members are destroyed, otherwise wxLog would
        // keep a pointer to a dead m_log.
        wxLog::SetActiveTarget(m_old_log);
        CRecordedDocumentFixture::TearDown();
    }
    void Command(int id)
    {
        // The event goes straight to the frame's handlers and not through the queue, so the
        // command has finished when this returns and its results can be checked on the next line.
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(m_frame);
        m_frame->ProcessWindowEvent(event);
    }
    // The setting file (a copy of the saved settings) and the other files of
    // its folder below the library; files named "*.kymset" are settings.
    void MakeFolder(const std::string& folder, const std::vector<std::string>& files)
    {
        fs::create_directories(m_lib / folder);
        for (const std::string& file : files)
        {
            // The ending ".kymset" has 7 characters, so a name needs at least one more to count as
            // a setting. "ExpA.kymset" has 11, and substr(4) gives the ending. Settings are copies
            // of the one template, so tests tell them apart by path and not by content. Other
            // files get a PDF-like first line followed by their own name, whatever their
            // extension.
            if (file.size() > 7 && file.substr(file.size() - 7) == ".kymset")
                fs::copy_file(m_template, m_lib / folder / file, fs::copy_options::overwrite_existing);
            else
                test_files::WriteFile(m_lib / folder / file, "%PDF-1.4 " + file);
        }
    }
    // A group listing the given paths (relative to the library) and the menu built from it.
    void UseGroup(const std::vector<std::string>& listed)
    {
        // For the path "A/ExpA.kymset" the group gets the line "Course^A/ExpA.kymset^" between the
        // begin and end marks, with CR LF line ends.
        std::string text = "BEGIN_SETTING_GROUP:\r\n";
        for (const std::string& path : listed)
            text += "Course^" + path + "^\r\n";
        text += "END_SETTING_GROUP:\r\n";
        test_files::WriteFile(m_lib / "course.kymgrp", text);
        // The file is complete before its path is set and the menu is rebuilt, since the menu
        // takes its entries from it.
        Module().SetSettingsGroupPath(wxString::FromUTF8((m_lib / "course.kymgrp").string()));
        m_frame->UpdateSettingsMenu();
    }
    wxMenu* MenuTitled(const wxString& title)
    {
        wxMenuBar* bar = m_frame->GetMenuBar();
        const int index = bar->FindMenu(title);
        // Null stands for a menu that is not in the bar, which several tests expect. The menu
        // found still belongs to the bar.
        return index == wxNOT_FOUND ? nullptr : bar->GetMenu(static_cast<size_t>(index));
    }
    // The labels of the settings the Settings menu offers, with their ids.
    std::map<std::string, int> OfferedSettings()
    {
        // The map is keyed by label, so two settings with the same label would count as one. Tests
        // therefore use different names within a group.
        std::map<std::string, int> offered;
        wxMenu* menu = MenuTitled(wxT("Settings"));
        if (!menu)
            return offered;
        // Settings can sit in nested submenus. The list works as a stack of menus still to be
        // looked through, and each submenu met is added to it.
        std::vector<wxMenu*> pending{menu};
        while (!pending.empty())
        {
            wxMenu* m = pending.back();
            pending.pop_back();
            for (wxMenuItem* item : m->GetMenuItems())
            {
                // Just the ids from 11973 to 12473 count as settings. Other entries of the same
                // menu, such as "Load Group...", have ids outside that range and are left out.
                if (item->IsSubMenu())
                    pending.push_back(item->GetSubMenu());
                else if (item->GetId() >= 11973 && item->GetId() <= 12473)
                    offered[item->GetItemLabelText().utf8_string()] = item->GetId();
            }
        }
        return offered;
    }
    // Chooses the setting by its label in the Settings menu, as the user does.
    void Choose(const std::string& label)
    {
        const auto offered = OfferedSettings();
        const auto it = offered.find(label);
        // A missing label ends this helper but not the test, which is why callers wrap Choose in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_NE(it, offered.end()) << label << " is not in the Settings menu";
        // Emptied before the command, so that afterwards the list holds the documents of this
        // choice alone.
        m_frame->opened.clear();
        Command(it->second);
    }
    std::vector<std::string> Sorted(std::vector<std::string> names)
    {
        // The list is a copy, so the recorded order stays untouched. Sorting makes the comparison
        // independent of the order in which the folder was read.
        std::sort(names.begin(), names.end());
        return names;
    }
    // The KYM551's settings variants and family variants have different names;
    // the KYM366 (no code of its own, family "QVMU") records on the test's clock.
    void PlugConfiguredRecorder()
    {
        m_usb = std::make_unique<CScopedSimulatedUsb>(m_recorder_spec);
        ASSERT_EQ(m_usb->Recorders().size(), 1u);
        wxArrayString lines;
        // Exactly one recorder must be found. The codes that pick the variants come from it.
        ASSERT_EQ(m_doc->FindHardware(lines, 1), 1);
        // The 1000.0 set here ends up in the template and so in each setting made from it.
        // DefaultSettingPutsTheDefaultsInPlaceOfTheChosenOnes relies on it.
        recording_oracle::SelectThreeChannels(Module().GetAcquisitionSettings(), 1000.0);
    }
    // One second recorded from the recorder plugged at the start, stopped.
    void RecordBlock()
    {
        // A setting chosen earlier in the test may have replaced the acquisition settings, so the
        // change is announced to the module before recording starts.
        ASSERT_EQ(Module().OnAcquisitionSettingsChanged(false), 0);
        ASSERT_NO_FATAL_FAILURE(StartRecording());
        ASSERT_NO_FATAL_FAILURE(RecordOneSecond());
        ASSERT_EQ(m_doc->Stop(), 0);
        ASSERT_EQ(Module().GetBlockList().size(), 1u);
    }
    std::string Path(const std::string& rel) const { return (m_lib / rel).string(); }

    // This is a plain member and not a constant so that a derived fixture can name another
    // recorder in its constructor, before SetUp plugs it.
    std::string m_recorder_spec = "kym551:serial=2021B55N123F5,clock=manual";
    fs::path m_install, m_lib, m_template;
    std::unique_ptr<CScopedInstallationFolder> m_guard;
    CCapturingLog m_log;
    wxLog* m_old_log = nullptr;
    bool m_log_was_enabled = false;
    CScriptedFileUi m_ui_script;
    CViewerRecordingFrame* m_frame = nullptr;
};

class ExperimentRecordingTest : public ExperimentMenuTest
{
protected:
    // The body runs after the base's members are initialised and before SetUp, so the replaced
    // text is the one SetUp uses.
    ExperimentRecordingTest() { m_recorder_spec = "kym366:serial=2021D77E4DE1F5,clock=manual"; }
};

const wxString ALTERNATE_MESSAGE = wxT("Unable to find the settings for the current Hardware,\n choosing the "
                                       "settings for the closest alternate hardware.");
}   // namespace

TEST_F(ExperimentMenuTest, TheRecordersCodesAreThoseOfTheKym551)
{
    // The file names in this fixture's tests are built on these two codes. Should they change,
    // this test points to the cause, while the others would merely report wrong files.
    wxString code, family;
    Module().GetHardwareCode(code, family);
    EXPECT_EQ(code, wxString(wxT("551")));
    EXPECT_EQ(family, wxString(wxT("539")));
}

TEST_F(ExperimentMenuTest, TheVariantForTheRecorderIsLoadedWithItsSetUpDocuments)
{
    // Folder A has the plain setting and both variants. The recorder's own code 551 wins over the
    // family's 539, and the set-up documents follow it, including one whose name goes on after the
    // code.
    MakeFolder("A", {"ExpA.kymset", "ExpA_551.kymset", "ExpA_539.kymset", "ExpA_Setup551.pdf",
                     "ExpA_Setup551_wiring.pdf", "ExpA_Setup539.pdf", "ExpA.pdf"});
    // There is no ExpB_551.kymset, so the family variant is loaded and the user is told. The
    // documents follow the variant that was loaded, so ExpB_Setup551x.txt stays closed although it
    // carries the recorder's code.
    MakeFolder("B", {"ExpB.kymset", "ExpB_539.kymset", "ExpB_Setup551x.txt", "ExpB_Setup539.pdf",
                     "ExpB_Setup539_more.pdf", "ExpB.pdf"});
    // Without a variant, the documents are those named "ExpC." and something more. ExpCx.pdf and
    // ExpC_Setup539.pdf begin alike but have no dot after the name, so they stay closed.
    MakeFolder("C", {"ExpC.kymset", "ExpC.pdf", "ExpC.notes.txt", "ExpC_Setup539.pdf", "ExpCx.pdf"});
    MakeFolder("D", {"ExpD.kymset", "ExpD_539.kymset", "ExpD_Setup539.pdf", "ExpD_SetupX.pdf"});
    UseGroup({"A/ExpA.kymset", "B/ExpB.kymset", "C/ExpC.kymset", "D/ExpD.kymset"});
    // The rows run in order on one frame. ExpC takes the Experiment menu away, ExpD brings it
    // back, and the second ExpA follows another experiment, where the bar must still hold 9 menus
    // and not 10.
    const struct
    {
        const char* label;
        const char* loaded;
        bool experiment;
        bool alternate_message;
        std::vector<std::string> opened;
    } cases[] = {
        {"ExpA", "A/ExpA_551.kymset", true, false, {"ExpA_Setup551.pdf", "ExpA_Setup551_wiring.pdf"}},
        {"ExpB", "B/ExpB_539.kymset", true, true, {"ExpB_Setup539.pdf", "ExpB_Setup539_more.pdf"}},
        // No variant: the documents named like the setting, and no experiment.
        {"ExpC", "C/ExpC.kymset", false, false, {"ExpC.notes.txt", "ExpC.pdf"}},
        // The family variant whose only set-up sheet is the family's.
        {"ExpD", "D/ExpD_539.kymset", true, true, {"ExpD_Setup539.pdf"}},
        {"ExpA", "A/ExpA_551.kymset", true, false, {"ExpA_Setup551.pdf", "ExpA_Setup551_wiring.pdf"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Cleared for each row, so that a message from the choice before is not counted again.
        m_log.messages.clear();
        ASSERT_NO_FATAL_FAILURE(Choose(c.label));
        EXPECT_EQ(m_frame->GetSettingsPath(), wxString::FromUTF8(Path(c.loaded)));
        // The frame remembers the file the user chose, not the variant loaded in its place. The
        // folder is the label's fourth letter: "ExpA" gives "A/ExpA.kymset".
        EXPECT_EQ(m_frame->GetLastChosenSetting(),
                  wxString::FromUTF8(Path(std::string(c.label).substr(3) + "/" + c.label + ".kymset")));
        EXPECT_EQ(Sorted(m_frame->opened), c.opened);
        // Each logged line begins with its time of day.
        const bool told = std::count_if(m_log.messages.begin(), m_log.messages.end(), [](const wxString& text) {
                              return text.EndsWith(wxT(": ") + ALTERNATE_MESSAGE);
                          }) == 1;
        EXPECT_EQ(told, c.alternate_message);
        // The title names the file loaded; a later Save asks for a name.
        EXPECT_TRUE(m_frame->GetTitle().Contains(wxFileName(wxString::FromUTF8(c.loaded)).GetName()))
            << m_frame->GetTitle();
        EXPECT_TRUE(m_frame->GetFilePath().empty());

        wxMenuBar* bar = m_frame->GetMenuBar();
        wxMenu* experiment = MenuTitled(wxT("Experiment"));
        EXPECT_EQ(m_frame->IsExperiment(), c.experiment);
        if (!c.experiment)
        {
            EXPECT_EQ(experiment, nullptr);
            EXPECT_EQ(m_frame->GetExperimentMenuIndex(), -1);
            // The bar has 8 menus of its own. The Experiment menu is the ninth, at index 8 counted
            // from zero.
            EXPECT_EQ(bar->GetMenuCount(), 8u);
            continue;
        }
        ASSERT_NE(experiment, nullptr);
        EXPECT_EQ(bar->GetMenuCount(), 9u);
        EXPECT_EQ(m_frame->GetExperimentMenuIndex(), 8);
        EXPECT_EQ(bar->GetMenuLabelText(8), wxString(wxT("Experiment")));
        const struct
        {
            int id;
            const wchar_t* label;
        } items[] = {{13491, L"Background"}, {13492, L"Setup"}, {13493, L"Lab"}, {13494, L"Appendix"}};
        // This must stop the test on a wrong count, because the loop below dereferences the item
        // at each position.
        ASSERT_EQ(experiment->GetMenuItemCount(), 4u);
        for (size_t i = 0; i < 4; ++i)
        {
            wxMenuItem* item = experiment->FindItemByPosition(i);
            EXPECT_EQ(item->GetId(), items[i].id);
            EXPECT_EQ(item->GetItemLabelText(), wxString(items[i].label));
            EXPECT_TRUE(item->GetHelp().empty());
            EXPECT_TRUE(item->IsEnabled());
        }
    }
}

TEST_F(ExperimentMenuTest, EachDocumentCommandOpensTheFilesOfItsFirstFruitfulTry)
{
    // Each row gets a folder of its own, named like its setting. "Lb-NIVO" and "Bk-OstraK7W-NIVO"
    // show that a name without matching files is cut down to the part before the hyphen, "Lb" and
    // "Bk". "Lc-NIVO" has a file under its full name, so Lc_Labs.pdf is left alone.
    const struct
    {
        const char* name;
        // The files include near misses that must stay closed: a plain Introduction.pdf without
        // the setting's name, In_Introduction_2.pdf, since an introduction is matched exactly, and
        // Nn_Lab.pdf, since the Lab command looks for "Labs".
        std::vector<std::string> files;
        int command;
        // For set-up sheets the code comes before the family: Su has files for 551, so its 539
        // sheet stays closed, while Sf falls back to 539. For appendices the code comes first as
        // well, but without one every appendix is opened, so Aq yields both Appendix2 and
        // Appendix539.
        std::vector<std::string> opened;
    } cases[] = {
        {"Bg", {"Bg_Background.pdf", "Bg_Background_notes.pdf", "Bg_Labs.pdf"}, 13491,
         {"Bg_Background.pdf", "Bg_Background_notes.pdf"}},
        {"Lb-NIVO", {"Lb_Labs.pdf", "Lb_Background.pdf"}, 13493, {"Lb_Labs.pdf"}},
        {"Lc-NIVO", {"Lc-NIVO_Labs.pdf", "Lc_Labs.pdf"}, 13493, {"Lc-NIVO_Labs.pdf"}},
        {"Bk-OstraK7W-NIVO", {"Bk_Background.pdf"}, 13491, {"Bk_Background.pdf"}},
        {"Su", {"Su_Setup551.pdf", "Su_Setup551b.pdf", "Su_Setup539.pdf"}, 13492,
         {"Su_Setup551.pdf", "Su_Setup551b.pdf"}},
        {"Sf", {"Sf_Setup539.pdf", "Sf_Setup538.pdf"}, 13492, {"Sf_Setup539.pdf"}},
        {"Ap", {"Ap_Appendix551.pdf", "Ap_Appendix.pdf"}, 13494, {"Ap_Appendix551.pdf"}},
        {"Aq", {"Aq_Appendix2.pdf", "Aq_Appendix539.pdf"}, 13494, {"Aq_Appendix2.pdf", "Aq_Appendix539.pdf"}},
        {"In", {"Introduction.pdf", "In_Introduction.pdf", "In_Introduction_2.pdf"}, 13490,
         {"In_Introduction.pdf"}},
        {"Io", {"Introduction.pdf"}, 13490, {}},
        {"Nn", {"Nn_Lab.pdf"}, 13493, {}},
    };
    std::vector<std::string> listed;
    for (const auto& c : cases)
    {
        std::vector<std::string> files = c.files;
        files.push_back(std::string(c.name) + ".kymset");
        // The variant for code 551 is what makes the setting an experiment. Without it the
        // commands checked below would open nothing.
        files.push_back(std::string(c.name) + "_551.kymset");
        MakeFolder(c.name, files);
        listed.push_back(std::string(c.name) + "/" + c.name + ".kymset");
    }
    UseGroup(listed);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(Choose(c.name));
        ASSERT_TRUE(m_frame->IsExperiment());
        // Choosing the setting may already have opened set-up sheets, as for Su and Sf. They are
        // dropped so that the list shows the command's own work.
        m_frame->opened.clear();
        Command(c.command);
        EXPECT_EQ(Sorted(m_frame->opened), c.opened);
    }
}

TEST_F(ExperimentMenuTest, ASettingWithoutVariantEndsTheExperimentAndItsCommands)
{
    MakeFolder("V", {"Vx.kymset", "Vx_551.kymset", "Vx_Background.pdf"});
    // Plain_Background.pdf lies ready so that a Background command still active after the
    // experiment ended would have a file to open and be noticed.
    MakeFolder("P", {"Plain.kymset", "Plain_Background.pdf"});
    UseGroup({"V/Vx.kymset", "P/Plain.kymset"});
    // A named data file is open; a chosen setting leaves the document untitled.
    m_ui_script.save_path = wxString::FromUTF8((m_dir.Path() / "run.kymdata").string());
    m_ui_script.save_filter = 0;
    ASSERT_TRUE(m_frame->SaveFileAs(true));
    ASSERT_FALSE(m_frame->GetFilePath().empty());
    ASSERT_NO_FATAL_FAILURE(Choose("Vx"));
    EXPECT_TRUE(m_frame->GetFilePath().empty());
    EXPECT_TRUE(m_frame->GetTitle().StartsWith(_("Untitled") + wxT(" - "))) << m_frame->GetTitle();
    ASSERT_NE(MenuTitled(wxT("Experiment")), nullptr);
    ASSERT_NO_FATAL_FAILURE(Choose("Plain"));
    EXPECT_EQ(MenuTitled(wxT("Experiment")), nullptr);
    EXPECT_EQ(m_frame->GetMenuBar()->GetMenuCount(), 8u);
    EXPECT_EQ(m_frame->GetMenuBar()->GetMenuLabelText(7), wxString(wxT("Help")));
    // The range begins at 13490, the introduction, which is a command without an entry in the
    // Experiment menu.
    for (int id = 13490; id <= 13494; ++id)
        Command(id);
    EXPECT_TRUE(m_frame->opened.empty());
    EXPECT_TRUE(m_log.messages.empty()) << "the commands are the frame's own, not a window still to come";
    // The menu comes back at the end when an experiment is chosen again.
    ASSERT_NO_FATAL_FAILURE(Choose("Vx"));
    EXPECT_EQ(m_frame->GetMenuBar()->GetMenuLabelText(8), wxString(wxT("Experiment")));
}

TEST_F(ExperimentMenuTest, OnlyPlainDocumentsInsideTheFolderGoToAnotherProgram)
{
    MakeFolder("S", {"ExpS.kymset", "ExpS.pdf", "ExpS.notes.txt"});
    MakeFolder("Elsewhere", {"ExpS.pdf"});
    const fs::path s = m_lib / "S";
    // What a received course folder might hide among its documents.
    test_files::WriteFile(s / "ExpS.sh", "#!/bin/sh\necho hi\n");
    test_files::WriteFile(s / "ExpS.desktop", "[Desktop Entry]\nExec=sh\n");
    test_files::WriteFile(s / "ExpS.kymgrp", "CREATE_AUTO_GROUP_FROM_FOLDER\r\n");
    test_files::WriteFile(s / "ExpS.kymdata", "PK");
    // The literal is split because E is a hexadecimal digit and would otherwise become part of the
    // escape \x7f. The length 7 covers the one escaped byte, the three letters and the three bytes
    // after them. The extension says PDF, but the content is a program's.
    test_files::WriteFile(s / "ExpS.elf.pdf", std::string("\x7f" "ELF\x02\x01\x01", 7));
    test_files::WriteFile(s / "ExpS.script.pdf", "#!/usr/bin/env python3\n");
    test_files::WriteFile(s / "ExpS.exe", "MZ");
    // The link lies inside the folder, has a document's name and leads to a real document, but its
    // target is in another folder.
    fs::create_symlink(m_lib / "Elsewhere" / "ExpS.pdf", s / "ExpS.link.pdf");
    fs::create_directories(s / "ExpS.folder.pdf");
    UseGroup({"S/ExpS.kymset"});
    ASSERT_NO_FATAL_FAILURE(Choose("ExpS"));
    EXPECT_EQ(m_frame->GetSettingsPath(), wxString::FromUTF8(Path("S/ExpS.kymset")));
    EXPECT_EQ(Sorted(m_frame->opened), (std::vector<std::string>{"ExpS.notes.txt", "ExpS.pdf"}));

    const wxString folder = wxString::FromUTF8(s.string());
    const struct
    {
        // The same files are put to the check directly, so each refusal is seen for itself and not
        // merely as a name absent from the list above. A file that does not exist is refused too.
        const char* name;
        bool viewable;
    } cases[] = {{"ExpS.pdf", true},       {"ExpS.notes.txt", true},    {"ExpS.sh", false},
                 {"ExpS.desktop", false},  {"ExpS.kymgrp", false},      {"ExpS.kymset", false},
                 {"ExpS.kymdata", false},  {"ExpS.elf.pdf", false},     {"ExpS.script.pdf", false},
                 {"ExpS.exe", false},      {"ExpS.link.pdf", false},    {"ExpS.folder.pdf", false},
                 {"missing.pdf", false}};
    for (const auto& c : cases)
        EXPECT_EQ(CMainFrame::IsViewableSettingDocument(wxString::FromUTF8((s / c.name).string()), folder),
                  c.viewable)
            << c.name;
    // A document of another folder is not this experiment's.
    EXPECT_FALSE(CMainFrame::IsViewableSettingDocument(wxString::FromUTF8(Path("Elsewhere/ExpS.pdf")), folder));
}

TEST_F(ExperimentMenuTest, TheGroupOffersOnlySettingsInsideItsFolder)
{
    MakeFolder("In", {"Inside.kymset"});
    const fs::path outside = m_dir.Path() / "outside";
    fs::create_directories(outside);
    // Both files outside are real settings, so they are refused for where they lie and not for
    // what they hold.
    fs::copy_file(m_template, outside / "Out.kymset");
    fs::copy_file(m_template, outside / "Abs.kymset");
    // The entries leave the library in different ways: by climbing, by an absolute path, by the
    // home folder sign, and by climbing from within a folder that exists. From Lib,
    // "In/../../../outside" goes into In, back to Lib, up to install, up to the temporary folder
    // and then into outside.
    UseGroup({"In/Inside.kymset", "../../outside/Out.kymset", (outside / "Abs.kymset").string(),
              "~/Home.kymset", "In/../../../outside/Out.kymset"});
    const auto offered = OfferedSettings();
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered.begin()->first, "Inside");
    // An id beyond the listed settings does nothing.
    const wxString before = m_frame->GetSettingsPath();
    // One setting is listed, so the second id of the range and the last one have nothing behind
    // them.
    Command(11974);
    Command(12473);
    EXPECT_EQ(m_frame->GetSettingsPath(), before);
    EXPECT_TRUE(m_frame->opened.empty());
}

TEST_F(ExperimentRecordingTest, ASettingThatDoesNotLoadIsReportedAndChangesNothing)
{
    MakeFolder("G", {"Good.kymset", "Good_QVMU.kymset", "Good_SetupQVMU.pdf"});
    MakeFolder("Bad", {"Bad.kymset", "Bad_SetupQVMU.pdf"});
    // The variant is unreadable while Bad.kymset itself is a good copy. The failure must be
    // reported and not covered by loading the plain setting instead.
    test_files::WriteFile(m_lib / "Bad" / "Bad_QVMU.kymset", "garbage, not a settings file");
    UseGroup({"G/Good.kymset", "Bad/Bad.kymset"});
    ASSERT_NO_FATAL_FAILURE(Choose("Good"));
    ASSERT_TRUE(m_frame->IsExperiment());
    ASSERT_NO_FATAL_FAILURE(RecordBlock());
    const wxString title = m_frame->GetTitle();

    // No to saving lets the choice go on past that question, so the failed load is what stops it.
    m_ui_script.answer = ESaveAnswer::No;
    m_ui.messages.clear();
    m_log.messages.clear();
    // Declared after the first choice and the recording, so it catches the dialogs of the second
    // choice alone.
    CExperimentDialogAnswers boxes;
    ASSERT_NO_FATAL_FAILURE(Choose("Bad"));
    ASSERT_EQ(boxes.messages.size(), 1u) << "the user is told, in one message box";
    // The message names the variant that failed, not the file the user picked.
    EXPECT_TRUE(boxes.messages.front().Contains(wxString::FromUTF8(Path("Bad/Bad_QVMU.kymset"))))
        << boxes.messages.front();
    EXPECT_EQ(Module().GetBlockList().size(), 1u) << "the recording is still there";
    EXPECT_EQ(m_frame->GetSettingsPath(), wxString::FromUTF8(Path("G/Good_QVMU.kymset")));
    EXPECT_EQ(m_frame->GetLastChosenSetting(), wxString::FromUTF8(Path("G/Good.kymset")));
    EXPECT_TRUE(m_frame->IsExperiment());
    EXPECT_NE(MenuTitled(wxT("Experiment")), nullptr);
    EXPECT_TRUE(m_frame->opened.empty()) << "no document of a setting that was not loaded";
    EXPECT_EQ(m_frame->GetTitle(), title);
}

TEST_F(ExperimentRecordingTest, ChoosingWhileUnsavedAsksAndCancelKeepsEverything)
{
    MakeFolder("K", {"Keep.kymset", "Keep.pdf"});
    UseGroup({"K/Keep.kymset"});
    ASSERT_NO_FATAL_FAILURE(RecordBlock());
    Module().SetModifiedFlags(CDataModule::MODIFIED_DOCUMENT);
    m_ui_script.answer = ESaveAnswer::Cancel;
    // Saving the template in SetUp used the same script, so the count is compared with its value
    // just before the choice and not with zero.
    const int asked = m_ui_script.questions;
    ASSERT_NO_FATAL_FAILURE(Choose("Keep"));
    EXPECT_EQ(m_ui_script.questions, asked + 1);
    EXPECT_EQ(Module().GetBlockList().size(), 1u);
    EXPECT_TRUE(m_frame->GetLastChosenSetting().empty());
    EXPECT_TRUE(m_frame->opened.empty());
}

TEST_F(ExperimentRecordingTest, DefaultSettingPutsTheDefaultsInPlaceOfTheChosenOnes)
{
    // Every setting here was saved at 1000 samples per second; the default is 100.
    MakeFolder("R", {"Rate.kymset"});
    UseGroup({"R/Rate.kymset"});
    ASSERT_NO_FATAL_FAILURE(Choose("Rate"));
    ASSERT_EQ(Module().GetAcquisitionSettings().m_speed, 1000.0);
    ASSERT_NO_FATAL_FAILURE(RecordBlock());
    Module().SetModifiedFlags(CDataModule::MODIFIED_DOCUMENT);

    // The recording on show is closed only when the user agrees; then unsaved
    // changes are offered for saving, and Cancel there keeps the recording and the
    // chosen settings.
    CExperimentDialogAnswers dialogs;
    // Two questions are answered in two ways: the "Default Setting" box through the modal hook,
    // with Yes, and the offer to save through m_ui_script. That is why a single title is recorded
    // below.
    dialogs.answer = wxID_YES;
    m_ui_script.answer = ESaveAnswer::Cancel;
    Command(11177);
    EXPECT_EQ(dialogs.titles, (std::vector<wxString>{"Default Setting"}));
    EXPECT_EQ(Module().GetAcquisitionSettings().m_speed, 1000.0);
    EXPECT_EQ(Module().GetBlockList().size(), 1u);

    // With No the recording is given up unsaved, and the defaults take the place of the chosen
    // settings.
    m_ui_script.answer = ESaveAnswer::No;
    Command(11177);
    EXPECT_EQ(Module().GetAcquisitionSettings().m_speed, 100.0);
    EXPECT_TRUE(m_frame->GetFilePath().empty());
    EXPECT_TRUE(Module().GetBlockList().empty());
    EXPECT_TRUE(m_frame->GetTitle().StartsWith(_("Untitled") + wxT(" - "))) << m_frame->GetTitle();
    // The defaults are what a saved settings file now holds.
    const fs::path saved = m_dir.Path() / "after.kymset";
    m_ui_script.save_path = wxString::FromUTF8(saved.string());
    // The filter still holds the 1 from SetUp, so this writes a settings file.
    ASSERT_TRUE(m_frame->SaveFileAs(true));
    // A value that is neither the default nor the chosen one is put in first, so the 100 found
    // afterwards must have come from the file.
    Module().GetAcquisitionSettings().m_speed = 555.0;
    m_frame->OpenFile(wxString::FromUTF8(saved.string()));
    EXPECT_EQ(Module().GetAcquisitionSettings().m_speed, 100.0);
}

TEST_F(ExperimentRecordingTest, ResetToFactoryDefaultAsksAndOnYesAsksForARestart)
{
    CFactoryResetUi ui;
    // The document is given a local object. It must get m_ui back before this function ends,
    // because TearDown still works with the document.
    m_doc->SetUi(&ui);
    ASSERT_NO_FATAL_FAILURE(RecordBlock());
    // No comes first, while there is a recording it could wrongly remove. The count in ui.asked
    // runs on over both rounds, so it is 1 and then 2.
    for (const bool yes : {false, true})
    {
        SCOPED_TRACE(yes);
        ui.yes = yes;
        CExperimentDialogAnswers dialogs;
        Command(11073);
        EXPECT_EQ(ui.asked, yes ? 2 : 1);
        if (!yes)
        {
            // The question itself goes through the document's ui and not through a modal dialog,
            // so after No the hook has seen nothing.
            EXPECT_TRUE(dialogs.titles.empty());
            EXPECT_EQ(Module().GetBlockList().size(), 1u) << "No changes nothing";
            continue;
        }
        EXPECT_TRUE(Module().GetBlockList().empty());
        EXPECT_TRUE(m_frame->GetFilePath().empty());
        ASSERT_EQ(dialogs.titles.size(), 1u);
        EXPECT_EQ(dialogs.titles[0], wxString(wxT("Restart")));
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0], wxString(wxT("Please restart the application.")));
    }
    m_doc->SetUi(&m_ui);
}

TEST_F(ExperimentMenuTest, SetConfigurationRebuildsTheSettingsMenuFromTheGroupFile)
{
    MakeFolder("One", {"First.kymset", "Second.kymset"});
    UseGroup({"One/First.kymset"});
    ASSERT_EQ(OfferedSettings().size(), 1u);
    // The pointer is kept for comparison alone. The menu it names may be gone once the command has
    // rebuilt it, so it must not be dereferenced after that.
    wxMenu* old_menu = MenuTitled(wxT("Settings"));
    // The group file changed on disk; the menu follows only when rebuilt.
    test_files::WriteFile(m_lib / "course.kymgrp",
                          "BEGIN_SETTING_GROUP:\r\nCourse^One/First.kymset^\r\nCourse^One/Second.kymset^\r\n"
                          "END_SETTING_GROUP:\r\n");
    const std::string before = m_doc->GetDataModule().GetSettingsGroupPath().utf8_string();
    Command(11074);
    const auto offered = OfferedSettings();
    EXPECT_EQ(offered.size(), 2u);
    EXPECT_TRUE(offered.count("Second"));
    EXPECT_NE(MenuTitled(wxT("Settings")), old_menu);
    EXPECT_EQ(m_doc->GetDataModule().GetSettingsGroupPath().utf8_string(), before);
    // The new menu has to take the old one's place in the bar, at index 4, and not be added at the
    // end.
    EXPECT_EQ(m_frame->GetMenuBar()->GetMenuLabelText(4), wxString(wxT("Settings")));
    EXPECT_TRUE(m_log.messages.empty());

    // A group file that is gone leaves the two commands only.
    fs::remove(m_lib / "course.kymgrp");
    Command(11074);
    EXPECT_TRUE(OfferedSettings().empty());
    wxMenu* menu = MenuTitled(wxT("Settings"));
    ASSERT_NE(menu, nullptr);
    ASSERT_GE(menu->GetMenuItemCount(), 2u);
    EXPECT_EQ(menu->FindItemByPosition(0)->GetItemLabelText(), wxString(wxT("Load Group...")));
    EXPECT_EQ(menu->FindItemByPosition(1)->GetItemLabelText(), wxString(wxT("Default Setting")));
    // Whatever follows the two commands may be separators but no leftover entry of the group.
    for (size_t i = 2; i < menu->GetMenuItemCount(); ++i)
        EXPECT_TRUE(menu->FindItemByPosition(i)->IsSeparator());
}

}  // namespace ExperimentMenuTestFile
