#pragma once
// The stimulus display: a picture (the media image the experiment shows) or a
// text in a chosen font, colours and angle. With nothing to show it records the
// fact as a mark, so that the recording says when the subject saw a blank.
#include <wx/bitmap.h>
#include <wx/font.h>
#include <wx/panel.h>

#include <functional>

class CVgfDocument;

// A text step of the stimulus display. The font fields are those of wxFontInfo.
struct DisplayTextSettings
{
    wxString text;
    float point_size = -1.0f;                 // -1: none (the pixel size or the default)
    wxSize pixel_size = wxDefaultSize;
    int family = wxFONTFAMILY_DEFAULT;        // 70
    wxString face_name;
    int flags = 0;                            // wxFONTFLAG_ITALIC, wxFONTFLAG_UNDERLINED, ...
    int weight = wxFONTWEIGHT_NORMAL;         // 400
    int encoding = wxFONTENCODING_DEFAULT;    // 0
    double angle = 0.0;                       // degrees
    wxString text_colour;                     // a colour name or any colour text the toolkit reads
    wxString background_colour;
};

class kymImageDisplay : public wxPanel
{
public:
    static constexpr int BLANK_MARK_KIND = 2002;
    // Where the blank marks go: text, channel, position, kind.
    using MarkSink = std::function<void(const wxString&, int, int, int)>;

    // The document defaults to the application's (none outside the program).
    kymImageDisplay(wxWindow* parent, wxWindowID id, const wxBitmap& picture = wxNullBitmap,
                    const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                    long style = wxTAB_TRAVERSAL, CVgfDocument* document = nullptr);

    // Shows the picture (no refresh: the caller refreshes). Returns its size plus
    // 10 on each side (10 x 10 for an invalid picture).
    wxSize SetImage(const wxBitmap& picture);
    // Shows the text of the settings instead of a picture, and refreshes.
    void SetSettings(const DisplayTextSettings& settings);
    const DisplayTextSettings& GetSettings() const { return m_settings; }
    bool IsTextMode() const { return m_text_mode; }
    const wxBitmap& GetPicture() const { return m_picture; }
    // Replaces the document as the receiver of blank marks.
    void SetMarkSink(MarkSink sink) { m_mark_sink = std::move(sink); }
    // The display as it paints, drawn into a bitmap of the client size.
    wxBitmap RenderBitmap();
    // The font a text step is drawn in.
    static wxFont MakeFont(const DisplayTextSettings& settings);
    // A colour name of the colour database, or else the toolkit's reading of the text.
    static wxColour ReadColour(const wxString& text);

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void Render(wxDC& dc, int w, int h);

    wxBitmap m_picture;
    wxColour m_background;
    wxColour m_initial_background;
    bool m_text_mode = false;
    DisplayTextSettings m_settings;
    CVgfDocument* m_document = nullptr;
    MarkSink m_mark_sink;
    wxBitmap m_buffer;
};
