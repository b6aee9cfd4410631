// The metabolic analysis window: construction, binding, the settings record, the
// calculation through the segment engine, the idle-time recalculation with the
// training zones and the anaerobic threshold, and the summary of the test.
#include "analysis/metabolic/MetabolicCalculationsDialog.h"
#include "analysis/StatusLineProgress.h"

#include "analysis/AnalysisDialogRegistry.h"
#include "analysis/AutoMarkProgress.h"
#include "analysis/MetabolicReportFiles.h"
#include "analysis/MetabolicSettings.h"
#include "shared/ResultsSheet.h"
#include "analysis/ResultsStatistics.h"
#include "analysis/CompChannelSettings.h"
#include "channels/DisplayChannel.h"
#include "charts/AxisPanel.h"
#include "charts/ChartEvents.h"
#include "charts/XYDataChart.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "foundation/HtmlEscape.h"
#include "shared/DialogScale.h"

#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/filename.h>
#include <wx/grid.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/stdpaths.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace
{
// The window's status line as the segment engine reports its progress.
const wxString& MetabolicAlgorithmsPage(bool breathByBreath)
{
    // Both pages are built on the first call and live until the program ends, so InitMetabolic can
    // keep a plain pointer to the one it gets back.
    static const wxString breaths = wxString::FromUTF8(
        "<html><head><title>Metabolic BbyB Algorithms</title></head><body><h2>Metabolic BbyB Algorithms</h2>"
        "<p>A breathing cycle is detected by threshold crossing on the CO2 channel, then the maximum on the "
        "volume channel is found; the values are calculated per breath and averaged over the period set in "
        "<i>Average (sec)</i>.</p><table border='1' width='100%'>"
        "<tr><td>Time</td><td>Time at the middle of each averaged period.</td></tr>"
        "<tr><td>HR</td><td>Heart Rate = 60/period of each cycle.</td></tr>"
        "<tr><td>Abs.VO2, Abs.VCO2</td><td>Litres of oxygen consumed and of carbon dioxide produced per "
        "minute.</td></tr>"
        "<tr><td>Rel.VO2, Rel.VCO2</td><td>The same in ml per minute per kg of body weight.</td></tr>"
        "<tr><td>RER</td><td>VCO2/VO2</td></tr>"
        "<tr><td>REE (kcal/24hr) </td><td>(3.94 VO2 + 1.1 VCO2)*1.44</td></tr>"
        "<tr><td>TV</td><td>Tidal volume.</td></tr>"
        "<tr><td>VI, VE</td><td>Inspired and expired volume per minute in BTPS.</td></tr>"
        "<tr><td>RR</td><td>Respiratory rate.</td></tr><tr><td>Watts</td><td>Energy expended.</td></tr>"
        "<tr><td>METS</td><td>One MET is 3.5 ml of VO2 per kg of body weight per minute.</td></tr>"
        "<tr><td>Min O2 conc </td><td>Minimum percentage of oxygen in expired air.</td></tr>"
        "<tr><td>Max CO2 conc </td><td>Maximum percentage of carbon dioxide in expired air.</td></tr>"
        "</table></body></html>");
    static const wxString chamber = wxString::FromUTF8(
        "<html><head><title>Metabolic Mixing Chamber Algorithms</title></head><body>"
        "<h2>Metabolic Mixing Chamber Algorithms</h2><p>Time: the end of each averaged period.</p>"
        "<table border='1' width='100%'>"
        "<tr><td>Abs.VO2, Abs.VCO2</td><td>Litres of oxygen consumed and of carbon dioxide produced per "
        "minute.</td></tr>"
        "<tr><td>Rel.VO2, Rel.VCO2</td><td>The same in ml per minute per kg of body weight.</td></tr>"
        "<tr><td>RER</td><td>VCO2/VO2</td></tr><tr><td>REE</td><td>(3.94 VO2 + 1.1 VCO2)*1.44</td></tr>"
        "<tr><td>METS</td><td>One MET is 3.5 ml of VO2 per kg of body weight per minute.</td></tr>"
        "<tr><td>Min O2 conc</td><td>Minimum percentage of oxygen in expired air.</td></tr>"
        "<tr><td>Max CO2 conc</td><td>Maximum percentage of carbon dioxide in expired air.</td></tr>"
        "<tr><td>VE</td><td>Expired volume per minute.</td></tr><tr><td>Watts</td><td>Energy expended.</td></tr>"
        "<tr><td>HR</td><td>Heart rate.</td></tr></table></body></html>");
    return breathByBreath ? breaths : chamber;
}

// Cuts a number toward zero and returns it as an int, or the fallback for infinity and
// not-a-number. The clamp comes before the cast because casting a double outside the range of int
// is undefined. So 29.9 gives 29, -3.7 gives -3 and 1e12 gives 2000000000.
int MetabolicToInt(double v, int fallback)
{
    if (!std::isfinite(v))
        return fallback;
    return static_cast<int>(std::clamp(std::trunc(v), -2.0e9, 2.0e9));
}

} // namespace

// The hook is one static object shared by all windows of this class, created on first use. While
// it is empty, ReportFolderQuestion shows a real message box.
CMetabolicCalculationsDialog::FolderQuestion& CMetabolicCalculationsDialog::FolderHook()
{
    static FolderQuestion hook;
    return hook;
}

// Registers one factory for the analysis kinds 3 and 4. The metabolic type handed to the factory
// becomes the window's mode, and the minimize box is added to whatever style the caller asked for.
void RegisterMetabolicCalculationsDialog(CAnalysisDialogRegistry& registry)
{
    auto factory = [](wxWindow* parent, int id, const wxString& title, const wxSize& size, long style,
                      int metabolicType) -> CCalculationsDialogBase* {
        return new CMetabolicCalculationsDialog(parent, metabolicType, id, title, wxDefaultPosition, size,
                                                style | wxMINIMIZE_BOX);
    };
    registry.Register(3, factory);
    registry.Register(4, factory);
}

wxIMPLEMENT_DYNAMIC_CLASS(CMetabolicCalculationsDialog, CCalculationsDialogBase);

