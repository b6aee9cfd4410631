/*
 * Lets the user edit the micrometer and force readings of a display channel and shows an
 * exponential fit of them. SetData fills the grid from the channel's settings, ReadTable turns the
 * grid back into m_micrometer and m_force, and GetInput joins these with the spin control values
 * for VesselNormalization, which does the calculations. Fit puts the result on the chart, its axes
 * and the text lines. OnOK checks the table but stores nothing; GetSettings writes the readings
 * and parameters to a channel.
 */
#include "charts/NormalizationDialog.h"

#include "channels/ChannelUnitsSettings.h"
#include "shared/OkCancelRow.h"
#include "channels/DisplayChannel.h"
#include "charts/XYDataChart.h"
#include "foundation/TruncateToInt.h"
#include "charts/MultiYAxisPanel.h"
#include "shared/DialogScale.h"
#include "shared/KymBitmapButton.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/grid.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include <cmath>
#include <cstdlib>

wxIMPLEMENT_DYNAMIC_CLASS(CNormalizationDialog, wxDialog);

wxBEGIN_EVENT_TABLE(CNormalizationDialog, wxDialog)
    EVT_BUTTON(CNormalizationDialog::ID_FIT, CNormalizationDialog::OnFitData)
    EVT_SPINCTRLDOUBLE(CNormalizationDialog::ID_TARGET_PRESSURE, CNormalizationDialog::OnTargetChanged)
    EVT_SPINCTRL(CNormalizationDialog::ID_RATIO, CNormalizationDialog::OnRatioChanged)
    EVT_SPINCTRL(CNormalizationDialog::ID_WIRE_DIAMETER, CNormalizationDialog::OnWireChanged)
    EVT_BUTTON(CNormalizationDialog::ID_DELETE_POINT, CNormalizationDialog::OnDeletePoint)
    EVT_BUTTON(wxID_OK, CNormalizationDialog::OnOK)
wxEND_EVENT_TABLE()

namespace
{
constexpr int NORM_COLUMN_MICROMETER = 0;
constexpr int NORM_COLUMN_FORCE = 1;
constexpr int NORM_COLUMN_PRESSURE = 2;

void CopyNormalizationPoints(const std::vector<SNormalizationPoint>& from, ChartPointList& to)
{
    to.clear();
    for (const SNormalizationPoint& p : from)
        to.push_back({p.x, p.y});
}

// The leading number of a cell as the user's locale writes it; false when the
// text does not begin with one.
bool LeadingCellNumber(const wxString& cell, double& value)
{
    wxString text = cell;
    text.Trim(true).Trim(false);
    // The buffer is held in a local because end points into it. Parsing stops at the first
    // character that does not fit, so "12abc" yields 12, while an empty cell or "abc" leaves end
    // at the start and counts as no number.
    const wxScopedCharBuffer utf8 = text.utf8_str();
    char* end = nullptr;
    value = std::strtod(utf8.data(), &end);
    return end != utf8.data();
}
}

CNormalizationDialog::CNormalizationDialog(wxWindow* parent, wxWindowID id, const wxString& caption,
                                           const wxPoint& pos, const wxSize& size, long style)
{
    // Init has to run first: it nulls the control pointers that Create then fills through
    // CreateControls.
    Init();
    Create(parent, id, caption, pos, size, style);
}

bool CNormalizationDialog::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                  const wxSize& size, long style)
{
    // Stops command events of the controls from travelling on to the parent window.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, caption, pos, ScaledDialogSize(size), style, wxS("dialog")))
        return false;
    CreateControls();
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    // SetSizeHints shrinks or grows the dialog to fit its contents and makes that the minimum, so
    // the wanted size is applied after it.
    SetSize(ScaledDialogSize(size));
    Centre();
    return true;
}

void CNormalizationDialog::Init()
{
    m_target = nullptr;
    m_ratio = nullptr;
    m_wire = nullptr;
    m_length = nullptr;
    m_table = nullptr;
    m_axis = nullptr;
    m_graph = nullptr;
    m_x_min = m_x_title = m_x_max = nullptr;
    m_equation = m_result = nullptr;
    m_channel = nullptr;
}

