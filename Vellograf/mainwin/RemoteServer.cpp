#include "mainwin/RemoteServer.h"

#include "foundation/DiagnosticLog.h"

#include <wx/intl.h>
#include <wx/log.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// The reply to a mark outside the block so far (from its first sample to
// `present`, the sample of the present moment, which may still be on its way
// from the recorder; 0 to `newest` have arrived), empty for one inside.
wxString OutsideBlock(const wxString& what, int32_t sample, int32_t newest, int32_t present)
{
    if (sample < 0)
        return wxString::Format(wxT("ERR %s at sample %d lies before the start of the block being recorded "
                                    "(samples 0 to %d), no mark\n"),
                                what, sample, newest);
    if (sample > present)
        return wxString::Format(wxT("ERR %s at sample %d lies after the present sample of the block being recorded "
                                    "(sample %d; samples 0 to %d have arrived), no mark\n"),
                                what, sample, present, newest);
    return wxString();
}

// The sample of the present moment in the block being recorded: the samples of
// a read are taken before they arrive, so a moment that has passed may lie up
// to a read past the newest sample, and further where the samples come late
// (a loaded machine): as far as the clock has gone since the block's start.
int32_t PresentSample(int32_t newest, int32_t latency, const wxDateTime& now, const wxDateTime& block_start,
                      double rate)
{
    const int64_t arriving = int64_t{newest} + std::max(latency, 0);
    int64_t present = std::min<int64_t>(arriving, std::numeric_limits<int32_t>::max());
    if (const std::optional<int32_t> clock = RemoteSampleAt(now, block_start, rate))
        present = std::max<int64_t>(present, *clock);
    return static_cast<int32_t>(present);
}

// A refusal, noted in the log with the message that caused it.
wxString Refuse(const wxString& message, const wxString& reply)
{
    wxLogVerbose(wxT("Remote control: %s (%s)"), reply.BeforeLast(wxT('\n')), message.Left(100));
    return reply;
}

// The most connections taken from the backlog by one server event.
constexpr int ACCEPTS_PER_EVENT = 16;
// How soon waiting marks are offered to the worker again.
constexpr int FLUSH_INTERVAL_MS = 10;
} // namespace

CRemoteServer::CRemoteServer(IRemoteServerSink& sink)
    : m_sink(sink),
      m_clock([] { return std::chrono::steady_clock::now(); }),
      m_now([] { return wxDateTime::UNow(); }),
      m_keywords(RemoteKeywords::Translated())
{
    m_flush_timer.SetOwner(this);
    Bind(wxEVT_SOCKET, &CRemoteServer::OnServerEvent, this, SERVER_ID);
    Bind(wxEVT_SOCKET, &CRemoteServer::OnSocketEvent, this, CLIENT_ID);
    Bind(wxEVT_TIMER, &CRemoteServer::OnFlushTimer, this, m_flush_timer.GetId());
}

CRemoteServer::~CRemoteServer()
{
    m_flush_timer.Stop();
    // Clients first, then the server. Destroy closes at once and leaves the
    // deletion to the toolkit, after any event still queued for the socket.
    for (auto& entry : m_clients)
    {
        entry.first->Notify(false);
        entry.first->Destroy();
    }
    m_clients.clear();
    if (m_server)
    {
        m_server->Notify(false);
        m_server.release()->Destroy();
    }
}

void CRemoteServer::Start(int32_t port)
{
    m_experiment_start = -1;
    // Marks still waiting belong to the recording before this request.
    m_pending.clear();
    if (m_server || port <= 0)
        return;
    // Only the low 16 bits name the port; 0 there would let the system pick one
    // that no client knows, so there is no server then either.
    const unsigned short service = static_cast<unsigned short>(static_cast<uint32_t>(port) & 0xFFFFu);
    if (service == 0)
        return;
    // The loopback address itself, not a name to resolve: other computers must
    // never reach this server.
    wxIPV4address address;
    address.Hostname(wxT("127.0.0.1"));
    address.Service(service);
    m_server.reset(new wxSocketServer(address, wxSOCKET_NOWAIT | wxSOCKET_REUSEADDR));
    if (!m_server->IsOk())
        return; // port taken or not allowed: stays silent, no retry
    m_server->SetEventHandler(*this, SERVER_ID);
    m_server->SetNotify(wxSOCKET_CONNECTION_FLAG);
    m_server->Notify(true);
}

bool CRemoteServer::IsListening() const { return m_server && m_server->IsOk(); }

wxString CRemoteServer::GetBoundAddress() const
{
    if (!IsListening())
        return wxString();
    wxIPV4address local;
    if (!m_server->GetLocal(local))
        return wxString();
    return local.IPAddress();
}

unsigned short CRemoteServer::GetBoundPort() const
{
    if (!IsListening())
        return 0;
    wxIPV4address local;
    return m_server->GetLocal(local) ? local.Service() : 0;
}

