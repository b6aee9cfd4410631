#pragma once
// The "Hardware" page of the preferences dialog: the master device's hardware
// set-up word and the buttons that act on the device at once.
#include <wx/panel.h>

class CVgfDocument;

class CHardwareSetupPanel : public wxPanel
{
    wxDECLARE_DYNAMIC_CLASS(CHardwareSetupPanel);

public:
    enum
    {
        ID_HARDWARE_SETUP_PANEL = 16576
    };

    CHardwareSetupPanel();
    CHardwareSetupPanel(wxWindow* parent, wxWindowID id = ID_HARDWARE_SETUP_PANEL,
                        const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                        long style = wxTAB_TRAVERSAL);
    bool Create(wxWindow* parent, wxWindowID id = ID_HARDWARE_SETUP_PANEL, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);

    void ReadSettingsFromDocument(CVgfDocument& doc);
    void SaveSettingsToDocument(CVgfDocument& doc);

private:
    void CreateControls();
};
