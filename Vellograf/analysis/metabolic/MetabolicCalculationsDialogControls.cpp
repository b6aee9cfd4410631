// The settings pane of the metabolic analysis window: the five-page notebook
// (Channels, Settings, Zones, Custom Graph, Report), the two report panels that
// stay hidden, and the row list beside the notebook.
#include "analysis/metabolic/MetabolicCalculationsDialog.h"

#include "shared/DialogScale.h"

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/grid.h>
#include <wx/html/htmlwin.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace
{
// Makes the captions of the pane. With the default id a label cannot be told from the others by
// id, so a label whose text changes later needs a pointer kept in a member or an id of its own, as
// ID_STATUS has.
wxStaticText* MetLabel(wxWindow* parent, const wxString& text, int id = wxID_STATIC, long style = 0)
{
    return new wxStaticText(parent, id, text, wxDefaultPosition, wxDefaultSize, style, wxS("staticText"));
}

// Builds a read-only list, so the user can only pick one of the items. The first item is both the
// starting text and the selection. An empty array is allowed and gives an empty box with nothing
// selected, which is how the channel lists start.
wxComboBox* MetCombo(wxWindow* parent, int id, const wxArrayString& items)
{
    auto* combo = new wxComboBox(parent, id, items.empty() ? wxString() : items[0], wxDefaultPosition,
                                 wxDefaultSize, items, wxCB_READONLY, wxDefaultValidator, wxS("comboBox"));
    // Item 0 does not exist in an empty list, so the selection is set only when there is something
    // to select.
    if (!items.empty())
        combo->SetSelection(0);
    return combo;
}

// Builds a whole-number field that is limited to min..max. The caller has to pass an initial value
// inside that range, because it goes in both as the text and as the value.
wxSpinCtrl* MetSpin(wxWindow* parent, int id, int min, int max, int initial)
{
    auto* spin = new wxSpinCtrl(parent, id, wxString::Format(wxS("%d"), initial), wxDefaultPosition, wxDefaultSize,
                                wxSP_ARROW_KEYS, min, max, initial, wxS("spinctrl"));
    // The width is the larger of 90 scaled pixels and what the control itself asks for, so wide
    // numbers are not cut off on a platform with large arrows. The -1 leaves the height to the
    // control.
    spin->SetMinSize(wxSize(std::max(ScaledPixels(90), spin->GetBestSize().x), -1));
    return spin;
}

// The counterpart of MetSpin for fractions. The starting value goes in as a number and the text
// stays empty, so no decimal separator has to be formatted here.
wxSpinCtrlDouble* MetSpinDouble(wxWindow* parent, int id, double min, double max, double initial, double step)
{
    auto* spin = new wxSpinCtrlDouble(parent, id, wxString(), wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, min,
                                      max, initial, step, wxS("spinctrl"));
    // Two decimals are needed to show a step of 0.01: with one decimal a start of 0.04 would read
    // as 0.0. It is set before the best size is asked for, so the width allows for the decimals.
    spin->SetDigits(2);
    spin->SetMinSize(wxSize(std::max(ScaledPixels(90), spin->GetBestSize().x), -1));
    return spin;
}

// Translates the words at the moment of the call, so the language must be chosen before the pane
// is built; a later change of language does not reach these lists. A word without a translation
// comes through unchanged, and the order of the words becomes the item index.
wxArrayString MetItems(std::initializer_list<const char*> words)
{
    wxArrayString items;
    for (const char* w : words)
        items.Add(wxGetTranslation(w));
    return items;
}
} // namespace

