/*
 * Edits a FIR filter definition and plots what the filter does, with UpdateGraph at the centre.
 * The cutoffs are held in m_low and m_high, while the window and the order are read straight from
 * their controls. The handlers bring the cutoffs up to date where needed and call UpdateGraph,
 * which copies the values into m_work, has CKymFilter design from it and gives the response and
 * the markers to the chart. TransferToControls has to run first, because it sets m_nyquist and
 * fills m_work. The definition written back comes from the controls, not from m_work.
 */
#include "channelfunctions/FilterDlg.h"

#include "analysis/KymFilter.h"
#include "channelfunctions/DefinitionLogLine.h"
#include "shared/OkCancelRow.h"
#include "charts/ChartEvents.h"
#include "charts/KymBaseChart.h"
#include "foundation/TruncateToInt.h"
#include "shared/DialogScale.h"

#include <algorithm>
#include <cmath>

#include <wx/combobox.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

// The class name registered here is also the one TransferFromControls puts in its log line.
wxIMPLEMENT_DYNAMIC_CLASS(CFilterDlg, wxDialog);

wxBEGIN_EVENT_TABLE(CFilterDlg, wxDialog)
    EVT_COMBOBOX(CFilterDlg::ID_WINDOW, CFilterDlg::OnWindowFunctionSelected)
    EVT_SPINCTRLDOUBLE(CFilterDlg::ID_LOW, CFilterDlg::OnCutoffChanged)
    EVT_SPINCTRLDOUBLE(CFilterDlg::ID_ORDER, CFilterDlg::OnFilterOrderChanged)
    EVT_SPINCTRLDOUBLE(CFilterDlg::ID_HIGH, CFilterDlg::OnCutoffChanged)
    EVT_COMMAND(CFilterDlg::ID_CHART, wxEVT_CHART_CURSOR_MOVED, CFilterDlg::OnChartRangeChanged)
wxEND_EVENT_TABLE()

namespace
{
// Cutoffs are kept to the thousandth of a hertz the controls show.
double Thousandths(double hz)
{
    // For example 12.34567 becomes 12345.67, rounds to 12346 and gives 12.346.
    return std::round(hz * 1000.0) / 1000.0;
}

// The fewest taps that span one period of a cutoff; none for a cutoff of 0.
int32_t LeastTaps(double rate, double cutoff)
{
    // At a rate of 1000 a cutoff of 10 needs 101 taps and one of 100 needs 11. The test for 0 also
    // keeps the division from being by zero.
    return cutoff > 0.0 ? TruncateToInt32(rate / cutoff + 1.0) : 0;
}
} // namespace

CFilterDlg::CFilterDlg(wxWindow* parent, const wxString& title)
{
    CreateSetup(parent, ID_DIALOG, title.empty() ? _("Filter") + wxS(" ") + _("Setup Dialog") : title,
                wxSize(400, 300), STYLE_FIXED);
}

