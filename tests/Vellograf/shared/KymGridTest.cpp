// The table control: which of cell, row label or column label a write reaches
// for each sign of the coordinates, growing and shrinking to a column count with
// the kept columns' texts intact, and the written texts on the screen.
#include "shared/KymGrid.h"

#include "support/ScreenShot.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>

#include <string>
#include <vector>

namespace KymGridTestFile
{

namespace
{
// Counts the cell writes that reach the table, so a write that changes nothing
// can be told from one that stores the same text again.
class CCountingTable : public wxGridStringTable
{
public:
    CCountingTable(int rows, int cols) : wxGridStringTable(rows, cols) {}
    void SetValue(int row, int col, const wxString& value) override
    {
        ++m_writes;
        wxGridStringTable::SetValue(row, col, value);
    }
    int m_writes = 0;
};

class KymGridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, wxT("grid"), wxPoint(30, 30), wxSize(600, 300));
        m_grid = new kymGrid(m_frame, wxID_ANY, wxDefaultPosition, wxSize(580, 260));
        m_frame->Show();
    }
    void TearDown() override
    {
        m_frame->Destroy();
        wxTheApp->ProcessIdle();
    }
    // Cells "r<row>c<col>" and column labels "L<col>", written by the toolkit's
    // own calls, so that what a write changed can be told from what it kept.
    void Fill(int rows, int cols)
    {
        m_grid->CreateGrid(rows, cols);
        for (int c = 0; c < cols; ++c)
        {
            m_grid->SetColLabelValue(c, wxString::Format("L%d", c));
            for (int r = 0; r < rows; ++r)
                m_grid->SetCellValue(r, c, wxString::Format("r%dc%d", r, c));
        }
    }
    static void Pump()
    {
        for (int i = 0; i < 10; ++i)
        {
            wxTheApp->Yield(true);
            wxTheApp->ProcessPendingEvents();
        }
    }
    // Dark pixels (text) inside a rectangle of the grid's client area on screen.
    static int DarkPixels(const wxImage& image)
    {
        int dark = 0;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                dark += image.GetRed(x, y) < 100 && image.GetGreen(x, y) < 100 && image.GetBlue(x, y) < 100;
        return dark;
    }

    wxFrame* m_frame = nullptr;
    kymGrid* m_grid = nullptr;
};

TEST_F(KymGridTest, SignsOfTheCoordinatesChooseCellRowLabelOrColumnLabel)
{
    struct Case
    {
        int row, col;
        // What holds "X" afterwards: 'c' the column label of `col`, 'r' the row
        // label of `row`, 'v' the cell, '-' nothing.
        char target;
    };
    const std::vector<Case> cases = {
        {-1, 3, 'c'}, {-5, 2, 'c'}, {2, -1, 'r'}, {3, -7, 'r'}, {0, 0, 'v'}, {3, 4, 'v'}, {-1, -1, '-'},
        {-3, -2, '-'}, {4, 0, '-'}, {0, 5, '-'}, {5, 5, '-'},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(testing::Message() << "(" << k.row << ", " << k.col << ")");
        m_grid->ClearGrid();
        if (m_grid->GetNumberCols() == 0)
            m_grid->CreateGrid(4, 5);
        for (int c = 0; c < 5; ++c)
            m_grid->SetColLabelValue(c, wxString::Format("L%d", c));
        for (int r = 0; r < 4; ++r)
            m_grid->SetRowLabelValue(r, wxString::Format("R%d", r));
        m_grid->SetCellOrLabelValue(wxGridCellCoords(k.row, k.col), "X");
        int found = 0;
        for (int c = 0; c < 5; ++c)
        {
            const bool label = k.target == 'c' && c == k.col;
            EXPECT_EQ(m_grid->GetColLabelValue(c), label ? wxString("X") : wxString::Format("L%d", c));
            found += label;
        }
        for (int r = 0; r < 4; ++r)
        {
            const bool label = k.target == 'r' && r == k.row;
            EXPECT_EQ(m_grid->GetRowLabelValue(r), label ? wxString("X") : wxString::Format("R%d", r));
            found += label;
            for (int c = 0; c < 5; ++c)
            {
                const bool cell = k.target == 'v' && r == k.row && c == k.col;
                EXPECT_EQ(m_grid->GetCellValue(r, c), cell ? wxString("X") : wxString());
                found += cell;
            }
        }
        EXPECT_EQ(found, k.target == '-' ? 0 : 1);
    }
}

TEST_F(KymGridTest, SameTextAgainIsNoWrite)
{
    auto* table = new CCountingTable(2, 2);
    m_grid->SetTable(table, true);
    m_grid->SetCellOrLabelValue(wxGridCellCoords(1, 1), "7.5");
    EXPECT_EQ(table->m_writes, 1);
    EXPECT_EQ(m_grid->GetCellValue(1, 1), "7.5");
    m_grid->SetCellOrLabelValue(wxGridCellCoords(1, 1), "7.5");
    EXPECT_EQ(table->m_writes, 1);
    m_grid->SetCellOrLabelValue(wxGridCellCoords(1, 1), "8");
    EXPECT_EQ(table->m_writes, 2);
    EXPECT_EQ(m_grid->GetCellValue(1, 1), "8");
}

