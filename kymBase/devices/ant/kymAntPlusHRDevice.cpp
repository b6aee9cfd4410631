/*
 * Holds the latest heart rate in one atomic integer, which Decode writes and the base's ReadData
 * reads through HeldValue.
 */
#include "devices/ant/kymAntPlusHRDevice.h"

#include <wx/intl.h>

#include "devices/ant/AntPlusPages.h"

// The second channel entry stays empty because the channel count is 1.
const AntPlusDeviceSpec CkymAntPlusHRDevice::SPEC = {
    DEVICE_INDEX,
    CkymAntPlusDevice::MODEL_BASE + 0,
    0,
    120,
    "ANT+HR",
    wxTRANSLATE("Ant+ Heart Rate Monitor"),
    wxTRANSLATE("Unable to connect to Ant+ HeartRate Device. Please check Connections."),
    "CkymAntPlusHRDevice",
    1,
    {{"HR", "ANT+HR", wxTRANSLATE("bpm"), true, 1.0f, 200.0f, 0.0f}, {}},
    true,
    true,
};

CkymAntPlusHRDevice::CkymAntPlusHRDevice() : CkymAntPlusDeviceOf(SPEC)
{
}

float CkymAntPlusHRDevice::HeldValue(int) const
{
    // With one channel the argument is not needed. Before the first page this gives -1.0.
    return static_cast<float>(m_heart_rate.load(std::memory_order_acquire));
}

void CkymAntPlusHRDevice::Decode(const uint8_t* message)
{
    m_heart_rate.store(antplus::HeartRateOf(message), std::memory_order_release);
}
