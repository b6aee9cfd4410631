// The journal's commands of the frame: measurements copied into the journal
// table, the picture of the active window into its editor, showing the pane,
// and the editing and navigation keys that go either to the journal's editor
// or to the active window.
#include "frame/MainFrame.h"
#include "analysiswindow/AnalysisWindow.h"
#include "scope/ScopeWindow.h"

#include "channels/DisplayChannel.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "foundation/DiagnosticLog.h"
#include "foundation/ResultCodes.h"
#include "mainwin/MainChartPanel.h"
#include "shared/MainWinChView.h"
#include "mainwin/ProMainWindow.h"
#include "displays/VoltText.h"
#include "journal/JournalPanel.h"
#include "eeg/EEGDisplay.h"

#include <wx/aui/aui.h>
#include <wx/combobox.h>
#include <wx/intl.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/utils.h>

namespace
{
// Collects text and pictures from the document and the frame's windows and hands them to a journal
// panel that is built only when first needed. The entry commands ask the document or the meters
// for their text and pass it through AddTextToJournal to GetJournal, which makes the pane while
// m_journal_pending is set. Loading and storing use m_journal directly, so they do not cause the
// pane to be built. The editing and key handlers look at the focused window first, then either
// pass the command to the journal's editor or, for keys, act on the window named by
// m_current_window.
constexpr int JOURNAL_TABLE_ID = 11213;
constexpr int JOURNAL_EDITOR_ID = ID_JOURNAL_EDITOR;   // 11214
constexpr int JOURNAL_CMD_ADD_CHANNEL_DATA_TO_JOURNAL = 11108;
constexpr int JOURNAL_CMD_ADD_ALL_DATA_TO_JOURNAL = 11109;
constexpr int JOURNAL_CMD_ADD_TITLE_TO_JOURNAL = 11110;
constexpr int JOURNAL_CMD_ADD_METER_DATA_TO_JOURNAL = 11111;
constexpr int JOURNAL_CMD_ADD_METER_TITLES_TO_JOURNAL = 11112;
constexpr int JOURNAL_CMD_ADD_SPECTRUM_TITLE_TO_JOURNAL = 11115;
constexpr int JOURNAL_CMD_ADD_SPECTRUM_DATA_TO_JOURNAL = 11116;
constexpr int JOURNAL_CMD_ADD_IMAGE_TO_JOURNAL = 11117;
constexpr int JOURNAL_CMD_EEG_TABLE_TO_JOURNAL = 13603;
constexpr int JOURNAL_CMD_PRINT_JOURNAL = 11076;
constexpr int JOURNAL_CMD_ARROW_LEFT = 13481;
constexpr int JOURNAL_CMD_ARROW_RIGHT = 13482;
constexpr int JOURNAL_CMD_RETURN_KEY = 13483;
// Both ends of this range are bound, ten ids in all. OnChartShortcut subtracts the first one, so
// the ids must stay consecutive and in order.
constexpr int JOURNAL_CMD_CHART_SHORTCUT_FIRST = 13615;
constexpr int JOURNAL_CMD_CHART_SHORTCUT_LAST = 13624;
// The meter read-outs of the frame, one per meter entry position.
constexpr size_t JOURNAL_METER_LIMIT = 32;

// The meter rows' cells are split by the separator of the display settings'
// separator choice (tab for a choice outside the table).
wxChar JournalSeparatorChar(int choice)
{
    return journal_text::SeparatorForChoice(choice);
}

// Children of the journal's table (its grid window, its labels) carry ids
// below 11000: the table's own id stands for them.
int JournalFocusId(const wxWindow* focus)
{
    // The ids wxWidgets generates for wxID_ANY are negative, so they fall under this limit too. A
    // grid window with such an id inside the table 11213 yields 11213. Only one level is climbed:
    // a grandchild yields the id of its direct parent, and a window without a parent keeps its own
    // id.
    if (focus->GetId() < 11000 && focus->GetParent())
        return focus->GetParent()->GetId();
    return focus->GetId();
}

// The editor itself for its id (the focused window or, for a child, its parent).
wxWindow* JournalFocusWindow(wxWindow* focus)
{
    // The condition has to stay the same as in JournalFocusId, because callers test the id there
    // and then post to the window returned here.
    return focus->GetId() < 11000 && focus->GetParent() ? focus->GetParent() : focus;
}
}   // namespace

