#include "platform/AntMessage.h"

#include <algorithm>

namespace ant
{
std::vector<uint8_t> Frame(uint8_t id, const uint8_t* data, size_t size)
{
    size = std::min(size, MAX_DATA);
    std::vector<uint8_t> bytes;
    bytes.reserve(size + 4);
    bytes.push_back(SYNC);
    bytes.push_back(static_cast<uint8_t>(size));
    bytes.push_back(id);
    bytes.insert(bytes.end(), data, data + size);
    uint8_t sum = 0;
    for (uint8_t b : bytes)
        sum ^= b;
    bytes.push_back(sum);
    return bytes;
}

bool CMessageParser::Push(uint8_t byte)
{
    switch (m_state)
    {
    case EState::Sync:
        if (byte == SYNC)
        {
            m_sum = byte;
            m_state = EState::Length;
        }
        return false;
    case EState::Length:
        if (byte > MAX_DATA)
        {
            ++m_dropped;
            m_state = byte == SYNC ? EState::Length : EState::Sync;
            return false;
        }
        m_length = byte;
        m_sum ^= byte;
        m_state = EState::Id;
        return false;
    case EState::Id:
        m_message.id = byte;
        m_message.data.clear();
        m_sum ^= byte;
        m_state = m_length == 0 ? EState::Checksum : EState::Data;
        return false;
    case EState::Data:
        m_message.data.push_back(byte);
        m_sum ^= byte;
        if (m_message.data.size() == m_length)
            m_state = EState::Checksum;
        return false;
    case EState::Checksum:
        m_state = EState::Sync;
        if (m_sum != byte)
        {
            ++m_dropped;
            return false;
        }
        return true;
    }
    return false;
}
} // namespace ant
