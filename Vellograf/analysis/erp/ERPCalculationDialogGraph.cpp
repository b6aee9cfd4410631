// The graph of the event-related potential window: the segments of one class,
// the averages of all classes or the difference wave in fractions of the visible
// window, the six draggable cursors, picking a segment by a double click near its
// trace, the graph menu, the axis commands and the average export.
#include "analysis/erp/ERPCalculationDialog.h"

#include "channels/DisplayChannel.h"
#include "charts/AxisPanel.h"
#include "charts/XYDataChart.h"
#include "shared/AppResources.h"

#include <wx/checklst.h>
#include <wx/menu.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
// Fractions of the visible window; a window of no height puts every point at 0.
struct SERPScale
{
    // The divisor is end - first, so end itself maps to 1. With first 100 and end 300, sample 150
    // lands at 0.25 and sample 0 at -0.5, left of the window.
    double first, end, ymin, ymax;
    ChartPoint operator()(double position, double value) const
    {
        const double w = end - first, h = ymax - ymin;
        return {w != 0.0 ? (position - first) / w : 0.0, h != 0.0 ? (value - ymin) / h : 0.0};
    }
};
} // namespace

// Rebuilds the curves and axis ranges that DrawERPGraph shows; it does not draw. It needs the
// epochs, averages and difference wave to be computed already and the segment list to be filled
// for the current view.
void CERPCalculationDialog::BuildGraphData()
{
    if (m_groups.empty())
        return;
    // The cast turns a negative selection into a huge index, so this one test also sends -1 back
    // to class 0.
    if (static_cast<size_t>(m_selected_stimulus) >= m_groups.size())
        m_selected_stimulus = 0;
    m_traces.clear();
    m_highlight.clear();
    m_average_series.clear();
    // The X range must be settled before ERPVisibleSamples turns it into sample indices. A range
    // set by the user passes through unchanged.
    if (m_autoscale_x)
    {
        m_x_max = PostPeriod();
        m_x_min = -PrePeriod();
    }
    m_visible = ERPVisibleSamples(m_x_min, m_x_max, PrePeriod(), m_rate);
    int32_t end = m_visible.end;
    const int32_t first = m_visible.first;
    const int selectedItem = m_segments_list->GetSelection();

    if (m_view == VIEW_AVERAGES)
    {
        if (m_autoscale_y)
        {
            // These start values are crossed on purpose: if no group has an average, hi stays
            // below lo and the previous range is kept.
            double hi = -DBL_MAX, lo = DBL_MAX;
            for (const CERPGroupData& g : m_groups)
                if (!g.m_average.empty())
                {
                    hi = std::max(hi, static_cast<double>(g.m_averageMax));
                    lo = std::min(lo, static_cast<double>(g.m_averageMin));
                }
            if (hi >= lo)
            {
                m_y_max = hi;
                m_y_min = lo;
            }
        }
        m_averages_y[0] = m_y_max;
        m_averages_y[1] = m_y_min;
        const SERPScale scale{double(first), double(end), m_y_min, m_y_max};
        for (size_t i = 0; i < m_groups.size(); ++i)
        {
            ChartPointList series;
            const CSampleStore& a = m_groups[i].m_average;
            for (size_t j = 0; j < a.size(); ++j)
                series.push_back(scale(double(j), a[j]));
            // In this view list item i stands for group i. The tick decides whether the curve
            // joins the grey traces, while the selected item is highlighted even when it is not
            // ticked.
            if (i < m_segments_list->GetCount() && m_segments_list->IsChecked(static_cast<unsigned>(i)))
                m_traces.push_back(series);
            if (static_cast<int>(i) == selectedItem)
                m_highlight = series;
        }
    }
    else if (m_view == VIEW_SEGMENTS)
    {
        CERPGroupData& g = m_groups[static_cast<size_t>(m_selected_stimulus)];
        // The segments view takes its range from m_segments_y, so a range found here has to go
        // through that pair before it reaches m_y_max and m_y_min.
        if (m_autoscale_y && !g.m_picked.empty() && g.m_largestDeviation >= g.m_smallestDeviation)
        {
            m_segments_y[0] = g.m_largestDeviation;
            m_segments_y[1] = g.m_smallestDeviation;
        }
        m_y_max = m_segments_y[0];
        m_y_min = m_segments_y[1];
        for (size_t k = 0; k < g.m_epochs.size(); ++k)
        {
            const CERPEpoch& e = g.m_epochs[k];
            // The end shrinks to the shortest segment, which keeps the sample reads below inside
            // each epoch. Unticked segments count too, because this runs before they are skipped.
            end = std::min(end, e.GetSampleCount());
            const SERPScale scale{double(first), double(end), m_y_min, m_y_max};
            const bool checked = k < m_segments_list->GetCount() && m_segments_list->IsChecked(static_cast<unsigned>(k));
            const bool selected = static_cast<int>(k) == selectedItem;
            if (!checked && !selected)
                continue;
            ChartPointList series;
            // Each segment is drawn relative to its own baseline: a sample of 12 over a baseline
            // of 10 is plotted as 2.
            for (int32_t p = std::max(first, 0); p < end; ++p)
                series.push_back(scale(double(p), e.m_samples[static_cast<size_t>(p)] - e.m_baseline));
            if (selected)
                m_highlight.insert(m_highlight.end(), series.begin(), series.end());
            // Trace t is the t-th ticked segment, and PickSegmentAt looks it up as m_picked[t], so
            // both must keep the same order. The highlight is filled first because the move
            // empties the series.
            if (checked)
                m_traces.push_back(std::move(series));
        }
        const SERPScale scale{double(first), double(end), m_y_min, m_y_max};
        for (size_t i = 0; i < g.m_average.size(); ++i)
            m_average_series.push_back(scale(double(i), g.m_average[i]));
        // DrawERPGraph derives the cursor scale from m_visible, so it has to learn of the
        // shortened end.
        m_visible.end = end;
    }
    else if (m_groups.size() >= 2)
    {
        if (m_autoscale_y && !m_difference.empty())
        {
            // minmax_element returns iterators; the test for an empty wave above is what allows
            // them to be dereferenced.
            const auto [lo, hi] = std::minmax_element(m_difference.begin(), m_difference.end());
            m_y_max = *hi;
            m_y_min = *lo;
        }
        m_difference_y[0] = m_y_max;
        m_difference_y[1] = m_y_min;
        const SERPScale scale{double(first), double(end), m_y_min, m_y_max};
        ChartPointList series;
        for (size_t j = 0; j < m_difference.size(); ++j)
            series.push_back(scale(double(j), m_difference[j]));
        m_highlight = series;
        m_traces.push_back(std::move(series));
    }
    // Storing the range from any view here lets a fixed Y scale carry over when the segments view
    // is opened next.
    m_segments_y[0] = m_y_max;
    m_segments_y[1] = m_y_min;
}

