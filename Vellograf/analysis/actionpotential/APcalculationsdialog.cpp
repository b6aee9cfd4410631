// The action-potential analysis window: construction, settings pane, binding to
// the record, preparing the chosen channel, and "Calculate" over the selection or
// the blocks of the file.
#include "analysis/actionpotential/APcalculationsdialog.h"
#include "analysis/StatusLineProgress.h"

#include "analysis/AnalysisDialogRegistry.h"
#include "analysis/AutoMarkProgress.h"
#include "shared/ResultsSheet.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "charts/AxisPanel.h"
#include "charts/XYDataChart.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "foundation/TruncateToInt.h"
#include "analysis/LymphContractions.h"
#include "shared/DialogScale.h"
#include "charts/ChartEvents.h"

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
#include <cmath>
#include <map>

namespace
{
// "Analyzing Block: %d" of the walk over the blocks, on the status line.
// t plus whole milliseconds of `seconds` (truncated); an invalid time stays invalid.
wxDateTime APPlusWholeMilliseconds(const wxDateTime& t, double seconds)
{
    // A duration that is NaN or infinite also returns t unchanged, since casting it to an integer
    // would be undefined.
    if (!t.IsValid() || !std::isfinite(seconds))
        return t;
    // Whole microseconds first, so that 3.33 s computed as 3.3299999 s stays 3.330.
    return t + wxTimeSpan::Milliseconds(static_cast<wxLongLong_t>(std::trunc(std::round(seconds * 1.0e6) / 1000.0)));
}

wxStaticText* APLabel(wxWindow* parent, const wxString& text)
{
    return new wxStaticText(parent, wxID_STATIC, text);
}

wxArrayString APItems(const std::vector<wxString>& texts)
{
    wxArrayString items;
    for (const wxString& t : texts)
        items.Add(t);
    return items;
}

// A stored value as a drop-down item, within the drop-down's items.
int APItemOf(double value, const wxComboBox* combo)
{
    // The drop-down must hold at least one item: with none, last would be -1 and the clamp would
    // get its limits the wrong way round. With three items, 1.9 gives item 1, 7 gives item 2, and
    // both -1 and NaN give item 0.
    const int last = static_cast<int>(combo->GetCount()) - 1;
    return std::isfinite(value) ? static_cast<int>(std::clamp(std::trunc(value), 0.0, static_cast<double>(last))) : 0;
}

// Cuts the fraction off and holds the result between lo and hi; NaN and infinity give lo. With the
// sensitivity's limits of 2 and 1000, 3.9 gives 3, 0 gives 2 and 5000 gives 1000. Clamping before
// the cast keeps the value within int.
int APWholeOf(double value, int lo, int hi)
{
    return std::isfinite(value) ? static_cast<int>(std::clamp(std::trunc(value), double(lo), double(hi))) : lo;
}

// Like APWholeOf, but the fraction stays. Infinity gives lo, not hi, because it is sorted out
// before the clamp.
double APRealOf(double value, double lo, double hi)
{
    return std::isfinite(value) ? std::clamp(value, lo, hi) : lo;
}
} // namespace

// Registers the class under the same kind that UpdateDialogWithData binds with; the two have to
// stay the same.
void RegisterAPcalculationsdialog(CAnalysisDialogRegistry& registry)
{
    registry.Register<CAPcalculationsdialog>(CAPcalculationsdialog::ANALYSIS_KIND);
}

wxIMPLEMENT_DYNAMIC_CLASS(CAPcalculationsdialog, CCalculationsDialogBase);

// Events without an entry here go on to the table of the base class, so its own handlers keep
// working.
wxBEGIN_EVENT_TABLE(CAPcalculationsdialog, CCalculationsDialogBase)
    EVT_BUTTON(ID_CALCULATE, CAPcalculationsdialog::OnCalculate)
    EVT_COMBOBOX(ID_CHANNEL, CAPcalculationsdialog::OnChChanged)
    EVT_COMBOBOX(ID_AP_TYPE, CAPcalculationsdialog::OnAPTypeChanged)
    EVT_COMBOBOX(ID_DATA_TO_ANALYZE, CAPcalculationsdialog::OnDataToAnalyzeChanged)
    EVT_CHECKLISTBOX(ID_SHOW_ON_GRAPH, CAPcalculationsdialog::OnShowOnGraphChanged)
    EVT_MENU(ID_SELECT_FROM_BLOCK, CAPcalculationsdialog::OnSelectAPFromBlock)
    EVT_MENU(ID_VIEW_AP_GRAPH, CAPcalculationsdialog::OnViewAPGraph)
    EVT_MENU(ID_VIEW_SUPERIMPOSED, CAPcalculationsdialog::OnViewSuperimposedPlot)
    EVT_MENU(ID_PRESET_CURSORS, CAPcalculationsdialog::OnPresetCursors)
    EVT_MENU(ID_AUTOSCALE_BETWEEN_CURSORS, CAPcalculationsdialog::OnAutoscaleBetweenCursors)
    EVT_COMMAND(ID_XY_GRAPH, wxEVT_CHART_CURSOR_MOVED, CAPcalculationsdialog::OnGraphMarkerMoved)
wxEND_EVENT_TABLE()

CAPcalculationsdialog::CAPcalculationsdialog()
{
    InitAP();
}

CAPcalculationsdialog::CAPcalculationsdialog(wxWindow* parent, wxWindowID id, const wxString& caption,
                                             const wxPoint& pos, const wxSize& size, long style)
{
    InitAP();
    Create(parent, id, caption, pos, size, style);
}

