// File > Import of a delimited text file: the text-import dialog shows the file's
// first lines and returns the layout; the document reads the file into blocks,
// into a new document or the current one as the dialog's first-load choice says.
#include "frame/MainFrame.h"

#include "document/VgfDocument.h"
#include "foundation/ResultCodes.h"
#include "mainwin/ProMainWindow.h"
#include "shared/TextImportDlg.h"

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

int CMainFrame::ImportTextFile(const wxString& path)
{
    if (m_doc == nullptr)
        return vgf::ERR_GENERIC;
    CTextImportParameters parameters = m_doc->GetTextImportParameters();
    parameters.m_file_name = path;
    {
        CTextImportDlg dialog(this, parameters);
        if (dialog.ShowModal() != wxID_OK)
            return vgf::ERR_NOT_CONFIRMED;
        dialog.GetParameters(parameters);
    }
    parameters.m_not_preset = false;
    m_doc->GetTextImportParameters() = parameters;

    // A file gone since the dialog read it would otherwise cost the open document below.
    if (!wxFileName::IsFileReadable(path))
    {
        wxLogError("%s", _("Error! Importing file:") + wxT(" ") + path);
        return vgf::ERR_OPEN_FILE_READ;
    }
    wxFileName data_file(path);
    data_file.SetExt(wxT("kymdata"));
    const bool new_document = parameters.m_load_mode == CTextImportParameters::LOAD_DEFAULT_SETTINGS ||
                              parameters.m_load_mode == CTextImportParameters::LOAD_NEW_FILE || m_file_path.empty();
    if (new_document)
    {
        if (!SaveIfModified(false))
            return vgf::ERR_NOT_CONFIRMED;
        if (parameters.m_load_mode == CTextImportParameters::LOAD_DEFAULT_SETTINGS)
            m_doc->CreateDefaultSettings();
        OpenNewFile(true);
    }
    m_settings_name.clear();
    m_settings_path.clear();

    // The document checks the whole file before it changes: a failure leaves it as it was.
    const int result = m_doc->Import(parameters);
    if (result != vgf::RESULT_OK)
    {
        wxLogError("%s", _("Error! Importing file:") + wxT(" ") + m_doc->GetLastFileError());
        return result;
    }
    if (new_document)
        m_file_path = data_file.GetFullPath();
    if (m_pro_main_window)
        m_pro_main_window->ResetState();
    OnFileChanged();
    m_doc->AutoScaleAllChannels();
    SetStatusText(_("File Imported"), 0);
    // A file of that name that this document did not come from is not overwritten:
    // the import stays unsaved until the user saves it.
    if (new_document && wxFileName::FileExists(m_file_path))
    {
        wxLogWarning(_("%s exists already; the imported data are not saved yet."), m_file_path);
        m_file_path.clear();
        UpdateTitle();
        return result;
    }
    if (m_doc->SaveFile(m_file_path, false, false) != vgf::RESULT_OK)
        wxLogError(_("The imported data could not be saved to %s."), m_file_path);
    UpdateTitle();
    return result;
}
