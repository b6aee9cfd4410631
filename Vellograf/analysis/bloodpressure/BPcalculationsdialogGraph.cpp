// The graph of the blood-pressure analysis window: the average of the ticked cycles,
// the selected cycle, and labelled markers at the selected cycle's landmarks, which
// the user drags to move a landmark.
#include "analysis/bloodpressure/BPcalculationsdialog.h"

#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "charts/AxisPanel.h"
#include "charts/XYDataChart.h"
#include "shared/ResultsSheet.h"
#include "shared/AppResources.h"

#include <wx/checklst.h>
#include <wx/menu.h>
#include <wx/utils.h>

#include <algorithm>
#include <cmath>

namespace
{
// The landmark markers in the order they are added: the "Show on Graph" item that
// shows each, its label, the result entry holding its sample index, and how its
// height follows the average.
struct SLandmark
{
    unsigned item;
    const char* label;
    size_t entry;
    // Added to the marker's height as a fraction of the Y range, so -0.05 puts it 5 % of the
    // graph's height below the curve.
    double offset;
    bool upper_bound;
};
// Item numbers are positions in the check list filled by CreateControls: 0 is the average curve, 1
// the ES location, up to 8 for Fill End. Reordering that list means renumbering here.
const SLandmark LANDMARKS[] = {
    {4, "D", 144, -0.05, false}, {2, "ED", 140, -0.05, true}, {5, "MaxDP", 141, 0.0, true},
    {1, "ES", 139, 0.0, true},   {3, "S", 143, 0.05, true},   {7, "N", 145, 0.0, true},
    {6, "MinDP", 142, 0.0, true}, {8, "FillEnd", 146, 0.0, true},
};
constexpr unsigned AVERAGE_ITEM = 0;
constexpr size_t NOTCH_PRESSURE = 21;
// Must stay equal to the entry of the "N" marker above: a drag writes the notch through that
// entry, and the notch pressure is then read through this one.
constexpr size_t NOTCH_INDEX = 145;
// The landmark entries and this one count samples from the same origin, so their difference is a
// position inside the cycle's waveform.
constexpr size_t CYCLE_START = 148;

} // namespace

