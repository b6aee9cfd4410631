// An EDF or BDF recording imported by File > Import (the first byte chooses the
// extension): the header's faults named, or a block made of its signals. The
// header check also runs on every input as it stands.
#include "FuzzSupport.h"
#include "SettingsTargets.h"

#include "data/EDFHeaderCheck.h"
#include "datamodule/DataModule.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vgf::fuzz::Init();
    if (size == 0)
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    CEDFHeaderCheck::FindFault(bytes, static_cast<int64_t>(bytes.size()));
    CDataModule& module = vgf::fuzz::Module();
    const size_t blocks = module.GetBlockList().size();
    int32_t result = 0;
    wxString reason;
    const wxString path = vgf::fuzz::CFuzzFolder::Get().WriteInput((data[0] & 1) ? "in.bdf" : "in.edf", bytes);
    if (module.ImportEDFFile(path, &result, &reason))
    {
        if (module.GetBlockList().size() != blocks + 1)
            vgf::fuzz::Fail("an import that succeeded added no block");
    }
    else if (result == 16 && reason.empty())
        vgf::fuzz::Fail("a refused file without its reason");
    module.GetBlockList().clear();
    vgf::fuzz::AfterCall();
    vgf::fuzz::PrepareModule(module);
    return 0;
}
