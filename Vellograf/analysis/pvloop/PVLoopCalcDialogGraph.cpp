// The graphs of the pressure-volume loop window: the point series of the checked
// beats, the relation fits, energetics and E(t), the four regressions, the
// "Results" text, the seven drawings and the graph menu with its axis operations.
#include "analysis/pvloop/PVLoopCalcDialog.h"

#include "analysis/CurveFit.h"
#include "shared/ResultsSheet.h"
#include "channels/DisplayChannel.h"
#include "charts/AxisPanel.h"
#include "charts/XYDataChart.h"
#include "foundation/CFormat.h"
#include "shared/AppResources.h"

#include <wx/checklst.h>
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <cmath>

namespace PVLoopCalcDialogGraph
{
const wxColour PV_BLACK(0, 0, 0), PV_BLUE(0, 0, 255), PV_RED(255, 0, 0), PV_GREY(192, 192, 192);

// The position is the graph's number: OnGraphMenu adds it to ID_SHOW_GRAPH_FIRST and OnShowGraph
// subtracts it again. The order must follow the GRAPH_ constants.
const char* const PV_GRAPH_MENU[] = {"View PVLoops",     "View PRSW",         "View Max dp vs EDV", "View PVA vs EDV",
                                  "View PVA vs ESP",  "View E(t) vs Time", "View Markers"};

// In the order of the regressions in UpdateGraph. Each text takes five numbers: slope, offset, R,
// the crossing of the x axis, and the slope again. Translations are used as format strings and
// must keep all five in this order.
const char* const PV_REGRESSION_TEXT[] = {
    "PRSW (mmHg):\n    Equation: \ty = %.3fx + %.3f\n    R Value = \t%.3f\n    Intercept = \t%.3f\t   Slope = \t%.3f \n",
    "Max dP vs EDV:\n    Equation: \ty = %.3fx + %.3f\n    R Value = \t%.3f\n    Intercept = \t%.3f\t    Slope = \t%.3f\n",
    "PVA vs EDV:\n    Equation: \ty = %.3fx + %.3f\n    R Value = \t%.3f\n    Intercept = \t%.3f\t    Slope = \t%.3f\n",
    "PVA vs ESP:\n    Equation: \ty = %.3fx + %.3f\n    R Value = \t%.3f\n    Intercept = \t%.3f\t    Slope = \t%.3f\n",
};

// Places a value on an axis, with min at 0 and max at 1: 70 on a range of 20 to 120 gives 0.5.
// Values outside the range fall below 0 or above 1 and are not clipped. The ends must differ, or
// the division yields infinity or NaN.
double PvFraction(double v, double min, double max)
{
    return (v - min) / (max - min);
}

wxString PvTitleWithUnits(const CDisplayChannel* channel)
{
    return channel ? channel->GetTitle() + wxS(" (") + channel->GetUnitsText() + wxS(")") : wxString();
}

// The line break is part of the text in both cases, so callers add none.
wxString PvWhen(const wxDateTime& t)
{
    return t.IsValid() ? t.Format(wxS("%Y-%m-%d    %H:%M:%S.%l\n")) : wxString(wxS("-\n"));
}
} // namespace PVLoopCalcDialogGraph
using namespace PVLoopCalcDialogGraph;

// The point lists hold these fractions, not volumes, so a change of the range makes them stale
// until UpdateGraph fills them again.
double CPVLoopCalculationsDialog::ToGraphX(double volume) const
{
    return PvFraction(volume, m_x_min, m_x_max);
}

double CPVLoopCalculationsDialog::ToGraphY(double pressure) const
{
    return PvFraction(pressure, m_y_min, m_y_max);
}

// Gives the current graph's own range, maximum first, as pointers, so that the menu commands and
// the axis panel can write to it. E(t) and the markers have a time axis with no range to set and
// give null, which callers must test.
std::pair<double*, double*> CPVLoopCalculationsDialog::XRange()
{
    switch (m_current_graph)
    {
    case GRAPH_LOOPS:
        return {&m_x_max, &m_x_min};
    case GRAPH_PRSW:
        // The two PRSW bases keep separate ranges, so switching between EDV and Vmax does not
        // disturb a scale set for the other.
        return m_prsw_by_combo && m_prsw_by_combo->GetSelection() == 1
                   ? std::pair<double*, double*>{&m_prsw_vmax_x_max, &m_prsw_vmax_x_min}
                   : std::pair<double*, double*>{&m_prsw_edv_x_max, &m_prsw_edv_x_min};
    case GRAPH_DPDT_EDV:
        return {&m_dpdt_edv_x_max, &m_dpdt_edv_x_min};
    case GRAPH_PVA_EDV:
        return {&m_pva_edv_x_max, &m_pva_edv_x_min};
    case GRAPH_PVA_ESP:
        return {&m_pva_esp_x_max, &m_pva_esp_x_min};
    default:
        return {nullptr, nullptr};
    }
}

// The vertical counterpart of XRange. The two PVA graphs share one range, so a change made on
// either shows on both; only the markers graph gives null.
std::pair<double*, double*> CPVLoopCalculationsDialog::YRange()
{
    switch (m_current_graph)
    {
    case GRAPH_LOOPS:
        return {&m_y_max, &m_y_min};
    case GRAPH_PRSW:
        return {&m_prsw_y_max, &m_prsw_y_min};
    case GRAPH_DPDT_EDV:
        return {&m_dpdt_y_max, &m_dpdt_y_min};
    case GRAPH_PVA_EDV:
    case GRAPH_PVA_ESP:
        return {&m_pva_y_max, &m_pva_y_min};
    case GRAPH_ELASTANCE:
        return {&m_et_y_max, &m_et_y_min};
    default:
        return {nullptr, nullptr};
    }
}

