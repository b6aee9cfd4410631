// The pressure-volume loop analysis window: construction and binding, the copy of
// the block's samples when the channels change, the recalculation at idle time, the
// units of the columns and the small handlers.
#include "analysis/pvloop/PVLoopCalcDialog.h"
#include "analysis/LymphContractions.h"

#include "analysis/AnalysisDialogRegistry.h"
#include "shared/ResultsSheet.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "charts/AxisPanel.h"
#include "charts/ChartEvents.h"
#include "charts/XYDataChart.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "shared/DialogScale.h"

#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/combobox.h>
#include <wx/spinctrl.h>
#include <wx/splitter.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>

namespace PVLoopCalcDialogMain
{
// The "Algorithms" page.
const wxString& PvHelpPage()
{
    // Built once on the first call; the string lives as long as the program, which lets InitPV
    // keep its address in m_help_page. The factor in the text follows from 1 mmHg = 133.3 Pa and 1
    // uL = 1e-9 m3: the product is 1.333e-7 J, or 0.000133 mJ.
    static const wxString page = wxString::FromUTF8(
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">"
        "<html><head><meta http-equiv=\"content-type\" content=\"text/html; charset=ISO-8859-1\">"
        "<title>PVLoop Algorithms</title></head><body><h2>PVLoop Algorithms</h2>"
        "<p><i>Cycles are found by threshold crossing on the pressure channel. Within each cycle pressure and "
        "volume are normalised and the ratio pv_ratio = p_normalized / v_normalized is formed. Energy and power "
        "are given in SI units: 0.000133 turns mmHg x uL into mJ (mmHg x uL/s into mW), mmHg x mL into J and "
        "mmHg x L into kJ; the volumes are read in the volume channel's own unit.</i></p>"
        "<table border=\"1\" width=\"100%\">"
        "<tr><td>ES, ED</td><td>the locations of the maximum and the minimum of pv_ratio (es_index, "
        "ed_index)</td></tr>"
        "<tr><td>HR</td><td>60 / cycle period</td></tr>"
        "<tr><td>ESP, EDP</td><td>pressure at es_index and ed_index</td></tr>"
        "<tr><td>Pmax, Pmin</td><td>largest and smallest pressure of the cycle</td></tr>"
        "<tr><td>dPmax, dPmin</td><td>extremes of the smoothed pressure derivative of the cycle</td></tr>"
        "<tr><td>Vmax, Vmin</td><td>largest and smallest volume of the cycle</td></tr>"
        "<tr><td>ESV, EDV</td><td>volume at es_index and ed_index</td></tr>"
        "<tr><td>SV</td><td>|ESV - EDV|</td></tr><tr><td>CO</td><td>SV x HR</td></tr>"
        "<tr><td>EF</td><td>100 x SV / EDV</td></tr><tr><td>SW</td><td>area of the PV loop</td></tr>"
        "<tr><td>MaxPwr</td><td>largest pressure x smoothed volume derivative in the cycle</td></tr>"
        "<tr><td>PlPwr</td><td>MaxPwr / EDV<sup>2</sup></td></tr><tr><td>EA</td><td>ESP / SV</td></tr>"
        "<tr><td>PVA</td><td>pressure-volume area: between the ESPVR, the ejection path and the EDPVR</td></tr>"
        "<tr><td>PE</td><td>potential energy, PVA - SW</td></tr><tr><td>Efficiency</td><td>SW / PVA</td></tr>"
        "<tr><td>Tau Weiss</td><td>P(t) = A exp(-t/Tau)</td></tr>"
        "<tr><td>Tau Logistic</td><td>P(t) = A exp(-t/Tau) + B</td></tr>"
        "<tr><td>Tau Glantz</td><td>regression of dP/dt against pressure</td></tr>"
        "<tr><td>Tau Mirsky</td><td>time (ms) for the pressure to fall to half its value at ESP</td></tr>"
        "<tr><td>ESPVR</td><td>slope of the linear fit, or sqrt(b*b - 4*a*c) of the quadratic fit "
        "Pes = a*Ves*Ves + b*Ves + c</td></tr>"
        "<tr><td>EDPVR fit</td><td>a*exp(b*V), or a*exp(b*V) + c (Burkhoff, Mirsky and Suga, 2005)</td></tr>"
        "<tr><td>Beta</td><td>chamber stiffness dP/dV, the rate of the EDPVR</td></tr>"
        "<tr><td>BetaW</td><td>dimensionless chamber stiffness index = chamber stiffness x ventricular wall "
        "volume</td></tr>"
        "<tr><td>E(t)</td><td>time-varying elastance: the ED points of all loops aligned, the slope computed "
        "at every point after them, the largest reported as Emax</td></tr>"
        "</table></body></html>");
    return page;
}

} // namespace PVLoopCalcDialogMain
using namespace PVLoopCalcDialogMain;

