/*
 * Edits one channel's calibration as a table of point pairs and turns the points into a formula by
 * fitting a model. Edit runs a whole session: it fills the dialog from a definition, shows it
 * modally and writes back on OK alone. The cell texts are the working copy of the points, whether
 * measured, typed or imported. FitTable parses them, calls multipoint_cal::Fit and leaves the
 * outcome in m_formula, the result labels and the two series drawn by the XY chart. OnOk keeps the
 * dialog open while a cell is unreadable, so that GetSettings stores whole points.
 */
#include "channelfunctions/MultiPointCalDlg.h"

#include "acquisition/AcquisitionSettings.h"
#include "analysis/CompChannelSettings.h"
#include "analysis/TextLineReader.h"
#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "charts/ChartEvents.h"
#include "charts/XYDataChart.h"
#include "foundation/CLocaleTextOutputStream.h"
#include "foundation/ResultCodes.h"
#include "foundation/SharedConstants.h"
#include "shared/AppResources.h"
#include "shared/DialogScale.h"
#include "shared/GridAdapter.h"

#include <algorithm>
#include <cmath>

#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/ffile.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/txtstrm.h>

wxIMPLEMENT_DYNAMIC_CLASS(CMultiPointCalDlg, wxDialog);

// The entry for wxID_OK puts OnOk ahead of wxDialog's own handling of that button. Cancel has no
// entry here and goes straight to wxDialog.
wxBEGIN_EVENT_TABLE(CMultiPointCalDlg, wxDialog)
    EVT_BUTTON(CMultiPointCalDlg::ID_CONVERT, CMultiPointCalDlg::OnConvert)
    EVT_BUTTON(CMultiPointCalDlg::ID_FIT, CMultiPointCalDlg::OnFit)
    EVT_BUTTON(CMultiPointCalDlg::ID_EXPORT, CMultiPointCalDlg::OnExport)
    EVT_BUTTON(CMultiPointCalDlg::ID_COPY_IMAGE, CMultiPointCalDlg::OnCopyImage)
    EVT_BUTTON(CMultiPointCalDlg::ID_IMPORT, CMultiPointCalDlg::OnImport)
    EVT_COMBOBOX(CMultiPointCalDlg::ID_MODEL, CMultiPointCalDlg::OnModelSelected)
    EVT_COMMAND(CMultiPointCalDlg::ID_DATA_CHART, wxEVT_CHART_CURSOR_MOVED, CMultiPointCalDlg::OnCursorMoved)
    EVT_GRID_CMD_CELL_RIGHT_CLICK(CMultiPointCalDlg::ID_TABLE, CMultiPointCalDlg::OnCellRightUp)
    EVT_MENU(CMultiPointCalDlg::ID_DELETE_ROWS, CMultiPointCalDlg::OnDeleteRows)
    EVT_BUTTON(wxID_OK, CMultiPointCalDlg::OnOk)
wxEND_EVENT_TABLE()

namespace
{
// The measured box, the rows loaded from a definition and the result labels all take their numbers
// from here, so they agree in format.
wxString CalFixed(double value)
{
    return wxString::FromUTF8(multipoint_cal::FormatFixed(value));
}

// Returns a fresh list in the chart's point type; FitTable assigns it to a member so that it
// outlives the call.
ChartPointList ToChartPoints(const std::vector<multipoint_cal::XY>& points)
{
    ChartPointList list;
    list.reserve(points.size());
    for (const multipoint_cal::XY& p : points)
        list.push_back({p.first, p.second});
    return list;
}
} // namespace

// Leaves the window and its control pointers unset; Create must follow before a method that uses
// the controls.
CMultiPointCalDlg::CMultiPointCalDlg() = default;

CMultiPointCalDlg::CMultiPointCalDlg(wxWindow* parent, int id, const wxString& caption, const wxPoint& pos,
                                     const wxSize& size, long style)
{
    Create(parent, id, caption, pos, size, style);
}

