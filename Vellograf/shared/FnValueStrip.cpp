#include "shared/FnValueStrip.h"

#include <wx/dc.h>
#include <wx/settings.h>

#include <algorithm>

CFnValueStrip::CFnValueStrip(wxWindow* parent, wxWindowID id, int height)
    : kymGrid(parent, id, wxDefaultPosition, wxSize(-1, height), wxWANTS_CHARS, wxT("wxSheet")), m_height(height)
{
    CreateGrid(0, 0);
    EnableEditing(false);
    DisableDragColSize();
    DisableDragRowSize();
    SetColMinimalAcceptableWidth(0);
    SetRowMinimalAcceptableHeight(0);
    SetColLabelSize(m_height);
    SetRowLabelSize(1);
    // The cells follow the function grid: no scrolling of their own.
    ShowScrollbars(wxSHOW_SB_NEVER, wxSHOW_SB_NEVER);
    // A click on a cell is no selection: there are no rows to select.
    Bind(wxEVT_GRID_CELL_LEFT_CLICK, [](wxGridEvent&) {});
}

void CFnValueStrip::SetColumns(const std::vector<FnColumnInfo>& columns, int first)
{
    const int count = static_cast<int>(columns.size());
    {
        wxGridUpdateLocker lock(this);
        SetNumberCols(count);
        SetColLabelSize(m_height);
        SetRowLabelSize(1);
        for (int i = 0; i < count; ++i)
        {
            const FnColumnInfo& column = columns[static_cast<size_t>(i)];
            SetColLabelValue(i, column.col_label);
            const bool shown = i >= first;
            SetColMinimalWidth(i, shown ? MIN_COLUMN_WIDTH : 0);
            SetColSize(i, shown ? std::max(column.col_width, MIN_COLUMN_WIDTH) : 0);
        }
    }
    GetGridColLabelWindow()->Refresh();
}

void CFnValueStrip::SetValues(const wxArrayString& values, int first)
{
    const int n = std::min(GetNumberCols(), static_cast<int>(values.size()));
    // The toolkit repaints a changed label by its cell's rectangle, which a grid
    // without rows does not have: the labels would keep showing the old values.
    // Each changed one is repainted here, and nothing else of the row.
    wxWindow* labels = GetGridColLabelWindow();
    int x = 0;
    for (int i = 0; i < n; ++i)
    {
        const int width = GetColSize(i);
        if (i >= first && GetColLabelValue(i) != values[static_cast<size_t>(i)])
        {
            SetColLabelValue(i, values[static_cast<size_t>(i)]);
            if (width > 0)
                labels->RefreshRect(wxRect(x, 0, width, GetColLabelSize()), false);
        }
        x += width;
    }
}

wxString CFnValueStrip::GetCellText(int col) const
{
    return col >= 0 && col < GetNumberCols() ? GetColLabelValue(col) : wxString();
}

void CFnValueStrip::DrawInto(wxDC& dc, const wxPoint& at) const
{
    const int right = at.x + GetSize().x;
    const int height = std::min(GetSize().y, GetColLabelSize());
    int x = at.x + GetRowLabelSize();
    for (int i = 0; i < GetNumberCols() && x < right; ++i)
    {
        const int width = GetColSize(i);
        if (width <= 0)
            continue;
        DrawCell(dc, wxRect(x, at.y, std::min(width, right - x), height), GetColLabelValue(i));
        x += width;
    }
}

void CFnValueStrip::DrawColLabel(wxDC& dc, int col)
{
    const int width = GetColSize(col);
    if (width > 0 && GetColLabelSize() > 0)
        DrawCell(dc, wxRect(GetColLeft(col), 0, width, GetColLabelSize()), GetColLabelValue(col));
}

void CFnValueStrip::DrawCell(wxDC& dc, const wxRect& cell, const wxString& text) const
{
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(GetGridColLabelWindow()->GetBackgroundColour()));
    dc.DrawRectangle(cell);
    // Shadow at the right, the top and the bottom; light inside the left and the top.
    dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_3DSHADOW)));
    dc.DrawRectangle(cell.GetRight(), cell.y, 1, cell.height);
    dc.DrawRectangle(cell.x, cell.y, cell.width, 1);
    dc.DrawRectangle(cell.x, cell.GetBottom(), cell.width, 1);
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(cell.x, cell.y + 1, 1, std::max(0, cell.height - 2));
    dc.DrawRectangle(cell.x + 1, cell.y + 1, std::max(0, cell.width - 2), 1);
    if (text.empty())
        return;
    dc.SetFont(GetLabelFont());
    dc.SetTextForeground(GetLabelTextColour());
    const wxRect inside = wxRect(cell).Deflate(2);
    wxCoord textWidth = 0;
    wxCoord textHeight = 0;
    dc.GetTextExtent(text, &textWidth, &textHeight);
    const wxPoint at(inside.x + (inside.width - textWidth) / 2, inside.y + (inside.height - textHeight) / 2);
    // A text wider than its cell shows its middle, cut at the cell's edges.
    if (textWidth <= inside.width && textHeight <= inside.height)
    {
        dc.DrawText(text, at);
        return;
    }
    wxDCClipper clip(dc, inside);
    dc.DrawText(text, at);
}
