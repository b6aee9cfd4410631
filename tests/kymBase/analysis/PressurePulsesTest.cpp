// The pulses of an arterial pressure whose dip before the dicrotic wave is nearly as
// low as the foot before each upstroke, with premature small pulses among the beats
// (SyntheticArterialPressure.h: every foot known by construction). Each constructed
// foot must be found once and nothing else; the onset lies on the upstroke a few
// milliseconds after the foot (the tangent at the steepest rise of a 90 ms half-cosine
// meets the foot's level 0.18 of the rise time in, 16 ms); the rate from one onset to
// the next is the constructed rate within 4 a minute on 95 % of the cycles and within 6
// on all (a small pulse's shorter upstroke puts its onset a few milliseconds nearer
// its foot, a few a minute at 180).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "analysis/BPCycleAnalysis.h"
#include "analysis/PressurePulses.h"
#include "kymBase/analysis/SyntheticArterialPressure.h"

namespace PressurePulsesTestFile
{
namespace
{
using synthetic_arterial::CShape;

struct CFound
{
    std::vector<CPressurePulse> pulses;
    CAutoMarkQueue pressure;
};

// The window's defaults: sensitivity 5, rates up to 1000 a minute, pressures in mmHg.
CPulseSearch Search(double rate, double from, double to)
{
    CPulseSearch search;
    search.start = static_cast<int32_t>(from * rate);
    search.end = static_cast<int32_t>(to * rate);
    search.context = static_cast<int32_t>(6 * rate);
    search.rate = static_cast<float>(rate);
    search.sensitivity = 5.0;
    search.rate_max = 1000.0;
    search.range = BPPhysiologicalRange(wxS("mmHg"));
    return search;
}

// The pulses of [from, to] seconds at the window's defaults.
CFound Pulses(const synthetic_arterial::CWave& w, double rate, double from, double to)
{
    CFound found;
    found.pressure.assign(w.pressure.begin(), w.pressure.end());
    found.pulses = FindPressurePulses(found.pressure, Search(rate, from, to)).pulses;
    return found;
}

struct CScore
{
    int expected = 0, found = 0, matched = 0;
    int smallExpected = 0, smallMatched = 0;
    int rates = 0, within4 = 0, within6 = 0;
    double worstFoot = 0.0; // s between a found foot and its constructed one
};

CScore Score(const synthetic_arterial::CWave& w, const CFound& f, double rate, double from, double to)
{
    CScore s;
    // Feet well inside the stretch; a found pulse matches the constructed foot it follows
    // by no more than 30 ms (onset) and lies within 60 ms of (foot).
    std::vector<int> match(f.pulses.size(), -1);
    for (size_t k = 0; k < w.feet.size(); ++k)
    {
        const double t = w.feet[k];
        if (t < from + 0.05 || t > to - 0.05)
            continue;
        ++s.expected;
        s.smallExpected += w.small[k] ? 1 : 0;
        for (size_t j = 0; j < f.pulses.size(); ++j)
        {
            const double onset = f.pulses[j].onset / rate;
            if (onset >= t - 0.002 && onset <= t + 0.03)
            {
                match[j] = static_cast<int>(k);
                ++s.matched;
                s.smallMatched += w.small[k] ? 1 : 0;
                s.worstFoot = std::max(s.worstFoot, std::abs(f.pulses[j].foot / rate - t));
                break;
            }
        }
    }
    s.found = static_cast<int>(f.pulses.size());
    for (size_t j = 0; j + 1 < f.pulses.size(); ++j)
    {
        if (match[j] < 0 || match[j + 1] != match[j] + 1)
            continue;
        const double measured = 60.0 * rate / (f.pulses[j + 1].onset - f.pulses[j].onset);
        const double built = 60.0 / (w.feet[static_cast<size_t>(match[j + 1])] - w.feet[static_cast<size_t>(match[j])]);
        ++s.rates;
        s.within4 += std::abs(measured - built) <= 4.0 ? 1 : 0;
        s.within6 += std::abs(measured - built) <= 6.0 ? 1 : 0;
    }
    return s;
}
} // namespace

TEST(PressurePulses, EveryPulseOnceAndNoDicroticWave)
{
    struct Case
    {
        std::string name;
        CShape shape;
    };
    std::vector<Case> cases;
    for (double rate : {125.0, 1000.0})
    {
        const std::string at = " at " + std::to_string(static_cast<int>(rate)) + "/s";
        CShape s;
        s.rate = rate;
        s.seconds = rate > 500 ? 60.0 : 120.0;
        cases.push_back({"deep dicrotic dip, small pulses of 12 and 15 mmHg" + at, s});
        CShape noisy = s;
        noisy.noise = 0.3;
        noisy.wander = 2.0;
        cases.push_back({"the same under noise (SD 0.3 mmHg) and a 2 mmHg wander" + at, noisy});
        CShape dip = s;
        dip.dip_above_foot = -1.0;
        dip.dicrotic_rise = 18.0;
        cases.push_back({"the dip below the foot, a dicrotic wave of 18 mmHg" + at, dip});
        CShape none = s;
        none.dicrotic_rise = 0.0;
        none.small_rises = {8.0, 12.0};
        cases.push_back({"no dicrotic wave: a small pulse is the first rise after its beat" + at, none});
        CShape low = s;
        low.foot = 27.0;
        low.peak = 60.0;
        low.small_rises = {10.0};
        low.dicrotic_rise = 8.0;
        low.noise = 0.2;
        cases.push_back({"a trace from 27 to 60 mmHg with small pulses to 37 mmHg" + at, low});
        CShape slow = s;
        slow.rate_low = 60.0;
        slow.rate_high = 90.0;
        cases.push_back({"60 to 90 a minute" + at, slow});
        CShape fast = s;
        fast.rate_low = 150.0;
        fast.rate_high = 180.0;
        cases.push_back({"150 to 180 a minute" + at, fast});
        CShape late = s;
        late.late_rise = 10.0;
        late.rate_low = 50.0;
        late.rate_high = 70.0;
        late.seed = 2; // (no foot within the score's 50 ms of the stretch's ends)
        cases.push_back({"a shoulder on the upstroke, then a late systolic peak 10 mmHg higher" + at, late});
    }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const synthetic_arterial::CWave w = synthetic_arterial::Make(c.shape);
        const double from = 2.0, to = c.shape.seconds - 2.0;
        const CScore s = Score(w, Pulses(w, c.shape.rate, from, to), c.shape.rate, from, to);
        ASSERT_GT(s.expected, 50);
        EXPECT_GT(s.smallExpected, 4);
        EXPECT_EQ(s.matched, s.expected);
        EXPECT_EQ(s.smallMatched, s.smallExpected);
        EXPECT_EQ(s.found, s.expected) << "pulses found that were not made";
        EXPECT_LE(s.worstFoot, 0.06);
        ASSERT_GT(s.rates, 0);
        EXPECT_GE(s.within4, 0.95 * s.rates) << s.within4 << " of " << s.rates;
        EXPECT_EQ(s.within6, s.rates);
    }
}

