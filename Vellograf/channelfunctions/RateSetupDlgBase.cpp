/*
 * Lays out the controls common to two rate dialogs and converts a detection band between signal
 * levels, percentages and the heights of two chart lines. Derived dialogs supply the filling and
 * reading of the definition, which the transfer methods here forward to. Typed values travel from
 * the spins through percent to the lines (PlaceLinesFromFields, PlaceLines), and dragged lines
 * come back as percent through DraggedBand. The range in m_top and m_bottom underlies every level
 * conversion, so HasRange has to hold before one is used. The preview must be shown before lines
 * are placed from the fields.
 */
#include "channelfunctions/RateSetupDlgBase.h"

#include "acquisition/AcquisitionSettings.h"
#include "analysis/CompChannelSettings.h"
#include "channels/ChannelUnitsSettings.h"
#include "shared/OkCancelRow.h"
#include "channelfunctions/PreviewSeries.h"
#include "charts/KymBaseChart.h"
#include "foundation/TruncateToInt.h"
#include "shared/DialogScale.h"

#include <algorithm>
#include <cmath>

#include <wx/checkbox.h>
#include <wx/dcmemory.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

namespace
{
// The explanatory picture: a periodic wave crossing the two levels, the gap
// between them marked "Tolerance", the pair "Threshold", the full height "100%".
wxBitmap ThresholdBandPicture()
{
    constexpr int W = 172, H = 139;
    wxBitmap bitmap(W, H, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(wxColour(0xF8, 0xF8, 0xF8)));
    dc.Clear();
    const wxColour red(0x80, 0x00, 0x00);
    wxFont font = wxFont(wxFontInfo(7));
    dc.SetFont(font);

    // The full height, with its arrow heads.
    dc.SetPen(wxPen(*wxBLACK, 1));
    dc.DrawLine(12, 6, 12, H - 6);
    const wxPoint up[] = {{12, 4}, {9, 11}, {15, 11}};
    const wxPoint down[] = {{12, H - 4}, {9, H - 11}, {15, H - 11}};
    dc.SetBrush(*wxBLACK_BRUSH);
    dc.DrawPolygon(3, up);
    dc.DrawPolygon(3, down);
    dc.SetTextForeground(*wxBLACK);
    dc.DrawRotatedText(wxS("100%"), 1, H / 2 + 14, 90.0);

    // The wave.
    constexpr int left = 22, right = W - 4;
    std::vector<wxPoint> wave;
    // Pixel rows grow downwards, so the sine is subtracted to rise first. The wave swings 50
    // pixels about row 69 with a period of 70, from about row 19 to 119, and so crosses both
    // levels at 52 and 78.
    for (int x = left; x <= right; ++x)
        wave.emplace_back(x, static_cast<int>(H / 2 - 50 * std::sin((x - left) * 2.0 * M_PI / 70.0)));
    dc.DrawLines(static_cast<int>(wave.size()), wave.data());

    // The two levels and the tolerance between them.
    constexpr int upper = 52, lower = 78;
    dc.SetPen(wxPen(red, 2));
    dc.DrawLine(left, upper, right, upper);
    dc.DrawLine(left, lower, right, lower);
    dc.SetPen(wxPen(red, 1));
    dc.SetBrush(wxBrush(red));
    constexpr int ax = 122;
    dc.DrawLine(ax, upper - 14, ax, upper);
    dc.DrawLine(ax, lower, ax, lower + 14);
    const wxPoint intoUpper[] = {{ax, upper - 1}, {ax - 3, upper - 7}, {ax + 3, upper - 7}};
    const wxPoint intoLower[] = {{ax, lower + 1}, {ax - 3, lower + 7}, {ax + 3, lower + 7}};
    dc.DrawPolygon(3, intoUpper);
    dc.DrawPolygon(3, intoLower);
    dc.SetTextForeground(red);
    dc.DrawText(wxS("Tolerance"), ax - 36, lower + 15);
    dc.DrawText(wxS("Threshold"), left + 2, 4);
    dc.DrawLine(left + 24, 16, left + 34, upper - 2);
    dc.DrawLine(left + 24, 16, left + 50, lower - 2);
    // The bitmap has to be released from the memory DC before it is handed on and used elsewhere.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}
} // namespace

// Run from a constructor, the virtual CreateControls reaches overrides only down to that
// constructor's own class. A derived dialog therefore has to call this itself for its rows to
// appear.
void CRateSetupDlgBase::CreateRateDialog(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                         const wxSize& size, long style)
{
    CreateDialogWindow(*this, parent, id, caption, pos, ScaledDialogSize(size), style, [this] { CreateControls(); });
}

double CRateSetupDlgBase::LineToPercent(float height)
{
    // Height 0.2 gives (0.2 + 1) x 50 = 60 %. The negated test below also catches NaN, which a
    // plain p <= 0 would let through.
    const double p = (static_cast<double>(height) + 1.0) * 50.0;
    if (!(p > 0.0))
        return 1.0;
    return std::min(p, 99.0);
}

float CRateSetupDlgBase::PercentToLine(double percent)
{
    return static_cast<float>((percent - 50.0) / 50.0);
}

void CRateSetupDlgBase::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    AddSourceRow(top);

