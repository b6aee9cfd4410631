// Macro spreadsheets: cells of CSV lines, cell texts and colours, random rows
// without repetition, the text style of a row, and files of no known encoding.
#include "macros/MacroSheet.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace MacroSheetTestFile
{

// Five lines give four rows, because the blank line adds none. An empty cell between two filled
// ones is kept, while the empty cells that end a row are dropped, so "a,b," and "a,b,," both give
// two cells. A lone comma still leaves one empty cell.
TEST(MacroSheet, CellsOfCsvLines)
{
    CMacroSheet sheet;
    sheet.ReadText(wxT("a,,c\r\na,b,\r\n\r\na,b,,\r\n,\r\n"));
    // An assertion that stops the test, because the lines below index m_rows and a shorter table
    // would be read past its end.
    ASSERT_EQ(sheet.m_rowCount, 4);
    EXPECT_EQ(sheet.m_rows[0], (std::vector<wxString>{wxT("a"), wxT(""), wxT("c")}));
    EXPECT_EQ(sheet.m_rows[1], (std::vector<wxString>{wxT("a"), wxT("b")}));
    EXPECT_EQ(sheet.m_rows[2], (std::vector<wxString>{wxT("a"), wxT("b")}));
    EXPECT_EQ(sheet.m_rows[3], (std::vector<wxString>{wxT("")}));
    EXPECT_EQ(sheet.m_currentRow, 0);
}

// Two failures look different to callers: a cell outside the sheet gives white, while a cell that
// exists but names no colour gives an invalid wxColour.
TEST(MacroSheet, CellTextAndColourOfTheCurrentRow)
{
    CMacroSheet sheet;
    sheet.ReadText(wxT("x\nfirst,second\nred,#00FF00,nocolour\n"));
    sheet.m_currentRow = 1;
    EXPECT_EQ(sheet.GetMacroSheetCellText(1), wxT("second"));
    EXPECT_EQ(sheet.GetMacroSheetCellText(2), wxT(""));
    EXPECT_EQ(sheet.GetMacroSheetCellText(-1), wxT(""));
    EXPECT_EQ(sheet.GetMacroSheetCellColour(2), wxColour(255, 255, 255));
    sheet.m_currentRow = 2;
    EXPECT_EQ(sheet.GetMacroSheetCellColour(0), wxColour(255, 0, 0));
    EXPECT_EQ(sheet.GetMacroSheetCellColour(1), wxColour(0, 255, 0));
    EXPECT_FALSE(sheet.GetMacroSheetCellColour(2).IsOk());
    sheet.m_currentRow = 7;   // no such row
    // The row is checked as well as the column: there are three rows, so row 7 gives the same
    // empty text and white as a missing column.
    EXPECT_EQ(sheet.GetMacroSheetCellText(0), wxT(""));
    EXPECT_EQ(sheet.GetMacroSheetCellColour(0), wxColour(255, 255, 255));
}

// The order is random, so only the set of rows is compared. Four picks can fill a set of four only
// if none repeats.
TEST(MacroSheet, RandomRowsVisitEveryRowOncePerCycle)
{
    CMacroSheet sheet;
    sheet.ReadText(wxT("0\n1\n2\n3\n"));
    std::set<int> seen;
    for (int k = 0; k < 4; ++k)
    {
        sheet.PickRandomSheetRow();
        seen.insert(sheet.m_currentRow);
    }
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3}));
    sheet.PickRandomSheetRow();   // a new cycle
    // The fifth pick starts the next cycle, whose first position is 0; which row it lands on is
    // open, hence only the range check.
    EXPECT_EQ(sheet.m_randomPos, 0);
    EXPECT_GE(sheet.m_currentRow, 0);
    EXPECT_LT(sheet.m_currentRow, 4);

    CMacroSheet empty;
    // With no rows there is nothing to pick, and the current row must stay at 0.
    empty.PickRandomSheetRow();
    EXPECT_EQ(empty.m_currentRow, 0);
}

