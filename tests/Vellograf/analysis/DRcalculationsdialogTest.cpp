// The dose-response window as the user reaches it: opened by the frame's "Dose
// Response" command on a recording at 100 Hz whose marks "Drug 1" ... "Drug
// 10000" each start a dose; after each mark the channel steps for half a second
// to the logistic curve's value at that concentration (Slope 1, Top 10, Bottom
// 0, LogEC50 1.5, in single precision), and a second "Drug 10" dose steps 0.5
// higher. Concentrations typed into the entry row, "Calculate" pressed, and the
// sheet, the fit grid and the graphs read back. Expected fit values from
// scipy.optimize.curve_fit (method "lm", same start) on the five means.
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/grid.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>
#include <functional>
#include <vector>

#include "OneChannelRecording.h"
#include "charts/AxisPanel.h"
#include "shared/ResultsSheet.h"
#include "analysis/doseresponse/DRcalculationsdialog.h"

namespace DRcalculationsdialogTestFile
{
namespace
{
constexpr int RATE = 100;
constexpr int SAMPLES = 1400;
constexpr int DOSE_RESPONSE_COMMAND = 11140;
const int MARK_AT[] = {100, 300, 500, 700, 900, 1100};
const char* const MARK_TEXT[] = {"Drug 1", "Drug 10", "Drug 100", "Drug 1000", "Drug 10000", "Drug 10"};
const float LEVEL[] = {0.3065342903137207f, 2.4025306701660156f, 7.597469329833984f,
                       9.693465232849121f,  9.968477249145508f,  2.9025306701660156f};

float Steps(int i)
{
    for (size_t k = 0; k < std::size(MARK_AT); ++k)
        if (i >= MARK_AT[k] + 10 && i < MARK_AT[k] + 60)
            return LEVEL[k];
    return 0.0f;
}

using Dialog = CDRcalculationsdialog;

class DRcalculationsdialogTest : public COneChannelRecordingFixture
{
protected:
    Dialog* Open(const std::function<float(int)>& wave = Steps)
    {
        Record("Force", RATE, SAMPLES, wave);
        CBlock& block = Module().GetBlockList().front();
        for (size_t k = 0; k < std::size(MARK_AT); ++k)
            EXPECT_EQ(block.AddMark(MARK_TEXT[k], MARK_AT[k], -1), 0);
        m_frame->OnFileChanged();
        Command(DOSE_RESPONSE_COMMAND);
        auto* dialog = dynamic_cast<Dialog*>(m_frame->GetAnalysisDialog(Dialog::ANALYSIS_KIND));
        Idle();
        return dialog;
    }

    // Types into the entry row as the user does; the idle pass adds the next one.
    void TypeRow(Dialog& d, const wxString& concentration, const wxString& label)
    {
        wxGrid& t = *d.m_concentration_table;
        const int row = t.GetNumberRows() - 1;
        t.SetCellValue(row, Dialog::COL_CONCENTRATION, concentration);
        t.SetCellValue(row, Dialog::COL_LABEL, label);
        wxGridEvent changed(t.GetId(), wxEVT_GRID_CELL_CHANGED, &t, row, Dialog::COL_CONCENTRATION);
        t.GetEventHandler()->ProcessEvent(changed);
        Idle();
    }

    void Settings(Dialog& d)
    {
        d.m_name_text->ChangeValue("Agonist");
        d.m_mark_text->ChangeValue("Drug");
        d.m_duration_spin->SetValue(1.0);
        d.m_response_from_spin->SetValue(0.0);
        d.m_response_to_spin->SetValue(1.0);
    }

    void Calculate(Dialog& d)
    {
        auto* button = dynamic_cast<wxButton*>(d.FindWindow(Dialog::ID_CALCULATE));
        ASSERT_NE(button, nullptr);
        wxCommandEvent click(wxEVT_BUTTON, Dialog::ID_CALCULATE);
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
        Idle();
    }

