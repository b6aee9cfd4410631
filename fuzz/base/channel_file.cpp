// A channel's buffer file (header with the decimation factor, then 80-bit
// samples) read into the channel.
#include "FuzzSupport.h"

#include "channels/DataChannel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vgf::fuzz::Init();
    {
        vgf::fuzz::CFuzzFolder& folder = vgf::fuzz::CFuzzFolder::Get();
        CDataChannel channel(0);
        folder.WriteInput(CDataChannel::BufferFileName(0).utf8_string(), data, size);
        int counter = 0;
        channel.ReadChannelFile(wxString::FromUTF8(folder.Input().string()), counter);
    }
    vgf::fuzz::AfterCall();
    return 0;
}
