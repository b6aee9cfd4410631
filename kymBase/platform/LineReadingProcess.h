#pragma once
// A child program whose standard output is read line by line without ever
// blocking the caller: started from its full path with an argument vector (no
// shell, no search path, nothing from the current folder), polled for lines,
// and ended when it must not go on.
#include <wx/string.h>

#include <string>
#include <sys/types.h>
#include <vector>

class CLineReadingProcess
{
public:
    CLineReadingProcess() = default;
    // Ends the child if it still runs and waits for it.
    ~CLineReadingProcess();
    CLineReadingProcess(const CLineReadingProcess&) = delete;
    CLineReadingProcess& operator=(const CLineReadingProcess&) = delete;

    // argv[0] is the program's full path; false when it is not an executable
    // file given by a full path or does not start.
    bool Start(const std::vector<wxString>& argv);
    // Waits at most wait_ms for output and returns the complete lines that came
    // (UTF-8, or Latin-1 where not valid UTF-8), without their line ends. After the
    // program has ended, the rest of its output comes as a last line.
    std::vector<wxString> ReadLines(int wait_ms);
    // False once the program has ended and all its output has been read.
    bool IsRunning();
    // Ends the program (SIGTERM, then SIGKILL) and waits for it.
    void Kill();
    // The exit code once the program has ended by itself; -1 before, or when a
    // signal ended it.
    int GetExitCode() const { return m_exit_code; }

private:
    void CloseOutput();
    pid_t m_pid = -1;
    int m_fd = -1;
    bool m_exited = false;
    int m_exit_code = -1;
    std::string m_pending;
};
