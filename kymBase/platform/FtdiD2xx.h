#pragma once
// The calls of the FTDI D2XX library that the drivers use, by role, so that a
// simulated device can stand behind them. Values follow the library's own
// numbering, so that a back end over the loaded library passes them through.
#include <cstddef>
#include <cstdint>

using FtdiHandle = uintptr_t;  // 0: no device
using FtdiStatus = int32_t;

enum : FtdiStatus
{
    FTDI_OK = 0,
    FTDI_INVALID_HANDLE = 1,
    FTDI_DEVICE_NOT_FOUND = 2,
    FTDI_DEVICE_NOT_OPENED = 3,
    FTDI_IO_ERROR = 4,
    FTDI_INVALID_PARAMETER = 6,
};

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
    virtual ~IFtdiD2xx() = default;

    virtual FtdiStatus CountDevices(uint32_t& count) = 0;
    // description: a narrow, NUL-terminated string.
    virtual FtdiStatus OpenByDescription(const char* description, FtdiHandle& handle) = 0;
    virtual FtdiStatus SetBaudRate(FtdiHandle handle, uint32_t baud) = 0;
    virtual FtdiStatus SetDataCharacteristics(FtdiHandle handle, FtdiWordLength word_length,
                                              FtdiStopBits stop_bits, FtdiParity parity) = 0;
    virtual FtdiStatus SetTimeouts(FtdiHandle handle, uint32_t read_ms, uint32_t write_ms) = 0;
    // rx: bytes waiting to be read; tx: bytes waiting to be sent.
    virtual FtdiStatus GetStatus(FtdiHandle handle, uint32_t& rx, uint32_t& tx, uint32_t& events) = 0;
    virtual FtdiStatus Write(FtdiHandle handle, const uint8_t* data, uint32_t size, uint32_t& written) = 0;
    // Never stores more than size bytes into buffer.
    virtual FtdiStatus Read(FtdiHandle handle, uint8_t* buffer, uint32_t size, uint32_t& read) = 0;
    virtual FtdiStatus Close(FtdiHandle handle) = 0;
};
