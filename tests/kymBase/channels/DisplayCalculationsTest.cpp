#include "channels/DisplayChannel.h"

#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayState.h"
#include "channels/Mark.h"
#include "support/CapturingLog.h"
#include "support/CommaLocale.h"
#include "support/FileBytes.h"
#include "foundation/WavWriter.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <cmath>
#include <deque>
#include <limits>
#include <memory>
#include <vector>

namespace DisplayCalculationsTestFile
{

namespace
{
class DisplayCalculationsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetDisplayState();
        m_settings.SetTitle("BP");
        m_settings.SetUnits("mmHg");
        DisplayState().m_value_format = wxS("%.3f");
    }
    void TearDown() override
    {
        DisplayState().SetDisplayContext(nullptr, nullptr);
        DisplayState().SetMarkList(nullptr);
        ResetDisplayState();
    }

    // The trace the parameter lists read; one made before stays alive for the
    // references a test still holds to it.
    CDisplayChannel& MakeTrace(const std::vector<float>& samples)
    {
        if (m_trace)
            m_earlier.push_back(std::move(m_trace));
        m_trace = std::make_unique<CDisplayChannel>(0u, DISPLAY_KIND_ANALOG, &m_settings);
        m_trace->ResetDisplayBuffer(static_cast<int>(samples.size()), 1);
        for (float v : samples)
            m_trace->AppendValue(v);
        return *m_trace;
    }

    void SetCursors(int32_t a, int32_t b, int32_t mode = 2)
    {
        DisplayState().m_cursor_mode = mode;
        DisplayState().m_cursor1 = a;
        DisplayState().m_cursor2 = b;
    }

    // The texts of a parameter list of (group, kind) entries.
    std::vector<wxString> Parameters(std::vector<std::pair<int, int>> entries, double t1 = 0.0, double t2 = 0.0)
    {
        m_list.clear();
        for (auto [group, kind] : entries)
        {
            CAnalysisWindowParameter p;
            p.m_group = group;
            p.m_kind = kind;
            m_list.push_back(p);
        }
        DisplayState().SetDisplayContext(nullptr, &m_list);
        wxArrayString texts;
        EXPECT_EQ(m_trace->GetCursorParameters(t1, t2, 0, wxDateTime(), texts), 0);
        return {texts.begin(), texts.end()};
    }

    CChannelUnitsSettings m_settings;
    std::unique_ptr<CDisplayChannel> m_trace;
    std::vector<std::unique_ptr<CDisplayChannel>> m_earlier;
    CAnalysisWindowParameterList m_list;
};
} // namespace

TEST_F(DisplayCalculationsTest, FunctionValueOfTheRecordedDisplay)
{
    struct Case
    {
        int mode;
        int kind;
        bool maskAll;
        float value;
        const char* label;
    };
    // Samples 0, 1, 4, 9, 16, 25, 36; cursors 2 and 5.
    const Case cases[] = {
        {2, 0, false, 21.0f, "V2-V1= "}, {2, 1, false, 4.0f, "V1= "},     {2, 2, false, 25.0f, "V2= "},
        {2, 3, false, 25.0f, "Max= "},   {2, 4, false, 4.0f, "Min= "},    {2, 5, false, 13.5f, "Mean= "},
        {2, 6, false, 21.0f, "Max-Min= "}, {2, 9, false, 21.0f, "V2-V1= "}, // unknown kinds use the first
        {1, 3, false, 4.0f, "Value = "},   {0, 3, false, 36.0f, "Value = "}, {3, 3, false, 0.0f, "Value = "},
        {2, 3, true, 4.0f, "Max= "},     {2, 4, true, 4.0f, "Min= "},     {2, 5, true, 0.0f, "Mean= "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " kind " << c.kind << " masked " << c.maskAll);
        CDisplayChannel& trace = MakeTrace({0, 1, 4, 9, 16, 25, 36});
        SetCursors(2, 5, c.mode);
        if (c.maskAll)
            trace.GetSampleMask().assign(7, false);
        wxString label;
        EXPECT_FLOAT_EQ(trace.CalculateFunctionValue(false, c.kind, label, 0), c.value);
        EXPECT_EQ(label, wxString::FromUTF8(c.label));
    }

    // A cursor outside the display, or a display shorter than its length: 0.
    CDisplayChannel& trace = MakeTrace({0, 1, 4});
    SetCursors(1, 3);
    wxString label;
    EXPECT_EQ(trace.CalculateFunctionValue(false, 0, label, 0), 0.0f);
    DisplayState().m_num_data_points = 5;
    SetCursors(0, 1);
    EXPECT_EQ(trace.CalculateFunctionValue(false, 0, label, 0), 0.0f);
}

