// The Keyboard step panel.
#include "macros/MacroKeyboardPanel.h"

#include "macros/MacroObject.h"
#include "macros/MacroPanelControls.h"

#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

VGF_IMPLEMENT_MACRO_STEP_PANEL(CMacroKeyboardPanel, false)

wxBEGIN_EVENT_TABLE(CMacroKeyboardPanel, wxPanel)
wxEND_EVENT_TABLE()

void CMacroKeyboardPanel::Init()
{
    m_label = nullptr;
    m_text = nullptr;
    m_shift_check = nullptr;
    m_ctrl_check = nullptr;
    m_enter_check = nullptr;
}

void CMacroKeyboardPanel::CreateControls()
{
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    const int flags = wxALIGN_CENTER_VERTICAL | wxALL;
    m_label = new wxStaticText(this, wxID_STATIC, _("Text"));
    top->Add(m_label, 0, flags, 5);
    m_text = new wxTextCtrl(this, ID_TEXT, wxEmptyString);
    // The row's spare width goes to the text: what is typed may be long.
    top->Add(m_text, 1, flags, 5);
    m_shift_check = new wxCheckBox(this, ID_SHIFT, _("Shift"));
    top->Add(m_shift_check, 0, flags, 5);
    m_ctrl_check = new wxCheckBox(this, ID_CTRL, _("Ctrl"));
    top->Add(m_ctrl_check, 0, flags, 5);
    m_enter_check = new wxCheckBox(this, ID_ENTER, _("Enter"));
    top->Add(m_enter_check, 0, flags, 5);
    m_shift_check->Hide();
    m_ctrl_check->Hide();
    SetSizer(top);
}

void CMacroKeyboardPanel::SetSettings(const CMacroObject& step)
{
    const auto& ints = step.m_intParams;
    LoadMacroText(step, m_text);
    if (ints.size() >= 2)
        m_shift_check->SetValue(ints[1] != 0);
    if (!ints.empty())
        m_enter_check->SetValue(ints[0] != 0);
    if (ints.size() >= 3)
        m_ctrl_check->SetValue(ints[2] != 0);
}

void CMacroKeyboardPanel::GetSettings(CMacroObject& step)
{
    StoreMacroText(step, m_text);
    step.m_intParams = {m_enter_check->GetValue() ? 1 : 0, m_shift_check->GetValue() ? 1 : 0,
                        m_ctrl_check->GetValue() ? 1 : 0};
}