void CFilterDlg::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    auto* grid = new wxFlexGridSizer(4);
    grid->AddGrowableCol(2);
    top->Add(grid, 0, wxEXPAND | wxALL, 5);
    const int label = wxALIGN_CENTER_VERTICAL | wxALL;
    // GTK's spin control sets its two buttons beside the text and complains when
    // narrower than they and the widest value need: it takes its own width.
    const wxSize spinSize = wxDefaultSize;

    grid->Add(new wxStaticText(this, wxID_STATIC, _("Filter Window Function :")), 0, label, 5);
    // The position in this list is the number stored in m_parameters[3] and handed to the filter
    // design, so Hamming is 0 and Blackman-Harris is 5. A new window belongs at the end, or stored
    // definitions would change their meaning.
    const wxString windows[] = {_("Hamming Window(default)"), _("Rectangular Window"), _("Bartlett Window"),
                                _("Hanning Window"),          _("Blackman Window"),    _("Blackman-Harris Window")};
    m_window = new wxComboBox(this, ID_WINDOW, wxEmptyString, wxDefaultPosition, wxDefaultSize, 6, windows,
                              wxCB_READONLY);
    grid->Add(m_window, 0, wxEXPAND | wxALL, 5);
    grid->Add(new wxStaticText(this, wxID_STATIC, _("Low Cutoff (High Pass)")), 0, wxALIGN_RIGHT | label, 5);
    m_low_spin = new wxSpinCtrlDouble(this, ID_LOW, wxS("0"), wxDefaultPosition, spinSize, wxSP_ARROW_KEYS, 0.0,
                                      100000.0, 10.0, 0.001);
    m_low_spin->SetDigits(3);
    grid->Add(m_low_spin, 0, label, 5);

    grid->Add(new wxStaticText(this, wxID_STATIC, _("Filter Order ( odd number)")), 0, label, 5);
    m_order = new wxSpinCtrlDouble(this, ID_ORDER, wxS("101"), wxDefaultPosition, spinSize, wxSP_ARROW_KEYS, 5.0,
                                   5001.0, 101.0, 1.0);
    m_order->SetDigits(0);
    grid->Add(m_order, 0, label, 5);
    grid->Add(new wxStaticText(this, wxID_STATIC, _("High Cutoff (Low Pass)")), 0, wxALIGN_RIGHT | label, 5);
    m_high_spin = new wxSpinCtrlDouble(this, ID_HIGH, wxS("100"), wxDefaultPosition, spinSize, wxSP_ARROW_KEYS,
                                       0.0, 100000.0, 1.0, 0.001);
    m_high_spin->SetDigits(3);
    grid->Add(m_high_spin, 0, label, 5);

    m_chart = new CkymBaseChart(this, ID_CHART, wxDefaultPosition, ScaledDialogSize(wxSize(600, 150)),
                                wxBORDER_SUNKEN);
    top->Add(m_chart, 1, wxEXPAND | wxALL, 5);

    auto* axis = new wxBoxSizer(wxHORIZONTAL);
    const long align[3] = {wxALIGN_LEFT, wxALIGN_CENTRE_HORIZONTAL, wxALIGN_RIGHT};
    // The labels take the ids ID_AXIS_LEFT, ID_AXIS_MIDDLE and ID_AXIS_RIGHT by counting up, so
    // these three must stay consecutive. Without wxST_NO_AUTORESIZE a new label text would shrink
    // the control to fit and the alignment within its third of the row would be lost.
    for (int k = 0; k < 3; ++k)
    {
        m_axis[k] = new wxStaticText(this, ID_AXIS_LEFT + k, wxS("0"), wxDefaultPosition, wxDefaultSize,
                                     align[k] | wxST_NO_AUTORESIZE);
        axis->Add(m_axis[k], 1, wxEXPAND | wxLEFT | wxRIGHT, 5);
    }
    top->Add(axis, 0, wxEXPAND);
    top->Add(new wxStaticText(this, wxID_STATIC, _("Frequency")), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    top->Add(new wxStaticText(this, wxID_STATIC, _("Frequences in Color are passed while those in white are blocked")),
             0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    // Shown only when the cutoffs ask for a longer filter than can be made.
    m_no_filter = new wxStaticText(this, ID_NO_FILTER,
                                   _("No filter can be made for these cutoffs: the channel would pass the signal "
                                     "unchanged. Raise the low cutoff."));
    m_no_filter->SetForegroundColour(*wxRED);
    m_no_filter->Hide();
    top->Add(m_no_filter, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    AddOkCancelRow(this, top, wxALIGN_RIGHT);
}

// The definition keeps the high cutoff in slot [0], the low one in [1], the order in [2] and the
// window in [3]. A sampling rate of 1000 gives an m_nyquist of 500, which bounds both cutoffs and
// labels the axis 0, 250 and 500.
void CFilterDlg::TransferToControls(const CCompChannelSettings& d)
{
    m_chart->m_graph_style = 1;
    m_low = Thousandths(d.m_parameters[1]);
    m_high = Thousandths(d.m_parameters[0]);
    m_nyquist = d.m_samplingRate * 0.5;
    // Ranges first, so that the values are not held to the creation ranges.
    m_low_spin->SetRange(0.0, m_nyquist);
    m_low_spin->SetIncrement(10.0);
    m_high_spin->SetRange(0.001, m_nyquist);
    m_high_spin->SetIncrement(0.01);
    m_order->SetRange(5.0, 5001.0);
    m_order->SetIncrement(2.0);
    m_low_spin->SetValue(m_low);
    m_high_spin->SetValue(m_high);
    // The design works with what the controls show, held to their ranges.
    m_low = m_low_spin->GetValue();
    m_high = m_high_spin->GetValue();
    // A stored number that names no window leaves the box without a selection, and Validate then
    // refuses the dialog until the user picks one.
    const int32_t window = TruncateToInt32(d.m_parameters[3]);
    m_window->SetSelection(window >= 0 && window < static_cast<int32_t>(m_window->GetCount()) ? window
                                                                                               : wxNOT_FOUND);
    m_order->SetValue(d.m_parameters[2]);
    m_axis[0]->SetLabel(wxS("0"));
    m_axis[1]->SetLabel(wxString::Format(wxS("%.0f"), m_nyquist * 0.5));
    m_axis[2]->SetLabel(wxString::Format(wxS("%.0f"), m_nyquist));
    // The whole definition is copied so that the design also has the fields this dialog does not
    // edit. It must precede UpdateGraph, which overwrites only slots [0] to [3].
    m_work = d;
    UpdateGraph();
    Refresh();
}

void CFilterDlg::UpdateGraph()
{
    m_response.clear();
    m_work.m_parameters[1] = m_low;
    m_work.m_parameters[0] = m_high;
    m_work.m_parameters[3] = m_window->GetSelection();
    m_work.m_parameters[2] = m_order->GetValue();

    const double rate = 2.0 * m_nyquist;
    // The lower cutoff decides. At a rate of 1000 with cutoffs of 10 and 100 the needs are 101 and
    // 11, so an order of 51 is raised to 101 and one of 201 is kept.
    const int32_t least = std::max(LeastTaps(rate, m_low), LeastTaps(rate, m_high));
    if (m_work.m_parameters[2] < least)
    {
        m_work.m_parameters[2] = least;
        // Setting the value in code sends no spin event, so this does not call UpdateGraph again
        // through OnFilterOrderChanged.
        m_order->SetValue(least);
    }

    CKymFilter design(m_work);
    // A design that failed and a response that could not be computed both end up as -1, and then
    // as an empty plot of 0 points.
    int n = design.IsDesigned() ? design.GetFrequencyResponse(m_response, -1) : -1;
    if (n < 0)
    {
        m_response.clear();
        n = 0;
    }
    // The two are equal just when the message is in the wrong state: shown with a filter, or
    // hidden without one. Only then is the dialog laid out again, since a hidden window takes no
    // room in its sizer.
    if (m_no_filter->IsShown() == design.IsDesigned())
    {
        m_no_filter->Show(!design.IsDesigned());
        Layout();
    }
    // The chart reads m_response in place, so it needs the pointer and the count again after each
    // refill: the vector may have moved its storage or become shorter.
    m_chart->SetData(m_response.data(), n, 1, nullptr);
    if (m_nyquist > 0.0)
    {
        // Converts a frequency to a point of the plot. With 512 points, an m_nyquist of 500 and a
        // low cutoff of 30, 30.72 truncates to 30. The positions are remembered so that
        // OnChartRangeChanged can tell which marker moved.
        m_markers[0] = static_cast<float>(TruncateToInt32(n * m_low / m_nyquist));
        m_markers[1] = static_cast<float>(TruncateToInt32(n * m_high / m_nyquist));
        m_chart->SetCursorPositions(m_markers[0], m_markers[1]);
    }
}

void CFilterDlg::TransferFromControls(CCompChannelSettings& d)
{
    // What the controls show: a value typed but not yet taken is taken now.
    d.m_parameters[1] = m_low_spin->GetValue();
    // The high cutoff goes to slot [0], as TransferToControls reads it.
    d.m_parameters[0] = m_high_spin->GetValue();
    d.m_parameters[3] = m_window->GetSelection();
    d.m_parameters[2] = m_order->GetValue();
    LogDefinitionReadBack(GetClassInfo()->GetClassName(), d);
}

void CFilterDlg::OnWindowFunctionSelected(wxCommandEvent& event)
{
    UpdateGraph();
    event.Skip();
}

// Serves both cutoff controls and reads both, whichever of them changed.
void CFilterDlg::OnCutoffChanged(wxSpinDoubleEvent& event)
{
    m_low = m_low_spin->GetValue();
    m_high = m_high_spin->GetValue();
    UpdateGraph();
    event.Skip();
}

// UpdateGraph reads the order itself and may raise it again: where the cutoffs need 101 taps, a
// step down to 99 goes back to 101.
void CFilterDlg::OnFilterOrderChanged(wxSpinDoubleEvent& event)
{
    UpdateGraph();
    event.Skip();
}

void CFilterDlg::OnChartRangeChanged(wxCommandEvent& event)
{
    int mode = 0, points = 0;
    std::vector<float> positions;
    m_chart->GetCursorSettings(mode, positions, points);
    // The number of points turns a marker position back into a frequency, the reverse of the step
    // in UpdateGraph. With 512 points and an m_nyquist of 500, a marker dragged to 40 gives
    // 39.0625, kept as 39.063. With no response there is no scale, and the move is ignored.
    const double c = static_cast<double>(m_response.size());
    if (positions.size() >= 2 && c > 0.0)
    {
        // Only the marker that was dragged sets its cutoff: the other one sits on
        // the whole point below its cutoff, which is not the cutoff itself.
        if (std::fabs(positions[0] - m_markers[0]) >= 0.5f)
            m_low = Thousandths(positions[0] * m_nyquist / c);
        if (std::fabs(positions[1] - m_markers[1]) >= 0.5f)
            m_high = Thousandths(positions[1] * m_nyquist / c);
        m_low_spin->SetValue(m_low);
        m_high_spin->SetValue(m_high);
        // The controls hold the values to their ranges.
        m_low = m_low_spin->GetValue();
        m_high = m_high_spin->GetValue();
        // This also puts the markers back on whole points and records them for the next drag.
        UpdateGraph();
    }
    event.Skip();
}

bool CFilterDlg::Validate()
{
    // No selection would be stored as wxNOT_FOUND, that is -1, which is not a window number. The
    // focus goes to the box so that the user can choose at once.
    if (m_window->GetSelection() == wxNOT_FOUND)
    {
        wxMessageBox(_("Choose a window function."), GetTitle(), wxOK | wxICON_INFORMATION, this);
        m_window->SetFocus();
        return false;
    }
    return CSetupDialogBase::Validate();
}

int CFilterDlg::Edit(wxWindow* parent, const wxString& title, CAcquisitionSettings& settings, int index)
{
    CFilterDlg dialog(parent, title);
    // The qualified name is needed because the static Edit hides the one in the base class.
    return dialog.CSetupDialogBase::Edit(settings, index);
}
