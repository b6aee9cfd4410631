#pragma once
// Calibrates a spirometer flow head from a recording of syringe strokes: the
// user picks the flow channel, puts the chart's two cursors around the strokes
// and calibrates; the dialog plots the measured and fitted conductance and
// saves them in a flow-head calibration file. No channel setting changes.
#include "analysis/FlowHeadCalibration.h"
#include "charts/KymBaseChart.h"

#include <wx/dialog.h>
#include <wx/intl.h>

#include <functional>

class CAxisPanel;
class CDisplayChannel;
class CVgfDocument;
class CXYDataChart;
class wxComboBox;
class wxSpinCtrlDouble;

class CFlowHeadCalDlg : public wxDialog
{
    wxDECLARE_DYNAMIC_CLASS(CFlowHeadCalDlg);
    wxDECLARE_EVENT_TABLE();

public:
    static constexpr int ID_DIALOG = 10000;
    static constexpr int ID_FLOW_CHART = 10001;
    static constexpr int ID_CHANNEL = 10002;
    static constexpr int ID_BASELINE = 10004;
    static constexpr int ID_CALIBRATE = 10005;
    static constexpr int ID_VOLUME = 10006;
    static constexpr int ID_CURVE_CHART = 10007;
    static constexpr int ID_Y_AXIS = 10008;
    static constexpr int ID_X_AXIS = 10009;
    static constexpr int ID_CORNER = 10010;
    static constexpr long STYLE = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX;

    CFlowHeadCalDlg() { Init(); }
    CFlowHeadCalDlg(wxWindow* parent, wxWindowID id = ID_DIALOG,
                    const wxString& caption = _("FlowHead Calibration Dialog"), const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxSize(800, 600), long style = STYLE);
    bool Create(wxWindow* parent, wxWindowID id = ID_DIALOG, const wxString& caption = _("FlowHead Calibration Dialog"),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(800, 600), long style = STYLE);
    void Init();

    // Fills the channel list and the defaults (10 s of baseline, 3 L) and
    // binds the first channel.
    void SetCalibrationData(CVgfDocument* document);

    void OnChannelSelected(wxCommandEvent& event);
    void OnCalibrate(wxCommandEvent& event);
    // Asks for a file and writes the calibration; false when nothing was written.
    bool SaveCalibrationFile();

    const FlowHeadCalibration& GetCalibration() const { return m_calibration; }
    CkymBaseChart* GetFlowChart() const { return m_flow_chart; }
    CXYDataChart* GetCurveChart() const { return m_curve_chart; }
    CAxisPanel* GetYAxis() const { return m_y_axis; }
    CAxisPanel* GetXAxis() const { return m_x_axis; }
    wxComboBox* GetChannelCtrl() const { return m_channel; }
    wxSpinCtrlDouble* GetBaselineCtrl() const { return m_baseline; }
    wxSpinCtrlDouble* GetVolumeCtrl() const { return m_volume; }
    CDisplayChannel* GetTrace() const { return m_trace; }
    int GetDisplayLength() const { return m_display_length; }

private:
    void CreateControls();
    void ShowFlatCurve();
    void PlotCurves();

    CVgfDocument* m_document = nullptr;
    float m_sampling_rate = 0.0f;
    int m_channel_number = -1;
    CDisplayChannel* m_trace = nullptr;
    int m_display_length = 0;
    FlowHeadCalibration m_calibration;
    // The curve chart draws these lists; they live as long as the dialog.
    ChartPointList m_measured;
    ChartPointList m_fitted;

    CkymBaseChart* m_flow_chart = nullptr;
    wxComboBox* m_channel = nullptr;
    wxSpinCtrlDouble* m_baseline = nullptr;
    wxSpinCtrlDouble* m_volume = nullptr;
    CAxisPanel* m_y_axis = nullptr;
    CXYDataChart* m_curve_chart = nullptr;
    CAxisPanel* m_x_axis = nullptr;
};
