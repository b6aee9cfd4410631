#pragma once
// The benchmark's own X server (Xvfb on the first free display number), so that
// the server's CPU time, read from /proc, is the benchmark's alone; and the
// clocks that the live-display benchmarks read.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include "OutputCheck.h"
#include "RunFolder.h"
#include "WallClock.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

class CVirtualDisplay
{
public:
    // Starts Xvfb on the first free display number and points DISPLAY at it.
    bool Start(int width, int height)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        m_pid = fork();
        if (m_pid < 0)
        {
            close(fds[0]);
            close(fds[1]);
            return false;
        }
        if (m_pid == 0)
        {
            // The server goes when the benchmark goes, however it ends.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            close(fds[0]);
            const int quiet = open("/dev/null", O_WRONLY);
            if (quiet >= 0)
            {
                dup2(quiet, STDOUT_FILENO);
                dup2(quiet, STDERR_FILENO);
            }
            const std::string fd = std::to_string(fds[1]);
            const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                   "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (number.empty())
        {
            Stop();
            return false;
        }
        m_display = ":" + number;
        setenv("DISPLAY", m_display.c_str(), 1);
        return true;
    }
    void Stop()
    {
        if (m_pid > 0)
        {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }
    ~CVirtualDisplay() { Stop(); }

    const std::string& Name() const { return m_display; }

    // User plus system time of all the server's threads, from /proc/<pid>/stat
    // (clock ticks).
    double CpuSeconds() const
    {
        std::ifstream in("/proc/" + std::to_string(m_pid) + "/stat");
        std::string line;
        std::getline(in, line);
        // The command name may hold spaces: fields are counted after its ')'.
        const size_t close = line.rfind(')');
        if (close == std::string::npos)
            return 0.0;
        std::istringstream fields(line.substr(close + 2));
        std::string field;
        unsigned long long utime = 0, stime = 0;
        for (int k = 3; k <= 15 && fields >> field; ++k)
        {
            if (k == 14)
                utime = std::stoull(field);
            else if (k == 15)
                stime = std::stoull(field);
        }
        return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }

    // The same in nanoseconds from the scheduler's accounts of each thread, fine
    // enough for a single event; falls back to the ticks.
    double PreciseCpuSeconds() const
    {
        const std::string tasks = "/proc/" + std::to_string(m_pid) + "/task";
        DIR* dir = opendir(tasks.c_str());
        if (!dir)
            return CpuSeconds();
        double total = 0.0;
        bool any = false;
        while (const dirent* entry = readdir(dir))
        {
            if (entry->d_name[0] == '.')
                continue;
            std::ifstream in(tasks + "/" + entry->d_name + "/schedstat");
            unsigned long long ns = 0;
            if (in >> ns)
            {
                total += static_cast<double>(ns) * 1e-9;
                any = true;
            }
        }
        closedir(dir);
        return any ? total : CpuSeconds();
    }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

inline CVirtualDisplay& Display()
{
    static CVirtualDisplay display;
    return display;
}

inline double ProgramCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}


// Waits until the X server has handled every request sent so far (a round trip).
inline void SyncWithServer()
{
    using DisplayFn = void* (*)();
    using SyncFn = void (*)(void*);
    static const auto getDefault = reinterpret_cast<DisplayFn>(dlsym(RTLD_DEFAULT, "gdk_display_get_default"));
    static const auto sync = reinterpret_cast<SyncFn>(dlsym(RTLD_DEFAULT, "gdk_display_sync"));
    if (getDefault && sync)
        if (void* display = getDefault())
            sync(display);
}


// The main of a live-display benchmark: our own X server (started before the
// toolkit, which connects to DISPLAY), the document's working folder in a
// temporary folder, the toolkit around `run`, messages on the terminal (a
// message box would wait for a click). `run`'s status, or 1 when nothing ran.
inline int RunOnOwnDisplay(const char* name, int width, int height, int argc, char** argv,
                           const std::function<int(int, char**)>& run)
{
    if (!Display().Start(width, height))
    {
        std::fprintf(stderr, "%s: could not start Xvfb\n", name);
        return 1;
    }
    std::fprintf(stderr, "%s: virtual display %s\n", name, Display().Name().c_str());
    const std::filesystem::path folder = MakeRunFolder(std::string("vgf_") + name);
    int status = 1;
    {
        wxApp::SetInstance(new wxApp);
        wxInitializer initializer(argc, argv);
        if (initializer.IsOk())
        {
            delete wxLog::SetActiveTarget(new wxLogStderr);
            status = run(argc, argv);
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    Display().Stop();
    return status;
}

// With VGF_BENCH_SPOIL=1, the pixel at (x, y) of a picture read back inverted, so
// that a benchmark's comparison of pictures must fail.
inline void SpoilPixelIfRequested(wxImage& image, int x, int y)
{
    if (!bench::SpoilRequested() || !image.IsOk() || x < 0 || y < 0 || x >= image.GetWidth() || y >= image.GetHeight())
        return;
    image.SetRGB(x, y, static_cast<unsigned char>(255 - image.GetRed(x, y)),
                 static_cast<unsigned char>(255 - image.GetGreen(x, y)),
                 static_cast<unsigned char>(255 - image.GetBlue(x, y)));
}
