#pragma once
// The stacked channel charts of the current view: one channel graph per chart
// entry with its amplitude axis (units and scale numbers) at its left, each
// inside its own sash window so the user can drag the border between two
// charts. The main recording window (kind 0), the analysis window (kind 1) and
// the scope window (kind 2) each own one.
//
// Live: the charts draw the newest window of their channel's online ring; the
// owner calls RedrawCharts on each new-data event. Offline: the owner fills the
// display channels through the document (display time / paging) and calls
// RedrawCharts. Every chart draws offscreen and copies the result to screen.
//
// GUI thread only.
#include <wx/bitmap.h>
#include <wx/laywin.h>
#include <wx/panel.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

class CAxisPanel;
class CChannelBar;
class CChannelTitleStrip;
class CFnValueStrip;
class CVgfDocument;
class CMainWinChView;
class CkymChGraph;
class CAcquisitionSettings;
class CChannelUnitsSettings;
class CDisplayChannel;
class Dspl_Channel_info;
class wxContextMenuEvent;
class wxDC;
class wxMenu;

class CMainChartPanel : public wxPanel
{
public:
    static constexpr int MAX_CHARTS = 256;
    static constexpr int MIN_CHART_HEIGHT = 17;
    static constexpr int INITIAL_SLOT_HEIGHT = 16;
    static constexpr int FIRST_CHART_ID = 13973;
    static constexpr int FIRST_SASH_ID = 14229;
    static constexpr int LAST_SASH_ID = FIRST_SASH_ID + MAX_CHARTS;
    // Window ids of the three owners' panels.
    static constexpr int MAIN_PANEL_ID = 13843;
    static constexpr int ANALYSIS_PANEL_ID = 13818;
    static constexpr int SCOPE_PANEL_ID = 15531;
    // Each chart's amplitude axis beside it (MainChartPanelAxes.cpp): its window
    // id and width before the user-interface scale.
    static constexpr int AXIS_ID = 13967;
    static constexpr int AXIS_WIDTH = 55;
    // The height of the scope window's rows of function values, before the
    // user-interface scale.
    static constexpr int VALUE_STRIP_HEIGHT = 19;
    // Result of HitTestChart when no chart holds the point.
    static constexpr int HIT_NO_CHART = 43;
    // Chart menu commands handled here.
    static constexpr int ID_HIDE = 11227;
    static constexpr int ID_MINIMIZE = 11228;
    static constexpr int ID_RESTORE_SIZE = 11229;
    static constexpr int ID_INVERT = 11233;
    // The artifact submenu of a chart (MainChartPanelArtifacts.cpp).
    static constexpr int ID_ADD_ARTIFACT = 11234;
    static constexpr int ID_REMOVE_ARTIFACT = 11235;
    static constexpr int ID_ADD_ARTIFACT_ALL = 11236;
    static constexpr int ID_REMOVE_ARTIFACT_ALL = 11237;
    static constexpr int ID_AUTO_ADD_ARTIFACTS = 11238;
    static constexpr int ID_DELETE_ALL_ARTIFACTS = 11239;
    // The units submenu of a chart (MainChartPanelUnits.cpp).
    static constexpr int ID_UNITS_MENU = 11515;
    static constexpr int ID_ADVANCED_UNITS = 11217;

    // For the dynamic-class factory: call Create afterwards.
    CMainChartPanel();
    // document null: the application's document.
    CMainChartPanel(int kind, wxWindow* parent, wxWindowID id = MAIN_PANEL_ID,
                    const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                    long style = wxTAB_TRAVERSAL, CVgfDocument* document = nullptr);
    bool Create(wxWindow* parent, wxWindowID id = MAIN_PANEL_ID, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);
    ~CMainChartPanel() override;

    // ---- View and layout ----
    // Binds the document's current view and shows its chart list.
    void ChangeView();
    // Lays the charts out by their size factors and repaints.
    void ResizeChannels();
    // Makes the windows of `charts` charts ahead of the view that shows them,
    // hidden until it does.
    void ReserveCharts(size_t charts);
    // Every entry's size factor to 1.0, lay out, refresh.
    void ResetChannelSizes();
    // point in panel coordinates: 0 with the chart's channel and the point's
    // relative height in its graph (0 top, never negative); HIT_NO_CHART with
    // channel -1 when no chart holds the point.
    int HitTestChart(const wxPoint& point, int& channel, double& relativeHeight) const;
    // A 24-bit picture of the panel with each shown chart's offscreen rendering
    // at its place (copy/export of the charts).
    void GetChartsBitmap(wxBitmap& bitmap);

