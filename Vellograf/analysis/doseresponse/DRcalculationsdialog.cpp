// The dose-response window: construction, the settings pages, the
// concentrations table, binding to the record, and "Calculate".
#include "analysis/doseresponse/DRcalculationsdialog.h"

#include "analysis/AnalysisDialogRegistry.h"
#include "shared/ResultsSheet.h"
#include "channels/Mark.h"
#include "charts/AxisPanel.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "foundation/CFormat.h"
#include "shared/AppResources.h"
#include "shared/DialogScale.h"

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/grid.h>
#include <wx/listbox.h>
#include <wx/notebook.h>
#include <wx/radiobox.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/splitter.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace
{
// The colour of a concentration whose own was never chosen or cannot be read, and of the empty
// entry row.
const wxColour CONCENTRATION_BLUE(0, 0, 255);

wxStaticText* DRLabel(wxWindow* parent, const wxString& text)
{
    return new wxStaticText(parent, wxID_STATIC, text);
}

// A stored value as a choice item, within the items.
int DRItemOf(double value, int count)
{
    // With five items 7.0 becomes 4, 2.9 becomes 2 and -1.0 becomes 0. A value that is not finite
    // is caught first, since converting it to int would be undefined.
    return std::isfinite(value) ? static_cast<int>(std::clamp(std::trunc(value), 0.0, double(count - 1))) : 0;
}

// Holds a stored value to the range the control was created with. Infinity and not-a-number become
// 0 rather than a limit, which works because each range set up in CreateControls contains 0.
double DRRealOf(const wxSpinCtrlDouble* spin, double value)
{
    return std::isfinite(value) ? std::clamp(value, spin->GetMin(), spin->GetMax()) : 0.0;
}

// A cell's text as a number in the C locale; false when it is not one.
bool DRNumber(const wxString& text, double& value)
{
    // The whole trimmed text has to be a number with a decimal point: " 1.5 " passes, "1.5 uM" and
    // an empty cell do not. Texts that read as infinite or not-a-number are refused as well,
    // though value may have been overwritten by then.
    wxString t = text;
    t.Trim(true).Trim(false);
    return !t.empty() && t.ToCDouble(&value) && std::isfinite(value);
}

wxString DRG(double value)
{
    // Always a decimal point, whatever the user's locale, because SaveParameterData reads the same
    // cell back through DRNumber. Six significant digits are kept, so 0.00000125 shows as
    // 1.25e-06.
    return FormatCLocale("%g", value);
}

// The Identifying Label editor: a drop-down of the known texts that takes typed
// text too, and keeps the key that opened it as the text's first letter.
class CDRLabelEditor : public wxGridCellChoiceEditor
{
public:
    explicit CDRLabelEditor(const wxArrayString& choices) : wxGridCellChoiceEditor(choices, true) {}
    CDRLabelEditor(const CDRLabelEditor&) = default;
    // The grid asks for copies of an editor and owns them, so each copy has to be a full object of
    // this class or the key handling below would be lost.
    wxGridCellEditor* Clone() const override { return new CDRLabelEditor(*this); }
    void StartingKey(wxKeyEvent& event) override
    {
        const wxChar key = event.GetUnicodeKey();
        // Keys without a printable character, such as function keys, and a key that comes before
        // the combo box exists are left to the default handling.
        if (key == WXK_NONE || key < WXK_SPACE || !Combo())
        {
            event.Skip();
            return;
        }
        // Replaces the old cell text by the typed letter and puts the caret behind it, so that the
        // next letters continue the word.
        Combo()->SetValue(wxString(key));
        Combo()->SetInsertionPointEnd();
    }
};

wxColour DRColour(const wxString& text, const wxColour& otherwise)
{
    wxColour c;
    // The parse result decides: text that names no colour, an empty one included, gives the
    // caller's fallback.
    return c.Set(text) ? c : otherwise;
}
} // namespace

// Ties the class to its analysis kind. UpdateDialogWithData passes the same constant to the base,
// so the window that is registered and the record that is loaded belong together.
void RegisterDRcalculationsdialog(CAnalysisDialogRegistry& registry)
{
    registry.Register<CDRcalculationsdialog>(CDRcalculationsdialog::ANALYSIS_KIND);
}

wxIMPLEMENT_DYNAMIC_CLASS(CDRcalculationsdialog, CCalculationsDialogBase);

// Events without an entry here are looked up in the base class's table next, so only what is
// special to this window is listed.
wxBEGIN_EVENT_TABLE(CDRcalculationsdialog, CCalculationsDialogBase)
    EVT_BUTTON(ID_CALCULATE_PARAMETERS, CDRcalculationsdialog::OnCalculateParameters)
    EVT_BUTTON(ID_CALCULATE, CDRcalculationsdialog::OnCalculate)
    EVT_GRID_CMD_CELL_CHANGED(ID_CONCENTRATION_TABLE, CDRcalculationsdialog::OnConcentrationCellChanged)
    EVT_GRID_CMD_CELL_LEFT_DCLICK(ID_CONCENTRATION_TABLE, CDRcalculationsdialog::OnConcentrationCellDClick)
    EVT_RADIOBOX(ID_STUDY_TYPE, CDRcalculationsdialog::OnStudyTypeChanged)
    EVT_COMBOBOX(ID_FIND_MODE, CDRcalculationsdialog::OnFindModeChanged)
    EVT_CHOICE(ID_BASELINE_MODE, CDRcalculationsdialog::OnBaselineModeChanged)
    EVT_LISTBOX(ID_CONCENTRATION_LIST, CDRcalculationsdialog::OnConcentrationSelected)
    EVT_LISTBOX(ID_SELECTION_LIST, CDRcalculationsdialog::OnSelectionChosen)
    EVT_MENU(ID_VIEW_DOSE_RESPONSE, CDRcalculationsdialog::OnViewDoseResponseGraph)
    EVT_MENU(ID_VIEW_SCHILD, CDRcalculationsdialog::OnViewSchildPlot)
