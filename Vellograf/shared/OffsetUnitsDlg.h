#pragma once
// Asks for the value the mean of a channel between the two cursors shall take,
// how far the shift reaches (this block, all blocks with one offset, each block
// with its own, every displayed channel) and whether the next recording keeps
// the new units. The document computes and applies the offsets.
#include <wx/dialog.h>
#include <wx/intl.h>

class wxCheckBox;
class wxRadioBox;
class wxStaticText;
class wxTextCtrl;

class COffsetUnitsDlg : public wxDialog
{
    wxDECLARE_DYNAMIC_CLASS(COffsetUnitsDlg);
    wxDECLARE_EVENT_TABLE();

public:
    static constexpr int ID_DIALOG = 10267;
    static constexpr int ID_NEXT_BLOCK = 10268;
    static constexpr int ID_VALUE_LABEL = 10270;
    static constexpr int ID_VALUE = 10271;
    static constexpr int ID_SCOPE = 10272;
    // The scope that offsets each block by its own mean ignores the check box.
    static constexpr int SCOPE_EACH_BLOCK = 2;

    COffsetUnitsDlg() { Init(); }
    COffsetUnitsDlg(wxWindow* parent, wxWindowID id = ID_DIALOG, const wxString& caption = _("Apply Offset to Data"),
                    const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                    long style = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX);
    bool Create(wxWindow* parent, wxWindowID id = ID_DIALOG, const wxString& caption = _("Apply Offset to Data"),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                long style = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX);
    void Init();

    // The value shown at opening ("%f"): the current mean between the cursors.
    void SetSettings(double value);
    // The typed target (left as it is when the text is not a number), the
    // "next recorded block" box and the scope 0 to 3.
    void GetSettings(double& value, bool& nextBlock, int& scope) const;
    // OK is refused, with a message naming the text, unless the value is a number.
    bool Validate() override;

    // A whole number in the user's or the C notation, surrounding blanks
    // allowed; false for anything else (a partial number, inf, nan).
    static bool ParseValue(const wxString& text, double& value);

    // The document's offset question: the dialog without a parent, filled with
    // the mean; false unless the user ends it with OK.
    static bool Ask(double mean, double& value, bool& nextBlock, int& scope);

    wxTextCtrl* GetValueCtrl() const { return m_value; }
    wxRadioBox* GetScopeCtrl() const { return m_scope; }
    wxCheckBox* GetNextBlockCtrl() const { return m_next_block; }

private:
    void CreateControls();
    void OnScopeChanged(wxCommandEvent& event);

    wxStaticText* m_label = nullptr;
    wxTextCtrl* m_value = nullptr;
    wxRadioBox* m_scope = nullptr;
    wxCheckBox* m_next_block = nullptr;
};
