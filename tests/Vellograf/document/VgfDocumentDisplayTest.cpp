// The document's display span: width and start clamped to the recording,
// double, half, undo, zoom, presets, scrolling by tenths and by the scroll
// bar, the display-time label and the reset values.
#include "RecordedDocumentFixture.h"

#include "channels/DisplayState.h"
#include "foundation/ResultCodes.h"

#include <wx/event.h>
#include <wx/menu.h>

#include <memory>

namespace VgfDocumentDisplayTestFile
{

namespace
{

// Expectations are built on m_total, the length the module reports, because a recording runs
// slightly past the seconds asked for. Tests that skip Record() work on a document without a
// recording, where no end bounds the span.
class VgfDocumentDisplayTest : public CRecordedDocumentFixture
{
protected:
    // A finished recording of the given seconds at 1000 samples/s on three channels.
    void Record(int seconds)
    {
        // A failing ASSERT leaves just the helper it stands in, so each nested helper call is
        // wrapped to stop this one as well.
        ASSERT_NO_FATAL_FAILURE(PlugRecorder());
        ASSERT_NO_FATAL_FAILURE(StartRecording());
        // The clock counts microseconds: one second is 1,000,000 and yields 1000 points. The
        // widening comes before the multiplications, so the product is formed in 64 bits.
        m_usb->Recorders().front()->AdvanceClock(static_cast<int64_t>(seconds) * 1000 * 1000);
        // Stopping before the points have arrived would leave the recording shorter than the tests
        // assume.
        ASSERT_TRUE(recording_oracle::WaitFor(
            [&] { return Module().GetRecordedPointCount() >= static_cast<int32_t>(seconds) * 1000; }));
        ASSERT_EQ(m_doc->Stop(), 0);
        ASSERT_FALSE(Module().IsAcquiring());
        m_total = Module().GetTotalTime();
        // The total may exceed the request by less than half a second, so tests at the right edge
        // compare with m_total and not with the round number.
        ASSERT_GE(m_total, seconds);
        ASSERT_LT(m_total, seconds + 0.5);
        // The speed comes back from the first span applied.
        m_doc->SetDisplayStartTime(0.0);
        ASSERT_EQ(m_doc->SetDisplayTime(0.2), 0);
        ASSERT_FLOAT_EQ(m_doc->GetDisplaySpeed(), 1000.0f);
    }

    // Sets the start before the width, because the checks read the span after SetDisplayTime() has
    // fitted both to the recording. For a total of 1.0 s, a start of 0.95 with width 0.2 ends up
    // at 0.8.
    void Span(double start, double width)
    {
        m_doc->SetDisplayStartTime(start);
        ASSERT_EQ(m_doc->SetDisplayTime(width), 0);
    }

