// Cropping and down-sampling one hour of 16 channels at 1 kHz (57.6 million samples,
// 230 MB of channel buffer files), next to `cp` of the same buffer files run in the
// same process on the same folder: the anchor both edits are measured against (goal:
// each within twice the copy's wall time).
//
// Each edit starts from the same block in memory (restored outside the timing) whose
// folder holds its buffer files, as after a recording. The crop keeps 1 s .. 3599 s
// and writes the new folder; the down-sampling halves the rate and rewrites the
// folder in place. Every run is checked: 16 channels, and every sample in memory and
// in every buffer file (read here on its own) equal to the value of the formula the
// block was made from (the mean of each pair for the down-sampling).
// VGF_BENCH_SPOIL=1 changes one sample before the check (the run must fail).
//
// Folder: $VGF_BENCH_FOLDER, else "bench_crop_downsample.data" in the current folder
// (removed at the end).
#include "acquisition/AcquisitionSettings.h"
#include "channels/DataChannel.h"
#include "data/Block.h"

#include <benchmark/benchmark.h>

#include "BenchmarkMain.h"
#include <wx/init.h>
#include <wx/log.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace
{
namespace fs = std::filesystem;

constexpr int CHANNELS = 16;
constexpr double RATE = 1000.0;
constexpr int32_t SAMPLES = 3600 * 1000;
constexpr int32_t CROP_FIRST = 1000;        // 1 s
constexpr int32_t CROP_LAST = 3599 * 1000;  // 3599 s

// Sample i of channel c: exact in single precision, different in every channel.
float SampleValue(int c, int32_t i) { return static_cast<float>(c * 10 + i % 1000); }

fs::path Root()
{
    const char* env = std::getenv("VGF_BENCH_FOLDER");
    return env != nullptr && *env != '\0' ? fs::path(env) : fs::current_path() / "bench_crop_downsample.data";
}

// The recorded block and its folder "<root>/blk0" with one buffer file per channel.
struct Recording
{
    fs::path root = Root();
    fs::path folder = root / "blk0";
    CBlock block{0};

    Recording()
    {
        fs::remove_all(root);
        fs::create_directories(folder);
        CAcquisitionSettings s;
        s.m_ain_settings.assign(CHANNELS, CChannelUnitsSettings());
        s.SetAnalogChannelBits((uint64_t{1} << CHANNELS) - 1);
        s.SetSpeed(RATE);
        s.SetPointCount(SAMPLES);
        s.SetStartTime(wxDateTime(1, wxDateTime::Jan, 2024, 10, 0, 0));
        block.GetAcquisitionSettings() = s;
        block.CreateChannels();
        for (int c = 0; c < CHANNELS; ++c)
        {
            CDataChannel* channel = block.FindDataChannel(c);
            CSampleStore& samples = channel->GetSamplesForWriting();
            for (int32_t i = 0; i < SAMPLES; ++i)
                samples.push_back(SampleValue(c, i));
            const wxString path = channel->BufferFilePath(folder.string());
            if (channel->WriteRangeToFile(0, SAMPLES, path) != 0)
                throw std::runtime_error("cannot write " + path.ToStdString());
        }
        block.SetWorkingFolder(folder.string());
    }
    ~Recording() { fs::remove_all(root); }
};

Recording& TheRecording()
{
    static Recording recording;
    return recording;
}

// The samples of a buffer file read here on their own: a header of 128 bytes, then
// each sample as a 10-byte extended value, most significant byte first (byte for
// byte the reverse of this machine's long double).
std::vector<double> ReadBufferFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<double> values;
    static_assert(sizeof(long double) >= 10);
    for (size_t at = 128; at + 10 <= bytes.size(); at += 10)
    {
        char reversed[sizeof(long double)] = {};
        std::reverse_copy(bytes.data() + at, bytes.data() + at + 10, reversed);
        long double v = 0.0L;
        std::memcpy(&v, reversed, sizeof v);
        values.push_back(static_cast<double>(v));
    }
    return values;
}

// Empty when the block and its folder hold `count` samples per channel whose sample j
// is SampleValue(c, first + j * step) (the mean of a pair for step 2), every sample
// in memory and in every buffer file; else what differs. With VGF_BENCH_SPOIL=1 one
// sample of the last channel in memory is changed as it is read (the check must
// catch it).
std::string Check(const CBlock& block, const fs::path& folder, int32_t count, int32_t first, int32_t step)
{
    const auto expected = [&](int c, int64_t j) {
        const int32_t i = first + static_cast<int32_t>(j) * step;
        return step == 1 ? SampleValue(c, i) : (SampleValue(c, i) + SampleValue(c, i + 1)) / 2.0f;
    };
    for (int c = 0; c < CHANNELS; ++c)
    {
        const CDataChannel* channel = block.FindDataChannel(c);
        if (channel == nullptr)
            return "channel " + std::to_string(c) + " missing";
        if (channel->GetSampleCount() != count)
            return "channel " + std::to_string(c) + " holds " + std::to_string(channel->GetSampleCount());
        const std::string name = "channel " + std::to_string(c);
        std::string fault = bench::CompareAll(
            name + " in memory", channel->GetSamples(), [&](int64_t j) { return expected(c, j); }, c == CHANNELS - 1);
        if (!fault.empty())
            return fault;
        const fs::path file = folder / CDataChannel::BufferFileName(c).ToStdString();
        const std::vector<double> stored = ReadBufferFile(file);
        if (stored.size() != static_cast<size_t>(count))
            return file.string() + " holds " + std::to_string(stored.size()) + " samples";
        fault = bench::CompareAll(
            name + " buffer file", stored, [&](int64_t j) { return expected(c, j); }, false);
        if (!fault.empty())
            return fault;
    }
    if (block.GetPointCount() != count)
        return "point count " + std::to_string(block.GetPointCount());
    return {};
}

