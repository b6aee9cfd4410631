/*
 * Lets the user rename sweeps in a list and arrange them into groups in a two-level tree, groups
 * above and their sweeps beneath. SetSweepData has to fill the dialog before it is shown, and
 * GetSweepData hands the result over; edits in between stay in the dialog, so a caller that skips
 * GetSweepData on Cancel drops them. The Add button and a drop on the tree both end in
 * AddSweepsToGroup. Tree items carry a number, an index into m_groups for a group and a sweep
 * number for a child, and the tree must be kept in step with m_groups.
 */
#include "scope/SweepManagerDlg.h"

#include "shared/DialogScale.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textdlg.h>

wxIMPLEMENT_DYNAMIC_CLASS(CSweepManagerDlg, wxDialog);

wxBEGIN_EVENT_TABLE(CSweepManagerDlg, wxDialog)
    EVT_LIST_BEGIN_DRAG(CSweepManagerDlg::ID_SWEEP_LIST, CSweepManagerDlg::OnListBeginDrag)
    EVT_BUTTON(CSweepManagerDlg::ID_ADD, CSweepManagerDlg::OnAddClick)
    EVT_BUTTON(CSweepManagerDlg::ID_REMOVE, CSweepManagerDlg::OnRemoveClick)
    EVT_BUTTON(CSweepManagerDlg::ID_CREATE_GROUP, CSweepManagerDlg::OnCreateNewGroupClick)
wxEND_EVENT_TABLE()

bool DnDText::OnDropText(wxCoord x, wxCoord y, const wxString&)
{
    // The dropped text goes unread: the sweeps come from the list's selection at this moment, and
    // the point, relative to the tree, serves to pick the group.
    m_dialog->AddSweepsToGroup(true, wxPoint(x, y));
    return true;
}

CSweepManagerDlg::CSweepManagerDlg() = default;

CSweepManagerDlg::CSweepManagerDlg(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                   const wxSize& size, long style)
{
    // The size is scaled here and not in Create, so a two-step caller passes one that is already
    // scaled.
    Create(parent, id, caption, pos, ScaledDialogSize(size), style);
}

bool CSweepManagerDlg::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                              const wxSize& size, long style)
{
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS | wxDIALOG_EX_CONTEXTHELP);
    if (!wxDialog::Create(parent, id, caption, pos, size, style, wxT("dialog")))
        return false;
    CreateControls();
    Centre(wxBOTH);
    return true;
}

