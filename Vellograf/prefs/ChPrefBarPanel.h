#pragma once
// One row of the channel list on the preferences' Channel page: a channel's
// on/off state, title, displayed range, option or function, units and colour.
// Edits go straight into the units settings of the dialog's working copy; the
// page stores the title and range texts on OK and handles the function
// commands and computed-channel deletion that the bar passes on.
#include <wx/panel.h>

class CChannelUnitsSettings;
class CCompChannelSettings;
class CDisplaySettings;
class wxButton;
class wxCheckBox;
class wxTextCtrl;

class CChPrefBarPanel : public wxPanel
{
    wxDECLARE_DYNAMIC_CLASS(CChPrefBarPanel);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID_CHECK = 16634,
        ID_TITLE = 16635,
        ID_FUNCTION = 16636,
        ID_YMAX = 16637,
        ID_YMIN = 16638,
        ID_ADD_FUNCTION = 16639,
        ID_UNITS = 16640,
        ID_COLOUR = 16641,
        ID_FIRST_BAR = 16642
    };
    // Least width of the range texts before scaling.
    static constexpr int RANGE_TEXT_WIDTH = 90;
    // The range texts' width in the window's font: a five-digit range with its
    // sign and six decimals, and GTK's entry padding around it.
    static int RangeTextWidth(const wxWindow& window);
    // Least width of the check box before scaling.
    static constexpr int CHECK_WIDTH = 50;
    // The width the check box asks for with its label (the channel's own, such as
    // "A1", "SpO2" or "C12").
    int GetCheckLabelWidth() const;
    // The check box's width: the page gives every bar that of the widest label.
    void SetCheckWidth(int width);

    CChPrefBarPanel();
    CChPrefBarPanel(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);
    bool Create(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);

    // kind: 0 analog input, 1 output, 2 digital input, 3 computed channel.
    void SetChannel(CChannelUnitsSettings* units, CCompChannelSettings* comp, int kind, int index, bool on,
                    CChannelUnitsSettings* analog_units);
    void SetColour(const wxColour& colour);
    void StoreRange();
    bool IsChannelOn() const;
    static void SetDisplaySettings(CDisplaySettings* display);

    wxTextCtrl* GetTitleText() const { return m_title_text; }
    wxTextCtrl* GetYMaxText() const { return m_ymax_text; }
    wxTextCtrl* GetYMinText() const { return m_ymin_text; }
    wxCheckBox* GetCheckBox() const { return m_check; }
    wxButton* GetFunctionButton() const { return m_function_button; }
    wxButton* GetColourButton() const { return m_colour_button; }
    CChannelUnitsSettings* GetUnitsSettings() const { return m_units_settings; }
    int GetChannelNumber() const { return m_channel_number; }
    int GetChannelKind() const { return m_channel_kind; }

    // The channel number of the bar used last, and that bar's id (minus the id
    // when its "Add Function" menu was opened; -1 after a check-box click).
    static int s_current_channel;
    static int s_menu_bar_id;

private:
    void CreateControls();
    // Paints the bar and its controls, not the colour button.
    void Paint(const wxColour& colour);
    // Option name p of the channel, empty where there is none.
    wxString OptionName(int p) const;
    void ShowOption(int p);
    void ShowRange();
    // Remembers this bar as the one used last (see s_menu_bar_id).
    void MarkCurrent(int barId);

    void OnChangeFunction(wxCommandEvent& event);
    void OnAddFunction(wxCommandEvent& event);
    void OnUnits(wxCommandEvent& event);
    void OnColour(wxCommandEvent& event);
    void OnCheck(wxCommandEvent& event);
    void OnInputManager(wxCommandEvent& event);
    void OnOptionSelected(wxCommandEvent& event);

    wxTextCtrl* m_title_text = nullptr;
    wxTextCtrl* m_ymax_text = nullptr;
    wxTextCtrl* m_ymin_text = nullptr;
    wxCheckBox* m_check = nullptr;
    wxButton* m_function_button = nullptr;
    wxButton* m_add_function_button = nullptr;
    wxButton* m_units_button = nullptr;
    wxButton* m_colour_button = nullptr;
    CChannelUnitsSettings* m_units_settings = nullptr;
    CChannelUnitsSettings* m_analog_units = nullptr;
    CCompChannelSettings* m_comp_settings = nullptr;
    int m_channel_kind = 0;
    int m_channel_number = -1;
    // The page's colour, and the tint the short name gave on top of it (so a
    // bar bound again is tinted from the page's colour, not darkened further).
    wxColour m_page_colour;
    wxColour m_tint;
    static CDisplaySettings* s_display_settings;
};
