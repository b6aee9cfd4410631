// What the scope window shows: the sweep grid (one header per sweep, or per group
// in group mode), the list of shown sweeps with its two average entries, the
// context commands on sweeps and groups, and the sweep manager.
#include "scope/ScopeWindow.h"

#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "mainwin/MainChartPanel.h"
#include "scope/SweepManagerDlg.h"
#include "shared/ColumnHeaderColours.h"
#include "shared/DialogScale.h"
#include "shared/KymBitmapButton.h"
#include "shared/KymGrid.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/scrolbar.h>
#include <wx/textdlg.h>

#include <algorithm>

namespace
{
// The number is packed into the client data pointer itself. Nothing is allocated, so clearing the
// list has nothing to free.
void* EntryData(int value)
{
    return reinterpret_cast<void*>(static_cast<intptr_t>(value));
}

// Undoes EntryData. The entry must exist, so callers check the list's count first or loop within
// it.
int EntryValue(const wxComboBox& box, int entry)
{
    return static_cast<int>(reinterpret_cast<intptr_t>(box.GetClientData(static_cast<unsigned>(entry))));
}

wxString ShowHideAverageText(bool shown)
{
    return shown ? _("Hide Average") : _("Show Average");
}
} // namespace

int CScopeWindow::SweepCount() const
{
    return m_doc ? static_cast<int>(m_doc->GetDataModule().GetBlockList().size()) : 0;
}

int CScopeWindow::CurrentSweep() const
{
    return m_doc ? m_doc->GetSweepIndex() : -1;
}

void CScopeWindow::SetCurrentSweep(int sweep)
{
    if (m_doc)
        m_doc->SetCurrentBlockIndex(sweep);
}

bool CScopeWindow::IsHeaderHighlighted(int col) const
{
    return m_header_colours->IsHighlighted(col);
}

void CScopeWindow::SetHeaderHighlight(int col, bool on)
{
    m_header_colours->SetHighlighted(col, on);
    m_sweep_grid->GetGridColLabelWindow()->Refresh();
}

void CScopeWindow::ClearHeaderHighlights()
{
    m_header_colours->ClearHighlights();
    m_sweep_grid->GetGridColLabelWindow()->Refresh();
}

// Makes a table of columns without rows, since just the headers are used. The columns are thrown
// away and appended afresh when the caller asks for it or the count has changed; otherwise the
// existing ones get their texts again.
void CScopeWindow::SetSweepHeaders(const wxArrayString& titles, int count, bool newTable)
{
    wxGridUpdateLocker lock(m_sweep_grid);
    if (newTable || m_sweep_grid->GetNumberCols() != count)
    {
        if (m_sweep_grid->GetNumberCols() > 0)
            m_sweep_grid->DeleteCols(0, m_sweep_grid->GetNumberCols());
        if (m_sweep_grid->GetNumberRows() > 0)
            m_sweep_grid->DeleteRows(0, m_sweep_grid->GetNumberRows());
        m_sweep_grid->AppendCols(count);
        m_sweep_grid->SetColLabelSize(ScaledPixels(16));
        m_sweep_grid->SetRowLabelSize(1);
        // Zero must be accepted as a width, because HideScrolledSweepColumns folds columns to
        // nothing.
        m_sweep_grid->SetColMinimalAcceptableWidth(0);
    }
    for (int i = 0; i < count && static_cast<size_t>(i) < titles.size(); ++i)
    {
        m_sweep_grid->SetColMinimalWidth(i, 5);
        m_sweep_grid->SetColLabelValue(i, titles[static_cast<size_t>(i)]);
        // In sweep mode the width is fitted to the title on each pass, so a column folded by an
        // earlier scroll has its width back before HideScrolledSweepColumns measures the row.
        if (newTable || !m_group_mode)
            m_sweep_grid->AutoSizeColLabelSize(i);
    }
}

