#include "eeg/KymEEGChart.h"

#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "channels/ValueFormatting.h"
#include "eeg/EEGMontage.h"

#include <algorithm>
#include <cmath>

CKymEEGChart::CKymEEGChart(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : CkymChGraph(parent, id, pos, size, style)
{
}

CKymEEGChart::~CKymEEGChart() = default;

void CKymEEGChart::SetMontage(const CEEGMontage* montage, float powerScale)
{
    m_montage = montage;
    m_channels = montage ? &montage->m_channels : nullptr;
    m_power_scale = powerScale;
    Redraw();
}

void CKymEEGChart::SetDisplayMode(int mode)
{
    m_display_mode = mode;
    Refresh(true);
}

void CKymEEGChart::DrawGraph(wxGraphicsContext& gc)
{
    CkymChGraph::DrawGraph(gc);
    // The rows read the montage and the display buffers, which change without the
    // chart being told: once a montage is shown, every repaint draws them anew.
    if (m_channels)
        m_changed |= CHANGED_DATA;
}

void CKymEEGChart::DrawBackground(wxGraphicsContext&)
{
}

template <class Value>
void CKymEEGChart::DrawTraces(wxGraphicsContext& gc, int points, Value value, int first)
{
    const size_t n = m_channels->size();
    if (n == 0 || m_width <= 0.0 || m_height <= 0.0)
        return;
    const float h = static_cast<float>(m_height / static_cast<double>(n));
    const CDisplaySettings& settings = SharedSettings();
    wxGraphicsPath centres = gc.CreatePath();
    for (size_t i = 0; i < n; ++i)
    {
        const double c = h / 2.0 + static_cast<double>(i) * h;
        centres.MoveToPoint(0.0, c);
        centres.AddLineToPoint(m_width, c);
    }
    gc.SetPen(SharedPen(settings.m_grid_colour, 1));
    gc.StrokePath(centres);

    const float s = m_montage ? static_cast<float>(m_montage->m_yaxis_range) : 0.0f;
    // A trace needs two points; a range of 0 would put every sample at infinity.
    if (points < 2 || !(s != 0.0f) || !std::isfinite(s))
        return;
    const int width = settings.m_graph_line_width;
    for (size_t i = 0; i < n; ++i)
    {
        const CMontageChannelData& trace = (*m_channels)[i];
        // A pair whose reference the recording lacks is left empty: its active
        // electrode alone is not the pair.
        if (!trace.HasTrace())
            continue;
        value(trace, points, m_values);
        // Each trace about its own centre line: amplifiers without a reference of
        // their own record an offset of many millivolts on every electrode, and a
        // pair's difference of offsets would put its trace rows away from its
        // name (or off the chart) at any range that shows the EEG.
        double sum = 0.0;
        int counted = 0;
        for (size_t j = static_cast<size_t>(std::max(first, 0)); j < m_values.size(); ++j)
            if (std::isfinite(m_values[j]))
            {
                sum += m_values[j];
                ++counted;
            }
        const double offset = counted > 0 ? sum / counted : 0.0;
        // The trace as fractions of the chart height from the bottom, so that the
        // shared trace builder (which keeps each pixel column's extremes) places
        // sample j at c(i) + (v(j) - offset) * h / s.
        const double c = h / 2.0 + static_cast<double>(i) * h;
        for (float& v : m_values)
            v = static_cast<float>(1.0 - (c + (static_cast<double>(v) - offset) * h / s) / m_height);
        CChartTrace::BuildTrace(m_values.data(), points, m_width, m_height, m_points, first);
        CChartTrace::Draw(gc, m_points, points > m_width, trace.m_active_channel->GetColour(), width);
    }
}

void CKymEEGChart::DrawTrace(wxGraphicsContext& gc)
{
    m_num_points = DisplayState().m_num_data_points;
    if (!m_channels || m_display_mode < MODE_DATA || m_display_mode > MODE_DELTA)
        return;
    if (m_display_mode != MODE_DATA)
    {
        DrawPowerBlocks(gc);
        return;
    }
    DrawTraces(gc, m_num_points, [this](const CMontageChannelData& trace, int points, std::vector<float>& out) {
        out.resize(static_cast<size_t>(points));
        const CDisplayChannel* active = trace.m_active_channel;
        const CDisplayChannel* reference = trace.m_reference_channel;
        for (int j = 0; j < points; ++j)
            out[static_cast<size_t>(j)] = reference ? active->GetValueAt(j) - reference->GetValueAt(j)
                                                    : active->GetValueAt(j);
    });
}

void CKymEEGChart::DrawOnlineTrace(wxGraphicsContext& gc)
{
    const CDisplayState& state = DisplayState();
    m_num_points = state.m_num_data_points;
    if (!m_channels)
        return;
    // One snapshot of the window the worker moves; points from its start, wrapping
    // to the ring's beginning.
    const COnlineWindow window = state.GetOnlineWindow();
    const int ring = window.m_size;
    const int start = ring > 0 ? std::clamp<int>(window.m_start, 0, ring - 1) : 0;
    // The ring still holds the end of the run before; those samples are not drawn.
    const int first = window.FirstFilled(m_num_points);
    DrawTraces(
        gc, m_num_points,
        [&](const CMontageChannelData& trace, int points, std::vector<float>& out) {
            trace.m_active_channel->ReadOnlineValues(start, points, ring, out);
            if (!trace.m_reference_channel)
                return;
            trace.m_reference_channel->ReadOnlineValues(start, points, ring, m_reference_values);
            for (size_t j = 0; j < out.size(); ++j)
                out[j] -= m_reference_values[j];
        },
        first);
}

void CKymEEGChart::DrawPowerBlocks(wxGraphicsContext& gc)
{
    const size_t n = m_channels->size();
    if (n == 0 || m_width <= 0.0 || m_height <= 0.0)
        return;
    const float h = static_cast<float>(m_height / static_cast<double>(n));
    const float scale = static_cast<float>(m_power_scale);
    gc.SetPen(*wxTRANSPARENT_PEN);
    auto block = [&](double x, double y, double w, double height, float value) {
        gc.SetBrush(SharedBrush(MakeHeatColour(value, scale)));
        gc.DrawRectangle(x, y, w, height);
    };
    for (size_t i = 0; i < n; ++i)
    {
        const auto& powers = (*m_channels)[i].m_band_powers;
        const size_t t = powers.size();
        if (t == 0)
            continue;
        // The last epoch starts at the right edge; a single epoch fills the row.
        const double w = t > 1 ? m_width / static_cast<double>(t - 1) : m_width;
        const double top = static_cast<double>(i) * h;
        for (size_t k = 0; k < t; ++k)
        {
            const double x = static_cast<double>(k) * w;
            if (m_display_mode == MODE_ALL_BANDS)
            {
                const double s1 = h * 0.25 * 0.8;
                for (int b = 0; b < 4; ++b)
                    block(x, top + b * s1, w, s1, powers[k][static_cast<size_t>(b)]);
            }
            else
            {
                block(x, top, w, 0.8 * h, powers[k][static_cast<size_t>(m_display_mode - MODE_ALPHA)]);
            }
        }
    }
}

void CKymEEGChart::DrawCursors(wxGraphicsContext& gc)
{
    if (s_online || !HasValidChannel())
        return;
    const CDisplayState& state = DisplayState();
    const CDisplaySettings& settings = SharedSettings();
    const int points = m_num_points;
    // The cursor mode is the program's (one or two cursors), as on the other charts.
    m_cursor_count = std::clamp<int>(state.m_cursor_mode, 0, 2);
    wxGraphicsPath path = gc.CreatePath();
    if (points > 1)
    {
        const float span = static_cast<float>(points - 1);
        m_cursor_frac[0] = static_cast<float>(state.m_cursor1) / span;
        m_cursor_frac[1] = static_cast<float>(state.m_cursor2) / span;
    }
    if (m_cursor_count > 0)
    {
        path.MoveToPoint(m_cursor_frac[0] * m_width, 0.0);
        path.AddLineToPoint(m_cursor_frac[0] * m_width, m_height);
    }
    if (m_cursor_count == 2)
    {
        path.MoveToPoint(m_cursor_frac[1] * m_width, 0.0);
        path.AddLineToPoint(m_cursor_frac[1] * m_width, m_height);
    }
    gc.SetPen(SharedPen(settings.m_cursor_colour, settings.m_cursor_width));
    gc.StrokePath(path);
    if (s_media_line)
    {
        const double x = state.m_media_marker_position * m_width;
        wxGraphicsPath marker = gc.CreatePath();
        marker.MoveToPoint(x, 0.0);
        marker.AddLineToPoint(x, m_height);
        gc.SetPen(*wxGREEN_PEN);
        gc.StrokePath(marker);
    }
}
