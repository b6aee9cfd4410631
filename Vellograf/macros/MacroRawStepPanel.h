#pragma once
// The editor of a step kind that has no panel of its own: the step's three
// parameter lists as they are stored, integers and numbers separated by blanks,
// one text a line (a line break inside a text written as "\n").
#include "macros/MacroStepPanelFrame.h"

class wxStaticText;
class wxTextCtrl;

class CMacroRawStepPanel : public wxPanel
{
    VGF_DECLARE_MACRO_STEP_PANEL(CMacroRawStepPanel);

    // The kind the panel edits: its lists are padded to what the kind needs.
    void SetKind(int kind) { m_kind = kind; }

    wxStaticText* m_note;
    wxTextCtrl* m_ints;
    wxTextCtrl* m_reals;
    wxTextCtrl* m_texts;
    int m_kind;
};