// Scrolling is done by folding: the columns left of the first visible one get width 0. The widths
// are measured as they stand on entry, so SetSweepHeaders has to run first. When all columns fit,
// nothing is folded and the thumb fills the bar.
void CScopeWindow::HideScrolledSweepColumns(int count, bool lastInView)
{
    m_first_sweep_col = m_sweep_scroll->GetThumbPosition();
    auto edge = [&](int col) {
        int x = m_sweep_grid->GetRowLabelSize();
        for (int i = 0; i <= col; ++i)
            x += m_sweep_grid->GetColSize(i);
        return x;
    };
    const int total = count > 0 ? edge(count - 1) : 0;
    const int width = m_sweep_grid->GetClientSize().x;
    int visible = count;
    if (count > 0 && total > width)
    {
        // Looks for the first column whose right edge lies past total - width, so that the rest
        // about fill the window. Ten columns of 50 and a label strip of 1 give a total of 501; in
        // a window of 200 the limit is 301, column 5 ends exactly there, and column 6 becomes the
        // first one shown.
        if (lastInView)
            for (int i = 0; i < count; ++i)
                if (edge(i) > total - width)
                {
                    m_first_sweep_col = i;
                    break;
                }
        // The thumb may still stand where a longer row of headers left it, for example after
        // deletions. count is above zero here, so the bounds are in order.
        m_first_sweep_col = std::clamp(m_first_sweep_col, 0, count - 1);
        // Thumb size in columns, taken from the average column width: 200 * 10 / 501 gives 3. A
        // very narrow window would give 0, hence the floor of 1.
        visible = std::max(1, width * count / total);
        for (int i = 0; i < m_first_sweep_col; ++i)
        {
            m_sweep_grid->SetColMinimalWidth(i, 0);
            m_sweep_grid->SetColSize(i, 0);
        }
    }
    else
        m_first_sweep_col = 0;
    m_sweep_scroll->SetScrollbar(m_first_sweep_col, visible, count, visible);
    m_sweep_scroll->Refresh();
}

void CScopeWindow::ListSweep(int sweep, const wxArrayString& titles)
{
    // An index without a title adds no entry. The sweep's index goes into the entry's data because
    // its place in the list can differ from it.
    if (sweep >= 0 && static_cast<size_t>(sweep) < titles.size())
        m_sweep_choice->Append(titles[static_cast<size_t>(sweep)], EntryData(sweep));
}

void CScopeWindow::SelectEntryWithData(int data)
{
    for (unsigned i = 0; i < m_sweep_choice->GetCount(); ++i)
        if (EntryValue(*m_sweep_choice, static_cast<int>(i)) == data)
        {
            m_sweep_choice->SetSelection(static_cast<int>(i));
            return;
        }
}

void CScopeWindow::AddAverageEntries()
{
    // With fewer than two sweeps there is nothing to average. The two entries go after the sweeps,
    // so entry 0 stays a sweep, which the callers that select entry 0 rely on.
    if (m_sweep_choice->GetCount() > 1)
    {
        m_sweep_choice->Append(_("Average"), EntryData(AVERAGE_ENTRY));
        m_sweep_choice->Append(ShowHideAverageText(m_show_average), EntryData(SHOW_AVERAGE_ENTRY));
    }
}

// Sets flags for the group's sweeps but clears none, so a caller that switches groups must zero
// m_selected first. With 6 sweeps recorded, a group of 2, 5 and 9 flags and lists 2 and 5, drops
// 9, and then gets the two average entries.
void CScopeWindow::ListGroupSweeps(const CSweepGroup& group)
{
    const wxArrayString titles = m_doc ? m_doc->GetSweepList() : wxArrayString();
    const int n = static_cast<int>(titles.size());
    m_selected.resize(static_cast<size_t>(n), 0);
    m_sweep_choice->Clear();
    for (const int32_t s : group.GetSweeps())
        if (s >= 0 && s < n)
        {
            m_selected[static_cast<size_t>(s)] = 1;
            ListSweep(s, titles);
        }
    if (m_sweep_choice->GetCount() > 1)
        AddAverageEntries();
    // An empty group (or one of sweeps no longer recorded) shows the first sweep;
    // without any sweep there is nothing to list.
    else if (m_sweep_choice->GetCount() == 0 && n > 0)
    {
        m_selected[0] = 1;
        ListSweep(0, titles);
    }
}

void CScopeWindow::UpdateSweepGrid()
{
    RebuildSweepGrid(true);
}

void CScopeWindow::RefreshSweepGrid()
{
    RebuildSweepGrid(false);
}

