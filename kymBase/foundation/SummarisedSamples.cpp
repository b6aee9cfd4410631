#include "foundation/SummarisedSamples.h"

#include "foundation/VectorLanes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

namespace
{
constexpr float INF = std::numeric_limits<float>::infinity();
// Appended samples are summarised in steps that stay in the processor's cache, so
// that a long append reads its samples from memory once.
constexpr size_t STEP = 16384;
// Appends of at least this many samples are written past the cache (see
// AppendStreamed); smaller ones are read again soon, from the cache.
constexpr size_t STREAMED_SAMPLES = size_t{1} << 18;

using CRange = CSummarisedSamples::CBlock;

// The extremes of count samples (at least one), those without a value left out
// (hi < lo when none has one). A comparison with a sample without a value is false,
// so it keeps the extreme; and since a sample read twice changes no extreme, the
// last group of four is read overlapping the one before it.
CRange RangeOf(const float* p, size_t count)
{
    if (count < 4)
    {
        float hi = -INF, lo = INF;
        for (size_t j = 0; j < count; ++j)
        {
            hi = p[j] > hi ? p[j] : hi;
            lo = p[j] < lo ? p[j] : lo;
        }
        return {hi, lo};
    }
    LaneF4 h0 = LaneF4{} - INF, h1 = h0, l0 = LaneF4{} + INF, l1 = l0;
    size_t j = 0;
    for (; j + 8 <= count; j += 8)
    {
        LaneF4 a, b;
        std::memcpy(&a, p + j, sizeof a);
        std::memcpy(&b, p + j + 4, sizeof b);
        h0 = a > h0 ? a : h0;
        l0 = a < l0 ? a : l0;
        h1 = b > h1 ? b : h1;
        l1 = b < l1 ? b : l1;
    }
    if (j + 4 <= count)
    {
        LaneF4 a;
        std::memcpy(&a, p + j, sizeof a);
        h0 = a > h0 ? a : h0;
        l0 = a < l0 ? a : l0;
        j += 4;
    }
    if (j < count)
    {
        LaneF4 a;
        std::memcpy(&a, p + count - 4, sizeof a);
        h1 = a > h1 ? a : h1;
        l1 = a < l1 ? a : l1;
    }
    h0 = h1 > h0 ? h1 : h0;
    l0 = l1 < l0 ? l1 : l0;
    return {std::max(std::max(h0[0], h0[1]), std::max(h0[2], h0[3])),
            std::min(std::min(l0[0], l0[1]), std::min(l0[2], l0[3]))};
}

// Whether the first sample equal to lo comes before the first equal to hi.
bool LowComesFirst(const float* p, size_t count, float hi, float lo)
{
    size_t k = 0;
#if defined(__SSE2__)
    const __m128 highest = _mm_set1_ps(hi), lowest = _mm_set1_ps(lo);
    for (; k + 4 <= count; k += 4)
    {
        const __m128 v = _mm_loadu_ps(p + k);
        const int high = _mm_movemask_ps(_mm_cmpeq_ps(v, highest));
        const int low = _mm_movemask_ps(_mm_cmpeq_ps(v, lowest));
        if (high | low)
            return low != 0 && (high == 0 || (low & -low) < (high & -high));
    }
#endif
    for (; k < count; ++k)
    {
        if (p[k] == hi)
            return false;
        if (p[k] == lo)
            return true;
    }
    return false;
}

}   // namespace

void CSummarisedSamples::reserve(size_t n)
{
    m_samples.reserve(n);
    m_blocks.reserve(n / BLOCK);
}

void CSummarisedSamples::clear() noexcept
{
    m_samples.clear();
    m_blocks.clear();
}

void CSummarisedSamples::resize(size_t n, float value)
{
    if (n > m_samples.size())
    {
        Append(n - m_samples.size(), value);
        return;
    }
    m_samples.resize(n);
    m_blocks.resize(n / BLOCK);
}

// Appends leave the growth to the store and the blocks' vector, which grow by
// steps: a reserve of exactly what each append needs would copy everything again
// at every append of a display filled block by block.
void CSummarisedSamples::Append(size_t n, float value)
{
    while (n > 0)
    {
        const size_t step = std::min(n, STEP);
        m_samples.insert(m_samples.end(), step, value);
        SummariseNewBlocks();
        n -= step;
    }
}

void CSummarisedSamples::Append(const float* first, const float* last)
{
    // Samples of this very store would move as it grows.
    const std::less<const float*> before;
    if (first != last && !before(first, m_samples.data()) && before(first, m_samples.data() + m_samples.size()))
    {
        const CSampleStore copy(first, last);
        Append(copy.begin(), copy.end());
        return;
    }
    const size_t n = static_cast<size_t>(last - first);
#if defined(__SSE2__)
    if (n >= STREAMED_SAMPLES)
    {
        AppendStreamed(first, n);
        return;
    }
#endif
    while (first != last)
    {
        const float* end = first + std::min(static_cast<size_t>(last - first), STEP);
        m_samples.insert(m_samples.end(), first, end);
        SummariseNewBlocks();
        first = end;
    }
}

