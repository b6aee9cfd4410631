#pragma once
// Two stimulator outputs of different capabilities for the tool panel's tests;
// the panel's expected ranges are worked out by hand from these limits.
#include "channels/DacChannelSettings.h"

namespace stim_outputs
{
// Output A: 0.1 ms base step at resolution code 0 (time step 0.1 ms), pulses up
// to 1 s, periods up to 2 s, inter-train up to 5 s, +-5 V; every mode; Apply
// Now, step repeats, zero inter-train, train deltas; 1001 custom points.
inline CDacChannelSettings OutputA()
{
    CDacChannelSettings s;
    DacOutputCapabilities& c = s.m_capabilities;
    c.timeBase = 0.0001f;
    c.maxWidthMode1 = 1.0f;
    c.maxWidth = 2.0f;
    c.maxInterTrain = 5.0f;
    c.minAmplitude = -5.0f;
    c.maxAmplitude = 5.0f;
    c.maxRepetitions = 500;
    c.segmentLimit = 300;
    c.segmentMemory = 1001;
    c.offeredModes = 0x1FFFFF;
    c.flags = 0x8 | 0x4 | 0x200 | 0x8000;
    s.m_time_resolution = 0;
    s.m_mode = CDacChannelSettings::MODE_PULSE;
    s.m_pulse_width = 0.002f;
    s.m_off_time = 0.008f;
    s.m_frequency = 100.0f;
    s.m_amplitude = 1.0f;
    return s;
}

// Output B: 40 us base step at resolution code 1 (time step 0.4 ms), pulses up
// to 0.5 s x 10, periods 1.2 s x 10, inter-train 0.6 s x 10, 0..20 mA; Off,
// Pulse, Train, Step and HV Train mA; none of A's capability flags.
inline CDacChannelSettings OutputB()
{
    CDacChannelSettings s;
    DacOutputCapabilities& c = s.m_capabilities;
    c.timeBase = 0.00004f;
    c.maxWidthMode1 = 0.5f;
    c.maxWidth = 1.2f;
    c.maxInterTrain = 0.6f;
    c.minAmplitude = 0.0f;
    c.maxAmplitude = 20.0f;
    c.maxRepetitions = 65000;
    c.segmentLimit = 65000;
    c.segmentMemory = 0;
    c.offeredModes = 0x117;
    c.flags = 0;
    s.m_time_resolution = 1;
    s.m_mode = CDacChannelSettings::MODE_TRAIN;
    s.m_pulse_width = 0.001f;
    s.m_off_time = 0.004f;
    s.m_frequency = 200.0f;
    s.m_inter_train = 0.5f;
    s.m_amplitude = 2.0f;
    return s;
}

} // namespace stim_outputs
