/*
 * Shows a text, a picture or a blank area in a panel. SetImage and SetSettings switch between
 * them, each clearing what the other had set, and Render picks the text first, then the picture,
 * then the blank. Rendering is not purely visual: text mode changes the panel's own colours, and
 * the blank case reports a mark to the sink or the document.
 */
#include "displays/ImageDisplay.h"
#include "shared/FrameServices.h"
#include "displays/OffscreenPaint.h"

#include "document/VgfDocument.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/gdicmn.h>

#include <cmath>

kymImageDisplay::kymImageDisplay(wxWindow* parent, wxWindowID id, const wxBitmap& picture, const wxPoint& pos,
                                 const wxSize& size, long style, CVgfDocument* document)
    : wxPanel(parent, id, pos, size, style, wxT("panel")), m_picture(picture)
{
    m_background = m_initial_background = GetBackgroundColour();
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &kymImageDisplay::OnPaint, this);
    Bind(wxEVT_SIZE, &kymImageDisplay::OnSize, this);
    m_document = document;
    if (!m_document)
    {
        m_document = IApplicationDocument::Get();
    }
}

wxSize kymImageDisplay::SetImage(const wxBitmap& picture)
{
    m_picture = picture;
    // Text mode recolours the panel while rendering, so the colour it had at construction is
    // restored here.
    SetBackgroundColour(m_initial_background);
    m_background = m_initial_background;
    m_text_mode = false;
    if (!m_picture.IsOk())
        return wxSize(10, 10);
    // Room for a margin of 5 pixels on each side, matching the offset at which Render draws: a 640
    // x 480 picture asks for 650 x 490.
    return wxSize(m_picture.GetWidth() + 10, m_picture.GetHeight() + 10);
}

void kymImageDisplay::SetSettings(const DisplayTextSettings& settings)
{
    m_settings = settings;
    m_text_mode = true;
    m_picture = wxNullBitmap;
    Refresh();
}

wxColour kymImageDisplay::ReadColour(const wxString& text)
{
    // Names from the colour database come first; other text is left to wxColour's own parsing,
    // which accepts forms such as #FF8000. Text it cannot parse yields an invalid colour.
    const wxColour named = wxTheColourDatabase->Find(text);
    if (named.IsOk())
        return named;
    return wxColour(text);
}

wxFont kymImageDisplay::MakeFont(const DisplayTextSettings& s)
{
    // A positive point size wins over the pixel size. Weight is set after AllFlags because
    // AllFlags also derives a weight from the bold and light flags and would overwrite it.
    wxFontInfo info = s.point_size > 0.0f ? wxFontInfo(static_cast<double>(s.point_size)) : wxFontInfo(s.pixel_size);
    info.Family(static_cast<wxFontFamily>(s.family))
        .FaceName(s.face_name)
        .AllFlags(s.flags)
        .Weight(s.weight)
        .Encoding(static_cast<wxFontEncoding>(s.encoding));
    return wxFont(info);
}

void kymImageDisplay::Render(wxDC& dc, int w, int h)
{
    dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    if (m_text_mode)
    {
        const wxColour background = ReadColour(m_settings.background_colour);
        const wxColour foreground = ReadColour(m_settings.text_colour);
        // The colours are set on the panel and read back from it, so an invalid one turns into the
        // panel's default before it reaches the brush. m_background stays as it was.
        SetBackgroundColour(background);
        SetForegroundColour(foreground);
        dc.SetBackground(wxBrush(GetBackgroundColour(), wxBRUSHSTYLE_SOLID));
        dc.Clear();
        dc.SetTextForeground(GetForegroundColour());
        dc.SetTextBackground(GetBackgroundColour());
        dc.SetFont(MakeFont(m_settings));
        wxCoord tw = 0, th = 0;
        dc.GetTextExtent(m_settings.text, &tw, &th);
        if (m_settings.angle != 0.0)
        {
            // Rotated text is placed by a square whose side is the text's diagonal. A 300 x 40
            // text has d = 302, so in an 800 x 600 area it is drawn from (249, 149).
            const int d = static_cast<int>(std::sqrt(static_cast<double>(tw) * tw + static_cast<double>(th) * th));
            dc.DrawRotatedText(m_settings.text, (w - d) / 2, (h - d) / 2, m_settings.angle);
        }
        else
        {
            dc.DrawText(m_settings.text, (w - tw) / 2, (h - th) / 2);
        }
        return;
    }
    if (m_picture.IsOk())
    {
        dc.DrawBitmap(m_picture, 5, 5, false);
        return;
    }
    // Nothing to show: the recording notes the blank with its colour.
    wxString name = wxTheColourDatabase->FindName(m_background);
    // A colour without a database name is noted in CSS form, such as rgb(1, 2, 3).
    if (name.empty())
        name = m_background.GetAsString(wxC2S_CSS_SYNTAX);
    // A sink replaces the document rather than adding to it. Each rendering of a blank gets here,
    // including one made through RenderBitmap, so drawing more often adds more marks.
    if (m_mark_sink)
        m_mark_sink(name, -1, -1, BLANK_MARK_KIND);
    else if (m_document)
        m_document->AddMarkAt(name, -1, -1, BLANK_MARK_KIND);
}

wxBitmap kymImageDisplay::RenderBitmap()
{
    return RenderOffscreen(*this, [this](wxDC& dc, int w, int h) { Render(dc, w, h); });
}

void kymImageDisplay::OnPaint(wxPaintEvent&)
{
    PaintOffscreen(*this, m_buffer, [this](wxDC& dc, int w, int h) { Render(dc, w, h); });
}

void kymImageDisplay::OnSize(wxSizeEvent& event)
{
    // Text is positioned from the client size, so a resize needs a full repaint.
    Refresh();
    event.Skip();
}
