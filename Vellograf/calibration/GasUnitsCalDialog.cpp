/*
 * Collects two stretches of a recording and four gas percentages for a two-point calibration.
 * SetChannelData adjusts the scales of both traces, copies them into the series the chart draws
 * and places four cursors. On OK, Validate checks the entries; the caller then fetches cursors and
 * entries with GetCalibrationPoints while the dialog still exists. The traces belong to the caller
 * and have to outlive the dialog.
 */
#include "calibration/GasUnitsCalDialog.h"

#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "channels/Mark.h"
#include "shared/OkCancelRow.h"
#include "shared/SetupDialogBase.h"
#include "charts/KymBaseChart.h"
#include "shared/AppResources.h"
#include "shared/DialogScale.h"

#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>

wxIMPLEMENT_DYNAMIC_CLASS(CGasUnitsCalDialog, wxDialog);

namespace
{
// The position of the last mark of the kind in the display, or `otherwise`.
int LastMarkAt(int kind, int otherwise)
{
    CSweepMarkAccess access(DisplayState());
    const CMarkList* marks = access.Marks();
    // Each match overwrites the one before, so the last in list order wins, even if it lies
    // further left. Marks with a negative display index are passed over.
    int at = otherwise;
    if (marks)
        for (const CMark& mark : *marks)
            if (mark.GetKind() == kind && mark.GetDisplayIndex() >= 0)
                at = mark.GetDisplayIndex();
    return at;
}

// The range the trace is shown in: at least the standard one, widened so that
// both stretches' values show with room of one unit.
void WidenScale(CDisplayChannel& trace, double standardTop, double standardBottom, double room, double gas)
{
    // Starting from the trace's own range means the scale is never narrowed. From 22 to 10, a room
    // value of 24 raises the top to 25 and a gas value of 8 lowers the bottom to 7.
    double top = std::max(standardTop, trace.GetYMax());
    double bottom = std::min(standardBottom, trace.GetYMin());
    for (double v : {room, gas})
    {
        if (v > top)
            top = v + 1.0;
        if (v < bottom)
            bottom = v - 1.0;
    }
    trace.SetScale(top, bottom);
}
} // namespace

CGasUnitsCalDialog::CGasUnitsCalDialog(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                       const wxSize& size, long style)
{
    // Has to precede Create, which stores the controls in the pointers cleared here.
    Init();
    Create(parent, id, caption, pos, ScaledDialogSize(size), style);
}

bool CGasUnitsCalDialog::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                const wxSize& size, long style)
{
    return CSetupDialogBase::CreateDialogWindow(*this, parent, id, caption, pos, size, style,
                                                [this] { CreateControls(); });
}

void CGasUnitsCalDialog::Init()
{
    m_o2 = nullptr;
    m_co2 = nullptr;
    m_chart = nullptr;
    m_room_o2 = nullptr;
    m_gas_o2 = nullptr;
    m_room_co2 = nullptr;
    m_gas_co2 = nullptr;
}

void CGasUnitsCalDialog::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    m_chart = new CkymBaseChart(this, ID_CHART, wxDefaultPosition, wxSize(ScaledPixels(600), ScaledPixels(200)),
                                wxSUNKEN_BORDER);
    top->Add(m_chart, 1, wxEXPAND | wxALL, 2);
    top->Add(new wxStaticText(this, wxID_STATIC,
                              _("Place the room air cursors around the region corresponding to Room Air.\nPlace the "
                                "Cal Gas cursors around the region corresponding to the Cal Gas.\n")),
             0, wxALL, 5);

    // Six cells a row, filled in the order of the calls below: gas, O2 label and box, CO2 label
    // and box, percent sign. An added or dropped call shifts all that follow.
    auto* grid = new wxFlexGridSizer(2, 6, 0, 0);
    top->Add(grid, 0, wxALL, 5);
    auto label = [&](const wxString& text) {
        grid->Add(new wxStaticText(this, wxID_STATIC, text), 0, wxALIGN_CENTER | wxALL, 5);
    };
    auto field = [&](int id, const wxString& text) {
        auto* box = new wxTextCtrl(this, id, text, wxDefaultPosition, wxSize(default_control_width, -1));
        grid->Add(box, 0, wxALIGN_CENTER | wxALL, 5);
        return box;
    };
    label(_("Room Air") + wxS(" (%):"));
    label(wxS("%") + _("O2") + wxS(" ="));
    m_room_o2 = field(ID_ROOM_O2, wxS("20.93"));
    label(wxS("%") + _("CO2") + wxS(" ="));
    m_room_co2 = field(ID_ROOM_CO2, wxS("0.04"));
    label(wxS("%"));
    label(_("Cal Gas") + wxS(" (%):"));
    label(wxS("% ") + _("O2") + wxS(" ="));
    m_gas_o2 = field(ID_GAS_O2, wxS("12.0"));
    label(wxS("% ") + _("CO2") + wxS(" ="));
    m_gas_co2 = field(ID_GAS_CO2, wxS("5.0"));
    label(wxS("%"));

    // The toolkit's order: Cancel, then OK.
    AddOkCancelRow(this, top, wxALIGN_RIGHT);
}

