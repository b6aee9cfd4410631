// A stimulus-response template (".kymsrt"), read whole and as the settings file's
// block; a refused read must leave the record as it was.
#include "FuzzSupport.h"

#include "analysis/StimRespMeasurementSettings.h"

#include <wx/mstream.h>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vgf::fuzz::Init();
    {
        CStimRespMeasurementSettings record;
        record.m_stimuli.resize(1);
        record.m_max_offset = 7.0;
        const CStimRespMeasurementSettings before = record;
        wxString error;
        wxMemoryInputStream whole(data, size);
        if (record.ReadTemplate(whole, &error) != 0 && !(record == before))
            std::abort();
        CStimRespMeasurementSettings block = before;
        wxMemoryInputStream lines(data, size);
        if (block.ReadFile(lines, &error) != 0 && !(block == before))
            std::abort();
        if (record.m_stimuli.size() > CStimRespMeasurementSettings::MAX_STIMULI ||
            block.m_responses.size() > CStimRespMeasurementSettings::MAX_RESPONSES)
            std::abort();
    }
    vgf::fuzz::AfterCall();
    return 0;
}
