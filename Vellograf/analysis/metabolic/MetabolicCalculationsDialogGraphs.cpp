// The graphs of the metabolic analysis window: the graph menu, the time graph,
// the threshold graph with its movable segment markers, the fixed XY graphs, the
// fat graphs, the trends and the two custom graphs. Every series is normalised
// to 0..1 on its axis; a range of zero width draws nothing rather than points at
// infinity.
#include "analysis/metabolic/MetabolicCalculationsDialog.h"

#include "analysis/MetabolicSettings.h"
#include "shared/ResultsSheet.h"
#include "charts/AxisPanel.h"
#include "charts/XYDataChart.h"
#include "charts/MultiYAxisPanel.h"
#include "shared/AppResources.h"

#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/colordlg.h>
#include <wx/grid.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>

namespace
{
// Indexed directly by the graph kind, so the order must follow the GRAPH_ constants. A new kind
// needs its name at the same position, since a list that is too short would leave null pointers at
// the end.
const char* const GRAPH_NAMES[CMetabolicCalculationsDialog::GRAPH_KINDS] = {
    "Metabolic",           "VCO2 vs VO2",  "VE vs VO2",     "VE vs VCO2",     "HR,VCO2 vs VO2",
    "TV vs VE",            "VE vs Watts",  "HR,VO2 vs Watts", "VO2,VCO2 vs Watts", "VE,VO2,VCO2 vs Watts",
    "REE vs Watts",        "% Fat & Carb", "% Fat vs HR",   "Trend HR",       "Trend VO2",
    "Trend VCO2",          "Custom Graph1", "Custom Graph2"};

// v on [min, max] as 0..1; NaN (drawn nowhere) for a range of zero width.
double Normalised(double v, double max, double min)
{
    // The maximum comes before the minimum in the arguments. With max 200 and min 100 a value of
    // 150 gives 0.5. Nothing is clipped: 220 gives 1.2, and a maximum below the minimum turns the
    // axis upside down.
    const double span = max - min;
    return span != 0.0 && std::isfinite(span) ? (v - min) / span : NAN;
}

// The breath-by-breath title of a column, which every graph axis uses.
wxString AxisTitle(int column)
{
    // The breath by breath table is used in both modes, so the fixed numbers passed by the plots
    // count columns of that table. A number outside it gives an empty title and no error.
    const CMetabolicColumns& b = MetabolicColumns(true);
    return column >= 0 && column < b.count ? b.titles[static_cast<size_t>(column)] : wxString();
}
} // namespace

// Looks the name up and translates it on each call. A kind outside the table gives an empty
// string, so callers need not check the number first.
wxString CMetabolicCalculationsDialog::GraphName(int kind)
{
    return kind >= 0 && kind < GRAPH_KINDS ? wxGetTranslation(GRAPH_NAMES[kind]) : wxString();
}

// Carries out a redraw requested through m_graph_update_requested, which the row handlers and the
// colour choice set. The status text is optional, while the drawing itself is left to
// ShowSelectedGraph.
void CMetabolicCalculationsDialog::UpdateGraph()
{
    // Cleared before the drawing starts, so a request raised while the graph is being drawn is
    // kept for the next round and not lost.
    m_graph_update_requested = false;
    if (m_status_text)
        m_status_text->SetLabel(_("Updating Graph"));
    // The busy cursor lasts until this object goes out of scope at the end of the method,
    // whichever way the method is left.
    wxBusyCursor busy;
    ShowSelectedGraph();
    if (m_status_text)
        m_status_text->SetLabel(_("Done Updating Graph."));
}

// Passes empty lists of positions, labels and heights, which leaves the chart without markers.
// Only the threshold graph and the fat against heart rate graph set markers of their own, and both
// do so after their data is in place.
void CMetabolicCalculationsDialog::ClearMarkers()
{
    m_xy_graph->SetCursorValues(1, {}, 1, {}, false, {}, wxColour(0, 0, 255));
}

// Draws the graph named by m_current_graph and then refills the results table. First come the
// checks for missing channels, then the case without results, then the choice of plot method. Each
// of these paths lays out the panel and updates the table, so the table stays current even when
// nothing is drawn.
void CMetabolicCalculationsDialog::ShowSelectedGraph()
{
    // Works on a copy, because the plot methods write m_current_graph themselves.
    const int kind = m_current_graph;
    // A missing quantity draws nothing new; the table is refilled all the same.
    auto refused = [&](const wxString& text) {
        // The refusal comes before the markers are cleared, so the previous drawing stays as it
        // was, markers included.
        ShowMessage(text);
        m_graph_panel->Layout();
        UpdateResultsTable();
    };
    // A range test, so the graphs against watts must keep neighbouring numbers from GRAPH_VE_WATTS
    // to GRAPH_REE_WATTS. A graph inserted between them would also ask for the energy channel.
    if (kind >= GRAPH_VE_WATTS && kind <= GRAPH_REE_WATTS && !m_has_watts)
    {
        refused(_("No Energy Channel Selected."));
        return;
    }
    // A negative channel number means that no heart rate channel is selected. These three graphs
    // have heart rate on an axis or in a ratio.
    if ((kind == GRAPH_HR_VCO2_VO2 || kind == GRAPH_HR_VO2HR_WATTS || kind == GRAPH_FAT_HR) && m_hr_channel < 0)
    {
        refused(_("No Heart Rate Channel Selected."));
        return;
    }
    // Done before any new plot, or the threshold markers would remain over a graph to which they
    // do not belong.
    ClearMarkers();
    // No run (a window bound again): no points, where the plots would keep the last run's.
    if (m_results.empty())
    {
        m_xy_graph->SetData({}, {}, {});
        m_xy_graph->Refresh();
        m_graph_panel->Layout();
        UpdateResultsTable();
        return;
    }
    switch (kind)
    {
    case GRAPH_TIME: PlotTimeGraph(); break;
    case GRAPH_VCO2_VO2: PlotVco2VsVo2Graph(); break;
    case GRAPH_FAT_CARBS: PlotFatCarbsGraph(); break;
    case GRAPH_FAT_HR: PlotFatVsHrGraph(); break;
    case GRAPH_TREND_HR:
    case GRAPH_TREND_VO2:
    case GRAPH_TREND_VCO2: PlotTrendGraph(kind); break;
    case GRAPH_CUSTOM_1:
    case GRAPH_CUSTOM_2:
        // Turns the kind into 0 or 1, which PlotCustomGraph uses to choose its table and X list.
        // This needs GRAPH_CUSTOM_2 to follow directly after GRAPH_CUSTOM_1.
        m_custom_graph_index = kind - GRAPH_CUSTOM_1;
        PlotCustomGraph();
        break;
    // The remaining kinds differ only in their columns and scales, and PlotFixedGraph picks these
    // by kind.
    default: PlotFixedGraph(kind); break;
    }
    m_graph_panel->Layout();
    UpdateResultsTable();
}