TEST_F(DisplayCalculationsTest, FunctionValueTextsAndLabels)
{
    CScopedCommaLocale guard;
    VGF_REQUIRE_COMMA_LOCALE(guard);
    CDisplayChannel& trace = MakeTrace({0, 1, 4, 9, 16, 25, 36});
    SetCursors(2, 5);
    m_settings.SetChartFunctionIndex(5);
    EXPECT_EQ(trace.FormatFunctionValue(false), wxS("Mean= 13.500 mmHg"));
    EXPECT_EQ(trace.GetValueText(), wxS("13.500"));
    m_settings.SetTop(50.0);
    m_settings.SetBottom(0.0);
    float value = 0.0f;
    float position = 0.0f;
    EXPECT_EQ(trace.FormatFunctionValueScaled(&value, &position, 3, 0, false), wxS("25.000"));
    EXPECT_EQ(value, 25.0f);
    EXPECT_FLOAT_EQ(position, 0.5f);
    EXPECT_EQ(trace.GetFunctionLabel(6), wxS("BP:Max-Min (mmHg)"));

    // No value under the cursor (a rate before its first interval) reads "-", not 0.
    CDisplayChannel& none = MakeTrace({NAN, NAN, 72.5f});
    SetCursors(1, 2, 1);
    EXPECT_EQ(none.FormatFunctionValue(false), wxS("Value = - mmHg"));
    EXPECT_EQ(none.GetValueText(), wxS("-"));
    SetCursors(2, 2, 1);
    EXPECT_EQ(none.FormatFunctionValue(false), wxS("Value = 72.500 mmHg"));
    // Between the cursors the statistics leave those samples out: a stretch that
    // begins before the first rate has the mean of the rates in it.
    CDisplayChannel& partly = MakeTrace({NAN, NAN, 70.0f, 80.0f});
    SetCursors(0, 3, 2);
    struct Stat
    {
        int kind;
        const char* text;
    };
    for (const Stat& st : {Stat{3, "Max= 80.000 mmHg"}, Stat{4, "Min= 70.000 mmHg"}, Stat{5, "Mean= 75.000 mmHg"},
                           Stat{6, "Max-Min= 10.000 mmHg"}})
    {
        m_settings.SetChartFunctionIndex(st.kind);
        EXPECT_EQ(partly.FormatFunctionValue(false), wxString::FromUTF8(st.text));
    }
    SetCursors(0, 1, 2);
    m_settings.SetChartFunctionIndex(5);
    EXPECT_EQ(partly.FormatFunctionValue(false), wxS("Mean= - mmHg"));
}

