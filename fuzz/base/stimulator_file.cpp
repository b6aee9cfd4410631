// A stimulator settings file (".kymstim") loaded into an output's record; what
// was taken is written and must read again. (Its limits derive the frequency
// from the times before they are clamped, so a second pass may move the
// frequency once: the texts are not compared.)
#include "FuzzSupport.h"

#include "channels/DacChannelSettings.h"

#include <wx/mstream.h>

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vgf::fuzz::Init();
    {
        CDacChannelSettings record;
        if (record.LoadFile(vgf::fuzz::CFuzzFolder::Get().WriteInput("in.kymstim", data, size)))
        {
            wxMemoryOutputStream out;
            record.WriteParameters(out);
            std::string written(out.GetSize(), '\0');
            out.CopyTo(written.data(), written.size());
            wxMemoryInputStream again(written.data(), written.size());
            CDacChannelSettings copy;
            if (!copy.ReadParameters(again))
                vgf::fuzz::Fail("a stimulator record that was read does not read back:\n" + written);
        }
    }
    vgf::fuzz::AfterCall();
    return 0;
}
