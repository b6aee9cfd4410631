// File > Import and File > Export: a file dialog, then the document's import or
// export (text files through the text-import dialog); a failure is shown to the user and leaves the document as it was.
#include "frame/MainFrame.h"

#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "foundation/ErrorTexts.h"
#include "spectrum/FFTWindow.h"

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

namespace
{
// The export formats in the order of the Save dialog's filter entries.
const char* const EXPORT_EXTENSIONS[] = {"txt", "xls", "mat", "dat", "edf"};
} // namespace

void CMainFrame::OnImportCommand(wxCommandEvent&)
{
    if (m_doc == nullptr)
        return;
    const wxString path = FileUi().ChooseFileToOpen(
        this, m_data_folder,
        _("Text files (*.txt;*.csv)|*.txt;*.csv|EDF and BDF recordings (*.edf;*.bdf)|*.edf;*.EDF;*.bdf;*.BDF|"
          "All files (*.*)|*.*"));
    if (path.empty())
        return;
    const wxString extension = wxFileName(path).GetExt().Lower();
    if (extension.Contains(wxT("edf")) || extension.Contains(wxT("bdf")))
        ImportFile(path);
    else
        ImportTextFile(path);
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

int CMainFrame::ImportFile(const wxString& path)
{
    if (m_doc == nullptr)
        return vgf::ERR_GENERIC;
    const int result = m_doc->ImportRecording(path);
    if (result != vgf::RESULT_OK)
    {
        wxLogError("%s", m_doc->GetLastFileError());
        return result;
    }
    OnFileChanged();
    SetStatusText(_("Imported File") + wxT(": ") + wxFileName(path).GetFullName(), 0);
    return result;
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
