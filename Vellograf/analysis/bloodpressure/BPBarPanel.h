#pragma once
// A thin bar of the main recording window with the latest values of one online
// blood-pressure calculation: a menu button, a label, a scroll bar and a one-row
// sheet with one column per chosen parameter. Bar k shows the data module's online
// calculation record of type k + 2. While a recording runs the bar can copy each new
// result to the journal or append it to a text file.
//
// GUI thread only. The record's value vector is written by the acquisition worker:
// the bar reads the last row it published whole.
#include <wx/panel.h>

#include <functional>
#include <vector>

class CKymOnlineCalcData;
class CResultsSheet;
class CVgfDocument;
class kymBitmapButton;
class wxScrollBar;
class wxStaticText;

class CBPBarPanel : public wxPanel
{
public:
    enum
    {
        ID_MENU_BUTTON = 10000,
        ID_LABEL = 10001,
        ID_SCROLL_BAR = 10002,
        ID_SHEET = 10003,
        ID_SETUP = 13598,
        ID_AUTOSIZE = 13599,
        ID_SET_FONT_SIZE = 13600,
    };
    static constexpr int MAX_COLUMNS = 17;

    CBPBarPanel();
    CBPBarPanel(int index, wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);

    // The document whose data module holds the calculation (null: none).
    void SetDocument(CVgfDocument* document) { m_document = document; }

    void CreateControls();
    // Value format, then the grid rebuilt (refresh_only) or the setup shown.
    void OnCalculationSetup(bool refreshOnly);
    void UpdateFnGrid();
    // The current values into the sheet; a new result (parameter 0 changed) is
    // exported as the calculation's export mode says.
    void UpdateFnValues();

    void OnMenuButton(wxCommandEvent& event);
    void OnSetup(wxCommandEvent& event);
    void OnAutoSize(wxCommandEvent& event);
    void OnSetFontSize(wxCommandEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnIdle(wxIdleEvent& event);

    // Asks whether results may be appended to a file named by the settings (not by
    // the user in this session); tests answer it. Null: a Yes/No message box.
    using ConfirmExport = std::function<bool(wxWindow* parent, const wxString& path)>;
    static void SetExportConfirmation(ConfirmExport confirm);

    wxStaticText* m_label = nullptr;
    wxScrollBar* m_scroll_bar = nullptr;
    CResultsSheet* m_sheet = nullptr;
    CKymOnlineCalcData* m_calc_data = nullptr;
    int m_column_count = 0;
    float m_last_beat = 0.0f;
    wxString m_value_format;
    int m_font_size = 10;
    bool m_fit_pending = true;
    bool m_resized = false;
    int m_index = 0;

private:
    CKymOnlineCalcData* Record() const;
    void FitGrid();
    // The value row in m_font_size points, the sheet as high as the row needs.
    void ApplyFontSize();
    void ExportToFile(const std::vector<double>& values);
    bool MayWriteTo(const wxString& path);

    CVgfDocument* m_document = nullptr;
    kymBitmapButton* m_menu_button = nullptr;
    wxString m_confirmed_path;
    wxString m_refused_path;
    wxString m_failed_path;

    wxDECLARE_DYNAMIC_CLASS(CBPBarPanel);
    wxDECLARE_EVENT_TABLE();
};
