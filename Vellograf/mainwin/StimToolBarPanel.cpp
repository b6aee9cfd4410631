// The stimulator tool panel: its controls, the held settings list, the choice
// of output and protocol, and the exchange between the fields and the entry.
#include "mainwin/StimToolBarPanel.h"

#include "channels/StimulatorModes.h"
#include "mainwin/MultiButton.h"
#include "shared/DialogScale.h"
#include "shared/StimulatorModeList.h"

#include <wx/combobox.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/wrapsizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cstdint>

// Creation by class name uses the default constructor, so a panel made that way has no window and
// no controls until Create is called.
wxIMPLEMENT_DYNAMIC_CLASS(CStimToolBarPanel, wxPanel);

// Only the two choices and the button have entries. The drop-down event has no ready-made macro
// and is bound through the general wx one. A new handler for one of the menu's ids here would have
// to skip its event, or the main window would no longer receive it.
wxBEGIN_EVENT_TABLE(CStimToolBarPanel, wxPanel)
    EVT_COMBOBOX(CStimToolBarPanel::ID_STIMULATOR_CHOICE, CStimToolBarPanel::OnStimulatorSelected)
    EVT_COMBOBOX(CStimToolBarPanel::ID_PROTOCOL_CHOICE, CStimToolBarPanel::OnProtocolSelected)
    EVT_BUTTON(CStimToolBarPanel::ID_APPLY, CStimToolBarPanel::OnApply)
    wx__DECLARE_EVT1(wxEVT_MULTIBUTTON_DROPDOWN, CStimToolBarPanel::ID_APPLY,
                     wxCommandEventHandler(CStimToolBarPanel::OnApplyDropDown))
wxEND_EVENT_TABLE()

namespace
{
// The shared width of the floating-point fields, before scaling.
constexpr int REAL_FIELD_WIDTH = 80;
// Integer fields: 2.75 times the row's unit of 20 pixels, before scaling.
constexpr int INT_FIELD_WIDTH = 55;
// These codes are compared with the mode that the protocol choice returns, so they have to stay
// equal to the codes the mode list uses.
constexpr int SIMULATOR_MODE = 17;
constexpr int AUDIO_MODE = 16;

// For these modes GetSettingsFromControls reads the frequency field as a frequency even when the
// entry's flags call for a time off.
bool ShowsFrequencyOnly(int mode)
{
    return mode == 13 || mode == 14 || mode == 16;
}

// Packs an output index into the client data pointer of a choice item. The pointer is never
// dereferenced; SelectedFromChoice casts it back through intptr_t, so the index survives
// unchanged.
void* CodeData(intptr_t code)
{
    return reinterpret_cast<void*>(code);
}
} // namespace

void LimitToOutput(CDacChannelSettings& entry)
{
    entry.Update();
}

// First half of the two-step creation: the control pointers are still null, so Create must follow
// before a method touches a field.
CStimToolBarPanel::CStimToolBarPanel()
{
    Init();
}

CStimToolBarPanel::CStimToolBarPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                     long style)
{
    Init();
    Create(parent, id, pos, size, style);
}

// The controls and sizers are held as raw pointers because the wx window tree owns them and
// deletes them with the panel.
CStimToolBarPanel::~CStimToolBarPanel() = default;

void CStimToolBarPanel::Init()
{
    m_settings.clear();
    m_selected = 0;
    m_simulation_files.Clear();
}

bool CStimToolBarPanel::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    // The window has to exist before CreateControls, which makes every control a child of this
    // panel.
    wxPanel::Create(parent, id, pos, size, style, wxT("panel"));
    CreateControls();
    // No fixed least size: the row's width changes with every protocol, and
    // the window that holds it lays it out afresh each time.
    if (GetSizer())
        GetSizer()->Fit(this);
    Centre();
    return true;
}