// ---- the update

void CPVLoopCalculationsDialog::UpdateGraph()
{
    // Rebuilds all that the graphs draw from the samples, the beat results and the controls. The
    // flag is cleared before the early returns, so a request is used up even when there is nothing
    // to draw.
    m_graph_update_requested = false;
    const bool byVmax = m_prsw_by_combo->GetSelection() == 1;
    wxBusyCursor busy;
    if (m_pressure_samples.empty() || m_volume_samples.empty())
        return;
    // Results and beats are walked side by side, so a result table of another length, left from
    // other beats, cannot be used.
    const int cycles = m_analysis.CycleCount();
    if (static_cast<int>(m_results.size()) != cycles)
        return;
    // One beat has no relations to fit, but its loop is drawn like the others':
    // the fits below stop at the PRSW regression and the graph is drawn there.
    if (cycles < 1)
    {
        UpdateResultsTable();
        return;
    }
    // Beat i runs from starts[i] up to but not including starts[i + 1], so there is one more start
    // than there are beats.
    const std::vector<int32_t>& starts = m_analysis.m_cycle_starts;
    const size_t N = std::min(m_pressure_samples.size(), m_volume_samples.size());
    // The indexes come as doubles out of the result rows. A fraction is cut off, and an index past
    // the end reads the last sample both signals have; the index may not be negative.
    auto P = [&](double index) { return static_cast<double>(m_pressure_samples[std::min(static_cast<size_t>(index), N - 1)]); };
    auto V = [&](double index) { return static_cast<double>(m_volume_samples[std::min(static_cast<size_t>(index), N - 1)]); };
    auto shown = [this](unsigned item) { return m_show_on_graph_list->IsChecked(item); };

    // These lists are refilled only for what is ticked or selected. Clearing them first means that
    // a part switched off, or a beat no longer selected, leaves an empty series and not its old
    // curve.
    for (ChartPointList* list : {&m_loop_points, &m_selected_loop_points, &m_pressure_time_points,
                                 &m_volume_time_points, &m_ecg_time_points, &m_espvr_curve, &m_edpvr_curve,
                                 &m_marker_points, &m_ea_line_points})
        list->clear();
    for (size_t r = 0; r < 4; ++r)
    {
        m_regression_lines[r].clear();
        m_regression_points[r].clear();
    }
    // All these vectors take checked beats only, in the same order, so position j is the same beat
    // in each. The regressions pair them by position.
    CPVLoopAnalysis::SFitInputs fit;
    std::vector<double> vmax, dpdt, sw, pva;

    // The ranges gathered from the beats: seeded with the first beat's value.
    struct SGathered
    {
        double* max;
        double* min;
        size_t entry;
        bool on;
        double scale;
    };
    const std::vector<double>& first = m_results[0];
    // Each entry ties a range to a result column and to its autoscale flag. Flags come in pairs, 2
    // g for the x axis of graph g and 2 g + 1 for the y axis. The loop graph has no entry because
    // AutoScaleX and AutoScaleY set its range, and the shared PVA range is gathered in a later
    // loop. The factor on the stroke work must equal the one used for sw, or the points miss their
    // axis.
    SGathered gathered[] = {
        {&m_prsw_edv_x_max, &m_prsw_edv_x_min, CPVLoopAnalysis::EDV, m_autoscale[2] && !byVmax, 1.0},
        {&m_prsw_vmax_x_max, &m_prsw_vmax_x_min, CPVLoopAnalysis::VMAX, m_autoscale[2] && byVmax, 1.0},
        {&m_prsw_y_max, &m_prsw_y_min, CPVLoopAnalysis::STROKE_WORK, m_autoscale[3], 1000000.0 / 133.0},
        {&m_dpdt_edv_x_max, &m_dpdt_edv_x_min, CPVLoopAnalysis::EDV, m_autoscale[4], 1.0},
        {&m_dpdt_y_max, &m_dpdt_y_min, CPVLoopAnalysis::DP_MAX, m_autoscale[5], 1.0},
        {&m_pva_edv_x_max, &m_pva_edv_x_min, CPVLoopAnalysis::EDV, m_autoscale[6], 1.0},
        {&m_pva_esp_x_max, &m_pva_esp_x_min, CPVLoopAnalysis::ESP, m_autoscale[8], 1.0},
    };
    // The first beat gives the starting value whether it is ticked or not, so an automatic range
    // takes it in as well.
    for (SGathered& g : gathered)
        if (g.on)
            *g.max = *g.min = first[g.entry] * g.scale;
    m_edv_max = m_esv_max = first[CPVLoopAnalysis::ESV];
    m_min_pmin = first[CPVLoopAnalysis::PMIN];
    int tau = m_tau_fit_upto_spin->GetValue();
    bool eaPending = true;
    const int selected = m_row_list->GetSelection();
    std::vector<bool> checked(static_cast<size_t>(cycles));

    for (int i = 0; i < cycles; ++i)
    {
        std::vector<double>& row = m_results[static_cast<size_t>(i)];
        const int32_t s = starts[static_cast<size_t>(i)], e = starts[static_cast<size_t>(i) + 1];
        // The tick is kept for the later loops and also written to the beat's row as 1 or 0.
        checked[static_cast<size_t>(i)] = IsRowTicked(i);
        if (checked[static_cast<size_t>(i)])
        {
            row[CPVLoopAnalysis::CHECKED] = 1.0;
            for (int32_t j = s; j < e && static_cast<size_t>(j) < N; ++j)
                m_loop_points.push_back({ToGraphX(V(j)), ToGraphY(P(j))});
            fit.edp.push_back(row[CPVLoopAnalysis::EDP]);
            fit.edv.push_back(row[CPVLoopAnalysis::EDV]);
            fit.esp.push_back(row[CPVLoopAnalysis::ESP]);
            fit.esv.push_back(row[CPVLoopAnalysis::ESV]);
            vmax.push_back(row[CPVLoopAnalysis::VMAX]);
            dpdt.push_back(row[CPVLoopAnalysis::DP_MAX]);
            m_min_pmin = std::min(m_min_pmin, row[CPVLoopAnalysis::PMIN]);
            const ChartPoint es{ToGraphX(row[CPVLoopAnalysis::ESV]), ToGraphY(row[CPVLoopAnalysis::ESP])};
            // The Ea line comes from the first checked beat alone and has two points: its ES
            // point, and its EDV at zero pressure. With ESV 50, ESP 90 and EDV 120 it runs from
            // (50, 90) to (120, 0). eaPending is lowered only after the second point.
            if (eaPending && shown(SHOW_EES_EA))
                m_ea_line_points.push_back(es);
            if (shown(SHOW_ES))
                m_marker_points.push_back(es);
            if (shown(SHOW_ED))
                m_marker_points.push_back({ToGraphX(row[CPVLoopAnalysis::EDV]), ToGraphY(row[CPVLoopAnalysis::EDP])});
            if (eaPending && shown(SHOW_EES_EA))
            {
                m_ea_line_points.push_back({ToGraphX(row[CPVLoopAnalysis::EDV]), ToGraphY(0.0)});
                eaPending = false;
            }
            // The fall from the pressure at the start of Tau to the EDP bounds how far above the
            // EDP the fit can stop. The largest one, cut to whole units, becomes the control's
            // upper limit.
            const double drop = P(row[CPVLoopAnalysis::TAU_START_INDEX]) - row[CPVLoopAnalysis::EDP];
            if (std::isfinite(drop) && static_cast<int>(drop) > tau)
                tau = static_cast<int>(drop);
            if (shown(SHOW_TAU_START))
                m_marker_points.push_back({ToGraphX(V(row[CPVLoopAnalysis::TAU_START_INDEX])),
                                           ToGraphY(P(row[CPVLoopAnalysis::TAU_START_INDEX]))});
            if (shown(SHOW_TAU_STOP))
                m_marker_points.push_back({ToGraphX(V(row[CPVLoopAnalysis::FIT_END_INDEX])),
                                           ToGraphY(P(row[CPVLoopAnalysis::FIT_END_INDEX]))});
            m_esv_max = std::max(m_esv_max, row[CPVLoopAnalysis::ESV]);
            m_edv_max = std::max(m_edv_max, row[CPVLoopAnalysis::EDV]);
            for (SGathered& g : gathered)
                if (g.on)
                {
                    const double v = row[g.entry] * g.scale;
                    if (v > *g.max)
                        *g.max = v;
                    if (v < *g.min)
                        *g.min = v;
                }
        }
        else
            row[CPVLoopAnalysis::CHECKED] = 0.0;
        // The highlighted beat is drawn whether or not it is ticked.
        if (i == selected)
        {
            // L is a double so that the division below gives fractions. In a beat of 200 samples,
            // sample 50 lies at 0.25 of the time axis.
            const double L = e - s;
            m_selected_cycle_length = L;
            for (int32_t j = s; j < e && static_cast<size_t>(j) < N; ++j)
            {
                const double k = (j - s) / L;
                m_selected_loop_points.push_back({ToGraphX(V(j)), ToGraphY(P(j))});
                m_pressure_time_points.push_back({k, ToGraphY(P(j))});
                // Here the volume runs along the height of the graph but is still scaled by the
                // volume range, and the ECG by its own. All three traces then share the height
                // from 0 to 1.
                m_volume_time_points.push_back({k, ToGraphX(V(j))});
                if (m_ecg_ch && static_cast<size_t>(j) < m_ecg_samples.size())
                    m_ecg_time_points.push_back(
                        {k, PvFraction(m_ecg_samples[static_cast<size_t>(j)], m_ecg_min, m_ecg_max)});
            }
            // entries, lift and the labels are parallel: position k describes one marker in all
            // three, so an addition has to go into each and into the loop count.
            const size_t entries[] = {CPVLoopAnalysis::ES_INDEX, CPVLoopAnalysis::ED_INDEX, 35,
                                      CPVLoopAnalysis::TAU_START_INDEX, CPVLoopAnalysis::FIT_END_INDEX};
            // Shifts a label off the curve by a fraction of the graph's height. The clamp keeps it
            // in view: an ED point at 0.03 would land at -0.02 and is put at 0.
            const double lift[] = {0.01, -0.05, -0.01, 0.0, 0.0};
            m_marker_positions.clear();
            m_marker_heights.clear();
            m_marker_labels = {wxS("ES"), wxS("ED"), wxS("MaxDP"), wxS("MinDP"), wxS("UDP")};
            for (size_t k = 0; k < 5; ++k)
            {
                // Markers are placed in samples from the start of the beat, the measure
                // DrawMarkersGraph passes along as the length.
                m_marker_positions.push_back(static_cast<float>(row[entries[k]] - s));
                m_marker_heights.push_back(
                    static_cast<float>(std::clamp(ToGraphY(P(row[entries[k]])) + lift[k], 0.0, 1.0)));
            }
        }
    }
    // tau began as the control's value and could only grow, so the new range does not cut the
    // present value. With 5 set and a largest drop of 22.6 the range becomes 0 to 22.
    m_tau_fit_upto_spin->SetRange(0, std::max(tau, m_tau_fit_upto_spin->GetValue()));
    UpdateResultsTable();

    // A rate that is missing or not positive becomes 1, so that later divisions by it stay
    // defined.
    const double R = m_rate > 0.0f ? m_rate : 1.0;
    wxString results = _("Selection") + wxS(" ") + _("Start") + wxS(": ") + PvWhen(m_range_start_datetime);
    results += _("Selection") + wxS(" ") + _("Duration") + FormatCLocale(":\t%g\t", m_range_duration) + _("sec") +
               wxS("\n");
    // Whole seconds and the rest are converted apart: 2.5 seconds give 2000 + 500 milliseconds. An
    // invalid start is passed on unchanged, as nothing can be added to it.
    const double whole = std::trunc(m_range_duration);
    const wxDateTime stop = m_range_start_datetime.IsValid()
                                ? m_range_start_datetime +
                                      wxTimeSpan::Milliseconds(static_cast<wxLongLong_t>(whole) * 1000 +
                                                               static_cast<wxLongLong_t>(
                                                                   std::trunc((m_range_duration - whole) * 1000.0)))
                                : m_range_start_datetime;
    results += _("Selection") + wxS(" ") + _("Stop") + wxS(": ") + PvWhen(stop);

    fit.min_pmin = m_min_pmin;
    fit.esv_max = m_esv_max;
    fit.espvr_kind = m_espvr_fit_combo->GetSelection();
    fit.edpvr_kind = m_edpvr_fit_combo->GetSelection();
    fit.wall_volume = m_wall_volume_spin->GetValue();
    fit.p0v0_from_file = m_p0v0_from_file;
    fit.edpvr_a = m_edpvr_a;
    fit.edpvr_c = m_edpvr_c;
    fit.x_min = m_x_min;
    fit.x_max = m_x_max;
    fit.y_min = m_y_min;
    fit.y_max = m_y_max;
    std::vector<int32_t>& channels = m_calc_data.m_channels;
    // The chosen fit types go back into the record here. Slots 0, 1 and 3, the channels, keep what
    // they hold.
    channels.resize(std::max<size_t>(channels.size(), 5), 0);
    channels[2] = fit.espvr_kind;
    channels[4] = fit.edpvr_kind;
    m_analysis.FitPressureVolumeRelations(fit);
    // The compiled expressions live on in members, so they are compiled again only when their text
    // has changed. This has to precede the energetics, which evaluate them.
    if (m_analysis.m_espvr_changed)
        Compile(m_espvr_expr, m_analysis.m_espvr_text);
    if (m_analysis.m_edpvr_changed)
        Compile(m_edpvr_expr, m_analysis.m_edpvr_text);
    // These points go in without ToGraphX or ToGraphY: the fit was given the axis ranges and
    // returns its curves already as fractions.
    for (const auto& [x, y] : m_analysis.m_espvr_curve)
        m_espvr_curve.push_back({x, y});
    for (const auto& [x, y] : m_analysis.m_edpvr_curve)
        m_edpvr_curve.push_back({x, y});
    results += m_analysis.m_fit_summary_text;

    // One range serves both PVA graphs, so either flag makes it automatic.
    const bool pvaAuto = m_autoscale[7] || m_autoscale[9];
    if (pvaAuto)
        m_pva_y_max = m_pva_y_min = first[CPVLoopAnalysis::PVA];
    // The energetics evaluate the relations' compiled texts.
    ExprParser* espvr = &m_espvr_expr;
    ExprParser* edpvr = &m_edpvr_expr;
    CPVLoopAnalysis::CalculateEnergetics(
        m_results, R, [espvr](double v) { return ExprParserEvaluate(espvr, v); },
        [edpvr](double v) { return ExprParserEvaluate(edpvr, v); });
    UpdateResultsTable();
    // Walks the checked beats in the same order as the first loop, which keeps sw and pva in step
    // with fit.edv and fit.esp.
    for (int i = 0; i < cycles; ++i)
    {
        if (!checked[static_cast<size_t>(i)])
            continue;
        const std::vector<double>& row = m_results[static_cast<size_t>(i)];
        sw.push_back(row[CPVLoopAnalysis::STROKE_WORK] * 1000000.0 / 133.0);
        pva.push_back(row[CPVLoopAnalysis::PVA]);
        if (pvaAuto)
        {
            m_pva_y_max = std::max(m_pva_y_max, row[CPVLoopAnalysis::PVA]);
            m_pva_y_min = std::min(m_pva_y_min, row[CPVLoopAnalysis::PVA]);
        }
    }

    // The regressions; without them (fewer than two checked beats, or beats that
    // do not differ) the rest stays as it was, but the fits' summary is shown.
    CCurveFit line;
    double r = 0.0, sse = 0.0;
    std::vector<double> c;
    const std::vector<double>& prswX = byVmax ? vmax : fit.edv;
    // Fit returns 0 on success and puts the offset in c[0] and the slope in c[1].
    if (line.Fit(CURVE_FIT_LINE, prswX, sw, r, sse, c) != 0 || c.size() < 2)
    {
        m_results_text->SetValue(m_seam_note + results);
        DrawCurrentGraph();
        return;
    }
    // Widens a range by a tenth of its span at each end, so that the outer points do not sit on
    // the frame: 100 to 200 becomes 90 to 210. The span is taken first because the maximum changes
    // before the minimum is moved.
    auto margin = [](double* max, double* min) {
        const double span = *max - *min;
        *max += span / 10.0;
        *min -= span / 10.0;
    };
    for (SGathered& g : gathered)
        if (g.on)
            margin(g.max, g.min);
    if (m_autoscale[7])
        margin(&m_pva_y_max, &m_pva_y_min);

    // The vectors are pointed to but the four range ends are copied, so the table must be built
    // after the margins have been added.
    struct SRegression
    {
        const std::vector<double>* x;
        const std::vector<double>* y;
        double xmax, xmin, ymax, ymin;
    };
    // The order is that of PV_REGRESSION_TEXT and of graphs 1 to 4, each at its number less one.
    const SRegression regressions[] = {
        {&prswX, &sw, byVmax ? m_prsw_vmax_x_max : m_prsw_edv_x_max, byVmax ? m_prsw_vmax_x_min : m_prsw_edv_x_min,
         m_prsw_y_max, m_prsw_y_min},
        {&fit.edv, &dpdt, m_dpdt_edv_x_max, m_dpdt_edv_x_min, m_dpdt_y_max, m_dpdt_y_min},
        {&fit.edv, &pva, m_pva_edv_x_max, m_pva_edv_x_min, m_pva_y_max, m_pva_y_min},
        {&fit.esp, &pva, m_pva_esp_x_max, m_pva_esp_x_min, m_pva_y_max, m_pva_y_min},
    };
    for (size_t k = 0; k < 4; ++k)
    {
        const SRegression& g = regressions[k];
        // A fit that fails only skips its own graph, whose line and points stay empty from the
        // clearing above; the others go on.
        if (line.Fit(CURVE_FIT_LINE, *g.x, *g.y, r, sse, c) != 0 || c.size() < 2)
            continue;
        const double b = c[0], a = c[1];
        m_regression_slope[k] = a;
        m_regression_offset[k] = b;
        for (int j = 0; j < 100; ++j)
        {
            // Draws the line as 100 points from 0 to 0.99 of the axis, going from fraction to
            // value and back. With x from 90 to 210, slope 2 and offset 10, the middle is 150, y
            // is 310, and on a y range of 200 to 400 the point lies at 0.55.
            const double x = j * 0.01;
            m_regression_lines[k].push_back({x, PvFraction((x * (g.xmax - g.xmin) + g.xmin) * a + b, g.ymin, g.ymax)});
        }
        const size_t n = std::min(g.x->size(), g.y->size());
        for (size_t j = 0; j < n; ++j)
            m_regression_points[k].push_back(
                {PvFraction((*g.x)[j], g.xmin, g.xmax), PvFraction((*g.y)[j], g.ymin, g.ymax)});
        // The "Intercept" printed is where the line meets the x axis: slope 50 and offset -500
        // give 10. A flat line has no such point and prints NaN.
        results += FormatCLocale(wxGetTranslation(PV_REGRESSION_TEXT[k]).utf8_str(), a, b, r, a != 0.0 ? -b / a : NAN, a);
    }

    if (shown(SHOW_AVERAGE))
        ComputeAverageLoop();
    m_elastance = CPVLoopAnalysis::CalculateElastance(m_results, checked, m_pressure_samples, m_volume_samples, R,
                                                      m_analysis.m_v0_intercept);
    m_et_points = m_elastance.points;
    results += CPVLoopAnalysis::ElastanceLine(m_elastance, R);
    m_results_text->SetValue(m_seam_note + results);

    // The sheet has header rows above the first beat, so beat i stands at row i +
    // m_header_row_count. The test keeps the row inside the sheet.
    if (selected >= 0 && m_results_sheet && selected + m_header_row_count < m_results_sheet->GetNumberRows())
    {
        m_results_sheet->SelectRow(selected + m_header_row_count);
        m_results_sheet->MakeCellVisible(selected + m_header_row_count, 0);
    }
    DrawCurrentGraph();
}

