#pragma once
// The recorder drivers the acquisition module can make, by family. The devices
// floor fills it (devices/RecorderDrivers.cpp) while the program loads, so the
// acquisition module builds a driver without naming its class; the playback
// device of this floor is there from the start.
//
// Threads: filled before main runs, read-only afterwards.
#include <memory>

#include "acquisition/AcquisitionModule.h"

struct CDriverMakers
{
    // The driver of a recorder found at a device index.
    std::unique_ptr<CDevice> (*make)(int deviceIndex) = nullptr;
    // The simulated device of a model code, made with the index of a device that
    // was never found.
    std::unique_ptr<CDevice> (*makeSimulated)(int deviceIndex, int model) = nullptr;
};

// Makers of a driver class with the two constructors every driver has.
template <class TDevice>
CDriverMakers DriverMakersOf()
{
    return {[](int deviceIndex) -> std::unique_ptr<CDevice> { return std::make_unique<TDevice>(deviceIndex); },
            [](int deviceIndex, int model) -> std::unique_ptr<CDevice> {
                return std::make_unique<TDevice>(deviceIndex, model);
            }};
}

// Enters (or replaces) the makers of a family.
void RegisterDriver(EDeviceDriver driver, const CDriverMakers& makers);
// The makers of a family; null when the program has no driver for it.
const CDriverMakers* FindDriver(EDeviceDriver driver);

// An external sensor the acquisition module keeps for the whole run (the
// ANT+ devices): how it is made, its set-up over its on switch (0, or 11 when
// it has none), and whether it can be offered now (null: always).
struct CExternalSensorMakers
{
    std::unique_ptr<CDevice> (*make)() = nullptr;
    int (*setup)(CDevice& device, bool& enabled) = nullptr;
    bool (*available)() = nullptr;
};

// Enters (or replaces) the makers of the sensor with a device index (10000 + n).
void RegisterExternalSensor(int deviceIndex, const CExternalSensorMakers& makers);
// Null when the program has no driver for it.
const CExternalSensorMakers* FindExternalSensor(int deviceIndex);
