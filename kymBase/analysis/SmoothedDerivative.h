#pragma once
// The program's smoothed first derivative: the sum of three successive samples less
// the sum of the three before them, times rate / 9 (units per second), written three
// samples behind the newest one. Every analysis that takes a slope (blood pressure and
// its higher derivatives, averaged cycles, segments, the recomputed derivative
// channel) uses this one routine, so their results agree to the last bit.
#include "analysis/AutoMarkCalculation.h"

#include <cstdint>

// Over src[0 .. n-1] into dst[0 .. n-1] (single-precision arithmetic):
//  - the sums start as 3 * src[0]; samples 0 .. c+1 only fill them;
//  - for j = c+2 .. n-b-1: dst[j-3] = (sum(j-2..j) - sum(j-5..j-3)) * rate / 9;
//  - then for i = 0 .. c-1: dst[i] = dst[c], dst[n-1-i] = dst[n-c].
// So the first c outputs repeat dst[c] and the last ones dst[n-c]; entries not
// written keep what dst held. Indices outside [0, n) are neither read nor written
// (with c < 1 the first differences would land before dst[0]). n below 6: nothing.
// state.m_last_output is the last difference written; m_largest_output and
// m_smallest_output are widened by every difference written.
void SmoothedDerivative(SmoothedDerivativeState& state, const float* src, float* dst, float rate, int32_t c,
                        int32_t n, int32_t b);
// The queue form: both queues must hold exactly n samples, else nothing is touched.
void SmoothedDerivative(SmoothedDerivativeState& state, const CAutoMarkQueue& src, CAutoMarkQueue& dst, float rate,
                        int32_t c, int32_t n, int32_t b);