// Gives the order of the menu, which differs from the numeric order of the kinds. Breath by breath
// it lists all 18 kinds once, otherwise 17. A new kind must be added here too, or the menu will
// not offer it.
std::vector<int> CMetabolicCalculationsDialog::GraphMenuKinds(bool breathByBreath)
{
    std::vector<int> kinds = {GRAPH_TIME, GRAPH_VCO2_VO2, GRAPH_VE_VO2, GRAPH_VE_VCO2, GRAPH_HR_VCO2_VO2};
    // Tidal volumes exist only breath by breath.
    if (breathByBreath)
        kinds.push_back(GRAPH_TV_VE);
    kinds.insert(kinds.end(), {GRAPH_FAT_CARBS, GRAPH_FAT_HR, GRAPH_VE_WATTS, GRAPH_HR_VO2HR_WATTS,
                               GRAPH_VO2_VCO2_WATTS, GRAPH_VENT_EQUIVALENTS, GRAPH_REE_WATTS, GRAPH_CUSTOM_1,
                               GRAPH_CUSTOM_2, GRAPH_TREND_HR, GRAPH_TREND_VO2, GRAPH_TREND_VCO2});
    return kinds;
}

// Gives seven kinds a fuller wording for the menu and falls back to GraphName for the others, so
// menu text and graph name can differ for the same kind.
wxString CMetabolicCalculationsDialog::GraphMenuLabel(int kind)
{
    switch (kind)
    {
    case GRAPH_TIME: return _("View METABOLIC");
    case GRAPH_HR_VCO2_VO2: return _("HR & VCO2 vs VO2");
    case GRAPH_HR_VO2HR_WATTS: return _("HR & VO2/HR vs Watts");
    case GRAPH_VO2_VCO2_WATTS: return _("VO2 & VCO2 vs Watts");
    case GRAPH_VENT_EQUIVALENTS: return _("VE/VO2 & VE/VCO2 vs Watts");
    case GRAPH_FAT_CARBS: return wxS("% ") + _("Fat") + wxS(" & % ") + _("Carb");
    case GRAPH_FAT_HR: return wxS("% ") + _("Fat vs HR");
    default: return GraphName(kind);
    }
}

// Builds the menu afresh each time, so it follows the current mode. Each entry has the id
// ID_GRAPH_FIRST plus its kind, and OnSelectGraph subtracts the same base; the ids from there up
// to GRAPH_KINDS - 1 further on must be free for these entries.
void CMetabolicCalculationsDialog::OnGraphMenu(wxCommandEvent&)
{
    wxMenu menu;
    menu.Append(ID_COPY_GRAPH, _("Copy Graph"));
    // "&" would mark a mnemonic in a menu.
    for (int kind : GraphMenuKinds(BreathByBreath()))
    {
        wxString label = GraphMenuLabel(kind);
        // A doubled sign is shown as a single one: "HR && VCO2 vs VO2" appears in the menu as "HR
        // & VCO2 vs VO2".
        label.Replace(wxS("&"), wxS("&&"));
        menu.Append(ID_GRAPH_FIRST + kind, label);
    }
    PopupMenu(&menu);
}

void CMetabolicCalculationsDialog::OnSelectGraph(wxCommandEvent& event)
{
    // Reverses the sum made in OnGraphMenu. The clamp keeps the kind inside GRAPH_NAMES even if an
    // id outside the range arrives.
    m_current_graph = std::clamp(event.GetId() - ID_GRAPH_FIRST, 0, GRAPH_KINDS - 1);
    ShowSelectedGraph();
}

void CMetabolicCalculationsDialog::OnRowSelected(wxCommandEvent&)
{
    // Only notes that a redraw is due. Several quick changes leave a single flag set and so cost
    // one redraw, done by UpdateGraph. OnRowListCheck works the same way.
    m_graph_update_requested = true;
}

void CMetabolicCalculationsDialog::OnRowListCheck(wxCommandEvent&)
{
    m_graph_update_requested = true;
}

// Writes Yes or No into column 0 of each result row, below the header rows. With three header
// rows, result row 0 goes to sheet row 3. It stops at the end of the sheet, so a sheet with fewer
// rows than there are results is no problem, and without a sheet it does nothing.
void CMetabolicCalculationsDialog::SetSelCells(int rows)
{
    if (!m_results_sheet)
        return;
    for (int i = 0; i < rows && m_header_row_count + i < m_results_sheet->GetNumberRows(); ++i)
        m_results_sheet->SetCellText(m_header_row_count + i, 0, IsRowTicked(i) ? _("Yes") : _("No"));
}

