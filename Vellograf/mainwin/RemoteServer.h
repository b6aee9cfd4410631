#pragma once
// The remote-control server of the main recording window: another program on
// this computer connects over TCP on the loopback interface and sends short
// "^"-separated text messages, which become marks while a recording runs.
// A message that is no command, a time field that is no time, a mark text cut
// to its bound, a mark over the rate and a mark outside the block so far (from
// its first sample to the present moment; none is made) are answered with one
// line starting "ERR "; nothing else is sent.
//
// Everything runs on the GUI thread, driven by the toolkit's socket events;
// no call waits. Marks go to the acquisition worker through the sink only when
// its mark slot is free; otherwise they wait here (a bounded queue) and a
// short timer hands them on.
#include <wx/datetime.h>
#include <wx/event.h>
#include <wx/socket.h>
#include <wx/string.h>
#include <wx/timer.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>

#include "mainwin/RemoteServerCommand.h"

// What the server needs of the rest of the program.
class IRemoteServerSink
{
public:
    virtual ~IRemoteServerSink() = default;
    // Shows a text in field 1 of the frame's status line.
    virtual void ShowStatusText(const wxString& text) = 0;
    // True while a recording runs (not while idle, previewing or stopping).
    virtual bool IsRecording() = 0;
    // Samples per second of the recording.
    virtual double GetSamplingRate() = 0;
    // The samples recorded so far in the block being recorded.
    virtual int32_t GetCurrentSample() = 0;
    // How many samples the recorder takes before they arrive (those of one read).
    virtual int32_t GetRecorderLatency() = 0;
    // The start time of the block being recorded (invalid when none).
    virtual wxDateTime GetRecordingBlockStartTime() = 0;
    // True when a mark handed on now would not have to wait for the worker.
    virtual bool CanAddMarkNow() = 0;
    // Hands a mark to the recording (channel -1: none; position -1: now); 0 on success.
    virtual int AddMarkAt(const wxString& text, int channel, int position, int kind) = 0;
};

class CRemoteServer : public wxEvtHandler
{
public:
    static constexpr int SERVER_ID = 13954;
    static constexpr int CLIENT_ID = 13955;
    static constexpr size_t READ_SIZE = 2000;
    static constexpr size_t BUFFER_SIZE = 2048;
    // Connections beyond this are closed at once.
    static constexpr size_t MAX_CLIENTS = 8;
    // A client sending more reads than this within one second is dropped.
    static constexpr int MAX_MESSAGES_PER_SECOND = 100;
    // Marks waiting for the worker's slot; beyond this the oldest kept, new dropped.
    static constexpr size_t MAX_PENDING_MARKS = 256;
    // Characters of a mark's text; a longer one is cut there.
    static constexpr size_t MAX_MARK_TEXT = 256;
    // Marks from all clients together within one second; more are dropped.
    static constexpr int MAX_MARKS_PER_SECOND = 50;

    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    explicit CRemoteServer(IRemoteServerSink& sink);
    ~CRemoteServer() override;
    CRemoteServer(const CRemoteServer&) = delete;
    CRemoteServer& operator=(const CRemoteServer&) = delete;

    // The start request (an acquisition-settings change, a recording start):
    // forgets the experiment's start; the first request with a port above 0
    // creates the server on the loopback address at the low 16 bits of the
    // port. A port that cannot be listened on is not tried again.
    void Start(int32_t port);

    bool HasServer() const { return m_server != nullptr; }
    bool IsListening() const;
    // The address the server is bound to ("127.0.0.1"), empty when none.
    wxString GetBoundAddress() const;
    unsigned short GetBoundPort() const;
    size_t GetClientCount() const { return m_clients.size(); }
    int32_t GetExperimentStartSample() const { return m_experiment_start; }
    size_t GetPendingMarkCount() const { return m_pending.size(); }
    // Connections refused because the limit was reached, clients dropped for
    // flooding or for text that is not UTF-8.
    int GetRefusedCount() const { return m_refused; }
    int GetDroppedCount() const { return m_dropped; }

    // The clock of the flood limit and of "now" for "cmdstart" (tests step it).
    void SetClockForTesting(Clock clock) { m_clock = std::move(clock); }
    void SetNowForTesting(std::function<wxDateTime()> now) { m_now = std::move(now); }

    // One message as a client's read delivers it (status line, then the mark);
    // the reply to send back ("ERR ..." and a line end), empty for none.
    wxString HandleMessage(const wxString& message);
    // Hands waiting marks on while the worker's slot is free.
    void FlushPendingMarks();

private:
    struct Client
    {
        std::chrono::steady_clock::time_point window_start{};
        int reads_in_window = 0;
    };

    void OnServerEvent(wxSocketEvent& event);
    void OnSocketEvent(wxSocketEvent& event);
    void OnFlushTimer(wxTimerEvent& event);
    void ReadFrom(wxSocketBase* socket);
    bool CountRead(Client& client);
    bool CountMark();
    void DropClient(wxSocketBase* socket, const wxString& why);
    void CloseClient(wxSocketBase* socket);
    bool AddMark(const wxString& text, int32_t position, int kind);
    void LogOnce(bool& said, const wxString& text);

    IRemoteServerSink& m_sink;
    std::unique_ptr<wxSocketServer> m_server;
    // Client sockets are destroyed with Destroy() (the toolkit's deferred delete).
    std::map<wxSocketBase*, Client> m_clients;
    int32_t m_experiment_start = -1;

    struct PendingMark
    {
        wxString text;
        int32_t position;
        int kind;
    };
    std::deque<PendingMark> m_pending;
    wxTimer m_flush_timer;

    Clock m_clock;
    std::function<wxDateTime()> m_now;
    RemoteKeywords m_keywords;
    std::chrono::steady_clock::time_point m_mark_window_start{};
    int m_marks_in_window = 0;
    int m_refused = 0;
    int m_dropped = 0;
    bool m_said_refused = false;
    bool m_said_dropped = false;
    bool m_said_queue_full = false;
    bool m_said_rate = false;
};
