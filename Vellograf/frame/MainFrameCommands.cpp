// The frame's command table: menu items, tools, keys, buttons of child windows,
// timers and window notifications, and the commands the frame runs itself.
#include "frame/MainFrame.h"
#include "analysiswindow/AnalysisWindow.h"
#include "eeg/EEGDisplay.h"
#include "mainwin/MainChartPanel.h"
#include "mainwin/ProMainWindow.h"
#include "charts/ChartEvents.h"

#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "peripherals/EyeTrackerDialog.h"
#include "peripherals/PeripheralCommands.h"

#include <wx/aui/auibar.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/timer.h>

#include <array>
#include <span>

// Routes the frame's menu, button, scroll, size and close events to handlers, many of which pass
// the work on: device commands to the document's data module, recording to the main window, bar
// visibility to the AUI manager. wxWidgets matches an entry by event type as well as id, so a
// command offered both as a menu item or tool and as a child window's button needs two entries
// with the same id. Ranges include both ends, and their handlers subtract the first id to get an
// index. Check marks of panes and devices are worked out from current state at each update-UI
// event, so no copy of that state has to be kept in step.
wxBEGIN_EVENT_TABLE(CMainFrame, wxFrame)
    EVT_MENU(ID_SHOW_MAIN_WINDOW, CMainFrame::OnMainWindowCommand)
    EVT_BUTTON(ID_SHOW_MAIN_WINDOW, CMainFrame::OnMainWindowCommand)
    EVT_MENU(ID_SHOW_ANALYSIS, CMainFrame::OnAnalysisWindowCommand)
    EVT_BUTTON(ID_SHOW_ANALYSIS, CMainFrame::OnAnalysisWindowCommand)
    EVT_MENU(ID_SHOW_FFT, CMainFrame::OnFftCommand)
    EVT_BUTTON(ID_SHOW_FFT, CMainFrame::OnFftCommand)
    EVT_MENU(ID_RESET_CHANNEL_SIZE, CMainFrame::OnResetChannelSize)
    EVT_MENU(ID_RESET_MARK_LOCATIONS, CMainFrame::ResetMarkLocation)
    EVT_MENU(ID_RECORD_TOOL, CMainFrame::OnRecordTool)
    EVT_MENU(ID_PREVIEW_TOOL, CMainFrame::OnPreviewTool)
    EVT_MENU(ID_PLAYBACK_DATA, CMainFrame::OnPlaybackData)
    EVT_MENU(ID_FIND_HARDWARE, CMainFrame::OnFindHardware)
    EVT_MENU_RANGE(ID_EXTERNAL_ENABLE_FIRST, ID_EXTERNAL_ENABLE_FIRST + 19, CMainFrame::OnExternalDevice)
    EVT_UPDATE_UI_RANGE(ID_EXTERNAL_ENABLE_FIRST, ID_EXTERNAL_ENABLE_FIRST + 19, CMainFrame::OnUpdateExternalDevice)
    EVT_MENU_RANGE(ID_EXTERNAL_SETUP_FIRST, ID_EXTERNAL_SETUP_FIRST + 19, CMainFrame::OnExternalDeviceSetup)
    EVT_MENU(ID_OFFLINE_METABOLIC, CMainFrame::OnOfflineMetabolicCalc)
    EVT_MENU_RANGE(ID_SETTINGS_FIRST_FILE, ID_SETTINGS_LAST_FILE, CMainFrame::OnSelectSetting)
    EVT_MENU(ID_SETTINGS_LOAD_GROUP, CMainFrame::OnLoadSettingsGroup)
    EVT_MENU(ID_SETTINGS_DEFAULT, CMainFrame::OnDefaultSetting)
    EVT_MENU(11078, CMainFrame::OnDocumentProperties)
    EVT_MENU_RANGE(ID_EXPERIMENT_INTRODUCTION, ID_EXPERIMENT_APPENDIX, CMainFrame::OnExperimentDocument)
    EVT_MENU(ID_SET_CONFIGURATION, CMainFrame::OnSetConfiguration)
    EVT_MENU(ID_RESET_FACTORY_DEFAULT, CMainFrame::OnResetFactoryDefault)
    EVT_MENU(ID_FILE_EXIT, CMainFrame::OnExit)
    EVT_MENU(11068, CMainFrame::OnImportCommand)
    EVT_MENU(11071, CMainFrame::OnExportCommand)
    EVT_MENU(ID_TOGGLE_STATUS_BAR, CMainFrame::OnToggleStatusBar)
    EVT_MENU(ID_MAIN_TOOLBAR_ITEM, CMainFrame::OnMainToolbar)
    EVT_MENU(ID_VIEWS_TOOLBAR_ITEM, CMainFrame::OnViewsToolbar)
    EVT_MENU(ID_MACRO_TOOLBAR_ITEM, CMainFrame::OnMacroToolbar)
    EVT_UPDATE_UI(ID_MAIN_TOOLBAR_ITEM, CMainFrame::OnUpdateMainToolbar)
    EVT_UPDATE_UI(ID_VIEWS_TOOLBAR_ITEM, CMainFrame::OnUpdateViewsToolbar)
    EVT_UPDATE_UI(ID_MACRO_TOOLBAR_ITEM, CMainFrame::OnUpdateMacroToolbar)
    EVT_UPDATE_UI(ID_EDIT_COPY, CMainFrame::OnUpdateCopy)
    EVT_MENU(11188, CMainFrame::OnCheckUpdate)
    EVT_MENU(5009, CMainFrame::OnHelp)
    EVT_MENU(11183, CMainFrame::OnQuickStart)
    EVT_MENU(11184, CMainFrame::OnQuickStartGuide)
    EVT_MENU(11180, CMainFrame::OnWebPage)
    EVT_MENU(11185, CMainFrame::OnWebVideos)
    EVT_MENU(11186, CMainFrame::OnLanguageChange)
    EVT_MENU(5014, CMainFrame::OnAboutApp)
    EVT_MENU(11179, CMainFrame::OnTipOfTheDay)
    EVT_MENU(11094, CMainFrame::OnMediaWindow)
    EVT_MENU(11187, CMainFrame::OnSendBugReport)
    EVT_MENU(11072, CMainFrame::OnEmailDocument)
    EVT_MENU(11079, CMainFrame::OnBatchConvertVG1Files)
    EVT_MENU(11133, CMainFrame::OnLoadTheme)
    EVT_MENU(ID_MANAGE_SCRIPTS, CMainFrame::OnManageScripts)
    EVT_MENU(ID_HALF_DISPLAY_TIME, CMainFrame::OnHalfDisplayTime)
    EVT_BUTTON(ID_HALF_DISPLAY_TIME, CMainFrame::OnHalfDisplayTime)
    EVT_MENU(ID_DOUBLE_DISPLAY_TIME, CMainFrame::OnDoubleDisplayTime)
    EVT_BUTTON(ID_DOUBLE_DISPLAY_TIME, CMainFrame::OnDoubleDisplayTime)
    EVT_MENU(ID_ZOOM_BETWEEN_CURSORS, CMainFrame::OnZoomBetweenCursors)
    EVT_BUTTON(ID_ZOOM_BETWEEN_CURSORS, CMainFrame::OnZoomBetweenCursors)
    EVT_MENU(11062, CMainFrame::OnUndoZoom)
    EVT_BUTTON(11062, CMainFrame::OnUndoZoom)
    EVT_MENU(11064, CMainFrame::OnAutoScaleAll)
    EVT_BUTTON(11064, CMainFrame::OnAutoScaleAll)
    EVT_MENU(11065, CMainFrame::OnOnlineAutoOffset)
    EVT_UPDATE_UI(11065, CMainFrame::OnUpdateOnlineAutoOffset)
    EVT_MENU(ID_SINGLE_CURSOR, CMainFrame::OnSingleCursor)
    EVT_BUTTON(ID_SINGLE_CURSOR, CMainFrame::OnSingleCursor)
    EVT_MENU(ID_DUAL_CURSORS, CMainFrame::OnDualCursors)
    EVT_BUTTON(ID_DUAL_CURSORS, CMainFrame::OnDualCursors)
    EVT_MENU_RANGE(ID_FIRST_SCRIPT, ID_LAST_SCRIPT, CMainFrame::OnExecuteScript)
    EVT_MENU(11132, CMainFrame::OnSaveTheme)
    EVT_MENU(11077, CMainFrame::OnPrintAll)
    EVT_COMMAND_SCROLL(ID_MAIN_SCROLLBAR, CMainFrame::OnScrollRedraw)
    EVT_COMMAND_SCROLL(ID_EEG_SCROLLBAR, CMainFrame::OnScrollRedraw)
    EVT_SIZE(CMainFrame::OnFrameSize)
    EVT_CLOSE(CMainFrame::OnClose)
