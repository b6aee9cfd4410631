/*
 * Edits the frequency band and resolution of a power computation over a preview of the band. The
 * members m_low, m_high and m_resolution hold the current choice, and changes from the fields, the
 * resolution list and the chart cursors all pass through UpdateBandSelection. That step puts the
 * edges on the resolution's grid, orders them and writes them back to the fields, the preview and
 * the cursors. SetCompChSettingsToDialog has to come first, as it sets m_nyquist, which sizes the
 * preview and limits the fields.
 */
#include "channelfunctions/PowerDlg.h"

#include "analysis/CompChannelSettings.h"
#include "channelfunctions/DefinitionLogLine.h"
#include "channelfunctions/FnSetupRegistry.h"
#include "shared/OkCancelRow.h"
#include "charts/ChartEvents.h"
#include "charts/KymBaseChart.h"
#include "foundation/TruncateToInt.h"
#include "shared/DialogScale.h"

#include <algorithm>
#include <cmath>

#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

wxIMPLEMENT_DYNAMIC_CLASS(CPowerDlg, wxDialog);

wxBEGIN_EVENT_TABLE(CPowerDlg, wxDialog)
    EVT_COMBOBOX(CPowerDlg::ID_RESOLUTION, CPowerDlg::OnResolutionSelected)
    EVT_SPINCTRLDOUBLE(CPowerDlg::ID_LOW, CPowerDlg::OnLowCutoffChanged)
    EVT_SPINCTRLDOUBLE(CPowerDlg::ID_HIGH, CPowerDlg::OnHighCutoffChanged)
    EVT_COMMAND(CPowerDlg::ID_CHART, wxEVT_CHART_CURSOR_MOVED, CPowerDlg::OnGraphCursorMoved)
wxEND_EVENT_TABLE()

namespace
{
const char* const POWER_WINDOW_TEXTS[CPowerDlg::RESOLUTION_COUNT] = {
    wxTRANSLATE("Corresponds to 0.1 s Window"), wxTRANSLATE("Corresponds to 1 s Window"),
    wxTRANSLATE("Corresponds to 10 s Window"), wxTRANSLATE("Corresponds to 100 s Window")};

// To three decimals, halves away from zero.
double PowerThousandths(double hz)
{
    return std::round(hz * 1000.0) / 1000.0;
}

// Points per hertz of a resolution as an exact number of them (1 / 10 of a point
// for the 10 Hz steps).
double WholePointsPerHz(int resolution)
{
    // Index 2, the 0.1 Hz step, is served by the default case.
    switch (resolution)
    {
    case 0: return 0.1;
    case 1: return 1.0;
    case 3: return 100.0;
    default: return 10.0;
    }
}

// A stored or typed resolution as an index the tables have.
int HeldResolution(double value)
{
    // The fraction is cut before the clamp: 2.9 gives 2, 7 gives 3, and the -1 of a list without a
    // selection gives 0.
    return std::clamp(TruncateToInt32(value), 0, CPowerDlg::RESOLUTION_COUNT - 1);
}
} // namespace

CPowerDlg::CPowerDlg(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                     const wxSize& size, long style)
{
    // The controls are built through a callback because they take this dialog as their parent, so
    // its window has to exist first.
    CreateDialogWindow(*this, parent, id, caption.empty() ? _("Power") + wxS(" ") + _("Setup Dialog") : caption, pos,
                       ScaledDialogSize(size), style, [this] { CreateControls(); });
}

// Gives 10, 1, 0.1 and 0.01 Hz for the indices 0 to 3.
double CPowerDlg::StepHz(int resolution)
{
    return resolution == 0 ? 10.0 : 1.0 / WholePointsPerHz(resolution);
}

double CPowerDlg::SnapToResolution(double edge, int resolution)
{
    // In double precision, and an edge that lies on the grid but for the rounding
    // of its decimal (0.29 x 100 is 28.999999999999996) stays on it: 3.3 Hz formed
    // in single precision lies below 3.3, and either would start the preview and
    // the computation's band one step low, and lower again at each opening.
    const double points = resolution == 0 ? edge / 10.0 : edge * WholePointsPerHz(resolution);
    const double nearest = std::round(points);
    // An edge between grid points moves down: 3.37 Hz at 0.1 Hz is 33.7 points, too far from 34,
    // so it becomes 33 points or 3.3 Hz. The tolerance grows with the number of points, as the
    // rounding error of a double does.
    const double whole = std::fabs(points - nearest) <= 1e-9 * std::max(1.0, std::fabs(points)) ? nearest
                                                                                                : std::trunc(points);
    // The 10 Hz step divides and multiplies by 10, which is exact in binary while 0.1 is not: 27
    // Hz is 2.7 points and becomes 20 Hz.
    return resolution == 0 ? whole * 10.0 : whole / WholePointsPerHz(resolution);
}

// The single-precision counterpart of WholePointsPerHz; the snapping uses the double one.
float CPowerDlg::PointsPerHz(int resolution)
{
    switch (resolution)
    {
    case 0: return 0.1f;
    case 1: return 1.0f;
    case 3: return 100.0f;
    default: return 10.0f;
    }
}

