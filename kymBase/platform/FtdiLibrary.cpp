/*
 * Finds the D2XX library at run time and lets the drivers reach it through IFtdiD2xx.
 * ProbeFtdiLibrary has to succeed first: it stores the handle and then raises the flag that
 * IsPresent reads. After that the device calls of CLoadedD2xx look their entry point up by name
 * through Symbol, pass the arguments on and return the library's own status, or
 * STATUS_NOT_SUPPORTED when the entry point is not there. FtdiD2xx picks the back end anew at each
 * call, and a simulated one goes before the loaded library.
 */
#include "platform/FtdiLibrary.h"

#include "platform/FtdiD2xx.h"
#include "platform/SimulatedFtdi.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>

std::atomic<bool> g_ftdi_available{false};
const char* const FTDI_LIBRARY_NAME = "libftd2xx.so";

namespace {
// The usable library stays loaded for the rest of the process.
void* g_ftdi_handle = nullptr;

// The library's own entry points (its Linux types: 32-bit words, pointer handles).
using ListDevicesFn = uint32_t (*)(void*, void*, uint32_t);
using SetVidPidFn = uint32_t (*)(uint32_t, uint32_t);
using OpenFn = uint32_t (*)(int, void**);
using HandleU32Fn = uint32_t (*)(void*, uint32_t);
using BitModeFn = uint32_t (*)(void*, uint8_t, uint8_t);
using WriteFn = uint32_t (*)(void*, void*, uint32_t, uint32_t*);
using HandleFn = uint32_t (*)(void*);
using OpenExFn = uint32_t (*)(void*, uint32_t, void**);
using CharacteristicsFn = uint32_t (*)(void*, uint8_t, uint8_t, uint8_t);
using TimeoutsFn = uint32_t (*)(void*, uint32_t, uint32_t);
using StatusFn = uint32_t (*)(void*, uint32_t*, uint32_t*, uint32_t*);
using ReadFn = uint32_t (*)(void*, void*, uint32_t, uint32_t*);

constexpr uint32_t LIST_NUMBER_ONLY = 0x80000000u;
// Two requests in one word: the high part asks by index, the low bit asks for the serial text.
constexpr uint32_t LIST_SERIAL_BY_INDEX = 0x40000001u;
constexpr uint32_t OPEN_BY_DESCRIPTION = 2;

// Looked up at each call, so no pointer into a replaced library is kept. Fn must match the
// exported function exactly, as the cast checks nothing.
template <typename Fn> Fn Symbol(const char* name)
{
    return g_ftdi_handle ? reinterpret_cast<Fn>(::dlsym(g_ftdi_handle, name)) : nullptr;
}

class CLoadedD2xx : public IFtdiD2xx
{
public:
    // The acquire pairs with the release in ProbeFtdiLibrary: whoever sees true also sees the
    // stored handle.
    bool IsPresent() const override { return g_ftdi_available.load(std::memory_order_acquire); }
    uint32_t CountDevices(uint32_t& count) override
    {
        count = 0;
        auto list = Symbol<ListDevicesFn>("FT_ListDevices");
        // In this mode the first argument is the place for the count, and the second is not used.
        return list ? list(&count, nullptr, LIST_NUMBER_ONLY) : STATUS_NOT_SUPPORTED;
    }
    uint32_t SerialByIndex(uint32_t index, char* buffer, size_t capacity) override
    {
        if (capacity == 0)
            return STATUS_NOT_SUPPORTED;
        buffer[0] = '\0';
        auto list = Symbol<ListDevicesFn>("FT_ListDevices");
        if (!list)
            return STATUS_NOT_SUPPORTED;
        // The library writes up to 64 bytes and need not terminate them.
        char text[64] = {};
        // In this mode the first argument is the index itself, carried in a pointer, and not an
        // address.
        const uint32_t status = list(reinterpret_cast<void*>(static_cast<uintptr_t>(index)), text, LIST_SERIAL_BY_INDEX);
        // Both ends are bounded: strnlen stops at 64 bytes without a terminator, and one byte of
        // the caller's buffer is kept for it. With capacity 5, "ABCDEFG" arrives as "ABCD".
        const size_t length = std::min(::strnlen(text, sizeof text), capacity - 1);
        std::memcpy(buffer, text, length);
        buffer[length] = '\0';
        return status;
    }
    uint32_t SetVidPid(uint32_t vendor, uint32_t product) override
    {
        auto call = Symbol<SetVidPidFn>("FT_SetVIDPID");
        return call ? call(vendor, product) : STATUS_NOT_SUPPORTED;
    }
    uint32_t OpenByIndex(uint32_t index, Handle& handle) override
    {
        handle = nullptr;
        auto call = Symbol<OpenFn>("FT_Open");
        return call ? call(static_cast<int>(index), &handle) : STATUS_NOT_SUPPORTED;
    }
    uint32_t OpenByDescription(const char* description, Handle& handle) override
    {
        handle = nullptr;
        auto call = Symbol<OpenExFn>("FT_OpenEx");
        // The cast only meets the library's non-const signature; the flag tells it to read the
        // pointer as a description text.
        return call ? call(const_cast<char*>(description), OPEN_BY_DESCRIPTION, &handle) : STATUS_NOT_SUPPORTED;
    }
    uint32_t SetDataCharacteristics(Handle handle, FtdiWordLength word_length, FtdiStopBits stop_bits,
                                    FtdiParity parity) override
    {
        auto call = Symbol<CharacteristicsFn>("FT_SetDataCharacteristics");
        return call ? call(handle, word_length, stop_bits, parity) : STATUS_NOT_SUPPORTED;
    }
    uint32_t SetTimeouts(Handle handle, uint32_t read_ms, uint32_t write_ms) override
    {
        auto call = Symbol<TimeoutsFn>("FT_SetTimeouts");
        return call ? call(handle, read_ms, write_ms) : STATUS_NOT_SUPPORTED;
    }
    uint32_t GetStatus(Handle handle, uint32_t& rx, uint32_t& tx, uint32_t& events) override
    {
        // Cleared first, so the caller has defined values even when the entry point is missing.
        rx = tx = events = 0;
        auto call = Symbol<StatusFn>("FT_GetStatus");
        return call ? call(handle, &rx, &tx, &events) : STATUS_NOT_SUPPORTED;
    }
    uint32_t Read(Handle handle, void* buffer, uint32_t size, uint32_t& read) override
    {
        read = 0;
        auto call = Symbol<ReadFn>("FT_Read");
        if (!call)
            return STATUS_NOT_SUPPORTED;
        const uint32_t status = call(handle, buffer, size, &read);
        // Holds the interface's promise that callers may use the count as an index limit into
        // their buffer.
        read = std::min(read, size);
        return status;
    }
    uint32_t SetBaudRate(Handle handle, uint32_t baud) override
    {
        auto call = Symbol<HandleU32Fn>("FT_SetBaudRate");
        return call ? call(handle, baud) : STATUS_NOT_SUPPORTED;
    }
    uint32_t SetBitMode(Handle handle, uint8_t mask, uint8_t mode) override
    {
        auto call = Symbol<BitModeFn>("FT_SetBitMode");
        return call ? call(handle, mask, mode) : STATUS_NOT_SUPPORTED;
    }
    uint32_t Write(Handle handle, const void* data, uint32_t size, uint32_t& written) override
    {
        written = 0;
        auto call = Symbol<WriteFn>("FT_Write");
        if (!call)
            return STATUS_NOT_SUPPORTED;
        const uint32_t status = call(handle, const_cast<void*>(data), size, &written);
        written = std::min(written, size);
        return status;
    }
    uint32_t Recover(Handle handle, int which) override
    {
        static const char* const NAMES[3] = {"FT_ResetDevice", "FT_ResetPort", "FT_CyclePort"};
        // Checked before NAMES is indexed; the position in the table is the order in which
        // recovery is tried.
        if (which < 0 || which > 2)
            return STATUS_NOT_SUPPORTED;
        auto call = Symbol<HandleFn>(NAMES[which]);
        return call ? call(handle) : STATUS_NOT_SUPPORTED;
    }
    uint32_t Close(Handle handle) override
    {
        auto call = Symbol<HandleFn>("FT_Close");
        return call ? call(handle) : STATUS_NOT_SUPPORTED;
    }
};
} // namespace

wxString ProbeFtdiLibrary(const char* library_name)
{
    // RTLD_NOW makes a library with unresolved symbols fail here and not at a later device call.
    void* handle = ::dlopen(library_name, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return wxString::FromUTF8(library_name) + wxT(" not found\n");
    // A failed probe leaves an earlier handle and the flag as they were.
    if (!::dlsym(handle, "FT_Open"))
    {
        ::dlclose(handle);
        return wxString::FromUTF8(library_name) + wxT(" missing FT_Open\n");
    }
    // dlopen gives the same handle for a library that is already loaded, so only a different one
    // is closed.
    if (g_ftdi_handle && g_ftdi_handle != handle)
        ::dlclose(g_ftdi_handle);
    g_ftdi_handle = handle;
    // Must follow the handle, or a reader could see true while Symbol still finds null.
    g_ftdi_available.store(true, std::memory_order_release);
    return wxString();
}

IFtdiD2xx& FtdiD2xx()
{
    if (CSimulatedFtdi* simulated = CSimulatedFtdi::FromEnvironment())
        return *simulated;
    // Holds no state of its own, so one object serves all callers.
    static CLoadedD2xx loaded;
    return loaded;
}
