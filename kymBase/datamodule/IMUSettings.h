#pragma once
// The channel mapping of one inertial measurement unit: nine slots of mapped
// channel indexes (negative: none) in the order X-, Y- and Z-acceleration,
// pitch, roll, yaw, X-, Y- and Z-magnetic.
#include <array>
#include <cstddef>
#include <vector>

class CDisplayChannel;

struct IMUSettings
{
    enum Slot
    {
        ACCEL_X = 0,
        ACCEL_Y,
        ACCEL_Z,
        PITCH,
        ROLL,
        YAW,
        MAG_X,
        MAG_Y,
        MAG_Z,
        SLOT_COUNT
    };
    std::array<int, SLOT_COUNT> channels{-1, -1, -1, -1, -1, -1, -1, -1, -1};
};

// The IMU setup of a document: one entry per unit and the acceleration (in g)
// that reaches a quarter of the display from its centre.
struct CIMUSetup
{
    std::vector<IMUSettings> units;
    int max_acceleration = 1;   // 1 to 100
};

// Per unit, the channel that find gives for each slot's mapped index; none for an
// empty slot (a negative index is never looked up).
template <class Find>
std::vector<std::array<CDisplayChannel*, IMUSettings::SLOT_COUNT>> IMUUnitChannels(const CIMUSetup& setup, Find find)
{
    std::vector<std::array<CDisplayChannel*, IMUSettings::SLOT_COUNT>> lists;
    for (const IMUSettings& unit : setup.units)
    {
        std::array<CDisplayChannel*, IMUSettings::SLOT_COUNT> list{};
        for (size_t k = 0; k < list.size(); ++k)
            list[k] = unit.channels[k] >= 0 ? find(unit.channels[k]) : nullptr;
        lists.push_back(list);
    }
    return lists;
}