wxString CPowerDlg::WindowText(int resolution)
{
    return wxGetTranslation(POWER_WINDOW_TEXTS[std::clamp(resolution, 0, RESOLUTION_COUNT - 1)]);
}

void CPowerDlg::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    auto* grid = new wxFlexGridSizer(4);
    grid->AddGrowableCol(2);
    top->Add(grid, 0, wxEXPAND | wxALL, 5);
    const int label = wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL;
    const int centred = wxALIGN_CENTER_VERTICAL | wxALL;

    grid->Add(new wxStaticText(this, wxID_STATIC, _("Frequency Resolution :")), 0, label, 5);
    const wxString resolutions[RESOLUTION_COUNT] = {_("10 Hz"), _("1 Hz"), _("0.1 Hz"), _("0.01 Hz")};
    // Read-only: a typed text would name no resolution, and the window length and
    // its text exist only for these four.
    m_resolution_list = new wxComboBox(this, ID_RESOLUTION, resolutions[1], wxDefaultPosition, wxDefaultSize,
                                       RESOLUTION_COUNT, resolutions, wxCB_DROPDOWN | wxCB_READONLY);
    m_resolution_list->SetSelection(1);
    grid->Add(m_resolution_list, 0, centred, 5);
    grid->Add(new wxStaticText(this, wxID_STATIC, _("Low Cutoff")), 0, label, 5);
    // The limits of 0 and 100 in both fields hold until SetCompChSettingsToDialog sets them from
    // the sampling rate.
    m_low_field = new wxSpinCtrlDouble(this, ID_LOW, wxS("0"), wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0.0,
                                       100.0, 0.0, 0.001);
    m_low_field->SetDigits(3);
    SetFieldWidth(m_low_field, 80);
    grid->Add(m_low_field, 0, centred, 5);

    m_window_text = new wxStaticText(this, ID_WINDOW_TEXT, WindowText(1));
    grid->Add(m_window_text, 0, centred, 5);
    // An empty cell that fills the third-from-last place of the second row, so that High Cutoff
    // stands under Low Cutoff in the four-column grid.
    grid->Add(new wxStaticText(this, wxID_STATIC, wxEmptyString), 0, label, 5);
    grid->Add(new wxStaticText(this, wxID_STATIC, _("High Cutoff")), 0, label, 5);
    m_high_field = new wxSpinCtrlDouble(this, ID_HIGH, wxS("100"), wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS,
                                        0.0, 100.0, 100.0, 0.001);
    m_high_field->SetDigits(3);
    SetFieldWidth(m_high_field, 80);
    grid->Add(m_high_field, 0, centred, 5);

    m_chart = new CkymBaseChart(this, ID_CHART, wxDefaultPosition, wxSize(ScaledPixels(500), ScaledPixels(100)),
                                wxSUNKEN_BORDER);
    top->Add(m_chart, 1, wxEXPAND | wxALL, 5);
    auto* axis = new wxBoxSizer(wxHORIZONTAL);
    const long align[3] = {wxALIGN_LEFT, wxALIGN_CENTRE_HORIZONTAL, wxALIGN_RIGHT};
    for (int k = 0; k < 3; ++k)
    {
        // The three axis IDs must be consecutive from ID_AXIS_LEFT. Without automatic resizing a
        // label keeps its width when its text is set later, so its alignment still holds.
        m_axis[k] = new wxStaticText(this, ID_AXIS_LEFT + k, k == 0 ? wxS("0") : wxString(), wxDefaultPosition,
                                     wxDefaultSize, align[k] | wxST_NO_AUTORESIZE);
        axis->Add(m_axis[k], 1, wxEXPAND | wxLEFT | wxRIGHT, 5);
    }
    top->Add(axis, 0, wxEXPAND);
    top->Add(new wxStaticText(this, wxID_STATIC, _("Frequency")), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    AddOkCancelRow(this, top, wxALIGN_RIGHT);
}

void CPowerDlg::SetCompChSettingsToDialog(const CCompChannelSettings& d)
{
    m_chart->m_graph_style = 1;
    m_low = PowerThousandths(d.m_parameters[1]);
    m_high = PowerThousandths(d.m_parameters[0]);
    // A rate that is no number gives no band above 0 Hz.
    m_nyquist = std::isfinite(d.m_samplingRate) && d.m_samplingRate > 0.0 ? d.m_samplingRate * 0.5 : 0.0;
    // The ranges are set before the values, since a field holds just what its range allows. A rate
    // of 1000 gives a limit of 500 Hz, and a stored edge of 300 would not fit the initial 100.
    m_low_field->SetRange(0.0, m_nyquist);
    // The lower bound of 0.001 is also the least upper bound, so the range is not inverted when
    // m_nyquist is 0.
    m_high_field->SetRange(0.001, std::max(m_nyquist, 0.001));
    m_low_field->SetValue(m_low);
    m_high_field->SetValue(m_high);
    m_resolution = HeldResolution(d.m_parameters[3]);
    m_resolution_list->SetSelection(m_resolution);
    m_axis[0]->SetLabel(wxS("0"));
    m_axis[1]->SetLabel(wxString::Format(wxS("%.0f"), m_nyquist * 0.5));
    m_axis[2]->SetLabel(wxString::Format(wxS("%.0f"), m_nyquist));
    UpdateBandSelection();
    Refresh();
}

