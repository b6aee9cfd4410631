// Occlusion runs of the pressure-volume loop window: the current analysis saved as
// an occlusion file, runs loaded for comparison on the loop graph, and a run chosen
// as the source of V0 and of the EDPVR's multiplier and constant.
#include "analysis/pvloop/PVLoopCalcDialog.h"

#include "analysis/TextLineReader.h"

#include <wx/checklst.h>
#include <wx/combobox.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include <cmath>

namespace PVLoopCalcDialogOcclusion
{
const wxString& OcclusionWildcard()
{
    // A function-local static runs _() on the first call instead of at program start, when no
    // translation is loaded yet. The text then stays as it is for the rest of the session, and the
    // save and load dialogs share it.
    static const wxString wildcard = _("Kymra Occlusion file (*.kymocc)|*.kymocc");
    return wildcard;
}

// Items 0 to 8 of "Show on PVLoop Graph" are the window's own; each run adds four.
constexpr unsigned FIRST_RUN_ITEM = 9;
// The four entries of a run stand in the order Loops, ESPVR, EDPVR, Avg. The labels built in
// OnLoadOcclusionData and the switch in BuildOcclusionSeries both depend on this order, so change
// them together.
constexpr unsigned ITEMS_PER_RUN = 4;
} // namespace PVLoopCalcDialogOcclusion
using namespace PVLoopCalcDialogOcclusion;

// Takes a snapshot of the analysis for saving. It is not a pure read: it calls ComputeAverageLoop,
// and the pressures and volumes come from the axis ranges in force at the time of the call.
COcclusionData CPVLoopCalculationsDialog::CurrentRun()
{
    COcclusionData run;
    run.m_espvr_text = m_analysis.m_espvr_text;
    run.m_edpvr_text = m_analysis.m_edpvr_text;
    run.m_display_text = m_analysis.m_fit_summary_text;
    run.m_v0_intercept = m_analysis.m_v0_intercept;
    run.m_esv_maximum = m_esv_max;
    run.m_edv_maximum = m_edv_max;
    // Each pair is slope, then offset. The index into the regression arrays selects the relation:
    // 0 PRSW, 1 dP-EDV, 2 PVA-EDV, 3 PVA-ESP.
    run.m_prsw = {m_regression_slope[0], m_regression_offset[0]};
    run.m_dpedv = {m_regression_slope[1], m_regression_offset[1]};
    run.m_pvaedv = {m_regression_slope[2], m_regression_offset[2]};
    run.m_pvaesp = {m_regression_slope[3], m_regression_offset[3]};
    // Points back into pressures and volumes on the ranges in force now.
    auto unscale = [this](const ChartPointList& points, std::vector<double>& p, std::vector<double>& v) {
        p.reserve(points.size());
        v.reserve(points.size());
        for (const ChartPoint& q : points)
        {
            // Chart points are fractions of the axis ranges. With a pressure range of 0 to 150, y
            // = 0.5 becomes 75; with a volume range of 0 to 200, x = 0.25 becomes 50.
            p.push_back(m_y_min + (m_y_max - m_y_min) * q.y);
            v.push_back(m_x_min + (m_x_max - m_x_min) * q.x);
        }
    };
    // Despite their names, the _x vectors receive pressures and the _y vectors volumes.
    // BuildOcclusionSeries reads them in the same order, so swapping one side alone would exchange
    // the axes.
    unscale(m_loop_points, run.m_raw_x, run.m_raw_y);
    // Must come before the next line, which reads m_avg_loop_points.
    ComputeAverageLoop();
    unscale(m_avg_loop_points, run.m_average_x, run.m_average_y);
    return run;
}

