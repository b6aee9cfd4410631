/*
 * Checks CDisplayChannel through a fixture that binds a trace to one shared settings object and
 * compares results with worked numbers. Display length, window start, cursors, marks and pending
 * scroll live in the global DisplayState(), which constructing a trace also writes, so the fixture
 * resets it around each test. Vertical limits go the other way: a bound trace stores them in its
 * settings, where tests read them back or alter them behind the trace. Offline tests append
 * samples directly, while online tests attach a ring buffer and move a window over it. Change
 * events are queued by the trace and reach a catcher only once the application processes pending
 * events.
 */
#include "channels/DisplayChannel.h"

#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayState.h"
#include "analysis/CompChannelSettings.h"
#include "channels/Mark.h"
#include "foundation/DiagnosticLog.h"
#include "support/CommaLocale.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/ffile.h>

#include <cmath>
#include <cstring>
#include <vector>
#include <functional>
#include <limits>

namespace DisplayChannelTestFile
{

namespace
{
// Stands in for the application object: the trace's unhandled events travel to it.
class CEventCatcher : public wxEvtHandler
{
public:
    // The handler does not call Skip(), so a caught event ends here and each posted event is
    // counted once.
    CEventCatcher() { Bind(wxEVT_DISPLAY_CHANNEL_CHANGED, &CEventCatcher::OnChanged, this); }
    int m_count = 0;
    int m_last_id = 0;

private:
    void OnChanged(wxCommandEvent& event)
    {
        ++m_count;
        m_last_id = event.GetId();
    }
};

class DisplayChannelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The state is global and would otherwise carry lengths, cursors or window starts from a
        // previous test into this one.
        ResetDisplayState();
        m_settings.SetTitle("ECG");
        m_settings.SetUnits("mV");
    }
    void TearDown() override { ResetDisplayState(); }

    // A trace bound to m_settings holding the given samples, with the display length
    // set to their count.
    CDisplayChannel& MakeTrace(std::initializer_list<float> samples)
    {
        // Constructing a trace changes the shared display length, so the buffer reset on the next
        // line has to come afterwards. Assigning to m_trace destroys the previous trace, which
        // makes any reference returned by an earlier call invalid.
        m_trace = std::make_unique<CDisplayChannel>(0u, DISPLAY_KIND_ANALOG, &m_settings);
        m_trace->ResetDisplayBuffer(static_cast<int>(samples.size()), 1);
        for (float v : samples)
            m_trace->AppendValue(v);
        return *m_trace;
    }

    // Declared before m_trace so that it is destroyed after it; the trace holds a pointer to these
    // settings.
    CChannelUnitsSettings m_settings;
    std::unique_ptr<CDisplayChannel> m_trace;
};
} // namespace

// Each kind has its own block of indices: analog uses the number itself, output starts at 65,
// digital at 96 and computed at 128. Digital number 3 therefore gives 96 + 3 = 99. Analog accepts
// 255 but not 256.
TEST_F(DisplayChannelTest, BindingMapsKindAndNumberToChannelIndexAndRejectsInvalidOnes)
{
    struct Case
    {
        uint32_t number;
        int32_t kind;
        int32_t index;
        bool valid;
    };
    const Case cases[] = {
        {2, DISPLAY_KIND_ANALOG, 2, true},   {0, DISPLAY_KIND_OUTPUT, 65, true},
        {3, DISPLAY_KIND_DIGITAL, 99, true}, {1, DISPLAY_KIND_COMPUTED, 129, true},
        {255, DISPLAY_KIND_ANALOG, 255, true}, {256, DISPLAY_KIND_ANALOG, 0, false},
        {5, 4, 0, false},                     {5, -1, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "number " << c.number << " kind " << c.kind);
        CDisplayChannel trace(c.number, c.kind, &m_settings);
        EXPECT_EQ(trace.GetChannelIndex(), c.index);
        EXPECT_EQ(trace.HasValidSettings(), c.valid);
        // A rejected binding does not keep the bad number or kind. It falls back to kind 0, number
        // 0 and null settings, so index 0 alone does not tell it apart from a valid analog channel
        // 0; HasValidSettings does.
        if (!c.valid)
        {
            EXPECT_EQ(trace.GetKind(), 0);
            EXPECT_EQ(trace.GetNumber(), 0u);
            EXPECT_EQ(trace.GetSettings(), nullptr);
        }
    }
}

