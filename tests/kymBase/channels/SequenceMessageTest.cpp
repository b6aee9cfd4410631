/*
 * Exercises CSequenceMessage, which hands requests from a posting thread to a worker through two
 * separate slots, one for a mark and one for a command. A post fills its slot and returns 0; the
 * taker copies the request out with a Peek call and then frees the slot with the matching Release
 * call. A post that finds its slot still full waits for that release or gives up with an error,
 * leaving the earlier request in place. The last test runs this with a real second thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "channels/SequenceMessage.h"
#include "foundation/ResultCodes.h"

namespace SequenceMessageTestFile
{

TEST(SequenceMessage, DefaultAndResetRequestNothing)
{
    CSequenceMessage m;
    CSequenceMessage::Mark mark;
    CSequenceMessage::Command command;
    EXPECT_FALSE(m.IsMarkPending());
    EXPECT_FALSE(m.IsCommandPending());
    EXPECT_FALSE(m.PeekMark(mark));
    EXPECT_FALSE(m.PeekCommand(command));

    // Kept bits: 0 after construction, -1 after a reset.
    CSequenceMessage::Command c;
    c.outputValue = 5;
    c.keptBits = ~3;
    c.parameters[31] = 9;
    ASSERT_EQ(m.PostCommand(c, 0, 0), 0);
    ASSERT_EQ(m.PostMark(wxT("m"), 4, 7, 1, 0, 0), 0);
    // A copy carries the pending requests along, not just the plain fields.
    CSequenceMessage copy(m);
    ASSERT_TRUE(copy.PeekCommand(command));
    EXPECT_EQ(command.outputValue, 5);
    EXPECT_EQ(command.keptBits, ~3);
    EXPECT_EQ(command.parameters[31], 9);
    ASSERT_TRUE(copy.PeekMark(mark));
    EXPECT_EQ(mark.channel, 4);

    m.Reset();
    EXPECT_FALSE(m.IsMarkPending());
    EXPECT_FALSE(m.IsCommandPending());
    EXPECT_EQ(m.GetKeptBits(), -1);
    EXPECT_EQ(CSequenceMessage().GetKeptBits(), 0);
}

TEST(SequenceMessage, APendingRequestIsNeverOverwritten)
{
    struct Case
    {
        const char* what;
        int32_t channel;
        int expected;
    };
    // The slot is already full in both rows, yet channel -2 gives ERR_INVALID_CHANNEL and not
    // ERR_GENERIC, so a bad channel is reported ahead of a busy slot. Channel -1 is accepted, as
    // the first post shows.
    const Case cases[] = {
        {"a second mark with no time to wait is refused", 3, vgf::ERR_GENERIC},
        {"the empty marker is not a channel", -2, vgf::ERR_INVALID_CHANNEL},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CSequenceMessage m;
        ASSERT_EQ(m.PostMark(wxT("one"), -1, 10, 0, 0, 0), 0);
        EXPECT_EQ(m.PostMark(wxT("two"), c.channel, 20, 4, 2, 1), c.expected);
        CSequenceMessage::Mark taken;
        ASSERT_TRUE(m.PeekMark(taken));
        EXPECT_EQ(taken.text, wxT("one"));
        EXPECT_EQ(taken.channel, -1);
        EXPECT_EQ(taken.position, 10);
        m.ReleaseMark();
        EXPECT_FALSE(m.IsMarkPending());
    }

    CSequenceMessage m;
    CSequenceMessage::Command first;
    first.outputValue = 1;
    CSequenceMessage::Command second;
    second.outputValue = 2;
    ASSERT_EQ(m.PostCommand(first, 0, 0), 0);
    EXPECT_EQ(m.PostCommand(second, 2, 1), vgf::ERR_GENERIC);
    CSequenceMessage::Command taken;
    ASSERT_TRUE(m.PeekCommand(taken));
    EXPECT_EQ(taken.outputValue, 1);
    m.ReleaseCommand();
    // The same command that was refused above goes in without waiting once the slot is released.
    EXPECT_EQ(m.PostCommand(second, 0, 0), 0);
    ASSERT_TRUE(m.PeekCommand(taken));
    EXPECT_EQ(taken.outputValue, 2);
}

TEST(SequenceMessage, ASecondRequestWaitsForTheWorkerToTakeTheFirst)
{
    CSequenceMessage m;
    // Posted before the worker starts, so the slot is full until the worker takes this mark.
    ASSERT_EQ(m.PostMark(wxT("first"), -1, 1, 0), 0);
    // These vectors need no lock: the worker alone writes them, and the test reads them after
    // join.
    std::vector<wxString> seen;
    std::vector<int32_t> commands;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        CSequenceMessage::Mark r;
        CSequenceMessage::Command c;
        while (!done.load())
        {
            if (m.PeekMark(r))
            {
                seen.push_back(r.text);
                m.ReleaseMark();
            }
            if (m.PeekCommand(c))
            {
                commands.push_back(c.outputValue);
                m.ReleaseCommand();
            }
            std::this_thread::yield();
        }
    });
    // Generous waits: the worker may be slow on a loaded machine.
    EXPECT_EQ(m.PostMark(wxT("second"), 2, 2, 0, 6000, 10), 0);
    // There is one command slot, so posting 2 and 3 depends on the worker releasing the command
    // before; a lost or reordered one would show in the final list.
    for (int32_t v = 1; v <= 3; ++v)
    {
        CSequenceMessage::Command c;
        c.outputValue = v;
        EXPECT_EQ(m.PostCommand(c, 6000, 10), 0);
    }
    // The last requests may still be pending when their posts return. Setting done too early could
    // stop the worker before it takes them, so this waits up to 6000 times 10 ms, about a minute.
    for (int i = 0; i < 6000 && (m.IsMarkPending() || m.IsCommandPending()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    done.store(true);
    worker.join();
    EXPECT_EQ(seen, (std::vector<wxString>{wxT("first"), wxT("second")}));
    EXPECT_EQ(commands, (std::vector<int32_t>{1, 2, 3}));
}

}  // namespace SequenceMessageTestFile