void CMainFrame::BindJournalCommands()
{
    Bind(wxEVT_MENU, &CMainFrame::OnAddAllDataToJournal, this, JOURNAL_CMD_ADD_ALL_DATA_TO_JOURNAL);
    Bind(wxEVT_MENU, &CMainFrame::OnAddTitleToJournal, this, JOURNAL_CMD_ADD_TITLE_TO_JOURNAL);
    Bind(wxEVT_MENU, &CMainFrame::OnAddChannelDataToJournal, this, JOURNAL_CMD_ADD_CHANNEL_DATA_TO_JOURNAL);
    Bind(wxEVT_MENU, &CMainFrame::OnAddImageToJournal, this, JOURNAL_CMD_ADD_IMAGE_TO_JOURNAL);
    Bind(wxEVT_MENU, &CMainFrame::OnAddMeterDataToJournal, this, JOURNAL_CMD_ADD_METER_DATA_TO_JOURNAL);
    Bind(wxEVT_MENU, &CMainFrame::OnAddMeterTitlesToJournal, this, JOURNAL_CMD_ADD_METER_TITLES_TO_JOURNAL);
    Bind(wxEVT_MENU, &CMainFrame::OnAddSpectrumTitleToJournal, this, JOURNAL_CMD_ADD_SPECTRUM_TITLE_TO_JOURNAL);
    Bind(wxEVT_MENU, &CMainFrame::OnAddSpectrumDataToJournal, this, JOURNAL_CMD_ADD_SPECTRUM_DATA_TO_JOURNAL);
    Bind(wxEVT_MENU, &CMainFrame::OnEEGTableToJournal, this, JOURNAL_CMD_EEG_TABLE_TO_JOURNAL);
    // The same id is bound for menu and button events, since a wxButton sends wxEVT_BUTTON and
    // would not reach a handler bound to wxEVT_MENU alone.
    Bind(wxEVT_MENU, &CMainFrame::OnToggleJournal, this, ID_TOGGLE_JOURNAL);
    Bind(wxEVT_BUTTON, &CMainFrame::OnToggleJournal, this, ID_TOGGLE_JOURNAL);
    Bind(wxEVT_MENU, &CMainFrame::OnPrintJournal, this, JOURNAL_CMD_PRINT_JOURNAL);
    for (int id : {ID_EDIT_UNDO, ID_EDIT_REDO, ID_EDIT_PASTE})
        Bind(wxEVT_MENU, &CMainFrame::OnJrnlEdit, this, id);
    // One id more than in the loop above: Cut is bound here for its enabled state, not for its
    // command.
    for (int id : {ID_EDIT_UNDO, ID_EDIT_REDO, ID_EDIT_PASTE, ID_EDIT_CUT})
        Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateJrnlEdit, this, id);
    Bind(wxEVT_MENU, &CMainFrame::OnArrowLeft, this, JOURNAL_CMD_ARROW_LEFT);
    Bind(wxEVT_MENU, &CMainFrame::OnArrowRight, this, JOURNAL_CMD_ARROW_RIGHT);
    Bind(wxEVT_MENU, &CMainFrame::OnReturnKey, this, JOURNAL_CMD_RETURN_KEY);
    Bind(wxEVT_MENU, &CMainFrame::OnChartShortcut, this, JOURNAL_CMD_CHART_SHORTCUT_FIRST, JOURNAL_CMD_CHART_SHORTCUT_LAST);
}

// ---- the journal's services

// Made at its first use, hidden until the View menu's Journal shows it, with
// the document's journal as its files hold it: until the pane is made, nothing
// but the files holds the journal.
void CMainFrame::CreateJournalPane()
{
    // Cleared before the panel is constructed, so a call of GetJournal made while the pane is
    // being built cannot start a second one.
    m_journal_pending = false;
    auto* journal = new CJournalPanel(this, ID_JOURNAL_PANEL, m_doc);
    m_aui_manager.AddPane(journal, wxAuiPaneInfo()
                                       .Name(wxT("Journal"))
                                       .Caption(_("Journal"))
                                       .Right()
                                       .BestSize(wxSize(480, 500))
                                       .MinSize(wxSize(200, 150))
                                       .Hide());
    // The order matters from here on. LoadDocumentJournal returns at once while m_journal is null,
    // so the pointer is set first. SetJournal comes after the load, so that texts still waiting in
    // m_journal_results are added once the stored table has been read.
    m_journal = journal;
    LoadDocumentJournal();
    SetJournal(journal);
    m_aui_manager.Update();
}

