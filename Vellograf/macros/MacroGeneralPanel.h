#pragma once
// The step panel of General steps: recording, file, pump, view and window
// commands. Like every step panel it shows one step's parameter lists and
// writes them back; kind, mark flag and mark text are the macro page's.
#include "macros/MacroStepPanelFrame.h"

#include <wx/arrstr.h>

class wxButton;
class wxChoice;
class wxStaticText;
class wxTextCtrl;

class CMacroGeneralPanel : public wxPanel
{
    VGF_DECLARE_MACRO_STEP_PANEL(CMacroGeneralPanel);

    enum
    {
        ID_ACTION = 10016,
        ID_FILE_LABEL = 10017,
        ID_FILE_TEXT = 10018,
        ID_OPTION = 10019,
        ID_BROWSE = 10020
    };
    static constexpr int COMMAND_COUNT = 12;

    void UpdateControls();

    void OnActionSelected(wxCommandEvent& event);
    void OnBrowseDirectory(wxCommandEvent& event);

    // The controls, owned by the panel's window tree.
    wxChoice* m_action_choice;
    wxStaticText* m_file_label;
    wxTextCtrl* m_file_text;
    wxChoice* m_option_choice;
    wxButton* m_browse_button;
    wxArrayString m_suffix_names;
    // The document's view names, set by the macro page.
    wxArrayString m_view_names;
};
