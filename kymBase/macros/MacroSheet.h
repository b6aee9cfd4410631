#pragma once
// A spreadsheet that macros read: the rows of a CSV file of the macro folder,
// a current row, and a shuffled order for random rows without repetition.
#include <wx/colour.h>
#include <wx/string.h>

#include <cstdint>
#include <vector>

// What a Text step shows: the text, its font and its colours.
struct MacroTextStyle
{
    wxString text;
    float pointSize = -1;   // -1: the default size
    bool italic = false;
    int weight = 400;
    double angle = 0;
    wxString textColour;
    wxString background;
};

class CMacroSheet
{
public:
    // Files larger than this are not read (a sheet is a short table).
    static constexpr size_t MAX_FILE_BYTES = 16u << 20;

    // Replaces the rows with those of the file; false (and no rows) when it
    // cannot be read. The text is decoded by its byte-order mark, else as
    // UTF-8, else in the local code page.
    bool ReadFile(const wxString& path);
    // Replaces the rows with those of the text, one row per line that has a cell.
    void ReadText(const wxString& text);

    bool HasCurrentRow() const { return m_currentRow >= 0 && m_currentRow < m_rowCount; }
    // The cell of the current row; empty when there is no such row or cell.
    wxString GetMacroSheetCellText(int column) const;
    // The colour named in the cell; white when there is no such row or cell,
    // invalid when the text names no colour.
    wxColour GetMacroSheetCellColour(int column) const;
    std::vector<wxString> GetMacroSheetRow() const;
    // The next row of a shuffled order: every row once before any comes again.
    void PickRandomSheetRow();
    // Text, size, style, angle and colours from the current row.
    void GetMacroTextStyle(MacroTextStyle& style) const;

    wxString m_name;
    int32_t m_currentRow = 0;
    int32_t m_rowCount = 0;
    std::vector<std::vector<wxString>> m_rows;
    std::vector<int32_t> m_randomOrder;
    int32_t m_randomPos = -1;
};
