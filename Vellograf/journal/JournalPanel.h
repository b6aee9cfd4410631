#pragma once
// The laboratory journal of the open document: a docked pane of the main frame
// with a table of values and a rich-text editor. Value lines sent by the
// analysis windows and the frame's commands land in the table, in a
// redirection file, or in both, by the mode chosen above the pages; pictures
// of charts land at the end of the editor. The frame gives the paths of
// "journal.xml" and "jrnl_table.txt" in the document's working folder for
// loading and saving.
#include "shared/JournalTableText.h"
#include "shared/FrameServices.h"

#include <wx/panel.h>
#include <wx/richtext/richtextbuffer.h>

#include <memory>

class CVgfDocument;
class MyRichTextCtrl;
class wxComboBox;
class wxGrid;
class wxGridEvent;
class wxMenu;
class wxNotebook;
class wxRichTextPrinting;
class wxRichTextStyleSheet;
class wxTextCtrl;

class CJournalPanel : public wxPanel, public IJournal
{
public:
    // Window and command ids of the journal.
    enum
    {
        ID_INSERT_TABLE_DIALOG = 10000,
        ID_TOOL_BAR = 11209,
        ID_EDITOR_PAGE = 11210,
        ID_NOTEBOOK = 11211,
        ID_TABLE_PAGE = 11212,
        ID_TABLE = 11213,
        ID_EDITOR = 11214,
        ID_COPY_SELECTION = 13602,
        ID_COPY_SELECTION_TO_EDITOR = 13603,
        ID_INSERT_TABLE = 13604,
        ID_INSERT_ROW = 13605,
        ID_DELETE_ROW = 13606,
        ID_DELETE_SELECTED_ROWS = 13607,
        ID_DELETE_SELECTED_COLUMNS = 13608,
        ID_EXPORT_TABLE = 13610,
        ID_SET_NUM_COLUMNS = 13611,
        ID_MODE_COMBO = 13812,
        ID_REDIRECT_FILE_TEXT = 13814,
    };
    // Results of the saves.
    static constexpr int SAVE_DONE = 0;
    static constexpr int SAVE_NOT_WRITTEN = 54;
    // The table's columns before a table file is loaded.
    static constexpr int INITIAL_COLUMNS = 52;

    // The questions the journal asks through the toolkit's dialogs; tests
    // answer them directly.
    class IUi
    {
    public:
        virtual ~IUi() = default;
        // The save dialog over the tab-separated and the comma-separated text
        // filters (in that order): the chosen path, empty when cancelled, and
        // the index of the filter picked.
        virtual wxString ChooseTextFile(wxWindow* parent, const wxString& default_name, int& filter_index) = 0;
        // "Set Number of Columns": the number confirmed, -1 when cancelled.
        virtual long AskNumberOfColumns(int current) = 0;
    };

    CJournalPanel();
    CJournalPanel(wxWindow* parent, wxWindowID id, CVgfDocument* document, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize, long style = 0);
    bool Create(wxWindow* parent, wxWindowID id, CVgfDocument* document, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0);
    ~CJournalPanel() override;

    // ---- what the frame asks of the journal
    void AddTextToTable(const wxString& text) override;
    void InsertObject(const wxImage& image) override;
    int GetNumberOfTableColumns() const override;
    bool SetNumberOfTableColumns(int columns) override;
    void LoadJournalFile(const wxString& path) override;
    // SAVE_DONE, or SAVE_NOT_WRITTEN (empty path, no writer for the
    // extension, or the file could not be written: said in the log). The
    // file is replaced only once the new one is complete.
    int SaveJournalFile(const wxString& path) override;
    void LoadJournalTable(const wxString& path) override;
    int SaveJournalTable(const wxString& path) override;
    void PrintJournal() override;
    void CopyTableToClipboard() override;
    void CutTableToClipboard() override;
    void ForwardMenuEvent(int focus_id, wxCommandEvent& event) override;
    void ForwardUpdateUIEvent(wxUpdateUIEvent& event);
    bool NavigateEditor(int key_code, int flags);

    // The table's contents as an HTML fragment, labels and values escaped.
    wxString GetTableHtml() const;

    void SetUi(IUi* ui) { m_ui = ui; }

