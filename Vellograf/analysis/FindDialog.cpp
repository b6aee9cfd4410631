/*
 * Builds the find settings window and moves values between its controls and a working copy,
 * m_find_calculation. ReadSettingsFromDocument fills the copy and SetSettings shows it;
 * GetSettings goes the other way, and SaveSettingsToDocument hands the result to the document. The
 * two cursor panels hold the real rules: the Time and Mark panels are a simpler view of them,
 * which ConvertFindMode turns into cursor rules and offsets before GetSettings reads anything. The
 * mode in the copy, not the one in the mode list, tells which panel is in force, so
 * OnFindModeSelected changes it only after the old panel has been read. Create must run before
 * settings are shown or read, because the control pointers are null until then.
 */
#include "analysis/FindDialog.h"

#include "channels/DisplayChannel.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "shared/DialogScale.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <map>

wxIMPLEMENT_DYNAMIC_CLASS(CFindDialog, wxDialog);

namespace
{
// Positions in the rule lists built by BuildCursorPanel, which are also the rule numbers stored in
// the settings. Position 0 is the cursor's own first entry, so "Mark", fourth in FIND_RULE_NAMES,
// is 4 and "Next Maximum" is 5. From 5 up to 12 a rule works on a channel. The names, their order
// and these three numbers have to change together.
constexpr int FIND_RULE_MARK = 4;
constexpr int FIND_FIRST_CHANNEL_RULE = 5;
constexpr int FIND_RULE_COUNT = 13;
// Rules 1 to 12; rule 0 differs between the cursors.
const char* const FIND_RULE_NAMES[] = {"Old Cursor2",         "Block Start",         "Block End",
                                       "Mark",                "Next Maximum",        "Prev Maximum",
                                       "Next Minimum",        "Prev Minimum",        "Next Pos. Threshold",
                                       "Next Neg. Threshold", "Prev. Pos. Threshold", "Prev. Neg. Threshold"};
// Seconds per unit, in the order in which FindUnitChoice adds its entries; FindUnitFactor uses the
// list position as the index.
const double FIND_UNIT_FACTORS[] = {1.0, 60.0, 3600.0};

wxChoice* FindUnitChoice(wxWindow* parent, int id)
{
    wxArrayString units;
    units.Add(_("seconds"));
    units.Add(_("minutes"));
    units.Add(_("hours"));
    auto* choice = new wxChoice(parent, id, wxDefaultPosition, wxDefaultSize, units);
    choice->SetSelection(0);
    return choice;
}

// Three digits and a step of 0.001 belong together: a finer step would not show in the box.
wxSpinCtrlDouble* FindRealBox(wxWindow* parent, int id, double min, double max)
{
    auto* box = new wxSpinCtrlDouble(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                     wxSP_ARROW_KEYS, min, max, 0.0, 0.001);
    box->SetDigits(3);
    return box;
}

// With no selection GetSelection gives -1, and the factor falls back to 1.0, so the value counts
// as seconds.
double FindUnitFactor(const wxChoice* choice)
{
    const int n = choice->GetSelection();
    return n >= 0 && n < 3 ? FIND_UNIT_FACTORS[n] : 1.0;
}

// The channel number travels in the entry's client data, where SetSettings packed it into the
// pointer itself. Nothing is allocated, so nothing has to be freed. The list position is not the
// channel number: the titles may carry numbers with gaps. An empty selection gives 0.
int FindSelectedChannel(const wxComboBox* list)
{
    const int n = list->GetSelection();
    if (n == wxNOT_FOUND)
        return 0;
    return static_cast<int>(reinterpret_cast<wxIntPtr>(list->GetClientData(static_cast<unsigned>(n))));
}
} // namespace

// wxWidgets' run-time class creation needs a constructor without arguments. The window does not
// exist after it; Create has to follow.
CFindDialog::CFindDialog() = default;

// The size is scaled here and not in Create, so a caller that uses the default constructor and
// Create passes a size that is taken as it is.
CFindDialog::CFindDialog(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                         const wxSize& size, long style)
{
    Create(parent, id, caption, pos, ScaledDialogSize(size), style);
}

bool CFindDialog::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                         const wxSize& size, long style)
{
    // Keeps command events of the controls from travelling on to the parent window, whose handlers
    // could otherwise react to the same ids.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, caption, pos, size, style);
    CreateControls();
    if (GetSizer())
    {
        // Fit replaces the size passed in with the one the controls need, and SetSizeHints makes
        // that the smallest size. Centre comes afterwards because it depends on the final size.
        GetSizer()->Fit(this);
        GetSizer()->SetSizeHints(this);
    }
    Centre(wxBOTH);
    return true;
}

