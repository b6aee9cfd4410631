// The macro page: lists of macros and steps, the step fields, macro files.
#include "macros/MacroEditDialog.h"

#include "foundation/SharedConstants.h"
#include "macros/MacroColorPanel.h"
#include "macros/MacroConditionalPanel.h"
#include "macros/MacroDoutPanel.h"
#include "macros/MacroGeneralPanel.h"
#include "macros/MacroImagePanel.h"
#include "macros/MacroLoopPanel.h"
#include "macros/MacroNumbers.h"
#include "macros/MacroSheetPanel.h"
#include "macros/MacroStimulatorPanel.h"
#include "macros/MacroTables.h"
#include "macros/MacroTextPanel.h"
#include "macros/MacroTrust.h"
#include "macros/MacroVariablePanel.h"
#include "macros/MacroWT1Panel.h"
#include "shared/DialogScale.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/ffile.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/html/htmlwin.h>
#include <wx/intl.h>
#include <wx/listbox.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tokenzr.h>

#include <algorithm>
#include <string>

namespace
{
// 16 MiB, or 16777216 bytes. ImportMacroFile reads a file whole, so this also bounds the memory it
// asks for.
constexpr size_t MAX_MACRO_FILE_BYTES = 16u << 20;

// Gives the form that Words takes apart again: {1, 20, 3} becomes "1 20 3", and an empty list an
// empty text.
wxString JoinInts(const std::vector<int32_t>& values)
{
    wxString text;
    for (int32_t v : values)
        text << (text.empty() ? wxT("") : wxT(" ")) << FormatMacroInt(v);
    return text;
}

wxString JoinReals(const std::vector<float>& values)
{
    wxString text;
    for (float v : values)
    {
        wxString number = FormatMacroReal(v);
        // Cuts trailing zeros but keeps one digit after the point: 2.500 becomes 2.5 and 3.000
        // becomes 3.0. This counts on a decimal point in the formatted number, since the zeros of
        // a plain 100 would go as well.
        while (number.EndsWith(wxT("0")) && !number.EndsWith(wxT(".0")))
            number.RemoveLast();
        text << (text.empty() ? wxT("") : wxT(" ")) << number;
    }
    return text;
}

// Splits at blanks, tabs, commas and semicolons. Separators in a row count as one, so "1, 2;;3"
// gives three words and no empty one.
std::vector<wxString> Words(const wxString& text)
{
    std::vector<wxString> words;
    wxStringTokenizer tokens(text, wxT(" \t,;"), wxTOKEN_STRTOK);
    while (tokens.HasMoreTokens())
        words.push_back(tokens.GetNextToken());
    return words;
}
}   // namespace

CMacroEditDialog::CMacroEditDialog(wxWindow* parent, std::vector<CMacroVector> macros)
    : wxDialog(parent, ID_DIALOG, _("Preferences Dialog"), wxDefaultPosition, ScaledDialogSize(wxSize(900, 700)),
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER),
      m_macros(std::move(macros))
{
    // The controls must exist before anything is shown in them, and the list must be filled before
    // SelectMacro marks an entry in it. With no macros, -1 leaves nothing selected. The step
    // editor then starts on an empty General step.
    CreateControls();
    RefreshMacroList();
    SelectMacro(m_macros.empty() ? -1 : 0);
    ShowStepEditor(MACRO_GENERAL);
    WithStepPanel(MACRO_GENERAL, [](auto* panel) { panel->SetSettings(CMacroObject(MACRO_GENERAL)); });
}

