// The title strips of the analysis window's charts: each names its channel, opens
// the chart's menu from its button, edits the title on a click, and shows the
// values of the window's function columns between the cursors in cells that
// line up with the function grid above the charts.
#include "mainwin/MainChartPanel.h"

#include "channels/ChartMenus.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "charts/AxisPanel.h"
#include "charts/KymChGraph.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "mainwin/ChannelTitleStrip.h"
#include "mainwin/MainWinChView.h"
#include "shared/AppResources.h"
#include "shared/KymBitmapButton.h"
#include "shared/KymGrid.h"

#include <wx/dcmemory.h>
#include <wx/laywin.h>
#include <wx/menu.h>

#include <algorithm>

CChannelTitleStrip* CMainChartPanel::GetTitleStrip(int slot) const
{
    return slot >= 0 && slot < m_created ? m_strips[slot] : nullptr;
}

void CMainChartPanel::CreateSlotStrip(int slot)
{
    auto* strip = new CChannelTitleStrip(m_sash[slot]);
    strip->Bind(
        wxEVT_BUTTON, [this, slot](wxCommandEvent&) { OnStripMenuButton(slot); },
        CChannelTitleStrip::ID_MENU_BUTTON);
    strip->Bind(
        wxEVT_BUTTON, [this, slot](wxCommandEvent&) { OnStripTitle(slot); }, CChannelTitleStrip::ID_TITLE);
    strip->GetValueGrid()->Bind(wxEVT_GRID_LABEL_LEFT_CLICK, [this, slot](wxGridEvent&) { OnStripValueClick(slot); });
    // A click on a cell is no selection: the cells have no rows to select.
    strip->GetValueGrid()->Bind(wxEVT_GRID_CELL_LEFT_CLICK, [](wxGridEvent&) {});
    m_strips[slot] = strip;
}

void CMainChartPanel::UpdateSlotStrip(int slot)
{
    CChannelTitleStrip* strip = GetTitleStrip(slot);
    if (!strip)
        return;
    const CDisplayChannel* channel = m_charts[slot]->GetDisplayChannel();
    const auto* list = BoundList();
    const CDisplayChannel* second =
        list && slot < GetBoundCount() && channel ? (*list)[static_cast<size_t>(slot)].m_second_display_channel : nullptr;
    strip->SetChannels(channel, second);
    strip->SetColumns(m_doc ? &m_doc->GetFnColumns() : nullptr, m_first_fn_col, channel != nullptr);
    UpdateSlotValues(slot);
}

void CMainChartPanel::UpdateSlotValues(int slot)
{
    CChannelTitleStrip* strip = GetTitleStrip(slot);
    CDisplayChannel* channel = slot >= 0 && slot < m_created ? m_charts[slot]->GetDisplayChannel() : nullptr;
    if (!strip || !channel || !m_doc || IsRecording())
        return;
    wxArrayString texts;
    m_doc->GetDataModule().UpdateCursorTimes(*channel, texts);
    strip->SetValues(texts, m_first_fn_col);
}

void CMainChartPanel::SetNumFnColumns(int first)
{
    if (!HasTitleStrips())
        return;
    m_first_fn_col = std::max(first, 0);
    for (int i = 0; i < m_created; ++i)
        UpdateSlotStrip(i);
    Refresh();
}

void CMainChartPanel::UpdateFnValues()
{
    for (int i = 0; i < m_created; ++i)
        if (m_sash[i]->IsShown())
            UpdateSlotValues(i);
}

void CMainChartPanel::SetFnGridStart(int step)
{
    MoveCursors(step);
    UpdateFnValues();
}

wxBitmap CMainChartPanel::GetSlotBitmap(int slot)
{
    if (slot < 0 || slot >= m_created)
        return wxBitmap();
    wxSashLayoutWindow* sash = m_sash[slot];
    const wxSize size = sash->GetClientSize();
    wxBitmap bitmap(std::max(1, size.x), std::max(1, size.y), 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(sash->GetBackgroundColour()));
    dc.Clear();
    if (m_strips[slot] && m_strips[slot]->IsShown())
        dc.DrawBitmap(m_strips[slot]->Render(), m_strips[slot]->GetPosition());
    const wxBitmap axis = m_axes[slot]->Render();
    if (axis.IsOk())
        dc.DrawBitmap(axis, m_axes[slot]->GetPosition());
    CkymChGraph* chart = m_charts[slot];
    const wxSize chartSize = chart->GetSize();
    const wxBitmap picture = chart->RenderBitmap(chartSize.x, chartSize.y);
    if (picture.IsOk())
        dc.DrawBitmap(picture, chart->GetPosition());
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

void CMainChartPanel::OnStripMenuButton(int slot)
{
    CChannelTitleStrip* strip = GetTitleStrip(slot);
    if (!strip)
        return;
    // Under the button, where the menu of a chart's bar opens.
    const wxPoint corner = ScreenToClient(strip->GetMenuButton()->GetScreenRect().GetBottomLeft());
    PopUpChartMenu(slot, corner, false);
}

void CMainChartPanel::OnStripTitle(int slot)
{
    m_current_slot = slot;
    wxCommandEvent edit(wxEVT_MENU, CChartMenus::ID_TITLE);
    edit.SetEventObject(this);
    ProcessWindowEvent(edit);
}

void CMainChartPanel::OnStripValueClick(int slot)
{
    m_current_slot = slot;
    if (m_doc)
        if (CDisplayChannel* channel = SlotChannel(slot))
            m_doc->SetMenuChannel(channel->GetMappedIndex());
    wxMenu menu;
    AppResources::AppendEntries(menu, CChartMenus::JournalMenu());
    if (m_menu_popup_hook)
        m_menu_popup_hook(menu);
    else
        PopupMenu(&menu);
}
