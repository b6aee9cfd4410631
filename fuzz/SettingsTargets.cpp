#include "SettingsTargets.h"

#include "FuzzSupport.h"

#include "datamodule/DataModule.h"
#include "datamodule/SettingsMemberKind.h"

#include <wx/filename.h>
#include <wx/mstream.h>

#include <memory>
#include <string>

namespace vgf::fuzz
{
namespace
{
// The acquisition settings as the module writes them: what a refused file must
// leave as it was.
std::string AcquisitionText(CDataModule& module)
{
    wxMemoryOutputStream memory;
    uint32_t total = 0;
    module.WriteSettingsFile(memory, total, SETTINGS_MEMBER_ACQ_SETTINGS);
    std::string bytes(memory.GetSize(), '\0');
    memory.CopyTo(bytes.data(), bytes.size());
    return bytes;
}
} // namespace

void PrepareModule(CDataModule& module)
{
    const wxString work = CFuzzFolder::Get().WorkPath();
    wxFileName::Mkdir(work + "/cur_file", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    module.SetWorkingFolder(work);
    module.SetTempFolder(work + "/cur_file");
}

CDataModule& Module()
{
    // Never destroyed, like the document's: its end writes through statics
    // that may be gone at exit.
    static CDataModule* const module = [] {
        auto made = std::make_unique<CDataModule>();
        PrepareModule(*made);
        return made.release();
    }();
    return *module;
}

void LoadSettingsContainer(const wxString& path)
{
    CDataModule& module = Module();
    const std::string before = AcquisitionText(module);
    if (!module.LoadSettingsFile(path).Ok() && AcquisitionText(module) != before)
        Fail("a refused settings file changed the acquisition settings");
}
} // namespace vgf::fuzz
