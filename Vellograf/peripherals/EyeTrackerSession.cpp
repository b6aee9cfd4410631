/*
 * Compares, on each timer step, the open document's data module, its eye tracker switch and its
 * record state with what the step before left, and attaches, begins, drains or ends accordingly.
 * While recording, text records go from the link through the block's gaze data parser into samples
 * and the capture file. A set m_block means the recording has been taken up, even when its
 * connection failed. The tracker's address is not held here: ResolveAddress reads it from the
 * shared gaze display settings at each use.
 */
#include "peripherals/EyeTrackerSession.h"

#include "peripherals/EyeTrackerDialog.h"

#include "computed/GazePointData.h"
#include "datamodule/DataModule.h"
#include "devices/eyetracker/SimulatedEyeTracker.h"
#include "foundation/CheckedFile.h"
#include "foundation/Folders.h"
#include "foundation/MemberLines.h"

#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

#include <sstream>

CEyeTrackerSession::CEyeTrackerSession(ModuleSource module) : m_module(std::move(module)), m_timer(this)
{
    Bind(wxEVT_TIMER, &CEyeTrackerSession::OnTimer, this);
    m_timer.Start(POLL_MS);
    // With the simulated tracker chosen, it is the one the settings name until
    // the user names another.
    if (CSimulatedEyeTracker::IsChosenByEnvironment())
        CGazePointData::DisplaySettings().tracker_host = CSimulatedEyeTracker::HOST_NAME;
}

CEyeTrackerSession::~CEyeTrackerSession()
{
    m_timer.Stop();
    // A sender still held by a data module has only a weak pointer to the link, so once this
    // object is gone it returns false.
    m_link->Close();
}

bool CEyeTrackerSession::ResolveAddress(wxString& host, int& port)
{
    const CGazeDisplaySettings& settings = CGazePointData::DisplaySettings();
    host = settings.tracker_host;
    port = settings.tracker_port;
    // The simulated name is matched without regard to case and replaces the port as well, so the
    // port in the settings plays no part then. On failure host and port still hold the settings'
    // values.
    if (host.CmpNoCase(CSimulatedEyeTracker::HOST_NAME) == 0)
    {
        CSimulatedEyeTracker* simulated = CSimulatedEyeTracker::Shared();
        if (!simulated)
            return false;
        host = wxS("127.0.0.1");
        port = simulated->GetPort();
    }
    return true;
}

bool CEyeTrackerSession::SaveAddress(const wxString& workingFolder, wxString* failure)
{
    // This return leaves failure untouched; only an attempted write sets it.
    if (workingFolder.empty() || !wxFileName::DirExists(workingFolder))
        return false;
    const CGazeDisplaySettings& settings = CGazePointData::DisplaySettings();
    // One key and value per line, each field closed by ^, for example EYETRACKER_PORT^4000^. The
    // host goes through the escape that LoadAddress undoes.
    const wxString text = wxS("EYETRACKER_HOST^") + EscapeGazeField(settings.tracker_host) +
                          wxString::Format(wxS("^\r\nEYETRACKER_PORT^%d^\r\n"), settings.tracker_port);
    // The string_view below only points into this buffer, so it must live until the write has
    // returned.
    const wxScopedCharBuffer bytes = text.utf8_str();
    const wxString why =
        CCheckedFile::ReplaceWhole(JoinPath(workingFolder, ADDRESS_FILE), std::string_view(bytes.data(), bytes.length()));
    if (failure)
        *failure = why;
    return why.empty();
}

