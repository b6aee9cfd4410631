/*
 * Turns a recorded flow trace into a flow-head calibration and writes it to a file.
 * RunFlowHeadCalibration builds the dialog, hands it the document and runs it modally;
 * SetCalibrationData fills controls, so it has to follow their creation. Choosing a channel binds
 * its trace, the display length and two cursors, and OnCalibrate gathers these with the two spin
 * values into the input for m_calibration. The result stays in m_calibration, from which the
 * curves are plotted and the file is saved. Saving follows the Calibrate button directly and does
 * not wait for OK.
 */
#include "calibration/FlowHeadCalDlg.h"

#include "acquisition/AcquisitionModule.h"
#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "shared/OkCancelRow.h"
#include "shared/SetupDialogBase.h"
#include "charts/AxisPanel.h"
#include "charts/XYDataChart.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "shared/AnalysisCommandUi.h"
#include "shared/DialogScale.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <algorithm>
#include <cmath>
#include <map>

// Creation by class name goes through the default constructor, which runs Init alone; Create has
// to follow before a control is touched.
wxIMPLEMENT_DYNAMIC_CLASS(CFlowHeadCalDlg, wxDialog);

wxBEGIN_EVENT_TABLE(CFlowHeadCalDlg, wxDialog)
    EVT_COMBOBOX(CFlowHeadCalDlg::ID_CHANNEL, CFlowHeadCalDlg::OnChannelSelected)
    EVT_BUTTON(CFlowHeadCalDlg::ID_CALIBRATE, CFlowHeadCalDlg::OnCalibrate)
wxEND_EVENT_TABLE()

namespace
{
// One curve point per bin, so the same index addresses a plotted point and its bin.
constexpr int CURVE_POINTS = FlowHeadCalibration::BIN_COUNT;
// Room above the highest measured conductance on the curve's axis.
constexpr double CURVE_HEADROOM = 0.2;
// XY chart styles: a polyline of pen width style - 2.
constexpr int STYLE_THICK_LINE = 4;
// By the rule above, 4 gives a pen 2 wide and 3 a pen 1 wide.
constexpr int STYLE_THIN_LINE = 3;
// Shared by the y axis and the corner panel beneath it, so that the x axis starts exactly under
// the curve's left edge.
constexpr int Y_AXIS_WIDTH = 75;

// A spin control wide enough for its number and its buttons.
wxSpinCtrlDouble* NewSpin(wxWindow* parent, int id)
{
    // Range 0 to 100 in steps of 1; the initial 5 is replaced by SetCalibrationData.
    auto* spin = new wxSpinCtrlDouble(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS,
                                      0.0, 100.0, 5.0, 1.0);
    spin->SetDigits(2);
    // Measured with the upper limit at two decimals, the longest text the control can show; a
    // change of range or digits needs a new sample text.
    const int width = std::max(default_control_width, spin->GetSizeFromTextSize(spin->GetTextExtent("100.00").x).x);
    spin->SetMinSize(wxSize(width, -1));
    return spin;
}
} // namespace

// The frame's "Calibrate FlowHead" command ends here.
EAnalysisDialogResult IAnalysisCommandUi::RunFlowHeadCalibration(wxWindow* parent, CVgfDocument& doc)
{
    // The dialog lives only for this call and borrows the document, which therefore has to outlast
    // the modal loop.
    CFlowHeadCalDlg dialog(parent);
    dialog.SetCalibrationData(&doc);
    return dialog.ShowModal() == wxID_OK ? EAnalysisDialogResult::Ok : EAnalysisDialogResult::Cancel;
}

// Init comes first because it nulls the control pointers that Create fills; the other way round
// they would be lost. The size is scaled here and not in Create, so a direct caller of Create
// passes a scaled size.
CFlowHeadCalDlg::CFlowHeadCalDlg(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                 const wxSize& size, long style)
{
    Init();
    Create(parent, id, caption, pos, ScaledDialogSize(size), style);
}

