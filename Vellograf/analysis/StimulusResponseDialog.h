#pragma once
// The "Stimulus Response Dialog": the stimuli (marks chosen by a mask on their
// text, an optional move of each start onto a threshold crossing of a marker
// channel) and the responses measured after every stimulus. It edits its own copy
// of the settings, loads and saves it as a ".kymsrt" template, and computes
// nothing: after Calculate the frame has the data module write the tables.
#include "analysis/StimRespMeasurementSettings.h"

#include <wx/dialog.h>

#include <cstdint>
#include <map>

class wxButton;
class wxChoice;
class wxComboBox;
class wxListBox;
class wxNotebook;
class wxSpinCtrlDouble;
class wxStaticText;
class wxTextCtrl;

class CStimulusResponseDialog : public wxDialog
{
    wxDECLARE_DYNAMIC_CLASS(CStimulusResponseDialog);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID_DIALOG = 10000,
        ID_NOTEBOOK = 10001,
        ID_STIMULUS_PAGE = 10002,
        ID_MASK = 10003,
        ID_REPOSITION_THRESHOLD = 10004,
        ID_MARKER_CHANNEL = 10005,
        ID_RESPONSE_PAGE = 10006,
        ID_ADD_RESPONSE = 10007,
        ID_RESPONSE_LIST = 10008,
        ID_REMOVE_RESPONSE = 10009,
        ID_RESPONSE_CHANNEL = 10010,
        ID_MEASUREMENT = 10011,
        ID_RESPONSE_THRESHOLD = 10012,
        ID_FROM = 10013,
        ID_TO = 10014,
        ID_RESPONSE_NAME = 10015,
        ID_SAVE_TEMPLATE = 10016,
        ID_LOAD_TEMPLATE = 10017,
        ID_STIMULUS_LIST = 10018,
        ID_ADD_STIMULUS = 10019,
        ID_REMOVE_STIMULUS = 10020,
        ID_STIMULUS_NAME = 10021,
        ID_CORRECT_RESPONSE_CHANNEL = 10022,
        ID_MAX_OFFSET = 10023,
        ID_SAVE_STIMULUS = 10024,
        ID_SAVE_RESPONSE = 10025,
        ID_REPOSITION_THRESHOLD_LABEL = 10552,
        ID_RESPONSE_THRESHOLD_LABEL = 10553
    };
    // The client data of the "None" entries; read back it is no channel (-1).
    static constexpr intptr_t NO_CHANNEL_ENTRY = 1000;

    CStimulusResponseDialog();
    CStimulusResponseDialog(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                            const wxSize& size, long style);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);
    void CreateControls();

    // Copies the channel titles and the settings and fills the controls.
    void SetSettings(const std::map<int, wxString>& titles, const CStimRespMeasurementSettings& settings);
    // The settings as last stored, with the reposition values from their controls.
    CStimRespMeasurementSettings GetSettings();

    // Template files; false, after saying why, when the file could not be used (the
    // dialog then keeps its values).
    bool LoadTemplate(const wxString& path);
    bool SaveTemplate(const wxString& path);

    int GetSelectedStimulus() const { return m_selected_stimulus; }
    int GetSelectedResponse() const { return m_selected_response; }

private:
    void FillControls();
    void ShowStimulus();
    void ShowResponse();
    void StoreRepositionSettings();
    void SaveStimulus();
    void SaveResponse();
    void AddStimulus();
    void AddResponse();

    void OnStimulusSelected(wxCommandEvent& event);
    void OnAddStimulus(wxCommandEvent& event);
    void OnRemoveStimulus(wxCommandEvent& event);
    void OnSaveStimulus(wxCommandEvent& event);
    void OnResponseSelected(wxCommandEvent& event);
    void OnAddResponse(wxCommandEvent& event);
    void OnRemoveResponse(wxCommandEvent& event);
    void OnSaveResponse(wxCommandEvent& event);
    void OnLoadTemplate(wxCommandEvent& event);
    void OnSaveTemplate(wxCommandEvent& event);
    void OnMeasurementChanged(wxCommandEvent& event);

    std::map<int, wxString> m_titles;
    CStimRespMeasurementSettings m_settings;
    int m_selected_stimulus = -1;
    int m_selected_response = -1;

    wxNotebook* m_notebook = nullptr;
    wxListBox* m_stimulus_list = nullptr;
    wxTextCtrl* m_stimulus_name = nullptr;
    wxTextCtrl* m_mask = nullptr;
    wxChoice* m_correct_channel = nullptr;
    wxComboBox* m_marker_channel = nullptr;
    wxSpinCtrlDouble* m_reposition_threshold = nullptr;
    wxSpinCtrlDouble* m_max_offset = nullptr;
    wxListBox* m_response_list = nullptr;
    wxTextCtrl* m_response_name = nullptr;
    wxChoice* m_measurement = nullptr;
    wxChoice* m_response_channel = nullptr;
    wxStaticText* m_response_threshold_label = nullptr;
    wxSpinCtrlDouble* m_response_threshold = nullptr;
    wxSpinCtrlDouble* m_from = nullptr;
    wxSpinCtrlDouble* m_to = nullptr;
};
