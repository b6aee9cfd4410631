// The spike analysis window: construction, settings pane, binding to the document
// and the record, and taking over the chosen channel.
#include "analysis/spikes/SpikeCalculationsDialog.h"

#include "analysis/AnalysisDialogRegistry.h"
#include "shared/ResultsSheet.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "charts/AxisPanel.h"
#include "charts/ChartEvents.h"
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
#include <wx/stattext.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace
{
// Lets the user choose a channel, the detection settings, the spike types and the marks to measure
// from, and keeps them in the record. UpdateDialogWithData fills the mark lists first and then
// calls LoadParameterData, which restores the settings and types and ends in OnChChanged to take
// over the channel's samples. Changing the channel or a detection setting starts no search: it
// sets m_detection_stale, which tells that the spikes found no longer match. SaveParameterData
// writes the controls and m_types back in the layout that LoadParameterData expects.
wxStaticText* SpikeLabel(wxWindow* parent, const wxString& text)
{
    return new wxStaticText(parent, wxID_STATIC, text);
}

// A field for a real value, in steps of 0.001 and shown with three decimals.
wxSpinCtrlDouble* SpikeRealField(wxWindow* parent, int id, double lo, double hi, double value)
{
    auto* field = new wxSpinCtrlDouble(parent, id, wxString::FromCDouble(value), wxDefaultPosition, wxDefaultSize,
                                       wxSP_ARROW_KEYS, lo, hi, value, 0.001);
    field->SetDigits(3);
    return field;
}

// Turns a stored number into a valid list position. With three entries, 2.9 gives 2, 7 gives 2,
// and -1 or NaN gives 0. The test of count matters because std::clamp is undefined when its upper
// limit lies below the lower one.
int SpikeItemOf(double value, int count)
{
    return std::isfinite(value) && count > 0 ? static_cast<int>(std::clamp(std::trunc(value), 0.0, count - 1.0)) : 0;
}
} // namespace

void RegisterSpikeCalculationsDialog(CAnalysisDialogRegistry& registry)
{
    registry.Register<CSpikeCalculationsDialog>(CSpikeCalculationsDialog::ANALYSIS_KIND);
}

// Needs the default constructor, through which wxWidgets creates the object; Create then has to
// follow.
wxIMPLEMENT_DYNAMIC_CLASS(CSpikeCalculationsDialog, CCalculationsDialogBase);

