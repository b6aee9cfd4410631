// The frame's construction and destruction, the menu enabling rule and what the
// frame does when a recording starts and stops, new data arrive or the active
// window changes.
#include "frame/MainFrame.h"
#include "frame/RecordingMessageDialog.h"

#include "analysiswindow/AnalysisWindow.h"
#include "frame/DeviceStatusDialog.h"
#include "scope/ScopeWindow.h"
#include "videocapture/VideoCaptureRun.h"
#include "peripherals/EyeTrackerSession.h"

#include "acquisition/AcquisitionModule.h"
#include "charts/ChartEvents.h"
#include "data/OnlineBlock.h"
#include "eeg/EEGDisplay.h"
#include "datamodule/DataModule.h"
#include "foundation/Version.h"
#include "document/VgfDocument.h"
#include "frame/AppBlockEditHost.h"
#include "frame/AutoFindProgress.h"
#include "frame/DeviceTestReportDialog.h"
#include "frame/RecalculationProgress.h"
#include "frame/SweepDelayProgress.h"
#include "mainwin/ProMainWindow.h"
#include "shared/HtmlPrinter.h"
#include "spectrum/FFTWindow.h"
#include "xy/OnlineXYpanel.h"

#include <wx/aui/auibar.h>
#include <wx/cmndata.h>
#include <wx/html/htmprint.h>
#include <wx/gauge.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>
#include <wx/timer.h>

#include <algorithm>
#include <functional>

const wxString PRODUCT_NAME = wxString::FromAscii(vgf::PRODUCT_NAME_TEXT);

wxIMPLEMENT_CLASS(CMainFrame, wxFrame);

CMainFrame::CMainFrame()
{
    InitMembers();
}

CMainFrame::CMainFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                       const wxSize& size, long style, CVgfDocument* document)
{
    InitMembers();
    m_doc = document;
    Create(parent, id, title, pos, size, style);
}

void CMainFrame::InitMembers()
{
    m_analysis_button_choice = 0;
    m_current_window = ACTIVE_MAIN;
    m_recording = false;
    m_record_tool_flag = false;
    m_advanced_menu_index = -1;
    m_experiment_menu_index = -1;
    m_external_devices_menu_index = -1;
    m_analysis_dialogs.fill(nullptr);
}

bool CMainFrame::Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                        const wxSize& size, long style)
{
    if (!wxFrame::Create(parent, id, title, pos, size, style, wxT("frame")))
        return false;
    CreateControls();
    HandOverProgressWindows();
    m_eye_tracker_session =
        std::make_unique<CEyeTrackerSession>([this] { return m_doc ? &m_doc->GetDataModule() : nullptr; });
    m_eye_tracker_session->SetStatusSink([this](const wxString& text) { SetStatusText(text, 1); });
    Bind(wxEVT_CHART_CURSOR_MOVED, &CMainFrame::OnChartCursorsMoved, this);
    BindNotAvailableCommands();
    BindFileCommands();
    BindFindCommands();
    BindMarksCommands();
    BindPrintCommands();
    BindDataEditingCommands();
    BindMacroCommands();
    BindAnalysisCommands();
    BindJournalCommands();
    BindPreferenceCommands();
    BindSegmentExportCommands();
    BindMontageCommands();
    BindBatchImportCommands();
    BindViewCommands();
    UpdateViewToolBar();
    UpdateAdvancedMenu();
    EnableMenuItems();
    Maximize();
    SendSizeEvent();
    return true;
}

// An acquisition still running is ended before anything it reports to goes.
CMainFrame::~CMainFrame()
{
    m_eye_tracker_session.reset();
    if (IHtmlPrinter::Get() == m_html_page_printer.get())
        IHtmlPrinter::Set(nullptr);
    if (m_doc)
    {
        m_doc->Stop();
        if (m_video_capture)
            m_video_capture->OnRecordingStopped(m_doc->GetDataModule());
        m_doc->SetProgressWindows({}, {});
        m_doc->SetBlocksWaitHook({});
        m_doc->GetDataModule().SetRecalculationWatcher({});
        m_doc->GetDataModule().SetSweepDelayWait({});
        ReleaseBlockEditHost();
    }
    delete m_record_timer;
    m_record_timer = nullptr;
    delete m_playback_timer;
    m_playback_timer = nullptr;
    CloseAnalysisDialogs();
    m_aui_manager.UnInit();
}

