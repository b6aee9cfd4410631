#pragma once
// The base of every offline analysis window: the common frame (data chart with
// the two selection cursors, settings pane beside an XY graph with its axes,
// results sheet, button row), the binding to the document and to one analysis
// kind, the kind's settings record held by value, the results model the sheet
// shows, deferred work at idle time, templates, copies and exports, "Sync" with
// the main window, and storing the record back into the data module on close.
//
// A derived window supplies the analysis: it builds its settings controls in
// CreateControls, moves values between them and m_calc_data in
// Load/SaveParameterData, recalculates in Recalculate, draws in UpdateGraph
// and answers its graph menu in OnGraphMenu. Event handlers only set the
// three request flags; OnIdle does the work once per idle pass.
//
// The main frame keeps one window per analysis kind: closing (or "&OK") stores
// the record and hides the window, and the next command of that kind binds the
// same window again. GUI thread only.
#include "analysis/OfflineCalcData.h"
#include "charts/KymBaseChart.h"
#include "datamodule/AnalysisRange.h"

#include <wx/arrstr.h>
#include <wx/datetime.h>
#include <wx/dialog.h>

#include <bitset>
#include <functional>
#include <map>
#include <vector>

class CAxisPanel;
class CDisplayChannel;
class CDisplayState;
class CMultiYAxisPanel;
class CResultsSheet;
class CVgfDocument;
class CXYDataChart;
class wxBitmapButton;
class wxComboBox;
class wxItemContainer;
class wxBoxSizer;
class wxNotebook;
class wxStaticText;
class wxButton;
class wxCheckListBox;
class wxGridEvent;
class wxPanel;
class wxSplitterEvent;
class wxSplitterWindow;
class wxTextCtrl;

// The chart family's labelled marker record.
using GraphMarker = ChartCursorEntry;

// The channel number an analysis window's channel list keeps with an entry.
int32_t ChannelOfEntry(const wxItemContainer* list, int entry);
// The channel number of the chosen entry; `none` without a list or a choice.
int32_t ChosenChannel(const wxItemContainer* list, int32_t none);
// Fills a window's channel list and a second one that starts with "None" (kept
// as `none`) with the titles and their channel numbers. The first chooses
// `channel`, else its first entry; the second chooses `second` when listed.
void FillChannelLists(wxComboBox* first, wxComboBox* second, const std::map<int, wxString>& titles, int32_t channel,
                      int32_t secondChannel, int32_t none);

class CCalculationsDialogBase : public wxDialog
{
public:
    // Window ids of the frame (derived windows avoid them for their own controls).
    enum
    {
        ID_MAIN_SPLITTER = 10001,
        ID_DATA_PANE = 10002,
        ID_LOWER_PANE = 10003,
        ID_DATA_CHART = 10004,
        ID_COPY = 10005,
        ID_EXPORT = 10006,
        ID_ALGORITHMS = 10007,
        ID_TABLE_OPTIONS = 10008,
        ID_ROW_LIST = 10009,
        ID_WORK_PANE = 10010,
        ID_SETTINGS_PANE = 10011,
        ID_GRAPH_PANE = 10012,
        ID_Y_AXIS = 10013,
        ID_MULTI_Y_AXIS = 10014,
        ID_GRAPH_MENU_BUTTON = 10015,
        ID_XY_GRAPH = 10016,
        ID_X_AXIS = 10017,
        ID_RESULTS_SHEET = 10021,
        ID_SET_X_SCALE = 10022,   // graph menu items derived windows build
        ID_SET_Y_SCALE = 10023,
        ID_AUTOSCALE_X = 10024,
        ID_AUTOSCALE_Y = 10025,
        ID_EXPORT_AVERAGE_DATA = 10026,
        ID_LOAD_TEMPLATE = 10028,
        ID_SAVE_TEMPLATE = 10029,
        ID_COPY_GRAPH = 10030,
        ID_COLOUR_SHEET = 10032,
        ID_TABLE_OPTIONS_DIALOG = 10443,
        ID_ALGORITHMS_DIALOG = 10504,
        ID_HINT = 5105,
        ID_SYNC = 11161,
        ID_TABLE_AUTOSIZE = 13599,
        ID_TABLE_SELECT_ALL = 13601,
        ID_TABLE_COPY_SELECTION = 13602,
        ID_RESULTS_SPLITTER = 13841,
        ID_SETTINGS_SPLITTER = 17239,
    };
    // A window's id is this plus its analysis kind; the kind indexes the data
    // module's settings records.
    static constexpr int ANALYSIS_DIALOG_BASE_ID = 11028;
    static constexpr int MAX_PARAMETERS = 255;
    // Rows of statistics under the result rows: blank, "#", "Mean", "SD", "Max", "Min".
    static constexpr int STATISTICS_ROWS = 6;

