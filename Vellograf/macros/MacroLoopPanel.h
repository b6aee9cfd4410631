#pragma once
// The step panel of Loop steps: begin a block repeated a number of times (or
// a random number between two bounds), or end it.
#include "macros/MacroStepPanelFrame.h"

class wxChoice;
class wxSpinCtrl;
class wxStaticText;

class CMacroLoopPanel : public wxPanel
{
    VGF_DECLARE_MACRO_STEP_PANEL(CMacroLoopPanel);

    void UpdateControls();
    void OnModeSelected(wxCommandEvent& event);

    enum
    {
        ID_MODE = 10056,
        ID_COUNT = 10057,
        ID_AND = 10058,
        ID_UPPER = 10059
    };
    static constexpr int END_LOOP = 1;
    static constexpr int BEGIN_BETWEEN = 2;

    wxChoice* m_mode_choice;
    wxSpinCtrl* m_count_spin;
    wxStaticText* m_and_label;
    wxSpinCtrl* m_upper_spin;
};