// The full rebuild starts from a new table with only the current sweep (or the
// highlighted group's sweeps) shown; the refresh keeps the sweeps shown so far.
void CScopeWindow::RebuildSweepGrid(bool full)
{
    m_popup_index = -1;
    const wxArrayString titles = m_doc ? m_doc->GetSweepList() : wxArrayString();
    const int n = static_cast<int>(titles.size());
    const int c = CurrentSweep();
    m_sweep_choice->Clear();
    if (full)
    {
        // A refresh skips this reset, so a caller that wants the old flags and highlights gone
        // clears them itself, as StepSweep does.
        m_selected.assign(static_cast<size_t>(n), 0);
        m_header_colours->ClearHighlights();
    }
    else
        m_selected.resize(static_cast<size_t>(n), 0);
    // The last group deleted: sweep mode again.
    if (m_group_mode && m_groups.empty())
    {
        m_group_mode = false;
        m_mode_button->SetLabel(_("Sweep \n Mode"));
    }
    if (m_group_mode)
    {
        const int g = GroupCount();
        wxArrayString names;
        for (const CSweepGroup& group : m_groups)
            names.Add(group.GetGroupName());
        SetSweepHeaders(names, g, full);
        // The highlighted group may have been deleted. The reset has to come before
        // m_highlighted_group is used as an index below; group 0 exists, because an empty m_groups
        // has already switched to sweep mode.
        if (m_highlighted_group >= g)
            m_highlighted_group = 0;
        HideScrolledSweepColumns(g, false);
        ListGroupSweeps(m_groups[static_cast<size_t>(m_highlighted_group)]);
        m_restore_entry = 0;
        if (m_sweep_choice->GetCount() > 0)
        {
            m_sweep_choice->SetSelection(0);
            SetCurrentSweep(EntryValue(*m_sweep_choice, 0));
        }
        m_header_colours->SetHighlighted(m_highlighted_group, true);
    }
    else
    {
        SetSweepHeaders(titles, n, full);
        // Without a current sweep the last one is chosen below, so the grid opens at its end to
        // have that header in view.
        HideScrolledSweepColumns(n, c < 0);
        if (n > 0)
        {
            // A current sweep no longer recorded (or none yet) becomes the last one,
            // which the list then names and the charts show.
            const int k = c < 0 || c >= n ? n - 1 : c;
            if (k != c)
                SetCurrentSweep(k);
            m_selected[static_cast<size_t>(k)] = 1;
            ListSweep(k, titles);
            m_restore_entry = 0;
            m_sweep_choice->SetSelection(0);
            m_header_colours->SetHighlighted(k, true);
        }
    }
    m_average_chosen = false;
    m_sweep_scroll->Show();
    m_sweep_grid->ForceRefresh();
    m_manager_button->Refresh();
    m_dirty = true;
}

// In group mode the click shows the group in place of what was shown; in sweep mode it adds one
// sweep to those shown or takes it out. An index out of range changes nothing but m_popup_index,
// and StepSweep relies on that at either end of the groups.
void CScopeWindow::SelectSweepOrGroup(int index)
{
    m_popup_index = -1;
    if (m_group_mode)
    {
        if (index < 0 || index >= GroupCount())
            return;
        m_clicked_index = index;
        CSweepGroup& group = m_groups[static_cast<size_t>(index)];
        if (group.GetSweeps().empty() && SweepCount() > 0)
            group.AddSweep(0);
        std::fill(m_selected.begin(), m_selected.end(), 0);
        ListGroupSweeps(group);
        const int entries = static_cast<int>(m_sweep_choice->GetCount());
        if (m_average_chosen && entries > 1)
        {
            // Average mode stays on, and the list says so.
            SelectEntryWithData(AVERAGE_ENTRY);
            m_restore_entry = m_sweep_choice->GetSelection();
            // The current sweep has to come from the new group, so the group's first listed sweep
            // is taken although the list shows Average.
            if (entries > 0)
                SetCurrentSweep(EntryValue(*m_sweep_choice, 0));
        }
        else
        {
            m_average_chosen = false;
            if (entries > 0)
            {
                m_sweep_choice->SetSelection(0);
                SetCurrentSweep(EntryValue(*m_sweep_choice, 0));
            }
        }
        // Off before on: when the clicked group is already the highlighted one, the reverse order
        // would leave it unlit.
        m_header_colours->SetHighlighted(m_highlighted_group, false);
        m_header_colours->SetHighlighted(index, true);
        m_highlighted_group = index;
        m_sweep_grid->GetGridColLabelWindow()->Refresh();
        m_dirty = true;
        return;
    }
    if (index < 0 || index >= static_cast<int>(m_selected.size()))
        return;
    m_clicked_index = index;
    const int c = CurrentSweep();
    int32_t& flag = m_selected[static_cast<size_t>(index)];
    if (flag == 0)
    {
        flag = 1;
        m_header_colours->SetHighlighted(index, true);
    }
    else if (index == c)
        wxMessageBox(_("Warning!: Cannot unselect the current sweep!"), wxEmptyString, wxOK | wxICON_EXCLAMATION,
                     this);
    else
    {
        flag = 0;
        m_header_colours->SetHighlighted(index, false);
    }
    m_sweep_grid->GetGridColLabelWindow()->Refresh();
    const wxArrayString titles = m_doc ? m_doc->GetSweepList() : wxArrayString();
    m_sweep_choice->Clear();
    // The list follows sweep order, not click order. With 1, 4 and 6 flagged and 4 current, entry
    // 1 is selected and becomes m_restore_entry; the average entries follow at places 3 and 4.
    for (size_t j = 0; j < m_selected.size(); ++j)
        if (m_selected[j] != 0)
            ListSweep(static_cast<int>(j), titles);
    SelectEntryWithData(c);
    // "Hide Average" chooses the current sweep's entry again.
    m_restore_entry = std::max(0, m_sweep_choice->GetSelection());
    AddAverageEntries();
    m_dirty = true;
}

