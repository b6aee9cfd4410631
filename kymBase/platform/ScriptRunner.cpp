/*
 * Starts scripts and leaves the waiting to one reaper thread per child. Start checks the program
 * and the folder, spawns, joins the reapers that have finished and hands the new child to Reap,
 * which polls until the child ends, its limit passes or the runner is being destroyed. m_children
 * is touched only under m_mutex, while Reap works on its own Child and the atomics.
 */
#include "platform/ScriptRunner.h"

#include <cerrno>
#include <chrono>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <signal.h>

extern char** environ;

// Held by pointer, so the reference in the reaper thread stays good when m_children grows or drops
// other entries.
struct CScriptRunner::Child
{
    pid_t pid = -1;
    int limit_seconds = 0;
    std::atomic<bool> done{false};
    std::thread reaper;
};

CScriptRunner::CScriptRunner() = default;

CScriptRunner::~CScriptRunner()
{
    // Raised before the joins: a reaper sees it at its next 50 ms round and kills its child, so no
    // join waits out a time limit.
    m_stopping.store(true, std::memory_order_release);
    std::lock_guard lock(m_mutex);
    for (auto& child : m_children)
        if (child->reaper.joinable())
            child->reaper.join();
}

void CScriptRunner::Reap(Child& child)
{
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::seconds(child.limit_seconds);
    int status = 0;
    for (;;)
    {
        // Asked before the deadline check, so a child that has already ended is not counted as
        // late. An error other than EINTR also ends the watch.
        const pid_t r = waitpid(child.pid, &status, WNOHANG);
        if (r == child.pid || (r < 0 && errno != EINTR))
            break;
        const bool late = clock::now() >= deadline;
        if (late || m_stopping.load(std::memory_order_acquire))
        {
            if (late)
                m_timed_out.fetch_add(1, std::memory_order_acq_rel);
            // The whole group: what the script started ends with it.
            kill(-child.pid, SIGKILL);
            while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR)
            {
            }
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    child.done.store(true, std::memory_order_release);
    m_running.fetch_sub(1, std::memory_order_acq_rel);
}

CScriptRunner::EStartResult CScriptRunner::CheckProgram(const wxString& path)
{
    if (!path.StartsWith(wxS("/")))
        return NOT_ABSOLUTE;
    const std::string file = path.utf8_string();
    struct stat info{};
    // stat follows links, so a link to an executable file passes.
    if (stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || access(file.c_str(), X_OK) != 0)
        return NOT_EXECUTABLE;
    return STARTED;
}

pid_t CScriptRunner::SpawnInOwnGroup(const std::vector<wxString>& argv, const posix_spawn_file_actions_t& actions)
{
    std::vector<std::string> args;
    args.reserve(argv.size());
    for (const wxString& a : argv)
        args.emplace_back(a.utf8_string());
    std::vector<char*> raw;
    // The pointers are taken once args is complete, as growing it could move the strings.
    for (std::string& a : args)
        raw.push_back(a.data());
    raw.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 gives the child a group whose id is its own pid, which is why kill(-pid) reaches it.
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, args[0].c_str(), &actions, &attributes, raw.data(), environ);
    posix_spawnattr_destroy(&attributes);
    return rc == 0 ? pid : -1;
}

CScriptRunner::EStartResult CScriptRunner::Start(const std::vector<wxString>& argv, const wxString& folder,
                                                 int timeLimitSeconds)
{
    if (argv.empty())
        return NOT_ABSOLUTE;
    if (const EStartResult checked = CheckProgram(argv[0]); checked != STARTED)
        return checked;
    struct stat info{};
    const std::string dir = folder.utf8_string();
    if (!dir.empty() && (stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)))
        return BAD_FOLDER;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child alone moves to the folder; ours stays where it is.
    if (!dir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    const pid_t pid = SpawnInOwnGroup(argv, actions);
    posix_spawn_file_actions_destroy(&actions);
    if (pid < 0)
        return SPAWN_FAILED;

    std::lock_guard lock(m_mutex);
    // Reapers of ended children are joined here, so the list does not grow.
    for (auto it = m_children.begin(); it != m_children.end();)
    {
        if ((*it)->done.load(std::memory_order_acquire))
        {
            (*it)->reaper.join();
            it = m_children.erase(it);
        }
        else
            ++it;
    }
    auto child = std::make_unique<Child>();
    child->pid = pid;
    // A limit of 0 or less becomes one second.
    child->limit_seconds = timeLimitSeconds > 0 ? timeLimitSeconds : 1;
    // Counted before the thread exists, or a quick reaper could take the count below zero.
    m_running.fetch_add(1, std::memory_order_acq_rel);
    Child& ref = *child;
    child->reaper = std::thread([this, &ref] { Reap(ref); });
    m_children.push_back(std::move(child));
    return STARTED;
}
