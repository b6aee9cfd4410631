/*
 * Edits a level and a time, which live in parameters 0 and 1 of the definition, and keeps the
 * level field and a draggable line on the chart in step. Filling the dialog copies the channel's
 * displayed samples and its vertical range; the range then converts between level and percentage
 * of height, and PlaceLine turns the percentage into a chart position. A field change moves the
 * line, and a line drag sets the field. Without a channel the chart is hidden and the two fields
 * work alone.
 */
#include "channelfunctions/ThresholdDialog.h"

#include "analysis/CompChannelSettings.h"
#include "channelfunctions/DefinitionLogLine.h"
#include "channelfunctions/FnSetupRegistry.h"
#include "shared/OkCancelRow.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "charts/ChartEvents.h"
#include "charts/KymBaseChart.h"
#include "foundation/TruncateToInt.h"
#include "shared/DialogScale.h"

#include <algorithm>
#include <cmath>

#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

wxIMPLEMENT_DYNAMIC_CLASS(ThresholdDialog, wxDialog);

wxBEGIN_EVENT_TABLE(ThresholdDialog, wxDialog)
    EVT_COMMAND(ThresholdDialog::ID_CHART, wxEVT_CHART_CURSOR_MOVED, ThresholdDialog::OnChartCursorMoved)
    EVT_SPINCTRLDOUBLE(ThresholdDialog::ID_THRESHOLD, ThresholdDialog::OnThresholdChanged)
wxEND_EVENT_TABLE()

ThresholdDialog::ThresholdDialog(wxWindow* parent, const wxString& title)
{
    CreateSetup(parent, ID_DIALOG, title.empty() ? _("ThresholdDialog") : title, wxSize(400, 300), STYLE_TABBING,
                true);
}

void ThresholdDialog::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    auto* grid = new wxFlexGridSizer(2, 3, 0, 0);
    top->Add(grid, 0, wxEXPAND | wxALL, 5);
    const int field = ScaledPixels(80);
    grid->Add(new wxStaticText(this, wxID_STATIC, _("Threshold")), 0, wxALIGN_CENTER | wxALL, 5);
    m_threshold = new CSpinDouble(this, ID_THRESHOLD, 0.0, -LIMIT, LIMIT, 1.0);
    m_threshold->SetTextWidth(field);
    grid->Add(m_threshold, 0, wxALIGN_CENTER | wxALL, 5);
    grid->Add(new wxStaticText(this, wxID_STATIC, wxEmptyString), 0, wxALIGN_CENTER | wxALL, 5);
    grid->Add(new wxStaticText(this, wxID_STATIC, _("Suppression Time")), 0, wxALIGN_CENTER | wxALL, 5);
    // The toolkit's own width: GTK's spin buttons leave nothing of a narrower field.
    m_suppression = new wxSpinCtrl(this, ID_SUPPRESSION, wxS("0"), wxDefaultPosition, wxDefaultSize,
                                   wxSP_ARROW_KEYS, 0, static_cast<int>(LIMIT), 0);
    grid->Add(m_suppression, 0, wxALIGN_CENTER | wxALL, 5);
    grid->Add(new wxStaticText(this, wxID_STATIC, _("ms")), 0, wxALIGN_CENTER | wxALL, 5);

    m_chart = new CkymBaseChart(this, ID_CHART, wxDefaultPosition, wxSize(ScaledPixels(500), ScaledPixels(150)),
                                wxSUNKEN_BORDER);
    top->Add(m_chart, 1, wxEXPAND | wxALL, 5);
    AddCancelOkRow(this, top);
}

bool ThresholdDialog::HasRange() const
{
    // Percent divides by the height, so callers check this first. The ends may be in either order:
    // a top below the bottom still counts as a range.
    return std::isfinite(m_top) && std::isfinite(m_bottom) && m_top != m_bottom;
}

double ThresholdDialog::Percent(double value) const
{
    // With a range of -2 to 6, the value 0 gives 2 * 100 / 8 = 25 percent.
    return (value - m_bottom) * 100.0 / (m_top - m_bottom);
}

void ThresholdDialog::PlaceLine(double percent)
{
    // The chart's cursor scale runs from -1 to 1 with 0 in the middle: 25 percent becomes -0.5,
    // and 99 percent becomes 0.98.
    m_chart->SetCursorPositions(static_cast<float>((percent - 50.0) / 50.0), 0.0f);
}

