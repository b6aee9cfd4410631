#pragma once
// The set-up dialog of the smoothing function: a moving average, or a
// Savitzky-Golay smoothing or derivative, over 2 k + 1 points.
#include "shared/SetupDialogBase.h"

class wxComboBox;
class wxCommandEvent;
class wxSpinCtrl;
class wxStaticText;

class CSmoothingDialog : public CSetupDialogBase
{
    wxDECLARE_DYNAMIC_CLASS(CSmoothingDialog);

public:
    static constexpr int ID_DIALOG = 17108;
    static constexpr int ID_TYPE = 17109;
    static constexpr int ID_ORDER = 17110;
    static constexpr int ID_POINTS = 17111;
    // Polynomial orders a Savitzky-Golay fit offers.
    static constexpr int MIN_ORDER = 2;
    static constexpr int MAX_ORDER = 6;

    CSmoothingDialog() = default;
    explicit CSmoothingDialog(wxWindow* parent, const wxString& title = wxEmptyString);

    // Fills the controls; a polynomial order below 2 is raised to 2 in the
    // definition itself, where it stays whether the dialog ends with OK or not.
    void SetCompChSettingsToDialog(CCompChannelSettings& definition);
    void GetCompChSettingsFromDialog(CCompChannelSettings& definition) { TransferFromControls(definition); }
    void SetSettings(CAcquisitionSettings& settings, int index) override;

    static int Edit(wxWindow* parent, const wxString& title, CAcquisitionSettings& settings, int index);

    // OK needs a type, and a Savitzky-Golay fit that can be made: an order
    // below the window length and not below the derivative's order.
    bool Validate() override;

    wxComboBox* GetTypeList() const { return m_type; }
    wxSpinCtrl* GetOrderSpin() const { return m_order; }
    wxSpinCtrl* GetPointsSpin() const { return m_points; }
    wxStaticText* GetOrderLabel() const { return m_order_label; }

protected:
    void CreateControls() override;
    void TransferFromControls(CCompChannelSettings& definition) override;

private:
    void OnSmoothingTypeSelected(wxCommandEvent& event);
    // The order control and its label serve only the Savitzky-Golay types.
    void EnableOrder(bool enable);

    wxComboBox* m_type = nullptr;
    wxSpinCtrl* m_order = nullptr;
    wxSpinCtrl* m_points = nullptr;
    wxStaticText* m_order_label = nullptr;

    wxDECLARE_EVENT_TABLE();
};