// A trace that rejected its binding must not write to the settings object it was offered. All
// operations run in sequence on the same trace, and the settings are compared once at the end.
TEST_F(DisplayChannelTest, InvalidTraceLeavesEveryScalingOperationWithoutEffect)
{
    // Limits that differ from the trace's own 5 and -5, so a write to the settings and a fallback
    // to the trace's range can be told apart.
    m_settings.SetTop(3.0);
    m_settings.SetBottom(-1.0);
    CDisplayChannel trace(256, DISPLAY_KIND_ANALOG, &m_settings);
    trace.AppendValue(100.0f);
    const std::function<void()> ops[] = {
        [&] { trace.SetScale(9, -9); }, [&] { trace.SetPreferedScale(); }, [&] { trace.ShiftScale(1); },
        [&] { trace.ZoomIn(); },        [&] { trace.ZoomOut(); },          [&] { trace.Invert(); },
        [&] { trace.AutoScale(false); }, [&] { trace.AutoScaleBetweenCursors(false); },
        [&] { trace.OnChannelSettingsChanged(); },
    };
    for (const auto& op : ops)
        op();
    EXPECT_DOUBLE_EQ(m_settings.GetTop(), 3.0);
    EXPECT_DOUBLE_EQ(m_settings.GetBottom(), -1.0);
    EXPECT_DOUBLE_EQ(m_settings.GetSlope(), 1.0);
    EXPECT_DOUBLE_EQ(trace.GetYMax(), 5.0);  // its own preferred range
    EXPECT_DOUBLE_EQ(trace.GetRange(), 10.0);
}

TEST_F(DisplayChannelTest, BuildingAndCopyingResetTheDisplayLengthAndNeverCopySamples)
{
    // A deliberately wrong length, to prove that the constructor sets it to 2 instead of leaving
    // it as found.
    DisplayState().m_num_data_points = 500;
    CDisplayChannel trace(1, DISPLAY_KIND_ANALOG, &m_settings);
    EXPECT_EQ(DisplayState().m_num_data_points, 2);
    EXPECT_EQ(trace.GetCount(), 2);

    trace.AppendValue(7.0f, 5);
    trace.SetScale(4.0, -2.0);
    trace.SetFlag(3);
    DisplayState().m_num_data_points = 500;
    DisplayState().m_display_start_index = 40;
    // The copy takes over binding, range, preferred limits and flag, but starts with two zero
    // samples. The source got the value 7, so a 0 at index 1 shows that samples stay behind.
    // Copying also resets the shared length and start index, which affects whatever else reads
    // that state.
    CDisplayChannel copy(trace);
    EXPECT_EQ(DisplayState().m_num_data_points, 2);
    EXPECT_EQ(DisplayState().m_display_start_index, 0);
    EXPECT_EQ(copy.GetCount(), 2);
    EXPECT_EQ(copy.GetValueAt(1), 0.0f);
    EXPECT_EQ(copy.GetChannelIndex(), 1);
    EXPECT_EQ(copy.GetSettings(), &m_settings);
    EXPECT_DOUBLE_EQ(copy.GetRange(), 6.0);
    EXPECT_DOUBLE_EQ(copy.GetPreferredTop(), 4.0);
    EXPECT_EQ(copy.GetFlag(), 3);

    CDisplayChannel assigned;
    EXPECT_EQ(assigned.GetCount(), 10);  // a fresh trace holds ten zeros
    // Assignment follows the same rule as copying: the ten initial samples are replaced by a
    // buffer of two.
    assigned = trace;
    EXPECT_EQ(assigned.GetCount(), 2);
    EXPECT_EQ(assigned.GetName(), trace.GetName());
    assigned = assigned;  // self-assignment changes nothing
    EXPECT_EQ(assigned.GetChannelIndex(), 1);
}

// The mode index skips the first option, so mode 1 picks the third entry, "EEG", and mode 0 picks
// "ECG". A mode without a matching option, such as -1 or 7, ends up as 0 in the settings
// themselves, not just in the name.
TEST_F(DisplayChannelTest, NameComesFromTheChosenOptionOrTheComputedChannel)
{
    wxArrayString options;
    options.Add("Off");
    options.Add("ECG");
    options.Add("EEG");
    m_settings.SetOptionNames(options);
    struct Case
    {
        int mode;
        const char* name;
        int modeAfter;
    };
    for (const Case& c : {Case{1, "EEG", 1}, Case{0, "ECG", 0}, Case{-1, "ECG", 0}, Case{7, "ECG", 0}})
    {
        m_settings.SetModeIndex(c.mode);
        CDisplayChannel trace(0, DISPLAY_KIND_ANALOG, &m_settings);
        EXPECT_EQ(trace.GetName(), c.name) << "mode " << c.mode;
        EXPECT_EQ(m_settings.GetModeIndex(), c.modeAfter);
    }

    // Without settings the name is built from the channel number counted from one, so number 4
    // reads "Raw(5)".
    CDisplayChannel unlinked(4, DISPLAY_KIND_DIGITAL, nullptr);
    EXPECT_EQ(unlinked.GetName(), "Raw(5)");

    CCompChannelSettings comp;
    comp.m_channelName = "Heart rate";
    // Settings with option names are passed as well, which shows that the computed channel's own
    // name takes precedence.
    CDisplayChannel computed(0, DISPLAY_KIND_COMPUTED, &m_settings, &comp);
    EXPECT_EQ(computed.GetName(), "Heart rate");
    EXPECT_EQ(computed.GetCompSettings(), &comp);
}