void EmptyFolder(const fs::path& folder)
{
    fs::remove_all(folder);
    fs::create_directories(folder);
}

// A copy of the recorded block with its samples, whose folder is `folder`.
std::unique_ptr<CBlock> FreshBlock(const CBlock& recorded, const fs::path& folder)
{
    auto block = std::make_unique<CBlock>(recorded);
    block->AssignFrom(recorded); // the copy constructor leaves the channels out
    block->SetWorkingFolder(folder.string());
    return block;
}

void BM_CopyBufferFiles(benchmark::State& state)
{
    Recording& r = TheRecording();
    const fs::path target = r.root / "copy";
    for (auto _ : state)
    {
        state.PauseTiming();
        EmptyFolder(target);
        const std::string command = "cp " + (r.folder / "CH*.dat").string() + " " + target.string();
        state.ResumeTiming();
        const int status = std::system(command.c_str());
        state.PauseTiming();
        int files = 0;
        for (const auto& entry : fs::directory_iterator(target))
            files += entry.file_size() >= static_cast<uintmax_t>(SAMPLES) * sizeof(float) ? 1 : 0;
        if (status != 0 || files != CHANNELS)
        {
            state.SkipWithError("cp did not copy every buffer file");
            break;
        }
        fs::remove_all(target);
        state.ResumeTiming();
    }
    state.counters["samples"] = static_cast<double>(SAMPLES) * CHANNELS;
}

void BM_Crop(benchmark::State& state)
{
    Recording& r = TheRecording();
    int run = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto block = FreshBlock(r.block, r.folder);
        const std::string suffix = "_c" + std::to_string(run++);
        state.ResumeTiming();
        const int32_t result = block->Crop({}, {}, CBlock::CROP_KEEP_BETWEEN, CROP_FIRST / RATE,
                                           (CROP_LAST - CROP_FIRST) / RATE, suffix);
        state.PauseTiming();
        const fs::path cropped = r.folder.string() + suffix;
        const std::string fault = result != 0 ? "crop returned " + std::to_string(result)
                                              : Check(*block, cropped, CROP_LAST - CROP_FIRST, CROP_FIRST, 1);
        fs::remove_all(cropped);
        if (!fault.empty())
        {
            state.SkipWithError(fault.c_str());
            break;
        }
        block.reset();
        state.ResumeTiming();
    }
    state.counters["samples"] = static_cast<double>(SAMPLES) * CHANNELS;
}

void BM_DownSample(benchmark::State& state)
{
    Recording& r = TheRecording();
    const fs::path work = r.root / "work";
    for (auto _ : state)
    {
        state.PauseTiming();
        // A folder of its own holding the block's buffer files, rewritten in place.
        EmptyFolder(work);
        for (const auto& entry : fs::directory_iterator(r.folder))
            fs::copy_file(entry.path(), work / entry.path().filename());
        auto block = FreshBlock(r.block, work);
        state.ResumeTiming();
        const int32_t result = block->DownSample(static_cast<float>(RATE / 2), {}, {});
        state.PauseTiming();
        std::string fault = result != 0 ? "down-sampling returned " + std::to_string(result)
                                        : Check(*block, work, SAMPLES / 2, 0, 2);
        if (fault.empty() && block->GetRate() != RATE / 2)
            fault = "rate not halved";
        if (!fault.empty())
        {
            state.SkipWithError(fault.c_str());
            break;
        }
        block.reset();
        state.ResumeTiming();
    }
    fs::remove_all(work);
    state.counters["samples"] = static_cast<double>(SAMPLES) * CHANNELS;
}

BENCHMARK(BM_CopyBufferFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Crop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_DownSample)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
} // namespace

int main(int argc, char** argv)
{
    bench::PrintAnchor("bench_crop_downsample",
                       "every sample in memory and in every buffer file (read here) against the formula the block was "
                       "made from, the mean of each pair for the down-sampling; timed beside cp of the same buffer files "
                       "(BM_CopyBufferFiles), in the same run");
    AddRatioGoal("BM_Crop", "BM_CopyBufferFiles", "<=", 2.0);
    AddRatioGoal("BM_DownSample", "BM_CopyBufferFiles", "<=", 2.0);
    wxInitializer init;
    wxLogNull quiet;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TheRecording();
    return RunSelectedBenchmarks();
}