// May build the pane as a side effect. The result is null when nothing is pending and no journal
// has been set, so callers have to test it.
CMainFrame::IJournal* CMainFrame::GetJournal()
{
    if (m_journal_pending)
        CreateJournalPane();
    return m_journal;
}

// Setting a journal, even a null one, ends the pending state, and GetJournal will then no longer
// build a pane. With null the waiting text is kept for the next journal that is set.
void CMainFrame::SetJournal(IJournal* journal)
{
    m_journal_pending = false;
    m_journal = journal;
    if (m_journal && !m_journal_results.empty())
    {
        // The text is moved to a local and the member emptied before the table is touched, so the
        // same results cannot be added twice if the call leads back here.
        const wxString waiting = m_journal_results;
        m_journal_results.clear();
        m_journal->AddTextToTable(waiting);
    }
}

// Does nothing while the pane is unbuilt. Nothing is lost by that, as CreateJournalPane calls this
// again once the panel exists.
void CMainFrame::LoadDocumentJournal()
{
    if (!m_journal || !m_doc)
        return;
    const CDataModule& module = m_doc->GetDataModule();
    m_journal->LoadJournalFile(module.GetJournalFilePath());
    m_journal->LoadJournalTable(module.GetJournalTableFilePath());
}

// Without a built journal the files are left as they are, which is right because they then hold
// the only copy. Building the pane here just to write the same content back would be wasted work.
void CMainFrame::StoreDocumentJournal()
{
    if (!m_journal || !m_doc)
        return;
    const CDataModule& module = m_doc->GetDataModule();
    m_journal->SaveJournalFile(module.GetJournalFilePath());
    m_journal->SaveJournalTable(module.GetJournalTableFilePath());
}

int CMainFrame::SaveDocumentFile(const wxString& path, bool settingsOnly, bool withSequences)
{
    if (!m_doc)
        return vgf::ERR_GENERIC;
    // The journal is written on every save, also with settingsOnly set. The EEG display puts its
    // settings into the document next, and this must come before SaveFile or the file would be
    // written without them.
    StoreDocumentJournal();
    if (IsEEGDisplayShown())
        m_eeg_display->SaveSettingsToDocument();
    return m_doc->SaveFile(path, settingsOnly, withSequences);
}

void CMainFrame::OnPrintJournal(wxCommandEvent&)
{
    WriteDiagnosticLog(wxT("CMainFrame::OnPrintJournal enter: \n"));
    if (IJournal* journal = GetJournal())
        journal->PrintJournal();
    else
        ShowNotAvailable(_("The journal"));
}

// True means that the focus was in the journal and the command is dealt with; false leaves it to
// the caller. For the editor, true says only that the event was queued, not that a selection was
// copied.
bool CMainFrame::RouteClipboardToJournal(wxCommandEvent& event, bool cut)
{
    wxWindow* focus = wxWindow::FindFocus();
    if (!focus)
        return false;
    const int id = JournalFocusId(focus);
    if (id == JOURNAL_EDITOR_ID)
    {
        // The editor copies or cuts its own selection.
        wxCommandEvent copy(event);
        copy.SetEventObject(JournalFocusWindow(focus));
        // wxPostEvent queues a clone, so the local copy may go out of scope. The editor acts on it
        // after this handler has returned.
        wxPostEvent(JournalFocusWindow(focus)->GetEventHandler(), copy);
        return true;
    }
    if (id == JOURNAL_TABLE_ID)
    {
        if (m_journal)
        {
            if (cut)
                m_journal->CutTableToClipboard();
            else
                m_journal->CopyTableToClipboard();
        }
        return true;
    }
    return false;
}

// Fails only when there is no journal. The text is added to the table even while the pane is
// hidden, and the first call may build the pane.
bool CMainFrame::AddTextToJournal(const wxString& text)
{
    IJournal* journal = GetJournal();
    if (!journal)
        return false;
    journal->AddTextToTable(text);
    return true;
}

// Zero stands for no journal. Asking for the count can build the pane, as can setting it below.
int CMainFrame::GetJournalTableColumns()
{
    IJournal* journal = GetJournal();
    return journal ? journal->GetNumberOfTableColumns() : 0;
}

