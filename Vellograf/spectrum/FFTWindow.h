#pragma once
// The spectrum window: the power spectrum of one displayed channel, computed
// from the samples between the display's two time cursors (while recording, from
// the newest whole segments of the live window). Upper pane: the channel's trace
// under a bar with the channel choice and its function values;
// lower pane: a tool row, one row of spectrum values, the power and frequency
// axes, the spectrum chart and a bin scroll bar.
//
// GUI thread only. Handlers only set the two pending flags; the idle handler does
// the work once per idle cycle.
#include "analysis/MeasurementLists.h"
#include "analysis/SpectrumValues.h"
#include "datamodule/FnColumnInfo.h"

#include <wx/panel.h>
#include <wx/timer.h>

#include <array>
#include <memory>

#include <vector>

class CDisplayChannel;
class CXYwinChart;
class CkymFFTChart;
class CSpectrumAxis;
class CVgfDocument;
class wxCheckBox;
class wxComboBox;
class kymGrid;
class wxGridEvent;
class wxGridSizeEvent;
class wxMenu;
class wxDC;
class wxScrollBar;
class wxScrollEvent;
class wxSplitterWindow;
class wxStaticText;
class wxBoxSizer;

class CFFTWindow : public wxPanel
{
public:
    // Control ids.
    enum
    {
        ID_SNAP = 17273,
        ID_FN_SCROLL = 17274,
        ID_FN_HEADER = 17275,
        ID_TIME_CHART = 17276,
        ID_FIRST_TIME_LABEL = 17277,   // five: 17277 to 17281
        ID_TIME_SCROLL = 17282,
        ID_SPECTRUM_PANE = 17283,
        ID_ZOOM_IN = 17285,
        ID_AUTOSCALE = 17286,
        ID_ZOOM_OUT = 17287,
        ID_HALF_SPAN = 17288,
        ID_ZOOM_CURSORS = 17289,
        ID_DOUBLE_SPAN = 17290,
        ID_RESET_CURSORS = 17291,
        ID_TITLE = 17292,
        ID_SHEET = 17293,
        ID_POWER_AXIS = 17294,
        ID_CHART = 17295,
        ID_BIN_SCROLL = 17296,
        ID_FREQ_AXIS = 17297,
        ID_RESOLUTION = 17298,
        ID_NORMALIZE = 17299,
        ID_COPY_GRAPH = 11107,
        ID_MENU_BUTTON = 17284,
        ID_ADD_TITLE_TO_JOURNAL = 11115,
        ID_ADD_DATA_TO_JOURNAL = 11116,
        // Column menu commands: delete the clicked function-header column or
        // spectrum column; put a spectrum parameter in the clicked column.
        ID_DELETE_FN = 20114,
        ID_FIRST_FN = CMeasurementLists::PARAMETER_BASES[0],
        ID_LAST_FN = CMeasurementLists::PARAMETER_BASES[4] - 1,
        ID_DELETE_FFT_FN = 21523,
        ID_FIRST_FFT_FN = CMeasurementLists::SPECTRUM_BASES[0],
        ID_LAST_FFT_FN = CMeasurementLists::SPECTRUM_BASES[2]
    };
    static constexpr int TIME_LABEL_COUNT = 5;
    // Result codes of Export.
    static constexpr int EXPORT_OK = 0;
    static constexpr int EXPORT_FAILED = 15;
    // Segment lengths in seconds of the resolution choices, in list order.
    static constexpr float RESOLUTION_SECONDS[6] = {0.1f, 1.0f, 10.0f, 100.0f, 1000.0f, 10000.0f};

    CFFTWindow(wxWindow* parent, wxWindowID id, CVgfDocument* doc, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);
    ~CFFTWindow() override;

    // ---- Entry points of the main frame ----
    void ActivateWindow();
    int Export(const wxString& path);
    // Why the last Export failed writing, in the system's words and naming the
    // file; empty when it did not fail so.
    const wxString& GetExportFailure() const { return m_export_failure; }
    void RedrawWindow(bool now);
    void ScrollDisplay(int tenths);
    wxBitmap GetWindowBitmap();

