#pragma once
// The ANT+ data pages the sensor devices read, taken apart from the library's
// message buffer: byte 0 the ANT channel number, bytes 1 to 8 the page's
// eight payload bytes (payload byte k is buffer byte k + 1). Only the fields
// the devices record are taken; the event times, counts and accumulated
// values are not, so their roll-over cannot disturb a recorded value.
#include <cstdint>

namespace antplus
{
// Heart rate, any page: the computed heart rate (payload byte 7), bpm.
inline int32_t HeartRateOf(const uint8_t* message)
{
    return message[8];
}

// Bicycle power: true for the standard power-only page (0x10), with the
// instantaneous power (payload bytes 6 and 7, little-endian), W, and the
// instantaneous cadence (payload byte 3), rpm.
inline bool DecodePowerPage(const uint8_t* message, float& power, float& cadence)
{
    if (message[1] != 0x10)
        return false;
    power = static_cast<float>(message[7] | (message[8] << 8));
    cadence = static_cast<float>(message[4]);
    return true;
}

// Muscle oxygen: true for the main data page (0x01), with the total
// haemoglobin concentration (12 bits: payload byte 4 and the low nibble of
// payload byte 5), 0.01 g/dl, and the current saturated haemoglobin (10 bits:
// the top two bits of payload byte 6 and payload byte 7), 0.1 %.
inline bool DecodeMuscleOxygenPage(const uint8_t* message, int32_t& smo2, int32_t& totalHb)
{
    if (message[1] != 0x01)
        return false;
    totalHb = message[5] + 256 * (message[6] & 0x0F);
    smo2 = (message[7] >> 6) + 4 * message[8];
    return true;
}
} // namespace antplus