wxVisualAttributes CMainFrame::GetDefaultAttributes() const
{
    return m_theme_attributes.Get([this] { return wxFrame::GetDefaultAttributes(); });
}

void CMainFrame::CreateControls()
{
    m_aui_manager.ManageFrame(this);
    m_aui_manager.SetFlags(wxAUI_MGR_DEFAULT | wxAUI_MGR_LIVE_RESIZE);
    CreateMenuBar();
    CreateStatusLine();
    if (const int dpi = GetDPI().GetHeight(); dpi > 0)
        ui_scale_factor = ScaleFactorForDpi(dpi);
    default_control_width = static_cast<int>(ui_scale_factor * 80);
    default_control_size = wxSize(default_control_width, -1);
    CreateToolImages();
    CreateToolBars();
    CreateCentrePane();
    AddToolBarPanes();
    m_xy_pending = true;
    Bind(wxEVT_MENU, &CMainFrame::OnOnlineXYPanel, this, 11092);
    CreateDisplayPanes();
    CreateBioFeedbackPane();
    CreateDeviceStatusDialog();
    m_journal_pending = true;
    m_aui_manager.Update();
    m_tool_bar_height = m_main_toolbar->GetMinSize().GetHeight();
    m_main_tool_bar_width = m_main_toolbar->GetMinSize().GetWidth();
    m_views_tool_bar_width = m_views_toolbar->GetMinSize().GetWidth();
    m_macro_tool_bar_width = m_macro_toolbar->GetBestSize().GetWidth();
    SetStatusText(_("starting Vellograf"), 0);
    const std::vector<wxAcceleratorEntry> keys = GetAcceleratorEntries();
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(keys.size()), keys.data()));
}

// The data module's progress texts and counts go to the status line and its
// gauge. They may come from the acquisition worker: the frame shows them on
// its own thread.
void CMainFrame::HandOverProgressWindows()
{
    if (!m_doc)
        return;
    auto show = [this](std::function<void()> step) {
        if (wxIsMainThread())
            step();
        else
            CallAfter(std::move(step));
    };
    m_doc->SetProgressWindows(
        [this, show](const wxString& text) {
            show([this, text] {
                if (m_status_bar)
                    SetStatusText(text, 0);
            });
        },
        [this, show](int count) {
            show([this, count] {
                if (m_status_gauge)
                    m_status_gauge->SetValue(std::clamp(count, 0, m_status_gauge->GetRange()));
            });
        });
    // A long recalculation of computed channels behind the display shows a dialog
    // whose Cancel leaves the block as it was.
    if (!m_recalculation_progress)
        m_recalculation_progress = std::make_unique<CRecalculationProgress>(this);
    m_doc->GetDataModule().SetRecalculationWatcher(
        [progress = m_recalculation_progress.get()](int block, int done, int total) {
            return progress->Watch(block, done, total);
        });
    // The delay between sweeps runs on this thread: its dialog keeps the
    // windows painted and lets the user end the run.
    if (!m_sweep_delay_progress)
        m_sweep_delay_progress = std::make_unique<CSweepDelayProgress>(this);
    m_doc->GetDataModule().SetSweepDelayWait(
        [progress = m_sweep_delay_progress.get()](long elapsed, long end) { return progress->Wait(elapsed, end); },
        [progress = m_sweep_delay_progress.get()] { progress->End(); });
}

// ---- menu enabling

void CMainFrame::EnableMenuItems()
{
    wxMenuBar* bar = GetMenuBar();
    if (!bar)
        return;
    bool analysable = false;
    bool stimulator = false;
    if (m_doc)
    {
        CDataModule& data = m_doc->GetDataModule();
        const int mode = data.GetAcquisitionSettings().m_acquisition_mode;
        const bool sweep_recording = IsAcquiring() && mode != RECORD_MODE_CHART && mode != RECORD_MODE_MULTIPLE_CHART;
        analysable = data.GetTotalTime() > 0 && !sweep_recording;
        // The panel needs an output to drive, recorded as a channel or not.
        stimulator = GetStimulatorCount() > 0;
    }
    bar->Enable(ID_SHOW_ANALYSIS, analysable);
    bar->Enable(ID_SHOW_FFT, analysable);
    bar->Enable(ID_STIMULATOR_PANEL, stimulator);
    UpdateMacroToolBar();
}

