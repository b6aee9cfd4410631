/*
 * Turns the bytes of a parameter block into an output program in which one pass is one train.
 * Decode reads the fields, sets the delay, then lays out the pulses in one of three ways: up and
 * back down, plain, or with extra stimuli after the last pulse. The interval at the holding level
 * closes each pass.
 */
#include "platform/usb/SimulatedPulseBlock.h"

namespace {

uint16_t SimBlock16(const uint8_t* b, int at)
{
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

} // namespace

double CSimulatedPulseBlock::Increment(const uint8_t* field)
{
    int32_t v = field[0] | (field[1] << 8) | (field[2] << 16);
    // Extends the sign of the 24-bit code: bytes 00 FF FF give -256, which is -1.0 level codes.
    if (v & 0x800000)
        v -= 0x1000000;
    return static_cast<double>(v) / 256.0;
}

CSimulatedOutputProgram CSimulatedPulseBlock::Decode(const uint8_t* b, int shift)
{
    const int o = shift;
    const uint16_t divider = SimBlock16(b, 35 + o);
    // A divider of 0 counts as 1; a divider of 200 makes a tick of 1 ms.
    CSimulatedOutputProgram program(divider > 0 ? divider / CLOCK : 1.0 / CLOCK);
    const uint64_t width = SimBlock16(b, 1 + o) > 0 ? SimBlock16(b, 1 + o) : 1;
    const uint64_t off = SimBlock16(b, 3 + o);
    const uint64_t second = o == 0 ? SimBlock16(b, 5) : 0;
    const uint64_t third = o == 0 ? SimBlock16(b, 7) : 0;
    const uint64_t interTrain = SimBlock16(b, 9 + o);
    const double start = SimBlock16(b, 12 + o);
    const double offLevel = SimBlock16(b, 15 + o);
    const double up = Increment(b + 17 + o);
    const double down = Increment(b + 20 + o);
    const double holding = SimBlock16(b, 23 + o);
    const uint64_t pulses = SimBlock16(b, 27 + o);
    const uint64_t trains = SimBlock16(b, 29 + o);
    const uint64_t delay = SimBlock16(b, 31 + o);
    const double delayLevel = SimBlock16(b, 33 + o);
    const bool triangle = b[37 + o] == 8;

    program.SetDelay(delay, delayLevel);
    const double first = delay != 0 ? start + up : start;
    if (pulses > 0 && triangle)
    {
        program.AddGroup(pulses);
        program.AddSegment(first, width, up);
        program.AddGroup(pulses);
        // The way down starts one step from the peak. Three pulses from 100 with steps 10 and -10
        // play 100, 110, 120, then 110, 100, 90.
        program.AddSegment(first + static_cast<double>(pulses - 1) * up + down, width, down);
    }
    else if (pulses > 0 && second == 0 && third == 0)
    {
        program.AddGroup(pulses);
        program.AddSegment(first, width, up);
        program.AddSegment(offLevel, off);
    }
    else if (pulses > 0)
    {
        // The second and third stimulus follow the train's last pulse after
        // their intervals, in place of its time off.
        program.AddGroup(pulses - 1);
        program.AddSegment(first, width, up);
        program.AddSegment(offLevel, off);
        // The last pulse is a group of its own, so the increments it would have gathered are added
        // here.
        const double last = first + static_cast<double>(pulses - 1) * up;
        program.AddEntry(last, width);
        for (const uint64_t interval : {second, third})
            if (interval > 0)
            {
                program.AddEntry(offLevel, interval);
                program.AddEntry(last, width);
            }
    }
    program.AddEntry(holding, interTrain);
    program.SetRepeats(trains > 0 ? trains : 1);
    program.SetEndLevel(holding);
    return program;
}