// The size asked for acts as a minimum in each direction: 800 over a layout of 640 gives 800, a
// layout of 900 stays at 900. Zero or a negative value keeps what the layout gave.
bool CFlowHeadCalDlg::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                             const wxSize& size, long style)
{
    if (!CSetupDialogBase::CreateDialogWindow(*this, parent, id, caption, pos, size, style,
                                              [this] { CreateControls(); }))
        return false;
    // The picture wants the size asked for, not only the controls' minimum.
    SetSize(size.GetWidth() > 0 ? std::max(size.GetWidth(), GetSize().GetWidth()) : GetSize().GetWidth(),
            size.GetHeight() > 0 ? std::max(size.GetHeight(), GetSize().GetHeight()) : GetSize().GetHeight());
    // Centring comes after the final size, as growing the window afterwards would shift its
    // middle.
    Centre(wxBOTH);
    return true;
}

// The sampling rate and the channel number are not reset here; they rely on their initialisers in
// the class.
void CFlowHeadCalDlg::Init()
{
    m_document = nullptr;
    m_trace = nullptr;
    m_display_length = 0;
    m_flow_chart = nullptr;
    m_channel = nullptr;
    m_baseline = nullptr;
    m_volume = nullptr;
    m_y_axis = nullptr;
    m_curve_chart = nullptr;
    m_x_axis = nullptr;
}

