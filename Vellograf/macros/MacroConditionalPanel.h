#pragma once
// The step panel of Conditional steps: an If that compares a macro parameter
// with a value, or the End If that closes its block.
#include "macros/MacroStepPanelFrame.h"

class wxChoice;
class wxSpinCtrl;

class cmacroconditionalpanel : public wxPanel
{
    VGF_DECLARE_MACRO_STEP_PANEL(cmacroconditionalpanel);

    void UpdateControls();
    void OnModeSelected(wxCommandEvent& event);

    enum
    {
        ID_MODE = 10104,
        ID_PARAMETER = 10101,
        ID_COMPARISON = 10102,
        ID_VALUE = 10103
    };

    wxChoice* m_mode_choice;
    wxChoice* m_parameter_choice;
    wxChoice* m_comparison_choice;
    wxSpinCtrl* m_value_spin;
};
