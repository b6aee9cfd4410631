#include "app/VellografApp.h"
#include "frame/MainFrame.h"

#include "channels/DisplayChannel.h"
#include "platform/FtdiLibrary.h"

#include <wx/cshelp.h>
#include <wx/filename.h>
#include <wx/fs_inet.h>
#include <wx/fs_mem.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/snglinst.h>
#include <wx/utils.h>

#include <atomic>
#include <csignal>
#include <cstdio>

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

constexpr int ID_TERMINATION_TIMER = wxID_HIGHEST + 1;
constexpr int TERMINATION_POLL_MS = 200;

// Without a user to answer (VGF_UNATTENDED set: scripted runs, tests) no
// dialog is shown: every question takes its cautious answer and messages go
// to standard error.
bool IsUnattended()
{
    wxString value;
    return wxGetEnv(wxT("VGF_UNATTENDED"), &value) && !value.empty() && value != wxT("0");
}
}

wxBEGIN_EVENT_TABLE(VellografApp, wxApp)
    EVT_TIMER(ID_TERMINATION_TIMER, VellografApp::OnTerminationPoll)
    EVT_COMMAND(wxID_ANY, wxEVT_DISPLAY_CHANNEL_CHANGED, VellografApp::OnDisplayChannelChanged)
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
// folder: it runs analysis-only. The lock lives in the per-user data folder,
// so that a run pointed at another folder is another user's instance.
void VellografApp::CheckSingleInstance()
{
    const wxString lock_folder = wxPathOnly(CVgfDocument::GetLocalAppFolder());
    {
        wxLogNull quiet;
        if (!lock_folder.empty() && !wxDirExists(lock_folder))
            wxFileName::Mkdir(lock_folder, 0700, wxPATH_MKDIR_FULL);
    }
    auto checker = std::make_unique<wxSingleInstanceChecker>();
    {
        wxLogNull quiet;   // a checker that cannot be made counts as the first instance
        if (!checker->Create(GetInstanceName(), lock_folder))
            return;
    }
    m_instance_checker = std::move(checker);
    if (m_instance_checker->IsAnotherRunning())
    {
        wxLogMessage("%s", wxGetTranslation(ANALYSIS_ONLY_MESSAGE));
        m_vgf_doc.SetAnalysisOnly(true);
    }
}

bool VellografApp::OnInit()
{
    m_exiting = false;
    if (!wxApp::OnInit())
        return false;
    SetAppName("Vellograf");

    // A session logout or `kill` closes the frame the same way the user would,
    // so that nothing is left half-written.
    std::signal(SIGTERM, OnTerminationSignal);
    std::signal(SIGINT, OnTerminationSignal);

    if (IsUnattended())
        delete wxLog::SetActiveTarget(new wxLogStderr);
    else
        m_vgf_doc.SetUi(&m_dialogs);

    // Only the FTDI outputs need the library; its absence is said once.
    const wxString ftdi = ProbeFtdiLibrary();
    if (!ftdi.empty())
    {
        std::fputs(ftdi.utf8_str(), stdout);
        std::fflush(stdout);
    }
    wxInitAllImageHandlers();

    CheckSingleInstance();
    m_vgf_doc.Initialize();

    wxFileSystem::AddHandler(new wxMemoryFSHandler);
    wxFileSystem::AddHandler(new wxInternetFSHandler);
    delete wxHelpProvider::Set(new wxSimpleHelpProvider);

    m_main_frame = new CMainFrame(nullptr);
    g_main_frame = m_main_frame.get();
    m_main_frame->Show(true);
    SetTopWindow(m_main_frame);

    if (m_vgf_doc.IsCrashed())
    {
        switch (m_vgf_doc.RunCrashRecoveryChoice())
        {
        case CrashChoiceResult::EndProgram:
            m_main_frame->Destroy();
            return false;
        case CrashChoiceResult::OpenCrashData:
            // The frame cannot open data files yet: say where the data are.
            wxLogMessage(_("The data of the last run are kept in: %s"), m_vgf_doc.GetCrashDataPath());
            break;
        case CrashChoiceResult::Continue:
            break;
        }
    }

    m_termination_timer.Start(TERMINATION_POLL_MS);
    return true;
}

int VellografApp::OnExit()
{
    m_exiting = true;
    m_termination_timer.Stop();
    delete wxHelpProvider::Set(nullptr);
    // Settings stored and the log marked clean while the toolkit is still up.
    m_vgf_doc.Shutdown();
    m_vgf_doc.SetUi(nullptr);
    m_instance_checker.reset();   // releases the instance name
    m_main_frame = nullptr;
    g_main_frame = nullptr;
    return wxApp::OnExit();
}

void VellografApp::OnTerminationPoll(wxTimerEvent&)
{
    if (!g_termination_requested.exchange(false, std::memory_order_acq_rel))
        return;
    if (wxWindow* top = GetTopWindow())
        top->Close(false);
    else
        ExitMainLoop();
}

// A trace changed its range or scrolled: whatever window shows it redraws.
void VellografApp::OnDisplayChannelChanged(wxCommandEvent&)
{
    if (m_main_frame)
        m_main_frame->MarkActiveWindowDirty();
}
