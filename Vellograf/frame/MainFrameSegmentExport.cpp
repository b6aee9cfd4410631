// Advanced > Export Segments and Export RR Intervals: a dialog for what to export,
// then a file; the data module writes the file whole or not at all, and a failure
// is shown to the user.
#include "frame/MainFrame.h"

#include "data/ExportParameters.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "foundation/CheckedFile.h"
#include "foundation/ResultCodes.h"
#include "frame/FileCommandUi.h"
#include "frame/RRIntervalExportDialog.h"
#include "frame/SegmentsExportDialog.h"

#include <wx/intl.h>
#include <wx/log.h>

#include <functional>
#include <map>

namespace
{
constexpr int ID_SEGMENT_EXPORT_RR_INTERVALS = 11158;
constexpr int ID_SEGMENT_EXPORT_SEGMENTS = 11159;

// Says a failed export with the file and, where a write failed, the system's
// reason; `run` exports and gives its result.
void SegmentExportReport(const std::function<int(wxString& path)>& run, wxString path = wxString())
{
    CCheckedFile::TakeLastFailureDetails();
    const int result = run(path);
    const CCheckedFile::CFailure why = CCheckedFile::TakeLastFailureDetails();
    // 250: nobody could be asked whether to append, so nothing was written.
    if (result == vgf::RESULT_OK)
        return;
    ExportReport report;
    if (why.error != 0 && result == vgf::ERR_OPEN_FILE_WRITE)
    {
        report.failed_file = path;
        report.failure = wxSysErrorMsgStr(why.error);
    }
    wxLogError("%s", CVgfDocument::ExportFailureText(path, result, report));
}
} // namespace

void CMainFrame::BindSegmentExportCommands()
{
    Bind(wxEVT_MENU, &CMainFrame::OnExportRRIntervals, this, ID_SEGMENT_EXPORT_RR_INTERVALS);
    Bind(wxEVT_MENU, &CMainFrame::OnExportSegments, this, ID_SEGMENT_EXPORT_SEGMENTS);
}

void CMainFrame::OnExportSegments(wxCommandEvent&)
{
    if (m_doc == nullptr)
        return;
    CDataModule& module = m_doc->GetDataModule();
    CSegmentsExportDialog dialog(this);
    std::map<int, wxString> titles;
    m_doc->GetChannelTitleMap(titles);
    dialog.SetSettings(titles, module.GetSegmentExport());
    if (dialog.ShowModal() != wxID_OK)
        return;
    const CSegmentExportData settings = dialog.GetSettings();
    int filter = 0;
    // The data module asks whether to append to or overwrite the file.
    const wxString path = FileUi().ChooseFileToSave(this, wxEmptyString, _("Export Segments"),
                                                    _("Comma Separated Text File (*.csv)|*.csv"), filter);
    if (path.empty())
        return;
    SegmentExportReport([&](wxString&) { return module.ExportSegments(path, settings); }, path);
}

void CMainFrame::OnExportRRIntervals(wxCommandEvent&)
{
    if (m_doc == nullptr)
        return;
    CRRIntervalExportDialog dialog(this);
    dialog.SetChannels(m_doc);
    if (dialog.ShowModal() != wxID_OK)
        return;
    const bool beats = dialog.GetTypeChoice()->GetSelection() == CRRIntervalExportDialog::TYPE_PULSATILE;
    SegmentExportReport([&](wxString& path) {
        const int result = dialog.ExportRRIntervals(FileUi(), path);
        if (result != vgf::ERR_NOTHING_FOUND)
            return result;
        // Not a failure of the file: the levels or the channel gave no interval.
        wxLogError(beats ? _("Export: %s\nNo R-R interval was found: no two beats cross both cursors in any block. "
                             "Nothing was written; place the cursors so that each beat crosses both.")
                         : _("Export: %s\nNo R-R interval was found: the channel holds no rate above 0. "
                             "Nothing was written."),
                   path);
        return static_cast<int>(vgf::RESULT_OK);
    });
}
