/*
 * Shows eye tracking in a pane: the stimulus picture or background colour, a heat map of recent
 * gaze, fixation circles and areas of interest. UpdateDisplay takes a snapshot of the gaze data
 * from m_view_source, picks the current sample and turns it into members: picture, heat image and
 * fixation list. Render only reads those members, so on-screen painting and RenderBitmap draw the
 * same content. Within an update the order matters: scale and screen size come first, because the
 * user text, the fixations and the heat points are all converted with them.
 */
#include "displays/EyeTrackingDisplay.h"
#include "displays/OffscreenPaint.h"

#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"

#include <wx/dc.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/tokenzr.h>

#include <algorithm>
#include <cmath>

CkymEyeTrackingDisplay::CkymEyeTrackingDisplay(CVgfDocument* document, wxWindow* parent, wxWindowID id,
                                               const wxBitmap& picture, const wxPoint& pos, const wxSize& size,
                                               long style)
    : wxPanel(parent, id, pos, size, style, wxT("panel")), m_document(document), m_picture(picture)
{
    m_background = m_initial_background = GetBackgroundColour();
    // Tells wxWidgets that the paint handler covers the whole client area, so it isn't erased
    // first; that is why Render begins by clearing to m_background.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_stamp = HeatMapMakeStamp(16, HeatMapFalloffSqrt);
    Bind(wxEVT_PAINT, &CkymEyeTrackingDisplay::OnPaint, this);
    Bind(wxEVT_IDLE, &CkymEyeTrackingDisplay::OnIdle, this);
    // Without a document both callbacks stay empty: UpdateDisplay then returns early and
    // ShowUserText finds no media path.
    if (m_document)
    {
        // The callbacks hold the bare pointer, so the document must outlive their use. They ask it
        // for the data module on each call instead of keeping a reference.
        CVgfDocument* doc = m_document;
        m_view_source = [doc]() {
            CDataModule& data = doc->GetDataModule();
            SGazeView view;
            view.acquiring = data.IsAcquiring();
            view.display_width = data.GetDisplayWidth();
            view.display_start = doc->GetDisplayStartTime();
            // The gaze is looked up at the middle of the displayed stretch: a display width of 10
            // asks for 5.
            view.gaze = data.GetGazeDataAtTime(view.seconds, view.block_start,
                                               static_cast<float>(view.display_width / 2.0));
            return view;
        };
        m_media_lookup = [doc](const wxString& name) { return doc->GetDataModule().FindMediaFile(name); };
    }
}

void CkymEyeTrackingDisplay::OnIdle(wxIdleEvent& event)
{
    // UpdateDisplay clears m_pending itself, so one request leads to one update. Unforced, it may
    // still decide that nothing has changed.
    if (m_pending)
        UpdateDisplay(false);
    event.Skip();
}

// Positions are fractions of the screen, scaled by s percent: x 0.5 on a screen 1920 wide at s =
// 50 gives pixel 480. The radius grows with the duration and ignores s: circle size 40 and
// duration 0.25 give 10. m_screen_w, m_screen_h and m_settings must already be set.
CkymEyeTrackingDisplay::SFixation CkymEyeTrackingDisplay::FixationOf(const CGazeSample& sample, int s) const
{
    SFixation f;
    f.x = static_cast<int>(sample.m_fixation_x * m_screen_w * static_cast<float>(s) / 100.0f);
    f.y = static_cast<int>(sample.m_fixation_y * m_screen_h * static_cast<float>(s) / 100.0f);
    f.radius = static_cast<int>(static_cast<float>(m_settings.circle_size) * sample.m_fixation_duration);
    f.number = static_cast<int>(sample.m_fixation_number);
    return f;
}

void CkymEyeTrackingDisplay::ListFixation(const CGazeSample& sample, int s)
{
    // A duration exactly equal to the filter is left out.
    if (sample.m_fixation_duration > m_settings.outlier_filter)
        m_fixations.push_back(FixationOf(sample, s));
}

