// The identification block a classic recorder sends over USB (a peer's bytes);
// the first byte chooses whether the year is read from the serial.
#include "FuzzSupport.h"

#include "devices/kym366/ClassicProtocol.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vgf::fuzz::Init();
    if (size == 0)
        return 0;
    // A copy of exactly the reply's length, so that a read beyond it is seen.
    const std::vector<uint8_t> block(data + 1, data + size);
    CClassicProtocol::ParseIdentification(block.data(), block.size(), (data[0] & 1) != 0);
    vgf::fuzz::AfterCall();
    return 0;
}
