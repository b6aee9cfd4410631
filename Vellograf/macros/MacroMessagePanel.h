#pragma once
// The step panel of Message steps: a plain-text or HTML message the running
// macro shows, optionally waiting until the user closes it.
#include "macros/MacroStepPanelFrame.h"

class wxCheckBox;
class wxChoice;
class wxTextCtrl;

class CMacroMessagePanel : public wxPanel
{
    VGF_DECLARE_MACRO_STEP_PANEL(CMacroMessagePanel);

    enum
    {
        ID_PANEL = 10078,   // the id the macro page gives the panel
        ID_FORMAT = 10080,
        ID_TEXT = 10081,
        ID_WAIT = 10082
    };

    wxChoice* m_format_choice;
    wxCheckBox* m_wait_check;
    wxTextCtrl* m_text;
};
