#pragma once
// The window in which a recording made in a scope mode is examined: the current
// sweep, or several chosen sweeps laid over one another with their average, a
// row of function-column headers above the charts and a grid of sweep (or group)
// headers below them. Sweeps are gathered into named groups; the window works
// sweep by sweep (sweep mode) or group by group (group mode).
//
// The frame creates it hidden at start-up and shows it in place of the recording
// window when the user switches to analysis while the record mode is a scope mode.
// GUI thread only; redraws wait for the idle handler through m_dirty.
#include "data/SweepGroup.h"
#include "data/ExportParameters.h"
#include "datamodule/FnColumnInfo.h"

#include <wx/bitmap.h>
#include <wx/panel.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CMainChartPanel;
class CVgfDocument;
class CColumnHeaderColours;
class kymBitmapButton;
class kymGrid;
class wxButton;
class wxComboBox;
class wxGridEvent;
class wxGridSizeEvent;
class wxIdleEvent;
class wxMenu;
class wxScrollBar;
class wxScrollEvent;
class wxStaticText;

class CScopeWindow : public wxPanel
{
public:
    enum
    {
        ID_FIRST_TIME_LABEL = 15523,   // five: 15523 to 15527
        ID_FN_GRID = 15528,
        ID_FN_SCROLL = 15529,
        ID_SWEEP_CHOICE = 15530,
        ID_CHART_PANEL = 15531,
        ID_SPACER = 15533,
        ID_DISPLAY_SCROLL = 15534,
        ID_MANAGER_BUTTON = 15538,
        ID_MODE_BUTTON = 15540,
        ID_SWEEP_SCROLL = 15541,
        ID_SWEEP_GRID = 15542,
        ID_SWEEP_MANAGER = 13476,
        ID_DELETE_ITEM = 13477,
        ID_EDIT_TITLE = 13478,
        ID_CREATE_GROUP = 13480,
        ID_DELETE_FN = 20114,
        ID_FIRST_FN = 20116,
        ID_LAST_FN = 20818,
        ID_SWEEP_MANAGER_DIALOG = 17148
    };
    // Client data of the two average entries of the sweep list.
    static constexpr int AVERAGE_ENTRY = 10000;
    static constexpr int SHOW_AVERAGE_ENTRY = 10001;
    static constexpr int TIME_LABEL_COUNT = 5;

    CScopeWindow();
    // document null: the application's document.
    CScopeWindow(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL, CVgfDocument* document = nullptr);
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);
    ~CScopeWindow() override;

    // ---- What the frame calls ----
    void ActivateWindow();
    void OnFileChanged();
    void ChangeView();
    void UpdateChannelTitles();
    void RedrawWindow(bool now);
    void OnArrowKey(int step);
    void StepSweep(int step);
    void OnChartNotify(wxCommandEvent& event);
    // The flagged sweeps over the shown stretch into the file; the separate-file
    // option is ignored. 0, or the document's code. sweepCount: sweeps written.
    int Export(const wxString& path, int* sweepCount, ExportParameters options);
    wxBitmap GetWindowBitmap();

    // ---- Sweeps and groups ----
    void UpdateSweepGrid();
    void RefreshSweepGrid();
    void SelectSweepOrGroup(int index);
    void ListGroupSweeps(const CSweepGroup& group);
    void AddAverageEntries();
    void UpdateFnGrid();
    void Redraw();

    // ---- Handlers (public so that tests drive them as the toolkit does) ----
    void OnSweepChoice(wxCommandEvent& event);
    void OnModeButton(wxCommandEvent& event);
    void OnSweepManagerButton(wxCommandEvent& event);
    void OnSweepManager(wxCommandEvent& event);
    void OnSweepGridRightClick(wxGridEvent& event);
    void OnSweepGridLeftClick(wxGridEvent& event);
    void OnDeleteItem(wxCommandEvent& event);
    void OnEditTitle(wxCommandEvent& event);
    void OnCreateGroup(wxCommandEvent& event);
    void OnFnGridClick(wxGridEvent& event);
    void OnAddReplaceFn(wxCommandEvent& event);
    void OnDeleteFn(wxCommandEvent& event);
    void OnFnColumnSize(wxGridSizeEvent& event);
    void OnDisplayScroll(wxScrollEvent& event);
    void OnFnScroll(wxScrollEvent& event);
    void OnSweepScroll(wxScrollEvent& event);
    void OnIdle(wxIdleEvent& event);

    // The menus the window pops up; built here so that tests can read them.
    std::unique_ptr<wxMenu> BuildFnColumnMenu(int col);
    std::unique_ptr<wxMenu> BuildSweepGridMenu(int col);
    // Receives a popped-up menu in place of showing it (a shown menu holds the
    // event loop until a choice).
    void SetMenuPopupHook(std::function<void(wxMenu&)> hook) { m_menu_popup_hook = std::move(hook); }

    // ---- State for the frame and tests ----
    CMainChartPanel* GetChartPanel() const { return m_chart_panel; }
    kymGrid* GetSweepGrid() const { return m_sweep_grid; }
    kymGrid* GetFnGrid() const { return m_fn_grid; }
    wxComboBox* GetSweepChoice() const { return m_sweep_choice; }
    wxButton* GetModeButton() const { return m_mode_button; }
    wxScrollBar* GetSweepScroll() const { return m_sweep_scroll; }
    wxScrollBar* GetFnScroll() const { return m_fn_scroll; }
    wxScrollBar* GetDisplayScroll() const { return m_display_scroll; }
    wxStaticText* GetTimeLabel(int i) const { return m_time_labels[static_cast<size_t>(i)]; }
    const std::vector<int32_t>& GetSelected() const { return m_selected; }
    const std::vector<CSweepGroup>& GetGroups() const { return m_groups; }
    bool IsGroupMode() const { return m_group_mode; }
    bool IsAverageChosen() const { return m_average_chosen; }
    bool IsAverageShown() const { return m_show_average; }
    bool IsDirty() const { return m_dirty; }
    int GetHighlightedGroup() const { return m_highlighted_group; }
    int GetClickedIndex() const { return m_clicked_index; }
    void SetPopupIndex(int index) { m_popup_index = index; }
    // True when the header of the column has the highlight colour.
    bool IsHeaderHighlighted(int col) const;
    int GetRedrawCount() const { return m_redraws; }