// Averages the ticked beats, however long each is, by reading every one at up to 1000 evenly
// spaced points and adding them point by point. The sums are graph fractions, not volumes and
// pressures, so a new axis range calls for a new average.
void CPVLoopCalculationsDialog::ComputeAverageLoop()
{
    m_avg_loop_points.assign(1000, ChartPoint{0.0, 0.0});
    const std::vector<int32_t>& starts = m_analysis.m_cycle_starts;
    const size_t N = std::min(m_pressure_samples.size(), m_volume_samples.size());
    int n = 0;
    for (int i = 0; i + 1 < static_cast<int>(starts.size()); ++i)
    {
        if (!IsRowTicked(i))
            continue;
        ++n;
        const int64_t s = starts[static_cast<size_t>(i)], e = starts[static_cast<size_t>(i) + 1];
        // The number of points per sample, times 1000, so that whole-number arithmetic is enough
        // below. A beat of 250 samples gives 4000, and point 400 then reads 1000 * 400 / 4000 =
        // 100 samples in.
        const int64_t step = e > s ? static_cast<int64_t>(1000000.0 / static_cast<double>(e - s)) : 0;
        for (int64_t q = 0; q < 1000; ++q)
        {
            // Point q takes the sample 1000 q / step samples in, while that lies in the beat.
            const int64_t k = q == 0 ? s : step > 0 ? s + 1000 * q / step : s + 1000 * q + 1;
            if (k >= e || k < 0 || static_cast<size_t>(k) >= N)
                break;
            m_avg_loop_points[static_cast<size_t>(q)].x += ToGraphX(m_volume_samples[static_cast<size_t>(k)]);
            m_avg_loop_points[static_cast<size_t>(q)].y += ToGraphY(m_pressure_samples[static_cast<size_t>(k)]);
        }
    }
    // No checked beat has no average: the loop is left empty rather than divided by 0.
    if (n == 0)
    {
        m_avg_loop_points.clear();
        return;
    }
    for (ChartPoint& p : m_avg_loop_points)
    {
        p.x /= n;
        p.y /= n;
    }
    // Repeating the first point closes the loop, which makes 1001 points.
    m_avg_loop_points.push_back(m_avg_loop_points.front());
}

