// The eye tracker's stream (its XML server's reply and record lines), taken in
// pieces as the receive thread takes them from the socket.
// Input: byte 0 the piece length (1 to 256), then the bytes of the stream.
#include "FuzzSupport.h"

#include "devices/eyetracker/EyeTrackerLink.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vgf::fuzz::Init();
    if (size > 0)
    {
        CEyeTrackerLink link;
        const size_t piece = size_t{data[0]} + 1;
        size_t taken = 0;
        wxString records;
        for (size_t at = 1; at < size; at += piece)
        {
            link.TakeBytes(reinterpret_cast<const char*>(data) + at, std::min(piece, size - at));
            taken += link.TakeRecords(records);
        }
        const CEyeTrackerLink::SInfo info = link.GetInfo();
        if (info.name.length() > CEyeTrackerLink::MAX_LINE_BYTES)
            vgf::fuzz::Fail("an identification longer than a line was kept");
        if (taken > CEyeTrackerLink::MAX_QUEUED_LINES * (size / CEyeTrackerLink::MAX_QUEUED_LINES + 1))
            vgf::fuzz::Fail("more records than lines");
    }
    vgf::fuzz::AfterCall();
    return 0;
}
