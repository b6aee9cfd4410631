// The ANT+ network key file of the working folder.
#include "FuzzSupport.h"

#include "devices/ant/AntPlusNetworkKey.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vgf::fuzz::Init();
    {
        vgf::fuzz::CFuzzFolder& folder = vgf::fuzz::CFuzzFolder::Get();
        folder.WriteInput(ANT_NETWORK_KEY_FILE, data, size);
        AntNetworkKey key{};
        if (LoadAntNetworkKey(wxString::FromUTF8(folder.Input().string()), key))
        {
            // What is read is shown, and is read back as the same key.
            AntNetworkKey again{};
            wxString error;
            if (!ParseAntNetworkKey(FormatAntNetworkKey(key), again, error) || again != key)
                vgf::fuzz::Fail("the key read does not read back from its own text");
        }
    }
    vgf::fuzz::AfterCall();
    return 0;
}