// The common last step of all plots except the trends. It removes points that cannot be drawn,
// hands the series to the chart, shows the one or several Y axes and stores the ranges that the
// mouse handlers need later. Entry i of series, colours and styles belongs together, so the three
// lists must be equally long.
void CMetabolicCalculationsDialog::ShowSeries(const std::vector<const ChartPointList*>& series,
                                              const std::vector<wxColour>& colours, const std::vector<int>& styles,
                                              const std::vector<SAxis>& axes, const SAxis& x, bool timeAxis)
{
    // A range of zero width or a ratio with a zero divisor gives no point, not
    // one at infinity.
    auto finite = [](const ChartPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); };
    // Clears bad points out of all nine member lists, whichever of them are drawn. The series are
    // pointers to these lists, so they see the result without being rebuilt. remove_if keeps the
    // order of the remaining points, which matters for the lines.
    for (ChartPointList* own : {&m_graph_points[0], &m_graph_points[1], &m_graph_points[2], &m_graph_points[3],
                                &m_zone_points[0], &m_zone_points[1], &m_zone_points[2], &m_zone_points[3],
                                &m_zone_points[4]})
        own->erase(std::remove_if(own->begin(), own->end(), [&](const ChartPoint& p) { return !finite(p); }),
                   own->end());
    m_graph_series = series;
    m_graph_colours = colours;
    m_graph_series_styles.assign(styles.begin(), styles.end());
    m_xy_graph->SetData(m_graph_series, m_graph_colours, styles);
    // One axis uses the simple panel and any other number uses the panel for several axes. One of
    // the two is hidden and the other shown, so they never appear together.
    if (axes.size() == 1)
    {
        m_multi_y_axis_panel->Hide();
        m_y_axis_panel->Show();
        m_y_axis_panel->SetAxis(axes[0].title, axes[0].max, axes[0].min, CAxisPanel::AXIS_VERTICAL, 5, false,
                                wxS("%g"), axes[0].colour);
    }
    else
    {
        std::vector<AxisEntry> entries;
        for (const SAxis& a : axes)
        {
            AxisEntry e;
            e.title = a.title;
            e.top = static_cast<float>(a.max);
            e.bottom = static_cast<float>(a.min);
            e.colour = a.colour;
            entries.push_back(e);
        }
        m_y_axis_panel->Hide();
        m_multi_y_axis_panel->Show();
        m_multi_y_axis_panel->SetAxes(entries, 1);
    }
    if (!axes.empty())
    {
        // With several axes the stored Y range is that of the first one. Each series has already
        // been scaled to its own axis, so this range does not describe the other curves.
        m_y_max = axes[0].max;
        m_y_min = axes[0].min;
    }
    // OnGraphCursorMoved and OnGraphClicked use this range to turn a position of 0..1 back into a
    // value, so it must match the range with which the points were scaled.
    m_x_max = x.max;
    m_x_min = x.min;
    m_x_axis_panel->SetAxis(x.title, x.max, x.min, CAxisPanel::AXIS_HORIZONTAL, 5, timeAxis,
                            timeAxis ? wxS("%4.2f") : wxS("%g"), *wxBLACK);
    m_graph_panel->Layout();
    m_xy_graph->Refresh();
}

// Plots the ticked rows against time with a fixed scale for each quantity: both gas curves share
// yMax, the RER is divided by 1.5 and SmO2 by 100. The zones appear as marks close to the bottom
// edge.
void CMetabolicCalculationsDialog::PlotTimeGraph()
{
    m_current_graph = GRAPH_TIME;
    const CMetabolicColumns& c = *m_columns;
    // All lists are emptied before the check for results, so an early return leaves no old points
    // behind.
    for (ChartPointList& p : m_graph_points)
        p.clear();
    for (ChartPointList& p : m_zone_points)
        p.clear();
    m_graph_x_col = c.time;
    const int n = static_cast<int>(m_results.size());
    if (n == 0)
        return;
    // The last row's time, or twice it for one row.
    const double xMax = Value(n - 1, c.time) * (n + 1) / n;
    // Both gas curves share one scale of 50, or 100 as soon as a ticked row goes above 50 in
    // either. A peak of 62 is then drawn at 0.62. Rows that are not ticked have no influence, so
    // ticking can change the scale.
    double yMax = 50;
    for (int r = 0; r < n; ++r)
        if (IsRowTicked(r) && (Value(r, c.rel_vo2) > 50 || Value(r, c.rel_vco2) > 50))
            yMax = 100;
    const bool smo2 = m_smo2_channel >= 0;
    SetSelCells(n);
    for (int r = 0; r < n; ++r)
    {
        if (!IsRowTicked(r))
            continue;
        // The axis runs a little past the last row. Ten rows ending at time 10 give 10 * 11 / 10 =
        // 11, so the last point lies at about 0.91. If the last time is zero, the range has no
        // width and the points are dropped in ShowSeries.
        const double x = Normalised(Value(r, c.time), xMax, 0);
        m_graph_points[0].push_back({x, Value(r, c.rel_vo2) / yMax});
        m_graph_points[1].push_back({x, Value(r, c.rel_vco2) / yMax});
        m_graph_points[2].push_back({x, Value(r, c.rer) / 1.5});
        if (smo2)
            m_graph_points[3].push_back({x, Value(r, c.smo2) / 100.0});
        // The zone list can be shorter than the results. A row without an entry gets -1 and so no
        // zone mark.
        const int z = static_cast<size_t>(r) < m_zones.row_zone.size() ? m_zones.row_zone[static_cast<size_t>(r)] : -1;
        // The cast turns a negative number into a very large one, so this single comparison
        // rejects both -1 and anything from 5 up. The mark is placed by row number and not by
        // time: row 5 of 20 lies at 0.25.
        if (static_cast<unsigned>(z) < 5u)
            m_zone_points[static_cast<size_t>(z)].push_back(
                {static_cast<double>(static_cast<float>(r) / static_cast<float>(n)), 0.001});
    }
    std::vector<const ChartPointList*> series = {&m_graph_points[0], &m_graph_points[1], &m_graph_points[2]};
    std::vector<wxColour> colours = {wxColour(0, 0, 255), wxColour(255, 0, 0), *wxBLACK};
    std::vector<int> styles = {2, 2, 2};
    std::vector<SAxis> axes = {{AxisTitle(4), yMax, 0, wxColour(0, 0, 255)},
                               {AxisTitle(5), yMax, 0, wxColour(255, 0, 0)},
                               {AxisTitle(6), 1.5, 0, *wxBLACK}};
    // SmO2 adds a series and an axis together, before the zones. That keeps series i matched with
    // axis i; the zones come last because they have no axis.
    if (smo2)
    {
        series.push_back(&m_graph_points[3]);
        colours.emplace_back(0, 255, 0);
        styles.push_back(2);
        axes.push_back({AxisTitle(21), 100, 0, wxColour(0, 255, 0)});
    }
    for (size_t z = 0; z < 5; ++z)
    {
        series.push_back(&m_zone_points[z]);
        colours.push_back(m_zone_colour[z]);
        styles.push_back(9);
    }
    ShowSeries(series, colours, styles, axes, {_("Time"), xMax, 0, *wxBLACK}, true);
}