// The low and high limits of the five zones use consecutive ids and share one handler with the
// maximum heart rate, since all of them feed the zone bounds. The Calculate button goes to
// OnChChanged, which runs the whole analysis.
wxBEGIN_EVENT_TABLE(CMetabolicCalculationsDialog, CCalculationsDialogBase)
    EVT_BUTTON(ID_LOAD_REPORT_TEMPLATE, CMetabolicCalculationsDialog::OnLoadReportTemplate)
    EVT_BUTTON(ID_SAVE_REPORT_TEMPLATE, CMetabolicCalculationsDialog::OnSaveReportTemplate)
    EVT_BUTTON(ID_OPEN_REPORT_EDITOR, CMetabolicCalculationsDialog::OnOpenReportEditor)
    EVT_BUTTON(ID_HEADING_1, CMetabolicCalculationsDialog::OnHeading1)
    EVT_BUTTON(ID_HEADING_2, CMetabolicCalculationsDialog::OnHeading2)
    EVT_BUTTON(ID_HEADING_3, CMetabolicCalculationsDialog::OnHeading3)
    EVT_BUTTON(ID_BOLD, CMetabolicCalculationsDialog::OnBold)
    EVT_BUTTON(ID_ITALIC, CMetabolicCalculationsDialog::OnItalic)
    EVT_BUTTON(ID_UNDERLINE, CMetabolicCalculationsDialog::OnUnderline)
    EVT_BUTTON(ID_INSERT_FIELD, CMetabolicCalculationsDialog::OnInsertReportItem)
    EVT_BUTTON(ID_PRINT_REPORT, CMetabolicCalculationsDialog::OnPrintReport)
    EVT_BUTTON(ID_PREVIEW_REPORT, CMetabolicCalculationsDialog::OnPreviewReport)
    EVT_BUTTON(ID_SELECT_LOGO, CMetabolicCalculationsDialog::OnSelectLogo)
    EVT_BUTTON(ID_CREATE_AND_SAVE_REPORT, CMetabolicCalculationsDialog::OnCreateAndSaveReport)
    EVT_LISTBOX(ID_SECTIONS, CMetabolicCalculationsDialog::OnReportSectionSelected)
    EVT_BUTTON(ID_SAVE_AS_HTML, CMetabolicCalculationsDialog::OnSaveAsHtml)
    EVT_BUTTON(ID_CREATE_REPORT, CMetabolicCalculationsDialog::OnCreateReport)
    EVT_COMMAND(ID_XY_GRAPH, wxEVT_CHART_CURSOR_MOVED, CMetabolicCalculationsDialog::OnGraphCursorMoved)
    EVT_COMMAND(ID_XY_GRAPH, wxEVT_CHART_DOUBLE_CLICK, CMetabolicCalculationsDialog::OnGraphClicked)
    EVT_SPINCTRL(ID_MAX_HR, CMetabolicCalculationsDialog::OnZoneLimitChanged)
    EVT_SPINCTRL(ID_ZONE_LOW_1, CMetabolicCalculationsDialog::OnZoneLimitChanged)
    EVT_SPINCTRL(ID_ZONE_LOW_1 + 1, CMetabolicCalculationsDialog::OnZoneLimitChanged)
    EVT_SPINCTRL(ID_ZONE_LOW_1 + 2, CMetabolicCalculationsDialog::OnZoneLimitChanged)
    EVT_SPINCTRL(ID_ZONE_LOW_1 + 3, CMetabolicCalculationsDialog::OnZoneLimitChanged)
    EVT_SPINCTRL(ID_ZONE_LOW_1 + 4, CMetabolicCalculationsDialog::OnZoneLimitChanged)
    EVT_SPINCTRL(ID_ZONE_HIGH_1, CMetabolicCalculationsDialog::OnZoneLimitChanged)
    EVT_SPINCTRL(ID_ZONE_HIGH_1 + 1, CMetabolicCalculationsDialog::OnZoneLimitChanged)
    EVT_SPINCTRL(ID_ZONE_HIGH_1 + 2, CMetabolicCalculationsDialog::OnZoneLimitChanged)
    EVT_SPINCTRL(ID_ZONE_HIGH_1 + 3, CMetabolicCalculationsDialog::OnZoneLimitChanged)
    EVT_SPINCTRL(ID_ZONE_HIGH_1 + 4, CMetabolicCalculationsDialog::OnZoneLimitChanged)
    EVT_COMBOBOX(ID_ZONE_BASIS, CMetabolicCalculationsDialog::OnZoneBasisChanged)
    EVT_BUTTON(ID_CALCULATE, CMetabolicCalculationsDialog::OnChChanged)
    EVT_BUTTON(ID_PLOT_GRAPH_1, CMetabolicCalculationsDialog::OnPlotGraph)
    EVT_BUTTON(ID_PLOT_GRAPH_2, CMetabolicCalculationsDialog::OnPlotGraph)
    EVT_MENU_RANGE(ID_GRAPH_FIRST, ID_GRAPH_LAST, CMetabolicCalculationsDialog::OnSelectGraph)
    EVT_NOTEBOOK_PAGE_CHANGED(ID_NOTEBOOK, CMetabolicCalculationsDialog::OnPageChanged)
    EVT_BUTTON(ID_LOAD_SUBJECT, CMetabolicCalculationsDialog::OnLoadSubject)
    EVT_BUTTON(ID_SAVE_SUBJECT, CMetabolicCalculationsDialog::OnSaveSubject)
    EVT_BUTTON(ID_CALCULATE_AT, CMetabolicCalculationsDialog::OnCalculateAT)
wxEND_EVENT_TABLE()

CMetabolicCalculationsDialog::CMetabolicCalculationsDialog()
{
    InitMetabolic();
}

CMetabolicCalculationsDialog::CMetabolicCalculationsDialog(wxWindow* parent, int mode, wxWindowID id,
                                                           const wxString& caption, const wxPoint& pos,
                                                           const wxSize& size, long style)
{
    // The mode is stored before InitMetabolic and Create run, so whatever they derive from it sees
    // the value the caller passed.
    m_metabolic_analysis_type = mode;
    InitMetabolic();
    Create(parent, id, caption, pos, ScaledDialogSize(size), style);
}

// Prepares the members the controls are built from: the column set, its titles, units and
// decimals, the time format, the axis limits, the help page and the zone colours. Both
// constructors call it, and the one with a parent does so ahead of Create.
void CMetabolicCalculationsDialog::InitMetabolic()
{
    m_show_table_options_button = false;
    m_show_data_panel = false;
    m_columns = &MetabolicColumns(BreathByBreath());
    SetParameterTables(m_columns->count, m_columns->short_names.data(), m_columns->titles.data(),
                       m_columns->decimals.data());
    m_units.assign(m_columns->units.begin(), m_columns->units.end());
    m_blank_if_minus_one.reset();
    // A negative index means the column set has no lactate column; setting a bit for it would be
    // out of range.
    if (m_columns->lactate >= 0)
        m_blank_if_minus_one.set(static_cast<size_t>(m_columns->lactate));
    m_time_format = 2;
    // The periods' times are the test's clock: the time since its block began.
    m_time_parameter = -1;
    m_analysis_name = _("Metabolic Data");
    m_title_prefix = _("Metabolic") + wxS(" ") + _("Calculations Dialog");
    m_help_page = &MetabolicAlgorithmsPage(BreathByBreath());
    m_x_max = 1;
    m_x_min = 0;
    m_y_max = 1;
    m_y_min = 0;
    // The threshold starts from a fresh object, so no segment or heart rate exists until
    // CalculateAT has run.
    m_at = CMetabolicThreshold();
    m_report = &m_report_record;
    for (size_t z = 0; z < 5; ++z)
        m_zone_colour[z] = wxColour(CMetabolicZones::COLOURS[z][0], CMetabolicZones::COLOURS[z][1],
                                    CMetabolicZones::COLOURS[z][2]);
}

