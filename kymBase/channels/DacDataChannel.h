#pragma once
// The data channel of a stimulator output: an output's samples in a block. Built from a
// channel number or by default, its kind is always stimulator output; built from another data
// channel, it copies that channel as a data channel copies (its kind included).
#include "channels/DataChannel.h"

class CDacDataChannel : public CDataChannel
{
public:
    CDacDataChannel() : CDataChannel() { SetKind(KIND_OUTPUT); }
    explicit CDacDataChannel(int index) : CDataChannel(index) { SetKind(KIND_OUTPUT); }
    explicit CDacDataChannel(const CDataChannel& other) : CDataChannel(other) {}
    CDacDataChannel& operator=(const CDataChannel& other)
    {
        CDataChannel::operator=(other);
        return *this;
    }
    ~CDacDataChannel() override;
};
