// The journal pane: its controls, the mode row and redirection file, the
// routing of value lines and pictures, the journal file and printing. The
// table's commands are in JournalPanelTable.cpp.
#include "journal/JournalPanel.h"
#include "shared/DialogParent.h"
#include "journal/FontToolBar.h"
#include "journal/InsertTableDialog.h"
#include "journal/MyRichTextCtrl.h"
#include "journal/JournalXmlCheck.h"
#include "journal/RichTextEnhancedDrawingHandler.h"
#include "wx/richtexthtml_kym.h"

#include "data/ExportParameters.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "foundation/CheckedFileOutputStream.h"
#include "foundation/Folders.h"
#include "foundation/SharedConstants.h"
#include "wx/richtextodt/richtextodt.h"

#include <wx/combobox.h>
#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/grid.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/numdlg.h>
#include <wx/richtext/richtextprint.h>
#include <wx/richtext/richtextstyles.h>
#include <wx/richtext/richtextxml.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <vector>

namespace
{
// Takes out what MovePicturesInto below put into `folder`.
void RemovePictures(std::vector<wxString>& moved, const wxString& folder, bool made)
{
    // Deletes just the files listed in `moved`, so pictures from an earlier save stay. The folder
    // goes only if this save made it, and Rmdir without flags removes it only when empty.
    for (const wxString& file : moved)
        wxRemoveFile(file);
    moved.clear();
    if (made)
        wxFileName::Rmdir(folder);
}

// The pictures of a page, written into `from`, moved into `to` (made when
// missing) under their names. False when one could not be moved: those moved
// are taken out again, and a folder made here goes too.
bool MovePicturesInto(const wxString& from, const wxString& to, std::vector<wxString>& moved, bool& made)
{
    // The caller passes `moved` empty: after a failure every file listed in it is deleted.
    made = false;
    wxArrayString files;
    // Without wxDIR_DIRS the search stays out of subfolders, so the files found share one folder
    // and their bare names cannot clash with each other.
    wxDir::GetAllFiles(from, &files, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
    // A page without pictures ends here, before the folder would be made, so no empty folder
    // appears beside it.
    if (files.empty())
        return true;
    if (!wxFileName::DirExists(to))
    {
        if (!wxFileName::Mkdir(to, wxS_DIR_DEFAULT))
            return false;
        made = true;
    }
    for (const wxString& file : files)
    {
        const wxString target = JoinPath(to, wxFileName(file).GetFullName());
        // Overwriting is off: a name already taken in `to` makes the rename fail instead of
        // replacing an older picture. `moved` therefore holds only files that this call put there,
        // and taking them out again cannot delete one from an earlier save.
        if (!wxRenameFile(file, target, false))
        {
            RemovePictures(moved, to, made);
            return false;
        }
        moved.push_back(target);
    }
    return true;
}

// The three modes of the combo, in its order.
const char* const MODE_TEXTS[] = {"Send Data to Journal", "Redirect Data to  File", "Send Data to File and Journal"};

// The real dialogs behind the panel's questions to the user. The panel reaches them through the
// m_ui pointer, so another IUi can answer in their place.
class CDialogJournalUi : public CJournalPanel::IUi
{
public:
    wxString ChooseTextFile(wxWindow* parent, const wxString& default_name, int& filter_index) override
    {
        wxFileDialog dialog(parent, _("Choose a file"), wxEmptyString, default_name,
                            TXT_FILE_FILTER + wxT("|") + CSV_FILE_FILTER, wxFD_SAVE | wxFD_OVERWRITE_PROMPT,
                            wxDefaultPosition, wxDefaultSize, wxT("filedlg"));
        // An empty string stands for Cancel; `filter_index` then keeps the caller's value.
        if (dialog.ShowModal() != wxID_OK)
            return {};
        filter_index = dialog.GetFilterIndex();
        return dialog.GetPath();
    }
    long AskNumberOfColumns(int current) override
    {
        // The answer lies between 1 and 1000, or is -1 when the user cancels, so the caller has to
        // test it before using it as a column count.
        return wxGetNumberFromUser(_("Set the number of columns in the Table"), _("Number of Columns") + wxT(" ="),
                                   _("Set Number of Columns Dialog"), current, 1, 1000, DialogParent());
    }
};

// Translates at call time, because the table holds the plain English texts. The index is not
// checked here: it has to be 0, 1 or 2.
wxString ModeText(int mode)
{
    return wxGetTranslation(MODE_TEXTS[mode]);
}
}   // namespace

wxIMPLEMENT_DYNAMIC_CLASS(CJournalPanel, wxPanel);

wxBEGIN_EVENT_TABLE(CJournalPanel, wxPanel)
    EVT_MENU(CJournalPanel::ID_SET_NUM_COLUMNS, CJournalPanel::OnSetNumColumns)
    EVT_COMBOBOX(CJournalPanel::ID_MODE_COMBO, CJournalPanel::OnModeChoice)
    EVT_GRID_CMD_CELL_RIGHT_CLICK(CJournalPanel::ID_TABLE, CJournalPanel::OnTableCellRightUp)
    EVT_MENU(CJournalPanel::ID_COPY_SELECTION, CJournalPanel::OnCopySelection)
    EVT_MENU(CJournalPanel::ID_DELETE_ROW, CJournalPanel::OnDeleteRow)
    EVT_MENU(CJournalPanel::ID_INSERT_ROW, CJournalPanel::OnInsertRow)
    EVT_MENU(CJournalPanel::ID_DELETE_SELECTED_ROWS, CJournalPanel::OnDeleteSelectedRows)
    EVT_MENU(CJournalPanel::ID_DELETE_SELECTED_COLUMNS, CJournalPanel::OnDeleteSelectedColumns)
    EVT_MENU(CJournalPanel::ID_EXPORT_TABLE, CJournalPanel::OnExportTable)
    EVT_MENU(CJournalPanel::ID_COPY_SELECTION_TO_EDITOR, CJournalPanel::OnCopySelectionToEditor)
    EVT_MENU(CJournalPanel::ID_INSERT_TABLE, CJournalPanel::OnInsertTable)
    EVT_GRID_CMD_LABEL_LEFT_CLICK(CJournalPanel::ID_TABLE, CJournalPanel::OnTableLabelLeftDown)
wxEND_EVENT_TABLE()

CJournalPanel::CJournalPanel()
{
    Init();
}

CJournalPanel::CJournalPanel(wxWindow* parent, wxWindowID id, CVgfDocument* document, const wxPoint& pos,
                             const wxSize& size, long style)
{
    Init();
    Create(parent, id, document, pos, size, style);
}

CJournalPanel::~CJournalPanel() = default;

void CJournalPanel::Init()
{
    // The same pair of flags that SetMode(0) gives, matching the first combo entry, which
    // CreateControls selects. The menu row starts at -1, which is no valid row index.
    m_send_to_table = true;
    m_send_to_file = false;
    m_menu_row = -1;
}

bool CJournalPanel::Create(wxWindow* parent, wxWindowID id, CVgfDocument* document, const wxPoint& pos,
                           const wxSize& size, long style)
{
    if (!wxPanel::Create(parent, id, pos, size, style, wxT("panel")))
        return false;
    // May be null: MarkDocumentModified and AddTextToTable test it before use.
    m_document = document;
    m_dialog_ui = std::make_unique<CDialogJournalUi>();
    // m_dialog_ui owns the object; m_ui only points to it.
    m_ui = m_dialog_ui.get();
    RegisterFileHandlers();
    CreateControls();
    Centre(wxBOTH);
    return true;
}

// The toolkit keeps one list of handlers for the whole program and owns what is added to it. Each
// kind is looked up first, so a second panel does not add duplicates. LoadJournalFile and
// SaveJournalFile find their formats in this list.
void CJournalPanel::RegisterFileHandlers()
{
    if (!wxRichTextBuffer::FindHandler(wxRICHTEXT_TYPE_XML))
        wxRichTextBuffer::AddHandler(new wxRichTextXMLHandler);
    if (!wxRichTextBuffer::FindHandler(wxRICHTEXT_TYPE_HTML))
        wxRichTextBuffer::AddHandler(new kymRichTextHTMLHandler(wxT("HTML"), wxT("html"), wxRICHTEXT_TYPE_HTML));
    if (!wxRichTextBuffer::FindHandler(wxT("odt"), wxRICHTEXT_TYPE_ANY))
        wxRichTextBuffer::AddHandler(new wxRichTextODTHandler(wxT("ODT"), wxT("odt"), 6));
}

// The sheet owns the definitions once they are added; the caller owns the sheet. Styles are found
// by name, so "Normal" has to keep its spelling here, in the SetBaseStyle calls and in
// CreateControls.
std::unique_ptr<wxRichTextStyleSheet> CJournalPanel::MakeJournalStyleSheet()
{
    auto sheet = std::make_unique<wxRichTextStyleSheet>();
    const wxFont roman(12, wxFONTFAMILY_ROMAN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);

    auto* normal = new wxRichTextParagraphStyleDefinition(wxT("Normal"));
    wxRichTextAttr normal_attr;
    normal_attr.SetFontFaceName(roman.GetFaceName());
    normal_attr.SetFontSize(12);
    normal_attr.SetLeftIndent(0, 0);
    normal->SetStyle(normal_attr);
    sheet->AddParagraphStyle(normal);

    // Indents in tenths of a millimetre: one centimetre.
    auto* indented = new wxRichTextParagraphStyleDefinition(wxT("Indented"));
    wxRichTextAttr indented_attr;
    indented_attr.SetLeftIndent(100, 0);
    indented->SetStyle(indented_attr);
    // The font face and size come from Normal through the base style, so only the indent is set
    // here.
    indented->SetBaseStyle(wxT("Normal"));
    sheet->AddParagraphStyle(indented);

    auto* first_line = new wxRichTextParagraphStyleDefinition(wxT("First Line Indented"));
    wxRichTextAttr first_line_attr;
    // The second number shifts the lines after the first, relative to the left indent: the first
    // line starts at 100 (1 cm), the following ones at 100 - 100 = 0.
    first_line_attr.SetLeftIndent(100, -100);
    first_line->SetStyle(first_line_attr);
    first_line->SetBaseStyle(wxT("Normal"));
    sheet->AddParagraphStyle(first_line);

    auto* bold = new wxRichTextCharacterStyleDefinition(wxT("Bold"));
    wxRichTextAttr bold_attr;
    bold_attr.SetFontWeight(wxFONTWEIGHT_BOLD);
    bold->SetStyle(bold_attr);
    sheet->AddCharacterStyle(bold);

    auto* italic = new wxRichTextCharacterStyleDefinition(wxT("Italic"));
    wxRichTextAttr italic_attr;
    italic_attr.SetFontStyle(wxFONTSTYLE_ITALIC);
    italic->SetStyle(italic_attr);
    sheet->AddCharacterStyle(italic);

    auto* red_bold = new wxRichTextCharacterStyleDefinition(wxT("Red Bold"));
    wxRichTextAttr red_bold_attr;
    red_bold_attr.SetFontWeight(wxFONTWEIGHT_BOLD);
    red_bold_attr.SetTextColour(*wxRED);
    red_bold->SetStyle(red_bold_attr);
    sheet->AddCharacterStyle(red_bold);
    return sheet;
}

wxRichTextAttr CJournalPanel::JournalTableStyle()
{
    wxRichTextAttr attr;
    wxTextBoxAttr& box = attr.GetTextBoxAttr();
    // Margin and padding both get 2 pixels on the four sides, which leaves 2 pixels outside the
    // border and 2 between border and text.
    for (wxTextAttrDimensions* sides : {&box.GetMargins(), &box.GetPadding()})
    {
        sides->GetLeft().SetValue(2, wxTEXT_ATTR_UNITS_PIXELS);
        sides->GetRight().SetValue(2, wxTEXT_ATTR_UNITS_PIXELS);
        sides->GetTop().SetValue(2, wxTEXT_ATTR_UNITS_PIXELS);
        sides->GetBottom().SetValue(2, wxTEXT_ATTR_UNITS_PIXELS);
    }
    box.GetBorder().SetColour(*wxBLACK);
    box.GetBorder().SetWidth(1, wxTEXT_ATTR_UNITS_PIXELS);
    box.GetBorder().SetStyle(wxTEXT_BOX_ATTR_BORDER_SOLID);
    return attr;
}

void CJournalPanel::CreateControls()
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(sizer);
    auto* mode_row = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(mode_row, 0, wxEXPAND | wxALL, 0);