// The base builds the window first, because the axis panels and the splitter used below exist only
// afterwards. The sash is placed after maximizing since it is set to half of the client width at
// that moment.
bool CMetabolicCalculationsDialog::Create(wxWindow* parent, wxWindowID id, const wxString& caption,
                                          const wxPoint& pos, const wxSize& size, long style)
{
    CCalculationsDialogBase::Create(parent, id, caption, pos, size, style);
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    // The graph menu offers the scaling.
    m_x_axis_panel->EnableScaleMenu(false);
    m_y_axis_panel->EnableScaleMenu(false);
    MaximizeOnDisplay();
    if (m_settings_splitter)
        m_settings_splitter->SetSashPosition(m_settings_splitter->GetClientSize().x / 2);
    return true;
}

// Replaces the folder question for all windows of this class; passing an empty function brings the
// message box back.
void CMetabolicCalculationsDialog::SetFolderQuestion(FolderQuestion question)
{
    FolderHook() = std::move(question);
}

// Works like FolderHook: one static sink for all windows, with ShowMessage falling back to a
// message box while it is empty.
CMetabolicCalculationsDialog::MessageSink& CMetabolicCalculationsDialog::MessageHook()
{
    static MessageSink hook;
    return hook;
}

void CMetabolicCalculationsDialog::SetMessageSink(MessageSink sink)
{
    MessageHook() = std::move(sink);
}

void CMetabolicCalculationsDialog::ShowMessage(const wxString& text)
{
    if (MessageHook())
        MessageHook()(text);
    else
        wxMessageBox(text, _("Message"), wxOK | wxCENTRE, this);
}

// Returns true when the folder may be deleted. Without a hook, No is the default button, so
// pressing Enter by habit keeps the folder.
bool CMetabolicCalculationsDialog::ReportFolderQuestion(const wxString& folder)
{
    if (FolderHook())
        return FolderHook()(folder);
    return wxMessageBox(wxString::Format(_("The folder %s was not written by this program.\nDelete it and "
                                           "everything in it?"),
                                         folder),
                        _("Message"), wxYES_NO | wxNO_DEFAULT | wxICON_WARNING, this) == wxYES;
}

// ---- binding and closing

void CMetabolicCalculationsDialog::PrepareResultsFolder()
{
    // Without a document, or when its working folder is missing on disk, the results go below the
    // system's temporary folder instead.
    wxString working = m_document ? m_document->GetDataModule().GetWorkingFolder() : wxString();
    if (working.empty() || !wxDirExists(working))
        working = wxStandardPaths::Get().GetTempDir();
    m_results_folder = working + wxFileName::GetPathSeparator() + wxS("metabolic_results");
    m_report_images_folder = m_results_folder + wxFileName::GetPathSeparator() + wxS("images");
    wxString error;
    // A folder of that name the user keeps for something else is not emptied
    // unless the user agrees; the images then go beside what is there.
    MetabolicReportFiles::RemoveFolder(m_results_folder,
                                       [this](const wxString& f) { return ReportFolderQuestion(f); }, error);
    // The images folder lies inside the results folder, so it is tried only after the outer one
    // has succeeded. A failure is logged with the text in error and the window opens all the same.
    if (!MetabolicReportFiles::CreateFolder(m_results_folder, error) ||
        !MetabolicReportFiles::CreateFolder(m_report_images_folder, error))
        wxLogWarning("%s", error);
}

// Binds the window to a document, or to none, and starts it from an empty result. The order
// matters: the base binding comes first, then the choices of the custom graphs, the results
// folder, the controls filled from the record and the report page, and at the end the old rows are
// dropped and the redraws requested.
bool CMetabolicCalculationsDialog::UpdateDialogWithData(CVgfDocument* document)
{
    // The threshold row is hidden until Recalculate has results to offer and shows it again.
    if (m_at_sizer)
    {
        m_at_sizer->ShowItems(false);
        m_calculate_at_button->GetParent()->Layout();
    }
    // The start time is kept in whole seconds. It serves as the starting value for the block's
    // start in OnChChanged and as the test date when a subject file is loaded.
    m_test_date = document ? document->GetDataModule().GetStartTime() : wxDateTime();
    if (m_test_date.IsValid())
        m_test_date.SetMillisecond(0);
    if (document)
        m_subject = document->GetSubject();
    // Runs before LoadParameterData below, which reads the document and the settings record to
    // fill the controls.
    UpdateBaseDialogWithData(document, AnalysisType());
    // One colour for each row of a custom graph's sheet. The loop below indexes this list by row
    // number, so a sheet with more rows needs more colours here.
    m_custom_y_colours = {wxColour(0, 0, 255), wxColour(255, 0, 0), wxColour(0, 255, 255), wxColour(0, 255, 0)};
    for (size_t g = 0; g < 2; ++g)
    {
        wxChoice* x = m_custom_x_choice[g];
        if (x)
        {
            x->Clear();
            x->Append(_("Time"));
            // The first two columns are not offered. With Time as item 0, item k stands for column
            // k + 1, so item 1 is column 2; the list of Y variables has None in the same place and
            // keeps the same shift.
            for (int c = 2; c < m_columns->count; ++c)
                x->Append(m_columns->short_names[static_cast<size_t>(c)]);
            x->SetSelection(0);
        }
        wxGrid* y = m_custom_y_sheet[g];
        if (y)
        {
            wxArrayString variables;
            variables.Add(_("None"));
            for (int c = 2; c < m_columns->count; ++c)
                variables.Add(m_columns->short_names[static_cast<size_t>(c)]);
            wxArrayString types;
            for (const char* t : {"Line", "Dot", "Bar"})
                types.Add(wxGetTranslation(t));
            for (int r = 0; r < y->GetNumberRows(); ++r)
            {
                // The grid takes over the editor it is given, which is why a new one is made for
                // each cell rather than one shared by all.
                y->SetCellEditor(r, 0, new wxGridCellChoiceEditor(variables));
                y->SetCellValue(r, 0, _("None"));
                y->SetCellBackgroundColour(r, 1, m_custom_y_colours[static_cast<size_t>(r)]);
                // The colour cell shows the row's colour as its background and takes no typing.
                y->SetReadOnly(r, 1);
                y->SetCellEditor(r, 2, new wxGridCellChoiceEditor(types));
                y->SetCellValue(r, 2, _("Dot"));
                y->SetCellValue(r, 3, _("Auto"));
                y->SetCellValue(r, 4, _("Auto"));
            }
        }
    }
    PrepareResultsFolder();
    LoadParameterData();
    m_report_section_index = 0;
    FillReportPage();
    // Bound again, the window starts a new run: the last one's rows go with the
    // threshold row hidden above, and so do its graph's points, which drew a run
    // the empty table no longer listed.
    m_results.clear();
    m_row_texts.clear();
    m_row_count = 0;
    m_zones.row_zone.clear();
    if (m_row_list)
        m_row_list->Clear();
    // The redraws are requested here rather than done, so they see the cleared rows and the
    // freshly loaded settings together.
    m_graph_update_requested = true;
    m_table_update_requested = true;
    m_bound = true;
    return true;
}

