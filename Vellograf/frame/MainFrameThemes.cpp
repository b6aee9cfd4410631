// Display themes: the display settings saved to and loaded from a ".theme" file
// of their own, so that a lab can share its colours and fonts.
#include "frame/MainFrame.h"

#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"

#include <wx/filedlg.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/utils.h>

wxString CMainFrame::ChooseThemeFile(bool save)
{
    wxFileDialog dialog(this, _("Choose a Theme to Import"), m_data_folder, wxEmptyString,
                        _("Theme files (*.theme)|*.theme"),
                        save ? (wxFD_SAVE | wxFD_OVERWRITE_PROMPT) : (wxFD_OPEN | wxFD_FILE_MUST_EXIST),
                        wxDefaultPosition, wxDefaultSize, wxT("filedlg"));
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
}

void CMainFrame::OnLoadTheme(wxCommandEvent&)
{
    const wxString path = ChooseThemeFile(false);
    if (!path.empty() && m_doc)
    {
        wxBusyCursor busy;
        // A file without a theme in it changes nothing.
        m_doc->GetDataModule().ImportTheme(path);
    }
    ViewChanged();
}

void CMainFrame::OnSaveTheme(wxCommandEvent&)
{
    const wxString path = ChooseThemeFile(true);
    if (path.empty() || !m_doc)
        return;
    int32_t result = 0;
    {
        wxBusyCursor busy;
        result = m_doc->GetDataModule().ExportTheme(path);
    }
    // Said, so that nobody takes an unwritten theme for saved.
    if (result != 0)
        wxLogError(_("Unable to save the theme file %s"), path);
}
