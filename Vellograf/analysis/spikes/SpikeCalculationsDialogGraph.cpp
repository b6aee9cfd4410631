// The spike analysis window's four views (spikes of a group with their average, the
// sorting plane, the histogram and the periods), the graph menu, the axis commands
// and the exports.
#include "analysis/spikes/SpikeCalculationsDialog.h"

#include "channels/DisplayChannel.h"
#include "charts/AxisPanel.h"
#include "charts/XYDataChart.h"
#include "shared/AppResources.h"

#include <wx/checklst.h>
#include <wx/menu.h>
#include <wx/spinctrl.h>

#include <algorithm>
#include <cmath>

namespace
{
// Maps a value linearly onto a chart axis: lo gives 0 and hi gives 1, so 3 in the range 2 to 6
// gives 0.25. The result is not clamped, so values outside the range land outside 0 to 1. An empty
// range gives 0 instead of dividing by zero.
double Fraction(double value, double lo, double hi)
{
    return hi != lo ? (value - lo) / (hi - lo) : 0.0;
}
} // namespace

// Mark times are seconds, so each is multiplied by the rate before it is compared with the view.
// At 100 samples a second, a mark at 12 s is sample 1200; with an origin of 1000 and a span of 400
// its fraction is 0.5 and its marker stands at 500 of MARKER_SCALE.
void CSpikeCalculationsDialog::UpdateMarkMarkers(double originSample, double spanSamples)
{
    m_graph_markers.clear();
    // Written as a negated test so that a NaN span is refused together with zero and negative
    // ones. The old markers are already gone by then, so a view without width shows none.
    if (!(spanSamples > 0.0))
        return;
    const char* const letters[3] = {"B", "S", "R"};
    for (int m = 0; m < 3; ++m)
    {
        const int index = SelectedMarkIndex(m);
        if (index < 0 || static_cast<size_t>(index) >= m_marks.size())
            continue;
        const double fraction = (m_marks[static_cast<size_t>(index)].m_time * m_rate - originSample) / spanSamples;
        // Both ends count as inside, so a mark exactly at the origin or at the end of the view
        // keeps its marker. The negation also drops a NaN fraction.
        if (!(fraction >= 0.0 && fraction <= 1.0))
            continue;
        GraphMarker marker;
        marker.m_position = static_cast<float>(fraction * MARKER_SCALE);
        marker.m_label_height = 0.9f;
        marker.m_value = m;
        marker.m_label = wxString::FromAscii(letters[m]);
        m_graph_markers.push_back(marker);
    }
}

// Redraws whichever view is in m_graph_mode. The selected results row decides the current type,
// because row index and type index are the same; without a selection the current type stays. Stale
// sorting is renewed before drawing, since the views group and colour the spikes by type.
void CSpikeCalculationsDialog::UpdateGraph()
{
    m_graph_update_requested = false;
    if (m_row_list->GetSelection() != wxNOT_FOUND)
        m_current_type = m_row_list->GetSelection();
    if (m_sorting_stale)
        SortSpikes();
    switch (m_graph_mode)
    {
    case SORTING_GRAPH:
        ShowSortingGraph();
        break;
    case HISTOGRAM_GRAPH:
        ShowHistogram();
        break;
    case PERIOD_GRAPH:
        ShowPeriodGraph();
        break;
    default:
        BuildSpikeOverlays();
    }
}

// The last step shared by all four views. The caller must have filled m_graph_series, its colours
// and m_graph_markers first, with one style per series. The series are pointers to lists owned by
// the dialog, so they must be rebuilt whenever those lists are reassigned.
void CSpikeCalculationsDialog::DrawSeries(const std::vector<int>& styles)
{
    m_xy_graph->SetData(m_graph_series, m_graph_colours, styles);
    m_xy_graph->SetCursorEntries(1, m_graph_markers, MARKER_SCALE, *wxBLUE);
    m_xy_graph->Refresh();
}