void CRemoteServer::OnServerEvent(wxSocketEvent& event)
{
    if (!m_server || event.GetSocketEvent() != wxSOCKET_CONNECTION)
        return;
    for (int i = 0; i < ACCEPTS_PER_EVENT; ++i)
    {
        wxSocketBase* socket = m_server->Accept(false);
        if (socket == nullptr)
            return;
        if (m_clients.size() >= MAX_CLIENTS)
        {
            ++m_refused;
            LogOnce(m_said_refused, wxString::Format(wxT("Remote control: more than %d clients, connection closed"),
                                                     static_cast<int>(MAX_CLIENTS)));
            socket->Destroy();
            continue;
        }
        m_clients.emplace(socket, Client{m_clock(), 0});
        socket->SetEventHandler(*this, CLIENT_ID);
        socket->SetNotify(wxSOCKET_INPUT_FLAG | wxSOCKET_LOST_FLAG);
        socket->SetFlags(wxSOCKET_NOWAIT);
        socket->Notify(true);
    }
}

void CRemoteServer::OnSocketEvent(wxSocketEvent& event)
{
    wxSocketBase* socket = event.GetSocket();
    if (m_clients.find(socket) == m_clients.end())
        return; // an event queued before the client was dropped
    switch (event.GetSocketEvent())
    {
    case wxSOCKET_LOST:
        CloseClient(socket);
        break;
    case wxSOCKET_INPUT:
        ReadFrom(socket);
        break;
    default:
        break;
    }
}

void CRemoteServer::ReadFrom(wxSocketBase* socket)
{
    // No further input event while this message is handled.
    socket->SetNotify(wxSOCKET_LOST_FLAG);
    char buffer[BUFFER_SIZE] = {};
    socket->Read(buffer, READ_SIZE);
    const size_t count = socket->Error() ? 0 : socket->LastReadCount();
    if (!CountRead(m_clients[socket]))
    {
        DropClient(socket, wxT("too many messages"));
        return;
    }
    wxString text;
    if (!DecodeRemoteMessage(buffer, count, count == READ_SIZE, text))
    {
        DropClient(socket, wxT("not UTF-8 text"));
        return;
    }
    const wxString reply = HandleMessage(text);
    if (!reply.empty())
    {
        // Without waiting: a client that never reads loses its replies, nothing else.
        const wxScopedCharBuffer bytes = reply.utf8_str();
        socket->Write(bytes.data(), static_cast<wxUint32>(bytes.length()));
    }
    socket->SetNotify(wxSOCKET_INPUT_FLAG | wxSOCKET_LOST_FLAG);
    socket->Notify(true);
}

bool CRemoteServer::CountRead(Client& client)
{
    const auto now = m_clock();
    if (now - client.window_start >= std::chrono::seconds(1))
    {
        client.window_start = now;
        client.reads_in_window = 0;
    }
    return ++client.reads_in_window <= MAX_MESSAGES_PER_SECOND;
}

bool CRemoteServer::CountMark()
{
    const auto now = m_clock();
    if (m_marks_in_window == 0 || now - m_mark_window_start >= std::chrono::seconds(1))
    {
        m_mark_window_start = now;
        m_marks_in_window = 0;
    }
    return ++m_marks_in_window <= MAX_MARKS_PER_SECOND;
}

