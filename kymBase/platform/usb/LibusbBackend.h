#pragma once
// The libusb-1.0 back end: recorders on the bus carrying the line's vendor id.
// A recorder's path is "usb:BUS-PORT.PORT..." (its place on the bus), so the
// device index stays the same while the cabling does. Opening claims
// interface 0 (detaching a kernel driver if one is bound). Without access
// rights to the device node (see scripts/udev/), opening fails and the
// transport reports no recorder.
#include "platform/usb/UsbBackend.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CLibusbBackend : public CUsbBackend
{
public:
    explicit CLibusbBackend(uint16_t vendorId = KYM_USB_VENDOR_ID);
    ~CLibusbBackend() override;
    CLibusbBackend(const CLibusbBackend&) = delete;
    CLibusbBackend& operator=(const CLibusbBackend&) = delete;

    // False only when libusb itself cannot start or list the bus.
    bool ListDevices(EUsbInterfaceClass interfaceClass, std::vector<std::string>& paths) override;
    std::unique_ptr<CUsbDeviceHandle> Open(const std::string& path) override;

    // Bulk reads wait in slices of this length so that a stopping reader is
    // noticed quickly; data of a slice that timed out is kept, not lost.
    static constexpr unsigned READ_SLICE_MS = 20;

private:
    struct Context;
    std::unique_ptr<Context> m_context;
    uint16_t m_vendorId;
};