TEST_F(DisplayCalculationsTest, FunctionValueOfTheOnlineWindow)
{
    struct Case
    {
        const char* what;
        int32_t start;
        int kind;
        int seconds;
        float value;
        const char* label;
        int32_t filled = INT32_MAX; // samples of the present run in the ring
    };
    // Ring of 10 holding its positions as values; window of 5; rate 4 per second.
    // The last second is positions last - 4 (seeding the extremes) to last - 1;
    // early in a run only the run's samples (the newest `filled`) count.
    const Case cases[] = {
        {"newest sample", 3, 3, 0, 7.0f, "Value = "},
        {"newest sample, kind 1", 3, 1, 1, 7.0f, "Value = "},
        {"max of the last second", 3, 3, 1, 6.0f, "Max= "},
        {"min: the seed counts", 3, 4, 1, 3.0f, "Min= "},
        {"mean: the seed does not count", 3, 5, 1, 5.0f, "Mean= "},
        {"max-min", 3, 6, 1, 3.0f, "Max-Min= "},
        {"unknown kind keeps the newest", 3, 9, 1, 7.0f, "V2-V1= "},
        {"wrapped window: newest", 8, 3, 0, 2.0f, "Value = "},
        {"wrapped window: max", 8, 3, 1, 9.0f, "Max= "},
        {"wrapped window: min", 8, 4, 1, 0.0f, "Min= "},
        {"wrapped window: mean of 9, 0, 1", 8, 5, 1, 10.0f / 3.0f, "Mean= "},
        // Window 3..7: the run holds 5, 6, 7; the newest (7) is not visited.
        {"run of 3: mean of 5, 6", 3, 5, 1, 5.5f, "Mean= ", 3},
        {"run of 3: min of 5, 6", 3, 4, 1, 5.0f, "Min= ", 3},
        {"run of 3: max of 5, 6", 3, 3, 1, 6.0f, "Max= ", 3},
        {"run of 3: max-min", 3, 6, 1, 1.0f, "Max-Min= ", 3},
        {"run of 4: mean of 4, 5, 6", 3, 5, 1, 5.0f, "Mean= ", 4},
        {"run of 4: min of 4, 5, 6", 3, 4, 1, 4.0f, "Min= ", 4},
        {"run of 5 fills the second: as without a run", 3, 4, 1, 3.0f, "Min= ", 5},
        {"run of 1: its only sample", 3, 5, 1, 7.0f, "Mean= ", 1},
        {"run of 1: max-min", 3, 6, 1, 0.0f, "Max-Min= ", 1},
        {"no sample of the run yet", 3, 5, 1, 0.0f, "Mean= ", 0},
        // Window 8, 9, 0, 1, 2.
        {"wrapped, run of 3: mean of 0, 1", 8, 5, 1, 0.5f, "Mean= ", 3},
        {"wrapped, run of 3: min of 0, 1", 8, 4, 1, 0.0f, "Min= ", 3},
        {"wrapped, run of 4: mean of 9, 0, 1", 8, 5, 1, 10.0f / 3.0f, "Mean= ", 4},
        {"wrapped, run of 4: max", 8, 3, 1, 9.0f, "Max= ", 4},
        {"wrapped, run of 2: mean of 1", 8, 5, 1, 1.0f, "Mean= ", 2},
    };
    CDisplayRing ring;
    for (int i = 0; i < 10; ++i)
        ring.push_back(static_cast<float>(i));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CDisplayChannel& trace = MakeTrace({});
        trace.AttachOnlineBuffer(&ring, 10, 10, nullptr);
        DisplayState().m_sampling_rate = 4.0f;
        DisplayState().m_buffer_start_index = c.start;
        DisplayState().m_num_online_points = 5;
        DisplayState().m_online_filled = c.filled;
        wxString label;
        EXPECT_FLOAT_EQ(trace.CalculateFunctionValue(true, c.kind, label, c.seconds), c.value);
        EXPECT_EQ(label, wxString::FromUTF8(c.label));
    }
    // Without an online buffer, or with a window larger than the ring: 0.
    DisplayState().m_online_filled = INT32_MAX;
    CDisplayChannel& trace = MakeTrace({});
    wxString label;
    EXPECT_EQ(trace.CalculateFunctionValue(true, 3, label, 1), 0.0f);
    trace.AttachOnlineBuffer(&ring, 10, 4, nullptr);
    DisplayState().m_num_online_points = 5;
    EXPECT_EQ(trace.CalculateFunctionValue(true, 3, label, 1), 0.0f);
}