void RegisterPVLoopCalculationsDialog(CAnalysisDialogRegistry& registry)
{
    // The same constant is passed to UpdateBaseDialogWithData, so the registered kind and the kind
    // of the loaded data cannot drift apart.
    registry.Register<CPVLoopCalculationsDialog>(CPVLoopCalculationsDialog::ANALYSIS_KIND);
}

wxIMPLEMENT_DYNAMIC_CLASS(CPVLoopCalculationsDialog, CCalculationsDialogBase);

// A new end-systole algorithm goes to the base's cursor handler, as if a cursor had moved. The
// spin controls are bound with EVT_COMMAND because their handlers take a wxCommandEvent. The graph
// menu range runs from 10055 to 10055 + 7 - 1 = 10061, directly below ID_EXPORT_ELASTANCE at
// 10062, so one more graph needs the ids after it moved.
wxBEGIN_EVENT_TABLE(CPVLoopCalculationsDialog, CCalculationsDialogBase)
    EVT_COMBOBOX(ID_PRESSURE_UNITS, CPVLoopCalculationsDialog::OnUnitsChanged)
    EVT_COMBOBOX(ID_VOLUME_UNITS, CPVLoopCalculationsDialog::OnUnitsChanged)
    EVT_CHECKLISTBOX(ID_SHOW_ON_GRAPH, CPVLoopCalculationsDialog::OnShowListChanged)
    EVT_COMMAND(ID_SENSITIVITY, wxEVT_SPINCTRL, CPVLoopCalculationsDialog::OnSpinChanged)
    EVT_COMMAND(ID_ED_OFFSET, wxEVT_SPINCTRL, CPVLoopCalculationsDialog::OnSpinChanged)
    EVT_COMMAND(ID_TAU_FIT_UPTO, wxEVT_SPINCTRL, CPVLoopCalculationsDialog::OnSpinChanged)
    EVT_COMMAND(ID_ES_OFFSET, wxEVT_SPINCTRL, CPVLoopCalculationsDialog::OnSpinChanged)
    EVT_COMBOBOX(ID_PRESSURE_CHANNEL, CPVLoopCalculationsDialog::OnChChanged)
    EVT_COMBOBOX(ID_VOLUME_CHANNEL, CPVLoopCalculationsDialog::OnChChanged)
    EVT_COMBOBOX(ID_ECG_CHANNEL, CPVLoopCalculationsDialog::OnChChanged)
    EVT_CHECKBOX(ID_USE_ECG, CPVLoopCalculationsDialog::OnChChanged)
    EVT_COMBOBOX(ID_ES_ALGORITHM, CCalculationsDialogBase::OnCursorsMoved)
    EVT_COMBOBOX(ID_ESPVR_FIT, CPVLoopCalculationsDialog::OnFitTypeChanged)
    EVT_COMBOBOX(ID_EDPVR_FIT, CPVLoopCalculationsDialog::OnFitTypeChanged)
    EVT_COMBOBOX(ID_PRSW_BY, CPVLoopCalculationsDialog::OnPrswByChanged)
    EVT_COMBOBOX(ID_P0V0_SOURCE, CPVLoopCalculationsDialog::OnP0V0SourceChanged)
    EVT_BUTTON(ID_LOAD_OCCLUSION, CPVLoopCalculationsDialog::OnLoadOcclusionData)
    EVT_BUTTON(ID_SAVE_OCCLUSION, CPVLoopCalculationsDialog::OnSaveOcclusionData)
    EVT_MENU(ID_EXPORT_ELASTANCE, CPVLoopCalculationsDialog::OnExportElastance)
    EVT_MENU(ID_EXPORT_AVERAGE_LOOP, CPVLoopCalculationsDialog::OnExportAverageLoop)
    EVT_MENU(ID_EXPORT_SELECTED_LOOPS, CPVLoopCalculationsDialog::OnExportSelectedLoops)
    EVT_MENU_RANGE(ID_SHOW_GRAPH_FIRST, ID_SHOW_GRAPH_FIRST + static_cast<int>(GRAPH_COUNT) - 1, CPVLoopCalculationsDialog::OnShowGraph)
    EVT_COMMAND(ID_XY_GRAPH, wxEVT_CHART_DOUBLE_CLICK, CPVLoopCalculationsDialog::OnLoopDoubleClicked)
