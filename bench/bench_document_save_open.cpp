// Saving and opening a recording of 16 channels at 1 kHz through the document,
// at one hour (57.6 million samples, 576 MB of channel files) and at four hours,
// beside the tools a user would compare with, run in the same process on the same
// channel files: `pigz -1`, `pigz -6` and `zstd -T0 -1` for the save, `pigz -d`
// of the `pigz -6` output for the open (each written to a file in the same
// folder, as the save and the open write theirs). The size of the channel files
// deflated at zlib's default level is the reference for the file size.
//
// Times are wall seconds of each run (the best is compared) and processor seconds
// (user and system, of all our threads, or of the tool's process), which depend
// far less on what else the machine runs.
//
// Every open is checked: one block, 16 channels, every sample of every channel in
// memory, and a few samples equal to the values the channel files were made from.
// The saved file is dropped from the page cache before each open (and the gzip
// file before each `pigz -d`) where the kernel allows it.
//
// Run under a display (xvfb-run -a): the document uses the toolkit's busy cursor.
// Folder: $VGF_BENCH_FOLDER, else "bench_document_save_open.data" in the current
// folder (removed at the end). $VGF_BENCH_HOURS: the sizes, default "1,4";
// $VGF_BENCH_RUNS: timed saves and opens per size, default 2 (the best is compared).
// Goals: save at most `pigz -1`, file at most 15 % above zlib's default level,
// open with every sample loaded at most `pigz -d`, each growing in step with the data.
#include "acquisition/AcquisitionSettings.h"
#include "channels/DataChannel.h"
#include "document/VgfDocument.h"
#include "foundation/Extended80.h"
#include "foundation/SharedConstants.h"

