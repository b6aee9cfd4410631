#pragma once
// How a delimited text file is laid out before it is imported: where the data go,
// the sampling speed, the channel count, the first data row and column, the rows
// holding titles and units, the delimiters and the decimal point. While the user
// edits, the first lines of the file show as raw text and split into a grid; the
// titles and units can be edited in a small grid of their own. The dialog reads
// only the first lines of the file and never touches the document.
#include "data/TextImportParameters.h"
#include "shared/KymGrid.h"

#include <wx/dialog.h>
#include <wx/intl.h>

#include <cstdint>
#include <vector>

class wxCheckBox;
class wxChoice;
class wxSpinCtrl;
class wxSpinEvent;
class wxTextCtrl;

class CTextImportDlg : public wxDialog
{
    wxDECLARE_DYNAMIC_CLASS(CTextImportDlg);
    wxDECLARE_EVENT_TABLE();

public:
    static constexpr int ID_DIALOG = 10000;
    static constexpr int ID_SPEED = 10001;
    static constexpr int ID_LOAD_MODE = 10002;
    static constexpr int ID_CHANNELS = 10003;
    static constexpr int ID_START_ROW = 10004;
    static constexpr int ID_START_COLUMN = 10005;
    static constexpr int ID_TITLE_ROW = 10006;
    static constexpr int ID_UNITS_ROW = 10007;
    static constexpr int ID_TAB = 10008;
    static constexpr int ID_SPACE = 10009;
    static constexpr int ID_COLON = 10010;
    static constexpr int ID_SEMICOLON = 10011;
    static constexpr int ID_COMMA = 10012;
    static constexpr int ID_DECIMAL_COMMA = 10014;
    static constexpr int ID_PREVIEW = 10015;
    static constexpr int ID_RAW_TEXT = 10016;
    static constexpr int ID_PREVIEW_GRID = 10017;
    static constexpr int ID_TITLE_GRID = 10018;
    static constexpr int ID_DISCONTINUOUS = 10019;
    static constexpr int PREVIEW_ROWS = 10;

    CTextImportDlg() { Init(); }
    CTextImportDlg(wxWindow* parent, CTextImportParameters parameters, wxWindowID id = ID_DIALOG,
                   const wxString& caption = _("Text Import"), const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxSize(1000, 800),
                   long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMAXIMIZE_BOX | wxRESIZE_BORDER);
    bool Create(wxWindow* parent, wxWindowID id = ID_DIALOG, const wxString& caption = _("Text Import"),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(1000, 800),
                long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMAXIMIZE_BOX | wxRESIZE_BORDER);

    void SetParameters(CTextImportParameters parameters);
    void GetParameters(CTextImportParameters& parameters);
    // Takes the controls over into the members (speed, counts, delimiters, the
    // title grid's edits; titles and units follow the channel count).
    void ReadControls();
    // Reads the first lines of the file into the raw-text box and the preview grid,
    // then the titles and units from their rows.
    void UpdatePreview();
    bool IsRefreshPending() const { return m_refresh_pending; }

    // The fields of a line, at most `limit` of them: runs of blanks and tabs count as
    // one separator when the set holds only those; otherwise two adjacent
    // delimiters enclose an empty field.
    static std::vector<wxString> SplitFields(const wxString& line, const wxString& delimiters,
                                             size_t limit = SIZE_MAX);

    wxChoice* GetLoadModeChoice() const { return m_load_mode; }
    wxSpinCtrl* GetSpeedCtrl() const { return m_speed; }
    wxSpinCtrl* GetChannelsCtrl() const { return m_channels; }
    wxSpinCtrl* GetStartRowCtrl() const { return m_start_row_ctrl; }
    wxSpinCtrl* GetStartColumnCtrl() const { return m_start_column_ctrl; }
    wxSpinCtrl* GetTitleRowCtrl() const { return m_title_row_ctrl; }
    wxSpinCtrl* GetUnitsRowCtrl() const { return m_units_row_ctrl; }
    wxCheckBox* GetDelimiterBox(wxChar delimiter) const;
    wxCheckBox* GetDecimalCommaBox() const { return m_decimal_comma; }
    wxCheckBox* GetDiscontinuousBox() const { return m_discontinuous; }
    wxTextCtrl* GetRawText() const { return m_raw_text; }
    kymGrid* GetPreviewGrid() const { return m_preview_grid; }
    kymGrid* GetTitleGrid() const { return m_title_grid; }

private:
    void Init();
    void CreateControls();
    // Reads the title (row 0 of the title grid) or units (row 1) line of the file.
    void ReadNames(int row_ctrl_value, int grid_row, std::vector<wxString>& names);
    // The file's first lines, at most `count`, as the preview reads them; with
    // cut given, whether the reading stopped at its byte limit before them.
    std::vector<wxString> ReadLines(size_t count, bool* cut = nullptr) const;
    void ClearNamesForNoRow(int row_value, int grid_row, std::vector<wxString>& names);

    void OnOptionChanged(wxCommandEvent& event);
    void OnSpinChanged(wxSpinEvent& event);
    void OnTitleRowChanged(wxSpinEvent& event);
    void OnUnitsRowChanged(wxSpinEvent& event);
    void OnPreview(wxCommandEvent& event);
    void OnIdle(wxIdleEvent& event);

    wxString m_file_name;
    float m_speed_value = 100.0f;
    int m_channel_count = 1;
    int m_start_row = 1;
    int m_start_column = 1;
    int m_title_row = 0;
    int m_units_row = 0;
    wxString m_delimiters;
    wchar_t m_decimal_point = L'.';
    std::vector<wxString> m_titles;
    std::vector<wxString> m_units;
    int m_line_count = 0;
    bool m_refresh_pending = false;

    wxChoice* m_load_mode = nullptr;
    wxSpinCtrl* m_speed = nullptr;
    wxSpinCtrl* m_channels = nullptr;
    wxSpinCtrl* m_start_row_ctrl = nullptr;
    wxSpinCtrl* m_start_column_ctrl = nullptr;
    wxSpinCtrl* m_title_row_ctrl = nullptr;
    wxSpinCtrl* m_units_row_ctrl = nullptr;
    wxCheckBox* m_tab = nullptr;
    wxCheckBox* m_space = nullptr;
    wxCheckBox* m_semicolon = nullptr;
    wxCheckBox* m_comma = nullptr;
    wxCheckBox* m_colon = nullptr;
    wxCheckBox* m_decimal_comma = nullptr;
    wxCheckBox* m_discontinuous = nullptr;
    wxTextCtrl* m_raw_text = nullptr;
    kymGrid* m_preview_grid = nullptr;
    kymGrid* m_title_grid = nullptr;
};
