// The QRS detector and its beat finder on a real ECG at every rate the recorders use,
// scored against the beats independent detectors find in it, and on synthetic beats
// where the old detector went deaf (a flat baseline, a huge artefact, a lost signal).
#include "analysis/AutoMarkCalculation.h"
#include "analysis/QrsDetector.h"
#include "support/RealEcg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace QrsDetectorTestFile
{
// The ECG window's settings as it opens: typical QRS width 35 ms, rates up to
// 1000 beats/min, threshold sensitivity 2.
CQrsDetectorSettings WindowDefaults(double rate)
{
    CQrsDetectorSettings s;
    s.rate = rate;
    s.qrsWidthMs = 35.0;
    s.highestRateBpm = 1000.0;
    s.sensitivity = 2.0;
    return s;
}

// The spacing the beat pass keeps between marks: the least R-R interval the highest
// rate allows, in samples, made odd.
int32_t Spacing(double rate, double highestBpm)
{
    return static_cast<int32_t>(60.0 * rate / highestBpm) / 2 * 2 + 1;
}

std::vector<double> Seconds(const CAutoMarkIndices& marks, double rate)
{
    std::vector<double> t;
    for (int32_t m : marks)
        t.push_back(m / rate);
    return t;
}

CAutoMarkQueue Queue(const std::vector<float>& samples)
{
    CAutoMarkQueue q(samples.size());
    std::copy(samples.begin(), samples.end(), q.begin());
    return q;
}

struct CRealCase
{
    int rate;
    double qrsMs;
    double highestBpm;
};

class RealEcgRates : public ::testing::TestWithParam<CRealCase>
{
};

TEST_P(RealEcgRates, FindsTheBeatsOfARealEcg)
{
    const CRealCase c = GetParam();
    std::string error;
    const std::vector<float>& samples = real_ecg::Samples(c.rate, error);
    ASSERT_FALSE(samples.empty()) << error;
    const std::vector<double>& reference = real_ecg::ReferenceBeats();
    ASSERT_GT(reference.size(), 450u);

    CQrsDetectorSettings s = WindowDefaults(c.rate);
    s.qrsWidthMs = c.qrsMs;
    s.highestRateBpm = c.highestBpm;
    CAutoMarkIndices marks;
    CAutoMarkCalculation().FindQrsBeats(Queue(samples), marks, s, 0, -1, Spacing(c.rate, c.highestBpm), nullptr,
                                        false);
    const std::vector<double> found = Seconds(marks, c.rate);
    const real_ecg::CScore score = real_ecg::Score(reference, found);
    EXPECT_GE(score.Sensitivity(), 0.98) << score.missed << " of " << reference.size() << " missed";
    EXPECT_GE(score.Predictivity(), 0.98) << score.extra << " extra of " << found.size();
    EXPECT_NEAR(real_ecg::MeanRate(found), real_ecg::MeanRate(reference), 2.0);
    RecordProperty("sensitivity", std::to_string(score.Sensitivity()));
    RecordProperty("predictivity", std::to_string(score.Predictivity()));
}

INSTANTIATE_TEST_SUITE_P(WindowDefaultsAndHuman, RealEcgRates,
                         ::testing::Values(CRealCase{250, 35, 1000}, CRealCase{360, 35, 1000},
                                           CRealCase{500, 35, 1000}, CRealCase{1000, 35, 1000},
                                           CRealCase{2000, 35, 1000}, CRealCase{360, 80, 200},
                                           CRealCase{1000, 80, 200}, CRealCase{2000, 80, 200}),
                         [](const ::testing::TestParamInfo<CRealCase>& info) {
                             return std::to_string(info.param.rate) + "Hz_QRS" +
                                    std::to_string(static_cast<int>(info.param.qrsMs)) + "ms";
                         });

// The same record played six times as fast stands for a rodent's heart (about 620
// beats/min, complexes of 10 to 25 ms): with the mouse preset (QRS 10 ms, up to 1000
// beats/min) the band moves up and the window shortens, and the beats are found.
TEST(QrsDetector, FindsTheBeatsOfARecordSixTimesFaster)
{
    std::string error;
    const std::vector<float>& samples = real_ecg::Samples(360, error);
    ASSERT_FALSE(samples.empty()) << error;
    constexpr double rate = 6 * 360.0;
    CQrsDetectorSettings s = WindowDefaults(rate);
    s.qrsWidthMs = 10.0;
    s.highestRateBpm = 1000.0;
    CAutoMarkIndices marks;
    CAutoMarkCalculation().FindQrsBeats(Queue(samples), marks, s, 0, -1, Spacing(rate, 1000.0), nullptr, false);
    std::vector<double> reference;
    for (double t : real_ecg::ReferenceBeats())
        reference.push_back(t / 6.0);
    const real_ecg::CScore score = real_ecg::Score(reference, Seconds(marks, rate), 0.05 / 6.0);
    EXPECT_GE(score.Sensitivity(), 0.97) << score.missed << " missed";
    EXPECT_GE(score.Predictivity(), 0.97) << score.extra << " extra";
}

// A comparator at 1 (rise) and 0.5 (fall) on the detection value sees exactly the
// beats the detector accepts, each rise before the beat is accepted and after the
// previous one.
TEST(QrsDetector, AComparatorOnItsOutputSeesItsOwnBeats)
{
    std::string error;
    const std::vector<float>& samples = real_ecg::Samples(500, error);
    ASSERT_FALSE(samples.empty()) << error;
    CQrsDetector d(WindowDefaults(500));
    std::vector<int64_t> rises, accepted;
    bool low = true;
    for (size_t i = 0; i < samples.size(); ++i)
    {
        const double y = d.Step(samples[i]);
        if (low && y >= CQrsDetector::UPPER_THRESHOLD)
        {
            rises.push_back(static_cast<int64_t>(i));
            low = false;
        }
        else if (y < CQrsDetector::LOWER_THRESHOLD)
            low = true;
        if (d.AcceptedBeat() >= 0)
            accepted.push_back(static_cast<int64_t>(i));
    }
    d.Finish();
    if (d.AcceptedBeat() >= 0)
        accepted.push_back(static_cast<int64_t>(samples.size()));
    ASSERT_GT(accepted.size(), 450u);
    ASSERT_EQ(rises.size(), accepted.size());
    for (size_t k = 0; k < rises.size(); ++k)
    {
        EXPECT_LE(rises[k], accepted[k]) << k;
        if (k > 0)
            EXPECT_GT(rises[k], accepted[k - 1]) << k;
    }
}

// The real ECG upright, inverted, and inverted from a pause at 150.5 s on (its
// electrodes swapped), at three rates, through the beat pass and through the
// detector as a channel runs it (each R as it accepts the beat): every beat's R lies
// on the same deflection, within 50 ms of the reference R peak (the upright record's
// largest sample near the complex), the first beats too, and the inverted
// lead's R waves are the upright lead's within a sample.
TEST(QrsDetector, PutsEveryRWaveOnTheSameDeflectionWhateverTheLeadsPolarity)
{
    struct CLead
    {
        const char* name;
        double invertFrom; // s
    };
    const CLead leads[] = {{"upright", real_ecg::RECORD_SECONDS}, {"inverted", 0.0}, {"inverted from 150.5 s", 150.5}};
    const auto channelRs = [](const std::vector<float>& x, const CQrsDetectorSettings& s)
    {
        CQrsDetector d(s);
        d.KeepHistory();
        CAutoMarkIndices rs;
        for (float v : x)
        {
            d.Step(v);
            if (d.AcceptedR() >= 0)
                rs.push_back(static_cast<int32_t>(d.AcceptedR()));
        }
        return rs;
    };
    for (int rate : {360, 500, 1000})
    {
        std::string error;
        const std::vector<float>& record = real_ecg::Samples(rate, error);
        ASSERT_FALSE(record.empty()) << error;
        const std::vector<double>& reference = real_ecg::ReferenceBeats();
        // The first beats each way: a channel's detector learns from its first two seconds.
        std::vector<double> first[2];
        for (double t : reference)
            for (int way = 0; way < 2; ++way)
                if (first[way].size() < 5 && t > 2.0 * way)
                    first[way].push_back(t);
        CAutoMarkIndices upright[2];
        for (const CLead& lead : leads)
        {
            std::vector<float> x = record;
            for (size_t k = static_cast<size_t>(lead.invertFrom * rate); k < x.size(); ++k)
                x[k] = -x[k];
            CAutoMarkIndices found[2];
            CAutoMarkCalculation().FindQrsBeats(Queue(x), found[0], WindowDefaults(rate), 0, -1,
                                                Spacing(rate, 1000.0), nullptr, false);
            found[1] = channelRs(x, WindowDefaults(rate));
            for (int way = 0; way < 2; ++way)
            {
                SCOPED_TRACE(std::string(lead.name) + (way ? ", channel" : ", beat pass") + " at " +
                             std::to_string(rate));
                const std::vector<double> t = Seconds(found[way], rate);
                const real_ecg::CScore near = real_ecg::Score(reference, t, 0.05);
                const real_ecg::CScore beats = real_ecg::Score(reference, t, 0.15);
                EXPECT_GE(beats.Sensitivity(), 0.97);
                EXPECT_GE(near.truePositives, 0.97 * beats.truePositives)
                    << near.truePositives << " of the " << beats.truePositives << " beats found have R within 50 ms";
                EXPECT_EQ(real_ecg::Score(first[way], t, 0.05).truePositives, 5) << "the first beats";
                if (lead.invertFrom >= real_ecg::RECORD_SECONDS)
                    upright[way] = found[way];
                else if (lead.invertFrom == 0.0)
                {
                    ASSERT_EQ(found[way].size(), upright[way].size());
                    for (size_t k = 0; k < found[way].size(); ++k)
                        EXPECT_LE(std::abs(found[way][k] - upright[way][k]), 1) << "R " << k;
                }
            }
            if (lead.invertFrom == 0.0)
            {
                // "Inverted QRS" asks for the lowest sample of each complex: on this lead, the same R.
                CAutoMarkIndices lowest;
                CAutoMarkCalculation().FindQrsBeats(Queue(x), lowest, WindowDefaults(rate), 0, -1,
                                                    Spacing(rate, 1000.0), nullptr, true);
                EXPECT_EQ(lowest, found[0]);
            }
        }
    }
}

// A synthetic ECG: a P wave, a QRS of Gaussian waves (Q, R 1 mV, S) and a T wave at
// every R-R interval of 0.7 to 0.95 s, on a flat line, sampled at `rate`.
struct CSynthetic
{
    std::vector<float> samples;
    std::vector<double> beats; // R wave times, s
};

CSynthetic SyntheticBeats(double rate, double seconds, double firstBeat = 0.5)
{
    CSynthetic s;
    const size_t n = static_cast<size_t>(seconds * rate);
    s.samples.assign(n, 0.0f);
    uint32_t seed = 7;
    for (double t = firstBeat; t < seconds - 0.5;)
    {
        s.beats.push_back(t);
        seed = seed * 1664525u + 1013904223u;
        t += 0.7 + 0.25 * static_cast<double>(seed >> 8) / 16777216.0;
    }
    const auto wave = [&](double centre, double width, double height) {
        const int64_t from = std::max<int64_t>(0, static_cast<int64_t>((centre - 4 * width) * rate));
        const int64_t to = std::min<int64_t>(static_cast<int64_t>(n), static_cast<int64_t>((centre + 4 * width) * rate));
        for (int64_t i = from; i < to; ++i)
        {
            const double z = (static_cast<double>(i) / rate - centre) / width;
            s.samples[static_cast<size_t>(i)] += static_cast<float>(height * std::exp(-0.5 * z * z));
        }
    };
    for (double r : s.beats)
    {
        wave(r - 0.16, 0.02, 0.12);
        wave(r - 0.025, 0.008, -0.1);
        wave(r, 0.01, 1.0);
        wave(r + 0.025, 0.008, -0.25);
        wave(r + 0.28, 0.05, 0.3);
    }
    return s;
}

std::vector<double> Beats(const std::vector<float>& samples, double rate, const CQrsDetectorSettings& s)
{
    CAutoMarkIndices marks;
    CAutoMarkCalculation().FindQrsBeats(Queue(samples), marks, s, 0, -1, Spacing(rate, s.highestRateBpm), nullptr,
                                        false);
    return Seconds(marks, rate);
}

// Where the detector of old went deaf or blind: every beat is found on a clean flat
// line, after a jump far larger than any beat (which is taken for one, and may move
// the mark of the beat just before it), after ten seconds without signal,
// around one beat ten times taller than the rest, and across samples without value.
TEST(QrsDetector, StaysAwakeThroughWhatDeafenedTheOldDetector)
{
    struct Case
    {
        const char* what;
        void (*spoil)(CSynthetic&, double rate);
        double lostFrom, lostTo; // s, beats there need not be found
    };
    const Case cases[] = {
        {"a clean flat line", [](CSynthetic&, double) {}, 0, 0},
        {"a jump of 50 mV for a quarter of a second",
         [](CSynthetic& s, double rate) {
             for (size_t i = static_cast<size_t>(20.0 * rate); i < static_cast<size_t>(20.25 * rate); ++i)
                 s.samples[i] += 50.0f;
         },
         19.6, 21.3},
        {"ten seconds without signal",
         [](CSynthetic& s, double rate) {
             for (size_t i = static_cast<size_t>(20.0 * rate); i < static_cast<size_t>(30.0 * rate); ++i)
                 s.samples[i] = 0.0f;
         },
         19.9, 30.1},
        {"one beat ten times taller",
         [](CSynthetic& s, double rate) {
             const double r = s.beats[25];
             for (size_t i = static_cast<size_t>((r - 0.05) * rate); i < static_cast<size_t>((r + 0.05) * rate); ++i)
                 s.samples[i] *= 10.0f;
         },
         0, 0},
        {"samples without value",
         [](CSynthetic& s, double rate) {
             for (size_t i = static_cast<size_t>(20.0 * rate); i < static_cast<size_t>(20.2 * rate); ++i)
                 s.samples[i] = std::nanf("");
         },
         19.9, 21.0},
    };
    for (double rate : {250.0, 2000.0})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(static_cast<int>(rate)));
            CSynthetic s = SyntheticBeats(rate, 60.0);
            c.spoil(s, rate);
            std::vector<double> expected;
            for (double t : s.beats)
                if (t < c.lostFrom || t > c.lostTo)
                    expected.push_back(t);
            std::vector<double> found = Beats(s.samples, rate, WindowDefaults(rate));
            std::vector<double> kept;
            for (double t : found)
                if (t < c.lostFrom || t > c.lostTo)
                    kept.push_back(t);
            const real_ecg::CScore score = real_ecg::Score(expected, kept, 1.5 / rate + 0.002);
            EXPECT_EQ(score.missed, 0);
            EXPECT_EQ(score.extra, 0);
        }
}