bool CMainFrame::SetJournalTableColumns(int columns)
{
    IJournal* journal = GetJournal();
    return journal && journal->SetNumberOfTableColumns(columns);
}

// The one road of every entry command: the built text reaches the table, or
// the user learns that there is no journal to take it.
void CMainFrame::AddEntryToJournal(const wxString& text)
{
    if (!AddTextToJournal(text))
        ShowNotAvailable(_("The journal"));
}

// ---- entry commands

void CMainFrame::OnAddAllDataToJournal(wxCommandEvent&)
{
    if (m_doc)
        AddEntryToJournal(m_doc->GetFnValuesText(m_current_window, false));
}

void CMainFrame::OnAddTitleToJournal(wxCommandEvent&)
{
    if (!m_doc)
        return;
    // Every window other than the main and the spectrum one falls back to the analysis titles, so
    // with ACTIVE_SCOPE the kind passed on is ACTIVE_ANALYSIS.
    const int kind = m_current_window == ACTIVE_MAIN ? ACTIVE_MAIN
                     : m_current_window == ACTIVE_FFT ? ACTIVE_FFT
                                                      : ACTIVE_ANALYSIS;
    AddEntryToJournal(m_doc->GetTitlesText(kind, false));
}

// The channel whose chart menu was opened last.
void CMainFrame::OnAddChannelDataToJournal(wxCommandEvent&)
{
    if (m_doc)
        AddEntryToJournal(m_doc->GetMenuChannelFnValuesText(m_current_window));
}

void CMainFrame::OnAddSpectrumTitleToJournal(wxCommandEvent&)
{
    if (m_doc)
        AddEntryToJournal(m_doc->GetTitlesText(ACTIVE_FFT, false));
}

void CMainFrame::OnAddSpectrumDataToJournal(wxCommandEvent&)
{
    if (!m_doc)
        return;
    wxString text;
    // Reads the values from the data module whichever window is active, unlike the commands that
    // pass m_current_window.
    m_doc->GetDataModule().GetSpectrumValuesLine(text);
    AddEntryToJournal(text);
}

void CMainFrame::OnAddImageToJournal(wxCommandEvent&)
{
    // Lasts until the handler returns, so the normal cursor comes back on the early return as
    // well.
    wxBusyCursor busy;
    IJournal* journal = GetJournal();
    if (!journal)
    {
        ShowNotAvailable(_("The journal"));
        return;
    }
    const wxBitmap picture = GetActiveWindowBitmap();
    // When no valid picture could be taken, the journal stays unchanged and no message appears.
    if (picture.IsOk())
        journal->InsertObject(picture.ConvertToImage());
}

// Builds three rows for the table: names, chart functions and units. Each cell is followed by a
// separator, the last one included. With a tab and one meter channel titled ECG, the first row is
// Time1, Time2, Time Diff and ECG, with a tab after each. Without a document there are no rows.
std::vector<wxString> CMainFrame::GetMeterTitleRows()
{
    if (!m_doc)
        return {};
    const CMainWinChView& view = m_doc->GetCurrentView();
    const wxString sep(JournalSeparatorChar(m_doc->GetDataModule().GetDisplaySettings().m_data_separator));
    std::vector<wxString> rows(3);
    rows[0] << _("Time1") << sep << _("Time2") << sep << _("Time Diff") << sep;
    // The three time columns have no chart function, and only the difference carries a unit, so
    // dashes fill the other cells and keep the columns in step across the rows.
    rows[1] << wxT("-") << sep << wxT("-") << sep << wxT("-") << sep;
    rows[2] << wxT("-") << sep << wxT("-") << sep << _("sec") << sep;
    const size_t count = std::min(view.m_meter_channels.size(), JOURNAL_METER_LIMIT);
    for (size_t k = 0; k < count; ++k)
    {
        const Dspl_Channel_info& entry = view.m_meter_channels[k];
        // Skipping the entry in all three rows at once keeps them equally long.
        if (entry.m_channel < 0 || entry.m_display_channel == nullptr)
            continue;
        rows[0] << entry.m_display_channel->GetTitle() << sep;
        rows[1] << CDisplayChannel::GetChartFunctionName(entry.m_meter_function) << sep;
        rows[2] << entry.m_display_channel->GetUnitsText() << sep;
    }
    return rows;
}

