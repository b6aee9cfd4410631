// The ECG analysis window: construction, binding, the analysed channel, beat
// detection, the analysis run and the group and cycle lists.
#include "analysis/ecg/ECGCalculationsDialog.h"
#include "analysis/StatusLineProgress.h"

#include "analysis/AnalysisDialogRegistry.h"
#include "analysis/AutoMarkProgress.h"
#include "analysis/BeatDetector.h"
#include "analysis/QrsDetector.h"
#include "analysis/ECGParameterTables.h"
#include "analysis/ECGWaveSearch.h"
#include "shared/ResultsSheet.h"
#include "analysis/SmoothedDerivative.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "charts/AxisPanel.h"
#include "charts/ChartEvents.h"
#include "charts/XYDataChart.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "foundation/DiagnosticLog.h"
#include "shared/DialogScale.h"

#include <wx/arrstr.h>
#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <cmath>


// Takes one ECG channel from its samples to averaged groups of beats. Choosing a channel loads the
// samples and marks the settings as changed; RunAnalysis then detects beats, has the data module
// fill m_groups with a record per beat, screens these into groups and averages each group into the
// results table. m_samples is shared by loading, detection and chart and holds three stretches of
// n values: the signal, the detector trace and the threshold line. Flags decide what is redone:
// m_settings_changed asks for a new detection, m_regroup for a new screening. The lists show
// groups and their cycles, and ticks changed there count at the next run.
wxIMPLEMENT_DYNAMIC_CLASS(CECGcalculationsdialog, CCalculationsDialogBase);

// The main frame's ECG command opens this window (AnalysisDialogs.cpp).
void RegisterECGCalculationsDialog(CAnalysisDialogRegistry& registry)
{
    registry.Register<CECGcalculationsdialog>(CECGcalculationsdialog::KIND);
}

namespace
{
// The status line grows to the lines it is given (never below its four), so that a
// gap and a setting that cannot hold the waves are both read whole.
void ShowStatusLines(wxStaticText& status, const wxString& text)
{
    status.SetLabel(text);
    const int lines = static_cast<int>(wxSplit(text, '\n').size());
    // The height follows the line count: two lines still get room for four, six get six. The width
    // of -1 leaves the width to the sizer.
    status.SetMinSize(wxSize(-1, std::max(4, lines) * status.GetCharHeight() + 2));
    if (wxWindow* parent = status.GetParent())
        parent->Layout();
}
} // namespace

CECGcalculationsdialog::CECGcalculationsdialog()
{
    Init();
}

CECGcalculationsdialog::CECGcalculationsdialog(wxWindow* parent, wxWindowID id, const wxString& caption,
                                               const wxPoint& pos, const wxSize& size, long style)
{
    // Init sets the control pointers to null, so it must run before Create; afterwards it would
    // wipe the pointers of controls already made. The size is scaled here only: Create passes on
    // what it is given.
    Init();
    Create(parent, id, caption, pos, ScaledDialogSize(size), style);
}

bool CECGcalculationsdialog::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                    const wxSize& size, long style)
{
    CCalculationsDialogBase::Create(parent, id, caption, pos, size, style);
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    MaximizeOnDisplay();
    for (CAxisPanel* axis : {m_x_axis_panel, m_y_axis_panel})
        if (axis)
            axis->EnableScaleMenu(true);
    // Millivolt waves over a tall graph: a number on every line of text (each
    // 0.05 of a volt) could not be read; three lines apart they can.
    if (m_y_axis_panel)
        m_y_axis_panel->SetLeastLabelLines(3);
    if (m_settings_splitter)
        m_settings_splitter->SetSashPosition(m_settings_splitter->GetSize().GetWidth() / 2);
    return true;
}

CECGcalculationsdialog::~CECGcalculationsdialog() = default;

// Gives the members their values before any control exists. Code that runs before the controls are
// made relies on the null pointers, which many methods here test.
void CECGcalculationsdialog::Init()
{
    m_settings_notebook = nullptr;
    m_calculate_button = nullptr;
    m_status_text = nullptr;
    m_cycle_list = nullptr;
    m_channel_combo = nullptr;
    m_data_range_combo = nullptr;
    m_artifact_note_text = nullptr;
    m_display_channel = nullptr;
    m_samples.clear();
    m_sample_marks.clear();
    m_sample_rate = 100.0f;
    // Makes the first run detect beats, as there are none yet.
    m_settings_changed = true;
    m_groups.m_manual_edits = false;
    m_show_average_only = false;
    m_graph_kind = GRAPH_ECG;
    m_sample_count = 0;
    m_graph_update_requested = false;
    m_recalc_requested = false;
    m_ecg_auto_x = m_ecg_auto_y = m_artifact_auto_x = m_artifact_auto_y = true;

    SetParameterTables(static_cast<int32_t>(ECGParameters::COUNT), ECGParameters::ShortNames(),
                       ECGParameters::Titles(), ECGParameters::Decimals());
    m_help_page = &ECGParameters::HelpPage();

    SetAnalysisNames(_("ECG"));
    // With no header rows, group g stands in row g of the results sheet; the list handlers add
    // this count wherever they address a row.
    m_header_row_count = 0;
    m_show_sync_button = true;
    m_blank_if_minus_one = ECGParameters::BlankIfMinusOne();
}

