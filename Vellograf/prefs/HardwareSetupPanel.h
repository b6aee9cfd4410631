#pragma once
// The "Hardware" page of the preferences dialog: the master device's hardware
// set-up word and the buttons that act on the device at once.
//
// The word's top byte holds what the device offers (set by its driver); the
// page shows only those controls and passes that byte back untouched. The
// edited fields reach the device only through SaveSettingsToDocument (OK of
// the dialog); the buttons act at once and are not undone by Cancel.
#include <cstdint>

#include <wx/panel.h>

class CVgfDocument;
class wxButton;
class wxChoice;
class wxSpinCtrl;
class wxStaticBox;
class wxStaticBoxSizer;
class wxStaticText;

class CHardwareSetupPanel : public wxPanel
{
    wxDECLARE_DYNAMIC_CLASS(CHardwareSetupPanel);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID_HARDWARE_SETUP_PANEL = 16576,
        ID_DIGITAL_IO = 10001,
        ID_ENCODER_TYPE = 10002,
        ID_INTENSITY_MAX = 10003,
        ID_CONTROL_STEP = 10004,
        ID_RESET_WIRELESS = 10005,
        ID_RESET_STATUS = 10006,
        ID_UPDATE_FIRMWARE = 10007,
        ID_UPDATE_HOST = 10009,
        ID_UPDATE_PERIPHERAL = 10010
    };

    // Bits of the word's top byte: what the device offers.
    static constexpr uint32_t CAN_RESET_WIRELESS = 1u << 24;
    static constexpr uint32_t CAN_UPDATE_FIRMWARE = 1u << 25;
    static constexpr uint32_t HAS_ENCODER = 1u << 26;
    static constexpr uint32_t HAS_DIGITAL_SPLIT = 1u << 27;
    static constexpr uint32_t CAN_UPDATE_HOST = 1u << 28;
    static constexpr uint32_t CAN_UPDATE_PERIPHERAL = 1u << 29;

    CHardwareSetupPanel();
    CHardwareSetupPanel(wxWindow* parent, wxWindowID id = ID_HARDWARE_SETUP_PANEL,
                        const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                        long style = wxTAB_TRAVERSAL);
    bool Create(wxWindow* parent, wxWindowID id = ID_HARDWARE_SETUP_PANEL, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);

    void ReadSettingsFromDocument(CVgfDocument& doc);
    void SaveSettingsToDocument(CVgfDocument& doc);

    // The word as read, and as the controls now make it.
    uint32_t GetHardwareSetup() const { return m_hardware_setup; }
    uint32_t EditedHardwareSetup() const;

private:
    void Init();
    void CreateControls();
    void OnResetWirelessConnection(wxCommandEvent& event);
    void OnUpdateFirmware(wxCommandEvent& event);
    void OnUpdateHostFirmware(wxCommandEvent& event);
    void OnUpdatePeripheralFirmware(wxCommandEvent& event);
    // Says so when a device action found no device to talk to.
    void ReportMissingDevice();

    wxChoice* m_digital_io = nullptr;
    wxStaticBox* m_encoder_box = nullptr;
    wxStaticBoxSizer* m_encoder_sizer = nullptr;
    wxChoice* m_encoder_type = nullptr;
    wxSpinCtrl* m_intensity_max = nullptr;
    wxChoice* m_control_step = nullptr;
    wxStaticBox* m_wireless_box = nullptr;
    wxButton* m_reset_button = nullptr;
    wxStaticText* m_reset_status = nullptr;
    wxStaticBox* m_firmware_box = nullptr;
    wxButton* m_firmware_button = nullptr;
    wxStaticBox* m_update_box = nullptr;
    wxButton* m_host_button = nullptr;
    wxButton* m_peripheral_button = nullptr;

    CVgfDocument* m_doc = nullptr;
    uint32_t m_hardware_setup = 0;
    // What the controls showed after reading: a field the user left alone is
    // written back as read, even where the device's value is not one the
    // controls can show.
    int m_shown_digital_io = -1;
    int m_shown_encoder_type = -1;
    int m_shown_intensity_max = 0;
    int m_shown_control_step = -1;
};
