// A settings-group library (".kymgrp") with the files beside it that it names:
// given as a member bundle (the first member the group file, "@@ name" members
// written beside it, a name ending in ".kymaim" being its descriptions), loaded and
// laid out as the settings menu of each hardware type.
#include "FuzzSupport.h"

#include "foundation/SettingGroup.h"

#include <wx/filename.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vgf::fuzz::Init();
    {
        vgf::fuzz::CFuzzFolder& folder = vgf::fuzz::CFuzzFolder::Get();
        wxString group;
        for (const auto& [name, bytes] : vgf::fuzz::SplitBundle(data, size, "library.kymgrp"))
        {
            // Only plain names beside the group file: the bundle names files, not places.
            if (name.empty() || name.size() > 64 || name == "." || name == ".." ||
                name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._- ") !=
                    std::string::npos)
                continue;
            const wxString path = folder.WriteInput(name, bytes);
            if (group.empty())
                group = path;
        }
        if (!group.empty())
        {
            CSettingGroup library;
            if (library.LoadFile(group, "QVMU") == 0)
                for (int32_t hardware : {0, 1, 17, 22})
                    for (bool ctrl : {false, true})
                        library.GetMenuLayout(hardware, ctrl);
        }
    }
    vgf::fuzz::AfterCall();
    return 0;
}