    // ---- Operations on every created chart ----
    // Each chart draws its data again; in the analysis window each also fills its
    // value cells.
    void RedrawCharts();
    void EnterRecordingMode();
    void LeaveRecordingMode();
    void OnFileChanged();
    void SetMediaMarkerShown(bool shown);
    void SetShowAverage(bool shown);
    // The recording window's channel bars (View > Channel Bars), shown at start.
    bool IsValueGridShown() const;
    // -1 toggles the bars, else shown = value > 0; returns the new state. Charts
    // made later follow it.
    bool ShowValueGrids(int value);
    void SetValueGridsShown(bool shown);
    // The shared cursor pair: moved by a step in samples, and its index range.
    void MoveCursors(int step);
    // One cursor (1) at the middle or two (2) at one and two thirds of the
    // display on every chart; recording: of the live window.
    void SetCursorType(int type, bool recording);
    void GetCursorIndexRange(int32_t& start, int32_t& end) const;
    // Every chart paints the shared cursors again where they are now; nothing is
    // rebuilt (a chart dragging the pair does not repaint itself for it).
    void RefreshCursors();
    // Two cursors on every chart again (outside a recording).
    void RestoreChartModes();

    // The slot's picture as it shows: title strip or row of values, axis and chart.
    wxBitmap GetSlotBitmap(int slot);

    // Sets the entry's size factor (0 minimise, 1 restore) of the chart in the
    // slot, then lays out. Nothing for a slot beyond the bound list.
    void SetEntrySize(int slot, float factor);
    // The sash-drag rule for slot k with the dragged height (out of range:
    // dragHeight < 0), then layout.
    void DragSash(int slot, int dragHeight);

    // ---- Function values (analysis and scope windows; MainChartPanelValues.cpp) ----
    // Each chart of these windows has a row of function values above it
    // (CFnValueStrip), one cell per function column of the document, lined up
    // under the window's function grid: in the analysis window inside the chart's
    // title strip, in the scope window on its own from under the grid's left edge.
    // True for the kind whose charts carry a title strip.
    bool HasTitleStrips() const { return m_kind == 1; }
    // Every row is laid out again with the columns, the first `first` of them
    // without width (the function grid's scroll start), and filled for the
    // cursors; then the panel is refreshed.
    void SetNumFnColumns(int first);
    int GetFirstFnColumn() const { return m_first_fn_col; }
    // The values between the cursors into every shown chart's row.
    void UpdateFnValues();
    // The cursors moved by `step` samples (the arrow keys); the rows follow.
    void StepCursors(int step);
    // The same step under the analysis window's name for it.
    void SetFnGridStart(int step) { StepCursors(step); }
    // Where the scope window's rows begin, in the panel's coordinates (under its
    // function grid).
    void SetValueStripLeft(int x);
    // The slot's row, or null (the main recording window has none).
    CFnValueStrip* GetValueStrip(int slot) const;
    // The slot's title strip, or null (only the analysis window's charts have one).
    CChannelTitleStrip* GetTitleStrip(int slot) const;
    // The slot's channel bar, or null (only the recording window's charts have one).
    CChannelBar* GetChannelBar(int slot) const;

