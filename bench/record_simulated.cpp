// A whole recording in real time, as the program makes it: a simulated recorder
// on the wall clock at its highest rate with every channel on, found by a fresh
// data module, recorded to file by the acquisition worker (the worker paces
// itself, the USB reader thread streams) for the seconds asked, then stopped.
// Prints the recorded seconds, the CPU time of the whole process while it
// recorded (every thread) and since the process began, the wall time, and the
// figures as multiples of real time, also for the steady stretch from a second
// in to the stop (the set-up and the stop left out) and split by thread (the
// acquisition worker, the USB reader with the simulated recorder's work inside
// its reads, the rest), and where the recorder's samples were at the stop; fails
// (exit status 1) when the recording lacks a channel, ended with an error, or
// lacks any sample the recorder sampled from its stream's start to the stop
// (dropped by its buffer, or missing between the recorder and the block) other
// than the channels' settling and what the worker had not yet taken at the stop.
// The wall time is no measure of that: it holds the start before the first sample.
//
//   record_simulated ENTRY SECONDS
//   e.g. /usr/bin/time -f "%U user %S sys %e wall" build/test/bench/record_simulated kym366 30
#include "LoadAverage.h"
#include "SimulatedAcquisitionRig.h"

#include "channels/DataChannel.h"
#include "data/OnlineBlock.h"

#include <wx/init.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
    const uint64_t clock0 = rig.recorder->GetClockMicroseconds();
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
    // Where the samples were when the stop came: sampled by the recorder (and how
    // late its stream began), lost in its buffer, handed to the reader, recorded.
    const uint64_t clockAtStop = rig.recorder->GetClockMicroseconds();
    const uint64_t sampledAtStop = rig.recorder->GetSubFramesSampled();
    const uint64_t droppedAtStop = rig.recorder->GetDroppedSubFrames();
    const double subFrameRate = rig.recorder->GetSubFrameRate();
    const double subFrameBytes = rig.recorder->GetSubFrameBytes();
    uint64_t streamedAtStop = 0;
    rig.recorder->GetStreamedBytes(streamedAtStop);
    const uint64_t receivedAtStop = rig.Device()->GetUsb().GetReceived();
    const uint64_t consumedAtStop = rig.Device()->GetUsb().GetConsumed();
    const bool overrun = rig.Device()->GetUsb().IsOverrun();
    const int32_t pointsAtStop = rig.module->GetRecordedPointCount();
    // Samples each channel neither stores nor writes at the start (a converter's settling).
    const int64_t settling =
        rig.module->GetBlockList().empty() ? 0 : rig.module->GetBlockList().back().GetSettlingCount();
    const auto stopFrom = std::chrono::steady_clock::now();
    rig.module->Stop(false);
    // The worker goes on taking frames until the stop ends it: what it took in all.
    const int32_t pointsTaken = rig.module->GetRecordedPointCount();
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
    // The recorder's stream, not the wall clock, says what there was to record: a
    // start that is slow before the first sample (a loaded machine) loses nothing.
    // Of what it sampled up to the stop, the recording holds all but the channels'
    // settling at the start and what the worker had not taken when the stop came
    // (still in the recorder's buffer or in the receive ring).
    const double sampled = subFrameRate > 0 ? sampledAtStop / subFrameRate : 0.0;
    const double bytesPerSecond = subFrameRate * subFrameBytes;
    const double streamBegan =
        subFrameRate > 0
            ? (static_cast<double>(clockAtStop) - sampled * 1e6 - static_cast<double>(clock0)) * 1e-6
            : 0.0;
    const double stopAt = std::chrono::duration<double>(stopFrom - wall0).count();
    const double dropped = subFrameRate > 0 ? droppedAtStop / subFrameRate : 0.0;
    const double waiting =
        bytesPerSecond > 0
            ? std::max(0.0, (sampledAtStop * subFrameBytes - static_cast<double>(streamedAtStop)) / bytesPerSecond -
                                dropped)
            : 0.0;
    const double inRing =
        bytesPerSecond > 0 ? static_cast<double>(receivedAtStop - consumedAtStop) / bytesPerSecond : 0.0;
    const double taken = pointsAtStop / rate;
    // Sampled, less what was lost or had not arrived, against what the worker took.
    const double unaccounted = sampled - dropped - waiting - inRing - taken;
    std::printf("  the recorder's stream began %.3f s after the start was asked; the stop came at %.3f s and took "
                "%.3f s; of the %.3f s sampled by then %.3f s were dropped by the recorder's buffer, %.3f s waited "
                "in it, %.3f s in the receive ring, %.3f s were taken (%.4f s unaccounted), %.3f s settling\n",
                streamBegan, stopAt, wall - stopAt, sampled, dropped, waiting, inRing, taken, unaccounted,
                settling / rate);
    std::printf("  whole process so far: %.3f s CPU; load average %.2f\n", ProcessSecondsNow(), load);
    auto fail = [&](const std::string& what) {
        std::fprintf(stderr, "%s: %s\n", entry.c_str(), what.c_str());
        return 1;
    };
    if (perChannel < 0 || static_cast<int>(block.GetChannels().size()) != channels)
        return fail("samples missing: the channels differ (" + std::to_string(block.GetChannels().size()) +
                    " channels, " + std::to_string(channels) + " on)");
    if (lastError != 0 || overrun)
        return fail("the recording ended with error " + std::to_string(lastError) +
                    (overrun ? " (receive ring overrun)" : ""));
    if (stopAt < seconds)
        return fail("the worker ended at " + std::to_string(stopAt) + " s, before the stop");
    if (subFrameRate <= 0)
        return fail("the recorder was not streaming at the stop");
    if (droppedAtStop > 0)
        return fail("samples lost: the recorder's buffer overflowed, " + std::to_string(droppedAtStop) +
                    " sub-frames (" + std::to_string(dropped) + " s) were never read");
    if (perChannel != int64_t{pointsTaken} - settling || pointsTaken < pointsAtStop)
        return fail("samples missing: " + std::to_string(perChannel) + " per channel of the " +
                    std::to_string(pointsTaken) + " taken (" + std::to_string(settling) + " settling)");
    // Within a hundredth of a second: a sub-frame split by a read, a header.
    if (std::abs(unaccounted) > 0.01)
        return fail("samples missing: " + std::to_string(unaccounted) + " s of the recorder's stream did not arrive");
    // A disk that filled loses no sample (the block keeps them all) but is an error
    // of the recording all the same: its buffer files are not the record.
    for (const CDataChannel* channel : block.GetChannels())
        if (channel != nullptr && channel->IsBufferFileIncomplete())
        {
            const int error = channel->GetBufferFileError();
            return fail("no sample lost, but the buffer files in " + std::string(block.GetWorkingFolder().utf8_str()) +
                        " could not be written (" + (error != 0 ? std::strerror(error) : "write failed") +
                        "): every sample is kept in memory only");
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
