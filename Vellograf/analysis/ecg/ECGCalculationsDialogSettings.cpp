// The settings side of the ECG analysis window: the notebook pages, the transfer
// between their controls and the 50 numbered settings, the handlers that turn a
// changed setting into a request, the animal presets and the settings report.
#include "analysis/ecg/ECGCalculationsDialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/choicdlg.h>
#include <wx/choice.h>
#include <wx/notebook.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>
#include <map>

#include "analysis/ECGParameterTables.h"
#include "analysis/ECGSettingsReport.h"
#include "channels/DisplayChannel.h"
#include "charts/ChartEvents.h"
#include "charts/XYDataChart.h"
#include "document/VgfDocument.h"
#include "foundation/DiagnosticLog.h"
#include "shared/DialogScale.h"

namespace
{
enum
{
    ID_DETECTION_NOTE = wxID_STATIC,
    ID_AVERAGE_UNITS = 10050,
    ID_AVERAGE = 10051,
    ID_QRS_WIDTH = 10052,
    ID_PRE_P_BASELINE = 10053,
    ID_MAX_PR = 10054,
    ID_MAX_RT = 10055, // the cycle duration shares it
    ID_MIN_RT = 10056,
    ID_QTC_TYPE = 10057,
    ID_ST_POINT = 10058,
    ID_THRESHOLD = 10059,
    ID_DERIV_SMOOTHING = 10060,
    ID_ISOELECTRIC = 10061,
    ID_PLOT = 10078,
    ID_PLOT_Y = 10079,
    ID_PLOT_X = 10080,
    ID_RESET_ARTIFACTS = 10081,
    ID_RESET_DETECTION = 10083,
    ID_LOAD_PRESETS = 10110,
    ID_P_LARGER = 10111,
    ID_INVERTED_T = 10112,
    ID_INVERTED_QRS = 10113,
    ID_ISO_OFFSET = 10114,
    ID_IGNORE_FIRST = 10115,
    ID_HRV_PAGE = 10117,
    ID_CALC_HRV = 10118,
    ID_HRV_REPORT = 10119,
    ID_EXPORT_RR = 10120,
    ID_DETREND = 10121,
    ID_THRESHOLD_KIND = 10122,
};

// Window ids of the artifact limits, in plot-list order: lower, upper.
constexpr int LIMIT_IDS[ECG_ARTIFACT_MEASURE_COUNT][2] = {{10062, 10063}, {10064, 10065}, {10070, 10071},
                                                          {10066, 10067}, {10068, 10069}, {10072, 10073},
                                                          {10074, 10075}, {10076, 10077}};
// Initial values, ranges and steps of the limit spin boxes.
struct LimitSpin
{
    // A step below 1 also decides that the box shows decimals, see MakeDoubleSpin.
    double value, min, max, step;
};
// Indexed like LIMIT_IDS: first the measure in plot-list order, then 0 for the lower and 1 for the
// upper limit. The tables for ids, limits and names must keep the same order, because one index
// runs through all of them.
constexpr LimitSpin LIMIT_SPINS[ECG_ARTIFACT_MEASURE_COUNT][2] = {
    {{10, 0, 1000, 1}, {1000, 0, 10000, 1}},
    {{0, -10000, 10000, 0.001}, {10000, -1000000, 1000000, 0.001}},
    {{-1000000, -1000000, 1000000, 1}, {1000000, -1000000, 1000000, 1}},
    {{0, -1000000, 1000000, 1}, {1000000, -1000000, 1000000, 1}},
    {{-1000000, -1000000, 1000000, 0.001}, {1000000, -1000000, 1000000, 0.001}},
    {{-1000000, -1000000, 1000000, 0.001}, {1000000, -1000000, 1000000, 0.001}},
    {{-1000000, -1000000, 1000000, 0.001}, {1000000, -1000000, 1000000, 0.001}},
    {{-1000000, -1000000, 1000000, 0.001}, {1000000, -1000000, 1000000, 0.001}},
};

// The rows of the "Detection Algorithms" page, in EWavePoint order.
struct WavePointRow
{
    // Id of the row's "Get" button. OnGetDetectionParameter finds the row by it, so it must be
    // unique in the table.
    int getId;
    const char* label;
    int methodId, percentId;
    // Chooses the four-entry method list of the Q and S points instead of the two-entry one of the
    // P and T points. The stored method is an index into that list, so the same number means
    // different methods in the two kinds of row.
    bool qsMethods;
    ECGSetting::Index method, percent;
    size_t position;  // results-row entry of the wave point
    size_t amplitude; // results-row entry of the amplitude the threshold is a percentage of
};
// The row number is also the index into m_method_combos and m_percent_spins. Load and save go
// through this table, so a new wave point needs its settings and results entries here and nothing
// more in those two loops.
const WavePointRow WAVE_POINT_ROWS[CECGcalculationsdialog::WAVE_POINT_COUNT] = {
    {10084, "Begin of P wave:", 10093, 10099, false, ECGSetting::PBeginMethod, ECGSetting::PBeginPercent, ECGParameters::P_BEGIN,
     ECGParameters::P_AMPLITUDE},
    {10085, "End of P wave:", 10094, 10100, false, ECGSetting::PEndMethod, ECGSetting::PEndPercent, ECGParameters::P_END,
     ECGParameters::P_AMPLITUDE},
    {10088, "Begin of Q wave:", 10097, 10103, true, ECGSetting::QBeginMethod, ECGSetting::QBeginPercent, ECGParameters::Q_BEGIN,
     ECGParameters::R_AMPLITUDE},
    {10089, "End of S wave:", 10098, 10104, true, ECGSetting::SEndMethod, ECGSetting::SEndPercent, ECGParameters::S_END,
     ECGParameters::R_AMPLITUDE},
    {10086, "Begin of T wave:", 10095, 10101, false, ECGSetting::TBeginMethod, ECGSetting::TBeginPercent, ECGParameters::T_BEGIN,
     ECGParameters::T_AMPLITUDE},
    {10087, "End of T wave:", 10096, 10102, false, ECGSetting::TEndMethod, ECGSetting::TEndPercent, ECGParameters::T_END,
     ECGParameters::T_AMPLITUDE},
};

// Two words translated one by one and joined with a blank.
wxString Words(const char* first, const char* second)
{
    return wxGetTranslation(first) + " " + wxGetTranslation(second);
}

wxChoice* MakeChoice(wxWindow* parent, int id, std::initializer_list<wxString> items, int selected)
{
    auto* choice = new wxChoice(parent, id);
    for (const wxString& item : items)
        choice->Append(item);
    // A selection set by code sends no event, so building the pages does not request a beat
    // detection.
    choice->SetSelection(selected);
    return choice;
}

// GTK draws its two buttons beside the number, so a spin box gets the width the
// toolkit asks for (a fixed narrower one hides the "+" button).

wxSpinCtrl* MakeSpin(wxWindow* parent, int id, int value, int min, int max)
{
    return new wxSpinCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                          wxSP_ARROW_KEYS, min, max, value);
}