void CFlowHeadCalDlg::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    m_flow_chart = new CkymBaseChart(this, ID_FLOW_CHART, wxDefaultPosition, wxSize(-1, ScaledPixels(150)),
                                     wxSUNKEN_BORDER);
    // Proportion 0 keeps the chart's height; the row below has proportion 1 and takes the extra
    // height of a resized dialog.
    top->Add(m_flow_chart, 0, wxEXPAND | wxALL, 5);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    top->Add(row, 1, wxEXPAND | wxALL, 5);

    auto* column = new wxBoxSizer(wxVERTICAL);
    row->Add(column, 1, wxEXPAND | wxALL, 5);
    auto* grid = new wxFlexGridSizer(2, 3, 0, 0);
    grid->AddGrowableCol(1);
    column->Add(grid, 0, wxEXPAND);
    grid->Add(new wxStaticText(this, wxID_STATIC, _("Flow") + wxS(" ") + _("Channel")), 0,
              wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_channel = new wxComboBox(this, ID_CHANNEL, wxS("Channel 1"), wxDefaultPosition, wxDefaultSize, 0, nullptr,
                               wxCB_READONLY);
    grid->Add(m_channel, 1, wxEXPAND | wxALL, 5);
    // A filler for the third cell: without it the baseline label would move up into the first row.
    grid->Add(new wxStaticText(this, wxID_STATIC, wxS(" ")), 0, wxALL, 5);
    grid->Add(new wxStaticText(this, wxID_STATIC, _("Baseline: Use first")), 0,
              wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_baseline = NewSpin(this, ID_BASELINE);
    grid->Add(m_baseline, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    grid->Add(new wxStaticText(this, wxID_STATIC, _("seconds as zero")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    auto* calibrate = new wxBoxSizer(wxHORIZONTAL);
    column->Add(calibrate, 0, wxALL, 5);
    calibrate->Add(new wxButton(this, ID_CALIBRATE, _("Calibrate difference between cursors to")), 0,
                   wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_volume = NewSpin(this, ID_VOLUME);
    calibrate->Add(m_volume, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    calibrate->Add(new wxStaticText(this, wxID_STATIC, _("Liters")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    auto* block = new wxBoxSizer(wxHORIZONTAL);
    row->Add(block, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    auto* left = new wxBoxSizer(wxVERTICAL);
    block->Add(left, 0);
    // Wider than the labels alone: the title stands beside them.
    m_y_axis = new CAxisPanel(this, ID_Y_AXIS, wxDefaultPosition,
                              wxSize(ScaledPixels(Y_AXIS_WIDTH), ScaledPixels(300)));
    left->Add(m_y_axis, 0);
    // Fills the corner below the y axis, so that both halves of the block are 300 + 50 scaled
    // pixels high.
    left->Add(new wxPanel(this, ID_CORNER, wxDefaultPosition,
                          wxSize(ScaledPixels(Y_AXIS_WIDTH), ScaledPixels(50))),
              0);
    auto* right = new wxBoxSizer(wxVERTICAL);
    block->Add(right, 0);
    // The chart's width and height repeat those of the two axis panels; they have to change
    // together or the tick labels no longer match the curve.
    m_curve_chart =
        new CXYDataChart(this, ID_CURVE_CHART, wxDefaultPosition, wxSize(ScaledPixels(300), ScaledPixels(300)));
    right->Add(m_curve_chart, 0);
    m_x_axis = new CAxisPanel(this, ID_X_AXIS, wxDefaultPosition, wxSize(ScaledPixels(300), ScaledPixels(50)));
    right->Add(m_x_axis, 0);
    // Both panels have to exist by now. The chart is only given pointers; the dialog, as parent
    // window, destroys the panels.
    m_curve_chart->m_x_axis = m_x_axis;
    m_curve_chart->m_y_axis = m_y_axis;

    AddOkCancelRow(this, top, wxALIGN_RIGHT);
}

// Without a document the list is emptied and nothing further is set.
void CFlowHeadCalDlg::SetCalibrationData(CVgfDocument* document)
{
    m_document = document;
    m_channel->Clear();
    if (!document)
        return;
    m_sampling_rate = document->GetSamplingRate();
    // The map is ordered by key, so the list runs by rising channel number and its first item is
    // the lowest.
    std::map<int, wxString> titles;
    document->GetChannelTitleMap(titles);
    // The channel number itself travels in the client data pointer, since a list position need not
    // equal it. Nothing is allocated, so clearing the list leaves nothing to free.
    for (const auto& [number, title] : titles)
        m_channel->Append(title, reinterpret_cast<void*>(static_cast<intptr_t>(number)));
    if (!titles.empty())
        m_channel->SetSelection(0);
    m_baseline->SetValue(10.0);
    m_volume->SetValue(3.0);
    // Setting the selection from code sends no event, so the handler is called directly to bind
    // the first channel.
    wxCommandEvent none;
    OnChannelSelected(none);
    ShowFlatCurve();
}

// A placeholder until the first calibration. Point heights are fractions of the axis: 0.5 on an
// axis from 0.05 to 0.1 reads as 0.075.
void CFlowHeadCalDlg::ShowFlatCurve()
{
    m_measured = {{0.0, 0.5}, {1.0, 0.5}};
    m_fitted.clear();
    m_curve_chart->SetData({&m_measured}, {*wxBLACK}, {STYLE_THICK_LINE});
    m_y_axis->SetAxis(_("FlowHead Calibration Curve x100"), 0.1, 0.05, 1, 5, false, wxS("%4.2f"), *wxBLACK);
    m_x_axis->SetAxis(_("Flow"), 1.0, 0.0, 0, 5, false, wxS("%4.2f"), *wxBLACK);
    m_curve_chart->SetCursorMode(0, 0, 1, CkymBaseChart::IsOnline());
    m_curve_chart->Redraw();
}

// The event is not read, which lets SetCalibrationData call this with an empty one. No selection
// becomes channel number -1 and so no trace.
void CFlowHeadCalDlg::OnChannelSelected(wxCommandEvent&)
{
    const int item = m_channel->GetSelection();
    m_channel_number = item == wxNOT_FOUND
                           ? -1
                           : static_cast<int>(reinterpret_cast<intptr_t>(m_channel->GetClientData(
                                 static_cast<unsigned>(item))));
    m_trace = m_document && m_channel_number >= 0 ? m_document->FindDsplChannelByMappedIndex(m_channel_number)
                                                  : nullptr;
    if (!m_trace)
    {
        m_flow_chart->Hide();
        // A null trace and a length of 0 go together; OnCalibrate then returns at its first check.
        m_display_length = 0;
        Layout();
        return;
    }
    // A channel with a trace brings the chart back after one without.
    m_flow_chart->Show();
    m_flow_chart->SetCursorMode(2, 0, 1, CkymBaseChart::IsOnline());
    m_flow_chart->SetDisplayChannel(m_trace);
    m_display_length = DisplayState().m_num_data_points;
    // Places the cursors one fiftieth in from each end, in whole samples: 5000 points give 100 and
    // 4900.
    m_flow_chart->SetCursorPositions(static_cast<float>(m_display_length / 50),
                                     static_cast<float>(49 * m_display_length / 50));
    // Showing or hiding the chart changes the space the sizer has to share out, so the layout is
    // redone on both paths.
    Layout();
}

void CFlowHeadCalDlg::OnCalibrate(wxCommandEvent&)
{
    if (!m_trace || !m_document)
        return;
    FlowHeadCalibrationInput in;
    CDisplayChannel* trace = m_trace;
    // Samples are read one by one through the trace instead of being copied, so the trace has to
    // stay alive while Calibrate runs.
    in.value = [trace](int i) { return trace->GetDisplayValue(i); };
    // Cursor positions count display samples, the same unit as display_length.
    in.cursor1 = m_flow_chart->m_cursor_pos[0];
    in.cursor2 = m_flow_chart->m_cursor_pos[1];
    in.display_length = m_display_length;
    in.sampling_rate = m_sampling_rate;
    in.baseline_seconds = static_cast<float>(m_baseline->GetValue());
    in.volume_litres = static_cast<float>(m_volume->GetValue());
    in.master_model_code = m_document->GetDataModule().GetAcquisitionModule().GetPrimaryModel();
    // A trace without units settings goes in with a slope of 1.
    in.units_slope = m_trace->GetSettings() ? m_trace->GetSettings()->GetSlope() : 1.0;
    {
        // The inner block ends the busy cursor before the curves are drawn and the file chooser
        // opens.
        wxBusyCursor busy;
        m_calibration.Calibrate(in);
    }
    // Plotted before the chooser appears, so the new curve is there while the user decides whether
    // to save it.
    PlotCurves();
    SaveCalibrationFile();
}

// Finds the range of the measured bins, derives the axis from it and stores every point as a
// fraction of that axis.
void CFlowHeadCalDlg::PlotCurves()
{
    const FlowHeadCalibration& c = m_calibration;
    if (c.m_bin_count <= 0)
        return;
    // The limits start crossed, with the maximum below the minimum; if they are still crossed
    // after the loop, no bin was measured.
    double mx = -1000000.0;
    double mn = 10000000.0;
    // Bin 0 counts neither for the range nor for the measured curve below; both loops have to
    // agree on this.
    for (int j = 1; j < c.m_bin_count; ++j)
        if (c.m_bin_samples.size() > static_cast<size_t>(j) && c.m_bin_samples[static_cast<size_t>(j)] > 0.0)
        {
            mx = std::max(mx, c.m_raw[static_cast<size_t>(j)]);
            mn = std::min(mn, c.m_raw[static_cast<size_t>(j)]);
        }
    // Without a measured bin (or with one value only) the flat table shows at mid height.
    if (mx < mn)
        mx = mn = c.m_raw.empty() ? 0.0 : c.m_raw[0];
    // Raw values from 0.0006 to 0.0010 give lo 0.06 and span 0.04. With the headroom the axis
    // covers 0.048, from 0.06 to 0.108, and the highest point lies at 0.04 / 0.048 = 0.83.
    double lo = 100.0 * mn;
    double span = 100.0 * mx - lo;
    if (!(span > 0.0))
    {
        // A single value of 0.0008 gives lo 0.08 and span 0.016, and lo then drops to 0.072. The
        // floor of 1e-6 keeps the divisions below from dividing by zero when the value is 0.
        span = std::max(std::fabs(lo) * 0.2, 1e-6);
        lo -= span / 2.0;
    }
    // The axis reaches above the highest measured value: the points are scaled
    // to the axis so that its labels read them.
    const double axisSpan = span * (1.0 + CURVE_HEADROOM);
    // The measured curve joins the bins that strokes crossed: the others only
    // hold the first estimate, which would draw a comb between them.
    m_measured.clear();
    // Sized in advance because it is filled by index, while the measured list grows only by the
    // bins it keeps.
    m_fitted.assign(CURVE_POINTS, ChartPoint());
    for (int i = 0; i < CURVE_POINTS; ++i)
    {
        // Point i stands at i / CURVE_POINTS, and the x axis ends at CURVE_POINTS times the step,
        // so it reads as a flow of i steps.
        const double x = static_cast<double>(i) / CURVE_POINTS;
        const auto at = static_cast<size_t>(i);
        if (i > 0 && at < c.m_bin_samples.size() && c.m_bin_samples[at] > 0.0)
            m_measured.push_back({x, (100.0 * c.m_raw[at] - lo) / axisSpan});
        m_fitted[at] = {x, (100.0 * c.m_fitted[at] - lo) / axisSpan};
    }
    // With no measured bin the whole raw table is drawn instead, bin 0 included.
    if (m_measured.empty())
        for (int i = 0; i < CURVE_POINTS; ++i)
            m_measured.push_back(
                {static_cast<double>(i) / CURVE_POINTS, (100.0 * c.m_raw[static_cast<size_t>(i)] - lo) / axisSpan});
    // Lists, colours and styles belong together by position: black and thick for measured, blue
    // and thin for fitted.
    m_curve_chart->SetData({&m_measured, &m_fitted}, {*wxBLACK, *wxBLUE}, {STYLE_THICK_LINE, STYLE_THIN_LINE});
    m_y_axis->SetAxis(wxS("FlowHead Calibration Curve x100"), lo + axisSpan, lo, 1, 5, false, wxS("%4.2f"),
                      *wxBLACK);
    m_x_axis->SetAxis(_("Flow"), CURVE_POINTS * c.m_step, 0.0, 0, 5, false, wxS("%4.2f"), *wxBLACK);
    m_curve_chart->SetCursorMode(0, 0, 1, CkymBaseChart::IsOnline());
    m_curve_chart->Redraw();
}

bool CFlowHeadCalDlg::SaveCalibrationFile()
{
    wxFileDialog chooser(this, _("Choose a file"), wxEmptyString, _("FlowHeadCalibration.kymfcd"),
                         _("FlowHead Calibration file (*.kymfcd)|*.kymfcd"), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (chooser.ShowModal() != wxID_OK)
        return false;
    const wxString chosen = chooser.GetPath();
    const wxString path = FlowHeadCalibration::PathForChosenName(chosen);
    // The chooser asked about the name typed; the added extension names another file.
    if (path != chosen && wxFileName::FileExists(path))
    {
        // No is the default button, so a hasty Enter keeps the existing file.
        wxMessageDialog ask(this, wxString::Format(_("%s already exists.\nDo you want to replace it?"), path),
                            _("Choose a file"), wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION);
        if (ask.ShowModal() != wxID_YES)
            return false;
    }
    // Declared outside the block, so that the busy cursor is gone before an error message opens.
    bool saved = false;
    {
        wxBusyCursor busy;
        saved = m_calibration.Save(path);
    }
    // The failure is reported here because OnCalibrate ignores the returned value.
    if (!saved)
    {
        wxMessageDialog failed(this, wxString::Format(_("The flow-head calibration could not be saved to %s."), path),
                               _("Choose a file"), wxOK | wxICON_ERROR);
        failed.ShowModal();
    }
    return saved;
}