// Hands the base class its column tables and sets the defaults. Both constructors call it while no
// window exists yet, so nothing in here may touch a control.
void CAPcalculationsdialog::InitAP()
{
    SetParameterTables(AP_COLUMN_COUNT, ActionPotentialShortNames(), ActionPotentialTitles(),
                       ActionPotentialDecimals());
    m_units = ActionPotentialUnits();
    SetAnalysisNames(_("Action Potential"));
    m_help_page = &ActionPotentialHelpPage();
    m_time_format = 0;
    // "#" stands before the peak start's time.
    m_time_parameter = APE_TIME;
    m_autoscale_x = true;
    m_autoscale_y = true;
    m_cursor[0] = m_cursor[1] = -1;
    // The first AP of a selection or block has no period: -1 is no value, in its
    // cell and in the statistics under the table.
    m_blank_if_minus_one.set(APE_PERIOD);
    m_blank_if_minus_one.set(APE_FREQUENCY);
}

bool CAPcalculationsdialog::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                   const wxSize& size, long style)
{
    // Adds the flag to the extra styles already set, where a plain SetExtraStyle would drop them.
    // It keeps command events from reaching the parent window.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_BLOCK_EVENTS);
    CCalculationsDialogBase::Create(parent, id, caption, pos, ScaledDialogSize(size), style);
    GetSizer()->SetSizeHints(this);
    MaximizeOnDisplay();
    m_x_axis_panel->EnableScaleMenu(true);
    m_y_axis_panel->EnableScaleMenu(true);
    // Puts the sash in the middle of the splitter: a client width of 1200 gives 600. The width is
    // read at this moment, so this has to follow the maximizing.
    m_settings_splitter->SetSashPosition(m_settings_splitter->GetClientSize().x / 2);
    UpdateControlStates();
    return true;
}

// ---- settings pane

