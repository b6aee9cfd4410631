/*
 * Edits a list of trigger events through one set of controls: a list picks the event, and the
 * fields below show its trigger, thresholds, channel and action. The panel works on its own copy
 * in m_events; ReadSettingsFromDocument fills it and SaveSettingsToDocument hands it back.
 * UpdateControls loads the event at m_selected into the controls and StoreCurrentEvent writes them
 * back, so a change of selection has to store before it loads. List positions are turned into
 * stored codes through m_action_values and m_channel_numbers, which are rebuilt together with the
 * lists they describe. For the level triggers a preview chart shows the two thresholds as cursors,
 * and the fields and cursors update each other.
 */
#include "prefs/EventPref.h"

#include "acquisition/AcquisitionSettings.h"
#include "channels/DisplayChannel.h"
#include "charts/ChartEvents.h"
#include "charts/KymBaseChart.h"
#include "macros/EventMacros.h"
#include "shared/DialogScale.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/intl.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>

#include <algorithm>
#include <cmath>
#include <map>

// Run-time creation by class name uses the default constructor, so the class has to keep one.
wxIMPLEMENT_DYNAMIC_CLASS(CEventPref, wxPanel);

// clang-format off
wxBEGIN_EVENT_TABLE(CEventPref, wxPanel)
    EVT_CHOICE(CEventPref::ID_MODE, CEventPref::OnModeSelected)
    EVT_COMBOBOX(CEventPref::ID_EVENT_LIST, CEventPref::OnEventSelected)
    EVT_BUTTON(CEventPref::ID_RENAME, CEventPref::OnRename)
    EVT_BUTTON(CEventPref::ID_NEW, CEventPref::OnNew)
    EVT_BUTTON(CEventPref::ID_DELETE, CEventPref::OnDelete)
    EVT_BUTTON(CEventPref::ID_SAVE, CEventPref::OnSave)
    EVT_COMBOBOX(CEventPref::ID_TYPE, CEventPref::OnTriggerTypeSelected)
    EVT_COMBOBOX(CEventPref::ID_CHANNEL, CEventPref::OnChannelSelected)
    EVT_COMBOBOX(CEventPref::ID_ACTION, CEventPref::OnActionSelected)
    EVT_SPINCTRLDOUBLE(CEventPref::ID_HIGH, CEventPref::OnThresholdChanged)
    EVT_SPINCTRLDOUBLE(CEventPref::ID_LOW, CEventPref::OnThresholdChanged)
    EVT_SPINCTRLDOUBLE(CEventPref::ID_THRESHOLD, CEventPref::OnThresholdChanged)
    EVT_COMMAND(CEventPref::ID_PREVIEW, wxEVT_CHART_CURSOR_MOVED, CEventPref::OnPreviewCursorsMoved)
wxEND_EVENT_TABLE()
// clang-format on

namespace
{
// Also the bound UpdateControls checks before it selects a stored type; a type outside 0 to 5 is
// shown as no selection.
constexpr int TYPE_COUNT = 6;
// The position in this table is the event type itself: StoreCurrentEvent stores the selection of
// m_type as the type, and UpdateControls selects by it. A new name therefore has to stand at the
// index of its type. The strings are just marked for translation here and are translated when the
// list is filled.
const char* const TYPE_NAMES[TYPE_COUNT] = {wxTRANSLATE("No Triggering"), wxTRANSLATE("Timed"),
                                            wxTRANSLATE("Positive Edge"), wxTRANSLATE("Negative Edge"),
                                            wxTRANSLATE("In Window"),     wxTRANSLATE("Out Of Window")};
// The parameter actions, list values 10001 to 10008 (stored codes 10000 to 10007).
const char* const PARAMETER_ACTIONS[] = {
    wxTRANSLATE("Set Parameter1 to"), wxTRANSLATE("Change Parameter1 by"), wxTRANSLATE("Set Parameter2 to"),
    wxTRANSLATE("Change Parameter2 by"), wxTRANSLATE("Set Parameter3 to"), wxTRANSLATE("Change Parameter3 by"),
    wxTRANSLATE("Set Parameter4 to"), wxTRANSLATE("Change Parameter4 by")};
// Has to match the length of PARAMETER_ACTIONS, because FillActionList indexes the table up to
// this count.
constexpr int PARAMETER_ACTION_COUNT = 8;
// List values are the stored action code plus one, which leaves 0 for "Do Nothing" (stored as -1).
// The first parameter action, code 10000, is thus 10001 in the list.
constexpr int FIRST_PARAMETER_VALUE = EVENT_ACTION_PARAMETER + 1;
// The priority given to each event stored in Simple mode; it equals the priority the help text
// states for the user.
constexpr int SIMPLE_PRIORITY = 50;
constexpr double SIMPLE_STEPS = 50.0;   // the hysteresis: a fiftieth of the displayed range

// A range test, so it relies on the level types having consecutive values from positive edge to
// out of window. No selection (-1) is outside the range and gives false.
bool IsLevelType(int type)
{
    return type >= EVENT_TYPE_POSITIVE_EDGE && type <= EVENT_TYPE_OUT_OF_WINDOW;
}
}   // namespace

