#pragma once
// The set-up dialog of the EMG frequency ratio: the power of a low frequency
// band over that of a high one, in a sliding window. Edits the window length
// (the list of the spectral set-up), the moving-average points and the four
// band limits, which become exactly the four extra parameters.
#include "channelfunctions/EmgWindowLengthList.h"
#include "shared/SetupDialogBase.h"

class wxSpinCtrl;

class EMGFrequencyRatioDialog : public CSetupDialogBase
{
    wxDECLARE_DYNAMIC_CLASS(EMGFrequencyRatioDialog);

public:
    static constexpr int ID_DIALOG = 10000;
    static constexpr int ID_POINTS = 10001;
    static constexpr int ID_LOW_FROM = 10002;
    static constexpr int ID_LENGTH = 10003;
    static constexpr int ID_LOW_TO = 10004;
    static constexpr int ID_HIGH_FROM = 10005;
    static constexpr int ID_HIGH_TO = 10006;

    EMGFrequencyRatioDialog() = default;
    explicit EMGFrequencyRatioDialog(wxWindow* parent, const wxString& title = wxEmptyString);

    void SetCompChSettingsToDialog(const CCompChannelSettings& definition);
    void GetCompChSettingsFromDialog(CCompChannelSettings& definition);

    static int Edit(wxWindow* parent, const wxString& title, CAcquisitionSettings& settings, int index);

protected:
    void CreateControls() override;
    void TransferToControls(const CCompChannelSettings& definition) override { SetCompChSettingsToDialog(definition); }
    void TransferFromControls(CCompChannelSettings& definition) override { GetCompChSettingsFromDialog(definition); }

private:
    wxSpinCtrl* m_bands[4] = {}; // low from, low to, high from, high to
    CEmgWindowLengthList m_rows;
};
