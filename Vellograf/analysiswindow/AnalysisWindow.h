#pragma once
// The analysis window of a chart recording: the channels of the current view
// between the two cursors, as a stack of charts whose title strips show the
// values of the function columns, or as one chart with every channel overlaid.
// Above the charts the function grid names the columns (the user adds, replaces,
// deletes and widens them there); below them the texts of the marks, five time
// labels and the scroll bar that moves the display.
//
// The frame creates it hidden and shows it in place of the recording window.
// Changes only mark the window dirty; the one redraw happens at the next idle
// time. GUI thread only.
#include "channels/Mark.h"
#include "datamodule/FnColumnInfo.h"

#include <wx/bitmap.h>
#include <wx/panel.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class CAwinMultiChart;
class CMainChartPanel;
class CVgfDocument;
class kymGrid;
class wxBitmapButton;
class wxGridEvent;
class wxGridSizeEvent;
class wxIdleEvent;
class wxMenu;
class wxScrollBar;
class wxScrollEvent;
class wxStaticText;

class CAnalysisWindow : public wxPanel
{
public:
    enum
    {
        ID_ANALYSIS_WINDOW = 11193,
        ID_FN_GRID = 13816,
        ID_FN_SCROLL = 13817,
        ID_CHART_PANEL = 13818,
        ID_MODE_BUTTON = 13819,
        ID_MARK_STRIP = 13820,
        ID_TIME_SCROLL = 13821,
        ID_MULTI_CHART = 13825,
        ID_FIRST_TIME_LABEL = 13826,   // five: 13826 to 13830
        ID_FIRST_MARK_LABEL = 13876,   // up to 64
        ID_DELETE_FN = 20114,
        ID_PARAMETERS = 20115,
        ID_FIRST_FN = 20116,
        ID_LAST_FN = 20818,
        ID_PARAMETERS_DIALOG = 10000
    };
    static constexpr int TIME_LABEL_COUNT = 5;
    static constexpr int MAX_MARK_LABELS = 64;

    CAnalysisWindow();
    // document null: the application's document.
    CAnalysisWindow(wxWindow* parent, wxWindowID id = ID_ANALYSIS_WINDOW, const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize, long style = 0, CVgfDocument* document = nullptr);
    bool Create(wxWindow* parent, wxWindowID id = ID_ANALYSIS_WINDOW, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0);
    ~CAnalysisWindow() override;

    // ---- What the frame calls ----
    void ActivateWindow();
    void OnViewChanged();
    void UpdateFnGrid();
    void UpdateFnValues();
    void Redraw(bool now);
    void RefreshDisplay();
    // The arrow keys: steps of 1, 6, 11 or 16 samples, negative backwards.
    void OnFnGridScroll(int step);
    // The wheel: the display moves by step tenths of its width.
    void OnMouseWheel(int step);
    void RestoreChartModes();
    void ResetChannelSizes();
    void UpdateChannelTitles();
    void OnChartCursorMoved(wxCommandEvent& event);
    wxBitmap GetWindowBitmap();
    // Nothing: the window brings itself up to date when it is next shown or redrawn.
    void OnFileChanged() {}

    // ---- Handlers (public so that tests drive them as the toolkit does) ----
    void OnModeButton(wxCommandEvent& event);
    void OnIdle(wxIdleEvent& event);
    void OnFnGridLabelClick(wxGridEvent& event);
    void OnFnMenu(wxCommandEvent& event);
    void OnDeleteFn(wxCommandEvent& event);
    void OnFnColumnSize(wxGridSizeEvent& event);
    void OnTimeScroll(wxScrollEvent& event);
    void OnFnScrollBar(wxScrollEvent& event);
    void OnParameters(wxCommandEvent& event);
    void OnSize(wxSizeEvent& event);
    // The time bar's values set at the window's first showing were right but
    // stayed unpainted: the toolkit showed the thumb at the recording's start.
    // Setting the bar again through other values, once the window is laid out,
    // paints it where the display is.
    void SetTimeScrollBarAgain();

    // The function column menu of a label (null for no column); built here so that
    // tests can read it. Sets the selected column as a click does.
    std::unique_ptr<wxMenu> BuildFnColumnMenu(int col);
    // Receives a popped-up menu in place of showing it.
    void SetMenuPopupHook(std::function<void(wxMenu&)> hook) { m_menu_popup_hook = std::move(hook); }

    // ---- State for the frame and tests ----
    CMainChartPanel* GetChartPanel() const { return m_chart_panel; }
    CAwinMultiChart* GetMultiChart() const { return m_multi_chart; }
    kymGrid* GetFnGrid() const { return m_fn_grid; }
    wxScrollBar* GetFnScrollBar() const { return m_fn_scrollbar; }
    wxScrollBar* GetTimeScrollBar() const { return m_time_scrollbar; }
    wxBitmapButton* GetModeButton() const { return m_mode_button; }
    wxStaticText* GetTimeLabel(int i) const { return m_time_labels[static_cast<size_t>(i)]; }
    wxStaticText* GetMarkLabel(int i) const { return m_mark_labels[static_cast<size_t>(i)]; }
    int GetMarkLabelCount() const { return m_num_mark_labels; }
    int GetShownMarkLabelCount() const;
    bool IsShowingChannelCharts() const { return m_show_channel_charts; }
    bool IsDirty() const { return m_dirty != 0; }
    int GetSelectedFnColumn() const { return m_selected_fn_col; }
    int GetFnScrollStart() const { return m_fn_scroll_start_pos; }
    int GetRefreshCount() const { return m_refreshes; }
    // The pictures of the mode button: channel charts apart, or overlaid.
    static wxBitmap SeparateIcon();
    static wxBitmap OverlaidIcon();

private:
    void Init();
    void CreateControls();
    void UpdateMarkLabels();
    void AlignFnGridWithCells();
    void AlignTimeLabels();
    // Where the charts' graphs begin in this window, and how wide they are.
    int GraphLeft() const;
    void PopUp(wxMenu& menu);

    kymGrid* m_fn_grid = nullptr;
    CMainChartPanel* m_chart_panel = nullptr;
    wxPanel* m_mark_strip = nullptr;
    wxScrollBar* m_time_scrollbar = nullptr;
    wxScrollBar* m_fn_scrollbar = nullptr;
    std::array<wxStaticText*, TIME_LABEL_COUNT> m_time_labels{};
    wxStaticText* m_time_spacer = nullptr;
    CAwinMultiChart* m_multi_chart = nullptr;
    wxBitmapButton* m_mode_button = nullptr;
    std::array<wxStaticText*, MAX_MARK_LABELS> m_mark_labels{};
    int m_num_mark_labels = 0;
    int m_dirty = 0;
    CVgfDocument* m_doc = nullptr;
    int m_selected_fn_col = -1;
    std::vector<FnColumnInfo>* m_fn_columns = nullptr;
    // Columns added this run grow to their values (UpdateFnGrid, UpdateFnValues).
    void WidenColumnsToValues();
    bool m_widening = false;
    int m_fn_scroll_start_pos = 0;
    bool m_show_channel_charts = true;
    CMarkList* m_mark_list = nullptr;

    bool m_controls_built = false;
    int m_refreshes = 0;
    bool m_time_bar_set_again = false;
    std::function<void(wxMenu&)> m_menu_popup_hook;

    wxDECLARE_DYNAMIC_CLASS(CAnalysisWindow);
    wxDECLARE_EVENT_TABLE();
};
