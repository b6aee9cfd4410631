#pragma once
// The set-up of an online mixing-chamber exercise test, on four pages: the
// subject, the channels and calculation settings, the online graphs and the
// gas analyser's own commands. It works on copies of the document's subject and
// of the mixing-chamber analysis settings; OK writes them back together with the
// online calculation record and the graph set-up. The two hardware commands act
// on the recorder at once and are not undone by Cancel.
//
// GUI thread only, shown modally for one use.
#include "analysis/OfflineCalcData.h"
#include "metabolic/Subject.h"

#include <wx/dialog.h>

#include <array>
#include <map>
#include <vector>

class CKymOnlineCalcData;
class COnlineMCGraphSetupData;
class CSpinDouble;
class CVgfDocument;
class wxButton;
class wxChoice;
class wxComboBox;
class wxGrid;
class wxListBox;
class wxNotebook;
class wxPanel;
class wxSpinCtrl;
class wxTextCtrl;

class CMetabolicSubjectDialog : public wxDialog
{
public:
    enum
    {
        ID_DIALOG = 10000,
        ID_NOTEBOOK = 10001,
        ID_SUBJECT_PAGE = 10002,
        ID_NAME = 10003,
        ID_PROTOCOL = 10004,
        ID_AGE = 10005,
        ID_SEX = 10006,
        ID_HEIGHT_UNITS = 10007,
        ID_HEIGHT = 10008,
        ID_WEIGHT_UNITS = 10009,
        ID_WEIGHT = 10010,
        ID_MAX_HR = 10011,
        ID_SYSTOLIC = 10012,
        ID_DIASTOLIC = 10013,
        ID_SETTINGS_PAGE = 10014,
        ID_CO2_CHANNEL = 10015,
        ID_O2_CHANNEL = 10016,
        ID_VOLUME_CHANNEL = 10017,
        ID_HR_CHANNEL = 10018,
        ID_ENERGY_CHANNEL = 10019,
        ID_RESP_RATE_CHANNEL = 10020,
        ID_CADENCE_CHANNEL = 10021,
        ID_SMO2_CHANNEL = 10022,
        ID_AVERAGE = 10023,
        ID_O2_INHALED = 10024,
        ID_CO2_INHALED = 10025,
        ID_CALCULATIONS = 10026,
        ID_LOAD_SUBJECT = 10027,
        ID_HARDWARE_PAGE = 10029,
        ID_GAS_CALIBRATION = 10030,
        ID_SET_PUMP_SPEED = 10031,
        ID_PUMP_SPEED = 10032,
        ID_CAL_GAS_O2 = 10033,
        ID_CAL_GAS_CO2 = 10034,
        ID_EQUIPMENT = 10035,
        ID_GRAPH_SIZE = 10039,
        ID_TEST_DURATION = 10041,
        ID_GRAPH_TABLE = 10042,
        ID_GRAPHS_PAGE = 10043,
        ID_CALCULATE = 10045,
    };
    // The eight channel boxes, in the order of the Settings page.
    enum EChannelBox
    {
        BOX_CO2,
        BOX_O2,
        BOX_VOLUME,
        BOX_HEART_RATE,
        BOX_ENERGY,
        BOX_RESP_RATE,
        BOX_CADENCE,
        BOX_SMO2,
        BOX_COUNT
    };
    // Slots of the shared channel list.
    enum EChannelSlot
    {
        SLOT_O2 = 0,
        SLOT_CO2 = 1,
        SLOT_VOLUME = 2,
        SLOT_HEART_RATE = 3,
        SLOT_ENERGY = 4,
        SLOT_SEX = 5,
        SLOT_WEIGHT_UNIT = 6,
        SLOT_HEIGHT_UNIT = 7,
        SLOT_RESP_RATE = 8,
        SLOT_EQUIPMENT = 9,
        SLOT_CADENCE = 10,
        SLOT_SMO2 = 11,
        CHANNEL_SLOTS = 12
    };
    // Rows of the Online Graphs table: result indices 4 to 20.
    static constexpr int GRAPH_ROWS = 17;
    static constexpr int FIRST_GRAPH_VARIABLE = 4;
    // Result titles offered in the Calculations list.
    static constexpr int LISTED_RESULTS = 21;
    // Columns of the Online Graphs table.
    enum EGraphColumn
    {
        COL_VARIABLE,
        COL_ENABLE,
        COL_COLOUR,
        COL_YMAX,
        COL_YMIN
    };
    // The value a "None" item carries.
    static constexpr int NONE_ITEM = 1000;
    // The analysis settings record of the mixing-chamber analysis.
    static constexpr int32_t MIXING_CHAMBER_ANALYSIS = 4;
    // Pounds per kilogram, as the weight is converted.
    static constexpr double POUNDS_PER_KG = 2.2;