// Rebuilds the curves and markers from the stored cycles; row i of the results belongs to waveform
// i. It finds no cycles itself, so edits made to the result rows by a marker drag survive it.
void CBPcalculationsdialog::UpdateGraph()
{
    m_graph_update_requested = false;
    wxBusyCursor busy;
    if (m_signals.raw[0].empty())
        return;
    // The row count, the result rows and the waveforms must agree. With 12 rows but 11 waveforms,
    // only the table is refreshed and the curves stay as they were.
    const int rows = std::min(m_row_count, static_cast<int>(std::min(m_results.size(), m_cycle_waveforms.size())));
    if (rows != m_row_count || rows < 1 || m_graph_length < 1)
    {
        if (m_row_count > 0)
            UpdateResultsTable();
        return;
    }
    const int32_t L = m_graph_length;
    m_average_curve.clear();
    m_selected_cycle_curve.clear();
    m_average_sum.assign(static_cast<size_t>(L), 0.0);
    m_graph_xmax = L;
    m_graph_xmin = 0;
    m_selected_cycle_start = 0;
    const int selected = m_row_list ? m_row_list->GetSelection() : wxNOT_FOUND;
    const double yspan = m_y_max - m_y_min;
    // Maps a value to its share of the Y range: 80 in a range of 60 to 160 gives 0.2. Equal limits
    // give 0 instead of a division by zero, and values outside the range are not clamped.
    auto fraction = [&](double v) { return yspan != 0.0 ? (v - m_y_min) / yspan : 0.0; };
    int ticked = 0;
    for (int i = 0; i < rows; ++i)
    {
        const CAutoMarkQueue& wave = m_cycle_waveforms[static_cast<size_t>(i)];
        m_graph_xmax = std::min(m_graph_xmax, static_cast<double>(wave.size()));
        // Never more than this waveform's length or L, which keeps both wave[f] and
        // m_average_sum[f] in bounds.
        const auto upto = static_cast<size_t>(std::min<double>(m_graph_xmax, L));
        std::vector<double>& row = m_results[static_cast<size_t>(i)];
        if (IsRowTicked(i))
        {
            // Entry 0 records the tick as 1 or 0, and is set before the table is updated further
            // down.
            row[0] = 1.0;
            ++ticked;
            for (size_t f = 0; f < upto; ++f)
                m_average_sum[f] += wave[f];
        }
        else
            row[0] = 0.0;
        if (i == selected)
        {
            // Kept as a member because OnGraphMarkerMoved needs it to turn a marker position back
            // into a sample index.
            m_selected_cycle_start = static_cast<int32_t>(row[CYCLE_START]);
            for (size_t f = 0; f < upto; ++f)
                m_selected_cycle_curve.push_back({static_cast<double>(f) / L, fraction(wave[f])});
        }
    }
    // With no ticked cycle there is no average: the curve stays empty and the markers
    // stand on the selected cycle instead.
    const CAutoMarkQueue* reference = nullptr;
    if (ticked > 0)
        for (int32_t j = 0; j < L; ++j)
        {
            // The divisor is the number of ticked cycles, not of rows: three ticked cycles with
            // 90, 96 and 99 at one sample average to 95.
            m_average_sum[static_cast<size_t>(j)] /= ticked;
            m_average_curve.push_back({static_cast<double>(j) / L, fraction(m_average_sum[static_cast<size_t>(j)])});
        }
    else
        reference = &m_cycle_waveforms[static_cast<size_t>(selected >= 0 && selected < rows ? selected : 0)];

    UpdateResultsTable();
    // Header rows come first in the sheet, so with two of them result row 3 is sheet row 5. The
    // bound skips a row the sheet does not have.
    if (selected >= 0 && m_results_sheet && selected + m_header_row_count < m_results_sheet->GetNumberRows())
    {
        m_results_sheet->SelectRow(selected + m_header_row_count);
        m_results_sheet->MakeCellVisible(selected + m_header_row_count, 0);
    }

    m_landmark_markers.clear();
    // Without a valid selection the markers take their landmarks from the first row.
    const std::vector<double>& source = m_results[static_cast<size_t>(selected >= 0 && selected < rows ? selected : 0)];
    const int32_t start = static_cast<int32_t>(source[CYCLE_START]);
    for (const SLandmark& mark : LANDMARKS)
    {
        if (!m_show_on_graph_list || !m_show_on_graph_list->IsChecked(mark.item))
            continue;
        const double at = source[mark.entry] - start;
        // Must precede the cast, since converting NaN or infinity to an integer is undefined.
        if (!std::isfinite(at))
            continue;
        const auto x = static_cast<int32_t>(at);
        if (x < 0 || x >= L)
            continue;
        // The marker stands on the average, or on the reference cycle when nothing is ticked. Past
        // the end of that cycle it takes m_y_min, the bottom of the graph.
        double base = 0.0;
        if (reference)
            base = static_cast<size_t>(x) < reference->size() ? (*reference)[static_cast<size_t>(x)] : m_y_min;
        else
            base = m_average_sum[static_cast<size_t>(x)];
        // For "S" on a curve at 0.60 this gives 0.65. The result is held at 0 or above, and at 1
        // or below where upper_bound is set.
        double y = fraction(base) + mark.offset;
        y = std::max(y, 0.0);
        if (mark.upper_bound)
            y = std::min(y, 1.0);
        GraphMarker marker;
        marker.m_movable = true;
        marker.m_position = static_cast<float>(x);
        marker.m_label_height = static_cast<float>(y);
        // Carries the result entry with the marker, so that a drag can be written back to the
        // right landmark.
        marker.m_value = static_cast<int32_t>(mark.entry);
        marker.m_label = wxGetTranslation(mark.label);
        m_landmark_markers.push_back(marker);
    }
    SetGraphSeries();
}

