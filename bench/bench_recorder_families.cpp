// Every simulated recorder family at its highest rate with every channel on
// (each analog input, each output recorded, the digital inputs), recorded to file
// through the whole acquisition road: the simulated recorder filling its
// sub-frames, the USB reader thread and its receive ring, the driver's
// conversion in the data module's chart step, the recording block and the
// buffer files. The recorder's clock is stepped chunk by chunk, so nothing waits
// for real time; after each step of the clock the reader takes the bytes and the
// chart step runs until nothing is left.
//
// BM_RecorderFamily/<row>: one recording in a fresh data module. Counters:
//   x_real_time  recorded seconds over the CPU time of the whole process (every
//                thread: reader, simulated recorder, step, idle worker) from the
//                first step of the clock to the last chart step; the goal is 100
//   step_x       the same over the CPU of the process while the chart step ran
//   wall_x       recorded seconds over the wall time of that stretch
//   sim_pct      the share of x_real_time's CPU that filling the sub-frames
//                costs (timed apart afterwards on this thread, in the reader's
//                pieces of at most 8 KiB): the simulated recorder's own work,
//                which a real recorder does in its own hardware
//   prog_x       recorded seconds over the process's CPU less that share: the
//                program's acquisition alone (reader, hand-over, decode,
//                converters, stores, buffer files)
//   user_ms, sys_ms   the whole process's CPU, split
//   floor_x      the anchor beside x_real_time, measured in the same run: recorded
//                seconds over the CPU that fresh memory and buffer files for the
//                samples of the timed stretch cost by themselves, asked of the system
//                directly (the memory mapped and written as a recording's stores
//                are, the files written in the writer's pieces: floor_memory_ms,
//                floor_file_ms); the first recording of a process can be no faster
//                than this on the machine at that moment, a later one may be, as its
//                stores take memory that earlier stores gave back
//   floor_pct    the floor's CPU as a share of prog_x's: how much of the
//                program's acquisition the fresh memory and file pages alone take
//                (measured apart, so it may pass 100 when the system's cost of
//                fresh pages changes between the two)
//   stop_ms      the process's CPU of the stop after the timed stretch (the
//                buffer files closed, the recording's block made)
//   step_ns      the user CPU of the chart step's thread per stored sample: the
//                program's own work on each sample (driver, converters, filters,
//                stores, buffer-file bytes) without the system's fresh pages and
//                file writes, which floor_x prices, and without the simulator.
//                The system splits a thread's CPU into user and system time by
//                clock ticks, so a run of a few tens of milliseconds gives it to
//                some 10 %; compare several runs.
//   load         the one-minute load average at the end of the run
// The run fails (an error, and a non-zero exit) when a channel is missing, holds
// another number of samples than the recorder sent, or holds other values: every
// recorded sample is compared with the words the simulated recorder sent. A
// channel whose recording path is linear must be an affine image of its word
// (mean of the sub-frames of a sample), found without the program's converters;
// a channel with a sensor converter is compared with its own word fed one at a
// time through a fresh copy of the channel's converter. After the runs a table
// gives every family's figures and marks those below the goal, and one GOAL line
// per family (x_real_time against 100, or against 0.8 x floor_x where the floor
// of the same run is below 100) and one for the MU5's step_ns against the
// KYM556's.
#include "LoadAverage.h"
#include "OutputCheck.h"
#include "SimulatedAcquisitionRig.h"
#include "ToolkitMain.h"

#include "channels/UnitsConverter.h"
#include "channels/DataChannel.h"
#include "data/OnlineBlock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include <sys/mman.h>
#include <sys/resource.h>