// A spin field needs more room for a longer range or more decimals.
void CStimToolBarPanel::RefitFields()
{
    // wxWidgets caches a control's best size. Without dropping it first, the width would still be
    // worked out for the former range or number of decimals. A new spin field must be added to one
    // of these two lists to be refitted.
    for (wxSpinCtrlDouble* field : {m_amplitude, m_amplitude2, m_rise_time, m_width, m_frequency, m_inter_train,
                                    m_s2_time, m_s3_time, m_holding})
    {
        field->InvalidateBestSize();
        SetFieldWidth(field, REAL_FIELD_WIDTH);
    }
    for (wxSpinCtrl* field : {m_count, m_repeat, m_s2_count, m_s3_count})
    {
        field->InvalidateBestSize();
        SetFieldWidth(field, INT_FIELD_WIDTH);
    }
}

// A label and its field stay together when the row wraps.
wxSizer* CStimToolBarPanel::AddPair(wxSizer* row)
{
    // The row takes ownership of the pair. The wrapping sizer sees the pair as a single item,
    // which is why it can't break between the label and the field.
    auto* pair = new wxBoxSizer(wxHORIZONTAL);
    row->Add(pair, 0, wxALIGN_CENTER_VERTICAL, 0);
    return pair;
}

wxStaticText* CStimToolBarPanel::AddLabel(wxSizer* sizer, int id, const wxString& text, int flags)
{
    auto* label = new wxStaticText(this, id, text, wxDefaultPosition, wxDefaultSize, 0, wxT("staticText"));
    sizer->Add(label, 0, flags, 2);
    return label;
}

wxSpinCtrlDouble* CStimToolBarPanel::AddRealField(wxSizer* sizer, int id, double lo, double hi, double value,
                                                  double step, int flags)
{
    auto* field = new wxSpinCtrlDouble(this, id, wxString(), wxDefaultPosition, wxDefaultSize,
                                       wxSP_ARROW_KEYS, lo, hi, value, step);
    // Three decimals show the 0.001 steps of the times and levels.
    field->SetDigits(3);
    SetFieldWidth(field, REAL_FIELD_WIDTH);
    sizer->Add(field, 0, flags, 2);
    return field;
}

wxSpinCtrl* CStimToolBarPanel::AddIntField(wxSizer* sizer, int id, int lo, int hi, int value, int flags)
{
    auto* field = new wxSpinCtrl(this, id, wxString(), wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, lo, hi,
                                 value);
    SetFieldWidth(field, INT_FIELD_WIDTH);
    sizer->Add(field, 0, flags, 2);
    return field;
}

// The label is handed back through the reference and the field as the result, so one call fills
// both members. The label is created first, which puts it to the left of its field and ahead of it
// in the child order.
wxSpinCtrlDouble* CStimToolBarPanel::AddRealPair(wxSizer* row, wxStaticText*& label, int labelId,
                                                 const wxString& text, int id, double lo, double hi, double value,
                                                 double step, int labelFlags, int fieldFlags)
{
    wxSizer* pair = AddPair(row);
    label = AddLabel(pair, labelId, text, labelFlags);
    return AddRealField(pair, id, lo, hi, value, step, fieldFlags);
}

wxSpinCtrl* CStimToolBarPanel::AddIntPair(wxSizer* row, wxStaticText*& label, int labelId, const wxString& text,
                                          int id, int lo, int hi, int value, int labelFlags, int fieldFlags)
{
    wxSizer* pair = AddPair(row);
    label = AddLabel(pair, labelId, text, labelFlags);
    return AddIntField(pair, id, lo, hi, value, fieldFlags);
}

