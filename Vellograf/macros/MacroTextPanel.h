#pragma once
// The step panel of Text steps: a text of its own with its style, size,
// angle and colours, or one taken from the current sheet row.
#include "macros/MacroStepPanelFrame.h"

class wxButton;
class wxChoice;
class wxSpinCtrl;
class wxStaticText;
class wxTextCtrl;

class CMacroTextPanel : public wxPanel
{
    VGF_DECLARE_MACRO_STEP_PANEL(CMacroTextPanel);

    void UpdateControls();
    void OnSourceSelected(wxCommandEvent& event);
    void OnTextColour(wxCommandEvent& event);
    void OnBackgroundColour(wxCommandEvent& event);

    enum
    {
        ID_SOURCE = 10070,
        ID_TEXT = 10044,
        ID_STYLE = 10040,
        ID_SIZE = 10041,
        ID_TEXT_COLOUR = 10042,
        ID_ANGLE_LABEL = 10563,
        ID_ANGLE = 10043,
        ID_BACKGROUND = 10045
    };

    wxChoice* m_source_choice;
    wxTextCtrl* m_text;
    wxChoice* m_style_choice;
    wxStaticText* m_size_label;
    wxSpinCtrl* m_size_spin;
    wxButton* m_text_colour_button;
    wxStaticText* m_angle_label;
    wxSpinCtrl* m_angle_spin;
    wxStaticText* m_background_label;
    wxButton* m_background_button;
    wxSizer* m_style_row;
};