// Reads the controls into the settings record and writes a copy of it to the document. Without a
// document the values stay in the window's own record.
void CMetabolicCalculationsDialog::StoreSettings()
{
    SaveParameterData();
    if (!m_document)
        return;
    // Stored under the kind it was loaded from: breath-by-breath settings stay
    // breath by breath.
    COfflineCalcData record = m_calc_data;
    record.m_analysis_type = AnalysisType();
    m_document->GetDataModule().SetOfflineCalcData(record);
    // Read back from the data module, so the bound record equals what is stored there and not the
    // copy made above.
    m_bound_record = m_document->GetDataModule().GetOfflineCalcData(AnalysisType());
}

// ---- settings

int CMetabolicCalculationsDialog::ChosenChannel(int slot) const
{
    // The slot must be a valid position in the array of choices, as it is not checked here.
    const wxComboBox* combo = m_channel_choices[static_cast<size_t>(slot)];
    // The leading colons call the free function of the same name; without them the member would
    // hide it. A choice of None, held as NO_CHANNEL, leaves as -1, so callers need just one test
    // for a missing channel.
    const int32_t data = ::ChosenChannel(combo, -1);
    return data == NO_CHANNEL ? -1 : data;
}

// Fills the controls from the settings record. Records can be shorter than the present layout, so
// entries are checked against the list's size before they are read, and what is missing keeps a
// default. The units are chosen before the weight because the weight's conversion depends on them.
void CMetabolicCalculationsDialog::LoadParameterData()
{
    if (!m_max_hr_spin)
        return;
    std::vector<int32_t>& channels = m_calc_data.m_channels;
    // A stored 1 picks the second item and any other value the first, so an unexpected number in
    // the record cannot select an item that does not exist. The two unit choices below follow the
    // same rule.
    if (channels.size() > CH_SEX)
        m_sex_choice->SetSelection(channels[CH_SEX] == 1 ? 1 : 0);
    if (channels.size() > CH_WEIGHT_UNITS)
        m_weight_units_choice->SetSelection(channels[CH_WEIGHT_UNITS] == 1 ? 1 : 0);
    if (channels.size() > CH_HEIGHT_UNITS)
        m_height_units_choice->SetSelection(channels[CH_HEIGHT_UNITS] == 1 ? 1 : 0);
    // What the list held decides between choosing by number and by title.
    const std::vector<int32_t> stored = channels;
    // The list is padded after the copy was taken; otherwise the added zeros would look like
    // stored choices to ChoiceItems.
    if (channels.size() < CHANNEL_SLOTS)
        channels.resize(CHANNEL_SLOTS, 0);

    std::map<int, wxString> titles;
    if (m_document)
        m_document->GetChannelTitleMap(titles);
    // The map is ordered by channel number and the copy keeps that order, so the positions
    // ChoiceItems works with follow the order in which the lists are filled below.
    const std::vector<std::pair<int, wxString>> map(titles.begin(), titles.end());
    const std::array<int, MetabolicSettings::CHOICES> items = MetabolicSettings::ChoiceItems(map, stored);
    for (size_t k = 0; k < m_channel_choices.size(); ++k)
    {
        wxComboBox* combo = m_channel_choices[k];
        if (!combo)
            continue;
        combo->Clear();
        // None is offered from FIRST_OPTIONAL on; the choices before it must name a channel. The
        // channel number travels in the item's client data, so ChosenChannel can return it
        // whatever the item's position is.
        if (static_cast<int>(k) >= MetabolicSettings::FIRST_OPTIONAL)
            combo->Append(_("None"), reinterpret_cast<void*>(static_cast<intptr_t>(NO_CHANNEL)));
        for (const auto& [number, title] : map)
            combo->Append(title, reinterpret_cast<void*>(static_cast<intptr_t>(number)));
        // A position outside the list falls back to the first item: None for an optional choice,
        // the first channel for a required one. An empty list is left without a selection.
        if (items[k] >= 0 && static_cast<unsigned>(items[k]) < combo->GetCount())
            combo->SetSelection(items[k]);
        else if (combo->GetCount() > 0)
            combo->SetSelection(0);
    }
    // The graphs' prerequisites follow the choices from the binding on.
    m_hr_channel = ChosenChannel(3);
    m_energy_channel = ChosenChannel(4);
    m_resp_rate_channel = ChosenChannel(5);
    m_cadence_channel = ChosenChannel(6);
    m_smo2_channel = ChosenChannel(7);

    // The defaults are bands of ten percent: 50 to 60 for the first zone, 90 to 100 for the fifth.
    // They are set first so that a record without zone limits still leaves usable values.
    for (size_t z = 0; z < 5; ++z)
    {
        m_zone_low_spin[z]->SetValue(static_cast<int>(50 + 10 * z));
        m_zone_high_spin[z]->SetValue(static_cast<int>(60 + 10 * z));
    }
    std::vector<double>& p = m_calc_data.m_parameters;
    // The age goes in ahead of the other values because the default maximum heart rate is worked
    // out from it: an age of 30 gives 207 - 21 = 186.
    if (p.size() > 5)
        m_age_spin->SetValue(MetabolicToInt(p[P_AGE], 30));
    // The age's maximum until one was stored, also for a first opening.
    m_max_hr_spin->SetValue(static_cast<int>(207 - 0.7 * m_age_spin->GetValue()));
    if (p.size() > 5)
    {
        m_inspired_o2_spin->SetValue(p[P_INSPIRED_O2]);
        m_inspired_co2_spin->SetValue(p[P_INSPIRED_CO2]);
        m_average_spin->SetValue(MetabolicToInt(p[P_AVERAGE], 30));
        m_height_spin->SetValue(MetabolicToInt(p[P_HEIGHT], 160));
        m_age_spin->SetValue(MetabolicToInt(p[P_AGE], 30));
        // Rounded, not cut: 176 lbs stored as 80 kg shows 176 again.
        const double weight = m_weight_units_choice->GetSelection() == 1 ? p[P_WEIGHT_KG] * 2.2 : p[P_WEIGHT_KG];
        m_weight_spin->SetValue(MetabolicToInt(std::round(weight), 80));
        if (p.size() > P_ANALYZER_FLOW)
            m_analyzer_flow_spin->SetValue(p[P_ANALYZER_FLOW]);
        if (p.size() > 15)
            for (size_t z = 0; z < 5; ++z)
            {
                // The limits are stored in pairs, low then high, so the second zone uses the
                // entries P_ZONE_FIRST + 2 and P_ZONE_FIRST + 3. A stored limit of 0 or less
                // counts as not set and the default stays.
                const double lo = p[P_ZONE_FIRST + 2 * z], hi = p[P_ZONE_FIRST + 2 * z + 1];
                if (lo > 0)
                    m_zone_low_spin[z]->SetValue(MetabolicToInt(lo, 0));
                if (hi > 0)
                    m_zone_high_spin[z]->SetValue(MetabolicToInt(hi, 0));
            }
        // A stored maximum replaces the one worked out from the age above.
        if (p.size() > P_MAX_HR)
            m_max_hr_spin->SetValue(MetabolicToInt(p[P_MAX_HR], 200));
        if (p.size() > P_BP_SYSTOLIC)
            m_bp_systolic_spin->SetValue(MetabolicToInt(p[P_BP_SYSTOLIC], 0));
        if (p.size() > P_BP_DIASTOLIC)
            m_bp_diastolic_spin->SetValue(MetabolicToInt(p[P_BP_DIASTOLIC], 0));
        // Any stored value but 1 selects the first basis, the maximum heart rate.
        if (p.size() > P_ZONE_BASIS)
            m_zone_basis_choice->SetSelection(MetabolicToInt(p[P_ZONE_BASIS], 0) == 1 ? 1 : 0);
    }
    else
        p.resize(7, 0.0);

    const std::vector<wxString>& t = m_calc_data.m_text_parameters;
    if (m_report_text)
    {
        // With no stored texts the template starts as 26 headings, each wrapped in a placeholder
        // mark. Once SaveParameterData has run the list holds three texts, so a template the user
        // emptied comes back empty and is not filled in again.
        wxString text;
        if (t.empty())
            for (int h = 0; h < 26; ++h)
                text << "\n[MT-" << ReportHeading(h) << "]\n";
        else
            text = t[T_REPORT_TEMPLATE];
        // ChangeValue, unlike SetValue, sends no text event, so filling the box does not look like
        // typing.
        m_report_text->ChangeValue(text);
    }
    if (t.size() > T_PROTOCOL)
    {
        m_name_text->ChangeValue(t[T_NAME]);
        m_protocol_text->ChangeValue(t[T_PROTOCOL]);
    }
    // Brings the zone bounds and labels in line with the loaded limits without asking for the rows
    // to be assigned again.
    UpdateZones(false);
}

