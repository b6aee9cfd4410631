// File > Import of a delimited text file: the text-import dialog shows the file's
// first lines and returns the layout; the document reads the file into blocks,
// into a new document or the current one as the dialog's first-load choice says.
// Data added to the open file are saved into it only after the user agreed.
#include "frame/MainFrame.h"

#include "document/VgfDocument.h"
#include "foundation/DiagnosticLog.h"
#include "foundation/ResultCodes.h"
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

    // A file gone since the dialog read it would otherwise cost the open document below.
    if (!wxFileName::IsFileReadable(path))
    {
        wxLogError("%s", _("Error! Importing file:") + wxT(" ") + path);
        return vgf::ERR_OPEN_FILE_READ;
    }
    wxFileName data_file(path);
    data_file.SetExt(wxT("kymdata"));
    const int mode = parameters.m_load_mode;
    const bool new_document = mode == CTextImportParameters::LOAD_DEFAULT_SETTINGS ||
                              mode == CTextImportParameters::LOAD_NEW_FILE || m_file_path.empty();
    // Data added to the open file are saved into it only when the user says so;
    // Cancel leaves the document and its file as they were.
    bool save_into_open_file = false;
    if (!new_document)
    {
        const wxString name = wxFileName(m_file_path).GetFullName();
        switch (FileUi().AskImportQuestion(
            this,
            wxString::Format(_("The imported data go into the open file %s.\nSave %s with the imported data?\n"
                               "No: import without saving. Cancel: import nothing."),
                             name, name),
            _("Text Import"), wxYES_NO | wxCANCEL | wxICON_QUESTION))
        {
        case wxID_YES:
            save_into_open_file = true;
            break;
        case wxID_NO:
            break;
        default:
            return vgf::ERR_NOT_CONFIRMED;
        }
    }
    m_doc->GetTextImportParameters() = parameters;
    if (new_document)
    {
        const bool started =
            mode == CTextImportParameters::LOAD_DEFAULT_SETTINGS ? StartDefaultSettingsFile() : StartNewFile();
        if (!started)
            return vgf::ERR_NOT_CONFIRMED;
        m_file_path = data_file.GetFullPath();
    }
    m_settings_name.clear();
    m_settings_path.clear();

    // The document refuses a file it cannot import before it changes, and puts its
    // settings back when the import fails: the open document stays as it was.
    const int result = m_doc->Import(parameters);
    if (result != vgf::RESULT_OK)
    {
        wxLogError("%s", _("Error! Importing file:") + wxT(" ") + m_doc->GetLastFileError());
        WriteDiagnosticLog(wxT("Error! Importing data file:") + path + wxT("\n"));
        if (new_document)
            m_file_path.clear();
        return result;
    }
    FinishImport(new_document, save_into_open_file);
    return result;
}
