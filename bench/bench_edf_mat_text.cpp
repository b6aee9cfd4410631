// Imports and exports of whole recordings. Import: a 64-channel, 256 Hz, 10-minute
// EDF+ and a 16-channel, 1 kHz, 1-hour BDF+, both written through EDFlib before the
// timing; each run is checked (channels, samples per channel, a sample's value). The
// anchor is python3-mne's read_raw_edf(preload=True) on the same files, timed in the
// same run when MNE is installed (said so when it is not). File > Import's automatic
// save is timed with its import (the saved file opened again and checked). Export:
// one hour of 16 channels at 1 kHz to EDF+, MAT and text, each checked by the file's
// size and values read back (EDFlib's reader for EDF+), next to a plain write of as
// many bytes (MB/s of the output written). A wrong result fails the program.
//
// Folder: $VGF_BENCH_FOLDER, else "bench_edf_mat_text.data" in the current folder
// (removed at the end).
#include "channels/DisplayChannel.h"
#include "data/Block.h"
#include "data/BlockMembers.h"
#include "data/EDFFile.h"
#include "data/ExportParameters.h"
#include "data/Matlab.h"

#include <benchmark/benchmark.h>
#include <edflib.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/wfstream.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// Set when any run's work was wrong: the program then fails.
bool g_failed = false;

void Fail(benchmark::State& state, const std::string& why)
{
    g_failed = true;
    state.SkipWithError(why.c_str());
}

fs::path Root()
{
    const char* env = std::getenv("VGF_BENCH_FOLDER");
    return env != nullptr && *env != '\0' ? fs::path(env) : fs::current_path() / "bench_edf_mat_text.data";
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
        WriteRecording(edf, EDFLIB_FILETYPE_EDFPLUS, 64, 256, 600);
        WriteRecording(bdf, EDFLIB_FILETYPE_BDFPLUS, 16, 1000, 3600);
    }
    ~Files() { fs::remove_all(root); }
};

Files& TheFiles()
{
    static Files files;
    return files;
}

void Import(benchmark::State& state, const fs::path& path, int signals, int rate, int32_t samples)
{
    for (auto _ : state)
    {
        CEDFFile file;
        if (file.Open(path.string()) != 0)
            Fail(state, "cannot open");
        CAcquisitionSettings s;
        s.m_ain_settings.assign(static_cast<size_t>(signals), CChannelUnitsSettings());
        s.SetAnalogChannelBits(signals >= 64 ? ~uint64_t{0} : (uint64_t{1} << signals) - 1);
        s.SetSpeed(rate == 256 ? 500.0 : rate);
        CBlock block(0);
        const int32_t result = block.ImportEDFFile(s, file, (TheFiles().root / "blk0").string());
        // Checked: every channel, the converted count, one sample's value.
        const int32_t expected = rate == 256 ? static_cast<int32_t>(int64_t{samples} * 500 / 256) : samples;
        if (result != 0 || static_cast<int>(block.GetChannels().size()) != signals ||
            block.GetPointCount() != expected || std::abs(block.FindDataChannel(1)->GetSample(0) - Value(1, 0)) > 0.1)
            Fail(state, "import incomplete");
        benchmark::DoNotOptimize(block);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fs::file_size(path)));
}

void BM_ImportEDF64(benchmark::State& state) { Import(state, TheFiles().edf, 64, 256, 256 * 600); }
void BM_ImportBDF16(benchmark::State& state) { Import(state, TheFiles().bdf, 16, 1000, 1000 * 3600); }

// File > Import as the user sees it: the import, then the automatic save of the
// imported block into its data file (checked by opening it again).
void BM_ImportBDF16AndSave(benchmark::State& state)
{
    const fs::path saved = TheFiles().root / "imported.kymdata";
    for (auto _ : state)
    {
        CEDFFile file;
        if (file.Open(TheFiles().bdf.string()) != 0)
            Fail(state, "cannot open");
        CAcquisitionSettings s;
        s.m_ain_settings.assign(16, CChannelUnitsSettings());
        s.SetAnalogChannelBits((uint64_t{1} << 16) - 1);
        s.SetSpeed(1000.0);
        CBlock block(0);
        std::vector<CBlock*> blocks{&block};
        if (block.ImportEDFFile(s, file, (TheFiles().root / "blk0").string()) != 0 ||
            CBlockMembers::SaveBlocks(saved.string(), blocks) != 0)
            Fail(state, "import or save failed");
        benchmark::DoNotOptimize(block);
    }
    // After the timed runs: the saved file opens with its samples.
    std::vector<std::unique_ptr<CBlock>> opened;
    const CBlockLoadResult loaded =
        CBlockMembers::LoadBlocks(saved.string(), (TheFiles().root / "opened").string(), opened);
    if (!loaded.Ok() || opened.size() != 1 || opened[0]->GetChannels().size() != 16 ||
        opened[0]->FindDataChannel(3)->GetSampleCount() != 3600 * 1000 ||
        std::abs(opened[0]->FindDataChannel(3)->GetSample(1234567) - Value(3, 1234567)) > 0.1)
        Fail(state, "the saved import does not open with its samples");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(fs::file_size(TheFiles().bdf)));
}

