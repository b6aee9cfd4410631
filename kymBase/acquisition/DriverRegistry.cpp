#include "acquisition/DriverRegistry.h"

#include <map>

#include "acquisition/PlaybackDevice.h"

namespace
{
std::map<EDeviceDriver, CDriverMakers>& Drivers()
{
    // Made on first use: the devices floor registers from its own static
    // initialisers, in whatever order the program loads them.
    static std::map<EDeviceDriver, CDriverMakers> drivers = [] {
        std::map<EDeviceDriver, CDriverMakers> builtIn;
        // The playback device plays a file, not hardware: its simulated form is
        // made with index 0 so that it is set up and started like a connected
        // recorder.
        builtIn[EDeviceDriver::File] = {
            [](int deviceIndex) -> std::unique_ptr<CDevice> { return std::make_unique<CKymFileDevice>(deviceIndex); },
            [](int, int model) -> std::unique_ptr<CDevice> { return std::make_unique<CKymFileDevice>(0, model); }};
        return builtIn;
    }();
    return drivers;
}

std::map<int, CExternalSensorMakers>& ExternalSensors()
{
    static std::map<int, CExternalSensorMakers> sensors;
    return sensors;
}
} // namespace

void RegisterExternalSensor(int deviceIndex, const CExternalSensorMakers& makers)
{
    ExternalSensors()[deviceIndex] = makers;
}

const CExternalSensorMakers* FindExternalSensor(int deviceIndex)
{
    const auto& sensors = ExternalSensors();
    const auto found = sensors.find(deviceIndex);
    return found != sensors.end() ? &found->second : nullptr;
}

void RegisterDriver(EDeviceDriver driver, const CDriverMakers& makers) { Drivers()[driver] = makers; }

const CDriverMakers* FindDriver(EDeviceDriver driver)
{
    const auto& drivers = Drivers();
    const auto found = drivers.find(driver);
    return found != drivers.end() ? &found->second : nullptr;
}
