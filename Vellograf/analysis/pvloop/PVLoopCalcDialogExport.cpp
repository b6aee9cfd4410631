// The text exports of the pressure-volume loop window (the average loop, the
// checked loops, E(t)) and the report header above its table.
#include "analysis/pvloop/PVLoopCalcDialog.h"

#include "analysis/TextLineReader.h"
#include "channels/DisplayState.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "foundation/CFormat.h"

#include <wx/checklst.h>
#include <wx/combobox.h>
#include <wx/log.h>
#include <wx/spinctrl.h>
#include <wx/utils.h>

#include <cmath>

// UpdateGraph computes the average only while its box is ticked, so without the tick it is
// computed here. The graph does not change, since DrawPVLoopGraph adds the average only when
// ticked.
void CPVLoopCalculationsDialog::OnExportAverageLoop(wxCommandEvent&)
{
    if (!m_show_on_graph_list->IsChecked(SHOW_AVERAGE))
        ComputeAverageLoop();
    ExportCurve(CPVLoopAnalysis::EXPORT_AVERAGE_LOOP);
}

// Writes m_loop_points as the last UpdateGraph left them: the samples of the checked beats, one
// beat straight after the other.
void CPVLoopCalculationsDialog::OnExportSelectedLoops(wxCommandEvent&)
{
    ExportCurve(CPVLoopAnalysis::EXPORT_SELECTED_LOOPS);
}

void CPVLoopCalculationsDialog::OnExportElastance(wxCommandEvent&)
{
    ExportCurve(CPVLoopAnalysis::EXPORT_ELASTANCE);
}

// Asks for a file and writes one curve to it. The result is true only when the whole text was
// written; a cancelled choice and a failed write both give false, but only the latter is reported.
bool CPVLoopCalculationsDialog::ExportCurve(int kind)
{
    // The kind is the index, so the order follows the EXPORT_ constants. The clamp keeps an
    // unknown kind inside the three names.
    static const char* const NAMES[] = {"Avg_PVLOOP_Data", "Selected_PVLOOP_Data", "EMax_Export_Data"};
    SFileRequest request;
    request.save = true;
    request.message = _("Choose a file");
    request.default_name = wxGetTranslation(NAMES[std::clamp(kind, 0, 2)]);
    // The order of the two filters matters: index 1, the second, is what turns on the comma
    // separated form below.
    request.wildcard =
        _("Tab Separated Text File") + wxS(" (*.txt)|*.txt|") + _("Comma Separated Text File") + wxS(" (*.csv)|*.csv");
    const SFileChoice choice = ChooseFile(request);
    if (!choice.ok || choice.path.empty())
        return false;

    wxBusyCursor busy;
    // The rate is passed on as a whole number; any fraction is cut off.
    const auto S = static_cast<int32_t>(DisplayState().m_sampling_rate);
    std::vector<std::pair<double, double>> rows;
    // Points back into pressures and volumes on the ranges in force now.
    auto unscale = [this, &rows](const ChartPointList& points) {
        rows.reserve(points.size());
        for (const ChartPoint& p : points)
            rows.emplace_back(m_y_min + (m_y_max - m_y_min) * p.y, m_x_min + (m_x_max - m_x_min) * p.x);
    };
    if (kind == CPVLoopAnalysis::EXPORT_AVERAGE_LOOP)
        unscale(m_avg_loop_points);
    else if (kind == CPVLoopAnalysis::EXPORT_SELECTED_LOOPS)
        unscale(m_loop_points);
    else
        rows = CPVLoopAnalysis::ElastanceRows(m_elastance, S);
    wxString text = CPVLoopAnalysis::ExportText(kind, S, rows, choice.filter == 1);
    // ExportText must end its lines with a bare "\n"; a "\r\n" from there would come out as
    // "\r\r\n".
    text.Replace(wxS("\n"), wxS("\r\n"));
    // The buffer needs a name because the writer below refers to it, so it has to live until the
    // save is done. Its length counts bytes, not characters.
    const wxScopedCharBuffer bytes = text.utf8_str();
    bool ok = false;
    {
        // The inner block ends the silence before the result is reported, so later log messages
        // are shown again.
        wxLogNull quiet; // reported below, with the path
        ok = SaveFileAtomically(choice.path, [&bytes](wxOutputStream& out) {
            out.Write(bytes.data(), bytes.length());
            // A short write counts as a failure even if the stream raises no error.
            return out.IsOk() && out.LastWrite() == bytes.length();
        });
    }
    ReportExportResult(ok, choice.path, wxString());
    return ok;
}

// Composes the lines above the results table from the cursors and the controls as they stand now,
// so it must run again after either changes; SaveParameterData does so. Without a document the
// date and times are left blank.
void CPVLoopCalculationsDialog::BuildReportHeader()
{
    const wxDateTime start = m_document ? m_document->GetDataModule().GetStartTime() : wxDateTime();
    // The time of day each cursor's sample was recorded, in every time mode of the axis.
    auto at = [this](float cursor) {
        // The cursor is cut to a whole sample, 1234.7 to 1234. A cursor that is not finite gives
        // an invalid time, which must not be formatted and so becomes an empty text.
        const wxDateTime when = m_document && std::isfinite(cursor)
                                    ? m_document->GetDataModule().DateTimeAtPosition(std::trunc(cursor))
                                    : wxDateTime();
        return when.IsValid() ? when.Format("%H:%M:%S.%l") : wxString();
    };
    wxString h = wxS("\t\t***\t ") + _("Pressure Volume Analysis Report") + wxS("\t***\n");
    h += _("Date") + wxS(": ") + (start.IsValid() ? start.Format(wxS("%x")) : wxString()) + wxS("\n");
    h += _("Start Time") + wxS(": \t") + at(m_data_chart->m_cursor_pos[0]) + wxS("\n");
    h += _("Stop Time") + wxS(": \t") + at(m_data_chart->m_cursor_pos[1]) + wxS("\n");
    h += _("Pressure") + wxS(" ") + _("Channel") + wxS(": \t") + m_pressure_ch_combo->GetValue() + wxS("\n");
    h += _("Volume") + wxS(" ") + _("Channel") + wxS(": \t") + m_volume_ch_combo->GetValue() + wxS("\n");
    h += _("ESPVR Fit type") + wxS(" :\t") + m_espvr_fit_combo->GetValue() + wxS("\n");
    h += _("ES Algorithm") + wxS(":\t") + m_es_algorithm_combo->GetValue() + wxS("\n");
    h += _("Offset Calculated ES point by") + FormatCLocale(" \t%d \n", m_es_offset_spin->GetValue());
    // The translated text serves as the format string, so a translation must keep exactly one %d.
    h += FormatCLocale(wxGetTranslation(wxS("Tau: Fit upto \t%d \tmmHg above EDP \n")).utf8_str(),
                       m_tau_fit_upto_spin->GetValue());
    h += _("Calculate PRSW using") + wxS(":\t") + m_prsw_by_combo->GetValue() + wxS("\n");
    h += m_seam_note + wxS("\n");
    m_text_before_table = h;
}
