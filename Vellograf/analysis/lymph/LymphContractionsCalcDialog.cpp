// The lymphatic contraction analysis window: construction, settings pane, binding,
// preparing the chosen channel, "Calculate" with its report, and the graph of the
// selected cycle.
#include "analysis/lymph/LymphContractionsCalcDialog.h"

#include "analysis/AnalysisDialogRegistry.h"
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
#include <wx/notebook.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/splitter.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace
{
// Number of table columns. Titles, units and decimals are matched by position, so a new column
// needs an entry in each. A cycle's row is longer than the table: entries 14 to 17 hold sample
// indices that only the graph uses.
constexpr int PARAMETER_COUNT = 13;

// Entries of a cycle's values the window reads.
constexpr size_t ENTRY_SHOWN = 0, ENTRY_MAX_SLOPE = 8, ENTRY_MIN_SLOPE = 9, ENTRY_MAX_SLOPE_INDEX = 14,
                 ENTRY_PEAK = 15, ENTRY_MIN_SLOPE_INDEX = 16, ENTRY_START = 17;

// The list is built on the first call rather than at program start, so that _() runs when the
// translations can already be loaded. A later change of language does not reach it.
const std::array<wxString, PARAMETER_COUNT>& Titles()
{
    static const std::array<wxString, PARAMETER_COUNT> titles = {
        wxS("#"),          _("Time"), _("Period"), _("Frequency"), _("Sys. Dur"),      _("Dias. Dur"), _("Cycle Dur."),
        _("Amp"),          _("dFdT max"), _("dFdT min"), _("Amp*Frequency"), _("Sys Area"), _("Dias. Area")};
    return titles;
}

// Same order as Titles(). Being a vector, its length is not checked against PARAMETER_COUNT, so a
// missing unit would go unnoticed by the compiler.
const std::vector<wxString>& Units()
{
    static const std::vector<wxString> units = {
        wxS("#"), wxS("hh::mm::ss"), _("sec"),    _("#/min"),  _("sec"),    _("sec"),    _("sec"),
        _("mN"),  _("mN/sec"),      _("mN/sec"), _("mN/min"), _("mN.sec"), _("mN.sec")};
    return units;
}

// The row number is whole; the other columns have three decimals.
const std::array<int32_t, PARAMETER_COUNT> DECIMALS = {0, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3};

const wxString& LymphHelpPage()
{
    // The whole page is one translation key, so changing a single character of it disconnects the
    // existing translations. It is static because InitLymph stores its address.
    static const wxString page = _(
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">"
        "<title>Lymphatic Contractions Algorithms</title></head><body>"
        "The program detects a cycle using threshold crossing on the Derivative of the Lymphatic Contraction "
        "channel.<br>ED is the point at which the derivative crosses zero near the begining of the contraction.<br>"
        "<table border=\"1\" cellpadding=\"2\" cellspacing=\"2\">"
        "<tr><td>Period</td><td>Period</td><td>Time interval between contractions</td></tr>"
        "<tr><td>Inst Frequency</td><td>Inst.Freq</td><td>Instantaneous contractions per min, calculated from the "
        "period of each cycle</td></tr>"
        "<tr><td>Amplitude</td><td>Amplitude</td><td>Amplitude of the Contraction ( Maximum o the cycle - "
        "baseline)</td></tr>"
        "<tr><td>Baseline Period</td><td>time</td><td>Time Duration before the systolic start to calculate "
        "baseline</td></tr>"
        "<tr><td>EDV</td><td>EDV</td><td>Voltage before the upstroke during the cardiac cycle, where the derivative "
        "crosses zero.</td></tr>"
        "<tr><td>dFmax</td><td>Max of Derivative</td><td>The smoothed derivative of the channel is calculated, using "
        "2 points on either side.</td></tr>"
        "<tr><td>dFmin</td><td>minimum of Derivative</td><td>The smoothed derivative of the channel is calculated, "
        "using 2 points on either side.</td></tr>"
        "<tr><td>AmpInstFreq</td><td>Amp*InstantenousFreq</td><td>Amp*InstantenousFreq</td></tr>"
        "<tr><td>Amp*AvgFreq</td><td>Amp*AverageFreq</td><td>Amp*Average Freq</td></tr>"
        "<tr><td>Sys. Area</td><td>Systolic Area</td><td>Area under the curve from systolic start to Max</td></tr>"
        "<tr><td>Diast. Area</td><td>Diastolic Area</td><td>Area under the curve from Max to diastolic end</td></tr>"
        "<tr><td>Sys. Dur</td><td>Systolic Duration</td><td>The time, seconds, from Systolic Start to Max.</td></tr>"
        "<tr><td>Dias. Dur</td><td>Diastolic Duration</td><td>The time, seconds, Max to Systolic Start of next "
        "cycle</td></tr>"
        "<tr><td>Cycle Dur.</td><td>Cycle Duration</td><td>Systolic Duration + Diastolic Duration.</td></tr>"
        "</table></body></html>");
    return page;
}

// t plus whole milliseconds of `seconds` (truncated); an invalid time stays invalid.
// Whole microseconds first, so that 3.33 s computed as 3.3299999 s stays 3.330.
wxDateTime PlusWholeMilliseconds(const wxDateTime& t, double seconds)
{
    // Converting an infinite or undefined number to an integer has no defined result, so such a
    // duration leaves t unchanged.
    if (!t.IsValid() || !std::isfinite(seconds))
        return t;
    // Truncating at once would turn 3.3299999 s into 3329 ms. Here it becomes 3330000 microseconds
    // and then 3330 ms. Real fractions are still cut: 1.2345678 s gives 1234568 microseconds and
    // 1234 ms.
    return t + wxTimeSpan::Milliseconds(static_cast<wxLongLong_t>(std::trunc(std::round(seconds * 1.0e6) / 1000.0)));
}

wxStaticText* SettingsLabel(wxWindow* parent, const wxString& text)
{
    // The parent window owns the label and deletes it, so callers only place it in a sizer.
    return new wxStaticText(parent, wxID_STATIC, text);
}
} // namespace

