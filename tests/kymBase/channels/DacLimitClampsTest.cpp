// An output's record clamped to the output's own limits before any device writes
// it: which values change, to what, and which fields the result names. Expected
// values worked by hand from the capability records below.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "channels/DacChannel.h"
#include "channels/DacChannelSettings.h"

namespace DacLimitClampsTestFile
{

namespace
{
using F = DacLimitClamps;

// A high-voltage current output of +-20 mA (50 us base step).
DacOutputCapabilities CurrentOutput(float low, float high)
{
    // The arguments set the level range alone; the delay, width and count limits are the same for
    // each output built here.
    DacOutputCapabilities c;
    c.maxDelay = 1000.0f;
    c.minAmplitude = low;
    c.maxAmplitude = high;
    c.amplitudeResolution = 0.01f;
    c.segmentLimit = 4000;
    c.timeBase = 0.00005f;
    // 3.275 s is 65500 base steps of 50 us.
    c.maxWidth = 3.275f;
    c.maxWidthMode1 = 3.275f;
    c.maxRepetitions = 65500;
    c.maxInterTrain = 3.275f;
    c.segmentMemory = 2048;
    return c;
}

// A NaN fails every ordered comparison, so a clamp built from less-than and greater-than tests
// alone would let it through. The clamp has to look for it separately.
constexpr float NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();
} // namespace

// Each row clamps one record and checks three things: the changed values, the fields named in the
// result and the level range that was applied.
TEST(DacLimitClamps, EveryModeStaysWithinTheOutput)
{
    struct Case
    {
        const char* what;
        std::function<void(CDacChannelSettings&)> set;
        // Compared as a whole mask, so a row fails both when a clamped field is missing and when
        // an untouched one is named.
        uint32_t fields; // what the result names
        float low, high; // the level range it applied
        std::function<void(const CDacChannelSettings&)> check;
    };
    const Case cases[] = {
        {"HV Tissue on a 20 mA output: the output's maximum, not 100 mA",
         [](CDacChannelSettings& s) {
             // The range applied is the overlap of the mode's +-100 and the output's own. Here the
             // output is the narrower, so 150 stops at 20 and -30 at -20.
             s.m_capabilities = CurrentOutput(-20.0f, 20.0f);
             s.m_mode = CDacChannelSettings::MODE_HV_TISSUE;
             s.m_amplitude = 150.0f;
             s.m_holding_level = -30.0f;
             s.m_pulse_width = 0.001f;
             s.m_off_time = 0.009f;
         },
         F::AMPLITUDE | F::HOLDING_LEVEL, -20.0f, 20.0f,
         [](const CDacChannelSettings& s) {
             EXPECT_EQ(s.m_amplitude, 20.0f);
             // Not set by this row: in this mode the stop amplitude follows the amplitude. The
             // result does not name it.
             EXPECT_EQ(s.m_stop_amplitude, 20.0f);
             EXPECT_EQ(s.m_holding_level, -20.0f);
         }},
        {"HV Tissue on a 150 mA output: 100 mA",
         [](CDacChannelSettings& s) {
             // Now the mode is the narrower of the two, so -120 stops at -100 although the output
             // could reach -150.
             s.m_capabilities = CurrentOutput(-150.0f, 150.0f);
             s.m_mode = CDacChannelSettings::MODE_HV_TISSUE;
             s.m_amplitude = -120.0f;
             s.m_pulse_width = 0.001f;
             s.m_off_time = 0.009f;
         },
         F::AMPLITUDE, -100.0f, 100.0f, [](const CDacChannelSettings& s) { EXPECT_EQ(s.m_amplitude, -100.0f); }},
        {"HV Tissue on a 0..20 mA output: no negative current",
         [](CDacChannelSettings& s) {
             // The overlap of 0..20 and -100..100 is 0..20, so the low bound comes from the output
             // while the mode would still allow negative levels.
             s.m_capabilities = CurrentOutput(0.0f, 20.0f);
             s.m_mode = CDacChannelSettings::MODE_HV_TISSUE;
             s.m_amplitude = -5.0f;
             s.m_pulse_width = 0.001f;
             s.m_off_time = 0.009f;
         },
         F::AMPLITUDE, 0.0f, 20.0f, [](const CDacChannelSettings& s) { EXPECT_EQ(s.m_amplitude, 0.0f); }},
        {"HV Train mA: the output's range",
         [](CDacChannelSettings& s) {
             s.m_capabilities = CurrentOutput(-20.0f, 20.0f);
             s.m_mode = CDacChannelSettings::MODE_HV_TRAIN;
             s.m_amplitude = 50.0f;
             s.m_pulse_width = 0.05f; // the high-voltage modes' longest pulse is 10 ms
             // Longer than the cut width of 0.01 but shorter than the entered 0.05. It stays at
             // 0.02, so the width must be cut before the off time is held to at least the width;
             // the other order would give 0.05.
             s.m_off_time = 0.02f;
         },
         F::AMPLITUDE | F::PULSE_WIDTH, -20.0f, 20.0f,
         [](const CDacChannelSettings& s) {
             EXPECT_EQ(s.m_amplitude, 20.0f);
             EXPECT_FLOAT_EQ(s.m_pulse_width, 0.01f);
             EXPECT_FLOAT_EQ(s.m_off_time, 0.02f);
         }},
        {"Custom_Voltage: every value of the table into +-5 V, a NaN to 0",
         [](CDacChannelSettings& s) {
             s.m_mode = CDacChannelSettings::MODE_CUSTOM_VOLTAGE;
             // Three of the five values change, yet the result carries a single bit for the table.
             // The last value lies on the bound and is kept.
             s.m_custom_points = {1.0f, 7.0f, -9.0f, NOT_A_NUMBER, -5.0f};
         },
         F::CUSTOM_VALUES, -5.0f, 5.0f,
         [](const CDacChannelSettings& s) {
             EXPECT_EQ(s.m_custom_points, (std::vector<float>{1.0f, 5.0f, -5.0f, 0.0f, -5.0f}));
         }},
        {"Custom_Time_Voltage: levels into the range, times into 0..650 s (65e6 base steps of 10 us), "
         "on an output that states no table size",
         [](CDacChannelSettings& s) {
             s.m_mode = CDacChannelSettings::MODE_CUSTOM_TIME_VOLTAGE;
             // The values are pairs of a time and a level: (0.001, 3), (-0.5, 6), (1e9, -6), and a
             // lone 0.002. Times and levels have separate bits because they are held to different
             // ranges.
             s.m_custom_points = {0.001f, 3.0f, -0.5f, 6.0f, 1e9f, -6.0f, 0.002f};
         },
         F::CUSTOM_VALUES | F::CUSTOM_TIMES, -5.0f, 5.0f,
         [](const CDacChannelSettings& s) {
             // The odd last value is a time without a level: left as it is.
             EXPECT_EQ(s.m_custom_points, (std::vector<float>{0.001f, 3.0f, 0.0f, 5.0f, 650.0f, -5.0f, 0.002f}));
         }},
        {"custom modes clamp their levels and delay too",
         [](CDacChannelSettings& s) {
             s.m_mode = CDacChannelSettings::MODE_CUSTOM_TIME_VOLTAGE;
             // No table is given here, so the two bits expected come from the holding level and
             // the delay alone.
             s.m_holding_level = 8.0f; // the rest level after the table
             s.m_delay = 3.0f;         // 0.6 s at most
         },
         F::HOLDING_LEVEL | F::DELAY, -5.0f, 5.0f,
         [](const CDacChannelSettings& s) {
             EXPECT_EQ(s.m_holding_level, 5.0f);
             EXPECT_FLOAT_EQ(s.m_delay, 0.6f);
         }},
        {"Pulse: width to 5 s, pulses to 250",
         [](CDacChannelSettings& s) {
             s.m_mode = CDacChannelSettings::MODE_PULSE;
             s.m_amplitude = 2.0f;
             // Pulse mode allows a far longer width than constant mode, which is held to 0.5 s on
             // the same default output.
             s.m_pulse_width = 9.0f;
             s.m_off_time = 0.2f;
             s.m_pulse_count = 400;
         },
         F::PULSE_WIDTH | F::PULSE_COUNT, -5.0f, 5.0f,
         [](const CDacChannelSettings& s) {
             EXPECT_FLOAT_EQ(s.m_pulse_width, 5.0f);
             EXPECT_EQ(s.m_pulse_count, 250);
             EXPECT_FLOAT_EQ(s.m_off_time, 0.2f);
         }},
        {"Train: delay 0.6 s, rest 0.5 s, 7 bipolar pulses (15 segments halved)",
         [](CDacChannelSettings& s) {
             s.m_mode = CDacChannelSettings::MODE_TRAIN;
             s.m_amplitude = 1.0f;
             s.m_delay = 2.0f;
             s.m_inter_train = 3.0f;
             // A bipolar pulse takes two segments, so 15 / 2 = 7.5 leaves room for 7 whole pulses.
             s.m_pulse_count = 40;
             s.m_bipolar = true;
             s.m_pulse_width = 0.001f;
             s.m_off_time = 0.001f;
         },
         F::DELAY | F::INTER_TRAIN | F::PULSE_COUNT, -5.0f, 5.0f,
         [](const CDacChannelSettings& s) {
             EXPECT_FLOAT_EQ(s.m_delay, 0.6f);
             EXPECT_FLOAT_EQ(s.m_inter_train, 0.5f);
             EXPECT_EQ(s.m_pulse_count, 7);
         }},
        {"time resolution x10: the delay limit is 6 s",
         [](CDacChannelSettings& s) {
             s.m_mode = CDacChannelSettings::MODE_TRAIN;
             // Code 1 stretches the base step tenfold, and the delay limit grows with it from 0.6
             // s to 6 s.
             s.m_time_resolution = 1;
             s.m_delay = 10.0f;
             s.m_pulse_width = 0.001f;
             s.m_off_time = 0.001f;
         },
         F::DELAY, -5.0f, 5.0f, [](const CDacChannelSettings& s) { EXPECT_FLOAT_EQ(s.m_delay, 6.0f); }},
        {"a pulse within every limit names nothing (no floor of an unused rest, no tiny delay)",
         [](CDacChannelSettings& s) {
             s.m_mode = CDacChannelSettings::MODE_PULSE;
             s.m_amplitude = 2.0f;
             // A tenth of a step rounds down to 0 steps. That is rounding and not a limit, so the
             // value changes without the delay being named.
             s.m_delay = 0.000001f; // below one 10 us step: no delay
             s.m_pulse_width = 0.001f;
             s.m_off_time = 0.009f;
             s.m_pulse_count = 3;
         },
         0u, -5.0f, 5.0f,
         [](const CDacChannelSettings& s) {
             EXPECT_EQ(s.m_amplitude, 2.0f);
             EXPECT_EQ(s.m_delay, 0.0f);
             // The off time was entered, so the frequency is derived from it: 1 / (0.001 + 0.009)
             // = 100 Hz.
             EXPECT_FLOAT_EQ(s.m_frequency, 100.0f);
         }},
        {"a width longer than the frequency's period: the off time is clamped to 0",
         [](CDacChannelSettings& s) {
             s.m_mode = CDacChannelSettings::MODE_PULSE;
             s.m_entry_flags = 1;
             // The period of 0.1 s less the width of 0.2 s gives -0.1. Raising that to 0 counts as
             // a clamp, so the off time is named.
             s.m_frequency = 10.0f;
             s.m_pulse_width = 0.2f;
         },
         F::OFF_TIME, -5.0f, 5.0f, [](const CDacChannelSettings& s) { EXPECT_EQ(s.m_off_time, 0.0f); }},
        {"levels that are not numbers become the allowed level nearest 0",
         [](CDacChannelSettings& s) {
             // With 1..5 allowed, 0 is not available as a replacement for the NaN, and the nearest
             // level, 1, is used.
             s.m_capabilities.minAmplitude = 1.0f;
             s.m_mode = CDacChannelSettings::MODE_PULSE;
             s.m_amplitude = NOT_A_NUMBER;
             // A level left at 0 would fall below the minimum of 1 and be named too, which would
             // hide whether the NaN alone was reported.
             s.m_stop_amplitude = s.m_delay_level = s.m_time_off_level = s.m_holding_level = 2.0f;
             s.m_pulse_width = 0.001f;
             s.m_off_time = 0.009f;
         },
         F::AMPLITUDE, 1.0f, 5.0f, [](const CDacChannelSettings& s) { EXPECT_EQ(s.m_amplitude, 1.0f); }},
        {"Audio keeps a time in the time-off level",
         [](CDacChannelSettings& s) {
             s.m_mode = CDacChannelSettings::MODE_AUDIO;
             // Far above the 5 V limit, yet kept and not named. The level clamp has to skip this
             // field in this mode, or the time would be cut to 5.
             s.m_time_off_level = 250.0f;
             s.m_pulse_width = 0.001f;
             s.m_off_time = 0.001f;
         },
         0u, -5.0f, 5.0f, [](const CDacChannelSettings& s) { EXPECT_EQ(s.m_time_off_level, 250.0f); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CDacChannelSettings s;
        c.set(s);
        const DacLimitClamps clamps = s.ClampToOutputLimits();
        EXPECT_EQ(clamps.fields, c.fields);
        EXPECT_EQ(clamps.Any(), c.fields != 0);
        EXPECT_EQ(clamps.lowLevel, c.low);
        EXPECT_EQ(clamps.highLevel, c.high);
        c.check(s);
        // A clamped record is within its limits: clamping it again changes nothing
        // (but a frequency whose period the width overruns is overrun again).
        CDacChannelSettings again = s;
        // Bit 0 means the off time is worked out again from the frequency on each call. With 10 Hz
        // and a width of 0.2 s it comes out at -0.1 every time, so the second clamp names it
        // again.
        if (!(s.m_entry_flags & 1u))
            EXPECT_EQ(again.ClampToOutputLimits().fields, 0u);
    }
}

// The channel's capability record decides, not the one carried inside the settings, and it is
// applied both when settings are given and when they are read.
TEST(DacLimitClamps, TheOutputChannelHandsOutOnlyClampedRecords)
{
    // What every driver reads before it writes an output: the output channel's
    // settings, limited to that channel's capability record whatever the caller gave.
    CDacChannel output;
    output.SetOutputCapabilities(CurrentOutput(-20.0f, 20.0f));
    // This record still carries the default limits of +-5. The 25 set below ends at 20 and not at
    // 5, which shows that the channel's limits were used.
    CDacChannelSettings entry;
    entry.m_mode = CDacChannelSettings::MODE_CUSTOM_VOLTAGE;
    entry.m_custom_points = {25.0f, -1.0f};
    output.SetSettings(entry);
    EXPECT_EQ(entry.m_custom_points, (std::vector<float>{20.0f, -1.0f}));
    // A caller that edits the output's record after the fact is limited at the next read.
    output.GetSettings().m_custom_points[1] = -40.0f;
    EXPECT_EQ(output.GetSettings().m_custom_points, (std::vector<float>{20.0f, -20.0f}));
    // A caller that changes the record's copy of the limits does not widen them.
    output.GetSettings().m_capabilities.maxAmplitude = 100.0f;
    // The 60 is written after this call has done its own clamping, so it stays in the record until
    // the read below, which cuts it to 20 and not to the 100 set above.
    output.GetSettings().m_custom_points[0] = 60.0f;
    EXPECT_EQ(output.GetSettings().m_custom_points[0], 20.0f);
    // The older result: 1 when a custom point changed.
    CDacChannelSettings table = output.GetSettings();
    EXPECT_EQ(table.ApplyLimits(), 0);
    table.m_custom_points[0] = 30.0f;
    EXPECT_EQ(table.ApplyLimits(), 1);
}

// UpdateAndClamp derives the record and limits it in one call, and its result has to cover changes
// made in either part.
TEST(DacLimitClamps, UpdateNamesWhatItClamped)
{
    // The high-voltage modes' 10 ms pulse is cut while the mode is derived; the
    // result names it with the level clamped after.
    CDacChannelSettings hv;
    hv.m_capabilities = CurrentOutput(-20.0f, 20.0f);
    hv.m_mode = CDacChannelSettings::MODE_HV_TISSUE;
    hv.m_amplitude = 25.0f;
    hv.m_pulse_width = 0.05f;
    // Long enough that the off time needs no raising, so only the width and the amplitude can be
    // named.
    hv.m_off_time = 0.1f;
    // The width falls from 0.05 to 0.01 during the deriving and the amplitude from 25 to 20 during
    // the clamping after it. A result built from the last part alone would miss the width.
    const DacLimitClamps clamps = hv.UpdateAndClamp();
    EXPECT_EQ(clamps.fields, uint32_t{F::AMPLITUDE | F::PULSE_WIDTH});
    EXPECT_FLOAT_EQ(hv.m_pulse_width, 0.01f);
    EXPECT_EQ(hv.m_amplitude, 20.0f);
    // A record within its limits: nothing named, as Update leaves it.
    CDacChannelSettings pulse;
    pulse.m_mode = CDacChannelSettings::MODE_PULSE;
    pulse.m_amplitude = 1.0f;
    pulse.m_pulse_width = 0.001f;
    pulse.m_off_time = 0.009f;
    // Copied before either call, so both records start from the same inputs and go through
    // deriving just once.
    CDacChannelSettings same = pulse;
    EXPECT_FALSE(pulse.UpdateAndClamp().Any());
    EXPECT_EQ(same.Update(), 0);
    bool amplitude = false;
    // Compares the derived fields too, so within the limits UpdateAndClamp must leave the same
    // record as Update.
    EXPECT_EQ(pulse.Compare(same, amplitude), 0u);
}

} // namespace DacLimitClampsTestFile
