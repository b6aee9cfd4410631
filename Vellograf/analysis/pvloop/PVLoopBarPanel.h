#pragma once
// The bar of the main recording window with the latest results of the online
// pressure-volume loop calculation (kind 1), one column per result chosen in its
// set-up. While the export is on, each new result goes to the journal
// (wxEVT_PV_RESULTS_CHANGED, which the application hands to the frame) or is
// appended to the export file the user chose.
//
// GUI thread only; the result row is read as the worker last published it.
#include "analysis/OnlineResultBar.h"

#include <vector>

class CPVLoopBarPanel : public COnlineResultBar
{
public:
    enum
    {
        ID_MENU_BUTTON = 17467,
        ID_LABEL = 17468,
        ID_SCROLL_BAR = 17469,
        ID_SHEET = 17470,
    };
    static constexpr int KIND = 1;

    CPVLoopBarPanel();
    CPVLoopBarPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);

    // The value format from the display precision; then the grid rebuilt from the
    // record (updateOnly, or while a set-up or a change of file is under way) or
    // the set-up shown first (the grid rebuilt after OK). Always true.
    bool ShowSetupDialog(bool updateOnly);
    void UpdateFnGrid() override;
    // The latest row into the grid, and a new result exported.
    void UpdateResults();

    // " # ", "Time", " HR ", ... : the column headers by result number.
    static const std::vector<wxString>& ResultNames();

    // Set while the set-up is open and while the main window takes a new file:
    // a request for the set-up then only rebuilds the grid. One for all bars.
    static void SetSetupBusy(bool busy);
    static bool IsSetupBusy();

protected:
    void OnSetup(wxCommandEvent& event) override;

private:
    wxDECLARE_DYNAMIC_CLASS(CPVLoopBarPanel);
};
