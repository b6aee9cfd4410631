// The Wait step panel.
#include "macros/MacroWaitPanel.h"

#include "macros/MacroNumbers.h"
#include "macros/MacroObject.h"
#include "macros/MacroPanelControls.h"

#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace
{
// Edits one Wait step: its kind, a whole number and two durations. The kind decides which fields
// are visible and what they mean; the second time is the upper limit of a random wait, or the
// timeout when waiting for an event or a parameter. UpdateControls applies this after each change
// of kind, and SetValueRange gives the number field the limits that go with it. GetSettings stores
// all the fields whatever the kind, with the durations as numbers.
constexpr int EVENT_NUMBER_MIN = 1;
constexpr int EVENT_NUMBER_MAX = 10000;

// Relies on the four parameter kinds being consecutive, 3 to 6; the enum names just the first and
// the last.
bool IsParameterWait(int kind)
{
    return kind >= CMacroWaitPanel::WAIT_PARAMETER1 && kind <= CMacroWaitPanel::WAIT_PARAMETER4;
}
}   // namespace

VGF_IMPLEMENT_MACRO_STEP_PANEL(CMacroWaitPanel, true)

wxBEGIN_EVENT_TABLE(CMacroWaitPanel, wxPanel)
    EVT_CHOICE(CMacroWaitPanel::ID_KIND, CMacroWaitPanel::OnChoiceSelected)
wxEND_EVENT_TABLE()

void CMacroWaitPanel::Init()
{
    m_kind_choice = nullptr;
    m_value_spin = nullptr;
    m_first_time = nullptr;
    m_middle_label = nullptr;
    m_second_time = nullptr;
}

void CMacroWaitPanel::CreateControls()
{
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    const int flags = wxALIGN_CENTER_VERTICAL | wxALL;
    // The order must match EWaitKind, since the selected index is used and stored as the kind.
    const wxString kinds[WAIT_KIND_COUNT] = {_("Wait for"),
                                             _("Wait between"),
                                             _("Wait for Event"),
                                             _("Wait until Parameter1 equals"),
                                             _("Wait until Parameter2 equals"),
                                             _("Wait until Parameter3 equals"),
                                             _("Wait until Parameter4 equals"),
                                             _("Wait until Recording")};
    m_kind_choice = new wxChoice(this, ID_KIND, wxDefaultPosition, wxDefaultSize, WAIT_KIND_COUNT, kinds);
    m_kind_choice->SetSelection(WAIT_FOR);
    top->Add(m_kind_choice, 0, flags, 5);
    // Made with the widest range, so that it is wide enough for "-100000"
    // beside its arrows whatever range the kind gives it afterwards.
    m_value_spin = NewMacroSpin(this, ID_VALUE, MACRO_PARAMETER_VALUE_MIN, MACRO_PARAMETER_VALUE_MAX, 1);
    // The limits for the initial kind, "Wait for", which is not a parameter wait.
    m_value_spin->SetRange(EVENT_NUMBER_MIN, EVENT_NUMBER_MAX);
    m_value_spin->SetName(wxT("wxSpinCtrl"));
    top->Add(m_value_spin, 0, flags, 5);
    m_first_time = new wxTextCtrl(this, ID_FIRST_TIME, wxT("100 ") + wxString(_("ms")));
    top->Add(m_first_time, 0, flags, 5);
    m_middle_label = new wxStaticText(this, ID_MIDDLE_LABEL, _("and"));
    top->Add(m_middle_label, 0, flags, 5);
    m_second_time = new wxTextCtrl(this, ID_SECOND_TIME, wxT("1 ") + wxString(_("s")));
    top->Add(m_second_time, 0, flags, 5);
    SetSizer(top);
    // Leaves the kind and the first time visible, as fits the initial selection.
    UpdateControls();
}

void CMacroWaitPanel::SetValueRange(int kind)
{
    if (IsParameterWait(kind))
        m_value_spin->SetRange(MACRO_PARAMETER_VALUE_MIN, MACRO_PARAMETER_VALUE_MAX);
    else
        m_value_spin->SetRange(EVENT_NUMBER_MIN, EVENT_NUMBER_MAX);
}

void CMacroWaitPanel::UpdateControls()
{
    const int kind = m_kind_choice->GetSelection();
    SetValueRange(kind);
    // Starts from the layout of a plain "Wait for"; the branches below change just what differs
    // for their kind.
    m_first_time->Show();
    m_middle_label->Hide();
    m_second_time->Hide();
    m_value_spin->Hide();
    if (kind == WAIT_BETWEEN)
    {
        // The label is shared with the timeout layout, so its text has to be set again each time
        // and not merely shown.
        m_middle_label->SetLabel(_("and"));
        m_middle_label->Show();
        m_second_time->Show();
    }
    else if (kind == WAIT_FOR_EVENT || IsParameterWait(kind))
    {
        m_first_time->Hide();
        m_value_spin->Show();
        m_middle_label->SetLabel(_("Timeout ="));
        m_middle_label->Show();
        m_second_time->Show();
    }
    else if (kind == WAIT_RECORDING)
        m_first_time->Hide();
    Layout();
}

void CMacroWaitPanel::OnChoiceSelected(wxCommandEvent&)
{
    UpdateControls();
}

void CMacroWaitPanel::SetSettings(const CMacroObject& step)
{
    // A kind that names no entry (a damaged file) shows as "Wait for" rather
    // than as no choice at all, which would be stored as -1.
    const int32_t kind = step.m_intParams.empty() ? WAIT_FOR : MacroIndexOrZero(step.m_intParams[0], WAIT_KIND_COUNT);
    m_kind_choice->SetSelection(kind);
    // The range first: the field clamps a value into the range it has.
    SetValueRange(kind);
    // A step with just one integer leaves the number field's value alone.
    if (step.m_intParams.size() >= 2)
        m_value_spin->SetValue(step.m_intParams[1]);
    // Numeric durations are preferred and turned into text for the fields. Without two of them,
    // two strings are shown as they stand.
    if (step.m_floatParams.size() >= 2)
    {
        m_first_time->SetValue(FormatMacroDuration(step.m_floatParams[0]));
        m_second_time->SetValue(FormatMacroDuration(step.m_floatParams[1]));
    }
    else if (step.m_stringParams.size() >= 2)
    {
        m_first_time->SetValue(step.m_stringParams[0]);
        m_second_time->SetValue(step.m_stringParams[1]);
    }
    // Selecting the kind from code sends no event, so the visible fields are brought in line here.
    UpdateControls();
}

void CMacroWaitPanel::GetSettings(CMacroObject& step)
{
    step.m_intParams = {m_kind_choice->GetSelection(), m_value_spin->GetValue()};
    // The durations go out as floats, so a step that was loaded from strings must not keep those
    // beside them.
    step.m_stringParams.clear();
    // Both times are parsed even if hidden; SetSettings ignores the floats unless there are at
    // least two.
    step.m_floatParams = {ParseMacroStepDuration(m_first_time->GetValue()),
                          ParseMacroStepDuration(m_second_time->GetValue())};
}