void CERPCalculationDialog::UpdateGraph()
{
    DrawERPGraph();
    m_graph_update_requested = false;
}

// Draws what BuildGraphData left behind and computes no curve itself. Series and colours are
// parallel lists, so an entry added to one needs its partner in the other.
void CERPCalculationDialog::DrawERPGraph()
{
    const wxColour grey(192, 192, 192);
    m_graph_series = {&m_empty_series, &m_empty_series};
    m_graph_colours = {grey, grey};
    for (const ChartPointList& t : m_traces)
    {
        // The list holds addresses of the elements of m_traces, which BuildGraphData refills, so
        // it is put together anew for each draw.
        m_graph_series.push_back(&t);
        m_graph_colours.push_back(grey);
    }
    m_graph_series.insert(m_graph_series.end(), {&m_highlight, &m_average_series, &m_empty_series});
    m_graph_colours.insert(m_graph_colours.end(), {*wxBLACK, wxColour(255, 0, 0), wxColour(0, 255, 0)});
    m_graph_series_styles.clear();
    m_xy_graph->SetData(m_graph_series, m_graph_colours, {});
    const wxString title = m_display_channel ? m_display_channel->GetTitleWithUnits() : wxString();
    m_y_axis_panel->SetAxis(title, m_y_max, m_y_min, CAxisPanel::AXIS_VERTICAL, 5, false, wxS("%4.2f"), *wxBLACK);
    m_x_axis_panel->SetAxis(_("Time (ms)"), m_x_max, m_x_min, CAxisPanel::AXIS_HORIZONTAL, 5, false, wxS("%4.2f"),
                            *wxBLACK);
    m_graph_markers.clear();
    // No cursors before there is a wave to measure.
    for (int c = 0; !m_groups.empty() && c < m_cursor_count && c < 6; ++c)
    {
        GraphMarker m;
        m.m_movable = true;
        // Cursors are kept as sample indices of the whole segment, but the chart wants them from
        // the left edge: cursor 250 with first 200 goes to 50.
        m.m_position = static_cast<float>(m_cursors[c] - m_visible.first);
        m.m_label_height = 0.05f;
        m.m_value = c + 1;
        m.m_label = wxString::Format(wxS("%d"), c + 1);
        m_graph_markers.push_back(m);
    }
    // The chart takes positions over (points - 1): one point more than the span
    // makes a dragged cursor's fraction map back onto the same sample.
    m_xy_graph->SetCursorEntries(1, m_graph_markers, std::max(m_visible.end - m_visible.first, 1) + 1, *wxBLUE);
    m_xy_graph->Refresh();
}