// Moving a cursor counts as a changed detection setting, since it can change the selection to be
// searched. The handler does not skip the event, so it ends there, and the handler has to request
// the recalculation itself. Spin boxes send event types of their own and therefore go through two
// small forwarding handlers.
wxBEGIN_EVENT_TABLE(CSpikeCalculationsDialog, CCalculationsDialogBase)
    EVT_COMBOBOX(ID_CHANNEL, CSpikeCalculationsDialog::OnChChanged)
    EVT_COMBOBOX(ID_DATA_RANGE, CSpikeCalculationsDialog::OnDetectionSettingChanged)
    EVT_SPINCTRLDOUBLE(ID_MAX_DURATION, CSpikeCalculationsDialog::OnDetectionSpinDouble)
    EVT_SPINCTRLDOUBLE(ID_BIN_SIZE, CSpikeCalculationsDialog::OnDetectionSpinDouble)
    EVT_SPINCTRL(ID_SENSITIVITY, CSpikeCalculationsDialog::OnDetectionSpin)
    EVT_COMMAND(ID_DATA_CHART, wxEVT_CHART_CURSOR_MOVED, CSpikeCalculationsDialog::OnDetectionSettingChanged)
    EVT_BUTTON(ID_FIND_SPIKES, CSpikeCalculationsDialog::OnFindSpikes)
    EVT_BUTTON(ID_CALCULATE, CSpikeCalculationsDialog::OnCalculateParameters)
    EVT_COMBOBOX(ID_TYPE, CSpikeCalculationsDialog::OnTypeSelected)
    EVT_BUTTON(ID_NEW_TYPE, CSpikeCalculationsDialog::OnNewType)
    EVT_BUTTON(ID_DELETE_TYPE, CSpikeCalculationsDialog::OnDeleteType)
    EVT_BUTTON(ID_SAVE_TYPE, CSpikeCalculationsDialog::OnSaveType)
    EVT_BUTTON(ID_TYPE_COLOUR, CSpikeCalculationsDialog::OnTypeColour)
    EVT_BUTTON(ID_RESET_TYPE, CSpikeCalculationsDialog::OnResetType)
    EVT_BUTTON(ID_PLOT, CSpikeCalculationsDialog::OnPlot)
    EVT_LISTBOX(ID_MEMBERS, CSpikeCalculationsDialog::OnMemberSelected)
    EVT_CHECKLISTBOX(ID_MEMBERS, CSpikeCalculationsDialog::OnMemberChecked)
    EVT_MENU(ID_VIEW_SPIKES, CSpikeCalculationsDialog::OnViewSpikeGraph)
    EVT_MENU(ID_VIEW_AVERAGE, CSpikeCalculationsDialog::OnViewAverageSpikeGraph)
    EVT_MENU(ID_VIEW_SORTING, CSpikeCalculationsDialog::OnViewSortingGraph)
    EVT_COMMAND(ID_XY_GRAPH, wxEVT_CHART_GRAPH_EDITED, CSpikeCalculationsDialog::OnSortingGraphEdited)
    EVT_MENU(ID_VIEW_HISTOGRAM, CSpikeCalculationsDialog::OnViewHistogram)
    EVT_MENU(ID_VIEW_PERIODS, CSpikeCalculationsDialog::OnViewPeriodGraph)
    EVT_MENU(ID_EXPORT_HISTOGRAM, CSpikeCalculationsDialog::OnExportHistogramData)
wxEND_EVENT_TABLE()

CSpikeCalculationsDialog::CSpikeCalculationsDialog()
{
    InitSpike();
}

CSpikeCalculationsDialog::CSpikeCalculationsDialog(wxWindow* parent, wxWindowID id, const wxString& caption,
                                                   const wxPoint& pos, const wxSize& size, long style)
{
    // Sets the tables and the first type before Create builds the window. The size goes on
    // unscaled, because Create scales it, and doing it here too would enlarge it twice.
    InitSpike();
    Create(parent, id, caption, pos, size, style);
}

void CSpikeCalculationsDialog::InitSpike()
{
    // The column titles serve as the short names as well.
    SetParameterTables(SPIKE_COLUMN_COUNT, SpikeColumnTitles(), SpikeColumnTitles(), SpikeColumnDecimals());
    // SpikeColumnUnits gives a plain pointer, so its table must have at least SPIKE_COLUMN_COUNT
    // entries.
    m_units.assign(SpikeColumnUnits(), SpikeColumnUnits() + SPIKE_COLUMN_COUNT);
    m_help_page = &SpikeAlgorithmsPage();
    SetAnalysisNames(_("Spike"));
    // Holds only until OnChChanged takes the rate of the display.
    m_rate = 100.0f;
    m_current_type = 0;
    // Nothing has been found or sorted yet, so both start as out of date.
    m_detection_stale = true;
    m_sorting_stale = true;
    m_graph_mode = SPIKE_GRAPH;
    // Entry 0 is the type for unsorted spikes. SaveParameterData skips it and LoadParameterData
    // puts it back, so the types that are stored start at index 1.
    m_types = {UnsortedSpikeType()};
}

bool CSpikeCalculationsDialog::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                      const wxSize& size, long style)
{
    SetExtraStyle(GetExtraStyle() | wxWS_EX_BLOCK_EVENTS);
    CCalculationsDialogBase::Create(parent, id, caption, pos, ScaledDialogSize(size), style);
    // Works on the sizer, so it has to follow the base's Create.
    GetSizer()->SetSizeHints(this);
    MaximizeOnDisplay();
    m_x_axis_panel->EnableScaleMenu(true);
    m_y_axis_panel->EnableScaleMenu(true);
    m_settings_splitter->SetSashPosition(m_settings_splitter->GetClientSize().x / 2);
    return true;
}

