/*
 * Serves a small XML protocol on the loopback interface from one thread: Serve accepts a client
 * and ServeClient handles it until it leaves or Stop is called. ServeClient alternates between
 * waiting for requests and sending the records that have fallen due on a steady clock. The user
 * text set by a request is kept under m_mutex, because other threads can read it, and is repeated
 * in the records that follow. Whether records are sent is a state of the one connection, while the
 * user text outlives it. Start must succeed before the port means anything.
 */
#include "devices/eyetracker/SimulatedEyeTracker.h"

#include "foundation/CFormat.h"
#include "foundation/XmlElement.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

// A rate that is zero, negative or not a number fails the comparison and gives the default, so the
// period 1 / m_rate stays finite and positive.
CSimulatedEyeTracker::CSimulatedEyeTracker(double rate) : m_rate(rate > 0.0 ? rate : DEFAULT_RATE) {}

CSimulatedEyeTracker::~CSimulatedEyeTracker()
{
    Stop();
}

bool CSimulatedEyeTracker::IsChosenByEnvironment()
{
    const char* v = std::getenv("VGF_SIMULATED_EYETRACKER");
    // Unset, empty and exactly "0" mean no; other values, even "no", mean yes.
    return v && *v && std::strcmp(v, "0") != 0;
}

CSimulatedEyeTracker* CSimulatedEyeTracker::Shared()
{
    // Function statics are initialised once, even with several threads calling. A failed start is
    // therefore remembered, and later calls return null without trying again.
    static CSimulatedEyeTracker tracker;
    static const bool started = tracker.Start();
    return started ? &tracker : nullptr;
}

bool CSimulatedEyeTracker::Start()
{
    // A second Start keeps the running server and its port.
    if (m_listen >= 0)
        return true;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free one; getsockname then reads back which it was, so it has
    // to follow bind.
    a.sin_port = 0;
    socklen_t len = sizeof a;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 2) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
    {
        close(fd);
        return false;
    }
    m_listen = fd;
    m_port = ntohs(a.sin_port);
    // Cleared before the thread starts, since Serve would otherwise leave at once after an earlier
    // Stop.
    m_stop.store(false);
    m_thread = std::thread([this] { Serve(); });
    return true;
}

void CSimulatedEyeTracker::Stop()
{
    // The thread sees the flag within its poll waits, 100 ms in Serve and 50 ms in ServeClient.
    // The listening socket is closed after the join because Serve still polls it until then.
    m_stop.store(true);
    if (m_thread.joinable())
        m_thread.join();
    if (m_listen >= 0)
        close(m_listen);
    m_listen = -1;
}

wxString CSimulatedEyeTracker::GetUserText() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_user;
}

void CSimulatedEyeTracker::Serve()
{
    while (!m_stop.load())
    {
        pollfd p{m_listen, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0)
            continue;
        const int client = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0)
        {
            // Runs until this client is finished; another that connects meanwhile waits in the
            // listen queue.
            ServeClient(client);
            close(client);
        }
    }
}

