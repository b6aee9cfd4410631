#pragma once
// Up to four devices named in the order in which they will be used. The
// answer is the list of their model codes, up to the first box left at "None".
#include <wx/dialog.h>

#include <array>
#include <vector>

class wxComboBox;

class CMultipleDeviceDialog : public wxDialog
{
public:
    enum
    {
        ID_FIRST_DEVICE = 17433,
        DEVICE_BOXES = 4
    };
    // The model code the Analog Discovery driver gives its devices.
    static constexpr int DISCOVERY_MODEL = 1500;

    CMultipleDeviceDialog();
    // The size is multiplied by the user-interface scale factor.
    CMultipleDeviceDialog(wxWindow* parent, wxWindowID id, const wxString& caption,
                          const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                          long style = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize,
                long style = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX);
    void CreateControls();

    // The model codes of the boxes in order, up to the first without a device.
    std::vector<int> GetDeviceList();

    wxComboBox* GetDeviceBox(size_t index) const { return m_boxes.at(index); }

private:
    void Init();

    std::array<wxComboBox*, DEVICE_BOXES> m_boxes{};
    // How many device kinds the boxes offer; kind i has model code m_first_model + i.
    int m_kind_count = 1;
    int m_first_model = 10;
    std::vector<int> m_devices;

    wxDECLARE_DYNAMIC_CLASS(CMultipleDeviceDialog);
};