// Draws VCO2 against VO2 as dots and lays the two fitted lines, one below and one above the
// threshold, over them. It then sets the markers for the threshold and the fitted segments. This
// is the graph whose threshold marker OnGraphCursorMoved reads back.
void CMetabolicCalculationsDialog::PlotVco2VsVo2Graph()
{
    const CMetabolicColumns& c = *m_columns;
    m_graph_x_col = c.rel_vo2;
    const int total = static_cast<int>(m_results.size());
    if (total == 0)
        return;
    const double xMax = m_max_rel_vo2, xMin = m_min_rel_vo2, yMax = m_max_rel_vco2, yMin = m_min_rel_vco2;
    // Both axes run from the smallest to the largest value and not from zero. X and Y turn raw
    // values into chart positions for the dots, the lines and the markers alike.
    auto X = [&](double v) { return Normalised(v, xMax, xMin); };
    auto Y = [&](double v) { return Normalised(v, yMax, yMin); };
    for (ChartPointList& p : m_graph_points)
        p.clear();
    for (ChartPointList& p : m_zone_points)
        p.clear();
    const double at = m_at.at_x;
    // The upper line begins at the threshold, so this point must go in before the rows are added.
    m_graph_points[2].push_back({X(at), Y(m_at.post_slope * at + m_at.post_intercept)});
    // Rows from m_graph_row_limit on are neither drawn here nor given a Yes or No in the sheet.
    const int n = std::min(total, m_graph_row_limit);
    for (int i = 0; i < n; ++i)
    {
        if (m_results_sheet && m_header_row_count + i < m_results_sheet->GetNumberRows())
            m_results_sheet->SetCellText(m_header_row_count + i, 0, IsRowTicked(i) ? _("Yes") : _("No"));
        if (!IsRowTicked(i))
            continue;
        const double x = Value(i, c.rel_vo2);
        m_graph_points[0].push_back({X(x), Y(Value(i, c.rel_vco2))});
        const int z = static_cast<size_t>(i) < m_zones.row_zone.size() ? m_zones.row_zone[static_cast<size_t>(i)] : -1;
        if (static_cast<unsigned>(z) < 5u)
            m_zone_points[static_cast<size_t>(z)].push_back({X(x), 0.01});
        // Rows below the threshold extend the lower line and rows above it the upper one. A row
        // exactly at the threshold adds to neither, because both lines already have a point there.
        if (x < at)
            m_graph_points[1].push_back({X(x), Y(m_at.pre_slope * x + m_at.pre_intercept)});
        if (x > at)
            m_graph_points[2].push_back({X(x), Y(m_at.post_slope * x + m_at.post_intercept)});
    }
    // Ends the lower line on the very point where the upper one starts. The height is taken from
    // the upper fit, so the two lines meet whatever the lower fit gives at that x.
    m_graph_points[1].push_back({X(at), Y(m_at.post_slope * at + m_at.post_intercept)});

    std::vector<const ChartPointList*> series = {&m_graph_points[0]};
    std::vector<wxColour> colours = {*wxBLACK};
    std::vector<int> styles = {0};
    // Without a positive threshold only the dots are drawn: no lines and no zone marks, although
    // their lists have been filled.
    if (at > 0)
    {
        series.insert(series.end(), {&m_graph_points[1], &m_graph_points[2]});
        colours.insert(colours.end(), {*wxBLACK, *wxBLACK});
        styles.insert(styles.end(), {2, 2});
        for (size_t z = 0; z < 5; ++z)
            if (!m_zone_points[z].empty())
            {
                series.push_back(&m_zone_points[z]);
                colours.push_back(m_zone_colour[z]);
                styles.push_back(9);
            }
    }
    ShowSeries(series, colours, styles, {{AxisTitle(5), yMax, yMin, *wxBLACK}},
               {AxisTitle(4), xMax, xMin, *wxBLACK}, false);

    const wxString hrLabel = at < 0 || m_at.hr_at_at < 0 ? _("AT not detected: Please adjust the cursors")
                                                          : wxString::Format(_("HR at AT= %d bpm"), m_at.hr_at_at);
    // Positions, labels and heights are matched by index and must grow together. The threshold has
    // to stay first, because OnGraphCursorMoved reads position 0 as the new threshold. The second
    // entry only carries the heart rate text or the hint that no threshold was found.
    std::vector<float> positions = {static_cast<float>(X(at)), static_cast<float>(xMin / (xMax - xMin))};
    std::vector<wxString> labels = {wxS("AT"), hrLabel};
    std::vector<float> heights = {0.1f, 0.95f};
    // The four segment markers are added only when the segments are valid, which makes six markers
    // in place of two. The names follow the order of m_at.cursor.
    if (m_at.SegmentsValid())
    {
        const char* names[] = {"PreAT-1", "PreAT-2", "PostAT-1", "PostAT-2"};
        for (size_t k = 0; k < 4; ++k)
        {
            positions.push_back(static_cast<float>(X(m_at.cursor[k])));
            labels.emplace_back(names[k]);
            heights.push_back(0.1f);
        }
    }
    // A position that is not finite is set to the left edge and not removed, because leaving one
    // out would give the later markers the wrong label and height.
    for (float& p : positions)
        if (!std::isfinite(p))
            p = 0.0f;
    // Set after ShowSeries, when the series and axis ranges for these positions are in place. The
    // chart is refreshed once more so that the markers appear.
    m_xy_graph->SetCursorValues(1, positions, 1, labels, true, heights, wxColour(0, 0, 255));
    m_xy_graph->Refresh();
    m_current_graph = GRAPH_VCO2_VO2;
}

