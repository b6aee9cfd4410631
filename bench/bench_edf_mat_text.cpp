// Imports and exports of whole recordings.
//
// Export: one hour of 16 channels at 1 kHz in a data module, written to EDF+, MAT
// and text by the data module's Export (as File > Export runs it: beside the
// target, then renamed over it). Each timed export is paired with a plain write
// of the same number of bytes (1 MiB fwrite calls into a file of the same folder),
// each into a new file (the previous output is removed first, untimed),
// in the same run and alternating which goes first, so that both meet the same
// machine; the figures are the medians of the pairs: wall and processor seconds
// (all threads) of each, their ratios, and the load average before and after.
// Goal: export wall and processor seconds each at most 2 x the plain write's. Every output is read back,
// untimed, every sample of it compared with the formula the hour was made from
// (EDFlib's reader for EDF+, within half a step of its scale, the MAT layout read
// byte for byte here, every text row against printf's "%g" of the formula) and its
// size compared: a wrong output fails the program.
//
// The same pairs as whole processes (BM_Process*): this program started again
// with --process, which builds the hour in a data module and either exports it
// as above or writes as many plain bytes, then ends; wall and processor seconds
// of each child (wait4), and, as each child measures them, of its export or plain
// write after the setup both share.
//
// Import: a 64-channel, 256 Hz, 10-minute EDF+ and a 16-channel, 1 kHz, 1-hour
// BDF+, both written through EDFlib before the timing; each run is checked,
// untimed: channels, samples per channel, and every sample of every channel
// against the formula the files were written from, within the files' step. The anchor is python3-mne's
// read_raw_edf(preload=True) on the same files, timed in the same run when MNE is
// installed (said so when it is not). File > Import as the program runs it, with
// its automatic save of the imported document (BM_ImportBDF16AndSave: the
// document's import, then its save of the data file, opened again and checked).
//
// Mixed rates (BM_ImportMixedBDF): a 10-minute BDF+ of four signals at 1024 a
// second and four slower ones (256, 256, 200 and 128 a second, sums of two sines
// inside the band the conversion keeps) that the import converts to 1024. Each
// run pairs the data module's import with MNE's read_raw_bdf of the same file
// (timed inside Python, its processor seconds), alternating which goes first;
// the figures are the medians. Every sample is checked, untimed: the signals at
// 1024 against their formula within the file's step, the converted ones against
// their sines at the block's times within three steps (from 1 s after the start
// to 1 s before the end, where the conversion's taps reach past the recording).
// Goal: the import's processor seconds at most 1.5 x MNE's.
//
// Run under a display (the document's busy cursor needs the toolkit):
//   taskset -c 2-14 xvfb-run -a build/test/bench/bench_edf_mat_text
// Folder: $VGF_BENCH_FOLDER, else "bench_edf_mat_text.data" in the current folder
// (removed at the end). $VGF_BENCH_RUNS: pairs per export, default 5.
// VGF_BENCH_SPOIL=1 changes one sample of each import and of each output before
// its check (the program must then fail).
#include "CpuTime.h"
#include "OutputCheck.h"
#include "LoadAverage.h"

#include "channels/DisplayChannel.h"
#include "data/Block.h"
#include "data/EDFFile.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"

#include <benchmark/benchmark.h>
#include <edflib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Set when any run's work was wrong: the program then fails.
bool g_failed = false;
// False when the toolkit could not start its windowing (no display).
bool g_gui = false;

void Fail(benchmark::State& state, const std::string& why)
{
    g_failed = true;
    state.SkipWithError(why.c_str());
}

fs::path Root()
{
    const char* env = std::getenv("VGF_BENCH_FOLDER");
    return fs::absolute(env != nullptr && *env != '\0' ? fs::path(env) : fs::current_path() / "bench_edf_mat_text.data");
}

int Runs()
{
    const char* env = std::getenv("VGF_BENCH_RUNS");
    return std::max(1, env != nullptr ? std::atoi(env) : 5);
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
}

// Wall and processor seconds (every thread of this process) of `work`.
struct STimes
{
    double wall = 0.0;
    double cpu = 0.0;
};
STimes Timed(const std::function<void()>& work)
{
    const double cpu = ProcessCpuSeconds();
    const auto start = Clock::now();
    work();
    return {std::chrono::duration<double>(Clock::now() - start).count(), ProcessCpuSeconds() - cpu};
}

// The two halves of a pair, the first before the second in even rounds and after
// it in odd ones, so that both meet the machine alike.
void InTurn(size_t round, const std::function<void()>& first, const std::function<void()>& second)
{
    if (round % 2 == 0)
    {
        first();
        second();
    }
    else
    {
        second();
        first();
    }
}

// Signal s, sample i: a value the 16-bit (and 24-bit) scale over +-1000 holds closely.
double Value(int s, int64_t i) { return static_cast<double>((s * 37 + i) % 1000) - 500.0; }