    CCalculationsDialogBase();
    CCalculationsDialogBase(wxWindow* parent, wxWindowID id, const wxString& caption,
                            const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(800, 600),
                            long style = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX |
                                         wxMAXIMIZE_BOX | wxTAB_TRAVERSAL);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxSize(800, 600),
                long style = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxMAXIMIZE_BOX |
                             wxTAB_TRAVERSAL);
    ~CCalculationsDialogBase() override;

    void Init();
    // Builds the common frame into the created window; calls CreateControls once
    // the settings pane exists. Sizes nothing: the derived window fits, maximises
    // and places the settings sash itself.
    void CreateBaseControls();

    // Binds the window to the document and kind: title, record copy, columns,
    // number format and the range "Sync" shows. Always true.
    bool UpdateBaseDialogWithData(CVgfDocument* document, int kind);
    // A derived window's binding: the base binding with its kind (by default
    // the window id less ANALYSIS_DIALOG_BASE_ID), then LoadParameterData, then
    // its own set-up. The frame calls this on every command of the kind.
    virtual bool UpdateDialogWithData(CVgfDocument* document);

    // "&OK": stores the settings (and the window is hidden, not destroyed).
    bool Validate() override;
    // Refuses to show a window the user closed (close box or "&OK") until
    // UpdateBaseDialogWithData binds it again.
    bool Show(bool show = true) override;
    bool IsClosedByUser() const { return m_closed_by_user; }

    // ---- Virtual operations the derived windows override ----
    virtual void OnIdle(wxIdleEvent& event);
    virtual void UpdateResultsTable();
    virtual void OnGraphMenu(wxCommandEvent& event);
    virtual void OnRowListCheck(wxCommandEvent& event);
    virtual void OnRowSelected(wxCommandEvent& event);
    virtual void CreateControls();
    virtual void OnChChanged(wxCommandEvent& event);
    virtual void Recalculate();
    virtual void UpdateGraph();
    virtual void LoadParameterData();
    virtual void SaveParameterData();
    virtual void ShowAlgorithms(wxCommandEvent& event);
    // Maximises the window; where no window manager does so, it still covers the
    // work area of the screen its parent is on.
    void MaximizeOnDisplay();
    // Before a run: the display settings' grid subdivision goes to the graph's
    // axes, whose ticks the graph's grid follows, locked so that the window's
    // own axis settings keep it; the data chart and the graph are redrawn.
    void ApplyDisplayGrid();
    virtual void SetXAxisScale(wxCommandEvent& event);
    virtual void SetYAxisScale(wxCommandEvent& event);
    virtual void AutoScaleX(wxCommandEvent& event);
    virtual void AutoScaleY(wxCommandEvent& event);
    virtual void OnLoadTemplate(wxCommandEvent& event);
    virtual void OnSaveTemplate(wxCommandEvent& event);
    virtual void OnSync(wxCommandEvent& event);
    virtual void OnYAxisScaleChanged(wxCommandEvent& event);
    virtual void OnXAxisScaleChanged(wxCommandEvent& event);
    virtual void OnTableCellSelected(wxGridEvent& event);
    // Shared bodies for windows whose graph shows one channel's value over time:
    // the three-item graph menu, the Y range asked for, taken from the graph
    // channel's displayed range, or taken from the axis panel after a drag.
    void ShowYScaleGraphMenu();
    void AskForYAxisRange();
    void TakeChannelYRange(const CDisplayChannel* channel);
    void TakeYAxisPanelRange();
    // Writes the window's average data to the path; false with `error` saying
    // why when nothing (or not everything) was written. The base has none.
    virtual bool ExportAverageData(const wxString& path, wxString& error);

    // ---- Handlers of the base's own table ----
    void OnClose(wxCloseEvent& event);
    void OnCursorsMoved(wxCommandEvent& event);
    void OnGraphOptionChanged(wxCommandEvent& event);
    void OnRowListSelect(wxCommandEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void OnSplitterSashChanged(wxSplitterEvent& event);
    void OnTableSelectAll(wxCommandEvent& event);
    void OnTableAutoSize(wxCommandEvent& event);
    void OnTableRightClick(wxGridEvent& event);
    void OnTableCopySelection(wxCommandEvent& event);
    void OnTableLabelLeftDown(wxGridEvent& event);
    void OnColourTableDoubleClick(wxGridEvent& event);
    void OnTableOptions(wxCommandEvent& event);
    void OnCopyTable(wxCommandEvent& event);
    void OnCopyGraph(wxCommandEvent& event);
    void OnExport(wxCommandEvent& event);
    void OnExportAverageData(wxCommandEvent& event);
    void OnAxisRangeChanged(wxCommandEvent& event);
    void OnAxisAutoScale(wxCommandEvent& event);

    // ---- Results sheet ----
    // Rebuilds the sheet's columns from the record's shown-parameter mask.
    void OnUpdateTableColumns();
    // The fill without statistics rows.
    void FillResultsTable();
    // The header line and the whole sheet as tab-separated text (selects every cell).
    wxString GetResultsTableText();
    // Title, text before, "Sel", header, sheet, results text, text after: what
    // "Copy" puts on the clipboard and "Export" writes.
    wxString GetFullTableText();
    // The sheet as an HTML table; every text escaped. Below 2: with a heading.
    wxString GetResultsTableHtml(int heading);
    // The graph pane as shown.
    wxBitmap GetGraphBitmap();
    // The text "Copy Selection" puts on the clipboard.
    wxString GetSelectionText();
    // The table menu: "Select All", "AutoSize", "Copy Selection"; the caller owns it.
    wxMenu* BuildTableMenu() const;
    // Pops it up over the window (AppResources::PopupMenu).
    void PopupTableMenu();

    // Writes the table (kind "csv" or "txt") or the graph picture ("png",
    // "jpg") to the path; false with `error` naming the path and the cause
    // when the file could not be written completely or there was nothing to write.
    bool ExportTo(const wxString& path, const wxString& kind, wxString& error);

    // Whether a row of m_row_list is ticked (every row counts without a list).
    bool IsRowTicked(int row) const;
    // The time column's text for a moment (seconds on the recording's axis): after
    // m_time_format, counted as the main window's time mode says (from the start of
    // the file or of its block, or the time of day).
    wxString FormatTimeCell(double seconds) const;
    // What the time column counts from, as its units cell says it ("s of block").
    wxString TimeColumnBase() const;
    // The block, the seconds into it and the date and time of a moment of the axis.
    SRowTime RowTimeOf(double seconds) const;
    // The rows' times (parameter m_time_parameter) as the range's analysis gives them,
    // seconds from its first sample, become their moments on the recording's axis.
    void PlaceRowTimesOnRecording(const CRangeSamples& range);
    // A value cell: blank for -1 of a parameter in m_blank_if_minus_one, else
    // fixed notation with the parameter's decimals.
    wxString FormatValueCell(int parameter, double value);
    wxString ColumnLabel(int parameter) const;
    wxString ParameterTitle(int parameter) const;
    int ParameterDecimals(int parameter) const;
    // The main frame, when the window's parent is one.
    class IFrameServices* GetMainFrame() const;

    // ---- What a test or a headless caller answers in place of the user ----
    struct SFileRequest
    {
        bool save = true;
        wxString message;
        wxString default_name;
        wxString wildcard;
    };
    struct SFileChoice
    {
        bool ok = false;
        wxString path;
        int filter = 0;
    };
    using FileChooser = std::function<SFileChoice(wxWindow* parent, const SFileRequest& request)>;
    // Null restores the real file dialog.
    static void SetFileChooser(FileChooser chooser);
    // Where "Copy", "Copy Graph" and "Copy Selection" put their text and
    // picture; null restores the clipboard.
    using ClipboardSink = std::function<bool(const wxString* text, const wxBitmap* bitmap)>;
    static void SetClipboardSink(ClipboardSink sink);

    // ---- Members (derived windows read and set them directly) ----
    wxBitmapButton* m_graph_menu_button = nullptr;
    CAxisPanel* m_x_axis_panel = nullptr;
    wxPanel* m_graph_panel = nullptr;
    wxPanel* m_work_panel = nullptr;
    wxPanel* m_settings_panel = nullptr;
    CkymBaseChart* m_data_chart = nullptr;
    wxTextCtrl* m_results_text = nullptr;
    wxCheckListBox* m_row_list = nullptr;
    CXYDataChart* m_xy_graph = nullptr;
    wxSplitterWindow* m_main_splitter = nullptr;
    CResultsSheet* m_results_sheet = nullptr;
    CAxisPanel* m_y_axis_panel = nullptr;
    CMultiYAxisPanel* m_multi_y_axis_panel = nullptr;
    wxSplitterWindow* m_results_splitter = nullptr;
    wxSplitterWindow* m_settings_splitter = nullptr;
    CResultsSheet* m_colour_sheet = nullptr;
    wxButton* m_table_options_button = nullptr;
    bool m_show_template_buttons = true;
    bool m_show_sync_button = false;
    bool m_show_table_options_button = true;
    int32_t m_header_row_count = 0;
    wxString m_file_path;
    wxString m_title_prefix;
    std::vector<wxColour> m_colour_sheet_colours;
    std::vector<wxString> m_bar_labels;
    std::vector<float> m_bar_values;
    std::vector<float> m_bar_values2;
    std::vector<GraphMarker> m_graph_markers;
    const wxString* m_help_page = nullptr;
    int32_t m_auto_size_passes = 2;
    std::bitset<256> m_blank_if_minus_one;
    double m_range_duration = 0.0;
    wxDateTime m_range_start_datetime;
    int32_t m_time_format = 0;   // 0 seconds, 1 date and time, 2 elapsed h:m:s
    // The parameter that holds each row's moment, in seconds on the recording's axis
    // (the time column); -1 where no parameter is a time.
    int32_t m_time_parameter = 1;
    // The time mode the sheet's times were last written in (-1: none written yet).
    int32_t m_filled_time_mode = -1;
    // Parameter 1 is a value (the ERP's Max), not the row's time: a value column
    // with its statistics, whatever the time mode.
    bool m_parameter_one_is_value = false;
    double m_selection_start = -1.0;
    double m_selection_end = -1.0;
    int32_t m_axis_panel_width = 60;
    int32_t m_analysis_kind = 0;
    std::vector<int32_t> m_cycle_indices;
    wxString m_text_before_table;
    wxString m_text_after_table;
    bool m_show_data_panel = true;
    bool m_hide_results_table = false;
    int32_t m_parameter_count = 31;
    // Tables indexed by parameter, m_parameter_count long; shared constants the
    // window only points to. Null: "P<i>", the number itself, 3 decimals.
    const wxString* m_column_labels = nullptr;
    const wxString* m_parameter_titles = nullptr;
    const int32_t* m_parameter_decimals = nullptr;
    CVgfDocument* m_document = nullptr;
    wxString m_number_format;
    bool m_graph_update_requested = false;
    bool m_recalc_requested = false;
    bool m_table_update_requested = false;
    std::vector<std::vector<double>> m_results;
    std::vector<wxString> m_row_texts;
    std::vector<wxString> m_units;
    std::vector<wxString> m_row_names;
    std::vector<const ChartPointList*> m_graph_series;
    std::vector<wxColour> m_graph_colours;
    std::vector<int32_t> m_graph_series_styles;
    int32_t m_graph_kind = 0;
    int32_t m_row_count = 0;
    double m_x_max = 1.0;
    double m_x_min = 0.0;
    double m_y_max = 1.0;
    double m_y_min = 0.0;
    bool m_autoscale_y = true;
    double m_y2_max = 1.0;
    double m_y2_min = 0.0;
    // Working copy of the analysed channel data and a per-sample mark array,
    // sized and filled by the derived window.
    std::vector<float> m_samples;
    int32_t m_sample_count = 0;
    wxString m_analysis_name;
    COfflineCalcData m_calc_data;
    // The document's record as this window last read or stored it.
    COfflineCalcData m_bound_record;
    std::bitset<256> m_shown_columns;
    std::vector<float> m_sample_marks;

private:
    bool m_closed_by_user = false;
    // Parameter `parameter` of result row `row`; NaN when the row holds none.
    double ValueAt(int row, int parameter) const;
    void FillTextColumn(int rows, bool statistics);
    void FillSheet(bool statistics);
    // Whether the parameter's column shows the rows' texts (FillTextColumn) of this analysis kind.
    bool IsTextColumn(int parameter) const;
    bool PutOnClipboard(const wxString* text, const wxBitmap* bitmap);

protected:
    // Saves the controls and stores the record in the data module, on "&OK" and
    // on closing; a window storing under another kind than its id's overrides it.
    virtual void StoreSettings();
    // The file dialog (or the chooser set in its place), and the message a failed
    // export shows; derived windows' own exports use them too.
    SFileChoice ChooseFile(const SFileRequest& request);
    // The file types of a text export that writes commas whichever is chosen.
    static wxString CommaTextWildcard();
    // A save's path without an extension takes that of the wildcard's pattern
    // `filter` ("*.csv"); other paths are kept.
    static wxString WithFilterExtension(const wxString& path, const wxString& wildcard, int filter);
    void ReportExportResult(bool ok, const wxString& path, const wxString& error);

    // The frame of the settings pane the analysis windows share: a notebook over
    // the status text (after a "Calculate" button unless calculateId is
    // wxID_NONE), with room to its right for the lists of rows.
    struct SSettingsPane
    {
        wxBoxSizer* pane = nullptr;   // the row: the notebook's column, then the lists
        wxNotebook* notebook = nullptr;
        wxStaticText* status = nullptr;
    };
    SSettingsPane BuildSettingsPane(int notebookId, int statusId, int calculateId, long statusStyle = 0);
    // Sets a status line (and its tooltip) and gives it the lines its text needs at
    // the width the pane leaves it, so that a long one is read whole, not cut at
    // the pane's edge. The text itself stays as given.
    static void ShowStatusLine(wxStaticText* line, const wxString& text);
    // The data chart's two cursors where the display's cursors are, or around all
    // n samples when either lies outside them.
    void PlaceDataCursors(const CDisplayState& state, int n);
    // The analysed samples of a window whose range is a selection on its data chart: the
    // channel's samples over what the chart shows (display positions 0 .. n), read from
    // the blocks at their own rate, never the display's copy. 0, or the data module's
    // code (ERR_SAMPLING_RATE_TOO_LOW when the chart spans blocks of different rates;
    // RangeErrorText says so to the user).
    int ReadChartRange(int32_t channel, int n, CRangeSamples& out);
    static wxString RangeErrorText(int code);
    // A chart position (display points) as an index into `range`, and back.
    int32_t RangeIndexOfChartPosition(const CRangeSamples& range, double position) const;
    double ChartPositionOfRangeIndex(const CRangeSamples& range, double index) const;
    // When the range's sample `index` was recorded: its block's start plus its time
    // into the block (whole milliseconds), whatever the time axis shows; invalid
    // without a document or a recorded start.
    wxDateTime RecordedDateTimeOf(const CRangeSamples& range, double index) const;
    // The chart's two cursors as indices into `range`, in order: [first, last).
    std::pair<int32_t, int32_t> ChartSelection(const CRangeSamples& range) const;
    // The largest (never below 0) and smallest (never above 0) values of [first, last):
    // the extremes a threshold derived from the analysed range starts from.
    static std::pair<float, float> ExtremesIn(const CSampleStore& values, int32_t first, int32_t last);
    // The kind's tables, indexed by parameter and `count` long: shared constants the
    // window only points to.
    void SetParameterTables(int32_t count, const wxString* labels, const wxString* titles, const int32_t* decimals);
    // "<name> Data", the name of the window's results, and "<name> Calculations", the
    // start of its title.
    void SetAnalysisNames(const wxString& name);
    // m_units from `table` with the word `quantity` ("mN", "mV"...) of each unit
    // made `channel`'s own unit; the table itself without a channel.
    void SetUnitsOfChannel(const std::vector<wxString>& table, const std::vector<wxString>& quantity,
                           const CDisplayChannel* channel);
    // m_units, and the sheet's units row at once.
    void SetUnits(std::vector<wxString> units);
    void WriteUnitsRow();
    // The last page of the settings notebook: "Results", the text of the run's report.
    void AddResultsPage(wxNotebook* notebook, int id);
    // The binding of a window whose results text reports one run: the base binding
    // with `kind`, LoadParameterData, and the report of the run before cleared.
    bool BindAndClearResults(CVgfDocument* document, int kind);
    // A titled check list at the right of the pane (after a rule when asked).
    wxCheckListBox* AddRowListColumn(wxBoxSizer* pane, const wxString& title, int id, long style,
                                     bool rule = false, const wxArrayString& items = wxArrayString());

private:
    wxDECLARE_DYNAMIC_CLASS(CCalculationsDialogBase);
    wxDECLARE_EVENT_TABLE();
};