// Hands the curves, axes and markers to the graph. The series list holds pointers to member
// curves, so those must not become locals of UpdateGraph.
void CBPcalculationsdialog::SetGraphSeries()
{
    m_graph_series.clear();
    m_graph_colours.clear();
    m_graph_series.push_back(&m_empty_series);
    m_graph_series.push_back(&m_empty_series);
    // Series and colours are matched by position: each series added below needs its colour added
    // with it, after the two grey ones for the empty series.
    m_graph_colours.assign(2, wxColour(192, 192, 192));
    if (m_show_on_graph_list && m_show_on_graph_list->IsChecked(AVERAGE_ITEM))
    {
        m_graph_series.push_back(&m_average_curve);
        m_graph_colours.emplace_back(0, 255, 0);
    }
    m_graph_series.push_back(&m_selected_cycle_curve);
    m_graph_colours.emplace_back(255, 0, 0);
    m_xy_graph->SetData(m_graph_series, m_graph_colours, {});

    // The cycles are counted in the analysed samples, at their rate.
    const float R = m_rate > 0.0f ? m_rate : 1.0f;
    const wxString title = m_current_channel ? m_current_channel->GetTitleWithUnits() : wxString();
    m_y_axis_panel->SetAxis(title, m_y_max, m_y_min, CAxisPanel::AXIS_VERTICAL, 5, false, wxS("%4.2f"), *wxBLACK);
    // Samples become milliseconds: 800 samples at 250 per second end the axis at 3200.
    m_x_axis_panel->SetAxis(_("Time (ms)"), m_graph_xmax * 1000.0 / R, m_graph_xmin * 1000.0 / R,
                            CAxisPanel::AXIS_HORIZONTAL, 5, false, wxS("%4.2f"), *wxBLACK);
    m_xy_graph->SetCursorEntries(1, m_landmark_markers, static_cast<int>(m_graph_xmax), wxColour(0, 0, 255));
    m_xy_graph->Refresh();
}

void CBPcalculationsdialog::OnGraphMenu(wxCommandEvent&) { ShowYScaleGraphMenu(); }

void CBPcalculationsdialog::SetYAxisScale(wxCommandEvent&) { AskForYAxisRange(); }

void CBPcalculationsdialog::AutoScaleY(wxCommandEvent&) { TakeChannelYRange(m_current_channel); }

void CBPcalculationsdialog::OnYAxisScaleChanged(wxCommandEvent&) { TakeYAxisPanelRange(); }

void CBPcalculationsdialog::SetXAxisScale(wxCommandEvent&)
{
    AppResources::AskForRange(this, _("Set Scale Dialog"), m_graph_xmax, m_graph_xmin);
    m_graph_update_requested = true;
}

void CBPcalculationsdialog::AutoScaleX(wxCommandEvent&)
{
    m_graph_xmin = 0;
    m_graph_xmax = m_graph_length;
    m_graph_update_requested = true;
}

void CBPcalculationsdialog::OnXAxisScaleChanged(wxCommandEvent&)
{
    m_graph_xmax = m_x_axis_panel->GetMaximum();
    m_graph_xmin = m_x_axis_panel->GetMinimum();
    m_graph_update_requested = true;
}

void CBPcalculationsdialog::OnGraphMarkerMoved(wxCommandEvent&)
{
    const int selected = m_row_list ? m_row_list->GetSelection() : wxNOT_FOUND;
    if (selected < 0 || static_cast<size_t>(selected) >= m_results.size())
        return;
    int number = -1;
    GraphMarker marker;
    // The number indexes m_landmark_markers, which SetGraphSeries passed to the graph in the same
    // order.
    if (m_xy_graph->GetSelectedCursor(number, marker) != 0 || number < 0 ||
        static_cast<size_t>(number) >= m_landmark_markers.size())
        return;
    m_landmark_markers[static_cast<size_t>(number)] = marker;
    std::vector<double>& row = m_results[static_cast<size_t>(selected)];
    // The position counts from the cycle's start: with a start of 5000, a marker dropped at 322.6
    // stores 5323.
    if (marker.m_value >= 0 && static_cast<size_t>(marker.m_value) < row.size())
        row[static_cast<size_t>(marker.m_value)] = m_selected_cycle_start + std::lround(marker.m_position);
    // The notch pressure follows the notch.
    if (static_cast<size_t>(selected) < m_cycle_waveforms.size())
    {
        const CAutoMarkQueue& wave = m_cycle_waveforms[static_cast<size_t>(selected)];
        // Runs after a move of any marker. A notch at 5410 in a cycle starting at 5000 reads
        // sample 410; a notch outside the waveform, or a NaN, leaves the old pressure in place.
        const double at = row[NOTCH_INDEX] - row[CYCLE_START];
        if (at >= 0 && at < static_cast<double>(wave.size()))
            row[NOTCH_PRESSURE] = wave[static_cast<size_t>(at)];
    }
    // The moved landmark stays: the table and the graph are redrawn, the cycles are
    // not found again (that would put the landmark back).
    m_table_update_requested = true;
    m_graph_update_requested = true;
}