// Draws the current type's spikes as fractions of the visible time and value ranges, with the
// type's average on top. It settles the ranges first, then thins the group, reduces each waveform
// to points, and only then lists the series for the chart.
void CSpikeCalculationsDialog::BuildSpikeOverlays()
{
    m_graph_mode = SPIKE_GRAPH;
    m_graph_markers.clear();
    if (m_detection_stale && m_display_channel && !m_data.empty())
        FindAndSortSpikes();
    m_overlays.clear();
    m_average_series.clear();
    // The spike records end in two summary records that have no place here. Taking the smaller of
    // the spike count and the waveform count keeps k a valid index into both lists.
    const size_t n = std::min(SpikeCount(m_spikes), m_waveforms.size());
    const double duration = m_calc_data.GetParameter(SPIKE_MAX_DURATION);
    // The full width is the length of the first waveform in seconds. Without waveforms or a rate,
    // the maximum duration setting stands in, so the time axis still has a range.
    const double full = n > 0 && m_rate > 0.0f ? m_waveforms.front().size() / static_cast<double>(m_rate) : duration;
    if (m_autoscale_spike_x)
    {
        m_x_min = 0.0;
        m_x_max = full;
    }
    // A range typed in or taken from the axis can reach past the waveform. With 0.5 s waveforms a
    // range of 0 to 5 s is cut to 0 to 0.5 s.
    m_x_max = std::min(m_x_max, full);
    m_x_min = std::max(m_x_min, 0.0);
    if (m_autoscale_y && m_display_channel)
    {
        m_y_max = m_top;
        m_y_min = m_bottom;
    }
    // The visible range in samples, with s1 exclusive in the loops below. A range of 0 to 0.5 s at
    // 100 samples a second gives s0 = 0, s1 = 49 and span = 49, and sample j is drawn at (j - s0)
    // / span.
    const auto s0 = static_cast<int64_t>(std::max(m_x_min * m_rate, 0.0));
    const auto s1 = static_cast<int64_t>(m_x_max * m_rate - 1.0);
    const double span = static_cast<double>(s1 - s0);
    // The spike of the selected member line is drawn black, over the others.
    long selectedNumber = 0;
    const int line = m_member_list ? m_member_list->GetSelection() : wxNOT_FOUND;
    if (line != wxNOT_FOUND)
        m_member_list->GetString(static_cast<unsigned>(line)).ToLong(&selectedNumber);
    int selected = -1;
    // A zoom to less than two samples makes span zero or negative. Nothing is built then, because
    // span is the divisor of every x position below.
    if (n > 0 && span > 0.0)
    {
        const auto L = static_cast<int64_t>(m_waveforms.front().size());
        std::vector<size_t> members;
        for (size_t k = 0; k < n; ++k)
            if (m_spikes[k].m_class == m_current_type)
                members.push_back(k);
        // A group of many thousands of spikes is drawn by an even sample of them, and
        // each by a few hundred points: the view stays quick and small.
        const size_t every = std::max<size_t>(1, (members.size() + SPIKE_OVERLAY_LIMIT - 1) / SPIKE_OVERLAY_LIMIT);
        // Each run of `step` samples keeps its lowest and highest, in their order, so
        // that no peak is lost.
        const int64_t step = std::max<int64_t>(1, (s1 - s0) / SPIKE_OVERLAY_BUCKETS);
        // Appends one reduced waveform to m_overlays. With 1000 visible samples step is 4, so 250
        // runs give at most 500 points. The series reference is valid only within one call,
        // because the next emplace_back may move the lists.
        auto overlay = [&](size_t k) {
            ChartPointList& series = m_overlays.emplace_back();
            const CSampleStore& wave = m_waveforms[k];
            // A waveform shorter than the first one, or than the visible range, simply ends early
            // instead of being read past its last sample.
            const int64_t end = std::min({s1, L, static_cast<int64_t>(wave.size())});
            auto point = [&](int64_t j) {
                series.push_back({(j - s0) / span, Fraction(wave[static_cast<size_t>(j)], m_y_min, m_y_max)});
            };
            for (int64_t j = s0; j < end; j += step)
            {
                int64_t lo = j, hi = j;
                for (int64_t i = j + 1; i < std::min(j + step, end); ++i)
                {
                    if (wave[static_cast<size_t>(i)] < wave[static_cast<size_t>(lo)])
                        lo = i;
                    if (wave[static_cast<size_t>(i)] > wave[static_cast<size_t>(hi)])
                        hi = i;
                }
                // The earlier of the two extremes goes first, so x never runs backwards along the
                // line. A flat or single-sample run has both at the same index and gives one point
                // only.
                point(std::min(lo, hi));
                if (lo != hi)
                    point(std::max(lo, hi));
            }
        };
        for (size_t m = 0; m < members.size(); ++m)
        {
            // The member line carries the spike's number counted from 1, so record k matches k +
            // 1. The starting value 0 of selectedNumber therefore matches no spike when no line is
            // selected.
            const bool chosen = static_cast<long>(members[m]) + 1 == selectedNumber;
            // With 250 members every is 3, so members 0, 3, 6 up to 249 are drawn, 84 in all. The
            // selected spike is drawn even if this sampling would leave it out.
            if (m % every != 0 && !chosen)
                continue;
            // Taken before overlay() appends the list, so the present size is the index the new
            // list will get.
            if (chosen)
                selected = static_cast<int>(m_overlays.size());
            overlay(members[m]);
        }
        // The current type can lack an average, in which case the red line stays empty. An average
        // that exists is drawn sample by sample, without the reduction used for the spikes.
        if (static_cast<size_t>(m_current_type) < m_averages.size())
        {
            const std::vector<float>& average = m_averages[static_cast<size_t>(m_current_type)];
            for (int64_t j = s0; j < s1 && j < static_cast<int64_t>(average.size()); ++j)
                m_average_series.push_back(
                    {(j - s0) / span, Fraction(average[static_cast<size_t>(j)], m_y_min, m_y_max)});
        }
    }
    // The series list is filled only now because it holds addresses inside m_overlays, which
    // growing that vector could make invalid. Each series pushed needs its colour pushed with it,
    // since the two lists are matched by position.
    m_graph_series = {&m_empty_series, &m_empty_series};
    m_graph_colours = {wxColour(192, 192, 192), wxColour(192, 192, 192)};
    if (!m_average_only)
        for (size_t k = 0; k < m_overlays.size(); ++k)
            if (static_cast<int>(k) != selected)
            {
                m_graph_series.push_back(&m_overlays[k]);
                m_graph_colours.push_back(wxColour(192, 192, 192));
            }
    if (!m_average_only && selected >= 0)
    {
        m_graph_series.push_back(&m_overlays[static_cast<size_t>(selected)]);
        m_graph_colours.push_back(*wxBLACK);
    }
    m_graph_series.push_back(&m_average_series);
    m_graph_colours.push_back(wxColour(255, 0, 0));
    std::vector<int> styles(m_graph_series.size(), 2);
    // The average's own style is set by position, so the average must remain the last series
    // pushed.
    styles.back() = 3;
    DrawSeries(styles);
    m_y_axis_panel->SetAxis(m_display_channel ? m_display_channel->GetTitleWithUnits() : wxString(), m_y_max, m_y_min,
                            CAxisPanel::AXIS_VERTICAL, 5, false, wxS("%4.2f"), *wxBLACK);
    m_x_axis_panel->SetAxis(_("Time") + wxS(" (s)"), m_x_max, m_x_min, CAxisPanel::AXIS_HORIZONTAL, 5, false,
                            wxS("%4.3f"), *wxBLACK);
}

