// Choosing sweeps without the mouse in the running frame: a document of ten
// sweeps (block b's channel 0 holds 1000 b + i at sample i, 10 s at 100 Hz),
// the sweep grid focused, and the arrow keys, page keys and the wheel moving
// the chosen sweep, with the chart's window moving to the chosen sweep.
#include "frame/MainFrame.h"
#include "mainwin/ProMainWindow.h"

#include "../frame/SweepDocumentFixture.h"
#include "support/KeyboardGrab.h"
#include "data/OnlineBlock.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "mainwin/MainChartPanel.h"
#include "shared/MainWinChView.h"
#include "channels/DisplayChannel.h"

#include <gtest/gtest.h>
#include <wx/grid.h>

#include <functional>
#include <wx/scrolbar.h>
#include <wx/utils.h>

namespace SweepSelectionKeysTestFile
{

namespace
{
// The step table below writes the last sweep's index as a plain 9, so changing this count means
// changing those rows too.
constexpr int SWEEP_KEYS_COUNT = 10;

// The helpers and m_window are public because the step table's lambdas reach them through a
// SweepSelectionKeysTest reference. TEST_F bodies belong to a derived class, and C++ refuses
// protected access through a base-class reference.
class SweepSelectionKeysTest : public CSweepDocumentFixture
{
public:
    void SetUp() override
    {
        CSweepDocumentFixture::SetUp();
        AddCountingSweeps(SWEEP_KEYS_COUNT);
        m_frame->Show();
        m_frame->Raise();
        m_window = m_frame->GetProMainWindow();
        // A fatal failure here ends SetUp, and googletest then skips the test body, so the tests
        // use m_window without checking it again.
        ASSERT_NE(m_window, nullptr);
        ChartChannelZero();
        m_window->UpdateSweepGrid();
    }

public:
    wxGrid* Grid() const { return m_window->GetSweepGrid(); }

    // Where the chart's window onto the recording starts after the window
    // redrew: each sweep lasts 10 s, so sweep a starts at 10 a s.
    double ShownStart()
    {
        m_window->DrawGraph(false);
        return m_doc->GetDisplayStartTime();
    }

    // Chooses a sweep by a made-up click on its column label: sweeps are the grid's columns, and
    // row -1 marks a column label. The scroll bar goes back to 0 first, so the position an earlier
    // step left does not carry over. ProcessWindowEvent runs the handlers before it returns, so
    // callers can check the selection at once.
    void Select(int sweep)
    {
        m_window->GetSweepScrollBar()->SetThumbPosition(0);
        wxGridEvent click(Grid()->GetId(), wxEVT_GRID_LABEL_LEFT_CLICK, Grid(), -1, sweep);
        Grid()->ProcessWindowEvent(click);
    }

    // Hands the key event straight to the grid, so the result does not depend on the desktop
    // delivering it. The last test covers keys that come through the system.
    void Key(int code, bool shift = false)
    {
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = code;
        key.m_shiftDown = shift;
        key.SetEventObject(Grid()->GetGridWindow());
        Grid()->GetGridWindow()->SetFocus();
        Grid()->ProcessWindowEvent(key);
    }

    // Calls the frame's handler directly. A rotation equal to the delta of 120 is one notch;
    // negative turns the wheel down, towards later sweeps or times.
    void Wheel(int rotation)
    {
        wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
        wheel.m_wheelRotation = rotation;
        wheel.m_wheelDelta = 120;
        m_frame->OnMouseWheel(wheel);
    }

