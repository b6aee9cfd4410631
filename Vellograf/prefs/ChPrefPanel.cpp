#include "prefs/ChPrefPanel.h"

#include "acquisition/AcquisitionSettings.h"
#include "acquisition/SettingsReport.h"
#include "analysis/CompChannelSettings.h"
#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplaySettings.h"
#include "data/TextImportParameters.h"
#include "foundation/CLocaleTextInputStream.h"
#include "prefs/ChPrefBarPanel.h"
#include "shared/AppResources.h"
#include "shared/DialogScale.h"

#include <wx/wupdlock.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/scrolbar.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace
{
constexpr int FIRST_COMPUTED = CAcquisitionSettings::FIRST_COMPUTED_CHANNEL;
constexpr int SPEED_COUNT = static_cast<int>(SPEED_TABLE.size());
constexpr int START_CHANNEL = 300;
constexpr int START_DIGITAL = 400;
// A bar is taken as at least this high when the rows that fit are counted.
constexpr int MIN_BAR_HEIGHT = 40;

int SpeedEntry(int index)
{
    return static_cast<int>(SPEED_TABLE[static_cast<size_t>(std::clamp(index, 0, SPEED_COUNT - 1))]);
}

// The number a text starts with, read with a decimal point or the comma the
// user's locale may write; false (value untouched) when it starts with none.
bool LeadingNumber(const wxString& text, double& value)
{
    const wxString t = wxString(text).Trim(false);
    size_t i = 0;
    if (i < t.length() && (t[i] == wxT('+') || t[i] == wxT('-')))
        ++i;
    size_t digits = i;
    while (digits < t.length() && wxIsdigit(t[digits]))
        ++digits;
    wxChar sep = wxT('.');
    if (digits < t.length() && t[digits] == wxT(','))
        sep = wxT(',');
    const bool fraction = digits + 1 < t.length() && t[digits] == sep && wxIsdigit(t[digits + 1]);
    if (digits == i && !fraction)
        return false;
    const double parsed = CLocaleStringToDouble(t, sep);
    if (!std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

wxString Fixed(double value)
{
    return wxString::Format(wxT("%f"), value);
}

wxStaticText* Label(wxWindow* parent, wxWindowID id, const wxString& text)
{
    return new wxStaticText(parent, id, text);
}

// A number text: wide enough for a value written with six decimals, which the
// narrow widths alone do not give with the padding of every toolkit.
wxTextCtrl* Text(wxWindow* parent, wxWindowID id, const wxString& value, int width)
{
    auto* text = new wxTextCtrl(parent, id, value);
    const int needed = text->GetSizeFromTextSize(text->GetTextExtent(wxT("-00.000000")).x).x;
    text->SetMinSize(wxSize(std::max(ScaledPixels(width), needed), -1));
    return text;
}

wxComboBox* ReadOnlyList(wxWindow* parent, wxWindowID id, const wxArrayString& items, const wxString& value)
{
    return new wxComboBox(parent, id, value, wxDefaultPosition, wxDefaultSize, items, wxCB_READONLY);
}

// One row of a group: the windows side by side, centred in height.
wxBoxSizer* Row(std::initializer_list<wxWindow*> windows)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    for (wxWindow* w : windows)
        row->Add(w, 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    return row;
}

void ShowAll(std::initializer_list<wxWindow*> windows, bool show)
{
    for (wxWindow* w : windows)
        w->Show(show);
}

// The bar's title text becomes the channel's title; a title left as the default
// shows keeps following the default.
void StoreTitle(CChPrefBarPanel* bar, CChannelUnitsSettings& units)
{
    const wxString title = bar->GetTitleText()->GetValue();
    if (!(units.GetUserTitle().empty() && title == units.GetDefaultTitle()))
        units.SetTitle(title);
}
} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(CChPrefPanel, wxPanel);

// clang-format off
wxBEGIN_EVENT_TABLE(CChPrefPanel, wxPanel)
    EVT_COMBOBOX(ID_MODE_LIST, CChPrefPanel::OnModeSelected)
    EVT_COMBOBOX(ID_START_LIST, CChPrefPanel::OnStartSelected)
    EVT_COMBOBOX(ID_STOP_LIST, CChPrefPanel::OnStopSelected)
    EVT_COMMAND_SCROLL(ID_SCROLL, CChPrefPanel::OnScroll)
    EVT_MOUSEWHEEL(CChPrefPanel::OnMouseWheel)
    EVT_IDLE(CChPrefPanel::OnIdle)
    EVT_MENU_RANGE(20001, 20113, CChPrefPanel::OnFunctionMenu)
    EVT_MENU_RANGE(AppResources::ID_PV_LOOP_TOOLBAR, AppResources::ID_LAST_FUNCTION_COMMAND, CChPrefPanel::OnFunctionMenu)
    EVT_MENU(AppResources::ID_SETUP_FUNCTION, CChPrefPanel::OnSetupFunction)
    EVT_CHECKBOX(CChPrefBarPanel::ID_CHECK, CChPrefPanel::OnBarCheck)
wxEND_EVENT_TABLE()
// clang-format on

CChPrefPanel::CChPrefPanel()
{
    Init();
}

CChPrefPanel::CChPrefPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    Init();
    Create(parent, id, pos, size, style);
}

void CChPrefPanel::Init()
{
    m_settings = nullptr;
    m_display = nullptr;
    m_bars.fill(nullptr);
    m_bars_used = m_bars_created = m_hardware_bars = m_analog_bars = 0;
    m_layout_pending = false;
    m_laid_out_height = -1;
}

bool CChPrefPanel::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    if (!wxPanel::Create(parent, id, pos, size, style, wxT("panel")))
        return false;
    CreateControls();
    Centre();
    return true;
}