#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/wfstream.h>
#include <wx/zstream.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/resource.h>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int CHANNELS = 16;
constexpr double RATE = 1000.0;
constexpr int64_t SAMPLES_PER_HOUR = 3600 * 1000;
constexpr int PROBES = 5; // samples per channel compared after every open

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Processor seconds (user and system) of this process's threads, or of the
// finished child processes: the work itself, whatever else the machine runs.
double ProcessorSeconds(int who)
{
    rusage usage{};
    ::getrusage(who, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}
double MB(uintmax_t bytes) { return static_cast<double>(bytes) / 1e6; }

std::string LoadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// Asks the kernel to forget the file's cached pages; true when it accepted.
bool DropFromCache(const fs::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return false;
    ::fdatasync(fd);
    const bool dropped = ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
    ::close(fd);
    return dropped;
}

bool HasTool(const char* name) { return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0; }

// Runs a shell command and returns its wall time; nothing when it failed.
// `processor` gets the processor seconds it took.
std::optional<double> Timed(const std::string& command, double& processor)
{
    const double before = ProcessorSeconds(RUSAGE_CHILDREN);
    const auto start = Clock::now();
    if (std::system(command.c_str()) != 0)
        return std::nullopt;
    const double wall = Seconds(start);
    processor = ProcessorSeconds(RUSAGE_CHILDREN) - before;
    return wall;
}

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// A 16-bit converter's counts: a slow sine per channel with a little noise, as an
// amplifier's output looks. Channel c's sample i, from its own noise sequence.
struct CSignal
{
    int channel;
    uint32_t noise;
    explicit CSignal(int c) : channel(c), noise(12345u + 7919u * static_cast<uint32_t>(c)) {}
    double Next(int64_t i)
    {
        noise = noise * 1664525u + 1013904223u;
        return std::round(8000.0 * std::sin(2.0 * M_PI * (1.0 + channel) * static_cast<double>(i) / RATE) +
                          static_cast<double>(noise >> 26));
    }
};

// The channel files of one block (the buffer-file layout: a 128-byte header with
// decimation factor 1, then 10-byte values), one thread per channel; `probes`
// gets a few values of each channel with their positions.
void WriteChannelFiles(const fs::path& folder, int64_t samples, std::vector<std::map<int64_t, float>>& probes)
{
    fs::create_directories(folder);
    probes.assign(CHANNELS, {});
    std::vector<std::thread> threads;
    for (int c = 0; c < CHANNELS; ++c)
        threads.emplace_back([&, c] {
            CSignal signal(c);
            std::vector<uint8_t> bytes(CDataChannel::BUFFER_FILE_HEADER_SIZE + static_cast<size_t>(samples) * EXTENDED80_SIZE);
            bytes[0] = 1;
            for (int64_t i = 0; i < samples; ++i)
            {
                const double value = signal.Next(i);
                DoubleToExtended80(value, bytes.data() + CDataChannel::BUFFER_FILE_HEADER_SIZE + i * EXTENDED80_SIZE);
                if (i % (samples / (PROBES - 1)) == 0 || i == samples - 1)
                    probes[static_cast<size_t>(c)][i] = static_cast<float>(value);
            }
            std::ofstream out(folder / CDataChannel::BufferFileName(c).utf8_string(), std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        });
    for (std::thread& thread : threads)
        thread.join();
}

// 16 analog inputs in use at 1 kHz, slope 1 and offset 0.
void SetChannels(CAcquisitionSettings& settings, int64_t samples)
{
    settings.m_ain_settings.assign(CHANNELS, CChannelUnitsSettings());
    for (CChannelUnitsSettings& units : settings.m_ain_settings)
        units.SetModeIndex(0);
    settings.m_dac_settings.clear();
    settings.m_din_settings.clear();
    settings.m_analog_used = (uint64_t{1} << CHANNELS) - 1;
    settings.m_dac_used = 0;
    settings.m_din_used = 0;
    settings.SetSpeed(RATE);
    settings.SetPointCount(static_cast<int32_t>(samples));
}

// What an open must have brought into memory; an empty text when it did.
std::string CheckOpened(CDataModule& module, int64_t samples, const std::vector<std::map<int64_t, float>>& probes)
{
    if (module.GetBlockList().size() != 1)
        return "blocks: " + std::to_string(module.GetBlockList().size());
    COnlineBlock& block = module.GetBlockList().front();
    if (block.GetChannels().size() != CHANNELS)
        return "channels: " + std::to_string(block.GetChannels().size());
    if (block.GetPointCount() != samples)
        return "points: " + std::to_string(block.GetPointCount());
    for (const CDataChannel* channel : block.GetChannels())
    {
        const int c = channel->GetChannelIndex();
        if (c < 0 || c >= CHANNELS || channel->GetSampleCount() != samples)
            return "channel " + std::to_string(c) + " samples: " + std::to_string(channel->GetSampleCount());
        for (const auto& [i, value] : probes[static_cast<size_t>(c)])
            if (channel->GetSample(static_cast<int>(i)) != value)
                return "channel " + std::to_string(c) + " sample " + std::to_string(i) + ": " +
                       std::to_string(channel->GetSample(static_cast<int>(i))) + " instead of " + std::to_string(value);
    }
    return {};
}

// The channel files deflated at zlib's default level (raw deflate, as in a zip
// member), one thread per file: the reference for the saved file's size.
uintmax_t ZlibDefaultSize(const std::vector<fs::path>& files)
{
    std::atomic<uintmax_t> total{0};
    std::vector<std::thread> threads;
    for (const fs::path& file : files)
        threads.emplace_back([&total, file] {
            wxLogNull quiet;
            wxFFileInputStream in(wxString::FromUTF8(file.string()));
            wxCountingOutputStream counter;
            {
                wxZlibOutputStream deflated(counter, -1, wxZLIB_NO_HEADER);
                deflated.Write(in);
                deflated.Close();
            }
            total += static_cast<uintmax_t>(counter.GetLength());
        });
    for (std::thread& thread : threads)
        thread.join();
    return total.load();
}

double Best(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }

std::string List(const std::vector<double>& times)
{
    std::ostringstream text;
    text.precision(2);
    text << std::fixed;
    for (size_t i = 0; i < times.size(); ++i)
        text << (i ? ", " : "") << times[i];
    return text.str();
}

struct CFigures
{
    int hours = 0;
    double save = 0.0, open = 0.0;
    double saveWork = 0.0, openWork = 0.0; // processor seconds, the least of the runs
    uintmax_t file = 0, zlib6 = 0;
    std::map<std::string, double> anchors;
    std::map<std::string, double> anchorWork;
    std::map<std::string, uintmax_t> anchorSizes;
};

// Runs one size; false when anything failed (a message says what).
bool RunSize(const fs::path& root, int hours, int runs, CFigures& figures)
{
    const int64_t samples = SAMPLES_PER_HOUR * hours;
    const uintmax_t rawBytes = static_cast<uintmax_t>(samples) * CHANNELS * EXTENDED80_SIZE;
    figures.hours = hours;
    fs::remove_all(root);
    fs::create_directories(root / "work");
    setenv("VGF_WORKING_FOLDER", (root / "work").c_str(), 1);

    CVgfDocument doc;
    doc.Initialize();
    CDataModule& module = doc.GetDataModule();
    SetChannels(module.GetAcquisitionSettings(), samples);

    // The recording's block in the document's block folder, as a recording leaves it.
    std::vector<std::map<int64_t, float>> probes;
    const fs::path blockFolder = fs::path(module.GetBlockFilesFolder().utf8_string()) / "blk0";
    WriteChannelFiles(blockFolder, samples, probes);
    module.GetBlockList().clear();
    COnlineBlock& recorded = module.GetBlockList().emplace_back();
    CBlock& block = recorded;
    SetChannels(block.GetAcquisitionSettings(), samples);
    block.CreateChannels();
    block.SetWorkingFolder(wxString::FromUTF8(blockFolder.string()));

    const fs::path saved = root / "recording.kymdata";
    const wxString savedName = wxString::FromUTF8(saved.string());
    if (doc.SaveFile(savedName, false, true) != 0 || doc.LoadFile(savedName, nullptr, true, false) != 0)
    {
        std::fprintf(stderr, "%d h: the first save and open failed: %s\n", hours, doc.GetLastFileError().utf8_string().c_str());
        return false;
    }
    std::string wrong = CheckOpened(module, samples, probes);
    if (!wrong.empty())
    {
        std::fprintf(stderr, "%d h: the first open is incomplete: %s\n", hours, wrong.c_str());
        return false;
    }

    std::vector<double> saves, opens, saveWork, openWork;
    bool dropped = true;
    for (int run = 0; run < runs; ++run)
    {
        double work = ProcessorSeconds(RUSAGE_SELF);
        auto start = Clock::now();
        const int saveResult = doc.SaveFile(savedName, false, true);
        saves.push_back(Seconds(start));
        saveWork.push_back(ProcessorSeconds(RUSAGE_SELF) - work);
        dropped = DropFromCache(saved) && dropped;
        work = ProcessorSeconds(RUSAGE_SELF);
        start = Clock::now();
        const int openResult = doc.LoadFile(savedName, nullptr, true, false);
        opens.push_back(Seconds(start));
        openWork.push_back(ProcessorSeconds(RUSAGE_SELF) - work);
        wrong = CheckOpened(module, samples, probes);
        if (saveResult != 0 || openResult != 0 || !wrong.empty())
        {
            std::fprintf(stderr, "%d h: save %d, open %d %s %s\n", hours, saveResult, openResult, wrong.c_str(),
                         doc.GetLastFileError().utf8_string().c_str());
            return false;
        }
    }
    figures.save = Best(saves);
    figures.open = Best(opens);
    figures.saveWork = Best(saveWork);
    figures.openWork = Best(openWork);
    figures.file = fs::file_size(saved);

    // The anchors, on the channel files the open just wrote.
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(fs::path(module.GetBlockFilesFolder().utf8_string()) / "blk0"))
        if (entry.path().extension() == ".dat")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    uintmax_t fileBytes = 0;
    std::string inputs;
    for (const fs::path& file : files)
    {
        fileBytes += fs::file_size(file);
        inputs += " " + Quoted(file);
    }
    if (files.size() != CHANNELS)
    {
        std::fprintf(stderr, "%d h: %zu channel files after the open\n", hours, files.size());
        return false;
    }
    figures.zlib6 = ZlibDefaultSize(files);
    const fs::path gz1 = root / "anchor1.gz", gz6 = root / "anchor6.gz", zst = root / "anchor.zst";
    const fs::path unpacked = root / "unpacked.raw";
    const auto anchor = [&](const std::string& name, const std::string& command, const fs::path& output,
                            const fs::path* dropFirst = nullptr) {
        std::vector<double> times, work;
        for (int run = 0; run < runs; ++run)
        {
            if (dropFirst)
                DropFromCache(*dropFirst);
            double processor = 0.0;
            const std::optional<double> t = Timed(command, processor);
            if (!t)
                return;
            times.push_back(*t);
            work.push_back(processor);
        }
        figures.anchors[name] = Best(times);
        figures.anchorWork[name] = Best(work);
        figures.anchorSizes[name] = fs::file_size(output);
        std::printf("  %-14s %s s (best %.2f; processor %s s), output %.1f MB\n", name.c_str(), List(times).c_str(),
                    Best(times), List(work).c_str(), MB(fs::file_size(output)));
    };

    std::printf("%d h: %d channels x %lld samples at %.0f Hz, %.1f MB of channel files (%.1f MB of samples)\n", hours,
                CHANNELS, static_cast<long long>(samples), RATE, MB(fileBytes), MB(rawBytes));
    std::printf("  save           %s s (best %.2f; processor %s s), file %.1f MB\n", List(saves).c_str(),
                figures.save, List(saveWork).c_str(), MB(figures.file));
    std::printf("  open           %s s (best %.2f; processor %s s), every sample of %d channels checked%s\n",
                List(opens).c_str(), figures.open, List(openWork).c_str(), CHANNELS,
                dropped ? "" : " [file may be cached]");
    std::printf("  zlib level 6   %.1f MB (the channel files as raw deflate)\n", MB(figures.zlib6));
    if (HasTool("pigz"))
    {
        anchor("pigz -1", "pigz -1 -c" + inputs + " > " + Quoted(gz1), gz1);
        anchor("pigz -6", "pigz -6 -c" + inputs + " > " + Quoted(gz6), gz6);
        if (fs::exists(gz6))
            anchor("pigz -d", "pigz -d -c " + Quoted(gz6) + " > " + Quoted(unpacked), unpacked, &gz6);
    }
    else
        std::printf("  pigz not installed: no pigz anchors\n");
    if (HasTool("zstd"))
        anchor("zstd -T0 -1", "zstd -q -f -T0 -1 -c" + inputs + " > " + Quoted(zst), zst);
    else
        std::printf("  zstd not installed: no zstd anchor\n");

    const auto ratio = [&](const char* what, double value, double work, const char* name) {
        const auto it = figures.anchors.find(name);
        if (it != figures.anchors.end())
            std::printf("  %s / %s: wall %.2f, processor %.2f (goal at most 1)\n", what, name, value / it->second,
                        work / figures.anchorWork[name]);
    };
    ratio("save", figures.save, figures.saveWork, "pigz -1");
    ratio("open", figures.open, figures.openWork, "pigz -d");
    std::printf("  file / zlib level 6: %.3f (goal at most 1.15)\n",
                static_cast<double>(figures.file) / static_cast<double>(figures.zlib6));
    for (const fs::path& path : {gz1, gz6, zst, unpacked})
        fs::remove(path);
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    // The toolkit parses the command line itself and takes no folder there.
    int toolkitArgc = std::min(argc, 1);
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(toolkitArgc, argv) || !wxTheApp->CallOnInit())
    {
        std::fprintf(stderr, "the toolkit does not start (no display? run under xvfb-run -a)\n");
        return 1;
    }
    int status = 0;
    {
        wxLogNull quiet;
        const char* folder = std::getenv("VGF_BENCH_FOLDER");
        const fs::path root = fs::absolute(folder ? fs::path(folder) : fs::path("bench_document_save_open.data"));
        std::vector<int> sizes;
        std::istringstream hours(std::getenv("VGF_BENCH_HOURS") ? std::getenv("VGF_BENCH_HOURS") : "1,4");
        for (std::string item; std::getline(hours, item, ',');)
            if (std::atoi(item.c_str()) > 0)
                sizes.push_back(std::atoi(item.c_str()));
        const int runs = std::max(1, std::getenv("VGF_BENCH_RUNS") ? std::atoi(std::getenv("VGF_BENCH_RUNS")) : 2);

        std::printf("load average at the start: %s (%u cores)\n", LoadAverage().c_str(),
                    std::thread::hardware_concurrency());
        std::vector<CFigures> all;
        for (const int h : sizes)
        {
            CFigures figures;
            if (!RunSize(root, h, runs, figures))
            {
                status = 1;
                break;
            }
            all.push_back(figures);
        }
        // Growth from the smallest size to each larger one, beside the data's own growth.
        for (size_t i = 1; i < all.size() && status == 0; ++i)
        {
            const CFigures& a = all.front();
            const CFigures& b = all[i];
            std::printf("%d h -> %d h (data x%.1f): save x%.2f, open x%.2f, file x%.2f", a.hours, b.hours,
                        static_cast<double>(b.hours) / a.hours, b.save / a.save, b.open / a.open,
                        static_cast<double>(b.file) / static_cast<double>(a.file));
            for (const auto& [name, time] : b.anchors)
                if (a.anchors.count(name))
                    std::printf(", %s x%.2f", name.c_str(), time / a.anchors.at(name));
            // Processor seconds depend far less on what else the machine runs.
            std::printf("\n  processor seconds: save x%.2f, open x%.2f", b.saveWork / a.saveWork,
                        b.openWork / a.openWork);
            for (const auto& [name, work] : b.anchorWork)
                if (a.anchorWork.count(name))
                    std::printf(", %s x%.2f", name.c_str(), work / a.anchorWork.at(name));
            std::printf("\n");
        }
        std::printf("load average at the end: %s\n", LoadAverage().c_str());
        fs::remove_all(root);
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return status;
}