// ---- settings pane

void CSpikeCalculationsDialog::CreateControls()
{
    const int at = wxALIGN_CENTER_VERTICAL | wxALL;
    // The shared pane gets no Calculate button, because the Measurements page has its own with
    // ID_CALCULATE. The status text keeps its size when its words change.
    const SSettingsPane frame = BuildSettingsPane(ID_NOTEBOOK, ID_STATUS, wxID_NONE, wxST_NO_AUTORESIZE);
    m_notebook = frame.notebook;
    m_status_text = frame.status;
    wxArrayString unsorted;
    unsorted.Add(_("UnSorted"));
    // Here the row list holds the spike types, not single events; the list beside it holds the
    // cycles of a type. Both start with one entry until the types are loaded.
    m_row_list = AddRowListColumn(frame.pane, _("Group"), ID_ROW_LIST, wxLB_SINGLE | wxLB_NEEDED_SB, false, unsorted);
    m_member_list =
        AddRowListColumn(frame.pane, _("Cycles in Group"), ID_MEMBERS, wxLB_SINGLE | wxLB_NEEDED_SB, false, unsorted);

    // Find Spikes
    auto* find = new wxScrolledWindow(m_notebook, ID_FIND_PAGE, wxDefaultPosition, wxDefaultSize,
                                      wxHSCROLL | wxVSCROLL | wxTAB_TRAVERSAL);
    find->SetScrollRate(1, 1);
    auto* findSizer = new wxBoxSizer(wxVERTICAL);
    find->SetSizer(findSizer);
    // The form with three numbers takes columns first, then the two gaps; rows are added as
    // needed.
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    findSizer->Add(grid, 0, wxEXPAND, 0);
    grid->Add(SpikeLabel(find, _("Spike") + wxS(" ") + _("Channel")), 0, at, 3);
    m_channel_combo = new wxComboBox(find, ID_CHANNEL, wxString(), wxDefaultPosition, wxDefaultSize,
                                     wxArrayString(), wxCB_READONLY);
    grid->Add(m_channel_combo, 1, wxEXPAND | wxALL, 3);
    grid->Add(SpikeLabel(find, _("Data Range")), 0, at, 3);
    // The order is part of the record: the position is stored as SPIKE_DATA_RANGE.
    // SaveParameterData has the same three names in the same order, and both uses of SpikeItemOf
    // count on three.
    wxArrayString ranges;
    ranges.Add(_("Selection"));
    ranges.Add(_("Current Block"));
    ranges.Add(_("Complete File"));
    m_range_combo = new wxComboBox(find, ID_DATA_RANGE, ranges[1], wxDefaultPosition, wxDefaultSize, ranges,
                                   wxCB_READONLY);
    m_range_combo->SetSelection(1);
    grid->Add(m_range_combo, 1, wxEXPAND | wxALL, 3);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    findSizer->Add(row, 0, wxEXPAND, 0);
    row->Add(SpikeLabel(find, _("Max Spike Duration")), 0, at, 3);
    // Shown in milliseconds but stored in seconds.
    m_duration_spin = SpikeRealField(find, ID_MAX_DURATION, 0.0, 10000.0, 100.0);
    row->Add(m_duration_spin, 0, at, 3);
    row->Add(SpikeLabel(find, _("ms")), 0, at, 3);
    row = new wxBoxSizer(wxHORIZONTAL);
    findSizer->Add(row, 0, wxEXPAND, 0);
    row->Add(SpikeLabel(find, _("Cycle Detection Threshold Sensitivity")), 0, at, 3);
    // LoadParameterData repeats these limits, 2 and 100, and the default of 15.
    m_sensitivity_spin = new wxSpinCtrl(find, ID_SENSITIVITY, wxS("15"), wxDefaultPosition, wxDefaultSize,
                                        wxSP_ARROW_KEYS, 2, 100, 15);
    row->Add(m_sensitivity_spin, 0, at, 3);
    findSizer->Add(new wxButton(find, ID_FIND_SPIKES, _("Find Spikes")), 0, wxALL, 3);
    // Gives the scrolled area the size its sizer needs, from which the scroll bars get their
    // range.
    find->FitInside();
    m_notebook->AddPage(find, _("Find Spikes"));

    // Discriminator
    auto* disc = new wxPanel(m_notebook, ID_DISCRIMINATOR_PAGE);
    auto* discSizer = new wxBoxSizer(wxVERTICAL);
    disc->SetSizer(discSizer);
    row = new wxBoxSizer(wxHORIZONTAL);
    discSizer->Add(row, 0, wxEXPAND, 0);
    row->Add(SpikeLabel(disc, _("Current Spike Type")), 0, at, 3);
    wxArrayString typeItems;
    typeItems.Add(_("Type"));
    m_type_combo = new wxComboBox(disc, ID_TYPE, _("Type"), wxDefaultPosition, wxSize(ScaledPixels(110), -1),
                                  typeItems, wxCB_READONLY);
    // The type's name stays readable: the buttons take only their text's room.
    m_type_combo->SetMinSize(wxSize(ScaledPixels(110), -1));
    row->Add(m_type_combo, 1, at, 3);
    row->Add(new wxButton(disc, ID_NEW_TYPE, _("New"), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT), 0, at, 3);
    row->Add(new wxButton(disc, ID_DELETE_TYPE, _("Delete"), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT), 0, at,
             3);
    row->Add(new wxButton(disc, ID_SAVE_TYPE, _("Save"), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT), 0, at, 3);
    // Five columns, so each five Add calls make one row: lower limit, "<", name, "<=", upper
    // limit. As labelled, the lower limit is outside the range and the upper one inside.
    auto* limits = new wxFlexGridSizer(5, 0, 0);
    discSizer->Add(limits, 0, wxALL, 3);
    auto limit = [&](int id) { return SpikeRealField(disc, id, 0.0, 1000000.0, 0.0); };
    const int centred = wxALIGN_CENTER | wxALL;
    // The Tab key follows the order of creation, so the four fields are made in reading order:
    // width from and to, then height from and to.
    m_width_lower_spin = limit(ID_WIDTH_LOWER);
    m_width_upper_spin = limit(ID_WIDTH_UPPER);
    m_height_lower_spin = limit(ID_HEIGHT_LOWER);
    m_height_upper_spin = limit(ID_HEIGHT_UPPER);
    limits->Add(m_width_lower_spin, 0, centred, 2);
    limits->Add(SpikeLabel(disc, wxS("<")), 0, centred, 2);
    limits->Add(SpikeLabel(disc, _("Width")), 0, centred, 2);
    limits->Add(SpikeLabel(disc, wxS("<= ")), 0, centred, 2);
    limits->Add(m_width_upper_spin, 0, centred, 2);
    limits->Add(m_height_lower_spin, 0, centred, 2);
    limits->Add(SpikeLabel(disc, wxS("<")), 0, centred, 2);
    limits->Add(SpikeLabel(disc, _("Height")), 0, centred, 2);
    limits->Add(SpikeLabel(disc, wxS("<= ")), 0, centred, 2);
    limits->Add(m_height_upper_spin, 0, centred, 2);
    row = new wxBoxSizer(wxHORIZONTAL);
    discSizer->Add(row, 0, wxEXPAND, 0);
    row->Add(SpikeLabel(disc, _("Spike Type Color")), 0, at, 3);
    m_colour_button = new wxButton(disc, ID_TYPE_COLOUR, wxString(), wxDefaultPosition, wxSize(ScaledPixels(40), -1));
    row->Add(m_colour_button, 0, at, 3);
    row = new wxBoxSizer(wxHORIZONTAL);
    discSizer->Add(row, 0, wxEXPAND, 0);
    row->Add(new wxButton(disc, ID_RESET_TYPE, _("Reset")), 0, at, 3);
    row->Add(new wxButton(disc, ID_PLOT, _("Plot")), 0, at, 3);
    m_notebook->AddPage(disc, _("Discriminator"));

    // Measurements: it scrolls, as the finding page does, where the settings
    // side is narrower than its row of two spin boxes (squeezed, GTK cannot
    // draw them).
    auto* measure = new wxScrolledWindow(m_notebook, ID_MEASURE_PAGE, wxDefaultPosition, wxDefaultSize,
                                         wxHSCROLL | wxVSCROLL | wxTAB_TRAVERSAL);
    measure->SetScrollRate(1, 1);
    auto* measureSizer = new wxBoxSizer(wxVERTICAL);
    measure->SetSizer(measureSizer);
    row = new wxBoxSizer(wxHORIZONTAL);
    measureSizer->Add(row, 0, wxEXPAND, 0);
    row->Add(SpikeLabel(measure, _("Bin Size")), 0, at, 3);
    m_bin_spin = SpikeRealField(measure, ID_BIN_SIZE, 0.0, 1000.0, 1.0);
    row->Add(m_bin_spin, 0, at, 3);
    row->Add(SpikeLabel(measure, _("sec.")), 0, at, 3);
    auto* marks = new wxFlexGridSizer(2, 0, 0);
    measureSizer->Add(marks, 0, wxEXPAND, 0);
    // The order baseline, stimulus, recovery fixes the index 0 to 2 used for m_mark_choice, for
    // the stored mark names and for the result of MarkWindows.
    const wxString markTitles[3] = {_("(B) Baseline Mark"), _("(S) Stimulus Mark"), _("(R) Recovery Mark")};
    const int markIds[3] = {ID_BASELINE_MARK, ID_STIMULUS_MARK, ID_RECOVERY_MARK};
    for (int k = 0; k < 3; ++k)
    {
        marks->Add(SpikeLabel(measure, markTitles[k]), 0, at, 3);
        // Stays empty here; UpdateDialogWithData fills it with the marks of the document.
        m_mark_choice[k] = new wxChoice(measure, markIds[k]);
        marks->Add(m_mark_choice[k], 1, wxEXPAND | wxALL, 3);
    }
    row = new wxBoxSizer(wxHORIZONTAL);
    measureSizer->Add(row, 0, wxEXPAND, 0);
    row->Add(SpikeLabel(measure, _("Measure from")), 0, at, 3);
    // One pair of times serves all three marks.
    m_from_spin = SpikeRealField(measure, ID_MEASURE_FROM, 0.0, 1000.0, 0.0);
    row->Add(m_from_spin, 0, at, 3);
    row->Add(SpikeLabel(measure, _("s to")), 0, at, 3);
    m_to_spin = SpikeRealField(measure, ID_MEASURE_TO, 0.0, 1000.0, 2.0);
    row->Add(m_to_spin, 0, at, 3);
    row->Add(SpikeLabel(measure, _("s after Mark")), 0, at, 3);
    measureSizer->Add(new wxButton(measure, ID_CALCULATE, _("Calculate Parameters")), 0, wxALL, 3);
    m_notebook->AddPage(measure, _("Measurements"));
}

