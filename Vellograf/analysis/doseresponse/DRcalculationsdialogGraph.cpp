// The dose-response window's graphs: the logistic fit with its grid and
// residues, the concentration graph, the time graph of the dose segments with
// their average, the graph menu and the axis commands.
#include "analysis/doseresponse/DRcalculationsdialog.h"

#include "charts/AxisPanel.h"
#include "charts/XYDataChart.h"
#include "foundation/CFormat.h"
#include "foundation/ResultCodes.h"
#include "shared/AppResources.h"

#include <wx/checklst.h>
#include <wx/grid.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <algorithm>
#include <cmath>

namespace
{
// A value as a fraction of the range; 0 for a range without span.
double DRFraction(double value, double min, double max)
{
    const double span = max - min;
    // The result is not clamped: with a range of 2 to 6, 3 gives 0.25 and 8 gives 1.5, so a value
    // outside the axis range lands outside 0 to 1.
    return span != 0.0 ? (value - min) / span : 0.0;
}

// NaN and infinity become an empty string. In the fit grid that matters twice: the cell looks
// blank, and the next fit reads a blank start cell as no guess.
wxString DRGridNumber(double value)
{
    return std::isfinite(value) ? FormatCLocale("%g", value) : wxString();
}

// Truncates towards zero (2.9 gives 2, -2.9 gives -2). The clamp to 1e15 comes before the cast
// because converting a double beyond the integer's range is undefined; NaN and infinity give 0 for
// the same reason.
int64_t DRWhole(double value)
{
    return std::isfinite(value) ? static_cast<int64_t>(std::clamp(std::trunc(value), -1e15, 1e15)) : 0;
}
} // namespace

// Rebuilds points, fit, curve and residues from m_concentrations and m_results, then shows the
// concentration graph. The x values are log10 of the concentration throughout, while the stored
// series hold fractions of the axis ranges, so a changed range needs a new run. Without
// concentrations only the two series are emptied.
void CDRcalculationsdialog::FitDoseResponseCurve()
{
    m_point_series.clear();
    m_curve_series.clear();
    const size_t n = m_concentrations.size();
    if (n == 0)
        return;
    const size_t rows = std::min(n, m_results.size());
    std::vector<double> x(rows), y(rows);
    for (size_t i = 0; i < rows; ++i)
    {
        // A concentration of 0 gives minus infinity here and a negative one NaN. Such a row stays
        // in x, so that indices keep matching m_results, but gets no point on the graph.
        x[i] = std::log10(m_concentrations[i]);
        y[i] = m_results[i].size() > DRV_RESPONSE ? m_results[i][DRV_RESPONSE] : NAN;
        if (std::isfinite(x[i]) && std::isfinite(y[i]))
            m_point_series.push_back({DRFraction(x[i], m_conc_x_min, m_conc_x_max),
                                      DRFraction(y[i], m_conc_y_min, m_conc_y_max)});
    }
    // A number still being typed lives in the cell editor, not in the cell; without this
    // GetCellValue would return the old text.
    if (m_fit_grid->IsCellEditControlEnabled())
        m_fit_grid->SaveEditControlValue();
    std::array<std::optional<double>, DRF_PARAMETER_COUNT> guesses;
    for (int r = 0; r < DRF_PARAMETER_COUNT; ++r)
    {
        wxString text = m_fit_grid->GetCellValue(r, 0);
        double value = 0.0;
        // ToCDouble accepts only text that is a number as a whole, with a decimal point in any
        // locale. Blank or other text leaves the guess unset, which differs from a typed 0.
        if (!text.Trim(true).Trim(false).empty() && text.ToCDouble(&value))
            guesses[static_cast<size_t>(r)] = value;
    }
    m_fit = FitDoseResponse(x, y, guesses);
    for (int r = 0; r < DRF_PARAMETER_COUNT; ++r)
    {
        // Column 0 gets the start values used, column 1 the fitted ones. The next fit reads column
        // 0 back as guesses, rounded to the six digits of %g.
        m_fit_grid->SetCellValue(r, 0, DRGridNumber(m_fit.start[static_cast<size_t>(r)]));
        m_fit_grid->SetCellValue(r, 1, DRGridNumber(m_fit.fitted[static_cast<size_t>(r)]));
    }
    if (m_fit.code == vgf::RESULT_OK)
        for (int j = 0; j < 100; ++j)
        {
            // The curve has 100 points starting at the lower limit. For a range of -9 to -4 the
            // step is 0.05, so the last point lies at -4.05.
            const double at = m_conc_x_min + j * (m_conc_x_max - m_conc_x_min) / 100.0;
            m_curve_series.push_back({DRFraction(at, m_conc_x_min, m_conc_x_max),
                                      DRFraction(DoseResponseModel(at, m_fit.fitted), m_conc_y_min, m_conc_y_max)});
        }
    if (m_fit.code == vgf::RESULT_OK)
        m_status_text->SetLabel(_("Curve fit: converged"));
    else if (m_fit.code == vgf::ERR_INSUFFICIENT_DATA)
        m_status_text->SetLabel(wxString::Format(_("Curve fit: needs at least %d concentrations with doses, %d given"),
                                                 static_cast<int>(DRF_PARAMETER_COUNT), m_fit.points));
    else if (m_fit.flat_responses)
    {
        // The responses are equal in this case, so the first finite one stands for them in the
        // message.
        const auto response = std::find_if(y.begin(), y.end(), [](double v) { return std::isfinite(v); });
        m_status_text->SetLabel(wxString::Format(_("Curve fit: no fit (every response is %s)"),
                                                 DRGridNumber(response != y.end() ? *response : 0.0)));
    }
    else
        m_status_text->SetLabel(_("Curve fit: no fit (all doses at one concentration, or no convergence)"));
    for (size_t i = 0; i < rows; ++i)
        m_results[i][DRV_RESIDUE] = m_fit.code == vgf::RESULT_OK ? DoseResponseModel(x[i], m_fit.fitted) - y[i] : NAN;
    UpdateResultsTable();
    ShowConcentrationGraph();
}

