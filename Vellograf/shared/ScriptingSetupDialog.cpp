#include "shared/ScriptingSetupDialog.h"

#include <wx/button.h>

#include <algorithm>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/intl.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace
{
// Entries beyond this have no menu command.
constexpr size_t MAX_SCRIPTS = 101;
constexpr int FIELD_WIDTH = 260;
}

wxArrayString CScriptingSetupDialog::ExportModeNames()
{
    wxArrayString names;
    names.Add(_("No Data Exported"));
    names.Add(_("Export Value at every"));
    names.Add(_("Export Mean Value of"));
    names.Add(_("Export Max Value of"));
    names.Add(_("Export Min Value of"));
    return names;
}

CScriptingSetupDialog::CScriptingSetupDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                                             const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style | wxRESIZE_BORDER)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* columns = new wxBoxSizer(wxHORIZONTAL);

    auto* left = new wxBoxSizer(wxVERTICAL);
    m_list = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxSize(160, 160));
    left->Add(m_list, 1, wxEXPAND);
    auto* list_buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* add = new wxButton(this, wxID_ADD, _("Add"));
    auto* remove = new wxButton(this, wxID_REMOVE, _("Remove"));
    list_buttons->Add(add, 1, wxRIGHT, 4);
    list_buttons->Add(remove, 1);
    left->Add(list_buttons, 0, wxEXPAND | wxTOP, 4);
    columns->Add(left, 1, wxEXPAND | wxALL, 6);

    auto* fields = new wxFlexGridSizer(2, 4, 6);
    fields->AddGrowableCol(1, 1);
    auto label = [&](const wxString& text) {
        fields->Add(new wxStaticText(this, wxID_ANY, text), 0, wxALIGN_CENTER_VERTICAL);
    };
    auto with_browse = [&](wxTextCtrl*& text, std::function<void()> browse) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        text = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(FIELD_WIDTH, -1));
        auto* button = new wxButton(this, wxID_ANY, wxT("..."), wxDefaultPosition, wxSize(44, -1));
        button->Bind(wxEVT_BUTTON, [browse](wxCommandEvent&) { browse(); });
        row->Add(text, 1, wxRIGHT, 2);
        row->Add(button, 0);
        fields->Add(row, 1, wxEXPAND);
    };
    label(_("Menu Text"));
    m_menu_text = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(FIELD_WIDTH, -1));
    fields->Add(m_menu_text, 1, wxEXPAND);
    label(_("Program"));
    with_browse(m_program, [this] { OnBrowseProgram(); });
    label(_("Additional Parameters"));
    m_parameters = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(FIELD_WIDTH, -1));
    fields->Add(m_parameters, 1, wxEXPAND);
    label(_("Export"));
    auto* export_row = new wxBoxSizer(wxHORIZONTAL);
    m_export_mode = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, ExportModeNames());
    m_points = new wxSpinCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 1,
                              1000000, 1);
    export_row->Add(m_export_mode, 1, wxRIGHT, 4);
    export_row->Add(m_points, 0);
    fields->Add(export_row, 1, wxEXPAND);
    label(_("Export File"));
    with_browse(m_export_file, [this] { OnBrowseExportFile(); });
    columns->Add(fields, 2, wxEXPAND | wxALL, 6);

    top->Add(columns, 1, wxEXPAND);
    top->Add(CreateSeparatedButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 6);
    SetSizer(top);
    // The asked size is a least size: the fields must stay readable.
    const wxSize best = GetBestSize();
    SetMinSize(best);
    SetSize(wxSize(std::max(size.x, best.x), std::max(size.y, best.y)));

    m_list->Bind(wxEVT_LISTBOX, [this](wxCommandEvent& event) { SelectEntry(event.GetSelection()); });
    add->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { AddEntry(); });
    remove->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RemoveEntry(); });
    // The list shows the menu text as it is typed.
    m_menu_text->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
        if (m_current >= 0 && m_current < static_cast<int>(m_list->GetCount()))
            m_list->SetString(static_cast<unsigned>(m_current), m_menu_text->GetValue());
    });
    ShowFields();
}