// A stretch is cut anywhere: a foot before its start or after its end is none of its
// pulses, and the pulses inside do not change with the stretch.
TEST(PressurePulses, StretchEdges)
{
    CShape shape;
    shape.seconds = 30.0;
    const synthetic_arterial::CWave w = synthetic_arterial::Make(shape);
    const double rate = shape.rate;
    const CFound whole = Pulses(w, rate, 1.0, 29.0);
    ASSERT_GT(whole.pulses.size(), 40u);
    struct Case
    {
        const char* name;
        double from, to;
    };
    const Case cases[] = {
        {"from just after a foot", w.feet[10] + 0.02, w.feet[20] + 0.02},
        {"from just before a foot", w.feet[10] - 0.02, w.feet[20] - 0.02},
        {"from halfway through a cycle", 0.5 * (w.feet[10] + w.feet[11]), 0.5 * (w.feet[20] + w.feet[21])},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CFound part = Pulses(w, rate, c.from, c.to);
        std::vector<int32_t> expected;
        for (const CPressurePulse& p : whole.pulses)
            if (p.foot >= static_cast<int32_t>(c.from * rate) && p.foot <= static_cast<int32_t>(c.to * rate))
                expected.push_back(p.foot);
        std::vector<int32_t> feet;
        for (const CPressurePulse& p : part.pulses)
            feet.push_back(p.foot);
        EXPECT_EQ(feet, expected);
    }
    // One upstroke in a second: one foot, no cycle.
    const CFound one = Pulses(w, rate, w.feet[12] - 0.1, w.feet[12] + 0.3);
    EXPECT_EQ(one.pulses.size(), 1u);
    // Nothing to read: no pulse.
    CPulseSearch empty;
    EXPECT_TRUE(FindPressurePulses(CAutoMarkQueue(), empty).pulses.empty());
}

