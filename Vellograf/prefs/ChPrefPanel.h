#pragma once
// The "Channel" page of the preferences dialog: acquisition mode, start and stop,
// speed, display time and one bar per channel. It edits the dialog's working copy
// of the acquisition settings in place.
#include <wx/panel.h>

class CAcquisitionSettings;
class CDisplaySettings;

class CChPrefPanel : public wxPanel
{
    wxDECLARE_DYNAMIC_CLASS(CChPrefPanel);

public:
    enum
    {
        ID_CH_PREF_PANEL = 16571
    };

    CChPrefPanel();
    CChPrefPanel(wxWindow* parent, wxWindowID id = ID_CH_PREF_PANEL, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);
    bool Create(wxWindow* parent, wxWindowID id = ID_CH_PREF_PANEL, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);

    void ReadSettingsFromDocument(CAcquisitionSettings& settings, float display_time, CDisplaySettings& display);
    void SaveSettingsToDocument(double& display_time);
    void LayoutBars();

private:
    void CreateControls();

    CAcquisitionSettings* m_settings = nullptr;
    CDisplaySettings* m_display = nullptr;
};
