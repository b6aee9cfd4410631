#include "foundation/Crc32.h"

#include <array>

uint32_t Crc32(uint32_t crc, const void* data, size_t n)
{
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i)
        {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    const auto* p = static_cast<const uint8_t*>(data);
    crc = ~crc;
    for (size_t i = 0; i < n; ++i)
        crc = table[(crc ^ p[i]) & 0xFFu] ^ (crc >> 8);
    return ~crc;
}

size_t CCrcOutputStream::OnSysWrite(const void* buffer, size_t size)
{
    m_parent_o_stream->Write(buffer, size);
    const size_t written = m_parent_o_stream->LastWrite();
    // Only the bytes that reached the member count: a short write is an error the
    // caller sees, and the CRC then matches what is really stored.
    m_crc = Crc32(m_crc, buffer, written);
    if (written != size || !m_parent_o_stream->IsOk())
        m_lasterror = wxSTREAM_WRITE_ERROR;
    return written;
}
