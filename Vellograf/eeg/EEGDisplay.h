#pragma once
// The EEG display: the traces of one montage with their labels, times and mark
// labels on the left; on the right a head map and a table of four band values
// per trace, computed from the data between the cursors. The table goes to the
// clipboard, a CSV file or the journal; the montage's traces to a CSV file.
#include "eeg/EEGMontage.h"
#include "eeg/MontageBandPower.h"

#include <wx/bitmap.h>
#include <wx/panel.h>

#include <array>
#include <cstdint>
#include <vector>

class CVgfDocument;
class CEEGyAxisPanel;
class CKymEEGChart;
class CKymEEGHeadViewGC;
class wxBitmapButton;
class wxButton;
class wxChoice;
class wxGrid;
class wxIdleEvent;
class wxScrollBar;
class wxScrollEvent;
class wxSpinCtrlDouble;
class wxSpinDoubleEvent;
class wxSplitterWindow;
class wxStaticText;

class CEEGDisplay : public wxPanel
{
public:
    static constexpr int ID_MONTAGE_MENU = 10026;
    static constexpr int ID_MONTAGE_CHOICE = 10001;
    static constexpr int ID_VIEW_CHOICE = 10002;
    static constexpr int ID_EDIT = 10003;
    static constexpr int ID_YAXIS_PANEL = 10004;
    static constexpr int ID_APPLY_RANGE = 10005;
    static constexpr int ID_YRANGE = 10007;
    static constexpr int ID_FIRST_TIME_LABEL = 10008;
    static constexpr int ID_TABLE_PANE = 10014;
    static constexpr int ID_TABLE_MENU = 10015;
    static constexpr int ID_RECALCULATE = 10016;
    static constexpr int ID_HEAD_VIEW = 10017;
    static constexpr int ID_TABLE = 10018;
    static constexpr int ID_SPLITTER = 10019;
    static constexpr int ID_COPY_MONTAGE_GRAPH = 10020;
    static constexpr int ID_EXPORT_MONTAGE = 10021;
    static constexpr int ID_COPY_HEAD_GRAPH = 10022;
    static constexpr int ID_SET_BASELINE = 10023;
    static constexpr int ID_CLEAR_BASELINE = 10024;
    static constexpr int ID_NORMALIZE = 10025;
    static constexpr int ID_POWER_SCALE = 10027;
    static constexpr int ID_VALUE_LABEL = 10028;
    static constexpr int ID_SETTINGS = 10029;
    static constexpr int ID_AUTO_FIND = 10030;
    static constexpr int ID_MONTAGE_PANE = 10031;
    static constexpr int ID_COPY_TABLE = 13602;
    static constexpr int ID_COPY_TO_JOURNAL = 13603;
    static constexpr int ID_EXPORT_TABLE = 13610;
    static constexpr int ID_MARK_STRIP = 13850;
    static constexpr int ID_SCROLL_BAR = 13873;
    static constexpr int ID_FIRST_MARK_LABEL = 13876;
    static constexpr int ID_CHART = 13972;
    static constexpr int ID_BINDING_NOTE = 10032;
    static constexpr int ID_VALUES_NOTE = 10033;
    static constexpr size_t MAX_MARK_LABELS = 64;
    // Width of the trace-label column left of the chart.
    static constexpr int YAXIS_WIDTH = 55;

    CEEGDisplay();
    CEEGDisplay(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0);
    ~CEEGDisplay() override;
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0);

    // Takes the document: the chart's channel, the band limits and the montages.
    void UpdateFromDocument(CVgfDocument* document);
    // The montage list again from the data module, and the selected montage shown.
    void UpdateMontageList();
    // The panel's montages and selection go back to the data module.
    void SaveSettingsToDocument();
    // The cursors moved: the table is recalculated at the next idle time.
    void RefreshChart();
    // New data: labels, chart and scroll bar follow at the next idle time.
    void MarkForUpdate();
    void UpdateDisplay();
    void ApplyMontage();
    // The four values of every trace of the selected montage between the cursors.
    void CalculateBandValues();

    // The table as text: from row `firstRow` (-1 the column labels) to the last,
    // each row's label then its cells, every cell followed by the separator and
    // every row by a line feed.
    void GetSheetAsText(wxString& text, const wxString& separator, int firstRow) const;
    void FormatAutoFindHeader(wxString& text, wxChar separator) const;
    void FormatAutoFindLine(wxString& text, wxChar separator) const;

    // The montage pane's picture, and the head map's.
    wxBitmap GetMontageBitmap();
    wxBitmap GetHeadViewBitmap();

    // Writes the table (comma-separated) or the selected montage's traces to a
    // file; false, with the reason, when it could not be written.
    bool WriteTableFile(const wxString& path, wxString& error) const;
    bool WriteMontageFile(const wxString& path, wxString& error) const;

    const std::vector<CEEGMontage>& GetMontages() const { return m_montages; }
    int GetMontageIndex() const { return m_montage_index; }
    wxGrid* GetTable() const { return m_table; }
    wxChoice* GetMontageChoice() const { return m_montage_choice; }
    wxChoice* GetViewChoice() const { return m_view_choice; }
    wxSpinCtrlDouble* GetYRangeSpin() const { return m_yrange_spin; }
    wxSpinCtrlDouble* GetPowerSpin() const { return m_power_spin; }
    wxStaticText* GetValueLabel() const { return m_value_label; }
    CKymEEGChart* GetChart() const { return m_chart; }
    CKymEEGHeadViewGC* GetHeadView() const { return m_head_view; }
    wxWindow* GetMontagePane() const { return m_montage_pane; }
    wxStaticText* GetTimeLabel(int i) const { return m_time_labels[static_cast<size_t>(i)]; }
    const std::vector<wxStaticText*>& GetMarkLabels() const { return m_mark_labels; }
    const std::array<float, 4>& GetBandLow() const { return m_band_low; }
    const std::array<float, 4>& GetBandHigh() const { return m_band_high; }
    wxStaticText* GetBindingNote() const { return m_binding_note; }
    wxStaticText* GetValuesNote() const { return m_values_note; }
    bool IsUpdatePending() const { return m_update_pending; }
    bool IsRecalcPending() const { return m_recalc_pending; }

