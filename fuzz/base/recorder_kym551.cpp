// The replies and the data stream of the KYM551 recorders (a peer's bytes),
// through discovery, set-up, start, reads and stop.
#include "RecorderTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return vgf::fuzz::RecorderTarget("recorder_kym551", data, size);
}
