// The multi-axis panel: every text is placed by LayOutLabels and painting only
// draws what it placed, so that what the user sees and what the layout says
// cannot drift apart.
#include "charts/MultiYAxisPanel.h"

#include "channels/DisplayChannel.h"
#include "channels/ValueFormatting.h"
#include "shared/MainWinChView.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/sizer.h>

#include <algorithm>
#include <cmath>

wxIMPLEMENT_DYNAMIC_CLASS(CMultiYAxisPanel, wxPanel);

wxBEGIN_EVENT_TABLE(CMultiYAxisPanel, wxPanel)
    EVT_PAINT(CMultiYAxisPanel::OnPaint)
wxEND_EVENT_TABLE()

namespace
{
// Tick marks are this long, drawn inward from the right edge.
constexpr int MULTI_AXIS_TICK_LENGTH = 5;
// View mode gives each channel's axis a column this wide.
constexpr int MULTI_AXIS_VIEW_COLUMN = 10;

// A turned text placed at (x, y) starts there and reads upward.
CMultiYAxisPanel::SAxisLabel MultiAxisTurned(wxDC& dc, const wxString& text, const wxColour& colour, int x, int y)
{
    // Turning by 90 degrees swaps the extents: a text 40 wide and 12 high placed at (0, 40) covers
    // the rectangle from (0, 0), 12 wide and 40 high. The given y is therefore the lower edge,
    // where the text begins.
    const wxSize extent = dc.GetTextExtent(text);
    return {text, colour, wxRect(x, y - extent.x, extent.y, extent.x), true};
}

CMultiYAxisPanel::SAxisLabel MultiAxisLevel(const wxString& text, const wxColour& colour, int x, int y,
                                            const wxSize& extent)
{
    return {text, colour, wxRect(x, y, extent.x, extent.y), false};
}

int MultiAxisTextWidth(wxDC& dc, const wxString& text)
{
    return dc.GetTextExtent(text).x;
}
} // namespace

CMultiYAxisPanel::CMultiYAxisPanel() = default;

CMultiYAxisPanel::CMultiYAxisPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                   long style)
    : wxPanel(parent, id, pos, size, style, wxT("panel")), m_width(size.GetWidth())
{
    // wxAutoBufferedPaintDC in OnPaint requires this background style; Draw then clears the whole
    // area itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
}

// A channel's turned texts are a line of text wide: a narrower column laid each
// axis's numbers and title over the next one's.
int CMultiYAxisPanel::ViewColumn() const
{
    return std::max(MULTI_AXIS_VIEW_COLUMN, GetTextExtent(wxT("Ag")).y + 2);
}

// A non-null m_last_channel is what switches the panel to view mode. Entries without a display
// channel stay in the list as null, so they keep an empty column and the other axes hold their
// positions. Channel pointers are only borrowed: call this again when the view's channels change
// or go away.
CDisplayChannel* CMultiYAxisPanel::SetView(CMainWinChView* view)
{
    m_display_channels.clear();
    m_last_channel = nullptr;
    if (view)
        for (const Dspl_Channel_info& entry : view->m_chart_channels)
        {
            m_display_channels.push_back(entry.m_display_channel);
            if (entry.m_display_channel)
                m_last_channel = entry.m_display_channel;
        }
    // Room for every column plus 5 pixels, but never less than the width given at construction:
    // four columns of 16 need 69, which wins over 50.
    const int least = std::max(m_width, ViewColumn() * static_cast<int>(m_display_channels.size()) + 5);
    SetMinSize(wxSize(least, -1));
    if (wxSizer* sizer = GetContainingSizer())
        sizer->Layout();
    Refresh();
    return m_last_channel;
}

// Leaves view mode, which would otherwise take precedence over the list. An empty list makes the
// layout fall back to the single axis.
void CMultiYAxisPanel::SetAxes(const std::vector<AxisEntry>& axes, int sideBySide)
{
    m_axes = axes;
    m_display_channels.clear();
    m_last_channel = nullptr;
    m_side_by_side = sideBySide;
    Refresh();
}

void CMultiYAxisPanel::SetSingleAxis(const wxString& title, double top, double bottom, const wxString& format)
{
    m_title = title;
    m_top = top;
    m_bottom = bottom;
    m_format = format;
    m_display_channels.clear();
    m_last_channel = nullptr;
    m_axes.clear();
    Refresh();
}

