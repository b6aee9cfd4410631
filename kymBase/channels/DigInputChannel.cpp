/*
 * ORs incoming port words into m_bits until a take delivers the mask as a sample and clears it.
 * AddSample and TakeBits do this call by call, AddWordsAndTake for a whole block; both share
 * m_bits, so bits gathered earlier go into the block's first sample.
 */
#include "channels/DigInputChannel.h"

CDigInputChannel::~CDigInputChannel() = default;

int CDigInputChannel::AddSample(const uint16_t& raw)
{
    m_bits |= raw;
    return 0;
}

int CDigInputChannel::AddSample(const uint32_t& raw)
{
    m_bits |= raw;
    return 0;
}

void CDigInputChannel::AddWordsAndTake(const uint8_t* words, size_t strideBytes, int samples, int subFrames,
                                       float* out, size_t outStride)
{
    const uint8_t* p = words;
    if (subFrames == 1 && samples > 0)
    {
        // One word a sample: the first takes the bits gathered before it.
        out[0] = static_cast<float>(m_bits | LittleEndianWord(p));
        m_bits = 0;
        for (int s = 1; s < samples; ++s)
            out[static_cast<size_t>(s) * outStride] =
                static_cast<float>(LittleEndianWord(p + static_cast<size_t>(s) * strideBytes));
        return;
    }
    for (int s = 0; s < samples; ++s)
    {
        // With m_bits 1 and sub-frame words 2 and 4, the first sample is 7; later ones start from
        // 0.
        uint32_t bits = m_bits;
        for (int k = 0; k < subFrames; ++k, p += strideBytes)
            bits |= LittleEndianWord(p);
        m_bits = 0;
        out[static_cast<size_t>(s) * outStride] = static_cast<float>(bits);
    }
}

uint32_t CDigInputChannel::TakeBits()
{
    const uint32_t bits = m_bits;
    m_bits = 0;
    return bits;
}
