#pragma once
// The "Marks Dialog" behind View > Marks: one table of the marks of every
// block (edit text, channel and visibility, delete, sort, export, print, go
// to one or two marks) and the table of preset mark texts that the function
// keys place. The dialog works on copies: the caller hands the rows and the
// presets back to the document only after OK (Go To Mark ends with OK too).
#include "channels/Mark.h"

#include <wx/arrstr.h>
#include <wx/datetime.h>
#include <wx/dialog.h>

#include <cstdint>
#include <map>
#include <vector>

class CMarksTable;
class wxComboBox;
class wxGrid;
class wxGridEvent;
class wxNotebook;
class wxSizeEvent;
class wxTextCtrl;

class CMarksDialog : public wxDialog
{
public:
    static constexpr int ID_DIALOG = 10000;
    static constexpr int ID_NOTEBOOK = 10001;
    static constexpr int ID_MARKS_PAGE = 10002;
    static constexpr int ID_MARKS_SHEET = 10003;
    static constexpr int ID_DELETE = 10004;
    static constexpr int ID_GO_TO_MARK = 10005;
    static constexpr int ID_EXPORT = 10006;
    static constexpr int ID_SHOW_ALL = 10007;
    static constexpr int ID_HIDE_ALL = 10008;
    static constexpr int ID_PRESET_PAGE = 10009;
    static constexpr int ID_PRESET_TEXT = 10010;
    static constexpr int ID_PRESET_CHANNEL = 10011;
    static constexpr int ID_ADD_PRESET = 10012;
    static constexpr int ID_DELETE_PRESET = 10013;
    static constexpr int ID_PRESET_SHEET = 10014;
    static constexpr int ID_PRINT_PRESETS = 10015;
    static constexpr int ID_PRINT_MARKS = 10016;
    static constexpr int ID_TIME_OF_DAY = 10017;
    static constexpr int ID_TIME_OF_FILE = 10018;

    // Columns of the marks table.
    enum
    {
        COL_TIME = 0,
        COL_FILE_TIME = 1,
        COL_MARK = 2,
        COL_CHANNEL = 3,
        COL_SHOW = 4,
        COL_NUMBER = 5,
        COL_LENGTH = 6,
        COL_VALUE = 7,
        COL_COUNT = 8
    };

    CMarksDialog();
    // The size is multiplied by the user-interface scale factor.
    CMarksDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
                 long style);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
                long style);
    ~CMarksDialog() override;

    void CreateControls();
    // Fills both pages, once before the dialog is shown. `title` heads the
    // printed page (the data file's path).
    void FillMarksTable(const std::vector<MarkTimeEntry>& marks, const std::map<int, wxString>& channels,
                        const wxDateTime& fileStart, const wxArrayString& presets, const wxString& title);
    // After OK: the rows (deleted ones without their date-time) and the preset
    // texts as the dialog leaves them, the rows in time order.
    void UpdateDocumentMarks(std::vector<MarkTimeEntry>& marks, wxArrayString& presets);
    // Rewrites the marks table from the rows, and the preset table from the list.
    void RefreshMarkRows();
    void FillPresetTable();
    // Whether anything was edited, deleted, hidden, shown or added.
    bool HasChanges() const { return m_changed; }

    // The rows listed, in table order (deleted rows included), and the rows set aside.
    const std::vector<MarkTimeEntry>& GetListedRows() const { return m_listed_rows; }
    const std::vector<MarkTimeEntry>& GetOtherRows() const { return m_other_rows; }
    const wxArrayString& GetPresets() const { return m_presets; }
    wxGrid* GetMarksSheet() const { return m_marks_sheet; }
    wxGrid* GetPresetSheet() const { return m_preset_sheet; }
    wxNotebook* GetNotebook() const { return m_notebook; }
    const std::vector<wxString>& GetChannelLabels() const { return m_channel_labels; }

    // Sorting as a click on a column label does (-1, the row labels, sorts nothing).
    void SortByColumn(int col);
    // The export file's path and value separator from the name chosen and the
    // file type chosen (0 tab-separated text, 1 comma-separated).
    static void ExportTarget(const wxString& chosen, int filterIndex, wxString& path, wxString& separator);
    // Writes the table's header and the rows (all, or the wholly selected ones)
    // to the file, replacing it only when whole; false with the reason.
    bool WriteExportFile(const wxString& path, const wxString& separator, bool allRows, wxString& error) const;
    // The page Print prints: the table of the page shown, every text escaped.
    wxString BuildPrintPage() const;

    double m_goto_start = -1.0;
    double m_goto_end = -1.0;

private:
    void OnSize(wxSizeEvent& event);
    void OnSortColumn(wxGridEvent& event);
    void OnColumnMenu(wxGridEvent& event);
    void OnCellValueChanged(wxGridEvent& event);
    void OnDelete(wxCommandEvent& event);
    void OnGoToMark(wxCommandEvent& event);
    void OnExport(wxCommandEvent& event);
    void OnShowAll(wxCommandEvent& event);
    void OnHideAll(wxCommandEvent& event);
    void OnTimeOfDay(wxCommandEvent& event);
    void OnTimeOfFile(wxCommandEvent& event);
    void OnAddPreset(wxCommandEvent& event);
    void OnDeletePreset(wxCommandEvent& event);
    void OnPrint(wxCommandEvent& event);

    // The text of a cell of the marks table as the rows give it.
    wxString MarkCellText(int row, int col) const;
    wxString ChannelLabelOf(int32_t channel) const;
    // Whether each table row is selected as a whole row.
    static std::vector<char> WholeSelectedRows(const wxGrid& grid);
    // The label of preset row i: F1..F12, Alt0..Alt9, then "-".
    static wxString PresetRowLabel(int row);
    void SetupMarksColumns();
    // The width of the shown time column.
    int TimeColumnWidth() const;

    wxNotebook* m_notebook = nullptr;
    wxGrid* m_marks_sheet = nullptr;
    CMarksTable* m_marks_table = nullptr; // owned by the sheet
    wxGrid* m_preset_sheet = nullptr;
    wxTextCtrl* m_preset_text = nullptr;
    wxComboBox* m_preset_channel = nullptr;

    std::vector<wxString> m_channel_labels;
    std::vector<int32_t> m_channel_numbers;
    std::vector<MarkTimeEntry> m_listed_rows;
    std::vector<MarkTimeEntry> m_other_rows;
    // Table row -> position in m_listed_rows of the rows not deleted.
    std::vector<uint32_t> m_table_rows;
    int32_t m_sort_column = 0;
    bool m_sort_ascending = true;
    wxDateTime m_file_start_time;
    wxString m_title;
    wxArrayString m_presets;
    bool m_changed = false;

    wxDECLARE_DYNAMIC_CLASS(CMarksDialog);
    wxDECLARE_EVENT_TABLE();
};