private:
    void Init();
    void CreateControls();
    // The document, taken from the application when the panel has none yet.
    CVgfDocument* Document();
    // The montage's bound display channels belong to the data module: after it
    // rebuilt them, the panel takes fresh copies before reading a sample.
    bool ChannelsAreCurrent();
    const CEEGMontage* SelectedMontage() const;
    CEEGMontage* SelectedMontage();
    void UpdateMarkLabels();
    void SetColumnLabels(const wxArrayString& labels);
    // The note naming the electrodes of the montage that no channel carries.
    void UpdateBindingNote(const CEEGMontage& montage);
    void SetValuesNote(const wxString& note);
    static wxString DescribeSegmentPlan(const CEEGSegmentPlan& plan, int32_t segment, float rate);
    void ClearRow(int row);
    // The head view's labels and the montage's values after a calculation.
    void ShowValuesOnHead(const wxArrayString& labels);
    void CalculateWindowValues(CEEGMontage& montage, int kind, float rate, int32_t start);
    // False when no trace got a value.
    bool CalculateBandPowers(CEEGMontage& montage, int kind, float rate, int32_t start, int32_t length);
    // Asks before a file is replaced; false when the user keeps it.
    bool ConfirmReplace(const wxString& path);
    void ReportWriteFailure(const wxString& error);
    wxString ChooseSaveFile(const wxString& defaultName);
    void CopyBitmapToClipboard(const wxBitmap& bitmap);

    void OnEEGCursorsChange(wxCommandEvent& event);
    void OnHeadDisplaySettings(wxCommandEvent& event);
    void OnCopyMontageGraph(wxCommandEvent& event);
    void OnExportMontage(wxCommandEvent& event);
    void OnCopyHeadGraph(wxCommandEvent& event);
    void OnCopyTable(wxCommandEvent& event);
    void OnCopySelectionToJournal(wxCommandEvent& event);
    void OnExportTable(wxCommandEvent& event);
    void OnTableMenu(wxCommandEvent& event);
    void OnMontageMenu(wxCommandEvent& event);
    void OnRecalculate(wxCommandEvent& event);
    void OnIdle(wxIdleEvent& event);
    void OnMontageSelected(wxCommandEvent& event);
    void OnChartViewSelected(wxCommandEvent& event);
    void OnYRangeChanged(wxSpinDoubleEvent& event);
    void OnApplyRange(wxCommandEvent& event);
    void OnEditMontages(wxCommandEvent& event);
    void OnScroll(wxScrollEvent& event);
    void OnAutoFind(wxCommandEvent& event);
    void OnSetBaseline(wxCommandEvent& event);
    void OnClearBaseline(wxCommandEvent& event);
    void OnNormalize(wxCommandEvent& event);

    wxSplitterWindow* m_splitter = nullptr;
    wxPanel* m_montage_pane = nullptr;
    wxPanel* m_table_pane = nullptr;
    wxBitmapButton* m_table_menu_button = nullptr;
    wxBitmapButton* m_recalc_button = nullptr;
    CKymEEGHeadViewGC* m_head_view = nullptr;
    wxGrid* m_table = nullptr;
    wxChoice* m_montage_choice = nullptr;
    wxChoice* m_view_choice = nullptr;
    CEEGyAxisPanel* m_yaxis_panel = nullptr;
    CKymEEGChart* m_chart = nullptr;
    wxSpinCtrlDouble* m_yrange_spin = nullptr;
    wxSpinCtrlDouble* m_power_spin = nullptr;
    wxStaticText* m_value_label = nullptr;
    wxStaticText* m_binding_note = nullptr;
    wxStaticText* m_values_note = nullptr;
    wxScrollBar* m_scroll_bar = nullptr;
    wxBitmapButton* m_settings_button = nullptr;
    wxPanel* m_mark_strip = nullptr;
    std::array<wxStaticText*, 5> m_time_labels{};
    std::vector<wxStaticText*> m_mark_labels;

    std::array<float, 4> m_band_low{100.0f, 200.0f, 300.0f, 400.0f};
    std::array<float, 4> m_band_high{200.0f, 300.0f, 400.0f, 500.0f};
    std::vector<CEEGMontage> m_montages;
    int m_montage_index = 0;
    bool m_update_pending = true;
    bool m_recalc_pending = false;
    // The data module's channel generation that the montages' pointers belong to.
    uint32_t m_channel_generation = 0;
    CVgfDocument* m_doc = nullptr;

    wxDECLARE_DYNAMIC_CLASS(CEEGDisplay);
    wxDECLARE_EVENT_TABLE();
};
