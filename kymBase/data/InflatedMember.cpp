#include "data/InflatedMember.h"

#include "data/ArchiveFile.h"

#include <wx/zipstrm.h>

#include "foundation/Crc32.h"

#include <isa-l/igzip_lib.h>
#include <libdeflate.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace
{
using zip_layout::LOCAL_HEADER;
using zip_layout::METHOD_DEFLATED;
using zip_layout::METHOD_STORED;
constexpr uint32_t LOCAL_SIGNATURE = 0x04034b50u;
constexpr uint16_t FLAG_ENCRYPTED = 0x0001;
// Deflate cannot expand data by more than this (258 bytes from a 2-bit code, in
// round figures): a stated size beyond it belongs to a damaged member.
constexpr uint64_t MOST_EXPANSION = 1032;
// The pieces a member streams in: compressed bytes read at once, and inflated
// bytes handed over at once (small enough to stay in the cache while they are
// decoded; the workers' pieces together are a few megabytes).
constexpr size_t IN_PIECE = size_t{1} << 18;
constexpr uint32_t OUT_PIECE = uint32_t{1} << 17;
constexpr uint64_t AHEAD = uint64_t{8} << 20;

struct CDecompressorFree
{
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// One decompressor per thread, kept for the thread's life.
libdeflate_decompressor* Decompressor()
{
    thread_local std::unique_ptr<libdeflate_decompressor, CDecompressorFree> decompressor(
        libdeflate_alloc_decompressor());
    return decompressor.get();
}

uint32_t Get16(const uint8_t* at) { return uint32_t{at[0]} | uint32_t{at[1]} << 8; }
uint32_t Get32(const uint8_t* at) { return Get16(at) | Get16(at + 2) << 16; }

} // namespace

CInflatedMember::EResult CInflatedMember::Read(const wxString& archivePath, const wxZipEntry& entry, uint64_t limit)
{
    Clear();
    const std::shared_ptr<const CArchiveFile> archive = CArchiveFile::Open(archivePath);
    if (!archive)
        return READ_FAILED;
    return Read(*archive, entry, limit);
}

CInflatedMember::EResult CInflatedMember::Locate(const CArchiveFile& file, const wxZipEntry& entry, uint64_t limit,
                                                 uint64_t& start)
{
    Clear();
    const int method = entry.GetMethod();
    const wxFileOffset offset = entry.GetOffset();
    const wxFileOffset stated = entry.GetSize();
    const wxFileOffset packed = entry.GetCompressedSize();
    if ((method != METHOD_STORED && method != METHOD_DEFLATED) || offset < 0 || stated < 0 || packed < 0 ||
        (entry.GetFlags() & FLAG_ENCRYPTED) != 0 || static_cast<uint64_t>(stated) > limit ||
        static_cast<uint64_t>(stated) > std::numeric_limits<size_t>::max() / 2)
        return NOT_HANDLED;
    // A size the directory leaves to a data descriptor is not known here.
    if (packed == 0 && stated > 0)
        return NOT_HANDLED;
    if (method == METHOD_STORED ? packed != stated
                                : static_cast<uint64_t>(stated) > static_cast<uint64_t>(packed) * MOST_EXPANSION + 1024)
        return DAMAGED;

    uint8_t local[LOCAL_HEADER];
    if (!file.ReadAt(static_cast<uint64_t>(offset), local, sizeof local))
        return READ_FAILED;
    // A header that is not where the entry says (an archive with bytes before
    // it, say) is the stream reader's to find.
    if (Get32(local) != LOCAL_SIGNATURE || Get16(local + 8) != static_cast<uint32_t>(method))
        return NOT_HANDLED;
    const wxFileOffset first = offset + static_cast<wxFileOffset>(LOCAL_HEADER + Get16(local + 26) + Get16(local + 28));
    const int64_t length = file.Length();
    if (length < 0 || first > length || packed > length - first)
        return DAMAGED;
    start = static_cast<uint64_t>(first);
    m_packed_size = static_cast<size_t>(packed);
    m_stored = method == METHOD_STORED;
    m_size = static_cast<size_t>(stated);
    m_crc = static_cast<uint32_t>(entry.GetCrc());
    return INFLATED;
}

CInflatedMember::EResult CInflatedMember::Read(const CArchiveFile& file, const wxZipEntry& entry, uint64_t limit)
{
    uint64_t start = 0;
    const EResult located = Locate(file, entry, limit, start);
    if (located != INFLATED)
        return located;
    if (file.Mapped() != nullptr)
        m_view = file.Mapped() + start; // inflated where the page cache holds it
    else
    {
        m_packed.reset(new (std::nothrow) uint8_t[m_packed_size + 1]);
        if (!m_packed)
            return OUT_OF_MEMORY;
        if (!file.ReadAt(start, m_packed.get(), m_packed_size))
        {
            Clear();
            return READ_FAILED;
        }
        m_view = m_packed.get();
    }
    return INFLATED;
}

CInflatedMember::EResult CInflatedMember::Stream(const CArchiveFile& file, const wxZipEntry& entry, uint64_t limit,
                                                 const CSink& take)
{
    uint64_t start = 0;
    const EResult located = Locate(file, entry, limit, start);
    if (located != INFLATED)
        return located;
    std::unique_ptr<uint8_t[]> in(new (std::nothrow) uint8_t[IN_PIECE]);
    std::unique_ptr<uint8_t[]> out(new (std::nothrow) uint8_t[OUT_PIECE]);
    if (!in || !out)
        return OUT_OF_MEMORY;
    uint64_t left = m_packed_size; // compressed bytes not read yet
    uint64_t at = start;
    uint64_t advised = start; // asked for up to here
    const uint64_t end = start + m_packed_size;
    const auto refill = [&](size_t& n) {
        // The kernel reads the next bytes while these are inflated: the workers
        // read different parts of one file, which its own read-ahead does not
        // follow.
        if (advised < end && advised < at + 2 * AHEAD)
        {
            const uint64_t ask = std::min<uint64_t>(end - advised, AHEAD);
            file.WillNeed(advised, ask);
            advised += ask;
        }
        n = static_cast<size_t>(std::min<uint64_t>(left, IN_PIECE));
        if (!file.ReadAt(at, in.get(), n))
            return false;
        at += n;
        left -= n;
        return true;
    };
    size_t total = 0;
    if (m_stored)
    {
        uint32_t crc = 0;
        while (left > 0)
        {
            size_t n = 0;
            if (!refill(n))
                return READ_FAILED;
            crc = Crc32(crc, in.get(), n);
            total += n;
            if (!take(in.get(), n))
                return DAMAGED;
        }
        return total == m_size && crc == m_crc ? INFLATED : DAMAGED;
    }
    std::unique_ptr<inflate_state> state(new (std::nothrow) inflate_state);
    if (!state)
        return OUT_OF_MEMORY;
    isal_inflate_init(state.get());
    state->crc_flag = ISAL_GZIP_NO_HDR; // the CRC-32 of the output, counted as it is made
    state->avail_in = 0;
    for (;;)
    {
        if (state->avail_in == 0 && left > 0)
        {
            size_t n = 0;
            if (!refill(n))
                return READ_FAILED;
            state->next_in = in.get();
            state->avail_in = static_cast<uint32_t>(n);
        }
        const bool more = left > 0 || state->avail_in > 0;
        state->next_out = out.get();
        state->avail_out = OUT_PIECE;
        const int inflated = isal_inflate(state.get());
        if (inflated < 0 || inflated == ISAL_NEED_DICT)
            return DAMAGED;
        const size_t n = OUT_PIECE - state->avail_out;
        total += n;
        if (total > m_size || (n > 0 && !take(out.get(), n)))
            return DAMAGED;
        if (state->block_state == ISAL_BLOCK_FINISH)
            break;
        // No input left and nothing more made: the data end before their last block.
        if (!more && n == 0)
            return DAMAGED;
    }
    return total == m_size && state->crc == m_crc ? INFLATED : DAMAGED;
}

CInflatedMember::EResult CInflatedMember::InflateInto(uint8_t* out)
{
    if (m_view == nullptr)
        return DAMAGED;
    if (m_stored)
    {
        std::memcpy(out, m_view, m_size);
        return INFLATED;
    }
    libdeflate_decompressor* decompressor = Decompressor();
    if (!decompressor)
        return OUT_OF_MEMORY;
    size_t actual = 0;
    const libdeflate_result result =
        libdeflate_deflate_decompress(decompressor, m_view, m_packed_size, out, m_size, &actual);
    return result == LIBDEFLATE_SUCCESS && actual == m_size ? INFLATED : DAMAGED;
}

void CInflatedMember::Clear()
{
    m_packed.reset();
    m_view = nullptr;
    m_packed_size = 0;
    m_stored = false;
    m_size = 0;
    m_crc = 0;
}