// The anchor: MNE reading the same file, timed inside Python, once per run.
void MneAnchor(benchmark::State& state, const fs::path& path)
{
    for (auto _ : state)
    {
        const std::string command = "/usr/bin/python3 -c \"import time, mne; t = time.perf_counter(); "
                                    "r = mne.io.read_raw_" +
                                    std::string(path.extension() == ".bdf" ? "bdf" : "edf") + "('" + path.string() +
                                    "', preload=True, verbose=False); print(time.perf_counter() - t, r.get_data().shape)\" 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        char line[512] = {};
        const std::string out = pipe != nullptr && std::fgets(line, sizeof line, pipe) ? line : "";
        if (pipe != nullptr)
            pclose(pipe);
        double seconds = 0.0;
        if (std::sscanf(out.c_str(), "%lf", &seconds) != 1)
        {
            state.SkipWithError(("python3-mne is not available: " + out).c_str());
            return;
        }
        state.SetIterationTime(seconds);
    }
}
void BM_MneReadEDF64(benchmark::State& state) { MneAnchor(state, TheFiles().edf); }
void BM_MneReadBDF16(benchmark::State& state) { MneAnchor(state, TheFiles().bdf); }

// One hour of 16 channels at 1 kHz in memory, with a display channel each.
struct Hour
{
    static constexpr int CHANNELS = 16;
    static constexpr int32_t SAMPLES = 3600 * 1000;
    CBlock block{0};
    std::vector<std::unique_ptr<CDisplayChannel>> displays;
    std::vector<CDisplayChannel*> channels;
    Hour()
    {
        CAcquisitionSettings s;
        s.m_ain_settings.assign(CHANNELS, CChannelUnitsSettings());
        s.SetAnalogChannelBits((uint64_t{1} << CHANNELS) - 1);
        s.SetSpeed(1000.0);
        s.SetPointCount(SAMPLES);
        s.SetStartTime(wxDateTime(1, wxDateTime::Jan, 2024, 10, 0, 0));
        block.GetAcquisitionSettings() = s;
        block.CreateChannels();
        for (int c = 0; c < CHANNELS; ++c)
        {
            CSampleStore& store = block.FindDataChannel(c)->GetSamplesForWriting();
            for (int32_t i = 0; i < SAMPLES; ++i)
                store.push_back(static_cast<float>(Value(c, i)));
            block.GetAcquisitionSettings().m_ain_settings[static_cast<size_t>(c)].SetTitle(wxString::Format("C%d", c));
            displays.push_back(std::make_unique<CDisplayChannel>(
                static_cast<uint32_t>(c), 0, &block.GetAcquisitionSettings().m_ain_settings[static_cast<size_t>(c)]));
            channels.push_back(displays.back().get());
        }
    }
};

Hour& TheHour()
{
    static Hour hour;
    return hour;
}

void Written(benchmark::State& state, const fs::path& path, uintmax_t least)
{
    const uintmax_t size = fs::exists(path) ? fs::file_size(path) : 0;
    if (size < least)
        Fail(state, "output too small");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
    state.counters["MB"] = static_cast<double>(size) / 1e6;
}

void BM_ExportEDF(benchmark::State& state)
{
    Hour& hour = TheHour();
    const fs::path path = TheFiles().root / "out.edf";
    for (auto _ : state)
    {
        double start = 0.0, duration = 3600.0;
        if (hour.block.ExportEDF(path.string(), hour.channels, start, duration) != 0)
            Fail(state, "export failed");
    }
    // 3600 records of 16 x 1000 two-byte samples.
    Written(state, path, uintmax_t{3600} * 16 * 1000 * 2);
    // Read back through EDFlib: a few samples of each signal within half a step.
    edf_hdr_struct header{};
    const int handle = edfopen_file_readonly(path.string().c_str(), &header, EDFLIB_READ_ALL_ANNOTATIONS);
    if (handle < 0 || header.edfsignals != Hour::CHANNELS)
        Fail(state, "the EDF+ file does not read back");
    else
    {
        std::vector<double> samples(1000);
        for (int s = 0; s < Hour::CHANNELS; ++s)
        {
            const double step = (header.signalparam[s].phys_max - header.signalparam[s].phys_min) / 65535.0;
            const int64_t at = 1000 * (97 * s + 11);
            if (edfseek(handle, s, at, EDFSEEK_SET) != at ||
                edfread_physical_samples(handle, s, 1000, samples.data()) != 1000)
                Fail(state, "the EDF+ samples do not read back");
            for (int i = 0; i < 1000; ++i)
                if (std::abs(samples[static_cast<size_t>(i)] - Value(s, at + i)) > step)
                {
                    Fail(state, "an EDF+ sample is wrong");
                    break;
                }
        }
        edfclose_file(handle);
    }
}

