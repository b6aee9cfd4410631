// Graph kinds 1 to 3 of the ECG analysis window (artifact graph, waterfall plot, HRV
// power spectrum), the graph menu, the axis-scale commands of every kind and the
// export of the groups' average cycles.
#include "analysis/ecg/ECGCalculationsDialog.h"

#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/menu.h>

#include <algorithm>
#include <cmath>

#include "analysis/ECGTextExports.h"
#include "channels/DisplayChannel.h"
#include "charts/AxisPanel.h"
#include "charts/XYDataChart.h"
#include "shared/AppResources.h"

namespace
{
// Lives at namespace scope because m_graph_series stores pointers to series: a list local to
// ShowHRVPowerGraph would be gone once that method returned, while the member still pointed at it.
const ChartPointList EMPTY_SERIES;
const wxColour LIGHT_GREY(192, 192, 192);

// Takes the maximum before the minimum, the order SetAxis uses, whereas Widen below takes the
// minimum first. A null panel is skipped, so callers need not test for one.
void SetAxisPanel(CAxisPanel* panel, const wxString& title, double max, double min, bool vertical)
{
    if (panel)
        panel->SetAxis(title, max, min, vertical ? CAxisPanel::AXIS_VERTICAL : CAxisPanel::AXIS_HORIZONTAL, 5,
                       false, "%4.2f", *wxBLACK);
}

// An axis range the points can be spread over: a range of no width gets one unit
// on each side (a single beat, or all beats alike, would divide by zero).
void Widen(double& min, double& max)
{
    // The negated test catches an inverted range as well as an empty one. The new range is centred
    // on the old minimum: 5 to 5 becomes 4 to 6, and 8 to 3 becomes 7 to 9.
    if (!(max > min))
    {
        min -= 1.0;
        max = min + 2.0;
    }
}
} // namespace

// The range check lets callers pass a combo's selection straight in: with nothing selected
// wxChoice returns -1, and the measure then reads as 0 instead of indexing before the array.
double CECGcalculationsdialog::MeasureOf(const ECGBeatRecord& cycle, int k)
{
    return k >= 0 && k < ECG_ARTIFACT_MEASURE_COUNT ? cycle.m_parameters[k] : 0.0;
}

void CECGcalculationsdialog::UpdateOtherGraph()
{
    // Cleared before drawing, so one request leads to one redraw. The HRV power graph has no
    // branch here: its request is dropped and the chart stays as ShowHRVPowerGraph left it.
    m_graph_update_requested = false;
    if (m_graph_kind == GRAPH_ARTIFACT)
        ShowArtifactGraph();
    else if (m_graph_kind == GRAPH_WATERFALL)
        ShowWaterfallPlot();
}

void CECGcalculationsdialog::OnGraphMenu(wxCommandEvent&)
{
    wxMenu menu;
    menu.Append(ID_COPY_GRAPH, _("Copy Graph"));
    menu.Append(ID_VIEW_ECG_GRAPH, _("View ECG Graph"));
    menu.Append(ID_VIEW_AVERAGE_ECG_GRAPH, _("View Average ECG Graph"));
    menu.Append(ID_VIEW_ARTIFACT_GRAPH, _("View Artifact Graph"));
    menu.Append(ID_VIEW_HRV_POWER_GRAPH, _("View HRV Power Graph"));
    menu.Append(ID_EXPORT_AVERAGE_DATA, _("Export Avg. Data"));
    menu.Append(ID_VIEW_WATERFALL_PLOT, _("View Waterfall Plot"));
    menu.Append(ID_SET_X_SCALE, _("Set X axis Scale"));
    menu.Append(ID_SET_Y_SCALE, _("Set Y axis Scale"));
    menu.AppendCheckItem(ID_AUTOSCALE_X, _("AutoScale the X axis"));
    menu.AppendCheckItem(ID_AUTOSCALE_Y, _("AutoScale the Y axis"));
    // PopupMenu returns only after the menu is dismissed, which is why the menu can live on the
    // stack.
    PopupMenu(&menu);
}

void CECGcalculationsdialog::OnViewECGGraph(wxCommandEvent&)
{
    m_graph_kind = GRAPH_ECG;
    // Cleared before ShowGroup, which prepares the curves of the chosen group and draws them; with
    // the flag still set, the view would keep to the average.
    m_show_average_only = false;
    ShowGroup();
}