// Draws each spike as a point, height along x and width along y, in the colour of its group. The
// plane's ranges are used as stored; this method does not fit them to the spikes.
void CSpikeCalculationsDialog::ShowSortingGraph()
{
    m_graph_mode = SORTING_GRAPH;
    m_graph_markers.clear();
    const size_t n = SpikeCount(m_spikes);
    if (n > 0)
    {
        // Unsorted has no window of its own, so its limits are copied from the two summary
        // records: the one at index n holds the smallest height and width, the last one the
        // largest.
        SpikeType& unsorted = m_types.front();
        unsorted.m_peak_upper = m_spikes.back().m_peak;
        unsorted.m_peak_lower = m_spikes[n].m_peak;
        unsorted.m_width_upper = m_spikes.back().m_width;
        unsorted.m_width_lower = m_spikes[n].m_width;
    }
    // Every type gets a list, even an empty one, so that series t, colour t and type t stay
    // together.
    m_type_series.assign(m_types.size(), ChartPointList());
    for (size_t k = 0; k < n; ++k)
    {
        const size_t t = static_cast<size_t>(SpikeGroup(m_spikes[k]));
        if (t < m_type_series.size())
            m_type_series[t].push_back({Fraction(m_spikes[k].m_peak, m_sort_x_min, m_sort_x_max),
                                        Fraction(m_spikes[k].m_width, m_sort_y_min, m_sort_y_max)});
    }
    m_graph_series.clear();
    m_graph_colours.clear();
    for (size_t t = 0; t < m_types.size(); ++t)
    {
        m_graph_series.push_back(&m_type_series[t]);
        m_graph_colours.push_back(m_types[t].m_colour);
    }
    DrawSeries(std::vector<int>(m_graph_series.size(), 0));
    // The current type's window, which the user drags; Unsorted's is every spike.
    m_box_corners.clear();
    if (m_current_type > 0 && static_cast<size_t>(m_current_type) < m_types.size())
    {
        const SpikeType& type = m_types[static_cast<size_t>(m_current_type)];
        const double x0 = Fraction(type.m_peak_lower, m_sort_x_min, m_sort_x_max);
        const double x1 = Fraction(type.m_peak_upper, m_sort_x_min, m_sort_x_max);
        const double y0 = Fraction(type.m_width_lower, m_sort_y_min, m_sort_y_max);
        const double y1 = Fraction(type.m_width_upper, m_sort_y_min, m_sort_y_max);
        // The corner order is a contract with ApplySortingBoxDrag: lower left, lower right, upper
        // right, upper left. On a plane 0 to 10 high, height limits of 2 and 6 give x0 = 0.2 and
        // x1 = 0.6.
        m_box_corners = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        m_xy_graph->SetBarData(m_box_corners, type.m_colour);
    }
    m_y_axis_panel->SetAxis(_("Width (us)"), m_sort_y_max, m_sort_y_min, CAxisPanel::AXIS_VERTICAL, 5, false,
                            wxS("%4.0f"), *wxBLACK);
    m_x_axis_panel->SetAxis(_("Height"), m_sort_x_max, m_sort_x_min, CAxisPanel::AXIS_HORIZONTAL, 5, false,
                            wxS("%4.2f"), *wxBLACK);
}

