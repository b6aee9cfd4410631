/*
 * Converts device descriptors between wire bytes and fields, and picks the back end the transport
 * talks to. The choice goes from override to simulated recorders to libusb, and is made anew at
 * each call. One mutex guards both stored pointers; callers share ownership of what they get.
 */
#include "platform/usb/UsbBackend.h"

#include "platform/usb/LibusbBackend.h"
#include "platform/usb/SimulatedUsbRegistry.h"

#include <mutex>

namespace {

// The low byte comes first: B7 2B gives 0xB7 | 0x2B00 = 0x2BB7, whatever the host's byte order.
uint16_t Word(const uint8_t* bytes)
{
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

void PutDescriptorWord(uint8_t* bytes, uint16_t value)
{
    bytes[0] = static_cast<uint8_t>(value & 0xFF);
    bytes[1] = static_cast<uint8_t>(value >> 8);
}

std::mutex g_backendMutex;
std::shared_ptr<CUsbBackend> g_override;
std::shared_ptr<CUsbBackend> g_libusb;

} // namespace

UsbDeviceDescriptor UsbDeviceDescriptor::FromBytes(const uint8_t (&bytes)[18])
{
    UsbDeviceDescriptor d;
    d.length = bytes[0];
    d.descriptorType = bytes[1];
    d.bcdUsb = Word(bytes + 2);
    d.deviceClass = bytes[4];
    d.deviceSubClass = bytes[5];
    d.deviceProtocol = bytes[6];
    d.maxPacketSize0 = bytes[7];
    d.vendorId = Word(bytes + 8);
    d.productId = Word(bytes + 10);
    d.bcdDevice = Word(bytes + 12);
    d.manufacturerIndex = bytes[14];
    d.productIndex = bytes[15];
    d.serialNumberIndex = bytes[16];
    d.configurationCount = bytes[17];
    return d;
}

void UsbDeviceDescriptor::ToBytes(uint8_t (&bytes)[18]) const
{
    bytes[0] = length;
    bytes[1] = descriptorType;
    PutDescriptorWord(bytes + 2, bcdUsb);
    bytes[4] = deviceClass;
    bytes[5] = deviceSubClass;
    bytes[6] = deviceProtocol;
    bytes[7] = maxPacketSize0;
    PutDescriptorWord(bytes + 8, vendorId);
    PutDescriptorWord(bytes + 10, productId);
    PutDescriptorWord(bytes + 12, bcdDevice);
    bytes[14] = manufacturerIndex;
    bytes[15] = productIndex;
    bytes[16] = serialNumberIndex;
    bytes[17] = configurationCount;
}

std::shared_ptr<CUsbBackend> GetUsbBackend()
{
    {
        // This lock ends before the registry is asked: std::mutex is not recursive, so registry
        // code that came back here would otherwise deadlock.
        std::lock_guard<std::mutex> lock(g_backendMutex);
        if (g_override)
            return g_override;
    }
    if (auto simulated = CSimulatedUsbRegistry::Instance().CurrentBackend())
        return simulated;
    std::lock_guard<std::mutex> lock(g_backendMutex);
    // Created under the lock on first need, so two threads cannot make two; later calls reuse it.
    if (!g_libusb)
        g_libusb = std::make_shared<CLibusbBackend>();
    return g_libusb;
}

void SetUsbBackendOverride(std::shared_ptr<CUsbBackend> backend)
{
    std::lock_guard<std::mutex> lock(g_backendMutex);
    // Callers already holding the previous back end keep it alive. If this was its last owner, its
    // destructor runs with the mutex held.
    g_override = std::move(backend);
}
