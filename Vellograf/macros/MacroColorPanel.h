#pragma once
// The step panel of Color steps: a fixed colour or the colour named in a
// column of the current sheet row, shown on the monitor or sent to a device.
#include "macros/MacroStepPanelFrame.h"

class wxChoice;
class wxSpinCtrl;
class wxStaticText;

class CMacroColorPanel : public wxPanel
{
    VGF_DECLARE_MACRO_STEP_PANEL(CMacroColorPanel);

    void UpdateControls();
    void OnColourSelected(wxCommandEvent& event);

    enum
    {
        ID_COLOUR = 10059,
        ID_COLUMN_LABEL = 10060,
        ID_COLUMN = 10061,
        ID_DISPLAY = 10062
    };
    static constexpr int SHEET_COLOUR = 8;

    wxChoice* m_colour_choice;
    wxStaticText* m_column_label;
    wxSpinCtrl* m_column_spin;
    wxChoice* m_display_choice;
};
