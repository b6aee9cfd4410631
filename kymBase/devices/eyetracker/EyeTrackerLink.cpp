/*
 * Runs a TCP client that turns the tracker's line-based XML stream into queued record lines and a
 * few facts about the device. Connect opens the socket and starts a thread in ReceiveLoop, whose
 * bytes go through TakeBytes to HandleLine, which queues records or passes acknowledgements to
 * HandleReply. The caller sends commands through SendLine and collects records with TakeRecords.
 * m_mutex guards the queue, the device facts and the last error, which both threads touch. Connect
 * begins with Close, so the remains of a broken connection are cleared before a new one starts.
 */
#include "devices/eyetracker/EyeTrackerLink.h"

#include "foundation/MemberLines.h"
#include "foundation/ResultCodes.h"
#include "foundation/Utf8.h"
#include "foundation/XmlElement.h"

#include <wx/intl.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

wxString GazepointUserDataCommand(const wxString& userText)
{
    // The line end is part of the command: a peer that reads by lines, as CSimulatedEyeTracker
    // does, acts on nothing before the '\n' arrives.
    return wxS("<SET ID=\"USER_DATA\" VALUE=\"") + EscapeXmlAttribute(userText) + wxS("\" />\r\n");
}

namespace
{
wxString Enable(const char* id, bool on)
{
    return wxString::Format(wxS("<SET ID=\"%s\" STATE=\"%d\" />\r\n"), id, on ? 1 : 0);
}

// Connects a non-blocking socket to one address within the time left.
int ConnectOne(const addrinfo* a, int timeoutMs, wxString& error)
{
    const int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0)
    {
        error = wxString::FromUTF8(strerror(errno));
        return -1;
    }
    // In non-blocking mode connect returns at once with EINPROGRESS, so the poll below can bound
    // the wait; a blocking connect would wait for the system's own time-out.
    const int flags = fcntl(fd, F_GETFL, 0);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    int rc = connect(fd, a->ai_addr, a->ai_addrlen);
    if (rc != 0 && errno == EINPROGRESS)
    {
        pollfd p{fd, POLLOUT, 0};
        const int ready = poll(&p, 1, timeoutMs);
        if (ready == 1)
        {
            // Writability says just that the attempt has ended. SO_ERROR tells how: 0 for
            // connected, else a code such as ECONNREFUSED, which goes into errno for the failure
            // branch below.
            int so = 0;
            socklen_t len = sizeof so;
            getsockopt(fd, SOL_SOCKET, SO_ERROR, &so, &len);
            rc = so == 0 ? 0 : -1;
            errno = so;
        }
        else
        {
            rc = -1;
            errno = ready == 0 ? ETIMEDOUT : errno;
        }
    }
    if (rc != 0)
    {
        error = wxString::FromUTF8(strerror(errno ? errno : ETIMEDOUT));
        close(fd);
        return -1;
    }
    // SendLine counts on a blocking socket: in non-blocking mode a full send buffer would give
    // EAGAIN, which it would take for a closed connection.
    fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

// A reply's number; false when absent or not a number.
bool Number(const CXmlElement& e, const char* name, float& out)
{
    // On failure out keeps its old value, so callers have to test the result before using it.
    const wxString* v = e.Find(name);
    double d = 0.0;
    if (!v || !ParseMemberDouble(*v, d))
        return false;
    out = static_cast<float>(d);
    return true;
}
} // namespace

CEyeTrackerLink::~CEyeTrackerLink()
{
    Close();
}

void CEyeTrackerLink::SetAddress(const wxString& host, int port)
{
    m_host = host;
    m_port = port;
}

