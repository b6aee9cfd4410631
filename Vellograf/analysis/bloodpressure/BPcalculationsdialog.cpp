// The blood-pressure analysis window: construction and binding, the preparation of
// the signals when the channels change, the recalculation at idle time and
// "Calculate" with its report.
#include "analysis/bloodpressure/BPcalculationsdialog.h"
#include "analysis/StatusLineProgress.h"

#include "analysis/AutoMarkProgress.h"
#include "analysis/BPParameters.h"
#include "analysis/LymphContractions.h"
#include "shared/ResultsSheet.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "charts/ChartEvents.h"
#include "charts/AxisPanel.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "shared/DialogScale.h"

#include <wx/checklst.h>
#include <wx/combobox.h>
#include <wx/spinctrl.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace
{
// The "Algorithms" page: how cycles are found and what each parameter means.
const wxString& HelpPage()
{
    // Built on the first call and kept for the life of the program. InitBP stores the address of
    // this string in each dialog, so it must stay static; a local copy would leave m_help_page
    // dangling.
    static const wxString page = wxString::FromUTF8(
        "<html><head><title>BP Algorithms</title></head><body><h2>BP Algorithms</h2>"
        "<p>Upstrokes are found on a slope sum of pressure 1: the rises of the smoothed pressure (or of its "
        "derivative) added over about an upstroke's time. An upstroke starts where the slope sum passes a "
        "threshold of half the median of the last pulses' slope sums, divided by the <i>Cycle Detection "
        "Threshold Sensitivity</i>; the threshold follows the pulses as they grow or shrink, so a flush or a "
        "large artifact hides no pulse after it, and a higher sensitivity finds smaller pulses. A rise soon "
        "after a beat that stays small and below the beat's peak is its dicrotic wave and starts no cycle; any "
        "other rise is a pulse, however small. A cycle runs from the foot of one upstroke (its lowest sample "
        "just before the onset) to the foot of the next, and its rate must lie between the set minimum and "
        "maximum.</p>"
        "<p>Where the pressure holds no pulse to measure, no cycle is made, and the status line says how long "
        "was left out of what: a flush (with the time until the pulses settle back, or go on at another "
        "level), a line without a pulse (at zero, a sensor off), pressures outside the physiological range "
        "(-30 to 300 mmHg) and a calibration square wave.</p>"
        "<p><i>Selection</i> measures between the cursors of the data chart; <i>File</i> reads the file from its "
        "<i>Start</i> for its <i>Duration</i>, whatever the main window shows, and the report and the export's "
        "heading say that run.</p><dl>"
        "<dt>Time</dt><dd>The onset of the cycle's upstroke: where the tangent at the steepest rise meets the "
        "level the rise began from.</dd>"
        "<dt>HR</dt><dd>60 / the time from the onset of the cycle's upstroke to the next (bpm).</dd>"
        "<dt>ES, ED, LVEDP</dt><dd>End systole and end diastole from peaks of the higher derivatives; with "
        "<i>Use ECG for Detecting ED</i>, end diastole is the R wave (the QRS's largest sample) of the beat "
        "before the upstroke. LVEDP at the peak of the second derivative between the minimum and the maximum "
        "of the pressure.</dd>"
        "<dt>ESP, EDP, LVEDP</dt><dd>The pressures at those points.</dd>"
        "<dt>Pmax, Pmin, Pmean</dt><dd>Largest, smallest and mean pressure of the cycle.</dd>"
        "<dt>MAP</dt><dd>1/3 systolic + 2/3 diastolic pressure.</dd>"
        "<dt>dPmax, dPmin</dt><dd>Extremes of the smoothed derivative.</dd>"
        "<dt>CI, RI</dt><dd>Extreme dP/dt divided by the pressure at its index.</dd>"
        "<dt>PH</dt><dd>Pulse height, Pmax - Pmin.</dd><dt>ESP-EDP</dt><dd>Developed pressure.</dd>"
        "<dt>Notch</dt><dd>Pressure at the dicrotic notch (arterial pressure).</dd>"
        "<dt>DURs, DURd, DURc</dt><dd>Systolic and diastolic durations, and the cycle's, from one "
        "upstroke's onset to the next (60 000 / HR).</dd>"
        "<dt>TT Peak, ET</dt><dd>Time to peak and ejection time from end diastole.</dd>"
        "<dt>%Rec</dt><dd>Time for the pressure to recover to the set percentage.</dd>"
        "<dt>TTI</dt><dd>Tension-time index, the area under the pressure during ejection.</dd>"
        "<dt>RT</dt><dd>Relaxation time from the minimum of dP/dt to the set share of it.</dd>"
        "<dt>dPdT A, dPdT B</dt><dd>dP/dt at the two set pressure levels.</dd>"
        "<dt>IVT</dt><dd>Isovolumetric time from LVEDP to the maximum of dP/dt.</dd>"
        "<dt>Tau W, Tau L, Tau G, Tau M</dt><dd>Relaxation time constants: Weiss (P = A e<sup>-t/&tau;</sup>), "
        "logistic (P = A e<sup>-t/&tau;</sup> + B), Glantz (regression of dP/dt against P) and Mirsky "
        "(time for the pressure to fall to half).</dd>"
        "<dt>Mark:</dt><dd>Values read from the marks inside a cycle: \"Baro.P.=\", \"Temp.=\", "
        "\"Temp1=\" to \"Temp12=\" and \"Act1=\" to \"Act12=\".</dd></dl></body></html>");
    return page;
}

// "Analyzing Block: %d" of the walk over the blocks, on the settings pane's status line.
wxDateTime PlusSeconds(const wxDateTime& t, double seconds)
{
    if (!t.IsValid() || !std::isfinite(seconds))
        return t;
    // The whole seconds and the fraction are scaled apart, and anything below a millisecond is
    // dropped. 2.75 s gives 2000 + 750 = 2750 ms; -0.25 s floors to -1 with a fraction of 0.75 and
    // gives -1000 + 750 = -250 ms.
    const double whole = std::floor(seconds);
    const auto ms = static_cast<wxLongLong_t>(whole * 1000.0 + std::floor((seconds - whole) * 1000.0));
    return t + wxTimeSpan::Milliseconds(ms);
}

// The signals prepared over each piece of the range alone and set end to end: no
// smoothing or slope runs over a seam between blocks.
void PrepareBPSignalsPerPiece(CBPSignals& signals, const CRangeSamples& range, int32_t halfWidth, float rate)
{
    // The pass over the whole range gives the derived arrays their full length and is already the
    // final result for a range of one piece. With several pieces its values are overwritten below,
    // because near a seam they mix samples of two blocks.
    signals.Prepare(halfWidth, rate);
    if (range.pieces.size() < 2 || signals.raw[0].size() != range.size())
        return;
    auto slice = [](const CAutoMarkQueue& q, size_t b, size_t e) {
        // A channel that was not read has an empty array and yields an empty part, so the
        // iterators never run past the end.
        return q.size() >= e ? CAutoMarkQueue(q.begin() + b, q.begin() + e) : CAutoMarkQueue();
    };
    auto place = [](const CAutoMarkQueue& part, CAutoMarkQueue& whole, size_t b) {
        for (size_t i = 0; i < part.size() && b + i < whole.size(); ++i)
            whole[b + i] = part[i];
    };
    for (const auto& [b, e] : range.Stretches(0, static_cast<int64_t>(range.size())))
    {
        const auto from = static_cast<size_t>(b), to = static_cast<size_t>(e);
        // Only raw pressures go into the part; the ECG is not sliced and stays in `signals`. With
        // pieces of 1000 and 500 samples, the second pass prepares samples 1000 to 1499 alone and
        // writes them back from index 1000.
        CBPSignals part;
        for (size_t k = 0; k < BP_PRESSURE_CHANNELS; ++k)
            part.raw[k] = slice(signals.raw[k], from, to);
        part.Prepare(halfWidth, rate);
        for (size_t k = 0; k < BP_PRESSURE_CHANNELS; ++k)
        {
            place(part.smoothed[k], signals.smoothed[k], from);
            place(part.slope[k], signals.slope[k], from);
        }
        place(part.second, signals.second, from);
        place(part.third, signals.third, from);
        place(part.fourth, signals.fourth, from);
    }
}

// The signals up to sample `end`: what lies beyond a seam is not there to be read.
CBPSignals BPSignalsBefore(const CBPSignals& signals, size_t end)
{
    // Copies from index 0, so a sample keeps the same index in the shortened signals as in the
    // full ones, and cursors, floor and results need no shift. An array shorter than `end` is
    // copied whole.
    auto cut = [end](const CAutoMarkQueue& q) {
        return CAutoMarkQueue(q.begin(), q.begin() + static_cast<std::ptrdiff_t>(std::min(end, q.size())));
    };
    CBPSignals out;
    for (size_t k = 0; k < BP_PRESSURE_CHANNELS; ++k)
    {
        out.raw[k] = cut(signals.raw[k]);
        out.smoothed[k] = cut(signals.smoothed[k]);
        out.slope[k] = cut(signals.slope[k]);
    }
    out.ecg = cut(signals.ecg);
    out.second = cut(signals.second);
    out.third = cut(signals.third);
    out.fourth = cut(signals.fourth);
    return out;
}
} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(CBPcalculationsdialog, CCalculationsDialogBase);

