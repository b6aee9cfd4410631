// The ECG window's group view (graph kind 0): the included beats of the chosen group,
// the chosen beat, the group's average with its isoelectric line and the nine wave
// points, which the user drags to measure the average again.
#include "analysis/ecg/ECGCalculationsDialog.h"

#include "analysis/ECGParameterTables.h"
#include "channels/DisplayChannel.h"
#include "charts/AxisPanel.h"
#include "charts/XYDataChart.h"

#include <wx/checklst.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <cmath>

namespace
{
// The nine wave points the graph shows: their results-row entries, labels and label
// offsets (peaks above the curve, the others below).
struct SWavePoint
{
    size_t entry;
    const char* label;
    // Added to the marker's height as a fraction of the graph's height, so 0.05 lifts a label by
    // five percent of the graph.
    float offset;
};
// The entries stand in the order the points follow each other through a beat. OnWavePointsMoved
// gives the k-th cursor from the left to the k-th entry and PlaceWavePointMarkers takes the k-th
// offset, so a reordered table would mix up the points.
const SWavePoint WAVE_POINTS[9] = {
    {ECGParameters::P_BEGIN, "Pb", -0.05f}, {ECGParameters::P_PEAK, "P", 0.05f},
    {ECGParameters::P_END, "Pe", -0.05f},   {ECGParameters::Q_BEGIN, "Q", -0.05f},
    {ECGParameters::R_PEAK, "R", 0.05f},    {ECGParameters::S_END, "S", -0.05f},
    {ECGParameters::T_BEGIN, "Tb", -0.05f}, {ECGParameters::T_PEAK, "T", 0.05f},
    {ECGParameters::T_END, "Te", -0.05f},
};
} // namespace

void CECGcalculationsdialog::UpdateGraph()
{
    if (m_graph_kind == GRAPH_ECG)
        ShowGroup();
    else
    {
        // ShowGroup clears the request itself, ahead of its first return; for the other graph
        // kinds it is cleared here.
        m_graph_update_requested = false;
        UpdateOtherGraph();
    }
}

