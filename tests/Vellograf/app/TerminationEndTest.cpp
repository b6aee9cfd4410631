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

// A handler of the main loop that runs a loop of its own (a context menu does,
// and so does a dialog) sees the request from inside that loop: closing the
// frame there would destroy it under the handler (a context menu's loop then
// never ends). The process ends instead, and the frame stays whole.
TEST_F(TerminationEndTest, InsideALoopThatAHandlerRunsTheProcessEndsAndTheFrameStaysWhole)
{
    wxWeakRef<CMainFrame> frame(m_frame);
    std::optional<ETerminationEnd> decided;
    bool frame_whole_in_handler = false;
    wxGUIEventLoop main_loop;
    wxGUIEventLoop* inner_loop = nullptr;
    wxTimer request;
    request.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        decided = TerminationEndNow(0, true);
        // Closing the frame here is the fault itself: only the sound answer is carried out.
        if (*decided == ETerminationEnd::ProcessEnds)
            StoreForTermination(m_frame, *m_doc, *decided);
        inner_loop->Exit();
    });
    // Nothing may wait for ever if the request never comes.
    wxTimer watchdog;
    watchdog.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (inner_loop && inner_loop->IsRunning())
            inner_loop->Exit();
        main_loop.Exit();
    });
    watchdog.StartOnce(60000);
    wxTheApp->CallAfter([&] {
        wxGUIEventLoop inner;
        inner_loop = &inner;
        request.StartOnce(20);
        inner.Run();
        inner_loop = nullptr;
        frame_whole_in_handler = frame && !wxTheApp->IsScheduledForDestruction(frame.get());
        main_loop.Exit();
    });
    main_loop.Run();
    ASSERT_TRUE(decided.has_value()) << "the request's timer never fired inside the handler's loop";
    EXPECT_EQ(*decided, ETerminationEnd::ProcessEnds);
    EXPECT_TRUE(frame_whole_in_handler);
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
