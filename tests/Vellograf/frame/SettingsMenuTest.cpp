// The settings menu and the document properties command in the real frame over
// a document in a temporary working folder, with a settings library in a
// temporary installation folder and the file dialogs answered by the test.
#include "frame/MainFrame.h"
#include "frame/SettingsMenu.h"
#include "mainwin/ProMainWindow.h"

#include "Vellograf/document/TempDocumentFixture.h"
#include "ScriptedFileUi.h"
#include "datamodule/DataModule.h"
#include "foundation/Folders.h"
#include "document/DocPropDlg.h"
#include "shared/DocSettingPanel.h"
#include "support/FileBytes.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <memory>

namespace SettingsMenuTestFile
{

namespace fs = std::filesystem;

namespace
{
// The frame under test sits on the fixture's document, with a temporary installation folder
// standing in for the real one and file dialogs answered by m_ui_script. Tests act through Command
// and then read the menu, the module or the window.
class SettingsMenuTest : public CTempDocumentFixture
{
protected:
    void SetUp() override
    {
        CTempDocumentFixture::SetUp();
        // Noted before the frame is built, so the Load Group test compares the chooser's folder
        // with the one in force at the start.
        m_start_folder = wxGetCwd();
        m_install = m_dir.Path() / "install";
        // Creates "install" and "Lib" on the way; the tests write their group files into Lib and
        // the settings into Heart.
        fs::create_directories(m_install / "Lib" / "Heart");
        // In place before the frame is constructed, so whatever the frame looks up under the
        // installation folder from then on is found in the temporary one.
        m_guard = std::make_unique<CScopedInstallationFolder>(wxString::FromUTF8(m_install.string()));
        m_frame = new CMainFrame(nullptr, ID_MAIN_FRAME, PRODUCT_NAME, wxDefaultPosition, wxSize(800, 600),
                                 wxDEFAULT_FRAME_STYLE, m_doc.get());
        m_frame->SetFileCommandUi(&m_ui_script);
    }
    void TearDown() override
    {
        // Destroy only schedules a top-level window for deletion, hence the check that a test has
        // not already done so.
        if (m_frame && !wxTheApp->IsScheduledForDestruction(m_frame))
            m_frame->Destroy();
        // The idle pass deletes the scheduled frame. It has to happen here, while the document,
        // the script and the folder override that the frame was given still exist.
        wxTheApp->ProcessIdle();
        m_frame = nullptr;
        m_guard.reset();
        CTempDocumentFixture::TearDown();
    }
    void Command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(m_frame);
        // Handlers run before this returns, so a test can check the outcome on its next line.
        m_frame->ProcessWindowEvent(event);
    }
    // Looked up afresh on each call, since an update may rebuild the menu; null if the bar has no
    // such title.
    wxMenu* SettingsMenu()
    {
        wxMenuBar* bar = m_frame->GetMenuBar();
        const int index = bar->FindMenu(wxT("Settings"));
        return index == wxNOT_FOUND ? nullptr : bar->GetMenu(static_cast<size_t>(index));
    }
    wxString InInstall(const std::string& rel) const { return wxString::FromUTF8((m_install / rel).string()); }
    // A real settings file, saved by the frame's Save As.
    void SaveSettingsAs(const wxString& path)
    {
        m_ui_script.save_path = path;
        m_ui_script.save_filter = 1;
        ASSERT_TRUE(m_frame->SaveFileAs(true));
        ASSERT_TRUE(wxFileName::FileExists(path));
    }

    fs::path m_install;
    wxString m_start_folder;
    std::unique_ptr<CScopedInstallationFolder> m_guard;
    CScriptedFileUi m_ui_script;
    // Not owned by a smart pointer: the toolkit deletes the window after Destroy.
    CMainFrame* m_frame = nullptr;
};
}

