#pragma once
// An axis beside a chart whose range the user may change: with its menu switched
// on, a right click offers "Set Scale...", "Zoom In", "AutoScale" and "Zoom Out".
// AutoScale is only asked for (the owner knows the data); the other three change
// the range and then tell the owner, who reads the new maximum and minimum.
#include "spectrum/SpectrumAxis.h"

#include <wx/event.h>

wxDECLARE_EVENT(wxEVT_AXIS_AUTOSCALE, wxCommandEvent);
wxDECLARE_EVENT(wxEVT_AXIS_SCALE_CHANGED, wxCommandEvent);

class CAxisPanel : public CSpectrumAxis
{
public:
    enum
    {
        ID_SET_SCALE = 11221,
        ID_ZOOM_IN = 11223,
        ID_AUTOSCALE = 11224,
        ID_ZOOM_OUT = 11226
    };

    CAxisPanel(wxWindow* parent, wxWindowID id, bool vertical, const wxSize& size);

    void EnableScaleMenu(bool enable) { m_menu_enabled = enable; }
    bool IsScaleMenuEnabled() const { return m_menu_enabled; }

    // The range about its middle: Zoom In halves it, Zoom Out doubles it; then
    // the owner is told.
    void ZoomIn();
    void ZoomOut();
    void RequestAutoScale();
    // A new range from the user (the set-scale dialog or a test); the owner is told.
    void ApplyRange(double top, double bottom);

private:
    void OnContextMenu(wxContextMenuEvent& event);
    void OnMenu(wxCommandEvent& event);
    void Post(wxEventType type);

    bool m_menu_enabled = false;
};