// Mode 1 makes the axis commands act on the m_conc limits. Series and colours are matched by
// position: black points, the grey second place, the blue curve. SetAxis takes the maximum before
// the minimum.
void CDRcalculationsdialog::ShowConcentrationGraph()
{
    m_graph_mode = 1;
    m_graph_series = {&m_point_series, &m_empty_series, &m_curve_series};
    m_graph_colours = {*wxBLACK, wxColour(192, 192, 192), *wxBLUE};
    m_graph_series_styles.clear();
    m_xy_graph->SetData(m_graph_series, m_graph_colours, {});
    m_y_axis_panel->SetAxis(_("Response"), m_conc_y_max, m_conc_y_min, CAxisPanel::AXIS_VERTICAL, 5, false,
                            wxS("%4.2f"), *wxBLACK);
    m_x_axis_panel->SetAxis(_("Log( Concentration )"), m_conc_x_max, m_conc_x_min, CAxisPanel::AXIS_HORIZONTAL, 5,
                            false, wxS("%4.2f"), *wxBLACK);
    m_xy_graph->Refresh();
}

// Cuts the visible time window out of each dose that is ticked or selected and turns it into chart
// fractions. The limits are first held within the data, since the sample indices below are
// computed from them.
void CDRcalculationsdialog::BuildTimeGraph()
{
    m_segment_series.clear();
    m_highlight_series.clear();
    m_average_series.clear();
    std::vector<wxColour> colours;
    const int a = m_selection_list->GetSelection();
    const double duration = m_calc_data.GetParameter(4);
    m_lower_bound = 0.0;
    m_upper_bound = m_x_min + duration;
    m_x_max = std::min(m_x_max, m_upper_bound);
    m_x_min = std::max(m_x_min, 0.0);
    m_y_max = std::min(m_y_max, m_data_max);
    m_y_min = std::max(m_y_min, m_data_min);

    bool averaging = true;
    int64_t L = -1;
    std::vector<float> sums;
    int shown = 0;
    int i = -1;
    for (const CDoseResponseData& dose : m_doses)
    {
        // A chosen concentration of -1 lets the doses of all concentrations through.
        if (m_chosen_concentration != -1.0 && dose.m_concentration != m_chosen_concentration)
            continue;
        // Counted before the tick test, so that i stays the row of the selection list even when
        // earlier rows are unticked. The selected row is drawn whether ticked or not.
        ++i;
        if (i != a && !(static_cast<unsigned>(i) < m_selection_list->GetCount() &&
                        m_selection_list->IsChecked(static_cast<unsigned>(i))))
            continue;
        const double R = dose.m_sampling_rate;
        const std::vector<double>& s = dose.m_trace;
        const int64_t k0 = std::max<int64_t>(0, DRWhole(m_x_min * R));
        const int64_t v = DRWhole(R * m_x_max - 1.0);
        // W is the width in samples. At rate 100 and times 0 to 2, k0 is 0 and v and W are 199, so
        // a long enough trace draws samples 0 to 198. A shorter trace ends early instead of being
        // stretched, because W stays the divisor.
        const int64_t W = v - k0;
        const int64_t last = std::min({static_cast<int64_t>(s.size()), v, DRWhole(R * duration)});
        ChartPointList series;
        for (int64_t k = k0; k < last && W > 0; ++k)
            series.push_back({static_cast<double>(k - k0) / static_cast<double>(W),
                              DRFraction(s[static_cast<size_t>(k)], m_y_min, m_y_max)});
        if (shown == 0)
        {
            // The first dose drawn fixes the width of the average. Its buffer is capped at 100
            // million values, so that an extreme range cannot ask for unlimited memory.
            L = W;
            sums.assign(static_cast<size_t>(std::max<int64_t>(0, std::min<int64_t>(L, 100'000'000))), 0.0f);
        }
        else if (W != L)
            averaging = false;
        if (averaging)
            for (int64_t k = k0; k < last && k - k0 < static_cast<int64_t>(sums.size()); ++k)
                sums[static_cast<size_t>(k - k0)] += static_cast<float>(s[static_cast<size_t>(k)]);
        ++shown;
        // The selected dose goes into a series of its own and adds no colour here; ShowTimeGraph
        // supplies it. Segments and colours otherwise grow in step.
        if (i == a)
            m_highlight_series = std::move(series);
        else
        {
            m_segment_series.push_back(std::move(series));
            colours.push_back(dose.m_trace_colour.IsOk() ? dose.m_trace_colour : *wxBLUE);
        }
    }
    if (averaging && shown > 0 && L > 0)
        for (size_t m = 0; m < sums.size(); ++m)
            m_average_series.push_back({static_cast<double>(m) / static_cast<double>(L),
                                        DRFraction(sums[m] / shown, m_y_min, m_y_max)});
    m_graph_colours = colours;
    ShowTimeGraph();
}

