#pragma once
// The calls of the FTDI D2XX library that the digital-output units make, by
// their role, behind one interface: the loaded library, or the simulated units
// named by VGF_SIMULATED_FTDI. Results are the library's status (0 success).
#include <cstddef>
#include <cstdint>

class IFtdiD2xx
{
public:
    using Handle = void*;

    // Statuses this side adds: the library has not this call; the device is gone.
    static constexpr uint32_t STATUS_NOT_SUPPORTED = 17;
    static constexpr uint32_t STATUS_IO_ERROR = 4;
    static constexpr uint32_t STATUS_DEVICE_NOT_FOUND = 2;

    virtual ~IFtdiD2xx() = default;

    // False while no library is there: then no call below may be made.
    virtual bool IsPresent() const = 0;
    virtual uint32_t CountDevices(uint32_t& count) = 0;
    // The serial text of device `index`, cut to `capacity` − 1 bytes and always
    // terminated inside the buffer, whatever the library hands back.
    virtual uint32_t SerialByIndex(uint32_t index, char* buffer, size_t capacity) = 0;
    virtual uint32_t SetVidPid(uint32_t vendor, uint32_t product) = 0;
    virtual uint32_t OpenByIndex(uint32_t index, Handle& handle) = 0;
    virtual uint32_t SetBaudRate(Handle handle, uint32_t baud) = 0;
    virtual uint32_t SetBitMode(Handle handle, uint8_t mask, uint8_t mode) = 0;
    // `written` is never more than `size`.
    virtual uint32_t Write(Handle handle, const void* data, uint32_t size, uint32_t& written) = 0;
    // The three recovery calls, tried in order 0, 1, 2; each takes only the handle.
    virtual uint32_t Recover(Handle handle, int which) = 0;
    virtual uint32_t Close(Handle handle) = 0;
};

// The process's library: the simulated units while VGF_SIMULATED_FTDI names any,
// else the D2XX library found by ProbeFtdiLibrary (absent until it is found).
IFtdiD2xx& FtdiD2xx();
