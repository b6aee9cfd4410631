// The Digital Output step panel.
#include "macros/MacroDoutPanel.h"

#include "macros/MacroPanelControls.h"

#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

VGF_IMPLEMENT_MACRO_STEP_PANEL(CMacroDoutPanel, true)

wxBEGIN_EVENT_TABLE(CMacroDoutPanel, wxPanel)
wxEND_EVENT_TABLE()

void CMacroDoutPanel::Init()
{
    m_on_boxes.fill(nullptr);
    m_off_boxes.fill(nullptr);
}

void CMacroDoutPanel::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    // One column for the row labels and one per output, nine in all. The sizer fills row by row,
    // so the order of the Add calls below makes the table: headings, ON row, OFF row.
    auto* grid = new wxFlexGridSizer(OUTPUT_COUNT + 1, 0, 0);
    top->Add(grid, 0, wxALL, 0);
    const int cell = wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL | wxALL;
    grid->Add(new wxStaticText(this, wxID_STATIC, wxEmptyString), 0, cell, 5);
    // Counts down so that D7 stands at the left and D0 at the right, as bits are written in a
    // number. All three loops must run the same way.
    for (int n = OUTPUT_COUNT - 1; n >= 0; --n)
        grid->Add(new wxStaticText(this, wxID_STATIC, wxString::Format(wxT("D%d"), n)), 0, cell, 5);
    grid->Add(new wxStaticText(this, wxID_STATIC, _("Turn ON")), 0, cell, 5);
    for (int n = OUTPUT_COUNT - 1; n >= 0; --n)
    {
        // Stored by output number, not by place in the row, so that index n is bit n of the mask.
        // The ids run from 10025 to 10032, right up to ID_OFF_FIRST.
        m_on_boxes[static_cast<size_t>(n)] = new wxCheckBox(this, ID_ON_FIRST + n, wxEmptyString);
        grid->Add(m_on_boxes[static_cast<size_t>(n)], 0, cell, 5);
    }
    grid->Add(new wxStaticText(this, wxID_STATIC, _("Turn OFF")), 0, cell, 5);
    for (int n = OUTPUT_COUNT - 1; n >= 0; --n)
    {
        m_off_boxes[static_cast<size_t>(n)] = new wxCheckBox(this, ID_OFF_FIRST + n, wxEmptyString);
        grid->Add(m_off_boxes[static_cast<size_t>(n)], 0, cell, 5);
    }
    SetSizer(top);
}

void CMacroDoutPanel::SetSettings(const CMacroObject& step)
{
    LoadMacroSwitchMasks(step, m_on_boxes.data(), m_off_boxes.data(), m_on_boxes.size());
}

void CMacroDoutPanel::GetSettings(CMacroObject& step)
{
    StoreMacroSwitchMasks(step, m_on_boxes.data(), m_off_boxes.data(), m_on_boxes.size());
}
