#pragma once
// The set-up dialog of the gain-telegraph function: the amplifier (maker and
// model, whose gain table the function uses), the channel that records the
// amplifier's signal and the one that records its gain telegraph.
#include "shared/SetupDialogBase.h"

class wxComboBox;

class CGainTelegraphDialog : public CSetupDialogBase
{
    wxDECLARE_DYNAMIC_CLASS(CGainTelegraphDialog);
    wxDECLARE_EVENT_TABLE();

public:
    static constexpr int ID_DIALOG = 10000;
    static constexpr int ID_MAKER = 10001;
    static constexpr int ID_MODEL = 10002;
    static constexpr int ID_SIGNAL = 10003;
    static constexpr int ID_TELEGRAPH = 10004;

    CGainTelegraphDialog() = default;
    explicit CGainTelegraphDialog(wxWindow* parent, int id = ID_DIALOG, const wxString& title = DefaultTitle(),
                                  const wxSize& size = wxSize(400, 300), long style = STYLE_RESIZABLE);
    bool Create(wxWindow* parent, int id = ID_DIALOG, const wxString& title = DefaultTitle(),
                const wxSize& size = wxSize(400, 300), long style = STYLE_RESIZABLE);
    static wxString DefaultTitle();
    static bool ShowToolTips() { return true; }

    void SetSettings(CAcquisitionSettings& settings, int index) override;
    void GetSettings(CAcquisitionSettings& settings) override;
    // OK is refused, with the reason shown, while the amplifier or either
    // channel is not chosen: the function would read no channel or no table.
    bool TransferDataFromWindow() override;

    // Refills the model list for the chosen maker, selecting the remembered model
    // (the first one when the maker has no such model).
    void FillModelList();

    static int Edit(wxWindow* parent, CAcquisitionSettings& settings, int index);

    wxComboBox* GetMakerList() const { return m_maker_combo; }
    wxComboBox* GetModelList() const { return m_model_combo; }
    wxComboBox* GetSignalList() const { return m_signal_combo; }
    wxComboBox* GetTelegraphList() const { return m_telegraph_combo; }

protected:
    void CreateControls() override;

private:
    void OnMakerSelected(wxCommandEvent& event);

    wxComboBox* m_maker_combo = nullptr;
    wxComboBox* m_model_combo = nullptr;
    wxComboBox* m_signal_combo = nullptr;
    wxComboBox* m_telegraph_combo = nullptr;
    CChannelListFiller m_signal_filler;
    CChannelListFiller m_telegraph_filler;
    // The model to select when the list is refilled: the stored one; changes only
    // when the dialog is filled, so a maker chosen back shows it again.
    int m_model = 0;
};
