// The virtual step list of the macro page.
#include "macros/MacroStepList.h"

#include <algorithm>

CMacroStepList::CMacroStepList(wxWindow* parent, wxWindowID id, const wxSize& size)
    : wxListCtrl(parent, id, wxDefaultPosition, size,
                 wxLC_REPORT | wxLC_VIRTUAL | wxLC_NO_HEADER | wxLC_SINGLE_SEL | wxBORDER_SUNKEN)
{
    AppendColumn(wxEmptyString, wxLIST_FORMAT_LEFT, size.GetWidth());
    Bind(wxEVT_SIZE, &CMacroStepList::OnSize, this);
}

void CMacroStepList::SetLines(wxArrayString lines)
{
    // The selection is of the old lines; a virtual list keeps it by number.
    if (const int selected = GetSelection(); selected != wxNOT_FOUND)
        SetItemState(selected, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    m_lines = std::move(lines);
    SetItemCount(static_cast<long>(m_lines.size()));
    Refresh();
}

int CMacroStepList::GetSelection() const
{
    const long item = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    return item < 0 ? wxNOT_FOUND : static_cast<int>(item);
}

void CMacroStepList::SetSelection(int line)
{
    if (line < 0 || static_cast<size_t>(line) >= m_lines.size())
    {
        if (const int selected = GetSelection(); selected != wxNOT_FOUND)
            SetItemState(selected, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        return;
    }
    SetItemState(line, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    EnsureVisible(line);
}

wxString CMacroStepList::OnGetItemText(long item, long) const
{
    return item >= 0 && static_cast<size_t>(item) < m_lines.size() ? m_lines[static_cast<size_t>(item)] : wxString();
}

void CMacroStepList::OnSize(wxSizeEvent& event)
{
    // One column as wide as the list, at least as wide as a long line needs.
    const int width = GetClientSize().GetWidth();
    if (width > 0)
        SetColumnWidth(0, std::max(width, 600));
    event.Skip();
}
