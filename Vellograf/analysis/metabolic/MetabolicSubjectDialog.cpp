/*
 * Builds the widgets of a four-page set-up dialog and gives them starting values; the stored data
 * is filled in later by SetupDialog and read back by GetSettings. Both constructors run Init
 * first, and the full one goes on through Create to CreateControls, which makes the notebook, the
 * pages and the OK and Cancel buttons. The page builders share m_notebook as parent and leave
 * their controls in member pointers, which the filling and reading code uses without creating
 * anything itself. So SetupDialog may be called only after Create has succeeded.
 */
#include "analysis/metabolic/MetabolicSubjectDialog.h"

#include "shared/SetupDialogBase.h"
#include "shared/DialogScale.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/grid.h>
#include <wx/listbox.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

// The run-time class needs the default constructor below. The table routes the dialog's own four
// buttons; OK and Cancel are not in it, because wxDialog itself ends the modal loop for wxID_OK
// and wxID_CANCEL.
wxIMPLEMENT_DYNAMIC_CLASS(CMetabolicSubjectDialog, wxDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(CMetabolicSubjectDialog, wxDialog)
    EVT_BUTTON(CMetabolicSubjectDialog::ID_LOAD_SUBJECT, CMetabolicSubjectDialog::OnLoadSubjectClick)
    EVT_BUTTON(CMetabolicSubjectDialog::ID_GAS_CALIBRATION, CMetabolicSubjectDialog::OnHardwareGasCalibrationClick)
    EVT_BUTTON(CMetabolicSubjectDialog::ID_SET_PUMP_SPEED, CMetabolicSubjectDialog::OnSetPumpSpeedClick)
    EVT_BUTTON(CMetabolicSubjectDialog::ID_CALCULATE, CMetabolicSubjectDialog::OnCalculateClick)
wxEND_EVENT_TABLE()
// clang-format on

namespace
{
// Translates the two parts separately, so a word such as "Channel" needs one catalogue entry for
// all its rows. Untranslated, "Maximum" and "Heart Rate" give "Maximum Heart Rate".
wxString Joined(const char* first, const char* second)
{
    return wxGetTranslation(first) + wxS(" ") + wxGetTranslation(second);
}

wxStaticText* Label(wxWindow* parent, const wxString& text)
{
    return new wxStaticText(parent, wxID_STATIC, text, wxDefaultPosition, wxDefaultSize, 0);
}
// A sunken page of the notebook under its title, with a vertical sizer.
wxPanel* AddNotebookPage(wxNotebook* notebook, int id, const wxString& title, wxBoxSizer*& column)
{
    // The page must be a child of the notebook, or AddPage could not take it. The sizer handed
    // back through `column` belongs to the page after SetSizer, so callers add to it but never
    // delete it.
    auto* page = new wxPanel(notebook, id, wxDefaultPosition, wxDefaultSize, wxSUNKEN_BORDER | wxTAB_TRAVERSAL);
    notebook->AddPage(page, title);
    column = new wxBoxSizer(wxVERTICAL);
    page->SetSizer(column);
    return page;
}
// A right-aligned row label 120 pixels wide, wider where its text needs it.
wxStaticText* RowLabel(wxWindow* parent, const wxString& text)
{
    auto* label = new wxStaticText(parent, wxID_STATIC, text, wxDefaultPosition, wxDefaultSize, wxALIGN_RIGHT);
    // The heart rate and blood pressure rows are separate sizers, so this shared minimum width is
    // what lines up their first fields. The -1 leaves the height to the control.
    label->SetMinSize(wxSize(std::max(ScaledPixels(120), label->GetBestSize().GetWidth()), -1));
    return label;
}
} // namespace

// First half of two-step creation: no window and no controls exist until Create is called.
CMetabolicSubjectDialog::CMetabolicSubjectDialog()
{
    Init();
}

// The size is scaled here and not in Create, so a caller of the two-step form passes Create a size
// that is used as it stands.
CMetabolicSubjectDialog::CMetabolicSubjectDialog(wxWindow* parent, wxWindowID id, const wxString& caption,
                                                 const wxPoint& pos, const wxSize& size, long style)
{
    Init();
    Create(parent, id, caption, pos, ScaledDialogSize(size), style);
}

bool CMetabolicSubjectDialog::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                     const wxSize& size, long style)
{
    // Keeps command events of the controls from travelling on to the parent window, where a
    // handler could share one of these ids.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, caption, pos, size, style, wxS("dialog")))
        return false;
    // The controls are children of this dialog, so they can be made only once the window itself
    // exists.
    CreateControls();
    // SetSizeHints fits the dialog to its contents and makes that the smallest size the user can
    // drag it to. Centring comes afterwards because it depends on the final size.
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

// Runs before the window exists, so it may set plain members only and must not touch a control.
void CMetabolicSubjectDialog::Init()
{
    m_kind = 11;
    m_document = nullptr;
    m_notebook = nullptr;
    m_hardware_page = nullptr;
    m_channel_boxes.fill(nullptr);
}

wxString CMetabolicSubjectDialog::Caption()
{
    return _("Online Metabolic") + wxS(" ") + _("Setup Dialog");
}

void CMetabolicSubjectDialog::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    // The notebook has to exist before the four page builders, which all use it as parent. The
    // order of their calls is the order of the tabs.
    m_notebook = new wxNotebook(this, ID_NOTEBOOK, wxDefaultPosition, wxDefaultSize, wxBK_DEFAULT);
    top->Add(m_notebook, 1, wxGROW | wxALL, 5);
    CreateSubjectPage();
    CreateSettingsPage();
    CreateGraphsPage();
    CreateHardwarePage();

    // Realize puts the buttons into the platform's usual order, so it must follow the last
    // AddButton. Edit relies on wxID_OK to decide whether anything is written back.
    auto* buttons = new wxStdDialogButtonSizer;
    buttons->AddButton(new wxButton(this, wxID_OK, _("&OK")));
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel")));
    buttons->Realize();
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
}

