#pragma once
// The signals to import of an EDF or BDF file that holds more of them than a
// document does: every signal that can be a channel, with its unit and rate, in
// the file's order, the first ones ticked. OK ("Import") takes from one up to
// the document's number of them; the count ticked is said as it changes. The
// signals that can be no channel (less than one sample a second) are named above
// the list, since the import leaves them out in any case.
#include <wx/dialog.h>

#include <vector>

class wxButton;
class wxCheckListBox;
class wxStaticText;
struct SEDFSignalSummary;

class CEDFSignalChoiceDialog : public wxDialog
{
public:
    static constexpr int ID_DIALOG = 17450;
    static constexpr int ID_LIST = 17451;
    static constexpr int ID_UNTICK_ALL = 17452;
    static constexpr int ID_TICK_FIRST = 17453;
    static constexpr long DEFAULT_STYLE = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER;

    CEDFSignalChoiceDialog();
    // `limit`: the signals a document holds.
    CEDFSignalChoiceDialog(wxWindow* parent, const wxString& path, const std::vector<SEDFSignalSummary>& signals,
                           int limit);
    bool Create(wxWindow* parent, const wxString& path, const std::vector<SEDFSignalSummary>& signals, int limit);
    void CreateControls();

    // The signals ticked, as the file numbers them from 0, in the file's order.
    std::vector<int> GetChosen() const;
    // Ticks exactly the signals given (file indexes from 0), as the user would.
    void SetChosen(const std::vector<int>& signals);
    wxCheckListBox* GetList() const { return m_list; }
    wxStaticText* GetCountText() const { return m_count; }

private:
    void OnToggled(wxCommandEvent& event);
    void OnUntickAll(wxCommandEvent& event);
    void OnTickFirst(wxCommandEvent& event);
    // The count ticked, and whether OK takes it.
    void UpdateCount();

    wxString m_path;
    std::vector<SEDFSignalSummary> m_signals;
    std::vector<int> m_entries; // the file's index of each entry of the list
    int m_limit = 0;
    wxCheckListBox* m_list = nullptr;
    wxStaticText* m_count = nullptr;

    wxDECLARE_DYNAMIC_CLASS(CEDFSignalChoiceDialog);
    wxDECLARE_EVENT_TABLE();
};