// The range entries serve the four pressure rows with one handler each, so the four ids from
// ID_PRESSURE_KIND_1 and from ID_PRESSURE_CHANNEL_1 must be consecutive. Choosing a channel here
// goes to OnChannelChosen, which tries to keep the cursors, and not to OnChChanged.
wxBEGIN_EVENT_TABLE(CBPcalculationsdialog, CCalculationsDialogBase)
    EVT_BUTTON(ID_CALCULATE, CBPcalculationsdialog::OnCalculate)
    EVT_COMMAND_RANGE(ID_PRESSURE_KIND_1, ID_PRESSURE_KIND_1 + 3, wxEVT_COMBOBOX,
                      CBPcalculationsdialog::OnPressureKindChanged)
    EVT_COMMAND_RANGE(ID_PRESSURE_CHANNEL_1, ID_PRESSURE_CHANNEL_1 + 3, wxEVT_COMBOBOX,
                      CBPcalculationsdialog::OnChannelChosen)
    EVT_COMBOBOX(ID_ECG_CHANNEL, CBPcalculationsdialog::OnChannelChosen)
    EVT_COMBOBOX(ID_DATA_SOURCE, CBPcalculationsdialog::OnDataSourceChanged)
    EVT_COMBOBOX(ID_REPEAT_MODE, CBPcalculationsdialog::OnRepeatModeChanged)
    EVT_CHECKLISTBOX(ID_SHOW_ON_GRAPH, CBPcalculationsdialog::OnShowOnGraphChanged)
    EVT_COMMAND(ID_XY_GRAPH, wxEVT_CHART_CURSOR_MOVED, CBPcalculationsdialog::OnGraphMarkerMoved)
