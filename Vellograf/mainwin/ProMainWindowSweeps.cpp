// The sweep grid of the main window: in the scope modes one label per recorded
// sweep replaces the display scroll bar; a click makes a sweep the current one and
// the context menu deletes a sweep, gives it a new title or resets the display.
#include "mainwin/ProMainWindow.h"

#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "shared/FrameIds.h"
#include "shared/UiScale.h"
#include "mainwin/MainChartPanel.h"
#include "mainwin/MultiButton.h"
#include "shared/ColumnHeaderColours.h"

#include <wx/grid.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/scrolbar.h>

#include <algorithm>

namespace
{
const wxColour SWEEP_HIGHLIGHT(100, 255, 100);

// The right edge of a column: the grid keeps its columns in order.
int SweepColumnRight(const wxGrid& grid, int col)
{
    int right = 0;
    for (int i = 0; i <= col; ++i)
        right += grid.GetColSize(i);
    return right;
}

} // namespace

void CProMainWindow::BindSweepGrid()
{
    m_sweep_grid->Bind(wxEVT_GRID_LABEL_LEFT_CLICK, &CProMainWindow::OnSweepLabelClick, this);
    m_sweep_grid->Bind(wxEVT_GRID_LABEL_RIGHT_CLICK, &CProMainWindow::OnSweepLabelRightClick, this);
    // The grid's own windows hand their keys to the grid.
    m_sweep_grid->Bind(wxEVT_KEY_DOWN, &CProMainWindow::OnSweepGridKey, this);
    Bind(wxEVT_MENU, &CProMainWindow::OnSweepCommand, this, ID_SWEEP_DELETE, ID_SWEEP_RESET);
}

bool CProMainWindow::IsScopeRecordMode() const
{
    return m_doc && CVgfDocument::IsScopeMode(m_doc->GetDataModule().GetAcquisitionSettings().m_acquisition_mode);
}

// In the chart modes the display scroll bar is usable again when idle.
void CProMainWindow::UpdateSweepGrid()
{
    if (!IsScopeRecordMode())
    {
        m_time_format_button->Show();
        m_display_scroll->Show();
        if (m_recording_state == STATE_IDLE)
            m_display_scroll->Enable();
        m_sweep_scroll->Hide();
        m_sweep_grid->Hide();
        m_selected_sweep = -1;
        m_context_sweep = -1;
        Layout();
        return;
    }
    m_display_scroll->Hide();
    m_sweep_scroll->Show();
    m_sweep_grid->Show();

    const wxArrayString sweeps = m_doc->GetSweepList();
    const int n = static_cast<int>(sweeps.size());
    const int height = static_cast<int>(16 * ui_scale_factor);
    if (m_sweep_grid->GetNumberCols() > 0)
        m_sweep_grid->DeleteCols(0, m_sweep_grid->GetNumberCols());
    if (m_sweep_grid->GetNumberRows() > 0)
        m_sweep_grid->DeleteRows(0, m_sweep_grid->GetNumberRows());
    if (CColumnHeaderColours::Of(*m_sweep_grid) == nullptr)
        m_sweep_grid->GetTable()->SetAttrProvider(new CColumnHeaderColours(wxNullColour, SWEEP_HIGHLIGHT));
    m_sweep_grid->AppendCols(n);
    m_sweep_grid->SetColLabelSize(height);
    m_sweep_grid->SetDefaultRowSize(height);
    m_sweep_grid->SetRowLabelSize(1);
    m_sweep_grid->SetColMinimalAcceptableWidth(0);
    m_sweep_grid->SetSelectionBackground(SWEEP_HIGHLIGHT);
    for (int i = 0; i < n; ++i)
    {
        m_sweep_grid->SetColMinimalWidth(i, 5);
        m_sweep_grid->SetColLabelValue(i, sweeps[static_cast<size_t>(i)]);
        m_sweep_grid->AutoSizeColLabelSize(i);
        const int best = m_sweep_grid->GetColSize(i);
        m_sweep_grid->SetColSize(i, (best > 0 ? best : m_sweep_grid->GetDefaultColSize()) + 10);
    }

    m_first_visible_sweep = m_sweep_scroll->GetThumbPosition();
    const int c = n > 0 ? SweepColumnRight(*m_sweep_grid, n - 1) : 0;
    const int d = m_sweep_grid->GetSize().GetWidth();
    int thumb = n;
    if (d < c)
    {
        if (m_selected_sweep < 0 || m_selected_sweep == n - 1)
        {
            for (int i = 0; i < n; ++i)
            {
                if (SweepColumnRight(*m_sweep_grid, i) > c - d)
                {
                    m_first_visible_sweep = i + 1;
                    break;
                }
            }
            thumb = n - m_first_visible_sweep;
        }
        else
            thumb = ((n * d / c) * 2) / 3;
        for (int i = 0; i < std::min(m_first_visible_sweep, n); ++i)
        {
            m_sweep_grid->SetColMinimalWidth(i, 0);
            m_sweep_grid->SetColSize(i, 0);
        }
    }
    if (m_selected_sweep < 0 || m_selected_sweep >= n)
        m_selected_sweep = n - 1;
    if (CColumnHeaderColours* colours = CColumnHeaderColours::Of(*m_sweep_grid))
        colours->HighlightOnly(m_selected_sweep);
    m_sweep_scroll->SetScrollbar(m_first_visible_sweep, thumb, n, thumb, true);
    if (m_recording_state == STATE_IDLE && m_selected_sweep >= 0)
        m_doc->SetCurrentBlock(m_selected_sweep);
    Layout();
    m_sweep_grid->Refresh();
    m_redraw_needed = true;
}

