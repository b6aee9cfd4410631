#pragma once
// The pane of the closed small-animal metabolic chamber: the animal sits in a
// closed chamber whose air a gas analyser samples, one block is recorded per
// chamber run with a mark naming the chamber. The pane chooses the O2 and CO2
// channels, shows their live 10-second means, computes per block how fast O2
// fell and CO2 rose (per minute) and their ratio, exports that table as a
// comma-separated file, and leads the user through a quick two-point gas
// calibration (room air, then calibration gas, each recorded with its mark).
#include "analysis/ChamberGasResult.h"

#include <wx/panel.h>
#include <wx/timer.h>

#include <functional>
#include <map>
#include <vector>

class CDisplayChannel;
class CHtmlMsgDialog;
class CKymOnlineCalcData;
class CVgfDocument;
class wxChoice;
class wxGrid;
class wxProgressDialog;
class wxStaticText;

// One chamber result of one block, as the chamber computation fills it.
using RARAResult = CChamberGasResult;

class CMetabolicClosedSystem : public wxPanel
{
    wxDECLARE_DYNAMIC_CLASS(CMetabolicClosedSystem);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID_O2_CHOICE = 10001,
        ID_CO2_CHOICE = 10002,
        ID_CALIBRATE = 10007,
        ID_GAS_TEXT = 10008,
        ID_GRID = 10009,
        ID_CALCULATE = 10010,
        ID_HTML_DIALOG = 10011,
        ID_CAL_TIMER = 10012,
        ID_EXPORT = 10013,
    };
    static constexpr int ID_PANE = 11202;
    // The online calculation kind whose channel list names the O2 and CO2 channels.
    static constexpr int RARA_CALC_KIND = 13;
    static constexpr size_t RARA_PARAMETERS = 4;
    static constexpr int ROOM_AIR_SECONDS = 20;
    static constexpr int CAL_GAS_SECONDS = 30;
    static constexpr int RECORD_MODE = 65;

    CMetabolicClosedSystem();
    CMetabolicClosedSystem(wxWindow* parent, wxWindowID id = ID_PANE, const wxPoint& pos = wxDefaultPosition,
                           const wxSize& size = wxDefaultSize, long style = 0);
    ~CMetabolicClosedSystem() override;
    bool Create(wxWindow* parent, wxWindowID id = ID_PANE, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0);
    void Init();
    void CreateControls();

    // The document the pane works on; without one it takes the application's.
    void SetDocument(CVgfDocument* document) { m_vgf_doc = document; }
    // What finishes a calibration: the document's gas calibration of the set,
    // with its messages. Unset, the pane calls the document itself.
    void SetGasCalibrationRunner(std::function<void(int set)> runner) { m_calibration_runner = std::move(runner); }

    // Fills both channel lists from the document's channels (guessed from the
    // titles, the stored channels winning) and stores the selection. True.
    bool UpdateChannelChoices();
    // The selected channels become the chamber's stored channel list.
    void StoreChannelSelection();
    // Refreshes the pane; while recording also the live gas means.
    void UpdatePanel(bool is_recording);

    void OnCalculate(wxCommandEvent& event);
    void OnExport(wxCommandEvent& event);
    void OnCalibrateGases(wxCommandEvent& event);
    // The quick calibration's steps (after its first question) for the O2 and
    // CO2 channels of an online calculation set: the chamber's own, or the
    // mixing chamber's when the menu's gas calibration records its stretches.
    void StartQuickCalibration(int set);
    void OnCalibrationTimer(wxTimerEvent& event);
    // The HTML instruction page with Cancel and Next, modal: true for Next.
    virtual bool ShowHtmlMessage(const wxString& html, const wxString& title);
    void ShowHtmlMessageModeless(const wxString& html, const wxString& title);

    // The O2 and CO2 channels the titles suggest (0 where none does): a title
    // with "CO2", "co2" or "dioxide" is CO2 and never O2; then "O2", "o2",
    // "oxy" or "Oxy" is O2. The first match of each wins.
    static void GuessChannels(const std::map<int, wxString>& titles, int& o2, int& co2);
    // The exported text: a title line, the heading, one line per result, each
    // line ended by CR LF.
    static wxString BuildExportText(const wxString& documentName, const std::vector<RARAResult>& results);
    // The grid's texts of a result's RER and slopes ("%.3g"); blank where the
    // value is not a finite number (a flat O2 line gives no ratio).
    static wxString FormatResultValue(float value, const char* format);
    // The lines of a calibration instruction page as an HTML bulleted list.
    static wxString BuildInstructionPage(const std::vector<wxString>& items);
    // Room-air instructions (with plug-in sensor modules: the kit's) and the
    // calibration-gas instructions.
    static std::vector<wxString> RoomAirInstructions(bool modules);
    static std::vector<wxString> CalibrationGasInstructions(bool modules);
    static std::vector<wxString> DoneInstructions();

    // Writes the text to the file through a temporary file beside it; false
    // with `error` naming what failed (the old file is kept).
    static bool WriteExportFile(const wxString& path, const wxString& text, wxString& error);

    wxChoice* GetO2Choice() const { return m_o2_choice; }
    wxChoice* GetCO2Choice() const { return m_co2_choice; }
    wxStaticText* GetGasText() const { return m_gas_text; }
    wxGrid* GetGrid() const { return m_grid; }
    const std::vector<RARAResult>& GetResults() const { return m_results; }
    int GetCalibrationStep() const { return m_cal_step; }
    int GetTickCount() const { return m_tick_count; }
    wxTimer* GetCalibrationTimer() const { return m_cal_timer; }
    wxProgressDialog* GetProgressDialog() const { return m_progress_dialog; }
    // The last value given to the progress dialog (-1 before the first).
    int GetProgressValue() const { return m_progress_value; }