wxEND_EVENT_TABLE()

CPVLoopCalculationsDialog::CPVLoopCalculationsDialog()
{
    // Used for creation by class name: the members are ready, but there is no window until Create
    // is called.
    InitPV();
}

CPVLoopCalculationsDialog::CPVLoopCalculationsDialog(wxWindow* parent, wxWindowID id, const wxString& caption,
                                                     const wxPoint& pos, const wxSize& size, long style)
{
    // Must come before Create, which fills the colour sheet from the colours set here.
    InitPV();
    Create(parent, id, caption, pos, ScaledDialogSize(size), style);
}

CPVLoopCalculationsDialog::~CPVLoopCalculationsDialog()
{
    // Each constructor runs InitPV, which initialises both expressions, so there is something
    // valid to free even if no window was created.
    ExprParserFree(&m_espvr_expr);
    ExprParserFree(&m_edpvr_expr);
}

void CPVLoopCalculationsDialog::InitPV()
{
    // Fills the tables the base reads through pointers, and the defaults that hold until a
    // document is loaded. It touches no control, so it can run before the window exists.
    m_parameter_count = static_cast<int32_t>(PVLoopParameterCount);
    for (size_t i = 0; i < PVLoopParameterCount; ++i)
    {
        const wxString& name = PVLoopParameterShortNames()[i];
        // The first column's short name is kept as it stands; the others are translated.
        m_column_names[i] = i == 0 ? name : wxGetTranslation(name);
        m_title_names[i] = wxGetTranslation(PVLoopAnalysisColumns()[i]);
    }
    // The base gets pointers into this object's own arrays, so the arrays must live and stay in
    // place as long as the base uses them.
    m_column_labels = m_column_names.data();
    m_parameter_titles = m_title_names.data();
    m_parameter_decimals = PVLoopParameterDecimals.data();
    const auto units = PVLoopParameterUnits(PV_VOLUME_MICROLITRES);
    m_units.assign(units.begin(), units.end());
    SetAnalysisNames(_("PVLoop"));
    m_help_page = &PvHelpPage();
    m_time_format = 0;
    // A Tau that could not be fitted is -1: a blank cell.
    for (size_t i = 23; i <= 26; ++i)
        m_blank_if_minus_one.set(i);
    // Two flags per graph, X at 2 * graph and Y at 2 * graph + 1. Twelve flags therefore cover
    // graphs 0 to 5, and GRAPH_MARKERS has none.
    m_autoscale.fill(true);
    m_current_graph = GRAPH_LOOPS;
    m_et_points = 100;
    // Initialise first, then compile. The text "V" gives each relation a valid expression, the
    // volume itself, before a fit has supplied a real one.
    ExprParserInit(&m_espvr_expr);
    ExprParserInit(&m_edpvr_expr);
    Compile(m_espvr_expr, wxS("V"));
    Compile(m_edpvr_expr, wxS("V"));
    // In the order of SeriesColour, whose values index the rows; a new series needs an entry in
    // both.
    m_colour_sheet_colours = {wxColour(255, 0, 0),   wxColour(0, 255, 0),     wxColour(0, 0, 255),
                              wxColour(0, 0, 0),     wxColour(192, 192, 192), wxColour(0, 0, 255)};
}

