#pragma once
// The set-up dialog of the band power: the frequency resolution, which fixes the
// length of the analysis window (0.1 s to 100 s), and the band's low and high
// edges, typed or set by dragging the two cursors of a preview that shows the
// pass band from 0 Hz to half the sampling rate at 10 points per hertz. Every
// change snaps the edges to the resolution, orders them and keeps the band at
// least one step wide; the fields, the window text, the preview and the cursors
// then agree.
#include "shared/SetupDialogBase.h"

#include <vector>

class CkymBaseChart;
class wxComboBox;
class wxSpinCtrlDouble;
class wxSpinDoubleEvent;
class wxStaticText;
struct CFnSetupCall;

class CPowerDlg : public CSetupDialogBase
{
    wxDECLARE_DYNAMIC_CLASS(CPowerDlg);

public:
    static constexpr int ID_DIALOG = 17091;
    static constexpr int ID_RESOLUTION = 17092;
    static constexpr int ID_LOW = 17093;
    static constexpr int ID_WINDOW_TEXT = 17094;
    static constexpr int ID_HIGH = 17095;
    static constexpr int ID_AXIS_LEFT = 17099;
    static constexpr int ID_AXIS_MIDDLE = 17100;
    static constexpr int ID_AXIS_RIGHT = 17101;
    static constexpr int ID_CHART = 16996;
    // The resolutions, by the index stored in param4.
    static constexpr int RESOLUTION_COUNT = 4;
    // Points of the preview per hertz, whatever the resolution.
    static constexpr int PREVIEW_POINTS_PER_HZ = 10;

    CPowerDlg() = default;
    CPowerDlg(wxWindow* parent, wxWindowID id = ID_DIALOG, const wxString& caption = wxEmptyString,
              const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
              long style = wxDEFAULT_DIALOG_STYLE);

    void SetCompChSettingsToDialog(const CCompChannelSettings& definition);
    // param1 the high edge, param2 the low edge, param4 the resolution index; the
    // rate and param3 are left.
    void GetCompChSettingsFromDialog(CCompChannelSettings& definition);
    // Snaps and orders the band and redraws the preview.
    void UpdateBandSelection();

    static int Edit(CFnSetupCall& call);

    // Points per hertz of a resolution index (0.1, 1, 10, 100; any other: 10).
    static float PointsPerHz(int resolution);
    // The step of a resolution index in hertz (10, 1, 0.1, 0.01; any other: 0.1).
    static double StepHz(int resolution);
    // The edge cut to whole steps of the resolution (toward zero).
    static double SnapToResolution(double edge, int resolution);
    // The window text of a resolution index (held to 0..3).
    static wxString WindowText(int resolution);

    double GetLowEdge() const { return m_low; }
    double GetHighEdge() const { return m_high; }
    double GetNyquist() const { return m_nyquist; }
    int GetResolution() const { return m_resolution; }
    const std::vector<float>& GetPreview() const { return m_preview; }
    CkymBaseChart* GetChart() const { return m_chart; }

protected:
    void CreateControls() override;
    void TransferToControls(const CCompChannelSettings& definition) override;
    void TransferFromControls(CCompChannelSettings& definition) override;

private:
    void OnResolutionSelected(wxCommandEvent& event);
    void OnLowCutoffChanged(wxSpinDoubleEvent& event);
    void OnHighCutoffChanged(wxSpinDoubleEvent& event);
    void OnGraphCursorMoved(wxCommandEvent& event);

    wxComboBox* m_resolution_list = nullptr;
    wxSpinCtrlDouble* m_low_field = nullptr;
    wxSpinCtrlDouble* m_high_field = nullptr;
    wxStaticText* m_window_text = nullptr;
    wxStaticText* m_axis[3] = {};
    CkymBaseChart* m_chart = nullptr;
    double m_low = 0.0;
    double m_high = 0.0;
    double m_nyquist = 0.0;
    int m_resolution = 0;
    float m_points_per_hz = 1.0f;
    std::vector<float> m_preview; // the chart shows it in place

    wxDECLARE_EVENT_TABLE();
};