// Builds the controls of one cursor and returns pointers to them; the windows belong to the panel.
// Ids are counted up from first_id and must agree with the constants in the header: for Cursor1,
// 10001 is the rule, 10002 the offset, 10004 the channel, 10006 the mark, 10008 the high and 10010
// the low threshold. The labels take the ids between. The text beside the check box gets
// add_mark_id + 1.
CFindDialog::CursorControls CFindDialog::BuildCursorPanel(wxPanel* panel, int first_id,
                                                          const wxString& position_label, const wxString& first_rule,
                                                          int add_mark_id, const wxString& add_mark_label)
{
    CursorControls c;
    wxArrayString rules;
    rules.Add(first_rule);
    // The table holds untranslated text, so the names are looked up here, when the list is made.
    // Appending after first_rule is what shifts them to positions 1 to 12.
    for (const char* name : FIND_RULE_NAMES)
        rules.Add(wxGetTranslation(name));
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* row1 = new wxBoxSizer(wxHORIZONTAL);
    row1->Add(new wxStaticText(panel, wxID_STATIC, position_label + wxT(": ")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    c.rule = new wxComboBox(panel, first_id, rules[0], wxDefaultPosition, wxDefaultSize, rules, wxCB_READONLY);
    row1->Add(c.rule, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    row1->Add(new wxStaticText(panel, wxID_STATIC, wxT("+")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    c.offset = FindRealBox(panel, first_id + 1, -100000.0, 100000.0);
    row1->Add(c.offset, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    row1->Add(new wxStaticText(panel, wxID_STATIC, _("sec")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    column->Add(row1, 0, wxALL, 5);

    auto* row2 = new wxBoxSizer(wxHORIZONTAL);
    c.channel_label = new wxStaticText(panel, first_id + 2, _("Channel"));
    // Stays empty until SetSettings fills it from the document's channel titles.
    c.channel = new wxComboBox(panel, first_id + 3, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                               wxCB_READONLY);
    c.mark_label = new wxStaticText(panel, first_id + 4, _("Mark"));
    c.mark = new wxTextCtrl(panel, first_id + 5, wxEmptyString);
    c.high_label = new wxStaticText(panel, first_id + 6, _("Threshold High Value"));
    c.high = FindRealBox(panel, first_id + 7, 0.0, 100.0);
    c.low_label = new wxStaticText(panel, first_id + 8, _("Threshold Low Value"));
    c.low = FindRealBox(panel, first_id + 9, 0.0, 100.0);
    // The casts give the list one element type, wxWindow*, which the loop over the braces needs.
    // All four pairs share one row, and UpdateCursorControls shows those that suit the rule.
    for (wxWindow* w : {c.channel_label, static_cast<wxWindow*>(c.channel), c.mark_label,
                        static_cast<wxWindow*>(c.mark), c.high_label, static_cast<wxWindow*>(c.high), c.low_label,
                        static_cast<wxWindow*>(c.low)})
        row2->Add(w, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    c.mark_label->Hide();
    c.mark->Hide();
    column->Add(row2, 0, wxALL, 5);

    auto* row3 = new wxBoxSizer(wxHORIZONTAL);
    c.add_mark = new wxCheckBox(panel, add_mark_id, add_mark_label);
    c.add_mark_text = new wxTextCtrl(panel, add_mark_id + 1, wxEmptyString);
    row3->Add(c.add_mark, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    row3->Add(c.add_mark_text, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    column->Add(row3, 0, wxEXPAND | wxALL, 5);
    panel->SetSizer(column);
    return c;
}

// Creates all panels at once, whatever the mode; switching modes later only shows and hides them,
// so values typed in a hidden panel are not lost with its window.
void CFindDialog::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* modeRow = new wxBoxSizer(wxHORIZONTAL);
    modeRow->Add(new wxStaticText(this, wxID_STATIC, _("Find Mode:")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // The order has to follow EMode, since the list position is stored as the mode.
    wxArrayString modes;
    modes.Add(_("Time"));
    modes.Add(_("Mark"));
    modes.Add(_("Advanced"));
    m_mode = new wxChoice(this, ID_MODE, wxDefaultPosition, wxDefaultSize, modes);
    m_mode->SetSelection(MODE_TIME);
    modeRow->Add(m_mode, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    top->Add(modeRow, 0, wxALL, 5);

    m_time_panel = new wxPanel(this, 10036);
    auto* timeGrid = new wxFlexGridSizer(3);
    timeGrid->Add(new wxStaticText(m_time_panel, wxID_STATIC, _("Select")), 0, wxALIGN_CENTER | wxALL, 5);
    m_time_select = FindRealBox(m_time_panel, ID_TIME_SELECT, 0.0, 10000.0);
    timeGrid->Add(m_time_select, 0, wxALIGN_CENTER | wxALL, 5);
    m_time_select_unit = FindUnitChoice(m_time_panel, ID_TIME_SELECT_UNIT);
    timeGrid->Add(m_time_select_unit, 0, wxALIGN_CENTER | wxALL, 5);
    timeGrid->Add(new wxStaticText(m_time_panel, wxID_STATIC, _("Every")), 0, wxALIGN_CENTER | wxALL, 5);
    m_time_every = FindRealBox(m_time_panel, ID_TIME_EVERY, 0.0, 10000.0);
    timeGrid->Add(m_time_every, 0, wxALIGN_CENTER | wxALL, 5);
    m_time_every_unit = FindUnitChoice(m_time_panel, ID_TIME_EVERY_UNIT);
    timeGrid->Add(m_time_every_unit, 0, wxALIGN_CENTER | wxALL, 5);
    m_time_panel->SetSizer(timeGrid);
    top->Add(m_time_panel, 0, wxALL, 5);

    m_mark_panel = new wxPanel(this, 10041);
    auto* markColumn = new wxBoxSizer(wxVERTICAL);
    auto* markRow = new wxBoxSizer(wxHORIZONTAL);
    markRow->Add(new wxStaticText(m_mark_panel, wxID_STATIC, _("Find Mark Containing")), 0,
                 wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_mark_text = new wxTextCtrl(m_mark_panel, ID_MARK_TEXT, wxEmptyString, wxDefaultPosition,
                                 wxSize(ScaledPixels(200), -1));
    markRow->Add(m_mark_text, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    markColumn->Add(markRow, 0, wxALL, 0);
    auto* markGrid = new wxFlexGridSizer(3);
    markGrid->Add(new wxStaticText(m_mark_panel, wxID_STATIC, _("Selection Start")), 0, wxALIGN_CENTER | wxALL, 5);
    m_mark_before = FindRealBox(m_mark_panel, ID_MARK_BEFORE, 0.0, 10000.0);
    markGrid->Add(m_mark_before, 0, wxALIGN_CENTER | wxALL, 5);
    markGrid->Add(new wxStaticText(m_mark_panel, wxID_STATIC, _("seconds before Mark")), 0, wxALIGN_CENTER | wxALL,
                  5);
    markGrid->Add(new wxStaticText(m_mark_panel, wxID_STATIC, _("Selection end")), 0, wxALIGN_CENTER | wxALL, 5);
    m_mark_after = FindRealBox(m_mark_panel, ID_MARK_AFTER, 0.0, 10000.0);
    markGrid->Add(m_mark_after, 0, wxALIGN_CENTER | wxALL, 5);
    markGrid->Add(new wxStaticText(m_mark_panel, wxID_STATIC, _("seconds after Mark")), 0, wxALIGN_CENTER | wxALL,
                  5);
    markColumn->Add(markGrid, 0, wxALL, 0);
    m_mark_panel->SetSizer(markColumn);
    top->Add(m_mark_panel, 0, wxALL, 5);

    m_cursor1_box = new wxStaticBoxSizer(wxVERTICAL, this, _("First set Cursor1"));
    // The panel is a child of the static box itself, not of the dialog, so that it lies inside the
    // box and is shown and hidden with it.
    auto* panel1 = new wxPanel(m_cursor1_box->GetStaticBox(), 10029);
    m_cursor1 = BuildCursorPanel(panel1, ID_CURSOR1_RULE, _("New Cursor1 Position"), _("Old Cursor1"), ID_ADD_MARK1,
                                 _("Add mark at Cursor1 Position"));
    m_cursor1_box->Add(panel1, 0, wxEXPAND | wxALL, 5);
    top->Add(m_cursor1_box, 0, wxEXPAND | wxALL, 5);

    m_cursor2_box = new wxStaticBoxSizer(
        wxVERTICAL, this, _("Move Cursor2 to new Cursor1 position and then find new Cursor 2 position"));
    auto* panel2 = new wxPanel(m_cursor2_box->GetStaticBox(), 10030);
    m_cursor2 = BuildCursorPanel(panel2, ID_CURSOR2_RULE, _("New Cursor2 Position"), _("New Cursor1"), ID_ADD_MARK2,
                                 _("Add mark at Cursor2  Position"));
    m_cursor2_box->Add(panel2, 0, wxEXPAND | wxALL, 5);
    top->Add(m_cursor2_box, 0, wxEXPAND | wxALL, 5);

    m_repeat_panel = new wxPanel(this, ID_REPEAT_PANEL);
    auto* repeatRow = new wxBoxSizer(wxHORIZONTAL);
    repeatRow->Add(new wxStaticText(m_repeat_panel, 10025, _("Repeat Until")), 0, wxALIGN_CENTER_VERTICAL | wxALL,
                   5);
    // The position is stored as the repeat mode. Position 0, "Number", is the one that uses the
    // count box, which SetSettings and OnRepeatUntilSelected rely on.
    wxArrayString repeats;
    repeats.Add(_("Number"));
    repeats.Add(_("Block Limits"));
    repeats.Add(_("Document Limits"));
    m_repeat_mode = new wxComboBox(m_repeat_panel, ID_REPEAT_MODE, repeats[0], wxDefaultPosition, wxDefaultSize,
                                   repeats, wxCB_READONLY);
    repeatRow->Add(m_repeat_mode, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_repeat_count = new wxSpinCtrl(m_repeat_panel, ID_REPEAT_COUNT, wxEmptyString, wxDefaultPosition,
                                    wxDefaultSize, wxSP_ARROW_KEYS, 0, 1000, 1);
    repeatRow->Add(m_repeat_count, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    auto* exportRow = new wxBoxSizer(wxHORIZONTAL);
    // wxRB_GROUP starts a new group that the next radio button joins, so that choosing one clears
    // the other.
    m_export_journal = new wxRadioButton(m_repeat_panel, ID_EXPORT_JOURNAL, _("Export to Journal"),
                                         wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    exportRow->Add(m_export_journal, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_export_file = new wxRadioButton(m_repeat_panel, ID_EXPORT_FILE, _("Export to File"));
    exportRow->Add(m_export_file, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // Read-only, so the path shown changes only through ShowExportTarget and stays equal to
    // m_export_path.
    m_export_path_text = new wxTextCtrl(m_repeat_panel, ID_EXPORT_PATH, wxEmptyString, wxDefaultPosition,
                                        wxSize(ScaledPixels(250), -1), wxTE_READONLY);
    exportRow->Add(m_export_path_text, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    exportRow->Add(new wxButton(m_repeat_panel, ID_EXPORT_BROWSE, _("Browse")), 0, wxALIGN_CENTER_VERTICAL | wxALL,
                   5);
    auto* repeatColumn = new wxBoxSizer(wxVERTICAL);
    repeatColumn->Add(repeatRow, 0, wxALL, 0);
    repeatColumn->Add(exportRow, 0, wxEXPAND | wxALL, 0);
    m_repeat_panel->SetSizer(repeatColumn);
    top->Add(m_repeat_panel, 1, wxEXPAND | wxALL, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_SAVE, _("Save")), 0, wxALL, 5);
    buttons->Add(new wxButton(this, wxID_OPEN, _("Load")), 0, wxALL, 5);
    buttons->Add(new wxButton(this, wxID_CANCEL, _("&Cancel")), 0, wxALL, 5);
    // Neither this button nor Cancel has a handler here: wxDialog's own handling closes the window
    // with the button's id. The working copy is therefore not refreshed by pressing Find;
    // SaveSettingsToDocument does that by calling GetSettings.
    auto* find = new wxButton(this, wxID_OK, _("Find"));
    find->SetDefault();
    buttons->Add(find, 0, wxALL, 5);
    top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 5);
    // Has to come before ShowFindModePanels below, which hides the cursor boxes through GetSizer
    // and would leave them alone if there were none.
    SetSizer(top);

    // Setting a selection or a check mark from code does not raise these events, so SetSettings
    // can fill the controls without running the handlers. It has to update the dependent controls
    // itself.
    m_mode->Bind(wxEVT_CHOICE, &CFindDialog::OnFindModeSelected, this);
    m_cursor1.rule->Bind(wxEVT_COMBOBOX, &CFindDialog::OnRuleSelected, this);
    m_cursor2.rule->Bind(wxEVT_COMBOBOX, &CFindDialog::OnRuleSelected, this);
    m_cursor1.add_mark->Bind(wxEVT_CHECKBOX, &CFindDialog::OnAddMarkChecked, this);
    m_cursor2.add_mark->Bind(wxEVT_CHECKBOX, &CFindDialog::OnAddMarkChecked, this);
    m_repeat_mode->Bind(wxEVT_COMBOBOX, &CFindDialog::OnRepeatUntilSelected, this);
    m_cursor1.channel->Bind(wxEVT_COMBOBOX, &CFindDialog::OnChannelSelected, this);
    m_cursor2.channel->Bind(wxEVT_COMBOBOX, &CFindDialog::OnChannelSelected, this);
    m_export_journal->Bind(wxEVT_RADIOBUTTON, &CFindDialog::OnExportTarget, this);
    m_export_file->Bind(wxEVT_RADIOBUTTON, &CFindDialog::OnExportTarget, this);
    Bind(wxEVT_BUTTON, &CFindDialog::OnExportBrowse, this, ID_EXPORT_BROWSE);
    Bind(wxEVT_BUTTON, &CFindDialog::OnSave, this, wxID_SAVE);
    Bind(wxEVT_BUTTON, &CFindDialog::OnLoad, this, wxID_OPEN);
    ShowFindModePanels();
    UpdateCursorControls(1);
    UpdateCursorControls(2);
}

// The pointer is kept without ownership and used again whenever a channel rule is set up, so the
// document must live as long as the dialog is in use. With a null document the present copy is
// shown and the channel lists are empty.
void CFindDialog::ReadSettingsFromDocument(CVgfDocument* document)
{
    m_doc = document;
    if (m_doc)
        m_find_calculation = m_doc->GetDataModule().GetFindCalculation();
    SetSettings();
}

// GetSettings runs even for a null document, so GetFindCalculation returns what is on screen in
// either case.
void CFindDialog::SaveSettingsToDocument(CVgfDocument* document)
{
    GetSettings();
    if (document)
        document->GetDataModule().SetFindCalculation(m_find_calculation);
}

// Shows the copy in the controls. The order matters: the channel lists come first, because
// SetupCursorChannel does nothing without a selected channel, and the offsets come before
// ShowRulesOnPanels, which reads them back from the cursor boxes.
void CFindDialog::SetSettings()
{
    CFindCalculation& f = m_find_calculation;
    // A map is walked in rising order of its keys, so the lists are sorted by channel number and
    // not by title.
    std::map<int, wxString> titles;
    if (m_doc)
        m_doc->GetChannelTitleMap(titles);
    for (auto [list, wanted] : {std::pair{m_cursor1.channel, f.m_cursor1.channel},
                                std::pair{m_cursor2.channel, f.m_cursor2.channel}})
    {
        list->Clear();
        for (const auto& [number, title] : titles)
        {
            const int n = list->Append(title, reinterpret_cast<void*>(static_cast<wxIntPtr>(number)));
            if (number == wanted)
                list->SetSelection(n);
        }
        // When the stored channel is not among the document's titles, the first one is offered,
        // and the next GetSettings stores that one instead.
        if (list->GetCount() > 0 && list->GetSelection() == wxNOT_FOUND)
            list->SetSelection(0);
    }

    m_repeat_panel->Show(m_show_repeat != 0);
    // Find searches once whatever the repeat says (its search is not counted), and
    // keeps AutoFind's repeat as the user set it.
    m_repeat_mode->SetSelection(f.m_repeat_mode >= 0 && f.m_repeat_mode <= 2 ? f.m_repeat_mode : 0);
    m_repeat_count->SetValue(f.m_repeat_count);
    m_repeat_count->Show(f.m_repeat_mode == 0);
    if (m_repeat_mode->GetSelection() == wxNOT_FOUND)
        m_repeat_mode->SetSelection(0);

    // Stored values go into both cursors alike; a rule number outside 0 to 12 is shown as rule 0.
    for (auto [c, rule] : {std::pair{&m_cursor1, &f.m_cursor1}, std::pair{&m_cursor2, &f.m_cursor2}})
    {
        // A threshold outside the box's range is limited to it.
        c->high->SetRange(std::min<double>(0.0, rule->low_threshold), std::max<double>(100.0, rule->high_threshold));
        // Both boxes get the same range, and before their values, since a box limits what it holds
        // to its range. The usual 0 to 100 is widened where needed: a low threshold of -5 and a
        // high one of 250 give -5 to 250. For a channel rule SetupCursorChannel then replaces this
        // range with the channel's own.
        c->low->SetRange(std::min<double>(0.0, rule->low_threshold), std::max<double>(100.0, rule->high_threshold));
        c->high->SetValue(rule->high_threshold);
        c->low->SetValue(rule->low_threshold);
        c->offset->SetValue(rule->time);
        c->rule->SetSelection(rule->rule >= 0 && rule->rule < FIND_RULE_COUNT ? rule->rule : 0);
        c->mark->ChangeValue(rule->mark_text);
    }
    // The Mark panel offers the text last searched for.
    m_mark_text->ChangeValue(f.m_cursor1.mark_text);
    m_cursor1.add_mark->SetValue(f.m_add_mark1);
    m_cursor1.add_mark_text->ChangeValue(f.m_mark_label1);
    m_cursor2.add_mark->SetValue(f.m_add_mark2);
    m_cursor2.add_mark_text->ChangeValue(f.m_mark_label2);
    m_export_path = f.m_export_file_name;
    // The stored settings have no flag for the target: a file name means the file, an empty one
    // the journal.
    m_export_to_file = !m_export_path.empty();
    ShowExportTarget();
    UpdateCursorControls(1);
    UpdateCursorControls(2);
    // Every panel shows the rules as stored, whichever mode made them: a time
    // run's Select and Every come back as the user set them.
    ShowRulesOnPanels();
    m_mode->SetSelection(f.m_dialog_mode >= 0 && f.m_dialog_mode <= 2 ? f.m_dialog_mode : 0);
    ShowFindModePanels();
}

// Reads the controls into the copy. ConvertFindMode has to run first: in Time and Mark mode the
// user's entries are on the simple panel, and the loop below reads the cursor controls alone. The
// dialog mode itself is not read here; OnFindModeSelected stores it.
void CFindDialog::GetSettings()
{
    ConvertFindMode(true);
    CFindCalculation& f = m_find_calculation;
    f.m_cursor1.channel = FindSelectedChannel(m_cursor1.channel);
    f.m_cursor2.channel = FindSelectedChannel(m_cursor2.channel);
    for (auto [c, rule] : {std::pair{&m_cursor1, &f.m_cursor1}, std::pair{&m_cursor2, &f.m_cursor2}})
    {
        // Without a selection the list gives -1, which is stored as rule 0.
        rule->rule = std::max(0, c->rule->GetSelection());
        rule->time = static_cast<float>(c->offset->GetValue());
        rule->mark_text = c->mark->GetValue();
        rule->high_threshold = static_cast<float>(c->high->GetValue());
        rule->low_threshold = static_cast<float>(c->low->GetValue());
    }
    f.m_add_mark1 = m_cursor1.add_mark->GetValue();
    f.m_mark_label1 = m_cursor1.add_mark_text->GetValue();
    f.m_add_mark2 = m_cursor2.add_mark->GetValue();
    f.m_mark_label2 = m_cursor2.add_mark_text->GetValue();
    // For Find the repeat controls are hidden, and the repeat stored in the copy stays as it was.
    if (m_show_repeat)
    {
        f.m_repeat_mode = std::max(0, m_repeat_mode->GetSelection());
        f.m_repeat_count = m_repeat_count->GetValue();
    }
    // The settings keep a file name only for a run that writes to it.
    if (m_show_repeat)
        m_export_to_file = m_export_file->GetValue() && !m_export_path.empty();
    // Find passes the name through unchanged. Auto Find keeps it for a file target and stores an
    // empty name for the journal, while m_export_path still remembers the file for this dialog.
    f.m_export_file_name = !m_show_repeat || m_export_to_file ? m_export_path : wxString();
}

// Time and Mark mode overwrite the rules and offsets in the cursor controls; Advanced leaves those
// alone and refreshes the simple panels from them. Rules chosen under Advanced are thus replaced
// once settings are read in one of the simple modes. The parameter matters only for the text of
// the Mark panel.
void CFindDialog::ConvertFindMode(bool reading)
{
    switch (m_find_calculation.m_dialog_mode)
    {
    case MODE_TIME:
        // Rule 0 means the old Cursor1 for the first cursor and the new Cursor1 for the second.
        // Every 2 minutes gives the first an offset of 120 seconds, and Select 30 seconds gives
        // the second 30: each region starts 120 seconds after the last and is 30 seconds long.
        m_cursor1.rule->SetSelection(0);
        m_cursor2.rule->SetSelection(0);
        m_cursor1.offset->SetValue(m_time_every->GetValue() * FindUnitFactor(m_time_every_unit));
        m_cursor2.offset->SetValue(m_time_select->GetValue() * FindUnitFactor(m_time_select_unit));
        break;
    case MODE_MARK:
        // Cursor2 counts from the new Cursor1, not from the mark, so its offset is the sum of both
        // times. With 2 seconds before and 3 after, Cursor1 gets -2 and Cursor2 gets 5, which ends
        // the region 3 seconds after the mark.
        m_cursor1.rule->SetSelection(FIND_RULE_MARK);
        m_cursor2.rule->SetSelection(0);
        m_cursor1.offset->SetValue(-m_mark_before->GetValue());
        m_cursor2.offset->SetValue(m_mark_before->GetValue() + m_mark_after->GetValue());
        if (reading)
            m_cursor1.mark->ChangeValue(m_mark_text->GetValue());
        break;
    default: ShowRulesOnPanels(); break;
    }
    UpdateCursorControls(1);
    UpdateCursorControls(2);
}

// The reverse of the sums in ConvertFindMode. Offsets of -2 and 5 come back as 2 seconds before
// and 5 - 2 = 3 after the mark. The units return to seconds because the offsets are in seconds: 2
// minutes reappear as 120 seconds.
void CFindDialog::ShowRulesOnPanels()
{
    const double offset1 = m_cursor1.offset->GetValue();
    const double offset2 = m_cursor2.offset->GetValue();
    m_time_every->SetValue(offset1);
    m_time_every_unit->SetSelection(0);
    m_time_select->SetValue(offset2);
    m_time_select_unit->SetSelection(0);
    m_mark_before->SetValue(-offset1);
    m_mark_after->SetValue(offset2 + offset1);
}

// The selection is set first because the handler reads the mode from the list and ignores the
// event. The handler is called directly, as a selection made from code raises no event.
void CFindDialog::SelectFindMode(int mode)
{
    m_mode->SetSelection(mode);
    wxCommandEvent event(wxEVT_CHOICE, ID_MODE);
    event.SetInt(mode);
    OnFindModeSelected(event);
}

// GetSettings must come before the new mode is stored: it converts the panel named by the mode in
// the copy, and with the new mode there it would read the wrong panel and lose what was typed in
// the old one.
void CFindDialog::OnFindModeSelected(wxCommandEvent&)
{
    GetSettings();
    m_find_calculation.m_dialog_mode = std::max(0, m_mode->GetSelection());
    ShowFindModePanels();
}

void CFindDialog::ShowFindModePanels()
{
    const int mode = m_find_calculation.m_dialog_mode;
    wxSizer* top = GetSizer();
    m_time_panel->Show(mode == MODE_TIME);
    m_mark_panel->Show(mode == MODE_MARK);
    if (top)
    {
        // The cursor boxes are sizers and not windows, so they are shown and hidden through the
        // sizer that holds them; this takes the frame and the panel inside along.
        top->Show(m_cursor1_box, mode == MODE_ADVANCED, true);
        top->Show(m_cursor2_box, mode == MODE_ADVANCED, true);
    }
    if (mode == MODE_ADVANCED)
    {
        UpdateCursorControls(1);
        UpdateCursorControls(2);
    }
    Relayout();
}

// Rules 0 to 3 need the offset alone, 4 also the mark text, and 5 to 12 the channel with its
// thresholds. Without a selection the rule is -1 and both groups are hidden. The caller does the
// layout.
void CFindDialog::UpdateCursorControls(int cursor)
{
    CursorControls& c = cursor == 1 ? m_cursor1 : m_cursor2;
    const int rule = c.rule->GetSelection();
    const bool channel = rule >= FIND_FIRST_CHANNEL_RULE;
    const bool mark = rule == FIND_RULE_MARK;
    c.channel_label->Show(channel);
    c.channel->Show(channel);
    c.high_label->Show(channel);
    c.high->Show(channel);
    c.low_label->Show(channel);
    c.low->Show(channel);
    c.mark_label->Show(mark);
    c.mark->Show(mark);
    if (channel)
        SetupCursorChannel(cursor);
}

// Fits the threshold boxes to the selected channel and writes the thresholds to the copy as well.
// Without a document, a selection or a channel with a real range it returns early, and boxes and
// copy stay as they are.
void CFindDialog::SetupCursorChannel(int cursor)
{
    CursorControls& c = cursor == 1 ? m_cursor1 : m_cursor2;
    CFindCalculation::Cursor& rule = cursor == 1 ? m_find_calculation.m_cursor1 : m_find_calculation.m_cursor2;
    if (!m_doc || c.channel->GetSelection() == wxNOT_FOUND)
        return;
    CDisplayChannel* channel = m_doc->FindDsplChannelByMappedIndex(FindSelectedChannel(c.channel));
    if (!channel)
        return;
    double top = channel->GetYMax();
    double bottom = channel->GetYMin();
    // Written as a negation so that a range that is not a number is turned away too, along with an
    // empty or reversed one.
    if (!(top > bottom))
        return;
    // The thresholds are values of the channel: one outside its shown range
    // starts in the middle of it.
    rule.high_threshold = static_cast<float>(c.high->GetValue());
    rule.low_threshold = static_cast<float>(c.low->GetValue());
    // For a channel shown from -50 to 150, a high threshold of 200 becomes 50 and a low one of 10
    // stays. If both lie outside, both become 50.
    for (float* value : {&rule.high_threshold, &rule.low_threshold})
        if (*value > top || *value < bottom)
            *value = static_cast<float>((top + bottom) / 2.0);
    // The values were taken from the boxes before this, since a new range can change what a box
    // holds; they are put back once the range is in place.
    for (wxSpinCtrlDouble* box : {c.high, c.low})
        box->SetRange(bottom, top);
    c.high->SetValue(rule.high_threshold);
    c.low->SetValue(rule.low_threshold);
}

// One handler serves both lists and tells them apart by the control that sent the event. No
// control appears or disappears, so no new layout is needed.
void CFindDialog::OnChannelSelected(wxCommandEvent& event)
{
    SetupCursorChannel(event.GetEventObject() == m_cursor1.channel ? 1 : 2);
}

// Hidden controls take no room in a sizer. The default size asks for the window's best size, so
// the dialog grows or shrinks to what is shown now.
void CFindDialog::Relayout()
{
    SetInitialSize(wxDefaultSize);
    Layout();
    if (GetSizer())
        GetSizer()->Layout();
    Refresh();
}

void CFindDialog::OnRuleSelected(wxCommandEvent& event)
{
    UpdateCursorControls(event.GetId() == ID_CURSOR1_RULE ? 1 : 2);
    Relayout();
}

// Sets both text boxes from their own check boxes, so it does not matter which one was clicked.
void CFindDialog::OnAddMarkChecked(wxCommandEvent&)
{
    m_cursor1.add_mark_text->Show(m_cursor1.add_mark->GetValue());
    m_cursor2.add_mark_text->Show(m_cursor2.add_mark->GetValue());
}

void CFindDialog::OnRepeatUntilSelected(wxCommandEvent&)
{
    m_repeat_count->Show(m_repeat_mode->GetSelection() == 0);
}

// Brings the path text and the radio buttons in line with m_export_path and m_export_to_file.
// Setting one button clears the other in its group, and raises no event that would lead back to
// OnExportTarget.
void CFindDialog::ShowExportTarget()
{
    m_export_path_text->ChangeValue(m_export_path);
    (m_export_to_file ? m_export_file : m_export_journal)->SetValue(true);
}

void CFindDialog::OnExportTarget(wxCommandEvent&)
{
    // A file target needs a file: choose one now, or stay with the journal.
    if (m_export_file->GetValue() && m_export_path.empty())
    {
        // The event only satisfies the handler's signature; OnExportBrowse does not look at it.
        wxCommandEvent browse(wxEVT_BUTTON, ID_EXPORT_BROWSE);
        OnExportBrowse(browse);
    }
    // If the choice was cancelled the path is still empty, the flag becomes false and
    // ShowExportTarget moves the button back to the journal. Going to the journal keeps the path,
    // so a later change to the file does not ask again.
    m_export_to_file = m_export_file->GetValue() && !m_export_path.empty();
    ShowExportTarget();
}

void CFindDialog::OnExportBrowse(wxCommandEvent&)
{
    const wxString title = _("Redirect AutoFind Data");
    wxString path;
    if (m_choose_export_file)
        path = m_choose_export_file(title, m_export_path);
    else
    {
        wxFileDialog dialog(this, title, wxEmptyString, m_export_path,
                            _("Text files (*.txt;*.csv)|*.txt;*.csv|All files (*)|*"), wxFD_SAVE, wxDefaultPosition,
                            wxDefaultSize, wxT("filedlg"));
        if (dialog.ShowModal() == wxID_OK)
            path = dialog.GetPath();
    }
    // An empty path means cancelled, from the callback and from the file dialog alike; path and
    // target then stay as they were.
    if (path.empty())
        return;
    // Choosing a file also makes it the target, even when the journal was selected before.
    m_export_path = path;
    m_export_to_file = true;
    ShowExportTarget();
}

namespace
{
// The text before the bar is what the user sees, the part after it the pattern. It is translated
// where it is used, in OnSave and OnLoad.
const char* const FIND_SETTINGS_FILTER = "Find Settings file (*.kymfind)|*.kymfind";
}

void CFindDialog::OnSave(wxCommandEvent&)
{
    // SaveSettingsFile writes the copy and does not read the controls, so they have to be read
    // first. The copy stays updated even if the file choice is then cancelled.
    GetSettings();
    wxFileDialog dialog(this, _("Choose a file"), wxEmptyString, wxT("FindSettings.kymfind"),
                        wxGetTranslation(FIND_SETTINGS_FILTER), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return;
    SaveSettingsFile(dialog.GetPath());
}

void CFindDialog::OnLoad(wxCommandEvent&)
{
    wxFileDialog dialog(this, _("Choose a file"), wxEmptyString, wxEmptyString,
                        wxGetTranslation(FIND_SETTINGS_FILTER), wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK)
        return;
    LoadSettingsFile(dialog.GetPath());
}

bool CFindDialog::SaveSettingsFile(const wxString& path)
{
    wxBusyCursor busy;
    wxFileName name(path);
    // Replaces an extension or adds a missing one: "a.txt" and "a" both become "a.kymfind", which
    // LoadSettingsFile requires.
    name.SetExt(wxT("kymfind"));
    wxString error;
    if (m_find_calculation.SaveFile(name.GetFullPath(), error))
        return true;
    wxMessageBox(error, _("Find Dialog"), wxOK | wxICON_ERROR, this);
    return false;
}

bool CFindDialog::LoadSettingsFile(const wxString& path)
{
    // Only find settings files are read; anything else is passed over.
    if (wxFileName(path).GetExt() != wxT("kymfind"))
        return false;
    // Read into a separate object, so that a file that fails halfway cannot leave the dialog with
    // mixed settings.
    CFindCalculation loaded;
    wxString error;
    if (!loaded.LoadFile(path, error))
    {
        wxMessageBox(error, _("Find Dialog"), wxOK | wxICON_ERROR, this);
        return false;
    }
    // The assignment keeps this dialog's mode: the file's is taken apart. The
    // rules of a loaded file stand as they are: the simple panels follow them.
    const int32_t panelMode = loaded.m_dialog_mode;
    m_find_calculation = loaded;
    // Has to be set before SetSettings, which ends by showing the panels of this mode; the dialog
    // thus opens the mode stored in the file. The document itself is not changed until
    // SaveSettingsToDocument.
    m_find_calculation.m_dialog_mode = panelMode;
    SetSettings();
    return true;
}
