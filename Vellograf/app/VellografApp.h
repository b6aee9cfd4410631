#pragma once
#include <wx/app.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include "app/DeviceDialogs.h"
#include "app/Mu5DeviceHost.h"
#include "calibration/GasCalibrationDialogs.h"
#include "document/VgfDocument.h"
#include "document/VgfDocumentDialogs.h"
#include "frame/MainFrame.h"
#include "platform/FolderLock.h"

#include <memory>

class wxLocale;

class COpenDialogCount;

// Routes the program's own events to the frame and the document. The data
// module, the recording block, the devices, the USB transport and the bar
// panels post them to their own handler from any thread; none handles them, so
// the toolkit hands them to the application object, on which the router binds
// its table. Every handler runs on the GUI thread.
class CAppEventRouter : public wxEvtHandler
{
public:
    // Binds (unbinds) the routing table on the application object.
    void Attach(wxEvtHandler& app);
    void Detach(wxEvtHandler& app);

    void SetFrame(CMainFrame* frame) { m_frame = frame; }
    void SetDocument(CVgfDocument* document) { m_doc = document; }
    // From the start of the application's exit on, recording-stopped and
    // new-data events are dropped.
    void SetExiting(bool exiting) { m_exiting = exiting; }
    bool IsExiting() const { return m_exiting; }

    // The handlers of the table, bound by Attach.
    void OnEventFired(wxCommandEvent& event);
    void OnOfflineMetabolic(wxCommandEvent& event);
    void OnRecordingStarted(wxCommandEvent& event);
    void OnAcquisitionStarted(wxCommandEvent& event);
    void OnRecordingBegun(wxCommandEvent& event);
    void OnRecordingStopped(wxCommandEvent& event);
    void OnRecordingMessage(wxCommandEvent& event);
    void OnAcquisitionEnded(wxCommandEvent& event);
    void OnDisplayChanged(wxCommandEvent& event);
    void OnRedraw(wxCommandEvent& event);
    void OnNewData(wxCommandEvent& event);
    void OnAcqSettingsChanged(wxCommandEvent& event);
    void OnPartAcquired(wxCommandEvent& event);
    void OnBlockFull(wxCommandEvent& event);
    void OnPVResults(wxCommandEvent& event);
    void OnBPResults(wxCommandEvent& event);
    void OnMetabolicResults(wxCommandEvent& event);
    void OnOSBResults(wxCommandEvent& event);
    void OnShowImage(wxCommandEvent& event);
    void OnPlayMedia(wxCommandEvent& event);
    void OnHardwareName(wxCommandEvent& event);
    void OnStimulatorChanged(wxCommandEvent& event);
    void OnMouseWheel(wxMouseEvent& event);

private:
    wxWeakRef<CMainFrame> m_frame;
    CVgfDocument* m_doc = nullptr;
    bool m_exiting = false;
    wxEvtHandler* m_attached_to = nullptr;
};

// The application object: starts the program, owns the document and its
// top-level state for the whole run and shuts it down in order.
class VellografApp : public wxApp, public IApplicationDocument
{
public:
    // Program name the single-instance name is made from.
    static const wxString INSTANCE_NAME_PREFIX;   // "VellografStudio"
    static const wxString ANALYSIS_ONLY_MESSAGE;

    VellografApp();
    ~VellografApp() override;

    bool OnInit() override;
    int OnExit() override;
    // The command line takes one optional data or settings file to open.
    void OnInitCmdLine(wxCmdLineParser& parser) override;
    bool OnCmdLineParsed(wxCmdLineParser& parser) override;

    CMainFrame* GetMainFrame() const { return m_main_frame.get(); }
    CVgfDocument& GetDocument() override { return m_vgf_doc; }
    bool IsExiting() const { return m_router.IsExiting(); }
    CAppEventRouter& GetEventRouter() { return m_router; }

    // "VellografStudio-<login name>".
    static wxString GetInstanceName();

private:
    void CheckSingleInstance();
    void OnTerminationPoll(wxTimerEvent& event);
    // Ends the program as a termination request does, now when nothing stands
    // in the way (else at the next poll).
    void EndAsRequested();

    // Before the document: the document asks through it until it goes.
    CVgfDocumentDialogs m_dialogs;
    CGasCalibrationDialogs m_gas_calibration;
    std::unique_ptr<CDeviceDialogs> m_device_dialogs;
    std::unique_ptr<CMu5DeviceHost> m_mu5_host;
    CVgfDocument m_vgf_doc;
    CAppEventRouter m_router;
    CFolderLock m_instance_lock;
    // The user-interface language; none when the system lacks that locale.
    std::unique_ptr<wxLocale> m_locale;
    void ApplyLanguage(int stored_language);

    // The file named on the command line, absolute; empty when none was given.
    wxString m_command_line_file;

    // Cleared by the toolkit when the frame is destroyed.
    wxWeakRef<CMainFrame> m_main_frame;
    wxTimer m_termination_timer;
    // The modal dialogs on the screen now (a termination request cannot end them).
    std::unique_ptr<COpenDialogCount> m_open_dialogs;

    wxDECLARE_EVENT_TABLE();
};

VellografApp& wxGetApp();

// The main frame created at start-up; null before, and once the toolkit destroyed it.
extern wxWeakRef<CMainFrame> g_main_frame;
