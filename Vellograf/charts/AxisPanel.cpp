/*
 * Turns a range into ticks and numbers, keeps them as a bitmap and turns mouse and menu input into
 * new ranges. UpdateAxis is the centre: it takes the client size, has ComputeTicks fill the tick
 * and label lists unless the owner supplied the labels, and has DrawAxis paint them. Tick
 * positions are fractions of the range, so drawing just multiplies them by the width or height. A
 * user's change alters m_max and m_min and queues an event; the picture keeps the old range until
 * the next layout, normally the owner's SetAxis or SetRange in reply.
 */
#include "charts/AxisPanel.h"

#include "channels/ValueFormatting.h"
#include "foundation/CFormat.h"
#include "shared/AppResources.h"
#include "shared/DialogScale.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/settings.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

wxDEFINE_EVENT(wxEVT_AXIS_AUTOSCALE, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_AXIS_RANGE_CHANGED, wxCommandEvent);

wxIMPLEMENT_DYNAMIC_CLASS(CAxisPanel, wxPanel);

// clang-format off
wxBEGIN_EVENT_TABLE(CAxisPanel, wxPanel)
    EVT_PAINT(CAxisPanel::OnPaint)
    EVT_SIZE(CAxisPanel::OnSize)
    EVT_MOUSE_EVENTS(CAxisPanel::OnMouse)
    EVT_MENU(CAxisPanel::ID_AXIS_SET_SCALE, CAxisPanel::OnCommand)
    EVT_MENU(CAxisPanel::ID_AXIS_PREFERRED_SCALE, CAxisPanel::OnCommand)
    EVT_MENU(CAxisPanel::ID_AXIS_ZOOM_IN, CAxisPanel::OnCommand)
    EVT_MENU(CAxisPanel::ID_AXIS_AUTOSCALE, CAxisPanel::OnCommand)
    EVT_MENU(CAxisPanel::ID_AXIS_ZOOM_OUT, CAxisPanel::OnCommand)
wxEND_EVENT_TABLE()
// clang-format on

namespace
{
// The stock brush of a legend entry; transparent for an unknown index.
const wxBrush& StockBrush(int index)
{
    // The order is the numbering of AxisRegion::m_brush, so moving an entry recolours legends. The
    // array is filled at the first call, when the stock brushes exist, and not at program start.
    static const wxBrush* const brushes[] = {wxBLACK_BRUSH,      wxBLUE_BRUSH,        wxCYAN_BRUSH,
                                             wxGREEN_BRUSH,      wxYELLOW_BRUSH,      wxGREY_BRUSH,
                                             wxLIGHT_GREY_BRUSH, wxMEDIUM_GREY_BRUSH, wxRED_BRUSH,
                                             wxTRANSPARENT_BRUSH, wxWHITE_BRUSH};
    if (index < 0 || index >= static_cast<int>(std::size(brushes)))
        return *wxTRANSPARENT_BRUSH;
    return *brushes[index];
}

// Whether a quotient can be taken as an int (a tick index).
bool FitsInt(double value)
{
    // Converting a double outside the int range is undefined behaviour, so quotients are tested
    // here before a cast. NaN and the infinities are refused too.
    return std::isfinite(value) && value < static_cast<double>(INT_MAX) && value > static_cast<double>(INT_MIN);
}
} // namespace

CAxisPanel::CAxisPanel()
{
    Init();
}

CAxisPanel::CAxisPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    // Colour and font are set before the window exists, because a size event may already draw.
    Init();
    Create(parent, id, pos, size, style);
}

void CAxisPanel::Init()
{
    m_background_colour = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    m_font = *wxSWISS_FONT;
}

bool CAxisPanel::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                        const wxString& name)
{
    // Everything is painted from the picture: no background erase to flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!wxPanel::Create(parent, id, pos, size, style, name))
        return false;
    // With the default size these are -1 until a size or paint event brings the real client size.
    m_width = size.x;
    m_height = size.y;
    return true;
}

// ---- Owner's settings ----