// The margin is a tenth of the span on each side: -10 to 10 spans 20, so 2 is added and the limits
// become 12 and -12. A flat trace is first widened by 0.001 each way, then gets the margin: 1.5 +
// 0.001 + 0.0002 = 1.5012.
TEST_F(DisplayChannelTest, AutoScaleAddsTenPercentMarginsAndWidensAFlatTrace)
{
    struct Case
    {
        // This is only a view of the floats; they live as long as the cases array does, so a Case
        // must not outlive it.
        std::initializer_list<float> samples;
        double top;
        double bottom;
    };
    const Case cases[] = {
        {{1.5f, 1.5f, 1.5f}, 1.5012, 1.4988},
        {{0.0f, 10.0f, -10.0f, 5.0f}, 12.0, -12.0},
        // Samples without a value (a rate before its first beat) are left out.
        {{NAN, NAN, 60.0f, 75.0f}, 76.5, 58.5},
        {{60.0f, NAN, 75.0f}, 76.5, 58.5},
    };
    for (const Case& c : cases)
    {
        CDisplayChannel& trace = MakeTrace(c.samples);
        trace.AutoScale(false);
        EXPECT_NEAR(trace.GetYMax(), c.top, 1e-9);
        EXPECT_NEAR(trace.GetYMin(), c.bottom, 1e-9);
        EXPECT_NEAR(trace.GetRange(), c.top - c.bottom, 1e-9);
    }
}

// The three traces share m_settings, so the limits left by one are the starting point of the next.
// Top 7 and bottom -1 must survive from the first block to the end.
TEST_F(DisplayChannelTest, AutoScaleReplacesBrokenLimitsAndKeepsTheRangeForInfiniteData)
{
    // Empty buffer: only the broken bottom is replaced.
    m_settings.SetBottom(std::numeric_limits<double>::quiet_NaN());
    m_settings.SetTop(7.0);
    CDisplayChannel empty(0, DISPLAY_KIND_ANALOG, &m_settings);
    empty.ResetDisplayBuffer(4, 1);
    empty.AutoScale(false);
    EXPECT_DOUBLE_EQ(m_settings.GetBottom(), -1.0);
    EXPECT_DOUBLE_EQ(m_settings.GetTop(), 7.0);

    // Fewer samples than the display length: nothing happens.
    CDisplayChannel& shortTrace = MakeTrace({1.0f, 2.0f});
    // MakeTrace sets the length to the sample count, so the mismatch of 3 against 2 stored samples
    // has to be made after it.
    DisplayState().m_num_data_points = 3;
    shortTrace.AutoScale(false);
    EXPECT_DOUBLE_EQ(m_settings.GetTop(), 7.0);

    const float inf = std::numeric_limits<float>::infinity();
    CDisplayChannel& infinite = MakeTrace({inf, inf});
    // The extremes are infinite and give no usable span, so the previous limits stay.
    infinite.AutoScale(false);
    EXPECT_DOUBLE_EQ(m_settings.GetTop(), 7.0);
    EXPECT_DOUBLE_EQ(m_settings.GetBottom(), -1.0);
}