// Copies the controls into the settings record, the counterpart of LoadParameterData. Both use the
// same entry constants, so a new setting has to be added to both. It does not write to the
// document; StoreSettings does that.
void CMetabolicCalculationsDialog::SaveParameterData()
{
    // Nothing to read before the controls exist.
    if (!m_max_hr_spin)
        return;
    std::vector<int32_t>& channels = m_calc_data.m_channels;
    // Entry 9 belongs to the test set-up; it keeps its value.
    if (channels.size() < CHANNEL_SLOTS)
        channels.resize(CHANNEL_SLOTS, 0);
    // The choices are not stored in the order they have on screen: CHANNEL_ENTRY gives the list
    // entry for choice k. A choice of None is stored as -1.
    for (size_t k = 0; k < MetabolicSettings::CHOICES; ++k)
        channels[static_cast<size_t>(MetabolicSettings::CHANNEL_ENTRY[k])] = ChosenChannel(static_cast<int>(k));
    const bool pounds = m_weight_units_choice->GetSelection() == 1;
    channels[CH_SEX] = m_sex_choice->GetSelection() == 1 ? 1 : 0;
    channels[CH_WEIGHT_UNITS] = pounds ? 1 : 0;
    channels[CH_HEIGHT_UNITS] = m_height_units_choice->GetSelection() == 1 ? 1 : 0;
    // These members repeat the stored choices for the graphs, so they have to be refreshed
    // whenever the list is written.
    m_hr_channel = channels[CH_HR];
    m_energy_channel = channels[CH_ENERGY];
    m_resp_rate_channel = channels[CH_RESP_RATE];
    m_cadence_channel = channels[CH_CADENCE];
    m_smo2_channel = channels[CH_SMO2];

    std::vector<double>& p = m_calc_data.m_parameters;
    // Entry 17 is not this window's; it keeps its value.
    p.resize(PARAMETER_COUNT, 0.0);
    m_inspired_o2 = m_inspired_o2_spin->GetValue();
    m_inspired_co2 = m_inspired_co2_spin->GetValue();
    // The record holds the weight in kilograms whatever unit is on display: 176 pounds are stored
    // as about 80. The height is stored as typed, and its unit is in the channel list.
    m_weight_kg = pounds ? m_weight_spin->GetValue() / 2.2 : m_weight_spin->GetValue();
    p[P_INSPIRED_O2] = m_inspired_o2;
    p[P_INSPIRED_CO2] = m_inspired_co2;
    p[P_AVERAGE] = m_average_spin->GetValue();
    p[P_WEIGHT_KG] = m_weight_kg;
    p[P_HEIGHT] = m_height_spin->GetValue();
    p[P_AGE] = m_age_spin->GetValue();
    p[P_ANALYZER_FLOW] = m_analyzer_flow_spin->GetValue();
    for (size_t z = 0; z < 5; ++z)
    {
        // The same low and high pairing that LoadParameterData expects.
        p[P_ZONE_FIRST + 2 * z] = m_zone_low_spin[z]->GetValue();
        p[P_ZONE_FIRST + 2 * z + 1] = m_zone_high_spin[z]->GetValue();
    }
    p[P_MAX_HR] = m_max_hr_spin->GetValue();
    p[P_BP_SYSTOLIC] = m_bp_systolic_spin->GetValue();
    p[P_BP_DIASTOLIC] = m_bp_diastolic_spin->GetValue();
    p[P_ZONE_BASIS] = m_zone_basis_choice->GetSelection() == 1 ? 1 : 0;

    std::vector<wxString>& t = m_calc_data.m_text_parameters;
    // The list is rebuilt in a fixed order, template, name, protocol, which has to agree with the
    // T_ constants used for reading. Without a report box an empty text is stored, so the other
    // two keep their places.
    t.clear();
    t.push_back(m_report_text ? m_report_text->GetValue() : wxString());
    t.push_back(m_name_text->GetValue());
    t.push_back(m_protocol_text->GetValue());
    UpdateZones(false);
}

// ---- zones

