#pragma once
// The main recording window: the stacked channel charts of the current view
// with the controls around them (speed, display time, marks, cursor readout,
// time format, scroll bars), the hidden bar panels of the online calculations,
// the recording control and the remote-control server. Everything here runs on
// the GUI thread.
#include "channels/Mark.h"

#include <wx/datetime.h>
#include <wx/panel.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class CDacChannelSettings;

class CERGStimulatorPanel;

class CMainChartPanel;
class CMarksBar;
class CMetabolicBarPanel;
class COSBBarPanel;
class CPVLoopBarPanel;
class CMultiButton;
class CRemoteServer;
class CRemoteServerDocumentSink;
class CStimToolBarPanel;
class CVgfDocument;

class wxBitmap;
class wxBitmapButton;
class wxBoxSizer;
class wxButton;
class wxComboBox;
class wxGrid;
class wxGridEvent;
class wxScrollBar;
class wxScrollEvent;
class wxSplitterEvent;
class wxSizerItem;
class wxSplitterWindow;
class wxStaticText;
class wxTextCtrl;
class wxGenericDragImage;

class CProMainWindow : public wxPanel
{
public:
    // Window and control ids.
    enum : int
    {
        ID_PRO_MAIN_WINDOW = 11192,
        ID_SPEED_LABEL = 13832,
        ID_DISPLAY_TIME_BUTTON = 13833,
        ID_DISPLAY_TIME_BOX = 13834,
        ID_MARK_BUTTON = 13835,
        ID_MARK_TEXT = 13836,
        ID_MARK_CHANNEL_BUTTON = 13837,
        ID_T2T1_BUTTON = 13838,
        ID_RECORD_BUTTON = 13839,
        ID_PREVIEW_BUTTON = 13840,
        ID_SPLITTER = 13841,
        ID_CHART_HOST = 13842,
        ID_CHART_PANEL = 13843,
        ID_TIME_FORMAT_BUTTON = 13844,
        ID_TIME_AXIS_FIRST = 13845,     // five labels 13845..13849
        ID_MARK_STRIP = 13850,
        ID_SWEEP_GRID = 13851,
        ID_SWEEP_DELETE = 13477,        // the sweep grid's context menu
        ID_SWEEP_TITLE = 13478,
        ID_SWEEP_RESET = 13479,
        ID_RECORD_PICTURE = 13852,
        ID_PLACEHOLDER = 13856,
        ID_STIM_TOOLBAR = 13857,
        ID_PV_LOOP_BAR = 13858,
        ID_BP_BAR_FIRST = 13859,        // eight bars 13859..13866
        ID_METABOLIC_BAR = 13868,
        ID_METABOLIC_BAR_2 = 13869,
        ID_OSB_BAR = 13870,
        ID_CONSUMED_BUTTON = 13871,
        ID_DISPLAY_SCROLL = 13872,
        ID_SWEEP_SCROLL = 15541,
        ID_AUTO_SCALE = 13963,
        ID_CHART_CURSOR = 13971,
        ID_READOUT_FIRST = 11248,       // readout formats 11248..11251
        ID_ADD_METER = 11253,
        ID_TIME_FORMAT_FIRST = 11512,   // time formats 11512..11514
        ID_RELAYOUT_1 = 13599,
        ID_RELAYOUT_2 = 13600,
        ID_REDRAW_FIRST = 11234,        // 11234..11239
        ID_REDRAW_LAST = 11239,
        ID_VIEW_CHANGED_MENU = 11230,
    };

    // Recording states.
    enum : int
    {
        STATE_IDLE = 0,
        STATE_PREVIEW = 1,
        STATE_RECORDING = 2,
        STATE_PENDING = 3
    };
    // Start flags of CVgfDocument::Start.
    static constexpr int START_PREVIEW = 64;
    static constexpr int START_RECORD = 65;
    // Bit of the data module's state word set during a device test.
    static constexpr int DEVICE_TEST_BIT = 256;
    static constexpr int MAX_MARK_LABELS = 64;
    static constexpr int TIME_AXIS_LABEL_COUNT = 5;
    static constexpr int BP_BAR_COUNT = 8;
    // Least widths (before scaling) of the mark box and of the cursor read-out.
    static constexpr int MARK_BOX_MIN_WIDTH = 100;
    static constexpr int T2T1_MIN_WIDTH = 100;