wxSpinCtrlDouble* MakeDoubleSpin(wxWindow* parent, int id, double value, double min, double max, double step)
{
    auto* spin = new wxSpinCtrlDouble(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                      wxSP_ARROW_KEYS, min, max, value, step);
    // A step of 0.001 shows three decimals and a step of 1 shows none, so the smallest step stays
    // visible in the box.
    spin->SetDigits(step < 1.0 ? 3 : 0);
    return spin;
}

wxScrolledWindow* MakeScrolledPage(wxNotebook* notebook, int id)
{
    auto* page = new wxScrolledWindow(notebook, id, wxDefaultPosition, wxDefaultSize,
                                      wxSUNKEN_BORDER | wxHSCROLL | wxVSCROLL);
    // With a scroll rate of zero the window would not scroll at all, and controls below the
    // visible part could not be reached.
    page->SetScrollRate(1, 1);
    return page;
}

// A whole number stored as a double, truncated toward zero for an integer control.
int Whole(double v)
{
    // The limit comes before the cast because converting a double outside the range of int is
    // undefined. 4.9 gives 4, -4.9 gives -4, and NaN or infinity gives 0.
    return std::isfinite(v) ? static_cast<int>(std::clamp(std::trunc(v), -2.0e9, 2.0e9)) : 0;
}

// A stored number that does not fit the list leaves the present choice alone: 7 in a list of three
// items changes nothing. This keeps a damaged or foreign record from clearing a combo box.
void SelectItem(wxChoice* choice, double v)
{
    const int i = Whole(v);
    if (i >= 0 && i < static_cast<int>(choice->GetCount()))
        choice->SetSelection(i);
}
} // namespace