void CMetabolicCalculationsDialog::UpdateZones(bool markChanged)
{
    // This control stands for the whole settings page: while it is null the other controls are not
    // read either.
    if (!m_max_hr_spin)
        return;
    for (size_t z = 0; z < 5; ++z)
    {
        m_zones.low_percent[z] = m_zone_low_spin[z]->GetValue();
        m_zones.high_percent[z] = m_zone_high_spin[z]->GetValue();
    }
    // The percentages refer either to the heart rate at the threshold or to the maximum heart
    // rate. Both rates go to UpdateBounds together with the basis, and the heading and the range
    // texts are then renewed to match.
    const bool useAt = m_zone_basis_choice->GetSelection() == 1;
    m_zone_header_text->SetLabel(wxS("% ") + (useAt ? _("of AT") : _("of max Heart Rate")));
    m_zones.UpdateBounds(m_max_hr_spin->GetValue(), useAt, m_at.hr_at_at);
    for (int z = 0; z < 5; ++z)
        m_zone_range_text[static_cast<size_t>(z)]->SetLabel(m_zones.RangeText(z));
    // The mark leaves the work on the rows to OnIdle, so several changes in a row cost one new
    // assignment.
    if (markChanged)
        m_zones_changed = true;
}

// A changed limit renews the bounds and the range texts at once. The rows keep their zones until
// they are assigned again, for example by Recalculate or by a change of the basis.
void CMetabolicCalculationsDialog::OnZoneLimitChanged(wxSpinEvent&)
{
    UpdateZones(false);
}

// The basis takes effect at once: the zones, the rows' zones and the graph follow.
void CMetabolicCalculationsDialog::OnZoneBasisChanged(wxCommandEvent&)
{
    UpdateZones(true);
}

// Sorts the result rows into the training zones by the current bounds and collects the series of
// each zone. The series are emptied first so that nothing from an earlier assignment remains. The
// columns are passed by index because the two column sets differ in layout.
void CMetabolicCalculationsDialog::AssignRowsToZones()
{
    const CMetabolicColumns& c = *m_columns;
    for (auto& series : m_zones.zone_series)
        series.clear();
    m_zones.AssignRows(m_results, {c.hr, c.rel_vo2, c.rel_vco2, c.fat, c.calories}, m_graph_row_limit, {});
    m_table_update_requested = true;
}

void CMetabolicCalculationsDialog::UpdateResultsTable()
{
    // The base writes the cells first and the colours are laid over them afterwards.
    CCalculationsDialogBase::UpdateResultsTable();
    if (!m_results_sheet)
        return;
    // Each row in its zone's colour.
    const int cols = m_results_sheet->GetNumberCols();
    // Stops at the shorter of the zone list and the row count, as the table may be redrawn while
    // the two differ.
    for (size_t r = 0; r < m_zones.row_zone.size() && static_cast<int>(r) < m_row_count; ++r)
    {
        const int z = m_zones.row_zone[r];
        // The cast to unsigned turns -1 into a very large number, so this one comparison sends
        // both rows without a zone and numbers above 4 to white.
        const wxColour colour = static_cast<unsigned>(z) < 5u ? m_zone_colour[static_cast<size_t>(z)] : *wxWHITE;
        for (int col = 0; col < cols; ++col)
            m_results_sheet->SetCellBackground(m_header_row_count + static_cast<int>(r), col, colour);
    }
    m_results_sheet->ForceRefresh();
}

// ---- calculation

void CMetabolicCalculationsDialog::OnChChanged(wxCommandEvent&)
{
    // Without a document there is nothing to analyse, and the settings are left as they are.
    if (!m_document)
        return;
    wxBusyCursor busy;
    // The settings are read before the channel check, so choices already made are in the record
    // even when the calculation cannot start.
    SaveParameterData();
    // The first three choices are the oxygen, carbon dioxide and volume channels, without which no
    // value can be computed. The remaining ones are not checked.
    if (ChosenChannel(0) < 0 || ChosenChannel(1) < 0 || ChosenChannel(2) < 0)
    {
        ShowMessage(_("Please choose the O2, CO2 and Volume channels."));
        return;
    }
    // The table shows durations from the test's start, not times of day.
    m_range_start_datetime = wxDateTime();
    ApplyDisplayGrid();
    UpdateSubjectAndConditions();
    m_status_text->SetLabel(_("Starting Calculations"));
    std::vector<std::vector<double>> segments;
    std::vector<wxString> labels;
    wxDateTime blockStart = m_test_date;
    // Passed to the engine as its progress sink, which shows the progress in the status label
    // while this call blocks the window.
    CStatusLineProgress status(m_status_text);
    m_document->GetDataModule().AnalyzeMetabolicBlock(m_calc_data, segments, labels, blockStart,
                                                      BreathByBreath() ? 1 : 0, &status);
    // The old rows are dropped after the engine has returned, and each segment is turned into a
    // row in the layout of the current kind. The labels from the same call become the row texts
    // below, so rows and labels have to stay in the same order.
    m_results.clear();
    m_results.reserve(segments.size());
    for (const std::vector<double>& s : segments)
        m_results.push_back(MetabolicRowFromSegment(s, BreathByBreath()));
    // Ventilation in BTPS; the gas exchange stays in STPD.
    MetabolicSettings::ApplyBtps(m_results, BreathByBreath(), m_stpd_to_btps);
    MetabolicSettings::BlankWithoutUptake(m_results, BreathByBreath());
    m_row_texts = labels;
    m_row_count = static_cast<int>(m_results.size());
    m_status_text->SetLabel(m_row_count > 0 ? _("Calculations Completed")
                                            : _("No result: the block under the display holds no breaths."));
    // Derives the ranges, zones, threshold and summary from the new rows. It also runs for an
    // empty result, which clears what an earlier run left on display.
    Recalculate();
}

// Reads one value and gives 0 for anything that is not there: a row outside the results, a
// negative column index, a row that is too short, or a value that is not finite. The loops in this
// class rely on this, so they need no checks of their own and no not-a-number gets into a minimum
// or maximum.
double CMetabolicCalculationsDialog::Value(int row, int column) const
{
    if (row < 0 || static_cast<size_t>(row) >= m_results.size() || column < 0)
        return 0.0;
    const std::vector<double>& r = m_results[static_cast<size_t>(row)];
    return static_cast<size_t>(column) < r.size() && std::isfinite(r[static_cast<size_t>(column)])
               ? r[static_cast<size_t>(column)]
               : 0.0;
}

