// The settings pane of the blood-pressure analysis window: its five-page notebook,
// the moves between the controls and the analysis record (a channel list of 5 and
// a parameter list of 42), and the handlers that keep the controls consistent.
#include "analysis/bloodpressure/BPcalculationsdialog.h"

#include "channels/ChannelRoles.h"
#include "channels/DisplayChannel.h"
#include "document/VgfDocument.h"
#include "shared/DialogScale.h"

#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/combobox.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace
{
constexpr long COMBO_STYLE = wxCB_READONLY;

wxStaticText* Label(wxWindow* parent, const wxString& text)
{
    return new wxStaticText(parent, wxID_STATIC, text, wxDefaultPosition, wxDefaultSize, 0, wxS("staticText"));
}

// A selected index of -1 builds the box with no choice and avoids indexing the item list, which
// may be empty.
wxComboBox* Choice(wxWindow* parent, int id, const wxArrayString& items, int selected, long style = COMBO_STYLE)
{
    auto* combo = new wxComboBox(parent, id, selected >= 0 ? items[static_cast<size_t>(selected)] : wxString(),
                                 wxDefaultPosition, wxDefaultSize, items, style, wxDefaultValidator,
                                 wxS("comboBox"));
    if (selected >= 0)
        combo->SetSelection(selected);
    return combo;
}

// GTK's spin buttons need room for their two buttons: never narrower than the
// control's own best width.
template <class Spin>
void AtLeast(Spin* spin, int width)
{
    // A request for 60 pixels with a best width of 96 gives 96. The height of -1 leaves that
    // dimension to the control.
    spin->SetMinSize(wxSize(std::max(width, spin->GetBestSize().x), -1));
}

wxSpinCtrl* Spin(wxWindow* parent, int id, int min, int max, int initial, int width)
{
    auto* spin = new wxSpinCtrl(parent, id, wxString::Format(wxS("%d"), initial), wxDefaultPosition, wxDefaultSize,
                                wxSP_ARROW_KEYS, min, max, initial, wxS("spinctrl"));
    AtLeast(spin, width);
    return spin;
}

// Translation happens at the call, so the words are looked up in the language active when the
// controls are built.
wxArrayString Items(std::initializer_list<const char*> words)
{
    wxArrayString items;
    for (const char* w : words)
        items.Add(wxGetTranslation(w));
    return items;
}

// Stored doubles into integer controls: truncated toward zero, kept in range.
int ToInt(double v)
{
    // Checked first because NaN would pass through the clamp, and casting it to int is undefined.
    if (!std::isfinite(v))
        return 0;
    // Clamped before the cast so the value fits an int: 3e10 becomes 2000000000, and -2.7 becomes
    // -2.
    return static_cast<int>(std::clamp(std::trunc(v), -2.0e9, 2.0e9));
}

// Restores a combo index saved as a double. An index outside the list, including the -1 saved for
// no choice, clears the selection.
void SetChoice(wxComboBox* combo, double stored)
{
    const int index = ToInt(stored);
    if (index >= 0 && index < static_cast<int>(combo->GetCount()))
        combo->SetSelection(index);
    else
        combo->SetSelection(wxNOT_FOUND);
}

} // namespace

