#pragma once
// The set-up of the two online metabolic calculations: breath by breath (kind
// 10: breaths found on the CO2 trace between two level lines, results averaged
// over a number of breaths) and mixing chamber (kind 11: averaged over a number
// of seconds). It edits the data module's record of the kind and, when opened
// for a computed channel, that channel's definition.
//
// GUI thread only. The record is read by the acquisition worker while a
// recording runs, so the dialog works on a copy; ApplyToModule hands the result
// over in the way the data module allows at that moment.
#include <wx/dialog.h>

#include <deque>
#include <functional>
#include <map>
#include <vector>

#include "shared/SetupDialogBase.h"

class CChannelUnitsSettings;
class CCompChannelSettings;
class CDataModule;
class CDisplayChannel;
class CKymOnlineCalcData;
class CSpinDouble;
class CVgfDocument;
class CkymBaseChart;
class wxComboBox;
class wxListBox;
class wxRadioButton;
class wxSpinCtrl;
class wxStaticText;
struct CFnSetupCall;

class ConlineMBsetupdlg : public wxDialog
{
    wxDECLARE_DYNAMIC_CLASS(ConlineMBsetupdlg);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID_DIALOG = 10000,
        ID_CO2_CHANNEL = 10001,
        ID_O2_CHANNEL = 10002,
        ID_VOLUME_CHANNEL = 10003,
        ID_PARAMETERS = 10004,
        ID_CHART = 10005,
        ID_AVERAGE = 10006,
        ID_WEIGHT = 10007,
        ID_O2_CONCENTRATION = 10008,
        ID_CO2_CONCENTRATION = 10009,
        ID_PERCENT = 10010,
        ID_ABSOLUTE = 10011,
    };
    static constexpr int KIND_BREATHS = 10;
    static constexpr int KIND_MIXING_CHAMBER = 11;
    // How many parameters the "Calculations" list offers (and a bar shows at most).
    static constexpr int LISTED_BREATHS = 13;
    static constexpr int LISTED_MIXING_CHAMBER = 21;
    static constexpr int NEW_COLUMN_WIDTH = 100;

    ConlineMBsetupdlg();
    ConlineMBsetupdlg(wxWindow* parent, int id = ID_DIALOG,
                      const wxString& caption = _("Online Metabolic Calculations Setup"),
                      const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(500, 300),
                      long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    bool Create(wxWindow* parent, int id = ID_DIALOG, const wxString& caption = _("Online Metabolic Calculations Setup"),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(500, 300),
                long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    void CreateControls();

    // The pre-fill from the document's titles, display channels and record.
    void SetSettings(CVgfDocument& document, int kind);
    // The same from the parts themselves (the record is read, not kept); `find`
    // gives the display channel of a channel number or null.
    void SetSettings(const std::map<int, wxString>& titles, const CKymOnlineCalcData& record, int kind,
                     std::function<CDisplayChannel*(int)> find);
    // The read-back after OK into `record` and, when given, the definition.
    // `units` is the CO2 channel's units settings (may be null).
    void GetSettings(CKymOnlineCalcData& record, CCompChannelSettings* definition,
                     CChannelUnitsSettings* units = nullptr);
    // Loads the preview of the chosen CO2 channel.
    void OnCO2ChannelSelected(wxCommandEvent& event);
    void OnO2ChannelSelected(wxCommandEvent& event);
    void OnVolumeChannelSelected(wxCommandEvent& event);

    // The edited record into the data module: whole while nothing is acquired;
    // during a recording the worker owns the running set, so only the parameters
    // travel (through the worker's queue) and the display choices are taken,
    // while changed channels wait for the recording to stop (the user is told).
    static void ApplyToModule(CDataModule& module, int kind, const CKymOnlineCalcData& edited);
    // The whole exchange for a document: fill, show, read back and apply on OK;
    // the definition (or null) receives the channels and parameters too.
    static int Edit(wxWindow* parent, CVgfDocument& document, int kind, CCompChannelSettings* definition);
    // From the function-setup dispatcher (function types 102 and 103).
    static int EditFromCall(CFnSetupCall& call, int kind);

    // The parameter names by parameter number (the list shows the first 13 or 21).
    static const std::vector<wxString>& MetabolicParameterNames();
    static const std::vector<wxString>& MixingChamberParameterNames();

    // Access for the owner and tests.
    int GetKind() const { return m_kind; }
    wxComboBox* GetCO2List() const { return m_co2_list; }
    wxComboBox* GetO2List() const { return m_o2_list; }
    wxComboBox* GetVolumeList() const { return m_volume_list; }
    wxListBox* GetParameterList() const { return m_parameter_list; }
    CkymBaseChart* GetChart() const { return m_chart; }
    wxStaticText* GetAverageUnits() const { return m_average_units; }
    double GetRangeTop() const { return m_top; }
    double GetRangeBottom() const { return m_bottom; }

private:
    void SelectChannel(wxComboBox* list, int channel);
    int SelectedChannel(const wxComboBox* list) const;
    // Both level lines at heights -1 (bottom) .. +1 (top).
    void PlaceLevelLines(float first, float second);

    wxComboBox* m_co2_list = nullptr;
    wxComboBox* m_o2_list = nullptr;
    wxComboBox* m_volume_list = nullptr;
    wxSpinCtrl* m_average = nullptr;
    wxStaticText* m_average_units = nullptr;
    wxSpinCtrl* m_weight = nullptr;
    CSpinDouble* m_o2_concentration = nullptr;
    CSpinDouble* m_co2_concentration = nullptr;
    wxListBox* m_parameter_list = nullptr;
    wxStaticText* m_threshold_label = nullptr;
    wxRadioButton* m_percent = nullptr;
    wxRadioButton* m_absolute = nullptr;
    CkymBaseChart* m_chart = nullptr;

    int m_kind = KIND_BREATHS;
    std::function<CDisplayChannel*(int)> m_find_channel;
    std::deque<float> m_trace;
    int m_trace_length = 10;
    // Displayed range of the CO2 trace; absolute thresholds refer to it. Without
    // a trace (no CO2 channel displayed) 0 to 100, so that an absolute threshold
    // reads as its own value.
    float m_top = 100.0f;
    float m_bottom = 0.0f;
};