void CScriptingSetupDialog::SetScripts(const std::vector<CDataModule::ScriptInfo>& scripts)
{
    m_scripts = scripts;
    if (m_scripts.size() > MAX_SCRIPTS)
        m_scripts.resize(MAX_SCRIPTS);
    m_list->Clear();
    for (const CDataModule::ScriptInfo& script : m_scripts)
        m_list->Append(script.menu_text);
    m_current = -1;
    SelectEntry(m_scripts.empty() ? -1 : 0);
}

std::vector<CDataModule::ScriptInfo> CScriptingSetupDialog::GetScripts()
{
    StoreFields();
    return m_scripts;
}

void CScriptingSetupDialog::StoreFields()
{
    if (m_current < 0 || m_current >= static_cast<int>(m_scripts.size()))
        return;
    CDataModule::ScriptInfo& script = m_scripts[static_cast<size_t>(m_current)];
    script.menu_text = m_menu_text->GetValue();
    script.program_path = m_program->GetValue();
    script.program_args = m_parameters->GetValue();
    script.export_mode = std::max(0, m_export_mode->GetSelection());
    script.export_points = m_points->GetValue();
    script.export_file = m_export_file->GetValue();
}

void CScriptingSetupDialog::ShowFields()
{
    const bool any = m_current >= 0 && m_current < static_cast<int>(m_scripts.size());
    const CDataModule::ScriptInfo empty;
    const CDataModule::ScriptInfo& script = any ? m_scripts[static_cast<size_t>(m_current)] : empty;
    m_menu_text->ChangeValue(script.menu_text);
    m_program->ChangeValue(script.program_path);
    m_parameters->ChangeValue(script.program_args);
    m_export_mode->SetSelection(
        script.export_mode >= 0 && script.export_mode < CDataModule::SCRIPT_EXPORT_MODE_COUNT ? script.export_mode : 0);
    m_points->SetValue(std::max(1, script.export_points));
    m_export_file->ChangeValue(script.export_file);
    for (wxWindow* field : std::initializer_list<wxWindow*>{m_menu_text, m_program, m_parameters, m_export_mode,
                                                            m_points, m_export_file})
        field->Enable(any);
}

void CScriptingSetupDialog::SelectEntry(int index)
{
    StoreFields();
    m_current = index >= 0 && index < static_cast<int>(m_scripts.size()) ? index : -1;
    if (m_current >= 0)
        m_list->SetSelection(m_current);
    ShowFields();
}

void CScriptingSetupDialog::AddEntry()
{
    if (m_scripts.size() >= MAX_SCRIPTS)
        return;
    StoreFields();
    CDataModule::ScriptInfo script;
    script.menu_text = wxString::Format(_("Script %d"), static_cast<int>(m_scripts.size()) + 1);
    script.export_points = 1;
    m_scripts.push_back(script);
    m_list->Append(script.menu_text);
    m_current = -1;
    SelectEntry(static_cast<int>(m_scripts.size()) - 1);
}

void CScriptingSetupDialog::RemoveEntry()
{
    if (m_current < 0)
        return;
    const int removed = m_current;
    m_scripts.erase(m_scripts.begin() + removed);
    m_list->Delete(static_cast<unsigned>(removed));
    m_current = -1;
    SelectEntry(std::min(removed, static_cast<int>(m_scripts.size()) - 1));
}

void CScriptingSetupDialog::OnBrowseProgram()
{
    wxFileDialog dialog(this, _("Choose the program"), wxEmptyString, wxEmptyString, wxFileSelectorDefaultWildcardStr,
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST, wxDefaultPosition, wxDefaultSize, wxT("filedlg"));
    if (dialog.ShowModal() == wxID_OK)
        m_program->SetValue(dialog.GetPath());
}

void CScriptingSetupDialog::OnBrowseExportFile()
{
    wxFileDialog dialog(this, _("Choose the export file"), wxEmptyString, wxEmptyString,
                        _("Text (*.txt)|*.txt|Text for spreadsheets (*.xls)|*.xls|MATLAB (*.mat)|*.mat|DADiSP (*.dat)|*.dat"),
                        wxFD_SAVE, wxDefaultPosition, wxDefaultSize, wxT("filedlg"));
    if (dialog.ShowModal() == wxID_OK)
        m_export_file->SetValue(dialog.GetPath());
}
