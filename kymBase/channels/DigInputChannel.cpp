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

uint32_t CDigInputChannel::TakeBits()
{
    const uint32_t bits = m_bits;
    m_bits = 0;
    return bits;
}
