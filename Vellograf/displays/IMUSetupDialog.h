#pragma once
// The IMU channel mapping: which displayed channels carry one unit's X-, Y- and
// Z-acceleration, roll, pitch and X-, Y- and Z-magnetic values, and the
// acceleration in g that reaches a quarter of the display.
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
public:
    // The eight mapped slots, in the order of IMUSettings.
    static constexpr int MAPPED_SLOTS = IMUSettings::MAG_Z + 1;
    // A channel the mapping can name: its number and its title.
    using ChannelEntry = std::pair<int, wxString>;

    CIMUSetupDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);

    // Fills the choices with "None" and the channels offered, and selects the
    // document's mapping of its first unit.
    void SetSettings(const CIMUSetup& setup, const std::vector<ChannelEntry>& channels);
    // The document's channels and setup.
    void SetSettings(CVgfDocument& document);
    // The first unit as chosen (other units and the spare slot kept as they were)
    // and the maximum acceleration.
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
