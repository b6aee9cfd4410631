/*
 * Checks when a CEvent fires, what firing does to the shared macro parameters, and how an event
 * survives writing, reading, assignment and deletion from a list. Most tests feed frames of
 * samples to one event through small helpers and compare the firings with hand-worked results. An
 * event carries its edge state and counts from one Evaluate to the next, so the order of samples
 * and of helper calls is part of each expectation. The line-format tests write an event to text,
 * strip the line end and read it into a second event.
 */
#include "data/Event.h"

#include "MemberTextHelpers.h"
#include "support/CommaLocale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace EventTestFile
{

namespace
{
const float NaN = std::numeric_limits<float>::quiet_NaN();

// Fires per sample as a string of '0' and '1', the value in frame slot 0.
std::string Fire(CEvent& event, const std::vector<float>& values)
{
    std::string fired;
    for (float v : values)
    {
        // Slot 1 holds a value far from the samples used in slot 0, so an event that reads the
        // wrong slot gives a different result.
        const float frame[2] = {v, -99.0f};
        fired += event.Evaluate(frame) ? '1' : '0';
    }
    return fired;
}

// Samples until the next firing (at most `limit`); 0 when it did not fire.
int SamplesToFire(CEvent& event, int limit)
{
    // The callers pass timed events without a channel, so the sample value plays no part; each
    // call just advances the count by one.
    const float frame[1] = {0.0f};
    // Counting starts at 1, which leaves 0 free to mean that nothing fired within the limit.
    for (int i = 1; i <= limit; ++i)
        if (event.Evaluate(frame))
            return i;
    return 0;
}

// The text includes the closing "\r\n", which the tests cut off before handing the line to Read.
std::string WriteEvent(const CEvent& event)
{
    return WriteMemberText([&](wxCLocaleTextOutputStream& out) { event.Write(out); });
}

// The parameters are global, so a test that changes them puts them back to 0 for whatever runs
// next.
void ResetParameters()
{
    for (auto& p : g_macro_parameters)
        p.store(0);
}
}

TEST(EventTest, ThresholdTypesFireOnTheirCrossings)
{
    // `fired` has one character per entry of `values`. In the hysteresis case 0 arms the event and
    // 3 fires; 1.5 lies between the bounds and leaves the state high, so the next 3 stays silent;
    // the second 0 arms again and the last 3 fires, giving "010001".
    struct Case
    {
        const char* what;
        int32_t type;
        std::vector<float> values;
        const char* fired;
    };
    // Low 1, high 2 throughout.
    const Case cases[] = {
        {"rising", EVENT_TYPE_POSITIVE_EDGE, {0, 3}, "01"},
        {"rising through the window", EVENT_TYPE_POSITIVE_EDGE, {0, 1.5f, 3}, "001"},
        {"first high meets no low", EVENT_TYPE_POSITIVE_EDGE, {3, 0, 3}, "001"},
        {"hysteresis: the window does not re-arm", EVENT_TYPE_POSITIVE_EDGE, {0, 3, 1.5f, 3, 0, 3}, "010001"},
        {"bounds are inside", EVENT_TYPE_POSITIVE_EDGE, {1, 2, 0, 2.01f}, "0001"},
        {"unnamed type rises too", EVENT_TYPE_POSITIVE_EDGE_2, {0, 3, 0, 3}, "0101"},
        {"falling", EVENT_TYPE_NEGATIVE_EDGE, {3, 0}, "01"},
        {"falling through the window", EVENT_TYPE_NEGATIVE_EDGE, {3, 1.5f, 0, 0}, "0010"},
        {"first low meets no high", EVENT_TYPE_NEGATIVE_EDGE, {0, 3, 0}, "001"},
        {"in window, bounds included", EVENT_TYPE_IN_WINDOW, {1, 2, 0, 3, 1.5f}, "11001"},
        {"out of window", EVENT_TYPE_OUT_OF_WINDOW, {1, 2, 0, 3, 1.5f}, "00110"},
        {"no triggering", EVENT_TYPE_NONE, {0, 3, 1.5f}, "000"},
        {"unknown type", 42, {0, 3, 1.5f}, "000"},
        {"a missing value fires nothing", EVENT_TYPE_IN_WINDOW, {NaN, 1.5f}, "01"},
        {"a missing value keeps the edge state", EVENT_TYPE_POSITIVE_EDGE, {0, NaN, 3}, "001"},
    };
    for (const Case& c : cases)
    {
        // A fresh event for each case, since the edge state would otherwise leak into the next
        // one. The high bound comes before the low one in the constructor.
        CEvent event(100.0, 0, c.type, 2.0, 1.0, true, 50);
        EXPECT_EQ(Fire(event, c.values), c.fired) << c.what;
    }

    CEvent disabled(100.0, 0, EVENT_TYPE_IN_WINDOW, 2.0, 1.0, false, 50);
    // 1.5 is inside the window, so being disabled is the one thing that holds the firing back; the
    // same sample fires once the event is enabled below.
    EXPECT_EQ(Fire(disabled, {1.5f}), "0");
    EXPECT_EQ(disabled.GetSampleCount(), 0);  // a disarmed event does not advance
    disabled.SetEnabled(true);
    EXPECT_EQ(Fire(disabled, {1.5f}), "1");

    // The channel picks the frame slot; one outside the frame, or none, reads as 0.
    CEvent second(100.0, 1, EVENT_TYPE_IN_WINDOW, -98.0, -100.0, true, 50);
    // The window from -100 to -98 holds the -99 of slot 1 but not the 5 of slot 0.
    EXPECT_EQ(Fire(second, {5}), "1");
    for (int32_t channel : {-1, 2, 255})
    {
        // The window around 0 excludes both values of the frame, 5 and -99, so a firing shows that
        // the channel was read as 0.
        CEvent outside(100.0, channel, EVENT_TYPE_IN_WINDOW, 0.5, -0.5, true, 50);
        EXPECT_EQ(Fire(outside, {5}), "1") << channel;
    }
}

TEST(EventTest, TimedEventsCountSamplesAndRepeats)
{
    // Interval 1 s at 100 samples/s: the 101st sample is past the interval.
    CEvent once(100.0, -1, EVENT_TYPE_TIMED, 1.0, 1.0, true, 50);
    EXPECT_EQ(once.GetRepeatsLeft(), 1);
    EXPECT_EQ(SamplesToFire(once, 1000), 101);
    EXPECT_FALSE(once.GetEnabled());  // fired its count and disarmed itself
    EXPECT_EQ(once.GetRepeatsLeft(), 1);  // reloaded for the next arming
    EXPECT_EQ(SamplesToFire(once, 1000), 0);
    once.SetEnabled(true);
    EXPECT_EQ(SamplesToFire(once, 1000), 101);

    CEvent thrice(100.0, -1, EVENT_TYPE_TIMED, 1.0, 0.0, true, 50);
    // Overrides the count for this arming alone; the low value stays 0 and is what gets reloaded
    // after the third firing.
    thrice.SetRepeatsLeft(3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(SamplesToFire(thrice, 1000), 101) << i;
    EXPECT_FALSE(thrice.GetEnabled());
    // Count 0: after the next arming it repeats without end.
    thrice.SetEnabled(true);
    // Twenty firings, well past the three of the first arming, stand in for repeating without end.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(SamplesToFire(thrice, 1000), 101) << i;
    EXPECT_TRUE(thrice.GetEnabled());

    // 0.01 s at 1000 samples/s is 10 samples, so the 11th fires. The count starts again after a
    // firing, so the second also takes 11, and then both repeats are used up.
    CEvent counted(1000.0, -1, EVENT_TYPE_TIMED, 0.01, 2.0, true, 50);  // 10 ms, twice
    EXPECT_EQ(SamplesToFire(counted, 1000), 11);
    EXPECT_EQ(SamplesToFire(counted, 1000), 11);
    EXPECT_EQ(SamplesToFire(counted, 1000), 0);
}

TEST(EventTest, FiredActionsSetAndChangeMacroParameters)
{
    struct Case
    {
        int32_t action;
        double value;
        int32_t before[MACRO_PARAMETER_COUNT];
        int32_t after[MACRO_PARAMETER_COUNT];
    };
    // From 10000 on, an even action sets a parameter and the odd one after it adds to it: 10002
    // sets the second, 10003 adds to it. The sum is formed before the fraction is dropped: 7 - 0.5
    // = 6.5 gives 6, whereas cutting -0.5 to 0 first would leave 7. Fractions are cut towards
    // zero, so -3.7 gives -3.
    const Case cases[] = {
        {10002, 7.9, {0, 0, 0, 0}, {0, 7, 0, 0}},
        {10003, -0.5, {0, 7, 0, 0}, {0, 6, 0, 0}},
        {10000, -3.7, {1, 1, 1, 1}, {-3, 1, 1, 1}},
        {10007, 2.5, {1, 1, 1, 1}, {1, 1, 1, 3}},
        {10008, 5.0, {1, 1, 1, 1}, {1, 1, 1, 1}},       // beyond the four parameters
        {5, 5.0, {1, 1, 1, 1}, {1, 1, 1, 1}},           // a macro run is the block's to report
        {EVENT_ACTION_NONE, 5.0, {1, 1, 1, 1}, {1, 1, 1, 1}},
        {10006, 1e300, {0, 0, 0, 0}, {0, 0, 0, INT32_MAX}},   // held to the 32-bit range
        {10001, -1.0, {INT32_MIN, 0, 0, 0}, {INT32_MIN, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        for (int k = 0; k < MACRO_PARAMETER_COUNT; ++k)
            g_macro_parameters[k].store(c.before[k]);
        CEvent event(100.0, 0, EVENT_TYPE_POSITIVE_EDGE, 2.0, 1.0, true, 50);
        event.SetAction(c.action);
        event.SetActionValue(c.value);
        // The 0 puts the event on the low side and 1.5 stays inside the window. That state lasts
        // into the next Fire call, where 3 completes the crossing.
        EXPECT_EQ(Fire(event, {0, 1.5f}), "00");  // nothing before it fires
        for (int k = 0; k < MACRO_PARAMETER_COUNT; ++k)
            EXPECT_EQ(g_macro_parameters[k].load(), c.before[k]) << c.action;
        EXPECT_EQ(Fire(event, {3}), "1");
        for (int k = 0; k < MACRO_PARAMETER_COUNT; ++k)
            EXPECT_EQ(g_macro_parameters[k].load(), c.after[k]) << c.action << " parameter " << k + 1;
    }
    ResetParameters();
}

TEST(EventTest, LineFormatAndRoundTripUnderCommaLocale)
{
    // With a decimal comma in force, a locale-dependent number would split into two fields,
    // because the comma also separates the fields.
    CScopedCommaLocale guard;
    VGF_REQUIRE_COMMA_LOCALE(guard);
    CEvent event(250.0, 3, EVENT_TYPE_NEGATIVE_EDGE, 2.5, -1.25, true, 70);
    event.SetAction(10003);
    event.SetMarkRecord(true);
    // Bits 31, 2 and 0: the written mask has 32 binary digits with the highest bit first, so both
    // ends of the mask are covered.
    event.SetEnableEvents(0x80000005u);
    event.SetDisableEvents(2u);
    event.SetName(wxString::FromUTF8("Stim öff"));
    event.SetActionValue(-0.5);
    const std::string line = WriteEvent(event);
    // The mark flag has no field of its own: it is the minus sign of the priority, -70. The name's
    // literal is broken after \xB6 because the following "ff" would otherwise be taken as more hex
    // digits of the escape.
    EXPECT_EQ(line, "BEGIN_EVENT:3,3,2.5000000000000000,-1.2500000000000000,1,10003,-70,"
                    "10000000000000000000000000000101,00000000000000000000000000000010,"
                    "Stim \xC3\xB6" "ff,-0.5000000000000000,\r\n");

    CEvent read;
    // The line carries no sample rate. A rate other than the writer's 250 shows that Read leaves
    // the reader's own in place.
    read.SetSampleRate(500.0);
    ASSERT_TRUE(read.Read(wxString::FromUTF8(line.substr(0, line.size() - 2).c_str())));
    EXPECT_EQ(read.GetChannel(), 3);
    EXPECT_EQ(read.GetType(), EVENT_TYPE_NEGATIVE_EDGE);
    EXPECT_EQ(read.GetHighValue(), 2.5);
    EXPECT_EQ(read.GetLowValue(), -1.25);
    EXPECT_TRUE(read.GetEnabled());
    EXPECT_EQ(read.GetAction(), 10003);
    EXPECT_EQ(read.GetPriority(), 70);
    EXPECT_TRUE(read.GetMarkRecord());
    EXPECT_EQ(read.GetEnableEvents(), 0x80000005u);
    EXPECT_EQ(read.GetDisableEvents(), 2u);
    EXPECT_EQ(read.GetName(), wxString::FromUTF8("Stim öff"));
    EXPECT_EQ(read.GetActionValue(), -0.5);
    // Not written: from the reader's start values.
    EXPECT_EQ(read.GetSampleRate(), 500.0);
    EXPECT_EQ(read.GetRepeatsLeft(), 1);
    EXPECT_EQ(read.GetBandState(), 0);
    EXPECT_EQ(read.GetSampleCount(), 0);
    // Writing the event just read must give the same text, so repeated saving and loading does not
    // alter a line.
    EXPECT_EQ(WriteEvent(read), line);
}

TEST(EventTest, NamesCannotShiftTheFieldsAfterThem)
{
    CEvent event(100.0, 1, EVENT_TYPE_IN_WINDOW, 1.0, 0.0, true, 50);
    event.SetName("a,b:c;d\r\ne");
    event.SetActionValue(4.0);
    // Each separator or line-end character becomes one space, so "\r\n" leaves two.
    EXPECT_EQ(event.GetName(), "a b c d  e");
    const std::string line = WriteEvent(event);
    CEvent read;
    ASSERT_TRUE(read.Read(wxString::FromUTF8(line.c_str()).BeforeLast('\r')));
    EXPECT_EQ(read.GetName(), "a b c d  e");
    EXPECT_EQ(read.GetActionValue(), 4.0);
}

TEST(EventTest, ReaderStartValuesAndMalformedLines)
{
    CEvent shortLine;
    // Five values are the least a line may have; everything after the enabled flag falls back to
    // its start value.
    ASSERT_TRUE(shortLine.Read("BEGIN_EVENT:2,4,1.5,0.5,1,"));
    EXPECT_EQ(shortLine.GetChannel(), 2);
    EXPECT_EQ(shortLine.GetType(), 4);
    EXPECT_EQ(shortLine.GetHighValue(), 1.5);
    EXPECT_EQ(shortLine.GetLowValue(), 0.5);
    EXPECT_TRUE(shortLine.GetEnabled());
    EXPECT_EQ(shortLine.GetAction(), 0);
    EXPECT_EQ(shortLine.GetPriority(), 50);
    EXPECT_FALSE(shortLine.GetMarkRecord());
    EXPECT_EQ(shortLine.GetEnableEvents(), 0u);
    EXPECT_EQ(shortLine.GetDisableEvents(), 0u);
    EXPECT_EQ(shortLine.GetName(), "event");
    EXPECT_EQ(shortLine.GetActionValue(), 0.0);

    struct Case
    {
        const char* line;
        bool ok;
        int32_t channel, priority;
        bool enabled, mark;
        uint32_t enableMask;
    };
    // A negative priority means its absolute value plus the mark; -2147483648 has no positive
    // 32-bit counterpart and is held to INT32_MAX. Masks are binary digits, so 101 is 5. A channel
    // too large for 32 bits counts as a non-number and keeps -1, while 256 is a number out of
    // range and rejects the line.
    const Case cases[] = {
        {"BEGIN_EVENT:0,2,1,0,1,-1,-70,", true, 0, 70, true, true, 0},
        {"BEGIN_EVENT:x,2,1,0,yes,-1,z,", true, -1, 50, false, false, 0},  // non-numbers keep start values
        {"BEGIN_EVENT:-5,2,1,0,0,", true, -1, 50, false, false, 0},        // any negative channel: none
        {"BEGIN_EVENT:0,2,1,0,1,-1,-2147483648,", true, 0, INT32_MAX, true, true, 0},
        {"BEGIN_EVENT:0;2:1,0,1,-1,5,101,", true, 0, 5, true, false, 5},   // every separator splits
        {"BEGIN_EVENT:0,2,1,0,1,-1,5,1111111111111111111111111111111100,", true, 0, 5, true, false, 0xFFFFFFFFu},
        {"", false, -1, 50, false, false, 0},
        {"BEGIN_EVEN", false, -1, 50, false, false, 0},
        {"SWEEP_GROUP_SETTING: a: 1: ", false, -1, 50, false, false, 0},
        {"BEGIN_EVENT:0,2,1,0", false, -1, 50, false, false, 0},           // fewer than five values
        {"BEGIN_EVENT:256,2,1,0,1,", false, -1, 50, false, false, 0},      // no such channel
        {"BEGIN_EVENT:99999999999,2,1,0,1,", true, -1, 50, true, false, 0},  // not a 32-bit number
        {"BEGIN_EVENT:0,2,1,0,1,-1,5,10201,", false, -1, 50, false, false, 0},  // unreadable mask
        {"BEGIN_EVENT:0,2,1,0,1,-1,5,0,1x,", false, -1, 50, false, false, 0},
    };
    for (const Case& c : cases)
    {
        // Starts from values unlike the start values, so a field that Read failed to reset would
        // show up, on rejected lines too.
        CEvent event(100.0, 7, EVENT_TYPE_TIMED, 9.0, 9.0, true, 9);
        EXPECT_EQ(event.Read(c.line), c.ok) << c.line;
        EXPECT_EQ(event.GetChannel(), c.channel) << c.line;
        EXPECT_EQ(event.GetPriority(), c.priority) << c.line;
        EXPECT_EQ(event.GetEnabled(), c.enabled) << c.line;
        EXPECT_EQ(event.GetMarkRecord(), c.mark) << c.line;
        EXPECT_EQ(event.GetEnableEvents(), c.enableMask) << c.line;
        if (!c.ok)
        {
            // A rejected line leaves the reader's start values.
            EXPECT_EQ(event.GetType(), EVENT_TYPE_NONE) << c.line;
            EXPECT_EQ(event.GetName(), "event") << c.line;
        }
    }
}

TEST(EventTest, AssignmentKeepsTheRunningCounts)
{
    CEvent running(100.0, -1, EVENT_TYPE_TIMED, 1.0, 5.0, true, 50);
    const float frame[1] = {0.0f};
    for (int i = 0; i < 40; ++i)
        running.Evaluate(frame);
    EXPECT_EQ(running.GetSampleCount(), 40);

    CEvent edited(100.0, -1, EVENT_TYPE_TIMED, 0.5, 2.0, true, 60);
    edited.SetName("edited");
    // Assignment takes over the definition but not the progress: 40 samples and 5 repeats stay,
    // although the new low value is 2.
    running = edited;
    EXPECT_EQ(running.GetSampleCount(), 40);
    EXPECT_EQ(running.GetRepeatsLeft(), 5);
    EXPECT_EQ(running.GetHighValue(), 0.5);
    EXPECT_EQ(running.GetPriority(), 60);
    EXPECT_EQ(running.GetName(), "edited");
    // Self-assignment must change nothing.
    running = running;
    EXPECT_EQ(running.GetSampleCount(), 40);
    // The 40 samples already counted carry over: 0.5 s is 50 samples, so the 11th further one, the
    // 51st, fires.
    EXPECT_EQ(SamplesToFire(running, 100), 11);  // 51 samples in all > 0.5 s

    // A detector rebuilt for a new recording starts afresh only when asked to.
    CEvent rebuilt(running);
    rebuilt = CEvent(100.0, -1, EVENT_TYPE_TIMED, 1.0, 3.0, true, 50);
    // The new low value of 3 does not reach the repeats until ResetCounts loads it.
    EXPECT_EQ(rebuilt.GetRepeatsLeft(), running.GetRepeatsLeft());
    rebuilt.ResetCounts();
    EXPECT_EQ(rebuilt.GetRepeatsLeft(), 3);
    EXPECT_EQ(rebuilt.GetSampleCount(), 0);
    EXPECT_EQ(SamplesToFire(rebuilt, 1000), 101);

    // Unlike assignment, copy construction takes the running counts along.
    const CEvent copy(running);
    EXPECT_EQ(copy.GetRepeatsLeft(), running.GetRepeatsLeft());
    EXPECT_EQ(copy.GetSampleCount(), running.GetSampleCount());
}

}  // namespace EventTestFile

namespace EventTestFile
{

// Deleting an event renumbers the masks of the others: each bit still names the event
// it named before, the deleted one's bit is gone. Worked out by hand on the bit sets.
TEST(EventTest, DeletingAnEventKeepsTheMasksOnTheirEvents)
{
    // Bits below the deleted position stay and those above move down by one: 0b1011 without
    // position 1 keeps bit 0 and moves bit 3 to bit 2, giving 0b101. Position 40 needs care, as
    // shifting a 32-bit value by 32 or more is undefined in C++.
    const struct
    {
        uint32_t mask;
        size_t position;
        uint32_t expected;
    } rows[] = {
        {0b1011u, 1, 0b101u},              // {0, 1, 3} without 1: {0, 2}
        {0b1011u, 0, 0b101u},              // {0, 1, 3} without 0: {0, 2}
        {0b1011u, 2, 0b111u},              // {0, 1, 3} without 2: {0, 1, 2}
        {0x80000001u, 0, 0x40000000u},     // the top bit moves down, none comes in
        {0x80000001u, 31, 0x1u},
        {0xFFFFFFFFu, 5, 0x7FFFFFFFu},
        {0x5u, 40, 0x5u},                  // an event no mask can name
    };
    for (const auto& row : rows)
        EXPECT_EQ(RemoveEventMaskBit(row.mask, row.position), row.expected) << row.mask << " " << row.position;

    // A arms C and D, B disarms A and C, D arms B. Without B: A arms C and D (now 1 and
    // 2), D arms nothing.
    std::vector<CEvent> events(4);
    const char* names[] = {"A", "B", "C", "D"};
    for (size_t i = 0; i < 4; ++i)
        events[i].SetName(names[i]);
    // Bit numbers are positions in the vector: 0b1100 names C at 2 and D at 3.
    events[0].SetEnableEvents(0b1100u);
    events[1].SetDisableEvents(0b0101u);
    events[3].SetEnableEvents(0b0010u);
    DeleteEventAt(events, 1);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].GetName(), "A");
    EXPECT_EQ(events[0].GetEnableEvents(), 0b110u);
    EXPECT_EQ(events[1].GetName(), "C");
    EXPECT_EQ(events[2].GetName(), "D");
    EXPECT_EQ(events[2].GetEnableEvents(), 0u);
    DeleteEventAt(events, 7);   // outside: nothing
    EXPECT_EQ(events.size(), 3u);
}

// The name of the macro an event runs follows the action value on its line, only where
// there is one: every other line reads and writes as before.
TEST(EventTest, MacroNameTravelsOnTheLine)
{
    CScopedCommaLocale guard;
    VGF_REQUIRE_COMMA_LOCALE(guard);
    CEvent event(100.0, 0, EVENT_TYPE_POSITIVE_EDGE, 1.0, 0.5, true, 50);
    event.SetName("Up");
    event.SetAction(2);
    // The comma in the macro name becomes a space like those in event names, hence the two spaces
    // in the expected line.
    event.SetMacroName("Stim, on");
    const std::string line = WriteEvent(event);
    EXPECT_EQ(line, "BEGIN_EVENT:0,2,1.0000000000000000,0.5000000000000000,1,2,50,"
                    "00000000000000000000000000000000,00000000000000000000000000000000,Up,0.0000000000000000,"
                    "Stim  on,\r\n");
    CEvent read;
    ASSERT_TRUE(read.Read(wxString::FromUTF8(line.substr(0, line.size() - 2).c_str())));
    EXPECT_EQ(read.GetMacroName(), "Stim  on");
    EXPECT_EQ(read.GetAction(), 2);
    EXPECT_TRUE(read.SameDefinition(event));
    EXPECT_EQ(WriteEvent(read), line);

    CEvent old;
    ASSERT_TRUE(old.Read("BEGIN_EVENT:0,2,1,0.5,1,2,50,0,0,Up,0,"));
    EXPECT_TRUE(old.GetMacroName().empty());
    // The old line agrees with the event in its other fields, so the absent macro name alone makes
    // the definitions differ.
    EXPECT_FALSE(old.SameDefinition(event));
}

}  // namespace EventTestFile