    CMetabolicSubjectDialog();
    CMetabolicSubjectDialog(wxWindow* parent, wxWindowID id, const wxString& caption,
                            const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(500, 500),
                            long style = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX |
                                         wxTAB_TRAVERSAL);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxSize(500, 500),
                long style = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);

    // The caption the result bar gives it.
    static wxString Caption();
    // The bar's road for the mixing-chamber record: the record fetched, the
    // dialog shown on the document, and on OK everything written back. The
    // dialog's result.
    static int Edit(wxWindow* parent, CVgfDocument& document, int kind);

    // Every page from the document and the stored settings.
    void SetupDialog(CVgfDocument* document, int kind);
    // The pages back into the record, the analysis settings, the subject and
    // the graph set-up; after OK.
    void GetSettings(CKymOnlineCalcData& record);

    void SetSubjectToDialog();
    void GetSubjectFromDialog();

    // The colour names the Color column offers (untranslated).
    static std::vector<wxString> OfferedColourNames();
    // 207 - 0.7 x age, truncated toward zero.
    static int AcsmMaxHeartRate(int age);
    // The calibration-gas percentage a text begins with (C locale); `fallback`
    // when it begins with no number.
    static double LeadingPercent(const wxString& text, double fallback);
    // The O2, CO2 and volume channels proposed by the channels' titles (channel
    // 0 for a role no title fills), in that order.
    static std::array<int, 3> DetectGasChannels(const std::map<int, wxString>& titles);

    bool HasHardwarePage() const { return m_hardware_page != nullptr; }
    const CSubject& GetWorkingSubject() const { return m_subject; }
    wxGrid* GetGraphTable() const { return m_graph_table; }
    wxComboBox* GetChannelBox(EChannelBox box) const { return m_channel_boxes[box]; }
    wxListBox* GetCalculationsList() const { return m_calculations; }

protected:
    void Init();
    void CreateControls();
    // Where the subject file comes from; empty when the user cancels.
    virtual wxString ChooseSubjectFile();

    void OnLoadSubjectClick(wxCommandEvent& event);
    void OnHardwareGasCalibrationClick(wxCommandEvent& event);
    void OnSetPumpSpeedClick(wxCommandEvent& event);
    void OnCalculateClick(wxCommandEvent& event);

private:
    void CreateSubjectPage();
    void CreateSettingsPage();
    void CreateGraphsPage();
    void CreateHardwarePage();
    void FillChannelBoxes(const std::map<int, wxString>& titles, const std::array<int, BOX_COUNT>& chosen);
    void FillGraphTable(const COnlineMCGraphSetupData& graphs);
    void ReadGraphTable(COnlineMCGraphSetupData& graphs);
    // The channel a box shows: -1 for "None", 0 for an empty box.
    int BoxChannel(EChannelBox box) const;
    double WeightKg() const;

    int m_kind = 11;
    CVgfDocument* m_document = nullptr;
    COfflineCalcData m_analysis;
    CSubject m_subject;

    wxNotebook* m_notebook = nullptr;
    wxPanel* m_hardware_page = nullptr;
    wxTextCtrl* m_name = nullptr;
    wxTextCtrl* m_protocol = nullptr;
    wxSpinCtrl* m_age = nullptr;
    wxChoice* m_sex = nullptr;
    wxChoice* m_height_units = nullptr;
    wxSpinCtrl* m_height = nullptr;
    wxChoice* m_weight_units = nullptr;
    wxSpinCtrl* m_weight = nullptr;
    wxSpinCtrl* m_max_hr = nullptr;
    wxSpinCtrl* m_systolic = nullptr;
    wxSpinCtrl* m_diastolic = nullptr;
    std::array<wxComboBox*, BOX_COUNT> m_channel_boxes{};
    wxComboBox* m_equipment = nullptr;
    wxSpinCtrl* m_average = nullptr;
    CSpinDouble* m_o2_inhaled = nullptr;
    CSpinDouble* m_co2_inhaled = nullptr;
    wxListBox* m_calculations = nullptr;
    wxSpinCtrl* m_graph_size = nullptr;
    wxSpinCtrl* m_test_duration = nullptr;
    wxGrid* m_graph_table = nullptr;
    wxTextCtrl* m_cal_gas_o2 = nullptr;
    wxTextCtrl* m_cal_gas_co2 = nullptr;
    wxSpinCtrl* m_pump_speed = nullptr;

    wxDECLARE_DYNAMIC_CLASS(CMetabolicSubjectDialog);
    wxDECLARE_EVENT_TABLE();
};
