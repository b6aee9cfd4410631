// The Send LSL Message step panel.
#include "macros/MacroLSLPanel.h"

#include "macros/MacroObject.h"
#include "macros/MacroPanelControls.h"

#include <wx/textctrl.h>

VGF_IMPLEMENT_MACRO_STEP_PANEL(CMacroLSLPanel, false)

wxBEGIN_EVENT_TABLE(CMacroLSLPanel, wxPanel)
wxEND_EVENT_TABLE()

void CMacroLSLPanel::Init()
{
    m_text = nullptr;
}

void CMacroLSLPanel::CreateControls()
{
    m_text = FillMacroPanelWithText(this, ID_TEXT, wxTE_MULTILINE);
}

void CMacroLSLPanel::SetSettings(const CMacroObject& step)
{
    LoadMacroText(step, m_text);
}

void CMacroLSLPanel::GetSettings(CMacroObject& step)
{
    StoreMacroText(step, m_text);
}
