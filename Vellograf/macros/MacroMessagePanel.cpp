// The Message step panel.
#include "macros/MacroMessagePanel.h"

#include "macros/MacroObject.h"
#include "macros/MacroPanelControls.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

VGF_IMPLEMENT_MACRO_STEP_PANEL(CMacroMessagePanel, false)

wxBEGIN_EVENT_TABLE(CMacroMessagePanel, wxPanel)
wxEND_EVENT_TABLE()

void CMacroMessagePanel::Init()
{
    m_format_choice = nullptr;
    m_wait_check = nullptr;
    m_text = nullptr;
}

void CMacroMessagePanel::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    top->Add(row, 0, wxEXPAND, 0);
    const int flags = wxALIGN_CENTER_VERTICAL | wxALL;
    const wxString formats[] = {_("Text"), _("HTML")};
    m_format_choice = new wxChoice(this, ID_FORMAT, wxDefaultPosition, wxDefaultSize, 2, formats);
    m_format_choice->SetSelection(0);
    row->Add(m_format_choice, 0, flags, 5);
    m_wait_check = new wxCheckBox(this, ID_WAIT, _("Wait until message is closed"));
    row->Add(m_wait_check, 0, flags, 5);
    m_text = new wxTextCtrl(this, ID_TEXT, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE);
    top->Add(m_text, 1, wxEXPAND | wxALL, 5);
    SetSizer(top);
}

void CMacroMessagePanel::SetSettings(const CMacroObject& step)
{
    if (step.m_intParams.size() >= 2)
    {
        // A format that names none (a damaged file) shows as plain text.
        m_format_choice->SetSelection(MacroIndexOrZero(step.m_intParams[0], m_format_choice->GetCount()));
        m_wait_check->SetValue(step.m_intParams[1] != 0);
    }
    LoadMacroText(step, m_text);
}

void CMacroMessagePanel::GetSettings(CMacroObject& step)
{
    step.m_intParams = {m_format_choice->GetSelection(), m_wait_check->GetValue() ? 1 : 0};
    StoreMacroText(step, m_text);
}