void CSpikeCalculationsDialog::OnSortingGraphEdited(wxCommandEvent&)
{
    ApplySortingBoxDrag();
}

// Turns the dragged polygon back into the type's limits. It leaves without a change outside the
// sorting view, for Unsorted or an index past the types, and when the polygon does not have its
// four corners.
void CSpikeCalculationsDialog::ApplySortingBoxDrag()
{
    if (m_graph_mode != SORTING_GRAPH || m_current_type <= 0 || static_cast<size_t>(m_current_type) >= m_types.size())
        return;
    const ChartPointList& box = m_xy_graph->GetPolygon();
    if (box.size() != 4)
        return;
    m_box_corners = box;
    SpikeType& type = m_types[static_cast<size_t>(m_current_type)];
    // The inverse of Fraction: on a height range of 0 to 10, a corner at x = 0.35 stands for a
    // height of 3.5.
    auto height = [this](double x) { return m_sort_x_min + (m_sort_x_max - m_sort_x_min) * x; };
    auto width = [this](double y) { return m_sort_y_min + (m_sort_y_max - m_sort_y_min) * y; };
    // Edge k ends at corner k - 1: the odd edges hold the height limits (the
    // corner's x), the even ones the width limits (its y). Only the moved edges
    // change their limits, so the others keep their exact values.
    const unsigned moved = m_xy_graph->GetMovedEdges();
    // Each bit stands for one edge. A value of 12, for instance, is bits 4 and 8: the upper height
    // comes from corner 2 and the upper width from corner 3, while both lower limits stay
    // untouched.
    if (moved & 1u)
        type.m_peak_lower = height(box[0].x);
    if (moved & 2u)
        type.m_width_lower = width(box[1].y);
    if (moved & 4u)
        type.m_peak_upper = height(box[2].x);
    if (moved & 8u)
        type.m_width_upper = width(box[3].y);
    // An edge dragged across the opposite one leaves its lower limit above the upper, so the pairs
    // are ordered before the spikes are sorted by them.
    OrderLimitPairs(type);
    // The spikes take their new types at once, so the plane shows them in their
    // colours when the button is released; the settings keep the new window.
    m_sorting_stale = true;
    SortSpikes();
    SaveParameterData();
    // The member list is refilled only if it belongs to the type just changed, which is the case
    // when its results row is selected.
    if (m_row_list->GetSelection() == m_current_type)
        FillMemberList();
    ShowCurrentType();
    m_graph_update_requested = false;
}

