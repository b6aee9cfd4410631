#pragma once
// A data source for devices on a serial port (a tty: UART, USB serial adapter
// or CDC-ACM device). It opens a port raw at a baud rate, and while recording
// runs a reader thread of its own (CSerialThread) that drains the port into a
// receive ring from which the device code takes bytes with ReadBuffer or whole
// lines with ReadLine. Besides the ring it reads strings straight from the
// port, writes bytes and strings, discards the driver's queues and lists the
// ports present (without opening them).
//
// Threads: the reader alone advances the received count and fills ring bytes
// beyond it; the consumer (the thread that calls ReadBuffer or ReadLine) alone
// advances the consumed count. Both counts are 64-bit atomics that only grow
// from the start of a recording, so ring positions are the counts modulo the
// ring's data size. The reader never overwrites bytes the consumer has not
// taken: with the ring full it leaves further input in the driver (which holds
// it back from the device with hardware handshaking) until there is room.
// The reader waits in poll() and wakes at once for new input or for Stop,
// which joins it: the thread never outlives the source.
//
// Open, Close, Start and Stop and the direct reads belong to one thread (the
// consumer's); the direct reads (ReadData, ReadString, ReadIntoBuffer) are
// refused while the reader runs, as they would take its bytes.
#include <wx/event.h>
#include <wx/string.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class CSerialThread;

class CSerial : public wxEvtHandler
{
public:
    // The receive ring: positions 0 to RING_DATA_BYTES - 1 hold data, then a
    // guard that stays zero; its first GUARD_CHECK_BYTES are checked at Stop.
    static constexpr uint32_t RING_DATA_BYTES = 0xFFFFFF;
    static constexpr uint32_t RING_GUARD_BYTES = 128;
    static constexpr uint32_t GUARD_CHECK_BYTES = 100;
    // Bytes of one read from the port.
    static constexpr int READ_CHUNK = 4096;
    // The most ReadString reads at once: its buffer holds a terminating zero too.
    static constexpr int MAX_STRING_BYTES = READ_CHUNK - 1;
    // How long a write waits for the driver to take its bytes.
    static constexpr int WRITE_TIMEOUT_MS = 5000;
    static constexpr int DEFAULT_BAUD_RATE = 115200;
    static constexpr int DEFAULT_PORT = 1;

    // Result codes.
    static constexpr int RESULT_OK = 0;
    static constexpr int ERROR_NOT_ENOUGH_DATA = 20;
    static constexpr int ERROR_NO_MEMORY = 23;

    CSerial();
    // A ring of another data size; tests use a small one to fill it.
    explicit CSerial(uint32_t ringDataBytes);
    ~CSerial() override;
    CSerial(const CSerial&) = delete;
    CSerial& operator=(const CSerial&) = delete;

    // Stops the reader, closes the port and sets every member to its start
    // value (the ring is emptied, its storage kept).
    void Init();

    // Numbers of the ports present (see SerialPortList.h); no port is opened.
    static void ListPorts(std::vector<int>& ports);
    // The port's device name for display, e.g. "ttyUSB0"; empty for a number
    // that names no port.
    static wxString GetPortName(int port);
    // The port's device node, e.g. "/dev/ttyUSB0"; empty for a number that names no port.
    static wxString GetPortPath(int port);

    // Opens the numbered port at the baud rate, 8 data bits, no parity, 1 stop
    // bit, with RTS/CTS handshaking when handshake is above 0: 1 on success, 0
    // on failure (GetErrorText says why). An open source returns 1 and changes
    // nothing.
    int Open(int port, int baud, int handshake);
    // The same with the frame settings as text: parity (n, e, o, m or s), data
    // bits (5 to 8) and stop bits (1, 1.5 or 2), e.g. "e,7,1"; no handshaking.
    int Open(int port, int baud, const wxString& settings);
    // Opens a port by its device path (any tty, e.g. a pseudo-terminal).
    int OpenPath(const wxString& path, int baud, int handshake, const wxString& settings = wxS("n,8,1"));
    // Open(port, baud rate) with the values of the last successful open or of
    // SetPort and SetBaudRate.
    int Reopen();
    void SetPort(int port) { m_port = port; }
    void SetBaudRate(int baud) { m_baud_rate = baud; }
    int GetPort() const { return m_port; }
    int GetBaudRate() const { return m_baud_rate; }
    // The device path of the open port, or of the last one opened.
    const wxString& GetPath() const { return m_path; }
    // Stops the reader (the port is its input), empties the ring (storage
    // kept) and closes the port. Returns 1.
    int Close();
    bool IsOpen() const { return m_fd.load(std::memory_order_acquire) >= 0; }

    // Discard the driver's receive or transmit queue: 1 on success, 0 otherwise.
    int PurgeRx();
    int PurgeTx();
    // Bytes waiting in the driver's receive or transmit queue; 0 when not open.
    int GetInQueue() const;
    int GetOutQueue() const;

    // Reads at most max of the bytes waiting in the driver, without waiting:
    // the count read (0 when closed, nothing waits, or the reader runs).
    int ReadData(uint8_t* buffer, int max);