// Calls the action with the step panel of the kind as its own class; false for
// a kind without a panel.
template <class Action>
bool CMacroEditDialog::WithStepPanel(int kind, Action action) const
{
    wxPanel* panel = GetStepPanel(kind);
    if (!panel)
        return false;
    // Each panel class has its own SetSettings and GetSettings, which wxPanel lacks, so the action
    // is compiled once per class and called with the real type. The casts are unchecked:
    // CreateControls must store under each kind the very class named here, and a new panel needs
    // an entry in both places.
    switch (kind)
    {
    case MACRO_GENERAL: action(static_cast<CMacroGeneralPanel*>(panel)); break;
    case MACRO_STIMULATOR: action(static_cast<CmacroStimulatorPanel*>(panel)); break;
    case MACRO_DIGITAL_OUTPUT: action(static_cast<CMacroDoutPanel*>(panel)); break;
    case MACRO_TEXT: action(static_cast<CMacroTextPanel*>(panel)); break;
    case MACRO_COLOR: action(static_cast<CMacroColorPanel*>(panel)); break;
    case MACRO_MEDIA: action(static_cast<CMacroImagePanel*>(panel)); break;
    case MACRO_SHEET: action(static_cast<CMacroSheetPanel*>(panel)); break;
    case MACRO_LOOP: action(static_cast<CMacroLoopPanel*>(panel)); break;
    case MACRO_PARAMETER: action(static_cast<CMacroVariablePanel*>(panel)); break;
    case MACRO_CONDITIONAL: action(static_cast<cmacroconditionalpanel*>(panel)); break;
    case MACRO_GAS_SWITCHER: action(static_cast<CMacroWT1Panel*>(panel)); break;
    default: return false;
    }
    return true;
}

// Null both for a number outside the kinds, such as the -1 of an empty selection, and for a kind
// that has no panel.
wxPanel* CMacroEditDialog::GetStepPanel(int kind) const
{
    return kind >= 0 && kind < MACRO_KIND_COUNT ? m_step_panels[static_cast<size_t>(kind)] : nullptr;
}

// Needs the General panel, which CreateControls makes within the constructor; the pointer is not
// tested.
void CMacroEditDialog::SetViewNames(const wxArrayString& names)
{
    static_cast<CMacroGeneralPanel*>(GetStepPanel(MACRO_GENERAL))->m_view_names = names;
}

// Hides every panel before showing one, so that two are never visible together. The raw fields and
// their labels appear exactly when the kind has no panel. Hidden windows take no room in the
// sizers, hence the new layout.
void CMacroEditDialog::ShowStepEditor(int kind)
{
    for (wxPanel* panel : m_step_panels)
        if (panel)
            panel->Hide();
    wxPanel* shown = GetStepPanel(kind);
    if (shown)
        shown->Show();
    for (wxWindow* field : m_raw_fields)
        field->Show(!shown);
    Layout();
}

void CMacroEditDialog::OnKindChosen()
{
    const int kind = m_kind->GetSelection();
    ShowStepEditor(kind);
    ShowHelp(kind);
    // A new step of the kind: the panel keeps what it showed last where the
    // empty step says nothing.
    if (WithStepPanel(kind, [kind](auto* panel) { panel->SetSettings(CMacroObject(kind)); }))
        return;
    // A newly chosen kind shows every number it takes, so that none is missed.
    const CMacroObject step = GetStepFromFields();
    // GetStepFromFields has read the raw fields as a step of the new kind and filled in what was
    // missing; here the completed lists go back into the fields. ChangeValue sends no text event.
    m_ints->ChangeValue(JoinInts(step.m_intParams));
    m_reals->ChangeValue(JoinReals(step.m_floatParams));
}