void CChPrefPanel::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* groups = new wxBoxSizer(wxHORIZONTAL);
    top->Add(groups, 0, wxEXPAND | wxALL, 2);

    // Acquisition mode: the list's positions are the mode numbers.
    auto* modeBox = new wxStaticBoxSizer(wxVERTICAL, this, _("Acquisition Mode"));
    wxArrayString modes;
    for (int m = 0; m < CAcquisitionSettings::ACQUISITION_MODE_COUNT; ++m)
        modes.Add(AcquisitionModeName(m));
    m_mode_list = ReadOnlyList(this, ID_MODE_LIST, modes, modes[0]);
    m_mode_list->SetSelection(0);
    modeBox->Add(m_mode_list, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 2);
    m_sweeps_label = Label(this, ID_SWEEPS_LABEL, _("Number of Sweeps :"));
    m_sweeps_spin = new wxSpinCtrl(this, ID_SWEEPS_SPIN, wxT("1"), wxDefaultPosition, wxSize(ScaledPixels(50), -1),
                                   wxSP_ARROW_KEYS, 1, 10000, 1);
    modeBox->Add(Row({m_sweeps_label, m_sweeps_spin}), 0, wxALL, 0);
    m_delay_label = Label(this, ID_DELAY_LABEL, _("Delay Between Sweeps:"));
    m_delay_text = Text(this, ID_DELAY_TEXT, wxT("0"), 60);
    m_delay_units = Label(this, ID_DELAY_UNITS, _("sec"));
    modeBox->Add(Row({m_delay_label, m_delay_text, m_delay_units}), 0, wxALL, 0);
    m_save_label = Label(this, ID_SAVE_LABEL, _("Save file every"));
    m_save_text = Text(this, ID_SAVE_TEXT, wxT("0"), 60);
    m_save_units = Label(this, ID_SAVE_UNITS, _("blocks"));
    modeBox->Add(Row({m_save_label, m_save_text, m_save_units}), 0, wxALL, 0);
    ShowAll({m_save_label, m_save_text, m_save_units}, false);
    groups->Add(modeBox, 0, wxEXPAND | wxALL, 2);

    // Start.
    auto* startBox = new wxStaticBoxSizer(wxVERTICAL, this, _("Start"));
    m_start_list = ReadOnlyList(this, ID_START_LIST, wxArrayString(), wxEmptyString);
    startBox->Add(m_start_list, 0, wxEXPAND | wxALL, 2);
    m_low_text = Text(this, ID_LOW_TEXT, wxT("-5.0"), 45);
    m_level_label = Label(this, ID_LEVEL_LABEL, _("< value <"));
    m_high_text = Text(this, ID_HIGH_TEXT, wxT("5.0"), 45);
    startBox->Add(Row({m_low_text, m_level_label, m_high_text}), 0, wxALL, 0);
    m_pretrigger_check = new wxCheckBox(this, ID_PRETRIGGER_CHECK, _("Pretrigger"));
    m_pretrigger_text = Text(this, ID_PRETRIGGER_TEXT, wxEmptyString, 50);
    m_pretrigger_units = Label(this, ID_PRETRIGGER_UNITS, _("ms"));
    startBox->Add(Row({m_pretrigger_check, m_pretrigger_text, m_pretrigger_units}), 0, wxALL, 0);
    groups->Add(startBox, 0, wxEXPAND | wxALL, 2);

    // Stop.
    auto* stopBox = new wxStaticBoxSizer(wxVERTICAL, this, _("Stop"));
    wxArrayString stops;
    for (int m = 0; m < CAcquisitionSettings::STOP_MODE_COUNT; ++m)
        stops.Add(StopModeName(m));
    m_stop_list = ReadOnlyList(this, ID_STOP_LIST, stops, stops[0]);
    m_stop_list->SetSelection(0);
    stopBox->Add(m_stop_list, 0, wxEXPAND | wxALL, 2);
    m_stop_text = Text(this, ID_STOP_TEXT, wxT("-1"), 60);
    m_stop_units = Label(this, ID_STOP_UNITS, _("sec"));
    stopBox->Add(Row({m_stop_text, m_stop_units}), 0, wxALL, 0);
    groups->Add(stopBox, 0, wxEXPAND | wxALL, 2);

    // Speed and display time.
    auto* speedBox = new wxStaticBoxSizer(wxVERTICAL, this, wxEmptyString);
    wxArrayString speeds;
    for (int k = 0; k < 10; ++k)
        speeds.Add(wxString::Format(wxT("%d"), SpeedEntry(k)));
    m_speed_list = ReadOnlyList(this, ID_SPEED_LIST, speeds, speeds[0]);
    m_speed_list->SetSelection(0);
    wxArrayString units;
    units.Add(_("Samples/Sec"));
    units.Add(_("Sec/Samples"));
    m_speed_units = ReadOnlyList(this, ID_SPEED_UNITS, units, units[0]);
    m_speed_units->SetSelection(0);
    speedBox->Add(Row({Label(this, wxID_STATIC, _("Speed")), m_speed_list, m_speed_units}), 0, wxALL, 0);
    m_display_time_text = Text(this, ID_DISPLAY_TIME, wxEmptyString, 80);
    speedBox->Add(Row({Label(this, wxID_STATIC, _("Display Time")), m_display_time_text,
                       Label(this, wxID_STATIC, _("sec"))}),
                  0, wxALL, 0);
    groups->Add(speedBox, 0, wxEXPAND | wxALL, 2);

    // The channel list: a header over the bars' columns, the bars, a scroll bar.
    m_list_area = new wxPanel(this, ID_LIST_AREA, wxDefaultPosition, wxDefaultSize, wxSUNKEN_BORDER | wxTAB_TRAVERSAL);
    auto* listRow = new wxBoxSizer(wxHORIZONTAL);
    auto* listColumn = new wxBoxSizer(wxVERTICAL);
    auto* header = new wxBoxSizer(wxHORIZONTAL);
    header->Add(new wxStaticText(m_list_area, wxID_STATIC, _("Title"), wxDefaultPosition, wxDefaultSize,
                                 wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE),
                1, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 1);
    const int range = CChPrefBarPanel::RangeTextWidth(*m_list_area);
    const std::pair<const char*, int> columns[] = {
        {wxTRANSLATE("Mode/Function"), ScaledPixels(150)}, {wxTRANSLATE("Y Max"), range},
        {wxTRANSLATE("Y Min"), range},                     {wxTRANSLATE("Add Function"), ScaledPixels(100)},
        {wxTRANSLATE("Units"), ScaledPixels(50)},          {wxTRANSLATE("Color"), ScaledPixels(50)}};
    for (const auto& [text, width] : columns)
        header->Add(new wxStaticText(m_list_area, wxID_STATIC, wxGetTranslation(text), wxDefaultPosition,
                                     wxSize(width, -1), wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE),
                    0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 1);
    listColumn->Add(header, 0, wxEXPAND | wxALL, 0);
    m_bar_panel = new wxPanel(m_list_area, ID_BAR_PANEL, wxDefaultPosition, wxDefaultSize, wxSUNKEN_BORDER);
    // The bars' colour swatch has a border of 5, not 1, and the bars sit in a
    // sunken frame: the same room right of the header keeps its columns over theirs.
    header->AddSpacer(8 + m_bar_panel->GetWindowBorderSize().x / 2);
    m_bar_panel->SetSizer(new wxBoxSizer(wxVERTICAL));
    // The bars scroll: the list asks for a few rows, not for all of them.
    m_bar_panel->SetMinSize(wxSize(-1, ScaledPixels(160)));
    listColumn->Add(m_bar_panel, 1, wxEXPAND | wxALL, 0);
    listRow->Add(listColumn, 1, wxEXPAND | wxALL, 0);
    m_scroll = new wxScrollBar(m_list_area, ID_SCROLL, wxDefaultPosition, wxDefaultSize, wxSB_VERTICAL);
    m_scroll->SetScrollbar(0, 1, 100, 1);
    listRow->Add(m_scroll, 0, wxEXPAND | wxALL, 5);
    m_list_area->SetSizer(listRow);
    top->Add(m_list_area, 1, wxEXPAND | wxALL, 2);

    // A list grown or shrunk in height shows as many bars as now fit (its width
    // changes with the scroll bar and needs nothing).
    m_bar_panel->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        if (event.GetSize().y != m_laid_out_height)
            CallAfter([this] { LayoutBars(); });
    });
    SetSizer(top);
    top->SetSizeHints(this);
}

