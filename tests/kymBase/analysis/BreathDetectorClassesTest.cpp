// The breath detector at the window's defaults on breathing signals made to show each
// class of signal the real records have, the breaths known by construction. A breath is
// an inspiration rising as half a cosine over its first 35 to 45 %, then an expiration
// falling as half a cosine, from one trough to the next; periods and depths are drawn
// by a seeded generator. On that go what the real records carry: the depth falling to
// a fifth over a minute and back, the cardiac ripple of an impedance signal, spikes of
// one or two samples, tops past the recorder's range that wrap round to its other end,
// a stretch that wraps round again and again, sighs between shallow breaths, a flow
// signal (the volume's derivative), a drifting volume, and a rodent's pace; and noise,
// and a breath held while the heart beats on.
//
// A breath found and a breath put in are the same when each one's top (for the flow,
// its highest flow) lies within the other, each paired once. Every class: Se and PPV at
// least 0.97 over the breaths that cross no stretch the detector says it left out, and
// no more left out than the class puts in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "analysis/OfflineCalcData.h"
#include "analysis/RespirationAnalysis.h"

namespace BreathDetectorClassesTestFile
{
namespace
{
struct CBreath
{
    double start, end, top; // s
};

struct CSignal
{
    double rate = 250.0;
    std::vector<float> x;
    std::vector<CBreath> breaths;
    double shortestMs = 1000.0;
    double unreadableFrom = -1.0, unreadableTo = -1.0; // a stretch no breath can be read in
    std::vector<float> unwrapped;                       // the signal before a recorder wrapped it round
};

struct CPace
{
    double seconds;
    std::pair<double, double> period, depth;
    std::function<double(double)> scale; // the depth's envelope over time
};

// Breaths over `p.seconds`, the last whole one ending before the signal does; where the
// envelope is 0 the subject holds the breath.
CSignal Breathe(double rate, const CPace& p, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    CSignal s;
    s.rate = rate;
    s.x.assign(static_cast<size_t>(p.seconds * rate), 0.0f);
    for (double t = 0.0; t < p.seconds;)
    {
        const double period = p.period.first + (p.period.second - p.period.first) * unit(random);
        const double depth =
            (p.depth.first + (p.depth.second - p.depth.first) * unit(random)) * (p.scale ? p.scale(t) : 1.0);
        const double inspiration = (0.35 + 0.1 * unit(random)) * period;
        const auto i0 = static_cast<size_t>(std::ceil(t * rate));
        const auto i1 = std::min(s.x.size(), static_cast<size_t>(std::ceil((t + period) * rate)));
        for (size_t i = i0; i < i1; ++i)
        {
            const double u = static_cast<double>(i) / rate - t;
            const double phase = u < inspiration ? u / inspiration : 1.0 + (u - inspiration) / (period - inspiration);
            s.x[i] = static_cast<float>(depth * 0.5 * (1.0 - std::cos(std::numbers::pi * phase)));
        }
        if (t + period < p.seconds && depth > 0.0)
            s.breaths.push_back({t, t + period, t + inspiration});
        t += period;
    }
    return s;
}

void AddNoise(CSignal& s, double sd, unsigned seed)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, sd);
    for (float& v : s.x)
        v += static_cast<float>(noise(random));
}

// The cardiac ripple: a wave at the heart rate, its pace wandering by 5 %, with its
// second harmonic at half its size.
void AddRipple(CSignal& s, double amplitude, double beatsPerMinute)
{
    double phase = 0.0;
    for (size_t i = 0; i < s.x.size(); ++i)
    {
        const double t = static_cast<double>(i) / s.rate;
        phase += 2.0 * std::numbers::pi * beatsPerMinute / 60.0 * (1.0 + 0.05 * std::sin(0.2 * t)) / s.rate;
        s.x[i] += static_cast<float>(amplitude * (std::sin(phase) + 0.5 * std::sin(2.0 * phase)));
    }
}

// Spikes of one or two samples, up or down, about every `every` s, 0.5 to 1.5 high.
void AddSpikes(CSignal& s, double every, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> size(0.5, 1.5), gap(0.5 * every, 1.5 * every);
    int k = 0;
    for (double t = 0.3; t * s.rate + 2 < static_cast<double>(s.x.size()); t += gap(random), ++k)
    {
        const auto i = static_cast<size_t>(t * s.rate);
        const float height = static_cast<float>((k % 2 ? -1.0 : 1.0) * size(random));
        s.x[i] += height;
        if (k % 3 == 0)
            s.x[i + 1] += height;
    }
}

// What a recorder of range [lo, hi) with 16-bit words keeps of the signal: its words,
// a value past one end coming back at the other.
void Wrap(CSignal& s, double lo, double hi)
{
    const double step = (hi - lo) / 65536.0;
    s.unwrapped = s.x;
    for (float& v : s.x)
    {
        const double word = std::floor((v - lo) / step);
        const double kept = word - 65536.0 * std::floor(word / 65536.0);
        v = static_cast<float>(lo + kept * step);
    }
}

