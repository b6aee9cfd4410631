// The event-related potential analysis window: construction, settings pane,
// binding to the record, "Calculate" over every block, the per-class averages
// and the stimulus and segment lists.
#include "analysis/erp/ERPCalculationDialog.h"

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

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/notebook.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/splitter.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace
{
// Shared id wxID_STATIC is enough for captions, since nothing looks them up again. The parent must
// be the window that holds the caption's sizer row, such as the page or the static box.
wxStaticText* ERPLabel(wxWindow* parent, const wxString& text)
{
    return new wxStaticText(parent, wxID_STATIC, text);
}

// Both "nothing chosen" and the "None" entry come back as -1, so callers test for one negative
// value instead of knowing NO_CHANNEL.
int32_t ERPClientNumber(const wxComboBox* combo)
{
    const int32_t n = ChosenChannel(combo, -1);
    return n == CERPCalculationDialog::NO_CHANNEL ? -1 : n;
}

// Selects the first entry that carries the channel number. Any negative channel matches the "None"
// entry. When nothing matches, the first entry is taken: that is "None" in the reference and
// stimulus lists, and the lowest-numbered channel in the ERP list, which has no "None". An empty
// list is left alone.
void ERPSelectChannel(wxComboBox* combo, int32_t channel)
{
    for (unsigned k = 0; k < combo->GetCount(); ++k)
    {
        const int32_t n = ChannelOfEntry(combo, static_cast<int>(k));
        if (n == channel || (channel < 0 && n == CERPCalculationDialog::NO_CHANNEL))
        {
            combo->SetSelection(static_cast<int>(k));
            return;
        }
    }
    if (combo->GetCount() > 0)
        combo->SetSelection(0);
}

// Turns a stored parameter into a valid index for a choice control. The fraction is cut off and
// the result held inside the list: with count 3, 1.9 gives 1, 7 gives 2 and -1 gives 0. NaN and
// infinity give 0, because converting them to int is undefined.
int ERPChoiceIndex(double value, int count)
{
    return std::isfinite(value) ? std::clamp(static_cast<int>(value), 0, count - 1) : 0;
}
} // namespace

// ANALYSIS_KIND is also what UpdateDialogWithData passes when it binds the record, so the window
// is registered and bound under the same kind.
void RegisterERPCalculationDialog(CAnalysisDialogRegistry& registry)
{
    registry.Register<CERPCalculationDialog>(CERPCalculationDialog::ANALYSIS_KIND);
}

// wxWidgets creates the class by name through its default constructor, which is why that
// constructor has to stay even though it leaves the window itself uncreated.
wxIMPLEMENT_DYNAMIC_CLASS(CERPCalculationDialog, CCalculationsDialogBase);

// Selecting a segment and ticking it both end in OnSegmentsList, and both secondary channel lists
// share ID_OTHER_CHANNEL, so one entry serves the pair.
wxBEGIN_EVENT_TABLE(CERPCalculationDialog, CCalculationsDialogBase)
    EVT_COMMAND(ID_XY_GRAPH, wxEVT_CHART_CURSOR_MOVED, CERPCalculationDialog::OnGraphCursorsMoved)
    EVT_COMMAND(ID_XY_GRAPH, wxEVT_CHART_DOUBLE_CLICK, CERPCalculationDialog::OnGraphPointPicked)
    EVT_LISTBOX(ID_SEGMENTS_LIST, CERPCalculationDialog::OnSegmentsList)
    EVT_CHECKLISTBOX(ID_SEGMENTS_LIST, CERPCalculationDialog::OnSegmentsList)
    EVT_CHOICE(ID_BASELINE_MODE, CERPCalculationDialog::OnBaselineModeChanged)
    EVT_COMBOBOX(ID_ERP_CHANNEL, CERPCalculationDialog::OnChChanged)
    EVT_COMBOBOX(ID_OTHER_CHANNEL, CERPCalculationDialog::OnChChanged)
    EVT_BUTTON(ID_CALCULATE, CERPCalculationDialog::OnCalculate)
    EVT_MENU(ID_VIEW_ERP_GRAPH, CERPCalculationDialog::OnViewERPGraph)
    EVT_SPINCTRL(ID_STIMULUS_COUNT, CERPCalculationDialog::OnStimulusCountChanged)
    EVT_SPINCTRLDOUBLE(ID_THRESHOLD, CERPCalculationDialog::OnThresholdChanged)
wxEND_EVENT_TABLE()

CERPCalculationDialog::CERPCalculationDialog()
{
    InitERP();
}

CERPCalculationDialog::CERPCalculationDialog(wxWindow* parent, wxWindowID id, const wxString& caption,
                                             const wxPoint& pos, const wxSize& size, long style)
{
    InitERP();
    Create(parent, id, caption, pos, ScaledDialogSize(size), style);
}