// Runs once per panel, from Create: a second run would build a second set of children and redirect
// the members to it. The order of the calls is the order in the row and, for the controls that
// take focus, the tab order.
void CStimToolBarPanel::CreateControls()
{
    // One row; a window too narrow for a protocol's fields continues them on
    // a second row rather than cutting them off.
    auto* sizer = new wxWrapSizer(wxHORIZONTAL);
    SetSizer(sizer);
    // The cast cuts off fractions: a scale factor of 1.5 gives u = 30, and the button becomes 112
    // by 30 pixels (3.75 * 30 = 112.5).
    const int u = static_cast<int>(20 * ui_scale_factor);
    const int choiceFlags = wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT | wxBOTTOM;

    m_apply = new CMultiButton(this, ID_APPLY, _("Apply"), wxDefaultPosition,
                               wxSize(static_cast<int>(3.75 * u), u),
                               CMultiButton::MULTIBUTTON_DROPDOWN | CMultiButton::MULTIBUTTON_FIXED_SIZE);
    sizer->Add(m_apply, 0, choiceFlags, 2);

    m_stimulator_choice = new wxComboBox(this, ID_STIMULATOR_CHOICE, wxString(), wxDefaultPosition, wxDefaultSize,
                                         wxArrayString(), wxCB_READONLY, wxDefaultValidator, wxT("comboBox"));
    sizer->Add(m_stimulator_choice, 0, choiceFlags, 2);
    m_protocol_choice = CreateStimulatorModeList(this, ID_PROTOCOL_CHOICE);
    m_protocol_choice->SetName(wxT("comboBox"));
    sizer->Add(m_protocol_choice, 0, choiceFlags, 2);
    m_simulation_choice = CreateStimulatorModeList(this, ID_SIMULATION_CHOICE);
    m_simulation_choice->SetName(wxT("comboBox"));
    sizer->Add(m_simulation_choice, 0, choiceFlags, 2);
    // The simulation choice starts hidden, and its visible state is later used as a condition:
    // SetControlsFromSettings looks for the entry's file name only while it is shown.
    m_simulation_choice->Hide();

    // The limits given here are starting values. Once an entry is loaded, SetControlsFromSettings
    // replaces those of both amplitudes, the holding level and the repeat count with the limits of
    // the output.
    m_amplitude = AddRealPair(sizer, m_amplitude_label, ID_AMPLITUDE_LABEL, wxT("Amp"), ID_AMPLITUDE, 0, 1000, 0, 0.01);
    m_amplitude2 = AddRealPair(sizer, m_amplitude2_label, ID_AMPLITUDE2_LABEL, wxT("A2"), ID_AMPLITUDE2, 0, 1000, 0,
                               0.01);
    m_rise_time = AddRealPair(sizer, m_rise_time_label, ID_RISE_TIME_LABEL, _("Rise time"), ID_RISE_TIME, 0, 1000, 0,
                              0.1, wxALIGN_CENTER_VERTICAL | wxALL, wxALIGN_CENTER_VERTICAL | wxALL);
    m_count = AddIntPair(sizer, m_count_label, ID_COUNT_LABEL, wxT("#P:"), ID_COUNT, 0, 1000, 1);
    m_width = AddRealPair(sizer, m_width_label, ID_WIDTH_LABEL, wxT("W(ms)"), ID_WIDTH, 0, 1000, 0, 0.1);
    m_frequency = AddRealPair(sizer, m_frequency_label, ID_FREQUENCY_LABEL, _("Frequency"), ID_FREQUENCY, 0, 1000, 0,
                              0.001);
    m_repeat = AddIntPair(sizer, m_repeat_label, ID_REPEAT_LABEL, wxT("#R"), ID_REPEAT, 0, 1000, 1);
    m_inter_train = AddRealPair(sizer, m_inter_train_label, ID_INTER_TRAIN_LABEL, wxT("IP Dur:"), ID_INTER_TRAIN, 0,
                                1000, 1, 0.001);
    m_s2_time = AddRealPair(sizer, m_s2_time_label, ID_S2_TIME_LABEL, wxT("S2 time"), ID_S2_TIME, 0, 1000, 0, 0.001);
    m_s2_count = AddIntPair(sizer, m_s2_count_label, ID_S2_COUNT_LABEL, wxT("#S2"), ID_S2_COUNT, 0, 1000, 0);
    m_s3_time = AddRealPair(sizer, m_s3_time_label, ID_S3_TIME_LABEL, wxT("S3 time"), ID_S3_TIME, 0, 1000, 0, 0.001);
    m_s3_count = AddIntPair(sizer, m_s3_count_label, ID_S3_COUNT_LABEL, wxT("#S3"), ID_S3_COUNT, 0, 1000, 0);
    m_holding = AddRealPair(sizer, m_holding_label, ID_HOLDING_LABEL, wxT("HP"), ID_HOLDING, -1000, 1000, 1, 0.001);
    SetHelp(m_holding_label, _("Holding Potential"));
    SetHelp(m_holding, _("Holding Potential"));
}

