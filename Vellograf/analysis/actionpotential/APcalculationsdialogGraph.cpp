// The graphs of the action-potential window: the selected AP with the average of
// the ticked ones, its baseline and markers, the two measuring cursors, the
// superimposed plot, the axis commands and the export of the average.
#include "analysis/actionpotential/APcalculationsdialog.h"

#include "shared/ResultsSheet.h"
#include "channels/DisplayChannel.h"
#include "charts/AxisPanel.h"
#include "charts/XYDataChart.h"
#include "foundation/TruncateToInt.h"
#include "shared/AppResources.h"

#include <wx/checklst.h>
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/utils.h>

#include <algorithm>
#include <cmath>

namespace
{
// "Show on Graph" items 4 .. 11 and the element that places each.
struct SAPMarkerItem
{
    // A ShowItem value, also passed on as the marker's kind.
    int item;
    // Index into the AP's results row, where the position of the point is held.
    size_t element;
    const char* label;
    double lift; // added to the y fraction
};
const SAPMarkerItem AP_POINT_MARKERS[] = {
    {4, 33, "dAmax", 0.0}, {5, 34, "dAmin", 0.0}, {6, 35, "dAmax", 0.0}, {7, 36, "dAmin", 0.0},
    {8, 43, "P", 0.05},    {9, 38, "R1", -0.05},  {10, 39, "R2", -0.05}, {11, 40, "R3", -0.05}};
// The point markers use their item number, at most 11, as kind, so 12 and 13 belong to C1 and C2
// alone and OnGraphMarkerMoved can pick them out.
constexpr int AP_CURSOR_KIND = 11; // + 1, + 2
} // namespace

int32_t CAPcalculationsdialog::XStart() const
{
    // Milliseconds times samples per second, over 1000. At a rate of 10000, a minimum of 2.55 ms
    // gives 25.5 and so sample 25.
    return TruncateToInt32(m_rate * std::max(m_x_min, 0.0) / 1000.0);
}

int32_t CAPcalculationsdialog::XEnd() const
{
    // Used as an exclusive end. The maximum is not clamped, so callers must check that XEnd() -
    // XStart() is above 0 before dividing by it.
    return TruncateToInt32(m_rate * m_x_max / 1000.0);
}

double CAPcalculationsdialog::YFraction(double value) const
{
    // Maps m_y_min to 0 and m_y_max to 1 without clamping: with a range of -80 to 40, -20 gives
    // 0.5 and 100 gives 1.5. An empty range gives 0 instead of dividing by zero.
    const double span = m_y_max - m_y_min;
    return span != 0.0 ? (value - m_y_min) / span : 0.0;
}

void CAPcalculationsdialog::UpdateGraph()
{
    m_graph_update_requested = false;
    if (m_graph_mode == 0)
        UpdateAPGraph();
    else
        DrawSuperimposedPlot();
}

void CAPcalculationsdialog::UpdateAPGraph()
{
    wxBusyCursor busy;
    // Results and windows run in parallel, one entry per AP. The smaller size keeps an index valid
    // in both.
    const int count = static_cast<int>(std::min(m_results.size(), m_windows.size()));
    // One AP is drawn like many.
    if (m_data.empty() || count < 1)
    {
        // Results without channel data still get their table refreshed, while the graph stays as
        // it is.
        if (count > 0)
            UpdateResultsTable();
        return;
    }
    m_average_series.clear();
    m_selected_series.clear();
    m_baseline_series.clear();
    // Written back, not just used, so that the axis label agrees with XStart(), which starts at 0
    // at the lowest.
    m_x_min = std::max(m_x_min, 0.0);
    const int32_t xs = XStart(), xe = XEnd(), span = xe - xs;
    // Without a selection the baseline and markers come from the first AP. The selected trace is
    // still left out, because it is filled only for a real selection.
    m_selected_ap = 0;

    std::vector<bool> ticked(static_cast<size_t>(count));
    for (int l = 0; l < count; ++l)
    {
        ticked[static_cast<size_t>(l)] = IsRowTicked(l);
        // The tick is copied into the row before UpdateResultsTable() runs, so the row and the
        // average are based on the same ticks.
        m_results[static_cast<size_t>(l)][APE_TICKED] = ticked[static_cast<size_t>(l)] ? 1.0 : 0.0;
    }
    m_average = AverageActionPotentials(m_windows, ticked, xs, xe, m_longest_window);
    const int selected = SelectedAP();
    if (selected >= 0 && selected < count)
        m_selected_ap = selected;
    UpdateResultsTable();
    // List entries count from 0 but the sheet has header rows first: entry 2 with 3 header rows is
    // sheet row 5.
    const int row = selected + m_header_row_count;
    if (selected >= 0 && row < m_results_sheet->GetNumberRows())
    {
        m_results_sheet->SelectRow(row);
        m_results_sheet->MakeCellVisible(row, 0);
    }
    // The divisions by span below need a positive range. The table is already up to date at this
    // point.
    if (span <= 0)
        return;

    const CAutoMarkQueue& window = m_windows[static_cast<size_t>(m_selected_ap)];
    if (selected >= 0 && selected < count)
        for (int32_t j = xs; j < m_average.common; ++j)
            m_selected_series.push_back(
                {static_cast<double>(j - xs) / span, YFraction(window[static_cast<size_t>(j)])});
    // Nothing ticked: there is no average to draw.
    for (int32_t k = 0; k < m_average.common - xs; ++k)
        if (std::isfinite(m_average.trace[static_cast<size_t>(k)]))
            m_average_series.push_back({static_cast<double>(k) / span, YFraction(m_average.trace[static_cast<size_t>(k)])});
    // The baseline is a flat line, so two points at the edges of the plot are enough.
    const double yb = YFraction(m_results[static_cast<size_t>(m_selected_ap)][APE_BASELINE]);
    m_baseline_series = {{0.0, yb}, {1.0, yb}};
    UpdateMarkers();
    DrawAPGraph();
}

