/*
 * Edits a linear conversion, units = slope * raw + offset, that the user can give as two points,
 * as slope and offset, or as an offset alone. The members hold the accepted state in all three
 * forms at once, and the same text fields are relabelled for the chosen mode. UpdateControls
 * writes members to fields, ReadEntries turns fields into a new set of values, and
 * ComputeConversion stores that set. On a mode change the old mode's fields are therefore stored
 * before the new mode's are written. The settings object is only read here, for the starting
 * values and the hardware units.
 */
#include "channelfunctions/SimpleUnitsDlg.h"

#include "channelfunctions/AdvancedUnitsConversionDialog.h"
#include "shared/SetupDialogBase.h"
#include "channelfunctions/UnitsDialogRows.h"
#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayChannel.h"
#include "shared/AppResources.h"
#include "shared/DialogScale.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>

wxIMPLEMENT_DYNAMIC_CLASS(CSimpleUnitsDlg, wxDialog);

wxBEGIN_EVENT_TABLE(CSimpleUnitsDlg, wxDialog)
    EVT_COMBOBOX(CSimpleUnitsDlg::ID_MODE, CSimpleUnitsDlg::OnModeSelected)
    EVT_BUTTON(CSimpleUnitsDlg::ID_UNITS_OFF, CSimpleUnitsDlg::OnUnitsOff)
wxEND_EVENT_TABLE()

namespace
{
// Six decimals in each number field: a third shows as 0.333333, and that text is what gets parsed
// again.
wxString Fixed(double value)
{
    return wxString::Format("%f", value);
}

// Two points closer than one part in ten thousand of the first do not define
// a conversion.
bool PointsApart(double raw1, double raw2, double units1, double units2)
{
    // From 2.0 to 2.0001 gives 0.5, too close; from 2.0 to 2.001 gives 5, far enough. If the first
    // value is 0, a different second one gives infinity and counts as apart, while two zeros give
    // NaN, which fails the comparison and counts as equal.
    const float rawPart = static_cast<float>((raw2 - raw1) * 10000.0 / raw1);
    const float unitsPart = static_cast<float>((units2 - units1) * 10000.0 / units1);
    // A difference on one axis is enough. Two points with equal raw values but different units
    // pass here, which is why ReadEntries has further checks after this one.
    return std::fabs(rawPart) > 1.0f || std::fabs(unitsPart) > 1.0f;
}
} // namespace

// Sets the values only; Create must follow before anything touches the controls, whose pointers
// are used without a null check.
CSimpleUnitsDlg::CSimpleUnitsDlg()
{
    Init();
}

CSimpleUnitsDlg::CSimpleUnitsDlg(wxWindow* parent, CChannelUnitsSettings* units, wxWindowID id,
                                 const wxString& caption, const wxPoint& pos, const wxSize& size, long style)
{
    // The order matters: Init clears the settings pointer, so it comes before the assignment, and
    // InitValues comes before Create, because building the controls already displays the values.
    Init();
    m_units_settings = units;
    InitValues();
    Create(parent, id, caption, pos, size, style);
}

CSimpleUnitsDlg::CSimpleUnitsDlg(wxWindow* parent, CDisplayChannel* channel, int cursorStart, int cursorEnd,
                                 wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                                 long style)
{
    Init();
    m_display_channel = channel;
    // A null channel leaves the settings null as well; InitValues then returns at once and the
    // defaults of Init stand.
    m_units_settings = channel ? channel->GetSettings() : nullptr;
    // Must be set before Create: CreateControls decides by the cursors whether the check boxes can
    // be changed.
    m_cursor_start = cursorStart;
    m_cursor_end = cursorEnd;
    InitValues();
    Create(parent, id, caption, pos, size, style);
}

// Starts from the identity conversion, with the points 0 to 0 and 1 to 1 lying on it.
void CSimpleUnitsDlg::Init()
{
    m_mode = MODE_TWO_POINTS;
    m_raw_value1 = 0.0;
    m_raw_value2 = 1.0;
    m_units_value1 = 0.0;
    m_units_value2 = 1.0;
    m_slope = 1.0;
    m_offset = 0.0;
    m_units_name = _("Volts");
    m_display_channel = nullptr;
    m_units_settings = nullptr;
    // A negative position means that there is no region.
    m_cursor_start = m_cursor_end = -1;
}