void CkymEyeTrackingDisplay::ShowUserText(const wxString& text, int s)
{
    // Empty fields are kept so that each value stays at its fixed position even when one before it
    // is blank.
    const wxArrayString fields = wxStringTokenize(text, wxT(":"), wxTOKEN_RET_EMPTY_ALL);
    if (!text.Contains(wxT("IMAGE:")))
    {
        // Going back to the initial colour first keeps an earlier COLOR: text from lingering. A
        // text with IMAGE: skips this branch and leaves the background as it was.
        m_background = m_initial_background;
        if (text.Contains(wxT("COLOR:")) && fields.size() > 1)
        {
            wxString name = fields[1];
            name.Trim(false);
            // A text the toolkit cannot read as a colour leaves the initial one.
            const wxColour colour(name);
            if (colour.IsOk())
                m_background = colour;
        }
        return;
    }
    // A missing field or one that isn't wholly a number counts as 0.
    auto number = [&fields](size_t k) {
        long value = 0;
        if (k >= fields.size() || !fields[k].Strip(wxString::both).ToLong(&value))
            return 0L;
        return value;
    };
    const long X = number(1);
    const long Y = number(2);
    // Picture coordinates are scaled and then made relative to the screen's scaled origin: X = 100
    // at s = 50 with an origin of 10 gives 40. This happens before the name is checked, so the
    // position changes even when no picture follows.
    m_picture_pos.x = static_cast<int>(static_cast<float>(X * s / 100) - m_scaled_screen[0]);
    m_picture_pos.y = static_cast<int>(static_cast<float>(Y * s / 100) - m_scaled_screen[1]);
    if (fields.size() < 4 || fields[3].empty())
        return;
    const wxString name = fields[3];
    const wxString path = m_media_lookup ? m_media_lookup(name) : wxString();
    if (path.empty())
    {
        m_picture_error = wxString::Format(_("The stimulus picture \"%s\" is not in the media folders."), name);
        return;
    }
    wxImage image;
    {
        wxLogNull quiet;   // the error below says it once, in the pane
        image.LoadFile(path, wxBITMAP_TYPE_ANY);
    }
    if (!image.IsOk())
    {
        m_picture_error = wxString::Format(_("The stimulus picture \"%s\" cannot be read."), path);
        return;
    }
    const int w = s * image.GetWidth() / 100;
    const int h = s * image.GetHeight() / 100;
    // A tiny picture can scale down to nothing, as 1 pixel at 50 percent gives 0, and Rescale
    // needs positive sizes. No picture is shown then, and no error.
    if (w <= 0 || h <= 0)
        return;
    m_picture = wxBitmap(image.Rescale(w, h));
}

// Writes one pixel per grid cell, so m_heat_image must have the grid's size and an alpha plane,
// and m_saturation must be set beforehand. Colour and alpha are separate planes: cell 5 fills
// colour bytes 15 to 17 and alpha byte 5.
void CkymEyeTrackingDisplay::RenderHeat(const HeatMapGrid& grid)
{
    unsigned char* rgb = m_heat_image.GetData();
    unsigned char* alpha = m_heat_image.GetAlpha();
    const size_t cells = static_cast<size_t>(grid.width) * grid.height;
    for (size_t k = 0; k < cells; ++k)
    {
        const HeatMapPixel pixel = HeatMapCellPixel(grid.cells[k], m_saturation);
        rgb[3 * k] = pixel.colour.r;
        rgb[3 * k + 1] = pixel.colour.g;
        rgb[3 * k + 2] = pixel.colour.b;
        alpha[k] = pixel.alpha;
    }
}

