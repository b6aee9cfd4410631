#pragma once
// The set-up dialog of the digital-input channel functions: which of 16 input
// lines take part (checked: counts when high; third state: counts when low),
// whether any or all of them must be active, and the reset time of the count
// function. It edits the four parameters of one computed channel.
#include <wx/dialog.h>

#include <array>
#include <cstdint>

class CAcquisitionSettings;
class wxCheckBox;
class wxComboBox;
class wxSpinCtrl;
class wxStaticText;

class CDigInputSetupDlg : public wxDialog
{
    wxDECLARE_DYNAMIC_CLASS(CDigInputSetupDlg);
    wxDECLARE_EVENT_TABLE();

public:
    static constexpr int BITS = 16;
    static constexpr int ID_DIALOG = 17300;
    static constexpr int ID_CONDITION = 17302;
    static constexpr int ID_RESET_LABEL = 17303;
    static constexpr int ID_RESET_SPIN = 17304;
    static constexpr int ID_RESET_UNITS = 17305;
    static constexpr int ID_LEGEND_SELECT = 17306;
    static constexpr int ID_LEGEND_COMPLEMENT = 17307;
    static constexpr int ID_LEGEND_UNSELECTED = 17308;
    static constexpr int ID_FIRST_BIT = 17309;
    static constexpr int ID_FIRST_BIT_LABEL = 17342;
    // The function option from which the reset time applies ("Count").
    static constexpr int32_t OPTION_COUNT = 6;

    CDigInputSetupDlg();
    CDigInputSetupDlg(wxWindow* parent, int id = ID_DIALOG, const wxString& caption = _("Digital Inputs"),
                      const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                      long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER);
    bool Create(wxWindow* parent, int id = ID_DIALOG, const wxString& caption = _("Digital Inputs"),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER);
    void CreateControls();

    // Fills the controls from computed channel `index` of the settings.
    void SetSettings(CAcquisitionSettings& settings, int index);
    // Writes the controls into the computed channel last filled from.
    void GetSettings(CAcquisitionSettings& settings);

    // The whole exchange as the channel-function set-up runs it: build, fill,
    // show modally, write back only on OK. The modal result.
    static int Edit(wxWindow* parent, CAcquisitionSettings& settings, int index);

    wxCheckBox* GetBitBox(int bit) const { return m_bits[static_cast<size_t>(bit)]; }
    wxComboBox* GetConditionBox() const { return m_condition; }
    wxSpinCtrl* GetResetSpin() const { return m_reset; }
    int GetChannelIndex() const { return m_cur_ch_index; }

private:
    void OnLegendBox(wxCommandEvent& event);
    void ShowResetRow(bool show);

    wxSpinCtrl* m_reset = nullptr;
    wxStaticText* m_reset_label = nullptr;
    wxStaticText* m_reset_units = nullptr;
    std::array<wxCheckBox*, 3> m_legend{};
    std::array<wxStaticText*, BITS> m_bit_labels{};
    std::array<wxCheckBox*, BITS> m_bits{};
    wxComboBox* m_condition = nullptr;
    int32_t m_cur_ch_index = 0;
};
