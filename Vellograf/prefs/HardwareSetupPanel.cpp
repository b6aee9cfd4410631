#include "prefs/HardwareSetupPanel.h"

#include "document/VgfDocument.h"

wxIMPLEMENT_DYNAMIC_CLASS(CHardwareSetupPanel, wxPanel);

CHardwareSetupPanel::CHardwareSetupPanel() = default;

CHardwareSetupPanel::CHardwareSetupPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                         long style)
{
    Create(parent, id, pos, size, style);
}

bool CHardwareSetupPanel::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    if (!wxPanel::Create(parent, id, pos, size, style, wxT("panel")))
        return false;
    CreateControls();
    Centre();
    return true;
}

void CHardwareSetupPanel::CreateControls()
{
}

void CHardwareSetupPanel::ReadSettingsFromDocument(CVgfDocument&)
{
}

void CHardwareSetupPanel::SaveSettingsToDocument(CVgfDocument&)
{
}
