#pragma once
// The bar above each chart of the recording window (View > Channel Bars): the
// channel's menu button, its title, the name of its input mode or function,
// Zoom In, AutoScale and Zoom Out, the button that adds a computed channel
// reading it, and its chosen function value. Every part sends its own command
// to the chart panel, which acts on the chart's channel; the bar only shows.
//
// While the bars are hidden the charts write the titles themselves. GUI thread
// only.
#include <wx/bitmap.h>
#include <wx/panel.h>

class CDisplayChannel;
class kymBitmapButton;
class wxClickText;

class CChannelBar : public wxPanel
{
public:
    enum
    {
        ID_BAR = 13957,
        ID_MENU_BUTTON = 13958,
        ID_TITLE = 13959,
        ID_MODE = 13961,
        ID_ZOOM_IN = 13962,
        ID_AUTOSCALE = 13963,
        ID_ZOOM_OUT = 13964,
        ID_NEW_CHANNEL = 13965,
        ID_VALUE = 13966
    };
    // Pixel sizes before the user-interface scale.
    static constexpr int HEIGHT = 18;
    static constexpr int TITLE_WIDTH = 110;
    static constexpr int MODE_WIDTH = 60;

    explicit CChannelBar(wxWindow* parent);

    // Title ("first & second" for two channels in one chart), colours and the
    // mode text; no channel leaves an empty bar.
    void SetChannels(const CDisplayChannel* channel, const CDisplayChannel* second, const wxString& mode);
    void SetValueText(const wxString& text);
    // While recording the new-channel button is off.
    void SetRecording(bool recording);

    wxString GetTitleText() const;
    wxString GetModeText() const;
    wxString GetValueText() const;
    wxWindow* GetPart(int id) const { return FindWindow(id); }

    // The bar as it shows, drawn offscreen (copies and prints of the charts).
    wxBitmap Render();

private:
    // The 16-pixel pictures of the zoom, auto-scale and new-channel buttons.
    static wxBitmap Picture(int id);

    wxClickText* m_title = nullptr;
    wxClickText* m_mode = nullptr;
    wxClickText* m_value = nullptr;
    kymBitmapButton* m_new_channel = nullptr;
};
