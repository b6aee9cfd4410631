// The calcium-transient window: construction, the settings pane, binding to the
// record and the channel, the analysis of the cursor range, and its graph of the
// selected transient with the average of the ticked ones.
#include "analysis/calcium/CAcalculationsdialog.h"

#include "analysis/AnalysisDialogRegistry.h"
#include "analysis/OfflineCalcData.h"
#include "shared/ResultsSheet.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "charts/AxisPanel.h"
#include "charts/XYDataChart.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "shared/AppResources.h"
#include "shared/DialogScale.h"

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/splitter.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace
{
// Fits a stored setting into the range of its spin control. The finite test comes first because
// std::clamp hands a NaN straight back; NaN and infinities become the control's minimum. With a
// range of 0 to 15, a stored 20 loads as 15.
double CARealOf(double value, const wxSpinCtrlDouble* spin)
{
    return std::isfinite(value) ? std::clamp(value, spin->GetMin(), spin->GetMax()) : spin->GetMin();
}
} // namespace

void RegisterCAcalculationsdialog(CAnalysisDialogRegistry& registry)
{
    registry.Register<CCAcalculationsdialog>(CCAcalculationsdialog::ANALYSIS_KIND);
}

wxIMPLEMENT_DYNAMIC_CLASS(CCAcalculationsdialog, CCalculationsDialogBase);

wxBEGIN_EVENT_TABLE(CCAcalculationsdialog, CCalculationsDialogBase)
    EVT_COMBOBOX(ID_CHANNEL, CCAcalculationsdialog::OnChChanged)
    EVT_SPINCTRLDOUBLE(ID_TAU_FIT, CCAcalculationsdialog::OnSettingSpin)
    EVT_SPINCTRLDOUBLE(ID_LEVEL_A, CCAcalculationsdialog::OnSettingSpin)
    EVT_SPINCTRLDOUBLE(ID_LEVEL_B, CCAcalculationsdialog::OnSettingSpin)
    EVT_BUTTON(ID_CALCULATE, CCAcalculationsdialog::OnCalculate)
wxEND_EVENT_TABLE()

CCAcalculationsdialog::CCAcalculationsdialog()
{
    // Leaves the window uncreated, as two-step creation through the dynamic class macro needs;
    // Create has to follow before any control exists.
    InitCA();
}

CCAcalculationsdialog::CCAcalculationsdialog(wxWindow* parent, wxWindowID id, const wxString& caption,
                                             const wxPoint& pos, const wxSize& size, long style)
{
    InitCA();
    Create(parent, id, caption, pos, size, style);
}

// Sets the state both constructors share. It touches no control, so it can run before the window
// is created.
void CCAcalculationsdialog::InitCA()
{
    SetParameterTables(CALCIUM_PARAMETER_COUNT, CalciumShortNames(), CalciumTitles(), CalciumDecimals());
    m_units = CalciumUnits();
    m_help_page = &CalciumHelpPage();
    m_analysis_name = _("CA Data");
    // The window's title names the analysis before the document.
    m_title_prefix = _("Calcium Transients") + wxS(" ") + _("Calculations");
    m_time_format = 0;
    // While these flags hold, Recalculate resets the X range to one cycle window and OnChChanged
    // resets the Y range to the channel's own. Setting a range by hand on the X axis clears the X
    // flag.
    m_autoscale_x = true;
    m_autoscale_y = true;
}

bool CCAcalculationsdialog::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                   const wxSize& size, long style)
{
    // Stops command events from this window's controls from propagating to its parent. The flag is
    // OR-ed in so that extra styles already set survive.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_BLOCK_EVENTS);
    CCalculationsDialogBase::Create(parent, id, caption, pos, ScaledDialogSize(size), style);
    GetSizer()->SetSizeHints(this);
    MaximizeOnDisplay();
    m_x_axis_panel->EnableScaleMenu(true);
    m_y_axis_panel->EnableScaleMenu(true);
    // The splitter exists only once the base Create has run, so the sash is placed near the end. A
    // client width of 1200 pixels puts it at 600.
    m_settings_splitter->SetSashPosition(m_settings_splitter->GetClientSize().x / 2);
    return true;
}