wxEND_EVENT_TABLE()

namespace
{
// Commands whose windows and dialogs come later: each says what it would open.
struct SPendingCommand
{
    // Both ends belong to the row; a row for a single command has first equal to last.
    int first;
    int last;
    // Held untranslated, and translated when the message is shown, so the text follows the
    // language in use at that moment.
    const char* what;
};

// The row count is part of the array's type, so it has to change together with the rows.
const std::array<SPendingCommand, 0> PENDING_MENU_COMMANDS{};

// Buttons of child windows that repeat tool ids, and the buttons of the
// analysis and meter panels.
const std::array<SPendingCommand, 0> PENDING_BUTTON_COMMANDS{};

// Searches from the top, so where rows overlap the earlier one supplies the text. The result
// points at the row's own text and is not to be freed.
const char* PendingWhat(std::span<const SPendingCommand> table, int id)
{
    for (const SPendingCommand& row : table)
    {
        // Inclusive at both ends, like the ranges given to Bind: a row from 100 to 103 matches 100
        // and 103 but not 104.
        if (id >= row.first && id <= row.last)
            return row.what;
    }
    // No row covers the id; the caller then names the command by its number.
    return nullptr;
}
}

// Handlers added with Bind are tried before the static event table, so a row covering an id that
// the table also handles would take that command away from its real handler. Call this once per
// frame, since a second call would bind each row again.
void CMainFrame::BindNotAvailableCommands()
{
    for (const SPendingCommand& row : PENDING_MENU_COMMANDS)
        Bind(wxEVT_MENU, &CMainFrame::OnCommandNotAvailable, this, row.first, row.last);
    for (const SPendingCommand& row : PENDING_BUTTON_COMMANDS)
        Bind(wxEVT_BUTTON, &CMainFrame::OnCommandNotAvailable, this, row.first, row.last);
}