// Zooming in moves each limit inwards by a quarter of the stored height, and zooming out moves
// each outwards by half of it. The stored height is refreshed by the zoom, so the second step
// works with the new value.
TEST_F(DisplayChannelTest, ZoomUsesTheStoredRangeHeight)
{
    CDisplayChannel& trace = MakeTrace({0.0f});
    trace.SetScale(5.0, -5.0);
    trace.SetYMax(3.0);  // changes the top without touching the stored height 10
    // With height 10 the step is 2.5: the top goes from 3 to 0.5 and the bottom from -5 to -2.5.
    // The stored height is then 3, so zooming out adds 1.5 on each side.
    trace.ZoomIn();
    EXPECT_DOUBLE_EQ(trace.GetYMax(), 0.5);
    EXPECT_DOUBLE_EQ(trace.GetYMin(), -2.5);
    EXPECT_DOUBLE_EQ(trace.GetRange(), 3.0);
    trace.ZoomOut();
    EXPECT_DOUBLE_EQ(trace.GetYMax(), 2.0);
    EXPECT_DOUBLE_EQ(trace.GetYMin(), -4.0);

    // With height 0 both zoom steps are 0 and the range cannot be opened again by zooming.
    // AutoScale gets out of this because it widens a flat trace.
    trace.SetScale(2.0, 2.0);
    trace.ZoomIn();
    trace.ZoomOut();
    EXPECT_DOUBLE_EQ(trace.GetYMax(), 2.0);
    EXPECT_DOUBLE_EQ(trace.GetYMin(), 2.0);
    trace.AutoScale(false);
    EXPECT_GE(trace.GetYMax() - trace.GetYMin(), 0.002);

    trace.SetScale(1.0, 0.0);
    // Both limits move up by 0.5 and the height stays 1.
    trace.ShiftScale(0.5f);
    EXPECT_DOUBLE_EQ(trace.GetYMax(), 1.5);
    EXPECT_DOUBLE_EQ(trace.GetYMin(), 0.5);
    trace.SetScale(9.0, 1.0);
    // The top is changed in the settings behind the trace's back. SetPreferedScale brings back 9
    // because SetScale had remembered its limits as the preferred ones.
    m_settings.SetTop(4.0);
    trace.SetPreferedScale();
    EXPECT_DOUBLE_EQ(trace.GetYMax(), 9.0);
}

// Each new limit is the negated opposite one: 5 and -2 become 2 and -5, which keeps top above
// bottom and the height at 7. Slope and offset both change sign, so the calibrated line is
// mirrored as a whole.
TEST_F(DisplayChannelTest, InvertNegatesCalibrationAndSwapsTheRange)
{
    CDisplayChannel& trace = MakeTrace({0.0f});
    m_settings.SetSlope(2.0);
    m_settings.SetOffset(1.0);
    trace.SetScale(5.0, -2.0);
    EXPECT_FALSE(trace.IsInverted());
    trace.Invert();
    EXPECT_DOUBLE_EQ(trace.GetYMax(), 2.0);
    EXPECT_DOUBLE_EQ(trace.GetYMin(), -5.0);
    EXPECT_DOUBLE_EQ(m_settings.GetSlope(), -2.0);
    EXPECT_DOUBLE_EQ(m_settings.GetOffset(), -1.0);
    EXPECT_DOUBLE_EQ(trace.GetRange(), 7.0);
    EXPECT_TRUE(trace.IsInverted());
}

// Growing from a single sample fills with zeros, while growing from two or more repeats the last
// sample, here 3. The shared display length follows the new count.
TEST_F(DisplayChannelTest, SetDisplayLengthPadsWithTheLastSampleOnlyFromTwoSamplesOn)
{
    CDisplayChannel& one = MakeTrace({3.0f});
    one.SetDisplayLength(5);
    ASSERT_EQ(one.GetCount(), 5);
    EXPECT_EQ(one.GetValueAt(4), 0.0f);
    EXPECT_EQ(DisplayState().m_num_data_points, 5);

    CDisplayChannel& two = MakeTrace({2.0f, 3.0f});
    two.SetDisplayLength(5);
    ASSERT_EQ(two.GetCount(), 5);
    EXPECT_EQ(two.GetValueAt(2), 3.0f);
    EXPECT_EQ(two.GetValueAt(4), 3.0f);
}

// Out-of-range reads give defined values, but not the same ones in every reader: GetValueAt
// returns 0, whereas GetNormalizedValue returns the last sample without scaling it. Inside the
// data, normalising maps bottom to 0 and top to 1.
TEST_F(DisplayChannelTest, ReadersStayInsideTheStoredSamples)
{
    CDisplayChannel& trace = MakeTrace({0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f});
    trace.SetScale(10.0, 0.0);
    EXPECT_FLOAT_EQ(trace.GetNormalizedValue(2), 0.2f);
    EXPECT_FLOAT_EQ(trace.GetNormalizedValue(6), 5.0f);  // beyond: the raw last sample
    EXPECT_EQ(trace.GetValueAt(-1), 0.0f);
    EXPECT_EQ(trace.GetValueAt(6), 0.0f);
    EXPECT_EQ(trace.GetDisplayValue(5), 5.0);

    // The arguments of GetMeanBetween count from this start index and the end is exclusive. An
    // interval that is empty or leaves the stored samples gives 0 rather than a mean of the part
    // that exists.
    DisplayState().m_display_start_index = 2;
    EXPECT_DOUBLE_EQ(trace.GetMeanBetween(0, 2), 2.5);  // samples 2 and 3
    EXPECT_DOUBLE_EQ(trace.GetMeanBetween(2, 5), 0.0);  // would read samples 4 to 6
    EXPECT_DOUBLE_EQ(trace.GetMeanBetween(3, 3), 0.0);
    DisplayState().m_display_start_index = -4;
    EXPECT_DOUBLE_EQ(trace.GetMeanBetween(0, 2), 0.0);

    CDisplayChannel empty(0, DISPLAY_KIND_ANALOG, &m_settings);
    empty.ResetDisplayBuffer(4, 1);
    EXPECT_EQ(empty.GetNormalizedValue(0), 0.0f);

    // A range of height 0 gives a defined result, not a division by zero.
    CDisplayChannel& flat = MakeTrace({1.0f, 2.0f});
    flat.SetScale(2.0, 2.0);
    EXPECT_EQ(flat.GetNormalizedValue(0), 0.0f);
}

