#pragma once
// The hardware description of one analog input of a device, as the drivers'
// channel tables build it.
#include "channels/HardwareChannel.h"

class CAnalogInChannel : public CHardwareChannel
{
public:
    CAnalogInChannel() = default;
    // A copy of a hardware channel description (the copy has no converter until
    // a mode operation builds one).
    explicit CAnalogInChannel(const CHardwareChannel& channel);
    CAnalogInChannel(const CAnalogInChannel& other) = default;
    CAnalogInChannel& operator=(const CAnalogInChannel& other) = default;
    ~CAnalogInChannel() override;
};