// One row with the two cursor times, their difference and then the meters' texts, each followed by
// the separator. Empty without a document.
wxString CMainFrame::GetMeterDataRow()
{
    if (!m_doc)
        return wxString();
    const CMainWinChView& view = m_doc->GetCurrentView();
    CDataModule& data = m_doc->GetDataModule();
    const wxString sep(JournalSeparatorChar(data.GetDisplaySettings().m_data_separator));
    wxString time1, time2, difference;
    data.GetCursorTimeTexts(time1, time2, difference);
    wxString row;
    row << time1 << sep << time2 << sep << difference << sep;
    const size_t count = std::min(view.m_meter_channels.size(), JOURNAL_METER_LIMIT);
    for (size_t k = 0; k < count; ++k)
    {
        if (view.m_meter_channels[k].m_display_channel == nullptr)
            continue;
        // The meter is picked by the entry's position, not by a count of the cells written. With
        // entries 0 and 2 in use and entry 1 empty, the texts come from m_meters[0] and
        // m_meters[2].
        row << m_meters[k]->m_text << sep;
    }
    return row;
}

void CMainFrame::OnAddMeterDataToJournal(wxCommandEvent&)
{
    if (m_doc)
        AddEntryToJournal(GetMeterDataRow());
}

void CMainFrame::OnAddMeterTitlesToJournal(wxCommandEvent&)
{
    if (!m_doc)
        return;
    for (const wxString& row : GetMeterTitleRows())
    {
        // Uses AddTextToJournal rather than AddEntryToJournal, so that a missing journal is
        // reported once and not for each row.
        if (!AddTextToJournal(row))
        {
            ShowNotAvailable(_("The journal"));
            return;
        }
    }
}

// ---- the pane

void CMainFrame::OnToggleJournal(wxCommandEvent&)
{
    // Has to come before GetPane: the pane is known to the manager by its name only after
    // GetJournal has built it. The reference is also taken after AddPane, which may move the
    // manager's stored pane entries. For an unknown name GetPane gives an entry whose IsOk is
    // false.
    IJournal* journal = GetJournal();
    wxAuiPaneInfo& pane = m_aui_manager.GetPane(wxT("Journal"));
    if (!journal || !pane.IsOk())
    {
        ShowNotAvailable(_("The journal"));
        return;
    }
    // The docking side is set to the right on each toggle, when hiding too. Nothing changes on
    // screen until Update is called.
    pane.Show(!pane.IsShown()).Right();
    m_aui_manager.Update();
}

// ---- Undo, Redo, Paste and Cut: the journal's editor alone edits

void CMainFrame::OnJrnlEdit(wxCommandEvent& event)
{
    WriteDiagnosticLog(wxT("CMainFrame::OnJrnlEdit enter: \n"));
    wxWindow* focus = wxWindow::FindFocus();
    // Without a focused window the event is passed on to other handlers. With the focus outside
    // the editor it ends here and nothing is done.
    if (!focus)
    {
        event.Skip();
        return;
    }
    // The editor performs the command on its own buffer; the table has no
    // undo and takes no paste from the menu.
    if (JournalFocusId(focus) == JOURNAL_EDITOR_ID)
    {
        wxCommandEvent copy(event);
        copy.SetEventObject(JournalFocusWindow(focus));
        wxPostEvent(JournalFocusWindow(focus)->GetEventHandler(), copy);
    }
}

void CMainFrame::OnUpdateJrnlEdit(wxUpdateUIEvent& event)
{
    // Enabled is the starting value: it stands when no window has the focus and when the focus is
    // in the journal's editor or table. Any other focus ends at the last line, which disables the
    // item.
    event.Enable(true);
    wxWindow* focus = wxWindow::FindFocus();
    if (!focus)
    {
        event.Skip();
        return;
    }
    const int id = JournalFocusId(focus);
    if (id == JOURNAL_EDITOR_ID || id == JOURNAL_TABLE_ID)
    {
        // The editor answers later for its own state; the item stays enabled.
        if (wxWindow* editor = wxWindow::FindWindowById(JOURNAL_EDITOR_ID, this))
        {
            wxUpdateUIEvent copy(event.GetId());
            copy.SetEventObject(event.GetEventObject());
            wxPostEvent(editor->GetEventHandler(), copy);
        }
        return;
    }
    event.Enable(false);
}

// ---- keys