// Works in two steps: the switch describes the graph by its X column, X axis and list of curves,
// and one common loop then turns this into points. A further graph of this sort usually needs only
// a new case. The tidal volume graph returns at once unless the mode is breath by breath.
void CMetabolicCalculationsDialog::PlotFixedGraph(int kind)
{
    const CMetabolicColumns& c = *m_columns;
    if (kind == GRAPH_TV_VE && !BreathByBreath())
        return;
    const int total = static_cast<int>(m_results.size());
    const int n = std::min(total, m_graph_row_limit);
    struct SSeries
    {
        // Gives the raw value of a row, while the axis beside it supplies scale, title and colour.
        // Ratios and plain columns can therefore go through the same loop.
        std::function<double(int)> y;
        SAxis axis;
    };
    // Returns a function that reads one column. The column number is captured by value, so the
    // function can be kept in ys and called after the switch.
    auto col = [this](int column) { return [this, column](int r) { return Value(r, column); }; };
    auto ratio = [this](int a, int b) {
        return [this, a, b](int r) {
            // A zero divisor gives NAN, which survives the scaling and is removed in ShowSeries.
            // The row is simply missing from that curve.
            const double d = Value(r, b);
            return d != 0.0 ? Value(r, a) / d : NAN;
        };
    };
    const wxString watts = _("Watts");
    const double hrMin = m_min_hr_value, hrMax = m_max_hr_value;
    // VO2 on the X axis is the starting point, and cases with another X quantity replace both the
    // column and the axis. Changing only one of them would scale the points with the wrong range.
    int xCol = c.rel_vo2;
    SAxis x{AxisTitle(4), m_max_rel_vo2, m_min_rel_vo2, *wxBLACK};
    std::vector<SSeries> ys;
    bool dots = false;
    switch (kind)
    {
    case GRAPH_VE_VO2:
        ys = {{col(c.ve), {AxisTitle(14), m_max_ve, m_min_ve, *wxBLACK}}};
        dots = true;
        break;
    case GRAPH_VE_VCO2:
        xCol = c.rel_vco2;
        x = {AxisTitle(5), m_max_rel_vco2, m_min_rel_vco2, *wxBLACK};
        ys = {{col(c.ve), {AxisTitle(14), m_max_ve, m_min_ve, *wxBLACK}}};
        dots = true;
        break;
    case GRAPH_HR_VCO2_VO2:
        ys = {{col(c.rel_vco2), {AxisTitle(5), m_max_rel_vco2, m_min_rel_vco2, *wxBLACK}},
              {col(c.hr), {wxS("HR"), hrMax, hrMin, *wxRED}}};
        break;
    case GRAPH_TV_VE:
        xCol = c.ve;
        x = {AxisTitle(14), m_max_ve, m_min_ve, *wxBLACK};
        ys = {{col(c.tv), {AxisTitle(11), m_max_tv, m_min_tv, *wxBLACK}}};
        break;
    default:
        // All graphs against watts end up here, and REE is the one left for the last branch. The
        // two ventilatory ratios have a fixed scale of 0 to 50, so a ratio of 30 is drawn at 0.6
        // whatever the data.
        xCol = c.watts;
        x = {watts, m_max_watts, m_min_watts, *wxBLACK};
        if (kind == GRAPH_VE_WATTS)
            ys = {{col(c.ve), {AxisTitle(14), m_max_ve, m_min_ve, *wxBLACK}}};
        else if (kind == GRAPH_HR_VO2HR_WATTS)
            ys = {{col(c.hr), {wxS("HR"), hrMax, hrMin, *wxBLACK}},
                  {ratio(c.rel_vo2, c.hr), {wxS("Rel_VO2/HR"), hrMax, hrMin, *wxRED}}};
        else if (kind == GRAPH_VO2_VCO2_WATTS)
            ys = {{col(c.rel_vco2), {AxisTitle(5), m_max_rel_vco2, m_min_rel_vco2, *wxBLACK}},
                  {col(c.rel_vo2), {AxisTitle(4), m_max_rel_vo2, m_min_rel_vo2, *wxRED}}};
        else if (kind == GRAPH_VENT_EQUIVALENTS)
            ys = {{ratio(c.ve, c.rel_vco2), {wxS("VE/VCO2"), 50, 0, *wxBLACK}},
                  {ratio(c.ve, c.rel_vo2), {wxS("VE/VO2"), 50, 0, *wxRED}}};
        else
            ys = {{col(c.ree), {wxS("REE"), m_max_ree, m_min_ree, *wxBLACK}}};
        break;
    }
    // Remembered so that OnGraphClicked compares the click with the column that is really on the X
    // axis.
    m_graph_x_col = xCol;
    if (total == 0)
        return;
    for (ChartPointList& p : m_graph_points)
        p.clear();
    for (int r = 0; r < n; ++r)
    {
        if (m_results_sheet && m_header_row_count + r < m_results_sheet->GetNumberRows())
            m_results_sheet->SetCellText(m_header_row_count + r, 0, IsRowTicked(r) ? _("Yes") : _("No"));
        if (!IsRowTicked(r))
            continue;
        const double px = Normalised(Value(r, xCol), x.max, x.min);
        // Every curve is scaled with its own axis and goes into its own list. The second condition
        // stops at the number of lists available.
        for (size_t k = 0; k < ys.size() && k < m_graph_points.size(); ++k)
            m_graph_points[k].push_back({px, Normalised(ys[k].y(r), ys[k].axis.max, ys[k].axis.min)});
    }
    std::vector<const ChartPointList*> series;
    std::vector<wxColour> colours;
    std::vector<int> styles;
    std::vector<SAxis> axes;
    for (size_t k = 0; k < ys.size(); ++k)
    {
        series.push_back(&m_graph_points[k]);
        colours.push_back(ys[k].axis.colour);
        // Style 0 is used where the case asked for dots, otherwise style 2, the number
        // PlotCustomGraph uses for lines.
        styles.push_back(dots ? 0 : 2);
        axes.push_back(ys[k].axis);
    }
    ShowSeries(series, colours, styles, axes, x, false);
    m_current_graph = kind;
}

