#pragma once
// Synthetic ECG leads for the beat tests: Gaussian waves around R waves at known
// times, uniform noise and a breathing wander, made here so that the tests need no
// Python. What a monitor adds to a real lead can be laid over them: spikes of one or
// two samples, a lead that goes flat, electrodes swapped.
#include "analysis/AutoMarkCalculation.h"
#include "analysis/ECGSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace synthetic_leads
{
struct CWave
{
    double offset; // s from R
    double height; // mV
    double width;  // s, the Gaussian's standard deviation
};

struct CLead
{
    double rate = 250.0;
    double seconds = 120.0;
    double rr = 0.583; // s, varied by +-5 % over 20 s and a little from beat to beat
    std::vector<CWave> waves;
    double noise = 0.03;     // mV, uniform
    double pauseShare = 0.0; // of the beats followed by a pause of 1 to 3 R-R intervals
    double firstBeat = 0.4;  // s
};

struct CMade
{
    CAutoMarkQueue samples;
    std::vector<double> beats; // R times, s
};

// A small generator of our own: the same numbers on every machine.
struct CRandom
{
    uint32_t state;
    double Next() // in [0, 1)
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / 16777216.0;
    }
};

inline CMade Make(const CLead& lead)
{
    CMade m;
    const size_t n = static_cast<size_t>(lead.seconds * lead.rate);
    m.samples.assign(n, 0.0f);
    CRandom random{12345};
    for (double t = lead.firstBeat; t < lead.seconds - 0.2;)
    {
        m.beats.push_back(t);
        const double swing = 0.05 * std::sin(2.0 * std::numbers::pi * t / 20.0);
        double next = lead.rr * (1.0 + swing + 0.02 * (random.Next() - 0.5));
        if (random.Next() < lead.pauseShare)
            next += lead.rr * (1.0 + 2.0 * random.Next());
        t += next;
    }
    for (double r : m.beats)
        for (const CWave& w : lead.waves)
        {
            const double centre = r + w.offset;
            const int64_t from = std::max<int64_t>(0, static_cast<int64_t>((centre - 5 * w.width) * lead.rate));
            const int64_t to = std::min<int64_t>(static_cast<int64_t>(n),
                                                 static_cast<int64_t>((centre + 5 * w.width) * lead.rate) + 1);
            for (int64_t i = from; i < to; ++i)
            {
                const double z = (static_cast<double>(i) / lead.rate - centre) / w.width;
                m.samples[static_cast<size_t>(i)] += static_cast<float>(w.height * std::exp(-0.5 * z * z));
            }
        }
    // Uniform noise and a breathing wander of 0.1 mV at 0.25 Hz.
    for (size_t i = 0; i < n; ++i)
    {
        const double t = static_cast<double>(i) / lead.rate;
        m.samples[i] += static_cast<float>(lead.noise * (2.0 * random.Next() - 1.0) +
                                           0.1 * std::sin(2.0 * std::numbers::pi * 0.25 * t));
    }
    return m;
}

// The QRS of every lead here: a small Q, an R of `r` mV, an S.
inline std::vector<CWave> Qrs(double r = 1.0)
{
    return {{-0.025, -0.12 * r, 0.008}, {0.0, r, 0.010}, {0.025, -0.2 * r, 0.008}};
}

// Spikes every `period` seconds from `from`, `length` samples (1 or 2) of `height` mV
// each above the lead, as a monitor's pacing or switching spikes lie on it; their
// times, s.
inline std::vector<double> AddSpikes(CMade& m, double rate, double from, double period, int length, double height)
{
    std::vector<double> at;
    for (double t = from; t * rate + length < static_cast<double>(m.samples.size()); t += period)
    {
        const auto i = static_cast<size_t>(t * rate);
        for (int k = 0; k < length; ++k)
            m.samples[i + static_cast<size_t>(k)] += static_cast<float>(height);
        at.push_back(t);
    }
    return at;
}

// Where a lead may go flat or come on near `t` seconds: midway between the two
// beats around it, after the one's T wave and before the next one's P wave.
inline double BetweenBeats(const CMade& m, double t)
{
    for (size_t k = 1; k < m.beats.size(); ++k)
        if (m.beats[k] > t)
            return 0.5 * (m.beats[k - 1] + m.beats[k]);
    return t;
}

// The lead from between the beats near `near` seconds on at the value it had there, as
// a lead that comes off leaves it; the beats after that no longer in the lead.
// Returns where it went flat.
inline double GoFlat(CMade& m, double rate, double near)
{
    const double from = BetweenBeats(m, near);
    const auto i = static_cast<size_t>(from * rate);
    if (i >= m.samples.size())
        return from;
    std::fill(m.samples.begin() + static_cast<std::ptrdiff_t>(i), m.samples.end(), m.samples[i]);
    m.beats.erase(std::remove_if(m.beats.begin(), m.beats.end(), [from](double t) { return t > from; }),
                  m.beats.end());
    return from;
}

// The lead flat up to between the beats near `near` seconds, at the value it has
// there. Returns where it came on.
inline double FlatUntil(CMade& m, double rate, double near)
{
    const double until = BetweenBeats(m, near);
    const auto i = std::min(static_cast<size_t>(until * rate), m.samples.size() - 1);
    std::fill(m.samples.begin(), m.samples.begin() + static_cast<std::ptrdiff_t>(i), m.samples[i]);
    m.beats.erase(std::remove_if(m.beats.begin(), m.beats.end(), [until](double t) { return t < until; }),
                  m.beats.end());
    return until;
}

// The lead with its electrodes swapped.
inline void Invert(CMade& m)
{
    for (float& x : m.samples)
        x = -x;
}

// The ECG window's settings as it opens (over the whole block), or with the "Human"
// preset applied.
inline std::vector<double> WindowSettings(bool human = false)
{
    using namespace ECGSetting;
    std::vector<double> p(ECG_SETTING_COUNT, 0.0);
    p[DataRange] = 1;
    p[ThresholdSensitivity] = 2;
    p[AverageLength] = 5;
    p[QRSWidth] = 35;
    p[PrePBaseline] = 20;
    p[MaxPR] = 100;
    p[MaxRT] = 200;
    p[CycleDuration] = 1000;
    p[IsoelectricLine] = 1;
    p[DerivativeSmoothing] = 5;
    p[RateMin] = 10;
    p[RateMax] = 1000;
    if (human)
    {
        const ECGAnimalPreset& h = ECG_ANIMAL_PRESETS[0];
        p[RateMin] = h.rateMin;
        p[RateMax] = h.rateMax;
        p[QRSWidth] = h.qrsWidth;
        p[PrePBaseline] = h.prePBaseline;
        p[MaxPR] = h.maxPR;
        p[MaxRT] = h.maxRT;
        p[MinRT] = h.minRT;
        p[STPoint] = h.stPoint;
        p[CycleDuration] = h.cycleDuration;
        p[QBeginMethod] = p[SEndMethod] = ECG_PRESET_QS_METHOD;
    }
    return p;
}
} // namespace synthetic_leads
