#pragma once
// The calls of the ANT library that the ANT+ sensor devices make, behind one
// interface: the stick on the USB bus (libusb) or a simulated stick chosen by
// VGF_SIMULATED_ANT (AntSimulatedStick.h). The library runs a receive thread
// of its own, which calls the registered functions for every message: a
// broadcast data message reaches its channel's function with the event code
// ANT_EVENT_RX_BROADCAST and the registered buffer holding the channel number
// in byte 0 and the eight payload bytes in bytes 1 to 8.
//
// Threads: the calls come from the GUI thread or the acquisition worker, one
// at a time (the ANT+ session orders them); the registered functions run on
// the receive thread.
#include <cstddef>
#include <cstdint>

// channel: the ANT channel number; event: the message or event code.
using AntEventFunction = bool (*)(uint8_t channel, uint8_t event);

// Size of the buffer a caller registers with the library.
constexpr size_t ANT_MESSAGE_BUFFER_SIZE = 48;
// Event code of a received broadcast data page.
constexpr uint8_t ANT_EVENT_RX_BROADCAST = 0x9A;
constexpr int ANT_CHANNEL_COUNT = 8;
constexpr size_t ANT_NETWORK_KEY_SIZE = 8;

class IAntLibrary
{
public:
    virtual ~IAntLibrary() = default;

    // Opens the stick at USB device number usbDevice and starts the receive
    // thread; false when no stick answers there.
    virtual bool Init(uint8_t usbDevice, uint32_t baud, uint8_t portType, uint8_t framerType) = 0;
    // Stops the receive thread and lets the stick go; nothing when not open.
    virtual void Close() = 0;
    // The calls below answer false when the stick is not open or the message
    // could not be sent.
    virtual bool ResetSystem() = 0;
    virtual void Nap(uint32_t milliseconds) = 0;
    virtual bool SetNetworkKey(uint8_t network, const uint8_t* key) = 0;
    virtual bool AssignChannel(uint8_t channel, uint8_t channelType, uint8_t network) = 0;
    virtual bool SetChannelId(uint8_t channel, uint16_t deviceNumber, uint8_t deviceType,
                              uint8_t transmissionType) = 0;
    virtual bool SetChannelSearchTimeout(uint8_t channel, uint8_t timeout) = 0;
    virtual bool SetChannelRFFreq(uint8_t channel, uint8_t frequency) = 0;
    virtual bool OpenChannel(uint8_t channel) = 0;
    virtual bool CloseChannel(uint8_t channel) = 0;
    // The one function for responses to commands (the last one assigned
    // keeps it); buffer: ANT_MESSAGE_BUFFER_SIZE bytes, or null with a null function.
    virtual void AssignResponseFunction(AntEventFunction function, uint8_t* buffer) = 0;
    // The function of one channel's events and data. Once it returns, the
    // previous function of the channel is not running and is not called again.
    virtual void AssignChannelEventFunction(uint8_t channel, AntEventFunction function, uint8_t* buffer) = 0;
};

// The process's library: the simulated stick while VGF_SIMULATED_ANT names
// any, else the sticks on the USB bus.
IAntLibrary& AntLibrary();
