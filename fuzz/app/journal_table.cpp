// The journal's table file ("jrnl_table.txt" of a document), then its rows as
// the table pastes and copies them.
#include "FuzzSupport.h"

#include "shared/JournalTableText.h"

#include <string>

namespace
{
// What a table shows: trailing empty cells and rows are not told apart from
// none (the file writes an empty table as one line end, a row of one empty
// value as an empty line), and a byte-order mark at the file's start is not
// text.
journal_text::Block ShownTable(journal_text::Block block)
{
    if (!block.empty() && !block[0].empty() && block[0][0].StartsWith(wxString(wxUniChar(0xFEFF))))
        block[0][0].Remove(0, 1);
    for (journal_text::Row& row : block)
        while (!row.empty() && row.back().empty())
            row.pop_back();
    while (!block.empty() && block.back().empty())
        block.pop_back();
    return block;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vgf::fuzz::Init();
    {
        const journal_text::Block block =
            journal_text::ParseTableFile(std::string(reinterpret_cast<const char*>(data), size));
        const wxString text = journal_text::CellsToText(block, wxT('\t'));
        journal_text::TextToCells(text, wxT('\t'));
        journal_text::CellsToCsv(block);
        if (ShownTable(journal_text::ParseTableFile(journal_text::TableFileBytes(block))) != ShownTable(block))
            vgf::fuzz::Fail("the journal table does not read back as written");
    }
    vgf::fuzz::AfterCall();
    return 0;
}
