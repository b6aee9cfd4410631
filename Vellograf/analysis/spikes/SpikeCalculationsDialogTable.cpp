// The spike analysis window's results: one row per spike type, computed by
// "Calculate Parameters" and written into the sheet.
#include "analysis/spikes/SpikeCalculationsDialog.h"

#include "shared/ResultsSheet.h"

#include <wx/checklst.h>

// Turns the sorted spikes and the averages into one row of measures per type. With two spikes or
// fewer it leaves the previous results and table in place; an incomplete set of measures is
// stored, but not written to the sheet.
void CSpikeCalculationsDialog::CalculateParameters()
{
    if (SpikeCount(m_spikes) <= 2)
        return;
    m_results = SpikeGroupMeasures(m_spikes, m_averages, m_types.size(), m_rate, MarkWindows());
    m_row_count = static_cast<int32_t>(m_results.size());
    if (SpikeMeasuresComplete(m_results, m_types.size()))
        UpdateResultsTable();
}

void CSpikeCalculationsDialog::OnCalculateParameters(wxCommandEvent&)
{
    CalculateParameters();
}

void CSpikeCalculationsDialog::UpdateResultsTable()
{
    m_table_update_requested = false;
    if (!m_results_sheet)
        return;
    CResultsSheet& sheet = *m_results_sheet;
    const int rows = static_cast<int>(m_results.size());
    // Repainting is held until EndBatch, so no path between the two calls may return early.
    sheet.BeginBatch();
    sheet.SetRowCount(1 + rows);
    // OnRowSelected adds this count to a type's index to find its row, so it must match the rows
    // placed above the results.
    m_header_row_count = 1;
    sheet.SetRowLabel(0, wxS("units"));
    sheet.SetColLabel(0, _("Type"));
    sheet.SetCellText(0, 0, wxString());
    for (int k = 0; k < rows; ++k)
    {
        sheet.SetRowLabel(k + 1, wxString::Format(wxS("%d"), k + 1));
        sheet.SetCellText(k + 1, 0,
                          static_cast<unsigned>(k) < m_row_list->GetCount() ? m_row_list->GetString(static_cast<unsigned>(k))
                                                                            : SpikeTypeName(k));
    }
    int col = 0;
    // Column 0 holds the type name, so measures start at 1. Hidden ones leave no gap: if 1, 3 and
    // 4 are shown, they fill sheet columns 1, 2 and 3, and those beyond the sheet's width are
    // dropped.
    for (int j = 1; j < SPIKE_COLUMN_COUNT; ++j)
    {
        if (!m_shown_columns.test(static_cast<size_t>(j)))
            continue;
        ++col;
        if (col >= sheet.GetColCount())
            break;
        sheet.SetCellText(0, col, static_cast<size_t>(j) < m_units.size() ? m_units[static_cast<size_t>(j)]
                                                                          : SpikeColumnUnits()[j]);
        // The doubled percent sign survives the first formatting, so 2 decimals give "%.2f".
        const wxString format = wxString::Format(wxS("%%.%df"), SpikeColumnDecimals()[j]);
        for (int k = 0; k < rows; ++k)
        {
            const std::vector<double>& row = m_results[static_cast<size_t>(k)];
            // The value -1.0 marks a missing measure and appears as a dash; a row too short for
            // the column is treated alike.
            const double value = static_cast<size_t>(j) < row.size() ? row[static_cast<size_t>(j)] : -1.0;
            sheet.SetCellText(k + 1, col, value == -1.0 ? wxString(wxS("-")) : wxString::Format(format, value));
        }
    }
    sheet.EndBatch();
    // Columns are fitted only while passes remain; later updates leave their widths alone.
    if (m_auto_size_passes > 0)
    {
        --m_auto_size_passes;
        sheet.AutoSizeAllColumns();
    }
    sheet.ForceRefresh();
}
