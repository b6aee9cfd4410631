#include "platform/SimulatedHeart.h"

#include <cmath>

namespace
{
constexpr double HEART_TWO_PI = 6.28318530717958647692;
}

CSimulatedHeart::CSimulatedHeart(const SimulatedHeartRhythm& rhythm) : m_rhythm(rhythm)
{
}

double CSimulatedHeart::RateAt(double t) const
{
    const SimulatedHeartRhythm& r = m_rhythm;
    // Slowest at the end of expiration, fastest at the end of inspiration.
    return r.mean_rate + r.slow_swing * std::sin(HEART_TWO_PI * t / r.slow_period) -
           r.breath_swing * std::cos(HEART_TWO_PI * t / BreathPeriod());
}

double CSimulatedHeart::BeatsAt(double t) const
{
    const SimulatedHeartRhythm& r = m_rhythm;
    const double slow = r.slow_swing * r.slow_period / HEART_TWO_PI * (1.0 - std::cos(HEART_TWO_PI * t / r.slow_period));
    const double breath = r.breath_swing * BreathPeriod() / HEART_TWO_PI * std::sin(HEART_TWO_PI * t / BreathPeriod());
    return (r.mean_rate * t + slow - breath) / 60.0;
}

double CSimulatedHeart::BeatTime(long long k) const
{
    // The count rises steadily (the rate never comes near 0), so Newton's
    // steps from the mean rate's guess close in within a few rounds.
    double t = 60.0 * static_cast<double>(k) / m_rhythm.mean_rate;
    for (int round = 0; round < 50; ++round)
    {
        const double step = (BeatsAt(t) - static_cast<double>(k)) * 60.0 / RateAt(t);
        t -= step;
        if (std::fabs(step) < 1e-12)
            break;
    }
    return t;
}

double CSimulatedHeart::BreathAt(double t) const
{
    return 0.5 * (1.0 - std::cos(HEART_TWO_PI * t / BreathPeriod()));
}