bool CPVLoopCalculationsDialog::Create(wxWindow* parent, wxWindowID id, const wxString& caption,
                                       const wxPoint& pos, const wxSize& size, long style)
{
    // Keeps command events of the controls from travelling on to the parent window.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_BLOCK_EVENTS);
    CCalculationsDialogBase::Create(parent, id, caption, pos, size, style);
    // Needs the sizer, so it follows the base's Create. It also shrinks or grows the window to fit
    // its contents, which is why maximising comes after it, and halving the splitter after that,
    // when the final width is known.
    GetSizer()->SetSizeHints(this);
    MaximizeOnDisplay();
    m_x_axis_panel->EnableScaleMenu(true);
    m_y_axis_panel->EnableScaleMenu(true);
    m_settings_splitter->SetSashPosition(m_settings_splitter->GetClientSize().x / 2);
    FillColourSheet();
    SaveParameterData();
    return true;
}

void CPVLoopCalculationsDialog::Compile(ExprParser& parser, const wxString& text)
{
    // The expression is given one variable, named by the letter V.
    ExprParserCompile(&parser, text.wc_str(), 1, 'V');
}

bool CPVLoopCalculationsDialog::UpdateDialogWithData(CVgfDocument* document)
{
    // The base takes the document before the parameters are loaded into the controls. The text is
    // cleared last, so that results of an earlier document do not stay on view.
    UpdateBaseDialogWithData(document, ANALYSIS_KIND);
    LoadParameterData();
    if (m_results_text)
        m_results_text->Clear();
    return true;
}

// ---- channels

