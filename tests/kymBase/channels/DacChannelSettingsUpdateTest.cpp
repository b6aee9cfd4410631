/*
 * Checks how a DAC channel's settings record is derived, stepped, changed, compared, described and
 * stored, and how a channel holds such a record. Most tests run a table: a row edits a fresh
 * record, one operation runs on it, and the row's expected values are compared with the result.
 * Derived fields such as the step increment or the off time depend on the mode, so Update has to
 * run after the inputs are set and before they are read. The last test shows that a channel limits
 * a record when it is handed in and derives it again when it is handed out.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include <wx/ffile.h>

#include "channels/DacChannel.h"
#include "channels/DacChannelSettings.h"
#include "channels/OutputParamChange.h"
#include "support/TempDir.h"

namespace DacChannelSettingsUpdateTestFile
{

namespace
{
// Sets the mode alone and does not call Update, so the other fields keep their starting values
// until the test runs an operation itself.
CDacChannelSettings Mode(int32_t mode)
{
    CDacChannelSettings s;
    s.m_mode = mode;
    return s;
}
} // namespace

// What Update derives, one mode at a time; expected values worked out by hand
// from the rules of each mode.
TEST(DacChannelSettingsUpdate, DerivesPerMode)
{
    // One row of the table: set fills in the inputs, Update runs once, and check sees the record
    // as const, so it cannot disturb what it reads.
    struct Case
    {
        const char* what;
        std::function<void(CDacChannelSettings&)> set;
        std::function<void(const CDacChannelSettings&)> check;
    };
    const Case cases[] = {
        {"step mode with one step has no increment",
         [](CDacChannelSettings& s) {
             s.m_mode = CDacChannelSettings::MODE_STEP;
             // The increment is the rise divided by the steps less one, which would be a division
             // by 0 here, so a single step has to be handled apart and gives 0.
             s.m_pulse_count = 1;
             s.m_amplitude = 1.0f;
             s.m_stop_amplitude = 3.0f;
         },
         [](const CDacChannelSettings& s) {
             EXPECT_EQ(s.m_step_count, 1);
             EXPECT_EQ(s.m_step_increment, 0.0f);
         }},
        {"step mode: five steps from 1 to 3 rise by 0.5; frequency entry becomes off-time entry",
         [](CDacChannelSettings& s) {
             s.m_mode = CDacChannelSettings::MODE_STEP;
             // Bit 0 says the frequency was entered. Step mode replaces it with bit 2, value 4, so
             // the off time counts as the entered value from then on.
             s.m_entry_flags = 1;
             s.m_bipolar = true;
             // The pulse count supplies the number of steps. Five levels have four gaps between
             // them, so the increment is (3 - 1) / 4 = 0.5.
             s.m_pulse_count = 5;
             s.m_amplitude = 1.0f;
             s.m_stop_amplitude = 3.0f;
         },
         [](const CDacChannelSettings& s) {
             EXPECT_EQ(s.m_step_count, 5);
             EXPECT_FLOAT_EQ(s.m_step_increment, 0.5f);
             EXPECT_EQ(s.m_entry_flags, 4u);
             EXPECT_FALSE(s.m_bipolar); // not allowed without capability bit 4
             EXPECT_FALSE(s.m_off_time_floor);
         }},
        {"sine wave at 10 Hz: width and off time 0.05 each",
         [](CDacChannelSettings& s) {
             s.m_mode = 13;
             // The period is 1 / 10 = 0.1 s, and it is split evenly between the width and the off
             // time.
             s.m_frequency = 10.0f;
         },
         [](const CDacChannelSettings& s) {
             EXPECT_FLOAT_EQ(s.m_pulse_width, 0.05f);
             EXPECT_FLOAT_EQ(s.m_off_time, 0.05f);
             EXPECT_EQ(s.m_repetitions, 0);
         }},
        {"square wave at 10 Hz: width and off time 0.05 each",
         [](CDacChannelSettings& s) {
             s.m_mode = 14;
             s.m_frequency = 10.0f;
         },
         [](const CDacChannelSettings& s) {
             EXPECT_FLOAT_EQ(s.m_pulse_width, 0.05f);
             EXPECT_FLOAT_EQ(s.m_off_time, 0.05f);
         }},
        {"high-voltage train: width 0.02 becomes 0.01, off time at least the width",
         [](CDacChannelSettings& s) {
             s.m_mode = CDacChannelSettings::MODE_HV_TRAIN;
             s.m_pulse_width = 0.02f;
             // Shorter than even the reduced width of 0.01, so the off time has to be raised for
             // the check to hold.
             s.m_off_time = 0.005f;
         },
         [](const CDacChannelSettings& s) {
             EXPECT_FLOAT_EQ(s.m_pulse_width, 0.01f);
             EXPECT_GE(s.m_off_time, 0.01f);
         }},
        {"high-voltage tissue on an output of +-200 mA: same width rule, levels to +-100",
         [](CDacChannelSettings& s) {
             // The output is wider than the mode's own range of +-100, so the mode's bound
             // decides: the holding level of -150 stops at -100, while 50 passes unchanged.
             s.m_capabilities.minAmplitude = -200.0f;
             s.m_capabilities.maxAmplitude = 200.0f;
             s.m_mode = CDacChannelSettings::MODE_HV_TISSUE;
             s.m_pulse_width = 0.02f;
             s.m_off_time = 0.0f;
             s.m_amplitude = 50.0f;
             s.m_holding_level = -150.0f;
         },
         [](const CDacChannelSettings& s) {
             EXPECT_FLOAT_EQ(s.m_pulse_width, 0.01f);
             EXPECT_GE(s.m_off_time, 0.01f);
             EXPECT_EQ(s.m_amplitude, 50.0f);
             EXPECT_EQ(s.m_holding_level, -100.0f);
         }},
        {"pulse mode: repetitions are the pulses, one step",
         [](CDacChannelSettings& s) {
             s.m_mode = CDacChannelSettings::MODE_PULSE;
             s.m_pulse_count = 7;
             // Three trains are set to show that they do not multiply: the repetitions stay at 7,
             // not 21.
             s.m_train_count = 3;
             s.m_inter_train = 0.2f;
         },
         [](const CDacChannelSettings& s) {
             EXPECT_EQ(s.m_repetitions, 7);
             EXPECT_EQ(s.m_step_count, 1);
             EXPECT_TRUE(s.m_off_time_floor);
         }},
        {"pulse mode with the frequency entered: a width beyond the period gives off time 0",
         [](CDacChannelSettings& s) {
             s.m_mode = CDacChannelSettings::MODE_PULSE;
             s.m_entry_flags = 1;
             // The off time is what the period leaves after the width: 0.1 - 0.2 = -0.1, which is
             // raised to 0.
             s.m_frequency = 10.0f;
             s.m_pulse_width = 0.2f;
         },
         [](const CDacChannelSettings& s) { EXPECT_EQ(s.m_off_time, 0.0f); }},
        {"constant: holding level follows, one pulse of width 1 (limited to 0.5 s), never bipolar",
         [](CDacChannelSettings& s) {
             s.m_mode = CDacChannelSettings::MODE_CONSTANT;
             s.m_amplitude = 2.0f;
             s.m_bipolar = true;
             s.m_pulse_width = 0.3f;
         },
         [](const CDacChannelSettings& s) {
             EXPECT_EQ(s.m_holding_level, 2.0f);
             EXPECT_EQ(s.m_time_off_level, 0.0f); // derived before the mode step, from the old holding level
             EXPECT_EQ(s.m_pulse_width, 0.5f); // 1, then the output's longest width
             EXPECT_EQ(s.m_off_time, 0.0f);
             EXPECT_FALSE(s.m_bipolar);
             EXPECT_FALSE(s.m_off_time_floor);
         }},
        {"off: every level 0",
         [](CDacChannelSettings& s) {
             s.m_mode = CDacChannelSettings::MODE_OFF;
             // Starts away from 0, as the amplitude does, so the zeros checked below must come
             // from the mode and not from the starting values.
             s.m_amplitude = 2.0f;
             s.m_holding_level = 1.0f;
             s.m_pulse_count = 4;
         },
         [](const CDacChannelSettings& s) {
             EXPECT_EQ(s.m_amplitude, 0.0f);
             EXPECT_EQ(s.m_holding_level, 0.0f);
             EXPECT_EQ(s.m_pulse_count, 1);
             EXPECT_EQ(s.m_repetitions, 1);
         }},
        {"ramp of 1 ms at a 1 ms step (code 4): one point, width one step",
         [](CDacChannelSettings& s) {
             s.m_mode = 5;
             s.m_time_resolution = 4;
             s.m_duration = 0.01f;
             s.m_amplitude = 0.0f;
             s.m_stop_amplitude = 1.0f;
         },
         [](const CDacChannelSettings& s) {
             // 0.01 s at 1 ms steps: 10 points (the float step may give 9), rising
             // by 1/9 or 1/8 rounded down to 1/256 of the 0.001 resolution.
             ASSERT_GE(s.m_step_count, 9);
             ASSERT_LE(s.m_step_count, 10);
             // The rise of 1 is shared among the gaps between the points: 1/9 = 0.111 for 10
             // points, 1/8 = 0.125 for 9.
             const double d = 1.0 / (s.m_step_count - 1);
             EXPECT_LE(s.m_step_increment, d + 1e-7);
             // Rounding down can lose at most one unit of 0.001 / 256, about 0.0000039, so the
             // increment lies within that distance below d. The extra 1e-7 absorbs float error.
             EXPECT_GT(s.m_step_increment, d - 0.001 / 256.0 - 1e-7);
             EXPECT_NEAR(s.m_pulse_width, 0.001, 1e-7);
             EXPECT_EQ(s.m_off_time, 0.0f);
         }},
        {"S1-S2-S3: one train",
         [](CDacChannelSettings& s) {
             s.m_mode = CDacChannelSettings::MODE_S1_S2_S3;
             s.m_train_count = 4;
         },
         [](const CDacChannelSettings& s) {
             EXPECT_EQ(s.m_train_count, 1);
             EXPECT_EQ(s.m_repetitions, 1);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new record for each row, so no row inherits fields derived by the one before.
        CDacChannelSettings s;
        c.set(s);
        s.Update();
        c.check(s);
    }
}

// The time resolution code stretches the base step, and the limits on times stretch by the same
// factor.
TEST(DacChannelSettingsUpdate, TimeResolutionScalesTheLimits)
{
    CDacChannelSettings s = Mode(CDacChannelSettings::MODE_TRAIN);
    s.m_time_resolution = 4; // 1 ms steps over a base step of 0.00001 s: factor 100
    // Longer than even the stretched limit, so the value read back is the limit itself.
    s.m_delay = 100.0f;
    s.Update();
    EXPECT_NEAR(s.GetUnitScale(), 100.0, 1e-4);
    EXPECT_NEAR(s.m_delay, 60.0, 1e-4); // 0.6 s x 100

    // Times are rounded down to whole 1 ms steps.
    s.m_delay = 0.0127f;
    // The times lie between steps so that rounding down differs from rounding to the nearest: 2.9
    // steps become 2, not 3, and the delay's 12.7 become 12.
    s.m_pulse_width = 0.0029f;
    s.m_off_time = 0.0051f;
    // Called without Update, so the rounding is seen by itself. It also has to refresh the
    // frequency, which would otherwise describe the times as they were before.
    s.QuantiseTimes();
    EXPECT_NEAR(s.m_delay, 0.012, 1e-6);
    EXPECT_NEAR(s.m_pulse_width, 0.002, 1e-6);
    EXPECT_NEAR(s.m_off_time, 0.005, 1e-6);
    // The frequency follows the quantised width and off time (entered off time).
    EXPECT_NEAR(s.m_frequency, 1.0 / 0.007, 1e-2);
}

// Covers two ways of changing a record by small amounts: bit flags that step a value up or down,
// and a change given as a kind, a value and an operation.
TEST(DacChannelSettingsUpdate, StepsAndQueuedChanges)
{
    struct StepCase
    {
        const char* what;
        // 0x4 raises and 0x8 lowers the amplitude. The pulse count goes up with 0x1000 and again
        // with 0x4000, and down with 0x8000. Bits 0 and 1 step nothing; they affect the result.
        uint32_t flags;
        // 0 for a plain step, 1 when bit 0 is set, and -1 when bit 1 is set, in which case the
        // step asked for is not made.
        int result;
        float amplitude;
        int32_t pulses;
    };
    // Train mode, amplitude 1, 3 pulses; amplitude step 0.1.
    const StepCase steps[] = {
        {"amplitude up", 0x4, 0, 1.1f, 3},
        {"amplitude down, bit 0 reported", 0x9, 1, 0.9f, 3},
        {"down then up leaves it", 0xC, 0, 1.0f, 3},
        {"refused with bit 1", 0x6, -1, 1.0f, 3},
        {"pulse count up twice (both pairs)", 0x4000 | 0x1000, 0, 1.0f, 5},
        {"pulse count down", 0x8000, 0, 1.0f, 2},
    };
    for (const StepCase& c : steps)
    {
        SCOPED_TRACE(c.what);
        CDacChannelSettings s = Mode(CDacChannelSettings::MODE_TRAIN);
        s.m_amplitude = 1.0f;
        s.m_pulse_count = 3;
        EXPECT_EQ(s.StepParameters(c.flags), c.result);
        // Compared with float tolerance because 0.1 has no exact binary form; the pulse count
        // below is an integer and must match exactly.
        EXPECT_FLOAT_EQ(s.m_amplitude, c.amplitude);
        EXPECT_EQ(s.m_pulse_count, c.pulses);
    }
    CDacChannelSettings off;
    off.m_amplitude = 0.0f;
    // In its starting mode the record takes no step: 0x5 asks for a higher amplitude with bit 0
    // set, yet the amplitude stays at 0 and the result is 0, not 1.
    EXPECT_EQ(off.StepParameters(0x5), 0);
    EXPECT_EQ(off.m_amplitude, 0.0f);

    struct ChangeCase
    {
        const char* what;
        // After the leading 0 come the kind, the value and the operation: 0 sets, 1 adds, 2
        // subtracts. In the rows below, kinds 3 and 4 reach the amplitude, 6 the holding level and
        // 9 the pulse count. Adding 2.7 to the starting count of 1 gives 3.7, stored as 3.
        OutputParamChange change;
        // A 0 does not prove that something changed: an unknown operation and kind 18 return it
        // too. Kinds 0 and 1 give 1 and -1 instead.
        int result;
        std::function<void(const CDacChannelSettings&)> check;
    };
    const ChangeCase changes[] = {
        {"add 2.7 pulses: the sum truncated adds 2", {0, 9, 2.7, 1}, 0,
         [](const CDacChannelSettings& s) { EXPECT_EQ(s.m_pulse_count, 3); }},
        {"set amplitude", {0, 3, 2.5, 0}, 0, [](const CDacChannelSettings& s) { EXPECT_EQ(s.m_amplitude, 2.5f); }},
        {"subtract from the holding level", {0, 6, 0.5, 2}, 0,
         [](const CDacChannelSettings& s) { EXPECT_FLOAT_EQ(s.m_holding_level, -0.5f); }},
        {"amplitude beyond the output is limited", {0, 4, 12.0, 0}, 0,
         [](const CDacChannelSettings& s) { EXPECT_EQ(s.m_amplitude, 5.0f); }},
        {"unknown operation changes nothing", {0, 3, 2.5, 7}, 0,
         [](const CDacChannelSettings& s) { EXPECT_EQ(s.m_amplitude, 0.0f); }},
        {"kind 0 gives 1", {0, 0, 1.0, 0}, 1, [](const CDacChannelSettings&) {}},
        {"kind 1 gives -1", {0, 1, 1.0, 0}, -1, [](const CDacChannelSettings&) {}},
        {"kind 18 changes nothing", {0, 18, 1.0, 0}, 0,
         [](const CDacChannelSettings& s) { EXPECT_EQ(s.m_pulse_count, 1); }},
    };
    for (const ChangeCase& c : changes)
    {
        SCOPED_TRACE(c.what);
        CDacChannelSettings s = Mode(CDacChannelSettings::MODE_TRAIN);
        EXPECT_EQ(s.ApplyParamChange(c.change), c.result);
        c.check(s);
    }
}

// Compare returns a mask with one bit for each differing field and reports the amplitude a second
// time through its flag argument.
TEST(DacChannelSettingsUpdate, CompareNamesTheFieldsThatDiffer)
{
    struct Case
    {
        const char* what;
        std::function<void(CDacChannelSettings&)> change;
        // The whole mask is compared, so a row also fails when a field it did not touch is
        // reported.
        uint32_t bits;
        // Raised by the amplitude and not by the stop amplitude, which has its own bit 23.
        bool amplitudeFlag;
    };
    // A NaN is unequal to every value, so a gain holding one always sets bit 18 in a comparison
    // made with != or ==.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"nothing", [](CDacChannelSettings&) {}, 0u, false},
        {"amplitude", [](CDacChannelSettings& s) { s.m_amplitude = 1.0f; }, 1u << 24, true},
        {"bipolar and delay",
         [](CDacChannelSettings& s) {
             s.m_bipolar = true;
             s.m_delay = 0.1f;
         },
         0x3u, false},
        {"mode and stop amplitude",
         [](CDacChannelSettings& s) {
             s.m_mode = 2;
             s.m_stop_amplitude = 1.0f;
         },
         (1u << 12) | (1u << 23), false},
        {"file name", [](CDacChannelSettings& s) { s.m_file_name = wxS("a"); }, 1u << 16, false},
        {"custom points", [](CDacChannelSettings& s) { s.m_custom_points = {1.0f}; }, 1u << 17, false},
        {"start with recording and source channel",
         [](CDacChannelSettings& s) {
             s.m_start_with_recording = true;
             s.m_source_channel = 2;
         },
         (1u << 21) | (1u << 22), false},
        {"a not-a-number gain differs even from itself", [nan](CDacChannelSettings& s) { s.m_gain = nan; },
         1u << 18, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CDacChannelSettings a;
        CDacChannelSettings b;
        c.change(b);
        // Lowered before each row because Compare leaves a raised flag alone; without this the
        // amplitude row would carry over into the ones after it.
        bool flag = false;
        EXPECT_EQ(a.Compare(b, flag), c.bits);
        EXPECT_EQ(flag, c.amplitudeFlag);
    }
    // The flag is raised, never lowered.
    CDacChannelSettings same;
    bool flag = true;
    // A record equals itself, so the mask is 0, yet the flag stays up. One flag can thus gather
    // the answer over several comparisons, but the caller must clear it first.
    EXPECT_EQ(same.Compare(same, flag), 0u);
    EXPECT_TRUE(flag);
}

// The texts are matched character by character, including the uneven spaces around the equals
// signs and the trailing comma of the long step text.
TEST(DacChannelSettingsUpdate, Descriptions)
{
    struct Case
    {
        // Modes 7 and 16 expect empty texts, so a caller cannot count on having something to show.
        int32_t mode;
        const char* shortText;
        const char* longText;
    };
    const Case cases[] = {
        {0, "Off", "Off"},
        {1, "Pulse: A= 1.5 N= 3 W= 0.25",
         "Pulse: Delay 0.5, Amp= 1.5, bipolar = 1, ontime = 0.25, offtime=0.75, numpulses = 3"},
        {2, "Train: A= 1.5 N= 3 W= 0.25 T= 2",
         "Train: Delay 0.5, Amp= 1.5, bipolar = 1, ontime = 0.25, offtime=0.75, numpulses = 3, numtrains=2, "
         "intertrainduration = 0.125"},
        {3, "Constant: A= 1.5", "Constant: Delay 0.5, Amplitude= 1.5"},
        {4, "Step: A= 1.5,-2 W= 0.25 N= 4",
         "Step: Delay 0.5, Amp1= 1.5, Amp2=-2 ontime = 0.25, offtime=0.75, numsteps = 4, "},
        {5, "Ramp", "Ramp"},
        {6, "Triangle", "Triangle"},
        {7, "", ""},
        {8, "HVC: A= 1.5 N= 3 W= 0.25",
         "HVC Train: Delay 0.5, Amp= 1.5, bipolar = 1, ontime = 0.25, offtime=0.75, numpulses = 3, numtrains=2, "
         "intertrainduration = 0.125"},
        {10, "S1-S2-S3:", "S1-S2:"},
        {13, "Sinewave", "Sinewave"},
        {14, "Squarewave", "Squarewave"},
        {15, "Burst Pacing:", "Burst Pacing:"},
        {16, "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        // Update is not run on this record, so the texts show the fields exactly as set here, with
        // no limit or derived value in between.
        CDacChannelSettings s = Mode(c.mode);
        s.m_delay = 0.5f;
        s.m_amplitude = 1.5f;
        s.m_stop_amplitude = -2.0f;
        s.m_bipolar = true;
        // The fractions used here are exact in binary, so the printed digits do not depend on
        // rounding.
        s.m_pulse_width = 0.25f;
        s.m_off_time = 0.75f;
        s.m_pulse_count = 3;
        s.m_train_count = 2;
        // Differs from the pulse count of 3, so the step text's "N= 4" can only come from the step
        // count.
        s.m_step_count = 4;
        s.m_inter_train = 0.125f;
        EXPECT_EQ(s.GetDescription().ToStdString(), c.shortText);
        EXPECT_EQ(s.GetLongDescription().ToStdString(), c.longText);
    }
}

// Saves a record, looks at the start of the file, reads it into a second record and compares the
// two, then tries a load and a save that must fail.
TEST(DacChannelSettingsUpdate, StandAloneFileRoundTrip)
{
    CTempDir dir;
    const wxString path = wxString::FromUTF8((dir.Path() / "pulse.kymstim").string());
    CDacChannelSettings s = Mode(CDacChannelSettings::MODE_TRAIN);
    s.m_amplitude = 2.5f;
    s.m_pulse_count = 4;
    // Contains both a ":" and a "^", since the two cannot be told apart after a round trip.
    s.m_file_name = wxS("C:stim^1.txt");
    s.m_pulse_width = 0.25f;
    s.m_off_time = 0.25f;
    s.Update(); // as the editor leaves a record: reading applies the limits too
    ASSERT_TRUE(s.SaveFile(path));

    // Opened in binary so that the line ends arrive as written; text mode on Windows would turn
    // "\r\n" into "\n" and the check below would fail.
    wxFFile file(path, wxS("rb"));
    wxString text;
    ASSERT_TRUE(file.ReadAll(&text));
    EXPECT_TRUE(text.StartsWith(wxS("    DAC_CUSTOM_PARAMETERS:\r\n    DAC_PARAMETERS: ")));
    file.Close();

    CDacChannelSettings back;
    ASSERT_TRUE(back.LoadFile(path));
    bool flag = false;
    // The file name's own "^" reads back as ":".
    EXPECT_EQ(back.m_file_name, wxS("C:stim:1.txt"));
    // The name is known to differ, so it is put right first; otherwise bit 16 would be set and the
    // mask could not be 0.
    back.m_file_name = s.m_file_name;
    EXPECT_EQ(back.Compare(s, flag), 0u);

    CDacChannelSettings missing = Mode(CDacChannelSettings::MODE_TRAIN);
    // Set so that the checks can tell a reset record from an untouched one. A failed load does not
    // keep the old values, so a caller who still needs them must copy the record beforehand.
    missing.m_amplitude = 3.0f;
    EXPECT_FALSE(missing.LoadFile(path + wxS(".absent")));
    EXPECT_EQ(missing.m_mode, 0);
    EXPECT_EQ(missing.m_amplitude, 0.0f);

    // A failed save leaves the old file.
    EXPECT_FALSE(s.SaveFile(wxString::FromUTF8((dir.Path() / "no such folder" / "x").string())));
}

// TakeAverage hands out the largest sample since the last take, not a mean: -2, 3 and 1 give 3.
TEST(DacChannel, OutputSettingsAndLargestValue)
{
    CDacChannel channel;
    EXPECT_EQ(channel.TakeAverage(), 0.0); // nothing added since construction
    // A take restarts the search at the lowest double, so that the next sample becomes the largest
    // whatever its sign. A new channel starts at 0 instead, as the line above shows.
    EXPECT_EQ(channel.TakeAverage(), std::numeric_limits<double>::lowest());
    for (int16_t v : {int16_t{-2}, int16_t{3}, int16_t{1}})
        channel.AddSample(v);
    EXPECT_EQ(channel.TakeAverage(), 3.0);

    CDacChannel negative;
    negative.AddSample(int16_t{-4});
    EXPECT_EQ(negative.TakeAverage(), 0.0); // the first take keeps the starting 0

    CDacChannelSettings entry = Mode(CDacChannelSettings::MODE_CONSTANT);
    entry.m_amplitude = 12.0f;
    // The record is limited in place, so the caller's own copy changes as well: 12 becomes 5 in
    // both. The result is 0 even though a level was cut.
    EXPECT_EQ(channel.SetSettings(entry), 0);
    EXPECT_EQ(entry.m_amplitude, 5.0f);
    EXPECT_EQ(channel.GetSettings().m_amplitude, 5.0f);

    // GetSettings returns a reference, so this writes into the channel's own record, where the
    // value lasts until the settings are next derived.
    channel.GetSettings().m_pulse_width = 0.25f;
    // Changes one capability and must leave the entered settings as they were, hence the checks on
    // amplitude and mode.
    channel.SetSegmentMemory(40);
    EXPECT_EQ(channel.GetSettings().m_capabilities.segmentMemory, 40);
    EXPECT_EQ(channel.GetSettings().m_amplitude, 5.0f);
    EXPECT_EQ(channel.GetSettings().m_mode, CDacChannelSettings::MODE_CONSTANT);

    // Handing the settings out derives them afresh (constant: width 1, limited to 0.5).
    EXPECT_EQ(channel.GetSettings().m_pulse_width, 0.5f);

    CDacChannel copy(channel);
    // The original has just been taken from and would give the lowest double. The copy gives 0, so
    // it takes over the settings but starts its own search for the largest value.
    EXPECT_EQ(copy.TakeAverage(), 0.0);
    EXPECT_EQ(copy.GetSettings().m_amplitude, 5.0f);
}

}  // namespace DacChannelSettingsUpdateTestFile
