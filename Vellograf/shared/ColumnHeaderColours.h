#pragma once
// Column headers of a grid drawn in one of two background colours: the plain one
// (none: the toolkit's own header) and a highlight for the columns marked. The
// toolkit's grid has no per-header colour of its own. A grid's table owns it once
// given with SetAttrProvider.
#include <wx/grid.h>

#include <set>

class CColumnHeaderColours : public wxGridCellAttrProvider
{
public:
    CColumnHeaderColours(const wxColour& plain, const wxColour& highlight);

    void SetHighlighted(int col, bool on);
    bool IsHighlighted(int col) const { return m_highlighted.count(col) != 0; }
    void ClearHighlights() { m_highlighted.clear(); }
    // Only the column marked, or none for -1.
    void HighlightOnly(int col);
    const wxColour& GetPlainColour() const { return m_plain.GetColour(); }
    const wxColour& GetHighlightColour() const { return m_highlight.GetColour(); }

    const wxGridColumnHeaderRenderer& GetColumnHeaderRenderer(int col) override;

    // The provider of the grid's table, when it is one of these.
    static CColumnHeaderColours* Of(const wxGrid& grid);

private:
    class CRenderer : public wxGridColumnHeaderRendererDefault
    {
    public:
        explicit CRenderer(const wxColour& colour) : m_colour(colour) {}
        void DrawBorder(const wxGrid& grid, wxDC& dc, wxRect& rect) const override;
        const wxColour& GetColour() const { return m_colour; }

    private:
        wxColour m_colour;
    };

    CRenderer m_plain;
    CRenderer m_highlight;
    std::set<int> m_highlighted;
};
