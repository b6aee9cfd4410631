#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "analysis/AutoMarkCalculation.h"
#include "analysis/AutoMarkProgress.h"
#include "analysis/CompChannelSettings.h"
#include "computed/KymOnlineMOBD_ECGData.h"
#include "foundation/ResultCodes.h"

namespace AutoMarkCalculationTestFile
{

namespace
{
using Queue = CAutoMarkQueue;
using Marks = CAutoMarkIndices;
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

Queue Squares(int n)
{
    Queue q;
    for (int i = 0; i < n; ++i)
        q.push_back(static_cast<float>(i * i));
    return q;
}

Queue Filled(int n, float value)
{
    return Queue(static_cast<size_t>(n), value);
}

// n samples of `base` with single-sample spikes of `height` at the given indices.
Queue Spikes(int n, std::vector<int> at, float height = 3.0f, float base = 0.0f)
{
    Queue q = Filled(n, base);
    for (int i : at)
        q[static_cast<size_t>(i)] = height;
    return q;
}

// A detection queue that is high (10) on the given [from, to) stretches, else 0.
Queue HighOn(int n, std::vector<std::pair<int, int>> stretches)
{
    Queue q = Filled(n, 0.0f);
    for (auto [from, to] : stretches)
        for (int i = from; i < to; ++i)
            q[static_cast<size_t>(i)] = 10.0f;
    return q;
}

class CRecordingProgress : public IAutoMarkProgress
{
public:
    void ShowFoundCycles(const wxString& text, int found) override
    {
        m_texts.push_back(text);
        m_found.push_back(found);
    }
    std::vector<wxString> m_texts;
    std::vector<int> m_found;
};
} // namespace

// ---------------------------------------------------------------------------------
// Sample primitives

TEST(AutoMarkDerivativeTest, KernelOnSquaresAndShortStretches)
{
    CAutoMarkCalculation calc;
    {
        const Queue in = Squares(60);
        Queue out = Filled(60, -7.0f);
        ASSERT_EQ(calc.CalculateDerivative(in, out, 40, 0), 0);
        const float head[] = {116, 262, 528, 929, 1002, 714, 30, -366, -438, -150, 54};
        for (int j = 0; j < 7; ++j)
            EXPECT_EQ(out[j], -7.0f) << j;
        for (int j = 7; j <= 17; ++j)
            EXPECT_EQ(out[j], head[j - 7]) << j;
        for (int j = 18; j <= 39; ++j)
            EXPECT_EQ(out[j], 162.0f) << j;
        for (int j = 40; j < 60; ++j)
            EXPECT_EQ(out[j], -7.0f) << j;

        // The array form computes the same kernel on the first count elements.
        std::vector<float> src(in.begin(), in.begin() + 40), dst(40, -7.0f);
        ASSERT_EQ(calc.CalculateDerivative(src.data(), dst.data(), 40), 0);
        for (int j = 7; j < 40; ++j)
            EXPECT_EQ(dst[j], out[j]) << j;
    }
    struct Case
    {
        int size, outSize, count;
        int32_t result;
        int tailFrom, tailTo; // out[tailFrom .. tailTo) take the old out[tailFrom - 1]
    };
    const Case cases[] = {
        {60, 60, 9, vgf::ERR_INSUFFICIENT_DATA, 0, 0},  // count under 10: nothing written
        {60, 60, 12, 0, 6, 12},                          // no kernel output, only the tail
        {8, 8, 20, 0, 1, 7},                             // clipped to 7: primed, tail only
        {7, 7, 20, vgf::ERR_INSUFFICIENT_DATA, 0, 0},    // too short to prime the kernel
        {0, 0, 20, vgf::ERR_INSUFFICIENT_DATA, 0, 0},    // empty input
        {60, 30, 40, vgf::ERR_ARRAY_TOO_SMALL, 0, 0},    // output cannot hold the range
    };
    for (const Case& c : cases)
    {
        const Queue in = Squares(c.size);
        Queue out;
        for (int k = 0; k < c.outSize; ++k)
            out.push_back(1000.0f + k);
        EXPECT_EQ(calc.CalculateDerivative(in, out, c.count, 0), c.result) << c.size << "/" << c.count;
        for (int k = 0; k < c.outSize; ++k)
        {
            const bool tail = k >= c.tailFrom && k < c.tailTo;
            EXPECT_EQ(out[k], tail ? 1000.0f + c.tailFrom - 1 : 1000.0f + k) << c.size << "/" << c.count << " @" << k;
        }
    }
}

TEST(AutoMarkDerivativeTest, SlopeOfRampIsRate)
{
    CAutoMarkCalculation calc;
    Queue in;
    for (int i = 0; i < 30; ++i)
        in.push_back(static_cast<float>(i));
    Queue out = Filled(30, -1.0f);
    ASSERT_EQ(calc.CalculateSlope(in, out, 30, 90.0f, 0), 0);
    // Seeds in[0] before the first sample: sums 0, 1, 3, 6, 9... less those three back.
    const float expected[] = {0, 10, 30, 60, 80, 90, 90};
    for (int i = 0; i < 7; ++i)
        EXPECT_FLOAT_EQ(out[i], expected[i]) << i;
    EXPECT_FLOAT_EQ(out[29], 90.0f);

    Queue untouched = Filled(30, -1.0f);
    EXPECT_EQ(calc.CalculateSlope(in, untouched, 9, 90.0f, 0), vgf::ERR_INSUFFICIENT_DATA);
    EXPECT_EQ(untouched[0], -1.0f);
    Queue empty, none;
    EXPECT_EQ(calc.CalculateSlope(empty, none, 10, 90.0f, 0), 0);
    Queue shortOut = Filled(5, 0.0f);
    EXPECT_EQ(calc.CalculateSlope(in, shortOut, 20, 90.0f, 0), vgf::ERR_ARRAY_TOO_SMALL);
}

TEST(AutoMarkDerivativeTest, DetectionSignalProductAndScaling)
{
    CAutoMarkCalculation calc;
    const Queue ramp = {1, 2, 3, 4, 5, 6};
    Queue out = Filled(6, -1.0f);
    ASSERT_EQ(calc.CalculateDetectionSignal(ramp, out, 6, 0.0, 0), 0);
    const float unscaled[] = {0, 0, 0, 0, 10000, 15000};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(out[i], unscaled[i]) << i;
    // Scaled up to the amplitude when it is above the maximum.
    ASSERT_EQ(calc.CalculateDetectionSignal(ramp, out, 6, 30000.0, 0), 0);
    EXPECT_FLOAT_EQ(out[4], 20000.0f);
    EXPECT_FLOAT_EQ(out[5], 30000.0f);
    // The array form is the same.
    std::vector<float> src(ramp.begin(), ramp.end()), dst(6, -1.0f);
    calc.CalculateDetectionSignal(src.data(), dst.data(), 6, 30000.0, 0);
    EXPECT_FLOAT_EQ(dst[5], 30000.0f);

    // A constant signal stays 0 (a maximum of 0 is not scaled into NaN).
    const Queue flat = Filled(20, 5.0f);
    Queue flatOut = Filled(20, -1.0f);
    calc.CalculateDetectionSignal(flat, flatOut, 20, 100.0, 0);
    for (float v : flatOut)
        EXPECT_EQ(v, 0.0f);
    // A count beyond both queues writes only what the output holds.
    Queue shortOut = Filled(3, -1.0f);
    calc.CalculateDetectionSignal(ramp, shortOut, 100, 0.0, 0);
    EXPECT_EQ(shortOut.size(), 3u);
}

TEST(AutoMarkDerivativeTest, FirDelayLineCompensatesDelay)
{
    // Five taps, the newest sample only: the output is the input, d = 2 + 1 samples earlier.
    CFirDelayLine fir({1.0, 0.0, 0.0, 0.0, 0.0});
    EXPECT_EQ(fir.GetDelay(), 2);
    Queue in;
    for (int i = 0; i < 10; ++i)
        in.push_back(static_cast<float>(i + 1));
    Queue out = Filled(10, 99.0f);
    fir.FilterQueue(in, out);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(out[i], -in[i + 3]) << i;
    for (int i = 7; i < 10; ++i) // the last d + 1 repeat the last output
        EXPECT_EQ(out[i], -10.0f) << i;

    // Shorter than the delay, a short output and no taps: no write outside the output.
    CFirDelayLine shortPass({1.0, 0.0, 0.0, 0.0, 0.0});
    const Queue two = {1, 2};
    Queue small = Filled(1, 99.0f);
    shortPass.FilterQueue(two, small);
    EXPECT_EQ(small[0], -2.0f);
    CFirDelayLine empty({});
    Queue untouched = Filled(3, 99.0f);
    empty.FilterQueue(in, untouched);
    EXPECT_EQ(untouched[0], 99.0f);
}

TEST(AutoMarkSearchTest, ExtremumIndices)
{
    CAutoMarkCalculation calc;
    const Queue q = {5, 1, 9, 3, 9, 0, 7};
    struct Case
    {
        int from, to;
        int max, min;
    };
    const Case cases[] = {
        {3, 3, 3, 3},    // empty range: the start
        {-5, 4, 2, 1},   // negative start scans from 0
        {0, 7, 2, 5},    // equal maxima: the earlier
        {3, 100, 4, 5},  // end clamped to the size
        {10, 20, 10, 10}, // range beyond the data
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(calc.FindMaxIndex(c.from, c.to, q), c.max) << c.from << ".." << c.to;
        EXPECT_EQ(calc.FindMinIndex(c.from, c.to, q), c.min) << c.from << ".." << c.to;
    }
    const std::vector<float> a(q.begin(), q.end());
    EXPECT_EQ(calc.FindMaxIndex(0, 7, a.data()), 2);
    EXPECT_EQ(calc.FindMinIndex(-2, 7, a.data()), 5);
    // A leading NaN does not win.
    const Queue withNaN = {NaN, 2, 8, 1};
    EXPECT_EQ(calc.FindMaxIndex(0, 4, withNaN), 2);
    EXPECT_EQ(calc.FindMinIndex(0, 4, withNaN), 3);
}

TEST(AutoMarkSearchTest, NextMinimum)
{
    CAutoMarkCalculation calc;
    Queue v, rising, falling;
    for (int i = 0; i <= 20; ++i)
    {
        v.push_back(static_cast<float>(std::abs(i - 10)));
        rising.push_back(static_cast<float>(i));
        falling.push_back(static_cast<float>(100 - i));
    }
    struct Case
    {
        const Queue* data;
        int from, to;
        bool forward;
        int expected;
    };
    const Case cases[] = {
        {&v, 4, 9, true, 4},          // under 6 samples apart: the start at once
        {&v, -3, 2, true, 0},         // ... clamped
        {&v, 0, 21, true, 10},        // forward through the trough
        {&falling, 0, 20, true, 16},  // no sign change: smallest of [2, 17)
        {&v, 20, 0, false, 11},       // backward: i + 1 of the sign change
        {&rising, 20, 0, false, 3},   // no trough: smallest of [3, 18)
        {&rising, 500, 0, false, 3},  // start beyond the data: read stays inside
        {&rising, 20, -50, false, 3}, // end below 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(calc.FindNextMinimum(*c.data, c.from, c.to, c.forward), c.expected)
            << c.from << ".." << c.to << (c.forward ? " fwd" : " back");
    const Queue empty;
    EXPECT_EQ(calc.FindNextMinimum(empty, 0, 100, false), 0);
    EXPECT_EQ(calc.FindNextMinimum(empty, 7, 100, true), 7);
}

// ---------------------------------------------------------------------------------
// Beat detector

TEST(BeatDetectorTest, StepsRejectionAndFlatSignal)
{
    CCompChannelSettings settings;
    CKymOnlineMOBD_ECGData d(settings);
    const double expected[] = {0, 0, 0, 0, 10000, 17500};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_DOUBLE_EQ(UpdateBeatDetector(d, i + 1.0), expected[i]) << i;
        EXPECT_FLOAT_EQ(d.m_jump_limit, i + 1.0f);
    }
    // A spike beyond the accumulated steps is skipped: previous value, last input kept.
    EXPECT_DOUBLE_EQ(UpdateBeatDetector(d, 100.0), 17500.0);
    EXPECT_EQ(d.m_x_prev, 6.0f);
    EXPECT_EQ(d.m_accepted, 6);

    CKymOnlineMOBD_ECGData flat(settings);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(UpdateBeatDetector(flat, 3.0), 0.0) << i;
    EXPECT_EQ(flat.CalculateValue(3.0f), 0.0f);
}

// ---------------------------------------------------------------------------------
// Cycle finders

TEST(AutoMarkFindCyclesTest, MarksPerCycle)
{
    CAutoMarkCalculation calc;
    struct Case
    {
        const char* what;
        Queue data;
        int count, start, end, spacing;
        float t1, t2;
        Marks expected;
    };
    Queue nanDetection = Spikes(100, {20, 60});
    const Case cases[] = {
        {"three spikes", Spikes(100, {20, 50, 80}), 100, 0, -1, 0, 1.5f, 0.5f, {20, 50, 80}},
        {"thresholds swapped", Spikes(100, {20, 50, 80}), 100, 0, -1, 0, 0.5f, 1.5f, {20, 50, 80}},
        {"spacing 0 means 5: 4 apart", Spikes(100, {20, 24}), 100, 0, -1, 0, 1.5f, 0.5f, {20}},
        {"spacing 0 means 5: 6 apart", Spikes(100, {20, 26}), 100, 0, -1, 0, 1.5f, 0.5f, {20, 26}},
        {"spacing 20", Spikes(100, {20, 35, 50}), 100, 0, -1, 20, 1.5f, 0.5f, {20, 50}},
        {"excursion at start is not taken", Spikes(100, {10, 40}), 100, 10, -1, 0, 1.5f, 0.5f, {40}},
        {"end excludes later cycles", Spikes(100, {20, 50, 80}), 100, 0, 60, 0, 1.5f, 0.5f, {20, 50}},
        {"count limits", Spikes(100, {20, 50, 80}), 45, 0, -1, 0, 1.5f, 0.5f, {20}},
        {"crossing at the last sample", Spikes(100, {30, 99}), 100, 0, -1, 0, 1.5f, 0.5f, {30, 99}},
        {"crossing at the first sample", Spikes(100, {0, 30}), 100, 0, -1, 0, 1.5f, 0.5f, {30}},
        {"never rises", Spikes(100, {20}, 1.0f), 100, 0, -1, 0, 1.5f, 0.5f, {}},
        {"flat", Filled(100, 2.0f), 100, 0, -1, 0, 1.5f, 0.5f, {}},
        {"empty", Queue{}, 100, 0, -1, 0, 1.5f, 0.5f, {}},
        {"start beyond stop", Spikes(100, {20}), 100, 150, -1, 0, 1.5f, 0.5f, {}},
        {"negative start", Spikes(100, {20}), 100, -40, -1, 0, 1.5f, 0.5f, {20}},
        {"NaN thresholds", Spikes(100, {20}), 100, 0, -1, 0, NaN, NaN, {}},
    };
    for (const Case& c : cases)
    {
        Marks out = {1, 2, 3};
        EXPECT_EQ(calc.FindCycles(c.data, c.data, out, c.count, c.t1, c.t2, c.start, c.end, c.spacing, nullptr), 0);
        EXPECT_EQ(out, c.expected) << c.what;
    }
}

// A detection that leads its data, as a derivative does: it rises to the upper threshold
// (1) before each peak and falls to the lower (-1) after it. Peaks of 5 at 12 and 32
// (4 at 11); the detection is 2 (rising) at 0..9 and 28..30, -2 (falling) at 14..19
// and 34..37, 0 elsewhere. A window holds one rise: a stretch that starts on the top
// of the first peak, after its rise, opens its first window at start; one that starts
// in a fall or with no rise before it opens it at the first rise. Marks by hand.
TEST(AutoMarkFindCyclesTest, FirstWindowHoldsOneCycle)
{
    Queue data(40, 0.0f), detection(40, 0.0f), unseen(40, 0.0f);
    data[11] = 4.0f;
    data[12] = 5.0f;
    data[32] = 5.0f;
    auto fill = [](Queue& q, int from, int to, float v) {
        for (int i = from; i <= to; ++i)
            q[static_cast<size_t>(i)] = v;
    };
    fill(detection, 0, 9, 2.0f);
    fill(detection, 14, 19, -2.0f);
    fill(detection, 28, 30, 2.0f);
    fill(detection, 34, 37, -2.0f);
    unseen = detection;
    fill(unseen, 0, 9, 0.0f); // the first peak's rise lies before the recording
    struct Case
    {
        const char* what;
        const Queue& detection;
        int start;
        Marks expected;
    };
    const Case cases[] = {
        {"starts on the first peak's top, inside its cycle", detection, 11, {12, 32}},
        {"starts at the first peak's rise", detection, 0, {12, 32}},
        {"starts in the first peak's fall", detection, 15, {32}},
        {"starts after the fall, before the next rise", detection, 22, {32}},
        {"no rise before the first peak", unseen, 0, {32}},
        {"no rise before the first peak, started on it", unseen, 11, {32}},
    };
    CAutoMarkCalculation calc;
    for (const Case& c : cases)
    {
        Marks out;
        calc.FindCycles(data, c.detection, out, 40, 1.0f, -1.0f, c.start, -1, 0, nullptr);
        EXPECT_EQ(out, c.expected) << c.what;
    }
}

TEST(AutoMarkFindCyclesTest, ShortDetectionQueueNaNAndProgress)
{
    CAutoMarkCalculation calc;
    // Detection index 0 is data index start.
    const Queue data = Spikes(100, {30, 60, 90});
    const Queue detection(data.begin() + 20, data.begin() + 70);
    Marks out;
    calc.FindCycles(data, detection, out, 50, 1.5f, 0.5f, 20, -1, 0, nullptr);
    EXPECT_EQ(out, (Marks{30, 60}));
    // A count beyond the detection queue stops where it ends.
    calc.FindCycles(data, detection, out, 1000, 1.5f, 0.5f, 20, -1, 0, nullptr);
    EXPECT_EQ(out, (Marks{30, 60}));
    const Queue emptyDetection;
    calc.FindCycles(data, emptyDetection, out, 100, 1.5f, 0.5f, 0, -1, 0, nullptr);
    EXPECT_TRUE(out.empty());

    // A NaN in the detection signal is no crossing.
    Queue nanDetection = Spikes(100, {20, 60});
    nanDetection[40] = NaN;
    calc.FindCycles(Spikes(100, {20, 60}), nanDetection, out, 100, 1.5f, 0.5f, 0, -1, 0, nullptr);
    EXPECT_EQ(out, (Marks{20, 60}));
    // A NaN in the data is never the peak.
    Queue nanData = Spikes(100, {20, 60});
    nanData[21] = NaN;
    calc.FindCycles(nanData, Spikes(100, {20, 60}), out, 100, 1.5f, 0.5f, 0, -1, 0, nullptr);
    EXPECT_EQ(out, (Marks{20, 60}));

    CRecordingProgress progress;
    calc.FindCycles(data, data, out, 100, 1.5f, 0.5f, 0, -1, 0, &progress);
    EXPECT_EQ(progress.m_found, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(progress.m_texts.back(), wxString("Found cycle# 3"));
    CRecordingProgress silent;
    calc.FindCycles(Filled(100, 0.0f), Filled(100, 0.0f), out, 100, 1.5f, 0.5f, 0, -1, 0, &silent);
    EXPECT_TRUE(silent.m_found.empty());
}

namespace
{
// A wandering baseline (triangle 10..20, unit steps, so the detector's jump limit
// grows) with sharp beats: five steps of 15 up to the peak and five down.
Queue EcgLike(int n, std::vector<int> peaks)
{
    Queue q;
    for (int i = 0; i < n; ++i)
    {
        const int phase = i % 20;
        q.push_back(10.0f + static_cast<float>(phase < 10 ? phase : 20 - phase));
    }
    for (int c : peaks)
        for (int k = -4; k <= 4; ++k)
            q[static_cast<size_t>(c + k)] += 15.0f * static_cast<float>(5 - std::abs(k));
    return q;
}
} // namespace

TEST(AutoMarkFindBeatsTest, BeatsAtPeaks)
{
    CAutoMarkCalculation calc;
    const Queue ecg = EcgLike(600, {150, 300, 450});
    Marks out = {7};
    CRecordingProgress progress;
    calc.FindBeats(ecg, out, 1.0e8f, 1.0e6f, 0, -1, 50, &progress, 0, 10);
    EXPECT_EQ(out, (Marks{150, 300, 450}));
    EXPECT_EQ(progress.m_found, (std::vector<int>{1, 2, 3}));
    // Thresholds in either order, an end before the last beat.
    calc.FindBeats(ecg, out, 1.0e6f, 1.0e8f, 0, 400, 50, nullptr, 0, 10);
    EXPECT_EQ(out, (Marks{150, 300}));

    // Never rises: empty, no progress.
    CRecordingProgress silent;
    calc.FindBeats(EcgLike(600, {}), out, 1.0e8f, 1.0e6f, 0, -1, 50, &silent, 0, 10);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(silent.m_found.empty());

    // Degenerate input: no crash, no hang.
    const Queue empty;
    calc.FindBeats(empty, out, 1.0e8f, 1.0e6f, 0, -1, 50, nullptr, 10, 10);
    EXPECT_TRUE(out.empty());
    calc.FindBeats(Filled(3, 1.0f), out, 1.0e8f, 1.0e6f, 0, -1, 50, nullptr, 10, 10);
    EXPECT_TRUE(out.empty());
    calc.FindBeats(ecg, out, NaN, NaN, 0, -1, 50, nullptr, 10, 10);
    EXPECT_TRUE(out.empty());
    calc.FindBeats(ecg, out, 1.0e8f, 1.0e6f, 700, -1, 50, nullptr, 10, 10);
    EXPECT_TRUE(out.empty());
    // A NaN sample turns the detector's output into NaN for good: the search ends
    // with the beats before it instead of looping.
    Queue withNaN = ecg;
    withNaN[200] = NaN;
    calc.FindBeats(withNaN, out, 1.0e8f, 1.0e6f, 0, -1, 50, nullptr, 10, 10);
    EXPECT_EQ(out, (Marks{150}));
}

TEST(AutoMarkFindBeatsTest, SecondaryPeakMovesTheMark)
{
    CAutoMarkCalculation calc;
    // After the beat at 150 the signal drops to its baseline, then a second, smaller
    // wave (above a third of the beat's height) peaks at 170.
    Queue ecg = EcgLike(400, {150});
    for (int k = -3; k <= 3; ++k)
        ecg[static_cast<size_t>(170 + k)] += 10.0f * static_cast<float>(4 - std::abs(k));
    Marks out;
    calc.FindBeats(ecg, out, 1.0e8f, 1.0e6f, 0, -1, 50, nullptr, 0, 10);
    EXPECT_EQ(out, (Marks{150}));
    calc.FindBeats(ecg, out, 1.0e8f, 1.0e6f, 0, -1, 50, nullptr, 30, 10);
    EXPECT_EQ(out, (Marks{170}));
}

namespace
{
// Triangular pulses rising and falling by `step` per sample over five samples.
Queue Pulses(int n, std::vector<std::pair<int, float>> peaks)
{
    Queue q = Filled(n, 0.0f);
    for (auto [c, height] : peaks)
        for (int k = -4; k <= 4; ++k)
            q[static_cast<size_t>(c + k)] = height * static_cast<float>(5 - std::abs(k)) / 5.0f;
    return q;
}
} // namespace

TEST(AutoMarkFindSlopeCyclesTest, MarksPerSlopeCycle)
{
    CAutoMarkCalculation calc;
    struct Case
    {
        const char* what;
        Queue data;
        int start, end, spacing;
        Marks expected;
    };
    const Case cases[] = {
        {"two pulses", Pulses(100, {{30, 50.0f}, {70, 50.0f}}), 0, -1, 10, {30, 70}},
        {"end before the second", Pulses(100, {{30, 50.0f}, {70, 50.0f}}), 0, 60, 10, {30}},
        {"start after the first", Pulses(100, {{30, 50.0f}, {70, 50.0f}}), 40, -1, 10, {70}},
        // With spacing 0 the next window starts at the last mark: it is not taken twice.
        {"no duplicate mark", Pulses(100, {{30, 50.0f}, {60, 20.0f}}), 0, -1, 0, {30}},
        {"fewer than 6 samples", Filled(5, 1.0f), 0, -1, 10, {}},
        {"flat", Filled(100, 1.0f), 0, -1, 10, {}},
    };
    for (const Case& c : cases)
    {
        Marks out = {1};
        calc.FindSlopeCycles(c.data, out, 20.0f, 5.0f, c.start, c.end, c.spacing, nullptr, 9.0f);
        EXPECT_EQ(out, c.expected) << c.what;
    }
    CRecordingProgress progress;
    Marks out;
    calc.FindSlopeCycles(Pulses(100, {{30, 50.0f}, {70, 50.0f}}), out, 5.0f, 20.0f, 0, -1, 10, &progress, 9.0f);
    EXPECT_EQ(out, (Marks{30, 70}));
    EXPECT_EQ(progress.m_found, (std::vector<int>{1, 2}));
}

TEST(AutoMarkCrossingsTest, MinimaBetweenCrossings)
{
    CAutoMarkCalculation calc;
    const Queue detection = HighOn(100, {{10, 20}, {40, 50}, {80, 100}});
    Queue data = Filled(100, 100.0f);
    data[15] = data[45] = data[90] = 0.0f;
    Queue atZero = data;
    atZero[0] = -5.0f;
    atZero[45] = -10.0f;
    struct Case
    {
        const char* what;
        const Queue* data;
        int count, start, end;
        Marks expected;
    };
    const Case cases[] = {
        {"last cycle open at the end is dropped", &data, 100, 0, -1, {15, 45}},
        {"an end before the data's end keeps it", &data, 100, 0, 95, {15, 45, 90}},
        {"minimum at 0 merges with the next cycle", &atZero, 100, 0, 95, {45, 90}},
        {"start after the first", &data, 100, 20, 95, {45, 90}},
    };
    for (const Case& c : cases)
    {
        Marks out = {1};
        calc.FindMinimaBetweenCrossings(*c.data, detection, out, c.count, 5.0f, 1.0f, c.start, c.end);
        EXPECT_EQ(out, c.expected) << c.what;
    }
    Marks out;
    Queue nanDetection = detection;
    nanDetection[30] = NaN;
    calc.FindMinimaBetweenCrossings(data, nanDetection, out, 100, 1.0f, 5.0f, 0, 95);
    EXPECT_EQ(out, (Marks{15, 45, 90}));
    const Queue empty;
    calc.FindMinimaBetweenCrossings(empty, empty, out, 100, 5.0f, 1.0f, 0, -1);
    EXPECT_TRUE(out.empty());
    calc.FindMinimaBetweenCrossings(data, empty, out, 100, 5.0f, 1.0f, 0, -1);
    EXPECT_TRUE(out.empty());
}

TEST(AutoMarkCrossingsTest, MaximaAndExtremaBetweenCrossings)
{
    CAutoMarkCalculation calc;
    const Queue detectionQ = HighOn(100, {{10, 20}, {40, 50}, {80, 100}});
    const std::vector<float> detection(detectionQ.begin(), detectionQ.end());
    std::vector<float> data(100, 0.0f);
    data[15] = 5.0f;
    data[45] = 7.0f;
    data[90] = 9.0f;
    Marks out;
    calc.FindMaximaBetweenCrossings(data.data(), detection.data(), out, 100, 5.0f, 1.0f, -1, -1);
    EXPECT_EQ(out, (Marks{15, 45, 90}));
    calc.FindMaximaBetweenCrossings(data.data(), detection.data(), out, 100, 1.0f, 5.0f, 20, 90);
    EXPECT_EQ(out, (Marks{45}));
    calc.FindMaximaBetweenCrossings(data.data(), detection.data(), out, 0, 5.0f, 1.0f, -1, -1);
    EXPECT_TRUE(out.empty());

    Queue wave = Filled(100, 50.0f);
    wave[15] = wave[45] = wave[90] = 100.0f;
    wave[5] = wave[30] = wave[60] = 10.0f;
    struct Case
    {
        int count, start, end;
        Marks maxima, minima;
    };
    const Case cases[] = {
        {100, 0, -1, {15, 45}, {5, 30}},         // the open last cycle is dropped
        {100, 0, 95, {15, 45, 90}, {5, 30, 60}}, // kept with an end
        {100, 10, 95, {15, 45, 90}, {30, 60}},   // the first minimum lies before start
    };
    for (const Case& c : cases)
    {
        Marks maxima = {1}, minima = {1};
        calc.FindExtremaBetweenCrossings(wave, detectionQ, maxima, minima, c.count, 5.0f, 1.0f, c.start, c.end);
        EXPECT_EQ(maxima, c.maxima) << c.start << "/" << c.end;
        EXPECT_EQ(minima, c.minima) << c.start << "/" << c.end;
    }
    Marks maxima, minima;
    const Queue empty;
    calc.FindExtremaBetweenCrossings(empty, empty, maxima, minima, 100, 5.0f, 1.0f, 0, -1);
    EXPECT_TRUE(maxima.empty() && minima.empty());
}

}  // namespace AutoMarkCalculationTestFile