wxEND_EVENT_TABLE()

CBPcalculationsdialog::CBPcalculationsdialog()
{
    InitBP();
}

CBPcalculationsdialog::CBPcalculationsdialog(wxWindow* parent, wxWindowID id, const wxString& caption,
                                             const wxPoint& pos, const wxSize& size, long style)
{
    InitBP();
    Create(parent, id, caption, pos, size, style);
}

void CBPcalculationsdialog::InitBP()
{
    // Runs from both constructors before Create has made any control, so it may only set members.
    SetParameterTables(static_cast<int32_t>(BPParameterCount), BPParameterShortNames().data(),
                       BPParameterTitles().data(), BPParameterDecimals.data());
    m_units.assign(BPParameterUnits().begin(), BPParameterUnits().end());
    // Groups count from 0, so group 1 is pressure 2: the columns of pressures 2 to 4 start hidden.
    for (size_t i = BPPressureGroupFirst(1); i < BPParameterCount; ++i)
        m_calc_data.m_column_mask.reset(i);
    SetAnalysisNames(_("Blood Pressure"));
    m_help_page = &HelpPage();
    m_show_sync_button = true;
}

bool CBPcalculationsdialog::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                   const wxSize& size, long style)
{
    CCalculationsDialogBase::Create(parent, id, caption, pos, ScaledDialogSize(size), style);
    GetSizer()->SetSizeHints(this);
    MaximizeOnDisplay();
    m_x_axis_panel->EnableScaleMenu(true);
    m_y_axis_panel->EnableScaleMenu(true);
    // Halved after the window has been maximised, since the client width read here must be the
    // final one.
    m_settings_splitter->SetSashPosition(m_settings_splitter->GetClientSize().x / 2);
    return true;
}

bool CBPcalculationsdialog::UpdateDialogWithData(CVgfDocument* document)
{
    UpdateBaseDialogWithData(document, 1);
    // A record the user never narrowed shows the general parameters and pressure 1.
    bool untouched = true;
    // Stays true only if every column from pressure 2 onwards is set; the first cleared one ends
    // the loop and is taken as the user's own choice, which is then left alone.
    for (size_t i = BPPressureGroupFirst(1); i < BPParameterCount && untouched; ++i)
        untouched = m_calc_data.m_column_mask.test(i);
    if (untouched)
    {
        for (size_t i = BPPressureGroupFirst(1); i < BPParameterCount; ++i)
            m_calc_data.m_column_mask.reset(i);
        OnUpdateTableColumns();
    }
    LoadParameterData();
    if (m_results_text)
        m_results_text->Clear();
    // Binding makes the table anew: the rows kept since the last calculation go back in.
    m_table_update_requested = true;
    return true;
}

// ---- channel change

void CBPcalculationsdialog::OnChChanged(wxCommandEvent&)
{
    PrepareChannels();
}

