// The Parameter step panel.
#include "macros/MacroVariablePanel.h"

#include "macros/MacroObject.h"
#include "macros/MacroPanelControls.h"
#include "macros/MacroTables.h"

#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

// Edits one Parameter step, held as three integers: the parameter, the operation and the value.
// SetSettings puts them into the controls and GetSettings reads them back in the same order. No
// choice here affects another field, so the panel handles no events.
VGF_IMPLEMENT_MACRO_STEP_PANEL(CMacroVariablePanel, true)

wxBEGIN_EVENT_TABLE(CMacroVariablePanel, wxPanel)
wxEND_EVENT_TABLE()

void CMacroVariablePanel::Init()
{
    m_parameter_choice = nullptr;
    m_operation_choice = nullptr;
    m_value_spin = nullptr;
}

void CMacroVariablePanel::CreateControls()
{
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    const int flags = wxALIGN_CENTER_VERTICAL | wxALL;
    m_parameter_choice =
        new wxChoice(this, ID_PARAMETER, wxDefaultPosition, wxDefaultSize, MacroParameterChoiceNames());
    m_parameter_choice->SetSelection(0);
    top->Add(m_parameter_choice, 0, flags, 5);
    m_operation_choice = new wxChoice(this, ID_OPERATION, wxDefaultPosition, wxDefaultSize,
                                      static_cast<int>(MACRO_OPERATION_COUNT), g_macroOperationNames);
    m_operation_choice->SetSelection(0);
    top->Add(m_operation_choice, 0, flags, 5);
    // The Wait panel takes the same two limits for its parameter waits, so a value set here can
    // also be waited for there.
    m_value_spin = NewMacroSpin(this, ID_VALUE, MACRO_PARAMETER_VALUE_MIN, MACRO_PARAMETER_VALUE_MAX, 0, 0);
    top->Add(m_value_spin, 0, flags, 5);
    SetSizer(top);
}

void CMacroVariablePanel::SetSettings(const CMacroObject& step)
{
    // With fewer than three integers the parameter and the value go to 0, while the operation
    // stays as it was.
    int32_t parameter = 0, value = 0;
    if (step.m_intParams.size() >= 3)
    {
        parameter = MacroIndexOrZero(step.m_intParams[0], m_parameter_choice->GetCount());
        SelectMacroIndex(m_operation_choice, step.m_intParams[1]);
        value = step.m_intParams[2];
    }
    m_parameter_choice->SetSelection(parameter);
    m_value_spin->SetValue(value);
}

void CMacroVariablePanel::GetSettings(CMacroObject& step)
{
    // The position of each number is its meaning: SetSettings reads them back by index.
    step.m_intParams = {m_parameter_choice->GetSelection(), m_operation_choice->GetSelection(),
                        m_value_spin->GetValue()};
}
