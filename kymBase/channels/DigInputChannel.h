#pragma once
// One digital input port of a recorder. The driver offers the port's word of
// every oversampled sub-frame; once per delivered sample it takes the bits
// gathered since the last take (a line high in any sub-frame counts as high).
#include <cstdint>

#include "channels/HardwareChannel.h"

class CDigInputChannel : public CHardwareChannel
{
public:
    CDigInputChannel() = default;
    CDigInputChannel(const CDigInputChannel& other) = default;
    CDigInputChannel& operator=(const CDigInputChannel& other) = default;
    ~CDigInputChannel() override;

    // The unsigned words are gathered as bits, not converted; the signed forms
    // keep the hardware channel's sample path.
    using CHardwareChannel::AddSample;
    int AddSample(const uint16_t& raw) override;
    int AddSample(const uint32_t& raw) override;
    void AddWordsAndTake(const uint8_t* words, size_t strideBytes, int samples, int subFrames, float* out,
                         size_t outStride) override;

    // The bits gathered since the last call; clears them.
    uint32_t TakeBits();
    uint32_t PeekBits() const { return m_bits; }

private:
    uint32_t m_bits = 0;
};
