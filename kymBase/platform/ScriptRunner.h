#pragma once
// Starts the user's scripts as child processes: the program named by its full
// path, its arguments as a vector (no shell, nothing looked up on PATH or in the
// current folder) and its own working folder, so the program's current folder
// never changes. A reaper thread per child waits for it and ends it when it runs
// past its time limit; the caller never waits.
#include <wx/string.h>

#include <spawn.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class CScriptRunner
{
public:
    // Why a script did not start.
    enum EStartResult
    {
        STARTED = 0,
        NOT_ABSOLUTE = 1,     // the program is not a full path
        NOT_EXECUTABLE = 2,   // no regular executable file there
        BAD_FOLDER = 3,       // the working folder is not an existing folder
        SPAWN_FAILED = 4,
    };

    CScriptRunner();
    // Ends every child still running and waits for the reapers.
    ~CScriptRunner();
    CScriptRunner(const CScriptRunner&) = delete;
    CScriptRunner& operator=(const CScriptRunner&) = delete;

    // argv[0] is the program's full path. An empty folder keeps the program's
    // own current folder for the child.
    EStartResult Start(const std::vector<wxString>& argv, const wxString& folder, int timeLimitSeconds);
    // STARTED when the path names an executable regular file by its full path.
    static EStartResult CheckProgram(const wxString& path);
    // Starts argv[0] (already checked) with its arguments and the file actions, in
    // a process group of its own, so that ending the group also ends what the
    // program started. The child's id, or -1 when it did not start.
    static pid_t SpawnInOwnGroup(const std::vector<wxString>& argv, const posix_spawn_file_actions_t& actions);
    int GetRunningCount() const { return m_running.load(std::memory_order_acquire); }
    // Children ended because they ran past their limit.
    int GetTimedOutCount() const { return m_timed_out.load(std::memory_order_acquire); }

private:
    struct Child;
    void Reap(Child& child);
    std::mutex m_mutex;   // guards m_children (user-interface thread and destructor only)
    std::vector<std::unique_ptr<Child>> m_children;
    std::atomic<int> m_running{0};
    std::atomic<int> m_timed_out{0};
    std::atomic<bool> m_stopping{false};
};