void CMainFrame::EnableAllMenus(bool enable)
{
    if (wxMenuBar* bar = GetMenuBar())
    {
        for (size_t i = 0; i < bar->GetMenuCount(); ++i)
            bar->EnableTop(i, enable);
    }
}

// New, Open, Save and Marks would change the document under a running recording.
void CMainFrame::EnableRecordingTools(bool enable)
{
    if (!m_main_toolbar)
        return;
    for (int id : {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_MARKS_DIALOG})
        m_main_toolbar->EnableTool(id, enable);
    m_main_toolbar->Realize();
    m_main_toolbar->Refresh();
}

bool CMainFrame::IsRecordingToFile() const
{
    return m_doc && (m_doc->GetDataModule().GetRecordState() & RECORD_TO_FILE) != 0;
}

bool CMainFrame::IsAcquiring() const
{
    return m_doc && m_doc->GetDataModule().IsAcquiring();
}

bool CMainFrame::IsRecordingEnabled()
{
    if (!m_doc)
    {
        ShowNotAvailable(_("Recording without a document"));
        return false;
    }
    return m_doc->IsRecordingEnabled(true);
}

// ---- recording state

void CMainFrame::UpdateRecordTool(int mode)
{
    ++m_counts.update_record_tool[mode == 0 ? 0 : 1];
    const bool to_file = IsRecordingToFile();
    if (to_file)
        SetToolImage(ID_RECORD_TOOL, EToolImage::Stop);
    else
    {
        SetToolImage(ID_PREVIEW_TOOL, EToolImage::Stop);
        SetToolImage(ID_RECORD_TOOL, EToolImage::Record);
    }
    if (m_main_toolbar)
    {
        m_main_toolbar->EnableTool(ID_PREVIEW_TOOL, !to_file);
        m_main_toolbar->Refresh();
    }
    if (m_pro_main_window)
        m_pro_main_window->OnRecordingStarted(to_file);
    if (to_file && m_video_capture && m_doc)
        m_video_capture->OnRecordingStarted(m_doc->GetDataModule());
    EnableAllMenus(false);
    if (wxMenuBar* bar = GetMenuBar(); bar && bar->GetMenuCount() > MENU_INDEX_VIEW)
        bar->EnableTop(MENU_INDEX_VIEW, true);
    EnableRecordingTools(false);
    m_recording = true;
    ShowAnalysisDialogs();
}

void CMainFrame::OnRecordingStopped(int mode)
{
    ++m_counts.recording_stopped[mode == 0 ? 0 : 1];
    m_recording = false;
    // A hardware test ends the worker too. Its last report events were queued
    // before this one: the report window takes them in before it closes the test.
    if (m_test_report && m_test_report->IsRunning())
        CallAfter([this] {
            if (m_test_report)
                m_test_report->End();
        });
    // The recording window stops a run that ended by itself and may restart it.
    if (m_pro_main_window)
        m_pro_main_window->OnRecordingStopped(mode != 0, m_record_tool_flag);
    else if (mode != 0 && m_doc)
        m_doc->Stop();
    m_record_tool_flag = false;
    if (m_video_capture && m_doc)
        m_video_capture->OnRecordingStopped(m_doc->GetDataModule());
    EnableAllMenus(true);
    EnableRecordingTools(true);
    UpdateAdvancedMenu();
    EnableMenuItems();
    SetToolImage(ID_RECORD_TOOL, EToolImage::Record);
    SetToolImage(ID_PREVIEW_TOOL, EToolImage::Preview);
    if (m_main_toolbar)
    {
        m_main_toolbar->EnableTool(ID_PREVIEW_TOOL, true);
        m_main_toolbar->Realize();
    }
    ShowAnalysisDialogs();
    // The XY and biofeedback panes leave the live window for the recorded display.
    UpdateMeters();
}

