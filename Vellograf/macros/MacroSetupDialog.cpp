// The macro page: its controls, its state and the editing of steps.
#include "macros/MacroSetupDialog.h"

#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "macros/EventMacros.h"
#include "macros/MacroGeneralPanel.h"
#include "macros/MacroStepList.h"
#include "macros/MacroTables.h"
#include "shared/DialogScale.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/html/htmlwin.h>
#include <wx/intl.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <utility>

wxIMPLEMENT_DYNAMIC_CLASS(CMacroSetupDialog, wxPanel);

wxBEGIN_EVENT_TABLE(CMacroSetupDialog, wxPanel)
    EVT_COMBOBOX(CMacroSetupDialog::ID_MACRO_CHOICE, CMacroSetupDialog::OnMacroSelected)
    EVT_BUTTON(CMacroSetupDialog::ID_RENAME, CMacroSetupDialog::OnRenameClick)
    EVT_BUTTON(CMacroSetupDialog::ID_NEW, CMacroSetupDialog::OnNewClick)
    EVT_BUTTON(CMacroSetupDialog::ID_DELETE, CMacroSetupDialog::OnDeleteClick)
    EVT_BUTTON(CMacroSetupDialog::ID_MANAGE_MEDIA, CMacroSetupDialog::OnManageMediaClick)
    EVT_BUTTON(CMacroSetupDialog::ID_IMPORT_SHEET, CMacroSetupDialog::OnImportSheetClick)
    EVT_BUTTON(CMacroSetupDialog::ID_DELETE_SHEET, CMacroSetupDialog::OnDeleteSheetClick)
    EVT_BUTTON(CMacroSetupDialog::ID_IMPORT_STIMULATOR, CMacroSetupDialog::OnImportStimulatorClick)
    EVT_BUTTON(CMacroSetupDialog::ID_DELETE_STIMULATOR, CMacroSetupDialog::OnDeleteStimulatorClick)
    EVT_LIST_ITEM_SELECTED(CMacroSetupDialog::ID_STEP_LIST, CMacroSetupDialog::OnStepSelected)
    EVT_BUTTON(CMacroSetupDialog::ID_ADD, CMacroSetupDialog::OnAddClick)
    EVT_BUTTON(CMacroSetupDialog::ID_UPDATE, CMacroSetupDialog::OnUpdateClick)
    EVT_BUTTON(CMacroSetupDialog::ID_REMOVE, CMacroSetupDialog::OnRemoveClick)
    EVT_BUTTON(CMacroSetupDialog::ID_UP, CMacroSetupDialog::OnUpClick)
    EVT_BUTTON(CMacroSetupDialog::ID_DOWN, CMacroSetupDialog::OnDownClick)
    EVT_LISTBOX(CMacroSetupDialog::ID_OPERATIONS, CMacroSetupDialog::OnOperationSelected)
    EVT_BUTTON(CMacroSetupDialog::ID_IMPORT, CMacroSetupDialog::OnImportClick)
    EVT_BUTTON(CMacroSetupDialog::ID_EXPORT, CMacroSetupDialog::OnExportClick)
    EVT_BUTTON(CMacroSetupDialog::ID_NO_ACTION, CMacroSetupDialog::OnNoAction)
wxEND_EVENT_TABLE()

