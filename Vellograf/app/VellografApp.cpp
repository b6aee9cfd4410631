#include "app/VellografApp.h"
#include "app/TerminationEnd.h"
#include "frame/FileCommandUi.h"
#include "frame/MainFrame.h"
#include "journal/JournalPanel.h"
#include "shared/OffsetUnitsDlg.h"

#include "acquisition/Device.h"
#include "acquisition/DeviceEvents.h"
#include "acquisition/USB.h"
#include "channels/DisplayChannel.h"
#include "charts/KymBaseChart.h"
#include "data/OnlineBlock.h"
#include "datamodule/DataModule.h"
#include "foundation/CodeReadAhead.h"
#include "foundation/Folders.h"
#include "platform/FolderLock.h"
#include "platform/FtdiLibrary.h"
#include "platform/SimulatedFtdi.h"

#include <wx/cmdline.h>
#include <wx/cshelp.h>
#include <wx/filename.h>
#include <wx/fs_inet.h>
#include <wx/fs_mem.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/modalhook.h>
#include <wx/utils.h>

#include <atomic>
#include <malloc.h>
#include <csignal>
#include <span>
#include <cstdio>
#include <unistd.h>

wxWeakRef<CMainFrame> g_main_frame;

const wxString VellografApp::INSTANCE_NAME_PREFIX = wxT("VellografStudio");
const wxString VellografApp::ANALYSIS_ONLY_MESSAGE
    = wxT("Another program instance is already running, Setting Analysis ONLY mode.");

namespace {
// Set from the signal handler; the GUI thread acts on it, since no toolkit call
// is safe inside a signal handler.
std::atomic<bool> g_termination_requested{false};

extern "C" void OnTerminationSignal(int)
{
    g_termination_requested.store(true, std::memory_order_release);
}

// The journal's rich-text code reports a broken precondition through the
// toolkit's assertions and then goes on; a user in the middle of a save must not
// be stopped by an assertion dialog for it, so the report goes to standard error.
void ReportAssertionQuietly(const wxString& file, int line, const wxString& func, const wxString& cond,
                            const wxString& msg)
{
    std::fprintf(stderr, "assertion \"%s\" failed in %s (%s:%d) %s\n", static_cast<const char*>(cond.utf8_str()),
                 static_cast<const char*>(func.utf8_str()), static_cast<const char*>(file.utf8_str()), line,
                 static_cast<const char*>(msg.utf8_str()));
}

// The message boxes of a program with someone at the screen. It keeps what was
// logged until the next idle time; at a termination request that must not come
// up as a box (nobody answers it any more): it goes to standard error.
class CAttendedLog : public wxLogGui
{
public:
    void SendToStandardError() { m_to_stderr = true; }
    void Flush() override
    {
        if (!m_to_stderr)
        {
            wxLogGui::Flush();
            return;
        }
        wxLog::Flush();
        for (const wxString& message : m_aMessages)
            std::fprintf(stderr, "%s\n", static_cast<const char*>(message.utf8_str()));
        Clear();
    }

private:
    bool m_to_stderr = false;
};

constexpr int ID_TERMINATION_TIMER = wxID_HIGHEST + 1;
constexpr int TERMINATION_POLL_MS = 200;
// The heap's growth beyond each request: the C library's own while the program
// runs, larger while a file named on the command line is read.
constexpr int HEAP_STEP = 128 * 1024;
constexpr int READING_HEAP_STEP = 32 * 1024 * 1024;

// Without a user to answer (VGF_UNATTENDED set: scripted runs, tests) no
// dialog is shown: every question takes its cautious answer and messages go
// to standard error.
bool IsUnattended()
{
    wxString value;
    return wxGetEnv(wxT("VGF_UNATTENDED"), &value) && !value.empty() && value != wxT("0");
}
}