// Translates the chosen item into an output index. The two differ as soon as an output that is off
// has been left out of the choice. With nothing chosen the answer is 0, which SelectedEntry still
// checks against the size of the list.
int CStimToolBarPanel::SelectedFromChoice() const
{
    const int item = m_stimulator_choice->GetSelection();
    if (item == wxNOT_FOUND || !m_stimulator_choice->HasClientUntypedData())
        return 0;
    return static_cast<int>(reinterpret_cast<intptr_t>(m_stimulator_choice->GetClientData(item)));
}

// The pointer leads into m_settings and is valid only until that list is replaced, so it must be
// fetched again after SetDacSettings or UpdateSettings.
CDacChannelSettings* CStimToolBarPanel::SelectedEntry()
{
    if (m_selected < 0 || static_cast<size_t>(m_selected) >= m_settings.size())
        return nullptr;
    return &m_settings[static_cast<size_t>(m_selected)];
}

// A label of "-" counts as no name, and so does an output beyond the end of the channel list. Both
// get a numbered name counted from one: output index 2 becomes "Stim 3". The index itself, counted
// from zero, goes into the client data.
void CStimToolBarPanel::AppendStimulator(const std::vector<CChannelUnitsSettings>& channels, size_t output)
{
    const wxString name = output < channels.size() ? channels[output].GetLabel() : wxString(wxT("-"));
    const wxString text = name != wxT("-") ? name : wxString::Format(wxT("%s %d"), _("Stim"), static_cast<int>(output) + 1);
    m_stimulator_choice->Append(text, CodeData(static_cast<intptr_t>(output)));
}

// Uses the same test as the loop in SetDacSettings. The two must change together, or the answer
// here would no longer match what the choice offers.
bool CStimToolBarPanel::Offers(const std::vector<CDacChannelSettings>& settings)
{
    return std::any_of(settings.begin(), settings.end(),
                       [](const CDacChannelSettings& s) { return s.m_mode > CDacChannelSettings::MODE_OFF; });
}

// Replaces the held list and builds the choice from the outputs whose mode lies above MODE_OFF.
// With four outputs of which only indexes 1 and 3 are running, the choice has two items carrying 1
// and 3, and item 0 selects output 1. An empty list clears the choice, leaves the selection at -1
// and returns before the bar is touched.
bool CStimToolBarPanel::SetDacSettings(std::vector<CDacChannelSettings> settings,
                                       std::vector<CChannelUnitsSettings> channels)
{
    m_settings = std::move(settings);
    m_stimulator_choice->Clear();
    m_selected = -1;
    const size_t n = m_settings.size();
    if (n == 0)
        return false;
    bool offered = false;
    for (size_t i = 0; i < n; ++i)
    {
        if (m_settings[i].m_mode <= CDacChannelSettings::MODE_OFF)
            continue;
        AppendStimulator(channels, i);
        if (!offered)
            m_selected = static_cast<int>(i);
        offered = true;
    }
    // With every output off, the first one is listed anyway, so that the choice has an item to
    // select and the bar an entry to show. The result is still false.
    if (!offered)
        AppendStimulator(channels, 0);
    // Both the hint and the choice's visibility depend on the number of outputs held, not on how
    // many of them run a protocol.
    const wxString tip = n > 1 ? _("hold shift key to fire all stimulators") : wxString();
    m_stimulator_choice->Show(n > 1);
    m_apply->SetHelpText(tip);
    m_apply->SetToolTip(tip);
    if (m_selected == -1)
        m_selected = 0;
    // Selecting by code sends no combo box event, so the bar has to be updated explicitly. That
    // call reads the selection back from item 0, so the item must be selected first.
    m_stimulator_choice->SetSelection(0);
    UpdateProtocolBar();
    return offered;
}