// Cursor values come from the samples under the two cursors. Their normalised form runs from -1 at
// the bottom to 1 at the top, unlike the 0 to 1 of GetNormalizedValue: in a range of 0 to 10, a
// value of 2 gives (2 - 5) / 5 = -0.6.
TEST_F(DisplayChannelTest, CursorValuesAndAutoScaleBetweenCursors)
{
    CDisplayChannel& trace = MakeTrace({0.0f, 1.0f, 8.0f, 2.0f, 4.0f, 3.0f, 9.0f, 6.0f});
    trace.SetScale(10.0, 0.0);
    DisplayState().m_cursor1 = 3;
    DisplayState().m_cursor2 = 6;
    double first = -1.0;
    double second = -1.0;
    trace.GetCursorValues(false, &first, &second);
    EXPECT_DOUBLE_EQ(first, 2.0);
    EXPECT_DOUBLE_EQ(second, 9.0);
    trace.GetCursorNormalizedValues(false, &first, &second);
    EXPECT_NEAR(first, -0.6, 1e-6);
    EXPECT_NEAR(second, 0.8, 1e-6);

    // Samples 3 to 5 (cursor 2 excluded): lo 2, hi 4.
    trace.AutoScaleBetweenCursors(false);
    // The span of 2 gives a margin of 0.2. The 8 before cursor 1 and the 9 under cursor 2 would
    // both have raised the top if included.
    EXPECT_NEAR(trace.GetYMax(), 4.2, 1e-9);
    EXPECT_NEAR(trace.GetYMin(), 1.8, 1e-9);

    DisplayState().m_cursor1 = 0;  // a cursor at index 0 stops it
    trace.SetScale(10.0, 0.0);
    trace.AutoScaleBetweenCursors(false);
    EXPECT_DOUBLE_EQ(trace.GetYMax(), 10.0);
}

// Two sizes matter online: the logical ring size, which decides where positions wrap, and the
// stored count, which decides what may be read. Positions between the two read as 0.
TEST_F(DisplayChannelTest, OnlineReadersFollowTheWindowAndTheStoredCount)
{
    CDisplayRing ring = {10.0f, 11.0f, 12.0f, 13.0f, 14.0f, 15.0f};
    CDisplayChannel& trace = MakeTrace({0.0f});
    trace.SetScale(20.0, 0.0);
    trace.AttachOnlineBuffer(&ring, 6, 8, nullptr);  // logical ring size 8, six stored so far
    EXPECT_EQ(DisplayState().m_buffer_size, 8);
    EXPECT_FLOAT_EQ(trace.GetOnlineValue(5), 15.0f);
    EXPECT_EQ(trace.GetOnlineValue(7), 0.0f);  // inside the ring size, not yet stored
    EXPECT_EQ(trace.GetOnlineValue(8), 0.0f);
    EXPECT_FLOAT_EQ(trace.GetOnlineNormalizedValue(1), 0.55f);

    // Window of 4 samples from ring position 1: newest at 4.
    CDisplayChannel::SetBufferStartIndex(1, 4, true, 0);
    double first = 0.0;
    // In online mode the first value is the newest sample in the window. The second pointer may be
    // null when that value is not wanted.
    trace.GetCursorValues(true, &first, nullptr);
    EXPECT_DOUBLE_EQ(first, 14.0);
    EXPECT_DOUBLE_EQ(trace.GetBufferValue(0), 11.0);  // display start follows the buffer start
    EXPECT_DOUBLE_EQ(trace.GetBufferValue(5), 0.0);   // position 6 is not stored

    // A window that wraps past the stored samples reads only stored positions: 14, 15, 10.
    CDisplayChannel::SetBufferStartIndex(4, 5, true, 0);
    // The window covers positions 4, 5, 6, 7 and 0, of which 6 and 7 are not stored. Counting them
    // as 0 would pull the bottom below zero; skipping them leaves 10 to 15 and a margin of 0.5.
    trace.AutoScale(true);
    EXPECT_NEAR(trace.GetYMax(), 15.5, 1e-9);
    EXPECT_NEAR(trace.GetYMin(), 9.5, 1e-9);

    // The display samples are dropped, but the start index stays at the window's start, 4, and is
    // not set back to 0.
    trace.RestartOnlineDisplay();
    EXPECT_EQ(trace.GetCount(), 0);
    EXPECT_EQ(DisplayState().m_display_start_index, 4);
}

