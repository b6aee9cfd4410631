#pragma once
// The eye tracker's TCP link: a client of the tracker's XML server (port 4242 by
// default) on the host the user names. It sends the user texts that tie gaze
// samples to stimulus images, asks the tracker for its data records while a
// recording runs, and hands the records received to the GUI thread as text.
//
// The peer is outside input: lines are bounded, replies that lack an attribute
// they need are refused (counted, with the reason) and never read from, and every
// text sent is escaped for its XML attribute.
//
// A receive thread of the link's own reads the socket; it parses only the short
// replies (screen size, identification) and queues the record lines under a short
// mutex. Everything else runs on the caller's (GUI) thread.
#include <wx/string.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

// The tracker command that sets its user text, the text escaped for its attribute.
wxString GazepointUserDataCommand(const wxString& userText);

class CEyeTrackerLink
{
public:
    static constexpr int DEFAULT_PORT = 4242;
    static constexpr int CONNECT_TIMEOUT_MS = 500;
    // A line longer than this is not the tracker's: it is dropped.
    static constexpr size_t MAX_LINE_BYTES = 64 * 1024;
    // Record lines waiting for the GUI thread; beyond this new ones are dropped.
    static constexpr size_t MAX_QUEUED_LINES = 100000;

    // What the tracker told about itself.
    struct SInfo
    {
        bool screen_known = false;
        float left = 0.0f, top = 0.0f, width = 0.0f, height = 0.0f;
        wxString name, serial, api, company;
    };

    CEyeTrackerLink() = default;
    ~CEyeTrackerLink();
    CEyeTrackerLink(const CEyeTrackerLink&) = delete;
    CEyeTrackerLink& operator=(const CEyeTrackerLink&) = delete;

    // The address used when a send finds no connection.
    void SetAddress(const wxString& host, int port);
    // Connects to the address, waiting up to timeoutMs: 0, or 7 (no device found)
    // with the reason in GetLastError.
    int Connect(int timeoutMs = CONNECT_TIMEOUT_MS);
    void Close();
    // False when never connected, closed, or the tracker went away.
    bool IsConnected() const { return m_connected.load(std::memory_order_acquire); }

    // Sends one user text; without a connection it first connects (and on a new
    // connection switches the tracker's user data on). False when nothing went out.
    bool SendUserData(const wxString& text);
    // Asks for the identification and screen, then for the data records (time,
    // fixation, best point of gaze, pupils, user text); or stops the records.
    bool StartData();
    bool StopData();

    // Moves the record lines received since the last call into text (each line
    // with its line end); returns how many.
    size_t TakeRecords(wxString& text);
    SInfo GetInfo() const;
    uint64_t GetRefusedReplies() const { return m_refused.load(std::memory_order_relaxed); }
    uint64_t GetDroppedLines() const { return m_dropped.load(std::memory_order_relaxed); }
    wxString GetLastError() const;

    // For tests and benchmarks: one chunk of bytes as the receive thread takes it.
    void TakeBytes(const char* data, size_t size);

private:
    bool SendLine(const wxString& command);
    void ReceiveLoop(int fd);
    void HandleLine(const std::string& line);
    void HandleReply(const std::string& line);
    void SetError(const wxString& error);

    wxString m_host = wxS("127.0.0.1");
    int m_port = DEFAULT_PORT;
    int m_fd = -1;
    std::atomic<bool> m_connected{false};
    std::atomic<bool> m_stop{false};
    std::thread m_reader;
    std::mutex m_send_mutex;

    std::string m_partial;   // receive thread only
    mutable std::mutex m_mutex;   // guards what follows
    std::deque<std::string> m_records;
    SInfo m_info;
    wxString m_error;
    std::atomic<uint64_t> m_refused{0};
    std::atomic<uint64_t> m_dropped{0};
};
