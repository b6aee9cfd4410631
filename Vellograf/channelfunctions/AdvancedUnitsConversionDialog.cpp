/*
 * Turns two reference points on a displayed channel into a linear calibration. SetSettings places
 * four cursors on the chart and remembers the channel's present slope and offset;
 * UpdateCursorMeans averages the samples between each pair and shows each mean in base and in
 * present units. The user overtypes the unit values, TransferDataFromWindow decides whether OK may
 * close the dialog, and GetSettings fits the line and writes it into the record. The channel
 * pointer is kept from SetSettings on, so the channel must exist for as long as cursors can move.
 */
#include "channelfunctions/AdvancedUnitsConversionDialog.h"

#include "shared/SetupDialogBase.h"
#include "channelfunctions/UnitsDialogRows.h"
#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "charts/ChartEvents.h"
#include "charts/KymBaseChart.h"
#include "shared/DialogScale.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>
#include <tuple>

wxIMPLEMENT_DYNAMIC_CLASS(CAdvancedUnitsConversionDialog, wxDialog);

wxBEGIN_EVENT_TABLE(CAdvancedUnitsConversionDialog, wxDialog)
    EVT_BUTTON(CAdvancedUnitsConversionDialog::ID_UNITS_OFF, CAdvancedUnitsConversionDialog::OnUnitsOff)
    EVT_COMMAND(CAdvancedUnitsConversionDialog::ID_CHART, wxEVT_CHART_CURSOR_MOVED,
                CAdvancedUnitsConversionDialog::OnCursorsMoved)
wxEND_EVENT_TABLE()

CAdvancedUnitsConversionDialog::CAdvancedUnitsConversionDialog(wxWindow* parent, wxWindowID id,
                                                               const wxString& caption, const wxPoint& pos,
                                                               const wxSize& size, long style)
{
    Create(parent, id, caption, pos, size, style);
}

// Second step for a dialog made with the default constructor; the other constructor calls it
// itself. SetSettings needs it done first when it is given a channel, because it fills the
// controls straight away.
bool CAdvancedUnitsConversionDialog::Create(wxWindow* parent, wxWindowID id, const wxString& caption,
                                            const wxPoint& pos, const wxSize& size, long style)
{
    return CSetupDialogBase::CreateDialogWindow(*this, parent, id, caption, pos, ScaledDialogSize(size), style,
                                                [this] { CreateControls(); });
}

void CAdvancedUnitsConversionDialog::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    m_chart = new CkymBaseChart(this, ID_CHART, wxDefaultPosition, wxSize(ScaledPixels(700), ScaledPixels(150)),
                                wxSUNKEN_BORDER | wxTAB_TRAVERSAL);
    top->Add(m_chart, 0, wxALL, 2);

    m_next_block_check = new wxCheckBox(this, ID_NEXT_BLOCK, _("Apply units to the next recorded block"));
    m_next_block_check->SetValue(true);
    top->Add(m_next_block_check, 0, wxALL, 5);
    m_all_blocks_check = new wxCheckBox(this, ID_ALL_BLOCKS, _("Apply units to all blocks"));
    m_all_blocks_check->SetValue(true);
    top->Add(m_all_blocks_check, 0, wxALL, 5);

    auto* grid = new wxFlexGridSizer(4, 0, 0);
    top->Add(grid, 0, wxALL, 5);
    const int cell = wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL | wxALL;
    // The four value fields share one range, plus and minus FIELD_LIMIT, and a step of 0.001.
    auto field = [&](int id) {
        auto* spin = new CSpinDouble(this, id, 0.0, -FIELD_LIMIT, FIELD_LIMIT, 0.001);
        spin->SetName(wxS("wxSpinCtrlDouble"));
        spin->SetTextWidth(0);
        return spin;
    };
    m_left_label = new wxStaticText(this, ID_MEAN_LABEL, _("Mean Value between left 2 cursors:"));
    m_left_volts = field(ID_LEFT_VOLTS);
    m_left_units = field(ID_LEFT_UNITS);
    m_right_label = new wxStaticText(this, ID_MEAN_LABEL, _("Mean Value between right 2 cursors:"));
    m_right_volts = field(ID_RIGHT_VOLTS);
    m_right_units = field(ID_RIGHT_UNITS);
    // Each point is one row of the four-column grid: label, base value, arrow, value in units.
    for (auto [label, volts, units] : {std::tuple{m_left_label, m_left_volts, m_left_units},
                                      std::tuple{m_right_label, m_right_volts, m_right_units}})
    {
        grid->Add(label, 0, cell, 5);
        grid->Add(volts, 0, cell, 5);
        grid->Add(new wxStaticText(this, wxID_STATIC, wxS("=>")), 0, cell, 5);
        grid->Add(units, 0, cell, 5);
    }

    m_unit_name_text = AddUnitNameRow(this, top, ID_UNIT_NAME_LABEL, ID_UNIT_NAME, wxLEFT | wxRIGHT | wxBOTTOM);
    AddUnitsOffRow(this, top, ID_UNITS_OFF);
}

