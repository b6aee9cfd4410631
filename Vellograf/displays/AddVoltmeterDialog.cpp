/*
 * Builds the meter form and carries one entry through it: SetSettings copies the entry into the
 * controls, the user edits them, and GetSettings writes them back into the same copy, m_entry.
 * Choice positions double as stored codes for the calculation and the display kind, while channels
 * carry their number as client data. ShowLimits keeps the row of limit fields visible only for the
 * display kind that uses it, and runs after building, after filling and after each change of that
 * choice. Create must have succeeded before settings are exchanged, since the controls exist only
 * from then on.
 */
#include "displays/AddVoltmeterDialog.h"

#include "analysis/MeasurementLists.h"
#include "shared/DialogScale.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cmath>

wxIMPLEMENT_DYNAMIC_CLASS(CAddVoltmeterDialog, wxDialog);

wxBEGIN_EVENT_TABLE(CAddVoltmeterDialog, wxDialog)
    EVT_CHOICE(CAddVoltmeterDialog::ID_DISPLAY, CAddVoltmeterDialog::OnDisplayChoice)
wxEND_EVENT_TABLE()

namespace
{
// The limit fields' range; a new entry's float limits show at its ends.
constexpr double LIMIT_LOW = -1000000.0;
constexpr double LIMIT_HIGH = 100000.0;
}   // namespace

CAddVoltmeterDialog::CAddVoltmeterDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                                         const wxSize& size, long style)
{
    Create(parent, id, title, pos, size, style);
}

bool CAddVoltmeterDialog::Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                                 const wxSize& size, long style)
{
    // Keeps command events of the controls from travelling on to the parent window's handlers.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, title, pos, ScaledDialogSize(size), style, wxT("dialog")))
        return false;
    CreateControls();
    // Fits the dialog to its contents and makes that its minimum size. The limits row is hidden at
    // this point, so ShowLimits may have to enlarge the window later.
    GetSizer()->SetSizeHints(this);
    Centre();
    return true;
}

