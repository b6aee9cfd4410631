#pragma once
// A thin bar of the main recording window with the latest values of one online
// blood-pressure calculation: a menu button, a label, a scroll bar and a one-row
// sheet with one column per chosen parameter. Bar k shows the data module's online
// calculation record of type k + 2. While a recording runs the bar can copy each new
// result to the journal or append it to a text file.
//
// GUI thread only. The record's value vector is written by the acquisition worker:
// the bar reads the last row it published whole.
#include "analysis/OnlineResultBar.h"

#include <functional>
#include <vector>

class CBPBarPanel : public COnlineResultBar
{
public:
    enum
    {
        ID_MENU_BUTTON = 10000,
        ID_LABEL = 10001,
        ID_SCROLL_BAR = 10002,
        ID_SHEET = 10003,
    };
    static constexpr int MAX_COLUMNS = 17;

    CBPBarPanel();
    CBPBarPanel(int index, wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);

    // Value format, then the grid rebuilt (refresh_only) or the setup shown.
    void OnCalculationSetup(bool refreshOnly);
    void UpdateFnGrid();
    // The current values into the sheet; a new result (parameter 0 changed) is
    // exported as the calculation's export mode says.
    void UpdateFnValues();

    // Asks whether results may be appended to a file named by the settings (not by
    // the user in this session); tests answer it. Null: a Yes/No message box.
    using ConfirmExport = std::function<bool(wxWindow* parent, const wxString& path)>;
    static void SetExportConfirmation(ConfirmExport confirm);

    float m_last_beat = 0.0f;
    int m_index = 0;

protected:
    void OnSetup(wxCommandEvent& event) override;

private:
    CKymOnlineCalcData* Record() const;
    void ExportToFile(const std::vector<double>& values);
    bool MayWriteTo(const wxString& path);

    wxString m_confirmed_path;
    wxString m_refused_path;
    wxString m_failed_path;

    wxDECLARE_DYNAMIC_CLASS(CBPBarPanel);
};