void CAPcalculationsdialog::CreateControls()
{
    // The base class builds the common frame. Its notebook is stored at once because the pages
    // made below are its children.
    const SSettingsPane frame = BuildSettingsPane(ID_NOTEBOOK, ID_STATUS, ID_CALCULATE);
    wxBoxSizer* pane = frame.pane;
    m_notebook = frame.notebook;
    m_status_text = frame.status;
    m_row_list = AddRowListColumn(pane, wxS("AP \n ") + _("Selected"), ID_ROW_LIST, wxLB_SINGLE | wxLB_ALWAYS_SB, true);
    // Bound to the list itself, so a right click elsewhere in the dialog does not open this menu.
    m_row_list->Bind(wxEVT_CONTEXT_MENU, &CAPcalculationsdialog::OnAPListContextMenu, this);

    // Settings
    m_settings_page = new wxScrolledWindow(m_notebook, ID_SETTINGS_PAGE, wxDefaultPosition,
                                           wxSize(ScaledPixels(100), ScaledPixels(100)),
                                           wxSUNKEN_BORDER | wxHSCROLL | wxVSCROLL | wxTAB_TRAVERSAL);
    wxScrolledWindow* page = m_settings_page;
    page->SetScrollRate(5, 5);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    page->SetSizer(sizer);
    const long editable = wxCB_DROPDOWN, fixed = wxCB_READONLY;
    // Selects the first item if there is one. The two channel drop-downs are made empty and get
    // their entries later, in LoadParameterData.
    auto combo = [&](int id, const wxArrayString& items, long style) {
        auto* c = new wxComboBox(page, id, items.IsEmpty() ? wxString() : items[0], wxDefaultPosition,
                                 wxDefaultSize, items, style);
        if (!items.IsEmpty())
            c->SetSelection(0);
        return c;
    };
    auto spin = [&](int id, const wxString& text, int lo, int hi, int value) {
        return new wxSpinCtrl(page, id, text, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, lo, hi, value);
    };
    auto real = [&](int id, const wxString& text, double lo, double hi, double value) {
        auto* s = new wxSpinCtrlDouble(page, id, text, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, lo, hi,
                                       value, 1.0);
        s->SetDigits(2);
        return s;
    };
    auto row = [&]() {
        auto* r = new wxBoxSizer(wxHORIZONTAL);
        sizer->Add(r, 0, wxEXPAND, 0);
        return r;
    };
    const int at = wxALIGN_CENTER_VERTICAL | wxALL;

    wxBoxSizer* r = row();
    // The index is stored as parameter 5, and UpdateControlStates takes 1 as cardiac, so the order
    // of these two must hold.
    wxArrayString types;
    types.Add(_("Compound Muscle AP Channel"));
    types.Add(_("Cardiac AP Channel"));
    m_ap_type_combo = combo(ID_AP_TYPE, types, fixed);
    r->Add(m_ap_type_combo, 0, at, 3);
    m_channel_combo = combo(ID_CHANNEL, wxArrayString(), fixed);
    r->Add(m_channel_combo, 1, at, 3);

    r = row();
    r->Add(APLabel(page, _("Stimulus") + wxS(" ") + _("Channel")), 0, at, 3);
    // Has the same id as the channel drop-down above, so a change in either of them runs
    // OnChChanged, which saves both channels.
    m_stimulus_combo = combo(ID_CHANNEL, wxArrayString(), fixed);
    r->Add(m_stimulus_combo, 1, at, 3);

    r = row();
    r->Add(APLabel(page, _("Data To Analyze")), 0, at, 3);
    // The index is stored as parameter 0. OnCalculate takes 0 as the selection and any other value
    // as the blocks of the file, so "Selection" has to stay first.
    wxArrayString sources;
    sources.Add(_("Selection"));
    sources.Add(_("Average Blocks in File"));
    sources.Add(_("File"));
    m_data_combo = combo(ID_DATA_TO_ANALYZE, sources, editable);
    m_data_combo->SetSelection(2);
    r->Add(m_data_combo, 1, at, 3);

    r = row();
    r->Add(APLabel(page, _("Number of AP's to ignore")), 0, at, 3);
    m_ignore_spin = spin(ID_IGNORE, wxS("0"), 0, 100000, 0);
    r->Add(m_ignore_spin, 0, at, 3);

    // Builds one titled box with a rule and its range in milliseconds, and hands the new controls
    // back through the reference parameters. The controls are children of the static box rather
    // than of the page, as wxStaticBoxSizer expects. The list of rules must not be empty, because
    // its first text is read. The range starts at its widest, 0 to 100000 ms.
    auto ruleBox = [&](const wxString& title, int ruleId, const std::vector<wxString>& rules, wxComboBox*& rule,
                       int fromId, int toId, wxSpinCtrlDouble*& from, wxSpinCtrlDouble*& to) {
        auto* box = new wxStaticBoxSizer(wxVERTICAL, page, title);
        sizer->Add(box, 0, wxEXPAND | wxALL, 3);
        auto* line = new wxBoxSizer(wxHORIZONTAL);
        box->Add(line, 0, wxEXPAND, 0);
        line->Add(new wxStaticText(box->GetStaticBox(), wxID_STATIC, title), 0, at, 3);
        rule = new wxComboBox(box->GetStaticBox(), ruleId, rules[0], wxDefaultPosition, wxDefaultSize,
                              APItems(rules), editable);
        rule->SetSelection(0);
        line->Add(rule, 1, at, 3);
        auto* range = new wxBoxSizer(wxHORIZONTAL);
        box->Add(range, 0, wxEXPAND, 0);
        range->Add(new wxStaticText(box->GetStaticBox(), wxID_STATIC, _("Between ")), 0, at, 3);
        from = new wxSpinCtrlDouble(box->GetStaticBox(), fromId, wxS("0"), wxDefaultPosition, wxDefaultSize,
                                    wxSP_ARROW_KEYS, 0.0, 100000.0, 0.0, 1.0);
        range->Add(from, 0, at, 3);
        range->Add(new wxStaticText(box->GetStaticBox(), wxID_STATIC, _("ms to")), 0, at, 3);
        to = new wxSpinCtrlDouble(box->GetStaticBox(), toId, wxS("100000"), wxDefaultPosition, wxDefaultSize,
                                  wxSP_ARROW_KEYS, 0.0, 100000.0, 100000.0, 1.0);
        range->Add(to, 0, at, 3);
        range->Add(new wxStaticText(box->GetStaticBox(), wxID_STATIC, _("ms")), 0, at, 3);
    };
    ruleBox(_("Peak Start"), ID_PEAK_START_RULE, ActionPotentialPeakStartRules(), m_peak_start_combo,
            ID_PEAK_START_FROM, ID_PEAK_START_TO, m_peak_start_from_spin, m_peak_start_to_spin);
    ruleBox(_("Peak Stop"), ID_PEAK_STOP_RULE, ActionPotentialPeakStopRules(), m_peak_stop_combo, ID_PEAK_STOP_FROM,
            ID_PEAK_STOP_TO, m_peak_stop_from_spin, m_peak_stop_to_spin);

    r = row();
    r->Add(APLabel(page, _("Selection Start") + wxS(": ")), 0, at, 3);
    wxArrayString references;
    references.Add(_("Block Start") + wxS(" +"));
    references.Add(_("Peak") + wxS(" -"));
    references.Add(_("Stimulus") + wxS(" -"));
    m_reference_combo = combo(ID_PEAK_START_RULE, references, editable);
    // "File" is the data analysed at first: its windows are placed before each peak, as
    // the selection's are, not one at each block's start.
    m_reference_combo->SetSelection(1);
    r->Add(m_reference_combo, 1, at, 3);
    m_offset_spin = real(ID_WINDOW_OFFSET, wxS("10"), 0.0, 1000000.0, 10.0);
    r->Add(m_offset_spin, 0, at, 3);
    r->Add(APLabel(page, _("ms")), 0, at, 3);

    r = row();
    r->Add(APLabel(page, _("Baseline from")), 0, at, 3);
    m_baseline_from_spin = real(ID_BASELINE_FROM, wxS("0"), 0.0, 1000000.0, 0.0);
    r->Add(m_baseline_from_spin, 0, at, 3);
    r->Add(APLabel(page, _("ms to")), 0, at, 3);
    m_baseline_to_spin = real(ID_BASELINE_TO, wxS("10"), 0.0, 1000000.0, 10.0);
    r->Add(m_baseline_to_spin, 0, at, 3);

    r = row();
    r->Add(APLabel(page, _("Cycle Duration (ms)")), 0, at, 3);
    m_length_spin = spin(ID_WINDOW_LENGTH, wxS("20"), 0, 1000000, 20);
    r->Add(m_length_spin, 0, at, 3);

    // Three percentages, stored as parameters 2 to 4. UpdateControlStates enables them for the
    // cardiac type only.
    const int recoveryIds[3] = {ID_RECOVERY1, ID_RECOVERY2, ID_RECOVERY3};
    const int recoveryDefaults[3] = {30, 60, 90};
    for (int k = 0; k < 3; ++k)
    {
        r = row();
        m_recovery_label[k] = APLabel(page, _("Recovery") + wxString::Format(wxS(" %d %%"), k + 1));
        r->Add(m_recovery_label[k], 0, at, 3);
        m_recovery_spin[k] = spin(recoveryIds[k], wxString::Format(wxS("%d"), recoveryDefaults[k]), 0, 100,
                                  recoveryDefaults[k]);
        r->Add(m_recovery_spin[k], 0, at, 3);
    }

    r = row();
    r->Add(APLabel(page, _("Cycle Detection Threshold Sensitivity")), 0, at, 3);
    m_sensitivity_spin = spin(ID_SENSITIVITY, wxS("2"), 2, 1000, 2);
    r->Add(m_sensitivity_spin, 0, at, 3);

    r = row();
    r->Add(APLabel(page, _("Stimulus Threshold")), 0, at, 3);
    m_stimulus_threshold_spin = real(ID_STIMULUS_THRESHOLD, wxS("1"), -100000.0, 100000.0, 1.0);
    r->Add(m_stimulus_threshold_spin, 0, at, 3);
    // Gives the scrolled page its virtual size from the sizer. It has to follow the last row, or
    // the page would not scroll as far as the rows added after it.
    page->FitInside();
    m_notebook->AddPage(page, _("Settings"));

    // Display
    auto* display = new wxPanel(m_notebook, ID_DISPLAY_PAGE, wxDefaultPosition, wxDefaultSize,
                                wxSUNKEN_BORDER | wxTAB_TRAVERSAL);
    auto* displaySizer = new wxBoxSizer(wxVERTICAL);
    display->SetSizer(displaySizer);
    auto* show = new wxStaticBoxSizer(wxVERTICAL, display, _("Show on Graph"));
    displaySizer->Add(show, 1, wxEXPAND | wxALL, 5);
    // IsItemShown casts a ShowItem straight to an index in this list, so the texts must stay in
    // the order of that enumeration.
    const std::vector<wxString> showItems = {
        _("Average Graph"), _("Baseline"),   _("Peak Start"), _("Peak Stop"),  _("Pre Max dAdt"),
        _("Pre Min dAdt"),  _("Post Max dAdt"), _("Post Min dAdt"), _("Plateau"), _("Recovery 1"),
        _("Recovery 2"),    _("Recovery 3"), _("Cursors")};
    m_show_list = new wxCheckListBox(show->GetStaticBox(), ID_SHOW_ON_GRAPH, wxDefaultPosition, wxDefaultSize,
                                     APItems(showItems), wxLB_SINGLE);
    // Baseline, peak start and peak stop are ticked at first; the other items start unticked.
    for (unsigned item : {1u, 2u, 3u})
        m_show_list->Check(item);
    show->Add(m_show_list, 1, wxEXPAND | wxALL, 5);
    m_notebook->AddPage(display, _("Display"));

    // Results
    AddResultsPage(m_notebook, ID_RESULTS_TEXT);
}

