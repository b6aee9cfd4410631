/*
 * Works out a slope and an offset for raw sample values from two places in a trace whose true
 * temperatures the user enters. Four cursors form two pairs; the mean of the samples between each
 * pair goes through a sensor table and appears as the measured temperature. On OK, measured and
 * entered temperatures go back through the same table to raw values, and the straight line through
 * the two points becomes parameters 1 and 2, with the unit in parameter 0. The table works in
 * Celsius, so Fahrenheit exists just in the fields and is converted at the edges.
 */
#include "channelfunctions/TransducerCalDialog.h"

#include "analysis/CompChannelSettings.h"
#include "shared/OkCancelRow.h"
#include "channelfunctions/FnSetupRegistry.h"
#include "charts/ChartEvents.h"
#include "charts/KymBaseChart.h"
#include "computed/SensorTables.h"
#include "foundation/TruncateToInt.h"
#include "shared/DialogScale.h"

#include <algorithm>
#include <cmath>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

wxIMPLEMENT_DYNAMIC_CLASS(CTransducerCalDialog, wxDialog);

wxBEGIN_EVENT_TABLE(CTransducerCalDialog, wxDialog)
    EVT_COMMAND(CTransducerCalDialog::ID_CHART, wxEVT_CHART_CURSOR_MOVED, CTransducerCalDialog::OnCursorsMoved)
    EVT_CHOICE(CTransducerCalDialog::ID_UNITS, CTransducerCalDialog::OnUnitsSelected)
wxEND_EVENT_TABLE()

namespace
{
// A table's index is the temperature in whole degrees Celsius, and segment s runs from entry s to
// entry s + 1. The last segment therefore reads entry 50, and a table needs at least 51 entries.
constexpr int LAST_SEGMENT = 49;

double ToCelsius(double fahrenheit)
{
    return (fahrenheit - 32.0) / 1.8;
}
double ToFahrenheit(double celsius)
{
    return celsius * 1.8 + 32.0;
}
} // namespace

CTransducerCalDialog::CTransducerCalDialog(wxWindow* parent, int id, const wxString& title, const wxSize& size,
                                           long style)
{
    CreateSetup(parent, id, title, size, style);
}

bool CTransducerCalDialog::Create(wxWindow* parent, int id, const wxString& title, const wxSize& size, long style)
{
    return CreateSetup(parent, id, title, size, style);
}

wxString CTransducerCalDialog::DefaultTitle()
{
    return _("Transducer Calibration Dialog");
}

const CTransducerCalDialog::Table& CTransducerCalDialog::TableOf(int model)
{
    return model == 1 ? vgf::sensor_tables::VOLTAGE_V1 : vgf::sensor_tables::VOLTAGE_V0;
}

double CTransducerCalDialog::ValueToTemperature(const Table& table, double value, bool fahrenheit)
{
    // The binary search needs a table in ascending order. It finds the first entry not below the
    // value, and the segment starts one entry earlier. Values outside the table are clamped to the
    // first or last segment and extended along its slope.
    const auto above = std::lower_bound(table.begin(), table.end(), value);
    const int s = std::clamp(static_cast<int>(above - table.begin()) - 1, 0, LAST_SEGMENT);
    const double step = table[static_cast<size_t>(s) + 1] - table[static_cast<size_t>(s)];
    // The position within the segment is cut, not rounded, to hundredths of a degree. If entries
    // 20 and 21 were 2.0 and 2.4, the value 2.13 would lie 32.5 hundredths in and give 20.32
    // degrees, or 68.576 in Fahrenheit.
    const double hundredths = std::trunc((value - table[static_cast<size_t>(s)]) * 100.0 / step);
    const double celsius = s + hundredths / 100.0;
    return fahrenheit ? ToFahrenheit(celsius) : celsius;
}

double CTransducerCalDialog::TemperatureToValue(const Table& table, double celsius)
{
    // Clamping applies to the segment and not to the temperature, so one below 0 or above 50
    // degrees continues the line of the end segment. With entries 2.0 and 2.4 at 20 and 21, 20.25
    // degrees gives 2.1.
    const int s = std::clamp(static_cast<int>(std::trunc(celsius)), 0, LAST_SEGMENT);
    const double low = table[static_cast<size_t>(s)];
    return low + (table[static_cast<size_t>(s) + 1] - low) * (celsius - s);
}

