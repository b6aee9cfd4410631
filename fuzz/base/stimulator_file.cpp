// A stimulator settings file (".kymstim") loaded into an output's record; what
// was taken is written and must read again. (Its limits derive the frequency
// from the times before they are clamped, so a second pass may move the
// frequency once: the texts are not compared.) The same bytes imported into an
// output offering Off to Triangle: a refused import leaves the record as it
// was, a taken one holds an offered mode.
#include "FuzzSupport.h"

#include "channels/DacChannelSettings.h"
#include "channels/StimulatorModes.h"
#include "channels/StimulatorSettingsFile.h"

#include <wx/mstream.h>

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vgf::fuzz::Init();
    {
        const wxString path = vgf::fuzz::CFuzzFolder::Get().WriteInput("in.kymstim", data, size);
        CDacChannelSettings record;
        if (record.LoadFile(path))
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
    {
        constexpr uint32_t OFFERED = 0x7F;
        CDacChannelSettings current;
        current.m_capabilities.offeredModes = static_cast<int32_t>(OFFERED);
        current.m_mode = CDacChannelSettings::MODE_CONSTANT;
        current.m_amplitude = 1.5f;
        current.m_custom_points = {0.25f};
        CDacChannelSettings imported(current);
        const StimulatorFileResult result =
            ImportStimulatorSettings(current, vgf::fuzz::CFuzzFolder::Get().WriteInput("in.kymstim", data, size), imported);
        bool amplitudeChanged = false;
        if (result != StimulatorFileResult::OK && imported.Compare(current, amplitudeChanged) != 0)
            vgf::fuzz::Fail("a refused stimulator import changed the record");
        if (result == StimulatorFileResult::OK && !OffersStimulatorMode(OFFERED, imported.m_mode))
            vgf::fuzz::Fail("a stimulator import took a mode the output does not offer");
    }
    vgf::fuzz::AfterCall();
    return 0;
}
