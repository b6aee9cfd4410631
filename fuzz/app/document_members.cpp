// The members of a data file ("Views.txt", "acq_setting.txt", "event.txt",
// "blk0/...", "Media/..."), given as a member bundle and zipped with correct
// checksums, opened by the document.
#include "FuzzSupport.h"
#include "DocumentTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vgf::fuzz::Init();
    const std::string zip = vgf::fuzz::ZipOf(vgf::fuzz::SplitBundle(data, size, "Views.txt"));
    vgf::fuzz::OpenDocument(vgf::fuzz::CFuzzFolder::Get().WriteInput("in.kymdata", zip));
    vgf::fuzz::AfterCall(true);
    return 0;
}