void CBPcalculationsdialog::OnChannelChosen(wxCommandEvent&)
{
    // Another channel of the same display: the stretch the user put the cursors on stays.
    const float first = m_data_chart->m_cursor_pos[0], second = m_data_chart->m_cursor_pos[1];
    // Cursor positions count display points, so they carry over only when the new channel has as
    // many points as before. With 1000 points before and after, cursors at 200 and 800 are put
    // back; with another count, or none before, those set by PrepareChannels stand.
    const int before = m_sample_count;
    PrepareChannels();
    if (before > 0 && m_sample_count == before)
        m_data_chart->SetCursorPositions(first, second);
}

// Rebuilds what depends on the chosen channels: the preview in m_samples at the display's points,
// and m_range with m_signals at the blocks' own rate. The two are indexed differently, so
// ChartSelection and ChartPositionOfRangeIndex convert between them. It ends by moving the cursors
// and asking for a recalculation; callers that keep a selection restore it afterwards.
void CBPcalculationsdialog::PrepareChannels()
{
    if (m_document)
        m_analysis_name = m_document->GetFileName() + wxS("_BP");
    SaveParameterData();
    m_current_channel = m_pressure_channels[0];
    m_signals.Clear();
    if (!m_current_channel)
        return;

    const CDisplaySettings* display = m_document ? &m_document->GetDataModule().GetDisplaySettings() : nullptr;
    if (display)
    {
        // The graph keeps its cycles until they are found again: its axis stays in
        // milliseconds at their rate.
        const double graphRate = m_rate > 0.0f ? m_rate : 1.0;
        // The limits are kept in samples and shown in milliseconds: 500 samples at 250 per second
        // give 500 * 1000 / 250 = 2000. The fallback rate of 1 avoids a division by zero before a
        // range has been read.
        m_x_axis_panel->SetAxis(m_x_axis_panel->GetTitle(), m_graph_xmax * 1000.0 / graphRate,
                                m_graph_xmin * 1000.0 / graphRate, CAxisPanel::AXIS_HORIZONTAL,
                                display->m_grid_x_divisions, false, wxS("%4.2f"), *wxBLACK);
        m_y_axis_panel->SetAxis(m_y_axis_panel->GetTitle(), m_y_max, m_y_min, CAxisPanel::AXIS_VERTICAL,
                                display->m_grid_y_divisions, false, wxS("%4.2f"), *wxBLACK);
    }
    m_channel_ymax = m_current_channel->GetYMax();
    m_channel_ymin = m_current_channel->GetYMin();
    const CDisplayState& state = DisplayState();
    const int32_t N = std::max(state.m_num_data_points, 0);
    const float R = state.m_sampling_rate;
    m_sample_count = N;
    // Blocks of N values one after another: the pressure is written from index 0 and the slope
    // from index N; the third block keeps its zeros here.
    m_samples.assign(static_cast<size_t>(3) * static_cast<size_t>(N), 0.0f);
    m_sample_marks.assign(static_cast<size_t>(N), 0.0f);
    m_derivative_max = 0.0f;
    m_derivative_min = 0.0f;

    // The chart previews the display's samples (the pressure above, its slope below);
    // the analysis reads the blocks' own.
    CBPSignals preview;
    preview.raw[0].reserve(static_cast<size_t>(N));
    for (int32_t i = 0; i < N; ++i)
    {
        preview.raw[0].push_back(static_cast<float>(m_current_channel->GetDisplayValue(i)));
        // Moves a normalized value of 0 to 0.5 and of 1 to 1.0, which puts the pressure in the
        // upper half of the chart.
        m_samples[static_cast<size_t>(i)] = 0.5f + 0.5f * m_current_channel->GetNormalizedValue(i);
    }
    const int32_t h = m_smoothing_spin ? m_smoothing_spin->GetValue() : 0;
    preview.Prepare(h, R);
    const auto [slopeMax, slopeMin] = ExtremesIn(preview.slope[0], 0, N);
    // Twice the spread, so the slope fills 0 to 0.5 under the pressure. With a maximum of 30 and a
    // minimum of -10 the range is 80: the maximum maps to 40 / 80 = 0.5 and the minimum to 0. A
    // constant slope has no spread and is drawn at 0 without dividing.
    const double range = 2.0 * (static_cast<double>(slopeMax) - slopeMin);
    const CAutoMarkQueue& slope = preview.slope[0];
    for (int32_t i = 0; i < N && static_cast<size_t>(i) < slope.size(); ++i)
        m_samples[static_cast<size_t>(N + i)] =
            range > 0.0 ? static_cast<float>((slope[static_cast<size_t>(i)] - slopeMin) / range) : 0.0f;

    // The error is kept because nothing is reported here: CalculateSelection turns it into the
    // status text when pressure 1 has no samples.
    m_range_error = ReadChartRange(m_calc_data.m_channels[0], N, m_range);
    m_rate = m_range.empty() ? R : static_cast<float>(m_range.rate);
    m_signals.raw[0] = m_range.values;
    // The other channels are read beside pressure 1, sample for sample, or not at all.
    auto readBeside = [&](int32_t channel, CAutoMarkQueue& into) {
        // A channel that fails to read or differs in length stays empty, since one sample index
        // has to mean the same moment in every channel.
        CRangeSamples other;
        if (ReadChartRange(channel, N, other) == 0 && other.size() == m_range.size())
            into = std::move(other.values);
    };
    for (size_t k = 1; k < 4; ++k)
        if (m_pressure_channels[k] && k < m_calc_data.m_channels.size())
            readBeside(m_calc_data.m_channels[k], m_signals.raw[k]);
    if (m_ecg_channel && m_calc_data.m_channels.size() > EcgChannel)
        readBeside(m_calc_data.m_channels[EcgChannel], m_signals.ecg);
    PrepareBPSignalsPerPiece(m_signals, m_range, h, m_rate);
    // The quick slope the thresholds start from, over the analysed samples.
    m_quick_slope = m_range.PerPiece(m_signals.raw[0], [&](const CAutoMarkQueue& part) {
        return LymphContractionDerivative(part, m_rate, 0).raw;
    });
    std::tie(m_derivative_max, m_derivative_min) = ExtremesIn(m_quick_slope, 0, static_cast<int32_t>(m_quick_slope.size()));

    if (m_autoscale_y)
    {
        m_y_max = m_channel_ymax;
        m_y_min = m_channel_ymin;
    }
    m_data_chart->SetCursorMode(2, 0, 1, false);
    m_data_chart->SetData(m_samples.data(), N, 2, m_sample_marks.data());
    PlaceDataCursors(state, N);
    m_recalc_requested = true;
}

