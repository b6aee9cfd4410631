// One settings member ("Views.txt" body, "acq_setting.txt", "event.txt",
// "out_seq.txt", ...): the first byte chooses the member kind, the rest is its
// text, checked and then taken by the data module.
#include "FuzzSupport.h"
#include "SettingsTargets.h"

#include "datamodule/DataModule.h"
#include "datamodule/SettingsMemberKind.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vgf::fuzz::Init();
    if (size == 0)
        return 0;
    const int kind = data[0] % SETTINGS_MEMBER_KIND_COUNT;
    const std::vector<std::pair<int, std::string>> members = {
        {kind, std::string(reinterpret_cast<const char*>(data) + 1, size - 1)}};
    // As the document does: checked into a copy first, then taken.
    CDataModule& module = vgf::fuzz::Module();
    if (module.ReadSettingsMembers(members, false, false).Ok())
        module.ReadSettingsMembers(members, false, true);
    vgf::fuzz::AfterCall(true);
    return 0;
}
