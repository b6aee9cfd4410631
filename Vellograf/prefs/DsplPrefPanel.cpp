/*
 * Builds a preferences page of display, data and file options and carries values between its
 * controls and a CDisplaySettings that the caller owns. The controls are made once by Create, then
 * SetSettings fills them and GetSettings reads them back, so both need a page that has been
 * created. Between those two calls the user's edits live only in the controls: a colour is the
 * background of its button, and a listed function is a selected row. The program's foreground
 * colour takes a separate path, through a program-wide getter and setter instead of the settings
 * object.
 */
#include "prefs/DsplPrefPanel.h"

#include "prefs/PrefControls.h"

#include "channels/DisplaySettings.h"
#include "computed/FunctionCatalogue.h"
#include "shared/AnalysisButtonNames.h"
#include "shared/AppResources.h"
#include "shared/DialogScale.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <cmath>

// wxWidgets can make this class by name through its default constructor; Create must then be
// called before the page is usable.
wxIMPLEMENT_DYNAMIC_CLASS(CDsplPrefPanel, wxPanel);

// All ten colour buttons share one handler, which tells them apart by ID. Buttons without an entry
// here, such as Import and Export, send their click on to the parent window, because command
// events propagate upwards.
wxBEGIN_EVENT_TABLE(CDsplPrefPanel, wxPanel)
    EVT_BUTTON(CDsplPrefPanel::ID_FOREGROUND_COLOUR, CDsplPrefPanel::OnColourButton)
    EVT_BUTTON(CDsplPrefPanel::ID_RAW_BAR_COLOUR, CDsplPrefPanel::OnColourButton)
    EVT_BUTTON(CDsplPrefPanel::ID_COMP_BAR_COLOUR, CDsplPrefPanel::OnColourButton)
    EVT_BUTTON(CDsplPrefPanel::ID_DAC_BAR_COLOUR, CDsplPrefPanel::OnColourButton)
    EVT_BUTTON(CDsplPrefPanel::ID_DIN_BAR_COLOUR, CDsplPrefPanel::OnColourButton)
    EVT_BUTTON(CDsplPrefPanel::ID_GRID_COLOUR, CDsplPrefPanel::OnColourButton)
    EVT_BUTTON(CDsplPrefPanel::ID_BACKGROUND_COLOUR, CDsplPrefPanel::OnColourButton)
    EVT_BUTTON(CDsplPrefPanel::ID_CURSOR_COLOUR, CDsplPrefPanel::OnColourButton)
    EVT_BUTTON(CDsplPrefPanel::ID_BLOCK_SEPARATOR_COLOUR, CDsplPrefPanel::OnColourButton)
    EVT_BUTTON(CDsplPrefPanel::ID_MARK_COLOUR, CDsplPrefPanel::OnColourButton)
wxEND_EVENT_TABLE()

namespace
{
// Positions in the port list. The first two entries are made in CreateControls; the third exists
// only while ShowPort is showing a port that is neither zero nor the default.
constexpr int PORT_NONE = 0;
constexpr int PORT_DEFAULT = 1;
constexpr int PORT_OTHER = 2;
// Must match the number of names put in the separator list. SetSettings uses it as an exclusive
// limit, so index 4 (Colon) is accepted and 5 is not.
constexpr int DATA_SEPARATOR_CHOICES = 5;

// Two columns and as many rows as needed, filled left to right. Each label must therefore be
// followed at once by exactly one control, or all later pairs shift by a cell. The caller has to
// add the grid to another sizer, which then owns it.
wxSizer* LabelGrid()
{
    auto* grid = new wxFlexGridSizer(0, 2, 2, 6);
    // Columns count from zero, so the spare width goes to the controls and not to the labels.
    grid->AddGrowableCol(1);
    return grid;
}

void AddLabel(wxWindow* parent, wxSizer* grid, const wxString& label)
{
    grid->Add(new wxStaticText(parent, wxID_STATIC, label), 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, 1);
}

// A spin control's width for its text; GTK draws its two buttons beside the text
// and needs room for them, or the second is cut off.
wxSize SpinSize(int width)
{
#ifdef __WXGTK__
    constexpr int BUTTONS = 60;
#else
    constexpr int BUTTONS = 0;
#endif
    // The sum is scaled once: a width of 75 asks for 135 unscaled pixels on GTK and 75 elsewhere.
    // The -1 leaves the height to the control's default.
    return wxSize(ScaledPixels(width + BUTTONS), -1);
}
}   // namespace