// Loads the selected output in a fixed order: the modes it offers, its current mode, the bar's
// visible fields, then the values. The values come last because the simulation file is selected
// only if the bar has already shown its choice.
bool CStimToolBarPanel::UpdateProtocolBar()
{
    m_selected = SelectedFromChoice();
    CDacChannelSettings* entry = SelectedEntry();
    if (!entry)
        return false;
    FillStimulatorModeList(m_protocol_choice, static_cast<uint32_t>(entry->m_capabilities.offeredModes));
    SelectStimulatorMode(m_protocol_choice, entry->m_mode);
    ShowProtocolBar(entry);
    SetControlsFromSettings(*entry, true);
    return true;
}

// Copies an entry into the fields. A full load also sets ranges and steps and fills hidden fields;
// otherwise only the fields now shown are written. The protocol choice follows the entry's mode in
// both cases.
void CStimToolBarPanel::SetControlsFromSettings(const CDacChannelSettings& entry, bool full)
{
    const DacOutputCapabilities& cap = entry.m_capabilities;
    if (full)
    {
        // Ranges have to be set before the values further down, because a spin control holds a
        // value within the range it has at that moment. A level of 50 would be cut if the previous
        // output's maximum of 10 still applied.
        for (wxSpinCtrlDouble* field : {m_amplitude, m_amplitude2, m_holding})
        {
            field->SetRange(cap.minAmplitude, cap.maxAmplitude);
            field->SetIncrement(CDacChannelSettings::GetAmplitudeStep());
        }
        m_repeat->SetRange(0, cap.maxRepetitions);
        RefitFields();
        // The width and inter-train steps are the bars': in the field's unit,
        // milliseconds or seconds as the unit flags say.
        m_rise_time->SetIncrement(CDacChannelSettings::GetTimeStep());
    }
    // IsShown reports the field's own state and not that of its parents, so the fields of the
    // current bar count as shown even while the whole panel is hidden.
    auto wanted = [full](const wxWindow* field) { return full || field->IsShown(); };
    if (wanted(m_amplitude))
        m_amplitude->SetValue(entry.m_amplitude);
    if (wanted(m_amplitude2))
        m_amplitude2->SetValue(entry.m_stop_amplitude);
    if (wanted(m_count))
        m_count->SetValue(entry.m_pulse_count);
    if (wanted(m_repeat))
        m_repeat->SetValue(entry.m_train_count);
    if (wanted(m_s2_count))
        m_s2_count->SetValue(entry.m_s2_pulse_count);
    if (wanted(m_s3_count))
        m_s3_count->SetValue(entry.m_s3_pulse_count);
    if (wanted(m_holding))
        m_holding->SetValue(entry.m_holding_level);
    if (wanted(m_rise_time))
        m_rise_time->SetValue(entry.m_duration);
    SelectStimulatorMode(m_protocol_choice, entry.m_mode);
    if (wanted(m_s2_time))
        m_s2_time->SetValue(entry.m_extra_interval1);
    if (wanted(m_s3_time))
        m_s3_time->SetValue(entry.m_extra_interval2);
    if (m_simulation_choice->IsShown())
    {
        // The comparison is case sensitive. A name that is not in the list leaves the present
        // selection as it is.
        const int item = m_simulation_choice->FindString(entry.m_file_name, true);
        if (item != wxNOT_FOUND)
            m_simulation_choice->SetSelection(item);
    }
}

