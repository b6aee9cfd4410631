#include "shared/ClickText.h"

#include <wx/dcbuffer.h>

wxBEGIN_EVENT_TABLE(wxClickText, wxGenericStaticText)
    EVT_LEFT_DOWN(wxClickText::OnLeftDown)
    EVT_ERASE_BACKGROUND(wxClickText::OnEraseBackground)
    EVT_ENTER_WINDOW(wxClickText::OnEnterWindow)
    EVT_LEAVE_WINDOW(wxClickText::OnLeaveWindow)
wxEND_EVENT_TABLE()

wxClickText::wxClickText(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                         const wxSize& size, long style, const wxString& name)
    : wxGenericStaticText(parent, id, label, pos, size, style, name)
{
    m_normalColour = GetBackgroundColour();
    // The text paints its whole area itself, background first, so that
    // nothing is erased between two pictures.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetDoubleBuffered(true);
    // Bound after the generic text's own painter, so this one is asked first.
    Bind(wxEVT_PAINT, &wxClickText::OnPaint, this);
}

wxVisualAttributes wxClickText::GetDefaultAttributes() const
{
    return m_theme.Get([this] { return wxGenericStaticText::GetDefaultAttributes(); });
}

void wxClickText::OnLeftDown(wxMouseEvent& event)
{
    // Queued, not sent at once: the parent's handler runs after the press has
    // been dealt with, as after a button's click.
    auto* click = new wxCommandEvent(wxEVT_BUTTON, GetId());
    click->SetEventObject(this);
    click->ResumePropagation(wxEVENT_PROPAGATE_MAX);
    QueueEvent(click);
    event.Skip();
}

void wxClickText::OnEraseBackground(wxEraseEvent&)
{
}

void wxClickText::OnEnterWindow(wxMouseEvent& event)
{
    m_normalColour = GetParent() ? GetParent()->GetBackgroundColour() : GetBackgroundColour();
    SetBackgroundColour(m_normalColour.ChangeLightness(150));
    Repaint();
    event.Skip();
}

void wxClickText::OnLeaveWindow(wxMouseEvent& event)
{
    SetBackgroundColour(m_normalColour);
    Repaint();
    event.Skip();
}

void wxClickText::Repaint()
{
    ClearBackground();
    Refresh(true);
    Update();
}

void wxClickText::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    // A text squeezed to no height (a slot too low for its bar) shows nothing, yet
    // the toolkit still sends it the charts' exposures beside it.
    const wxSize size = GetClientSize();
    if (size.x <= 0 || size.y <= 0)
        return;
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    dc.SetFont(GetFont());
    dc.SetTextForeground(IsEnabled() ? GetForegroundColour()
                                     : wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
    dc.DrawLabel(GetLabelText(), GetClientRect(), GetAlignment());
}
