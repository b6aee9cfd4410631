#pragma once
// Normalises a vessel segment in a wire myograph from the stretch steps stored
// with a force channel: the points table (micrometer reading, force, computed
// pressure), the four parameters, the exponential fit of wall tension against
// internal circumference with the isobar of the target pressure, and the
// micrometer reading that sets the chosen fraction of IC100.
#include "charts/KymBaseChart.h"
#include "computed/VesselNormalization.h"

#include <wx/dialog.h>
#include <wx/intl.h>

#include <vector>

class CDisplayChannel;
class CMultiYAxisPanel;
class CXYDataChart;
class wxGrid;
class wxSpinCtrl;
class wxSpinCtrlDouble;
class wxSpinDoubleEvent;
class wxSpinEvent;
class wxStaticText;

class CNormalizationDialog : public wxDialog
{
    wxDECLARE_DYNAMIC_CLASS(CNormalizationDialog);
    wxDECLARE_EVENT_TABLE();

public:
    static constexpr int ID_DIALOG = 10000;
    static constexpr int ID_GRAPH_PANEL = 10001;
    static constexpr int ID_TARGET_PRESSURE = 10002;
    static constexpr int ID_RATIO = 10003;
    static constexpr int ID_WIRE_DIAMETER = 10004;
    static constexpr int ID_TISSUE_LENGTH = 10005;
    static constexpr int ID_DELETE_POINT = 10006;
    static constexpr int ID_AXIS_PANEL = 10007;
    static constexpr int ID_GRAPH = 10008;
    static constexpr int ID_X_MIN = 10009;
    static constexpr int ID_X_TITLE = 10010;
    static constexpr int ID_X_MAX = 10011;
    static constexpr int ID_GRAPH_BUTTON = 10012;
    static constexpr int ID_TABLE = 10014;
    static constexpr int ID_FIT = 10016;
    static constexpr int ID_EQUATION = 10017;
    static constexpr int ID_RESULT = 10018;
    static constexpr long STYLE = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL;

    CNormalizationDialog() { Init(); }
    CNormalizationDialog(wxWindow* parent, wxWindowID id = ID_DIALOG, const wxString& caption = _("Normalization Dialog"),
                         const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(800, 600),
                         long style = STYLE);
    bool Create(wxWindow* parent, wxWindowID id = ID_DIALOG, const wxString& caption = _("Normalization Dialog"),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(800, 600), long style = STYLE);

    void SetData(CDisplayChannel* channel);
    // Takes the table and parameters over into the channel's units settings.
    void GetSettings(CDisplayChannel* channel);

    // The table as read back and the parameters as shown; for the owner and tests.
    SNormalizationInput GetInput() const;
    const SNormalizationFit& GetLastFit() const { return m_fit; }
    const wxString& GetFormula() const { return m_formula; }

private:
    void Init();
    void CreateControls();
    // Reads the first two columns into the working lists and refreshes the
    // pressure column; false when a cell holds no number (the rows are named).
    bool ReadTable();
    void UpdatePressures();
    void ShowFitError(const wxString& text);

    void OnFitData(wxCommandEvent& event);
    void OnTargetChanged(wxSpinDoubleEvent& event);
    void OnRatioChanged(wxSpinEvent& event);
    void OnWireChanged(wxSpinEvent& event);
    void OnDeletePoint(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);
    void Fit();

    wxSpinCtrlDouble* m_target = nullptr;
    wxSpinCtrl* m_ratio = nullptr;
    wxSpinCtrl* m_wire = nullptr;
    wxSpinCtrlDouble* m_length = nullptr;
    wxGrid* m_table = nullptr;
    CMultiYAxisPanel* m_axis = nullptr;
    CXYDataChart* m_graph = nullptr;
    wxStaticText* m_x_min = nullptr;
    wxStaticText* m_x_title = nullptr;
    wxStaticText* m_x_max = nullptr;
    wxStaticText* m_equation = nullptr;
    wxStaticText* m_result = nullptr;
    CDisplayChannel* m_channel = nullptr;

    std::vector<float> m_micrometer;
    std::vector<float> m_force;
    double m_wire_diameter = 0.0;
    wxString m_formula;
    wxString m_bad_cells;     // rows whose cells hold no number, for the message
    SNormalizationFit m_fit;
    ChartPointList m_points, m_markers, m_isobar, m_curve;
};
