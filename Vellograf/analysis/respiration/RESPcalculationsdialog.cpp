// The respiration analysis window: construction, settings pane, binding to the
// record, preparing the volume and pressure channels, and "Calculate" over the
// selection between the data chart's cursors.
#include "analysis/respiration/RESPcalculationsdialog.h"

#include "analysis/AnalysisDialogRegistry.h"
#include "analysis/BreathDetector.h"
#include "analysis/ResultUnits.h"
#include "channels/ChannelRoles.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "charts/AxisPanel.h"
#include "charts/XYDataChart.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "shared/DialogScale.h"

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/combobox.h>
#include <wx/notebook.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/splitter.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>

namespace
{
// Measures the breaths of a volume channel between two chart cursors and lists them as rows.
// Settings travel from m_calc_data into the controls through LoadParameterData and back through
// SaveParameterData. OnChChanged turns the chosen channel numbers into channel pointers, builds
// the chart's preview traces and reads the samples for the analysis, so it has to run before
// CalculateBreathCycles, which works on m_range, m_volume and m_rate. A channel change only sets
// m_recalc_requested and leaves the work to Recalculate, while the Calculate button runs the
// analysis at once. Both ways end in ShowReport, and the graph and table follow through
// m_graph_update_requested.
wxStaticText* RESPLabel(wxWindow* parent, const wxString& text)
{
    return new wxStaticText(parent, wxID_STATIC, text);
}

// Reads a stored percentage for a spin box whose range is lo to 100. The value is clamped before
// the cast, because casting a double outside int's range is undefined. With lo = 1, 70.9 gives 70,
// 250 gives 100, -3 gives 1, and NaN or infinity gives 1.
int RESPPercentOf(double value, int lo)
{
    return std::isfinite(value) ? static_cast<int>(std::clamp(std::trunc(value), double(lo), 100.0)) : lo;
}
} // namespace

// Ties the class to its kind number. UpdateDialogWithData binds with the same constant, so both
// follow if it changes.
void RegisterRESPcalculationsdialog(CAnalysisDialogRegistry& registry)
{
    registry.Register<CRESPcalculationsdialog>(CRESPcalculationsdialog::ANALYSIS_KIND);
}

// wxWidgets creates a dynamic class through its default constructor, so that constructor has to
// stay, with Create called afterwards.
wxIMPLEMENT_DYNAMIC_CLASS(CRESPcalculationsdialog, CCalculationsDialogBase);

// Both channel lists share one handler, which reads the two selections together. The spin boxes
// have no entry here: their values reach m_calc_data when SaveParameterData next runs, on
// Calculate or on a change of channel.
wxBEGIN_EVENT_TABLE(CRESPcalculationsdialog, CCalculationsDialogBase)
    EVT_BUTTON(ID_CALCULATE, CRESPcalculationsdialog::OnCalculate)
    EVT_COMBOBOX(ID_VOLUME_CHANNEL, CRESPcalculationsdialog::OnChChanged)
    EVT_COMBOBOX(ID_PRESSURE_CHANNEL, CRESPcalculationsdialog::OnChChanged)
wxEND_EVENT_TABLE()

CRESPcalculationsdialog::CRESPcalculationsdialog()
{
    Init();
}

CRESPcalculationsdialog::CRESPcalculationsdialog(wxWindow* parent, wxWindowID id, const wxString& caption,
                                                 const wxPoint& pos, const wxSize& size, long style)
{
    // Init comes first so that the parameter tables, units and flags are in place before the
    // window is built. The size is scaled here and not in Create, so a direct call of Create uses
    // its size as given.
    Init();
    Create(parent, id, caption, pos, ScaledDialogSize(size), style);
}

