// A whole recording in real time, as the program makes it: a simulated recorder
// on the wall clock at its highest rate with every channel on, found by a fresh
// data module, recorded to file by the acquisition worker (the worker paces
// itself, the USB reader thread streams) for the seconds asked, then stopped.
// Prints the recorded seconds, the CPU time of the whole process while it
// recorded (every thread) and since the process began, the wall time, and the
// figures as multiples of real time; fails (exit status 1) when the recording
// lacks samples or a channel.
//
//   record_simulated ENTRY SECONDS
//   e.g. /usr/bin/time -f "%U user %S sys %e wall" build/test/bench/record_simulated kym366 30
#include "LoadAverage.h"
#include "SimulatedAcquisitionRig.h"

#include "data/OnlineBlock.h"

#include <wx/init.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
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
    while (std::chrono::steady_clock::now() < end && rig.module->GetThread() != nullptr &&
           !(rig.module->GetThread()->HasStarted() && !rig.module->GetThread()->IsRunning()))
        wxMilliSleep(100);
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