// Creation order matters in one place: the axis panel must exist before the chart, which is given
// a pointer to it. The grid starts without rows and the chart without data; SetData and Fit fill
// them later.
void CNormalizationDialog::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    auto* inputs = new wxBoxSizer(wxHORIZONTAL);
    top->Add(inputs, 0, wxEXPAND | wxALL, 5);
    auto* left = new wxFlexGridSizer(2, 2, 5, 5);
    auto* right = new wxFlexGridSizer(2, 2, 5, 5);
    inputs->Add(left, 0, wxALL, 5);
    inputs->AddStretchSpacer();
    inputs->Add(right, 0, wxALL, 5);

    const long spinStyle = wxSP_ARROW_KEYS;
    left->Add(new wxStaticText(this, wxID_STATIC, _("Target  Pressure (mmHg)")), 0, wxALIGN_CENTER_VERTICAL);
    m_target = new wxSpinCtrlDouble(this, ID_TARGET_PRESSURE, wxS("13.3"), wxDefaultPosition, wxDefaultSize,
                                    spinStyle, 1, 100, 13.3, 0.001);
    m_target->SetDigits(3);   // GTK otherwise shows the digits of the increment only after a change
    left->Add(m_target);
    left->Add(new wxStaticText(this, wxID_STATIC, _("L1/L100 Ratio")), 0, wxALIGN_CENTER_VERTICAL);
    m_ratio = new wxSpinCtrl(this, ID_RATIO, wxEmptyString, wxDefaultPosition, wxDefaultSize, spinStyle, 0, 100, 90);
    left->Add(m_ratio);
    right->Add(new wxStaticText(this, wxID_STATIC, _("Wire Diameter (microns):")), 0, wxALIGN_CENTER_VERTICAL);
    m_wire = new wxSpinCtrl(this, ID_WIRE_DIAMETER, wxEmptyString, wxDefaultPosition, wxDefaultSize, spinStyle, 0,
                            100, 0);
    right->Add(m_wire);
    right->Add(new wxStaticText(this, wxID_STATIC, _("Tissue Length (microns ):")), 0, wxALIGN_CENTER_VERTICAL);
    m_length = new wxSpinCtrlDouble(this, ID_TISSUE_LENGTH, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                    spinStyle, 0, 100, 1, 0.001);
    m_length->SetDigits(3);
    right->Add(m_length);

    auto* middle = new wxBoxSizer(wxHORIZONTAL);
    top->Add(middle, 1, wxEXPAND | wxALL, 5);
    auto* tableColumn = new wxBoxSizer(wxVERTICAL);
    middle->Add(tableColumn, 0, wxEXPAND | wxALL, 0);
    m_table = new wxGrid(this, ID_TABLE, wxDefaultPosition, wxSize(ScaledPixels(350), -1), wxWANTS_CHARS);
    // Whole-row selection is what OnDeletePoint builds on when it asks for the selected rows.
    m_table->CreateGrid(0, 3, wxGrid::wxGridSelectRows);
    m_table->SetColLabelValue(NORM_COLUMN_MICROMETER, _("Micrometer"));
    m_table->SetColLabelValue(NORM_COLUMN_FORCE, _("Force(mN)"));
    m_table->SetColLabelValue(NORM_COLUMN_PRESSURE, _("Pressure(kPa)"));
    m_table->SetRowLabelSize(ScaledPixels(40));
    // Three columns share the table's width so that their titles show whole.
    m_table->SetDefaultColSize(ScaledPixels(100), true);
    tableColumn->Add(m_table, 1, wxEXPAND | wxALL, 0);
    tableColumn->Add(new wxButton(this, ID_DELETE_POINT, _("Delete Point")), 0, wxALL, 5);

    auto* graphColumn = new wxBoxSizer(wxVERTICAL);
    middle->Add(graphColumn, 1, wxEXPAND | wxLEFT, 5);
    auto* graphPanel = new wxPanel(this, ID_GRAPH_PANEL, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    graphColumn->Add(graphPanel, 1, wxEXPAND | wxALL, 0);
    auto* graphSizer = new wxBoxSizer(wxVERTICAL);
    graphPanel->SetSizer(graphSizer);
    auto* graphRow = new wxBoxSizer(wxHORIZONTAL);
    graphSizer->Add(graphRow, 1, wxEXPAND | wxALL, 0);
    auto* axisColumn = new wxBoxSizer(wxVERTICAL);
    graphRow->Add(axisColumn, 0, wxEXPAND | wxALL, 0);
    m_axis = new CMultiYAxisPanel(graphPanel, ID_AXIS_PANEL, wxDefaultPosition, wxSize(ScaledPixels(50), -1));
    axisColumn->Add(m_axis, 1, wxEXPAND | wxALL, 0);
    axisColumn->Add(new kymBitmapButton(graphPanel, ID_GRAPH_BUTTON,
                                        wxArtProvider::GetBitmap(wxART_GO_DOWN, wxART_BUTTON, wxSize(16, 16)),
                                        wxDefaultPosition, wxSize(16, 16)),
                    0, wxALIGN_CENTER_HORIZONTAL | wxALL, 2);
    auto* chartColumn = new wxBoxSizer(wxVERTICAL);
    graphRow->Add(chartColumn, 1, wxEXPAND | wxALL, 0);
    m_graph = new CXYDataChart(graphPanel, ID_GRAPH, wxDefaultPosition,
                               wxSize(ScaledPixels(250), ScaledPixels(250)));
    m_graph->SetName(wxS("PV XY Graph"));
    m_graph->SetCursorMode(0, 0, 1, CkymBaseChart::IsOnline());
    m_graph->m_graph_style = 1;
    m_graph->SetSharedOption(false);
    m_graph->m_y_axis = m_axis;
    // A provisional range of 0 to 1, shown until the first successful fit replaces it.
    m_axis->SetSingleAxis(_("RWT(mN)"), 1.0, 0.0, wxS("%.1f"));
    m_graph->SetData({}, {}, {});
    chartColumn->Add(m_graph, 1, wxEXPAND | wxALL, 0);
    auto* xRow = new wxBoxSizer(wxHORIZONTAL);
    chartColumn->Add(xRow, 0, wxEXPAND | wxALL, 0);
    m_x_min = new wxStaticText(graphPanel, ID_X_MIN, _("Vmin"));
    // Without automatic resizing the title keeps the width the sizer gave it, so a new text set by
    // Fit stays centred in it.
    m_x_title = new wxStaticText(graphPanel, ID_X_TITLE, _("V"), wxDefaultPosition, wxDefaultSize,
                                 wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
    m_x_max = new wxStaticText(graphPanel, ID_X_MAX, _("Vmax"), wxDefaultPosition, wxDefaultSize,
                               wxALIGN_RIGHT | wxST_NO_AUTORESIZE);
    xRow->Add(m_x_min, 0, wxALL, 0);
    xRow->Add(m_x_title, 1, wxALL, 0);
    xRow->Add(m_x_max, 0, wxALL, 0);

    graphColumn->Add(new wxButton(this, ID_FIT, _("Fit Exponential Equation to Data")), 0, wxALL, 5);
    m_equation = new wxStaticText(this, ID_EQUATION, _("Equation:"));
    graphColumn->Add(m_equation, 0, wxEXPAND | wxALL, 5);
    m_result = new wxStaticText(this, ID_RESULT, _("Micrometer X1 :"));
    graphColumn->Add(m_result, 0, wxEXPAND | wxALL, 5);

    AddCancelOkRow(this, top);
}

// A null channel, or one without settings, leaves an empty table and the parameter controls as
// they were, apart from the wire diameter. The channel's settings are read here but not changed.
void CNormalizationDialog::SetData(CDisplayChannel* channel)
{
    m_channel = channel;
    const CChannelUnitsSettings* settings = channel ? channel->GetSettings() : nullptr;
    std::vector<float> x, f, parameters;
    if (settings)
    {
        x = settings->GetNormalizationMicrometer();
        f = settings->GetNormalizationForce();
        parameters = settings->GetNormalizationParameters();
    }
    // Readings count only in pairs: six micrometer values with five forces give five rows, and the
    // sixth value is dropped.
    const size_t n = std::min(x.size(), f.size());
    x.resize(n);
    f.resize(n);
    // The slots must match those written by GetSettings: 0 target pressure, 1 wire diameter, 2
    // tissue length, 3 ratio. Slot 1 is not read, as the wire control gets a fixed value below. A
    // shorter list is ignored as a whole.
    if (parameters.size() >= CChannelUnitsSettings::NORMALIZATION_PARAMETER_COUNT)
    {
        m_target->SetValue(parameters[0]);
        m_ratio->SetValue(TruncateToInt32(parameters[3]));
        m_length->SetValue(parameters[2]);
    }
    // The wires of the myographs in use are 40 microns thick.
    m_wire->SetValue(40);

    // Old rows go first, so that calling this again does not append to the previous channel's
    // readings.
    if (m_table->GetNumberRows() > 0)
        m_table->DeleteRows(0, m_table->GetNumberRows());
    m_table->AppendRows(static_cast<int>(n));
    for (size_t i = 0; i < n; ++i)
    {
        const int row = static_cast<int>(i);
        m_table->SetCellValue(row, NORM_COLUMN_MICROMETER, wxString::Format(wxS("%f"), x[i]));
        m_table->SetCellValue(row, NORM_COLUMN_FORCE, wxString::Format(wxS("%f"), f[i]));
        m_table->SetCellValue(row, NORM_COLUMN_PRESSURE, wxS("-"));
        // The pressure is calculated from the other two columns, so the user must not type into
        // it.
        m_table->SetReadOnly(row, NORM_COLUMN_PRESSURE);
    }
    // Set from the stored values rather than from the cells, whose text has only six decimals.
    // This must precede UpdatePressures, which reads these vectors through GetInput.
    m_micrometer = x;
    m_force = f;
    UpdatePressures();
}

// The readings come from the vectors, not from the grid, so edits in the cells count only after
// ReadTable. The spin controls are read at the moment of the call.
SNormalizationInput CNormalizationDialog::GetInput() const
{
    SNormalizationInput in;
    in.micrometer = m_micrometer;
    in.force = m_force;
    in.target_pressure = m_target->GetValue();
    in.ratio = m_ratio->GetValue();
    in.wire_diameter = m_wire->GetValue();
    in.tissue_length = m_length->GetValue();
    return in;
}

// Rebuilds both vectors with one entry per grid row, so that vector index and row stay the same.
// An unreadable row is kept, with 0 for the value that could not be read, and its number is noted;
// the result is false if there was one. Pressures are refreshed in either case.
bool CNormalizationDialog::ReadTable()
{
    const int rows = m_table->GetNumberRows();
    m_micrometer.assign(static_cast<size_t>(rows), 0.0f);
    m_force.assign(static_cast<size_t>(rows), 0.0f);
    m_bad_cells.clear();
    for (int row = 0; row < rows; ++row)
    {
        double x = 0.0, f = 0.0;
        const bool good = LeadingCellNumber(m_table->GetCellValue(row, NORM_COLUMN_MICROMETER), x) &&
                          LeadingCellNumber(m_table->GetCellValue(row, NORM_COLUMN_FORCE), f);
        // Collects row numbers counted from 1, as the user sees them: failures in the second and
        // fifth rows give "2, 5".
        if (!good)
            m_bad_cells += (m_bad_cells.empty() ? wxString() : wxString(wxS(", "))) + wxString::Format(wxS("%d"), row + 1);
        m_micrometer[static_cast<size_t>(row)] = static_cast<float>(x);
        m_force[static_cast<size_t>(row)] = static_cast<float>(f);
    }
    UpdatePressures();
    return m_bad_cells.empty();
}

void CNormalizationDialog::UpdatePressures()
{
    m_wire_diameter = m_wire->GetValue();
    const std::vector<double> pressures = VesselNormalization::Pressures(GetInput());
    // Bounded by both the results and the rows, as the two counts need not agree. A result that is
    // infinite or not a number is shown as a dash.
    for (size_t i = 0; i < pressures.size() && static_cast<int>(i) < m_table->GetNumberRows(); ++i)
        m_table->SetCellValue(static_cast<int>(i), NORM_COLUMN_PRESSURE,
                              std::isfinite(pressures[i]) ? wxString::Format(wxS("%f"), pressures[i]) : wxString(wxS("-")));
}

// Errors take the place of the equation, in red; the next successful fit restores the normal
// colour. The new layout is needed because the text's length changes.
void CNormalizationDialog::ShowFitError(const wxString& text)
{
    m_equation->SetLabel(text);
    m_equation->SetForegroundColour(*wxRED);
    Layout();
}

// Rereads the grid, calculates, and only then touches the stored fit and the display. After a
// failure at either stage m_fit, the point lists and the chart still hold the last successful
// result, and only the equation line changes.
void CNormalizationDialog::Fit()
{
    if (!ReadTable())
    {
        ShowFitError(wxString::Format(_("Row %s: the micrometer reading or the force is not a number."), m_bad_cells));
        return;
    }
    const SNormalizationFit fit = VesselNormalization::Fit(GetInput());
    // Non-positive tension gets a message box as well as the red line, since the logarithm taken
    // for an exponential fit does not exist there. Other errors show in the red line alone.
    if (fit.error != SNormalizationFit::FIT_OK)
    {
        if (fit.error == SNormalizationFit::FIT_NOT_POSITIVE_TENSION)
            // In a box of this modal dialog's own: the log's box, the frame's, brought the
            // frame up over it.
            wxMessageBox(_("Log functions take only positive numbers"), GetTitle(), wxOK | wxICON_INFORMATION, this);
        ShowFitError(VesselNormalization::ErrorText(fit.error));
        return;
    }
    m_fit = fit;
    m_formula = fit.formula;
    CopyNormalizationPoints(fit.points, m_points);
    CopyNormalizationPoints(fit.markers, m_markers);
    CopyNormalizationPoints(fit.isobar, m_isobar);
    CopyNormalizationPoints(fit.curve, m_curve);
    // Lists and colours are paired by position: points black, markers cyan, isobar green, curve
    // blue. The chart is handed the addresses of member lists, so they outlive this call.
    m_graph->SetData({&m_points, &m_markers, &m_isobar, &m_curve},
                     {wxColour(0, 0, 0), wxColour(0, 255, 255), wxColour(0, 255, 0), wxColour(0, 0, 255)}, {});
    m_graph->Refresh();
    m_axis->SetSingleAxis(_("RWT(mN)"), fit.top, fit.bottom, wxS("%.1f"));
    m_x_title->SetLabel(wxGetTranslation(wxString::FromUTF8("IC(\xC2\xB5m")));
    m_x_max->SetLabel(wxString::Format(wxS("%4.0f"), fit.xhi));
    m_x_min->SetLabel(wxString::Format(wxS("%4.0f"), fit.xlo));
    // Removes the red that an earlier ShowFitError may have left.
    m_equation->SetForegroundColour(GetForegroundColour());
    // For example, a = 0.5 and b = 0.01 give y = 0.5 * e, about 1.36, at x = 100.
    m_equation->SetLabel(wxString::Format(_("Equation: y = %fexp(%fx)"), fit.a, fit.b));
    m_result->SetLabel(wxString::Format(_("IC100= %d, IC1 = %d, Micrometer = %d"), fit.ic100,
                                        TruncateToInt32(fit.ic1), fit.micrometer));
    Layout();
}

void CNormalizationDialog::OnFitData(wxCommandEvent&)
{
    Fit();
}

// The target pressure is part of the fit's input, so every change repeats the whole fit, including
// the reading of the table. The ratio is handled in the same way.
void CNormalizationDialog::OnTargetChanged(wxSpinDoubleEvent&)
{
    Fit();
}

void CNormalizationDialog::OnRatioChanged(wxSpinEvent&)
{
    Fit();
}

// Recalculates only the pressure column; the chart, the equation and the result line stay as the
// last fit left them.
void CNormalizationDialog::OnWireChanged(wxSpinEvent&)
{
    UpdatePressures();
}

void CNormalizationDialog::OnDeletePoint(wxCommandEvent&)
{
    // Only grid rows are removed here. The vectors follow at the next ReadTable, which Fit, OnOK
    // and GetSettings each call.
    wxArrayInt rows = m_table->GetSelectedRows();
    rows.Sort([](int* a, int* b) { return *b - *a; });   // from the bottom, so indices stay valid
    for (int row : rows)
        m_table->DeleteRows(row, 1);
}

void CNormalizationDialog::OnOK(wxCommandEvent& event)
{
    // Text still being typed lives in the cell editor; it has to be moved into the grid first, or
    // ReadTable would see the old value.
    m_table->SaveEditControlValue();
    // A cell that is not a number would be stored as 0 and lose the user's reading.
    if (!ReadTable())
    {
        wxMessageBox(wxString::Format(_("Row %s: the micrometer reading or the force is not a number."), m_bad_cells),
                     GetTitle(), wxOK | wxICON_ERROR, this);
        // Leaving without Skip keeps the dialog open, so the user can correct the rows named.
        return;
    }
    // Passes the event on to wxDialog's own OK handling, which closes the dialog.
    event.Skip();
}

// Does nothing for a null channel or one without settings. It reads the grid again, so it needs
// the controls to exist still: call it before the dialog is destroyed. The result of ReadTable is
// not used here, as OnOK has already refused tables with unreadable cells.
void CNormalizationDialog::GetSettings(CDisplayChannel* channel)
{
    CChannelUnitsSettings* settings = channel ? channel->GetSettings() : nullptr;
    if (!settings)
        return;
    m_table->SaveEditControlValue();
    ReadTable();
    settings->SetNormalizationMicrometer(m_micrometer);
    settings->SetNormalizationForce(m_force);
    // Starts from the stored list and brings it to the fixed length, padding a short one with
    // zeros, so that the four indexed writes below stay in range.
    std::vector<float> parameters = settings->GetNormalizationParameters();
    parameters.resize(CChannelUnitsSettings::NORMALIZATION_PARAMETER_COUNT, 0.0f);
    parameters[0] = static_cast<float>(m_target->GetValue());
    parameters[3] = static_cast<float>(m_ratio->GetValue());
    parameters[1] = static_cast<float>(m_wire->GetValue());
    parameters[2] = static_cast<float>(m_length->GetValue());
    settings->SetNormalizationParameters(parameters);
}
