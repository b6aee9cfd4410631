#pragma once
// The analysis window's parameters: the baseline time, how many seconds before
// cursor 1 the baseline of the "Baseline" functions starts. The number is shown
// and read with "." as its decimal mark whatever the user's locale; a text that
// does not begin with a number reads as 0.
#include <wx/dialog.h>

class wxTextCtrl;

class CAWindowParametersSetupDialog : public wxDialog
{
public:
    enum
    {
        ID_BASELINE = 10002
    };
    static constexpr long STYLE = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL;

    CAWindowParametersSetupDialog();
    // The size is multiplied by the user-interface scale factor.
    CAWindowParametersSetupDialog(wxWindow* parent, wxWindowID id, const wxString& caption,
                                  const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                                  long style = STYLE);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxSize(400, 300), long style = STYLE);

    void SetSettings(float seconds);
    void GetSettings(float* seconds) const;

    wxTextCtrl* GetBaselineText() const { return m_baseline_text; }

private:
    void Init();
    void CreateControls();

    wxTextCtrl* m_baseline_text = nullptr;

    wxDECLARE_DYNAMIC_CLASS(CAWindowParametersSetupDialog);
};
