// The breath detector on breathing signals made to show each fault class, its breaths
// known by construction: each breath is a raised cosine from one trough to the next,
// 0.5 (1 - cos 2 pi p) times its depth over its phase p, lengths and depths drawn by a
// seeded generator; onto that go the cardiac ripple of an impedance signal, spikes of
// one or two samples, a stretch that wraps round the recorder's range, swings too fast
// for a breath, a drop to shallow breathing, a rodent's pace and a lead going flat.
// A breath found counts as the one put in when it begins within 0.75 s of its trough
// (the bottom of a raised cosine is flat, and the ripple moves the lowest sample).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <vector>

#include "analysis/BreathDetector.h"
#include "analysis/OfflineCalcData.h"
#include "analysis/RespirationAnalysis.h"

namespace BreathDetectorTestFile
{
namespace
{
struct CBreaths
{
    std::vector<float> signal;
    std::vector<double> troughs; // s, the first trough of every breath put in and the last one's end
};

// Breaths over `seconds` at `rate`, each `period` s long and `depth` deep (ranges drawn
// uniformly), depth times `scale(t)`.
CBreaths MakeBreaths(double seconds, double rate, std::pair<double, double> period, std::pair<double, double> depth,
                     unsigned seed, const std::function<double(double)>& scale = {})
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    CBreaths b;
    b.signal.assign(static_cast<size_t>(seconds * rate), 0.0f);
    for (double t = 0.0; t < seconds;)
    {
        const double p = period.first + (period.second - period.first) * unit(random);
        const double d = (depth.first + (depth.second - depth.first) * unit(random)) * (scale ? scale(t) : 1.0);
        const auto i0 = static_cast<size_t>(t * rate);
        const auto i1 = std::min(b.signal.size(), static_cast<size_t>((t + p) * rate));
        for (size_t i = i0; i < i1; ++i)
            b.signal[i] = static_cast<float>(d * 0.5 * (1.0 - std::cos(2.0 * std::numbers::pi * (i / rate - t) / p)));
        b.troughs.push_back(t);
        t += p;
    }
    return b;
}

void AddNoise(std::vector<float>& x, double sd, unsigned seed)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, sd);
    for (float& v : x)
        v += static_cast<float>(noise(random));
}

// The cardiac ripple: a wave at the heart rate and its second harmonic at half its size.
void AddRipple(std::vector<float>& x, double rate, double amplitude, double beatsPerMinute)
{
    for (size_t i = 0; i < x.size(); ++i)
    {
        const double phase = 2.0 * std::numbers::pi * beatsPerMinute / 60.0 * static_cast<double>(i) / rate;
        x[i] += static_cast<float>(amplitude * (std::sin(phase) + 0.5 * std::sin(2.0 * phase)));
    }
}

// Spikes of one or two samples, up or down, every `every` s, of 0.5 to 1.5 depths.
void AddSpikes(std::vector<float>& x, double rate, double every, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> size(0.5, 1.5);
    for (size_t i = 50, k = 0; i + 2 < x.size(); i += static_cast<size_t>(every * rate), ++k)
    {
        const float s = static_cast<float>((k % 2 ? -1.0 : 1.0) * size(random));
        x[i] += s;
        if (k % 3 == 0)
            x[i + 1] += s;
    }
}

struct CScore
{
    size_t truth = 0, found = 0, hits = 0, matched = 0;
};

// The breaths put in whose trough and end lie in [from, to) s, against the rows found
// there.
CScore Score(const CBreaths& b, const SBreathCycles& c, double rate, double from = 0.0, double to = 1e9)
{
    CScore s;
    std::vector<double> truth, found;
    for (size_t k = 0; k + 1 < b.troughs.size(); ++k)
        if (b.troughs[k] >= from && b.troughs[k + 1] < std::min(to, b.signal.size() / rate))
            truth.push_back(b.troughs[k]);
    for (int32_t start : c.starts)
        found.push_back(start / rate);
    auto near = [](const std::vector<double>& in, double t) {
        return std::any_of(in.begin(), in.end(), [t](double u) { return std::fabs(u - t) <= 0.75; });
    };
    s.truth = truth.size();
    s.found = found.size();
    for (double t : truth)
        s.hits += near(found, t) ? 1 : 0;
    for (double t : found)
        s.matched += near(truth, t) ? 1 : 0;
    return s;
}

COfflineCalcData Settings(double shortestMs = 1000.0, double sensitivity = 5.0)
{
    COfflineCalcData r;
    r.m_analysis_type = 9;
    r.m_parameters = {1, 70, sensitivity, shortestMs};
    return r;
}

SBreathCycles Find(const std::vector<float>& x, double rate, const COfflineCalcData& settings = Settings())
{
    const CAutoMarkQueue volume(x.begin(), x.end());
    return FindBreathCycles(settings, volume, {}, static_cast<float>(rate), 0, static_cast<double>(x.size()));
}
} // namespace