void RegisterLymphContractionsCalcDialog(CAnalysisDialogRegistry& registry)
{
    // UpdateDialogWithData binds with the same constant, which ties the registered kind to the
    // record the window works on.
    registry.Register<CLymphContractionsCalcDialog>(CLymphContractionsCalcDialog::ANALYSIS_KIND);
}

// Creation by class name goes through the default constructor, which therefore has to stay
// available.
wxIMPLEMENT_DYNAMIC_CLASS(CLymphContractionsCalcDialog, CCalculationsDialogBase);

// Events without an entry here are looked up in the base class table. The spin controls have none:
// their values are picked up when "Calculate" is pressed.
wxBEGIN_EVENT_TABLE(CLymphContractionsCalcDialog, CCalculationsDialogBase)
    EVT_BUTTON(ID_CALCULATE, CLymphContractionsCalcDialog::OnCalculate)
    EVT_COMBOBOX(ID_CHANNEL, CLymphContractionsCalcDialog::OnChChanged)
    EVT_CHECKLISTBOX(ID_SHOW_ON_GRAPH, CLymphContractionsCalcDialog::OnShowOnGraphChanged)
wxEND_EVENT_TABLE()

CLymphContractionsCalcDialog::CLymphContractionsCalcDialog()
{
    // Sets the tables only; a window made this way still needs a call of Create.
    InitLymph();
}

CLymphContractionsCalcDialog::CLymphContractionsCalcDialog(wxWindow* parent, wxWindowID id, const wxString& caption,
                                                           const wxPoint& pos, const wxSize& size, long style)
{
    // The tables come first, so that whatever runs during Create finds them filled.
    InitLymph();
    Create(parent, id, caption, pos, size, style);
}

void CLymphContractionsCalcDialog::InitLymph()
{
    // Raw pointers are passed, which stay valid because the title list and DECIMALS live as long
    // as the program.
    SetParameterTables(PARAMETER_COUNT, Titles().data(), Titles().data(), DECIMALS.data());
    m_units = Units();
    SetAnalysisNames(_("Lymphatic Contraction"));
    m_help_page = &LymphHelpPage();
    m_time_format = 0;
}

bool CLymphContractionsCalcDialog::Create(wxWindow* parent, wxWindowID id, const wxString& caption,
                                          const wxPoint& pos, const wxSize& size, long style)
{
    // Command events stop at this window instead of climbing on to its parent.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_BLOCK_EVENTS);
    CCalculationsDialogBase::Create(parent, id, caption, pos, ScaledDialogSize(size), style);
    GetSizer()->SetSizeHints(this);
    MaximizeOnDisplay();
    m_x_axis_panel->EnableScaleMenu(true);
    m_y_axis_panel->EnableScaleMenu(true);
    // Halves the settings area. This comes after maximizing because it depends on the final width:
    // 800 pixels put the sash at 400.
    m_settings_splitter->SetSashPosition(m_settings_splitter->GetClientSize().x / 2);
    return true;
}

// ---- settings pane

