/*
 * Holds the latest oxygen saturation and haemoglobin readings as raw integer steps. Decode stores
 * them from a received page, and the base's ReadData fetches them through HeldValue.
 */
#include "devices/ant/kymAntPlusMuscleOxygenDevice.h"

#include <wx/intl.h>

#include "devices/ant/AntPlusPages.h"

const AntPlusDeviceSpec CkymAntPlusMuscleOxygenDevice::SPEC = {
    DEVICE_INDEX,
    CkymAntPlusDevice::MODEL_BASE + 10,
    2,
    31,
    "ANT+ Muscle Oxygen",
    wxTRANSLATE("Ant+ Muscle Oxygen Monitor"),
    wxTRANSLATE("Unable to connect to Ant+ Muscle Oxygen Device. Please check Connections."),
    "CkymAntPlusMuscleOxygenDevice",
    2,
    {{"SmO2", "ANT+ SmO2", "%", false, 0.1f, 100.0f, 0.0f}, {"THg", "ANT+ THg", "g/dl", false, 0.01f, 20.0f, 0.0f}},
    true,
    false,
};

CkymAntPlusMuscleOxygenDevice::CkymAntPlusMuscleOxygenDevice() : CkymAntPlusDeviceOf(SPEC)
{
}

float CkymAntPlusMuscleOxygenDevice::HeldValue(int channel) const
{
    // Returned unscaled: a held 655 on channel 0 means 65.5 %, and 1250 on channel 1 means 12.5
    // g/dl, by the scales in SPEC.
    return static_cast<float>(channel == 0 ? m_smo2.load(std::memory_order_acquire)
                                           : m_total_hb.load(std::memory_order_acquire));
}

void CkymAntPlusMuscleOxygenDevice::ForgetValues()
{
    m_smo2.store(-1, std::memory_order_release);
    m_total_hb.store(-1, std::memory_order_release);
}

void CkymAntPlusMuscleOxygenDevice::Decode(const uint8_t* message)
{
    int32_t smo2 = 0;
    int32_t totalHb = 0;
    // Decoding goes into locals, so a page that is not accepted leaves the last good pair in
    // place.
    if (!antplus::DecodeMuscleOxygenPage(message, smo2, totalHb))
        return;
    m_smo2.store(smo2, std::memory_order_release);
    m_total_hb.store(totalHb, std::memory_order_release);
}