TEST(SettingMarkers, DiscsOfTheFourColours)
{
    const struct
    {
        int icon;
        unsigned char r, g, b;
    } cases[] = {{1, 0x00, 0xFF, 0x00}, {2, 0xFF, 0xFF, 0x00}, {3, 0xFF, 0xB6, 0x0A}, {4, 0xFF, 0x00, 0x00}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.icon);
        const wxBitmap bitmap = SettingMarkerBitmap(c.icon);
        ASSERT_TRUE(bitmap.IsOk());
        wxImage image = bitmap.ConvertToImage();
        ASSERT_EQ(image.GetSize(), wxSize(16, 16));
        ASSERT_TRUE(image.HasAlpha());
        // Pixel (8, 9) lies well inside the disc, away from the rim, where the shading may differ
        // from the nominal colour.
        EXPECT_EQ(image.GetRed(8, 9), c.r);
        EXPECT_EQ(image.GetGreen(8, 9), c.g);
        EXPECT_EQ(image.GetBlue(8, 9), c.b);
        // Rows 2 and 13 are 8 wide, rows 3 and 12 10 wide, rows 4 to 11 12 wide, centred.
        const int widths[16] = {0, 0, 8, 10, 12, 12, 12, 12, 12, 12, 12, 12, 10, 8, 0, 0};
        for (int y = 0; y < 16; ++y)
        {
            int opaque = 0;
            // Counts only fully opaque pixels, so a half-transparent edge would make the row too
            // narrow.
            for (int x = 0; x < 16; ++x)
                opaque += image.GetAlpha(x, y) == 255;
            EXPECT_EQ(opaque, widths[y]) << "row " << y;
            // Empty rows have no left edge; the formula would ask for an opaque pixel at column 8.
            if (widths[y])
            {
                // The left edge fixes the position that the count leaves open: a row 12 wide
                // starts at column 8 - 6 = 2, and column 1 must be fully clear.
                EXPECT_EQ(image.GetAlpha(8 - widths[y] / 2, y), 255);
                EXPECT_EQ(image.GetAlpha(8 - widths[y] / 2 - 1, y), 0);
            }
        }
    }
    // The orange disc is shaded from its rim inwards.
    const wxImage orange = SettingMarkerBitmap(3).ConvertToImage();
    // Column 2 is the leftmost of row 8; its green is 0x80 against 0xB6 in the middle.
    EXPECT_EQ(orange.GetGreen(2, 8), 0x80);
    // Numbers just outside 1 to 4, and a negative one, give an invalid bitmap.
    for (int icon : {0, 5, -1})
        EXPECT_FALSE(SettingMarkerBitmap(icon).IsOk()) << icon;
}

TEST_F(SettingsMenuTest, TheGroupsSettingsAreInTheMenuAndOpenFromIt)
{
    const wxString ecg = InInstall("Lib/Heart/ecg.kymset");
    // Saved before the menu is updated, because the automatic group is built from the files found
    // in the folders: Heart becomes a submenu and ecg.kymset its item.
    SaveSettingsAs(ecg);
    test_files::WriteFile(m_install / "Lib" / "lab.kymgrp", "CREATE_AUTO_GROUP_FROM_FOLDER\r\n");
    test_files::WriteFile(m_install / "Lib" / "lab.kymaim", "ecg\tElectrocardiogram\t1\r\n");
    // A relative path, resolved against the installation folder.
    Module().SetSettingsGroupPath(wxT("Lib/lab.kymgrp"));
    m_frame->UpdateSettingsMenu();

    wxMenu* menu = SettingsMenu();
    ASSERT_NE(menu, nullptr);
    // Two fixed commands, a separator and the one folder.
    ASSERT_EQ(menu->GetMenuItemCount(), 4u);
    EXPECT_EQ(menu->FindItemByPosition(0)->GetId(), 11178);
    EXPECT_EQ(menu->FindItemByPosition(0)->GetItemLabelText(), wxString(wxT("Load Group...")));
    EXPECT_EQ(menu->FindItemByPosition(1)->GetId(), 11177);
    EXPECT_EQ(menu->FindItemByPosition(1)->GetItemLabelText(), wxString(wxT("Default Setting")));
    EXPECT_TRUE(menu->FindItemByPosition(2)->IsSeparator());
    wxMenuItem* heart = menu->FindItemByPosition(3);
    EXPECT_EQ(heart->GetItemLabelText(), wxString(wxT("Heart")));
    ASSERT_TRUE(heart->IsSubMenu());
    ASSERT_EQ(heart->GetSubMenu()->GetMenuItemCount(), 1u);
    wxMenuItem* item = heart->GetSubMenu()->FindItemByPosition(0);
    EXPECT_EQ(item->GetId(), 11973);
    EXPECT_EQ(item->GetItemLabelText(), wxString(wxT("ecg")));
    EXPECT_EQ(item->GetHelp(), wxString(wxT("Electrocardiogram")));
    EXPECT_TRUE(item->GetBitmap().IsOk());

    Command(11973);
    EXPECT_EQ(m_frame->GetSettingsPath(), ecg);
}