void WriteRecording(const fs::path& path, int type, int signals, int rate, int seconds)
{
    const int handle = edfopen_file_writeonly(path.string().c_str(), type, signals);
    if (handle < 0)
        throw std::runtime_error("cannot write " + path.string());
    const bool bdf = type == EDFLIB_FILETYPE_BDFPLUS;
    for (int s = 0; s < signals; ++s)
    {
        edf_set_samplefrequency(handle, s, rate);
        edf_set_physical_maximum(handle, s, 1000.0);
        edf_set_physical_minimum(handle, s, -1000.0);
        edf_set_digital_maximum(handle, s, bdf ? 8388607 : 32767);
        edf_set_digital_minimum(handle, s, bdf ? -8388608 : -32768);
        edf_set_label(handle, s, ("S" + std::to_string(s)).c_str());
        edf_set_physical_dimension(handle, s, "uV");
    }
    std::vector<double> record(static_cast<size_t>(rate));
    for (int r = 0; r < seconds; ++r)
        for (int s = 0; s < signals; ++s)
        {
            for (int i = 0; i < rate; ++i)
                record[static_cast<size_t>(i)] = Value(s, static_cast<int64_t>(r) * rate + i);
            edfwrite_physical_samples(handle, record.data());
        }
    edfclose_file(handle);
}

struct Files
{
    fs::path root = Root();
    fs::path edf = root / "eeg64.edf";
    fs::path bdf = root / "long16.bdf";
    Files()
    {
        fs::remove_all(root);
        fs::create_directories(root);
    }
    ~Files() { fs::remove_all(root); }
    // The import's inputs, made on first use.
    void MakeInputs()
    {
        if (!fs::exists(edf))
            WriteRecording(edf, EDFLIB_FILETYPE_EDFPLUS, 64, 256, 600);
        if (!fs::exists(bdf))
            WriteRecording(bdf, EDFLIB_FILETYPE_BDFPLUS, 16, 1000, 3600);
    }
};

Files& TheFiles()
{
    static Files files;
    return files;
}

// Every sample of `signals` channels of `samples` against the formula the file was
// written from, within one step of the file's scale (`step`: EDFlib's writer cuts
// towards zero) and the rounding of a float; empty when all agree.
// `sample(c, i)` gives channel c's sample i, nothing when the channel is missing.
template <typename Sample>
std::string CompareWithFormula(const std::string& what, int signals, int64_t samples, double step, Sample&& sample)
{
    for (int c = 0; c < signals; ++c)
    {
        const std::string wrong = bench::CompareEvery(
            what + " channel " + std::to_string(c), samples, [&](int64_t i) { return sample(c, i); },
            [&](int64_t i) { return Value(c, i); }, step, 2e-7);
        if (!wrong.empty())
            return wrong;
    }
    return {};
}

// The block's channel `c` sample `i`, NaN when the channel is missing.
double BlockSample(const CBlock& block, int c, int64_t i)
{
    const CDataChannel* channel = block.FindDataChannel(c);
    if (channel == nullptr || static_cast<int64_t>(channel->GetSamples().size()) <= i)
        return std::nan("");
    return channel->GetSamples()[static_cast<size_t>(i)];
}

// With VGF_BENCH_SPOIL=1, one sample of the block changed.
void SpoilBlock(CBlock& block)
{
    if (bench::SpoilRequested() && block.FindDataChannel(1) != nullptr &&
        block.FindDataChannel(1)->GetSamples().size() > 0)
    {
        CSampleStore& store = const_cast<CDataChannel*>(block.FindDataChannel(1))->GetSamplesForWriting();
        store[store.size() / 2] += 1.0f;
    }
}

// The scale step of the files written here: +-1000 over 16 or 24 bits.
double FileStep(const fs::path& path) { return 2000.0 / (path.extension() == ".bdf" ? 16777215.0 : 65535.0); }

void Import(benchmark::State& state, const fs::path& path, int signals, int rate, int32_t samples)
{
    TheFiles().MakeInputs();
    for (auto _ : state)
    {
        CEDFFile file;
        if (file.Open(path.string()) != 0)
            Fail(state, "cannot open");
        CAcquisitionSettings s;
        s.m_ain_settings.assign(static_cast<size_t>(signals), CChannelUnitsSettings());
        s.SetAnalogChannelBits(signals >= 64 ? ~uint64_t{0} : (uint64_t{1} << signals) - 1);
        // The block takes the file's rate, as the data module's import gives it.
        s.SetSpeed(rate);
        CBlock block(0);
        const int32_t result = block.ImportEDFFile(s, file, (TheFiles().root / "blk0").string());
        // Checked, untimed: every channel, every sample counted and compared.
        state.PauseTiming();
        std::string wrong;
        if (result != 0 || static_cast<int>(block.GetChannels().size()) != signals || block.GetPointCount() != samples)
            wrong = "import incomplete";
        SpoilBlock(block);
        if (wrong.empty())
            wrong = CompareWithFormula(path.filename().string(), signals, samples, FileStep(path),
                                       [&](int c, int64_t i) { return BlockSample(block, c, i); });
        state.ResumeTiming();
        if (!wrong.empty())
        {
            Fail(state, "import wrong: " + wrong);
            break;
        }
        benchmark::DoNotOptimize(block);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fs::file_size(path)));
}