// ---- drawing

void CPVLoopCalculationsDialog::DrawCurrentGraph()
{
    // Only draws from lists that are already filled, so changing the graph costs no new
    // calculation. The default case covers the four regression graphs.
    switch (m_current_graph)
    {
    case GRAPH_LOOPS:
        DrawPVLoopGraph();
        break;
    case GRAPH_ELASTANCE:
        DrawElastanceGraph();
        break;
    case GRAPH_MARKERS:
        DrawMarkersGraph();
        break;
    default:
        DrawRegressionGraph(m_current_graph);
        break;
    }
}

void CPVLoopCalculationsDialog::DrawPVLoopGraph()
{
    const std::vector<wxColour>& colour = m_colour_sheet_colours;
    // A colour missing from the list falls back to blue, the colour FillColourSheet gives to new
    // entries.
    auto pick = [&colour](size_t k) { return k < colour.size() ? colour[k] : PV_BLUE; };
    std::vector<const ChartPointList*> series;
    std::vector<wxColour> colours;
    std::vector<int> styles;
    // The chart takes three parallel lists; adding to them only through here keeps them the same
    // length.
    auto add = [&](const ChartPointList* list, size_t c, int style) {
        series.push_back(list);
        colours.push_back(pick(c));
        styles.push_back(style);
    };
    add(&m_marker_points, COLOUR_POINTS, 0);
    // The empty series holds the place of the Ea line when there is none, so the markers and the
    // line stay series 0 and 1.
    add(m_ea_line_points.empty() ? &m_empty_series : &m_ea_line_points, COLOUR_EES_EA, 2);
    // Must come before the loop, which reads the series and the run numbers it builds. Series k
    // takes its colour from the run it belongs to, at the row that run has in the colour sheet.
    BuildOcclusionSeries();
    for (size_t k = 0; k < m_occlusion_series.size(); ++k)
        add(&m_occlusion_series[k], SERIES_COLOURS + m_occlusion_series_run[k], 3);
    if (m_show_on_graph_list->IsChecked(SHOW_LOOPS))
    {
        add(&m_loop_points, COLOUR_LOOPS, 3);
        add(&m_selected_loop_points, COLOUR_SELECTED_LOOP, 3);
    }
    if (m_show_on_graph_list->IsChecked(SHOW_ESPVR))
        add(&m_espvr_curve, COLOUR_RELATIONS, 3);
    if (m_show_on_graph_list->IsChecked(SHOW_EDPVR))
        add(&m_edpvr_curve, COLOUR_RELATIONS, 3);
    if (m_show_on_graph_list->IsChecked(SHOW_AVERAGE))
        add(&m_avg_loop_points, COLOUR_AVERAGE, 4);
    m_xy_graph->SetCursorValues(0, {}, 1, {}, false, {}, PV_BLUE);
    m_xy_graph->SetData(series, colours, styles);
    m_y_axis_panel->SetAxis(PvTitleWithUnits(m_pressure_ch), m_y_max, m_y_min, CAxisPanel::AXIS_VERTICAL, 5, false,
                            wxS("%g"), *wxBLACK);
    m_x_axis_panel->SetAxis(PvTitleWithUnits(m_volume_ch), m_x_max, m_x_min, CAxisPanel::AXIS_HORIZONTAL, 5, false,
                            wxS("%g"), *wxBLACK);
    m_xy_graph->Refresh();
}