bool CECGcalculationsdialog::UpdateDialogWithData(CVgfDocument* document)
{
    UpdateBaseDialogWithData(document, KIND);
    LoadParameterData();
    return true;
}

// Builds three columns: settings pages with the button and status below them, the group list, and
// the cycles of the selected group. Only the first column has a stretch factor, so it takes the
// spare width while the lists keep theirs.
void CECGcalculationsdialog::CreateControls()
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_settings_panel->SetSizer(row);

    auto* first = new wxBoxSizer(wxVERTICAL);
    row->Add(first, 1, wxEXPAND | wxALL, 2);
    m_settings_notebook = new wxNotebook(m_settings_panel, ID_NOTEBOOK, wxDefaultPosition, wxDefaultSize, 0);
    first->Add(m_settings_notebook, 1, wxEXPAND | wxALL, 2);
    auto* calculateRow = new wxBoxSizer(wxHORIZONTAL);
    first->Add(calculateRow, 0, wxEXPAND | wxALL, 2);
    m_calculate_button = new wxButton(m_settings_panel, ID_CALCULATE, _("Calculate"));
    calculateRow->Add(m_calculate_button, 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    m_status_text = new wxStaticText(m_settings_panel, ID_STATUS_TEXT, _("Status"), wxDefaultPosition,
                                     wxDefaultSize, wxST_NO_AUTORESIZE);
    // Four lines under the button, as wide as the pages: after the first, where beats
    // were not found and which settings cannot hold the waves; beside the button they
    // would not be read whole on a smaller screen.
    m_status_text->SetMinSize(wxSize(-1, 4 * m_status_text->GetCharHeight() + 2));
    first->Add(m_status_text, 0, wxEXPAND | wxALL, 4);

    const wxSize listSize(ScaledPixels(100), -1);
    auto* second = new wxBoxSizer(wxVERTICAL);
    row->Add(second, 0, wxEXPAND | wxALL, 2);
    second->Add(new wxStaticText(m_settings_panel, wxID_STATIC, _("Group")), 0, wxALL, 2);
    m_row_list = new wxCheckListBox(m_settings_panel, ID_ROW_LIST, wxDefaultPosition, listSize, 0, nullptr,
                                    wxLB_SINGLE | wxLB_ALWAYS_SB);
    second->Add(m_row_list, 1, wxEXPAND | wxALL, 2);

    auto* third = new wxBoxSizer(wxVERTICAL);
    row->Add(third, 0, wxEXPAND | wxALL, 2);
    third->Add(new wxStaticText(m_settings_panel, wxID_STATIC, _("Cycles in Group")), 0, wxALL, 2);
    m_cycle_list = new wxCheckListBox(m_settings_panel, ID_CYCLE_LIST, wxDefaultPosition, listSize, 0, nullptr,
                                      wxLB_SINGLE | wxLB_ALWAYS_SB);
    third->Add(m_cycle_list, 1, wxEXPAND | wxALL, 2);

    Bind(wxEVT_BUTTON, &CECGcalculationsdialog::OnCalculate, this, ID_CALCULATE);
    Bind(wxEVT_LISTBOX, &CECGcalculationsdialog::OnGraphOptionChanged, this, ID_CYCLE_LIST);
    // Selecting a cycle only asks for a redraw, while ticking one changes which cycles count and
    // so goes to a handler of its own.
    Bind(wxEVT_CHECKLISTBOX, &CECGcalculationsdialog::OnCycleListToggled, this, ID_CYCLE_LIST);
    // Moving the data chart's cursors changes the range the threshold comes from.
    Bind(
        wxEVT_CHART_CURSOR_MOVED, [this](wxCommandEvent&) { RequestBeatDetection(); }, ID_DATA_CHART);

    CreateSettingsPages(m_settings_notebook);
}

void CECGcalculationsdialog::OnChChanged(wxCommandEvent&)
{
    OnChChanged();
}