CDsplPrefPanel::CDsplPrefPanel()
{
    Init();
}

CDsplPrefPanel::CDsplPrefPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    Init();
    Create(parent, id, pos, size, style);
}

// Second step of construction; Init must already have run. It returns false without making any
// controls if the window itself cannot be created.
bool CDsplPrefPanel::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    if (!wxPanel::Create(parent, id, pos, size, style, wxT("panel")))
        return false;
    CreateControls();
    if (GetSizer())
    {
        // Fit sizes the panel to its contents now, and SetSizeHints keeps it from being made
        // smaller later. Both need the sizer that CreateControls sets, so they come after it.
        GetSizer()->Fit(this);
        GetSizer()->SetSizeHints(this);
    }
    Centre();
    return true;
}

// Gives the members known values and creates no windows. It must run before Create: run
// afterwards, it would drop the pointers to controls that still exist as children of the page.
void CDsplPrefPanel::Init()
{
    m_foreground_button = m_raw_bar_button = m_comp_bar_button = m_dac_bar_button = m_din_bar_button = nullptr;
    m_grid_button = m_background_button = m_cursor_button = m_block_separator_button = m_mark_button = nullptr;
    m_minor_divisions = m_minor_time_divisions = m_graph_line_width = m_cursor_width = nullptr;
    m_cursor_click_width = m_block_separator_width = m_mark_width = m_data_precision = nullptr;
    m_max_display_points = m_max_online_points = nullptr;
    m_analysis_button = m_metabolic_type = m_server_port = nullptr;
    m_data_separator = nullptr;
    m_function_list = nullptr;
    m_other_port = 0;
}

// The button has no text because its background colour is the value: SetSettings paints it and
// GetSettings reads it back. A new colour button also needs an event table entry for its ID, or a
// click does nothing here.
wxButton* CDsplPrefPanel::AddColourButton(wxWindow* parent, wxSizer* grid, const wxString& label, int id)
{
    AddLabel(parent, grid, label);
    auto* button = new wxButton(parent, id, wxEmptyString, wxDefaultPosition,
                                wxSize(ScaledPixels(45), ScaledPixels(17)), wxBORDER_SIMPLE);
    grid->Add(button, 0, wxALIGN_CENTER_VERTICAL | wxALL, 1);
    return button;
}

// The start value is passed both as text and as number, so the two agree from the beginning; it
// should lie within low to high. The width is unscaled, as SpinSize does the scaling.
wxSpinCtrl* CDsplPrefPanel::AddSpin(wxWindow* parent, wxSizer* grid, const wxString& label, int id, int low,
                                    int high, int value, int width)
{
    AddLabel(parent, grid, label);
    auto* spin = new wxSpinCtrl(parent, id, wxString::Format(wxT("%d"), value), wxDefaultPosition,
                                SpinSize(width), wxSP_ARROW_KEYS, low, high, value);
    grid->Add(spin, 0, wxALIGN_CENTER_VERTICAL | wxALL, 1);
    return spin;
}

wxChoice* CDsplPrefPanel::AddChoice(wxWindow* parent, wxSizer* grid, const wxString& label, int id,
                                    std::initializer_list<const char*> items)
{
    // The list's array lives until the call ends, which is long enough because the other overload
    // copies the texts into its own array.
    return AddChoice(parent, grid, label, id, std::span(items.begin(), items.size()));
}