    static double Cell(wxGrid& grid, int row, int col)
    {
        double v = NAN;
        grid.GetCellValue(row, col).ToCDouble(&v);
        return v;
    }
};
} // namespace

TEST_F(DRcalculationsdialogTest, CalculateFillsTableFitAndGraph)
{
    Dialog* d = Open();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetId(), 11033);
    EXPECT_TRUE(d->IsShown());
    EXPECT_EQ(d->m_data_chart, nullptr);
    EXPECT_EQ(d->m_concentration_table->GetNumberRows(), 1);
    EXPECT_EQ(d->m_units_text->GetValue(), "uM");
    Settings(*d);
    for (const char* c : {"1", "10", "100", "1000", "10000"})
        TypeRow(*d, c, wxString("Drug ") + c);
    EXPECT_EQ(d->m_concentration_table->GetNumberRows(), 6);
    Calculate(*d);

    ASSERT_EQ(d->m_doses.size(), 6u);
    EXPECT_DOUBLE_EQ(d->m_doses[5].m_concentration, 10.0);
    CResultsSheet& sheet = *d->m_results_sheet;
    const int conc = SheetColumn(sheet, "Conc."), response = SheetColumn(sheet, "Response"),
              count = SheetColumn(sheet, "Num_Sel"), sd = SheetColumn(sheet, "StdDev"),
              residue = SheetColumn(sheet, "Residue"), baseline = SheetColumn(sheet, "Baseline");
    ASSERT_GE(conc, 0);
    ASSERT_GE(response, 0);
    ASSERT_GE(count, 0);
    ASSERT_GE(sd, 0);
    ASSERT_GE(residue, 0);
    ASSERT_GE(baseline, 0);
    // No units row: the first concentration sits in row 0.
    EXPECT_EQ(sheet.GetCellText(0, 0), "Yes");
    const char* concs[] = {"1.000", "10.000", "100.000", "1000.000", "10000.000"};
    const char* responses[] = {"0.307", "2.653", "7.597", "9.693", "9.968"};
    const char* counts[] = {"1", "2", "1", "1", "1"};
    for (int r = 0; r < 5; ++r)
    {
        EXPECT_EQ(sheet.GetCellText(r, conc), concs[r]) << r;
        EXPECT_EQ(sheet.GetCellText(r, response), responses[r]) << r;
        EXPECT_EQ(sheet.GetCellText(r, count), counts[r]) << r;
        EXPECT_EQ(sheet.GetCellText(r, baseline), "0.000") << r;
        // A single dose has no standard deviation: blank.
        EXPECT_EQ(sheet.GetCellText(r, sd), r == 1 ? "0.354" : "") << r;
    }
    const char* residues[] = {"0.002", "-0.004", "0.008", "-0.024", "0.018"};
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(sheet.GetCellText(r, residue), residues[r]) << r;
    EXPECT_EQ(sheet.GetCellText(6, 0), "#");
    EXPECT_EQ(sheet.GetCellText(6, count), "5");

    wxGrid& fit = *d->m_fit_grid;
    EXPECT_EQ(fit.GetColLabelValue(1), "Fitted Value");
    EXPECT_EQ(fit.GetRowLabelValue(3), "LogEC50");
    EXPECT_NEAR(Cell(fit, 0, 1), 0.9291493069809168, 1e-4);
    EXPECT_NEAR(Cell(fit, 1, 1), 10.030758390233085, 1e-3);
    EXPECT_NEAR(Cell(fit, 2, 1), -0.12081376142791361, 1e-3);
    EXPECT_NEAR(Cell(fit, 3, 1), 1.4583323678057238, 1e-4);
    EXPECT_EQ(fit.GetCellValue(0, 0), "1");
    EXPECT_EQ(fit.GetCellValue(3, 0), "0");
    EXPECT_EQ(fit.GetCellValue(0, 2), "");

    // The concentration graph over whole decades -1 .. 5.
    EXPECT_EQ(d->m_graph_mode, 1);
    EXPECT_DOUBLE_EQ(d->m_conc_x_min, -1.0);
    EXPECT_DOUBLE_EQ(d->m_conc_x_max, 5.0);
    EXPECT_EQ(d->m_point_series.size(), 5u);
    EXPECT_EQ(d->m_curve_series.size(), 100u);
    ASSERT_EQ(d->m_graph_series.size(), 3u);

