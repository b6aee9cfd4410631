#pragma once
// Asks for the size of a table to insert into the journal's editor: columns
// and rows, each from 1 to 100. The caller reads the two spin controls after
// OK and builds the table itself.
#include <wx/dialog.h>

class wxSpinCtrl;

class InsertTableDialog : public wxDialog
{
public:
    enum
    {
        ID_COLUMNS = 10001,
        ID_ROWS = 10002,
    };

    InsertTableDialog();
    // The size is scaled by the user-interface scale factor.
    InsertTableDialog(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                      const wxSize& size, long style);
    ~InsertTableDialog() override;
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);
    void CreateControls();

    wxBitmap GetBitmapResource(const wxString& name);
    wxIcon GetIconResource(const wxString& name);
    static bool ShowToolTips() { return true; }

    wxSpinCtrl* m_columnsCtrl = nullptr;
    wxSpinCtrl* m_rowsCtrl = nullptr;

private:
    wxDECLARE_DYNAMIC_CLASS(InsertTableDialog);
    wxDECLARE_EVENT_TABLE();
};