void CECGcalculationsdialog::OnViewAverageECGGraph(wxCommandEvent&)
{
    m_show_average_only = true;
    m_graph_kind = GRAPH_ECG;
    // Draws from the curves already prepared, without building them again as ShowGroup does. Both
    // the flag and the graph kind must be set before this call.
    DrawGroupView();
}

void CECGcalculationsdialog::OnViewArtifactGraph(wxCommandEvent&)
{
    m_graph_kind = GRAPH_ARTIFACT;
    ShowArtifactGraph();
}

void CECGcalculationsdialog::OnViewWaterfallPlot(wxCommandEvent&)
{
    m_graph_kind = GRAPH_WATERFALL;
    ShowWaterfallPlot();
}

void CECGcalculationsdialog::OnViewHRVPowerGraph(wxCommandEvent&)
{
    // The graph kind is not set here: ShowHRVPowerGraph sets it itself, after the spectrum has
    // been calculated.
    ShowHRVPowerGraph();
}

void CECGcalculationsdialog::OnPlotArtifacts(wxCommandEvent&)
{
    // Both axes return to automatic ranges, because a range set by hand for one measure says
    // nothing about another that the combos may now name.
    m_artifact_auto_x = m_artifact_auto_y = true;
    m_graph_kind = GRAPH_ARTIFACT;
    ShowArtifactGraph();
}

void CECGcalculationsdialog::ShowArtifactGraph()
{
    m_graph_kind = GRAPH_ARTIFACT;
    // Must come before BuildArtifactPoints: it copies the controls into m_calc_data, and the
    // limits of the box are read from there.
    SaveParameterData();
    BuildArtifactPoints();
    m_graph_series = {&m_accepted_points, &m_rejected_points, &m_selected_point};
    m_graph_colours = {*wxGREEN, *wxRED, *wxBLUE};
    m_graph_series_styles = {0, 0, 0};
    m_xy_graph->SetData(m_graph_series, m_graph_colours, m_graph_series_styles);
    const auto name = [this](wxChoice* combo) {
        const int k = combo->GetSelection();
        return k >= 0 && k < static_cast<int>(m_measure_names.size()) ? m_measure_names[static_cast<size_t>(k)]
                                                                       : wxString();
    };
    SetAxisPanel(m_y_axis_panel, name(m_plot_y_combo), m_artifact_y_max, m_artifact_y_min, true);
    SetAxisPanel(m_x_axis_panel, name(m_plot_x_combo), m_artifact_x_max, m_artifact_x_min, false);
    m_xy_graph->SetPolygonCursor(m_limit_box, *wxBLUE);
    m_xy_graph->Redraw();
}