// Draws regression graph 1 to 4. The ranges below come from m_current_graph, not from the
// argument, and are used without a null test, so the argument has to be the current graph and one
// of those four.
void CPVLoopCalculationsDialog::DrawRegressionGraph(int graph)
{
    // Graph g uses slot g - 1: graph 2, the maximum dP against EDV, reads slot 1.
    const size_t k = static_cast<size_t>(std::clamp(graph, 1, 4) - 1);
    m_xy_graph->SetCursorValues(0, {}, 1, {}, false, {}, PV_BLUE);
    m_xy_graph->SetData({&m_regression_points[k], &m_empty_series, &m_regression_lines[k]}, {PV_BLACK, PV_GREY, PV_BLUE}, {});
    const wxString volume = m_volume_ch ? m_volume_ch->GetUnitsText() : wxString();
    const bool byVmax = m_prsw_by_combo->GetSelection() == 1;
    wxString yTitle, xTitle;
    switch (graph)
    {
    case GRAPH_PRSW:
        yTitle = wxS("SW (mmHg*") + m_volume_units_combo->GetStringSelection() + wxS(")");
        xTitle = (byVmax ? _("V Max") : _("EDV")) + wxS(" (") + volume + wxS(")");
        break;
    case GRAPH_DPDT_EDV:
        yTitle = _("Max. dPdt");
        xTitle = _("EDV") + wxS(" (") + volume + wxS(")");
        break;
    case GRAPH_PVA_EDV:
        yTitle = _("PVA");
        xTitle = _("EDV") + wxS(" (") + volume + wxS(")");
        break;
    default:
        yTitle = _("PVA");
        xTitle = _("ESP") + wxS(" (") + (m_pressure_ch ? m_pressure_ch->GetUnitsText() : wxString()) + wxS(")");
        break;
    }
    const auto [ymax, ymin] = YRange();
    const auto [xmax, xmin] = XRange();
    m_y_axis_panel->SetAxis(yTitle, *ymax, *ymin, CAxisPanel::AXIS_VERTICAL, 5, false, wxS("%g"), *wxBLACK);
    m_x_axis_panel->SetAxis(xTitle, *xmax, *xmin, CAxisPanel::AXIS_HORIZONTAL, 5, false, wxS("%g"), *wxBLACK);
    m_xy_graph->Refresh();
}

