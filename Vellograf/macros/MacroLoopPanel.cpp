// The Loop step panel.
#include "macros/MacroLoopPanel.h"

#include "macros/MacroObject.h"
#include "macros/MacroPanelControls.h"

#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

VGF_IMPLEMENT_MACRO_STEP_PANEL(CMacroLoopPanel, true)

wxBEGIN_EVENT_TABLE(CMacroLoopPanel, wxPanel)
    EVT_CHOICE(CMacroLoopPanel::ID_MODE, CMacroLoopPanel::OnModeSelected)
wxEND_EVENT_TABLE()

void CMacroLoopPanel::Init()
{
    m_mode_choice = nullptr;
    m_count_spin = nullptr;
    m_and_label = nullptr;
    m_upper_spin = nullptr;
}

void CMacroLoopPanel::CreateControls()
{
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    const int flags = wxALIGN_CENTER_VERTICAL | wxALL;
    const wxString modes[] = {_("Begin Loop"), _("End Loop"), _("Begin Loop between")};
    m_mode_choice = new wxChoice(this, ID_MODE, wxDefaultPosition, wxDefaultSize, 3, modes);
    m_mode_choice->SetSelection(0);
    top->Add(m_mode_choice, 0, flags, 5);
    m_count_spin = NewMacroSpin(this, ID_COUNT, 0, 10000, 0, 100);
    top->Add(m_count_spin, 0, flags, 5);
    m_and_label = new wxStaticText(this, ID_AND, _("and"));
    top->Add(m_and_label, 0, flags, 5);
    m_upper_spin = NewMacroSpin(this, ID_UPPER, 0, 10000, 0, 100);
    top->Add(m_upper_spin, 0, flags, 5);
    SetSizer(top);
}

void CMacroLoopPanel::UpdateControls()
{
    const int mode = m_mode_choice->GetSelection();
    m_count_spin->Show(mode != END_LOOP);
    m_and_label->Show(mode == BEGIN_BETWEEN);
    m_upper_spin->Show(mode == BEGIN_BETWEEN);
    Layout();
}

void CMacroLoopPanel::OnModeSelected(wxCommandEvent&)
{
    UpdateControls();
}

void CMacroLoopPanel::SetSettings(const CMacroObject& step)
{
    int32_t mode = 0;
    if (step.m_intParams.size() >= 2)
    {
        mode = step.m_intParams[0];
        m_count_spin->SetValue(step.m_intParams[1]);
    }
    if (step.m_intParams.size() >= 3)
        m_upper_spin->SetValue(step.m_intParams[2]);
    SelectMacroIndex(m_mode_choice, mode);
    UpdateControls();
}

void CMacroLoopPanel::GetSettings(CMacroObject& step)
{
    step.m_intParams = {m_mode_choice->GetSelection(), m_count_spin->GetValue(), m_upper_spin->GetValue()};
}
