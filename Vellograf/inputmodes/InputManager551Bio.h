#pragma once
// The input-mode manager of the amplifier channels that choose gain and filters
// from fixed tables (the 551 bio amplifier, the KYM366 channels and two other
// families): the amplifier kind, the converter code of the channel's mode,
// chooses the tables. The first modes of a table are the recorder's own: they
// are shown with only their stored values on offer.
#include "inputmodes/InputManagerFrame.h"

#include <wx/arrstr.h>

class wxStaticText;

class CInputManager551Bio : public CInputManagerFrame
{
public:
    CInputManager551Bio();
    CInputManager551Bio(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                        const wxSize& size, long style);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);

    void SetInputModes(const std::vector<CChannelMode>& modes, int current, int kind);

    wxComboBox* GetGainCombo() const { return m_gain; }
    wxComboBox* GetHighPassCombo() const { return m_high_pass; }
    wxComboBox* GetLowPassCombo() const { return m_low_pass; }
    wxString GetUnitText() const;
    int GetFixedModeCount() const { return m_fixed; }

protected:
    void CreateParameterRows(wxFlexGridSizer& grid) override;
    bool ShowParameters(const CChannelMode& mode, int index) override;
    void StoreParameters(CChannelMode& mode, int index) override;

    void OnHighPassSelected(wxCommandEvent& event);

private:
    void Init();
    void SetTables(int kind);
    // Widens the three lists to their longest entry under the kind's tables.
    void FitLists();
    // The gain table that goes with the high-pass table position (kind 2 has two).
    const std::vector<float>& GainTable(int highPassPosition) const;
    void FillGains(int highPassPosition);

    int m_kind = 2;
    int m_fixed = 4;
    std::vector<int> m_hp_codes;
    wxArrayString m_hp_names;
    std::vector<int> m_lp_cutoffs;
    std::vector<float> m_gains;
    std::vector<float> m_dc_gains; // kind 2 without a high-pass filter
    wxComboBox* m_gain = nullptr;
    wxComboBox* m_high_pass = nullptr;
    wxComboBox* m_low_pass = nullptr;
    wxStaticText* m_unit = nullptr;

    wxDECLARE_DYNAMIC_CLASS(CInputManager551Bio);
    wxDECLARE_EVENT_TABLE();
};
