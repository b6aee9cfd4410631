#pragma once
// The bar of the main recording window with the latest results of the online
// OSB calculation (kind 12: heart rate, RR interval, end-tidal CO2, SpO2, pulse
// amplitude, respiration rate, heart-rate variability), one column per result
// chosen in its set-up. While the export is on, each new result goes to the
// journal (wxEVT_OSB_RESULTS_CHANGED) or is appended to the export file.
//
// GUI thread only; the result row is read as the worker last published it.
#include "analysis/OnlineResultBar.h"

#include <vector>

class COSBBarPanel : public COnlineResultBar
{
public:
    enum
    {
        ID_MENU_BUTTON = 17485,
        ID_LABEL = 17486,
        ID_SCROLL_BAR = 17487,
        ID_SHEET = 17488,
    };
    static constexpr int KIND = 12;

    COSBBarPanel();
    COSBBarPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);

    // The value format from the display precision; then the grid rebuilt
    // (updateOnly) or the set-up shown first (the grid rebuilt after OK). Always true.
    bool ShowSetupDialog(bool updateOnly);
    void UpdateFnGrid() override;
    // The latest row into the grid, and a new result exported.
    void UpdateResults();

    // "#", "Time(min)", "Heart Rate", ... : the column headers by result number.
    static const std::vector<wxString>& ResultNames();

protected:
    void OnSetup(wxCommandEvent& event) override;

private:
    wxDECLARE_DYNAMIC_CLASS(COSBBarPanel);
};
