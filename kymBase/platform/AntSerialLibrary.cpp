#include "platform/AntSerialLibrary.h"

#include <algorithm>
#include <cstring>

#include "platform/AntMessage.h"

namespace
{
// How long one read of the receive thread waits, so that Close is noticed soon.
constexpr int ANT_READ_WAIT_MS = 50;
} // namespace

CAntSerialLibrary::CAntSerialLibrary(IAntTransport& transport) : m_transport(transport)
{
}

CAntSerialLibrary::~CAntSerialLibrary()
{
    Close();
}

bool CAntSerialLibrary::Init(uint8_t usbDevice, uint32_t baud, uint8_t /*portType*/, uint8_t /*framerType*/)
{
    std::lock_guard lock(m_call_mutex);
    if (m_open.load(std::memory_order_acquire))
        return false; // one stick at a time: the caller closes first
    if (!m_transport.Open(usbDevice, baud))
        return false;
    m_open.store(true, std::memory_order_release);
    m_receiving.store(true, std::memory_order_release);
    m_receiver = std::thread([this] { ReceiveLoop(); });
    return true;
}

void CAntSerialLibrary::Close()
{
    std::lock_guard lock(m_call_mutex);
    if (!m_open.load(std::memory_order_acquire))
        return;
    m_receiving.store(false, std::memory_order_release);
    if (m_receiver.joinable())
        m_receiver.join();
    m_transport.Close();
    m_open.store(false, std::memory_order_release);
}

bool CAntSerialLibrary::Send(uint8_t id, const uint8_t* data, size_t size)
{
    std::lock_guard lock(m_call_mutex);
    if (!m_open.load(std::memory_order_acquire))
        return false;
    const std::vector<uint8_t> bytes = ant::Frame(id, data, size);
    return m_transport.Write(bytes.data(), bytes.size());
}

bool CAntSerialLibrary::ResetSystem()
{
    const uint8_t data[] = {0};
    return Send(ant::MSG_RESET_SYSTEM, data, sizeof data);
}

void CAntSerialLibrary::Nap(uint32_t milliseconds)
{
    m_transport.Nap(milliseconds);
}

bool CAntSerialLibrary::SetNetworkKey(uint8_t network, const uint8_t* key)
{
    uint8_t data[1 + ANT_NETWORK_KEY_SIZE] = {network};
    std::memcpy(data + 1, key, ANT_NETWORK_KEY_SIZE);
    return Send(ant::MSG_NETWORK_KEY, data, sizeof data);
}

bool CAntSerialLibrary::AssignChannel(uint8_t channel, uint8_t channelType, uint8_t network)
{
    const uint8_t data[] = {channel, channelType, network};
    return Send(ant::MSG_ASSIGN_CHANNEL, data, sizeof data);
}

bool CAntSerialLibrary::SetChannelId(uint8_t channel, uint16_t deviceNumber, uint8_t deviceType,
                                     uint8_t transmissionType)
{
    const uint8_t data[] = {channel, static_cast<uint8_t>(deviceNumber & 0xFF), static_cast<uint8_t>(deviceNumber >> 8),
                            deviceType, transmissionType};
    return Send(ant::MSG_CHANNEL_ID, data, sizeof data);
}

bool CAntSerialLibrary::SetChannelSearchTimeout(uint8_t channel, uint8_t timeout)
{
    const uint8_t data[] = {channel, timeout};
    return Send(ant::MSG_SEARCH_TIMEOUT, data, sizeof data);
}

bool CAntSerialLibrary::SetChannelRFFreq(uint8_t channel, uint8_t frequency)
{
    const uint8_t data[] = {channel, frequency};
    return Send(ant::MSG_RF_FREQUENCY, data, sizeof data);
}

bool CAntSerialLibrary::OpenChannel(uint8_t channel)
{
    const uint8_t data[] = {channel};
    return Send(ant::MSG_OPEN_CHANNEL, data, sizeof data);
}

bool CAntSerialLibrary::CloseChannel(uint8_t channel)
{
    const uint8_t data[] = {channel};
    return Send(ant::MSG_CLOSE_CHANNEL, data, sizeof data);
}

void CAntSerialLibrary::AssignResponseFunction(AntEventFunction function, uint8_t* buffer)
{
    std::lock_guard lock(m_function_mutex);
    m_response = {function, function ? buffer : nullptr};
}

void CAntSerialLibrary::AssignChannelEventFunction(uint8_t channel, AntEventFunction function, uint8_t* buffer)
{
    if (channel >= ANT_CHANNEL_COUNT)
        return;
    std::lock_guard lock(m_function_mutex);
    m_channels[channel] = {function, function ? buffer : nullptr};
}

void CAntSerialLibrary::ReceiveLoop()
{
    ant::CMessageParser parser;
    uint8_t bytes[256];
    while (m_receiving.load(std::memory_order_acquire))
    {
        const int n = m_transport.Read(bytes, sizeof bytes, ANT_READ_WAIT_MS);
        if (n < 0)
            break; // the stick is gone: nothing more arrives until it is opened again
        parser.Feed(bytes, static_cast<size_t>(n), [this](const ant::Message& message) { Dispatch(message); });
    }
}

void CAntSerialLibrary::Dispatch(const ant::Message& message)
{
    if (message.data.empty())
        return;
    const uint8_t channel = message.data[0];
    Registration target;
    uint8_t event = 0;
    if (message.id == ant::MSG_BROADCAST_DATA)
    {
        if (message.data.size() < 9 || channel >= ANT_CHANNEL_COUNT)
            return;
        event = ANT_EVENT_RX_BROADCAST;
    }
    else if (message.id == ant::MSG_CHANNEL_EVENT)
    {
        if (message.data.size() < 3 || channel >= ANT_CHANNEL_COUNT)
            return;
        // An event of the channel carries its code; a response names the command.
        event = message.data[1] == ant::EVENT_MESSAGE_ID ? message.data[2] : message.data[1];
    }
    else
    {
        event = message.id;
    }

    std::lock_guard lock(m_function_mutex);
    const bool toChannel = message.id == ant::MSG_BROADCAST_DATA ||
                           (message.id == ant::MSG_CHANNEL_EVENT && message.data[1] == ant::EVENT_MESSAGE_ID);
    target = toChannel ? m_channels[channel] : m_response;
    if (!target.function)
        return;
    // Never more than the caller's buffer holds.
    const size_t size = std::min(message.data.size(), ANT_MESSAGE_BUFFER_SIZE);
    std::memcpy(target.buffer, message.data.data(), size);
    target.function(toChannel ? channel : (message.id == ant::MSG_CHANNEL_EVENT ? channel : 0), event);
    if (event == ANT_EVENT_RX_BROADCAST && message.id == ant::MSG_BROADCAST_DATA)
        m_broadcasts.fetch_add(1, std::memory_order_acq_rel);
}
