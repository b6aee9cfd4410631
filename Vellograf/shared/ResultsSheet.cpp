/*
 * Keeps the results grid's texts in a string table that can also compute a column's cells on
 * demand. Reads and writes through the sheet end in the table's GetValue and SetValue, which check
 * for a source covering the cell before turning to the stored strings. A source is tied to row and
 * column numbers, so a change of the table's shape first turns the sources into stored text.
 * CreateTable drops them beforehand, since nothing of the old content is kept. Copying takes the
 * cells from GetSelectedCellList, whose order CellsToText relies on.
 */
#include "shared/ResultsSheet.h"

#include <wx/dcclient.h>

#include <algorithm>
#include <set>
#include <utility>

// The grid's string table with the columns' sources over it.
class CResultsSheet::CTable : public wxGridStringTable
{
public:
    CTable(int rows, int cols) : wxGridStringTable(rows, cols) {}

    // Replaces the column's source. The old one is written out first, so its rows outside the new
    // range keep their texts. An empty function or a count of 0 leaves the column without a
    // source.
    void SetSource(int col, int first, int count, CellSource source)
    {
        if (col < 0 || col >= GetNumberCols())
            return;
        first = std::clamp(first, 0, GetNumberRows());
        // Cuts the range at the table's end: with 10 rows, first 8 and count 5 become rows 8 and
        // 9.
        count = std::clamp(count, 0, GetNumberRows() - first);
        if (m_sources.size() <= static_cast<size_t>(col))
            m_sources.resize(static_cast<size_t>(col) + 1);
        // What the cells held before is not seen again.
        WriteOut(col);
        // Blanks the stored strings beneath the source; this is why the cells read empty once
        // DropSources removes it.
        for (int r = first; r < first + count; ++r)
            wxGridStringTable::SetValue(r, col, wxString());
        if (source && count > 0)
            m_sources[static_cast<size_t>(col)] = {first, count, std::move(source)};
    }
    void DropSources() { m_sources.clear(); }

    wxString GetValue(int row, int col) override
    {
        if (const SSource* source = SourceOf(row, col))
            return source->text(row);
        return wxGridStringTable::GetValue(row, col);
    }
    // Must agree with GetValue: the stored string beneath a source is blank, so the base class's
    // answer would call a filled cell empty.
    bool IsEmptyCell(int row, int col) override
    {
        if (const SSource* source = SourceOf(row, col))
            return source->text(row).empty();
        return wxGridStringTable::IsEmptyCell(row, col);
    }
    void SetValue(int row, int col, const wxString& text) override
    {
        // A source hides the stored string, so a text written beneath it would never be read.
        // Writing out the column first also keeps the other rows' texts.
        if (SourceOf(row, col) != nullptr)
            WriteOut(col);
        wxGridStringTable::SetValue(row, col, text);
    }
    void Clear() override
    {
        m_sources.clear();
        wxGridStringTable::Clear();
    }
    // In these six overrides the write-out comes before the base call, while row and column
    // numbers still mean what the sources were given.
    bool InsertRows(size_t pos, size_t n) override { WriteOutAll(); return wxGridStringTable::InsertRows(pos, n); }
    bool AppendRows(size_t n) override { WriteOutAll(); return wxGridStringTable::AppendRows(n); }
    bool DeleteRows(size_t pos, size_t n) override { WriteOutAll(); return wxGridStringTable::DeleteRows(pos, n); }
    bool InsertCols(size_t pos, size_t n) override { WriteOutAll(); return wxGridStringTable::InsertCols(pos, n); }
    bool AppendCols(size_t n) override { WriteOutAll(); return wxGridStringTable::AppendCols(n); }
    bool DeleteCols(size_t pos, size_t n) override { WriteOutAll(); return wxGridStringTable::DeleteCols(pos, n); }

private:
    // Covers rows first to first + count - 1. An empty `text` marks a column without a source.
    struct SSource
    {
        int first = 0;
        int count = 0;
        CellSource text;
    };

    // Returns null where the stored string counts. The pointer leads into m_sources, so it must
    // not be used after that vector changes.
    const SSource* SourceOf(int row, int col) const
    {
        if (col < 0 || static_cast<size_t>(col) >= m_sources.size())
            return nullptr;
        const SSource& source = m_sources[static_cast<size_t>(col)];
        return source.text && row >= source.first && row < source.first + source.count ? &source : nullptr;
    }
    // The source's texts become the column's cells.
    void WriteOut(int col)
    {
        if (col < 0 || static_cast<size_t>(col) >= m_sources.size())
            return;
        SSource source = std::move(m_sources[static_cast<size_t>(col)]);
        // A moved-from std::function has no specified state, so the entry is reset explicitly;
        // SourceOf then finds no source here.
        m_sources[static_cast<size_t>(col)] = SSource();
        if (source.text)
            for (int r = source.first; r < source.first + source.count; ++r)
                wxGridStringTable::SetValue(r, col, source.text(r));
    }
    void WriteOutAll()
    {
        for (size_t c = 0; c < m_sources.size(); ++c)
            WriteOut(static_cast<int>(c));
        m_sources.clear();
    }