void CkymEyeTrackingDisplay::UpdateDisplay(bool force)
{
    m_pending = false;
    if (!m_view_source)
        return;
    const SGazeView view = m_view_source();
    if (!view.acquiring)
    {
        // Outside acquisition, the work is repeated only when the displayed stretch has moved or
        // changed width, or when forced. During acquisition each call goes through, since new
        // samples arrive without either changing.
        if (view.display_width == m_last_width && view.display_start == m_last_start && !force)
            return;
        m_last_width = view.display_width;
        m_last_start = view.display_start;
    }
    ++m_updates;
    m_fixations.clear();
    // Dropped on each full update, the constructor's picture included; ShowUserText sets it again
    // if the current sample names one.
    m_picture = wxNullBitmap;
    m_picture_error.clear();
    m_settings_in_use = false;
    m_gaze = view.gaze;
    const CGazePointData* gaze = view.gaze;
    // The code below reads samples[0] and size() - 1, so an empty list must not get in.
    if (gaze && gaze->m_screen_width > 1.0f && !gaze->m_samples.empty())
    {
        const std::vector<CGazeSample>& samples = gaze->m_samples;
        m_settings = CGazePointData::DisplaySettings();
        m_settings_in_use = true;
        const int s = m_settings.scaling;
        m_scale = s;
        for (size_t k = 0; k < 4; ++k)
            m_scaled_screen[k] = gaze->Screen()[k] * static_cast<float>(s) / 100.0f;
        m_screen_w = gaze->m_screen_width;
        m_screen_h = gaze->m_screen_height;
        const int heat_w = static_cast<int>(m_scaled_screen[2]);
        const int heat_h = static_cast<int>(m_scaled_screen[3]);
        // The grid has one cell per scaled screen pixel, so both sides are bounded. Outside the
        // bounds grid stays null and the image is destroyed, which makes Render skip the heat map.
        const bool heat = heat_w > 0 && heat_h > 0 && heat_w <= MAX_HEAT_SIDE && heat_h <= MAX_HEAT_SIDE;
        std::unique_ptr<HeatMapGrid> grid;
        if (heat)
        {
            m_heat_image.Create(heat_w, heat_h, true);
            m_heat_image.SetAlpha();
            // Alpha 0 is fully transparent, so the image hides nothing until RenderHeat fills it.
            std::fill_n(m_heat_image.GetAlpha(), static_cast<size_t>(heat_w) * heat_h, 0);
            grid = HeatMapNewGrid(static_cast<unsigned>(heat_w), static_cast<unsigned>(heat_h));
        }
        else
        {
            m_heat_image.Destroy();
        }
        // Sample spacing in milliseconds, taken from the first two samples: 0.00 and 0.02 give 20.
        // A lone sample has no spacing and gets the fixed value.
        const double period = samples.size() >= 2 ? (samples[1].m_time - samples[0].m_time) * 1000.0 : 16.6667;
        const double offset = (view.block_start.IsValid() && gaze->m_start_time.IsValid())
                                  ? (gaze->m_start_time - view.block_start).GetMilliseconds().ToDouble() / 1000.0
                                  : 0.0;
        // Converts the displayed moment to the samples' own clock. With a first sample at 0, gaze
        // starting 2 s after the block, no time offset and view.seconds = 5, u is 3.
        const double u = samples[0].m_time - (offset + m_settings.time_offset) + view.seconds;
        size_t shown = 0;
        if (view.acquiring)
            shown = samples.size() - 1;
        else
        {
            // Finds the last sample before u, relying on ascending times: with 0, 0.02, 0.04, 0.06
            // and u = 0.05 it stops at index 2. If none is earlier, index 0 stays.
            for (size_t k = 1; k < samples.size() && samples[k].m_time < u; ++k)
                shown = k;
        }
        const CGazeSample& current = samples[shown];
        ShowUserText(current.m_user_data, s);
        ListFixation(current, s);
        if (!view.acquiring)
        {
            const double since = current.m_time - m_settings.gaze_duration;
            // Walks back from the sample before the current one until the gaze duration is used
            // up. The test precedes the decrement, so shown = 3 visits 2 and 1, and shown = 0
            // visits none; index 0 is never visited.
            for (size_t k = shown; k-- > 1 && samples[k].m_time > since;)
            {
                const CGazeSample& earlier = samples[k];
                // Samples with the current fixation's number are passed over, as that fixation is
                // already listed.
                if (earlier.m_fixation_number < current.m_fixation_number)
                    ListFixation(earlier, s);
                if (grid && m_stamp)
                {
                    const int gx = static_cast<int>(earlier.m_x * m_screen_w * static_cast<float>(s) / 100.0f);
                    const int gy = static_cast<int>(earlier.m_y * m_screen_h * static_cast<float>(s) / 100.0f);
                    // Off-screen gaze (negative included) is dropped by the grid.
                    HeatMapAddPoint(*grid, static_cast<unsigned>(gx), static_cast<unsigned>(gy), *m_stamp);
                }
            }
        }
        if (m_settings.show_heatmap && grid)
        {
            // Turns a time into a number of samples: a maximum of 500 with a 20 ms period gives
            // 25. Two equal sample times make the period 0 and the result not finite, which the
            // next test replaces with 1.
            m_saturation = static_cast<float>(m_settings.heatmap_max / period);
            if (m_saturation == 0.0f || !std::isfinite(m_saturation))
                m_saturation = 1.0f;
            RenderHeat(*grid);
        }
        HeatMapFreeGrid(grid);
    }
    Refresh();
}

