#include "analysis/SmoothedDerivative.h"

#include <algorithm>

void SmoothedDerivative(SmoothedDerivativeState& state, const float* src, float* dst, float rate, int32_t c,
                        int32_t n, int32_t b)
{
    if (n < 6 || src == nullptr || dst == nullptr)
        return;
    float* x = state.m_inputs;
    float* S = state.m_sums;
    x[0] = x[1] = x[2] = src[0];
    S[0] = S[1] = S[2] = S[3] = 3.0f * src[0];
    auto shift = [&](float v) {
        x[0] = x[1];
        x[1] = x[2];
        x[2] = v;
        S[3] = S[2];
        S[2] = S[1];
        S[1] = S[0];
        S[0] = x[0] + x[1] + x[2];
    };
    const int64_t warmEnd = std::min<int64_t>(int64_t{c} + 2, n);
    for (int64_t j = 0; j < warmEnd; ++j)
        shift(src[j]);
    const float k = rate / 9.0f;
    const int64_t mainEnd = std::min<int64_t>(int64_t{n} - b, n);
    for (int64_t j = std::max<int64_t>(int64_t{c} + 2, 0); j < mainEnd; ++j)
    {
        shift(src[j]);
        const float d = (S[0] - S[3]) * k;
        if (j < 3)
            continue;
        dst[j - 3] = d;
        state.m_last_output = d;
        state.m_largest_output = std::max<double>(state.m_largest_output, d);
        state.m_smallest_output = std::min<double>(state.m_smallest_output, d);
    }
    // The ends, interleaved as they overlap in short runs. The end takes
    // dst[n - c] where the pass wrote it; where it did not (a start count of 3
    // or less, or an end count), the last value written: the place the pass
    // never reached would otherwise keep whatever the destination held, a 0 on
    // a block's last samples.
    const int64_t N = n;
    auto inside = [N](int64_t i) { return i >= 0 && i < N; };
    const int64_t firstWritten = std::max<int64_t>(int64_t{c} - 1, 0);
    const int64_t lastWritten = mainEnd - 4;
    const bool reachedEnd = lastWritten < firstWritten || N - c <= lastWritten;
    const int64_t endSource = reachedEnd ? N - c : lastWritten;
    for (int64_t i = 0; i < c; ++i)
    {
        if (inside(i) && inside(c))
            dst[i] = dst[c];
        if (inside(N - 1 - i) && inside(endSource))
            dst[N - 1 - i] = dst[endSource];
    }
    if (!reachedEnd && inside(lastWritten))
        for (int64_t i = lastWritten + 1; i < N - c; ++i)
            dst[i] = dst[lastWritten];
}

void SmoothedDerivative(SmoothedDerivativeState& state, const CAutoMarkQueue& src, CAutoMarkQueue& dst, float rate,
                        int32_t c, int32_t n, int32_t b)
{
    if (n < 0 || src.size() != static_cast<size_t>(n) || dst.size() != static_cast<size_t>(n))
        return;
    SmoothedDerivative(state, src.data(), dst.data(), rate, c, n, b);
}