    // ---- Operations ----
    void UpdateChannels();
    // The channel's title and shown range, after they changed elsewhere (auto-scaling).
    void UpdateChannelTitles();
    bool CalculateSpectrum();
    void UpdateSpectrumValues();
    void RebuildSpectrumTable();
    void RebuildFunctionHeader();
    // The column menu of a click on column `col` of the spectrum sheet or of the
    // function-name header: "Delete" and a separator on a defined column, then
    // the parameter submenus. Sets the clicked column (-1 for the "Add Function"
    // column); null for a click outside any column.
    std::unique_ptr<wxMenu> BuildFFTColumnMenu(int col);
    std::unique_ptr<wxMenu> BuildFnColumnMenu(int col);
    // The window menu of the menu button and of a right click elsewhere.
    std::unique_ptr<wxMenu> BuildWindowMenu();
    wxBitmap GetSpectrumPaneBitmap();
    void ApplyZoom();
    void UpdateAxes();
    void RefreshAll();
    void SetResolution(int choice);
    void SetFFTChannel(int mapped) { m_fft_ch = mapped; }

    // ---- Writers (0, or 15 when nothing was written) ----
    int WriteColumns(const wxString& path, const wxString& separator);
    int WriteDADiSP(const wxString& path);
    int WriteMatlab(const wxString& path);
    wxString m_export_failure;

    // ---- Span and range operations (tool row, axes, scroll bar) ----
    void OnZoomIn(wxCommandEvent& event);
    void OnZoomOut(wxCommandEvent& event);
    void OnAutoScale(wxCommandEvent& event);
    void OnHalfDisplayTime(wxCommandEvent& event);
    void OnDoubleDisplayTime(wxCommandEvent& event);
    void OnZoomBetweenCursors(wxCommandEvent& event);
    void OnResetCursors(wxCommandEvent& event);
    void OnBinScroll(wxScrollEvent& event);
    void OnResolution(wxCommandEvent& event);
    void OnNormalize(wxCommandEvent& event);
    void OnSpectrumValuesChanged(wxCommandEvent& event);
    void OnTimeCursorsMoved(wxCommandEvent& event);
    void OnTimeCursorsDone(wxCommandEvent& event);
    void OnAddFn(wxCommandEvent& event);
    void OnChannelChoice(wxCommandEvent& event);
    void OnCopyGraph(wxCommandEvent& event);
    void OnIdle(wxIdleEvent& event);
    void OnFFTColumnClick(wxGridEvent& event);
    void OnFnColumnClick(wxGridEvent& event);
    void OnAddFFTFn(wxCommandEvent& event);
    void OnDeleteFFTFn(wxCommandEvent& event);
    void OnDeleteFn(wxCommandEvent& event);
    void OnFnColumnSize(wxGridSizeEvent& event);
    void OnFnGridColumnScroll(wxScrollEvent& event);
    void OnTimeScroll(wxScrollEvent& event);

