// A long recording in bounded memory: a simulated recorder at the USB transport on
// a stepped clock records to file (reader thread, receive ring, driver, recording
// block with its live display rings, buffer files) as fast as the machine goes, for
// a given number of recorded hours. Every ten recorded minutes it prints the
// process's resident memory (VmRSS, and its anonymous and file-backed parts) and
// the disk the sample stores' files hold. At the end every sample of every channel
// is checked against the simulator's signal, computed here from the recorder's
// documented words: each channel must be one affine image of its word sequence
// (a lost, repeated, shifted or zeroed sample breaks it), a constant input constant.
//
//   bench_long_recording [--setup=kym556|kym769] [--hours=H] [--report-minutes=M] [--in-memory]
//     kym556: 7 analog inputs at 100 kHz (a simulated KYM556)
//     kym769: 16 analog inputs at 1 kHz (a simulated KYM769, model 9)
//     --in-memory: the stores keep every sample in memory, as before they had
//       files of their own: the figure to compare with (stop it early: it grows
//       about 10 GB a recorded hour at kym556)
//
// Goal: resident memory below 2 GB for the whole recording, no sample lost or
// changed. The anchor is the resident memory at the first report: the growth
// from there per recorded hour is the figure, beside the growth the samples
// alone would need in memory (4 bytes each). The last line reads "GOAL ... MET"
// or "GOAL ... NOT MET"; the exit status is 1 when it is not met (VGF_BENCH_SPOIL=1
// changes one sample of the first channel as the check reads it, so that it must
// fail: `--hours=0.001` keeps that run to seconds). The buffer
// files go with the run's folder (under TMPDIR, /tmp by default): a kym556 hour
// takes about 35 GB of its disk while it runs.
#include "LoadAverage.h"
#include "OutputCheck.h"
#include "SimulatedAcquisitionRig.h"
#include "../tests/support/ProcessStatus.h"

#include "foundation/SampleStore.h"
#include "platform/usb/SimulatedKym55xRecorder.h"
#include "platform/usb/SimulatedKym769Recorder.h"

#include <wx/init.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>

