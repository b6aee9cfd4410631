// The user's scripts as the user meets them: edited in the set-up dialog, listed
// in the Advanced menu, and run from there with their parameters.
#include "Vellograf/document/TempDocumentFixture.h"
#include "support/CapturingLog.h"

#include "datamodule/DataModule.h"
#include "frame/MainFrame.h"
#include "shared/ScriptingSetupDialog.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/choice.h>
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

TEST_F(MainFrameScriptsTest, DialogEditsTheEntriesTheUserTypesAndKeepsTheOthers)
{
    CScriptingSetupDialog dialog(m_frame, 10000, wxT("Scripting Setup Dialog"), wxDefaultPosition, wxSize(400, 300),
                                 wxDEFAULT_DIALOG_STYLE);
    CDataModule::ScriptInfo first;
    first.menu_text = wxT("Plot");
    first.program_path = wxT("/usr/bin/plot");
    first.export_mode = 2;
    first.export_points = 10;
    first.export_file = wxT("/data/out.txt");
    dialog.SetScripts({first});
    EXPECT_EQ(dialog.GetMenuTextCtrl()->GetValue(), wxT("Plot"));
    EXPECT_EQ(dialog.GetExportModeCtrl()->GetStringSelection(), wxT("Export Mean Value of"));

    dialog.AddEntry();
    dialog.GetMenuTextCtrl()->SetValue(wxT("Stats & more"));
    dialog.GetProgramCtrl()->SetValue(wxT("/opt/stats/run"));
    dialog.GetParametersCtrl()->SetValue(wxT("--fast \"two words\""));
    dialog.GetExportModeCtrl()->SetSelection(3);
    dialog.GetPointsCtrl()->SetValue(25);
    dialog.GetExportFileCtrl()->SetValue(wxT("/data/s.mat"));
    EXPECT_EQ(dialog.GetList()->GetString(1), wxT("Stats & more"));

    dialog.SelectEntry(0);   // moving away keeps what was typed
    std::vector<CDataModule::ScriptInfo> edited = dialog.GetScripts();
    ASSERT_EQ(edited.size(), 2u);
    EXPECT_EQ(edited[0], first);
    EXPECT_EQ(edited[1].menu_text, wxT("Stats & more"));
    EXPECT_EQ(edited[1].program_path, wxT("/opt/stats/run"));
    EXPECT_EQ(edited[1].program_args, wxT("--fast \"two words\""));
    EXPECT_EQ(edited[1].export_mode, 3);
    EXPECT_EQ(edited[1].export_points, 25);
    EXPECT_EQ(edited[1].export_file, wxT("/data/s.mat"));

    dialog.RemoveEntry();
    edited = dialog.GetScripts();
    ASSERT_EQ(edited.size(), 1u);
    EXPECT_EQ(edited[0].menu_text, wxT("Stats & more"));
}

TEST_F(MainFrameScriptsTest, ManageScriptsRebuildsTheAdvancedMenuAndAnEntryRunsItsProgram)
{
    const fs::path folder = m_dir.Path() / "scripts";
    fs::create_directories(folder);
    const fs::path program = folder / "record-args";
    std::ofstream(program) << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > args.txt\n";
    chmod(program.c_str(), 0755);

    CDataModule::ScriptInfo entry;
    entry.menu_text = wxT("Args & all");
    entry.program_path = wxString::FromUTF8(program.string());
    entry.program_args = wxT("-x \"a b\" $(touch gotcha)");
    entry.export_file = wxString::FromUTF8((folder / "out.txt").string());
    bool cancel = false;
    m_doc->SetScriptEditor([&](std::vector<CDataModule::ScriptInfo>& scripts) {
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