// Rebuilds m_graph_markers for the AP in m_selected_ap. It also settles m_cursor, and may write
// cursor values into the results, so it does more than prepare the drawing.
void CAPcalculationsdialog::UpdateMarkers()
{
    m_graph_markers.clear();
    // DrawSuperimposedPlot calls this without setting m_selected_ap, and the results may be empty,
    // so the index is checked again.
    if (static_cast<size_t>(m_selected_ap) >= std::min(m_results.size(), m_windows.size()))
        return;
    std::vector<double>& row = m_results[static_cast<size_t>(m_selected_ap)];
    const CAutoMarkQueue& window = m_windows[static_cast<size_t>(m_selected_ap)];
    // Positions in the row count from the same origin as the window start. With p = 1250, s = 1000
    // and xs = 50, the point is sample 250 of the window and is drawn at 200, since marker
    // positions count from the left edge of the plot.
    const double s = row[APE_WINDOW_START];
    const int32_t xs = XStart();
    // A position outside the window reads as 0 in signal units, which YFraction then places like
    // any other value.
    auto value = [&](double p) {
        const double k = p - s;
        return k >= 0.0 && k < static_cast<double>(window.size()) ? static_cast<double>(window[static_cast<size_t>(k)])
                                                                   : 0.0;
    };
    auto add = [&](double x, double y, bool movable, int kind, const wxString& label) {
        GraphMarker marker;
        marker.m_movable = movable;
        marker.m_position = static_cast<float>(x);
        marker.m_label_height = static_cast<float>(y);
        marker.m_value = kind;
        marker.m_label = label;
        m_graph_markers.push_back(marker);
    };
    for (const SAPMarkerItem& m : AP_POINT_MARKERS)
    {
        const double p = row[m.element];
        // Written as a negated comparison so that NaN is skipped along with zero and negative
        // positions.
        if (!IsItemShown(static_cast<ShowItem>(m.item)) || !(p > 0.0))
            continue;
        double y = YFraction(value(p)) + m.lift;
        // The slope markers, items 4 to 7, are held inside the plot. The others are only kept from
        // falling below it: a plateau at 0.98 is lifted to 1.03 and stays there, while a recovery
        // point at 0.03 drops to -0.02 and is raised to 0.
        y = m.item <= 7 ? std::clamp(y, 0.0, 1.0) : std::max(y, 0.0);
        add(p - s - xs, y, false, m.item, wxString::FromAscii(m.label));
    }
    const double baseline = YFraction(row[APE_BASELINE]);
    const struct
    {
        ShowItem item;
        size_t element;
        const char* label;
    } ends[] = {{ShowPeakStart, APE_PEAK_START, "S"}, {ShowPeakStop, APE_PEAK_STOP, "E"}};
    // S and E sit 0.05 below the baseline, not on the trace.
    for (const auto& m : ends)
        if (IsItemShown(m.item) && row[m.element] > 0.0)
            add(row[m.element] - s - xs, std::max(baseline - 0.05, 0.0), false, m.item, wxString::FromAscii(m.label));

    if (!IsItemShown(ShowCursors))
        return;
    // Read before CalculateCursorParameters() below can fill the row.
    const bool stored = row[APE_CURSOR1] > 0.0;
    for (int k = 1; k <= 2; ++k)
    {
        // The row's own cursor comes first. A negative offset means it has none, and then the
        // cursor keeps its offset from the AP shown before. The default is used only while
        // m_cursor is still negative, as it is initially.
        const int32_t at = ActionPotentialCursorOffset(row, k, m_rate);
        if (at >= 0)
            m_cursor[k - 1] = at;
        if (m_cursor[k - 1] < 0)
            m_cursor[k - 1] = ActionPotentialDefaultCursor(row, k);
    }
    // Gives a row without cursors its values at the inherited or default offsets. This acts on the
    // list selection, so nothing is written when no AP is selected.
    if (!stored)
        CalculateCursorParameters();
    // C2 is placed 0.05 above C1 so that the labels stay apart when the cursors meet. These are
    // the only movable markers.
    for (int k = 1; k <= 2; ++k)
        add(m_cursor[k - 1] - xs, std::max(baseline + (k - 1) * 0.05, 0.0), true, AP_CURSOR_KIND + k,
            wxString::Format(wxS("C%d"), k));
}

