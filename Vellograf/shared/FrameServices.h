#pragma once
class CVgfDocument;
class wxImage;
class wxString;
class wxWindow;
class wxCommandEvent;

// What the program's frame needs of the journal pane; the pane registers
// itself with the frame.
class IJournal
{
public:
    virtual ~IJournal() = default;
    // Splits the text at the display settings' separator into cells, one
    // table row per line, and appends the rows.
    virtual void AddTextToTable(const wxString& text) = 0;
    // Inserts the picture into the editor, followed by a new line.
    virtual void InsertObject(const wxImage& image) = 0;
    virtual int GetNumberOfTableColumns() const = 0;
    virtual bool SetNumberOfTableColumns(int columns) = 0;
    // The document's journal file and table file ("journal.xml",
    // "jrnl_table.txt" in its working folder), read after a document is
    // made, opened or imported and written before the data file is.
    // The saves give 0, or 54 when nothing was written.
    virtual void LoadJournalFile(const wxString& /*path*/) {}
    virtual void LoadJournalTable(const wxString& /*path*/) {}
    virtual int SaveJournalFile(const wxString& /*path*/) { return 54; }
    virtual int SaveJournalTable(const wxString& /*path*/) { return 54; }
    virtual void PrintJournal() {}
    virtual void CopyTableToClipboard() {}
    virtual void CutTableToClipboard() {}
    // An edit command while the journal's editor (id 11214) has the focus.
    virtual void ForwardMenuEvent(int /*focus_id*/, wxCommandEvent& /*event*/) {}
};

// The few services of the program's frame that the windows and dialogs under
// it call: so they need not know the frame, which sits floors above them.
class IFrameServices
{
public:
    // The frame among the window and its parents; null when none is.
    static IFrameServices* Of(wxWindow* window);

    // The frame's document (not owned; null: none).
    virtual CVgfDocument* GetDocument() const = 0;
    virtual void RedrawActiveWindow(bool now) = 0;
    // A delimited text to the journal table; false when there is no journal.
    virtual bool AddTextToJournal(const wxString& text) = 0;
    virtual int GetJournalTableColumns() = 0;
    virtual bool SetJournalTableColumns(int columns) = 0;
    // The open modeless analysis dialog of a kind (null when none is open),
    // and forgetting it when it goes.
    virtual wxWindow* GetAnalysisDialog(int kind) const = 0;
    virtual void ClearPanelPointer(int kind) = 0;

protected:
    ~IFrameServices() = default;
};

// The application object's document, for the windows that fall back on it;
// null when the running application is not the program (a test's own).
class IApplicationDocument
{
public:
    static CVgfDocument* Get();
    virtual CVgfDocument& GetDocument() = 0;

protected:
    ~IApplicationDocument() = default;
};