void CEyeTrackerSession::LoadAddress(const wxString& workingFolder)
{
    const wxString path = JoinPath(workingFolder, ADDRESS_FILE);
    // A missing file is an ordinary case, so wxWidgets' message about the failed open is held
    // back.
    wxLogNull quiet;
    wxFFile file(path, wxS("rb"));
    wxString text;
    // A few lines; anything larger is not this file.
    if (!file.IsOpened() || file.Length() > 4096 || !file.ReadAll(&text, wxConvUTF8))
        return;
    CGazeDisplaySettings& settings = CGazePointData::DisplaySettings();
    // The '\0' turns off wxSplit's escape character; with the default, a backslash in the text
    // would be taken as one. Trim below removes the CR left by the CR LF line ends.
    for (const wxString& line : wxSplit(text, '\n', '\0'))
    {
        const std::vector<wxString> fields = SplitFields(wxString(line).Trim(), '^');
        if (fields.size() < 2)
            continue;
        // Lines count independently: a port of 0 or 70000 is passed over while a good host line
        // still applies, and of two valid lines with the same key the later wins.
        int32_t port = 0;
        if (fields[0] == wxS("EYETRACKER_HOST") && !fields[1].empty())
            settings.tracker_host = UnescapeGazeField(fields[1]).Left(255);
        else if (fields[0] == wxS("EYETRACKER_PORT") && ParseMemberInt(fields[1], port) && port > 0 && port <= 65535)
            settings.tracker_port = port;
    }
}

void CEyeTrackerSession::Say(const wxString& text)
{
    // Kept even without a sink, since Poll may repeat it and GetStatusText returns it.
    m_status = text;
    if (m_status_sink)
        m_status_sink(text);
}

void CEyeTrackerSession::OnTimer(wxTimerEvent&)
{
    Poll();
}

void CEyeTrackerSession::Attach(CDataModule* module, bool on)
{
    if (!module)
        return;
    // Read only for a newly met module, not when the switch alone changes. This relies on Poll
    // updating m_attached after the call.
    if (module != m_attached)
        LoadAddress(module->GetWorkingFolder());
    if (on)
    {
        // The sender is kept by the module, so it gets a weak pointer and does not prolong the
        // link's life.
        std::weak_ptr<CEyeTrackerLink> weak = m_link;
        module->SetUserDataSender([weak](const wxString& text) {
            const std::shared_ptr<CEyeTrackerLink> link = weak.lock();
            if (!link)
                return false;
            wxString host;
            int port = 0;
            // The address is resolved at the moment of sending, so changed settings take effect on
            // an unconnected link; a connected one keeps its address.
            if (!link->IsConnected() && ResolveAddress(host, port))
                link->SetAddress(host, port);
            return link->SendUserData(text);
        });
    }
    else
        module->SetUserDataSender({});
    module->SetEyeLinkOn(on);
}

void CEyeTrackerSession::Poll()
{
    // End sets 4 after this test has run, so the status is repeated on the fourth step that
    // follows, about 200 ms later.
    if (m_say_again > 0 && --m_say_again == 0)
        Say(m_status);
    CDataModule* module = m_module ? m_module() : nullptr;
    const bool on = module && module->GetOptionFlag(EYE_TRACKER_DEVICE);
    if (module != m_attached || (module && on != module->IsEyeLinkOn()))
    {
        Attach(module, on);
        m_attached = module;
    }
    // A changed or closed module ends the block before anything below can reach through it. With
    // m_block cleared, a recording of the new module can begin in this same step.
    if (m_block && module != m_block_module)
        End(false);
    // Both bits must be set: acquiring without writing to file is not a recording here. Turning
    // the switch off midway also ends the block.
    const bool recording =
        module && on && (module->GetRecordState() & (RECORD_ACQUIRING | RECORD_TO_FILE)) == (RECORD_ACQUIRING | RECORD_TO_FILE);
    if (recording && !m_block)
        Begin(*module);
    else if (!recording && m_block)
        End(true);
    else if (m_block)
        Drain();
}

void CEyeTrackerSession::Begin(CDataModule& module)
{
    // Without a block m_block stays null, so Poll comes back here on its next step.
    COnlineBlock* block = module.GetRecordingBlock();
    if (!block)
        return;
    wxString host;
    int port = 0;
    if (!ResolveAddress(host, port))
    {
        Say(_("The simulated eye tracker could not start."));
        return;
    }
    m_link->SetAddress(host, port);
    if (!m_link->IsConnected() && m_link->Connect() != 0)
    {
        Say(m_link->GetLastError());
        wxLogWarning(_("Eye tracking is on, but %s: this recording has no gaze data."), m_link->GetLastError());
        // Not asked again for this recording.
        m_block = block;
        m_block_module = &module;
        return;
    }
    m_link->StartData();
    wxString discarded;
    m_link->TakeRecords(discarded);   // records from before the recording
    m_block = block;
    m_block_module = &module;
    CGazePointData& gaze = block->GetGazeData();
    gaze = CGazePointData();
    const wxString folder = block->GetWorkingFolder();
    // Truncating leaves the write position at 0, which Drain takes as the sign that the header is
    // still due.
    if (!folder.empty() && wxFileName::DirExists(folder))
        m_capture.open(JoinPath(folder, CAPTURE_FILE).fn_str(), std::ios::binary | std::ios::trunc);
    Say(wxString::Format(_("Eye tracker connected at %s:%d"), host, port));
}