void BM_ImportEDF64(benchmark::State& state) { Import(state, TheFiles().edf, 64, 256, 256 * 600); }
void BM_ImportBDF16(benchmark::State& state) { Import(state, TheFiles().bdf, 16, 1000, 1000 * 3600); }

// File > Import as the user sees it: the document imports the recording as a
// block of its own, then saves itself into the data file of the recording's name
// (as the main frame does once the import is done). Checked by opening that file
// in a fresh document: 16 channels of an hour, a sample far in.
void BM_ImportBDF16AndSave(benchmark::State& state)
{
    if (!g_gui)
    {
        Fail(state, "the document needs the toolkit's windowing: run under xvfb-run -a");
        return;
    }
    TheFiles().MakeInputs();
    const fs::path saved = TheFiles().root / "long16.kymdata";
    std::vector<double> cpu;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto doc = std::make_unique<CVgfDocument>();
        doc->Initialize();
        state.ResumeTiming();
        const STimes t = Timed([&] {
            if (doc->ImportRecording(TheFiles().bdf.string()) != 0 || doc->SaveFile(saved.string(), false, false) != 0)
                Fail(state, "import or save failed: " + doc->GetLastFileError().utf8_string());
        });
        cpu.push_back(t.cpu);
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    CVgfDocument opened;
    opened.Initialize();
    const std::list<COnlineBlock>& blocks = opened.GetDataModule().GetBlockList();
    if (opened.LoadFile(saved.string(), nullptr, true, false) != 0 || blocks.size() != 1 ||
        blocks.front().GetChannels().size() != 16)
        Fail(state, "the saved import does not open with its channels");
    else
    {
        CBlock& block = opened.GetDataModule().GetBlockList().front();
        SpoilBlock(block);
        const std::string wrong = CompareWithFormula("the saved import", 16, 3600 * 1000, FileStep(TheFiles().bdf),
                                                     [&](int c, int64_t i) { return BlockSample(block, c, i); });
        if (!wrong.empty())
            Fail(state, wrong);
    }
    state.counters["cpu_s"] = Median(cpu);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(fs::file_size(TheFiles().bdf)));
}


// The mixed-rate file's signals: rate, and for a slower one the two sines (Hz) it holds.
struct SMixedSignal
{
    int rate;
    double low, high;
};
constexpr SMixedSignal MIXED[] = {{1024, 0, 0}, {1024, 0, 0}, {1024, 0, 0}, {1024, 0, 0},
                                  {512, 3, 180}, {256, 7, 90},  {256, 2, 81},  {128, 5, 45}};
constexpr int MIXED_SIGNALS = static_cast<int>(std::size(MIXED));
constexpr int MIXED_SECONDS = 600;
constexpr int MIXED_RATE = 1024;

// Sample i of mixed signal s: the formula of the others at the full rate, two sines
// at the slower ones.
double MixedValue(int s, double i)
{
    const SMixedSignal& m = MIXED[s];
    if (m.rate == MIXED_RATE)
        return Value(s, static_cast<int64_t>(i));
    const double t = i / m.rate;
    return 600.0 * std::sin(2.0 * M_PI * m.low * t) + 300.0 * std::sin(2.0 * M_PI * m.high * t + 0.5 * s);
}

fs::path MixedFile()
{
    const fs::path path = TheFiles().root / "mixed8.bdf";
    if (fs::exists(path))
        return path;
    const int handle = edfopen_file_writeonly(path.string().c_str(), EDFLIB_FILETYPE_BDFPLUS, MIXED_SIGNALS);
    if (handle < 0)
        throw std::runtime_error("cannot write " + path.string());
    for (int s = 0; s < MIXED_SIGNALS; ++s)
    {
        edf_set_samplefrequency(handle, s, MIXED[s].rate);
        edf_set_physical_maximum(handle, s, 1000.0);
        edf_set_physical_minimum(handle, s, -1000.0);
        edf_set_digital_maximum(handle, s, 8388607);
        edf_set_digital_minimum(handle, s, -8388608);
        edf_set_label(handle, s, ("M" + std::to_string(s)).c_str());
        edf_set_physical_dimension(handle, s, "uV");
    }
    std::vector<double> record(MIXED_RATE);
    for (int r = 0; r < MIXED_SECONDS; ++r)
        for (int s = 0; s < MIXED_SIGNALS; ++s)
        {
            for (int i = 0; i < MIXED[s].rate; ++i)
                record[static_cast<size_t>(i)] = MixedValue(s, static_cast<double>(r) * MIXED[s].rate + i);
            edfwrite_physical_samples(handle, record.data());
        }
    edfclose_file(handle);
    return path;
}