TEST_F(SettingsMenuTest, LoadGroupTakesOnlyGroupFiles)
{
    // An explicit group this time: the text before the first caret becomes the submenu's title,
    // whatever the folder is called.
    test_files::WriteFile(m_install / "Lib" / "other.kymgrp",
                          "BEGIN_SETTING_GROUP:\r\nMine^Heart/x.kymset^\r\nEND_SETTING_GROUP:\r\n");
    // Only listed in the menu and not opened here, so its content need not be real settings.
    test_files::WriteFile(m_install / "Lib" / "Heart" / "x.kymset", "x");
    const wxString before = Module().GetSettingsGroupPath();
    // The refused choices come first: both are compared with the path read before the loop, which
    // the accepted one replaces.
    const struct
    {
        wxString chosen;
        bool taken;
    } cases[] = {{wxString(), false}, {InInstall("Lib/notes.txt"), false}, {InInstall("Lib/other.kymgrp"), true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.chosen);
        m_ui_script.open_path = c.chosen;
        Command(11178);
        EXPECT_EQ(Module().GetSettingsGroupPath(), c.taken ? c.chosen : before);
    }
    // No UpdateSettingsMenu call here: loading the group has to refresh the menu by itself.
    wxMenu* menu = SettingsMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetMenuItemCount(), 4u);
    EXPECT_EQ(menu->FindItemByPosition(3)->GetItemLabelText(), wxString(wxT("Mine")));
    // The chooser starts in the folder the program was started in and offers group files.
    EXPECT_EQ(m_ui_script.open_folder, m_start_folder);
    EXPECT_EQ(m_ui_script.open_filter, wxString(wxT("Settings Group (*.kymgrp)|*.kymgrp")));
}

// The default settings start an empty file and put away the online result
// bars (PV loop and OSB); the blood-pressure bars stay.
TEST_F(SettingsMenuTest, DefaultSettingStartsAnEmptyFile)
{
    CProMainWindow* window = m_frame->GetProMainWindow();
    Command(11045);   // PV loop
    Command(11058);   // OSB
    Command(11047);   // blood pressure 2
    // Without these the checks for hidden bars below would pass even if the commands had never
    // shown them.
    ASSERT_TRUE(window->IsPVLoopPanelShown());
    ASSERT_TRUE(window->IsOSBPanelShown());
    m_ui_script.answer = ESaveAnswer::No;
    Command(11177);
    EXPECT_TRUE(m_frame->GetFilePath().empty());
    EXPECT_TRUE(Module().GetBlockList().empty());
    // Fetched again, so the checks look at the frame's present main window even if the command
    // replaced it.
    window = m_frame->GetProMainWindow();
    EXPECT_FALSE(window->IsPVLoopPanelShown());
    EXPECT_FALSE(window->GetPVLoopBar()->IsShown());
    EXPECT_FALSE(window->IsOSBPanelShown());
    EXPECT_FALSE(window->GetOSBBar()->IsShown());
    // An exact match: the bar switched on by 11047 is still flagged and no other is.
    EXPECT_EQ(window->GetToolBarsVisibility(), 0x2);
}

TEST_F(SettingsMenuTest, DocumentPropertiesOkWritesBackCancelChangesNothing)
{
    // Difficulty is left at its default, which is the 3 expected after Cancel.
    CSettingInfo info;
    info.SetAuthor(wxT("Ann"));
    info.SetAim(wxT("Aim\n"));
    Module().SetSettingInfo(info);
    struct Case
    {
        int button;
        const wchar_t* author;
        int difficulty;
    };
    // Both rounds enter the same values and differ only in the button. Cancel goes first, while
    // the document still holds Ann and 3.
    const Case cases[] = {{wxID_CANCEL, L"Ann", 3}, {wxID_OK, L"Bea", 9}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.button);
        bool seen = false;
        // Queued beforehand because the command blocks in the dialog's modal loop; that loop then
        // runs this call.
        wxTheApp->CallAfter([&] {
            auto* dialog = wxDynamicCast(wxWindow::FindWindowById(CDocPropDlg::ID_DIALOG), CDocPropDlg);
            if (!dialog)
                return;
            seen = dialog->IsModal();
            dialog->m_general_panel->m_author_text->ChangeValue(wxT("Bea"));
            dialog->m_general_panel->m_difficulty_spin->SetValue(9);
            wxCommandEvent click(wxEVT_BUTTON, c.button);
            click.SetEventObject(dialog->FindWindow(c.button));
            // A command event travels up from the button to the dialog, which closes as it would
            // on a real click and lets Command return.
            dialog->FindWindow(c.button)->GetEventHandler()->ProcessEvent(click);
        });
        Command(11078);
        // Proves that the dialog was found and was modal; otherwise the Cancel round would pass
        // without any dialog.
        EXPECT_TRUE(seen);
        const CSettingInfo now = Module().GetSettingInfo();
        EXPECT_EQ(now.GetAuthor(), wxString(c.author));
        EXPECT_EQ(now.GetDifficulty(), c.difficulty);
        // The aim was not edited, so its trailing line break has to survive the trip through the
        // dialog on OK.
        EXPECT_EQ(now.GetAim(), wxString(wxT("Aim\n")));
    }
}

}  // namespace SettingsMenuTestFile
