#pragma once
// The step panel of Send LSL Message steps: the message the running macro
// sends on its Lab Streaming Layer stream, several lines if need be. The step
// runs only once the user has confirmed the macro file it came in.
#include "macros/MacroStepPanelFrame.h"

class wxTextCtrl;

class CMacroLSLPanel : public wxPanel
{
    VGF_DECLARE_MACRO_STEP_PANEL(CMacroLSLPanel);

    enum
    {
        ID_PANEL = 10030,   // the id the macro page gives the panel
        ID_TEXT = 10081
    };

    wxTextCtrl* m_text;
};

// The name the step tables give this panel.
using CMacroLSLMessagePanel = CMacroLSLPanel;
