#pragma once
// CRC-32 with the zip polynomial, and an output filter that counts the CRC of
// the bytes passing through, so that a writer knows each member's CRC without
// relying on the zip stream's internals.
#include <wx/stream.h>

#include <cstddef>
#include <cstdint>

// Continues `crc` (0 to start) over n bytes.
uint32_t Crc32(uint32_t crc, const void* data, size_t n);

class CCrcOutputStream : public wxFilterOutputStream
{
public:
    explicit CCrcOutputStream(wxOutputStream& stream) : wxFilterOutputStream(stream) {}
    uint32_t GetCrc() const { return m_crc; }
    void ResetCrc() { m_crc = 0; }

protected:
    size_t OnSysWrite(const void* buffer, size_t size) override;

private:
    uint32_t m_crc = 0;
};
