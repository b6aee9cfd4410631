// The beats of leads whose other waves are as large as their QRS complexes, through
// the ECG window's beat pass at its own settings: T waves as tall as the R wave or
// taller, a tall P wave after pauses, and the last beat of a recording. The ECGs are
// made of Gaussian waves around R waves at known times (SyntheticLeads.h); a beat counts as found
// when a mark lies within 10 ms of its R wave.
#include "analysis/AutoMarkCalculation.h"
#include "analysis/ECGBeatRecord.h"
#include "analysis/ECGSettings.h"
#include "support/RealEcg.h"
#include "SyntheticLeads.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

namespace QrsDetectorWavesTestFile
{
namespace
{
using namespace synthetic_leads;

std::vector<double> BeatPass(const CMade& made, double rate, std::vector<ECGBeatRecord>* out = nullptr)
{
    std::vector<ECGBeatRecord> records;
    std::vector<CAutoMarkQueue> windows;
    CAutoMarkCalculation().FindRWaveCycles(made.samples, records, windows, static_cast<float>(rate), 0, -1,
                                           WindowSettings(), 0.0, 0, nullptr, 0.0);
    std::vector<double> times;
    for (size_t k = 0; k + 2 < records.size(); ++k)
        times.push_back(records[k].m_time);
    if (out)
        *out = records;
    return times;
}

} // namespace

// T waves as tall as the R wave, or half as tall again, narrow or wide, at 250, 500
// and 1000 samples/s, at 103 beats/min (T peak 0.25 s after R), at 60 (0.32 s) and
// at 150 (0.21 s), with noise: every beat is found on its R wave and no T wave is a
// beat, the first beat too.
TEST(QrsDetectorWaves, TallTWavesAreNotBeats)
{
    struct Case
    {
        const char* what;
        double rate, rr, tDelay, tHeight, tWidth, noise;
    };
    const Case cases[] = {
        {"as tall as R, wide", 250, 0.583, 0.25, 1.0, 0.045, 0.03},
        {"as tall as R, narrow", 250, 0.583, 0.25, 1.0, 0.03, 0.03},
        {"as tall as R, narrow, noisy", 250, 0.583, 0.25, 1.0, 0.03, 0.08},
        {"1.2 times R, sharp", 250, 0.583, 0.25, 1.2, 0.025, 0.03},
        {"1.5 times R", 250, 0.583, 0.25, 1.5, 0.03, 0.03},
        {"1.5 times R at 500/s", 500, 0.583, 0.25, 1.5, 0.03, 0.03},
        {"1.2 times R at 1000/s", 1000, 0.583, 0.25, 1.2, 0.03, 0.03},
        {"at 60 per minute", 360, 1.0, 0.32, 1.2, 0.035, 0.03},
        {"at 150 per minute", 250, 0.4, 0.21, 1.0, 0.03, 0.03},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CLead lead;
        lead.rate = c.rate;
        lead.rr = c.rr;
        lead.noise = c.noise;
        lead.waves = Qrs();
        lead.waves.push_back({-0.16, 0.1, 0.022});
        lead.waves.push_back({c.tDelay, c.tHeight, c.tWidth});
        const CMade made = Make(lead);
        const real_ecg::CScore score = real_ecg::Score(made.beats, BeatPass(made, c.rate), 0.01);
        EXPECT_EQ(score.missed, 0);
        EXPECT_EQ(score.extra, 0);
    }
}

// A lead like MCL1 at 500/s: a small r, a deep S, a P wave of 0.3 or 0.45 mV 175 ms
// before R, muscle noise, and pauses of one to three beats after 3 % of the beats:
// the threshold falls during each pause, and the P wave of the beat that ends it is
// not a beat of its own, nor does it take the place of its QRS.
TEST(QrsDetectorWaves, TheTallPWaveAfterAPauseIsNotABeat)
{
    for (double p : {0.3, 0.45})
    {
        SCOPED_TRACE(p);
        CLead lead;
        lead.rate = 500;
        lead.seconds = 600;
        lead.rr = 0.5;
        lead.noise = 0.04;
        lead.pauseShare = 0.03;
        lead.waves = {{-0.175, p, 0.02}, {-0.155, -0.6 * p, 0.02}, {-0.01, 0.25, 0.008},
                      {0.02, -1.0, 0.012},  {0.28, -0.25, 0.05}};
        const CMade made = Make(lead);
        // The R of this lead is its deep S wave, 20 ms after the beat's reference time.
        std::vector<double> s;
        for (double t : made.beats)
            s.push_back(t + 0.02);
        const std::vector<double> found = BeatPass(made, lead.rate);
        const real_ecg::CScore score = real_ecg::Score(s, found, 0.01);
        EXPECT_GE(score.Sensitivity(), 0.998) << score.missed << " of " << s.size() << " missed";
        EXPECT_GE(score.Predictivity(), 0.998) << score.extra << " extra";
    }
}

// The last beat of a recording counts once its QRS lies inside it: 0.3 s and 0.1 s
// before the end it is a cycle, its window cut short, its rate that of the interval
// before it and its own interval unknown; 10 ms before the end it is not.
TEST(QrsDetectorWaves, TheLastBeatCountsWhenItsQrsIsWhole)
{
    struct Case
    {
        double beforeEnd; // s from the last R to the end of the samples
        bool counted;
    };
    for (const Case c : {Case{0.3, true}, Case{0.1, true}, Case{0.01, false}})
    {
        SCOPED_TRACE(c.beforeEnd);
        CLead lead;
        lead.rate = 500;
        lead.seconds = 20.0;
        lead.rr = 0.8;
        lead.noise = 0.01;
        lead.waves = Qrs();
        lead.waves.push_back({0.25, 0.3, 0.05});
        CMade made = Make(lead);
        const double last = made.beats.back();
        made.samples.resize(static_cast<size_t>((last + c.beforeEnd) * lead.rate));
        std::vector<ECGBeatRecord> records;
        const std::vector<double> found = BeatPass(made, lead.rate, &records);
        ASSERT_FALSE(found.empty());
        const std::vector<double> expected(made.beats.begin(), made.beats.end() - (c.counted ? 0 : 1));
        const real_ecg::CScore score = real_ecg::Score(expected, found, 0.01);
        EXPECT_EQ(score.missed, 0);
        EXPECT_EQ(score.extra, 0);
        if (c.counted)
        {
            const ECGBeatRecord& r = records[records.size() - 3];
            EXPECT_TRUE(r.m_rr_unknown);
            const double interval = made.beats.back() - made.beats[made.beats.size() - 2];
            EXPECT_NEAR(r.m_parameters[ECGBeatRecord::HEART_RATE], 60.0 / interval, 60.0 / interval * 0.01);
            EXPECT_FALSE(records[records.size() - 4].m_rr_unknown);
        }
    }
}

} // namespace QrsDetectorWavesTestFile