void CMainFrame::OnCommandNotAvailable(wxCommandEvent& event)
{
    // The same id can stand in both tables with different texts, so the event type decides which
    // one is searched.
    const bool button = event.GetEventType() == wxEVT_BUTTON;
    const char* what = PendingWhat(button ? std::span<const SPendingCommand>(PENDING_BUTTON_COMMANDS)
                                          : std::span<const SPendingCommand>(PENDING_MENU_COMMANDS),
                                   event.GetId());
    // An id without a row still gets a message: 11200 would be reported as "Command 11200".
    ShowNotAvailable(what ? wxGetTranslation(what) : wxString::Format(_("Command %d"), event.GetId()));
}

void CMainFrame::OnMainWindowCommand(wxCommandEvent&)
{
    SwitchtoMainWindow();
}

void CMainFrame::OnAnalysisWindowCommand(wxCommandEvent&)
{
    OnAnalysisClick();
}

void CMainFrame::OnFftCommand(wxCommandEvent&)
{
    OnFftWindowClick(3);
}

void CMainFrame::OnResetChannelSize(wxCommandEvent&)
{
    // Acts on the window in front alone; with another one active, such as the spectrum, the
    // command does nothing.
    if (m_current_window == ACTIVE_MAIN && m_pro_main_window)
        m_pro_main_window->GetChartPanel()->ResetChannelSizes();
    else if (m_current_window == ACTIVE_ANALYSIS && m_analysis_window)
        m_analysis_window->ResetChannelSizes();
}

// Chart cursors moved: the meters follow. The EEG display's chart (its own id)
// also tells the active window.
void CMainFrame::OnChartCursorsMoved(wxCommandEvent& event)
{
    // Leaves the event unhandled as far as wxWidgets is concerned, so other handlers still receive
    // the cursor move.
    event.Skip();
    ++m_counts.cursor_moves;
    if (event.GetId() == ID_EEG_CHART)
    {
        SetStatusText(wxT("OnEEGCursorsChange"), 0);
        if (m_current_window == ACTIVE_MAIN && m_pro_main_window)
            m_pro_main_window->OnNewData();
    }
    // Depends on the display being shown, not on who sent the event, so a move in the EEG chart
    // itself refreshes it too.
    if (IsEEGDisplayShown())
        m_eeg_display->RefreshChart();
    UpdateMeters();
}

