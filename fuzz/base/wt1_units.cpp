// The FTDI library's answers about the digital-output units (the device list
// with each device's serial text, and the status of every call), through the
// search, the set-up of each unit found and writes of output words.
// Input: byte 0 the number of devices listed (0 to 15); per device a length byte
// and its serial text; then one status byte per library call (0 succeeds; a
// call past the input succeeds), of which the low byte of each output word is
// also taken.
#include "FuzzSupport.h"

#include "devices/wt1/kymWT1Device.h"
#include "platform/FtdiD2xx.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace
{
class CInputLibrary : public IFtdiD2xx
{
public:
    CInputLibrary(const uint8_t* data, size_t size)
    {
        size_t at = 1;
        const size_t count = size > 0 ? data[0] & 0x0F : 0;
        for (size_t i = 0; i < count && at < size; ++i)
        {
            const size_t claimed = data[at++];
            const size_t n = std::min(claimed, size - at);
            m_serials.emplace_back(reinterpret_cast<const char*>(data) + at, n);
            at += n;
        }
        m_status.assign(data + std::min(at, size), data + size);
    }
    uint32_t CountDevices(uint32_t& count) override
    {
        count = static_cast<uint32_t>(m_serials.size());
        return Next();
    }
    uint32_t SerialByIndex(uint32_t index, char* buffer, size_t capacity) override
    {
        if (capacity == 0)
            return STATUS_NOT_SUPPORTED;
        const std::string text = index < m_serials.size() ? m_serials[index] : std::string();
        // As the interface promises: cut, and terminated inside the buffer
        // (a NUL in the text ends it there).
        const size_t n = std::min(text.size(), capacity - 1);
        std::memcpy(buffer, text.data(), n);
        buffer[n] = '\0';
        return Next();
    }
    uint32_t SetVidPid(uint32_t, uint32_t) override { return Next(); }
    uint32_t OpenByIndex(uint32_t index, Handle& handle) override
    {
        const uint32_t status = Next();
        handle = status == 0 && index < m_serials.size() ? &m_handles[index % m_handles.size()] : nullptr;
        return status;
    }
    uint32_t SetBaudRate(Handle, uint32_t) override { return Next(); }
    uint32_t SetBitMode(Handle, uint8_t, uint8_t) override { return Next(); }
    uint32_t Write(Handle handle, const void*, uint32_t size, uint32_t& written) override
    {
        if (!Known(handle))
            vgf::fuzz::Fail("a write to a unit that was never opened");
        const uint32_t status = Next();
        written = status == 0 ? size : 0;
        return status;
    }
    uint32_t Recover(Handle handle, int) override
    {
        if (!Known(handle))
            vgf::fuzz::Fail("a recovery of a unit that was never opened");
        return Next();
    }
    uint32_t Close(Handle handle) override
    {
        if (!Known(handle))
            vgf::fuzz::Fail("a close of a unit that was never opened");
        return Next();
    }
    bool Done() const { return m_at >= m_status.size(); }
    uint32_t Word()
    {
        uint32_t word = 0;
        for (int i = 0; i < 4; ++i)
            word = (word << 8) | (m_at < m_status.size() ? m_status[m_at++] : 0);
        return word;
    }

private:
    uint32_t Next() { return m_at < m_status.size() ? m_status[m_at++] % 5 == 0 ? 0u : m_status[m_at - 1] : 0u; }
    bool Known(Handle handle) const
    {
        return handle >= static_cast<const void*>(m_handles.data()) &&
               handle < static_cast<const void*>(m_handles.data() + m_handles.size());
    }
    std::vector<std::string> m_serials;
    std::vector<uint8_t> m_status;
    size_t m_at = 0;
    std::array<char, 16> m_handles{};
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vgf::fuzz::Init();
    {
        CInputLibrary library(data, size);
        CkymWT1Device device(library);
        for (int i = 0; i < 64 && !library.Done(); ++i)
        {
            const uint32_t set = library.Word();
            device.SetDigitalOutputs(set, ~set & library.Word());
            if (device.GetUnitCount() > 4 || device.GetSortedSerials().size() != static_cast<size_t>(device.GetUnitCount()))
                vgf::fuzz::Fail("more units taken than the outputs have, or a unit unlisted");
        }
        device.Close();
    }
    vgf::fuzz::AfterCall();
    return 0;
}