// MNE's reading of the file inside Python: its wall and processor seconds, none
// when MNE is not there (`said` then holds what Python printed).
std::optional<STimes> MneRead(const fs::path& path, std::string& said)
{
    const std::string command = "/usr/bin/python3 -c \"import time, mne; t = time.perf_counter(); c = time.process_time(); "
                                "r = mne.io.read_raw_" +
                                std::string(path.extension() == ".bdf" ? "bdf" : "edf") + "('" + path.string() +
                                "', preload=True, verbose=False); print(time.perf_counter() - t, time.process_time() - c, r.get_data().shape)\" 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    char line[512] = {};
    said = pipe != nullptr && std::fgets(line, sizeof line, pipe) ? line : "";
    if (pipe != nullptr)
        pclose(pipe);
    STimes t;
    if (std::sscanf(said.c_str(), "%lf %lf", &t.wall, &t.cpu) != 2)
        return std::nullopt;
    return t;
}

// The anchor: MNE reading the same file, timed inside Python, once per run.
void MneAnchor(benchmark::State& state, const fs::path& path)
{
    TheFiles().MakeInputs();
    for (auto _ : state)
    {
        std::string said;
        const std::optional<STimes> t = MneRead(path, said);
        if (!t)
        {
            state.SkipWithError(("python3-mne is not available: " + said).c_str());
            return;
        }
        state.SetIterationTime(t->wall);
        // Its processor seconds (every thread of the Python process), beside the imports' CPU column.
        state.counters["cpu_s"] = t->cpu;
    }
}
void BM_MneReadEDF64(benchmark::State& state) { MneAnchor(state, TheFiles().edf); }
void BM_MneReadBDF16(benchmark::State& state) { MneAnchor(state, TheFiles().bdf); }

// What is wrong with the mixed file's import; empty when right.
std::string CheckMixedImport(CDataModule& module)
{
    if (module.GetBlockList().size() != 1)
        return "the mixed file did not import";
    CBlock& block = module.GetBlockList().back();
    constexpr int64_t POINTS = int64_t{MIXED_SECONDS} * MIXED_RATE;
    if (block.GetRate() != MIXED_RATE || block.GetPointCount() != POINTS ||
        static_cast<int>(block.GetChannels().size()) != MIXED_SIGNALS)
        return "the mixed file's block has the wrong rate, length or channels";
    SpoilBlock(block);
    const double step = 2000.0 / 16777215.0;
    for (int s = 0; s < MIXED_SIGNALS; ++s)
    {
        const bool converted = MIXED[s].rate != MIXED_RATE;
        // Where the conversion's taps reach past the recording, its line stands in.
        const int64_t from = converted ? 2 * MIXED_RATE : 0;
        const std::string wrong = bench::CompareEvery(
            "mixed signal " + std::to_string(s), POINTS - 2 * from,
            [&](int64_t i) { return BlockSample(block, s, i + from); },
            [&](int64_t i) { return MixedValue(s, static_cast<double>(i + from) * MIXED[s].rate / MIXED_RATE); },
            converted ? 3.0 * step : step, 2e-7);
        if (!wrong.empty())
            return wrong;
    }
    return {};
}

void BM_ImportMixedBDF(benchmark::State& state)
{
    TheFiles().MakeInputs();
    const fs::path path = MixedFile();
    std::vector<double> importCpu, importWall, mneCpu, mneWall;
    const double loadBefore = LoadAverage();
    std::string said;
    for (auto _ : state)
    {
        std::unique_ptr<CDataModule> module;
        const auto importOnce = [&] {
            state.PauseTiming();
            module = std::make_unique<CDataModule>();
            module->SetWorkingFolder(wxString::FromUTF8((TheFiles().root / "mixed").string()));
            state.ResumeTiming();
            int32_t result = 0;
            const STimes t = Timed([&] { module->ImportEDFFile(wxString::FromUTF8(path.string()), &result); });
            importCpu.push_back(t.cpu);
            importWall.push_back(t.wall);
        };
        const auto mneOnce = [&] {
            state.PauseTiming();
            const std::optional<STimes> t = MneRead(path, said);
            if (t)
            {
                mneCpu.push_back(t->cpu);
                mneWall.push_back(t->wall);
            }
            state.ResumeTiming();
        };
        InTurn(importCpu.size(), importOnce, mneOnce);
        state.PauseTiming();
        const std::string wrong = CheckMixedImport(*module);
        module.reset();
        state.ResumeTiming();
        if (!wrong.empty())
        {
            Fail(state, "mixed import wrong: " + wrong);
            bench::PrintGoal("bench_edf_mat_text/mixed rates", "import processor / MNE's", 0.0, "<=", 1.5, false);
            return;
        }
    }
    state.counters["cpu_s"] = Median(importCpu);
    state.counters["load"] = LoadAverage();
    if (mneCpu.size() != importCpu.size())
    {
        bench::PrintNoGoal("bench_edf_mat_text/mixed rates", "python3-mne is not available: " + said);
        return;
    }
    state.counters["mne_cpu_s"] = Median(mneCpu);
    state.counters["cpu_x"] = Median(importCpu) / Median(mneCpu);
    std::printf("mixed rates %.1f MB: import %7.1f ms wall %7.1f ms CPU | MNE %7.1f ms wall %7.1f ms CPU | wall x%.2f "
                "CPU x%.2f | load %.1f -> %.1f\n",
                static_cast<double>(fs::file_size(path)) / 1e6, 1e3 * Median(importWall), 1e3 * Median(importCpu),
                1e3 * Median(mneWall), 1e3 * Median(mneCpu), Median(importWall) / Median(mneWall),
                Median(importCpu) / Median(mneCpu), loadBefore, LoadAverage());
    std::fflush(stdout);
    bench::PrintGoal("bench_edf_mat_text/mixed rates", "import processor / MNE's", Median(importCpu) / Median(mneCpu),
                     "<=", 1.5);
}

