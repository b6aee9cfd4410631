#pragma once
// The list of saved display times (seconds) that the main window's
// "Display Time:" button offers. The dialog edits a copy handed in by the
// document and hands the list back, sorted, only when it ends with OK.
#include <wx/dialog.h>

#include <vector>

class wxListBox;
class wxTextCtrl;

class CDisplayTimeSetupDialog : public wxDialog
{
public:
    enum
    {
        ID_DELETE = 10000,
        ID_VALUE = 10001,
        ID_LIST = 10314,
        ID_ADD = 10322
    };

    CDisplayTimeSetupDialog();
    // The size is multiplied by the user-interface scale factor.
    CDisplayTimeSetupDialog(wxWindow* parent, wxWindowID id, const wxString& caption,
                            const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                            long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                const wxSize& size, long style);
    void CreateControls();

    // Shows the values sorted ascending, each as "%f".
    void SetDisplayTimes(std::vector<double> times);
    // Every entry that reads as a number, sorted ascending.
    std::vector<double> GetDisplayTimes() const;

    wxTextCtrl* GetValueField() const { return m_value; }
    wxListBox* GetList() const { return m_list; }

private:
    void Init();
    void OnAdd(wxCommandEvent& event);
    void OnDelete(wxCommandEvent& event);

    wxTextCtrl* m_value = nullptr;
    wxListBox* m_list = nullptr;

    wxDECLARE_DYNAMIC_CLASS(CDisplayTimeSetupDialog);
    wxDECLARE_EVENT_TABLE();
};