// Writes the fields into the selected entry and returns the held list by reference, so a caller's
// changes to it are changes to the panel's own copy. Without a valid selection the list comes back
// as it was.
std::vector<CDacChannelSettings>& CStimToolBarPanel::GetSettingsFromControls()
{
    CDacChannelSettings* entry = SelectedEntry();
    if (!entry)
        return m_settings;
    CDacChannelSettings& e = *entry;
    // The flags say in which unit each field is shown, while the entry stores times in seconds.
    // The copy is taken before the audio branch below can add a flag to the entry.
    const uint32_t units = e.m_entry_flags;
    e.m_amplitude = static_cast<float>(m_amplitude->GetValue());
    e.m_stop_amplitude = static_cast<float>(m_amplitude2->GetValue());
    e.m_pulse_count = m_count->GetValue();
    e.m_pulse_width = static_cast<float>(m_width->GetValue());
    // A width shown as 250 ms is stored as 0.25 s. This has to happen before the time off or the
    // frequency is derived, since both calculations use the width in seconds.
    if (!(units & UNIT_WIDTH_S))
        e.m_pulse_width /= 1000.0f;
    // An empty selection or a negative code is stored as MODE_OFF, so a protocol that was never
    // chosen can't be started by accident of the entry's old mode.
    const int chosen = GetChosenStimulatorMode(m_protocol_choice);
    const int mode = chosen >= 0 && m_protocol_choice->GetSelection() != wxNOT_FOUND ? chosen
                                                                                      : CDacChannelSettings::MODE_OFF;
    // The wave and audio rows always show a frequency, whatever the unit flags
    // say: read as a time off it would become a wrong tone.
    if (ShowsFrequencyOnly(mode))
    {
        e.m_frequency = static_cast<float>(m_frequency->GetValue());
        // An audio tone is given as a frequency: without the flag the limits
        // would derive it again from the beep's width and time off.
        if (mode == AUDIO_MODE)
            e.m_entry_flags |= UNIT_FREQUENCY;
    }
    else if (units & UNIT_FREQUENCY)
    {
        e.m_frequency = static_cast<float>(m_frequency->GetValue());
        // The time off is what the pulse leaves of the period: 10 Hz with a width of 0.002 s gives
        // 0.1 - 0.002 = 0.098 s. At a frequency of 0 there is no period, and the former time off
        // stays.
        if (e.m_frequency > 0.0f)
            e.m_off_time = 1.0f / e.m_frequency - e.m_pulse_width;
    }
    else
    {
        e.m_off_time = static_cast<float>(m_frequency->GetValue());
        if (!(units & UNIT_OFF_S))
            e.m_off_time /= 1000.0f;
        // The reverse calculation: a time off of 98 ms and a width of 2 ms make a period of 0.1 s,
        // hence 10 Hz. If both are 0, the division is skipped and the former frequency stays.
        const float period = e.m_off_time + e.m_pulse_width;
        if (period > 0.0f)
            e.m_frequency = 1.0f / period;
    }
    e.m_train_count = m_repeat->GetValue();
    e.m_s2_pulse_count = m_s2_count->GetValue();
    e.m_s3_pulse_count = m_s3_count->GetValue();
    e.m_inter_train = static_cast<float>(m_inter_train->GetValue());
    if (!(units & UNIT_INTER_TRAIN_S))
        e.m_inter_train /= 1000.0f;
    e.m_mode = mode;
    e.m_holding_level = static_cast<float>(m_holding->GetValue());
    e.m_duration = static_cast<float>(m_rise_time->GetValue());
    e.m_extra_interval1 = static_cast<float>(m_s2_time->GetValue());
    e.m_extra_interval2 = static_cast<float>(m_s3_time->GetValue());
    if (e.m_mode == SIMULATOR_MODE)
    {
        // The item's position serves as the index into m_simulation_files, so the choice and the
        // array must keep the same order. With no file selected, the entry keeps the name it had.
        const int item = m_simulation_choice->GetSelection();
        if (item >= 0 && static_cast<size_t>(item) < m_simulation_files.size())
            e.m_file_name = m_simulation_files[static_cast<size_t>(item)];
    }
    // Limiting comes last because it works on the complete entry, including the mode and flags set
    // above.
    LimitToOutput(e);
    return m_settings;
}