void CMacroEditDialog::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* page = new wxStaticBoxSizer(wxHORIZONTAL, this, _("Macro"));
    top->Add(page, 1, wxEXPAND | wxALL, 5);

    auto* left = new wxBoxSizer(wxVERTICAL);
    m_macro_list = new wxListBox(page->GetStaticBox(), wxID_ANY);
    left->Add(m_macro_list, 1, wxEXPAND | wxALL, 3);
    left->Add(new wxStaticText(page->GetStaticBox(), wxID_ANY, _("Name")), 0, wxLEFT | wxTOP, 3);
    m_name = new wxTextCtrl(page->GetStaticBox(), wxID_ANY);
    left->Add(m_name, 0, wxEXPAND | wxALL, 3);
    auto* macro_buttons = new wxGridSizer(2, 3, 3);
    // Makes a button in the static box and puts it in the sizer. The handler is copied into the
    // binding because it runs long after CreateControls has returned; for the same reason handlers
    // passed in may capture the dialog but no local variable.
    auto add_button = [&](wxSizer* sizer, const wxString& label, auto handler) {
        auto* button = new wxButton(page->GetStaticBox(), wxID_ANY, label);
        button->Bind(wxEVT_BUTTON, [handler](wxCommandEvent&) { handler(); });
        sizer->Add(button, 0, wxEXPAND);
        return button;
    };
    add_button(macro_buttons, _("New Macro"), [this] { AddMacro(_("Macro")); });
    add_button(macro_buttons, _("Delete Macro"), [this] { DeleteMacro(); });
    add_button(macro_buttons, _("Import..."), [this] { OnImport(); });
    add_button(macro_buttons, _("Export..."), [this] { OnExport(); });
    left->Add(macro_buttons, 0, wxEXPAND | wxALL, 3);
    page->Add(left, 1, wxEXPAND);

    auto* right = new wxBoxSizer(wxVERTICAL);
    m_step_list = new wxListBox(page->GetStaticBox(), wxID_ANY);
    right->Add(m_step_list, 1, wxEXPAND | wxALL, 3);
    auto* fields = new wxFlexGridSizer(2, 3, 3);
    fields->AddGrowableCol(1);
    auto label = [&](const wxString& text) {
        auto* made = new wxStaticText(page->GetStaticBox(), wxID_ANY, text);
        fields->Add(made, 0, wxALIGN_CENTER_VERTICAL);
        return made;
    };
    label(_("Step"));
    wxArrayString kinds;
    // The position in this choice is used as the step's kind, so the names must stand in the order
    // of the kind numbers.
    for (const wxString& name : g_macroStepKindNames)
        kinds.Add(name);
    m_kind = new wxChoice(page->GetStaticBox(), wxID_ANY, wxDefaultPosition, wxDefaultSize, kinds);
    m_kind->SetSelection(0);
    fields->Add(m_kind, 0, wxEXPAND);
    // Labels are collected along with their fields, so that ShowStepEditor shows and hides both
    // together.
    m_raw_fields.push_back(label(_("Integers")));
    m_ints = new wxTextCtrl(page->GetStaticBox(), wxID_ANY, wxT("0"));
    fields->Add(m_ints, 0, wxEXPAND);
    m_raw_fields.push_back(m_ints);
    m_raw_fields.push_back(label(_("Numbers")));
    m_reals = new wxTextCtrl(page->GetStaticBox(), wxID_ANY);
    fields->Add(m_reals, 0, wxEXPAND);
    m_raw_fields.push_back(m_reals);
    m_raw_fields.push_back(label(_("Texts (one a line)")));
    m_texts = new wxTextCtrl(page->GetStaticBox(), wxID_ANY, wxEmptyString, wxDefaultPosition,
                             wxSize(-1, ScaledPixels(60)), wxTE_MULTILINE);
    fields->Add(m_texts, 0, wxEXPAND);
    m_raw_fields.push_back(m_texts);
    right->Add(fields, 0, wxEXPAND | wxALL, 3);

    // One panel per kind that has one, created once; the page shows one at a time.
    auto* panels = new wxBoxSizer(wxVERTICAL);
    wxWindow* area = page->GetStaticBox();
    m_step_panels[MACRO_GENERAL] = new CMacroGeneralPanel(area, wxID_ANY);
    m_step_panels[MACRO_STIMULATOR] = new CmacroStimulatorPanel(area, wxID_ANY);
    m_step_panels[MACRO_DIGITAL_OUTPUT] = new CMacroDoutPanel(area, wxID_ANY);
    m_step_panels[MACRO_TEXT] = new CMacroTextPanel(area, wxID_ANY);
    m_step_panels[MACRO_COLOR] = new CMacroColorPanel(area, wxID_ANY);
    m_step_panels[MACRO_MEDIA] = new CMacroImagePanel(area, wxID_ANY);
    m_step_panels[MACRO_SHEET] = new CMacroSheetPanel(area, wxID_ANY);
    m_step_panels[MACRO_LOOP] = new CMacroLoopPanel(area, wxID_ANY);
    m_step_panels[MACRO_PARAMETER] = new CMacroVariablePanel(area, wxID_ANY);
    m_step_panels[MACRO_CONDITIONAL] = new cmacroconditionalpanel(area, wxID_ANY);
    m_step_panels[MACRO_GAS_SWITCHER] = new CMacroWT1Panel(area, wxID_ANY);
    // As wide as the widest panel, so that the lists keep their widths from kind to kind.
    int widest = 0;
    for (wxPanel* panel : m_step_panels)
        if (panel)
        {
            panels->Add(panel, 0, wxEXPAND | wxALL, 5);
            // The 10 covers the border of 5 on the left and right: a panel whose best width is 400
            // asks for 410.
            widest = std::max(widest, panel->GetBestSize().GetWidth() + 10);
        }
    panels->SetMinSize(wxSize(widest, -1));
    right->Add(panels, 0, wxEXPAND);

    auto* mark = new wxBoxSizer(wxHORIZONTAL);
    m_add_mark = new wxCheckBox(page->GetStaticBox(), wxID_ANY, _("Add Mark to Record"));
    mark->Add(m_add_mark, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 3);
    m_mark_text = new wxTextCtrl(page->GetStaticBox(), wxID_ANY);
    mark->Add(m_mark_text, 1, wxEXPAND);
    right->Add(mark, 0, wxEXPAND | wxALL, 3);
    auto* step_buttons = new wxBoxSizer(wxHORIZONTAL);
    add_button(step_buttons, _("Add Step"), [this] { AddStepFromFields(); });
    add_button(step_buttons, _("Change Step"), [this] { ReplaceStepFromFields(); });
    add_button(step_buttons, _("Delete Step"), [this] { DeleteStep(); });
    add_button(step_buttons, _("Up"), [this] { MoveStep(-1); });
    add_button(step_buttons, _("Down"), [this] { MoveStep(1); });
    right->Add(step_buttons, 0, wxALL, 3);
    m_help = new wxHtmlWindow(page->GetStaticBox(), wxID_ANY, wxDefaultPosition, wxSize(-1, ScaledPixels(150)));
    right->Add(m_help, 1, wxEXPAND | wxALL, 3);
    page->Add(right, 2, wxEXPAND);

    top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 5);
    SetSizer(top);

    m_macro_list->Bind(wxEVT_LISTBOX, [this](wxCommandEvent& e) { SelectMacro(e.GetSelection()); });
    m_step_list->Bind(wxEVT_LISTBOX, [this](wxCommandEvent& e) { SelectStep(e.GetSelection()); });
    m_kind->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnKindChosen(); });
    // Renames the selected macro with each change of the text. The macro and its list entry get
    // the cleaned name, while the field keeps what was typed. SelectMacro fills the field with
    // ChangeValue, which sends no event and so does not come through here.
    m_name->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
        if (CMacroVector* macro = CurrentMacro(); macro && macro->m_name != m_name->GetValue())
        {
            // A name is one line without the field separator of the macro blocks.
            wxString name = m_name->GetValue();
            name.Replace(wxString(MACRO_FIELD_SEPARATOR), wxT(" "));
            macro->m_name = name;
            m_macro_list->SetString(static_cast<unsigned>(m_current), name);
        }
    });
}

