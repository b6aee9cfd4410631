#pragma once
// The preferences' "Views" page: the user edits a copy of the document's display
// views (name, the channels of the chart panel and of the meter panel, the
// online XY channels, the display time and which panels a view shows). Nothing
// reaches the document until the host takes the list back after OK.
//
// View 0 is the default view: its chart and meter lists are the recorder's and
// cannot be edited or deleted; its name, display time, switches and XY channels
// can. Entries whose channel is not in use are not listed but stay in their
// view, at their places, when the view is stored.
#include "shared/MainWinChView.h"

#include <wx/panel.h>

#include <map>
#include <utility>
#include <vector>

class CAcquisitionSettings;
class wxButton;
class wxCheckBox;
class wxComboBox;
class wxListBox;
class wxSpinCtrlDouble;
class wxStaticBoxSizer;

class CViewEditPanel : public wxPanel
{
    wxDECLARE_DYNAMIC_CLASS(CViewEditPanel);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID_VIEW_EDIT_PANEL = 16997,
        ID_VIEW_COMBO = 16998,
        ID_DISPLAY_TIME_COMBO = 16999,
        ID_RENAME = 17000,
        ID_AVAILABLE_LIST = 17001,
        ID_NEW_VIEW = 17002,
        ID_DUPLICATE = 17003,
        ID_DELETE = 17004,
        ID_CHART_ADD = 17005,
        ID_SECOND_CHANNEL = 17006,
        ID_CHART_REMOVE = 17007,
        ID_CHART_LIST = 17008,
        ID_CHART_UP = 17009,
        ID_CHART_DOWN = 17010,
        ID_METER_ADD = 17011,
        ID_METER_REMOVE = 17012,
        ID_METER_LIST = 17013,
        ID_METER_UP = 17014,
        ID_METER_DOWN = 17015,
        ID_DISPLAY_TIME_SPIN = 17016,
        ID_SHOW_METER = 17017,
        ID_SHOW_XY = 17018,
        ID_X_CHANNEL = 17019,
        ID_Y_CHANNEL = 17020
    };
    // The XY lists' "None": above every channel number in use.
    static constexpr int32_t NO_CHANNEL = 1000;

    CViewEditPanel();
    CViewEditPanel(wxWindow* parent, wxWindowID id = ID_VIEW_EDIT_PANEL, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);
    bool Create(wxWindow* parent, wxWindowID id = ID_VIEW_EDIT_PANEL, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);
    void CreateControls();

    // Fills the page: the channels in use (titles) from the settings, a copy of
    // the views and the current one (an index outside the list: the default view).
    void SetSettings(CAcquisitionSettings& settings, std::vector<CMainWinChView> views, int current);
    // Stores the controls into the current view and returns the whole list.
    std::vector<CMainWinChView> GetSettings();
    // Shows the view at the index in the controls.
    void SetCurView(int index);
    // Stores the controls into the current view.
    void SaveCurView();
    int GetCurView() const { return m_cur_view; }

    wxComboBox* m_view_combo = nullptr;
    wxComboBox* m_display_time_combo = nullptr;
    wxListBox* m_available_list = nullptr;
    wxListBox* m_chart_list = nullptr;
    wxListBox* m_meter_list = nullptr;
    wxSpinCtrlDouble* m_display_time_spin = nullptr;
    wxCheckBox* m_show_meter_check = nullptr;
    wxCheckBox* m_show_xy_check = nullptr;
    wxComboBox* m_x_channel_combo = nullptr;
    wxComboBox* m_y_channel_combo = nullptr;
    wxStaticBoxSizer* m_online_xy_sizer = nullptr;

private:
    // Entries left out of a list (their channel is not in use), with their places.
    using HiddenEntries = std::vector<std::pair<size_t, Dspl_Channel_info>>;

    void Init();
    // The refusal for edits of the default view: true (and said) when it is current.
    bool RefuseDefaultView();
    void FillViewCombo();
    // The position of the channel in the available list; wxNOT_FOUND when not in use.
    int FindAvailable(int32_t channel) const;
    wxString ChannelTitle(int32_t channel) const;
    wxString MeterLabel(const wxString& title, const Dspl_Channel_info& entry) const;
    void FillEntryList(wxListBox* list, const std::vector<Dspl_Channel_info>& entries, bool meters,
                       HiddenEntries& hidden);
    static std::vector<Dspl_Channel_info> ListEntries(const wxListBox* list, const HiddenEntries& hidden);
    static void SelectChannel(wxComboBox* combo, int available);
    static int32_t ChosenChannel(wxComboBox* combo);
    // Asks for a view name (the text proposed); false when cancelled.
    bool AskViewName(wxString& name);
    // Appends the view as the current one (after "New View..." or "Duplicate").
    void AppendView(CMainWinChView view);
    static void MoveItem(wxListBox* list, int from, int to);

    void OnViewSelected(wxCommandEvent& event);
    void OnDisplayTimeSelected(wxCommandEvent& event);
    void OnRenameView(wxCommandEvent& event);
    void OnNewView(wxCommandEvent& event);
    void OnDuplicateView(wxCommandEvent& event);
    void OnDeleteView(wxCommandEvent& event);
    void OnAddChartChannel(wxCommandEvent& event);
    void OnSecondChannel(wxCommandEvent& event);
    void OnRemoveChartChannel(wxCommandEvent& event);
    void OnChartChannelUp(wxCommandEvent& event);
    void OnChartChannelDown(wxCommandEvent& event);
    void OnAddMeterChannel(wxCommandEvent& event);
    void OnRemoveMeterChannel(wxCommandEvent& event);
    void OnMeterChannelUp(wxCommandEvent& event);
    void OnMeterChannelDown(wxCommandEvent& event);

    std::map<int32_t, wxString> m_channel_titles;
    std::vector<CMainWinChView> m_views;
    int32_t m_cur_view = 0;
    HiddenEntries m_hidden_charts;
    HiddenEntries m_hidden_meters;
};
