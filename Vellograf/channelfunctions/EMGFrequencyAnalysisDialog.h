#pragma once
// The set-up dialog of the spectral EMG measures (mean, median and peak
// frequency, total and mean power): the analysis window's length, from a list
// that tells the frequency resolution of each, and the moving-average points
// applied to the result.
#include "channelfunctions/EmgWindowLengthList.h"
#include "shared/SetupDialogBase.h"

class EMGFrequencyAnalysisDialog : public CSetupDialogBase
{
    wxDECLARE_DYNAMIC_CLASS(EMGFrequencyAnalysisDialog);

public:
    static constexpr int ID_DIALOG = 10000;
    static constexpr int ID_LENGTH = 10001;
    static constexpr int ID_POINTS = 10002;

    EMGFrequencyAnalysisDialog() = default;
    explicit EMGFrequencyAnalysisDialog(wxWindow* parent, const wxString& title = wxEmptyString);

    void SetCompChSettingsToDialog(const CCompChannelSettings& definition);
    void GetCompChSettingsFromDialog(CCompChannelSettings& definition);

    static int Edit(wxWindow* parent, const wxString& title, CAcquisitionSettings& settings, int index);

protected:
    void CreateControls() override;
    void TransferToControls(const CCompChannelSettings& definition) override { SetCompChSettingsToDialog(definition); }
    void TransferFromControls(CCompChannelSettings& definition) override { GetCompChSettingsFromDialog(definition); }

private:
    CEmgWindowLengthList m_rows;
};
