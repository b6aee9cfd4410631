#pragma once
// The byte link to an ANT stick beneath the ANT library: the USB bulk
// endpoints of a real stick, or a simulated one. It carries the ANT serial
// messages (sync byte, length, message id, data, checksum) both ways.
#include <cstddef>
#include <cstdint>

class IAntTransport
{
public:
    virtual ~IAntTransport() = default;
    // Opens the stick at USB device number usbDevice (the n-th ANT stick on
    // the bus); false when there is none or it cannot be opened.
    virtual bool Open(uint8_t usbDevice, uint32_t baud) = 0;
    virtual void Close() = 0;
    // True when all bytes were sent.
    virtual bool Write(const uint8_t* data, size_t size) = 0;
    // Waits up to timeoutMs for bytes and stores at most capacity of them:
    // their number, 0 after the wait, -1 when the stick is gone.
    virtual int Read(uint8_t* buffer, size_t capacity, int timeoutMs) = 0;
    // The library's pause (after a reset the stick needs its time).
    virtual void Nap(uint32_t milliseconds);
};
