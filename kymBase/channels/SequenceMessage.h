#pragma once
// The message from the user interface to the acquisition worker: one output
// command (digital-output bits, the mask of bits it keeps, parameters) and one
// mark request. There is no queue: one command and one mark may be pending.
//
// The mark channel and the command-pending word are the hand-over flags. The
// writer fills the other fields while its flag reads empty and publishes them by
// storing the flag last (release); the worker loads the flag first (acquire),
// reads the fields and empties the flag last. A pending request is never
// overwritten: a request that still finds its slot full after its wait is
// refused, and the caller learns so from the result.
#include <array>
#include <atomic>
#include <cstdint>

#include <wx/string.h>

class CSequenceMessage
{
public:
    static constexpr int32_t NO_MARK = -2;
    static constexpr int PARAMETER_COUNT = 32;
    // How long a request waits for the worker to take the pending one.
    static constexpr int DEFAULT_WAITS = 99;
    static constexpr int DEFAULT_WAIT_MS = 10;

    struct Mark
    {
        wxString text;
        int32_t channel = NO_MARK;
        int32_t position = -1;
        int32_t kind = 0;
    };

    struct Command
    {
        int32_t outputValue = 0;
        int32_t keptBits = 0;
        std::array<int32_t, PARAMETER_COUNT> parameters{};
        wxString text;
    };

    // Requests nothing: mark channel NO_MARK, no command, kept bits 0.
    CSequenceMessage() = default;
    // Copies every field. Only while no worker takes from either message.
    CSequenceMessage(const CSequenceMessage& other);
    CSequenceMessage& operator=(const CSequenceMessage& other);
    virtual ~CSequenceMessage() = default;

    // Requests nothing, with kept bits -1 (every output bit kept). Only while no
    // worker runs (start and end of acquiring).
    void Reset();

    // User-interface side. Waits (waits sleeps of waitMs at most) until no mark
    // is pending, then fills the mark and publishes it: 0. When a mark is still
    // pending: ERR_GENERIC, the pending one kept. A channel below -1 is refused
    // with ERR_INVALID_CHANNEL; a negative position stands for the current one.
    int PostMark(const wxString& text, int32_t channel, int32_t position, int32_t kind,
                 int waits = DEFAULT_WAITS, int waitMs = DEFAULT_WAIT_MS);
    // The same for an output command: set output value, keep kept bits.
    int PostCommand(const Command& command, int waits = DEFAULT_WAITS, int waitMs = DEFAULT_WAIT_MS);

    // Worker side: copies the pending request and returns true; it stays pending
    // until its Release.
    bool PeekMark(Mark& out) const;
    void ReleaseMark();
    bool PeekCommand(Command& out) const;
    void ReleaseCommand();

    // The kept-bits field as it stands (0 after construction, -1 after Reset).
    int32_t GetKeptBits() const { return m_kept_bits; }
    bool IsMarkPending() const { return m_mark_channel.load(std::memory_order_acquire) != NO_MARK; }
    bool IsCommandPending() const { return m_command_pending.load(std::memory_order_acquire) != 0; }

private:
    // Sleeps until the flag reads empty; false when it does not within the waits.
    template <class Pending>
    static bool WaitUntilEmpty(Pending pending, int waits, int waitMs);

    int32_t m_output_value = 0;
    int32_t m_kept_bits = 0;
    std::array<int32_t, PARAMETER_COUNT> m_parameters{};
    wxString m_mark_text;
    wxString m_second_text;
    std::atomic<int32_t> m_mark_channel{NO_MARK};
    int32_t m_mark_position = -1;
    int32_t m_mark_kind = 0; // the kind of mark (user, device ...) the worker adds
    std::atomic<int32_t> m_command_pending{0};
};
