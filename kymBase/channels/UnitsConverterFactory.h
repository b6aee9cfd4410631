#pragma once
// The converter a hardware channel builds for its current mode, chosen by the
// mode's converter code, with the bandwidth the channel's anti-aliasing
// low-pass is then narrowed to.
#include <cstdint>
#include <memory>
#include "channels/ChannelModeInfo.h"
#include "channels/UnitsConverter.h"

struct CUnitsConverterChoice
{
    std::unique_ptr<CKymHardwareChUnitsConverter> m_converter;
    bool m_hasBandwidth = false; // false: leave the channel's filter unchanged
    double m_bandwidth = 0.0;    // H in hertz
    double m_fraction = 1.0;     // G: the cut-off as a fraction of the rate
    int32_t m_settlingCount = 0; // samples the data channel skips at the start
};

// rate is the channel's full sampling rate, outputRate its averaged output rate.
CUnitsConverterChoice CreateUnitsConverter(const CChannelMode& mode, float slope, float offset,
                                           float rate, float outputRate);