void CRESPcalculationsdialog::Init()
{
    m_volume_channel = m_pressure_channel = nullptr;
    m_cycle_window = 0;
    m_row_count = 0;
    m_graph_update_requested = false;
    SetParameterTables(RESPIRATION_COLUMN_COUNT, RespirationParameterShortNames(), RespirationParameterTitles(),
                       RespirationParameterDecimals());
    // The unit table must hold at least RESPIRATION_COLUMN_COUNT entries, since the copy takes
    // exactly that many from its start.
    const std::vector<wxString>& units = RespirationParameterUnits();
    m_units.assign(units.begin(), units.begin() + RESPIRATION_COLUMN_COUNT);
    SetAnalysisNames(_("RESP"));
    m_help_page = &RespirationHelpPage();
    m_time_format = 0;
    m_autoscale_time = true;
    m_autoscale_y = true;
}

bool CRESPcalculationsdialog::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                     const wxSize& size, long style)
{
    // Keeps command events of the controls from travelling on to the parent window.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_BLOCK_EVENTS);
    CCalculationsDialogBase::Create(parent, id, caption, pos, size, style);
    // Needs the sizer that exists once the base has built the window. It also sets the smallest
    // size the user can shrink the window to.
    GetSizer()->SetSizeHints(this);
    MaximizeOnDisplay();
    m_x_axis_panel->EnableScaleMenu(true);
    m_y_axis_panel->EnableScaleMenu(true);
    m_settings_splitter->SetSashPosition(m_settings_splitter->GetClientSize().x / 2);
    // The results sheet gets a third of the lower pane: a few breaths and their statistics.
    Layout();
    // Read after Layout, which gives the splitter its final height. A height of 900 puts the sash
    // at 600 and leaves 300 for the sheet; at 300 or less the sash stays where it is.
    const int lower = m_results_splitter->GetClientSize().y;
    if (lower > 300)
        m_results_splitter->SetSashPosition(lower * 2 / 3);
    return true;
}

// ---- settings pane

