#pragma once
// The bar of the main recording window with the latest results of one online
// metabolic calculation: kind 10 (breath by breath) or 11 (mixing chamber),
// one column per parameter chosen in its setup. While the calculation's export
// is on, each new result is reported with wxEVT_METABOLIC_RESULTS_CHANGED (its
// integer the kind), which the application hands to the frame for the journal.
//
// GUI thread only; the result row is read as the worker last published it.
#include "analysis/OnlineResultBar.h"

class CMetabolicBarPanel : public COnlineResultBar
{
public:
    enum
    {
        ID_MENU_BUTTON = 10051,
        ID_LABEL = 10052,
        ID_SCROLL_BAR = 10053,
        ID_SHEET = 10055,
    };
    static constexpr int KIND_BREATHS = 10;
    static constexpr int KIND_MIXING_CHAMBER = 11;

    CMetabolicBarPanel();
    CMetabolicBarPanel(wxWindow* parent, int kind, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                       const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);

    // Links the bar to its record; with updateOnly the grid is rebuilt from it,
    // otherwise the setup dialog runs first (the grid rebuilt after OK). Then the
    // value format is taken and the grid fitted.
    void ShowSetupDialog(bool updateOnly);
    // The grid from the record: at most 13 (kind 10) or 21 (kind 11) columns.
    void UpdateFnGrid() override;
    // The latest row into the grid; a changed result count is reported when the
    // calculation's export is on.
    void UpdateResults();

    int GetKind() const { return m_kind; }

protected:
    void OnSetup(wxCommandEvent& event) override;
    // A size chosen from the menu lasts until the grid is next rebuilt.
    bool KeepsChosenFontSize() const override { return false; }

private:
    int m_kind = KIND_BREATHS;

    wxDECLARE_DYNAMIC_CLASS(CMetabolicBarPanel);
};
