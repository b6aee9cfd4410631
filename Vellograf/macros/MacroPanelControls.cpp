// Helpers of the macro step panels.
#include "macros/MacroPanelControls.h"

#include "macros/MacroObject.h"
#include "shared/DialogScale.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/gdicmn.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

void SelectMacroIndex(wxChoice* choice, int32_t index)
{
    choice->SetSelection(index >= 0 && static_cast<unsigned>(index) < choice->GetCount() ? index : wxNOT_FOUND);
}

int32_t MacroIndexOrZero(int32_t index, size_t count)
{
    return index >= 0 && static_cast<size_t>(index) < count ? index : 0;
}

wxString MacroColourText(const wxColour& colour)
{
    const wxString name = wxTheColourDatabase ? wxTheColourDatabase->FindName(colour) : wxString();
    if (!name.empty())
        return name.Lower();
    return wxString::Format(wxT("rgb(%d, %d, %d)"), colour.Red(), colour.Green(), colour.Blue());
}

wxSpinCtrl* NewMacroSpin(wxWindow* parent, int id, int minimum, int maximum, int initial, int width)
{
    auto* spin = new wxSpinCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, minimum,
                                maximum, initial);
    SetFieldWidth(spin, width);
    return spin;
}

void ShowMacroPanelWarning(wxWindow* parent, const wxString& text)
{
    wxMessageBox(text, wxT("Message"), wxOK | wxCENTRE, parent);
}

namespace
{
void TickMaskBoxes(wxCheckBox* const* boxes, size_t count, uint32_t mask)
{
    for (size_t i = 0; i < count; ++i)
        boxes[i]->SetValue(((mask >> i) & 1u) != 0);
}

int32_t MaskOfBoxes(wxCheckBox* const* boxes, size_t count)
{
    uint32_t mask = 0;
    for (size_t i = 0; i < count; ++i)
        if (boxes[i]->GetValue())
            mask |= 1u << i;
    return static_cast<int32_t>(mask);
}
}   // namespace

void LoadMacroSwitchMasks(const CMacroObject& step, wxCheckBox* const* on, wxCheckBox* const* off, size_t count)
{
    if (step.m_intParams.size() < 2)
        return;
    TickMaskBoxes(on, count, static_cast<uint32_t>(step.m_intParams[0]));
    TickMaskBoxes(off, count, static_cast<uint32_t>(step.m_intParams[1]));
}

void StoreMacroSwitchMasks(CMacroObject& step, wxCheckBox* const* on, wxCheckBox* const* off, size_t count)
{
    step.m_intParams = {MaskOfBoxes(on, count), MaskOfBoxes(off, count)};
}

wxArrayString MacroParameterChoiceNames()
{
    wxArrayString names;
    for (int i = 1; i <= 4; ++i)
        names.Add(wxString::Format(_("Parameter%d"), i));
    return names;
}

void LoadMacroText(const CMacroObject& step, wxTextCtrl* field)
{
    if (!step.m_stringParams.empty())
        field->ChangeValue(step.m_stringParams[0]);
}

void StoreMacroText(CMacroObject& step, const wxTextCtrl* field)
{
    step.m_stringParams = {field->GetValue()};
}

wxTextCtrl* FillMacroPanelWithText(wxPanel* panel, int id, long style)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* field = new wxTextCtrl(panel, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, style);
    top->Add(field, 1, wxEXPAND | wxALL, 5);
    panel->SetSizer(top);
    return field;
}
