// The Color step panel.
#include "macros/MacroColorPanel.h"

#include "macros/MacroObject.h"
#include "macros/MacroPanelControls.h"
#include "macros/MacroTables.h"

#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

VGF_IMPLEMENT_MACRO_STEP_PANEL(CMacroColorPanel, true)

wxBEGIN_EVENT_TABLE(CMacroColorPanel, wxPanel)
    EVT_CHOICE(CMacroColorPanel::ID_COLOUR, CMacroColorPanel::OnColourSelected)
wxEND_EVENT_TABLE()

void CMacroColorPanel::Init()
{
    m_colour_choice = nullptr;
    m_column_label = nullptr;
    m_column_spin = nullptr;
    m_display_choice = nullptr;
}

void CMacroColorPanel::CreateControls()
{
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    const int flags = wxALIGN_CENTER_VERTICAL | wxALL;
    m_colour_choice = new wxChoice(this, ID_COLOUR, wxDefaultPosition, wxDefaultSize,
                                   static_cast<int>(MACRO_COLOUR_COUNT), g_macroColourNames);
    // Index 7 lies just below SHEET_COLOUR, so the panel starts on a fixed colour.
    m_colour_choice->SetSelection(7);
    top->Add(m_colour_choice, 0, flags, 5);
    m_column_label = new wxStaticText(this, ID_COLUMN_LABEL, _("Column Number"));
    top->Add(m_column_label, 0, flags, 5);
    m_column_spin = NewMacroSpin(this, ID_COLUMN, 1, 100, 1);
    top->Add(m_column_spin, 0, flags, 5);
    m_display_choice = new wxChoice(this, ID_DISPLAY, wxDefaultPosition, wxDefaultSize,
                                    static_cast<int>(MACRO_DISPLAY_COUNT), g_macroDisplayNames);
    m_display_choice->SetSelection(0);
    top->Add(m_display_choice, 0, flags, 5);
    SetSizer(top);
}

// The column fields matter only from index SHEET_COLOUR on: 7 hides them, 8 shows them. Layout has
// to follow, as showing or hiding a control does not move its neighbours.
void CMacroColorPanel::UpdateControls()
{
    const bool sheet = m_colour_choice->GetSelection() >= SHEET_COLOUR;
    m_column_label->Show(sheet);
    m_column_spin->Show(sheet);
    Layout();
}

void CMacroColorPanel::OnColourSelected(wxCommandEvent&)
{
    UpdateControls();
}

// The integers are colour, column and display, each taken only if the list reaches it. An empty
// list selects colour 0 but leaves column and display as they were; {8, 3} sets the first two and
// leaves the display.
void CMacroColorPanel::SetSettings(const CMacroObject& step)
{
    int32_t colour = 0;
    if (!step.m_intParams.empty())
        colour = MacroIndexOrZero(step.m_intParams[0], m_colour_choice->GetCount());
    if (step.m_intParams.size() >= 2)
        m_column_spin->SetValue(step.m_intParams[1]);
    m_colour_choice->SetSelection(colour);
    // Selecting from code sends no choice event, so OnColourSelected does not run and the column
    // fields are updated here.
    UpdateControls();
    if (step.m_intParams.size() >= 3)
        SelectMacroIndex(m_display_choice, step.m_intParams[2]);
}

// Writes all three numbers in the order SetSettings reads them, the column too while it is hidden.
void CMacroColorPanel::GetSettings(CMacroObject& step)
{
    step.m_intParams = {m_colour_choice->GetSelection(), m_column_spin->GetValue(), m_display_choice->GetSelection()};
}