// The live charts read whole windows at once; every value must be the one the
// per-sample readers give, bit for bit, wherever the window lies in the ring.
TEST_F(DisplayChannelTest, BulkOnlineReadersMatchThePerSampleReaders)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 700 stored of a logical ring of 1000 (the rest not yet written); odd values and a
    // gap without a value among them.
    CDisplayRing ring(700);
    for (size_t i = 0; i < ring.size(); ++i)
        ring[i] = static_cast<float>(std::sin(static_cast<double>(i) * 0.37) * 3.1 + 0.01 * static_cast<double>(i));
    // Both special values lie inside windows used below: position 5 is reached by those that wrap
    // to the start, and position 699 by the one starting at 650.
    ring[5] = nan;
    ring[699] = std::numeric_limits<float>::infinity();
    struct Case
    {
        int start;
        int n;
        int ringLength;  // as the chart's window snapshot gives it
        double top;
        double bottom;
    };
    const Case cases[] = {
        {900, 400, 1000, 4.0, -3.0},   // wraps across the unwritten end to the start
        {650, 100, 1000, 4.0, -3.0},   // runs from stored into unwritten positions
        {-30, 80, 1000, 1.0, 0.0},     // a negative start counts back from the end
        {2345, 500, 1000, 4.0, -3.0},  // a start beyond the ring is reduced
        {10, 2500, 1000, 4.0, -3.0},   // longer than the ring: wraps twice
        {1100, 300, 1200, 4.0, -3.0},  // a snapshot larger than the ring size: beyond it reads 0
        {0, 50, 1000, 2.0, 2.0},       // an empty range: every normalised value is 0
        {0, 0, 1000, 4.0, -3.0},
        {0, 10, 0, 4.0, -3.0},         // no ring: zeros
    };
    // Compares the bytes because NaN is unequal to itself under ==, and because == would accept 0
    // and -0 as the same.
    auto same = [](float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    CDisplayChannel& trace = MakeTrace({0.0f});
    trace.AttachOnlineBuffer(&ring, 700, 1000, nullptr);
    // The same vectors serve all cases, and the windows grow and shrink between them. The readers
    // must therefore set the size to exactly n and leave no values from a longer window before.
    std::vector<float> values;
    std::vector<float> normalised;
    for (const Case& c : cases)
    {
        trace.SetScale(c.top, c.bottom);
        trace.ReadOnlineValues(c.start, c.n, c.ringLength, values);
        trace.ReadOnlineNormalizedValues(c.start, c.n, c.ringLength, normalised);
        ASSERT_EQ(values.size(), static_cast<size_t>(c.n));
        ASSERT_EQ(normalised.size(), static_cast<size_t>(c.n));
        // Handled apart because the position formula below would divide by zero.
        if (c.ringLength <= 0)
        {
            EXPECT_EQ(values, std::vector<float>(static_cast<size_t>(c.n), 0.0f));
            EXPECT_EQ(normalised, std::vector<float>(static_cast<size_t>(c.n), 0.0f));
            continue;
        }
        for (int k = 0; k < c.n; ++k)
        {
            // The remainder of a negative number is negative in C++, so the length is added and
            // reduced again. Start -30 with length 1000 gives -30, then 970, and sample 30 lands
            // on position 0.
            const int position = ((c.start + k) % c.ringLength + c.ringLength) % c.ringLength;
            const size_t at = static_cast<size_t>(k);
            EXPECT_TRUE(same(values[at], trace.GetOnlineValue(position)))
                << "start " << c.start << " sample " << k << ": " << values[at];
            EXPECT_TRUE(same(normalised[at], trace.GetOnlineNormalizedValue(position)))
                << "start " << c.start << " sample " << k << ": " << normalised[at];
        }
    }
    // Without settings there is nothing to read.
    CDisplayChannel bare;
    bare.AttachOnlineBuffer(&ring, 700, 1000, nullptr);
    bare.ReadOnlineNormalizedValues(0, 20, 1000, normalised);
    EXPECT_EQ(normalised, std::vector<float>(20, 0.0f));
    // The trace belongs to the fixture and outlives the local ring, so the ring is detached before
    // it goes out of scope.
    trace.AttachOnlineBuffer(nullptr, 0, 0, nullptr);
}