void CSpikeCalculationsDialog::ShowHistogram()
{
    m_graph_mode = HISTOGRAM_GRAPH;
    const double bin = m_bin_spin->GetValue();
    m_histogram = SpikeHistogram(m_spikes, m_types.size(), m_rate, bin);
    m_type_series.assign(m_types.size(), ChartPointList());
    // Starting at 1 keeps the division below valid and gives the axis a height when every bin is
    // empty.
    double most = 1.0;
    size_t bins = 0;
    for (const std::vector<double>& row : m_histogram)
    {
        // The x axis is divided by the longest row, so bars of the same bin line up across types.
        // If no row has bins, the drawing loops do not run and bins is never a divisor.
        bins = std::max(bins, row.size());
        for (double v : row)
            most = std::max(most, v);
    }
    // Headroom above the highest bar, so that it is not drawn on the frame.
    most *= 1.2;
    for (size_t t = 0; t < m_histogram.size(); ++t)
        for (size_t b = 0; b < m_histogram[t].size(); ++b)
        {
            const double x0 = static_cast<double>(b) / bins, x1 = static_cast<double>(b + 1) / bins;
            const double y = m_histogram[t][b] / most;
            // Each bar is four points that rise from the base line and return to it. With 10 bins,
            // bin 2 runs from 0.2 to 0.3; a highest count of 10 makes the axis 12 and that bar
            // 0.83 high.
            m_type_series[t].insert(m_type_series[t].end(), {{x0, 0.0}, {x0, y}, {x1, y}, {x1, 0.0}});
        }
    m_graph_series.clear();
    m_graph_colours.clear();
    for (size_t t = 0; t < m_types.size(); ++t)
    {
        m_graph_series.push_back(&m_type_series[t]);
        m_graph_colours.push_back(m_types[t].m_colour);
    }
    // Time zero of this view is the first spike, not the start of the recording, so the marks are
    // placed relative to that spike. The span is in samples: 20 bins of 0.5 s at 100 samples a
    // second make 1000.
    UpdateMarkMarkers(SpikeCount(m_spikes) > 0 ? m_spikes.front().m_absolute_position : 0.0,
                      static_cast<double>(bins) * bin * m_rate);
    DrawSeries(std::vector<int>(m_graph_series.size(), 3));
    m_y_axis_panel->SetAxis(_("Spikes per bin"), most, 0.0, CAxisPanel::AXIS_VERTICAL, 5, false, wxS("%4.0f"),
                            *wxBLACK);
    m_x_axis_panel->SetAxis(_("Time") + wxS(" (s)"), static_cast<double>(bins) * bin, 0.0,
                            CAxisPanel::AXIS_HORIZONTAL, 5, false, wxS("%4.1f"), *wxBLACK);
}

