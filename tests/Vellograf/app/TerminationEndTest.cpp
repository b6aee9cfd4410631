// What a termination request does, asked where the program asks it: from a timer
// of the running event loop, which also fires inside the yields of a long pass.
#include "app/TerminationEnd.h"

#include "Vellograf/frame/ScriptedFrameFixture.h"

#include <gtest/gtest.h>

#include <wx/evtloop.h>
#include <wx/timer.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <optional>
#include <ostream>

void PrintTo(ETerminationEnd end, std::ostream* out)
{
    static const char* const names[] = {"Waits", "FrameCloses", "ProcessEnds"};
    *out << names[static_cast<int>(end)];
}

namespace TerminationEndTestFile
{
class TerminationEndTest : public CScriptedFrameFixture
{
protected:
    // A pass that lets events run as the ECG pass does (wxSafeYield, the windows
    // disabled) while the request's timer comes due; the timer's handler decides
    // and stores as the program's does. Returns what it decided; the frame must
    // still be there for the pass when the yields are over.
    std::optional<ETerminationEnd> RequestDuringAYieldingPass(int open_dialogs, bool started)
    {
        wxGUIEventLoop loop;
        wxEventLoopActivator active(&loop);
        std::optional<ETerminationEnd> decided;
        wxTimer timer;
        timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            decided = TerminationEndNow(open_dialogs, started);
            StoreForTermination(m_frame, *m_doc, *decided);
        });
        timer.StartOnce(20);
        for (int i = 0; i < 2000 && !decided; ++i)
        {
            wxMilliSleep(5);
            wxSafeYield(nullptr, true);
        }
        // The pass goes on yielding after the request was seen.
        for (int i = 0; i < 20; ++i)
            wxSafeYield(nullptr, true);
        return decided;
    }
};

// Inside a pass that yields, closing the frame would destroy it (and the
// analysis window it owns) under the pass: the process ends at once instead,
// after the document has stored what has to be kept, and the frame stays whole
// until then.
TEST_F(TerminationEndTest, InsideAYieldingPassTheProcessEndsAndTheFrameStaysWhole)
{
    wxWeakRef<CMainFrame> frame(m_frame);
    const auto decided = RequestDuringAYieldingPass(0, true);
    ASSERT_TRUE(decided.has_value()) << "the request's timer never fired inside the yields";
    EXPECT_EQ(*decided, ETerminationEnd::ProcessEnds);
    ASSERT_TRUE(frame) << "the frame was destroyed under the pass";
    EXPECT_FALSE(wxTheApp->IsScheduledForDestruction(m_frame));
    EXPECT_TRUE(m_doc->IsShutDown()) << "the document did not store what has to be kept";
}

// The same inside the start, before its main loop runs: a yield there ends the
// process too, rather than waiting for a loop that is not there yet.
TEST_F(TerminationEndTest, InsideAYieldingPassOfTheStartTheProcessEnds)
{
    const auto decided = RequestDuringAYieldingPass(0, false);
    ASSERT_TRUE(decided.has_value());
    EXPECT_EQ(*decided, ETerminationEnd::ProcessEnds);
    EXPECT_TRUE(m_doc->IsShutDown());
}

// Outside any yield: the main loop's own request closes the frame; a modal
// dialog ends the process; during the start, without a question, the request
// waits and nothing is touched.
TEST_F(TerminationEndTest, OutsideAYieldTheAnswerFollowsTheDialogsAndTheStart)
{
    struct SCase
    {
        int open_dialogs;
        bool started;
        ETerminationEnd expected;
        bool shut_down;
        bool frame_closes;
    };
    const SCase cases[] = {
        {0, false, ETerminationEnd::Waits, false, false},
        {1, false, ETerminationEnd::ProcessEnds, true, false},
        {1, true, ETerminationEnd::ProcessEnds, true, false},
        {0, true, ETerminationEnd::FrameCloses, true, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "dialogs " << c.open_dialogs << ", started " << c.started);
        TearDown();
        SetUp();
        wxGUIEventLoop loop;
        wxEventLoopActivator active(&loop);
        const ETerminationEnd end = TerminationEndNow(c.open_dialogs, c.started);
        EXPECT_EQ(end, c.expected);
        StoreForTermination(m_frame, *m_doc, end);
        EXPECT_EQ(m_doc->IsShutDown(), c.shut_down);
        EXPECT_EQ(wxTheApp->IsScheduledForDestruction(m_frame), c.frame_closes);
    }
}
} // namespace TerminationEndTestFile
