// The results sheet of the analysis windows: columns from the shown-parameter
// mask, the fill with its statistics rows, Table Options, the sheet's menu and
// the link from the current cell back to the row list.
#include "analysis/CalculationsDialogBase.h"

#include "analysis/OfflineCalculationsOptionsDialog.h"
#include "shared/ResultsSheet.h"
#include "analysis/ResultsStatistics.h"
#include "channels/ValueFormatting.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "foundation/CFormat.h"
#include "shared/AppResources.h"
#include "shared/DialogScale.h"

#include <wx/checklst.h>
#include <wx/log.h>
#include <wx/menu.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
// The analysis kinds whose rows carry a text, and the parameter bit of its column.
constexpr struct
{
    int kind;
    size_t bit;
} TEXT_COLUMNS[] = {{1, 137}, {3, 20}, {4, 21}, {8, 17}};

int ParameterCount(int count)
{
    return std::clamp(count, 0, CCalculationsDialogBase::MAX_PARAMETERS);
}

// A value cell's text: blank for -1 where the parameter shows it so, and for a
// value that is not a number.
wxString ValueText(double value, int decimals, bool blankIfMinusOne)
{
    if ((blankIfMinusOne && value == -1.0) || !std::isfinite(value))
        return wxString();
    return FormatFixedCLocale(value, decimals);
}

// The elapsed hours, minutes and seconds of `t` (minutes and seconds below an hour).
wxString ElapsedText(double t)
{
    const int64_t s_total = static_cast<int64_t>(std::trunc(t));
    int64_t m = s_total / 60;
    const int64_t h = m / 60;
    m %= 60;
    const int64_t s = s_total % 60;
    if (h != 0)
        return wxString::Format(wxS("%02lld:%02lld:%02lld"), static_cast<long long>(h), static_cast<long long>(m),
                                static_cast<long long>(s));
    return wxString::Format(wxS("%02lld:%02lld"), static_cast<long long>(m), static_cast<long long>(s));
}

// What the time column shows of a row's moment: the window's time format (0 seconds,
// 1 date and time, 2 elapsed) over the base the main window's time mode chooses.
struct STimeColumn
{
    int format = 0;
    int mode = TIME_MODE_FILE;
    int decimals = 3;
    // Whether the recording's moments have a date and time: without one a time of day is
    // shown, and said, as the seconds it would count from.
    bool dayKnown = true;

    bool OfDay() const { return (format == 1 || mode == TIME_MODE_DAY) && dayKnown; }

    wxString Text(const SRowTime& t) const
    {
        if (OfDay() && t.when.IsValid())
            return t.when.Format(format == 1 ? wxS("%Y-%m-%d %H:%M:%S.%l") : wxS("%H:%M:%S.%l"));
        const double seconds = mode == TIME_MODE_BLOCK ? t.block_seconds : t.file_seconds;
        if (!std::isfinite(seconds))
            return wxString();
        return format == 2 ? ElapsedText(seconds) : FormatFixedCLocale(seconds, decimals);
    }

    // The base, as the units row (or the column's title) says it.
    wxString Base() const
    {
        if (OfDay())
            return _("time of day");
        const bool block = mode == TIME_MODE_BLOCK;
        if (format == 2)
            return block ? _("h:m:s of block") : _("h:m:s of file");
        return block ? _("s of block") : _("s of file");
    }
};
} // namespace

wxString CCalculationsDialogBase::ColumnLabel(int parameter) const
{
    if (m_column_labels && parameter >= 0 && parameter < ParameterCount(m_parameter_count))
        return m_column_labels[parameter];
    return wxString::Format(wxS("P%d"), parameter);
}

wxString CCalculationsDialogBase::ParameterTitle(int parameter) const
{
    if (m_parameter_titles && parameter >= 0 && parameter < ParameterCount(m_parameter_count))
        return m_parameter_titles[parameter];
    return ColumnLabel(parameter);
}

int CCalculationsDialogBase::ParameterDecimals(int parameter) const
{
    if (m_parameter_decimals && parameter >= 0 && parameter < ParameterCount(m_parameter_count))
        return std::clamp(m_parameter_decimals[parameter], 0, 15);
    return 3;
}

bool CCalculationsDialogBase::IsRowTicked(int row) const
{
    if (!m_row_list)
        return true;
    return row >= 0 && static_cast<unsigned>(row) < m_row_list->GetCount() &&
           m_row_list->IsChecked(static_cast<unsigned>(row));
}