// Redraws the chosen group from the stored beats: the view is limited to the cycle window, the
// curves are scaled to fractions of the graph and left in members, and DrawGroupView hands these
// to the chart.
void CECGcalculationsdialog::ShowGroup()
{
    m_graph_update_requested = false;
    if (m_channel_data.empty())
        return;
    wxBusyCursor busy;
    // The question comes only while m_settings_changed is set, and m_ask, where given, takes the
    // place of the message box. No and Cancel both go on to draw the results as they are.
    if (m_settings_changed &&
        (m_ask ? m_ask(_("Settings changed. Recalculate Data?"), _("Recalculate Data"),
                       wxYES_NO | wxCANCEL | wxICON_QUESTION)
               : wxMessageBox(_("Settings changed. Recalculate Data?"), _("Recalculate Data"),
                              wxYES_NO | wxCANCEL | wxICON_QUESTION, this)) == wxYES)
        RunAnalysis();

    m_curve_list_positions.clear();
    m_cycle_curves.clear();
    m_average_curve.clear();
    m_selected_cycle_curve.clear();
    m_baseline_curve.clear();
    m_bar_values.clear();
    m_bar_labels.clear();
    m_bar_values2.clear();
    if (!m_row_list || m_row_list->IsEmpty())
    {
        DrawGroupView();
        return;
    }
    int g = m_row_list->GetSelection();
    if (g < 0)
    {
        m_row_list->SetSelection(0);
        // SetSelection sends no event, so the row handler is called by hand. A redraw it may
        // request is dropped afterwards, because this call goes on to draw that row.
        wxCommandEvent none;
        OnRowSelected(none);
        m_graph_update_requested = false;
        g = 0;
    }
    int first = 0, end = 0;
    if (!m_groups.GroupSpan(g, first, end) || m_groups.m_waveforms.empty())
        return;
    const int L = static_cast<int>(m_groups.m_waveforms.front().size());
    // The whole average, not only the part in view: dragged wave points are measured
    // on it.
    m_average_cycle = m_groups.AverageBeats(first, end);
    // No beat chosen in the cycle list: none is highlighted.
    const int chosen = SelectedCycle();

    m_x_max = std::min(m_x_max, m_window_end_time);
    m_x_min = std::max(m_x_min, m_window_start_time);
    const double rate = m_sample_rate;
    // The axis limits become sample indexes into the waveforms. With a window starting at -0.125 s
    // and 1000 samples per second, an axis from 0 to 0.875 s gives 125 as the start and 999 as the
    // end, which the loops leave out.
    m_view_start = std::max(static_cast<int>((m_x_min - m_window_start_time) * rate), 0);
    m_view_end = static_cast<int>(m_x_max * rate - m_window_start_time * rate - 1.0);
    // At least one sample stays in view, so the width is never zero. The upper bound rises with
    // the lower one because std::clamp needs the two in order.
    m_view_end = std::clamp(m_view_end, m_view_start + 1, std::max(L, m_view_start + 1));
    const double width = m_view_end - m_view_start;
    const int last = std::min(m_view_end, L);

    const auto included = [this](int c) { return m_groups.m_cycles[static_cast<size_t>(c)].m_status > 0; };
    if (m_ecg_auto_y)
    {
        // The reversed start values mark an empty search: without an included sample, or with a
        // completely flat signal, top is not above bottom and the former range stays. Excluded
        // beats do not count, so a chosen beat that is excluded may run out of the graph.
        double top = -1e9, bottom = 1e9;
        for (int c = first; c < end; ++c)
            if (included(c))
            {
                const CAutoMarkQueue& w = m_groups.m_waveforms[static_cast<size_t>(c)];
                for (int j = m_view_start; j < std::min(last, static_cast<int>(w.size())); ++j)
                {
                    const double v = w[static_cast<size_t>(j)];
                    top = std::max(top, v);
                    bottom = std::min(bottom, v);
                }
            }
        if (top > bottom)
        {
            m_y_max = top;
            m_y_min = bottom;
        }
    }
    const double span = m_y_max != m_y_min ? m_y_max - m_y_min : 1.0;
    const auto y = [this, span](double v) { return (v - m_y_min) / span; };
    const auto curveOf = [&](int c)
    {
        ChartPointList curve;
        const CAutoMarkQueue& w = m_groups.m_waveforms[static_cast<size_t>(c)];
        for (int j = m_view_start; j < std::min(last, static_cast<int>(w.size())); ++j)
            curve.push_back({(j - m_view_start) / width, y(w[static_cast<size_t>(j)])});
        return curve;
    };

    int count = 0;
    for (int c = first; c < end; ++c)
    {
        if (included(c))
        {
            ++count;
            if (c == chosen)
                m_selected_cycle_curve = curveOf(c);
            else
            {
                m_cycle_curves.push_back(curveOf(c));
                // Kept in step with m_cycle_curves. The chosen beat and the excluded ones have no
                // curve there, so OnGraphDoubleClick needs this list to get from a curve back to
                // the beat's place in the group.
                m_curve_list_positions.push_back(c - first);
            }
        }
        else if (c == chosen)
            m_selected_cycle_curve = curveOf(c);
    }
    // A group without an included beat has no average: no curve, no wave points.
    if (count > 0)
    {
        for (int j = m_view_start; j < std::min(last, static_cast<int>(m_average_cycle.size())); ++j)
            m_average_curve.push_back({(j - m_view_start) / width, y(m_average_cycle[static_cast<size_t>(j)])});
        if (g < static_cast<int>(m_group_averages.size()))
            m_group_averages[static_cast<size_t>(g)] = m_average_cycle;

        if (g < static_cast<int>(m_results.size()) && m_results[static_cast<size_t>(g)].size() >= ECGParameters::ROW_LENGTH)
        {
            const std::vector<double>& row = m_results[static_cast<size_t>(g)];
            for (const SWavePoint& point : WAVE_POINTS)
            {
                // The results row counts samples from the start of the cycle window, the markers
                // from the left edge of the view: entry 300 becomes 175 when the view starts at
                // 125.
                m_bar_values.push_back(static_cast<float>(row[point.entry] - m_view_start));
                m_bar_labels.push_back(wxString::FromUTF8(point.label));
            }
            PlaceWavePointMarkers();
            const double level = row[ECGParameters::ISOELECTRIC];
            if (std::isfinite(level))
                m_baseline_curve = {{0.0, y(level)}, {1.0, y(level)}};
        }
    }

    if (m_artifact_note_text && chosen >= 0)
        m_artifact_note_text->ChangeValue(FormatCycleParameters(m_groups.m_cycles[static_cast<size_t>(chosen)]) +
                                          CycleNote());
    DrawGroupView();
}