// One hour of 16 channels at 1 kHz in one block of a data module, with a display
// channel each.
struct Hour
{
    static constexpr int CHANNELS = 16;
    static constexpr int32_t SAMPLES = 3600 * 1000;
    CDataModule module;
    std::vector<std::unique_ptr<CDisplayChannel>> displays;
    std::vector<CDisplayChannel*> channels;
    explicit Hour(const fs::path& folder)
    {
        module.SetWorkingFolder(wxString::FromUTF8(folder.string()));
        CAcquisitionSettings& settings = module.GetAcquisitionSettings();
        settings.m_ain_settings.assign(CHANNELS, CChannelUnitsSettings());
        for (int c = 0; c < CHANNELS; ++c)
        {
            settings.m_ain_settings[static_cast<size_t>(c)].SetTitle(wxString::Format("C%d", c));
            settings.m_ain_settings[static_cast<size_t>(c)].SetUnits("uV");
        }
        settings.SetAnalogChannelBits((uint64_t{1} << CHANNELS) - 1);
        settings.SetSpeed(1000.0);
        COnlineBlock& block = module.GetBlockList().emplace_back();
        CAcquisitionSettings s = settings;
        s.SetPointCount(SAMPLES);
        s.SetStartTime(wxDateTime(1, wxDateTime::Jan, 2024, 10, 0, 0));
        block.GetAcquisitionSettings() = s;
        block.CreateChannels();
        for (int c = 0; c < CHANNELS; ++c)
        {
            CSampleStore& store = block.FindDataChannel(c)->GetSamplesForWriting();
            store.ResizeForOverwrite(SAMPLES);
            for (int32_t i = 0; i < SAMPLES; ++i)
                store[static_cast<size_t>(i)] = static_cast<float>(Value(c, i));
            displays.push_back(std::make_unique<CDisplayChannel>(static_cast<uint32_t>(c), 0,
                                                                 &settings.m_ain_settings[static_cast<size_t>(c)]));
            channels.push_back(displays.back().get());
        }
        module.UpdateTimeAxis();
    }
    // The whole recording into `path` as File > Export writes it; 0 when written.
    int Export(const fs::path& path)
    {
        int blocks = 0;
        double start = 0.0, duration = -1.0;
        return module.Export(wxString::FromUTF8(path.string()), blocks, channels, start, duration, ExportParameters());
    }
};

// Made on first use, gone before the toolkit is.
std::unique_ptr<Hour> g_hour;
Hour& TheHour()
{
    if (!g_hour)
        g_hour = std::make_unique<Hour>(TheFiles().root / "work");
    return *g_hour;
}

// `bytes` bytes into `path` by plain buffered writes of 1 MiB; true when written.
bool PlainWrite(const fs::path& path, uintmax_t bytes)
{
    static const std::vector<char> chunk = [] {
        std::vector<char> c(size_t{1} << 20);
        for (size_t i = 0; i < c.size(); ++i)
            c[i] = static_cast<char>('0' + i % 10);
        return c;
    }();
    FILE* file = std::fopen(path.string().c_str(), "wb");
    uintmax_t left = bytes;
    while (file != nullptr && left > 0)
    {
        const size_t n = static_cast<size_t>(std::min<uintmax_t>(left, chunk.size()));
        if (std::fwrite(chunk.data(), 1, n, file) != n)
            break;
        left -= n;
    }
    return file != nullptr && std::fclose(file) == 0 && left == 0;
}

// What the readers find wrong in each output; empty when right.
std::string CheckEDF(const fs::path& path)
{
    // 3600 one-second records of 16 x 1000 samples of 2 bytes, and the annotation signal.
    edf_hdr_struct header{};
    const int handle = edfopen_file_readonly(path.string().c_str(), &header, EDFLIB_READ_ALL_ANNOTATIONS);
    if (handle < 0)
        return "the EDF+ file does not open in EDFlib";
    std::string wrong;
    if (header.edfsignals != Hour::CHANNELS || header.datarecords_in_file != 3600)
        wrong = "the EDF+ file has " + std::to_string(header.edfsignals) + " signals and " +
                std::to_string(header.datarecords_in_file) + " records";
    // Every sample of every signal, within half a step of its scale: the writer
    // takes the nearest step, where one that cuts towards zero is a step off for
    // half of the values. The reader's arithmetic adds a few ulps of the scale.
    std::vector<double> samples(size_t{Hour::SAMPLES});
    for (int s = 0; s < Hour::CHANNELS && wrong.empty(); ++s)
    {
        const double range = header.signalparam[s].phys_max - header.signalparam[s].phys_min;
        const double step = range / (header.signalparam[s].dig_max - header.signalparam[s].dig_min);
        if (edfseek(handle, s, 0, EDFSEEK_SET) != 0 ||
            edfread_physical_samples(handle, s, Hour::SAMPLES, samples.data()) != Hour::SAMPLES)
            wrong = "the EDF+ samples do not read back";
        else
            wrong = bench::CompareEvery(
                "EDF+ signal " + std::to_string(s), Hour::SAMPLES,
                [&](int64_t i) { return samples[static_cast<size_t>(i)]; }, [&](int64_t i) { return Value(s, i); },
                0.5 * step + 1e-12 * range);
    }
    edfclose_file(handle);
    return wrong;
}