// Only the single axis is drawn from this range; in the other modes the values are stored and show
// once that mode is active.
void CMultiYAxisPanel::SetRange(double top, double bottom)
{
    m_top = top;
    m_bottom = bottom;
    Refresh();
}

// Picks the mode in a fixed order: view channels, single axis when the list is empty, side by
// side, stacked. Besides returning the labels it updates m_tick_positions and m_tick_count, except
// in view mode, so those getters describe the last layout that set them. The dc must already have
// the font used for drawing, since all positions come from measured text.
std::vector<CMultiYAxisPanel::SAxisLabel> CMultiYAxisPanel::LayOutLabels(wxDC& dc, const wxSize& client)
{
    const int W = client.GetWidth();
    const int H = client.GetHeight();
    std::vector<SAxisLabel> labels;
    if (m_last_channel)
    {
        // The tick positions of another mode are kept, not drawn.
        int x = 0;
        for (CDisplayChannel* channel : m_display_channels)
        {
            if (channel)
            {
                const wxColour colour = channel->GetColour();
                const wxString top = wxString::Format(m_format, channel->GetYMax());
                // Using the text's own width as its starting y makes the top label end exactly at
                // the upper edge.
                labels.push_back(MultiAxisTurned(dc, top, colour, x, MultiAxisTextWidth(dc, top)));
                const wxString title = channel->GetTitle() + wxT("(") + channel->GetUnitsText() + wxT(")");
                // Centres the title: with H = 200 and a title 60 long it starts at y = 130 and
                // reads up to 70, leaving 70 on both sides.
                labels.push_back(MultiAxisTurned(dc, title, colour, x, (MultiAxisTextWidth(dc, title) + H) / 2));
                labels.push_back(
                    MultiAxisTurned(dc, wxString::Format(m_format, channel->GetYMin()), colour, x, H));
            }
            x += ViewColumn();
        }
        return labels;
    }
    if (m_axes.empty())
    {
        m_tick_positions = {0.5};
        const wxString top = wxString::Format(m_format, m_top);
        labels.push_back(MultiAxisTurned(dc, top, *wxBLACK, 0, MultiAxisTextWidth(dc, top)));
        labels.push_back(MultiAxisTurned(dc, m_title, *wxBLACK, 0, (MultiAxisTextWidth(dc, m_title) + H) / 2));
        labels.push_back(MultiAxisTurned(dc, wxString::Format(m_format, m_bottom), *wxBLACK, 0, H));
    }
    else if (m_side_by_side)
    {
        const int count = static_cast<int>(m_axes.size());
        // The list is known to be non-empty here, so count is at least 1. The 5 pixels held back
        // are the room for the tick marks: W = 65 with three axes gives columns of 20.
        const int column = (W - 5) / count;
        m_tick_positions = {0.5};
        int used = 0;
        int lw = 0;
        for (int k = 0; k < count; ++k)
        {
            const AxisEntry& axis = m_axes[static_cast<size_t>(k)];
            const int x = k * column;
            const wxString top = FormatWithSIPrefix(axis.top);
            lw = MultiAxisTextWidth(dc, top);
            const int titleWidth = MultiAxisTextWidth(dc, axis.title);
            labels.push_back(MultiAxisTurned(dc, top, axis.colour, x, lw));
            labels.push_back(MultiAxisTurned(dc, axis.title, axis.colour, x, (H + titleWidth) / 2));
            labels.push_back(MultiAxisTurned(dc, FormatWithSIPrefix(axis.bottom), axis.colour, x, H));
            // Length needed by the fullest axis, taking its bottom label to be as long as its top
            // one. With H = 200, used = 100 and lw = 20 the test below gives 100 / 40 = 2.5 and
            // the quarter labels appear; with used = 180 it gives 0.5 and they are left out.
            used = std::max(used, 2 * lw + titleWidth);
        }
        // Quarter labels only where the longest axis leaves room for them; they
        // are placed by the last axis's top label, as the room was measured by it.
        if (lw > 0 && static_cast<double>(H - used) / (2.0 * lw) > 1.0)
            for (int k = 0; k < count; ++k)
            {
                const AxisEntry& axis = m_axes[static_cast<size_t>(k)];
                const int x = k * column;
                // An axis from -10 to 30 has a span of 40, so its quarter labels read 0 and 20.
                // The lower value goes to the larger y, as y grows downward.
                const double span = static_cast<double>(axis.top) - axis.bottom;
                labels.push_back(MultiAxisTurned(dc, FormatWithSIPrefix(axis.bottom + 0.25 * span), axis.colour, x,
                                                 static_cast<int>((lw + H) * 0.75)));
                labels.push_back(MultiAxisTurned(dc, FormatWithSIPrefix(axis.bottom + 0.75 * span), axis.colour, x,
                                                 static_cast<int>((lw + H) * 0.25)));
                m_tick_positions.push_back(0.25);
                m_tick_positions.push_back(0.75);
            }
    }
    else
    {
        const int count = static_cast<int>(m_axes.size());
        const double band = static_cast<double>(H) / count;
        // H cancels out, leaving 1 - (k + 0.5) / count, the middle of each band. Two axes give
        // 0.75 and 0.25: the positions run from the bottom band upward, while the axes themselves
        // are laid out from the top down.
        m_tick_positions.clear();
        for (int k = 0; k < count; ++k)
            m_tick_positions.push_back(1.0 - (0.5 * band + k * band) / H);
        for (int k = 0; k < count; ++k)
        {
            const AxisEntry& axis = m_axes[static_cast<size_t>(k)];
            const double y0 = k * band;
            const int titleWidth = MultiAxisTextWidth(dc, axis.title);
            labels.push_back(
                MultiAxisTurned(dc, axis.title, axis.colour, 0, static_cast<int>((titleWidth + band) * 0.5 + y0)));
            const auto level = [&](const wxString& text, double y) {
                const wxSize extent = dc.GetTextExtent(text);
                // Right-aligned text, ending 5 pixels before the edge so that it does not run into
                // the tick marks.
                labels.push_back(MultiAxisLevel(text, axis.colour, W - extent.x - 5, static_cast<int>(y), extent));
            };
            const wxString top = wxString::Format(wxT("%4.1f"), axis.top);
            const wxString bottom = wxString::Format(wxT("%4.1f"), axis.bottom);
            const wxString middle =
                FormatWithSIPrefix((static_cast<double>(axis.top) - axis.bottom) * 0.5 + axis.bottom);
            level(top, y0);
            // The y passed on is the top of the text, so its height is taken off to keep the
            // bottom value inside its own band and clear of the next axis's top value.
            level(bottom, y0 + band - dc.GetTextExtent(bottom).y);
            level(middle, y0 + 0.5 * band - dc.GetTextExtent(middle).y / 2.0);
        }
    }
    m_tick_count = static_cast<int>(m_tick_positions.size());
    return labels;
}