    wxArrayString modes;
    // The position in the combo is the mode number that OnModeChoice hands to SetMode, so these
    // entries have to keep the order of MODE_TEXTS.
    for (int mode = 0; mode < 3; ++mode)
        modes.Add(ModeText(mode));
    m_mode_combo = new wxComboBox(this, ID_MODE_COMBO, modes[0], wxDefaultPosition, wxDefaultSize, modes,
                                  wxCB_READONLY, wxDefaultValidator, wxT("comboBox"));
    m_mode_combo->SetSelection(0);
    mode_row->Add(m_mode_combo, 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    // Read-only for the user: the path is put in by ChooseRedirectFile and emptied by
    // LoadJournalFile.
    m_redirect_file_text = new wxTextCtrl(this, ID_REDIRECT_FILE_TEXT, wxEmptyString, wxDefaultPosition,
                                          wxDefaultSize, wxTE_READONLY, wxDefaultValidator, wxT("text"));
    mode_row->Add(m_redirect_file_text, 1, wxALIGN_CENTER_VERTICAL | wxALL, 2);

    m_notebook = new wxNotebook(this, ID_NOTEBOOK, wxDefaultPosition, wxDefaultSize, 0, wxT("notebook"));

    auto* editor_page = new wxPanel(m_notebook, ID_EDITOR_PAGE, wxDefaultPosition, wxDefaultSize,
                                    wxSUNKEN_BORDER | wxTAB_TRAVERSAL, wxT("panel"));
    auto* editor_sizer = new wxBoxSizer(wxVERTICAL);
    editor_page->SetSizer(editor_sizer);
    // The formatting tool bar, when there is one, goes above the editor.
    m_journal_editor = new MyRichTextCtrl(editor_page, ID_EDITOR, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                          wxVSCROLL | wxHSCROLL | wxBORDER_NONE | wxWANTS_CHARS, wxDefaultValidator,
                                          wxT("text"));
    editor_sizer->Add(m_journal_editor, 1, wxEXPAND | wxALL, 5);
    // The mask covers every TOOL_ flag of wxFontToolBar: 0x00FF takes in cut to underline, and
    // 0xFC00 includes 0x0400, 0x0800 and 0x1000 for alignment, indent and font. The remaining high
    // bits match no flag.
    auto* tool_bar = new wxFontToolBar(editor_page, 0xFCFF, ID_TOOL_BAR, wxDefaultPosition, wxDefaultSize,
                                       wxTB_HORIZONTAL | wxTB_FLAT);
    tool_bar->AttachEditor(m_journal_editor, true);
    // The bar is created after the editor it is attached to, so it is inserted at position 0 to
    // stand above it.
    editor_sizer->Insert(0, tool_bar, 0, wxEXPAND);
    m_tool_bar = tool_bar;

    m_journal_editor->SetFont(wxFont(12, wxFONTFAMILY_ROMAN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false));
    m_style_sheet = MakeJournalStyleSheet();
    // The buffer keeps a plain pointer to the sheet, which m_style_sheet owns. The sheet has to be
    // set before BeginParagraphStyle, which looks "Normal" up in it.
    m_journal_editor->GetBuffer().SetStyleSheet(m_style_sheet.get());
    m_journal_editor->BeginParagraphStyle(wxT("Normal"));
    // A static setting: it turns floating layout off for every rich-text buffer in the program,
    // not just this one.
    wxRichTextBuffer::SetFloatingLayoutMode(false);
    // The whole buffer's style sets the tab stops, every 2 cm, and nothing else.
    wxRichTextAttr basic = m_journal_editor->GetBuffer().GetBasicStyle();
    basic.SetFlags(wxTEXT_ATTR_TABS);
    wxArrayInt tabs;
    // Stops are in tenths of a millimetre: 0, 200, 400 and so on up to 19 * 200 = 3800, which is
    // 38 cm.
    for (int stop = 0; stop < 20; ++stop)
        tabs.Add(stop * 200);
    basic.SetTabs(tabs);
    m_journal_editor->GetBuffer().SetBasicStyle(basic);
    m_journal_editor->SetupScrollbars();
    wxRichTextEnhancedDrawingHandler::Register();
    const wxEventTypeTag<wxRichTextEvent> changes[] = {wxEVT_RICHTEXT_CONTENT_INSERTED, wxEVT_RICHTEXT_CONTENT_DELETED,
                                                        wxEVT_RICHTEXT_STYLE_CHANGED,
                                                        wxEVT_RICHTEXT_PROPERTIES_CHANGED};
    // One handler serves the four kinds of change. It skips the event so that other handlers still
    // see it, and MarkDocumentModified drops the changes that loading a journal causes.
    for (const auto& type : changes)
        m_journal_editor->Bind(type, [this](wxRichTextEvent& event) {
            MarkDocumentModified();
            event.Skip();
        });
    if (wxMenu* menu = m_journal_editor->GetContextMenu())
    {
        // The command climbs from the editor to this panel, whose event table sends it to
        // OnInsertTable.
        menu->Append(ID_INSERT_TABLE, _("Insert Table"), wxEmptyString, wxITEM_NORMAL);
        m_journal_editor->SetContextMenu(menu);
    }

    auto* table_page = new wxPanel(m_notebook, ID_TABLE_PAGE, wxDefaultPosition, wxDefaultSize,
                                   wxSUNKEN_BORDER | wxTAB_TRAVERSAL, wxT("panel"));
    auto* table_sizer = new wxBoxSizer(wxVERTICAL);
    table_page->SetSizer(table_sizer);
    CreateTable(table_page);
    table_sizer->Add(m_table, 1, wxEXPAND | wxALL, 5);
    // The grid raises this event for edits made by the user, not for cells set from code;
    // AddTextToTable therefore marks the document itself.
    m_table->Bind(wxEVT_GRID_CELL_CHANGED, [this](wxGridEvent& event) {
        MarkDocumentModified();
        event.Skip();
    });

    // Table becomes page 0 and Editor page 1, whichever was built first. LoadJournalFile selects
    // the editor by that index, so the order of these two calls matters.
    m_notebook->AddPage(table_page, _("Table"), false);
    m_notebook->AddPage(editor_page, _("Editor"), false);
    sizer->Add(m_notebook, 1, wxEXPAND | wxALL, 5);
}

void CJournalPanel::MarkDocumentModified()
{
    // While m_loading is set, changes come from reading the journal and not from the user, so they
    // leave the document unmodified.
    if (m_document && !m_loading)
        m_document->GetDataModule().SetModifiedFlags(CDataModule::MODIFIED_DOCUMENT);
}

// ---- modes and the redirection file

void CJournalPanel::SetMode(int mode)
{
    // Mode 0 feeds the table, mode 1 the file, mode 2 both. Neither the combo nor the file path is
    // touched, so LoadJournalFile resets those separately.
    m_send_to_table = mode == 0 || mode == 2;
    m_send_to_file = mode == 1 || mode == 2;
}

void CJournalPanel::OnModeChoice(wxCommandEvent&)
{
    const int mode = m_mode_combo->GetSelection();
    // The combo gives -1 when nothing is selected; the current mode then stays.
    if (mode < 0 || mode > 2)
        return;
    SetMode(mode);
    // Picking a file mode asks for the file each time. If the user cancels, an earlier path stays
    // in use, and with no path AppendToRedirectFile does nothing.
    if (m_send_to_file)
        ChooseRedirectFile();
}

void CJournalPanel::ChooseRedirectFile()
{
    int filter = 0;
    const wxString path = m_ui->ChooseTextFile(this, _("Redirect Journal Data"), filter);
    if (path.empty())
        return;
    m_redirect_file = path;
    // ChangeValue sets the text without raising a text event, as SetValue would.
    m_redirect_file_text->ChangeValue(path);
    // A long path shows its file name.
    m_redirect_file_text->SetInsertionPointEnd();
    m_send_to_file = true;
    // The file begins with what the journal holds so far; value lines follow.
    AppendToRedirectFile(m_journal_editor->GetValue());
}

void CJournalPanel::AppendToRedirectFile(const wxString& text)
{
    // No file has been chosen, or LoadJournalFile has cleared the path: the text is dropped
    // without a message.
    if (m_redirect_file.empty())
        return;
    // The named buffer keeps the UTF-8 bytes alive while the string_view below points at them.
    // Mode "ab" adds them after what the file already holds, and an empty result means success.
    const wxScopedCharBuffer utf8 = text.utf8_str();
    const wxString failure =
        CCheckedFile::WriteWhole(m_redirect_file, std::string_view(utf8.data(), utf8.length()), "ab");
    if (!failure.empty())
        wxLogError(_("The journal data could not be written to %s.\n%s"), m_redirect_file, failure);
}

void CJournalPanel::AddTextToTable(const wxString& text)
{
    if (text.empty())
        return;
    // The separator comes from the document's settings, so without a document the table part is
    // skipped; the file part below still runs.
    if (m_send_to_table && m_document)
    {
        m_table->ClearSelection();
        const wxChar separator =
            journal_text::SeparatorForChoice(m_document->GetDataModule().GetDisplaySettings().m_data_separator);
        const journal_text::Block block = journal_text::TextToCells(text, separator);
        if (!block.empty())
        {
            // Read before the rows are added, so it is the index of the first new one. With 10
            // rows and a block of 3, first is 10, the block fills rows 10 to 12, and row 12 is
            // scrolled into view.
            const int first = m_table->GetNumberRows();
            m_table->AppendRows(static_cast<int>(block.size()));
            PasteBlock(block, first, 0, true);
            m_table->MakeCellVisible(m_table->GetNumberRows() - 1, 0);
            MarkDocumentModified();
        }
    }
    // The file gets the text as it came, not split into cells, even when the table part found no
    // cells in it.
    if (m_send_to_file)
        AppendToRedirectFile(text);
}

// ---- the editor

void CJournalPanel::InsertObject(const wxImage& image)
{
    // An invalid image is ignored, so neither a picture nor a stray line end is added.
    if (!image.IsOk())
        return;
    // The line end goes after the picture, not into a table cell the caret is in.
    m_journal_editor->SetFocusObject(&m_journal_editor->GetBuffer(), false);
    // Laid out and painted once below: the editor's own repaint of the line end
    // would measure from the caret's old place, which may lie far outside the
    // window (a rectangle of negative height the drawing library refuses).
    m_journal_editor->Freeze();
    // The picture goes straight into the buffer with undo suppressed. The line end after it lies
    // outside that pair, so the two calls have to close around AddImage alone.
    m_journal_editor->BeginSuppressUndo();
    m_journal_editor->GetBuffer().AddImage(image);
    m_journal_editor->EndSuppressUndo();
    m_journal_editor->AppendText(wxT("\n"));
    m_journal_editor->Thaw();
    // Layout comes first because it gives the content its new height, from which the scroll bars
    // take their range.
    m_journal_editor->LayoutContent();
    m_journal_editor->SetupScrollbars();
    m_journal_editor->Refresh();
}

void CJournalPanel::OnInsertTable(wxCommandEvent&)
{
    InsertTableDialog dialog(this, ID_INSERT_TABLE_DIALOG, _("Insert Table") + wxT(" ") + _("Dialog"),
                             wxDefaultPosition, wxSize(400, 300),
                             wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
    if (dialog.ShowModal() != wxID_OK)
        return;
    const int columns = dialog.m_columnsCtrl->GetValue();
    const int rows = dialog.m_rowsCtrl->GetValue();
    if (rows <= 0 || columns <= 0)
        return;
    // A null result means no table was made, and the caret stays where it was. Otherwise the first
    // cell gets the focus, and position 0 then counts within that cell, so typing starts there.
    if (wxRichTextTable* table = WriteJournalTable(rows, columns))
    {
        m_journal_editor->SetFocusObject(table->GetCell(0, 0));
        m_journal_editor->SetInsertionPoint(0);
    }
}

wxRichTextTable* CJournalPanel::WriteJournalTable(int rows, int columns)
{
    const wxRichTextAttr style = JournalTableStyle();
    // The line ends before and after give the table a paragraph of its own and leave a line below
    // it where the text can go on.
    m_journal_editor->Newline();
    // The style is passed twice, once for the table and once for its cells. The buffer owns the
    // returned table, so the caller must not delete it.
    wxRichTextTable* table = m_journal_editor->WriteTable(rows, columns, style, style);
    // The control gives a new table its own margins and no border; the
    // journal's style goes over them.
    if (table)
        m_journal_editor->SetStyle(table, style);
    m_journal_editor->Newline();
    return table;
}

bool CJournalPanel::NavigateEditor(int key_code, int flags)
{
    return m_journal_editor->Navigate(key_code, flags);
}

void CJournalPanel::ForwardMenuEvent(int focus_id, wxCommandEvent& event)
{
    // The command is passed on only when the editor had the focus; with another control's id
    // nothing is posted.
    if (focus_id != ID_EDITOR)
        return;
    // The tool bar's handlers edit the editor; without one the editor takes the
    // command itself.
    wxEvtHandler* target = m_tool_bar ? m_tool_bar->GetEventHandler() : m_journal_editor->GetEventHandler();
    // The copy lets the event object be changed without touching the caller's event. wxPostEvent
    // queues it, so it is handled after this method has returned.
    wxCommandEvent copy(event);
    // The cast gives both branches the common type wxWindow*, which the conditional needs.
    copy.SetEventObject(m_tool_bar ? static_cast<wxWindow*>(m_tool_bar) : m_journal_editor);
    wxPostEvent(target, copy);
}

void CJournalPanel::ForwardUpdateUIEvent(wxUpdateUIEvent& event)
{
    wxEvtHandler* target = m_tool_bar ? m_tool_bar->GetEventHandler() : m_journal_editor->GetEventHandler();
    wxUpdateUIEvent copy(event);
    wxPostEvent(target, copy);
}

// ---- the journal file

bool CJournalPanel::JournalFileReadable(const wxString& path, wxString& refused)
{
    // Only XML is checked before loading; any other extension passes here, and LoadFile decides
    // whether it can be read.
    if (wxFileName(path).GetExt().Lower() != wxT("xml"))
        return true;
    std::string bytes;
    wxFFile file(path, wxT("rb"));
    // Returns false with `refused` untouched, so LoadJournalFile clears the editor without a
    // warning.
    if (!file.IsOpened())
        return false;
    const wxFileOffset length = file.Length();
    if (length > 0)
    {
        bytes.resize(static_cast<size_t>(length));
        // Cut to the count really read, so a short read does not leave zero bytes at the end for
        // the XML check to trip over.
        bytes.resize(file.Read(bytes.data(), bytes.size()));
    }
    // An empty file is an empty journal, not a damaged one.
    return bytes.empty() || journal_xml::CheckJournalXml(bytes, refused);
}

void CJournalPanel::LoadJournalFile(const wxString& path)
{
    SetMode(0);
    // Value lines for the newly loaded journal must not go on into the file chosen for the one
    // before.
    m_redirect_file.clear();
    // With the caret in a table cell the control would clear that cell only.
    m_journal_editor->SetFocusObject(&m_journal_editor->GetBuffer(), false);
    // Clearing, loading and appending below raise the editor's change events, which would
    // otherwise mark the document modified. The flag is dropped on the last line, so a return
    // added in between would have to drop it too.
    m_loading = true;
    if (path.empty())
    {
        m_journal_editor->Clear();
        m_journal_editor->AppendText(wxT(" \n"));
    }
    else
    {
        wxString refused;
        {
            // The tests run in order and stop at the first failure: the file exists, its XML
            // passes, it loads. A refused file thus never reaches LoadFile. The quiet scope ends
            // before the warning below, which would otherwise be swallowed as well.
            wxLogNull quiet;
            if (!wxFileName::FileExists(path) || !JournalFileReadable(path, refused) ||
                !m_journal_editor->LoadFile(path, wxRICHTEXT_TYPE_ANY))
                m_journal_editor->Clear();
        }
        // Filled only by the XML check, so a missing file gives an empty journal without a
        // warning.
        if (!refused.empty())
            wxLogWarning(_("The journal %s was not read: %s."), path, refused);
        // The loaded file brings its own style sheet, if any; the journal's styles stay.
        m_journal_editor->GetBuffer().SetStyleSheet(m_style_sheet.get());
        if (m_journal_editor->GetNumberOfLines() == 0)
            m_journal_editor->AppendText(wxT(" \n"));
        // A journal of three lines or more brings the Editor page to the front; a shorter one
        // leaves the current page showing.
        if (m_journal_editor->GetNumberOfLines() > 2)
            m_notebook->SetSelection(1);
    }
    m_journal_editor->SetupScrollbars();
    // Selecting from code raises no combo event, so OnModeChoice does not run and no file dialog
    // opens.
    m_mode_combo->SetSelection(0);
    m_redirect_file_text->Clear();
    m_loading = false;
}

int CJournalPanel::SaveJournalFile(const wxString& path)
{
    wxBusyCursor busy;
    if (path.empty())
        return SAVE_NOT_WRITTEN;
    const wxString ext = wxFileName(path).GetExt().Lower();
    wxRichTextFileType type = wxRICHTEXT_TYPE_ANY;
    // A part of the extension is enough: "xhtml" counts as a page because it contains "html". An
    // extension such as "odt" matches neither test and is looked up among the registered handlers
    // by its own name.
    if (ext.Contains(wxT("html")))
        type = wxRICHTEXT_TYPE_HTML;
    else if (ext.Contains(wxT("xml")))
        type = wxRICHTEXT_TYPE_XML;
    wxRichTextFileHandler* handler = type == wxRICHTEXT_TYPE_ANY
                                         ? wxRichTextBuffer::FindHandler(ext, wxRICHTEXT_TYPE_ANY)
                                         : wxRichTextBuffer::FindHandler(type);
    if (!handler)
    {
        wxLogError(_("The journal was not saved: Vellograf cannot write \"%s\" files yet."), ext);
        return SAVE_NOT_WRITTEN;
    }
    // A page gets a writer of its own that puts its pictures beside it, in a
    // folder named after the page; saving the page again adds to that folder.
    // They are written into a hidden folder first and moved in only when the
    // page is whole: a failed save leaves nothing behind.
    kymRichTextHTMLHandler page_writer(wxT("HTML"), wxT("html"), wxRICHTEXT_TYPE_HTML);
    wxString pictures, staged;
    if (type == wxRICHTEXT_TYPE_HTML)
    {
        // For /data/Notes.html and process 4711 the pictures belong in /data/Notes_files and are
        // staged in /data/.Notes_files.4711.part. The "_files" ending is translatable, so the
        // folder name can differ with the language.
        wxFileName page(path);
        page.MakeAbsolute();
        pictures = page.GetPathWithSep() + page.GetName() + _("_files");
        staged = page.GetPathWithSep() + wxString::Format(wxT(".%s.%lu.part"), page.GetName() + _("_files"),
                                                          wxGetProcessId());
        // A folder left by an earlier save in a process with the same number would make Mkdir
        // fail.
        DeleteDirectoryTree(staged);
        bool ready = false;
        {
            wxLogNull quiet; // said below, with the folder the user knows
            // A plain file that already has the folder's name stops the save here, before anything
            // is written. The picture folder itself is made later, by MovePicturesInto, and only
            // if there are pictures.
            ready = !(wxFileName::Exists(pictures) && !wxFileName::DirExists(pictures)) &&
                    wxFileName::Mkdir(staged, wxS_DIR_DEFAULT);
        }
        if (!ready)
        {
            wxLogError(_("The journal was not saved: the picture folder %s could not be created."), pictures);
            return SAVE_NOT_WRITTEN;
        }
        page_writer.SetFlags(wxRICHTEXT_HANDLER_SAVE_IMAGES_TO_FILES);
        // Two folders: the one where the pictures end up, and the staging one where their files
        // are written for now.
        page_writer.SetImageFolder(pictures);
        page_writer.SetImageWriteFolder(staged);
        // The local writer replaces the registered handler for this save, so the shared one keeps
        // its own flags and folders. It is declared outside this block because the pointer is used
        // further down.
        handler = &page_writer;
    }
    // Written beside the target and put in its place only when complete: a
    // failed save leaves the old file as it was.
    CReplacedFile target(path);
    bool written = false;
    wxString failure;
    {
        // Toolkit messages are held back while writing. The reason is kept in `failure` and logged
        // once, after this scope has ended.
        wxLogNull quiet;
        if (auto* package = dynamic_cast<wxRichTextODTHandler*>(handler))
        {
            // A package of several files, written by its handler.
            written = package->SaveFile(&m_journal_editor->GetBuffer(), target.GetTemporaryPath());
            failure = package->GetWriteFailure();
        }
        else
        {
            // The toolkit's own file writer forgets a failed close: ours says it.
            CCheckedFileOutputStream out(target.GetTemporaryPath());
            written = out.IsOk() && handler->SaveFile(&m_journal_editor->GetBuffer(), out);
            // Close stands first so that it runs even when writing failed; the other way round, a
            // false `written` would skip it. A failed close also turns a good write into a
            // failure.
            written = out.Close() && written;
            failure = out.GetErrorText();
            if (failure.empty())
                failure = page_writer.GetImageFailure();
        }
    }
    // The pictures into their folder, then the page over the old one; a step
    // that fails takes back the ones before it.
    std::vector<wxString> moved;
    bool made = false;
    // Pictures go in before Commit, so a new page is not put in place without them. When a move
    // fails, MovePicturesInto has already cleaned up after itself.
    if (written && !staged.empty() && !MovePicturesInto(staged, pictures, moved, made))
    {
        written = false;
        failure = wxString::Format(_("The pictures could not be moved into %s."), pictures);
    }
    const bool committed = written && target.Commit();
    // Reached when the pictures are in but the page could not replace the old one. For other
    // formats `moved` is empty and `made` false, so nothing is removed.
    if (written && !committed)
        RemovePictures(moved, pictures, made);
    // The staging folder goes on success and on failure alike.
    if (!staged.empty())
        DeleteDirectoryTree(staged);
    if (!committed)
    {
        // The finished message is passed as an argument to "%s", so a percent sign in the path or
        // the reason is not read as a format code.
        wxLogError("%s", wxString::Format(_("The journal could not be saved to %s."), path) +
                             (failure.empty() ? wxString() : "\n" + target.Named(failure)));
        return SAVE_NOT_WRITTEN;
    }
    return SAVE_DONE;
}

void CJournalPanel::PrintJournal()
{
    // Made on first use and kept, so page settings held by the printing object last from one
    // preview to the next.
    if (!m_printing)
        m_printing = std::make_unique<wxRichTextPrinting>(_("Journal"), wxGetTopLevelParent(this));
    m_printing->PreviewBuffer(m_journal_editor->GetBuffer());
}