void BM_ExportMAT(benchmark::State& state)
{
    Hour& hour = TheHour();
    const fs::path path = TheFiles().root / "out.mat";
    for (auto _ : state)
    {
        FILE* file = std::fopen(path.string().c_str(), "wb");
        int32_t marks = 0;
        double start = 0.0, duration = 3600.0;
        if (file == nullptr || !CMatlab().WriteHeader(file, 1) ||
            hour.block.ExportMatlab(file, hour.channels, start, duration, 1, marks, 0, 1) != 0 || std::fclose(file) != 0)
            Fail(state, "export failed");
    }
    // 3.6 million rows of 17 doubles.
    Written(state, path, uintmax_t{3600000} * 17 * 8);
    // The matrix "b1" after the header (128 bytes) and "n" (56): its tags take 64
    // bytes, then the columns (time, then the channels) of 3.6 million doubles.
    std::ifstream in(path, std::ios::binary);
    constexpr int64_t ROWS = Hour::SAMPLES;
    for (const auto& [column, row] : std::vector<std::pair<int64_t, int64_t>>{{0, 1234567}, {1, 0}, {5, 2999999}, {16, ROWS - 1}})
    {
        double value = 0.0;
        in.seekg(128 + 56 + 64 + 8 * (column * ROWS + row));
        in.read(reinterpret_cast<char*>(&value), sizeof value);
        const double expected = column == 0 ? static_cast<double>(row) / 1000.0 : Value(static_cast<int>(column) - 1, row);
        if (!in || value != expected)
            Fail(state, "a MAT value is wrong");
    }
}

void BM_ExportText(benchmark::State& state)
{
    Hour& hour = TheHour();
    const fs::path path = TheFiles().root / "out.txt";
    for (auto _ : state)
    {
        wxFFileOutputStream stream(path.string(), "wb");
        double start = 0.0, duration = 3600.0;
        ExportParameters options;
        if (hour.block.ExportText(stream, "\t", hour.channels, start, duration, options) != 0 || !stream.Close())
            Fail(state, "export failed");
    }
    // At least a tab and a digit per value and a line end per row.
    Written(state, path, uintmax_t{3600000} * (17 * 2 + 1));
    // The titles, then rows as printf's %g writes them.
    std::ifstream in(path, std::ios::binary);
    std::string line;
    std::getline(in, line);
    for (int64_t row = 0; row < 3 && in; ++row)
    {
        std::getline(in, line);
        std::string expected;
        char number[32];
        std::snprintf(number, sizeof number, "%g", static_cast<double>(row) / 1000.0);
        expected += number;
        for (int c = 0; c < Hour::CHANNELS; ++c)
        {
            std::snprintf(number, sizeof number, "\t%g", Value(c, row));
            expected += number;
        }
        if (line != expected + "\r")
            Fail(state, ("a text row is wrong: " + line).c_str());
    }
}

// The same number of bytes as each export's output written plainly, 1 MiB at a time.
// Size 0: as many bytes as the text export wrote (it runs before).
void BM_PlainWrite(benchmark::State& state)
{
    const fs::path text = TheFiles().root / "out.txt";
    const auto bytes = state.range(0) != 0 ? static_cast<size_t>(state.range(0))
                       : fs::exists(text)  ? static_cast<size_t>(fs::file_size(text))
                                           : size_t{0};
    if (bytes == 0)
    {
        Fail(state, "no text export to compare with");
        return;
    }
    const fs::path path = TheFiles().root / "plain.bin";
    std::vector<char> chunk(size_t{1} << 20, 'x');
    for (auto _ : state)
    {
        FILE* file = std::fopen(path.string().c_str(), "wb");
        size_t left = bytes;
        while (file != nullptr && left > 0)
        {
            const size_t n = std::min(left, chunk.size());
            if (std::fwrite(chunk.data(), 1, n, file) != n)
                break;
            left -= n;
        }
        if (file == nullptr || std::fclose(file) != 0 || left != 0)
            Fail(state, "plain write failed");
    }
    Written(state, path, bytes);
}
} // namespace

BENCHMARK(BM_ImportEDF64)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MneReadEDF64)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_ImportBDF16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImportBDF16AndSave)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->Iterations(2);
BENCHMARK(BM_MneReadBDF16)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_ExportEDF)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExportMAT)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExportText)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
// The sizes of the EDF+, MAT and text outputs.
BENCHMARK(BM_PlainWrite)->Arg(115869600)->Arg(489600312)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    wxInitializer init;
    wxLog::EnableLogging(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return g_failed ? 1 : 0;
}
