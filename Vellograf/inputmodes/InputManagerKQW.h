#pragma once
// The input-mode manager of the bio-potential amplifiers (converter code 4): the
// input range from nine ranges, the filters typed as numbers, and the amplifier's
// configuration word written from the range. The first 21 modes are the
// amplifier's own and keep their stored values.
#include "inputmodes/InputManagerFrame.h"

class wxSpinCtrl;
class wxSpinCtrlDouble;

class CInputManagerKQW : public CInputManagerFrame
{
public:
    enum
    {
        ID_HIGH_PASS_SPIN = 10550,
        ID_LOW_PASS_SPIN = 10551
    };
    static constexpr int FIXED_MODES = 21;
    static constexpr int KQW_CONVERTER = 4;

    CInputManagerKQW();
    CInputManagerKQW(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                     const wxSize& size, long style);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);

    void SetInputModes(const std::vector<CChannelMode>& modes, int current, int kind);

    // The amplifier's configuration word for a range position; -1 outside the table.
    static int HardwareCodeOfRange(int position);

    wxComboBox* GetGainCombo() const { return m_gain; }
    wxSpinCtrlDouble* GetHighPassSpin() const { return m_high_pass; }
    wxSpinCtrl* GetLowPassSpin() const { return m_low_pass; }

protected:
    void CreateParameterRows(wxFlexGridSizer& grid) override;
    bool ShowParameters(const CChannelMode& mode, int index) override;
    void StoreParameters(CChannelMode& mode, int index) override;

private:
    void Init();
    void ShowControls(bool show);

    wxComboBox* m_gain = nullptr;
    wxSpinCtrlDouble* m_high_pass = nullptr;
    wxSpinCtrl* m_low_pass = nullptr;

    wxDECLARE_DYNAMIC_CLASS(CInputManagerKQW);
};