// Creates the controls with their starting values, then the reset values of the limits, then the
// event bindings. It has to run before LoadParameterData and SaveParameterData, which use the
// controls without a check for null. The windows belong to their parents, so the member pointers
// own nothing.
void CECGcalculationsdialog::CreateSettingsPages(wxNotebook* notebook)
{
    // ---- "Channels"
    auto* channels = new wxPanel(notebook, ID_CHANNELS_PAGE, wxDefaultPosition, wxDefaultSize,
                                 wxSUNKEN_BORDER | wxTAB_TRAVERSAL);
    auto* channelGrid = new wxFlexGridSizer(2, 5, 5);
    m_channel_combo = new wxChoice(channels, ID_CHANNEL_COMBO);
    // The position in the list is what the DataRange setting stores, so the order of the items is
    // part of the saved format. The same goes for the QTc, isoelectric line and threshold lists.
    m_data_range_combo =
        MakeChoice(channels, ID_DATA_RANGE_COMBO, {_("Selection"), _("Current Block"), _("Complete File")}, 0);
    channelGrid->Add(new wxStaticText(channels, wxID_STATIC, Words("ECG", "Channel")), 0, wxALIGN_CENTER_VERTICAL);
    channelGrid->Add(m_channel_combo, 0, wxEXPAND);
    channelGrid->Add(new wxStaticText(channels, wxID_STATIC, _("Data Range")), 0, wxALIGN_CENTER_VERTICAL);
    channelGrid->Add(m_data_range_combo, 0, wxEXPAND);
    auto* channelsSizer = new wxBoxSizer(wxVERTICAL);
    channelsSizer->Add(channelGrid, 0, wxALL, 5);
    channels->SetSizer(channelsSizer);
    notebook->AddPage(channels, _("Channels"));

    // ---- "Settings"
    wxScrolledWindow* settings = MakeScrolledPage(notebook, ID_SETTINGS_PAGE);
    auto* settingsSizer = new wxBoxSizer(wxVERTICAL);
    settingsSizer->Add(new wxButton(settings, ID_LOAD_PRESETS, _("Load Presets...")), 0, wxALL, 5);
    auto* grid = new wxFlexGridSizer(3, 3, 5);
    // Each call fills exactly three cells. A row without a unit gets a spacer, since a missing
    // cell would shift all the rows after it.
    auto row = [&](const wxString& label, wxWindow* control, wxWindow* unit) {
        grid->Add(new wxStaticText(settings, wxID_STATIC, label), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(control, 0);
        if (unit)
            grid->Add(unit, 0, wxALIGN_CENTER_VERTICAL);
        else
            grid->AddSpacer(0);
    };
    auto unit = [&](const wxString& text) { return new wxStaticText(settings, wxID_STATIC, text); };
    // The box holds the length without its sign. The unit list beside it decides whether
    // SaveParameterData stores the value as positive or negative.
    m_average_spin = MakeSpin(settings, ID_AVERAGE, 5, 1, 10000);
    m_average_units_combo = MakeChoice(settings, ID_AVERAGE_UNITS, {_("cycles"), _("seconds")}, 0);
    row(_("Average"), m_average_spin, m_average_units_combo);
    m_qrs_width_spin = MakeSpin(settings, ID_QRS_WIDTH, 35, 1, 1000);
    row(_("Typical QRS width"), m_qrs_width_spin, unit(_("ms")));
    m_pre_p_baseline_spin = MakeSpin(settings, ID_PRE_P_BASELINE, 20, 1, 1000);
    row(_("Pre-P Baseline"), m_pre_p_baseline_spin, unit(_("ms")));
    m_max_pr_spin = MakeSpin(settings, ID_MAX_PR, 100, 1, 1000);
    row(_("Maximum P-R"), m_max_pr_spin, unit(_("ms")));
    m_min_rt_spin = MakeSpin(settings, ID_MIN_RT, 0, 0, 1000);
    row(_("Minumum R-T"), m_min_rt_spin, unit(_("ms")));
    m_max_rt_spin = MakeSpin(settings, ID_MAX_RT, 200, 1, 1000);
    row(_("Maximum R-T"), m_max_rt_spin, unit(_("ms")));
    // Because the id is shared with the maximum R-T, the binding for ID_MAX_RT further down serves
    // changes of the cycle duration too. Giving this box an id of its own would need a binding of
    // its own.
    m_cycle_duration_spin = MakeSpin(settings, ID_MAX_RT, 1000, 1, 10000);
    row(Words("Cycle", "Duration"), m_cycle_duration_spin, unit(_("ms")));
    settingsSizer->Add(grid, 0, wxALL, 5);

    auto line = [&](std::initializer_list<wxWindow*> windows) {
        auto* h = new wxBoxSizer(wxHORIZONTAL);
        for (wxWindow* w : windows)
            h->Add(w, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
        settingsSizer->Add(h, 0, wxALL, 5);
    };
    m_qtc_type_combo = MakeChoice(settings, ID_QTC_TYPE,
                                  {_("Bazett"), _("Fridericia"), _("Framingham"), _("Hodge")}, 0);
    line({unit(_("QTc type")), m_qtc_type_combo});
    m_st_point_spin = MakeSpin(settings, ID_ST_POINT, 50, 0, 1000);
    line({unit(_("Measure ST Elevation at")), m_st_point_spin, unit(_("ms after QRS"))});
    // Item 1 is the starting choice, and the offset beside it is stored as a setting of its own,
    // so it can be combined with each of the three lines.
    m_isoelectric_combo = MakeChoice(
        settings, ID_ISOELECTRIC, {_("Mean of All points "), _("Mean of PreP points only"), _("Zero")}, 1);
    m_iso_offset_spin = MakeDoubleSpin(settings, ID_ISO_OFFSET, 0, -10000, 10000, 0.001);
    line({unit(_("Isoelectric Line is")), m_isoelectric_combo, unit(" + "), m_iso_offset_spin});
    m_p_larger_check = new wxCheckBox(settings, ID_P_LARGER, _("P wave may be larger than R wave"));
    line({m_p_larger_check});
    m_inverted_t_check = new wxCheckBox(settings, ID_INVERTED_T, _("Inverted T-wave"));
    line({m_inverted_t_check});
    m_inverted_qrs_check = new wxCheckBox(settings, ID_INVERTED_QRS, _("Inverted QRS"));
    line({m_inverted_qrs_check});
    m_ignore_first_spin = MakeSpin(settings, ID_IGNORE_FIRST, 0, 0, 1000);
    line({unit(_("Ignore first")), m_ignore_first_spin, unit(_("sec in Block"))});
    // The lowest sensitivity is 2. With the fixed threshold, which divides the detector's peak by
    // this number, a larger value means a lower threshold and more beats found.
    m_threshold_spin = MakeSpin(settings, ID_THRESHOLD, 2, 2, 100);
    line({unit(_("Cycle Detection Threshold Sensitivity")), m_threshold_spin});
    // The adaptive threshold follows the beats and the noise, so that one large beat or
    // artefact does not hide the others; the fixed one is the detector's peak over the
    // selection divided by the sensitivity.
    m_threshold_kind_combo = MakeChoice(settings, ID_THRESHOLD_KIND,
                                        {_("Adaptive (follows beats and noise)"), _("Fixed: detector peak / sensitivity")}, 0);
    line({unit(_("Beat threshold")), m_threshold_kind_combo});
    m_deriv_smoothing_spin = MakeSpin(settings, ID_DERIV_SMOOTHING, 5, 2, 100);
    line({unit(_("Derivative smoothing factor")), m_deriv_smoothing_spin});
    settings->SetSizer(settingsSizer);
    notebook->AddPage(settings, _("Settings"));

    // ---- "Artifact Removal"
    wxScrolledWindow* artifacts = MakeScrolledPage(notebook, ID_ARTIFACT_PAGE);
    auto* artifactSizer = new wxBoxSizer(wxVERTICAL);
    auto* limits = new wxFlexGridSizer(5, 5, 5);
    static const char* const measureLabels[ECG_ARTIFACT_MEASURE_COUNT] = {
        "Rate (bpm)", "R Amplitude", "Activity", "Noise", "Minimum", "P Amplitude", "T Amplitude", "Delta RR"};
    // Each pass adds the five cells of one grid row, which reads as lower limit, name, upper
    // limit. The index k is the measure number that LIMIT_SPINS, LIMIT_IDS and ECG_ARTIFACT_LIMITS
    // share.
    for (int k = 0; k < ECG_ARTIFACT_MEASURE_COUNT; ++k)
    {
        const LimitSpin& lo = LIMIT_SPINS[k][0];
        const LimitSpin& hi = LIMIT_SPINS[k][1];
        m_limit_min_spins[k] = MakeDoubleSpin(artifacts, LIMIT_IDS[k][0], lo.value, lo.min, lo.max, lo.step);
        m_limit_max_spins[k] = MakeDoubleSpin(artifacts, LIMIT_IDS[k][1], hi.value, hi.min, hi.max, hi.step);
        limits->Add(m_limit_min_spins[k]);
        limits->Add(new wxStaticText(artifacts, wxID_STATIC, "<"), 0, wxALIGN_CENTER_VERTICAL);
        limits->Add(new wxStaticText(artifacts, wxID_STATIC, wxGetTranslation(measureLabels[k])), 0,
                    wxALIGN_CENTER_VERTICAL);
        limits->Add(new wxStaticText(artifacts, wxID_STATIC, "<= "), 0, wxALIGN_CENTER_VERTICAL);
        limits->Add(m_limit_max_spins[k]);
    }
    artifactSizer->Add(limits, 0, wxALL, 5);
    // Emptied first, so that a second call would not double the names. Their order must match the
    // measure numbers, because the position chosen in the two plot lists goes straight to
    // MeasureOf.
    m_measure_names.clear();
    for (const char* name :
         {"Rate", "R Amplitude", "Activity", "Noise", "Minimum", "P Amplitude", "T Amplitude", "Delta RR"})
        m_measure_names.push_back(wxGetTranslation(name));
    m_plot_y_combo = new wxChoice(artifacts, ID_PLOT_Y);
    m_plot_x_combo = new wxChoice(artifacts, ID_PLOT_X);
    for (const wxString& name : m_measure_names)
    {
        m_plot_y_combo->Append(name);
        m_plot_x_combo->Append(name);
    }
    // The plot starts with the R amplitude, measure 1, against the rate, measure 0.
    m_plot_y_combo->SetSelection(1);
    m_plot_x_combo->SetSelection(0);
    auto* plotRow = new wxBoxSizer(wxHORIZONTAL);
    plotRow->Add(new wxButton(artifacts, ID_PLOT, _("Plot")), 0, wxRIGHT, 5);
    plotRow->Add(m_plot_y_combo, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    plotRow->Add(new wxStaticText(artifacts, wxID_STATIC, _("vs.")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    plotRow->Add(m_plot_x_combo, 0, wxALIGN_CENTER_VERTICAL);
    artifactSizer->Add(plotRow, 0, wxALL, 5);
    artifactSizer->Add(new wxButton(artifacts, ID_RESET_ARTIFACTS, _("Reset Artifact Parameters")), 0, wxALL, 5);
    // Starts with an explanation of the measures. As soon as a beat is chosen, ShowGroup replaces
    // the text with the parameters of that beat.
    m_artifact_note_text = new wxTextCtrl(
        artifacts, ID_ARTIFACT_NOTE_TEXT,
        _("\n\nNote:\nRate: Heart Rate\nR-Amplitude: Peak of R minus the baseline\nActivity: Sum of the difference "
          "between adjacent points\nNoise: Sum ofthe square of the distance of each point from the baseline.\n"
          "Minimum: Baseline - Minimum value \n"),
        wxDefaultPosition, wxSize(-1, ScaledPixels(150)), wxTE_MULTILINE | wxTE_READONLY);
    artifactSizer->Add(m_artifact_note_text, 1, wxEXPAND | wxALL, 5);
    artifacts->SetSizer(artifactSizer);
    notebook->AddPage(artifacts, _("Artifact Removal"));

    // ---- "Detection Algorithms"
    wxScrolledWindow* detection = MakeScrolledPage(notebook, ID_DETECTION_PAGE);
    auto* detectionSizer = new wxBoxSizer(wxVERTICAL);
    detectionSizer->Add(new wxStaticText(detection, wxID_STATIC,
                                         _("To Get Detection Parameters from Graph,\nclick on the the Get button "
                                           "next to the parameter.")),
                        0, wxALL, 5);
    auto* wavePoints = new wxFlexGridSizer(5, 5, 5);
    const wxString ptMethods[] = {_("IsoElec. Cross. +"), _("dvdt zero +")};
    const wxString qsMethods[] = {_("pos IsoElec. Cross. +"), _("neg IsoElec. Cross. +"), Words("Minimum", "Value"),
                                  _("dvdt zero +")};
    for (int w = 0; w < WAVE_POINT_COUNT; ++w)
    {
        const WavePointRow& r = WAVE_POINT_ROWS[w];
        auto* get = new wxButton(detection, r.getId, _("Get"), wxDefaultPosition, wxSize(50, -1));
        m_method_combos[w] = new wxChoice(detection, r.methodId);
        // The lists follow the row's qsMethods flag, and their order must stay as it is: the
        // stored settings and the presets name a method by its position.
        if (r.qsMethods)
            m_method_combos[w]->Append(4, qsMethods);
        else
            m_method_combos[w]->Append(2, ptMethods);
        m_method_combos[w]->SetSelection(0);
        // Negative percentages are allowed, since a wave point may lie on the other side of the
        // isoelectric line from its peak.
        m_percent_spins[w] = MakeDoubleSpin(detection, r.percentId, 0, -1000, 1000, 0.001);
        // The P rows are told apart by their results entry and the Q and S rows by their flag.
        // What remains are the two T rows.
        const wxString unitText = r.position == ECGParameters::P_BEGIN || r.position == ECGParameters::P_END
                                      ? _("% ") + _("of P Amp.")
                                  : r.qsMethods ? _("% of R Amp.")
                                                : _("% of T Amp.");
        wavePoints->Add(get);
        wavePoints->Add(new wxStaticText(detection, wxID_STATIC, wxGetTranslation(r.label)), 0,
                        wxALIGN_CENTER_VERTICAL);
        wavePoints->Add(m_method_combos[w]);
        wavePoints->Add(m_percent_spins[w]);
        wavePoints->Add(new wxStaticText(detection, wxID_STATIC, unitText), 0, wxALIGN_CENTER_VERTICAL);
        // One handler serves the buttons of all six rows and finds the row again by the id of the
        // event. The method and percentage handlers need no row, because SaveParameterData reads
        // all the rows anyway.
        Bind(wxEVT_BUTTON, &CECGcalculationsdialog::OnGetDetectionParameter, this, r.getId);
        Bind(wxEVT_CHOICE, &CECGcalculationsdialog::OnSettingComboChanged, this, r.methodId);
        Bind(wxEVT_SPINCTRLDOUBLE, &CECGcalculationsdialog::OnSettingSpinDoubleChanged, this, r.percentId);
    }
    detectionSizer->Add(wavePoints, 0, wxALL, 5);
    detectionSizer->Add(new wxButton(detection, ID_RESET_DETECTION, _("Reset Parameters")), 0, wxALL, 5);
    detectionSizer->Add(
        new wxStaticText(detection, ID_DETECTION_NOTE,
                         _("Note:\npos IsoElec. Cross.: The point where the ECG signal crosses the isoelectric line\n"
                           "\tfrom below the isoelectric line to above the isoelectric line\nneg IsoElec. Cross.: The "
                           "point where the ECG signal crosses the isoelectric line\n\t from above the isoelectric "
                           "line to below the isoelectric line\n")),
        0, wxALL, 5);
    detection->SetSizer(detectionSizer);
    notebook->AddPage(detection, _("Detection Algorithms"));

    // ---- "Outliers": the text that follows the results table in Copy and Export.
    m_results_text = new wxTextCtrl(notebook, ID_OUTLIERS_TEXT, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                    wxTE_MULTILINE);
    notebook->AddPage(m_results_text, _("Outliers"));

    // ---- "HRV"
    wxScrolledWindow* hrv = MakeScrolledPage(notebook, ID_HRV_PAGE);
    auto* hrvSizer = new wxBoxSizer(wxVERTICAL);
    m_calc_hrv_button = new wxButton(hrv, ID_CALC_HRV, _("Calculate HRV Parameters"));
    hrvSizer->Add(m_calc_hrv_button, 0, wxALL, 5);
    auto* detrendRow = new wxBoxSizer(wxHORIZONTAL);
    // The number goes to the calculation as its half width. CalculateHRV reads it from the box at
    // the moment of the calculation and also writes it to the settings.
    m_detrend_spin = MakeSpin(hrv, ID_DETREND, 5, 0, 10000);
    detrendRow->Add(new wxStaticText(hrv, wxID_STATIC, _("Detrend RR interval factor")), 0,
                    wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    detrendRow->Add(m_detrend_spin);
    hrvSizer->Add(detrendRow, 0, wxALL, 5);
    m_hrv_report_text = new wxTextCtrl(hrv, ID_HRV_REPORT, wxEmptyString, wxDefaultPosition,
                                       wxSize(-1, ScaledPixels(250)), wxTE_MULTILINE);
    hrvSizer->Add(m_hrv_report_text, 1, wxEXPAND | wxALL, 5);
    hrvSizer->Add(new wxButton(hrv, ID_EXPORT_RR, _("Export RR intervals")), 0, wxALL, 5);
    hrv->SetSizer(hrvSizer);
    notebook->AddPage(hrv, _("HRV"));

    // Reset values of the artifact limits; a preset replaces the two rate entries.
    m_artifact_reset_values.fill(0.0);
    for (const ECGArtifactLimit& limit : ECG_ARTIFACT_LIMITS)
    {
        // The array is indexed by setting number, not by measure number, so it has entries without
        // a limit too, which stay 0. OnResetArtifactParameters and OnLoadPresets use the same
        // numbering.
        m_artifact_reset_values[limit.low] = limit.lowReset;
        m_artifact_reset_values[limit.high] = limit.highReset;
    }

    // ---- Handlers
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnChChanged(); }, ID_CHANNEL_COMBO);
    // The casts bring the ids to one type. The braced list of a range-for needs a single element
    // type, and these constants come from different enumerations.
    for (int id : {static_cast<int>(ID_DATA_RANGE_COMBO), static_cast<int>(ID_AVERAGE_UNITS),
                   static_cast<int>(ID_THRESHOLD_KIND)})
        Bind(wxEVT_CHOICE, &CECGcalculationsdialog::OnSettingComboChanged, this, id);
    for (int id : {ID_QRS_WIDTH, ID_PRE_P_BASELINE, ID_MAX_PR, ID_MAX_RT, ID_ST_POINT, ID_THRESHOLD})
        Bind(wxEVT_SPINCTRL, &CECGcalculationsdialog::OnSettingSpinChanged, this, id);
    // Kept apart from the loop above because a new average length asks only for another grouping
    // of the beats, not for their detection.
    Bind(wxEVT_SPINCTRL, &CECGcalculationsdialog::OnAverageLengthChanged, this, ID_AVERAGE);
    for (int k : {0, 1, 2, 3}) // rate, R amplitude, activity and noise take effect at once
        for (int side : {0, 1})
            Bind(wxEVT_SPINCTRLDOUBLE, &CECGcalculationsdialog::OnArtifactLimitChanged, this, LIMIT_IDS[k][side]);
    Bind(wxEVT_CHOICE, &CECGcalculationsdialog::OnGraphOptionChanged, this, ID_QTC_TYPE);
    Bind(wxEVT_BUTTON, &CECGcalculationsdialog::OnLoadPresets, this, ID_LOAD_PRESETS);
    Bind(wxEVT_BUTTON, &CECGcalculationsdialog::OnPlotArtifacts, this, ID_PLOT);
    Bind(wxEVT_BUTTON, &CECGcalculationsdialog::OnResetDetectionParameters, this, ID_RESET_DETECTION);
    Bind(wxEVT_BUTTON, &CECGcalculationsdialog::OnResetArtifactParameters, this, ID_RESET_ARTIFACTS);
    Bind(wxEVT_CHART_CURSOR_MOVED, &CECGcalculationsdialog::OnGraphPointMoved, this, ID_XY_GRAPH);
    Bind(wxEVT_CHART_DOUBLE_CLICK, &CECGcalculationsdialog::OnGraphDoubleClick, this, ID_XY_GRAPH);
    Bind(wxEVT_MENU, &CECGcalculationsdialog::OnViewECGGraph, this, ID_VIEW_ECG_GRAPH);
    Bind(wxEVT_MENU, &CECGcalculationsdialog::OnViewAverageECGGraph, this, ID_VIEW_AVERAGE_ECG_GRAPH);
    Bind(wxEVT_MENU, &CECGcalculationsdialog::OnViewArtifactGraph, this, ID_VIEW_ARTIFACT_GRAPH);
    Bind(wxEVT_MENU, &CECGcalculationsdialog::OnViewWaterfallPlot, this, ID_VIEW_WATERFALL_PLOT);
    Bind(wxEVT_MENU, &CECGcalculationsdialog::OnViewHRVPowerGraph, this, ID_VIEW_HRV_POWER_GRAPH);
    Bind(wxEVT_BUTTON, &CECGcalculationsdialog::OnCalculateHRV, this, ID_CALC_HRV);
    Bind(wxEVT_BUTTON, &CECGcalculationsdialog::OnExportRRIntervals, this, ID_EXPORT_RR);
}

// Fills the controls from the stored settings, which may come from a shorter, older record. The
// channel is settled first, then the settings as far as the record has them, and the channel
// handler runs last, when the controls are complete.
void CECGcalculationsdialog::LoadParameterData()
{
    WriteDiagnosticLog("CECGcalculationsdialog::LoadParameterData entered");
    // Without a document the map stays empty, and so does the channel list. The map is sorted by
    // number, so the channels appear in ascending order whatever order they were added in.
    std::map<int, wxString> titles;
    if (m_document)
        m_document->GetChannelTitleMap(titles);
    m_channel_combo->Clear();
    // Ensures that entry 0 exists before it is read as the stored channel.
    if (m_calc_data.m_channels.empty())
        m_calc_data.m_channels.push_back(0);
    const int stored = m_calc_data.m_channels[0];
    bool matched = false;
    int candidate = -1;
    for (const auto& [number, title] : titles)
    {
        // The channel number travels with the item as client data, because the position in the
        // list need not equal it: channels 2 and 5 stand at positions 0 and 1.
        const int item = m_channel_combo->Append(title, reinterpret_cast<void*>(static_cast<wxUIntPtr>(number)));
        if (number == stored)
        {
            m_channel_combo->SetSelection(item);
            matched = true;
        }
        // Remembers the last title that fits, as each later match replaces the earlier one. With
        // the titles "ECG 1" and "ECG 2" and no stored channel among them, the second is chosen.
        if (title.Contains(_("ECG")) || title.Contains(_("EKG")))
            candidate = item;
    }
    // The fallback runs from the stored channel to a title that fits and then to the first item.
    // An empty list is left without a selection.
    if (!matched && m_channel_combo->GetCount() > 0)
        m_channel_combo->SetSelection(candidate >= 0 ? candidate : 0);

    std::vector<double>& p = m_calc_data.m_parameters;
    // The length is noted before the record is lengthened below. The tests that follow ask which
    // settings the record really had, and p.size() could no longer tell them.
    const size_t n = p.size();
    // A record this short is not read at all: apart from the data range, the controls keep the
    // values they have.
    if (n < 33)
        m_data_range_combo->SetSelection(0);
    else
    {
        SelectItem(m_data_range_combo, p[ECGSetting::DataRange]);
        m_threshold_spin->SetValue(Whole(p[ECGSetting::ThresholdSensitivity]));
        // The sign carries the unit: -10 shows as 10 seconds and 10 as 10 cycles.
        // SaveParameterData puts the sign back.
        m_average_units_combo->SetSelection(p[ECGSetting::AverageLength] < 0 ? 1 : 0);
        m_average_spin->SetValue(Whole(std::fabs(p[ECGSetting::AverageLength])));
        m_qrs_width_spin->SetValue(Whole(p[ECGSetting::QRSWidth]));
        m_pre_p_baseline_spin->SetValue(Whole(p[ECGSetting::PrePBaseline]));
        m_max_pr_spin->SetValue(Whole(p[ECGSetting::MaxPR]));
        m_max_rt_spin->SetValue(Whole(p[ECGSetting::MaxRT]));
        if (n > 37)
            m_min_rt_spin->SetValue(Whole(p[ECGSetting::MinRT]));
        // Records of older versions lack the later settings.
        p.resize(ECGSetting::ECG_SETTING_COUNT, 0.0);
        if (n < 41)
        {
            // The zeros from the resize would set both limits of these measures to 0. Limits this
            // wide let a record without them behave as if it had none.
            p[ECGSetting::PAmpMin] = p[ECGSetting::TAmpMin] = -100000;
            p[ECGSetting::PAmpMax] = p[ECGSetting::TAmpMax] = 100000;
        }
        if (n < 43)
        {
            // Opened wide for the same reason as the amplitudes above, for records that end before
            // the Delta RR limits.
            p[ECGSetting::DeltaRRMin] = -100000;
            p[ECGSetting::DeltaRRMax] = 100000;
        }
        if (n < 44)
            p[ECGSetting::DetrendRRFactor] = 5;
        if (n < 48)
            p[ECGSetting::InvertedQRS] = 0;
        m_st_point_spin->SetValue(Whole(p[ECGSetting::STPoint]));
        SelectItem(m_qtc_type_combo, p[ECGSetting::QTcType]);
        // Has to follow the wide limits filled in above, or the boxes would show the zeros from
        // the resize.
        ArtifactLimitsToControls();
        SelectItem(m_isoelectric_combo, p[ECGSetting::IsoelectricLine]);
        for (int w = 0; w < WAVE_POINT_COUNT; ++w)
        {
            const WavePointRow& r = WAVE_POINT_ROWS[w];
            m_percent_spins[w]->SetValue(p[r.percent]);
            // A record of 45 settings or fewer leaves the P-begin list at its present choice
            // instead of taking a filled-in value. The other methods are taken from each record
            // that gets this far.
            if (r.method != ECGSetting::PBeginMethod || n > 45)
                SelectItem(m_method_combos[w], p[r.method]);
        }
        // From here on each control is set only if the record was long enough. One with 35
        // settings sets the two check boxes for the P and T waves and leaves the ignored seconds
        // and all that follows as they are.
        if (n > 33)
            m_p_larger_check->SetValue(p[ECGSetting::PLargerThanR] != 0);
        if (n > 34)
            m_inverted_t_check->SetValue(p[ECGSetting::InvertedT] != 0);
        if (n > 35)
            m_ignore_first_spin->SetValue(Whole(p[ECGSetting::IgnoreFirstSeconds]));
        if (n > 36)
            m_cycle_duration_spin->SetValue(Whole(p[ECGSetting::CycleDuration]));
        if (n > 44)
            m_detrend_spin->SetValue(Whole(p[ECGSetting::DetrendRRFactor]));
        if (n > 46)
            m_deriv_smoothing_spin->SetValue(Whole(p[ECGSetting::DerivativeSmoothing]));
        if (n > 47)
            m_iso_offset_spin->SetValue(p[ECGSetting::IsoelectricOffset]);
        if (n > 48)
            m_inverted_qrs_check->SetValue(p[ECGSetting::InvertedQRS] != 0);
        // Records of before the adaptive threshold take it: theirs was worked out again
        // from the selection at every run, nothing in them relies on it.
        m_threshold_kind_combo->SetSelection(n > 49 && p[ECGSetting::FixedThreshold] > 0.0 ? 1 : 0);
    }
    WriteDiagnosticLog("CECGcalculationsdialog::LoadParameterData Before OnChChanged");
    // Selecting an item by code sends no event, so the channel handler is called directly. It runs
    // for short records too.
    OnChChanged();
    WriteDiagnosticLog("CECGcalculationsdialog::LoadParameterData exit");
}

// Shows the stored limits in the boxes and puts reversed pairs in order on the way. It changes the
// stored settings as well, not only what is displayed.
void CECGcalculationsdialog::ArtifactLimitsToControls()
{
    std::vector<double>& p = m_calc_data.m_parameters;
    // The limits are addressed by setting number, so the vector must have its full length before
    // the loop.
    if (p.size() < ECGSetting::ECG_SETTING_COUNT)
        p.resize(ECGSetting::ECG_SETTING_COUNT, 0.0);
    for (int k = 0; k < ECG_ARTIFACT_MEASURE_COUNT; ++k)
    {
        const ECGArtifactLimit& limit = ECG_ARTIFACT_LIMITS[k];
        // A pair stored as 600 and 200 becomes 200 and 600. Left as it was, no value could lie
        // between the limits.
        if (p[limit.low] > p[limit.high])
            std::swap(p[limit.low], p[limit.high]);
        m_limit_min_spins[k]->SetValue(p[limit.low]);
        m_limit_max_spins[k]->SetValue(p[limit.high]);
    }
}

// Carries the state of the controls into the settings and then brings up to date what depends on
// them: the cycle window, the x axis if it follows automatically, and the text above the results.
// Handlers that change a control by code call it themselves, since no event does it for them.
void CECGcalculationsdialog::SaveParameterData()
{
    std::vector<double>& p = m_calc_data.m_parameters;
    // The full length is set first, because the assignments below write by index and do not grow
    // the vector.
    p.resize(ECGSetting::ECG_SETTING_COUNT, 0.0);
    // Entry 0 is written at the end of this method, so the list must have room for it.
    m_calc_data.m_text_parameters.resize(3);
    p[ECGSetting::DataRange] = m_data_range_combo->GetSelection();
    p[ECGSetting::ThresholdSensitivity] = m_threshold_spin->GetValue();
    const bool cycles = m_average_units_combo->GetSelection() == 0;
    // Seconds are stored as a negative number: 10 with the unit "seconds" becomes -10.
    // LoadParameterData reads the unit from the sign.
    p[ECGSetting::AverageLength] = cycles ? m_average_spin->GetValue() : -m_average_spin->GetValue();
    p[ECGSetting::QRSWidth] = m_qrs_width_spin->GetValue();
    p[ECGSetting::PrePBaseline] = m_pre_p_baseline_spin->GetValue();
    p[ECGSetting::MaxPR] = m_max_pr_spin->GetValue();
    p[ECGSetting::MaxRT] = m_max_rt_spin->GetValue();
    p[ECGSetting::MinRT] = m_min_rt_spin->GetValue();
    p[ECGSetting::STPoint] = m_st_point_spin->GetValue();
    p[ECGSetting::QTcType] = m_qtc_type_combo->GetSelection();
    // The boxes are stored as they stand. A lower limit above the upper one is put in order when
    // ArtifactLimitsToControls next runs.
    for (int k = 0; k < ECG_ARTIFACT_MEASURE_COUNT; ++k)
    {
        p[ECG_ARTIFACT_LIMITS[k].low] = m_limit_min_spins[k]->GetValue();
        p[ECG_ARTIFACT_LIMITS[k].high] = m_limit_max_spins[k]->GetValue();
    }
    p[ECGSetting::IsoelectricLine] = m_isoelectric_combo->GetSelection();
    for (int w = 0; w < WAVE_POINT_COUNT; ++w)
    {
        p[WAVE_POINT_ROWS[w].method] = m_method_combos[w]->GetSelection();
        p[WAVE_POINT_ROWS[w].percent] = m_percent_spins[w]->GetValue();
    }
    p[ECGSetting::PLargerThanR] = m_p_larger_check->GetValue() ? 1 : 0;
    p[ECGSetting::InvertedT] = m_inverted_t_check->GetValue() ? 1 : 0;
    p[ECGSetting::IgnoreFirstSeconds] = m_ignore_first_spin->GetValue();
    p[ECGSetting::CycleDuration] = m_cycle_duration_spin->GetValue();
    p[ECGSetting::DetrendRRFactor] = m_detrend_spin->GetValue();
    p[ECGSetting::DerivativeSmoothing] = m_deriv_smoothing_spin->GetValue();
    p[ECGSetting::IsoelectricOffset] = m_iso_offset_spin->GetValue();
    p[ECGSetting::InvertedQRS] = m_inverted_qrs_check->GetValue() ? 1 : 0;
    p[ECGSetting::FixedThreshold] = m_threshold_kind_combo->GetSelection() == 1 ? 1 : 0;

    // The cycle window around R, s.
    m_window_start_time = -(p[ECGSetting::MaxPR] + p[ECGSetting::PrePBaseline]) / 1000.0;
    m_window_end_time = m_window_start_time + static_cast<float>(p[ECGSetting::CycleDuration] / 1000.0);
    // A range set by the user is kept here. ShowGroup later cuts it to the new window if it
    // reaches beyond.
    if (m_ecg_auto_x)
    {
        m_x_min = m_window_start_time;
        m_x_max = m_window_end_time;
    }

    if (m_display_channel)
    {
        // Built after all the settings are written, as the report is made from them. Without a
        // display channel the former text stays.
        ECGSettingsReportInput in;
        in.programName = wxTheApp ? wxTheApp->GetAppDisplayName() : wxString("Vellograf");
        in.channelTitle = m_display_channel->GetTitle();
        in.settings = p;
        in.averageInCycles = cycles;
        in.rangeStart = m_range_start_datetime;
        in.rangeDuration = m_range_duration;
        const ECGSettingsReport report = BuildECGSettingsReport(in);
        m_text_before_table = report.text;
        m_calc_data.m_text_parameters[0] = report.selectionEntry;
    }
}

void CECGcalculationsdialog::OnSettingComboChanged(wxCommandEvent&)
{
    // The three setting handlers do the same and differ only in the event class, which Bind
    // requires to match the event type.
    RequestBeatDetection();
}

void CECGcalculationsdialog::OnSettingSpinChanged(wxSpinEvent&)
{
    RequestBeatDetection();
}

void CECGcalculationsdialog::OnSettingSpinDoubleChanged(wxSpinDoubleEvent&)
{
    RequestBeatDetection();
}

void CECGcalculationsdialog::OnAverageLengthChanged(wxSpinEvent&)
{
    // Only flags are set here, so turning the arrow through many values in a row costs no
    // calculation for each step.
    m_regroup = true;
    m_recalc_requested = true;
}

void CECGcalculationsdialog::OnArtifactLimitChanged(wxSpinDoubleEvent&)
{
    // Saved first, so that the regrouping works with the limits just entered and not with the ones
    // before.
    SaveParameterData();
    RequestRegroup();
}

// Takes a threshold from the graph: the height of the chosen group's average at the measured wave
// point, as a percentage of the wave's amplitude above the isoelectric line. The group graph must
// be showing, because ShowGroup keeps m_average_cycle for the group on display.
void CECGcalculationsdialog::OnGetDetectionParameter(wxCommandEvent& event)
{
    if (m_graph_kind != GRAPH_ECG)
        return;
    int w = 0;
    // If no row has the id, w ends at WAVE_POINT_COUNT, and the test after the loop returns before
    // the table is read with it.
    while (w < WAVE_POINT_COUNT && WAVE_POINT_ROWS[w].getId != event.GetId())
        ++w;
    const int g = SelectedGroup();
    if (w == WAVE_POINT_COUNT || g < 0 || g >= static_cast<int>(m_results.size()))
        return;
    const std::vector<double>& row = m_results[static_cast<size_t>(g)];
    const WavePointRow& r = WAVE_POINT_ROWS[w];
    if (row.size() < ECGParameters::ROW_LENGTH)
        return;
    // The position is a sample index into the cycle and the two others are signal levels. The test
    // below is written as a negated comparison so that a NaN position is turned away too.
    const double position = row[r.position];
    const double amplitude = row[r.amplitude];
    const double iso = row[ECGParameters::ISOELECTRIC];
    // No measured wave point, no amplitude: the threshold stays as it is.
    if (!(position >= 0.0) || position >= static_cast<double>(m_average_cycle.size()) || !std::isfinite(amplitude) ||
        amplitude == 0.0 || !std::isfinite(iso))
        return;
    // The cast drops the fraction of a dragged point, so a position of 212.7 reads sample 212.
    const double level = m_average_cycle[static_cast<size_t>(position)];
    // A level of 0.75 over an isoelectric line of 0.25 with an amplitude of 2 gives 25 percent. A
    // level of 0 gives -12.5, which is cut to -12.
    m_percent_spins[w]->SetValue(std::trunc((level - iso) * 100.0 / amplitude));
    SaveParameterData();
}

void CECGcalculationsdialog::OnResetDetectionParameters(wxCommandEvent&)
{
    // Only the percentages return to 0; the chosen detection methods stay.
    for (wxSpinCtrlDouble* spin : m_percent_spins)
        spin->SetValue(0.0);
    SaveParameterData();
}

// Writes the reset values to the settings and to the boxes together, so the two agree without a
// call of SaveParameterData. The rate limits return to those of the last preset dialog, as
// OnLoadPresets replaces their reset values.
void CECGcalculationsdialog::OnResetArtifactParameters(wxCommandEvent&)
{
    std::vector<double>& p = m_calc_data.m_parameters;
    // Lengthens a short record but does not cut a longer one, since the loop writes by setting
    // number.
    p.resize(std::max<size_t>(p.size(), ECGSetting::ECG_SETTING_COUNT), 0.0);
    for (int k = 0; k < ECG_ARTIFACT_MEASURE_COUNT; ++k)
    {
        const ECGArtifactLimit& limit = ECG_ARTIFACT_LIMITS[k];
        p[limit.low] = m_artifact_reset_values[limit.low];
        p[limit.high] = m_artifact_reset_values[limit.high];
        m_limit_min_spins[k]->SetValue(p[limit.low]);
        m_limit_max_spins[k]->SetValue(p[limit.high]);
    }
}

// In the group view it chooses the beat whose curve runs nearest to the click, in the artifact
// plot the beat whose point was hit, together with its group. The click position comes as
// fractions of the graph, as the curves do.
void CECGcalculationsdialog::OnGraphDoubleClick(wxCommandEvent&)
{
    const double fx = m_xy_graph->m_dclick_x;
    const double fy = m_xy_graph->m_dclick_y;
    if (m_graph_kind == GRAPH_ECG && !m_show_average_only)
    {
        // Turns the click into an index into the curves, which start at the left edge of the view.
        // For 1 s at 1000 samples per second, a click at 0.5 gives 499.5, cut to 499.
        const double k = std::trunc(((m_x_max - m_x_min) * m_sample_rate - 1.0) * fx);
        int best = -1;
        double nearest = 0.0;
        // Only the grey curves take part; the beat already chosen has a curve of its own outside
        // this list. A negative index ends the loop at once.
        for (size_t c = 0; c < m_cycle_curves.size() && k >= 0.0; ++c)
        {
            const ChartPointList& curve = m_cycle_curves[c];
            if (curve.size() <= static_cast<size_t>(k))
                continue;
            const double distance = std::fabs(curve[static_cast<size_t>(k)].y - fy);
            // The test for best < 0 accepts the first curve whatever its distance. With equal
            // distances the earlier curve wins.
            if (best < 0 || distance < nearest)
            {
                best = static_cast<int>(c);
                nearest = distance;
            }
        }
        if (best >= 0 && best < static_cast<int>(m_curve_list_positions.size()) && m_cycle_list)
        {
            // Curve number and list position differ as soon as a beat has no grey curve. With five
            // beats, the second chosen and the fourth excluded, the curves stand for positions 0,
            // 2 and 4, so curve 1 leads to position 2.
            const int item = m_curve_list_positions[static_cast<size_t>(best)];
            if (item >= 0 && item < static_cast<int>(m_cycle_list->GetCount()))
                m_cycle_list->SetSelection(item);
        }
        // The redraw moves the highlight to the new beat, because ShowGroup reads the choice from
        // the cycle list.
        m_graph_update_requested = true;
    }
    else if (m_graph_kind == GRAPH_ARTIFACT && m_groups.RealCycleCount() > 0)
    {
        const int xm = m_plot_x_combo->GetSelection();
        const int ym = m_plot_y_combo->GetSelection();
        const double xSpan = m_artifact_x_max - m_artifact_x_min;
        const double ySpan = m_artifact_y_max - m_artifact_y_min;
        // The fraction is carried back to the units of the plot: 0.25 on an axis from 200 to 600
        // is 300.
        const double x = m_artifact_x_min + fx * xSpan;
        const double y = m_artifact_y_min + fy * ySpan;
        // A point counts as hit within one hundredth of the axis on either side. On an axis from
        // 200 to 600 that is 4, so a click at 300 takes values between 296 and 304.
        const double tx = static_cast<float>(xSpan / 100.0);
        const double ty = static_cast<float>(ySpan / 100.0);
        const int cycles = m_groups.RealCycleCount();
        int hit = -1;
        for (int i = 0; i < cycles; ++i)
        {
            const double cx = MeasureOf(m_groups.m_cycles[static_cast<size_t>(i)], xm);
            const double cy = MeasureOf(m_groups.m_cycles[static_cast<size_t>(i)], ym);
            if (cx > x - tx && cx < x + tx && cy > y - ty && cy < y + ty)
            {
                // The first beat inside the tolerance is taken, not the nearest one, so of
                // overlapping points the earliest beat is chosen.
                hit = i;
                break;
            }
        }
        if (hit < 0)
            return;
        const std::vector<int>& bounds = m_groups.m_group_bounds;
        for (size_t g = 0; g + 1 < bounds.size(); ++g)
        {
            // Each group runs from its bound up to, but not including, the next. With the bounds
            // 0, 5 and 10, beat 7 belongs to group 1, at position 2.
            if (bounds[g] <= hit && bounds[g + 1] > hit)
            {
                m_row_list->SetSelection(static_cast<int>(g));
                // Selecting the row by code sends no event, so one is made up and given to the
                // handler directly.
                wxCommandEvent select(wxEVT_LISTBOX, ID_ROW_LIST);
                select.SetInt(static_cast<int>(g));
                OnRowSelected(select);
                // The position counts from the start of the group, so it is set after the row
                // handler has dealt with the change of group. Set earlier, it would pick from the
                // list of the former group.
                const int position = hit - bounds[g];
                if (m_cycle_list && position < static_cast<int>(m_cycle_list->GetCount()))
                    m_cycle_list->SetSelection(position);
                break;
            }
        }
    }
}

// Changes the controls only; the caller must save them and request the detection. The percentages
// and the limits other than the rate are not part of a preset and keep their values.
void CECGcalculationsdialog::ApplyAnimalPreset(const ECGAnimalPreset& preset)
{
    m_limit_min_spins[0]->SetValue(preset.rateMin);
    m_limit_max_spins[0]->SetValue(preset.rateMax);
    m_qrs_width_spin->SetValue(preset.qrsWidth);
    m_pre_p_baseline_spin->SetValue(preset.prePBaseline);
    m_max_pr_spin->SetValue(preset.maxPR);
    m_max_rt_spin->SetValue(preset.maxRT);
    m_min_rt_spin->SetValue(preset.minRT);
    m_st_point_spin->SetValue(preset.stPoint);
    m_cycle_duration_spin->SetValue(preset.cycleDuration);
    // One method number serves both points, which works because the Q and S rows share the same
    // four-entry list.
    m_method_combos[WP_Q_BEGIN]->SetSelection(preset.qsMethod);
    m_method_combos[WP_S_END]->SetSelection(preset.qsMethod);
}

void CECGcalculationsdialog::OnLoadPresets(wxCommandEvent&)
{
    wxArrayString choices;
    // This entry at position 0 shifts the presets by one, so item 1 is the first preset of the
    // table.
    choices.Add(_("Current"));
    for (const ECGAnimalPreset& preset : ECG_ANIMAL_PRESETS)
        choices.Add(wxGetTranslation(preset.name));
    int index = -1;
    wxSingleChoiceDialog dialog(this, _("Load Presets for Animal:"), _("ECG Preset Dialog"), choices);
    dialog.SetSelection(0);
    if (dialog.ShowModal() == wxID_OK)
        index = dialog.GetSelection();
    // "Current" keeps the settings without saving or detecting again.
    if (index == 0)
        return;
    if (index >= 1 && index <= static_cast<int>(ECG_ANIMAL_PRESETS.size()))
        ApplyAnimalPreset(ECG_ANIMAL_PRESETS[static_cast<size_t>(index - 1)]);
    // Also on cancel: "Reset Artifact Parameters" returns to the rates now shown.
    m_artifact_reset_values[ECGSetting::RateMin] = m_limit_min_spins[0]->GetValue();
    m_artifact_reset_values[ECGSetting::RateMax] = m_limit_max_spins[0]->GetValue();
    // The preset changed the boxes by code, so no handler has stored the values. They must be in
    // the settings before the detection is requested.
    SaveParameterData();
    RequestBeatDetection();
}