#if defined(__SSE2__)
void CSummarisedSamples::AppendStreamed(const float* first, size_t n)
{
    const size_t at = m_samples.size();
    m_samples.ResizeForOverwrite(at + n);
    float* out = m_samples.data() + at;
    // Blocks start 256 bytes apart from the store's start, so they are as aligned
    // as its start, which the stores below need.
    if (reinterpret_cast<uintptr_t>(m_samples.data()) % 16 != 0)
    {
        std::memcpy(out, first, n * sizeof(float));
        SummariseNewBlocks();
        return;
    }
    // Up to the next block's start as usual, so the blocks written below start on
    // block borders (16-byte aligned in memory, as the store's start is).
    const size_t lead = std::min(n, (BLOCK - at % BLOCK) % BLOCK);
    std::memcpy(out, first, lead * sizeof(float));
    size_t j = lead;
    if (at % BLOCK != 0 && (at + lead) % BLOCK == 0)
    {
        m_blocks.push_back(RangeOf(m_samples.data() + (at + lead - BLOCK), BLOCK));
    }
    // Each whole block read once: its extremes while it passes through the
    // registers, and stores that go straight to memory, so that the copy does not
    // read its destination first (as a large plain copy does not).
    for (; j + BLOCK <= n; j += BLOCK)
    {
        __m128 hi = _mm_set1_ps(-INF), lo = _mm_set1_ps(INF);
        for (size_t k = 0; k < BLOCK; k += 4)
        {
            const __m128 v = _mm_loadu_ps(first + j + k);
            // max(v, m) keeps m when v has no value.
            hi = _mm_max_ps(v, hi);
            lo = _mm_min_ps(v, lo);
            _mm_stream_ps(out + j + k, v);
        }
        hi = _mm_max_ps(hi, _mm_movehl_ps(hi, hi));
        lo = _mm_min_ps(lo, _mm_movehl_ps(lo, lo));
        hi = _mm_max_ss(hi, _mm_shuffle_ps(hi, hi, 1));
        lo = _mm_min_ss(lo, _mm_shuffle_ps(lo, lo, 1));
        m_blocks.push_back({_mm_cvtss_f32(hi), _mm_cvtss_f32(lo)});
    }
    _mm_sfence();
    std::memcpy(out + j, first + j, (n - j) * sizeof(float));
}
#endif

void CSummarisedSamples::Swap(CSampleStore& other)
{
    m_samples.swap(other);
    m_blocks.clear();
    m_blocks.reserve(m_samples.size() / BLOCK);
    SummariseNewBlocks();
}

void CSummarisedSamples::SummariseNewBlocks()
{
    const float* p = m_samples.data();
    for (size_t k = m_blocks.size(); (k + 1) * BLOCK <= m_samples.size(); ++k)
        m_blocks.push_back(RangeOf(p + k * BLOCK, BLOCK));
}

CSummarisedSamples::CExtremes CSummarisedSamples::Extremes(size_t from, size_t to) const
{
    const float* p = m_samples.data();
    const float opening = p[from];
    // Nothing beats a first sample without a value.
    if (std::isnan(opening))
        return {opening, opening, false};
    // The whole blocks inside the span, and the samples before and after them.
    const size_t a = (from + BLOCK - 1) / BLOCK;
    const size_t b = to / BLOCK;
    if (b < a + 2)
    {
        // The first sample has a value, so the extremes of those with one follow the rule.
        const CRange r = RangeOf(p + from, to - from);
        return {r.hi, r.lo, r.hi > r.lo && LowComesFirst(p + from, to - from, r.hi, r.lo)};
    }
    // Piece by piece in order: a later piece wins only beyond the extreme so far, so
    // each extreme stays in the first piece that holds it. The first piece holds the
    // opening sample, so its extremes have values. Which extreme came first is
    // looked for in the samples only when both lie in one piece.
    const size_t head = a * BLOCK - from;
    CRange r = head > 0 ? RangeOf(p + from, head) : m_blocks[a];
    // Each extreme's piece, by the sample it starts at.
    size_t hiAt = from, loAt = from;
    auto take = [&](const CRange& e, size_t at) {
        if (e.hi > r.hi)
        {
            r.hi = e.hi;
            hiAt = at;
        }
        if (e.lo < r.lo)
        {
            r.lo = e.lo;
            loAt = at;
        }
    };
    for (size_t k = head > 0 ? a : a + 1; k < b; ++k)
        take(m_blocks[k], k * BLOCK);
    if (b * BLOCK < to)
        take(RangeOf(p + b * BLOCK, to - b * BLOCK), b * BLOCK);
    if (!(r.hi > r.lo))
        return {r.hi, r.lo, false};
    if (hiAt != loAt)
        return {r.hi, r.lo, loAt < hiAt};
    // Both first appear in that piece, so the search from its start ends inside it.
    return {r.hi, r.lo, LowComesFirst(p + hiAt, to - hiAt, r.hi, r.lo)};
}