void CECGcalculationsdialog::BuildArtifactPoints()
{
    // Writes the stored limits back to the spin controls. After a drag this is what keeps the new
    // limit: the next SaveParameterData reads the controls and would otherwise overwrite it with
    // the old value.
    ArtifactLimitsToControls();
    const int ym = m_plot_y_combo->GetSelection();
    const int xm = m_plot_x_combo->GetSelection();
    m_accepted_points.clear();
    m_rejected_points.clear();
    m_selected_point.clear();

    const std::vector<ECGBeatRecord>& cycles = m_groups.m_cycles;
    // The last two records are summary rows, the minimum of each measure followed by the maximum,
    // so at least two records are needed before a range can be taken from them.
    const bool summaries = cycles.size() >= 2;
    // The data range of a measure from the two summary rows; the axis range is that
    // plus a tenth on each side, or a hand-set range no wider than that.
    auto range = [&](int k, bool automatic, double& lo, double& hi, double& axisMin, double& axisMax) {
        if (automatic)
        {
            if (k < 0 || k >= ECG_ARTIFACT_MEASURE_COUNT)
            {
                // With no measure chosen the range is deliberately inverted. The tenth r is then
                // -200000, the axis comes out as 1200000 to -1200000, and Widen turns it into
                // 1199999 to 1200001, which puts points of value 0 far off the chart.
                lo = 1000000;
                hi = -1000000;
            }
            else if (summaries)
            {
                lo = MeasureOf(cycles[cycles.size() - 2], k);
                hi = MeasureOf(cycles[cycles.size() - 1], k);
            }
            else
            {
                lo = 0.0;
                hi = 1.0;
            }
            // Example: a measure running from 60 to 160 gives r = 10 and an axis from 50 to 170.
            const double r = static_cast<float>((hi - lo) / 10.0);
            axisMin = lo - r;
            axisMax = hi + r;
        }
        else
        {
            // In this branch lo and hi are inputs: they are members that still hold the data range
            // of the last automatic pass. With 0 to 10 stored, a hand-set axis of -5 to 8 is cut
            // to -1 to 8.
            const double r = (hi - lo) / 10.0;
            axisMin = std::max(axisMin, lo - r);
            axisMax = std::min(axisMax, hi + r);
        }
        // Applied in both branches, so that the spans computed below are above zero and can be
        // used as divisors.
        Widen(axisMin, axisMax);
    };
    range(xm, m_artifact_auto_x, m_measure_x_min, m_measure_x_max, m_artifact_x_min, m_artifact_x_max);
    range(ym, m_artifact_auto_y, m_measure_y_min, m_measure_y_max, m_artifact_y_min, m_artifact_y_max);
    const double xSpan = m_artifact_x_max - m_artifact_x_min;
    const double ySpan = m_artifact_y_max - m_artifact_y_min;

    // Only records before the last group bound are plotted. Without bounds nothing is, though the
    // axes and the limit box are still worked out.
    const int last = m_groups.m_group_bounds.empty() ? 0 : m_groups.m_group_bounds.back();
    const int selected = SelectedCycle();
    for (int i = 0; i < last && i < static_cast<int>(cycles.size()); ++i)
    {
        const ECGBeatRecord& c = cycles[static_cast<size_t>(i)];
        // Chart points are fractions of the axis: on an axis from 50 to 170, a value of 80 lands
        // at 30 / 120 = 0.25.
        const ChartPoint point{(MeasureOf(c, xm) - m_artifact_x_min) / xSpan,
                               (MeasureOf(c, ym) - m_artifact_y_min) / ySpan};
        // Tested first, so the chosen beat goes into its own list whatever its status and is not
        // drawn twice. Without a choice the index is -1 and matches no beat. A status below 1 puts
        // a beat among the rejected ones.
        if (i == selected)
            m_selected_point.push_back(point);
        else if (c.m_status < 1)
            m_rejected_points.push_back(point);
        else
            m_accepted_points.push_back(point);
    }

    const std::vector<double>& p = m_calc_data.m_parameters;
    auto limit = [&p](int k, bool high) {
        if (k < 0 || k >= ECG_ARTIFACT_MEASURE_COUNT)
            return 0.0;
        const size_t index = high ? ECG_ARTIFACT_LIMITS[k].high : ECG_ARTIFACT_LIMITS[k].low;
        return index < p.size() ? p[index] : 0.0;
    };
    // Each side of the box is held to the data range, so a limit beyond all the beats is drawn at
    // the outermost value. With data from 60 to 160, limits of 30 and 140 and an axis from 50 to
    // 170, the sides lie at 60 and 140, that is at about 0.08 and 0.75.
    const double xlo = (std::max(m_measure_x_min, limit(xm, false)) - m_artifact_x_min) / xSpan;
    const double xhi = (std::min(m_measure_x_max, limit(xm, true)) - m_artifact_x_min) / xSpan;
    const double ylo = (std::max(m_measure_y_min, limit(ym, false)) - m_artifact_y_min) / ySpan;
    const double yhi = (std::min(m_measure_y_max, limit(ym, true)) - m_artifact_y_min) / ySpan;
    // The corner order is a contract with OnArtifactLimitDragged, which finds the moved limit by
    // corner: the first holds the lower X limit, the second the lower Y, the third the upper X and
    // the fourth the upper Y.
    m_limit_box = {{xlo, ylo}, {xhi, ylo}, {xhi, yhi}, {xlo, yhi}};
    if (m_graph_kind == GRAPH_ARTIFACT)
        m_xy_graph->SetPolygonCursor(m_limit_box, *wxBLUE);
}