void CRESPcalculationsdialog::CreateControls()
{
    const SSettingsPane frame = BuildSettingsPane(ID_NOTEBOOK, ID_STATUS, ID_CALCULATE);
    wxBoxSizer* pane = frame.pane;
    m_notebook = frame.notebook;
    m_status_text = frame.status;
    // The space and the line break belong to the text under which a translation is looked up, so
    // changing them loses the translated heading.
    m_row_list = AddRowListColumn(pane, _("Cycles \nSelected"), ID_ROW_LIST, wxLB_SINGLE | wxLB_ALWAYS_SB, true);

    // Channels
    auto* channels = new wxPanel(m_notebook, ID_CHANNELS_PAGE, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    auto* channelGrid = new wxFlexGridSizer(2, 2, 0, 0);
    channels->SetSizer(channelGrid);
    channelGrid->Add(RESPLabel(channels, _("Volume") + wxS(" ") + _("Channel")), 0,
                     wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // Created empty and filled by LoadParameterData. It is read-only, so the user can only pick an
    // entry, and SaveParameterData can work from the selection alone.
    m_volume_combo = new wxComboBox(channels, ID_VOLUME_CHANNEL, wxString(), wxDefaultPosition,
                                    wxSize(ScaledPixels(160), -1), wxArrayString(), wxCB_READONLY);
    channelGrid->Add(m_volume_combo, 0, wxEXPAND | wxALL, 5);
    channelGrid->Add(RESPLabel(channels, _("Pressure") + wxS(" ") + _("Channel")), 0,
                     wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_pressure_combo = new wxComboBox(channels, ID_PRESSURE_CHANNEL, wxString(), wxDefaultPosition,
                                      wxSize(ScaledPixels(160), -1), wxArrayString(), wxCB_READONLY);
    channelGrid->Add(m_pressure_combo, 0, wxEXPAND | wxALL, 5);
    m_notebook->AddPage(channels, _("Channels"));

    // Settings
    auto* settings = new wxScrolledWindow(m_notebook, ID_SETTINGS_PAGE, wxDefaultPosition,
                                          wxSize(ScaledPixels(100), ScaledPixels(100)),
                                          wxHSCROLL | wxVSCROLL | wxTAB_TRAVERSAL);
    settings->SetScrollRate(1, 1);
    auto* settingsSizer = new wxBoxSizer(wxVERTICAL);
    settings->SetSizer(settingsSizer);
    // Zero rows lets the grid grow. Cells fill from left to right, so the order of the Add calls
    // matters: label, spin box, then the words after it.
    auto* grid = new wxFlexGridSizer(0, 3, 0, 0);
    settingsSizer->Add(grid, 0, wxALL, 2);
    // Makes a spin box that ends at 100. The lower limits passed here (1, 1 and 2) are the ones
    // LoadParameterData gives to RESPPercentOf; change them in both places.
    auto spin = [settings](int id, int lo, int initial) {
        auto* s = new wxSpinCtrl(settings, id, wxString(), wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, lo,
                                 100, initial);
        SetFieldWidth(s, 70);
        return s;
    };
    const wxString ofMaximum = wxS("% ") + _("of maximum");
    grid->Add(RESPLabel(settings, _("End of Breath when value returns to")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_end_of_breath_spin = spin(ID_END_OF_BREATH, 1, 1);
    grid->Add(m_end_of_breath_spin, 0, wxALL, 5);
    grid->Add(RESPLabel(settings, ofMaximum), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    grid->Add(RESPLabel(settings, _("Measure Resistance at")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_resistance_spin = spin(ID_RESISTANCE_LEVEL, 1, 70);
    grid->Add(m_resistance_spin, 0, wxALL, 5);
    grid->Add(RESPLabel(settings, ofMaximum), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    settingsSizer->Add(row, 0, wxALL, 2);
    row->Add(RESPLabel(settings, _("Cycle Detection Threshold Sensitivity")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_sensitivity_spin = spin(ID_SENSITIVITY, 2, 5);
    row->Add(m_sensitivity_spin, 0, wxALL, 5);
    // No breath is shorter: an adult's fastest is about a breath a second, a rodent's
    // a few times faster.
    auto* shortest = new wxBoxSizer(wxHORIZONTAL);
    settingsSizer->Add(shortest, 0, wxALL, 2);
    shortest->Add(RESPLabel(settings, _("Shortest Breath")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // Starts at the detector's own default, and LoadParameterData clamps stored values to the same
    // two limits.
    m_shortest_breath_spin =
        new wxSpinCtrl(settings, ID_SHORTEST_BREATH, wxString(), wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS,
                       SHORTEST_BREATH_MIN_MS, SHORTEST_BREATH_MAX_MS,
                       static_cast<int>(CBreathDetector::DEFAULT_SHORTEST_BREATH_MS));
    SetFieldWidth(m_shortest_breath_spin, 90);
    shortest->Add(m_shortest_breath_spin, 0, wxALL, 5);
    shortest->Add(RESPLabel(settings, _("ms")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_notebook->AddPage(settings, _("Settings"));

    // Results
    AddResultsPage(m_notebook, ID_RESULTS_TEXT);
}

// ---- binding and the record

bool CRESPcalculationsdialog::UpdateDialogWithData(CVgfDocument* document)
{
    return BindAndClearResults(document, ANALYSIS_KIND);
}

// Moves the record's channels and settings into the controls. The closing call of OnChChanged
// saves the controls again, so a corrected value replaces the stored one: a stored 250 % shows as
// 100 and is then kept as 100.
void CRESPcalculationsdialog::LoadParameterData()
{
    std::map<int, wxString> titles;
    if (m_document)
        m_document->GetChannelTitleMap(titles);
    // Nothing stored: the first channel that carries a breathing (a volume, else
    // one titled or scaled as a respiration or a flow), else the first, and no
    // pressure (a pressure channel that is the volume itself would give a
    // compliance of 1).
    std::vector<int32_t>& channels = m_calc_data.m_channels;
    if (channels.size() < 2)
    {
        // Replaces the whole list, so a record that holds one channel loses it as well.
        channels = {0, NO_CHANNEL};
        std::vector<const CDisplayChannel*> shown;
        for (const auto& entry : titles)
            shown.push_back(m_document->FindDsplChannelByMappedIndex(entry.first));
        // The entries of shown stand in the order of titles, so a position found in one is valid
        // in the other. With channels 0, 2 and 5, a match at position 1 gives channel 2, not 1.
        // The test of *found keeps a null result from being taken for a null entry.
        const auto found = std::find(shown.begin(), shown.end(), FindBreathingChannel(shown));
        if (found != shown.end() && *found)
            channels[0] = std::next(titles.begin(), found - shown.begin())->first;
    }
    FillChannelLists(m_volume_combo, m_pressure_combo, titles, channels[0], channels[1], NO_CHANNEL);

    const COfflineCalcData& c = m_calc_data;
    // A record may hold fewer settings than the window has. Each one is tested by itself, and a
    // spin box without a stored value stays as it is.
    const size_t held = c.m_parameters.size();
    if (held > 0)
        m_end_of_breath_spin->SetValue(RESPPercentOf(c.GetParameter(0), 1));
    if (held > 1)
        m_resistance_spin->SetValue(RESPPercentOf(c.GetParameter(1), 1));
    if (held > 2)
        m_sensitivity_spin->SetValue(RESPPercentOf(c.GetParameter(2), 2));
    // A record of before the setting keeps the default; one outside the range comes in
    // at its end.
    const double shortest = c.GetParameter(RESPIRATION_SHORTEST_BREATH);
    // Clamping comes before the cast, so a huge number cannot overflow the int. A stored 350.6
    // shows as 351 and 5 as 20, while 0, a negative value or NaN leaves the box unchanged.
    if (held > RESPIRATION_SHORTEST_BREATH && std::isfinite(shortest) && shortest > 0.0)
        m_shortest_breath_spin->SetValue(static_cast<int>(
            std::clamp(std::round(shortest), double(SHORTEST_BREATH_MIN_MS), double(SHORTEST_BREATH_MAX_MS))));
    // Filling a list or setting its selection from code sends no event, so the handler is called
    // directly. It ignores its argument, and an empty event will do.
    wxCommandEvent changed;
    OnChChanged(changed);
}

void CRESPcalculationsdialog::SaveParameterData()
{
    std::vector<int32_t>& channels = m_calc_data.m_channels;
    // Leaves exactly two entries. The -1 never remains, as both are written just below.
    channels.resize(2, -1);
    const int volumeItem = m_volume_combo->GetSelection();
    // The entry carries its channel number, which can differ from its position in the list.
    // Without a selection the volume falls back to channel 0.
    channels[0] = volumeItem != wxNOT_FOUND ? ChannelOfEntry(m_volume_combo, volumeItem) : 0;
    const int pressureItem = m_pressure_combo->GetSelection();
    channels[1] = pressureItem != wxNOT_FOUND ? ChannelOfEntry(m_pressure_combo, pressureItem) : 0;

    std::vector<double>& p = m_calc_data.m_parameters;
    // Only ever grows the list, so settings stored behind the ones known here survive. New slots
    // between the third setting and the shortest breath start at 0.
    p.resize(std::max<size_t>(p.size(), RESPIRATION_SHORTEST_BREATH + 1), 0.0);
    p[0] = m_end_of_breath_spin->GetValue();
    p[1] = m_resistance_spin->GetValue();
    p[2] = m_sensitivity_spin->GetValue();
    p[RESPIRATION_SHORTEST_BREATH] = m_shortest_breath_spin->GetValue();
}

// ---- preparing the channels

void CRESPcalculationsdialog::OnChChanged(wxCommandEvent&)
{
    wxBusyCursor busy;
    // Comes first because everything below reads the channel numbers from m_calc_data and not from
    // the lists.
    SaveParameterData();
    const int32_t volume = m_calc_data.m_channels[0], pressure = m_calc_data.m_channels[1];
    m_volume_channel = m_document && volume >= 0 ? m_document->FindDsplChannelByMappedIndex(volume) : nullptr;
    // NO_CHANNEL stands for the entry "None" and is not a number to look up. A null pointer then
    // means "no pressure" in the rest of the class.
    m_pressure_channel = m_document && pressure >= 0 && pressure != NO_CHANNEL
                             ? m_document->FindDsplChannelByMappedIndex(pressure)
                             : nullptr;
    // Emptied before the early return below, so that no samples of the previous channel remain
    // when the new one is not found. UpdateGraph draws nothing while m_volume is empty.
    m_volume.clear();
    m_pressure.clear();
    // Volumes, flows, compliances in the units of the channels chosen.
    const std::vector<wxString>& table = RespirationParameterUnits();
    // Each pair holds a word of the unit table and the text of the chosen channel for it. Without
    // a pressure channel there is no pair for mmHg.
    std::vector<std::pair<wxString, wxString>> words;
    if (m_volume_channel)
        words = {{_("Liters"), m_volume_channel->GetUnitsText()}, {_("L"), m_volume_channel->GetUnitsText()}};
    if (m_pressure_channel)
        words.emplace_back(_("mmHg"), m_pressure_channel->GetUnitsText());
    std::vector<wxString> units = UnitsOfChannels(table, words);
    units.resize(RESPIRATION_COLUMN_COUNT);
    SetUnits(std::move(units));
    if (!m_volume_channel)
        return;

    // m_document needs no test here, because a volume channel can only have been found through it.
    const CDisplaySettings& display = m_document->GetDataModule().GetDisplaySettings();
    m_x_axis_panel->SetAxis(m_x_axis_panel->GetTitle(), m_x_max, m_x_min, CAxisPanel::AXIS_HORIZONTAL,
                            display.m_grid_x_divisions, false, wxS("%4.2f"), *wxBLACK);
    m_y_axis_panel->SetAxis(m_y_axis_panel->GetTitle(), m_y_max, m_y_min, CAxisPanel::AXIS_VERTICAL,
                            display.m_grid_y_divisions, false, wxS("%4.2f"), *wxBLACK);
    m_volume_range_top = m_volume_channel->GetYMax();
    m_volume_range_bottom = m_volume_channel->GetYMin();

    const CDisplayState& state = DisplayState();
    const int32_t n = std::max(state.m_num_data_points, 0);
    m_sample_count = n;
    // The traces lie one behind the other: volume sample i at i, flow sample i at n + i. With n =
    // 1000 the flow starts at index 1000.
    m_samples.assign(3 * static_cast<size_t>(n), 0.0f);
    m_sample_marks.assign(static_cast<size_t>(n), 0.0f);
    // The chart previews the display's samples; the analysis reads the blocks' own.
    CAutoMarkQueue shown(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
    {
        // Moves the volume into the upper half of the chart: a normalized 0 lands at 0.5 and a 1
        // at 1.0. The flow below is scaled to 0 to 0.5, so the two traces do not cross.
        m_samples[static_cast<size_t>(i)] = 0.5f * m_volume_channel->GetNormalizedValue(i) + 0.5f;
        shown[static_cast<size_t>(i)] = static_cast<float>(m_volume_channel->GetDisplayValue(i));
    }
    const SRespirationSignals preview = RespirationSignals(shown, state.m_sampling_rate, m_calc_data.GetParameter(2));
    // A flow that is 0 throughout has no range: its trace lies on the lower edge.
    const double range = 2.0 * (static_cast<double>(preview.flow_max) - preview.flow_min);
    for (int32_t i = 0; i < n; ++i)
        m_samples[static_cast<size_t>(n + i)] =
            range > 0.0 ? static_cast<float>((preview.flow[static_cast<size_t>(i)] - preview.flow_min) / range)
                        : 0.0f;
    // The code returned is kept, because an empty result is explained later, in
    // CalculateBreathCycles.
    m_range_error = ReadChartRange(volume, n, m_range);
    m_rate = m_range.empty() ? state.m_sampling_rate : static_cast<float>(m_range.rate);
    // m_range is kept beside m_volume and the two share their indexes: the selection, the block
    // limits and the times come from m_range, the values from m_volume.
    m_volume = m_range.values;
    if (m_pressure_channel)
    {
        CRangeSamples pressures;
        ReadChartRange(pressure, n, pressures);
        // The pressure is read beside the volume, sample for sample, or not at all.
        if (pressures.size() == m_volume.size())
            m_pressure = std::move(pressures.values);
    }
    // A range the user has set by hand outlives a change of channel.
    if (m_autoscale_y)
    {
        m_y_max = m_volume_range_top;
        m_y_min = m_volume_range_bottom;
    }
    m_data_chart->SetCursorMode(2, 0, 1, false);
    m_data_chart->SetData(m_samples.data(), n, 2, m_sample_marks.data());
    PlaceDataCursors(state, n);
    m_recalc_requested = true;
}

// ---- analysis

void CRESPcalculationsdialog::Recalculate()
{
    m_recalc_requested = false;
    // CalculateBreathCycles can return before it sets this text, and ShowReport would then print
    // the note of an earlier selection.
    m_left_out.clear();
    CalculateBreathCycles();
    // The page follows every calculation, the one on opening and on moving a cursor
    // too: it never names an earlier selection beside the rows of this one.
    ShowReport();
}

void CRESPcalculationsdialog::ShowReport()
{
    if (!m_results_text)
        return;
    const wxString volumeTitle = m_volume_channel ? m_volume_channel->GetTitle() : wxString();
    const wxString pressureTitle = m_pressure_channel ? m_pressure_channel->GetTitle() : wxString();
    // The pressure title goes in as a pointer, so that null can say "no pressure channel", which
    // an empty title could not.
    m_results_text->SetValue(RespirationReport(volumeTitle, m_pressure_channel ? &pressureTitle : nullptr,
                                               m_range_start_datetime, m_range_duration) +
                             (m_left_out.empty() ? wxString() : m_left_out + wxS("\n")));
}

void CRESPcalculationsdialog::CalculateBreathCycles()
{
    if (!m_volume_channel)
        return;
    // The channel exists but its samples could not be had. The status line gives the reason
    // OnChChanged kept.
    if (m_volume.empty())
    {
        ShowStatusLine(m_status_text, RangeErrorText(m_range_error));
        return;
    }
    // Each block's part of the selection is analysed alone: no breath runs over a seam,
    // and each block's flow is its own.
    const auto [first, last] = ChartSelection(m_range);
    SBreathCycles found;
    found.start = first;
    found.end = last;
    std::vector<int32_t> breathStarts;
    for (const auto& [a, b] : m_range.Stretches(first, last))
    {
        // a and b are the selected stretch, while floor and ceiling are the limits of the piece of
        // recording that a lies in.
        const auto [floor, ceiling] = m_range.PieceSpan(a);
        SBreathCycles part = FindBreathCycles(m_calc_data, m_volume, m_pressure, m_rate, a, b, floor, ceiling);
        found.boundaries.insert(found.boundaries.end(), part.boundaries.begin(), part.boundaries.end());
        // Starts and rows are appended in the same order and must stay in step: UpdateGraph takes
        // start k for row k. The starts index the whole of m_volume, not the stretch.
        breathStarts.insert(breathStarts.end(), part.starts.begin(), part.starts.end());
        for (std::vector<double>& row : part.rows)
            found.rows.push_back(std::move(row));
        // The longest breath and the window are the largest of all stretches, so that one time
        // axis serves every row. The counts below are sums.
        found.longest = std::max(found.longest, part.longest);
        found.window = std::max(found.window, part.window);
        found.spikes += part.spikes;
        found.unreadable += part.unreadable;
        found.unreadable_samples += part.unreadable_samples;
        found.unreadable_spans.insert(found.unreadable_spans.end(), part.unreadable_spans.begin(),
                                      part.unreadable_spans.end());
        found.unwrapped += part.unwrapped;
        found.too_short += part.too_short;
        found.too_shallow += part.too_shallow;
        found.shortest = part.shortest;
    }
    // Stands in for a rate of 0, which would make the duration infinite. At 400 samples a second,
    // a selection of 12000 samples lasts 30 s.
    const double R = m_rate > 0.0f ? m_rate : 1.0;
    m_range_start_datetime = RecordedDateTimeOf(m_range, found.start);
    m_range_duration = (found.end - found.start) / R;

    std::fill(m_sample_marks.begin(), m_sample_marks.end(), 0.0f);
    for (int32_t b : found.boundaries)
    {
        // Boundaries count recorded samples and marks count displayed ones, hence the conversion.
        // The limits are tested on the double, before the cast: with 1000 marks, 999.6 rounds to
        // 1000 and is dropped.
        const double at = std::round(ChartPositionOfRangeIndex(m_range, b));
        if (at >= 0.0 && at < static_cast<double>(m_sample_marks.size()))
            m_sample_marks[static_cast<size_t>(at)] = 1.0f;
    }
    m_data_chart->SetData(m_samples.data(), m_sample_count, 2, m_sample_marks.data());

    // A selection without a whole breath leaves no rows: the last selection's
    // breaths would otherwise stand for this one.
    m_cycle_indices = std::move(breathStarts);
    m_results = found.rows;
    PlaceRowTimesOnRecording(m_range);
    m_row_count = static_cast<int32_t>(m_results.size());
    m_row_texts.clear();
    m_row_names.clear();
    m_cycle_window = found.window;
    wxArrayString items;
    for (int32_t k = 0; k < m_row_count; ++k)
        items.Add(wxString::Format(wxS("%d"), k + 1));
    // Set replaces all entries and their ticks, so each new breath has to be ticked again below.
    m_row_list->Set(items);
    for (unsigned k = 0; k < items.size(); ++k)
        m_row_list->Check(k);
    if (!items.empty())
    {
        // Selects the first breath so that the graph has one to draw; an empty list has nothing to
        // select.
        m_row_list->SetSelection(0);
        // The new values size the columns once.
        m_auto_size_passes = std::max(m_auto_size_passes, 1);
    }
    // What was not taken for a breath is said, so that a setting that does not suit
    // the subject (a rodent's breaths under a human's shortest breath) shows.
    const wxString leftOut = BreathsLeftOut(found, m_rate);
    m_left_out = leftOut;
    // Kept in seconds, because sample indexes lose their meaning when OnChChanged reads another
    // range.
    m_left_out_spans.clear();
    for (const auto& [a, b] : found.unreadable_spans)
        m_left_out_spans.emplace_back(m_range.SecondsOf(a), m_range.SecondsOf(b));
    // With rows, the line shows what was left out, or the plain "Status" if nothing was. Without
    // rows it says that no breath was found and adds what was left out, if anything.
    const wxString status = m_row_count > 0 ? (leftOut.empty() ? _("Status") : leftOut)
                                            : _("No breath found in the selection") +
                                                  (leftOut.empty() ? wxString() : wxS(". ") + leftOut);
    ShowStatusLine(m_status_text, status);
    // The results table is refreshed by this request too, since UpdateGraph fills it.
    m_graph_update_requested = true;
}

void CRESPcalculationsdialog::OnCalculate(wxCommandEvent&)
{
    wxBusyCursor busy;
    // Brings the spin boxes into m_calc_data, from which the analysis takes its settings.
    SaveParameterData();
    // Without a volume channel the calculation returns before it sets the start and the duration,
    // and the report would show those of an earlier run.
    if (!m_volume_channel)
    {
        m_range_start_datetime = wxDateTime();
        m_range_duration = 0.0;
    }
    m_left_out.clear();
    CalculateBreathCycles();
    // The stored bit and m_time_format go back together, so a time format chosen earlier does not
    // outlast a new calculation.
    m_calc_data.m_column_mask.reset(COfflineCalcData::TIME_DISPLAY_MODE_BIT);
    m_time_format = 0;
    // What was not counted as a breath is said on the Results page too.
    ShowReport();
    // The results page is the last one CreateControls adds. A page added behind it would be opened
    // here instead.
    m_notebook->SetSelection(m_notebook->GetPageCount() - 1);
    m_notebook->Refresh();
}
