#pragma once
// One change of one stimulator parameter of one output, as the user interface
// queues it for the devices while recording.
#include <cstdint>
#include <vector>

struct OutputParamChange
{
    int32_t output = -1; // output channel index over all devices (0 = first output)
    int32_t kind = 0;    // which parameter: 3 to 17 (amplitude, width, frequency, ...)
    double value = 0.0;  // its new value, or the amount added or subtracted
    int32_t operation = 0; // 0 set, 1 add, 2 subtract
};

using OutputParamChangeList = std::vector<OutputParamChange>;
