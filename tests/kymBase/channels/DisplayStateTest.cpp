// The program-wide display state: cursor rules, online window, sweep ends and
// marks under display changes, time texts, and the worker/user-interface hand-over.
#include "channels/DisplayState.h"
#include "channels/DisplaySettings.h"
#include "channels/Mark.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

namespace DisplayStateTestFile
{

namespace
{
// All tests work on the one program-wide state, so it is reset before and after each of them;
// otherwise cursors, sweep ends and lengths would carry over.
class DisplayStateTest : public ::testing::Test
{
protected:
    void SetUp() override { ResetDisplayState(); }
    void TearDown() override { ResetDisplayState(); }

    // The reference stays good across resets because ResetDisplayState changes the object in
    // place, which StartValues confirms by comparing addresses.
    CDisplayState& ds = DisplayState();
};

TEST_F(DisplayStateTest, StartValues)
{
    // Some values are moved away from their start first, so that the checks prove the reset and
    // not merely a fresh object.
    ds.m_cursor1 = 40;
    ds.m_num_online_points = 99;
    ds.AddSweepEnd(5);
    ResetDisplayState();
    EXPECT_EQ(ds.m_num_data_points, 0);
    EXPECT_EQ(ds.m_num_online_points, 10);
    EXPECT_FLOAT_EQ(ds.m_sampling_rate, 100.0f);
    EXPECT_EQ(ds.m_cursor_mode, 2);
    EXPECT_EQ(ds.m_cursor1, 3);
    EXPECT_EQ(ds.m_cursor2, 6);
    EXPECT_EQ(ds.m_active_cursor, -1);
    EXPECT_EQ(ds.m_num_sweeps, 1);
    EXPECT_TRUE(ds.GetSweepEnds().empty());
    EXPECT_FALSE(ds.m_recording_start.IsValid());
    EXPECT_EQ(&DisplayState(), &ds);   // one state for the whole program
}

// One cursor move: the starting state, the request and the expected outcome. wantResult is the
// number the moved cursor has after ordering, so moving cursor 1 past cursor 2 gives 2.
struct SCursorCase
{
    const char* name;
    int32_t length;
    bool linked;
    int32_t c1, c2;
    int32_t which, pos;
    int32_t want1, want2, wantResult;
    bool wantChanged;
};

TEST_F(DisplayStateTest, SetCursorPositionKeepsLinkedDistanceAndOrder)
{
    // First case: the distance is 20, so moving cursor 1 to 90 would put its follower at 110; that
    // stops at 99 and cursor 1 falls back to 79. Third case: cursor 2 at 5 would put cursor 1 at
    // -15; it stops at 0 and cursor 2 becomes 20.
    const SCursorCase cases[] = {
        {"linked follower hits the end", 100, true, 10, 30, 1, 90, 79, 99, 1, true},
        {"unlinked passes the other cursor", 100, false, 10, 30, 1, 50, 30, 50, 2, true},
        {"linked cursor 2 pushes cursor 1 below 0", 100, true, 10, 30, 2, 5, 0, 20, 2, true},
        {"unlinked cursor 2 before cursor 1", 100, false, 10, 30, 2, 4, 4, 10, 1, true},
        {"position capped at length - 1", 100, false, 10, 30, 2, 500, 10, 99, 2, true},
        {"no lower clamp", 100, false, 10, 30, 1, -7, -7, 30, 1, true},
        {"same place is no change", 100, false, 10, 30, 1, 10, 10, 30, 1, false},
        {"other which only sorts", 100, false, 30, 10, 3, 50, 10, 30, 2, true},
    };
    for (const SCursorCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ResetDisplayState();
        ds.m_num_data_points = c.length;
        ds.m_cursors_linked = c.linked;
        // SetCursors stores both values as given, without ordering them, which the last case needs
        // to start with 30 before 10.
        ds.SetCursors(c.c1, c.c2);
        // The flag starts as the opposite of the expected value, so a call that never writes it
        // fails the check.
        bool changed = !c.wantChanged;
        EXPECT_EQ(ds.SetCursorPosition(c.which, c.pos, false, &changed), c.wantResult);
        EXPECT_EQ(ds.m_cursor1, c.want1);
        EXPECT_EQ(ds.m_cursor2, c.want2);
        EXPECT_EQ(changed, c.wantChanged);
    }
}

TEST_F(DisplayStateTest, CursorSettersUseTheBufferLimitWhenAsked)
{
    ds.m_num_data_points = 100;
    ds.m_num_buffer_points = 20;
    ds.SetCursors(1, 2);
    // True selects the buffer's 20 points as the limit, so 50 becomes 19; false selects the 100
    // data points, where 50 is allowed.
    EXPECT_EQ(ds.SetCursor2(50, true), 2);
    EXPECT_EQ(ds.m_cursor2, 19);
    EXPECT_EQ(ds.SetCursor1(50, false), 2);   // passes cursor 2 and becomes the second
    EXPECT_EQ(ds.m_cursor1, 19);
    EXPECT_EQ(ds.m_cursor2, 50);
    // The third cursor follows the same limit but takes no part in the ordering of the first two.
    EXPECT_EQ(ds.SetThirdCursor(70, true), 3);
    EXPECT_EQ(ds.m_cursor3, 19);
}

TEST_F(DisplayStateTest, SetCursorIndices)
{
    ds.m_num_data_points = 100;
    ds.SetCursorIndices(-5, 40, false);   // no lower clamp
    EXPECT_EQ(ds.m_cursor1, -5);
    EXPECT_EQ(ds.m_cursor2, 40);

    ds.SetCursorIndices(70, 20, false);   // two-cursor mode orders them
    EXPECT_EQ(ds.m_cursor1, 20);
    EXPECT_EQ(ds.m_cursor2, 70);

    ds.m_cursors_linked = true;           // distance 50 kept, b ignored
    // Cursors 20 and 70 are 50 apart. Moving the first to 80 would put the second at 130; it stops
    // at 99, and the first ends at 49.
    ds.SetCursorIndices(80, 0, false);
    EXPECT_EQ(ds.m_cursor1, 49);
    EXPECT_EQ(ds.m_cursor2, 99);

    ds.m_cursor_mode = 1;                 // one cursor: no link, no ordering
    ds.SetCursorIndices(90, 10, false);
    EXPECT_EQ(ds.m_cursor1, 90);
    EXPECT_EQ(ds.m_cursor2, 10);
}

TEST_F(DisplayStateTest, ShowTwoCursorsAndCursorMode)
{
    ds.m_num_data_points = 10;
    ds.m_cursor_mode = 1;
    ds.SetCursors(0, 9);
    ds.ShowTwoCursors();
    EXPECT_EQ(ds.m_cursor_mode, 2);
    // Two cursors are placed at one and two thirds of the length: 10 / 3 = 3 and 20 / 3 = 6.
    EXPECT_EQ(ds.m_cursor1, 3);
    EXPECT_EQ(ds.m_cursor2, 6);
    ds.SetCursors(1, 2);
    ds.ShowTwoCursors();   // already two cursors: nothing
    EXPECT_EQ(ds.m_cursor1, 1);
    EXPECT_EQ(ds.m_cursor2, 2);

    ds.SetCursorMode(2, false);
    EXPECT_EQ(ds.m_cursor1, 3);
    EXPECT_EQ(ds.m_cursor2, 6);
    ds.m_num_data_points = 11;
    ds.SetCursorMode(2, false);
    EXPECT_EQ(ds.m_cursor1, 3);
    // The length is doubled before dividing: 22 / 3 = 7, whereas twice 11 / 3 would give 6.
    EXPECT_EQ(ds.m_cursor2, 7);
    ds.SetCursorMode(1, false);
    // A single cursor goes to the middle, 11 / 2 = 5, and the second keeps its old place.
    EXPECT_EQ(ds.m_cursor1, 5);
    EXPECT_EQ(ds.m_cursor2, 7);
    // A huge length must not overflow 2L.
    ds.m_num_data_points = std::numeric_limits<int32_t>::max();
    ds.SetCursorMode(2, false);
    EXPECT_GT(ds.m_cursor2, ds.m_cursor1);
}

TEST_F(DisplayStateTest, MoveSortAndRange)
{
    ds.SetCursors(10, 20);
    ds.MoveCursors(5);   // no active cursor
    EXPECT_EQ(ds.m_cursor1, 10);
    EXPECT_EQ(ds.m_cursor2, 20);
    ds.m_active_cursor = 2;
    ds.MoveCursors(-15);   // no clamping, no ordering
    EXPECT_EQ(ds.m_cursor2, 5);
    // The result tells whether a swap was needed: 10 and 5 are exchanged once, and the second call
    // finds them in order.
    EXPECT_TRUE(ds.SortCursors());
    EXPECT_FALSE(ds.SortCursors());
    ds.ToggleLinkedCursors();
    ds.m_active_cursor = 1;
    // With the link on, both cursors move by the same amount, from 5 and 10 to 8 and 13.
    ds.MoveCursors(3);
    EXPECT_EQ(ds.m_cursor1, 8);
    EXPECT_EQ(ds.m_cursor2, 13);

    int32_t start = 0, end = 0;
    ds.SetCursors(40, 30);
    ds.GetCursorIndexRange(&start, &end);
    EXPECT_EQ(start, 30);
    EXPECT_EQ(end, 40);
    ds.m_cursor_mode = 1;
    ds.GetCursorIndexRange(&start, &end);
    EXPECT_EQ(start, 40);
    // An end of -1 tells the caller that there is one position and no range; without cursors the
    // start is -1 as well.
    EXPECT_EQ(end, -1);
    ds.m_cursor_mode = 0;
    ds.GetCursorIndexRange(&start, &end);
    EXPECT_EQ(start, -1);
}

// The size is the cursor distance divided by the rate: 200 / 100 = 2 s and 202 / 100 = 2.02 s. The
// position within the 1000 points decides the rest: positive with both cursors at 500 or beyond,
// negative with one on each side, zero with both below.
TEST_F(DisplayStateTest, MediaCursorInterval)
{
    ds.m_num_data_points = 1000;
    ds.m_sampling_rate = 100.0f;
    ds.SetCursors(500, 700);
    EXPECT_FLOAT_EQ(ds.GetMediaCursorInterval(), 2.0f);
    ds.SetCursors(300, 502);
    EXPECT_FLOAT_EQ(ds.GetMediaCursorInterval(), -2.02f);
    ds.SetCursors(100, 200);
    EXPECT_FLOAT_EQ(ds.GetMediaCursorInterval(), 0.0f);
}

TEST_F(DisplayStateTest, BufferStartIndexWrapsIntoTheRing)
{
    ds.m_buffer_size = 1000;
    // The ring position is 2500 modulo 1000, while the display start keeps the full 2500.
    ds.SetBufferStartIndex(2500, 50, true, 0);
    EXPECT_EQ(ds.m_buffer_start_index, 500);
    EXPECT_EQ(ds.m_display_start_index, 2500);
    EXPECT_EQ(ds.m_num_online_points, 50);
    // The C++ remainder of -300 is negative, so it has to be lifted by the ring size to give 700.
    ds.SetBufferStartIndex(-300, -1, true, 0);
    EXPECT_EQ(ds.m_buffer_start_index, 700);
    EXPECT_EQ(ds.m_num_online_points, 50);   // length -1 keeps the window
    ds.SetBufferStartIndex(400, 20, false, 0);   // without shift only the display start
    EXPECT_EQ(ds.m_display_start_index, 0);
    EXPECT_EQ(ds.m_buffer_start_index, 700);
    EXPECT_EQ(ds.m_num_online_points, 20);

    // The window starts at 990 and holds 20 points: point 15 is at 1005, which wraps to 5, and the
    // newest at 1009, which wraps to 9. An empty window answers 0 and not a position before its
    // start.
    const COnlineWindow window{990, 20, 1000};
    EXPECT_EQ(window.PositionOf(15), 5);
    EXPECT_EQ(window.NewestPosition(), 9);
    EXPECT_EQ((COnlineWindow{0, 0, 1000}).NewestPosition(), 0);
}

TEST_F(DisplayStateTest, ForwardMovesShiftSweepEndsAndMarks)
{
    CMarkList marks;
    marks.emplace_back("a", 2, 150, 0, false, 0);
    marks.emplace_back("b", 3, 150, 0, false, 0);
    ds.SetMarkList(&marks);
    ds.m_mark_block = 2;
    ds.AddSweepEnd(100);
    ds.AddSweepEnd(200);

    // Sweep ends and marks move by different rules. The ends lose the 50 points by which the
    // display start advanced; a mark's place is its recorded index less the last argument, 150 -
    // 40 = 110.
    ds.SetBufferStartIndex(50, 10, true, 40);
    EXPECT_EQ(ds.GetSweepEnds(), (std::vector<int32_t>{50, 150}));
    EXPECT_EQ(marks.front().GetDisplayIndex(), 110);
    EXPECT_EQ(marks.back().GetDisplayIndex(), -1);   // another block

    ds.SetBufferStartIndex(20, 10, true, 0);   // backwards: nothing moves
    EXPECT_EQ(ds.GetSweepEnds(), (std::vector<int32_t>{50, 150}));
    EXPECT_EQ(marks.front().GetDisplayIndex(), 110);

    ds.SetBufferStartIndex(300, 10, true, 0);   // no end stays above 0
    EXPECT_TRUE(ds.GetSweepEnds().empty());
    // The state holds only a pointer to the list and outlives it, so the list is detached before
    // it goes out of scope.
    ds.SetMarkList(nullptr);
}

TEST_F(DisplayStateTest, ChangeDisplayLength)
{
    CMarkList marks;
    marks.emplace_back("a", 7, 1200, 0, false, 0);
    ds.SetMarkList(&marks);
    ds.m_num_data_points = 500;
    ds.AddSweepEnd(250);
    ds.AddSweepEnd(500);

    ds.ChangeDisplayLength(2000, 500);   // same length: nothing
    EXPECT_EQ(ds.GetSweepEnds(), (std::vector<int32_t>{250, 500}));
    EXPECT_EQ(marks.front().GetDisplayIndex(), 1200);  // still where the mark was made

    // The display grows by 300 points, so the ends move up by 300 and the last one stays at the
    // right edge.
    ds.ChangeDisplayLength(2000, 800);
    EXPECT_EQ(ds.GetSweepEnds(), (std::vector<int32_t>{550, 800}));
    EXPECT_EQ(marks.front().GetDisplayIndex(), 0);   // 1200 - (2000 - 800), any block
    EXPECT_EQ(ds.m_num_data_points, 800);
    EXPECT_EQ(ds.m_num_online_points, 800);

    // Shrinking by 800 puts the ends at -250 and 0. An end at 0 closes an empty sweep and is
    // dropped too.
    ds.ChangeDisplayLength(2000, 0);
    EXPECT_TRUE(ds.GetSweepEnds().empty());
    ds.SetMarkList(nullptr);
}

TEST_F(DisplayStateTest, DisplayRateAndSweepRanges)
{
    ds.m_num_data_points = 300;
    ds.m_num_sweeps = 2;
    for (int32_t end : {100, 200, 300})
        ds.AddSweepEnd(end);
    // Each range begins where the previous one ended, the first at 0. Three ends are stored, but
    // m_num_sweeps limits the result to two ranges.
    EXPECT_EQ(ds.GetSweepRanges(), (std::vector<std::pair<int32_t, int32_t>>{{0, 100}, {100, 200}}));

    ds.SetDisplayRate(400, 250.0f);   // a larger n does not grow the display
    EXPECT_EQ(ds.m_num_data_points, 300);
    EXPECT_FLOAT_EQ(ds.m_sampling_rate, 250.0f);
    EXPECT_EQ(ds.GetSweepEnds(), (std::vector<int32_t>{100, 200}));
    ds.SetDisplayRate(50, 10.0f);
    EXPECT_EQ(ds.m_num_data_points, 50);
    // The end at 100 stays although only 50 points are left, while the one at 200 is removed.
    EXPECT_EQ(ds.GetSweepEnds(), (std::vector<int32_t>{100}));
}

TEST_F(DisplayStateTest, PendingScroll)
{
    EXPECT_FALSE(ds.AddPendingScroll(0.0));
    EXPECT_TRUE(ds.AddPendingScroll(3.0));
    EXPECT_TRUE(ds.AddPendingScroll(4.0));
    // Scroll requests add up, 3 + 4 = 7, and taking them clears the sum, so no request is carried
    // out twice.
    EXPECT_DOUBLE_EQ(ds.TakePendingScroll(), 7.0);
    EXPECT_DOUBLE_EQ(ds.TakePendingScroll(), 0.0);
    // NaN is not equal to zero, so it counts as a scroll request.
    EXPECT_TRUE(ds.AddPendingScroll(std::nan("")));
}

TEST_F(DisplayStateTest, TimeOfDay)
{
    EXPECT_TRUE(ds.FormatTimeOfDay(150).empty());   // no recording start yet
    ds.m_recording_start = wxDateTime(1, wxDateTime::Mar, 2024, 10, 0, 0, 0);
    ds.m_sampling_rate = 100.0f;
    // 150 points at 100 per second are 1.5 s after the start.
    EXPECT_EQ(ds.FormatTimeOfDay(150), "10:00:01.500");
    ds.m_cursor1 = 6050;
    EXPECT_EQ(ds.FormatCursorTimeOfDay(), "10:01:00.500");
    // 1.15 s and 1.4 s exactly, which single precision puts just below.
    EXPECT_EQ(ds.FormatTimeOfDay(115), "10:00:01.150");
    EXPECT_EQ(ds.FormatTimeOfDay(140), "10:00:01.400");
    EXPECT_EQ(ds.FormatTimeOfDay(1), "10:00:00.010");
    // A rate of 0 has no time scale; the text is empty and no division is attempted.
    ds.m_sampling_rate = 0.0f;
    EXPECT_TRUE(ds.FormatTimeOfDay(1).empty());
}

TEST_F(DisplayStateTest, DisplayContext)
{
    CDisplaySettings settings;
    settings.m_data_precision = 5;
    settings.m_mark_cursor_colour = wxColour(1, 2, 3);
    CAnalysisWindowParameterList parameters(2);
    // The state keeps the addresses of both objects, so they must live as long as they are used
    // through it. The number format and mark colour are derived from the settings in this call.
    ds.SetDisplayContext(&settings, &parameters);
    EXPECT_EQ(ds.m_value_format, "%.5f");
    EXPECT_EQ(ds.m_mark_colour, wxColour(1, 2, 3));
    EXPECT_EQ(ds.m_display_settings, &settings);
    EXPECT_EQ(ds.m_parameter_list, &parameters);
}

// The acquisition worker writes samples into a ring, then publishes the window
// over them and shifts sweep ends and marks; the user-interface thread reads the
// newest sample through the window and reads the guarded lists under the lock.
// A sample read through a published window must always be the one written
// before it. Run under ThreadSanitizer this must report no race.
TEST_F(DisplayStateTest, WorkerPublishesWindowToReader)
{
    constexpr int32_t RING = 1 << 16;
    constexpr int32_t STEPS = 40000;   // never wraps: no sample is rewritten while readable
    constexpr int32_t WINDOW = 64;
    std::vector<int32_t> ring(RING, 0);
    CMarkList marks;
    for (int32_t i = 0; i < 8; ++i)
        marks.emplace_back("m", 0, i * 1000, 0, false, 0);
    ds.SetMarkList(&marks);
    ds.m_buffer_size = RING;
    // The limit is set well above the 40 sweep ends, so none is removed merely for exceeding the
    // sweep count.
    ds.m_num_sweeps = 1000;
    for (int32_t end = 1000; end <= STEPS; end += 1000)
        ds.AddSweepEnd(end);

    std::atomic<bool> done{false};
    std::atomic<bool> readerRunning{false};
    std::thread worker([&] {
        // On a loaded machine the worker could otherwise finish before the reader looked once.
        while (!readerRunning.load(std::memory_order_acquire))
            std::this_thread::yield();
        for (int32_t i = 0; i < STEPS; ++i)
        {
            // The sample must be stored before its window is published. Its value is its position
            // plus one, so the reader can recognise an unwritten or foreign sample without further
            // bookkeeping.
            ring[i] = i + 1;
            const int32_t start = std::max(0, i - WINDOW + 1);
            // For i = 100 the start is 37 with 64 points, so the newest position is 37 + 63 = 100,
            // the sample just written.
            ds.SetBufferStartIndex(start, std::min(WINDOW, i + 1), true, start);
        }
        done.store(true, std::memory_order_release);
    });

    int64_t checks = 0;
    bool consistent = true;
    readerRunning.store(true, std::memory_order_release);
    // The body runs before the flag is tested, so at least one check takes place even if the
    // worker has already finished.
    do
    {
        // Start, count and size are taken as one snapshot; reading them one after another could
        // mix two published windows.
        const COnlineWindow window = ds.GetOnlineWindow();
        const int32_t newest = window.NewestPosition();
        // Windows starting at 0 are skipped. Before the worker publishes anything, the reset state
        // already claims 10 points, and position 9 has not been written yet.
        if (window.m_start > 0 && ring[newest] != newest + 1)
            consistent = false;
        {
            // The access object holds the lock for as long as it lives. The inner block ends it
            // early, so the worker can go on shifting.
            CSweepMarkAccess access = ds.LockSweepsAndMarks();
            int32_t previous = std::numeric_limits<int32_t>::min();
            // Shifting all ends by one amount keeps them strictly rising; a list seen halfway
            // through a shift could break that order.
            for (int32_t end : access.SweepEnds())
            {
                consistent = consistent && end > previous;
                previous = end;
            }
            int64_t sum = 0;
            // The sum has no meaning of its own; it makes this thread read each mark under the
            // lock, so that ThreadSanitizer can notice an unguarded write.
            for (const CMark& mark : *access.Marks())
                sum += mark.GetDisplayIndex();
            (void)sum;
        }
        ds.MoveCursors(1);   // the user-interface thread keeps working meanwhile
        ++checks;
    } while (!done.load(std::memory_order_acquire));
    // The worker must have ended before the fields below are read without a lock and before the
    // ring and marks it uses are destroyed.
    worker.join();
    EXPECT_TRUE(consistent);
    EXPECT_GT(checks, 0);
    // The last step is i = 39999, which gives the start 39999 - 64 + 1 = 39936, or STEPS - WINDOW.
    EXPECT_EQ(ds.m_buffer_start_index, STEPS - WINDOW);
    // Unlike sweep ends, marks are not removed when they leave the display; this one ends at 7000
    // - 39936 = -32936.
    EXPECT_EQ(marks.back().GetDisplayIndex(), 7000 - (STEPS - WINDOW));
    ds.SetMarkList(nullptr);
}
}  // namespace

}  // namespace DisplayStateTestFile
