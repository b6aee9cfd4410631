// The Application step panel.
#include "macros/MacroApplicationPanel.h"

#include "macros/MacroObject.h"
#include "macros/MacroPanelControls.h"

#include <wx/textctrl.h>

VGF_IMPLEMENT_MACRO_STEP_PANEL(CMacroApplicationPanel, false)

wxBEGIN_EVENT_TABLE(CMacroApplicationPanel, wxPanel)
wxEND_EVENT_TABLE()

void CMacroApplicationPanel::Init()
{
    // Stays null until CreateControls makes the field, so settings can be exchanged only after
    // that.
    m_text = nullptr;
}

void CMacroApplicationPanel::CreateControls()
{
    m_text = FillMacroPanelWithText(this, ID_TEXT, 0);
}

// The counterpart of GetSettings: both helpers must agree on where in the step the text is kept.
void CMacroApplicationPanel::SetSettings(const CMacroObject& step)
{
    LoadMacroText(step, m_text);
}

void CMacroApplicationPanel::GetSettings(CMacroObject& step)
{
    StoreMacroText(step, m_text);
}
