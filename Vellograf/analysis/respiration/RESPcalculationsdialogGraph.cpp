// The graph of the respiration window: the selected breath's volume over the
// cycle window, the graph menu and the axis commands.
#include "analysis/respiration/RESPcalculationsdialog.h"

#include "shared/ResultsSheet.h"
#include "channels/DisplayChannel.h"
#include "charts/AxisPanel.h"
#include "charts/XYDataChart.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "shared/AppResources.h"

#include <wx/checklst.h>
#include <wx/menu.h>
#include <wx/utils.h>

#include <algorithm>

// Draws the selected breath as a curve over the cycle window and keeps the results table in step
// with the list. UpdateGraph answers m_graph_update_requested: it copies the ticks into the rows,
// builds m_overlay_series from m_volume, refreshes the table and hands over to PlotCycleGraph. The
// axis commands change a range or a flag and request a new drawing. The curve is stored as
// fractions of the axes, so it has to be rebuilt whenever a range changes.
void CRESPcalculationsdialog::UpdateGraph()
{
    m_graph_update_requested = false;
    wxBusyCursor busy;
    if (m_volume.empty())
        return;
    const int count = std::min(m_row_count, static_cast<int>(m_results.size()));
    m_empty_series.clear();
    m_overlay_series.clear();
    m_time_range_max = m_cycle_window;
    m_time_range_min = 0.0;
    const int selected = m_row_list ? m_row_list->GetSelection() : wxNOT_FOUND;
    const double span = m_y_max - m_y_min;
    for (int k = 0; k < count; ++k)
    {
        // Written for each row before the test below skips the unselected ones, as the table needs
        // all the ticks.
        m_results[static_cast<size_t>(k)][RSP_TICKED] = IsRowTicked(k) ? 1.0 : 0.0;
        if (k != selected || static_cast<size_t>(k) >= m_cycle_indices.size() || m_cycle_window <= 0)
            continue;
        const int32_t s = std::max(0, m_cycle_indices[static_cast<size_t>(k)]);
        // The sum is formed in 64 bits so that it cannot overflow, then cut at the last sample. A
        // start at 9000 with a window of 1500 in 10000 samples stops at 10000, and the curve ends
        // at two thirds of the width.
        const int32_t stop =
            static_cast<int32_t>(std::min<int64_t>(int64_t{s} + m_cycle_window, static_cast<int64_t>(m_volume.size())));
        for (int32_t j = s; j < stop; ++j)
            m_overlay_series.push_back({static_cast<double>(j - s) / m_cycle_window,
                                        span != 0.0 ? (m_volume[static_cast<size_t>(j)] - m_y_min) / span : 0.0});
    }
    UpdateResultsTable();
    if (selected >= 0 && selected < count)
    {
        // The sheet's header rows stand above the breaths, so list entry 0 is sheet row
        // m_header_row_count.
        const int row = selected + m_header_row_count;
        if (row < m_results_sheet->GetNumberRows())
        {
            m_results_sheet->SelectRow(row);
            m_results_sheet->MakeCellVisible(row, 0);
        }
    }
    m_bar_values.clear();
    m_bar_labels.clear();
    PlotCycleGraph();
}

void CRESPcalculationsdialog::PlotCycleGraph()
{
    // Series and colours match by position: the overlay is fourth and therefore red.
    m_graph_series = {nullptr, nullptr, &m_empty_series, &m_overlay_series};
    m_graph_colours = {wxColour(192, 192, 192), wxColour(192, 192, 192), wxColour(0, 255, 0), wxColour(255, 0, 0)};
    m_graph_series_styles = {0};
    m_xy_graph->SetData(m_graph_series, m_graph_colours, m_graph_series_styles);
    const int xDivisions = m_document ? m_document->GetDataModule().GetDisplaySettings().m_grid_x_divisions : 5;
    const int yDivisions = m_document ? m_document->GetDataModule().GetDisplaySettings().m_grid_y_divisions : 5;
    const wxString title = m_volume_channel ? wxString::Format(wxS("%s (%s)"), m_volume_channel->GetTitle(),
                                                               m_volume_channel->GetUnitsText())
                                            : wxString();
    m_y_axis_panel->SetAxis(title, m_y_max, m_y_min, CAxisPanel::AXIS_VERTICAL, yDivisions, false, wxS("%4.2f"),
                            *wxBLACK);
    // Turns samples into milliseconds for the axis: a window of 480 samples at 400 a second reads
    // 1200 ms.
    const double R = m_rate > 0.0f ? m_rate : 1.0;
    // Without a breath there is no cycle window: the time axis keeps its last range.
    if (m_time_range_max > m_time_range_min)
        m_x_axis_panel->SetAxis(_("Time (ms)"), m_time_range_max * 1000.0 / R, m_time_range_min * 1000.0 / R,
                                CAxisPanel::AXIS_HORIZONTAL, xDivisions, false, wxS("%4.2f"), *wxBLACK);
    m_xy_graph->SetCursorEntries(1, {}, static_cast<int>(m_time_range_max), *wxBLUE);
    m_xy_graph->Refresh();
}

// ---- graph menu and axes

void CRESPcalculationsdialog::OnGraphMenu(wxCommandEvent&)
{
    ShowYScaleGraphMenu();
}

void CRESPcalculationsdialog::SetXAxisScale(wxCommandEvent&)
{
    // The time axis always spans the cycle window: only the autoscale flag changes.
    if (AppResources::ShowGraphSetScaleDialog(this, &m_time_range_max, &m_time_range_min))
        m_autoscale_time = false;
    // Requested even if the dialog was cancelled; the graph is then just drawn again.
    m_graph_update_requested = true;
}

void CRESPcalculationsdialog::SetYAxisScale(wxCommandEvent&)
{
    AskForYAxisRange();
}

void CRESPcalculationsdialog::AutoScaleX(wxCommandEvent&)
{
    m_autoscale_time = true;
    m_time_range_min = 0.0;
    // UpdateGraph sets the same range, so both must change together.
    m_time_range_max = m_cycle_window;
    m_graph_update_requested = true;
}

void CRESPcalculationsdialog::AutoScaleY(wxCommandEvent&)
{
    TakeChannelYRange(m_volume_channel);
}

void CRESPcalculationsdialog::OnYAxisScaleChanged(wxCommandEvent&)
{
    TakeYAxisPanelRange();
}

void CRESPcalculationsdialog::OnXAxisScaleChanged(wxCommandEvent&)
{
    m_autoscale_time = false;
    m_graph_update_requested = true;
}