// Loads the selected channel in two forms: normalized values for the chart in m_samples and
// display values for detection in m_channel_data. It detects no beats itself but marks the
// settings as changed, so that the next run does.
void CECGcalculationsdialog::OnChChanged()
{
    WriteDiagnosticLog(wxS("CECGcalculationsdialog::OnChChanged entered\n"));
    if (!m_channel_combo || m_channel_combo->GetSelection() == wxNOT_FOUND)
        return;
    const int s = m_channel_combo->GetSelection();
    // The entry's client data carries the channel index itself, stored in the pointer; the
    // position in the list may differ from it.
    m_channel_index = static_cast<int32_t>(reinterpret_cast<wxUIntPtr>(m_channel_combo->GetClientData(
        static_cast<unsigned>(s))));
    const wxString docName = m_document ? m_document->GetFileName() : wxString();
    m_analysis_name = docName + wxS("_") + m_channel_combo->GetString(static_cast<unsigned>(s)) + wxS(".csv");
    if (m_calc_data.m_channels.empty())
        m_calc_data.m_channels.push_back(m_channel_index);
    else
        m_calc_data.m_channels[0] = m_channel_index;

    // If the channel is not found the pointer becomes null, and DetectBeats and RunAnalysis then
    // return without using the samples of the earlier channel.
    m_display_channel = m_document ? m_document->FindDsplChannelByMappedIndex(m_channel_index) : nullptr;
    if (!m_display_channel)
        return;
    CDisplayState& state = DisplayState();
    m_range_start_datetime = state.m_recording_start;
    // A rate of 0 or less is replaced by 100, since spacings and window lengths are computed from
    // it.
    m_sample_rate = state.m_sampling_rate > 0.0f ? state.m_sampling_rate : 100.0f;
    m_channel_y_max = m_display_channel->GetYMax();
    m_channel_y_min = m_display_channel->GetYMin();

    const int n = std::max(state.m_num_data_points, 0);
    m_sample_count = n;
    // Values 0 to n-1 are the signal, n to 2n-1 the detector trace and 2n to 3n-1 the threshold
    // line. The chart and the methods below rely on this order.
    m_samples.assign(static_cast<size_t>(3) * static_cast<size_t>(n), 0.0f);
    m_sample_marks.assign(static_cast<size_t>(n), 0.0f);
    m_channel_data = CAutoMarkQueue(static_cast<size_t>(n), 0.0f);
    for (int i = 0; i < n; ++i)
    {
        const size_t k = static_cast<size_t>(i);
        // Moves the signal into the chart's upper half: 0 becomes 0.5 and 1 stays 1. The lower
        // half is left to the detector trace.
        m_samples[k] = m_display_channel->GetNormalizedValue(i) * 0.5f + 0.5f;
        m_channel_data[k] = static_cast<float>(m_display_channel->GetDisplayValue(i));
    }
    // Needs both m_samples and m_channel_data filled, so it comes after the loop.
    FillDetectorTrace();
    m_channel_slope = CAutoMarkQueue(static_cast<size_t>(n), 0.0f);
    SmoothedDerivativeState slopeState;
    SmoothedDerivative(slopeState, m_channel_data, m_channel_slope, m_sample_rate, 3, n, 0);

    if (m_ecg_auto_y)
    {
        m_y_max = m_channel_y_max;
        m_y_min = m_channel_y_min;
    }
    m_waterfall_y_max = 1.5 * m_channel_y_max;
    m_waterfall_y_min = m_channel_y_min;

    if (m_data_chart)
    {
        m_data_chart->SetCursorMode(2, 0, 1, false);
        // Two series only, as the threshold line is not known before the detection; DetectBeats
        // passes three.
        m_data_chart->SetData(m_samples.data(), n, 2, nullptr);
        int32_t a = -1, b = -1;
        state.GetCursorIndexRange(&a, &b);
        // The cursors are set only if both positions are valid.
        if (a >= 0 && b >= 0)
            m_data_chart->SetCursorPositions(static_cast<float>(a), static_cast<float>(b));
    }
    m_settings_changed = true;
    m_recalc_requested = true;
}

bool CECGcalculationsdialog::UsesFixedThreshold() const
{
    // Without the control the answer is no, so the QRS detector is used.
    return m_threshold_kind_combo && m_threshold_kind_combo->GetSelection() == 1;
}

namespace
{
// The QRS detector's values shown up to this height (three times its threshold),
// which fills the chart's lower half.
constexpr double DETECTOR_TRACE_TOP = 3.0;
} // namespace