void CPVLoopCalculationsDialog::OnSaveOcclusionData(wxCommandEvent&)
{
    SFileRequest request;
    request.save = true;
    request.message = _("Choose a file");
    request.default_name = wxS("OcclusionsSettings.kymocc");
    request.wildcard = OcclusionWildcard();
    const SFileChoice choice = ChooseFile(request);
    if (!choice.ok || choice.path.empty())
        return;
    wxBusyCursor busy;
    wxFileName name(choice.path);
    // Replaces whatever extension was typed, so "run.txt" is saved as "run.kymocc" and matches the
    // wildcard used for loading.
    name.SetExt(wxS("kymocc"));
    const wxString path = name.GetFullPath();
    wxString text = CPVLoopAnalysis::OcclusionFileText(CurrentRun());
    text.Replace(wxS("\n"), wxS("\r\n"));
    const wxScopedCharBuffer bytes = text.utf8_str();
    bool ok = false;
    {
        wxLogNull quiet; // reported below, with the path
        ok = SaveFileAtomically(path, [&bytes](wxOutputStream& out) {
            out.Write(bytes.data(), bytes.length());
            // A short write counts as a failure too, so ok is true only if the whole text was
            // taken by the stream.
            return out.IsOk() && out.LastWrite() == bytes.length();
        });
    }
    ReportExportResult(ok, path, wxString());
}

void CPVLoopCalculationsDialog::OnLoadOcclusionData(wxCommandEvent&)
{
    m_p0v0_from_file = false;
    SFileRequest request;
    request.save = false;
    request.message = _("Choose a file");
    request.wildcard = OcclusionWildcard();
    const SFileChoice choice = ChooseFile(request);
    if (choice.ok && !choice.path.empty())
    {
        // The run is read into a local and added only on success, so a failed read leaves the run
        // list, the combo box and the graph list as they were.
        COcclusionData run;
        wxString error;
        if (!run.ReadFile(choice.path, &error))
            wxMessageBox(_("Error Loading Occlusion File") + (error.empty() ? wxString() : wxS("\n") + error),
                         _("Load Occlusion File"), wxOK | wxCENTRE, this);
        else
        {
            m_occlusion_runs.push_back(run);
            // Read before Clear(), which drops the selection. New runs go to the end, so the old
            // index still names the same entry; the -1 of an empty selection becomes 0 below.
            const int selected = m_p0v0_source_combo->GetSelection();
            m_p0v0_source_combo->Clear();
            m_p0v0_source_combo->Append(_("Current Data"));
            for (size_t k = 0; k < m_occlusion_runs.size(); ++k)
            {
                const wxString& runName = m_occlusion_runs[k].m_name;
                m_p0v0_source_combo->Append(runName);
                const wxString items[ITEMS_PER_RUN] = {runName + _(":Loops"), runName + _(":ESPVR"),
                                                       runName + _(":EDPVR"), runName + _(":Avg")};
                const unsigned first = FIRST_RUN_ITEM + ITEMS_PER_RUN * static_cast<unsigned>(k);
                for (unsigned j = 0; j < ITEMS_PER_RUN; ++j)
                {
                    // Entries that exist are relabelled in place, and only those of the new run
                    // are appended. For the second run, k = 1, first is 9 + 4 = 13.
                    if (first + j < m_show_on_graph_list->GetCount())
                        m_show_on_graph_list->SetString(first + j, items[j]);
                    else
                        m_show_on_graph_list->Append(items[j]);
                }
            }
            m_p0v0_source_combo->SetSelection(std::max(selected, 0));
            FillColourSheet();
            SaveParameterData();
        }
    }
    // Reached after a cancel or an error as well. The combo box caches its best size, so that must
    // be dropped before the sizer can fit longer run names.
    m_p0v0_source_combo->InvalidateBestSize();
    if (wxSizer* sizer = m_p0v0_source_combo->GetContainingSizer())
        sizer->Layout();
}