void CAdvancedUnitsConversionDialog::SetSettings(CDisplayChannel* channel, int32_t left, int32_t right)
{
    m_display_channel = channel;
    // Set before the early return. A region counts only when both cursor indices are given;
    // TransferDataFromWindow relies on this flag.
    m_has_region = left >= 0 && right >= 0;
    if (!channel)
        return;
    m_unit_name = channel->GetUnitsText();
    m_unit_name_text->ChangeValue(m_unit_name);
    m_ymax = channel->GetYMax();
    m_ymin = channel->GetYMin();
    const CChannelUnitsSettings* units = channel->GetSettings();
    // A channel without unit settings gets slope 1 and offset 0, which makes base and displayed
    // values the same.
    m_slope = m_new_slope = units ? units->GetSlope() : 1.0;
    m_offset = m_new_offset = units ? units->GetOffset() : 0.0;
    m_base_units = units ? units->GetHardwareUnits().Strip(wxString::leading) : wxString();

    const int32_t n = DisplayState().m_num_data_points;
    m_display_length = n;
    m_cursors.clear();
    // Each pair is a fifth of the display wide; the left one stays in the first
    // part of the display, the right one in the second half.
    const int32_t f = n / 10;
    // Centres are held two tenths from either end so that a pair, one tenth to each side, stays
    // inside the display. With 1000 points and no region (-1, -1), the centres become 200 and 700
    // and the cursors 100, 300, 600 and 800.
    const int32_t lo = 2 * f;
    const int32_t hi = n - 2 * f;
    const int32_t a = std::min(std::max(left, lo), hi);
    const int32_t b = std::min(std::max(right, lo + n / 2), hi);
    for (int32_t centre : {a, b})
    {
        m_cursors.push_back(static_cast<float>(centre - f));
        m_cursors.push_back(static_cast<float>(centre + f));
    }

    m_chart->SetDisplayChannel(channel);
    m_chart->m_graph_style = 5;
    m_chart->SetCursorValues(1, m_cursors, n, {}, true, {}, wxColour(0, 0, 255));
    UpdateCursorMeans();
}

void CAdvancedUnitsConversionDialog::UpdateCursorMeans()
{
    if (!m_display_channel || m_cursors.size() < 4)
        return;
    // Cursors can be dragged past one another. After sorting, the two lowest are the left pair and
    // the two highest the right pair, whichever cursor they were before.
    std::sort(m_cursors.begin(), m_cursors.end());
    const float last = static_cast<float>(m_display_length - 1);
    int32_t index[4];
    for (size_t k = 0; k < 4; ++k)
    {
        // A reference, so the limited position is also kept in m_cursors. Limiting to the last
        // sample keeps the reads in mean within the display.
        float& p = m_cursors[k];
        if (!(p >= 1.0f))
            p = 1.0f;
        if (p > last)
            p = last;
        index[k] = static_cast<int32_t>(p);
    }
    // Averages the samples from the first index up to, but not including, the second. Two cursors
    // on the same sample give 0 rather than a division by zero.
    auto mean = [this](int32_t from, int32_t to) {
        if (to <= from)
            return 0.0;
        double sum = 0.0;
        for (int32_t i = from; i < to; ++i)
            sum += m_display_channel->GetDisplayValue(i);
        return sum / (to - from);
    };
    // The display holds the current units; a slope of 0 leaves no base value to
    // recover, and 0 keeps the field a number.
    auto base = [this](double value) { return m_slope != 0.0 ? (value - m_offset) / m_slope : 0.0; };
    // The samples are already in present units, so the base value is worked back: with slope 2 and
    // offset 10, a mean of 50 is shown as 20 in base units and 50 in units.
    const double left = mean(index[0], index[1]);
    const double right = mean(index[2], index[3]);
    m_left_volts->SetValue(base(left));
    // All four fields are overwritten, so a value typed before a cursor is moved is lost and has
    // to be entered again.
    m_left_units->SetValue(left);
    m_right_volts->SetValue(base(right));
    m_right_units->SetValue(right);
}