void CAxisPanel::SetAxis(const wxString& title, double max, double min, int mode, int minorDivisions, bool timeAxis,
                         const wxString& numberFormat, const wxColour& textColour)
{
    m_time_axis = timeAxis;
    // Fewer than one minor interval per label interval cannot be laid out (a
    // negative count would step the ticks backwards for ever): one is taken.
    if (minorDivisions < 1)
        wxLogDebug("CAxisPanel::SetAxis: %d minor divisions refused, 1 taken", minorDivisions);
    if (!m_minor_divisions_locked)
        m_minor_divisions = std::max(1, minorDivisions);
    m_mode = mode;
    m_title = title;
    // The range is stored twice: dragging and zooming change m_max and m_min, while PreferredScale
    // goes back to the second pair.
    m_max = m_preferred_max = max;
    m_min = m_preferred_min = min;
    m_text_colour = textColour;
    m_number_format = numberFormat;
    m_step = BaseStep(m_max - m_min, m_time_axis);
    UpdateAxis();
}

void CAxisPanel::LockMinorDivisions(int minorDivisions)
{
    m_minor_divisions = std::max(1, minorDivisions);
    m_minor_divisions_locked = true;
    UpdateAxis();
}

void CAxisPanel::SetRange(double max, double min)
{
    // m_step stays as SetAxis derived it. ComputeTicks refines a copy, so repeated calls do not
    // make the step drift.
    m_max = max;
    m_min = min;
    UpdateAxis();
}

void CAxisPanel::SetLabels(const std::vector<wxString>& labels, const std::vector<double>& positions)
{
    // ComputeTicks fills these same two lists and clears them first, so given labels survive a
    // layout in AXIS_LABELLED mode alone. The lengths may differ: drawing stops at the shorter
    // list.
    m_labels = labels;
    m_label_positions = positions;
}

void CAxisPanel::SetRegions(const std::vector<AxisRegion>& regions)
{
    m_regions = regions;
}

bool CAxisPanel::SetBackgroundColour(const wxColour& colour)
{
    const bool changed = wxPanel::SetBackgroundColour(colour);
    // An invalid colour leaves the axis on its previous background.
    if (colour.IsOk())
        m_background_colour = colour;
    UpdateAxis();
    return changed;
}

double CAxisPanel::BaseStep(double range, bool timeAxis)
{
    if (timeAxis)
    {
        if (range < 1.0)
            return 0.001;
        if (range <= 60.0)
            return 1.0;
        if (range <= 3600.0)
            return 60.0;
        return 3600.0;
    }
    // The logarithm of 0 is minus infinity and that of a negative range is NaN; both fail the test
    // below and give the step 1.
    const double logarithm = std::log10(range);
    if (!FitsInt(logarithm))
        return 1.0;
    // Truncated toward zero: ranges from 0.1 up to 10 share the step 0.1.
    const int e = static_cast<int>(logarithm);
    // A range of 250 has e = 2 and gives 100; a range of 5 has e = 0 and is divided once, giving
    // 0.1; a range of 0.05 has e = -1 and is divided twice, giving 0.01.
    double step = 1.0;
    if (e >= 1)
        for (int i = 0; i < e; ++i)
            step *= 10.0;
    else
        for (int i = 0; i < 1 - e; ++i)
            step /= 10.0;
    return step;
}

wxString CAxisPanel::ShortNumber(double value)
{
    // The magnitude picks the suffix, so negative numbers shorten like positive ones: -2500
    // becomes "-2.5K".
    const double a = std::fabs(value);
    if (a >= 1000.0 && a < 1e6)
        return FormatCLocale("%.2g", value / 1000.0) + "K";
    if (a >= 1e6 && a < 1e9)
        return FormatCLocale("%.2g", value / 1e6) + "M";
    return FormatCLocale("%.2g", value);
}

void CAxisPanel::FormatLabel(double value, wxString& result) const
{
    result = m_time_axis ? FormatTimeValue(value, wxDateTime(), TIME_MODE_FILE, -1) : FormatWithSIPrefix(value);
}

// ---- Layout ----

