#pragma once
// Where the columns of a grid's header row lie on the screen, for tests that a
// row of values stands under a window's row of function names.
#include "support/YieldUntil.h"
#include "datamodule/FnColumnInfo.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/grid.h>
#include <wx/utils.h>

#include <functional>
#include <vector>

// The screen x of the left edge of column `col`, and its width.
struct ScreenColumn
{
    int left = 0;
    int width = 0;
    bool operator==(const ScreenColumn&) const = default;
};

inline ScreenColumn ColumnOnScreen(const wxGrid& grid, int col)
{
    int left = grid.GetGridColLabelWindow()->GetScreenPosition().x;
    for (int i = 0; i < col; ++i)
        left += grid.GetColSize(i);
    return {left, grid.GetColSize(col)};
}

// Lets the toolkit lay out and paint until `done` holds (at most a minute).
inline bool SettleUntil(const std::function<bool()>& done)
{
    return done() || YieldUntil(done);
}

// Function columns as a window's function grid may hold them.
struct FnColumnLayout
{
    const char* what;
    std::vector<int> widths;
    wxString name;
    int thumb; // the function scroll bar's position
    int first; // the first column shown then
    std::vector<FnColumnInfo> Columns() const
    {
        std::vector<FnColumnInfo> columns;
        for (int width : widths)
            columns.push_back(FnColumnInfo{0, 6, width, name});
        return columns;
    }
};

// Stored widths; names wider than their columns; more columns than fit, scrolled
// by three.
inline std::vector<FnColumnLayout> FnColumnLayouts()
{
    return {{"stored widths", {70, 90, 40}, wxT("Max"), 0, 0},
            {"names wider than their columns", {20, 25, 70}, wxT("Max-Baseline between both cursors"), 0, 0},
            {"scrolled by three columns", std::vector<int>(20, 90), wxT("Max"), 3, 3}};
}

// The names and the cells have the layout's widths (none before its first
// column), and from there each cell spans its name's columns on the screen.
inline void ExpectCellsUnderNames(const wxGrid& names, const wxGrid& cells, const FnColumnLayout& layout)
{
    ASSERT_TRUE(cells.IsShown());
    ASSERT_EQ(cells.GetNumberCols(), static_cast<int>(layout.widths.size()));
    for (size_t i = 0; i < layout.widths.size(); ++i)
    {
        const int col = static_cast<int>(i);
        const int expected = col < layout.first ? 0 : layout.widths[i];
        EXPECT_EQ(names.GetColSize(col), expected) << "name " << col;
        EXPECT_EQ(cells.GetColSize(col), expected) << "cell " << col;
    }
    const bool lined = SettleUntil([&] {
        for (int col = layout.first; col < cells.GetNumberCols(); ++col)
            if (!(ColumnOnScreen(cells, col) == ColumnOnScreen(names, col)))
                return false;
        return true;
    });
    EXPECT_TRUE(lined) << "cell " << layout.first << " at x " << ColumnOnScreen(cells, layout.first).left
                       << ", its name at x " << ColumnOnScreen(names, layout.first).left;
}
