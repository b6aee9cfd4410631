// The folder lock that marks an analysis-only instance's folder as in use.
#include "platform/FolderLock.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace FolderLockTestFile
{

TEST(FolderLock, HeldUntilReleasedAndOnlyOnce)
{
    CTempDir temp;
    const wxString folder = temp.Str();
    EXPECT_FALSE(CFolderLock::IsHeldElsewhere(folder)) << "no lock file yet";

    CFolderLock first;
    ASSERT_TRUE(first.Acquire(folder));
    EXPECT_TRUE(first.IsHeld());
    EXPECT_TRUE(CFolderLock::IsHeldElsewhere(folder));
    // Both objects live in one process, so the refusal has to work between two lock objects and
    // not only between two processes.
    CFolderLock second;
    EXPECT_FALSE(second.Acquire(folder));
    EXPECT_FALSE(second.IsHeld());

    first.Release();
    EXPECT_FALSE(CFolderLock::IsHeldElsewhere(folder));
    EXPECT_TRUE(second.Acquire(folder));

    CFolderLock missing;
    EXPECT_FALSE(missing.Acquire(folder + wxT("/no-such-folder")));
}

TEST(FolderLock, EndsWithTheProcessThatHeldIt)
{
    CTempDir temp;
    const wxString folder = temp.Str();
    // The child reports its Acquire result through ready as '1' or '0', then blocks reading
    // release, to which nothing is ever written, so it still holds the lock while the parent
    // checks.
    int ready[2];
    int release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
    {
        CFolderLock lock;
        const char ok = lock.Acquire(folder) ? '1' : '0';
        (void)!write(ready[1], &ok, 1);
        char dummy;
        (void)!read(release[0], &dummy, 1);
        _exit(0);   // the lock is not released by the program: the process just ends
    }
    char ok = 0;
    // This read blocks until the child has tried to lock, so the check below cannot run too early.
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    EXPECT_EQ(ok, '1');
    EXPECT_TRUE(CFolderLock::IsHeldElsewhere(folder));
    // SIGKILL cannot be caught, so no destructor or Release runs in the child.
    kill(pid, SIGKILL);
    int status = 0;
    // kill may return before the child is gone; waiting makes sure it has ended before the lock is
    // checked again.
    waitpid(pid, &status, 0);
    EXPECT_FALSE(CFolderLock::IsHeldElsewhere(folder));
    for (int fd : {ready[0], ready[1], release[0], release[1]})
        close(fd);
}

}  // namespace FolderLockTestFile