// The filters and windows are set in seconds: the same beats, on their R waves, at
// every rate.
TEST(QrsDetector, TheSameBeatsAtEveryRate)
{
    for (double rate : {100.0, 250.0, 360.0, 1000.0, 4000.0})
    {
        SCOPED_TRACE(rate);
        const CSynthetic s = SyntheticBeats(rate, 30.0, 0.3);
        const std::vector<double> found = Beats(s.samples, rate, WindowDefaults(rate));
        ASSERT_EQ(found.size(), s.beats.size());
        for (size_t k = 0; k < found.size(); ++k)
            EXPECT_NEAR(found[k], s.beats[k], 1.0 / rate) << k;
    }
}

// The trace of the detection value lies under its samples, whatever the rate: the
// spike filter makes the detector give each value a few samples late (about 40 ms at
// 125/s, 5 ms at 4000/s), and the trace takes that back. The energy's peak after each
// beat lies as long after the R wave at every rate (its filters are set in seconds).
TEST(QrsDetector, TheTraceLiesUnderItsSamplesAtEveryRate)
{
    std::vector<double> lags;
    for (double rate : {125.0, 250.0, 1000.0, 4000.0})
    {
        SCOPED_TRACE(rate);
        const CSynthetic s = SyntheticBeats(rate, 30.0, 0.3);
        CQrsDetector d(WindowDefaults(rate));
        d.Learn(s.samples.data(), s.samples.size());
        const std::vector<double> trace = d.Trace(s.samples.data(), s.samples.size());
        ASSERT_EQ(trace.size(), s.samples.size());
        // The median time from each R wave to the trace's highest value within 0.2 s.
        std::vector<double> lag;
        for (double r : s.beats)
        {
            const auto from = static_cast<size_t>(r * rate);
            const size_t to = std::min(trace.size(), from + static_cast<size_t>(0.2 * rate));
            if (to <= from)
                continue;
            const size_t peak = static_cast<size_t>(std::max_element(trace.begin() + static_cast<std::ptrdiff_t>(from),
                                                                     trace.begin() + static_cast<std::ptrdiff_t>(to)) -
                                                    trace.begin());
            if (trace[peak] >= CQrsDetector::UPPER_THRESHOLD)
                lag.push_back(static_cast<double>(peak) / rate - r);
        }
        ASSERT_GT(lag.size(), s.beats.size() / 2);
        std::nth_element(lag.begin(), lag.begin() + static_cast<std::ptrdiff_t>(lag.size() / 2), lag.end());
        lags.push_back(lag[lag.size() / 2]);
    }
    for (double lag : lags)
        EXPECT_NEAR(lag, lags.back(), 0.008);
}