void CGasUnitsCalDialog::SetChannelData(CDisplayChannel* o2, CDisplayChannel* co2)
{
    // Both or nothing: with one trace missing, neither the members nor the chart change.
    if (!o2 || !co2)
        return;
    m_o2 = o2;
    m_co2 = co2;
    const int n = DisplayState().m_num_data_points;
    // Half the distance between the two cursors of a pair. At a rate of 100 with 5000 points and
    // no marks, room is 1000 and gas 3750, so the cursors stand at 900, 1100, 3650 and 3850.
    const int w = static_cast<int>(DisplayState().m_sampling_rate);
    const int room = LastMarkAt(MARK_ROOM_AIR, n / 5);
    const int gas = LastMarkAt(MARK_CAL_GAS, 3 * n / 4);

    // Scales are set before the loop below reads the normalised values, so that these are taken in
    // the widened range.
    WidenScale(*o2, 22.0, 10.0, o2->GetValueAt(room), o2->GetValueAt(gas));
    WidenScale(*co2, 6.0, -0.5, co2->GetValueAt(room), co2->GetValueAt(gas));


    // The lower limit of 0 keeps a negative count from turning into a huge size. Assigning also
    // drops what an earlier call left.
    for (auto& series : m_series)
        series.assign(static_cast<size_t>(std::max(n, 0)), 0.0f);
    for (int i = 0; i < n; ++i)
    {
        const auto at = static_cast<size_t>(i);
        m_series[0][at] = o2->GetNormalizedValue(i);
        m_series[1][at] = co2->GetNormalizedValue(i);
        // Each marker is 0 up to its position and 1 after it, which draws as a vertical step at
        // the middle of the stretch.
        m_series[2][at] = i > room ? 1.0f : 0.0f;
        m_series[3][at] = i > gas ? 1.0f : 0.0f;
    }
    m_chart->SetDataSeries({&m_series[0], &m_series[1], &m_series[2], &m_series[3]},
                           {o2->GetColour(), co2->GetColour(), *wxBLACK, *wxBLACK});
    // After the series, which leave the chart without a point count: the
    // cursors count in samples of the display.
    const std::vector<float> positions = {static_cast<float>(room - w), static_cast<float>(room + w),
                                          static_cast<float>(gas - w), static_cast<float>(gas + w)};
    // Labels go with the positions by index, so both lists keep the order room air, then
    // calibration gas.
    const std::vector<wxString> labels = {_("Room Air") + wxS(":1"), _("Room Air") + wxS(":2"),
                                          _("Cal Gas") + wxS(":1"), _("Cal Gas") + wxS(":2")};
    m_chart->SetCursorValues(1, positions, n, labels, true, {0.1f, 0.2f, 0.3f, 0.4f}, *wxBLUE);
}

bool CGasUnitsCalDialog::GetCalibrationPoints(CVgfDocument::GasCalibrationPoints& points) const
{
    int mode = 0;
    int count = 0;
    std::vector<float> positions;
    m_chart->GetCursorSettings(mode, positions, count);
    // Brings the list to exactly four before sorting; a missing cursor counts as position 1 and so
    // sorts to the left.
    positions.resize(4, 1.0f);
    std::sort(positions.begin(), positions.end());
    // At least 1, because std::clamp needs an upper limit not below the lower one. A count of 5000
    // allows 1 to 4999; a count of 0 leaves only 1.
    const double last = std::max(count - 1, 1);
    std::vector<int> at(4);
    for (size_t i = 0; i < 4; ++i)
        at[i] = static_cast<int>(std::clamp(static_cast<double>(positions[i]), 1.0, last));
    points.room_start = at[0];
    points.room_end = at[1];
    points.gas_start = at[2];
    points.gas_end = at[3];
    // Parsing stops at the first entry that fails. By then the stretches and perhaps some
    // percentages are already written, so after false the structure is only partly filled.
    return AppResources::ParseUserNumber(m_room_o2->GetValue(), points.o2_room)
           && AppResources::ParseUserNumber(m_gas_o2->GetValue(), points.o2_gas)
           && AppResources::ParseUserNumber(m_room_co2->GetValue(), points.co2_room)
           && AppResources::ParseUserNumber(m_gas_co2->GetValue(), points.co2_gas);
}

// wxDialog's OK handling calls this and closes the dialog only when it returns true.
bool CGasUnitsCalDialog::Validate()
{
    // The order matters: two rows for room air, then two for the calibration gas, each O2 before
    // CO2. The comparison below finds an entry's partner two places on.
    const struct
    {
        wxTextCtrl* box;
        wxString name;
    } entries[] = {
        {m_room_o2, _("Room Air") + wxS(" ") + _("O2")},
        {m_room_co2, _("Room Air") + wxS(" ") + _("CO2")},
        {m_gas_o2, _("Cal Gas") + wxS(" ") + _("O2")},
        {m_gas_co2, _("Cal Gas") + wxS(" ") + _("CO2")},
    };
    // Entries are compared as numbers, not as text, so "5" and "5.0" count as equal.
    double values[4] = {};
    for (size_t i = 0; i < 4; ++i)
        if (!AppResources::ParseUserNumber(entries[i].box->GetValue(), values[i]))
        {
            wxMessageBox(wxString::Format(_("The %s entry \"%s\" is not a number. Please enter the percentage."),
                                          entries[i].name, entries[i].box->GetValue()),
                         GetTitle(), wxOK | wxICON_ERROR, this);
            // The first bad entry ends the check with the focus in its box, so several errors are
            // reported one at a time.
            entries[i].box->SetFocus();
            return false;
        }
    // Equal entries give no line through the two stretches.
    for (size_t gas = 0; gas < 2; ++gas)
        if (values[gas] == values[gas + 2])
        {
            wxMessageBox(wxString::Format(_("Room air and calibration gas have the same %s percentage. The two "
                                            "entries must differ."),
                                          gas == 0 ? _("O2") : _("CO2")),
                         GetTitle(), wxOK | wxICON_ERROR, this);
            entries[gas + 2].box->SetFocus();
            return false;
        }
    return true;
}