// Later layers cover earlier ones: background, picture, heat map, fixations, screen frame, areas
// of interest, then the error text.
void CkymEyeTrackingDisplay::Render(wxDC& dc, int, int h)
{
    dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
    dc.SetBackground(wxBrush(m_background));
    dc.Clear();
    if (m_picture.IsOk())
        dc.DrawBitmap(m_picture, m_picture_pos.x, m_picture_pos.y, false);
    // Circles and rectangles from here on are outlines only; a filled brush would hide the picture
    // and heat map beneath them.
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    if (m_settings_in_use && m_settings.show_heatmap && m_heat_image.IsOk())
        dc.DrawBitmap(wxBitmap(m_heat_image), 0, 0, true);
    if (!m_fixations.empty() && m_settings.show_fixations)
    {
        dc.SetPen(*wxRED_PEN);
        dc.SetFont(*wxSMALL_FONT);
        for (const SFixation& f : m_fixations)
        {
            dc.DrawCircle(f.x, f.y, f.radius);
            dc.DrawText(wxString::Format(wxT("%i"), f.number), f.x - f.radius, f.y - 5);
        }
    }
    if (m_scaled_screen[2] > 1.0f)
    {
        dc.SetPen(*wxGREEN_PEN);
        dc.DrawRectangle(0, 0, static_cast<int>(m_scaled_screen[2]), static_cast<int>(m_scaled_screen[3]));
    }
    if (m_picture.IsOk() && m_settings_in_use && m_settings.show_aoi)
    {
        dc.SetPen(*wxBLUE_PEN);
        const float s = static_cast<float>(m_scale);
        const float px = static_cast<float>(m_picture_pos.x);
        const float py = static_cast<float>(m_picture_pos.y);
        // Areas are given in unscaled picture coordinates, so they are scaled and then shifted by
        // the picture's position: 200 at scale 50 with px = 30 lands on 130. A circle uses m_c as
        // its radius; a rectangle uses m_c and m_d as its opposite corner.
        for (const CGazeAreaOfInterest& area : m_settings.aoi)
        {
            const std::array<float, 4> v{area.m_a, area.m_b, area.m_c, area.m_d};
            if (area.m_shape == CGazeAreaOfInterest::SHAPE_CIRCLE)
                dc.DrawCircle(static_cast<int>(s * v[0] / 100.0f + px), static_cast<int>(s * v[1] / 100.0f + py),
                              static_cast<int>(std::floor(s * v[2] / 100.0f)));
            else if (area.m_shape == CGazeAreaOfInterest::SHAPE_RECTANGLE)
            {
                const int left = static_cast<int>(s * v[0] / 100.0f + px);
                const int top = static_cast<int>(s * v[1] / 100.0f + py);
                const int right = static_cast<int>(s * v[2] / 100.0f + px);
                const int bottom = static_cast<int>(s * v[3] / 100.0f + py);
                // A wxRect made from two points includes both corners, so left 10 and right 20
                // give a width of 11.
                dc.DrawRectangle(wxRect(wxPoint(left, top), wxPoint(right, bottom)));
            }
        }
    }
    if (!m_picture_error.empty())
    {
        // A stimulus that cannot be shown says why, at the foot of the pane.
        dc.SetFont(*wxSMALL_FONT);
        dc.SetTextForeground(*wxRED);
        dc.DrawText(m_picture_error, 2, h - dc.GetCharHeight() - 2);
    }
}

wxBitmap CkymEyeTrackingDisplay::RenderBitmap()
{
    return RenderOffscreen(*this, [this](wxDC& dc, int w, int h) { Render(dc, w, h); });
}

void CkymEyeTrackingDisplay::OnPaint(wxPaintEvent&)
{
    PaintOffscreen(*this, m_buffer, [this](wxDC& dc, int w, int h) { Render(dc, w, h); });
}