// Counts the modal dialogs that are open; it answers none of them.
class COpenDialogCount : public wxModalDialogHook
{
public:
    COpenDialogCount() { Register(); }
    ~COpenDialogCount() override { Unregister(); }
    int Count() const { return m_open; }

protected:
    int Enter(wxDialog*) override
    {
        ++m_open;
        return wxID_NONE;
    }
    void Exit(wxDialog*) override { --m_open; }

private:
    int m_open = 0;
};

// While a start measures how long the file named on its command line takes to
// show (VGF_END_AFTER_FIRST_CHART=1), a box before that file is shown would hold
// the measured start until someone answers it: the start ends at once instead,
// naming the box, with status 3, so that the measurement fails rather than
// counting the wait.
class CBoxBeforeFileGuard : public wxModalDialogHook
{
public:
    CBoxBeforeFileGuard() { Register(); }
    ~CBoxBeforeFileGuard() override { Unregister(); }

protected:
    int Enter(wxDialog* dialog) override
    {
        const wxString title = dialog != nullptr ? dialog->GetTitle() : wxString();
        std::printf("a box stood between the start and the file named on its command line: \"%s\"\n",
                    static_cast<const char*>(title.utf8_str()));
        std::fflush(stdout);
        ::_exit(3);
    }
    void Exit(wxDialog*) override {}
};

bool EndsAfterFirstChart()
{
    wxString end;
    return wxGetEnv(wxT("VGF_END_AFTER_FIRST_CHART"), &end) && end == wxT("1");
}

wxBEGIN_EVENT_TABLE(VellografApp, wxApp)
    EVT_TIMER(ID_TERMINATION_TIMER, VellografApp::OnTerminationPoll)
wxEND_EVENT_TABLE()

VellografApp& wxGetApp()
{
    return *static_cast<VellografApp*>(wxApp::GetInstance());
}

VellografApp::VellografApp()
    : m_termination_timer(this, ID_TERMINATION_TIMER)
{
}

VellografApp::~VellografApp() = default;

wxString VellografApp::GetInstanceName()
{
    wxString user = wxGetUserId();
    if (user.empty())
        wxGetEnv(wxT("username"), &user);
    return INSTANCE_NAME_PREFIX + wxT("-") + user;
}

// A second instance of the same user must not record into the same working
// folder: it runs analysis-only. The lock lives beside the working folder and is
// named after it too, so that a run pointed at another folder of the same parent
// (VGF_WORKING_FOLDER) is another instance's own and records.
void VellografApp::CheckSingleInstance()
{
    const wxString working_folder = CVgfDocument::GetLocalAppFolder();
    const wxString lock_folder = wxPathOnly(working_folder);
    {
        wxLogNull quiet;
        if (!lock_folder.empty() && !wxDirExists(lock_folder))
            wxFileName::Mkdir(lock_folder, 0700, wxPATH_MKDIR_FULL);
    }
    // A lock the system ends with its process: a run that was killed, crashed or
    // lost its power leaves a file that holds nothing, whatever process number it
    // names (a checker by process number took a dead but not yet collected run, or
    // a number since given to another process, for a running one).
    const wxString name = GetInstanceName() + wxT("-") + wxFileName(working_folder).GetFullName();
    if (lock_folder.empty() || m_instance_lock.Acquire(lock_folder, name))
        return;
    // A lock file that cannot be made counts as the first instance.
    if (CFolderLock::IsHeldElsewhere(lock_folder, name))
    {
        wxLogMessage("%s", wxGetTranslation(ANALYSIS_ONLY_MESSAGE));
        m_vgf_doc.SetAnalysisOnly(true);
    }
}

