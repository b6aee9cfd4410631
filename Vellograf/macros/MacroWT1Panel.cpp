// The Gas Switcher step panel.
#include "macros/MacroWT1Panel.h"

#include "macros/MacroPanelControls.h"

#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

// Shows a grid of check boxes, one set of ports to turn on and one to turn off, and passes both
// sets to shared helpers that convert them from and to the step's masks. The two arrays use the
// same index for the same port of the same unit.
VGF_IMPLEMENT_MACRO_STEP_PANEL(CMacroWT1Panel, true)

wxBEGIN_EVENT_TABLE(CMacroWT1Panel, wxPanel)
wxEND_EVENT_TABLE()

void CMacroWT1Panel::Init()
{
    m_on_boxes.fill(nullptr);
    m_off_boxes.fill(nullptr);
}

void CMacroWT1Panel::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    // Two label columns and eight port columns. The grid fills row by row, so the order of the Add
    // calls decides where each cell lands.
    auto* grid = new wxFlexGridSizer(PORT_COUNT + 2, 0, 0);
    top->Add(grid, 0, wxALL, 0);
    const int cell = wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL | wxALL;
    auto label = [&](const wxString& text) { grid->Add(new wxStaticText(this, wxID_STATIC, text), 0, cell, 5); };
    label(wxEmptyString);
    label(wxEmptyString);
    for (int p = PORT_COUNT - 1; p >= 0; --p)
        label(wxString::Format(wxT("P%d"), p));
    auto boxes = [&](std::array<wxCheckBox*, BOX_COUNT>& row, int first_id, int unit) {
        for (int p = PORT_COUNT - 1; p >= 0; --p)
        {
            // Unit 3, port 5 gives 8 x 2 + 5 = 21, so its "on" box has the id 10025 + 21 = 10046.
            // Ports run downwards to match the headings.
            const int i = PORT_COUNT * (unit - 1) + p;
            row[static_cast<size_t>(i)] = new wxCheckBox(this, first_id + i, wxEmptyString);
            grid->Add(row[static_cast<size_t>(i)], 0, cell, 5);
        }
    };
    for (int unit = 1; unit <= UNIT_COUNT; ++unit)
    {
        label(wxString::Format(_("WT #%d"), unit));
        label(_("Turn ON"));
        boxes(m_on_boxes, ID_ON_FIRST, unit);
        label(wxEmptyString);
        label(_("Turn OFF"));
        boxes(m_off_boxes, ID_OFF_FIRST, unit);
    }
    SetSizer(top);
}

void CMacroWT1Panel::SetSettings(const CMacroObject& step)
{
    LoadMacroSwitchMasks(step, m_on_boxes.data(), m_off_boxes.data(), m_on_boxes.size());
}

void CMacroWT1Panel::GetSettings(CMacroObject& step)
{
    StoreMacroSwitchMasks(step, m_on_boxes.data(), m_off_boxes.data(), m_on_boxes.size());
}