TEST_F(DisplayCalculationsTest, SpectrumOfTheSelection)
{
    const double pi = std::acos(-1.0);
    struct Case
    {
        const char* what;
        int length;   // display length
        int cursor2;  // cursor 1 is 0
        bool power;
        bool normalise;
        bool result;
        bool warned;
        double peak;  // expected value at bin 5
    };
    // A cosine of amplitude 2 at bin 5 of a 100-point segment (rate 100, 1 s): the
    // scaled transform gives 2 x 0.42 (the Blackman window's mean) at bin 5.
    const Case cases[] = {
        {"one whole segment", 101, 100, false, false, true, false, 0.84},
        {"power", 101, 100, true, false, true, false, 0.84 * 0.84 * 0.5},
        {"normalised", 101, 100, false, true, true, false, 1.0},
        {"display shorter than a segment", 80, 60, false, false, false, false, 0.0},
        {"selection shorter than a segment is padded, with a warning", 150, 60, false, false, true, true, -1.0},
        {"two segments, the second padded", 151, 150, false, false, true, false, -1.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<float> samples(static_cast<size_t>(c.length));
        for (int i = 0; i < c.length; ++i)
            samples[static_cast<size_t>(i)] = static_cast<float>(2.0 * std::cos(2.0 * pi * 5.0 * i / 100.0));
        CDisplayChannel& trace = MakeTrace(samples);
        DisplayState().m_sampling_rate = 100.0f;
        SetCursors(0, c.cursor2);
        CCapturingLog* log = new CCapturingLog;
        log->max_level = wxLOG_Warning;
        wxLog* old = wxLog::SetActiveTarget(log);
        std::vector<double> spectrum(3, 7.0);
        const bool result = trace.CalculateFFT(spectrum, 1.0f, true, c.power, c.normalise);
        wxLog::SetActiveTarget(old);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(!log->messages.empty(), c.warned);
        if (c.warned)
            EXPECT_NE(log->messages.front().Find(wxS("(60)")), wxNOT_FOUND);
        delete log;
        ASSERT_EQ(spectrum.size(), 50u); // resized whatever the result
        if (!c.result || c.peak < 0.0)
            continue;
        EXPECT_NEAR(spectrum[5], c.peak, 1e-6);
        // The peak is at bin 5; bins beyond the window's reach hold (almost) nothing.
        for (size_t k = 0; k < spectrum.size(); ++k)
            EXPECT_LE(spectrum[k], spectrum[5] + 1e-12) << k;
        EXPECT_NEAR(spectrum[20], 0.0, 1e-3);
    }

    // A whole segment of the same cosine and 50 samples more: the part segment
    // is left out (with its zeros it would pull bin 5 down to the mean of 0.84
    // and the half segment's value), so bin 5 reads the whole segment's 0.84.
    std::vector<float> samples(151);
    for (int i = 0; i < 151; ++i)
        samples[static_cast<size_t>(i)] = static_cast<float>(2.0 * std::cos(2.0 * pi * 5.0 * i / 100.0));
    CDisplayChannel& trace = MakeTrace(samples);
    DisplayState().m_sampling_rate = 100.0f;
    SetCursors(0, 150);
    std::vector<double> two;
    ASSERT_TRUE(trace.CalculateFFT(two, 1.0f, false, false, false));
    EXPECT_NEAR(two[5], 0.84, 1e-6);

    // 60 samples alone: one segment padded with zeros, its magnitude divided by
    // the root of the share of the window's energy the 60 samples cover (an
    // independent DFT of bin 5 and sums of the window's squares).
    double re = 0.0, im = 0.0, part = 0.0, all = 0.0;
    for (int i = 0; i < 100; ++i)
    {
        const double w = 0.42 - 0.5 * std::cos(2 * pi * i / 100.0) + 0.08 * std::cos(4 * pi * i / 100.0);
        all += w * w;
        if (i >= 60)
            continue;
        part += w * w;
        const double x = static_cast<float>(2.0 * std::cos(2.0 * pi * 5.0 * i / 100.0)) * w;
        re += x * std::cos(2 * pi * 5 * i / 100.0);
        im -= x * std::sin(2 * pi * 5 * i / 100.0);
    }
    SetCursors(0, 60);
    ASSERT_TRUE(trace.CalculateFFT(two, 1.0f, false, false, false));
    EXPECT_NEAR(two[5], std::hypot(re, im) * 2.0 / 100.0 / std::sqrt(part / all), 1e-6);

    // A rate that is not a number asks for no points: no spectrum.
    DisplayState().m_sampling_rate = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(trace.CalculateFFT(two, 1.0f, false, false, false));
    EXPECT_TRUE(two.empty());
    DisplayState().m_sampling_rate = 100.0f;

    // Cursors outside the display are moved to its ends.
    SetCursors(-4, 500);
    trace.CalculateFFT(two, 1.0f, false, false, false);
    EXPECT_EQ(DisplayState().m_cursor1, 0);
    EXPECT_EQ(DisplayState().m_cursor2, 150);
}

TEST_F(DisplayCalculationsTest, SweepAverage)
{
    struct Case
    {
        const char* what;
        int sweeps;
        std::vector<int32_t> ends;
        bool apply;
        std::vector<float> average;
        std::vector<float> display;
    };
    const std::vector<float> samples = {1, 2, 3, 4, 5, 6, 7, 8};
    const Case cases[] = {
        {"two sweeps of four", 2, {4, 8}, false, {3, 4, 5, 6, 0, 0, 0, 0}, samples},
        {"applied", 2, {4, 8}, true, {}, {3, 4, 5, 6, 0, 0, 0, 0}},
        {"one sweep does nothing", 1, {8}, false, {}, samples},
        {"no sweep end stored does nothing", 2, {}, false, {}, samples},
        {"three sweeps counted, two ends stored", 3, {3, 6}, false, {2.5f, 3.5f, 4.5f, 0, 0, 0, 0, 0}, samples},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CDisplayChannel& trace = MakeTrace(samples);
        DisplayState().m_num_sweeps = c.sweeps;
        DisplayState().ClearSweepEnds();
        for (int32_t e : c.ends)
            DisplayState().AddSweepEnd(e);
        trace.AverageSweeps(c.apply);
        const CSampleStore& average = trace.GetAverageBuffer();
        EXPECT_EQ(std::vector<float>(average.begin(), average.end()), c.average);
        const CSampleStore& display = trace.GetDisplayBuffer();
        EXPECT_EQ(std::vector<float>(display.begin(), display.end()), c.display);
        if (c.apply)
        {
            EXPECT_EQ(DisplayState().m_num_sweeps, 1);
            EXPECT_EQ(DisplayState().GetSweepEnds(), (std::vector<int32_t>{8}));
        }
    }
}

TEST_F(DisplayCalculationsTest, CentreOnRecentMean)
{
    CDisplayRing ring = {0, 0, 3, 4, 0, 0, 0, 0, 0, 0};
    CDisplayChannel& trace = MakeTrace({});
    m_settings.SetTop(1.0);
    m_settings.SetBottom(-1.0);
    trace.AttachOnlineBuffer(&ring, 10, 10, nullptr);
    DisplayState().m_buffer_start_index = 0;
    DisplayState().m_num_online_points = 4; // mean of positions 2 and 3
    trace.CentreOnRecentMean();
    EXPECT_DOUBLE_EQ(m_settings.GetBottom(), 2.5);
    EXPECT_DOUBLE_EQ(m_settings.GetTop(), 4.5);

    // A window across the ring's end: positions 9, 0 (start 7, 4 points).
    ring[9] = 10.0f;
    ring[0] = 20.0f;
    DisplayState().m_buffer_start_index = 7;
    trace.CentreOnRecentMean();
    EXPECT_DOUBLE_EQ(m_settings.GetBottom(), 14.0);
    EXPECT_DOUBLE_EQ(m_settings.GetTop(), 16.0);

    // An empty window leaves the range.
    DisplayState().m_num_online_points = 0;
    trace.CentreOnRecentMean();
    EXPECT_DOUBLE_EQ(m_settings.GetTop(), 16.0);
}

TEST_F(DisplayCalculationsTest, CursorParameters)
{
    CScopedCommaLocale guard;
    VGF_REQUIRE_COMMA_LOCALE(guard);
    struct Case
    {
        const char* what;
        std::vector<float> samples;
        int32_t c1;
        int32_t c2;
        float rate;
        float baselineTime;
        bool maskAll;
        std::vector<std::pair<int, int>> entries;
        std::vector<const char*> texts;
        double t1 = 0.0;
    };
    std::vector<float> peak(30, 0.0f);
    peak[15] = 5.0f;
    std::vector<float> below(30, 1.0f);
    for (int i = 10; i <= 20; ++i)
        below[static_cast<size_t>(i)] = -2.0f;
    const Case cases[] = {
        {"the table's first statistics", {0, 1, 4, 9, 16, 25, 36}, 2, 5, 1.0f, 0.0f, false,
         {{0, 0}, {0, 1}, {0, 4}, {0, 5}, {0, 6}, {0, 7}, {0, 8}, {0, 9}, {0, 11}, {0, 21}},
         {"4.000", "25.000", "21.000", "3.000", "25.000", "4.000", "13.500", "21.000", "mmHg", "4.000"}},
        {"maximum at 15 between 10 and 20, rate 1000", peak, 10, 20, 1000.0f, 0.0f, false,
         {{0, 19}, {0, 15}, {0, 17}, {0, 20}}, {"0.005", "15 ms", "5.000", "0.000"}, 0.01},
        {"below its baseline: Max is the baseline at t1", below, 10, 20, 1.0f, 5.0f, false,
         {{0, 21}, {0, 6}, {0, 15}, {0, 18}}, {"1.000", "1.000", "1.500 sec", "-3.000"}, 1.5},
        {"zero crossings 1, -1, 1, -1, 1", {1, -1, 1, -1, 1}, 0, 4, 1.0f, 0.0f, false, {{0, 14}}, {"2.000"}},
        {"zero crossings 1, -1", {1, -1}, 0, 1, 1.0f, 0.0f, false, {{0, 14}}, {"0.000"}},
        {"zero crossings ending low after one rise", {-1, 1, -1}, 0, 2, 1.0f, 0.0f, false, {{0, 14}}, {"-1.000"}},
        {"all masked", {3, 4, 5}, 0, 2, 1.0f, 0.0f, true,
         {{0, 8}, {0, 12}, {0, 13}, {0, 6}, {0, 7}}, {"0.000", "0.000", "0.000", "3.000", "3.000"}},
        {"RMS and standard deviation of 1, 2, 3, 4", {1, 2, 3, 4}, 0, 3, 1.0f, 0.0f, false, {{0, 12}, {0, 13}},
         {"2.739", "1.291"}},
        {"constant 2 with baseline 2: areas", {2, 2, 2, 2, 2, 2, 2, 2}, 4, 7, 2.0f, 1.0f, false,
         {{2, 0}, {2, 2}, {2, 4}, {2, 1}, {2, 3}, {2, 5}}, {"0.000", "3.000", "0.000", "0.000", "3.000", "0.000"}},
        {"ramp: derivatives of the three-point mean", {0, 1, 2, 3, 4, 5}, 0, 5, 1.0f, 0.0f, false,
         {{1, 2}, {1, 3}, {1, 4}, {1, 0}, {1, 1}}, {"1.000", "0.000", "0.500", "1.000", "1.000"}},
        {"falling signal: Max dV/dt stays 0", {5, 4, 3, 2}, 0, 3, 1.0f, 0.0f, false, {{1, 2}, {1, 3}},
         {"0.000", "-0.667"}},
        {"blood pressure entries", {120, 90, 80}, 0, 1, 1.0f, 0.0f, false, {{3, 0}, {3, 1}, {3, 2}},
         {"120.000", "90.000", "75.000"}},
        {"unknown group gives a dash, unknown kind nothing", {1, 2}, 0, 1, 1.0f, 0.0f, false,
         {{5, 0}, {0, 22}, {1, 5}, {2, 6}, {3, 3}, {0, 0}}, {"-", "1.000"}},
        {"a negative baseline time uses the value at cursor 1", {1, 2, 3, 4}, 2, 3, 1.0f, -2.0f, false,
         {{0, 21}}, {"3.000"}},
        {"cursor 1 beyond the samples: nothing", {1, 2}, 2, 3, 1.0f, 0.0f, false, {{0, 0}}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CDisplayChannel& trace = MakeTrace(c.samples);
        SetCursors(c.c1, c.c2);
        DisplayState().m_sampling_rate = c.rate;
        DisplayState().m_baseline_time = c.baselineTime;
        if (c.maskAll)
            trace.GetSampleMask().assign(c.samples.size(), false);
        std::vector<wxString> expected;
        for (const char* t : c.texts)
            expected.push_back(wxString::FromUTF8(t));
        EXPECT_EQ(Parameters(c.entries, c.t1, c.t1), expected);
    }
}

// The statistics between the cursors of a longer trace against a plain sum and
// search over the same samples here; the same texts whether or not a zero-crossing
// column asks for the scan of every sample in turn.
TEST_F(DisplayCalculationsTest, CursorStatisticsOfALongerTrace)
{
    std::vector<float> samples(1003);
    for (size_t i = 0; i < samples.size(); ++i)
    {
        const double t = static_cast<double>(i);
        samples[i] = static_cast<float>(0.37 + 0.0004 * t - 0.9 * std::sin(t / 17.0) + 0.25 * std::cos(t / 3.1));
    }
    // The first of two equal peaks and of two equal troughs counts, the later one
    // four samples apart plus one the other way.
    samples[421] = samples[700] = 3.5f;
    samples[301] = samples[612] = -2.25f;
    struct Case
    {
        const char* what;
        int32_t c1;
        int32_t c2;
        int32_t length;   // points of the display
    };
    const Case cases[] = {
        {"the whole trace", 0, 1002, 1003},
        {"an odd stretch in the middle", 101, 876, 1003},
        {"four samples", 500, 503, 1003},
        {"one sample", 640, 640, 1003},
        {"cursor 2 past the display's points", 250, 2000, 900},
    };
    const float rate = 50.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MakeTrace(samples);
        SetCursors(c.c1, c.c2);
        DisplayState().m_num_data_points = c.length;
        DisplayState().m_sampling_rate = rate;
        DisplayState().m_baseline_time = 0.0f;
        const int32_t last = std::min(c.c2, c.length - 1);
        double hi = samples[static_cast<size_t>(c.c1)], lo = hi, sum = 0.0, magnitude = 0.0, squares = 0.0;
        int32_t hiAt = 0, loAt = 0;
        for (int32_t i = c.c1; i <= last; ++i)
        {
            const double v = samples[static_cast<size_t>(i)];
            if (v > hi)
                hi = v, hiAt = i - c.c1;
            if (v < lo)
                lo = v, loAt = i - c.c1;
            sum += v;
            magnitude += std::fabs(v);
            squares += v * v;
        }
        const double n = last - c.c1 + 1;
        const double mean = sum / n;
        const double m = samples[static_cast<size_t>(c.c1)];
        auto text = [](double v) { return wxString::Format(wxS("%.3f"), v); };
        const std::vector<wxString> expected = {
            text(hi),
            text(lo),
            text(mean),
            text(hi - lo),
            text(std::sqrt(squares / n)),
            n < 2 ? text(0.0) : text(std::sqrt((squares - sum * sum / n) / (n - 1))),
            text(hiAt / rate),
            text(loAt / rate),
            text(hi - m),
            text(lo - m),
            text((sum - n * m) / rate),
            text((magnitude - n * std::fabs(m)) / rate),
        };
        const std::vector<std::pair<int, int>> entries = {{0, 6},  {0, 7},  {0, 8},  {0, 9},  {0, 12}, {0, 13},
                                                          {0, 19}, {0, 20}, {0, 17}, {0, 18}, {2, 0},  {2, 1}};
        EXPECT_EQ(Parameters(entries), expected);
        std::vector<std::pair<int, int>> withCrossings = entries;
        withCrossings.emplace_back(0, 14);
        std::vector<wxString> scanned = Parameters(withCrossings);
        ASSERT_EQ(scanned.size(), expected.size() + 1);
        scanned.pop_back();
        EXPECT_EQ(scanned, expected);
    }
}

TEST_F(DisplayCalculationsTest, CursorParameterTimesAndMarks)
{
    struct Case
    {
        float rate;
        const char* time;
    };
    // 1.234567 s with three, four and five decimals.
    const Case cases[] = {{100.0f, "1.235 sec"}, {1000.0f, "1.2346 sec"}, {20000.0f, "1.23457 sec"}};
    for (const Case& c : cases)
    {
        MakeTrace({1, 2, 3});
        SetCursors(0, 2);
        DisplayState().m_sampling_rate = c.rate;
        EXPECT_EQ(Parameters({{0, 2}}, 1.234567), std::vector<wxString>{wxString::FromUTF8(c.time)}) << c.rate;
    }

    // The texts of the marks between the cursors on this channel or on none.
    CMarkList marks;
    auto add = [&](const char* text, int32_t index, int32_t channel) {
        CMark mark;
        mark.SetText(wxString::FromUTF8(text));
        mark.SetChannel(channel);
        mark.SetDisplayIndex(index);
        marks.push_back(mark);
    };
    add("a", 1, -1);
    add("b", 2, 0);
    add("c", 2, 3);   // another channel
    add("d", 5, -1);  // beyond cursor 2
    add("e", 0, -1);  // at cursor 1
    DisplayState().SetMarkList(&marks);
    MakeTrace({1, 2, 3, 4, 5, 6});
    SetCursors(0, 3);
    EXPECT_EQ(Parameters({{0, 10}}), std::vector<wxString>{wxS("abe")});

    // The default cursor pair: thirds of the display, in ascending order.
    DisplayState().m_num_data_points = 9;
    SetCursors(-1, 20);
    int first = -1, second = -1;
    CDisplayChannel::GetCursorPairOrDefault(&first, &second);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(second, 6);
    SetCursors(7, 2);
    CDisplayChannel::GetCursorPairOrDefault(&first, &second);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 7);
    EXPECT_EQ(DisplayState().m_cursor1, 7); // the state keeps its order
}

