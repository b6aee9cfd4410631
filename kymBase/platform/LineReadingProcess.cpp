/*
 * Runs one child with its standard output on a pipe and hands that output out as whole lines.
 * Start opens the pipe and spawns, ReadLines drains what has come into m_pending and cuts it at
 * the line ends, and IsRunning collects the exit code without waiting. The pipe and the child can
 * end at different times, so m_fd and m_pid are followed apart. An object takes a new program only
 * after Kill has cleared m_pid.
 */
#include "platform/LineReadingProcess.h"

#include "platform/ScriptRunner.h"

#include "foundation/Utf8.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
// Latin-1 gives each byte a character, so output that is not valid UTF-8 is kept and not lost.
wxString DecodeLine(const std::string& bytes)
{
    // Strict: the toolkit's decoder lets surrogates and code points beyond
    // U+10FFFF through, which no later conversion of the line takes back.
    wxString text = IsStrictUtf8(bytes.data(), bytes.size())
                        ? wxString::FromUTF8(bytes.data(), bytes.size())
                        : wxString(bytes.data(), wxConvISO8859_1, bytes.size());
    if (text.EndsWith(wxT("\r")))
        text.RemoveLast();
    return text;
}
}   // namespace

CLineReadingProcess::~CLineReadingProcess()
{
    Kill();
}

bool CLineReadingProcess::Start(const std::vector<wxString>& argv)
{
    if (m_pid > 0 || argv.empty() || CScriptRunner::CheckProgram(argv[0]) != CScriptRunner::STARTED)
        return false;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    const pid_t pid = CScriptRunner::SpawnInOwnGroup(argv, actions);
    posix_spawn_file_actions_destroy(&actions);
    // Our copy of the write end must go, or read would never report the end of the output.
    close(fds[1]);
    if (pid < 0)
    {
        close(fds[0]);
        return false;
    }
    fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    m_pid = pid;
    m_fd = fds[0];
    m_exited = false;
    m_exit_code = -1;
    m_pending.clear();
    return true;
}

std::vector<wxString> CLineReadingProcess::ReadLines(int wait_ms)
{
    std::vector<wxString> lines;
    if (m_fd < 0)
        return lines;
    pollfd p{m_fd, POLLIN, 0};
    // poll takes a negative time as waiting for ever, hence the 0.
    if (poll(&p, 1, wait_ms < 0 ? 0 : wait_ms) <= 0)
        return lines;
    char buffer[4096];
    for (;;)
    {
        const ssize_t n = read(m_fd, buffer, sizeof buffer);
        if (n > 0)
        {
            m_pending.append(buffer, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            CloseOutput();   // the program closed its output: it has ended or will
        break;
    }
    size_t start = 0;
    // With "ab", a line feed and "cd" pending, "ab" is returned and "cd" stays for the next call.
    for (size_t end; (end = m_pending.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(DecodeLine(m_pending.substr(start, end - start)));
    m_pending.erase(0, start);
    if (m_fd < 0 && !m_pending.empty())
    {
        lines.push_back(DecodeLine(m_pending));
        m_pending.clear();
    }
    return lines;
}

bool CLineReadingProcess::IsRunning()
{
    if (m_pid > 0 && !m_exited)
    {
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid)
        {
            m_exited = true;
            m_exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
    }
    return (m_pid > 0 && !m_exited) || m_fd >= 0;
}

void CLineReadingProcess::CloseOutput()
{
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
}

void CLineReadingProcess::Kill()
{
    CloseOutput();
    if (m_pid <= 0)
        return;
    if (!m_exited)
    {
        kill(-m_pid, SIGTERM);
        int status = 0;
        // Up to 50 waits of 20 ms, about one second, before SIGKILL.
        for (int i = 0; i < 50 && waitpid(m_pid, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // A child already collected in the loop gives -1 here, not 0, so SIGKILL is not sent to an
        // id that is no longer ours.
        if (waitpid(m_pid, &status, WNOHANG) == 0)
        {
            kill(-m_pid, SIGKILL);
            waitpid(m_pid, &status, 0);
        }
    }
    m_pid = -1;
    m_exited = true;
}
