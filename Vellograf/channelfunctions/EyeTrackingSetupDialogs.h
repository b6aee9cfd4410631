#pragma once
// The two set-up dialogs of the eye-tracking channels: which area of interest
// (defined in the eye-tracking setup) the gaze is tested against and for which
// stimulus images, and whose pupil diameter is followed. Each OK also flips the
// third parameter, so that the channel is computed again even when nothing
// else changed.
#include "shared/SetupDialogBase.h"

class wxChoice;
class wxTextCtrl;

class CEyeTrackingAOISetupDlg : public CSetupDialogBase
{
    wxDECLARE_DYNAMIC_CLASS(CEyeTrackingAOISetupDlg);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID_DIALOG = 10000,
        ID_AOI = 10001,
        ID_MODE = 10002,
        ID_IMAGE_NAME = 10003,
    };

    CEyeTrackingAOISetupDlg() = default;
    explicit CEyeTrackingAOISetupDlg(wxWindow* parent, const wxString& title = wxEmptyString);
    static int Edit(wxWindow* parent, const wxString& title, CAcquisitionSettings& settings, int index);

    wxChoice* GetAoiChoice() const { return m_aoi_choice; }
    wxChoice* GetModeChoice() const { return m_mode_choice; }
    wxTextCtrl* GetImageNameText() const { return m_image_name_text; }

protected:
    void CreateControls() override;
    void TransferToControls(const CCompChannelSettings& definition) override;
    void TransferFromControls(CCompChannelSettings& definition) override;

private:
    void OnModeSelected(wxCommandEvent& event);
    void OnHelpClick(wxCommandEvent& event);

    wxChoice* m_aoi_choice = nullptr;
    wxChoice* m_mode_choice = nullptr;
    wxTextCtrl* m_image_name_text = nullptr;
};

class CEyeTrackingPupilDiaSetupDlg : public CSetupDialogBase
{
    wxDECLARE_DYNAMIC_CLASS(CEyeTrackingPupilDiaSetupDlg);

public:
    enum
    {
        ID_DIALOG = 10550,
        ID_EYE = 10551,
    };

    CEyeTrackingPupilDiaSetupDlg() = default;
    explicit CEyeTrackingPupilDiaSetupDlg(wxWindow* parent, const wxString& title = wxEmptyString);
    static int Edit(wxWindow* parent, const wxString& title, CAcquisitionSettings& settings, int index);

    wxChoice* GetEyeChoice() const { return m_eye_choice; }

protected:
    void CreateControls() override;
    void TransferToControls(const CCompChannelSettings& definition) override;
    void TransferFromControls(CCompChannelSettings& definition) override;

private:
    wxChoice* m_eye_choice = nullptr;
};