void CPVLoopCalculationsDialog::OnChChanged(wxCommandEvent&)
{
    std::vector<int32_t>& channels = m_calc_data.m_channels;
    // Slot 0 holds the pressure, 1 the volume and 3 the ECG. The list is only ever lengthened: 3
    // entries become 5, while 7 stay 7, and the slots not used here keep their values.
    channels.resize(std::max<size_t>(channels.size(), 5), 0);
    auto display = [this](int32_t n) -> CDisplayChannel* {
        // Turns a mapped index into a display channel, or null without a document, for a negative
        // index or for NO_CHANNEL. A missing pressure or volume is stored as 1000 but a missing
        // ECG as -1, and both end up as null here.
        return m_document && n >= 0 && n != NO_CHANNEL ? m_document->FindDsplChannelByMappedIndex(n) : nullptr;
    };
    channels[0] = ChosenChannel(m_pressure_ch_combo, NO_CHANNEL);
    m_pressure_ch = display(channels[0]);
    channels[1] = ChosenChannel(m_volume_ch_combo, NO_CHANNEL);
    m_volume_ch = display(channels[1]);
    // A volume channel that names its unit is read in it: the choice of units is for
    // one in another unit (a catheter's raw signal).
    const int unit = m_volume_ch ? PVVolumeUnitOf(m_volume_ch->GetUnitsText()) : -1;
    if (m_volume_units_combo)
    {
        m_volume_units_combo->Enable(unit < 0);
        // Setting the selection from code sends no event, so OnUnitsChanged does not run and its
        // unit and column updates are made here. The recalculation is requested at the end of this
        // method.
        if (unit >= 0 && m_volume_units_combo->GetSelection() != unit)
        {
            m_volume_units_combo->SetSelection(unit);
            ApplyUnits();
            OnUpdateTableColumns();
        }
    }
    // Goes back to false on each change and is set again only if an ECG channel is chosen and the
    // box is ticked.
    m_use_ecg_for_ed = false;
    const int32_t ecg = ChosenChannel(m_ecg_ch_combo, NO_CHANNEL);
    if (ecg == NO_CHANNEL)
    {
        m_ecg_ch = nullptr;
        channels[3] = -1;
    }
    else
    {
        m_ecg_ch = display(ecg);
        channels[3] = ecg;
        m_use_ecg_for_ed = m_use_ecg_check && m_use_ecg_check->GetValue();
    }
    m_ecg_samples.clear();
    // Starting values from the first displayed sample; they stay if no ECG samples can be read
    // below.
    m_ecg_max = m_ecg_min = m_ecg_ch ? m_ecg_ch->GetDisplayValue(0) : 0.0;
    // The choice is already stored at this point, but samples and chart stay as they were and no
    // recalculation is asked for. Recalculate makes the same test for itself.
    if (!m_pressure_ch || !m_volume_ch)
        return;

    const CDisplayState& state = DisplayState();
    // The display preferences' tick subdivision, locked: the graphs' own axis
    // settings (every view, every zoom) keep it.
    ApplyDisplayGrid();
    m_volume_range_max = m_volume_ch->GetYMax();
    m_volume_range_min = m_volume_ch->GetYMin();
    m_pressure_range_max = m_pressure_ch->GetYMax();
    m_pressure_range_min = m_pressure_ch->GetYMin();
    // A negative count would turn into a huge size in the casts below.
    const int32_t N = std::max(state.m_num_data_points, 0);
    m_sample_count = N;
    // Three traces of N values, one after the other: with N = 1000 the pressure starts at 0, the
    // volume at 1000 and dP/dt at 2000. The size is worked out in size_t so that 3 * N cannot
    // overflow 32 bits.
    m_samples.assign(static_cast<size_t>(3) * static_cast<size_t>(N), 0.0f);
    m_sample_marks.assign(static_cast<size_t>(N), 0.0f);
    // The chart previews the display's samples; the analysis reads the blocks' own.
    const double span = m_pressure_range_max - m_pressure_range_min;
    for (int32_t i = 0; i < N; ++i)
    {
        const auto k = static_cast<size_t>(i);
        // Pressure is drawn in the upper half of the chart and volume in the lower: a normalised
        // 0.4 becomes 0.7 for pressure and 0.2 for volume.
        m_samples[k] = 0.5f + 0.5f * m_pressure_ch->GetNormalizedValue(i);
        m_samples[static_cast<size_t>(N) + k] = 0.5f * m_volume_ch->GetNormalizedValue(i);
    }
    CRangeSamples pressure, volume;
    // The volume is read only if the pressure was, so m_range_error keeps the first failure.
    m_range_error = ReadChartRange(channels[0], N, pressure);
    if (m_range_error == 0)
        m_range_error = ReadChartRange(channels[1], N, volume);
    // The two are used pairwise by index. On unequal lengths the pressure is emptied, and that is
    // what Recalculate tests before it shows the error text.
    if (volume.size() != pressure.size())
        pressure = CRangeSamples();
    // Rate and values are taken before the pressure is moved into m_range. The values are copied
    // because m_range keeps its own, needed later to map indexes to chart positions; the volume's
    // are moved, as nothing else uses them.
    m_rate = pressure.empty() ? state.m_sampling_rate : static_cast<float>(pressure.rate);
    m_pressure_samples = pressure.values;
    m_volume_samples = std::move(volume.values);
    m_range = std::move(pressure);
    if (m_ecg_ch)
    {
        CRangeSamples ecgSamples;
        // The ECG is read beside the pressure, sample for sample, or not at all.
        if (ReadChartRange(ecg, N, ecgSamples) == 0 && ecgSamples.size() == m_pressure_samples.size())
            m_ecg_samples = std::move(ecgSamples.values);
        // With no samples both iterators equal end(), and the bounds set earlier stay.
        const auto [lowest, highest] = std::minmax_element(m_ecg_samples.begin(), m_ecg_samples.end());
        if (lowest != m_ecg_samples.end())
        {
            m_ecg_min = *lowest;
            m_ecg_max = *highest;
        }
    }
    // The pressure's place in its displayed range, and its smoothed derivative, over the
    // analysed samples.
    m_normalised_pressure.assign(m_pressure_samples.size(), 0.0f);
    // In a displayed range of 0 to 150, a pressure of 90 gives 0.6. Nothing is clamped, so 180
    // gives 1.2, and a range without height gives 0 throughout.
    for (size_t k = 0; k < m_pressure_samples.size(); ++k)
        m_normalised_pressure[k] =
            span != 0.0 ? static_cast<float>((m_pressure_samples[k] - m_pressure_range_min) / span) : 0.0f;
    // Worked out part by part, so that no slope is formed from samples of two different pieces. It
    // relies on m_range, which must already hold the new pressure.
    m_dpdt = m_range.PerPiece(m_pressure_samples, [&](const CAutoMarkQueue& part) {
        return LymphContractionDerivative(part, m_rate, 0).raw;
    });
    const auto [dpdtMax, dpdtMin] = ExtremesIn(m_dpdt, 10, static_cast<int32_t>(m_dpdt.size()));
    m_dpdt_max = dpdtMax;
    m_dpdt_min = dpdtMin;
    // The chart's third trace, the display's smoothed dP/dt.
    CAutoMarkQueue shown(static_cast<size_t>(N));
    for (int32_t i = 0; i < N; ++i)
        shown[static_cast<size_t>(i)] = static_cast<float>(m_pressure_ch->GetDisplayValue(i));
    // Uses the display's sampling rate, not m_rate, because these are the display's samples and
    // may be spaced differently from the blocks' own.
    const CAutoMarkQueue shownSlope = LymphContractionDerivative(shown, state.m_sampling_rate, 0).raw;
    std::copy(shownSlope.begin(), shownSlope.end(), m_samples.begin() + 2 * static_cast<std::ptrdiff_t>(N));
    // With autoscale off, the user's own axis limits survive a change of channel.
    if (m_autoscale[0])
    {
        m_x_max = m_volume_range_max;
        m_x_min = m_volume_range_min;
    }
    if (m_autoscale[1])
    {
        m_y_max = m_pressure_range_max;
        m_y_min = m_pressure_range_min;
    }
    // Called once all three traces are filled. The marks are still zero; Recalculate sets them and
    // passes the data again.
    m_data_chart->SetData(m_samples.data(), N, 2, m_sample_marks.data());
    m_recalc_requested = true;
}

