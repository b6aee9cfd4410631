#pragma once
// The word codes of the ±10 V stimulator outputs of the KYM769 and KYM9xx
// families: levels as 16-bit codes (0 is -10 V, 65535 is +10 V), ramp steps in
// 1/256 of a level code as 24 bits, and counts as 16-bit words. Every code is
// held inside its field: a level beyond a rail is sent as that rail, never as
// a value that wraps round to the opposite one.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "channels/DacChannel.h"

class CTenVoltOutputCodes
{
public:
    static constexpr float LOWEST_VOLTS = -10.0f;
    static constexpr float HIGHEST_VOLTS = 10.0f;
    static constexpr uint16_t ZERO_VOLT_CODE = 0x7FFF;
    static constexpr int64_t LARGEST_STEP = 0x7FFFFF;

    // Integer part of a value, saturating instead of overflowing the conversion.
    static int64_t Truncate(double value)
    {
        if (!(value == value))
            return 0;
        return static_cast<int64_t>(std::clamp(value, -9.0e15, 9.0e15));
    }

    // truncate((x + 10) x 65535 / 20): the product in single, the division in
    // double precision.
    static uint16_t Level(float volts)
    {
        const float clamped = std::clamp(volts == volts ? volts : 0.0f, LOWEST_VOLTS, HIGHEST_VOLTS);
        const float product = (clamped + 10.0f) * 65535.0f;
        return static_cast<uint16_t>(std::clamp<int64_t>(Truncate(static_cast<double>(product) / 20.0), 0, 65535));
    }

    // truncate(x x 256 x 65535 / 20), limited to what 24 signed bits hold.
    static int64_t Step(float volts)
    {
        const float product = volts * 256.0f * 65535.0f;
        return std::clamp(Truncate(static_cast<double>(product) / 20.0), -LARGEST_STEP, LARGEST_STEP);
    }

    // A count of time steps or pulses, held in 0..65535 (a longer time is sent
    // as the longest the field holds, not as its low 16 bits).
    static uint16_t Count(double value)
    {
        return static_cast<uint16_t>(std::clamp<int64_t>(Truncate(value), 0, 65535));
    }

    // The capability record both families give their outputs: ±10 V in 1 mV,
    // 40 us steps, 1.2 s pulses; they differ in the longest inter-train
    // interval, the segment table and the feature flags.
    static DacOutputCapabilities Capabilities(float maxInterTrain, int32_t segmentMemory, uint32_t flags)
    {
        DacOutputCapabilities c;
        c.maxDelay = 0.6f;
        c.minAmplitude = LOWEST_VOLTS;
        c.maxAmplitude = HIGHEST_VOLTS;
        c.amplitudeResolution = 0.001f;
        c.segmentLimit = 65000;
        c.timeBase = 0.00004f;
        c.maxWidth = 1.2f;
        c.maxWidthMode1 = 1.2f;
        c.maxRepetitions = 30000;
        c.maxInterTrain = maxInterTrain;
        c.segmentMemory = segmentMemory;
        c.offeredModes = 127;
        c.flags = flags;
        return c;
    }

    static void Put16(uint8_t* p, uint32_t value)
    {
        p[0] = static_cast<uint8_t>(value & 0xFF);
        p[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
    }
    static void Put24(uint8_t* p, int64_t value)
    {
        p[0] = static_cast<uint8_t>(value & 0xFF);
        p[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
        p[2] = static_cast<uint8_t>((value >> 16) & 0xFF);
    }
};