int CEyeTrackerLink::Connect(int timeoutMs)
{
    // Runs before the address is checked, so even a refused address ends the connection there was.
    // It also joins a reader thread that finished by itself; assigning to a joinable std::thread
    // would end the program.
    Close();
    if (m_port <= 0 || m_port > 65535 || m_host.empty())
    {
        SetError(_("the eye tracker's host or port is not set"));
        return vgf::ERR_NO_DEVICE;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const wxScopedCharBuffer host = m_host.utf8_str();
    const std::string port = std::to_string(m_port);
    if (getaddrinfo(host.data(), port.c_str(), &hints, &found) != 0 || !found)
    {
        SetError(wxString::Format(_("the eye tracker's host \"%s\" is not known"), m_host));
        return vgf::ERR_NO_DEVICE;
    }
    wxString error;
    int fd = -1;
    // Tries the resolved addresses in order until one connects. Each attempt gets the whole
    // timeoutMs, so two silent addresses take up to 1000 ms at the default of 500.
    for (const addrinfo* a = found; a && fd < 0; a = a->ai_next)
        fd = ConnectOne(a, timeoutMs, error);
    freeaddrinfo(found);
    if (fd < 0)
    {
        SetError(wxString::Format(_("no eye tracker answers at %s:%d (%s)"), m_host, m_port, error));
        return vgf::ERR_NO_DEVICE;
    }
    m_fd = fd;
    // The line buffer and both flags are set before the thread starts. A leftover half line would
    // be joined to the first new one, and a stop flag still true would end ReceiveLoop at once.
    m_partial.clear();
    m_stop.store(false);
    m_connected.store(true, std::memory_order_release);
    // The thread gets its own copy of the descriptor, so it does not read m_fd, which the caller's
    // thread changes.
    m_reader = std::thread([this, fd] { ReceiveLoop(fd); });
    return vgf::RESULT_OK;
}

void CEyeTrackerLink::Close()
{
    // The order matters. The flag goes first, so that the reader does not report the shutdown as a
    // lost connection; shutdown wakes its poll; and the descriptor is closed after the join, since
    // the system could otherwise reuse its number while the reader still polls it. A second call
    // finds nothing left to do. The reader thread itself must not call this, as it would join
    // itself.
    m_stop.store(true);
    if (m_fd >= 0)
        shutdown(m_fd, SHUT_RDWR);
    if (m_reader.joinable())
        m_reader.join();
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
    m_connected.store(false, std::memory_order_release);
}

bool CEyeTrackerLink::SendLine(const wxString& command)
{
    if (!IsConnected())
        return false;
    const wxScopedCharBuffer bytes = command.utf8_str();
    // Keeps commands from two threads from mixing their bytes, since one command may need several
    // sends. SetError takes m_mutex while this lock is held, so code holding m_mutex must not call
    // SendLine.
    std::lock_guard<std::mutex> lock(m_send_mutex);
    size_t sent = 0;
    while (sent < bytes.length())
    {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return; without it SIGPIPE
        // would by default end the program.
        const ssize_t n = send(m_fd, bytes.data() + sent, bytes.length() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            SetError(wxString::Format(_("the eye tracker closed the connection (%s)"), wxString::FromUTF8(strerror(errno))));
            m_connected.store(false, std::memory_order_release);
            return false;
        }
        sent += static_cast<size_t>(n);
    }
    return true;
}

bool CEyeTrackerLink::SendUserData(const wxString& text)
{
    if (!IsConnected())
    {
        if (Connect() != vgf::RESULT_OK)
            return false;
        if (!SendLine(Enable("ENABLE_SEND_USER_DATA", true)))
            return false;
    }
    return SendLine(GazepointUserDataCommand(text));
}

bool CEyeTrackerLink::StartData()
{
    // After the first failure ok stays false and the remaining commands are skipped. True means
    // that the commands were written, not that the tracker acknowledged them.
    bool ok = true;
    for (const char* id : {"PRODUCT_ID", "SERIAL_ID", "COMPANY_ID", "API_ID", "SCREEN_SIZE"})
        ok = ok && SendLine(wxString::Format(wxS("<GET ID=\"%s\" />\r\n"), id));
    // ENABLE_SEND_DATA comes last, so the fields are chosen before the records begin to flow.
    for (const char* id : {"ENABLE_SEND_TIME", "ENABLE_SEND_POG_FIX", "ENABLE_SEND_POG_BEST", "ENABLE_SEND_PUPIL_LEFT",
                           "ENABLE_SEND_PUPIL_RIGHT", "ENABLE_SEND_USER_DATA", "ENABLE_SEND_DATA"})
        ok = ok && SendLine(Enable(id, true));
    return ok;
}

bool CEyeTrackerLink::StopData()
{
    return SendLine(Enable("ENABLE_SEND_DATA", false));
}

size_t CEyeTrackerLink::TakeRecords(wxString& text)
{
    std::deque<std::string> lines;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Swapping keeps the lock short: the receive thread can queue again while the decoding
        // below works on the private copy.
        lines.swap(m_records);
    }
    std::string joined;
    bool utf8 = true;
    for (const std::string& line : lines)
    {
        utf8 = utf8 && IsStrictUtf8(line.data(), line.size());
        (joined += line) += "\r\n";
    }
    if (utf8)
    {
        text = wxString::FromUTF8(joined.data(), joined.size());
        return lines.size();
    }
    // A line that is not UTF-8 would empty the whole text (or, where the
    // toolkit's decoder lets it through, hold characters beyond Unicode): it
    // alone is read byte for byte, and the others keep their samples.
    text.clear();
    for (const std::string& line : lines)
    {
        if (IsStrictUtf8(line.data(), line.size()))
            text += wxString::FromUTF8(line.data(), line.size());
        else
            text += wxString(line.data(), wxConvISO8859_1, line.size());
        text += wxS("\r\n");
    }
    return lines.size();
}

CEyeTrackerLink::SInfo CEyeTrackerLink::GetInfo() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_info;
}

wxString CEyeTrackerLink::GetLastError() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_error;
}

void CEyeTrackerLink::SetError(const wxString& error)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_error = error;
}

void CEyeTrackerLink::ReceiveLoop(int fd)
{
    char buffer[16384];
    while (!m_stop.load())
    {
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, 200);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            continue;
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            // During Close the end of the stream is expected and leaves the last error alone.
            if (!m_stop.load())
                SetError(_("the eye tracker closed the connection"));
            break;
        }
        TakeBytes(buffer, static_cast<size_t>(n));
    }
    m_connected.store(false, std::memory_order_release);
}