bool CMultiPointCalDlg::Create(wxWindow* parent, int id, const wxString& caption, const wxPoint& pos,
                               const wxSize& size, long style)
{
    // Keeps command events of these controls from travelling on to the parent window, where a
    // handler could be bound to the same id.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, caption, pos, ScaledDialogSize(size), style, wxS("dialog")))
        return false;
    CreateControls();
    // Sizing has to follow CreateControls, which installs the sizer. Fit replaces the requested
    // size with what the controls need, and centring comes last because it depends on the final
    // size.
    GetSizer()->Fit(this);
    GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

wxString CMultiPointCalDlg::DefaultTitle()
{
    return _("Multipoint Units Conversion Dialog");
}

// The dialog window owns the controls and the top sizer owns the nested ones, so the pointers kept
// in members are never deleted here. The order of creation is also the tab order.
void CMultiPointCalDlg::CreateControls()
{
    const int centred = wxALIGN_CENTER_VERTICAL | wxALL;
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    m_data_chart = new CkymBaseChart(this, ID_DATA_CHART, wxDefaultPosition,
                                     wxSize(ScaledPixels(700), ScaledPixels(150)));
    top->Add(m_data_chart, 0, wxEXPAND, 0);

    auto* measureRow = new wxBoxSizer(wxHORIZONTAL);
    top->Add(measureRow, 0, wxALL, 0);
    measureRow->Add(new wxButton(this, ID_CONVERT, _("Convert")), 0, centred, 5);
    // The order must match the Measure enum, because MeasureBetweenCursors switches on the
    // selected index: entry 3, V2-V1, is MEASURE_DIFFERENCE.
    const wxString kinds[] = {_("Mean"), _("Max"), _("Min"), _("V2-V1")};
    m_measure_list = new wxComboBox(this, ID_MEASURE_KIND, kinds[0], wxDefaultPosition, wxDefaultSize, 4, kinds,
                                    wxCB_READONLY);
    m_measure_list->SetSelection(MEASURE_MEAN);
    measureRow->Add(m_measure_list, 0, centred, 5);
    measureRow->Add(new wxStaticText(this, wxID_STATIC, _("between cursors :")), 0, centred, 5);
    m_measured_box = new wxTextCtrl(this, ID_MEASURED, wxEmptyString);
    measureRow->Add(m_measured_box, 0, centred, 5);
    measureRow->Add(new wxStaticText(this, wxID_STATIC, _("to")), 0, centred, 5);
    m_calibrated_box = new wxTextCtrl(this, ID_CALIBRATED, wxEmptyString);
    measureRow->Add(m_calibrated_box, 0, centred, 5);
    m_units_box = new wxTextCtrl(this, ID_UNITS, _("Volts"), wxDefaultPosition, wxSize(80, -1));
    measureRow->Add(m_units_box, 0, centred, 5);

    auto* work = new wxBoxSizer(wxHORIZONTAL);
    // This is the one row with a stretch factor, so extra height from resizing goes to the table
    // and the XY chart.
    top->Add(work, 1, wxEXPAND, 0);
    m_table = new CGridAdapter(this, ID_TABLE, wxDefaultPosition, wxSize(ScaledPixels(250), -1));
    m_table->SetMinSize(wxSize(ScaledPixels(250), ScaledPixels(150)));
    m_table->SetTableSize(0, 2);
    work->Add(m_table, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 5);
    auto* column = new wxBoxSizer(wxVERTICAL);
    work->Add(column, 1, wxEXPAND, 0);
    m_xy_chart = new CXYDataChart(this, ID_XY_CHART, wxDefaultPosition, wxSize(-1, ScaledPixels(200)));
    column->Add(m_xy_chart, 1, wxEXPAND | wxALL, 2);
    auto* fitRow = new wxBoxSizer(wxHORIZONTAL);
    column->Add(fitRow, 0, wxALL, 0);
    fitRow->Add(new wxButton(this, ID_FIT, _("Fit")), 0, centred, 2);
    // The equation-like model names read the same in every language.
    const wxString models[] = {wxS("y = m*x+ c ;eq."),       _("Polynomial equation"),
                               wxS("y = a*ln(x) + b; eq."),  wxS("y = a*exp(b*x);  eq."),
                               wxS("y = a*exp(b*x)+ c; eq."), _("Linear Interpolation")};
    // The selected index is passed as the model code to Fit and SubTypeOf, so the entries must
    // stay in the order of the multipoint_cal codes. The control reads MODEL_COUNT strings from
    // the array, which therefore must hold at least that many.
    m_model_list = new wxComboBox(this, ID_MODEL, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                  multipoint_cal::MODEL_COUNT, models, wxCB_READONLY);
    fitRow->Add(m_model_list, 0, centred, 2);
    m_order_label = new wxStaticText(this, ID_ORDER_LABEL, _("of order"));
    fitRow->Add(m_order_label, 0, centred, 2);
    // The control bounds the order to the range of the fit module, so FitTable and GetSettings
    // pass its value on without a check of their own.
    m_order_box = new wxSpinCtrl(this, ID_ORDER, wxS("2"), wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS,
                                 multipoint_cal::MIN_ORDER, multipoint_cal::MAX_ORDER, multipoint_cal::MIN_ORDER);
    fitRow->Add(m_order_box, 0, centred, 2);
    fitRow->Add(new wxStaticText(this, wxID_STATIC, _("to data")), 0, centred, 2);
    m_equation_box = new wxTextCtrl(this, ID_EQUATION, _("Equation:"), wxDefaultPosition, wxDefaultSize,
                                    wxTE_MULTILINE | wxTE_READONLY);
    column->Add(m_equation_box, 0, wxEXPAND | wxALL, 5);
    m_r_label = new wxStaticText(this, ID_R_LABEL, wxS(" "));
    column->Add(m_r_label, 0, wxEXPAND | wxALL, 5);
    m_error_label = new wxStaticText(this, ID_ERROR_LABEL, wxS(" "));
    column->Add(m_error_label, 0, wxEXPAND | wxALL, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    top->Add(buttons, 0, wxALIGN_RIGHT, 0);
    buttons->Add(new wxButton(this, ID_COPY_IMAGE, _("Copy Image")), 0, centred, 5);
    buttons->Add(new wxButton(this, ID_IMPORT, _("Import Table")), 0, centred, 5);
    buttons->Add(new wxButton(this, ID_EXPORT, _("Export")), 0, centred, 5);
    buttons->Add(new wxButton(this, wxID_CANCEL, _("&Cancel")), 0, centred, 5);
    auto* ok = new wxButton(this, wxID_OK, _("&OK"));
    ok->SetDefault();
    buttons->Add(ok, 0, centred, 5);
}

// Loads the dialog from one definition without changing it. The source may be null: the raw data
// chart is then hidden and measuring does nothing, while typing, importing and fitting still work.
// The source is not owned and has to stay valid as long as the dialog can measure from it.
void CMultiPointCalDlg::SetCompChSettingsToDialog(const CCompChannelSettings& definition, CDisplayChannel* source)
{
    m_formula = definition.m_expression;
    m_source = source;
    int32_t model = 0;
    int32_t order = multipoint_cal::MIN_ORDER;
    // The stored option holds model and order in one code; SubTypeOf in GetSettings is the way
    // back.
    multipoint_cal::ModelOf(definition.m_functionOption, model, order);
    m_model_list->SetSelection(model);
    m_order_box->SetValue(order);
    // SetSelection sends no event, so OnModelSelected does not run and the order controls have to
    // be updated by hand.
    UpdateOrderControls();

    if (const CChannelUnitsSettings* units = definition.m_sourceUnits[0])
        m_units = units->GetUnits();
    else
        m_units = m_units_box->GetValue();
    m_units_box->ChangeValue(m_units);

    if (source)
    {
        m_data_chart->SetCursorMode(2, 0, 1, false);
        m_data_chart->m_graph_style = 5;
        m_data_chart->SetDisplayChannel(source);
        m_xy_chart->SetCursorMode(0, 0, 1, false);
        m_xy_chart->m_graph_style = 4;
    }
    else
        m_data_chart->Hide();

    // The parameters hold all current values first, then all calibrated ones. With {1, 2, 3, 10,
    // 20, 30}, n is 3 and the rows become (1, 10), (2, 20) and (3, 30), as entry i belongs to
    // entry n + i. An odd last value is left out by the division.
    const size_t n = definition.m_extraParameters.size() / 2;
    m_table->SetTableSize(static_cast<int>(n), 2);
    m_table->SetColMinimalAcceptableWidth(0);
    m_table->SetRowLabelSize(ScaledPixels(30));
    m_table->SetColLabelValue(0, _("Current Value"));
    m_table->SetColLabelValue(1, _("Calibrated Value"));
    m_table->FitColumnsToLabels();
    // Both columns in view beside the row labels and a scroll bar.
    m_table->SetMinSize(wxSize(std::max(ScaledPixels(250), m_table->GetRowLabelSize() + m_table->GetColSize(0) +
                                                              m_table->GetColSize(1) + ScaledPixels(20)),
                               ScaledPixels(150)));
    for (size_t i = 0; i < n; ++i)
    {
        m_table->SetCellText(static_cast<int>(i), 0, CalFixed(definition.m_extraParameters[i]));
        m_table->SetCellText(static_cast<int>(i), 1, CalFixed(definition.m_extraParameters[n + i]));
    }
    // A hidden chart or a wider table changes the room the controls need, so the size and its
    // minimum are worked out again.
    GetSizer()->Fit(this);
    GetSizer()->SetSizeHints(this);
    Layout();
}

void CMultiPointCalDlg::UpdateOrderControls()
{
    const bool polynomial = m_model_list->GetSelection() == multipoint_cal::MODEL_POLYNOMIAL;
    m_order_label->Show(polynomial);
    m_order_box->Show(polynomial);
    // The order controls lengthen the fit row: the window grows to hold it
    // (never shrinks), else the row's last controls were squeezed over each other.
    if (wxSizer* sizer = GetSizer())
    {
        const wxSize least = sizer->ComputeFittingWindowSize(this);
        SetMinSize(wxDefaultSize);
        SetMinSize(least);
        wxSize size = GetSize();
        // IncTo raises each dimension on its own: a window of 900 by 500 with a least size of 700
        // by 560 becomes 900 by 560.
        size.IncTo(least);
        if (size != GetSize())
            SetSize(size);
    }
    // Needed even when the window keeps its size, since showing or hiding a control does not by
    // itself move its neighbours.
    Layout();
}

void CMultiPointCalDlg::OnModelSelected(wxCommandEvent&)
{
    UpdateOrderControls();
}

void CMultiPointCalDlg::OnCursorMoved(wxCommandEvent&)
{
    MeasureBetweenCursors();
}

// Runs at each cursor move. The measured box keeps its last text when there is no source, when the
// chart has fewer than two cursors, or when the positions do not span a valid range.
void CMultiPointCalDlg::MeasureBetweenCursors()
{
    if (!m_source)
        return;
    int mode = 0;
    int points = 0;
    std::vector<float> positions;
    m_data_chart->GetCursorSettings(mode, positions, points);
    if (positions.size() < 2)
        return;
    // Cursor positions are fractional and come in either order. Positions 812.7 and 300.2 are cut
    // to 812 and 300, which gives lo = 300 and hi = 812.
    const int a = static_cast<int>(positions[0]);
    const int b = static_cast<int>(positions[1]);
    const int lo = std::min(a, b);
    const int hi = std::max(a, b);
    const int L = DisplayState().m_num_data_points;
    // hi must itself be a valid index because the difference reads that sample. Refusing equal
    // positions also keeps the divisor of the mean at 1 or more.
    if (!(lo < hi && lo >= 0 && hi < L))
        return;
    float result = 0.0f;
    auto v = [this](int i) { return static_cast<float>(m_source->GetDisplayValue(i)); };
    switch (m_measure_list->GetSelection())
    {
    // The mean, like the maximum and the minimum, takes samples from lo up to but not including
    // hi: cursors at 2 and 5 add samples 2, 3 and 4 and divide by 3.
    case MEASURE_MEAN:
    {
        float sum = 0.0f;
        for (int i = lo; i < hi; ++i)
            sum += v(i);
        result = sum / static_cast<float>(hi - lo);
        break;
    }
    case MEASURE_MAX:
        // Starting from the first sample instead of 0 gives the right maximum for a stretch that
        // is negative throughout.
        result = v(lo);
        for (int i = lo + 1; i < hi; ++i)
            result = std::max(result, v(i));
        break;
    case MEASURE_MIN:
        result = v(lo);
        for (int i = lo + 1; i < hi; ++i)
            result = std::min(result, v(i));
        break;
    // The later sample minus the earlier one, whichever cursor was moved: 1.5 at lo and 4.0 at hi
    // give 2.5. This is the one kind that reads the sample at hi.
    case MEASURE_DIFFERENCE:
        result = v(hi) - v(lo);
        break;
    default:
        break;
    }
    m_measured_box->ChangeValue(CalFixed(result));
}

void CMultiPointCalDlg::Convert()
{
    // The old row count is the index of the new row: with three rows present, the texts go to
    // index 3. They are copied unparsed, so text that is no number is found later by
    // FindUnreadableCell, on fitting or on OK.
    const int row = m_table->GetNumberRows();
    m_table->SetRowCount(row + 1);
    m_table->SetCellText(row, 0, m_measured_box->GetValue());
    m_table->SetCellText(row, 1, m_calibrated_box->GetValue());
}

void CMultiPointCalDlg::OnConvert(wxCommandEvent&)
{
    Convert();
}

void CMultiPointCalDlg::Tell(const wxString& text, long icon)
{
    wxMessageBox(text, GetTitle(), wxOK | icon, this);
}

bool CMultiPointCalDlg::FindUnreadableCell(int& row, int& col) const
{
    for (int r = 0; r < m_table->GetNumberRows(); ++r)
    {
        const wxString a = m_table->CellText(r, 0);
        const wxString b = m_table->CellText(r, 1);
        // A row left empty is no point and no fault.
        if (a.empty() && b.empty())
            continue;
        // A half-filled row gets this far too, so both of its cells are checked.
        double value = 0.0;
        for (int c = 0; c < 2; ++c)
            if (!AppResources::ParseUserNumber(c == 0 ? a : b, value))
            {
                // The position is counted from 1 for the message, and callers subtract 1 to fetch
                // the cell's text. Both outputs stay untouched when the answer is false.
                row = r + 1;
                col = c + 1;
                return true;
            }
    }
    return false;
}

void CMultiPointCalDlg::ReadTable(std::vector<double>& x, std::vector<double>& y) const
{
    x.clear();
    y.clear();
    for (int r = 0; r < m_table->GetNumberRows(); ++r)
    {
        double a = 0.0;
        double b = 0.0;
        // Both lists grow together or not at all, so they have equal length and the same index
        // means the same point. A row that does not parse is dropped without a word, which is why
        // FitTable and OnOk look for unreadable cells first.
        if (AppResources::ParseUserNumber(m_table->CellText(r, 0), a) &&
            AppResources::ParseUserNumber(m_table->CellText(r, 1), b))
        {
            x.push_back(a);
            y.push_back(b);
        }
    }
}

void CMultiPointCalDlg::FitTable()
{
    // Text still in an open cell editor is not yet in the table, so it has to be committed before
    // the cells are checked and read.
    m_table->CommitEdit();
    int row = 0;
    int col = 0;
    if (FindUnreadableCell(row, col))
    {
        Tell(wxString::Format(_("Row %d: \"%s\" is not a number."), row, m_table->CellText(row - 1, col - 1)),
             wxICON_ERROR);
        return;
    }
    std::vector<double> x;
    std::vector<double> y;
    ReadTable(x, y);
    const int model = m_model_list->GetSelection();
    // Each failure below returns before the first change to the results, so the formula, the
    // labels and the chart go on showing the previous fit. Too few points end the attempt without
    // a message.
    const multipoint_cal::CFitResult fit = multipoint_cal::Fit(model, x, y, m_order_box->GetValue());
    if (fit.code == vgf::ERR_INSUFFICIENT_DATA)
        return;
    if (fit.code == vgf::ERR_FIT_LOGARITHM)
    {
        Tell(_("Log functions take only positive numbers"));
        return;
    }
    if (fit.code != 0)
    {
        // No formula with "nan" in it: the stored one stays.
        Tell(_("These points give no usable fit of this model; the formula is unchanged."));
        return;
    }

    m_r_label->Show(model != multipoint_cal::MODEL_POLYNOMIAL);
    // The fit can come back with another order than the one asked for. The box has to follow,
    // because GetSettings stores the order from the box beside the formula.
    if (model == multipoint_cal::MODEL_POLYNOMIAL && fit.order != m_order_box->GetValue())
        m_order_box->SetValue(fit.order);
    // Interpolation yields line segments and no single equation, so m_formula keeps its previous
    // value and the equation box is emptied.
    if (model != multipoint_cal::MODEL_INTERPOLATION)
    {
        m_formula = wxString::FromUTF8(fit.formula);
        m_equation_box->ChangeValue(_("Equation:") + wxS(" ") + wxString::FromUTF8(fit.equation));
        if (fit.hasCorrelation)
            m_r_label->SetLabel(_("R Value = ") + CalFixed(fit.correlation));
        m_error_label->SetLabel(_("Sum of Squared Errors = ") + CalFixed(fit.errorSum));
        m_line_series = ToChartPoints(fit.curve);
    }
    else
    {
        m_equation_box->ChangeValue(wxEmptyString);
        m_line_series = ToChartPoints(fit.lines);
    }
    // Both series must be filled before SetData, which receives their addresses.
    m_point_series = ToChartPoints(fit.points);
    // Points black; the interpolation's segments light grey; a fitted curve blue.
    if (model == multipoint_cal::MODEL_INTERPOLATION)
        m_xy_chart->SetData({&m_point_series, &m_line_series}, {*wxBLACK, wxColour(192, 192, 192)}, {0, 1});
    else
        m_xy_chart->SetData({&m_point_series, &m_line_series}, {*wxBLACK, *wxBLUE}, {0, 3});
    Layout();
}

void CMultiPointCalDlg::OnFit(wxCommandEvent&)
{
    FitTable();
}

void CMultiPointCalDlg::OnCellRightUp(wxGridEvent& event)
{
    // PopupMenu returns after the menu has closed, so the menu can live on the stack. Choosing the
    // entry sends ID_DELETE_ROWS to this dialog, where OnDeleteRows picks it up.
    wxMenu menu;
    menu.Append(ID_DELETE_ROWS, _("Delete Selected Rows"));
    PopupMenu(&menu);
    (void)event;
}

void CMultiPointCalDlg::DeleteSelectedRows()
{
    int first = 0;
    int count = 0;
    if (!m_table->SelectedRows(first, count) || count <= 0)
        return;
    // first counts from 0 and the question from 1: first = 2 with count = 3 asks about rows 3
    // through 5.
    if (wxMessageBox(wxString::Format(_("Delete Rows %d through %d?"), first + 1, first + count), _("Delete Rows"),
                     wxYES_NO | wxICON_QUESTION, this) != wxYES)
        return;
    m_table->DeleteRows(first, count);
}

void CMultiPointCalDlg::OnDeleteRows(wxCommandEvent&)
{
    DeleteSelectedRows();
}

bool CMultiPointCalDlg::ImportTable(const wxString& path)
{
    wxString text;
    bool read = false;
    {
        // One message of our own, naming the file, instead of the system's.
        wxLogNull quiet;
        wxFFile file(path, "rb");
        read = file.IsOpened() && file.ReadAll(&text, wxConvUTF8);
    }
    if (!read)
    {
        Tell(wxString::Format(_("The file %s could not be read; the table is unchanged."), path), wxICON_ERROR);
        return false;
    }
    // The file is read and parsed in full before the table is touched, so a failed import leaves
    // the existing points alone.
    const std::vector<multipoint_cal::XY> pairs = multipoint_cal::ReadCsvTable(std::string(text.utf8_str()));
    if (pairs.empty())
    {
        Tell(wxString::Format(_("No line of %s holds two numbers separated by a comma; the table is unchanged."),
                              path),
             wxICON_ERROR);
        return false;
    }
    // An edit still open is settled before the rows change, so that its text does not land on an
    // imported point.
    m_table->CommitEdit();
    // An import replaces the table instead of adding to it: the row count becomes the number of
    // pairs, and surplus old rows go.
    m_table->SetRowCount(static_cast<int>(pairs.size()));
    for (size_t i = 0; i < pairs.size(); ++i)
    {
        const int row = static_cast<int>(i);
        m_table->SetCellText(row, 0, wxString::FromUTF8(multipoint_cal::FormatGeneral(pairs[i].first)));
        m_table->SetCellText(row, 1, wxString::FromUTF8(multipoint_cal::FormatGeneral(pairs[i].second)));
    }
    return true;
}

void CMultiPointCalDlg::OnImport(wxCommandEvent&)
{
    wxFileDialog dialog(this, _("Choose a file"), wxEmptyString,
                        _("Import Multipoint Calibration Table in CSV format"), CSV_FILE_FILTER,
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK)
        return;
    ImportTable(dialog.GetPath());
}

wxBitmap CMultiPointCalDlg::GetDialogImage()
{
    // Refresh merely marks the window for painting; Update paints it at once, so the screen is
    // current before it is copied.
    Refresh(true);
    Update();
    const wxSize size = GetClientSize();
    // A bitmap needs at least one pixel each way, hence the lower bound for an empty client area.
    wxBitmap bitmap(std::max(size.x, 1), std::max(size.y, 1), 24);
    wxMemoryDC memory(bitmap);
    // Under GTK 3 a window's own DC cannot be read back; the screen can.
    wxScreenDC screen;
    // The screen is addressed in screen coordinates, so the client area's corner has to be
    // converted first.
    const wxPoint origin = ClientToScreen(wxPoint(0, 0));
    memory.Blit(0, 0, size.x, size.y, &screen, origin.x, origin.y);
    // The bitmap has to be released from the memory DC before it is returned and used elsewhere.
    memory.SelectObject(wxNullBitmap);
    return bitmap;
}

void CMultiPointCalDlg::OnCopyImage(wxCommandEvent&)
{
    if (!wxTheClipboard->Open())
        return;
    // The clipboard takes ownership of the data object, so it is not deleted here. Each successful
    // Open needs its Close, or the clipboard stays blocked for others.
    wxTheClipboard->SetData(new wxBitmapDataObject(GetDialogImage()));
    wxTheClipboard->Close();
}

bool CMultiPointCalDlg::ExportTable(const wxString& chosen, int kind)
{
    // The order follows ExportKind and the filters offered in OnExport, so the filter index serves
    // directly as the kind: 2 gives "png". The range check below protects this lookup.
    static const char* const EXTENSIONS[] = {"txt", "jpg", "png"};
    if (kind < EXPORT_TEXT || kind > EXPORT_PNG)
        return false;
    wxFileName name(chosen);
    // The kind decides the extension, whatever was typed: "table.csv" exported as text becomes
    // "table.txt".
    name.SetExt(EXTENSIONS[kind]);
    const wxString path = name.GetFullPath();
    if (kind == EXPORT_TEXT)
    {
        m_table->CommitEdit();
        const bool written = SaveFileAtomically(path, [this](wxOutputStream& stream) {
            // The writer's result is returned to SaveFileAtomically, so that the outer call learns
            // how the writing of the text went.
            return WriteRecordText(stream, [this](wxCLocaleTextOutputStream& out) {
                const wxString endl = wxS("\n"); // CR LF by the stream
                out.WriteString(m_table->GetColLabelValue(0) + wxS("\t") + m_table->GetColLabelValue(1) + endl);
                for (int r = 0; r < m_table->GetNumberRows(); ++r)
                    out.WriteString(m_table->GetCellValue(r, 0) + wxS("\t") + m_table->GetCellValue(r, 1) + endl);
                // An empty line sets the points apart from the fit results that follow.
                out.WriteString(endl);
                out.WriteString(m_equation_box->GetValue() + endl);
                out.WriteString(m_r_label->GetLabel() + endl);
                out.WriteString(m_error_label->GetLabel() + endl);
            });
        });
        if (!written)
        {
            Tell(wxString::Format(_("The file %s could not be written."), path), wxICON_ERROR);
            return false;
        }
        Tell(_("File Exported."));
        return true;
    }
    const wxBitmapType type = kind == EXPORT_JPEG ? wxBITMAP_TYPE_JPEG : wxBITMAP_TYPE_PNG;
    // Saving a picture needs a registered handler for its type; the test avoids registering them
    // again at each export.
    if (!wxImage::FindHandler(type))
        wxInitAllImageHandlers();
    const wxImage image = GetDialogImage().ConvertToImage();
    if (!image.IsOk() || !image.SaveFile(path, type))
    {
        Tell(wxString::Format(_("The file %s could not be written."), path), wxICON_ERROR);
        return false;
    }
    return true;
}

void CMultiPointCalDlg::OnExport(wxCommandEvent&)
{
    wxFileDialog dialog(this, _("Choose a file"), wxEmptyString, wxS("ExportedData"),
                        _("Text(*.txt)|*.txt|jpeg image(*.jpg)|*.jpg|png image(*.png)|*.png"),
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return;
    ExportTable(dialog.GetPath(), dialog.GetFilterIndex());
}

void CMultiPointCalDlg::OnOk(wxCommandEvent& event)
{
    m_table->CommitEdit();
    int row = 0;
    int col = 0;
    if (FindUnreadableCell(row, col))
    {
        // Storing it would put a made-up point into the calibration.
        Tell(wxString::Format(_("Row %d: \"%s\" is not a number."), row, m_table->CellText(row - 1, col - 1)),
             wxICON_ERROR);
        return;
    }
    // Skip hands the event on to wxDialog, which ends the modal loop with wxID_OK. The return
    // above leaves Skip out, and that is what keeps the dialog open.
    event.Skip();
}

void CMultiPointCalDlg::GetSettings(CAcquisitionSettings& settings, int index)
{
    auto& definitions = settings.GetCompChannelSettings();
    auto& units = settings.GetComputedUnitsSettings();
    if (index < 0 || static_cast<size_t>(index) >= definitions.size())
        return;
    // The units list is checked on its own: if it is shorter than the definitions, the units are
    // passed over and the rest is still stored.
    if (static_cast<size_t>(index) < units.size())
        units[static_cast<size_t>(index)].SetUnits(m_units_box->GetValue());
    CCompChannelSettings& definition = definitions[static_cast<size_t>(index)];
    const int model = m_model_list->GetSelection();
    // Without a selected model the index is -1, and the stored option stays as it was.
    if (model >= 0)
        definition.m_functionOption = multipoint_cal::SubTypeOf(model, m_order_box->GetValue());
    // This is the formula of the last fit that produced one, or else the one loaded with the
    // definition.
    definition.m_expression = m_formula;
    m_table->CommitEdit();
    std::vector<double> x;
    std::vector<double> y;
    ReadTable(x, y);
    // Appending y after x gives the layout that SetCompChSettingsToDialog reads back: rows (1, 10)
    // and (2, 20) are stored as {1, 2, 10, 20}.
    x.insert(x.end(), y.begin(), y.end());
    definition.m_extraParameters = x;
}

int CMultiPointCalDlg::Edit(wxWindow* parent, CAcquisitionSettings& settings, int index, CDisplayChannel* source)
{
    auto& definitions = settings.GetCompChannelSettings();
    // An index outside the list is answered like a cancel before a window is built, and the
    // settings stay unchanged.
    if (index < 0 || static_cast<size_t>(index) >= definitions.size())
        return wxID_CANCEL;
    CMultiPointCalDlg dialog(parent);
    dialog.SetCompChSettingsToDialog(definitions[static_cast<size_t>(index)], source);
    const int result = dialog.ShowModal();
    // The values are still in the controls after the modal loop ends, so they must be fetched
    // before the dialog goes out of scope.
    if (result == wxID_OK)
        dialog.GetSettings(settings, index);
    return result;
}
