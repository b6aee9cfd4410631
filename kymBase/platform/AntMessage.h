#pragma once
// The ANT serial message: sync byte 0xA4, data length, message id, the data,
// and a checksum that makes the XOR of all bytes 0. The framer builds one
// message; the parser takes a byte stream in any pieces and hands over whole
// messages, skipping bytes until a sync byte and dropping messages whose
// checksum does not match.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ant
{
constexpr uint8_t SYNC = 0xA4;
// Longest data part the parser accepts (extended broadcast messages are the longest).
constexpr size_t MAX_DATA = 32;

// Message ids used here.
constexpr uint8_t MSG_CHANNEL_EVENT = 0x40; // channel response or event: channel, message id, code
constexpr uint8_t MSG_ASSIGN_CHANNEL = 0x42;
constexpr uint8_t MSG_SEARCH_TIMEOUT = 0x44;
constexpr uint8_t MSG_RF_FREQUENCY = 0x45;
constexpr uint8_t MSG_NETWORK_KEY = 0x46;
constexpr uint8_t MSG_RESET_SYSTEM = 0x4A;
constexpr uint8_t MSG_OPEN_CHANNEL = 0x4B;
constexpr uint8_t MSG_CLOSE_CHANNEL = 0x4C;
constexpr uint8_t MSG_BROADCAST_DATA = 0x4E;
constexpr uint8_t MSG_CHANNEL_ID = 0x51;
constexpr uint8_t MSG_STARTUP = 0x6F;
// Code of MSG_CHANNEL_EVENT's second byte for an event (not a response).
constexpr uint8_t EVENT_MESSAGE_ID = 0x01;
constexpr uint8_t RESPONSE_NO_ERROR = 0x00;
constexpr uint8_t EVENT_CHANNEL_CLOSED = 0x07;

struct Message
{
    uint8_t id = 0;
    std::vector<uint8_t> data;
};

// The framed bytes of one message (data longer than MAX_DATA is cut).
std::vector<uint8_t> Frame(uint8_t id, const uint8_t* data, size_t size);

class CMessageParser
{
public:
    // Feeds bytes; calls take(const Message&) for each whole, valid message.
    template <typename Take>
    void Feed(const uint8_t* bytes, size_t size, Take&& take)
    {
        for (size_t i = 0; i < size; ++i)
            if (Push(bytes[i]))
                take(m_message);
    }
    // Messages dropped for a bad checksum or length.
    int GetDropped() const { return m_dropped; }

private:
    // True when this byte completed a valid message (in m_message).
    bool Push(uint8_t byte);

    enum class EState { Sync, Length, Id, Data, Checksum } m_state = EState::Sync;
    uint8_t m_length = 0;
    uint8_t m_sum = 0;
    Message m_message;
    int m_dropped = 0;
};
} // namespace ant