// Builds the settings pane inside m_settings_panel. The values given here are starting values that
// LoadParameterData overwrites as far as stored settings exist. The spin ranges also serve as the
// limits CARealOf applies on loading, so narrowing one changes how old settings load.
void CCAcalculationsdialog::CreateControls()
{
    wxWindow* p = m_settings_panel;
    auto* pane = new wxBoxSizer(wxHORIZONTAL);
    p->SetSizer(pane);
    auto* left = new wxBoxSizer(wxVERTICAL);
    pane->Add(left, 1, wxEXPAND | wxALL, 2);
    auto* grid = new wxFlexGridSizer(3, 0, 0);
    left->Add(grid, 0, wxALL, 2);
    const int at = wxALIGN_CENTER_VERTICAL | wxALL;
    auto label = [&](const wxString& text) { return new wxStaticText(p, wxID_STATIC, text); };
    // The decimals follow the step: a step of 0.001 shows three digits, a step of 1 shows whole
    // numbers.
    auto real = [&](int id, double lo, double hi, double value, double step) {
        auto* s = new wxSpinCtrlDouble(p, id, wxString(), wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, lo, hi,
                                       value, step);
        s->SetDigits(step < 1.0 ? 3 : 0);
        return s;
    };
    // Fills one line of the three-column grid. The sizer places items strictly in order, so a
    // missing third control needs an empty spacer; without it the next label would slide up into
    // the third column.
    auto row = [&](wxWindow* a, wxWindow* b, wxWindow* c) {
        grid->Add(a, 0, at, 5);
        grid->Add(b, 0, at, 5);
        if (c)
            grid->Add(c, 0, at, 5);
        else
            grid->AddSpacer(0);
    };
    m_channel_combo = new wxComboBox(p, ID_CHANNEL, wxString(), wxDefaultPosition, wxDefaultSize, wxArrayString(),
                                     wxCB_READONLY);
    row(label(_("Calcium") + wxS(" ") + _("Channel")), m_channel_combo, nullptr);
    m_cycle_duration_spin = real(ID_CYCLE_DURATION, 0.0, 1000000.0, 20.0, 1.0);
    row(label(_("Cycle Duration (s)")), m_cycle_duration_spin, nullptr);
    m_tau_fit_spin = real(ID_TAU_FIT, 0.0, 15.0, 5.0, 0.001);
    row(label(_("Tau: Fit upto")), m_tau_fit_spin, label(_("% above baseline")));
    m_level_a_spin = real(ID_LEVEL_A, 0.0, 100.0, 5.0, 0.001);
    row(label(_("Level A")), m_level_a_spin, nullptr);
    m_level_b_spin = real(ID_LEVEL_B, 0.0, 100.0, 10.0, 0.001);
    row(label(_("Level B")), m_level_b_spin, nullptr);
    // The position in this list is what gets stored as parameter 7, so reordering the entries
    // would change the meaning of saved settings. LoadParameterData limits the stored value to 0
    // to 2 and must follow if entries are added.
    wxArrayString levels;
    levels.Add(wxS("10-90%"));
    levels.Add(wxS("5-95%"));
    levels.Add(wxS("0-100%"));
    m_rise_fall_choice = new wxComboBox(p, ID_RISE_FALL, levels[0], wxDefaultPosition, wxDefaultSize, levels,
                                        wxCB_READONLY);
    m_rise_fall_choice->SetSelection(0);
    row(label(_("Rise, Fall time")), m_rise_fall_choice, label(_("of Baseline to Max")));

    auto* baseline = new wxBoxSizer(wxHORIZONTAL);
    left->Add(baseline, 0, wxALL, 2);
    baseline->Add(label(_("Baseline from")), 0, at, 5);
    // Both baseline limits are shown in milliseconds but stored in seconds; loading and saving
    // convert by 1000.
    m_baseline_from_spin = real(ID_BASELINE_FROM, 0.0, 1000000.0, 0.0, 1.0);
    baseline->Add(m_baseline_from_spin, 0, at, 5);
    baseline->Add(label(_("ms to")), 0, at, 5);
    m_baseline_to_spin = real(ID_BASELINE_TO, 0.0, 1000000.0, 10000.0, 1.0);
    baseline->Add(m_baseline_to_spin, 0, at, 5);
    auto* sensitivity = new wxBoxSizer(wxHORIZONTAL);
    left->Add(sensitivity, 0, wxALL, 2);
    sensitivity->Add(label(_("Cycle Detection Threshold Sensitivity")), 0, at, 5);
    // The limits 2 and 1000 are repeated in LoadParameterData, which clamps this integer setting
    // itself instead of through CARealOf.
    m_sensitivity_spin = new wxSpinCtrl(p, ID_SENSITIVITY, wxS("2"), wxDefaultPosition, wxDefaultSize,
                                        wxSP_ARROW_KEYS, 2, 1000, 2);
    sensitivity->Add(m_sensitivity_spin, 0, at, 5);
    left->Add(new wxButton(p, ID_CALCULATE, _("Calculate")), 0, wxALL, 5);
    m_results_text = new wxTextCtrl(p, ID_REPORT, wxString(), wxDefaultPosition, wxSize(ScaledPixels(250), -1),
                                    wxTE_MULTILINE | wxTE_READONLY);
    left->Add(m_results_text, 1, wxEXPAND | wxALL, 5);
    left->Add(new wxStaticLine(p, wxID_STATIC), 0, wxEXPAND, 0);

    auto* right = new wxBoxSizer(wxVERTICAL);
    pane->Add(right, 0, wxEXPAND | wxALL, 2);
    right->Add(label(_("Cycles \nSelected")), 0, wxALL, 3);
    // Recalculate fills this list with one entry per result row. A tick puts the row's window into
    // the average, while the selection decides which single window is drawn on its own.
    m_row_list = new wxCheckListBox(p, ID_ROW_LIST, wxDefaultPosition, wxSize(ScaledPixels(100), -1),
                                    wxArrayString(), wxLB_SINGLE | wxLB_ALWAYS_SB);
    right->Add(m_row_list, 1, wxEXPAND, 0);
}