// First half of two-step creation: no window or controls exist until Create has been called.
CEventPref::CEventPref()
{
    Init();
}

CEventPref::CEventPref(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    Init();
    Create(parent, id, pos, size, style);
}

// Sets the state that means "nothing loaded": -1 is no event, and the null settings and channel
// are tested before use by UpdateControls, StoreCurrentEvent and the preview methods.
void CEventPref::Init()
{
    m_selected = -1;
    m_settings = nullptr;
    m_preview_channel = nullptr;
}

// On failure of the base window no control is created, so the other methods must not be called
// after a false result.
bool CEventPref::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    if (!wxPanel::Create(parent, id, pos, size, style, wxT("panel")))
        return false;
    CreateControls();
    Centre();
    return true;
}

// The whole text is a single translation key, so changing even one character here detaches it from
// its existing translations.
wxString CEventPref::HelpText()
{
    return _("For channel events:\n"
             "  1) Data on one channel is monitored.\n"
             "  2) you have to set a threshold_high and a threshold_low value\n"
             "  3) You can select one of the following triggering options:\n"
             "    a) Positive Edge Triggered:  The data value has to go from below the threshold_low value to above "
             "the threshold_high value\n"
             "    b) Negative Edge Triggered: The data value has to go from above the threshold_high value to below "
             "the threshold_low value\n"
             "    c) In window : If the data value is between threshold_low and  threshold_high value;\n"
             "    d) Out of Window: if the data value is outside the window defined by threshold_low and  "
             "threshold_high value;\n"
             "\n"
             "For Timed events:\n"
             "  1) if a certain amount of time has passed. Timed events  can be repeat  N  times,  set N = 0 for "
             "continous\n"
             "\n"
             "Events have priority : Sequences launched by events inherit the priority from the Event.\n"
             "An higher priority event can stop a lower priority sequence, but a lower priority event cannot stop a "
             "higher priority sequence.\n"
             "User Events ( ie sequences triggered by user ) are also treated as events, and the User has  priority "
             "50So you could have a situation where Events 1 and 2 have higher priority than the user, so they can "
             "interrupt a sequence run bythe user but  event 3 couldhave lower priority than the user, and so cannot "
             "interrupt a sequence run by the user.\n"
             "\n"
             "Events can enable or disable other events. The enabling or disabling function works, independent of "
             "the sequences,  So even lower priority events can enable or disable events, even when there is a "
             "higher priority sequence running.\n");
}

