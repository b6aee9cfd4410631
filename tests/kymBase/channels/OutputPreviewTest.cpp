#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "channels/DacChannelSettings.h"
#include "channels/OutputPreview.h"

namespace OutputPreviewTestFile
{

namespace
{
// A time step that binary floats hold exactly (1/1024 s), so that the hand counts
// of whole steps below are exact; amplitude resolution 1/256, likewise exact.
constexpr float DT = 1.0f / 1024.0f;

CDacChannelSettings Output(int mode)
{
    CDacChannelSettings r;
    DacOutputCapabilities& c = r.m_capabilities;
    c.timeBase = DT;
    c.minAmplitude = -10.0f;
    c.maxAmplitude = 10.0f;
    c.amplitudeResolution = 1.0f / 256.0f;
    c.maxDelay = 10.0f;
    c.maxWidth = 0.5f;
    c.maxWidthMode1 = 5.0f;
    c.maxInterTrain = 0.5f;
    c.maxRepetitions = 250;
    c.segmentLimit = 15;
    c.segmentMemory = 100;
    c.offeredModes = 0x1FFFFF;
    c.flags = 0;
    r.m_mode = mode;
    r.m_time_resolution = 0;
    return r;
}

struct Run
{
    float level;
    int count;
};

std::vector<float> Expand(const std::vector<Run>& runs)
{
    std::vector<float> out;
    for (const Run& run : runs)
        out.insert(out.end(), static_cast<size_t>(run.count), run.level);
    return out;
}

struct SimulationCase
{
    const char* name;
    CDacChannelSettings record;
    std::vector<Run> runs;
    double bottom;
    double top;
};

CDacChannelSettings Pulse()
{
    CDacChannelSettings r = Output(1);
    r.m_amplitude = 2.0f;
    r.m_pulse_width = 3 * DT;
    r.m_off_time = 2 * DT;
    r.m_pulse_count = 2;
    r.m_delay = 2 * DT;
    return r;
}

CDacChannelSettings Train()
{
    CDacChannelSettings r = Output(2);
    r.m_capabilities.flags = 0x2; // a time-off level of its own
    r.m_amplitude = 1.0f;
    r.m_pulse_count = 3;
    r.m_pulse_width = 2 * DT;
    r.m_off_time = DT;
    r.m_train_count = 2;
    r.m_inter_train = 4 * DT;
    r.m_holding_level = 0.5f;
    r.m_time_off_level = -1.0f;
    return r;
}

CDacChannelSettings Step()
{
    CDacChannelSettings r = Output(4);
    r.m_amplitude = 1.0f;
    r.m_stop_amplitude = 2.0f;
    r.m_pulse_count = 3;
    r.m_pulse_width = DT;
    r.m_off_time = DT;
    return r;
}

CDacChannelSettings Triangle()
{
    CDacChannelSettings r = Output(6);
    r.m_amplitude = 0.0f;
    r.m_stop_amplitude = 1.0f;
    r.m_duration = 4 * DT;
    return r;
}

CDacChannelSettings Square()
{
    CDacChannelSettings r = Output(14);
    r.m_entry_flags = 1;     // the frequency was given
    r.m_frequency = 256.0f;  // half a period is 2 steps
    r.m_amplitude = 1.0f;
    r.m_stop_amplitude = 0.5f;
    return r;
}

CDacChannelSettings BipolarPulse()
{
    CDacChannelSettings r = Output(1);
    r.m_capabilities.flags = 0x10;
    r.m_bipolar = true;
    r.m_amplitude = 3.0f;
    r.m_pulse_width = 4 * DT;
    r.m_pulse_count = 1;
    r.m_extra_interval2 = 2 * DT * 1000.0f; // 2 steps, in milliseconds
    return r;
}
} // namespace

// The sample simulation of each sample-drawn mode against its waveform counted by
// hand, step by step (levels per time step), with the scale with margin.
TEST(OutputPreview, SampleSimulationMatchesHandCountedWaveforms)
{
    // Triangle: 4 steps over the rise time; the increment 1/3 rounded down to
    // 1/256 of the resolution is 85/256 + 85/65536; each level is cut to the
    // resolution: 0, 85/256, 170/256, 255/256, then down again to -85/256.
    const float t1 = 85.0f / 256.0f, t2 = 170.0f / 256.0f, t3 = 255.0f / 256.0f;
    const std::vector<SimulationCase> cases = {
        // delay 2 steps; per pulse 3 on, 2 off, then the inter-train floor of one
        // step; 14 steps in all.
        {"pulse", Pulse(), {{0, 2}, {2, 3}, {0, 2}, {0, 1}, {2, 3}, {0, 2}, {0, 1}}, -0.11, 2.11},
        // 3 pulses of 2 on and 1 at the time-off level, then 4 at holding; twice.
        {"train",
         Train(),
         {{1, 2}, {-1, 1}, {1, 2}, {-1, 1}, {1, 2}, {-1, 1}, {0.5f, 4},
          {1, 2}, {-1, 1}, {1, 2}, {-1, 1}, {1, 2}, {-1, 1}, {0.5f, 4}},
         -1.11, 1.11},
        // 1, 1.5, 2 with an off step after each, then the inter-train floor.
        {"step", Step(), {{1, 1}, {0, 1}, {1.5f, 1}, {0, 1}, {2, 1}, {0, 1}, {0, 1}}, -0.11, 2.11},
        // 8 levels of 10 (twice the 4 steps and the inter-train floor), so the
        // holding level twice closes it.
        {"triangle", Triangle(), {{0, 1}, {t1, 1}, {t2, 1}, {t3, 1}, {t2, 1}, {t1, 1}, {0, 1}, {-t1, 1}, {0, 2}},
         // lo 0, hi 3 increments
         0.0 - 0.05 * 1.1 * (3 * (85.0 / 256 + 85.0 / 65536)), 3 * (85.0 / 256 + 85.0 / 65536) * (1 + 0.055)},
        // offset + amplitude for half a period, offset - amplitude for the other,
        // then the inter-train floor at holding.
        {"square", Square(), {{1.5f, 2}, {-0.5f, 2}, {0, 1}}, -0.5 - 0.11, 1.5 + 0.11},
        // half the width at +3, 2 steps at 0, half at -3, the floor at holding.
        {"bipolar pulse", BipolarPulse(), {{3, 2}, {0, 2}, {-3, 2}, {0, 1}}, -3 - 0.33, 3 + 0.33},
    };
    for (const SimulationCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CDacChannelSettings r = c.record;
        COutputPreview preview;
        ASSERT_EQ(preview.Compute(r), COutputPreview::DRAW_SERIES);
        const std::vector<float> expected = Expand(c.runs);
        ASSERT_EQ(preview.GetSamples().size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(preview.GetSamples()[i], expected[i], 1e-6) << "step " << i;
        EXPECT_NEAR(preview.GetBottom(), c.bottom, 1e-6);
        EXPECT_NEAR(preview.GetTop(), c.top, 1e-6);
        EXPECT_TRUE(preview.HasStatus());
        EXPECT_EQ(preview.GetStatus(), "Status: Ok");
        // One point per level at i/n, y = (level - bottom) / R, R = 1.1 (hi - lo),
        // while top - bottom = 1.11 (hi - lo).
        const auto& points = preview.GetPoints();
        ASSERT_EQ(points.size(), expected.size());
        const double span = (c.top - c.bottom) / 1.11 * 1.1;
        for (size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_NEAR(points[i].x, static_cast<double>(i) / expected.size(), 1e-12);
            EXPECT_NEAR(points[i].y, (expected[i] - c.bottom) / span, 1e-6);
        }
    }
}

TEST(OutputPreview, SampleSimulationSideEffectsOnTheRecord)
{
    CDacChannelSettings square = Square();
    COutputPreview preview;
    preview.Compute(square);
    EXPECT_FLOAT_EQ(square.m_time_off_level, -0.5f); // offset - amplitude

    CDacChannelSettings triangle = Triangle();
    preview.Compute(triangle);
    EXPECT_EQ(triangle.m_inter_train, 0.0f);
}

// The preview sample limit: 10000 steps (the delay included) draw the delay with
// "Status: Ok"; 10001 leave the delay out and say so.
TEST(OutputPreview, SampleLimitDecidesWhetherTheDelayIsDrawn)
{
    struct Case
    {
        int delaySteps;
        const char* status;
        size_t samples;
    };
    const Case cases[] = {
        // 5999 delay + 4000 on + 1 inter-train floor = 10000
        {5999, "Status: Ok", 10000},
        // no delay: 4000 + 1, then the holding level twice
        {6000, "Status: Delay not shown. Only part of the protocol displayed", 4003},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.delaySteps);
        CDacChannelSettings r = Output(1);
        r.m_amplitude = 1.0f;
        r.m_pulse_width = 4000 * DT;
        r.m_pulse_count = 1;
        r.m_delay = static_cast<float>(c.delaySteps) * DT;
        COutputPreview preview;
        ASSERT_EQ(preview.Compute(r), COutputPreview::DRAW_SERIES);
        EXPECT_EQ(preview.GetStatus(), c.status);
        EXPECT_EQ(preview.GetSamples().size(), c.samples);
    }
}

// Counts are quotients of 32-bit floats cut toward zero: 10 ms at a 1 ms step
// is 9 steps.
TEST(OutputPreview, StepCountsAreFloatQuotientsCutTowardZero)
{
    CDacChannelSettings r = Output(1);
    r.m_capabilities.timeBase = 0.001f;
    r.m_amplitude = 1.0f;
    r.m_pulse_width = 0.01f;
    r.m_pulse_count = 1;
    COutputPreview preview;
    preview.Compute(r);
    size_t high = 0;
    for (float v : preview.GetSamples())
        high += v == 1.0f ? 1 : 0;
    EXPECT_EQ(high, 9u);
}

TEST(OutputPreview, EqualLevelsGiveTheAxisFiveEitherSide)
{
    CDacChannelSettings r = Output(3); // Constant at 0, every level 0
    COutputPreview preview;
    ASSERT_EQ(preview.Compute(r), COutputPreview::DRAW_SERIES);
    EXPECT_EQ(preview.GetBottom(), -5.0);
    EXPECT_EQ(preview.GetTop(), 5.0);
    for (const OutputPreviewPoint& p : preview.GetPoints())
        EXPECT_DOUBLE_EQ(p.y, 0.5);
}

// The custom time-voltage drawing of the worked example: rows (10 ms, 1) and
// (20 ms, 2), with a delay of 0 and of 10 ms.
TEST(OutputPreview, CustomTimeVoltageWorkedExample)
{
    // lo 1, hi 2: R = 1.1, bottom = 1 - 0.055.
    const double bottom = 1.0 - 0.055;
    auto y = [bottom](double v) { return (v - bottom) / 1.1; };
    for (float delay : {0.0f, 0.010f})
    {
        SCOPED_TRACE(delay);
        CDacChannelSettings r = Output(9);
        r.m_delay = delay;
        r.m_custom_points = {0.010f, 1.0f, 0.020f, 2.0f};
        COutputPreview preview;
        ASSERT_EQ(preview.Compute(r), COutputPreview::DRAW_SERIES);
        EXPECT_FALSE(preview.CustomValuesChanged());
        const double d = delay;
        const double total = double(0.010f) + double(0.020f) + d + DT;
        const std::vector<OutputPreviewPoint> expected = {
            {0, y(0)},
            {d / total, y(0)},
            {d / total, y(1)},
            {(d + double(0.010f)) / total, y(1)},
            {(d + double(0.010f)) / total, y(2)},
            {(d + double(0.010f) + double(0.020f)) / total, y(2)},
        };
        const auto& points = preview.GetPoints();
        ASSERT_EQ(points.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_NEAR(points[i].x, expected[i].x, 1e-9) << i;
            EXPECT_NEAR(points[i].y, expected[i].y, 1e-6) << i;
        }
        EXPECT_NEAR(preview.GetBottom(), bottom, 1e-6);
        EXPECT_NEAR(preview.GetTop(), 2.0 + 0.055, 1e-6);
        EXPECT_FALSE(preview.HasStatus());
    }
}

TEST(OutputPreview, CustomDrawings)
{
    // Custom_Voltage 1, 2, 3: each value one n-th of the width, no delay; lo 1,
    // hi 3: R = 2.2, bottom 0.89.
    {
        CDacChannelSettings r = Output(7);
        r.m_delay = 0.1f;
        r.m_custom_points = {1.0f, 2.0f, 3.0f};
        COutputPreview preview;
        ASSERT_EQ(preview.Compute(r), COutputPreview::DRAW_SERIES);
        auto y = [](double v) { return (v - 0.89) / 2.2; };
        const std::vector<OutputPreviewPoint> expected = {{0, y(1)},       {1.0 / 3, y(1)}, {1.0 / 3, y(2)},
                                                          {2.0 / 3, y(2)}, {2.0 / 3, y(3)}, {1, y(3)}};
        ASSERT_EQ(preview.GetPoints().size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_NEAR(preview.GetPoints()[i].x, expected[i].x, 1e-12);
            EXPECT_NEAR(preview.GetPoints()[i].y, expected[i].y, 1e-9);
        }
    }
    // A value beyond the output's range is drawn at the level the output plays
    // (its maximum), which the record's derivation also holds it to.
    {
        CDacChannelSettings r = Output(7);
        r.m_custom_points = {0.0f, 12.5f};
        COutputPreview preview;
        ASSERT_EQ(preview.Compute(r), COutputPreview::DRAW_SERIES);
        EXPECT_EQ(r.m_custom_points[1], 10.0f);
        EXPECT_NEAR(preview.GetTop(), 10.0 + 0.55, 1e-9);
        EXPECT_NEAR(preview.GetPoints()[2].y, (10.0 + 0.55) / 11.0, 1e-9);
    }
    // Fewer than two entries: nothing drawn, nothing changed.
    for (int mode : {7, 9})
    {
        CDacChannelSettings r = Output(mode);
        r.m_custom_points = mode == 7 ? std::vector<float>{1.0f} : std::vector<float>{0.01f, 1.0f, 0.02f};
        COutputPreview preview;
        EXPECT_EQ(preview.Compute(r), COutputPreview::KEEP) << mode;
        EXPECT_TRUE(preview.GetPoints().empty());
        EXPECT_FALSE(preview.HasStatus());
    }
}

TEST(OutputPreview, SineDrawsFivePeriods)
{
    struct Case
    {
        float frequency;
        size_t points;
    };
    // 100 Hz: 10 ms / 0.05 ms = 200 a period; 1 Hz: 20000 > 500, 20000 / 41 = 487.
    for (const Case& c : {Case{100.0f, 1000}, Case{1.0f, 2435}})
    {
        SCOPED_TRACE(c.frequency);
        CDacChannelSettings r = Output(13);
        r.m_entry_flags = 1;
        r.m_frequency = c.frequency;
        r.m_amplitude = 2.0f;
        r.m_stop_amplitude = 1.0f;
        COutputPreview preview;
        ASSERT_EQ(preview.Compute(r), COutputPreview::DRAW_SERIES);
        const auto& p = preview.GetPoints();
        ASSERT_EQ(p.size(), c.points);
        const double k = static_cast<double>(c.points) / 5.0;
        // The first point is sin 0 at x = 1/(5k); a quarter period later the crest.
        EXPECT_NEAR(p[0].x, 1.0 / (5.0 * k), 1e-12);
        EXPECT_NEAR(p[0].y, (1.0 + 10.0) / 22.0, 1e-9);
        if (c.frequency == 100.0f)
            EXPECT_NEAR(p[50].y, (std::sin(50 * 6.2831853 / 200) * 2.0 + 1.0 + 10.0) / 22.0, 1e-9);
        EXPECT_NEAR(p.back().x, 1.0, 1e-12);
        EXPECT_EQ(preview.GetBottom(), -10.0);
        EXPECT_EQ(preview.GetTop(), 10.0);
    }
}

// Burst Pacing on an output with 100 custom points draws at most 49 pulses: 48
// pulses show the protocol, 49 or more the warning with 97.
TEST(OutputPreview, BurstStopsAtTheTransitionLimit)
{
    struct Case
    {
        int pulsesPerBurst;
        size_t drawnPulses;
        const char* status;
    };
    const Case cases[] = {
        {24, 48, "Protocol Displayed below."},
        {25, 49, "Warning!!!  Number of transitions exceeds 97"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pulsesPerBurst);
        CDacChannelSettings r = Output(15);
        r.m_train_count = 2;                               // bursts
        r.m_pulse_width = 2 * DT;
        r.m_off_time = 2 * DT;
        r.m_duration = static_cast<float>(4 * c.pulsesPerBurst) * DT; // burst period
        r.m_amplitude = 1.0f;
        COutputPreview preview;
        ASSERT_EQ(preview.Compute(r), COutputPreview::DRAW_SERIES);
        EXPECT_EQ(preview.GetPoints().size(), 2 + 4 * c.drawnPulses);
        EXPECT_EQ(preview.GetStatus(), c.status);
        // top 1 + 5 %, bottom -5 %.
        EXPECT_NEAR(preview.GetTop(), 1.05, 1e-9);
        EXPECT_NEAR(preview.GetBottom(), -0.05, 1e-9);
    }
}

TEST(OutputPreview, S1S2S3AndAudioPointsByHand)
{
    {
        CDacChannelSettings r = Output(10);
        r.m_amplitude = 5.0f;
        r.m_pulse_count = 2;
        r.m_pulse_width = 0.25f;
        r.m_off_time = 0.25f;
        r.m_delay = 0.5f;
        r.m_extra_interval1 = 500.0f; // ms
        r.m_extra_interval2 = 250.0f;
        r.m_s2_pulse_count = 1;
        r.m_s3_pulse_count = 1;
        COutputPreview preview;
        ASSERT_EQ(preview.Compute(r), COutputPreview::DRAW_SERIES);
        // total = 0.5 * 2 + 0.5 + 0.75 = 2.25; y(v) = (v + 10) / 22
        const double T = 2.25;
        auto y = [](double v) { return (v + 10.0) / 22.0; };
        const std::vector<OutputPreviewPoint> expected = {
            {0, y(0)}, {0.5 / T, y(0)},                                           // delay
            {0.5 / T, y(5)}, {0.75 / T, y(5)}, {0.75 / T, y(0)}, {1.0 / T, y(0)},   // S1 pulse and off
            {1.0 / T, y(5)}, {1.25 / T, y(5)},                                     // last S1
            {1.25 / T, y(0)}, {1.75 / T, y(0)}, {1.75 / T, y(5)}, {2.0 / T, y(5)}, // S2
            {2.0 / T, y(0)}, {2.25 / T, y(0)}, {2.25 / T, y(5)}, {2.5 / T, y(5)},  // S3
            {2.5 / T, y(0)}, {1, y(0)},                                            // holding
        };
        ASSERT_EQ(preview.GetPoints().size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_NEAR(preview.GetPoints()[i].x, expected[i].x, 1e-9) << i;
            EXPECT_NEAR(preview.GetPoints()[i].y, expected[i].y, 1e-9) << i;
        }
        EXPECT_FALSE(preview.HasStatus());
    }
    {
        CDacChannelSettings r = Output(16);
        r.m_capabilities.flags = 0x2; // the time between beeps is the time-off level
        r.m_pulse_count = 2;        // beeps
        r.m_pulse_width = 0.125f;   // beep duration
        r.m_time_off_level = 0.25f; // seconds between beeps
        COutputPreview preview;
        ASSERT_EQ(preview.Compute(r), COutputPreview::DRAW_SERIES);
        // on 125, gap 250, total 750, w = 1/6.
        const double w = 1.0 / 6.0;
        const std::vector<OutputPreviewPoint> expected = {
            {0, 0.5},     {0, 0.5},     {0, 0.75},     {w, 0.75},     {w, 0.25},     {0, 0.25},     {0, 0.5},
            {0.5, 0.5},   {0.5, 0.5},   {0.5, 0.75},   {0.5 + w, 0.75}, {0.5 + w, 0.25}, {0.5, 0.25}, {0.5, 0.5},
            {1.0, 0.5},   {1.0, 0.5},
        };
        ASSERT_EQ(preview.GetPoints().size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_NEAR(preview.GetPoints()[i].x, expected[i].x, 1e-12) << i;
            EXPECT_EQ(preview.GetPoints()[i].y, expected[i].y) << i;
        }
        EXPECT_EQ(preview.GetTop(), 0.25);
        EXPECT_EQ(preview.GetBottom(), 0.25);
    }
}

TEST(OutputPreview, ModesWithoutDrawingClearTheChart)
{
    for (int mode : {11, 12, 17, 19})
    {
        CDacChannelSettings r = Output(mode);
        r.m_capabilities.flags = 0x2;
        r.m_time_off_level = 1.5f;
        COutputPreview preview;
        EXPECT_EQ(preview.Compute(r), COutputPreview::CLEAR_CHART) << mode;
        EXPECT_TRUE(preview.GetPoints().empty());
        EXPECT_EQ(preview.GetTop(), 1.5);
        EXPECT_EQ(preview.GetBottom(), 1.5);
        EXPECT_FALSE(preview.HasStatus());
    }
}

// A protocol of no length or no frequency is refused with a message; nothing is
// divided by zero and no point is handed on.
TEST(OutputPreview, ZeroTotalTimeAndZeroHertzAreRefused)
{
    struct Case
    {
        const char* name;
        CDacChannelSettings record;
        const char* status;
    };
    std::vector<Case> cases;
    {
        CDacChannelSettings r = Output(13);
        r.m_entry_flags = 1;
        r.m_frequency = 0.0f;
        cases.push_back({"sine 0 Hz", r, "Status: The frequency is 0 Hz: nothing to preview."});
        r.m_mode = 14;
        cases.push_back({"square 0 Hz", r, "Status: The frequency is 0 Hz: nothing to preview."});
    }
    {
        CDacChannelSettings r = Output(15);
        r.m_train_count = 0;
        cases.push_back({"no bursts", r, "Status: The protocol's total time is zero: nothing to preview."});
    }
    {
        CDacChannelSettings r = Output(16);
        r.m_pulse_count = 0;
        cases.push_back({"no beeps", r, "Status: The protocol's total time is zero: nothing to preview."});
    }
    {
        // An output without a time step: every time is 0.
        CDacChannelSettings r = Output(9);
        r.m_capabilities.timeBase = 0.0f;
        r.m_custom_points = {0.0f, 1.0f, 0.0f, 2.0f};
        cases.push_back({"custom of no length", r, "Status: The protocol's total time is zero: nothing to preview."});
        r.m_mode = 10;
        r.m_pulse_count = 0;
        r.m_pulse_width = 0.0f;
        cases.push_back({"S1-S2-S3 of no length", r, "Status: The protocol's total time is zero: nothing to preview."});
        r.m_mode = 1;
        cases.push_back({"pulse without time step", r, "Status: The output has no time step: nothing to preview."});
    }
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        COutputPreview preview;
        EXPECT_EQ(preview.Compute(c.record), COutputPreview::REFUSED);
        EXPECT_TRUE(preview.GetPoints().empty());
        EXPECT_EQ(preview.GetStatus(), c.status);
    }
}

