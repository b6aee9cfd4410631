// Advanced > Export Segments and Export RR Intervals: a dialog for what to export,
// then a file; the data module writes the file whole or not at all, and a failure
// is shown to the user.
#include "frame/MainFrame.h"

#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "foundation/ErrorTexts.h"
#include "foundation/ResultCodes.h"
#include "frame/FileCommandUi.h"
#include "frame/RRIntervalExportDialog.h"
#include "frame/SegmentsExportDialog.h"

#include <wx/intl.h>
#include <wx/log.h>

#include <map>

namespace
{
constexpr int ID_SEGMENT_EXPORT_RR_INTERVALS = 11158;
constexpr int ID_SEGMENT_EXPORT_SEGMENTS = 11159;

void SegmentExportReport(int result, const wxString& path)
{
    // 250: nobody could be asked whether to append, so nothing was written.
    if (result != vgf::RESULT_OK)
        wxLogError("%s", _("Export") + ": " + path + "\n" + GetErrorText(result));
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
    SegmentExportReport(module.ExportSegments(path, settings), path);
}

void CMainFrame::OnExportRRIntervals(wxCommandEvent&)
{
    if (m_doc == nullptr)
        return;
    CRRIntervalExportDialog dialog(this);
    dialog.SetChannels(m_doc);
    if (dialog.ShowModal() != wxID_OK)
        return;
    wxString path;
    const int result = dialog.ExportRRIntervals(FileUi(), path);
    SegmentExportReport(result, path);
}
