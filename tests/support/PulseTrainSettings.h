#pragma once
// A stimulator record of `count` pulses of `amplitude`, `width` s wide at
// `frequency` Hz after `delay` s, in one of the pulse modes (a Pulse counts its
// pulses as repetitions, the others as one train): what the stimulator page
// makes of these entries.
#include "channels/DacChannelSettings.h"

inline void SetPulseTrain(CDacChannelSettings& s, int mode, float amplitude, float width, float frequency, int count,
                          float delay = 0.0f)
{
    s.m_mode = mode;
    s.m_amplitude = amplitude;
    s.m_pulse_width = width;
    s.m_entry_flags = 1; // the frequency is given
    s.m_frequency = frequency;
    s.m_pulse_count = count;
    s.m_train_count = 1;
    s.m_delay = delay;
}
