#pragma once
// The stream a writer puts one zip member's bytes into.
//
// The bytes are gathered in memory and, when the member ends, deflated at once
// and copied into the archive raw (CDeflatedMember), its CRC-32 counted once. A
// member that grows past the memory limit (a large media or channel file) is
// handed to the toolkit's streaming writer instead, at zlib's fastest level (its
// size stays close to the default level's on recorded samples, at several times
// the speed), so memory stays bounded whatever the member's size.
#include <wx/stream.h>
#include <wx/string.h>

#include <cstdint>
#include <vector>

class wxZipOutputStream;

class CZipMemberStream : public wxOutputStream
{
public:
    static constexpr size_t DEFAULT_MEMORY_LIMIT = size_t{64} << 20;
    static constexpr int STREAMING_LEVEL = 1;

    explicit CZipMemberStream(wxZipOutputStream& zip, size_t memoryLimit = DEFAULT_MEMORY_LIMIT);
    ~CZipMemberStream() override;

    // Starts the member `name`, dated now (a member still open is ended first, and
    // its failure is then this call's); false when the archive already failed.
    bool Begin(const wxString& name);
    // The member is about to get `bytes` bytes: room for them is made at once
    // when they fit the memory limit.
    void Expect(uint64_t bytes);
    // Ends the member: on success its CRC-32 is added to `crcTotal`. False when the
    // member could not be written (nothing is added then).
    bool End(uint32_t& crcTotal);
    // Ends the member without putting what was gathered into the archive (a
    // member already streaming is closed as far as it got: the archive is then
    // to be given up).
    void Abandon();
    bool IsOpen() const { return m_open; }

    // A whole member at once (an empty one is stored empty); false when it could
    // not be written. Adds its CRC-32 to `crcTotal`.
    static bool WriteWhole(wxZipOutputStream& zip, const wxString& name, const void* data, size_t size,
                           uint32_t& crcTotal);

protected:
    size_t OnSysWrite(const void* buffer, size_t size) override;

private:
    bool StartStreaming();
    bool CloseStreamed();

    wxZipOutputStream& m_zip;
    const size_t m_limit;
    wxString m_name;
    uint32_t m_time = 0;
    std::vector<char> m_buffer;
    uint32_t m_crc = 0;
    bool m_open = false;
    bool m_streaming = false;
    bool m_failed = false;
    int m_zip_level = -1;
};