void CAPcalculationsdialog::UpdateControlStates()
{
    // Does nothing while the controls are not built yet; the type drop-down stands for all of them
    // in this test.
    if (!m_ap_type_combo)
        return;
    const bool cardiac = m_ap_type_combo->GetSelection() == 1;
    for (int k = 0; k < 3; ++k)
    {
        m_recovery_label[k]->Enable(cardiac);
        m_recovery_spin[k]->Enable(cardiac);
    }
    m_settings_page->Layout();
}

void CAPcalculationsdialog::OnAPTypeChanged(wxCommandEvent&)
{
    UpdateControlStates();
}

// Nothing to do here: the choice is read by SaveParameterData when "Calculate" is pressed, and the
// results shown stay those of the last run.
void CAPcalculationsdialog::OnDataToAnalyzeChanged(wxCommandEvent&) {}

void CAPcalculationsdialog::OnShowOnGraphChanged(wxCommandEvent&)
{
    // Ticking an item changes what is drawn and not the results, so a redraw is requested without
    // a new analysis.
    m_graph_update_requested = true;
}

// False as well while the list does not exist yet, so it can be asked at any time.
bool CAPcalculationsdialog::IsItemShown(ShowItem item) const
{
    return m_show_list && m_show_list->IsChecked(static_cast<unsigned>(item));
}

// The index of the selected row, which is also its index in m_results. It is negative when nothing
// is selected or the list does not exist, and callers have to test for that.
int CAPcalculationsdialog::SelectedAP() const
{
    return m_row_list ? m_row_list->GetSelection() : wxNOT_FOUND;
}

// ---- binding and the record

bool CAPcalculationsdialog::UpdateDialogWithData(CVgfDocument* document)
{
    return BindAndClearResults(document, ANALYSIS_KIND);
}

// Fills the controls from the stored settings, by the same parameter numbers that
// SaveParameterData writes. Stored values are brought into their control's range on the way.
void CAPcalculationsdialog::LoadParameterData()
{
    std::map<int, wxString> titles;
    if (m_document)
        m_document->GetChannelTitleMap(titles);
    std::vector<int32_t>& channels = m_calc_data.m_channels;
    // Entry 0 is the channel analysed and entry 1 the stimulus channel, where -1 means none. Both
    // are read below, so the list is filled up to two: an empty one becomes {0, -1} and {5}
    // becomes {5, -1}.
    if (channels.empty())
        channels = {0, -1};
    else if (channels.size() == 1)
        channels.push_back(-1);
    FillChannelLists(m_channel_combo, m_stimulus_combo, titles, channels[0], channels[1], -1);

    const COfflineCalcData& c = m_calc_data;
    const size_t held = c.m_parameters.size();
    // A setting beyond the stored ones leaves its control at the default. With 14 stored values,
    // parameters 0 to 13 are set, while the four window limits and the number to ignore stay as
    // CreateControls made them.
    auto has = [held](size_t i) { return held > i; };
    if (has(0))
        m_data_combo->SetSelection(APItemOf(c.GetParameter(0), m_data_combo));
    if (has(1))
        m_sensitivity_spin->SetValue(APWholeOf(c.GetParameter(1), 2, 1000));
    for (size_t k = 0; k < 3; ++k)
        if (has(2 + k))
            m_recovery_spin[k]->SetValue(APWholeOf(c.GetParameter(2 + k), 0, 100));
    if (has(5))
        m_ap_type_combo->SetSelection(APItemOf(c.GetParameter(5), m_ap_type_combo));
    if (has(6))
        m_peak_start_combo->SetSelection(APItemOf(c.GetParameter(6), m_peak_start_combo));
    if (has(7))
        m_peak_stop_combo->SetSelection(APItemOf(c.GetParameter(7), m_peak_stop_combo));
    if (has(8))
        m_offset_spin->SetValue(APRealOf(c.GetParameter(8), 0.0, 1000000.0));
    if (has(9))
        m_length_spin->SetValue(APWholeOf(c.GetParameter(9), 0, 1000000));
    if (has(10))
        m_reference_combo->SetSelection(APItemOf(c.GetParameter(10), m_reference_combo));
    if (has(11))
        m_baseline_from_spin->SetValue(APRealOf(c.GetParameter(11), 0.0, 1000000.0));
    if (has(12))
        m_baseline_to_spin->SetValue(APRealOf(c.GetParameter(12), 0.0, 1000000.0));
    if (has(13))
        m_stimulus_threshold_spin->SetValue(APRealOf(c.GetParameter(13), -100000.0, 100000.0));
    wxSpinCtrlDouble* windows[4] = {m_peak_start_from_spin, m_peak_start_to_spin, m_peak_stop_from_spin,
                                    m_peak_stop_to_spin};
    for (size_t k = 0; k < 4; ++k)
        if (has(14 + k))
            windows[k]->SetValue(APRealOf(c.GetParameter(14 + k), 0.0, 100000.0));
    if (has(18))
        m_ignore_spin->SetValue(APWholeOf(c.GetParameter(18), 0, 100000));
    // Selecting an item from code sends no event, so the work of the handlers is done by hand
    // here. OnChChanged starts by saving the controls back into the parameters, so it must come
    // after all of them are filled; earlier, the defaults would overwrite stored values.
    UpdateControlStates();
    wxCommandEvent changed;
    OnChChanged(changed);
}

