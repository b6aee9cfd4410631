#pragma once
#include <wx/app.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include "document/VgfDocument.h"
#include "document/VgfDocumentDialogs.h"
#include "frame/MainFrame.h"

#include <memory>

class wxSingleInstanceChecker;

// The application object: starts the program, owns the document and its
// top-level state for the whole run and shuts it down in order.
class VellografApp : public wxApp
{
public:
    // Program name the single-instance name is made from.
    static const wxString INSTANCE_NAME_PREFIX;   // "VellografStudio"
    static const wxString ANALYSIS_ONLY_MESSAGE;

    VellografApp();
    ~VellografApp() override;

    bool OnInit() override;
    int OnExit() override;

    CMainFrame* GetMainFrame() const { return m_main_frame.get(); }
    CVgfDocument& GetDocument() { return m_vgf_doc; }
    bool IsExiting() const { return m_exiting; }

    // "VellografStudio-<login name>".
    static wxString GetInstanceName();

private:
    void CheckSingleInstance();
    void OnTerminationPoll(wxTimerEvent& event);
    void OnDisplayChannelChanged(wxCommandEvent& event);

    // Before the document: the document asks through it until it goes.
    CVgfDocumentDialogs m_dialogs;
    CVgfDocument m_vgf_doc;
    bool m_exiting = false;
    std::unique_ptr<wxSingleInstanceChecker> m_instance_checker;

    // Cleared by the toolkit when the frame is destroyed.
    wxWeakRef<CMainFrame> m_main_frame;
    wxTimer m_termination_timer;

    wxDECLARE_EVENT_TABLE();
};

VellografApp& wxGetApp();

// The main frame created at start-up; null before, and once the toolkit destroyed it.
extern wxWeakRef<CMainFrame> g_main_frame;
