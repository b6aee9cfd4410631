#pragma once
// The step panel of Application steps: the program, file or web address the
// running macro opens. The text is stored as typed; the step runs only once
// the user has confirmed the macro file it came in.
#include "macros/MacroStepPanelFrame.h"

class wxTextCtrl;

class CMacroApplicationPanel : public wxPanel
{
    VGF_DECLARE_MACRO_STEP_PANEL(CMacroApplicationPanel);

    enum
    {
        ID_PANEL = 10100,   // the id the macro page gives the panel
        ID_TEXT = 10101
    };

    wxTextCtrl* m_text;
};
