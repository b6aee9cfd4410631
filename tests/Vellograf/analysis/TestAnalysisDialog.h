/*
 * Gives the tests a concrete analysis window whose behaviour can be read back from a plain list.
 * The constructor describes the columns to the base class and then calls Create. Setting 0 travels
 * between the text box and m_calc_data through the load and save overrides. Recalculate computes
 * nothing: it clears its own request and raises those for graph and table. SetRows supplies the
 * results instead, and needs the row list that CreateControls makes.
 */
#pragma once
// A small analysis window on the common frame, for tests only: four
// parameters (time, amplitude, rate with -1 as "no value"), one text box
// holding numeric setting 0, a row list, and a log of the virtual operations
// the frame called, in order.
#include "analysis/CalculationsDialogBase.h"

#include <wx/checklst.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <string>
#include <vector>

class CTestAnalysisDialog : public CCalculationsDialogBase
{
public:
    // In these arrays index 0 is the row number, so the parameters proper start at 1. HELP has to
    // outlive the dialog because m_help_page holds its address.
    static inline const wxString LABELS[4] = {"#", "Time", "Amp", "Rate"};
    static inline const wxString TITLES[4] = {"Row", "Time of the cycle", "Amplitude", "Heart rate"};
    static inline const int32_t DECIMALS[4] = {0, 2, 3, 1};
    static inline const wxString HELP = "<p>How the test analysis works.</p>";

    CTestAnalysisDialog(wxWindow* parent, wxWindowID id, const wxString& caption, const wxSize& size, long style)
    {
        m_parameter_count = 4;
        m_column_labels = LABELS;
        m_parameter_titles = TITLES;
        m_parameter_decimals = DECIMALS;
        m_help_page = &HELP;
        m_title_prefix = "Test Analysis";
        m_analysis_name = "test_results";
        m_units = {"", "s", "mV", "bpm"};
        // Index 3 is Rate.
        m_blank_if_minus_one.set(3);
        m_show_sync_button = true;
        // Comes last so that the base class finds the description above complete.
        Create(parent, id, caption, wxDefaultPosition, size, style);
    }

    void CreateControls() override
    {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        m_setting_box = new wxTextCtrl(m_settings_panel, wxID_ANY, "0");
        sizer->Add(m_setting_box, 0, wxEXPAND | wxALL, 5);
        m_row_list = new wxCheckListBox(m_settings_panel, ID_ROW_LIST);
        sizer->Add(m_row_list, 1, wxEXPAND | wxALL, 5);
        m_settings_panel->SetSizer(sizer);
        calls.push_back("CreateControls");
    }
    void LoadParameterData() override
    {
        // ChangeValue sends no text event, so loading does not look like typing. FromCDouble and
        // ToCDouble both use a decimal point in any locale.
        m_setting_box->ChangeValue(wxString::FromCDouble(m_calc_data.GetParameter(0)));
        calls.push_back("Load");
    }
    void SaveParameterData() override
    {
        double value = 0.0;
        m_setting_box->GetValue().ToCDouble(&value);
        // Index 0 must exist before it is written. Text without a number stores 0.
        if (m_calc_data.m_parameters.empty())
            m_calc_data.m_parameters.resize(1);
        m_calc_data.m_parameters[0] = value;
        calls.push_back("Save");
    }
    void Recalculate() override
    {
        m_recalc_requested = false;
        calls.push_back("Recalculate");
        m_graph_update_requested = true;
        m_table_update_requested = true;
    }
    void UpdateGraph() override
    {
        m_graph_update_requested = false;
        calls.push_back("UpdateGraph");
    }
    // The graph menu the shared body builds, as the blood-pressure window's.
    void OnGraphMenu(wxCommandEvent&) override
    {
        calls.push_back("OnGraphMenu");
        ShowYScaleGraphMenu();
    }
    void OnRowSelected(wxCommandEvent& event) override
    {
        calls.push_back("OnRowSelected");
        CCalculationsDialogBase::OnRowSelected(event);
    }
    void UpdateResultsTable() override
    {
        calls.push_back("UpdateResultsTable");
        CCalculationsDialogBase::UpdateResultsTable();
    }

    // Rows of (time, amplitude, rate), each ticked or not.
    void SetRows(const std::vector<std::vector<double>>& rows, const std::vector<bool>& ticked)
    {
        m_results.clear();
        m_row_list->Clear();
        for (size_t j = 0; j < rows.size(); ++j)
        {
            // The leading 0 fills the row number's place: {0.8, 1.2, 75} becomes {0, 0.8, 1.2,
            // 75}, with the rate at index 3.
            std::vector<double> values{0.0};
            values.insert(values.end(), rows[j].begin(), rows[j].end());
            m_results.push_back(values);
            m_row_list->Append(wxString::Format("Cycle %zu", j + 1));
            // ticked needs an entry for each row.
            m_row_list->Check(static_cast<unsigned>(j), ticked[j]);
        }
        // Kept equal to the size of m_results.
        m_row_count = static_cast<int32_t>(rows.size());
    }

    wxTextCtrl* m_setting_box = nullptr;
    std::vector<std::string> calls;
};
