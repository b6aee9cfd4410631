// The keep-awake request: held once until released, its descriptor closed at
// the release and by the destructor; a request that cannot be had is reported
// once; the real bus call either hands out a descriptor or says why not.
#include "platform/SleepInhibitor.h"

#include <gtest/gtest.h>
#include <wx/log.h>

#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace SleepInhibitorTestFile
{

namespace
{
class CCountingLog : public wxLog
{
public:
    int count = 0;

protected:
    void DoLogTextAtLevel(wxLogLevel, const wxString&) override { ++count; }
};

// A read of an empty pipe returns 0 only once its write end is closed; while that is open, the
// non-blocking read gives -1, so this returns false.
bool IsClosedAtOtherEnd(int readEnd)
{
    char byte = 0;
    return read(readEnd, &byte, 1) == 0;
}
} // namespace

TEST(SleepInhibitorTest, HoldsOneDescriptorUntilReleasedOrDestroyed)
{
    std::vector<int> readEnds;
    int takes = 0;
    // Stands in for the bus call: the inhibitor gets a pipe's write end as its descriptor, and the
    // read end kept here shows when that is closed.
    auto take = [&](const wxString& who, const wxString& why, wxString&) {
        EXPECT_FALSE(who.empty());
        EXPECT_EQ(why, "Recording");
        ++takes;
        int ends[2];
        EXPECT_EQ(pipe(ends), 0);
        // A blocking read would hang the test, not fail it, if the descriptor were still open.
        fcntl(ends[0], F_SETFL, O_NONBLOCK);
        readEnds.push_back(ends[0]);
        return ends[1];
    };
    {
        CSleepInhibitor inhibitor;
        inhibitor.SetTakeFunctionForTesting(take);
        EXPECT_TRUE(inhibitor.Acquire("Recording"));
        EXPECT_TRUE(inhibitor.Acquire("Recording"));
        EXPECT_EQ(takes, 1);
        EXPECT_TRUE(inhibitor.IsHeld());
        inhibitor.Release();
        EXPECT_FALSE(inhibitor.IsHeld());
        EXPECT_TRUE(IsClosedAtOtherEnd(readEnds[0]));
        // A second release with nothing held must leave the inhibitor able to take a new
        // descriptor, the one behind readEnds[1].
        inhibitor.Release();
        EXPECT_TRUE(inhibitor.Acquire("Recording"));
        EXPECT_EQ(takes, 2);
    }
    // This one was never released, so leaving the scope above must have closed it.
    EXPECT_TRUE(IsClosedAtOtherEnd(readEnds[1]));
    for (int fd : readEnds)
        close(fd);
}

TEST(SleepInhibitorTest, ReportsARefusalOnce)
{
    CCountingLog log;
    // wxLog keeps only the pointer, so the old target must be back before log is destroyed.
    wxLog* old = wxLog::SetActiveTarget(&log);
    CSleepInhibitor inhibitor;
    inhibitor.SetTakeFunctionForTesting([](const wxString&, const wxString&, wxString& problem) {
        problem = "no system bus";
        return -1;
    });
    EXPECT_FALSE(inhibitor.Acquire("Recording"));
    EXPECT_FALSE(inhibitor.Acquire("Recording"));
    EXPECT_FALSE(inhibitor.IsHeld());
    EXPECT_EQ(inhibitor.GetLastProblem(), "no system bus");
    EXPECT_EQ(log.count, 1);
    inhibitor.Release();
    wxLog::SetActiveTarget(old);
}

TEST(SleepInhibitorTest, TheBusCallGivesADescriptorOrAReason)
{
    wxString problem;
    const int fd = CSleepInhibitor::TakeLogindInhibitor("Vellograf tests", "test", problem);
    // Either outcome passes, since the machine may have no logind; a descriptor handed out is the
    // caller's to close.
    if (fd >= 0)
    {
        EXPECT_TRUE(problem.empty());
        close(fd);
    }
    else
    {
        EXPECT_FALSE(problem.empty());
    }
}

}  // namespace SleepInhibitorTestFile