void CPVLoopCalculationsDialog::OnP0V0SourceChanged(wxCommandEvent&)
{
    const int k = m_p0v0_source_combo->GetSelection();
    // Entry 0 is "Current Data" and entry k is run k - 1. No selection (-1) and an index beyond
    // the runs both fall back to entry 0.
    if (k <= 0 || static_cast<size_t>(k) > m_occlusion_runs.size())
    {
        m_p0v0_from_file = false;
        m_p0v0_source_combo->SetSelection(0);
    }
    else
    {
        const COcclusionData& run = m_occlusion_runs[static_cast<size_t>(k) - 1];
        // The texts in the analysis and the compiled expressions are two forms of the same
        // relations, so they are replaced together.
        m_analysis.SetRelationTexts(run.m_espvr_text, run.m_edpvr_text);
        Compile(m_espvr_expr, run.m_espvr_text);
        Compile(m_edpvr_expr, run.m_edpvr_text);
        m_analysis.m_fit_summary_text = run.m_display_text;
        CPVLoopAnalysis::EdpvrConstants(run.m_edpvr_text, m_edpvr_a, m_edpvr_c);
        if (run.m_v0_intercept != COcclusionData::UNSET_VALUE)
            m_analysis.m_v0_intercept = run.m_v0_intercept;
        else
            wxMessageBox(_("No V0 saved in file, using current V0"), _("Invalid V0"), wxOK | wxCENTRE, this);
        m_p0v0_from_file = true;
    }
    m_graph_update_requested = true;
}

void CPVLoopCalculationsDialog::BuildOcclusionSeries()
{
    // Both vectors are emptied before the early return, so a zero span leaves no old series
    // behind. They run in parallel: entry i of m_occlusion_series_run is the run index of series
    // i.
    m_occlusion_series.clear();
    m_occlusion_series_run.clear();
    const double xSpan = m_x_max - m_x_min, ySpan = m_y_max - m_y_min;
    if (xSpan == 0.0 || ySpan == 0.0)
        return;
    for (unsigned item = FIRST_RUN_ITEM; item < m_show_on_graph_list->GetCount(); ++item)
    {
        if (!m_show_on_graph_list->IsChecked(item))
            continue;
        // Item 14, for example, gives (14 - 9) / 4 = 1 and a remainder of 1: the ESPVR of the
        // second run.
        const size_t r = (item - FIRST_RUN_ITEM) / ITEMS_PER_RUN;
        const unsigned part = (item - FIRST_RUN_ITEM) % ITEMS_PER_RUN;
        if (r >= m_occlusion_runs.size())
            continue;
        const COcclusionData& run = m_occlusion_runs[r];
        ChartPointList series;
        auto points = [&](const std::vector<double>& p, const std::vector<double>& v) {
            // The vectors may differ in length, so only complete pairs are used. Unlike the
            // curves, these points are not limited to the visible range.
            const size_t n = std::min(p.size(), v.size());
            for (size_t i = 0; i < n; ++i)
                series.push_back({(v[i] - m_x_min) / xSpan, (p[i] - m_y_min) / ySpan});
        };
        auto curve = [&](const wxString& text, double limit) {
            ExprParser parser;
            ExprParserInit(&parser);
            // -1 is the result that lets the evaluation go ahead. With any other result the series
            // stays empty but is still stored, which keeps the two vectors in step.
            if (ExprParserCompile(&parser, text.wc_str(), 1, 'V') == -1)
                for (int k = 1; k < 100; ++k)
                {
                    const double V = m_x_min + xSpan * k * 0.01;
                    const double y = (ExprParserEvaluate(&parser, V) - m_y_min) / ySpan;
                    // Values outside the pressure axis are left out, and so is NaN, since it fails
                    // both comparisons.
                    if (y >= 0.0 && y <= 1.0 && V <= limit)
                        series.push_back({k * 0.01, y});
                }
            ExprParserFree(&parser);
        };
        switch (part)
        {
        case 0:
            points(run.m_raw_x, run.m_raw_y);
            break;
        case 1:
        {
            // A quadratic ESPVR stops at the run's largest ESV when it has one.
            const int square = run.m_espvr_text.Find(wxS("V*V"));
            const bool quadratic = square > 0 && run.m_esv_maximum != COcclusionData::UNSET_VALUE;
            // With a volume range of 0 to 200 and a largest ESV of 85, the last possible point is
            // k = 42 (V = 84).
            curve(run.m_espvr_text, quadratic ? run.m_esv_maximum : m_x_max);
            break;
        }
        case 2:
            // An infinite limit lets the EDPVR run across the whole volume axis.
            curve(run.m_edpvr_text, INFINITY);
            break;
        default:
            points(run.m_average_x, run.m_average_y);
            break;
        }
        m_occlusion_series.push_back(std::move(series));
        m_occlusion_series_run.push_back(r);
    }
}