// Ten minutes of adult breathing, 3 to 6 s a breath, under noise and each fault class
// that makes a detector count what is no breath: every breath put in is found, and
// nothing else; what is no breath is counted in its class.
TEST(BreathDetector, FindsTheBreathsPutInWhateverLiesOnThem)
{
    constexpr double RATE = 250.0;
    struct Case
    {
        const char* what;
        double ripple, heartRate, spikesEvery;
        size_t slack; // breaths the count may be off by
    };
    const Case cases[] = {
        {"clean", 0, 0, 0, 0},
        // The cardiac ripple of an impedance signal: 0.2 depth, 0.52 from trough to top.
        {"ripple at 60 a minute", 0.2, 60, 0, 1},
        {"ripple at 100 a minute", 0.2, 100, 0, 1},
        {"ripple at 160 a minute", 0.2, 160, 0, 1},
        {"spikes", 0, 0, 1.7, 1},
        {"spikes on the ripple", 0.15, 110, 1.3, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CBreaths b = MakeBreaths(600.0, RATE, {3.0, 6.0}, {0.6, 1.4}, 7);
        if (c.ripple > 0.0)
            AddRipple(b.signal, RATE, c.ripple, c.heartRate);
        if (c.spikesEvery > 0.0)
            AddSpikes(b.signal, RATE, c.spikesEvery, 11);
        AddNoise(b.signal, 0.01, 3);
        const SBreathCycles found = Find(b.signal, RATE);
        const CScore s = Score(b, found, RATE);
        ASSERT_GT(s.truth, 120u);
        EXPECT_LE(std::max(s.found, s.truth) - std::min(s.found, s.truth), c.slack) << s.found << " of " << s.truth;
        EXPECT_GE(s.hits, s.truth - std::max<size_t>(c.slack, 1) * 3) << s.hits << " of " << s.truth;
        EXPECT_GE(s.matched, s.found - std::max<size_t>(c.slack, 1) * 3) << s.matched << " of " << s.found;
        EXPECT_EQ(found.unreadable, 0);
        if (c.spikesEvery > 0.0)
            EXPECT_GT(found.spikes, 300) << "spikes taken out";
        else
            EXPECT_EQ(found.spikes, 0);
        // Every row lasts at least the shortest breath.
        for (const std::vector<double>& row : found.rows)
            EXPECT_LE(row[RSP_RATE], 60.0 + 1e-9);
    }
}

// The signal runs out of the recorder's range (-1 .. 2) for 12 s from 200 s, a slow
// excursion of 6 up and back, and wraps round (a 16-bit value going past its end comes
// back at the other) four times, at 201.3, 203.75, 208.25 and 210.7 s: every wrap lies
// in a stretch left out and said so, no breath crosses one, and the breaths either
// side of the excursion are found.
TEST(BreathDetector, AStretchThatWrapsRoundIsLeftOutAndSaid)
{
    constexpr double RATE = 250.0;
    CBreaths b = MakeBreaths(400.0, RATE, {3.5, 5.0}, {0.8, 1.2}, 21);
    AddNoise(b.signal, 0.01, 5);
    std::vector<double> wraps;
    for (size_t i = static_cast<size_t>(200 * RATE); i < static_cast<size_t>(212 * RATE); ++i)
    {
        const double p = (i / RATE - 200.0) / 12.0;
        double v = std::fmod(b.signal[i] + 6.0 * std::sin(std::numbers::pi * p) + 1.0, 3.0) - 1.0;
        b.signal[i] = static_cast<float>(v < -1.0 ? v + 3.0 : v);
        if (i > 0 && std::fabs(b.signal[i] - b.signal[i - 1]) > 1.5)
            wraps.push_back(i / RATE);
    }
    ASSERT_GE(wraps.size(), 4u); // the noise wraps some back and forth
    const SBreathCycles found = Find(b.signal, RATE);
    EXPECT_GE(found.unreadable, 1);
    EXPECT_LE(found.unreadable_samples / RATE, 12.0);
    for (size_t k = 0; k < found.starts.size(); ++k)
    {
        const double start = found.starts[k] / RATE, end = start + 60.0 / found.rows[k][RSP_RATE];
        for (double w : wraps)
            EXPECT_TRUE(end < w || start > w) << "a breath from " << start << " to " << end << " over the wrap at " << w;
    }
    const CScore before = Score(b, found, RATE, 0.0, 199.0), after = Score(b, found, RATE, 213.5, 400.0);
    EXPECT_GE(before.hits + 1, before.truth);
    EXPECT_GE(after.hits + 1, after.truth);
    EXPECT_TRUE(BreathsLeftOut(found, static_cast<float>(RATE)).Contains("as no breath does"))
        << BreathsLeftOut(found, RATE);
}

// Swings too fast for a breath (2 a second, half a breath deep, before each trough),
// the breathing falling to a third of its depth for two minutes, and to a quarter for
// good: the fast swings are no breaths (averaged over the shortest breath they
// cancel); the shallow breaths are followed within a few breaths at each fall (the
// level is that of the breaths around, the shallower side's).
TEST(BreathDetector, FastSwingsAreNoBreathsAndShallowBreathingIsFollowed)
{
    constexpr double RATE = 125.0;
    {
        CBreaths b = MakeBreaths(300.0, RATE, {4.0, 5.0}, {0.9, 1.1}, 31);
        // In the pause after each breath's expiration (the last fifth of it, near the
        // trough) two fast swings a second.
        for (size_t k = 0; k + 1 < b.troughs.size(); ++k)
        {
            const double t0 = b.troughs[k] + 0.85 * (b.troughs[k + 1] - b.troughs[k]) - 1.0;
            for (size_t i = static_cast<size_t>(t0 * RATE); i < static_cast<size_t>((t0 + 1.0) * RATE) && i < b.signal.size(); ++i)
                b.signal[i] += static_cast<float>(0.25 * (1.0 - std::cos(4.0 * std::numbers::pi * (i / RATE - t0))));
        }
        AddNoise(b.signal, 0.005, 9);
        const SBreathCycles found = Find(b.signal, RATE);
        const CScore s = Score(b, found, RATE);
        EXPECT_LE(std::max(s.found, s.truth) - std::min(s.found, s.truth), 2u) << s.found << " of " << s.truth;
        EXPECT_EQ(s.matched, s.found);
        for (const std::vector<double>& row : found.rows)
            EXPECT_LE(row[RSP_RATE], 60.0 + 1e-9);
    }
    for (const double shallow : {1.0 / 3.0, 0.25})
    {
        SCOPED_TRACE(shallow);
        CBreaths b = MakeBreaths(600.0, RATE, {3.5, 4.5}, {0.9, 1.1}, 41, [shallow](double t) {
            return shallow > 0.3 ? ((static_cast<int>(t) / 120) % 2 == 0 ? 1.0 : shallow) : (t < 300.0 ? 1.0 : shallow);
        });
        AddNoise(b.signal, 0.004, 13);
        const SBreathCycles found = Find(b.signal, RATE);
        const CScore s = Score(b, found, RATE);
        // A few breaths at each fall (two, or one) are taken as one; none is made up.
        const size_t falls = shallow > 0.3 ? 2 : 1;
        EXPECT_GE(s.hits + 4 * falls, s.truth) << s.hits << " of " << s.truth;
        EXPECT_EQ(s.matched, s.found);
        const CScore late = Score(b, found, RATE, shallow > 0.3 ? 400.0 : 360.0, shallow > 0.3 ? 480.0 : 600.0);
        EXPECT_GE(late.hits + 1, late.truth) << late.hits << " of " << late.truth << " once shallow";
    }
}

// A rat breathes 80 to 110 times a minute: under the adult's shortest breath (1 s) its
// breaths are too short and said so; with a shortest breath of 300 ms they are found.
// A flat lead has no breath, nor has a lead that goes flat after 2 minutes beyond them.
TEST(BreathDetector, TheShortestBreathSuitsTheSubjectAndAFlatLeadHasNoBreath)
{
    constexpr double RATE = 500.0;
    {
        CBreaths b = MakeBreaths(120.0, RATE, {0.55, 0.75}, {0.8, 1.2}, 51);
        AddRipple(b.signal, RATE, 0.1, 380.0);
        AddNoise(b.signal, 0.01, 17);
        const SBreathCycles adult = Find(b.signal, RATE);
        const CScore s0 = Score(b, adult, RATE);
        EXPECT_LE(adult.rows.size(), s0.truth / 2 + 5);
        EXPECT_GT(adult.too_short, 40);
        EXPECT_TRUE(BreathsLeftOut(adult, RATE).Contains("shorter than the shortest breath (1000 ms)"))
            << BreathsLeftOut(adult, RATE);
        const SBreathCycles rat = Find(b.signal, RATE, Settings(300.0));
        const CScore s = Score(b, rat, RATE);
        EXPECT_LE(std::max(s.found, s.truth) - std::min(s.found, s.truth), 1u) << s.found << " of " << s.truth;
        EXPECT_GE(s.hits + 2, s.truth);
    }
    {
        std::vector<float> flat(static_cast<size_t>(120 * RATE), 0.3f);
        AddNoise(flat, 0.002, 19);
        EXPECT_TRUE(Find(flat, RATE).rows.empty());
        EXPECT_TRUE(Find(std::vector<float>(1000, 0.25f), RATE).rows.empty());
    }
    {
        CBreaths b = MakeBreaths(240.0, RATE, {3.0, 5.0}, {0.8, 1.2}, 61);
        for (size_t i = static_cast<size_t>(120 * RATE); i < b.signal.size(); ++i)
            b.signal[i] = b.signal[static_cast<size_t>(120 * RATE)];
        AddNoise(b.signal, 0.005, 23);
        const SBreathCycles found = Find(b.signal, RATE);
        ASSERT_FALSE(found.starts.empty());
        EXPECT_LT(found.starts.back() / RATE, 120.0);
        const CScore s = Score(b, found, RATE, 0.0, 119.0);
        EXPECT_GE(s.hits + 1, s.truth);
    }
}

} // namespace BreathDetectorTestFile