void CAPcalculationsdialog::SetYAxis()
{
    const wxString title = m_display_channel ? m_display_channel->GetTitleWithUnits() : wxString();
    m_y_axis_panel->SetAxis(title, m_y_max, m_y_min, CAxisPanel::AXIS_VERTICAL, 5, false, wxS("%4.2f"), *wxBLACK);
}

void CAPcalculationsdialog::DrawAPGraph()
{
    // Colours go by position, so a hidden series is replaced by the empty one rather than dropped.
    // Dropping the baseline, for example, would turn the average black.
    m_graph_series = {&m_empty_series, IsItemShown(ShowBaseline) ? &m_baseline_series : &m_empty_series,
                      IsItemShown(ShowAverage) ? &m_average_series : &m_empty_series, &m_selected_series};
    m_graph_colours = {*wxLIGHT_GREY, *wxBLACK, *wxGREEN, *wxRED};
    m_xy_graph->SetData(m_graph_series, m_graph_colours, {});
    SetYAxis();
    m_x_axis_panel->SetAxis(_("Time (ms)"), m_x_max, m_x_min, CAxisPanel::AXIS_HORIZONTAL, 5, false, wxS("%4.2f"),
                            *wxBLACK);
    // The range is given in samples, the unit of the marker positions.
    m_xy_graph->SetCursorEntries(1, m_graph_markers, XEnd() - XStart(), *wxBLUE);
    m_xy_graph->Refresh();
}

void CAPcalculationsdialog::DrawSuperimposedPlot()
{
    UpdateMarkers();
    m_x_min = std::max(m_x_min, 0.0);
    const int32_t xs = XStart(), xe = XEnd(), span = xe - xs;
    if (span <= 0)
        return;
    // Set only once there is a range to draw. With an empty one the earlier mode stays in force.
    m_graph_mode = 1;
    m_superimposed.clear();
    const int count = static_cast<int>(std::min(m_results.size(), m_windows.size()));
    const int selected = SelectedAP();
    // The limit to one block needs a valid selection to name the block. Without one, the ticked
    // APs of all blocks are drawn.
    const bool oneBlock = m_calc_data.GetParameter(0) == 2.0 && selected >= 0 && selected < count;
    const double block = oneBlock ? m_results[static_cast<size_t>(selected)][APE_BLOCK] : 0.0;
    std::vector<wxColour> colours;
    m_superimposed.reserve(static_cast<size_t>(count));
    for (int l = 0; l < count; ++l)
    {
        if (!IsRowTicked(l) || (oneBlock && m_results[static_cast<size_t>(l)][APE_BLOCK] != block))
            continue;
        const CAutoMarkQueue& window = m_windows[static_cast<size_t>(l)];
        ChartPointList& series = m_superimposed.emplace_back();
        // Each trace runs to the end of its own window, so a short one simply stops early.
        for (int32_t j = xs; j < static_cast<int32_t>(window.size()) && j < xe; ++j)
            series.push_back({static_cast<double>(j - xs) / span, YFraction(window[static_cast<size_t>(j)])});
        // The hue depends on the place in the whole list, so an AP keeps its colour when others
        // are unticked. With 4 APs the hues are 180, 120, 60 and 0, the last being red.
        const float hue = static_cast<float>(std::clamp(240 - (240 * (l + 1)) / count, 0, 240));
        float red = 0, green = 0, blue = 0;
        CkymBaseChart::HsvToRgb(red, green, blue, hue, 1.0f, 1.0f);
        colours.emplace_back(static_cast<unsigned char>(red), static_cast<unsigned char>(green),
                             static_cast<unsigned char>(blue));
    }
    m_graph_series.clear();
    // The addresses are taken after the list is complete, because a growing vector may move its
    // elements.
    for (const ChartPointList& series : m_superimposed)
        m_graph_series.push_back(&series);
    m_graph_colours = colours;
    m_graph_series_styles.assign(m_graph_series.size(), 3);
    m_xy_graph->SetData(m_graph_series, m_graph_colours, m_graph_series_styles);
    // The empty list takes the markers off the chart, though m_graph_markers keeps them.
    m_xy_graph->SetCursorEntries(1, {}, span, *wxBLUE);
    SetYAxis();
    m_x_axis_panel->SetAxis(_("Time"), m_x_max, m_x_min, CAxisPanel::AXIS_HORIZONTAL, 5, false, wxS("%4.2f"),
                            *wxBLACK);
    m_xy_graph->Refresh();
}