wxString CCalculationsDialogBase::FormatValueCell(int parameter, double value)
{
    const bool blank = parameter >= 0 && parameter < 256 && m_blank_if_minus_one.test(static_cast<size_t>(parameter));
    if ((blank && value == -1.0) || !std::isfinite(value))
        return wxString();
    m_number_format = wxString::Format(wxS("%%.%df"), ParameterDecimals(parameter));
    return ValueText(value, ParameterDecimals(parameter), blank);
}

SRowTime CCalculationsDialogBase::RowTimeOf(double seconds) const
{
    if (m_document)
        return m_document->GetDataModule().RowTimeAt(seconds);
    SRowTime t;
    t.block_seconds = t.file_seconds = seconds;
    return t;
}

wxString CCalculationsDialogBase::FormatTimeCell(double seconds) const
{
    if (!std::isfinite(seconds))
        return wxString();
    const int mode = m_document ? m_document->GetDataModule().GetTimeMode() : TIME_MODE_FILE;
    return STimeColumn{m_time_format, mode, ParameterDecimals(std::max(m_time_parameter, 1)),
                       RowTimeOf(0.0).when.IsValid()}
        .Text(RowTimeOf(seconds));
}

wxString CCalculationsDialogBase::TimeColumnBase() const
{
    const int mode = m_document ? m_document->GetDataModule().GetTimeMode() : TIME_MODE_FILE;
    return STimeColumn{m_time_format, mode, 0, RowTimeOf(0.0).when.IsValid()}.Base();
}

void CCalculationsDialogBase::PlaceRowTimesOnRecording(const CRangeSamples& range)
{
    if (m_time_parameter < 0 || !(range.rate > 0.0))
        return;
    const auto entry = static_cast<size_t>(m_time_parameter);
    for (std::vector<double>& row : m_results)
        if (row.size() > entry && std::isfinite(row[entry]))
            row[entry] = range.SecondsOf(row[entry] * range.rate);
}

void CCalculationsDialogBase::OnUpdateTableColumns()
{
    wxLogDebug("CCalculationsDialogBase::OnUpdateTableColumns entered");
    const int count = ParameterCount(m_parameter_count);
    m_shown_columns = m_calc_data.m_column_mask;
    for (size_t i = static_cast<size_t>(count); i < 256; ++i)
        m_shown_columns.reset(i);
    m_shown_columns.set(0);
    if (!m_results_sheet)
        return;
    const int columns = static_cast<int>(m_shown_columns.count());
    m_results_sheet->CreateTable(1, columns);
    m_results_sheet->SetRowLabelColumnWidth(ScaledPixels(50));
    m_results_sheet->SetColumnWidth(0, ScaledPixels(20));
    m_results_sheet->SetCornerLabel(wxS("*"));
    m_results_sheet->SetColLabel(0, _("Sel"));
    const bool units = static_cast<int>(m_units.size()) >= count;
    if (units)
        m_header_row_count = 1;
    int col = 1;
    for (int i = 1; i < count; ++i)
    {
        if (!m_shown_columns.test(static_cast<size_t>(i)))
            continue;
        m_results_sheet->SetColLabel(col, ColumnLabel(i));
        ++col;
    }
    WriteUnitsRow();
    m_results_sheet->AutoSizeAllColumns();
    m_results_sheet->ForceRefresh();
    wxLogDebug("CCalculationsDialogBase::OnUpdateTableColumns exit");
}

void CCalculationsDialogBase::WriteUnitsRow()
{
    const int count = ParameterCount(m_parameter_count);
    if (!m_results_sheet || m_header_row_count != 1 || static_cast<int>(m_units.size()) < count ||
        m_results_sheet->GetNumberRows() < 1)
        return;
    int col = 1;
    for (int i = 1; i < count; ++i)
        if (m_shown_columns.test(static_cast<size_t>(i)))
            m_results_sheet->SetCellText(0, col++, m_units[static_cast<size_t>(i)]);
}

void CCalculationsDialogBase::SetUnits(std::vector<wxString> units)
{
    m_units = std::move(units);
    WriteUnitsRow();
}

void CCalculationsDialogBase::UpdateResultsTable()
{
    m_table_update_requested = false;
    FillSheet(true);
}

void CCalculationsDialogBase::FillResultsTable()
{
    FillSheet(false);
}

