#pragma once
// One meter: a value text drawn as large as the window allows, a vertical level
// bar with a percentage, or the value text in alarm colours. The owner sets the
// text, fill fraction, mode and colours and asks the meter to redraw.
#include <wx/bitmap.h>
#include <wx/menu.h>
#include <wx/panel.h>

#include <memory>

class kymVoltText : public wxPanel
{
public:
    // Display modes.
    enum
    {
        MODE_TEXT = 0,
        MODE_BANDS = 1,
        MODE_BAR = 2,
        MODE_ALARM = 3,
        MODE_FIXED_TEXT = 100   // the value text without a click menu
    };
    static constexpr int ID_EDIT_MENU_ITEM = 10000;

    kymVoltText(wxWindow* parent, wxWindowID id, const wxString& text, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);

    // Members set directly by the owner.
    wxString m_text;
    int m_mode = MODE_TEXT;
    float m_fill = 0.0f;   // bar level 0..1; clamped and stored back when drawn

    // The command id the meters send when asked to edit, and the id of the meter
    // last asked.
    static int s_edit_command_id;
    static int s_last_edit_id;

    // Refits the font to the text and mode (as a size change does) and refreshes.
    void UpdateText();
    // Largest point size n at which text fits a box of width x height (extent
    // gets its size there); the window font then takes n + 1. -1 for an empty
    // text, 0 when nothing fits (font left alone).
    int FitFont(const wxString& text, int width, int height, wxSize* extent);
    // The meter as it paints, drawn into a bitmap of the client size.
    wxBitmap RenderBitmap();
    // The click menu ("Edit..."); null in the fixed-text mode.
    std::unique_ptr<wxMenu> CreateMenu() const;

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void ShowMenu(wxMouseEvent& event);
    void OnEdit(wxCommandEvent& event);
    void Render(wxDC& dc, int w, int h);
    void FitToMode();
    wxBitmap m_buffer;

    wxDECLARE_EVENT_TABLE();
};
