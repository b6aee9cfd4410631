/*
 * Builds an analog input by copying a given hardware channel description.
 */
#include "acquisition/AnalogInChannel.h"

CAnalogInChannel::CAnalogInChannel(const CHardwareChannel& channel) : CHardwareChannel(channel) {}

CAnalogInChannel::~CAnalogInChannel() = default;
