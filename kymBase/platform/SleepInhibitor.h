#pragma once
// Keeps the machine awake while a recording runs: a logind "sleep:idle"
// inhibitor in "block" mode, taken over the system bus. logind keeps the
// inhibition for as long as the file descriptor it hands out stays open, so
// holding the descriptor is holding the request and closing it ends it.
//
// GIO is loaded at run time (the toolkit's GTK build already has it in the
// process); without GIO, without a system bus or without logind the request
// cannot be had, which is reported once and never stops a recording.
#include <wx/string.h>

#include <functional>

class CSleepInhibitor
{
public:
    // Takes an inhibitor: the descriptor (>= 0), or -1 with the reason in problem.
    using TakeFunction = std::function<int(const wxString& who, const wxString& why, wxString& problem)>;

    CSleepInhibitor();
    // Releases a request still held.
    ~CSleepInhibitor();
    CSleepInhibitor(const CSleepInhibitor&) = delete;
    CSleepInhibitor& operator=(const CSleepInhibitor&) = delete;

    // Asks logind to keep the machine from sleeping and idling. True when the
    // request is held (also when it already was). When it cannot be had the
    // reason goes to the toolkit's log the first time only, and false returns.
    bool Acquire(const wxString& why);
    // Ends the request (closes the descriptor); nothing when none is held.
    void Release();
    bool IsHeld() const { return m_fd >= 0; }
    // Why the last Acquire failed; empty after a success.
    const wxString& GetLastProblem() const { return m_last_problem; }

    // Tests replace the bus call (an empty function restores it).
    void SetTakeFunctionForTesting(TakeFunction take) { m_take = std::move(take); }

    // The call over the system bus: org.freedesktop.login1.Manager.Inhibit
    // ("sleep:idle", who, why, "block").
    static int TakeLogindInhibitor(const wxString& who, const wxString& why, wxString& problem);

private:
    TakeFunction m_take;
    int m_fd = -1;
    bool m_reported = false;
    wxString m_last_problem;
};