bool CCAcalculationsdialog::UpdateDialogWithData(CVgfDocument* document)
{
    return BindAndClearResults(document, ANALYSIS_KIND);
}

// Moves the stored channel and settings into the controls, then runs the channel handler. That
// handler begins by saving the controls back into the same parameters, so all the controls must be
// filled before it is called; otherwise stored settings would be replaced by control defaults.
void CCAcalculationsdialog::LoadParameterData()
{
    std::map<int, wxString> titles;
    if (m_document)
        m_document->GetChannelTitleMap(titles);
    m_channel_combo->Clear();
    // A reference, so an empty list gains a channel 0 in the stored data too, and channels[0] can
    // be read below.
    std::vector<int32_t>& channels = m_calc_data.m_channels;
    if (channels.empty())
        channels.push_back(0);
    int chosen = wxNOT_FOUND;
    for (const auto& [number, title] : titles)
    {
        // The channel number is kept as the entry's client data because it need not equal the
        // position: channels 1, 3 and 7 would sit at positions 0, 1 and 2.
        const int item = m_channel_combo->Append(title, reinterpret_cast<void*>(static_cast<intptr_t>(number)));
        if (number == channels[0] && chosen == wxNOT_FOUND)
            chosen = item;
    }
    // A stored channel that the document does not list falls back to the first entry. With no
    // entries nothing is selected, and OnChChanged then stops after saving the settings.
    if (chosen == wxNOT_FOUND && m_channel_combo->GetCount() > 0)
        chosen = 0;
    if (chosen != wxNOT_FOUND)
        m_channel_combo->SetSelection(chosen);

    // The size is tested before each entry so that a shorter stored list still loads. With six
    // values, the cycle duration and the rise/fall choice keep what their controls already show.
    const std::vector<double>& p = m_calc_data.m_parameters;
    const size_t n = p.size();
    if (n > 0)
        m_tau_fit_spin->SetValue(CARealOf(p[0], m_tau_fit_spin));
    if (n > 1)
        m_level_a_spin->SetValue(CARealOf(p[1], m_level_a_spin));
    if (n > 2)
        m_level_b_spin->SetValue(CARealOf(p[2], m_level_b_spin));
    // Converted before clamping, since the control's limits are in milliseconds: 0.25 s becomes
    // 250.
    if (n > 3)
        m_baseline_from_spin->SetValue(CARealOf(p[3] * 1000.0, m_baseline_from_spin));
    if (n > 4)
        m_baseline_to_spin->SetValue(CARealOf(p[4] * 1000.0, m_baseline_to_spin));
    // Clamped while still a double, because converting an out-of-range double to int is undefined.
    // 7.9 loads as 7, 5000 as 1000, and a non-finite value as 2.
    if (n > 5)
        m_sensitivity_spin->SetValue(std::isfinite(p[5]) ? static_cast<int>(std::clamp(std::trunc(p[5]), 2.0, 1000.0))
                                                         : 2);
    if (n > 6)
        m_cycle_duration_spin->SetValue(CARealOf(p[6], m_cycle_duration_spin));
    if (n > 7)
        m_rise_fall_choice->SetSelection(std::isfinite(p[7]) ? static_cast<int>(std::clamp(std::trunc(p[7]), 0.0, 2.0))
                                                             : 0);
    // Setting the selection in code sends no event, so the handler is called directly. It ignores
    // its argument, and an empty event will do.
    wxCommandEvent changed;
    OnChChanged(changed);
}