void CAxisPanel::UpdateAxis()
{
    // Without a window the size counts as 0 and the method returns, so the setters may be called
    // before Create.
    const wxSize size = GetHandle() ? GetClientSize() : wxSize(0, 0);
    m_width = size.x;
    m_height = size.y;
    if (m_width <= 0 || m_height <= 0)
        return;
    if (!m_bitmap.IsOk() || m_bitmap.GetWidth() != m_width || m_bitmap.GetHeight() != m_height)
        m_bitmap = wxBitmap(m_width, m_height);
    if (m_mode != AXIS_LABELLED)
        ComputeTicks();
    {
        // The inner block ends the memory DC, which releases the bitmap before a paint draws from
        // it.
        wxMemoryDC dc(m_bitmap);
        DrawAxis(dc);
    }
    Refresh(true);
}

void CAxisPanel::ComputeTicks()
{
    // The lists are emptied before the early returns below, so a range that cannot be labelled
    // gives a blank axis and not the old numbers.
    m_label_positions.clear();
    m_minor_ticks.clear();
    m_label_values.clear();
    m_labels.clear();
    m_label_count = 0;

    // Pixels one label needs. The text height is the one the last drawing left, 15 before the
    // first. With that height a vertical axis takes 17 pixels, or 45 when three lines are asked
    // for.
    const int space = m_mode == AXIS_HORIZONTAL ? ScaledPixels(HORIZONTAL_LABEL_SPACE)
                                                : std::max(m_text_height + 2, m_least_label_lines * m_text_height);
    if (space <= 0)
        return;
    const int fit = (m_mode == AXIS_HORIZONTAL ? m_width : m_height) / space;
    const double range = m_max - m_min;
    double step = m_step;
    // No range, a broken one, or a step too fine to count: nothing to label.
    if (!(range > 0.0) || !std::isfinite(range) || !(step > 0.0) || !FitsInt(range / step))
        return;
    const int n = static_cast<int>(range / step);
    if (n <= 0 || fit <= 0)
        return;
    // Room for labels per base step decides how finely it is split. For 0 to 250 with step 100 on
    // 340 pixels at 17 each, fit is 20, n is 2 and r is 10, so the step becomes 20.
    const int r = fit / n;
    if (r >= 5)
        step /= 5.0;
    else if (r == 4)
        step *= 0.25;
    else if (r == 2 || r == 3)
        step *= 0.5;
    // Checked again because the step may have shrunk, and because a narrow range far from 0 has
    // large indices: near 1e10 a step of 0.1 gives 1e11, beyond an int.
    const double lastQuotient = m_max / step;
    const double firstQuotient = std::ceil(m_min / step);
    if (!FitsInt(range / step) || !FitsInt(lastQuotient) || !FitsInt(firstQuotient))
        return;
    // Thins out labels that would not fit. With 9 steps of 100 and room for 4, every is 9 / 4 + 1
    // = 3, so labels stand at multiples of 300.
    const int every = static_cast<int>(range / step) / fit + 1;
    const int last = static_cast<int>(lastQuotient);
    // Labels stand on multiples of the step they are shown at, so that 0 is one of
    // them whenever the range holds it (not -1.1, -0.9, ... for a step of 0.2).
    const int first = static_cast<int>(std::ceil(firstQuotient / every)) * every;
    // Minor ticks closer than a pixel cannot be told apart; the cap also bounds
    // the work for an owner's outsized count.
    const int length = m_mode == AXIS_HORIZONTAL ? m_width : m_height;
    const double intervalPixels = length * every * step / range;
    const int most = intervalPixels < INT_MAX ? std::max(1, static_cast<int>(intervalPixels)) : INT_MAX;
    const double minor = every * step / std::clamp(m_minor_divisions, 1, most);

    // Minor ticks start one label interval before the first label, to cover the stretch between
    // the minimum and that label. With minimum 25, label step 20 and minor step 10, t goes from 20
    // to 30, the first tick drawn.
    double t = (static_cast<double>(first) - every) * step;
    while (t <= m_min)
        t += minor;
    // The index is wider than an int because adding every to a value near INT_MAX would overflow.
    for (long long u = first; u <= last; u += every)
    {
        // Multiplied from the index and not summed up, so rounding errors do not build up and 0
        // comes out exactly.
        const double v = static_cast<double>(u) * step;
        wxString text;
        FormatLabel(v, text);
        m_label_values.push_back(v);
        m_label_positions.push_back((v - m_min) / range);
        m_labels.push_back(text);
        ++m_label_count;
        while (t < v)
        {
            m_minor_ticks.push_back((t - m_min) / range);
            t += minor;
        }
        // Restarting at the label drops the rounding gathered in t. A label's own position thus
        // also enters the minor ticks when t is next stored.
        t = v;
    }
    while (t < m_max)
    {
        m_minor_ticks.push_back((t - m_min) / range);
        t += minor;
    }
}

