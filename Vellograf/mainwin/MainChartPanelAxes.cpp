// The amplitude axis at the left of each chart: the channel's units and the
// numbers of its displayed range, with the chart's grid at the axis's ticks. The
// user changes the range on the axis (drag, wheel, its menu); the channel takes it.
#include "mainwin/MainChartPanel.h"

#include "channels/DisplayChannel.h"
#include "channels/DisplaySettings.h"
#include "charts/AxisPanel.h"
#include "charts/ChartEvents.h"
#include "charts/KymChGraph.h"
#include "mainwin/ChannelBar.h"
#include "mainwin/ChannelTitleStrip.h"
#include "shared/DialogScale.h"
#include "shared/FnValueStrip.h"

#include <wx/laywin.h>
#include <wx/utils.h>

#include <algorithm>
#include <cmath>

CAxisPanel* CMainChartPanel::GetAxis(int slot) const
{
    return slot >= 0 && slot < m_created ? m_axes[slot] : nullptr;
}

void CMainChartPanel::CreateSlotAxis(int slot)
{
    auto* axis = new CAxisPanel(m_sash[slot], AXIS_ID, wxDefaultPosition, wxSize(ScaledPixels(AXIS_WIDTH), -1));
    axis->EnableScaleMenu(true);
    axis->Bind(wxEVT_AXIS_RANGE_CHANGED, &CMainChartPanel::OnAxisRangeChanged, this);
    axis->Bind(wxEVT_AXIS_AUTOSCALE, &CMainChartPanel::OnAxisAutoScale, this);
    m_axes[slot] = axis;
    m_charts[slot]->m_y_axis = axis;
    // Dragging the trace up or down moves the channel's range: the axis follows.
    m_charts[slot]->Bind(wxEVT_CHART_VERTICAL_DRAG, &CMainChartPanel::OnChartRangeDragged, this);
    UpdateSlotAxis(slot);
}

void CMainChartPanel::PlaceSlot(int slot, int x, int y, int width, int height)
{
    // A chart narrower than its axis still keeps a pixel column.
    const int axisWidth = std::clamp(ScaledPixels(AXIS_WIDTH), 0, std::max(0, width - 1));
    // The title strip, or the row of function values, takes the top of the slot;
    // the axis and the chart the rest.
    int top = 0;
    if (CChannelTitleStrip* strip = m_strips[slot])
    {
        top = std::min(strip->GetBestSize().GetHeight(), std::max(0, height - 1));
        strip->SetSize(x, y, width, top);
        strip->Layout();
    }
    else if (CChannelBar* bar = m_bars[slot]; bar && s_channel_bars_shown)
    {
        // A slot too low for its bar and a chart (64 inputs on one screen) hides
        // the bar, and the chart names its channel itself: a bar cut to a few
        // rows shows no name.
        const int barHeight = bar->GetBestSize().GetHeight();
        top = height - MIN_CHART_HEIGHT >= barHeight ? barHeight : 0;
        bar->Show(top > 0);
        if (top > 0)
        {
            bar->SetSize(x, y, width, top);
            bar->Layout();
        }
        if (m_charts[slot]->IsTitleShown() != (top == 0))
        {
            m_charts[slot]->SetTitleShown(top == 0);
            m_charts[slot]->Redraw();
        }
    }
    else if (CFnValueStrip* values = MadeValueStrip(slot))
    {
        // From under the window's function grid on; the chart keeps a few rows.
        top = std::clamp(ValueStripHeight(), 0, std::max(0, height - MIN_CHART_HEIGHT));
        values->Show(top > 0);
        const int left = std::clamp(m_value_strip_left, x + axisWidth, std::max(x + axisWidth, x + width - 1));
        if (top > 0)
            values->SetSize(left, y, std::max(1, x + width - left), top);
    }
    m_axes[slot]->SetSize(x, y + top, axisWidth, std::max(1, height - top));
    m_charts[slot]->SetSize(x + axisWidth, y + top, std::max(1, width - axisWidth), std::max(1, height - top));
}

bool CMainChartPanel::UpdateSlotAxis(int slot)
{
    CAxisPanel* axis = m_axes[slot];
    const CDisplayChannel* channel = m_charts[slot]->GetDisplayChannel();
    const CDisplaySettings& settings = CkymBaseChart::SharedSettings();
    wxString units;
    double top = 0.0;
    double bottom = 0.0;
    if (channel)
    {
        units = channel->GetUnitsText();
        units.Trim(true).Trim(false);
        top = channel->GetYMax();
        bottom = channel->GetYMin();
        if (axis->GetAxisBackground() != settings.m_graph_background)
            axis->SetBackgroundColour(settings.m_graph_background);
    }
    const wxColour foreground = GetProgramForegroundColour();
    if (axis->GetStep() > 0.0 && axis->GetTitle() == units && axis->GetMaximum() == top &&
        axis->GetMinimum() == bottom && axis->GetPreferredMaximum() == top && axis->GetPreferredMinimum() == bottom &&
        axis->GetMinorDivisions() == settings.m_minor_divisions && axis->GetTextColour() == foreground)
        return false;
    axis->SetAxis(units, top, bottom, CAxisPanel::AXIS_VERTICAL, settings.m_minor_divisions, false, wxT("%g"),
                  foreground);
    return true;
}

int CMainChartPanel::SlotOfAxis(const wxObject* axis) const
{
    for (int i = 0; i < m_created; ++i)
        if (m_axes[i] == axis)
            return i;
    return -1;
}

void CMainChartPanel::OnAxisRangeChanged(wxCommandEvent& event)
{
    const int slot = SlotOfAxis(event.GetEventObject());
    if (slot < 0)
        return;
    CAxisPanel* axis = m_axes[slot];
    CDisplayChannel* channel = m_charts[slot]->GetDisplayChannel();
    // A range that shows nothing (top not above bottom, or not a number) is not
    // taken: the axis goes back to the channel's.
    const double top = axis->GetMaximum();
    const double bottom = axis->GetMinimum();
    if (channel && std::isfinite(top) && std::isfinite(bottom) && top > bottom)
    {
        const double before_top = channel->GetYMax();
        const double before_bottom = channel->GetYMin();
        channel->SetScale(top, bottom);
        NoteRangeEdit(*channel, before_top, before_bottom);
    }
    UpdateSlotAxis(slot);
    m_charts[slot]->Redraw();
}

void CMainChartPanel::OnChartRangeDragged(wxCommandEvent& event)
{
    for (int i = 0; i < m_created; ++i)
        if (m_charts[i] == event.GetEventObject())
        {
            // The axis shows the range the drag gave the channel: when it has
            // to change, the range did.
            if (UpdateSlotAxis(i))
                NoteChannelEdit();
            m_charts[i]->Redraw();
        }
    event.Skip();
}

void CMainChartPanel::OnAxisAutoScale(wxCommandEvent& event)
{
    // Ctrl held: nothing is scaled here; the request goes on to the windows above.
    if (wxGetKeyState(WXK_CONTROL))
    {
        event.Skip();
        return;
    }
    const int slot = SlotOfAxis(event.GetEventObject());
    if (slot < 0)
        return;
    m_current_slot = slot;
    if (CDisplayChannel* channel = m_charts[slot]->GetDisplayChannel())
    {
        const double top = channel->GetYMax();
        const double bottom = channel->GetYMin();
        channel->AutoScale(CkymBaseChart::IsOnline());
        NoteRangeEdit(*channel, top, bottom);
    }
    UpdateSlotAxis(slot);
    m_charts[slot]->Redraw();
}
