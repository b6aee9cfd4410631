#pragma once
#include <wx/app.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include "frame/MainFrame.h"

// The application object: starts the program, owns its top-level state for the
// whole run and shuts it down in order.
class VellografApp : public wxApp
{
public:
    VellografApp();

    bool OnInit() override;
    int OnExit() override;

    CMainFrame* GetMainFrame() const { return m_main_frame.get(); }

private:
    void OnTerminationPoll(wxTimerEvent& event);
    void OnDisplayChannelChanged(wxCommandEvent& event);

    // Cleared by the toolkit when the frame is destroyed.
    wxWeakRef<CMainFrame> m_main_frame;
    wxTimer m_termination_timer;

    wxDECLARE_EVENT_TABLE();
};

VellografApp& wxGetApp();
