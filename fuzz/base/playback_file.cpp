// A playback file (".kymply") as it lies on disk, loaded by the playback device.
#include "FuzzSupport.h"

#include "acquisition/PlaybackDevice.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vgf::fuzz::Init();
    if (vgf::fuzz::InflatesBeyond(data, size, vgf::fuzz::MAX_INFLATED_BYTES))
        return 0;
    {
        CKymFileDevice device;
        device.LoadPlaybackContainer(vgf::fuzz::CFuzzFolder::Get().WriteInput("in.kymply", data, size));
    }
    vgf::fuzz::AfterCall();
    return 0;
}