    double m_total = 0.0;
};

TEST_F(VgfDocumentDisplayTest, SpanIsClampedToTheRecording)
{
    ASSERT_NO_FATAL_FAILURE(Record(1));
    const struct
    {
        // A negative wantStart or wantWidth is a marker, not a time: it stands for a value that
        // depends on m_total, which is not known until the recording is made.
        double start, width, wantStart, wantWidth;
    } cases[] = {
        {0.3, 0.2, 0.3, 0.2},
        {-5.0, 0.2, 0.0, 0.2},          // never before the recording
        {0.95, 0.2, -1.0, 0.2},         // the end stays inside: start = total - width
        {0.5, 50.0, 0.0, -1.0},         // wider than the recording: all of it
        {0.1, 0.001, 0.1, 0.01},        // at least ten samples
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.start << " " << c.width);
        ASSERT_NO_FATAL_FAILURE(Span(c.start, c.width));
        // The width is resolved first because the expected start is derived from it. For the 50 s
        // row it becomes m_total, and the start is then the 0.0 given in the table.
        const double wantWidth = c.wantWidth < 0 ? m_total : c.wantWidth;
        const double wantStart = c.wantStart < 0 ? m_total - wantWidth : c.wantStart;
        EXPECT_NEAR(m_doc->GetDisplayTime(), wantWidth, 1e-9);
        EXPECT_NEAR(m_doc->GetDisplayStartTime(), wantStart, 1e-9);
    }
}

TEST_F(VgfDocumentDisplayTest, DoubleHalfUndoAndZoom)
{
    ASSERT_NO_FATAL_FAILURE(Record(1));
    ASSERT_NO_FATAL_FAILURE(Span(0.4, 0.2));
    // The centre is 0.4 + 0.1 = 0.5, so twice the width, 0.4, starts at 0.5 - 0.2 = 0.3.
    m_doc->OnDisplayDouble();
    EXPECT_NEAR(m_doc->GetDisplayStartTime(), 0.3, 1e-9) << "the centre stays";
    EXPECT_NEAR(m_doc->GetDisplayTime(), 0.4, 1e-9);
    m_doc->OnDisplayUndo();
    EXPECT_NEAR(m_doc->GetDisplayStartTime(), 0.4, 1e-9);
    EXPECT_NEAR(m_doc->GetDisplayTime(), 0.2, 1e-9);

    // Here the centre is 0.15, and a width of 0.4 around it would start at -0.05. The start is cut
    // to 0 while the width stays 0.4.
    ASSERT_NO_FATAL_FAILURE(Span(0.05, 0.2));
    m_doc->OnDisplayDouble();
    EXPECT_EQ(m_doc->GetDisplayStartTime(), 0.0) << "not before the start";
    EXPECT_NEAR(m_doc->GetDisplayTime(), 0.4, 1e-9);
    // From 0.4 the widths would be 0.8, 1.6 and 3.2 s; the second step already meets the total and
    // the third must change nothing.
    m_doc->OnDisplayDouble();
    m_doc->OnDisplayDouble();
    m_doc->OnDisplayDouble();
    EXPECT_NEAR(m_doc->GetDisplayTime(), m_total, 1e-9) << "never wider than the recording";

    ASSERT_NO_FATAL_FAILURE(Span(0.3, 0.6));
    // Unlike doubling, halving keeps the start and not the centre. The cursors move to the thirds
    // of the new span: 0.3 s is 300 samples, hence 100 and 200. After the undo, 600 samples put
    // the first cursor at 200.
    m_doc->OnDisplayHalf();
    EXPECT_NEAR(m_doc->GetDisplayStartTime(), 0.3, 1e-9);
    EXPECT_NEAR(m_doc->GetDisplayTime(), 0.3, 1e-9);
    EXPECT_EQ(DisplayState().m_cursor1, 100);
    EXPECT_EQ(DisplayState().m_cursor2, 200);
    m_doc->OnDisplayUndo();
    EXPECT_NEAR(m_doc->GetDisplayTime(), 0.6, 1e-9);
    EXPECT_EQ(DisplayState().m_cursor1, 200);
    // Undo restores the saved pair without exchanging it for the current span, so repeating it
    // does not bring the halved span back.
    m_doc->OnDisplayUndo();
    EXPECT_NEAR(m_doc->GetDisplayTime(), 0.6, 1e-9) << "a second undo gives the same span";
    EXPECT_NEAR(m_doc->GetDisplayStartTime(), 0.3, 1e-9);

    ASSERT_NO_FATAL_FAILURE(Span(0.2, 0.5));
    // The cursors are set in reverse order on purpose: zoom has to take the smaller as the start.
    // They count samples from the left edge, so 100 gives 0.2 + 0.1 = 0.3 and the distance of 200
    // gives a width of 0.2.
    DisplayState().m_cursor1 = 300;
    DisplayState().m_cursor2 = 100;
    m_doc->OnDisplayZoom();
    EXPECT_NEAR(m_doc->GetDisplayStartTime(), 0.3, 1e-9);
    EXPECT_NEAR(m_doc->GetDisplayTime(), 0.2, 1e-9);
    EXPECT_NEAR(m_doc->GetUndoStartTime(), 0.2, 1e-9);
    DisplayState().m_cursor1 = DisplayState().m_cursor2 = 50;
    m_doc->OnDisplayZoom();
    EXPECT_NEAR(m_doc->GetDisplayTime(), 0.2, 1e-9) << "cursors on one sample enclose nothing";
}

TEST_F(VgfDocumentDisplayTest, ScrollingStaysInsideTheRecording)
{
    ASSERT_NO_FATAL_FAILURE(Record(1));
    ASSERT_NO_FATAL_FAILURE(Span(0.5, 0.2));
    // One unit is a tenth of the width, 0.02 s here, so -3 moves the start from 0.5 to 0.44.
    EXPECT_EQ(m_doc->ScrollDisplay(-3), 0);
    EXPECT_NEAR(m_doc->GetDisplayStartTime(), 0.44, 1e-9);
    m_doc->ScrollDisplay(-100);
    EXPECT_EQ(m_doc->GetDisplayStartTime(), 0.0);
    m_doc->ScrollDisplay(1000);
    EXPECT_NEAR(m_doc->GetDisplayStartTime(), m_total - 0.2, 1e-9);

    // One scroll step per displayed sample (fewer than 10,000 of them).
    const CVgfDocument::ScrollBarSettings bar = m_doc->GetScrollBarSettings();
    // Positions are samples while the recording has fewer than 10,000: the width of 0.2 s makes a
    // thumb and a page of 200, and position 500 means 0.5 s.
    EXPECT_EQ(bar.range, static_cast<int>(m_total * 1000));
    EXPECT_EQ(m_doc->GetScrollRange(), bar.range);
    EXPECT_EQ(bar.thumb, 200);
    EXPECT_EQ(bar.page, 200);
    m_doc->ScrollTo(wxEVT_SCROLL_THUMBTRACK, 500);
    EXPECT_NEAR(m_doc->GetDisplayStartTime(), 0.5, 1e-9);
    EXPECT_EQ(m_doc->GetScrollPosition(), 500);
    EXPECT_EQ(m_doc->GetScrollBarSettings().position, 500);
    // A line step ignores the position passed with it and moves by a fifth of the width: 0.5 +
    // 0.04 = 0.54.
    m_doc->ScrollTo(wxEVT_SCROLL_LINEDOWN, 0);
    EXPECT_NEAR(m_doc->GetDisplayStartTime(), 0.54, 1e-9);
    m_doc->ScrollTo(wxEVT_SCROLL_THUMBTRACK, 999999);
    EXPECT_NEAR(m_doc->GetDisplayStartTime(), m_total - 0.2, 1e-9);
    m_doc->ScrollTo(wxEVT_SCROLL_THUMBTRACK, -40);
    EXPECT_EQ(m_doc->GetDisplayStartTime(), 0.0);
}

TEST_F(VgfDocumentDisplayTest, LongRecordingScrollsInTenThousandSteps)
{
    // Twelve seconds give at least 12,000 samples, beyond the limit of 10,000 steps, so a step is
    // now a fraction of the total. With a total of exactly 12 s, start 3.0 is position 2500 and
    // width 1.2 is a thumb of 1000.
    ASSERT_NO_FATAL_FAILURE(Record(12));
    ASSERT_NO_FATAL_FAILURE(Span(3.0, 1.2));
    const CVgfDocument::ScrollBarSettings bar = m_doc->GetScrollBarSettings();
    EXPECT_EQ(bar.range, 10000);
    EXPECT_EQ(bar.position, static_cast<int>(10000 / m_total * 3.0));
    EXPECT_EQ(bar.thumb, static_cast<int>(10000 / m_total * 1.2));
    m_doc->ScrollTo(wxEVT_SCROLL_THUMBRELEASE, 5000);
    EXPECT_NEAR(m_doc->GetDisplayStartTime(), m_total / 2, 1e-9);
}

TEST_F(VgfDocumentDisplayTest, LineUpNeverGoesBeforeTheStart)
{
    // No recording: only the start of the axis bounds the span.
    m_doc->SetDisplayStartTime(1.0);
    // The later numbers rest on this default width: a line step is a fifth of 10 s, so 1.0 - 2.0
    // is cut to 0 and 5.0 - 2.0 gives 3.0.
    ASSERT_EQ(m_doc->GetDisplayTime(), 10.0);
    m_doc->ScrollTo(wxEVT_SCROLL_LINEUP, 0);
    EXPECT_EQ(m_doc->GetDisplayStartTime(), 0.0);
    m_doc->SetDisplayStartTime(5.0);
    m_doc->ScrollTo(wxEVT_SCROLL_LINEUP, 0);
    EXPECT_NEAR(m_doc->GetDisplayStartTime(), 3.0, 1e-12);
}

TEST_F(VgfDocumentDisplayTest, PresetsKeepTheCentreAndFillTheMenu)
{
    ASSERT_NO_FATAL_FAILURE(Record(1));
    Module().GetSavedDisplayTimes() = {0.5, 10.0};
    ASSERT_NO_FATAL_FAILURE(Span(0.3, 0.2));
    // The centre 0.4 is kept: 0.4 - 0.25 = 0.15.
    m_doc->SetPresetDisplayTime(0);
    EXPECT_NEAR(m_doc->GetDisplayStartTime(), 0.15, 1e-9);
    EXPECT_NEAR(m_doc->GetDisplayTime(), 0.5, 1e-9);
    // An index outside the list leaves the span alone but still overwrites the undo pair with the
    // current one.
    m_doc->SetPresetDisplayTime(5);
    EXPECT_NEAR(m_doc->GetUndoStartTime(), 0.15, 1e-9) << "the undo pair is saved anyway";
    EXPECT_NEAR(m_doc->GetUndoDisplayTime(), 0.5, 1e-9);
    EXPECT_NEAR(m_doc->GetDisplayTime(), 0.5, 1e-9);
    m_doc->SetPresetDisplayTime(-1);
    EXPECT_NEAR(m_doc->GetDisplayStartTime(), 0.15, 1e-9);

    // The caller owns the returned menu, so it is held in a unique_ptr. Its four items are two
    // presets, a separator and the manage entry; a preset's id is PRESET_MENU_FIRST plus its
    // index.
    std::unique_ptr<wxMenu> menu(m_doc->GetDisplayTimeMenu());
    ASSERT_EQ(menu->GetMenuItemCount(), 4u);
    EXPECT_EQ(menu->FindItem(CVgfDocument::PRESET_MENU_FIRST + 1)->GetItemLabelText(), wxT("10.000000"));
    EXPECT_NE(menu->FindItem(CVgfDocument::PRESET_MENU_MANAGE), nullptr);

    Module().GetSavedDisplayTimes().assign(12, 1.0);
    menu.reset(m_doc->GetDisplayTimeMenu());
    EXPECT_EQ(menu->GetMenuItemCount(), 12u) << "ten presets, the separator and Manage...";
    EXPECT_EQ(menu->FindItem(CVgfDocument::PRESET_MENU_FIRST + 10), nullptr);
    Module().GetSavedDisplayTimes().clear();
    menu.reset(m_doc->GetDisplayTimeMenu());
    EXPECT_EQ(menu->GetMenuItemCount(), 2u);

    // The editor's list is taken only when it is confirmed.
    m_doc->SetPresetEditor([](std::vector<double>& times) {
        times.push_back(3.0);
        return false;
    });
    // Declining also returns 0, so the result does not tell whether the list was taken; the list
    // itself has to be checked.
    EXPECT_EQ(m_doc->EditPresetDisplayTimes(), 0);
    EXPECT_TRUE(m_doc->GetPresetDisplayTimes().empty());
    m_doc->SetPresetEditor([](std::vector<double>& times) {
        times.push_back(3.0);
        return true;
    });
    EXPECT_EQ(m_doc->EditPresetDisplayTimes(), 0);
    EXPECT_EQ(m_doc->GetPresetDisplayTimes(), std::vector<double>{3.0});
}

TEST_F(VgfDocumentDisplayTest, DisplayTimeText)
{
    // Without a recording these long widths are not cut. The limits belong to the smaller unit: 60
    // s still reads as seconds and 3600 s as 60 minutes. 3700 s is 1 hour, 1 minute and 40
    // seconds, with no zero padding.
    const struct
    {
        double width;
        const char* text;
    } cases[] = {
        {0.25, "250.00 ms"}, {10.0, "10.000 sec"}, {90.0, "1:30.000 "}, {60.0, "60.000 sec"},
        {3700.0, "1:1:40.000 "}, {3600.0, "60:0.000 "},
    };
    for (const auto& c : cases)
    {
        m_doc->SetDisplayTime(c.width);
        EXPECT_EQ(m_doc->GetDisplayTimeText(), wxString(c.text)) << c.width;
    }
    // Relies on the last row of the table, 3600 s, still being the applied width.
    EXPECT_EQ(m_doc->GetDisplayTimeLabel(), wxT("Display Time: 60:0.000 "));
}

TEST_F(VgfDocumentDisplayTest, PauseWithoutRecordingAndReset)
{
    m_doc->SetDisplayStartTime(2.0);
    m_doc->SetDisplayTime(3.0);
    EXPECT_EQ(m_doc->OnPauseDisplay(), vgf::WARN_NO_RECORDING);
    EXPECT_EQ(m_doc->OnResumeDisplay(), vgf::WARN_NO_RECORDING);
    EXPECT_EQ(m_doc->GetDisplayStartTime(), 2.0);
    EXPECT_EQ(m_doc->GetDisplayTime(), 3.0);

    m_doc->GetViews();
    // Halving puts 3.0 into the undo pair, so the check for 10.0 after Reset() proves that the
    // pair is reset too.
    m_doc->OnDisplayHalf();
    m_doc->Reset();
    EXPECT_EQ(m_doc->GetDisplayStartTime(), 0.0);
    EXPECT_EQ(m_doc->GetDisplayTime(), 10.0);
    EXPECT_EQ(m_doc->GetUndoDisplayTime(), 10.0);
    EXPECT_EQ(m_doc->GetDisplaySpeed(), 200.0f);
    EXPECT_EQ(m_doc->GetSweepIndex(), -1);
    EXPECT_EQ(m_doc->GetSweepDisplayTime(), -1.0);
    EXPECT_TRUE(m_doc->GetViewNames().empty());
    EXPECT_EQ(m_doc->GetCurrentViewIndex(), 0);
}

TEST_F(VgfDocumentDisplayTest, MovingToABlockKeepsThePositionInsideIt)
{
    ASSERT_NO_FATAL_FAILURE(Record(1));
    ASSERT_NO_FATAL_FAILURE(Span(0.3, 0.2));
    m_doc->SetCurrentBlock(0, true);
    EXPECT_EQ(m_doc->GetSweepIndex(), 0);
    EXPECT_EQ(m_doc->GetBlockStartTime(), 0.0);
    EXPECT_NEAR(m_doc->GetSweepDisplayTime(), m_total, 1e-9);
    EXPECT_NEAR(m_doc->GetDisplayTime(), m_total, 1e-9) << "Ctrl shows the whole block";
    EXPECT_NEAR(m_doc->GetUndoDisplayTime(), 0.2, 1e-9);
    // Narrowing the span again lets the next call show that a false second argument keeps the
    // width, and lets RestoreBlockDisplay() show that it brings back the block's full span.
    m_doc->SetDisplayTime(0.2);
    m_doc->SetCurrentBlock(5, false);
    EXPECT_EQ(m_doc->GetSweepIndex(), 0) << "an index beyond the blocks means the last block";
    EXPECT_NEAR(m_doc->GetDisplayTime(), 0.2, 1e-9);
    EXPECT_EQ(m_doc->RestoreBlockDisplay(), 0);
    EXPECT_NEAR(m_doc->GetDisplayTime(), m_total, 1e-9);
    EXPECT_FALSE(m_doc->IsScopeAcquisition());
}

// While recording the width reaches the live window: the display length follows
// it, limited to the online buffer, and the window still ends at the newest sample.
TEST_F(VgfDocumentDisplayTest, WidthWhileRecordingResizesTheLiveWindow)
{
    ASSERT_NO_FATAL_FAILURE(PlugRecorder());
    // At 1000 samples/s, 20,000 samples are 20 s, which is where the 60 s row must stop.
    Module().GetDisplaySettings().m_max_online_display_length = 20000;
    ASSERT_NO_FATAL_FAILURE(StartRecording());
    ASSERT_NO_FATAL_FAILURE(RecordOneSecond());
    // Positions count from zero, so the newest is the point count minus one. Reading it before the
    // live window has caught up would make the later comparisons fail.
    ASSERT_TRUE(recording_oracle::WaitFor(
        [&] { return DisplayState().GetOnlineWindow().NewestPosition() == Module().GetRecordedPointCount() - 1; }));
    const int32_t newest = DisplayState().GetOnlineWindow().NewestPosition();

    // The row order matters: -1.0 keeps the current width, so its expected 2.0 s comes from the
    // row above it.
    const struct
    {
        double asked, applied;
        int points;
    } cases[] = {
        {60.0, 20.0, 20000}, // no wider than the online buffer
        {2.0, 2.0, 2000},
        {-1.0, 2.0, 2000},   // re-applies the width, as every redraw does
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.asked);
        ASSERT_EQ(m_doc->SetDisplayTime(c.asked), 0);
        EXPECT_NEAR(m_doc->GetDisplayTime(), c.applied, 1e-9);
        EXPECT_FLOAT_EQ(m_doc->GetDisplaySpeed(), 1000.0f);
        EXPECT_EQ(static_cast<int>(Module().GetDisplayPoints()), c.points);
        EXPECT_EQ(DisplayState().m_num_data_points, c.points);
        const COnlineWindow window = DisplayState().GetOnlineWindow();
        EXPECT_EQ(window.m_count, c.points);
        EXPECT_EQ(window.NewestPosition(), newest);
    }
    // Halving while recording takes effect with the next redraw's re-apply.
    m_doc->OnDisplayHalf();
    // The halved width is 1.0 s, which gives 1000 points once it is re-applied.
    ASSERT_EQ(m_doc->SetDisplayTime(-1.0), 0);
    EXPECT_EQ(DisplayState().m_num_data_points, 1000);
    ASSERT_EQ(m_doc->Stop(), 0);
}

} // namespace

}  // namespace VgfDocumentDisplayTestFile
