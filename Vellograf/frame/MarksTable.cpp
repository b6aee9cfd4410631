/*
 * Answers the grid's requests for cell text, looking first among the typed texts and then asking
 * the callback given to the constructor. Changes to the row count update m_rows first and then
 * send the attached grid a table message, so that the grid's own count keeps in step. With no grid
 * attached the table still changes and just sends nothing.
 */
#include "frame/MarksTable.h"

CMarksTable::CMarksTable(int cols, CellText text, int boolColumn)
    : m_cols(cols), m_bool_column(boolColumn), m_text(std::move(text)), m_col_labels(static_cast<size_t>(cols))
{
}

// Must run after m_rows has its new value, since the change is the difference from `before`. Going
// from 5 to 8 rows reports 3 appended; going from 8 to 5 reports 3 deleted at position 5, so the
// loss is always at the end.
void CMarksTable::NotifyRows(int before)
{
    wxGrid* grid = GetView();
    if (grid == nullptr || before == m_rows)
        return;
    if (m_rows > before)
    {
        wxGridTableMessage message(this, wxGRIDTABLE_NOTIFY_ROWS_APPENDED, m_rows - before);
        grid->ProcessTableMessage(message);
    }
    else
    {
        wxGridTableMessage message(this, wxGRIDTABLE_NOTIFY_ROWS_DELETED, m_rows, before - m_rows);
        grid->ProcessTableMessage(message);
    }
}

void CMarksTable::Reset(int rows)
{
    const int before = m_rows;
    m_rows = rows < 0 ? 0 : rows;
    m_typed.clear();
    NotifyRows(before);
    // An unchanged row count sends no message, so this repaint is what brings the new texts to the
    // screen.
    if (wxGrid* grid = GetView())
        grid->ForceRefresh();
}

wxString CMarksTable::GetValue(int row, int col)
{
    if (row < 0 || row >= m_rows || col < 0 || col >= m_cols)
        return wxString();
    const auto typed = m_typed.find({row, col});
    if (typed != m_typed.end())
        return typed->second;
    return m_text ? m_text(row, col) : wxString();
}

void CMarksTable::SetValue(int row, int col, const wxString& value)
{
    if (row >= 0 && row < m_rows && col >= 0 && col < m_cols)
        m_typed[{row, col}] = value;
}

bool CMarksTable::CanGetValueAs(int, int col, const wxString& typeName)
{
    return typeName == wxGRID_VALUE_STRING || (col == m_bool_column && typeName == wxGRID_VALUE_BOOL);
}

bool CMarksTable::CanSetValueAs(int row, int col, const wxString& typeName)
{
    return CanGetValueAs(row, col, typeName);
}

bool CMarksTable::GetValueAsBool(int row, int col)
{
    // An out-of-range cell reads as an empty text, which is not "0" and so counts as on.
    return GetValue(row, col) != wxT("0");
}

void CMarksTable::SetValueAsBool(int row, int col, bool value)
{
    SetValue(row, col, value ? wxT("1") : wxT("0"));
}

wxString CMarksTable::GetTypeName(int, int col)
{
    return col == m_bool_column ? wxString(wxGRID_VALUE_BOOL) : wxString(wxGRID_VALUE_STRING);
}

bool CMarksTable::DeleteRows(size_t pos, size_t numRows)
{
    if (pos >= static_cast<size_t>(m_rows))
        return false;
    const int before = m_rows;
    // Clamped to the rows that exist: with 10 rows, deleting 5 from position 8 removes 2.
    const size_t removed = std::min(numRows, static_cast<size_t>(m_rows) - pos);
    m_rows -= static_cast<int>(removed);
    // Typed texts below the removed rows move up with their rows.
    std::map<std::pair<int, int>, wxString> kept;
    // With pos 2 and 3 rows removed, a text typed in row 6 moves to row 3, and those in rows 2 to
    // 4 are dropped.
    for (auto& [cell, text] : m_typed)
    {
        const auto row = static_cast<size_t>(cell.first);
        if (row < pos)
            kept.emplace(cell, std::move(text));
        else if (row >= pos + removed)
            kept.emplace(std::pair{cell.first - static_cast<int>(removed), cell.second}, std::move(text));
    }
    m_typed = std::move(kept);
    // NotifyRows can't serve here, because it reports rows lost at the end and these may go from
    // the middle.
    if (wxGrid* grid = GetView())
    {
        wxGridTableMessage message(this, wxGRIDTABLE_NOTIFY_ROWS_DELETED, static_cast<int>(pos),
                                   before - m_rows);
        grid->ProcessTableMessage(message);
    }
    return true;
}

bool CMarksTable::AppendRows(size_t numRows)
{
    const int before = m_rows;
    m_rows += static_cast<int>(numRows);
    NotifyRows(before);
    return true;
}

wxString CMarksTable::GetColLabelValue(int col)
{
    return col >= 0 && col < m_cols ? m_col_labels[static_cast<size_t>(col)] : wxString();
}

void CMarksTable::SetColLabelValue(int col, const wxString& label)
{
    if (col >= 0 && col < m_cols)
        m_col_labels[static_cast<size_t>(col)] = label;
}
