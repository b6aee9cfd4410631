#include "foundation/SampleStore.h"

#include "foundation/HugePages.h"

#include <atomic>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <stdexcept>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace
{
constexpr size_t Bytes(size_t samples)
{
    return samples * sizeof(float);
}

// A fresh anonymous mapping of `bytes` (whole huge pages) that starts on a huge-page
// boundary, so that every huge page of it can be one.
float* MapAligned(size_t bytes)
{
    static_assert(CSampleStore::LARGE_BYTES == HUGE_PAGE_BYTES);
    return static_cast<float*>(MapHugePages(bytes));
}

// Mappings that stores gave back, kept for the next store that needs memory: their
// pages are in place already, so filling a new block, a new display or a new
// recording costs neither page faults nor the kernel's zeroing of fresh pages. The
// spares are bounded (SpareLimit); beyond that the oldest go back to the system.
class CSpareMappings
{
public:
    static CSpareMappings& Instance()
    {
        // Never destroyed: stores in static objects may give memory back at exit.
        static CSpareMappings* spares = new CSpareMappings;
        return *spares;
    }

    // A mapping of exactly `bytes` (whole huge pages) taken from the spares, or null.
    float* Take(size_t bytes)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        size_t best = m_spares.size();
        for (size_t i = 0; i < m_spares.size(); ++i)
            if (m_spares[i].bytes >= bytes && (best == m_spares.size() || m_spares[i].bytes < m_spares[best].bytes))
                best = i;
        if (best == m_spares.size())
            return nullptr;
        CSpare& spare = m_spares[best];
        float* start = spare.start;
        m_total -= bytes;
        if (spare.bytes == bytes)
            m_spares.erase(m_spares.begin() + static_cast<std::ptrdiff_t>(best));
        else
        {
            // The rest stays a spare; it starts on a huge-page boundary too.
            spare.start += bytes / sizeof(float);
            spare.bytes -= bytes;
        }
        return start;
    }

    // Keeps the mapping as a spare, making room by giving the oldest spares back.
    void Give(float* start, size_t bytes)
    {
        const size_t limit = SpareLimit();
        std::vector<CSpare> released;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            if (bytes <= limit)
            {
                while (m_total + bytes > limit)
                {
                    released.push_back(m_spares.front());
                    m_total -= m_spares.front().bytes;
                    m_spares.erase(m_spares.begin());
                }
                m_spares.push_back({start, bytes});
                m_total += bytes;
            }
            else
                released.push_back({start, bytes});
        }
        for (const CSpare& spare : released)
            munmap(spare.start, spare.bytes);
    }

private:
    struct CSpare
    {
        float* start;
        size_t bytes;
    };

    // An eighth of the machine's memory, at most 1 GiB: room for the samples of a
    // long block without holding much that nothing uses.
    static size_t SpareLimit()
    {
        static const size_t limit = [] {
            const long pages = sysconf(_SC_PHYS_PAGES);
            const long pageSize = sysconf(_SC_PAGESIZE);
            const size_t physical = pages > 0 && pageSize > 0 ? static_cast<size_t>(pages) * static_cast<size_t>(pageSize) : 0;
            return RoundUpTo(std::min<size_t>(physical / 8, size_t{1} << 30), CSampleStore::LARGE_BYTES);
        }();
        return limit;
    }

    std::mutex m_lock;
    std::vector<CSpare> m_spares; // oldest first
    size_t m_total = 0;
};

// Memory for a mapped store: a spare when one is large enough (its contents are
// whatever they were), else a fresh mapping (all zeros).
struct CMapping
{
    float* start;
    bool zeros;
};

CMapping Acquire(size_t bytes)
{
    if (float* spare = CSpareMappings::Instance().Take(bytes))
        return {spare, false};
    return {MapAligned(bytes), true};
}

// Grows a mapping from oldBytes to newBytes, keeping its pages (the kernel moves
// them; the samples are not copied). Returns the new mapping; `zeros` says whether
// the part beyond oldBytes reads as zeros.
CMapping GrowMapping(float* old, size_t oldBytes, size_t newBytes)
{
    // Growing into free addresses right after it stays in place.
    void* grown = mremap(old, oldBytes, newBytes, 0);
    if (grown != MAP_FAILED)
        return {static_cast<float*>(grown), true};
    // Otherwise the pages move over the start of other memory of the new size.
    const CMapping target = Acquire(newBytes);
    void* moved = mremap(old, oldBytes, oldBytes, MREMAP_MAYMOVE | MREMAP_FIXED, target.start);
    if (moved == MAP_FAILED)
    {
        CSpareMappings::Instance().Give(target.start, newBytes);
        throw std::bad_alloc();
    }
    AdviseHugePages(moved, oldBytes);
    return target;
}

