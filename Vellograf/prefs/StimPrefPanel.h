#pragma once
// The "Stimulator" page of the preferences dialog: the protocol of every analog
// output, edited one output at a time on a working copy of the acquisition
// settings' output list. The output's capability record (installed by its driver)
// decides which modes, time resolutions and ranges the page offers; the page
// never decides them itself.
//
// Parameter rows are shared by all modes: every control is created once and the
// mode's page only shows, hides, relabels and re-ranges them. Edits only raise
// the pending-update flag; the idle handler reads the controls back into the
// record and redraws the preview once for any number of edits.
//
// GUI thread only.
#include "channels/DacChannelSettings.h"
#include "channels/ChannelUnitsSettings.h"
#include "channels/OutputPreview.h"
#include "charts/KymBaseChart.h" // ChartPointList

#include <wx/colour.h>
#include <wx/panel.h>

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <vector>

class CAcquisitionSettings;
class CAxisPanel;
class CXYDataChart;
class kymGrid;
class wxBoxSizer;
class wxButton;
class wxCheckBox;
class wxComboBox;
class wxFlexGridSizer;
class wxGridEvent;
class wxMenu;
class wxSpinCtrl;
class wxSpinCtrlDouble;
class wxSpinDoubleEvent;
class wxSpinEvent;
class wxStaticText;

class CStimPrefPanel : public wxPanel
{
    wxDECLARE_DYNAMIC_CLASS(CStimPrefPanel);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID_STIM_PREF_PANEL = 16573,
        ID_STIMULATOR_CHOICE = 16899,
        ID_IMPORT = 16900,
        ID_EXPORT = 16901,
        ID_TIME_RESOLUTION = 16902,
        ID_MODE_CHOICE = 16903,
        ID_BIPOLAR = 16904,
        ID_START_WITH_RECORDING = 16905,
        ID_FREQUENCY_STEP = 16906,
        ID_AMPLITUDE_STEP = 16907,
        ID_TIME_STEP = 16908,
        ID_STATUS = 16909,
        ID_CHANNEL_LABEL = 16950,
        ID_CHANNEL_CHOICE = 16952,
        ID_PREVIEW = 16953,
        ID_CUSTOM_TABLE = 16954,
        ID_CHART = 16955,
        ID_AXIS = 13967,
        ID_COPY = 13602,
        ID_PASTE = 13609,
        // Row 8: the label is a choice, the unit a choice.
        ID_FREQUENCY_TIME_OFF = 16933,
        ID_FREQUENCY_TIME_OFF_UNIT = 16932,
        ID_PULSE_WIDTH_UNIT = 16930,
        ID_INTER_TRAIN_UNIT = 16943,
    };

    // The 17 parameter rows of the grid (label, value, unit), in grid order.
    enum ERow
    {
        ROW_DELAY,
        ROW_DELAY_AMPLITUDE,
        ROW_AMPLITUDE,
        ROW_STOP_AMPLITUDE,
        ROW_RISE_TIME,
        ROW_PULSES,
        ROW_PULSE_WIDTH,
        ROW_FREQUENCY,   // frequency or time off
        ROW_TIME_OFF_AMPLITUDE,
        ROW_TRAINS,
        ROW_INTER_TRAIN,
        ROW_DELTA1,
        ROW_S2_PULSES,
        ROW_DELTA2,
        ROW_S3_PULSES,
        ROW_HOLDING,
        ROW_GAIN,
        ROW_COUNT
    };
    // Window ids of each row's label, value and unit control.
    struct SRowIds
    {
        int label, value, unit;
    };
    static const SRowIds ROW_IDS[ROW_COUNT];

    CStimPrefPanel();
    CStimPrefPanel(wxWindow* parent, wxWindowID id = ID_STIM_PREF_PANEL, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);
    bool Create(wxWindow* parent, wxWindowID id = ID_STIM_PREF_PANEL, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);

    // Fills the page from the dialog's acquisition settings copy; the flag (bit 30
    // of the hardware set-up word) offers gain and offset in the analog modes.
    void ReadSettingsFromDocument(const CAcquisitionSettings& settings, bool analogGainOffset);
    // Reads the page back and stores the working list and the start mask.
    void SaveSettingsToDocument(CAcquisitionSettings& settings);
    // Shows the preview chart and lays the page out again.
    void UpdateControls();

    void SetStimulatorList(const std::vector<CDacChannelSettings>& outputs,
                           const std::vector<CChannelUnitsSettings>& channels);
    // Makes the stimulator choice's selection (output 0 when none) the current output.
    void SelectStimulator();
    // Writes the current record into every control and shows its mode's rows.
    void SetSettingsToControls();
    // Stores every control into the current record (times by the unit choices,
    // the custom tables read, out-of-limit table values clamped and said).
    void GetSettingsFromControls();
    // Shows the rows of the mode chosen in the mode choice.
    void ShowModeParameters();

    // ---- what the page holds (tests and the preview read these)
    const std::vector<CDacChannelSettings>& GetWorkingList() const { return m_outputs; }
    CDacChannelSettings* GetCurrentRecord() const { return m_current; }
    int GetSelectedIndex() const { return m_selected; }
    uint32_t GetStartMask() const { return m_start_mask; }
    bool IsUpdatePending() const { return m_pending_update; }
    const wxString& GetAmplitudeUnit() const { return m_amplitude_unit; }
    wxWindow* GetRowLabel(int row) const { return m_row_label[static_cast<size_t>(row)]; }
    wxWindow* GetRowValue(int row) const { return m_row_value[static_cast<size_t>(row)]; }
    wxWindow* GetRowUnit(int row) const { return m_row_unit[static_cast<size_t>(row)]; }
    kymGrid* GetCustomTable() const { return m_custom_table; }
    wxStaticText* GetAmplitudeStepLabel() const { return m_amplitude_step_label; }
    wxStaticText* GetStatusText() const { return m_status; }
    CXYDataChart* GetChart() const { return m_chart; }
    CAxisPanel* GetAxisPanel() const { return m_axis; }
    const COutputPreview& GetPreview() const { return m_preview; }

    // ---- settings files, copy and paste (StimPrefPanelFiles.cpp)
    // The current output's protocol from a file (refused whole, with a message,
    // when unreadable, damaged or of a mode the output does not offer) or into one.
    void ImportSettingsFile(const wxString& path);
    void ExportSettingsFile(const wxString& path);
    // The custom table's pop-up menu: "Copy" and "Paste".
    std::unique_ptr<wxMenu> BuildTableMenu() const;