bool VellografApp::OnInit()
{
    m_router.SetExiting(false);
    m_router.SetDocument(&m_vgf_doc);
    m_router.Attach(*this);
    if (!wxApp::OnInit())
        return false;
    SetAppName("Vellograf");
    wxSetAssertHandler(ReportAssertionQuietly);

    // A session logout or `kill` ends the program without a question (see
    // OnTerminationPoll), so that nothing is left half-written.
    std::signal(SIGTERM, OnTerminationSignal);
    std::signal(SIGINT, OnTerminationSignal);
    m_open_dialogs = std::make_unique<COpenDialogCount>();
    std::unique_ptr<CBoxBeforeFileGuard> box_guard;
    if (!m_command_line_file.empty() && EndsAfterFirstChart())
        box_guard = std::make_unique<CBoxBeforeFileGuard>();
    // Polled from now on: the start's own questions (a report on a killed run,
    // the recovery) run loops of their own before the main loop does.
    m_termination_timer.Start(TERMINATION_POLL_MS);

    if (IsUnattended())
        delete wxLog::SetActiveTarget(new wxLogStderr);
    else
    {
        delete wxLog::SetActiveTarget(new CAttendedLog);
        m_vgf_doc.SetUi(&m_dialogs);
        m_vgf_doc.SetOffsetDialog(&COffsetUnitsDlg::Ask);
        m_vgf_doc.SetGasCalibrationUi(&m_gas_calibration);
    }
    m_device_dialogs = std::make_unique<CDeviceDialogs>(IsUnattended());
    m_device_dialogs->Install();
    m_mu5_host = std::make_unique<CMu5DeviceHost>(IsUnattended());

    // Only the FTDI outputs need the library; its absence is said once (not
    // while simulated units stand in for it).
    const wxString ftdi = CSimulatedFtdi::FromEnvironment() ? wxString() : ProbeFtdiLibrary();
    if (!ftdi.empty())
    {
        std::fputs(ftdi.utf8_str(), stdout);
        std::fflush(stdout);
    }
    wxInitAllImageHandlers();

    CheckSingleInstance();
    m_vgf_doc.Initialize();

    bool language_chosen_now = false;
    ApplyLanguage(m_vgf_doc.GetLanguage(language_chosen_now, false));
    // A data file named on the command line is read while the main window is
    // built (after the language: the reading uses its texts); the open below
    // takes what was read.
    if (!m_command_line_file.empty() && !m_vgf_doc.IsCrashed() &&
        FileKindOfPath(m_command_line_file) == EFileKind::Data)
    {
        // The window's code is read first: a page of it faulted in behind the
        // file's reads would stall the window's thread until they are done.
        ReadMappedCodeAhead();
        // The file's workers hold the process's memory map often while they read;
        // a heap that grows in large steps seldom waits for it.
        mallopt(M_TOP_PAD, READING_HEAP_STEP);
        m_vgf_doc.PrefetchFile(m_command_line_file);
    }

    // The journal's file formats, before the frame makes the journal.
    CJournalPanel::RegisterFileHandlers();
    wxFileSystem::AddHandler(new wxMemoryFSHandler);
    wxFileSystem::AddHandler(new wxInternetFSHandler);
    delete wxHelpProvider::Set(new wxSimpleHelpProvider);

    m_main_frame = new CMainFrame(nullptr, ID_MAIN_FRAME, PRODUCT_NAME, wxDefaultPosition, wxSize(800, 600),
                                  wxDEFAULT_FRAME_STYLE & ~wxCLIP_CHILDREN, &m_vgf_doc);
    g_main_frame = m_main_frame.get();
    // From here on the document's questions belong to the main frame.
    m_dialogs.SetParent(m_main_frame.get());
    if (IsUnattended())
        m_main_frame->UseUnattendedFileUi();
    m_router.SetFrame(m_main_frame.get());
    m_main_frame->Show(true);
    SetTopWindow(m_main_frame);
    if (language_chosen_now)
        m_vgf_doc.SetConfiguration();
    if (!IsUnattended())
        m_main_frame->EmailIfCrashed();
    const int hardware = m_main_frame->FindHardwareAtStart(false);
    bool first_document_open = false;
    bool shown = false; // the windows show the document already

    if (m_vgf_doc.IsCrashed())
    {
        switch (m_vgf_doc.RunCrashRecoveryChoice())
        {
        case CrashChoiceResult::EndProgram:
            m_main_frame->Destroy();
            return false;
        case CrashChoiceResult::OpenCrashData:
            shown = m_main_frame->OpenRecoveredFile(m_vgf_doc.GetCrashDataPath());
            first_document_open = true;
            break;
        case CrashChoiceResult::Continue:
            break;
        }
    }

    if (!first_document_open)
    {
        // A file named on the command line shows itself; the new document under
        // it is not shown first.
        const bool file_follows = !m_command_line_file.empty();
        m_main_frame->OpenNewFile(false, !file_follows);
        shown = !file_follows;
        if (file_follows)
        {
            shown = m_main_frame->OpenFile(m_command_line_file);
            m_vgf_doc.DropPrefetch(); // when the open did not take it
            mallopt(M_TOP_PAD, HEAP_STEP);
            // How long a file named on the command line takes to show (bench/bench_document_save_open).
            // The measured start then ends as the program ends when the system asks
            // it to: without a question, the settings stored and the log marked as
            // a clean end, so that the next start in the folder sees no crash.
            if (EndsAfterFirstChart())
                CkymBaseChart::EndProgramAfterNextPaint([this] { EndAsRequested(); });
        }
    }
    if (!shown)
        m_main_frame->OnFileChanged();
    box_guard.reset();
    // The tip comes over what the start shows, never between the start and the
    // file it was asked to open; the device status window that follows takes the
    // focus from the frame, as on a start without tips.
    if (!IsUnattended())
        m_main_frame->ShowStartupTip();
    if (hardware != 0)
        wxLogVerbose("No recorder found at start: %d", hardware);
    else if (!IsUnattended())
        m_main_frame->ShowDeviceStatus();

    return true;
}