// Builds the controls once, in their empty state. Nothing here depends on the events; the event,
// channel and action lists are filled later by ReadSettingsFromDocument and UpdateControls.
void CEventPref::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    // The order matters: IsAdvanced takes entry 1 as Advanced.
    const wxString modes[] = {_("Simple"), _("Advanced")};
    m_mode = new wxChoice(this, ID_MODE, wxDefaultPosition, wxDefaultSize, 2, modes);
    m_mode->SetSelection(0);
    top->Add(m_mode, 0, wxALL, 5);

    auto* eventRow = new wxBoxSizer(wxHORIZONTAL);
    top->Add(eventRow, 0, wxALL, 0);
    eventRow->Add(new wxStaticText(this, wxID_STATIC, _("Current Event :")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    m_event_list = new wxComboBox(this, ID_EVENT_LIST, wxEmptyString, wxDefaultPosition,
                                  wxSize(ScaledPixels(150), -1), 0, nullptr, wxCB_DROPDOWN);
    eventRow->Add(m_event_list, 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    m_rename = new wxButton(this, ID_RENAME, _("Rename"), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    m_new = new wxButton(this, ID_NEW, _("New"), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    m_delete = new wxButton(this, ID_DELETE, _("Delete"), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    m_save = new wxButton(this, ID_SAVE, _("Save"), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    for (wxButton* button : {m_rename, m_new, m_delete, m_save})
        eventRow->Add(button, 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);

    auto* channelRow = new wxBoxSizer(wxHORIZONTAL);
    top->Add(channelRow, 0, wxEXPAND | wxALL, 0);
    channelRow->Add(new wxStaticText(this, wxID_STATIC, _("Channel")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_channel = new wxComboBox(this, ID_CHANNEL, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                               wxCB_READONLY);
    channelRow->Add(m_channel, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    channelRow->Add(new wxStaticText(this, wxID_STATIC, _("When event occurs:")), 0,
                    wxALIGN_CENTER_VERTICAL | wxALL, 2);
    m_action = new wxComboBox(this, ID_ACTION, _("None"), wxDefaultPosition, wxDefaultSize, 0, nullptr,
                              wxCB_READONLY);
    channelRow->Add(m_action, 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    // This range is repeated in UpdateControls, which clamps the stored value to it; change both
    // together.
    m_action_value = new wxSpinCtrl(this, ID_ACTION_VALUE, wxT("0"), wxDefaultPosition, wxDefaultSize,
                                    wxSP_ARROW_KEYS, -10000, 10000, 0);
    SetFieldWidth(m_action_value, 80);
    channelRow->Add(m_action_value, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // Stays hidden until a parameter action is chosen, see ShowActionValueField.
    m_action_value->Hide();

    m_mark = new wxCheckBox(this, ID_MARK, wxT("Mark the record when this event occurs"));
    top->Add(m_mark, 0, wxALL, 2);

    m_simple_panel = new wxPanel(this, ID_SIMPLE_PANEL, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    auto* simpleGrid = new wxFlexGridSizer(2, 0, 0);
    m_simple_panel->SetSizer(simpleGrid);
    simpleGrid->Add(new wxStaticText(m_simple_panel, wxID_STATIC, _("Threshold")), 0,
                    wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_threshold = new wxSpinCtrlDouble(m_simple_panel, ID_THRESHOLD, wxT("0"), wxDefaultPosition, wxDefaultSize,
                                       wxSP_ARROW_KEYS, -10000, 10000, 0, 0.001);
    SetFieldWidth(m_threshold, 80);
    simpleGrid->Add(m_threshold, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    top->Add(m_simple_panel, 0, wxEXPAND | wxALL, 0);

    m_advanced_panel = new wxPanel(this, ID_ADVANCED_PANEL, wxDefaultPosition, wxDefaultSize,
                                   wxSUNKEN_BORDER | wxTAB_TRAVERSAL);
    auto* advancedRow = new wxBoxSizer(wxHORIZONTAL);
    m_advanced_panel->SetSizer(advancedRow);
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    grid->AddGrowableCol(1);
    advancedRow->Add(grid, 1, wxEXPAND | wxALL, 2);
    grid->Add(new wxStaticText(m_advanced_panel, wxID_STATIC, _("Type")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // Filled in table order and left unsorted, so that the selection index remains the event type.
    wxArrayString types;
    for (const char* name : TYPE_NAMES)
        types.Add(wxGetTranslation(name));
    m_type = new wxComboBox(m_advanced_panel, ID_TYPE, types[0], wxDefaultPosition, wxDefaultSize, types,
                            wxCB_READONLY);
    m_type->SetSelection(0);
    grid->Add(m_type, 0, wxEXPAND | wxALL, 5);
    m_high_label = new wxStaticText(m_advanced_panel, ID_HIGH_LABEL, _("Threshold High Value"));
    grid->Add(m_high_label, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_high = new wxSpinCtrlDouble(m_advanced_panel, ID_HIGH, wxT("0"), wxDefaultPosition, wxDefaultSize,
                                  wxSP_ARROW_KEYS, -50000, 50000, 0, 0.001);
    grid->Add(m_high, 0, wxEXPAND | wxALL, 5);
    m_low_label = new wxStaticText(m_advanced_panel, ID_LOW_LABEL, _("Threshold Low Value"));
    grid->Add(m_low_label, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_low = new wxSpinCtrlDouble(m_advanced_panel, ID_LOW, wxT("0"), wxDefaultPosition, wxDefaultSize,
                                 wxSP_ARROW_KEYS, -50000, 50000, 0, 0.001);
    grid->Add(m_low, 0, wxEXPAND | wxALL, 5);
    grid->Add(new wxStaticText(m_advanced_panel, wxID_STATIC, _("Enabled")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_enabled = new wxCheckBox(m_advanced_panel, ID_ENABLED, wxEmptyString);
    grid->Add(m_enabled, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    grid->Add(new wxStaticText(m_advanced_panel, wxID_STATIC, _("Priority")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_priority = new wxSpinCtrl(m_advanced_panel, ID_PRIORITY, wxT("50"), wxDefaultPosition, wxDefaultSize,
                                wxSP_ARROW_KEYS, 1, 100, 50);
    grid->Add(m_priority, 0, wxEXPAND | wxALL, 5);

    auto* enableColumn = new wxBoxSizer(wxVERTICAL);
    advancedRow->Add(enableColumn, 1, wxEXPAND | wxALL, 2);
    enableColumn->Add(new wxStaticText(m_advanced_panel, wxID_STATIC, _("Enable Events")), 0, wxALL, 2);
    // Multiple selection, since an event can enable several others; each selected line becomes one
    // bit of the event's mask. The disable list works the same way.
    m_enable_list = new wxListBox(m_advanced_panel, ID_ENABLE_LIST, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                  wxLB_MULTIPLE);
    enableColumn->Add(m_enable_list, 1, wxEXPAND | wxALL, 2);
    auto* disableColumn = new wxBoxSizer(wxVERTICAL);
    advancedRow->Add(disableColumn, 1, wxEXPAND | wxALL, 2);
    disableColumn->Add(new wxStaticText(m_advanced_panel, wxID_STATIC, _("Disable Events")), 0, wxALL, 2);
    m_disable_list = new wxListBox(m_advanced_panel, ID_DISABLE_LIST, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                   wxLB_MULTIPLE);
    disableColumn->Add(m_disable_list, 1, wxEXPAND | wxALL, 2);
    top->Add(m_advanced_panel, 0, wxEXPAND | wxALL, 2);

    m_preview = new CkymBaseChart(this, ID_PREVIEW, wxDefaultPosition, wxSize(-1, ScaledPixels(100)),
                                  wxSUNKEN_BORDER);
    m_preview->SetName(wxT("Event Graph"));
    m_preview->SetMinSize(wxSize(-1, ScaledPixels(100)));
    // Bound to the data module's display channels, which a change of the settings
    // rebuilds.
    m_preview->SetBindsModuleChannels(true);
    top->Add(m_preview, 0, wxEXPAND | wxALL, 2);

    m_help = new wxTextCtrl(this, ID_HELP, HelpText(), wxDefaultPosition, wxSize(-1, ScaledPixels(100)),
                            wxTE_MULTILINE | wxTE_READONLY);
    m_help->SetMinSize(wxSize(-1, ScaledPixels(100)));
    top->Add(m_help, 1, wxEXPAND | wxALL, 2);

    // Two level lines; the shared option stays as the other charts have it.
    m_preview->SetCursorMode(2, 0, 2, CkymBaseChart::IsOnline());
    // This visibility has to agree with the Simple entry selected above, because UpdateMode does
    // not run until the settings are read or the user changes the mode.
    m_simple_panel->Show();
    m_advanced_panel->Hide();
    m_preview->Hide();
    m_help->Hide();
}

// Takes over the events and the macro name source, but keeps just a pointer to the settings and to
// each display channel. These have to stay alive as long as the panel uses them.
void CEventPref::ReadSettingsFromDocument(std::vector<CEvent> events, MacroNames macros,
                                          CAcquisitionSettings& settings, std::vector<CDisplayChannel*> displays)
{
    m_events = std::move(events);
    m_macro_source = std::move(macros);
    m_settings = &settings;
    m_displays = std::move(displays);
    m_event_list->Clear();
    for (const CEvent& event : m_events)
        m_event_list->Append(event.GetName());
    // With no events m_event_list has no selection, and UpdateControls then sets m_selected to -1.
    if (!m_events.empty())
    {
        m_event_list->SetSelection(0);
        m_selected = 0;
    }
    if (settings.m_options_flag)
        m_mode->SetSelection(1);
    // The mode is applied first so that the preview step inside UpdateControls finds the advanced
    // panel already shown, which it requires before it shows the chart.
    UpdateMode();
    UpdateControls();
}

// Stores the fields on screen first, so that edits to the current event are included even without
// Save. The caller gets a copy and the panel can go on editing its own.
std::vector<CEvent> CEventPref::SaveSettingsToDocument()
{
    StoreCurrentEvent();
    return m_events;
}

// Reloads the controls from the stored event and asks the macro source for its names again. Edits
// not yet passed through StoreCurrentEvent are replaced by the stored values.
void CEventPref::RefreshEvents()
{
    UpdateControls();
}

bool CEventPref::IsAdvanced() const
{
    return m_mode->GetSelection() == 1;
}

void CEventPref::ShowPlainMessage(const wxString& text)
{
    wxMessageBox(text, wxT("Message"), wxOK | wxCENTRE, this);
}

// Guards each use of m_selected as an index into m_events. With report set the user is told why
// nothing happens; internal callers pass false and stay silent.
bool CEventPref::IsEventSelected(bool report)
{
    if (m_selected >= 0 && m_selected < static_cast<int>(m_events.size()))
        return true;
    if (report)
        ShowPlainMessage(_("No Event has been created or an invalid Event was selected"));
    return false;
}

// Rebuilds the action list and, in step with it, m_action_values, so that list entry i has value
// m_action_values[i]. With two macros the values are 0, 1, 2, then 10001 to 10008, then possibly
// the missing macro. UpdateControls computes entries from this order, so the order cannot change
// in one place alone.
void CEventPref::FillActionList(const CEvent& event)
{
    // The names are fetched anew each time, as macros may have changed since the last fill;
    // without a source there are none. The copy is kept so that StoreCurrentEvent resolves an
    // entry against the same names the list was built from.
    m_macro_names = m_macro_source ? m_macro_source() : std::vector<wxString>();
    m_action->Clear();
    m_action_values.clear();
    // The single place that adds an entry, so the text and its value cannot get out of step.
    const auto add = [&](const wxString& text, int value) {
        m_action->Append(text);
        m_action_values.push_back(value);
    };
    add(_("Do Nothing"), 0);
    for (size_t i = 0; i < m_macro_names.size(); ++i)
        add(_("Run macro") + wxT(" ") + m_macro_names[i], static_cast<int>(i) + 1);
    for (int k = 0; k < PARAMETER_ACTION_COUNT; ++k)
        add(wxGetTranslation(PARAMETER_ACTIONS[k]), FIRST_PARAMETER_VALUE + k);
    // A macro the event names that the list no longer holds stays the event's action
    // until the user picks another: it is offered as missing, and runs nothing.
    if (event.RunsMacro() && FindEventMacro(event.GetAction(), event.GetMacroName(), m_macro_names) < 0)
    {
        // An event without a macro name is shown by number, counted from one as in the list
        // values: stored code 2 reads as 3.
        const wxString name =
            event.GetMacroName().empty() ? wxString::Format(wxT("%d"), event.GetAction() + 1) : event.GetMacroName();
        // Has to be the last entry, because UpdateControls finds it as the end of m_action_values.
        add(_("Run macro") + wxT(" ") + name + wxT(" ") + _("(missing)"), MISSING_MACRO_VALUE);
    }
    // Clearing the list dropped its selection; UpdateControls and StoreCurrentEvent expect a valid
    // entry, so "Do Nothing" is chosen until the event's own action is known.
    m_action->SetSelection(0);
}

// Shows the number field for parameter actions, the ones that need an amount. It does not lay out
// the panel again; callers do that after it.
void CEventPref::ShowActionValueField()
{
    const int entry = m_action->GetSelection();
    const bool parameter = entry >= 0 && static_cast<size_t>(entry) < m_action_values.size() &&
                           m_action_values[static_cast<size_t>(entry)] > EVENT_ACTION_PARAMETER;
    m_action_value->Show(parameter);
}

// Line i of both lists stands for event i and for bit i of the masks, so the lists have to follow
// the order of m_events.
void CEventPref::FillEventNameLists()
{
    m_enable_list->Clear();
    m_disable_list->Clear();
    // The masks have a bit for each of the first 32 events only.
    const size_t listed = std::min(m_events.size(), static_cast<size_t>(EVENT_MASK_BITS));
    for (size_t i = 0; i < listed; ++i)
    {
        m_enable_list->Append(m_events[i].GetName());
        m_disable_list->Append(m_events[i].GetName());
    }
}

// Loads the selected event into all controls, replacing what they show. The selection of
// m_event_list decides which event that is, so callers set it before they call this.
void CEventPref::UpdateControls()
{
    m_selected = m_event_list->GetSelection();
    // The action list offers the shown event's macro also when it is gone.
    FillActionList(IsEventSelected(false) ? m_events[static_cast<size_t>(m_selected)] : CEvent());
    // Without events there is nothing to rename or delete; the remaining fields keep what they
    // last showed.
    if (m_events.empty())
    {
        m_rename->Hide();
        m_delete->Hide();
        ShowActionValueField();
        Layout();
        return;
    }
    m_rename->Show();
    m_delete->Show();
    if (!IsEventSelected(false))
    {
        ShowActionValueField();
        Layout();
        return;
    }
    const CEvent& event = m_events[static_cast<size_t>(m_selected)];

    const auto type = static_cast<int>(event.GetType());
    // With no selection here StoreCurrentEvent leaves the type alone, so an unknown stored type
    // survives.
    m_type->SetSelection(type >= 0 && type < TYPE_COUNT ? type : wxNOT_FOUND);
    RelabelForType();
    m_enabled->SetValue(event.GetEnabled());
    m_high->SetValue(event.GetHighValue());
    m_low->SetValue(event.GetLowValue());
    m_threshold->SetValue(event.GetHighValue());
    m_priority->SetValue(event.GetPriority());
    m_mark->SetValue(event.GetMarkRecord());

    // The entries are in order of channel number, because the titles come from a map;
    // m_channel_numbers keeps the number behind each entry, as the numbers need not be
    // consecutive.
    m_channel->Clear();
    m_channel_numbers.clear();
    if (m_settings)
    {
        std::map<int, wxString> titles;
        m_settings->GetChannelTitleMap(titles);
        for (const auto& [number, title] : titles)
        {
            m_channel->Append(title);
            m_channel_numbers.push_back(number);
        }
    }
    // The event holds a channel number, not a list position, so the entry is searched by number;
    // if it is not listed the first channel is shown.
    const auto at = std::find(m_channel_numbers.begin(), m_channel_numbers.end(), event.GetChannel());
    if (at != m_channel_numbers.end())
        m_channel->SetSelection(static_cast<int>(at - m_channel_numbers.begin()));
    else if (!m_channel_numbers.empty())
        m_channel->SetSelection(0);

    const int code = event.GetAction();
    const int macros = static_cast<int>(m_macro_names.size());
    // Entry 0, "Do Nothing", holds for a code that is neither a parameter action nor a macro.
    int entry = 0;
    // Parameter actions follow "Do Nothing" and the macros. With 3 macros, code 10002 gives 10002
    // - 10000 + 1 + 3 = entry 6, whose list value is 10003.
    if (code >= EVENT_ACTION_PARAMETER)
        entry = code - EVENT_ACTION_PARAMETER + 1 + macros;
    else if (event.RunsMacro())
    {
        // The same search as in FillActionList, with the same names: a negative result here means
        // that the missing entry was added there, as the last one.
        const int macro = FindEventMacro(code, event.GetMacroName(), m_macro_names);
        entry = macro >= 0 ? macro + 1 : static_cast<int>(m_action_values.size()) - 1;
    }
    // The fallback to 0 keeps the selection valid, which the lookup on the next line depends on.
    m_action->SetSelection(entry >= 0 && entry < static_cast<int>(m_action_values.size()) ? entry : 0);
    // The field takes whole numbers within its range, so 2.7 is shown as 2 and 25000 as 10000.
    if (m_action_values[static_cast<size_t>(m_action->GetSelection())] > EVENT_ACTION_PARAMETER)
        m_action_value->SetValue(static_cast<int>(std::clamp(std::trunc(event.GetActionValue()), -10000.0, 10000.0)));
    ShowActionValueField();

    // Has to come before the selections are made, because refilling the lists clears them.
    FillEventNameLists();
    // The list holds at most 32 lines, one for each mask bit, so the shift stays below the width
    // of the mask.
    for (unsigned i = 0; i < m_enable_list->GetCount(); ++i)
    {
        if ((event.GetEnableEvents() >> i) & 1u)
            m_enable_list->SetSelection(static_cast<int>(i));
        if ((event.GetDisableEvents() >> i) & 1u)
            m_disable_list->SetSelection(static_cast<int>(i));
    }
    // Comes after the channel, type and thresholds are set, since the preview reads them from the
    // controls and not from the event.
    UpdatePreview();
    Layout();
}

// Writes the controls into the event at m_selected, not into the one m_event_list shows; on a
// change of selection the two differ, and this is what makes the edits land in the event they were
// made for. Without a valid selection nothing is written.
void CEventPref::StoreCurrentEvent()
{
    if (!IsEventSelected(false))
        return;
    CEvent& event = m_events[static_cast<size_t>(m_selected)];
    // Stay zero in Simple mode, so storing there clears both masks.
    uint32_t enable = 0;
    uint32_t disable = 0;
    if (IsAdvanced())
    {
        if (m_type->GetSelection() >= 0)
            event.SetType(m_type->GetSelection());
        event.SetEnabled(m_enabled->GetValue());
        event.SetLowValue(m_low->GetValue());
        event.SetHighValue(m_high->GetValue());
        // Keeps the Simple field equal to the high value. Otherwise a later store in Simple mode
        // would take the difference for a new threshold and recompute the low value.
        m_threshold->SetValue(event.GetHighValue());
        // Selecting the first and third lines gives 1 + 4 = 5. Both lists have the same length, so
        // one loop serves them.
        for (unsigned i = 0; i < m_enable_list->GetCount(); ++i)
        {
            if (m_enable_list->IsSelected(static_cast<int>(i)))
                enable |= 1u << i;
            if (m_disable_list->IsSelected(static_cast<int>(i)))
                disable |= 1u << i;
        }
        event.SetPriority(m_priority->GetValue());
    }
    else
    {
        const double threshold = m_threshold->GetValue();
        // The low value is recomputed when the threshold was changed, so a low value set in
        // Advanced mode survives a store with the threshold untouched.
        if (!(threshold == event.GetHighValue()))
        {
            // Used when no channel is previewed: a threshold of 20 gives a step of 0.4 and a low
            // value of 19.6.
            double step = std::fabs(threshold) / SIMPLE_STEPS;
            if (m_preview_channel)
            {
                // With a channel the step follows its displayed range: for -100 to 100 it is 200 /
                // 50 = 4, so a threshold of 20 gets the low value 16. The signal has to fall that
                // far before the positive edge can trigger again.
                const auto top = static_cast<float>(m_preview_channel->GetYMax());
                const auto bottom = static_cast<float>(m_preview_channel->GetYMin());
                step = (top - bottom) / static_cast<float>(SIMPLE_STEPS);
            }
            event.SetHighValue(threshold);
            event.SetLowValue(threshold - step);
        }
        // Simple mode offers no fields for these, so each store sets them: an enabled positive
        // edge at the fixed priority.
        event.SetPriority(SIMPLE_PRIORITY);
        event.SetEnabled(true);
        event.SetType(EVENT_TYPE_POSITIVE_EDGE);
    }
    event.SetEnableEvents(enable);
    event.SetDisableEvents(disable);
    event.SetMarkRecord(m_mark->GetValue());
    // With no channel selected, channel number 0 is stored.
    const int channel = m_channel->GetSelection();
    event.SetChannel(channel >= 0 && static_cast<size_t>(channel) < m_channel_numbers.size()
                         ? m_channel_numbers[static_cast<size_t>(channel)]
                         : 0);
    const int entry = m_action->GetSelection();
    const int value = entry >= 0 && static_cast<size_t>(entry) < m_action_values.size()
                          ? m_action_values[static_cast<size_t>(entry)]
                          : 0;
    // The missing macro entry leaves both code and name as they were, so the event finds its macro
    // again should it return.
    if (value != MISSING_MACRO_VALUE)
    {
        // Back from list value to stored code: 0 becomes -1, the first macro 0, the first
        // parameter action 10000.
        event.SetAction(value - 1);
        // RunsMacro is asked after SetAction and so judges the new action. An event that runs no
        // macro gets an empty name, so that no old name stays behind.
        event.SetMacroName(event.RunsMacro() && static_cast<size_t>(value - 1) < m_macro_names.size()
                               ? m_macro_names[static_cast<size_t>(value - 1)]
                               : wxString());
    }
    event.SetActionValue(m_action_value->GetValue());
}

// Swaps the two panels without storing or loading the event: values typed in either panel remain
// in their controls.
void CEventPref::UpdateMode()
{
    if (IsAdvanced())
    {
        m_simple_panel->Hide();
        m_advanced_panel->Show();
        m_help->Show();
        // Runs after the advanced panel is shown, as the cursors method checks that before it
        // shows the chart.
        UpdatePreviewCursors();
    }
    else
    {
        m_advanced_panel->Hide();
        m_simple_panel->Show();
        m_help->Hide();
    }
    Layout();
}

// A timed event uses the same two stored values with another meaning: the high value is the
// interval and the low value the repeat count. Just the labels change.
void CEventPref::RelabelForType()
{
    if (m_type->GetSelection() == EVENT_TYPE_TIMED)
    {
        m_high_label->SetLabel(_("Time ( sec)"));
        m_low_label->SetLabel(_("Count"));
    }
    else
    {
        m_high_label->SetLabel(_("Threshold High Value"));
        m_low_label->SetLabel(_("Threshold Low Value"));
    }
}

// Looks up the display channel for the chosen channel number and binds the chart to it.
// StoreCurrentEvent takes its step in Simple mode from the same m_preview_channel, so this also
// has to run when the chart stays hidden.
void CEventPref::UpdatePreview()
{
    if (m_selected < 0)
        return;
    m_preview_channel = nullptr;
    const int entry = m_channel->GetSelection();
    if (entry >= 0 && static_cast<size_t>(entry) < m_channel_numbers.size())
    {
        const int32_t number = m_channel_numbers[static_cast<size_t>(entry)];
        // The first display with the number wins, and null entries are skipped.
        for (CDisplayChannel* display : m_displays)
            if (display && display->GetMappedIndex() == number)
            {
                m_preview_channel = display;
                break;
            }
    }
    // Without a channel chosen the preview shows nothing rather than the one before.
    m_preview->SetDisplayChannel(m_preview_channel);
    UpdatePreviewCursors();
}

// Places the cursors from the threshold fields and decides whether the chart is visible: it needs
// a channel and a level trigger, so timed and untriggered events hide it.
void CEventPref::UpdatePreviewCursors()
{
    if (m_preview_channel && IsLevelType(m_type->GetSelection()))
    {
        const auto top = static_cast<float>(m_preview_channel->GetYMax());
        const auto bottom = static_cast<float>(m_preview_channel->GetYMin());
        const float span = top - bottom;
        // Maps the displayed range to cursor positions from -1 at the bottom to 1 at the top. For
        // a range of -100 to 100, 50 gives 150 * 2 / 200 - 1 = 0.5. An empty range puts the cursor
        // in the middle instead of dividing by zero.
        const auto position = [&](double value) {
            return span != 0.0f ? static_cast<float>((value - bottom) * 2.0 / span - 1.0) : 0.0f;
        };
        m_preview->SetCursorPositions(position(m_high->GetValue()), position(m_low->GetValue()));
        // The layout is redone just when the visibility changes, since this runs on each threshold
        // step.
        if (!m_preview->IsShown() && m_advanced_panel->IsShown())
        {
            m_preview->Show();
            Layout();
        }
    }
    else if (m_preview->IsShown())
    {
        m_preview->Hide();
        Layout();
    }
}

// Adds an event with default values under the name the user enters. The name offered counts on
// from the list: "Event4" when there are three.
void CEventPref::CreateEvent()
{
    const wxString name = wxString::Format(_("Event%d"), static_cast<int>(m_events.size()) + 1);
    // Done before the dialog, so the edits to the current event are kept whether or not a new one
    // is created.
    StoreCurrentEvent();
    wxTextEntryDialog ask(this, _("Name of the Event"), _("Create New Event Dialog"), name,
                          wxOK | wxCANCEL | wxCENTRE);
    if (ask.ShowModal() != wxID_OK)
        return;
    CEvent event;
    event.SetName(ask.GetValue());
    m_events.push_back(event);
    m_event_list->Append(event.GetName());
    // The new event is last in both m_events and the list. It has to be selected in the list too,
    // because UpdateControls takes the selection from there.
    m_selected = static_cast<int>(m_events.size()) - 1;
    m_event_list->SetSelection(m_selected);
    UpdateControls();
}

// Removes the current event after a confirmation. Its controls are not stored first, as they
// belong to the event that goes.
void CEventPref::DeleteEvent()
{
    if (!IsEventSelected(false))
    {
        ShowPlainMessage(_("No Event selected to delete"));
        return;
    }
    wxMessageDialog ask(this, _("Are you sure you want to delete the current event?"), _("Delete Event"),
                        wxYES_NO | wxICON_QUESTION);
    if (ask.ShowModal() != wxID_YES)
        return;
    // The other events' masks are renumbered: each bit keeps naming the event it named.
    DeleteEventAt(m_events, static_cast<size_t>(m_selected));
    // The event before the deleted one becomes current: deleting index 2 selects 1. Deleting index
    // 0 gives -1, which is moved to 0 if events remain and otherwise means none.
    --m_selected;
    if (m_selected < 0 && !m_events.empty())
        m_selected = 0;
    // The list is rebuilt from the events and loses its selection, which has to be restored before
    // UpdateControls reads it.
    m_event_list->Clear();
    for (const CEvent& event : m_events)
        m_event_list->Append(event.GetName());
    if (m_selected >= 0)
        m_event_list->SetSelection(m_selected);
    else
        m_event_list->SetValue(wxEmptyString);
    UpdateControls();
}

void CEventPref::OnModeSelected(wxCommandEvent&)
{
    UpdateMode();
}

// The list already shows the new event here while m_selected still names the old one. Storing
// first saves the edits to the old event; UpdateControls then moves m_selected on. In the other
// order the edits would be lost.
void CEventPref::OnEventSelected(wxCommandEvent&)
{
    StoreCurrentEvent();
    UpdateControls();
}

// Takes the selection from the list again, so a list without a selected entry gives the message
// instead of renaming the last event used.
void CEventPref::OnRename(wxCommandEvent&)
{
    m_selected = m_event_list->GetSelection();
    if (!IsEventSelected(true))
        return;
    CEvent& event = m_events[static_cast<size_t>(m_selected)];
    wxTextEntryDialog ask(this, _("Name of the Event"), _("Rename Event Dialog"), event.GetName(),
                          wxOK | wxCANCEL | wxCENTRE);
    if (ask.ShowModal() != wxID_OK)
        return;
    event.SetName(ask.GetValue());
    m_event_list->SetString(static_cast<unsigned>(m_selected), event.GetName());
    // Selects the entry again so that the box shows the new name.
    m_event_list->SetSelection(m_selected);
}

void CEventPref::OnNew(wxCommandEvent&)
{
    CreateEvent();
}

void CEventPref::OnDelete(wxCommandEvent&)
{
    DeleteEvent();
}

// Stores into the panel's own list; the caller receives it through SaveSettingsToDocument.
void CEventPref::OnSave(wxCommandEvent&)
{
    StoreCurrentEvent();
}

// Affects labels and preview alone; the event gets its new type at the next store.
void CEventPref::OnTriggerTypeSelected(wxCommandEvent&)
{
    RelabelForType();
    UpdatePreview();
    Layout();
}

void CEventPref::OnChannelSelected(wxCommandEvent&)
{
    UpdatePreview();
}

void CEventPref::OnActionSelected(wxCommandEvent&)
{
    ShowActionValueField();
    Layout();
}

void CEventPref::OnThresholdChanged(wxSpinDoubleEvent&)
{
    UpdatePreviewCursors();
}

// The reverse of UpdatePreviewCursors: the user moved a cursor, and the threshold fields follow.
void CEventPref::OnPreviewCursorsMoved(wxCommandEvent&)
{
    if (!m_preview_channel)
        return;
    const auto top = static_cast<float>(m_preview_channel->GetYMax());
    const auto bottom = static_cast<float>(m_preview_channel->GetYMin());
    const float span = top - bottom;
    // Undoes the mapping to -1 to 1: for a range of -100 to 100, position 0.5 gives 1.5 * 200 / 2
    // - 100 = 50.
    const auto value = [&](float p) { return (static_cast<double>(p) + 1.0) * span / 2.0 + bottom; };
    const double a = value(m_preview->m_cursor_pos[0]);
    const double b = value(m_preview->m_cursor_pos[1]);
    // The cursors can be dragged past each other, so the larger value becomes the high threshold
    // whichever cursor it came from. Setting the fields in code sends no change event, so this
    // does not move the cursors in turn.
    m_high->SetValue(std::max(a, b));
    m_threshold->SetValue(std::max(a, b));
    m_low->SetValue(std::min(a, b));
}
