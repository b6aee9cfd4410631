#pragma once
// Samples with, beside them, the extremes of every whole block of BLOCK samples,
// made as the samples are appended. The extremes of a long span then read two
// values per block in place of its samples: a chart's pixel columns over millions
// of samples read a small part of them at each redraw.
// Only appending, shrinking and exchanging the samples are offered, so the blocks
// always describe the samples they stand for.
#include "foundation/SampleStore.h"

#include <cstddef>
#include <vector>

class CSummarisedSamples
{
public:
    static constexpr size_t BLOCK = 64;

    // Extremes by the rule of a chart's pixel column: the first sample sets both, a
    // later one wins only beyond the extreme so far (so a sample without a value
    // never wins unless it opens the span, and an extreme keeps its first place),
    // and lowFirst says whether the lowest came before the highest.
    struct CExtremes
    {
        float hi, lo;
        bool lowFirst;
    };

    const CSampleStore& Samples() const noexcept { return m_samples; }
    size_t size() const noexcept { return m_samples.size(); }
    bool empty() const noexcept { return m_samples.empty(); }
    float operator[](size_t i) const noexcept { return m_samples[i]; }
    float back() const noexcept { return m_samples.back(); }

    void push_back(float value)
    {
        m_samples.push_back(value);
        if (m_samples.size() % BLOCK == 0) [[unlikely]]
            SummariseNewBlocks();
    }
    void reserve(size_t n);
    // Keeps the memory, as the store does.
    void clear() noexcept;
    void resize(size_t n, float value);
    void Append(size_t n, float value);
    void Append(const float* first, const float* last);
    // Exchanges the samples with `other`; those now here are summarised anew.
    void Swap(CSampleStore& other);

    // The extremes of samples [from, to), from < to <= size().
    CExtremes Extremes(size_t from, size_t to) const;
    // Asks the processor to fetch what Extremes reads of the samples around `at`
    // (the block that holds it), for a caller that walks spans in order: a span
    // reads from memory only its ends, far apart, which the processor does not
    // foresee on its own.
    void Prefetch(size_t at) const noexcept
    {
        if (at >= m_samples.size())
            return;
        const float* block = m_samples.data() + at / BLOCK * BLOCK;
        for (size_t k = 0; k < BLOCK; k += 16)
        {
#if defined(__x86_64__) && defined(__GNUC__)
            // GCC takes a function holding only __builtin_prefetch for one without
            // effects and drops the calls to it.
            asm volatile("prefetcht0 %0" : : "m"(block[k]));
#else
            __builtin_prefetch(block + k);
#endif
        }
    }

    // A block's highest and lowest samples with a value (hi < lo when none has one);
    // which came first is looked for in the samples only when a span needs it.
    // Block k holds samples [k BLOCK, (k + 1) BLOCK); the list is for the tests.
    struct CBlock
    {
        float hi, lo;
    };
    const std::vector<CBlock>& Blocks() const noexcept { return m_blocks; }

private:
    void SummariseNewBlocks();
    // A long append in one pass over the samples (the appended blocks are whole
    // from a block border on).
    void AppendStreamed(const float* first, size_t n);

    CSampleStore m_samples;
    std::vector<CBlock> m_blocks;
};
