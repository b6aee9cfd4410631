/*
 * Every change of range, whether from the dialog or a zoom, passes through ApplyRange, which sets
 * the range before it queues the event. An autoscale request leaves the range alone and only
 * queues its event.
 */
#include "xy/AxisPanel.h"

#include "shared/AppResources.h"

#include <wx/intl.h>
#include <wx/menu.h>

wxDEFINE_EVENT(wxEVT_AXIS_AUTOSCALE, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_AXIS_SCALE_CHANGED, wxCommandEvent);

CAxisPanel::CAxisPanel(wxWindow* parent, wxWindowID id, bool vertical, const wxSize& size)
    : CSpectrumAxis(parent, id, vertical, size)
{
    Bind(wxEVT_CONTEXT_MENU, &CAxisPanel::OnContextMenu, this);
    Bind(wxEVT_MENU, &CAxisPanel::OnMenu, this, ID_SET_SCALE);
    Bind(wxEVT_MENU, &CAxisPanel::OnMenu, this, ID_ZOOM_IN);
    Bind(wxEVT_MENU, &CAxisPanel::OnMenu, this, ID_AUTOSCALE);
    Bind(wxEVT_MENU, &CAxisPanel::OnMenu, this, ID_ZOOM_OUT);
}

// Queued with the panel's id, so that the owner acts after the menu has closed.
void CAxisPanel::Post(wxEventType type)
{
    wxCommandEvent event(type, GetId());
    event.SetEventObject(this);
    // AddPendingEvent queues a copy, so the local event may go out of scope here.
    GetEventHandler()->AddPendingEvent(event);
}

void CAxisPanel::ZoomIn()
{
    const double middle = (GetMaximum() + GetMinimum()) / 2.0;
    // A quarter of the span on each side: 0 to 100 gives middle 50 and half 25, so the new range
    // is 25 to 75.
    const double half = (GetMaximum() - GetMinimum()) / 4.0;
    ApplyRange(middle + half, middle - half);
}

void CAxisPanel::ZoomOut()
{
    const double middle = (GetMaximum() + GetMinimum()) / 2.0;
    // The whole span on each side: 0 to 100 becomes -50 to 150.
    const double half = GetMaximum() - GetMinimum();
    ApplyRange(middle + half, middle - half);
}

void CAxisPanel::RequestAutoScale()
{
    Post(wxEVT_AXIS_AUTOSCALE);
}

void CAxisPanel::ApplyRange(double top, double bottom)
{
    SetRange(top, bottom);
    Post(wxEVT_AXIS_SCALE_CHANGED);
}

void CAxisPanel::OnContextMenu(wxContextMenuEvent& event)
{
    if (!m_menu_enabled)
    {
        // Skipping lets the right click go on to other handlers, such as the parent's.
        event.Skip();
        return;
    }
    wxMenu menu;
    menu.Append(ID_SET_SCALE, _("Set Scale..."));
    menu.Append(ID_ZOOM_IN, _("Zoom In"));
    menu.Append(ID_AUTOSCALE, _("AutoScale"));
    menu.Append(ID_ZOOM_OUT, _("Zoom Out"));
    // PopupMenu returns only once the menu is closed, so the menu can live on the stack.
    PopupMenu(&menu);
}

void CAxisPanel::OnMenu(wxCommandEvent& event)
{
    switch (event.GetId())
    {
    case ID_SET_SCALE:
    {
        double top = GetMaximum(), bottom = GetMinimum();
        if (AppResources::AskForRange(this, _("Set Scale"), top, bottom))
            ApplyRange(top, bottom);
        break;
    }
    case ID_ZOOM_IN: ZoomIn(); break;
    case ID_AUTOSCALE: RequestAutoScale(); break;
    case ID_ZOOM_OUT: ZoomOut(); break;
    default: break;
    }
}
