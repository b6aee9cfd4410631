#pragma once
// The O2 and the CO2 channel a gas calibration reads, chosen from the channels
// shown where the calibration finds none chosen.
#include <wx/dialog.h>

#include <cstdint>
#include <utility>
#include <vector>

class wxChoice;

class CGasChannelsDialog : public wxDialog
{
public:
    enum
    {
        ID_O2_CHANNEL = 10490,
        ID_CO2_CHANNEL = 10491
    };
    // channels: channel number and title of every channel offered.
    CGasChannelsDialog(wxWindow* parent, const std::vector<std::pair<int32_t, wxString>>& channels, int32_t o2,
                       int32_t co2);

    // The channel numbers chosen; -1 for none.
    int32_t GetO2Channel() const;
    int32_t GetCO2Channel() const;
    wxChoice* GetO2List() const { return m_o2; }
    wxChoice* GetCO2List() const { return m_co2; }

private:
    int32_t ChannelAt(const wxChoice* list) const;
    void OnOk(wxCommandEvent& event);

    std::vector<std::pair<int32_t, wxString>> m_channels;
    wxChoice* m_o2 = nullptr;
    wxChoice* m_co2 = nullptr;
};
