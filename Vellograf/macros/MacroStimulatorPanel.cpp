// The Stimulator step panel.
#include "macros/MacroStimulatorPanel.h"

#include "document/VgfDocument.h"
#include "macros/MacroObject.h"
#include "macros/MacroPanelControls.h"
#include "macros/MacroTables.h"
#include "shared/DialogScale.h"

#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cmath>

// Edits one Stimulator step through five controls. SetSettings fills them from the step and
// GetSettings writes them back in the same order: integers for stimulator, parameter and
// operation, one float for the value, and a string for the settings file. UpdateControls shows
// either the operation and value or the file list, depending on the chosen parameter. The other
// methods use the control pointers without checking them, so CreateControls has to run first.
VGF_IMPLEMENT_MACRO_STEP_PANEL(CmacroStimulatorPanel, true)

wxBEGIN_EVENT_TABLE(CmacroStimulatorPanel, wxPanel)
    EVT_CHOICE(CmacroStimulatorPanel::ID_PARAMETER, CmacroStimulatorPanel::OnParameterSelected)
wxEND_EVENT_TABLE()

void CmacroStimulatorPanel::Init()
{
    m_stimulator_choice = nullptr;
    m_parameter_choice = nullptr;
    m_operation_choice = nullptr;
    m_value_spin = nullptr;
    m_file_choice = nullptr;
}

void CmacroStimulatorPanel::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    top->Add(grid, 0, wxALL, 0);
    grid->Add(new wxStaticText(this, wxID_STATIC, _("Stimulator")), 0, wxALIGN_CENTER | wxALL, 5);
    wxArrayString stimulators;
    // Keeps the loop between 0 and MACRO_STIMULATOR_COUNT names whatever g_numStimulators holds; a
    // negative count gives an empty list. The cast is there because std::clamp needs its three
    // arguments to be of one type.
    const int count = std::clamp(g_numStimulators, 0, static_cast<int>(MACRO_STIMULATOR_COUNT));
    for (int i = 0; i < count; ++i)
        stimulators.Add(g_stimulatorNames[i]);
    m_stimulator_choice = new wxChoice(this, ID_STIMULATOR, wxDefaultPosition, wxDefaultSize, stimulators);
    grid->Add(m_stimulator_choice, 0, wxALIGN_CENTER | wxALL, 5);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    top->Add(row, 0, wxALL, 0);
    m_parameter_choice = new wxChoice(this, ID_PARAMETER, wxDefaultPosition, wxDefaultSize,
                                      static_cast<int>(MACRO_STIM_PARAMETER_COUNT), g_macroStimParameterNames);
    m_parameter_choice->SetSelection(0);
    row->Add(m_parameter_choice, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_operation_choice = new wxChoice(this, ID_OPERATION, wxDefaultPosition, wxDefaultSize,
                                      static_cast<int>(MACRO_OPERATION_COUNT), g_macroOperationNames);
    m_operation_choice->SetSelection(0);
    row->Add(m_operation_choice, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // Three decimals: amplitudes and times are fractions as often as not.
    m_value_spin = new wxSpinCtrlDouble(this, ID_VALUE, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                        wxSP_ARROW_KEYS, -1000.0, 1000.0, 0.0, 1.0);
    m_value_spin->SetDigits(3);
    SetFieldWidth(m_value_spin, 80);
    row->Add(m_value_spin, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    const wxString file_entry = _("Stimulator Setting File");
    // A one-entry list to start with; SetSettings replaces it with the imported files.
    m_file_choice = new wxChoice(this, ID_FILE, wxDefaultPosition, wxDefaultSize, 1, &file_entry);
    m_file_choice->SetSelection(0);
    row->Add(m_file_choice, 1, wxEXPAND | wxALL, 5);
    SetSizer(top);
}

void CmacroStimulatorPanel::UpdateControls()
{
    // Entries 0 and 1 need no further field, so everything after the parameter is hidden. Entry 2
    // shows the file list, and entry 3, for example, shows operation and value. No selection (-1)
    // hides all three.
    const int p = m_parameter_choice->GetSelection();
    m_operation_choice->Show(p > LOAD_FROM_FILE);
    m_value_spin->Show(p > LOAD_FROM_FILE);
    m_file_choice->Show(p == LOAD_FROM_FILE);
    Layout();
}

void CmacroStimulatorPanel::OnParameterSelected(wxCommandEvent&)
{
    UpdateControls();
}

void CmacroStimulatorPanel::SetSettings(const CMacroObject& step)
{
    // A step with fewer than three integers is not read in part: the three choices go to their
    // first entries.
    int32_t stimulator = 0, parameter = 0, operation = 0;
    if (step.m_intParams.size() >= 3)
    {
        stimulator = MacroIndexOrZero(step.m_intParams[0], m_stimulator_choice->GetCount());
        parameter = MacroIndexOrZero(step.m_intParams[1], m_parameter_choice->GetCount());
        operation = MacroIndexOrZero(step.m_intParams[2], m_operation_choice->GetCount());
    }
    // With no stimulator at all there is nothing to select.
    SelectMacroIndex(m_stimulator_choice, stimulator);
    m_parameter_choice->SetSelection(parameter);
    m_operation_choice->SetSelection(operation);
    // A value that is no number (from a file) leaves the field as it was; an
    // infinite one is limited to the range like any other.
    if (!step.m_floatParams.empty() && !std::isnan(step.m_floatParams[0]))
        m_value_spin->SetValue(static_cast<double>(step.m_floatParams[0]));
    // Refilled on each load, because the document's file list may have changed since the panel was
    // made.
    m_file_choice->Clear();
    const wxArrayString& files = CVgfDocument::GetStimulusFileList();
    if (!files.empty())
        m_file_choice->Append(files);
    else
        m_file_choice->Append(_("StimFile1"));
    // The search is case-sensitive. A name that is not in the list gives wxNOT_FOUND, which leaves
    // nothing selected instead of showing another file.
    if (step.m_stringParams.empty())
        m_file_choice->SetSelection(0);
    else
        m_file_choice->SetSelection(m_file_choice->FindString(step.m_stringParams[0], true));
    // Setting a selection from code sends no choice event, so the fields have to be switched here.
    UpdateControls();
}

void CmacroStimulatorPanel::GetSettings(CMacroObject& step)
{
    step.m_intParams = {m_stimulator_choice->GetSelection(), m_parameter_choice->GetSelection(),
                        m_operation_choice->GetSelection()};
    // Stored for every parameter, also while the field is hidden; the double is narrowed to float.
    step.m_floatParams = {static_cast<float>(m_value_spin->GetValue())};
    // Cleared before the early return, so a step changed from a file to another parameter does not
    // keep the old file name.
    step.m_stringParams.clear();
    if (step.m_intParams[1] != LOAD_FROM_FILE)
        return;
    // Asks the document and not the choice, which is never empty: with no files it holds the
    // "StimFile1" entry, and that must not be stored as a name.
    if (CVgfDocument::GetStimulusFileList().empty())
        ShowMacroPanelWarning(this, _("Warning!!!. No Stimulator files imported."));
    else
        step.m_stringParams.push_back(m_file_choice->GetStringSelection());
}
