/*
 * Runs the dialog that measures one channel between two cursors and hands the rows to the caller
 * as text. Create builds the controls, fills the sheet and measures once; after that a cursor
 * event or an arrow key leads to Calculate, which has Measure fill m_results and then copies them
 * to the sheet's last row. One parameter index runs through it all: it is the place in
 * ParameterNames, the list entry, the sheet column, the bit of the mask and the slot in m_results.
 * RunAdvancedCalculationDialog shows the dialog modally and writes its outputs only on OK.
 */
#include "analysis/AdvancedCalculationsDialog.h"

#include "analysis/AdvancedCalculations.h"
#include "analysis/AdvancedCalculationsDiagrams.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplaySettings.h"
#include "channels/DisplayState.h"
#include "charts/ChartEvents.h"
#include "charts/KymBaseChart.h"
#include "shared/OkCancelRow.h"
#include "shared/AnalysisCommandUi.h"
#include "shared/DialogScale.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/grid.h>
#include <wx/intl.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <algorithm>

wxIMPLEMENT_DYNAMIC_CLASS(CAdvCalcDlg, wxDialog);

wxBEGIN_EVENT_TABLE(CAdvCalcDlg, wxDialog)
    EVT_COMMAND(CAdvCalcDlg::ID_GRAPH, wxEVT_CHART_CURSOR_MOVED, CAdvCalcDlg::OnCursorsMoved)
    EVT_GRID_CMD_LABEL_LEFT_CLICK(CAdvCalcDlg::ID_SHEET, CAdvCalcDlg::OnSheetLabelClick)
    EVT_KEY_UP(CAdvCalcDlg::OnKeyUp)
wxEND_EVENT_TABLE()

namespace
{
// Translates the two parts separately, so that words such as "Duration" need one catalogue entry
// for many names. The order of the parts is fixed, whatever the language.
wxString AdvCalcJoined(const char* first, const char* second)
{
    return wxGetTranslation(first) + wxS(" ") + wxGetTranslation(second);
}

// The order is a contract: the values of the matching AdvancedCalc function are shown under these
// names by position, and a mask held by the caller selects by position too. A name inserted in the
// middle shifts both.
std::vector<wxString> AdvCalcNames(int mode)
{
    switch (mode)
    {
    case CAdvCalcDlg::MODE_SPIROMETRY:
        // Abbreviations of the field: never translated.
        return {"TV", "IRV", "ERV", "FEV1", "FEV3", "VC", "PEF", "PIF", "TFR", "IC", "EC"};
    case CAdvCalcDlg::MODE_ECG:
        return {_("Time at R"),    _("R Amplitude"),       _("R-R Interval"),    _("PR Interval"),
                AdvCalcJoined("P", "Duration"), AdvCalcJoined("QRS", "Duration"), _("QT Interval"), _("ST Segment"),
                AdvCalcJoined("T", "Duration"), AdvCalcJoined("TP", "Duration")};
    case CAdvCalcDlg::MODE_BLOOD_PRESSURE:
        return {_("LVEDP pressure"),         _("Time at LVEDP"),       AdvCalcJoined("Max", "Pressure"),
                _("Time at Max"),            AdvCalcJoined("Min", "Pressure"), _("Time at min"),
                _("Notch Pressure"),         _("Time at Notch"),       AdvCalcJoined("Max", "dP/dT"),
                _("Time at Max dP/dT"),      AdvCalcJoined("Min", "dP/dT"),   _("Time at Min dP/dT"),
                AdvCalcJoined("Mean", "Pressure"),  _("Contractility Index"), AdvCalcJoined("Systolic", "Duration"),
                AdvCalcJoined("Diastolic", "Duration"), AdvCalcJoined("Cycle", "Duration"), _("Relaxation Index"),
                _("Tau (Mirsky)")};
    default:
        return {_("Max"),        _("Min"),           _("Max-Min"),           _("Mid Amp."),
                _("Low Width"),  _("Mid Width"),     _("Top Width"),         _("Latency"),
                _("Rise Time"),  _("Fall Time"),     _("Leading Slope"),     _("Trailing Slope"),
                AdvCalcJoined("Max", "Slope"), AdvCalcJoined("Min", "Slope"), _("T @Max Slope"), _("T @Min Slope")};
    }
}

// Brings any number into the range of EMode, so that it can index the name tables: -1 becomes
// spirometry, 7 becomes peak analysis.
int AdvCalcMode(int mode)
{
    return std::clamp(mode, 0, 3);
}

// Decimals of data values as the display settings give them.
int AdvCalcPrecision()
{
    const CDisplaySettings* settings = DisplayState().m_display_settings;
    const int precision = settings ? settings->m_data_precision : CkymBaseChart::SharedSettings().m_data_precision;
    return std::clamp(precision, 0, 15);
}

wxSpinCtrl* AdvCalcPercentField(wxWindow* parent, int id, int value)
{
    auto* spin = new wxSpinCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0,
                                100, value);
    SetFieldWidth(spin, 80);
    return spin;
}
} // namespace

