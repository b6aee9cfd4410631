// The settings pane of the pressure-volume loop window: the four pages, the cycle
// list, and the moves between the controls and the analysis record.
#include "analysis/pvloop/PVLoopCalcDialog.h"

#include "shared/ResultsSheet.h"
#include "channels/ChannelRoles.h"
#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "charts/XYDataChart.h"
#include "document/VgfDocument.h"
#include "shared/DialogScale.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/combobox.h>
#include <wx/notebook.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace PVLoopCalcDialogControls
{
wxStaticText* PvLabel(wxWindow* parent, const wxString& text)
{
    return new wxStaticText(parent, wxID_STATIC, text);
}

// An ECG by its title ("ECG", "EKG").
bool PvLooksLikeEcg(const CDisplayChannel* channel)
{
    // A null channel, or one without settings, counts as no ECG. The title is put in lower case
    // first, so "Ekg 2" and "ECG lead" both match, and the word may stand anywhere in it.
    if (!channel || !channel->GetSettings())
        return false;
    const wxString title = channel->GetSettings()->GetTitle().Lower();
    return title.Contains(wxS("ecg")) || title.Contains(wxS("ekg"));
}

// Makes a combo that takes no typed text, with its first item selected. An empty list is left
// unselected, since there is no item 0 to select: the channel combos start that way and are filled
// by LoadParameterData.
wxComboBox* PvChoice(wxWindow* parent, int id, const wxArrayString& items)
{
    auto* combo = new wxComboBox(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, items, wxCB_READONLY);
    if (!items.empty())
        combo->SetSelection(0);
    return combo;
}

wxSpinCtrl* PvSpin(wxWindow* parent, int id, int min, int max, int value)
{
    auto* spin = new wxSpinCtrl(parent, id, wxString::Format(wxS("%d"), value), wxDefaultPosition, wxDefaultSize,
                                wxSP_ARROW_KEYS, min, max, value);
    SetFieldWidth(spin, 80);
    return spin;
}

// Cuts a stored number to an int towards zero, so 3.9 gives 3 and -2.7 gives -2. NaN and infinity
// give 0, and the clamp to a thousand million either way keeps the cast to int defined for huge
// values.
int PvTruncated(double v)
{
    return std::isfinite(v) ? static_cast<int>(std::clamp(std::trunc(v), -1e9, 1e9)) : 0;
}

// Selects the item whose index was stored as a double. An index outside the list leaves the
// present selection alone: in a list of four, 3.0 selects the last item and 4.0 changes nothing.
// NaN is read as 0 and selects the first.
void PvSelect(wxComboBox* combo, double v)
{
    const int k = PvTruncated(v);
    if (k >= 0 && static_cast<unsigned>(k) < combo->GetCount())
        combo->SetSelection(k);
}

// The order is fixed: the list box shows these in turn, and the drawing code asks for them by
// position with the SHOW_ constants. The strings stay in English here and are translated when the
// list is filled.
const char* const PV_SHOW_ITEMS[] = {"PVLoops", "ES location", "ED location", "ESPVR",       "EDPVR",
                                  "Ees vs Ea", "Tau start",  "Tau stop",    "Average Loop"};
// Row r names entry r of m_colour_sheet_colours, which the drawing code reads with the COLOUR_
// constants, so the orders must agree. FillColourSheet reads one name for each r below
// SERIES_COLOURS; the table may not be shorter than that.
const char* const PV_COLOUR_ROWS[] = {"Selected Loop", "PVLoops", "PVR lines", "ED,ES,Tau Points", "Ees vs Ea",
                                   "Average Loop"};
} // namespace PVLoopCalcDialogControls
using namespace PVLoopCalcDialogControls;

