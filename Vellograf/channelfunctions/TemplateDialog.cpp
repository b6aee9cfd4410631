/*
 * Cuts a template out of a recorded waveform, puts a high and a low limit curve around it, and
 * stores all three in a channel definition when the dialog ends with OK. The limits are held as
 * offsets from the template, so the tolerance, mouse drags and resets change offsets alone, and
 * the absolute curves are formed only for drawing and storing. Whatever changes a curve ends in
 * UpdateTemplateGraph, which scales the three to the range from GetRange. The tolerance mode
 * decides which controls show and whether a drag has any effect. The controls must exist before
 * the dialog is filled, because filling writes into them.
 */
#include "channelfunctions/TemplateDialog.h"

#include "analysis/CompChannelSettings.h"
#include "channelfunctions/FnSetupRegistry.h"
#include "shared/OkCancelRow.h"
#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "charts/ChartEvents.h"
#include "charts/KymBaseChart.h"
#include "foundation/DiagnosticLog.h"
#include "foundation/TruncateToInt.h"
#include "shared/DialogScale.h"

#include <algorithm>
#include <cmath>

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

wxIMPLEMENT_DYNAMIC_CLASS(CTemplateDialog, wxDialog);

// The two points fields have no entry: their value is read when a freehand drag arrives, so
// changing one does not alter a curve by itself.
wxBEGIN_EVENT_TABLE(CTemplateDialog, wxDialog)
    EVT_COMBOBOX(CTemplateDialog::ID_TOLERANCE_MODE, CTemplateDialog::OnToleranceModeSelected)
    EVT_SPINCTRLDOUBLE(CTemplateDialog::ID_TOLERANCE, CTemplateDialog::OnToleranceChanged)
    EVT_COMBOBOX(CTemplateDialog::ID_HIGH_MODE, CTemplateDialog::OnHighLimitModeSelected)
    EVT_COMBOBOX(CTemplateDialog::ID_LOW_MODE, CTemplateDialog::OnLowLimitModeSelected)
    EVT_COMMAND(CTemplateDialog::ID_TEMPLATE_GRAPH, wxEVT_CHART_VERTICAL_DRAG, CTemplateDialog::OnTemplateGraphDrag)
    EVT_BUTTON(CTemplateDialog::ID_CREATE, CTemplateDialog::OnCreateTemplate)
wxEND_EVENT_TABLE()

namespace
{
// Beyond this many standard deviations the bump of a freehand move is exactly 0
// in double precision (exp(-0.5 x 39^2) underflows), so the points past it are
// left alone without changing any result.
constexpr double BUMP_REACH_SIGMAS = 39.0;

// The top must be strictly greater, since the span is used as a divisor. A range of 0 to 0, which
// filling stores when there are no units, is therefore refused, as are NaN and infinite ends.
bool UsableRange(double bottom, double top)
{
    return std::isfinite(bottom) && std::isfinite(top) && top > bottom;
}
} // namespace

CTemplateDialog::CTemplateDialog(wxWindow* parent, int id, const wxString& title, const wxSize& size, long style)
{
    CreateSetup(parent, id, title, size, style);
}

bool CTemplateDialog::Create(wxWindow* parent, int id, const wxString& title, const wxSize& size, long style)
{
    return CreateSetup(parent, id, title, size, style);
}

wxString CTemplateDialog::DefaultTitle()
{
    return _("Template Match Dialog");
}

