#include "prefs/ChPrefPanel.h"

#include "acquisition/AcquisitionSettings.h"
#include "channels/DisplaySettings.h"

wxIMPLEMENT_DYNAMIC_CLASS(CChPrefPanel, wxPanel);

CChPrefPanel::CChPrefPanel() = default;

CChPrefPanel::CChPrefPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    Create(parent, id, pos, size, style);
}

bool CChPrefPanel::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    if (!wxPanel::Create(parent, id, pos, size, style, wxT("panel")))
        return false;
    CreateControls();
    Centre();
    return true;
}

void CChPrefPanel::CreateControls()
{
}

void CChPrefPanel::ReadSettingsFromDocument(CAcquisitionSettings& settings, float, CDisplaySettings& display)
{
    m_settings = &settings;
    m_display = &display;
}

void CChPrefPanel::SaveSettingsToDocument(double&)
{
}

void CChPrefPanel::LayoutBars()
{
}