// ---- binding and the record

bool CSpikeCalculationsDialog::UpdateDialogWithData(CVgfDocument* document)
{
    m_document = document;
    UpdateBaseDialogWithData(document, ANALYSIS_KIND);
    // The first column names the type of each row, not whether it is ticked.
    if (m_results_sheet && m_results_sheet->GetColCount() > 0)
        m_results_sheet->SetColLabel(0, _("Type"));
    // The choices below refer to m_marks by index, so the vector must not change without the lists
    // being filled again.
    m_marks = document ? document->GetMarks(false) : std::vector<MarkTimeEntry>();
    for (wxChoice* choice : m_mark_choice)
    {
        choice->Clear();
        // The client data is a number carried in the pointer, not the address of an object. -1
        // means no mark; other entries hold the index into m_marks, which is one less than their
        // list position.
        choice->Append(_("None"), reinterpret_cast<void*>(static_cast<intptr_t>(-1)));
        for (size_t k = 0; k < m_marks.size(); ++k)
            choice->Append(m_marks[k].m_mark_value, reinterpret_cast<void*>(static_cast<intptr_t>(k)));
        // LoadParameterData changes this only when it finds the stored name, so a mark this
        // document lacks ends up as "None".
        choice->SetSelection(0);
    }
    // Has to follow the filling of the mark lists, as it looks up the stored marks in them.
    LoadParameterData();
    return true;
}