void VellografApp::OnInitCmdLine(wxCmdLineParser& parser)
{
    wxApp::OnInitCmdLine(parser);
    parser.AddParam(_("file to open"), wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_OPTIONAL);
}

bool VellografApp::OnCmdLineParsed(wxCmdLineParser& parser)
{
    if (!wxApp::OnCmdLineParsed(parser))
        return false;
    if (parser.GetParamCount() > 0)
    {
        // A relative name is taken from the folder the program was started in.
        wxFileName file(parser.GetParam(0));
        file.MakeAbsolute();
        m_command_line_file = file.GetFullPath();
    }
    return true;
}

void VellografApp::ApplyLanguage(int stored_language)
{
    const int language = CVgfDocument::LanguageToToolkit(stored_language);
    // A language whose system locale is not installed keeps the C locale and
    // the English texts rather than failing the start.
    if (!wxLocale::IsAvailable(language))
    {
        wxLogVerbose("The locale of language %d is not installed; English texts are used.", stored_language);
        return;
    }
    wxLogNull quiet;
    auto locale = std::make_unique<wxLocale>();
    if (!locale->Init(language, wxLOCALE_LOAD_DEFAULT))
        return;
    // Catalogs come from the installation only: a folder the program happens
    // to be started in does not get to change its texts.
    wxLocale::AddCatalogLookupPathPrefix(wxFileName(GetInstallationFolder(), "locale").GetFullPath());
    locale->AddCatalog("Vellograf");
    m_locale = std::move(locale);
}

int VellografApp::OnExit()
{
    m_router.SetExiting(true);
    m_termination_timer.Stop();
    delete wxHelpProvider::Set(nullptr);
    // Settings stored and the log marked clean while the toolkit is still up.
    m_vgf_doc.Shutdown();
    m_vgf_doc.SetUi(nullptr);
    m_vgf_doc.SetGasCalibrationUi(nullptr);
    m_mu5_host.reset();
    m_device_dialogs.reset();
    m_instance_lock.Release();   // releases the instance name
    m_open_dialogs.reset();
    m_main_frame = nullptr;
    g_main_frame = nullptr;
    m_router.SetFrame(nullptr);
    m_router.Detach(*this);
    return wxApp::OnExit();
}

