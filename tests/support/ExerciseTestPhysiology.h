#pragma once
// The simulated subject's exercise test as its description states it, worked
// by hand for the tests that check what the simulators breathe: after 180 s of
// rest a ramp from 0 to 300 W over 720 s; VO2 = 0.30 + 0.0105 W L/min; RER from
// 0.80 at rest to 0.93 at the threshold (2.2 L/min), above it 1.55 L of CO2
// more per L of O2.
namespace exercise_test
{
inline double Watts(double protocolSeconds)
{
    const double p = protocolSeconds - 180.0;
    return p <= 0.0 || p > 720.0 ? 0.0 : 300.0 * p / 720.0;
}
inline double Vo2(double protocolSeconds) { return 0.30 + 0.0105 * Watts(protocolSeconds); }
inline double Vco2(double protocolSeconds)
{
    const double vo2 = Vo2(protocolSeconds);
    if (vo2 <= 2.2)
        return vo2 * (0.80 + 0.13 * (vo2 - 0.30) / 1.9);
    return 2.2 * 0.93 + 1.55 * (vo2 - 2.2);
}
constexpr double THRESHOLD_VO2 = 2.2;
} // namespace exercise_test