    std::vector<SSource> m_sources; // by column; empty where none
};

CResultsSheet::CResultsSheet(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                             const wxString& name)
    : wxGrid(parent, id, pos, size, style, name)
{
    // The grid deletes the table, and m_sheet_table is a second pointer to the same object.
    // Setting another table on the grid would leave that pointer dangling.
    m_sheet_table = new CTable(1, 1);
    SetTable(m_sheet_table, true, wxGridSelectCells);
    // Stops typing by the user only; SetCellText still writes.
    EnableEditing(false);
    SetDefaultCellOverflow(false);
}

void CResultsSheet::SetColumnSource(int col, int first, int count, CellSource source)
{
    m_sheet_table->SetSource(col, first, count, std::move(source));
}

void CResultsSheet::DropColumnSources()
{
    m_sheet_table->DropSources();
}

void CResultsSheet::CreateTable(int rows, int cols)
{
    rows = std::max(rows, 0);
    cols = std::max(cols, 0);
    // Must precede the deletions: DeleteRows would otherwise have each source compute all its
    // texts just to throw them away.
    m_sheet_table->DropSources();
    BeginBatch();
    // The toolkit keeps a selection's blocks over rows that go, and its next
    // change of the selection repaints them: an invalid row index.
    ClearSelection();
    if (GetNumberRows() > 0)
        DeleteRows(0, GetNumberRows());
    if (GetNumberCols() > 0)
        DeleteCols(0, GetNumberCols());
    AppendCols(cols);
    AppendRows(rows);
    // Without a label of their own, columns show letters and rows show numbers, so empty ones are
    // set explicitly.
    for (int c = 0; c < cols; ++c)
        wxGrid::SetColLabelValue(c, wxString());
    for (int r = 0; r < rows; ++r)
        wxGrid::SetRowLabelValue(r, wxString());
    EndBatch();
}

// Both directions pass through the table's overrides, so existing sources become stored text.
// Going from 10 rows to 12 blanks the labels of rows 10 and 11; going from 12 to 10 deletes 2 rows
// from row 10 on.
void CResultsSheet::SetRowCount(int rows)
{
    rows = std::max(rows, 0);
    const int now = GetNumberRows();
    if (rows > now)
    {
        AppendRows(rows - now);
        for (int r = now; r < rows; ++r)
            wxGrid::SetRowLabelValue(r, wxString());
    }
    else if (rows < now)
    {
        // As in CreateTable: no selection may outlive its rows.
        ClearSelection();
        DeleteRows(rows, now - rows);
    }
}

void CResultsSheet::SetCellText(int row, int col, const wxString& text)
{
    if (row >= 0 && col >= 0 && row < GetNumberRows() && col < GetNumberCols())
        SetCellValue(row, col, text);
}

wxString CResultsSheet::GetCellText(int row, int col) const
{
    if (row >= 0 && col >= 0 && row < GetNumberRows() && col < GetNumberCols())
        return GetCellValue(row, col);
    return wxString();
}

void CResultsSheet::SetRowLabel(int row, const wxString& text)
{
    if (row >= 0 && row < GetNumberRows())
        SetRowLabelValue(row, text);
}

wxString CResultsSheet::GetRowLabel(int row) const
{
    return row >= 0 && row < GetNumberRows() ? GetRowLabelValue(row) : wxString();
}

void CResultsSheet::SetColLabel(int col, const wxString& text)
{
    if (col >= 0 && col < GetNumberCols())
        SetColLabelValue(col, text);
}

wxString CResultsSheet::GetColLabel(int col) const
{
    return col >= 0 && col < GetNumberCols() ? GetColLabelValue(col) : wxString();
}

void CResultsSheet::SetColumnWidth(int col, int width)
{
    if (col >= 0 && col < GetNumberCols())
        SetColSize(col, width);
}

void CResultsSheet::AutoSizeAllColumns()
{
    const int rows = GetNumberRows();
    if (rows <= AUTOSIZE_ALL_ROWS)
    {
        AutoSizeColumns(true);
        return;
    }
    // The margin is 12 pixels, CELL_MARGIN on either side of the text.
    SizeColumnsToText(2 * CELL_MARGIN);
}

