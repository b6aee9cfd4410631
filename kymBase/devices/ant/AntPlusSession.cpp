/*
 * Counts the holds on one ANT stick behind a mutex, so that several devices can share it. The hold
 * count, the open port and the reset flag change together under that lock. Acquire and Release
 * must come in pairs, since the stick closes when the count returns to zero, and Probe opens the
 * stick for a trial only while the count is zero.
 */
#include "devices/ant/AntPlusSession.h"

namespace
{
constexpr uint32_t ANT_BAUD = 57600;
constexpr uint32_t ANT_RESET_NAP_MS = 1000;
} // namespace

CAntPlusSession& CAntPlusSession::Instance()
{
    static CAntPlusSession session;
    return session;
}

IAntLibrary& CAntPlusSession::Library()
{
    std::lock_guard lock(m_mutex);
    return m_library ? *m_library : AntLibrary();
}

void CAntPlusSession::UseLibrary(IAntLibrary* library)
{
    std::lock_guard lock(m_mutex);
    m_library = library;
    m_holds = 0;
    m_open_port = -1;
    m_first_open_done = false;
}

bool CAntPlusSession::Acquire(int port)
{
    std::lock_guard lock(m_mutex);
    // Chosen here instead of through Library(), which would lock the non-recursive m_mutex a
    // second time.
    IAntLibrary& library = m_library ? *m_library : AntLibrary();
    if (m_holds > 0)
    {
        ++m_holds;
        return true;
    }
    port = port < 0 ? 0 : port;
    int opened = -1;
    // Port 0 tries 0 and then 1. Port 255 tries 255 alone, since 256 would wrap to 0 in the
    // uint8_t cast.
    for (int candidate : {port, port + 1})
    {
        if (candidate > 255)
            break;
        library.Close();
        if (library.Init(static_cast<uint8_t>(candidate), ANT_BAUD, 0, 0))
        {
            opened = candidate;
            break;
        }
    }
    if (opened < 0)
        return false;
    if (!m_first_open_done)
    {
        // The reset needs the open stick; it clears the stick's channels,
        // which are all closed here.
        library.ResetSystem();
        library.Nap(ANT_RESET_NAP_MS);
        m_first_open_done = true;
    }
    m_open_port = opened;
    // Set after a successful open, so a failed attempt leaves no hold to release.
    m_holds = 1;
    return true;
}

void CAntPlusSession::Release()
{
    std::lock_guard lock(m_mutex);
    if (m_holds == 0)
        return;
    if (--m_holds == 0)
    {
        (m_library ? *m_library : AntLibrary()).Close();
        m_open_port = -1;
    }
}

bool CAntPlusSession::Probe(int port)
{
    std::lock_guard lock(m_mutex);
    if (m_holds > 0)
        return port == m_open_port;
    if (port < 0 || port > 255)
        return false;
    IAntLibrary& library = m_library ? *m_library : AntLibrary();
    library.Close();
    const bool answered = library.Init(static_cast<uint8_t>(port), ANT_BAUD, 0, 0);
    library.Close();
    return answered;
}

int CAntPlusSession::GetHolds() const
{
    std::lock_guard lock(m_mutex);
    return m_holds;
}

int CAntPlusSession::GetOpenPort() const
{
    std::lock_guard lock(m_mutex);
    return m_open_port;
}
