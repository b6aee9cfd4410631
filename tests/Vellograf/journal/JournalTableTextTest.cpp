// The journal table's text forms, with the expected cells and bytes worked out
// by hand from the lines' characters.
#include "shared/JournalTableText.h"

#include <gtest/gtest.h>

namespace JournalTableTextTestFile
{
using journal_text::Block;

TEST(JournalTableText, ValueLinesSplitIntoCells)
{
    struct SCase
    {
        const char* name;
        wxString text;
        wxChar separator;
        Block cells;
    };
    const SCase cases[] = {
        {"two lines, the last ending with a line feed", "1\t2\n3\t4\n", wxT('\t'), {{"1", "2"}, {"3", "4"}}},
        {"CR LF and a lone CR end lines too", "a,b\r\nc\rd", wxT(','), {{"a", "b"}, {"c"}, {"d"}}},
        {"a trailing separator closes the last field only", "x;y;", wxT(';'), {{"x", "y"}}},
        {"empty fields between separators are cells", "::z", wxT(':'), {{"", "", "z"}}},
        {"an empty line is a row with one empty cell", "p\n\nq", wxT(' '), {{"p"}, {""}, {"q"}}},
        {"an empty text is no block", "", wxT('\t'), {}},
        {"a decimal comma is no tab", "1,5\t2,25", wxT('\t'), {{"1,5", "2,25"}}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(journal_text::TextToCells(c.text, c.separator), c.cells);
    }
    EXPECT_EQ(journal_text::CellsToText({{"a", "", "c"}, {"", "", ""}}, wxT('\t')), "a\t\tc\n\t\t");
    EXPECT_EQ(journal_text::SeparatorForChoice(2), wxT(','));
    EXPECT_EQ(journal_text::SeparatorForChoice(9), wxT('\t'));
}

TEST(JournalTableText, TableFileBytesAndBack)
{
    struct SCase
    {
        const char* name;
        Block cells;
        std::string bytes;
    };
    const SCase cases[] = {
        {"one value in a 2 x 3 table", {{"v", "", ""}, {"", "", ""}}, "v,,\r\n,,\r\n"},
        {"an empty table is one line end", {}, "\r\n"},
        {"decimal commas are quoted", {{"1,5", "-0,25", "7"}}, "\"1,5\",\"-0,25\",7\r\n"},
        {"a quote inside a value is doubled", {{"say \"hi\"", "x"}}, "\"say \"\"hi\"\"\",x\r\n"},
        {"a line break stays inside its value", {{"two\nlines", "y"}}, "\"two\nlines\",y\r\n"},
        {"blanks at the ends are kept by quotes", {{" V1 = 2", "mV "}}, "\" V1 = 2\",\"mV \"\r\n"},
        {"UTF-8 text", {{L"\u00B5V"}}, "\xC2\xB5V\r\n"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Block& cells = c.cells;
        EXPECT_EQ(journal_text::TableFileBytes(cells), c.bytes);
        const Block back = journal_text::ParseTableFile(c.bytes);
        // An empty table comes back as one empty row.
        EXPECT_EQ(back, cells.empty() ? Block{{}} : cells);
    }
    // Files from elsewhere: LF alone, a byte-order mark, Latin-1 bytes.
    EXPECT_EQ(journal_text::ParseTableFile("a,b\nc\n"), (Block{{"a", "b"}, {"c"}}));
    EXPECT_EQ(journal_text::ParseTableFile("\xEF\xBB\xBFz,1\r\n"), (Block{{"z", "1"}}));
    EXPECT_EQ(journal_text::ParseTableFile("\xB5V\r\n"), (Block{{wxString::FromUTF8("\xC2\xB5V")}}));
    EXPECT_TRUE(journal_text::ParseTableFile("").empty());
}

TEST(JournalTableText, CommaSeparatedExport)
{
    EXPECT_EQ(journal_text::CellsToCsv({{"a", "b"}}), "a, b");
    EXPECT_EQ(journal_text::CellsToCsv({{"1,5", "x"}, {"", "2"}}), "\"1,5\", x\n, 2");
}
}   // namespace JournalTableTextTestFile