// The selector picks the text: 0 is the top, 1 the middle and 2 the bottom, so 3e6 and 1e6 with
// selector 1 give "2.000M". Values of ordinary size such as 1.5 carry no prefix, but zero is
// written with "u".
TEST_F(DisplayChannelTest, RangeTextsUseMetricPrefixes)
{
    CDisplayChannel& trace = MakeTrace({0.0f});
    struct Case
    {
        double top;
        double bottom;
        int which;
        const char* text;
    };
    const Case cases[] = {
        {0.0, -1.0, 0, "0.000u"},    {2500.0, 0.0, 0, "2.500K"}, {0.0, -0.0005, 2, "-0.500m"},
        {3e6, 1e6, 1, "2.000M"},     {1.5, 0.0, 0, "1.500"},     {1.0, -1.0, 3, "0.000u"},
    };
    for (const Case& c : cases)
    {
        trace.SetScale(c.top, c.bottom);
        EXPECT_EQ(trace.GetRangeText(c.which), c.text) << c.top << " " << c.bottom << " " << c.which;
    }
}

// Title and colour set on the trace are written through to its settings, so whatever shares those
// settings sees them too. An unlinked trace answers with empty texts, opaque blue and a bold
// 12-point font.
TEST_F(DisplayChannelTest, TitlesLabelsAndColour)
{
    m_settings.SetLabel("C1");
    CDisplayChannel trace(0, DISPLAY_KIND_ANALOG, &m_settings);
    EXPECT_EQ(trace.GetTitleWithUnits(), "ECG (mV)");
    EXPECT_EQ(trace.GetLabelWithTitle(), "C1:ECG");
    trace.SetTitle("Lead II");
    EXPECT_EQ(m_settings.GetTitle(), "Lead II");
    trace.SetColour(*wxRED);
    EXPECT_EQ(m_settings.GetColour(), *wxRED);
    EXPECT_TRUE(trace.IsChannel(0, 0));
    EXPECT_FALSE(trace.IsChannel(1, 0));

    CDisplayChannel unlinked;
    EXPECT_EQ(unlinked.GetTitle(), "");
    EXPECT_EQ(unlinked.GetLabelWithTitle(), "");
    EXPECT_EQ(unlinked.GetColour(), wxColour(0, 0, 255, 255));
    EXPECT_TRUE(unlinked.GetFont().GetWeight() == wxFONTWEIGHT_BOLD);
    EXPECT_EQ(unlinked.GetFont().GetPointSize(), 12);
}