// Takes slope, offset and name from the settings and derives two points on that line, from the
// cursors if both are set and otherwise from raw 0 and 1.
void CSimpleUnitsDlg::InitValues()
{
    if (!m_units_settings)
        return;
    m_slope = m_units_settings->GetSlope();
    m_offset = m_units_settings->GetOffset();
    m_units_name = m_units_settings->GetUnits();
    if (m_display_channel && m_cursor_start >= 0 && m_cursor_end >= 0)
    {
        m_units_value1 = m_display_channel->GetDisplayValue(m_cursor_start);
        m_units_value2 = m_display_channel->GetDisplayValue(m_cursor_end);
        // A slope of 0 leaves no raw value to recover; 0 keeps the field a number.
        auto raw = [this](double units) { return m_slope != 0.0 ? (units - m_offset) / m_slope : 0.0; };
        // Works back from the displayed value: with slope 2 and offset 1, a displayed 5 comes from
        // raw 2.
        m_raw_value1 = raw(m_units_value1);
        m_raw_value2 = raw(m_units_value2);
        return;
    }
    // With slope 2 and offset 1 the points become 0 to 1 and 1 to 3.
    m_units_value1 = m_offset;
    m_units_value2 = m_offset + m_slope;
    m_raw_value1 = 0.0;
    m_raw_value2 = 1.0;
}

bool CSimpleUnitsDlg::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                             const wxSize& size, long style)
{
    return CSetupDialogBase::CreateDialogWindow(*this, parent, id, caption, pos, ScaledDialogSize(size), style,
                                                [this] { CreateControls(); });
}