// ---- Drawing ----

int CAxisPanel::Measure(wxDC& dc, const wxString& text)
{
    wxCoord w = 0;
    wxCoord h = 0;
    dc.GetTextExtent(text, &w, &h);
    // A side effect callers rely on: m_text_height belongs to the text measured last, so it must
    // be read before the next Measure.
    m_text_height = h;
    return w;
}

void CAxisPanel::DrawAxis(wxDC& dc)
{
    // A provisional height for the case that no text gets measured; Measure replaces it.
    m_text_height = 10;
    dc.SetBackground(wxBrush(m_background_colour));
    dc.Clear();
    if (m_mode == AXIS_LABELLED)
        m_label_count = static_cast<int>(m_labels.size());
    // Without labels the picture is plain background: the title and legend are left out as well.
    if (m_label_count == 0)
        return;
    dc.SetFont(m_font);
    dc.SetTextForeground(m_text_colour);
    dc.SetPen(*wxBLACK_PEN);
    switch (m_mode)
    {
    case AXIS_HORIZONTAL: DrawHorizontal(dc); break;
    case AXIS_LABELLED: DrawLabelled(dc); break;
    default: DrawVertical(dc); break;
    }
}

void CAxisPanel::DrawHorizontal(wxDC& dc)
{
    for (double f : m_minor_ticks)
    {
        const int x = static_cast<int>(m_width * f);
        dc.DrawLine(x, 0, x, 3);
    }
    DrawLabelled(dc);
}

// The labels under their ticks, and the title under them; a labelled axis adds
// its legend below.
void CAxisPanel::DrawLabelled(wxDC& dc)
{
    // The owner sets labels and positions itself, so the shortest length keeps both indices in
    // range.
    const size_t count = std::min({static_cast<size_t>(m_label_count), m_labels.size(), m_label_positions.size()});
    for (size_t i = 0; i < count; ++i)
    {
        const int x = static_cast<int>(m_width * m_label_positions[i]);
        dc.DrawLine(x, 0, x, 5);
        const int w = Measure(dc, m_labels[i]);
        // Centred under the tick, but not started left of the panel: at x = 0 a text 30 wide would
        // begin at -15 and is moved to 0.
        dc.DrawText(m_labels[i], std::max(0, x - w / 2), 5);
    }
    int y = m_text_height + 5;
    if (!m_title.empty())
    {
        const int w = Measure(dc, m_title);
        // A title that does not fit in the height is skipped, yet y still moves down past its
        // line, so the legend's place does not depend on it.
        if (m_text_height + y < m_height)
            dc.DrawText(m_title, (m_width - w) / 2, y);
        y += m_text_height;
    }
    if (m_mode != AXIS_LABELLED)
        return;
    int x = static_cast<int>(m_width * 0.01);
    for (const AxisRegion& region : m_regions)
    {
        const int w = Measure(dc, region.m_name);
        // Kept in a local as the side of the square. An entry takes the square, the name and a gap
        // of one more square: with h = 15 and w = 40 the next starts 70 pixels on.
        const int h = m_text_height;
        dc.SetBrush(StockBrush(region.m_brush));
        dc.DrawRectangle(x, y, h, h);
        dc.DrawText(region.m_name, x + h, y);
        x += 2 * h + w;
    }
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
}

