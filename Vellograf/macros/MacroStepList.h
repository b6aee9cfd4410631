#pragma once
// The step list of the macro page: one line per step, single selection. A
// virtual list, so that a macro of many thousand steps is listed at once; the
// page keeps the lines and the control asks only for those it shows.
#include <wx/arrstr.h>
#include <wx/listctrl.h>

class CMacroStepList : public wxListCtrl
{
public:
    CMacroStepList(wxWindow* parent, wxWindowID id, const wxSize& size);

    // Replaces every line; no line is selected afterwards.
    void SetLines(wxArrayString lines);
    void Clear() { SetLines(wxArrayString()); }
    unsigned GetCount() const { return static_cast<unsigned>(m_lines.size()); }
    wxString GetString(unsigned line) const { return line < m_lines.size() ? m_lines[line] : wxString(); }
    // The selected line, or wxNOT_FOUND.
    int GetSelection() const;
    // Selects the line and scrolls it into view; a line outside the list
    // selects nothing. The toolkit may report the selection as an event.
    void SetSelection(int line);

protected:
    wxString OnGetItemText(long item, long column) const override;

private:
    void OnSize(wxSizeEvent& event);

    wxArrayString m_lines;
};