TEST_F(DisplayCalculationsTest, SoundExportOfTheSelection)
{
    const wxString folder = wxFileName::CreateTempFileName(wxS("vgf-sound"));
    wxRemoveFile(folder);
    ASSERT_TRUE(wxFileName::Mkdir(folder));
    std::vector<float> samples(40);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<float>(i) - 20.0f;
    m_settings.SetTop(20.0);
    m_settings.SetBottom(-20.0);
    DisplayState().m_sampling_rate = 1000.0f;
    struct Case
    {
        const char* what;
        int32_t cursor1, cursor2;
        bool whole;
        int result;
        size_t first, end;  // the samples expected in the file
        int32_t movedCursor1, movedCursor2;
    };
    const Case cases[] = {
        {"between the cursors", 10, 20, false, 0, 10, 20, 10, 20},
        {"whole display", 10, 20, true, 0, 0, 40, 10, 20},
        {"cursors at one place", 10, 10, false, 20, 0, 0, 10, 10},
        {"cursors outside move to the ends", -5, 99, false, 0, 0, 39, 0, 39},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CDisplayChannel& trace = MakeTrace(samples);
        DisplayState().m_num_data_points = static_cast<int32_t>(samples.size());
        SetCursors(c.cursor1, c.cursor2);
        const wxString file = folder + wxS("/out.wav");
        const wxString expected = folder + wxS("/expected.wav");
        wxRemoveFile(file);
        EXPECT_EQ(trace.ExportSound(file, c.whole), c.result);
        EXPECT_EQ(DisplayState().m_cursor1, c.movedCursor1);
        EXPECT_EQ(DisplayState().m_cursor2, c.movedCursor2);
        if (c.result != 0)
        {
            EXPECT_FALSE(wxFileExists(file));
            continue;
        }
        // The file equals the writer's own output for the samples the range names.
        const std::deque<float> range(samples.begin() + static_cast<std::ptrdiff_t>(c.first),
                                      samples.begin() + static_cast<std::ptrdiff_t>(c.end));
        ASSERT_EQ(WriteWavFile(expected, range, 1000, 20.0f, -20.0f), 0);
        EXPECT_EQ(test_files::ReadFile(file.ToStdString()), test_files::ReadFile(expected.ToStdString()));
    }
    // Without units settings a non-empty range is refused and nothing is written.
    CDisplayChannel bare(0u, DISPLAY_KIND_ANALOG, nullptr);
    bare.ResetDisplayBuffer(4, 1);
    for (int i = 0; i < 4; ++i)
        bare.AppendValue(1.0f);
    DisplayState().m_num_data_points = 4;
    SetCursors(0, 3);
    EXPECT_EQ(bare.ExportSound(folder + wxS("/bare.wav"), false), 43);
    EXPECT_FALSE(wxFileExists(folder + wxS("/bare.wav")));
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
}

