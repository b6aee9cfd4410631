#include "shared/FnValueStrip.h"

#include <wx/dc.h>

#include <algorithm>

CFnValueStrip::CFnValueStrip(wxWindow* parent, wxWindowID id, int height)
    : wxGrid(parent, id, wxDefaultPosition, wxSize(-1, height)), m_height(height)
{
    CreateGrid(0, 0);
    EnableEditing(false);
    SetColMinimalAcceptableWidth(0);
    SetRowMinimalAcceptableHeight(0);
    SetColLabelSize(m_height);
    SetRowLabelSize(1);
    // The columns follow the header row above: no scrolling of their own.
    ShowScrollbars(wxSHOW_SB_NEVER, wxSHOW_SB_NEVER);
}

void CFnValueStrip::SetColumns(const std::vector<FnColumnInfo>& columns, int first)
{
    const int count = static_cast<int>(columns.size());
    wxGridUpdateLocker lock(this);
    if (GetNumberRows() > 0)
        DeleteRows(0, GetNumberRows());
    const int have = GetNumberCols();
    if (have < count)
        AppendCols(count - have);
    else if (have > count)
        DeleteCols(count, have - count);
    SetColMinimalAcceptableWidth(0);
    SetColLabelSize(m_height);
    SetRowLabelSize(1);
    for (int i = 0; i < count; ++i)
    {
        const FnColumnInfo& column = columns[static_cast<size_t>(i)];
        SetColLabelValue(i, column.col_label);
        if (i < first)
        {
            SetColMinimalWidth(i, 0);
            SetColSize(i, 0);
        }
        else
        {
            SetColMinimalWidth(i, 5);
            SetColSize(i, std::max(column.col_width, 5));
        }
    }
    GetGridColLabelWindow()->Refresh();
}

void CFnValueStrip::SetValues(const wxArrayString& values, int first)
{
    const int columns = GetNumberCols();
    for (int i = std::max(first, 0); i < columns && i < static_cast<int>(values.size()); ++i)
        SetColLabelValue(i, values[static_cast<size_t>(i)]);
}

void CFnValueStrip::DrawInto(wxDC& dc, const wxPoint& at) const
{
    wxPoint x = at;
    for (int i = 0; i < GetNumberCols(); ++i)
    {
        const int width = GetColSize(i);
        if (width > 0)
            dc.DrawText(GetColLabelValue(i), x + wxPoint(2, 1));
        x.x += width;
    }
}