int CMainFrame::ArrowStep(bool left, bool shift, bool control)
{
    // The modifiers add up: 1 alone, 6 with Shift, 11 with Control and 16 with both. Left gives
    // the same amounts negative, so Shift and left is -6.
    const int step = 1 + (shift ? 5 : 0) + (control ? 10 : 0);
    return left ? -step : step;
}

// Reads the keyboard at the moment of the call, because a wxCommandEvent carries no modifier
// state.
int CMainFrame::GetKeyModifiers() const
{
    int modifiers = 0;
    if (wxGetKeyState(WXK_SHIFT))
        modifiers |= wxMOD_SHIFT;
    if (wxGetKeyState(WXK_CONTROL))
        modifiers |= wxMOD_CONTROL;
    return modifiers;
}

void CMainFrame::OnArrowLeft(wxCommandEvent& event)
{
    OnArrowKey(event, true);
}

void CMainFrame::OnArrowRight(wxCommandEvent& event)
{
    OnArrowKey(event, false);
}

void CMainFrame::OnArrowKey(wxCommandEvent& event, bool left)
{
    // Skipped at the start so that the event goes on to other handlers whichever return is taken
    // below.
    event.Skip();
    wxWindow* focus = wxWindow::FindFocus();
    if (!focus)
        return;
    const int modifiers = GetKeyModifiers();
    const bool shift = (modifiers & wxMOD_SHIFT) != 0;
    const bool control = (modifiers & wxMOD_CONTROL) != 0;
    if (focus->GetId() == JOURNAL_EDITOR_ID)
    {
        if (auto* editor = dynamic_cast<wxRichTextCtrl*>(focus))
        {
            int flags = 0;
            if (shift)
                flags |= wxRICHTEXT_SHIFT_DOWN;
            if (control)
                flags |= wxRICHTEXT_CTRL_DOWN;
            if (left)
                editor->MoveLeft(1, flags);
            else
                editor->MoveRight(1, flags);
        }
        // The editor keeps the key for its caret: the active window does not scroll and the meters
        // are not refreshed.
        return;
    }
    // There is no return after this, so the active window receives the step as well. The main
    // window is given the focused window along with the step.
    if (focus->GetId() == CProMainWindow::ID_MARK_TEXT && m_pro_main_window)
        m_pro_main_window->StepComboSelection(left);
    const int step = ArrowStep(left, shift, control);
    switch (m_current_window)
    {
    case ACTIVE_MAIN:
        if (m_pro_main_window)
            m_pro_main_window->OnArrowKey(step, focus);
        break;
    case ACTIVE_SCOPE:
        if (m_scope_window)
            m_scope_window->OnArrowKey(step);
        break;
    case ACTIVE_ANALYSIS:
        if (m_analysis_window)
            m_analysis_window->OnFnGridScroll(step);
        break;
    default:
        break;
    }
    // Runs after the step for every kind of window, also when the switch had nothing to move.
    UpdateMeters();
}

void CMainFrame::OnReturnKey(wxCommandEvent& event)
{
    event.Skip();
    wxWindow* focus = wxWindow::FindFocus();
    // In the editor Return makes a new line, and the return below keeps it from adding a mark too.
    if (focus && focus->GetId() == JOURNAL_EDITOR_ID)
    {
        if (auto* editor = dynamic_cast<wxRichTextCtrl*>(focus))
            editor->Newline();
        return;
    }
    const bool mark_box = focus && focus->GetId() == CProMainWindow::ID_MARK_TEXT;
    if (!m_pro_main_window)
        return;
    // A mark is added when nothing has the focus, when the focus is in the mark box, or when the
    // main window is active. The mark box therefore works while another window is the active one.
    if (!focus || mark_box || m_current_window == ACTIVE_MAIN)
        m_pro_main_window->AddMarkFromBar();
}

// Ctrl+0 .. Ctrl+9.
void CMainFrame::OnChartShortcut(wxCommandEvent& event)
{
    // The bound range keeps n within 0 to 9: id 13615 gives 0 and 13624 gives 9.
    const int n = event.GetId() - JOURNAL_CMD_CHART_SHORTCUT_FIRST;
    switch (m_current_window)
    {
    case ACTIVE_MAIN:
        if (m_pro_main_window && m_pro_main_window->GetChartPanel())
            m_pro_main_window->GetChartPanel()->ShowChartMenu(n);
        break;
    default:
        // The analysis and scope windows, whose views this would refresh, are
        // not part of the program yet.
        break;
    }
}
