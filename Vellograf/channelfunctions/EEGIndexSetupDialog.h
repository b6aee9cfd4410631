#pragma once
// The set-up of the EEG index channel: the summed power of a numerator set of
// EEG bands over that of a denominator set, chosen through a preset
// (Relaxation, Attention, Task Engagement) or band by band (Custom). The sets
// are stored as bit masks (bit 0 Alpha, 1 Beta, 2 Theta, 3 Delta), the preset
// as its number.
#include "shared/SetupDialogBase.h"

#include <array>
#include <cstdint>
#include <vector>

class wxChoice;
class wxListBox;
class wxStaticText;

class CEEGIndexSetupDialog : public CSetupDialogBase
{
    wxDECLARE_DYNAMIC_CLASS(CEEGIndexSetupDialog);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID_DIALOG = 10000,
        ID_TYPE = 10001,
        ID_NUMERATOR = 10002,
        ID_DENOMINATOR = 10003,
        ID_NUMERATOR_TEXT = 10394,
        ID_DENOMINATOR_TEXT = 10567,
    };
    enum Preset
    {
        PRESET_CUSTOM = 0,
        PRESET_RELAXATION = 1,
        PRESET_ATTENTION = 2,
        PRESET_TASK_ENGAGEMENT = 3,
    };
    // The bands the index computes; the lists show one item more, "Gamma",
    // which the index has no band for and which therefore cannot be chosen.
    static constexpr int COMPUTED_BANDS = 4;
    static constexpr int GAMMA_ITEM = 4;

    CEEGIndexSetupDialog() = default;
    explicit CEEGIndexSetupDialog(wxWindow* parent, const wxString& title = wxEmptyString);

    static int Edit(wxWindow* parent, const wxString& title, CAcquisitionSettings& settings, int index);

    // Selects the preset's bands and disables the lists (Custom: enables them and
    // keeps the selections); the masks are left as they are.
    void ApplyPreset(int code);
    // Both masks and both halves of the equation from the lists' selections.
    void UpdateEquation();

    // "Alpha Power", "Beta Power", "Theta Power", "Delta Power".
    static const std::array<wxString, COMPUTED_BANDS>& BandPowerNames();

    wxChoice* GetTypeChoice() const { return m_type_choice; }
    wxListBox* GetNumeratorList() const { return m_numerator_list; }
    wxListBox* GetDenominatorList() const { return m_denominator_list; }
    wxStaticText* GetNumeratorText() const { return m_numerator_text; }
    wxStaticText* GetDenominatorText() const { return m_denominator_text; }
    uint32_t GetNumeratorMask() const { return m_band_masks[0]; }
    uint32_t GetDenominatorMask() const { return m_band_masks[1]; }

protected:
    void CreateControls() override;
    void TransferToControls(const CCompChannelSettings& definition) override;
    void TransferFromControls(CCompChannelSettings& definition) override;

private:
    void OnTypeSelected(wxCommandEvent& event);
    void OnNumeratorSelected(wxCommandEvent& event);
    void OnDenominatorSelected(wxCommandEvent& event);
    // The list's bands as a mask and as the equation text; a Gamma selection is
    // taken back (the user is told once).
    uint32_t ReadBands(wxListBox* list, wxString& text);
    static void SelectBands(wxListBox* list, uint32_t mask);

    wxChoice* m_type_choice = nullptr;
    wxListBox* m_numerator_list = nullptr;
    wxListBox* m_denominator_list = nullptr;
    wxStaticText* m_numerator_text = nullptr;
    wxStaticText* m_denominator_text = nullptr;
    std::array<uint32_t, 2> m_band_masks{};
    bool m_gamma_told = false;
};