// Sets the state both constructors start from. It touches no controls, as none exist yet, and the
// full constructor runs it before Create so that the defaults are in place while the window is
// built.
void CERPCalculationDialog::InitERP()
{
    m_stimulus_count = 4;
    m_cursor_count = 6;
    // No real count is -1, so the first SaveParameterData sees a difference and sets the cursor
    // columns of the table.
    m_applied_cursor_count = -1;
    // A negative position means "not yet placed"; CalculateStimulus swaps it for the cursor's
    // default place.
    std::fill(std::begin(m_cursors), std::end(m_cursors), -1);
    m_selected_stimulus = 0;
    m_view = VIEW_SEGMENTS;
    m_autoscale_x = true;
    m_autoscale_y = true;
    SetParameterTables(ERP_COLUMN_COUNT, ERPColumnNames(), ERPColumnNames(), ERPColumnDecimals());
    m_units.clear();
    m_help_page = &ERPHelpPage();
    SetAnalysisNames(_("ERP"));
    m_time_format = 0;
    // The first value is the average's maximum.
    m_time_parameter = -1;
    m_parameter_one_is_value = true; // "Max"
    // The epochs come from every block whatever a selection says: no data chart
    // with its selection cursors, and its height goes to the results.
    m_show_data_panel = false;
}

// Second half of the two-step creation. The sash positions are worked out from client sizes, so
// they come after the window has been built and maximised.
bool CERPCalculationDialog::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                   const wxSize& size, long style)
{
    // Keeps command events of the controls from travelling on to the parent window.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_BLOCK_EVENTS);
    CCalculationsDialogBase::Create(parent, id, caption, pos, size, style);
    // Fits the window to its sizer's minimum size, so maximising has to follow, or its effect
    // would be lost.
    GetSizer()->SetSizeHints(this);
    MaximizeOnDisplay();
    m_x_axis_panel->EnableScaleMenu(true);
    m_y_axis_panel->EnableScaleMenu(true);
    m_settings_splitter->SetSashPosition(m_settings_splitter->GetClientSize().x / 2);
    // The results sheet gets a third of the pane: the class rows and their statistics.
    Layout();
    // Read after Layout, as the splitter's height is not up to date before it. A height of 900
    // puts the sash at 600 and leaves 300 for the lower part; at 300 or less the sash stays where
    // it is.
    const int lower = m_results_splitter->GetClientSize().y;
    if (lower > 300)
        m_results_splitter->SetSashPosition(lower * 2 / 3);
    return true;
}

// ---- settings pane