void CAxisPanel::DrawVertical(wxDC& dc)
{
    for (double f : m_minor_ticks)
    {
        // Pixels count down from the top while fractions count up from the minimum, hence 1 - f.
        const int y = static_cast<int>((1.0 - f) * m_height);
        dc.DrawLine(m_width, y, m_width - 3, y);
    }
    int left = 0;
    if (!m_title.empty())
    {
        const int w = Measure(dc, m_title);
        // Text turned by 90 degrees runs upward from its start point, so it starts half its width
        // below the middle: 60 wide on a height of 200 it starts at 130 and ends at 70.
        dc.DrawRotatedText(m_title, 0, (w + m_height) / 2, 90.0);
        left = m_text_height;
    }
    const size_t count = std::min({static_cast<size_t>(m_label_count), m_labels.size(), m_label_positions.size()});
    const auto labelY = [this](size_t i) { return static_cast<int>((1.0 - m_label_positions[i]) * m_height); };
    for (size_t i = 0; i < count; ++i)
        dc.DrawLine(m_width, labelY(i), m_width - 7, labelY(i));
    if (m_mode == AXIS_VERTICAL_ROTATED)
    {
        for (size_t i = 0; i < count; ++i)
        {
            const int w = Measure(dc, m_labels[i]);
            dc.DrawRotatedText(m_labels[i], left, std::max(0, labelY(i) - w / 2), 90.0);
        }
        return;
    }
    // Each label is centred on its tick but kept whole inside the panel, so that the
    // numbers at the ends of the range stay readable. The two end labels come first;
    // a label that would then cover one already drawn is left out (its tick stays).
    // Numbers have no descenders: neighbours may share the room below the baseline
    // and the pixel of leading above the glyphs.
    std::vector<size_t> order;
    // Five labels are tried in the order 0, 4, 1, 2, 3. The size tests keep a single label from
    // being entered twice.
    if (count > 0)
        order.push_back(0);
    if (count > 1)
        order.push_back(count - 1);
    for (size_t i = 1; i + 1 < count; ++i)
        order.push_back(i);
    std::vector<wxRect> drawn;
    for (size_t i : order)
    {
        // A number wider than the room left of the ticks is written shorter where it
        // can be, and never starts left of the panel: its sign cut off, -1000 would
        // read as 1000.
        wxString text = m_labels[i];
        int w = Measure(dc, text);
        // The 7 pixels are the length of a label tick. Times keep their full text, since
        // ShortNumber would turn them into plain numbers.
        if (w + 7 > m_width && i < m_label_values.size() && !m_time_axis)
        {
            const wxString shorter = ShortNumber(m_label_values[i]);
            const int shorterWidth = Measure(dc, shorter);
            if (shorterWidth < w)
            {
                text = shorter;
                w = shorterWidth;
            }
        }
        const int h = m_text_height;
        wxCoord descent = 0;
        dc.GetTextExtent(text, nullptr, nullptr, &descent);
        // With height 200 and text height 15, a tick at 200 would put the text at 193; it is moved
        // up to 185. In a panel lower than the text, the top edge wins.
        const int top = std::max(0, std::min(labelY(i) - h / 2, m_height - h));
        const wxRect rect(std::max(0, m_width - w - 7), top, w, h);
        const wxRect glyphs(rect.x, top + 1, w, std::max(1, h - descent - 1));
        if (std::any_of(drawn.begin(), drawn.end(), [&glyphs](const wxRect& other) { return other.Intersects(glyphs); }))
            continue;
        dc.DrawText(text, rect.x, rect.y);
        drawn.push_back(glyphs);
    }
}

wxBitmap CAxisPanel::Render()
{
    const wxSize size = GetClientSize();
    // A bitmap of the right size is returned as it stands, so a range changed by the user shows
    // here after the next layout.
    if (!m_bitmap.IsOk() || m_bitmap.GetWidth() != size.x || m_bitmap.GetHeight() != size.y)
        UpdateAxis();
    return m_bitmap;
}