void CECGcalculationsdialog::OnArtifactLimitDragged()
{
    const ChartPointList& box = m_xy_graph->GetPolygon();
    if (box.size() != 4)
        return;
    m_limit_box = box;
    // Sides are numbered from 1. Sides 1 and 3 are the lower and upper X limit, sides 2 and 4 the
    // lower and upper Y limit; any other number changes no setting.
    const int e = m_xy_graph->GetHitCursor();
    if (e < 1 || e > 4)
        return;
    const bool vertical = e == 1 || e == 3;
    const int k = vertical ? m_plot_x_combo->GetSelection() : m_plot_y_combo->GetSelection();
    if (k < 0 || k >= ECG_ARTIFACT_MEASURE_COUNT)
        return;
    const ChartPoint& corner = box[static_cast<size_t>(e - 1)];
    // Reverses the scaling of BuildArtifactPoints: on an axis from 50 to 170, a corner at 0.25
    // gives 50 + 0.25 * 120 = 80.
    const double v = vertical ? m_artifact_x_min + corner.x * (m_artifact_x_max - m_artifact_x_min)
                              : m_artifact_y_min + corner.y * (m_artifact_y_max - m_artifact_y_min);
    std::vector<double>& p = m_calc_data.m_parameters;
    // Grows the settings to their full count if they are shorter and never cuts them, so the
    // values already stored survive.
    p.resize(std::max<size_t>(p.size(), ECGSetting::ECG_SETTING_COUNT), 0.0);
    p[e <= 2 ? ECG_ARTIFACT_LIMITS[k].low : ECG_ARTIFACT_LIMITS[k].high] = v;
    // Must follow the write above, because it copies the stored limits to the controls and
    // rebuilds the box from them.
    BuildArtifactPoints();
    // Raises only the regroup flag, where RequestRegroup would ask for a redraw as well.
    m_regroup = true;
}

void CECGcalculationsdialog::OnGraphPointMoved(wxCommandEvent& event)
{
    // A drag in the waterfall or the HRV power graph changes nothing.
    if (m_graph_kind == GRAPH_ECG)
        OnWavePointsMoved(event);
    else if (m_graph_kind == GRAPH_ARTIFACT)
        OnArtifactLimitDragged();
}

void CECGcalculationsdialog::ShowWaterfallPlot()
{
    // The width of the shown window is a divisor below; with an empty window the chart keeps its
    // present content.
    if (m_view_end == m_view_start)
        return;
    m_graph_kind = GRAPH_WATERFALL;
    m_waterfall_curves.clear();
    const double width = m_view_end - m_view_start;
    // Local copies are widened, so the range kept in the members is not altered by drawing.
    double yMin = m_waterfall_y_min, yMax = m_waterfall_y_max;
    Widen(yMin, yMax);
    // The row list and the averages may differ in length, so only groups present in both are
    // drawn.
    const int groups = std::min(m_row_count, static_cast<int>(m_group_averages.size()));
    for (int g = 0; g < groups; ++g)
    {
        if (!IsRowTicked(g))
            continue;
        const CAutoMarkQueue& average = m_group_averages[static_cast<size_t>(g)];
        ChartPointList curve;
        // Samples before the window or past the end of the average are left out. X is the fraction
        // of the shown window: in a view from 100 to 600, sample 350 lies at 250 / 500 = 0.5.
        for (int i = std::max(m_view_start, 0); i < m_view_end && i < static_cast<int>(average.size()); ++i)
            curve.push_back({(i - m_view_start) / width, (average[static_cast<size_t>(i)] - yMin) / (yMax - yMin)});
        m_waterfall_curves.push_back(std::move(curve));
    }
    m_graph_series.clear();
    m_graph_colours.clear();
    m_graph_series_styles.clear();
    // Pointers are taken only now that all curves are stored: adding to m_waterfall_curves can
    // move its elements, and pointers collected in the loop above would then dangle.
    for (const ChartPointList& curve : m_waterfall_curves)
    {
        m_graph_series.push_back(&curve);
        m_graph_colours.push_back(*wxBLUE);
        m_graph_series_styles.push_back(16);
    }
    m_xy_graph->SetData(m_graph_series, m_graph_colours, m_graph_series_styles);
    SetAxisPanel(m_y_axis_panel, m_display_channel ? m_display_channel->GetTitleWithUnits() : wxString(),
                 m_waterfall_y_max, m_waterfall_y_min, true);
    SetAxisPanel(m_x_axis_panel, _("Time"), m_x_max, m_x_min, false);
    // Empty cursor lists, so that the markers set for another graph kind do not stay on the
    // waterfall.
    m_xy_graph->SetCursorValues(1, {}, 1, {}, false, {}, *wxBLUE);
    m_xy_graph->Redraw();
}

