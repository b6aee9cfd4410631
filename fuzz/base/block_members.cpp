// The members of a block archive ("blk0/blk_setting.txt", "blk0/marks.txt",
// "blk0/CH000.dat", ...), given as a member bundle and zipped with correct
// checksums, loaded by the block loader.
#include "BlockTargets.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vgf::fuzz::Init();
    const std::string zip = vgf::fuzz::ZipOf(vgf::fuzz::SplitBundle(data, size, "blk0/blk_setting.txt"));
    vgf::fuzz::LoadBlockArchive(vgf::fuzz::CFuzzFolder::Get().WriteInput("in.kymdata", zip));
    vgf::fuzz::AfterCall();
    return 0;
}