void CERPCalculationDialog::CreateControls()
{
    const SSettingsPane frame = BuildSettingsPane(ID_NOTEBOOK, ID_STATUS, wxID_NONE);
    m_notebook = frame.notebook;
    m_status_text = frame.status;
    m_row_list = AddRowListColumn(frame.pane, _("Stimuli"), ID_ROW_LIST, wxLB_SINGLE | wxLB_ALWAYS_SB);
    m_segments_list = AddRowListColumn(frame.pane, _("Segments"), ID_SEGMENTS_LIST, wxLB_SINGLE | wxLB_ALWAYS_SB);

    // Channels
    auto* channels = new wxPanel(m_notebook, ID_CHANNELS_PAGE);
    auto* channelGrid = new wxFlexGridSizer(0, 2, 0, 0);
    channels->SetSizer(channelGrid);
    // The lists start empty and read-only. LoadParameterData fills them, and each entry carries
    // its channel number as client data.
    auto combo = [channels, channelGrid](const wxString& label, int id) {
        channelGrid->Add(ERPLabel(channels, label), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        auto* c = new wxComboBox(channels, id, wxString(), wxDefaultPosition, wxSize(ScaledPixels(160), -1),
                                 wxArrayString(), wxCB_READONLY);
        channelGrid->Add(c, 0, wxEXPAND | wxALL, 5);
        return c;
    };
    m_erp_combo = combo(_("ERP") + wxS(" ") + _("Channel"), ID_ERP_CHANNEL);
    m_reference_combo = combo(_("Reference") + wxS(" ") + _("Channel"), ID_OTHER_CHANNEL);
    m_stimulus_combo = combo(_("Stimulus") + wxS(" ") + _("Channel"), ID_OTHER_CHANNEL);
    m_notebook->AddPage(channels, _("Channels"));

    // Stimulus
    auto* stimulus = new wxScrolledWindow(m_notebook, ID_STIMULUS_PAGE, wxDefaultPosition, wxDefaultSize,
                                          wxVSCROLL | wxTAB_TRAVERSAL);
    stimulus->SetScrollRate(0, 5);
    m_stimulus_page = stimulus;
    auto* stimulusSizer = new wxBoxSizer(wxVERTICAL);
    stimulus->SetSizer(stimulusSizer);
    auto* countRow = new wxBoxSizer(wxHORIZONTAL);
    stimulusSizer->Add(countRow, 0, wxALL, 2);
    countRow->Add(ERPLabel(stimulus, _("Number Of Stimuli")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_stimulus_count_spin = new wxSpinCtrl(stimulus, ID_STIMULUS_COUNT, wxString(), wxDefaultPosition,
                                           wxDefaultSize, wxSP_ARROW_KEYS, 0, ERP_MAX_STIMULI, 2);
    SetFieldWidth(m_stimulus_count_spin, 110);
    countRow->Add(m_stimulus_count_spin, 0, wxALL, 5);
    const wxString sources[] = {_("Mark beginning with"), _("Mark Equals"), _("Block Start")};
    // Groups for all ERP_MAX_STIMULI classes are made here and later shown or hidden by
    // ShowStimulusGroups. The arrays therefore hold valid controls for every class, and loading
    // and saving can walk them without null checks.
    for (int k = 0; k < ERP_MAX_STIMULI; ++k)
    {
        auto* box = new wxStaticBoxSizer(wxVERTICAL, stimulus, _("Stimulus") + wxString::Format(wxS(" %d"), k + 1));
        m_stimulus_box[k] = box;
        stimulusSizer->Add(box, 0, wxEXPAND | wxALL, 3);
        auto* first = new wxBoxSizer(wxHORIZONTAL);
        box->Add(first, 0, wxEXPAND, 0);
        // Ids run on from the first one, so class k has ID_FIRST_SOURCE + k. The mark and ignore
        // texts follow the same scheme, and each of the three id ranges needs room for
        // ERP_MAX_STIMULI values.
        m_source_choice[k] = new wxChoice(box->GetStaticBox(), ID_FIRST_SOURCE + k, wxDefaultPosition,
                                          wxDefaultSize, 3, sources);
        m_source_choice[k]->SetSelection(0);
        first->Add(m_source_choice[k], 0, wxALL, 3);
        m_mark_text[k] = new wxTextCtrl(box->GetStaticBox(), ID_FIRST_MARK_TEXT + k);
        first->Add(m_mark_text[k], 1, wxEXPAND | wxALL, 3);
        auto* second = new wxBoxSizer(wxHORIZONTAL);
        box->Add(second, 0, wxEXPAND, 0);
        second->Add(ERPLabel(box->GetStaticBox(), _("Ignore segment if it contains a mark begining with:")), 0,
                    wxALIGN_CENTER_VERTICAL | wxALL, 3);
        m_ignore_text[k] = new wxTextCtrl(box->GetStaticBox(), ID_FIRST_IGNORE_TEXT + k, wxString(),
                                          wxDefaultPosition, wxSize(ScaledPixels(125), -1));
        second->Add(m_ignore_text[k], 0, wxALL, 3);
    }
    m_notebook->AddPage(stimulus, _("Stimulus"));

    // Settings
    auto* settings = new wxScrolledWindow(m_notebook, ID_SETTINGS_PAGE, wxDefaultPosition, wxDefaultSize,
                                          wxHSCROLL | wxVSCROLL | wxTAB_TRAVERSAL);
    settings->SetScrollRate(5, 5);
    m_settings_page = settings;
    auto* settingsSizer = new wxBoxSizer(wxVERTICAL);
    settings->SetSizer(settingsSizer);
    settingsSizer->Add(ERPLabel(settings, _("All times are with respect to the onset of the stimulus\n ie. "
                                            "Stimulus occurs at time t=0.")),
                       0, wxALL, 5);
    auto* grid = new wxFlexGridSizer(0, 3, 0, 0);
    settingsSizer->Add(grid, 0, wxALL, 2);
    // The lower limit is fixed at 0: periods are entered as positive lengths, and the sign of the
    // pre-stimulus period is applied where the time axis is set.
    auto intSpin = [settings](int id, int hi, int initial) {
        auto* s = new wxSpinCtrl(settings, id, wxString(), wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0, hi,
                                 initial);
        SetFieldWidth(s, 150);
        return s;
    };
    auto doubleSpin = [](wxWindow* parent, int id, double lo, double hi, double initial, double step) {
        auto* s = new wxSpinCtrlDouble(parent, id, wxString(), wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, lo,
                                       hi, initial, step);
        s->SetDigits(3);
        SetFieldWidth(s, 170);
        return s;
    };
    grid->Add(ERPLabel(settings, _("Pre Stimulus Period")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_pre_spin = intSpin(ID_PRE_PERIOD, 100000, 100);
    grid->Add(m_pre_spin, 0, wxALL, 5);
    grid->Add(ERPLabel(settings, _("ms")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    grid->Add(ERPLabel(settings, _("Post Stimulus Period")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_post_spin = intSpin(ID_POST_PERIOD, 100000, 1000);
    grid->Add(m_post_spin, 0, wxALL, 5);
    grid->Add(ERPLabel(settings, _("ms")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    grid->Add(ERPLabel(settings, _("Number of Cursors")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_cursor_count_spin = intSpin(ID_CURSOR_COUNT, 6, 6);
    grid->Add(m_cursor_count_spin, 0, wxALL, 5);
    // Fills the unit column of this row, as a cursor count has no unit. Without it the next item
    // added to the three-column grid would slip into this row.
    grid->AddSpacer(1);

    auto* measurement = new wxStaticBoxSizer(wxVERTICAL, settings, _("Measurement"));
    settingsSizer->Add(measurement, 0, wxEXPAND | wxALL, 3);
    // Controls inside the group are children of the static box itself, not of the page around it.
    wxWindow* box = measurement->GetStaticBox();
    auto* baselineRow = new wxBoxSizer(wxHORIZONTAL);
    measurement->Add(baselineRow, 0, wxALL, 2);
    baselineRow->Add(ERPLabel(box, _("Baseline")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    const wxString modes[] = {_("Zero"), _("Prestimulus Mean"), _("Mean")};
    m_baseline_choice = new wxChoice(box, ID_BASELINE_MODE, wxDefaultPosition, wxDefaultSize, 3, modes);
    m_baseline_choice->SetSelection(1);
    baselineRow->Add(m_baseline_choice, 0, wxALL, 3);
    // Adds the control to the row and also remembers it in m_baseline_window_controls, the list
    // ShowBaselineWindow walks. A new control that belongs to the baseline range must go through
    // here, or it stays visible in the other modes.
    auto addWindowed = [&](wxSizer* row, wxWindow* w) {
        row->Add(w, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
        m_baseline_window_controls.push_back(w);
    };
    addWindowed(baselineRow, ERPLabel(box, _("of data from")));
    m_baseline_from_spin = doubleSpin(box, ID_BASELINE_FROM, -100000, 100000, 0, 0.001);
    addWindowed(baselineRow, m_baseline_from_spin);
    addWindowed(baselineRow, ERPLabel(box, _("ms to")));
    m_baseline_to_spin = doubleSpin(box, ID_BASELINE_TO, -100000, 100000, 0, 0.001);
    addWindowed(baselineRow, m_baseline_to_spin);
    addWindowed(baselineRow, ERPLabel(box, _("ms")));
    auto* measureRow = new wxBoxSizer(wxHORIZONTAL);
    measurement->Add(measureRow, 0, wxALL, 2);
    measureRow->Add(ERPLabel(box, _("Measure data from")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    m_measure_from_spin = doubleSpin(box, ID_MEASURE_FROM, -100000, 100000, 0, 0.001);
    measureRow->Add(m_measure_from_spin, 0, wxALL, 3);
    measureRow->Add(ERPLabel(box, _("ms to")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    m_measure_to_spin = doubleSpin(box, ID_MEASURE_TO, -100000, 100000, 0, 0.001);
    measureRow->Add(m_measure_to_spin, 0, wxALL, 3);
    measureRow->Add(ERPLabel(box, _("ms")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);

    auto* thresholdRow = new wxBoxSizer(wxHORIZONTAL);
    settingsSizer->Add(thresholdRow, 0, wxALL, 2);
    thresholdRow->Add(ERPLabel(settings, _("Segment valid if Max-Min is less than")), 0,
                      wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_threshold_spin = doubleSpin(settings, ID_THRESHOLD, 0, 100000, 100000, 0.1);
    thresholdRow->Add(m_threshold_spin, 0, wxALL, 5);
    settingsSizer->Add(new wxButton(settings, ID_CALCULATE, _("Calculate")), 0, wxALL, 5);
    m_notebook->AddPage(settings, _("Settings"));
    // Comes last because it needs the choice, the collected controls and the page's sizer. With
    // "Prestimulus Mean" preselected, the range fields start hidden.
    ShowBaselineWindow();
}

// Takes the count from the spin control and shows that many groups: with 2, the groups of classes
// 1 and 2 are visible and the rest hidden. Hidden groups keep their contents, and
// SaveParameterData still stores them.
void CERPCalculationDialog::ShowStimulusGroups()
{
    // Does nothing as long as the pane has not been built.
    if (!m_stimulus_count_spin)
        return;
    m_stimulus_count = std::clamp(m_stimulus_count_spin->GetValue(), 0, ERP_MAX_STIMULI);
    for (int k = 0; k < ERP_MAX_STIMULI; ++k)
    {
        m_stimulus_box[k]->GetStaticBox()->Show(k < m_stimulus_count);
        m_stimulus_box[k]->ShowItems(k < m_stimulus_count);
    }
    m_stimulus_page->Layout();
    // The height of the contents has changed, so the scroll range is worked out again after the
    // layout.
    m_stimulus_page->FitInside();
    Refresh();
    Update();
}

// The range fields matter in mode 2, "Mean" of a given stretch, and are hidden for the other two
// modes. Both pointers are tested so that a call before the pane is complete does no harm.
void CERPCalculationDialog::ShowBaselineWindow()
{
    const bool window = m_baseline_choice && m_baseline_choice->GetSelection() == 2;
    for (wxWindow* w : m_baseline_window_controls)
        w->Show(window);
    if (m_settings_page)
    {
        m_settings_page->Layout();
        m_settings_page->FitInside();
    }
}

void CERPCalculationDialog::OnStimulusCountChanged(wxSpinEvent&)
{
    ShowStimulusGroups();
}

void CERPCalculationDialog::OnBaselineModeChanged(wxCommandEvent&)
{
    ShowBaselineWindow();
}

// ---- binding and the record

bool CERPCalculationDialog::UpdateDialogWithData(CVgfDocument* document)
{
    m_document = document;
    UpdateBaseDialogWithData(document, ANALYSIS_KIND);
    LoadParameterData();
    ShowBaselineWindow();
    wxCommandEvent changed;
    // Setting a list's selection from code sends no event, so the handler is called directly. It
    // writes the controls back to the record, finds the display channel and sets up the axes.
    OnChChanged(changed);
    return true;
}

// Copies the record into the controls, the reverse of SaveParameterData; a parameter added to one
// needs its counterpart in the other.
void CERPCalculationDialog::LoadParameterData()
{
    COfflineCalcData& c = m_calc_data;
    // Goes before everything else, as the text parameters are indexed further down without a check
    // and must hold two entries for each of the ERP_MAX_STIMULI classes.
    CompleteERPRecord(c);
    std::map<int, wxString> titles;
    if (m_document)
        m_document->GetChannelTitleMap(titles);
    for (wxComboBox* combo : {m_erp_combo, m_reference_combo, m_stimulus_combo})
        combo->Clear();
    // The channel number itself is stored in the pointer; nothing is allocated, so clearing the
    // lists leaves nothing to free. The pointer must never be dereferenced.
    void* none = reinterpret_cast<void*>(static_cast<intptr_t>(NO_CHANNEL));
    m_reference_combo->Append(_("None"), none);
    m_stimulus_combo->Append(_("None"), none);
    // The map is sorted by key, so the lists run in order of channel number. The ERP list gets no
    // "None", because the analysis needs a channel to average.
    for (const auto& [number, title] : titles)
    {
        void* data = reinterpret_cast<void*>(static_cast<intptr_t>(number));
        for (wxComboBox* combo : {m_erp_combo, m_reference_combo, m_stimulus_combo})
            combo->Append(title, data);
    }
    ERPSelectChannel(m_erp_combo, c.m_channels[0]);
    ERPSelectChannel(m_reference_combo, c.m_channels[1]);
    ERPSelectChannel(m_stimulus_combo, c.m_channels[2]);

    m_source_choice[0]->SetSelection(ERPChoiceIndex(c.GetParameter(ERP_SOURCE_1), 3));
    m_source_choice[1]->SetSelection(ERPChoiceIndex(c.GetParameter(ERP_SOURCE_1 + 1), 3));
    // The record keeps the sources in two places: classes 1 and 2 lie together from ERP_SOURCE_1,
    // the others from ERP_SOURCE_3. Class 4 has k = 3 and so reads ERP_SOURCE_3 + 1.
    for (int k = 2; k < ERP_MAX_STIMULI; ++k)
        m_source_choice[k]->SetSelection(ERPChoiceIndex(c.GetParameter(ERP_SOURCE_3 + static_cast<size_t>(k - 2)), 3));
    m_baseline_choice->SetSelection(ERPChoiceIndex(c.GetParameter(ERP_BASELINE_MODE), 3));
    // Cuts a stored double down to what the integer spin controls accept: 2.7 gives 2, -5 gives 0,
    // 200000 gives 100000 and NaN gives 0. The clamp comes before the cast, so the conversion
    // cannot overflow.
    auto whole = [](double v) { return std::isfinite(v) ? static_cast<int>(std::clamp(v, 0.0, 100000.0)) : 0; };
    m_pre_spin->SetValue(whole(c.GetParameter(ERP_PRE_PERIOD)));
    m_post_spin->SetValue(whole(c.GetParameter(ERP_POST_PERIOD)));
    m_baseline_from_spin->SetValue(c.GetParameter(ERP_BASELINE_FROM));
    m_baseline_to_spin->SetValue(c.GetParameter(ERP_BASELINE_TO));
    m_measure_from_spin->SetValue(c.GetParameter(ERP_MEASURE_FROM));
    m_measure_to_spin->SetValue(c.GetParameter(ERP_MEASURE_TO));
    m_stimulus_count_spin->SetValue(ERPStimulusCount(c));
    m_cursor_count_spin->SetValue(std::clamp(whole(c.GetParameter(ERP_CURSOR_COUNT)), 0, 6));
    m_threshold_spin->SetValue(c.GetParameter(ERP_THRESHOLD));
    for (int k = 0; k < ERP_MAX_STIMULI; ++k)
    {
        // Mark and ignore texts alternate, so class 3 (k = 2) uses entries 4 and 5. ChangeValue
        // sets the text without sending a text event.
        m_mark_text[k]->ChangeValue(c.m_text_parameters[2 * static_cast<size_t>(k)]);
        m_ignore_text[k]->ChangeValue(c.m_text_parameters[2 * static_cast<size_t>(k) + 1]);
    }
    ShowStimulusGroups();
}

// Copies the controls into the record. Settings, PrePeriod and PostPeriod read the record and not
// the controls, so this has to run before a calculation for new entries to count.
void CERPCalculationDialog::SaveParameterData()
{
    COfflineCalcData& c = m_calc_data;
    CompleteERPRecord(c);
    // The ERP channel is never stored as negative: with nothing chosen it becomes 0. The other two
    // are optional and keep -1 for "None".
    c.m_channels[0] = m_channels[0] = std::max(ERPClientNumber(m_erp_combo), 0);
    c.m_channels[1] = m_channels[1] = ERPClientNumber(m_reference_combo);
    c.m_channels[2] = m_channels[2] = ERPClientNumber(m_stimulus_combo);
    std::vector<double>& p = c.m_parameters;
    // These writes are not bounds-checked, so the vector must already be long enough for every
    // ERP_ index used below; that is why CompleteERPRecord is called at the top.
    p[ERP_SOURCE_1] = m_source_choice[0]->GetSelection();
    p[ERP_SOURCE_1 + 1] = m_source_choice[1]->GetSelection();
    for (int k = 2; k < ERP_MAX_STIMULI; ++k)
        p[ERP_SOURCE_3 + static_cast<size_t>(k - 2)] = m_source_choice[k]->GetSelection();
    p[ERP_BASELINE_MODE] = p[ERP_BASELINE_MODE_COPY] = m_baseline_choice->GetSelection();
    p[ERP_PRE_PERIOD] = m_pre_spin->GetValue();
    p[ERP_POST_PERIOD] = m_post_spin->GetValue();
    p[ERP_BASELINE_FROM] = m_baseline_from_spin->GetValue();
    p[ERP_BASELINE_TO] = m_baseline_to_spin->GetValue();
    p[ERP_MEASURE_FROM] = m_measure_from_spin->GetValue();
    p[ERP_MEASURE_TO] = m_measure_to_spin->GetValue();
    p[ERP_THRESHOLD] = m_threshold_spin->GetValue();
    // Rebuilt from scratch in the alternating order LoadParameterData expects, including the
    // classes that are hidden at the moment, so lowering the number of stimuli does not lose their
    // texts.
    c.m_text_parameters.clear();
    for (int k = 0; k < ERP_MAX_STIMULI; ++k)
    {
        c.m_text_parameters.push_back(m_mark_text[k]->GetValue());
        c.m_text_parameters.push_back(m_ignore_text[k]->GetValue());
    }
    // The automatic time axis covers the whole epoch with the stimulus at 0: periods of 100 and
    // 1000 ms give -100 to 1000.
    if (m_autoscale_x)
    {
        m_x_max = PostPeriod();
        m_x_min = -PrePeriod();
    }
    m_cursor_count = std::min(m_cursor_count_spin->GetValue(), 6);
    m_stimulus_count = std::clamp(m_stimulus_count_spin->GetValue(), 0, ERP_MAX_STIMULI);
    p[ERP_CURSOR_COUNT] = m_cursor_count;
    p[ERP_STIMULUS_COUNT] = m_stimulus_count;
    // The table columns are rebuilt just when the count has changed, since this method runs on
    // every channel change and every calculation.
    if (m_cursor_count != m_applied_cursor_count)
    {
        for (int k = 0; k < 6; ++k)
        {
            // Each cursor k owns two neighbouring columns, 6 + 2k and 7 + 2k. With two cursors,
            // columns 6 to 9 are on and 10 to 17 off. The mask must be set before
            // OnUpdateTableColumns is called.
            c.m_column_mask.set(static_cast<size_t>(6 + 2 * k), k < m_cursor_count);
            c.m_column_mask.set(static_cast<size_t>(7 + 2 * k), k < m_cursor_count);
        }
        m_applied_cursor_count = m_cursor_count;
        OnUpdateTableColumns();
    }
}

double CERPCalculationDialog::PrePeriod() const
{
    return m_calc_data.GetParameter(ERP_PRE_PERIOD);
}

double CERPCalculationDialog::PostPeriod() const
{
    return m_calc_data.GetParameter(ERP_POST_PERIOD);
}

// Built afresh from the record at each call, so a measurement sees the cursor positions and the
// threshold as last written there.
CERPSettings CERPCalculationDialog::Settings() const
{
    return ERPSettingsFromRecord(m_calc_data);
}

// Saves first, because the lookup uses m_channels[0] and the axis uses the time limits that
// SaveParameterData sets. Without a document or a matching channel it stops there, leaving the
// axes as they were and requesting no recalculation.
void CERPCalculationDialog::OnChChanged(wxCommandEvent&)
{
    SaveParameterData();
    m_display_channel = m_document ? m_document->FindDsplChannelByMappedIndex(m_channels[0]) : nullptr;
    if (!m_display_channel)
        return;
    const CDisplaySettings& display = m_document->GetDataModule().GetDisplaySettings();
    m_x_axis_panel->SetAxis(_("Time (ms)"), m_x_max, m_x_min, CAxisPanel::AXIS_HORIZONTAL,
                            display.m_grid_x_divisions, false, wxS("%4.2f"), *wxBLACK);
    m_y_axis_panel->SetAxis(m_display_channel->GetTitleWithUnits(), m_y_max, m_y_min, CAxisPanel::AXIS_VERTICAL,
                            display.m_grid_y_divisions, false, wxS("%4.2f"), *wxBLACK);
    m_recalc_requested = true;
}

// ---- the calculation

void CERPCalculationDialog::OnCalculate(wxCommandEvent&)
{
    wxBusyCursor busy;
    SaveParameterData();
    m_groups.clear();
    // The epochs are the blocks' own samples: their times go at the blocks' rate.
    m_rate = DisplayState().m_sampling_rate;
    if (m_document)
    {
        CDataModule& module = m_document->GetDataModule();
        const std::vector<SAnalysisPiece> blocks = module.BlockRangePieces(true);
        if (!blocks.empty())
            m_rate = static_cast<float>(blocks.front().rate);
        module.AnalyzeBlocksERP(m_calc_data, m_groups);
    }
    // Every class has its record, also where no block held the channel.
    if (m_groups.size() < static_cast<size_t>(m_stimulus_count))
        m_groups.resize(static_cast<size_t>(m_stimulus_count));
    size_t epochs = 0;
    for (const CERPGroupData& g : m_groups)
        epochs += g.m_epochs.size();
    m_status_text->SetLabel(epochs > 0 ? _("Status")
                                       : _("No segment found: check the mark texts"));
    // Has to come before OnRowSelected, which works from the row list filled here and its
    // selection on the first entry.
    CalculateAllStimuli();
    wxCommandEvent selected;
    OnRowSelected(selected);
    m_graph_update_requested = true;
}

// Measures every class and refills both the results and the row list. The list is rebuilt with its
// selection on the first row, so a caller that wants to keep the user's selection must save it and
// put it back, as OnGraphCursorsMoved does.
void CERPCalculationDialog::CalculateAllStimuli()
{
    const int n = static_cast<int>(m_groups.size());
    // One row per class plus a last one for the difference: four classes give rows 0 to 3 and the
    // difference in row 4. NaN marks a value that has not been measured.
    m_results.assign(static_cast<size_t>(n) + 1, std::vector<double>(CERPGroupData::PARAMETER_COUNT, NAN));
    m_row_count = n + 1;
    m_row_list->Clear();
    for (int j = 0; j < n; ++j)
    {
        CalculateStimulus(j);
        m_row_list->Append(wxString::Format(wxS("%d"), j + 1));
        m_row_list->Check(static_cast<unsigned>(j));
    }
    // These entries sit at index n and n + 1, and OnRowSelected recognises them by that position.
    // The difference is between classes 2 and 1, so it is offered from two classes on.
    m_row_list->Append(_("Average"));
    if (n > 1)
        m_row_list->Append(_("Difference"));
    m_row_list->SetSelection(0);
    m_difference = ERPDifferenceWave(m_groups);
    m_results[static_cast<size_t>(n)] = MeasureERPDifference(m_difference, Settings(), m_rate);
    // Asks for at least one column-sizing pass without cutting down a larger number still pending.
    m_auto_size_passes = std::max(m_auto_size_passes, 1);
}

// Measures one class. Time limits, visible samples and cursors are settled first and written to
// the record, because Settings() at the end reads them from there. An index outside the groups is
// ignored, which also protects the access to m_groups[0].
void CERPCalculationDialog::CalculateStimulus(int k)
{
    if (k < 0 || static_cast<size_t>(k) >= m_groups.size())
        return;
    if (m_autoscale_x)
    {
        m_x_max = PostPeriod();
        m_x_min = -PrePeriod();
    }
    m_visible = ERPVisibleSamples(m_x_min, m_x_max, PrePeriod(), m_rate);
    // A cursor beyond the first class's wave (or not yet placed) takes its default place.
    const CERPGroupData& first = m_groups[0];
    // The cursors are common to all classes, so their limit comes from the first class whatever k
    // is: the length of its average, else of its first epoch, else 0.
    const int64_t length = !first.m_average.empty()    ? static_cast<int64_t>(first.m_average.size())
                           : !first.m_epochs.empty() ? first.m_epochs[0].GetSampleCount()
                                                     : 0;
    std::vector<double>& p = m_calc_data.m_parameters;
    for (int c = 0; c < 6; ++c)
    {
        // A position equal to the length is still accepted: with 1100 samples, 1100 stays and 1101
        // goes back to the default.
        if (m_cursors[c] < 0 || m_cursors[c] > length)
            m_cursors[c] = ERPDefaultCursor(m_visible, c);
        // A cursor that is switched off is stored as 0, while m_cursors keeps its position for
        // when it is switched on again.
        p[ERP_FIRST_CURSOR + static_cast<size_t>(c)] = c < m_cursor_count ? m_cursors[c] : 0.0;
    }
    if (static_cast<size_t>(k) < m_results.size())
        m_results[static_cast<size_t>(k)] = MeasureERPStimulus(m_groups[static_cast<size_t>(k)], Settings(), m_rate);
}

// Lists the epochs of the selected class, numbered from 1, and ticks those in m_picked, which
// counts from 0. The caller makes sure that m_selected_stimulus is a valid index, so the groups
// must not be empty.
void CERPCalculationDialog::FillSegmentsList()
{
    m_segments_list->Clear();
    const CERPGroupData& g = m_groups[static_cast<size_t>(m_selected_stimulus)];
    wxArrayString items;
    for (size_t k = 0; k < g.m_epochs.size(); ++k)
        items.Add(wxString::Format(wxS("%zu"), k + 1));
    m_segments_list->Set(items);
    for (int32_t included : g.m_picked)
        if (included >= 0 && static_cast<size_t>(included) < items.size())
            m_segments_list->Check(static_cast<unsigned>(included));
}

// The row's position decides the view. With four classes, rows 0 to 3 show segments, 4 the
// averages and 5 the difference. The segment list is refilled to suit; before the first
// calculation there is nothing to show and the method returns.
void CERPCalculationDialog::OnRowSelected(wxCommandEvent&)
{
    const int n = static_cast<int>(m_groups.size());
    if (n == 0)
        return;
    int s = m_row_list->GetSelection();
    if (s < 0)
        s = 0;
    if (s == n)
    {
        m_segments_list->Clear();
        // In this view the entries stand for classes, not epochs. RebuildIncludedFromChecks
        // returns early here, so ticking them leaves the picked epochs unchanged.
        for (int j = 0; j < n; ++j)
        {
            m_segments_list->Append(_("Stim") + wxString::Format(wxS("%d"), j + 1));
            m_segments_list->Check(static_cast<unsigned>(j));
        }
        m_view = VIEW_AVERAGES;
    }
    else if (s == n + 1)
    {
        m_segments_list->Clear();
        m_segments_list->Append(_("Stim") + wxS(" 2-1"));
        m_segments_list->Check(0);
        m_view = VIEW_DIFFERENCE;
    }
    else
    {
        m_view = VIEW_SEGMENTS;
        m_selected_stimulus = s < n ? s : 0;
        // Needs m_selected_stimulus set just above, since that is the class whose epochs it lists.
        FillSegmentsList();
        CalculateStimulus(m_selected_stimulus);
    }
    m_recalc_requested = true;
}

// Makes the ticks the new choice of epochs for the selected class: with three segments and the
// second unticked, m_picked becomes 0 and 2. It acts in the segments view alone, because in the
// other views the list does not hold epochs.
void CERPCalculationDialog::RebuildIncludedFromChecks()
{
    if (m_view != VIEW_SEGMENTS || static_cast<size_t>(m_selected_stimulus) >= m_groups.size())
        return;
    CERPGroupData& g = m_groups[static_cast<size_t>(m_selected_stimulus)];
    g.m_picked.clear();
    for (unsigned k = 0; k < m_segments_list->GetCount() && k < g.m_epochs.size(); ++k)
        if (m_segments_list->IsChecked(k))
            g.m_picked.push_back(static_cast<int32_t>(k));
    CalculateStimulus(m_selected_stimulus);
    // The difference depends on the classes together, so it is worked out again after one of them
    // changes. Its row is the last one, which CalculateAllStimuli creates even when there are no
    // classes.
    m_difference = ERPDifferenceWave(m_groups);
    m_results.back() = MeasureERPDifference(m_difference, Settings(), m_rate);
}

void CERPCalculationDialog::OnSegmentsList(wxCommandEvent&)
{
    RebuildIncludedFromChecks();
    m_recalc_requested = true;
}

// Applies a new limit without collecting the epochs again. It writes this one value to the record
// itself, so that the measurements below use it without a full SaveParameterData.
void CERPCalculationDialog::OnThresholdChanged(wxSpinDoubleEvent&)
{
    if (m_groups.empty())
        return;
    const double threshold = m_threshold_spin->GetValue();
    m_calc_data.m_parameters[ERP_THRESHOLD] = threshold;
    if (m_view == VIEW_SEGMENTS && static_cast<size_t>(m_selected_stimulus) < m_groups.size())
    {
        const CERPGroupData& g = m_groups[static_cast<size_t>(m_selected_stimulus)];
        for (size_t k = 0; k < g.m_epochs.size() && k < m_segments_list->GetCount(); ++k)
            if (g.m_epochs[k].m_peak_to_peak > static_cast<float>(threshold))
                m_segments_list->Check(static_cast<unsigned>(k), false);
        // Unticking from code sends no event, so the choice has to be rebuilt by hand.
        RebuildIncludedFromChecks();
    }
    m_recalc_requested = true;
}

// Turns the chart's cursor positions, fractions of the visible width, into sample indexes and
// measures everything again. With visible samples from 0 to 1100, a fraction of 0.25 becomes
// sample 275.
void CERPCalculationDialog::OnGraphCursorsMoved(wxCommandEvent&)
{
    std::vector<float> fractions;
    m_xy_graph->GetCursorPositions(fractions);
    const int count = std::min<int>(static_cast<int>(fractions.size()), 6);
    const float span = static_cast<float>(m_visible.end - m_visible.first);
    std::vector<int32_t> positions;
    for (int c = 0; c < count; ++c)
        positions.push_back(static_cast<int32_t>(static_cast<float>(m_visible.first) + fractions[static_cast<size_t>(c)] * span));
    // Sorting keeps the cursors numbered from left to right even when one is dragged past another,
    // so the cursor columns stay in time order.
    std::sort(positions.begin(), positions.end());
    // Held at 0 or above, because CalculateStimulus would take a negative value for a cursor not
    // yet placed and move it to its default.
    for (int c = 0; c < count; ++c)
        m_cursors[c] = std::max(positions[static_cast<size_t>(c)], 0);
    // Remembered before CalculateAllStimuli, which clears the row list and selects its first
    // entry.
    const int view = m_view;
    const int selected = m_row_list->GetSelection();
    CalculateAllStimuli();
    // The view shown stays, and with it its list selection.
    m_view = view;
    // Checked against the new list, as selecting an entry that does not exist is an error.
    if (selected >= 0 && static_cast<unsigned>(selected) < m_row_list->GetCount())
        m_row_list->SetSelection(selected);
    m_recalc_requested = true;
}

// Carries out what the handlers ask for through m_recalc_requested. The request is cleared first,
// so one raised during the work is not lost. It refreshes the display from the existing results
// and does not measure the classes again.
void CERPCalculationDialog::Recalculate()
{
    m_recalc_requested = false;
    BuildGraphData();
    UpdateResultsTable();
    m_graph_update_requested = true;
}

// The base class fills the sheet first; the first column is then overwritten, so the reverse order
// would lose the names.
void CERPCalculationDialog::UpdateResultsTable()
{
    CCalculationsDialogBase::UpdateResultsTable();
    // The first column names the row's class instead of the tick mark.
    const int n = static_cast<int>(m_groups.size());
    const int U = m_header_row_count;
    // Data rows start below the headers, and the loop also stops at the sheet's last row. Row j
    // matches m_results[j], so the row after the last class is the difference.
    for (int j = 0; j < m_row_count && U + j < m_results_sheet->GetNumberRows(); ++j)
        m_results_sheet->SetCellText(U + j, 0, j < n ? _("Stim") + wxString::Format(wxS("%d"), j + 1) : _("Difference"));
    // Comes after the texts are set, so that the width fits the names and not the content they
    // replaced.
    if (m_row_count > 0)
        m_results_sheet->AutoSizeColumn(0, false);
}