// Plots, for each type, the interval since that type's previous spike. The points are collected in
// seconds first, because the scaling needs the last spike and the longest interval. At 100 samples
// a second, one type's spikes at 1000, 1150 and 1400 give intervals of 1.5 and 2.5 s at 1.5 and 4
// s.
void CSpikeCalculationsDialog::ShowPeriodGraph()
{
    m_graph_mode = PERIOD_GRAPH;
    const size_t n = SpikeCount(m_spikes);
    m_type_series.assign(m_types.size(), ChartPointList());
    if (n == 0 || !(m_rate > 0.0f))
    {
        m_graph_series.clear();
        m_graph_markers.clear();
        DrawSeries({});
        return;
    }
    const double origin = m_spikes.front().m_absolute_position;
    double last = origin, longest = 0.0;
    // A negative value means that the type has had no spike yet. Its first spike therefore gives
    // no point and only starts the next interval.
    std::vector<double> previous(m_types.size(), -1.0);
    // Interval to the type's previous spike, at the spike's time, both in seconds.
    std::vector<std::vector<std::pair<double, double>>> points(m_types.size());
    for (size_t k = 0; k < n; ++k)
    {
        const size_t t = static_cast<size_t>(SpikeGroup(m_spikes[k]));
        if (t >= m_types.size())
            continue;
        const double at = m_spikes[k].m_absolute_position;
        last = std::max(last, at);
        if (previous[t] >= 0.0)
        {
            const double interval = (at - previous[t]) / m_rate;
            points[t].push_back({(at - origin) / m_rate, interval});
            longest = std::max(longest, interval);
        }
        previous[t] = at;
    }
    // A single spike, or several at one position, would make the duration zero; the tiny floor
    // keeps the division below valid. Likewise, longest becomes 1 when no type has two spikes.
    const double duration = std::max((last - origin) / m_rate, 1e-9);
    longest = longest > 0.0 ? 1.2 * longest : 1.0;
    m_graph_series.clear();
    m_graph_colours.clear();
    for (size_t t = 0; t < m_types.size(); ++t)
    {
        for (const auto& [x, y] : points[t])
            m_type_series[t].push_back({x / duration, y / longest});
        m_graph_series.push_back(&m_type_series[t]);
        m_graph_colours.push_back(m_types[t].m_colour);
    }
    UpdateMarkMarkers(origin, duration * m_rate);
    DrawSeries(std::vector<int>(m_graph_series.size(), 0));
    m_y_axis_panel->SetAxis(_("Period") + wxS(" (s)"), longest, 0.0, CAxisPanel::AXIS_VERTICAL, 5, false,
                            wxS("%4.3f"), *wxBLACK);
    m_x_axis_panel->SetAxis(_("Time") + wxS(" (s)"), duration, 0.0, CAxisPanel::AXIS_HORIZONTAL, 5, false,
                            wxS("%4.1f"), *wxBLACK);
}

// ---- graph menu

