/*
 * Hands one mark and one command from the posting side to the worker without a lock. Post waits
 * for an empty slot, fills the plain fields and stores the flag last; Peek loads the flag first
 * and copies the fields; Release empties the flag. The empty check and the later store are
 * separate steps, so each slot relies on one posting thread at a time.
 */
#include "channels/SequenceMessage.h"

#include <wx/utils.h>

#include "foundation/ResultCodes.h"

CSequenceMessage::CSequenceMessage(const CSequenceMessage& other)
{
    *this = other;
}

CSequenceMessage& CSequenceMessage::operator=(const CSequenceMessage& other)
{
    if (this == &other)
        return *this;
    m_output_value = other.m_output_value;
    m_kept_bits = other.m_kept_bits;
    m_parameters = other.m_parameters;
    m_mark_text = other.m_mark_text;
    m_second_text = other.m_second_text;
    m_mark_position = other.m_mark_position;
    m_mark_kind = other.m_mark_kind;
    // Atomics cannot be copied by assignment from one another, so the value is loaded and stored
    // explicitly.
    m_mark_channel.store(other.m_mark_channel.load(std::memory_order_acquire), std::memory_order_release);
    m_command_pending.store(other.m_command_pending.load(std::memory_order_acquire), std::memory_order_release);
    return *this;
}

void CSequenceMessage::Reset()
{
    m_output_value = 0;
    m_kept_bits = -1;
    m_parameters.fill(0);
    m_mark_text.clear();
    m_second_text.clear();
    m_mark_position = -1;
    m_mark_kind = 0;
    m_mark_channel.store(NO_MARK, std::memory_order_release);
    m_command_pending.store(0, std::memory_order_release);
}

template <class Pending>
bool CSequenceMessage::WaitUntilEmpty(Pending pending, int waits, int waitMs)
{
    // The flag is tested once more than the thread sleeps: with 2 waits there are up to three
    // tests, and with 0 waits a single test and no sleep. The defaults, 99 waits of 10 ms, hold
    // the calling thread for about a second before it gives up.
    for (int i = 0; pending(); ++i)
    {
        if (i >= waits)
            return false;
        wxMilliSleep(static_cast<unsigned long>(waitMs > 0 ? waitMs : 0));
    }
    return true;
}

int CSequenceMessage::PostMark(const wxString& text, int32_t channel, int32_t position, int32_t kind, int waits,
                               int waitMs)
{
    // -1 is a valid channel, but -2 is NO_MARK: storing it would leave the slot looking empty and
    // the mark would never be seen.
    if (channel < -1)
        return vgf::ERR_INVALID_CHANNEL;
    if (!WaitUntilEmpty([this] { return IsMarkPending(); }, waits, waitMs))
        return vgf::ERR_GENERIC; // the pending mark stays; this one is refused
    // No mark is pending, so the worker does not read these fields now.
    m_mark_position = position;
    m_mark_text = text;
    m_mark_kind = kind;
    // The release store makes the fields written above visible to a worker that loads this channel
    // with acquire, so it must stay last.
    m_mark_channel.store(channel, std::memory_order_release);
    return vgf::RESULT_OK;
}

int CSequenceMessage::PostCommand(const Command& command, int waits, int waitMs)
{
    if (!WaitUntilEmpty([this] { return IsCommandPending(); }, waits, waitMs))
        return vgf::ERR_GENERIC;
    m_output_value = command.outputValue;
    m_kept_bits = command.keptBits;
    m_parameters = command.parameters;
    m_second_text = command.text;
    m_command_pending.store(1, std::memory_order_release);
    return vgf::RESULT_OK;
}

bool CSequenceMessage::PeekMark(Mark& out) const
{
    const int32_t channel = m_mark_channel.load(std::memory_order_acquire);
    if (channel == NO_MARK)
        return false;
    out.text = m_mark_text;
    out.channel = channel;
    out.position = m_mark_position;
    out.kind = m_mark_kind;
    return true;
}

void CSequenceMessage::ReleaseMark()
{
    // From here on the poster may overwrite the text and position, so the worker has to be done
    // with PeekMark before it calls this.
    m_mark_channel.store(NO_MARK, std::memory_order_release);
}

bool CSequenceMessage::PeekCommand(Command& out) const
{
    if (m_command_pending.load(std::memory_order_acquire) == 0)
        return false;
    out.outputValue = m_output_value;
    out.keptBits = m_kept_bits;
    out.parameters = m_parameters;
    out.text = m_second_text;
    return true;
}

void CSequenceMessage::ReleaseCommand()
{
    m_command_pending.store(0, std::memory_order_release);
}
