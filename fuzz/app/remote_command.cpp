// A message of a remote-control client (a peer on the loopback port).
#include "FuzzSupport.h"

#include "mainwin/RemoteServerCommand.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vgf::fuzz::Init();
    // Bytes that are not valid UTF-8 convert to an empty string, so they test only the empty
    // message.
    const wxString message = wxString::FromUTF8(reinterpret_cast<const char*>(data), size);
    ParseRemoteMessage(message);
    for (const wxString& token : SplitRemoteTokens(message))
    {
        // The input's length just varies the first argument; the result is dropped.
        if (const auto time = ParseRemoteTime(token))
            RemoteRelativeSample(static_cast<int32_t>(size), *time, 1000.0);
        // A token may be refused, but an accepted one must lie within 0:00:00 to 23:59:59.
        if (const auto clock = ParseRemoteClockTime(token))
            if (clock->hour < 0 || clock->hour > 23 || clock->minute < 0 || clock->minute > 59 || clock->second < 0 ||
                clock->second > 59)
                vgf::fuzz::Fail("a clock time that is no time of day");
    }
    return 0;
}
