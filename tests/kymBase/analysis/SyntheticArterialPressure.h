#pragma once
// An arterial pressure made beat by beat from a formula, whose feet are known by
// construction: each beat a half-cosine upstroke from the foot (90 ms; 70 ms for a
// small pulse), a half-cosine fall to a dicrotic dip that ends the ejection (413 - 1.7
// HR ms after the foot, at least 120 ms) and lies `dip_above_foot` above the foot, a
// half-cosine dicrotic wave of `dicrotic_rise` over 50 ms, and an exponential fall
// (constant 1/1.5 of what is left of the cycle) that meets the next foot. The rate
// drifts between `rate_low` and `rate_high` over 40 s; every `small_every`-th beat is
// followed at 70 % of its cycle by a premature small pulse rising only
// `small_rises[k]`, and then by a pause of 1.25 cycles. With a `late_rise`, a full
// beat's upstroke dips 4 mmHg and back over 30 ms at its top (a shoulder) and then rises
// that much more over 40 ms to a late systolic peak, which the fall to the dip starts
// from and takes at least 250 ms. Gaussian
// noise and a 0.25 Hz wander may be laid over it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace synthetic_arterial
{
struct CShape
{
    double rate = 125.0;
    double seconds = 120.0;
    double foot = 80.0, peak = 120.0;
    std::vector<double> small_rises = {12.0, 15.0};
    int small_every = 9; // 0: none
    double dip_above_foot = 1.5;
    double dicrotic_rise = 12.0;
    double late_rise = 0.0; // mmHg above the shoulder; 0: none
    double noise = 0.0, wander = 0.0; // mmHg
    double rate_low = 110.0, rate_high = 150.0;
    unsigned seed = 1;
};

struct CWave
{
    std::vector<float> pressure;
    std::vector<double> feet; // seconds
    std::vector<bool> small;  // beat k is a premature small pulse
};

inline CWave Make(const CShape& s)
{
    CWave w;
    std::mt19937 random(s.seed);
    std::uniform_real_distribution<double> jitter(-0.3, 0.3);
    double t = 0.3;
    int beat = 0;
    while (t < s.seconds - 0.2)
    {
        w.feet.push_back(t);
        w.small.push_back(false);
        const double hr = s.rate_low + (s.rate_high - s.rate_low) *
                                           (0.5 + 0.5 * std::sin(2.0 * M_PI * t / 40.0 + jitter(random)));
        const double cycle = 60.0 / hr;
        ++beat;
        if (s.small_every > 0 && beat % s.small_every == 0)
        {
            w.feet.push_back(t + 0.7 * cycle);
            w.small.push_back(true);
            t += 0.7 * cycle + 1.25 * cycle;
        }
        else
            t += cycle;
    }
    const auto n = static_cast<size_t>(s.seconds * s.rate);
    std::vector<double> x(n, s.foot);
    size_t smallCount = 0;
    for (size_t j = 0; j + 1 < w.feet.size(); ++j)
    {
        const double a = w.feet[j], b = w.feet[j + 1], cycle = b - a;
        const bool small = w.small[j];
        const double rise = small ? s.small_rises[smallCount++ % s.small_rises.size()] : s.peak - s.foot;
        const double up = small ? 0.07 : 0.09;
        const double late = small ? 0.0 : s.late_rise;
        const double hold = late > 0.0 ? 0.03 : 0.0, lateUp = late > 0.0 ? 0.04 : 0.0;
        const double ejection =
            small ? 0.12 : std::max({0.413 - 0.0017 * 60.0 / cycle, 0.12, late > 0.0 ? up + hold + lateUp + 0.25 : 0.0});
        const double dip = s.foot + s.dip_above_foot;
        const double waveTop = dip + (small ? 0.3 * rise : s.dicrotic_rise);
        const double wave = 0.05, top = s.foot + rise, tau = 1.5;
        for (auto i = static_cast<size_t>(std::ceil(a * s.rate)); i < n && i / s.rate < b; ++i)
        {
            const double q = i / s.rate - a;
            double v;
            const double falls = up + hold + lateUp; // where the fall from the (late) peak starts
            if (q < up)
                v = s.foot + rise * (1.0 - std::cos(M_PI * q / up)) / 2.0;
            else if (q < up + hold)
                v = top - 4.0 * std::sin(M_PI * (q - up) / hold);
            else if (q < falls)
                v = top + late * (1.0 - std::cos(M_PI * (q - up - hold) / lateUp)) / 2.0;
            else if (q < ejection)
                v = dip + (top + late - dip) * (1.0 + std::cos(M_PI * (q - falls) / (ejection - falls))) / 2.0;
            else if (q < ejection + wave)
                v = dip + (waveTop - dip) * (1.0 - std::cos(M_PI * (q - ejection) / wave)) / 2.0;
            else
            {
                const double u = (q - ejection - wave) / (cycle - ejection - wave);
                v = s.foot + (waveTop - s.foot) * (std::exp(-tau * u) - std::exp(-tau)) / (1.0 - std::exp(-tau));
            }
            x[i] = v;
        }
    }
    std::normal_distribution<double> noise(0.0, 1.0);
    w.pressure.resize(n);
    for (size_t i = 0; i < n; ++i)
    {
        double v = x[i] + s.wander * std::sin(2.0 * M_PI * 0.25 * i / s.rate);
        if (s.noise > 0.0)
            v += s.noise * noise(random);
        w.pressure[i] = static_cast<float>(v);
    }
    return w;
}

// A pressure of `bpm` exactly, without small pulses: feet from 0.3 s, 60 / bpm apart.
inline CShape Regular(double rate, double seconds, double bpm)
{
    CShape s;
    s.rate = rate;
    s.seconds = seconds;
    s.rate_low = s.rate_high = bpm;
    s.small_every = 0;
    return s;
}

// The feet of a pressure counted by hand's rule: the lowest sample in the 0.4 s before
// each rise through `level`.
inline std::vector<int> FeetBeforeRises(const std::vector<float>& p, int rate, float level)
{
    std::vector<int> feet;
    for (size_t i = 1; i < p.size(); ++i)
        if (p[i - 1] < level && p[i] >= level)
        {
            size_t t = i;
            for (size_t k = i > static_cast<size_t>(2 * rate / 5) ? i - 2 * rate / 5 : 0; k < i; ++k)
                if (p[k] < p[t])
                    t = k;
            feet.push_back(static_cast<int>(t));
        }
    return feet;
}

// The smoothed derivative as the pressure analyses define it: sample k the difference of
// the means of samples k+1..k+3 and k-2..k over three sample steps, in units per
// second; the first three and last three samples repeat their neighbours' value.
inline std::vector<float> Slope(const std::vector<float>& x, double rate)
{
    const size_t n = x.size();
    std::vector<float> d(n, 0.0f);
    if (n < 6)
        return d;
    for (size_t k = 2; k + 3 < n; ++k)
        d[k] = static_cast<float>(((double{x[k + 1]} + x[k + 2] + x[k + 3]) - (double{x[k - 2]} + x[k - 1] + x[k])) *
                                  rate / 9.0);
    return d;
}
} // namespace synthetic_arterial