namespace
{
// A pressure (or pulse wave) made of constructed beats with one stretch spoilt.
struct CSpoilt
{
    synthetic_arterial::CWave wave;
    double from = 0.0, to = 0.0; // the spoilt stretch, seconds
    bool pressure = true;        // in mmHg, or a pulse wave in arbitrary units
};

// 60 s at 125/s of 75 a minute, 120/80 mmHg.
synthetic_arterial::CWave Beats(double rate = 125.0)
{
    return synthetic_arterial::Make(synthetic_arterial::Regular(rate, 60.0, 75.0));
}

// A flush of an arterial line at 125/s from `at`: the pressure rises at 7000 mmHg/s to
// 270 mmHg, stays there until 2 s after `at` and falls back to the wave within two samples.
void FlushAt(synthetic_arterial::CWave& w, double at)
{
    const double rate = 125.0;
    for (auto i = static_cast<size_t>(at * rate); i < static_cast<size_t>((at + 2.0) * rate); ++i)
        w.pressure[i] = static_cast<float>(std::min(270.0, 80.0 + 7000.0 * (i / rate - at)));
    w.pressure[static_cast<size_t>((at + 2.0) * rate)] = 175.0f;
}

// A flush at 30 s.
CSpoilt Flush()
{
    CSpoilt s{Beats(), 30.0, 32.05};
    FlushAt(s.wave, 30.0);
    return s;
}

// A flush at 30 s after which the line rings as it settles: a 7 Hz oscillation of
// 30 mmHg dying away with a constant of 0.3 s laid over the wave; the pulses are
// measured again from the first beat after its first quarter second.
CSpoilt RingingFlush()
{
    CSpoilt s = Flush();
    const double rate = 125.0;
    for (auto i = static_cast<size_t>(32.0 * rate); i < static_cast<size_t>(34.0 * rate); ++i)
    {
        const double t = i / rate - 32.0;
        s.wave.pressure[i] += static_cast<float>(30.0 * std::exp(-t / 0.3) * std::cos(2.0 * M_PI * 7.0 * t));
    }
    s.to = 32.25;
    return s;
}

// A calibration square wave from 20 s to 25 s: -72 and -24 mmHg, 4 samples each.
CSpoilt SquareWave()
{
    CSpoilt s{Beats(), 20.0, 25.0};
    for (size_t i = 20 * 125; i < 25 * 125; ++i)
        s.wave.pressure[i] = (i / 4) % 2 ? -24.0f : -72.0f;
    return s;
}

// The line at zero from 40 s to 50 s (a closed tap), with its converter's last bit.
CSpoilt LineAtZero()
{
    CSpoilt s{Beats(), 40.0, 50.0};
    for (size_t i = 40 * 125; i < 50 * 125; ++i)
        s.wave.pressure[i] = (i % 7 == 0) ? 0.4f : 0.0f;
    return s;
}

// A finger pulse wave (arbitrary units, 0.4 to 0.6) whose sensor falls off at 30 s,
// reads 0 for 2 s and comes back with a step onto a baseline 0.3 higher; its beats as
// made (Beats), or of 60 a minute with a shoulder on each upstroke and a late systolic
// peak 10 mmHg higher (before the scaling).
CSpoilt SensorOffAndOn(bool shoulder = false)
{
    synthetic_arterial::CShape shape = synthetic_arterial::Regular(250.0, 60.0, shoulder ? 60.0 : 75.0);
    shape.late_rise = shoulder ? 10.0 : 0.0;
    CSpoilt s{synthetic_arterial::Make(shape), 30.0, 32.0, false};
    std::vector<float>& p = s.wave.pressure;
    for (size_t i = 0; i < p.size(); ++i)
    {
        p[i] = 0.4f + (p[i] - 80.0f) / 200.0f;
        if (i >= 30 * 250 && i < 32 * 250)
            p[i] = 0.0f;
        else if (i >= 32 * 250)
            p[i] += 0.3f;
    }
    return s;
}

// A pulse wave 3.3 units high on a converter of 3.2768 units full scale that wraps
// round: twice a beat it jumps by the full scale between two samples.
CSpoilt Wrapped()
{
    CSpoilt s{Beats(250.0), 0.0, 0.0, false};
    for (float& v : s.wave.pressure)
    {
        double x = -2.3 + (v - 80.0) / 40.0 * 3.3;
        while (x < -1.6384)
            x += 3.2768;
        while (x >= 1.6384)
            x -= 3.2768;
        v = static_cast<float>(x);
    }
    return s;
}
} // namespace