void CECGcalculationsdialog::ShowHRVPowerGraph()
{
    // Has to run first: both the graph points and the spectrum used for the Y scale below are read
    // from its result.
    m_hrv.CalculateSpectrum();
    const std::vector<std::pair<double, double>> points = m_hrv.PowerGraphPoints();
    m_hrv_power_points.clear();
    for (const auto& [x, y] : points)
        m_hrv_power_points.push_back({x, y});
    m_graph_kind = GRAPH_HRV_POWER;
    // The band edges 0.04, 0.15 and 0.40 Hz.
    m_bar_labels.clear();
    m_bar_values.clear();
    // The marker positions are fractions of the axis and are scaled to bins here, matching the
    // SPECTRUM_BINS maximum given to SetCursorValues; the axis panel shows the same span in Hz.
    for (double position : CHeartRateVariability::BandMarkerPositions())
        m_bar_values.push_back(static_cast<float>(position * CHeartRateVariability::SPECTRUM_BINS));
    m_graph_series = {&EMPTY_SERIES, &EMPTY_SERIES, &m_hrv_power_points};
    m_graph_colours = {*wxBLACK, LIGHT_GREY, *wxBLACK};
    m_graph_series_styles.clear();
    m_xy_graph->SetData(m_graph_series, m_graph_colours, m_graph_series_styles);
    const std::vector<double>& spectrum = m_hrv.GetSpectrum();
    const double top = *std::max_element(spectrum.begin(), spectrum.end()) * 1.1;
    // The axis leaves a tenth of room above the peak, so a peak of 200 gives 220. A spectrum of
    // zeros would give an axis of no height and gets 1 instead.
    SetAxisPanel(m_y_axis_panel, "PSD", top > 0.0 ? top : 1.0, 0.0, true);
    SetAxisPanel(m_x_axis_panel, _("Frequency"), CHeartRateVariability::SPECTRUM_BINS * CHeartRateVariability::BIN_WIDTH_HZ,
                 0.0, false);
    // Unlabelled: the wave-point labels of the ECG graph must not stay on the band edges.
    m_bar_values2.assign(m_bar_values.size(), 0.0f);
    m_xy_graph->SetCursorValues(1, m_bar_values, CHeartRateVariability::SPECTRUM_BINS,
                                std::vector<wxString>(m_bar_values.size()), false, m_bar_values2, *wxBLUE);
    m_xy_graph->Redraw();
}

namespace
{
// The range one scale command acts on in the graph on show, and the auto-scale flag
// it clears; none in the HRV power graph.
struct SAxisRange
{
    // A null max means the graph has no adjustable range, which callers must test before
    // dereferencing. A null automatic means only that there is no flag to clear.
    double* max = nullptr;
    double* min = nullptr;
    bool* automatic = nullptr;
};

// Returns pointers into the dialog, so callers change its ranges in place.
SAxisRange RangeOf(CECGcalculationsdialog& d, bool x)
{
    switch (d.m_graph_kind)
    {
    case CECGcalculationsdialog::GRAPH_ECG:
        return x ? SAxisRange{&d.m_x_max, &d.m_x_min, &d.m_ecg_auto_x}
                 : SAxisRange{&d.m_y_max, &d.m_y_min, &d.m_ecg_auto_y};
    case CECGcalculationsdialog::GRAPH_ARTIFACT:
        return x ? SAxisRange{&d.m_artifact_x_max, &d.m_artifact_x_min, &d.m_artifact_auto_x}
                 : SAxisRange{&d.m_artifact_y_max, &d.m_artifact_y_min, &d.m_artifact_auto_y};
    case CECGcalculationsdialog::GRAPH_WATERFALL:
        // The waterfall keeps an X pair of its own that its drawing does not read.
        return x ? SAxisRange{&d.m_waterfall_x_max, &d.m_waterfall_x_min, nullptr}
                 : SAxisRange{&d.m_waterfall_y_max, &d.m_waterfall_y_min, nullptr};
    default:
        return {};
    }
}

// "Set X/Y axis Scale": the scale dialog on the range; OK ends its auto-scaling.
void AskForScale(CECGcalculationsdialog& d, bool x)
{
    const SAxisRange r = RangeOf(d, x);
    if (!r.max)
        return;
    // The dialog has to come first in this condition: with the flag tested first, the waterfall,
    // which has no flag, would never show the dialog.
    if (AppResources::AskForRange(&d, _("Set Scale Dialog"), *r.max, *r.min) && r.automatic)
        *r.automatic = false;
    // Requested after a cancelled dialog too.
    d.m_graph_update_requested = true;
}

// The axis panel's new range into the graph's range; the ECG graph's time axis
// stays inside the cycle window.
void TakePanelRange(CECGcalculationsdialog& d, bool x)
{
    CAxisPanel* panel = x ? d.m_x_axis_panel : d.m_y_axis_panel;
    const SAxisRange r = RangeOf(d, x);
    if (!panel || !r.max)
        return;
    *r.max = panel->GetMaximum();
    *r.min = panel->GetMinimum();
    // With a cycle window of -0.3 to 0.7 s, a panel range of -0.5 to 0.5 becomes -0.3 to 0.5.
    if (x && d.m_graph_kind == CECGcalculationsdialog::GRAPH_ECG)
    {
        *r.max = std::min(*r.max, d.m_window_end_time);
        *r.min = std::max(*r.min, d.m_window_start_time);
    }
    // Without this the next automatic pass would replace the range just taken. The artifact graph
    // still trims a hand-set range to its data range plus a tenth when it is rebuilt.
    if (r.automatic)
        *r.automatic = false;
    d.m_graph_update_requested = true;
}
} // namespace

