#pragma once
// Steps of the blood-pressure window's tests: idle work pumped until the window has
// drawn what it was asked, a channel chosen in one of its lists, "Calculate" between
// the chart's ends, and the export read back.
#include "analysis/bloodpressure/BPcalculationsdialog.h"
#include "charts/ChartEvents.h"
#include "charts/XYDataChart.h"

#include <wx/app.h>
#include <wx/combobox.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

namespace bp_window
{
// Pumps pending and idle work until the window has drawn its graph and its sheet; the
// deadline is only there so that a window that never does fails instead of hanging.
inline bool Settle(CBPcalculationsdialog* dialog)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    const auto busy = [&] { return dialog->m_graph_update_requested || dialog->m_table_update_requested; };
    do
    {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    } while (busy() && std::chrono::steady_clock::now() < deadline);
    return !busy();
}

// The item titled `title` chosen in `combo`, as a click on it does.
inline void Choose(CBPcalculationsdialog* dialog, wxComboBox* combo, int id, const wxString& title)
{
    const int item = combo->FindString(title, true);
    ASSERT_NE(item, wxNOT_FOUND) << title;
    combo->SetSelection(item);
    wxCommandEvent chosen(wxEVT_COMBOBOX, id);
    chosen.SetEventObject(combo);
    dialog->GetEventHandler()->ProcessEvent(chosen);
    ASSERT_TRUE(Settle(dialog));
}

// The chart's cursors moved to its ends, then "Calculate".
inline void CalculateBetweenEnds(CBPcalculationsdialog* dialog)
{
    dialog->m_data_chart->SetCursorPositions(0.0f, static_cast<float>(dialog->m_sample_count - 1));
    wxCommandEvent moved(wxEVT_CHART_CURSOR_MOVED, CCalculationsDialogBase::ID_DATA_CHART);
    dialog->m_data_chart->GetEventHandler()->ProcessEvent(moved);
    wxCommandEvent calculate(wxEVT_BUTTON, CBPcalculationsdialog::ID_CALCULATE);
    dialog->GetEventHandler()->ProcessEvent(calculate);
    ASSERT_TRUE(Settle(dialog));
}

// "Export" answered with `path`, and what it wrote there (empty when nothing was).
inline std::string ExportedText(CBPcalculationsdialog* dialog, const wxString& path)
{
    CCalculationsDialogBase::SetFileChooser([&](wxWindow*, const CCalculationsDialogBase::SFileRequest&) {
        return CCalculationsDialogBase::SFileChoice{true, path, 1};
    });
    wxCommandEvent exportButton(wxEVT_BUTTON, CCalculationsDialogBase::ID_EXPORT);
    dialog->GetEventHandler()->ProcessEvent(exportButton);
    CCalculationsDialogBase::SetFileChooser(nullptr);
    std::ifstream in(path.ToStdString());
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}
} // namespace bp_window
