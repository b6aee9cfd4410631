#include "analysis/SmoothedDerivative.h"

#include <algorithm>

namespace
{
void Seed(SmoothedDerivativeState& state, float first)
{
    std::fill(std::begin(state.m_inputs), std::end(state.m_inputs), first);
    std::fill(std::begin(state.m_sums), std::end(state.m_sums), 3.0f * first);
    state.m_last_output = 0.0;
    state.m_largest_output = 0.0;
}

// Takes the next sample; returns the difference of the newest 3-sample sum and the one
// three samples older, times k.
float Step(SmoothedDerivativeState& state, float x, float k)
{
    state.m_inputs[0] = state.m_inputs[1];
    state.m_inputs[1] = state.m_inputs[2];
    state.m_inputs[2] = x;
    std::copy_backward(state.m_sums, state.m_sums + 3, state.m_sums + 4);
    state.m_sums[0] = state.m_inputs[0] + state.m_inputs[1] + x;
    return (state.m_sums[0] - state.m_sums[3]) * k;
}
} // namespace

void SmoothedDerivative(SmoothedDerivativeState& state, const CAutoMarkQueue& in, CAutoMarkQueue& out, float rate,
                        int32_t edge, int32_t n, int32_t start)
{
    if (start < 0)
        return;
    const int64_t s = start;
    const int64_t available = std::min<int64_t>(static_cast<int64_t>(in.size()), static_cast<int64_t>(out.size())) - s;
    const int64_t count = std::min<int64_t>(n, available);
    if (count < 6)
        return;
    const float k = rate / 9.0f;
    Seed(state, in[static_cast<size_t>(s)]);
    bool first = true;
    for (int64_t i = s; i < s + count; ++i)
    {
        const float slope = Step(state, in[static_cast<size_t>(i)], k);
        // The first three differences still lean on the seed sums before the start.
        if (i - 3 < s)
            continue;
        out[static_cast<size_t>(i - 3)] = slope;
        state.m_last_output = slope;
        if (first || slope > state.m_largest_output)
            state.m_largest_output = slope;
        first = false;
    }
    // Computed outputs: [s, last]. The edges repeat the nearest one of them, both values
    // taken before either edge is written (short runs let the two edges overlap).
    const int64_t last = s + count - 4;
    const int64_t head = std::clamp<int64_t>(edge, 0, count);
    const int64_t tailBegin = s + count - std::clamp<int64_t>(edge, 3, count);
    const float headValue = out[static_cast<size_t>(std::min(s + head, last))];
    const float tailValue = out[static_cast<size_t>(std::clamp(tailBegin - 1, s, last))];
    for (int64_t j = s; j < s + head; ++j)
        out[static_cast<size_t>(j)] = headValue;
    for (int64_t j = tailBegin; j < s + count; ++j)
        out[static_cast<size_t>(j)] = tailValue;
}
