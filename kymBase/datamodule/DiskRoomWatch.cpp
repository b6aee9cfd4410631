/*
 * Turns the free room of a disk into recording time and builds a warning when that time falls
 * below a level. Start stores the folder and the data rates; Check then asks the given source for
 * the free bytes, converts them with SecondsLeft and compares the result with the levels. What was
 * already told is kept in m_told, which Start leaves alone, so a new recording does not repeat a
 * warning.
 */
#include "datamodule/DiskRoomWatch.h"

#include "foundation/Extended80.h"

#include <wx/filename.h>
#include <wx/intl.h>

#include <cmath>

void CDiskRoomWatch::Start(const wxString& folder, double bytesPerSecond, double storeBytesPerSecond,
                           std::optional<uint64_t> storeReserve)
{
    m_folder = folder;
    // A rate that is not finite or is negative counts as 0, and with a buffer rate of 0 Check
    // stays silent.
    m_bytes_per_second = std::isfinite(bytesPerSecond) ? std::max(bytesPerSecond, 0.0) : 0.0;
    m_store_bytes_per_second = std::isfinite(storeBytesPerSecond) ? std::max(storeBytesPerSecond, 0.0) : 0.0;
    m_store_reserve = storeReserve;
}

// Divides by the buffer files' rate, which must be above zero; Check makes sure of it. With 100
// bytes free, a reserve of 40 and rates of 2 and 4, the 60 bytes above the reserve last 10 s and
// the reserve 20 s more.
double CDiskRoomWatch::SecondsLeft(uint64_t free) const
{
    const double room = static_cast<double>(free);
    if (!m_store_reserve || free <= *m_store_reserve || !(m_store_bytes_per_second > 0.0))
        return room / m_bytes_per_second;
    const double reserve = static_cast<double>(*m_store_reserve);
    return (room - reserve) / (m_bytes_per_second + m_store_bytes_per_second) + reserve / m_bytes_per_second;
}

double CDiskRoomWatch::RecordingBytesPerSecond(double rate, int bufferFiles, int stores)
{
    return rate * (static_cast<double>(bufferFiles) * EXTENDED80_SIZE + static_cast<double>(stores) * sizeof(float));
}

wxString CDiskRoomWatch::Check(const RoomSource& room)
{
    if (!room || m_folder.empty() || !(m_bytes_per_second > 0.0))
        return {};
    const std::optional<uint64_t> free = room(m_folder);
    // When the room is unknown, the told levels stay as they are.
    if (!free)
        return {};
    const double seconds = SecondsLeft(*free);
    // The rate at which the disk fills now.
    const double rate = m_store_reserve && *free > *m_store_reserve ? m_bytes_per_second + m_store_bytes_per_second
                                                                    : m_bytes_per_second;
    size_t crossed = LEVEL_MINUTES.size();
    // The levels run from high to low, so the last hit is the lowest one. At 240 s both 30 and 5
    // minutes are crossed and one warning covers both. Between a level and twice its minutes its
    // mark does not change, which keeps a wavering value from repeating the warning.
    for (size_t i = 0; i < LEVEL_MINUTES.size(); ++i)
    {
        if (seconds >= LEVEL_MINUTES[i] * 60.0 * REARM_FACTOR)
            m_told[i] = false;
        else if (seconds < LEVEL_MINUTES[i] * 60.0 && !m_told[i])
            crossed = i;
    }
    if (crossed == LEVEL_MINUTES.size())
        return {};
    for (size_t i = 0; i <= crossed; ++i)
        m_told[i] = true;
    const auto bytes = [](double b) {
        return wxFileName::GetHumanReadableSize(wxULongLong(static_cast<unsigned long long>(b)), wxT("0"), 1,
                                                wxSIZE_CONV_SI);
    };
    // Under a minute "about 0 minutes" would tell nothing: the seconds are said.
    const auto minutes = static_cast<long long>(seconds / 60.0);
    // 299 s are told as 4 minutes, 45 s as 45 seconds.
    const auto wholeSeconds = static_cast<long long>(seconds);
    const wxString left = minutes > 0
                              ? wxString::Format(wxPLURAL("%lld minute", "%lld minutes", minutes), minutes)
                              : wxString::Format(wxPLURAL("%lld second", "%lld seconds", wholeSeconds), wholeSeconds);
    return wxString::Format(_("The disk of the recording's buffer folder %s is running low: %s are free, room for about "
                              "%s more at this recording's %s a minute. Free room on that disk or stop the "
                              "recording: once the disk is full, the samples that follow cannot be written to the "
                              "buffer files."),
                            m_folder, bytes(static_cast<double>(*free)), left, bytes(rate * 60.0));
}