void CAxisPanel::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    PrepareDC(dc);
    dc.SetBackground(wxBrush(m_background_colour));
    dc.Clear();
    // Catches a size change that no layout has seen yet. UpdateAxis stores the new size, so the
    // repaint it requests does not lay out again.
    if (GetClientSize() != wxSize(m_width, m_height))
        UpdateAxis();
    if (m_bitmap.IsOk())
        dc.DrawBitmap(m_bitmap, 0, 0, true);
}

void CAxisPanel::OnSize(wxSizeEvent& event)
{
    UpdateAxis();
    event.Skip();
}

// ---- The user ----

void CAxisPanel::Post(wxEventType type)
{
    // Queued: the owner acts after this handler has returned.
    auto* event = new wxCommandEvent(type, GetId());
    event->SetEventObject(this);
    wxQueueEvent(GetEventHandler(), event);
}

void CAxisPanel::OnMouse(wxMouseEvent& event)
{
    if (event.LeftDClick())
    {
        Post(wxEVT_AXIS_AUTOSCALE);
        // Ends a drag begun by the first click, so that moving on with the button held shifts
        // neither end.
        m_drag_y = m_drag_x = -1;
        m_drag_end = 0;
        event.Skip();
        return;
    }
    if (event.RightDown())
    {
        m_drag_y = m_drag_x = -1;
        m_drag_end = 0;
        if (m_show_menu)
        {
            // The menu is owned here and destroyed on leaving the block, so a hook must not keep
            // the reference.
            std::unique_ptr<wxMenu> menu(BuildMenu());
            if (m_menu_popup_hook)
                m_menu_popup_hook(*menu);
            else
                PopupMenu(menu.get());
        }
        event.Skip();
        return;
    }
    const int x = event.GetX();
    const int y = event.GetY();
    if (event.LeftDown())
    {
        // The end nearer the pointer is taken: the labels then follow it.
        if (m_mode == AXIS_HORIZONTAL)
        {
            SetCursor(wxCursor(wxCURSOR_SIZEWE));
            m_drag_end = x <= m_width / 2 ? 2 : 1;
        }
        else
        {
            SetCursor(wxCursor(wxCURSOR_SIZENS));
            m_drag_end = y >= m_height / 2 ? 2 : 1;
        }
        m_drag_y = y;
        m_drag_x = x;
    }
    // Also reached by plain movement and by a wheel turn without the button, which is why the
    // wheel is handled after it.
    if (!event.LeftIsDown())
    {
        SetCursor(wxNullCursor);
        m_drag_y = m_drag_x = -1;
        m_drag_end = 0;
    }
    else
    {
        // The opposite end stays fixed and the range grows by the share of the panel the pointer
        // crossed. On 0 to 10 over 200 pixels, pulling the maximum 20 pixels toward the minimum
        // gives 11. The drag position then moves along, so the next event adds just its own
        // movement.
        const double range = m_max - m_min;
        if (m_mode == AXIS_HORIZONTAL)
        {
            if (x != m_drag_x && m_width > 0)
            {
                if (m_drag_end == 1)
                    m_max = m_min + range * (1.0 + static_cast<double>(m_drag_x - x) / m_width);
                else if (m_drag_end == 2)
                    m_min = m_min - range * static_cast<double>(x - m_drag_x) / m_width;
                Post(wxEVT_AXIS_RANGE_CHANGED);
                m_drag_x = x;
            }
        }
        else if (y != m_drag_y && m_height > 0)
        {
            if (m_drag_end == 1)
                m_max = m_min + range * (1.0 + static_cast<double>(y - m_drag_y) / m_height);
            else if (m_drag_end == 2)
                m_min = m_min - range * static_cast<double>(m_drag_y - y) / m_height;
            Post(wxEVT_AXIS_RANGE_CHANGED);
            m_drag_y = y;
        }
    }
    if (event.GetEventType() == wxEVT_MOUSEWHEEL)
    {
        // Returns without Skip: the wheel turn counts as handled here.
        OnWheel(event);
        return;
    }
    event.Skip();
}

