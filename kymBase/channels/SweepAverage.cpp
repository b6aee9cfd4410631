/*
 * Averages sweeps point by point by keeping one running double sum per sweep position, together
 * with a record of where each sweep begins and stops counting. Add clips a sweep to the part that
 * is both stored and within the length, adds it with the widest vector routine the processor
 * supports, and marks its two ends. Finish turns those marks into a sweep count per point and
 * divides. It leaves the sums untouched, so more sweeps may be added afterwards and the means
 * taken again.
 */
#include "channels/SweepAverage.h"

#include "foundation/CpuFeatures.h"

#include <algorithm>
#include <cstring>

namespace
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
typedef float AverageF4 __attribute__((vector_size(16)));
typedef double AverageD4 __attribute__((vector_size(32)));
typedef float AverageF8 __attribute__((vector_size(32)));
typedef double AverageD8 __attribute__((vector_size(64)));

// sums[i] += samples[i], W at a time: each sum on its own, so the sums are the same.
template <class F, class D>
inline __attribute__((always_inline)) void AddSamples(double* sums, const float* samples, int64_t n)
{
    // F and D must have the same number of lanes, because the float vector is converted lane by
    // lane into the double one.
    constexpr int64_t W = static_cast<int64_t>(sizeof(F) / sizeof(float));
    int64_t i = 0;
    for (; i + W <= n; i += W)
    {
        F v;
        D s;
        // Copying through memcpy allows any start address; a sweep can begin at any sample, so
        // vector alignment can't be assumed.
        std::memcpy(&v, samples + i, sizeof v);
        std::memcpy(&s, sums + i, sizeof s);
        s += __builtin_convertvector(v, D);
        std::memcpy(sums + i, &s, sizeof s);
    }
    // The last n % W points, which do not fill a vector, are added singly.
    for (; i < n; ++i)
        sums[i] += samples[i];
}

void AddSamplesPortable(double* sums, const float* samples, int64_t n)
{
    AddSamples<AverageF4, AverageD4>(sums, samples, n);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
__attribute__((target("avx2,fma"))) void AddSamplesAvx2(double* sums, const float* samples, int64_t n)
{
    AddSamples<AverageF4, AverageD4>(sums, samples, n);
}

__attribute__((target("avx512f,avx512dq,avx512vl,avx2,fma"))) void AddSamplesAvx512(double* sums,
                                                                                   const float* samples,
                                                                                   int64_t n)
{
    AddSamples<AverageF8, AverageD8>(sums, samples, n);
}
#endif
#pragma GCC diagnostic pop
} // namespace

// The vectors are sized from m_length, so it has to stay declared before them. The extra element
// of m_reach takes the end mark of a sweep that fills the whole length.
CSweepAverage::CSweepAverage(int32_t length)
    : m_length(std::max(length, 0)), m_sums(static_cast<size_t>(m_length), 0.0),
      m_reach(static_cast<size_t>(m_length) + 1, 0)
{
}

void CSweepAverage::Add(const CSampleStore& buffer, int64_t base, int64_t end)
{
    const int64_t stored = static_cast<int64_t>(buffer.size());
    // A base of -3 means the first three points lie before the buffer, so adding starts at point
    // 3.
    const int64_t from = std::max<int64_t>(0, -base);
    const int64_t to = std::min({static_cast<int64_t>(m_length), end - base, stored - base});
    if (from >= to)
        return;
    // Point `from` of the sweep onwards (the sweep may begin before the buffer).
    const float* samples = buffer.data() + (base + from);
    double* sums = m_sums.data() + from;
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    // The check is made at run time because these instructions would stop the program on a
    // processor that lacks them.
    if (vgf::HasAvx2Fma())
        (vgf::HasAvx512() ? &AddSamplesAvx512 : &AddSamplesAvx2)(sums, samples, to - from);
    else
#endif
        AddSamplesPortable(sums, samples, to - from);
    // Marking only the two ends keeps the count cheap: with length 5, sweeps over points 0 to 2
    // and 0 to 4 leave marks 2, 0, 0, -1, 0, -1.
    ++m_reach[static_cast<size_t>(from)];
    --m_reach[static_cast<size_t>(to)];
}

void CSweepAverage::Finish(CSampleStore& average) const
{
    average.assign(static_cast<size_t>(m_length), 0.0f);
    int32_t count = 0;
    for (size_t i = 0; i < static_cast<size_t>(m_length); ++i)
    {
        // The running total of the marks is the number of sweeps covering point i; the marks above
        // give counts 2, 2, 2, 1, 1.
        count += m_reach[i];
        if (count > 0)
            average[i] = static_cast<float>(m_sums[i] / count);
    }
}
