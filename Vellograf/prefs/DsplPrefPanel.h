#pragma once
// The "Options" page of the preferences dialog: the program-wide display options
// (colours, line widths, grid, which channel functions the chart menus offer, the
// text precision and separator, display limits, the analysis button, the metabolic
// analysis kind and the command server's port). It shows a display settings record
// and writes its values back into one; the colours live in the buttons themselves.
// Its Import and Export buttons are handled by the dialog that holds the page.
#include <wx/colour.h>
#include <wx/panel.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>

class CDisplaySettings;
class wxButton;
class wxChoice;
class wxComboBox;
class wxListBox;
class wxSpinCtrl;
class wxSpinCtrlDouble;

class CDsplPrefPanel : public wxPanel
{
    wxDECLARE_DYNAMIC_CLASS(CDsplPrefPanel);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID_DSPL_PREF_PANEL = 16572,
        ID_RAW_BAR_COLOUR = 16577,
        ID_COMP_BAR_COLOUR = 16578,
        ID_DAC_BAR_COLOUR = 16579,
        ID_DIN_BAR_COLOUR = 16580,
        ID_GRID_COLOUR = 16581,
        ID_BLOCK_SEPARATOR_COLOUR = 16582,
        ID_MARK_COLOUR = 16583,
        ID_BACKGROUND_COLOUR = 16584,
        ID_CURSOR_COLOUR = 16585,
        ID_GRAPH_LINE_WIDTH = 16586,
        ID_CURSOR_WIDTH = 16587,
        ID_CURSOR_CLICK_WIDTH = 16588,
        ID_MINOR_DIVISIONS = 16589,
        ID_MINOR_TIME_DIVISIONS = 16590,
        ID_BLOCK_SEPARATOR_WIDTH = 16591,
        ID_MARK_WIDTH = 16592,
        ID_DATA_PRECISION = 16593,
        ID_MAX_DISPLAY_POINTS = 16594,
        ID_MAX_ONLINE_POINTS = 16595,
        ID_FUNCTION_LIST = 16596,
        ID_ANALYSIS_BUTTON = 16597,
        ID_SERVER_PORT = 16598,
        ID_DATA_SEPARATOR = 16599,
        ID_METABOLIC_TYPE = 16601,
        ID_IMPORT = 16602,
        ID_EXPORT = 16603,
        ID_FOREGROUND_COLOUR = 16604
    };
    // Channel functions 1 to 25 are listed; entry i stands for bit i + 1 of the
    // visible-functions mask.
    static constexpr int LISTED_FUNCTIONS = 25;
    // The display points the settings file takes back: a larger value would be
    // dropped at the next start.
    static constexpr int MAX_DISPLAY_POINTS = 20000000;

    CDsplPrefPanel();
    CDsplPrefPanel(wxWindow* parent, wxWindowID id = ID_DSPL_PREF_PANEL, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);
    bool Create(wxWindow* parent, wxWindowID id = ID_DSPL_PREF_PANEL, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);

    // Shows the record; the foreground button shows the program's foreground colour.
    int SetSettings(const CDisplaySettings& settings);
    // Writes the page into the record (fields the page does not show keep their
    // values) and its foreground colour into the program's, which takes effect at once.
    int GetSettings(CDisplaySettings& settings);

    // The foreground colour the page shows, apart from the program's.
    void ShowForeground(const wxColour& colour);
    wxColour GetShownForeground() const;

    // The listed name of channel function n (1 to 25): a function with sub-functions
    // by its leading name only.
    static wxString FunctionListName(int function);

private:
    // The colour buttons of record fields (all but the foreground's) and their fields.
    struct SColourField
    {
        wxButton* button;
        wxColour CDisplaySettings::*colour;
    };
    std::array<SColourField, 9> ColourFields() const;
    void Init();
    void CreateControls();
    wxButton* AddColourButton(wxWindow* parent, wxSizer* grid, const wxString& label, int id);
    wxSpinCtrl* AddSpin(wxWindow* parent, wxSizer* grid, const wxString& label, int id, int low, int high,
                        int value, int width);
    wxChoice* AddChoice(wxWindow* parent, wxSizer* grid, const wxString& label, int id,
                        std::initializer_list<const char*> items);
    wxChoice* AddChoice(wxWindow* parent, wxSizer* grid, const wxString& label, int id,
                        std::span<const char* const> items);
    void OnColourButton(wxCommandEvent& event);
    void ShowPort(int32_t port);
    int32_t SelectedPort() const;

    wxButton* m_foreground_button = nullptr;
    wxButton* m_raw_bar_button = nullptr;
    wxButton* m_comp_bar_button = nullptr;
    wxButton* m_dac_bar_button = nullptr;
    wxButton* m_din_bar_button = nullptr;
    wxButton* m_grid_button = nullptr;
    wxButton* m_background_button = nullptr;
    wxButton* m_cursor_button = nullptr;
    wxButton* m_block_separator_button = nullptr;
    wxButton* m_mark_button = nullptr;
    wxSpinCtrl* m_minor_divisions = nullptr;
    wxSpinCtrl* m_minor_time_divisions = nullptr;
    wxSpinCtrl* m_graph_line_width = nullptr;
    wxSpinCtrl* m_cursor_width = nullptr;
    wxSpinCtrl* m_cursor_click_width = nullptr;
    wxSpinCtrl* m_block_separator_width = nullptr;
    wxSpinCtrl* m_mark_width = nullptr;
    wxSpinCtrl* m_data_precision = nullptr;
    wxSpinCtrlDouble* m_max_display_points = nullptr;
    wxSpinCtrlDouble* m_max_online_points = nullptr;
    wxChoice* m_analysis_button = nullptr;
    wxChoice* m_metabolic_type = nullptr;
    wxChoice* m_server_port = nullptr;
    wxComboBox* m_data_separator = nullptr;
    wxListBox* m_function_list = nullptr;
    // A port other than none or 3000, shown as a third choice so that OK keeps it
    // (0: none shown).
    int32_t m_other_port = 0;
};