void CAPcalculationsdialog::CalculateCursorParameters()
{
    const int selected = SelectedAP();
    if (selected < 0 || static_cast<size_t>(selected) >= std::min(m_results.size(), m_windows.size()))
        return;
    // The cursors are passed as offsets into the window, not as positions on the plot.
    SetActionPotentialCursorValues(m_results[static_cast<size_t>(selected)], m_windows[static_cast<size_t>(selected)],
                                   m_cursor[0], m_cursor[1], m_rate);
    UpdateResultsTable();
}

// ---- graph menu

void CAPcalculationsdialog::OnGraphMenu(wxCommandEvent&)
{
    wxMenu menu;
    menu.Append(ID_VIEW_AP_GRAPH, _("View AP Graph"));
    menu.Append(ID_VIEW_SUPERIMPOSED, _("View Superimposed Plot"));
    menu.Append(ID_COPY_GRAPH, _("Copy Graph"));
    menu.Append(ID_SET_Y_SCALE, _("Set Y axis Scale"));
    menu.AppendCheckItem(ID_AUTOSCALE_Y, _("AutoScale the Y axis"))->Check(m_autoscale_y);
    menu.Append(ID_SET_X_SCALE, _("Set X axis Scale"));
    menu.AppendCheckItem(ID_AUTOSCALE_X, _("AutoScale the X axis"))->Check(m_autoscale_x);
    menu.Append(ID_PRESET_CURSORS, _("Preset Cursors to Max, Min"));
    menu.Append(ID_EXPORT_AVERAGE_DATA, _("Export Avg. Data"));
    if (IsItemShown(ShowCursors))
        menu.Append(ID_AUTOSCALE_BETWEEN_CURSORS, _("Autoscale Between Cursors"));
    PopupMenu(&menu);
}

void CAPcalculationsdialog::OnViewAPGraph(wxCommandEvent&)
{
    m_graph_mode = 0;
    UpdateAPGraph();
}

void CAPcalculationsdialog::OnViewSuperimposedPlot(wxCommandEvent&)
{
    DrawSuperimposedPlot();
}

// Moves C1 to the largest and C2 to the smallest sample between the cursors. With cursors at 10
// and 50, a peak at 22 and a trough at 41, they end at 22 and 41.
void CAPcalculationsdialog::OnPresetCursors(wxCommandEvent&)
{
    const int selected = SelectedAP();
    if (selected < 0 || static_cast<size_t>(selected) >= m_windows.size())
        return;
    const CAutoMarkQueue& window = m_windows[static_cast<size_t>(selected)];
    const auto length = static_cast<int32_t>(window.size());
    int32_t& c1 = m_cursor[0];
    int32_t& c2 = m_cursor[1];
    // Cursors can be unset at -1, or carried over from a longer window, so both are checked
    // against this one before indexing.
    if (!(c1 > 0 && c2 > 0 && c1 < length && c2 < length))
        return;
    if (c1 >= c2)
        c2 = c1;
    else
    {
        // Both searches start at C1 and stop before C2. The strict comparisons keep the first of
        // equal samples.
        int32_t largest = c1, smallest = c1;
        for (int32_t k = c1; k < c2; ++k)
        {
            if (window[static_cast<size_t>(k)] > window[static_cast<size_t>(largest)])
                largest = k;
            if (window[static_cast<size_t>(k)] < window[static_cast<size_t>(smallest)])
                smallest = k;
        }
        c1 = largest;
        c2 = smallest;
    }
    // Must come before the redraw: UpdateMarkers prefers the offsets held in the row, so old ones
    // there would override the new m_cursor.
    CalculateCursorParameters();
    m_graph_update_requested = true;
}