    CProMainWindow* m_window = nullptr;
};
} // namespace

TEST_F(SweepSelectionKeysTest, KeysAndWheelMoveTheChosenSweepAndTheChartFollows)
{
    // One row: choose sweep `start`, run `act`, then expect sweep `expected`. Each row makes its
    // own choice first, so no row relies on where the one before ended.
    struct Step
    {
        const char* what;
        int start;
        std::function<void(SweepSelectionKeysTest&)> act;
        int expected;
    };
    const Step steps[] = {
        {"Left", 5, [](SweepSelectionKeysTest& t) { t.Key(WXK_LEFT); }, 4},
        {"Right", 5, [](SweepSelectionKeysTest& t) { t.Key(WXK_RIGHT); }, 6},
        {"Shift Right still one sweep", 5, [](SweepSelectionKeysTest& t) { t.Key(WXK_RIGHT, true); }, 6},
        {"Left at the first", 0, [](SweepSelectionKeysTest& t) { t.Key(WXK_LEFT); }, 0},
        {"Right at the last", 9, [](SweepSelectionKeysTest& t) { t.Key(WXK_RIGHT); }, 9},
        {"Home", 5, [](SweepSelectionKeysTest& t) { t.Key(WXK_HOME); }, 0},
        {"End", 2, [](SweepSelectionKeysTest& t) { t.Key(WXK_END); }, 9},
        {"wheel down", 3, [](SweepSelectionKeysTest& t) { t.Wheel(-120); }, 4},
        {"wheel up", 3, [](SweepSelectionKeysTest& t) { t.Wheel(120); }, 2},
        {"wheel up at the first", 0, [](SweepSelectionKeysTest& t) { t.Wheel(120); }, 0},
        {"frame's arrow road", 7,
         [](SweepSelectionKeysTest& t) { t.m_window->OnArrowKey(-11, t.Grid()->GetGridWindow()); }, 6},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        Select(step.start);
        // Without the right starting sweep the outcome means nothing, so a failure here ends the
        // whole test, not just this row.
        ASSERT_EQ(m_window->GetSelectedSweep(), step.start);
        EXPECT_DOUBLE_EQ(ShownStart(), 10.0 * step.start);
        // Key sets the focus itself, but the wheel and OnArrowKey rows do not, so it is set here
        // for all of them.
        Grid()->GetGridWindow()->SetFocus();
        step.act(*this);
        EXPECT_EQ(m_window->GetSelectedSweep(), step.expected);
        EXPECT_EQ(m_doc->GetSweepIndex(), step.expected);
        EXPECT_DOUBLE_EQ(ShownStart(), 10.0 * step.expected);
        // The chosen label is in view: not a hidden column, inside the grid.
        int right = 0;
        // Hidden columns have width 0, so the sum is the right edge of the chosen label counted
        // from the first column. A hidden chosen column could still pass the width check, hence
        // the separate test that its width is above 0.
        for (int i = 0; i <= step.expected; ++i)
            right += Grid()->GetColSize(i);
        EXPECT_GT(Grid()->GetColSize(step.expected), 0);
        EXPECT_LE(right, Grid()->GetSize().GetWidth());
    }
}

TEST_F(SweepSelectionKeysTest, PageKeysMoveByTheSweepsShownAtOnce)
{
    Select(0);
    const int page = m_window->GetSweepScrollBar()->GetPageSize();
    // A page of 0 would make the expected sweep 0, and the test would pass without any movement.
    ASSERT_GE(page, 1);
    // Page Down stops at the last sweep: a page of 4 leads from 0 to 4, a page of 10 to 9. Page Up
    // from either place ends at 0.
    const int expected = std::min(SWEEP_KEYS_COUNT - 1, page);
    Key(WXK_PAGEDOWN);
    EXPECT_EQ(m_window->GetSelectedSweep(), expected);
    EXPECT_DOUBLE_EQ(ShownStart(), 10.0 * expected);
    Key(WXK_PAGEUP);
    EXPECT_EQ(m_window->GetSelectedSweep(), 0);
    EXPECT_DOUBLE_EQ(ShownStart(), 0.0);
}

TEST_F(SweepSelectionKeysTest, ArrowsAwayFromTheGridMoveTheCursorsAndTheWheelScrollsInChartMode)
{
    Select(4);
    // Another window has the focus: the sweep stays.
    m_window->OnArrowKey(1, m_window->GetChartPanel());
    EXPECT_EQ(m_window->GetSelectedSweep(), 4);

    CAcquisitionSettings settings = Module().GetAcquisitionSettings();
    settings.m_acquisition_mode = 0;
    m_doc->SetAcquisitionSettings(settings, false, true);
    m_window->UpdateSweepGrid();
    EXPECT_FALSE(Grid()->IsShown());
    EXPECT_EQ(m_window->GetSelectedSweep(), -1);
    m_doc->SetDisplayTime(10.0);
    m_doc->SetDisplayStartTime(20.0);
    // Read back rather than taken as 20, so the checks below measure only what the wheel moved.
    const double before = m_doc->GetDisplayStartTime();
    m_window->GetChartPanel()->SetFocus();
    Wheel(-120);   // down: a tenth of the width later
    EXPECT_NEAR(m_doc->GetDisplayStartTime(), before + 1.0, 1e-9);
    Wheel(120);
    // Two notches up, because the first only undoes the notch down: +1 s, 0, then -1 s from the
    // start.
    Wheel(120);
    EXPECT_NEAR(m_doc->GetDisplayStartTime(), before - 1.0, 1e-9);
}

TEST_F(SweepSelectionKeysTest, GridHidesTheFirstSweepsWhenTheLabelsDoNotFit)
{
    // Long titles: the ten labels are wider together than the grid.
    int b = 0;
    for (COnlineBlock& block : Module().GetBlockList())
        block.GetAcquisitionSettings().SetTitle(wxString::Format("Sweep of the day %d", ++b));
    struct Case
    {
        const char* name;
        int selected;   // -1: none
    };
    // The order matters: the first case records the full column widths and their sum, which the
    // second one needs.
    const Case cases[] = {{"sweep 2 chosen", 2}, {"no sweep chosen", -1}};
    std::vector<int> widths;
    int labels = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_window->GetSweepScrollBar()->SetScrollbar(0, SWEEP_KEYS_COUNT, SWEEP_KEYS_COUNT, SWEEP_KEYS_COUNT);
        if (c.selected >= 0)
            Select(c.selected);
        else
            Select(SWEEP_KEYS_COUNT - 1);   // the last one counts as none
        m_window->UpdateSweepGrid();
        const int d = Grid()->GetSize().GetWidth();
        int first = 0;
        int thumb = 0;
        if (c.selected >= 0)
        {
            // Nothing hidden from the scroll bar's position 0: every column's own width.
            for (int i = 0; i < SWEEP_KEYS_COUNT; ++i)
            {
                widths.push_back(Grid()->GetColSize(i));
                labels += widths.back();
            }
            ASSERT_LT(d, labels) << "the window is too wide for this case";
            // Integer division cuts at each step: with d = 500 and labels = 1200, 5000 / 1200
            // gives 4, and 4 * 2 / 3 gives 2.
            thumb = ((SWEEP_KEYS_COUNT * d / labels) * 2) / 3;
            EXPECT_EQ(m_window->GetSelectedSweep(), c.selected);
        }
        else
        {
            // The first column whose right edge passes labels - d, and one more.
            int right = 0;
            // With ten labels of 120 and d = 500, labels - d is 700: five columns reach 600, the
            // sixth would reach 720, so the loop stops at 5. One more makes 6, leaving 4 columns,
            // 480 wide, in view.
            while (right + widths[static_cast<size_t>(first)] <= labels - d)
                right += widths[static_cast<size_t>(first++)];
            ++first;
            thumb = SWEEP_KEYS_COUNT - first;
            EXPECT_EQ(m_window->GetSelectedSweep(), SWEEP_KEYS_COUNT - 1);
        }
        EXPECT_EQ(m_window->GetFirstVisibleSweep(), first);
        EXPECT_EQ(m_window->GetSweepScrollBar()->GetThumbSize(), thumb);
        EXPECT_EQ(m_window->GetSweepScrollBar()->GetRange(), SWEEP_KEYS_COUNT);
        for (int i = 0; i < SWEEP_KEYS_COUNT; ++i)
            EXPECT_EQ(Grid()->GetColSize(i), i < first ? 0 : widths[static_cast<size_t>(i)]) << i;
    }
}