void CProMainWindow::SelectSweep(int sweep)
{
    if (!m_doc || m_recording_state != STATE_IDLE || sweep == m_selected_sweep || sweep < 0 ||
        sweep >= static_cast<int>(m_doc->GetSweepList().size()))
        return;
    m_doc->SetCurrentBlock(sweep);
    m_selected_sweep = sweep;
    if (CColumnHeaderColours* colours = CColumnHeaderColours::Of(*m_sweep_grid))
        colours->HighlightOnly(sweep);
    m_sweep_grid->Refresh();
    m_redraw_needed = true;
}

// The set-up dialogs know the recording window by the frame's id for it.
static_assert(CProMainWindow::ID_PRO_MAIN_WINDOW == ID_MAIN_WINDOW);

// The grid's own windows (its cells and labels) carry toolkit ids; a grid
// without rows keeps the focus itself.
bool CProMainWindow::IsSweepGridWindow(const wxWindow* focus) const
{
    return focus && (focus->GetId() == ID_SWEEP_GRID ||
                     (focus->GetId() < ID_MAIN_FRAME && focus->GetParent() &&
                      focus->GetParent()->GetId() == ID_SWEEP_GRID));
}

void CProMainWindow::OnArrowKey(int step, wxWindow* focus)
{
    if (IsSweepGridWindow(focus))
    {
        SelectSweep(m_selected_sweep + (step <= 0 ? -1 : 1));
        ScrollSweepIntoView();
    }
    else if (m_chart_panel)
        m_chart_panel->MoveCursors(step);
    m_redraw_needed = true;
}

void CProMainWindow::OnWheelStep(int step, wxWindow*)
{
    if (IsScopeRecordMode())
    {
        SelectSweep(m_selected_sweep + (step < 1 ? -1 : 1));
        ScrollSweepIntoView();
    }
    else if (m_doc)
        m_doc->ScrollDisplay(step);
    m_redraw_needed = true;
}