// Writes the detector's output into the second stretch of m_samples, scaled to 0 to 0.5, and
// leaves its unscaled peak in m_detector_peak. The two kinds of threshold scale differently: the
// fixed one by the peak found, the QRS one by a set top value.
void CECGcalculationsdialog::FillDetectorTrace()
{
    const int n = m_sample_count;
    if (m_samples.size() < 2 * static_cast<size_t>(std::max(n, 0)))
        return;
    float* trace = m_samples.data() + n;
    m_detector_peak = 0.0;
    if (UsesFixedThreshold())
    {
        // The detector keeps state from sample to sample, so it starts new and gets the samples in
        // order.
        CBeatDetector detector;
        for (int i = 0; i < n; ++i)
        {
            const float t = static_cast<float>(UpdateBeatDetector(detector, m_channel_data[static_cast<size_t>(i)]));
            m_detector_peak = std::max(m_detector_peak, static_cast<double>(t));
            trace[i] = t * 0.5f;
        }
        // A flat channel gives no detector output: the detector trace stays at 0.
        if (m_detector_peak > 0.0)
            for (int i = 0; i < n; ++i)
                trace[i] /= static_cast<float>(m_detector_peak);
        return;
    }
    if (m_calc_data.m_parameters.size() < ECGSetting::ECG_SETTING_COUNT)
        m_calc_data.m_parameters.resize(ECGSetting::ECG_SETTING_COUNT, 0.0);
    if (m_qrs_width_spin)
    {
        // Read straight from the controls because OnChChanged gets here without saving the
        // parameters first. One pointer is tested for all three controls.
        m_calc_data.m_parameters[ECGSetting::QRSWidth] = m_qrs_width_spin->GetValue();
        m_calc_data.m_parameters[ECGSetting::ThresholdSensitivity] = m_threshold_spin->GetValue();
        m_calc_data.m_parameters[ECGSetting::RateMax] = m_limit_max_spins[0]->GetValue();
    }
    CQrsDetector detector(EcgQrsDetectorSettings(m_calc_data.m_parameters, m_sample_rate));
    // The detector learns from the whole channel before it gives the trace.
    detector.Learn(m_channel_data.data(), m_channel_data.size());
    // In line with the samples: the detector gives each value a few samples late.
    const std::vector<double> values = detector.Trace(m_channel_data.data(), static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        const double y = values[static_cast<size_t>(i)];
        m_detector_peak = std::max(m_detector_peak, y);
        // An output of 1 is drawn at about 0.167, and 3 or more at 0.5. The peak above is taken
        // before this cut.
        trace[i] = static_cast<float>(std::clamp(y, 0.0, DETECTOR_TRACE_TOP) * 0.5 / DETECTOR_TRACE_TOP);
    }
}

