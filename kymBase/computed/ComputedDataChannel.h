#pragma once
// The data channel of a computed channel: the storage, buffer file and sweep averaging
// of CDataChannel; each computed result is stored with Recalibrate.
#include "channels/DataChannel.h"

class CComputedDataChannel : public CDataChannel
{
public:
    CComputedDataChannel() = default;
    explicit CComputedDataChannel(int index) : CDataChannel(index) {}
    CComputedDataChannel(const CComputedDataChannel&) = default;
    CComputedDataChannel& operator=(const CComputedDataChannel&) = default;
    ~CComputedDataChannel() override;
};
