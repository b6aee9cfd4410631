// The beats of leads whose other waves are as large as their QRS complexes, through
// the ECG window's beat pass at its own settings: T waves as tall as the R wave or
// taller, a tall P wave after pauses, and the last beat of a recording. The ECGs are
// made here of Gaussian waves around R waves at known times; a beat counts as found
// when a mark lies within 10 ms of its R wave.
#include "analysis/AutoMarkCalculation.h"
#include "analysis/ECGBeatRecord.h"
#include "analysis/ECGSettings.h"
#include "support/RealEcg.h"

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
};

struct CMade
{
    CAutoMarkQueue samples;
    std::vector<double> beats; // R times, s
};

// A small generator of our own, so that the test needs no Python.
struct CRandom
{
    uint32_t state;
    double Next() // in [0, 1)
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / 16777216.0;
    }
};

CMade Make(const CLead& lead)
{
    CMade m;
    const size_t n = static_cast<size_t>(lead.seconds * lead.rate);
    m.samples.assign(n, 0.0f);
    CRandom random{12345};
    for (double t = 0.4; t < lead.seconds - 0.2;)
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

// The ECG window's settings as it opens, over the whole block.
std::vector<double> WindowSettings()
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
    return p;
}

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

// The QRS of every lead here: a small Q, an R of 1 mV, an S.
std::vector<CWave> Qrs(double r = 1.0)
{
    return {{-0.025, -0.12 * r, 0.008}, {0.0, r, 0.010}, {0.025, -0.2 * r, 0.008}};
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
