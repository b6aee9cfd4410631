/*
 * Edits a list of script entries through one set of fields. The list box mirrors m_scripts index
 * for index: ShowScript copies an entry into the fields, and ReadControls copies the fields back.
 * After a change to m_scripts the handlers rebuild the list box with RefreshScriptList and then
 * call ShowScript, since rebuilding loses the selection. Moving an entry stores the fields first,
 * whereas selecting another one overwrites them. OK and Cancel have no handler here and leave
 * m_scripts as it is.
 */
#include "shared/ScriptingSetupDialog.h"

#include "shared/DialogScale.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/filepicker.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <utility>

// Creation by class name uses the default constructor, which runs only Init; Create has to follow
// before the dialog can be used.
wxIMPLEMENT_DYNAMIC_CLASS(CScriptingSetupDialog, wxDialog);

wxBEGIN_EVENT_TABLE(CScriptingSetupDialog, wxDialog)
    EVT_LISTBOX(CScriptingSetupDialog::ID_LIST, CScriptingSetupDialog::OnScriptSelected)
    EVT_BUTTON(CScriptingSetupDialog::ID_NEW, CScriptingSetupDialog::OnNew)
    EVT_BUTTON(CScriptingSetupDialog::ID_ADD, CScriptingSetupDialog::OnAdd)
    EVT_BUTTON(CScriptingSetupDialog::ID_UPDATE, CScriptingSetupDialog::OnUpdate)
    EVT_BUTTON(CScriptingSetupDialog::ID_DELETE, CScriptingSetupDialog::OnDelete)
    EVT_BUTTON(CScriptingSetupDialog::ID_UP, CScriptingSetupDialog::OnUp)
    EVT_BUTTON(CScriptingSetupDialog::ID_DOWN, CScriptingSetupDialog::OnDown)
wxEND_EVENT_TABLE()

wxArrayString CScriptingSetupDialog::ExportModeNames()
{
    // The position in this array is the number kept in m_exportMode, so reordering or inserting
    // names changes what existing entries mean.
    wxArrayString names;
    names.Add(_("No Data Exported"));
    names.Add(_("Export Value at every"));
    names.Add(_("Export Mean Value of"));
    names.Add(_("Export Max Value of"));
    names.Add(_("Export Min Value of"));
    return names;
}

CScriptingSetupDialog::CScriptingSetupDialog(wxWindow* parent, wxWindowID id, const wxString& caption,
                                             const wxPoint& pos, const wxSize& size, long style)
{
    Init();
    Create(parent, id, caption, pos, size, style);
}

void CScriptingSetupDialog::Init()
{
    m_scripts.clear();
    m_list = nullptr;
    m_menu_text = nullptr;
    m_program = nullptr;
    m_export_file = nullptr;
    m_export_mode = nullptr;
    m_parameters = nullptr;
    m_points = nullptr;
}

// The control pointers stay null until this has succeeded, so SetScripts, which uses the list box
// at once, may only be called afterwards.
bool CScriptingSetupDialog::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                   const wxSize& size, long style)
{
    // Keeps command events from the controls inside the dialog instead of passing them on to the
    // parent window.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, caption, pos, ScaledDialogSize(size), style, wxT("dialog")))
        return false;
    CreateControls();
    // Fits the window to its contents and makes that the minimum size. Centring comes afterwards
    // because it depends on the final size.
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    Centre();
    return true;
}