namespace
{
// A button of the page: exact fit, with a 16 by 16 picture where one is given.
wxButton* NewButton(wxWindow* parent, int id, const wxString& label, const wxArtID& art = wxArtID())
{
    auto* button = new wxButton(parent, id, label, wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    if (!art.empty())
        button->SetBitmap(wxArtProvider::GetBitmapBundle(art, wxART_BUTTON, wxSize(16, 16)), wxLEFT);
    return button;
}
}   // namespace

CMacroSetupDialog::CMacroSetupDialog()
{
    Init();
}

CMacroSetupDialog::CMacroSetupDialog(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                     long style)
{
    Init();
    Create(parent, id, pos, size, style);
}

CMacroSetupDialog::~CMacroSetupDialog() = default;

void CMacroSetupDialog::Init()
{
    m_current_macro = 0;
    m_selected_step = 0;
    m_shown_kind = -1;
    m_working_step.Reset(-1);
    m_doc = nullptr;
    m_selecting = false;
    m_macro_choice = nullptr;
    m_new_button = m_rename_button = m_delete_button = m_import_button = m_export_button = nullptr;
    m_manage_media_button = m_import_sheet_button = m_delete_sheet_button = nullptr;
    m_import_stimulator_button = m_delete_stimulator_button = nullptr;
    m_splitter = nullptr;
    m_editor_pane = m_steps_pane = nullptr;
    m_operations = nullptr;
    m_step_area = nullptr;
    m_add_mark = nullptr;
    m_mark_text = nullptr;
    m_update_button = m_remove_button = m_add_button = nullptr;
    m_help = nullptr;
    m_macro_name = nullptr;
    m_up_button = m_down_button = nullptr;
    m_step_list = nullptr;
}

bool CMacroSetupDialog::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    // The page handles its own commands; none reaches the dialog around it.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_BLOCK_EVENTS);
    wxPanel::Create(parent, id, pos, size, style, wxT("panel"));
    CreateControls();
    Centre(wxBOTH);
    return true;
}