// Works from m_bar_values, the view start, the y range and m_average_cycle, which must be up to
// date. With a y range from 0 to 2, a peak of 1.5 lands at 0.75 and its offset of 0.05 lifts the
// label to 0.80.
void CECGcalculationsdialog::PlaceWavePointMarkers()
{
    m_bar_values2.clear();
    const double span = m_y_max != m_y_min ? m_y_max - m_y_min : 1.0;
    float height = 0.0f;
    for (size_t k = 0; k < m_bar_values.size(); ++k)
    {
        const double at = static_cast<double>(m_view_start) + m_bar_values[k];
        // A point before the window (or beyond the average) keeps the height of the one before it.
        if (at >= 0.0 && at < static_cast<double>(m_average_cycle.size()))
        {
            const double v = m_average_cycle[static_cast<size_t>(at)];
            height = static_cast<float>((v - m_y_min) / span) + WAVE_POINTS[std::min<size_t>(k, 8)].offset;
        }
        // The limited height is also what a following point without a sample takes over. If the
        // very first point has none, it sits at 0.
        height = std::clamp(height, 0.0f, 1.0f);
        m_bar_values2.push_back(height);
    }
}

void CECGcalculationsdialog::OnWavePointsMoved(wxCommandEvent&)
{
    if (m_graph_kind != GRAPH_ECG || !m_xy_graph || !m_row_list)
        return;
    const int g = m_row_list->GetSelection();
    // Without a chosen group there is no row the points belong to.
    if (g < 0 || g >= static_cast<int>(m_results.size()) ||
        m_results[static_cast<size_t>(g)].size() < ECGParameters::ROW_LENGTH || m_average_cycle.empty())
        return;
    std::vector<float> fractions;
    m_xy_graph->GetCursorPositions(fractions);
    if (fractions.size() != std::size(WAVE_POINTS))
        return;
    // Sorted: dragging a point past its neighbour swaps the wave points they stand for.
    std::sort(fractions.begin(), fractions.end());
    const float width = static_cast<float>(m_view_end - m_view_start);
    std::vector<double>& row = m_results[static_cast<size_t>(g)];
    m_bar_values.clear();
    for (size_t k = 0; k < fractions.size(); ++k)
    {
        m_bar_values.push_back(fractions[k] * width);
        // Cursor fractions refer to the view, row entries to the whole cycle. At a view start of
        // 100 and a width of 400, a cursor at 0.25 gives marker 100 and entry 200.
        row[WAVE_POINTS[k].entry] = m_view_start + m_bar_values.back();
    }
    PlaceWavePointMarkers();
    CAutoMarkCalculation engine;
    // The whole average is measured even when the view is zoomed, because the positions in the row
    // count from its first sample.
    engine.MeasureECGIntervals(m_average_cycle, row, m_sample_rate, m_calc_data.m_parameters);
    // The T-P durations of this group and the one before it rest on the moved points.
    CECGCycleGroups::FillTPDurations(m_results, m_sample_rate);
    UpdateResultsTable();
    m_xy_graph->SetCursorValues(1, m_bar_values, static_cast<int>(width), m_bar_labels, true, m_bar_values2,
                                wxColour(0, 0, 255));
    m_xy_graph->Refresh();
}

void CECGcalculationsdialog::DrawGroupView()
{
    if (!m_xy_graph)
        return;
    m_graph_series.clear();
    m_graph_colours.clear();
    m_graph_series_styles.clear();
    const auto add = [this](const ChartPointList& curve, const wxColour& colour, int style)
    {
        // The list holds addresses, not copies. The curves must be finished before this point, as
        // adding to m_cycle_curves later could move its elements.
        m_graph_series.push_back(&curve);
        m_graph_colours.push_back(colour);
        m_graph_series_styles.push_back(style);
    };
    if (!m_show_average_only)
    {
        for (const ChartPointList& curve : m_cycle_curves)
            add(curve, wxColour(170, 170, 170), 3);
        add(m_selected_cycle_curve, wxColour(220, 0, 0), 3);
    }
    add(m_average_curve, wxColour(0, 0, 0), 4);
    add(m_baseline_curve, wxColour(0, 160, 0), 3);
    m_xy_graph->SetData(m_graph_series, m_graph_colours, m_graph_series_styles);
    // The width of at least one also covers the empty view, which ShowGroup draws before it has
    // worked out the view limits.
    m_xy_graph->SetCursorValues(1, m_bar_values, std::max(m_view_end - m_view_start, 1), m_bar_labels, true,
                                m_bar_values2, wxColour(0, 0, 255));
    if (m_x_axis_panel)
        m_x_axis_panel->SetAxis(_("Time (s)"), m_x_max, m_x_min, CAxisPanel::AXIS_HORIZONTAL, 2, false, wxS("%g"),
                                *wxBLACK);
    if (m_y_axis_panel)
        m_y_axis_panel->SetAxis(m_display_channel ? m_display_channel->GetTitleWithUnits() : wxString(), m_y_max,
                                m_y_min, CAxisPanel::AXIS_VERTICAL, 2, false, wxS("%g"), *wxBLACK);
    m_xy_graph->Refresh();
}