CChPrefBarPanel* CChPrefPanel::GetBar(int position) const
{
    return position >= 0 && position < m_bars_created ? m_bars[static_cast<size_t>(position)] : nullptr;
}

CChPrefBarPanel* CChPrefPanel::BarAt(int position)
{
    if (position < 0 || position >= MAX_BARS)
        return nullptr;
    while (m_bars_created <= position)
    {
        auto* bar = new CChPrefBarPanel(m_bar_panel, CChPrefBarPanel::ID_FIRST_BAR + m_bars_created,
                                        wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
        m_bar_panel->GetSizer()->Add(bar, 0, wxEXPAND | wxALL, 0);
        m_bars[static_cast<size_t>(m_bars_created)] = bar;
        ++m_bars_created;
    }
    return m_bars[static_cast<size_t>(position)];
}

void CChPrefPanel::BindComputedBar(int index)
{
    CChPrefBarPanel* bar = BarAt(m_hardware_bars + index);
    if (!bar || !m_settings)
        return;
    // Which bars show is the list layout's to say: a bar shown out of its
    // turn keeps its old place and is painted over another row.
    if (m_display)
        bar->SetColour(m_display->m_comp_ch_bar);
    const auto i = static_cast<size_t>(index);
    bar->SetChannel(&m_settings->m_comp_settings[i], &m_settings->m_comp_channels[i], 3, index, true, nullptr);
}

void CChPrefPanel::Relayout(bool layout)
{
    if (!layout)
        return;
    Layout();
    Refresh();
}

void CChPrefPanel::UpdateModeControls(bool layout)
{
    const int mode = m_mode_list->GetSelection();
    ShowAll({m_save_label, m_save_text, m_save_units}, mode == 4);
    const bool sweeps = mode >= 2 && mode <= 4;
    ShowAll({m_sweeps_label, m_sweeps_spin, m_delay_label, m_delay_text, m_delay_units}, sweeps);
    if (mode != 0)
    {
        // Scope modes and multiple charts end by themselves.
        m_stop_list->SetSelection(1);
        m_stop_units->Show();
        if (!m_stop_text->IsShown())
        {
            m_stop_text->Show();
            double shown = 0.0;
            LeadingNumber(m_display_time_text->GetValue(), shown);
            m_stop_text->ChangeValue(Fixed(shown));
        }
    }
    Relayout(layout);
}

void CChPrefPanel::UpdateStartControls(bool layout)
{
    if (!m_settings)
        return;
    const int sel = m_start_list->GetSelection();
    // Without a selection (a stored trigger input the device no longer has) the
    // stored start stays as it was.
    if (sel >= 0 && static_cast<size_t>(sel) < m_start_numbers.size())
    {
        const int c = m_start_numbers[static_cast<size_t>(sel)];
        if (c < START_CHANNEL)
        {
            m_settings->m_start_mode = c;
            m_settings->m_trigger_channel = -1;
            m_settings->m_trigger_condition = 0;
        }
        else if (c < START_DIGITAL)
        {
            m_settings->m_start_mode = 3;
            m_settings->m_trigger_channel = c - START_CHANNEL;
        }
        else
        {
            m_settings->m_start_mode = 4;
            m_settings->m_trigger_channel = c - START_DIGITAL;
        }
    }
    const int mode = m_settings->m_start_mode;
    ShowAll({m_pretrigger_check, m_pretrigger_text, m_pretrigger_units}, true);
    if (mode == 3)
    {
        ShowAll({m_low_text, m_level_label, m_high_text}, true);
        m_level_label->SetLabel(_("< value <"));
        m_settings->m_trigger_condition = 4;
    }
    else
    {
        ShowAll({m_low_text, m_level_label, m_high_text}, false);
        if (mode == 0 || mode == 1)
            ShowAll({m_pretrigger_check, m_pretrigger_text, m_pretrigger_units}, false);
        if (mode == 1)
        {
            // The high value holds the wait of a timed start.
            ShowAll({m_level_label, m_high_text}, true);
            m_level_label->SetLabel(_("Wait (sec)"));
            m_settings->m_trigger_condition = 1;
        }
    }
    Relayout(layout);
}

void CChPrefPanel::UpdateStopControls(bool layout)
{
    if (!m_settings)
        return;
    const bool chart = m_mode_list->GetSelection() == 0;
    if (!chart)
        m_stop_list->SetSelection(1);
    if (!chart || m_stop_list->GetSelection() > 0)
    {
        ShowAll({m_stop_text, m_stop_units}, true);
        double time = 1.0;
        if (!LeadingNumber(m_stop_text->GetValue(), time) || time <= 0.0)
            time = 1.0;
        m_settings->m_stop_time = static_cast<float>(time);
        m_stop_text->ChangeValue(Fixed(time));
    }
    else
        ShowAll({m_stop_text, m_stop_units}, false);
    m_settings->m_stop_mode = std::max(0, m_stop_list->GetSelection());
    Relayout(layout);
}

void CChPrefPanel::FillSpeedList()
{
    if (!m_settings)
        return;
    CAcquisitionSettings& s = *m_settings;
    // The other pages read the masks of the working copy as the modes set them.
    s.UpdateChannelMasks(false);
    const bool perSample = s.m_speed < 1.0;
    m_speed_units->SetSelection(perSample ? 1 : 0);
    const double r = perSample && s.m_speed > 0.0 ? std::trunc(1.0 / s.m_speed) : std::trunc(s.m_speed);
    RebuildSpeedList(r);
}

int CChPrefPanel::AnalogInputsInUse() const
{
    // What the recording takes (the channel masks): the inputs whose mode is not
    // off; a bar's box switches its mode.
    const auto& inputs = m_settings->m_ain_settings;
    const size_t counted = std::min<size_t>(inputs.size(), 64);
    return static_cast<int>(std::count_if(inputs.begin(), inputs.begin() + static_cast<std::ptrdiff_t>(counted),
                                          [](const CChannelUnitsSettings& u) { return !u.IsOff(); }));
}

double CChPrefPanel::HighestSpeed() const
{
    return m_settings ? m_settings->GetHighestSpeed(AnalogInputsInUse()) : 0.0;
}

void CChPrefPanel::RebuildSpeedList(double entry)
{
    if (!m_settings)
        return;
    // Up to the highest entry the recorder samples at with the inputs in use; a
    // recorder of no known maximum allows the whole table.
    int k = SPEED_COUNT - 1;
    if (const double highest = HighestSpeed(); highest > 0.0)
    {
        k = 0;
        while (k + 1 < SPEED_COUNT && SpeedEntry(k + 1) <= highest)
            ++k;
    }
    m_speed_list->Clear();
    for (int n = 0; n <= k; ++n)
        m_speed_list->Append(wxString::Format(wxT("%d"), SpeedEntry(n)));
    // The speed chosen stays chosen: one beyond what the recorder can do with
    // these inputs stays in the list, and OK refuses it with the reason
    // (SpeedRefusal) rather than the list lowering it.
    for (int n = k + 1; n < SPEED_COUNT; ++n)
        if (SpeedEntry(n) == entry)
            m_speed_list->Append(wxString::Format(wxT("%d"), SpeedEntry(n)));
    // A stored speed off the table (an imported file's 256/s) is shown in its
    // place rather than as a blank box; a fraction the list cannot spell stays
    // blank and is kept as it was.
    const bool perSample = m_speed_units->GetSelection() == 1;
    const bool stored = entry >= 1.0 && (perSample ? 1.0 / entry : entry) == m_settings->m_speed;
    const wxString shown = wxString::Format(wxT("%.0f"), entry);
    if (stored && m_speed_list->FindString(shown) == wxNOT_FOUND)
    {
        unsigned at = 0;
        long value = 0;
        while (at < m_speed_list->GetCount() && m_speed_list->GetString(at).ToLong(&value) &&
               static_cast<double>(value) < entry)
            ++at;
        m_speed_list->Insert(shown, at);
    }
    for (unsigned n = 0; n < m_speed_list->GetCount(); ++n)
        if (m_speed_list->GetString(n) == wxString::Format(wxT("%.0f"), entry))
            m_speed_list->SetSelection(static_cast<int>(n));
}

double CChPrefPanel::ChosenSpeed() const
{
    long entry = 0;
    if (m_speed_list->GetSelection() != wxNOT_FOUND && m_speed_list->GetValue().ToLong(&entry) && entry > 0)
        return m_speed_units->GetSelection() == 1 ? 1.0 / static_cast<double>(entry) : static_cast<double>(entry);
    // A stored speed the list does not offer is kept as it was.
    return m_settings ? m_settings->m_speed : 0.0;
}

void CChPrefPanel::RefreshSpeedList()
{
    long entry = 0;
    if (m_speed_list->GetSelection() != wxNOT_FOUND && m_speed_list->GetValue().ToLong(&entry))
        RebuildSpeedList(static_cast<double>(entry));
    else
        FillSpeedList();
}

wxString CChPrefPanel::SpeedRefusal(const wxString& recorder_name) const
{
    if (!m_settings)
        return {};
    const double speed = ChosenSpeed();
    const double highest = HighestSpeed();
    if (!(highest > 0.0) || speed <= highest)
        return {};
    const wxString recorder = recorder_name.empty() ? wxString(_("The recorder")) : recorder_name;
    const auto number = [](double value) {
        return wxString::Format(wxT("%lld"), static_cast<long long>(std::floor(value)));
    };
    if (m_settings->m_rate_is_aggregate)
        return wxString::Format(_("%s shares %s samples per second among the analog inputs it records: with %d "
                                  "inputs, at most %s each. It cannot record at %s samples per second; choose a lower "
                                  "speed or fewer inputs."),
                                recorder, number(m_settings->m_max_rate), AnalogInputsInUse(), number(highest),
                                number(speed));
    return wxString::Format(_("%s records at most %s samples per second on each input. It cannot record at %s samples "
                              "per second; choose a lower speed."),
                            recorder, number(highest), number(speed));
}

void CChPrefPanel::ReadSettingsFromDocument(CAcquisitionSettings& settings, float display_time,
                                            CDisplaySettings& display)
{
    m_settings = &settings;
    m_display = &display;
    CChPrefBarPanel::SetDisplaySettings(&display);
    // Dozens of bars are made and bound here: one repaint at the end, not one per bar.
    wxWindowUpdateLocker freeze(this);

    m_display_time_text->ChangeValue(Fixed(display_time));
    m_low_text->ChangeValue(Fixed(settings.m_trigger_low));
    m_high_text->ChangeValue(Fixed(settings.m_trigger_high));
    m_pretrigger_text->ChangeValue(Fixed(settings.m_pretrigger_ms));
    m_pretrigger_check->SetValue(settings.m_pretrigger_ms > 0.0f);
    m_sweeps_spin->SetValue(settings.m_num_sweeps);
    m_delay_text->ChangeValue(Fixed(settings.m_sweep_delay));
    m_save_text->ChangeValue(wxString::Format(wxT("%d"), settings.m_save_every_blocks));

    const int analogCount = std::clamp<int>(settings.m_num_analog_inputs, 0,
                                            std::min<int>(64, static_cast<int>(settings.m_ain_settings.size())));
    const int digitalCount = std::clamp<int>(settings.m_num_digital_inputs, 0, CAcquisitionSettings::MAX_DIGITAL_INPUTS);
    const bool digitalBar = digitalCount > 0 && !settings.m_din_settings.empty();

    // The start entry of the stored start; none for an input the device lacks.
    int startPosition = -1;
    const int source = settings.m_trigger_channel;
    if (settings.m_start_mode >= 0 && settings.m_start_mode <= 2)
        startPosition = settings.m_start_mode;
    else if (settings.m_start_mode == 3 && source >= 0 && source < analogCount)
        startPosition = 3 + source;
    else if (settings.m_start_mode == 4 && source >= 0 && source < digitalCount)
        startPosition = 3 + analogCount + source;

    m_start_list->Clear();
    m_start_numbers.clear();
    for (int c = 0; c <= 2; ++c)
    {
        m_start_list->Append(StartModeName(c));
        m_start_numbers.push_back(c);
    }
    m_stop_text->ChangeValue(Fixed(settings.m_stop_time));

    int position = 0;
    for (int i = 0; i < analogCount; ++i, ++position)
    {
        m_start_list->Append(_("Channel") + wxT(" ") + wxString::Format(wxT("%d"), i + 1));
        m_start_numbers.push_back(START_CHANNEL + i);
        CChPrefBarPanel* bar = BarAt(position);
        bar->Show();
        bar->SetColour(display.m_raw_ch_bar);
        bar->SetChannel(&settings.m_ain_settings[static_cast<size_t>(i)], nullptr, 0, i,
                        settings.m_displayed.test(static_cast<size_t>(i)), &settings.m_ain_settings[0]);
    }
    if (digitalCount > 0)
        for (int j = 1; j <= digitalCount; ++j)
        {
            m_start_list->Append(StartModeName(4) + wxT(" ") + wxString::Format(wxT("%d"), j));
            m_start_numbers.push_back(START_DIGITAL - 1 + j);
        }
    if (digitalBar)
    {
        CChPrefBarPanel* bar = BarAt(position++);
        bar->Show();
        bar->SetChannel(&settings.m_din_settings[0], nullptr, 2, 0,
                        settings.m_displayed.test(CAcquisitionSettings::FIRST_DIGITAL_INPUT_CHANNEL), nullptr);
        bar->SetColour(display.m_din_ch_bar);
    }
    m_analog_bars = analogCount;
    m_hardware_bars = position;

    // The two computed lists run in parallel; a definition without units gets
    // default ones rather than a bar bound to nothing.
    if (settings.m_comp_settings.size() < settings.m_comp_channels.size())
        settings.m_comp_settings.resize(settings.m_comp_channels.size());
    const int computed = std::min<int>(static_cast<int>(settings.m_comp_channels.size()),
                                       MAX_BARS - m_hardware_bars);
    for (int i = 0; i < computed; ++i, ++position)
    {
        CChPrefBarPanel* bar = BarAt(position);
        bar->Show();
        bar->SetColour(display.m_comp_ch_bar);
        // Computed channels are always in use (saving sets their bits), so their
        // boxes show ticked; clearing one deletes the channel.
        bar->SetChannel(&settings.m_comp_settings[static_cast<size_t>(i)],
                        &settings.m_comp_channels[static_cast<size_t>(i)], 3, i, true, nullptr);
    }
    m_bars_used = position;
    for (int p = m_bars_used; p < m_bars_created; ++p)
        m_bars[static_cast<size_t>(p)]->Hide();
    LayoutBars();

    m_start_list->SetSelection(startPosition);
    m_stop_list->SetSelection(std::clamp<int>(settings.m_stop_mode, 0, CAcquisitionSettings::STOP_MODE_COUNT - 1));
    m_mode_list->SetSelection(
        std::clamp<int>(settings.m_acquisition_mode, 0, CAcquisitionSettings::ACQUISITION_MODE_COUNT - 1));

    UpdateModeControls(false);
    UpdateStartControls(false);
    UpdateStopControls(false);
    FillSpeedList();

    if (GetSizer())
        GetSizer()->Fit(this);
    Layout();
    Refresh();
    m_layout_pending = true;
}

void CChPrefPanel::SaveSettingsToDocument(double& display_time)
{
    if (!m_settings)
        return;
    CAcquisitionSettings& s = *m_settings;
    double value = 0.0;
    // A text that is not a number keeps what was stored.
    if (LeadingNumber(m_low_text->GetValue(), value))
        s.m_trigger_low = static_cast<float>(value);
    if (LeadingNumber(m_high_text->GetValue(), value))
        s.m_trigger_high = static_cast<float>(value);
    LeadingNumber(m_display_time_text->GetValue(), display_time);

    s.m_acquisition_mode = std::max(0, m_mode_list->GetSelection());
    UpdateStartControls(true);

    s.m_num_sweeps = m_sweeps_spin->GetValue();
    if (LeadingNumber(m_delay_text->GetValue(), value))
        s.m_sweep_delay = static_cast<float>(value);
    long every = 0;
    if (m_save_text->GetValue().Trim().Trim(false).ToLong(&every) && every >= 0 && every <= INT32_MAX)
        s.m_save_every_blocks = static_cast<int32_t>(every);

    if (!m_pretrigger_check->GetValue())
        s.m_pretrigger_ms = 0.0f;
    else if (LeadingNumber(m_pretrigger_text->GetValue(), value))
        s.m_pretrigger_ms = static_cast<float>(value);

    UpdateStopControls(true);
    if (LeadingNumber(m_stop_text->GetValue(), value))
        s.m_stop_time = static_cast<float>(value);
    if (s.m_stop_mode == 0)
        s.m_stop_time = -1.0f;

    if (s.m_acquisition_mode != 0 && display_time < s.m_stop_time)
        display_time = s.m_stop_time;

    s.m_speed = ChosenSpeed();

    s.m_displayed.reset();
    int position = 0;
    for (; position < m_analog_bars; ++position)
    {
        CChPrefBarPanel* bar = m_bars[static_cast<size_t>(position)];
        bar->StoreRange();
        StoreTitle(bar, s.m_ain_settings[static_cast<size_t>(position)]);
        s.m_displayed.set(static_cast<size_t>(position), bar->IsChannelOn());
    }
    if (position < m_hardware_bars)
    {
        CChPrefBarPanel* bar = m_bars[static_cast<size_t>(position++)];
        bar->StoreRange();
        s.m_displayed.set(CAcquisitionSettings::FIRST_DIGITAL_INPUT_CHANNEL, bar->IsChannelOn());
        StoreTitle(bar, s.m_din_settings[0]);
    }
    KeepComputedEdits();
    const int computed = std::min<int>(static_cast<int>(s.m_comp_channels.size()), m_bars_used - m_hardware_bars);
    for (int j = 0; j < computed; ++j)
        s.m_displayed.set(static_cast<size_t>(FIRST_COMPUTED + j));
}

void CChPrefPanel::KeepComputedEdits()
{
    if (!m_settings)
        return;
    const int computed = std::min<int>(static_cast<int>(m_settings->m_comp_settings.size()),
                                       m_bars_used - m_hardware_bars);
    for (int j = 0; j < computed; ++j)
    {
        CChPrefBarPanel* bar = m_bars[static_cast<size_t>(m_hardware_bars + j)];
        bar->StoreRange();
        StoreTitle(bar, m_settings->m_comp_settings[static_cast<size_t>(j)]);
    }
}

void CChPrefPanel::LayoutBars()
{
    if (!m_bar_panel)
        return;
    // Without a bar there is nothing to measure: a bar is then taken as the least height.
    const int barHeight = m_bars_created > 0 ? m_bars[0]->GetSize().y : MIN_BAR_HEIGHT;
    m_laid_out_height = m_bar_panel->GetSize().y;
    const int panelHeight = m_bar_panel->GetClientSize().y;
    const int rows = panelHeight <= 100 ? 19 : std::max(1, panelHeight / std::max(barHeight, MIN_BAR_HEIGHT));
    m_scroll->Show(m_bars_used > rows);
    if (m_bars_used > rows)
    {
        const int p = m_scroll_to_last_bar ? m_bars_used : m_scroll->GetThumbPosition();
        const int first = std::max(0, p + rows <= m_bars_used ? p : m_bars_used - rows);
        m_scroll->SetScrollbar(first, rows, m_bars_used, rows - 1);
        for (int n = 0; n < m_bars_used; ++n)
            m_bars[static_cast<size_t>(n)]->Show(n >= first && n < first + rows);
    }
    else
        for (int n = 0; n < m_bars_used; ++n)
            m_bars[static_cast<size_t>(n)]->Show();
    m_scroll_to_last_bar = false;
    // One width for every bar's check box, that of the widest label in use: a
    // label such as "SpO2" is not cut, and the titles stay in line.
    int checkWidth = ScaledPixels(CChPrefBarPanel::CHECK_WIDTH);
    for (int n = 0; n < m_bars_used; ++n)
        checkWidth = std::max(checkWidth, m_bars[static_cast<size_t>(n)]->GetCheckLabelWidth());
    for (int n = 0; n < m_bars_created; ++n)
        m_bars[static_cast<size_t>(n)]->SetCheckWidth(checkWidth);
    m_list_area->Layout();
    m_bar_panel->Layout();
}

void CChPrefPanel::OnModeSelected(wxCommandEvent&)
{
    UpdateModeControls(true);
}

void CChPrefPanel::OnStartSelected(wxCommandEvent&)
{
    UpdateStartControls(true);
}

void CChPrefPanel::OnStopSelected(wxCommandEvent&)
{
    UpdateStopControls(true);
}

void CChPrefPanel::OnScroll(wxScrollEvent& event)
{
    LayoutBars();
    m_bar_panel->Layout();
    Refresh();
    event.Skip();
}

void CChPrefPanel::OnMouseWheel(wxMouseEvent& event)
{
    if (!m_scroll->IsShown())
        return;
    const int p = m_scroll->GetThumbPosition();
    m_scroll->SetThumbPosition(event.GetWheelRotation() < 0 ? p + 1 : std::max(0, p - 1));
    LayoutBars();
}

void CChPrefPanel::OnIdle(wxIdleEvent& event)
{
    if (m_layout_pending)
    {
        Layout();
        Refresh();
        m_layout_pending = false;
    }
    event.Skip();
}

void CChPrefPanel::OnFunctionMenu(wxCommandEvent& event)
{
    if (!m_settings)
        return;
    CAcquisitionSettings& s = *m_settings;
    int channel = CChPrefBarPanel::s_current_channel;
    const int barId = CChPrefBarPanel::s_menu_bar_id;
    const int command = event.GetId();
    if (barId < 1)
    {
        // From a bar's "Add Function" menu: a new computed channel reads that bar's channel.
        const int k = static_cast<int>(s.m_comp_channels.size());
        if (k >= CAcquisitionSettings::MAX_COMPUTED_CHANNELS || m_hardware_bars + k >= MAX_BARS)
        {
            wxLogError(_("No more computed channels can be added."));
            return;
        }
        CChannelUnitsSettings units;
        units.SetDefaultTitle(_("Comp Ch") + wxString::Format(wxT(" %d"), k + 1));
        units.SetLabel(wxString::Format(wxT("C%d"), k + 1));
        const CCompChannelSettings definition = s.MakeCompChannelSettings(command, channel, units);
        if (definition.m_functionType < 0)
            return;
        KeepComputedEdits();
        s.m_comp_settings.resize(static_cast<size_t>(k));
        s.m_comp_settings.push_back(units);
        s.m_comp_channels.push_back(definition);
        s.m_displayed.set(static_cast<size_t>(FIRST_COMPUTED + k));
        // The lists may have moved: every computed bar is bound again.
        m_bars_used = m_hardware_bars + k + 1;
        for (int i = 0; i <= k; ++i)
            BindComputedBar(i);
        // The new channel's bar comes into view while its set-up opens.
        m_scroll_to_last_bar = true;
        channel = FIRST_COMPUTED + k;
    }
    else
    {
        // From a computed bar's function menu: the new function keeps the channel's
        // place and its first source.
        const int i = channel - FIRST_COMPUTED;
        if (i < 0 || i >= static_cast<int>(s.m_comp_channels.size()))
            return;
        KeepComputedEdits();
        CChannelUnitsSettings units = s.m_comp_settings[static_cast<size_t>(i)];
        const int source = s.m_comp_channels[static_cast<size_t>(i)].m_sourceChannels[0];
        const CCompChannelSettings definition = s.MakeCompChannelSettings(command, source, units);
        if (definition.m_functionType < 0)
            return;
        s.m_comp_channels[static_cast<size_t>(i)] = definition;
        s.m_comp_settings[static_cast<size_t>(i)] = units;
        BindComputedBar(i);
    }
    CChPrefBarPanel::s_current_channel = channel;
    LayoutBars();
    Layout();
    Refresh();
    Update();
    AppResources::OnFnSetup(m_settings, channel, this, nullptr);
    // The set-up may have changed the function's name or units.
    BindComputedBar(channel - FIRST_COMPUTED);
}

void CChPrefPanel::OnSetupFunction(wxCommandEvent&)
{
    if (!m_settings)
        return;
    const int channel = CChPrefBarPanel::s_current_channel;
    KeepComputedEdits();
    AppResources::OnFnSetup(m_settings, channel, this, nullptr);
    const int i = channel - FIRST_COMPUTED;
    if (i >= 0 && i < static_cast<int>(m_settings->m_comp_channels.size()))
        BindComputedBar(i);
}

void CChPrefPanel::OnBarCheck(wxCommandEvent& event)
{
    if (!m_settings)
        return;
    CAcquisitionSettings& s = *m_settings;
    int deleted = CChPrefBarPanel::s_current_channel;
    // Only a computed bar whose box was cleared deletes, and it deletes its own
    // channel; an input ticked or cleared changes the speeds the recorder allows.
    if (auto* box = wxDynamicCast(event.GetEventObject(), wxCheckBox))
    {
        auto* bar = dynamic_cast<CChPrefBarPanel*>(box->GetParent());
        if (bar && bar->GetChannelKind() != 3)
            RefreshSpeedList();
        if (!bar || bar->GetChannelKind() != 3 || box->GetValue())
            return;
        deleted = bar->GetChannelNumber();
    }
    const int i = deleted - FIRST_COMPUTED;
    if (i < 0 || i >= static_cast<int>(s.m_comp_channels.size()))
        return;
    KeepComputedEdits();
    s.m_comp_channels.erase(s.m_comp_channels.begin() + i);
    if (static_cast<size_t>(i) < s.m_comp_settings.size())
        s.m_comp_settings.erase(s.m_comp_settings.begin() + i);
    // The computed channels after it move down by one; sources follow them, and a
    // source that was the deleted channel becomes none.
    for (CCompChannelSettings& c : s.m_comp_channels)
        for (int32_t& source : c.m_sourceChannels)
        {
            if (source == deleted)
                source = -1;
            else if (source > deleted && source < CAcquisitionSettings::CHANNEL_TABLE_SIZE)
                --source;
        }
    m_bars_used = std::max(m_hardware_bars, m_bars_used - 1);
    const int remaining = static_cast<int>(s.m_comp_channels.size());
    for (int j = 0; j < remaining; ++j)
        BindComputedBar(j);
    for (int p = m_bars_used; p < m_bars_created; ++p)
        m_bars[static_cast<size_t>(p)]->Hide();
    CChPrefBarPanel::s_menu_bar_id = -1;
    LayoutBars();
    Layout();
    Refresh();
}
