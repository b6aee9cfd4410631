// The settings menu (settings library, default setting) and the document
// properties command.
#include "frame/MainFrame.h"

#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "foundation/SharedConstants.h"
#include "shared/DocPropDlg.h"

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/menu.h>

void CMainFrame::UpdateSettingsMenu()
{
    wxMenuBar* bar = GetMenuBar();
    if (!bar || !m_doc)
        return;
    CDataModule& data = m_doc->GetDataModule();
    wxString code;
    wxString family;
    data.GetHardwareCode(code, family);
    m_setting_group->LoadFile(data.GetSettingsGroupPath(), code);
    wxMenu* menu = m_setting_group->GetMenu(data.GetHardwareType());
    const int index = bar->FindMenu(_("Settings"));
    if (index != wxNOT_FOUND)
        delete bar->Replace(static_cast<size_t>(index), menu, _("Settings"));
    else
        bar->Insert(4, menu, _("Settings"));
    m_settings_menu = menu;
}

void CMainFrame::OnSelectSetting(wxCommandEvent& event)
{
    if (!m_doc || IsAcquiring())
        return;
    wxString path = m_setting_group->GetSettingPath(event.GetId() - ID_SETTINGS_FIRST_FILE);
    if (path.empty())
        return;
    wxFileName name(path);
    if (name.IsRelative())
        name.MakeAbsolute(wxFileName(m_setting_group->GetFilePath()).GetPath());
    // The variant for the connected recorder when there is one.
    wxString code;
    wxString family;
    m_doc->GetDataModule().GetHardwareCode(code, family);
    wxFileName variant = name;
    variant.SetName(name.GetName() + wxT("_") + code);
    path = !code.empty() && variant.FileExists() ? variant.GetFullPath() : name.GetFullPath();
    if (!wxFileName::FileExists(path))
    {
        wxLogMessage(_("The settings file %s was not found."), path);
        return;
    }
    if (!SaveIfModified(false))
        return;
    SwitchtoMainWindow();
    OpenFile(path);
}

void CMainFrame::OnLoadSettingsGroup(wxCommandEvent&)
{
    if (!m_doc)
        return;
    const wxString path = FileUi().ChooseFileToOpen(this, wxEmptyString, SETTINGS_GROUP_FILE_FILTER);
    if (path.empty() || !wxFileName(path).GetExt().Contains(wxT("kymgrp")))
        return;
    m_doc->GetDataModule().SetSettingsGroupPath(path);
    UpdateSettingsMenu();
}

void CMainFrame::OnDefaultSetting(wxCommandEvent&)
{
    if (!m_doc || IsAcquiring())
        return;
    // Unsaved recordings are offered for saving before the document is reset.
    if (!SaveIfModified(false))
        return;
    SwitchtoMainWindow();
    m_doc->CreateDefaultSettings();
    OpenNewFile(true);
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
