#pragma once
// The "Peak Analysis AutoMark Dialog" of the AutoMark Peaks command: which channel
// and which stretch of the document to analyse, how each window of a peak starts
// and stops in a block, how its peak is measured, where marks go and which
// measurements the journal receives. It fills one CPeakAnalysisSettings; the
// command runs the analysis. Nothing is kept between uses.
#include <wx/dialog.h>

#include <cstdint>
#include <vector>

class CPeakAnalysisSettings;
class CVgfDocument;
class wxCheckBox;
class wxComboBox;
class wxListBox;
class wxSpinCtrl;
class wxSpinCtrlDouble;
class wxTextCtrl;

class CMaxRespAutoMarkDlg : public wxDialog
{
    wxDECLARE_DYNAMIC_CLASS(CMaxRespAutoMarkDlg);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID_DIALOG = 17393,
        ID_CHANNEL = 17394,
        ID_RANGE_START = 17395,
        ID_RANGE_STOP = 17396,
        ID_FIRST_PEAK = 17397,
        ID_MARK_MAXIMUM = 17398,
        ID_MARK_MINIMUM = 17399,
        ID_MEASUREMENTS = 17237,
        ID_START_MODE = 17400,
        ID_START_TEXT = 17401,
        ID_START_OFFSET = 17402,
        ID_STOP_MODE = 17403,
        ID_STOP_TEXT = 17404,
        ID_STOP_OFFSET = 17405,
        ID_PEAK_TYPE = 17406,
        ID_BASELINE = 17408,
        ID_WIDTH_LEVEL = 17409,
        ID_UPPER = 17410,
        ID_LOWER = 17411
    };
    // Window start and stop modes that have no text to match or cross.
    static constexpr int MODE_BLOCK_START = 1;
    static constexpr int MODE_SELECTION_START = 4;

    CMaxRespAutoMarkDlg();
    CMaxRespAutoMarkDlg(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                        const wxSize& size, long style);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);
    void CreateControls();

    // Fills the channel, range and measurement lists from the document.
    void UpdateDialogWithData(CVgfDocument& doc);
    // The request as the controls show it, filled from scratch.
    void GetSettings(CPeakAnalysisSettings& settings) const;

    // A text as the level of a crossing: the number when the whole text is one
    // (blanks around it allowed), else 0.
    static double LevelOf(const wxString& text);

    wxComboBox* GetChannelList() const { return m_channel; }
    wxComboBox* GetRangeStartList() const { return m_range_start; }
    wxComboBox* GetRangeStopList() const { return m_range_stop; }
    wxSpinCtrl* GetFirstPeakField() const { return m_first_peak; }
    wxCheckBox* GetMarkMaximumBox() const { return m_mark_maximum; }
    wxCheckBox* GetMarkMinimumBox() const { return m_mark_minimum; }
    wxListBox* GetMeasurementList() const { return m_measurements; }
    wxComboBox* GetStartModeList() const { return m_start_mode; }
    wxTextCtrl* GetStartText() const { return m_start_text; }
    wxSpinCtrlDouble* GetStartOffset() const { return m_start_offset; }
    wxComboBox* GetStopModeList() const { return m_stop_mode; }
    wxTextCtrl* GetStopText() const { return m_stop_text; }
    wxSpinCtrlDouble* GetStopOffset() const { return m_stop_offset; }
    wxComboBox* GetPeakTypeList() const { return m_peak_type; }
    wxSpinCtrl* GetBaselineField() const { return m_baseline; }
    wxSpinCtrl* GetWidthLevelField() const { return m_width_level; }
    wxSpinCtrl* GetUpperField() const { return m_upper; }
    wxSpinCtrl* GetLowerField() const { return m_lower; }
    // The values carried by the entries of the three lists and the measurement list.
    const std::vector<int32_t>& GetChannelValues() const { return m_channel_values; }
    const std::vector<int32_t>& GetRangeValues() const { return m_range_values; }
    const std::vector<uint32_t>& GetMeasurementBits() const { return m_measurement_bits; }

private:
    void Init();
    void OnStartFromSelected(wxCommandEvent& event);
    void OnStopAtSelected(wxCommandEvent& event);

    CVgfDocument* m_doc = nullptr;
    wxComboBox* m_channel = nullptr;
    wxComboBox* m_range_start = nullptr;
    wxComboBox* m_range_stop = nullptr;
    wxSpinCtrl* m_first_peak = nullptr;
    wxCheckBox* m_mark_maximum = nullptr;
    wxCheckBox* m_mark_minimum = nullptr;
    wxListBox* m_measurements = nullptr;
    wxComboBox* m_start_mode = nullptr;
    wxTextCtrl* m_start_text = nullptr;
    wxSpinCtrlDouble* m_start_offset = nullptr;
    wxComboBox* m_stop_mode = nullptr;
    wxTextCtrl* m_stop_text = nullptr;
    wxSpinCtrlDouble* m_stop_offset = nullptr;
    wxComboBox* m_peak_type = nullptr;
    wxSpinCtrl* m_baseline = nullptr;
    wxSpinCtrl* m_width_level = nullptr;
    wxSpinCtrl* m_upper = nullptr;
    wxSpinCtrl* m_lower = nullptr;
    std::vector<int32_t> m_channel_values;
    // Both range lists: -1 for the document's start or end, then the marks' numbers.
    std::vector<int32_t> m_range_values;
    std::vector<uint32_t> m_measurement_bits;
};