void CECGcalculationsdialog::SetXAxisScale(wxCommandEvent&)
{
    AskForScale(*this, true);
}

void CECGcalculationsdialog::SetYAxisScale(wxCommandEvent&)
{
    AskForScale(*this, false);
}

void CECGcalculationsdialog::AutoScaleX(wxCommandEvent&)
{
    // Both kinds label their time axis from m_x_min and m_x_max, so either one resets the pair to
    // the whole cycle window. The automatic flag belongs to the ECG graph alone and is left as it
    // is from the waterfall.
    if (m_graph_kind == GRAPH_ECG || m_graph_kind == GRAPH_WATERFALL)
    {
        if (m_graph_kind == GRAPH_ECG)
            m_ecg_auto_x = true;
        m_x_max = m_window_end_time;
        m_x_min = m_window_start_time;
    }
    else if (m_graph_kind == GRAPH_ARTIFACT)
        m_artifact_auto_x = true;
    else
        return;
    m_graph_update_requested = true;
}

void CECGcalculationsdialog::AutoScaleY(wxCommandEvent&)
{
    if (m_graph_kind == GRAPH_ECG)
    {
        m_ecg_auto_y = true;
        // Without a channel the old range stays and only the flag is set.
        if (m_display_channel)
        {
            m_y_max = m_display_channel->GetYMax();
            m_y_min = m_display_channel->GetYMin();
        }
    }
    else if (m_graph_kind == GRAPH_ARTIFACT)
        m_artifact_auto_y = true;
    else if (m_graph_kind == GRAPH_WATERFALL)
    {
        // The waterfall has no automatic flag, so this sets the range once and a later scale
        // command replaces it. A channel maximum of 2 gives 3.
        m_waterfall_y_max = 1.5 * m_channel_y_max;
        m_waterfall_y_min = m_channel_y_min;
    }
    else
        return;
    m_graph_update_requested = true;
}

void CECGcalculationsdialog::OnXAxisScaleChanged(wxCommandEvent&)
{
    TakePanelRange(*this, true);
}

void CECGcalculationsdialog::OnYAxisScaleChanged(wxCommandEvent&)
{
    TakePanelRange(*this, false);
}

// Exports the averages of all groups, whether or not their rows are ticked, unlike the waterfall.
// An empty average is passed on as an empty list, so positions still match the group order. The
// writer's result is returned and error is handed through to it.
bool CECGcalculationsdialog::ExportAverageData(const wxString& path, wxString& error)
{
    std::vector<std::vector<double>> averages;
    for (const CAutoMarkQueue& average : m_group_averages)
    {
        std::vector<double> samples(average.size());
        for (size_t h = 0; h < average.size(); ++h)
            samples[h] = average[h];
        averages.push_back(std::move(samples));
    }
    return WriteAverageCycleFile(path, averages, m_sample_rate, error);
}
