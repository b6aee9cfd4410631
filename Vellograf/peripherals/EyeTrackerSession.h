#pragma once
// Eye tracking while the program runs: while the eye tracker's switch is on, the
// data module's user texts (stimulus images, colours) go to the tracker through
// the link; while a recording to file runs, the tracker's records are taken on a
// short timer and parsed into the recording block's gaze data, each kept sample
// also written to the block folder's capture file. The block's gaze data are then
// saved with it. Everything here runs on the GUI thread; the link reads the socket
// on a thread of its own.
#include "devices/eyetracker/EyeTrackerLink.h"

#include <wx/event.h>
#include <wx/timer.h>

#include <fstream>
#include <functional>
#include <memory>

class CDataModule;
class COnlineBlock;

class CEyeTrackerSession : public wxEvtHandler
{
public:
    static constexpr int POLL_MS = 50;
    static constexpr const char* CAPTURE_FILE = "gazepoint_capture.txt";

    // The data module of the open document (null when none).
    using ModuleSource = std::function<CDataModule*()>;
    explicit CEyeTrackerSession(ModuleSource module);
    ~CEyeTrackerSession() override;

    // Where the session says what it does (the frame's status line).
    void SetStatusSink(std::function<void(const wxString&)> sink) { m_status_sink = std::move(sink); }

    // One step of the timer (tests call it directly).
    void Poll();

    // The host and port the link is pointed at: the user's, or the simulated
    // tracker's when the host is "simulated".
    static bool ResolveAddress(wxString& host, int& port);
    // The tracker's address is a setting of this computer, kept in the working
    // folder's "eyetracker_setup.txt" (never in a document). Load leaves the
    // settings as they are when the file is absent or names no valid address.
    static constexpr const char* ADDRESS_FILE = "eyetracker_setup.txt";
    // False with `failure` (the file and the system's reason) when the file
    // could not be written; an old file then stays as it was.
    static bool SaveAddress(const wxString& workingFolder, wxString* failure = nullptr);
    static void LoadAddress(const wxString& workingFolder);
    bool IsCapturing() const { return m_block != nullptr; }
    const CEyeTrackerLink& GetLink() const { return *m_link; }
    wxString GetStatusText() const { return m_status; }

private:
    void OnTimer(wxTimerEvent& event);
    void Begin(CDataModule& module);
    void Drain();
    void End(bool moduleAlive);
    void Attach(CDataModule* module, bool on);
    void Say(const wxString& text);

    ModuleSource m_module;
    wxTimer m_timer;
    // Shared with the data module's user-text sender, which must not outlive it.
    std::shared_ptr<CEyeTrackerLink> m_link = std::make_shared<CEyeTrackerLink>();
    // Compared only, never reached through: the module may be gone.
    CDataModule* m_attached = nullptr;       // the module whose user texts go to the link
    CDataModule* m_block_module = nullptr;   // the module of the block below
    COnlineBlock* m_block = nullptr;         // the block being recorded into
    std::ofstream m_capture;
    wxString m_status;
    std::function<void(const wxString&)> m_status_sink;
    // The recording window clears the status line when a recording stops, maybe
    // after the session said its word: it is said again a few steps later.
    int m_say_again = 0;
};