protected:
    // Draws the current record's protocol into the chart. Called by the idle
    // handler when an edit asked for it, after the read-back.
    void UpdatePreview();
    // A clamp or refusal message of the read-back; a test may catch it.
    virtual void ShowLimitMessage(const wxString& text, const wxString& caption);
    // The file chosen in the import (save false) or export dialog; empty when the
    // dialog was cancelled. A test may answer it.
    virtual wxString ChooseSettingsFile(bool save);

private:
    void Init();
    void CreateControls();
    void CreateParameterRows(wxWindow* parent, wxFlexGridSizer* grid);

    // Event handlers (the page's own; import, export, copy and paste are bound by
    // their owner).
    void OnStimulatorSelected(wxCommandEvent& event);
    void OnFrequencyTimeOffSelected(wxCommandEvent& event);
    void OnPulseWidthUnitSelected(wxCommandEvent& event);
    void OnTimeOffUnitSelected(wxCommandEvent& event);
    void OnInterTrainUnitSelected(wxCommandEvent& event);
    void OnModeSelected(wxCommandEvent& event);
    void OnTimeResolutionSelected(wxCommandEvent& event);
    void OnSpinDoubleChanged(wxSpinDoubleEvent& event);
    void OnSpinChanged(wxSpinEvent& event);
    void OnValueChanged(wxCommandEvent& event);
    void OnBipolarClick(wxCommandEvent& event);
    void OnIdle(wxIdleEvent& event);
    void RequestUpdate();
    // Import, export, the table's menu and keys, and the chart's axis
    // (StimPrefPanelFiles.cpp); run once by CreateControls.
    void BindFilesAndPreview();
    void OnImportClick(wxCommandEvent& event);
    void OnExportClick(wxCommandEvent& event);
    void OnTableRightClick(wxGridEvent& event);
    void OnTableKey(wxKeyEvent& event);
    void OnCopy(wxCommandEvent& event);
    void OnPaste(wxCommandEvent& event);

    // ---- mode pages (StimPrefPanelModes.cpp)
    void HideAllParameters();
    void ShowRow(int row, bool show = true);
    // The row shown under the page's own label.
    void ShowRowAs(int row, const wxString& label);
    // The repeat count under `count`, then the pause between the repeats.
    void ShowRepeatRows(const wxString& count);
    // The custom tables' repeat count, up to the output's most repetitions.
    void ShowRepeatProtocolRow();
    void UpdateFrequencyTimeOffRange();
    void SetDelayRange();
    void SetWidthRange(double limit);
    void SetInterTrainRange();
    // Empties the table into `rows` rows of the two columns (begins a batch).
    void PrepareCustomTable(int rows, const wxString& valueTitle, bool timesReadOnly);
    void FillCustomVoltageTable();
    void FillCustomTimeVoltageTable();
    void FillChannelChoice();
    void FillSimulationFiles();
    void ShowOffPage();
    void ShowPulsePage();
    void ShowTrainPage();
    void ShowConstantPage();
    void ShowStepPage();
    void ShowRampPage();
    void ShowTrianglePage();
    void ShowCustomVoltagePage();
    void ShowHVTrainPage();
    void ShowCustomTimeVoltagePage();
    void ShowS1S2S3Page();
    void ShowAnalogChannelPage(bool ttl);
    void ShowSineWavePage();
    void ShowBurstPacingPage();
    void ShowAudioPage();
    void ShowSimulatorPage();
    void ShowHVTissuePage();
    void ShowHeaterPage();
    // Time step helpers of the current record.
    double ReadTimeResolution();   // stores the choice's code; the multiplier
    double TimeStep() const;       // multiplier × base step, seconds
    // The amplitude range of HV Tissue: ±100 mA or the output's own, the narrower.
    void HVTissueRange(double& lo, double& hi) const;
    // Read-back of the two custom tables into the record.
    void ReadCustomTables();
    void EndTableEdit();

    // Range first, then increment (with enough digits to show it), as the field
    // clamps a value into its current range.
    static void SetFieldRange(wxSpinCtrlDouble* field, double lo, double hi, double increment);
    // Row 8's label choice back to "Frequency" and "Time Off", and its unit
    // choice to what unit bit 0 says, when a frequency-only page left them.
    void ShowFrequencyTimeOffChoice();

    // Typed access to the rows' controls.
    wxSpinCtrlDouble* DoubleField(int row) const;
    wxSpinCtrl* IntField(int row) const;
    wxStaticText* RowText(int row) const;   // label (not row 8)
    wxStaticText* UnitText(int row) const;  // unit text (not rows 7, 8, 11)

    // ---- controls (owned by the toolkit's window tree)
    wxComboBox* m_stimulator_choice = nullptr;
    wxButton* m_import_button = nullptr;
    wxButton* m_export_button = nullptr;
    wxComboBox* m_mode_choice = nullptr;
    wxCheckBox* m_bipolar = nullptr;
    wxCheckBox* m_start_with_recording = nullptr;
    wxComboBox* m_time_resolution = nullptr;
    wxSpinCtrlDouble* m_frequency_step = nullptr;
    wxStaticText* m_amplitude_step_label = nullptr;
    wxSpinCtrlDouble* m_amplitude_step = nullptr;
    wxSpinCtrlDouble* m_time_step = nullptr;
    wxButton* m_preview_button = nullptr;
    wxStaticText* m_channel_label = nullptr;
    wxComboBox* m_channel_choice = nullptr;
    wxFlexGridSizer* m_parameter_grid = nullptr;
    std::array<wxWindow*, ROW_COUNT> m_row_label{};
    std::array<wxWindow*, ROW_COUNT> m_row_value{};
    std::array<wxWindow*, ROW_COUNT> m_row_unit{};
    wxComboBox* m_frequency_time_off = nullptr;   // row 8's label
    wxComboBox* m_frequency_unit = nullptr;       // row 8's unit
    wxComboBox* m_pulse_width_unit = nullptr;     // row 7's unit
    wxComboBox* m_inter_train_unit = nullptr;     // row 11's unit
    kymGrid* m_custom_table = nullptr;
    wxStaticText* m_status = nullptr;
    // The preview area: the axis panel beside the chart, below the rows.
    wxBoxSizer* m_graph_row = nullptr;
    CAxisPanel* m_axis = nullptr;
    CXYDataChart* m_chart = nullptr;

    // ---- page state
    std::vector<CDacChannelSettings> m_outputs;          // the working list
    std::vector<CChannelUnitsSettings> m_output_channels;
    int m_selected = 0;
    CDacChannelSettings* m_current = nullptr;
    wxString m_amplitude_unit;
    uint32_t m_capabilities = 0;   // the current record's flags, low 19 bits
    uint32_t m_start_mask = 0;
    bool m_pending_update = false;
    bool m_analog_gain_offset = false;
    std::map<int, wxString> m_channel_titles;
    std::vector<wxString> m_simulation_files;

    // ---- the preview's buffers (emptied, not freed, between previews)
    std::deque<float> m_preview_samples;
    ChartPointList m_preview_points;
    std::vector<wxColour> m_series_colours;
    std::vector<int> m_series_flags;
    COutputPreview m_preview;
};