// Builds the whole pane once. m_settings_panel must exist, the zone colours must be filled in and
// BreathByBreath() must already give its final answer, because all three are read during the
// build. Windows belong to their parent window and sizers to the window or sizer they are put
// into, so nothing here is deleted by hand. Controls needed later are kept in members; the rest
// can be found only by their id.
void CMetabolicCalculationsDialog::CreateControls()
{
    auto* pane = new wxBoxSizer(wxHORIZONTAL);
    m_settings_panel->SetSizer(pane);
    auto* column = new wxBoxSizer(wxVERTICAL);
    // The notebook column has proportion 1 and the row list added at the end has 0, so widening
    // the window widens the notebook only.
    pane->Add(column, 1, wxEXPAND | wxALL, 2);
    m_notebook = new wxNotebook(m_settings_panel, ID_NOTEBOOK, wxDefaultPosition, wxDefaultSize, 0,
                                wxS("notebook"));

    // Channels
    auto* channels = new wxPanel(m_notebook, ID_CHANNELS_PAGE, wxDefaultPosition, wxDefaultSize,
                                 wxSUNKEN_BORDER | wxTAB_TRAVERSAL);
    // The sizer has two columns and fills them in the order of the Add calls, so each label must
    // be followed directly by its list.
    auto* channelGrid = new wxFlexGridSizer(2, 0, 0);
    channels->SetSizer(channelGrid);
    // Rows in the page's order; the members are kept in the record's order.
    const struct
    {
        const char* name;
        int id;
        // The index into m_channel_labels and m_channel_choices, which is not the position on the
        // page. CO2 is shown first but stored at 1, and O2 is shown second but stored at 0.
        // Reordering the page means moving whole rows of this table and leaving these numbers
        // alone.
        size_t member;
    } rows[] = {{"CO2", ID_CO2_CHANNEL, 1},    {"O2", ID_O2_CHANNEL, 0},
                {"Volume", ID_VOLUME_CHANNEL, 2}, {"Heart Rate", ID_HR_CHANNEL, 3},
                {"Energy", ID_ENERGY_CHANNEL, 4}, {"Respiratory Rate", ID_RESP_RATE_CHANNEL, 5},
                {"Cadence", ID_CADENCE_CHANNEL, 6}, {"SmO2", ID_SMO2_CHANNEL, 7}};
    for (const auto& row : rows)
    {
        // The caption is put together from two translated parts, so CO2 becomes "CO2 Channel" in
        // English.
        m_channel_labels[row.member] =
            MetLabel(channels, wxGetTranslation(row.name) + wxS(" ") + _("Channel"), wxID_STATIC, wxALIGN_RIGHT);
        channelGrid->Add(m_channel_labels[row.member], 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, 5);
        m_channel_choices[row.member] = MetCombo(channels, row.id, {});
        // The lists are empty at this point and would ask for very little width, so a minimum is
        // set for the channel names to come.
        m_channel_choices[row.member]->SetMinSize(wxSize(ScaledPixels(160), -1));
        channelGrid->Add(m_channel_choices[row.member], 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    }
    // Index 5 is the respiratory rate. In breath by breath mode its label and list are hidden
    // together, which keeps the pairs of the grid intact. Both are still created, so code that
    // walks over all channel members finds no null pointer.
    if (BreathByBreath())
    {
        m_channel_labels[5]->Hide();
        m_channel_choices[5]->Hide();
    }
    m_notebook->AddPage(channels, _("Channels"), false);

    // Settings
    auto* settings = new wxScrolledWindow(m_notebook, ID_SETTINGS_PAGE, wxDefaultPosition,
                                          wxSize(ScaledPixels(100), ScaledPixels(100)),
                                          wxSUNKEN_BORDER | wxHSCROLL | wxVSCROLL | wxTAB_TRAVERSAL);
    // A scrolled window shows no scroll bars while its scroll rate is zero. One pixel per step
    // lets the page scroll smoothly when the settings are taller than the notebook.
    settings->SetScrollRate(1, 1);
    auto* settingsSizer = new wxBoxSizer(wxVERTICAL);
    settings->SetSizer(settingsSizer);
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    settingsSizer->Add(grid, 0, wxALL, 2);
    // Adds one row of the two-column grid. Everything on this grid goes through here two cells at
    // a time, because a single cell would shift all later labels into the wrong column. The expand
    // flag affects the right cell only and is used for the text fields.
    auto add = [&](wxWindow* left, wxWindow* right, bool expand = false) {
        grid->Add(left, 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, 3);
        grid->Add(right, 0, (expand ? wxEXPAND : 0) | wxALIGN_CENTER_VERTICAL | wxALL, 3);
    };
    add(new wxButton(settings, ID_LOAD_SUBJECT, _("Load Subject")),
        new wxButton(settings, ID_SAVE_SUBJECT, _("Save Subject")));
    m_name_text = new wxTextCtrl(settings, ID_NAME, wxString());
    add(MetLabel(settings, _("Name")), m_name_text, true);
    m_protocol_text = new wxTextCtrl(settings, ID_PROTOCOL, wxString());
    add(MetLabel(settings, _("Protocol")), m_protocol_text, true);
    m_age_spin = MetSpin(settings, ID_AGE, 1, 150, 30);
    add(MetLabel(settings, _("Age")), m_age_spin);
    m_sex_choice = MetCombo(settings, ID_SEX, MetItems({"Male", "Female"}));
    add(MetLabel(settings, _("Sex")), m_sex_choice);
    m_average_spin = MetSpin(settings, ID_AVERAGE, 1, 10000, 30);
    add(MetLabel(settings, _("Average (sec)")), m_average_spin);
    // The choice of unit takes the place of the label. The height field has the same limits for
    // both units, and nothing here converts the number when the unit changes. The weight row is
    // built the same way.
    m_height_units_choice = MetCombo(settings, ID_HEIGHT_UNITS, MetItems({"Height (cm)", "Height (in)"}));
    m_height_spin = MetSpin(settings, ID_HEIGHT, 1, 10000, 160);
    add(m_height_units_choice, m_height_spin);
    m_weight_units_choice = MetCombo(settings, ID_WEIGHT_UNITS, MetItems({"Weight (kg)", "Weight (lbs)"}));
    m_weight_spin = MetSpin(settings, ID_WEIGHT, 1, 10000, 80);
    add(m_weight_units_choice, m_weight_spin);
    m_max_hr_spin = MetSpin(settings, ID_MAX_HR, 0, 300, 200);
    add(MetLabel(settings, _("Maximum") + wxS(" ") + _("Heart Rate")), m_max_hr_spin);
    // The lower limit is 1.0 and not 0, so the inspired O2 can never be entered as zero. The
    // inspired CO2 below may be zero.
    m_inspired_o2_spin = MetSpinDouble(settings, ID_INSPIRED_O2, 1.0, 100.0, 20.9, 0.01);
    add(MetLabel(settings, _("Inspired") + wxS(" ") + _("O2") + wxS("(%)")), m_inspired_o2_spin);
    m_inspired_co2_spin = MetSpinDouble(settings, ID_INSPIRED_CO2, 0.0, 100.0, 0.04, 0.01);
    add(MetLabel(settings, _("Inspired") + wxS(" ") + _("CO2") + wxS("(%)")), m_inspired_co2_spin);
    // The flow rate is created in both modes and hidden together with its label unless the window
    // works breath by breath, so the member pointers are valid either way.
    m_analyzer_flow_spin = MetSpinDouble(settings, ID_ANALYZER_FLOW, 0.0, 1000.0, 100.0, 1.0);
    m_analyzer_flow_label = MetLabel(settings, _("analyzer flowrate (ml/min)"));
    add(m_analyzer_flow_label, m_analyzer_flow_spin);
    if (!BreathByBreath())
    {
        m_analyzer_flow_label->Hide();
        m_analyzer_flow_spin->Hide();
    }
    auto* bp = new wxBoxSizer(wxHORIZONTAL);
    settingsSizer->Add(bp, 0, wxALL, 2);
    bp->Add(MetLabel(settings, _("Blood Pressure"), wxID_STATIC, wxALIGN_RIGHT), 0,
            wxALIGN_CENTER_VERTICAL | wxALL, 3);
    // Both pressures start at 0 and may stay there. The two fields are independent of each other:
    // neither limits what the other accepts.
    m_bp_systolic_spin = MetSpin(settings, ID_BP_SYSTOLIC, 0, 500, 0);
    bp->Add(m_bp_systolic_spin, 0, wxALL, 3);
    bp->Add(MetLabel(settings, wxS("/")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    m_bp_diastolic_spin = MetSpin(settings, ID_BP_DIASTOLIC, 0, 500, 0);
    bp->Add(m_bp_diastolic_spin, 0, wxALL, 3);
    auto* calc = new wxBoxSizer(wxHORIZONTAL);
    settingsSizer->Add(calc, 0, wxEXPAND | wxALL, 2);
    calc->Add(new wxButton(settings, ID_CALCULATE, _("Calculate")), 0, wxALL, 3);
    // UpdateGraph writes its progress here. The label has its own id and takes the rest of the
    // row, so a longer message has room beside the button.
    m_status_text = MetLabel(settings, _("Status"), ID_STATUS);
    calc->Add(m_status_text, 1, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    // Unlike the other rows, this sizer is kept in a member, so the row with the threshold button
    // and its text can still be reached after the build.
    m_at_sizer = new wxBoxSizer(wxHORIZONTAL);
    settingsSizer->Add(m_at_sizer, 0, wxEXPAND | wxALL, 2);
    m_calculate_at_button = new wxButton(settings, ID_CALCULATE_AT, _("Calculate AT"));
    m_at_sizer->Add(m_calculate_at_button, 0, wxALL, 3);
    m_hr_at_at_text = MetLabel(settings, wxString(), ID_HR_AT_AT);
    m_at_sizer->Add(m_hr_at_at_text, 1, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    m_notebook->AddPage(settings, _("Settings"), false);

    // Zones
    auto* zones = new wxPanel(m_notebook, ID_ZONES_PAGE, wxDefaultPosition, wxDefaultSize,
                              wxSUNKEN_BORDER | wxTAB_TRAVERSAL);
    auto* zonesSizer = new wxBoxSizer(wxVERTICAL);
    zones->SetSizer(zonesSizer);
    // The first item is preselected, and the header text of the limits column below is worded to
    // match it. Changing the order of the items means changing that starting text as well.
    m_zone_basis_choice = MetCombo(zones, ID_ZONE_BASIS,
                                   MetItems({"Use maximum Heart Rate for determining Zones",
                                             "Use Heart Rate at AT for determining Zones"}));
    zonesSizer->Add(m_zone_basis_choice, 0, wxALL, 3);
    // Four columns: zone, limits, the subject's range and colour. The header adds four cells and
    // each pass of the loop adds four more, so a cell added or removed in one place shifts every
    // row after it.
    auto* zoneGrid = new wxFlexGridSizer(4, 0, 0);
    zonesSizer->Add(zoneGrid, 1, wxEXPAND | wxALL, 3);
    zoneGrid->Add(MetLabel(zones, _("Zones")), 0, wxALL, 3);
    m_zone_header_text = MetLabel(zones, wxS("% ") + _("of max Heart Rate"));
    zoneGrid->Add(m_zone_header_text, 0, wxALL, 3);
    zoneGrid->Add(MetLabel(zones, _("Subjects Range")), 0, wxALL, 3);
    zoneGrid->Add(MetLabel(zones, _("Color")), 0, wxALL, 3);
    // Counts down so that the highest zone stands at the top, while the arrays and ids stay in
    // ascending order. For z = 4 the label reads "Zone 5", the controls go to index 4 and the ids
    // are the first id plus 4. The ids of each group must therefore be consecutive.
    for (int z = 4; z >= 0; --z)
    {
        const size_t k = static_cast<size_t>(z);
        zoneGrid->Add(MetLabel(zones, _("Zone") + wxString::Format(wxS(" %d"), z + 1)), 0,
                      wxALIGN_CENTER_VERTICAL | wxALL, 3);
        // The two limits and the word between them share one cell through a sizer of their own,
        // which keeps the grid at four columns.
        auto* limits = new wxBoxSizer(wxHORIZONTAL);
        m_zone_low_spin[k] = MetSpin(zones, ID_ZONE_LOW_1 + z, 0, 300, 0);
        m_zone_high_spin[k] = MetSpin(zones, ID_ZONE_HIGH_1 + z, 0, 300, 0);
        limits->Add(m_zone_low_spin[k], 0, wxALL, 2);
        limits->Add(MetLabel(zones, _("to")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
        limits->Add(m_zone_high_spin[k], 0, wxALL, 2);
        zoneGrid->Add(limits, 0, wxALL, 1);
        // The range of the top zone carries the general static id and not a numbered one, so it is
        // reached through m_zone_range_text[4] and not by looking up an id.
        m_zone_range_text[k] = MetLabel(zones, wxString(), z == 4 ? wxID_STATIC : ID_ZONE_RANGE_1 + z);
        zoneGrid->Add(m_zone_range_text[k], 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
        // An empty button without a border serves as a colour swatch. A later change to
        // m_zone_colour does not repaint it by itself; the button has to be given the new colour
        // too.
        m_zone_colour_button[k] = new wxButton(zones, ID_ZONE_COLOUR_1 + z, wxString(), wxDefaultPosition,
                                               wxSize(ScaledPixels(40), ScaledPixels(20)), wxBORDER_NONE);
        m_zone_colour_button[k]->SetBackgroundColour(m_zone_colour[k]);
        m_zone_colour_button[k]->SetForegroundColour(m_zone_colour[k]);
        zoneGrid->Add(m_zone_colour_button[k], 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    }
    m_notebook->AddPage(zones, _("Zones"), false);

    // Custom Graph
    auto* custom = new wxPanel(m_notebook, ID_CUSTOM_PAGE, wxDefaultPosition, wxDefaultSize,
                               wxSUNKEN_BORDER | wxTAB_TRAVERSAL);
    auto* customSizer = new wxBoxSizer(wxVERTICAL);
    custom->SetSizer(customSizer);
    for (int g = 0; g < 2; ++g)
    {
        const size_t k = static_cast<size_t>(g);
        // The controls of each graph are made children of the static box and not of the page, so
        // hiding or disabling the box takes them with it. A control added here should use the same
        // parent.
        auto* box = new wxStaticBoxSizer(wxVERTICAL, custom, g == 0 ? _("Custom Graph1") : _("Custom Graph2"));
        customSizer->Add(box, 1, wxEXPAND | wxALL, 3);
        auto* first = new wxBoxSizer(wxHORIZONTAL);
        box->Add(first, 0, wxEXPAND | wxALL, 2);
        first->Add(MetLabel(box->GetStaticBox(), _("Name")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
        m_custom_graph_title[k] = new wxTextCtrl(box->GetStaticBox(), g == 0 ? ID_CUSTOM_TITLE_1 : ID_CUSTOM_TITLE_2,
                                                 g == 0 ? wxS("Custom Graph1") : wxS("Custom Graph 2"));
        first->Add(m_custom_graph_title[k], 1, wxALL, 2);
        first->Add(MetLabel(box->GetStaticBox(), _("X Axis:")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
        // Only Time is entered here, and it has to stay item 0: PlotCustomGraph reads selection 0
        // as the time column and every later item k as column k + 1.
        m_custom_x_choice[k] = new wxChoice(box->GetStaticBox(), g == 0 ? ID_CUSTOM_X_1 : ID_CUSTOM_X_2);
        m_custom_x_choice[k]->Append(_("Time"));
        m_custom_x_choice[k]->SetSelection(0);
        first->Add(m_custom_x_choice[k], 0, wxALL, 2);
        first->Add(new wxButton(box->GetStaticBox(), g == 0 ? ID_PLOT_GRAPH_1 : ID_PLOT_GRAPH_2,
                                g == 0 ? _("Plot Graph1") : _("Plot Graph2")),
                   0, wxALL, 2);
        auto* second = new wxBoxSizer(wxHORIZONTAL);
        box->Add(second, 1, wxEXPAND | wxALL, 2);
        second->Add(MetLabel(box->GetStaticBox(), _("Y Axis:")), 0, wxALL, 2);
        auto* sheet = new wxGrid(box->GetStaticBox(), g == 0 ? ID_CUSTOM_Y_1 : ID_CUSTOM_Y_2, wxDefaultPosition,
                                 wxSize(ScaledPixels(250), ScaledPixels(120)), wxSUNKEN_BORDER);
        // Four rows give up to four curves, the number PlotCustomGraph reads. It reads the columns
        // by number: 0 is the variable, 2 the type, 3 Ymax and 4 Ymin, while column 1 shows the
        // colour. The headings below must keep this order.
        sheet->CreateGrid(4, 5);
        const char* heads[] = {"Variable", "Color", "Type", "Ymax", "Ymin"};
        for (int c = 0; c < 5; ++c)
            sheet->SetColLabelValue(c, wxGetTranslation(heads[c]));
        sheet->SetRowLabelSize(ScaledPixels(30));
        m_custom_y_sheet[k] = sheet;
        second->Add(sheet, 1, wxEXPAND | wxALL, 2);
    }
    m_custom_y_sheet[0]->Bind(wxEVT_GRID_CELL_LEFT_DCLICK, &CMetabolicCalculationsDialog::OnCustomYCellClicked, this);
    m_notebook->AddPage(custom, _("Custom Graph"), false);

    // The hidden report view and editor.
    m_report_view_panel = new wxPanel(m_notebook, ID_REPORT_VIEW_PANEL);
    {
        auto* s = new wxBoxSizer(wxVERTICAL);
        m_report_view_panel->SetSizer(s);
        auto* buttons = new wxBoxSizer(wxHORIZONTAL);
        s->Add(buttons, 0, wxALL, 2);
        // Each pair joins a button id to its untranslated label, and the label is translated
        // inside the loop. The print preview button follows separately and ends up last in the
        // row.
        for (auto [id, label] : {std::pair<int, const char*>{ID_CREATE_REPORT, "Create Report"},
                                 {ID_PRINT_REPORT, "Print"}, {ID_SAVE_AS_HTML, "Save as HTML"}})
            buttons->Add(new wxButton(m_report_view_panel, id, wxGetTranslation(label)), 0, wxALL, 2);
        buttons->Add(new wxButton(m_report_view_panel, ID_PREVIEW_REPORT, _("Print Preview")), 0, wxALL, 2);
        // The plain text results start hidden. A hidden window takes no space in its sizer, so the
        // HTML view below fills the panel until this control is shown.
        m_results_text = new wxTextCtrl(m_report_view_panel, ID_REPORT_RESULTS_TEXT, wxString(), wxDefaultPosition,
                                        wxSize(ScaledPixels(250), -1), wxTE_MULTILINE | wxTE_READONLY);
        m_results_text->Hide();
        s->Add(m_results_text, 0, wxALL, 2);
        // No member keeps the HTML view; it has to be found through ID_REPORT_HTML. Its proportion
        // of 1 gives it all the height the buttons leave.
        s->Add(new wxHtmlWindow(m_report_view_panel, ID_REPORT_HTML, wxDefaultPosition, wxDefaultSize,
                                wxHW_SCROLLBAR_AUTO | wxSUNKEN_BORDER),
               1, wxEXPAND | wxALL, 2);
    }
    m_report_editor_panel = new wxPanel(m_notebook, ID_REPORT_EDITOR_PANEL);
    {
        auto* s = new wxBoxSizer(wxVERTICAL);
        m_report_editor_panel->SetSizer(s);
        // The text control exists before CreateReportEditorTools is called but enters the sizer
        // after it, so tools appended by that call stand above the text.
        m_report_text = new wxTextCtrl(m_report_editor_panel, ID_REPORT_TEXT, wxString(), wxDefaultPosition,
                                       wxDefaultSize, wxTE_MULTILINE);
        CreateReportEditorTools(m_report_editor_panel, s);
        s->Add(m_report_text, 1, wxEXPAND | wxALL, 2);
    }

    // Report
    m_report_page = new wxPanel(m_notebook, ID_REPORT_PAGE, wxDefaultPosition, wxDefaultSize,
                                wxSUNKEN_BORDER | wxTAB_TRAVERSAL);
    auto* reportSizer = new wxBoxSizer(wxVERTICAL);
    m_report_page->SetSizer(reportSizer);
    auto* reportButtons = new wxBoxSizer(wxHORIZONTAL);
    reportSizer->Add(reportButtons, 0, wxALL, 2);
    reportButtons->Add(new wxButton(m_report_page, ID_CREATE_AND_SAVE_REPORT, _("Create and Save Report")), 0,
                       wxALL, 2);
    reportButtons->Add(new wxButton(m_report_page, ID_LOAD_REPORT_TEMPLATE, _("Load Report Template")), 0, wxALL,
                       2);
    reportButtons->Add(new wxButton(m_report_page, ID_SAVE_REPORT_TEMPLATE, _("Save Report Template")), 0, wxALL,
                       2);
    reportSizer->Add(new wxButton(m_report_page, ID_OPEN_REPORT_EDITOR, _("Report Editor")), 0, wxALL, 2);
    auto* reportGrid = new wxFlexGridSizer(2, 0, 0);
    // Only the second column grows with the page. Without this the title field would keep its
    // natural width although it is added with wxEXPAND.
    reportGrid->AddGrowableCol(1);
    reportSizer->Add(reportGrid, 0, wxEXPAND | wxALL, 2);
    reportGrid->Add(new wxButton(m_report_page, ID_SELECT_LOGO, _("Your Logo")), 0, wxALL, 2);
    // The limits on the logo size are advice to the user; nothing in this method checks them.
    m_logo_hint_text = MetLabel(m_report_page, _("Logo should be less than 300px wide and 100 px high"), ID_LOGO_HINT);
    reportGrid->Add(m_logo_hint_text, 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    reportGrid->Add(MetLabel(m_report_page, _("Address:")), 0, wxALL, 2);
    m_address_text = new wxTextCtrl(m_report_page, ID_ADDRESS, wxString(), wxDefaultPosition,
                                    wxSize(ScaledPixels(300), ScaledPixels(80)), wxTE_MULTILINE);
    reportGrid->Add(m_address_text, 0, wxALL, 2);
    reportGrid->Add(MetLabel(m_report_page, _("Title")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    // The default title is translated once, here, and from then on is ordinary text that the user
    // can edit.
    m_title_text = new wxTextCtrl(m_report_page, ID_TITLE, _("Fitness Assessment Report"));
    reportGrid->Add(m_title_text, 1, wxEXPAND | wxALL, 2);
    reportGrid->Add(MetLabel(m_report_page, _("Graph width (px)")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    m_graph_width_spin = MetSpin(m_report_page, ID_GRAPH_WIDTH, 0, 10000, 400);
    reportGrid->Add(m_graph_width_spin, 0, wxALL, 2);
    auto* sections = new wxStaticBoxSizer(wxHORIZONTAL, m_report_page, _("Report Sections"));
    reportSizer->Add(sections, 1, wxEXPAND | wxALL, 2);
    // The list of sections starts empty and is a child of the static box, as are the three text
    // fields beside it.
    m_sections_list = new wxCheckListBox(sections->GetStaticBox(), ID_SECTIONS, wxDefaultPosition, wxDefaultSize, 0,
                                         nullptr, wxLB_SINGLE);
    sections->Add(m_sections_list, 0, wxEXPAND | wxALL, 2);
    auto* texts = new wxBoxSizer(wxVERTICAL);
    sections->Add(texts, 1, wxEXPAND | wxALL, 2);
    const char* labels[] = {"Text before section", "Text on the side of section", "Text after section"};
    // The three fields stand for before, beside and after the section, in the order of the labels.
    // Index 2 gets the id ID_BEFORE_TEXT + 2, so these three ids must be consecutive and in the
    // same order.
    for (size_t k = 0; k < 3; ++k)
    {
        m_section_labels[k] = MetLabel(sections->GetStaticBox(), wxGetTranslation(labels[k]));
        texts->Add(m_section_labels[k], 0, wxALL, 1);
        m_section_texts[k] = new wxTextCtrl(sections->GetStaticBox(), ID_BEFORE_TEXT + static_cast<int>(k),
                                            wxString(), wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE);
        texts->Add(m_section_texts[k], 1, wxEXPAND | wxALL, 1);
    }
    // Both panels are children of the notebook but are not added as pages, so the notebook does
    // not manage their visibility. Left shown, they would lie over the pages.
    m_report_view_panel->Hide();
    m_report_editor_panel->Hide();
    m_notebook->AddPage(m_report_page, _("Report"), false);
    column->Add(m_notebook, 1, wxEXPAND | wxALL, 5);

    auto* list = new wxBoxSizer(wxVERTICAL);
    pane->Add(list, 0, wxEXPAND | wxALL, 2);
    list->Add(MetLabel(m_settings_panel, _("Segments\nSelected")), 0, wxLEFT | wxRIGHT | wxTOP, 5);
    // Ticks and selection are separate in this list: several rows can be ticked while one is
    // selected. OnGraphClicked moves the selection and leaves the ticks as they are. The scroll
    // bar is always present, so the usable width does not change with the number of rows.
    m_row_list = new wxCheckListBox(m_settings_panel, ID_ROW_LIST, wxDefaultPosition, wxSize(ScaledPixels(100), -1),
                                    0, nullptr, wxLB_ALWAYS_SB | wxLB_SINGLE);
    list->Add(m_row_list, 1, wxALL, 2);
}