void CSimpleUnitsDlg::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    // The order has to match the MODE_ constants, because the selected index is used directly as
    // the mode.
    const wxString modes[] = {_("2 point calibration"), _("slope and offset"), _("offset only")};
    m_mode_combo = new wxComboBox(this, ID_MODE, modes[0], wxDefaultPosition, wxDefaultSize, 3, modes,
                                  wxCB_READONLY);
    top->Add(m_mode_combo, 0, wxALL, 5);
    m_new_data_check = new wxCheckBox(this, ID_NEW_DATA, _("Apply units to new data"));
    m_new_data_check->SetValue(true);
    top->Add(m_new_data_check, 0, wxALL, 5);
    m_all_blocks_check = new wxCheckBox(this, ID_ALL_BLOCKS, _("Apply units to all blocks"));
    m_all_blocks_check->SetValue(false);
    top->Add(m_all_blocks_check, 0, wxALL, 5);

    const int field = ScaledPixels(80);
    // Builds one "raw => units" line and stores the new controls through the reference parameters.
    // The sizer is returned so that the second line can later be hidden as a whole.
    auto row = [&](int labelId, int rawId, int unitsId, wxStaticText*& label, wxTextCtrl*& raw,
                   wxTextCtrl*& units) {
        auto* sizer = new wxBoxSizer(wxHORIZONTAL);
        top->Add(sizer, 0, wxGROW | wxALL, 5);
        label = new wxStaticText(this, labelId, _("Value at Cursor"), wxDefaultPosition, wxDefaultSize,
                                 wxALIGN_RIGHT);
        sizer->Add(label, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        raw = new wxTextCtrl(this, rawId, wxS("0.0000"), wxDefaultPosition, wxSize(field, -1));
        // The raw values are shown with six decimals: the field holds such a text whole.
        raw->SetMinSize(wxSize(std::max(field, raw->GetSizeFromTextSize(raw->GetTextExtent(wxS("-0000.000000")).x).x),
                               -1));
        sizer->Add(raw, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        sizer->Add(new wxStaticText(this, wxID_STATIC, wxS("=>")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        units = new wxTextCtrl(this, unitsId, wxS("0.0000"));
        sizer->Add(units, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        return sizer;
    };
    row(ID_LABEL1, ID_RAW1, ID_UNITS1, m_label1, m_raw_text1, m_units_text1);
    m_row2 = row(ID_LABEL2, ID_RAW2, ID_UNITS2, m_label2, m_raw_text2, m_units_text2);

    m_name_text = AddUnitNameRow(this, top, ID_NAME_LABEL, ID_NAME, wxALL);

    m_warning = new wxStaticText(this, ID_WARNING, _("Warning!!! No blocks selected. Units will apply to All Blocks"));
    top->Add(m_warning, 0, wxGROW | wxALL, 5);

    AddUnitsOffRow(this, top, ID_UNITS_OFF);

    m_mode_combo->SetSelection(MODE_TWO_POINTS);
    if (m_cursor_start < 0 || m_cursor_end < 0)
    {
        // Without a region the units can only go to every block and the next recording.
        for (wxCheckBox* check : {m_new_data_check, m_all_blocks_check})
        {
            check->SetValue(true);
            check->Disable();
        }
    }
    else
        m_warning->SetLabel(wxEmptyString);
    // Comes last, since it writes to nearly all of the controls made above.
    UpdateControls();
}

// Shows the members in the form of the selected mode. It overwrites the fields, so entries not yet
// stored by ComputeConversion are lost.
void CSimpleUnitsDlg::UpdateControls()
{
    m_mode = m_mode_combo->GetSelection();
    // Everything the mode shown before may have hidden is brought back first; each case then hides
    // what it does not need.
    m_label1->Show();
    m_label2->Show();
    m_units_text2->Show();
    // Showing the row recursively also shows its raw field, which the slope and offset case has to
    // hide again.
    GetSizer()->Show(m_row2, true, true);
    switch (m_mode)
    {
    case MODE_TWO_POINTS:
    {
        m_raw_text1->Show();
        m_raw_text2->Show();
        m_label1->SetLabel(_("Value at Cursor") + wxS(" 1:"));
        m_label2->SetLabel(_("Value at Cursor") + wxS(" 2:"));
        // ChangeValue sends no text event, where SetValue would.
        m_raw_text1->ChangeValue(Fixed(m_raw_value1));
        m_raw_text2->ChangeValue(Fixed(m_raw_value2));
        // The units values follow from the raw values as shown, six decimals.
        AppResources::ParseUserNumber(m_raw_text1->GetValue(), m_raw_value1);
        AppResources::ParseUserNumber(m_raw_text2->GetValue(), m_raw_value2);
        // A raw value of 0.3333333 is shown, and from here on kept, as 0.333333; with slope 2 and
        // offset 1 its units value is 1.666666.
        m_units_value1 = m_slope * m_raw_value1 + m_offset;
        m_units_value2 = m_slope * m_raw_value2 + m_offset;
        m_units_text1->ChangeValue(Fixed(m_units_value1));
        m_units_text2->ChangeValue(Fixed(m_units_value2));
        break;
    }
    // The two units fields serve as entry fields for slope and offset, so only the raw fields
    // disappear.
    case MODE_SLOPE_OFFSET:
        m_raw_text1->Hide();
        m_raw_text2->Hide();
        m_label1->SetLabel(_("Slope"));
        m_label2->SetLabel(_("Offset"));
        m_units_text1->ChangeValue(Fixed(m_slope));
        m_units_text2->ChangeValue(Fixed(m_offset));
        break;
    case MODE_OFFSET_ONLY:
        m_raw_text1->Hide();
        m_label1->SetLabel(_("Mean Value between Cursor"));
    {
        // The field holds what the conversion subtracts (0, not -0, for none).
        const double subtracted = -m_offset;
        // The sign is turned for display: an offset of -2.5 appears as 2.5, and ReadEntries turns
        // it back.
        m_units_text1->ChangeValue(Fixed(subtracted == 0.0 ? 0.0 : subtracted));
        GetSizer()->Show(m_row2, false, true);
        break;
    }
    default: break;
    }
    // The name comes from the member, so a typed name survives a mode change only because
    // ComputeConversion has stored it before.
    m_name_text->ChangeValue(m_units_name);
    Layout();
}

// Works out the values that the fields of the current mode stand for, without changing the dialog.
// With `problem` given it is strict: the first bad entry sets the message and returns false. With
// null it is lenient: what cannot be used keeps its value from `from`, and the result is true in
// every case.
bool CSimpleUnitsDlg::ReadEntries(const Values& from, Values& to, wxString* problem) const
{
    to = from;
    // Changes `value` only if the text parses. For "abc" the strict form reports the text and
    // returns false, while the lenient form keeps the old number and lets the reading go on.
    auto read = [problem](wxTextCtrl* text, double& value, const wxString& what) {
        double parsed = value;
        if (AppResources::ParseUserNumber(text->GetValue(), parsed))
        {
            value = parsed;
            return true;
        }
        if (problem)
            *problem = wxString::Format(_("%s is not a number: \"%s\"."), what, text->GetValue());
        return problem == nullptr;
    };
    switch (m_mode)
    {
    case MODE_TWO_POINTS:
    {
        if (!read(m_raw_text1, to.raw1, _("The first raw value")) ||
            !read(m_raw_text2, to.raw2, _("The second raw value")) ||
            !read(m_units_text1, to.units1, _("The first units value")) ||
            !read(m_units_text2, to.units2, _("The second units value")))
            return false;
        // Unchanged points keep the conversion as it is.
        if (to.raw1 == from.raw1 && to.raw2 == from.raw2 && to.units1 == from.units1 && to.units2 == from.units2)
            return true;
        wxString why;
        // Calculated in local copies, so a refused pair of points does not alter the conversion in
        // `to`.
        double slope = to.slope, offset = to.offset;
        if (!PointsApart(to.raw1, to.raw2, to.units1, to.units2))
            why = _("The two points are equal: they give no conversion.\nEnter two different raw values and two "
                    "different units values.");
        else if (!CAdvancedUnitsConversionDialog::TwoPointLine(to.raw1, to.units1, to.raw2, to.units2, slope,
                                                               offset))
            why = _("The two raw values are equal: they give no conversion.\nEnter two different raw values.");
        else if (slope == 0.0)
            why = _("The two units values are equal: every sample would become the same value and the recorded "
                    "data could not be recovered.\nEnter two different units values.");
        if (!why.empty())
        {
            if (problem)
                *problem = why;
            // In the lenient form the entered points stay in `to`, but slope and offset remain the
            // old ones.
            return problem == nullptr;
        }
        // The points 1 to 10 and 3 to 20 give slope 5 and offset 5.
        to.slope = slope;
        to.offset = offset;
        return true;
    }
    case MODE_SLOPE_OFFSET:
    {
        // Read into a local copy: a slope of 0 must not reach `to`, because InitValues and the
        // two-point form need a line that can be inverted. The lenient form drops the 0 but still
        // takes the offset.
        double slope = to.slope;
        if (!read(m_units_text1, slope, _("The slope")) || !read(m_units_text2, to.offset, _("The offset")))
            return false;
        if (slope == 0.0)
        {
            if (problem)
            {
                *problem = _("A slope of 0 would make every sample the same value and the recorded data could "
                             "not be recovered.\nEnter a slope other than 0.");
                return false;
            }
        }
        else
            to.slope = slope;
        break;
    }
    case MODE_OFFSET_ONLY:
    {
        // The field shows the negated offset, so the fallback for an unreadable text is negated
        // too. An entry of 2.5 becomes offset -2.5.
        double shown = -to.offset;
        if (!read(m_units_text1, shown, _("The offset")))
            return false;
        to.offset = -shown;
        break;
    }
    default: return true;
    }
    // Reached by the two modes without points. The raw values stay and the units values move onto
    // the new line, so that switching to two points shows the same conversion.
    if (to.slope != from.slope || to.offset != from.offset)
    {
        to.units1 = to.slope * to.raw1 + to.offset;
        to.units2 = to.slope * to.raw2 + to.offset;
    }
    return true;
}

// Stores the entries leniently and keeps the state before them in m_previous. The return value can
// be ignored, because ReadEntries without a `problem` always gives true.
void CSimpleUnitsDlg::ComputeConversion()
{
    m_previous = {m_raw_value1, m_raw_value2, m_units_value1, m_units_value2, m_slope, m_offset};
    Values next;
    ReadEntries(m_previous, next, nullptr);
    m_raw_value1 = next.raw1;
    m_raw_value2 = next.raw2;
    m_units_value1 = next.units1;
    m_units_value2 = next.units2;
    m_slope = next.slope;
    m_offset = next.offset;
    m_units_name = m_name_text->GetValue();
}

// Runs the strict check and reports the first problem. Returning false keeps the dialog open after
// OK. Nothing is stored here: the checked values are dropped, and ComputeConversion is what takes
// them over.
bool CSimpleUnitsDlg::TransferDataFromWindow()
{
    const Values current{m_raw_value1, m_raw_value2, m_units_value1, m_units_value2, m_slope, m_offset};
    Values next;
    wxString problem;
    if (!ReadEntries(current, next, &problem))
    {
        wxMessageBox(problem, GetTitle(), wxOK | wxICON_ERROR, this);
        return false;
    }
    return wxDialog::TransferDataFromWindow();
}

bool CSimpleUnitsDlg::IsAllBlocksChecked() const
{
    return m_all_blocks_check->GetValue();
}

bool CSimpleUnitsDlg::IsNewDataChecked() const
{
    return m_new_data_check->GetValue();
}

// The combo box already has the new selection, but m_mode still names the old mode until
// UpdateControls reads it. ReadEntries therefore interprets the fields by the labels they had when
// the user typed.
void CSimpleUnitsDlg::OnModeSelected(wxCommandEvent&)
{
    // The entries of the mode that was shown are taken over first.
    ComputeConversion();
    UpdateControls();
}

// Returns to the identity conversion in the members and shows it in the current mode. Entries
// typed but not stored are discarded, and the settings object is not written.
void CSimpleUnitsDlg::OnUnitsOff(wxCommandEvent&)
{
    m_slope = 1.0;
    m_offset = 0.0;
    m_raw_value1 = m_units_value1 = 0.0;
    m_raw_value2 = m_units_value2 = 1.0;
    // Leading blanks are removed, so " mV" becomes "mV" and a name of blanks alone falls back to
    // the default below.
    const wxString base = m_units_settings ? m_units_settings->GetHardwareUnits().Strip(wxString::leading) : wxString();
    m_units_name = base.empty() ? _("Volts") : base;
    UpdateControls();
}
