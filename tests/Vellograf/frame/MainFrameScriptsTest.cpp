// The user's scripts as the user meets them: edited in the set-up dialog, listed
// in the Advanced menu, and run from there with their parameters.
#include "Vellograf/document/TempDocumentFixture.h"
#include "support/CapturingLog.h"

#include "datamodule/DataModule.h"
#include "frame/MainFrame.h"
#include "shared/ScriptingSetupDialog.h"

#include "DialogAnswers.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/filepicker.h>
#include <wx/mstream.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace MainFrameScriptsTestFile
{

namespace
{
namespace fs = std::filesystem;

std::string ReadWhenThere(const fs::path& path)
{
    for (int i = 0; i < 600 && !fs::exists(path); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}

class MainFrameScriptsTest : public CTempDocumentFixture
{
protected:
    void SetUp() override
    {
        CTempDocumentFixture::SetUp();
        m_old_log = wxLog::SetActiveTarget(&m_log);
        m_frame = new CMainFrame(nullptr, ID_MAIN_FRAME, PRODUCT_NAME, wxDefaultPosition, wxSize(800, 600),
                                 wxDEFAULT_FRAME_STYLE, m_doc.get());
    }
    void TearDown() override
    {
        m_frame->Destroy();
        wxTheApp->ProcessIdle();
        wxLog::SetActiveTarget(m_old_log);
        CTempDocumentFixture::TearDown();
    }
    void Run(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        m_frame->ProcessWindowEvent(event);
    }
    std::vector<wxString> AdvancedLabels() const
    {
        std::vector<wxString> labels;
        const wxMenu* menu = m_frame->GetMenuBar()->GetMenu(static_cast<size_t>(m_frame->GetAdvancedMenuIndex()));
        // From "Manage Scripts" on, without separators: the analysis items come before it.
        for (const wxMenuItem* item : menu->GetMenuItems())
            if ((!labels.empty() && !item->IsSeparator()) || item->GetId() == ID_MANAGE_SCRIPTS)
                labels.push_back(item->GetItemLabelText());
        return labels;
    }
    CCapturingLog m_log;
    wxLog* m_old_log = nullptr;
    CMainFrame* m_frame = nullptr;
};
}   // namespace

namespace
{
// What the user does in the dialog: a button click, a text typed, a line chosen.
void Press(CScriptingSetupDialog* dialog, int id)
{
    ClickButton(dialog, id);
}
void Choose(CScriptingSetupDialog* dialog, int line)
{
    dialog->GetList()->SetSelection(line);
    wxCommandEvent event(wxEVT_LISTBOX, CScriptingSetupDialog::ID_LIST);
    event.SetEventObject(dialog->GetList());
    event.SetInt(line);
    dialog->GetList()->ProcessWindowEvent(event);
}
void Type(CScriptingSetupDialog* dialog, const wxString& menu, const wxString& program, const wxString& parameters,
          int mode, int points, const wxString& exportFile)
{
    dialog->GetMenuTextCtrl()->SetValue(menu);
    dialog->GetProgramPicker()->SetPath(program);
    dialog->GetParametersCtrl()->SetValue(parameters);
    dialog->GetExportModeCtrl()->SetSelection(mode);
    dialog->GetPointsCtrl()->SetValue(points);
    dialog->GetExportFilePicker()->SetPath(exportFile);
}
std::vector<wxString> Lines(const CScriptingSetupDialog* dialog)
{
    std::vector<wxString> lines;
    for (unsigned i = 0; i < dialog->GetList()->GetCount(); ++i)
        lines.push_back(dialog->GetList()->GetString(i));
    return lines;
}
} // namespace

// Advanced > Manage Scripts opens the real dialog: entries are added, changed,
// moved and deleted with its buttons; OK hands them to the data module, the menu
// lists them, and the preference file gives them back with every "^" in place.
TEST_F(MainFrameScriptsTest, ManageScriptsDialogAddsChangesMovesAndDeletesEntries)
{
    ScriptingInfo kept;
    kept.m_menuText = wxT("Plot");
    kept.m_programPath = wxT("/usr/bin/plot");
    kept.m_exportMode = 2;
    kept.m_numPoints = 10;
    kept.m_reservedPath = wxT("/kept/as/read");
    kept.m_exportFilePath = wxT("/data/out.txt");
    m_doc->GetDataModule().SetScripts({kept});

    CDialogAnswers answers;
    std::vector<wxString> shownAtOpening, afterAdd, afterUp, afterDelete;
    wxString title, modeShown;
    answers.answers.push_back([&](wxDialog* shown) {
        auto* dialog = dynamic_cast<CScriptingSetupDialog*>(shown);
        if (!dialog)
            return static_cast<int>(wxID_CANCEL);
        title = dialog->GetTitle();
        shownAtOpening = Lines(dialog);
        modeShown = dialog->GetExportModeCtrl()->GetValue();
        // New clears the fields; Add appends what was typed.
        Press(dialog, CScriptingSetupDialog::ID_NEW);
        EXPECT_TRUE(dialog->GetMenuTextCtrl()->GetValue().empty());
        EXPECT_EQ(dialog->GetPointsCtrl()->GetValue(), 1);
        Type(dialog, wxT("Fit ^ peaks"), wxT("/bin/true"), wxT("--tag a^b \"two words\""), 3, 25, wxT("/data/s.mat"));
        Press(dialog, CScriptingSetupDialog::ID_ADD);
        Press(dialog, CScriptingSetupDialog::ID_NEW);
        Type(dialog, wxT("Doomed"), wxEmptyString, wxEmptyString, 0, 1, wxEmptyString);
        Press(dialog, CScriptingSetupDialog::ID_ADD);
        afterAdd = Lines(dialog);
        // Typing alone changes nothing; Update stores it into the chosen entry.
        Choose(dialog, 0);
        EXPECT_EQ(dialog->GetMenuTextCtrl()->GetValue(), wxT("Plot"));
        dialog->GetPointsCtrl()->SetValue(12);
        Choose(dialog, 1);
        Choose(dialog, 0);
        EXPECT_EQ(dialog->GetPointsCtrl()->GetValue(), 10);
        dialog->GetPointsCtrl()->SetValue(12);
        Press(dialog, CScriptingSetupDialog::ID_UPDATE);
        // Up stores and moves "Fit ^ peaks" before "Plot"; Up on the first changes no order.
        Choose(dialog, 1);
        Press(dialog, CScriptingSetupDialog::ID_UP);
        Press(dialog, CScriptingSetupDialog::ID_UP);
        afterUp = Lines(dialog);
        EXPECT_EQ(dialog->GetList()->GetSelection(), 0);
        // Delete asks; No keeps the entry, Yes removes it.
        Choose(dialog, 2);
        Press(dialog, CScriptingSetupDialog::ID_DELETE);
        Press(dialog, CScriptingSetupDialog::ID_DELETE);
        afterDelete = Lines(dialog);
        return static_cast<int>(wxID_OK);
    });
    answers.answers.push_back(CDialogAnswers::Reply(wxID_NO));
    answers.answers.push_back(CDialogAnswers::Reply(wxID_YES));
    Run(ID_MANAGE_SCRIPTS);

    ASSERT_TRUE(answers.answers.empty());
    EXPECT_EQ(title, wxT("Scripting Setup Dialog"));
    EXPECT_EQ(shownAtOpening, (std::vector<wxString>{wxT("Plot")}));
    EXPECT_EQ(modeShown, wxT("Export Mean Value of"));
    EXPECT_EQ(afterAdd, (std::vector<wxString>{wxT("Plot"), wxT("Fit ^ peaks"), wxT("Doomed")}));
    EXPECT_EQ(afterUp, (std::vector<wxString>{wxT("Fit ^ peaks"), wxT("Plot"), wxT("Doomed")}));
    EXPECT_EQ(afterDelete, (std::vector<wxString>{wxT("Fit ^ peaks"), wxT("Plot")}));
    ASSERT_EQ(answers.messages.size(), 2u);
    EXPECT_EQ(answers.messages[0], wxT("Are you sure you want to delete Doomed?"));
    EXPECT_EQ(answers.titles[1], wxT("Delete Script"));

    ScriptingInfo fit;
    fit.m_menuText = wxT("Fit ^ peaks");
    fit.m_programPath = wxT("/bin/true");
    fit.m_parameters = wxT("--tag a^b \"two words\"");
    fit.m_exportMode = 3;
    fit.m_numPoints = 25;
    fit.m_exportFilePath = wxT("/data/s.mat");
    ScriptingInfo plot = kept;
    plot.m_numPoints = 12;
    const std::vector<ScriptingInfo> expected{fit, plot};
    EXPECT_EQ(m_doc->GetDataModule().GetScripts(), expected);
    EXPECT_EQ(AdvancedLabels(), (std::vector<wxString>{wxT("Manage Scripts"), wxT("Fit ^ peaks"), wxT("Plot")}));

    // Stored and read back: no field shifted, the reserved path kept.
    wxMemoryOutputStream out;
    ASSERT_EQ(m_doc->GetDataModule().WritePrefFile(out), 0);
    std::string text(out.GetOutputStreamBuffer()->GetBufferSize(), '\0');
    out.CopyTo(text.data(), text.size());
    CDataModule back;
    wxMemoryInputStream in(text.data(), text.size());
    ASSERT_EQ(back.ReadPrefFile(in), 0);
    EXPECT_EQ(back.GetScripts(), expected);

    // The program gets its parameters as separate arguments, the caret untouched,
    // then the exported file; no shell is involved.
    wxString folder;
    EXPECT_EQ(CDataModule::BuildScriptArguments(back.GetScripts()[0], 1, folder),
              (std::vector<wxString>{wxT("/bin/true"), wxT("--tag"), wxT("a^b"), wxT("two words"), wxT("/data/s.mat")}));
    EXPECT_EQ(folder, wxT("/data"));

    // Cancel hands nothing back.
    answers.answers.push_back([](wxDialog* shown) {
        if (auto* dialog = dynamic_cast<CScriptingSetupDialog*>(shown))
            ClickButton(dialog, CScriptingSetupDialog::ID_ADD);
        return static_cast<int>(wxID_CANCEL);
    });
    Run(ID_MANAGE_SCRIPTS);
    EXPECT_EQ(m_doc->GetDataModule().GetScripts(), expected);
}

// The frame has 101 script ids (13496 to 13596); the dialog refuses a 102nd entry
// with a message rather than give it the id of another command.
TEST_F(MainFrameScriptsTest, TheDialogRefusesMoreEntriesThanTheMenuHasCommands)
{
    std::vector<ScriptingInfo> full(ScriptingInfo::MAX_ENTRIES);
    for (size_t i = 0; i < full.size(); ++i)
        full[i].m_menuText = wxString::Format("S%zu", i);
    m_doc->GetDataModule().SetScripts(full);
    CDialogAnswers answers;
    answers.answers.push_back([](wxDialog* shown) {
        if (auto* dialog = dynamic_cast<CScriptingSetupDialog*>(shown))
            ClickButton(dialog, CScriptingSetupDialog::ID_ADD);
        return static_cast<int>(wxID_OK);
    });
    answers.answers.push_back(CDialogAnswers::Reply(wxID_OK));
    Run(ID_MANAGE_SCRIPTS);
    ASSERT_EQ(answers.messages.size(), 1u);
    EXPECT_TRUE(answers.messages[0].Contains(wxT("at most 101"))) << answers.messages[0];
    EXPECT_EQ(m_doc->GetDataModule().GetScripts().size(), 101u);
    const std::vector<wxString> labels = AdvancedLabels();
    ASSERT_EQ(labels.size(), 102u);
    EXPECT_EQ(labels.back(), wxT("S100"));
    const wxMenu* menu = m_frame->GetMenuBar()->GetMenu(static_cast<size_t>(m_frame->GetAdvancedMenuIndex()));
    EXPECT_EQ(menu->FindItemByPosition(menu->GetMenuItemCount() - 1)->GetId(), 13596);
}

TEST_F(MainFrameScriptsTest, ManageScriptsRebuildsTheAdvancedMenuAndAnEntryRunsItsProgram)
{
    const fs::path folder = m_dir.Path() / "scripts";
    fs::create_directories(folder);
    const fs::path program = folder / "record-args";
    std::ofstream(program) << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > args.txt\n";
    chmod(program.c_str(), 0755);

    ScriptingInfo entry;
    entry.m_menuText = wxT("Args & all");
    entry.m_programPath = wxString::FromUTF8(program.string());
    entry.m_parameters = wxT("-x \"a b\" $(touch gotcha)");
    entry.m_exportFilePath = wxString::FromUTF8((folder / "out.txt").string());
    bool cancel = false;
    m_doc->SetScriptEditor([&](std::vector<ScriptingInfo>& scripts) {
        if (cancel)
            return false;
        scripts = {entry};
        return true;
    });
    Run(ID_MANAGE_SCRIPTS);
    EXPECT_EQ(AdvancedLabels(), (std::vector<wxString>{wxT("Manage Scripts"), wxT("Args & all")}));
    cancel = true;
    Run(ID_MANAGE_SCRIPTS);   // cancelled: the entries stay, the menu is rebuilt
    EXPECT_EQ(AdvancedLabels(), (std::vector<wxString>{wxT("Manage Scripts"), wxT("Args & all")}));

    Run(ID_FIRST_SCRIPT);
    EXPECT_EQ(ReadWhenThere(folder / "args.txt"), "[-x][a b][$(touch][gotcha)]");
    EXPECT_FALSE(fs::exists(folder / "gotcha"));
    EXPECT_TRUE(m_log.messages.empty());

    // An entry beyond the list does nothing; a program that is gone is said.
    Run(ID_FIRST_SCRIPT + 5);
    EXPECT_TRUE(m_log.messages.empty());
    fs::remove(program);
    Run(ID_FIRST_SCRIPT);
    ASSERT_EQ(m_log.messages.size(), 1u);
    EXPECT_TRUE(m_log.messages[0].Contains(wxT("could not be started")));
}

}  // namespace MainFrameScriptsTestFile
