#pragma once
// Block settings for the analysis walks: analog channel 0 at the rate, and computed
// channel 128 that is channel 0 plus 1, whose samples exist only after a recalculation.
#include "acquisition/AcquisitionSettings.h"

inline CAcquisitionSettings SourcePlusOneSettings(double rate, int points)
{
    CAcquisitionSettings s;
    s.m_ain_settings.assign(1, CChannelUnitsSettings());
    s.m_analog_used = 1;
    s.SetSpeed(rate);
    s.SetPointCount(points);
    s.m_comp_channels.assign(1, CCompChannelSettings());
    s.m_comp_settings.assign(1, CChannelUnitsSettings());
    s.m_comp_settings[0].SetOffset(1.0);
    s.m_comp_channels[0].m_functionType = 0;
    s.m_comp_channels[0].m_sourceChannels[0] = 0;
    return s;
}