    // ---- the parts, for the frame and tests
    wxNotebook* GetNotebook() const { return m_notebook; }
    wxGrid* GetTable() const { return m_table; }
    MyRichTextCtrl* GetEditor() const { return m_journal_editor; }
    wxComboBox* GetModeCombo() const { return m_mode_combo; }
    wxTextCtrl* GetRedirectFileText() const { return m_redirect_file_text; }
    bool IsSendingToTable() const { return m_send_to_table; }
    bool IsSendingToFile() const { return m_send_to_file; }
    const wxString& GetRedirectFile() const { return m_redirect_file; }
    int GetMenuRow() const { return m_menu_row; }
    // Every cell of the table, row by row.
    journal_text::Block GetTableCells() const;
    // The menus the table shows, as built for the clicked place (the caller
    // owns them): the label menu (m_menu_row set from the row) and the cell menu.
    std::unique_ptr<wxMenu> BuildLabelMenu(int row, int col);
    static std::unique_ptr<wxMenu> BuildCellMenu();

    // The handlers of the table's and the editor's menus.
    void OnSetNumColumns(wxCommandEvent& event);
    void OnModeChoice(wxCommandEvent& event);
    void OnCopySelection(wxCommandEvent& event);
    void OnCopySelectionToEditor(wxCommandEvent& event);
    void OnInsertRow(wxCommandEvent& event);
    void OnDeleteRow(wxCommandEvent& event);
    void OnDeleteSelectedRows(wxCommandEvent& event);
    void OnDeleteSelectedColumns(wxCommandEvent& event);
    void OnExportTable(wxCommandEvent& event);
    void OnInsertTable(wxCommandEvent& event);
    void OnTableCellRightUp(wxGridEvent& event);
    void OnTableLabelLeftDown(wxGridEvent& event);

    // The style given to tables the journal writes into its editor: 2-pixel
    // margins and padding, a black solid border of 1 pixel.
    static wxRichTextAttr JournalTableStyle();
    // The journal's paragraph styles "Normal", "Indented", "First Line Indented"
    // and character styles "Bold", "Italic", "Red Bold".
    static std::unique_ptr<wxRichTextStyleSheet> MakeJournalStyleSheet();
    // The rich-text file handlers of the journal (the rich-text XML one), added
    // once to the toolkit's list.
    static void RegisterFileHandlers();
    // False for a journal file the toolkit must not read (its rich-text XML
    // fails the check of journal/JournalXmlCheck.h), with the reason in
    // `refused`, or for one that cannot be read at all.
    static bool JournalFileReadable(const wxString& path, wxString& refused);

private:
    void Init();
    void CreateControls();
    void CreateTable(wxWindow* parent);
    void ResetTable(int columns);
    // The mode index 0, 1 or 2 of the combo.
    void SetMode(int mode);
    void ChooseRedirectFile();
    void AppendToRedirectFile(const wxString& text);
    // A bordered table of the journal's style between two paragraph breaks at
    // the caret; null when the control refused it.
    wxRichTextTable* WriteJournalTable(int rows, int columns);
    // The selection's bounding block (top, left, height, width); the cursor
    // cell when nothing is selected.
    wxRect SelectionBlock(bool cursor_when_empty) const;
    journal_text::Block CellsOf(const wxRect& block) const;
    void PasteBlock(const journal_text::Block& block, int row, int col, bool widen);
    bool PutOnClipboard(const wxString& text);
    void PopupAtMouse(wxMenu& menu);
    // The file replaced whole or left as it was; the failure's text, empty on success.
    wxString WriteTextFile(const wxString& path, const std::string& bytes);
    bool AskYesNo(const wxString& message, const wxString& caption);
    void DeleteSelected(bool rows);
    // A change of the journal is a change of the document: closing or
    // replacing it asks to save. Loading changes nothing.
    void MarkDocumentModified();

    wxNotebook* m_notebook = nullptr;
    wxGrid* m_table = nullptr;
    MyRichTextCtrl* m_journal_editor = nullptr;
    // The formatting tool bar above the editor, when there is one.
    wxWindow* m_tool_bar = nullptr;
    wxComboBox* m_mode_combo = nullptr;
    wxTextCtrl* m_redirect_file_text = nullptr;
    bool m_send_to_table = true;
    bool m_send_to_file = false;
    wxString m_redirect_file;
    CVgfDocument* m_document = nullptr;
    int m_menu_row = -1;
    bool m_loading = false;
    std::unique_ptr<wxRichTextStyleSheet> m_style_sheet;
    std::unique_ptr<wxRichTextPrinting> m_printing;
    std::unique_ptr<IUi> m_dialog_ui;
    IUi* m_ui = nullptr;

    wxDECLARE_DYNAMIC_CLASS(CJournalPanel);
    wxDECLARE_EVENT_TABLE();
};