void CAddVoltmeterDialog::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    top->Add(grid, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    grid->Add(new wxStaticText(this, wxID_STATIC, _("Channel")), 0, wxALIGN_CENTER | wxALL, 5);
    m_channel_choice = new wxChoice(this, ID_CHANNEL);
    grid->Add(m_channel_choice, 0, wxALIGN_CENTER | wxALL, 5);

    grid->Add(new wxStaticText(this, wxID_STATIC, _("Calculation")), 0, wxALIGN_CENTER | wxALL, 5);
    wxArrayString calculations;
    // The position in this list is what m_meter_function stores, so the order of the names decides
    // what a saved entry means.
    for (const wxString& name : CMeasurementLists::ChartFunctions())
        calculations.Add(name);
    m_calculation_choice = new wxChoice(this, ID_CALCULATION, wxDefaultPosition, wxDefaultSize, calculations);
    m_calculation_choice->SetSelection(0);
    grid->Add(m_calculation_choice, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    grid->Add(new wxStaticText(this, wxID_STATIC, _("Display")), 0, wxALIGN_CENTER | wxALL, 5);
    wxArrayString kinds;
    // The order is the stored m_meter_alarm_mode; the entry with limits must stay at position 3 to
    // match DISPLAY_NUMBER_WITH_LIMITS.
    kinds.Add(_("Number"));
    kinds.Add(_("BGYR Color Bar"));
    kinds.Add(_("Ch Color Bar"));
    kinds.Add(_("Number with Limits"));
    m_display_choice = new wxChoice(this, ID_DISPLAY, wxDefaultPosition, wxDefaultSize, kinds);
    m_display_choice->SetSelection(0);
    grid->Add(m_display_choice, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    auto* average = new wxBoxSizer(wxHORIZONTAL);
    top->Add(average, 0, wxALIGN_CENTER_HORIZONTAL, 0);
    average->Add(new wxStaticText(this, wxID_STATIC, _("During Recording Average")), 0,
                 wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_average_ctrl = new wxSpinCtrl(this, ID_AVERAGE, wxT("0"), wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0, 10000, 0);
    average->Add(m_average_ctrl, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    average->Add(new wxStaticText(this, wxID_STATIC, _("seconds")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    m_limits_row = new wxBoxSizer(wxHORIZONTAL);
    top->Add(m_limits_row, 0, wxALIGN_CENTER_HORIZONTAL, 0);
    m_lower_limit_ctrl = new wxSpinCtrlDouble(this, ID_LOWER_LIMIT, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                              wxSP_ARROW_KEYS, LIMIT_LOW, LIMIT_HIGH, -100000.0, 0.001);
    m_limits_row->Add(m_lower_limit_ctrl, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_limits_row->Add(new wxStaticText(this, wxID_STATIC, _("<= Valid Value <=")), 0, wxALIGN_CENTER_VERTICAL | wxALL,
                      5);
    m_upper_limit_ctrl = new wxSpinCtrlDouble(this, ID_UPPER_LIMIT, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                              wxSP_ARROW_KEYS, LIMIT_LOW, LIMIT_HIGH, 100000.0, 0.001);
    m_limits_row->Add(m_upper_limit_ctrl, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // The casts give the braced list a single element type, which it needs because the controls
    // are of different classes.
    for (wxWindow* number : {static_cast<wxWindow*>(m_average_ctrl), static_cast<wxWindow*>(m_lower_limit_ctrl),
                             static_cast<wxWindow*>(m_upper_limit_ctrl)})
        SetFieldWidth(number, 80);

    auto* buttons = new wxStdDialogButtonSizer;
    buttons->AddButton(new wxButton(this, wxID_OK, _("&OK")));
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel")));
    buttons->Realize();
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    // The first display kind is selected, so this hides the limits row before Create fits the
    // window.
    ShowLimits();
}

void CAddVoltmeterDialog::SetSettings(Dspl_Channel_info entry, const std::map<int, wxString>& titles)
{
    m_entry = entry;
    const int calculation = m_entry.m_meter_function;
    // A stored code outside the list, such as -1, selects the first calculation instead of an
    // invalid position; the display kind below is treated alike.
    m_calculation_choice->SetSelection(
        calculation >= 0 && calculation < static_cast<int>(m_calculation_choice->GetCount()) ? calculation : 0);
    const int kind = m_entry.m_meter_alarm_mode;
    m_display_choice->SetSelection(kind >= 0 && kind < static_cast<int>(m_display_choice->GetCount()) ? kind : 0);
    m_average_ctrl->SetValue(m_entry.m_meter_window);

    m_channel_choice->Clear();
    int selected = -1;
    for (const auto& [number, title] : titles)
    {
        // List positions and channel numbers differ, so the number travels as pointer-sized client
        // data, never dereferenced. Channels 2 and 7 stand at positions 0 and 1; an entry for
        // channel 7 selects position 1.
        const int index = m_channel_choice->Append(title, reinterpret_cast<void*>(static_cast<intptr_t>(number)));
        if (number == m_entry.m_channel && selected < 0)
            selected = index;
    }
    // A channel that is no longer in the map falls back to the first one. With an empty map the
    // selection stays -1, which GetSettings reads as no channel.
    if (selected < 0 && m_channel_choice->GetCount() > 0)
        selected = 0;
    m_channel_choice->SetSelection(selected);

    // The fields hold the float limits within their own range; a limit that is no
    // number (from a settings file) shows as the open end a new entry's does.
    auto held = [](float limit, double open) {
        // NaN is tested first because clamping would pass it through. A limit of 5000000 shows as
        // 100000, and one of -5 stays as it is.
        return std::isnan(limit) ? open : std::clamp(static_cast<double>(limit), LIMIT_LOW, LIMIT_HIGH);
    };
    m_upper_limit_ctrl->SetValue(held(m_entry.m_high_limit, LIMIT_HIGH));
    m_lower_limit_ctrl->SetValue(held(m_entry.m_low_limit, LIMIT_LOW));
    // Setting a selection from code raises no choice event, so the row is brought into line here.
    ShowLimits();
}

// Returns a reference to the dialog's own entry, so the caller must copy it while the dialog
// exists. Fields without a control keep the values SetSettings received.
Dspl_Channel_info& CAddVoltmeterDialog::GetSettings(wxString& title)
{
    // No selection is -1, which becomes the first calculation.
    m_entry.m_meter_function = std::max(0, m_calculation_choice->GetSelection());
    m_entry.m_meter_window = m_average_ctrl->GetValue();
    const int channel = m_channel_choice->GetSelection();
    if (channel != wxNOT_FOUND)
    {
        // Reverses the cast made in SetSettings to recover the channel number from the chosen
        // item.
        m_entry.m_channel =
            static_cast<int32_t>(reinterpret_cast<intptr_t>(m_channel_choice->GetClientData(static_cast<unsigned>(channel))));
        title = m_channel_choice->GetString(static_cast<unsigned>(channel));
    }
    else
    {
        // Nothing to choose from: the meter names no channel rather than one
        // that is not there.
        m_entry.m_channel = -1;
        title.clear();
    }
    m_entry.m_meter_alarm_mode = std::max(0, m_display_choice->GetSelection());
    // The limits are read whether or not their row is visible, and come back within the range of
    // the fields.
    m_entry.m_high_limit = static_cast<float>(m_upper_limit_ctrl->GetValue());
    m_entry.m_low_limit = static_cast<float>(m_lower_limit_ctrl->GetValue());
    return m_entry;
}

void CAddVoltmeterDialog::ShowLimits()
{
    // Hidden items do not count towards the sizer's minimum, so the row is switched before that
    // size is measured.
    GetSizer()->Show(m_limits_row, m_display_choice->GetSelection() == DISPLAY_NUMBER_WITH_LIMITS, true);
    // A dialog fitted without the row grows to take it in; the sizer would
    // otherwise squeeze the buttons to nothing under it. It never shrinks here.
    const wxSize need = GetSizer()->GetMinSize();
    const wxSize have = GetClientSize();
    // Each direction grows separately: a need of 320 by 260 against 350 by 200 gives 350 by 260.
    if (IsShown() && (need.x > have.x || need.y > have.y))
        SetClientSize(wxSize(std::max(need.x, have.x), std::max(need.y, have.y)));
    // Showing or hiding the row moves nothing by itself; the controls are placed again here, even
    // when the window keeps its size.
    Layout();
}

void CAddVoltmeterDialog::OnDisplayChoice(wxCommandEvent&)
{
    ShowLimits();
}
