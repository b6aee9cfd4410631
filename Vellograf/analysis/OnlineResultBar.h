#pragma once
// What the thin result bars of the main recording window share: a menu button
// (Setup, AutoSize, Set Font Size), a label, a scroll bar and a one-row sheet
// with one column per chosen parameter of an online calculation record. The
// blood-pressure and metabolic bars differ in their setup, headers and export.
//
// GUI thread only. The record's result row is written by the acquisition worker:
// the bar reads the last row the worker published, whole.
#include <wx/panel.h>

#include <span>
#include <vector>

class CKymOnlineCalcData;
class CResultsSheet;
class CVgfDocument;
class kymBitmapButton;
class wxScrollBar;
class wxStaticText;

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

    // The document whose data module holds the calculation (null: none).
    void SetDocument(CVgfDocument* document) { m_document = document; }
    CVgfDocument* GetDocument() const { return m_document; }

    wxStaticText* m_label = nullptr;
    wxScrollBar* m_scroll_bar = nullptr;
    CResultsSheet* m_sheet = nullptr;
    CKymOnlineCalcData* m_calc_data = nullptr;
    int m_column_count = 0;
    wxString m_value_format;
    int m_font_size = 10;
    bool m_fit_pending = true;
    bool m_resized = false;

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
    // row's first value (its result count) differs from `last`, which then takes it.
    bool ShowLatestRow(std::vector<double>& values, float& last);
    // "%.<n>f" with n the display settings' data precision, limited to 0..15.
    void TakeValueFormat();
    // The value row in m_font_size points, the sheet as high as the row needs.
    void ApplyFontSize();
    // Columns and rows fitted, spare width shared among the columns.
    void FitGrid();

    // The Setup command of the menu.
    virtual void OnSetup(wxCommandEvent& event) = 0;
    // Whether a size chosen with Set Font Size stays for later rebuilds.
    virtual bool KeepsChosenFontSize() const { return true; }

    CVgfDocument* m_document = nullptr;

private:
    void OnMenuButton(wxCommandEvent& event);
    void OnSetupCommand(wxCommandEvent& event) { OnSetup(event); }
    void OnAutoSize(wxCommandEvent& event);
    void OnSetFontSize(wxCommandEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnIdle(wxIdleEvent& event);

    ControlIds m_ids;
    kymBitmapButton* m_menu_button = nullptr;
};
