#pragma once
// The about box: program version, the connected recorders with their firmware
// and serial numbers, and the date the program file was last changed.
#include <wx/dialog.h>

class CVgfDocument;
class wxTextCtrl;

class CAboutDlg : public wxDialog
{
public:
    CAboutDlg(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
              long style);

    // Builds the text from the document (null: the program's own lines only).
    void FillInfo(CVgfDocument* document);
    const wxString& GetInfoText() const { return m_info; }

    // The version line, e.g. "Vellograf 0.1.0".
    static wxString VersionText();

private:
    wxTextCtrl* m_text = nullptr;
    wxString m_info;
};
