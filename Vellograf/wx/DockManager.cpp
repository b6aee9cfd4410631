#include "wx/DockManager.h"

namespace
{
class CDockFloatingFrame : public wxAuiFloatingFrame
{
public:
    CDockFloatingFrame(wxWindow* parent, wxAuiManager* owner, const wxAuiPaneInfo& pane)
        : wxAuiFloatingFrame(parent, owner, pane)
    {
    }
    wxVisualAttributes GetDefaultAttributes() const override
    {
        return m_theme.Get([this] { return wxAuiFloatingFrame::GetDefaultAttributes(); });
    }

private:
    CKeptThemeAttributes m_theme{*this};
};

// Nothing handles the frame's erase events: the toolkit then draws the theme's
// background, as it does at once for this style. The manager's paint beneath a
// pane is still needed: some panes leave parts of their background to it.
void LightenRepaints(wxWindow* frame)
{
    frame->SetBackgroundStyle(wxBG_STYLE_SYSTEM);
}
} // namespace

void CDockManager::ManageFrame(wxWindow* frame)
{
    SetManagedWindow(frame);
    LightenRepaints(frame);
}

wxAuiFloatingFrame* CDockManager::CreateFloatingFrame(wxWindow* parent, const wxAuiPaneInfo& pane)
{
    auto* floating = new CDockFloatingFrame(parent, this, pane);
    LightenRepaints(floating);
    return floating;
}
