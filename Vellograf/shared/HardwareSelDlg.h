#pragma once
// The order in which the recorders a hardware search found will be used. The
// dialog moves the texts of the caller's list itself; the caller applies the
// order when the dialog ends with OK.
#include <wx/arrstr.h>
#include <wx/dialog.h>

class wxListBox;

class CHardwareSelDlg : public wxDialog
{
public:
    enum
    {
        ID_LIST = 10001,
        ID_UP = 10002,
        ID_DOWN = 10003
    };

    CHardwareSelDlg();
    // The size is multiplied by the user-interface scale factor. `devices` may
    // be null: the list stays empty and the buttons do nothing.
    CHardwareSelDlg(wxWindow* parent, wxArrayString* devices, wxWindowID id, const wxString& caption,
                    const wxPoint& pos, const wxSize& size, long style);
    bool Create(wxWindow* parent, wxArrayString* devices, wxWindowID id, const wxString& caption,
                const wxPoint& pos, const wxSize& size, long style);
    void CreateControls();
    void FillList();

    wxListBox* GetList() const { return m_list; }

private:
    void Init();
    void MoveSelectedItem(bool up);
    void OnUp(wxCommandEvent& event);
    void OnDown(wxCommandEvent& event);
    void OnMouseWheel(wxMouseEvent& event);

    wxArrayString* m_devices = nullptr;
    wxListBox* m_list = nullptr;

    wxDECLARE_DYNAMIC_CLASS(CHardwareSelDlg);
    wxDECLARE_EVENT_TABLE();
};