void CPVLoopCalculationsDialog::DrawElastanceGraph()
{
    m_et_graph_points.clear();
    const double emax = m_elastance.emax;
    // Index 11 is the y axis of graph 5, E(t), by the rule 2 g + 1.
    if (m_autoscale[11])
    {
        double step = 1.0;
        if (emax > 0.0)
        {
            // Picks a round step from the size of the maximum: its own power of ten from 10 up, a
            // tenth of a unit for 1 up to 10. So 250 is rounded up by hundreds to 300, 37 by tens
            // to 40, and 3.42 by tenths to 3.5.
            const int d = static_cast<int>(std::trunc(std::log10(emax)));
            step = d >= 1 ? std::pow(10.0, d) : std::pow(10.0, d - 1);
        }
        // The small subtraction stops a maximum that is already a multiple of the step from being
        // pushed up one more by rounding error.
        m_et_y_max = std::ceil(emax / step - 1e-9) * step;
        m_et_y_min = std::trunc(m_elastance.emin / 10.0) * 10.0;
    }
    const size_t n = m_elastance.slopes.size();
    // A step with one beat has no slope: it is left out of the line, not drawn at NaN.
    for (size_t j = 0; j < n; ++j)
        if (std::isfinite(m_elastance.slopes[j]))
            m_et_graph_points.push_back({static_cast<double>(j) / static_cast<double>(n),
                                         PvFraction(m_elastance.slopes[j], m_et_y_min, m_et_y_max)});
    m_xy_graph->SetCursorValues(0, {}, 1, {}, false, {}, PV_BLUE);
    m_xy_graph->SetData({&m_empty_series, &m_empty_series, &m_et_graph_points}, {PV_BLACK, PV_GREY, PV_BLUE}, {});
    const double R = m_rate > 0.0f ? m_rate : 1.0;
    m_y_axis_panel->SetAxis(wxS("E(t)"), m_et_y_max, m_et_y_min, CAxisPanel::AXIS_VERTICAL, 5, false, wxS("%g"),
                            *wxBLACK);
    // The axis covers m_et_points samples, turned into milliseconds: 150 samples at 500 per second
    // make 300.
    m_x_axis_panel->SetAxis(_("Time from ED (msec)"), m_et_points * 1000.0 / R, 0.0, CAxisPanel::AXIS_HORIZONTAL, 5,
                            false, wxS("%g"), *wxBLACK);
    m_xy_graph->Refresh();
}