    CProMainWindow();
    // The document is not owned; null takes the application's document.
    CProMainWindow(wxWindow* parent, wxWindowID id = ID_PRO_MAIN_WINDOW, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, long style = 0, CVgfDocument* document = nullptr);
    ~CProMainWindow() override;

    CVgfDocument* GetDocument() const { return m_doc; }
    CMainChartPanel* GetChartPanel() const { return m_chart_panel; }

    // ---- recording control
    void OnStart(wxCommandEvent& event);
    // The frame's Record (true) and Preview (false) tools.
    void StartRecording(bool record);
    int StopRecording(bool record);
    // Starts a preview; the result is returned, not shown.
    int OnPreviewButton();
    void OnRecordingStarted(bool record);
    void OnRecordingStopped(bool ended_by_itself, bool restart_allowed);
    void UpdateRecordButton(bool record);
    void RestartRecording();
    void ShowErrorDialog(int code);
    void ResetState();

    int GetRecordingState() const { return m_recording_state; }
    bool GetRecordFlag() const { return m_record_flag; }
    int GetRestartCountdown() const { return m_restart_countdown; }
    const wxDateTime& GetRestartStart() const { return m_restart_start; }
    // The countdown test of the idle handler against a given time.
    void TestRestartCountdown(const wxDateTime& now);
    // Error boxes go here instead of a modal box (tests); null restores the box.
    using ErrorReporter = std::function<void(int code, const wxString& text, const wxString& title)>;
    void SetErrorReporterForTesting(ErrorReporter reporter) { m_error_reporter = std::move(reporter); }

    // ---- display readouts and update
    void SetSpeedLabel(float rate);
    static wxString FormatSpeedText(float rate);
    void SetDisplayTimeLabel(bool layout);
    // Seconds of a typed display width ("90", "1:30", "1:02:03.5"); 0 when no number.
    static double ParseDisplayTime(const wxString& text);
    void ApplyTypedDisplayTime(const wxString& text);
    void SetCursorMode(int cursors);
    void DrawGraph(bool force);
    void Redraw(bool now);
    void OnViewChanged();
    void OnAcqSettingsChanged();
    void OnFileChanged(bool applying);
    void OnNewData();
    void ResumeDisplay();
    wxBitmap GetWindowBitmap();
    void SetMediaMarkerShown(bool shown);
    void UpdateChannelTitles();
    void UpdateSweepGrid();
    void SelectTimeFormat(int mode);
    void SelectReadoutFormat(int format);
    void FillTimeAxisLabels();
    // Puts each time-axis label under the sample whose time it shows.
    void PlaceTimeAxisLabels();
    // The time-axis labels and the mark labels, after a change of size or layout.
    void PlaceLabelsUnderCharts();
    // The frame's "Add Meter": the label the readout is copied into (null: none).
    void SetTimeMeter(wxWindow* meter) { m_t2t1_meter = meter; }
    // Called after each drawing of the charts from the display, so that the
    // frame's panes that read the same display follow it (null: none).
    void SetChartsDrawnHandler(std::function<void()> handler) { m_charts_drawn = std::move(handler); }
    // The three time-format names, indexed by the data module's time mode.
    static const wxArrayString& GetTimeFormatTable();
    static wxArrayString GetReadoutFormatNames();

    bool IsRedrawNeeded() const { return m_redraw_needed; }
    bool IsForcedRedraw() const { return m_forced_redraw; }

    // ---- marks bar (ProMainWindowMarks.cpp)
    // The box's text (with the mark channel's suffix) becomes a mark; an empty
    // box asks for the text. The box is emptied when the mark was taken.
    void AddMarkFromBar();
    // Places a mark with the text as the window's recording state allows (an
    // empty text is asked for); false when an error was shown.
    bool EditMarkText(wxString& text);
    // The box's list shows the document's preset marks.
    void UpdatePresetMarkDropdown();
    // The labels of the marks without channel, placed below the charts.
    void PlaceMarkLabels();
    int GetShownMarkLabelCount() const;
    // Where the charts' graphs begin in the chart host panel: the mark labels
    // and the time-axis labels line up with it.
    int GetGraphLeft() const;
    wxStaticText* GetMarkLabel(int i) const { return m_mark_labels[static_cast<size_t>(i)]; }
    // A label dropped at a point of the chart host panel (its top-left corner).
    void DropMarkLabel(int label, const wxPoint& hostPoint);
    // The label commands "Edit" and "Delete" on label i.
    void EditMarkLabel(int label);
    void DeleteMarkLabel(int label);