void CResultsSheet::SizeColumnsToText(int margin)
{
    const int rows = GetNumberRows();
    // Measuring every cell of an hour of beats takes most of a second; the
    // first rows and the statistics rows at the end give the widths.
    const bool whole = rows <= AUTOSIZE_ALL_ROWS;
    // Labels and cells are drawn in different windows and fonts, so each gets its own device
    // context for measuring.
    wxClientDC dc(GetGridWindow());
    dc.SetFont(GetDefaultCellFont());
    wxClientDC label_dc(GetGridColLabelWindow());
    label_dc.SetFont(GetLabelFont());
    BeginBatch();
    for (int c = 0; c < GetNumberCols(); ++c)
    {
        int width = label_dc.GetTextExtent(GetColLabelValue(c)).x;
        auto measure = [&](int r) { width = std::max(width, dc.GetTextExtent(GetCellValue(r, c)).x); };
        for (int r = 0; r < (whole ? rows : AUTOSIZE_HEAD_ROWS); ++r)
            measure(r);
        // With 1000 rows this measures 980 to 999 after 0 to 299, so 320 cells per column. The
        // lower bound keeps head rows from being measured twice should the constants change.
        if (!whole)
            for (int r = std::max(rows - AUTOSIZE_TAIL_ROWS, AUTOSIZE_HEAD_ROWS); r < rows; ++r)
                measure(r);
        width += margin;
        // The minimum keeps the user from dragging the column narrower than its text.
        SetColMinimalWidth(c, width);
        SetColSize(c, width);
    }
    EndBatch();
}

void CResultsSheet::SetCellBackground(int row, int col, const wxColour& colour)
{
    if (row >= 0 && col >= 0 && row < GetNumberRows() && col < GetNumberCols())
    {
        SetCellBackgroundColour(row, col, colour);
        RefreshRect(CellToRect(row, col));
    }
}

std::vector<wxGridCellCoords> CResultsSheet::GetSelectedCellList() const
{
    // The set sorts by row, then column, and drops cells that several blocks share.
    std::set<std::pair<int, int>> cells;
    const int rows = GetNumberRows();
    const int cols = GetNumberCols();
    for (const wxGridBlockCoords& block : GetSelectedBlocks())
    {
        for (int r = std::max(block.GetTopRow(), 0); r <= std::min(block.GetBottomRow(), rows - 1); ++r)
            for (int c = std::max(block.GetLeftCol(), 0); c <= std::min(block.GetRightCol(), cols - 1); ++c)
                cells.emplace(r, c);
    }
    // The cursor is at -1 in a table without cells, hence the range checks.
    if (cells.empty() && GetGridCursorRow() >= 0 && GetGridCursorCol() >= 0 && GetGridCursorRow() < rows &&
        GetGridCursorCol() < cols)
        cells.emplace(GetGridCursorRow(), GetGridCursorCol());
    std::vector<wxGridCellCoords> out;
    out.reserve(cells.size());
    for (const auto& [r, c] : cells)
        out.emplace_back(r, c);
    return out;
}

// The cells must be sorted by row, then column, because the differences become unsigned repeat
// counts. Cells (2,1), (2,3) and (4,2) have leftmost column 1: the first text, two tabs, the
// second text, two line ends, one tab, the third text.
wxString CResultsSheet::CellsToText(const CResultsSheet& sheet, const std::vector<wxGridCellCoords>& cells)
{
    wxString text;
    if (cells.empty())
        return text;
    int left = cells.front().GetCol();
    for (const auto& cell : cells)
        left = std::min(left, cell.GetCol());
    int row = cells.front().GetRow();
    int col = left;
    for (const auto& cell : cells)
    {
        if (cell.GetRow() != row)
        {
            text.Append(wxS('\n'), static_cast<size_t>(cell.GetRow() - row));
            row = cell.GetRow();
            col = left;
        }
        text.Append(wxS('\t'), static_cast<size_t>(cell.GetCol() - col));
        col = cell.GetCol();
        text << sheet.GetCellText(cell.GetRow(), cell.GetCol());
    }
    return text;
}

std::vector<int> CResultsSheet::GetSelectedColumnsOfFirstBlock() const
{
    std::vector<int> cols;
    const wxGridBlocks blocks = GetSelectedBlocks();
    auto it = blocks.begin();
    if (it == blocks.end())
        return cols;
    const wxGridBlockCoords block = *it;
    for (int c = std::max(block.GetLeftCol(), 0); c <= std::min(block.GetRightCol(), GetNumberCols() - 1); ++c)
        cols.push_back(c);
    return cols;
}