// Where the samples of a new mapped store start in its mapping. Mappings are aligned
// to huge pages, so without it the samples of every store would share their address
// bits below 2 MiB, and a loop reading one store while writing another runs up to
// half again as long (the processor's caches and way prediction conflict on such
// addresses). Successive stores take successive offsets, 4 KiB and a cache line apart.
size_t NextSampleOffset()
{
    static std::atomic<unsigned> counter{0};
    return (counter.fetch_add(1, std::memory_order_relaxed) % 32) * (4096 + 64);
}

// The start of the mapping that holds a mapped store's samples, and its length.
float* MappingOf(float* data)
{
    return reinterpret_cast<float*>(reinterpret_cast<uintptr_t>(data) / CSampleStore::LARGE_BYTES *
                                    CSampleStore::LARGE_BYTES);
}

size_t OffsetOf(const float* data)
{
    return reinterpret_cast<uintptr_t>(data) % CSampleStore::LARGE_BYTES;
}
} // namespace

CSampleStore::CSampleStore(size_t n, float value)
{
    resize(n, value);
}

CSampleStore::CSampleStore(std::initializer_list<float> values)
{
    insert(end(), values.begin(), values.end());
}

CSampleStore::CSampleStore(const CSampleStore& other)
{
    if (other.m_size == 0)
        return;
    Reallocate(other.m_size);
    std::memcpy(m_data, other.m_data, Bytes(other.m_size));
    m_size = other.m_size;
}

CSampleStore::CSampleStore(CSampleStore&& other) noexcept
    : m_data(other.m_data), m_size(other.m_size), m_capacity(other.m_capacity), m_clean(other.m_clean)
{
    other.m_data = nullptr;
    other.m_size = other.m_capacity = other.m_clean = 0;
}

CSampleStore& CSampleStore::operator=(const CSampleStore& other)
{
    if (this == &other)
        return *this;
    if (other.m_size > m_capacity)
    {
        CSampleStore copy(other);
        swap(copy);
        return *this;
    }
    clear();
    if (other.m_size > 0)
        std::memcpy(m_data, other.m_data, Bytes(other.m_size));
    m_size = other.m_size;
    return *this;
}

CSampleStore& CSampleStore::operator=(CSampleStore&& other) noexcept
{
    if (this != &other)
    {
        Release();
        swap(other);
    }
    return *this;
}

CSampleStore& CSampleStore::operator=(std::initializer_list<float> values)
{
    assign(values.begin(), values.end());
    return *this;
}

CSampleStore::~CSampleStore()
{
    Release();
}

void CSampleStore::Release() noexcept
{
    if (IsMapped())
        CSpareMappings::Instance().Give(MappingOf(m_data), OffsetOf(m_data) + Bytes(m_capacity));
    else
        std::free(m_data);
    m_data = nullptr;
    m_size = m_capacity = m_clean = 0;
}