// The inverse of LoadParameterData. The positions are a contract: Recalculate reads parameter 6
// and UpdateGraph reads 1 and 2 by number, so the order here and in the loader must change
// together.
void CCAcalculationsdialog::SaveParameterData()
{
    std::vector<double>& p = m_calc_data.m_parameters;
    // Clears the entries and fixes the length before the writes by index; the count must therefore
    // be at least 8.
    p.assign(CALCIUM_SETTING_COUNT, 0.0);
    p[0] = m_tau_fit_spin->GetValue();
    p[1] = m_level_a_spin->GetValue();
    p[2] = m_level_b_spin->GetValue();
    p[3] = m_baseline_from_spin->GetValue() / 1000.0;
    p[4] = m_baseline_to_spin->GetValue() / 1000.0;
    p[5] = m_sensitivity_spin->GetValue();
    p[6] = m_cycle_duration_spin->GetValue();
    // With nothing selected GetSelection gives -1, which is stored as 0, the first choice.
    p[7] = std::max(m_rise_fall_choice->GetSelection(), 0);
}

// Binds the window to the chosen channel: it prepares the chart preview, reads the recorded
// samples and their derivative, and requests an analysis without running it.
void CCAcalculationsdialog::OnChChanged(wxCommandEvent&)
{
    SaveParameterData();
    const int item = m_channel_combo->GetSelection();
    if (item == wxNOT_FOUND)
        return;
    m_calc_data.m_channels.resize(1);
    m_calc_data.m_channels[0] = ChannelOfEntry(m_channel_combo, item);
    if (m_document)
        m_analysis_name = m_document->GetFileName() + wxS("_") + m_channel_combo->GetString(static_cast<unsigned>(item));
    // Recalculate tests this pointer too, so after a failed lookup the samples left from the
    // previous channel are not analysed.
    m_display_channel = m_document ? m_document->FindDsplChannelByMappedIndex(m_calc_data.m_channels[0]) : nullptr;
    SetUnitsOfChannel(CalciumUnits(), {_("uM"), _("mV")}, m_display_channel);
    if (!m_display_channel)
        return;
    // The document needs no test of its own here: a display channel was found only if there was a
    // document.
    const CDisplaySettings& display = m_document->GetDataModule().GetDisplaySettings();
    m_x_axis_panel->SetAxis(m_x_axis_panel->GetTitle(), m_x_max, m_x_min, CAxisPanel::AXIS_HORIZONTAL,
                            display.m_grid_x_divisions, false, wxS("%4.2f"), *wxBLACK);
    m_y_axis_panel->SetAxis(m_y_axis_panel->GetTitle(), m_y_max, m_y_min, CAxisPanel::AXIS_VERTICAL,
                            display.m_grid_y_divisions, false, wxS("%4.2f"), *wxBLACK);
    m_channel_y_max = m_display_channel->GetYMax();
    m_channel_y_min = m_display_channel->GetYMin();

    const CDisplayState& state = DisplayState();
    const int32_t n = std::max(state.m_num_data_points, 0);
    m_sample_count = n;
    // Holds two traces back to back: entries 0 to n-1 are the channel, n to 2n-1 its derivative.
    // The chart is told the length n and the trace count 2, so the sizes must agree.
    m_samples.assign(2 * static_cast<size_t>(n), 0.0f);
    m_sample_marks.assign(static_cast<size_t>(n), 0.0f);
    // The chart previews the display's samples; the analysis reads the blocks' own.
    CAutoMarkQueue shown(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
    {
        shown[static_cast<size_t>(i)] = static_cast<float>(m_display_channel->GetDisplayValue(i));
        // Squeezes the channel into the upper half of the chart, leaving the lower half to the
        // derivative: a normalized 0.4 lands at 0.7.
        m_samples[static_cast<size_t>(i)] = 0.5f + 0.5f * m_display_channel->GetNormalizedValue(i);
    }
    const SCalciumSignals preview = CalciumSignals(shown, state.m_sampling_rate);
    // A derivative without range (a flat channel) lies on the lower edge.
    const double range = 2.0 * (static_cast<double>(preview.largest) - preview.smallest);
    // The range was doubled, so the derivative fills 0 to 0.5. With a smallest of -2 and a largest
    // of 6 the range is 16: a slope of 2 lands at 0.25 and the largest at 0.5.
    for (int32_t k = 0; k < n; ++k)
        m_samples[static_cast<size_t>(n + k)] =
            range > 0.0 ? static_cast<float>((preview.derivative[static_cast<size_t>(k)] - preview.smallest) / range)
                        : 0.0f;
    // The error is kept because Recalculate shows its text if no samples could be read.
    m_range_error = ReadChartRange(m_calc_data.m_channels[0], n, m_range);
    m_rate = m_range.empty() ? state.m_sampling_rate : static_cast<float>(m_range.rate);
    m_data = m_range.values;
    // This call over all samples fills the whole structure; its derivative is then replaced by the
    // one taken block by block.
    m_signals = CalciumSignals(m_data, m_rate);
    // Each block's samples are differentiated alone: a seam between blocks is no slope.
    m_signals.derivative = m_range.PerPiece(m_data, [&](const CAutoMarkQueue& part) {
        return CalciumSignals(part, m_rate).derivative;
    });
    // With autoscaling off, the user's Y range survives a change of channel.
    if (m_autoscale_y)
    {
        m_y_max = m_channel_y_max;
        m_y_min = m_channel_y_min;
    }
    m_data_chart->SetCursorMode(2, 0, 1, false);
    m_data_chart->SetData(m_samples.data(), n, 2, m_sample_marks.data());
    PlaceDataCursors(state, n);
    m_recalc_requested = true;
}

// Raises the request flag and leaves the settings unread; Recalculate collects all of them through
// SaveParameterData. The cycle duration, baseline, sensitivity and rise/fall controls have no
// entry in the event table above, but a run started with the Calculate button picks them up.
void CCAcalculationsdialog::OnSettingSpin(wxSpinDoubleEvent&)
{
    m_recalc_requested = true;
}

void CCAcalculationsdialog::OnCalculate(wxCommandEvent&)
{
    Recalculate();
}

// Analyses the cursor selection with the current settings, gathers the transients of all blocks,
// refills the cycle list and the peak marks, and requests a redraw.
void CCAcalculationsdialog::Recalculate()
{
    // Cleared before the early returns, so a request that cannot be served is dropped instead of
    // staying pending.
    m_recalc_requested = false;
    if (!m_display_channel)
        return;
    if (m_data.empty())
    {
        if (m_results_text)
            m_results_text->SetValue(RangeErrorText(m_range_error));
        return;
    }
    wxBusyCursor busy;
    SaveParameterData();
    // The window length in samples: 20 s at 1000 samples per second gives 20000. The upper limit
    // of 2.0e9 keeps the conversion inside a 32-bit integer.
    m_cycle_length = static_cast<int32_t>(std::clamp(std::trunc(m_rate * m_calc_data.GetParameter(6)), 0.0, 2.0e9));
    const auto [first, last] = ChartSelection(m_range);
    // Each block's part of the selection is analysed alone: no window runs over a seam.
    m_found = SCalciumTransients();
    m_found.start = first;
    m_found.end = last;
    std::vector<std::vector<double>> without;
    for (const auto& [a, b] : m_range.Stretches(first, last))
    {
        const auto [floor, ceiling] = m_range.PieceSpan(a);
        SCalciumTransients part =
            FindCalciumTransients(m_calc_data, m_data, m_signals.derivative, m_rate, a, b, floor, ceiling);
        // With several blocks, the two values of the last one analysed remain.
        m_found.upper = part.upper;
        m_found.lower = part.lower;
        if (part.peaks.empty())
        {
            // Without a transient anywhere, the selection's first part is measured at its middle.
            if (without.empty())
                without = std::move(part.rows);
            continue;
        }
        m_found.peaks.insert(m_found.peaks.end(), part.peaks.begin(), part.peaks.end());
        for (std::vector<double>& row : part.rows)
            m_found.rows.push_back(std::move(row));
    }
    // The fallback rows count only if no block had a peak. If the first block has none and the
    // second has three, the first block's rows are dropped.
    if (m_found.peaks.empty())
        m_found.rows = std::move(without);
    // A rate that is not positive is replaced by 1 so the divisions below stay defined.
    const double R = m_rate > 0.0f ? m_rate : 1.0;
    m_range_start_datetime = RecordedDateTimeOf(m_range, m_found.start);
    m_range_duration = (m_found.end - m_found.start) / R;
    // A copy: UpdateGraph later writes tick states into m_results, while m_found keeps the rows as
    // analysed.
    m_results = m_found.rows;
    // CAV_PEAK and the other marker positions must still be indexes into m_data after this step,
    // because UpdateGraph looks up samples with them.
    PlaceRowTimesOnRecording(m_range);
    m_row_count = static_cast<int32_t>(m_results.size());
    m_row_list->Clear();
    // Entry j of the list stands for m_results[j], labelled from 1. UpdateGraph relies on this
    // match for ticks and selection.
    for (int32_t j = 0; j < m_row_count; ++j)
    {
        m_row_list->Append(wxString::Format(wxS("%d"), j + 1));
        m_row_list->Check(static_cast<unsigned>(j));
    }
    if (m_row_count > 0)
        m_row_list->SetSelection(0);
    std::fill(m_sample_marks.begin(), m_sample_marks.end(), 0.0f);
    for (int32_t peak : m_found.peaks)
    {
        // Peaks are indexes into the recorded range, whereas the marks follow the chart's points,
        // hence the conversion. Rounding can land one past the end, such as 999.6 on a chart of
        // 1000 points, and the test below drops that mark.
        const double at = std::round(ChartPositionOfRangeIndex(m_range, peak));
        if (at >= 0.0 && at < static_cast<double>(m_sample_marks.size()))
            m_sample_marks[static_cast<size_t>(at)] = 1.0f;
    }
    m_data_chart->SetData(m_samples.data(), m_sample_count, 2, m_sample_marks.data());
    if (m_autoscale_x)
    {
        m_x_min = 0.0;
        m_x_max = m_cycle_length / R;
    }
    m_graph_update_requested = true;
}

// ---- graph

double CCAcalculationsdialog::YFraction(double value) const
{
    // Maps a value to its fraction of the Y range: with 0 to 200, a value of 50 gives 0.25. Values
    // outside the range give results below 0 or above 1, and an empty range gives 0.
    const double span = m_y_max - m_y_min;
    return span != 0.0 ? (value - m_y_min) / span : 0.0;
}

// Rebuilds the curves, the average, the report, the table and the markers from the last analysis.
// It repeats no detection, so a changed tick, selection or scale can be served by this step alone.
void CCAcalculationsdialog::UpdateGraph()
{
    m_graph_update_requested = false;
    wxBusyCursor busy;
    m_average_curve.clear();
    m_selected_curve.clear();
    m_level_lines.clear();
    m_graph_markers.clear();
    if (m_data.empty())
        return;
    const auto n = static_cast<int32_t>(m_data.size());
    // The window length in samples; t is the same length but at least 1, since it divides the
    // sample offsets. Offset 5000 in a window of 20000 is drawn at 0.25.
    const int32_t L = std::max(m_cycle_length, 0);
    const double t = L > 0 ? L : 1.0;
    std::vector<double> sums(static_cast<size_t>(L), 0.0);
    std::vector<int32_t> counts(static_cast<size_t>(L), 0);
    int32_t ticked = 0;
    const int selected = m_row_list->GetSelection();
    int32_t shownRow = 0, shownStart = 0;
    for (int32_t i = 0; i < m_row_count; ++i)
    {
        std::vector<double>& r = m_results[static_cast<size_t>(i)];
        const int32_t j = CalciumWindowStart(r[CAV_PEAK], L);
        // Added in 64 bits because the start plus a window of up to 2.0e9 samples can exceed a
        // 32-bit integer. The window is cut at the end of the data.
        const int32_t last = static_cast<int32_t>(std::min<int64_t>(int64_t{j} + L, n));
        // Stored in the row before the report and the table are made, since both come after this
        // loop.
        r[CAV_TICKED] = IsRowTicked(i) ? 1.0 : 0.0;
        if (IsRowTicked(i))
        {
            ++ticked;
            // Counted per offset because a cut window supplies just its first samples. With three
            // ticked windows of 1000, one of them cut at 800, offset 900 is a mean of two.
            for (int32_t m = 0; m < last - j; ++m)
            {
                sums[static_cast<size_t>(m)] += m_data[static_cast<size_t>(j + m)];
                ++counts[static_cast<size_t>(m)];
            }
        }
        // The average is summed above this point, so rows that are not selected still contribute
        // to it.
        if (i != selected)
            continue;
        shownRow = i;
        shownStart = j;
        for (int32_t k = j; k < last; ++k)
            m_selected_curve.push_back({(k - j) / t, YFraction(m_data[static_cast<size_t>(k)])});
        // Baseline, then the decay levels A and B above it.
        const double levels[3] = {r[CAV_BASELINE],
                                  static_cast<float>((100.0 - m_calc_data.GetParameter(1)) * r[CAV_MAX] / 100.0 +
                                                     r[CAV_BASELINE]),
                                  static_cast<float>((100.0 - m_calc_data.GetParameter(2)) * r[CAV_MAX] / 100.0 +
                                                     r[CAV_BASELINE])};
        // The maximum counts from the baseline: with a baseline of 100, a maximum of 200 and level
        // A at 5, the line lies at 95 * 200 / 100 + 100 = 290.
        for (double level : levels)
        {
            m_level_lines.push_back({0.0, YFraction(level)});
            m_level_lines.push_back({t, YFraction(level)});
        }
    }
    // Each sample of the average is taken over the ticked windows that reach it;
    // past the end of the data there is none (NaN: no point, a blank line in the
    // export). Nothing ticked: no average at all, and nothing to export.
    m_average.clear();
    if (ticked > 0)
        for (int32_t m = 0; m < L; ++m)
        {
            const int32_t c = counts[static_cast<size_t>(m)];
            m_average.push_back(c > 0 ? sums[static_cast<size_t>(m)] / c : NAN);
            if (c > 0)
                m_average_curve.push_back({m / t, YFraction(m_average.back())});
        }
    m_results_text->SetValue(CalciumReport(m_range_start_datetime, m_range_duration, m_results));
    UpdateResultsTable();
    // Result rows follow the header rows: with three header rows, selection 2 is sheet row 5. The
    // table must be refreshed first, as the row count is checked against it.
    const int sheetRow = m_header_row_count + selected;
    if (selected >= 0 && sheetRow < m_results_sheet->GetNumberRows())
    {
        m_results_sheet->SelectRow(sheetRow);
        m_results_sheet->MakeCellVisible(sheetRow, 0);
    }
    // Fails when there are no result rows, which keeps m_results from being indexed while empty.
    if (shownRow < m_row_count)
    {
        const std::vector<double>& r = m_results[static_cast<size_t>(shownRow)];
        // Pairs a row entry holding a sample position with its label and a vertical shift, given
        // as a fraction of the graph's height, that sets the label off the curve.
        const struct
        {
            size_t entry;
            const char* label;
            double lift;
        } markers[] = {{CAV_FOOT, "Min", -0.05}, {CAV_STEEPEST_RISE, "MaxD", -0.01}, {CAV_PEAK, "Max", 0.01},
                       {CAV_STEEPEST_FALL, "MinD", 0.0}};
        for (const auto& m : markers)
        {
            GraphMarker marker;
            const double at = r[m.entry];
            // Tested before the position is used as an index. A position outside the data, or NaN,
            // takes its label height from 0 plus the shift, clamped to the graph.
            const bool inside = at >= 0.0 && at < n;
            marker.m_movable = false;
            marker.m_position = static_cast<float>(at - shownStart);
            marker.m_label_height = static_cast<float>(
                std::clamp((inside ? YFraction(m_data[static_cast<size_t>(at)]) : 0.0) + m.lift, 0.0, 1.0));
            marker.m_label = wxString::FromAscii(m.label);
            m_graph_markers.push_back(marker);
        }
    }
    // The order matches the colours below: grey levels, black average, red selected transient. The
    // pointers refer to members, so the curves outlive this call.
    m_graph_series = {&m_level_lines, &m_average_curve, &m_selected_curve};
    m_graph_colours = {*wxLIGHT_GREY, *wxBLACK, *wxRED};
    m_graph_series_styles.assign(m_graph_series.size(), 2);
    m_xy_graph->SetData(m_graph_series, m_graph_colours, m_graph_series_styles);
    const wxString title = m_display_channel ? m_display_channel->GetTitleWithUnits() : wxString();
    // The curves were already turned into fractions with these same limits, so a changed Y range
    // needs a full UpdateGraph and not just new axis labels.
    m_y_axis_panel->SetAxis(title, m_y_max, m_y_min, CAxisPanel::AXIS_VERTICAL, 5, false, wxS("%4.2f"), *wxBLACK);
    const double R = m_rate > 0.0f ? m_rate : 1.0;
    m_x_axis_panel->SetAxis(_("Time (s)"), L / R, 0.0, CAxisPanel::AXIS_HORIZONTAL, 5, false, wxS("%4.2f"),
                            *wxBLACK);
    // Marker positions are samples counted from the window's start, so the window length is their
    // scale; it is kept at 1 or more.
    m_xy_graph->SetCursorEntries(1, m_graph_markers, std::max(L, 1), *wxBLUE);
    m_xy_graph->Refresh();
}

// Writes the average left by the last UpdateGraph, so ticks changed since then count only after a
// redraw.
bool CCAcalculationsdialog::ExportAverageData(const wxString& path, wxString& error)
{
    return WriteCalciumAverage(path, m_rate, m_average, error);
}

void CCAcalculationsdialog::OnGraphMenu(wxCommandEvent&)
{
    wxMenu menu;
    menu.Append(ID_COPY_GRAPH, _("Copy Graph"));
    menu.Append(ID_EXPORT_AVERAGE_DATA, _("Export Avg. data"));
    menu.Append(ID_SET_Y_SCALE, _("Set Y axis Scale"));
    // The check mark is set from the flag each time the menu is built, so it needs no updating
    // elsewhere.
    menu.AppendCheckItem(ID_AUTOSCALE_Y, _("AutoScale the Y axis"))->Check(m_autoscale_y);
    PopupMenu(&menu);
}

void CCAcalculationsdialog::SetXAxisScale(wxCommandEvent&)
{
    // The dialog gets pointers to the limits. Autoscaling ends only if it reports success;
    // otherwise the next Recalculate may still reset the range.
    if (AppResources::ShowGraphSetScaleDialog(this, &m_x_max, &m_x_min))
        m_autoscale_x = false;
    m_graph_update_requested = true;
}

void CCAcalculationsdialog::SetYAxisScale(wxCommandEvent&)
{
    AskForYAxisRange();
}

void CCAcalculationsdialog::AutoScaleX(wxCommandEvent&)
{
    m_autoscale_x = true;
    m_x_min = 0.0;
    // The same range Recalculate sets, applied at once without a new analysis. Without a positive
    // rate the maximum becomes 0.
    m_x_max = m_rate > 0.0f ? m_cycle_length / static_cast<double>(m_rate) : 0.0;
    m_graph_update_requested = true;
}

void CCAcalculationsdialog::AutoScaleY(wxCommandEvent&)
{
    TakeChannelYRange(m_display_channel);
}

void CCAcalculationsdialog::OnYAxisScaleChanged(wxCommandEvent&)
{
    TakeYAxisPanelRange();
}

void CCAcalculationsdialog::OnXAxisScaleChanged(wxCommandEvent&)
{
    // Without this, the next Recalculate would overwrite the range taken from the axis panel.
    m_autoscale_x = false;
    m_x_max = m_x_axis_panel->GetMaximum();
    m_x_min = m_x_axis_panel->GetMinimum();
    m_graph_update_requested = true;
}
