// The Image & Media step panel.
#include "macros/MacroImagePanel.h"

#include "document/VgfDocument.h"
#include "macros/MacroObject.h"
#include "macros/MacroPanelControls.h"

#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

VGF_IMPLEMENT_MACRO_STEP_PANEL(CMacroImagePanel, true)

wxBEGIN_EVENT_TABLE(CMacroImagePanel, wxPanel)
    EVT_CHOICE(CMacroImagePanel::ID_SOURCE, CMacroImagePanel::OnSourceSelected)
wxEND_EVENT_TABLE()

void CMacroImagePanel::Init()
{
    m_source_choice = nullptr;
    m_column_label = nullptr;
    m_value_text = nullptr;
}

void CMacroImagePanel::CreateControls()
{
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    const int flags = wxALIGN_CENTER_VERTICAL | wxALL;
    const wxString sources[] = {_("Wildcard"), _("Spreadsheet")};
    m_source_choice = new wxChoice(this, ID_SOURCE, wxDefaultPosition, wxDefaultSize, 2, sources);
    m_source_choice->SetSelection(WILDCARD);
    top->Add(m_source_choice, 0, flags, 5);
    m_column_label = new wxStaticText(this, ID_COLUMN_LABEL, _("Column Number"));
    top->Add(m_column_label, 0, flags, 5);
    m_value_text = new wxTextCtrl(this, ID_VALUE, wxEmptyString);
    top->Add(m_value_text, 0, flags, 5);
    SetSizer(top);
}

void CMacroImagePanel::UpdateControls()
{
    const int source = m_source_choice->GetSelection();
    m_column_label->Show(source == SHEET_COLUMN);
    m_value_text->Show(source <= SHEET_COLUMN);
    Layout();
}

void CMacroImagePanel::OnSourceSelected(wxCommandEvent&)
{
    UpdateControls();
}

void CMacroImagePanel::SetSettings(const CMacroObject& step)
{
    m_source_choice->Clear();
    m_source_choice->Append(_("Wildcard"));
    m_source_choice->Append(_("Spreadsheet"));
    m_source_choice->Append(CVgfDocument::GetMediaFileList());
    SelectMacroIndex(m_source_choice, step.m_intParams.empty() ? WILDCARD : step.m_intParams[0]);
    if (!step.m_stringParams.empty())
    {
        const wxString& value = step.m_stringParams[0];
        if (m_source_choice->GetSelection() > SHEET_COLUMN)
        {
            // The file by its name, wherever the list now has it; a file that is
            // gone leaves the entry at the stored place.
            for (unsigned i = SHEET_COLUMN + 1; i < m_source_choice->GetCount(); ++i)
                if (m_source_choice->GetString(i) == value)
                {
                    m_source_choice->SetSelection(static_cast<int>(i));
                    break;
                }
        }
        else
            m_value_text->ChangeValue(value);
    }
    UpdateControls();
}

void CMacroImagePanel::GetSettings(CMacroObject& step)
{
    const int source = m_source_choice->GetSelection();
    step.m_intParams = {source};
    step.m_stringParams = {source > SHEET_COLUMN ? m_source_choice->GetString(static_cast<unsigned>(source))
                                                 : m_value_text->GetValue()};
}