private:
    void Init();
    void CreateControls();
    int SweepCount() const;
    int GroupCount() const { return static_cast<int>(m_groups.size()); }
    // One header row over `count` columns, sized for the header texts.
    void RebuildSweepGrid(bool full);
    void SetSweepHeaders(const wxArrayString& titles, int count, bool newTable);
    // Folds the columns scrolled out of view to no width and sets the sweep scroll
    // bar; lastInView opens the grid with its last columns shown.
    void HideScrolledSweepColumns(int count, bool lastInView);
    void ListSweep(int sweep, const wxArrayString& titles);
    void SelectEntryWithData(int data);
    void SetHeaderHighlight(int col, bool on);
    void ClearHeaderHighlights();
    void PopUp(wxMenu& menu);
    void SetCurrentSweep(int sweep);
    int CurrentSweep() const;

    kymGrid* m_fn_grid = nullptr;
    CMainChartPanel* m_chart_panel = nullptr;
    wxPanel* m_spacer_panel = nullptr;
    wxScrollBar* m_display_scroll = nullptr;
    wxScrollBar* m_fn_scroll = nullptr;
    wxScrollBar* m_sweep_scroll = nullptr;
    wxComboBox* m_sweep_choice = nullptr;
    kymGrid* m_sweep_grid = nullptr;
    std::array<wxStaticText*, TIME_LABEL_COUNT> m_time_labels{};
    wxButton* m_mode_button = nullptr;
    kymBitmapButton* m_manager_button = nullptr;
    CColumnHeaderColours* m_header_colours = nullptr;   // owned by the sweep grid's table

    bool m_dirty = false;
    CVgfDocument* m_doc = nullptr;
    int m_clicked_index = -1;
    std::vector<FnColumnInfo>* m_fn_columns = nullptr;
    int m_first_fn_col = 0;
    int m_first_sweep_col = 0;
    std::vector<int32_t> m_selected;
    bool m_average_chosen = false;
    bool m_group_mode = false;
    int m_highlighted_group = 0;
    int m_restore_entry = 0;
    std::vector<CSweepGroup> m_groups;
    bool m_show_average = true;
    int m_popup_index = -1;
    int m_redraws = 0;
    std::function<void(wxMenu&)> m_menu_popup_hook;

    wxDECLARE_DYNAMIC_CLASS(CScopeWindow);
    wxDECLARE_EVENT_TABLE();
};