void CLymphContractionsCalcDialog::CreateControls()
{
    // The shared frame supplies the notebook, status line and "Calculate" button; the three pages
    // are added below. LoadParameterData, SaveParameterData and UpdateGraph read the controls
    // created here.
    const SSettingsPane frame = BuildSettingsPane(ID_NOTEBOOK, ID_STATUS, ID_CALCULATE);
    wxBoxSizer* pane = frame.pane;
    m_notebook = frame.notebook;
    m_status_text = frame.status;
    // Each line is one cycle and has two states. The selection picks the cycle that is drawn, and
    // the tick is written to the first entry of its row in UpdateGraph.
    m_row_list = AddRowListColumn(pane, _("Cycles \nSelected"), ID_ROW_LIST, wxLB_SINGLE | wxLB_ALWAYS_SB, true);

    // Settings
    auto* settings = new wxScrolledWindow(m_notebook, ID_SETTINGS_PAGE, wxDefaultPosition,
                                          wxSize(ScaledPixels(100), ScaledPixels(100)),
                                          wxSUNKEN_BORDER | wxHSCROLL | wxVSCROLL | wxTAB_TRAVERSAL);
    settings->SetScrollRate(1, 1);
    auto* settingsSizer = new wxBoxSizer(wxVERTICAL);
    settings->SetSizer(settingsSizer);
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    settingsSizer->Add(grid, 0, 0, 0);
    grid->Add(SettingsLabel(settings, _("Lymphatic Contraction") + wxS(" ") + _("Channel")), 0, wxALIGN_CENTER_VERTICAL | wxALL,
              5);
    m_channel_combo = new wxComboBox(settings, ID_CHANNEL, wxString(), wxDefaultPosition, wxDefaultSize,
                                     wxArrayString(), wxCB_READONLY);
    grid->Add(m_channel_combo, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    grid->Add(SettingsLabel(settings, _("Cycle Detection Threshold Sensitivity")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // GTK's spin control needs more than the narrow field width for its two buttons.
    m_threshold_spin = new wxSpinCtrl(settings, ID_THRESHOLD, wxS("2"), wxDefaultPosition, wxDefaultSize,
                                      wxSP_ARROW_KEYS, 2, 100, 2);
    // The limits 2 to 100 here and 0 to 1000 for the smoothing are repeated in LoadParameterData,
    // so a change has to be made in both places.
    grid->Add(m_threshold_spin, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    grid->Add(SettingsLabel(settings, _("Baseline(s) before ED")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_baseline_spin = new wxSpinCtrlDouble(settings, ID_BASELINE, wxS("10"), wxDefaultPosition, wxDefaultSize,
                                           wxSP_ARROW_KEYS, 0.0, 100.0, 10.0, 0.01);
    // Two digits are what it takes to show the step of 0.01 seconds.
    m_baseline_spin->SetDigits(2);
    grid->Add(m_baseline_spin, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    grid->Add(SettingsLabel(settings, _("Smooth Derivative")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_smooth_spin = new wxSpinCtrl(settings, ID_SMOOTH, wxS("10"), wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS,
                                   0, 1000, 10);
    grid->Add(m_smooth_spin, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // Works out the scrollable area from the sizer, so it has to follow the last control added to
    // the page.
    settings->FitInside();
    m_notebook->AddPage(settings, _("Settings"));

    // Display
    m_display_page = new wxPanel(m_notebook, ID_DISPLAY_PAGE, wxDefaultPosition, wxDefaultSize,
                                 wxSUNKEN_BORDER | wxTAB_TRAVERSAL);
    auto* show = new wxStaticBoxSizer(wxVERTICAL, m_display_page, _("Show on Graph"));
    m_display_page->SetSizer(show);
    // UpdateGraph asks for these items by position through ShowED, ShowMaxSlope, ShowMinSlope and
    // ShowDerivative, so their order must match those constants.
    wxArrayString items;
    items.Add(_("ED location"));
    items.Add(_("Max") + wxS(" ") + _("dAdt"));
    items.Add(_("Min") + wxS(" ") + _("dAdt"));
    items.Add(_("Derivative"));
    m_show_list = new wxCheckListBox(show->GetStaticBox(), ID_SHOW_ON_GRAPH, wxDefaultPosition, wxDefaultSize, items,
                                     wxLB_SINGLE);
    show->Add(m_show_list, 0, wxEXPAND | wxALL, 5);
    m_notebook->AddPage(m_display_page, _("Display"));

    // Results
    AddResultsPage(m_notebook, ID_RESULTS_TEXT);
}

// ---- binding and the record

bool CLymphContractionsCalcDialog::UpdateDialogWithData(CVgfDocument* document)
{
    return BindAndClearResults(document, ANALYSIS_KIND);
}

// Moves the record into the controls and then prepares the channel. Settings absent from a short
// record leave their control as it is.
void CLymphContractionsCalcDialog::LoadParameterData()
{
    std::map<int, wxString> titles;
    if (m_document)
        m_document->GetChannelTitleMap(titles);
    m_channel_combo->Clear();
    // Guarantees that element 0 exists; a record without a channel asks for channel 0.
    if (m_calc_data.m_channels.empty())
        m_calc_data.m_channels.push_back(0);
    const int32_t wanted = m_calc_data.m_channels[0];
    int selected = wxNOT_FOUND;
    for (const auto& [number, title] : titles)
    {
        // The channel number travels as client data because it can differ from the list position:
        // channels 0, 3 and 7 would be items 0, 1 and 2.
        const int item = m_channel_combo->Append(title, reinterpret_cast<void*>(static_cast<intptr_t>(number)));
        if (number == wanted && selected == wxNOT_FOUND)
            selected = item;
    }
    // If the wanted channel is gone, the first one takes its place, and PrepareChannel then writes
    // that choice to the record.
    if (selected == wxNOT_FOUND && m_channel_combo->GetCount() > 0)
        selected = 0;
    if (selected != wxNOT_FOUND)
        m_channel_combo->SetSelection(selected);

    const std::vector<double>& p = m_calc_data.m_parameters;
    // Clamping happens before the cast, since a double outside the range of int has no defined
    // conversion. With limits 2 and 100, 2.9 gives 2, 250 gives 100 and a value that is not finite
    // gives 2.
    auto whole = [](double v, int lo, int hi) {
        return std::isfinite(v) ? static_cast<int>(std::clamp(std::trunc(v), double(lo), double(hi))) : lo;
    };
    if (p.size() >= 2)
        m_threshold_spin->SetValue(whole(p[ThresholdSensitivity], 2, 100));
    if (p.size() >= 3 && std::isfinite(p[BaselineSeconds]))
        m_baseline_spin->SetValue(p[BaselineSeconds]);
    if (p.size() >= 4)
        m_smooth_spin->SetValue(whole(p[SmoothingHalfWidth], 0, 1000));
    // Must stay last: PrepareChannel begins by saving the controls, so one not yet loaded would
    // overwrite its stored setting.
    PrepareChannel();
}


void CLymphContractionsCalcDialog::SaveParameterData()
{
    // The record keeps exactly one channel; surplus entries are cut off.
    m_calc_data.m_channels.resize(1, -1);
    m_calc_data.m_channels[0] = ChosenChannel(m_channel_combo, 0);
    std::vector<double>& p = m_calc_data.m_parameters;
    p.resize(LYMPH_SETTING_COUNT, 0.0);
    // Entry 0 takes no value from the window and is held at 0; ParametersChanged does not look at
    // it.
    p[0] = 0.0;
    p[ThresholdSensitivity] = m_threshold_spin->GetValue();
    p[BaselineSeconds] = m_baseline_spin->GetValue();
    p[SmoothingHalfWidth] = m_smooth_spin->GetValue();
}

// Tells OnCalculate whether the prepared data still fits the controls. The size tests come first,
// so the indexed reads after them are only reached on a complete record. Exact comparison of
// doubles works because SaveParameterData stores the very values the controls return.
bool CLymphContractionsCalcDialog::ParametersChanged() const
{
    const std::vector<double>& p = m_calc_data.m_parameters;
    return p.size() < LYMPH_SETTING_COUNT || m_calc_data.m_channels.empty() ||
           m_calc_data.m_channels[0] != ChosenChannel(m_channel_combo, 0) ||
           p[ThresholdSensitivity] != static_cast<double>(m_threshold_spin->GetValue()) ||
           p[BaselineSeconds] != m_baseline_spin->GetValue() ||
           p[SmoothingHalfWidth] != static_cast<double>(m_smooth_spin->GetValue());
}

// ---- preparing the channel

void CLymphContractionsCalcDialog::OnChChanged(wxCommandEvent&)
{
    // A new channel is prepared at once, so its curve appears in the data chart; no cycles are
    // searched until "Calculate".
    PrepareChannel();
}

// Fills two separate sets of data: m_samples for the preview in the data chart, and m_data with
// m_derivative for the analysis. They can differ in length and rate, so an index into one must not
// be used on the other without conversion.
void CLymphContractionsCalcDialog::PrepareChannel()
{
    wxBusyCursor busy;
    // The rest reads its settings from m_calc_data, so the controls are stored first.
    SaveParameterData();
    const int32_t number = m_calc_data.m_channels[0];
    m_display_channel = m_document && number >= 0 ? m_document->FindDsplChannelByMappedIndex(number) : nullptr;
    SetUnitsOfChannel(Units(), {_("mN")}, m_display_channel);
    // Emptied before the early return, so that without a channel the analysis finds no data from
    // the previous one.
    m_data.clear();
    m_derivative = SLymphDerivative();
    if (!m_display_channel)
        return;
    // m_document needs no test here: a display channel is only found when there is a document.
    m_analysis_name = m_document->GetFileName() + wxS("_") + m_display_channel->GetTitle();

    const CDisplaySettings& display = m_document->GetDataModule().GetDisplaySettings();
    m_x_axis_panel->SetAxis(m_x_axis_panel->GetTitle(), m_x_max, m_x_min, CAxisPanel::AXIS_HORIZONTAL,
                            display.m_grid_x_divisions, false, wxS("%4.2f"), *wxBLACK);
    m_y_axis_panel->SetAxis(m_y_axis_panel->GetTitle(), m_y_max, m_y_min, CAxisPanel::AXIS_VERTICAL,
                            display.m_grid_y_divisions, false, wxS("%4.2f"), *wxBLACK);
    m_channel_ymax = m_display_channel->GetYMax();
    m_channel_ymin = m_display_channel->GetYMin();

    const CDisplayState& state = DisplayState();
    const int32_t n = std::max(state.m_num_data_points, 0);
    m_sample_count = n;
    // Holds two traces one after the other: samples 0 to n - 1 are the channel and n to 2n - 1 its
    // derivative. SetData below is told of n points and 2 traces.
    m_samples.assign(2 * static_cast<size_t>(n), 0.0f);
    m_sample_marks.assign(static_cast<size_t>(n), 0.0f);
    // The chart previews the display's samples; the analysis reads the blocks' own.
    CAutoMarkQueue shown(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
    {
        // Puts the channel in the upper half of the chart: a normalized 0 lands at 0.5 and 1 at
        // 1.0. The derivative below takes the lower half.
        m_samples[static_cast<size_t>(i)] = 0.5f * m_display_channel->GetNormalizedValue(i) + 0.5f;
        // The derivative is computed from display values, not from the scaled copy.
        shown[static_cast<size_t>(i)] = static_cast<float>(m_display_channel->GetDisplayValue(i));
    }
    const auto halfWidth = static_cast<int32_t>(m_calc_data.GetParameter(3));
    const SLymphDerivative preview = LymphContractionDerivative(shown, state.m_sampling_rate, halfWidth);
    // A derivative that is 0 throughout has no range: its trace lies on the lower edge.
    const double range = 2.0 * (static_cast<double>(preview.largest) - preview.smallest);
    // The range is twice the spread, which limits the trace to 0 to 0.5. With slopes from -4 to 6
    // it is 20: -4 maps to 0, 0 to 0.2 and 6 to 0.5.
    for (int32_t k = 0; k < n; ++k)
        m_samples[static_cast<size_t>(n + k)] =
            range > 0.0 ? static_cast<float>((preview.smoothed[static_cast<size_t>(k)] - preview.smallest) / range)
                        : 0.0f;
    // The error is kept rather than shown here; AnalyzeSelection reports it if no data came back.
    m_range_error = ReadChartRange(number, n, m_range);
    // The rate must belong to the samples in m_data, so the range's own rate is taken when it has
    // samples and the display's otherwise.
    m_rate = m_range.empty() ? state.m_sampling_rate : static_cast<float>(m_range.rate);
    m_data = m_range.values;
    // The smoothed curve from this call is replaced by the one made block by block below. The
    // extremes in this structure still come from the undivided data, and AnalyzeSelection does not
    // use them.
    m_derivative = LymphContractionDerivative(m_data, m_rate, halfWidth);
    // Each block's samples are differentiated alone: a seam between blocks is no slope.
    m_derivative.smoothed = m_range.PerPiece(m_data, [&](const CAutoMarkQueue& part) {
        return LymphContractionDerivative(part, m_rate, halfWidth).smoothed;
    });
    if (m_autoscale_y)
    {
        m_y_max = m_channel_ymax;
        m_y_min = m_channel_ymin;
    }
    m_data_chart->SetCursorMode(2, 0, 1, false);
    // The marks are all 0 at this point; AnalyzeSelection sets them and hands the data over again.
    m_data_chart->SetData(m_samples.data(), n, 2, m_sample_marks.data());
    PlaceDataCursors(state, n);
}

// ---- analysis

void CLymphContractionsCalcDialog::Recalculate()
{
    // Moving the cursors does not analyse: "Calculate" does.
    m_recalc_requested = false;
}

void CLymphContractionsCalcDialog::OnCalculate(wxCommandEvent&)
{
    // Preparing reads and differentiates the whole range, so it is repeated only when a setting
    // differs from the record.
    if (ParametersChanged())
        PrepareChannel();
    AnalyzeSelection();
    m_time_format = 0;
    m_calc_data.m_column_mask.reset(COfflineCalcData::TIME_DISPLAY_MODE_BIT);
    m_settings_splitter->SetSashPosition(m_settings_splitter->GetClientSize().x / 2);
    // The report reads the results and selection times that AnalyzeSelection stores, so it can
    // only be built afterwards.
    if (m_results_text)
        m_results_text->SetValue(BuildReport());
}

// Turns the cursors' selection into cycles: thresholds, a search in each stretch, then the rows,
// the list and the peak marks. The graph and table are only requested here.
void CLymphContractionsCalcDialog::AnalyzeSelection()
{
    if (!m_display_channel)
        return;
    if (m_data.empty())
    {
        m_status_text->SetLabel(RangeErrorText(m_range_error));
        return;
    }
    // The thresholds come from the slopes of the selection analysed, not of all that is shown.
    const auto [first, last] = ChartSelection(m_range);
    const auto [largest, smallest] = ExtremesIn(m_derivative.smoothed, first, last);
    // Each direction has its own threshold from its own extreme slope, both with the same
    // sensitivity setting.
    m_upper_threshold = LymphThreshold(largest, m_calc_data.GetParameter(ThresholdSensitivity));
    m_lower_threshold = LymphThreshold(smallest, m_calc_data.GetParameter(ThresholdSensitivity));
    // Each block's part of the selection is analysed alone: no cycle runs over a seam.
    m_cycles = SLymphCycles();
    m_cycles.start = first;
    m_cycles.end = last;
    for (const auto& [a, b] : m_range.Stretches(first, last))
    {
        // The search gets the complete data with the limits a and b, and the start of the block
        // that a lies in.
        SLymphCycles part = FindLymphCycles(m_calc_data, m_data, m_derivative.smoothed, m_rate, m_upper_threshold,
                                            m_lower_threshold, a, b, m_range.PieceSpan(a).first);
        // Peaks and row entries are indices into the whole of m_data, so the parts can be joined
        // without shifting them.
        m_cycles.peaks.insert(m_cycles.peaks.end(), part.peaks.begin(), part.peaks.end());
        for (std::vector<double>& row : part.rows)
            m_cycles.rows.push_back(std::move(row));
        // The graph uses one window length for all cycles, so the longest of any part is kept.
        m_cycles.window_length = std::max(m_cycles.window_length, part.window_length);
    }
    // A rate of 0 or less is replaced by 1 to keep the division defined. At 100 samples per
    // second, a selection of 2000 samples lasts 20 s.
    const double R = m_rate > 0.0f ? m_rate : 1.0;
    m_range_start_datetime = RecordedDateTimeOf(m_range, m_cycles.start);
    m_range_duration = static_cast<float>((m_cycles.end - m_cycles.start) / R);

    const int count = static_cast<int>(m_cycles.rows.size());
    // A copy: UpdateGraph later writes the tick state into m_results, while m_cycles keeps the
    // rows as found.
    m_results = m_cycles.rows;
    PlaceRowTimesOnRecording(m_range);
    m_row_texts.clear();
    m_row_count = count;
    m_window_length = m_cycles.window_length;
    wxArrayString items;
    for (int j = 0; j < count; ++j)
        items.Add(wxString::Format(wxS("%d"), j + 1));
    m_row_list->Set(items);
    // Setting the items anew drops their ticks, so each cycle starts out ticked.
    for (int j = 0; j < count; ++j)
        m_row_list->Check(static_cast<unsigned>(j));
    // An empty list has no item 0 to select.
    if (count > 0)
        m_row_list->SetSelection(0);

    std::fill(m_sample_marks.begin(), m_sample_marks.end(), 0.0f);
    for (int32_t peak : m_cycles.peaks)
    {
        // Peaks count samples of the range, marks count points of the chart, so the index is
        // converted and rounded to the nearest point. Peaks outside the chart get no mark.
        const double at = std::round(ChartPositionOfRangeIndex(m_range, peak));
        if (at >= 0.0 && at < static_cast<double>(m_sample_marks.size()))
            m_sample_marks[static_cast<size_t>(at)] = 1.0f;
    }
    m_data_chart->SetData(m_samples.data(), m_sample_count, 2, m_sample_marks.data());
    m_table_update_requested = true;
    m_graph_update_requested = true;
}

wxString CLymphContractionsCalcDialog::BuildReport() const
{
    const wxString format = wxS("%Y-%m-%d    %H:%M:%S.%l\n");
    // Both results end the line themselves, so the callers add no line break; an invalid time
    // prints as a dash.
    auto when = [&](const wxDateTime& t) { return t.IsValid() ? t.Format(format) : wxString(wxS("-\n")); };
    wxString text = _("Lymphatic Contraction") + wxS(" ") + _("Channel") + wxS(": \t") +
                    (m_display_channel ? m_display_channel->GetTitle() : wxString()) + wxS("\n");
    text += _("Selection") + wxS(" ") + _("Start") + wxS(":\t") + when(m_range_start_datetime);
    text += _("Selection") + wxS(" ") + _("Duration") + wxString::Format(wxS(":\t%g\t"), m_range_duration) +
            _("sec") + wxS("\n");
    text += _("Number of contractions") + wxString::Format(wxS(":\t%d\n"), static_cast<int>(m_results.size()));
    // The period and frequency lines are left out when no totals can be given.
    if (const auto totals = LymphTotals(m_results, m_rate))
    {
        text += _("Total Period of all Cycles") + wxString::Format(wxS(":\t%g\t"), totals->total_period) + _("sec") +
                wxS("\n");
        text += _("Average Frequency") + wxString::Format(wxS(":\t%g\n"), totals->average_frequency);
    }
    // The stop time is derived from start and duration. The duration is a float, which is why
    // PlusWholeMilliseconds rounds before it cuts.
    text += _("Selection") + wxS(" ") + _("Stop") + wxS(": ") +
            when(PlusWholeMilliseconds(m_range_start_datetime, m_range_duration));
    return text;
}

// ---- graph

void CLymphContractionsCalcDialog::OnShowOnGraphChanged(wxCommandEvent&)
{
    // The ticks are read by UpdateGraph, so a redraw is enough and the cycles stay as they are.
    m_graph_update_requested = true;
}

// Cuts the selected cycle out of the data, scales it to fractions of the window, refreshes the
// table and sets the markers. SetupGraph then passes it all to the chart.
void CLymphContractionsCalcDialog::UpdateGraph()
{
    // Cleared on entry, so the early return below does not leave the request pending.
    m_graph_update_requested = false;
    wxBusyCursor busy;
    const int rows = static_cast<int>(m_results.size());
    // One cycle is a result like any other: it is drawn too.
    if (m_data.empty() || rows < 1 || m_window_length < 1)
    {
        // Rows without a drawable window still belong in the table.
        if (rows > 0)
            UpdateResultsTable();
        return;
    }
    const int32_t L = m_window_length;
    const auto n = static_cast<int32_t>(m_data.size());
    m_data_points.clear();
    m_derivative_points.clear();
    // The X range is held in samples here; SetupGraph converts it to milliseconds for the axis.
    m_x_max = L;
    m_x_min = 0;
    const double ySpan = m_y_max - m_y_min;
    // Height of a sample as a fraction of the Y range: 15 in a range from 10 to 30 gives 0.25.
    // Indices outside the data and a range without height give 0, so markers may ask for any
    // index.
    auto level = [&](int32_t i) {
        return ySpan != 0.0 && i >= 0 && i < n ? (m_data[static_cast<size_t>(i)] - m_y_min) / ySpan : 0.0;
    };
    const int selectedRow = m_row_list->GetSelection();
    int selected = -1;
    int32_t selectedStart = 0;
    for (int j = 0; j < rows; ++j)
    {
        std::vector<double>& row = m_results[static_cast<size_t>(j)];
        // The window opens a quarter of its length before the peak: with L 400 and the peak at
        // 1000 it runs from 900 to 1300. Near the start of the data it is held at 0, and at the
        // other end it is cut short.
        const int32_t w = std::max<int32_t>(static_cast<int32_t>(row[ENTRY_PEAK]) - L / 4, 0);
        const int32_t end = std::min(w + L, n);
        // Stands before the selection test because the table needs the tick of every row, not only
        // of the one drawn.
        row[ENTRY_SHOWN] = IsRowTicked(j) ? 1.0 : 0.0;
        if (j != selectedRow)
            continue;
        selected = j;
        selectedStart = w;
        for (int32_t i = w; i < end; ++i)
            m_data_points.push_back({static_cast<double>(i - w) / L, level(i)});
        // Room for the derivative, scaled per cycle: slopes of 5 and -3 give 1.1 * 8 = 8.8. A
        // cycle without any spread has no curve, which also avoids dividing by 0.
        const double E = 1.1 * (row[ENTRY_MAX_SLOPE] - row[ENTRY_MIN_SLOPE]);
        if (m_show_list->IsChecked(ShowDerivative) && E > 0.0)
            for (int32_t i = w; i < end; ++i)
                m_derivative_points.push_back(
                    {static_cast<double>(i - w) / L,
                     (m_derivative.smoothed[static_cast<size_t>(i)] - (row[ENTRY_MIN_SLOPE] + E / 20.0)) / E});
    }
    // Follows the loop, so the table receives the fresh tick states, and precedes SelectRow, so
    // the selection is made in the updated sheet.
    UpdateResultsTable();
    // Sheet rows are offset by the header rows: with 2 of them, cycle 0 is row 2. The test keeps
    // the selection inside the sheet.
    if (selected >= 0 && selected + m_header_row_count < m_results_sheet->GetNumberRows())
    {
        m_results_sheet->SelectRow(selected + m_header_row_count);
        m_results_sheet->MakeCellVisible(selected + m_header_row_count, 0);
    }

    m_graph_markers.clear();
    const std::vector<double>& source = m_results[static_cast<size_t>(selected >= 0 ? selected : 0)];
    if (selected < 0)
        selectedStart = 0;
    // Turns a sample index stored in the row into a marker. Its position counts from the start of
    // the window: index 960 in a window from 900 becomes 60. The label sits at the height of the
    // curve plus the offset and never below 0; the upper limit is optional.
    auto mark = [&](const char* label, size_t entry, double offset, bool clampTop) {
        const auto at = static_cast<int32_t>(source[entry]);
        double y = level(at) + offset;
        y = std::max(y, 0.0);
        if (clampTop)
            y = std::min(y, 1.0);
        GraphMarker marker;
        marker.m_position = static_cast<float>(at - selectedStart);
        marker.m_label_height = static_cast<float>(y);
        marker.m_label = label;
        m_graph_markers.push_back(marker);
    };
    // The offset places this label 5 percent of the graph height below the curve.
    if (m_show_list->IsChecked(ShowED))
        mark("D", ENTRY_START, -0.05, false);
    if (m_show_list->IsChecked(ShowMaxSlope))
        mark("dAmax", ENTRY_MAX_SLOPE_INDEX, 0.0, true);
    if (m_show_list->IsChecked(ShowMinSlope))
        mark("dAmin", ENTRY_MIN_SLOPE_INDEX, 0.0, true);
    SetupGraph();
}

void CLymphContractionsCalcDialog::SetupGraph()
{
    // Series and colours are matched by position: two empty grey places, then the derivative in
    // green and the cycle in red.
    m_graph_series = {&m_empty_series, &m_empty_series, &m_derivative_points, &m_data_points};
    m_graph_colours = {wxColour(192, 192, 192), wxColour(192, 192, 192), wxColour(0, 255, 0), wxColour(255, 0, 0)};
    m_xy_graph->SetData(m_graph_series, m_graph_colours, {});
    const double R = m_rate > 0.0f ? m_rate : 1.0;
    const wxString title = m_display_channel ? m_display_channel->GetTitleWithUnits() : wxString();
    m_y_axis_panel->SetAxis(title, m_y_max, m_y_min, CAxisPanel::AXIS_VERTICAL, 5, false, wxS("%4.2f"), *wxBLACK);
    // Samples become milliseconds: 400 samples at 100 per second end the axis at 4000.
    m_x_axis_panel->SetAxis(_("Time (ms)"), m_x_max * 1000.0 / R, m_x_min * 1000.0 / R, CAxisPanel::AXIS_HORIZONTAL,
                            5, false, wxS("%4.2f"), *wxBLACK);
    // The span is given in samples, the same unit as the marker positions, and not in the
    // milliseconds of the axis.
    m_xy_graph->SetCursorEntries(1, m_graph_markers, static_cast<int>(m_x_max), wxColour(0, 0, 255));
    m_xy_graph->Refresh();
}

void CLymphContractionsCalcDialog::OnGraphMenu(wxCommandEvent&) { ShowYScaleGraphMenu(); }

void CLymphContractionsCalcDialog::SetYAxisScale(wxCommandEvent&) { AskForYAxisRange(); }

void CLymphContractionsCalcDialog::AutoScaleY(wxCommandEvent&) { TakeChannelYRange(m_display_channel); }

// Unlike the X axis, a range set on the Y axis panel is taken over; the handlers for X below only
// ask for a redraw.
void CLymphContractionsCalcDialog::OnYAxisScaleChanged(wxCommandEvent&) { TakeYAxisPanelRange(); }

// The rebuild sets the X range to the overlay window, so the X axis always spans it.
void CLymphContractionsCalcDialog::SetXAxisScale(wxCommandEvent&)
{
    m_graph_update_requested = true;
}

void CLymphContractionsCalcDialog::AutoScaleX(wxCommandEvent&)
{
    m_graph_update_requested = true;
}

void CLymphContractionsCalcDialog::OnXAxisScaleChanged(wxCommandEvent&)
{
    // The panel's new limits are not read. With a cycle to draw, UpdateGraph puts the range back
    // to 0 up to the window length.
    m_graph_update_requested = true;
}