void CScopeWindow::OnSweepChoice(wxCommandEvent& event)
{
    const int entry = event.GetSelection() >= 0 ? event.GetSelection() : m_sweep_choice->GetSelection();
    const int entries = static_cast<int>(m_sweep_choice->GetCount());
    if (entry < 0 || entry >= entries)
        return;
    const int value = EntryValue(*m_sweep_choice, entry);
    if (value == SHOW_AVERAGE_ENTRY)
    {
        // This entry acts as a switch: it flips the flag, renames itself and hands the selection
        // back to the entry in use before. Neither m_average_chosen nor the current sweep changes.
        m_show_average = !m_show_average;
        m_sweep_choice->SetString(static_cast<unsigned>(entry), ShowHideAverageText(m_show_average));
        if (m_restore_entry >= 0 && m_restore_entry < entries)
            m_sweep_choice->SetSelection(m_restore_entry);
    }
    else if (value == AVERAGE_ENTRY && entries > 1)
    {
        m_average_chosen = true;
        m_restore_entry = entry;
    }
    else if (value != AVERAGE_ENTRY)
    {
        m_restore_entry = entry;
        SetCurrentSweep(value);
        m_average_chosen = false;
    }
    m_chart_panel->SetShowAverage(m_show_average);
    m_dirty = true;
}

void CScopeWindow::OnModeButton(wxCommandEvent&)
{
    if (GroupCount() > 0)
    {
        m_group_mode = !m_group_mode;
        m_mode_button->SetLabel(m_group_mode ? _("Group \n Mode") : _("Sweep \n Mode"));
        UpdateSweepGrid();
        return;
    }
    m_group_mode = false;
    if (wxMessageBox(_("No Groups have been defined\n Would you like to launch the Sweeps Manager?"),
                     _("Sweep Manager"), wxYES_NO, this) == wxYES)
    {
        wxCommandEvent open(wxEVT_MENU, ID_SWEEP_MANAGER);
        OnSweepManager(open);
    }
}

void CScopeWindow::OnSweepManagerButton(wxCommandEvent&)
{
    m_clicked_index = -1;
    wxMenu menu;
    menu.Append(ID_SWEEP_MANAGER, _("Sweep Manager"));
    PopUp(menu);
}