struct CScore
{
    size_t truth = 0, found = 0, hits = 0, matched = 0;
    double leftOut = 0.0;
    double Se() const { return truth ? static_cast<double>(hits) / static_cast<double>(truth) : 0.0; }
    double PPV() const { return found ? static_cast<double>(matched) / static_cast<double>(found) : 0.0; }
};

CScore Score(const CSignal& s, const SBreathCycles& c)
{
    std::vector<std::pair<double, double>> out;
    CScore score;
    for (const auto& [a, b] : c.unreadable_spans)
    {
        out.emplace_back(a / s.rate, b / s.rate);
        score.leftOut += (b - a) / s.rate;
    }
    if (s.unreadableFrom >= 0.0)
        out.emplace_back(s.unreadableFrom, s.unreadableTo);
    const auto crosses = [&out](const CBreath& b) {
        return std::any_of(out.begin(), out.end(), [&b](const auto& u) { return b.end > u.first && b.start < u.second; });
    };
    std::vector<CBreath> found;
    for (size_t k = 0; k < c.rows.size(); ++k)
    {
        const double start = c.starts[k] / s.rate;
        found.push_back({start, start + 60.0 / c.rows[k][RSP_RATE], start + c.rows[k][RSP_INSPIRATION_TIME]});
    }
    std::vector<bool> used(found.size(), false);
    for (const CBreath& b : s.breaths)
    {
        if (crosses(b))
            continue;
        ++score.truth;
        double best = 1e9;
        size_t at = found.size();
        for (size_t j = 0; j < found.size(); ++j)
        {
            const CBreath& f = found[j];
            if (!used[j] && b.start <= f.top && f.top <= b.end && f.start <= b.top && b.top <= f.end &&
                std::fabs(f.top - b.top) < best)
            {
                best = std::fabs(f.top - b.top);
                at = j;
            }
        }
        if (at < found.size())
        {
            used[at] = true;
            ++score.hits;
        }
    }
    for (size_t j = 0; j < found.size(); ++j)
        if (!crosses(found[j]))
        {
            ++score.found;
            score.matched += used[j] ? 1 : 0;
        }
    return score;
}

COfflineCalcData Defaults(double shortestMs)
{
    COfflineCalcData r;
    r.m_analysis_type = 9;
    r.m_parameters = {1, 70, 5, shortestMs};
    return r;
}

CPace Adult(double seconds, std::function<double(double)> scale = {})
{
    return {seconds, {3.0, 6.0}, {0.8, 1.2}, std::move(scale)};
}

// A depth of 1 that falls to `low` over `fall` s from `at` s, stays `stay` s and
// comes back as fast.
std::function<double(double)> Dip(double at, double fall, double stay, double low)
{
    return [=](double t) {
        if (t < at || t > at + 2.0 * fall + stay)
            return 1.0;
        const double u = t < at + fall ? (t - at) / fall : t < at + fall + stay ? 1.0 : (at + 2.0 * fall + stay - t) / fall;
        return 1.0 + (low - 1.0) * u;
    };
}
} // namespace

