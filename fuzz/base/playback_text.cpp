// The text of a playback member ("playback.txt") loaded by the playback device.
#include "FuzzSupport.h"

#include "acquisition/PlaybackDevice.h"

#include <wx/mstream.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vgf::fuzz::Init();
    {
        CKymFileDevice device;
        wxMemoryInputStream stream(data, size);
        device.LoadPlaybackFile(stream, wxString::FromUTF8(CKymFileDevice::MEMBER_NAME));
    }
    vgf::fuzz::AfterCall();
    return 0;
}
