#pragma once
// The step panel of Parameter steps: one of the four macro parameters set to,
// increased or decreased by a value, or set from a sheet column.
#include "macros/MacroStepPanelFrame.h"

class wxChoice;
class wxSpinCtrl;

class CMacroVariablePanel : public wxPanel
{
    VGF_DECLARE_MACRO_STEP_PANEL(CMacroVariablePanel);

    enum
    {
        ID_PARAMETER = 10066,
        ID_OPERATION = 10076,
        ID_VALUE = 10077
    };

    wxChoice* m_parameter_choice;
    wxChoice* m_operation_choice;
    wxSpinCtrl* m_value_spin;
};