private:
    CVgfDocument* Document();
    // A new instruction page in m_html_dialog (the old one destroyed).
    void MakeHtmlDialog(const wxString& html, const wxString& title);
    // Fills the grid from m_results.
    void FillGrid();
    // Starts a recording for a sampling period; false (calibration ended with
    // a message) when it did not start.
    bool StartSampling();
    // Ends the calibration: no timer, no progress dialog, step 0.
    void AbandonCalibration();
    void RestartTimer(int milliseconds);
    void OpenProgress(const wxString& title, const wxString& message, int maximum, wxWindow* parent);
    void SetProgress(int value);
    void CloseProgress();
    // Places a calibration mark at the current recording position; false
    // when the recording did not take it.
    bool PlaceMark(const wxString& text, int kind);
    void FinishCalibration();
    void ShowCalibrationMessage(const wxString& text);

    wxChoice* m_o2_choice = nullptr;
    wxChoice* m_co2_choice = nullptr;
    wxStaticText* m_gas_text = nullptr;
    wxGrid* m_grid = nullptr;
    CKymOnlineCalcData* m_rara_data = nullptr;
    CVgfDocument* m_vgf_doc = nullptr;
    CDisplayChannel* m_o2_dspl_ch = nullptr;
    CDisplayChannel* m_co2_dspl_ch = nullptr;
    float m_o2_value = 0.0f;
    float m_co2_value = 0.0f;
    std::vector<RARAResult> m_results;

    int m_cal_step = 0;
    wxTimer* m_cal_timer = nullptr;
    wxProgressDialog* m_progress_dialog = nullptr;
    int m_progress_value = -1;
    int m_tick_count = 0;
    int m_room_air_seconds = ROOM_AIR_SECONDS;
    CHtmlMsgDialog* m_html_dialog = nullptr;
    int m_cal_gas_seconds = CAL_GAS_SECONDS;
    bool m_modules = false;
    // Whether each sampling period's mark went into its recording: a
    // calibration never reads a period that carries no mark.
    bool m_room_air_marked = false;
    bool m_cal_gas_marked = false;
    bool m_lists_filled = false;
    std::function<void(int)> m_calibration_runner;
    int m_calibration_set = RARA_CALC_KIND;
};
