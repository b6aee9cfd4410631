// File > Import of EDF and BDF recordings and File > Export of the current view,
// through the data module's drivers.
#include "document/VgfDocument.h"

#include "data/ExportParameters.h"
#include "foundation/ErrorTexts.h"
#include "foundation/ResultCodes.h"

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/utils.h>

// Imports and exports here clear m_last_file_error first, leave the work to the data module and
// return through FailFile when it fails. An import is refused while recording; only after the
// module has taken the file do the document's settings and the audit trail follow, so a failed
// import reaches neither.
int CVgfDocument::ImportRecording(const wxString& path, const std::vector<int>* chosen)
{
    wxBusyCursor busy;
    m_last_file_error.clear();
    if (m_data_module.IsAcquiring())
        return FailFile(vgf::ERR_RECORDING_MUST_STOP, _("Stop the recording before importing a file."));
    int32_t result = vgf::RESULT_OK;
    wxString reason;
    // The driver's own reason is preferred in the message; the general text for the result code
    // stands in when it gave none.
    if (!m_data_module.ImportEDFFile(path, &result, &reason, chosen))
        return FailFile(result,
                        _("Import File") + ": " + path + "\n" + (reason.empty() ? GetErrorText(result) : reason));
    // Taken as a copy, so that the document does not work from a reference into the module whose
    // settings it is replacing.
    const CAcquisitionSettings settings = m_data_module.GetAcquisitionSettings();
    SetAcquisitionSettings(settings, false, true);
    m_data_module.WriteAuditTrail(0, _("Import File") + ": " + path);
    return vgf::RESULT_OK;
}

// Every failure comes back as ERR_OPEN_FILE_READ, because the check yields only a reason and no
// code of its own.
int CVgfDocument::CheckRecordingImport(const wxString& path, std::vector<SEDFSignalSummary>* signals)
{
    m_last_file_error.clear();
    wxString reason;
    if (!m_data_module.CheckEDFFile(path, &reason, signals))
        return FailFile(vgf::ERR_OPEN_FILE_READ, _("Import File") + ": " + path + "\n" +
                                                     (reason.empty() ? GetErrorText(vgf::ERR_OPEN_FILE_READ) : reason));
    return vgf::RESULT_OK;
}

wxString CVgfDocument::ExportFailureText(const wxString& path, int result, const ExportReport& report)
{
    // The file that could not be written, with the system's reason where a write
    // failed (not the temporary file beside it, which is gone).
    wxString text = _("Export") + ": ";
    if (!report.failure.empty())
        text += report.failed_file + "\n" + wxString::Format(_("The file could not be written: %s."), report.failure);
    else
        text += path + "\n" + GetErrorText(result).Strip(wxString::trailing);
    // The block files written before the failure stay whole.
    if (!report.files.empty())
    {
        // Names without their folder, a comma before all but the first: "a.edf" and "b.edf" give
        // "a.edf, b.edf".
        wxString names;
        for (const wxString& file : report.files)
            names += (names.empty() ? wxString() : wxString(", ")) + wxFileName(file).GetFullName();
        text += "\n" + wxString::Format(_("Written before the failure, and kept: %s."), names);
    }
    return text;
}

// An empty list can also mean that there are no channels to export, so it does not promise that an
// export will succeed.
std::vector<wxString> CVgfDocument::EDFExportLosses(bool displayedRangeOnly)
{
    wxBusyCursor busy;
    const std::vector<CDisplayChannel*> channels = CollectExportChannels();
    if (channels.empty())
        return {};
    // The range must be chosen as in ExportRecording, or the losses would describe another export.
    // With the display at 30 and 10 long this gives 30 and 10; for the whole recording, 0 and -1.
    const double start = displayedRangeOnly ? GetDisplayStartTime() : 0.0;
    const double duration = displayedRangeOnly ? m_dspl_time : -1.0;
    return m_data_module.EDFExportLosses(channels, start, duration, false);
}

int CVgfDocument::ExportRecording(const wxString& path, int* blockCount)
{
    return ExportRecording(path, blockCount, false, ExportParameters());
}

int CVgfDocument::ExportRecording(const wxString& path, int* blockCount, bool displayedRangeOnly,
                                  const ExportParameters& options)
{
    wxBusyCursor busy;
    m_last_file_error.clear();
    // Zeroed before the checks, so a caller reads 0 after any failure, even when some block files
    // were written and kept.
    if (blockCount != nullptr)
        *blockCount = 0;
    // The simulator's two traces are chosen from the whole display channel list, the
    // tables take the view's channels.
    const bool simulation = wxFileName(path).GetExt().Lower().Contains("kymsim");
    // A simulator export can therefore go ahead when the view itself offers no channels.
    const std::vector<CDisplayChannel*> channels =
        simulation ? m_data_module.GetDisplayChannelList() : CollectExportChannels();
    if (channels.empty())
        return FailFile(vgf::ERR_NO_CHANNELS_SELECTED, _("Export") + ": " + GetErrorText(vgf::ERR_NO_CHANNELS_SELECTED));
    if (m_data_module.GetBlockList().empty())
        return FailFile(vgf::ERR_NO_DATA_RECORDED, _("Export") + ": " + GetErrorText(vgf::ERR_NO_DATA_RECORDED));
    double start = displayedRangeOnly ? GetDisplayStartTime() : 0.0;
    double duration = displayedRangeOnly ? m_dspl_time : -1.0;
    int count = 0;
    const int result = m_data_module.Export(path, count, channels, start, duration, options);
    // The report belongs to the latest export, so it is read before another one can run.
    if (result != vgf::RESULT_OK)
        return FailFile(result, ExportFailureText(path, result, m_data_module.GetLastExportReport()));
    if (blockCount != nullptr)
        *blockCount = count;
    return vgf::RESULT_OK;
}