void CScriptingSetupDialog::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    top->Add(columns, 1, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    auto* left = new wxBoxSizer(wxVERTICAL);
    columns->Add(left, 0, wxGROW);
    // Builds two buttons side by side. The returned sizer belongs to nobody until the caller adds
    // it to `left`, which then owns it.
    auto buttonRow = [&](int firstId, const wxString& first, int secondId, const wxString& second) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(new wxButton(this, firstId, first), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        row->Add(new wxButton(this, secondId, second), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        return row;
    };
    left->Add(buttonRow(ID_NEW, _("New"), ID_ADD, _("Add")), 0, wxALIGN_CENTER_HORIZONTAL);
    left->Add(buttonRow(ID_UPDATE, _("Update"), ID_DELETE, _("Delete")), 0, wxALIGN_CENTER_HORIZONTAL);
    // Single selection is what lets the handlers treat GetSelection as the one current index.
    m_list = new wxListBox(this, ID_LIST, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_SINGLE);
    left->Add(m_list, 1, wxGROW | wxLEFT | wxRIGHT | wxTOP, 5);
    left->Add(buttonRow(ID_UP, _("Up"), ID_DOWN, _("Down")), 0, wxALIGN_CENTER_HORIZONTAL);

    auto* right = new wxBoxSizer(wxVERTICAL);
    columns->Add(right, 1, wxGROW);
    right->Add(new wxStaticText(this, wxID_STATIC, _("Menu Text ( how you want this to appear in the Scripting menu)")),
               0, wxALL, 5);
    m_menu_text = new wxTextCtrl(this, ID_MENU_TEXT);
    right->Add(m_menu_text, 0, wxGROW | wxLEFT | wxRIGHT | wxBOTTOM, 5);

    auto* group = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, _("Export Displayed Data to File")), wxVERTICAL);
    right->Add(group, 0, wxGROW | wxALL, 5);
    // Controls within the group take the static box as their parent, not the dialog, as wxWidgets
    // advises for static box sizers.
    wxWindow* box = group->GetStaticBox();
    auto* exportRow = new wxBoxSizer(wxHORIZONTAL);
    group->Add(exportRow, 0, wxGROW);
    const wxArrayString modes = ExportModeNames();
    m_export_mode = new wxComboBox(box, ID_EXPORT_MODE, modes[0], wxDefaultPosition, wxDefaultSize, modes,
                                   wxCB_DROPDOWN);
    m_export_mode->SetSelection(0);
    exportRow->Add(m_export_mode, 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    // GTK draws the spin buttons inside the control: at 80 pixels they would not show.
    m_points = new wxSpinCtrl(box, ID_POINTS, wxT("1"), wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 1, 100000, 1);
    exportRow->Add(m_points, 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    exportRow->Add(new wxStaticText(box, wxID_STATIC, _("data points")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_export_file = new wxFilePickerCtrl(box, ID_EXPORT_FILE, wxEmptyString, _("Export Data"),
                                         _("MatLab(*.mat)|*.mat|DADISP(*.dat)|*.dat|Excel(*.xls)|*.xls|Text(*.txt)|*.txt"),
                                         wxDefaultPosition, wxDefaultSize, wxFLP_USE_TEXTCTRL | wxFLP_SAVE);
    group->Add(m_export_file, 0, wxGROW | wxALL, 5);

    auto* programRow = new wxBoxSizer(wxHORIZONTAL);
    right->Add(programRow, 0, wxGROW);
    programRow->Add(new wxStaticText(this, wxID_STATIC, _("Program to Run"), wxDefaultPosition,
                                     wxSize(ScaledPixels(300), -1)),
                    1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_program = new wxFilePickerCtrl(this, ID_PROGRAM, wxEmptyString, _("Select a Program to Run"), wxT("*.*"),
                                     wxDefaultPosition, wxDefaultSize,
                                     wxFLP_USE_TEXTCTRL | wxFLP_OPEN | wxFLP_FILE_MUST_EXIST);
    right->Add(m_program, 0, wxGROW | wxALL, 5);

    auto* parametersRow = new wxBoxSizer(wxHORIZONTAL);
    right->Add(parametersRow, 0, wxGROW);
    parametersRow->Add(new wxStaticText(this, wxID_STATIC, _("Additional Parameters to be passed to the Program")), 0,
                       wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_parameters = new wxTextCtrl(this, ID_PARAMETERS);
    right->Add(m_parameters, 0, wxGROW | wxALL, 5);

    top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxGROW | wxALL, 5);
    SetSizer(top);
}

// Takes over the list and shows its first entry. With an empty list ShowScript returns at once and
// the fields stay as they were.
void CScriptingSetupDialog::SetScripts(std::vector<ScriptingInfo> scripts)
{
    m_scripts = std::move(scripts);
    RefreshScriptList();
    ShowScript(0);
}

// Selects an entry and fills the fields from it, discarding whatever was typed there. A negative
// index means the first entry, which OnDelete relies on; an index past the end changes nothing.
// SetSelection sends no event, so OnScriptSelected is not triggered from here.
void CScriptingSetupDialog::ShowScript(int index)
{
    index = std::max(index, 0);
    if (index >= static_cast<int>(m_scripts.size()))
        return;
    m_list->SetSelection(index);
    const ScriptingInfo& script = m_scripts[static_cast<size_t>(index)];
    m_menu_text->ChangeValue(script.m_menuText);
    m_program->SetPath(script.m_programPath);
    m_parameters->ChangeValue(script.m_parameters);
    m_points->SetValue(script.m_numPoints);
    // A mode outside the list (a damaged file) shows no item chosen.
    if (script.m_exportMode >= 0 && script.m_exportMode < static_cast<int>(m_export_mode->GetCount()))
        m_export_mode->SetSelection(script.m_exportMode);
    else
        m_export_mode->SetSelection(wxNOT_FOUND);
    m_export_file->SetPath(script.m_exportFilePath);
}

// Clearing the list box also drops its selection, so a caller that needs the index must read it
// beforehand and call ShowScript afterwards.
void CScriptingSetupDialog::RefreshScriptList()
{
    m_list->Clear();
    for (const ScriptingInfo& script : m_scripts)
        m_list->Append(script.m_menuText);
}

void CScriptingSetupDialog::ReadControls(ScriptingInfo& script) const
{
    script.m_menuText = m_menu_text->GetValue();
    script.m_programPath = m_program->GetPath();
    // With no item chosen this is wxNOT_FOUND (-1), which ShowScript again shows as no choice.
    script.m_exportMode = m_export_mode->GetSelection();
    script.m_numPoints = m_points->GetValue();
    script.m_parameters = m_parameters->GetValue();
    script.m_exportFilePath = m_export_file->GetPath();
}

// Writes the fields into the selected entry. The list is rebuilt because the menu text may have
// changed, and `selected` brings the selection back. Without a selection nothing is stored.
void CScriptingSetupDialog::StoreSelectedScript()
{
    const int selected = m_list->GetSelection();
    if (selected == wxNOT_FOUND || selected >= static_cast<int>(m_scripts.size()))
        return;
    ReadControls(m_scripts[static_cast<size_t>(selected)]);
    RefreshScriptList();
    ShowScript(selected);
}

void CScriptingSetupDialog::OnScriptSelected(wxCommandEvent&)
{
    ShowScript(m_list->GetSelection());
}

// Only resets the fields. The list keeps its selection, so Add afterwards makes a new entry, while
// Update overwrites the selected one.
void CScriptingSetupDialog::OnNew(wxCommandEvent&)
{
    m_menu_text->ChangeValue(wxEmptyString);
    m_program->SetPath(wxEmptyString);
    m_export_file->SetPath(wxEmptyString);
    m_export_mode->SetSelection(0);
    m_points->SetValue(1);
    m_parameters->ChangeValue(wxEmptyString);
}

void CScriptingSetupDialog::OnAdd(wxCommandEvent&)
{
    // Every entry needs a command id of the frame's script range.
    if (m_scripts.size() >= ScriptingInfo::MAX_ENTRIES)
    {
        wxMessageBox(wxString::Format(_("The Advanced menu holds at most %zu scripts. Delete one before adding another."),
                                      ScriptingInfo::MAX_ENTRIES),
                     _("Scripting"), wxOK | wxICON_INFORMATION, this);
        return;
    }
    ScriptingInfo script;
    ReadControls(script);
    m_scripts.push_back(script);
    RefreshScriptList();
    // The new entry sits at the end: with 3 entries before, it is shown at index 3.
    ShowScript(static_cast<int>(m_scripts.size()) - 1);
}

void CScriptingSetupDialog::OnUpdate(wxCommandEvent&)
{
    StoreSelectedScript();
}

void CScriptingSetupDialog::OnDelete(wxCommandEvent&)
{
    const int selected = m_list->GetSelection();
    if (selected == wxNOT_FOUND || selected >= static_cast<int>(m_scripts.size()))
        return;
    const wxString question =
        wxString::Format(_("Are you sure you want to delete %s?"), m_scripts[static_cast<size_t>(selected)].m_menuText);
    // No, Cancel and closing the question all keep the entry.
    if (wxMessageBox(question, _("Delete Script"), wxYES_NO | wxCANCEL | wxICON_QUESTION, this) != wxYES)
        return;
    m_scripts.erase(m_scripts.begin() + selected);
    RefreshScriptList();
    // Shows the entry before the deleted one: deleting index 2 shows 1. Deleting index 0 passes
    // -1, which ShowScript turns into 0, the new first entry. Once the list is empty the fields
    // keep the deleted entry's values.
    ShowScript(selected - 1);
}

void CScriptingSetupDialog::OnUp(wxCommandEvent&)
{
    const int selected = m_list->GetSelection();
    // Stored before the position check, so typed values are kept even if the entry is already at
    // the top. It must also precede the swap, or the final ShowScript would replace them with the
    // old values.
    StoreSelectedScript();
    if (selected == wxNOT_FOUND || selected == 0 || selected >= static_cast<int>(m_scripts.size()))
        return;
    std::swap(m_scripts[static_cast<size_t>(selected)], m_scripts[static_cast<size_t>(selected - 1)]);
    RefreshScriptList();
    ShowScript(selected - 1);
}

void CScriptingSetupDialog::OnDown(wxCommandEvent&)
{
    const int count = static_cast<int>(m_scripts.size());
    const int selected = m_list->GetSelection();
    StoreSelectedScript();
    // With 3 entries index 2 is the last and stays put, though its fields have been stored. For an
    // empty list GetSelection gives wxNOT_FOUND.
    if (selected == wxNOT_FOUND || selected >= count - 1)
        return;
    // The selection follows the moved entry: index 0 swaps with 1, and 1 is then shown.
    std::swap(m_scripts[static_cast<size_t>(selected)], m_scripts[static_cast<size_t>(selected + 1)]);
    RefreshScriptList();
    ShowScript(selected + 1);
}
