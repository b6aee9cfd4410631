#include "foundation/Crc32.h"

#include <libdeflate.h>

uint32_t Crc32(uint32_t crc, const void* data, size_t n)
{
    // The library folds many bytes per step (carry-less multiplication where the
    // processor has it): every member's CRC passes here once.
    return n == 0 ? crc : libdeflate_crc32(crc, data, n);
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