// The id's distance from the first one is the device index: ID_EXTERNAL_ENABLE_FIRST + 3 toggles
// device 3. The table's range limits it to 0 to 19.
void CMainFrame::OnExternalDevice(wxCommandEvent& event)
{
    if (m_doc)
        m_doc->GetDataModule().ToggleExternalDevice(event.GetId() - ID_EXTERNAL_ENABLE_FIRST);
}

void CMainFrame::OnUpdateExternalDevice(wxUpdateUIEvent& event)
{
    // Uses the same index as the toggle, so the two id ranges must stay aligned. Without a
    // document the item is shown unchecked.
    event.Check(m_doc && m_doc->GetDataModule().GetOptionFlag(event.GetId() - ID_EXTERNAL_ENABLE_FIRST));
}

// The devices' own set-up dialogs come with their drivers; until then the
// user is told instead of nothing happening.
void CMainFrame::OnExternalDeviceSetup(wxCommandEvent& event)
{
    if (!m_doc)
        return;
    const int n = event.GetId() - ID_EXTERNAL_SETUP_FIRST;
    if (n == WII_REMOTE_DEVICE)
    {
        ShowWiiSetup(this, m_doc->GetDataModule());
        return;
    }
    if (n == EYE_TRACKER_DEVICE)
    {
        ShowEyeTrackerSetup(this, m_doc->GetDataModule());
        return;
    }
    // The set-up call comes first in the condition and so runs for each index that gets here; the
    // range tests after it only guard the name lookup.
    if (m_doc->GetDataModule().SetupExternalDevice(n) == 11 && n >= 0 && n < EXTERNAL_DEVICE_COUNT)
        ShowNotAvailable(wxString::Format(_("The set-up of %s"), GetExternalDeviceName(n)));
}

// The recording window's own command puts the marks back below its charts.
void CMainFrame::ResetMarkLocation(wxCommandEvent& event)
{
    wxLogDebug("CMainFrame::ResetMarkLocation enter ");
    // Local processing keeps the event from climbing to parent windows. With ProcessEvent, a
    // command the child leaves unhandled would propagate back to this frame and enter this handler
    // again without end.
    if (m_pro_main_window)
        m_pro_main_window->GetEventHandler()->ProcessEventLocally(event);
}

void CMainFrame::OnRecordTool(wxCommandEvent&)
{
    if (!IsRecordingEnabled())
        return;
    // Has to come before the plain IsAcquiring test, which is true for a preview as well and would
    // stop the run instead of turning it into a recording.
    if (IsAcquiring() && !IsRecordingToFile() && m_pro_main_window)
    {
        // A preview becomes the recording: the run goes on, nothing is lost.
        m_record_tool_flag = true;
        // The flag above is set first, so that it already holds while StartRecording runs.
        m_pro_main_window->StartRecording(true);
        return;
    }
    if (IsAcquiring())
    {
        StopMacro(true);
        StopRecordingCommand();
        return;
    }
    StartRecordingCommand();
}

void CMainFrame::OnPreviewTool(wxCommandEvent&)
{
    if (!IsRecordingEnabled())
        return;
    SwitchtoMainWindow();
    if (!m_pro_main_window)
        return;
    // The file test is reached only while a run is on, so the last branch means a preview, which
    // this tool then stops.
    if (!IsAcquiring())
        m_pro_main_window->StartRecording(false);
    else if (IsRecordingToFile())
        m_pro_main_window->StartRecording(true);
    else
        m_pro_main_window->StopRecording(true);
}

// Serves both scroll bars and every kind of scroll event, thumb dragging included, so the charts
// follow during the drag. The event's position is not read here.
void CMainFrame::OnScrollRedraw(wxScrollEvent&)
{
    RedrawActiveWindow(false);
}

void CMainFrame::OnExit(wxCommandEvent&)
{
    // Without force, the close event can still be vetoed by its handler, so leaving by the menu
    // takes the same path as the window's close button.
    Close(false);
}

void CMainFrame::OnToggleStatusBar(wxCommandEvent&)
{
    if (m_status_bar)
    {
        m_status_bar->Show(!m_status_bar->IsShown());
        if (wxMenuBar* bar = GetMenuBar())
            bar->Check(ID_TOGGLE_STATUS_BAR, m_status_bar->IsShown());
        // Showing or hiding the bar does not by itself lay out the frame again; the size event
        // makes the client area give up or take over the bar's strip.
        SendSizeEvent();
    }
}