// Both fills: with statistics the six rows under the results, the row names
// and the statistics cells; without, the result rows only. The result rows'
// cells are made when read, from a copy of the values taken here: the sheet
// shows this fill's values until the next.
void CCalculationsDialogBase::FillSheet(bool statistics)
{
    if (!m_results_sheet)
        return;
    CResultsSheet& sheet = *m_results_sheet;
    const int count = ParameterCount(m_parameter_count);
    const int rows = std::clamp(m_row_count, 0, static_cast<int>(m_results.size()));
    m_header_row_count = 0;
    auto ticked = std::make_shared<std::vector<bool>>(static_cast<size_t>(rows));
    for (int j = 0; j < rows; ++j)
        (*ticked)[static_cast<size_t>(j)] = IsRowTicked(j);
    std::vector<SParameterStatistics> stats;
    if (statistics)
        stats = ComputeResultStatistics(m_results, *ticked, count, m_blank_if_minus_one);
    // One parameter's values of the result rows, as the cells' sources keep them.
    const auto column_values = [&](int parameter) {
        auto values = std::make_shared<std::vector<double>>(static_cast<size_t>(rows));
        for (int j = 0; j < rows; ++j)
            (*values)[static_cast<size_t>(j)] = ValueAt(j, parameter);
        return values;
    };

    sheet.BeginBatch();
    // The last fill's sources go before the rows change: their texts are not wanted.
    sheet.DropColumnSources();
    const int units = m_units.empty() ? 0 : 1;
    const int extra = statistics ? STATISTICS_ROWS : 0;
    sheet.SetRowCount(units + rows + extra);
    if (units)
    {
        m_header_row_count = 1;
        sheet.SetRowLabel(0, wxS("units"));
        sheet.SetCellText(0, 0, wxString());
    }
    const int U = m_header_row_count;
    const wxString stat_names[STATISTICS_ROWS] = {wxString(), wxS("#"), _("Mean"), _("SD"), _("Max"), _("Min")};
    for (int k = 0; k < extra; ++k)
    {
        sheet.SetCellText(U + rows + k, 0, stat_names[k]);
        sheet.SetRowLabel(U + rows + k, wxString());
    }

    // The rows' moments, each as the time column shows it (its block found once here).
    const STimeColumn timeColumn{m_time_format, m_document ? m_document->GetDataModule().GetTimeMode() : TIME_MODE_FILE,
                                 ParameterDecimals(std::max(m_time_parameter, 1)), RowTimeOf(0.0).when.IsValid()};
    // Times of day are wider than seconds: a new base sizes the columns again.
    if (m_filled_time_mode != timeColumn.mode && rows > 0)
        m_auto_size_passes = std::max(m_auto_size_passes, 1);
    m_filled_time_mode = timeColumn.mode;
    const auto time_source = [&](int parameter) {
        auto times = std::make_shared<std::vector<SRowTime>>(static_cast<size_t>(rows));
        for (int j = 0; j < rows; ++j)
        {
            // A row without a time keeps its cell blank in every base.
            const double t = ValueAt(j, parameter);
            SRowTime& at = (*times)[static_cast<size_t>(j)];
            if (std::isfinite(t))
                at = RowTimeOf(t);
            else
                at.block_seconds = at.file_seconds = NAN;
        }
        return [times, timeColumn, U](int row) { return timeColumn.Text((*times)[static_cast<size_t>(row - U)]); };
    };
    // The time column says what its times count from.
    const auto name_time_base = [&](int column) {
        if (U > 0)
            sheet.SetCellText(0, column, timeColumn.Base());
        else
            sheet.SetColLabel(column, ColumnLabel(m_time_parameter) + wxS(" (") + timeColumn.Base() + wxS(")"));
    };
    int col = 0;
    // Parameter 1 is the row's time, or a value column of the loop below.
    const int firstValue = m_parameter_one_is_value ? 1 : 2;
    if (firstValue == 2 && m_shown_columns.test(1))
    {
        col = 1;
        if (statistics && static_cast<int>(m_row_names.size()) >= rows)
            for (int j = 0; j < rows; ++j)
                sheet.SetCellText(U + j, 1, m_row_names[static_cast<size_t>(j)]);
        else if (m_time_parameter == 1)
            sheet.SetColumnSource(1, U, rows, time_source(1));
        else
            // A window's own clock (a test's elapsed time), or a value that is no time.
            sheet.SetColumnSource(1, U, rows,
                                  [values = column_values(1), d = ParameterDecimals(1), elapsed = m_time_format == 2,
                                   U](int row) {
                                      const double v = (*values)[static_cast<size_t>(row - U)];
                                      return elapsed && std::isfinite(v) ? ElapsedText(v) : ValueText(v, d, false);
                                  });
        if (m_time_parameter == 1)
            name_time_base(1);
        for (int k = 0; k < extra; ++k)
            sheet.SetCellText(U + rows + k, 1, wxString());
    }
    else if (firstValue == 2 && statistics && static_cast<int>(m_row_names.size()) >= rows)
        for (int j = 0; j < rows; ++j)
            sheet.SetCellText(U + j, 1, m_row_names[static_cast<size_t>(j)]);
    sheet.SetColumnSource(0, U, rows, [ticked, yes = _("Yes"), no = _("No"), U](int row) {
        return (*ticked)[static_cast<size_t>(row - U)] ? yes : no;
    });
    for (int j = 0; j < rows; ++j)
        sheet.SetRowLabel(U + j, wxString::Format(wxS("%d"), j + 1));

    for (int i = firstValue; i < count; ++i)
    {
        if (!m_shown_columns.test(static_cast<size_t>(i)))
            continue;
        ++col;
        const int d = ParameterDecimals(i);
        if (i == m_time_parameter)
        {
            // A moment has no mean: the statistics rows stay empty.
            sheet.SetColumnSource(col, U, rows, time_source(i));
            name_time_base(col);
            for (int k = 0; k < extra; ++k)
                sheet.SetCellText(U + rows + k, col, wxString());
            continue;
        }
        if (IsTextColumn(i))
            sheet.SetColumnSource(col, U, rows, nullptr); // FillTextColumn writes it
        else
        {
            if (rows > 0)
                m_number_format = wxString::Format(wxS("%%.%df"), d);
            const bool blank = i < 256 && m_blank_if_minus_one.test(static_cast<size_t>(i));
            sheet.SetColumnSource(col, U, rows, [values = column_values(i), d, blank, U](int row) {
                return ValueText((*values)[static_cast<size_t>(row - U)], d, blank);
            });
        }
        if (!statistics)
            continue;
        const SParameterStatistics& s = stats[static_cast<size_t>(i)];
        auto stat_text = [d](const std::optional<double>& v) {
            return v ? FormatFixedCLocale(*v, d) : wxString();
        };
        sheet.SetCellText(U + rows, col, wxString());
        sheet.SetCellText(U + rows + 1, col, wxString::Format(wxS("%d"), s.count));
        sheet.SetCellText(U + rows + 2, col, stat_text(s.mean));
        sheet.SetCellText(U + rows + 3, col, stat_text(s.sd));
        sheet.SetCellText(U + rows + 4, col, stat_text(s.max));
        sheet.SetCellText(U + rows + 5, col, stat_text(s.min));
    }
    FillTextColumn(rows, statistics);
    sheet.EndBatch();
    if (m_auto_size_passes > 0)
    {
        --m_auto_size_passes;
        sheet.AutoSizeAllColumns();
    }
    sheet.ForceRefresh();
}

