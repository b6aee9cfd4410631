#include "shared/FnValueStrip.h"

#include <wx/dcclient.h>
#include <wx/dc.h>
#include <wx/graphics.h>
#include <wx/settings.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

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

int CFnValueStrip::GetNeededWidth(int col) const
{
    const wxString text = GetCellText(col);
    if (text.empty())
        return 0;
    wxClientDC dc(const_cast<CFnValueStrip*>(this));
    dc.SetFont(GetLabelFont());
    // The cell's edges and the two pixels DrawCell keeps inside them, each side.
    return dc.GetTextExtent(text).x + 8;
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
    // Setting a font or a colour makes a new font in the drawing context even when
    // it is the one set already: once a paint is enough.
    const wxFont font = GetLabelFont();
    if (!dc.GetFont().IsSameAs(font))
        dc.SetFont(font);
    if (dc.GetTextForeground() != GetLabelTextColour())
        dc.SetTextForeground(GetLabelTextColour());
    const wxRect inside = wxRect(cell).Deflate(2);
    const wxSize size = TextSize(dc, text, inside.width);
    const wxPoint at(inside.x + (inside.width - size.x) / 2, inside.y + (inside.height - size.y) / 2);
    // A text wider than its cell shows its middle, cut at the cell's edges.
    std::optional<wxDCClipper> clip;
    if (size.x > inside.width || size.y > inside.height)
        clip.emplace(dc, inside);
    // The drawing context's DrawText measures the text once more after drawing it
    // (for a bounding box nothing here asks for): its graphics context draws alone.
    wxGraphicsContext* gc = dc.GetGraphicsContext();
    if (gc && dc.GetBackgroundMode() == wxBRUSHSTYLE_TRANSPARENT && gc->GetCompositionMode() == wxCOMPOSITION_OVER &&
        text.find('\n') == wxString::npos)
        gc->DrawText(text, at.x, at.y);
    else
        dc.DrawText(text, at);
}

wxSize CFnValueStrip::TextSize(wxDC& dc, const wxString& text, int cellWidth) const
{
    // Only numbers are summed: fonts kern letter pairs ("AV", "To"), not digits.
    static const wxString NUMERIC = wxS("0123456789 .,:+-");
    // Screens and bitmaps only (a printer measures on its own terms).
    bool summed = dc.GetGraphicsContext() != nullptr;
    for (const wxUniChar c : text)
        summed = summed && NUMERIC.find(c) != wxString::npos;
    wxSize size;
    if (!summed)
    {
        dc.GetTextExtent(text, &size.x, &size.y);
        return size;
    }
    CTextWidths& widths = m_widths;
    double scaleX = 1.0;
    double scaleY = 1.0;
    dc.GetUserScale(&scaleX, &scaleY);
    if (!widths.font.IsSameAs(dc.GetFont()) || widths.scale_x != scaleX || widths.scale_y != scaleY)
    {
        widths.font = dc.GetFont();
        widths.scale_x = scaleX;
        widths.scale_y = scaleY;
        // One line's height, whatever its characters.
        dc.GetTextExtent(wxS("0"), nullptr, &widths.height);
        widths.advances.clear();
    }
    double width = 0.0;
    for (const wxUniChar c : text)
    {
        auto found = widths.advances.find(static_cast<wxChar>(c.GetValue()));
        if (found == widths.advances.end())
        {
            // A run of the character gives its advance to a fraction of a pixel.
            constexpr int RUN = 64;
            wxCoord runWidth = 0;
            dc.GetTextExtent(wxString(c, RUN), &runWidth, nullptr);
            found = widths.advances.emplace(static_cast<wxChar>(c.GetValue()), runWidth / double(RUN)).first;
        }
        width += found->second;
    }
    size = {static_cast<int>(std::lround(width)), widths.height};
    // A summed width may differ from the shaped one by a pixel: near the cell's
    // width, where that decides whether the text is cut, it is measured whole.
    if (std::abs(size.x - cellWidth) <= 2)
        dc.GetTextExtent(text, &size.x, &size.y);
    return size;
}