namespace
{
void TogglePane(wxAuiManager& manager, wxWindow* window)
{
    if (!window)
        return;
    wxAuiPaneInfo& pane = manager.GetPane(window);
    // For a window it does not manage, GetPane returns a shared null pane, which must not be
    // changed.
    if (!pane.IsOk())
        return;
    pane.Show(!pane.IsShown());
    // Show only sets a flag in the pane's data; the screen changes with Update.
    manager.Update();
}

void CheckPaneShown(wxAuiManager& manager, wxWindow* window, wxUpdateUIEvent& event)
{
    // Returning without calling Check leaves the menu item's mark as it was.
    if (!window)
        return;
    const wxAuiPaneInfo& pane = manager.GetPane(window);
    event.Check(pane.IsOk() && pane.IsShown());
}
}

// The tool-bar bits of the layout flags word: the main and views bars' are
// set by every toggle, so the next view change shows them again.
void CMainFrame::OnMainToolbar(wxCommandEvent&)
{
    TogglePane(m_aui_manager, m_main_toolbar);
    if (m_doc)
        m_doc->GetDocumentKeys().toolbarVisible |= CDocumentKeys::LAYOUT_MAIN_TOOLBAR;
}

namespace
{
// A bar shown again beyond the frame's right edge floats where it can be seen.
bool ToggleBarInFrame(wxAuiManager& manager, wxAuiToolBar* bar, int frame_width)
{
    // The callers have already ruled out a null bar.
    wxAuiPaneInfo& pane = manager.GetPane(bar);
    if (!pane.IsOk())
        return false;
    pane.Show(!pane.IsShown());
    if (pane.IsShown())
    {
        // Realize brings the bar's size up to date before its rectangle is measured.
        bar->Realize();
        const wxRect rect = bar->GetRect();
        // Compares the bar's last pixel column with the client width: at x 900 and 400 wide it
        // ends at 1299, so in a frame 1280 wide it is made to float.
        if (rect.GetX() + rect.GetWidth() - 1 > frame_width)
        {
            pane.Float();
            bar->Realize();
        }
    }
    // One Update applies the visibility and any floating together.
    manager.Update();
    return pane.IsShown();
}
}

void CMainFrame::OnViewsToolbar(wxCommandEvent&)
{
    if (!m_views_toolbar)
        return;
    ToggleBarInFrame(m_aui_manager, m_views_toolbar, GetClientSize().GetWidth());
    if (m_doc)
        m_doc->GetDocumentKeys().toolbarVisible |= CDocumentKeys::LAYOUT_VIEWS_TOOLBAR;
}

void CMainFrame::OnMacroToolbar(wxCommandEvent&)
{
    if (!m_macro_toolbar)
        return;
    // Unlike the other two bars, the macro bar's layout bit follows the result, so a hidden bar
    // stays recorded as hidden. A bar without a pane counts as not shown and clears the bit.
    const bool shown = ToggleBarInFrame(m_aui_manager, m_macro_toolbar, GetClientSize().GetWidth());
    if (m_doc)
    {
        // A reference, so the assignment below changes the document's own word; the masks leave
        // the other bars' bits alone.
        uint32_t& word = m_doc->GetDocumentKeys().toolbarVisible;
        word = shown ? (word | CDocumentKeys::LAYOUT_MACRO_TOOLBAR) : (word & ~CDocumentKeys::LAYOUT_MACRO_TOOLBAR);
    }
}

// Reads the pane itself, so the mark is also right after the bar was shown or hidden by some other
// route than its menu item.
void CMainFrame::OnUpdateMainToolbar(wxUpdateUIEvent& event)
{
    CheckPaneShown(m_aui_manager, m_main_toolbar, event);
}

void CMainFrame::OnUpdateViewsToolbar(wxUpdateUIEvent& event)
{
    CheckPaneShown(m_aui_manager, m_views_toolbar, event);
}

void CMainFrame::OnUpdateMacroToolbar(wxUpdateUIEvent& event)
{
    CheckPaneShown(m_aui_manager, m_macro_toolbar, event);
}

// Copy is always there: it copies the journal or the active window's picture.
void CMainFrame::OnUpdateCopy(wxUpdateUIEvent& event)
{
    event.Enable(true);
    // With the focus in none of the program's windows, the event is also passed on to further
    // handlers.
    if (!wxWindow::FindFocus())
        event.Skip();
}

void CMainFrame::OnPrintAll(wxCommandEvent&)
{
    wxLogMessage(_("Not Yet Implemented"));
}