namespace
{
bool SendAll(int fd, const std::string& text)
{
    size_t sent = 0;
    while (sent < text.size())
    {
        const ssize_t n = send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

std::string Utf8(const wxString& s)
{
    const wxScopedCharBuffer b = s.utf8_str();
    return std::string(b.data(), b.length());
}
} // namespace

void CSimulatedEyeTracker::ServeClient(int fd)
{
    using clock = std::chrono::steady_clock;
    const clock::time_point start = clock::now();
    const double period = 1.0 / m_rate;
    bool sending = false;
    // Number of the next record, which is due at count * period seconds after the client
    // connected. Timing from this count rather than from the last send keeps delays from adding
    // up.
    long count = 0;
    double fixationStart = 0.0;
    int fixation = 1;
    std::string pending;
    char buffer[4096];
    while (!m_stop.load())
    {
        const double now = std::chrono::duration<double>(clock::now() - start).count();
        const double next = sending ? count * period : now + 0.05;
        // The wait is cut to whole milliseconds and held between 0 and 50: a record due in 16.7 ms
        // gives 16, an overdue one 0. The upper bound keeps the stop flag checked while nothing is
        // due.
        const int wait = static_cast<int>(std::clamp((next - now) * 1000.0, 0.0, 50.0));
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, wait);
        if (ready > 0)
        {
            const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                return;
            pending.append(buffer, static_cast<size_t>(n));
            size_t nl;
            // Handles the complete lines and leaves an unfinished one in pending for the next
            // read.
            while ((nl = pending.find('\n')) != std::string::npos)
            {
                const wxString line = wxString::FromUTF8(pending.data(), nl);
                pending.erase(0, nl + 1);
                CXmlElement e;
                size_t end = 0;
                wxString error;
                const size_t lt = line.find('<');
                // Text before the '<' is skipped, and a line that does not parse gets no answer.
                if (lt == wxString::npos || !ParseXmlElement(line, lt, e, end, error))
                    continue;
                const wxString* id = e.Find("ID");
                if (!id)
                    continue;
                std::string reply;
                if (e.name == wxS("GET"))
                {
                    if (*id == wxS("SCREEN_SIZE"))
                        reply = "<ACK ID=\"SCREEN_SIZE\" X=\"0\" Y=\"0\" WIDTH=\"1280\" HEIGHT=\"1024\" />";
                    else if (*id == wxS("PRODUCT_ID"))
                        reply = "<ACK ID=\"PRODUCT_ID\" VALUE=\"Simulated tracker\" />";
                    else if (*id == wxS("SERIAL_ID"))
                        reply = "<ACK ID=\"SERIAL_ID\" VALUE=\"SIM-0001\" />";
                    else if (*id == wxS("COMPANY_ID"))
                        reply = "<ACK ID=\"COMPANY_ID\" VALUE=\"Vellograf\" />";
                    else if (*id == wxS("API_ID"))
                        reply = "<ACK ID=\"API_ID\" MFG_ID=\"Vellograf\" VER_ID=\"2.0\" />";
                }
                else if (e.name == wxS("SET"))
                {
                    if (*id == wxS("USER_DATA"))
                    {
                        const wxString* v = e.Find("VALUE");
                        // The lock ends with this branch, before the reply is sent, so a slow
                        // client cannot hold up GetUserText.
                        std::lock_guard<std::mutex> lock(m_mutex);
                        m_user = v ? *v : wxString();
                        reply = "<ACK ID=\"USER_DATA\" VALUE=\"" + Utf8(EscapeXmlAttribute(m_user)) + "\" />";
                    }
                    else
                    {
                        const wxString* state = e.Find("STATE");
                        const bool on = state && *state == wxS("1");
                        if (*id == wxS("ENABLE_SEND_DATA"))
                        {
                            // Starts at the next whole period instead of sending the records
                            // missed while switched off. At 50 records a second, switching on at
                            // 1.01 s gives ceil(50.5) = 51, due at 1.02 s. A repeated switch-on
                            // leaves the count alone.
                            if (on && !sending)
                                count = static_cast<long>(std::ceil(now / period));
                            sending = on;
                        }
                        // A SET with an unknown ID is acknowledged as well, with the state it
                        // asked for.
                        reply = "<ACK ID=\"" + Utf8(EscapeXmlAttribute(*id)) + "\" STATE=\"" + (on ? "1" : "0") + "\" />";
                    }
                }
                if (!reply.empty() && !SendAll(fd, reply + "\r\n"))
                    return;
            }
            // What remains here has no line end; dropping it bounds the memory that an endless
            // line could take.
            if (pending.size() > 65536)
                pending.clear();
        }
        if (!sending)
            continue;
        // Every record due by now: the gaze wanders on a slow figure over the screen
        // and rests in a fixation for half a second at a time.
        std::string records;
        // The clock is read again because handling requests may have taken time. The loop then
        // sends what fell due meanwhile in one batch.
        const double t = std::chrono::duration<double>(clock::now() - start).count();
        while (count * period <= t)
        {
            const double time = count * period;
            // Both coordinates are fractions of the screen and stay between 0.2 and 0.8.
            const double x = 0.5 + 0.3 * std::sin(time * 0.9);
            const double y = 0.5 + 0.3 * std::sin(time * 1.3 + 0.5);
            // A new fixation takes the next number and starts at this record, so the duration
            // FPOGD returns to 0 and stays below 0.5.
            if (time - fixationStart >= 0.5)
            {
                fixationStart = time;
                ++fixation;
            }
            wxString user;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                user = m_user;
            }
            // The user text is appended after formatting, so a '%' in it is not read as a format,
            // and it is escaped so that a quote does not end the attribute.
            records += Utf8(FormatCLocale(
                           "<REC TIME=\"%.5f\" FPOGX=\"%.5f\" FPOGY=\"%.5f\" FPOGS=\"%.5f\" FPOGD=\"%.5f\" FPOGID=\"%d\" "
                           "FPOGV=\"1\" BPOGX=\"%.5f\" BPOGY=\"%.5f\" BPOGV=\"1\" LPD=\"%.3f\" LPS=\"1.0\" LPV=\"1\" "
                           "RPD=\"%.3f\" RPS=\"1.0\" RPV=\"1\" USER=\"",
                           time, x, y, fixationStart, time - fixationStart, fixation, x, y,
                           22.0 + 2.0 * std::sin(time * 0.3), 21.5 + 2.0 * std::sin(time * 0.3 + 0.2))) +
                       Utf8(EscapeXmlAttribute(user)) + "\" />\r\n";
            ++count;
        }
        if (!records.empty())
        {
            if (!SendAll(fd, records))
                return;
            m_sent.store(count);
        }
    }
}
