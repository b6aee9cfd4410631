#pragma once
// How the recorders of the classic parameter block (the KYM366, the KYM551's
// voltage output, the KYM9xx, whose block lacks the leading byte) play it:
// after the delay at the delay level (none when the delay field is 0), each
// of the trains plays its pulses, each pulse a width at its level followed by
// the time off at the off level, then the inter-train interval at the holding
// level; after the last train the output holds the holding level. With a delay
// field the recorder adds one increment to the start level before each pulse
// (the host sends the start one increment low), without one the first pulse
// plays the start level. A Triangle (flag 8) plays the pulses back down by the
// second increment after the way up. A train of the KYM551's firmware 3 and
// later adds the second and third stimulus after their intervals. Times count
// ticks of the clock divider over the 200 kHz clock; a train count of 0 plays
// once.
#include "platform/usb/SimulatedOutputProgram.h"

#include <cstddef>
#include <cstdint>

class CSimulatedPulseBlock
{
public:
    static constexpr size_t BLOCK_BYTES = 64;
    static constexpr double CLOCK = 200000.0;

    // `shift` moves every field: 0 for the block with its leading byte, -1 without.
    static CSimulatedOutputProgram Decode(const uint8_t* block, int shift);
    // A step increment of these blocks (and the KYM769's): a signed 24-bit
    // code, little-endian, with 8 bits below the level code's unit.
    static double Increment(const uint8_t* field);
};