// Derives everything shown from the rows in m_results without running the engine again. The steps
// build on each other: the ranges and the row limit come first, then the zones, the threshold
// segments, the threshold itself and the summary. The graph and the table are requested at the
// end, when all of it is up to date.
void CMetabolicCalculationsDialog::Recalculate()
{
    m_recalc_requested = false;
    const CMetabolicColumns& c = *m_columns;
    m_row_count = static_cast<int>(m_results.size());
    const int n = m_row_count;
    // The ranges start at 0, so 0 is part of each of them: values between 12 and 45 give a range
    // from 0 to 45.
    m_max_rel_vo2 = m_min_rel_vo2 = m_max_rel_vco2 = m_min_rel_vco2 = 0;
    m_max_ve = m_min_ve = m_max_tv = m_min_tv = m_max_watts = m_min_watts = m_max_ree = m_min_ree = 0;
    // The respiratory exchange ratio and the heart rate get fixed upper limits; the loop below
    // does not widen them.
    m_max_rer = 1.5;
    m_min_rer = 0;
    m_max_hr_value = 200;
    // Starts above any plausible heart rate so that the first row replaces it.
    double minHr = 1000;
    double maxHr = 0;
    m_max_fat_pct = m_max_carbs_pct = 0;
    m_has_watts = false;
    int vo2Peak = -1, vco2Peak = -1;
    m_max_hr_row = -1;
    double vo2Best = 0, vco2Best = 0;
    auto widen = [](double v, double& lo, double& hi) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    };
    for (int r = 0; r < n; ++r)
    {
        const double vo2 = Value(r, c.rel_vo2), vco2 = Value(r, c.rel_vco2);
        widen(vo2, m_min_rel_vo2, m_max_rel_vo2);
        widen(vco2, m_min_rel_vco2, m_max_rel_vco2);
        widen(Value(r, c.ve), m_min_ve, m_max_ve);
        // A negative index means this column set has no tidal volume.
        if (c.tv >= 0)
            widen(Value(r, c.tv), m_min_tv, m_max_tv);
        widen(Value(r, c.watts), m_min_watts, m_max_watts);
        widen(Value(r, c.ree), m_min_ree, m_max_ree);
        const double hr = Value(r, c.hr);
        minHr = std::min(minHr, hr);
        // The row is noted before the maximum is raised, and an equal rate does not replace it:
        // 120, 150, 150 leaves row 1.
        if (hr > maxHr)
            m_max_hr_row = r;
        maxHr = std::max(maxHr, hr);
        m_max_fat_pct = std::max(m_max_fat_pct, MetabolicToInt(Value(r, c.fat), 0));
        m_max_carbs_pct = std::max(m_max_carbs_pct, MetabolicToInt(Value(r, c.carbs), 0));
        // The first row with the highest uptake counts as the peak, since a later equal value does
        // not pass the test. If no value rises above 0 the peak stays at -1.
        if (vo2 > vo2Best)
        {
            vo2Best = vo2;
            vo2Peak = r;
        }
        if (vco2 > vco2Best)
        {
            vco2Best = vco2;
            vco2Peak = r;
        }
    }
    // Down to the full ten and then one ten lower, which leaves room below the curve: 87 gives 80
    // and then 70.
    m_min_hr_value = static_cast<int>(std::floor(minHr / 10.0)) * 10 - 10;
    // A quantity that never rises above 0 leaves every row in.
    m_graph_row_limit = std::max(vo2Peak < 0 ? n : vo2Peak, vco2Peak < 0 ? n : vco2Peak);
    // The limit is the later of the two peaks. With 40 rows, an uptake peak at row 31 and an
    // output peak at row 33, it is 33, and ThresholdRows takes rows 0 to 32.
    m_graph_row_limit = std::min(m_graph_row_limit, n);
    m_max_hr = MetabolicToInt(maxHr, 0);
    m_has_watts = m_max_watts > 0;
    if (m_row_list)
    {
        // The first period is left out until the user ticks it.
        m_row_list->Clear();
        for (int i = 0; i < n; ++i)
        {
            // The list counts from 1 for the user, while the rows count from 0.
            m_row_list->Append(wxString::Format(wxS("%d"), i + 1));
            m_row_list->Check(static_cast<unsigned>(i), i > 0);
        }
        if (n > 0)
            m_row_list->SetSelection(0);
    }
    if (m_results_text)
        m_results_text->ChangeValue(_("Max") + wxS(" ") + _("VO2") + wxString::Format(wxS(" = %g \n"), m_max_rel_vo2));
    // The list is sized to the rows and set to -1 first, so a row that gets no zone is shown in
    // white.
    m_zones.row_zone.assign(static_cast<size_t>(n), -1);
    // The zones come before the threshold because ThresholdRows hands each row's zone along. If
    // the zones are based on the threshold, CalculateAT moves their bounds afterwards and marks
    // them, and OnIdle assigns the rows once more.
    AssignRowsToZones();
    SetDefaultATSegments();
    CalculateAT();
    UpdateCalculationsTable();
    if (m_at_sizer)
    {
        m_at_sizer->ShowItems(true);
        // The row lives on the scrolled Settings page: lay that page out again.
        m_calculate_at_button->GetParent()->Layout();
        m_calculate_at_button->GetParent()->FitInside();
    }
    m_graph_update_requested = true;
    m_table_update_requested = true;
}

// Copies the rows below the graph limit into the four parallel lists the threshold calculation
// works on, with relative oxygen uptake as x and relative carbon dioxide output as y. They are
// built anew on each call, so they reflect the current zones. A row without an entry in the zone
// list gets -1.
CMetabolicThreshold::SRows CMetabolicCalculationsDialog::ThresholdRows() const
{
    CMetabolicThreshold::SRows rows;
    const int n = std::min(m_graph_row_limit, static_cast<int>(m_results.size()));
    for (int r = 0; r < n; ++r)
    {
        rows.x.push_back(Value(r, m_columns->rel_vo2));
        rows.y.push_back(Value(r, m_columns->rel_vco2));
        rows.hr.push_back(Value(r, m_columns->hr));
        rows.zone.push_back(static_cast<size_t>(r) < m_zones.row_zone.size() ? m_zones.row_zone[static_cast<size_t>(r)]
                                                                            : -1);
    }
    return rows;
}

// Uses the uptake range that Recalculate has worked out, so it must run after those values are
// set.
void CMetabolicCalculationsDialog::SetDefaultATSegments()
{
    m_at.SetDefaultSegments(ThresholdRows(), m_min_rel_vo2, m_max_rel_vo2);
}

// Computes the threshold from the segments already set in m_at, either by SetDefaultATSegments or
// from the user's cursors, and then looks up the heart rate there.
void CMetabolicCalculationsDialog::CalculateAT()
{
    const CMetabolicThreshold::SRows rows = ThresholdRows();
    m_at.Calculate(rows);
    UpdateHRAtAT();
}

void CMetabolicCalculationsDialog::UpdateHRAtAT()
{
    m_at.UpdateHrAtThreshold(ThresholdRows());
    // With zones based on the threshold, a new heart rate moves their bounds, so the rows have to
    // be assigned again. With the other basis nothing changes.
    if (m_zone_basis_choice && m_zone_basis_choice->GetSelection() == 1)
        UpdateZones(true);
    if (m_hr_at_at_text)
    {
        // Without a heart rate at the threshold the label is left empty rather than showing 0.
        m_hr_at_at_text->SetLabel(m_at.hr_at_at > 0 ? wxString::Format(_("HR at AT= %d bpm"), m_at.hr_at_at)
                                                    : wxString());
        Layout();
    }
}