std::string CheckMAT(const fs::path& path)
{
    // The header (128 bytes) and "n" (56), then the matrix "b1": its tags take 64
    // bytes, then the columns (time, then the channels) of 3.6 million doubles.
    constexpr int64_t ROWS = Hour::SAMPLES;
    constexpr uintmax_t SIZE = 128 + 56 + 64 + uintmax_t{8} * 17 * ROWS;
    if (fs::file_size(path) != SIZE)
        return "the MAT-file has " + std::to_string(fs::file_size(path)) + " bytes, not " + std::to_string(SIZE);
    std::ifstream in(path, std::ios::binary);
    char head[128 + 56 + 64];
    in.read(head, sizeof head);
    int32_t n = 0, rows = 0, columns = 0;
    std::memcpy(&n, head + 128 + 52, 4);
    std::memcpy(&rows, head + 184 + 32, 4);
    std::memcpy(&columns, head + 184 + 36, 4);
    if (!in || std::memcmp(head + 126, "IM", 2) != 0 || n != 1 || rows != ROWS || columns != 17 ||
        std::memcmp(head + 184 + 48, "b1", 2) != 0)
        return "the MAT-file's header or matrix tags are wrong";
    // Every value of every column, exactly: the time, then each channel's formula.
    std::vector<double> values(static_cast<size_t>(ROWS));
    for (int64_t column = 0; column < 17; ++column)
    {
        in.read(reinterpret_cast<char*>(values.data()), static_cast<std::streamsize>(8 * ROWS));
        if (!in)
            return "the MAT-file's column " + std::to_string(column) + " does not read";
        const std::string wrong = bench::CompareEvery(
            "MAT column " + std::to_string(column), ROWS, [&](int64_t i) { return values[static_cast<size_t>(i)]; },
            [&](int64_t i) {
                return column == 0 ? static_cast<double>(i) / 1000.0 : Value(static_cast<int>(column) - 1, i);
            });
        if (!wrong.empty())
            return wrong;
    }
    return {};
}

std::string CheckText(const fs::path& path)
{
    // The titles, then one row per sample as printf's "%g" writes them, CR LF after each.
    std::ifstream in(path, std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    std::vector<size_t> starts{0};
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
        if (at + 1 < text.size())
            starts.push_back(at + 1);
    if (starts.size() != size_t{Hour::SAMPLES} + 1 || text.empty() || text.back() != '\n')
        return "the text has " + std::to_string(starts.size()) + " lines";
    std::string titles = "Time";
    for (int c = 0; c < Hour::CHANNELS; ++c)
        titles += "\tC" + std::to_string(c);
    if (text.compare(0, titles.size() + 2, titles + "\r\n") != 0)
        return "the text's titles are wrong";
    // Every row, character for character.
    for (int64_t row = 0; row < Hour::SAMPLES; ++row)
    {
        std::string expected;
        char number[32];
        std::snprintf(number, sizeof number, "%g", static_cast<double>(row) / 1000.0);
        expected += number;
        for (int c = 0; c < Hour::CHANNELS; ++c)
        {
            std::snprintf(number, sizeof number, "\t%g", Value(c, row));
            expected += number;
        }
        expected += "\r\n";
        if (text.compare(starts[static_cast<size_t>(row) + 1], expected.size(), expected) != 0)
            return "text row " + std::to_string(row) + " is wrong: " +
                   text.substr(starts[static_cast<size_t>(row) + 1], expected.size());
    }
    return {};
}

struct SFormat
{
    const char* name;
    const char* file;
    std::string (*check)(const fs::path&);
};
const SFormat EDF{"EDF+", "out.edf", CheckEDF};
const SFormat MAT{"MAT", "out.mat", CheckMAT};
const SFormat TEXT{"text", "out.txt", CheckText};

// The medians of the pairs' figures, and the ratios, as counters and one line.
void Report(benchmark::State& state, const char* name, const std::vector<STimes>& exports,
            const std::vector<STimes>& plains, double loadBefore, uintmax_t bytes, const std::string& prefix = "")
{
    std::vector<double> ew, ec, pw, pc, ratios;
    for (size_t i = 0; i < exports.size(); ++i)
    {
        ew.push_back(exports[i].wall);
        ec.push_back(exports[i].cpu);
        pw.push_back(plains[i].wall);
        pc.push_back(plains[i].cpu);
        ratios.push_back(exports[i].wall / plains[i].wall);
    }
    const double loadAfter = LoadAverage();
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
    state.counters[prefix + "export_ms"] = 1e3 * Median(ew);
    state.counters[prefix + "plain_ms"] = 1e3 * Median(pw);
    state.counters[prefix + "wall_x"] = Median(ew) / Median(pw);
    state.counters[prefix + "cpu_x"] = Median(ec) / Median(pc);
    state.counters["load"] = loadAfter;
    std::printf("%-5s %7.1f MB: export %7.1f ms wall %7.1f ms CPU | plain write %7.1f ms wall %7.1f ms CPU | "
                "wall x%.2f (pairs: %.2f..%.2f) CPU x%.2f | load %.1f -> %.1f\n",
                name, static_cast<double>(bytes) / 1e6, 1e3 * Median(ew), 1e3 * Median(ec), 1e3 * Median(pw),
                1e3 * Median(pc), Median(ew) / Median(pw), *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()), Median(ec) / Median(pc), loadBefore, loadAfter);
    std::fflush(stdout);
    // The goal holds by wall time and by processor seconds alike.
    if (prefix.empty())
    {
        bench::PrintGoal(std::string("bench_edf_mat_text/") + name, "export wall / plain write",
                         Median(ew) / Median(pw), "<=", 2.0);
        bench::PrintGoal(std::string("bench_edf_mat_text/") + name, "export processor / plain write",
                         Median(ec) / Median(pc), "<=", 2.0);
    }
}