    // ---- Access (owners and tests) ----
    int GetKind() const { return m_kind; }
    int GetCreatedCount() const { return m_created; }
    // Entries of the bound chart list (0 when none is bound).
    int GetBoundCount() const;
    int GetSlotHeight(int slot) const;
    CkymChGraph* GetChart(int slot) const;
    CAxisPanel* GetAxis(int slot) const;
    wxSashLayoutWindow* GetSashWindow(int slot) const;
    // The chart the user clicked last (its slot), -1 none.
    int GetCurrentSlot() const { return m_current_slot; }
    void SetCurrentSlot(int slot) { m_current_slot = slot; }
    // The chart's own items: its function and units buttons' menus.
    static constexpr int ID_FUNCTION_BUTTON = 13961;
    static constexpr int ID_UNITS_BUTTON = 13966;
    // The channel menu of the chart in the slot (MainChartPanelMenu.cpp): the
    // chart's button items (not while recording), then the channel menu of
    // AppResources::BuildChannelMenu. fromFrame: opened by the frame's command,
    // which keeps the quick items whatever the value grids. Null for a slot
    // without a display channel. Its commands come to this panel.
    std::unique_ptr<wxMenu> BuildChartMenu(int slot, bool fromFrame = false) const;
    // The function button's menu (set-up and Add Function of a computed channel,
    // replacing its function; the input modes of another) and the units
    // button's (value kinds, "Add Meter", units). Null while recording.
    std::unique_ptr<wxMenu> BuildFunctionMenu(int slot) const;
    std::unique_ptr<wxMenu> BuildValueMenu(int slot) const;
    // True when the last menu popped up was a function button's: its Add
    // Function items replace the function of the chart's computed channel.
    bool IsReplacingFunction() const { return m_replace_function; }
    // Opens the context menu of the n-th chart (counted from 1) at the chart's
    // corner, as the keyboard does; nothing for a chart that is not there.
    void ShowChartMenu(int n);
    // Receives a chart menu in place of popping it up (a popped-up menu holds
    // the event loop until chosen).
    void SetMenuPopupHook(std::function<void(wxMenu&)> hook) { m_menu_popup_hook = std::move(hook); }

private:
    void Init();
    void CreateControls();
    void CreateSlot(int slot);
    // The bound chart list, or null.
    std::vector<Dspl_Channel_info>* BoundList() const;
    void BindCurrentView();

    void OnSize(wxSizeEvent& event);
    void OnSashDragged(wxSashEvent& event);
    void OnChartMenu(wxCommandEvent& event);
    // Makes the slot's chart the current one and pops its menu up at the point.
    void PopUpChartMenu(int slot, wxPoint at, bool fromFrame);
    void PopUp(std::unique_ptr<wxMenu> menu, int slot, bool replacing, wxPoint at);
    void OnButtonMenu(wxCommandEvent& event);
    bool IsRecording() const;
    // A computed channel whose function has a set-up.
    bool HasFunctionSetup(const CDisplayChannel& channel) const;
    CDisplayChannel* SlotChannel(int slot) const;

    // ---- Channel commands (MainChartPanelCommands.cpp) ----
    void RedrawSlot(int slot);
    // A channel's title, colour, range or value display is part of the saved
    // settings: its edit is a change of the document.
    void NoteChannelEdit();
    // The same when the channel's displayed range differs from top and bottom.
    void NoteRangeEdit(const CDisplayChannel& channel, double top, double bottom);
    void OnScaleCommand(wxCommandEvent& event);
    void OnChannelCommand(wxCommandEvent& event);
    void OnValueKind(wxCommandEvent& event);
    void OnInputOption(wxCommandEvent& event);
    void OnInputManager(wxCommandEvent& event);
    void OnAudioCommand(wxCommandEvent& event);
    // Writes the channel's cursor range as a WAV file; false, with the reason
    // shown, when it was not written.
    bool ExportSlotSound(CDisplayChannel& channel, const wxString& path);
    void OnLaterCommand(wxCommandEvent& event);
    // ---- Vessel normalisation (MainChartPanelNormalization.cpp) ----
    void OnNormalizationAddPoint(wxCommandEvent& event);
    void OnNormalizationCalculate(wxCommandEvent& event);
    void OnChartClick(wxMouseEvent& event);
    // ---- Rows of values (MainChartPanelValues.cpp) ----
    // The slot's title strip (analysis window) or row of values (scope window).
    void CreateSlotValues(int slot);
    // The slot's row of function values, made now if it has none and there are columns to show (else null).
    CFnValueStrip* MadeValueStrip(int slot);
    // The slot's title, colours and cells from its channel and the columns.
    void UpdateSlotStrip(int slot);
    // The slots' function values, measured together; none while recording.
    void UpdateSlotValues(std::span<const int> slots);
    // The recording window's charts: each channel's function value at its top right,
    // or in its bar while the bars are shown.
    void UpdateValueTexts(std::span<const int> slots);
    // The journal commands for the slot's channel, on a click on its values.
    void OnValueClick(int slot);
    // The rows' height in the scope window: none without function columns.
    int ValueStripHeight() const;
    // Draws the slot's strip or row, axis and chart at their places from `origin`.
    void DrawSlot(wxDC& dc, int slot, const wxPoint& origin);
    // ---- Channel bars of the recording window (MainChartPanelBars.cpp) ----
    void CreateSlotBar(int slot);
    // The bar's title, mode and value from the slot's channel.
    void UpdateSlotBar(int slot);
    // Shows or hides every bar as the shared state says; the charts write their
    // titles while the bars are hidden.
    void ApplyChannelBars();
    // A part of the slot's bar was pressed.
    void OnBarCommand(int slot, int id);
    // The channel's input mode, or its function's name.
    wxString ModeText(const CDisplayChannel& channel) const;
    // ---- Title strips (MainChartPanelStrips.cpp) ----
    void CreateSlotStrip(int slot);
    void OnStripMenuButton(int slot);
    void OnStripTitle(int slot);
    void OnSashPaint(wxPaintEvent& event);
    void BindArtifactCommands();
    void OnArtifactCommand(wxCommandEvent& event);
    void OnAutoAddArtifactRegion(wxCommandEvent& event);
    void OnChartContextMenu(wxContextMenuEvent& event);

