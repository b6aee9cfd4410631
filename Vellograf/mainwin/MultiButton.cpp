/*
 * Draws a flat push button that can carry a drop-down arrow at its right end, and reports a click
 * as one of two events by where it falls. GetDropDownWidth gives the arrow's share to measuring,
 * painting and click handling alike, so the three agree on where the arrow begins. A fitted button
 * follows its label and has its parent laid out again when the label changes; a fixed one keeps
 * its size. The mouse entering or leaving sets the hover flag that the next paint reads.
 */
#include "mainwin/MultiButton.h"

#include <wx/dcclient.h>
#include <wx/renderer.h>
#include <wx/settings.h>

wxDEFINE_EVENT(wxEVT_MULTIBUTTON_DROPDOWN, wxCommandEvent);

wxIMPLEMENT_DYNAMIC_CLASS(CMultiButton, wxControl);

namespace
{
constexpr int TEXT_MARGIN = 4;
constexpr int ARROW_WIDTH = 14;
}

wxVisualAttributes CMultiButton::GetDefaultAttributes() const
{
    return m_theme.Get([this] { return wxControl::GetDefaultAttributes(); });
}

CMultiButton::CMultiButton(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                           const wxSize& size, long button_style)
    : m_button_style(button_style), m_given_size(size)
{
    wxControl::Create(parent, id, pos, size, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE, wxDefaultValidator,
                      wxT("button"));
    // With this style the background is not erased beforehand, so OnPaint has to fill the whole
    // client area itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // The base version only stores the text; the class's own SetLabel would also resize the button
    // and lay out the parent.
    wxControl::SetLabel(label);
    if (!IsFixedSize())
        SetSize(GetBestSize());
    SetInitialSize(IsFixedSize() ? size : GetBestSize());
    Bind(wxEVT_PAINT, &CMultiButton::OnPaint, this);
    Bind(wxEVT_LEFT_UP, &CMultiButton::OnLeftUp, this);
    Bind(wxEVT_ENTER_WINDOW, &CMultiButton::OnEnterLeave, this);
    Bind(wxEVT_LEAVE_WINDOW, &CMultiButton::OnEnterLeave, this);
}

int CMultiButton::GetDropDownWidth() const
{
    return HasDropDown() ? FromDIP(ARROW_WIDTH) : 0;
}

// A fitted button is as wide as its label (never narrower than the size it was
// given at creation); a fixed one keeps the given size.
wxSize CMultiButton::DoGetBestClientSize() const
{
    // A fixed button created with a default width or height (-1) falls through and is measured
    // like a fitted one.
    if (IsFixedSize() && m_given_size.IsFullySpecified())
        return m_given_size;
    wxClientDC dc(const_cast<CMultiButton*>(this));
    dc.SetFont(GetFont());
    const wxSize text = dc.GetMultiLineTextExtent(GetLabel());
    // A label of 60 by 15 with an arrow 14 wide gives 60 + 8 + 14 = 82 by 19.
    wxSize best(text.x + 2 * TEXT_MARGIN + GetDropDownWidth(), text.y + TEXT_MARGIN);
    // The height given at creation is a floor; a default of -1 never exceeds the measured height.
    if (m_given_size.y > best.y)
        best.y = m_given_size.y;
    return best;
}

void CMultiButton::SetLabel(const wxString& label)
{
    if (label == GetLabel())
        return;
    wxControl::SetLabel(label);
    if (!IsFixedSize())
    {
        // GetBestSize answers from a cached value, which must be dropped before the new label is
        // measured. The minimum size is set too, so that the parent's layout does not squeeze the
        // button below its label.
        InvalidateBestSize();
        SetMinSize(GetBestSize());
        SetSize(GetBestSize());
        if (GetParent())
            GetParent()->Layout();
    }
    Refresh();
}

void CMultiButton::ClickAt(int x)
{
    // In a button 82 wide with an arrow of 14, x from 68 on is the arrow and anything less is the
    // button.
    const bool arrow = HasDropDown() && x >= GetClientSize().x - GetDropDownWidth();
    wxCommandEvent event(arrow ? wxEVT_MULTIBUTTON_DROPDOWN : wxEVT_BUTTON, GetId());
    event.SetEventObject(this);
    ProcessWindowEvent(event);
}

void CMultiButton::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    const wxRect rect(GetClientSize());
    const wxColour back = m_hover ? wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT)
                                  : wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    dc.SetBrush(wxBrush(back));
    dc.SetPen(m_hover ? wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)) : *wxTRANSPARENT_PEN);
    dc.DrawRectangle(rect);
    dc.SetFont(GetFont());
    dc.SetTextForeground(IsEnabled() ? GetForegroundColour()
                                     : wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
    wxRect text_rect = rect;
    text_rect.width -= GetDropDownWidth();
    dc.DrawLabel(GetLabel(), text_rect, wxALIGN_CENTER);
    if (HasDropDown())
    {
        // GetRight is the last pixel inside, hence the + 1: 81 - 14 + 1 = 68, the same edge
        // ClickAt uses.
        const wxRect arrow(rect.GetRight() - GetDropDownWidth() + 1, rect.y, GetDropDownWidth(), rect.height);
        wxRendererNative::Get().DrawDropArrow(this, dc, arrow);
    }
}

void CMultiButton::OnLeftUp(wxMouseEvent& event)
{
    if (IsEnabled() && wxRect(GetClientSize()).Contains(event.GetPosition()))
        ClickAt(event.GetX());
}

void CMultiButton::OnEnterLeave(wxMouseEvent& event)
{
    m_hover = event.GetEventType() == wxEVT_ENTER_WINDOW;
    Refresh();
    // Skipped so that other handlers of the enter and leave events still get them.
    event.Skip();
}
