// File > Import and File > Export: a file dialog, then the document's import or
// export (text imports through the text-import dialog, table exports through the
// export options dialog); a failure is shown to the user and leaves the document as it was.
// An imported recording becomes a new document saved beside it as .kymdata.
#include "frame/MainFrame.h"
#include "scope/ScopeWindow.h"

#include "data/ExportParameters.h"
#include "data/EDFFile.h"
#include "datamodule/DataModule.h"
#include "document/EDFSignalChoiceDialog.h"
#include "document/VgfDocument.h"
#include "foundation/CheckedFile.h"
#include "foundation/DiagnosticLog.h"
#include "foundation/ErrorTexts.h"
#include "frame/FileCommandUi.h"
#include "mainwin/ProMainWindow.h"
#include "frame/ExportParametersDlg.h"
#include "spectrum/FFTWindow.h"

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/msgdlg.h>
#include <wx/spinctrl.h>

#include <algorithm>
#include <string_view>

namespace
{
// The Export dialog's filter entries, in order, and the extension each gives the file.
const char* const EXPORT_COMMAND_EXTENSIONS[] = {"mat", "dat", "xls", "txt", "jpg", "png", "kymdata", "edf", "kymsim"};
enum : int
{
    EXPORT_COMMAND_TEXT = 3,
    EXPORT_COMMAND_JPEG = 4,
    EXPORT_COMMAND_PNG = 5,
    EXPORT_COMMAND_DATA_FILE = 6,
    EXPORT_COMMAND_EDF = 7,
    EXPORT_COMMAND_SIMULATION = 8
};

// The chosen name with the extension of the chosen entry, whatever was typed.
wxString ExportCommandPath(const wxString& chosen, int entry)
{
    wxFileName name(chosen);
    name.SetExt(entry >= 0 && entry < static_cast<int>(std::size(EXPORT_COMMAND_EXTENSIONS))
                    ? EXPORT_COMMAND_EXTENSIONS[entry]
                    : "txt");
    return name.GetFullPath();
}

// The frame shows the busy cursor while it writes and the standard one again
// however the command ends.
class CExportCommandCursor
{
public:
    explicit CExportCommandCursor(wxWindow* frame) : m_frame(frame) { Busy(); }
    ~CExportCommandCursor() { Standard(); }
    CExportCommandCursor(const CExportCommandCursor&) = delete;
    CExportCommandCursor& operator=(const CExportCommandCursor&) = delete;
    void Busy() { m_frame->SetCursor(*wxHOURGLASS_CURSOR); }
    void Standard() { m_frame->SetCursor(wxNullCursor); }

private:
    wxWindow* m_frame;
};

// The files, by name or by whole path, separated by commas.
wxString JoinedFiles(const std::vector<wxString>& files, bool namesOnly)
{
    wxString text;
    for (const wxString& file : files)
        text += (text.empty() ? wxString() : wxString(", ")) + (namesOnly ? wxFileName(file).GetFullName() : file);
    return text;
}

// The files an export wrote, by name: all of them when few, else the first and the last.
wxString WrittenFilesText(const std::vector<wxString>& files)
{
    if (files.size() <= 3)
        return JoinedFiles(files, true);
    return wxString::Format(_("%s ... %s (%zu files)"), wxFileName(files.front()).GetFullName(),
                            wxFileName(files.back()).GetFullName(), files.size());
}

// The status line names the files the export really wrote; what the user must know
// about them (zeros filling a record) is shown, and an export that wrote nothing says so.
void ShowExportReport(wxFrame* frame, const ExportReport& report, const wxString& path, int blocks)
{
    if (report.files.empty())
    {
        frame->SetStatusText(wxString(), 0);
        wxLogWarning(_("Nothing was exported to %s: there were no samples to write."), path);
        return;
    }
    frame->SetStatusText(
        wxString::Format(_("Exported to %s (blocks: %d)"), WrittenFilesText(report.files), blocks), 0);
    if (!report.notes.empty())
    {
        wxString notes;
        for (const wxString& note : report.notes)
            notes += (notes.empty() ? wxString() : wxString("\n\n")) + note;
        wxLogMessage("%s", notes);
    }
}
} // namespace