// The live spectrum reads the newest whole segments of the online window. A
// cosine of amplitude 2 at bin 5 of 100-point segments gives, through the
// Blackman window (mean 0.42) and the transform's 2 / N scale, a magnitude of
// 0.84 and a power of 0.84^2 / 2 in bin 5.
TEST_F(DisplayCalculationsTest, LiveSpectrumOfTheNewestSegments)
{
    const double pi = std::acos(-1.0);
    // Ring of 300; the window starts at 50 and holds 250 samples, so the newest
    // 200 (two segments) are positions 100..299. Older positions hold a louder
    // cosine that must not be read.
    CDisplayRing ring;
    std::vector<float> newest;
    for (int p = 0; p < 300; ++p)
    {
        const double amplitude = p < 100 ? 10.0 : 2.0;
        const float v = static_cast<float>(amplitude * std::cos(2.0 * pi * 5.0 * p / 100.0));
        ring.push_back(v);
        if (p >= 100)
            newest.push_back(v);
    }
    CDisplayChannel& trace = MakeTrace({});
    trace.AttachOnlineBuffer(&ring, 300, 300, nullptr);
    DisplayState().m_sampling_rate = 100.0f;
    DisplayState().m_num_data_points = 250;
    DisplayState().m_buffer_size = 300;
    DisplayState().m_buffer_start_index = 50;
    DisplayState().m_num_online_points = 250;
    std::vector<double> live;
    ASSERT_TRUE(trace.CalculateOnlineFFT(live, 1.0f, false));
    ASSERT_EQ(live.size(), 50u);
    EXPECT_NEAR(live[5], 0.84 * 0.84 / 2.0, 1e-6);
    EXPECT_NEAR(live[20], 0.0, 1e-6);

    // The same samples as a recorded display give the same numbers (the cursor
    // end is exclusive, so the display holds one sample more).
    newest.push_back(0.0f);
    CDisplayChannel& recorded = MakeTrace(newest);
    SetCursors(0, 200);
    DisplayState().m_num_data_points = 201;
    std::vector<double> offline;
    ASSERT_TRUE(recorded.CalculateFFT(offline, 1.0f, false, true, false));
    ASSERT_EQ(offline.size(), live.size());
    for (size_t k = 0; k < live.size(); ++k)
        EXPECT_DOUBLE_EQ(live[k], offline[k]) << k;

    // Normalised: the largest bin is exactly 1.
    ASSERT_TRUE(trace.CalculateOnlineFFT(live, 1.0f, true));
    EXPECT_DOUBLE_EQ(*std::max_element(live.begin(), live.end()), 1.0);

    // Less than one segment in the window: no spectrum, zeros.
    DisplayState().m_num_online_points = 99;
    DisplayState().m_num_data_points = 250;
    EXPECT_FALSE(trace.CalculateOnlineFFT(live, 1.0f, false));
    EXPECT_EQ(live, std::vector<double>(50, 0.0));
}

}  // namespace DisplayCalculationsTestFile