void CEyeTrackerSession::Drain()
{
    if (!m_block || !m_link->IsConnected())
        return;
    CGazePointData& gaze = m_block->GetGazeData();
    const CEyeTrackerLink::SInfo info = m_link->GetInfo();
    // The width stays at 0 until the tracker has told its screen, so these details are copied once
    // per block.
    if (info.screen_known && gaze.m_screen_width <= 0.0f)
    {
        gaze.SetScreen(info.left, info.top, info.width, info.height);
        gaze.m_tracker_name = info.name;
        gaze.m_tracker_serial_number = info.serial;
        gaze.m_tracker_api = info.api;
        gaze.m_tracker_company = info.company;
    }
    // Samples are kept from the screen's size on: before it they have no place.
    if (gaze.m_screen_width <= 0.0f)
        return;
    if (m_capture.is_open() && m_capture.tellp() == 0)
        gaze.WriteCaptureHeader(m_capture);
    wxString text;
    if (m_link->TakeRecords(text) == 0)
        return;
    const size_t before = gaze.m_samples.size();
    std::ostream* capture = m_capture.is_open() ? static_cast<std::ostream*>(&m_capture) : nullptr;
    // Without a block folder the samples are still kept with the block.
    std::ostringstream none;
    gaze.ParseRecords(text, capture ? capture : &none);
    if (before == 0 && !gaze.m_samples.empty())
    {
        // The first sample arrived a moment ago; the newest one now.
        const double lead = static_cast<double>(gaze.m_samples.back().m_time) - gaze.m_samples.front().m_time;
        // Example: first sample at 10.00 s and newest at 10.04 s give a lead of 0.04, so the start
        // time is now less 40 ms.
        gaze.m_start_time = wxDateTime::UNow() - wxTimeSpan::Milliseconds(static_cast<wxLongLong_t>(lead * 1000.0));
    }
}

// With moduleAlive false neither the block nor its module is reached through; the capture file is
// closed and the pointers are dropped.
void CEyeTrackerSession::End(bool moduleAlive)
{
    if (moduleAlive && m_link->IsConnected())
    {
        // Data stop first, then the last Drain takes what is waiting. It needs m_block and the
        // open capture file, so both are let go only afterwards.
        m_link->StopData();
        Drain();
    }
    if (m_capture.is_open())
        m_capture.close();
    if (moduleAlive && m_block && m_block_module)
    {
        const CGazePointData& gaze = m_block->GetGazeData();
        // The document's record names the tracker and screen of its last recording.
        CGazePointData& document = m_block_module->GetEyeTrackerData();
        // A recording that never learned the screen leaves the document's earlier tracker details
        // in place.
        if (gaze.m_screen_width > 0.0f)
        {
            document.SetScreen(gaze.m_origin_x, gaze.m_origin_y, gaze.m_screen_width, gaze.m_screen_height);
            document.m_tracker_name = gaze.m_tracker_name;
            document.m_tracker_serial_number = gaze.m_tracker_serial_number;
            document.m_tracker_api = gaze.m_tracker_api;
            document.m_tracker_company = gaze.m_tracker_company;
        }
        // After a failed connection with no samples, the message from Begin stays instead of a
        // count of zero.
        if (m_link->IsConnected() || !gaze.m_samples.empty())
        {
            Say(wxString::Format(_("Eye tracking: %zu gaze samples recorded"), gaze.m_samples.size()));
            m_say_again = 4;
        }
    }
    m_block = nullptr;
    m_block_module = nullptr;
}
