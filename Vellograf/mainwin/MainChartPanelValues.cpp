// The row of function values above each chart of the analysis and scope
// windows: the values of the document's function columns for the chart's
// channel between the cursors, lined up under the window's header row.
#include "mainwin/MainChartPanel.h"

#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "charts/KymChGraph.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "shared/DialogScale.h"
#include "shared/FnValueStrip.h"

int CMainChartPanel::ValueStripHeight() const
{
    // No columns: the charts keep the whole height.
    return m_kind != 0 && m_doc && !m_doc->GetFnColumns().empty() ? ScaledPixels(VALUE_STRIP_HEIGHT) : 0;
}

CFnValueStrip* CMainChartPanel::GetValueStrip(int slot) const
{
    return slot >= 0 && slot < m_created ? m_value_strips[slot] : nullptr;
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
    m_first_fn_col = first;
    if (m_kind == 0 || !m_doc)
        return;
    for (int i = 0; i < m_created; ++i)
        if (m_value_strips[i])
            m_value_strips[i]->SetColumns(m_doc->GetFnColumns(), first);
    // A first or a last column takes the rows' height from the charts or gives it back.
    ResizeChannels();
    UpdateFnValues();
    Refresh();
}

void CMainChartPanel::UpdateFnValues()
{
    if (m_kind == 0 || !m_doc || m_doc->GetFnColumns().empty())
        return;
    const int n = std::min(GetBoundCount(), m_created);
    for (int i = 0; i < n; ++i)
    {
        CFnValueStrip* strip = m_value_strips[i];
        CDisplayChannel* channel = m_charts[i]->GetDisplayChannel();
        if (!strip || !channel || !m_sash[i]->IsShown())
            continue;
        wxArrayString values;
        m_doc->GetDataModule().UpdateCursorTimes(*channel, values);
        strip->SetValues(values, m_first_fn_col);
        strip->GetGridColLabelWindow()->Refresh();
    }
}

void CMainChartPanel::StepCursors(int step)
{
    MoveCursors(step);
    UpdateFnValues();
}