// The fault classes of real pressures: every constructed pulse more than a cycle (and
// the line's settling) away from the spoilt stretch is found once, no pulse is found
// inside it, the stretch is left out (nearly all of it) and no cycle crosses it; a
// wrapped pulse wave's pulses are all found and nothing is left out.
TEST(PressurePulses, ArtifactsAreLeftOutAndThePulsesAroundThemFound)
{
    struct Case
    {
        const char* name;
        CSpoilt spoilt;
        std::vector<EPressureArtifact> kinds; // what may say it was left out
    };
    const Case cases[] = {
        {"a flush at 7000 mmHg/s", Flush(), {EPressureArtifact::Flush, EPressureArtifact::Flat}},
        {"a flush, the line ringing as it settles", RingingFlush(), {EPressureArtifact::Flush, EPressureArtifact::Flat}},
        {"a calibration square wave", SquareWave(), {EPressureArtifact::OutOfRange, EPressureArtifact::Steps}},
        {"a line at zero", LineAtZero(), {EPressureArtifact::Flat}},
        {"a pulse sensor off and on", SensorOffAndOn(), {EPressureArtifact::Flat, EPressureArtifact::Flush}},
        {"a pulse sensor off and on, a shoulder on each upstroke", SensorOffAndOn(true),
         {EPressureArtifact::Flat, EPressureArtifact::Flush}},
        {"a pulse wave wrapped round its converter", Wrapped(), {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const synthetic_arterial::CWave& w = c.spoilt.wave;
        const double rate = w.pressure.size() / 60.0;
        CAutoMarkQueue pressure(w.pressure.begin(), w.pressure.end());
        CPulseSearch search = Search(rate, 1.0, 59.0);
        if (!c.spoilt.pressure)
            search.range = CPressureRange();
        const CPulseFindings found = FindPressurePulses(pressure, search);
        const double cycle = 0.8, settle = 0.3;
        const bool spoilt = c.spoilt.to > c.spoilt.from;
        // The pulses in order, each once.
        for (size_t j = 0; j + 1 < found.pulses.size(); ++j)
            EXPECT_LT(found.pulses[j].onset, found.pulses[j + 1].onset) << found.pulses[j].onset / rate << " s";
        // Each constructed foot away from the stretch: one pulse, its onset just after it.
        for (double t : w.feet)
        {
            if (t < 1.05 || t > 58.95 || (spoilt && t > c.spoilt.from - cycle && t < c.spoilt.to + cycle + settle))
                continue;
            const auto n = std::count_if(found.pulses.begin(), found.pulses.end(), [&](const CPressurePulse& p) {
                return p.onset / rate >= t - 0.002 && p.onset / rate <= t + 0.03;
            });
            EXPECT_EQ(n, 1) << "the foot at " << t << " s";
        }
        size_t expected = 0;
        for (double t : w.feet)
            expected += t >= 1.05 && t <= 58.95 ? 1 : 0;
        if (!spoilt)
        {
            EXPECT_EQ(found.pulses.size(), expected);
            EXPECT_TRUE(found.artifacts.empty()) << found.artifacts.size() << " left out, the first from "
                                                 << (found.artifacts.empty() ? 0.0 : found.artifacts[0].first / rate);
            continue;
        }
        for (const CPressurePulse& p : found.pulses)
            EXPECT_FALSE(p.onset / rate > c.spoilt.from && p.onset / rate < c.spoilt.to) << p.onset / rate;
        // Nearly all of the stretch is left out, as one of the kinds expected.
        double covered = 0.0;
        for (const CPressureArtifact& a : found.artifacts)
        {
            if (a.last / rate < c.spoilt.from || a.first / rate > c.spoilt.to)
                continue;
            EXPECT_NE(std::find(c.kinds.begin(), c.kinds.end(), a.kind), c.kinds.end())
                << "kind " << static_cast<int>(a.kind) << " from " << a.first / rate;
            covered += std::min(a.last / rate, c.spoilt.to) - std::max(a.first / rate, c.spoilt.from);
        }
        EXPECT_GE(covered, 0.9 * (c.spoilt.to - c.spoilt.from));
        // No cycle between two pulses found crosses it.
        for (size_t j = 0; j + 1 < found.pulses.size(); ++j)
        {
            const double a = found.pulses[j].foot / rate, b = found.pulses[j + 1].foot / rate;
            if (a < c.spoilt.to && b > c.spoilt.from)
                EXPECT_TRUE(found.Crosses(found.pulses[j].foot, found.pulses[j + 1].foot)) << a << " to " << b;
        }
    }
}

// A stretch asked for that begins inside the second of four flushes (at 2, 6, 12 and
// 16 s, 2 s each, among beats of 75 a minute): what is read around it holds flushes more
// than pulses, yet the flush is told from the pulses. From 6.5 s to 11.5 s: the flush's
// part in it (to 8.05 s) is left out (as a flush, or as a line without a pulse where it
// is held), no pulse lies inside it, and the constructed feet a cycle after the line's
// settling and a cycle before the next flush (9.9 and 10.7 s) are found once each.
TEST(PressurePulses, AStretchThatBeginsInAFlushAmongFlushes)
{
    synthetic_arterial::CWave w = Beats();
    for (double at : {2.0, 6.0, 12.0, 16.0})
        FlushAt(w, at);
    const double rate = 125.0;
    CAutoMarkQueue pressure(w.pressure.begin(), w.pressure.end());
    const CPulseFindings found = FindPressurePulses(pressure, Search(rate, 6.5, 11.5));
    double covered = 0.0;
    for (const CPressureArtifact& a : found.artifacts)
    {
        EXPECT_TRUE(a.kind == EPressureArtifact::Flush || a.kind == EPressureArtifact::Flat)
            << "kind " << static_cast<int>(a.kind) << " from " << a.first / rate;
        covered += std::max(0.0, std::min(a.last / rate, 8.05) - std::max(a.first / rate, 6.5));
    }
    EXPECT_GE(covered, 0.9 * (8.05 - 6.5));
    for (const CPressurePulse& p : found.pulses)
        EXPECT_FALSE(p.onset / rate < 8.05) << p.onset / rate;
    for (double t : {9.9, 10.7})
    {
        const auto n = std::count_if(found.pulses.begin(), found.pulses.end(), [&](const CPressurePulse& p) {
            return p.onset / rate >= t - 0.002 && p.onset / rate <= t + 0.03;
        });
        EXPECT_EQ(n, 1) << "the foot at " << t << " s";
    }
}

// Where a block begins nothing before it is read: the block before ends on a flush held
// at 270 mmHg until the seam at 20.2 s, and the block's first foot follows 0.1 s later,
// sooner than a line settles after a flush. Asked for from the seam, the pulses are
// those of the block alone: every constructed foot from 20.3 s to 29.9 s once, the
// first too, in order.
TEST(PressurePulses, NothingBeforeTheFloorIsRead)
{
    synthetic_arterial::CWave w = Beats();
    const double rate = 125.0;
    for (auto i = static_cast<size_t>(18.0 * rate); i < static_cast<size_t>(20.2 * rate); ++i)
        w.pressure[i] = 270.0f;
    CAutoMarkQueue pressure(w.pressure.begin(), w.pressure.end());
    CPulseSearch search = Search(rate, 20.2, 30.0);
    search.floor = search.start;
    const CPulseFindings found = FindPressurePulses(pressure, search);
    std::vector<double> onsets;
    for (const CPressurePulse& p : found.pulses)
        onsets.push_back(p.onset / rate);
    std::vector<double> feet;
    for (double t : w.feet)
        if (t > 20.2 && t < 29.95)
            feet.push_back(t);
    ASSERT_EQ(onsets.size(), feet.size()) << (onsets.empty() ? 0.0 : onsets.front());
    for (size_t k = 0; k < feet.size(); ++k)
    {
        EXPECT_GE(onsets[k], feet[k] - 0.002) << k;
        EXPECT_LE(onsets[k], feet[k] + 0.03) << k;
    }
    EXPECT_TRUE(found.artifacts.empty());
}

}  // namespace PressurePulsesTestFile
