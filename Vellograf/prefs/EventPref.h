#pragma once
// The preferences' "Events" page: the experiment's events, each a named rule that
// watches one channel (or a timer) while recording and, when it fires, runs a
// macro or sets or changes a macro parameter, marks the record and arms or disarms
// other events. The page edits a copy of the document's list; the host takes it
// back after OK and hands it to the data module, which passes it on to a recording
// that runs.
//
// Simple mode edits one rising threshold per event; Advanced mode the trigger type,
// both thresholds, priority, the enabled flag and the events armed and disarmed,
// with a preview of the channel whose two level lines set the thresholds.
//
// An event names the macro it runs by position and by name; the page shows the
// macro of that name, and an event whose macro is gone keeps it, shown as missing,
// until the user chooses another action.
#include "data/Event.h"

#include <wx/panel.h>

#include <functional>
#include <vector>

class CAcquisitionSettings;
class CDisplayChannel;
class CkymBaseChart;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxComboBox;
class wxListBox;
class wxSpinCtrl;
class wxSpinCtrlDouble;
class wxSpinDoubleEvent;
class wxStaticText;
class wxTextCtrl;

class CEventPref : public wxPanel
{
    wxDECLARE_DYNAMIC_CLASS(CEventPref);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID_EVENT_PREF = 16575,
        ID_PREVIEW = 16996,
        ID_EVENT_LIST = 17184,
        ID_RENAME = 17185,
        ID_NEW = 17186,
        ID_DELETE = 17187,
        ID_SAVE = 17188,
        ID_ADVANCED_PANEL = 17189,
        ID_CHANNEL = 17190,
        ID_TYPE = 17191,
        ID_HIGH_LABEL = 17192,
        ID_HIGH = 17193,
        ID_LOW_LABEL = 17194,
        ID_LOW = 17195,
        ID_ENABLED = 17196,
        ID_PRIORITY = 17197,
        ID_ACTION = 17198,
        ID_ACTION_VALUE = 17199,
        ID_ENABLE_LIST = 17200,
        ID_DISABLE_LIST = 17201,
        ID_HELP = 17202,
        ID_MODE = 17203,
        ID_SIMPLE_PANEL = 17204,
        ID_THRESHOLD = 17206,
        ID_MARK = 17207
    };
    // List value of the action entry that stands for a macro no longer in the list.
    static constexpr int MISSING_MACRO_VALUE = -2;

    // The names of the macros that "Run macro" entries offer, by position.
    using MacroNames = std::function<std::vector<wxString>()>;

    CEventPref();
    CEventPref(wxWindow* parent, wxWindowID id = ID_EVENT_PREF, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);
    bool Create(wxWindow* parent, wxWindowID id = ID_EVENT_PREF, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);
    void CreateControls();

    // Fills the page: its own copy of the events, the macros the actions offer, the
    // host's working acquisition settings (channels, mode flag; kept by reference)
    // and the display channels that give the preview and the displayed ranges.
    void ReadSettingsFromDocument(std::vector<CEvent> events, MacroNames macros, CAcquisitionSettings& settings,
                                  std::vector<CDisplayChannel*> displays);
    // Stores the shown event and returns the whole list.
    std::vector<CEvent> SaveSettingsToDocument();
    // Shows the stored event again (the action list follows the macros as they are now).
    void RefreshEvents();
    // Whether the mode choice shows "Advanced".
    bool IsAdvanced() const;

    // The steps of the page's handlers, for the handlers and for tests.
    bool IsEventSelected(bool report);
    void UpdateControls();
    void StoreCurrentEvent();
    void UpdateMode();
    void UpdatePreview();
    void UpdatePreviewCursors();
    void RelabelForType();

    const std::vector<CEvent>& GetEvents() const { return m_events; }
    int GetSelectedIndex() const { return m_selected; }
    CDisplayChannel* GetPreviewChannel() const { return m_preview_channel; }
    // The list value carried by each entry of the action list, in order.
    const std::vector<int>& GetActionValues() const { return m_action_values; }
    // The channel number carried by each entry of the channel list, in order.
    const std::vector<int32_t>& GetChannelNumbers() const { return m_channel_numbers; }

    wxChoice* GetModeChoice() const { return m_mode; }
    wxComboBox* GetEventList() const { return m_event_list; }
    wxComboBox* GetChannelList() const { return m_channel; }
    wxComboBox* GetActionList() const { return m_action; }
    wxComboBox* GetTypeList() const { return m_type; }
    wxSpinCtrl* GetActionValueField() const { return m_action_value; }
    wxSpinCtrlDouble* GetHighField() const { return m_high; }
    wxSpinCtrlDouble* GetLowField() const { return m_low; }
    wxSpinCtrlDouble* GetThresholdField() const { return m_threshold; }
    wxSpinCtrl* GetPriorityField() const { return m_priority; }
    wxCheckBox* GetEnabledBox() const { return m_enabled; }
    wxCheckBox* GetMarkBox() const { return m_mark; }
    wxListBox* GetEnableList() const { return m_enable_list; }
    wxListBox* GetDisableList() const { return m_disable_list; }
    wxStaticText* GetHighLabel() const { return m_high_label; }
    wxStaticText* GetLowLabel() const { return m_low_label; }
    wxPanel* GetSimplePanel() const { return m_simple_panel; }
    wxPanel* GetAdvancedPanel() const { return m_advanced_panel; }
    wxTextCtrl* GetHelpText() const { return m_help; }
    CkymBaseChart* GetPreviewChart() const { return m_preview; }
    wxButton* GetRenameButton() const { return m_rename; }
    wxButton* GetDeleteButton() const { return m_delete; }

    static wxString HelpText();