// Builds the controls with their starting values only; LoadParameterData puts the stored ones in.
// That method uses the combos, spins and sheet without testing most of them for null, so this one
// has to run first. The windows belong to their wx parents, and the members are plain pointers to
// them.
void CPVLoopCalculationsDialog::CreateControls()
{
    auto* pane = new wxBoxSizer(wxHORIZONTAL);
    m_settings_panel->SetSizer(pane);
    auto* left = new wxBoxSizer(wxVERTICAL);
    pane->Add(left, 1, wxEXPAND | wxALL, 2);
    m_notebook = new wxNotebook(m_settings_panel, ID_NOTEBOOK);
    left->Add(m_notebook, 1, wxEXPAND | wxALL, 5);
    auto* right = new wxBoxSizer(wxVERTICAL);
    pane->Add(right, 0, wxEXPAND | wxALL, 2);
    right->Add(PvLabel(m_settings_panel, _("Cycles \nSelected")), 0, wxLEFT | wxRIGHT | wxTOP, 5);
    // The list carries two separate states. The highlighted row, one at most, is the beat drawn as
    // the selected loop and on the markers graph; the ticks choose the beats that enter the fits.
    m_row_list = new wxCheckListBox(m_settings_panel, ID_ROW_LIST, wxDefaultPosition, wxSize(ScaledPixels(100), -1),
                                    wxArrayString(), wxLB_SINGLE | wxLB_ALWAYS_SB);
    right->Add(m_row_list, 1, 0, 0);

    // Channels
    auto* channels = new wxPanel(m_notebook, ID_CHANNELS_PAGE, wxDefaultPosition, wxDefaultSize,
                                 wxSUNKEN_BORDER | wxTAB_TRAVERSAL);
    auto* grid = new wxFlexGridSizer(3, 0, 0);
    channels->SetSizer(grid);
    // The grid has three columns and fills from left to right, so a row must add exactly three
    // cells or all later rows shift sideways.
    auto row = [&](const wxString& label, wxWindow* middle, wxWindow* rightCell) {
        grid->Add(PvLabel(channels, label), 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, 5);
        grid->Add(middle, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        grid->Add(rightCell, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    };
    m_pressure_ch_combo = PvChoice(channels, ID_PRESSURE_CHANNEL, {});
    wxArrayString pressureUnits;
    pressureUnits.Add(wxS("mmHg"));
    m_pressure_units_combo = PvChoice(channels, ID_PRESSURE_UNITS, pressureUnits);
    row(_("Pressure") + wxS(" ") + _("Channel"), m_pressure_ch_combo, m_pressure_units_combo);
    m_volume_ch_combo = PvChoice(channels, ID_VOLUME_CHANNEL, {});
    // The position in this list is what the record stores: LoadParameterData selects entry 0, 1 or
    // 2 for uL, mL or L. Reordering would change the meaning of stored settings.
    wxArrayString volumeUnits;
    volumeUnits.Add(_("uL"));
    volumeUnits.Add(_("mL"));
    volumeUnits.Add(_("L"));
    m_volume_units_combo = PvChoice(channels, ID_VOLUME_UNITS, volumeUnits);
    row(_("Volume") + wxS(" ") + _("Channel"), m_volume_ch_combo, m_volume_units_combo);
    m_ecg_ch_combo = PvChoice(channels, ID_ECG_CHANNEL, {});
    // The ECG has no unit to choose; the empty label fills the third cell of the row.
    row(_("ECG") + wxS(" ") + _("Channel"), m_ecg_ch_combo, PvLabel(channels, wxEmptyString));
    m_notebook->AddPage(channels, _("Channels"), false);

    // Settings
    auto* settings = new wxScrolledWindow(m_notebook, ID_SETTINGS_PAGE, wxDefaultPosition, wxSize(100, 100),
                                          wxHSCROLL | wxVSCROLL | wxSUNKEN_BORDER);
    // A scrolled window needs a scroll rate before it will scroll; here it moves by single pixels.
    settings->SetScrollRate(1, 1);
    auto* column = new wxBoxSizer(wxVERTICAL);
    settings->SetSizer(column);
    m_use_ecg_check = new wxCheckBox(settings, ID_USE_ECG, _("Use ECG for Detecting ED"));
    column->Add(m_use_ecg_check, 0, wxALL, 5);
    // Puts ready-made controls side by side in a new row of the page. They must be children of the
    // settings window, because the sizer only places them.
    auto line = [&](std::initializer_list<wxWindow*> controls) {
        auto* sizer = new wxBoxSizer(wxHORIZONTAL);
        column->Add(sizer, 0, wxEXPAND | wxALL, 2);
        for (wxWindow* c : controls)
            sizer->Add(c, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    };
    // The item positions carry meaning elsewhere. Index 1 of the ESPVR list is the quadratic fit,
    // index 1 of the PRSW list makes UpdateGraph use the Vmax column, and the selected indexes of
    // both fit lists are written to the record. A third fit type would also need LoadParameterData
    // changed, since it reads everything but 1 as the first entry.
    wxArrayString espvr, edpvr, es, prsw, source;
    espvr.Add(_("Linear"));
    espvr.Add(_("Quadratic"));
    edpvr.Add(_("Exponential"));
    edpvr.Add(_("Exponential with Constant"));
    es.Add(_("Max") + wxS(" ") + _("PV Ratio"));
    es.Add(_("Max") + wxS(" ") + _("Pressure"));
    es.Add(_("Min") + wxS(" ") + _("dPdt"));
    es.Add(_("Max") + wxS(" ") + _("dPdt"));
    prsw.Add(_("EDV"));
    prsw.Add(_("Vmax"));
    source.Add(_("Current Data"));
    m_espvr_fit_combo = PvChoice(settings, ID_ESPVR_FIT, espvr);
    line({PvLabel(settings, _("ESPVR Fit type")), m_espvr_fit_combo});
    m_edpvr_fit_combo = PvChoice(settings, ID_EDPVR_FIT, edpvr);
    line({PvLabel(settings, _("EDPVR Fit type")), m_edpvr_fit_combo});
    m_es_algorithm_combo = PvChoice(settings, ID_ES_ALGORITHM, es);
    m_es_offset_spin = PvSpin(settings, ID_ES_OFFSET, -100, 100, 0);
    line({PvLabel(settings, _("ES Algorithm:")), m_es_algorithm_combo, PvLabel(settings, _("Offset Calculated ES point by")),
          m_es_offset_spin});
    m_ed_offset_spin = PvSpin(settings, ID_ED_OFFSET, -100, 100, 0);
    line({PvLabel(settings, _("Offset Calculated ED point by")), m_ed_offset_spin});
    m_prsw_by_combo = PvChoice(settings, ID_PRSW_BY, prsw);
    line({PvLabel(settings, _("Calculate PRSW using:")), m_prsw_by_combo});
    // The upper limit of 15 is only a start: UpdateGraph sets the limit again from the pressures
    // of the checked beats.
    m_tau_fit_upto_spin = PvSpin(settings, ID_TAU_FIT_UPTO, 0, 15, 5);
    line({PvLabel(settings, _("Tau: Fit upto")), m_tau_fit_upto_spin, PvLabel(settings, _("mmHg above EDP"))});
    m_cycle_sensitivity_spin = PvSpin(settings, ID_SENSITIVITY, 2, 10, 4);
    line({PvLabel(settings, _("Cycle Detection Threshold Sensitivity")), m_cycle_sensitivity_spin});
    m_wall_volume_spin = new wxSpinCtrlDouble(settings, ID_WALL_VOLUME, wxS("0"), wxDefaultPosition, wxDefaultSize,
                                              wxSP_ARROW_KEYS, 0.0, 10000.0, 0.0, 0.001);
    SetFieldWidth(m_wall_volume_spin, 80);
    line({PvLabel(settings, _("Ventricular Wall Volume")), m_wall_volume_spin});
    // No member keeps these two buttons; the settings window owns them, and their ids tell them
    // apart.
    auto* load = new wxButton(settings, ID_LOAD_OCCLUSION, _("Load Occlusion Data"));
    auto* save = new wxButton(settings, ID_SAVE_OCCLUSION, _("Save Occlusion Data"));
    line({load, save});
    m_p0v0_source_combo = PvChoice(settings, ID_P0V0_SOURCE, source);
    // A single ampersand in a label marks a keyboard shortcut and is not shown. Escaping doubles
    // it, so the text reads "P0 & V0".
    line({PvLabel(settings, wxControl::EscapeMnemonics(_("Get P0 & V0 from:"))), m_p0v0_source_combo});
    m_notebook->AddPage(settings, _("Settings"), false);

    // Results
    m_results_text = new wxTextCtrl(m_notebook, ID_RESULTS_TEXT, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                    wxTE_MULTILINE | wxTE_READONLY);
    m_notebook->AddPage(m_results_text, _("Results"), false);

    // Display
    auto* display = new wxPanel(m_notebook, ID_DISPLAY_PAGE, wxDefaultPosition, wxDefaultSize,
                                wxSUNKEN_BORDER | wxTAB_TRAVERSAL);
    auto* displaySizer = new wxBoxSizer(wxVERTICAL);
    display->SetSizer(displaySizer);
    auto* box = new wxStaticBoxSizer(wxVERTICAL, display, _("Show on PVLoop Graph"));
    displaySizer->Add(box, 0, wxEXPAND | wxALL, 5);
    wxArrayString shown;
    for (const char* item : PV_SHOW_ITEMS)
        shown.Add(wxGetTranslation(item));
    // The list is a child of the static box itself, not of the page, as wx expects for controls
    // laid out inside a box sizer.
    m_show_on_graph_list = new wxCheckListBox(box->GetStaticBox(), ID_SHOW_ON_GRAPH, wxDefaultPosition,
                                              wxDefaultSize, shown, wxLB_SINGLE);
    // The loops, the ES and ED points and both relation curves start ticked. The Ea line, the Tau
    // points and the average loop start off, so UpdateGraph does not compute the average until it
    // is asked for.
    for (unsigned i = 0; i < 5; ++i)
        m_show_on_graph_list->Check(i);
    box->Add(m_show_on_graph_list, 0, wxEXPAND | wxALL, 5);
    m_colour_sheet = new CResultsSheet(display, ID_COLOUR_SHEET, wxDefaultPosition, wxSize(ScaledPixels(250), -1),
                                       wxHSCROLL | wxVSCROLL | wxSUNKEN_BORDER);
    displaySizer->Add(m_colour_sheet, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 5);
    m_notebook->AddPage(display, _("Display"), false);
}

// Brings the colour list to its proper length and rebuilds the table from it: first the fixed
// series, then one row for each occlusion run.
void CPVLoopCalculationsDialog::FillColourSheet()
{
    // The resize comes before the test for the sheet, because the loop graph reads this list too.
    // Colours already there are kept, new entries are blue, and entries beyond the last run are
    // dropped. With two runs the list has SERIES_COLOURS + 2 entries.
    m_colour_sheet_colours.resize(SERIES_COLOURS + m_occlusion_runs.size(), wxColour(0, 0, 255));
    if (!m_colour_sheet)
        return;
    const int rows = static_cast<int>(m_colour_sheet_colours.size());
    m_colour_sheet->CreateTable(rows, 2);
    m_colour_sheet->SetColLabel(0, _("Type"));
    m_colour_sheet->SetColLabel(1, _("Color"));
    m_colour_sheet->SetRowLabelColumnWidth(ScaledPixels(50));
    m_colour_sheet->SetColumnWidth(0, ScaledPixels(200));
    m_colour_sheet->SetColumnWidth(1, ScaledPixels(100));
    for (int r = 0; r < rows; ++r)
    {
        // Rows from SERIES_COLOURS on belong to the runs, so run 0 sits at row SERIES_COLOURS.
        // DrawPVLoopGraph uses the same offset to find a run's colour.
        const wxString name = r < SERIES_COLOURS ? wxGetTranslation(PV_COLOUR_ROWS[r])
                                                 : m_occlusion_runs[static_cast<size_t>(r - SERIES_COLOURS)].m_name;
        m_colour_sheet->SetCellText(r, 0, name);
        m_colour_sheet->SetCellBackground(r, 1, m_colour_sheet_colours[static_cast<size_t>(r)]);
    }
}

// Moves the stored record into the controls. A record may be empty or short: each value is read
// only if present. The order matters, with the channel lists first, then the numbers, then the
// colours, and last the cursors and the colour sheet, which build on them.
void CPVLoopCalculationsDialog::LoadParameterData()
{
    std::map<int, wxString> titles;
    if (m_document)
        m_document->GetChannelTitleMap(titles);
    m_pressure_ch_combo->Clear();
    m_volume_ch_combo->Clear();
    m_ecg_ch_combo->Clear();
    // "None" takes position 0, so in the ECG combo each channel stands one place further down than
    // in the other two. The channel number travels as the item's client data, cast to a pointer.
    m_ecg_ch_combo->Append(_("None"), reinterpret_cast<void*>(static_cast<intptr_t>(NO_CHANNEL)));

    std::vector<int32_t>& ch = m_calc_data.m_channels;
    // The record's slots are 0 pressure, 1 volume, 2 ESPVR fit, 3 ECG and 4 EDPVR fit. A slot that
    // is not there reads as 0.
    auto entry = [&ch](size_t i) { return i < ch.size() ? ch[i] : 0; };
    int32_t pressure = entry(0), volume = entry(1), ecg = entry(3);
    if (ch.size() < 2 && m_document)
    {
        // Nothing stored: a channel of each kind asked for (the first in mmHg or titled
        // as a pressure, a volume, an ECG), not the first channel for all three, which
        // would analyse an ECG as the pressure.
        std::vector<int32_t> numbers;
        std::vector<const CDisplayChannel*> shown;
        for (const auto& [number, title] : titles)
        {
            numbers.push_back(number);
            shown.push_back(m_document->FindDsplChannelByMappedIndex(number));
        }
        // Finds the number that goes with a channel pointer; numbers and shown run in parallel.
        // The test on channel is needed because a null pointer could otherwise match a null entry
        // in shown. The -1 given for a missing pressure or volume sends the choice to the fallback
        // further down.
        auto numberOf = [&](const CDisplayChannel* channel, int32_t otherwise) {
            const auto at = std::find(shown.begin(), shown.end(), channel);
            return channel && at != shown.end() ? numbers[static_cast<size_t>(at - shown.begin())] : otherwise;
        };
        const CDisplayChannel* p = FindPressureChannel(shown);
        pressure = numberOf(p, -1);
        const CDisplayChannel* v = FindVolumeChannel(shown, p);
        volume = numberOf(v, -1);
        ecg = NO_CHANNEL;
        // The pressure and volume channels are passed over, so one channel cannot fill two roles
        // because its title happens to contain "ecg".
        for (const CDisplayChannel* c : shown)
            if (c != p && c != v && PvLooksLikeEcg(c))
            {
                ecg = numberOf(c, NO_CHANNEL);
                break;
            }
    }
    // These are positions in the combos, not channel numbers; -1 means not found. With channels 1,
    // 2 and 5 and an ECG on 5, i is 2 at the match and e becomes 3, because of the "None" entry.
    int p = -1, v = -1, e = -1, i = 0;
    for (const auto& [number, title] : titles)
    {
        void* data = reinterpret_cast<void*>(static_cast<intptr_t>(number));
        m_pressure_ch_combo->Append(title, data);
        m_volume_ch_combo->Append(title, data);
        m_ecg_ch_combo->Append(title, data);
        if (number == pressure)
            p = i;
        if (number == volume)
            v = i;
        if (number == ecg)
            e = i + 1;
        ++i;
    }
    // With two or more channels, a role that was not matched falls back to the first channel for
    // the pressure, the second for the volume and "None" for the ECG. The size test guarantees
    // that entry 1 exists.
    if (titles.size() > 1)
    {
        if (p < 0)
            p = 0;
        if (v < 0)
            v = 1;
        if (e < 0)
            e = 0;
    }
    if (p >= 0)
        m_pressure_ch_combo->SetSelection(p);
    if (v >= 0)
        m_volume_ch_combo->SetSelection(v);
    m_ecg_ch_combo->SetSelection(std::max(e, 0));

    const int32_t espvr = entry(2), edpvr = entry(4);
    m_espvr_fit_combo->SetSelection(espvr == 1 ? 1 : 0);
    m_edpvr_fit_combo->SetSelection(edpvr == 1 ? 1 : 0);
    // From here on the record has at least five slots, the added ones 0, which stands for the
    // first fit type.
    if (ch.size() < 5)
        ch.resize(5, 0);

    // A record with fewer than seven numbers holds no ED offset. Resetting first keeps an earlier
    // value from staying in the control.
    m_ed_offset_spin->SetValue(0);
    // The numbers are stored by position: Tau limit, ES offset, ES algorithm, use of the ECG,
    // sensitivity, PRSW basis, ED offset, volume unit, wall volume. Each is guarded by the length,
    // so a list of three sets the first three controls and leaves the others, apart from the ED
    // offset, as they were.
    const std::vector<double>& d = m_calc_data.m_parameters;
    const size_t n = d.size();
    if (n > 0)
        m_tau_fit_upto_spin->SetValue(PvTruncated(d[0]));
    if (n > 1)
        m_es_offset_spin->SetValue(PvTruncated(d[1]));
    if (n > 2)
        PvSelect(m_es_algorithm_combo, d[2]);
    if (n > 3)
        m_use_ecg_check->SetValue(d[3] != 0.0);
    if (n > 4)
        m_cycle_sensitivity_spin->SetValue(PvTruncated(d[4]));
    if (n > 5)
        PvSelect(m_prsw_by_combo, d[5]);
    if (n > 6)
        m_ed_offset_spin->SetValue(PvTruncated(d[6]));
    if (n > 7)
        PvSelect(m_volume_units_combo, d[7]);
    // The wall volume keeps its fraction and so does not pass through PvTruncated; NaN and
    // infinity must be stopped here.
    if (n > 8 && std::isfinite(d[8]))
        m_wall_volume_spin->SetValue(d[8]);
    ApplyUnits();
    OnUpdateTableColumns();

    const std::vector<wxString>& colours = m_calc_data.m_text_parameters;
    if (!colours.empty())
    {
        // The list takes the stored length for now; FillColourSheet at the end brings it to the
        // length the present runs need. A text that is no colour leaves its entry as it was, blue
        // if newly added.
        m_colour_sheet_colours.resize(colours.size(), wxColour(0, 0, 255));
        for (size_t k = 0; k < colours.size(); ++k)
        {
            wxColour c(colours[k]);
            if (c.IsOk())
                m_colour_sheet_colours[k] = c;
        }
    }

    // The handler is called directly, as if the user had chosen the channels, and needs some event
    // to be passed.
    wxCommandEvent none;
    OnChChanged(none);
    m_data_chart->SetCursorMode(2, 0, 1, false);
    // The cursors start at 30 and 70 percent of the data, samples 3000 and 7000 out of 10000. The
    // cursors of the main display replace them only if both lie inside the data and differ, as
    // equal ones would enclose nothing.
    float first = 0.3f * m_sample_count, second = 0.7f * m_sample_count;
    if (m_pressure_ch)
    {
        int32_t a = -1, b = -1;
        DisplayState().GetCursorIndexRange(&a, &b);
        if (a >= 0 && b >= 0 && a < m_sample_count && b < m_sample_count && a != b)
        {
            first = static_cast<float>(a);
            second = static_cast<float>(b);
        }
    }
    m_data_chart->SetCursorPositions(first, second);
    FillColourSheet();
}

// Refreshes the report header and stores the colours. The list of texts holds nothing but colours,
// in sheet order, because LoadParameterData reads entry k as the colour of row k.
void CPVLoopCalculationsDialog::SaveParameterData()
{
    BuildReportHeader();
    std::vector<wxString>& strings = m_calc_data.m_text_parameters;
    strings.clear();
    // Blue is written as "#0000FF", a form the wxColour constructor in LoadParameterData reads
    // back.
    for (const wxColour& c : m_colour_sheet_colours)
        strings.push_back(c.GetAsString(wxC2S_HTML_SYNTAX));
}
