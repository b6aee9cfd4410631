#include "app/VellografApp.h"
#include "frame/MainFrame.h"

#include "channels/DisplayChannel.h"

#include <atomic>
#include <csignal>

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

bool VellografApp::OnInit()
{
    if (!wxApp::OnInit())
        return false;
    SetAppName("Vellograf");

    // A session logout or `kill` closes the frame the same way the user would,
    // so that nothing is left half-written.
    std::signal(SIGTERM, OnTerminationSignal);
    std::signal(SIGINT, OnTerminationSignal);
    m_termination_timer.Start(TERMINATION_POLL_MS);

    m_main_frame = new CMainFrame(nullptr);
    m_main_frame->Show(true);
    SetTopWindow(m_main_frame);
    return true;
}

int VellografApp::OnExit()
{
    m_termination_timer.Stop();
    m_main_frame = nullptr;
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
