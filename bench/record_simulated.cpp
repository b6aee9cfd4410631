// A whole recording in real time, as the program makes it: a simulated recorder
// on the wall clock at its highest rate with every channel on, found by a fresh
// data module, recorded to file by the acquisition worker (the worker paces
// itself, the USB reader thread streams) for the seconds asked, then stopped.
// Prints the recorded seconds, the CPU time of the whole process while it
// recorded (every thread) and since the process began, the wall time, and the
// figures as multiples of real time, also for the steady stretch from a second
// in to the stop (the set-up and the stop left out) and split by thread (the
// acquisition worker, the USB reader with the simulated recorder's work inside
// its reads, the rest); fails (exit status 1) when the recording
// lacks samples or a channel.
//
//   record_simulated ENTRY SECONDS
//   e.g. /usr/bin/time -f "%U user %S sys %e wall" build/test/bench/record_simulated kym366 30
#include "LoadAverage.h"
#include "SimulatedAcquisitionRig.h"

#include "data/OnlineBlock.h"

#include <wx/init.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

double ProcessSeconds(const rusage& usage)
{
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double ProcessSecondsNow()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return ProcessSeconds(usage);
}

// The CPU seconds each thread of the process has run, by its name (threads of one
// name added up), from the scheduler's nanosecond counts.
std::map<std::string, double> ThreadSecondsByName()
{
    std::map<std::string, double> seconds;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error))
    {
        std::ifstream commFile(task.path() / "comm");
        std::ifstream schedFile(task.path() / "schedstat");
        std::string name;
        unsigned long long ns = 0;
        if (std::getline(commFile, name) && (schedFile >> ns))
            seconds[name] += ns * 1e-9;
    }
    return seconds;
}

int Record(const std::string& entry, double seconds)
{
    CSimulatedAcquisitionRig rig({.entry = entry,
                                  .rate = SimulatedRecording::HIGHEST_RATE,
                                  .inputs = SimulatedRecording::ALL,
                                  .outputs = SimulatedRecording::ALL,
                                  .digitalInputs = SimulatedRecording::ALL,
                                  .realClock = true});
    if (!rig.ok)
    {
        std::fprintf(stderr, "%s: the simulated recorder was not found\n", entry.c_str());
        return 1;
    }
    const double cpu0 = ProcessSecondsNow();
    const auto wall0 = std::chrono::steady_clock::now();
    if (const int result = rig.Start(CSimulatedAcquisitionRig::StepBy::Worker); result != 0)
    {
        std::fprintf(stderr, "%s: the recording could not be started: %d\n", entry.c_str(), result);
        return 1;
    }
    const double rate = rig.Device()->GetRate();
    const int channels = rig.Device()->GetActiveTotal();
    const auto end = wall0 + std::chrono::duration<double>(seconds);
    // The steady stretch: from a second into the recording to the stop, without
    // the set-up and the stop, which cost the same for a recording of any length.
    const auto steadyFrom = wall0 + std::chrono::duration<double>(std::min(1.0, seconds / 4));
    double steadyCpu0 = -1.0;
    int32_t steadyPoints0 = 0;
    std::map<std::string, double> steadyThreads0;
    while (std::chrono::steady_clock::now() < end && rig.module->GetThread() != nullptr &&
           !(rig.module->GetThread()->HasStarted() && !rig.module->GetThread()->IsRunning()))
    {
        if (steadyCpu0 < 0 && std::chrono::steady_clock::now() >= steadyFrom)
        {
            steadyPoints0 = rig.module->GetRecordedPointCount();
            steadyCpu0 = ProcessSecondsNow();
            steadyThreads0 = ThreadSecondsByName();
        }
        wxMilliSleep(100);
    }
    const double steadyCpu = ProcessSecondsNow() - steadyCpu0;
    std::map<std::string, double> steadyThreads = ThreadSecondsByName();
    for (auto& [name, cpu] : steadyThreads)
        cpu -= steadyThreads0.count(name) ? steadyThreads0[name] : 0.0;
    const int32_t steadyPoints = rig.module->GetRecordedPointCount() - steadyPoints0;
    const int lastError = rig.module->GetLastError();
    rig.module->Stop(false);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    const double cpu = ProcessSecondsNow() - cpu0;
    const double load = LoadAverage();

    if (rig.module->GetBlockList().empty())
    {
        std::fprintf(stderr, "%s: nothing was recorded (last error %d)\n", entry.c_str(), lastError);
        return 1;
    }
    const COnlineBlock& block = rig.module->GetBlockList().back();
    const int64_t perChannel = rig.SamplesPerChannel();
    const double recorded = perChannel / rate;
    std::printf("%s: %d channels at %.0f per second, %lld samples per channel (%.2f s recorded in %.2f s)\n",
                entry.c_str(), channels, rate, static_cast<long long>(perChannel), recorded, wall);
    std::printf("  recording: %.3f s CPU of the whole process, %.1f x real time by CPU, %.2f x by wall time\n", cpu,
                recorded / cpu, recorded / wall);
    if (steadyCpu0 >= 0 && steadyCpu > 0)
        std::printf("  steady recording (from %.2f s to the stop): %.3f s CPU for %.2f s recorded, %.1f x real time "
                    "by CPU\n",
                    steadyPoints0 / rate, steadyCpu, steadyPoints / rate, steadyPoints / rate / steadyCpu);
    if (steadyCpu0 >= 0 && steadyCpu > 0)
    {
        // The reader's share holds the simulated recorder's work: its bulk reads
        // fill the sub-frames and wait for them on the reader's thread.
        std::printf("  steady stretch by thread:");
        for (const auto& [name, cpu] : steadyThreads)
            std::printf(" %s %.3f s (%.0f %%);", name.c_str(), cpu, 100.0 * cpu / steadyCpu);
        std::printf("\n");
    }
    std::printf("  whole process so far: %.3f s CPU; load average %.2f\n", ProcessSecondsNow(), load);
    // The recorder sampled for the whole wall time; a stop takes what came up to it.
    if (perChannel < 0 || static_cast<int>(block.GetChannels().size()) != channels || recorded < 0.9 * seconds)
    {
        std::fprintf(stderr, "%s: samples missing: %lld per channel in %zu channels (%d on)\n", entry.c_str(),
                     static_cast<long long>(perChannel), block.GetChannels().size(), channels);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: %s ENTRY SECONDS (ENTRY as in VGF_SIMULATED_USB, e.g. kym366)\n", argv[0]);
        return 2;
    }
    wxInitializer init;
    if (!init.IsOk())
        return 2;
    return Record(argv[1], std::atof(argv[2]));
}
