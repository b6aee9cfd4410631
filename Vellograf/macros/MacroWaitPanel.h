#pragma once
// The step panel of Wait steps: wait for a time, a random time between two
// times, an event, a macro parameter taking a value, or the recording's start.
#include "macros/MacroStepPanelFrame.h"

class wxChoice;
class wxSpinCtrl;
class wxStaticText;
class wxTextCtrl;

class CMacroWaitPanel : public wxPanel
{
    VGF_DECLARE_MACRO_STEP_PANEL(CMacroWaitPanel);

    // Shows the fields the selected wait kind uses.
    void UpdateControls();
    void OnChoiceSelected(wxCommandEvent& event);

    enum
    {
        ID_PANEL = 10011,   // the id the macro page gives the panel
        ID_KIND = 10012,
        ID_FIRST_TIME = 10013,
        ID_MIDDLE_LABEL = 10014,
        ID_SECOND_TIME = 10015,
        ID_VALUE = 10016
    };
    enum EWaitKind
    {
        WAIT_FOR = 0,
        WAIT_BETWEEN = 1,
        WAIT_FOR_EVENT = 2,
        WAIT_PARAMETER1 = 3,
        WAIT_PARAMETER4 = 6,
        WAIT_RECORDING = 7,
        WAIT_KIND_COUNT = 8
    };

    wxChoice* m_kind_choice;
    wxSpinCtrl* m_value_spin;
    wxTextCtrl* m_first_time;
    wxStaticText* m_middle_label;
    wxTextCtrl* m_second_time;

private:
    // Event numbers count from 1; a parameter may be waited for at any value
    // the Parameter step can give it, 0 and negative ones included.
    void SetValueRange(int kind);
};
