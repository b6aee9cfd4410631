#pragma once
// What the thin result bars of the main recording window share: a menu button
// (Setup, AutoSize, Set Font Size), a label, a scroll bar and a one-row sheet
// with one column per chosen parameter of an online calculation record. The
// blood-pressure and metabolic bars differ in their setup, headers and export.
//
// GUI thread only. The record's result row is written by the acquisition worker:
// the bar reads the last row the worker published, whole.
#include <wx/panel.h>

#include <functional>
#include <span>
#include <vector>

class CChannelUnitsSettings;
class CKymOnlineCalcData;
class CResultsSheet;
class CVgfDocument;
class kymBitmapButton;
class wxScrollBar;
class wxStaticText;

// The six entries of each bar's static event table: the bar's menu button, the
// three commands of its menu (Setup, AutoSize, Set Font Size), and the bar's
// own size and idle events.
#define VGF_RESULT_BAR_EVENTS(Class, menuButton)                                                                   \
    EVT_BUTTON(menuButton, Class::OnMenuButton)                                                                    \
    EVT_MENU(COnlineResultBar::ID_SETUP, Class::OnSetupCommand)                                                    \
    EVT_MENU(COnlineResultBar::ID_AUTOSIZE, Class::OnAutoSize)                                                     \
    EVT_MENU(COnlineResultBar::ID_SET_FONT_SIZE, Class::OnSetFontSize)                                             \
    EVT_SIZE(Class::OnSize)                                                                                        \
    EVT_IDLE(Class::OnIdle)

class COnlineResultBar : public wxPanel
{
public:
    enum
    {
        ID_SETUP = 13598,
        ID_AUTOSIZE = 13599,
        ID_SET_FONT_SIZE = 13600,
    };
    // Window ids of the bar's own controls.
    struct ControlIds
    {
        int menu_button;
        int label;
        int scroll_bar;
        int sheet;
    };

    // Asks whether results may be appended to a file the user did not choose in
    // this session (one named by a script, say); tests answer it. Null: a Yes/No
    // message box.
    using ConfirmExport = std::function<bool(wxWindow* parent, const wxString& path)>;
    static void SetExportConfirmation(ConfirmExport confirm);

    // The document whose data module holds the calculation (null: none).
    void SetDocument(CVgfDocument* document) { m_document = document; }
    CVgfDocument* GetDocument() const { return m_document; }
    // The sentence shown in place of the result row; empty while the row shows.
    wxString GetHint() const;

    wxStaticText* m_label = nullptr;
    wxScrollBar* m_scroll_bar = nullptr;
    CResultsSheet* m_sheet = nullptr;
    CKymOnlineCalcData* m_calc_data = nullptr;
    int m_column_count = 0;
    wxString m_value_format;
    int m_font_size = 10;
    bool m_fit_pending = true;
    bool m_resized = false;
    // The result number (the row's first value) last exported.
    double m_last_result = 0.0;
    // The row the cells show (by result number), empty before the first.
    std::vector<double> m_shown_values;

protected:
    explicit COnlineResultBar(ControlIds ids) : m_ids(ids) {}
    // The panel, its controls and its handlers.
    bool CreateBar(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                   const wxString& label);

    // The grid rebuilt from the record: one column per chosen parameter (at most
    // maxColumns), as wide as the record says, headed from `headers` by parameter
    // number; a number outside the headers or widths is shown as "?" at the
    // default width. The first columns are hidden as far as the scroll bar stands
    // when the columns do not fit.
    void BuildColumns(std::span<const wxString> headers, int maxColumns);
    // The record's latest row: the published one while acquiring.
    std::vector<double> ReadValues() const;
    // The chosen parameters of the row into the cells (an absent value: empty).
    void ShowValues(const std::vector<double>& values);
    // The latest row read and shown; true when the record's export is on and the
    // row's first value (its result number) differs from the one last exported,
    // which it then becomes. Compared as stored, so that a number single precision
    // cannot hold is new only once, and a number that is not a number once.
    bool ShowLatestRow(std::vector<double>& values);
    // The chosen results of the row appended to the record's export file: a line
    // of their names first while the record's header is still to be written,
    // then the values ("%g", C locale), each followed by ", ", lines ending in
    // CR LF. Only a full path that the user chose (or agreed to) is written; a
    // file that cannot be written is reported once, and the next result tries
    // again.
    void AppendToExportFile(const std::vector<double>& values, std::span<const wxString> names);
    // The latest row shown and a new result exported as the record says: to the
    // journal by `toJournal`, or to the export file with `names` as its header.
    void ShowAndExportLatestRow(std::span<const wxString> names, const std::function<void()>& toJournal);
    // A journal export that queues an event of `type` (id -1) to the bar: no
    // window handles it, so it reaches the application, which has the frame add
    // the calculation's results line.
    std::function<void()> QueueJournalEvent(wxEventType type);

    // The grid from the record, rebuilt.
    virtual void UpdateFnGrid() = 0;
    // UpdateFnGrid's work for the data module's record of `kind`, with the
    // entry and exit lines of the diagnostic log under the class name `who`;
    // the cells show the latest results, or `blank` until the first one.
    void RebuildFromRecord(int kind, std::span<const wxString> headers, int maxColumns, const wxString& who,
                           const wxString& blank = wxString());
    // The setup request: the value format taken; the grid rebuilt from the
    // record (updateOnly, or without a document) or after `edit` ended with OK;
    // then the grid fitted. Always true.
    bool RunSetup(bool updateOnly, const std::function<int()>& edit);
    // "%.<n>f" with n the display settings' data precision, limited to 0..15.
    void TakeValueFormat();
    // A sentence in place of the result row (why there is none); empty: the row again.
    void ShowHint(const wxString& hint);
    // While the record's calculation has published no row (its watch says so),
    // an empty row and, after a few seconds, why none came (beats or breaths in
    // `channel`): true. Once a row came, the hint goes: false.
    bool ShowMissingCyclesHint(const CChannelUnitsSettings* channel, bool breaths = false);
    // The value row in m_font_size points, the sheet as high as the row needs.
    void ApplyFontSize();
    // Columns and rows fitted, spare width shared among the columns.
    void FitGrid();

    // The Setup command of the menu.
    virtual void OnSetup(wxCommandEvent& event) = 0;
    // Whether a size chosen with Set Font Size stays for later rebuilds.
    virtual bool KeepsChosenFontSize() const { return true; }

    CVgfDocument* m_document = nullptr;

    // The handlers of every bar's event table (VGF_RESULT_BAR_EVENTS).
    void OnMenuButton(wxCommandEvent& event);
    void OnSetupCommand(wxCommandEvent& event) { OnSetup(event); }
    void OnAutoSize(wxCommandEvent& event);
    void OnSetFontSize(wxCommandEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnIdle(wxIdleEvent& event);

private:
    bool MayWriteTo(const wxString& path);

    ControlIds m_ids;
    kymBitmapButton* m_menu_button = nullptr;
    wxStaticText* m_hint = nullptr;
    wxString m_confirmed_path;
    wxString m_refused_path;
    wxString m_failed_path;
};
