/*
 * Overlays the traces of several display channels in one chart. SetView turns a view into a plain
 * channel list and hands it to SetViewChannels, which keeps the list and picks the primary
 * channel. DrawData first builds a point list for each channel, on several threads for long
 * displays, and then draws them all on the calling thread. Mouse and cursor work is passed to the
 * shared-cursor methods of the base class.
 */
#include "charts/KymMultiChart.h"

#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "charts/ChartTrace.h"
#include "foundation/WorkerThreads.h"
#include "shared/MainWinChView.h"

#include <algorithm>


CKymMultiChart::CKymMultiChart(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : CkymBaseChart(parent, id, pos, size, style)
{
}

CDisplayChannel* CKymMultiChart::SetView(const CMainWinChView* view)
{
    std::vector<CDisplayChannel*> channels;
    if (view)
    {
        for (const Dspl_Channel_info& entry : view->m_chart_channels)
            channels.push_back(entry.m_display_channel);
    }
    return SetViewChannels(channels);
}

CDisplayChannel* CKymMultiChart::SetViewChannels(const std::vector<CDisplayChannel*>& channels)
{
    m_view_channels = channels;
    m_channel = nullptr;
    // Runs to the end on purpose, so the last non-null entry wins: {A, null, B, null} binds B. The
    // pointers are not owned and must stay valid while they are bound.
    for (CDisplayChannel* channel : m_view_channels)
    {
        if (channel)
            m_channel = channel;
    }
    m_changed |= CHANGED_BACKGROUND;
    return m_channel;
}

void CKymMultiChart::HandleMouse(wxMouseEvent& event)
{
    HandleSharedCursorMouse(event, false, false, true);
}

void CKymMultiChart::DrawCursors(wxGraphicsContext& gc)
{
    DrawSharedCursorTicks(gc);
}

void CKymMultiChart::DrawData(wxGraphicsContext& gc)
{
    const int n = DisplayState().m_num_data_points;
    m_num_points = n;
    if (n <= 0)
        return;
    const int width = SharedSettings().m_graph_line_width;
    // Reducing long traces reads every sample: the channels are reduced side by side
    // on the drawing threads (pure reads of the stored displays), then drawn in order
    // on this thread.
    std::vector<CChartTrace::CPoints> traces(m_view_channels.size());
    auto build = [this, n, &traces](size_t k) {
        if (const CDisplayChannel* channel = m_view_channels[k])
            CChartTrace::BuildDisplayTrace(*channel, n, m_width, m_height, traces[k]);
    };
    if (n > PARALLEL_REDUCTION_POINTS)
    {
        const size_t count = m_view_channels.size();
        const size_t groups = std::min(count, REDUCTION_GROUPS);
        CWorkerThreads::Shared().ForEach(groups, [&](size_t g) {
            // Whole-number division splits the list without gaps or overlaps: 10 channels in 4
            // groups give 0-1, 2-4, 5-6 and 7-9. ForEach has to finish all groups before it
            // returns, because the code after it reads the traces.
            for (size_t k = count * g / groups; k < count * (g + 1) / groups; ++k)
                build(k);
        });
    }
    else
        for (size_t k = 0; k < m_view_channels.size(); ++k)
            build(k);
    std::vector<CChartTrace::CTrace> drawn;
    for (size_t k = 0; k < m_view_channels.size(); ++k)
    {
        // Holds pointers into traces, which must therefore stay unchanged until DrawTraces is
        // done. Null channels are left out here, as they were in build.
        if (m_view_channels[k])
            drawn.push_back({&traces[k], n > m_width, m_view_channels[k]->GetColour()});
    }
    CChartTrace::DrawTraces(gc, drawn, width);
}