    // The record as saved.
    const std::vector<double>& p = d->m_calc_data.m_parameters;
    ASSERT_EQ(p.size(), 18u);
    EXPECT_EQ(p[12], 5.0);
    EXPECT_EQ(std::vector<double>(p.begin() + 13, p.end()), (std::vector<double>{1, 10, 100, 1000, 10000}));
    const std::vector<wxString>& s = d->m_calc_data.m_text_parameters;
    ASSERT_EQ(s.size(), 3u + 5 + 1 + 2 + 6);
    EXPECT_EQ(s[0], "Agonist");
    EXPECT_EQ(s[3], "Drug 1");
    EXPECT_EQ(s[8], "Force");
    EXPECT_EQ(s[9], "#000000");
    EXPECT_EQ(s[10], "#FF0000");
    EXPECT_EQ(s[11], "#0000FF");

    // "10" chosen: its two doses in the Selection list, the time graph with the
    // first highlighted, the other drawn, and their average.
    d->m_row_list->SetSelection(1);
    wxCommandEvent chosen(wxEVT_LISTBOX, Dialog::ID_CONCENTRATION_LIST);
    chosen.SetInt(1);
    d->m_row_list->GetEventHandler()->ProcessEvent(chosen);
    Idle();
    EXPECT_EQ(d->m_graph_mode, 0);
    EXPECT_EQ(d->m_selection_list->GetCount(), 2u);
    EXPECT_EQ(d->m_segment_series.size(), 1u);
    EXPECT_FALSE(d->m_highlight_series.empty());
    ASSERT_EQ(d->m_average_series.size(), 99u);
    EXPECT_DOUBLE_EQ(d->m_y_max, 2.9025306701660156);
    // The average at the step: (2.4025 + 2.9025) / 2 as a fraction of 0 .. 2.9025.
    EXPECT_NEAR(d->m_average_series[20].y, 2.6525306701660156 / 2.9025306701660156, 1e-6);

    // "All": every dose, no average.
    d->m_row_list->SetSelection(5);
    chosen.SetInt(5);
    d->m_row_list->GetEventHandler()->ProcessEvent(chosen);
    Idle();
    EXPECT_EQ(d->m_selection_list->GetCount(), 6u);
    EXPECT_EQ(d->m_graph_series.size(), 6u);
}

// Three concentrations: the fit is refused, its cells and the residues stay blank
// and the status line says why; a zero concentration stands for a hundredth of
// the smallest positive one.
TEST_F(DRcalculationsdialogTest, TooFewConcentrationsGiveBlanks)
{
    Dialog* d = Open();
    ASSERT_NE(d, nullptr);
    Settings(*d);
    TypeRow(*d, "0", "Drug 1");
    TypeRow(*d, "10", "Drug 10");
    TypeRow(*d, "100", "Drug 100");
    Calculate(*d);
    EXPECT_EQ(d->m_concentration_table->GetCellValue(0, 0), "0.1");
    EXPECT_DOUBLE_EQ(d->m_calc_data.m_parameters[13], 0.1);
    CResultsSheet& sheet = *d->m_results_sheet;
    const int residue = SheetColumn(sheet, "Residue");
    ASSERT_GE(residue, 0);
    EXPECT_EQ(sheet.GetCellText(0, SheetColumn(sheet, "Conc.")), "0.100");
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(sheet.GetCellText(r, residue), "") << r;
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(d->m_fit_grid->GetCellValue(r, 1), "") << r;
    EXPECT_TRUE(d->m_curve_series.empty());
    EXPECT_TRUE(d->m_status_text->GetLabel().Contains("at least 4")) << d->m_status_text->GetLabel();
}

