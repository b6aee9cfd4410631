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

#include <optional>

// A window's default attributes from the theme, taken on first use and again
// after the theme changes, for a window class to return from
// GetDefaultAttributes.
class CKeptThemeAttributes
{
public:
    // Forgets the copy when `window`'s theme changes.
    void Follow(wxWindow& window);
    template <class Take>
    wxVisualAttributes Get(Take take) const
    {
        if (!m_kept)
            m_kept = take();
        return *m_kept;
    }

private:
    mutable std::optional<wxVisualAttributes> m_kept;
};

class CDockManager : public wxAuiManager
{
public:
    // Manages `frame` as SetManagedWindow does, with the repaints above; the
    // frame's class keeps its theme attributes itself.
    void ManageFrame(wxWindow* frame);

protected:
    wxAuiFloatingFrame* CreateFloatingFrame(wxWindow* parent, const wxAuiPaneInfo& pane) override;
};