void CSpikeCalculationsDialog::LoadParameterData()
{
    std::map<int, wxString> titles;
    if (m_document)
        m_document->GetChannelTitleMap(titles);
    m_channel_combo->Clear();
    std::vector<int32_t>& channels = m_calc_data.m_channels;
    if (channels.empty())
        channels.push_back(0);
    // The stored channel wins. Otherwise it is the last channel with the word "Spike" in its
    // title, else the first in the list.
    int chosen = wxNOT_FOUND, fallback = wxNOT_FOUND;
    for (const auto& [number, title] : titles)
    {
        // The channel number goes in as client data, because positions and numbers can differ:
        // with channels 0, 3 and 7, the second entry is position 1 but channel 3.
        const int item = m_channel_combo->Append(title, reinterpret_cast<void*>(static_cast<intptr_t>(number)));
        if (title.Contains(_("Spike")))
            fallback = item;
        if (number == channels[0])
            chosen = item;
    }
    // With no channels at all nothing gets selected, and OnChChanged then returns at once.
    if (chosen == wxNOT_FOUND && m_channel_combo->GetCount() > 0)
        chosen = fallback != wxNOT_FOUND ? fallback : 0;
    if (chosen != wxNOT_FOUND)
        m_channel_combo->SetSelection(chosen);

    const std::vector<double>& p = m_calc_data.m_parameters;
    int typeCount = 0;
    // The settings are read as a full set or not at all. A shorter record leaves the controls as
    // they are and counts no types.
    if (p.size() >= SPIKE_SETTING_COUNT)
    {
        m_range_combo->SetSelection(SpikeItemOf(p[SPIKE_DATA_RANGE], 3));
        // The test for a finite value has to come first: std::clamp passes NaN through, and
        // casting NaN to int is undefined.
        m_sensitivity_spin->SetValue(std::isfinite(p[SPIKE_SENSITIVITY])
                                         ? static_cast<int>(std::clamp(p[SPIKE_SENSITIVITY], 2.0, 100.0))
                                         : 15);
        if (std::isfinite(p[SPIKE_BIN_SIZE]))
            m_bin_spin->SetValue(p[SPIKE_BIN_SIZE]);
        // Stored seconds become milliseconds: 0.1 shows as 100.
        if (std::isfinite(p[SPIKE_MAX_DURATION]))
            m_duration_spin->SetValue(p[SPIKE_MAX_DURATION] * 1000.0);
        // The upper limit keeps the cast within int's range; a count of a million or more is read
        // as 0.
        typeCount = std::isfinite(p[SPIKE_TYPE_COUNT]) && p[SPIKE_TYPE_COUNT] > 0.0 && p[SPIKE_TYPE_COUNT] < 1.0e6
                        ? static_cast<int>(p[SPIKE_TYPE_COUNT])
                        : 0;
    }
    const std::vector<wxString>& texts = m_calc_data.m_text_parameters;
    m_types = {UnsortedSpikeType()};
    // The stored count includes the unsorted type, which has no text, so a count of 3 reads texts
    // 0 and 1. The second test stops at the end of a list that is too short.
    for (int k = 0; k + 1 < typeCount && static_cast<size_t>(k) < texts.size(); ++k)
    {
        SpikeType type;
        // Red applies unless the stored text sets another colour.
        type.m_colour = wxColour(255, 0, 0);
        type.FromString(texts[static_cast<size_t>(k)]);
        m_types.push_back(type);
    }
    // The averages belong to the types just replaced, and the spikes have to be sorted by the new
    // ones.
    m_averages.clear();
    m_sorting_stale = true;
    RefreshTypeLists();
    // The three mark names follow the types. With a count of 3 the texts are two types and three
    // marks, five in all, which is just what 3 + 2 asks for.
    if (typeCount >= 1 && texts.size() >= static_cast<size_t>(typeCount) + 2)
        for (int m = 0; m < 3; ++m)
        {
            // Marks are stored by name, since their positions can differ from one document to the
            // next. The search starts behind "None", ignores case and takes the first match.
            const wxString& name = texts[static_cast<size_t>(typeCount - 1 + m)];
            for (unsigned item = 1; item < m_mark_choice[m]->GetCount(); ++item)
                if (m_mark_choice[m]->GetString(item).IsSameAs(name, false))
                {
                    m_mark_choice[m]->SetSelection(static_cast<int>(item));
                    break;
                }
        }
    // Setting the selection from code sends no event, so the handler is called by hand.
    wxCommandEvent changed;
    OnChChanged(changed);
}