// The order of the items matters, since the settings hold the position of the chosen entry and not
// its text. There must be at least one item, because the first is selected straight away.
wxChoice* CDsplPrefPanel::AddChoice(wxWindow* parent, wxSizer* grid, const wxString& label, int id,
                                    std::span<const char* const> items)
{
    AddLabel(parent, grid, label);
    wxArrayString texts;
    for (const char* item : items)
        texts.Add(wxGetTranslation(item));
    auto* choice = new wxChoice(parent, id, wxDefaultPosition, wxDefaultSize, texts);
    choice->SetSelection(0);
    grid->Add(choice, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    return choice;
}

void CDsplPrefPanel::CreateControls()
{
    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    SetSizer(columns);

    // ---- left column: import and export, display
    auto* left = new wxBoxSizer(wxVERTICAL);
    columns->Add(left, 1, wxEXPAND | wxALL, 5);

    auto* files = new wxBoxSizer(wxHORIZONTAL);
    files->Add(new wxButton(this, ID_IMPORT, _("Import")), 0, wxALL, 3);
    files->Add(new wxButton(this, ID_EXPORT, _("Export")), 0, wxALL, 3);
    left->Add(files, 0, wxALIGN_LEFT | wxALL, 2);

    auto* display_box = new wxStaticBoxSizer(wxVERTICAL, this, _("Display"));
    // The group's controls are children of the static box, not of the panel, so finding one by ID
    // from the panel takes a search through all descendants.
    wxWindow* display = display_box->GetStaticBox();
    wxSizer* grid = LabelGrid();
    display_box->Add(grid, 0, wxEXPAND | wxALL, 3);
    left->Add(display_box, 0, wxEXPAND | wxALL, 3);

    m_foreground_button = AddColourButton(display, grid, _("ForeGround Color"), ID_FOREGROUND_COLOUR);
    m_raw_bar_button = AddColourButton(display, grid, _("Raw Data Channel Bar Color"), ID_RAW_BAR_COLOUR);
    m_comp_bar_button = AddColourButton(display, grid, _("Computed Channel Bar Color"), ID_COMP_BAR_COLOUR);
    m_dac_bar_button = AddColourButton(display, grid, _("Stimulator Output Channel Bar Color"), ID_DAC_BAR_COLOUR);
    m_din_bar_button = AddColourButton(display, grid, _("Digital Input Channel Bar Color"), ID_DIN_BAR_COLOUR);
    // The numbers are lowest, highest, start value and unscaled width: here 2 to 5, starting at 2,
    // 75 wide.
    m_minor_divisions = AddSpin(display, grid, _("Number of Minor Divisions"), ID_MINOR_DIVISIONS, 2, 5, 2, 75);
    m_minor_time_divisions =
        AddSpin(display, grid, _("Number of Minor TimeDivisions"), ID_MINOR_TIME_DIVISIONS, 0, 100, 0, 75);
    m_grid_button = AddColourButton(display, grid, _("Grid Color"), ID_GRID_COLOUR);
    // Start colours like this one show only until SetSettings paints the buttons from the
    // settings.
    m_grid_button->SetBackgroundColour(*wxBLACK);
    m_background_button = AddColourButton(display, grid, _("Graph Background Color"), ID_BACKGROUND_COLOUR);
    m_background_button->SetBackgroundColour(wxColour(255, 255, 255));
    m_graph_line_width = AddSpin(display, grid, _("Graph Line Width"), ID_GRAPH_LINE_WIDTH, 1, 10, 1, 75);
    m_cursor_button = AddColourButton(display, grid, _("Cursors Color"), ID_CURSOR_COLOUR);
    m_cursor_button->SetBackgroundColour(wxColour(0, 0, 255));
    m_cursor_width = AddSpin(display, grid, _("Cursors Width"), ID_CURSOR_WIDTH, 1, 10, 1, 75);
    m_cursor_click_width =
        AddSpin(display, grid, _("Cursors Mouse Click Width"), ID_CURSOR_CLICK_WIDTH, 1, 100, 1, 75);
    m_block_separator_button =
        AddColourButton(display, grid, _("Block Separator Color"), ID_BLOCK_SEPARATOR_COLOUR);
    m_block_separator_button->SetBackgroundColour(wxColour(0, 0, 0));
    m_block_separator_width =
        AddSpin(display, grid, _("Block Separator Width"), ID_BLOCK_SEPARATOR_WIDTH, 1, 10, 5, 75);
    m_mark_button = AddColourButton(display, grid, _("Mark Line Color"), ID_MARK_COLOUR);
    m_mark_button->SetBackgroundColour(wxColour(0, 0, 0));
    m_mark_width = AddSpin(display, grid, _("Mark Line Width"), ID_MARK_WIDTH, 1, 10, 1, 75);

    // ---- right column: the channel menu's functions, data and file options (beside the
    // long display group, so that the page fits the dialog's first size)
    auto* right = new wxBoxSizer(wxVERTICAL);
    columns->Add(right, 1, wxEXPAND | wxALL, 5);

    auto* functions_box = new wxStaticBoxSizer(wxVERTICAL, this, _("MainWindow Functions"));
    wxWindow* functions = functions_box->GetStaticBox();
    functions_box->Add(new wxStaticText(functions, wxID_STATIC, _("Functions in the Channel Menu")), 0,
                       wxALIGN_CENTER_HORIZONTAL | wxALL, 3);
    // Extended mode lets several rows be selected at once, as each row stands for its own bit in
    // the settings. The list must stay unsorted, because GetSettings works out the function number
    // from the row.
    m_function_list = new wxListBox(functions, ID_FUNCTION_LIST, wxDefaultPosition, wxSize(-1, 450), 0, nullptr,
                                    wxLB_EXTENDED);
    // It gives up height to the groups below it when the page is short.
    m_function_list->SetMinSize(wxSize(-1, 120));
    functions_box->Add(m_function_list, 1, wxEXPAND | wxALL, 3);
    right->Add(functions_box, 1, wxEXPAND | wxALL, 3);

    auto* data_box = new wxStaticBoxSizer(wxVERTICAL, this, _("Data"));
    wxWindow* data = data_box->GetStaticBox();
    wxSizer* data_grid = LabelGrid();
    data_box->Add(data_grid, 0, wxEXPAND | wxALL, 3);
    right->Add(data_box, 0, wxEXPAND | wxALL, 3);

    m_data_precision = AddSpin(data, data_grid, _("Data display precision"), ID_DATA_PRECISION, 1, 10, 3, 75);

    wxArrayString separators;
    // The position in this list is the value stored as the data separator, so reordering the names
    // would change the meaning of settings already stored. With this order 0 is Spaces and 2 is
    // Comma.
    for (const char* name : {"Spaces", "Tab", "Comma", "Semicolon", "Colon"})
        separators.Add(wxGetTranslation(name));
    AddLabel(data, data_grid, _("Data Separator"));
    m_data_separator = new wxComboBox(data, ID_DATA_SEPARATOR, separators[0], wxDefaultPosition, wxDefaultSize,
                                      separators, wxCB_READONLY);
    m_data_separator->SetSelection(0);
    data_grid->Add(m_data_separator, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);

    // Makes a spin control for large whole numbers: lowest 1000, start value 100000, step 10000,
    // so one click up gives 110000. The value is a double shown without decimals, which
    // GetSettings turns into an integer.
    auto large_spin = [&](const wxString& label, int id, double high) {
        AddLabel(data, data_grid, label);
        auto* spin = new wxSpinCtrlDouble(data, id, wxEmptyString, wxDefaultPosition, SpinSize(100),
                                          wxSP_ARROW_KEYS, 1000, high, 100000, 10000);
        spin->SetDigits(0);
        data_grid->Add(spin, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
        return spin;
    };
    m_max_display_points = large_spin(_("Maximum display points"), ID_MAX_DISPLAY_POINTS, MAX_DISPLAY_POINTS);
    m_max_online_points = large_spin(_("Maximum Online points"), ID_MAX_ONLINE_POINTS, 10000000);

    auto* file_box = new wxStaticBoxSizer(wxVERTICAL, this, _("File Options"));
    wxWindow* file_options = file_box->GetStaticBox();
    wxSizer* file_grid = LabelGrid();
    file_box->Add(file_grid, 0, wxEXPAND | wxALL, 3);
    right->Add(file_box, 0, wxEXPAND | wxALL, 3);

    // The span takes only the first ANALYSIS_BUTTON_OFFERED names of the table, so names after
    // those are not listed.
    m_analysis_button = AddChoice(file_options, file_grid, _("Advanced Analysis Button"), ID_ANALYSIS_BUTTON,
                                  std::span(ANALYSIS_BUTTON_NAMES, ANALYSIS_BUTTON_OFFERED));
    m_metabolic_type = AddChoice(file_options, file_grid, _("Metabolic Analysis Type"), ID_METABOLIC_TYPE,
                                 {"Mixing Chamber", "Breath By Breath"});
    // "3000" is a number, not a text to translate.
    m_server_port = AddChoice(file_options, file_grid, _("Experiment Server Port"), ID_SERVER_PORT, {"None"});
    // Has to be the second entry, at index PORT_DEFAULT, which ShowPort and SelectedPort rely on.
    m_server_port->Append(wxT("3000"));
}

// Pairs each button with the settings member it edits, so that loading and saving go through the
// same table and cannot drift apart. Call it only after the controls exist, since it copies the
// button pointers. The array size must follow the number of rows: too few rows would leave an
// empty entry at the end. The foreground button is absent because its colour is not kept in the
// settings.
std::array<CDsplPrefPanel::SColourField, 9> CDsplPrefPanel::ColourFields() const
{
    return {{
        {m_raw_bar_button, &CDisplaySettings::m_raw_ch_bar},
        {m_comp_bar_button, &CDisplaySettings::m_comp_ch_bar},
        {m_dac_bar_button, &CDisplaySettings::m_dac_ch_bar},
        {m_din_bar_button, &CDisplaySettings::m_din_ch_bar},
        {m_grid_button, &CDisplaySettings::m_grid_colour},
        {m_background_button, &CDisplaySettings::m_graph_background},
        {m_cursor_button, &CDisplaySettings::m_cursor_colour},
        {m_block_separator_button, &CDisplaySettings::m_block_separator_colour},
        {m_mark_button, &CDisplaySettings::m_mark_cursor_colour},
    }};
}

// Returns the catalogue entry unchanged when the function has no names counted; otherwise it cuts
// the entry at the first semicolon or comma. An entry "A;B,C" would then be listed as "A", and one
// with neither mark stays whole.
wxString CDsplPrefPanel::FunctionListName(int function)
{
    const wxString entry = CFunctionCatalogue::GetEntry(function);
    if (CFunctionCatalogue::GetNameCount(function) == 0)
        return entry;
    const size_t end = entry.find_first_of(wxT(";,"));
    return end == wxString::npos ? entry : entry.Left(end);
}

// Overwrites whatever the controls show, including edits not yet read by GetSettings. The settings
// are only read and no reference to them is kept. The result is always 0.
int CDsplPrefPanel::SetSettings(const CDisplaySettings& settings)
{
    m_foreground_button->SetBackgroundColour(GetProgramForegroundColour());
    for (const auto& [button, colour] : ColourFields())
        button->SetBackgroundColour(settings.*colour);

    m_cursor_width->SetValue(settings.m_cursor_width);
    m_cursor_click_width->SetValue(settings.m_cursor_click_width);
    m_block_separator_width->SetValue(settings.m_block_separator_width);
    m_mark_width->SetValue(settings.m_mark_line_width);
    m_minor_divisions->SetValue(settings.m_minor_divisions);
    m_minor_time_divisions->SetValue(settings.m_minor_time_divisions);
    m_data_precision->SetValue(settings.m_data_precision);
    // An index outside the list would be invalid for the control, so the selection is then left as
    // it is.
    if (settings.m_data_separator >= 0 && settings.m_data_separator < DATA_SEPARATOR_CHOICES)
        m_data_separator->SetSelection(settings.m_data_separator);
    m_max_display_points->SetValue(settings.m_max_display_length);
    m_max_online_points->SetValue(settings.m_max_online_display_length);
    m_graph_line_width->SetValue(settings.m_graph_line_width);
    SelectIfListed(m_analysis_button, settings.m_analysis_button);
    SelectIfListed(m_metabolic_type, settings.m_metabolic_analysis_type);
    ShowPort(settings.m_socket_server_port);

    // Emptied first so that a second call does not list the functions twice.
    m_function_list->Clear();
    for (int n = 1; n <= LISTED_FUNCTIONS; ++n)
    {
        const int entry = m_function_list->Append(FunctionListName(n));
        // Function n has bit n and row n - 1, since numbering starts at 1. Function 3, for
        // example, is tested with bit 3 (mask 8) and stands in row 2. In this list SetSelection
        // adds to the rows already selected.
        if ((settings.m_visible_functions >> n) & 1u)
            m_function_list->SetSelection(entry);
    }
    // Selecting scrolls to the last selected entry; the list starts at its top.
    if (m_function_list->GetCount() > 0)
        m_function_list->SetFirstItem(0);
    Layout();
    Refresh();
    return 0;
}

// Writes the controls into the caller's settings and leaves members without a control here
// untouched. The foreground colour is the exception: it takes effect for the program during this
// call, not through the settings. The result is always 0.
int CDsplPrefPanel::GetSettings(CDisplaySettings& settings)
{
    SetProgramForegroundColour(GetShownForeground());
    for (const auto& [button, colour] : ColourFields())
        settings.*colour = button->GetBackgroundColour();

    settings.m_block_separator_width = m_block_separator_width->GetValue();
    settings.m_mark_line_width = m_mark_width->GetValue();
    settings.m_cursor_width = m_cursor_width->GetValue();
    settings.m_cursor_click_width = m_cursor_click_width->GetValue();
    settings.m_minor_divisions = m_minor_divisions->GetValue();
    settings.m_minor_time_divisions = m_minor_time_divisions->GetValue();
    settings.m_graph_line_width = m_graph_line_width->GetValue();
    settings.m_data_precision = m_data_precision->GetValue();
    // The control yields a double, while the setting is a 32-bit integer; any fraction is dropped,
    // not rounded.
    settings.m_max_display_length = static_cast<int32_t>(std::trunc(m_max_display_points->GetValue()));
    settings.m_max_online_display_length = static_cast<int32_t>(std::trunc(m_max_online_points->GetValue()));
    settings.m_analysis_button = SelectionOr(m_analysis_button, settings.m_analysis_button);
    settings.m_metabolic_analysis_type = SelectionOr(m_metabolic_type, settings.m_metabolic_analysis_type);
    settings.m_socket_server_port = SelectedPort();
    settings.m_data_separator = m_data_separator->GetSelection();

    // The second condition covers a list that has not been filled: with no rows the loop does
    // nothing and the stored bits survive.
    for (int i = 0; i < LISTED_FUNCTIONS && i < static_cast<int>(m_function_list->GetCount()); ++i)
    {
        // Row 0 is function 1, so its mask is 2. Only bits of listed functions are set or cleared;
        // bit 0 and the bits above the last listed function keep their values.
        const uint32_t bit = 1u << (i + 1);
        if (m_function_list->IsSelected(i))
            settings.m_visible_functions |= bit;
        else
            settings.m_visible_functions &= ~bit;
    }
    return 0;
}

// Changes only the button; the program's colour follows when GetSettings runs.
void CDsplPrefPanel::ShowForeground(const wxColour& colour)
{
    m_foreground_button->SetBackgroundColour(colour);
    m_foreground_button->Refresh();
}

wxColour CDsplPrefPanel::GetShownForeground() const
{
    return m_foreground_button->GetBackgroundColour();
}

// Only none and 3000 are offered; a port set elsewhere is shown as it is so that
// OK does not switch the server off.
void CDsplPrefPanel::ShowPort(int32_t port)
{
    // Removes the extra entry left by an earlier call, so there is at most one and it always lands
    // at PORT_OTHER. After showing port 4000 and then port 0, the list is back to its two fixed
    // entries.
    while (m_server_port->GetCount() > PORT_OTHER)
        m_server_port->Delete(PORT_OTHER);
    m_other_port = 0;
    if (port == 0)
        m_server_port->SetSelection(PORT_NONE);
    else if (port == CDisplaySettings::SOCKET_SERVER_DEFAULT_PORT)
        m_server_port->SetSelection(PORT_DEFAULT);
    else
    {
        // Kept as a number so that SelectedPort need not parse the entry's text. Append returns
        // the new position, here 2, which is selected at once.
        m_other_port = port;
        m_server_port->SetSelection(m_server_port->Append(wxString::Format(wxT("%d"), port)));
    }
}

// The inverse of ShowPort. The default branch covers both the "None" entry and an empty selection,
// and 0 stands for no port.
int32_t CDsplPrefPanel::SelectedPort() const
{
    switch (m_server_port->GetSelection())
    {
    case PORT_DEFAULT: return CDisplaySettings::SOCKET_SERVER_DEFAULT_PORT;
    case PORT_OTHER: return m_other_port;
    default: return 0;
    }
}

void CDsplPrefPanel::OnColourButton(wxCommandEvent& event)
{
    // The search goes through the static boxes down to the button, so the ID must be unique within
    // the page. The cast gives null if the window found is not a button, or if none is found.
    auto* button = dynamic_cast<wxButton*>(FindWindow(event.GetId()));
    if (!button)
        return;
    // The dialog is given the colour now shown. The result stays on the button until GetSettings
    // copies it, so the settings do not change here.
    button->SetBackgroundColour(AppResources::ChooseColour(this, button->GetBackgroundColour()));
    button->Refresh();
}
