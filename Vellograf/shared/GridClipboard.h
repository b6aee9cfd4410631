#pragma once
// Copy and paste of a grid's cells through the clipboard as tab-separated text:
// rows end with "\n", columns are separated by tabs, cell texts go as they
// stand (the tables write their numbers in the C locale, so they stay so).
//
// GUI thread only, like every toolkit window.
#include <wx/gdicmn.h>
#include <wx/grid.h>
#include <wx/string.h>

// The cells a copy takes: the bounding block of the selection, else the cursor
// cell; an empty rectangle when the grid has neither. Columns as x and width,
// rows as y and height.
wxRect GridCopyBlock(const wxGrid& grid);
// The block's cell texts, tab-separated, each row ending with "\n".
wxString GridBlockText(const wxGrid& grid, const wxRect& block);
// Puts the text on the clipboard; false when the clipboard cannot be opened.
bool PutTextOnClipboard(const wxString& text);
// The clipboard's text; false when it holds none or cannot be opened.
bool GetTextFromClipboard(wxString& text);

// Copies the cells of GridCopyBlock (an open cell editor's text first becomes
// its cell's value). False when there is no cell to copy or the clipboard
// cannot be opened.
bool CopyGridCells(wxGrid& grid);
// Where a paste begins: the top-left cell of the selection, else the cursor cell;
// (-1, -1) when the grid has neither.
wxGridCellCoords GridPasteOrigin(const wxGrid& grid);
// Writes tab-separated text (lines ended by CR LF, LF or CR) into the cells from
// (row, col) on; what falls outside the table is dropped and read-only cells keep
// their text. Returns the number of cells written.
int PasteGridText(wxGrid& grid, const wxString& text, int row, int col);
// Pastes the clipboard's text at GridPasteOrigin; -1 when there is no text or no
// cell to paste at, else the number of cells written.
int PasteGridCells(wxGrid& grid);