// The system ends the program (the session ends, a `kill`): nobody is there to
// answer, and a question would hold the end up until the system kills the
// program outright. A recording stops, unsaved data stay in the working folder
// for the recovery that the next start offers (the journal too), and the
// program ends without asking.
void VellografApp::OnTerminationPoll(wxTimerEvent&)
{
    if (!g_termination_requested.exchange(false, std::memory_order_acq_rel))
        return;
    // The main loop runs once the start is through (not in the start's own questions).
    const ETerminationEnd end =
        TerminationEndNow(m_open_dialogs ? m_open_dialogs->Count() : 0, IsMainLoopRunning());
    if (end == ETerminationEnd::Waits)
    {
        g_termination_requested.store(true, std::memory_order_release);
        return;
    }
    // From here on the program runs as if unattended: what fails on the way out
    // (a working folder removed under it fails the settings' and the journal's
    // saves) is said on standard error, where a message box would hold the end up;
    // so is what was logged before and not shown yet.
    if (auto* attended = dynamic_cast<CAttendedLog*>(wxLog::GetActiveTarget()))
        attended->SendToStandardError();
    delete wxLog::SetActiveTarget(new wxLogStderr);
    m_vgf_doc.SetUi(nullptr);
    StoreForTermination(m_main_frame.get(), m_vgf_doc, end);
    if (end == ETerminationEnd::ProcessEnds)
    {
        m_instance_lock.Release();
        std::fflush(nullptr);
        _exit(0);
    }
    if (!m_main_frame)
        ExitMainLoop();
}

void VellografApp::EndAsRequested()
{
    g_termination_requested.store(true, std::memory_order_release);
    wxTimerEvent now(m_termination_timer);
    OnTerminationPoll(now);
}

// ---- routing of the program's own events

namespace
{
struct SRoute
{
    wxEventTypeTag<wxCommandEvent> type;
    int id;
    void (CAppEventRouter::*handler)(wxCommandEvent&);
};

// Built on first use: the event types are numbered at start-up.
std::span<const SRoute> Routes()
{
    static const SRoute routes[] = {
        {BLOCK_EVT_EVENT_FIRED, wxID_ANY, &CAppEventRouter::OnEventFired},
        {wxEVT_MENU, ID_OFFLINE_METABOLIC, &CAppEventRouter::OnOfflineMetabolic},
        {wxEVT_RECORDING_STARTED, wxID_ANY, &CAppEventRouter::OnRecordingStarted},
        {wxEVT_ACQUISITION_STARTED, wxID_ANY, &CAppEventRouter::OnAcquisitionStarted},
        {wxEVT_RECORDING_BEGUN, wxID_ANY, &CAppEventRouter::OnRecordingBegun},
        {wxEVT_RECORDING_STOPPED, wxID_ANY, &CAppEventRouter::OnRecordingStopped},
        {BLOCK_EVT_MESSAGE, wxID_ANY, &CAppEventRouter::OnRecordingMessage},
        {wxEVT_WORKER_ENDED, wxID_ANY, &CAppEventRouter::OnAcquisitionEnded},
        {wxEVT_DISPLAY_CHANNEL_CHANGED, wxID_ANY, &CAppEventRouter::OnDisplayChanged},
        {wxEVT_REDRAW, wxID_ANY, &CAppEventRouter::OnRedraw},
        {wxEVT_NEW_DATA, wxID_ANY, &CAppEventRouter::OnNewData},
        {wxEVT_ACQ_SETTINGS_CHANGED, wxID_ANY, &CAppEventRouter::OnAcqSettingsChanged},
        {USB_EVT_ERROR, wxID_ANY, &CAppEventRouter::OnAcquisitionEnded},
        {wxEVT_PART_ACQUIRED, wxID_ANY, &CAppEventRouter::OnPartAcquired},
        {wxEVT_BLOCK_FULL, wxID_ANY, &CAppEventRouter::OnBlockFull},
        {wxEVT_PV_RESULTS_CHANGED, wxID_ANY, &CAppEventRouter::OnPVResults},
        {wxEVT_BP_RESULTS_CHANGED, wxID_ANY, &CAppEventRouter::OnBPResults},
        {wxEVT_METABOLIC_RESULTS_CHANGED, wxID_ANY, &CAppEventRouter::OnMetabolicResults},
        {wxEVT_OSB_RESULTS_CHANGED, wxID_ANY, &CAppEventRouter::OnOSBResults},
        {wxEVT_SHOW_STIMULUS_IMAGE, wxID_ANY, &CAppEventRouter::OnShowImage},
        {wxEVT_PLAY_MEDIA, wxID_ANY, &CAppEventRouter::OnPlayMedia},
        {DEVICE_EVT_HARDWARE_NAME, wxID_ANY, &CAppEventRouter::OnHardwareName},
        {wxEVT_STIMULATOR_CHANGED, wxID_ANY, &CAppEventRouter::OnStimulatorChanged},
        // A self-test's new report text is shown like the hardware text; the
        // recorder's front-panel stimulator controls refresh the stimulator bar.
        {EVT_DEVICE_TEST_REPORT, wxID_ANY, &CAppEventRouter::OnHardwareName},
        {EVT_STIM_CONTROLS_CHANGED, wxID_ANY, &CAppEventRouter::OnStimulatorChanged},
    };
    return routes;
}
}