void CBPcalculationsdialog::GetChartCursors(int32_t& first, int32_t& second) const
{
    first = static_cast<int32_t>(m_data_chart->m_cursor_pos[0]);
    second = static_cast<int32_t>(m_data_chart->m_cursor_pos[1]);
}

void CBPcalculationsdialog::SaveAndPrepareIfSmoothingChanged()
{
    // Read before SaveParameterData overwrites it with the control's value. The derived signals
    // depend on the half-width, so only a change of it makes the preparation run again.
    const auto before = static_cast<int32_t>(m_calc_data.GetParameter(SmoothingHalfWidth));
    SaveParameterData();
    if (m_calc_data.GetParameter(SmoothingHalfWidth) == before)
        return;
    // PrepareChannels moves the cursors, so their positions are taken first and put back: a new
    // smoothing must not alter the selection.
    const float first = m_data_chart->m_cursor_pos[0], second = m_data_chart->m_cursor_pos[1];
    PrepareChannels();
    m_data_chart->SetCursorPositions(first, second);
}

// ---- recalculation

void CBPcalculationsdialog::Recalculate()
{
    m_recalc_requested = false;
    SaveAndPrepareIfSmoothingChanged();
    // A run over the file starts only from the Calculate button; with DataSource other than 0 its
    // results are left as they are here.
    if (m_calc_data.GetParameter(DataSource) == 0.0)
        CalculateSelection();
}

void CBPcalculationsdialog::OnCalculate(wxCommandEvent&)
{
    wxBusyCursor busy;
    m_recalc_requested = false;
    SaveAndPrepareIfSmoothingChanged();
    // Done once per request: the flag is cleared below, so columns the user shows later are not
    // hidden by the next run. Pressure 1 is not tested; a missing pressure 3 (k = 2) clears the
    // BPPressureGroupSize columns from BPPressureGroupFirst(2).
    if (m_adjust_columns)
    {
        for (size_t k = 1; k < 4; ++k)
            if (!m_pressure_channels[k])
                for (size_t j = 0; j < BPPressureGroupSize; ++j)
                    m_calc_data.m_column_mask.reset(BPPressureGroupFirst(k) + j);
        OnUpdateTableColumns();
    }
    m_adjust_columns = false;
    m_cycle_waveforms.clear();
    if (m_calc_data.GetParameter(DataSource) != 0.0)
    {
        CalculateAllBlocks();
        m_calc_data.m_column_mask.set(COfflineCalcData::TIME_DISPLAY_MODE_BIT);
        m_time_format = 1;
    }
    else
    {
        CalculateSelection();
        m_calc_data.m_column_mask.reset(COfflineCalcData::TIME_DISPLAY_MODE_BIT);
        m_time_format = 0;
    }
    // Built last, because it prints the start time and duration that the calculation has just
    // stored.
    if (m_results_text)
        m_results_text->SetValue(BuildReport());
}