TEST_F(SweepSelectionKeysTest, RealKeyPressesInTheGridChooseSweeps)
{
    Select(3);
    CScopedKeyboardGrab grab(*m_frame);
    ASSERT_TRUE(grab.IsHeld()) << "the keyboard could not be grabbed";
    Grid()->GetGridWindow()->SetFocus();
    // Lets pending focus events be handled before the first key is sent.
    for (int i = 0; i < 20; ++i)
        wxTheApp->Yield();
    struct Press
    {
        int key;
        int expected;
    };
    // End comes before Home so that each press has to move the sweep: 3 to 9, then 9 to 0.
    const Press presses[] = {{WXK_END, SWEEP_KEYS_COUNT - 1}, {WXK_HOME, 0}};
    for (const Press& press : presses)
    {
        SCOPED_TRACE(press.key);
        ASSERT_TRUE(grab.Send([&](wxUIActionSimulator& keys) { return keys.Char(press.key); }));
        // The key arrives through the event loop, so the test keeps yielding until the sweep
        // changes. It gives up after 6000 waits of 10 ms, about a minute, and the check below then
        // fails.
        for (int i = 0; i < 6000 && m_window->GetSelectedSweep() != press.expected; ++i)
        {
            wxMilliSleep(10);
            wxTheApp->Yield();
        }
        EXPECT_EQ(m_window->GetSelectedSweep(), press.expected);
        EXPECT_DOUBLE_EQ(ShownStart(), 10.0 * press.expected);
    }
}

}  // namespace SweepSelectionKeysTestFile