    // ---- State for the frame and tests ----
    const std::vector<double>& GetSpectrum() const { return m_spectrum; }
    // Replaces the spectrum's contents (a spectrum computed elsewhere); drawn at
    // the next idle time.
    void SetSpectrumValues(const std::vector<double>& values)
    {
        m_spectrum = values;
        m_redraw_pending = true;
    }
    CkymFFTChart* GetChart() const { return m_chart; }
    kymGrid* GetSheet() const { return m_fft_sheet; }
    kymGrid* GetFunctionHeader() const { return m_fn_header; }
    wxScrollBar* GetFunctionScroll() const { return m_fn_scroll; }
    wxScrollBar* GetTimeScroll() const { return m_time_scroll; }
    wxStaticText* GetTimeLabel(int i) const { return m_time_labels[static_cast<size_t>(i)]; }
    int GetWindowSamples() const { return m_window_samples; }
    // Moves the selection's end (or, at the display's end, both ends) so that it
    // spans a whole number of segments: the nearest above 0, a remainder of exactly
    // half a segment rounding down, never past the display's last sample.
    static bool SnapToWholeSegments(int32_t& first, int32_t& second, int32_t segment, int32_t length);
    int GetClickedColumn() const { return m_clicked_col; }
    int GetFunctionFirstColumn() const { return m_fn_first_col; }
    wxScrollBar* GetBinScroll() const { return m_bin_scroll; }
    CSpectrumAxis* GetPowerAxis() const { return m_power_axis; }
    CSpectrumAxis* GetFrequencyAxis() const { return m_freq_axis; }
    wxStaticText* GetTitleText() const { return m_title; }
    // How the selection was cut into segments, as the tool row says it.
    wxStaticText* GetSegmentsText() const { return m_segments_text; }
    CDisplayChannel* GetChannel() const { return m_channel; }
    CXYwinChart* GetTimePanel() const { return m_time_panel; }
    float GetSegmentSeconds() const { return m_fft_seconds; }
    bool IsRefreshPending() const { return m_refresh_pending; }
    bool IsRedrawPending() const { return m_redraw_pending; }
    int GetRefreshCount() const { return m_refreshes; }
    // How often the live spectrum was computed while recording.
    int GetLiveUpdateCount() const { return m_live_updates; }
    // The span and range members (tests set and read them).
    float m_x_start = 0.0f;
    float m_x_end = 1.0f;
    float m_power_min = 0.0f;
    float m_power_max = 1.0f;

private:
    std::unique_ptr<wxMenu> BuildColumnMenu(int col, size_t defined, int deleteId, void (*parameters)(wxMenu&));
    void CreateControls();
    // F: the bin count as a real number (rate x segment seconds / 2).
    float BinCountF() const;
    float Rate() const;
    void OnLiveTimer(wxTimerEvent& event);
    // Keeps the spectrum pane tall enough for its chart when the window is short
    // (another pane docked beside it takes the frame's height).
    void FitSash();
    // The power range fitted to a new spectrum, as "A" does.
    void FitPowerRange();
    wxBitmap FreshBlankPicture(const wxSize& size);
    // The spectrum columns: the data module's list (saved with the settings), or
    // the window's own without a document.
    std::vector<FnColumnInfo>& FFTColumns();
    std::vector<FnColumnInfo>& FnColumns();
    static void SetColumns(kymGrid* sheet, const std::vector<FnColumnInfo>& columns);
    static void DrawSheet(wxDC& dc, kymGrid* sheet, const wxPoint& at);
    void BindColumnClicks(kymGrid* grid, void (CFFTWindow::*handler)(wxGridEvent&));

    CVgfDocument* m_doc = nullptr;
    wxSplitterWindow* m_splitter = nullptr;
    wxCheckBox* m_snap_check = nullptr;
    wxScrollBar* m_fn_scroll = nullptr;
    kymGrid* m_fn_header = nullptr;
    CXYwinChart* m_time_panel = nullptr;
    std::array<wxStaticText*, TIME_LABEL_COUNT> m_time_labels{};
    wxScrollBar* m_time_scroll = nullptr;
    wxPanel* m_spectrum_pane = nullptr;
    wxStaticText* m_title = nullptr;
    wxBoxSizer* m_tool_sizer = nullptr;
    kymGrid* m_fft_sheet = nullptr;
    CSpectrumAxis* m_power_axis = nullptr;
    CSpectrumAxis* m_freq_axis = nullptr;
    CkymFFTChart* m_chart = nullptr;
    wxComboBox* m_resolution = nullptr;
    wxScrollBar* m_bin_scroll = nullptr;
    wxCheckBox* m_normalize_check = nullptr;
    wxStaticText* m_segments_text = nullptr;
    wxTimer m_live_timer;

    int m_fft_ch = -1;
    bool m_refresh_pending = false;
    bool m_redraw_pending = false;
    bool m_cursors_moved = false;
    int m_window_samples = 0;
    int m_sash_chosen = 0;
    bool m_sash_dragged = false;
    std::vector<FnColumnInfo> m_own_fft_columns;
    std::vector<FnColumnInfo> m_own_fn_columns;
    int m_fn_first_col = 0;
    int m_clicked_col = -1;
    CDisplayChannel* m_channel = nullptr;
    float m_fft_seconds = 1.0f;
    std::vector<double> m_spectrum;
    int m_refreshes = 0;
    int m_live_updates = 0;
    bool m_was_live = false;
};