namespace
{
constexpr double RSS_LIMIT_GB = 2.0;


double Gb(long kb)
{
    return static_cast<double>(kb) / (1024.0 * 1024.0);
}

double WallSeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

struct Setup
{
    SimulatedRecording recording;
    // The word of analog input `channel` at sub-frame i, and whether the input is
    // wired to a constant (an output at rest) instead.
    std::function<double(int channel, uint64_t i)> word;
    std::function<bool(int channel)> constant;
};

Setup MakeSetup(const std::string& name)
{
    if (name == "kym769")
    {
        constexpr int inputs = 16;
        constexpr double rate = 1000.0;
        return {SimulatedRecording{.entry = "kym769:model=9", .rate = rate, .inputs = inputs},
                [](int c, uint64_t i) {
                    return static_cast<double>(CSimulatedKym769Recorder::AnalogWord(c, i, rate) & ~1u);
                },
                [](int c) { return c == inputs - 1; }};
    }
    constexpr int inputs = 7;
    return {SimulatedRecording{.entry = "kym556:serial=2021B55N1F12", .rate = 100000.0, .inputs = inputs},
            [](int c, uint64_t i) { return static_cast<double>(CSimulatedKym55xRecorder::Word(i, c, inputs, 0)); },
            // The loopback input is wired to stimulator S1, at rest.
            [](int c) { return c == CSimulatedKym55xRecorder::LOOPBACK_INPUT; }};
}

// Samples of one channel that are not the signal: an affine image of the words
// (fitted on the extreme words), within a quarter of one word's step and float
// rounding (of the sample, and of the scaled word where the driver scales in
// floats); or, for a constant input, all bit-equal to the first. Sample `spoilAt`
// (or none: -1) is changed as it is read.
int64_t WrongSamples(const CSampleStore& stored, int channel, const Setup& setup, std::string& first, int64_t spoilAt)
{
    const size_t n = stored.size();
    if (n == 0)
        return 0;
    struct
    {
        const CSampleStore& stored;
        size_t spoilt;
        float operator[](size_t i) const
        {
            const float v = stored[i];
            return i == spoilt ? v + 1 + std::fabs(v) / 100 : v;
        }
    } samples{stored, spoilAt < 0 ? SIZE_MAX : static_cast<size_t>(spoilAt)};
    int64_t wrong = 0;
    // Reading gives every page back again: the check must not itself fill the memory.
    constexpr size_t PIECE = size_t{32} << 20;
    auto note = [&](size_t i, double expected) {
        if (wrong++ == 0)
            first = "channel " + std::to_string(channel + 1) + " sample " + std::to_string(i) + ": " +
                    std::to_string(samples[i]) + " instead of " + std::to_string(expected);
    };
    if (setup.constant(channel))
    {
        const float value = samples[0];
        for (size_t i = 0; i < n; ++i)
        {
            const float sample = samples[i];
            if (std::memcmp(&sample, &value, sizeof value) != 0)
                note(i, value);
            if (i % PIECE == 0)
                CSampleStore::TrimResident();
        }
        return wrong;
    }
    size_t lo = 0, hi = 0;
    const size_t probe = std::min<size_t>(n, 1 << 20);
    for (size_t i = 0; i < probe; ++i)
    {
        if (setup.word(channel, i) < setup.word(channel, lo))
            lo = i;
        if (setup.word(channel, i) > setup.word(channel, hi))
            hi = i;
    }
    const double wlo = setup.word(channel, lo), whi = setup.word(channel, hi);
    const double slope = (static_cast<double>(samples[hi]) - samples[lo]) / (whi - wlo);
    const double offset = samples[lo] - slope * wlo;
    const double range = std::fabs(slope * (whi - wlo));
    // A driver that hands the raw word on as a float and scales it there (the KYM769's
    // 30-bit words) rounds at the size of slope x word, far beyond the word's step and
    // the sample's own float: four float steps of that still tell any lost, repeated
    // or zeroed sample apart (neighbours differ by more than 1e-3 of the range).
    const double scaled = std::fabs(slope) * std::max(std::fabs(wlo), std::fabs(whi));
    const double tolerance = std::max({0.25 * std::fabs(slope), 4e-7 * range, 4.0 * std::ldexp(scaled, -24)});
    if (!(range > 0.0))
    {
        first = "channel " + std::to_string(channel + 1) + " does not follow its signal";
        return static_cast<int64_t>(n);
    }
    for (size_t i = 0; i < n; ++i)
    {
        const double expected = offset + slope * setup.word(channel, i);
        if (!(std::fabs(samples[i] - expected) <= tolerance))
            note(i, expected);
        if (i % PIECE == 0)
            CSampleStore::TrimResident();
    }
    return wrong;
}

// A run that could not record: why, then its GOAL line.
int Failed(const std::string& setupName, const char* why)
{
    std::printf("failed: %s\n", why);
    bench::PrintGoal("bench_long_recording/" + setupName, "peak VmRSS GB while recording", 0.0, "<", RSS_LIMIT_GB,
                     false);
    return 1;
}

int Run(const std::string& setupName, double hours, double reportMinutes, bool inMemory)
{
    CSampleStore::AllowSpillForTesting(!inMemory);
    const Setup setup = MakeSetup(setupName);
    CSimulatedAcquisitionRig rig(setup.recording);
    if (rig.Start() != 0)
    {
        return Failed(setupName, "the simulated recorder could not be started");
    }
    // The rate the recorder really runs at.
    const double rate = rig.module->GetAcquisitionSettings().m_speed;
    std::printf("long recording: %s, %d inputs at %.0f Hz, %.2f recorded hours, RSS limit %.1f GB%s; load average "
                "%.2f at the start\n",
                setupName.c_str(), setup.recording.inputs, rate, hours, RSS_LIMIT_GB,
                inMemory ? ", samples kept in memory" : "", LoadAverage());
    if (std::fabs(rate - setup.recording.rate) > 0.5)
    {
        std::printf("the recorder runs at %.1f Hz, not %.0f\n", rate, setup.recording.rate);
        return Failed(setupName, "the recorder runs at another rate");
    }
    const int64_t total = std::llround(hours * 3600.0 * rate);
    // A tenth of a recorded second at a time: what the receive ring holds.
    const int64_t chunkFrames = std::max<int64_t>(1, static_cast<int64_t>(rate / 10));
    const int64_t reportFrames = std::llround(reportMinutes * 60.0 * rate);
    int64_t target = 0;
    int64_t nextReport = reportFrames;
    long peakRss = 0;
    // The anchor: resident memory and recorded hours at the first report.
    long anchorRss = -1;
    double anchorHours = 0.0;
    const double wall0 = WallSeconds();
    const double cpu0 = ProcessCpuSeconds();
    std::printf("%10s %10s %10s %10s %12s %8s\n", "hours", "VmRSS_GB", "RssAnon_GB", "RssFile_GB", "spill_GB", "wall_s");
    while (target < total)
    {
        const int64_t step = std::min(chunkFrames, total - target);
        rig.recorder->AdvanceClock(static_cast<uint64_t>(std::llround(static_cast<double>(step) * 1e6 / rate)));
        std::string problem;
        if (!rig.WaitForReader(&problem))
            return Failed(setupName, problem.c_str());
        if (rig.Device()->GetUsb().IsOverrun())
            return Failed(setupName, "the receive ring overran");
        target += step;
        while (rig.module->GetRecordedPointCount() < target)
            if (const int error = rig.module->ChartStep(); error > 0)
            {
                std::printf("chart step error %d at %.3f h\n", error, static_cast<double>(target) / rate / 3600.0);
                return Failed(setupName, "a chart step failed");
            }
        peakRss = std::max(peakRss, ProcessStatusKb("VmRSS"));
        if (target >= nextReport || target >= total)
        {
            if (anchorRss < 0)
            {
                anchorRss = ProcessStatusKb("VmRSS");
                anchorHours = static_cast<double>(target) / rate / 3600.0;
            }
            std::printf("%10.3f %10.3f %10.3f %10.3f %12.3f %8.1f\n", static_cast<double>(target) / rate / 3600.0,
                        Gb(ProcessStatusKb("VmRSS")), Gb(ProcessStatusKb("RssAnon")), Gb(ProcessStatusKb("RssFile")),
                        static_cast<double>(CSampleStore::SpillBytes()) / (1 << 30), WallSeconds() - wall0);
            std::fflush(stdout);
            nextReport += reportFrames;
        }
        if (Gb(peakRss) > RSS_LIMIT_GB)
            break;
    }
    const double wall = WallSeconds() - wall0;
    const double cpu = ProcessCpuSeconds() - cpu0;
    // The last figure while recording, before the check reads everything back.
    const long lastRss = ProcessStatusKb("VmRSS");
    const double lastHours = static_cast<double>(rig.module->GetRecordedPointCount()) / rate / 3600.0;
    const long hwmRecording = ProcessStatusKb("VmHWM");
    const int64_t recorded = rig.module->GetRecordedPointCount();
    rig.module->Stop(false);

    // Every sample of every channel, read back after its pages were given back.
    const COnlineBlock& block = rig.module->GetBlockList().back();
    int64_t wrong = 0;
    int64_t missing = 0;
    std::string first;
    int channel = 0;
    for (const CDataChannel* data : block.GetChannels())
    {
        const CSampleStore& samples = data->GetSamples();
        missing += std::max<int64_t>(0, recorded - static_cast<int64_t>(samples.size()));
        const int64_t spoilAt = channel == 0 && bench::SpoilRequested() ? static_cast<int64_t>(samples.size() / 2) : -1;
        wrong += WrongSamples(samples, channel, setup, first, spoilAt);
        ++channel;
    }
    // The check reads the whole recording back faster than the trimmer gives its
    // file pages back, so the peak after it is mostly page cache the kernel may reclaim.
    const long hwmChecked = ProcessStatusKb("VmHWM");
    const double recordedHours = static_cast<double>(recorded) / rate / 3600.0;
    std::printf("recorded %.3f h (%lld frames, %d channels) in %.1f s wall (x%.1f real time), %.1f s CPU; peak VmRSS "
                "%.3f GB while recording (VmHWM %.3f GB), VmHWM %.3f GB once every sample was read back; %lld samples "
                "differ, %lld missing%s%s\n",
                recordedHours, static_cast<long long>(recorded), channel, wall, recordedHours * 3600.0 / wall, cpu,
                Gb(peakRss), Gb(hwmRecording), Gb(hwmChecked), static_cast<long long>(wrong),
                static_cast<long long>(missing), first.empty() ? "" : "; first: ", first.c_str());
    if (anchorRss >= 0 && recordedHours > anchorHours)
    {
        const double growth = (Gb(lastRss) - Gb(anchorRss)) / (lastHours - anchorHours);
        const double samplesAlone = rate * 3600.0 * channel * sizeof(float) / (1024.0 * 1024.0 * 1024.0);
        std::printf("VmRSS %.3f GB at %.3f h (anchor), %.3f GB at %.3f h: %.3f GB per recorded hour, %.3f of the "
                    "%.3f GB an hour the samples alone take in memory; load average %.2f at the end\n",
                    Gb(anchorRss), anchorHours, Gb(lastRss), lastHours, growth, growth / samplesAlone, samplesAlone,
                    LoadAverage());
    }
    const bool right = wrong == 0 && missing == 0 && recorded == total && channel == setup.recording.inputs;
    char what[128];
    std::snprintf(what, sizeof what, "peak VmRSS GB while recording %.3g h", hours);
    const bool met = bench::PrintGoal("bench_long_recording/" + setupName, what, Gb(peakRss), "<", RSS_LIMIT_GB, right);
    // A wrong recording is a failed run (exit 1) whatever its memory; so is memory over the limit.
    return met && right ? 0 : 1;
}
} // namespace

