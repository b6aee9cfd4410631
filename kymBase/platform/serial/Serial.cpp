/*
 * Drives one serial port through a non-blocking descriptor. OpenPath checks the settings, locks
 * and configures the device and publishes the descriptor last. While recording, ReaderLoop on its
 * own thread moves bytes from the driver into a ring, and ReadBuffer and ReadLine take them out;
 * two ever-growing counts, received and consumed, are all the two sides share about its fill.
 * Without a reader, ReadData goes straight to the port and ReadIntoBuffer fills the ring on the
 * caller's thread. A pipe wakes the reader, and Stop must join it before the ring is reset or the
 * descriptor closed.
 */
#include "platform/serial/Serial.h"

#include "foundation/DiagnosticLog.h"
#include "platform/HighPriorityThread.h"
#include "platform/serial/SerialPortList.h"
#include "platform/serial/SerialText.h"
#include "platform/serial/SerialThread.h"

#include <wx/intl.h>
#include <wx/tokenzr.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <new>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace
{
// How long the reader sleeps between looks while there is no port or no room:
// Open and Stop wake it earlier.
constexpr int IDLE_WAIT_MS = 100;
// The longest the reader waits in poll() before looking at its flags again.
constexpr int POLL_WAIT_MS = 500;

// Pairs a rate in baud with the termios constant for it, since a speed_t is a code and need not
// equal the number.
struct SBaud
{
    int rate;
    speed_t code;
};

constexpr SBaud BAUD_RATES[] = {
    {50, B50},         {75, B75},           {110, B110},         {134, B134},         {150, B150},
    {200, B200},       {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
    {2400, B2400},     {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
    {57600, B57600},   {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000}, {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
};

// Looks for an exact match, so a rate outside the table is refused rather than rounded: 9600 gives
// B9600, 9601 gives false and leaves code untouched.
bool FindBaudCode(int rate, speed_t& code)
{
    for (const SBaud& baud : BAUD_RATES)
        if (baud.rate == rate)
        {
            code = baud.code;
            return true;
        }
    return false;
}

// Parity, data bits and stop bits from a text such as "n,8,1" into the
// control flags; false when a field is not one of the allowed values.
bool ApplyFrameSettings(const wxString& settings, tcflag_t& cflag)
{
    // The '\0' turns off wxSplit's escape character, so a backslash is ordinary text. Case and
    // blanks around a field do not matter: " N, 8 ,1" reads as "n,8,1".
    wxArrayString fields = wxSplit(settings.Lower(), ',', '\0');
    if (fields.size() != 3)
        return false;
    for (wxString& field : fields)
        field.Trim(true).Trim(false);

    // Old frame bits go first because the steps below only add bits. "e,7,2" ends as PARENB | CS7
    // | CSTOPB. After a false return cflag may be half changed, so the caller has to discard it.
    cflag &= ~static_cast<tcflag_t>(PARENB | PARODD | CMSPAR | CSIZE | CSTOPB);
    const wxString& parity = fields[0];
    // CMSPAR makes the parity bit constant: with PARODD it is mark (1), without it space (0).
    if (parity == wxS("e"))
        cflag |= PARENB;
    else if (parity == wxS("o"))
        cflag |= PARENB | PARODD;
    else if (parity == wxS("m"))
        cflag |= PARENB | PARODD | CMSPAR;
    else if (parity == wxS("s"))
        cflag |= PARENB | CMSPAR;
    else if (parity != wxS("n"))
        return false;

    const wxString& data = fields[1];
    if (data == wxS("5"))
        cflag |= CS5;
    else if (data == wxS("6"))
        cflag |= CS6;
    else if (data == wxS("7"))
        cflag |= CS7;
    else if (data == wxS("8"))
        cflag |= CS8;
    else
        return false;

    // 1.5 stop bits exist only with 5 data bits, where the UART's two-stop
    // setting gives them.
    const wxString& stop = fields[2];
    if (stop == wxS("2") || (stop == wxS("1.5") && data == wxS("5")))
        cflag |= CSTOPB;
    else if (stop != wxS("1"))
        return false;
    return true;
}

void Log(const wxString& text)
{
    if (IsDiagnosticLogOn())
        WriteDiagnosticLog(text);
}

wxString SystemErrorText(int error)
{
    return wxString::FromUTF8(std::strerror(error));
}

// An error of read() or write() that means the port itself is gone, not a busy moment.
bool IsLostPortError(int error)
{
    return error == EIO || error == ENXIO || error == ENODEV || error == EBADF || error == EPIPE;
}
} // namespace

CSerial::CSerial() : CSerial(RING_DATA_BYTES)
{
}

// At least one data byte keeps the ring arithmetic away from a size of zero. The ring itself is
// allocated later, by EnsureRing.
CSerial::CSerial(uint32_t ringDataBytes) : m_ring_data_bytes(std::max<uint32_t>(ringDataBytes, 1))
{
    // Both ends are non-blocking: Wake must not stall on a full pipe, and WaitForWake reads until
    // the pipe is empty. Without a pipe the object still works, with -1 marking both ends, and the
    // waits become plain sleeps.
    if (pipe2(m_wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0)
        m_wake_pipe[0] = m_wake_pipe[1] = -1;
}

CSerial::~CSerial()
{
    // Stop needs the pipe to wake the reader, and the reader uses the port, so the thread ends
    // first, then the port closes, then the pipe.
    Stop();
    CloseHandle();
    for (int& end : m_wake_pipe)
        if (end >= 0)
        {
            close(end);
            end = -1;
        }
}

void CSerial::Init()
{
    // The reader has to be gone before the counts and the path change under it.
    Stop();
    CloseHandle();
    ResetRing();
    m_port = DEFAULT_PORT;
    m_baud_rate = DEFAULT_BAUD_RATE;
    m_path.clear();
    m_echo = nullptr;
    m_bytes_written.store(0, std::memory_order_release);
    m_port_lost.store(false, std::memory_order_release);
    SetError(wxString());
}

// ---- ports

void CSerial::ListPorts(std::vector<int>& ports)
{
    ports.clear();
    // Entries without a positive number are left out, as Open finds a port by its number.
    for (const SSerialPortEntry& entry : FindSerialPorts())
        if (entry.number > 0)
            ports.push_back(entry.number);
}

wxString CSerial::GetPortName(int port)
{
    return GetSerialPortDeviceName(port);
}

wxString CSerial::GetPortPath(int port)
{
    const wxString name = GetSerialPortDeviceName(port);
    return name.empty() ? wxString() : wxS("/dev/") + name;
}

int CSerial::Open(int port, int baud, int handshake)
{
    // A port that is already open counts as success and stays as it is, even when another number
    // or rate is asked for.
    if (IsOpen())
        return 1;
    const wxString path = GetPortPath(port);
    if (path.empty())
    {
        SetError(wxString::Format(_("There is no serial port number %d."), port));
        return 0;
    }
    if (!OpenPath(path, baud, handshake))
        return 0;
    // Remembered after success only, so a failed attempt does not change the port that Reopen goes
    // back to.
    m_port = port;
    return 1;
}

int CSerial::Open(int port, int baud, const wxString& settings)
{
    if (IsOpen())
        return 1;
    const wxString path = GetPortPath(port);
    if (path.empty())
    {
        SetError(wxString::Format(_("There is no serial port number %d."), port));
        return 0;
    }
    if (!OpenPath(path, baud, 0, settings))
        return 0;
    m_port = port;
    return 1;
}

int CSerial::OpenPath(const wxString& path, int baud, int handshake, const wxString& settings)
{
    if (IsOpen())
        return 1;
    // Rate and frame text are checked before the device is touched, so a bad setting fails without
    // opening it.
    speed_t speed = B0;
    if (!FindBaudCode(baud, speed))
    {
        SetError(wxString::Format(_("The baud rate %d is not one a serial port can be set to."), baud));
        return 0;
    }
    tcflag_t frame = 0;
    if (!ApplyFrameSettings(settings, frame))
    {
        SetError(wxString::Format(_("\"%s\" is not a serial frame setting (parity, data bits, stop bits, "
                                    "as in n,8,1)."),
                                  settings));
        return 0;
    }

    // O_NOCTTY keeps the port from becoming the program's controlling terminal, O_NONBLOCK keeps
    // open() from waiting for a carrier signal, and O_CLOEXEC keeps the descriptor out of programs
    // started later.
    const int fd = open(path.utf8_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
    {
        SetError(wxString::Format(_("The serial port %s cannot be opened: %s."), path, SystemErrorText(errno)));
        return 0;
    }
    // From here on each failure has to close fd, which also gives up the lock. The message is
    // built before the call, so errno is read before close() can change it.
    auto fail = [&](const wxString& text) {
        close(fd);
        SetError(text);
        return 0;
    };
    if (!isatty(fd))
        return fail(wxString::Format(_("%s is not a serial port."), path));
    // Exclusive use: a second program (or source) that locks the port the same
    // way is refused, and other opens are refused by the driver.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
        return fail(wxString::Format(_("The serial port %s is in use by another program."), path));
    ioctl(fd, TIOCEXCL);

    termios tio{};
    if (tcgetattr(fd, &tio) != 0)
        return fail(wxString::Format(_("The settings of the serial port %s cannot be read: %s."), path,
                                     SystemErrorText(errno)));
    // Raw mode switches off echo, line editing, signal characters and the translation of CR and
    // LF, so binary data arrives unchanged.
    cfmakeraw(&tio);
    tio.c_cflag &= ~static_cast<tcflag_t>(PARENB | PARODD | CMSPAR | CSIZE | CSTOPB | CRTSCTS);
    // CLOCAL ignores the modem control lines, so a device that does not drive carrier detect still
    // works; CREAD turns the receiver on.
    tio.c_cflag |= frame | CLOCAL | CREAD;
    if (handshake > 0)
        tio.c_cflag |= CRTSCTS;
    // With software flow control off, the bytes 0x11 and 0x13 pass as data instead of stopping and
    // starting the stream.
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    // Reads return at once with what has arrived.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    cfsetispeed(&tio, speed);
    cfsetospeed(&tio, speed);
    if (tcsetattr(fd, TCSANOW, &tio) != 0)
        return fail(wxString::Format(_("The serial port %s cannot be set to %d baud: %s."), path, baud,
                                     SystemErrorText(errno)));

    m_path = path;
    m_baud_rate = baud;
    m_port_lost.store(false, std::memory_order_release);
    SetError(wxString());
    // The descriptor is published after the path and the cleared flag. A reader that is already
    // running may use it at once and needs m_path for its error text.
    m_fd.store(fd, std::memory_order_release);
    // A reader waiting for a port takes this one now.
    Wake();
    return 1;
}

int CSerial::Reopen()
{
    return Open(m_port, m_baud_rate, 0);
}

int CSerial::Close()
{
    // The reader polls the port: it ends before the port does.
    Stop();
    ResetRing();
    CloseHandle();
    return 1;
}

void CSerial::CloseHandle()
{
    // The exchange hands the descriptor to one caller, so a second call finds -1 and does not
    // close a number the system may have given to another file.
    const int fd = m_fd.exchange(-1, std::memory_order_acq_rel);
    if (fd >= 0)
        close(fd);
}

int CSerial::PurgeRx()
{
    const int fd = m_fd.load(std::memory_order_acquire);
    return fd >= 0 && tcflush(fd, TCIFLUSH) == 0 ? 1 : 0;
}

int CSerial::PurgeTx()
{
    const int fd = m_fd.load(std::memory_order_acquire);
    return fd >= 0 && tcflush(fd, TCOFLUSH) == 0 ? 1 : 0;
}

int CSerial::GetInQueue() const
{
    const int fd = m_fd.load(std::memory_order_acquire);
    int queued = 0;
    // No port and a failed query both read as an empty queue.
    return fd >= 0 && ioctl(fd, FIONREAD, &queued) == 0 ? queued : 0;
}

int CSerial::GetOutQueue() const
{
    const int fd = m_fd.load(std::memory_order_acquire);
    int queued = 0;
    return fd >= 0 && ioctl(fd, TIOCOUTQ, &queued) == 0 ? queued : 0;
}

// ---- errors

void CSerial::SetError(const wxString& text)
{
    // The reader thread reports errors too, so the text is guarded by a mutex and GetErrorText
    // returns a copy.
    std::lock_guard<std::mutex> lock(m_error_mutex);
    m_error = text;
}

wxString CSerial::GetErrorText() const
{
    std::lock_guard<std::mutex> lock(m_error_mutex);
    return m_error;
}

void CSerial::NotePortLost(int error)
{
    // Sets the flag and the text but leaves the descriptor open; CloseHandle is what closes it. An
    // error of 0 stands for a hang-up reported by poll(), which brings no errno. A later
    // successful OpenPath clears the flag.
    m_port_lost.store(true, std::memory_order_release);
    const wxString reason = error != 0 ? SystemErrorText(error) : _("the device hung up");
    SetError(wxString::Format(_("The serial port %s is no longer available (%s)."), m_path, reason));
}

// ---- direct reads

int CSerial::ReadData(uint8_t* buffer, int max)
{
    const int fd = m_fd.load(std::memory_order_acquire);
    // Refused while a reader thread object exists, even one whose loop has ended: two readers
    // would split the stream between them. Stop makes direct reads possible again.
    if (fd < 0 || max <= 0 || !buffer || m_thread)
        return 0;
    const int queued = GetInQueue();
    if (queued <= 0)
        return 0;
    const ssize_t count = read(fd, buffer, static_cast<size_t>(std::min(queued, max)));
    if (count < 0)
    {
        if (IsLostPortError(errno))
            NotePortLost(errno);
        return 0;
    }
    return static_cast<int>(count);
}

int CSerial::ReadString(wxString& text, int max, bool echo)
{
    text.clear();
    // The buffer holds MAX_STRING_BYTES and the terminating zero: a larger
    // request reads no more than that.
    max = std::clamp(max, 0, MAX_STRING_BYTES);
    const int count = ReadData(m_read_buffer, std::min(GetInQueue(), max));
    std::string bytes(reinterpret_cast<const char*>(m_read_buffer), static_cast<size_t>(count));
    // Each byte becomes one character: zero and bytes above 127 turn into blanks, so 0x41 0x00
    // 0xE9 gives "A" and two blanks, and the text is as long as the returned count.
    for (char& c : bytes)
        if (c == '\0' || static_cast<unsigned char>(c) > 127)
            c = ' ';
    text = wxString::FromAscii(bytes.c_str(), bytes.size());
    if (echo)
        EchoText(count > 0 ? text : wxString(wxS(".")));
    return count;
}

void CSerial::EchoText(const wxString& text)
{
    if (m_echo)
        m_echo(text);
}

// ---- the ring

bool CSerial::EnsureRing()
{
    // The guard bytes lie behind the data area and stay zero, so a write past its end can be
    // noticed. A ring of the right size is kept with its contents.
    const size_t size = static_cast<size_t>(m_ring_data_bytes) + RING_GUARD_BYTES;
    if (m_ring.size() == size)
        return true;
    try
    {
        m_ring.assign(size, 0);
    }
    catch (const std::bad_alloc&)
    {
        m_ring.clear();
        return false;
    }
    return true;
}

void CSerial::ResetRing()
{
    // Neither count wraps at the ring's end; their difference is the fill and RingPosition turns a
    // count into an index. Setting both to zero is for times when no reader is running.
    m_bytes_received.store(0, std::memory_order_release);
    m_bytes_consumed.store(0, std::memory_order_release);
    m_ring_full.store(false, std::memory_order_release);
}

int64_t CSerial::GetBytesAvailable() const
{
    // Consumed is read first. In the other order both counts could advance between the two loads,
    // and consumed could then exceed the older received value and give a negative fill.
    const uint64_t consumed = m_bytes_consumed.load(std::memory_order_acquire);
    const uint64_t received = m_bytes_received.load(std::memory_order_acquire);
    return static_cast<int64_t>(received - consumed);
}

int CSerial::ReadBuffer(uint8_t* destination, int n)
{
    if (n < 0 || (n > 0 && !destination))
        return ERROR_NOT_ENOUGH_DATA;
    // All or nothing: with fewer than n bytes waiting, nothing is copied or consumed and the
    // caller can ask again later.
    if (GetBytesAvailable() < n)
        return ERROR_NOT_ENOUGH_DATA;
    if (n == 0)
        return RESULT_OK;
    const uint64_t consumed = m_bytes_consumed.load(std::memory_order_relaxed);
    const uint32_t position = RingPosition(consumed);
    // The copy splits where the data area ends. With 100 data bytes, position 95 and n = 10, first
    // is 5 and the other 5 bytes come from the ring's start.
    const uint32_t first = std::min<uint32_t>(static_cast<uint32_t>(n), m_ring_data_bytes - position);
    std::memcpy(destination, m_ring.data() + position, first);
    std::memcpy(destination + first, m_ring.data(), static_cast<size_t>(n) - first);
    // Advanced after the copy, with release order, because the reader may overwrite these bytes as
    // soon as it sees the new count.
    m_bytes_consumed.store(consumed + static_cast<uint64_t>(n), std::memory_order_release);
    return RESULT_OK;
}

int CSerial::ReadLine(wxString& line)
{
    line.clear();
    auto isLineEnd = [](uint8_t b) { return b == '\r' || b == '\n'; };
    auto byteAt = [this](uint64_t count) { return m_ring[RingPosition(count)]; };
    // Takes a whole run of CR and LF, so CR LF pairs and blank lines produce no empty results.
    auto skipLineEnds = [&]() {
        uint64_t consumed = m_bytes_consumed.load(std::memory_order_relaxed);
        const uint64_t received = m_bytes_received.load(std::memory_order_acquire);
        while (consumed < received && isLineEnd(byteAt(consumed)))
            ++consumed;
        m_bytes_consumed.store(consumed, std::memory_order_release);
    };

    if (m_ring.empty())
        return 0;
    skipLineEnds();
    // For "\r\nHR72\r\n" from count 0, start is 2 and end is 6. The result is "HR72" with length
    // 4, and the last skip moves consumed from 6 to 8.
    const uint64_t start = m_bytes_consumed.load(std::memory_order_relaxed);
    const uint64_t received = m_bytes_received.load(std::memory_order_acquire);
    // A line end at offset 0 or 1 does not end the line.
    uint64_t end = start + 2;
    while (end < received && !isLineEnd(byteAt(end)))
        ++end;
    // No line end yet: the partial line stays in the ring for a later call. With fewer than two
    // bytes waiting, end may already lie beyond received, hence >= and not ==.
    if (end >= received)
        return 0;

    const size_t length = static_cast<size_t>(end - start);
    std::vector<uint8_t> bytes(length);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = byteAt(start + i);
    line = DecodeSerialText(bytes.data(), bytes.size());
    m_bytes_consumed.store(end, std::memory_order_release);
    skipLineEnds();
    // Counts raw bytes, which can differ from the number of characters in the decoded line.
    return static_cast<int>(length);
}

bool CSerial::IsRingGuardIntact() const
{
    if (m_ring.empty())
        return true;
    const auto guard = m_ring.begin() + m_ring_data_bytes;
    return std::all_of(guard, guard + std::min(GUARD_CHECK_BYTES, RING_GUARD_BYTES), [](uint8_t b) { return b == 0; });
}

void CSerial::SetStreamCountsForTesting(uint64_t count)
{
    if (m_thread)
        return;
    // Equal counts mean an empty ring, so a test can begin at a chosen count without any data in
    // between.
    m_bytes_received.store(count, std::memory_order_release);
    m_bytes_consumed.store(count, std::memory_order_release);
}

uint8_t CSerial::PeekRingForTesting(uint32_t position) const
{
    return position < m_ring.size() ? m_ring[position] : 0;
}

// ---- recording

int CSerial::StartRecordingDataFromDevice()
{
    Log(wxS("CSerial::StartRecordingDataFromDevice:\n"));
    // Ends an earlier reader first, so that one thread at most fills the ring and nothing touches
    // it while it is cleared.
    Stop();
    if (!EnsureRing())
        return ERROR_NO_MEMORY;
    std::fill(m_ring.begin(), m_ring.end(), 0);
    ResetRing();
    const int fd = m_fd.load(std::memory_order_acquire);
    // Bytes from before the start, received but unread or written but unsent, are dropped. Without
    // an open port recording still starts, and the reader waits for OpenPath.
    if (fd >= 0)
        tcflush(fd, TCIOFLUSH);

    // Set before the thread starts, because ReaderLoop ends as soon as it finds this flag false.
    m_recording.store(true, std::memory_order_release);
    m_reader_stopped.store(false, std::memory_order_release);
    auto thread = std::make_unique<CSerialThread>(*this);
    if (!RunAtHighestPriority(*thread))
    {
        m_recording.store(false, std::memory_order_release);
        m_reader_stopped.store(true, std::memory_order_release);
        return ERROR_NO_MEMORY;
    }
    m_thread = std::move(thread);
    return RESULT_OK;
}

int CSerial::Stop()
{
    Log(wxS("CSerial::Stop() entered\n"));
    // The flag falls before the wake-up, so the woken reader sees it. The other way round it could
    // go back into poll() for up to POLL_WAIT_MS.
    m_recording.store(false, std::memory_order_release);
    Wake();
    if (m_thread)
    {
        // The reader wakes from its poll at once and ends; waiting for it
        // means it never touches the source after this.
        m_thread->Wait(wxTHREAD_WAIT_BLOCK);
        m_thread.reset();
    }
    if (!m_ring.empty())
    {
        if (!IsRingGuardIntact())
            Log(wxS("CSerial::Stop() circular buffer guard overwritten\n"));
        else
            Log(wxS("CSerial::Stop() circular buffer valid\n"));
    }
    m_reader_stopped.store(true, std::memory_order_release);
    return RESULT_OK;
}

void CSerial::Wake()
{
    if (m_wake_pipe[1] >= 0)
    {
        const char byte = 1;
        // A failed write may be ignored: when the pipe is full, the bytes in it already wake the
        // reader.
        [[maybe_unused]] const ssize_t written = write(m_wake_pipe[1], &byte, 1);
    }
}

void CSerial::WaitForWake(int milliseconds)
{
    if (m_wake_pipe[0] < 0)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        return;
    }
    pollfd wake{m_wake_pipe[0], POLLIN, 0};
    // Reads the pipe empty, so several wake-ups that arrived together count as one and the next
    // wait does not return at once because of old ones.
    if (poll(&wake, 1, milliseconds) > 0)
    {
        char drain[64];
        while (read(m_wake_pipe[0], drain, sizeof drain) > 0)
        {
        }
    }
}

void CSerial::ReaderLoop()
{
    m_reader_stopped.store(false, std::memory_order_release);
    while (m_recording.load(std::memory_order_acquire))
    {
        // Loaded anew in every round, so a port opened after the recording began is picked up
        // here.
        const int fd = m_fd.load(std::memory_order_acquire);
        if (fd < 0)
        {
            WaitForWake(IDLE_WAIT_MS);
            continue;
        }
        // Checked before poll(): with unread input and no room, poll() would return immediately
        // each time and the loop would spin.
        if (GetBytesAvailable() >= static_cast<int64_t>(m_ring_data_bytes))
        {
            // Full: the input waits in the driver until the consumer makes room.
            m_ring_full.store(true, std::memory_order_release);
            WaitForWake(IDLE_WAIT_MS / 10);
            continue;
        }
        m_ring_full.store(false, std::memory_order_release);

        pollfd watched[2] = {{fd, POLLIN, 0}, {m_wake_pipe[0], POLLIN, 0}};
        // Without a wake pipe the second entry is left out, and a stop request is noticed after
        // POLL_WAIT_MS at the latest.
        const int ready = poll(watched, m_wake_pipe[0] >= 0 ? 2 : 1, POLL_WAIT_MS);
        if (ready < 0)
        {
            if (errno == EINTR)
                continue;
            NotePortLost(errno);
            break;
        }
        if (ready == 0)
            continue;
        // The wake byte has done its work; left in the pipe, it would end every following poll()
        // at once.
        if (m_wake_pipe[0] >= 0 && (watched[1].revents & POLLIN))
            WaitForWake(0);
        const short events = watched[0].revents;
        if (events & POLLNVAL)
        {
            NotePortLost(EBADF);
            break;
        }
        if (events & (POLLIN | POLLHUP | POLLERR))
        {
            uint64_t taken = 0;
            if (!DrainPortIntoRing(fd, taken))
                break;
            // A hang-up once its last bytes are taken is a lost port too.
            if (events & (POLLHUP | POLLERR))
            {
                NotePortLost(0);
                break;
            }
            // Readable yet nothing to read would bring poll() straight back:
            // pause instead of spinning.
            if (taken == 0 && GetBytesAvailable() < static_cast<int64_t>(m_ring_data_bytes))
                WaitForWake(IDLE_WAIT_MS / 10);
        }
    }
    // The loop can also end by itself after a lost port, so both flags are set here as well. The
    // thread object remains until Stop joins it.
    m_recording.store(false, std::memory_order_release);
    m_reader_stopped.store(true, std::memory_order_release);
}

// Moves what the driver holds into the ring until there is no room or no more input; both return
// true. False means that read() failed, which has then been noted as a lost port. The caller must
// be the ring's only writer.
bool CSerial::DrainPortIntoRing(int fd, uint64_t& taken)
{
    taken = 0;
    for (;;)
    {
        const uint64_t received = m_bytes_received.load(std::memory_order_relaxed);
        const uint64_t consumed = m_bytes_consumed.load(std::memory_order_acquire);
        // With 100 data bytes, received 1030 and consumed 1000, 30 bytes wait and 70 are free.
        // Reading no more than that keeps unread bytes from being overwritten.
        const uint64_t room = m_ring_data_bytes - (received - consumed);
        if (room == 0)
            return true;
        const size_t want = static_cast<size_t>(std::min<uint64_t>(room, READ_CHUNK));
        const ssize_t count = read(fd, m_read_buffer, want);
        if (count < 0)
        {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return true;
            NotePortLost(errno);
            return false;
        }
        // With VMIN and VTIME at 0, zero bytes can simply mean that nothing has arrived, so it is
        // no error here; ReaderLoop learns of a hang-up from poll().
        if (count == 0)
            return true;
        const uint32_t position = RingPosition(received);
        const uint32_t first = std::min<uint32_t>(static_cast<uint32_t>(count), m_ring_data_bytes - position);
        std::memcpy(m_ring.data() + position, m_read_buffer, first);
        std::memcpy(m_ring.data(), m_read_buffer + first, static_cast<size_t>(count) - first);
        // Published after both copies, so a consumer that sees the new count also finds the bytes
        // in place.
        m_bytes_received.store(received + static_cast<uint64_t>(count), std::memory_order_release);
        taken += static_cast<uint64_t>(count);
    }
}

int CSerial::ReadIntoBuffer()
{
    // A running reader already fills the ring, and a second writer would corrupt its counts.
    // Without one, the caller has to call this regularly to bring input in.
    if (m_thread)
        return RESULT_OK;
    const int fd = m_fd.load(std::memory_order_acquire);
    if (fd < 0)
        return RESULT_OK;
    if (!EnsureRing())
        return ERROR_NO_MEMORY;
    uint64_t taken = 0;
    DrainPortIntoRing(fd, taken);
    return RESULT_OK;
}

// ---- writing

int CSerial::WriteData(const uint8_t* bytes, int length)
{
    const int fd = m_fd.load(std::memory_order_acquire);
    if (fd < 0 || length <= 0 || !bytes)
        return 0;
    // One deadline covers the whole call, not each piece, and the steady clock keeps it unaffected
    // by changes of the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WRITE_TIMEOUT_MS);
    int written = 0;
    while (written < length)
    {
        const ssize_t count = write(fd, bytes + written, static_cast<size_t>(length - written));
        if (count > 0)
        {
            // The driver may take part of the data; the next round continues behind it.
            written += static_cast<int>(count);
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
        {
            if (IsLostPortError(errno))
                NotePortLost(errno);
            else
                SetError(wxString::Format(_("Writing to the serial port %s failed: %s."), m_path,
                                          SystemErrorText(errno)));
            break;
        }
        // The driver's queue is full: wait for room until the deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
        {
            SetError(wxString::Format(_("The serial port %s took only %d of %d bytes within %d seconds."), m_path,
                                      written, length, WRITE_TIMEOUT_MS / 1000));
            break;
        }
        // Waits no longer than the time left. After a timeout the loop tries one more write before
        // it reports the shortfall.
        pollfd port{fd, POLLOUT, 0};
        if (poll(&port, 1, static_cast<int>(left.count())) < 0 && errno != EINTR)
            break;
        if (port.revents & (POLLERR | POLLHUP | POLLNVAL))
        {
            NotePortLost(0);
            break;
        }
    }
    // Bytes taken before a failure count too, so the total and the result show what the driver
    // accepted. A result below length tells the caller that the write stopped early.
    m_bytes_written.fetch_add(static_cast<uint64_t>(written), std::memory_order_acq_rel);
    return written;
}

int CSerial::WriteString(const wxString& text)
{
    if (text.empty())
        return 0;
    const wxScopedCharBuffer utf8 = text.utf8_str();
    // The length is in UTF-8 bytes, not characters: "µV" sends 3. No line end or terminating zero
    // is added.
    return WriteData(reinterpret_cast<const uint8_t*>(utf8.data()), static_cast<int>(utf8.length()));
}

int CSerial::WriteByte(int value)
{
    // Keeps the low eight bits: 300 is sent as 44 and -1 as 255.
    const uint8_t byte = static_cast<uint8_t>(value & 0xFF);
    return WriteData(&byte, 1);
}