void CSpikeCalculationsDialog::SaveParameterData()
{
    std::vector<double>& p = m_calc_data.m_parameters;
    // Brings the list to exactly the settings known here; anything stored behind them is dropped.
    p.resize(SPIKE_SETTING_COUNT, 0.0);
    p[SPIKE_DATA_RANGE] = std::max(m_range_combo->GetSelection(), 0);
    p[SPIKE_SENSITIVITY] = m_sensitivity_spin->GetValue();
    p[SPIKE_BIN_SIZE] = m_bin_spin->GetValue();
    p[SPIKE_MAX_DURATION] = m_duration_spin->GetValue() / 1000.0;
    p[SPIKE_TYPE_COUNT] = static_cast<double>(m_types.size());
    std::vector<wxString>& texts = m_calc_data.m_text_parameters;
    texts.clear();
    // Starts at 1 because the unsorted type is not stored, though the count above includes it.
    for (size_t t = 1; t < m_types.size(); ++t)
        texts.push_back(m_types[t].ToString());
    // A text is written even where no mark is chosen. There are thus three entries every time, and
    // each mark keeps its place.
    for (wxChoice* choice : m_mark_choice)
        texts.push_back(choice->GetSelection() > 0 ? choice->GetStringSelection() : wxString(_("None")));

    wxString channel = m_channel_combo->GetStringSelection();
    const wxString ranges[3] = {_("Selection"), _("Current Block"), _("Complete File")};
    // The heading for the results is put together here, so it shows the settings as of the last
    // save.
    m_text_before_table = wxString::Format(wxS(" SPIKE Analysis\n\nChannel: \t %s \n"), channel) + wxS("Settings:\n") +
                          wxS("\t") + ranges[SpikeItemOf(p[SPIKE_DATA_RANGE], 3)] +
                          wxString::Format(wxS("\t%g\t sec\n"), m_range_duration) +
                          wxString::Format(wxS("\tBin Size: \t%g\t sec\n"), p[SPIKE_BIN_SIZE]);
    // The time axis of the spike graph is in seconds: a longest duration of 100 ms gives 0 to 0.1.
    // A range set by hand is left alone.
    if (m_autoscale_spike_x)
    {
        m_x_min = 0.0;
        m_x_max = p[SPIKE_MAX_DURATION];
    }
}