    const int field = ScaledPixels(80);
    // The parent is a parameter because the valid-rate spins belong to the static box, the others
    // to the dialog itself.
    auto spin = [&](wxWindow* parent, int id, double value, double low, double high, double step) {
        auto* control = new CSpinDouble(parent, id, value, low, high, step);
        control->SetTextWidth(field);
        return control;
    };
    const int centred = wxALIGN_CENTER_VERTICAL | wxALL;

    auto* settings = new wxBoxSizer(wxHORIZONTAL);
    top->Add(settings, 0, wxEXPAND, 0);
    auto* column = new wxBoxSizer(wxVERTICAL);
    settings->Add(column, 1, wxEXPAND, 0);
    AddModeButtons(column);
    const wxString percentage = _("Percentage of data viewed in graph");
    auto bandRow = [&](const wxString& label, int id, int unitId, double value, wxStaticText*& unit) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        column->Add(row, 0, wxALIGN_CENTER_HORIZONTAL, 0);
        row->Add(new wxStaticText(this, wxID_STATIC, label), 0, centred, 5);
        // These limits serve only until UseLevelSpins or UsePercentSpins sets the range and step
        // that fit the unit in use.
        CSpinDouble* control = spin(this, id, value, 0.0, 650.0, 0.001);
        row->Add(control, 0, centred, 5);
        unit = new wxStaticText(this, unitId, percentage);
        row->Add(unit, 0, centred, 5);
        return control;
    };
    m_threshold = bandRow(_("Threshold"), m_ids.threshold, m_ids.threshold_unit, m_ids.first_threshold,
                          m_threshold_unit);
    m_tolerance = bandRow(_("Tolerance"), m_ids.tolerance, m_ids.tolerance_unit, m_ids.first_tolerance,
                          m_tolerance_unit);
    // The row is kept as a member so that TakeExtraParameters can show or hide its label, spin and
    // unit together.
    m_average_row = new wxBoxSizer(wxHORIZONTAL);
    column->Add(m_average_row, 0, wxALIGN_CENTER_HORIZONTAL, 0);
    m_average_row->Add(new wxStaticText(this, wxID_STATIC, _("Average every")), 0, centred, 5);
    m_average = spin(this, m_ids.average, 0.0, 0.0, 10000.0, 0.001);
    m_average_row->Add(m_average, 0, centred, 5);
    m_average_row->Add(new wxStaticText(this, wxID_STATIC, _("sec")), 0, centred, 5);
    settings->Add(new wxStaticBitmap(this, wxID_STATIC, ThresholdBandPicture()), 0, centred, 5);

    m_chart = new CkymBaseChart(this, m_ids.chart, wxDefaultPosition, wxSize(ScaledPixels(700), ScaledPixels(200)),
                                wxSUNKEN_BORDER);
    top->Add(m_chart, 1, wxEXPAND | wxALL, 5);

    auto* artifact = new wxStaticBoxSizer(wxVERTICAL, this, _("Artifact Removal"));
    top->Add(artifact, 0, wxEXPAND | wxALL, 5);
    wxStaticBox* box = artifact->GetStaticBox();
    auto* rates = new wxBoxSizer(wxHORIZONTAL);
    artifact->Add(rates, 0, 0, 0);
    m_artifact = new wxCheckBox(box, m_ids.artifact, _("Enable") + wxS(" ") + _("Artifact Removal"));
    rates->Add(m_artifact, 0, centred, 5);
    m_lowest_rate = spin(box, m_ids.lowest_rate, 0.0, 0.0, 100000.0, 0.1);
    rates->Add(m_lowest_rate, 0, centred, 5);
    rates->Add(new wxStaticText(box, m_ids.rate_label, _("< Valid Rate(bpm)<")), 0, centred, 5);
    m_highest_rate = spin(box, m_ids.highest_rate, 0.0, 0.0, 100000.0, 0.1);
    rates->Add(m_highest_rate, 0, centred, 5);

    m_compensate = new wxCheckBox(this, m_ids.compensate, _("Compensate for Missing or Extra Beats"));
    top->Add(m_compensate, 0, wxALL, 5);
    AddOkCancelRow(this, top, wxALIGN_RIGHT);
}

