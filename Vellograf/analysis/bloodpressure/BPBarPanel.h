#pragma once
// A thin bar of the main recording window with the latest values of one online
// blood-pressure calculation: a menu button, a label, a scroll bar and a one-row
// sheet with one column per chosen parameter. Bar k shows the data module's online
// calculation record of type k + 2. While a recording runs the bar can copy each new
// result to the journal or append it to a text file. Its Setup opens the online
// calculation set-up of its record.
//
// GUI thread only. The record's value vector is written by the acquisition worker:
// the bar reads the last row it published whole.
#include "analysis/OnlineResultBar.h"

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
    void UpdateFnGrid() override;
    // The current values into the sheet; a new result (parameter 0 changed) is
    // exported as the calculation's export mode says. Before the recording's
    // first result the cells are empty, and a calculation that finds no beat
    // says why in place of the row.
    void UpdateFnValues();

    int m_index = 0;

protected:
    void OnSetup(wxCommandEvent& event) override;

private:
    CKymOnlineCalcData* Record() const;

    wxDECLARE_DYNAMIC_CLASS(CBPBarPanel);
    wxDECLARE_EVENT_TABLE();
};
