#pragma once
// The set-up of the two cycle-based online calculations: the pressure-volume
// loop (kind 1: a pressure and a volume channel) and blood pressure (kinds 2 to
// 9: one pressure channel). It chooses the source channels, the averaging (a
// number of cycles, or minutes and seconds), the per-cycle results, the export
// (none, the journal, or a file chosen with Browse) and the two thresholds that
// find a cycle, set with two horizontal cursors over the pressure channel's
// display.
//
// GUI thread only. The record is read by the acquisition worker while a
// recording runs: Edit fills a copy and hands it over as the data module allows
// at that moment. Nothing is written before OK.
#include <wx/dialog.h>

#include <deque>
#include <functional>
#include <map>

class CChannelUnitsSettings;
class CCompChannelSettings;
class CDisplayChannel;
class CKymOnlineCalcData;
class CVgfDocument;
class CkymBaseChart;
class wxButton;
class wxChoice;
class wxComboBox;
class wxListBox;
class wxRadioButton;
class wxSpinCtrl;
class wxStaticText;
class wxTextCtrl;
struct CFnSetupCall;

class COnlinePVLoopSetupDlg : public wxDialog
{
    wxDECLARE_DYNAMIC_CLASS(COnlinePVLoopSetupDlg);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID_DIALOG = 10000,
        ID_PRESSURE_CHANNEL = 10001,
        ID_VOLUME_CHANNEL = 10002,
        ID_AVERAGE_MODE = 10003,
        ID_AVERAGE_COUNT = 10004,
        ID_SECONDS = 10005,
        ID_CALCULATIONS = 10006,
        ID_EXPORT = 10007,
        ID_FILE = 10008,
        ID_BROWSE = 10009,
        ID_PERCENT = 10010,
        ID_ABSOLUTE = 10011,
        ID_PREVIEW = 10012,
        // The window id the PV-loop bar opens it with.
        ID_FROM_BAR = 17471,
    };
    static constexpr int KIND_PV_LOOP = 1;
    static constexpr int KIND_BP_FIRST = 2;
    static constexpr int KIND_BP_LAST = 9;
    static constexpr int PV_LOOP_LISTED = 20;
    static constexpr int BP_LISTED = 17;
    // Averaging choice lines.
    static constexpr int AVERAGE_CYCLES = 0;
    static constexpr int AVERAGE_TIME = 1;
    // Cursor levels are kept this far inside the preview's edges.
    static constexpr float LEVEL_LIMIT = 0.975f;
    static constexpr long STYLE = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX | wxRESIZE_BORDER;

    // Where the dialog finds the channels: their titles (number -> title, in
    // channel order), the display channel of a number and its units settings
    // (either may give null).
    struct Sources
    {
        std::map<int, wxString> titles;
        std::function<CDisplayChannel*(int)> display;
        std::function<CChannelUnitsSettings*(int)> units;
    };

    COnlinePVLoopSetupDlg();
    COnlinePVLoopSetupDlg(wxWindow* parent, wxWindowID id = ID_DIALOG, const wxString& caption = DefaultTitle(),
                          const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(600, 600),
                          long style = STYLE);
    bool Create(wxWindow* parent, wxWindowID id = ID_DIALOG, const wxString& caption = DefaultTitle(),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(600, 600), long style = STYLE);
    void Init();
    void CreateControls();
    // "Online Calculation Setup", each word translated.
    static wxString DefaultTitle();
    static bool ShowToolTips() { return true; }

    // The pre-fill from the document's titles, display channels and the data
    // module's record of the kind (1 the PV loop, 2 to 9 blood pressure).
    void SetSettings(CVgfDocument& document, int kind);
    // The same from the parts themselves; the record is read, not kept.
    void SetSettings(const Sources& sources, const CKymOnlineCalcData& record, int kind);
    // The read-back after OK into the record and, when given, the computed
    // channel's definition.
    void GetSettings(CKymOnlineCalcData& record, CCompChannelSettings* definition);

    // The whole exchange for a document: fill, show, read back on OK and hand
    // the record to the data module; the definition (or null) takes the
    // channels and parameters too. The modal result.
    static int Edit(wxWindow* parent, CVgfDocument& document, int kind, CCompChannelSettings* definition,
                    wxWindowID id = ID_DIALOG);
    // From the channel-function dispatcher (function types 100 and 101).
    static int EditFromCall(CFnSetupCall& call, int kind);

    // The preview from the chosen pressure channel's display: the cursors go
    // back to -0.2 and +0.2. Nothing changes when the channel is not displayed.
    void UpdatePreview();
    void OnPressureChannelSelected(wxCommandEvent& event);
    void OnVolumeChannelSelected(wxCommandEvent& event);
    void OnAverageModeChoice(wxCommandEvent& event);
    void OnExportChoice(wxCommandEvent& event);
    void OnBrowse(wxCommandEvent& event);

    // The range that absolute thresholds are read in: the preview's displayed
    // range; before any preview (no display channel) the pressure channel's
    // units settings, else 0 to 100.
    void GetThresholdRange(double& top, double& bottom) const;

    // Access for the owner and tests.
    int GetKind() const { return m_kind; }
    const wxString& GetExportPath() const { return m_export_path; }
    wxComboBox* GetPressureList() const { return m_pressure_list; }
    wxComboBox* GetVolumeList() const { return m_volume_list; }
    wxChoice* GetAverageMode() const { return m_average_mode; }
    wxSpinCtrl* GetAverageCount() const { return m_average_count; }
    wxSpinCtrl* GetSeconds() const { return m_seconds; }
    wxListBox* GetCalculations() const { return m_calculations; }
    wxComboBox* GetExportChoice() const { return m_export_choice; }
    wxTextCtrl* GetFileField() const { return m_file_field; }
    wxRadioButton* GetPercent() const { return m_percent; }
    wxRadioButton* GetAbsolute() const { return m_absolute; }
    CkymBaseChart* GetPreview() const { return m_preview_chart; }
    wxStaticText* GetMinutesLabel() const { return m_min_label; }
    const std::deque<float>& GetPreviewSamples() const { return m_preview; }

private:
    void ShowTimeFields(bool show);
    void PlaceCursors(float first, float second);
    float LevelOf(double threshold, bool percent) const;
    double ThresholdOf(float level, bool percent) const;

    wxStaticText* m_volume_label = nullptr;
    wxComboBox* m_pressure_list = nullptr;
    wxComboBox* m_volume_list = nullptr;
    wxChoice* m_average_mode = nullptr;
    wxSpinCtrl* m_average_count = nullptr;
    wxStaticText* m_min_label = nullptr;
    wxSpinCtrl* m_seconds = nullptr;
    wxStaticText* m_sec_label = nullptr;
    wxListBox* m_calculations = nullptr;
    wxComboBox* m_export_choice = nullptr;
    wxTextCtrl* m_file_field = nullptr;
    wxButton* m_browse = nullptr;
    wxRadioButton* m_percent = nullptr;
    wxRadioButton* m_absolute = nullptr;
    CkymBaseChart* m_preview_chart = nullptr;

    int m_kind = KIND_PV_LOOP;
    Sources m_sources;
    wxString m_export_path;
    int m_preview_length = 10;
    std::deque<float> m_preview;
    float m_preview_top = 0.0f;
    float m_preview_bottom = 0.0f;
    bool m_preview_loaded = false;
};
