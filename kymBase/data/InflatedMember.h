#pragma once
// One zip member inflated whole in memory, the reverse of CDeflatedMember.
//
// The toolkit's zip reader inflates through zlib's stream a few kilobytes at a
// time, which is most of what an open costs. Here the member's compressed bytes
// are read from the archive at once (the local header found from the entry's
// offset) and inflated in one call by libdeflate into memory of the member's
// stated size that the caller provides (a mapped file, say). The CRC is left to the caller, who passes over the bytes anyway
// and checks it with CheckCrc before anything it made counts.
//
// Only what this reader knows for sure is taken: stored or deflated members
// whose sizes the directory gives. Anything else (another method, a size the
// directory does not state, a member larger than the caller allows) is
// NOT_HANDLED, and the caller reads it through the toolkit's stream as before.
// Read may run on any thread; every call opens the archive on its own.
//
// Stream is the way for a member that need not be whole in memory: its
// compressed bytes are read a piece at a time and inflated (by ISA-L, which
// streams at about libdeflate's speed) into a small buffer handed to the
// caller, so that an open holds a few hundred kilobytes per member in flight
// whatever the member's length.
#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

class CArchiveFile;
class wxZipEntry;

// The numbers of the zip format that this reader and CDeflatedMember share.
namespace zip_layout
{
constexpr size_t LOCAL_HEADER = 30;
constexpr uint16_t METHOD_STORED = 0;
constexpr uint16_t METHOD_DEFLATED = 8;
} // namespace zip_layout

class CInflatedMember
{
public:
    enum EResult
    {
        INFLATED,      // the bytes are there; the CRC is still to be checked
        NOT_HANDLED,   // read the member through the stream instead
        DAMAGED,       // the header, the sizes or the compressed bytes are wrong
        READ_FAILED,   // the archive does not open or a read fails
        OUT_OF_MEMORY, // the buffers cannot be had
    };

    // Reads `entry` of the archive at `archivePath` (its compressed bytes, checked
    // against the archive's length). `limit`: the largest member (inflated) taken
    // here. INFLATED here means ready to inflate.
    EResult Read(const wxString& archivePath, const wxZipEntry& entry, uint64_t limit);
    // The same from an archive kept open.
    EResult Read(const CArchiveFile& archive, const wxZipEntry& entry, uint64_t limit);
    // Receives the inflated bytes piece by piece; false stops the member.
    using CSink = std::function<bool(const uint8_t* bytes, size_t n)>;
    // Inflates `entry` of `archive` a piece at a time into `take` (pieces of at
    // most 128 kB), checking the length and the CRC-32 the archive states:
    // INFLATED when every byte passed and both hold; DAMAGED for bytes that do not
    // inflate to them or a sink that said stop; NOT_HANDLED, READ_FAILED and
    // OUT_OF_MEMORY as Read. Nothing of the member is kept.
    EResult Stream(const CArchiveFile& archive, const wxZipEntry& entry, uint64_t limit, const CSink& take);
    // The member's length, inflated (as the archive states it).
    size_t GetSize() const { return m_size; }
    // Inflates the member into `out` (GetSize() bytes): INFLATED, or DAMAGED when
    // the data do not inflate to exactly that many bytes.
    EResult InflateInto(uint8_t* out);
    // True when `crc` (of every byte inflated) is what the archive states.
    bool CheckCrc(uint32_t crc) const { return crc == m_crc; }
    // The member as the archive holds it (after Read): its bytes, deflated unless
    // IsStored, and the CRC-32 the archive states.
    const uint8_t* GetPacked() const { return m_view; }
    size_t GetPackedSize() const { return m_packed_size; }
    bool IsStored() const { return m_stored; }
    uint32_t GetCrc() const { return m_crc; }
    void Clear();

private:
    // Checks the entry and finds its compressed bytes: `start` their offset.
    EResult Locate(const CArchiveFile& archive, const wxZipEntry& entry, uint64_t limit, uint64_t& start);

    std::unique_ptr<uint8_t[]> m_packed; // the compressed bytes (or the stored ones) when copied
    // Where they are: in m_packed, or in the archive's mapping (which the caller
    // keeps while this object is used).
    const uint8_t* m_view = nullptr;
    size_t m_packed_size = 0;
    bool m_stored = false;
    size_t m_size = 0;
    uint32_t m_crc = 0;
};
