#pragma once
// The set-up dialog of the FIR filter: window function, low and high cutoff and
// the number of taps, with the frequency response of the filter these make,
// redrawn after every change. The response is the filter's own (CKymFilter
// designs it from a working copy of the definition), so the plot shows what the
// channel will do. The cutoffs can also be set by dragging the two range
// markers over the response.
#include "shared/SetupDialogBase.h"
#include "analysis/CompChannelSettings.h"

#include <vector>

class CkymBaseChart;
class wxComboBox;
class wxCommandEvent;
class wxSpinCtrlDouble;
class wxSpinDoubleEvent;
class wxStaticText;

class CFilterDlg : public CSetupDialogBase
{
    wxDECLARE_DYNAMIC_CLASS(CFilterDlg);

public:
    static constexpr int ID_DIALOG = 17096;
    static constexpr int ID_WINDOW = 17097;
    static constexpr int ID_LOW = 17093;
    static constexpr int ID_ORDER = 17098;
    static constexpr int ID_HIGH = 17095;
    static constexpr int ID_AXIS_LEFT = 17099;
    static constexpr int ID_AXIS_MIDDLE = 17100;
    static constexpr int ID_AXIS_RIGHT = 17101;
    static constexpr int ID_CHART = 16996;
    static constexpr int ID_NO_FILTER = 17102;

    CFilterDlg() = default;
    explicit CFilterDlg(wxWindow* parent, const wxString& title = wxEmptyString);

    void SetCompChSettingsToDialog(const CCompChannelSettings& definition) { TransferToControls(definition); }
    void GetCompChSettingsFromDialog(CCompChannelSettings& definition) { TransferFromControls(definition); }

    static int Edit(wxWindow* parent, const wxString& title, CAcquisitionSettings& settings, int index);

    // OK needs a window function: without one the channel would only delay.
    bool Validate() override;

    // Takes the controls into the working definition, raises the order to span a
    // period of each cutoff, designs the filter and plots its response.
    void UpdateGraph();

    // What the chart shows (display units: 0.9 for 0 dB, 0 for -90 dB).
    const std::vector<float>& GetResponse() const { return m_response; }
    const CCompChannelSettings& GetWorkingDefinition() const { return m_work; }
    CkymBaseChart* GetChart() const { return m_chart; }

protected:
    void CreateControls() override;
    void TransferToControls(const CCompChannelSettings& definition) override;
    void TransferFromControls(CCompChannelSettings& definition) override;

private:
    void OnWindowFunctionSelected(wxCommandEvent& event);
    void OnCutoffChanged(wxSpinDoubleEvent& event);
    void OnFilterOrderChanged(wxSpinDoubleEvent& event);
    void OnChartRangeChanged(wxCommandEvent& event);

    wxComboBox* m_window = nullptr;
    wxSpinCtrlDouble* m_low_spin = nullptr;
    wxSpinCtrlDouble* m_order = nullptr;
    wxSpinCtrlDouble* m_high_spin = nullptr;
    wxStaticText* m_axis[3] = {};
    wxStaticText* m_no_filter = nullptr;
    CkymBaseChart* m_chart = nullptr;
    std::vector<float> m_response; // the chart shows it in place
    double m_low = 0.0;
    double m_high = 0.0;
    double m_nyquist = 0.0;
    float m_markers[2] = {}; // where UpdateGraph put the range markers, in points
    CCompChannelSettings m_work;

    wxDECLARE_EVENT_TABLE();
};
