#pragma once
// The set-up of the online OSB calculation (kind 12): heart rate, RR interval,
// end-tidal CO2, SpO2, pulse amplitude, respiration rate and heart-rate
// variability over each averaging interval, from a pulse, a CO2 and an SpO2
// channel. It chooses the three channels, the results, the interval in
// minutes, the export and the detection threshold and tolerance in percent of
// the data viewed in the graph.
//
// GUI thread only. Edit fills a copy of the data module's record and hands it
// over as the data module allows at that moment; nothing is written before OK.
#include <wx/dialog.h>

#include <functional>
#include <map>
#include <vector>

class CChannelUnitsSettings;
class CKymOnlineCalcData;
class CVgfDocument;
class wxButton;
class wxComboBox;
class wxListBox;
class wxSpinCtrl;
class wxTextCtrl;

class COnlineOSBSetupDlg : public wxDialog
{
    wxDECLARE_DYNAMIC_CLASS(COnlineOSBSetupDlg);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID_DIALOG = 10000,
        ID_CO2_CHANNEL = 10001,
        ID_SPO2_CHANNEL = 10002,
        ID_PULSE_CHANNEL = 10003,
        ID_CALCULATIONS = 10004,
        ID_AVERAGE = 10005,
        ID_EXPORT = 10006,
        ID_FILE = 10007,
        ID_BROWSE = 10008,
        ID_THRESHOLD = 10009,
        ID_TOLERANCE = 10010,
    };
    static constexpr int KIND_OSB = 12;
    static constexpr int LISTED = 10;
    // Channels proposed for a record that names fewer than three.
    static constexpr int DEFAULT_CO2 = 1;
    static constexpr int DEFAULT_SPO2 = 2;
    static constexpr int DEFAULT_PULSE = 3;
    static constexpr long STYLE = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER;

    COnlineOSBSetupDlg();
    COnlineOSBSetupDlg(wxWindow* parent, wxWindowID id = ID_DIALOG, const wxString& caption = DefaultTitle(),
                       const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                       long style = STYLE);
    bool Create(wxWindow* parent, wxWindowID id = ID_DIALOG, const wxString& caption = DefaultTitle(),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300), long style = STYLE);
    void Init();
    void CreateControls();
    // "Online Calculation Setup", translated.
    static wxString DefaultTitle();
    static bool ShowToolTips() { return true; }

    // "#", "Time (min)", "Heart Rate", ... "HRV High": the list's entries.
    static const std::vector<wxString>& CalculationNames();

    // The pre-fill from the document's titles and the data module's record of
    // kind 12 (the kind given is not used).
    void SetSettings(CVgfDocument& document, int kind);
    void SetSettings(const std::map<int, wxString>& titles, const CKymOnlineCalcData& record);
    // The read-back after OK. `units` gives a channel's units settings (or null).
    void GetSettings(CKymOnlineCalcData& record,
                     const std::function<CChannelUnitsSettings*(int)>& units = nullptr);

    // Fill, show, read back on OK and hand the record to the data module; a path
    // typed into the file field counts as chosen by the user. The modal result.
    static int Edit(wxWindow* parent, CVgfDocument& document, wxWindowID id = ID_DIALOG);

    void OnExportChoice(wxCommandEvent& event);
    void OnBrowse(wxCommandEvent& event);
    void OnChannelSelected(wxCommandEvent& event);

    wxComboBox* GetCO2List() const { return m_co2_list; }
    wxComboBox* GetSpO2List() const { return m_spo2_list; }
    wxComboBox* GetPulseList() const { return m_pulse_list; }
    wxListBox* GetCalculations() const { return m_calculations; }
    wxSpinCtrl* GetAverage() const { return m_average; }
    wxComboBox* GetExportChoice() const { return m_export_choice; }
    wxTextCtrl* GetFileField() const { return m_file_field; }
    wxSpinCtrl* GetThreshold() const { return m_threshold; }
    wxSpinCtrl* GetTolerance() const { return m_tolerance; }

private:
    wxComboBox* m_co2_list = nullptr;
    wxComboBox* m_spo2_list = nullptr;
    wxComboBox* m_pulse_list = nullptr;
    wxListBox* m_calculations = nullptr;
    wxSpinCtrl* m_average = nullptr;
    wxComboBox* m_export_choice = nullptr;
    wxTextCtrl* m_file_field = nullptr;
    wxButton* m_browse = nullptr;
    wxSpinCtrl* m_threshold = nullptr;
    wxSpinCtrl* m_tolerance = nullptr;

    int m_kind = KIND_OSB;
    CVgfDocument* m_document = nullptr;
};