// Shorter lists are accepted: an empty one leaves the averaging time as it is, and fewer than four
// entries switch artifact removal off and leave both rate limits untouched. For example, {10, 1,
// 40, 200} sets 10 s, removal on, 40 to 200 bpm and no compensation.
void CRateSetupDlgBase::TakeExtraParameters(const CCompChannelSettings& d)
{
    const std::vector<double>& extra = d.m_extraParameters;
    if (!extra.empty())
        m_average->SetValue(extra[0]);
    m_compensate->SetValue(false);
    if (extra.size() < 4)
        m_artifact->SetValue(false);
    else
    {
        // NaN is not 0: it enables.
        m_artifact->SetValue(extra[1] != 0.0);
        m_lowest_rate->SetValue(extra[2]);
        m_highest_rate->SetValue(extra[3]);
        if (extra.size() >= 5)
            m_compensate->SetValue(extra[4] != 0.0);
    }
    GetSizer()->Show(m_average_row, d.m_functionOption == SUB_TYPE_COUNT, true);
}

void CRateSetupDlgBase::PutExtraParameters(CCompChannelSettings& d) const
{
    // The order must match the indexes TakeExtraParameters reads. The averaging time is cut to
    // whole seconds, 2.7 to 2, and is stored even while its row is hidden.
    d.m_extraParameters = {static_cast<double>(TruncateToInt32(m_average->GetValue())),
                           m_artifact->GetValue() ? 1.0 : 0.0, m_lowest_rate->GetValue(),
                           m_highest_rate->GetValue(), m_compensate->GetValue() ? 1.0 : 0.0};
}

void CRateSetupDlgBase::FillFromOwnUnits(CAcquisitionSettings& settings, int index, const CCompChannelSettings& d)
{
    wxString units;
    float top = 0.0f, bottom = 0.0f;
    // Units settings of computed channels are looked up from 128 on, so computed channel 3 is
    // asked for as 131. Without an entry the range stays 0 to 0, which HasRange rejects.
    if (const CChannelUnitsSettings* own = settings.GetChannelSettings(128 + index))
    {
        units = own->GetUnits();
        top = static_cast<float>(own->GetTop());
        bottom = static_cast<float>(own->GetBottom());
    }
    SetCompChSettingsToDialog(d, units, top, bottom, nullptr, 0);
}

void CRateSetupDlgBase::SetSettings(CAcquisitionSettings& settings, int index)
{
    // Stored before the base call because TransferToControls dereferences m_settings without a
    // check. The dialog keeps only the pointer, so the settings must outlive its use.
    m_settings = &settings;
    CSetupDialogBase::SetSettings(settings, index);
}

void CRateSetupDlgBase::TransferToControls(const CCompChannelSettings& definition)
{
    FillFromOwnUnits(*m_settings, m_index, definition);
}

void CRateSetupDlgBase::TransferFromControls(CCompChannelSettings& definition)
{
    GetCompChSettingsFromDialog(definition);
}

bool CRateSetupDlgBase::HasRange() const
{
    // The difference is tested too: two finite floats such as 3e38 and -3e38 overflow to infinity
    // when subtracted. An inverted range, top below bottom, is accepted.
    return std::isfinite(m_top) && std::isfinite(m_bottom) && std::isfinite(Range()) && Range() != 0.0f;
}

double CRateSetupDlgBase::LevelToPercent(double level) const
{
    // Divides by the range, so HasRange must hold first. With bottom -1 and top 3, level 1 is (1 +
    // 1) x 100 / 4 = 50 %.
    return (level - m_bottom) * 100.0 / Range();
}

double CRateSetupDlgBase::WidthToPercent(double width) const
{
    // A width has no origin, so the bottom is not subtracted: over -1 to 3 a width of 1 is 25 %.
    return width * 100.0 / Range();
}

double CRateSetupDlgBase::PercentToLevel(double percent) const
{
    return m_bottom + Range() * static_cast<float>(percent) / 100.0f;
}

double CRateSetupDlgBase::PercentToWidth(double percent) const
{
    return Range() * static_cast<float>(percent) / 100.0f;
}

void CRateSetupDlgBase::UseLevelSpins(double threshold, double tolerance)
{
    double low = -LEVEL_LIMIT, high = LEVEL_LIMIT, widest = LEVEL_LIMIT, step = 0.001;
    if (HasRange())
    {
        // Taking the absolute height and ordering the two ends keeps the spin limits valid for an
        // inverted range as well.
        const double r = std::fabs(static_cast<double>(Range()));
        low = std::min(m_bottom, m_top);
        high = std::max(m_bottom, m_top);
        widest = r;
        step = r / 1000.0;
    }
    // With a range of 0 to 5, a stored threshold of 7 widens the spin to 0 to 7 while the step
    // stays 0.005. Infinite values are left out, since they would remove the limit altogether.
    if (std::isfinite(threshold))
    {
        low = std::min(low, threshold);
        high = std::max(high, threshold);
    }
    if (std::isfinite(tolerance))
        widest = std::max(widest, tolerance);
    m_threshold->SetRange(low, high);
    m_threshold->SetIncrement(step);
    m_tolerance->SetRange(0.0, widest);
    m_tolerance->SetIncrement(step);
    // The values follow the ranges, so that they are set against the widened limits and not the
    // previous ones.
    m_threshold->SetValue(threshold);
    m_tolerance->SetValue(tolerance);
    SetUnitLabels(m_units);
}