void CMainFrame::ShowRecordingMessage(const wxString& text)
{
    ++m_counts.recording_messages;
    if (m_unattended_messages)
    {
        wxLogWarning("%s", text);
        return;
    }
    if (!m_recording_messages)
        m_recording_messages = std::make_unique<CRecordingMessages>(this);
    m_recording_messages->Say(text);
}

CRecordingMessageDialog* CMainFrame::GetRecordingMessageDialog() const
{
    return m_recording_messages ? m_recording_messages->GetDialog() : nullptr;
}

void CMainFrame::OnNewDataEvent()
{
    ++m_counts.new_data;
    // The recording window draws the new samples at its next idle time.
    if (m_pro_main_window)
        m_pro_main_window->OnNewData();
    if (m_eeg_display)
        m_eeg_display->MarkForUpdate();
    UpdateImpedancePane();
    MarkActiveWindowDirty();
}

// ---- active window and redraw

void CMainFrame::SwitchtoMainWindow()
{
    wxLogDebug("CMainFrame::SwitchtoMainWindow entered");
    if (m_current_window == ACTIVE_MAIN)
        return;
    if (IsAcquiring())
    {
        if (wxMenuBar* bar = GetMenuBar(); bar && m_advanced_menu_index >= 0 &&
                                           static_cast<size_t>(m_advanced_menu_index) < bar->GetMenuCount())
            bar->EnableTop(m_advanced_menu_index, false);
    }
    m_current_window = ACTIVE_MAIN;
    if (m_fft_window)
        m_fft_window->Hide();
    if (m_scope_window)
        m_scope_window->Hide();
    if (m_analysis_window)
        m_analysis_window->Hide();
    if (m_main_window)
        m_main_window->Show();
    if (m_main_sizer)
        m_main_sizer->Layout();
    // The window the user comes from may have moved the display: the recording
    // window draws it again, its charts and cursor ticks from the same samples,
    // instead of showing its old picture under the new cursor values.
    if (m_pro_main_window)
        m_pro_main_window->ResumeDisplay();
}

// A scope recording is examined in the scope window, a chart recording in the
// analysis window; either takes the main window's place.
void CMainFrame::OnAnalysisClick()
{
    if (m_current_window == ACTIVE_ANALYSIS || m_current_window == ACTIVE_SCOPE)
        return;
    if (m_doc && m_scope_window &&
        CVgfDocument::IsScopeMode(m_doc->GetDataModule().GetAcquisitionSettings().m_acquisition_mode))
    {
        m_current_window = ACTIVE_SCOPE;
        if (m_main_window)
            m_main_window->Hide();
        if (m_fft_window)
            m_fft_window->Hide();
        if (m_analysis_window)
            m_analysis_window->Hide();
        m_scope_window->Show();
        if (m_main_sizer)
            m_main_sizer->Layout();
        m_scope_window->ActivateWindow();
        return;
    }
    if (!m_analysis_window)
    {
        ShowNotAvailable(_("The analysis window"));
        return;
    }
    m_current_window = ACTIVE_ANALYSIS;
    if (m_main_window)
        m_main_window->Hide();
    if (m_fft_window)
        m_fft_window->Hide();
    if (m_scope_window)
        m_scope_window->Hide();
    m_analysis_window->Show();
    if (m_main_sizer)
        m_main_sizer->Layout();
    m_analysis_window->ActivateWindow();
}

void CMainFrame::OnFftWindowClick(int command)
{
    switch (command)
    {
    case 0:
        SwitchtoMainWindow();
        break;
    case 1:
        OnAnalysisClick();
        break;
    case 2:
        ShowXYPane(true);
        break;
    case 3:
        if (m_current_window != ACTIVE_FFT && GetFFTWindow())
        {
            m_current_window = ACTIVE_FFT;
            if (m_main_window)
                m_main_window->Hide();
            if (m_scope_window)
                m_scope_window->Hide();
            if (m_analysis_window)
                m_analysis_window->Hide();
            m_fft_window->Show();
            if (m_main_sizer)
                m_main_sizer->Layout();
            m_fft_window->ActivateWindow();
        }
        break;
    default:
        break;
    }
}

