// The macros of a document ("macro.txt") as the data module keeps them, read into
// macros with their steps. What was read, written into the member and read again
// must write the same: a user's text in a step must not change the macros.
#include "FuzzSupport.h"
#include "SettingsTargets.h"

#include "datamodule/DataModule.h"
#include "datamodule/SettingsMemberKind.h"
#include "macros/MacroVector.h"

#include <wx/mstream.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vgf::fuzz::Init();
    const std::vector<std::pair<int, std::string>> members = {
        {SETTINGS_MEMBER_MACROS, std::string(reinterpret_cast<const char*>(data), size)}};
    CDataModule& module = vgf::fuzz::Module();
    if (module.ReadSettingsMembers(members, false, false).Ok() && module.ReadSettingsMembers(members, false, true).Ok())
    {
        // As the macro editor stores its macros, then saved and opened again.
        const std::vector<CStoredTextBlock> first = WriteMacroList(ReadMacroList(module.GetMacros()));
        module.GetMacros() = first;
        wxMemoryOutputStream written;
        uint32_t total = 0;
        module.WriteSettingsFile(written, total, SETTINGS_MEMBER_MACROS);
        std::string again(written.GetSize(), '\0');
        written.CopyTo(again.data(), again.size());
        module.GetMacros().clear();
        if (!module.ReadSettingsMembers({{SETTINGS_MEMBER_MACROS, again}}, false, true).Ok())
            vgf::fuzz::Fail("the macros written do not read again");
        if (WriteMacroList(ReadMacroList(module.GetMacros())) != first)
            vgf::fuzz::Fail("the macros change when saved and opened again");
    }
    module.GetMacros().clear();
    vgf::fuzz::AfterCall(true);
    return 0;
}