void CSpikeCalculationsDialog::OnGraphMenu(wxCommandEvent&)
{
    wxMenu menu;
    menu.Append(ID_COPY_GRAPH, _("Copy Graph"));
    menu.Append(ID_VIEW_SPIKES, _("View Spike Graph"));
    menu.Append(ID_VIEW_AVERAGE, _("View Average Spike Graph"));
    menu.Append(ID_VIEW_SORTING, _("View Sorting Graph"));
    menu.Append(ID_EXPORT_AVERAGE_DATA, _("Export Avg. Data"));
    menu.Append(ID_VIEW_HISTOGRAM, _("View Histogram"));
    menu.Append(ID_EXPORT_HISTOGRAM, _("Export Histogram Data"));
    menu.Append(ID_VIEW_PERIODS, _("View Period graph"));
    menu.Append(ID_SET_X_SCALE, _("Set X axis Scale"));
    menu.Append(ID_SET_Y_SCALE, _("Set Y axis Scale"));
    // The ticks show the flags that the two autoscale commands would change: the sorting plane's
    // own in that view, and the spike view's in the other three.
    const bool sorting = m_graph_mode == SORTING_GRAPH;
    menu.AppendCheckItem(ID_AUTOSCALE_X, _("AutoScale the X axis"))
        ->Check(sorting ? m_autoscale_sorting_x : m_autoscale_spike_x);
    menu.AppendCheckItem(ID_AUTOSCALE_Y, _("AutoScale the Y axis"))->Check(sorting ? m_autoscale_sorting_y : m_autoscale_y);
    PopupMenu(&menu);
}

void CSpikeCalculationsDialog::OnViewSpikeGraph(wxCommandEvent&)
{
    // The choice stays in force for later redraws through UpdateGraph, until the other spike view
    // command changes it.
    m_average_only = false;
    BuildSpikeOverlays();
}

void CSpikeCalculationsDialog::OnViewAverageSpikeGraph(wxCommandEvent&)
{
    m_average_only = true;
    BuildSpikeOverlays();
}

void CSpikeCalculationsDialog::OnViewSortingGraph(wxCommandEvent&)
{
    ShowSortingGraph();
}

void CSpikeCalculationsDialog::OnViewHistogram(wxCommandEvent&)
{
    ShowHistogram();
}

void CSpikeCalculationsDialog::OnViewPeriodGraph(wxCommandEvent&)
{
    ShowPeriodGraph();
}

// ---- axes (the spike view's and the sorting plane's; the histogram and period
// views scale themselves)

void CSpikeCalculationsDialog::SetSortingRangeToSpikes(bool heights, bool widths)
{
    // Autoscale is only ever turned on here, and an axis that was not asked for keeps its flag.
    // Without spikes the flags are still set, but the ranges stay as they were.
    m_autoscale_sorting_x = m_autoscale_sorting_x || heights;
    m_autoscale_sorting_y = m_autoscale_sorting_y || widths;
    if (SpikeCount(m_spikes) == 0)
        return;
    // The last two records are the smallest and largest values. The count test above must come
    // first, since an empty list has no such records.
    const SpikeRecord& smallest = m_spikes[m_spikes.size() - 2];
    const SpikeRecord& largest = m_spikes.back();
    if (heights)
    {
        const SpikeRange range = SpikeSortingRange(smallest.m_peak, largest.m_peak);
        m_sort_x_min = range.lower;
        m_sort_x_max = range.upper;
    }
    if (widths)
    {
        const SpikeRange range = SpikeSortingRange(smallest.m_width, largest.m_width);
        m_sort_y_min = range.lower;
        m_sort_y_max = range.upper;
    }
}

void CSpikeCalculationsDialog::SetXAxisScale(wxCommandEvent&)
{
    // A confirmed range switches autoscale off; otherwise the next drawing of the spike view would
    // replace it with the full width. From the histogram and period views the command changes the
    // spike view's range.
    if (m_graph_mode == SORTING_GRAPH)
    {
        if (AppResources::ShowGraphSetScaleDialog(this, &m_sort_x_max, &m_sort_x_min))
            m_autoscale_sorting_x = false;
    }
    else if (AppResources::ShowGraphSetScaleDialog(this, &m_x_max, &m_x_min))
        m_autoscale_spike_x = false;
    m_graph_update_requested = true;
}