TEST_F(KymGridTest, ColumnCountGrowsAndShrinksAtTheRight)
{
    struct Case
    {
        int have, want;
        bool changed;
        int after;
    };
    const std::vector<Case> cases = {
        {3, 5, true, 5}, {5, 3, true, 3}, {4, 0, true, 0}, {4, 4, false, 4}, {2, -1, false, 2}, {1, 2, true, 2},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(testing::Message() << k.have << " -> " << k.want);
        // A fresh grid for each case: CreateGrid works once per grid.
        m_grid->Destroy();
        m_grid = new kymGrid(m_frame, wxID_ANY, wxDefaultPosition, wxSize(580, 260));
        Fill(2, k.have);
        EXPECT_EQ(m_grid->SetNumberCols(k.want), k.changed);
        ASSERT_EQ(m_grid->GetNumberCols(), k.after);
        ASSERT_EQ(m_grid->GetNumberRows(), 2);
        for (int c = 0; c < k.after; ++c)
        {
            const bool kept = c < k.have;
            // Columns added at the right are empty; the toolkit gives them its
            // own default label, not one of ours.
            if (kept)
                EXPECT_EQ(m_grid->GetColLabelValue(c), wxString::Format("L%d", c)) << "column " << c;
            else
                EXPECT_FALSE(m_grid->GetColLabelValue(c).StartsWith("L")) << "column " << c;
            for (int r = 0; r < 2; ++r)
                EXPECT_EQ(m_grid->GetCellValue(r, c), kept ? wxString::Format("r%dc%d", r, c) : wxString())
                    << "cell " << r << "," << c;
        }
    }
}

TEST_F(KymGridTest, NothingHappensBeforeTheGridIsCreated)
{
    EXPECT_FALSE(m_grid->SetNumberCols(3));
    EXPECT_EQ(m_grid->GetNumberCols(), 0);
    m_grid->SetCellOrLabelValue(wxGridCellCoords(0, 0), "x");
    m_grid->SetCellOrLabelValue(wxGridCellCoords(-1, 0), "x");
    EXPECT_EQ(m_grid->GetNumberCols(), 0);
    EXPECT_EQ(m_grid->GetNumberRows(), 0);
}

TEST_F(KymGridTest, LabelSetBeyondTheColumnsShowsOnceTheColumnExists)
{
    m_grid->CreateGrid(1, 2);
    m_grid->SetCellOrLabelValue(wxGridCellCoords(-1, 3), "Later");
    EXPECT_EQ(m_grid->GetNumberCols(), 2);
    EXPECT_TRUE(m_grid->SetNumberCols(4));
    EXPECT_EQ(m_grid->GetColLabelValue(3), "Later");
}

// What the user sees: a column label written through a row of -5 and a cell
// written through (0, 1) are painted in their own rectangles; the neighbouring
// label and cell stay blank.
TEST_F(KymGridTest, WrittenTextsArePaintedWhereTheyBelong)
{
    m_grid->CreateGrid(2, 3);
    m_grid->SetRowLabelSize(1);
    for (int c = 0; c < 3; ++c)
    {
        m_grid->SetColSize(c, 120);
        m_grid->SetColLabelValue(c, wxString());
    }
    m_grid->SetCellOrLabelValue(wxGridCellCoords(-5, 1), "MMMMMM");
    m_grid->SetCellOrLabelValue(wxGridCellCoords(0, 2), "888888");
    Pump();
    const int labelHeight = m_grid->GetColLabelSize();
    // Inner rectangles of one column label / one cell on the screen, 4 pixels
    // inside their borders.
    auto labelRect = [&](int col) {
        const wxRect r = m_grid->CellToRect(0, col);
        const wxPoint at = m_grid->GetGridColLabelWindow()->ClientToScreen(wxPoint(r.x + 4, 4));
        return wxRect(at, wxSize(r.width - 8, labelHeight - 8));
    };
    auto cellRect = [&](int row, int col) {
        const wxRect r = m_grid->CellToRect(row, col);
        const wxPoint at = m_grid->GetGridWindow()->ClientToScreen(r.GetTopLeft() + wxPoint(4, 3));
        return wxRect(at, wxSize(r.width - 8, r.height - 6));
    };
    const wxImage label1 = WaitForScreen([&] { return labelRect(1); }, [] { return true; },
                                         [](const wxImage& i) { return DarkPixels(i) > 10; });
    EXPECT_GT(DarkPixels(label1), 10);
    // Neighbours are read once painted: a part of the window not yet drawn on a
    // loaded machine reads dark without any text in it.
    auto blank = [&](std::function<wxRect()> rect) {
        return DarkPixels(WaitForScreen(rect, [] { return true; }, [](const wxImage& i) { return DarkPixels(i) == 0; }));
    };
    EXPECT_EQ(blank([&] { return labelRect(0); }), 0);
    EXPECT_EQ(blank([&] { return labelRect(2); }), 0);
    const wxImage cell = WaitForScreen([&] { return cellRect(0, 2); }, [] { return true; },
                                       [](const wxImage& i) { return DarkPixels(i) > 10; });
    EXPECT_GT(DarkPixels(cell), 10);
    EXPECT_EQ(blank([&] { return cellRect(0, 1); }), 0);
    EXPECT_EQ(blank([&] { return cellRect(1, 2); }), 0);
}
}   // namespace

}  // namespace KymGridTestFile