void CAxisPanel::OnWheel(wxMouseEvent& event)
{
    m_drag_y = event.GetY();
    m_drag_x = event.GetX();
    const double p = m_mode == AXIS_HORIZONTAL ? m_drag_x : m_drag_y;
    const double s = m_mode == AXIS_HORIZONTAL ? m_width : m_height;
    // A panel without extent would divide by zero below.
    if (!(s > 0.0))
        return;
    const float pivot = static_cast<float>(m_min + (m_max - m_min) * p / s);
    // One notch pulls both ends 2 % toward the pivot, or pushes them 2 % away.
    const float k = event.GetWheelRotation() < 0 ? 1.0f : -1.0f;
    // Just the sign of the rotation counts, not its size. With 0 to 10, pivot 2.5 and k = 1, the
    // maximum becomes 9.85 and the minimum 0.05.
    m_max = m_max - static_cast<float>(m_max - pivot) * k / 50.0f;
    m_min = m_min + static_cast<float>(pivot - m_min) * k / 50.0f;
    Post(wxEVT_AXIS_RANGE_CHANGED);
}

wxMenu* CAxisPanel::BuildMenu() const
{
    auto* menu = new wxMenu;
    menu->Append(ID_AXIS_SET_SCALE, _("Set Scale..."), wxEmptyString);
    menu->Append(ID_AXIS_ZOOM_IN, _("Zoom In"), wxEmptyString);
    menu->Append(ID_AXIS_AUTOSCALE, _("AutoScale"), wxEmptyString);
    menu->Append(ID_AXIS_ZOOM_OUT, _("Zoom Out"), wxEmptyString);
    return menu;
}

void CAxisPanel::ZoomIn()
{
    // A quarter of the range comes off each end: -5 to 5 becomes -2.5 to 2.5.
    const double q = (m_max - m_min) * 0.25;
    m_max -= q;
    m_min += q;
    Post(wxEVT_AXIS_RANGE_CHANGED);
}

void CAxisPanel::ZoomOut()
{
    // Not the inverse of ZoomIn, as the quarter is taken from the current range: -2.5 to 2.5 grows
    // to -3.75 to 3.75.
    const double q = (m_max - m_min) * 0.25;
    m_min -= q;
    m_max += q;
    Post(wxEVT_AXIS_RANGE_CHANGED);
}

void CAxisPanel::PreferredScale()
{
    // SetAxis overwrites the preferred range, so an owner that answers a zoom with SetAxis makes
    // the zoomed range the preferred one; SetRange leaves it alone.
    m_max = m_preferred_max;
    m_min = m_preferred_min;
    Post(wxEVT_AXIS_RANGE_CHANGED);
}

void CAxisPanel::RequestAutoScale()
{
    // The range stays untouched here; the owner knows the data and sets the new one.
    Post(wxEVT_AXIS_AUTOSCALE);
}

void CAxisPanel::ApplyRange(double max, double min)
{
    // Stored as given. A maximum not above the minimum is caught at layout, where ComputeTicks
    // then makes no labels.
    m_max = max;
    m_min = min;
    Post(wxEVT_AXIS_RANGE_CHANGED);
}

void CAxisPanel::OnCommand(wxCommandEvent& event)
{
    switch (event.GetId())
    {
    case ID_AXIS_SET_SCALE:
        // The dialog gets pointers to the range itself, and the owner is told only if it returns
        // true.
        if (AppResources::ShowGraphSetScaleDialog(this, &m_max, &m_min))
            Post(wxEVT_AXIS_RANGE_CHANGED);
        break;
    case ID_AXIS_PREFERRED_SCALE: PreferredScale(); break;
    case ID_AXIS_ZOOM_IN: ZoomIn(); break;
    case ID_AXIS_AUTOSCALE: RequestAutoScale(); break;
    case ID_AXIS_ZOOM_OUT: ZoomOut(); break;
    default: event.Skip(); break;
    }
}
