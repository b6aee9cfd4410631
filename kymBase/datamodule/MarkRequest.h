#pragma once
// The one-slot mark request from the user interface to the acquisition worker.
// The user interface fills the slot while it is empty; the worker takes it at
// its next step and empties it. The channel field tells the state: EMPTY when
// empty, -1 (no single channel) or a channel number when full. It is written
// last by the filler (release) and read first by the taker (acquire), so the
// text and position are complete whenever the slot reads full.
//
// A full slot is never overwritten: a request that finds the slot still full
// after its wait is refused, and the caller learns it from the result.
#include <wx/string.h>

#include <atomic>
#include <cstdint>

class CMarkRequest
{
public:
    static constexpr int32_t EMPTY = -2;
    // How long Post waits for the worker to take a pending request.
    static constexpr int DEFAULT_WAITS = 99;
    static constexpr int DEFAULT_WAIT_MS = 10;

    struct Request
    {
        wxString text;
        int32_t channel = EMPTY;
        int32_t position = -1;
        int32_t kind = 0;
    };

    CMarkRequest() = default;
    CMarkRequest(const CMarkRequest&) = delete;
    CMarkRequest& operator=(const CMarkRequest&) = delete;

    // User-interface side. Waits (in waitMs sleeps, at most waits of them) for the
    // slot to be empty, then fills it: 0. When the slot stays full: ERR_GENERIC
    // and the pending request stays as it was. A channel below -1 is refused with
    // ERR_INVALID_CHANNEL.
    int Post(const wxString& text, int32_t channel, int32_t position, int32_t kind, int waits = DEFAULT_WAITS,
             int waitMs = DEFAULT_WAIT_MS);

    // Worker side. When the slot is full, copies the request into out and
    // returns true; the slot stays full until Release.
    bool Peek(Request& out) const;
    // Worker side: empties the slot after the request has been carried out.
    void Release();

    bool IsFull() const { return m_channel.load(std::memory_order_acquire) != EMPTY; }
    // Empties the slot (only while no worker runs: document reset).
    void Reset();

private:
    wxString m_text;
    int32_t m_position = -1;
    int32_t m_kind = 0;
    std::atomic<int32_t> m_channel{EMPTY};
};
