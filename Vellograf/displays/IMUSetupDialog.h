#pragma once
// The IMU channel mapping: which recorded channels carry the first unit's X-,
// Y- and Z-acceleration, pitch, roll, yaw and X-, Y- and Z-magnetic values, and
// the acceleration in g that reaches a quarter of the display. Other units'
// mappings are kept as they are.
#include "datamodule/IMUSettings.h"

#include <wx/dialog.h>

#include <array>
#include <utility>
#include <vector>

class CVgfDocument;
class wxChoice;
class wxSpinCtrl;

class CIMUSetupDialog : public wxDialog
{
    wxDECLARE_DYNAMIC_CLASS(CIMUSetupDialog);

public:
    enum
    {
        ID_MAX_ACCELERATION = 10001,
        ID_FIRST_CHOICE = 10003,  // + slot
        ID_FIRST_LABEL = 10013    // + slot
    };
    static constexpr int MAPPED_SLOTS = IMUSettings::SLOT_COUNT;
    static constexpr long DEFAULT_STYLE = wxCAPTION | wxTAB_TRAVERSAL | wxCLOSE_BOX | wxSYSTEM_MENU | wxRESIZE_BORDER;
    // A channel the mapping can name: its number and its title.
    using ChannelEntry = std::pair<int, wxString>;

    CIMUSetupDialog() = default;
    // The size is a base size, scaled by the user-interface scale.
    CIMUSetupDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxSize(400, 300), long style = DEFAULT_STYLE);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxSize(400, 300), long style = DEFAULT_STYLE);
    void CreateControls();

    // Fills the choices with "None" and the channels offered, and selects the
    // mapping of the first unit (a channel not offered shows as "None").
    void SetSettings(const CIMUSetup& setup, const std::vector<ChannelEntry>& channels);
    // The document's channels in use and its setup.
    void SetSettings(CVgfDocument& document);
    // The first unit as chosen (other units kept as they were) and the maximum
    // acceleration.
    CIMUSetup GetSettings() const;
    void SaveSettingsToDocument(CVgfDocument& document) const;

    wxChoice* GetChannelChoice(int slot) const { return m_choices[static_cast<size_t>(slot)]; }
    wxSpinCtrl* GetMaxAccelerationControl() const { return m_max_acceleration; }

private:
    std::array<wxChoice*, MAPPED_SLOTS> m_choices{};
    wxSpinCtrl* m_max_acceleration = nullptr;
    std::vector<ChannelEntry> m_channels;
    CIMUSetup m_setup;
};
