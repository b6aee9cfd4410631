#pragma once
// A frame's docking manager that keeps the frame's repaints beneath its panes
// cheaper. GTK paints a window's parents beneath every repaint of it, so each
// frame of a live pane (a chart, a display) also repaints the frame that holds
// it, and the toolkit makes two paint contexts for that frame (one for an erase
// event, one for the manager's drawing), each asking the theme for the frame's
// font and colours three times. The managed frame and the floating frames the
// manager makes have the theme draw their background without the erase event
// (which nothing handled) and answer the theme's attributes from a copy
// (CKeptThemeAttributes).
#include <wx/aui/framemanager.h>
#include <wx/aui/floatpane.h>
#include <wx/window.h>

#include "wx/KeptThemeAttributes.h"

class CDockManager : public wxAuiManager
{
public:
    // Manages `frame` as SetManagedWindow does, with the repaints above; the
    // frame's class keeps its theme attributes itself.
    void ManageFrame(wxWindow* frame);

protected:
    wxAuiFloatingFrame* CreateFloatingFrame(wxWindow* parent, const wxAuiPaneInfo& pane) override;
};