void CDRcalculationsdialog::ShowTimeGraph()
{
    m_graph_mode = 0;
    m_graph_series.clear();
    // After an earlier call m_graph_colours also holds the colours of the highlight and the
    // average. Only those of the segments are kept: with 3 segments, 5 colours are cut to 3 before
    // the extras are added again.
    std::vector<wxColour> colours(m_graph_colours.begin(),
                                  m_graph_colours.begin() +
                                      static_cast<ptrdiff_t>(std::min(m_graph_colours.size(), m_segment_series.size())));
    colours.resize(m_segment_series.size(), *wxBLUE);
    for (const ChartPointList& series : m_segment_series)
        m_graph_series.push_back(&series);
    m_graph_series.push_back(&m_highlight_series);
    colours.push_back(m_series_colours[0]);
    // The average belongs to one concentration; "All" shows none.
    if (m_chosen_index < m_concentration_count && m_chosen_concentration != -1.0)
    {
        m_graph_series.push_back(&m_average_series);
        colours.push_back(m_series_colours[1]);
    }
    m_graph_colours = colours;
    m_graph_series_styles.assign(m_graph_series.size(), 2);
    m_xy_graph->SetData(m_graph_series, m_graph_colours, m_graph_series_styles);
    m_y_axis_panel->SetAxis(_("Response"), m_y_max, m_y_min, CAxisPanel::AXIS_VERTICAL, 5, false, wxS("%4.2f"),
                            *wxBLACK);
    m_x_axis_panel->SetAxis(_("Time"), m_x_max, m_x_min, CAxisPanel::AXIS_HORIZONTAL, 5, false, wxS("%4.2f"),
                            *wxBLACK);
    m_xy_graph->Refresh();
}

