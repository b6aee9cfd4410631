/*
 * Keeps the last power and cadence of a bike power sensor in two atomics. Decode fills them from a
 * received page, and the base's ReadData fetches them through HeldValue.
 */
#include "devices/ant/kymAntPlusBikePowerDevice.h"

#include <wx/intl.h>

#include "devices/ant/AntPlusPages.h"

const AntPlusDeviceSpec CkymAntPlusBikePowerDevice::SPEC = {
    DEVICE_INDEX,
    CkymAntPlusDevice::MODEL_BASE + 1,
    1,
    11,
    "ANT+ Bike Power",
    wxTRANSLATE("Ant+ Bike Power Monitor"),
    wxTRANSLATE("Unable to connect to Ant+ Bike Power Device. Please check Connections."),
    "CkymAntPlusBikePowerDevice",
    2,
    {{"Pwr", "ANT+ Power", wxTRANSLATE("Watts"), true, 1.0f, 500.0f, 0.0f},
     {"Cd", "ANT+ Cadence", wxTRANSLATE("rpm"), true, 1.0f, 150.0f, 0.0f}},
    false,
    true,
};

CkymAntPlusBikePowerDevice::CkymAntPlusBikePowerDevice() : CkymAntPlusDeviceOf(SPEC)
{
}

float CkymAntPlusBikePowerDevice::HeldValue(int channel) const
{
    // Both scales in SPEC are 1.0, so a held 250 on channel 0 means 250 W. Every channel other
    // than 0 reads the cadence.
    return channel == 0 ? m_power.load(std::memory_order_acquire) : m_cadence.load(std::memory_order_acquire);
}

void CkymAntPlusBikePowerDevice::ForgetValues()
{
    m_power.store(-1.0f, std::memory_order_release);
    m_cadence.store(-1.0f, std::memory_order_release);
}

void CkymAntPlusBikePowerDevice::Decode(const uint8_t* message)
{
    float power = 0.0f;
    float cadence = 0.0f;
    // A page that does not decode leaves both held values as they were.
    if (!antplus::DecodePowerPage(message, power, cadence))
        return;
    m_power.store(power, std::memory_order_release);
    m_cadence.store(cadence, std::memory_order_release);
}
