#pragma once
// The step panel of Image & Media steps: a file pattern, a sheet column that
// names the file, or one of the document's media files by name.
#include "macros/MacroStepPanelFrame.h"

class wxChoice;
class wxStaticText;
class wxTextCtrl;

class CMacroImagePanel : public wxPanel
{
    VGF_DECLARE_MACRO_STEP_PANEL(CMacroImagePanel);

    void UpdateControls();
    void OnSourceSelected(wxCommandEvent& event);

    enum
    {
        ID_SOURCE = 10050,
        ID_COLUMN_LABEL = 10564,
        ID_VALUE = 10051
    };
    static constexpr int WILDCARD = 0;
    static constexpr int SHEET_COLUMN = 1;

    wxChoice* m_source_choice;
    wxStaticText* m_column_label;
    wxTextCtrl* m_value_text;
};
