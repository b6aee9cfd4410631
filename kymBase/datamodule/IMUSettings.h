#pragma once
// The channel mapping of one inertial measurement unit: nine slots of mapped
// channel indexes (negative: none) in the order X-, Y- and Z-acceleration, roll,
// pitch, X-, Y- and Z-magnetic, and a ninth slot.
#include <array>
#include <vector>

struct IMUSettings
{
    enum Slot
    {
        ACCEL_X = 0,
        ACCEL_Y,
        ACCEL_Z,
        ROLL,
        PITCH,
        MAG_X,
        MAG_Y,
        MAG_Z,
        SPARE,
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