bool CCalculationsDialogBase::IsTextColumn(int parameter) const
{
    for (const auto& text : TEXT_COLUMNS)
        if (text.kind == m_analysis_kind && text.bit == static_cast<size_t>(parameter))
            return true;
    return false;
}

double CCalculationsDialogBase::ValueAt(int row, int parameter) const
{
    if (row < 0 || static_cast<size_t>(row) >= m_results.size())
        return NAN;
    const std::vector<double>& values = m_results[static_cast<size_t>(row)];
    return parameter >= 0 && static_cast<size_t>(parameter) < values.size() ? values[static_cast<size_t>(parameter)]
                                                                              : NAN;
}

void CCalculationsDialogBase::FillTextColumn(int rows, bool statistics)
{
    for (const auto& text : TEXT_COLUMNS)
    {
        if (text.kind != m_analysis_kind || !m_shown_columns.test(text.bit))
            continue;
        // The text parameter's own column: its place among the shown ones.
        int col = 0;
        for (size_t i = 1; i < text.bit; ++i)
            if (m_shown_columns.test(i))
                ++col;
        ++col;
        const int U = m_header_row_count;
        for (int j = 0; j < rows; ++j)
            m_results_sheet->SetCellText(
                U + j, col, static_cast<size_t>(j) < m_row_texts.size() ? m_row_texts[static_cast<size_t>(j)]
                                                                        : wxString());
        if (statistics)
            for (int k = 0; k < STATISTICS_ROWS; ++k)
                m_results_sheet->SetCellText(U + rows + k, col, wxString());
    }
}