// The cells of a row are, in order, text, point size, style words, angle, text colour and
// background. Row 0 has only its text, so the other fields show the defaults.
TEST(MacroSheet, TextStyleOfARow)
{
    CMacroSheet sheet;
    sheet.ReadText(wxT("Hello\nHi,20,bold italic,45,RED,BLUE\n"));
    MacroTextStyle style;
    sheet.GetMacroTextStyle(style);
    EXPECT_EQ(style.text, wxT("Hello"));
    EXPECT_EQ(style.pointSize, 12.0f);
    EXPECT_EQ(style.weight, 400);
    EXPECT_FALSE(style.italic);
    EXPECT_EQ(style.angle, 0);
    EXPECT_EQ(style.textColour, wxT("BLACK"));
    EXPECT_EQ(style.background, wxT("WHITE"));
    sheet.m_currentRow = 1;
    // The same style object is filled again, so each value left from row 0 must be replaced; "bold
    // italic" in one cell sets both the weight 700 and the italic flag.
    sheet.GetMacroTextStyle(style);
    EXPECT_EQ(style.text, wxT("Hi"));
    EXPECT_EQ(style.pointSize, 20.0f);
    EXPECT_EQ(style.weight, 700);
    EXPECT_TRUE(style.italic);
    EXPECT_EQ(style.angle, 45);
    EXPECT_EQ(style.textColour, wxT("RED"));
    EXPECT_EQ(style.background, wxT("BLUE"));
}

TEST(MacroSheet, FilesByTheirByteOrderMarkAndMissingFiles)
{
    CTempDir dir;
    const std::string path = (dir.Path() / "s.csv").string();
    {
        std::ofstream out(path, std::ios::binary);
        // The first three bytes are the UTF-8 byte order mark. It must not turn up in the first
        // cell.
        out << "\xEF\xBB\xBF" << "gr\xC3\xBC\xC3\x9F" << ",2\r\n";
    }
    CMacroSheet sheet;
    ASSERT_TRUE(sheet.ReadFile(wxString::FromUTF8(path)));
    ASSERT_EQ(sheet.m_rowCount, 1);
    EXPECT_EQ(sheet.GetMacroSheetCellText(0), wxString::FromUTF8("gr\xC3\xBC\xC3\x9F"));
    // The sheet still holds a row from the file before, and a failed read must empty it rather
    // than leave old rows in use.
    EXPECT_FALSE(sheet.ReadFile(wxString::FromUTF8((dir.Path() / "none.csv").string())));
    EXPECT_EQ(sheet.m_rowCount, 0);
}

// A file that is no UTF-8 and no text of the local code page (the tests run in
// the C locale) reads byte by byte as Latin-1; a cell of such text names no
// colour rather than reaching the colour parser.
TEST(MacroSheet, BytesOfNoEncodingReadAsLatin1AndNameNoColour)
{
    CTempDir dir;
    const std::string path = (dir.Path() / "s.csv").string();
    {
        std::ofstream out(path, std::ios::binary);
        // 0xF4 opens a four-byte UTF-8 sequence, but 0x96 after it would give 0x1164DE, beyond the
        // last code point 0x10FFFF, so decoding as UTF-8 must fail.
        out << "\xF4\x96\x93\x9E,red\r\n";
    }
    CMacroSheet sheet;
    ASSERT_TRUE(sheet.ReadFile(wxString::FromUTF8(path)));
    ASSERT_EQ(sheet.m_rowCount, 1);
    // Built from code points, so that 0x96 means U+0096 as in Latin-1 and not the dash that
    // Windows-1252 has there.
    const wxString expected = wxString(wxUniChar(0xF4)) + wxUniChar(0x96) + wxUniChar(0x93) + wxUniChar(0x9E);
    EXPECT_EQ(sheet.GetMacroSheetCellText(0), expected);
    EXPECT_FALSE(sheet.GetMacroSheetCellColour(0).IsOk());
    EXPECT_EQ(sheet.GetMacroSheetCellColour(1), wxColour(255, 0, 0));
}

}  // namespace MacroSheetTestFile