wxString CBPcalculationsdialog::BuildReport() const
{
    wxString text = _("Channels") + wxS(" :\n");
    for (size_t k = 0; k < 4; ++k)
    {
        text += wxString::Format(_("Pressure") + wxS(" %d: \t"), static_cast<int>(k + 1));
        const int32_t number = k < m_calc_data.m_channels.size() ? m_calc_data.m_channels[k] : -1;
        if (number < 0 || number > 255 || !m_pressure_channels[k])
            text += _("Not Selected\n");
        else
            text += m_pressure_channels[k]->GetTitle() + wxS("\n");
    }
    const wxString format = wxS("%Y-%m-%d    %H:%M:%S.%l\n");
    auto when = [&](const wxDateTime& t) { return t.IsValid() ? t.Format(format) : wxString(wxS("-\n")); };
    if (m_calc_data.GetParameter(DataSource) != 0.0)
    {
        // A run over the file: its own stretches, not the cursors of an earlier selection.
        const wxString sec = wxS("\t") + _("sec") + wxS("\n");
        text += _("File") + wxS(" ") + _("Start") + wxString::Format(wxS(":\t%g"), m_calc_data.GetParameter(FileStart)) +
                sec;
        text += _("File") + wxS(" ") + _("Duration") +
                wxString::Format(wxS(":\t%g"), m_calc_data.GetParameter(FileDuration)) + sec;
        if (m_calc_data.GetParameter(RepeatMode) != 0.0)
            text += _("Repeat Every") + wxString::Format(wxS(":\t%g"), m_calc_data.GetParameter(RepeatInterval)) + sec;
        else
            text += _("Repeat Every Block") + wxS("\n");
        text += _("Recording") + wxS(" ") + _("Start") + wxS(":\t") + when(m_range_start_datetime);
        text += _("Time") + wxS(":\t") + TimeColumnBase() + wxS("\n");
        return text;
    }
    const wxDateTime stop = PlusSeconds(m_range_start_datetime, m_range_duration);
    text += _("Selection") + wxS(" ") + _("Start") + wxS(":\t") + when(m_range_start_datetime);
    text += _("Selection") + wxS(" ") + _("Duration") + wxString::Format(wxS(":\t%g\t"), m_range_duration) +
            _("sec") + wxS("\n");
    text += _("Selection") + wxS(" ") + _("Stop") + wxS(": ") + when(stop);
    return text;
}

void CBPcalculationsdialog::FillRowList(int count)
{
    // Rows are numbered from 1, all checked, with the first selected; a count of 0 empties the
    // list. The numbering follows the order of m_results, so row 1 stands for index 0.
    if (!m_row_list)
        return;
    wxArrayString items;
    items.reserve(static_cast<size_t>(count));
    for (int j = 0; j < count; ++j)
        items.Add(wxString::Format(wxS("%d"), j + 1));
    m_row_list->Freeze();
    m_row_list->Set(items);
    for (int j = 0; j < count; ++j)
        m_row_list->Check(static_cast<unsigned>(j));
    if (count > 0)
        m_row_list->SetSelection(0);
    m_row_list->Thaw();
}

// ---- cycle calculation

