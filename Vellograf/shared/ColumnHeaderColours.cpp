/*
 * Keeps a set of marked column numbers and answers the grid's request for a header renderer with
 * the highlighted or the plain one accordingly. Changing the set redraws nothing by itself.
 */
#include "shared/ColumnHeaderColours.h"

#include <wx/dc.h>

CColumnHeaderColours::CColumnHeaderColours(const wxColour& plain, const wxColour& highlight)
    : m_plain(plain), m_highlight(highlight)
{
}

void CColumnHeaderColours::SetHighlighted(int col, bool on)
{
    if (on)
        m_highlighted.insert(col);
    else
        m_highlighted.erase(col);
}

void CColumnHeaderColours::HighlightOnly(int col)
{
    m_highlighted.clear();
    if (col >= 0)
        m_highlighted.insert(col);
}

const wxGridColumnHeaderRenderer& CColumnHeaderColours::GetColumnHeaderRenderer(int col)
{
    return IsHighlighted(col) ? m_highlight : m_plain;
}

CColumnHeaderColours* CColumnHeaderColours::Of(const wxGrid& grid)
{
    // Null without a table, without a provider or with a provider of another class, so callers
    // must check.
    return grid.GetTable() ? dynamic_cast<CColumnHeaderColours*>(grid.GetTable()->GetAttrProvider()) : nullptr;
}

void CColumnHeaderColours::CRenderer::DrawBorder(const wxGrid& grid, wxDC& dc, wxRect& rect) const
{
    if (m_colour.IsOk())
    {
        dc.SetBrush(wxBrush(m_colour));
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.DrawRectangle(rect);
    }
    // Drawn after the fill, which would otherwise cover the border.
    wxGridColumnHeaderRendererDefault::DrawBorder(grid, dc, rect);
}
