#pragma once
// A simulated eye tracker, so that eye tracking can be tried without one: an XML
// server on the loopback interface that answers the link's requests (screen size,
// identification), keeps the last user text it was sent, and while its data are
// switched on sends a record at its rate, the gaze wandering slowly over the
// screen. It serves one client at a time on a thread of its own.
//
// Chosen by the tracker host "simulated" in the eye-tracker set-up, or by the
// environment variable VGF_SIMULATED_EYETRACKER=1 (which makes that the default).
#include <wx/string.h>

#include <atomic>
#include <mutex>
#include <thread>

class CSimulatedEyeTracker
{
public:
    static constexpr const char* HOST_NAME = "simulated";
    static constexpr double DEFAULT_RATE = 60.0;   // records per second

    explicit CSimulatedEyeTracker(double rate = DEFAULT_RATE);
    ~CSimulatedEyeTracker();
    CSimulatedEyeTracker(const CSimulatedEyeTracker&) = delete;
    CSimulatedEyeTracker& operator=(const CSimulatedEyeTracker&) = delete;

    // Listens on 127.0.0.1 at a port of the system's choosing; false when it cannot.
    bool Start();
    void Stop();
    int GetPort() const { return m_port; }
    wxString GetUserText() const;
    long GetRecordsSent() const { return m_sent.load(); }

    // The program's one simulated tracker, started on first use.
    static CSimulatedEyeTracker* Shared();
    static bool IsChosenByEnvironment();

private:
    void Serve();
    void ServeClient(int fd);

    double m_rate;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<long> m_sent{0};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    wxString m_user;
};
