#pragma once
// The set-up dialog of the heart rate from an ECG (cardiac "Rate"): the beat
// detector's output over the ECG's displayed samples is previewed, scaled to a
// largest value of 1, with the detection band as two level lines; the band is
// set in the detector's units (the levels are always absolute). The ECG is the
// definition's first source and is not changed here.
//
// "QRS detector" chooses the detector: the QRS detector, whose output is 1 at its own
// adaptive threshold (new channels take it; its band is 0.5 to 1, and a higher
// threshold counts only the beats that rise that far above it), or the classic one a
// channel from an older file was set up on.
#include "channelfunctions/RateSetupDlgBase.h"

#include <vector>

class CVgfDocument;
class wxCheckBox;
class wxSpinDoubleEvent;
struct CFnSetupCall;

class CQRSRateSetupDlg : public CRateSetupDlgBase
{
    wxDECLARE_DYNAMIC_CLASS(CQRSRateSetupDlg);

public:
    static constexpr int ID_DIALOG = 10000;
    static constexpr int ID_TOLERANCE_UNIT = 10001;
    static constexpr int ID_TOLERANCE = 10002;
    static constexpr int ID_THRESHOLD_UNIT = 10003;
    static constexpr int ID_THRESHOLD = 10004;
    static constexpr int ID_AVERAGE = 10005;
    static constexpr int ID_ARTIFACT = 10006;
    static constexpr int ID_COMPENSATE = 10007;
    static constexpr int ID_LOWEST_RATE = 10008;
    static constexpr int ID_RATE_LABEL = 10009;
    static constexpr int ID_HIGHEST_RATE = 10010;
    static constexpr int ID_CHART = 10011;
    static constexpr int ID_QRS_DETECTOR = 10012;

    CQRSRateSetupDlg();
    CQRSRateSetupDlg(wxWindow* parent, wxWindowID id = ID_DIALOG, const wxString& caption = wxEmptyString,
                     const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(600, 450),
                     long style = STYLE_BARE);

    // Previews the detector on the displayed samples of the definition's ECG
    // (ch1) found through the document (which may be null).
    void SetSourceChannels(CAcquisitionSettings& settings, CVgfDocument* document, int index);
    // The range and the preview are the caller's (samples: 0..1 of the range, or
    // null with count 0).
    void SetCompChSettingsToDialog(const CCompChannelSettings& definition, wxString units, float top, float bottom,
                                   const float* samples, int count) override;
    void GetCompChSettingsFromDialog(CCompChannelSettings& definition) override;

    // How the dispatcher opens it: on the document's ECG where there is a
    // document, else on the channel's own range without a preview.
    static int Edit(CFnSetupCall& call);

    // The detector's output of the last preview, before scaling.
    const std::vector<float>& GetDetectorOutput() const { return m_detector_output; }

private:
    void UpdateGraph();
    // The spins from the stored levels (param1, param2) and the lines placed.
    void DeriveBand(const CCompChannelSettings& definition);

    void OnCursorsMoved(wxCommandEvent& event);
    void OnThresholdChanged(wxSpinDoubleEvent& event);
    void OnDetectorChosen(wxCommandEvent& event);
    // The base's controls and, below the first row, the choice of the detector.
    void CreateControls() override;

    std::vector<float> m_detector_output;
    wxCheckBox* m_qrs_detector = nullptr;

    wxDECLARE_EVENT_TABLE();
};