// The new list is taken only if the selected output exists in both the held and the new list. With
// output 3 selected, a list of two entries is ignored and the held one stays.
void CStimToolBarPanel::UpdateSettings(std::vector<CDacChannelSettings> settings)
{
    m_selected = SelectedFromChoice();
    if (m_selected < 0 || static_cast<size_t>(m_selected) >= m_settings.size() ||
        static_cast<size_t>(m_selected) >= settings.size())
        return;
    // The modes must be compared before the move below, which overwrites the old one. An equal
    // mode needs only new values in the bar already shown; a different one needs other fields and
    // therefore a full rebuild.
    const bool sameMode = m_settings[static_cast<size_t>(m_selected)].m_mode ==
                          settings[static_cast<size_t>(m_selected)].m_mode;
    m_settings = std::move(settings);
    if (sameMode)
        SetControlsFromSettings(m_settings[static_cast<size_t>(m_selected)], false);
    else
        UpdateProtocolBar();
}

wxString CStimToolBarPanel::GetSelectedStimulatorName() const
{
    const int item = m_stimulator_choice->GetSelection();
    if (item == wxNOT_FOUND || static_cast<unsigned int>(item) >= m_stimulator_choice->GetCount())
        return wxString();
    return m_stimulator_choice->GetString(static_cast<unsigned int>(item));
}

// The caller owns the menu. A selection of -1, as an empty list leaves it, passes the first check
// and yields only Stop and Edit; the entries for several outputs need at least two held.
std::unique_ptr<wxMenu> CStimToolBarPanel::MakeApplyMenu() const
{
    if (m_selected >= 0 && static_cast<size_t>(m_selected) >= m_settings.size())
        return nullptr;
    auto menu = std::make_unique<wxMenu>();
    menu->Append(ID_STOP, _("Stop"));
    const size_t n = m_settings.size();
    if (n >= 2)
    {
        menu->Append(ID_APPLY_ALL, _("Apply All"));
        menu->Append(ID_STOP_ALL, _("Stop All"));
    }
    // The capability is looked up for the selected output alone, and its answer also decides
    // whether the entry for all outputs appears. The test for -1 has to come before the indexing.
    if (n >= 1 && m_selected >= 0 &&
        (m_settings[static_cast<size_t>(m_selected)].m_capabilities.flags & CAP_APPLY_NOW) != 0)
    {
        menu->Append(ID_APPLY_NOW, _("Apply Now"));
        if (n >= 2)
            menu->Append(ID_APPLY_ALL_NOW, _("Apply All Now"));
    }
    menu->Append(ID_EDIT, _("Edit..."));
    return menu;
}

void CStimToolBarPanel::OnStimulatorSelected(wxCommandEvent&)
{
    UpdateProtocolBar();
}

// The picked mode is not yet stored; the entry receives it when GetSettingsFromControls reads the
// choice. UpdateProtocolBar would be the wrong call here, because it selects the entry's stored
// mode again and would undo the user's pick.
void CStimToolBarPanel::OnProtocolSelected(wxCommandEvent&)
{
    m_selected = SelectedFromChoice();
    ShowProtocolBar(SelectedEntry());
}

void CStimToolBarPanel::OnApply(wxCommandEvent& event)
{
    // Handling the event without Skip would end its journey here, and the main window would never
    // see the click.
    event.Skip();
}

void CStimToolBarPanel::OnApplyDropDown(wxCommandEvent&)
{
    std::unique_ptr<wxMenu> menu = MakeApplyMenu();
    // PopupMenu returns only after the menu has closed, so the local pointer keeps the menu alive
    // for as long as it is on screen and frees it afterwards.
    if (menu)
        PopupMenu(menu.get());
}