// Run after each change of an edge or the resolution; it overwrites m_low and m_high with the
// adjusted band.
void CPowerDlg::UpdateBandSelection()
{
    m_preview.clear();
    m_points_per_hz = PointsPerHz(m_resolution);
    const double step = StepHz(m_resolution);
    auto snap = [this](double edge) { return SnapToResolution(edge, m_resolution); };
    m_low = snap(m_low);
    m_high = snap(m_high);
    // Crossed edges are exchanged rather than refused, so the user may move either edge past the
    // other.
    if (m_low > m_high)
        std::swap(m_low, m_high);
    // The band is at least one step wide: 3.2 and 3.8 Hz at 1 Hz both snap to 3, and the upper
    // edge then becomes 4.
    if (m_high < m_low + step)
        m_high = m_low + step;
    m_low_field->SetValue(m_low);
    m_high_field->SetValue(m_high);
    m_low_field->SetIncrement(step);
    m_high_field->SetIncrement(step);
    m_window_text->SetLabel(WindowText(m_resolution));

    // The preview has its own fixed density, independent of the resolution. The ten extra elements
    // keep the buffer from being empty when n is 0.
    const int n = std::max(TruncateToInt32(m_nyquist * PREVIEW_POINTS_PER_HZ), 0);
    m_preview.assign(static_cast<size_t>(n) + 10, 0.0f);
    const int a = TruncateToInt32(m_low * PREVIEW_POINTS_PER_HZ);
    const int b = TruncateToInt32(m_high * PREVIEW_POINTS_PER_HZ);
    // Marks the points from a up to but not including b with 1, cut to the n points shown.
    if (m_high > m_low)
        for (int i = std::max(a, 0); i < std::min(b, n); ++i)
            m_preview[static_cast<size_t>(i)] = 1.0f;
    m_chart->SetData(m_preview.data(), n, 1, nullptr);
    m_chart->SetCursorPositions(static_cast<float>(a), static_cast<float>(b));
}

void CPowerDlg::GetCompChSettingsFromDialog(CCompChannelSettings& d)
{
    // Takes the adjusted band from the members, not the text in the fields. Parameter 0 is the
    // upper edge and 1 the lower; parameter 2 is left as it is.
    d.m_parameters[0] = m_high;
    d.m_parameters[1] = m_low;
    d.m_parameters[3] = HeldResolution(m_resolution_list->GetSelection());
    LogDefinitionReadBack(wxS("CPowerDlg"), d);
}

void CPowerDlg::TransferToControls(const CCompChannelSettings& definition)
{
    SetCompChSettingsToDialog(definition);
}

void CPowerDlg::TransferFromControls(CCompChannelSettings& definition)
{
    GetCompChSettingsFromDialog(definition);
}

void CPowerDlg::OnResolutionSelected(wxCommandEvent&)
{
    // Decimals cut by a coarse step do not return with a finer one: 3.37 Hz becomes 3 at 1 Hz and
    // stays 3 at 0.01 Hz.
    m_resolution = HeldResolution(m_resolution_list->GetSelection());
    UpdateBandSelection();
}

void CPowerDlg::OnLowCutoffChanged(wxSpinDoubleEvent&)
{
    // Both fields are read, though one changed, because the edges may trade places: a low of 12
    // against a high of 10 ends as 10 and 12.
    m_low = m_low_field->GetValue();
    m_high = m_high_field->GetValue();
    UpdateBandSelection();
}

void CPowerDlg::OnHighCutoffChanged(wxSpinDoubleEvent&)
{
    m_low = m_low_field->GetValue();
    m_high = m_high_field->GetValue();
    UpdateBandSelection();
}

void CPowerDlg::OnGraphCursorMoved(wxCommandEvent&)
{
    // Cursor positions count preview points, so dividing by the same density that placed them
    // gives hertz. Rounding to thousandths matches the three digits of the fields.
    m_low = PowerThousandths(m_chart->m_cursor_pos[0] / static_cast<double>(PREVIEW_POINTS_PER_HZ));
    m_high = PowerThousandths(m_chart->m_cursor_pos[1] / static_cast<double>(PREVIEW_POINTS_PER_HZ));
    m_low_field->SetValue(m_low);
    m_high_field->SetValue(m_high);
    UpdateBandSelection();
}

int CPowerDlg::Edit(CFnSetupCall& call)
{
    CPowerDlg dialog(call.parent, ID_DIALOG, _("Power") + wxS(" ") + _("Setup Dialog"));
    dialog.SetCompChSettingsToDialog(call.definition);
    // The dialog works on its own members, so the definition changes just after OK.
    const int result = dialog.ShowModal();
    if (result == wxID_OK)
        dialog.GetCompChSettingsFromDialog(call.definition);
    return result;
}