void CMetabolicSubjectDialog::CreateSubjectPage()
{
    wxBoxSizer* column = nullptr;
    wxPanel* page = AddNotebookPage(m_notebook, ID_SUBJECT_PAGE, _("Subject"), column);
    // Two columns and as many rows as needed. Cells fill from left to right, so each row must add
    // two items.
    auto* grid = new wxFlexGridSizer(0, 2, 0, 0);
    column->Add(grid, 0, wxALL, 5);

    grid->Add(new wxButton(page, ID_LOAD_SUBJECT, _("Load Subject")), 0, wxALL, 5);
    // Fills the cell beside the button; without it the "Name" label would slip into the second
    // column and shift every later row.
    grid->AddSpacer(5);

    grid->Add(Label(page, _("Name")), 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_name = new wxTextCtrl(page, ID_NAME, wxString(), wxDefaultPosition, wxSize(ScaledPixels(200), -1));
    grid->Add(m_name, 0, wxGROW | wxALL, 5);

    grid->Add(Label(page, _("Protocol")), 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_protocol = new wxTextCtrl(page, ID_PROTOCOL, wxString());
    grid->Add(m_protocol, 0, wxGROW | wxALL, 5);

    grid->Add(Label(page, _("Age")), 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_age = new wxSpinCtrl(page, ID_AGE, wxS("0"), wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0, 1000, 0);
    grid->Add(m_age, 0, wxALL, 5);

    grid->Add(Label(page, _("Sex")), 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // The line number is what gets stored, 0 for male and 1 for female, so the order must not
    // change. The unit choices below work the same way, with 1 meaning inches or pounds.
    const wxString sexes[] = {_("Male"), _("Female")};
    m_sex = new wxChoice(page, ID_SEX, wxDefaultPosition, wxDefaultSize, 2, sexes);
    m_sex->SetSelection(0);
    grid->Add(m_sex, 0, wxALL, 5);

    const wxString heights[] = {_("Height (cm)"), _("Height (in)")};
    m_height_units = new wxChoice(page, ID_HEIGHT_UNITS, wxDefaultPosition, wxDefaultSize, 2, heights);
    m_height_units->SetSelection(0);
    grid->Add(m_height_units, 0, wxALIGN_RIGHT | wxALL, 5);
    m_height = new wxSpinCtrl(page, ID_HEIGHT, wxS("1"), wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 1, 1000, 1);
    grid->Add(m_height, 0, wxALL, 5);

    const wxString weights[] = {_("Weight (kg)"), _("Weight (lbs)")};
    m_weight_units = new wxChoice(page, ID_WEIGHT_UNITS, wxDefaultPosition, wxDefaultSize, 2, weights);
    m_weight_units->SetSelection(0);
    grid->Add(m_weight_units, 0, wxALIGN_RIGHT | wxALL, 5);
    m_weight = new wxSpinCtrl(page, ID_WEIGHT, wxS("1"), wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 1, 1000, 1);
    grid->Add(m_weight, 0, wxALL, 5);

    auto* hrRow = new wxBoxSizer(wxHORIZONTAL);
    column->Add(hrRow, 0, wxALL, 5);
    hrRow->Add(RowLabel(page, Joined("Maximum", "Heart Rate")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_max_hr = new wxSpinCtrl(page, ID_MAX_HR, wxS("0"), wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0, 1000, 0);
    hrRow->Add(m_max_hr, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // Shows the user the formula that the Calculate button applies through AcsmMaxHeartRate; the
    // two have to be changed together.
    hrRow->Add(Label(page, wxS("ACSM: 207 - 0.7*") + _("Age")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    hrRow->Add(new wxButton(page, ID_CALCULATE, _("Calculate")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    auto* bpRow = new wxBoxSizer(wxHORIZONTAL);
    column->Add(bpRow, 0, wxALL, 5);
    bpRow->Add(RowLabel(page, _("Blood Pressure")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_systolic = new wxSpinCtrl(page, ID_SYSTOLIC, wxS("0"), wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0, 500, 0);
    bpRow->Add(m_systolic, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    bpRow->Add(Label(page, wxS("/")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_diastolic =
        new wxSpinCtrl(page, ID_DIASTOLIC, wxS("0"), wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0, 500, 0);
    bpRow->Add(m_diastolic, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
}

void CMetabolicSubjectDialog::CreateSettingsPage()
{
    wxBoxSizer* column = nullptr;
    wxPanel* page = AddNotebookPage(m_notebook, ID_SETTINGS_PAGE, _("Settings"), column);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    column->Add(row, 0, wxGROW | wxALL, 0);

    auto* channels = new wxFlexGridSizer(0, 2, 0, 0);
    row->Add(channels, 0, wxALL, 5);
    // Ties each box index to its control id and its label. The order of the lines sets only the
    // order on the page, since the pointer is stored under `box`. All BOX_COUNT boxes must be
    // listed, because FillChannelBoxes uses every entry of m_channel_boxes without a null test.
    const struct
    {
        EChannelBox box;
        int id;
        const char* what;
    } boxes[] = {
        {BOX_CO2, ID_CO2_CHANNEL, "CO2"},
        {BOX_O2, ID_O2_CHANNEL, "O2"},
        {BOX_VOLUME, ID_VOLUME_CHANNEL, "Volume"},
        {BOX_HEART_RATE, ID_HR_CHANNEL, "Heart Rate"},
        {BOX_ENERGY, ID_ENERGY_CHANNEL, "Energy"},
        {BOX_RESP_RATE, ID_RESP_RATE_CHANNEL, "Respiratory Rate"},
        {BOX_CADENCE, ID_CADENCE_CHANNEL, "Cadence"},
        {BOX_SMO2, ID_SMO2_CHANNEL, "Muscle Oxygen"},
    };
    for (const auto& b : boxes)
    {
        channels->Add(Label(page, Joined(b.what, "Channel")), 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, 3);
        // Starts empty; FillChannelBoxes adds the titles with their channel numbers. Being
        // read-only, it lets the user pick a line but not type a channel that does not exist.
        m_channel_boxes[b.box] = new wxComboBox(page, b.id, wxString(), wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                                wxCB_READONLY);
        channels->Add(m_channel_boxes[b.box], 0, wxGROW | wxALL, 3);
    }
    channels->Add(Label(page, _("Control Equipment")), 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, 3);
    // The line number, 0 to 4, is stored in SLOT_EQUIPMENT, so new equipment belongs at the end.
    // The count 5 below and the upper limit 4 tested in SetupDialog must then grow with it.
    const wxString equipment[] = {_("None"), _("Trackmaster Treadmill"), _("Lode Ergometer"), _("Ant+ FEC Trainer"),
                                  _("Monark Ergometer")};
    m_equipment = new wxComboBox(page, ID_EQUIPMENT, equipment[0], wxDefaultPosition, wxDefaultSize, 5, equipment,
                                 wxCB_READONLY);
    m_equipment->SetSelection(0);
    channels->Add(m_equipment, 0, wxGROW | wxALL, 3);

    // Three cells a row: label, field and unit.
    auto* values = new wxFlexGridSizer(0, 3, 0, 0);
    row->Add(values, 0, wxALL, 5);
    values->Add(Label(page, _("Average")), 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, 3);
    // This value and the two gas concentrations below stand until SetupDialog finds a stored
    // parameter list of more than 18 entries.
    m_average = new wxSpinCtrl(page, ID_AVERAGE, wxS("20"), wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0,
                               10000, 20);
    SetFieldWidth(m_average, 65);
    values->Add(m_average, 0, wxALL, 3);
    values->Add(Label(page, _("seconds")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);

    values->Add(Label(page, _("O2 Conc. in Inhaled Air")), 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, 3);
    m_o2_inhaled = new CSpinDouble(page, ID_O2_INHALED, 20.9, 0.0, 100.0, 0.01);
    values->Add(m_o2_inhaled, 0, wxALL, 3);
    values->Add(Label(page, wxS("%")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    values->Add(Label(page, _("CO2 Conc. in Inhaled Air")), 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, 3);
    m_co2_inhaled = new CSpinDouble(page, ID_CO2_INHALED, 0.04, 0.0, 100.0, 0.01);
    values->Add(m_co2_inhaled, 0, wxALL, 3);
    values->Add(Label(page, wxS("%")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);

    auto* box = new wxStaticBoxSizer(wxVERTICAL, page, _("Calculations"));
    column->Add(box, 1, wxGROW | wxALL, 5);
    // Extended selection allows several results at once. The list is filled in result order, so a
    // line number is also the result index that GetSettings stores. Its parent is the static box,
    // as the toolkit wants for controls inside one.
    m_calculations = new wxListBox(box->GetStaticBox(), ID_CALCULATIONS, wxDefaultPosition, wxDefaultSize, 0,
                                   nullptr, wxLB_EXTENDED);
    box->Add(m_calculations, 1, wxGROW | wxALL, 3);
}

void CMetabolicSubjectDialog::CreateGraphsPage()
{
    wxBoxSizer* column = nullptr;
    wxPanel* page = AddNotebookPage(m_notebook, ID_GRAPHS_PAGE, _("Online Graphs"), column);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    column->Add(row, 0, wxALL, 3);
    row->Add(Label(page, _("Graph Size:")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    m_graph_size = new wxSpinCtrl(page, ID_GRAPH_SIZE, wxS("300"), wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS,
                                  100, 10000, 300);
    SetFieldWidth(m_graph_size, 100);
    row->Add(m_graph_size, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    row->Add(Label(page, _("px")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    row->AddSpacer(10);
    row->Add(Label(page, _("Test Duration")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    // Shown in minutes but kept in seconds: ReadGraphTable multiplies by 60, so 30 is stored as
    // 1800.
    m_test_duration = new wxSpinCtrl(page, ID_TEST_DURATION, wxS("30"), wxDefaultPosition, wxDefaultSize,
                                     wxSP_ARROW_KEYS, 5, 1000, 30);
    row->Add(m_test_duration, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    row->Add(Label(page, _("minutes")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);

    m_graph_table = new wxGrid(page, ID_GRAPH_TABLE, wxDefaultPosition,
                               wxSize(ScaledPixels(430), ScaledPixels(410)), wxSUNKEN_BORDER | wxHSCROLL | wxVSCROLL);
    // CreateGrid gives the grid its table and must run once before any row or cell call. The five
    // columns follow EGraphColumn; FillGraphTable later rebuilds both rows and columns.
    m_graph_table->CreateGrid(GRAPH_ROWS, 5);
    column->Add(m_graph_table, 1, wxGROW | wxALL, 3);
}

void CMetabolicSubjectDialog::CreateHardwarePage()
{
    wxBoxSizer* column = nullptr;
    wxPanel* page = AddNotebookPage(m_notebook, ID_HARDWARE_PAGE, _("Hardware"), column);
    // Remembered so that SetupDialog can find and remove this page when the recorder cannot take
    // its commands. The pointer is null from then on, which HasHardwarePage reports.
    m_hardware_page = page;

    auto* gas = new wxBoxSizer(wxHORIZONTAL);
    column->Add(gas, 0, wxALL, 5);
    gas->Add(Label(page, _("Cal Gas") + wxS(": ")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    gas->Add(Label(page, _("O2") + wxS(" =")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    // Free text, read by LeadingPercent when the calibration button is pressed. The starting texts
    // 12 and 5 equal the fallbacks used there for a field that holds no number.
    m_cal_gas_o2 = new wxTextCtrl(page, ID_CAL_GAS_O2, wxS("12"), wxDefaultPosition, wxSize(ScaledPixels(40), -1));
    SetFieldWidth(m_cal_gas_o2, 40);
    gas->Add(m_cal_gas_o2, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    gas->Add(Label(page, wxS("% ") + _("CO2") + wxS(" =")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    m_cal_gas_co2 = new wxTextCtrl(page, ID_CAL_GAS_CO2, wxS("5"), wxDefaultPosition, wxSize(ScaledPixels(40), -1));
    SetFieldWidth(m_cal_gas_co2, 40);
    gas->Add(m_cal_gas_co2, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    gas->Add(Label(page, wxS("%")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);

    column->Add(new wxButton(page, ID_GAS_CALIBRATION, _("Hardware Gas Calibration")), 0, wxALL, 8);

    auto* pump = new wxBoxSizer(wxHORIZONTAL);
    column->Add(pump, 0, wxALL, 5);
    pump->Add(new wxButton(page, ID_SET_PUMP_SPEED, _("Set Pump Speed")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    // The starting 1000 is replaced by the acquisition module's own pump speed when SetupDialog
    // keeps this page.
    m_pump_speed = new wxSpinCtrl(page, ID_PUMP_SPEED, wxS("1000"), wxDefaultPosition, wxDefaultSize,
                                  wxSP_ARROW_KEYS, 50, 5000, 1000);
    pump->Add(m_pump_speed, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    pump->Add(Label(page, _("Stroke length")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
}