// Finds the beats of the chosen range, marks them on the chart and has the data module analyse the
// cycles. The order matters: settings are saved first, thresholds derived from them next, and both
// are stored in the parameters before the module receives these.
void CECGcalculationsdialog::DetectBeats()
{
    m_settings_changed = false;
    if (!m_display_channel || m_samples.empty() || !m_data_chart)
        return;
    wxBusyCursor busy;
    const int n = m_sample_count;
    m_range_start = static_cast<int32_t>(m_data_chart->m_cursor_pos[0]);
    m_range_end = static_cast<int32_t>(m_data_chart->m_cursor_pos[1]);
    // Cursors closer than a twentieth of the data, or in reverse order, are replaced by the middle
    // three fifths: with 10000 samples, anything under 500 becomes 2000 to 8000.
    if (m_range_end - m_range_start < n / 20)
    {
        m_range_start = n / 5;
        m_range_end = 4 * n / 5;
        m_data_chart->SetCursorPositions(static_cast<float>(m_range_start), static_cast<float>(m_range_end));
        // Repaints at once, so that the new cursors are visible during the calculation.
        m_data_chart->Update();
    }
    if (m_range_end < m_range_start)
        std::swap(m_range_start, m_range_end);
    if (m_range_start < 0)
        m_range_start = 0;
    if (m_range_end < m_range_start)
        m_range_end = n;
    m_range_end = std::min(m_range_end, n);
    const float displayRate = DisplayState().m_sampling_rate;
    // Computed while start and end are still sample positions; further down they may become
    // negative markers.
    m_range_duration = displayRate > 0.0f ? static_cast<double>(m_range_end - m_range_start) / displayRate : 0.0;

    SaveParameterData();
    // A reference, so thresholds written through p are stored with the settings.
    std::vector<double>& p = m_calc_data.m_parameters;
    if (p.size() < ECGSetting::ECG_SETTING_COUNT)
        p.resize(ECGSetting::ECG_SETTING_COUNT, 0.0);
    const double rateMax = p[ECGSetting::RateMax];
    // The least distance between beats in samples: a highest rate of 200 per minute at 1000
    // samples a second gives 300. Without a highest rate it is 1.
    const int spacing = rateMax > 0.0 ? static_cast<int>(m_sample_rate * 60.0 / rateMax) : 1;

    FillDetectorTrace();
    const bool fixed = UsesFixedThreshold();
    float thresholdLine = 0.0f;
    if (fixed)
    {
        // The detector's peak over the range analysed (the selection, the block or the
        // file: the blocks' own samples, whatever the display holds), divided by the
        // sensitivity. Each block's pass runs a detector of its own, so does this.
        m_detector_peak = 0.0;
        if (m_document)
        {
            CDataModule& module = m_document->GetDataModule();
            const double range = p[ECGSetting::DataRange];
            const std::vector<SAnalysisPiece> pieces =
                range >= 1.0 ? module.BlockRangePieces(range == 2.0)
                             : module.DisplayRangePieces(m_range_start, m_range_end);
            for (const SAnalysisPiece& piece : pieces)
            {
                const CSampleStore* store = module.PieceSamples(piece, m_channel_index);
                if (!store)
                    continue;
                CBeatDetector detector;
                // A piece may reach beyond the samples stored, so its end is cut to their number.
                const int64_t to = std::min<int64_t>(piece.to, static_cast<int64_t>(store->size()));
                for (int64_t i = piece.from; i < to; ++i)
                    m_detector_peak = std::max(m_detector_peak,
                                               static_cast<double>(static_cast<float>(
                                                   UpdateBeatDetector(detector, (*store)[static_cast<size_t>(i)]))));
            }
        }
        // A sensitivity below 1 would put the threshold above the peak, where no beat could reach
        // it; 2 is used instead.
        const double sensitivity =
            p[ECGSetting::ThresholdSensitivity] >= 1.0 ? p[ECGSetting::ThresholdSensitivity] : 2.0;
        // With a peak of 8 and a sensitivity of 4 the threshold is 2, the lower one 1, and the
        // line is drawn at 0.125.
        m_beat_threshold = static_cast<float>(m_detector_peak / sensitivity);
        m_beat_threshold_low = m_beat_threshold * 0.5f;
        thresholdLine = m_detector_peak > 0.0 ? static_cast<float>(m_beat_threshold * 0.5 / m_detector_peak) : 0.0f;
    }
    else
    {
        // The QRS detector's output is 1 at its own threshold, wherever that lies.
        m_beat_threshold = static_cast<float>(CQrsDetector::UPPER_THRESHOLD);
        m_beat_threshold_low = static_cast<float>(CQrsDetector::LOWER_THRESHOLD);
        // Scaled like the QRS trace, so that the line crosses it at the detector's threshold.
        thresholdLine = static_cast<float>(CQrsDetector::UPPER_THRESHOLD * 0.5 / DETECTOR_TRACE_TOP);
    }
    // The block analysis below receives p and so works with the same thresholds as the search on
    // the display.
    p[ECGSetting::DetectionThreshold] = m_beat_threshold;
    p[ECGSetting::DetectionThresholdLow] = m_beat_threshold_low;
    // Old marks are cleared over the full length before the new beats are marked.
    for (int j = 0; j < n; ++j)
    {
        m_sample_marks[static_cast<size_t>(j)] = 0.0f;
        m_samples[static_cast<size_t>(2 * n + j)] = thresholdLine;
    }
    CStatusLineProgress progress(m_status_text, true, true);
    CAutoMarkCalculation engine;
    if (fixed)
    {
        // Settings in milliseconds become samples: 200 ms at 1000 samples a second are 200. The
        // lookback is 0 unless the P wave is set as larger than R.
        const int lookback =
            p[ECGSetting::PLargerThanR] > 0.0 ? static_cast<int>(m_sample_rate * p[ECGSetting::MaxPR] / 1000.0) : 0;
        const int qrs = static_cast<int>(m_sample_rate * p[ECGSetting::QRSWidth] / 1000.0);
        engine.FindBeats(m_channel_data, m_cycle_indices, m_beat_threshold, m_beat_threshold_low, m_range_start,
                         m_range_end, std::max(spacing, 1), &progress, lookback, qrs);
    }
    else
        engine.FindQrsBeats(m_channel_data, m_cycle_indices, EcgQrsDetectorSettings(p, m_sample_rate), m_range_start,
                            m_range_end, std::max(spacing, 1), &progress, p[ECGSetting::InvertedQRS] > 0.0);
    // Rows stand for the intervals between beats, one fewer than the beats: 10 beats give 9, and
    // none or one gives 0.
    m_row_count = std::max(static_cast<int32_t>(m_cycle_indices.size()) - 1, 0);
    for (int32_t index : m_cycle_indices)
        if (index >= 0 && index < n)
            m_sample_marks[static_cast<size_t>(index)] = 1.0f;

    // From here on -2 and -1 in place of positions tell the module and the screening which block
    // range is meant. The beat search above needs the real positions, so this must not move up.
    if (p[ECGSetting::DataRange] == 2.0)
        m_range_start = m_range_end = -2;
    else if (p[ECGSetting::DataRange] == 1.0)
        m_range_start = m_range_end = -1;

    m_groups.Clear();
    if (m_document)
        m_document->GetDataModule().AnalyzeBlocksHeartRate(m_range_start_datetime, m_channel_index, m_groups.m_cycles,
                                                           m_groups.m_waveforms, m_range_start, m_range_end, p,
                                                           &progress);
    m_groups.m_manual_edits = false;
    // ScreenCycles returns at once unless this is set, and the new cycles have no groups yet.
    m_regroup = true;
    ScreenCycles();
    m_data_chart->SetData(m_samples.data(), n, 3, m_sample_marks.data());
}

