/*
 * Carries raw bytes to and from an ANT stick by synchronous libusb bulk transfers. Open picks the
 * stick by its place among the matching devices, claims interface 0 and notes one bulk endpoint
 * per direction, which Write and Read then use. The handle in Impl marks the open state: while it
 * is null, Write answers false and Read answers -1. The libusb context outlives Close, so
 * reopening reuses it, and it ends with the object.
 */
#include "platform/AntUsbTransport.h"

#include <libusb.h>

#include <algorithm>

namespace
{
constexpr uint16_t ANT_VENDOR = 0x0FCF;
constexpr uint16_t ANT_USB2_STICK = 0x1008;
constexpr uint16_t ANT_USBM_STICK = 0x1009;
constexpr unsigned ANT_WRITE_TIMEOUT_MS = 1000;
} // namespace

struct CAntUsbTransport::Impl
{
    libusb_context* context = nullptr;
    libusb_device_handle* handle = nullptr;
    uint8_t in_endpoint = 0;
    uint8_t out_endpoint = 0;
    uint16_t in_packet = 64;
};

CAntUsbTransport::CAntUsbTransport() : m_impl(std::make_unique<Impl>())
{
}

CAntUsbTransport::~CAntUsbTransport()
{
    // The handle must be closed before its context is torn down by libusb_exit.
    Close();
    if (m_impl->context)
        libusb_exit(m_impl->context);
}

bool CAntUsbTransport::IsAntStick(uint16_t vendor, uint16_t product)
{
    return vendor == ANT_VENDOR && (product == ANT_USB2_STICK || product == ANT_USBM_STICK);
}

bool CAntUsbTransport::Open(uint8_t usbDevice, uint32_t /*baud*/)
{
    Close();
    if (!m_impl->context && libusb_init(&m_impl->context) != 0)
    {
        m_impl->context = nullptr;
        return false;
    }
    // The context is created once, on the first Open that gets this far, and kept for later ones.
    libusb_device** list = nullptr;
    const ssize_t count = libusb_get_device_list(m_impl->context, &list);
    if (count < 0)
        return false;
    libusb_device* found = nullptr;
    int seen = 0;
    for (ssize_t i = 0; i < count && !found; ++i)
    {
        libusb_device_descriptor descriptor{};
        if (libusb_get_device_descriptor(list[i], &descriptor) != 0)
            continue;
        // Only matching sticks advance the counter, because && skips seen++ for other devices.
        // With usbDevice 1 and two sticks, the first compares 0 with 1 and the second matches.
        if (IsAntStick(descriptor.idVendor, descriptor.idProduct) && seen++ == usbDevice)
            found = list[i];
    }
    bool opened = false;
    if (found && libusb_open(found, &m_impl->handle) == 0)
    {
        // Set before the claim, so that libusb detaches a kernel driver bound to the interface
        // where the platform supports it.
        libusb_set_auto_detach_kernel_driver(m_impl->handle, 1);
        libusb_config_descriptor* config = nullptr;
        if (libusb_claim_interface(m_impl->handle, 0) == 0 && libusb_get_active_config_descriptor(found, &config) == 0)
        {
            if (config->bNumInterfaces > 0 && config->interface[0].num_altsetting > 0)
            {
                const libusb_interface_descriptor& interface = config->interface[0].altsetting[0];
                for (int e = 0; e < interface.bNumEndpoints; ++e)
                {
                    const libusb_endpoint_descriptor& endpoint = interface.endpoint[e];
                    // The low two bits of bmAttributes hold the transfer type.
                    if ((endpoint.bmAttributes & 0x03) != LIBUSB_TRANSFER_TYPE_BULK)
                        continue;
                    if (endpoint.bEndpointAddress & LIBUSB_ENDPOINT_IN)
                    {
                        m_impl->in_endpoint = endpoint.bEndpointAddress;
                        // At least 1, since Read divides by it.
                        m_impl->in_packet = std::max<uint16_t>(endpoint.wMaxPacketSize, 1);
                    }
                    else
                        m_impl->out_endpoint = endpoint.bEndpointAddress;
                }
            }
            libusb_free_config_descriptor(config);
            // Address 0 stands for "not found"; both directions are needed for the stick to count
            // as opened.
            opened = m_impl->in_endpoint != 0 && m_impl->out_endpoint != 0;
        }
        if (!opened)
        {
            libusb_close(m_impl->handle);
            m_impl->handle = nullptr;
        }
    }
    // Frees the list and drops its device references; an opened handle keeps its own, so this must
    // come after libusb_open.
    libusb_free_device_list(list, 1);
    return opened;
}

void CAntUsbTransport::Close()
{
    if (!m_impl->handle)
        return;
    libusb_release_interface(m_impl->handle, 0);
    libusb_close(m_impl->handle);
    m_impl->handle = nullptr;
    m_impl->in_endpoint = m_impl->out_endpoint = 0;
}

bool CAntUsbTransport::Write(const uint8_t* data, size_t size)
{
    if (!m_impl->handle)
        return false;
    int sent = 0;
    const int result = libusb_bulk_transfer(m_impl->handle, m_impl->out_endpoint, const_cast<uint8_t*>(data),
                                            static_cast<int>(size), &sent, ANT_WRITE_TIMEOUT_MS);
    // A transfer cut short by the timeout counts as a failure, even if some bytes went out.
    return result == 0 && sent == static_cast<int>(size);
}

int CAntUsbTransport::Read(uint8_t* buffer, size_t capacity, int timeoutMs)
{
    if (!m_impl->handle)
        return -1;
    // A bulk read takes whole packets: ask for no more than fits.
    const size_t packets = capacity / m_impl->in_packet;
    if (packets == 0)
        return 0;
    int received = 0;
    // libusb takes a timeout of 0 as unlimited, so at least 1 ms is passed.
    const int result = libusb_bulk_transfer(m_impl->handle, m_impl->in_endpoint, buffer,
                                            static_cast<int>(packets * m_impl->in_packet), &received,
                                            static_cast<unsigned>(std::max(timeoutMs, 1)));
    // A timed-out transfer may still have delivered bytes, so the count received is returned in
    // both cases.
    if (result == 0 || result == LIBUSB_ERROR_TIMEOUT)
        return std::clamp(received, 0, static_cast<int>(capacity));
    if (result == LIBUSB_ERROR_OVERFLOW || result == LIBUSB_ERROR_INTERRUPTED)
        return 0;
    return -1;
}
