#pragma once
// The spreadsheet every analysis window shows its results in (and the PV-loop
// colour table): a wxGrid with a string table of its own, seen through the few
// operations the analysis windows use. The texts are exactly what the user sees;
// copies and exports read them back from here.
//
// A column of thousands of results need not be written cell by cell: a source
// gives the text of each of its rows when the cell is read (painted, measured,
// copied), so a fill costs what is on the screen.
#include <wx/grid.h>

#include <functional>
#include <vector>

class CResultsSheet : public wxGrid
{
public:
    // Tables up to this many rows are measured whole when auto-sized; longer
    // ones by their first and last rows.
    static constexpr int AUTOSIZE_ALL_ROWS = 500;
    static constexpr int AUTOSIZE_HEAD_ROWS = 300;
    static constexpr int AUTOSIZE_TAIL_ROWS = 20;
    static constexpr int CELL_MARGIN = 6;

    CResultsSheet(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize, long style = wxWANTS_CHARS,
                  const wxString& name = wxS("wxSheet"));

    // A fresh table: every cell and label empty.
    void CreateTable(int rows, int cols);
    // Rows are added or removed at the end; surviving cells keep their texts.
    // Removing rows (or a fresh table) clears the selection.
    void SetRowCount(int rows);
    int GetRowCount() const { return GetNumberRows(); }
    int GetColCount() const { return GetNumberCols(); }

    // The text of rows [first, first + count) of column `col` comes from
    // `source` (given the row) whenever such a cell is read; it must give the same
    // text for a row each time. Writing one of those cells, or adding or removing
    // rows or columns, first writes the whole source's texts into the cells.
    using CellSource = std::function<wxString(int row)>;
    void SetColumnSource(int col, int first, int count, CellSource source);
    // Every source dropped without writing its texts: those cells read empty.
    void DropColumnSources();

    // Cells and labels out of range are ignored (reads give an empty text).
    void SetCellText(int row, int col, const wxString& text);
    wxString GetCellText(int row, int col) const;
    void SetRowLabel(int row, const wxString& text);
    wxString GetRowLabel(int row) const;
    void SetColLabel(int col, const wxString& text);
    wxString GetColLabel(int col) const;
    void SetCornerLabel(const wxString& text) { SetCornerLabelValue(text); }
    wxString GetCornerLabel() const { return GetCornerLabelValue(); }
    void SetColumnWidth(int col, int width);
    void SetRowLabelColumnWidth(int width) { SetRowLabelSize(width); }
    // Every column as wide as its widest text (and that becomes its minimum).
    void AutoSizeAllColumns();
    // Every column as wide as its widest text (label or cell) plus `margin`
    // pixels, kept as its minimum; long tables measured as AutoSizeAllColumns does.
    void SizeColumnsToText(int margin);
    void SelectAllCells() { SelectAll(); }
    void SetCellBackground(int row, int col, const wxColour& colour);

    // The selected cells as (row, column), sorted by row then column; the
    // cell at the grid cursor when nothing is selected.
    std::vector<wxGridCellCoords> GetSelectedCellList() const;
    // Tab-separated text of the cells: one line per row step (rows between
    // without a cell give an empty line), tabs counted from the leftmost
    // selected column, no line end after the last row.
    static wxString CellsToText(const CResultsSheet& sheet, const std::vector<wxGridCellCoords>& cells);
    // The columns of the first selected block, left to right.
    std::vector<int> GetSelectedColumnsOfFirstBlock() const;

private:
    class CTable;
    CTable* m_sheet_table = nullptr; // owned by the grid
};