// Detects beats only if the settings changed, screens if needed, then averages the groups into the
// table. It selects the first group along the way, so the cycle list and the note follow the new
// result.
void CECGcalculationsdialog::RunAnalysis()
{
    if (!m_display_channel || m_samples.empty())
        return;
    if (m_settings_changed)
        DetectBeats();
    else
        SaveParameterData();
    // After a detection this returns at once, as DetectBeats has screened already. It does work
    // when cycles were ticked or unticked since the last run.
    ScreenCycles();
    if (!m_row_list || m_row_list->IsEmpty())
    {
        // No group: the rows of an earlier run would describe beats no longer found.
        m_results.clear();
        m_row_texts.clear();
        m_group_averages.clear();
        m_row_count = 0;
        UpdateResultsTable();
        m_graph_update_requested = true;
        return;
    }
    m_row_list->SetSelection(0);
    wxCommandEvent none;
    // Setting the selection from code sends no event, so the handler is called directly to fill
    // the cycle list.
    OnRowSelected(none);

    wxBusyCursor busy;
    m_results.clear();
    m_row_texts.clear();
    if (m_groups.m_waveforms.empty())
        return;
    std::vector<ECGWaveFit> fits;
    m_groups.AverageGroups(m_calc_data.m_parameters, m_sample_rate, m_results, m_group_averages, &fits);
    m_row_count = static_cast<int32_t>(m_results.size());
    UpdateResultsTable();
    // Intervals cut short by settings that cannot hold the waves must not pass for
    // the heart's: the status says which setting to change.
    const wxString note = CECGWaveSearch::FitNote(fits, m_calc_data.m_parameters);
    if (m_status_text && !note.empty())
    {
        // The note broken into lines of the status line's width, the lines above it as they were.
        const int width = m_status_text->GetSize().GetWidth();
        wxString lines, line;
        for (const wxString& word : wxSplit(note, ' '))
        {
            // A word that would pass the width starts a new line. The test for an empty line lets
            // a single word wider than the status line stand alone instead of producing blank
            // lines.
            if (!line.empty() && m_status_text->GetTextExtent(line + wxS(" ") + word).GetWidth() > width)
            {
                lines << line << wxS("\n");
                line.clear();
            }
            line << (line.empty() ? wxS("") : wxS(" ")) << word;
        }
        ShowStatusLines(*m_status_text, m_status_text->GetLabel() + wxS("\n") + lines + line);
        // The tooltip holds the note without the added line breaks.
        m_status_text->SetToolTip(note);
    }
    m_graph_update_requested = true;
}

void CECGcalculationsdialog::Recalculate()
{
    // The ECG analysis runs only on "Calculate" (or the recalculation question).
    m_recalc_requested = false;
}

void CECGcalculationsdialog::OnCalculate(wxCommandEvent&)
{
    RunAnalysis();
}

// A question goes to m_ask if one is set and to a message box otherwise. Its answer must use the
// message box's values, since the callers compare it with wxYES.
int CECGcalculationsdialog::Ask(const wxString& message, const wxString& caption, long style)
{
    if (m_ask)
        return m_ask(message, caption, style);
    return wxMessageBox(message, caption, style, this);
}

bool CECGcalculationsdialog::RememberManualChoices()
{
    return Ask(_("Remember manually selected cycles?"), _("Outlier Detection"), wxYES_NO | wxICON_QUESTION) ==
           wxYES;
}

