#pragma once
// The smoothed first derivative of the blood-pressure analysis: the sum of three
// successive samples less the sum of the three before them, times rate / 9 (units per
// second), placed at the last sample of the older sum. The analyses of averaged cycles
// and of metabolic segments take their slopes from it.
#include "analysis/AutoMarkCalculation.h"

#include <cstdint>

// Writes out[start .. start + n - 1] from in[start .. start + n - 1], the samples before
// the first taken as the first one; then the first `edge` and the last `edge` outputs
// (at least the last three, which have no sums of their own) repeat the nearest output
// computed from real sums. n is cut to what both queues hold from start; below 6
// nothing is written. state is seeded from in[start] and keeps the last and the
// largest output computed.
void SmoothedDerivative(SmoothedDerivativeState& state, const CAutoMarkQueue& in, CAutoMarkQueue& out, float rate,
                        int32_t edge, int32_t n, int32_t start);