void CMetabolicCalculationsDialog::OnCalculateAT(wxCommandEvent&)
{
    bool manual = false;
    // The question is asked only while the graph of output against uptake is on display, because
    // the cursors that mark the segments are read from it. On any other graph the default segments
    // are used.
    if (m_current_graph == GRAPH_VCO2_VO2)
        manual = wxMessageBox(_("Remember manually selected AT calculation segments?"), _("AT Calculation"),
                              wxYES_NO | wxICON_QUESTION, this) == wxYES;
    if (manual)
    {
        std::vector<float> positions;
        m_xy_graph->GetCursorPositions(positions);
        const CMetabolicThreshold::SRows rows = ThresholdRows();
        // Positions 2 to 5 hold the bounds of the two segments, so at least six positions are
        // needed; the first two are not used here.
        if (positions.size() >= 6)
        {
            // The cursor positions are fractions of the axis width: 0.25 on an axis from 10 to 50
            // is 0.25 * 40 + 10 = 20.
            auto value = [&](size_t k) { return static_cast<float>(positions[k] * (m_x_max - m_x_min) + m_x_min); };
            m_at.SetSegmentsFromBounds(rows, value(2), value(3), value(4), value(5));
        }
        else
        {
            // The first row lies past the last one, which makes both segments empty: no row can
            // belong to them.
            m_at.pre_first = m_at.post_first = m_graph_row_limit;
            m_at.pre_last = m_at.post_last = -1;
        }
    }
    else
        SetDefaultATSegments();
    CalculateAT();
    // The summary and the graph are renewed after the threshold, as both are to show the new
    // result.
    UpdateCalculationsTable();
    PlotVco2VsVo2Graph();
}

void CMetabolicCalculationsDialog::OnIdle(wxIdleEvent& event)
{
    if (m_zones_changed)
    {
        // The mark is cleared before the work, and the graph is requested before the base handler
        // runs, so the base can serve that request in the same idle pass.
        m_zones_changed = false;
        AssignRowsToZones();
        m_graph_update_requested = true;
    }
    CCalculationsDialogBase::OnIdle(event);
}

// Shows the loaded subject in the controls. Weight and height appear in the subject's own units,
// without the conversion that LoadParameterData applies to the record's kilograms.
void CMetabolicCalculationsDialog::UpdateSubjectControls()
{
    // An index read from a file that the box does not hold selects its first item.
    auto select = [](wxComboBox* box, int index) {
        box->SetSelection(index >= 0 && static_cast<unsigned>(index) < box->GetCount() ? index : 0);
    };
    m_name_text->ChangeValue(m_subject.m_name);
    m_age_spin->SetValue(m_subject.m_age);
    select(m_sex_choice, m_subject.m_sex);
    select(m_weight_units_choice, m_subject.m_weight_units);
    // The clamp keeps the cast within the range of int, whatever a file contained. The fraction is
    // cut, so 72.6 shows as 72.
    m_weight_spin->SetValue(static_cast<int>(std::clamp(m_subject.m_weight, -1e6f, 1e6f)));
    select(m_height_units_choice, m_subject.m_height_units);
    m_height_spin->SetValue(static_cast<int>(std::clamp(m_subject.m_height, -1e6f, 1e6f)));
    m_max_hr_spin->SetValue(m_subject.m_max_hr);
}

// The reverse of UpdateSubjectControls: weight and height are taken as typed, together with the
// chosen units, so the numbers make sense only along with those two indexes.
void CMetabolicCalculationsDialog::UpdateSubjectFromControls()
{
    m_subject.m_age = m_age_spin->GetValue();
    m_subject.m_height = static_cast<float>(m_height_spin->GetValue());
    m_subject.m_weight = static_cast<float>(m_weight_spin->GetValue());
    m_subject.m_height_units = m_height_units_choice->GetSelection();
    m_subject.m_weight_units = m_weight_units_choice->GetSelection();
    m_subject.m_name = m_name_text->GetValue();
    m_subject.m_sex = m_sex_choice->GetSelection();
    m_subject.m_max_hr = m_max_hr_spin->GetValue();
}

void CMetabolicCalculationsDialog::OnLoadSubject(wxCommandEvent&)
{
    // The 0 serves as a mark. If the box still reads below 1 at the end, no file supplied a
    // maximum, and the age formula fills it in.
    m_max_hr_spin->SetValue(0);
    SFileRequest request;
    request.save = false;
    request.message = _("Subject Data");
    request.wildcard = _("Kymra Subject file (*.kymsub)|*.kymsub");
    const SFileChoice choice = ChooseFile(request);
    wxString error;
    // The file is read only after a choice was made, and an error is reported just for a file that
    // could not be loaded. Cancelling stays silent.
    if (choice.ok && m_subject.LoadFile(choice.path, m_test_date, error))
        UpdateSubjectControls();
    else if (choice.ok)
        ShowMessage(error);
    if (m_max_hr_spin->GetValue() < 1)
        m_max_hr_spin->SetValue(static_cast<int>(207 - 0.7 * m_age_spin->GetValue()));
    // Setting a spin control from code sends no event, so the zones are brought up to date here.
    UpdateZones(false);
}

void CMetabolicCalculationsDialog::OnSaveSubject(wxCommandEvent&)
{
    // A subject loaded after the calculation gets this test's summary too.
    UpdateCalculationsTable();
    // The controls are copied into the subject before UpdateMetricValues runs and the file is
    // written, so what is saved matches what the page shows.
    UpdateSubjectFromControls();
    m_subject.UpdateMetricValues();
    SFileRequest request;
    request.message = _("Subject Data");
    request.default_name = m_subject.m_name;
    request.wildcard = _("Kymra Subject file (*.kymsub)|*.kymsub");
    const SFileChoice choice = ChooseFile(request);
    if (!choice.ok)
        return;
    wxString path = choice.path;
    // The extension is added only to a name without one: test1 becomes test1.kymsub, while
    // test1.txt stays as typed.
    if (wxFileName(path).GetExt().empty())
        path += wxS(".kymsub");
    wxString error;
    if (!m_subject.SaveFile(path, error))
        ShowMessage(error);
}

void CMetabolicCalculationsDialog::OnPageChanged(wxBookCtrlEvent& event)
{
    // The page with index 2 is rebuilt when it comes to the front, so it shows the subject as it
    // stands in the controls at that time. Skip lets the notebook and other handlers see the event
    // too.
    if (event.GetSelection() == 2)
        UpdateSubjectAndConditions();
    event.Skip();
}

void CMetabolicCalculationsDialog::UpdateSubjectAndConditions()
{
    BuildResultsPageHtml(VolumeDisplayChannel());
}