void CSpikeCalculationsDialog::SetYAxisScale(wxCommandEvent&)
{
    if (m_graph_mode != SORTING_GRAPH)
    {
        AskForYAxisRange();
        return;
    }
    if (AppResources::ShowGraphSetScaleDialog(this, &m_sort_y_max, &m_sort_y_min))
        m_autoscale_sorting_y = false;
    m_graph_update_requested = true;
}

void CSpikeCalculationsDialog::AutoScaleX(wxCommandEvent&)
{
    // The plane's range is worked out at once, because ShowSortingGraph only reads it. The spike
    // view needs just the flag, since BuildSpikeOverlays computes its range at the next drawing.
    if (m_graph_mode == SORTING_GRAPH)
        SetSortingRangeToSpikes(true, false);
    else
        m_autoscale_spike_x = true;
    m_graph_update_requested = true;
}

void CSpikeCalculationsDialog::AutoScaleY(wxCommandEvent&)
{
    if (m_graph_mode != SORTING_GRAPH)
    {
        TakeChannelYRange(m_display_channel);
        return;
    }
    SetSortingRangeToSpikes(false, true);
    m_graph_update_requested = true;
}

void CSpikeCalculationsDialog::OnYAxisScaleChanged(wxCommandEvent&)
{
    // The histogram and period views ignore changes on the axis panel, because they compute their
    // ranges anew at each drawing.
    if (m_graph_mode == SPIKE_GRAPH)
        TakeYAxisPanelRange();
    else if (m_graph_mode == SORTING_GRAPH)
    {
        // A zoom into the plane, so that a window can be drawn round a close cluster.
        m_autoscale_sorting_y = false;
        m_sort_y_max = m_y_axis_panel->GetMaximum();
        m_sort_y_min = m_y_axis_panel->GetMinimum();
        m_graph_update_requested = true;
    }
}

void CSpikeCalculationsDialog::OnXAxisScaleChanged(wxCommandEvent&)
{
    if (m_graph_mode == SORTING_GRAPH)
    {
        m_autoscale_sorting_x = false;
        m_sort_x_max = m_x_axis_panel->GetMaximum();
        m_sort_x_min = m_x_axis_panel->GetMinimum();
        m_graph_update_requested = true;
        return;
    }
    if (m_graph_mode != SPIKE_GRAPH)
        return;
    // Without this, the next drawing would reset the range to the whole waveform. A range wider
    // than the waveform is still cut back there.
    m_autoscale_spike_x = false;
    m_x_max = m_x_axis_panel->GetMaximum();
    m_x_min = m_x_axis_panel->GetMinimum();
    m_graph_update_requested = true;
}

// ---- exports

bool CSpikeCalculationsDialog::ExportAverageData(const wxString& path, wxString& error)
{
    return WriteSpikeExport(path, SpikeAverageExportText(m_averages, m_rate), error);
}

bool CSpikeCalculationsDialog::ExportHistogramData(const wxString& path, wxString& error)
{
    // The histogram is computed afresh with the bin size now in the field, so the export does not
    // depend on the histogram view having been shown.
    return WriteSpikeExport(path, SpikeHistogramExportText(SpikeHistogram(m_spikes, m_types.size(), m_rate,
                                                                          m_bin_spin->GetValue()),
                                                           m_bin_spin->GetValue()),
                            error);
}

void CSpikeCalculationsDialog::OnExportHistogramData(wxCommandEvent&)
{
    SFileRequest request;
    request.message = _("Choose a file");
    request.default_name = _("Histogram_Data");
    // Either type gets the same comma layout.
    request.wildcard = CommaTextWildcard();
    const SFileChoice choice = ChooseFile(request);
    // Cancelling the file choice ends the command without a report; a finished write is reported
    // whether it succeeded or failed.
    if (!choice.ok)
        return;
    wxString error;
    const bool ok = ExportHistogramData(choice.path, error);
    ReportExportResult(ok, choice.path, error);
}