bool CAdvancedUnitsConversionDialog::TwoPointLine(double x1, double y1, double x2, double y2, double& slope,
                                                  double& offset)
{
    // Equal base values would make a vertical line, which has no slope.
    if (x1 == x2 || std::isnan(x1) || std::isnan(x2))
        return false;
    const double s = (y2 - y1) / (x2 - x1);
    const double o = y1 - s * x1;
    // Catches values that are no number in y1 or y2, and base values so close together that the
    // division overflows. The outputs are assigned only after this test, so a caller's values
    // survive a failure.
    if (!std::isfinite(s) || !std::isfinite(o))
        return false;
    slope = s;
    offset = o;
    return true;
}

// The points are (base value, value in units). If base 20 is to read 60 and base 45 is to read
// 135, the slope is 75 / 25 = 3 and the offset 60 - 3 x 20 = 0.
void CAdvancedUnitsConversionDialog::GetSettings(CChannelUnitsSettings& record)
{
    const double x1 = m_left_volts->GetValue();
    const double x2 = m_right_volts->GetValue();
    const double y1 = m_left_units->GetValue();
    const double y2 = m_right_units->GetValue();
    // Start from the present calibration, so that two points which give no line leave it in force.
    // The unit name is still passed on in that case.
    m_new_slope = m_slope;
    m_new_offset = m_offset;
    double slope = 0.0, offset = 0.0;
    // A slope of 0 would make every sample one value and lose the recording;
    // OK refuses it, and the current calibration stays.
    if (TwoPointLine(x1, y1, x2, y2, slope, offset) && slope != 0.0)
    {
        m_new_slope = slope;
        m_new_offset = offset;
    }
    // The record's old range and calibration are noted before RescaleRange changes the record.
    // m_slope and m_offset may be replaced only here, after the fallback above has used them.
    m_ymax = record.GetTop();
    m_ymin = record.GetBottom();
    m_slope = record.GetSlope();
    m_offset = record.GetOffset();
    record.RescaleRange(m_new_slope, m_new_offset, m_unit_name_text->GetValue());
}

// wxDialog calls this when OK is pressed; returning false keeps the dialog open with the entries
// intact.
bool CAdvancedUnitsConversionDialog::TransferDataFromWindow()
{
    if (m_region_required && !m_has_region && !IsAllBlocksChecked())
    {
        wxMessageBox(_("No region is selected, so there is no block to apply the units to.\n"
                       "Place the two cursors on the recorded data before opening this dialog, "
                       "or tick \"Apply units to all blocks\"."),
                     GetTitle(), wxOK | wxICON_ERROR, this);
        return false;
    }
    double slope = 0.0, offset = 0.0;
    // Only a valid line with slope 0 is refused, such as 20 to 60 and 45 to 60. When the two base
    // values are equal TwoPointLine returns false, and OK goes through with the calibration
    // unchanged.
    if (TwoPointLine(m_left_volts->GetValue(), m_left_units->GetValue(), m_right_volts->GetValue(),
                     m_right_units->GetValue(), slope, offset) &&
        slope == 0.0)
    {
        wxMessageBox(_("The two values in the new units are equal: every sample would become the same value and "
                       "the recorded data could not be recovered.\nEnter two different values."),
                     GetTitle(), wxOK | wxICON_ERROR, this);
        return false;
    }
    return wxDialog::TransferDataFromWindow();
}

bool CAdvancedUnitsConversionDialog::IsAllBlocksChecked() const
{
    return m_all_blocks_check->GetValue();
}

bool CAdvancedUnitsConversionDialog::IsNextBlockChecked() const
{
    return m_next_block_check->GetValue();
}

void CAdvancedUnitsConversionDialog::OnUnitsOff(wxCommandEvent&)
{
    // The points (0, 0) and (1, 1) give slope 1 and offset 0, so units equal base values. Only the
    // fields change here; the record is not touched until GetSettings, and moving a cursor
    // afterwards replaces these numbers but not the name.
    m_left_volts->SetValue(0.0);
    m_left_units->SetValue(0.0);
    m_right_volts->SetValue(1.0);
    m_right_units->SetValue(1.0);
    // Back to the channel's own units: their name where the channel knows it.
    m_unit_name_text->ChangeValue(m_base_units.empty() ? _("Volts") : m_base_units);
}

void CAdvancedUnitsConversionDialog::OnCursorsMoved(wxCommandEvent&)
{
    if (!m_display_channel)
        return;
    int mode = 0, points = 0;
    std::vector<float> positions;
    // The chart holds the positions while the user drags, so they are fetched anew on each move.
    // Only the positions are used; with fewer than four of them UpdateCursorMeans leaves the
    // fields as they are.
    m_chart->GetCursorSettings(mode, positions, points);
    m_cursors = positions;
    UpdateCursorMeans();
}
