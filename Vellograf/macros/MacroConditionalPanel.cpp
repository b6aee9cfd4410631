// The Conditional step panel.
#include "macros/MacroConditionalPanel.h"

#include "macros/MacroObject.h"
#include "macros/MacroPanelControls.h"
#include "macros/MacroTables.h"

#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

VGF_IMPLEMENT_MACRO_STEP_PANEL(cmacroconditionalpanel, true)

wxBEGIN_EVENT_TABLE(cmacroconditionalpanel, wxPanel)
    EVT_CHOICE(cmacroconditionalpanel::ID_MODE, cmacroconditionalpanel::OnModeSelected)
wxEND_EVENT_TABLE()

void cmacroconditionalpanel::Init()
{
    m_mode_choice = nullptr;
    m_parameter_choice = nullptr;
    m_comparison_choice = nullptr;
    m_value_spin = nullptr;
}

void cmacroconditionalpanel::CreateControls()
{
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    const int flags = wxALIGN_CENTER_VERTICAL | wxALL;
    // The position is the stored mode: UpdateControls takes 0 for If, so the order must stay.
    const wxString modes[] = {_("If"), _("End If")};
    m_mode_choice = new wxChoice(this, ID_MODE, wxDefaultPosition, wxDefaultSize, 2, modes);
    m_mode_choice->SetSelection(0);
    top->Add(m_mode_choice, 0, flags, 5);
    m_parameter_choice =
        new wxChoice(this, ID_PARAMETER, wxDefaultPosition, wxDefaultSize, MacroParameterChoiceNames());
    m_parameter_choice->SetSelection(0);
    top->Add(m_parameter_choice, 0, flags, 5);
    m_comparison_choice = new wxChoice(this, ID_COMPARISON, wxDefaultPosition, wxDefaultSize,
                                       static_cast<int>(MACRO_COMPARISON_COUNT), g_macroComparisonSigns);
    m_comparison_choice->SetSelection(0);
    top->Add(m_comparison_choice, 0, flags, 5);
    m_value_spin = NewMacroSpin(this, ID_VALUE, MACRO_PARAMETER_VALUE_MIN, MACRO_PARAMETER_VALUE_MAX, 0, 0);
    top->Add(m_value_spin, 0, flags, 5);
    SetSizer(top);
}

// An End If compares nothing, so the three fields of the condition are shown for mode 0 only.
void cmacroconditionalpanel::UpdateControls()
{
    const bool condition = m_mode_choice->GetSelection() == 0;
    m_parameter_choice->Show(condition);
    m_comparison_choice->Show(condition);
    m_value_spin->Show(condition);
    Layout();
}

void cmacroconditionalpanel::OnModeSelected(wxCommandEvent&)
{
    UpdateControls();
}

// The integers are mode, parameter, comparison and value. The mode is taken from two numbers on,
// the rest only when all four are there: {1, 0} shows End If with the condition at its defaults,
// while {1} alone shows If. Unlike a field that keeps its old content, everything the list lacks
// goes back to 0.
void cmacroconditionalpanel::SetSettings(const CMacroObject& step)
{
    // Reset first, because the comparison is selected below only for a full list; otherwise the
    // sign of the step shown before would remain.
    m_comparison_choice->SetSelection(0);
    int32_t mode = 0, parameter = 0, value = 0;
    if (step.m_intParams.size() >= 2)
        mode = step.m_intParams[0];
    if (step.m_intParams.size() >= 4)
    {
        parameter = MacroIndexOrZero(step.m_intParams[1], m_parameter_choice->GetCount());
        SelectMacroIndex(m_comparison_choice, step.m_intParams[2]);
        value = step.m_intParams[3];
    }
    SelectMacroIndex(m_mode_choice, mode);
    m_parameter_choice->SetSelection(parameter);
    m_value_spin->SetValue(value);
    // Needed after the mode is set, since a selection made from code does not reach
    // OnModeSelected.
    UpdateControls();
}

// Writes four numbers for an End If too, hidden fields included, so that SetSettings finds the
// full list it asks for.
void cmacroconditionalpanel::GetSettings(CMacroObject& step)
{
    step.m_intParams = {m_mode_choice->GetSelection(), m_parameter_choice->GetSelection(),
                        m_comparison_choice->GetSelection(), m_value_spin->GetValue()};
}