void CBPcalculationsdialog::CalculateSelection()
{
    if (!m_pressure_channels[0] || m_samples.empty())
        return;
    if (m_signals.raw[0].empty())
    {
        ShowStatusLine(m_status_text, RangeErrorText(m_range_error));
        return;
    }
    CBPSelection selection;
    // From here on positions are indexes into m_range, no longer the cursors' display points;
    // chartPoint below turns them back for the marks.
    const auto [first, last] = ChartSelection(m_range);
    selection.cursor1 = first;
    selection.cursor2 = last;
    selection.rate = m_rate;
    selection.display_length = static_cast<int32_t>(m_signals.raw[0].size());
    // The check box wins when it exists; without it the last stored value is used. The choice is
    // written back so that it outlives this call.
    selection.use_derivative = m_use_derivative_check ? m_use_derivative_check->GetValue() : m_use_derivative;
    m_use_derivative = selection.use_derivative;
    selection.cycle_lead = m_cycle_lead;
    selection.range = BPPhysiologicalRange(m_pressure_channels[0]->GetUnitsText());
    CMarkList* marks = m_document ? &m_document->GetMarkList() : nullptr;
    // The marks count display points.
    auto chartPoint = [this](int32_t index) {
        return static_cast<int32_t>(std::lround(ChartPositionOfRangeIndex(m_range, index)));
    };
    // Set only when there are marks. Start and end come as range indexes and are converted, since
    // comparing them with marks directly would go wrong wherever the two rates differ.
    if (marks && !marks->empty())
        selection.label_of = [marks, chartPoint](int32_t a, int32_t e) {
            wxString label;
            for (const CMark& mark : *marks)
                mark.AppendLabelIfInRange(chartPoint(a), chartPoint(e), label, wxString());
            return label;
        };

    const double R = selection.rate > 0.0f ? selection.rate : 1.0;
    m_range_start_datetime = RecordedDateTimeOf(m_range, first);
    // With a selection from 500 to 2500 at 250 samples per second, (2500 - 500) / 250 = 8 s.
    m_range_duration = (last - first) / R;

    // Each block's part of the selection is analysed alone, with nothing beyond its
    // block to read; a cycle that would begin in the block before is not counted.
    CBPCycleResults all;
    CBPLeftOut leftOut;
    for (const auto& [a, b] : m_range.Stretches(first, last))
    {
        const auto [floor, ceiling] = m_range.PieceSpan(a);
        // True when samples of a later block follow. CalculateBPCycles then gets a copy that ends
        // at the ceiling, so it cannot read across the seam; the last block needs no copy. For
        // blocks of 1000 and 500 samples the first is walled (1000 < 1500), the second is not
        // (1500 < 1500 fails).
        const bool walled = static_cast<size_t>(ceiling) < m_signals.raw[0].size();
        const CBPSignals before = walled ? BPSignalsBefore(m_signals, static_cast<size_t>(ceiling)) : CBPSignals();
        CBPSelection part = selection;
        part.cursor1 = a;
        part.cursor2 = b;
        part.display_length = walled ? ceiling : selection.display_length;
        part.floor = floor;
        CBPCycleResults found;
        const bool any = CalculateBPCycles(m_calc_data, walled ? before : m_signals, part, found);
        // Overwritten on each pass, so the thresholds kept at the end are those of the last
        // stretch, with or without cycles.
        all.upper = found.upper;
        all.lower = found.lower;
        // Added before the test for cycles, so what was left out of a stretch without any still
        // reaches the status line.
        leftOut.Add(found.artifacts, m_rate);
        if (!any)
            continue;
        for (size_t j = 0; j < found.rows.size(); ++j)
        {
            // rows[j][1] times the rate is the cycle's start as a sample index. With a floor of
            // 1000 at 250 per second, a start at 3.996 s is sample 999, below 999.5, and is
            // dropped; 4.000 s is 1000 and stays. The half sample absorbs rounding. The first
            // block has floor 0 and skips the test.
            if (floor > 0 && found.rows[j].size() > 1 && found.rows[j][1] * selection.rate < floor - 0.5)
                continue;
            all.rows.push_back(std::move(found.rows[j]));
            // Every kept row gets a label and a waveform, empty where none was found, so one index
            // means the same cycle in all three lists.
            all.labels.push_back(j < found.labels.size() ? found.labels[j] : wxString());
            all.waveforms.push_back(j < found.waveforms.size() ? std::move(found.waveforms[j]) : CAutoMarkQueue());
        }
        all.graph_length = std::max(all.graph_length, found.graph_length);
    }
    all.cycle_count = static_cast<int32_t>(all.rows.size());
    m_upper_threshold = all.upper;
    m_lower_threshold = all.lower;
    // What was left out is said beside the count, so that a flush or a line without a
    // pulse never hides cycles unsaid.
    auto withLeftOut = [said = leftOut.Text(selection.range.checks)](const wxString& text) {
        return said.empty() ? text : text + wxS("; ") + said;
    };
    if (all.rows.empty())
    {
        ClearResults(withLeftOut(_("No complete cycle between the cursors")));
        return;
    }
    m_cycles = std::move(all);
    ShowStatusLine(m_status_text, withLeftOut(wxString::Format(wxPLURAL("%d cycle between the cursors",
                                                                          "%d cycles between the cursors",
                                                                          m_cycles.cycle_count),
                                                                 m_cycles.cycle_count)));

    const int count = m_cycles.cycle_count;
    // Each swap leaves the previous results in m_cycles, so from here the current rows, labels and
    // waveforms are to be read from the dialog's own members; the count was taken from
    // cycle_count.
    m_results.swap(m_cycles.rows);
    PlaceRowTimesOnRecording(m_range);
    m_row_texts.swap(m_cycles.labels);
    m_cycle_waveforms.swap(m_cycles.waveforms);
    m_graph_length = m_cycles.graph_length;
    m_row_count = count;
    FillRowList(count);
    std::fill(m_sample_marks.begin(), m_sample_marks.end(), 0.0f);
    for (const std::vector<double>& row : m_results)
    {
        // Element 143 is a range index, converted to the display point to mark. A negative index
        // marks nothing, and a point outside the shown samples is skipped so the write stays in
        // the array.
        const double peak = std::round(ChartPositionOfRangeIndex(m_range, row[143]));
        if (row[143] >= 0 && peak >= 0 && peak < m_sample_count)
            m_sample_marks[static_cast<size_t>(peak)] = 1.0f;
    }
    m_data_chart->SetData(m_samples.data(), m_sample_count, 2, m_sample_marks.data());
    m_graph_update_requested = true;
}