// Plots the fat and carbohydrate shares over time on one common axis, with the zones added from
// m_zones.zone_series.
void CMetabolicCalculationsDialog::PlotFatCarbsGraph()
{
    const CMetabolicColumns& c = *m_columns;
    m_graph_x_col = c.time;
    const int n = static_cast<int>(m_results.size());
    if (n == 0)
        return;
    const double xMax = Value(n - 1, c.time) * (n + 1) / n;
    // Leaves room above the larger of the two peaks. If both are 40, the result is 10 * (40 / 10 +
    // 1) = 50 and the peak is drawn at 0.8.
    const double yMax = std::max(10 * (m_max_fat_pct / 10 + 1), 10 * (m_max_carbs_pct / 10 + 1));
    // Only the two lists drawn here are emptied. The others may still hold points of an earlier
    // graph, but they are not among the series passed on.
    m_graph_points[0].clear();
    m_graph_points[1].clear();
    SetSelCells(n);
    for (int r = 0; r < n; ++r)
        if (IsRowTicked(r))
        {
            const double x = Normalised(Value(r, c.time), xMax, 0);
            m_graph_points[0].push_back({x, Value(r, c.fat) / yMax});
            m_graph_points[1].push_back({x, Value(r, c.carbs) / yMax});
        }
    std::vector<const ChartPointList*> series = {&m_graph_points[0], &m_graph_points[1]};
    std::vector<wxColour> colours = {*wxBLACK, wxColour(0, 0, 255)};
    std::vector<int> styles = {2, 2};
    for (size_t z = 0; z < 5; ++z)
    {
        // The zones' own row positions, not what the graph drawn before left.
        m_zone_points[z].clear();
        for (const auto& [x, y] : m_zones.zone_series[z])
            m_zone_points[z].push_back({x, y});
        series.push_back(&m_zone_points[z]);
        colours.push_back(m_zone_colour[z]);
        styles.push_back(9);
    }
    // The axis title joins columns 9 and 10 of the table for the other mode, unlike AxisTitle,
    // which reads the breath by breath table. The numbers must be kept in step with that table.
    const CMetabolicColumns& mc = MetabolicColumns(false);
    ShowSeries(series, colours, styles, {{mc.titles[9] + wxS(" & ") + mc.titles[10], yMax, 0, *wxBLACK}},
               {_("Time"), xMax, 0, *wxBLACK}, true);
    m_current_graph = GRAPH_FAT_CARBS;
}

// Plots the fat share against heart rate. The zones lie behind it as areas between their lower and
// upper limits, and a vertical line stands at the threshold.
void CMetabolicCalculationsDialog::PlotFatVsHrGraph()
{
    const CMetabolicColumns& c = *m_columns;
    m_graph_x_col = c.hr;
    const int total = static_cast<int>(m_results.size());
    if (total == 0)
        return;
    const int n = std::min(total, m_graph_row_limit);
    const double xMin = m_min_hr_value, xMax = m_max_hr_value;
    const double yMax = 10 * (m_max_fat_pct / 10 + 1);
    // Two points at full height span each zone. With a heart rate range of 100 to 200, a zone from
    // 120 to 140 runs from 0.2 to 0.4. Assigning the list also removes what an earlier graph left
    // in it.
    for (size_t z = 0; z < 5; ++z)
        m_zone_points[z] = {{Normalised(m_zones.low_hr[z], xMax, xMin), 1.0},
                            {Normalised(m_zones.high_hr[z], xMax, xMin), 1.0}};
    m_graph_points[0].clear();
    for (int r = 0; r < n; ++r)
    {
        if (m_results_sheet && m_header_row_count + r < m_results_sheet->GetNumberRows())
            m_results_sheet->SetCellText(m_header_row_count + r, 0, IsRowTicked(r) ? _("Yes") : _("No"));
        if (IsRowTicked(r))
            m_graph_points[0].push_back({Normalised(Value(r, c.hr), xMax, xMin), Value(r, c.fat) / yMax});
    }
    const double at = Normalised(m_at.hr_at_at, xMax, xMin);
    // Two points with the same x make the vertical line. If the heart rate range has no width,
    // both are NaN and ShowSeries removes them.
    m_graph_points[1] = {{at, 0.0}, {at, 1.0}};
    std::vector<const ChartPointList*> series;
    std::vector<wxColour> colours;
    std::vector<int> styles;
    // The zones enter the series first and the curve and threshold line after them, so colours and
    // styles must be added in that same order.
    for (size_t z = 0; z < 5; ++z)
    {
        series.push_back(&m_zone_points[z]);
        colours.push_back(m_zone_colour[z]);
        styles.push_back(14);
    }
    series.insert(series.end(), {&m_graph_points[0], &m_graph_points[1]});
    colours.insert(colours.end(), {*wxBLACK, *wxBLACK});
    styles.insert(styles.end(), {5, 4});
    ShowSeries(series, colours, styles, {{wxS("% ") + _("Fat vs HR"), yMax, 0, *wxBLACK}},
               {_("HR"), xMax, xMin, *wxBLACK}, false);
    // The marker needs a real number, so a threshold that is not finite is placed at 0. It is set
    // after ShowSeries, replacing the empty set left by ClearMarkers.
    m_xy_graph->SetCursorValues(1, {std::isfinite(at) ? static_cast<float>(at) : 0.0f}, 1, {wxS("AT")}, false,
                                {0.7f}, wxColour(0, 0, 255));
    m_current_graph = GRAPH_FAT_HR;
}