// After the timed pairs: every run succeeded, every output had the first one's
// size, and the last output reads back right. False (the run failed) otherwise.
bool Conclude(benchmark::State& state, const SFormat& format, const std::string& name, bool ok, const fs::path& path,
              const fs::path& plain, uintmax_t bytes)
{
    std::string wrong;
    if (!ok)
        wrong = name + ": an export or a plain write failed";
    else if (fs::file_size(path) != bytes || fs::file_size(plain) != bytes)
        wrong = name + ": the sizes differ from run to run";
    else
    {
        // With VGF_BENCH_SPOIL=1, one byte of the samples' half of the output changed.
        if (bench::SpoilRequested())
        {
            std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
            const auto at = static_cast<std::streamoff>(bytes * 3 / 4);
            char byte = 0;
            file.seekg(at);
            file.get(byte);
            file.seekp(at);
            file.put(static_cast<char>(byte == '7' ? '8' : byte ^ 0x01));
        }
        wrong = format.check(path);
    }
    if (!wrong.empty())
        Fail(state, wrong);
    return wrong.empty();
}

// Pairs of an export (through the data module) and a plain write of as many bytes.
void ExportBeside(benchmark::State& state, const SFormat& format)
{
    Hour& hour = TheHour();
    const fs::path path = TheFiles().root / format.file;
    const fs::path plain = TheFiles().root / "plain.bin";
    // One export first, untimed: its size is the plain write's.
    if (hour.Export(path) != 0 || !fs::exists(path))
    {
        Fail(state, std::string(format.name) + " export failed");
        return;
    }
    const uintmax_t bytes = fs::file_size(path);
    const double loadBefore = LoadAverage();
    std::vector<STimes> exports, plains;
    bool ok = true;
    for (auto _ : state)
    {
        // Each writes a new file: the previous one is removed first, untimed, so that
        // neither pays for giving back the old file's blocks (a rename over a file
        // and a truncating open do that differently).
        const auto exportOnce = [&] {
            fs::remove(path);
            exports.push_back(Timed([&] { ok = hour.Export(path) == 0 && ok; }));
        };
        const auto plainOnce = [&] {
            fs::remove(plain);
            plains.push_back(Timed([&] { ok = PlainWrite(plain, bytes) && ok; }));
        };
        InTurn(exports.size(), exportOnce, plainOnce);
        state.SetIterationTime(exports.back().wall);
    }
    if (Conclude(state, format, format.name, ok, path, plain, bytes))
        Report(state, format.name, exports, plains, loadBefore, bytes);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

void BM_ExportEDF(benchmark::State& state) { ExportBeside(state, EDF); }
void BM_ExportMAT(benchmark::State& state) { ExportBeside(state, MAT); }
void BM_ExportText(benchmark::State& state) { ExportBeside(state, TEXT); }

// The path of this program, to start it again for a whole process.
std::string Self() { return fs::read_symlink("/proc/self/exe").string(); }

// Runs this program with `args` as a child and waits for it: its wall and
// processor seconds, nothing when it failed.
std::optional<STimes> Child(const std::vector<std::string>& args)
{
    std::vector<std::string> all{Self()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::fflush(nullptr);
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0)
    {
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return STimes{wall, cpu};
}

// The file in which a whole-process child leaves the times of its export or plain
// write (after building the hour): wall and processor seconds.
fs::path PhaseFile(const fs::path& folder) { return folder / "phase.txt"; }

// A child's run: the whole process, and its export or plain write alone.
std::optional<std::pair<STimes, STimes>> Phase(const std::vector<std::string>& args, const fs::path& folder)
{
    fs::remove(PhaseFile(folder));
    const std::optional<STimes> whole = Child(args);
    STimes phase;
    std::ifstream in(PhaseFile(folder));
    if (!whole || !(in >> phase.wall >> phase.cpu))
        return std::nullopt;
    return std::make_pair(*whole, phase);
}

// Whole processes: one that builds the hour and exports it, one that builds the
// hour and writes the export's size plainly.
void ProcessBeside(benchmark::State& state, const SFormat& format)
{
    const fs::path folder = TheFiles().root / "process";
    fs::create_directories(folder);
    const fs::path path = folder / format.file;
    const fs::path plain = folder / "plain.bin";
    const std::vector<std::string> exporting = {"--process", "export", format.file, folder.string()};
    if (!Phase(exporting, folder) || !fs::exists(path))
        return Fail(state, std::string(format.name) + ": the whole-process export failed");
    const uintmax_t bytes = fs::file_size(path);
    const std::vector<std::string> writing = {"--process", "plain", std::to_string(bytes), folder.string()};
    const double loadBefore = LoadAverage();
    std::vector<STimes> exports, plains, exportPhases, plainPhases;
    bool ok = true;
    for (auto _ : state)
    {
        std::optional<std::pair<STimes, STimes>> e, p;
        // New files each time, as above.
        const auto exportOnce = [&] {
            fs::remove(path);
            e = Phase(exporting, folder);
        };
        const auto plainOnce = [&] {
            fs::remove(plain);
            p = Phase(writing, folder);
        };
        InTurn(exports.size(), exportOnce, plainOnce);
        ok = ok && e && p;
        exports.push_back(e ? e->first : STimes{1, 1});
        exportPhases.push_back(e ? e->second : STimes{1, 1});
        plains.push_back(p ? p->first : STimes{1, 1});
        plainPhases.push_back(p ? p->second : STimes{1, 1});
        state.SetIterationTime(exports.back().wall);
    }
    const std::string name = std::string(format.name) + " process";
    if (!Conclude(state, format, name, ok, path, plain, bytes))
        return;
    Report(state, name.c_str(), exports, plains, loadBefore, bytes);
    Report(state, "  within it", exportPhases, plainPhases, loadBefore, bytes, "phase_");
}

void BM_ProcessExportEDF(benchmark::State& state) { ProcessBeside(state, EDF); }
void BM_ProcessExportMAT(benchmark::State& state) { ProcessBeside(state, MAT); }
void BM_ProcessExportText(benchmark::State& state) { ProcessBeside(state, TEXT); }

// The child of a whole-process run in `folder`: builds the hour, then "export
// <file>" or "plain <bytes>", whose times it leaves in the phase file. 0 when done.
int RunProcess(const std::string& what, const std::string& argument, const fs::path& folder)
{
    wxInitializer init;
    wxLog::EnableLogging(false);
    Hour hour(folder / "work");
    bool done = false;
    const STimes phase = Timed([&] {
        if (what == "export")
            done = hour.Export(folder / argument) == 0;
        else if (what == "plain")
            done = PlainWrite(folder / "plain.bin", std::stoull(argument));
    });
    std::ofstream(PhaseFile(folder)) << phase.wall << ' ' << phase.cpu << '\n';
    return done ? 0 : 1;
}
} // namespace

BENCHMARK(BM_ImportEDF64)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_MneReadEDF64)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_ImportBDF16)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_ImportBDF16AndSave)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->Iterations(2);
BENCHMARK(BM_MneReadBDF16)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_ImportMixedBDF)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->Iterations(Runs());
BENCHMARK(BM_ExportEDF)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Runs());
BENCHMARK(BM_ExportMAT)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Runs());
BENCHMARK(BM_ExportText)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Runs());
BENCHMARK(BM_ProcessExportEDF)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Runs());
BENCHMARK(BM_ProcessExportMAT)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Runs());
BENCHMARK(BM_ProcessExportText)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Runs());