// Each range change posts exactly one event, even where several values change, as in Invert.
// SetYMax posts nothing, and neither does a scroll of 0, so a caller of SetYMax that needs
// listeners told cannot rely on it.
TEST_F(DisplayChannelTest, RangeAndScrollChangesPostTheChangedEventToTheTrace)
{
    struct Case
    {
        const char* name;
        std::function<void(CDisplayChannel&)> op;
        int events;
    };
    const Case cases[] = {
        {"SetScale", [](CDisplayChannel& t) { t.SetScale(2, 1); }, 1},
        {"SetPreferedScale", [](CDisplayChannel& t) { t.SetPreferedScale(); }, 1},
        {"ShiftScale", [](CDisplayChannel& t) { t.ShiftScale(1); }, 1},
        {"ZoomIn", [](CDisplayChannel& t) { t.ZoomIn(); }, 1},
        {"ZoomOut", [](CDisplayChannel& t) { t.ZoomOut(); }, 1},
        {"Invert", [](CDisplayChannel& t) { t.Invert(); }, 1},
        {"AutoScale", [](CDisplayChannel& t) { t.AutoScale(false); }, 1},
        {"OnChannelSettingsChanged", [](CDisplayChannel& t) { t.OnChannelSettingsChanged(); }, 1},
        {"AddPendingScroll", [](CDisplayChannel& t) { t.AddPendingScroll(3.0); }, 1},
        {"AddPendingScroll(0)", [](CDisplayChannel& t) { t.AddPendingScroll(0.0); }, 0},
        {"SetYMax", [](CDisplayChannel& t) { t.SetYMax(4.0); }, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CDisplayChannel& trace = MakeTrace({1.0f, 2.0f});
        CEventCatcher application;
        // Puts the catcher next in the handler chain, so events the trace does not handle itself
        // arrive there.
        trace.SetNextHandler(&application);
        c.op(trace);
        EXPECT_EQ(application.m_count, 0);  // queued, not processed at once
        ASSERT_NE(wxAppConsole::GetInstance(), nullptr);
        // Delivers the queued events now; without this the count would stay 0, since no event loop
        // runs in the test.
        wxAppConsole::GetInstance()->ProcessPendingEvents();
        EXPECT_EQ(application.m_count, c.events);
        if (c.events)
            EXPECT_EQ(application.m_last_id, wxID_ANY);
        // The catcher is destroyed at the end of this pass while the trace lives on in the
        // fixture, so the link has to be cut first.
        trace.SetNextHandler(nullptr);
    }
    // Pending scroll is kept in the shared state and so survives the replacement of the traces.
    // Only the two AddPendingScroll rows contribute: 3 + 0.
    EXPECT_DOUBLE_EQ(DisplayState().TakePendingScroll(), 3.0);
}

// Under a locale with a decimal comma the log must still use points. ZoomIn writes its own line
// and no additional SetScale line; the expected text is compared whole, so any extra output fails
// the test.
TEST_F(DisplayChannelTest, RangeChangesWriteOneLogLineInTheCLocale)
{
    CTempDir dir;
    const wxString path = dir.Str() + "/log.txt";
    SetDiagnosticLogPath(path);
    {
        CScopedCommaLocale guard;
        VGF_REQUIRE_COMMA_LOCALE(guard);
        // Output number 2 has channel index 65 + 2 = 67, the number expected in the log.
        CDisplayChannel trace(2, DISPLAY_KIND_OUTPUT, &m_settings);
        trace.SetScale(5.0, -5.0);
        trace.ZoomIn();
        trace.ShiftScale(1.0f);  // no log line
    }
    // Logging is turned away from the file before it is read, and the block above has already
    // ended the locale guard.
    SetDiagnosticLogPath(wxString());
    wxString text;
    wxFFile file(path, "r");
    ASSERT_TRUE(file.IsOpened());
    ASSERT_TRUE(file.ReadAll(&text));
    EXPECT_EQ(text.ToStdString(), "CDisplayChannel::SetScale:ch_index = 67 ymax = 5.000000, ymin = -5.000000\n"
                    "CDisplayChannel::ZoomIn:ch_index = 67 ymax = 2.500000, ymin = -2.500000\n");
}

// An interval counts as marked when it overlaps a range between a start and an end mark, even
// partly: 45 to 60 touches 10 to 50. Marks with the trace's own channel index or with channel -1
// apply; those of another channel do not.
TEST_F(DisplayChannelTest, MarkedIntervalsFollowTheMarksOfTheTracesChannel)
{
    CMarkList marks;
    auto add = [&](int32_t channel, int32_t kind, int32_t position) {
        CMark mark("m", 0, position, channel, false, kind);
        mark.SetDisplayIndex(position);
        marks.push_back(mark);
    };
    add(65, MARK_KIND_RANGE_START, 10);
    add(65, MARK_KIND_RANGE_END, 50);
    add(-1, MARK_KIND_RANGE_START, 200);
    add(-1, MARK_KIND_RANGE_END, 210);
    add(0, MARK_KIND_RANGE_START, 300);
    add(0, MARK_KIND_RANGE_END, 400);
    DisplayState().SetMarkList(&marks);

    // Output number 0 has index 65, so the range at 300 to 400 on channel 0 must not match it,
    // although both traces have number 0.
    CDisplayChannel output(0, DISPLAY_KIND_OUTPUT, &m_settings);  // channel 65
    struct Case
    {
        int a;
        int b;
        bool marked;
    };
    for (const Case& c : {Case{20, 30, true}, Case{45, 60, true}, Case{60, 70, false}, Case{205, 206, true},
                          Case{320, 330, false}, Case{0, 5, false}})
        EXPECT_EQ(output.HasMarkedInterval(c.a, c.b), c.marked) << c.a << ".." << c.b;

    CDisplayChannel analog(0, DISPLAY_KIND_ANALOG, &m_settings);  // channel 0
    EXPECT_TRUE(analog.HasMarkedInterval(320, 330));
    EXPECT_FALSE(analog.HasMarkedInterval(20, 30));

    // The shared state holds a pointer to the local list, so it is cleared before the list goes
    // out of scope. With no list, nothing is marked.
    DisplayState().SetMarkList(nullptr);
    EXPECT_FALSE(output.HasMarkedInterval(20, 30));
}

}  // namespace DisplayChannelTestFile
