// Screening, grouping and averaging of ECG beats, on beats found in a synthetic ECG
// with known R positions and on hand-made beat records.
#include <gtest/gtest.h>

#include "analysis/AutoMarkCalculation.h"
#include "analysis/ECGCycleGroups.h"
#include "analysis/ECGParameterTables.h"
#include "SyntheticEcg.h"

#include <cmath>
#include <vector>

namespace ECGCycleGroupsTestFile
{

namespace
{

class CAnswers : public IECGScreeningQuestions
{
public:
    bool remember = true;
    bool reset = true;
    int rememberAsked = 0;
    int resetAsked = 0;
    wxString lastReport;
    bool RememberManualChoices() override
    {
        ++rememberAsked;
        return remember;
    }
    bool ResetArtifactLimits(const wxString& report) override
    {
        ++resetAsked;
        lastReport = report;
        return reset;
    }
};

// Detection settings for the synthetic ECG at 1 kHz: beats at most 200 bpm, QRS
// 10 ms, a window of 250 ms before R (pre-P 50 + P-R 200) and 700 ms in all, and
// artefact limits that let everything pass.
std::vector<double> Settings()
{
    std::vector<double> p(ECGSetting::ECG_SETTING_COUNT, 0.0);
    p[ECGSetting::ThresholdSensitivity] = 2;
    p[ECGSetting::AverageLength] = 5;
    p[ECGSetting::RateMin] = 0;
    p[ECGSetting::RateMax] = 200;
    p[ECGSetting::QRSWidth] = 10;
    p[ECGSetting::PrePBaseline] = 50;
    p[ECGSetting::MaxPR] = 200;
    p[ECGSetting::MaxRT] = 400;
    p[ECGSetting::CycleDuration] = 700;
    p[ECGSetting::IsoelectricLine] = 1;
    p[46] = 5; // derivative smoothing
    p[ECGSetting::RAmpMin] = -1e6;
    p[ECGSetting::RAmpMax] = 1e6;
    p[ECGSetting::ActivityMin] = -1e6;
    p[ECGSetting::ActivityMax] = 1e6;
    p[ECGSetting::NoiseMin] = -1e6;
    p[ECGSetting::NoiseMax] = 1e6;
    p[ECGSetting::MinimumMin] = -1e6;
    p[ECGSetting::MinimumMax] = 1e6;
    p[ECGSetting::PAmpMin] = -1e6;
    p[ECGSetting::PAmpMax] = 1e6;
    p[ECGSetting::TAmpMin] = -1e6;
    p[ECGSetting::TAmpMax] = 1e6;
    p[ECGSetting::DeltaRRMin] = -1e6;
    p[ECGSetting::DeltaRRMax] = 1e6;
    return p;
}

// Runs the beat pass over a synthetic ECG with R peaks at `beats`.
CECGCycleGroups FindCycles(const std::vector<int64_t>& beats, int64_t n, std::vector<double> p)
{
    const CAutoMarkQueue ecg = SyntheticEcg<CAutoMarkQueue>(n, beats);
    // Thresholds that find every beat of the synthetic ECG (as the beat-pass tests use).
    p[ECGSetting::DetectionThreshold] = 1e8;
    p[ECGSetting::DetectionThresholdLow] = 1e6;
    CECGCycleGroups groups;
    CAutoMarkCalculation engine;
    engine.FindRWaveCycles(ecg, groups.m_cycles, groups.m_waveforms, 1000.0f, 0, -1, p, 0.0, 0, nullptr, 0.0);
    return groups;
}

// A hand-made beat record.
ECGBeatRecord Beat(int block, int r, double bpm, int state = 1)
{
    ECGBeatRecord c;
    c.m_status = state;
    c.m_block_number = block;
    c.m_r_index = r;
    c.m_beat_number = r;
    c.m_parameters[ECGBeatRecord::HEART_RATE] = bpm;
    return c;
}

// Beats plus the two summary rows and one window each.
CECGCycleGroups Records(std::vector<ECGBeatRecord> beats, size_t window = 4)
{
    CECGCycleGroups g;
    g.m_cycles = std::move(beats);
    for (size_t i = 0; i < g.m_cycles.size(); ++i)
        g.m_waveforms.emplace_back(window, 1.0f);
    g.m_cycles.push_back(ECGBeatRecord{});
    g.m_cycles.push_back(ECGBeatRecord{});
    return g;
}
} // namespace

// Regular beats every 800 ms with one premature beat: the R-R intervals around it
// change by far more than the delta RR limits allow, so the beats measured on those
// intervals are screened out as artefacts, listed as outliers and averaged nowhere;
// the others are grouped five by five.
TEST(ECGCycleGroupsTest, EctopicBeatsAreScreenedOutOfTheGroups)
{
    // R peaks every 800 samples from 400 to 18800; the 8th beat comes 300 samples early.
    std::vector<int64_t> beats;
    for (int64_t r = 400; r < 19200; r += 800)
        beats.push_back(r);
    beats[7] -= 300;
    std::vector<double> p = Settings();
    p[ECGSetting::DeltaRRMin] = -150;
    p[ECGSetting::DeltaRRMax] = 150;
    CECGCycleGroups g = FindCycles(beats, 20400, p);

    // Every beat is found at its R, the last one too: its QRS is whole.
    const int n = static_cast<int>(beats.size());
    ASSERT_EQ(g.RealCycleCount(), n);
    ASSERT_EQ(g.CycleCount(), n);
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(g.m_cycles[static_cast<size_t>(i)].m_r_index, beats[static_cast<size_t>(i)], 2) << i;

    // By hand: the interval of beat i is beats[i+1] - beats[i]; its change from the
    // previous one (the first beat: its own interval) decides. The last beat has no
    // interval of its own: its change is 0.
    std::vector<int> expectedState(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        if (i == n - 1)
        {
            expectedState[static_cast<size_t>(i)] = 1;
            continue;
        }
        const double rr = static_cast<double>(beats[static_cast<size_t>(i) + 1] - beats[static_cast<size_t>(i)]);
        const double prev = i == 0 ? 0.0 : static_cast<double>(beats[static_cast<size_t>(i)] - beats[static_cast<size_t>(i) - 1]);
        const double change = rr - prev;
        expectedState[static_cast<size_t>(i)] = (change >= -150 && change <= 150) ? 1 : 0;
    }
    // Beat 0 (change = its own interval), and beats 6, 7 and 8 around the early beat.
    EXPECT_EQ(expectedState[0], 0);
    EXPECT_EQ(expectedState[6] + expectedState[7] + expectedState[8], 0);

    CAnswers answers;
    wxString included, excluded;
    const auto outcome = g.Screen(p, answers, included, excluded, 1000.0f, 0);
    int accepted = 0;
    for (int i = 0; i < n; ++i)
    {
        EXPECT_EQ(g.m_cycles[static_cast<size_t>(i)].m_status, expectedState[static_cast<size_t>(i)]) << i;
        accepted += expectedState[static_cast<size_t>(i)];
    }
    EXPECT_EQ(outcome.accepted, accepted);
    EXPECT_EQ(outcome.rejected, n - accepted);
    EXPECT_EQ(answers.resetAsked, 0);
    EXPECT_EQ(answers.rememberAsked, 0);

    // Groups of five accepted beats: no group average holds a rejected beat.
    std::vector<int> acceptedIndex;
    for (int i = 0; i < n; ++i)
        if (expectedState[static_cast<size_t>(i)] == 1)
            acceptedIndex.push_back(i);
    const int groups = static_cast<int>(acceptedIndex.size()) / 5;
    ASSERT_EQ(g.GroupCount(), groups);
    for (int k = 0; k < groups; ++k)
    {
        int first = 0, end = 0;
        ASSERT_TRUE(g.GroupSpan(k, first, end));
        int inGroup = 0;
        for (int i = first; i < end; ++i)
            inGroup += g.m_cycles[static_cast<size_t>(i)].m_status >= 1;
        EXPECT_EQ(inGroup, 5) << k;
        EXPECT_EQ(end, acceptedIndex[static_cast<size_t>(k * 5 + 4)] + 1);
    }
    // The outliers text names each rejected beat (block 1, beat number = index + 1).
    const wxString report = g.CycleReport();
    for (int i = 0; i < n; ++i)
        if (expectedState[static_cast<size_t>(i)] == 0 && i < acceptedIndex[static_cast<size_t>(groups * 5 - 1)])
            EXPECT_NE(report.Find(wxString::Format("cycle#\tB1:%d\n", i + 1)), wxNOT_FOUND) << i;

    // Each group's row: R-R by hand from the accepted beats' own intervals (the last
    // beat, which has none, counts no interval, not the one before it twice).
    std::vector<std::vector<double>> rows;
    std::vector<CAutoMarkQueue> averages;
    g.AverageGroups(p, 1000.0f, rows, averages);
    ASSERT_EQ(rows.size(), static_cast<size_t>(groups));
    for (int k = 0; k < groups; ++k)
    {
        double sum = 0;
        int intervals = 0;
        for (int j = 0; j < 5; ++j)
        {
            const size_t i = static_cast<size_t>(acceptedIndex[static_cast<size_t>(k * 5 + j)]);
            if (i + 1 < beats.size())
            {
                sum += static_cast<double>(beats[i + 1] - beats[i]);
                ++intervals;
            }
        }
        EXPECT_EQ(intervals, k == groups - 1 ? 4 : 5);
        EXPECT_NEAR(rows[static_cast<size_t>(k)][ECGParameters::RR_INTERVAL], sum / intervals, 1e-6);
        EXPECT_NEAR(rows[static_cast<size_t>(k)][ECGParameters::HEART_RATE], 60000.0 / (sum / intervals), 1e-6);
        EXPECT_EQ(rows[static_cast<size_t>(k)][ECGParameters::GROUP], k);
        // R of the average sits 250 samples into the window (pre-P + P-R).
        EXPECT_EQ(rows[static_cast<size_t>(k)][ECGParameters::R_PEAK], 250);
    }
}

// Every beat rejected: the report names the limit and, on Yes, the limits are widened
// so that all beats pass; on No nothing is grouped.
TEST(ECGCycleGroupsTest, AllRejectedAsksAndWidensTheLimits)
{
    std::vector<int64_t> beats;
    for (int64_t r = 400; r < 10000; r += 800)
        beats.push_back(r);
    std::vector<double> p = Settings();
    p[ECGSetting::RateMin] = 100; // 75 bpm beats all fail
    p[ECGSetting::RateMax] = 200;
    for (bool yes : {true, false})
    {
        SCOPED_TRACE(yes);
        std::vector<double> q = p;
        CECGCycleGroups g = FindCycles(beats, 10400, q);
        ASSERT_GT(g.RealCycleCount(), 5);
        CAnswers answers;
        answers.reset = yes;
        wxString included, excluded;
        const auto outcome = g.Screen(q, answers, included, excluded, 1000.0f, 0);
        EXPECT_EQ(answers.resetAsked, 1);
        EXPECT_NE(answers.lastReport.Find("Rejected due to Rate Setting: " +
                                          wxString::Format("%d", g.RealCycleCount()) + " cycles"),
                  wxNOT_FOUND);
        EXPECT_EQ(answers.lastReport.Find("R amp Setting"), wxNOT_FOUND);
        if (yes)
        {
            EXPECT_EQ(outcome.accepted, g.RealCycleCount());
            EXPECT_EQ(q[ECGSetting::RateMin], 0);
            EXPECT_EQ(q[ECGSetting::RateMax], 200); // 75 bpm was below the upper limit already
            EXPECT_GE(g.GroupCount(), 1);
        }
        else
        {
            EXPECT_EQ(outcome.accepted, 0);
            EXPECT_EQ(q[ECGSetting::RateMin], 100);
            EXPECT_EQ(g.GroupCount(), 0);
        }
    }
}

// Widening by hand-computed margins: an upper limit moves to the largest rejected
// value + 1 (+ 10 for activity and noise); the delta RR limits move both ways.
TEST(ECGCycleGroupsTest, WidenLimitsTable)
{
    struct SCase
    {
        int measure;
        double lowest, highest;
        size_t lowerSlot, upperSlot;
        double lower, upper;
    };
    const SCase cases[] = {
        {CECGCycleGroups::M_RATE, 210, 250, ECGSetting::RateMin, ECGSetting::RateMax, 0, 251},
        {CECGCycleGroups::M_ACTIVITY, 5, 900, ECGSetting::ActivityMin, ECGSetting::ActivityMax, 0, 910},
        {CECGCycleGroups::M_NOISE, 3, 4, ECGSetting::NoiseMin, ECGSetting::NoiseMax, 0, 20}, // below the upper limit: unchanged
        {CECGCycleGroups::M_DELTA_RR, -400, 300, ECGSetting::DeltaRRMin, ECGSetting::DeltaRRMax, -401, 301},
    };
    for (const SCase& c : cases)
    {
        std::vector<double> p = Settings();
        p[ECGSetting::RateMax] = 200;
        p[ECGSetting::ActivityMax] = 100;
        p[ECGSetting::NoiseMax] = 20;
        p[ECGSetting::DeltaRRMin] = -100;
        p[ECGSetting::DeltaRRMax] = 100;
        CECGCycleGroups::SScreening o;
        o.count[c.measure] = 2;
        o.lowest[c.measure] = c.lowest;
        o.highest[c.measure] = c.highest;
        CECGCycleGroups::WidenLimits(o, p);
        EXPECT_EQ(p[c.lowerSlot], c.lower) << c.measure;
        EXPECT_EQ(p[c.upperSlot], c.upper) << c.measure;
    }
}

// Hand choices: Yes to "remember" keeps them through a new screening, No tests them again.
TEST(ECGCycleGroupsTest, ManualChoicesSurviveOnlyWhenRemembered)
{
    for (bool remember : {true, false})
    {
        SCOPED_TRACE(remember);
        CECGCycleGroups g = Records({Beat(0, 100, 60), Beat(0, 200, 60), Beat(0, 300, 500), Beat(0, 400, 60)});
        std::vector<double> p = Settings();
        p[ECGSetting::AverageLength] = 10;
        CAnswers answers;
        wxString inc, exc;
        g.Screen(p, answers, inc, exc, 1000.0f, 0);
        EXPECT_EQ(g.m_cycles[2].m_status, 0); // 500 bpm
        EXPECT_EQ(answers.rememberAsked, 0);
        // Tick the rejected beat, untick an accepted one.
        EXPECT_TRUE(g.SetChecked(2, true));
        EXPECT_TRUE(g.SetChecked(0, false));
        EXPECT_FALSE(g.SetChecked(1, true)); // already included
        EXPECT_TRUE(g.m_manual_edits);
        answers.remember = remember;
        g.Screen(p, answers, inc, exc, 1000.0f, 0);
        EXPECT_EQ(answers.rememberAsked, 1);
        if (remember)
        {
            EXPECT_EQ(g.m_cycles[2].m_status, 3);
            EXPECT_EQ(g.m_cycles[0].m_status, -3);
            EXPECT_EQ(inc, "2,");
            EXPECT_EQ(exc, "0,");
            const wxString report = g.CycleReport();
            EXPECT_NE(report.Find("cycle#\tB1:100\tManual\n"), wxNOT_FOUND);
            EXPECT_NE(report.Find("Cycles Marked OK.\n\nGroup#:\t 1\tcycle#\tB1:300\n"), wxNOT_FOUND);
        }
        else
        {
            EXPECT_EQ(g.m_cycles[2].m_status, 0);
            EXPECT_EQ(g.m_cycles[0].m_status, 1);
            EXPECT_TRUE(inc.empty());
            EXPECT_FALSE(g.m_manual_edits);
        }
    }
}

TEST(ECGCycleGroupsTest, ToggleTransitions)
{
    // state, checked, next
    const int table[][3] = {{0, 1, 3},  {-3, 1, 1}, {1, 1, 1},  {2, 1, 2},   {-2, 1, 2}, {3, 1, 2},
                            {2, 0, -2}, {3, 0, 0},  {1, 0, -3}, {0, 0, 0},   {-3, 0, -2}, {-2, 0, -2}};
    for (const auto& row : table)
        EXPECT_EQ(CECGCycleGroups::ToggledState(row[0], row[1] != 0), row[2]) << row[0] << "," << row[1];
}

// Group boundaries by hand: cycles or seconds, blocks always separate, excluded beats
// sit inside the group that spans them.
TEST(ECGCycleGroupsTest, FormGroupsTable)
{
    struct SCase
    {
        const char* name;
        std::vector<ECGBeatRecord> beats;
        double length; // cycles, or negated seconds
        std::vector<int> posts;
    };
    const std::vector<ECGBeatRecord> six = {Beat(0, 1000, 60), Beat(0, 2000, 60), Beat(0, 3000, 60),
                                            Beat(0, 4000, 60), Beat(0, 5000, 60), Beat(0, 6000, 60)};
    const SCase cases[] = {
        {"one cycle each", six, 1, {0, 1, 2, 3, 4, 5, 6}},
        {"two cycles", six, 2, {0, 2, 4, 6}},
        {"four: the rest is no group", six, 4, {0, 4}},
        {"more than there are: one group", six, 50, {0, 6}},
        {"excluded beat inside its group",
         {Beat(0, 1000, 60), Beat(0, 2000, 60, 0), Beat(0, 3000, 60), Beat(0, 4000, 60), Beat(0, 5000, 60)},
         2,
         {0, 3, 5}},
        {"block change ends a group",
         {Beat(0, 1000, 60), Beat(0, 2000, 60), Beat(1, 100, 60), Beat(1, 1100, 60), Beat(1, 2100, 60)},
         2,
         {0, 2, 4}},
        {"block change with one cycle each",
         {Beat(0, 1000, 60), Beat(1, 100, 60), Beat(1, 1100, 60)},
         1,
         {0, 1, 2, 3}},
        // 2.5 s at 1 kHz = 2500 samples from the range start 0: the first beat sets end
        // to max(2500, 1000 + 2500); the beat at 4000 closes, end 6000; the beat at
        // 5000 starts a group (end max(6000, 7500)) that the data ends first.
        {"seconds", six, -2.5, {0, 4}},
        {"seconds with a block change",
         {Beat(0, 1000, 60), Beat(0, 2000, 60), Beat(1, 100, 60), Beat(1, 1100, 60), Beat(1, 2100, 60)},
         -1.5,
         {0, 2, 5}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CECGCycleGroups g = Records(c.beats);
        g.FormGroups(c.length, 1000.0f, 0);
        EXPECT_EQ(g.m_group_bounds, c.posts);
    }
}

// Averages: R-R and heart rate by hand, and blanks (never NaN) where there is nothing
// to average or no R-R interval.
TEST(ECGCycleGroupsTest, GroupRowsByHandAndBlanks)
{
    // Rates 60 and 75 bpm at 1 kHz: intervals 1000 and 800 samples, mean 900 ms.
    CECGCycleGroups g = Records({Beat(0, 1000, 60), Beat(0, 2000, 75), Beat(0, 3000, 60, 0), Beat(0, 4000, 0)}, 700);
    g.m_cycles[0].m_parameters[ECGBeatRecord::RR_CHANGE] = 100;
    g.m_cycles[1].m_parameters[ECGBeatRecord::RR_CHANGE] = -200;
    g.m_cycles[1].m_block_start = 5;
    g.m_group_bounds = {0, 2, 3, 4};
    std::vector<double> p = Settings();
    std::vector<std::vector<double>> rows;
    std::vector<CAutoMarkQueue> averages;
    g.AverageGroups(p, 1000.0f, rows, averages);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_NEAR(rows[0][ECGParameters::RR_INTERVAL], 900, 1e-9);
    EXPECT_NEAR(rows[0][ECGParameters::HEART_RATE], 60000.0 / 900, 1e-9);
    // Delta RR over two beats: 800 ms - 1000 ms (their own changes, 100 and -200,
    // do not enter: the first refers to a beat outside the group).
    EXPECT_NEAR(rows[0][ECGParameters::DELTA_RR], -200, 1e-9);
    // One beat: its own change.
    EXPECT_EQ(rows[2][ECGParameters::DELTA_RR], 0);
    EXPECT_NEAR(rows[0][ECGParameters::TIME_AT_R], 1.0, 1e-9);
    // Group 1 holds only an excluded beat: blanks (-1 where -1 means "none", no
    // number in the amplitudes, where -1 would be a value).
    for (size_t k = 1; k < ECGParameters::ROW_LENGTH; ++k)
        if (k >= 14 && k <= 20)
            EXPECT_FALSE(std::isfinite(rows[1][k])) << k;
        else
            EXPECT_EQ(rows[1][k], -1) << k;
    EXPECT_TRUE(averages[1].empty());
    // Group 2: a beat with a rate of 0 has no R-R interval: blank rate, R-R and QTc.
    EXPECT_EQ(rows[2][ECGParameters::RR_INTERVAL], -1);
    EXPECT_EQ(rows[2][ECGParameters::HEART_RATE], -1);
    EXPECT_EQ(rows[2][ECGParameters::QTC], -1);
    for (size_t r : {0u, 2u})
        for (double v : rows[r])
            EXPECT_TRUE(std::isfinite(v));
    // T-P needs both neighbours' R-R: blank next to a blank group, 0 for the last row.
    EXPECT_EQ(rows[0][ECGParameters::TP_DURATION], -1);
    EXPECT_EQ(rows[2][ECGParameters::TP_DURATION], 0);

    // No group at all: no rows.
    CECGCycleGroups none;
    none.AverageGroups(p, 1000.0f, rows, averages);
    EXPECT_TRUE(rows.empty());
}

// A group whose last beat's window the end of the recording cut short: each sample of
// the average is the mean of the included beats that hold it (worked by hand), the
// average as long as the longest window; the last beat, with no R-R interval of its
// own, adds none to the group's rate (not the one before it twice); an excluded
// beat adds nothing.
TEST(ECGCycleGroupsTest, AShortLastWindowAveragesTheSamplesItHolds)
{
    CECGCycleGroups g = Records({Beat(0, 1000, 60), Beat(0, 2000, 75), Beat(0, 2800, 75, 0), Beat(0, 3600, 75)});
    const float values[4] = {2.0f, 4.0f, 100.0f, 9.0f};
    for (size_t i = 0; i < 4; ++i)
        g.m_waveforms[i] = CAutoMarkQueue(i == 3 ? 2 : 5, values[i]);
    g.m_cycles[3].m_rr_unknown = true;
    g.m_group_bounds = {0, 4};
    const CAutoMarkQueue average = g.AverageBeats(0, 4);
    ASSERT_EQ(average.size(), 5u);
    EXPECT_FLOAT_EQ(average[0], 5.0f); // (2 + 4 + 9) / 3
    EXPECT_FLOAT_EQ(average[1], 5.0f);
    for (size_t j = 2; j < 5; ++j)
        EXPECT_FLOAT_EQ(average[j], 3.0f) << j; // (2 + 4) / 2
    std::vector<std::vector<double>> rows;
    std::vector<CAutoMarkQueue> averages;
    g.AverageGroups(Settings(), 1000.0f, rows, averages);
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_EQ(averages.size(), 1u);
    EXPECT_TRUE(std::equal(averages[0].begin(), averages[0].end(), average.begin(), average.end()));
    // 1000 and 800 ms: the included beats' own intervals.
    EXPECT_NEAR(rows[0][ECGParameters::RR_INTERVAL], 900, 1e-9);
    EXPECT_TRUE(g.AverageBeats(2, 3).empty()) << "a group of an excluded beat has no average";
}

// PR, QRS, QT and QTc of a row whose wave points were placed by hand (as a drag does),
// against hand values: at 1 kHz, P begin 100, Q begin 250, S end 300, T end 700,
// R-R 1000 ms. And T-P from hand-placed points of two rows.
TEST(ECGCycleGroupsTest, IntervalsFromWavePointsByHand)
{
    CAutoMarkQueue beat(900, 0.0f);
    std::vector<double> row(ECGParameters::ROW_LENGTH, 0.0);
    row[ECGParameters::RR_INTERVAL] = 800;
    row[ECGParameters::HEART_RATE] = 75;
    const double points[] = {100, 150, 200, 250, 260, 270, 290, 300, 400, 500, 700};
    for (size_t k = 0; k < 11; ++k)
        row[ECGParameters::P_BEGIN + k] = points[k];
    struct SCase
    {
        int qtcType;
        double qtc;
    };
    // QT = 450 ms, RR = 0.8 s.
    const SCase cases[] = {{0, 450 / std::sqrt(0.8)},
                           {1, 450 / std::cbrt(0.8)},
                           {2, 450 + 154 * (1 - 0.8)},
                           {3, 450 + 1.75 * (75 - 60)}};
    CAutoMarkCalculation engine;
    for (const SCase& c : cases)
    {
        std::vector<double> p = Settings();
        p[ECGSetting::QTcType] = c.qtcType;
        ASSERT_EQ(engine.MeasureECGIntervals(beat, row, 1000.0f, p), 0);
        EXPECT_NEAR(row[ECGParameters::PR], 150, 1e-9);
        EXPECT_NEAR(row[ECGParameters::QRS], 50, 1e-9);
        EXPECT_NEAR(row[ECGParameters::QT], 450, 1e-9);
        EXPECT_NEAR(row[ECGParameters::QTC], c.qtc, 1e-9) << c.qtcType;
    }
    // Half the rate: intervals in ms double.
    engine.MeasureECGIntervals(beat, row, 500.0f, Settings());
    EXPECT_NEAR(row[ECGParameters::QT], 900, 1e-9);
    // R-R of 0: QTc blank.
    row[ECGParameters::RR_INTERVAL] = 0;
    engine.MeasureECGIntervals(beat, row, 1000.0f, Settings());
    EXPECT_EQ(row[ECGParameters::QTC], -1);

    // T-P of a: mean R-R (800, 1000) - ((R - Pb of b) + (Te - R of a)) = 900 - (160 + 440).
    std::vector<std::vector<double>> rows(2, row);
    rows[0][ECGParameters::RR_INTERVAL] = 800;
    rows[1][ECGParameters::RR_INTERVAL] = 1000;
    CECGCycleGroups::FillTPDurations(rows, 1000.0f);
    EXPECT_NEAR(rows[0][ECGParameters::TP_DURATION], 300, 1e-9);
}

TEST(ECGParameterTablesTest, WordsDecimalsAndBlanks)
{
    using namespace ECGParameters;
    const wxString* titles = Titles();
    const wxString* names = ShortNames();
    const struct
    {
        size_t index;
        const char* title;
        const char* name;
    } cases[] = {{0, "Beat #(#)", "#"},       {2, "Heart Rate", "HR"},       {3, "R-RInterval", "R-RInterval"},
                 {4, "Delta RR", "Delta RR"}, {14, "P Amplitude", "P Amp."}, {19, "ST Height", "ST Ht."},
                 {24, "Max dRdt", "Max dRdt"}, {25, "Pb-R Interval", "Pb-R"}, {35, "Te-Tp Interval", "Te-Tp "},
                 {36, "IsoElectric Amp", "IsoAmp"}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(titles[c.index], c.title) << c.index;
        EXPECT_EQ(names[c.index], c.name) << c.index;
    }
    for (size_t i = 0; i < COUNT; ++i)
        EXPECT_EQ(Decimals()[i], (i == 0 || i == 2) ? 0 : 3) << i;
    const auto blank = BlankIfMinusOne();
    for (size_t i = 0; i < 256; ++i)
        EXPECT_EQ(blank.test(i), i < 14 || i > 20) << i;
    EXPECT_NE(HelpPage().Find("<title>ECG Algorithms</title>"), wxNOT_FOUND);
    EXPECT_NE(HelpPage().Find("charset=windows-1252"), wxNOT_FOUND);
}

}  // namespace ECGCycleGroupsTestFile
