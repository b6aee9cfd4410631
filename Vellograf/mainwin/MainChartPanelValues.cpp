// The rows of function values of the analysis and scope windows' charts: the
// values of the document's function columns for each chart's channel between the
// cursors, one cell under each column's name in the window's function grid. The
// analysis window's rows sit in the charts' title strips, the scope window's on
// their own above the charts. The recording window's charts show instead each
// channel's chosen function value at their top right.
#include "mainwin/MainChartPanel.h"

#include "channels/ChartMenus.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "charts/AxisPanel.h"
#include "charts/KymChGraph.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "mainwin/ChannelBar.h"
#include "mainwin/ChannelTitleStrip.h"
#include "shared/MainWinChView.h"
#include "shared/AppResources.h"
#include "shared/DialogScale.h"
#include "shared/FnValueStrip.h"

#include <wx/dcmemory.h>
#include <wx/laywin.h>
#include <wx/menu.h>

#include <algorithm>

int CMainChartPanel::ValueStripHeight() const
{
    // No columns: the charts keep the whole height.
    return m_kind != 0 && m_doc && !m_doc->GetFnColumns().empty() ? ScaledPixels(VALUE_STRIP_HEIGHT) : 0;
}

CFnValueStrip* CMainChartPanel::GetValueStrip(int slot) const
{
    return slot >= 0 && slot < m_created ? m_value_strips[slot] : nullptr;
}

void CMainChartPanel::CreateSlotValues(int slot)
{
    if (HasTitleStrips())
    {
        m_charts[slot]->SetTitleShown(false);
        CreateSlotStrip(slot);
        m_value_strips[slot] = m_strips[slot]->GetValueGrid();
    }
    else if (m_kind != 0 && ValueStripHeight() > 0)
        // Made once there are columns to show (MadeValueStrip): a grid for
        // every chart is a good part of opening a document, and most
        // documents have no columns.
        m_value_strips[slot] =
            new CFnValueStrip(m_sash[slot], CFnValueStrip::ID_VALUE_CELLS, ScaledPixels(VALUE_STRIP_HEIGHT));
    else
        return;
    m_value_strips[slot]->Bind(wxEVT_GRID_LABEL_LEFT_CLICK, [this, slot](wxGridEvent&) { OnValueClick(slot); });
    UpdateSlotStrip(slot);
}

CFnValueStrip* CMainChartPanel::MadeValueStrip(int slot)
{
    if (!m_value_strips[slot] && !HasTitleStrips())
        CreateSlotValues(slot);
    return m_value_strips[slot];
}

void CMainChartPanel::UpdateSlotStrip(int slot)
{
    UpdateSlotBar(slot);
    const CDisplayChannel* channel = m_charts[slot]->GetDisplayChannel();
    const std::vector<FnColumnInfo>* columns = m_doc ? &m_doc->GetFnColumns() : nullptr;
    if (CChannelTitleStrip* strip = m_strips[slot])
    {
        const auto* list = BoundList();
        const CDisplayChannel* second = list && slot < GetBoundCount() && channel
                                            ? (*list)[static_cast<size_t>(slot)].m_second_display_channel
                                            : nullptr;
        strip->SetChannels(channel, second);
        strip->SetColumns(columns, m_first_fn_col, channel != nullptr);
    }
    else if (CFnValueStrip* values = m_value_strips[slot]; values && columns)
        values->SetColumns(*columns, m_first_fn_col);
    else
        return;
    UpdateSlotValues(std::span<const int>(&slot, 1));
}

void CMainChartPanel::UpdateSlotValues(std::span<const int> slots)
{
    if (!m_doc || IsRecording())
        return;
    std::vector<int> measured;
    std::vector<CDisplayChannel*> channels;
    for (int slot : slots)
        if (CDisplayChannel* channel = GetValueStrip(slot) ? m_charts[slot]->GetDisplayChannel() : nullptr)
        {
            measured.push_back(slot);
            channels.push_back(channel);
        }
    if (channels.empty())
        return;
    std::vector<wxArrayString> texts;
    m_doc->GetDataModule().UpdateCursorTimes(channels, texts);
    for (size_t k = 0; k < measured.size(); ++k)
        GetValueStrip(measured[k])->SetValues(texts[k], m_first_fn_col);
}

void CMainChartPanel::SetValueStripLeft(int x)
{
    if (x == m_value_strip_left)
        return;
    m_value_strip_left = x;
    ResizeChannels();
}

void CMainChartPanel::SetNumFnColumns(int first)
{
    if (m_kind == 0)
        return;
    m_first_fn_col = std::max(first, 0);
    for (int i = 0; i < m_created; ++i)
        UpdateSlotStrip(i);
    if (!HasTitleStrips())
    {
        // A first or a last column takes the rows' height from the charts or gives it back.
        ResizeChannels();
        UpdateFnValues();
    }
    Refresh();
}

void CMainChartPanel::UpdateFnValues()
{
    // All shown slots' values are measured together (on several threads when long).
    std::vector<int> shown;
    for (int i = 0; i < m_created; ++i)
        if (m_sash[i]->IsShown())
            shown.push_back(i);
    UpdateSlotValues(shown);
    if (m_kind == 0)
        UpdateValueTexts(shown);
}

void CMainChartPanel::UpdateValueTexts(std::span<const int> slots)
{
    // Live, the newest sample; on a recording, the chosen function between the
    // cursors, and the text stays as it was while no cursor shows. The chart draws
    // it while its bar is hidden, the bar shows it otherwise.
    const bool live = IsRecording();
    if (!live && DisplayState().m_cursor_mode < 1)
        return;
    for (int slot : slots)
        if (CDisplayChannel* channel = m_charts[slot]->GetDisplayChannel())
        {
            const wxString text = channel->FormatFunctionValue(live);
            m_charts[slot]->SetValueText(text);
            if (CChannelBar* bar = s_channel_bars_shown ? GetChannelBar(slot) : nullptr)
                bar->SetValueText(text);
        }
}

void CMainChartPanel::StepCursors(int step)
{
    MoveCursors(step);
    UpdateFnValues();
}

void CMainChartPanel::OnValueClick(int slot)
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

void CMainChartPanel::DrawSlot(wxDC& dc, int slot, const wxPoint& origin)
{
    if (CChannelTitleStrip* strip = m_strips[slot]; strip && strip->IsShown())
        dc.DrawBitmap(strip->Render(), origin + strip->GetPosition());
    else if (CChannelBar* bar = m_bars[slot]; bar && bar->IsShown())
        dc.DrawBitmap(bar->Render(), origin + bar->GetPosition());
    else if (CFnValueStrip* values = m_value_strips[slot]; values && values->IsShown())
        values->DrawInto(dc, origin + values->GetPosition());
    const wxBitmap axis = m_axes[slot]->Render();
    if (axis.IsOk())
        dc.DrawBitmap(axis, origin + m_axes[slot]->GetPosition());
    CkymChGraph* chart = m_charts[slot];
    const wxSize chartSize = chart->GetSize();
    const wxBitmap picture = chart->RenderBitmap(chartSize.x, chartSize.y);
    if (picture.IsOk())
        dc.DrawBitmap(picture, origin + chart->GetPosition());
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
    DrawSlot(dc, slot, wxPoint(0, 0));
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}