void CCalculationsDialogBase::OnTableOptions(wxCommandEvent&)
{
    m_calc_data.m_column_mask.set(COfflineCalcData::TIME_DISPLAY_MODE_BIT, m_time_format != 0);
    COfflineCalculationsOptionsDialog dialog(
        this, m_parameter_titles, ParameterCount(m_parameter_count), m_calc_data.m_column_mask,
        ID_TABLE_OPTIONS_DIALOG, _("Offline Calculations Options Dialog"), wxDefaultPosition,
        wxSize(400, 600), wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxTAB_TRAVERSAL);
    if (dialog.ShowModal() != wxID_OK)
        return;
    m_calc_data.m_column_mask = dialog.GetSettings();
    m_time_format = m_calc_data.m_column_mask.test(COfflineCalcData::TIME_DISPLAY_MODE_BIT) ? 1 : 0;
    OnUpdateTableColumns();
    UpdateResultsTable();
}

wxMenu* CCalculationsDialogBase::BuildTableMenu() const
{
    auto* menu = new wxMenu;
    menu->Append(ID_TABLE_SELECT_ALL, _("Select All"));
    menu->Append(ID_TABLE_AUTOSIZE, _("AutoSize"));
    menu->Append(ID_TABLE_COPY_SELECTION, _("Copy Selection"));
    return menu;
}

void CCalculationsDialogBase::PopupTableMenu()
{
    std::unique_ptr<wxMenu> menu(BuildTableMenu());
    AppResources::PopupMenu(*this, *menu);
}

void CCalculationsDialogBase::OnTableRightClick(wxGridEvent&)
{
    PopupTableMenu();
}

void CCalculationsDialogBase::OnTableLabelLeftDown(wxGridEvent& event)
{
    if (event.GetRow() == -1 && event.GetCol() == -1)
        PopupTableMenu();
    else
        event.Skip(); // a row or column label selects its row or column, as in any sheet
}

void CCalculationsDialogBase::OnTableSelectAll(wxCommandEvent&)
{
    if (m_results_sheet)
        m_results_sheet->SelectAllCells();
}

void CCalculationsDialogBase::OnTableAutoSize(wxCommandEvent&)
{
    // Ten pixels beside the text, which is also what an empty column keeps.
    if (m_results_sheet)
        m_results_sheet->SizeColumnsToText(10);
}

wxString CCalculationsDialogBase::GetSelectionText()
{
    wxString text;
    if (!m_results_sheet)
        return text;
    const std::vector<int> columns = m_results_sheet->GetSelectedColumnsOfFirstBlock();
    if (!columns.empty())
    {
        for (int c : columns)
            text << m_results_sheet->GetColLabel(c) << wxS('\t');
        text << wxS('\n');
    }
    text << CResultsSheet::CellsToText(*m_results_sheet, m_results_sheet->GetSelectedCellList()) << wxS('\n');
    return text;
}

void CCalculationsDialogBase::OnTableCopySelection(wxCommandEvent&)
{
    const wxString text = GetSelectionText();
    PutOnClipboard(&text, nullptr);
}

void CCalculationsDialogBase::OnTableCellSelected(wxGridEvent& event)
{
    event.Skip();
    const int k = event.GetRow() - m_header_row_count;
    if (!m_row_list || k < 0 || static_cast<unsigned>(k) >= m_row_list->GetCount() || k >= m_row_count)
        return;
    m_row_list->SetSelection(k);
    wxCommandEvent select(wxEVT_LISTBOX, ID_ROW_LIST);
    select.SetInt(k);
    select.SetEventObject(m_row_list);
    // The derived window's own response to a chosen row runs, as from the row list.
    OnRowSelected(select);
}

void CCalculationsDialogBase::OnColourTableDoubleClick(wxGridEvent& event)
{
    const int k = event.GetRow();
    if (k < 0 || static_cast<size_t>(k) >= m_colour_sheet_colours.size())
        return;
    wxColour& colour = m_colour_sheet_colours[static_cast<size_t>(k)];
    colour = AppResources::ChooseColour(this, colour);
    if (m_colour_sheet)
        m_colour_sheet->SetCellBackground(k, 1, colour);
    m_graph_update_requested = true;
    SaveParameterData();
}