void CScopeWindow::OnSweepManager(wxCommandEvent&)
{
    if (!m_doc)
        return;
    CSweepManagerDlg dialog(this, ID_SWEEP_MANAGER_DIALOG, _("Sweep Manager"), wxDefaultPosition, wxSize(400, 400),
                            wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    // The window's copy is replaced by the document's groups before the dialog opens, so both
    // agree again even after Cancel.
    m_doc->GetSweepGroups(m_groups);
    wxArrayString titles = m_doc->GetSweepList();
    dialog.SetSweepData(titles, m_groups);
    if (dialog.ShowModal() != wxID_OK)
        return;
    const wxArrayString before = titles;
    dialog.GetSweepData(titles, m_groups);
    // The titles edited in the list become the sweeps' titles.
    for (size_t i = 0; i < titles.size() && i < before.size(); ++i)
        if (titles[i] != before[i])
            m_doc->SetSweepTitle(static_cast<int>(i), titles[i]);
    m_doc->SetSweepGroups(m_groups);
    UpdateSweepGrid();
}

std::unique_ptr<wxMenu> CScopeWindow::BuildSweepGridMenu(int col)
{
    // The menu commands carry no column and find it here. It is a sweep in sweep mode and a group
    // in group mode.
    m_popup_index = col;
    auto menu = std::make_unique<wxMenu>();
    menu->Append(ID_DELETE_ITEM, _("Delete"));
    menu->Append(ID_EDIT_TITLE, _("Title") + wxT("..."));
    menu->Append(ID_CREATE_GROUP, _("Create Group"));
    return menu;
}

void CScopeWindow::OnSweepGridRightClick(wxGridEvent& event)
{
    std::unique_ptr<wxMenu> menu = BuildSweepGridMenu(event.GetCol());
    PopUp(*menu);
}

void CScopeWindow::OnSweepGridLeftClick(wxGridEvent& event)
{
    SelectSweepOrGroup(event.GetCol());
}

void CScopeWindow::OnDeleteItem(wxCommandEvent&)
{
    const int p = m_popup_index;
    if (p < 0 || !m_doc)
        return;
    CDataModule& module = m_doc->GetDataModule();
    if (m_group_mode)
        module.DeleteSweepGroup(p);
    else if (module.DeleteSweep(p) == vgf::RESULT_OK)
    {
        // Sweeps behind the deleted one move down a place: with sweep 2 deleted, a current sweep
        // of 4 becomes 3 and stays on the same recording. If sweep 0 was both current and deleted,
        // -1 is passed, which RebuildSweepGrid treats as no current sweep.
        const int c = CurrentSweep();
        if (c >= p)
            SetCurrentSweep(c - 1);
    }
    // The deletion is made in the data module, so m_groups is out of date until it is read back;
    // UpdateSweepGrid then draws from it.
    m_doc->GetSweepGroups(m_groups);
    UpdateSweepGrid();
    m_popup_index = -1;
}

void CScopeWindow::OnEditTitle(wxCommandEvent&)
{
    const int p = m_popup_index;
    if (p < 0 || !m_doc)
    {
        m_popup_index = -1;
        return;
    }
    if (!m_group_mode)
        m_doc->GetDataModule().EditSweepTitle(p);
    else if (p < GroupCount())
    {
        wxTextEntryDialog dialog(this, _("Please enter the new title"), _("Edit Title"),
                                 m_groups[static_cast<size_t>(p)].GetGroupName(), wxOK | wxCANCEL | wxCENTRE);
        if (dialog.ShowModal() == wxID_OK)
        {
            m_groups[static_cast<size_t>(p)].SetGroupName(dialog.GetValue());
            m_doc->SetSweepGroups(m_groups);
        }
    }
    RefreshSweepGrid();
    m_popup_index = -1;
}

void CScopeWindow::OnCreateGroup(wxCommandEvent&)
{
    const wxString proposed = wxString::Format(_("Group%d"), GroupCount() + 1);
    wxTextEntryDialog dialog(this, _("Please enter the new Group"), _("Edit Group Name Dialog"), proposed,
                             wxOK | wxCANCEL | wxCENTRE);
    if (dialog.ShowModal() != wxID_OK)
        return;
    CSweepGroup group(dialog.GetValue());
    // The new group takes all flagged sweeps in ascending order, whichever header the menu was
    // opened on.
    for (size_t i = 0; i < m_selected.size(); ++i)
        if (m_selected[i] != 0)
            group.AddSweep(static_cast<int32_t>(i));
    m_groups.push_back(group);
    // Stored at once: the next activation reloads the groups from the document.
    if (m_doc)
        m_doc->SetSweepGroups(m_groups);
    if (m_group_mode)
        RefreshSweepGrid();
}

// The mouse wheel walks through the sweeps (or groups) while one is listed.
void CScopeWindow::StepSweep(int step)
{
    if (m_sweep_choice->GetCount() == 1)
    {
        if (m_group_mode)
            SelectSweepOrGroup(m_highlighted_group + step);
        else
        {
            const int target = CurrentSweep() + step;
            // There is no wrap at the ends: with 10 sweeps and sweep 9 current, a step of 1 gives
            // 10 and is dropped.
            if (target >= 0 && target < static_cast<int>(m_selected.size()))
            {
                // The refresh keeps flags and highlights, so the old ones are cleared here. The
                // current sweep must be set before the refresh, which lists and lights the sweep
                // it finds current.
                std::fill(m_selected.begin(), m_selected.end(), 0);
                m_header_colours->ClearHighlights();
                SetCurrentSweep(target);
                m_clicked_index = target;
                RefreshSweepGrid();
            }
        }
    }
    m_dirty = true;
}

void CScopeWindow::OnSweepScroll(wxScrollEvent&)
{
    RefreshSweepGrid();
}