void CSweepManagerDlg::CreateControls()
{
    const wxSize listSize(ScaledPixels(100), ScaledPixels(100));
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    top->Add(columns, 1, wxEXPAND | wxALL, 0);

    auto* left = new wxBoxSizer(wxVERTICAL);
    columns->Add(left, 0, wxEXPAND | wxALL, 0);
    left->Add(new wxStaticText(this, wxID_STATIC, _("Available sweeps")), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    // Several sweeps can be selected at once, and titles are edited in place; GetSweepData reads
    // the texts back.
    m_sweep_list = new wxListCtrl(this, ID_SWEEP_LIST, wxDefaultPosition, listSize, wxLC_LIST | wxLC_EDIT_LABELS);
    left->Add(m_sweep_list, 1, wxEXPAND | wxALL, 5);

    auto* middle = new wxBoxSizer(wxVERTICAL);
    columns->Add(middle, 0, wxALIGN_CENTER_VERTICAL | wxALL, 0);
    middle->Add(new wxButton(this, ID_ADD, _("Add")), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    auto* remove = new wxButton(this, ID_REMOVE, _("Remove"));
    remove->SetDefault();
    middle->Add(remove, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    auto* right = new wxBoxSizer(wxVERTICAL);
    columns->Add(right, 1, wxEXPAND | wxALL, 0);
    right->Add(new wxButton(this, ID_CREATE_GROUP, _("Create New Group")), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    // The root is hidden, so groups look like top-level items, yet it is their parent: the tests
    // against m_root tell a group from a sweep.
    m_group_tree = new wxTreeCtrl(this, ID_GROUP_TREE, wxDefaultPosition, listSize,
                                  wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT | wxTR_SINGLE);
    right->Add(m_group_tree, 1, wxEXPAND | wxALL, 5);

    auto* buttons = new wxStdDialogButtonSizer;
    top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 5);
    buttons->AddButton(new wxButton(this, wxID_OK, _("&OK")));
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel")));
    buttons->Realize();
}

void CSweepManagerDlg::SetSweepData(const wxArrayString& titles, const std::vector<CSweepGroup>& groups)
{
    m_groups = groups;
    m_sweep_list->DeleteAllItems();
    const int n = static_cast<int>(titles.size());
    // Item i is sweep i. SelectedSweeps and GetSweepData depend on this match.
    for (int i = 0; i < n; ++i)
        m_sweep_list->InsertItem(i, titles[static_cast<size_t>(i)]);
    m_group_tree->DeleteAllItems();
    m_root = m_group_tree->AddRoot(wxT("Root"));
    for (size_t p = 0; p < m_groups.size(); ++p)
    {
        const CSweepGroup& group = m_groups[p];
        const wxTreeItemId item =
            m_group_tree->AppendItem(m_root, group.GetGroupName(), -1, -1, new sweepdata(static_cast<int>(p)));
        // A sweep number with no title gets no tree item, but it stays in m_groups and is returned
        // by GetSweepData.
        for (const int32_t s : group.GetSweeps())
            if (s >= 0 && s < n)
                m_group_tree->AppendItem(item, titles[static_cast<size_t>(s)], -1, -1, new sweepdata(s));
        // The last group ends up selected, so Add has a target at once.
        m_group_tree->SelectItem(item);
    }
    m_group_tree->SetDropTarget(new DnDText(this));
    Refresh(true);
}

void CSweepManagerDlg::GetSweepData(wxArrayString& titles, std::vector<CSweepGroup>& groups) const
{
    groups = m_groups;
    for (size_t i = 0; i < titles.size() && static_cast<int>(i) < m_sweep_list->GetItemCount(); ++i)
        titles[i] = m_sweep_list->GetItemText(static_cast<long>(i));
}

std::vector<long> CSweepManagerDlg::SelectedSweeps() const
{
    std::vector<long> selected;
    for (long item = m_sweep_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); item != -1;
         item = m_sweep_list->GetNextItem(item, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        selected.push_back(item);
    return selected;
}

int CSweepManagerDlg::ItemIndex(const wxTreeCtrl& tree, const wxTreeItemId& item)
{
    // Gives -1 for an invalid item or one without data, such as the root; callers test for it
    // before indexing m_groups.
    const auto* data = item.IsOk() ? dynamic_cast<sweepdata*>(tree.GetItemData(item)) : nullptr;
    return data ? data->m_index : -1;
}

void CSweepManagerDlg::AddSweepsToGroup(bool atPoint, const wxPoint& point)
{
    if (atPoint)
    {
        int flags = 0;
        const wxTreeItemId hit = m_group_tree->HitTest(point, flags);
        // A drop on empty space keeps the selection, so the sweeps go to the group chosen before.
        if (hit.IsOk() && (flags & (wxTREE_HITTEST_ONITEMLABEL | wxTREE_HITTEST_ONITEMBUTTON)))
            m_group_tree->SelectItem(hit);
    }
    if (m_groups.empty())
    {
        wxLogMessage("%s", _("No Group created"));
        return;
    }
    wxTreeItemId target = m_group_tree->GetSelection();
    if (!target.IsOk())
        return;
    // A selected sweep stands for its group, one level up: with a sweep of the first group
    // selected, the new ones join that group.
    if (m_group_tree->GetItemParent(target) != m_root)
        target = m_group_tree->GetItemParent(target);
    const int g = ItemIndex(*m_group_tree, target);
    const std::vector<long> selected = SelectedSweeps();
    if (g < 0 || static_cast<size_t>(g) >= m_groups.size() || selected.empty())
        return;
    // Zero from AddSweep is taken as added, and the tree gets an item just in that case, which
    // keeps it in step with m_groups.
    for (const long h : selected)
        if (m_groups[static_cast<size_t>(g)].AddSweep(static_cast<int32_t>(h)) == 0)
            m_group_tree->AppendItem(target, m_sweep_list->GetItemText(h), -1, -1,
                                     new sweepdata(static_cast<int>(h)));
    m_group_tree->Expand(target);
}

wxString CSweepManagerDlg::GetDragText() const
{
    wxString text;
    for (const long h : SelectedSweeps())
        text += wxString::Format(wxT("%d, "), static_cast<int>(h));
    return text;
}

void CSweepManagerDlg::OnListBeginDrag(wxListEvent&)
{
    if (SelectedSweeps().empty())
        return;
    wxTextDataObject data(GetDragText());
    wxDropSource source(data, this);
    source.DoDragDrop(wxDrag_AllowMove);
}

void CSweepManagerDlg::OnAddClick(wxCommandEvent&)
{
    AddSweepsToGroup(false, wxPoint());
}

void CSweepManagerDlg::OnCreateNewGroupClick(wxCommandEvent&)
{
    // Taken before the group is added, so c is the new group's index: with two groups present it
    // is 2, and the proposed name is Group3.
    const int c = static_cast<int>(m_groups.size());
    wxTextEntryDialog dialog(this, _("Please enter the new Group"), _("Edit Group Name Dialog"),
                             wxString::Format(_("Group%d"), c + 1), wxOK | wxCANCEL | wxCENTRE);
    if (dialog.ShowModal() != wxID_OK)
        return;
    m_groups.emplace_back(dialog.GetValue());
    const wxTreeItemId item = m_group_tree->AppendItem(m_root, dialog.GetValue(), -1, -1, new sweepdata(c));
    m_group_tree->SelectItem(item);
}

// Removing a group takes the items of its sweeps with it; removing a sweep takes it out of that
// one group and leaves it in the list.
void CSweepManagerDlg::OnRemoveClick(wxCommandEvent&)
{
    const wxTreeItemId item = m_group_tree->GetSelection();
    if (!item.IsOk())
        return;
    const wxTreeItemId parent = m_group_tree->GetItemParent(item);
    if (parent == m_root)
    {
        const int g = ItemIndex(*m_group_tree, item);
        if (g < 0 || static_cast<size_t>(g) >= m_groups.size())
            return;
        m_groups.erase(m_groups.begin() + g);
        m_group_tree->Delete(item);
        // Every group item keeps naming the group it shows.
        wxTreeItemIdValue cookie;
        // Without this the items behind the removed one would point one group too far: after
        // removing group 1 of four, 2 and 3 become 1 and 2.
        for (wxTreeItemId child = m_group_tree->GetFirstChild(m_root, cookie); child.IsOk();
             child = m_group_tree->GetNextChild(m_root, cookie))
            if (auto* data = dynamic_cast<sweepdata*>(m_group_tree->GetItemData(child)); data && data->m_index > g)
                --data->m_index;
        return;
    }
    const int g = ItemIndex(*m_group_tree, parent);
    const int s = ItemIndex(*m_group_tree, item);
    if (g >= 0 && static_cast<size_t>(g) < m_groups.size())
        m_groups[static_cast<size_t>(g)].RemoveSweep(s);
    m_group_tree->Delete(item);
}