void CMainFrame::ViewChanged(bool reloadLayout)
{
    wxLogDebug("CMainFrame::ViewChanged: m_current_window = %d", m_current_window);
    if (m_doc && !m_doc->GetViews().empty())
    {
        const wxString& perspective = m_doc->GetCurrentView().m_perspective;
        const int view = m_doc->GetCurrentViewIndex();
        if (reloadLayout || view != m_layout_view || m_doc != m_layout_document || perspective != m_layout_perspective)
        {
            LoadViewPerspective(perspective);
            m_layout_view = view;
            m_layout_document = m_doc;
            m_layout_perspective = perspective;
        }
        UpdateToolBarsVisibility();
        FitToolBarPanes(false);
        UpdateVoltmeterVisibility();
        m_aui_manager.Update();
    }
    if (m_current_window == ACTIVE_MAIN && m_pro_main_window)
        m_pro_main_window->OnViewChanged();
    if (m_current_window == ACTIVE_SCOPE && m_scope_window)
        m_scope_window->ChangeView();
    if (m_current_window == ACTIVE_ANALYSIS && m_analysis_window)
        m_analysis_window->OnViewChanged();
    ApplyViewToXYPane();
    RedrawActiveWindow(false);
}

// The active window draws its charts again from the document (now: at once,
// else at its next idle time); a plain refresh would only repaint the old picture.
void CMainFrame::RedrawActiveWindow(bool now)
{
    ++m_counts.redraw;
    if (m_current_window == ACTIVE_MAIN && m_pro_main_window)
    {
        // The media marker shows where the video pane's frame belongs.
        m_pro_main_window->SetMediaMarkerShown(IsVideoShown());
        m_pro_main_window->Redraw(now);
    }
    FollowDisplayWithVideo();
    if (m_current_window == ACTIVE_FFT && m_fft_window)
        m_fft_window->RedrawWindow(now);
    if (m_current_window == ACTIVE_SCOPE && m_scope_window)
        m_scope_window->RedrawWindow(now);
    if (m_current_window == ACTIVE_ANALYSIS && m_analysis_window)
        m_analysis_window->Redraw(now);
    UpdateDisplayPanes(now);
}

void CMainFrame::MarkActiveWindowDirty()
{
    ++m_counts.mark_dirty;
    RedrawActiveWindow(false);
}

// ---- application events

void CMainFrame::OnMouseWheel(wxMouseEvent& event)
{
    ++m_counts.mouse_wheel;
    wxWindow* focus = wxWindow::FindFocus();
    if (!focus)
        return;
    // The journal's editor scrolls itself; the other windows of later
    // subsystems take their wheel steps when they come.
    const int step = event.GetWheelRotation() < 0 ? 1 : -1;
    if (focus->GetId() != ID_JOURNAL_EDITOR && m_current_window == ACTIVE_MAIN && m_pro_main_window)
        m_pro_main_window->OnWheelStep(step, focus);
    if (m_current_window == ACTIVE_SCOPE && m_scope_window)
        m_scope_window->StepSweep(step);
    if (focus->GetId() != ID_JOURNAL_EDITOR && m_current_window == ACTIVE_ANALYSIS && m_analysis_window)
        m_analysis_window->OnMouseWheel(step);
    UpdateMeters();
}

void CMainFrame::OnAcqSettingsChanged()
{
    ++m_counts.acq_settings_changed;
    if (m_pro_main_window)
        m_pro_main_window->OnAcqSettingsChanged();
    if (IsEEGDisplayShown())
        m_eeg_display->UpdateMontageList();
    ViewChanged();
}

