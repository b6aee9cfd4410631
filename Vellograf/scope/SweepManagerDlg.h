#pragma once
// The modal dialog in which the user edits the sweep groups of a scope recording
// and renames sweeps: the sweeps by title on the left (titles editable in place),
// a tree of the groups and their sweeps on the right. Sweeps join a group with
// Add or by dragging them onto the tree. Everything is done on the dialog's own
// copy; the caller takes the groups and titles back after OK.
#include "data/SweepGroup.h"

#include <wx/dialog.h>
#include <wx/dnd.h>
#include <wx/treectrl.h>

#include <vector>

class wxListCtrl;
class wxListEvent;
class wxTreeEvent;

// A tree item's number: the group's position for a group item, the sweep's
// number for a sweep item.
class sweepdata : public wxTreeItemData
{
public:
    explicit sweepdata(int index) : m_index(index) {}
    int m_index;
};

class CSweepManagerDlg;

// The tree's drop target: whatever text is dropped, the sweeps selected in the
// list go to the group under the drop point (or the selected group).
class DnDText : public wxTextDropTarget
{
public:
    explicit DnDText(CSweepManagerDlg* dialog) : m_dialog(dialog) {}
    bool OnDropText(wxCoord x, wxCoord y, const wxString& text) override;

private:
    CSweepManagerDlg* m_dialog;
};

class CSweepManagerDlg : public wxDialog
{
public:
    enum
    {
        ID_DIALOG = 17148,
        ID_SWEEP_LIST = 17149,
        ID_ADD = 17150,
        ID_REMOVE = 17151,
        ID_CREATE_GROUP = 17152,
        ID_GROUP_TREE = 17153
    };

    CSweepManagerDlg();
    CSweepManagerDlg(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
                     const wxSize& size = wxSize(400, 400), long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);

    void SetSweepData(const wxArrayString& titles, const std::vector<CSweepGroup>& groups);
    void GetSweepData(wxArrayString& titles, std::vector<CSweepGroup>& groups) const;
    // The sweeps selected in the list join the target group: the group under the
    // point (tree client coordinates) when atPoint, else the selected one.
    void AddSweepsToGroup(bool atPoint, const wxPoint& point);

    void OnListBeginDrag(wxListEvent& event);
    void OnAddClick(wxCommandEvent& event);
    void OnRemoveClick(wxCommandEvent& event);
    void OnCreateNewGroupClick(wxCommandEvent& event);

    wxListCtrl* GetSweepList() const { return m_sweep_list; }
    wxTreeCtrl* GetGroupTree() const { return m_group_tree; }
    wxTreeItemId GetRoot() const { return m_root; }
    const std::vector<CSweepGroup>& GetGroups() const { return m_groups; }
    // The text a drag of the selected sweeps carries ("0, 3, 5, ").
    wxString GetDragText() const;

private:
    void CreateControls();
    std::vector<long> SelectedSweeps() const;
    static int ItemIndex(const wxTreeCtrl& tree, const wxTreeItemId& item);

    wxListCtrl* m_sweep_list = nullptr;
    wxTreeCtrl* m_group_tree = nullptr;
    wxTreeItemId m_root;
    std::vector<CSweepGroup> m_groups;

    wxDECLARE_DYNAMIC_CLASS(CSweepManagerDlg);
    wxDECLARE_EVENT_TABLE();
};