void CTransducerCalDialog::CreateControls()
{
    // The conversions dereference this pointer, so it gets a default table here until a definition
    // chooses one.
    m_table = &TableOf(0);
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    m_chart = new CkymBaseChart(this, ID_CHART, wxDefaultPosition, wxSize(ScaledPixels(600), ScaledPixels(100)),
                                wxSUNKEN_BORDER);
    top->Add(m_chart, 0, wxEXPAND | wxALL, 2);

    auto* unitsRow = new wxBoxSizer(wxHORIZONTAL);
    top->Add(unitsRow, 0, wxALL, 0);
    unitsRow->Add(new wxStaticText(this, wxID_STATIC, _("Temperature Units")), 0, wxALIGN_CENTER_VERTICAL | wxALL,
                  5);
    const wxString units[] = {_("Celsius"), _("Fahrenheit")};
    m_units_choice = new wxChoice(this, ID_UNITS, wxDefaultPosition, wxDefaultSize, 2, units);
    m_units_choice->SetSelection(UNITS_CELSIUS);
    unitsRow->Add(m_units_choice, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    auto* grid = new wxFlexGridSizer(4, 0, 0);
    top->Add(grid, 0, wxALL, 0);
    auto spin = [this](int id) {
        auto* s = new CSpinDouble(this, id, 0.0, 0.0, 100.0, 0.001);
        s->SetTextWidth(ScaledPixels(80));
        return s;
    };
    // The two field pointers are taken by reference, so that one helper can fill the member
    // pointers of either row.
    auto row = [&](const wxString& label, int measuredId, int enteredId, CSpinDouble*& measured,
                   CSpinDouble*& entered) {
        grid->Add(new wxStaticText(this, 10275, label), 0, wxALIGN_CENTER | wxALL, 5);
        measured = spin(measuredId);
        grid->Add(measured, 0, wxALIGN_CENTER | wxALL, 5);
        grid->Add(new wxStaticText(this, wxID_STATIC, wxS("=>")), 0, wxALIGN_CENTER | wxALL, 5);
        entered = spin(enteredId);
        grid->Add(entered, 0, wxALIGN_CENTER | wxALL, 5);
    };
    row(_("Mean Value between left 2 cursors:"), ID_MEASURED_LEFT, ID_ENTERED_LEFT, m_measured_left, m_entered_left);
    row(_("Mean Value between right 2 cursors:"), ID_MEASURED_RIGHT, ID_ENTERED_RIGHT, m_measured_right,
        m_entered_right);

    AddCancelOkRow(this, top);
}

void CTransducerCalDialog::SetCompChSettingsToDialog(const CCompChannelSettings& definition,
                                                     const CDisplayChannel* channel)
{
    m_table = &TableOf(definition.m_functionOption);
    // Any stored number other than the Fahrenheit one reads as Celsius, so the list always gets a
    // valid selection.
    m_units = TruncateToInt32(definition.m_parameters[0]) == UNITS_FAHRENHEIT ? UNITS_FAHRENHEIT : UNITS_CELSIUS;
    m_units_choice->SetSelection(m_units);
    m_samples.Take(channel);
    if (!channel)
        return;
    const int n = m_samples.Size();
    const int tenth = n / 10;
    // One pair starts in each half of the trace: 1000 samples give 100 and 300, then 600 and 800.
    // Below ten samples the tenth is 0 and both cursors of a pair fall together.
    m_cursor_positions = {static_cast<float>(tenth), static_cast<float>(3 * tenth),
                          static_cast<float>(n / 2 + tenth), static_cast<float>(n / 2 + 3 * tenth)};
    m_chart->SetData(m_samples.normalized.data(), n, 1, nullptr);
    m_chart->SetCursorValues(1, m_cursor_positions, n, {}, true, {}, *wxBLUE);
    // This reads the unit list and the cursor positions, so both have to be set before it.
    UpdateMeans();
    // The true temperatures start as the stored correction reads the two places,
    // so that OK without a change keeps the calibration made before (a fresh
    // channel, slope 1 and offset 0, starts with entered = measured).
    double slope = definition.m_parameters[1];
    double offset = definition.m_parameters[2];
    // A slope of 0 would map both places to one value, and a non-finite number would spoil the
    // lookup, so either falls back to no correction.
    if (!std::isfinite(slope) || slope == 0.0 || !std::isfinite(offset))
    {
        slope = 1.0;
        offset = 0.0;
    }
    const bool fahrenheit = m_units == UNITS_FAHRENHEIT;
    std::vector<float> p = SortedCursors();
    // The correction acts on the raw mean, before the table lookup: slope 2 and offset 0.5 turn a
    // mean of 1.0 into 2.5, and the temperature for 2.5 is shown.
    m_entered_left->SetValue(ValueToTemperature(*m_table, slope * MeanBetween(p[0], p[1]) + offset, fahrenheit));
    m_entered_right->SetValue(ValueToTemperature(*m_table, slope * MeanBetween(p[2], p[3]) + offset, fahrenheit));
}

std::vector<float> CTransducerCalDialog::SortedCursors() const
{
    // Sorting a copy lets the user drag cursors past one another: the two lowest positions always
    // form the left pair. Padding to four keeps p[0] to p[3] valid whatever the chart returned.
    std::vector<float> p = m_cursor_positions;
    p.resize(4, 0.0f);
    std::sort(p.begin(), p.end());
    // The upper limit is at least 1, because std::clamp needs limits in order even when there are
    // no samples. With 1000 samples the positions stay within 1 to 999.
    const float last = static_cast<float>(std::max(m_samples.Size() - 1, 1));
    for (float& position : p)
        position = std::clamp(position, 1.0f, last);
    return p;
}

double CTransducerCalDialog::MeanBetween(float a, float b) const
{
    // The mean of the samples from the first cursor up to (not at) the second. Each
    // sample counts once; a pair on one sample has no samples between and gives 0.
    double sum = 0.0;
    int count = 0;
    // Cursors at 100 and 300 take samples 100 to 299. The start is cut to a whole index, so two
    // cursors on one fractional position still run the loop once; the test of b > a below makes
    // that pair give 0 too.
    for (int i = static_cast<int>(a); i < b; ++i, ++count)
        sum += m_samples.At(i);
    return b > a && count > 0 ? sum / count : 0.0;
}

void CTransducerCalDialog::UpdateMeans()
{
    m_units = m_units_choice->GetSelection() == UNITS_FAHRENHEIT ? UNITS_FAHRENHEIT : UNITS_CELSIUS;
    const std::vector<float> p = SortedCursors();
    const bool fahrenheit = m_units == UNITS_FAHRENHEIT;
    m_measured_left->SetValue(ValueToTemperature(*m_table, MeanBetween(p[0], p[1]), fahrenheit));
    m_measured_right->SetValue(ValueToTemperature(*m_table, MeanBetween(p[2], p[3]), fahrenheit));
}

void CTransducerCalDialog::OnCursorsMoved(wxCommandEvent&)
{
    int mode = 0, points = 0;
    m_chart->GetCursorSettings(mode, m_cursor_positions, points);
    // The measured fields follow the cursors, while the entered temperatures stay as the user left
    // them.
    UpdateMeans();
}

void CTransducerCalDialog::OnUnitsSelected(wxCommandEvent&)
{
    // Both pairs change units together: measured temperatures are measured again,
    // and the entered ones converted, so that they still describe the same places.
    const int previous = m_units;
    // UpdateMeans overwrites m_units from the list, which is why the old unit is saved first.
    UpdateMeans();
    // Choosing the unit already in use must not convert the entered values a second time.
    if (previous == m_units)
        return;
    for (CSpinDouble* entered : {m_entered_left, m_entered_right})
    {
        const double t = entered->GetValue();
        entered->SetValue(m_units == UNITS_FAHRENHEIT ? ToFahrenheit(t) : ToCelsius(t));
    }
}

void CTransducerCalDialog::GetCompChSettingsFromDialog(CCompChannelSettings& definition)
{
    m_units = m_units_choice->GetSelection() == UNITS_FAHRENHEIT ? UNITS_FAHRENHEIT : UNITS_CELSIUS;
    definition.m_parameters[0] = m_units;
    double ml = m_measured_left->GetValue();
    double mr = m_measured_right->GetValue();
    double el = m_entered_left->GetValue();
    double er = m_entered_right->GetValue();
    // Equal measured temperatures would make the divisor below 0, and equal entered ones would
    // make the slope 0. Both cases store slope 1 and offset 0, which leaves the samples unchanged.
    if (ml == mr || el == er)
    {
        definition.m_parameters[1] = 1.0;
        definition.m_parameters[2] = 0.0;
        return;
    }
    if (m_units == UNITS_FAHRENHEIT)
    {
        ml = ToCelsius(ml);
        mr = ToCelsius(mr);
        el = ToCelsius(el);
        er = ToCelsius(er);
    }
    const Table& t = *m_table;
    // The line is fitted between raw values, not temperatures. If the measured pair stands for 1.0
    // and 2.0 and the entered pair for 1.5 and 3.5, the slope is 2.0 / 1.0 = 2.
    const double slope = (TemperatureToValue(t, er) - TemperatureToValue(t, el)) /
                         (TemperatureToValue(t, mr) - TemperatureToValue(t, ml));
    definition.m_parameters[1] = slope;
    // The offset makes the line pass through the right-hand point: in the same example 3.5 - 2 *
    // 2.0 = -0.5, and the left point then fits as well, since 2 * 1.0 - 0.5 = 1.5.
    definition.m_parameters[2] = TemperatureToValue(t, er) - slope * TemperatureToValue(t, mr);
}

int CTransducerCalDialog::Edit(CFnSetupCall& call)
{
    CTransducerCalDialog dialog(call.parent, ID_DIALOG, call.title);
    dialog.SetCompChSettingsToDialog(call.definition, call.raw);
    const int result = dialog.ShowModal();
    if (result == wxID_OK)
        dialog.GetCompChSettingsFromDialog(call.definition);
    return result;
}
