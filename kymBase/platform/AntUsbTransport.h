#pragma once
// The byte link to a real ANT USB stick through libusb-1.0: the n-th stick
// on the bus (vendor 0x0FCF, the USB2 and USB-m sticks), its first interface
// claimed, the ANT serial messages over its bulk endpoints.
#include "platform/AntTransport.h"

#include <memory>

class CAntUsbTransport : public IAntTransport
{
public:
    CAntUsbTransport();
    ~CAntUsbTransport() override;
    CAntUsbTransport(const CAntUsbTransport&) = delete;
    CAntUsbTransport& operator=(const CAntUsbTransport&) = delete;

    bool Open(uint8_t usbDevice, uint32_t baud) override;
    void Close() override;
    bool Write(const uint8_t* data, size_t size) override;
    int Read(uint8_t* buffer, size_t capacity, int timeoutMs) override;

    // Whether a vendor and product pair is one of the sticks looked for.
    static bool IsAntStick(uint16_t vendor, uint16_t product);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
