#pragma once
// The advanced calculations of one displayed channel: spirometry, ECG, blood
// pressure or the shape of one peak, measured between the two cursors of its own
// graph. Each cursor move measures again into the sheet's last row ("Save"); a
// click on a row label keeps that row and opens a new one. "Add To Journal" ends
// the dialog with OK, and the caller takes the kept rows as delimited text.
#include <wx/dialog.h>

#include <cstdint>
#include <vector>

class CDisplayChannel;
class CkymBaseChart;
class wxComboBox;
class wxGrid;
class wxGridEvent;
class wxListBox;
class wxSpinCtrl;
class wxSpinCtrlDouble;

class CAdvCalcDlg : public wxDialog
{
    wxDECLARE_DYNAMIC_CLASS(CAdvCalcDlg);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID_DIALOG = 17423,
        ID_GRAPH = 17424,
        ID_SHEET = 17425,
        ID_PARAMETER_LIST = 17426,
        ID_PEAK_TYPE = 17406,
        ID_BASELINE_SECONDS = 17408,
        ID_PULSE_WIDTH = 17409,
        ID_UPPER_THRESHOLD = 17410,
        ID_LOWER_THRESHOLD = 17411
    };
    enum EMode
    {
        MODE_SPIROMETRY = 0,
        MODE_ECG = 1,
        MODE_BLOOD_PRESSURE = 2,
        MODE_PEAK_ANALYSIS = 3
    };

    CAdvCalcDlg();
    // The channel is not owned and must outlive the dialog; the title given is
    // replaced by the mode's own.
    CAdvCalcDlg(wxWindow* parent, CDisplayChannel* channel, int mode, uint32_t mask, wxWindowID id = ID_DIALOG,
                const wxString& title = wxEmptyString, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxSize(800, 800),
                long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER);

    bool Create(wxWindow* parent, wxWindowID id = ID_DIALOG, const wxString& title = wxEmptyString,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(800, 800),
                long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER);

    // Header line of the selected parameters, then every row of the sheet, each
    // field followed by the separator; also stores the selection as the mask.
    wxString GetResultsAsText(const wxString& separator);
    uint32_t GetSelectedParameterMask() const { return m_mask; }

    // The mode's parameter names, in parameter order (11, 10, 19 or 16 of them).
    static const std::vector<wxString>& ParameterNames(int mode);
    // "Spirometry Calculations" and the like.
    static wxString ModeTitle(int mode);

    // Measures between the graph's cursors into the "Save" row.
    void Calculate();

    // For tests: the parts a user sees.
    wxGrid* GetSheet() const { return m_sheet; }
    wxListBox* GetParameterList() const { return m_list; }
    CkymBaseChart* GetGraph() const { return m_graph; }
    int GetMode() const { return m_mode; }
    int GetCurrentRow() const { return m_current_row; }

private:
    void CreateControls();
    void InitResultsSheet();
    // The mode's measurement into m_results; false when it finds no landmarks.
    bool Measure(int32_t start, int32_t end);
    void WidenColumnFor(int col, const wxString& text, bool label);
    void OnCursorsMoved(wxCommandEvent& event);
    void OnSheetLabelClick(wxGridEvent& event);
    void OnKeyUp(wxKeyEvent& event);

    CkymBaseChart* m_graph = nullptr;
    wxGrid* m_sheet = nullptr;
    wxListBox* m_list = nullptr;
    wxComboBox* m_peak_type = nullptr;
    wxSpinCtrlDouble* m_baseline_seconds = nullptr;
    wxSpinCtrl* m_pulse_width = nullptr;
    wxSpinCtrl* m_upper_threshold = nullptr;
    wxSpinCtrl* m_lower_threshold = nullptr;
    CDisplayChannel* m_channel = nullptr;
    int m_mode = MODE_SPIROMETRY;
    std::vector<wxString> m_results;
    uint32_t m_mask = 0;
    int m_current_row = 0;
    int m_key_cursor = 0; // the cursor dragged last (1 or 2), which the arrow keys move
    float m_measured_at[2] = {0.0f, 0.0f}; // the cursors' positions at the last measurement
};