// Page keys move by the sweeps the scroll bar shows at once; Home and End go to
// the first and the last sweep. The arrows take the frame's road, so that a key
// does the same wherever the frame or the grid sees it first.
void CProMainWindow::OnSweepGridKey(wxKeyEvent& event)
{
    const int n = m_doc ? static_cast<int>(m_doc->GetSweepList().size()) : 0;
    const int page = std::max(1, m_sweep_scroll->GetPageSize());
    wxWindow* focus = wxWindow::FindFocus();
    int step = 1;
    if (event.ShiftDown())
        step += 5;
    if (event.ControlDown())
        step += 10;
    switch (event.GetKeyCode())
    {
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT:
        OnArrowKey(-step, IsSweepGridWindow(focus) ? focus : m_sweep_grid->GetGridWindow());
        break;
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT:
        OnArrowKey(step, IsSweepGridWindow(focus) ? focus : m_sweep_grid->GetGridWindow());
        break;
    case WXK_PAGEUP:
    case WXK_NUMPAD_PAGEUP:
        SelectSweep(std::max(0, m_selected_sweep - page));
        break;
    case WXK_PAGEDOWN:
    case WXK_NUMPAD_PAGEDOWN:
        SelectSweep(std::min(n - 1, m_selected_sweep + page));
        break;
    case WXK_HOME:
    case WXK_NUMPAD_HOME:
        SelectSweep(0);
        break;
    case WXK_END:
    case WXK_NUMPAD_END:
        SelectSweep(n - 1);
        break;
    default:
        event.Skip();
        return;
    }
    if (event.GetKeyCode() != WXK_LEFT && event.GetKeyCode() != WXK_RIGHT && event.GetKeyCode() != WXK_NUMPAD_LEFT &&
        event.GetKeyCode() != WXK_NUMPAD_RIGHT)
        ScrollSweepIntoView();
}

// A sweep chosen by key or wheel may lie among the hidden columns or beyond the
// grid's right edge: the grid is rebuilt starting at it.
void CProMainWindow::ScrollSweepIntoView()
{
    const int n = m_sweep_grid->GetNumberCols();
    if (m_selected_sweep < 0 || m_selected_sweep >= n)
        return;
    int right = 0;
    for (int i = 0; i <= m_selected_sweep; ++i)
        right += m_sweep_grid->GetColSize(i);   // hidden columns are 0 wide
    if (m_sweep_grid->GetColSize(m_selected_sweep) > 0 && right <= m_sweep_grid->GetSize().GetWidth())
        return;
    m_sweep_scroll->SetThumbPosition(m_selected_sweep);
    UpdateSweepGrid();
}

void CProMainWindow::OnSweepLabelClick(wxGridEvent& event)
{
    SelectSweep(event.GetCol());
}

void CProMainWindow::OnSweepLabelRightClick(wxGridEvent& event)
{
    m_context_sweep = -1;
    if (m_recording_state != STATE_IDLE || event.GetCol() < 0)
        return;
    m_context_sweep = event.GetCol();
    wxMenu menu;
    menu.Append(ID_SWEEP_DELETE, _("Delete"));
    menu.Append(ID_SWEEP_TITLE, _("Title") + wxT("..."));
    menu.Append(ID_SWEEP_RESET, _("Reset"));
    PopupMenu(&menu);
}

void CProMainWindow::OnSweepCommand(wxCommandEvent& event)
{
    if (!m_doc)
        return;
    const int sweep = m_context_sweep;
    m_context_sweep = -1;
    switch (event.GetId())
    {
    case ID_SWEEP_DELETE:
        if (sweep >= 0 && m_recording_state == STATE_IDLE && m_doc->GetDataModule().DeleteSweep(sweep) == 0)
        {
            if (m_selected_sweep >= sweep)
                --m_selected_sweep;
            UpdateSweepGrid();
        }
        break;
    case ID_SWEEP_TITLE:
        if (sweep >= 0 && m_recording_state == STATE_IDLE)
        {
            m_doc->GetDataModule().EditSweepTitle(sweep);
            UpdateSweepGrid();
        }
        break;
    case ID_SWEEP_RESET:
        m_doc->RestoreBlockDisplay();
        m_redraw_needed = true;
        break;
    default:
        break;
    }
}
