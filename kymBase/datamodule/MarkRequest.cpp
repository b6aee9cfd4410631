/*
 * Passes one mark request at a time between two threads: Post waits for an empty slot and fills
 * it, Peek copies the request out, Release empties the slot, and m_channel alone orders the
 * access.
 */
#include "datamodule/MarkRequest.h"

#include "foundation/ResultCodes.h"

#include <wx/utils.h>

int CMarkRequest::Post(const wxString& text, int32_t channel, int32_t position, int32_t kind, int waits, int waitMs)
{
    // EMPTY is -2, so a stored -2 would make a filled slot read as empty.
    if (channel < -1)
        return vgf::ERR_INVALID_CHANNEL;
    for (int i = 0; IsFull(); ++i)
    {
        if (i >= waits)
            return vgf::ERR_GENERIC; // the pending request stays; this one is refused
        wxMilliSleep(static_cast<unsigned long>(waitMs > 0 ? waitMs : 0));
    }
    // The slot is empty, so the worker does not read these fields now.
    m_position = position;
    m_text = text;
    m_kind = kind;
    m_channel.store(channel, std::memory_order_release);
    return vgf::RESULT_OK;
}

bool CMarkRequest::Peek(Request& out) const
{
    const int32_t channel = m_channel.load(std::memory_order_acquire);
    if (channel == EMPTY)
        return false;
    out.text = m_text;
    out.channel = channel;
    out.position = m_position;
    out.kind = m_kind;
    return true;
}

void CMarkRequest::Release()
{
    // Comes after Peek has copied the fields: from this store on, a waiting Post may overwrite
    // them.
    m_channel.store(EMPTY, std::memory_order_release);
}

void CMarkRequest::Reset()
{
    m_text.clear();
    m_position = -1;
    m_kind = 0;
    m_channel.store(EMPTY, std::memory_order_release);
}