TEST(BreathDetectorClasses, EveryClassOfBreathingSignalIsFound)
{
    struct Case
    {
        std::string what;
        std::function<CSignal()> make;
        double leftOutAtMost; // s
    };
    std::vector<Case> cases = {
        {"deep breathing turning shallow over a minute and back",
         [] {
             CSignal s = Breathe(250.0, Adult(600.0, Dip(120.0, 60.0, 120.0, 0.2)), 1);
             AddNoise(s, 0.005, 2);
             return s;
         },
         0.0},
    };
    for (const double heart : {60.0, 90.0, 120.0, 150.0, 180.0})
        cases.push_back({"slow irregular breathing under a ripple at " + std::to_string(int(heart)) + " a minute",
                         [heart] {
                             CSignal s = Breathe(250.0, {900.0, {5.0, 10.0}, {0.6, 1.4}, {}}, 3);
                             AddRipple(s, 0.12, heart);
                             AddNoise(s, 0.005, 4);
                             return s;
                         },
                         0.0});
    cases.push_back({"noisy breathing (noise a tenth of the depth)",
                     [] {
                         CSignal s = Breathe(250.0, Adult(600.0), 20);
                         AddNoise(s, 0.1, 21);
                         return s;
                     },
                     0.0});
    cases.push_back({"breath held for half a minute under a ripple slower than the shortest breath",
                     [] {
                         CSignal s = Breathe(250.0, Adult(600.0, [](double t) {
                                                 return std::fmod(t, 150.0) > 100.0 && std::fmod(t, 150.0) < 130.0 ? 0.0 : 1.0;
                                             }),
                                             22);
                         AddRipple(s, 0.1, 50.0);
                         AddNoise(s, 0.005, 23);
                         return s;
                     },
                     0.0});
    cases.push_back({"spikes on breathing under the ripple",
                     [] {
                         CSignal s = Breathe(250.0, Adult(600.0), 5);
                         AddRipple(s, 0.1, 104.0);
                         AddSpikes(s, 2.0, 6);
                         AddNoise(s, 0.005, 7);
                         return s;
                     },
                     0.0});
    cases.push_back({"tops past the recorder's range, and a stretch that wraps round again and again",
                     [] {
                         CSignal s = Breathe(250.0, Adult(600.0), 8);
                         // From 300 to 315 s the signal drifts 5 up and back: it wraps
                         // round again and again, three times up and three down, and
                         // back and forth under the noise where it crosses an end.
                         s.unreadableFrom = 300.0;
                         s.unreadableTo = 315.0;
                         for (size_t i = 300 * 250; i < 315 * 250; ++i)
                             s.x[i] += static_cast<float>(5.0 * std::sin(std::numbers::pi * (i / 250.0 - 300.0) / 15.0));
                         AddNoise(s, 0.005, 9);
                         Wrap(s, -0.3, 1.05);
                         return s;
                     },
                     20.0});
    cases.push_back({"sighs between shallow breaths",
                     [] {
                         CSignal s = Breathe(250.0, {600.0, {2.5, 4.0}, {0.25, 0.35}, [](double t) {
                                                         return std::fmod(t, 45.0) < 4.0 ? 6.0 : 1.0;
                                                     }},
                                             10);
                         AddRipple(s, 0.03, 75.0);
                         AddNoise(s, 0.003, 11);
                         return s;
                     },
                     0.0});
    cases.push_back({"a flow signal",
                     [] {
                         CSignal s = Breathe(250.0, Adult(600.0), 12);
                         // The flow is the volume's derivative; its highest point, in
                         // mid-inspiration, lies within the breath.
                         std::vector<float> flow(s.x.size(), 0.0f);
                         for (size_t i = 1; i < s.x.size(); ++i)
                             flow[i] = (s.x[i] - s.x[i - 1]) * 250.0f;
                         s.x = flow;
                         AddNoise(s, 0.005, 13);
                         return s;
                     },
                     0.0});
    cases.push_back({"a volume that drifts",
                     [] {
                         CSignal s = Breathe(100.0, Adult(600.0), 14);
                         for (size_t i = 0; i < s.x.size(); ++i)
                             s.x[i] += static_cast<float>(0.004 * i / 100.0 + 1.5 * std::sin(i / 100.0 / 40.0));
                         AddNoise(s, 0.003, 15);
                         return s;
                     },
                     0.0});
    cases.push_back({"a rat's breathing at a rat's shortest breath",
                     [] {
                         CSignal s = Breathe(1000.0, {180.0, {0.5, 0.85}, {0.8, 1.2}, {}}, 16);
                         s.shortestMs = 300.0;
                         AddRipple(s, 0.1, 380.0);
                         AddNoise(s, 0.01, 17);
                         return s;
                     },
                     0.0});
    cases.push_back({"a mouse's breathing at a mouse's shortest breath",
                     [] {
                         CSignal s = Breathe(1000.0, {120.0, {0.25, 0.45}, {0.8, 1.2}, {}}, 18);
                         s.shortestMs = 150.0;
                         AddRipple(s, 0.1, 600.0);
                         AddNoise(s, 0.01, 19);
                         return s;
                     },
                     0.0});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const CSignal s = c.make();
        const CAutoMarkQueue volume(s.x.begin(), s.x.end());
        const SBreathCycles found = FindBreathCycles(Defaults(s.shortestMs), volume, {}, static_cast<float>(s.rate),
                                                     0, static_cast<double>(s.x.size()));
        const CScore score = Score(s, found);
        EXPECT_GT(score.truth, 80u);
        EXPECT_GE(score.Se(), 0.97) << score.hits << " of " << score.truth;
        EXPECT_GE(score.PPV(), 0.97) << score.matched << " of " << score.found;
        const wxString said = BreathsLeftOut(found, static_cast<float>(s.rate));
        EXPECT_LE(score.leftOut, c.leftOutAtMost) << said;
        if (!s.unwrapped.empty())
        {
            // Every breath is measured on the signal as it was before the recorder
            // wrapped it round: a top past the range put back, and no breath across a
            // wrap that was not put back (its depth would be the range's). What is
            // left out is said.
            for (size_t k = 0; k < found.rows.size(); ++k)
            {
                const auto a = static_cast<size_t>(found.starts[k]);
                const auto b = a + static_cast<size_t>(std::lround(60.0 / found.rows[k][RSP_RATE] * s.rate));
                const auto [lo, hi] = std::minmax_element(s.unwrapped.begin() + a, s.unwrapped.begin() + b);
                EXPECT_NEAR(found.rows[k][RSP_TIDAL_VOLUME], *hi - *lo, 0.03) << "the breath at " << a / s.rate << " s";
            }
            EXPECT_TRUE(said.Contains(wxS("left out"))) << said;
            EXPECT_TRUE(said.Contains(wxS("past the recorder's range put back"))) << said;
        }
        std::printf("%s: %zu of %zu breaths, %zu found, %.1f s left out. %s\n", c.what.c_str(), score.hits,
                    score.truth, score.found, score.leftOut, said.utf8_string().c_str());
    }
}

} // namespace BreathDetectorClassesTestFile
