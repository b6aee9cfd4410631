// The settings menu (settings library, default setting) and the document
// properties command.
#include "frame/MainFrame.h"
#include "frame/AppBlockEditHost.h"

#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "foundation/DiagnosticLog.h"
#include "foundation/SharedConstants.h"
#include "mainwin/ProMainWindow.h"
#include "document/DocPropDlg.h"

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>

void CMainFrame::UpdateSettingsMenu()
{
    WriteDiagnosticLog(wxT("CMainFrame::UpdateSettingsMenu \t"));
    wxMenuBar* bar = GetMenuBar();
    if (!bar || !m_doc)
        return;
    CDataModule& data = m_doc->GetDataModule();
    const int index = bar->FindMenu(GetMenuTitle(EMenu::Settings));
    WriteDiagnosticLog(wxString::Format(wxT("CMainFrame::UpdateSettingsMenu ReplaceMenu : %d\n"),
                                      index == wxNOT_FOUND ? 4 : index));
    WriteDiagnosticLog(data.GetSettingsGroupPath() + wxT(" \n"));
    wxString code;
    wxString family;
    data.GetHardwareCode(code, family);
    m_setting_group->LoadFile(data.GetSettingsGroupPath(), code);
    WriteDiagnosticLog(wxT("CMainFrame::UpdateSettingsMenu GetMenu \n"));
    wxMenu* menu = m_setting_group->GetMenu(data.GetHardwareType());
    if (index != wxNOT_FOUND)
        delete bar->Replace(static_cast<size_t>(index), menu, GetMenuTitle(EMenu::Settings));
    else
        bar->Insert(4, menu, GetMenuTitle(EMenu::Settings));
    m_settings_menu = menu;
    WriteDiagnosticLog(wxT("CMainFrame::UpdateSettingsMenu Exit \n"));
}

// The chosen setting is loaded in the variant made for the connected recorder
// (or its family) when there is one; that variant makes it an experiment with
// its own menu. A setting that does not load changes nothing.
void CMainFrame::OnSelectSetting(wxCommandEvent& event)
{
    if (!m_doc)
        return;
    if (IsAcquiring())
    {
        wxLogMessage(_("Please stop the recording first."));
        return;
    }
    if (!SaveIfModified(false))
        return;
    const wxString listed = m_setting_group->GetSettingPath(event.GetId() - ID_SETTINGS_FIRST_FILE);
    if (listed.empty())
        return;
    WriteDiagnosticLog(wxString::Format(wxT("CProMainWindow::OnSelectSetting() :%s\n"), listed));
    // The group hands out checked absolute paths inside its library; a relative
    // one is taken against the group's folder all the same.
    wxFileName chosen(listed);
    if (chosen.IsRelative())
        chosen.MakeAbsolute(wxFileName(m_setting_group->GetFilePath()).GetPath());
    chosen.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    const wxString folder = chosen.GetPath();
    const wxString name = chosen.GetName();
    SwitchtoMainWindow();

    wxString code;
    wxString family;
    m_doc->GetDataModule().GetHardwareCode(code, family);
    const auto variant = [&](const wxString& suffix) {
        wxFileName file = chosen;
        file.SetName(name + wxT("_") + suffix);
        return file;
    };
    wxString load = chosen.GetFullPath();
    wxString setup_prefix;
    wxString alternate_setup;
    bool experiment = false;
    if (!code.empty() && variant(code).FileExists())
    {
        load = variant(code).GetFullPath();
        setup_prefix = name + wxT("_Setup") + code;
        experiment = true;
    }
    else if (!family.empty() && variant(family).FileExists())
    {
        load = variant(family).GetFullPath();
        setup_prefix = name + wxT("_Setup") + family;
        experiment = true;
        wxLogMessage(_("Unable to find the settings for the current Hardware,\n choosing the settings for the closest "
                       "alternate hardware."));
    }
    if (!family.empty())
        alternate_setup = name + wxT("_Setup") + family + wxT(".pdf");

    if (!wxFileName::FileExists(load))
    {
        wxLogMessage(_("The settings file %s was not found."), load);
        return;
    }
    int loaded = 0;
    wxString reason;
    {
        CVgfDocument::CCallerReports said_here(*m_doc);
        loaded = m_doc->LoadFile(load, nullptr, true, false);
        reason = m_doc->GetLastFileError();
    }
    if (loaded != 0)
    {
        // The document kept what was open; what was wrong is said once.
        ShowFileRefused(load, loaded, reason, _("Open File"));
        return;
    }
    LoadDocumentJournal();
    m_experiment = experiment;
    m_last_chosen_setting = chosen.GetFullPath();
    m_settings_name = load;
    m_settings_path = load;

    if (experiment)
    {
        const bool found = OpenSettingDocuments(folder, [&](const wxString& file) {
                               return file.StartsWith(setup_prefix);
                           }) > 0;
        // Else the family's set-up sheet, by its whole name.
        if (!found && !alternate_setup.empty())
            OpenSettingDocuments(folder, [&](const wxString& file) { return file == alternate_setup; });
    }
    else
    {
        // The documents named like the setting: Exp1.pdf, Exp1.notes.txt, ...
        const wxString own = chosen.GetFullName();
        OpenSettingDocuments(folder, [&](const wxString& file) {
            return file != own && file.BeforeFirst(wxT('.')) == name;
        });
    }
    // A later Save asks for a name instead of overwriting the setting.
    m_file_path.clear();
    OnFileChanged();
}

