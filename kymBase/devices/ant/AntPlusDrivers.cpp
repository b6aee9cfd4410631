// Enters the three ANT+ sensor devices into the acquisition module's registry
// of external sensors while the program loads.
#include "acquisition/DriverRegistry.h"
#include "devices/ant/kymAntPlusBikePowerDevice.h"
#include "devices/ant/kymAntPlusHRDevice.h"
#include "devices/ant/kymAntPlusMuscleOxygenDevice.h"

namespace
{
template <class TDevice>
CExternalSensorMakers AntPlusMakers()
{
    return {[]() -> std::unique_ptr<CDevice> { return std::make_unique<TDevice>(); },
            [](CDevice& device, bool& enabled) {
                static_cast<TDevice&>(device).DeviceSetup(enabled);
                return 0;
            },
            // Without the user's network key there is no ANT+ device.
            &CkymAntPlusDevice::HasNetworkKey};
}

const bool g_ant_plus_registered = [] {
    RegisterExternalSensor(CkymAntPlusHRDevice::DEVICE_INDEX, AntPlusMakers<CkymAntPlusHRDevice>());
    RegisterExternalSensor(CkymAntPlusBikePowerDevice::DEVICE_INDEX, AntPlusMakers<CkymAntPlusBikePowerDevice>());
    RegisterExternalSensor(CkymAntPlusMuscleOxygenDevice::DEVICE_INDEX,
                           AntPlusMakers<CkymAntPlusMuscleOxygenDevice>());
    return true;
}();
} // namespace
