#pragma once
// The calls of the FTDI D2XX library that the drivers make (the digital-output
// units and the ERG stimulator board), by their role, behind one interface: the
// loaded library, or a simulated device. Results are the library's status (0
// success); values follow the library's own numbering, so the back end over the
// loaded library passes them through. A device that has no use for a call keeps
// its default, which answers "not supported".
#include <cstddef>
#include <cstdint>

using FtdiStatus = uint32_t;

constexpr FtdiStatus FTDI_OK = 0;
constexpr FtdiStatus FTDI_INVALID_HANDLE = 1;
constexpr FtdiStatus FTDI_DEVICE_NOT_FOUND = 2;
constexpr FtdiStatus FTDI_DEVICE_NOT_OPENED = 3;
constexpr FtdiStatus FTDI_IO_ERROR = 4;
constexpr FtdiStatus FTDI_INVALID_PARAMETER = 6;

enum FtdiWordLength : uint8_t { FTDI_BITS_7 = 7, FTDI_BITS_8 = 8 };
enum FtdiStopBits : uint8_t { FTDI_STOP_BITS_1 = 0, FTDI_STOP_BITS_2 = 2 };
enum FtdiParity : uint8_t
{
    FTDI_PARITY_NONE = 0,
    FTDI_PARITY_ODD = 1,
    FTDI_PARITY_EVEN = 2,
    FTDI_PARITY_MARK = 3,
    FTDI_PARITY_SPACE = 4,
};

class IFtdiD2xx
{
public:
    using Handle = void*;   // null: no device

    // Statuses this side adds: the library has not this call; the device is gone.
    static constexpr uint32_t STATUS_NOT_SUPPORTED = 17;
    static constexpr uint32_t STATUS_IO_ERROR = FTDI_IO_ERROR;
    static constexpr uint32_t STATUS_DEVICE_NOT_FOUND = FTDI_DEVICE_NOT_FOUND;

    virtual ~IFtdiD2xx() = default;

    // False while no library is there: then no call below may be made.
    virtual bool IsPresent() const { return true; }
    virtual uint32_t CountDevices(uint32_t& count) = 0;
    // The serial text of device `index`, cut to `capacity` − 1 bytes and always
    // terminated inside the buffer, whatever the library hands back.
    virtual uint32_t SerialByIndex(uint32_t /*index*/, char* buffer, size_t capacity)
    {
        if (capacity > 0)
            buffer[0] = '\0';
        return STATUS_NOT_SUPPORTED;
    }
    virtual uint32_t SetVidPid(uint32_t /*vendor*/, uint32_t /*product*/) { return STATUS_NOT_SUPPORTED; }
    virtual uint32_t OpenByIndex(uint32_t /*index*/, Handle& handle)
    {
        handle = nullptr;
        return STATUS_NOT_SUPPORTED;
    }
    // description: a narrow, NUL-terminated string.
    virtual uint32_t OpenByDescription(const char* /*description*/, Handle& handle)
    {
        handle = nullptr;
        return STATUS_NOT_SUPPORTED;
    }
    virtual uint32_t SetBaudRate(Handle handle, uint32_t baud) = 0;
    virtual uint32_t SetBitMode(Handle /*handle*/, uint8_t /*mask*/, uint8_t /*mode*/) { return STATUS_NOT_SUPPORTED; }
    virtual uint32_t SetDataCharacteristics(Handle /*handle*/, FtdiWordLength /*word_length*/,
                                            FtdiStopBits /*stop_bits*/, FtdiParity /*parity*/)
    {
        return STATUS_NOT_SUPPORTED;
    }
    virtual uint32_t SetTimeouts(Handle /*handle*/, uint32_t /*read_ms*/, uint32_t /*write_ms*/)
    {
        return STATUS_NOT_SUPPORTED;
    }
    // rx: bytes waiting to be read; tx: bytes waiting to be sent.
    virtual uint32_t GetStatus(Handle /*handle*/, uint32_t& rx, uint32_t& tx, uint32_t& events)
    {
        rx = tx = events = 0;
        return STATUS_NOT_SUPPORTED;
    }
    // `written` is never more than `size`.
    virtual uint32_t Write(Handle handle, const void* data, uint32_t size, uint32_t& written) = 0;
    // Never stores more than size bytes into buffer; `read` is never more than `size`.
    virtual uint32_t Read(Handle /*handle*/, void* /*buffer*/, uint32_t /*size*/, uint32_t& read)
    {
        read = 0;
        return STATUS_NOT_SUPPORTED;
    }
    // The three recovery calls, tried in order 0, 1, 2; each takes only the handle.
    virtual uint32_t Recover(Handle /*handle*/, int /*which*/) { return STATUS_NOT_SUPPORTED; }
    virtual uint32_t Close(Handle handle) = 0;
};

// The process's library: the simulated units while VGF_SIMULATED_FTDI names any,
// else the D2XX library found by ProbeFtdiLibrary (absent until it is found).
IFtdiD2xx& FtdiD2xx();