void CMainFrame::OnLoadSettingsGroup(wxCommandEvent&)
{
    WriteDiagnosticLog(wxT("CMainFrame::OnLoadSettingsGroup enter: "));
    if (!m_doc)
        return;
    const wxString path = FileUi().ChooseFileToOpen(this, m_start_folder, SETTINGS_GROUP_FILE_FILTER);
    if (path.empty())
        return;
    if (wxFileName(path).GetExt().Contains(wxT("kymgrp")))
    {
        m_doc->GetDataModule().SetSettingsGroupPath(path);
        UpdateSettingsMenu();
    }
    WriteDiagnosticLog(path + wxT(" : \n"));
}

// The default settings come with a new, empty document: a recording on show would
// vanish from the window, so the user agrees first (unsaved changes are offered for
// saving after that, as before any new document).
void CMainFrame::OnDefaultSetting(wxCommandEvent&)
{
    if (m_doc && m_block_edit_host && !IsAcquiring() && !m_doc->GetDataModule().GetBlockList().empty() &&
        !m_block_edit_host->Confirm(_("The default settings start a new, empty document: the recording shown now "
                                      "is closed.\n\nClose the recording and load the default settings?"),
                                    _("Default Setting")))
        return;
    StartDefaultSettingsFile();
}

bool CMainFrame::StartDefaultSettingsFile()
{
    WriteDiagnosticLog(wxT("CMainFrame::OnDefaultSetting enter: \n"));
    if (!m_doc)
        return false;
    if (IsAcquiring())
    {
        wxLogMessage(_("Please stop the recording first."));
        return false;
    }
    SwitchtoMainWindow();
    // Unsaved recordings are offered for saving before the document is reset.
    if (!SaveIfModified(false))
        return false;
    if (m_xy_panel)
        ShowXYPane(false);
    if (m_pro_main_window)
        m_pro_main_window->HideOnlineBars();
    if (m_doc->CreateDefaultSettings() != 0)
        return false;
    OpenNewFile(true);
    return true;
}

void CMainFrame::OnSetConfiguration(wxCommandEvent&)
{
    if (!m_doc)
        return;
    m_doc->SetConfiguration();
    UpdateSettingsMenu();
}

void CMainFrame::OnResetFactoryDefault(wxCommandEvent&)
{
    if (!m_doc || !m_doc->SetFactoryDefaults())
        return;
    m_doc->Initialize();
    m_doc->CreateDefaultSettings();
    OpenNewFile(false);
    wxMessageBox(_("Please restart the application."), _("Restart"), wxOK, this);
}

void CMainFrame::OnDocumentProperties(wxCommandEvent&)
{
    if (!m_doc)
        return;
    CDocPropDlg dialog(this, CDocPropDlg::ID_DIALOG, _("Document Properties"), wxDefaultPosition, wxSize(600, 500),
                       CDocPropDlg::DEFAULT_STYLE, m_doc);
    if (dialog.ShowModal() == wxID_OK)
        m_doc->GetDataModule().SetSettingInfo(dialog.GetSettingInfo());
}