// Shows the selected beat over time, from the lists and marker positions UpdateGraph filled for
// it.
void CPVLoopCalculationsDialog::DrawMarkersGraph()
{
    std::vector<const ChartPointList*> series{&m_empty_series, &m_empty_series, &m_pressure_time_points,
                                              &m_volume_time_points};
    // Colours go with the series by position: red for the pressure, blue for the volume, and black
    // for the ECG, which is there only when a channel is chosen.
    std::vector<wxColour> colours{PV_GREY, PV_GREY, PV_RED, PV_BLUE};
    if (m_ecg_ch)
    {
        series.push_back(&m_ecg_time_points);
        colours.push_back(PV_BLACK);
    }
    m_xy_graph->SetData(series, colours, {});
    const double R = m_rate > 0.0f ? m_rate : 1.0;
    // The figures on this axis hold for the pressure alone; the volume and ECG traces are scaled
    // by ranges of their own.
    m_y_axis_panel->SetAxis(PvTitleWithUnits(m_pressure_ch), m_y_max, m_y_min, CAxisPanel::AXIS_VERTICAL, 5, false,
                            wxS("%4.2f"), *wxBLACK);
    m_x_axis_panel->SetAxis(_("Time"), m_selected_cycle_length * 1000.0 / R, 0.0, CAxisPanel::AXIS_HORIZONTAL, 5,
                            false, wxS("%4.2f"), *wxBLACK);
    // The marker positions are samples within this length, which is kept at 1 or more so that it
    // can serve as a divisor.
    const int length = std::max(static_cast<int>(m_selected_cycle_length), 1);
    m_xy_graph->SetCursorValues(1, m_marker_positions, length, m_marker_labels, false, m_marker_heights, PV_BLUE);
    m_xy_graph->Refresh();
}

// ---- graph menu and axes

