#pragma once
// One zip member deflated in memory, ready to go into an archive as it is.
//
// The toolkit's zip writer deflates with zlib through a stream, which is most of
// what a save costs. Here the whole member is deflated at once by libdeflate
// (several times faster than zlib for the same size), its CRC-32 counted once,
// and the result kept as a complete one-member zip in memory. The toolkit's
// writer then copies that member raw into the output archive (no second
// compression), writing the headers itself, so the output is the same standard
// zip of deflated members that every zip reader opens.
//
// Make may run on any thread; CopyInto runs on the thread that owns the output.
#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <memory>

class CInflatedMember;
class wxZipOutputStream;

class CDeflatedMember
{
public:
    // libdeflate's fastest level: channel files come out a few per cent larger
    // than with zlib's default level, at about ten times its speed.
    static constexpr int LEVEL = 1;

    // Deflates `size` bytes as the member `name` (internal form, '/' separators)
    // dated `dosTime` (the zip's local date and time). An empty member is stored,
    // as the toolkit's writer stores one. False when memory runs out.
    bool Make(const wxString& name, const void* data, size_t size, uint32_t dosTime);
    // The member another archive holds (read by `packed`), taken as it is under
    // `name`: its compressed bytes are not inflated and deflated again. False when
    // memory runs out or its sizes do not fit.
    bool Adopt(const wxString& name, const CInflatedMember& packed, uint32_t dosTime);
    // The current local time in the zip's form.
    static uint32_t Now();

    uint32_t GetCrc() const { return m_crc; }
    size_t GetSize() const { return m_size; }
    size_t GetCompressedSize() const { return m_compressed; }
    // The one-member zip (local header, data, central directory, end record).
    const uint8_t* GetArchive() const { return m_archive.get(); }
    size_t GetArchiveLength() const { return m_length; }

    // Puts the member into `zip` raw, after checking that the toolkit reads the
    // same name and CRC back; false when it does not or the write fails.
    bool CopyInto(wxZipOutputStream& zip) const;
    // Frees the memory.
    void Clear();

private:
    // Room for the member's archive around `packedSize` bytes of data; false when
    // the name or the sizes do not fit or memory runs out.
    bool Allocate(const wxScopedCharBuffer& utf8, size_t size, size_t packedSize);
    // The headers around the data already in place.
    void Frame(const wxString& name, const wxScopedCharBuffer& utf8, size_t size, size_t compressed, uint32_t crc,
               bool stored, uint32_t dosTime);

    wxString m_name;
    std::unique_ptr<uint8_t[]> m_archive;
    size_t m_length = 0;
    size_t m_size = 0;
    size_t m_compressed = 0;
    uint32_t m_crc = 0;
};
