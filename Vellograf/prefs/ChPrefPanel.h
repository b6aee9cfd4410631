#pragma once
// The "Channel" page of the preferences dialog: acquisition mode, start and stop,
// speed, display time and one bar per channel. It edits the dialog's working copy
// of the acquisition settings in place; computed channels are added, changed and
// deleted from the bars' menus and check boxes.
#include <wx/panel.h>

#include <array>
#include <vector>

class CAcquisitionSettings;
class CChPrefBarPanel;
class CDisplaySettings;
class wxCheckBox;
class wxComboBox;
class wxScrollBar;
class wxScrollEvent;
class wxSpinCtrl;
class wxStaticText;
class wxTextCtrl;

class CChPrefPanel : public wxPanel
{
    wxDECLARE_DYNAMIC_CLASS(CChPrefPanel);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID_CH_PREF_PANEL = 16571,
        ID_MODE_LIST = 16607,
        ID_SWEEPS_LABEL = 16608,
        ID_SWEEPS_SPIN = 16609,
        ID_DELAY_TEXT = 16610,
        ID_DELAY_LABEL = 16611,
        ID_DELAY_UNITS = 16612,
        ID_SAVE_LABEL = 16613,
        ID_SAVE_TEXT = 16614,
        ID_SAVE_UNITS = 16615,
        ID_START_LIST = 16616,
        ID_LOW_TEXT = 16617,
        ID_LEVEL_LABEL = 16618,
        ID_HIGH_TEXT = 16619,
        ID_PRETRIGGER_CHECK = 16620,
        ID_PRETRIGGER_TEXT = 16621,
        ID_PRETRIGGER_UNITS = 16622,
        ID_STOP_LIST = 16623,
        ID_STOP_TEXT = 16624,
        ID_STOP_UNITS = 16625,
        ID_SPEED_LIST = 16626,
        ID_SPEED_UNITS = 16627,
        ID_DISPLAY_TIME = 16628,
        ID_BAR_PANEL = 16629,
        ID_SCROLL = 16631,
        ID_LIST_AREA = 16632
    };
    // Room for every channel number: 64 analog bars, the digital bar and the
    // computed channels.
    static constexpr int MAX_BARS = 256;

    CChPrefPanel();
    CChPrefPanel(wxWindow* parent, wxWindowID id = ID_CH_PREF_PANEL, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);
    bool Create(wxWindow* parent, wxWindowID id = ID_CH_PREF_PANEL, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);

    void ReadSettingsFromDocument(CAcquisitionSettings& settings, float display_time, CDisplaySettings& display);
    void SaveSettingsToDocument(double& display_time);
    void LayoutBars();
    // Why the speed chosen cannot be recorded with the inputs in use (the
    // recorder, named so, would sample slower); empty when it can.
    wxString SpeedRefusal(const wxString& recorder_name = wxString()) const;

    // Bars in list order: analog inputs, the digital inputs, computed channels.
    int GetBarsUsed() const { return m_bars_used; }
    int GetBarsCreated() const { return m_bars_created; }
    int GetHardwareBars() const { return m_hardware_bars; }
    CChPrefBarPanel* GetBar(int position) const;

private:
    void Init();
    void CreateControls();

    void UpdateModeControls(bool layout);
    void UpdateStartControls(bool layout);
    void UpdateStopControls(bool layout);
    // The speed list from the stored speed (its unit chosen from it).
    void FillSpeedList();
    // The speed list for the inputs in use, with the entry of that number chosen.
    void RebuildSpeedList(double entry);
    // Again for the inputs now in use, keeping the entry chosen.
    void RefreshSpeedList();
    int AnalogInputsInUse() const;
    double HighestSpeed() const;
    // The speed the page stands for, in samples per second: the list's entry in
    // its unit, or the stored speed when the list shows none.
    double ChosenSpeed() const;
    void Relayout(bool layout);

    // The bar at list position `position`, created when it does not exist yet.
    CChPrefBarPanel* BarAt(int position);
    // Binds computed channel i to the bar at hardware bars + i.
    void BindComputedBar(int index);
    // Takes the computed bars' title and range texts into their channels before
    // the bars are bound again.
    void KeepComputedEdits();

    void OnModeSelected(wxCommandEvent& event);
    void OnStartSelected(wxCommandEvent& event);
    void OnStopSelected(wxCommandEvent& event);
    void OnScroll(wxScrollEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void OnIdle(wxIdleEvent& event);
    void OnFunctionMenu(wxCommandEvent& event);
    void OnSetupFunction(wxCommandEvent& event);
    void OnBarCheck(wxCommandEvent& event);

    CAcquisitionSettings* m_settings = nullptr;
    CDisplaySettings* m_display = nullptr;

    wxComboBox* m_mode_list = nullptr;
    wxStaticText* m_sweeps_label = nullptr;
    wxSpinCtrl* m_sweeps_spin = nullptr;
    wxStaticText* m_delay_label = nullptr;
    wxTextCtrl* m_delay_text = nullptr;
    wxStaticText* m_delay_units = nullptr;
    wxStaticText* m_save_label = nullptr;
    wxTextCtrl* m_save_text = nullptr;
    wxStaticText* m_save_units = nullptr;
    wxComboBox* m_start_list = nullptr;
    wxTextCtrl* m_low_text = nullptr;
    wxStaticText* m_level_label = nullptr;
    wxTextCtrl* m_high_text = nullptr;
    wxCheckBox* m_pretrigger_check = nullptr;
    wxTextCtrl* m_pretrigger_text = nullptr;
    wxStaticText* m_pretrigger_units = nullptr;
    wxComboBox* m_stop_list = nullptr;
    wxTextCtrl* m_stop_text = nullptr;
    wxStaticText* m_stop_units = nullptr;
    wxComboBox* m_speed_list = nullptr;
    wxComboBox* m_speed_units = nullptr;
    wxTextCtrl* m_display_time_text = nullptr;
    wxPanel* m_list_area = nullptr;
    wxPanel* m_bar_panel = nullptr;
    wxScrollBar* m_scroll = nullptr;

    // The number each start-list entry stands for: 0-2 the fixed modes, 300 + i
    // analog input i, 400 + j digital input j.
    std::vector<int> m_start_numbers;

    std::array<CChPrefBarPanel*, MAX_BARS> m_bars{};
    int m_bars_used = 0;
    int m_bars_created = 0;
    int m_hardware_bars = 0;
    int m_analog_bars = 0;
    bool m_layout_pending = false;
    // The next layout of the bars scrolls to the last one (a channel just added).
    bool m_scroll_to_last_bar = false;
    // Height of the list when the bars were last laid out.
    int m_laid_out_height = -1;
};
