#pragma once
// The set-up dialog of the multipoint calibration: the user builds a table of
// (current value, calibrated value) points by measuring the raw channel
// between two cursors, by typing or by importing a CSV file, picks one of six
// models and fits it, and OK stores model, formula, points and units. The
// table can be exported as text and the dialog as a PNG or JPEG picture or
// copied to the clipboard.
#include "analysis/MultipointCalFit.h"
#include "charts/KymBaseChart.h"

#include <deque>
#include <vector>

#include <wx/dialog.h>

class CAcquisitionSettings;
class CCompChannelSettings;
class CDisplayChannel;
class CGridAdapter;
class CkymBaseChart;
class CXYDataChart;
class wxComboBox;
class wxGridEvent;
class wxSpinCtrl;
class wxStaticText;
class wxTextCtrl;

class CMultiPointCalDlg : public wxDialog
{
    wxDECLARE_DYNAMIC_CLASS(CMultiPointCalDlg);
    wxDECLARE_EVENT_TABLE();

public:
    static constexpr int ID_DIALOG = 10000;
    static constexpr int ID_DATA_CHART = 10002;
    static constexpr int ID_CONVERT = 10003;
    static constexpr int ID_MEASURE_KIND = 10004;
    static constexpr int ID_MEASURED = 10005;
    static constexpr int ID_CALIBRATED = 10006;
    static constexpr int ID_UNITS = 10007;
    static constexpr int ID_TABLE = 10008;
    static constexpr int ID_XY_CHART = 10009;
    static constexpr int ID_FIT = 10010;
    static constexpr int ID_ORDER_LABEL = 10011;
    static constexpr int ID_MODEL = 10012;
    static constexpr int ID_EQUATION = 10013;
    static constexpr int ID_ORDER = 10014;
    static constexpr int ID_R_LABEL = 10015;
    static constexpr int ID_ERROR_LABEL = 10016;
    static constexpr int ID_EXPORT = 10017;
    static constexpr int ID_IMPORT = 10018;
    static constexpr int ID_COPY_IMAGE = 10019;
    static constexpr int ID_DELETE_ROWS = 13607;
    // Measure kinds between the cursors.
    enum Measure
    {
        MEASURE_MEAN,
        MEASURE_MAX,
        MEASURE_MIN,
        MEASURE_DIFFERENCE,
    };
    // Export filters.
    enum ExportKind
    {
        EXPORT_TEXT,
        EXPORT_JPEG,
        EXPORT_PNG,
    };

    CMultiPointCalDlg();
    explicit CMultiPointCalDlg(wxWindow* parent, int id = ID_DIALOG, const wxString& caption = DefaultTitle(),
                               const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(600, 600),
                               long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER);
    bool Create(wxWindow* parent, int id = ID_DIALOG, const wxString& caption = DefaultTitle(),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(600, 600),
                long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER);
    static wxString DefaultTitle();
    void CreateControls();
    static bool ShowToolTips() { return true; }

    void SetCompChSettingsToDialog(const CCompChannelSettings& definition, CDisplayChannel* source);
    void GetSettings(CAcquisitionSettings& settings, int index);
    // Fill, show modally, store on OK; the modal result.
    static int Edit(wxWindow* parent, CAcquisitionSettings& settings, int index, CDisplayChannel* source);

    // The dialog's client area as the screen shows it.
    wxBitmap GetDialogImage();

    // The steps behind the buttons, for the handlers and for tests. Each
    // reports a failure to the user and answers false.
    bool ImportTable(const wxString& path);
    bool ExportTable(const wxString& path, int kind);
    // Appends a row of the measured and calibrated boxes' texts.
    void Convert();
    // Measures the raw channel between the cursors into the measured box.
    void MeasureBetweenCursors();
    // Fits the chosen model to the table (the Fit button).
    void FitTable();
    // Asks and deletes the selected rows.
    void DeleteSelectedRows();
    // Shows the order box for the polynomial only.
    void UpdateOrderControls();
    // The first cell holding text but no number, counted from 1; false when
    // every row is two numbers or empty.
    bool FindUnreadableCell(int& row, int& col) const;

    const wxString& GetFormula() const { return m_formula; }
    CGridAdapter* GetTable() const { return m_table; }
    wxComboBox* GetModelList() const { return m_model_list; }
    wxComboBox* GetMeasureList() const { return m_measure_list; }
    wxSpinCtrl* GetOrderBox() const { return m_order_box; }
    wxTextCtrl* GetEquationBox() const { return m_equation_box; }
    wxStaticText* GetRLabel() const { return m_r_label; }
    wxStaticText* GetErrorLabel() const { return m_error_label; }
    CkymBaseChart* GetDataChart() const { return m_data_chart; }
    CXYDataChart* GetXYChart() const { return m_xy_chart; }
    const ChartPointList& GetPointSeries() const { return m_point_series; }
    const ChartPointList& GetLineSeries() const { return m_line_series; }

private:
    // A message in a box of this dialog's own: the toolkit's log window has the
    // main frame as its parent, and once it closed the frame came up over this
    // modal dialog, which kept the input while hidden behind it.
    void Tell(const wxString& text, long icon = wxICON_INFORMATION);
    void OnConvert(wxCommandEvent& event);
    void OnFit(wxCommandEvent& event);
    void OnExport(wxCommandEvent& event);
    void OnCopyImage(wxCommandEvent& event);
    void OnImport(wxCommandEvent& event);
    void OnModelSelected(wxCommandEvent& event);
    void OnCursorMoved(wxCommandEvent& event);
    void OnCellRightUp(wxGridEvent& event);
    void OnDeleteRows(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);

    // The table's rows that hold two numbers (empty rows left out).
    void ReadTable(std::vector<double>& x, std::vector<double>& y) const;

    CkymBaseChart* m_data_chart = nullptr;
    wxComboBox* m_measure_list = nullptr;
    wxTextCtrl* m_measured_box = nullptr;
    wxTextCtrl* m_calibrated_box = nullptr;
    wxTextCtrl* m_units_box = nullptr;
    CGridAdapter* m_table = nullptr;
    CXYDataChart* m_xy_chart = nullptr;
    wxComboBox* m_model_list = nullptr;
    wxStaticText* m_order_label = nullptr;
    wxSpinCtrl* m_order_box = nullptr;
    wxTextCtrl* m_equation_box = nullptr;
    wxStaticText* m_r_label = nullptr;
    wxStaticText* m_error_label = nullptr;

    CDisplayChannel* m_source = nullptr;
    wxString m_units;
    wxString m_formula;
    // The XY chart keeps pointers to these.
    ChartPointList m_point_series;
    ChartPointList m_line_series;
};
