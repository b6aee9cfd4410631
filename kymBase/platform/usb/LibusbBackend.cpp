#include "platform/usb/LibusbBackend.h"

#include "foundation/DiagnosticLog.h"

#include <libusb.h>

#include <algorithm>
#include <chrono>
#include <mutex>

struct CLibusbBackend::Context
{
    libusb_context* context = nullptr;
    bool failed = false;
    std::mutex mutex;
};

namespace {

std::string PathOf(libusb_device* device)
{
    uint8_t ports[8];
    const int depth = libusb_get_port_numbers(device, ports, sizeof ports);
    std::string path = "usb:" + std::to_string(libusb_get_bus_number(device)) + "-";
    if (depth <= 0)
        return path + "a" + std::to_string(libusb_get_device_address(device));
    for (int i = 0; i < depth; ++i)
        path += (i ? "." : "") + std::to_string(ports[i]);
    return path;
}

class CLibusbDeviceHandle : public CUsbDeviceHandle
{
public:
    explicit CLibusbDeviceHandle(libusb_device_handle* handle) : m_handle(handle) {}
    ~CLibusbDeviceHandle() override
    {
        libusb_release_interface(m_handle, 0);
        libusb_close(m_handle);
    }
    CLibusbDeviceHandle(const CLibusbDeviceHandle&) = delete;
    CLibusbDeviceHandle& operator=(const CLibusbDeviceHandle&) = delete;

    bool GetDeviceDescriptor(UsbDeviceDescriptor& descriptor) override
    {
        libusb_device_descriptor d{};
        if (libusb_get_device_descriptor(libusb_get_device(m_handle), &d) != 0)
            return false;
        descriptor.length = d.bLength;
        descriptor.descriptorType = d.bDescriptorType;
        descriptor.bcdUsb = d.bcdUSB;
        descriptor.deviceClass = d.bDeviceClass;
        descriptor.deviceSubClass = d.bDeviceSubClass;
        descriptor.deviceProtocol = d.bDeviceProtocol;
        descriptor.maxPacketSize0 = d.bMaxPacketSize0;
        descriptor.vendorId = d.idVendor;
        descriptor.productId = d.idProduct;
        descriptor.bcdDevice = d.bcdDevice;
        descriptor.manufacturerIndex = d.iManufacturer;
        descriptor.productIndex = d.iProduct;
        descriptor.serialNumberIndex = d.iSerialNumber;
        descriptor.configurationCount = d.bNumConfigurations;
        return true;
    }

    bool SetPipeTimeout(uint8_t pipe, uint32_t milliseconds) override
    {
        if (pipe & LIBUSB_ENDPOINT_IN)
            m_inTimeout = milliseconds;
        else
            m_outTimeout = milliseconds;
        return true;
    }

    bool ControlTransfer(const UsbSetupPacket& setup, uint8_t* data, uint32_t& transferred) override
    {
        transferred = 0;
        const int result = libusb_control_transfer(m_handle, setup.requestType, setup.request, setup.value,
                                                   setup.index, data, setup.length, USB_PIPE_TIMEOUT_MS);
        if (result < 0)
            return false;
        transferred = static_cast<uint32_t>(result);
        return true;
    }

    bool ReadPipe(uint8_t pipe, uint8_t* buffer, uint32_t length, uint32_t& transferred,
                  const std::atomic<bool>* keepRunning) override
    {
        transferred = 0;
        const uint32_t timeout = m_inTimeout.load();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout);
        for (;;)
        {
            // Short slices so that a stopping reader is noticed; bytes that
            // arrived in a slice that timed out are kept.
            int got = 0;
            const unsigned slice = keepRunning ? CLibusbBackend::READ_SLICE_MS : timeout;
            const int result = libusb_bulk_transfer(m_handle, pipe, buffer, static_cast<int>(length), &got, slice);
            transferred = static_cast<uint32_t>(std::max(got, 0));
            if (result == 0)
                return true;
            if (result != LIBUSB_ERROR_TIMEOUT)
                return false;
            if (got > 0)
                return true;
            if (keepRunning && !keepRunning->load(std::memory_order_acquire))
                return false;
            if (timeout != 0 && std::chrono::steady_clock::now() >= deadline)
                return false;
        }
    }

    bool WritePipe(uint8_t pipe, const uint8_t* data, uint32_t length, uint32_t& transferred) override
    {
        int sent = 0;
        const int result = libusb_bulk_transfer(m_handle, pipe, const_cast<uint8_t*>(data), static_cast<int>(length),
                                                &sent, m_outTimeout.load());
        transferred = static_cast<uint32_t>(std::max(sent, 0));
        return result == 0 && transferred == length;
    }

    bool ResetPipe(uint8_t pipe) override { return libusb_clear_halt(m_handle, pipe) == 0; }

private:
    libusb_device_handle* m_handle;
    // 0 waits for ever, as a pipe without a time-out does.
    std::atomic<uint32_t> m_inTimeout{0};
    std::atomic<uint32_t> m_outTimeout{0};
};

} // namespace

CLibusbBackend::CLibusbBackend(uint16_t vendorId) : m_context(std::make_unique<Context>()), m_vendorId(vendorId)
{
}

CLibusbBackend::~CLibusbBackend()
{
    if (m_context->context)
        libusb_exit(m_context->context);
}

bool CLibusbBackend::ListDevices(EUsbInterfaceClass interfaceClass, std::vector<std::string>& paths)
{
    paths.clear();
    std::lock_guard<std::mutex> lock(m_context->mutex);
    if (!m_context->context && !m_context->failed)
    {
        // Started on first use: a program that never looks for a recorder never touches the bus.
        if (libusb_init(&m_context->context) != 0)
        {
            m_context->context = nullptr;
            m_context->failed = true;
            WriteDiagnosticLog(wxS("USB: libusb cannot be started\n"));
        }
    }
    if (!m_context->context)
        return false;
    if (interfaceClass != EUsbInterfaceClass::Primary)
        return true;

    libusb_device** list = nullptr;
    const ssize_t count = libusb_get_device_list(m_context->context, &list);
    if (count < 0)
        return false;
    for (ssize_t i = 0; i < count; ++i)
    {
        libusb_device_descriptor d{};
        if (libusb_get_device_descriptor(list[i], &d) == 0 && d.idVendor == m_vendorId)
            paths.push_back(PathOf(list[i]));
    }
    libusb_free_device_list(list, 1);
    std::sort(paths.begin(), paths.end());
    return true;
}

std::unique_ptr<CUsbDeviceHandle> CLibusbBackend::Open(const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_context->mutex);
    if (!m_context->context)
        return nullptr;
    libusb_device** list = nullptr;
    const ssize_t count = libusb_get_device_list(m_context->context, &list);
    if (count < 0)
        return nullptr;
    libusb_device_handle* handle = nullptr;
    for (ssize_t i = 0; i < count && !handle; ++i)
    {
        if (PathOf(list[i]) != path)
            continue;
        if (libusb_open(list[i], &handle) != 0)
        {
            WriteDiagnosticLog(wxString::FromUTF8("USB: cannot open " + path + " (access rights?)\n"));
            handle = nullptr;
            break;
        }
    }
    libusb_free_device_list(list, 1);
    if (!handle)
        return nullptr;
    libusb_set_auto_detach_kernel_driver(handle, 1);
    if (libusb_claim_interface(handle, 0) != 0)
    {
        WriteDiagnosticLog(wxString::FromUTF8("USB: cannot claim the interface of " + path + "\n"));
        libusb_close(handle);
        return nullptr;
    }
    return std::make_unique<CLibusbDeviceHandle>(handle);
}