// Earlier tests of the subject, in list order, then this one: three filled bars
// per test on the same date label.
void CMetabolicCalculationsDialog::PlotTrendGraph(int kind)
{
    // Called before the members for the current test are read further down, so the trend is built
    // from their state after this call.
    UpdateCalculationsTable();
    using MetabolicSettings::STrendTest;
    std::vector<STrendTest> earlier;
    STrendTest current;
    current.date = m_subject.m_current_test.m_start_time;
    // The VO2 and VCO2 trends keep this fixed scale of 0 to 100; the heart rate trend replaces it
    // with the measured range.
    double yMax = 100, yMin = 0;
    std::array<wxString, 3> legend;
    wxString title;
    for (const SubjectTimedData& t : m_subject.m_history)
    {
        STrendTest e;
        e.date = t.m_start_time;
        // The three values of a test are always the maximum, the value at the threshold and the
        // value at the base. The current test and the legend use the same order, since all three
        // are matched by index.
        if (kind == GRAPH_TREND_HR)
            e.values = {double(t.m_max_hr), double(t.m_hr_at_threshold), double(t.m_hr_at_base)};
        else if (kind == GRAPH_TREND_VO2)
            e.values = {t.m_vo2_max, t.m_vo2_at_at, t.m_vo2_at_base};
        else
            e.values = {t.m_vco2_max, t.m_vco2_at_threshold, t.m_vco2_at_base};
        earlier.push_back(e);
    }
    if (kind == GRAPH_TREND_HR)
    {
        current.values = {double(m_max_hr), m_hr_at_at_table, m_hr_at_base};
        yMax = m_max_hr_value;
        yMin = m_min_hr_value;
        legend = {_("HR max"), _("HR @ AT"), _("HR @ AB")};
        title = _("HR Trend");
    }
    else if (kind == GRAPH_TREND_VO2)
    {
        // The threshold is stored as a position on the VO2 axis, so at_x is itself the VO2 at the
        // threshold and needs no conversion.
        current.values = {m_max_rel_vo2, m_at.at_x, m_vo2_at_base};
        legend = {_("VO2 max"), _("VO2 @ AT"), _("VO2 @ Base")};
        title = _("VO2 Trend");
    }
    else
    {
        current.values = {m_max_rel_vco2, m_vco2_at_at, m_vco2_at_base};
        legend = {_("VCO2 max"), _("VCO2 @ AT"), _("VCO2 @ Base")};
        title = _("VCO2 Trend");
    }
    const MetabolicSettings::STrend trend = MetabolicSettings::BuildTrend(earlier, current, yMax, yMin);
    // The trends do not go through ShowSeries, so values that are not finite are dropped here.
    // Point list q holds quantity q for all tests.
    for (size_t q = 0; q < 3; ++q)
    {
        m_graph_points[q].clear();
        for (const auto& [x, y] : trend.points[q])
            if (std::isfinite(y))
                m_graph_points[q].push_back({x, y});
    }
    m_graph_points[3].clear();
    const std::vector<wxColour> colours = {wxColour(255, 0, 0), wxColour(0, 0, 255), wxColour(0, 255, 0)};
    // The chart and axes are set directly because the X axis shows dates at given positions, which
    // ShowSeries does not offer.
    m_graph_series = {&m_graph_points[0], &m_graph_points[1], &m_graph_points[2]};
    m_graph_colours = colours;
    m_graph_series_styles.assign(3, 14);
    m_xy_graph->SetData(m_graph_series, m_graph_colours, {14, 14, 14});
    m_multi_y_axis_panel->Hide();
    m_y_axis_panel->Show();
    m_y_axis_panel->SetAxis(title, yMax, yMin, CAxisPanel::AXIS_VERTICAL, 5, false, wxS("%g"), *wxBLACK);
    m_x_max = trend.x_max;
    m_x_min = 0;
    m_x_axis_panel->SetAxis(wxString(), trend.x_max, 0, CAxisPanel::AXIS_LABELLED, 5, false, wxS("%g"), *wxBLACK);
    m_x_axis_panel->SetLabels(trend.labels, trend.label_positions);
    // One brush for each quantity, joined to the legend by index, so the order here must follow
    // that of the values.
    static constexpr int BRUSH[3] = {8, 1, 3};
    std::vector<AxisRegion> regions;
    for (size_t q = 0; q < 3; ++q)
        regions.push_back({legend[q], BRUSH[q]});
    m_x_axis_panel->SetRegions(regions);
    ClearMarkers();
    m_graph_panel->Layout();
    m_xy_graph->Refresh();
    m_current_graph = kind;
}

// Draws the graph that the user has put together in the table on the Custom Graph page: each row
// naming a known column becomes a curve with its own axis. Without results nothing is touched and
// the earlier drawing stays.
void CMetabolicCalculationsDialog::PlotCustomGraph()
{
    const size_t g = static_cast<size_t>(std::clamp(m_custom_graph_index, 0, 1));
    wxChoice* xChoice = m_custom_x_choice[g];
    wxGrid* sheet = m_custom_y_sheet[g];
    const int total = static_cast<int>(m_results.size());
    if (!xChoice || !sheet || total == 0)
        return;
    // Text in a cell that is still being edited is not yet part of the table. Without this call a
    // limit typed just before the button was pressed would be ignored.
    sheet->SaveEditControlValue();
    // No selection counts as Time, because -1 is raised to 0.
    const int xSel = std::max(xChoice->GetSelection(), 0);
    // Item 0 is Time, item k the column k + 1.
    const int xCol = xSel == 0 ? m_columns->time : xSel + 1;
    m_graph_x_col = xCol;
    // Finds a column by its short name, starting at 2, the first column that the X list can offer
    // as well. An empty cell or an unknown name gives -1 and the row is passed over.
    auto columnOf = [&](const wxString& name) {
        for (int c = 2; c < m_columns->count; ++c)
            if (m_columns->short_names[static_cast<size_t>(c)] == name)
                return c;
        return -1;
    };
    // Looks at all rows, ticked or not, so ticking rows leaves the scale unchanged. It starts from
    // row 0 and so needs at least one result, which the check at the top has made sure of.
    auto range = [&](int col, double& lo, double& hi) {
        lo = hi = Value(0, col);
        for (int r = 1; r < total; ++r)
        {
            lo = std::min(lo, Value(r, col));
            hi = std::max(hi, Value(r, col));
        }
    };
    double xMin = 0, xMax = 1;
    range(xCol, xMin, xMax);
    std::vector<const ChartPointList*> series;
    std::vector<wxColour> colours;
    std::vector<int> styles;
    std::vector<SAxis> axes;
    for (int row = 0; row < std::min(sheet->GetNumberRows(), 4); ++row)
    {
        const int col = columnOf(sheet->GetCellValue(row, 0));
        ChartPointList& points = m_graph_points[static_cast<size_t>(row)];
        // Emptied before the row is judged, so a row that is no longer in use does not keep the
        // points of an earlier plot.
        points.clear();
        if (col < 0)
            continue;
        double lo = 0, hi = 1;
        range(col, lo, hi);
        double v = 0;
        // A typed Ymax or Ymin replaces the limit found in the data, each on its own. With data
        // from 12 to 48 and a Ymax of 60, a value of 36 gives (36 - 12) / 48 = 0.5. ToCDouble
        // expects a decimal point in every language; an empty cell or other text fails and keeps
        // the data's limit.
        if (sheet->GetCellValue(row, 3).ToCDouble(&v))
            hi = v;
        if (sheet->GetCellValue(row, 4).ToCDouble(&v))
            lo = v;
        for (int r = 0; r < total; ++r)
            if (IsRowTicked(r))
                points.push_back({Normalised(Value(r, xCol), xMax, xMin), Normalised(Value(r, col), hi, lo)});
        const wxString type = sheet->GetCellValue(row, 2);
        series.push_back(&points);
        // The colour goes by table row and not by the position among the curves. If only rows 0
        // and 2 are filled, the second curve still has the colour of row 2.
        const wxColour colour = static_cast<size_t>(row) < m_custom_y_colours.size()
                                    ? m_custom_y_colours[static_cast<size_t>(row)]
                                    : wxColour(0, 0, 255);
        colours.push_back(colour);
        // The type is compared with the translated words, so the cells must hold the same
        // translations. Anything but Line or Bar, including an empty cell, gives style 0.
        styles.push_back(type == _("Line") ? 2 : (type == _("Bar") ? 1 : 0));
        axes.push_back({AxisTitle(col), hi, lo, colour});
    }
    // With no usable row a single blank axis from 0 to 1 is added. ShowSeries then shows the
    // simple axis beside an empty chart and not the panel for several axes with nothing in it.
    if (axes.empty())
        axes.push_back({wxString(), 1, 0, *wxBLACK});
    const wxString xTitle = xSel == 0 ? _("Time") : AxisTitle(xCol);
    ShowSeries(series, colours, styles, axes, {xTitle, xMax, xMin, *wxBLACK}, xSel == 0);
    m_current_graph = GRAPH_CUSTOM_1 + static_cast<int>(g);
}

