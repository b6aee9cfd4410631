#pragma once
// The set-up dialog of the timed EMG functions (RMS, average rectified value,
// Teager-Kaiser energy, RMS against a maximal voluntary contraction): window
// length, zero period, moving-average points and the MVC value, with a preview
// that runs the channel's own block calculation over the source channel's
// displayed samples and draws source and result one above the other.
//
// The displayed samples are copied when the dialog is filled: while recording,
// the data module may rebuild its display channels under an open dialog.
#include "shared/SetupDialogBase.h"
#include "foundation/SampleStore.h"

#include <deque>

#include <wx/colour.h>

class CDisplayChannel;
class CSpinDouble;
class CkymBaseChart;
class wxButton;
class wxSpinCtrl;
class wxStaticBoxSizer;
struct CFnSetupCall;

class CRootMeanSquareDialog : public CSetupDialogBase
{
    wxDECLARE_DYNAMIC_CLASS(CRootMeanSquareDialog);

public:
    static constexpr int ID_DIALOG = 10000;
    static constexpr int ID_WINDOW = 10001;
    static constexpr int ID_ZERO = 10003;
    static constexpr int ID_POINTS = 10004;
    static constexpr int ID_MVC = 10005;
    static constexpr int ID_PREVIEW = 10006;
    static constexpr int ID_CHART = 10240;
    static constexpr int ID_MVC_BUTTON = 10246;
    // The chart gets at most this many columns of the preview, each as its lowest
    // and highest value: a one-hour trace is millions of samples, far more than a
    // chart has pixels.
    static constexpr size_t CHART_COLUMNS = 2048;

    CRootMeanSquareDialog() = default;
    explicit CRootMeanSquareDialog(wxWindow* parent, const wxString& title = wxEmptyString);

    // channel: the source channel's display (or null: no preview).
    void SetCompChSettingsToDialog(const CCompChannelSettings& definition, const CDisplayChannel* channel);
    void GetCompChSettingsFromDialog(CCompChannelSettings& definition);

    static int Edit(CFnSetupCall& call);

    // What the "Preview" button does.
    void Preview();
    // Whether a preview has run since the dialog was filled.
    bool HasPreview() const { return m_has_preview; }
    float GetPreviewMaximum() const { return m_max; }
    float GetPreviewMinimum() const { return m_min; }
    // The result of the last preview, one value per displayed sample, before scaling.
    const CSampleStore& GetResult() const { return m_result; }
    // The series the chart shows (0..1 of its height).
    const std::deque<float>& GetSourceSeries() const { return m_source_series; }
    const std::deque<float>& GetResultSeries() const { return m_result_series; }
    CkymBaseChart* GetChart() const { return m_chart; }

protected:
    void CreateControls() override;
    // The settings exchange of the test harness: the definition without a channel.
    void TransferToControls(const CCompChannelSettings& definition) override;
    void TransferFromControls(CCompChannelSettings& definition) override;

private:
    void OnPreviewButtonClick(wxCommandEvent& event);
    void OnMvcButtonClick(wxCommandEvent& event);
    // Shows the copied source samples alone over the displayed range.
    void ShowSource();

    CSpinDouble* m_window = nullptr;
    CSpinDouble* m_zero = nullptr;
    wxSpinCtrl* m_points = nullptr;
    CSpinDouble* m_mvc = nullptr;
    wxButton* m_preview = nullptr;
    wxButton* m_mvc_button = nullptr;
    CkymBaseChart* m_chart = nullptr;
    wxStaticBoxSizer* m_mvc_group = nullptr;

    float m_top = 1.0f;
    float m_bottom = -1.0f;
    float m_max = 0.0f;
    float m_min = 0.0f;
    float m_rate = 100.0f;
    bool m_has_channel = false;
    bool m_has_preview = false;
    int m_sub_type = 0;
    wxColour m_colour{0, 0, 0};
    CSampleStore m_source;  // the displayed samples, in the channel's units
    CSampleStore m_result;
    std::deque<float> m_source_series;
    std::deque<float> m_result_series;

    wxDECLARE_EVENT_TABLE();
};
