#pragma once
// The simple units conversion of one channel: units = slope x raw + offset and
// the units' name, entered as two points (raw value => units value), as slope
// and offset, or as an offset alone. The dialog changes no channel; its opener
// reads the slope, offset and name after OK (ComputeConversion first).
//
// Two forms: for a channel's settings record (the preferences' channel bar),
// and for a displayed channel with the chart's cursor pair (the chart's Units >
// Simple), whose two check boxes choose the blocks the units go to.
#include <wx/dialog.h>
#include <wx/intl.h>

class CChannelUnitsSettings;
class CDisplayChannel;
class wxBoxSizer;
class wxCheckBox;
class wxComboBox;
class wxStaticText;
class wxTextCtrl;

class CSimpleUnitsDlg : public wxDialog
{
    wxDECLARE_DYNAMIC_CLASS(CSimpleUnitsDlg);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID_DIALOG = 17074,
        ID_MODE = 17075,
        ID_ALL_BLOCKS = 17076,
        ID_NEW_DATA = 17077,
        ID_LABEL1 = 17078,
        ID_RAW1 = 17079,
        ID_UNITS1 = 17080,
        ID_RAW2 = 17081,
        ID_UNITS2 = 17082,
        ID_LABEL2 = 17083,
        ID_UNITS_OFF = 17084,
        ID_NAME_LABEL = 17085,
        ID_NAME = 17086,
        ID_WARNING = 17087
    };
    enum EMode
    {
        MODE_TWO_POINTS = 0,
        MODE_SLOPE_OFFSET = 1,
        MODE_OFFSET_ONLY = 2
    };
    static constexpr long DEFAULT_STYLE = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER;

    CSimpleUnitsDlg();
    // The settings-record form: no cursors, the units go to every block.
    CSimpleUnitsDlg(wxWindow* parent, CChannelUnitsSettings* units, wxWindowID id = ID_DIALOG,
                    const wxString& caption = _("Simple Units Conversion"), const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxSize(400, 300), long style = DEFAULT_STYLE);
    // The chart form: the channel's display values at the cursors (-1: none)
    // are the first two points.
    CSimpleUnitsDlg(wxWindow* parent, CDisplayChannel* channel, int cursorStart, int cursorEnd,
                    wxWindowID id = ID_DIALOG, const wxString& caption = _("Simple Units Conversion"),
                    const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                    long style = DEFAULT_STYLE);
    // The size is a base size, scaled by the user-interface scale.
    bool Create(wxWindow* parent, wxWindowID id = ID_DIALOG, const wxString& caption = _("Simple Units Conversion"),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                long style = DEFAULT_STYLE);
    void CreateControls();
    static bool ShowToolTips() { return true; }

    // Takes the entries of the mode shown into the values. An entry that is not
    // a number keeps its value; points that give no usable line keep slope and
    // offset.
    void ComputeConversion();
    // Shows the fields of the mode chosen, filled from the values.
    void UpdateControls();
    // OK is refused, with the reason shown, while an entry of the mode shown is
    // not a number or the entries give no usable conversion.
    bool TransferDataFromWindow() override;

    double GetSlope() const { return m_slope; }
    double GetOffset() const { return m_offset; }
    const wxString& GetUnitsName() const { return m_units_name; }
    bool IsAllBlocksChecked() const;
    bool IsNewDataChecked() const;

    wxComboBox* GetModeCombo() const { return m_mode_combo; }
    wxCheckBox* GetAllBlocksCheck() const { return m_all_blocks_check; }
    wxCheckBox* GetNewDataCheck() const { return m_new_data_check; }
    wxTextCtrl* GetRawText1() const { return m_raw_text1; }
    wxTextCtrl* GetRawText2() const { return m_raw_text2; }
    wxTextCtrl* GetUnitsText1() const { return m_units_text1; }
    wxTextCtrl* GetUnitsText2() const { return m_units_text2; }
    wxTextCtrl* GetNameText() const { return m_name_text; }
    wxStaticText* GetLabel1() const { return m_label1; }
    wxStaticText* GetLabel2() const { return m_label2; }
    wxStaticText* GetWarning() const { return m_warning; }

private:
    struct Values
    {
        double raw1 = 0.0, raw2 = 1.0, units1 = 0.0, units2 = 1.0, slope = 1.0, offset = 0.0;
    };

    void Init();
    void InitValues();
    // The values the entries of the mode shown give, starting from `from`.
    // With `problem`, the first entry that is not a number, or points that give
    // no usable conversion, end it with false and the reason; without, such
    // entries keep the values of `from`.
    bool ReadEntries(const Values& from, Values& to, wxString* problem) const;
    void OnModeSelected(wxCommandEvent& event);
    void OnUnitsOff(wxCommandEvent& event);

    wxComboBox* m_mode_combo = nullptr;
    wxCheckBox* m_new_data_check = nullptr;
    wxCheckBox* m_all_blocks_check = nullptr;
    wxStaticText* m_label1 = nullptr;
    wxStaticText* m_label2 = nullptr;
    wxTextCtrl* m_raw_text1 = nullptr;
    wxTextCtrl* m_raw_text2 = nullptr;
    wxTextCtrl* m_units_text1 = nullptr;
    wxTextCtrl* m_units_text2 = nullptr;
    wxTextCtrl* m_name_text = nullptr;
    wxStaticText* m_warning = nullptr;
    wxBoxSizer* m_row2 = nullptr;

    int m_mode = MODE_TWO_POINTS;
    double m_raw_value1 = 0.0;
    double m_raw_value2 = 1.0;
    double m_units_value1 = 0.0;
    double m_units_value2 = 1.0;
    double m_slope = 1.0;
    double m_offset = 0.0;
    Values m_previous;
    wxString m_units_name;
    CDisplayChannel* m_display_channel = nullptr;     // not owned
    int m_cursor_start = -1;
    int m_cursor_end = -1;
    CChannelUnitsSettings* m_units_settings = nullptr; // not owned, never written
};