void CAPcalculationsdialog::OnAutoscaleBetweenCursors(wxCommandEvent&)
{
    const int selected = SelectedAP();
    if (selected < 0 || static_cast<size_t>(selected) >= m_windows.size())
        return;
    const CAutoMarkQueue& window = m_windows[static_cast<size_t>(selected)];
    const auto length = static_cast<int32_t>(window.size());
    if (!(m_cursor[0] >= 1 && m_cursor[1] >= 1 && m_cursor[0] < length && m_cursor[1] < length))
        return;
    const double v1 = window[static_cast<size_t>(m_cursor[0])], v2 = window[static_cast<size_t>(m_cursor[1])];
    const double a = std::max(v1, v2), b = std::min(v1, v2);
    // Leaves the cursors' difference free above and below, which puts their values at one and two
    // thirds of the height. Values of 30 and -60 give a range of -150 to 120.
    m_y_max = a + (a - b);
    m_y_min = b - (a - b);
    m_graph_update_requested = true;
}

void CAPcalculationsdialog::OnGraphMarkerMoved(wxCommandEvent&)
{
    int number = -1;
    GraphMarker moved;
    if (m_xy_graph->GetSelectedCursor(number, moved) != 0 || number < 0 ||
        static_cast<size_t>(number) >= m_graph_markers.size())
        return;
    // The list holds x from the range start, as drawn; the cursors are window offsets.
    m_graph_markers[static_cast<size_t>(number)].m_position = moved.m_position;
    const int32_t xs = XStart();
    // Adding the range start turns a plot position back into a window offset: 200 with xs = 50 is
    // sample 250. The kind tells the cursors from the point markers.
    for (const GraphMarker& marker : m_graph_markers)
        if (marker.m_value == AP_CURSOR_KIND + 1 || marker.m_value == AP_CURSOR_KIND + 2)
            m_cursor[marker.m_value - AP_CURSOR_KIND - 1] = TruncateToInt32(marker.m_position + xs);
    CalculateCursorParameters();
}

// ---- axes

void CAPcalculationsdialog::SetXAxisScale(wxCommandEvent&)
{
    // Accepting a range by hand ends autoscaling; cancelling leaves the flag alone.
    if (AppResources::ShowGraphSetScaleDialog(this, &m_x_max, &m_x_min))
        m_autoscale_x = false;
    m_graph_update_requested = true;
}

void CAPcalculationsdialog::SetYAxisScale(wxCommandEvent&)
{
    AskForYAxisRange();
}

void CAPcalculationsdialog::AutoScaleX(wxCommandEvent&)
{
    m_autoscale_x = true;
    m_x_min = 0.0;
    // The longest window in milliseconds: 500 samples at 10000 per second give 50. A rate of 0
    // gives an empty range, which the drawing methods decline to draw.
    m_x_max = m_rate > 0.0f ? m_longest_window * 1000.0 / m_rate : 0.0;
    m_graph_update_requested = true;
}

void CAPcalculationsdialog::AutoScaleY(wxCommandEvent&)
{
    TakeChannelYRange(m_display_channel);
}

void CAPcalculationsdialog::OnYAxisScaleChanged(wxCommandEvent&)
{
    TakeYAxisPanelRange();
}

void CAPcalculationsdialog::OnXAxisScaleChanged(wxCommandEvent&)
{
    m_autoscale_x = false;
    m_x_max = m_x_axis_panel->GetMaximum();
    // A negative minimum can be taken over here; the drawing methods raise it to 0.
    m_x_min = m_x_axis_panel->GetMinimum();
    m_graph_update_requested = true;
}

bool CAPcalculationsdialog::ExportAverageData(const wxString& path, wxString& error)
{
    // Nothing is recomputed: the trace is the one UpdateAPGraph stored for the ticked APs, and its
    // first value belongs to the start of the x range, not of the window.
    return WriteActionPotentialAverage(path, m_average.trace, error);
}