// ---- recalculation

void CPVLoopCalculationsDialog::Recalculate()
{
    // Cleared before the first test, so a run that stops early is not tried again at each idle
    // event.
    m_recalc_requested = false;
    // One channel chosen as both pressure and volume gives no loop, so nothing is analysed.
    if (!m_pressure_ch || !m_volume_ch || m_pressure_ch == m_volume_ch || m_samples.empty())
        return;
    const int32_t N = m_sample_count;
    if (m_pressure_samples.empty())
    {
        if (m_results_text)
            m_results_text->SetValue(RangeErrorText(m_range_error));
        return;
    }
    const auto [c1, c2] = ChartSelection(m_range);
    // The beats of one block: a selection that runs on into the next ends with the
    // block it starts in, and says so (a loop across a seam would join two hearts' beats).
    const auto stretches = m_range.Stretches(c1, c2);
    // A selection from 2000 to 9000 with a block ending at 6000 is analysed from 2000 to 6000 and
    // sets the note. With one stretch the upper cursor stands and the note is emptied, which
    // removes that of an earlier run.
    const int32_t lower = c1, upper = stretches.size() > 1 ? stretches.front().second : c2;
    m_seam_note = stretches.size() > 1 ? _("The selection runs on into the next block: the beats up to the end of "
                                           "the block it starts in are analysed.") +
                                             wxS("\n")
                                       : wxString();
    // The fallback of 1 keeps the division below defined. At 1000 samples per second, 5000 samples
    // last 5 s.
    const double R = m_rate > 0.0f ? m_rate : 1.0;
    // The date and time the first analysed sample was recorded, whatever the axis shows.
    m_range_start_datetime = m_document
                                 ? m_document->GetDataModule().DateTimeAtPosition(ChartPositionOfRangeIndex(m_range, lower))
                                 : wxDateTime();
    m_range_duration = (upper - lower) / R;

    // The inputs are mostly pointers to this window's own vectors, not copies, so these must not
    // be resized while the analysis runs. The ECG is passed even if it is empty.
    CPVLoopAnalysis::SRecalcInputs in;
    in.normalised_pressure = m_normalised_pressure.data();
    in.dpdt = m_dpdt.data();
    in.count = static_cast<int32_t>(m_pressure_samples.size());
    in.pressure = &m_pressure_samples;
    in.volume = &m_volume_samples;
    in.ecg = &m_ecg_samples;
    in.rate = m_rate;
    // The slope thresholds come from the selection analysed, not from all that is shown.
    const auto [dpdtMax, dpdtMin] = ExtremesIn(m_dpdt, std::max(lower, 10), upper);
    in.dpdt_max = dpdtMax;
    in.dpdt_min = dpdtMin;
    CPVLoopAnalysis::SRecalcSettings settings;
    settings.tau_limit = static_cast<float>(m_tau_fit_upto_spin->GetValue());
    settings.es_offset = m_es_offset_spin->GetValue();
    // With nothing selected a combo box returns -1; this and the similar lines below take the
    // first item instead.
    settings.es_method = std::max(m_es_algorithm_combo->GetSelection(), 0);
    settings.ed_offset = m_ed_offset_spin->GetValue();
    settings.sensitivity = m_cycle_sensitivity_spin->GetValue();
    settings.use_ecg = m_use_ecg_check->GetValue();

    // The settings are stored whether or not beats are found.
    std::vector<double>& p = m_calc_data.m_parameters;
    // A stored value is known by its index alone, so changing the order would change the meaning
    // of parameters already saved. The wall volume passes through float and keeps about seven
    // digits: 0.1 is stored as 0.10000000149.
    p.assign(9, 0.0);
    p[0] = settings.tau_limit;
    p[1] = settings.es_offset;
    p[2] = settings.es_method;
    p[3] = settings.use_ecg ? 1.0 : 0.0;
    p[4] = settings.sensitivity;
    p[5] = std::max(m_prsw_by_combo->GetSelection(), 0);
    p[6] = settings.ed_offset;
    p[7] = std::max(m_volume_units_combo->GetSelection(), 0);
    p[8] = static_cast<float>(m_wall_volume_spin->GetValue());

    // On false the method ends here: row list, cycle marks and report header are not rebuilt, and
    // no redraw is requested.
    if (!m_analysis.Recalculate(in, settings, lower, upper))
        return;
    const int count = m_analysis.CycleCount();
    // A copy, so later changes to the table's rows do not reach the analysis's own results.
    m_results = m_analysis.m_cycle_results;
    PlaceRowTimesOnRecording(m_range);
    m_row_count = count;
    // Frozen to avoid a repaint for each item. Set replaces the whole list, so ticks the user had
    // removed are lost and all beats start checked. Labels count from 1 and rows from 0: row 2
    // reads "3". Selecting row 0 needs at least one beat.
    m_row_list->Freeze();
    wxArrayString items;
    items.reserve(static_cast<size_t>(count));
    for (int j = 0; j < count; ++j)
        items.Add(wxString::Format(wxS("%d"), j + 1));
    m_row_list->Set(items);
    for (int j = 0; j < count; ++j)
        m_row_list->Check(static_cast<unsigned>(j));
    m_row_list->SetSelection(0);
    m_row_list->Thaw();
    std::fill(m_sample_marks.begin(), m_sample_marks.end(), 0.0f);
    // Cycle starts are indexes into the analysed samples, while marks belong to displayed samples.
    // Each start is mapped and rounded, 412.6 to 413, and dropped if it falls outside 0 to N - 1.
    // Where the display is coarser, two starts may share a mark.
    for (int32_t s : m_analysis.m_cycle_starts)
    {
        const double at = std::round(ChartPositionOfRangeIndex(m_range, s));
        if (at >= 0.0 && at < N)
            m_sample_marks[static_cast<size_t>(at)] = 1.0f;
    }
    m_data_chart->SetData(m_samples.data(), N, 2, m_sample_marks.data());
    BuildReportHeader();
    m_graph_update_requested = true;
}

