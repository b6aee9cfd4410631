#pragma once
#include <wx/app.h>
#include <wx/timer.h>

class CMainFrame;

// The application object: starts the program, owns its top-level state for the
// whole run and shuts it down in order.
class VellografApp : public wxApp
{
public:
    VellografApp();

    bool OnInit() override;
    int OnExit() override;

    CMainFrame* GetMainFrame() const { return m_main_frame; }

private:
    void OnTerminationPoll(wxTimerEvent& event);

    CMainFrame* m_main_frame = nullptr;
    wxTimer m_termination_timer;

    wxDECLARE_EVENT_TABLE();
};

VellografApp& wxGetApp();