// Null when no macro is selected. The pointer leads into m_macros and is void once a macro is
// added or removed, so fetch it anew after such a change.
CMacroVector* CMacroEditDialog::CurrentMacro()
{
    return m_current >= 0 && static_cast<size_t>(m_current) < m_macros.size() ? &m_macros[static_cast<size_t>(m_current)]
                                                                               : nullptr;
}

void CMacroEditDialog::RefreshMacroList()
{
    m_macro_list->Clear();
    for (const CMacroVector& macro : m_macros)
        m_macro_list->Append(macro.m_name);
    if (CurrentMacro())
        m_macro_list->SetSelection(m_current);
}

// SelectStep uses the position in this list as the index of the step, so the descriptions must
// come one per step and in step order. m_step is checked against the new count before it is
// marked.
void CMacroEditDialog::RefreshStepList()
{
    m_step_list->Clear();
    if (CMacroVector* macro = CurrentMacro())
        m_step_list->Append(DescribeMacroSteps(*macro));
    if (m_step >= 0 && m_step < static_cast<int>(m_step_list->GetCount()))
        m_step_list->SetSelection(m_step);
}

// The new macro goes to the end without steps and becomes the selected one. Names need not differ:
// pressing New Macro twice gives two of the same name.
void CMacroEditDialog::AddMacro(const wxString& name)
{
    CMacroVector macro;
    macro.m_name = name;
    m_macros.push_back(macro);
    RefreshMacroList();
    SelectMacro(static_cast<int>(m_macros.size()) - 1);
}