    // ---- remote control
    void StartServer();
    CRemoteServer* GetRemoteServer() const { return m_server.get(); }
    CMarksBar* GetMarksBar() const { return m_marks_bar.get(); }

    // ---- controls
    wxStaticText* GetSpeedLabel() const { return m_speed_label; }
    CMultiButton* GetDisplayTimeButton() const { return m_display_time_button; }
    wxTextCtrl* GetDisplayTimeBox() const { return m_display_time_box; }
    CMultiButton* GetMarkButton() const { return m_mark_button; }
    wxComboBox* GetMarkText() const { return m_mark_text; }
    CMultiButton* GetMarkChannelButton() const { return m_mark_channel_button; }
    CMultiButton* GetT2T1Button() const { return m_t2t1_button; }
    wxButton* GetRecordButton() const { return m_record_button; }
    wxBitmapButton* GetRecordPictureButton() const { return m_record_picture; }
    wxSplitterWindow* GetSplitter() const { return m_splitter; }
    wxPanel* GetChartHost() const { return m_chart_host; }
    CMultiButton* GetTimeFormatButton() const { return m_time_format_button; }
    wxScrollBar* GetDisplayScrollBar() const { return m_display_scroll; }
    wxScrollBar* GetSweepScrollBar() const { return m_sweep_scroll; }
    wxGrid* GetSweepGrid() const { return m_sweep_grid; }
    int GetSelectedSweep() const { return m_selected_sweep; }
    int GetFirstVisibleSweep() const { return m_first_visible_sweep; }
    // The sweep the grid's context menu acts on (-1 none); the menu sets it on a right-click.
    void SetContextSweep(int sweep) { m_context_sweep = sweep; }
    wxStaticText* GetTimeAxisLabel(int i) const { return m_time_axis_labels[static_cast<size_t>(i)]; }
    wxPanel* GetErgPanel();
    // Made when first asked for (hidden), so that a window that never shows it does not build it.
    CERGStimulatorPanel* GetErgStimulatorPanel();
    // Made when first asked for (hidden), or once the outputs offer a stimulator.
    CStimToolBarPanel* GetStimToolbarPanel();

    // ---- keys the frame routes here
    // Moves the mark box's insertion point one character back (true) or
    // forward and gives the box the focus.
    void StepComboSelection(bool back);

private:
    void InitMembers();
    void CreateControls();
    void CreateToolPanels(wxBoxSizer* sizer);
    void CreateTopBar(wxBoxSizer* sizer);
    void CreateChartArea(wxBoxSizer* sizer);
    void CreateBottomBar(wxBoxSizer* sizer);
    // A narrow window keeps room for the mark box: the cursor read-out gives
    // up width first.
    void FitTopBar();
    void OnWindowSize(wxSizeEvent& event);
    void CopyOnlineCalcSwitches();
    void ShowStatusText(const wxString& text);

    // Event handlers.
    void OnConsumed(wxCommandEvent& event);
    void OnStartCommand(wxCommandEvent& event);
    void OnPreviewCommand(wxCommandEvent& event);
    void OnDisplayTimeEnter(wxCommandEvent& event);
    void OnDisplayTimeButton(wxCommandEvent& event);
    void OnPresetChosen(wxCommandEvent& event);
    void OnManagePresets(wxCommandEvent& event);
    void OnTimeFormatButton(wxCommandEvent& event);
    void OnTimeFormatChosen(wxCommandEvent& event);
    void OnT2T1Button(wxCommandEvent& event);
    void OnReadoutChosen(wxCommandEvent& event);
    void OnAutoScale(wxCommandEvent& event);
    void OnViewChangedCommand(wxCommandEvent& event);
    void OnCursorsChanged(wxCommandEvent& event);
    void OnDisplayScroll(wxScrollEvent& event);
    void OnSweepScroll(wxScrollEvent& event);
    void OnRelayout(wxCommandEvent& event);
    void OnSashChanged(wxSplitterEvent& event);
    void OnRedrawCommand(wxCommandEvent& event);
    void OnIdle(wxIdleEvent& event);
    void OnMarkCommand(wxCommandEvent& event);
    void BindMarksBar();
    void OnMarksDropDown(wxCommandEvent& event);
    void OnMarksMenuCommand(wxCommandEvent& event);
    void OnGoToMark(wxCommandEvent& event);
    void OnLabelCommand(wxCommandEvent& event);
    void OnCharTyped(wxKeyEvent& event);
    void OnLabelMouse(wxMouseEvent& event);
    void OnHostMouse(wxMouseEvent& event);
    void EndLabelDrag(const wxPoint& hostPoint);
    void OnMarkChannelButton(wxCommandEvent& event);
    void OnMarkChannelChosen(wxCommandEvent& event);
    // The sweep grid of the scope modes (ProMainWindowSweeps.cpp).
    void BindSweepGrid();
    void OnSweepLabelClick(wxGridEvent& event);
    void OnSweepLabelRightClick(wxGridEvent& event);
    void OnSweepCommand(wxCommandEvent& event);
    void SelectSweep(int sweep);
    // Sweeps chosen by keys and the wheel (ProMainWindowSweeps.cpp).
public:
    // Called by the frame while this window is the active one: the arrow keys
    // (steps of 1, 6, 11 or 16, negative for Left) choose the neighbouring sweep
    // when the sweep grid has the focus and move the cursors otherwise; a wheel
    // step (+1 down, -1 up) chooses the neighbouring sweep in the scope modes and
    // scrolls the display by tenths of its width in the chart modes.
    void OnArrowKey(int step, wxWindow* focus);
    void OnWheelStep(int step, wxWindow* focus);
    bool IsScopeRecordMode() const;