// Builds the notebook, the Calculate row and the segment list inside m_settings_panel, which must
// exist by then. It has to run before LoadParameterData and SaveParameterData, as both use the
// controls without checking them for null.
void CBPcalculationsdialog::CreateControls()
{
    const int spinWidth = ScaledPixels(60);
    auto* pane = new wxBoxSizer(wxHORIZONTAL);
    m_settings_panel->SetSizer(pane);
    auto* column = new wxBoxSizer(wxVERTICAL);
    pane->Add(column, 1, wxEXPAND | wxALL, 2);

    auto* notebook = new wxNotebook(m_settings_panel, ID_NOTEBOOK, wxDefaultPosition, wxDefaultSize, 0,
                                    wxS("notebook"));

    // Channels
    auto* channels = new wxPanel(notebook, ID_CHANNELS_PAGE, wxDefaultPosition, wxDefaultSize,
                                 wxSUNKEN_BORDER | wxTAB_TRAVERSAL, wxS("panel"));
    auto* channelsSizer = new wxBoxSizer(wxVERTICAL);
    channels->SetSizer(channelsSizer);
    // Three columns: label, channel and pressure kind.
    auto* channelGrid = new wxFlexGridSizer(3, 0, 0);
    channelsSizer->Add(channelGrid, 0, wxALL, 5);
    const wxArrayString kinds = Items({"Arterial Pressure", "Ventricular Pressure"});
    for (size_t k = 0; k < 4; ++k)
    {
        channelGrid->Add(Label(channels, wxString::Format(_("Pressure") + wxS(" %d"), static_cast<int>(k + 1))), 0,
                         wxALIGN_CENTER_VERTICAL | wxALL, 5);
        // Starts empty; LoadParameterData fills it with the titles of the document's channels.
        m_pressure_channel_combos[k] = Choice(channels, ID_PRESSURE_CHANNEL_1 + static_cast<int>(k), {}, -1);
        channelGrid->Add(m_pressure_channel_combos[k], 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        // The first kind, index 0, is arterial. UpdateParameterGridState tests for that index, so
        // the order of the kinds matters.
        m_pressure_kind_combos[k] = Choice(channels, ID_PRESSURE_KIND_1 + static_cast<int>(k), kinds, 0);
        channelGrid->Add(m_pressure_kind_combos[k], 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    }
    channelGrid->Add(Label(channels, _("ECG ")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_ecg_channel_combo = Choice(channels, ID_ECG_CHANNEL, {}, -1);
    channelGrid->Add(m_ecg_channel_combo, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // The ECG has no kind, so an empty cell completes its row of three.
    channelGrid->AddSpacer(0);

    // Settings
    auto* settings = new wxScrolledWindow(notebook, ID_SETTINGS_PAGE, wxDefaultPosition, wxSize(100, 100),
                                          wxSUNKEN_BORDER | wxHSCROLL | wxVSCROLL | wxTAB_TRAVERSAL);
    // A scrolled window needs a non-zero scroll rate to scroll; here one unit is one pixel.
    settings->SetScrollRate(1, 1);
    auto* settingsSizer = new wxBoxSizer(wxVERTICAL);
    settings->SetSizer(settingsSizer);
    // Each row is already placed in the page's sizer when returned, so the caller only fills it.
    // The order of the calls is the order on the page.
    auto row = [&]() {
        auto* r = new wxBoxSizer(wxHORIZONTAL);
        settingsSizer->Add(r, 0, wxALL, 2);
        return r;
    };
    auto* edpRow = row();
    edpRow->Add(Label(settings, _("EDP Detection ")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // Index 1 must remain the ECG choice: LoadParameterData compares the stored value with 1. No
    // choice is shown until that method sets one.
    m_edp_detection_combo = Choice(settings, ID_EDP_DETECTION, Items({"Max of 2nd dpdt", "Use ECG for Detecting ED"}), -1);
    edpRow->Add(m_edp_detection_combo, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_use_derivative_check = new wxCheckBox(settings, ID_USE_DERIVATIVE, _("Use Derivative for detecting cycles"),
                                            wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, wxS("checkBox"));
    m_use_derivative_check->SetValue(true);
    settingsSizer->Add(m_use_derivative_check, 0, wxALL, 5);
    auto* rateRow = row();
    m_rate_min_spin = Spin(settings, ID_RATE_MIN, 0, 1000, 10, 80);
    m_rate_max_spin = Spin(settings, ID_RATE_MAX, 0, 10000, 1000, 80);
    rateRow->Add(m_rate_min_spin, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    rateRow->Add(Label(settings, wxS("<")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    rateRow->Add(Label(settings, _("Rate (bpm)")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    rateRow->Add(Label(settings, wxS("<= ")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    rateRow->Add(m_rate_max_spin, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    auto* durationRow = row();
    durationRow->Add(Label(settings, _("Cycle Duration (ms)")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // This spin and the sensitivity spin share one window id, so the id alone does not tell which
    // of them sent an event.
    m_cycle_duration_spin = new wxSpinCtrlDouble(settings, ID_FLOAT_SPIN, wxS("1000"), wxDefaultPosition,
                                                 wxDefaultSize, wxSP_ARROW_KEYS, 0, 1000, 1000, 0.001);
    AtLeast(m_cycle_duration_spin, 80);
    durationRow->Add(m_cycle_duration_spin, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    auto* thresholdRow = row();
    thresholdRow->Add(Label(settings, _("Cycle Detection Threshold Sensitivity")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_threshold_sensitivity_spin = new wxSpinCtrlDouble(settings, ID_FLOAT_SPIN, wxS("5"), wxDefaultPosition,
                                                        wxDefaultSize, wxSP_ARROW_KEYS, 1, 100, 5, 0.001);
    AtLeast(m_threshold_sensitivity_spin, 80);
    // Keeps the sensitivity above 1. SaveParameterData divides by it, so the lower limit also
    // rules out a division by zero; at 1.1 a derivative threshold is about 91 % of the peak.
    m_threshold_sensitivity_spin->SetRange(1.1, 100);
    thresholdRow->Add(m_threshold_sensitivity_spin, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    auto* smoothRow = row();
    smoothRow->Add(Label(settings, _("Smooth Signal for Calculating Derivatives")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // Saved as SmoothingHalfWidth; a changed value means the signals have to be prepared again,
    // not just the cycles recalculated.
    m_smoothing_spin = Spin(settings, ID_SMOOTHING, 0, 100, 0, 80);
    smoothRow->Add(m_smoothing_spin, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    // Five columns: the parameter's name and one spin for each of the four pressures.
    auto* grid = new wxFlexGridSizer(5, 0, 0);
    settingsSizer->Add(grid, 1, wxEXPAND | wxALL, 5);
    grid->Add(Label(settings, _("Parameter")), 0, wxALIGN_CENTER | wxALL, 3);
    for (size_t k = 0; k < 4; ++k)
    {
        m_parameter_headers[k] = Label(settings, wxString::Format(_("Pressure") + wxS(" %d"), static_cast<int>(k + 1)));
        grid->Add(m_parameter_headers[k], 0, wxALIGN_CENTER | wxALL, 3);
    }
    // Each row points at the member array that receives its spins, so one loop can build the whole
    // table and still fill the named members.
    struct SGridRow
    {
        const char* label;
        std::array<wxSpinCtrl*, 4>* spins;
        int max, initial;
    } rows[] = {
        {"Tau: Fit upto\n(mmHg above EDP)", &m_tau_fit_spins, 15, 5},
        {"Percent Recovery\n(%)", &m_percent_recovery_spins, 100, 5},
        {"Relaxation Time\n(%)", &m_relaxation_time_spins, 100, 50},
        {"DPDT A\n(mmHg)", &m_dpdt_a_spins, 100, 5},
        {"DPDT B\n(mmHg)", &m_dpdt_b_spins, 100, 10},
    };
    // Ids run along each row and then down: the third row's spin for pressure 4 gets 10070 + 2 * 4
    // + 3 = 10081. Inserting a row shifts the ids of the rows after it.
    int id = ID_TAU_FIT_1;
    for (SGridRow& r : rows)
    {
        // The labels are plain literals in the table and are translated only here.
        grid->Add(Label(settings, wxGetTranslation(r.label)), 0, wxALIGN_CENTER | wxALL, 3);
        for (size_t k = 0; k < 4; ++k)
        {
            (*r.spins)[k] = Spin(settings, id++, 0, r.max, r.initial, spinWidth);
            grid->Add((*r.spins)[k], 0, wxALIGN_CENTER | wxALL, 3);
        }
    }

    // The page scrolls rather than squeezing its controls below their size.
    settings->SetVirtualSize(settingsSizer->GetMinSize());
    settings->FitInside();

    // Selection
    auto* selection = new wxPanel(notebook, ID_SELECTION_PAGE, wxDefaultPosition, wxDefaultSize,
                                  wxSUNKEN_BORDER | wxTAB_TRAVERSAL, wxS("panel"));
    m_selection_page_sizer = new wxBoxSizer(wxVERTICAL);
    selection->SetSizer(m_selection_page_sizer);
    // Index 0 is the stretch between the cursors and index 1 the file; the handlers below treat 0
    // as the case without a file range.
    m_data_source_combo = Choice(selection, ID_DATA_SOURCE, Items({"Selection", "File"}), 0);
    m_selection_page_sizer->Add(m_data_source_combo, 0, wxALL, 5);
    m_file_range_sizer = new wxFlexGridSizer(3, 0, 0);
    m_selection_page_sizer->Add(m_file_range_sizer, 0, wxEXPAND | wxALL, 0);
    // Adds exactly three windows, one full row of the three-column sizer; a missing one would
    // shift the cells after it.
    auto rangeRow = [&](wxWindow* first, wxWindow* spin, wxWindow* unit) {
        for (wxWindow* w : {first, spin, unit})
            m_file_range_sizer->Add(w, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    };
    m_start_spin = Spin(selection, ID_FILE_START, 0, 100000, 0, 80);
    m_duration_spin = Spin(selection, ID_FILE_DURATION, 0, 100000, 0, 80);
    m_repeat_mode_combo = Choice(selection, ID_REPEAT_MODE, Items({"Repeat Every Block", "Repeat Every"}), 0,
                                 wxCB_DROPDOWN);
    // Shown only while the file is the source and a repeat interval is chosen; OnRepeatModeChanged
    // decides this together with the unit text.
    m_repeat_interval_spin = Spin(selection, ID_REPEAT_INTERVAL, 0, 100000, 0, 80);
    m_repeat_interval_unit_text = new wxStaticText(selection, wxID_STATIC, _("sec"));
    rangeRow(Label(selection, _("Start")), m_start_spin, Label(selection, _("sec")));
    rangeRow(Label(selection, _("Duration")), m_duration_spin, Label(selection, _("sec")));
    rangeRow(m_repeat_mode_combo, m_repeat_interval_spin, m_repeat_interval_unit_text);
    // Matches the initial source, "Selection". OnDataSourceChanged shows the rows again when the
    // file is chosen.
    m_file_range_sizer->ShowItems(false);

    // Display
    m_display_page = new wxPanel(notebook, ID_DISPLAY_PAGE, wxDefaultPosition, wxDefaultSize,
                                 wxSUNKEN_BORDER | wxTAB_TRAVERSAL, wxS("panel"));
    auto* displaySizer = new wxStaticBoxSizer(wxVERTICAL, m_display_page, _("Show on Graph"));
    m_display_page->SetSizer(displaySizer);
    // The list is a child of the static box, not of the page, as wxWidgets recommends for controls
    // inside a wxStaticBoxSizer. UpdateGraph and SetGraphSeries address its items by position.
    m_show_on_graph_list = new wxCheckListBox(displaySizer->GetStaticBox(), ID_SHOW_ON_GRAPH, wxDefaultPosition,
                                              wxDefaultSize,
                                              Items({"Average Graph", "ES location", "ED location", "Systolic",
                                                     "Diastolic", "MaxdPdt", "MindPdt", "Notch", "Fill End"}),
                                              wxLB_SINGLE);
    // ES and ED are shown from the start, the average curve is not. SaveParameterData does not
    // store these ticks.
    m_show_on_graph_list->Check(1);
    m_show_on_graph_list->Check(2);
    displaySizer->Add(m_show_on_graph_list, 1, wxEXPAND | wxALL, 5);

    // Results
    m_results_text = new wxTextCtrl(notebook, ID_RESULTS_TEXT, wxString(), wxDefaultPosition, wxDefaultSize,
                                    wxTE_MULTILINE, wxDefaultValidator, wxS("text"));

    // The tabs appear in the order of these calls, not in the order the pages were built.
    notebook->AddPage(channels, _("Channels"));
    notebook->AddPage(settings, _("Settings"));
    notebook->AddPage(selection, _("Selection"));
    notebook->AddPage(m_display_page, _("Display"));
    notebook->AddPage(m_results_text, _("Results"));
    column->Add(notebook, 1, wxEXPAND | wxALL, 5);

    auto* calculateRow = new wxBoxSizer(wxHORIZONTAL);
    column->Add(calculateRow, 0, wxEXPAND, 0);
    calculateRow->Add(new wxButton(m_settings_panel, ID_CALCULATE, _("Calculate"), wxDefaultPosition, wxDefaultSize,
                                   0, wxDefaultValidator, wxS("button")),
                      0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_status_text = new wxStaticText(m_settings_panel, ID_STATUS, _("Status"), wxDefaultPosition, wxDefaultSize, 0,
                                     wxS("staticText"));
    calculateRow->Add(m_status_text, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    pane->Add(new wxStaticLine(m_settings_panel, wxID_STATIC, wxDefaultPosition, wxDefaultSize, wxLI_VERTICAL), 0,
              wxEXPAND, 0);
    auto* segments = new wxBoxSizer(wxVERTICAL);
    pane->Add(segments, 0, wxEXPAND, 0);
    segments->Add(Label(m_settings_panel, _("Segments\nSelected")), 0, wxLEFT | wxRIGHT | wxTOP, 5);
    // Ticks and selection have separate roles here: ticked rows enter the average, while the
    // single selected row supplies the red curve and the landmarks.
    m_row_list = new wxCheckListBox(m_settings_panel, ID_ROW_LIST, wxDefaultPosition, wxSize(ScaledPixels(100), -1),
                                    wxArrayString(), wxLB_SINGLE | wxLB_ALWAYS_SB);
    segments->Add(m_row_list, 1, wxEXPAND | wxALL, 5);
}

// Moves the record into the controls. A setting missing from a shorter parameter list leaves its
// control at the value it had, so for a new record the defaults from CreateControls remain.
void CBPcalculationsdialog::LoadParameterData()
{
    std::map<int, wxString> titles;
    if (m_document)
        m_document->GetChannelTitleMap(titles);
    // Emptied first, since loading again would otherwise list each channel twice.
    for (wxComboBox* combo : m_pressure_channel_combos)
        combo->Clear();
    m_ecg_channel_combo->Clear();

    std::vector<int32_t>& channels = m_calc_data.m_channels;
    // Nothing chosen yet: the first channel that carries a pressure, else the first pulse
    // wave, else the first.
    int32_t w0 = channels.empty() ? -1 : channels[0];
    if (w0 < 0 && m_document)
    {
        // Two parallel lists: the position of the channel found in the first gives its number in
        // the second.
        std::vector<const CDisplayChannel*> shown;
        std::vector<int32_t> numbers;
        for (const auto& entry : titles)
        {
            shown.push_back(m_document->FindDsplChannelByMappedIndex(entry.first));
            numbers.push_back(entry.first);
        }
        // A null result can match a null entry of the list, hence the test of *found as well as of
        // the end.
        const auto found = std::find(shown.begin(), shown.end(), FindPulsatileChannel(shown));
        if (found != shown.end() && *found)
            w0 = numbers[static_cast<size_t>(found - shown.begin())];
    }
    // With no channel stored or found, pressure 1 falls back to channel 0.
    w0 = std::max(w0, 0);
    // Slots 0 to 3 are the pressures and slot 4 the ECG. A wanted number of -1 matches no title,
    // which leaves that box on its first entry, "None".
    std::array<int32_t, 5> wanted{w0, -1, -1, -1, -1};
    for (size_t k = 1; k < 5; ++k)
        if (k < channels.size())
            wanted[k] = channels[k];
    channels.resize(BP_CHANNEL_SLOTS, -1);

    // The channel number travels as the item's client data, with NO_CHANNEL standing for "None".
    // Its 1000 lies outside the 0 to 255 that SaveParameterData looks up, so it cannot be taken
    // for a channel.
    auto addNone = [](wxComboBox* combo) {
        combo->Append(_("None"), reinterpret_cast<void*>(static_cast<intptr_t>(NO_CHANNEL)));
    };
    // "None" has to be appended before the titles, because the index computed below counts it as
    // entry 0. Pressure 1 gets no such entry.
    addNone(m_ecg_channel_combo);
    for (size_t k = 1; k < 4; ++k)
        addNone(m_pressure_channel_combos[k]);
    // Index to select in each box. With channels 0, 2 and 5, channel 5 is entry 2 in the box for
    // pressure 1 and entry 3 in the others, where "None" comes first.
    std::array<int, 5> index{0, 0, 0, 0, 0};
    int p = 0;
    for (const auto& [number, title] : titles)
    {
        void* data = reinterpret_cast<void*>(static_cast<intptr_t>(number));
        m_ecg_channel_combo->Append(title, data);
        for (wxComboBox* combo : m_pressure_channel_combos)
            combo->Append(title, data);
        if (number == wanted[0])
            index[0] = p;
        for (size_t k = 1; k < 5; ++k)
            if (number == wanted[k])
                index[k] = p + 1;
        ++p;
    }
    // The box for pressure 1 is empty when there are no titles, and then nothing can be selected.
    for (size_t k = 0; k < 4; ++k)
        if (m_pressure_channel_combos[k]->GetCount() > 0)
            m_pressure_channel_combos[k]->SetSelection(index[k]);
    m_ecg_channel_combo->SetSelection(index[4]);

    const std::vector<double>& p_ = m_calc_data.m_parameters;
    const size_t m = p_.size();
    // Guards every read of the list, which may hold fewer than BP_SETTING_COUNT values.
    auto has = [m](size_t i) { return m > i; };
    for (size_t k = 0; k < 4; ++k)
    {
        // Start of this channel's block: for pressure 3, k is 2 and the block starts at 14, so its
        // kind is entry 19.
        const size_t b = CHANNEL_BLOCK * k;
        // The order must follow the offsets 0 to 4 of BPSetting, since the loop uses j both as the
        // spin's index and as the offset.
        wxSpinCtrl* spins[5] = {m_tau_fit_spins[k], m_percent_recovery_spins[k], m_relaxation_time_spins[k],
                                m_dpdt_a_spins[k], m_dpdt_b_spins[k]};
        for (size_t j = 0; j < 5; ++j)
            if (has(b + j))
                spins[j]->SetValue(ToInt(p_[b + j]));
        if (has(b + PressureKind))
            SetChoice(m_pressure_kind_combos[k], p_[b + PressureKind]);
    }
    if (has(DataSource))
        SetChoice(m_data_source_combo, p_[DataSource]);
    if (has(FileStart))
        m_start_spin->SetValue(ToInt(p_[FileStart]));
    if (has(FileDuration))
        m_duration_spin->SetValue(ToInt(p_[FileDuration]));
    if (has(RepeatMode))
        SetChoice(m_repeat_mode_combo, p_[RepeatMode]);
    if (has(RepeatInterval))
        m_repeat_interval_spin->SetValue(ToInt(p_[RepeatInterval]));
    // The cycles take end diastole from the ECG only at 1, from the second derivative
    // at any other value (a new record's included): the choice shows the one in use.
    m_edp_detection_combo->SetSelection(has(EdpDetection) && p_[EdpDetection] == 1.0 ? 1 : 0);
    if (has(ThresholdSensitivity))
        m_threshold_sensitivity_spin->SetValue(p_[ThresholdSensitivity]);
    // The derivative is used unless the record holds exactly 0, so a record without this entry has
    // it switched on.
    m_use_derivative = !(has(UseDerivative) && p_[UseDerivative] == 0.0);
    m_use_derivative_check->SetValue(m_use_derivative);
    if (has(RateMax))
        m_rate_max_spin->SetValue(ToInt(p_[RateMax]));
    if (has(RateMin))
        m_rate_min_spin->SetValue(ToInt(p_[RateMin]));
    if (has(CycleDuration))
        m_cycle_duration_spin->SetValue(p_[CycleDuration]);
    if (has(SmoothingHalfWidth))
        m_smoothing_spin->SetValue(ToInt(p_[SmoothingHalfWidth]));

    wxCommandEvent none;
    // Needs the stored source and repeat mode in their boxes. For a source of "Selection" it sets
    // the repeat mode back to its first entry, whatever was stored.
    OnDataSourceChanged(none);
    OnChChanged(none);
    // Comes last because it depends on m_pressure_channels, which the lines above do not set
    // directly.
    UpdateParameterGridState();
}

// Moves the controls into the record and refreshes the members that follow from them: the channel
// pointers, m_use_derivative and both thresholds. The thresholds use the extremes held at the time
// of the call, so after the signals change it must run again for them to match.
void CBPcalculationsdialog::SaveParameterData()
{
    std::vector<int32_t>& channels = m_calc_data.m_channels;
    channels.resize(BP_CHANNEL_SLOTS, -1);
    channels[0] = 0;
    std::vector<double>& p = m_calc_data.m_parameters;
    // Brings the list to its full size so that each index below is valid; entries added to a
    // shorter list start at 0.
    p.resize(BP_SETTING_COUNT, 0.0);
    // Numbers outside 0 to 255, "None" among them, give a null pointer, as does having no
    // document. A null entry is how the rest of the window sees an unused channel.
    auto display = [this](int32_t n) -> CDisplayChannel* {
        return m_document && n >= 0 && n <= 255 ? m_document->FindDsplChannelByMappedIndex(n) : nullptr;
    };
    for (size_t k = 0; k < 4; ++k)
    {
        const int32_t n = ChosenChannel(m_pressure_channel_combos[k], CBPcalculationsdialog::NO_CHANNEL);
        channels[k] = n;
        m_pressure_channels[k] = display(n);
        const size_t b = CHANNEL_BLOCK * k;
        p[b + TauFitRange] = m_tau_fit_spins[k]->GetValue();
        p[b + PercentRecovery] = m_percent_recovery_spins[k]->GetValue();
        p[b + RelaxationTime] = m_relaxation_time_spins[k]->GetValue();
        p[b + DpdtLevelA] = m_dpdt_a_spins[k]->GetValue();
        p[b + DpdtLevelB] = m_dpdt_b_spins[k]->GetValue();
        // A box without a choice stores -1, which SetChoice turns back into no choice on loading.
        p[b + PressureKind] = m_pressure_kind_combos[k]->GetSelection();
    }
    const int32_t ecg = ChosenChannel(m_ecg_channel_combo, CBPcalculationsdialog::NO_CHANNEL);
    channels[EcgChannel] = ecg;
    m_ecg_channel = display(ecg);

    p[DataSource] = m_data_source_combo->GetSelection();
    p[FileStart] = m_start_spin->GetValue();
    p[FileDuration] = m_duration_spin->GetValue();
    p[RepeatMode] = m_repeat_mode_combo->GetSelection();
    p[RepeatInterval] = m_repeat_interval_spin->GetValue();
    p[EdpDetection] = m_edp_detection_combo->GetSelection();
    p[RateMax] = m_rate_max_spin->GetValue();
    p[RateMin] = m_rate_min_spin->GetValue();
    p[CycleDuration] = m_cycle_duration_spin->GetValue();
    // Taken over before the thresholds are worked out, because it decides which of the two
    // formulas applies.
    m_use_derivative = m_use_derivative_check->GetValue();
    p[UseDerivative] = m_use_derivative ? 1.0 : 0.0;
    p[ThresholdSensitivity] = m_threshold_sensitivity_spin->GetValue();
    p[SmoothingHalfWidth] = m_smoothing_spin->GetValue();

    // A larger sensitivity gives a smaller share of the range and so an upper threshold that is
    // easier to reach.
    const double S = p[ThresholdSensitivity];
    double upper, lower;
    if (m_use_derivative)
    {
        // With slopes between -1200 and 1500 and a sensitivity of 5, the thresholds are 300 and
        // -240.
        upper = m_derivative_max / S;
        lower = m_derivative_min / S;
    }
    else
    {
        // Counted up from the channel's minimum: a range of 60 to 160 with a sensitivity of 5 puts
        // the upper threshold at 60 + 100 / 5 = 80.
        upper = m_channel_ymin + (m_channel_ymax - m_channel_ymin) / S;
        lower = m_channel_ymin - (m_channel_ymax - m_channel_ymin) / S;
    }
    m_upper_threshold = static_cast<float>(upper);
    m_lower_threshold = static_cast<float>(lower);
    // Stored from the float members, not from the doubles, so the record holds exactly the values
    // the members hold.
    p[UpperThreshold] = m_upper_threshold;
    p[LowerThreshold] = m_lower_threshold;
}

// Shows only the parameters that apply to each pressure. It reads the channel pointers set by
// SaveParameterData, so after a channel change it must run after that method.
void CBPcalculationsdialog::UpdateParameterGridState()
{
    for (size_t k = 0; k < 4; ++k)
    {
        const bool present = m_pressure_channels[k] != nullptr;
        // Index 0 is the arterial kind. A box without a choice reports -1 and is therefore treated
        // like a ventricular pressure.
        const bool arterial = m_pressure_kind_combos[k]->GetSelection() == 0;
        m_parameter_headers[k]->Show(present);
        // Percent Recovery applies to both kinds; the other four spins are hidden for an arterial
        // pressure.
        m_percent_recovery_spins[k]->Show(present);
        for (wxSpinCtrl* spin : {m_tau_fit_spins[k], m_relaxation_time_spins[k], m_dpdt_a_spins[k], m_dpdt_b_spins[k]})
            spin->Show(present && !arterial);
    }
    // Hidden controls give up their space only when the page is laid out again.
    if (wxWindow* page = FindWindow(ID_SETTINGS_PAGE))
        page->Layout();
}

// Changes visibility only; the new kind reaches the record at the next SaveParameterData.
void CBPcalculationsdialog::OnPressureKindChanged(wxCommandEvent&)
{
    UpdateParameterGridState();
}

void CBPcalculationsdialog::OnDataSourceChanged(wxCommandEvent& event)
{
    if (m_data_source_combo->GetSelection() == 0)
    {
        m_file_range_sizer->ShowItems(false);
        // A repeat has no meaning for the stretch between the cursors, so the mode returns to its
        // first entry.
        m_repeat_mode_combo->SetSelection(0);
    }
    else
        m_file_range_sizer->ShowItems(true);
    m_selection_page_sizer->Layout();
    // Must come after ShowItems(true), which also reveals the interval spin and its unit; this
    // call hides them again when the mode does not need them.
    OnRepeatModeChanged(event);
}

void CBPcalculationsdialog::OnRepeatModeChanged(wxCommandEvent&)
{
    // Both conditions are needed: the interval counts only for a file run, and only when the mode
    // is not "Repeat Every Block".
    const bool every = m_repeat_mode_combo->GetSelection() != 0 && m_data_source_combo->GetSelection() != 0;
    m_repeat_interval_spin->Show(every);
    m_repeat_interval_unit_text->Show(every);
    m_selection_page_sizer->Layout();
}

void CBPcalculationsdialog::OnShowOnGraphChanged(wxCommandEvent&)
{
    // A redraw is enough, as the ticks choose among curves and landmarks already calculated.
    m_graph_update_requested = true;
}