// A stretch shorter than the two seconds of learning, or one without any beat.
TEST(QrsDetector, ShortAndEmptyStretches)
{
    const double rate = 500.0;
    const CSynthetic s = SyntheticBeats(rate, 30.0, 0.3);
    // The stretch from 10 s to 11.6 s holds two or three beats; each found is a beat.
    const CAutoMarkQueue q = Queue(s.samples);
    CAutoMarkIndices marks;
    CAutoMarkCalculation().FindQrsBeats(q, marks, WindowDefaults(rate), 5000, 5800, 1, nullptr, false);
    std::vector<double> inside;
    for (double t : s.beats)
        if (t > 10.0 && t < 11.6)
            inside.push_back(t);
    const real_ecg::CScore score = real_ecg::Score(inside, Seconds(marks, rate), 0.004);
    EXPECT_EQ(score.missed, 0);
    EXPECT_EQ(score.extra, 0);
    // No signal, no beats; a start at or past the end, none either.
    const CAutoMarkQueue flat(5000, 0.25f);
    CAutoMarkCalculation().FindQrsBeats(flat, marks, WindowDefaults(rate), 0, -1, 1, nullptr, false);
    EXPECT_TRUE(marks.empty());
    CAutoMarkCalculation().FindQrsBeats(q, marks, WindowDefaults(rate), 20000, 10, 1, nullptr, false);
    EXPECT_TRUE(marks.empty());
}
} // namespace QrsDetectorTestFile