void CEyeTrackerLink::TakeBytes(const char* data, size_t size)
{
    // A chunk may hold several lines or part of one. With "<ACK a" and then "b>\r\n<REC", the
    // first call stores six bytes, the second completes and handles "<ACK ab>" and keeps "<REC"
    // for the next chunk.
    size_t from = 0;
    while (from < size)
    {
        const void* nl = memchr(data + from, '\n', size - from);
        const size_t stop = nl ? static_cast<size_t>(static_cast<const char*>(nl) - data) : size;
        if (m_partial.size() + (stop - from) > MAX_LINE_BYTES)
        {
            // Not a line of the tracker's: dropped up to its end.
            m_partial.assign(1, '\0');
            // The lone zero byte marks a line being skipped. As it leaves m_partial at size 1,
            // later chunks of that line, at most 16384 bytes from ReceiveLoop, stay under the
            // limit and are neither stored nor counted again.
            m_dropped.fetch_add(1, std::memory_order_relaxed);
        }
        else if (m_partial.empty() || m_partial[0] != '\0')
            m_partial.append(data + from, stop - from);
        if (!nl)
            break;
        if (m_partial.empty() || m_partial[0] != '\0')
        {
            if (!m_partial.empty() && m_partial.back() == '\r')
                m_partial.pop_back();
            HandleLine(m_partial);
        }
        m_partial.clear();
        from = stop + 1;
    }
}

void CEyeTrackerLink::HandleLine(const std::string& line)
{
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos)
        return;
    if (line.compare(first, 5, "<REC ") == 0 || line.compare(first, 5, "<REC/") == 0)
    {
        // Record lines are queued unparsed, which keeps the reader quick. When the queue is full
        // the new line is dropped and counted, and the older ones stay.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_records.size() >= MAX_QUEUED_LINES)
            m_dropped.fetch_add(1, std::memory_order_relaxed);
        else
            m_records.emplace_back(line, first);
    }
    else if (line.compare(first, 5, "<ACK ") == 0)
        HandleReply(line.substr(first));
}

void CEyeTrackerLink::HandleReply(const std::string& line)
{
    CXmlElement e;
    size_t end = 0;
    wxString error;
    // SetError locks m_mutex, which is not recursive, so refuse must be called before a branch
    // takes that lock, as the branches below do.
    auto refuse = [&](const wxString& why) {
        m_refused.fetch_add(1, std::memory_order_relaxed);
        SetError(wxString::Format(_("a reply of the eye tracker was refused: %s"), why));
    };
    // Its texts become the tracker's name and serial number, shown and saved.
    if (!IsStrictUtf8(line.data(), line.size()))
        return refuse(_("it is not UTF-8 text"));
    const wxString text = wxString::FromUTF8(line.data(), line.size());
    if (!ParseXmlElement(text, 0, e, end, error))
        return refuse(error);
    const wxString* id = e.Find("ID");
    if (!id)
        return refuse(_("it has no ID"));
    auto value = [&](const char* name, wxString& out) {
        const wxString* v = e.Find(name);
        if (!v)
        {
            refuse(wxString::Format(_("%s has no %s"), *id, name));
            return false;
        }
        out = *v;
        return true;
    };
    if (*id == wxS("SCREEN_SIZE"))
    {
        float x = 0, y = 0, w = 0, h = 0;
        // The size tests are written as conditions that must hold, so a width or height that is
        // not a number is refused too. Nothing is stored unless all four values pass.
        if (!(Number(e, "X", x) && Number(e, "Y", y) && Number(e, "WIDTH", w) && Number(e, "HEIGHT", h)) ||
            !(w > 0.0f && h > 0.0f && w < 1e6f && h < 1e6f))
            return refuse(_("SCREEN_SIZE needs X, Y, WIDTH and HEIGHT"));
        std::lock_guard<std::mutex> lock(m_mutex);
        m_info.screen_known = true;
        m_info.left = x;
        m_info.top = y;
        m_info.width = w;
        m_info.height = h;
        return;
    }
    wxString v, version;
    // Points at the member that the reply fills, so the three identification texts share one path.
    // An ID matching no branch is ignored without counting as refused.
    wxString SInfo::*field = nullptr;
    if (*id == wxS("PRODUCT_ID"))
        field = &SInfo::name;
    else if (*id == wxS("SERIAL_ID"))
        field = &SInfo::serial;
    else if (*id == wxS("COMPANY_ID"))
        field = &SInfo::company;
    if (field)
    {
        if (!value("VALUE", v))
            return;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_info.*field = v.Left(200);
    }
    else if (*id == wxS("API_ID"))
    {
        // The short-circuit stops at the first missing attribute, so one bad reply counts as one
        // refusal.
        if (!value("MFG_ID", v) || !value("VER_ID", version))
            return;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_info.api = (v + wxS(" ") + version).Left(200);
    }
}
