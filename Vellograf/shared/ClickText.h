#pragma once
// A static text that acts as a flat button: it lights up under the mouse
// pointer, and a left press on it sends a button click with its window id up
// through its parents. On GTK the native static text has no window of its own
// and never hears the pointer enter or leave, so this one is drawn by the
// toolkit's generic text.
#include <wx/generic/stattextg.h>

#include "wx/KeptThemeAttributes.h"

class wxClickText : public wxGenericStaticText
{
public:
    wxClickText(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0,
                const wxString& name = wxASCII_STR(wxStaticTextNameStr));

    // The colour the text returns to when the pointer leaves it.
    const wxColour& GetNormalColour() const { return m_normalColour; }
    // The theme's, kept: it is painted at every redraw of the window it is in.
    wxVisualAttributes GetDefaultAttributes() const override;

private:
    void OnLeftDown(wxMouseEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    void OnEnterWindow(wxMouseEvent& event);
    void OnLeaveWindow(wxMouseEvent& event);
    void OnPaint(wxPaintEvent& event);
    void Repaint();

    wxColour m_normalColour;
    CKeptThemeAttributes m_theme{*this};

    wxDECLARE_EVENT_TABLE();
};