bool CECGcalculationsdialog::ResetArtifactLimits(const wxString& report)
{
    const bool yes = Ask(report, _("Artifact Rejection"), wxYES_NO | wxICON_QUESTION) == wxYES;
    if (yes)
        m_reset_limits = true;
    return yes;
}

// Sorts the cycles into groups and reports the outcome in the status line. It does nothing unless
// m_regroup is set, so callers may call it freely; whoever changes the cycles or their ticks has
// to set the flag.
void CECGcalculationsdialog::ScreenCycles()
{
    if (!m_regroup)
        return;
    if (m_status_text)
        m_status_text->SetLabel(_("Creating Groups"));
    m_regroup = false;
    SaveParameterData();
    std::vector<wxString>& texts = m_calc_data.m_text_parameters;
    // The screening is handed the second and third text, so both must exist.
    if (texts.size() < 3)
        texts.resize(3);
    m_reset_limits = false;
    const auto outcome = m_groups.Screen(m_calc_data.m_parameters, *this, texts[1], texts[2], m_sample_rate,
                                         m_range_start);
    // The limits were widened: the controls show the new ones.
    if (m_reset_limits)
        ArtifactLimitsToControls();
    FormGroups();
    if (m_status_text)
    {
        wxString status = wxString::Format(_("Done: Creating Groups: %d cycles marked as Artifacts"),
                                           m_groups.RealCycleCount() - outcome.accepted);
        // Missed beats must not pass for slow ones, nor a stretch without beats at the
        // start or end of the range for part of it: the user hears of every gap, and
        // of how much of the range they take.
        const int gaps = m_groups.GapCount() + m_groups.EdgeGapCount();
        if (gaps > 0)
            status << wxS("\n")
                   << wxString::Format(wxPLURAL("%d gap without detected beats (%.1f s),",
                                                "%d gaps without detected beats (%.1f s in all),", gaps),
                                       gaps, m_groups.GapSeconds())
                   << wxS("\n") << _("left out of R-R and HRV (see Outliers)");
        ShowStatusLines(*m_status_text, status);
    }
}

void CECGcalculationsdialog::FormGroups()
{
    // The groups themselves were formed by the screening; this fills the group list.
    m_cycle_count = m_groups.CycleCount();
    if (!m_row_list)
        return;
    // Emptied before the test below, because RunAnalysis takes an empty list as the sign that
    // there is no group.
    m_row_list->Clear();
    if (m_cycle_count < 1)
        return;
    for (int g = 0; g < m_groups.GroupCount(); ++g)
    {
        // The text counts from 1 while the item's position is the group index: item 0 reads "1".
        // New groups start ticked, whatever was unticked before.
        m_row_list->Append(wxString::Format(wxS("%d"), g + 1));
        m_row_list->Check(static_cast<unsigned>(g), true);
    }
    UpdateCycleReport();
}

void CECGcalculationsdialog::UpdateCycleReport()
{
    if (m_results_text)
        m_results_text->ChangeValue(m_groups.CycleReport());
}

// Gives 0 when nothing is selected. That group need not exist, so callers ask GroupSpan, which
// says whether there is a span.
int CECGcalculationsdialog::SelectedGroup() const
{
    if (!m_row_list)
        return 0;
    const int g = m_row_list->GetSelection();
    return g < 0 ? 0 : g;
}

// Turns the position in the cycle list into an index over all cycles: if the group starts at cycle
// 40, item 3 is cycle 43. The result is -1 without a selection or when it lies past the group's
// end.
int CECGcalculationsdialog::SelectedCycle() const
{
    int first = 0, end = 0;
    if (!m_cycle_list || !m_groups.GroupSpan(SelectedGroup(), first, end))
        return -1;
    const int i = m_cycle_list->GetSelection();
    if (i < 0 || first + i >= end)
        return -1;
    return first + i;
}

void CECGcalculationsdialog::OnCycleListToggled(wxCommandEvent&)
{
    int first = 0, end = 0;
    if (!m_cycle_list || !m_groups.GroupSpan(SelectedGroup(), first, end))
        return;
    // Copies the ticks of the whole group rather than the one that changed. Items follow the
    // cycles in order from first, as OnRowSelected fills them.
    for (int i = first; i < end; ++i)
    {
        const unsigned item = static_cast<unsigned>(i - first);
        if (item < m_cycle_list->GetCount())
            m_groups.SetChecked(i, m_cycle_list->IsChecked(item));
    }
    UpdateCycleReport();
    // The groups stay as they are for now; the next run screens again with these ticks.
    m_regroup = true;
    m_graph_update_requested = true;
}