int IFileCommandUi::AskImportQuestion(wxWindow* parent, const wxString& message, const wxString& caption, long style)
{
    wxMessageDialog dialog(parent, message, caption, style);
    return dialog.ShowModal();
}

bool IFileCommandUi::ChooseImportSignals(wxWindow* parent, const wxString& path,
                                         const std::vector<SEDFSignalSummary>& signals, int limit,
                                         std::vector<int>& chosen)
{
    CEDFSignalChoiceDialog dialog(parent, path, signals, limit);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    chosen = dialog.GetChosen();
    return true;
}

void CMainFrame::OnImportCommand(wxCommandEvent&)
{
    WriteDiagnosticLog(wxT("CMainFrame::OnImport enter: \n"));
    if (m_doc == nullptr)
        return;
    const wxString path = FileUi().ChooseFileToOpen(
        this, GetFileDialogFolder(),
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
    ImportRecordingFile(path);
}

void CMainFrame::ImportRecordingFile(const wxString& path)
{
    if (m_doc == nullptr)
        return;
    // A file the import refuses is said before anything asks for the open
    // document: that document stays as it is.
    int refused = vgf::RESULT_OK;
    wxString reason;
    std::vector<SEDFSignalSummary> signals;
    {
        CVgfDocument::CCallerReports said_here(*m_doc);
        refused = m_doc->CheckRecordingImport(path, &signals);
        reason = m_doc->GetLastFileError();
    }
    if (refused != vgf::RESULT_OK)
    {
        WriteDiagnosticLog(wxT("Error! Importing data file:") + path + wxT("\n"));
        ShowImportRefused(path, refused, reason);
        return;
    }
    // A file of more signals than a document holds: the user chooses which, before
    // anything of the open document gives way.
    const auto importable = std::count_if(signals.begin(), signals.end(),
                                          [](const SEDFSignalSummary& signal) { return signal.refusal.empty(); });
    std::vector<int> chosen;
    if (importable > CDataModule::MOST_IMPORTED_SIGNALS &&
        !FileUi().ChooseImportSignals(this, path, signals, CDataModule::MOST_IMPORTED_SIGNALS, chosen))
        return;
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
        ImportEDFFile(path, chosen.empty() ? nullptr : &chosen);
}

void CMainFrame::OnExportCommand(wxCommandEvent&)
{
    if (m_doc == nullptr)
        return;
    const wxString message = m_current_window == ACTIVE_MAIN ? _("Choose a file to export all data")
                                                              : _("Choose a file to Export only visible data");
    int entry = EXPORT_COMMAND_TEXT;
    // A document never saved is named as its window's title names it.
    const wxString name = m_doc->GetFileName().empty() ? _("Untitled") : m_doc->GetFileName();
    const wxString chosen = FileUi().ChooseFileToExport(
        this, message, GetExportDialogFolder(), name + wxT("_Export"),
        _("MatLab(*.mat)|*.mat|DADISP(*.dat)|*.dat|Excel(*.xls)|*.xls|Text(*.txt)|*.txt|jpeg image(*.jpg)|*.jpg|"
          "png image(*.png)|*.png|Vellograf file (*.kymdata)|*.kymdata|EDF(*.edf)|*.edf|"
          "Kymra Simulation(*.kymsim)|*.kymsim"),
        entry);
    if (chosen.empty())
        return;
    m_export_folder = wxFileName(chosen).GetPath();
    const wxString path = ExportCommandPath(chosen, entry);
    CExportCommandCursor cursor(this);
    // Every export starts from these options; the dialogs below change them for this one only.
    ExportParameters options;
    options.separate_files = true;
    options.sim_channel_1 = 0;
    options.sim_channel_2 = 1;
    // The main window exports the whole recording, the others what they show.
    const bool displayedOnly = m_current_window != ACTIVE_MAIN;
    switch (entry)
    {
    case EXPORT_COMMAND_DATA_FILE:
        m_doc->ExportDataFile(path); // says itself what failed
        return;
    case EXPORT_COMMAND_JPEG:
    case EXPORT_COMMAND_PNG:
        ExportActiveWindowPicture(path, entry == EXPORT_COMMAND_JPEG ? wxBITMAP_TYPE_JPEG : wxBITMAP_TYPE_PNG);
        return;
    case EXPORT_COMMAND_EDF:
    {
        cursor.Standard();
        const wxString target = ChooseEdfOrBdf(path, displayedOnly);
        if (target.empty())
            return;
        cursor.Busy();
        ExportRecordingWithOptions(target, displayedOnly, options);
        return;
    }
    case EXPORT_COMMAND_SIMULATION:
    {
        std::vector<CDisplayChannel*> channels;
        m_doc->GetDisplayChannelList(channels);
        cursor.Standard();
        ExportSimulationDataFile dialog(this, ExportSimulationDataFile::ID_DIALOG, _("Export as Kymra Simulation"),
                                        wxDefaultPosition, wxSize(400, 300) * ui_scale_factor);
        dialog.SetChannels(channels);
        if (dialog.ShowModal() != wxID_OK)
            return;
        dialog.GetChannels(options.sim_channel_1, options.sim_channel_2);
        cursor.Busy();
        ExportRecordingWithOptions(path, displayedOnly, options);
        return;
    }
    default: break;
    }
    options.separate_files = false;
    if (m_current_window == ACTIVE_FFT)
    {
        ExportFile(path); // the spectra, without options
        return;
    }
    cursor.Standard();
    CExportParametersDlg dialog(this, CExportParametersDlg::ID_DIALOG, _("Export Parameters"), wxDefaultPosition,
                                wxSize(400, 300) * ui_scale_factor);
    dialog.m_export_mode->SetSelection(options.export_type);
    dialog.m_every->SetValue(options.every_points);
    dialog.m_titles->SetValue(options.include_titles);
    dialog.m_time->SetValue(options.include_time);
    dialog.m_time_of_day->SetValue(options.include_time_of_day);
    dialog.m_separate->SetValue(options.separate_files);
    dialog.m_separate->Enable(entry == EXPORT_COMMAND_TEXT &&
                              (m_current_window == ACTIVE_MAIN || m_current_window == ACTIVE_ANALYSIS));
    // MATLAB and DADiSP files have no title or time-of-day rows of their own.
    const wxString extension = wxFileName(path).GetExt();
    if (extension.Contains(wxT("mat")) || extension.Contains(wxT("dat")))
    {
        dialog.m_titles->Disable();
        dialog.m_time->Disable();
        dialog.m_time_of_day->Disable();
    }
    if (dialog.ShowModal() != wxID_OK)
        return;
    options.export_type = std::clamp(dialog.m_export_mode->GetSelection(), 0, 3);
    options.every_points = std::max(1, dialog.m_every->GetValue());
    options.include_titles = dialog.m_titles->GetValue();
    options.include_time = dialog.m_time->GetValue();
    options.include_time_of_day = dialog.m_time_of_day->GetValue();
    options.separate_files = dialog.m_separate->GetValue();
    if (m_current_window == ACTIVE_SCOPE && m_scope_window)
    {
        cursor.Busy();
        int sweeps = 0;
        if (m_scope_window->Export(path, &sweeps, options) != vgf::RESULT_OK)
            ReportSweepExportFailure(path);
        return;
    }
    // Only the recording windows have rows of samples to write.
    if (m_current_window != ACTIVE_MAIN && m_current_window != ACTIVE_ANALYSIS)
        return;
    cursor.Busy();
    if (ExportRecordingWithOptions(path, displayedOnly, options) != vgf::RESULT_OK)
        return;
    wxLogMessage("%s", _("Data Exported."));
    if (IsDiagnosticLogOn())
    {
        const std::vector<wxString>& files = m_doc->GetDataModule().GetLastExportReport().files;
        WriteDiagnosticLog(wxT("Data Exported.") + JoinedFiles(files, false) + wxT("\n"));
    }
}

void CMainFrame::ReportSweepExportFailure(const wxString& path)
{
    // The document's words name the file and the system's reason where a write failed.
    const wxString& why = m_doc->GetLastFileError();
    if (why.empty())
        wxLogError(_("The sweeps could not be exported to %s."), path);
    else
        wxLogError("%s", why);
}

wxString CMainFrame::ChooseEdfOrBdf(const wxString& path, bool displayedOnly)
{
    // 16 bits a sample would merge the steps of a 24-bit recorder or file: said
    // before anything is written, with BDF+ (24 bits) offered in its place.
    const std::vector<wxString> losses = m_doc->EDFExportLosses(displayedOnly);
    if (losses.empty())
        return path;
    wxFileName bdf(path);
    bdf.SetExt(wxT("bdf"));
    wxString lines;
    for (const wxString& loss : losses)
        lines += loss + "\n";
    wxString message =
        wxString::Format(_("16-bit EDF+ cannot keep every recorded step of these channels:\n\n%s\nBDF+ keeps 24 bits "
                           "a sample, and with them every step. Export as BDF+ to %s instead?"),
                         lines, bdf.GetFullName());
    if (bdf.FileExists())
        message += "\n" + wxString::Format(_("(%s exists and will be replaced.)"), bdf.GetFullName());
    wxMessageDialog question(this, message, _("Export as EDF"), wxYES_NO | wxCANCEL | wxYES_DEFAULT | wxICON_QUESTION);
    question.SetYesNoCancelLabels(_("Export as &BDF+"), _("Export as &EDF+"), _("Cancel"));
    switch (question.ShowModal())
    {
    case wxID_YES: return bdf.GetFullPath();
    case wxID_NO: return path;
    default: return wxString();
    }
}

int CMainFrame::ExportRecordingWithOptions(const wxString& path, bool displayedOnly, const ExportParameters& options)
{
    int blocks = 0;
    int result = vgf::RESULT_OK;
    {
        // Said once, below.
        CVgfDocument::CCallerReports said_here(*m_doc);
        result = m_doc->ExportRecording(path, &blocks, displayedOnly, options);
    }
    if (result != vgf::RESULT_OK)
        wxLogError("%s", m_doc->GetLastFileError());
    else
        ShowExportReport(this, m_doc->GetDataModule().GetLastExportReport(), path, blocks);
    return result;
}

bool CMainFrame::ExportActiveWindowPicture(const wxString& path, wxBitmapType type)
{
    const wxBitmap picture = GetActiveWindowBitmap();
    if (!picture.IsOk())
    {
        wxLogError(_("The active window has no picture to export to %s."), path);
        return false;
    }
    // Encoded in memory, then written beside the target and renamed over it only
    // when whole; a failure keeps the system's reason.
    wxMemoryOutputStream encoded;
    bool made = false;
    {
        wxLogNull quiet; // the failure is said once, below
        made = picture.ConvertToImage().SaveFile(encoded, type);
    }
    wxString failure;
    if (made)
    {
        const wxStreamBuffer& bytes = *encoded.GetOutputStreamBuffer();
        failure = CCheckedFile::ReplaceWhole(
            path, std::string_view(static_cast<const char*>(bytes.GetBufferStart()), encoded.GetLength()));
    }
    const bool written = made && failure.empty();
    if (!written)
        wxLogError("%s", wxString::Format(_("The picture could not be written to %s."), path) +
                             (failure.empty() ? wxString() : "\n" + failure));
    return written;
}

int CMainFrame::ImportEDFFile(const wxString& path, const std::vector<int>* chosen)
{
    WriteDiagnosticLog(wxT("CMainFrame::ImportEDFFile enter: \n"));
    if (m_doc == nullptr)
        return vgf::ERR_GENERIC;
    wxFileName data_file(path);
    data_file.SetExt(wxT("kymdata"));
    m_file_path = data_file.GetFullPath();
    int result = vgf::RESULT_OK;
    wxString reason;
    {
        // Said once, below, with what in the file is wrong.
        CVgfDocument::CCallerReports said_here(*m_doc);
        result = m_doc->ImportRecording(path, chosen);
        reason = m_doc->GetLastFileError();
    }
    if (result != vgf::RESULT_OK)
    {
        WriteDiagnosticLog(wxT("Error! Importing data file:") + path + wxT("\n"));
        m_doc->NewFile(false);
        LoadDocumentJournal();
        m_file_path.clear();
        if (m_pro_main_window)
            m_pro_main_window->ResetState();
        OnFileChanged();
        ShowImportRefused(path, result, reason);
        return result;
    }
    FinishImport(true, false);
    return result;
}

void CMainFrame::ShowImportRefused(const wxString& path, int result, const wxString& reason)
{
    // The document's words begin with the file's path, which the heading names already.
    const wxString named = _("Import File") + wxT(": ") + path + wxT("\n");
    ShowFileRefused(path, result,
                    _("Error! Importing file:") + wxT(" ") + path + wxT("\n") +
                        (reason.StartsWith(named) ? reason.Mid(named.length()) : reason),
                    _("Import File"));
}

wxString CMainFrame::FreeImportFileName(const wxString& taken)
{
    wxFileName name(taken);
    const wxString stem = name.GetName();
    for (int n = 2; n < 1000; ++n)
    {
        name.SetName(wxString::Format(wxT("%s_%d"), stem, n));
        if (!name.Exists())
            return name.GetFullPath();
    }
    return wxString();
}

void CMainFrame::FinishImport(bool new_document, bool save_into_open_file)
{
    if (m_pro_main_window)
        m_pro_main_window->ResetState();
    OnFileChanged();
    // The axes hold the whole record: scaled to its first display only, a trace
    // that rises later runs off them when the display is widened.
    m_doc->AutoScaleAllChannels(true);
    SetStatusText(_("File Imported"), 0);
    // A file of that name that this document did not come from is never
    // overwritten: the import is saved beside it under the first free name, and
    // the user is told which. Nothing is lost and no question interrupts the import.
    if (new_document && wxFileName::FileExists(m_file_path))
    {
        const wxString taken = m_file_path;
        m_file_path = FreeImportFileName(taken);
        if (m_file_path.empty())
            wxLogWarning(_("%s exists already; the imported data are not saved yet."), taken);
        else
            wxLogMessage(_("%s exists already and was left as it was.\nThe imported data were saved as %s."),
                         wxFileName(taken).GetFullName(), wxFileName(m_file_path).GetFullName());
    }
    if (!m_file_path.empty() && (new_document || save_into_open_file) &&
        SaveDocumentFile(m_file_path, false, false) != vgf::RESULT_OK)
        wxLogError(_("The imported data could not be saved to %s."), m_file_path);
    UpdateTitle();
    // A signal that could not keep its samples (converted to the block's rate) is said.
    wxString notes;
    for (const wxString& note : m_doc->GetDataModule().GetLastImportNotes())
        notes += (notes.empty() ? wxString() : wxString("\n\n")) + note;
    if (!notes.empty())
        wxLogMessage("%s", notes);
}

int CMainFrame::ExportFile(const wxString& path)
{
    if (m_doc == nullptr)
        return vgf::ERR_GENERIC;
    // While the spectrum window stands in the main window's place, Export writes its spectrum.
    if (m_fft_window != nullptr && m_fft_window->IsShown())
    {
        const int written = m_fft_window->Export(path);
        const wxString& why = m_fft_window->GetExportFailure();
        if (written != CFFTWindow::EXPORT_OK)
            wxLogError("%s", wxString::Format(_("The spectrum could not be exported to %s."), path) +
                                 (why.empty() ? wxString() : "\n" + why));
        else
            SetStatusText(wxString::Format(_("Exported to %s"), wxFileName(path).GetFullName()), 0);
        return written;
    }
    if (m_current_window == ACTIVE_SCOPE && m_scope_window)
    {
        int sweeps = 0;
        const int written = m_scope_window->Export(path, &sweeps, ExportParameters());
        if (written != vgf::RESULT_OK)
            ReportSweepExportFailure(path);
        return written;
    }
    int blocks = 0;
    int result = vgf::RESULT_OK;
    {
        // Said once, below.
        CVgfDocument::CCallerReports said_here(*m_doc);
        result = m_doc->ExportRecording(path, &blocks);
    }
    if (result != vgf::RESULT_OK)
    {
        wxLogError("%s", m_doc->GetLastFileError());
        return result;
    }
    ShowExportReport(this, m_doc->GetDataModule().GetLastExportReport(), path, blocks);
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
