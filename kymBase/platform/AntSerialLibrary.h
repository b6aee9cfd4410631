#pragma once
// The ANT library over a byte link to the stick: each call sends its ANT
// serial message, and a receive thread of the library's own takes the
// stick's messages apart and calls the registered functions (broadcast data
// as ANT_EVENT_RX_BROADCAST to the channel's function, channel events with
// their event code to the channel's function, responses to commands with the
// command's message id to the response function).
#include "platform/AntLibrary.h"
#include "platform/AntTransport.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace ant
{
struct Message;
}

class CAntSerialLibrary : public IAntLibrary
{
public:
    explicit CAntSerialLibrary(IAntTransport& transport);
    ~CAntSerialLibrary() override;
    CAntSerialLibrary(const CAntSerialLibrary&) = delete;
    CAntSerialLibrary& operator=(const CAntSerialLibrary&) = delete;

    bool Init(uint8_t usbDevice, uint32_t baud, uint8_t portType, uint8_t framerType) override;
    void Close() override;
    bool ResetSystem() override;
    void Nap(uint32_t milliseconds) override;
    bool SetNetworkKey(uint8_t network, const uint8_t* key) override;
    bool AssignChannel(uint8_t channel, uint8_t channelType, uint8_t network) override;
    bool SetChannelId(uint8_t channel, uint16_t deviceNumber, uint8_t deviceType, uint8_t transmissionType) override;
    bool SetChannelSearchTimeout(uint8_t channel, uint8_t timeout) override;
    bool SetChannelRFFreq(uint8_t channel, uint8_t frequency) override;
    bool OpenChannel(uint8_t channel) override;
    bool CloseChannel(uint8_t channel) override;
    void AssignResponseFunction(AntEventFunction function, uint8_t* buffer) override;
    void AssignChannelEventFunction(uint8_t channel, AntEventFunction function, uint8_t* buffer) override;

    bool IsOpen() const { return m_open.load(std::memory_order_acquire); }
    // Broadcast pages that reached a registered function.
    long GetBroadcastCount() const { return m_broadcasts.load(std::memory_order_acquire); }

private:
    struct Registration
    {
        AntEventFunction function = nullptr;
        uint8_t* buffer = nullptr;
    };

    bool Send(uint8_t id, const uint8_t* data, size_t size);
    void ReceiveLoop();
    void Dispatch(const ant::Message& message);

    IAntTransport& m_transport;
    // Orders the calls that open, close and write to the link.
    std::mutex m_call_mutex;
    // Held while a registered function runs and while one is assigned.
    std::mutex m_function_mutex;
    Registration m_response;
    Registration m_channels[ANT_CHANNEL_COUNT];
    std::thread m_receiver;
    std::atomic<bool> m_open{false};
    std::atomic<bool> m_receiving{false};
    std::atomic<long> m_broadcasts{0};
};