void CMacroSetupDialog::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    auto* row1 = new wxBoxSizer(wxHORIZONTAL);
    top->Add(row1, 0, wxEXPAND | wxALL, 5);
    row1->Add(new wxStaticText(this, wxID_STATIC, _("Current Macro")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_macro_choice = new wxComboBox(this, ID_MACRO_CHOICE, wxEmptyString, wxDefaultPosition,
                                    wxSize(ScaledPixels(200), -1), 0, nullptr, wxCB_DROPDOWN | wxCB_READONLY);
    row1->Add(m_macro_choice, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_new_button = NewButton(this, ID_NEW, _("New"));
    m_rename_button = NewButton(this, ID_RENAME, _("Rename"));
    m_delete_button = NewButton(this, ID_DELETE, _("Delete"));
    m_import_button = NewButton(this, ID_IMPORT, _("Import"));
    m_export_button = NewButton(this, ID_EXPORT, _("Export"));
    for (wxButton* button : {m_new_button, m_rename_button, m_delete_button, m_import_button, m_export_button})
        row1->Add(button, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    row1->Add(5, 5, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    auto* row2 = new wxBoxSizer(wxHORIZONTAL);
    top->Add(row2, 0, wxEXPAND, 0);
    m_manage_media_button = NewButton(this, ID_MANAGE_MEDIA, _("Manage Media"));
    m_import_sheet_button = NewButton(this, ID_IMPORT_SHEET, _("Import Sheet"));
    m_delete_sheet_button = NewButton(this, ID_DELETE_SHEET, _("Delete Sheet"));
    m_import_stimulator_button = NewButton(this, ID_IMPORT_STIMULATOR, _("Import Stimulator Settings"));
    m_delete_stimulator_button = NewButton(this, ID_DELETE_STIMULATOR, _("Delete Stimulator Settings"));
    for (wxButton* button : {m_manage_media_button, m_import_sheet_button, m_delete_sheet_button,
                             m_import_stimulator_button, m_delete_stimulator_button})
        row2->Add(button, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    m_splitter = new wxSplitterWindow(this, ID_SPLITTER, wxDefaultPosition,
                                      wxSize(ScaledPixels(100), ScaledPixels(100)), wxSP_3DSASH | wxNO_BORDER);
    m_splitter->SetMinimumPaneSize(0);

    // The steps pane first, then the step editor pane (the order of the tab keys).
    m_steps_pane = new wxPanel(m_splitter, ID_STEPS_PANE, wxDefaultPosition, wxDefaultSize,
                               wxSUNKEN_BORDER | wxTAB_TRAVERSAL);
    auto* steps = new wxBoxSizer(wxVERTICAL);
    m_steps_pane->SetSizer(steps);
    auto* steps_top = new wxBoxSizer(wxHORIZONTAL);
    steps->Add(steps_top, 0, wxEXPAND | wxALL, 5);
    // A long name is cut short rather than pushing the buttons out of the pane.
    m_macro_name = new wxStaticText(m_steps_pane, ID_MACRO_NAME, _("Macro Name"), wxDefaultPosition, wxDefaultSize,
                                    wxST_ELLIPSIZE_END);
    m_macro_name->SetMinSize(wxSize(ScaledPixels(40), -1));
    steps_top->Add(m_macro_name, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_up_button = NewButton(m_steps_pane, ID_UP, _("Up"), wxART_GO_UP);
    m_down_button = NewButton(m_steps_pane, ID_DOWN, _("Down"), wxART_GO_DOWN);
    steps_top->Add(m_up_button, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    steps_top->Add(m_down_button, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_step_list = new CMacroStepList(m_steps_pane, ID_STEP_LIST, wxSize(ScaledPixels(200), -1));
    steps->Add(m_step_list, 1, wxEXPAND | wxALL, 5);

    m_editor_pane = new wxPanel(m_splitter, ID_EDITOR_PANE, wxDefaultPosition, wxSize(ScaledPixels(200), -1),
                                wxSUNKEN_BORDER | wxTAB_TRAVERSAL);
    auto* editor = new wxBoxSizer(wxVERTICAL);
    m_editor_pane->SetSizer(editor);
    auto* editor_top = new wxBoxSizer(wxHORIZONTAL);
    editor->Add(editor_top, 0, wxEXPAND | wxALL, 5);
    auto* operations = new wxBoxSizer(wxVERTICAL);
    editor_top->Add(operations, 0, wxALL, 5);
    operations->Add(new wxStaticText(m_editor_pane, wxID_STATIC, _("Operations")), 0, wxALIGN_CENTER_HORIZONTAL | wxALL,
                    2);
    wxArrayString kinds;
    for (const wxString& name : g_macroStepKindNames)
        kinds.Add(wxGetTranslation(name));
    m_operations = new wxListBox(m_editor_pane, ID_OPERATIONS, wxDefaultPosition, wxSize(-1, ScaledPixels(350)), kinds,
                                 wxLB_SINGLE);
    operations->Add(m_operations, 0, wxALL, 2);

    m_step_area = new wxBoxSizer(wxVERTICAL);
    editor_top->Add(m_step_area, 1, wxEXPAND | wxALL, 5);
    // The step panels come in here (Editor), each the first time its kind is shown.
    auto* mark = new wxBoxSizer(wxHORIZONTAL);
    m_step_area->Add(mark, 0, wxEXPAND | wxALL, 5);
    m_add_mark = new wxCheckBox(m_editor_pane, ID_ADD_MARK, _("Add Mark to Record"));
    mark->Add(m_add_mark, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_mark_text = new wxTextCtrl(m_editor_pane, ID_MARK_TEXT);
    mark->Add(m_mark_text, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_step_area->Add(buttons, 0, wxALL, 5);
    m_update_button = NewButton(m_editor_pane, ID_UPDATE, _("Update"), wxART_TICK_MARK);
    m_remove_button = NewButton(m_editor_pane, ID_REMOVE, _("Remove"), wxART_MINUS);
    m_add_button = NewButton(m_editor_pane, ID_ADD, _("Add"), wxART_PLUS);
    for (wxButton* button : {m_update_button, m_remove_button, m_add_button})
        buttons->Add(button, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    m_help = new wxHtmlWindow(m_editor_pane, ID_HELP, wxDefaultPosition,
                              wxSize(ScaledPixels(200), ScaledPixels(150)), wxHW_SCROLLBAR_AUTO | wxSUNKEN_BORDER);
    editor->Add(m_help, 1, wxEXPAND | wxALL, 5);

    // The step list keeps room for its descriptions whatever the page's width:
    // the sash stands that far from the right edge.
    m_splitter->SplitVertically(m_editor_pane, m_steps_pane, -ScaledPixels(290));
    m_splitter->SetSashGravity(0.5);
    m_splitter->SetMinimumPaneSize(175);
    // Until the page is first shown the splitter keeps its stand-in size, and
    // GTK's first sizing of the page gives the panes what that leaves them:
    // too little for the operations list to be drawn. It stands in at its best
    // size instead (its least size stays; the sash waits for its real size).
    m_splitter->SetSize(m_splitter->GetBestSize());
    top->Add(m_splitter, 1, wxEXPAND | wxALL, 5);

    for (wxButton* button : {m_update_button, m_remove_button, m_add_button, m_rename_button, m_delete_button,
                             m_export_button})
        button->Disable();
    ShowStepPanel(-1);
}

wxButton* CMacroSetupDialog::GetButton(int id) const
{
    for (wxButton* button : {m_new_button, m_rename_button, m_delete_button, m_import_button, m_export_button,
                             m_manage_media_button, m_import_sheet_button, m_delete_sheet_button,
                             m_import_stimulator_button, m_delete_stimulator_button, m_update_button,
                             m_remove_button, m_add_button, m_up_button, m_down_button})
        if (button && button->GetId() == id)
            return button;
    return nullptr;
}

CMacroStepEditor* CMacroSetupDialog::Editor(int kind) const
{
    if (kind < 0 || kind >= MACRO_KIND_COUNT)
        return nullptr;
    std::unique_ptr<CMacroStepEditor>& editor = m_editors[static_cast<size_t>(kind)];
    if (!editor)
    {
        // Made when first needed: the page opens without building the many
        // controls of panels the user may never show.
        editor = MakeMacroStepEditor(kind, m_editor_pane);
        wxWindow* panel = editor->GetWindow();
        panel->Hide();
        m_step_area->Insert(0, panel, 0, wxEXPAND | wxALL, 5);
        if (auto* general = dynamic_cast<CMacroGeneralPanel*>(panel))
            general->m_view_names = m_view_names;
    }
    return editor.get();
}

wxWindow* CMacroSetupDialog::GetStepPanel(int kind) const
{
    CMacroStepEditor* editor = Editor(kind);
    return editor ? editor->GetWindow() : nullptr;
}

void CMacroSetupDialog::ReadSettingsFromDocument(CVgfDocument& doc)
{
    m_doc = &doc;
    m_read_macros = ReadMacroList(doc.GetDataModule().GetMacros());
    m_macros = m_read_macros;
    SetViewNames(doc.GetViewNames());
    RefreshFileLists();
    if (!m_macros.empty())
    {
        m_current_macro = 0;
        m_selected_step = -1;
    }
    FillMacroComboBox();
}

void CMacroSetupDialog::SetMacros(std::vector<CMacroVector> macros)
{
    m_read_macros = macros;
    m_macros = std::move(macros);
    if (!m_macros.empty())
    {
        m_current_macro = 0;
        m_selected_step = -1;
    }
    FillMacroComboBox();
}

void CMacroSetupDialog::SaveSettingsToDocument(CVgfDocument& doc)
{
    if (CheckMacroList())
        UpdateSelectedStep();
    CDataModule& module = doc.GetDataModule();
    std::vector<CEvent> events = module.GetEvents();
    LinkEvents(events);
    module.GetMacros() = WriteMacroList(m_macros);
    module.SetEvents(std::move(events));
    module.SetModifiedFlags(CDataModule::MODIFIED_DOCUMENT);
}

void CMacroSetupDialog::LinkEvents(std::vector<CEvent>& events) const
{
    LinkEventMacros(events, m_read_macros);
    LinkEventMacros(events, m_macros);
}

wxArrayString CMacroSetupDialog::GetMacroNames() const
{
    wxArrayString names;
    for (const CMacroVector& macro : m_macros)
        names.Add(macro.m_name);
    return names;
}

void CMacroSetupDialog::SetViewNames(const wxArrayString& names)
{
    m_view_names = names;
    if (m_editors[MACRO_GENERAL])
        static_cast<CMacroGeneralPanel*>(m_editors[MACRO_GENERAL]->GetWindow())->m_view_names = names;
}

CMacroVector* CMacroSetupDialog::CurrentMacro()
{
    return m_current_macro >= 0 && static_cast<size_t>(m_current_macro) < m_macros.size()
               ? &m_macros[static_cast<size_t>(m_current_macro)]
               : nullptr;
}

void CMacroSetupDialog::ShowHelp(const wxString& page)
{
    if (page == m_help_page)
        return;
    m_help_page = page;
    m_help->SetPage(page);
}

void CMacroSetupDialog::EnableStepButtons(bool update_remove, bool add)
{
    m_update_button->Enable(update_remove);
    m_remove_button->Enable(update_remove);
    m_add_button->Enable(add);
}

bool CMacroSetupDialog::CheckMacroList()
{
    const bool any = !m_macros.empty();
    m_splitter->Enable(any);
    m_rename_button->Enable(any);
    m_delete_button->Enable(any);
    m_export_button->Enable(any);
    if (!any)
        return false;
    ShowHelp(g_macroPageHelp);
    if (m_current_macro < 0)
        m_current_macro = 0;
    if (static_cast<size_t>(m_current_macro) >= m_macros.size())
        m_current_macro = static_cast<int>(m_macros.size()) - 1;
    return true;
}

void CMacroSetupDialog::FillMacroComboBox()
{
    m_macro_choice->Clear();
    if (m_macros.empty())
    {
        m_splitter->Disable();
        CheckMacroList();
        m_step_list->Clear();
        m_macro_name->SetLabel(_("Macro Name"));
        return;
    }
    for (const CMacroVector& macro : m_macros)
        m_macro_choice->Append(macro.m_name);
    m_splitter->Enable();
    if (m_current_macro >= 0 && static_cast<size_t>(m_current_macro) < m_macros.size())
        m_macro_choice->SetSelection(m_current_macro);
    ShowMacro(0);
}

void CMacroSetupDialog::ShowMacro(int step)
{
    if (!CheckMacroList())
        return;
    CMacroVector& macro = *CurrentMacro();
    m_macro_name->SetLabel(macro.m_name);
    m_selected_step = step;
    FillStepList();
    if (!macro.m_steps.empty())
    {
        m_selecting = true;
        m_step_list->SetSelection(m_selected_step);
        m_selecting = false;
        ShowSelectedStep();
    }
    else
        ShowHelp(g_macroPageHelp);
}

void CMacroSetupDialog::FillStepList()
{
    CMacroVector* macro = CurrentMacro();
    m_selecting = true;
    m_step_list->SetLines(macro ? DescribeMacroSteps(*macro) : wxArrayString());
    if (m_selected_step >= 0 && m_step_list->GetCount() > 0)
        m_step_list->SetSelection(m_selected_step);
    m_selecting = false;
}

void CMacroSetupDialog::ShowStepPanel(int kind)
{
    for (const auto& editor : m_editors)
        if (editor)
            editor->GetWindow()->Hide();
    m_add_mark->Show();
    m_mark_text->Show();
    if (wxWindow* panel = GetStepPanel(kind))
        panel->Show();
    ShowHelp(MacroHelpPage(kind));
    m_editor_pane->Layout();
}

void CMacroSetupDialog::SetStepSettings(const CMacroObject& step)
{
    m_shown_kind = step.m_kind;
    ShowStepPanel(m_shown_kind);
    if (m_shown_kind >= 0 && m_shown_kind < MACRO_KIND_COUNT)
        Editor(m_shown_kind)->SetSettings(step);
    m_add_mark->SetValue(step.m_addMark != 0);
    m_mark_text->ChangeValue(step.m_markText);
}

void CMacroSetupDialog::GetStepSettings(CMacroObject& step)
{
    m_shown_kind = step.m_kind;
    if (m_shown_kind >= 0 && m_shown_kind < MACRO_KIND_COUNT)
        Editor(m_shown_kind)->GetSettings(step);
    step.m_addMark = m_add_mark->GetValue() ? 1 : 0;
    step.m_markText = m_mark_text->GetValue();
}

void CMacroSetupDialog::ShowSelectedStep()
{
    if (!CheckMacroList())
        return;
    CMacroVector& macro = *CurrentMacro();
    if (m_selected_step < 0 || static_cast<size_t>(m_selected_step) >= macro.m_steps.size())
        return;
    const CMacroObject& step = macro.m_steps[static_cast<size_t>(m_selected_step)];
    SetStepSettings(step);
    m_working_step = step;
    if (step.m_kind >= 0 && step.m_kind < MACRO_KIND_COUNT)
        m_operations->SetSelection(step.m_kind);
    else
        m_operations->SetSelection(wxNOT_FOUND);
    EnableStepButtons(true, true);
}

void CMacroSetupDialog::UpdateSelectedStep()
{
    if (!CheckMacroList())
        return;
    CMacroVector& macro = *CurrentMacro();
    if (m_selected_step < 0 || static_cast<size_t>(m_selected_step) >= macro.m_steps.size())
        return;
    GetStepSettings(macro.m_steps[static_cast<size_t>(m_selected_step)]);
    FillStepList();
}

void CMacroSetupDialog::OnOperationSelected(wxCommandEvent& event)
{
    const int kind = event.GetSelection();
    if (m_macros.empty() && !AskNewMacro())
        return;
    if (m_macros.empty())
        return;
    m_working_step.Reset(kind);
    SetStepSettings(m_working_step);
    EnableStepButtons(false, true);
}

void CMacroSetupDialog::OnStepSelected(wxListEvent& event)
{
    if (m_selecting)
        return;
    m_selected_step = static_cast<int>(event.GetIndex());
    ShowSelectedStep();
}

void CMacroSetupDialog::OnMacroSelected(wxCommandEvent&)
{
    m_selected_step = -1;
    m_current_macro = m_macro_choice->GetSelection();
    ShowMacro(0);
}

void CMacroSetupDialog::OnAddClick(wxCommandEvent&)
{
    GetStepSettings(m_working_step);
    if (m_macros.empty())
        AskNewMacro();
    if (!CheckMacroList())
        return;
    std::vector<CMacroObject>& steps = CurrentMacro()->m_steps;
    const int n = static_cast<int>(steps.size());
    int s = m_selected_step;
    if (n == 0)
    {
        steps.push_back(m_working_step);
        s = 0;
    }
    else
    {
        // After the selected step, or first when none is (an index past the
        // list counts as the last step).
        s = std::min(std::max(s, -1), n - 1) + 1;
        steps.insert(steps.begin() + s, m_working_step);
    }
    m_selected_step = s;
    // A block that opens gets its end step at once. An end step added by
    // itself is one step: adding a second would close a block that is not open.
    if ((m_working_step.m_kind == MACRO_LOOP || m_working_step.m_kind == MACRO_CONDITIONAL) &&
        m_working_step.GetNestingChange() > 0)
    {
        CMacroObject end(m_working_step.m_kind);
        end.m_intParams = {1, 0};
        steps.insert(steps.begin() + s + 1, end);
    }
    ShowMacro(m_selected_step);
}

void CMacroSetupDialog::OnRemoveClick(wxCommandEvent&)
{
    if (!CheckMacroList())
        return;
    m_selected_step = m_step_list->GetSelection();
    std::vector<CMacroObject>& steps = CurrentMacro()->m_steps;
    if (steps.empty() || m_selected_step < 0 || static_cast<size_t>(m_selected_step) >= steps.size())
        return;
    steps.erase(steps.begin() + m_selected_step);
    if (static_cast<size_t>(m_selected_step) >= steps.size())
        m_selected_step = static_cast<int>(steps.size()) - 1;
    ShowMacro(m_selected_step);
}

void CMacroSetupDialog::OnUpClick(wxCommandEvent&)
{
    if (!CheckMacroList())
        return;
    m_selected_step = m_step_list->GetSelection();
    std::vector<CMacroObject>& steps = CurrentMacro()->m_steps;
    if (m_selected_step <= 0 || steps.size() < 2 || static_cast<size_t>(m_selected_step) >= steps.size())
        return;
    std::swap(steps[static_cast<size_t>(m_selected_step)], steps[static_cast<size_t>(m_selected_step) - 1]);
    --m_selected_step;
    FillStepList();
}

void CMacroSetupDialog::OnDownClick(wxCommandEvent&)
{
    if (!CheckMacroList())
        return;
    m_selected_step = m_step_list->GetSelection();
    std::vector<CMacroObject>& steps = CurrentMacro()->m_steps;
    if (m_selected_step < 0 || steps.size() < 2 || static_cast<size_t>(m_selected_step) + 1 >= steps.size())
        return;
    std::swap(steps[static_cast<size_t>(m_selected_step)], steps[static_cast<size_t>(m_selected_step) + 1]);
    ++m_selected_step;
    FillStepList();
}

void CMacroSetupDialog::OnUpdateClick(wxCommandEvent&)
{
    UpdateSelectedStep();
}

void CMacroSetupDialog::OnNoAction(wxCommandEvent&)
{
}