private:
    void Init();
    void FillActionList(const CEvent& event);
    void FillEventNameLists();
    void ShowActionValueField();
    void CreateEvent();
    void DeleteEvent();
    void ShowPlainMessage(const wxString& text);

    void OnModeSelected(wxCommandEvent& event);
    void OnEventSelected(wxCommandEvent& event);
    void OnRename(wxCommandEvent& event);
    void OnNew(wxCommandEvent& event);
    void OnDelete(wxCommandEvent& event);
    void OnSave(wxCommandEvent& event);
    void OnTriggerTypeSelected(wxCommandEvent& event);
    void OnChannelSelected(wxCommandEvent& event);
    void OnActionSelected(wxCommandEvent& event);
    void OnThresholdChanged(wxSpinDoubleEvent& event);
    void OnPreviewCursorsMoved(wxCommandEvent& event);

    std::vector<CEvent> m_events;
    int m_selected = -1;
    MacroNames m_macro_source;
    std::vector<wxString> m_macro_names;   // as the action list was last filled
    CAcquisitionSettings* m_settings = nullptr;
    std::vector<CDisplayChannel*> m_displays;
    CDisplayChannel* m_preview_channel = nullptr;
    std::vector<int> m_action_values;
    std::vector<int32_t> m_channel_numbers;

    wxChoice* m_mode = nullptr;
    wxComboBox* m_event_list = nullptr;
    wxButton* m_rename = nullptr;
    wxButton* m_new = nullptr;
    wxButton* m_delete = nullptr;
    wxButton* m_save = nullptr;
    wxComboBox* m_channel = nullptr;
    wxComboBox* m_action = nullptr;
    wxSpinCtrl* m_action_value = nullptr;
    wxCheckBox* m_mark = nullptr;
    wxPanel* m_simple_panel = nullptr;
    wxSpinCtrlDouble* m_threshold = nullptr;
    wxPanel* m_advanced_panel = nullptr;
    wxComboBox* m_type = nullptr;
    wxStaticText* m_high_label = nullptr;
    wxSpinCtrlDouble* m_high = nullptr;
    wxStaticText* m_low_label = nullptr;
    wxSpinCtrlDouble* m_low = nullptr;
    wxCheckBox* m_enabled = nullptr;
    wxSpinCtrl* m_priority = nullptr;
    wxListBox* m_enable_list = nullptr;
    wxListBox* m_disable_list = nullptr;
    CkymBaseChart* m_preview = nullptr;
    wxTextCtrl* m_help = nullptr;
};
