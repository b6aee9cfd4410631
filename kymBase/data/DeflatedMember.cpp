#include "data/DeflatedMember.h"

#include "data/InflatedMember.h"
#include "foundation/Crc32.h"

#include <wx/datetime.h>
#include <wx/mstream.h>
#include <wx/zipstrm.h>

#include <libdeflate.h>

#include <cstring>
#include <limits>
#include <new>

namespace
{
using zip_layout::LOCAL_HEADER;
using zip_layout::METHOD_DEFLATED;
using zip_layout::METHOD_STORED;
constexpr size_t CENTRAL_HEADER = 46;
constexpr size_t END_RECORD = 22;
constexpr uint16_t VERSION_NEEDED = 20;  // deflate
constexpr uint16_t VERSION_MADE_BY = 32; // what the toolkit's writer puts there
constexpr uint16_t FLAG_UTF8_NAME = 0x0800;

struct CCompressorFree
{
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

// One compressor per thread, kept for the thread's life (its tables are large).
libdeflate_compressor* Compressor()
{
    thread_local std::unique_ptr<libdeflate_compressor, CCompressorFree> compressor(
        libdeflate_alloc_compressor(CDeflatedMember::LEVEL));
    return compressor.get();
}

// Sizes go into 32-bit fields: a member that large is the streaming writer's.
constexpr size_t SIZE_LIMIT = std::numeric_limits<uint32_t>::max() - 1;

void Put16(uint8_t* at, uint32_t value)
{
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

void Put32(uint8_t* at, uint32_t value)
{
    Put16(at, value & 0xFFFFu);
    Put16(at + 2, value >> 16);
}
} // namespace

uint32_t CDeflatedMember::Now() { return static_cast<uint32_t>(wxDateTime::Now().GetAsDOS()); }

bool CDeflatedMember::Allocate(const wxScopedCharBuffer& utf8, size_t size, size_t packedSize)
{
    const size_t nameLength = utf8.length();
    if (nameLength > 0xFFFF || size > SIZE_LIMIT || packedSize > SIZE_LIMIT)
        return false;
    const size_t capacity = LOCAL_HEADER + nameLength + packedSize + CENTRAL_HEADER + nameLength + END_RECORD;
    // Not zeroed: only the bytes written are touched, the rest of the bound never is.
    m_archive.reset(new (std::nothrow) uint8_t[capacity]);
    return m_archive != nullptr;
}

bool CDeflatedMember::Make(const wxString& name, const void* data, size_t size, uint32_t dosTime)
{
    Clear();
    const wxScopedCharBuffer utf8 = name.utf8_str();
    libdeflate_compressor* compressor = Compressor();
    if (!compressor || size > SIZE_LIMIT)
        return false;
    const size_t bound = size == 0 ? 0 : libdeflate_deflate_compress_bound(compressor, size);
    if (!Allocate(utf8, size, bound))
        return false;
    uint8_t* const body = m_archive.get() + LOCAL_HEADER + utf8.length();
    const size_t compressed = size == 0 ? 0 : libdeflate_deflate_compress(compressor, data, size, body, bound);
    if ((size > 0 && compressed == 0) || compressed > SIZE_LIMIT)
    {
        Clear();
        return false;
    }
    // An empty member is stored, as the toolkit's writer stores one.
    Frame(name, utf8, size, compressed, Crc32(0, data, size), size == 0, dosTime);
    return true;
}

bool CDeflatedMember::Adopt(const wxString& name, const CInflatedMember& packed, uint32_t dosTime)
{
    Clear();
    const wxScopedCharBuffer utf8 = name.utf8_str();
    const size_t compressed = packed.GetPackedSize();
    if (packed.GetPacked() == nullptr || !Allocate(utf8, packed.GetSize(), compressed))
        return false;
    std::memcpy(m_archive.get() + LOCAL_HEADER + utf8.length(), packed.GetPacked(), compressed);
    Frame(name, utf8, packed.GetSize(), compressed, packed.GetCrc(), packed.IsStored() || packed.GetSize() == 0,
          dosTime);
    return true;
}

void CDeflatedMember::Frame(const wxString& name, const wxScopedCharBuffer& utf8, size_t size, size_t compressed,
                            uint32_t crc, bool stored, uint32_t dosTime)
{
    const size_t nameLength = utf8.length();
    m_crc = crc;
    m_size = size;
    m_compressed = compressed;
    m_name = wxString(name.wc_str(), name.length()); // a private copy: never shared between threads

    bool ascii = true;
    for (size_t i = 0; i < nameLength; ++i)
        ascii = ascii && static_cast<unsigned char>(utf8.data()[i]) < 0x80;
    const uint16_t flags = ascii ? 0 : FLAG_UTF8_NAME;
    const uint16_t method = stored ? METHOD_STORED : METHOD_DEFLATED;
    uint8_t* const local = m_archive.get();
    uint8_t* const body = local + LOCAL_HEADER + nameLength;

    // Fields that the local header and the central directory share, from "version needed".
    auto common = [&](uint8_t* at) {
        Put16(at, VERSION_NEEDED);
        Put16(at + 2, flags);
        Put16(at + 4, method);
        Put32(at + 6, dosTime);
        Put32(at + 10, m_crc);
        Put32(at + 14, static_cast<uint32_t>(compressed));
        Put32(at + 18, static_cast<uint32_t>(size));
        Put16(at + 22, static_cast<uint32_t>(nameLength));
        Put16(at + 24, 0); // no extra field
    };
    Put32(local, 0x04034b50u);
    common(local + 4);
    std::memcpy(local + LOCAL_HEADER, utf8.data(), nameLength);

    uint8_t* const central = body + compressed;
    Put32(central, 0x02014b50u);
    Put16(central + 4, VERSION_MADE_BY);
    common(central + 6);
    Put16(central + 32, 0); // comment
    Put16(central + 34, 0); // disk
    Put16(central + 36, 0); // internal attributes
    Put32(central + 38, 0); // external attributes
    Put32(central + 42, 0); // the local header's offset
    std::memcpy(central + CENTRAL_HEADER, utf8.data(), nameLength);

    uint8_t* const end = central + CENTRAL_HEADER + nameLength;
    Put32(end, 0x06054b50u);
    Put16(end + 4, 0);
    Put16(end + 6, 0);
    Put16(end + 8, 1);
    Put16(end + 10, 1);
    Put32(end + 12, static_cast<uint32_t>(CENTRAL_HEADER + nameLength));
    Put32(end + 16, static_cast<uint32_t>(central - local));
    Put16(end + 20, 0);
    m_length = static_cast<size_t>(end + END_RECORD - local);
}

bool CDeflatedMember::CopyInto(wxZipOutputStream& zip) const
{
    if (!m_archive)
        return false;
    wxMemoryInputStream in(m_archive.get(), m_length);
    wxZipInputStream member(in, wxConvUTF8);
    wxZipEntry* entry = member.GetNextEntry();
    if (!entry)
        return false;
    if (entry->GetCrc() != m_crc || entry->GetInternalName() != wxZipEntry::GetInternalName(m_name))
    {
        delete entry;
        return false;
    }
    // CopyEntry owns the entry. It leaves the entry open; closing it now is what
    // brings a write error of the file underneath to light.
    return zip.CopyEntry(entry, member) && zip.CloseEntry() && zip.IsOk();
}

void CDeflatedMember::Clear()
{
    m_archive.reset();
    m_length = m_size = m_compressed = 0;
    m_crc = 0;
    m_name.clear();
}