wxString CRemoteServer::HandleMessage(const wxString& message)
{
    if (message.empty())
        return wxString();
    m_sink.ShowStatusText(_("TCPIP Message Received:") + message);
    RemoteMessage parsed = ParseRemoteMessage(message, m_keywords);
    // Any text used to become a mark, so a stray sender (or a flood) filled the
    // recording with them: only the commands make marks.
    if (parsed.command == ERemoteCommand::Text)
        return wxString::Format(wxT("ERR unknown command; the commands are %s, %s, %s, %s and %s\n"),
                                m_keywords.start, m_keywords.mark_channel, m_keywords.mark_only, m_keywords.mark,
                                m_keywords.stop);
    // A time that is no time used to read as 0, which put the mark at the
    // experiment's start (a clock time that was none, at the present moment).
    if (!parsed.refusal.empty())
        return Refuse(message, wxT("ERR ") + parsed.refusal + wxT(", no mark\n"));
    if (!m_sink.IsRecording())
        return wxString();
    wxString reply;
    if (parsed.text.length() > MAX_MARK_TEXT)
    {
        parsed.text.Truncate(MAX_MARK_TEXT);
        reply = wxString::Format(wxT("ERR mark text longer than %d characters, cut to %d\n"),
                                 static_cast<int>(MAX_MARK_TEXT), static_cast<int>(MAX_MARK_TEXT));
    }
    // The mark's place before it counts against the rate: a refused one takes no share.
    const double rate = m_sink.GetSamplingRate();
    const int32_t newest = m_sink.GetCurrentSample();
    int32_t start = m_experiment_start;
    const bool placed = parsed.command == ERemoteCommand::ExperimentStart || (parsed.relative && start >= 0);
    if (placed && !(rate > 0.0 && std::isfinite(rate)))
        return Refuse(message, wxT("ERR the recording has no sampling rate, no mark\n"));
    const wxDateTime blockStart = m_sink.GetRecordingBlockStartTime();
    const wxDateTime now = m_now();
    const int32_t present = PresentSample(newest, m_sink.GetRecorderLatency(), now, blockStart, rate);
    if (parsed.command == ERemoteCommand::ExperimentStart)
    {
        const std::optional<int32_t> at =
            RemoteExperimentStartSample(parsed.clock, parsed.microseconds, now, blockStart, rate);
        if (!blockStart.IsValid())
            return wxT("ERR no block is being recorded, no mark\n");
        if (!at)
            return Refuse(message, wxString::Format(wxT("ERR experiment start lies further from the start of the "
                                                        "block being recorded than a sample number reaches "
                                                        "(the block holds samples 0 to %d), no mark\n"),
                                                    newest));
        if (const wxString outside = OutsideBlock(wxT("experiment start"), *at, newest, present); !outside.empty())
            return Refuse(message, outside);
        start = *at;
    }
    const std::optional<int32_t> position = RemoteMarkPosition(parsed, start, rate);
    if (!position)
        return Refuse(message, wxString::Format(wxT("ERR mark %u ms after the experiment start (sample %d) lies "
                                                    "beyond any sample number (the block holds samples 0 to %d), "
                                                    "no mark\n"),
                                                parsed.time_ms, start, newest));
    // -1 is "now", the newest sample.
    if (*position != -1)
        if (const wxString outside = OutsideBlock(wxT("mark"), *position, newest, present); !outside.empty())
            return Refuse(message, outside);
    if (!CountMark())
    {
        LogOnce(m_said_rate, wxString::Format(wxT("Remote control: more than %d marks a second, marks dropped"),
                                              MAX_MARKS_PER_SECOND));
        return wxString::Format(wxT("ERR more than %d marks a second, mark dropped\n"), MAX_MARKS_PER_SECOND);
    }
    m_experiment_start = start;
    if (!AddMark(parsed.text, *position, parsed.kind))
        return wxT("ERR too many marks waiting, mark dropped\n");
    if (IsDiagnosticLogOn())
        WriteDiagnosticLog(parsed.text + wxT("\n"));
    return reply;
}

bool CRemoteServer::AddMark(const wxString& text, int32_t position, int kind)
{
    FlushPendingMarks();
    if (m_pending.empty() && m_sink.CanAddMarkNow())
    {
        m_sink.AddMarkAt(text, -1, position, kind);
        return true;
    }
    if (m_pending.size() >= MAX_PENDING_MARKS)
    {
        LogOnce(m_said_queue_full, wxT("Remote control: too many marks waiting, mark dropped"));
        return false;
    }
    // "Now" is the moment the message came, not the moment the worker is free.
    if (position == -1)
        position = m_sink.GetCurrentSample();
    m_pending.push_back(PendingMark{text, position, kind});
    if (!m_flush_timer.IsRunning())
        m_flush_timer.StartOnce(FLUSH_INTERVAL_MS);
    return true;
}

void CRemoteServer::FlushPendingMarks()
{
    while (!m_pending.empty() && m_sink.CanAddMarkNow())
    {
        const PendingMark mark = m_pending.front();
        m_pending.pop_front();
        m_sink.AddMarkAt(mark.text, -1, mark.position, mark.kind);
    }
    if (!m_pending.empty() && !m_sink.IsRecording())
        m_pending.clear(); // the recording they belong to has ended
    if (!m_pending.empty() && !m_flush_timer.IsRunning())
        m_flush_timer.StartOnce(FLUSH_INTERVAL_MS);
}

void CRemoteServer::OnFlushTimer(wxTimerEvent&) { FlushPendingMarks(); }

void CRemoteServer::DropClient(wxSocketBase* socket, const wxString& why)
{
    ++m_dropped;
    LogOnce(m_said_dropped, wxT("Remote control: client dropped: ") + why);
    CloseClient(socket);
}

void CRemoteServer::CloseClient(wxSocketBase* socket)
{
    m_clients.erase(socket);
    socket->Notify(false);
    socket->Destroy();
}

void CRemoteServer::LogOnce(bool& said, const wxString& text)
{
    if (said)
        return;
    said = true;
    wxLogVerbose(wxT("%s"), text);
    if (IsDiagnosticLogOn())
        WriteDiagnosticLog(text + wxT("\n"));
}
