#pragma once
// Tells the user before the disk of a recording's buffer folder is full: once
// when its free room holds less than LEVEL_MINUTES[0] of recording at the
// recording's data rate, and once more at each lower level. A level is told
// again only after the room has grown well above it (room freed, or a slower
// recording), so a run of sweeps or blocks does not repeat it.
//
// The acquisition worker asks about once a recorded second; the room comes from
// the file system or, in tests, from a source of their own.
#include <wx/string.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class CDiskRoomWatch
{
public:
    // The free room, in bytes, of the disk that holds a folder; none when unknown.
    using RoomSource = std::function<std::optional<uint64_t>(const wxString& folder)>;
    // Minutes of recording left at which the user is told, highest first.
    static constexpr std::array<double, 2> LEVEL_MINUTES = {30.0, 5.0};
    // A told level is told again once the room holds this many times its minutes.
    static constexpr double REARM_FACTOR = 2.0;

    // A recording into `folder` whose buffer files take `bytesPerSecond` of its disk
    // and whose stores' files take `storeBytesPerSecond` more while the disk holds
    // more than `storeReserve` (the room the stores' files leave free; none: they
    // take nothing there). The levels already told stay told.
    void Start(const wxString& folder, double bytesPerSecond, double storeBytesPerSecond = 0.0,
               std::optional<uint64_t> storeReserve = std::nullopt);
    // The warning for the user when the room fell below a level not told yet (the
    // lowest such level; the levels above it count as told), else an empty text.
    wxString Check(const RoomSource& room);
    // The bytes a recording takes of the disk of its folder per second: every
    // buffer file's sample and every stored sample (the stores of long recordings
    // keep their samples in files there too).
    static double RecordingBytesPerSecond(double rate, int bufferFiles, int stores);

    // The seconds of recording `free` bytes hold: the stores' files share the room
    // above their reserve with the buffer files, which then take the rest alone.
    double SecondsLeft(uint64_t free) const;

private:
    wxString m_folder;
    double m_bytes_per_second = 0.0;
    double m_store_bytes_per_second = 0.0;
    std::optional<uint64_t> m_store_reserve;
    std::array<bool, LEVEL_MINUTES.size()> m_told{};
};