void CSpikeCalculationsDialog::OnChChanged(wxCommandEvent&)
{
    const int item = m_channel_combo->GetSelection();
    if (item == wxNOT_FOUND)
        return;
    const int32_t number = ChannelOfEntry(m_channel_combo, item);
    // Makes room for the first entry without cutting off others the record may hold.
    m_calc_data.m_channels.resize(std::max<size_t>(m_calc_data.m_channels.size(), 1));
    m_calc_data.m_channels[0] = number;
    CDisplayChannel* channel = m_document ? m_document->FindDsplChannelByMappedIndex(number) : nullptr;
    if (!channel)
        return;
    m_display_channel = channel;
    // Starts from the original unit table each time, because "Volts" could no longer be found in a
    // list already changed to another channel's unit.
    SetUnitsOfChannel(std::vector<wxString>(SpikeColumnUnits(), SpikeColumnUnits() + SPIKE_COLUMN_COUNT), {_("Volts")},
                      channel);
    m_analysis_name = m_document->GetFileName() + wxS("_") + channel->GetTitle();
    const CDisplayState& state = DisplayState();
    m_rate = state.m_sampling_rate;
    m_top = channel->GetYMax();
    m_bottom = channel->GetYMin();
    const int32_t n = std::max(state.m_num_data_points, 0);
    m_sample_count = n;
    m_samples.assign(2 * static_cast<size_t>(n), 0.0f);
    m_sample_marks.assign(static_cast<size_t>(n), 0.0f);
    m_data.clear();
    for (int32_t i = 0; i < n; ++i)
    {
        // The same sample is kept twice: normalized for the chart, and in the channel's own unit
        // in m_data.
        m_samples[static_cast<size_t>(i)] = channel->GetNormalizedValue(i);
        m_data.push_back(static_cast<float>(channel->GetDisplayValue(i)));
    }
    // A range chosen by the user is kept when the channel changes.
    if (m_autoscale_y)
    {
        m_y_max = m_top;
        m_y_min = m_bottom;
    }
    m_data_chart->SetCursorMode(2, 1, 1, false);
    // The chart gets one trace and no marks, so marks of the previous channel disappear.
    m_data_chart->SetData(m_samples.data(), n, 1, nullptr);
    PlaceDataCursors(state, n);
    // Spikes found in the previous channel say nothing about this one.
    m_detection_stale = true;
    m_recalc_requested = true;
}

