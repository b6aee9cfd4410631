#pragma once
// Calibrates one displayed channel from two reference points. The channel's
// display is shown with four cursors; the mean between the two left ones and the
// mean between the two right ones are the two points, each shown in base units
// and in the new units, and the user types the known values in the new units.
// OK turns the two points into a slope and an offset (value in units = slope x
// value in base units + offset) and re-expresses the displayed range.
//
// The chart panel runs it for one channel and applies the record to the blocks;
// the dialog itself changes nothing outside the record it is handed.
#include <wx/dialog.h>
#include <wx/intl.h>

#include <cstdint>
#include <vector>

class CChannelUnitsSettings;
class CDisplayChannel;
class CSpinDouble;
class CkymBaseChart;
class wxCheckBox;
class wxStaticText;
class wxTextCtrl;

class CAdvancedUnitsConversionDialog : public wxDialog
{
    wxDECLARE_DYNAMIC_CLASS(CAdvancedUnitsConversionDialog);
    wxDECLARE_EVENT_TABLE();

public:
    static constexpr int ID_DIALOG = 10484;
    static constexpr int ID_ALL_BLOCKS = 10000;
    // The chart and the "Units Off" button share this id; the event type tells them apart.
    static constexpr int ID_CHART = 10002;
    static constexpr int ID_UNITS_OFF = 10002;
    static constexpr int ID_NEXT_BLOCK = 10003;
    static constexpr int ID_MEAN_LABEL = 10275;
    static constexpr int ID_LEFT_VOLTS = 10485;
    static constexpr int ID_LEFT_UNITS = 10486;
    static constexpr int ID_RIGHT_VOLTS = 10487;
    static constexpr int ID_RIGHT_UNITS = 10488;
    static constexpr int ID_UNIT_NAME_LABEL = 17085;
    static constexpr int ID_UNIT_NAME = 17086;
    static constexpr long DEFAULT_STYLE = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxTAB_TRAVERSAL;
    // The range of the four value fields.
    static constexpr double FIELD_LIMIT = 10000000.0;

    CAdvancedUnitsConversionDialog() = default;
    CAdvancedUnitsConversionDialog(wxWindow* parent, wxWindowID id = ID_DIALOG,
                                   const wxString& caption = _("Advanced Units Conversion Dialog"),
                                   const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                                   long style = DEFAULT_STYLE);
    // The size is a base size, scaled by the user-interface scale (then
    // replaced by the fitted size).
    bool Create(wxWindow* parent, wxWindowID id = ID_DIALOG,
                const wxString& caption = _("Advanced Units Conversion Dialog"), const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxSize(400, 300), long style = DEFAULT_STYLE);
    void CreateControls();

    // Fills the dialog from the channel; left and right are the main charts'
    // cursor indices (-1 for none), which centre the two cursor pairs. Without
    // a channel the controls keep their initial values and cursor moves are ignored.
    void SetSettings(CDisplayChannel* channel, int32_t left, int32_t right);
    // The new slope, offset and unit name into the record, its displayed range
    // carried over to the new units (top above bottom).
    void GetSettings(CChannelUnitsSettings& record);
    // The two means from the cursors into the four value fields.
    void UpdateCursorMeans();

    // Outside a recording the data module applies a calibration to one block only
    // when a cursor region names it: with `required`, OK is refused while no region
    // was given and "Apply units to all blocks" is unticked.
    void SetRegionRequired(bool required) { m_region_required = required; }
    // OK is refused, with the reason shown, when the record could not be applied
    // or the conversion would flatten every sample to one value.
    bool TransferDataFromWindow() override;

    // Slope and offset of the line through (x1, y1) and (x2, y2); false, with
    // both untouched, when x1 equals x2 or the result is not finite.
    static bool TwoPointLine(double x1, double y1, double x2, double y2, double& slope, double& offset);

    // Read access for the chart panel and tests.
    bool IsAllBlocksChecked() const;
    bool IsNextBlockChecked() const;
    wxCheckBox* GetAllBlocksCheck() const { return m_all_blocks_check; }
    wxCheckBox* GetNextBlockCheck() const { return m_next_block_check; }
    CSpinDouble* GetLeftVolts() const { return m_left_volts; }
    CSpinDouble* GetLeftUnits() const { return m_left_units; }
    CSpinDouble* GetRightVolts() const { return m_right_volts; }
    CSpinDouble* GetRightUnits() const { return m_right_units; }
    wxTextCtrl* GetUnitNameText() const { return m_unit_name_text; }
    CkymBaseChart* GetChart() const { return m_chart; }
    const std::vector<float>& GetCursors() const { return m_cursors; }
    double GetNewSlope() const { return m_new_slope; }
    double GetNewOffset() const { return m_new_offset; }

private:
    void OnUnitsOff(wxCommandEvent& event);
    void OnCursorsMoved(wxCommandEvent& event);

    CkymBaseChart* m_chart = nullptr;
    wxCheckBox* m_next_block_check = nullptr;
    wxCheckBox* m_all_blocks_check = nullptr;
    wxStaticText* m_left_label = nullptr;
    CSpinDouble* m_left_volts = nullptr;
    CSpinDouble* m_left_units = nullptr;
    wxStaticText* m_right_label = nullptr;
    CSpinDouble* m_right_volts = nullptr;
    CSpinDouble* m_right_units = nullptr;
    wxTextCtrl* m_unit_name_text = nullptr;
    CDisplayChannel* m_display_channel = nullptr;   // not owned
    wxString m_unit_name;
    wxString m_base_units;
    double m_new_slope = 1.0;
    double m_new_offset = 0.0;
    double m_slope = 1.0;
    double m_offset = 0.0;
    double m_ymax = 0.0;
    double m_ymin = 0.0;
    int32_t m_display_length = 0;
    std::vector<float> m_cursors;
    bool m_region_required = false;
    bool m_has_region = false;
};
