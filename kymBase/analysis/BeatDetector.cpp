#include "analysis/BeatDetector.h"

#include <cmath>

double UpdateBeatDetector(CBeatDetector& s, double x)
{
    const float step = static_cast<float>(std::fabs(x - static_cast<double>(s.m_x_prev)));
    // An isolated jump beyond everything seen so far is an artefact: skip it and keep
    // comparing with the last accepted sample. Only an isolated one: on a quiet
    // baseline the limit is tiny, and skipping every sample that stays away from the
    // last accepted one would skip each QRS whole and find no beat at all. A limit
    // of 0 (a flat stretch: no step seen yet, or four equal samples) would skip every
    // later sample, so it stops nothing.
    if (s.m_accepted > 0 && s.m_jump_limit > 0.0f && step > s.m_jump_limit && s.m_skipped == 0)
    {
        ++s.m_skipped;
        return static_cast<double>(s.m_y1);
    }
    s.m_skipped = 0;
    ++s.m_accepted;

    double product = 0.0;
    if (!std::isnan(s.m_d3) && !std::isnan(s.m_d2))
        product = static_cast<double>(s.m_d3 * 10000.0f * s.m_d2 * s.m_d1 * s.m_d0);
    if (s.m_accepted > 2)
        product += static_cast<double>(static_cast<float>(s.m_y1 * 0.5f + s.m_y2 * 0.25f));

    // After 100 samples the limit follows the latest four steps instead of growing.
    float limit = s.m_jump_limit;
    if (s.m_accepted > 100)
        limit -= s.m_d0;

    s.m_d0 = s.m_d1;
    s.m_d1 = s.m_d2;
    s.m_d2 = s.m_d3;
    s.m_d3 = std::fabs(static_cast<float>(x) - s.m_x_prev);
    s.m_x_prev = static_cast<float>(x);
    s.m_jump_limit = limit + s.m_d3;

    s.m_y1 = static_cast<float>(product);
    s.m_y2 = s.m_y1;
    return product;
}
