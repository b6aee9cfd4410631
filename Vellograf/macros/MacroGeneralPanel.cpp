// The General step panel.
#include "macros/MacroGeneralPanel.h"

#include "macros/MacroObject.h"
#include "macros/MacroPanelControls.h"
#include "macros/MacroTables.h"
#include "shared/DialogScale.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dirdlg.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

VGF_IMPLEMENT_MACRO_STEP_PANEL(CMacroGeneralPanel, false)

wxBEGIN_EVENT_TABLE(CMacroGeneralPanel, wxPanel)
    EVT_CHOICE(CMacroGeneralPanel::ID_ACTION, CMacroGeneralPanel::OnActionSelected)
    EVT_BUTTON(CMacroGeneralPanel::ID_BROWSE, CMacroGeneralPanel::OnBrowseDirectory)
wxEND_EVENT_TABLE()

namespace
{
enum ECommand
{
    SAVE_FILE = 2,
    OPEN_FILE = 4,
    FILE_DIRECTORY = 5,
    SAVE_SCREENSHOT = 8,
    PUMP_SPEED = 9,
    SET_VIEW = 10,
    SET_WINDOW = 11
};
}   // namespace

void CMacroGeneralPanel::Init()
{
    m_action_choice = nullptr;
    m_file_label = nullptr;
    m_file_text = nullptr;
    m_option_choice = nullptr;
    m_browse_button = nullptr;
    m_suffix_names.Clear();
    m_suffix_names.Add(_("Append nothing"));
    m_suffix_names.Add(_("Increment"));
    m_suffix_names.Add(_("Append Date"));
    for (int i = 1; i <= 4; ++i)
        m_suffix_names.Add(_("Append Parameter") + wxString::Format(wxT("%d"), i));
}

void CMacroGeneralPanel::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    const wxString commands[COMMAND_COUNT] = {
        _("Start Recording"), _("Stop Recording"), _("Save File"),
        _("New File"),        _("Open File"),      _("File Directory"),
        _("Resume Previously Running Macro"), _("Mark Record"), _("Save Screenshot"),
        _("Set Pump Speed"),  _("Set View"),       _("Set Window"),
    };
    m_action_choice = new wxChoice(this, ID_ACTION, wxDefaultPosition, wxDefaultSize, COMMAND_COUNT, commands);
    m_action_choice->SetSelection(0);
    top->Add(m_action_choice, 0, wxALL, 5);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    top->Add(row, 0, wxEXPAND | wxALL, 5);
    m_file_label = new wxStaticText(this, ID_FILE_LABEL, _("Filename"));
    row->Add(m_file_label, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_file_text = new wxTextCtrl(this, ID_FILE_TEXT, wxEmptyString);
    row->Add(m_file_text, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_option_choice = new wxChoice(this, ID_OPTION, wxDefaultPosition, wxDefaultSize, m_suffix_names);
    m_option_choice->SetSelection(0);
    row->Add(m_option_choice, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_browse_button = new wxButton(this, ID_BROWSE, wxT("..."), wxDefaultPosition, wxSize(ScaledPixels(25), -1));
    row->Add(m_browse_button, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    SetSizer(top);
}

void CMacroGeneralPanel::SetSettings(const CMacroObject& step)
{
    int command = 0;
    if (!step.m_intParams.empty() && step.m_intParams[0] >= 0 && step.m_intParams[0] < COMMAND_COUNT)
        command = step.m_intParams[0];
    m_action_choice->SetSelection(command);
    if (!step.m_stringParams.empty())
        m_file_text->ChangeValue(step.m_stringParams[0]);
    UpdateControls();
    // A view or suffix the list does not hold leaves nothing selected.
    if (step.m_intParams.size() >= 2)
        SelectMacroIndex(m_option_choice, step.m_intParams[1]);
}

void CMacroGeneralPanel::GetSettings(CMacroObject& step)
{
    step.m_intParams = {m_action_choice->GetSelection(), m_option_choice->GetSelection()};
    step.m_stringParams = {m_file_text->GetValue()};
}

void CMacroGeneralPanel::UpdateControls()
{
    const int c = m_action_choice->GetSelection();
    auto refill = [this](const wxArrayString& entries) {
        m_option_choice->Clear();
        m_option_choice->Append(entries);
        m_option_choice->Show();
    };
    if (c == SAVE_FILE || c == SAVE_SCREENSHOT)
        refill(m_suffix_names);
    else if (c == SET_WINDOW)
    {
        wxArrayString windows;
        for (const wxString& name : g_macroWindowNames)
            windows.Add(name);
        refill(windows);
    }
    else if (c == SET_VIEW)
        refill(m_view_names);
    else
        m_option_choice->Hide();
    m_file_label->Show(c == SAVE_FILE || c == OPEN_FILE || c == SAVE_SCREENSHOT);
    m_file_text->Show(c == SAVE_FILE || c == OPEN_FILE || c == FILE_DIRECTORY || c == SAVE_SCREENSHOT ||
                      c == PUMP_SPEED);
    m_browse_button->Show(c == FILE_DIRECTORY);
    Layout();
    Refresh();
}

void CMacroGeneralPanel::OnActionSelected(wxCommandEvent&)
{
    UpdateControls();
}

void CMacroGeneralPanel::OnBrowseDirectory(wxCommandEvent&)
{
    wxDirDialog dialog(this, _("Choose the Default directory"), m_file_text->GetValue(),
                       wxDD_DEFAULT_STYLE | wxRESIZE_BORDER | wxCAPTION | wxSYSTEM_MENU);
    // A confirmed chooser without a folder keeps the text rather than emptying it.
    if (dialog.ShowModal() == wxID_OK && !dialog.GetPath().empty())
        m_file_text->ChangeValue(dialog.GetPath());
}