// Assigns every control pointer that the other methods use without a null check, so none of those
// methods may run before it.
void CTemplateDialog::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    top->Add(new wxStaticText(this, wxID_STATIC, _("Choose a Region of the waveform to create a template.")), 0,
             wxALL, 5);
    m_data_graph = new CkymBaseChart(this, ID_DATA_GRAPH, wxDefaultPosition, wxSize(-1, ScaledPixels(150)),
                                     wxSUNKEN_BORDER);
    top->Add(m_data_graph, 0, wxEXPAND | wxALL, 2);
    m_create_button = new wxButton(this, ID_CREATE, _("Create Template from data between cursors"));
    top->Add(m_create_button, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // The only row that grows with the window's height; the data graph above keeps its scaled
    // height.
    top->Add(row, 1, wxEXPAND);
    auto* column = new wxBoxSizer(wxVERTICAL);
    row->Add(column, 0, wxALL, 5);

    auto* toleranceRow = new wxBoxSizer(wxHORIZONTAL);
    column->Add(toleranceRow);
    toleranceRow->Add(new wxStaticText(this, wxID_STATIC, _("Tolerance")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // The selected index is compared with TOLERANCE_FIXED, so the position of each text carries
    // its meaning, whatever the translation says. New entries must not shift the existing ones.
    const wxString toleranceModes[] = {_("fixed"), _("Variable")};
    m_tolerance_list = new wxComboBox(this, ID_TOLERANCE_MODE, toleranceModes[0], wxDefaultPosition, wxDefaultSize,
                                      2, toleranceModes, wxCB_READONLY);
    m_tolerance_list->SetSelection(TOLERANCE_FIXED);
    toleranceRow->Add(m_tolerance_list, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // These limits and decimals hold only until filling calls UpdateToleranceRange, which fits
    // them to the data.
    m_tolerance = new wxSpinCtrlDouble(this, ID_TOLERANCE, wxS("0"), wxDefaultPosition, wxDefaultSize,
                                       wxSP_ARROW_KEYS, 0.0, 100.0, 0.0, 0.001);
    m_tolerance->SetDigits(3);
    toleranceRow->Add(m_tolerance, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    // Both limit lists share these texts, and their order must match the LIMIT_ constants that the
    // selected index is compared with.
    const wxString limitModes[] = {_("lock curve"), _("Block Move curve"), _("freehand Move using"),
                                   _("Reset curve")};
    // Builds one limit box and hands the list and points field back through the reference
    // parameters, so that the high and low sides cannot drift apart in layout.
    auto group = [&](int boxId, const wxString& label, int listId, int pointsId, wxComboBox*& list,
                     wxSpinCtrl*& points) {
        auto* box = new wxStaticBoxSizer(new wxStaticBox(this, boxId, label), wxHORIZONTAL);
        column->Add(box, 1, wxEXPAND | wxALL, 5);
        list = new wxComboBox(this, listId, limitModes[0], wxDefaultPosition, wxDefaultSize, 4, limitModes,
                              wxCB_READONLY);
        list->SetSelection(LIMIT_LOCK);
        box->Add(list, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        // GTK's spin buttons stand beside the text: at 80 pixels they would hide it.
        points = new wxSpinCtrl(this, pointsId, wxS("1"), wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 1,
                                100, 1);
        points->SetMinSize(wxSize(std::max(ScaledPixels(80), points->GetBestSize().x), -1));
        box->Add(points, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        box->Add(new wxStaticText(this, wxID_STATIC, _("points")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        return box;
    };
    m_high_box = group(ID_HIGH_BOX, _("High Threshold Limits"), ID_HIGH_MODE, ID_HIGH_POINTS, m_high_list,
                       m_high_points);
    m_low_box = group(ID_LOW_BOX, _("Low Threshold Limits"), ID_LOW_MODE, ID_LOW_POINTS, m_low_list, m_low_points);

    m_template_graph = new CkymBaseChart(this, ID_TEMPLATE_GRAPH, wxDefaultPosition,
                                         wxSize(ScaledPixels(300), ScaledPixels(250)), wxSUNKEN_BORDER);
    // No cursors until a template is shown.
    m_template_graph->SetCursorMode(0, 0, 3, CkymBaseChart::IsOnline());
    row->Add(m_template_graph, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    top->Add(new wxStaticText(this, wxID_STATIC,
                              _("Warning!!! Sampling Speed has to be the same in all blocks for this function to "
                                "work properly")),
             0, wxALL, 5);
    AddOkCancelRow(this, top, wxALIGN_RIGHT);
}

// Supplies the vertical span shared by the tolerance limit, the drag step and the preview scale.
// Because all three use it, a drag over a tenth of the range also moves the drawn curve by a
// tenth.
void CTemplateDialog::GetRange(double& bottom, double& top) const
{
    if (UsableRange(m_bottom, m_top))
    {
        bottom = m_bottom;
        top = m_top;
        return;
    }
    // No displayed range (the channel shows none, or its top equals its bottom):
    // the template's own span with a margin, or one unit around a flat template.
    double low = 0.0, high = 0.0;
    if (!m_template.empty())
    {
        const auto [mn, mx] = std::minmax_element(m_template.begin(), m_template.end());
        low = *mn;
        high = *mx;
    }
    if (UsableRange(low, high))
    {
        // A template from 2 to 4 gets a margin of 0.2 and the range 1.8 to 4.2.
        const double margin = (high - low) * 0.1;
        bottom = low - margin;
        top = high + margin;
        return;
    }
    // A flat template at 3 gives 2 to 4; with no template the range is -1 to 1.
    const double centre = std::isfinite(low) ? low : 0.0;
    bottom = centre - 1.0;
    top = centre + 1.0;
}

void CTemplateDialog::UpdateToleranceRange()
{
    double bottom = 0.0, top = 0.0;
    GetRange(bottom, top);
    // The largest tolerance is half the range, reached in 100 steps. For a range of -5 to 5, half
    // is 5 and a step is 0.05; -log10(0.05) is about 1.3, which rounds up to 2 decimals.
    const double half = (top - bottom) * 0.5;
    const double increment = half / 100.0;
    m_tolerance->SetRange(0.0, half);
    m_tolerance->SetIncrement(increment);
    // Enough decimals to show one step.
    m_tolerance->SetDigits(std::clamp(static_cast<int>(std::ceil(-std::log10(increment))), 0, 10));
}

void CTemplateDialog::SetCompChSettingsToDialog(const CCompChannelSettings& definition,
                                                const CDisplayChannel* channel)
{
    // A negative or unusable count is no template; a list shorter than three
    // curves of the count holds as many points as it has whole triples.
    const double stored = definition.m_parameters[1];
    int n = std::isfinite(stored) && stored > 0.0 ? TruncateToInt32(stored) : 0;
    const std::vector<double>& extra = definition.m_extraParameters;
    if (extra.size() < 3 * static_cast<size_t>(n))
        n = static_cast<int>(extra.size() / 3);
    // From here on the list holds at least three times n values, so the loop below stays inside
    // it. A count of 100 with only 90 stored values becomes 30 points.
    m_num_pts_in_template = n;

    const CChannelUnitsSettings* units = definition.m_sourceUnits[0];
    // A definition made for a newly chosen function has no link yet: the shown
    // channel's own units give the same range.
    if (!units && channel)
        units = channel->GetSettings();
    // Without units both ends become 0, which UsableRange refuses, so GetRange turns to the
    // template's own values.
    m_top = units ? units->GetTop() : 0.0;
    m_bottom = units ? units->GetBottom() : 0.0;

    m_template.assign(static_cast<size_t>(n), 0.0f);
    m_high_offsets.assign(static_cast<size_t>(n), 0.0f);
    m_low_offsets.assign(static_cast<size_t>(n), 0.0f);
    // The list stores the template, then the whole high curve, then the whole low curve, all as
    // absolute values. With n = 2 and the values 1, 2, 1.5, 2.5, 0.5, 1.5, the high offsets are
    // 0.5 and 0.5 and the low ones -0.5 and -0.5.
    for (size_t i = 0; i < static_cast<size_t>(n); ++i)
    {
        m_template[i] = static_cast<float>(extra[i]);
        m_high_offsets[i] = static_cast<float>(extra[static_cast<size_t>(n) + i] - m_template[i]);
        m_low_offsets[i] = static_cast<float>(extra[2 * static_cast<size_t>(n) + i] - m_template[i]);
    }
    // Has to follow the template and the range ends, which it reads, and precede SetValue below,
    // which is subject to the limits set here.
    UpdateToleranceRange();

    m_samples.Take(channel);
    if (channel)
    {
        const CDisplayState& state = DisplayState();
        const int points = m_samples.Size();
        m_data_graph->SetData(m_samples.normalized.data(), points, 1, nullptr);
        m_data_graph->SetCursorValues(1, {static_cast<float>(state.m_cursor1), static_cast<float>(state.m_cursor2)},
                                      points, {}, true, {}, wxColour(0, 0, 255));
    }
    else
    {
        // With no channel there is nothing to cut from, but a template already in the definition
        // can still be viewed and its limits edited.
        m_data_graph->Hide();
        m_create_button->Hide();
    }
    // Any stored option other than fixed is shown as variable, so an unexpected number cannot
    // select a missing list entry.
    m_tolerance_list->SetSelection(definition.m_functionOption == TOLERANCE_FIXED ? TOLERANCE_FIXED
                                                                                 : TOLERANCE_VARIABLE);
    // Setting the value from code sends no spin event, so ApplyTolerance does not run and the
    // stored limit curves survive the filling.
    m_tolerance->SetValue(std::isfinite(definition.m_parameters[0]) ? definition.m_parameters[0] : 0.0);
    UpdateToleranceMode();
    UpdateTemplateGraph();
    Layout();
    Refresh();
}

// Reverses the filling: offsets become absolute curves again, in the same three-part order. The
// tolerance is written in variable mode too, although its field is hidden then.
void CTemplateDialog::GetCompChSettingsFromDialog(CCompChannelSettings& definition) const
{
    definition.m_functionOption = m_tolerance_list->GetSelection() == TOLERANCE_FIXED ? TOLERANCE_FIXED
                                                                                       : TOLERANCE_VARIABLE;
    definition.m_parameters[0] = m_tolerance->GetValue();
    const size_t n = static_cast<size_t>(std::max(m_num_pts_in_template, 0));
    definition.m_parameters[1] = static_cast<double>(n);
    std::vector<double>& extra = definition.m_extraParameters;
    extra.assign(3 * n, 0.0);
    // A template value of 2 with offsets 0.5 and -0.5 is stored as 2, 2.5 and 1.5.
    for (size_t i = 0; i < n; ++i)
    {
        extra[i] = m_template[i];
        extra[n + i] = m_template[i] + m_high_offsets[i];
        extra[2 * n + i] = m_template[i] + m_low_offsets[i];
    }
    if (IsDiagnosticLogOn())
        WriteDiagnosticLog(wxString::Format(wxS("CTemplateDialog::GetCompChSettingsFromDialog: m_sub_fn_type= %d "
                                                "param1 = %f param2 = %f m_num_pts_in_template = %d\n"),
                                            definition.m_functionOption, definition.m_parameters[0],
                                            definition.m_parameters[1], m_num_pts_in_template));
}

// Replaces the template with the samples between the data graph's cursors and starts new limits.
// With no samples held, the present template stays and is only redrawn.
void CTemplateDialog::CreateTemplate()
{
    if (m_samples.Size() > 0)
    {
        int mode = 0, points = 0;
        std::vector<float> positions;
        m_data_graph->GetCursorSettings(mode, positions, points);
        // Guarantees two entries for the reads below, even if the graph returned fewer positions.
        positions.resize(2, 0.0f);
        const int a = TruncateToInt32(positions[0]);
        const int b = TruncateToInt32(positions[1]);
        // The cursors may stand in either order, and the end is exclusive. With 50 samples and
        // cursors at 80 and 20, start is 20 and end is 50, which takes samples 20 to 49.
        const int start = std::clamp(std::min(a, b), 0, m_samples.Size());
        const int end = std::clamp(std::max(a, b), start, m_samples.Size());
        std::vector<double> values;
        // A failed read returns before any member is changed, so template, offsets and count still
        // belong together.
        if (m_reader && !m_reader(start, end, values))
        {
            wxLogError(_("The recorded samples between the cursors cannot be read; the template is unchanged."));
            return;
        }
        if (!m_reader)
            for (int i = start; i < end; ++i)
                values.push_back(m_samples.At(i));
        // The count comes from the values obtained, not from end - start, so it matches the three
        // vectors sized from it.
        const size_t n = values.size();
        m_num_pts_in_template = static_cast<int>(n);
        m_template.assign(values.begin(), values.end());
        // A fixed tolerance applies to the new template at once, as it is shown.
        const float t = m_tolerance_list->GetSelection() == TOLERANCE_FIXED
                            ? static_cast<float>(m_tolerance->GetValue()) : 0.0f;
        // In variable mode t is 0, so both limits start on the template itself and are then
        // dragged away from it.
        m_high_offsets.assign(n, t);
        m_low_offsets.assign(n, -t);
        // Without a usable displayed range the tolerance limits derive from the template, so they
        // must be worked out again for the new one.
        if (!UsableRange(m_bottom, m_top))
            UpdateToleranceRange();
    }
    UpdateTemplateGraph();
}

void CTemplateDialog::OnCreateTemplate(wxCommandEvent&)
{
    CreateTemplate();
}

// Overwrites every offset, so limits shaped by hand in variable mode are lost once the fixed
// tolerance is changed.
void CTemplateDialog::ApplyTolerance(double tolerance)
{
    const float t = static_cast<float>(tolerance);
    std::fill(m_high_offsets.begin(), m_high_offsets.end(), t);
    std::fill(m_low_offsets.begin(), m_low_offsets.end(), -t);
    UpdateTemplateGraph();
}

void CTemplateDialog::OnToleranceChanged(wxSpinDoubleEvent&)
{
    ApplyTolerance(m_tolerance->GetValue());
}

void CTemplateDialog::OnToleranceModeSelected(wxCommandEvent&)
{
    UpdateToleranceMode();
}

// Copies the list's choice into m_tolerance_mode, which DragCurves tests. The offsets are left
// alone, so switching the mode by itself does not move a curve.
void CTemplateDialog::UpdateToleranceMode()
{
    m_tolerance_mode = m_tolerance_list->GetSelection() == TOLERANCE_FIXED ? TOLERANCE_FIXED : TOLERANCE_VARIABLE;
    const bool variable = m_tolerance_mode != TOLERANCE_FIXED;
    m_tolerance->Show(!variable);
    for (wxStaticBoxSizer* box : {m_high_box, m_low_box})
    {
        box->GetStaticBox()->Show(variable);
        box->ShowItems(variable);
    }
    // Must come after ShowItems, which has just made both points fields visible; this hides them
    // again for a side that is not in freehand mode.
    if (variable)
        SyncLimitModes();
    Layout();
}

// Keeps at most one limit curve movable, so that a drag has a single target. If both lists ask for
// a move, the high one wins: high on block move and low on freehand leaves low locked.
void CTemplateDialog::SyncLimitModes()
{
    int h = m_high_list->GetSelection();
    int l = m_low_list->GetSelection();
    const auto moves = [](int mode) { return mode == LIMIT_BLOCK_MOVE || mode == LIMIT_FREEHAND; };
    if (moves(h))
        l = LIMIT_LOCK;
    else if (moves(l))
        h = LIMIT_LOCK;
    m_high_list->SetSelection(h);
    m_low_list->SetSelection(l);
    m_high_points->Show(h == LIMIT_FREEHAND);
    m_low_points->Show(l == LIMIT_FREEHAND);
    Layout();
}

void CTemplateDialog::LimitModeSelected(bool high)
{
    wxComboBox* list = high ? m_high_list : m_low_list;
    // The other list has to be locked before SyncLimitModes runs. That method favours the high
    // side, so with high on block move a new choice of freehand for low would otherwise be undone.
    wxComboBox* other = high ? m_low_list : m_high_list;
    const int mode = list->GetSelection();
    if (mode == LIMIT_RESET)
    {
        if (wxMessageBox(_("Are you sure you want to reset the tolerances?"), _("Reset Tolerances"),
                         wxYES_NO | wxICON_QUESTION, this) == wxYES)
        {
            std::vector<float>& offsets = high ? m_high_offsets : m_low_offsets;
            offsets.assign(static_cast<size_t>(std::max(m_num_pts_in_template, 0)), 0.0f);
        }
        // Reset is a single action rather than a lasting mode, so the list returns to lock whether
        // the question was answered with yes or no.
        list->SetSelection(LIMIT_LOCK);
        UpdateTemplateGraph();
    }
    else if (mode == LIMIT_BLOCK_MOVE || mode == LIMIT_FREEHAND)
        other->SetSelection(LIMIT_LOCK);
    SyncLimitModes();
}

void CTemplateDialog::OnHighLimitModeSelected(wxCommandEvent&)
{
    LimitModeSelected(true);
}

void CTemplateDialog::OnLowLimitModeSelected(wxCommandEvent&)
{
    LimitModeSelected(false);
}

// Moves the one unlocked limit curve. x is a position in template points and step a signed
// fraction of the vertical range; in fixed mode the drag is ignored.
void CTemplateDialog::DragCurves(float x, float step)
{
    if (m_tolerance_mode == TOLERANCE_FIXED)
        return;
    double bottom = 0.0, top = 0.0;
    GetRange(bottom, top);
    // Turns the fraction into data units: over a range of 0 to 10, a step of 0.1 moves the curve
    // by 1.
    const float d = static_cast<float>(top - bottom) * step;
    const int h = m_high_list->GetSelection();
    const int l = m_low_list->GetSelection();
    // Stays null when neither list is on a move mode, and the drag then changes nothing.
    std::vector<float>* offsets = nullptr;
    wxSpinCtrl* points = nullptr;
    bool block = false;
    if (h == LIMIT_BLOCK_MOVE)
        offsets = &m_high_offsets, block = true;
    else if (l == LIMIT_BLOCK_MOVE)
        offsets = &m_low_offsets, block = true;
    else if (h == LIMIT_FREEHAND)
        offsets = &m_high_offsets, points = m_high_points;
    else if (l == LIMIT_FREEHAND)
        offsets = &m_low_offsets, points = m_low_points;
    if (!offsets)
        return;
    if (block)
        for (float& offset : *offsets)
            offset += d;
    else
    {
        // The points field is the width (standard deviation) of a bell-shaped bump. With 5 points
        // and d = 1, the point under the cursor moves by 1, those 5 away by about 0.61 and those
        // 10 away by about 0.14.
        const double sigma = std::max(points->GetValue(), 1);
        const long long c = static_cast<long long>(std::trunc(static_cast<double>(x)));
        const long long reach = static_cast<long long>(std::ceil(BUMP_REACH_SIGMAS * sigma));
        const long long last = static_cast<long long>(offsets->size()) - 1;
        // Clipped to the vector at both ends, so a bump near an edge is cut off. With no offsets,
        // last is -1 and the loop does not run.
        for (long long i = std::max(0LL, c - reach); i <= std::min(last, c + reach); ++i)
        {
            const double k = static_cast<double>(i - c);
            (*offsets)[static_cast<size_t>(i)] += static_cast<float>(d * std::exp(-k * k * 0.5 / (sigma * sigma)));
        }
    }
    UpdateTemplateGraph();
}

void CTemplateDialog::OnTemplateGraphDrag(wxCommandEvent&)
{
    // The graph counts in preview points; a reduced preview has fewer than the template.
    const double shown = static_cast<double>(std::max<size_t>(m_template_series.size(), 1));
    // Scales the position back to template points: with 5000 points shown as 600, position 300
    // becomes 2500.
    const double x = m_template_graph->m_cursor_pos[0] * std::max(m_num_pts_in_template, 0) / shown;
    DragCurves(static_cast<float>(x), m_template_graph->m_drag_fraction);
}

// The floor of 100 covers a graph that has no real width yet and keeps the divisor in
// UpdateTemplateGraph above zero.
size_t CTemplateDialog::PreviewColumns() const
{
    const int width = m_template_graph->GetClientSize().x;
    return static_cast<size_t>(std::max(width, 100));
}

// Rebuilds all three preview series from the template and offsets, so it must be called after any
// change to them.
void CTemplateDialog::UpdateTemplateGraph()
{
    if (m_num_pts_in_template <= 0)
        return;
    double bottom = 0.0, top = 0.0;
    GetRange(bottom, top);
    const float b = static_cast<float>(bottom);
    const float span = static_cast<float>(top - bottom);
    const size_t n = static_cast<size_t>(m_num_pts_in_template);
    // Maps a curve value to the graph's scale, where the range's bottom is 0 and its top is 1.
    // Over 0 to 10, a template value of 4 gives 0.4, and a high offset of 1 puts that limit at
    // 0.5. Curve 0 is the template, 1 the high limit and 2 the low one.
    auto point = [&](size_t i, int curve) {
        const float t = m_template[i] - b;
        return (curve == 0 ? t : curve == 1 ? t + m_high_offsets[i] : t + m_low_offsets[i]) / span;
    };
    std::deque<float>* series[3] = {&m_template_series, &m_high_series, &m_low_series};
    const size_t columns = PreviewColumns();
    // Up to this length the reduction would save nothing, as it writes two values per column.
    // Beyond it every column spans at least two points, so none is empty.
    if (n <= 2 * columns)
    {
        for (int k = 0; k < 3; ++k)
        {
            series[k]->resize(n);
            for (size_t i = 0; i < n; ++i)
                (*series[k])[i] = point(i, k);
        }
    }
    else
    {
        // A template longer than the graph has pixels is shown as the lowest and
        // the highest point of each pixel column, in the order they come: the
        // same picture, drawn from a few hundred points instead of every one.
        for (int k = 0; k < 3; ++k)
        {
            series[k]->resize(2 * columns);
            for (size_t c = 0; c < columns; ++c)
            {
                // Multiplying before dividing makes each column begin where the last one ended,
                // and the final one end at n. With 1000 points in 300 columns, the first three
                // cover 0 to 2, 3 to 5 and 6 to 9.
                const size_t first = c * n / columns;
                const size_t end = (c + 1) * n / columns;
                // The positions are tracked with the values to decide which of the two is written
                // first. A flat column leaves both at first and writes its value twice.
                size_t low = first, high = first;
                float lowValue = point(first, k), highValue = lowValue;
                for (size_t i = first + 1; i < end; ++i)
                {
                    const float v = point(i, k);
                    if (v < lowValue)
                        lowValue = v, low = i;
                    if (v > highValue)
                        highValue = v, high = i;
                }
                (*series[k])[2 * c] = low <= high ? lowValue : highValue;
                (*series[k])[2 * c + 1] = low <= high ? highValue : lowValue;
            }
        }
    }
    // Series and colours pair up by position: the template is black and both limits are grey.
    m_template_graph->SetDataSeries({&m_template_series, &m_high_series, &m_low_series},
                                    {*wxBLACK, wxColour(192, 192, 192), wxColour(192, 192, 192)});
    // The shared online flag stays as the main window set it.
    m_template_graph->SetCursorMode(0, 0, 3, CkymBaseChart::IsOnline());
}

int CTemplateDialog::Edit(CFnSetupCall& call)
{
    CTemplateDialog dialog(call.parent, ID_DIALOG, call.title);
    // Set before the dialog is shown, because the create button uses it. If it is empty,
    // CreateTemplate takes its values from the samples held by the dialog.
    dialog.SetRecordedReader(MakeRecordedRegionReader(call));
    dialog.SetCompChSettingsToDialog(call.definition, call.raw);
    const int result = dialog.ShowModal();
    if (result == wxID_OK)
        dialog.GetCompChSettingsFromDialog(call.definition);
    return result;
}
