// The results sheet's columns made from sources: what every cell reads as a
// source gives it, through writes into such a column, rows and columns added or
// taken away, and a fresh table. Expected texts written out by hand.
#include "shared/ResultsSheet.h"
#include "support/GtkMessages.h"
#include "../wx/richtextodt/AssertRecorder.h"

#include <wx/frame.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace ResultsSheetTestFile
{
namespace
{
class ResultsSheetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "sheet", wxDefaultPosition, wxSize(500, 400));
        m_sheet = new CResultsSheet(m_frame, wxID_ANY);
        m_frame->Show();
        m_sheet->CreateTable(5, 3);
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 3; ++c)
                m_sheet->SetCellText(r, c, wxString::Format("%c%d", 'a' + c, r));
        // Rows 1 to 3 of column 1 from a source that counts its calls.
        m_sheet->SetColumnSource(1, 1, 3, [this](int row) {
            ++m_calls;
            return wxString::Format("s%d", row * 10);
        });
    }
    void TearDown() override { m_frame->Destroy(); }
    std::vector<wxString> Column(int col) const
    {
        std::vector<wxString> texts;
        for (int r = 0; r < m_sheet->GetRowCount(); ++r)
            texts.push_back(m_sheet->GetCellText(r, col));
        return texts;
    }

    wxFrame* m_frame = nullptr;
    CResultsSheet* m_sheet = nullptr;
    int m_calls = 0;
};
} // namespace

TEST_F(ResultsSheetTest, ASourcedColumnReadsAsItsSourceThroughWritesAndRowChanges)
{
    using Texts = std::vector<wxString>;
    EXPECT_EQ(Column(1), (Texts{"b0", "s10", "s20", "s30", "b4"}));
    EXPECT_EQ(Column(0), (Texts{"a0", "a1", "a2", "a3", "a4"}));
    EXPECT_FALSE(m_sheet->GetTable()->IsEmptyCell(2, 1));
    // Drawing the sheet reads the cells it shows from the source.
    ASSERT_TRUE(WaitUntilDrawn(*m_frame));
    m_calls = 0;
    m_sheet->ForceRefresh();
    ASSERT_TRUE(WaitUntilDrawn(*m_frame));
    EXPECT_GT(m_calls, 0) << "the painted cells were not made by the source";

    // A cell written inside the source's rows: that one changes, the others keep
    // their texts (and no longer ask the source).
    m_sheet->SetCellText(2, 1, "mine");
    m_calls = 0;
    EXPECT_EQ(Column(1), (Texts{"b0", "s10", "mine", "s30", "b4"}));
    EXPECT_EQ(m_calls, 0);

    // Rows added and taken away keep every text, whether written or from a source.
    m_sheet->SetColumnSource(2, 0, 5, [](int row) { return row % 2 ? wxString() : wxString::Format("t%d", row); });
    EXPECT_TRUE(m_sheet->GetTable()->IsEmptyCell(1, 2));
    m_sheet->SetRowCount(7);
    EXPECT_EQ(Column(2), (Texts{"t0", "", "t2", "", "t4", "", ""}));
    m_sheet->SetRowCount(3);
    EXPECT_EQ(Column(1), (Texts{"b0", "s10", "mine"}));
    EXPECT_EQ(Column(2), (Texts{"t0", "", "t2"}));
}

TEST_F(ResultsSheetTest, ASourceReplacesWhatItsCellsHeldAndDroppedOrAFreshTableLeavesThemEmpty)
{
    using Texts = std::vector<wxString>;
    // A source over part of a column that had one: the old one's texts are gone
    // from every cell of the new one's rows, the others keep what was written.
    m_sheet->SetColumnSource(1, 2, 2, [](int row) { return wxString::Format("n%d", row); });
    EXPECT_EQ(Column(1), (Texts{"b0", "s10", "n2", "n3", "b4"}));
    // No source at all over rows: they read empty, not what they held before.
    m_sheet->SetColumnSource(0, 0, 2, nullptr);
    EXPECT_EQ(Column(0), (Texts{"", "", "a2", "a3", "a4"}));
    // Dropped sources leave their cells empty.
    m_sheet->DropColumnSources();
    EXPECT_EQ(Column(1), (Texts{"b0", "s10", "", "", "b4"}));
    // A source beyond the rows covers those there are; a fresh table has none.
    m_sheet->SetColumnSource(2, 3, 10, [](int row) { return wxString::Format("x%d", row); });
    EXPECT_EQ(Column(2), (Texts{"c0", "c1", "c2", "x3", "x4"}));
    m_sheet->CreateTable(2, 3);
    EXPECT_EQ(Column(2), (Texts{"", ""}));
}
// A selection over rows that go (all cells selected, as an export leaves them, or
// one row, as a window's chosen cycle) does not outlive them: selecting a row of
// the smaller table afterwards raises none of the toolkit's assertions.
TEST_F(ResultsSheetTest, ASelectionOfRowsThatGoIsClearedWithThem)
{
    struct Case
    {
        const char* name;
        bool all;         // all cells selected, else row 4
        bool fresh;       // a fresh table of 2 rows, else 2 rows kept
    };
    const Case cases[] = {
        {"all, fewer rows", true, false},
        {"row 4, fewer rows", false, false},
        {"all, fresh table", true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_sheet->CreateTable(5, 3);
        if (c.all)
            m_sheet->SelectAllCells();
        else
            m_sheet->SelectRow(4);
        CAssertRecorder asserts;
        if (c.fresh)
            m_sheet->CreateTable(2, 3);
        else
            m_sheet->SetRowCount(2);
        EXPECT_TRUE(m_sheet->GetSelectedCellList().size() <= 1u);
        m_sheet->SelectRow(1);
        m_sheet->Refresh();
        m_sheet->Update();
        EXPECT_TRUE(CAssertRecorder::Conditions().empty()) << CAssertRecorder::Conditions().front();
        // The row chosen last is what is selected: its three cells.
        const std::vector<wxGridCellCoords> selected = m_sheet->GetSelectedCellList();
        ASSERT_EQ(selected.size(), 3u);
        EXPECT_EQ(selected.front(), wxGridCellCoords(1, 0));
        EXPECT_EQ(selected.back(), wxGridCellCoords(1, 2));
    }
}

} // namespace ResultsSheetTestFile
