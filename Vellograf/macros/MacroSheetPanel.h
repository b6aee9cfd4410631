#pragma once
// The step panel of Spreadsheet steps: choose a macro sheet, move its current
// row, or place a mark from a column of the row.
#include "macros/MacroStepPanelFrame.h"

class wxChoice;
class wxSpinCtrl;

class CMacroSheetPanel : public wxPanel
{
    VGF_DECLARE_MACRO_STEP_PANEL(CMacroSheetPanel);

    void UpdateControls();
    void OnModeSelected(wxCommandEvent& event);

    enum
    {
        ID_MODE = 10053,
        ID_SHEET = 10063,
        ID_NUMBER = 10054
    };
    static constexpr int CHOOSE_SHEET = 0;
    static constexpr int ROW_NUMBER = 1;
    static constexpr int MARK_FROM_COLUMN = 5;

    wxChoice* m_mode_choice;
    wxChoice* m_sheet_choice;
    wxSpinCtrl* m_number_spin;
};
