#pragma once
// The data channel of a digital input: a digital input's samples in a block. Built from a
// channel number or by default, its kind is always digital input; built from another data
// channel, it copies that channel as a data channel copies (its kind included).
#include "channels/DataChannel.h"

class CDinDataChannel : public CDataChannel
{
public:
    CDinDataChannel() : CDataChannel() { SetKind(KIND_DIGITAL); }
    explicit CDinDataChannel(int index) : CDataChannel(index) { SetKind(KIND_DIGITAL); }
    explicit CDinDataChannel(const CDataChannel& other) : CDataChannel(other) {}
    CDinDataChannel& operator=(const CDataChannel& other)
    {
        CDataChannel::operator=(other);
        return *this;
    }
    ~CDinDataChannel() override;
};