void CMacroEditDialog::DeleteMacro()
{
    if (!CurrentMacro())
        return;
    m_macros.erase(m_macros.begin() + m_current);
    // The macro that moved up into the gap is selected next, or the new last one: of three,
    // deleting index 2 selects 1. Deleting the only macro gives -1, for which SelectMacro clears
    // the name and the step list.
    m_current = std::min(m_current, static_cast<int>(m_macros.size()) - 1);
    RefreshMacroList();
    SelectMacro(m_current);
}

// An index out of range counts as no macro. The step selection is dropped, so the next Add Step
// appends at the end, but the step fields keep their content; a step can thus be carried from one
// macro to another.
void CMacroEditDialog::SelectMacro(int index)
{
    m_current = index >= 0 && static_cast<size_t>(index) < m_macros.size() ? index : -1;
    m_step = -1;
    if (m_current >= 0)
        m_macro_list->SetSelection(m_current);
    m_name->ChangeValue(CurrentMacro() ? CurrentMacro()->m_name : wxString());
    RefreshStepList();
    ShowHelp(-1);
}

void CMacroEditDialog::ShowHelp(int kind)
{
    const wxString& page = MacroHelpPage(kind);
    // Loading a page again would throw the reader back to its top, so the page is set only when it
    // differs from the one shown.
    if (page == m_help_page)
        return;
    m_help_page = page;
    m_help->SetPage(page);
}

// An index outside the macro's steps only drops the selection and leaves the fields as they are.
void CMacroEditDialog::SelectStep(int index)
{
    CMacroVector* macro = CurrentMacro();
    if (!macro || index < 0 || static_cast<size_t>(index) >= macro->m_steps.size())
    {
        m_step = -1;
        return;
    }
    m_step = index;
    SetStepFields(macro->m_steps[static_cast<size_t>(index)]);
}

void CMacroEditDialog::SetStepFields(const CMacroObject& step)
{
    // The chooser and the panels know only the kinds in range, so any other number is shown as 0.
    // The help at the end is still asked for with the step's own number.
    const int kind = step.m_kind >= 0 && step.m_kind < MACRO_KIND_COUNT ? step.m_kind : 0;
    m_kind->SetSelection(kind);
    ShowStepEditor(kind);
    // A step of a kind other than its panel's (an unknown kind shown as General)
    // only lends it what it holds.
    WithStepPanel(kind, [&step](auto* panel) { panel->SetSettings(step); });
    m_ints->ChangeValue(JoinInts(step.m_intParams));
    m_reals->ChangeValue(JoinReals(step.m_floatParams));
    wxString texts;
    for (size_t i = 0; i < step.m_stringParams.size(); ++i)
    {
        wxString one = step.m_stringParams[i];
        // Each text takes one line of the field, so a line break inside a text is shown as a
        // backslash and an n. ReadRawFields turns it back.
        one.Replace(wxT("\n"), wxT("\\n"));
        texts << (i ? wxT("\n") : wxT("")) << one;
    }
    m_texts->ChangeValue(texts);
    m_add_mark->SetValue(step.m_addMark != 0);
    m_mark_text->ChangeValue(step.m_markText);
    ShowHelp(step.m_kind);
}

