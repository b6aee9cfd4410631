#pragma once
// The step panel of Stimulator steps: a stimulator, what to do with it (fire,
// stop, load a settings file of the macro folder, or change one parameter by
// an operation and a value).
#include "macros/MacroStepPanelFrame.h"

class wxChoice;
class wxSpinCtrlDouble;

class CmacroStimulatorPanel : public wxPanel
{
    VGF_DECLARE_MACRO_STEP_PANEL(CmacroStimulatorPanel);

    void UpdateControls();
    void OnParameterSelected(wxCommandEvent& event);

    enum
    {
        ID_STIMULATOR = 10020,
        ID_PARAMETER = 10021,
        ID_OPERATION = 10022,
        ID_VALUE = 10023,
        ID_FILE = 10024
    };
    static constexpr int LOAD_FROM_FILE = 2;

    wxChoice* m_stimulator_choice;
    wxChoice* m_parameter_choice;
    wxChoice* m_operation_choice;
    wxSpinCtrlDouble* m_value_spin;
    wxChoice* m_file_choice;
};