// All four tables are built together on the first call and live as long as the program, so the
// reference may be kept, but a language chosen later does not change the names.
const std::vector<wxString>& CAdvCalcDlg::ParameterNames(int mode)
{
    // Built once, translated at first use.
    static const std::vector<wxString> tables[4] = {AdvCalcNames(0), AdvCalcNames(1), AdvCalcNames(2), AdvCalcNames(3)};
    return tables[AdvCalcMode(mode)];
}

wxString CAdvCalcDlg::ModeTitle(int mode)
{
    switch (AdvCalcMode(mode))
    {
    case MODE_SPIROMETRY:
        return AdvCalcJoined("Spirometry", "Calculations");
    case MODE_ECG:
        return AdvCalcJoined("ECG", "Calculations");
    case MODE_BLOOD_PRESSURE:
        return AdvCalcJoined("Blood Pressure", "Calculations");
    default:
        return _("Peak Analysis");
    }
}

// Needed by the dynamic class macro, which creates the object without arguments. The control
// pointers stay null until Create is called, and without a channel Calculate does nothing.
CAdvCalcDlg::CAdvCalcDlg() = default;

// Channel, mode and mask are stored before Create, which already uses them for the controls, the
// selection and the first measurement. The size is scaled here; Create itself takes its size as
// given.
CAdvCalcDlg::CAdvCalcDlg(wxWindow* parent, CDisplayChannel* channel, int mode, uint32_t mask, wxWindowID id,
                         const wxString& title, const wxPoint& pos, const wxSize& size, long style)
    : m_channel(channel), m_mode(AdvCalcMode(mode)), m_mask(mask)
{
    Create(parent, id, title, pos, ScaledDialogSize(size), style);
}

