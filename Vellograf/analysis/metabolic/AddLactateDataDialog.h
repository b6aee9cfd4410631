#pragma once
// A small modal table for typing blood-lactate values measured during an
// exercise test: per row the time from the start of the test (minutes and
// seconds) and the lactate in mmol/L. The rows come back keyed by time in
// seconds, in ascending time.
#include <wx/dialog.h>

#include <map>

class wxGrid;

class CAddLactateDataDialog : public wxDialog
{
    wxDECLARE_DYNAMIC_CLASS(CAddLactateDataDialog);
    wxDECLARE_EVENT_TABLE();

public:
    static constexpr int ID_DIALOG = 10000;
    static constexpr int ID_GRID = 10001;
    static constexpr int ROWS = 10;
    static constexpr long STYLE = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL;

    CAddLactateDataDialog();
    // The size is scaled by the user-interface scale factor.
    CAddLactateDataDialog(wxWindow* parent, wxWindowID id = ID_DIALOG, const wxString& caption = _("Lactate Data"),
                          const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                          long style = STYLE);
    bool Create(wxWindow* parent, wxWindowID id = ID_DIALOG, const wxString& caption = _("Lactate Data"),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300), long style = STYLE);
    void Init();
    void CreateControls();

    // Time in seconds (minutes x 60 + seconds) to lactate, from every row
    // whose lactate is typed; rows with no positive time or lactate are left
    // out, and a later row replaces an earlier one of the same time.
    std::map<float, double> GetLactateData() const;

    wxGrid* GetGrid() const { return m_grid; }

private:
    wxGrid* m_grid = nullptr;
};