void CBPcalculationsdialog::CalculateAllBlocks()
{
    if (!m_document)
        return;
    // Each stretch must hold whole cycles: a duration of 0 s holds none.
    if (!(m_calc_data.GetParameter(FileDuration) > 0.0))
    {
        ClearResults(_("Duration 0 s: give each stretch to analyse a duration of some cycles"));
        return;
    }
    CDataModule& module = m_document->GetDataModule();
    double longest = 0.0;
    for (const COnlineBlock& block : module.GetBlockList())
        longest = std::max(longest, block.GetDurationSeconds());
    const double start = m_calc_data.GetParameter(FileStart);
    // A start equal to the longest block leaves nothing to read and is refused too. With blocks of
    // 30 and 120 s, 60 s passes, as the longer one still reaches it, and 120 s does not. Without
    // blocks the longest is 0, so a start of 0 is refused.
    if (start >= longest)
    {
        ClearResults(wxString::Format(_("Start %g s lies beyond the end of every block (the longest %g s)"), start,
                                      longest));
        return;
    }
    // Emptied before the call below, which is handed these same lists, so rows of an earlier
    // selection cannot mix with the file's.
    m_results.clear();
    m_row_texts.clear();
    m_cycle_waveforms.clear();
    CStatusLineProgress status(m_status_text);
    CBPLeftOut leftOut;
    const CPressureRange range =
        m_pressure_channels[0] ? BPPhysiologicalRange(m_pressure_channels[0]->GetUnitsText()) : CPressureRange();
    module.AnalyzeBlocksCardiac(m_calc_data, m_cycle_waveforms, m_results, m_row_texts, &status, &range, &leftOut);
    const wxString said = leftOut.Text(range.checks);
    auto withLeftOut = [&said](const wxString& text) { return said.empty() ? text : text + wxS("; ") + said; };
    m_range_start_datetime = module.GetStartTime();
    const int count = static_cast<int>(m_results.size());
    if (count == 0)
    {
        ClearResults(withLeftOut(wxString::Format(_("Completed Analysis: no complete cycle in %g s from %g s of a block"),
                                                  m_calc_data.GetParameter(FileDuration),
                                                  m_calc_data.GetParameter(FileStart))));
        return;
    }
    ShowStatusLine(m_status_text, said.empty() ? _("Completed Analysis.") : _("Completed Analysis. ") + said);
    m_row_count = count;
    // The averaged cycles are as long as their windows, at least the cycle duration.
    m_graph_length = static_cast<int32_t>(m_rate * m_calc_data.GetParameter(CycleDuration) / 1000.0);
    // At 250 samples per second and a CycleDuration of 800 ms the start value is 200; a trace of
    // 230 samples raises it to 230, so the graph holds the longest trace. The clamp keeps a huge
    // size from overflowing the 32-bit length.
    for (const CAutoMarkQueue& trace : m_cycle_waveforms)
        m_graph_length = std::max(m_graph_length, static_cast<int32_t>(std::min<size_t>(trace.size(), INT32_MAX)));
    FillRowList(count);
    UpdateResultsTable();
    m_graph_update_requested = true;
}

void CBPcalculationsdialog::ClearResults(const wxString& why)
{
    // The result lists and the row count are emptied together before the list and table are
    // refreshed, so neither draws a row whose data is gone.
    m_results.clear();
    m_row_texts.clear();
    m_cycle_waveforms.clear();
    m_row_count = 0;
    FillRowList(0);
    UpdateResultsTable();
    m_average_curve.clear();
    m_selected_cycle_curve.clear();
    m_landmark_markers.clear();
    SetGraphSeries();
    // Marks on the data chart come from selection runs, so a file run leaves them alone;
    // m_sample_marks is empty until channels have been prepared.
    if (m_calc_data.GetParameter(DataSource) == 0.0 && !m_sample_marks.empty())
    {
        std::fill(m_sample_marks.begin(), m_sample_marks.end(), 0.0f);
        m_data_chart->SetData(m_samples.data(), m_sample_count, 2, m_sample_marks.data());
    }
    ShowStatusLine(m_status_text, why);
}