// ---- handlers

void CPVLoopCalculationsDialog::OnSpinChanged(wxCommandEvent&)
{
    // Only raises the flag, so several quick steps of a spin control end in one recalculation at
    // idle time.
    m_recalc_requested = true;
}

void CPVLoopCalculationsDialog::OnShowListChanged(wxCommandEvent&)
{
    m_graph_update_requested = true;
}

void CPVLoopCalculationsDialog::OnFitTypeChanged(wxCommandEvent&)
{
    // The beats do not depend on the type of fit, so a graph update is enough.
    m_graph_update_requested = true;
}

void CPVLoopCalculationsDialog::OnPrswByChanged(wxCommandEvent&)
{
    // Index 2, the X axis of the PRSW graph. The horizontal quantity changes with this choice, so
    // limits set for the old one no longer apply; the Y flag at index 3 is left alone.
    m_autoscale[2 * GRAPH_PRSW] = true;
    m_graph_update_requested = true;
}

void CPVLoopCalculationsDialog::ApplyUnits()
{
    // Microlitres if the control does not exist yet, and the first unit if nothing is selected.
    const int unit = m_volume_units_combo ? std::max(m_volume_units_combo->GetSelection(), 0) : PV_VOLUME_MICROLITRES;
    const auto units = PVLoopParameterUnits(unit);
    m_units.assign(units.begin(), units.end());
}