void CDRcalculationsdialog::UpdateGraph()
{
    wxBusyCursor busy;
    m_graph_update_requested = false;
    if (m_graph_mode == 0)
        BuildTimeGraph();
    else
    {
        FitDoseResponseCurve();
        // The fit returns early without concentrations and then shows nothing, so the graph is
        // shown here in that case too.
        ShowConcentrationGraph();
    }
}

// ---- graph menu

void CDRcalculationsdialog::OnGraphMenu(wxCommandEvent&)
{
    wxMenu menu;
    menu.Append(ID_COPY_GRAPH, _("Copy Graph"));
    menu.Append(ID_VIEW_DOSE_RESPONSE, _("View Dose Response Graph"));
    menu.Append(ID_VIEW_SCHILD, _("View Schild Plot"));
    menu.Append(ID_EXPORT_AVERAGE_DATA, _("Export Avg. Data"));
    menu.Append(ID_SET_X_SCALE, _("Set X axis Scale"));
    menu.Append(ID_SET_Y_SCALE, _("Set Y axis Scale"));
    menu.AppendCheckItem(ID_AUTOSCALE_X, _("AutoScale the X axis"));
    menu.AppendCheckItem(ID_AUTOSCALE_Y, _("AutoScale the Y axis"));
    // PopupMenu returns only when the menu has closed, so the local menu lives long enough.
    PopupMenu(&menu);
}

void CDRcalculationsdialog::OnViewDoseResponseGraph(wxCommandEvent&)
{
    // Mode 0 is the time graph of the dose segments.
    m_graph_mode = 0;
    UpdateGraph();
}

void CDRcalculationsdialog::OnViewSchildPlot(wxCommandEvent&)
{
    // Mode 1 runs the fit again and shows its points and curve.
    m_graph_mode = 1;
    UpdateGraph();
}

// ---- axes

void CDRcalculationsdialog::SetXAxisScale(wxCommandEvent&)
{
    if (m_graph_mode == 0)
        AppResources::ShowGraphSetScaleDialog(this, &m_x_max, &m_x_min);
    else
        AppResources::ShowGraphSetScaleDialog(this, &m_conc_x_max, &m_conc_x_min);
    m_graph_update_requested = true;
}

void CDRcalculationsdialog::SetYAxisScale(wxCommandEvent&)
{
    if (m_graph_mode == 0)
        AppResources::ShowGraphSetScaleDialog(this, &m_y_max, &m_y_min);
    else
        AppResources::ShowGraphSetScaleDialog(this, &m_conc_y_max, &m_conc_y_min);
    m_graph_update_requested = true;
}

void CDRcalculationsdialog::AutoScaleX(wxCommandEvent&)
{
    if (m_graph_mode == 0)
    {
        // These bounds are the ones the last BuildTimeGraph set.
        m_x_min = m_lower_bound;
        m_x_max = m_upper_bound;
    }
    else
        DoseResponseDecades(m_concentrations, m_conc_x_max, m_conc_x_min);
    m_graph_update_requested = true;
}

void CDRcalculationsdialog::AutoScaleY(wxCommandEvent&)
{
    if (m_graph_mode == 0)
    {
        m_y_max = m_data_max;
        m_y_min = m_data_min;
    }
    m_graph_update_requested = true;
}

void CDRcalculationsdialog::OnXAxisScaleChanged(wxCommandEvent&)
{
    if (m_graph_mode == 0)
    {
        // The time axis is held within its bounds; the concentration axis is taken as the panel
        // gives it.
        m_x_max = std::min(m_x_axis_panel->GetMaximum(), m_upper_bound);
        m_x_min = std::max(m_x_axis_panel->GetMinimum(), m_lower_bound);
    }
    else
    {
        m_conc_x_max = m_x_axis_panel->GetMaximum();
        m_conc_x_min = m_x_axis_panel->GetMinimum();
    }
    m_graph_update_requested = true;
}

void CDRcalculationsdialog::OnYAxisScaleChanged(wxCommandEvent&)
{
    if (m_graph_mode == 0)
    {
        // Not limited here: BuildTimeGraph holds the values within the data range when it next
        // runs.
        m_y_max = m_y_axis_panel->GetMaximum();
        m_y_min = m_y_axis_panel->GetMinimum();
    }
    else
    {
        m_conc_y_max = m_y_axis_panel->GetMaximum();
        m_conc_y_min = m_y_axis_panel->GetMinimum();
    }
    m_graph_update_requested = true;
}
