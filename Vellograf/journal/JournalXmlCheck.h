#pragma once
// The journal's rich-text XML comes with documents from elsewhere; the
// toolkit's reader trusts it. A table's row and column counts size its cell
// array before any cell is read (rows="2147483647" took 22 GB and the
// process), cells fewer than rows times columns are later indexed as if
// present, and a picture's header sizes its pixels. This looks at those before
// the toolkit reads the file.
#include <wx/string.h>

#include <string>

namespace journal_xml
{
// Deepest nesting of elements taken (the toolkit reads and frees them recursively).
constexpr int MAX_DEPTH = 128;
// Most rows, columns and cells of one table.
constexpr long MAX_TABLE_SIDE = 1000;
constexpr long MAX_TABLE_CELLS = 100000;
// Most pixels of one picture along a side and in all.
constexpr unsigned long MAX_IMAGE_SIDE = 16384;
constexpr unsigned long long MAX_IMAGE_PIXELS = 64ull << 20;

// True when the toolkit may read `bytes`; false with `error` naming the fault
// (the element and what is wrong with it).
bool CheckJournalXml(const std::string& bytes, wxString& error);
} // namespace journal_xml