void CPVLoopCalculationsDialog::OnUnitsChanged(wxCommandEvent&)
{
    ApplyUnits();
    OnUpdateTableColumns();
    // Called directly and not through the flag, so results in the new unit are there when the
    // handler returns. It also clears a pending request and stores the chosen unit with the
    // parameters.
    Recalculate();
}

void CPVLoopCalculationsDialog::OnLoopDoubleClicked(wxCommandEvent&)
{
    if (!m_pressure_ch || !m_volume_ch || !m_row_list)
        return;
    const double fx = m_xy_graph->m_dclick_x, fy = m_xy_graph->m_dclick_y;
    // The click arrives as fractions of the plot area and is scaled to the axis limits. On an axis
    // from 20 to 60, fx = 0.25 gives 30, and the tolerance of 1 % of the span is 0.4, so volumes
    // between 29.6 and 30.4 match.
    const double x = m_x_min + fx * (m_x_max - m_x_min);
    const double y = m_y_min + fy * (m_y_max - m_y_min);
    const auto tolx = static_cast<float>(0.01 * std::fabs(m_x_max - m_x_min));
    const auto toly = static_cast<float>(0.01 * std::fabs(m_y_max - m_y_min));
    const std::vector<int32_t>& starts = m_analysis.m_cycle_starts;
    const size_t n = std::min(m_pressure_samples.size(), m_volume_samples.size());
    // Each cycle runs from its start up to the next one, so the last start only closes the cycle
    // before it: starts 500, 1200 and 1900 give two cycles, 500 to 1199 and 1200 to 1899. Beats
    // that are not ticked are passed over.
    for (int c = 0; c + 1 < static_cast<int>(starts.size()); ++c)
    {
        if (!IsRowTicked(c))
            continue;
        for (int32_t j = std::max(starts[static_cast<size_t>(c)], 0);
             j < starts[static_cast<size_t>(c) + 1] && static_cast<size_t>(j) < n; ++j)
        {
            const double v = m_volume_samples[static_cast<size_t>(j)];
            const double p = m_pressure_samples[static_cast<size_t>(j)];
            // Both coordinates must be within tolerance of a recorded sample; the line between
            // samples does not count. The first match ends the search, so where loops cross, the
            // earliest ticked beat is selected.
            if (x - tolx < v && v < x + tolx && y - toly < p && p < y + toly)
            {
                m_row_list->SetSelection(c);
                m_graph_update_requested = true;
                return;
            }
        }
    }
}
