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

}  // namespace PressurePulsesTestFile
