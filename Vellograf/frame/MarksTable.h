#pragma once
// The cells of the marks list, made as the grid asks for them: a list of
// 100 000 marks keeps no 800 000 cell strings, only the rows on the screen
// are ever formatted. A text typed into a cell stays in that cell until the
// table is next rewritten (Reset), as in a plain sheet, whatever the column.
#include <wx/grid.h>

#include <functional>
#include <map>
#include <utility>
#include <vector>

class CMarksTable : public wxGridTableBase
{
public:
    // The text of a cell that holds no typed text.
    using CellText = std::function<wxString(int row, int col)>;

    CMarksTable(int cols, CellText text, int boolColumn);

    // The table has `rows` rows afresh: every typed text goes, and the grid
    // (when attached) learns of the new row count and repaints.
    void Reset(int rows);

    int GetNumberRows() override { return m_rows; }
    int GetNumberCols() override { return m_cols; }
    bool IsEmptyCell(int, int) override { return false; }
    wxString GetValue(int row, int col) override;
    void SetValue(int row, int col, const wxString& value) override;
    // The check-box column is a boolean: "0" is off, any other text on.
    bool CanGetValueAs(int row, int col, const wxString& typeName) override;
    bool CanSetValueAs(int row, int col, const wxString& typeName) override;
    bool GetValueAsBool(int row, int col) override;
    void SetValueAsBool(int row, int col, bool value) override;
    wxString GetTypeName(int row, int col) override;

    bool DeleteRows(size_t pos, size_t numRows) override;
    bool AppendRows(size_t numRows) override;

    wxString GetColLabelValue(int col) override;
    void SetColLabelValue(int col, const wxString& label) override;
    wxString GetCornerLabelValue() const override { return m_corner; }
    void SetCornerLabelValue(const wxString& label) override { m_corner = label; }

private:
    // Tells the attached grid that rows came or went.
    void NotifyRows(int before);

    int m_rows = 0;
    int m_cols = 0;
    int m_bool_column = -1;
    CellText m_text;
    std::map<std::pair<int, int>, wxString> m_typed;
    std::vector<wxString> m_col_labels;
    wxString m_corner;
};