// Copies the controls into m_calc_data, from which the analysis takes its settings. OnChChanged
// and OnCalculate both call it before they read any setting.
void CAPcalculationsdialog::SaveParameterData()
{
    std::vector<int32_t>& channels = m_calc_data.m_channels;
    channels.resize(2, -1);
    const int apItem = m_channel_combo->GetSelection();
    // With no channel selected, the number stored before is kept, and so is the analysis name.
    if (apItem != wxNOT_FOUND)
    {
        channels[0] = ChannelOfEntry(m_channel_combo, apItem);
        if (m_document)
            m_analysis_name = m_document->GetFileName() + wxS("_") + m_channel_combo->GetString(apItem);
    }
    const int stimulusItem = m_stimulus_combo->GetSelection();
    // The first entry stands for no stimulus and gives -1, as a missing selection does.
    channels[1] = stimulusItem > 0 ? ChannelOfEntry(m_stimulus_combo, stimulusItem) : -1;

    std::vector<double>& p = m_calc_data.m_parameters;
    // Grows a short list but does not cut a long one, so values stored behind the settings handled
    // here survive.
    p.resize(std::max(p.size(), AP_SETTING_COUNT), 0.0);
    // In an editable drop-down the user can type text that is no item. The selection is then -1
    // and is stored as 0, the first item.
    auto item = [](const wxComboBox* c) { return static_cast<double>(std::max(c->GetSelection(), 0)); };
    p[0] = item(m_data_combo);
    p[1] = m_sensitivity_spin->GetValue();
    for (size_t k = 0; k < 3; ++k)
        p[2 + k] = m_recovery_spin[k]->GetValue();
    p[5] = item(m_ap_type_combo);
    p[6] = item(m_peak_start_combo);
    p[7] = item(m_peak_stop_combo);
    p[8] = m_offset_spin->GetValue();
    p[9] = m_length_spin->GetValue();
    p[10] = item(m_reference_combo);
    p[11] = m_baseline_from_spin->GetValue();
    p[12] = m_baseline_to_spin->GetValue();
    p[13] = m_stimulus_threshold_spin->GetValue();
    p[14] = m_peak_start_from_spin->GetValue();
    p[15] = m_peak_start_to_spin->GetValue();
    p[16] = m_peak_stop_from_spin->GetValue();
    p[17] = m_peak_stop_to_spin->GetValue();
    p[18] = m_ignore_spin->GetValue();
    // The sensitivity may have changed since the signals were made. The thresholds follow from it
    // and the stored extremes, so the samples need no new pass.
    m_signals.upper = LymphThreshold(m_signals.largest, p[1]);
    m_signals.lower = LymphThreshold(m_signals.smallest, p[1]);
}

// ---- preparing the channel

