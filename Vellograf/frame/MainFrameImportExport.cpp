// File > Import and File > Export: a file dialog, then the document's import or
// export (text files through the text-import dialog); a failure is shown to the user.
// An imported recording becomes a new document saved beside it as .kymdata.
#include "frame/MainFrame.h"

#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "foundation/DiagnosticLog.h"
#include "foundation/ErrorTexts.h"
#include "frame/FileCommandUi.h"
#include "mainwin/ProMainWindow.h"
#include "spectrum/FFTWindow.h"

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

namespace
{
// The export formats in the order of the Save dialog's filter entries.
const char* const EXPORT_EXTENSIONS[] = {"txt", "xls", "mat", "dat", "edf"};
} // namespace

int IFileCommandUi::AskImportQuestion(wxWindow* parent, const wxString& message, const wxString& caption, long style)
{
    wxMessageDialog dialog(parent, message, caption, style);
    return dialog.ShowModal();
}

void CMainFrame::OnImportCommand(wxCommandEvent&)
{
    WriteDiagnosticLog(wxT("CMainFrame::OnImport enter: \n"));
    if (m_doc == nullptr)
        return;
    const wxString path = FileUi().ChooseFileToOpen(
        this, m_data_folder,
        _("Text files (*.txt;*.csv)|*.txt;*.csv|EDF and BDF recordings (*.edf;*.bdf)|*.edf;*.EDF;*.bdf;*.BDF|"
          "All files (*.*)|*.*"));
    if (path.empty())
        return;
    const wxString extension = wxFileName(path).GetExt().Lower();
    if (!extension.Contains(wxT("edf")) && !extension.Contains(wxT("bdf")))
    {
        ImportTextFile(path);
        return;
    }
    // A recording of another program becomes a document of its own, with the
    // current settings or the default ones as the user says.
    bool started = false;
    switch (FileUi().AskImportQuestion(nullptr, _("Use Current Settings for Import?"), _("Import EDF file"),
                                       wxYES_NO | wxCANCEL | wxICON_QUESTION))
    {
    case wxID_YES:
        started = StartNewFile();
        break;
    case wxID_NO:
        started = StartDefaultSettingsFile();
        break;
    default:
        break;
    }
    if (started)
        ImportEDFFile(path);
}

void CMainFrame::OnExportCommand(wxCommandEvent&)
{
    if (m_doc == nullptr)
        return;
    int filter = 0;
    wxString path = FileUi().ChooseFileToSave(this, m_data_folder, wxEmptyString,
                                              _("Text (*.txt)|*.txt|Text for spreadsheets (*.xls)|*.xls|"
                                                "MATLAB (*.mat)|*.mat|DADiSP (*.dat)|*.dat|EDF+ (*.edf)|*.edf"),
                                              filter);
    if (path.empty())
        return;
    wxFileName name(path);
    if (name.GetExt().empty() && filter >= 0 && filter < static_cast<int>(std::size(EXPORT_EXTENSIONS)))
    {
        name.SetExt(EXPORT_EXTENSIONS[filter]);
        path = name.GetFullPath();
    }
    ExportFile(path);
}

int CMainFrame::ImportEDFFile(const wxString& path)
{
    WriteDiagnosticLog(wxT("CMainFrame::ImportEDFFile enter: \n"));
    if (m_doc == nullptr)
        return vgf::ERR_GENERIC;
    wxFileName data_file(path);
    data_file.SetExt(wxT("kymdata"));
    m_file_path = data_file.GetFullPath();
    const int result = m_doc->ImportRecording(path);
    if (result != vgf::RESULT_OK)
    {
        wxLogError("%s", _("Error! Importing file:") + wxT(" ") + m_doc->GetLastFileError());
        WriteDiagnosticLog(wxT("Error! Importing data file:") + path + wxT("\n"));
        m_doc->NewFile(false);
        m_file_path.clear();
        if (m_pro_main_window)
            m_pro_main_window->ResetState();
        OnFileChanged();
        return result;
    }
    FinishImport(true, false);
    return result;
}

void CMainFrame::FinishImport(bool new_document, bool save_into_open_file)
{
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
    }
    else if ((new_document || save_into_open_file) && m_doc->SaveFile(m_file_path, false, false) != vgf::RESULT_OK)
        wxLogError(_("The imported data could not be saved to %s."), m_file_path);
    UpdateTitle();
}

int CMainFrame::ExportFile(const wxString& path)
{
    if (m_doc == nullptr)
        return vgf::ERR_GENERIC;
    // While the spectrum window stands in the main window's place, Export writes its spectrum.
    if (m_fft_window != nullptr && m_fft_window->IsShown())
    {
        const int written = m_fft_window->Export(path);
        if (written != CFFTWindow::EXPORT_OK)
            wxLogError(_("The spectrum could not be exported to %s."), path);
        else
            SetStatusText(wxString::Format(_("Exported to %s"), wxFileName(path).GetFullName()), 0);
        return written;
    }
    int blocks = 0;
    const int result = m_doc->ExportRecording(path, &blocks);
    if (result != vgf::RESULT_OK)
    {
        wxLogError("%s", m_doc->GetLastFileError());
        return result;
    }
    SetStatusText(wxString::Format(_("Exported to %s (blocks: %d)"), wxFileName(path).GetFullName(), blocks), 0);
    return result;
}

// A failed export is said as such: the recording may hold no eye-tracking data at all.
void CMainFrame::OnExportEyeTracking(wxCommandEvent&)
{
    if (m_doc == nullptr)
        return;
    int filter = 0;
    const wxString path = FileUi().ChooseFileToSave(this, wxEmptyString, _("ExportEyeTracking Data"),
                                                    _("Comma Separated Text File (*.csv)|*.csv"), filter);
    if (path.empty())
        return;
    const int result = m_doc->GetDataModule().ExportEyeTracking(path);
    if (result == vgf::ERR_FUNCTION_NOT_SUPPORTED)
        wxLogError(_("The recording holds no eye-tracking data: nothing was exported to %s."), path);
    else if (result != vgf::RESULT_OK)
        wxLogError("%s", _("Export") + ": " + path + "\n" + GetErrorText(result));
}
