// The Spreadsheet step panel.
#include "macros/MacroSheetPanel.h"

#include "macros/MacroObject.h"
#include "macros/MacroPanelControls.h"
#include "document/VgfDocument.h"

#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

// Edits a Spreadsheet step through a mode, a sheet name and one number. In the step the mode is
// the first integer, the number the second, and the sheet name the first string. SetSettings fills
// the controls from these and GetSettings writes them back, while UpdateControls shows just the
// controls the mode uses. Create fits the panel to its sizer, so CreateControls must have set one
// by then.
VGF_IMPLEMENT_MACRO_STEP_PANEL(CMacroSheetPanel, true)

wxBEGIN_EVENT_TABLE(CMacroSheetPanel, wxPanel)
    EVT_CHOICE(CMacroSheetPanel::ID_MODE, CMacroSheetPanel::OnModeSelected)
wxEND_EVENT_TABLE()

void CMacroSheetPanel::Init()
{
    m_mode_choice = nullptr;
    m_sheet_choice = nullptr;
    m_number_spin = nullptr;
}

void CMacroSheetPanel::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    top->Add(row, 0, wxEXPAND, 0);
    const int flags = wxALIGN_CENTER_VERTICAL | wxALL;
    // The position in this array is the mode number stored in steps, and CHOOSE_SHEET, ROW_NUMBER
    // and MARK_FROM_COLUMN are positions in it. Reordering the texts would change the meaning of
    // saved steps.
    const wxString modes[] = {_("Choose Sheet"),
                              _("Row Number"),
                              _("Next Row"),
                              _("Next Random Row can Repeat"),
                              _("Next Random Row no Repeat"),
                              _("Place Mark from Column")};
    m_mode_choice = new wxChoice(this, ID_MODE, wxDefaultPosition, wxDefaultSize, 6, modes);
    m_mode_choice->SetSelection(CHOOSE_SHEET);
    row->Add(m_mode_choice, 0, flags, 5);
    const wxString placeholder = _("Sheet");
    m_sheet_choice = new wxChoice(this, ID_SHEET, wxDefaultPosition, wxDefaultSize, 1, &placeholder);
    m_sheet_choice->SetSelection(0);
    row->Add(m_sheet_choice, 0, flags, 5);
    m_number_spin = NewMacroSpin(this, ID_NUMBER, 1, 100, 1);
    row->Add(m_number_spin, 0, flags, 5);
    SetSizer(top);
}

void CMacroSheetPanel::UpdateControls()
{
    const int mode = m_mode_choice->GetSelection();
    // The number serves two modes, as a row in mode 1 and as a column in mode 5. Modes 2 to 4 need
    // neither control, so both are hidden. Hidden controls keep their values.
    m_number_spin->Show(mode == ROW_NUMBER || mode == MARK_FROM_COLUMN);
    m_sheet_choice->Show(mode == CHOOSE_SHEET);
    Layout();
}

void CMacroSheetPanel::OnModeSelected(wxCommandEvent&)
{
    UpdateControls();
}

void CMacroSheetPanel::SetSettings(const CMacroObject& step)
{
    int32_t mode = CHOOSE_SHEET;
    // Mode and number are taken as a pair; a step with fewer than two integers is shown as
    // CHOOSE_SHEET.
    if (step.m_intParams.size() >= 2)
    {
        mode = step.m_intParams[0];
        m_number_spin->SetValue(step.m_intParams[1]);
    }
    SelectMacroIndex(m_mode_choice, mode);
    m_sheet_choice->Clear();
    const wxArrayString& sheets = CVgfDocument::GetSpreadsheetFileList();
    if (!sheets.empty())
        m_sheet_choice->Append(sheets);
    else
        m_sheet_choice->Append(_("Sheet"));
    if (step.m_stringParams.empty())
        m_sheet_choice->SetSelection(0);
    else
        m_sheet_choice->SetSelection(m_sheet_choice->FindString(step.m_stringParams[0], true));
    // Selecting in a wxChoice from code sends no event, so OnModeSelected does not do this.
    UpdateControls();
}

void CMacroSheetPanel::GetSettings(CMacroObject& step)
{
    // Both lists are replaced whole, hidden controls included: row 7 in mode 1 is stored as {1, 7}
    // plus the selected sheet name.
    step.m_intParams = {m_mode_choice->GetSelection(), m_number_spin->GetValue()};
    step.m_stringParams = {m_sheet_choice->GetStringSelection()};
    if (CVgfDocument::GetSpreadsheetFileList().empty())
        ShowMacroPanelWarning(this, _("Warning!!!. No Sheet files imported."));
}