int main(int argc, char** argv)
{
    if (argc == 5 && std::string(argv[1]) == "--process")
        return RunProcess(argv[2], argv[3], argv[4]);
    // The toolkit parses the command line itself and takes none of ours.
    int toolkitArgc = std::min(argc, 1);
    // Without a display the toolkit's windowing cannot start (GTK ends the program):
    // the base library alone then, and the document's benchmark fails.
    const char* display = std::getenv("DISPLAY");
    if (display != nullptr && *display != '\0')
    {
        wxApp::SetInstance(new wxApp());
        g_gui = wxEntryStart(toolkitArgc, argv) && wxTheApp->CallOnInit();
    }
    std::unique_ptr<wxInitializer> base;
    if (!g_gui)
        base = std::make_unique<wxInitializer>();
    wxLog::EnableLogging(false);
    std::printf("load average at the start: %.2f\n", LoadAverage());
    bench::PrintAnchor("bench_edf_mat_text",
                       "every sample of every import and export against the formula the files were made from: "
                       "imports (EDFlib wrote them) within the file's step, EDF+ read back by EDFlib within half a "
                       "step, MAT read byte for byte here, text row by row against printf's %g; the import's figure "
                       "beside MNE; the mixed-rate import's converted signals against their sines, its processor "
                       "seconds beside MNE's in the same run");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_hour.reset();
    return g_failed ? 1 : 0;
}