CMacroObject CMacroEditDialog::GetStepFromFields() const
{
    // No selection is -1 and counts as kind 0.
    const int kind = std::max(0, m_kind->GetSelection());
    CMacroObject step(kind);
    // A panel writes its kind's full lists itself.
    if (!WithStepPanel(kind, [&step](auto* panel) { panel->GetSettings(step); }))
        ReadRawFields(step);
    step.m_addMark = m_add_mark->GetValue() ? 1 : 0;
    wxString mark = m_mark_text->GetValue();
    // The mark text follows the same rule as a macro's name: a separator in it becomes a blank.
    mark.Replace(wxString(MACRO_FIELD_SEPARATOR), wxT(" "));
    step.m_markText = mark;
    return step;
}

void CMacroEditDialog::ReadRawFields(CMacroObject& step) const
{
    // Drops the integers a new step may start with, so that the first typed number lands at index
    // 0. The numbers and texts below are added to what the step holds.
    step.m_intParams.clear();
    for (const wxString& word : Words(m_ints->GetValue()))
        step.m_intParams.push_back(ParseMacroInt(word));
    for (const wxString& word : Words(m_reals->GetValue()))
        step.m_floatParams.push_back(static_cast<float>(ParseMacroReal(word)));
    const wxString texts = m_texts->GetValue();
    // An empty field means no texts at all, not one empty text.
    if (!texts.empty())
    {
        // Blank lines are kept, because a text is known by its position: "a", a blank line and "b"
        // give three texts, the second one empty.
        wxStringTokenizer lines(texts, wxT("\n"), wxTOKEN_RET_EMPTY_ALL);
        while (lines.HasMoreTokens())
        {
            wxString one = lines.GetNextToken();
            one.Replace(wxT("\\n"), wxT("\n"));
            one.Replace(wxString(MACRO_FIELD_SEPARATOR), wxT(" "));
            step.m_stringParams.push_back(one);
        }
    }
    // Fields left short (the Integers field shows one value for every kind)
    // would leave a step that does nothing when it runs.
    step.FillMissingParameters();
}

// Inserts behind the selected step, or at the end when none is selected: with step 1 selected the
// new one gets index 2. The fields are then loaded from the stored step, so they show what
// cleaning and filling in have made of the input.
void CMacroEditDialog::AddStepFromFields()
{
    CMacroVector* macro = CurrentMacro();
    if (!macro)
        return;
    const size_t at = m_step >= 0 ? static_cast<size_t>(m_step) + 1 : macro->m_steps.size();
    macro->m_steps.insert(macro->m_steps.begin() + static_cast<std::ptrdiff_t>(at), GetStepFromFields());
    m_step = static_cast<int>(at);
    RefreshStepList();
    SetStepFields(macro->m_steps[at]);
}

void CMacroEditDialog::ReplaceStepFromFields()
{
    CMacroVector* macro = CurrentMacro();
    if (!macro || m_step < 0 || static_cast<size_t>(m_step) >= macro->m_steps.size())
        return;
    // The whole step is built anew from the fields; nothing of the old one is carried over.
    macro->m_steps[static_cast<size_t>(m_step)] = GetStepFromFields();
    RefreshStepList();
    SetStepFields(macro->m_steps[static_cast<size_t>(m_step)]);
}

void CMacroEditDialog::DeleteStep()
{
    CMacroVector* macro = CurrentMacro();
    if (!macro || m_step < 0 || static_cast<size_t>(m_step) >= macro->m_steps.size())
        return;
    macro->m_steps.erase(macro->m_steps.begin() + m_step);
    // Taken after the erase, so the size is the new one: deleting the last of three steps selects
    // index 1, and deleting the only step gives -1. The fields are not reloaded and still show
    // what they held, so Add Step can put a step deleted by mistake back.
    m_step = std::min(m_step, static_cast<int>(macro->m_steps.size()) - 1);
    RefreshStepList();
}