    // Allocates the ring, empties it and the driver's queues and starts the
    // reader: 0, or 23 when the ring or the thread cannot be had. The port
    // need not be open yet: the reader waits for it. A running reader is
    // stopped first.
    int StartRecordingDataFromDevice();
    // Ends the reader and waits for it. The port stays open, the ring keeps
    // its contents. Returns 0.
    int Stop();
    // True while the reader runs; it ends by itself when the port is lost.
    bool IsRecording() const { return m_recording.load(std::memory_order_acquire); }

    // Bytes received and not yet taken.
    int64_t GetBytesAvailable() const;
    // Totals since the start of the recording (received, taken) and since the
    // source was made (written to the port).
    uint64_t GetBytesReceived() const { return m_bytes_received.load(std::memory_order_acquire); }
    uint64_t GetBytesConsumed() const { return m_bytes_consumed.load(std::memory_order_acquire); }
    uint64_t GetBytesWritten() const { return m_bytes_written.load(std::memory_order_acquire); }
    // True while the reader waits for room in a full ring.
    bool IsRingFull() const { return m_ring_full.load(std::memory_order_acquire); }

    // Copies n bytes out of the ring: 0, or 20 when fewer are waiting (nothing taken).
    int ReadBuffer(uint8_t* destination, int n);
    // Takes one line out of the ring: its length, or 0 when no whole line is
    // waiting (nothing taken then). Line ends (CR, LF) before and after the
    // line are taken too; a line end at offset 0 or 1 does not end a line.
    int ReadLine(wxString& line);
    // Reads at most max (at most MAX_STRING_BYTES) waiting bytes straight from
    // the port as text; bytes 0 and above 127 become spaces. With echo the
    // text (or "." when nothing came) also goes to the echo sink. The count read.
    int ReadString(wxString& text, int max, bool echo);
    // The reader's work done once on the calling thread: moves what the driver
    // holds into the ring (allocating it when needed). 0, 23 when the ring
    // cannot be had; nothing while the reader runs.
    int ReadIntoBuffer();

    // Where echoed text goes; none by default.
    void SetEchoSink(std::function<void(const wxString&)> sink) { m_echo = std::move(sink); }
    void EchoText(const wxString& text);

    // Write to the port, waiting up to WRITE_TIMEOUT_MS for the driver to take
    // the bytes: each returns the bytes actually written (0 when not open; a
    // time-out or a lost port leaves the count short and sets the error text).
    int WriteData(const uint8_t* bytes, int length);
    // The text's whole UTF-8 encoding; 0 for an empty text.
    int WriteString(const wxString& text);
    // The low byte of value: 1 when written, 0 otherwise.
    int WriteByte(int value);

    // What went wrong last (open, read, write, a lost port); empty when nothing.
    wxString GetErrorText() const;
    // True when the open port went away (unplugged, or the other end of a
    // pseudo-terminal closed) since it was opened.
    bool IsPortLost() const { return m_port_lost.load(std::memory_order_acquire); }
    // True when the guard behind the ring's data is still all zero.
    bool IsRingGuardIntact() const;

    // For tests, without a running reader: both counts (so the ring positions)
    // start at count; and one ring byte, for checking where data landed.
    void SetStreamCountsForTesting(uint64_t count);
    uint8_t PeekRingForTesting(uint32_t position) const;

private:
    friend class CSerialThread;

    // The reader's loop; runs until Stop or until the port is lost.
    void ReaderLoop();
    // Moves what the port holds into the ring until it holds no more or the
    // ring is full (taken: the bytes moved); false when the port is lost.
    bool DrainPortIntoRing(int fd, uint64_t& taken);
    // Waits up to the time for Stop's or Open's wake-up.
    void WaitForWake(int milliseconds);
    void Wake();
    bool EnsureRing();
    void ResetRing();
    uint32_t RingPosition(uint64_t count) const { return static_cast<uint32_t>(count % m_ring_data_bytes); }
    void SetError(const wxString& text);
    void NotePortLost(int error);
    void CloseHandle();

    const uint32_t m_ring_data_bytes;
    std::atomic<bool> m_recording{false};
    std::atomic<bool> m_reader_stopped{true};
    std::unique_ptr<CSerialThread> m_thread;
    std::atomic<int> m_fd{-1};
    int m_wake_pipe[2] = {-1, -1};
    std::atomic<uint64_t> m_bytes_received{0};
    std::atomic<uint64_t> m_bytes_consumed{0};
    std::atomic<uint64_t> m_bytes_written{0};
    std::atomic<bool> m_ring_full{false};
    std::atomic<bool> m_port_lost{false};
    int m_baud_rate = DEFAULT_BAUD_RATE;
    int m_port = DEFAULT_PORT;
    wxString m_path;
    std::function<void(const wxString&)> m_echo;
    uint8_t m_read_buffer[READ_CHUNK] = {};
    std::vector<uint8_t> m_ring;
    mutable std::mutex m_error_mutex;
    wxString m_error;
};