    // ---- Units (MainChartPanelUnits.cpp) ----
    void BindUnitsCommands();
    // "Advanced": the two-point conversion of the chart's channel, applied to the
    // blocks as the dialog's boxes say; a refusal of the data module is shown.
    CDisplayChannel* UnitsChannel(int32_t& start, int32_t& end);
    void OnSimpleUnits(wxCommandEvent& event);
    void OnAdvancedUnits(wxCommandEvent& event);
    void OnUnitsOffAllBlocks(wxCommandEvent& event);
    void ApplyUnits(CDisplayChannel& channel, const CChannelUnitsSettings& record, int32_t start, int32_t end,
                    bool allBlocks, bool nextBlock, const wxString& caption);
    void RefreshSlotChannel(CDisplayChannel& channel);
    // "Set Offset...": the mean between the cursors moved to a chosen value.
    void OnOffsetChannel(wxCommandEvent& event);

    // ---- Channel functions (MainChartPanelFunctions.cpp) ----
    static constexpr int FIRST_FUNCTION_COMMAND = 20001;
    static constexpr int LAST_FUNCTION_COMMAND = 20113;
    // "Setup Function" of a computed channel's chart.
    void OnSetupFunction(wxCommandEvent& event);
    // An Add Function item: a new computed channel reading the chart's channel.
    void OnAddFunction(wxCommandEvent& event);
    // Runs the set-up of computed channel `channel` on a copy of the document's
    // settings and hands the copy back, recalculating every block; while recording
    // the changed definition goes to the worker instead.
    void RunFunctionSetup(CAcquisitionSettings& copy, int channel);

    // ---- The amplitude axes (MainChartPanelAxes.cpp) ----
    void CreateSlotAxis(int slot);
    // Places the slot's axis at the left of the area and its chart beside it.
    void PlaceSlot(int slot, int x, int y, int width, int height);
    // Sets the slot's axis to its channel's units and displayed range (empty
    // without a channel); nothing when it shows them already. True when it changed.
    bool UpdateSlotAxis(int slot);
    int SlotOfAxis(const wxObject* axis) const;
    void OnAxisRangeChanged(wxCommandEvent& event);
    void OnAxisAutoScale(wxCommandEvent& event);
    void OnChartRangeDragged(wxCommandEvent& event);

    int m_kind = 0;
    CVgfDocument* m_doc = nullptr;
    CMainWinChView* m_view = nullptr;
    int m_created = 0;
    int m_current_slot = -1;
    bool m_replace_function = false;
    std::function<void(wxMenu&)> m_menu_popup_hook;
    std::array<wxSashLayoutWindow*, MAX_CHARTS> m_sash{};
    std::array<CkymChGraph*, MAX_CHARTS> m_charts{};
    std::array<CAxisPanel*, MAX_CHARTS> m_axes{};
    std::array<CChannelTitleStrip*, MAX_CHARTS> m_strips{};
    std::array<CChannelBar*, MAX_CHARTS> m_bars{};
    // Whether the recording window's charts show their bars: one state for the
    // program, kept while charts come and go.
    static bool s_channel_bars_shown;
    // Every slot's row of values: the title strip's cells, or the row on its own.
    std::array<CFnValueStrip*, MAX_CHARTS> m_value_strips{};
    int m_first_fn_col = 0;
    int m_value_strip_left = 0;
    std::array<int32_t, MAX_CHARTS> m_heights{};

    wxDECLARE_DYNAMIC_CLASS(CMainChartPanel);
    wxDECLARE_EVENT_TABLE();
};