wxEND_EVENT_TABLE()

CDRcalculationsdialog::CDRcalculationsdialog()
{
    InitDR();
}

CDRcalculationsdialog::CDRcalculationsdialog(wxWindow* parent, wxWindowID id, const wxString& caption,
                                             const wxPoint& pos, const wxSize& size, long style)
{
    // The tables, names and default colours have to be in place before Create builds the window.
    // The default constructor does the same and leaves Create to its caller.
    InitDR();
    Create(parent, id, caption, pos, size, style);
}

CDRcalculationsdialog::~CDRcalculationsdialog() = default;

// Sets what the base needs to know about this analysis, without touching a control, since no
// window exists yet.
void CDRcalculationsdialog::InitDR()
{
    SetParameterTables(DOSE_RESPONSE_PARAMETER_COUNT, DoseResponseShortNames(), DoseResponseTitles(),
                       DoseResponseDecimals());
    m_units.clear();
    m_help_page = &DoseResponseHelpPage();
    SetAnalysisNames(_("Dose Response"));
    m_show_data_panel = false;
    m_time_format = 0;
    // The first value is a concentration.
    m_time_parameter = -1;
    m_parameter_one_is_value = true; // "Conc."
    m_graph_mode = 0;
    m_concentration_count = 0;
    // Axis limits for the time before the first calculation. FillSelectionList replaces all four
    // with the range of the listed doses and the selection duration.
    m_x_max = 10000000.0;
    m_x_min = 0.0;
    m_y_max = 10000000.0;
    m_y_min = 0.0;
    // Two entries are needed: LoadParameterData keeps these as fallbacks for unreadable colours,
    // and SaveParameterData writes both out.
    m_series_colours = {*wxBLACK, wxColour(255, 0, 0)};
}

bool CDRcalculationsdialog::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                   const wxSize& size, long style)
{
    // Set before the window is created. It keeps command events of the controls from travelling on
    // to the parent window.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_BLOCK_EVENTS);
    CCalculationsDialogBase::Create(parent, id, caption, pos, ScaledDialogSize(size), style);
    GetSizer()->SetSizeHints(this);
    MaximizeOnDisplay();
    // The axis panels and the splitter are used only after the base's Create, which has to have
    // made them.
    m_x_axis_panel->EnableScaleMenu(true);
    m_y_axis_panel->EnableScaleMenu(true);
    // Halves the width the splitter has at this moment: 800 pixels put the sash at 400.
    m_settings_splitter->SetSashPosition(m_settings_splitter->GetClientSize().x / 2);
    return true;
}

// ---- settings pane