void CSampleStore::Reallocate(size_t wanted)
{
    if (wanted == 0)
    {
        Release();
        return;
    }
    const bool mapped = IsMapped();
    if (wanted < LARGE_SAMPLES)
    {
        float* fresh;
        if (mapped)
        {
            fresh = static_cast<float*>(std::malloc(Bytes(wanted)));
            if (!fresh)
                throw std::bad_alloc();
            if (m_size > 0)
                std::memcpy(fresh, m_data, Bytes(m_size));
            CSpareMappings::Instance().Give(MappingOf(m_data), OffsetOf(m_data) + Bytes(m_capacity));
        }
        else
        {
            fresh = static_cast<float*>(std::realloc(m_data, Bytes(wanted)));
            if (!fresh)
                throw std::bad_alloc();
        }
        m_data = fresh;
        m_capacity = wanted;
        // Heap memory holds whatever it held: none of it counts as zeros.
        m_clean = wanted;
        return;
    }

    const size_t offset = mapped ? OffsetOf(m_data) : NextSampleOffset();
    const size_t bytes = RoundUpTo(offset + Bytes(wanted), LARGE_BYTES);
    const size_t capacity = (bytes - offset) / sizeof(float);
    if (!mapped)
    {
        const CMapping fresh = Acquire(bytes);
        float* data = fresh.start + offset / sizeof(float);
        if (m_size > 0)
            std::memcpy(data, m_data, Bytes(m_size));
        std::free(m_data);
        m_data = data;
        m_clean = fresh.zeros ? m_size : capacity;
    }
    else if (capacity > m_capacity)
    {
        const CMapping grown = GrowMapping(MappingOf(m_data), offset + Bytes(m_capacity), bytes);
        m_data = grown.start + offset / sizeof(float);
        if (!grown.zeros)
            m_clean = capacity;
    }
    else if (capacity < m_capacity)
    {
        // Shrinking stays in place; the pages beyond go back to the system. Should
        // the system refuse, the store simply keeps its memory.
        if (mremap(MappingOf(m_data), offset + Bytes(m_capacity), bytes, 0) == MAP_FAILED)
            return;
        m_clean = std::min(m_clean, capacity);
    }
    m_capacity = capacity;
}

void CSampleStore::Grow(size_t needed)
{
    if (needed > max_size())
        throw std::length_error("sample store too large");
    // A mapping grows without copying, so it need not run far ahead of its samples.
    const size_t grown = IsMapped() ? m_capacity + m_capacity / 2 : m_capacity * 2;
    const size_t wanted = std::max({needed, grown, FIRST_CAPACITY});
    try
    {
        Reallocate(wanted);
    }
    catch (const std::bad_alloc&)
    {
        // Near the memory's limit the geometric step may be refused where the need is not.
        if (needed >= wanted)
            throw;
        Reallocate(needed);
    }
}

void CSampleStore::reserve(size_t n)
{
    if (n > max_size())
        throw std::length_error("sample store too large");
    if (n > m_capacity)
        Reallocate(n);
}
void CSampleStore::resize(size_t n, float value)
{
    if (n <= m_size)
    {
        SetSmallerSize(n);
        return;
    }
    if (n > m_capacity)
        Grow(n);
    size_t written = n;
    // Memory the kernel still holds as zeros already reads as +0.0f.
    if (std::bit_cast<uint32_t>(value) == 0)
        written = std::min(n, std::max(m_clean, m_size));
    if (written > m_size)
        std::fill(m_data + m_size, m_data + written, value);
    m_size = n;
}

void CSampleStore::ResizeForOverwrite(size_t n)
{
    if (n <= m_size)
    {
        SetSmallerSize(n);
        return;
    }
    if (n > m_capacity)
        Grow(n);
    m_size = n;
}

void CSampleStore::assign(size_t n, float value)
{
    clear();
    resize(n, value);
}

float* CSampleStore::OpenGap(size_t at, size_t n)
{
    if (n == 0)
        return m_data + at;
    if (n > max_size() - m_size)
        throw std::length_error("sample store too large");
    if (m_size + n > m_capacity)
        Grow(m_size + n);
    float* gap = m_data + at;
    if (at < m_size)
        std::memmove(gap + n, gap, Bytes(m_size - at));
    m_size += n;
    return gap;
}

CSampleStore::iterator CSampleStore::insert(const_iterator pos, size_t n, float value)
{
    float* gap = OpenGap(static_cast<size_t>(pos - m_data), n);
    std::fill_n(gap, n, value);
    return gap;
}

CSampleStore::iterator CSampleStore::erase(const_iterator first, const_iterator last) noexcept
{
    const auto from = static_cast<size_t>(first - m_data);
    const auto to = static_cast<size_t>(last - m_data);
    if (to > from)
    {
        if (to < m_size)
            std::memmove(m_data + from, m_data + to, Bytes(m_size - to));
        SetSmallerSize(m_size - (to - from));
    }
    return m_data + from;
}

void CSampleStore::shrink_to_fit()
{
    if (m_size < m_capacity)
        Reallocate(m_size);
}

void CSampleStore::swap(CSampleStore& other) noexcept
{
    std::swap(m_data, other.m_data);
    std::swap(m_size, other.m_size);
    std::swap(m_capacity, other.m_capacity);
    std::swap(m_clean, other.m_clean);
}