namespace {

constexpr double GOAL_X = 100.0;
// Where the machine's floor is below the goal, the share of it to reach instead.
constexpr double FLOOR_SHARE = 0.8;
// Most sub-frames a driver may drop at the start of the stream.
constexpr int64_t MAX_SKIP = 4096;

struct FamilyRow
{
    const char* label;
    std::string entry;
    double seconds = 4.0; // of recording
    int chunkMs = 100;
    bool stepFinding = false;
    bool stepStarting = false;
};

// Families whose identification or start waits for sub-frames while the clock
// stands (letter recorders, bio-amplifiers, the oximeter family) step it then.
const FamilyRow FAMILY_ROWS[] = {
    {"kym366", "kym366:serial=2021B55BNCH1F5", 4.0},
    {"kym366p", "kym366p:serial=2021B55BNCH2F5", 4.0},
    {"qv366j", "qv366j", 4.0, 100, false, true},
    {"kym551", "kym551:serial=2021B55N551F5", 4.0},
    {"kym769 (7)", "kym769:model=7", 4.0},
    {"kym769 (9)", "kym769:model=9", 4.0},
    {"kym9xx (12)", "kym9xx:model=12", 4.0},
    {"kym9xx (15)", "kym9xx:model=15", 4.0},
    {"kym331", "kym331", 4.0, 100, true, true},
    {"kym539", "kym539", 4.0, 100, true, true},
    {"kym339", "kym339", 4.0, 100, true, true},
    {"oju966", "oju966", 4.0, 100, true, true},
    {"oju969", "oju969", 4.0, 100, true, true},
    {"po2366", "po2366", 10.0, 250, true, true},
    {"lns366", "lns366:serial=BENCH2024N1F5", 4.0},
    {"ju366", "ju366:serial=BENCH2024N2F5", 10.0, 250},
    {"ju566", "ju566:serial=BENCH2024N3F5", 10.0, 250},
    {"k7w", "k7w:serial=BENCH1F1", 4.0, 100, false, true},
    {"gsr", "gsr:serial=BENCH1F1", 4.0, 100, false, true},
    {"bio1v2", "bio1v2:serial=BENCH1F1", 4.0, 100, false, true},
    {"bio9v2", "bio9v2:serial=BENCH1F1", 4.0, 100, false, true},
    {"ecg35v2", "ecg35v2:serial=BENCH1F1", 4.0, 100, false, true},
    {"ecg8", "ecg8:serial=BENCH1F1", 4.0, 100, false, true},
    {"ecg35", "ecg35:serial=BENCH1F1", 4.0, 100, false, true},
    {"bio1", "bio1:serial=BENCH1F1", 4.0, 100, false, true},
    {"bio9", "bio9:serial=BENCH1F1", 4.0, 100, false, true},
    {"eeg", "eeg:serial=BENCH1F1", 10.0, 250, false, true},
    {"durvanelpleck", "durvanelpleck:serial=BENCH1F1", 10.0, 250, false, true},
    {"brenvik", "brenvik:serial=BENCH1F1", 10.0, 250, false, true},
    {"kym556", "kym556:serial=2021B55N1F12", 4.0},
    {"kym553", "kym553:serial=2021B55N2F12", 4.0},
    {"mu5", "mu5:serial=2021B55MU5BENCH", 4.0},
    {"mu5su2", "mu5su2:serial=2021B55MU5BENCH", 4.0},
    {"mu5su2t", "mu5su2t:serial=2021B55MU5BENCH", 4.0},
};

// What the table at the end shows of each family's last run.
struct FamilyFigures
{
    double x = 0, stepX = 0, wallX = 0, simPct = 0, load = 0, rate = 0, floorX = 0, progX = 0, floorPct = 0;
    double stepNs = 0;
    int channels = 0;
    int64_t samples = 0;
    bool done = false;
    std::string problem;
};
std::map<int, FamilyFigures>& Figures()
{
    static std::map<int, FamilyFigures> figures;
    return figures;
}

// ---------------------------------------------------------------------------
// The check of the recorded values against the sub-frames the recorder sent.

// The unsigned word at a position of a sub-frame.
uint64_t WordAt(const uint8_t* subFrame, size_t position, size_t wordBytes)
{
    uint64_t w = 0;
    for (size_t b = 0; b < wordBytes; ++b)
        w |= static_cast<uint64_t>(subFrame[position * wordBytes + b]) << (8 * b);
    return w;
}

// The word read as two's complement.
double SignedValue(uint64_t w, size_t wordBytes)
{
    const uint64_t sign = uint64_t{1} << (8 * wordBytes - 1);
    return w & sign ? static_cast<double>(w) - 2.0 * static_cast<double>(sign) : static_cast<double>(w);
}

struct SentFrames
{
    std::vector<uint8_t> bytes;
    size_t subFrameBytes = 0;
    size_t wordBytes = 2;
    size_t words = 0;
    uint64_t count = 0;