void CSpikeCalculationsDialog::Recalculate()
{
    // Detection runs only through "Find Spikes" (or a spike view that needs it).
    m_recalc_requested = false;
}

// Only notes that the last detection no longer fits. Several changes in a row therefore cost no
// search in between.
void CSpikeCalculationsDialog::OnDetectionSettingChanged(wxCommandEvent&)
{
    m_detection_stale = true;
    m_recalc_requested = true;
}

void CSpikeCalculationsDialog::OnDetectionSpinDouble(wxSpinDoubleEvent& event)
{
    // The event class derives from wxCommandEvent, so it can be passed on; its value is not used,
    // because the controls are read when needed.
    OnDetectionSettingChanged(event);
}

void CSpikeCalculationsDialog::OnDetectionSpin(wxSpinEvent& event)
{
    OnDetectionSettingChanged(event);
}

// Gives the index into m_marks for baseline (0), stimulus (1) or recovery (2). Both "None" at
// position 0 and no selection at -1 give -1, so a caller has to test for a negative result.
int CSpikeCalculationsDialog::SelectedMarkIndex(int which) const
{
    const wxChoice* choice = m_mark_choice[which];
    const int item = choice ? choice->GetSelection() : wxNOT_FOUND;
    if (item <= 0)
        return -1;
    return static_cast<int>(reinterpret_cast<intptr_t>(choice->GetClientData(static_cast<unsigned>(item))));
}

// Builds a time window behind each chosen mark. The result keeps its three places: a mark that is
// not chosen leaves its window as constructed, so the index still tells which mark is meant.
std::array<SpikeMarkWindow, 3> CSpikeCalculationsDialog::MarkWindows() const
{
    std::array<SpikeMarkWindow, 3> windows;
    for (int m = 0; m < 3; ++m)
    {
        const int index = SelectedMarkIndex(m);
        // Also catches an index beyond the marks of the present document.
        if (index < 0 || static_cast<size_t>(index) >= m_marks.size())
            continue;
        windows[static_cast<size_t>(m)] = SpikeWindowAfterMark(m_rate, m_marks[static_cast<size_t>(index)].m_time,
                                                               m_from_spin->GetValue(), m_to_spin->GetValue());
    }
    return windows;
}