    // Tool panels (ProMainWindowToolPanels.cpp): the frame's check marks and
    // toggles, the view's panels and this window's bits of the tool-bar mask.
    bool IsStimToolbarShown() const;
    bool IsPVLoopPanelShown() const;
    bool IsOSBPanelShown() const;
    bool IsERGStimPanelShown() const;
    // The breath-by-breath bar.
    bool IsMetabolicPanelShown() const;
    // The mixing-chamber bar, whose Setup opens the metabolic test set-up.
    bool IsMixingChamberPanelShown() const;
    bool IsValueGridShown() const;
    // Bit i set when blood-pressure bar i is shown.
    int GetToolBarsVisibility() const;
    // Each returns the requested state; the stimulator tool panel is shown only
    // when an output can be offered.
    bool ShowStimToolbar(bool show);
    bool ShowPVLoopPanel(bool show, bool quiet);
    bool ShowBPPanel(int index, bool show, bool quiet);
    bool ShowOSBPanel(bool show, bool quiet);
    bool ShowERGStimulationPanel(bool show);
    bool ShowMetabolicPanel(bool show);
    bool ShowMixingChamberPanel(bool show);
    // 1 show, 0 hide, -1 toggle.
    bool ShowValueGrids(int value);
    void HideOnlineBars();
    void ApplyToolBarsVisibility();
    void SaveToolBarsVisibility();
    void UpdateStimToolbar();
    // Where the stimulator panel's commands go: by default the document's
    // output settings and the data module's stop request. Tests record them.
    struct StimulatorCommands
    {
        std::function<void(const std::vector<CDacChannelSettings>& outputs, int mask, bool start)> apply;
        std::function<void(int mask)> stop;
    };
    void SetStimulatorCommandsForTesting(StimulatorCommands commands) { m_stim_commands = std::move(commands); }
    // Whether Shift is held as a command runs; null asks the keyboard.
    void SetShiftStateForTesting(std::function<bool()> shift) { m_shift_state = std::move(shift); }
    wxPanel* GetPVLoopBar() const;
    // Made when first asked for (hidden), in its place among the bars.
    wxPanel* GetBPBar(int i);
    wxPanel* GetOSBBar() const;

private:
    // Shows or hides one of the two metabolic bars, its grid rebuilt when shown.
    bool ShowMetabolicBar(CMetabolicBarPanel* bar, bool show);
    // The panel takes the document's outputs as stored; true when one of them
    // runs a protocol.
    bool FillStimToolbar();
    // The stimulator panel's commands (ProMainWindowStimulator.cpp).
    void OnStimApply(wxCommandEvent& event);
    void OnStimStop(wxCommandEvent& event);
    void OnStimApplyAll(wxCommandEvent& event);
    void OnStimStopAll(wxCommandEvent& event);
    void OnStimApplyNow(wxCommandEvent& event);
    void OnStimApplyAllNow(wxCommandEvent& event);
    void OnStimEdit(wxCommandEvent& event);
    bool IsShiftHeld() const;
    int SelectedOutputBit() const;
    void ApplyStimulators(int mask, bool start);
    void StopStimulators(int mask);
    void ShowToolPanel(wxWindow* panel, bool show);
    // The ERG panel's share of a recording's start and end.
    void GiveErgRecordToRecording();
    int ErgPanelWidth() const;
    // Puts a bar made late where `place` kept room for it in the window's sizer.
    void PutInPlace(wxWindow* made, wxSizerItem*& place);
    void TellErgPanelRecordingStopped();
    void ApplyViewPanels();
    bool IsSweepGridWindow(const wxWindow* focus) const;
    void OnSweepGridKey(wxKeyEvent& event);
    void ScrollSweepIntoView();