// Every mode, from a record at its defaults and from one with every time and
// count at 0: the preview gives finite points or refuses, never a division by 0.
TEST(OutputPreview, EveryModeGivesFinitePointsOrRefuses)
{
    for (int mode = 0; mode < CDacChannelSettings::MODE_COUNT; ++mode)
        for (bool zero : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "mode " << mode << (zero ? " zero" : ""));
            CDacChannelSettings r = Output(mode);
            r.m_capabilities.flags = 0x3;
            if (zero)
            {
                r.m_pulse_width = r.m_off_time = r.m_frequency = r.m_duration = r.m_inter_train = 0.0f;
                r.m_pulse_count = r.m_train_count = 0;
                r.m_custom_points = {0.0f, 1.0f, 0.0f, 2.0f};
            }
            else
                r.m_custom_points = {0.01f, 1.0f, 0.02f, 2.0f};
            COutputPreview preview;
            const COutputPreview::Outcome outcome = preview.Compute(r);
            EXPECT_TRUE(std::isfinite(preview.GetTop()));
            EXPECT_TRUE(std::isfinite(preview.GetBottom()));
            for (const OutputPreviewPoint& p : preview.GetPoints())
                ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << p.x << " " << p.y;
            if (outcome == COutputPreview::REFUSED)
                EXPECT_FALSE(preview.GetStatus().empty());
        }
}

} // namespace OutputPreviewTestFile