void CERPCalculationDialog::OnGraphMenu(wxCommandEvent&)
{
    wxMenu menu;
    menu.Append(ID_COPY_GRAPH, _("Copy Graph"));
    menu.Append(ID_VIEW_ERP_GRAPH, _("View ERP Graph"));
    menu.Append(ID_EXPORT_AVERAGE_DATA, _("Export Avg. Data"));
    menu.Append(ID_SET_X_SCALE, _("Set X axis Scale"));
    menu.Append(ID_SET_Y_SCALE, _("Set Y axis Scale"));
    // The tick only mirrors the flag. Choosing a ticked item leaves autoscaling on; entering a
    // range or changing the axis panel turns it off.
    menu.AppendCheckItem(ID_AUTOSCALE_X, _("AutoScale the X axis"))->Check(m_autoscale_x);
    menu.AppendCheckItem(ID_AUTOSCALE_Y, _("AutoScale the Y axis"))->Check(m_autoscale_y);
    AppResources::PopupMenu(*this, menu);
}

void CERPCalculationDialog::OnViewERPGraph(wxCommandEvent&)
{
    DrawERPGraph();
}

void CERPCalculationDialog::OnGraphPointPicked(wxCommandEvent&)
{
    PickSegmentAt(m_xy_graph->m_dclick_x, m_xy_graph->m_dclick_y);
}

// Takes a point in fractions of the chart, finds the trace nearest to it vertically at that sample
// and selects its segment in the list.
void CERPCalculationDialog::PickSegmentAt(double fx, double fy)
{
    // Samples per millisecond. At 1000 per second, a window from -100 to 400 ms and fx 0.5 give p
    // = 500 * 1 * 0.5 = 250.
    const double r = m_rate / 1000.0;
    const auto p = static_cast<int64_t>((m_x_max - m_x_min) * r * fx);
    int winner = -1;
    // Distances are fractions of the window height, so 100 is hardly a limit and the nearest trace
    // wins. On a tie the earlier trace stays, because the comparison is strict.
    double best = 100.0;
    for (size_t t = 0; t < m_traces.size(); ++t)
    {
        // Traces that end before the clicked sample cannot be compared there and drop out.
        if (p < 0 || static_cast<int64_t>(m_traces[t].size()) <= p)
            continue;
        const double d = std::fabs(m_traces[t][static_cast<size_t>(p)].y - fy);
        if (d < best)
        {
            best = d;
            winner = static_cast<int>(t);
        }
    }
    const int s = m_row_list->GetSelection();
    if (s >= 0 && static_cast<size_t>(s) < m_groups.size() && winner >= 0 && m_view == VIEW_SEGMENTS)
    {
        const std::vector<int32_t>& picked = m_groups[static_cast<size_t>(s)].m_picked;
        if (static_cast<size_t>(winner) < picked.size())
        {
            const int segment = picked[static_cast<size_t>(winner)];
            // The comparison must come before SetSelection, which would make both sides equal and
            // lose the request.
            if (segment != m_segments_list->GetSelection())
                m_recalc_requested = true;
            if (segment >= 0 && static_cast<unsigned>(segment) < m_segments_list->GetCount())
                m_segments_list->SetSelection(segment);
        }
    }
    m_graph_update_requested = true;
}

// ---- axes

void CERPCalculationDialog::SetXAxisScale(wxCommandEvent&)
{
    // The flag has to go off with a new range, or BuildGraphData would put the recorded periods
    // back on its next run.
    if (AppResources::ShowGraphSetScaleDialog(this, &m_x_max, &m_x_min))
        m_autoscale_x = false;
    m_recalc_requested = true;
}

void CERPCalculationDialog::SetYAxisScale(wxCommandEvent&)
{
    if (AppResources::ShowGraphSetScaleDialog(this, &m_y_max, &m_y_min))
    {
        // BuildGraphData reloads the Y range of the segments view from this pair, so the entered
        // values must be copied into it.
        m_segments_y[0] = m_y_max;
        m_segments_y[1] = m_y_min;
        m_autoscale_y = false;
    }
    m_recalc_requested = true;
}

void CERPCalculationDialog::AutoScaleX(wxCommandEvent&)
{
    m_autoscale_x = true;
    m_recalc_requested = true;
}

void CERPCalculationDialog::AutoScaleY(wxCommandEvent&)
{
    m_autoscale_y = true;
    m_recalc_requested = true;
}

void CERPCalculationDialog::OnXAxisScaleChanged(wxCommandEvent&)
{
    // Same effect as the dialog, with the limits read back from the axis panel.
    m_x_max = m_x_axis_panel->GetMaximum();
    m_x_min = m_x_axis_panel->GetMinimum();
    m_autoscale_x = false;
    m_recalc_requested = true;
}

void CERPCalculationDialog::OnYAxisScaleChanged(wxCommandEvent&)
{
    // Both copies of the range change together, for the same reason as in SetYAxisScale.
    m_y_max = m_segments_y[0] = m_y_axis_panel->GetMaximum();
    m_y_min = m_segments_y[1] = m_y_axis_panel->GetMinimum();
    m_autoscale_y = false;
    m_recalc_requested = true;
}

bool CERPCalculationDialog::ExportAverageData(const wxString& path, wxString& error)
{
    // Every group is handed over, whatever is ticked, selected or visible in the graph.
    return WriteERPAverages(path, m_groups, error);
}