void CPVLoopCalculationsDialog::OnGraphMenu(wxCommandEvent&)
{
    wxMenu menu;
    menu.Append(ID_COPY_GRAPH, _("Copy Graph"));
    for (int g = 0; g < GRAPH_COUNT; ++g)
        menu.Append(ID_SHOW_GRAPH_FIRST + g, wxGetTranslation(PV_GRAPH_MENU[g]));
    menu.Append(ID_EXPORT_ELASTANCE, _("Export E(t) vs Time data"));
    menu.Append(ID_EXPORT_AVERAGE_LOOP, _("Export Avg. Loop data"));
    menu.Append(ID_EXPORT_SELECTED_LOOPS, _("Export PVLoop data"));
    menu.Append(ID_SET_X_SCALE, _("Set X axis Scale"));
    menu.Append(ID_SET_Y_SCALE, _("Set Y axis Scale"));
    menu.AppendCheckItem(ID_AUTOSCALE_X, _("AutoScale the X axis"));
    menu.AppendCheckItem(ID_AUTOSCALE_Y, _("AutoScale the Y axis"));
    // PopupMenu returns only once the menu is closed, so a local menu lives long enough.
    PopupMenu(&menu);
}

void CPVLoopCalculationsDialog::OnShowGraph(wxCommandEvent& event)
{
    // The reverse of the id arithmetic in OnGraphMenu; an id outside the block of graphs is
    // ignored.
    const int graph = event.GetId() - ID_SHOW_GRAPH_FIRST;
    if (graph < 0 || graph >= GRAPH_COUNT)
        return;
    // The markers of graph 6 belong to it alone.
    m_xy_graph->SetCursorValues(0, {}, 1, {}, false, {}, PV_BLUE);
    m_current_graph = graph;
    DrawCurrentGraph();
}

// Hands the x axis back to automatic scaling. The loop graph returns at once to the stored volume
// range, while the regression ranges are gathered afresh by the next UpdateGraph. The markers
// graph has no flags and is passed over.
void CPVLoopCalculationsDialog::AutoScaleX(wxCommandEvent&)
{
    if (m_current_graph <= GRAPH_ELASTANCE)
        m_autoscale[2 * static_cast<size_t>(m_current_graph)] = true;
    if (m_current_graph == GRAPH_LOOPS)
    {
        m_x_max = m_volume_range_max;
        m_x_min = m_volume_range_min;
    }
    // A redraw alone would not do: the points are stored as fractions of the old range and have to
    // be computed again.
    m_graph_update_requested = true;
}

void CPVLoopCalculationsDialog::AutoScaleY(wxCommandEvent&)
{
    if (m_current_graph <= GRAPH_ELASTANCE)
        m_autoscale[2 * static_cast<size_t>(m_current_graph) + 1] = true;
    if (m_current_graph == GRAPH_LOOPS)
    {
        m_y_max = m_pressure_range_max;
        m_y_min = m_pressure_range_min;
    }
    // The line above has set flag 7; flag 9 belongs to the same PVA range seen from the other
    // graph.
    if (m_current_graph == GRAPH_PVA_EDV)
        m_autoscale[9] = true;
    m_graph_update_requested = true;
}

void CPVLoopCalculationsDialog::SetXAxisScale(wxCommandEvent&)
{
    const auto [max, min] = XRange();
    // Testing max first keeps the null range of E(t) and the markers out of the dialog. Once a
    // range is accepted the flag is cleared, or the next update would replace it with the gathered
    // one.
    if (max && AppResources::AskForRange(this, _("Set Scale Dialog"), *max, *min))
        m_autoscale[2 * static_cast<size_t>(m_current_graph)] = false;
    m_graph_update_requested = true;
}

void CPVLoopCalculationsDialog::SetYAxisScale(wxCommandEvent&)
{
    const auto [max, min] = YRange();
    if (max && m_current_graph != GRAPH_MARKERS && AppResources::AskForRange(this, _("Set Scale Dialog"), *max, *min))
    {
        m_autoscale[2 * static_cast<size_t>(m_current_graph) + 1] = false;
        // The PVA range stays automatic while either of its flags is set, so both must go for a
        // range set by hand to last.
        if (m_current_graph == GRAPH_PVA_EDV)
            m_autoscale[9] = false;
    }
    m_graph_update_requested = true;
}

// Takes over the range now held by the axis panel and, as with SetXAxisScale, turns automatic
// scaling off for it.
void CPVLoopCalculationsDialog::OnXAxisScaleChanged(wxCommandEvent&)
{
    const auto [max, min] = XRange();
    if (max)
    {
        *max = m_x_axis_panel->GetMaximum();
        *min = m_x_axis_panel->GetMinimum();
        m_autoscale[2 * static_cast<size_t>(m_current_graph)] = false;
    }
    m_graph_update_requested = true;
}

void CPVLoopCalculationsDialog::OnYAxisScaleChanged(wxCommandEvent&)
{
    const auto [max, min] = YRange();
    if (max && m_current_graph != GRAPH_MARKERS)
    {
        *max = m_y_axis_panel->GetMaximum();
        *min = m_y_axis_panel->GetMinimum();
        m_autoscale[2 * static_cast<size_t>(m_current_graph) + 1] = false;
        // A change on either PVA graph clears both flags, since UpdateGraph gathers the shared
        // range if one of them is set.
        if (m_current_graph == GRAPH_PVA_EDV || m_current_graph == GRAPH_PVA_ESP)
            m_autoscale[7] = m_autoscale[9] = false;
    }
    m_graph_update_requested = true;
}
