// What a bedside monitor's lead brings that is no QRS complex, through the ECG window's
// beat pass at its own settings and with the "Human" preset, at 125, 250, 500 and
// 1000 samples/s, the lead upright and with its electrodes swapped: T waves taller
// than the R wave at 60 to 180 beats/min, trains of spikes of one and two samples,
// and a lead that goes flat or comes on late. The leads are made of Gaussian waves
// around R waves at known times (SyntheticLeads.h).
#include "analysis/AutoMarkCalculation.h"
#include "analysis/ECGBeatRecord.h"
#include "analysis/ECGCycleGroups.h"
#include "analysis/ECGSettings.h"
#include "support/RealEcg.h"
#include "SyntheticLeads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace QrsDetectorFaultsTestFile
{
namespace
{
using namespace synthetic_leads;

constexpr double RATES[] = {125.0, 250.0, 500.0, 1000.0};

std::vector<ECGBeatRecord> BeatPass(const CMade& made, double rate, bool human)
{
    std::vector<ECGBeatRecord> records;
    std::vector<CAutoMarkQueue> windows;
    CAutoMarkCalculation().FindRWaveCycles(made.samples, records, windows, static_cast<float>(rate), 0, -1,
                                           WindowSettings(human), 0.0, 0, nullptr, 0.0);
    return records;
}

std::vector<double> Times(const std::vector<ECGBeatRecord>& records)
{
    std::vector<double> t;
    for (size_t k = 0; k + 2 < records.size(); ++k)
        t.push_back(records[k].m_time);
    return t;
}

// A mark on a beat's R wave: within a sample and a half (and 2 ms) of it.
double OnR(double rate)
{
    return 1.5 / rate + 0.002;
}

// A beat is found when a mark lies within 60 ms of it (its QRS complex, not its T wave).
constexpr double FOUND = 0.06;

// Of the beats found (a mark within FOUND), the share whose mark lies on the R wave,
// counting only the beats `count` accepts.
template <class Count>
double ShareOnR(const std::vector<double>& beats, const std::vector<double>& found, double rate, Count count)
{
    int judged = 0, on = 0;
    for (double t : beats)
    {
        if (!count(t))
            continue;
        double nearest = 1e9;
        for (double f : found)
            nearest = std::min(nearest, std::fabs(f - t));
        if (nearest > FOUND)
            continue;
        ++judged;
        on += nearest <= OnR(rate) ? 1 : 0;
    }
    return judged ? static_cast<double>(on) / judged : 0.0;
}

struct CRun
{
    double rate;
    bool inverted, human;
    std::string Name() const
    {
        return std::to_string(static_cast<int>(rate)) + "/s" + (inverted ? ", inverted" : "") +
               (human ? ", Human" : ", defaults");
    }
};

std::vector<CRun> Runs()
{
    std::vector<CRun> runs;
    for (double rate : RATES)
        for (bool inverted : {false, true})
            for (bool human : {false, true})
                runs.push_back({rate, inverted, human});
    return runs;
}
} // namespace

// T waves 1.3 times as tall as the R wave, at 60, 90, 120, 150 and 180 beats/min,
// each where a human QT puts it (its peak 0.33, 0.27, 0.21, 0.18 and 0.16 s after R),
// narrow and wide: the beats found are the beats placed (at least 99 in 100 each way:
// no T wave taken for a beat, none missed for one), and nearly all marks lie on their
// R wave.
TEST(QrsDetectorFaults, TallTWavesAtEveryHeartRateAreNotBeats)
{
    struct Case
    {
        double bpm, tDelay, tWidth;
    };
    for (const Case c : {Case{60, 0.33, 0.05}, Case{60, 0.33, 0.03}, Case{90, 0.27, 0.04}, Case{120, 0.21, 0.04},
                         Case{150, 0.18, 0.03}, Case{180, 0.16, 0.03}})
        for (const CRun& run : Runs())
        {
            SCOPED_TRACE(std::to_string(static_cast<int>(c.bpm)) + "/min, T width " + std::to_string(c.tWidth) + ", " +
                         run.Name());
            CLead lead;
            lead.rate = run.rate;
            lead.seconds = 60.0;
            lead.firstBeat = 1.0;
            lead.rr = 60.0 / c.bpm;
            lead.waves = Qrs();
            lead.waves.push_back({-0.15, 0.12, 0.02});
            lead.waves.push_back({c.tDelay, 1.3, c.tWidth});
            CMade made = Make(lead);
            if (run.inverted)
                Invert(made);
            const std::vector<double> found = Times(BeatPass(made, run.rate, run.human));
            const real_ecg::CScore score = real_ecg::Score(made.beats, found, FOUND);
            EXPECT_GE(score.Sensitivity(), 0.99) << score.missed << " of " << made.beats.size() << " missed";
            EXPECT_GE(score.Predictivity(), 0.99) << score.extra << " extra of " << found.size();
            EXPECT_GE(ShareOnR(made.beats, found, run.rate, [](double) { return true; }), 0.98);
        }
}

// Spikes of one sample, and of two, twice as tall as the R wave, every 0.29 s (so that
// they fall anywhere in the beat, on the QRS too) over a lead at 75 beats/min: no
// spike is a beat and none hides one; R lies on the R wave of every beat whose complex
// carries no spike (one riding on the complex itself may take the mark at 125/s,
// where its steps are the complex's).
TEST(QrsDetectorFaults, TrainsOfSpikesAreNotBeats)
{
    for (int length : {1, 2})
        for (const CRun& run : Runs())
        {
            SCOPED_TRACE(std::to_string(length) + "-sample spikes, " + run.Name());
            CLead lead;
            lead.rate = run.rate;
            lead.seconds = 60.0;
            lead.firstBeat = 1.0;
            lead.rr = 0.8;
            lead.waves = Qrs();
            lead.waves.push_back({0.3, 0.3, 0.05});
            CMade made = Make(lead);
            const std::vector<double> spikes = AddSpikes(made, run.rate, 0.13, 0.29, length, 2.0);
            if (run.inverted)
                Invert(made);
            const std::vector<double> found = Times(BeatPass(made, run.rate, run.human));
            const real_ecg::CScore score = real_ecg::Score(made.beats, found, FOUND);
            EXPECT_EQ(score.missed, 0) << "of " << made.beats.size();
            EXPECT_EQ(score.extra, 0) << "of " << found.size();
            const auto clear = [&spikes](double t) {
                return std::none_of(spikes.begin(), spikes.end(), [t](double s) { return std::fabs(s - t) < 0.04; });
            };
            EXPECT_EQ(ShareOnR(made.beats, found, run.rate, clear), 1.0);
        }
}

// A train of spikes on a lead without beats gives no beat at all.
TEST(QrsDetectorFaults, SpikesAloneGiveNoBeat)
{
    for (double rate : RATES)
        for (bool human : {false, true})
        {
            SCOPED_TRACE(std::to_string(static_cast<int>(rate)) + (human ? "/s, Human" : "/s, defaults"));
            CMade made;
            made.samples.assign(static_cast<size_t>(30.0 * rate), 0.0f);
            AddSpikes(made, rate, 0.5, 0.6, 1, 2.0);
            EXPECT_TRUE(Times(BeatPass(made, rate, human)).empty());
        }
}

// A lead that goes flat after about 18.4 s of a 180 s block: its beats are found, none
// after, and the last cycle tells that the block had no beat for the rest of it, a
// gap the groups count and report with its length; a lead that comes on only after
// about 20 s: the first cycle tells of the gap before it. A stretch without beats at
// either end is a gap like one between beats.
TEST(QrsDetectorFaults, ALeadGoingFlatLeavesAGapToTheEnd)
{
    for (const CRun& run : Runs())
        for (bool late : {false, true})
        {
            SCOPED_TRACE(run.Name() + (late ? ", on late" : ", going flat"));
            CLead lead;
            lead.rate = run.rate;
            lead.seconds = 180.0;
            lead.rr = 1.0;
            lead.waves = Qrs();
            lead.waves.push_back({0.3, 0.3, 0.05});
            CMade made = Make(lead);
            if (late)
                FlatUntil(made, run.rate, 20.0);
            else
                GoFlat(made, run.rate, 18.4);
            if (run.inverted)
                Invert(made);
            CECGCycleGroups groups;
            groups.m_cycles = BeatPass(made, run.rate, run.human);
            const std::vector<double> found = Times(groups.m_cycles);
            const real_ecg::CScore score = real_ecg::Score(made.beats, found, OnR(run.rate));
            EXPECT_EQ(score.missed, 0);
            EXPECT_EQ(score.extra, 0);
            ASSERT_GE(groups.RealCycleCount(), 10);
            const ECGBeatRecord& first = groups.m_cycles.front();
            const ECGBeatRecord& last = groups.m_cycles[static_cast<size_t>(groups.RealCycleCount() - 1)];
            // From the start of the block to the first R, or from the last R to the end.
            const double silent = late ? made.beats.front() : 180.0 - made.beats.back();
            EXPECT_NEAR(late ? first.m_silent_before : last.m_silent_after, silent, OnR(run.rate));
            EXPECT_EQ(late ? last.m_silent_after : first.m_silent_before, 0.0);
            EXPECT_EQ(groups.GapCount(), 0) << "no R-R interval spans the gap";
            EXPECT_EQ(groups.EdgeGapCount(), 1);
            EXPECT_NEAR(groups.GapSeconds(), silent, OnR(run.rate));
            const wxString report = groups.GapReport();
            EXPECT_TRUE(report.Contains(late ? "before cycle#" : "to the end")) << report;
            EXPECT_TRUE(report.Contains(wxString::Format("no beat for %.1f", silent).BeforeLast('.'))) << report;
        }
}
} // namespace QrsDetectorFaultsTestFile
