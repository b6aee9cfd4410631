#pragma once
// A flat text button with an optional drop-down arrow part at its right. A
// click on the main part sends wxEVT_BUTTON with the button's id, a click on
// the arrow part wxEVT_MULTIBUTTON_DROPDOWN. Without MULTIBUTTON_FIXED_SIZE the
// button fits its width to the label whenever the label changes.
#include <wx/control.h>

#include "wx/KeptThemeAttributes.h"

wxDECLARE_EVENT(wxEVT_MULTIBUTTON_DROPDOWN, wxCommandEvent);

class CMultiButton : public wxControl
{
public:
    // Style bits (combine with the window style).
    static constexpr long MULTIBUTTON_DROPDOWN = 0x0001;    // has an arrow part
    static constexpr long MULTIBUTTON_FIXED_SIZE = 0x0002;  // keeps the given size

    CMultiButton() = default;
    CMultiButton(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long button_style = 0);

    bool HasDropDown() const { return (m_button_style & MULTIBUTTON_DROPDOWN) != 0; }
    bool IsFixedSize() const { return (m_button_style & MULTIBUTTON_FIXED_SIZE) != 0; }
    void SetLabel(const wxString& label) override;
    // Width of the arrow part in pixels (0 without one).
    int GetDropDownWidth() const;
    // What a click at x (client pixels) sends; the mouse handler and tests use it.
    void ClickAt(int x);
    // The theme's, kept: a window's bar of buttons is painted at every redraw of it.
    wxVisualAttributes GetDefaultAttributes() const override;

protected:
    wxSize DoGetBestClientSize() const override;

private:
    void OnPaint(wxPaintEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnEnterLeave(wxMouseEvent& event);

    long m_button_style = 0;
    wxSize m_given_size = wxDefaultSize;
    bool m_hover = false;
    CKeptThemeAttributes m_theme{*this};

    wxDECLARE_DYNAMIC_CLASS(CMultiButton);
};
