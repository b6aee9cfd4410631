// The live heart-rate channel (Cardiac > Rate, as Add Function makes it) on leads that
// carry what a bedside monitor brings besides QRS complexes: T waves taller than the R
// wave, trains of spikes of one and two samples, a lead that goes flat for a while, at
// 125, 250, 500 and 1000 samples/s, upright and with the electrodes swapped. The leads
// are Gaussian waves around R waves at known times (SyntheticLeads.h): the rate each
// interval had is known without the program.
#include "kymBase/analysis/SyntheticLeads.h"
#include "LiveCardiacChannel.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace QrsRateFaultsTestFile
{
namespace
{
using namespace synthetic_leads;

using namespace live_cardiac;

// The rate channel's output sample by sample, as it runs while recording.
std::vector<float> RunRate(const CMade& made, double rate)
{
    return RunLive(NewChannel(RATE_COMMAND, rate), made.samples);
}

struct CRun
{
    double rate;
    bool inverted;
    std::string Name() const { return std::to_string(static_cast<int>(rate)) + "/s" + (inverted ? ", inverted" : ""); }
};

std::vector<CRun> Runs()
{
    std::vector<CRun> runs;
    for (double rate : {125.0, 250.0, 500.0, 1000.0})
        for (bool inverted : {false, true})
            runs.push_back({rate, inverted});
    return runs;
}

// Of the intervals between consecutive beats from `from` seconds on, each judged just
// before the beat after it ends (by then the channel has counted the interval's
// second beat), the share the channel shows within 5 % of.
double ShareRight(const std::vector<float>& bpm, const std::vector<double>& beats, double rate, double from)
{
    int judged = 0, right = 0;
    for (size_t k = 2; k < beats.size(); ++k)
    {
        if (beats[k - 2] < from)
            continue;
        const auto at = static_cast<size_t>(beats[k] * rate) - 1;
        if (at >= bpm.size())
            break;
        const double expected = 60.0 / (beats[k - 1] - beats[k - 2]);
        ++judged;
        right += std::fabs(bpm[at] - expected) <= 0.05 * expected ? 1 : 0;
    }
    return judged > 0 ? static_cast<double>(right) / judged : 0.0;
}
} // namespace

// T waves 1.3 times as tall as the R wave, where a human QT puts them, at 60 to 180
// beats/min: the rate shown is the beats' (a T wave counted would halve an interval).
TEST(QrsRateFaults, TallTWavesDoNotDoubleTheRate)
{
    struct Case
    {
        double bpm, tDelay;
    };
    for (const Case c : {Case{60, 0.33}, Case{120, 0.21}, Case{180, 0.16}})
        for (const CRun& run : Runs())
        {
            SCOPED_TRACE(std::to_string(static_cast<int>(c.bpm)) + "/min, " + run.Name());
            CLead lead;
            lead.rate = run.rate;
            lead.seconds = 40.0;
            lead.firstBeat = 0.5;
            lead.rr = 60.0 / c.bpm;
            lead.waves = Qrs();
            lead.waves.push_back({-0.15, 0.12, 0.02});
            lead.waves.push_back({c.tDelay, 1.3, 0.04});
            CMade made = Make(lead);
            if (run.inverted)
                Invert(made);
            const std::vector<float> bpm = RunRate(made, run.rate);
            ASSERT_EQ(bpm.size(), made.samples.size());
            EXPECT_GE(ShareRight(bpm, made.beats, run.rate, 3.0), 0.97);
        }
}

// Spikes of one and two samples, twice as tall as the R wave, every 0.29 s over a lead
// at 75 beats/min: they are no beats, so the rate stays the lead's, never above it.
TEST(QrsRateFaults, SpikesAreNotCounted)
{
    for (int length : {1, 2})
        for (const CRun& run : Runs())
        {
            SCOPED_TRACE(std::to_string(length) + "-sample spikes, " + run.Name());
            CLead lead;
            lead.rate = run.rate;
            lead.seconds = 40.0;
            lead.firstBeat = 0.5;
            lead.rr = 0.8;
            lead.waves = Qrs();
            lead.waves.push_back({0.3, 0.3, 0.05});
            CMade made = Make(lead);
            AddSpikes(made, run.rate, 0.13, 0.29, length, 2.0);
            if (run.inverted)
                Invert(made);
            const std::vector<float> bpm = RunRate(made, run.rate);
            ASSERT_EQ(bpm.size(), made.samples.size());
            EXPECT_GE(ShareRight(bpm, made.beats, run.rate, 3.0), 0.97);
            float highest = 0.0f;
            for (size_t i = static_cast<size_t>(3.0 * run.rate); i < bpm.size(); ++i)
                if (std::isfinite(bpm[i]))
                    highest = std::max(highest, bpm[i]);
            EXPECT_LT(highest, 1.1 * 60.0 / (0.8 * 0.96)) << "a spike counted as a beat";
        }
}

// A lead that goes flat between two beats near 18.4 s and comes back near 30 s: while
// no beat comes for longer than twice the interval the channel shows no value, not the
// rate of the beats before; the stretch is no interval, so the first beat back shows
// no value either, and from the second one on the rate is the lead's again.
TEST(QrsRateFaults, ALeadGoneFlatShowsNoRate)
{
    for (const CRun& run : Runs())
    {
        SCOPED_TRACE(run.Name());
        CLead lead;
        lead.rate = run.rate;
        lead.seconds = 45.0;
        lead.firstBeat = 0.5;
        lead.rr = 0.8;
        lead.waves = Qrs();
        lead.waves.push_back({0.3, 0.3, 0.05});
        const CMade whole = Make(lead);
        CMade made = whole;
        const double flat = GoFlat(made, run.rate, 18.4);
        const double back = BetweenBeats(whole, 30.0);
        const auto resume = static_cast<size_t>(back * run.rate);
        std::copy(whole.samples.begin() + static_cast<std::ptrdiff_t>(resume), whole.samples.end(),
                  made.samples.begin() + static_cast<std::ptrdiff_t>(resume));
        std::vector<double> after;
        for (double t : whole.beats)
            if (t > back)
                after.push_back(t);
        ASSERT_GT(after.size(), 10u);
        if (run.inverted)
            Invert(made);
        const std::vector<float> bpm = RunRate(made, run.rate);
        ASSERT_EQ(bpm.size(), made.samples.size());

        EXPECT_GE(ShareRight(bpm, made.beats, run.rate, 3.0), 0.97) << "before the lead went flat";
        // From twice the interval after the last beat (and the channel's own delay) to
        // just before the second beat back.
        const double last = made.beats.back();
        EXPECT_LT(last, flat);
        int shown = 0;
        for (auto i = static_cast<size_t>((last + 2.0 * lead.rr + 0.3) * run.rate);
             i < static_cast<size_t>(after[1] * run.rate); ++i)
            shown += std::isnan(bpm[i]) ? 0 : 1;
        EXPECT_EQ(shown, 0) << "samples with a rate while the lead was flat or just back";
        EXPECT_GE(ShareRight(bpm, after, run.rate, 0.0), 0.97) << "after the lead came back";
    }
}
} // namespace QrsRateFaultsTestFile