    // The mean of the word at `position` over sub-frames first..first+n-1, the
    // words unsigned or two's complement; NaN past the end.
    double Mean(uint64_t first, int n, size_t position, bool signedWords) const
    {
        if (first + static_cast<uint64_t>(n) > count)
            return std::nan("");
        double sum = 0.0;
        for (int j = 0; j < n; ++j)
        {
            const uint64_t w = WordAt(bytes.data() + (first + j) * subFrameBytes, position, wordBytes);
            sum += signedWords ? SignedValue(w, wordBytes) : static_cast<double>(w);
        }
        return sum / n;
    }
};

// The largest distance of y from the least-squares line a x + b, relative to the
// spread of y; and whether x and y vary at all. Samples with x NaN count as a misfit.
struct AffineFit
{
    double worst = INFINITY;
    bool constantX = true;
    bool constantY = true;
};
AffineFit FitAffine(const std::vector<double>& x, const std::vector<double>& y)
{
    AffineFit fit;
    const size_t n = x.size();
    if (n == 0 || y.size() != n)
        return fit;
    double sx = 0, sy = 0, sxx = 0, sxy = 0, lowY = y[0], highY = y[0];
    for (size_t i = 0; i < n; ++i)
    {
        if (!std::isfinite(x[i]) || !std::isfinite(y[i]))
            return fit;
        fit.constantX = fit.constantX && x[i] == x[0];
        sx += x[i];
        sy += y[i];
        sxx += x[i] * x[i];
        sxy += x[i] * y[i];
        lowY = std::min(lowY, y[i]);
        highY = std::max(highY, y[i]);
    }
    fit.constantY = lowY == highY;
    if (fit.constantX || fit.constantY)
    {
        // A constant word gives a constant channel, and only that.
        fit.worst = fit.constantX && fit.constantY ? 0.0 : INFINITY;
        return fit;
    }
    const double dn = static_cast<double>(n);
    const double a = (dn * sxy - sx * sy) / (dn * sxx - sx * sx);
    const double b = (sy - a * sx) / dn;
    double worst = 0.0;
    for (size_t i = 0; i < n; ++i)
        worst = std::max(worst, std::fabs(y[i] - (a * x[i] + b)));
    fit.worst = worst / (highY - lowY);
    return fit;
}

// The hardware channel a block channel records, from its channel number.
CHardwareChannel* HardwareChannelOf(CDevice& device, const CDataChannel& channel)
{
    const int index = channel.GetChannelIndex();
    const int output = index - CAcquisitionSettings::FIRST_OUTPUT_CHANNEL;
    const int digital = index - CAcquisitionSettings::FIRST_DIGITAL_INPUT_CHANNEL;
    auto pick = [](auto& table, int i) -> CHardwareChannel* {
        return i >= 0 && i < static_cast<int>(table.size()) ? &table[static_cast<size_t>(i)] : nullptr;
    };
    if (digital >= 0)
        return pick(device.GetDigitalInputChannels(), digital - device.GetFirstDin());
    if (output >= 0)
        return pick(device.GetOutputChannels(), output - device.GetFirstOutput());
    return pick(device.GetAnalogChannels(), index - device.GetFirstAnalog());
}

// Whether the channel's path from word to sample is linear: the plain converter
// (or none) and no anti-aliasing filter at work.
bool IsLinearPath(const CHardwareChannel& channel)
{
    const CKymHardwareChUnitsConverter* converter = channel.GetConverter();
    const bool plain = converter == nullptr || typeid(*converter) == typeid(CKymHardwareChUnitsConverter);
    return plain && channel.GetFilter().IsPassThrough();
}

// The stored samples of one channel as doubles, the device sample of stored
// sample 0 (after the samples the channel's filters settle in) and the count.
struct RecordedChannel
{
    std::vector<double> values;
    int64_t firstDeviceSample = 0;
};
RecordedChannel Recorded(const CDataChannel& channel)
{
    RecordedChannel r;
    r.firstDeviceSample = channel.GetSettlingCount();
    r.values.resize(static_cast<size_t>(channel.GetSampleCount()));
    for (int i = 0; i < channel.GetSampleCount(); ++i)
        r.values[static_cast<size_t>(i)] = channel.GetSample(i);
    return r;
}

// The word means of device samples first..first+n-1 at a position, `skip`
// sub-frames after the start of the stream.
std::vector<double> WordMeans(const SentFrames& sent, size_t position, bool signedWords, uint64_t skip,
                              int oversampling, int64_t first, size_t n)
{
    std::vector<double> x(n);
    for (size_t i = 0; i < n; ++i)
        x[i] = sent.Mean(skip + static_cast<uint64_t>(first + static_cast<int64_t>(i)) * oversampling, oversampling,
                         position, signedWords);
    return x;
}

// A sensor converter's channel: its word fed one at a time through a fresh copy
// of the channel, scaled like the recording's samples. Worst distance relative to
// the spread of the samples (or to 1 for a constant channel).
double CompareThroughFreshCopy(const CHardwareChannel& hardware, const CDataChannel& data, const SentFrames& sent,
                               size_t position, bool signedWords, uint64_t skip, int oversampling,
                               const RecordedChannel& recorded)
{
    CAnalogInChannel fresh(hardware);
    fresh.SetSampling(static_cast<float>(oversampling), hardware.GetOutputRate(), hardware.GetMode());
    const size_t n = recorded.values.size();
    double worst = 0.0, low = INFINITY, high = -INFINITY;
    uint64_t sub = skip;
    for (int64_t k = 0; k < recorded.firstDeviceSample + static_cast<int64_t>(n); ++k)
    {
        for (int j = 0; j < oversampling; ++j, ++sub)
        {
            if (sub >= sent.count)
                return INFINITY;
            const uint64_t w = WordAt(sent.bytes.data() + sub * sent.subFrameBytes, position, sent.wordBytes);
            if (sent.wordBytes <= 2 && signedWords)
                fresh.AddSample(static_cast<int16_t>(static_cast<uint16_t>(w)));
            else if (sent.wordBytes <= 2)
                fresh.AddSample(static_cast<uint16_t>(w));
            else if (signedWords)
                fresh.AddSample(static_cast<int32_t>(SignedValue(w, sent.wordBytes)));
            else
                fresh.AddSample(static_cast<uint32_t>(w));
        }
        const double v = fresh.TakeAverage();
        if (k < recorded.firstDeviceSample)
            continue;
        const double expected =
            static_cast<float>(static_cast<double>(static_cast<float>(v)) * data.GetSlope() + data.GetOffset());
        const double got = recorded.values[static_cast<size_t>(k - recorded.firstDeviceSample)];
        low = std::min(low, got);
        high = std::max(high, got);
        if (!(std::fabs(got - expected) <= std::fabs(expected) * 1e-6) && !(got == expected))
            worst = std::max(worst, std::isfinite(got - expected) ? std::fabs(got - expected) : INFINITY);
    }
    return worst / (high > low ? high - low : 1.0);
}

// Empty when every channel holds what the recorder sent; otherwise what is wrong.
std::string CheckRecordedValues(CDevice& device, const COnlineBlock& block, const SentFrames& sent,
                                int oversampling, int64_t maxSkip, int64_t& foundSkip)
{
    const std::vector<CDataChannel*>& channels = block.GetChannels();
    // A linear path with averaging of several sub-frames and its anti-aliasing
    // filter is affine only up to the filter's work; without either, exactly.
    const double tolerance = oversampling > 1 ? 2e-2 : 1e-5;
    std::vector<bool> used(sent.words, false);
    int64_t skip = -1; // sub-frames before the first device sample, found on the first varying channel
    for (size_t c = 0; c < channels.size(); ++c)
    {
        const CDataChannel& data = *channels[c];
        CHardwareChannel* hardware = HardwareChannelOf(device, data);
        if (hardware == nullptr)
            return "channel " + std::to_string(data.GetChannelIndex()) + " has no hardware channel";
        RecordedChannel recorded = Recorded(data);
        // VGF_BENCH_SPOIL=1 changes one sample of the first channel as it is read
        // (the check of the values must catch it).
        if (c == 0)
            bench::SpoilIfRequested(recorded.values);
        if (recorded.values.empty())
            return "channel " + std::to_string(data.GetChannelIndex()) + " holds no samples";
        const bool linear = IsLinearPath(*hardware);
        // Positions in order from this channel's own, unused ones first.
        std::vector<size_t> positions;
        for (size_t p = 0; p < sent.words; ++p)
            positions.push_back((c + p) % sent.words);
        std::stable_partition(positions.begin(), positions.end(), [&](size_t p) { return !used[p]; });
        double best = INFINITY;
        size_t bestPosition = 0;
        int64_t bestSkip = skip;
        for (size_t p : positions)
        {
            for (int64_t s = skip >= 0 ? skip : 0; s <= (skip >= 0 ? skip : maxSkip); ++s)
            {
                double worst = INFINITY;
                if (linear)
                {
                    AffineFit fit;
                    for (bool signedWords : {false, true})
                        if (!(fit.worst <= tolerance))
                            fit = FitAffine(WordMeans(sent, p, signedWords, static_cast<uint64_t>(s), oversampling,
                                                      recorded.firstDeviceSample, recorded.values.size()),
                                            recorded.values);
                    worst = fit.worst;
                    // A constant channel fits any constant word: it cannot fix the skip.
                    if (fit.constantY && skip < 0)
                        s = maxSkip;
                }
                else
                    for (bool signedWords : {false, true})
                        if (!(worst <= tolerance))
                            worst = std::min(worst, CompareThroughFreshCopy(*hardware, data, sent, p, signedWords,
                                                                            static_cast<uint64_t>(s), oversampling,
                                                                            recorded));
                if (worst < best)
                {
                    best = worst;
                    bestPosition = p;
                    bestSkip = s;
                }
                if (best <= tolerance)
                    break;
            }
            if (best <= tolerance)
                break;
        }
        if (!(best <= tolerance))
            return "channel " + std::to_string(data.GetChannelIndex()) + " (" +
                   (linear ? "an affine image of its word" : "its word through a copy of its converter") +
                   ") matches no word the recorder sent: worst distance " + std::to_string(best) +
                   " of its spread";
        used[bestPosition] = true;
        const bool varies = *std::min_element(recorded.values.begin(), recorded.values.end()) !=
                            *std::max_element(recorded.values.begin(), recorded.values.end());
        if (skip < 0 && varies)
            skip = bestSkip;
    }
    if (skip < 0)
        return "no channel varies: the recording shows nothing of the recorder's waveforms";
    foundSkip = skip;
    return {};
}

// ---------------------------------------------------------------------------
// The floor: what any recording of that many samples must ask of the system.

// Process CPU seconds to give `channels` fresh memory for `samples` floats each,
// reserved as a recording reserves its stores (room for its first seconds: from
// 2 MiB on a mapping aligned to and advised into huge pages, below that the heap)
// and written through, and to write their buffer files (the header and 10 bytes a
// sample, in the writer's 64 KiB pieces) into `folder`, each store's memory and
// file as the recording has them. Only the system's calls are used, none of the
// program's stores or writers: a store that took more memory or pages than it
// should would raise a floor built from it, and hide there.
struct Floor
{
    double memoryCpu = 0, fileCpu = 0;
};
Floor MemoryAndFileFloor(size_t channels, size_t samples, double rate, const std::string& folder)
{
    constexpr size_t HUGE_BYTES = size_t{2} << 20;
    std::vector<uint8_t> piece(CDataChannel::BUFFER_FILE_BUFFER_SIZE, 0x40);
    const size_t reserved =
        std::max(samples, static_cast<size_t>(rate * CDataChannel::RECORDING_RESERVE_SECONDS)) * sizeof(float);
    const bool huge = reserved >= HUGE_BYTES;
    const size_t bytes = (reserved + HUGE_BYTES - 1) / HUGE_BYTES * HUGE_BYTES;
    Floor floor;
    std::vector<std::pair<void*, size_t>> mappings;
    std::vector<void*> heap;
    for (size_t c = 0; c < channels; ++c)
    {
        const double cpu0 = ProcessCpuSeconds();
        float* start = nullptr;
        if (huge)
        {
            // One huge page more, so that the samples can start on a huge-page boundary.
            void* mapped =
                mmap(nullptr, bytes + HUGE_BYTES, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (mapped == MAP_FAILED)
                break;
            mappings.emplace_back(mapped, bytes + HUGE_BYTES);
            start = reinterpret_cast<float*>((reinterpret_cast<uintptr_t>(mapped) + HUGE_BYTES - 1) / HUGE_BYTES *
                                             HUGE_BYTES);
            madvise(start, bytes, MADV_HUGEPAGE);
        }
        else
        {
            start = static_cast<float*>(std::malloc(reserved));
            if (start == nullptr)
                break;
            heap.push_back(start);
        }
        std::fill(start, start + samples, 1.5f);
        benchmark::DoNotOptimize(start[samples / 2]);
        const double cpu1 = ProcessCpuSeconds();
        floor.memoryCpu += cpu1 - cpu0;
        const std::string path = folder + "/floor" + std::to_string(c) + ".dat";
        if (FILE* file = std::fopen(path.c_str(), "wb"))
        {
            std::setvbuf(file, nullptr, _IONBF, 0);
            size_t left = CDataChannel::BUFFER_FILE_HEADER_SIZE + samples * 10;
            while (left > 0)
            {
                const size_t n = std::min(left, piece.size());
                std::fwrite(piece.data(), 1, n, file);
                left -= n;
            }
            std::fclose(file);
        }
        floor.fileCpu += ProcessCpuSeconds() - cpu1;
    }
    for (const auto& [start, length] : mappings)
        munmap(start, length);
    for (void* start : heap)
        std::free(start);
    for (size_t c = 0; c < channels; ++c)
        std::remove((folder + "/floor" + std::to_string(c) + ".dat").c_str());
    return floor;
}

// ---------------------------------------------------------------------------

// Moves the clock chunk by chunk; after the reader took each chunk, the chart
// step runs until it has nothing left. False with `problem` set when a step fails.
struct RecordTimes
{
    double allCpu = 0, stepCpu = 0, wall = 0, user = 0, system = 0;
    double stepUser = 0;
};

// The calling thread's user CPU seconds.
double ThreadUserSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec) + static_cast<double>(usage.ru_utime.tv_usec) * 1e-6;
}
bool RecordAll(CSimulatedAcquisitionRig& rig, int chunkMs, int chunks, RecordTimes& times, std::string& problem)
{
    rusage usage0{};
    getrusage(RUSAGE_SELF, &usage0);
    const double all0 = ProcessCpuSeconds();
    const auto wall0 = std::chrono::steady_clock::now();
    for (int chunk = 0; chunk < chunks; ++chunk)
    {
        rig.recorder->AdvanceClock(static_cast<uint64_t>(chunkMs) * 1000);
        if (!rig.WaitForReader(&problem))
            return false;
        const double t0 = ProcessCpuSeconds();
        const double u0 = ThreadUserSeconds();
        int idle = 0;
        while (idle < 2)
        {
            const int32_t before = rig.module->GetRecordedPointCount();
            const int error = rig.module->ChartStep();
            if (error > 0)
            {
                problem = "the chart step failed: error " + std::to_string(error) + " in chunk " +
                          std::to_string(chunk + 1);
                return false;
            }
            idle = rig.module->GetRecordedPointCount() == before ? idle + 1 : 0;
        }
        times.stepCpu += ProcessCpuSeconds() - t0;
        times.stepUser += ThreadUserSeconds() - u0;
    }
    times.allCpu = ProcessCpuSeconds() - all0;
    times.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    rusage usage1{};
    getrusage(RUSAGE_SELF, &usage1);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
    times.user = seconds(usage1.ru_utime) - seconds(usage0.ru_utime);
    times.system = seconds(usage1.ru_stime) - seconds(usage0.ru_stime);
    return true;
}

