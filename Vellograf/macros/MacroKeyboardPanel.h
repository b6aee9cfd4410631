#pragma once
// The step panel of Keyboard steps: a text the running macro types as if it
// came from the keyboard, optionally followed by Enter. The step runs only once
// the user has confirmed the macro file it came in.
#include "macros/MacroStepPanelFrame.h"

class wxCheckBox;
class wxStaticText;
class wxTextCtrl;

class CMacroKeyboardPanel : public wxPanel
{
    VGF_DECLARE_MACRO_STEP_PANEL(CMacroKeyboardPanel);

    enum
    {
        ID_PANEL = 10110,   // the id the macro page gives the panel
        ID_TEXT = 10111,
        ID_SHIFT = 10112,
        ID_CTRL = 10113,
        ID_ENTER = 10114
    };

    wxStaticText* m_label;
    wxTextCtrl* m_text;
    // Kept in the step but never offered: they stay hidden.
    wxCheckBox* m_shift_check;
    wxCheckBox* m_ctrl_check;
    wxCheckBox* m_enter_check;
};

// The name the step tables give this panel.
using CMacroActionPanel = CMacroKeyboardPanel;