void CAPcalculationsdialog::OnChChanged(wxCommandEvent&)
{
    wxBusyCursor busy;
    // Comes first because everything below takes the channel and the sensitivity from m_calc_data,
    // not from the controls.
    SaveParameterData();
    const int32_t number = m_calc_data.m_channels[0];
    // Stays null without a document or with a negative channel number.
    m_display_channel = m_document && number >= 0 ? m_document->FindDsplChannelByMappedIndex(number) : nullptr;
    SetUnitsOfChannel(ActionPotentialUnits(), {_("mV")}, m_display_channel);
    // Cleared before the return below, so that a missing channel does not leave the samples of the
    // former one behind for "Calculate".
    m_data.clear();
    m_signals = SActionPotentialSignals();
    if (!m_display_channel)
        return;

    const CDisplaySettings& display = m_document->GetDataModule().GetDisplaySettings();
    m_x_axis_panel->SetAxis(m_x_axis_panel->GetTitle(), m_x_max, m_x_min, CAxisPanel::AXIS_HORIZONTAL,
                            display.m_grid_x_divisions, false, wxS("%4.2f"), *wxBLACK);
    m_y_axis_panel->SetAxis(m_y_axis_panel->GetTitle(), m_y_max, m_y_min, CAxisPanel::AXIS_VERTICAL,
                            display.m_grid_y_divisions, false, wxS("%4.2f"), *wxBLACK);

    const CDisplayState& state = DisplayState();
    const int32_t n = std::max(state.m_num_data_points, 0);
    m_sample_count = n;
    // Holds two traces end to end: the signal at 0 to n - 1 and its derivative at n to 2n - 1.
    // With 1000 display points that makes 2000 values.
    m_samples.assign(2 * static_cast<size_t>(n), 0.0f);
    m_sample_marks.assign(static_cast<size_t>(n), 0.0f);
    // The chart previews the display's samples; the analysis reads the blocks' own.
    CAutoMarkQueue shown(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
    {
        // Moves the normalized value from -1..1 to 0..1: -1 becomes 0, 0 becomes 0.5 and 1 becomes
        // 1. The derivative needs the display value instead, which is kept in shown.
        m_samples[static_cast<size_t>(i)] = 0.5f * m_display_channel->GetNormalizedValue(i) + 0.5f;
        shown[static_cast<size_t>(i)] = static_cast<float>(m_display_channel->GetDisplayValue(i));
    }
    const SActionPotentialSignals preview = ActionPotentialSignals(shown, state.m_sampling_rate, m_calc_data.GetParameter(1));
    // A derivative that is 0 throughout has no range: its trace lies on the lower edge.
    const double range = 2.0 * (static_cast<double>(preview.largest) - preview.smallest);
    // The range is twice the span of the derivative, so its trace fills only the lower half of the
    // chart. With a smallest slope of -2 and a largest of 6 the range is 16: the slope 6 lies at
    // 0.5 and -2 at 0.
    for (int32_t k = 0; k < n; ++k)
        m_samples[static_cast<size_t>(n + k)] =
            range > 0.0 ? static_cast<float>((preview.derivative[static_cast<size_t>(k)] - preview.smallest) / range)
                        : 0.0f;
    // Reads the samples the analysis works on. The error is kept because it is shown only when
    // "Calculate" finds no data.
    m_range_error = ReadChartRange(number, n, m_range);
    // The samples read can have another rate than the display, and every conversion from
    // milliseconds has to use theirs. The display's rate serves only when nothing was read.
    m_rate = m_range.empty() ? state.m_sampling_rate : static_cast<float>(m_range.rate);
    m_data = m_range.values;
    // This pass runs over all samples joined together. Its extremes and thresholds stay, but its
    // derivative is replaced by the one made piece by piece below.
    m_signals = ActionPotentialSignals(m_data, m_rate, m_calc_data.GetParameter(1));
    // Each block's samples are differentiated alone: a seam between blocks is no slope.
    m_signals.derivative = m_range.PerPiece(m_data, [&](const CAutoMarkQueue& part) {
        return ActionPotentialSignals(part, m_rate, m_calc_data.GetParameter(1)).derivative;
    });
    if (m_autoscale_y)
    {
        m_y_max = m_display_channel->GetYMax();
        m_y_min = m_display_channel->GetYMin();
    }
    m_data_chart->SetCursorMode(2, 0, 1, false);
    m_data_chart->SetData(m_samples.data(), n, 2, m_sample_marks.data());
    PlaceDataCursors(state, n);
    // Only raises the flag, which Recalculate takes down again without analysing.
    m_recalc_requested = true;
}

// ---- analysis

void CAPcalculationsdialog::Recalculate()
{
    // Moving the cursors does not analyse again: "Calculate" does.
    m_recalc_requested = false;
}

void CAPcalculationsdialog::OnCalculate(wxCommandEvent&)
{
    wxBusyCursor busy;
    // Settings changed since the last run take effect here, since both ways of analysing read
    // m_calc_data.
    SaveParameterData();
    // Everything from the last run goes before the new one starts. Both analyses can return early,
    // and old rows or windows would then stand beside the new status and range.
    m_results.clear();
    m_row_texts.clear();
    m_windows.clear();
    m_row_names.clear();
    m_row_count = 0;
    m_row_list->Clear();
    m_average = SActionPotentialAverage();
    m_range_start_datetime = m_range_stop_datetime = wxDateTime();
    m_range_duration = 0.0;
    m_status_text->SetLabel(_("Status"));
    // The last analysis's graph goes with it.
    m_average_series.clear();
    m_selected_series.clear();
    m_baseline_series.clear();
    m_superimposed.clear();
    m_graph_markers.clear();
    m_graph_series.clear();
    m_xy_graph->SetData(m_graph_series, {}, {});
    m_xy_graph->SetCursorEntries(1, m_graph_markers, 1, *wxBLUE);
    m_xy_graph->Refresh();
    if (m_calc_data.GetParameter(0) != 0.0)
    {
        AnalyzeFileBlocks();
        // The bit in the stored mask and m_time_format are changed as a pair, set for the file and
        // cleared for the selection, so the two always say the same.
        m_calc_data.m_column_mask.set(COfflineCalcData::TIME_DISPLAY_MODE_BIT);
        m_time_format = 1;
    }
    else
    {
        FindActionPotentials();
        m_calc_data.m_column_mask.reset(COfflineCalcData::TIME_DISPLAY_MODE_BIT);
        m_time_format = 0;
    }
    // A rate of 0 is replaced by 1 to keep the division below defined.
    const double R = m_rate > 0.0f ? m_rate : 1.0;
    m_x_min = 0.0;
    // The time axis ends where the longest window does, in milliseconds: 240 samples at 2000 Hz
    // give 120. It needs m_longest_window from the analysis just run.
    m_x_max = m_longest_window * 1000.0 / R;
    m_table_update_requested = true;
    // Built last, because the summary prints the start, duration and stop that the analysis has
    // set.
    if (m_results_text)
        m_results_text->SetValue(BuildSummary());
}

// Analyses the selection on the chart one stretch at a time and joins the parts into one result,
// then marks the peaks and fills the rows. It relies on OnCalculate having cleared the former
// results and on OnChChanged having prepared m_range, m_data and m_signals.
void CAPcalculationsdialog::FindActionPotentials()
{
    if (!m_display_channel || m_samples.empty())
        return;
    // Without samples the reason noted by OnChChanged is shown instead of a result.
    if (m_data.empty())
    {
        m_status_text->SetLabel(RangeErrorText(m_range_error));
        return;
    }
    // The thresholds come from the slopes of the selection analysed, not of all that is shown.
    const auto [first, last] = ChartSelection(m_range);
    // A copy, so the thresholds of this selection do not change the signals prepared for the whole
    // range. The next run may have another selection and starts from the same signals.
    SActionPotentialSignals signals = m_signals;
    const auto [largest, smallest] = ExtremesIn(signals.derivative, first, last);
    signals.largest = largest;
    signals.smallest = smallest;
    signals.upper = LymphThreshold(largest, m_calc_data.GetParameter(1));
    signals.lower = LymphThreshold(smallest, m_calc_data.GetParameter(1));
    // Each block's part of the selection is analysed alone: no window runs over a seam.
    SActionPotentialSelection found;
    found.start = first;
    found.end = last;
    // A fifth is added to the cycle duration: 20 ms at 1000 Hz are 20 samples and give 24. This
    // value counts only if the loop below runs over no stretch; otherwise the parts set it.
    found.longest = std::max(0, TruncateToInt32(m_rate * m_calc_data.GetParameter(9) / 1000.0 * 1.2));
    for (const auto& [a, b] : m_range.Stretches(first, last))
    {
        // The detection itself is a free function of the same name. It is called with a leading
        // "::", since the plain name would find this method, which takes no arguments.
        const auto [floor, ceiling] = m_range.PieceSpan(a);
        SActionPotentialSelection part =
            ::FindActionPotentials(m_calc_data, m_data, signals, m_rate, a, b, floor, ceiling);
        // The numbers count the peaks of the whole selection.
        const auto before = static_cast<int32_t>(found.peaks.size());
        for (size_t j = 0; j < part.rows.size(); ++j)
        {
            // Each part numbers its peaks on its own, so the peaks found in earlier parts are
            // added. After a first part with 5 peaks, number 2 of the second part becomes 7. For
            // this, before is read ahead of appending the part's own peaks.
            part.rows[j][APE_NUMBER] += before;
            // Numbers, window starts, windows and rows run in parallel: index j means the same
            // action potential in all four, so they have to grow together.
            found.numbers.push_back(part.numbers[j] + before);
            found.window_starts.push_back(part.window_starts[j]);
            found.windows.push_back(std::move(part.windows[j]));
            found.rows.push_back(std::move(part.rows[j]));
        }
        // The peaks are appended whole and are not parallel to the rows: a peak without a complete
        // window is counted and marked but has no row.
        found.peaks.insert(found.peaks.end(), part.peaks.begin(), part.peaks.end());
        found.longest = part.longest;
        found.too_large = found.too_large || part.too_large;
        found.past_end += part.past_end;
    }
    const double R = m_rate > 0.0f ? m_rate : 1.0;
    // The marks count display points.
    auto ChartPoint = [this](int64_t index) {
        return static_cast<int32_t>(std::lround(ChartPositionOfRangeIndex(m_range, static_cast<double>(index))));
    };
    m_range_start_datetime = RecordedDateTimeOf(m_range, found.start);
    // The selection's length in samples over the rate: 5000 samples at 1000 Hz make 5 seconds.
    m_range_duration = (found.end - found.start) / R;
    m_range_stop_datetime = APPlusWholeMilliseconds(m_range_start_datetime, m_range_duration);
    m_longest_window = found.longest;

    // Takes away the marks of the last run before the new peaks are set.
    std::fill(m_sample_marks.begin(), m_sample_marks.end(), 0.0f);
    for (int32_t peak : found.peaks)
    {
        // A peak is an index into the samples analysed, while the marks count display points, so
        // its place is converted and rounded. A peak that falls outside the chart is left without
        // a mark.
        const double at = std::round(ChartPositionOfRangeIndex(m_range, peak));
        if (at >= 0.0 && at < static_cast<double>(m_sample_marks.size()))
            m_sample_marks[static_cast<size_t>(at)] = 1.0f;
    }
    // Hands the chart the same samples again, now with the new marks.
    m_data_chart->SetData(m_samples.data(), m_sample_count, 2, m_sample_marks.data());
    if (found.too_large)
        m_status_text->SetLabel(wxString::Format(
            _("%d action potentials with windows of \"Cycle Duration (ms)\" are too much to analyse at once: "
              "shorten the duration or the selection."),
            static_cast<int>(found.peaks.size())));
    else if (found.past_end > 0)
        m_status_text->SetLabel(wxString::Format(
            wxPLURAL("%d action potential is not analysed: its \"Cycle Duration (ms)\" runs on past the end of "
                     "its block.",
                     "%d action potentials are not analysed: their \"Cycle Duration (ms)\" runs on past the end "
                     "of their block.",
                     found.past_end),
            found.past_end));
    // Stops only here, so peaks whose windows could not be analysed are still marked on the chart
    // and the message above stays readable.
    if (found.rows.empty())
        return;

    m_results = found.rows;
    PlaceRowTimesOnRecording(m_range);
    m_windows = found.windows;
    // The labels of marks are collected over the cycle duration alone, without the added fifth: 20
    // ms at 1000 Hz search 20 samples from the window's start.
    const int32_t length = std::max(0, TruncateToInt32(m_rate * m_calc_data.GetParameter(9) / 1000.0));
    CMarkList* marks = m_document ? &m_document->GetMarkList() : nullptr;
    wxArrayString items;
    for (size_t j = 0; j < found.rows.size(); ++j)
    {
        // The row is named by its peak number, not its position. If peak 2 of 3 could not be
        // analysed, the list shows 1 and 3.
        items.Add(wxString::Format(wxS("%d"), found.numbers[j]));
        wxString text;
        if (marks)
            for (const CMark& mark : *marks)
                mark.AppendLabelIfInRange(ChartPoint(found.window_starts[j]), ChartPoint(found.window_starts[j] + length),
                                          text, wxString());
        // Stored even when empty, so that the text at index j belongs to row j.
        m_row_texts.push_back(text);
    }
    m_row_count = static_cast<int32_t>(m_results.size());
    m_row_list->Set(items);
    for (unsigned j = 0; j < items.size(); ++j)
        m_row_list->Check(j);
    // Selecting from code sends no event, so the graph is asked to update by the flag below.
    m_row_list->SetSelection(0);
    m_graph_update_requested = true;
}

// Has the data module walk over the blocks of the file, then takes over its rows, windows and
// names. The module gets its settings from m_calc_data, so the controls must have been saved
// before, as OnCalculate does.
void CAPcalculationsdialog::AnalyzeFileBlocks()
{
    if (!m_document)
        return;
    // Starts with the cycle duration in samples, 20 ms at 1000 Hz being 20. The loop over the
    // windows below raises it where one of them is longer.
    m_longest_window = std::max(0, TruncateToInt32(m_rate * m_calc_data.GetParameter(9) / 1000.0));
    CDataModule& module = m_document->GetDataModule();
    std::vector<CSampleStore> windows;
    std::vector<std::vector<double>> rows;
    std::vector<wxString> texts, labels;
    CStatusLineProgress progress(m_status_text);
    module.AnalyzeBlocks(m_calc_data, windows, rows, texts, labels, &progress);
    // The file is the selection: from its first block's start to its last block's end.
    m_range_start_datetime = module.GetStartTime();
    // The total time comes from the module, while the stop below comes from the last block's own
    // start and duration. The stop is therefore not computed as the start plus this value.
    m_range_duration = module.GetTotalTime();
    m_range_stop_datetime = module.GetBlockList().empty()
                                ? wxDateTime()
                                : APPlusWholeMilliseconds(module.GetBlockList().back().GetStartTime(),
                                                          module.GetBlockList().back().GetDurationSeconds());
    // The averaged mode leaves one window per block even where nothing was measured.
    const size_t count = std::min(rows.size(), windows.size());
    // The walk's last "Analyzing Block" would read as a walk still under way.
    const auto blocks = static_cast<int>(module.GetBlockList().size());
    const auto found = static_cast<int>(count);
    m_status_text->SetLabel(
        wxString::Format(wxPLURAL("Completed Analysis: %d block, ", "Completed Analysis: %d blocks, ", blocks), blocks) +
        wxString::Format(wxPLURAL("%d action potential.", "%d action potentials.", found), found));
    // The status line is already written at this point, so a file without results still reports
    // how many blocks were gone through.
    if (count == 0)
        return;
    // Rows and windows are cut to the same count, so that index j is the same action potential in
    // both.
    m_results.assign(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(count));
    m_windows.assign(windows.begin(), windows.begin() + static_cast<std::ptrdiff_t>(count));
    m_row_texts = texts;
    m_row_names = labels;
    // Brings the names to the same length, with empty ones where the module gave fewer, because
    // the loop below reads one for every row.
    m_row_names.resize(count);
    wxArrayString items;
    for (size_t j = 0; j < count; ++j)
    {
        items.Add(m_row_names[j]);
        // OnCalculate turns this length into the end of the time axis, so the longest window still
        // fits on the graph.
        m_longest_window = std::max(m_longest_window, static_cast<int32_t>(m_windows[j].size()));
    }
    m_row_count = static_cast<int32_t>(count);
    m_row_list->Set(items);
    for (unsigned j = 0; j < items.size(); ++j)
        m_row_list->Check(j);
    m_row_list->SetSelection(0);
    UpdateResultsTable();
    m_graph_update_requested = true;
}

wxString CAPcalculationsdialog::BuildSummary() const
{
    // In wxDateTime's formats %l stands for the milliseconds, three digits wide, so a time ends
    // like "12:30:05.045".
    const wxString format = wxS("%Y-%m-%d    %H:%M:%S.%l\n");
    // An invalid time prints a dash, as wxDateTime must not be formatted then. That is so when the
    // analysis returned before it set the range.
    auto when = [&](const wxDateTime& t) { return t.IsValid() ? t.Format(format) : wxString(wxS("-\n")); };
    // The channel analysed, by the title the user gave it.
    const int item = m_channel_combo ? m_channel_combo->GetSelection() : wxNOT_FOUND;
    // Without a selected channel the title stays empty and the rest of the summary is still
    // written.
    const wxString channel = item != wxNOT_FOUND ? m_channel_combo->GetString(static_cast<unsigned>(item)) : wxString();
    wxString text = _("Action Potential") + wxS(" ") + _("Channel") + wxString::Format(wxS(" %d: "), 1) + channel +
                    wxS("\t") + _("Selection") + wxS(" ") + _("Start") + wxS(":\t") + when(m_range_start_datetime);
    text += _("Selection") + wxS(" ") + _("Duration") + wxString::Format(wxS(":\t%g\t"), m_range_duration) +
            _("sec") + wxS("\n");
    text += _("Selection") + wxS(" ") + _("Stop") + wxS(": ") + when(m_range_stop_datetime);
    return text;
}

void CAPcalculationsdialog::OnAPListContextMenu(wxContextMenuEvent&)
{
    // The menu can live on the stack because PopupMenu returns only after it has closed. The
    // command chosen arrives through the event table by its id.
    wxMenu menu;
    menu.Append(ID_SELECT_FROM_BLOCK, _("Select AP from this block"));
    PopupMenu(&menu);
}

// Ticks the rows that come from the same block as the selected one and unticks the others. With
// rows from blocks 1, 1, 2 and 2 and the third row selected, the last two end up ticked.
void CAPcalculationsdialog::OnSelectAPFromBlock(wxCommandEvent&)
{
    const int selected = SelectedAP();
    // Covers both no selection, which is negative, and a selection beyond the results.
    if (selected < 0 || static_cast<size_t>(selected) >= m_results.size())
        return;
    const double block = m_results[static_cast<size_t>(selected)][APE_BLOCK];
    // The smaller of the two counts, so neither the list nor the results are read past their end.
    const unsigned count = std::min<unsigned>(m_row_list->GetCount(), static_cast<unsigned>(m_results.size()));
    for (unsigned j = 0; j < count; ++j)
        m_row_list->Check(j, m_results[j].size() > APE_BLOCK && m_results[j][APE_BLOCK] == block);
    m_graph_update_requested = true;
}