// Swaps the selected step with its neighbour, -1 for up and 1 for down, and the selection goes
// along with it. At either end nothing happens. m_step needs its own test: with none selected,
// Down would give 0, a valid target.
void CMacroEditDialog::MoveStep(int by)
{
    CMacroVector* macro = CurrentMacro();
    const int to = m_step + by;
    if (!macro || m_step < 0 || to < 0 || static_cast<size_t>(to) >= macro->m_steps.size())
        return;
    std::swap(macro->m_steps[static_cast<size_t>(m_step)], macro->m_steps[static_cast<size_t>(to)]);
    m_step = to;
    RefreshStepList();
}

// Reads the whole file, splits it into lines and lets the macro parse them. Any failure returns
// false and leaves the caller's macro unchanged. The toolkit's own messages are silenced
// meanwhile, so that OnImport reports a failure just once.
bool CMacroEditDialog::ImportMacroFile(const wxString& path, CMacroVector& macro)
{
    wxLogNull quiet;
    wxFFile file;
    if (!file.Open(path, wxT("rb")))
        return false;
    const wxFileOffset length = file.Length();
    // Tested before the buffer is made. A length that cannot be found is negative and has to be
    // caught before the cast, which would turn it into a huge number.
    if (length <= 0 || static_cast<size_t>(length) > MAX_MACRO_FILE_BYTES)
        return false;
    std::string bytes(static_cast<size_t>(length), '\0');
    if (file.Read(bytes.data(), bytes.size()) != bytes.size())
        return false;
    const wxString text = wxString::FromUTF8(bytes.data(), bytes.size());
    // The zero character turns off escaping. With the default, a backslash at the end of a line
    // would join it to the next one.
    wxArrayString lines = wxSplit(text, wxT('\n'), wxT('\0'));
    // Files with CR LF line ends leave a CR on each line after the split; one is taken off.
    for (wxString& line : lines)
        if (line.EndsWith(wxT("\r")))
            line.RemoveLast();
    size_t pos = 0;
    // Parsed into a local macro first, so that a file that fails halfway does not leave half a
    // macro with the caller.
    CMacroVector read;
    if (!read.ReadMacroVectorSettings(lines, pos))
        return false;
    macro = read;
    return true;
}

// Returns whether the write succeeded; telling the user is left to OnExport.
bool CMacroEditDialog::ExportMacroFile(const wxString& path, const CMacroVector& macro)
{
    wxArrayString lines;
    macro.WriteMacroVectorSettings(lines);
    return WriteMacroFileAtomically(path, MacroLinesToBytes(lines));
}

void CMacroEditDialog::OnImport()
{
    wxFileDialog dialog(this, _("Import Macro"), wxEmptyString, wxEmptyString, MACRO_FILE_FILTER,
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST, wxDefaultPosition, wxDefaultSize, wxT("filedlg"));
    if (dialog.ShowModal() != wxID_OK)
        return;
    CMacroVector macro;
    if (!ImportMacroFile(dialog.GetPath(), macro))
    {
        wxLogError(_("\"%s\" holds no macro."), dialog.GetPath());
        return;
    }
    // An imported macro is always added at the end and never replaces one of the same name.
    m_macros.push_back(macro);
    RefreshMacroList();
    SelectMacro(static_cast<int>(m_macros.size()) - 1);
}

// Writes the macro as its step list stands. Changes still in the step fields are not included
// until Add Step or Change Step has taken them over.
void CMacroEditDialog::OnExport()
{
    CMacroVector* macro = CurrentMacro();
    if (!macro)
        return;
    wxFileDialog dialog(this, _("Export Macro"), wxEmptyString, macro->m_name + wxT(".kymseq"), MACRO_FILE_FILTER,
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize, wxT("filedlg"));
    if (dialog.ShowModal() != wxID_OK)
        return;
    if (!ExportMacroFile(dialog.GetPath(), *macro))
        wxLogError(_("The macro could not be written to \"%s\"."), dialog.GetPath());
}