// Four rows at one concentration: a flat dose range gives no fit, blank cells.
TEST_F(DRcalculationsdialogTest, FlatDoseRangeGivesBlanks)
{
    Dialog* d = Open();
    ASSERT_NE(d, nullptr);
    Settings(*d);
    for (int k = 0; k < 4; ++k)
        TypeRow(*d, "10", "Drug 10");
    Calculate(*d);
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(d->m_fit_grid->GetCellValue(r, 1), "") << r;
    EXPECT_EQ(d->m_results_sheet->GetCellText(0, SheetColumn(*d->m_results_sheet, "Residue")), "");
    // Marks with no label of their own keep the dose before them: every mark
    // after the first "Drug 10" stays at 10.
    EXPECT_EQ(d->m_results_sheet->GetCellText(0, SheetColumn(*d->m_results_sheet, "Num_Sel")), "5");
}

// A tissue that never answers: every response 0. No curve is fitted to it (a
// "converged" curve between equal top and bottom says nothing), the status line
// says why, and the concentration graph's axis still has a range to label.
TEST_F(DRcalculationsdialogTest, ResponsesThatAreAll0GiveNoFitAndALabelledAxis)
{
    Dialog* d = Open([](int) { return 0.0f; });
    ASSERT_NE(d, nullptr);
    Settings(*d);
    for (const char* c : {"1", "10", "100", "1000", "10000"})
        TypeRow(*d, c, wxString("Drug ") + c);
    Calculate(*d);
    EXPECT_EQ(d->m_status_text->GetLabel(), "Curve fit: no fit (every response is 0)");
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(d->m_fit_grid->GetCellValue(r, 1), "") << r;
    EXPECT_TRUE(d->m_curve_series.empty());
    d->ShowConcentrationGraph();
    EXPECT_DOUBLE_EQ(d->m_y_axis_panel->GetMaximum(), 1.0);
    EXPECT_DOUBLE_EQ(d->m_y_axis_panel->GetMinimum(), -1.0);
}
} // namespace DRcalculationsdialogTestFile

namespace DRcalculationsdialogTestFile
{
// "&OK" stores the record; the next command rebinds the window and the table,
// labels, compound, settings and a chosen colour come back as they were.
TEST_F(DRcalculationsdialogTest, SettingsSurviveClosingAndOpening)
{
    Dialog* d = Open();
    ASSERT_NE(d, nullptr);
    Settings(*d);
    for (const char* c : {"1", "10", "100", "1000"})
        TypeRow(*d, c, wxString("Drug ") + c);
    d->m_concentration_colours[2] = wxColour(0, 128, 0);
    d->m_baseline_choice->SetSelection(4);
    d->m_baseline_to_spin->SetValue(0.05);
    Calculate(*d);
    ASSERT_TRUE(d->Validate());
    d->Hide();

    Command(DOSE_RESPONSE_COMMAND);
    Idle();
    auto* again = dynamic_cast<Dialog*>(m_frame->GetAnalysisDialog(Dialog::ANALYSIS_KIND));
    ASSERT_NE(again, nullptr);
    wxGrid& t = *again->m_concentration_table;
    ASSERT_EQ(t.GetNumberRows(), 5);
    EXPECT_EQ(t.GetCellValue(3, Dialog::COL_CONCENTRATION), "1000");
    EXPECT_EQ(t.GetCellValue(3, Dialog::COL_LABEL), "Drug 1000");
    EXPECT_EQ(t.GetCellValue(4, Dialog::COL_CONCENTRATION), "");
    EXPECT_EQ(t.GetCellBackgroundColour(2, Dialog::COL_COLOUR), wxColour(0, 128, 0));
    EXPECT_EQ(t.GetCellBackgroundColour(1, Dialog::COL_COLOUR), wxColour(0, 0, 255));
    EXPECT_EQ(again->m_name_text->GetValue(), "Agonist");
    EXPECT_EQ(again->m_baseline_choice->GetSelection(), 4);
    EXPECT_DOUBLE_EQ(again->m_baseline_to_spin->GetValue(), 0.05);
    EXPECT_DOUBLE_EQ(again->m_duration_spin->GetValue(), 1.0);
    EXPECT_EQ(again->m_series_colours[1], wxColour(255, 0, 0));
    // The mark text field starts empty at every binding; the stored one fills it.
    EXPECT_EQ(again->m_mark_text->GetValue(), "Drug");
}
} // namespace DRcalculationsdialogTestFile