// The data module builds the line of the reporting calculation (the blood
// pressure bars build their own), for the journal.
void CMainFrame::OnJournalText(EJournalText kind, int row)
{
    ++m_counts.journal_text[kind];
    if (kind == JOURNAL_BP)
        m_counts.last_bp_row = row;
    if (!m_doc)
        return;
    CDataModule& module = m_doc->GetDataModule();
    switch (kind)
    {
    case JOURNAL_METABOLIC: AddJournalText(module.GetMetabolicCartResultsLine()); break;
    case JOURNAL_METABOLIC_2: AddJournalText(module.GetMixingChamberResultsLine()); break;
    case JOURNAL_OSB: AddJournalText(module.GetOSBResultsLine()); break;
    case JOURNAL_PV_LOOP: AddJournalText(module.GetPVLoopResultsLine()); break;
    case JOURNAL_BP: break;
    }
}

// The master device's message goes to the status line until the journal exists.
// A self-test's report comes with the event: its newest line shows how far the
// test has got.
void CMainFrame::UpdateHardwareName(const wxString& testReport)
{
    ++m_counts.hardware_name;
    if (m_test_report && m_test_report->IsRunning())
        m_test_report->AddReportText(testReport);
    const wxString newest = NewestReportLine(testReport);
    if (!newest.empty() && GetStatusBar())
        SetStatusText(newest, 0);
    if (!m_doc)
        return;
    wxString text;
    m_doc->GetDataModule().GetAcquisitionModule().TakeDeviceMessage(text);
    if (!text.empty() && GetStatusBar())
        SetStatusText(text, 0);
}

wxString CMainFrame::NewestReportLine(const wxString& report)
{
    wxArrayString lines = wxSplit(report, '\n', '\0');
    for (size_t i = lines.size(); i-- > 0;)
    {
        wxString line = lines[i];
        // The report's columns are tab-separated; one status field has no columns.
        line.Replace(wxS("\t"), wxS(" "));
        line.Trim(true).Trim(false);
        if (!line.empty())
            return line;
    }
    return wxString();
}

void CMainFrame::ResetMainWindowSelection()
{
    ++m_counts.reset_selection;
    RedrawActiveWindow(false);
}

void CMainFrame::UpdateMainWindowRecordButton()
{
    ++m_counts.record_button;
    if (m_pro_main_window)
        m_pro_main_window->UpdateRecordButton(true);
}

void CMainFrame::UpdateMainWindowStimToolbar()
{
    ++m_counts.stim_toolbar;
}

// ---- hardware

int CMainFrame::FindHardwareAtStart(bool show)
{
    if (!m_doc)
        return 7;
    wxArrayString lines;
    m_doc->FindHardware(lines, 1, 1);
    const int result = lines.empty() ? 7 : 0;
    if (result == 0 && m_device_status)
    {
        m_device_status->SetHardwareList(lines);
        if (show)
            ShowDeviceStatus();
    }
    UpdateTitle();
    UpdateSettingsMenu();
    UpdateExperimentMenu();
    if (show)
        OnFileChanged();
    return result;
}

// Find Hardware with no recorder connected offers the playback device, whose
// own dialog asks for a playback file to play instead.
void CMainFrame::OnFindHardware(wxCommandEvent&)
{
    if (FindHardwareAtStart(true) == 0 || !m_doc || IsAcquiring())
        return;
    wxString file;
    if (m_doc->ChoosePlaybackDevice(file) == 0)
        OpenFile(file);
    else
        OnFileChanged();
}

// ---- analysis dialogs

bool CMainFrame::HasAnalysisSlot(int kind)
{
    return kind >= 0 && kind < ANALYSIS_KIND_COUNT && kind != 3 && kind != 8 && kind != 11;
}

void CMainFrame::ShowAnalysisDialogs()
{
    for (wxWindow* dialog : m_analysis_dialogs)
    {
        if (dialog)
            dialog->Show(!m_recording);
    }
    if (IsEEGDisplayShown())
        m_eeg_display->UpdateMontageList();
}

void CMainFrame::CloseAnalysisDialogs()
{
    for (wxWindow*& dialog : m_analysis_dialogs)
    {
        if (dialog)
            dialog->Destroy();
        dialog = nullptr;
    }
}

void CMainFrame::ClearPanelPointer(int kind)
{
    if (HasAnalysisSlot(kind))
        m_analysis_dialogs[kind] = nullptr;
}

void CMainFrame::ShowNotAvailable(const wxString& what)
{
    wxLogMessage(_("%s is not available yet."), what);
}