void CMultiYAxisPanel::Draw(wxDC& dc, const wxSize& client)
{
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    // Must come before LayOutLabels, which measures with the dc's current font.
    dc.SetFont(GetFont());
    for (const SAxisLabel& label : LayOutLabels(dc, client))
    {
        dc.SetTextForeground(label.colour);
        if (label.turned)
            dc.DrawRotatedText(label.text, label.rect.x, label.rect.y + label.rect.height, 90.0);
        else
            dc.DrawText(label.text, label.rect.x, label.rect.y);
    }
    // View mode has no tick marks; the positions still held belong to an earlier layout.
    if (m_last_channel)
        return;
    dc.SetPen(*wxBLACK_PEN);
    const int W = client.GetWidth();
    for (double p : m_tick_positions)
    {
        // Positions are fractions from the top: 0.25 of a height of 200 is drawn at y = 50.
        const int y = static_cast<int>(std::lround(client.GetHeight() * p));
        dc.DrawLine(W, y, W - MULTI_AXIS_TICK_LENGTH, y);
    }
}

wxBitmap CMultiYAxisPanel::Render()
{
    const wxSize client = GetClientSize();
    // A bitmap needs at least one pixel each way, which a panel not yet laid out may not have.
    wxBitmap bitmap(std::max(client.x, 1), std::max(client.y, 1), 24);
    wxMemoryDC dc(bitmap);
    Draw(dc, client);
    // The bitmap has to be released from the memory dc before the caller can use it freely.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

void CMultiYAxisPanel::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    Draw(dc, GetClientSize());
}