// Sets limits, steps and labels but no values; unlike with UseLevelSpins, the caller has to put
// the percentages into the spins.
void CRateSetupDlgBase::UsePercentSpins(double thresholdLow, double thresholdHigh, double toleranceLow,
                                        double toleranceHigh)
{
    m_threshold->SetRange(thresholdLow, thresholdHigh);
    m_threshold->SetIncrement(0.01);
    m_tolerance->SetRange(toleranceLow, toleranceHigh);
    m_tolerance->SetIncrement(0.001);
    SetUnitLabels(_("Percentage of data viewed in graph"));
}

void CRateSetupDlgBase::SetUnitLabels(const wxString& text)
{
    m_threshold_unit->SetLabel(text);
    m_tolerance_unit->SetLabel(text);
}

bool CRateSetupDlgBase::IsPreviewShown() const
{
    // IsShown reports the chart's own flag, not whether it is visible on screen, so the answer is
    // right even before the dialog itself opens.
    return m_chart->IsShown();
}

bool CRateSetupDlgBase::IsAveragingShown() const
{
    return m_average->IsShown();
}

void CRateSetupDlgBase::ShowPreview(const float* normalized, size_t count, const wxColour& colour)
{
    if (!normalized || count == 0)
    {
        HidePreview();
        return;
    }
    m_preview.assign(normalized, normalized + count);
    // Non-finite samples are drawn as 0, while m_preview keeps them as given. Only the reduced
    // m_series goes to the chart.
    ReduceForChart(m_preview, CHART_COLUMNS, m_series, [](float v) { return std::isfinite(v) ? v : 0.0f; });
    m_chart->SetCursorMode(2, 0, 2, false);
    m_chart->SetDataSeries({&m_series}, {colour});
    m_chart->Show();
}

void CRateSetupDlgBase::HidePreview()
{
    // The chart was handed a pointer to m_series, so it is detached before the series is emptied.
    m_chart->SetDataSeries({}, {});
    m_series.clear();
    m_preview.clear();
    m_chart->Hide();
}

void CRateSetupDlgBase::PlaceLinesFromFields(bool percent)
{
    if (!IsPreviewShown())
        return;
    double t = m_threshold->GetValue();
    double w = m_tolerance->GetValue();
    if (!percent)
    {
        if (!HasRange())
            return;
        // The spins hold levels here, while PlaceLines takes percentages. The threshold is
        // converted as a position and the tolerance as a width.
        t = LevelToPercent(t);
        w = WidthToPercent(w);
    }
    PlaceLines(t, w);
}

void CRateSetupDlgBase::PlaceLines(double t, double w)
{
    // A band beyond the chart (levels outside the range shown) keeps its lines
    // at the chart's edges, where they can still be taken.
    auto line = [](double p) { return std::isfinite(p) ? std::clamp(PercentToLine(p), -1.0f, 1.0f) : 0.0f; };
    // T = 50 and W = 20 give 60 % and 40 %, so heights 0.2 and -0.2. With T = 120 and W = 10 both
    // lines end up at the top edge, and a non-finite level goes to the middle.
    const float upper = line(t + w / 2.0), lower = line(t - w / 2.0);
    if (m_first_is_upper)
        m_chart->SetCursorPositions(upper, lower);
    else
        m_chart->SetCursorPositions(lower, upper);
}

// Lines at 60 % and 40 % give T = 50 and W = 20. If the first is then dragged down to 30 %, T is
// 35, W is 10 and m_first_is_upper turns false; equal heights count the first as upper.
void CRateSetupDlgBase::DraggedBand(double& t, double& w)
{
    const double p1 = LineToPercent(m_chart->m_cursor_pos[0]);
    const double p2 = LineToPercent(m_chart->m_cursor_pos[1]);
    t = (p1 + p2) / 2.0;
    w = std::fabs(p1 - p2);
    m_first_is_upper = p1 >= p2;
}

void CRateSetupDlgBase::Refit()
{
    Layout();
    // Showing or hiding rows and the chart changes the smallest size the controls need, so the
    // window's size hints are renewed along with the fit.
    GetSizer()->SetSizeHints(this);
    Fit();
    Refresh();
}