void CECGcalculationsdialog::OnRowListCheck(wxCommandEvent& event)
{
    OnRowSelected(event);
    if (!m_row_list)
        return;
    const int i = SelectedGroup();
    // Column 0 of the group's row shows the tick as Yes or No. The row is tested first, since the
    // sheet may have fewer rows than the list.
    if (m_results_sheet && i + m_header_row_count < m_results_sheet->GetRowCount())
        m_results_sheet->SetCellText(i + m_header_row_count, 0,
                                     i < static_cast<int>(m_row_list->GetCount()) &&
                                             m_row_list->IsChecked(static_cast<unsigned>(i))
                                         ? _("Yes")
                                         : _("No"));
    m_table_update_requested = true;
}

// Fills the cycle list from the selected group, takes the group's time span, selects its row in
// the sheet and shows the parameters of its first cycle. RunAnalysis and OnRowListCheck call it
// directly as well.
void CECGcalculationsdialog::OnRowSelected(wxCommandEvent&)
{
    if (!m_cycle_list)
        return;
    const int g = SelectedGroup();
    m_cycle_list->Clear();
    int first = 0, end = 0;
    if (!m_groups.GroupSpan(g, first, end) || first >= end)
        return;
    const auto& cycles = m_groups.m_cycles;
    const auto interval = [](const ECGBeatRecord& c)
    {
        const double bpm = c.m_parameters[ECGBeatRecord::HEART_RATE];
        // Seconds per beat: 75 per minute gives 0.8. A rate of 0 or less gives 0, which avoids the
        // division and adds nothing to the span.
        return bpm > 0.0 ? 60.0 / bpm : 0.0;
    };
    // The span starts one interval before the first beat and ends one after the last: a first beat
    // at 10.0 with a rate of 75 starts it at 9.2. The end is overwritten in each pass, so the last
    // cycle's value remains.
    m_selection_start = cycles[static_cast<size_t>(first)].m_time - interval(cycles[static_cast<size_t>(first)]);
    for (int i = first; i < end; ++i)
    {
        const ECGBeatRecord& c = cycles[static_cast<size_t>(i)];
        m_selection_end = c.m_time + interval(c);
        // The block counts from 1 in the text: beat 5 of block 0 reads "B1:5".
        const int item = m_cycle_list->Append(wxString::Format(wxS("B%d:%d"), c.m_block_number + 1, c.m_beat_number));
        // A status above 0 is shown as a tick; OnCycleListToggled hands ticks back the other way.
        if (c.m_status > 0)
            m_cycle_list->Check(static_cast<unsigned>(item), true);
    }
    // The list has at least one item here, as empty spans returned above.
    m_cycle_list->SetSelection(0);
    const int r = g + m_header_row_count;
    if (m_results_sheet && r < m_results_sheet->GetRowCount())
    {
        m_results_sheet->SelectRow(r, false);
        m_results_sheet->MakeCellVisible(r, 0);
    }
    if (m_artifact_note_text)
        m_artifact_note_text->ChangeValue(FormatCycleParameters(cycles[static_cast<size_t>(first)]) + CycleNote());
    m_graph_update_requested = true;
}

wxString CECGcalculationsdialog::CycleNote()
{
    return _("\nNote:\nRate: Heart Rate\nR-Amplitude: Peak of R minus the baseline\nActivity: Sum of the difference "
             "between adjacent points\nNoise: Sum ofthe square of the distance of each point from the "
             "baseline.\nMinimum: Baseline - Minimum value \nP-Amplitude: Maximum Value after pre-P points to "
             "QRSwidth/2 before R \nT-Amplitude: Maximum Value after R + QRSwidth/2 to Max RT duration \n");
}

wxString CECGcalculationsdialog::FormatCycleParameters(const ECGBeatRecord& c) const
{
    const double* v = c.m_parameters;
    // Values and placeholders are matched by position, so a translation has to keep the eight in
    // this order.
    return wxString::Format(_("Current Cycle Parameters\n Rate = %g \n R Amplitude = %g\n Activity = %g\n Noise = "
                              "%g\n Minimum = %g\n P-Amplitude = %g\n T-Amplitude =%g\n deltaRR =%g\n"),
                            v[ECGBeatRecord::HEART_RATE], v[ECGBeatRecord::R_AMPLITUDE], v[ECGBeatRecord::ACTIVITY],
                            v[ECGBeatRecord::NOISE], v[ECGBeatRecord::MINIMUM], v[ECGBeatRecord::P_AMPLITUDE],
                            v[ECGBeatRecord::T_AMPLITUDE], v[ECGBeatRecord::RR_CHANGE]);
}