int main(int argc, char** argv)
{
    bench::PrintAnchor("bench_long_recording",
                       "every sample of every channel against the simulator's documented words (an affine image of the "
                       "word sequence, a constant input constant); the memory anchor is the resident memory at the first "
                       "report, beside the growth the samples alone would need");
    std::string setup = "kym556";
    double hours = 0.5;
    double reportMinutes = 10.0;
    bool inMemory = false;
    std::printf("command:");
    for (int i = 0; i < argc; ++i)
        std::printf(" %s", argv[i]);
    std::printf("\n");
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg.rfind("--setup=", 0) == 0)
            setup = arg.substr(8);
        else if (arg.rfind("--hours=", 0) == 0)
            hours = std::atof(arg.c_str() + 8);
        else if (arg.rfind("--report-minutes=", 0) == 0)
            reportMinutes = std::atof(arg.c_str() + 17);
        else if (arg == "--in-memory")
            inMemory = true;
        else
        {
            std::fprintf(stderr, "usage: %s [--setup=kym556|kym769] [--hours=H] [--report-minutes=M] [--in-memory]\n",
                         argv[0]);
            return 2;
        }
    }
    if (!(hours > 0.0) || !(reportMinutes > 0.0) || (setup != "kym556" && setup != "kym769"))
    {
        std::fprintf(stderr, "%s: bad setup, hours or report interval\n", argv[0]);
        return 2;
    }
    wxInitializer init;
    if (!init.IsOk())
        return 2;
    return Run(setup, hours, reportMinutes, inMemory);
}
