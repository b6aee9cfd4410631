#pragma once
// The journal table's text forms: value lines split into cells (the form the
// analysis windows and the clipboard use), cells joined back into lines, and
// the table file, whose values may hold the separator and are quoted then.
#include <wx/string.h>

#include <vector>

namespace journal_text
{
using Row = std::vector<wxString>;
using Block = std::vector<Row>;

// The column separator of incoming value lines for the display settings'
// separator choice: 0 blank, 1 tab, 2 comma, 3 semicolon, 4 colon (tab for
// any other choice).
wxChar SeparatorForChoice(int choice);

// CR LF, LF or CR end a line and the separator ends a field; every field a
// separator or a line end closes is a cell, empty ones too; the field pending
// at the end of the text is a cell only when it is not empty. An empty text
// gives no rows.
Block TextToCells(const wxString& text, wxChar separator);

// Rows joined by "\n", values within a row by the separator; nothing after the
// last value of a row or after the last row.
wxString CellsToText(const Block& block, wxChar separator);

// One line of the table file per row, values joined by ","; a value holding a
// comma, a double quote, a line break or a blank at either end is quoted (""
// for a quote inside), so that "1,5" written in a comma-decimal locale comes
// back as one value. Each line ends with CR LF; an empty table is one line end.
std::string TableFileBytes(const Block& block);

// The rows of a table file: CR LF, LF or CR end a line, "," ends a field,
// quoted fields as written above (a field that does not begin with a quote
// is taken as it stands). An empty line is a row with no cells; the end of the
// file adds no row. `bytes` is UTF-8 (a byte-order mark is skipped), or Latin-1
// when it is not valid UTF-8.
Block ParseTableFile(const std::string& bytes);

// Comma-separated export: values joined by ", ", quoted as in the table file.
// Rows joined by "\n".
wxString CellsToCsv(const Block& block);
}