// Draws directly and not through ShowSelectedGraph, so it has to clear the markers itself. It does
// not refill the results table.
void CMetabolicCalculationsDialog::OnPlotGraph(wxCommandEvent& event)
{
    m_custom_graph_index = event.GetId() == ID_PLOT_GRAPH_2 ? 1 : 0;
    m_current_graph = GRAPH_CUSTOM_1 + m_custom_graph_index;
    ClearMarkers();
    PlotCustomGraph();
}

void CMetabolicCalculationsDialog::OnCustomYCellClicked(wxGridEvent& event)
{
    // Only a cell in the colour column with a stored colour is handled. Header clicks arrive with
    // a negative row, and they and all other cells are passed on with Skip so that the grid keeps
    // its usual behaviour.
    if (event.GetCol() != 1 || event.GetRow() < 0 || static_cast<size_t>(event.GetRow()) >= m_custom_y_colours.size())
    {
        event.Skip();
        return;
    }
    const size_t row = static_cast<size_t>(event.GetRow());
    // A chooser set through SetColourChooser takes the place of the colour dialog. Both receive
    // the present colour as the starting point.
    const wxColour chosen = ColourHook() ? ColourHook()(m_custom_y_colours[row])
                                         : AppResources::ChooseColour(this, m_custom_y_colours[row]);
    m_custom_y_colours[row] = chosen;
    // The colours are shared: the table of the graph drawn last shows the change.
    wxGrid* shown = m_custom_y_sheet[static_cast<size_t>(std::clamp(m_custom_graph_index, 0, 1))];
    if (shown)
    {
        shown->SetCellBackgroundColour(event.GetRow(), 1, chosen);
        // Changing the background of a cell does not repaint it at once, so the table is redrawn
        // here.
        shown->ForceRefresh();
    }
    // The graph is redrawn later through the flag, while the colours are stored straight away.
    m_graph_update_requested = true;
    SaveParameterData();
}

// Holds the one chooser shared by all windows of this class. As a static inside the function it is
// created on first use, so it does not depend on the order in which global objects start up. It is
// empty until SetColourChooser fills it.
CMetabolicCalculationsDialog::ColourChooser& CMetabolicCalculationsDialog::ColourHook()
{
    static ColourChooser hook;
    return hook;
}

// Replaces the chooser for every window of this class, including those already open. An empty one
// brings the colour dialog back.
void CMetabolicCalculationsDialog::SetColourChooser(ColourChooser chooser)
{
    ColourHook() = std::move(chooser);
}

// Takes over the threshold after its marker was moved. Other graphs are ignored, because only
// there is position 0 a VO2 value that can serve as the threshold.
void CMetabolicCalculationsDialog::OnGraphCursorMoved(wxCommandEvent&)
{
    if (m_current_graph != GRAPH_VCO2_VO2)
        return;
    std::vector<float> positions;
    m_xy_graph->GetCursorPositions(positions);
    if (positions.empty())
        return;
    // The reverse of the scaling used for the plot. On an axis from 10 to 50 a position of 0.5
    // gives 0.5 * 40 + 10 = 30.
    const double v = positions[0] * (m_x_max - m_x_min) + m_x_min;
    if (!std::isfinite(v))
        return;
    // Compared at three decimals, because the position passes through a float and may come back
    // slightly changed. Only a visible move updates the heart rate at the threshold. The value is
    // then cut and not rounded: 31.2349 becomes 31.234.
    if (std::trunc(v * 1000.0) != std::trunc(m_at.at_x * 1000.0))
    {
        m_at.at_x = std::trunc(v * 1000.0) / 1000.0;
        UpdateHRAtAT();
    }
}

// Turns the clicked position into an X value and selects the result row that belongs to it. It
// relies on the X range and X column left by the graph drawn last.
void CMetabolicCalculationsDialog::OnGraphClicked(wxCommandEvent&)
{
    const int n = static_cast<int>(m_results.size());
    if (n < 2 || !m_row_list)
        return;
    const double fraction = m_xy_graph->m_dclick_x;
    const double x = fraction * (m_x_max - m_x_min) + m_x_min;
    // A row matches within one hundredth of the axis width, so on an axis from 10 to 50 it may be
    // up to 0.4 away. With a range of zero width nothing matches.
    const double tolerance = std::fabs(m_x_max - m_x_min) / 100.0;
    for (int r = 0; r < n; ++r)
        if (IsRowTicked(r) && std::fabs(Value(r, m_graph_x_col) - x) < tolerance)
        {
            // The first ticked row within the tolerance is taken, even if a later one is closer.
            // Setting the selection from code sends no event, so this does not itself request a
            // redraw.
            m_row_list->SetSelection(r);
            break;
        }
}