bool CAdvCalcDlg::Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                         const wxSize& size, long style)
{
    m_current_row = 0;
    // Command events from the controls stop at this dialog instead of climbing on to the parent
    // window.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, title, pos, size, style, wxS("dialog")))
        return false;
    // The order matters: the sheet's columns need the controls, and Calculate needs the columns
    // and the graph. The size is settled last, because filling the sheet may have widened columns.
    CreateControls();
    InitResultsSheet();
    Layout();
    Calculate();
    // Fits the dialog to its contents and makes that the smallest size, so the size passed in does
    // not decide the one first shown.
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

void CAdvCalcDlg::CreateControls()
{
    SetTitle(ModeTitle(m_mode));
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    auto* diagram = new wxStaticBitmap(this, wxID_STATIC, AdvancedCalcDiagram(m_mode));
    // Only peak analysis has settings. In the other modes the setup pointers stay null, which is
    // why Measure tests each of them.
    if (m_mode != MODE_PEAK_ANALYSIS)
        top->Add(diagram, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    else
    {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        top->Add(row, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
        auto* box = new wxStaticBoxSizer(wxVERTICAL, this, _("Peak Analysis Setup"));
        // Controls inside a static box are made children of the box itself, as wxWidgets advises,
        // not of the dialog.
        wxWindow* boxParent = box->GetStaticBox();
        row->Add(box, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        row->Add(diagram, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

        auto* typeRow = new wxBoxSizer(wxHORIZONTAL);
        box->Add(typeRow, 0, wxALL, 2);
        typeRow->Add(new wxStaticText(boxParent, wxID_STATIC, _("Peak Type")), 0, wxALIGN_CENTER_VERTICAL | wxALL,
                     3);
        // The index of the choice is what Measure passes on as the peak type: 0 positive, 1
        // negative.
        const wxString types[] = {_("Positive"), _("Negative")};
        m_peak_type = new wxComboBox(boxParent, ID_PEAK_TYPE, types[0], wxDefaultPosition, wxDefaultSize, 2, types,
                                     wxCB_DROPDOWN | wxCB_READONLY);
        m_peak_type->SetSelection(0);
        typeRow->Add(m_peak_type, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);

        auto* baseRow = new wxBoxSizer(wxHORIZONTAL);
        box->Add(baseRow, 0, wxALL, 2);
        baseRow->Add(new wxStaticText(boxParent, wxID_STATIC, _("Use first")), 0, wxALIGN_CENTER_VERTICAL | wxALL,
                     3);
        m_baseline_seconds = new wxSpinCtrlDouble(boxParent, ID_BASELINE_SECONDS, wxEmptyString, wxDefaultPosition,
                                                  wxDefaultSize, wxSP_ARROW_KEYS, 0.0, 100.0, 0.0, 1.0);
        SetFieldWidth(m_baseline_seconds, 80);
        baseRow->Add(m_baseline_seconds, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
        baseRow->Add(new wxStaticText(boxParent, wxID_STATIC, _("seconds as zero")), 0,
                     wxALIGN_CENTER_VERTICAL | wxALL, 3);

        auto* grid = new wxFlexGridSizer(3, 2, 2);
        box->Add(grid, 0, wxALL, 2);
        // Adds one row of three cells to the grid (name, field, unit) and returns the field, so
        // the calls below decide the order on screen.
        auto addPercent = [&](const wxString& label, int id, int value) {
            grid->Add(new wxStaticText(boxParent, wxID_STATIC, label), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
            wxSpinCtrl* spin = AdvCalcPercentField(boxParent, id, value);
            grid->Add(spin, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
            grid->Add(new wxStaticText(boxParent, wxID_STATIC, _("Percentage of max amplitude")), 0,
                      wxALIGN_CENTER_VERTICAL | wxALL, 3);
            return spin;
        };
        // The starting values 50, 75 and 25 are the levels drawn in the peak diagram.
        m_pulse_width = addPercent(_("Measure Pulse width at"), ID_PULSE_WIDTH, 50);
        m_upper_threshold = addPercent(_("Upper Threshold"), ID_UPPER_THRESHOLD, 75);
        m_lower_threshold = addPercent(_("Lower Threshold"), ID_LOWER_THRESHOLD, 25);
    }

    auto* middle = new wxBoxSizer(wxHORIZONTAL);
    top->Add(middle, 1, wxEXPAND | wxALL, 5);
    auto* listColumn = new wxBoxSizer(wxVERTICAL);
    middle->Add(listColumn, 0, wxEXPAND | wxALL, 2);
    listColumn->Add(new wxStaticText(this, wxID_STATIC, _("Parameters")), 0, wxLEFT | wxRIGHT | wxTOP, 3);
    listColumn->Add(new wxStaticText(this, wxID_STATIC, _("to Export")), 0, wxLEFT | wxRIGHT | wxBOTTOM, 3);
    // The first two modes have shorter names and make do with a narrower list.
    const int listWidth = ScaledPixels(m_mode <= MODE_ECG ? 150 : 200);
    m_list = new wxListBox(this, ID_PARAMETER_LIST, wxDefaultPosition, wxSize(listWidth, -1), 0, nullptr,
                           wxLB_EXTENDED);
    listColumn->Add(m_list, 1, wxEXPAND | wxALL, 3);

    auto* graphColumn = new wxBoxSizer(wxVERTICAL);
    middle->Add(graphColumn, 1, wxEXPAND | wxALL, 2);
    graphColumn->Add(new wxStaticText(this, wxID_STATIC, _("Place the two cursors as shown in the above diagram")), 0,
                     wxALL, 3);
    m_graph = new CkymBaseChart(this, ID_GRAPH, wxDefaultPosition, wxSize(ScaledPixels(650), ScaledPixels(150)),
                                wxSIMPLE_BORDER);
    m_graph->SetName(wxS("Advanced Calc Graph"));
    m_graph->SetCursorMode(2, 0, 1, CkymBaseChart::IsOnline());
    m_graph->SetDisplayChannel(m_channel);
    // A click on the graph gives it the keys that nudge the cursor under the pointer.
    m_graph->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) {
        m_graph->SetFocus();
        event.Skip();
    });
    // Key events do not travel up to the parent window, so the dialog's own event table would miss
    // keys pressed on the graph; the same handler is bound here as well.
    m_graph->Bind(wxEVT_KEY_UP, &CAdvCalcDlg::OnKeyUp, this);
    // The arrows are the graph's: pressed there they do not move the focus on.
    m_graph->Bind(wxEVT_KEY_DOWN, [](wxKeyEvent& event) {
        if (event.GetKeyCode() != WXK_LEFT && event.GetKeyCode() != WXK_RIGHT)
            event.Skip();
    });
    graphColumn->Add(m_graph, 1, wxEXPAND | wxALL, 3);
    // The graph is hidden, not left out, so m_graph is valid after this method even without a
    // channel.
    if (!m_channel)
        m_graph->Hide();

    m_sheet = new wxGrid(this, ID_SHEET, wxDefaultPosition, wxSize(ScaledPixels(650), 175), wxWANTS_CHARS,
                         wxS("wxSheet"));
    top->Add(m_sheet, 0, wxEXPAND | wxALL, 5);

    AddCancelOkRow(this, top);
    // Only the label changes. The button keeps wxID_OK, so it still ends the modal loop with the
    // result the caller tests for.
    if (wxWindow* ok = FindWindow(wxID_OK))
        ok->SetLabel(_("Add To Journal"));
}

void CAdvCalcDlg::InitResultsSheet()
{
    const std::vector<wxString>& names = ParameterNames(m_mode);
    const int count = static_cast<int>(names.size());
    // A grid's table may be created only once, so a sheet that already has rows or columns is left
    // as it is.
    if (m_sheet->GetNumberRows() == 0 && m_sheet->GetNumberCols() == 0)
        m_sheet->CreateGrid(1, count);
    m_current_row = 0;
    m_sheet->SetRowLabelSize(ScaledPixels(80));
    m_list->Clear();
    for (int i = 0; i < count; ++i)
    {
        m_sheet->SetColLabelValue(i, names[static_cast<size_t>(i)]);
        m_list->Append(names[static_cast<size_t>(i)]);
    }
    m_sheet->SetRowLabelValue(0, _("Save"));
    // One attribute serves all the columns. SetAttr takes over one reference each time, so IncRef
    // supplies it, and the DecRef after the loop gives back the one from new: with 11 columns the
    // count goes from 1 to 12 and ends at 11.
    auto* readOnly = new wxGridCellAttr;
    readOnly->SetReadOnly();
    for (int i = 0; i < count; ++i)
    {
        m_sheet->SetCellValue(0, i, wxS("-"));
        m_sheet->SetColMinimalWidth(i, 70);
        m_sheet->SetColSize(i, ScaledPixels(100));
        WidenColumnFor(i, names[static_cast<size_t>(i)], true);
        readOnly->IncRef();
        m_sheet->SetAttr(0, i, readOnly);
    }
    readOnly->DecRef();
    m_sheet->ForceRefresh();
    // Bit i stands for parameter i, so a mask of 5 selects the first and the third. The limit of
    // 32 keeps the shift within the mask's width.
    for (int i = 0; i < count && i < 32; ++i)
        if (m_mask & (1u << i))
            m_list->SetSelection(i);
    // Autosizing can make the column narrower than the others, so the common width and then the
    // width of its name are put back as lower bounds.
    m_sheet->AutoSizeColumn(0, false);
    m_sheet->SetColSize(0, std::max(m_sheet->GetColSize(0), ScaledPixels(100)));
    WidenColumnFor(0, names.front(), true);
    Layout();
}

// Only ever widens, so earlier rows stay readable when a later value is shorter. The label flag
// picks the font the text is drawn in, since headers and cells may differ; the 12 pixels are room
// beside the text.
void CAdvCalcDlg::WidenColumnFor(int col, const wxString& text, bool label)
{
    // A column never hides its name or a value (times of day are long).
    int width = 0;
    int height = 0;
    const wxFont font = label ? m_sheet->GetLabelFont() : m_sheet->GetDefaultCellFont();
    m_sheet->GetTextExtent(text, &width, &height, nullptr, nullptr, &font);
    if (width + 12 > m_sheet->GetColSize(col))
        m_sheet->SetColSize(col, width + 12);
}

// Expects start not after end, and m_results already sized and filled with "-", as Calculate
// leaves it: slots without a value are not touched. The peak settings are read afresh on each
// call, so a changed field counts from the next measurement on.
bool CAdvCalcDlg::Measure(int32_t start, int32_t end)
{
    const int count = m_channel->GetCount();
    // The whole channel is copied, not just the part between the cursors, so start and end stay
    // valid as indices into the samples.
    std::vector<double> samples(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        samples[static_cast<size_t>(i)] = m_channel->GetDisplayValue(i);
    const float rate = DisplayState().m_sampling_rate;

    AdvancedCalcResult result;
    switch (m_mode)
    {
    case MODE_SPIROMETRY:
        result = AdvancedCalc::Spirometry(samples, start, end, rate);
        break;
    case MODE_ECG:
        result = AdvancedCalc::EcgBeat(samples, start, end, rate);
        break;
    case MODE_BLOOD_PRESSURE:
        result = AdvancedCalc::BloodPressurePulse(samples, start, end, rate);
        break;
    default:
    {
        PeakAnalysisSetup setup;
        // With no selection the combo box gives -1, which is raised to 0, the positive peak.
        setup.m_peakType = m_peak_type ? std::max(m_peak_type->GetSelection(), 0) : 0;
        if (m_baseline_seconds)
            setup.m_baselineSeconds = m_baseline_seconds->GetValue();
        if (m_upper_threshold)
            setup.m_upperPercent = m_upper_threshold->GetValue();
        if (m_pulse_width)
            setup.m_midPercent = m_pulse_width->GetValue();
        if (m_lower_threshold)
            setup.m_lowerPercent = m_lower_threshold->GetValue();
        result = AdvancedCalc::PeakAnalysis(samples, start, end, rate, setup);
        break;
    }
    }
    // Returning here leaves every slot of m_results at "-".
    if (!result.m_ok)
        return false;

    // Builds the format in two steps: a precision of 3 gives "%.3f", which is then used for each
    // value.
    const wxString format = wxString::Format(wxS("%%.%df"), AdvCalcPrecision());
    for (size_t k = 0; k < m_results.size() && k < result.m_values.size(); ++k)
    {
        const std::optional<double>& value = result.m_values[k];
        if (!value)
            continue; // stays "-"
        // An instant is a position in samples, not a quantity. It is shown as a time of day if
        // there is one, otherwise divided by the rate: sample 500 at a rate of 200 reads 2.5
        // seconds. With neither a time nor a positive rate the text is empty and falls back to
        // "-".
        if (result.m_instant[k])
        {
            const wxString time = DisplayState().FormatTimeOfDay(static_cast<int32_t>(*value));
            // Without a recording start the instant is given in seconds.
            m_results[k] = !time.empty() || !(rate > 0.0f) ? time : wxString::Format(format, *value / rate);
            if (m_results[k].empty())
                m_results[k] = wxS("-");
        }
        else
            m_results[k] = wxString::Format(format, *value);
    }
    return true;
}

// Runs on every cursor move and once from Create. It does nothing until channel, graph and sheet
// all exist.
void CAdvCalcDlg::Calculate()
{
    if (!m_channel || !m_graph || !m_sheet)
        return;
    wxBusyCursor wait;
    // Noted before measuring, so the positions are up to date even when the measurement fails;
    // OnCursorsMoved compares with them to tell which cursor was dragged.
    m_measured_at[0] = m_graph->m_cursor_pos[0];
    m_measured_at[1] = m_graph->m_cursor_pos[1];
    const int32_t first = static_cast<int32_t>(m_graph->m_cursor_pos[0]);
    const int32_t second = static_cast<int32_t>(m_graph->m_cursor_pos[1]);
    m_results.assign(ParameterNames(m_mode).size(), wxS("-"));
    // The cursors may have been dragged past each other, so the smaller position goes first. If
    // the measurement fails, the sheet keeps the values it last showed.
    if (!Measure(std::min(first, second), std::max(first, second)))
        return;
    // The last row is the one still open; the rows above it are kept results and are not written
    // again.
    m_current_row = m_sheet->GetNumberRows() - 1;
    const int columns = std::min(m_sheet->GetNumberCols(), static_cast<int>(m_results.size()));
    for (int i = 0; i < columns; ++i)
    {
        m_sheet->SetCellValue(m_current_row, i, m_results[static_cast<size_t>(i)]);
        WidenColumnFor(i, m_results[static_cast<size_t>(i)], false);
    }
    Layout();
}

void CAdvCalcDlg::OnCursorsMoved(wxCommandEvent&)
{
    // The keys move the cursor dragged last: the one that is not where the last
    // measurement found it (the event comes after the drag has ended).
    if (m_graph)
        for (int k = 0; k < 2; ++k)
            if (m_graph->m_cursor_pos[k] != m_measured_at[k])
                m_key_cursor = k + 1;
    // Has to come after the comparison above, because Calculate overwrites m_measured_at with the
    // new positions.
    Calculate();
}

void CAdvCalcDlg::OnSheetLabelClick(wxGridEvent& event)
{
    // A column of -1 means a row label was clicked. Clicks on column headers are passed on to the
    // grid's own handling.
    if (event.GetCol() != -1)
    {
        event.Skip();
        return;
    }
    // Whichever row label was clicked, the new row goes to the end. With one row, that row is
    // renamed "1" and the new one, at index 1, becomes "Save"; its cells stay empty until the next
    // successful measurement.
    const int n = m_sheet->GetNumberRows();
    m_sheet->AppendRows(1);
    for (int r = 0; r < n; ++r)
        m_sheet->SetRowLabelValue(r, wxString::Format(wxS("%d"), r + 1));
    m_sheet->SetRowLabelValue(n, _("Save"));
    m_current_row = n;
    m_sheet->MakeCellVisible(n, 0);
}

// Reached from the dialog's event table and from the graph's own binding. It acts on key release,
// so one press moves the cursor by one step however long it is held.
void CAdvCalcDlg::OnKeyUp(wxKeyEvent& event)
{
    // A key the graph itself received is the graph's even where the toolkit has
    // not followed the focus into the dialog (no window manager to activate it).
    wxWindow* focus = wxWindow::FindFocus();
    const bool onGraph = m_graph && (event.GetEventObject() == m_graph || focus == m_graph);
    if (!onGraph)
    {
        if (!focus)
            event.Skip();
        return;
    }
    // Until a cursor has been dragged there is none for the arrows to move.
    if (m_key_cursor == 0)
        return;
    // The step is 1, plus 5 with Shift, plus 10 with Ctrl: 1, 6, 11 or 16 points. Both keys
    // together are tested first, since either single test would also match them.
    int step = 1;
    if (event.ShiftDown() && event.ControlDown())
        step = 16;
    else if (event.ControlDown())
        step = 11;
    else if (event.ShiftDown())
        step = 6;
    // The arrows move the cursor the way they point.
    if (event.GetKeyCode() == WXK_LEFT)
        step = -step;
    else if (event.GetKeyCode() != WXK_RIGHT)
        return;
    // Held to the display; the dialog's cursors are its own, as a drag leaves the
    // main window's cursors where they are.
    const float last = static_cast<float>(std::max(m_graph->GetNumPoints() - 1, 0));
    float positions[2] = {m_graph->m_cursor_pos[0], m_graph->m_cursor_pos[1]};
    // A reference into the copy, so the other cursor goes back to the graph unchanged.
    float& moved = positions[m_key_cursor - 1];
    moved = std::clamp(moved + static_cast<float>(step), 0.0f, last);
    // The graph gets the positions first, because Calculate reads them from there. Measuring right
    // away also renews m_measured_at, so a later drag is not confused with this move.
    m_graph->SetCursorPositions(positions[0], positions[1]);
    Calculate();
}

// The text has one line of names and one line per row, including the open "Save" row, without the
// row labels. With the first and third spirometry parameters selected and ";" as separator, the
// first line is "TV;ERV;" and the mask becomes 5. With nothing selected the mask is 0 and the
// lines are empty.
wxString CAdvCalcDlg::GetResultsAsText(const wxString& separator)
{
    wxString text;
    const int cols = m_sheet->GetNumberCols();
    const int rows = m_sheet->GetNumberRows();
    uint32_t mask = 0;
    std::vector<int> selected;
    for (int i = 0; i < cols && i < static_cast<int>(m_list->GetCount()); ++i)
        if (m_list->IsSelected(i))
        {
            if (i < 32)
                mask |= 1u << i;
            selected.push_back(i);
            text << m_sheet->GetColLabelValue(i) << separator;
        }
    m_mask = mask;
    text << wxS("\n");
    for (int r = 0; r < rows; ++r)
    {
        for (int i : selected)
            text << m_sheet->GetCellValue(r, i) << separator;
        text << wxS("\n");
    }
    return text;
}

// On Cancel, results and mask keep the caller's values. The channel is passed as a reference, so
// in this path the dialog always has one.
EAnalysisDialogResult IAnalysisCommandUi::RunAdvancedCalculationDialog(wxWindow* parent, const wxString& title,
                                                                       CDisplayChannel& channel, int mode,
                                                                       uint32_t& mask, const wxString& separator,
                                                                       wxString& results)
{
    CAdvCalcDlg dialog(parent, &channel, mode, mask, CAdvCalcDlg::ID_DIALOG, title);
    if (dialog.ShowModal() != wxID_OK)
        return EAnalysisDialogResult::Cancel;
    // The text has to be fetched first: building it is what stores the current selection as the
    // mask read on the next line.
    results = dialog.GetResultsAsText(separator);
    mask = dialog.GetSelectedParameterMask();
    return EAnalysisDialogResult::Ok;
}