void CAppEventRouter::Attach(wxEvtHandler& app)
{
    if (m_attached_to)
        Detach(*m_attached_to);
    for (const SRoute& route : Routes())
        app.Bind(route.type, route.handler, this, route.id);
    app.Bind(wxEVT_MOUSEWHEEL, &CAppEventRouter::OnMouseWheel, this);
    m_attached_to = &app;
}

void CAppEventRouter::Detach(wxEvtHandler& app)
{
    if (m_attached_to != &app)
        return;
    for (const SRoute& route : Routes())
        app.Unbind(route.type, route.handler, this, route.id);
    app.Unbind(wxEVT_MOUSEWHEEL, &CAppEventRouter::OnMouseWheel, this);
    m_attached_to = nullptr;
}

// The experiment event's index travels in the event's id, its action and macro name
// (as the worker's list held them) in the integer and the string.
void CAppEventRouter::OnEventFired(wxCommandEvent& event)
{
    if (m_frame)
        m_frame->OnEventFired(event.GetId(), event.GetInt(), event.GetString());
}

void CAppEventRouter::OnOfflineMetabolic(wxCommandEvent& event)
{
    if (m_frame)
        m_frame->OnOfflineMetabolicCalc(event);
}

void CAppEventRouter::OnRecordingStarted(wxCommandEvent&)
{
    if (m_frame)
        m_frame->UpdateRecordTool(1);
}

void CAppEventRouter::OnAcquisitionStarted(wxCommandEvent&)
{
    if (m_frame)
        m_frame->UpdateRecordTool(0);
}

void CAppEventRouter::OnRecordingBegun(wxCommandEvent&)
{
    if (m_frame)
        m_frame->UpdateMainWindowRecordButton();
}

void CAppEventRouter::OnRecordingStopped(wxCommandEvent&)
{
    if (!m_exiting && m_frame)
        m_frame->OnRecordingStopped(0);
}

// The recording's texts for the user travel in the event's string.
void CAppEventRouter::OnRecordingMessage(wxCommandEvent& event)
{
    if (m_frame)
        m_frame->ShowRecordingMessage(event.GetString());
    else
        wxLogWarning("%s", event.GetString());
}

// The worker or a USB reader ended the run: the frame stops it as Stop would.
void CAppEventRouter::OnAcquisitionEnded(wxCommandEvent&)
{
    if (m_frame)
        m_frame->OnRecordingStopped(1);
}

void CAppEventRouter::OnDisplayChanged(wxCommandEvent& event)
{
    // A trace's range changed (its channel number travels with the event): a
    // running recording's thresholds that follow that range take it too.
    if (m_doc && event.GetInt() >= 0)
        m_doc->GetDataModule().OnDisplayRangeChanged(event.GetInt());
    if (m_frame)
        m_frame->MarkActiveWindowDirty();
}