void CDRcalculationsdialog::CreateControls()
{
    auto* pane = new wxBoxSizer(wxVERTICAL);
    m_settings_panel->SetSizer(pane);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    pane->Add(top, 1, wxEXPAND, 0);
    auto* column = new wxBoxSizer(wxVERTICAL);
    top->Add(column, 1, wxEXPAND | wxALL, 2);
    m_notebook = new wxNotebook(m_settings_panel, ID_NOTEBOOK);
    column->Add(m_notebook, 1, wxEXPAND | wxALL, 3);
    auto* calculateRow = new wxBoxSizer(wxHORIZONTAL);
    column->Add(calculateRow, 0, wxEXPAND, 0);
    calculateRow->Add(new wxButton(m_settings_panel, ID_CALCULATE, _("Calculate")), 0,
                      wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_status_text = new wxStaticText(m_settings_panel, ID_STATUS, _("Status"));
    calculateRow->Add(m_status_text, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    auto* concentrations = new wxBoxSizer(wxVERTICAL);
    top->Add(concentrations, 0, wxEXPAND | wxALL, 2);
    concentrations->Add(DRLabel(m_settings_panel, _("Concentration")), 0, wxALL, 3);
    // Stays empty until SaveParameterData fills it with one item per counted concentration
    // followed by "All". FillSelectionList relies on that order.
    m_row_list = new wxCheckListBox(m_settings_panel, ID_CONCENTRATION_LIST, wxDefaultPosition,
                                    wxSize(ScaledPixels(100), -1), wxArrayString(), wxLB_SINGLE);
    concentrations->Add(m_row_list, 1, wxEXPAND, 0);
    auto* selection = new wxBoxSizer(wxVERTICAL);
    top->Add(selection, 0, wxEXPAND | wxALL, 2);
    selection->Add(DRLabel(m_settings_panel, _("Selection")), 0, wxALL, 3);
    m_selection_list = new wxCheckListBox(m_settings_panel, ID_SELECTION_LIST, wxDefaultPosition,
                                          wxSize(ScaledPixels(50), -1), wxArrayString(), wxLB_SINGLE);
    selection->Add(m_selection_list, 1, wxEXPAND, 0);
    const int at = wxALIGN_CENTER_VERTICAL | wxALL;

    // Channels
    auto* channels = new wxPanel(m_notebook, ID_CHANNELS_PAGE);
    auto* channelsSizer = new wxBoxSizer(wxVERTICAL);
    channels->SetSizer(channelsSizer);
    channelsSizer->Add(DRLabel(channels, _("Channels Used")), 0, wxALL, 3);
    m_channel_list = new wxListBox(channels, ID_CHANNEL_LIST, wxDefaultPosition, wxDefaultSize, wxArrayString(),
                                   wxLB_EXTENDED);
    channelsSizer->Add(m_channel_list, 1, wxEXPAND | wxALL, 3);
    m_notebook->AddPage(channels, _("Channels"));

    // Compound
    auto* compound = new wxScrolledWindow(m_notebook, ID_COMPOUND_PAGE, wxDefaultPosition, wxDefaultSize,
                                          wxHSCROLL | wxVSCROLL | wxTAB_TRAVERSAL);
    compound->SetScrollRate(5, 5);
    auto* compoundSizer = new wxBoxSizer(wxVERTICAL);
    compound->SetSizer(compoundSizer);
    auto* nameRow = new wxBoxSizer(wxHORIZONTAL);
    compoundSizer->Add(nameRow, 0, wxEXPAND, 0);
    nameRow->Add(DRLabel(compound, _("Name") + wxS(":")), 0, at, 3);
    m_name_text = new wxTextCtrl(compound, ID_COMPOUND_NAME, wxString());
    nameRow->Add(m_name_text, 1, at, 3);
    nameRow->Add(DRLabel(compound, _("Units") + wxS(":")), 0, at, 3);
    m_units_text = new wxTextCtrl(compound, ID_COMPOUND_UNITS, wxS("uM"), wxDefaultPosition,
                                  wxSize(ScaledPixels(50), -1));
    nameRow->Add(m_units_text, 0, at, 3);
    wxArrayString types;
    types.Add(_("Each Channel has multiple concentrations ( conc. info in Mark )"));
    types.Add(_("Each Channel has only one concentration ( conc. info in Title )"));
    // The item order is the stored value p[0], and OnStudyTypeChanged takes item 1 as the study
    // that names its concentrations by channel title.
    m_study_type_box = new wxRadioBox(compound, ID_STUDY_TYPE, _("Study Type"), wxDefaultPosition, wxDefaultSize,
                                      types, 1, wxRA_SPECIFY_COLS);
    m_study_type_box->SetSelection(0);
    compoundSizer->Add(m_study_type_box, 0, wxEXPAND | wxALL, 3);
    compoundSizer->Add(DRLabel(compound, _("Concentrations being studied")), 0, wxALL, 3);
    m_concentration_table = new wxGrid(compound, ID_CONCENTRATION_TABLE, wxDefaultPosition,
                                       wxSize(ScaledPixels(250), ScaledPixels(150)));
    // The three columns are concentration, identifying label and colour. The single row is only a
    // start, as LoadParameterData rebuilds the rows.
    m_concentration_table->CreateGrid(1, 3);
    compoundSizer->Add(m_concentration_table, 1, wxEXPAND | wxALL, 3);
    m_notebook->AddPage(compound, _("Compound"));

    // Settings
    m_settings_page = new wxScrolledWindow(m_notebook, ID_SETTINGS_PAGE, wxDefaultPosition, wxDefaultSize,
                                           wxHSCROLL | wxVSCROLL | wxTAB_TRAVERSAL);
    wxScrolledWindow* page = m_settings_page;
    page->SetScrollRate(5, 5);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    page->SetSizer(sizer);
    // Makes the spin controls of this page, starting at 0 with steps of 0.001. The limits given
    // here also bound what a stored record can bring in, because DRRealOf reads them back from the
    // control.
    auto spin = [](wxWindow* parent, int id, double lo, double hi) {
        auto* s = new wxSpinCtrlDouble(parent, id, wxS("0"), wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, lo,
                                       hi, 0.0, 0.001);
        s->SetDigits(3);
        return s;
    };
    auto* selectionBox = new wxStaticBoxSizer(wxVERTICAL, page, _("Selection"));
    sizer->Add(selectionBox, 0, wxEXPAND | wxALL, 3);
    wxWindow* box = selectionBox->GetStaticBox();
    auto* findRow = new wxBoxSizer(wxHORIZONTAL);
    selectionBox->Add(findRow, 0, wxEXPAND, 0);
    findRow->Add(DRLabel(box, _("Find")), 0, at, 3);
    wxArrayString finds;
    finds.Add(_("Mark beginning with"));
    finds.Add(_("Block Start"));
    // Item 0 searches for marks and item 1 for block starts. The index is stored as p[1], so the
    // order must stay.
    m_find_combo = new wxComboBox(box, ID_FIND_MODE, finds[0], wxDefaultPosition, wxDefaultSize, finds,
                                  wxCB_READONLY);
    m_find_combo->SetSelection(0);
    findRow->Add(m_find_combo, 0, at, 3);
    m_mark_text = new wxTextCtrl(box, ID_MARK_TEXT, wxString(), wxDefaultPosition, wxSize(ScaledPixels(125), -1));
    findRow->Add(m_mark_text, 0, at, 3);
    findRow->Add(DRLabel(box, wxS("+")), 0, at, 3);
    m_offset_spin = spin(box, ID_OFFSET, -10000.0, 10000.0);
    findRow->Add(m_offset_spin, 0, at, 3);
    findRow->Add(DRLabel(box, _("sec")), 0, at, 3);
    auto* zeroRow = new wxBoxSizer(wxHORIZONTAL);
    selectionBox->Add(zeroRow, 0, wxEXPAND, 0);
    wxStaticText* zeroLabel = DRLabel(box, _("Set t=0 at:"));
    zeroRow->Add(zeroLabel, 0, at, 3);
    m_time_zero_spin = spin(box, ID_TIME_ZERO, 0.0, 100000.0);
    zeroRow->Add(m_time_zero_spin, 0, at, 3);
    wxStaticText* zeroAfter = DRLabel(box, _("sec, after the selection start"));
    zeroRow->Add(zeroAfter, 0, at, 3);
    // The t=0 row is hidden but its control still exists: LoadParameterData and SaveParameterData
    // go on passing p[3] through it, so a stored value within its range is kept.
    for (wxWindow* w : {static_cast<wxWindow*>(zeroLabel), static_cast<wxWindow*>(m_time_zero_spin),
                        static_cast<wxWindow*>(zeroAfter)})
        w->Hide();
    auto* durationRow = new wxBoxSizer(wxHORIZONTAL);
    selectionBox->Add(durationRow, 0, wxEXPAND, 0);
    durationRow->Add(DRLabel(box, _("Selection") + wxS(" ") + _("Duration")), 0, at, 3);
    m_duration_spin = spin(box, ID_DURATION, 0.0, 100000.0);
    durationRow->Add(m_duration_spin, 0, at, 3);
    durationRow->Add(DRLabel(box, _("sec")), 0, at, 3);

    auto* measurement = new wxStaticBoxSizer(wxVERTICAL, page, _("Measurement"));
    sizer->Add(measurement, 0, wxEXPAND | wxALL, 3);
    box = measurement->GetStaticBox();
    // Adds one "data from ... sec to ... sec" line to the measurement box and hands the two spin
    // controls back through the references. If a row vector is given, all five windows of the line
    // are collected in it, labels included, so that they can be shown and hidden together.
    auto windowRow = [&](int fromId, int toId, wxSpinCtrlDouble*& from, wxSpinCtrlDouble*& to,
                         std::vector<wxWindow*>* row) {
        auto* r = new wxBoxSizer(wxHORIZONTAL);
        measurement->Add(r, 0, wxEXPAND, 0);
        wxStaticText* a = DRLabel(box, _("data from"));
        from = spin(box, fromId, -100000.0, 100000.0);
        wxStaticText* b = DRLabel(box, _("sec to"));
        to = spin(box, toId, -100000.0, 100000.0);
        wxStaticText* c = DRLabel(box, _("sec"));
        for (wxWindow* w : {static_cast<wxWindow*>(a), static_cast<wxWindow*>(from), static_cast<wxWindow*>(b),
                            static_cast<wxWindow*>(to), static_cast<wxWindow*>(c)})
        {
            r->Add(w, 0, at, 3);
            if (row)
                row->push_back(w);
        }
    };
    // A measurement: its mode, then its window row.
    auto modeRow = [&](const wxString& title, int id, std::initializer_list<const char*> modes) {
        auto* r = new wxBoxSizer(wxHORIZONTAL);
        measurement->Add(r, 0, wxEXPAND, 0);
        r->Add(DRLabel(box, title), 0, at, 3);
        wxArrayString items;
        for (const char* text : modes)
            items.Add(wxGetTranslation(text));
        // The item order becomes the stored number, p[6] for the baseline and p[9] for the
        // response. Moving an item would change what existing records mean.
        auto* choice = new wxChoice(box, id, wxDefaultPosition, wxDefaultSize, items);
        choice->SetSelection(0);
        r->Add(choice, 0, at, 3);
        return choice;
    };
    m_baseline_choice = modeRow(_("Baseline"), ID_BASELINE_MODE, {"Zero", "Max", "Min", "Max-Min", "Mean"});
    // The baseline line is collected in m_baseline_row because "Zero" needs no data window. The
    // response line passes nullptr, as it stays visible in every mode.
    windowRow(ID_BASELINE_FROM, ID_BASELINE_TO, m_baseline_from_spin, m_baseline_to_spin, &m_baseline_row);
    m_response_choice = modeRow(_("Response"), ID_RESPONSE_MODE, {"Max", "Min", "Max-Min", "Mean", "N(Max-Min)"});
    windowRow(ID_RESPONSE_FROM, ID_RESPONSE_TO, m_response_from_spin, m_response_to_spin, nullptr);
    page->FitInside();
    m_notebook->AddPage(page, _("Settings"));

    // CurveFit
    auto* fit = new wxScrolledWindow(m_notebook, ID_CURVE_FIT_PAGE, wxDefaultPosition, wxDefaultSize,
                                     wxHSCROLL | wxVSCROLL | wxTAB_TRAVERSAL);
    fit->SetScrollRate(5, 5);
    auto* fitSizer = new wxBoxSizer(wxVERTICAL);
    fit->SetSizer(fitSizer);
    m_fit_grid = new wxGrid(fit, ID_CURVE_FIT_GRID);
    // Four rows for the fitted parameters and three columns for guess, result and deviation.
    // UpdateDialogWithData labels them and locks the last two columns.
    m_fit_grid->CreateGrid(4, 3);
    fitSizer->Add(m_fit_grid, 1, wxEXPAND | wxALL, 3);
    fitSizer->Add(new wxButton(fit, ID_CALCULATE_PARAMETERS, _("Calculate Parameters")), 0, wxALL, 3);
    m_notebook->AddPage(fit, _("CurveFit"));
    // The baseline mode starts at "Zero", so this hides the baseline window line at once.
    UpdateBaselineControls();
}

// Shows the baseline window line for each mode except "Zero"; no selection at all, -1, hides it
// too. The page is laid out again and its scrolled area refitted, as the hidden line would
// otherwise leave a gap.
void CDRcalculationsdialog::UpdateBaselineControls()
{
    const bool shown = m_baseline_choice && m_baseline_choice->GetSelection() > 0;
    for (wxWindow* w : m_baseline_row)
        w->Show(shown);
    if (m_settings_page)
    {
        m_settings_page->Layout();
        m_settings_page->FitInside();
    }
}

void CDRcalculationsdialog::OnBaselineModeChanged(wxCommandEvent&)
{
    UpdateBaselineControls();
}

void CDRcalculationsdialog::OnFindModeChanged(wxCommandEvent&)
{
    // The text is needed only for "Mark beginning with". Hiding the control does not clear it, so
    // SaveParameterData still stores what was typed.
    m_mark_text->Show(m_find_combo->GetSelection() == 0);
    m_settings_page->Layout();
}

// Gives the label column a new editor offering channel titles or mark texts, depending on the
// study type. The grid takes over the attribute and the attribute its editor, so neither is
// deleted here.
void CDRcalculationsdialog::OnStudyTypeChanged(wxCommandEvent&)
{
    auto* attr = new wxGridCellAttr;
    attr->SetEditor(new CDRLabelEditor(m_study_type_box->GetSelection() == 1 ? m_title_choices : m_mark_choices));
    m_concentration_table->SetColAttr(COL_LABEL, attr);
}

// ---- binding and the record

bool CDRcalculationsdialog::UpdateDialogWithData(CVgfDocument* document)
{
    // The base is bound first, then the choice lists are collected, and LoadParameterData comes
    // last, because its call of OnStudyTypeChanged hands those lists to the label editor. Without
    // a document the lists stay empty and the controls are still loaded.
    m_document = document;
    UpdateBaseDialogWithData(document, ANALYSIS_KIND);
    m_mark_text->ChangeValue(wxString());
    m_mark_choices.Clear();
    m_title_choices.Clear();
    if (m_document)
    {
        for (const MarkTimeEntry& mark : m_document->GetMarks(true))
            m_mark_choices.Add(mark.m_mark_value);
        std::map<int, wxString> titles;
        m_document->GetChannelTitleMap(titles);
        // Several channels can share a title. The set offers each once and in sorted order: "B",
        // "A", "B" become "A", "B".
        std::set<wxString> distinct;
        for (const auto& entry : titles)
            distinct.insert(entry.second);
        for (const wxString& title : distinct)
            m_title_choices.Add(title);
    }
    m_fit_grid->ClearGrid();
    m_fit_grid->SetColLabelValue(0, _("Initial Guess"));
    m_fit_grid->SetColLabelValue(1, _("Fitted Value"));
    m_fit_grid->SetColLabelValue(2, _("StdDev"));
    const wxString rows[4] = {_("Slope"), _("Top"), _("Bottom"), _("LogEC50")};
    for (int r = 0; r < 4; ++r)
        m_fit_grid->SetRowLabelValue(r, rows[r]);
    for (int c = 0; c < 3; ++c)
        m_fit_grid->AutoSizeColLabelSize(c);
    m_fit_grid->SetRowLabelSize(ScaledPixels(70));
    // Only the initial guesses in column 0 can be typed in.
    for (int r = 0; r < 4; ++r)
        for (int c = 1; c < 3; ++c)
            m_fit_grid->SetReadOnly(r, c);
    LoadParameterData();
    return true;
}

// Adds the blank last row in which a new concentration is typed. The table relies on having one
// such row at its end: counting and saving leave the last row out.
void CDRcalculationsdialog::AppendEntryRow()
{
    wxGrid& t = *m_concentration_table;
    t.AppendRows(1);
    const int row = t.GetNumberRows() - 1;
    for (int c = 0; c < 3; ++c)
        t.SetCellValue(row, c, wxString());
    // The colour column holds no text. Its background is the value, so the cell is locked and
    // changed by a double click instead.
    t.SetCellBackgroundColour(row, COL_COLOUR, CONCENTRATION_BLUE);
    t.SetReadOnly(row, COL_COLOUR);
}

// Fills the controls from the stored numbers p and texts s. Numbers: p[0] to p[11] are the
// settings, p[12] is the count N and the N concentrations follow from p[13]. Texts: three fields,
// N labels, one title per stored channel, two series colours, then the row colours. Missing or
// damaged entries fall back to defaults.
void CDRcalculationsdialog::LoadParameterData()
{
    std::map<int, wxString> titles;
    if (m_document)
        m_document->GetChannelTitleMap(titles);
    m_channel_list->Clear();
    const std::vector<int32_t>& stored = m_calc_data.m_channels;
    bool anySelected = false;
    for (const auto& [number, title] : titles)
    {
        // An item's position says nothing of its channel number, so the number travels with the
        // item as client data.
        const int item = m_channel_list->Append(title, reinterpret_cast<void*>(static_cast<intptr_t>(number)));
        if (std::find(stored.begin(), stored.end(), number) != stored.end())
        {
            m_channel_list->SetSelection(item);
            anySelected = true;
        }
    }
    // If none of the stored channels exists in this document, the first one is selected, so that a
    // calculation has a channel to work on.
    if (!anySelected && m_channel_list->GetCount() > 0)
        m_channel_list->SetSelection(0);

    const std::vector<double>& p = m_calc_data.m_parameters;
    // The block is read only if it is complete up to the count in p[12]. p[5] is not used here,
    // and SaveParameterData leaves it as it finds it.
    if (p.size() > 12)
    {
        m_study_type_box->SetSelection(DRItemOf(p[0], 2));
        m_find_combo->SetSelection(DRItemOf(p[1], 2));
        m_offset_spin->SetValue(DRRealOf(m_offset_spin, p[2]));
        m_time_zero_spin->SetValue(DRRealOf(m_time_zero_spin, p[3]));
        m_duration_spin->SetValue(DRRealOf(m_duration_spin, p[4]));
        m_baseline_choice->SetSelection(DRItemOf(p[6], 5));
        m_baseline_from_spin->SetValue(DRRealOf(m_baseline_from_spin, p[7]));
        m_baseline_to_spin->SetValue(DRRealOf(m_baseline_to_spin, p[8]));
        m_response_choice->SetSelection(DRItemOf(p[9], 5));
        m_response_from_spin->SetValue(DRRealOf(m_response_from_spin, p[10]));
        m_response_to_spin->SetValue(DRRealOf(m_response_to_spin, p[11]));
        // A count from a damaged record is held to what the record can describe.
        m_concentration_count = std::isfinite(p[12]) ? static_cast<int32_t>(std::clamp(p[12], 0.0, 10000.0)) : 0;
    }
    else
        m_concentration_count = 0;
    const std::vector<wxString>& s = m_calc_data.m_text_parameters;
    if (s.size() > 2)
    {
        m_name_text->ChangeValue(s[0]);
        m_units_text->ChangeValue(s[1]);
        m_mark_text->ChangeValue(s[2]);
    }
    const int32_t N = m_concentration_count;
    // The place of the first series colour, behind three fields, N labels and the channel titles.
    // With 4 concentrations and 2 channels d is 9, so the series colours are s[9] and s[10] and
    // the row colours start at s[11].
    const size_t d = static_cast<size_t>(N) + stored.size() + 3;
    if (s.size() > d + 2)
    {
        m_series_colours[0] = DRColour(s[d], m_series_colours[0]);
        m_series_colours[1] = DRColour(s[d + 1], m_series_colours[1]);
    }
    // One colour per table row, with the entry row's as the last. OnIdle adds one with each new
    // row to keep this so, and the loop further down indexes it by row.
    m_concentration_colours.assign(static_cast<size_t>(N) + 1, CONCENTRATION_BLUE);
    for (size_t i = 0; i < static_cast<size_t>(N) && d + 2 + i < s.size(); ++i)
        m_concentration_colours[i] = DRColour(s[d + 2 + i], CONCENTRATION_BLUE);

    wxGrid& t = *m_concentration_table;
    t.ClearGrid();
    if (t.GetNumberRows() > 0)
        t.DeleteRows(0, t.GetNumberRows());
    // N stored rows and the blank entry row, so the table has one row even when nothing is stored.
    t.AppendRows(N + 1);
    t.SetRowLabelSize(ScaledPixels(20));
    t.SetColSize(COL_CONCENTRATION, ScaledPixels(100));
    t.SetColSize(COL_LABEL, ScaledPixels(200));
    t.SetColSize(COL_COLOUR, ScaledPixels(50));
    t.SetCornerLabelValue(wxS("*"));
    t.SetColLabelValue(COL_CONCENTRATION, _("Concentration"));
    t.SetColLabelValue(COL_LABEL, _("Identifying Label"));
    t.SetColLabelValue(COL_COLOUR, _("Color"));
    // Wide enough for its title in any language.
    t.AutoSizeColLabelSize(COL_CONCENTRATION);
    t.SetColSize(COL_CONCENTRATION, std::max(ScaledPixels(100), t.GetColSize(COL_CONCENTRATION)));
    for (int r = 0; r <= N; ++r)
    {
        t.SetCellBackgroundColour(r, COL_COLOUR, m_concentration_colours[static_cast<size_t>(r)]);
        t.SetReadOnly(r, COL_COLOUR);
    }
    // Only the stored rows: the entry row holds no concentration yet.
    m_concentrations.assign(static_cast<size_t>(N), 0.0);
    m_labels.assign(static_cast<size_t>(N), wxString());
    // Bounded by what the record really holds: if p[12] promises more values than follow it, the
    // remaining rows stay blank.
    for (size_t i = 0; i < static_cast<size_t>(N) && 13 + i < p.size(); ++i)
    {
        m_concentrations[i] = p[13 + i];
        t.SetCellValue(static_cast<int>(i), COL_CONCENTRATION, DRG(p[13 + i]));
    }
    for (size_t i = 0; i < static_cast<size_t>(N) && 3 + i < s.size(); ++i)
    {
        m_labels[i] = s[3 + i];
        t.SetCellValue(static_cast<int>(i), COL_LABEL, s[3 + i]);
    }
    // Setting the radio box from code sends no event, so the label editor and the baseline line
    // are brought up to date by calling them directly.
    wxCommandEvent none;
    OnStudyTypeChanged(none);
    UpdateBaselineControls();
}

// Writes the controls back in the layout LoadParameterData reads, and rebuilds m_row_list,
// m_concentrations and m_labels on the way. Rows without a valid number are left out of all of
// these, so the order of the pushes below is the record's format.
void CDRcalculationsdialog::SaveParameterData()
{
    std::vector<double>& p = m_calc_data.m_parameters;
    // Cuts off the old concentrations, so that the pushes below begin at p[13]. A shorter vector
    // is padded with zeros.
    p.resize(13, 0.0);
    p[0] = m_study_type_box->GetSelection();
    p[1] = m_find_combo->GetSelection();
    p[2] = m_offset_spin->GetValue();
    p[3] = m_time_zero_spin->GetValue();
    p[4] = m_duration_spin->GetValue();
    p[6] = m_baseline_choice->GetSelection();
    p[7] = m_baseline_from_spin->GetValue();
    p[8] = m_baseline_to_spin->GetValue();
    p[9] = m_response_choice->GetSelection();
    p[10] = m_response_from_spin->GetValue();
    p[11] = m_response_to_spin->GetValue();
    std::vector<wxString>& s = m_calc_data.m_text_parameters;
    s = {m_name_text->GetValue(), m_units_text->GetValue(), m_mark_text->GetValue()};

    wxGrid& t = *m_concentration_table;
    // Text still in an open cell editor is not in the table yet and would be missed by the loop
    // below.
    if (t.IsCellEditControlEnabled())
        t.SaveEditControlValue();
    // The last row is the entry row and does not count.
    m_concentration_count = std::max(0, t.GetNumberRows() - 1);
    const int32_t N = m_concentration_count;
    m_row_list->Clear();
    m_concentrations.assign(static_cast<size_t>(N), 0.0);
    m_labels.assign(static_cast<size_t>(N), wxString());
    // The count stored is the rows that hold a number, so that a reader finds one
    // value and one label per counted row.
    int zeroRow = -1;
    // Maps a counted position to its table row. With numbers in rows 0 and 2 and none in row 1 it
    // holds {0, 2}, and position 1 means row 2.
    std::vector<int> numericRows;
    for (int i = 0; i < N; ++i)
    {
        double c = 0.0;
        if (!DRNumber(t.GetCellValue(i, COL_CONCENTRATION), c))
            continue;
        numericRows.push_back(i);
        p.push_back(c);
        m_concentrations[static_cast<size_t>(i)] = c;
        m_labels[static_cast<size_t>(i)] = t.GetCellValue(i, COL_LABEL);
        s.push_back(m_labels[static_cast<size_t>(i)]);
        const int item = m_row_list->Append(t.GetCellValue(i, COL_CONCENTRATION));
        m_row_list->Check(static_cast<unsigned>(item));
        if (c == 0.0)
            zeroRow = i;
    }
    if (zeroRow >= 0)
    {
        const double standIn = ZeroConcentrationStandIn(m_concentrations);
        // Finds the counted position of the zero's row. In a table of 10, blank, 0 the zero is in
        // row 2 but k is 1, so p[14] and list item 1 are changed, while the table cell keeps row
        // 2.
        const auto k = static_cast<size_t>(std::find(numericRows.begin(), numericRows.end(), zeroRow) -
                                           numericRows.begin());
        p[13 + k] = standIn;
        m_concentrations[static_cast<size_t>(zeroRow)] = standIn;
        t.SetCellValue(zeroRow, COL_CONCENTRATION, DRG(standIn));
        m_row_list->SetString(static_cast<unsigned>(k), DRG(standIn));
    }
    p[12] = static_cast<double>(numericRows.size());
    // The analysis works on the counted rows only, in table order.
    std::vector<double> values;
    std::vector<wxString> labels;
    std::vector<wxColour> colours;
    // Up to here m_concentrations and m_labels have gaps for the rows without a number. This
    // closes them, so that index i of the values, labels and colours means the same concentration
    // as item i of m_row_list.
    for (int i : numericRows)
    {
        values.push_back(m_concentrations[static_cast<size_t>(i)]);
        labels.push_back(m_labels[static_cast<size_t>(i)]);
        colours.push_back(static_cast<size_t>(i) < m_concentration_colours.size()
                              ? m_concentration_colours[static_cast<size_t>(i)]
                              : CONCENTRATION_BLUE);
    }
    m_concentrations = values;
    m_labels = labels;
    // Lands one position past the last concentration. FillSelectionList recognises it by that.
    m_row_list->Append(_("All"));

    m_calc_data.m_channels.clear();
    wxArrayInt selections;
    m_channel_list->GetSelections(selections);
    for (int item : selections)
    {
        m_calc_data.m_channels.push_back(ChannelOfEntry(m_channel_list, item));
        // One title per channel, no more and no less: LoadParameterData skips as many texts as
        // there are stored channels to reach the colours.
        s.push_back(m_channel_list->GetString(static_cast<unsigned>(item)));
    }
    // Written as #RRGGBB, which DRColour can parse again; red is stored as #FF0000.
    s.push_back(m_series_colours[0].GetAsString(wxC2S_HTML_SYNTAX));
    s.push_back(m_series_colours[1].GetAsString(wxC2S_HTML_SYNTAX));
    // Colours follow the counted rows, then the entry row's.
    colours.push_back(m_concentration_colours.empty() ? CONCENTRATION_BLUE : m_concentration_colours.back());
    for (const wxColour& c : colours)
        s.push_back(c.GetAsString(wxC2S_HTML_SYNTAX));
    // Matches the counted rows, whereas m_concentration_colours matches the table rows. The two
    // differ as soon as a row without a number is skipped.
    m_concentration_colours_used = colours;
}

// ---- the concentrations table

void CDRcalculationsdialog::OnConcentrationCellChanged(wxGridEvent& event)
{
    // Text in either column of the entry row asks for a new blank row. The row itself is added in
    // OnIdle, after the grid has finished with this edit.
    const int entry = m_concentration_table->GetNumberRows() - 1;
    if (event.GetRow() == entry && !m_concentration_table->GetCellValue(event.GetRow(), event.GetCol()).empty())
        m_new_row_requested = true;
    event.Skip();
}

void CDRcalculationsdialog::OnConcentrationCellDClick(wxGridEvent& event)
{
    const int row = event.GetRow();
    // Only the colour cells react, and the row must have a colour entry, which also covers the
    // entry row at the end.
    if (event.GetCol() != COL_COLOUR || row < 0 || static_cast<size_t>(row) >= m_concentration_colours.size())
        return;
    const wxColour chosen = AppResources::ChooseColour(this, m_concentration_colours[static_cast<size_t>(row)]);
    // Without a valid choice nothing changes, and nothing is saved.
    if (!chosen.IsOk())
        return;
    m_concentration_colours[static_cast<size_t>(row)] = chosen;
    m_concentration_table->SetCellBackgroundColour(row, COL_COLOUR, chosen);
    m_concentration_table->ForceRefresh();
    m_graph_update_requested = true;
    // Saving puts the new colour into the record and renews m_concentration_colours_used.
    SaveParameterData();
}

void CDRcalculationsdialog::OnIdle(wxIdleEvent& event)
{
    // The base's own idle work runs each time, whether or not a row was asked for.
    CCalculationsDialogBase::OnIdle(event);
    if (!m_new_row_requested)
        return;
    // Cleared before the work, so that one request adds at most one row.
    m_new_row_requested = false;
    wxGrid& t = *m_concentration_table;
    const int entry = t.GetNumberRows() - 1;
    // The table is checked again, since the typed text may have been removed or the rows reloaded
    // since the request. A blank entry row is already what is wanted.
    if (entry < 0 || (t.GetCellValue(entry, COL_CONCENTRATION).empty() && t.GetCellValue(entry, COL_LABEL).empty()))
        return;
    AppendEntryRow();
    // The row, its colour and the count grow together. After the append the count is again the
    // number of rows less the entry row.
    m_concentration_colours.push_back(CONCENTRATION_BLUE);
    ++m_concentration_count;
}

// ---- calculation

void CDRcalculationsdialog::OnCalculate(wxCommandEvent&)
{
    SaveParameterData();
    m_doses.clear();
    if (m_document)
    {
        m_status_text->SetLabel(_("Analyzing selection corresponding to:") + m_mark_text->GetValue());
        // Repaints the label at once, since no paint event is handled while the doses are being
        // gathered.
        m_status_text->Update();
        CDoseResponseData record;
        m_document->GetDataModule().GatherDoseResponseData(m_doses, record, m_calc_data);
    }
    m_status_text->SetLabel(wxString::Format(_("Doses found: %d"), static_cast<int>(m_doses.size())));
    // With nothing selected FillSelectionList takes item 0, so each calculation starts with the
    // first concentration.
    m_row_list->SetSelection(wxNOT_FOUND);
    FillSelectionList();
    BuildResultRows();
    DoseResponseDecades(m_concentrations, m_conc_x_max, m_conc_x_min);
    FitDoseResponseCurve();
    m_graph_update_requested = true;
}

void CDRcalculationsdialog::OnCalculateParameters(wxCommandEvent&)
{
    // Fits again on the doses of the last calculation. The settings are not saved and no data is
    // gathered, so a changed table takes effect only with "Calculate".
    FitDoseResponseCurve();
    m_graph_update_requested = true;
}

// Lists the doses of the chosen concentration, takes the graph's range from them and gives all
// doses their colours. It works on m_doses as last gathered and uses the colours SaveParameterData
// prepared.
void CDRcalculationsdialog::FillSelectionList()
{
    // The list box is empty only until the first save, because a save adds at least "All".
    if (m_row_list->GetCount() == 0)
        return;
    const int selected = m_row_list->GetSelection();
    m_chosen_index = selected == wxNOT_FOUND ? 0 : selected;
    // "All" has an index one past the concentrations and so becomes -1, which lets each dose
    // through the filter below. With three concentrations, items 0 to 2 pick one and item 3 picks
    // all.
    m_chosen_concentration = static_cast<size_t>(m_chosen_index) < m_concentrations.size()
                                 ? m_concentrations[static_cast<size_t>(m_chosen_index)]
                                 : -1.0;
    m_selection_list->Clear();
    // Starts with the limits the wrong way round, so that the first dose replaces both: a maximum
    // of 5 and a minimum of 2 give exactly that range.
    m_data_max = -1000000.0;
    m_data_min = 1000000.0;
    int number = 0;
    for (const CDoseResponseData& dose : m_doses)
    {
        if (m_chosen_concentration != -1.0 && dose.m_concentration != m_chosen_concentration)
            continue;
        m_data_max = std::max(m_data_max, dose.m_maximum);
        m_data_min = std::min(m_data_min, dose.m_minimum);
        // Numbered within the chosen concentration, not by place in m_doses: if only the third and
        // seventh dose match, they are listed as 1 and 2. The tick repeats the dose's own
        // m_selected.
        const int item = m_selection_list->Append(wxString::Format(wxS("%d"), ++number));
        m_selection_list->Check(static_cast<unsigned>(item), dose.m_selected != 0);
    }
    if (number > 0)
        m_selection_list->SetSelection(0);
    m_y_max = m_data_max;
    m_y_min = m_data_min;
    m_x_min = m_lower_bound = 0.0;
    // The time axis runs from 0 to the selection duration, stored as p[4].
    m_x_max = m_upper_bound = m_calc_data.GetParameter(4);
    // Colours go to all doses, not only the listed ones. The search does not stop at a match, so
    // of two rows with the same concentration the later one gives the colour.
    for (CDoseResponseData& dose : m_doses)
        for (size_t i = 0; i < m_concentrations.size(); ++i)
            if (dose.m_concentration == m_concentrations[i] && i < m_concentration_colours_used.size())
                dose.m_trace_colour = m_concentration_colours_used[i];
}

void CDRcalculationsdialog::BuildResultRows()
{
    // Every concentration gets its row, also without doses: its values stay blank.
    m_results = BuildDoseResponseRows(m_doses, m_concentrations);
    // Is also given m_data_max and m_data_min, so FillSelectionList has to run first, as it does
    // in OnCalculate.
    DoseResponseYRange(m_results, m_data_max, m_data_min, m_conc_y_max, m_conc_y_min);
    m_row_count = static_cast<int32_t>(m_results.size());
    UpdateResultsTable();
}

void CDRcalculationsdialog::OnConcentrationSelected(wxCommandEvent&)
{
    // The list is refilled before the redraw is requested, so the graph finds the new choice and
    // range. Mode 0 is the graph that depends on the chosen concentration, so the view goes back
    // to it.
    FillSelectionList();
    m_graph_mode = 0;
    m_graph_update_requested = true;
}

void CDRcalculationsdialog::OnSelectionChosen(wxCommandEvent&)
{
    // The list box itself holds the choice, so only a redraw is requested.
    m_graph_update_requested = true;
}

void CDRcalculationsdialog::OnTableCellSelected(wxGridEvent& event)
{
    // Header rows come first in the table: with two of them, table row 2 is concentration 0.
    const int r = event.GetRow() - m_header_row_count;
    // The last item, "All", has no result row and is left out of the range. A click on a header or
    // below the rows keeps the present choice.
    if (r >= 0 && r < static_cast<int>(m_row_list->GetCount()) - 1)
        m_row_list->SetSelection(r);
    // Selecting an item from code sends no list event, so the refill that OnConcentrationSelected
    // would do is done here.
    FillSelectionList();
    // The other graphs do not depend on the chosen concentration and, unlike in
    // OnConcentrationSelected, the mode stays as it is.
    if (m_graph_mode == 0)
        m_graph_update_requested = true;
    event.Skip();
}