void BM_RecorderFamily(benchmark::State& state)
{
    const int rowIndex = static_cast<int>(state.range(0));
    const FamilyRow& row = FAMILY_ROWS[rowIndex];
    state.SetLabel(row.label);
    FamilyFigures& figures = Figures()[rowIndex];
    figures = FamilyFigures{};
    auto fail = [&](const std::string& problem) {
        figures.problem = problem;
        state.SkipWithError(problem.c_str());
    };
    const int chunks = static_cast<int>(std::lround(row.seconds * 1000.0 / row.chunkMs));
    for (auto _ : state)
    {
        CSimulatedAcquisitionRig rig({.entry = row.entry,
                                      .rate = SimulatedRecording::HIGHEST_RATE,
                                      .inputs = SimulatedRecording::ALL,
                                      .outputs = SimulatedRecording::ALL,
                                      .digitalInputs = SimulatedRecording::ALL,
                                      .stepClockWhileFinding = row.stepFinding,
                                      .stepClockWhileStarting = row.stepStarting});
        if (!rig.ok)
            return fail("the simulated recorder was not found");
        if (const int result = rig.Start(); result != 0)
            return fail("the recording could not be started: " + std::to_string(result));
        CDevice& device = *rig.Device();
        const int oversampling = std::max(device.GetOversampling(), 1);
        const uint64_t sampledBefore = rig.recorder->GetSubFramesSampled();
        RecordTimes times;
        std::string problem;
        const bool recordedOk = RecordAll(rig, row.chunkMs, chunks, times, problem);
        if (!recordedOk)
            return fail(problem);
        if (rig.module->GetRecordedPointCount() == 0)
            return fail("nothing was recorded: the reader took " + std::to_string(device.GetUsb().GetReceived()) +
                        " bytes, the driver " + std::to_string(device.GetUsb().GetConsumed()) + "; the step says " +
                        std::to_string(rig.module->ChartStep()) + " at " + std::to_string(device.GetRate()) +
                        " per second, " + std::to_string(rig.recorder->GetSubFrameRate()) + " sub-frames per second");
        const double seconds = chunks * row.chunkMs / 1000.0;

        // What the recorder sent, filled again on this thread: its cost is the
        // simulator's share, its bytes the reference for the check.
        SentFrames sent;
        sent.subFrameBytes = rig.recorder->GetSubFrameBytes();
        sent.count = rig.recorder->GetSubFramesSampled();
        const uint64_t sampledInRun = sent.count - sampledBefore;
        sent.bytes.resize(sent.count * sent.subFrameBytes);
        // In pieces of the size the reader asks for at most (8 KiB), as it fills them.
        const uint64_t piece = std::max<uint64_t>(1, 8192 / std::max<size_t>(sent.subFrameBytes, 1));
        const double sim0 = ThreadCpuSeconds();
        for (uint64_t first = 0; first < sent.count; first += piece)
            rig.recorder->RenderSubFrames(first, std::min(piece, sent.count - first),
                                          sent.bytes.data() + first * sent.subFrameBytes);
        const double simAll = ThreadCpuSeconds() - sim0;
        const double simCpu = sent.count > 0 ? simAll * static_cast<double>(sampledInRun) / sent.count : 0.0;

        const double stop0 = ProcessCpuSeconds();
        rig.module->Stop(false);
        const double stopCpu = ProcessCpuSeconds() - stop0;
        if (rig.module->GetBlockList().empty())
            return fail("the recording left no block");
        const COnlineBlock& block = rig.module->GetBlockList().back();
        const int channels = rig.recording.Channels();
        if (static_cast<int>(block.GetChannels().size()) != channels || channels != device.GetActiveTotal())
            return fail("the block holds " + std::to_string(block.GetChannels().size()) + " channels, " +
                        std::to_string(channels) + " were turned on and the recorder records " +
                        std::to_string(device.GetActiveTotal()));
        sent.words = block.GetChannels().size();
        sent.wordBytes = sent.subFrameBytes % sent.words == 0 ? sent.subFrameBytes / sent.words : 2;
        sent.words = sent.subFrameBytes / sent.wordBytes;
        // Every channel holds as many samples: a channel whose filter settles
        // leaves out its first samples (its delay), and the block then ends every
        // channel as early. The sub-frames the driver dropped at the start (found
        // by the check of the values) and a partial sample at the end are all the
        // recording may lack.
        const auto perChannel = static_cast<int64_t>(block.GetChannels().front()->GetSampleCount());
        int64_t settling = 0;
        int64_t stored = 0;
        for (const CDataChannel* channel : block.GetChannels())
        {
            if (channel->GetSampleCount() != perChannel)
                return fail(MissingText("samples", perChannel, channel->GetSampleCount(), perChannel) +
                            " (channel " + std::to_string(channel->GetChannelIndex()) + ")");
            settling = std::max<int64_t>(settling, channel->GetSettlingCount());
            stored += channel->GetSampleCount();
        }
        const int64_t deviceSamples = perChannel + settling;
        const int64_t unrecorded = static_cast<int64_t>(sent.count) - deviceSamples * oversampling;
        if (unrecorded < 0)
            return fail("more samples recorded than the recorder sent");
        int64_t skip = 0;
        if (const std::string wrong = CheckRecordedValues(device, block, sent, oversampling,
                                                          std::min<int64_t>(unrecorded, MAX_SKIP), skip);
            !wrong.empty())
            return fail(wrong);
        // What was sent after the last recorded sample: less than one sample.
        const int64_t tail = unrecorded - skip;
        if (tail >= oversampling)
            return fail(std::to_string(tail) + " sub-frames at the end of the stream were not recorded");

        // The floor measured now, beside the recording's figures: fresh memory and
        // file pages for what the recording stored during the timed stretch.
        const auto timedSamples = static_cast<size_t>(std::lround(device.GetRate() * seconds));
        const Floor floor =
            MemoryAndFileFloor(block.GetChannels().size(), timedSamples, device.GetRate(), rig.folder.Str());
        figures.floorX = seconds / (floor.memoryCpu + floor.fileCpu);
        state.counters["floor_memory_ms"] = floor.memoryCpu * 1e3;
        state.counters["floor_file_ms"] = floor.fileCpu * 1e3;
        figures.x = seconds / times.allCpu;
        figures.stepX = seconds / times.stepCpu;
        figures.wallX = seconds / times.wall;
        figures.simPct = 100.0 * simCpu / times.allCpu;
        const double programCpu = times.allCpu - simCpu;
        figures.progX = seconds / programCpu;
        figures.floorPct = 100.0 * (floor.memoryCpu + floor.fileCpu) / programCpu;
        figures.load = LoadAverage();
        figures.rate = device.GetRate();
        figures.channels = channels;
        figures.samples = stored;
        figures.stepNs = stored > 0 ? times.stepUser * 1e9 / static_cast<double>(stored) : 0.0;
        figures.done = true;
        state.SetIterationTime(times.allCpu);
        state.counters["x_real_time"] = figures.x;
        state.counters["step_x"] = figures.stepX;
        state.counters["wall_x"] = figures.wallX;
        state.counters["sim_pct"] = figures.simPct;
        state.counters["user_ms"] = times.user * 1e3;
        state.counters["sys_ms"] = times.system * 1e3;
        state.counters["rate"] = device.GetRate();
        state.counters["oversampling"] = oversampling;
        state.counters["channels"] = channels;
        state.counters["load"] = figures.load;
        state.counters["floor_x"] = figures.floorX;
        state.counters["prog_x"] = figures.progX;
        state.counters["floor_pct"] = figures.floorPct;
        state.counters["stop_ms"] = stopCpu * 1e3;
        state.counters["step_ns"] = figures.stepNs;
    }
}
BENCHMARK(BM_RecorderFamily)
    ->DenseRange(0, static_cast<int>(std::size(FAMILY_ROWS)) - 1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// 100 x real time, or 0.8 x the floor of the same run where that floor is below 100.
double GoalOf(const FamilyFigures& f)
{
    return f.floorX < GOAL_X ? FLOOR_SHARE * f.floorX : GOAL_X;
}

void PrintTable()
{
    if (Figures().empty())
        return;
    std::printf("\nEvery family at its highest rate with every channel on (x real time by the CPU of the whole "
                "process; goal %.0f):\n",
                GOAL_X);
    std::printf("%-14s %9s %4s %10s %9s %8s %8s %6s %8s %8s %7s %8s %6s  %s\n", "family", "rate", "ch", "samples/s",
                "x_real", "step_x", "wall_x", "sim%", "prog_x", "floor_x", "floor%", "step_ns", "load", "");
    for (const auto& [index, f] : Figures())
    {
        if (!f.done)
        {
            std::printf("%-14s  FAILED: %s\n", FAMILY_ROWS[index].label, f.problem.c_str());
            continue;
        }
        std::printf("%-14s %9.0f %4d %10.0f %9.1f %8.1f %8.1f %6.1f %8.1f %8.1f %7.1f %8.2f %6.2f  %s\n",
                    FAMILY_ROWS[index].label, f.rate, f.channels, f.rate * f.channels, f.x, f.stepX, f.wallX,
                    f.simPct, f.progX, f.floorX, f.floorPct, f.stepNs, f.load,
                    f.x >= GoalOf(f) ? "" : "below the goal");
    }
}

constexpr const char* NAME = "bench_recorder_families";

// One line per family that ran, and the MU5's own work per sample beside the
// KYM556's when both ran.
void PrintGoals()
{
    const FamilyFigures* mu5 = nullptr;
    const FamilyFigures* kym556 = nullptr;
    for (const auto& [index, f] : Figures())
    {
        const std::string label = FAMILY_ROWS[index].label;
        if (!f.done)
        {
            bench::PrintGoal(NAME, label + " x real time by process CPU", 0.0, ">=", GOAL_X, false);
            continue;
        }
        const double target = GoalOf(f);
        bench::PrintGoal(NAME, label + " x real time by process CPU" + (target < GOAL_X ? " (0.8 x floor_x)" : ""),
                         f.x, ">=", target);
        if (label == "mu5")
            mu5 = &f;
        if (label == "kym556")
            kym556 = &f;
    }
    if (mu5 && kym556)
        bench::PrintGoal(NAME, "mu5 step_ns (own user CPU a sample) against kym556's", mu5->stepNs, "<=",
                         kym556->stepNs);
}

} // namespace

int main(int argc, char** argv)
{
    bench::PrintAnchor("bench_recorder_families",
                       "every recorded sample against what the simulated recorder sent; timed beside the floor: the "
                       "fresh memory and buffer-file writes of the same samples asked of the system directly, in the "
                       "same run");
    AddCounterGoal("", "x_real_time", ">=", 100.0);
    const int result = RunBenchmarksWithToolkit(argc, argv);
    PrintTable();
    PrintGoals();
    for (const auto& [index, f] : Figures())
        if (!f.done)
            return 1;
    return result;
}