float ThresholdDialog::GetLineHeight() const
{
    return m_chart->m_cursor_pos[0];
}

void ThresholdDialog::SetCompChSettingsToDialog(const CCompChannelSettings& d, const CDisplayChannel* channel)
{
    // The full range comes back first, because an earlier fill may have narrowed the field to
    // another channel's range and the stored threshold may lie outside that.
    m_threshold->SetRange(-LIMIT, LIMIT);
    m_threshold->SetIncrement(1.0);
    m_threshold->SetValue(d.m_parameters[0]);
    m_suppression->SetValue(TruncateToInt32(d.m_parameters[1]));
    m_has_channel = channel != nullptr;
    m_trace.clear();
    if (channel)
    {
        m_top = static_cast<float>(channel->GetYMax());
        m_bottom = static_cast<float>(channel->GetYMin());
        // The number of displayed points is shared display state and can exceed what this channel
        // holds, so it is cut to the channel's own count before the samples are read.
        const int32_t n = std::clamp(DisplayState().m_num_data_points, 0, channel->GetCount());
        m_trace.resize(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i)
            m_trace[static_cast<size_t>(i)] = channel->GetNormalizedValue(i);
        m_chart->SetTraceColours(channel->GetColour(), channel->GetColour());
        m_chart->SetData(m_trace.data(), n, 1, nullptr);
        m_chart->SetCursorMode(1, 0, 2, false);
        double percent = 50.0;
        // A range of no height gives no percentages: the line stays in the middle
        // and the threshold keeps its full range.
        if (HasRange())
        {
            m_threshold->SetRange(m_bottom, m_top);
            // One step is a twentieth of the range, so -2 to 6 gives 0.4. The absolute value keeps
            // the step positive when top lies below bottom.
            m_threshold->SetIncrement(std::fabs(static_cast<double>(m_top - m_bottom)) / 20.0);
            // The line starts at least one percent away from the chart's edges, even when the
            // threshold sits at an end of the range or beyond it.
            percent = std::clamp(Percent(m_threshold->GetValue()), 1.0, 99.0);
        }
        PlaceLine(percent);
    }
    m_chart->Show(m_has_channel);
    Layout();
    GetSizer()->SetSizeHints(this);
    Fit();
}

void ThresholdDialog::GetCompChSettingsFromDialog(CCompChannelSettings& d)
{
    d.m_parameters[0] = m_threshold->GetValue();
    d.m_parameters[1] = m_suppression->GetValue();
    LogDefinitionReadBack(wxS("ThresholdDialog"), d);
}

void ThresholdDialog::TransferToControls(const CCompChannelSettings& definition)
{
    // No display channel is at hand on this path, so the chart stays hidden and the threshold
    // keeps its full range.
    SetCompChSettingsToDialog(definition, nullptr);
}

void ThresholdDialog::TransferFromControls(CCompChannelSettings& definition)
{
    GetCompChSettingsFromDialog(definition);
}

void ThresholdDialog::OnChartCursorMoved(wxCommandEvent& /*event*/)
{
    if (!m_has_channel || !HasRange())
        return;
    // This reverses PlaceLine: a height of 0.5 gives 1.5 * 50 = 75 percent. A line dragged to the
    // very bottom gives 0, which is raised to 1.
    const float percent = std::clamp((GetLineHeight() + 1.0f) * 50.0f, 1.0f, 99.0f);
    m_threshold->SetValue(m_bottom + (m_top - m_bottom) * percent / 100.0f);
    // The line is set again from the limited percentage, so that it shows the level now in the
    // field and not the place where the pointer left it.
    PlaceLine(percent);
}

void ThresholdDialog::OnThresholdChanged(wxSpinDoubleEvent& /*event*/)
{
    // Unlike a drag, a typed value is not held between 1 and 99 percent, so a threshold at an end
    // of the range puts the line on the chart's edge.
    if (m_has_channel && HasRange())
        PlaceLine(Percent(m_threshold->GetValue()));
}

int ThresholdDialog::Edit(CFnSetupCall& call)
{
    ThresholdDialog dialog(call.parent, call.title);
    dialog.SetCompChSettingsToDialog(call.definition, call.raw);
    const int result = dialog.ShowModal();
    // The caller's definition is written on OK alone; any other result leaves it as it was.
    if (result == wxID_OK)
        dialog.GetCompChSettingsFromDialog(call.definition);
    return result;
}
