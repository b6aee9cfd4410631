#pragma once
// Eight floats p[0], p[stride], ..., p[7 x stride] (a channel's values in interleaved
// frames) in one AVX vector, for the loops that take a run of them eight at a time.
// Eight loads put together beat the processor's gather here. Inlined into callers
// compiled for AVX or more.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <cstddef>
#include <immintrin.h>

__attribute__((target("avx"), always_inline)) inline __m256 LoadEightStrided(const float* p, size_t stride)
{
    if (stride == 1)
        return _mm256_loadu_ps(p);
    return _mm256_setr_ps(p[0], p[stride], p[2 * stride], p[3 * stride], p[4 * stride], p[5 * stride], p[6 * stride],
                          p[7 * stride]);
}
#endif