    CVgfDocument* m_doc = nullptr;
    wxStaticText* m_speed_label = nullptr;
    CMultiButton* m_display_time_button = nullptr;
    wxTextCtrl* m_display_time_box = nullptr;
    CMultiButton* m_mark_button = nullptr;
    wxComboBox* m_mark_text = nullptr;
    CMultiButton* m_mark_channel_button = nullptr;
    CMultiButton* m_t2t1_button = nullptr;
    wxButton* m_record_button = nullptr;
    wxSplitterWindow* m_splitter = nullptr;
    wxPanel* m_chart_host = nullptr;
    CMainChartPanel* m_chart_panel = nullptr;
    wxBitmapButton* m_record_picture = nullptr;
    std::array<wxBitmap, 2> m_record_pictures;   // A (normal when recording), B
    wxPanel* m_mark_strip = nullptr;
    std::array<wxStaticText*, TIME_AXIS_LABEL_COUNT> m_time_axis_labels{};
    wxStaticText* m_axis_spacer = nullptr;
    wxBoxSizer* m_top_sizer = nullptr;
    std::array<wxStaticText*, MAX_MARK_LABELS> m_mark_labels{};
    int m_mark_label_count = 0;          // labels created
    std::array<int, MAX_MARK_LABELS> m_label_marks{};   // the mark number each shown label stands for
    int m_shown_label_count = 0;
    int m_selected_label = -1;
    bool m_dragging_label = false;
    wxPoint m_drag_origin;               // chart host panel coordinates
    wxPoint m_grab_offset;               // inside the label
    std::unique_ptr<wxGenericDragImage> m_drag_image;
    wxPanel* m_placeholder = nullptr;
    CERGStimulatorPanel* m_erg_panel = nullptr; // GetErgStimulatorPanel
    CMultiButton* m_time_format_button = nullptr;
    wxScrollBar* m_display_scroll = nullptr;
    wxScrollBar* m_sweep_scroll = nullptr;
    wxGrid* m_sweep_grid = nullptr;
    CStimToolBarPanel* m_stim_toolbar_panel = nullptr; // GetStimToolbarPanel
    wxSizerItem* m_stim_toolbar_place = nullptr;
    CPVLoopBarPanel* m_pv_loop_bar = nullptr;
    // Null until GetBPBar makes them; each keeps its place in the sizer meanwhile.
    std::array<wxPanel*, BP_BAR_COUNT> m_bp_bars{};
    std::array<wxSizerItem*, BP_BAR_COUNT> m_bp_bar_places{};
    std::array<CMetabolicBarPanel*, 2> m_metabolic_bars{};
    COSBBarPanel* m_osb_bar = nullptr;
    wxWindow* m_t2t1_meter = nullptr;
    std::function<void()> m_charts_drawn;
    CMarkList* m_mark_list = nullptr;

    int m_recording_state = STATE_IDLE;
    bool m_record_flag = true;
    bool m_display_paused = false;   // nothing sets it; read by the recording code
    bool m_redraw_needed = true;
    bool m_forced_redraw = false;
    double m_last_display_width = -1.0;
    int m_restart_countdown = -1;
    wxDateTime m_restart_start;
    int m_first_visible_sweep = 0;
    int m_selected_sweep = -1;
    int m_context_sweep = -1;
    int m_mark_channel_index = -1;
    wxString m_mark_channel_suffix;

    std::unique_ptr<CMarksBar> m_marks_bar;
    std::unique_ptr<CRemoteServerDocumentSink> m_server_sink;
    std::unique_ptr<CRemoteServer> m_server;
    ErrorReporter m_error_reporter;
    StimulatorCommands m_stim_commands;
    std::function<bool()> m_shift_state;

    wxDECLARE_DYNAMIC_CLASS(CProMainWindow);
    wxDECLARE_EVENT_TABLE();
};