void CAppEventRouter::OnRedraw(wxCommandEvent&)
{
    if (m_frame)
        m_frame->RedrawActiveWindow(false);
}

void CAppEventRouter::OnNewData(wxCommandEvent&)
{
    if (!m_exiting && m_frame)
        m_frame->OnNewDataEvent();
}

// The document rebuilds its views from the new channels before any window
// shows them. The rebuild belongs to the change that posted the event, which
// has already decided whether the document counts as changed (a new or just
// loaded document does not).
void CAppEventRouter::OnAcqSettingsChanged(wxCommandEvent&)
{
    if (m_doc)
    {
        CDataModule& data = m_doc->GetDataModule();
        const auto modified = data.GetModifiedFlags() & CDataModule::MODIFIED_DOCUMENT;
        m_doc->OnAcquisitionSettingsChanged();
        if (!modified)
            data.ClearModifiedFlags(CDataModule::MODIFIED_DOCUMENT);
    }
    if (m_frame)
        m_frame->OnAcqSettingsChanged();
}

void CAppEventRouter::OnPartAcquired(wxCommandEvent&)
{
    if (!m_doc)
        return;
    CDataModule& data = m_doc->GetDataModule();
    int next = 0;
    data.OnPartMultipleSweepAcquired(next);
    const bool multiple_chart = data.GetAcquisitionSettings().m_acquisition_mode == RECORD_MODE_MULTIPLE_CHART;
    if (next != 0)
    {
        if (multiple_chart && m_frame)
            m_frame->SaveMultipleChartFile();
        data.StartNextSweep(next);
        return;
    }
    if (multiple_chart && m_frame)
        m_frame->SaveFile();
    if (m_frame)
        m_frame->ResetMainWindowSelection();
}

// The recording goes on in a new block; a run that cannot is stopped, and the
// frame hears of it as of any stop.
void CAppEventRouter::OnBlockFull(wxCommandEvent&)
{
    if (m_doc)
        m_doc->GetDataModule().OnRecordingBlockFull();
}

void CAppEventRouter::OnPVResults(wxCommandEvent&)
{
    if (m_frame)
        m_frame->OnJournalText(CMainFrame::JOURNAL_PV_LOOP);
}

// The result set's index travels in the event's integer.
void CAppEventRouter::OnBPResults(wxCommandEvent& event)
{
    if (m_frame)
        m_frame->OnJournalText(CMainFrame::JOURNAL_BP, event.GetInt());
}

// The reporting bar's calculation kind travels in the event's integer (11: the
// mixing chamber; anything else the breath-by-breath calculation).
void CAppEventRouter::OnMetabolicResults(wxCommandEvent& event)
{
    if (m_frame)
        m_frame->OnJournalText(event.GetInt() == CKymOnlineCalcData::KIND_MIXING_CHAMBER
                                   ? CMainFrame::JOURNAL_METABOLIC_2
                                   : CMainFrame::JOURNAL_METABOLIC);
}

void CAppEventRouter::OnOSBResults(wxCommandEvent&)
{
    if (m_frame)
        m_frame->OnJournalText(CMainFrame::JOURNAL_OSB);
}

void CAppEventRouter::OnShowImage(wxCommandEvent&)
{
    if (m_frame)
        m_frame->ShowMacroImage(false);
}

void CAppEventRouter::OnPlayMedia(wxCommandEvent&)
{
    if (m_frame)
        m_frame->PlayMacroMedia();
}

void CAppEventRouter::OnHardwareName(wxCommandEvent& event)
{
    if (m_frame)
        m_frame->UpdateHardwareName(event.GetString());
}

void CAppEventRouter::OnStimulatorChanged(wxCommandEvent&)
{
    if (m_frame)
        m_frame->UpdateMainWindowStimToolbar();
}

// The window under the wheel gets the event too.
void CAppEventRouter::OnMouseWheel(wxMouseEvent& event)
{
    if (m_frame)
        m_frame->OnMouseWheel(event);
    event.Skip();
}
