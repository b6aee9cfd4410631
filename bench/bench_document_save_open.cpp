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
// Each save is of the recording as a recording leaves it (its channel files in the
// block folder). The opened document is saved again too ("save of opened": its
// channel members copied from the file it was opened from) and that file opened
// and checked as well. The open is also timed as a whole process (this program
// started with --open, which starts the toolkit, opens the file, checks it and
// ends), beside `pigz -d`, also a whole process. With $VGF_BENCH_APP naming the
// program, it is started with the file on its command line and
// VGF_END_AFTER_FIRST_CHART=1 (it ends once its first chart is painted), each in a
// fresh working folder: the time until the file's chart shows, beside the open
// alone as a whole process (goal at most 1.2).
//
// Run under a display (xvfb-run -a): the document uses the toolkit's busy cursor.
//   VGF_BENCH_APP=build/test/Vellograf/Vellograf taskset -c 2-7 xvfb-run -a build/test/bench/bench_document_save_open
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
#include <iterator>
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

// The path of this program, to start it again for a whole-process open.
std::string Self() { return fs::read_symlink("/proc/self/exe").string(); }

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

// The document holds the recording as a recording leaves it: one block whose
// folder holds its channel files.
void UseRecordedBlock(CDataModule& module, int64_t samples, const fs::path& folder)
{
    module.GetBlockList().clear();
    COnlineBlock& recorded = module.GetBlockList().emplace_back();
    CBlock& block = recorded;
    SetChannels(block.GetAcquisitionSettings(), samples);
    block.CreateChannels();
    block.SetWorkingFolder(wxString::FromUTF8(folder.string()));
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
    double save = 0.0, open = 0.0, again = 0.0, process = 0.0, chart = 0.0;
    // processor seconds, the least of the runs
    double saveWork = 0.0, openWork = 0.0, againWork = 0.0, processWork = 0.0, chartWork = 0.0;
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

    // The recording's block, as a recording leaves it, in a folder of its own that
    // every save starts from.
    std::vector<std::map<int64_t, float>> probes;
    const fs::path blockFolder = root / "recorded" / "blk0";
    WriteChannelFiles(blockFolder, samples, probes);
    UseRecordedBlock(module, samples, blockFolder);
    {
        std::ofstream list(root / "probes.txt");
        list.precision(9);
        for (int c = 0; c < CHANNELS; ++c)
            for (const auto& [i, value] : probes[static_cast<size_t>(c)])
                list << c << ' ' << i << ' ' << value << '\n';
    }

    const fs::path saved = root / "recording.kymdata";
    const fs::path savedAgain = root / "again.kymdata";
    const wxString savedAgainName = wxString::FromUTF8(savedAgain.string());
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

    std::vector<double> saves, opens, saveWork, openWork, agains, againWork;
    bool dropped = true;
    for (int run = 0; run < runs; ++run)
    {
        UseRecordedBlock(module, samples, blockFolder);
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
        // The opened document saved again, and that file opened and checked.
        work = ProcessorSeconds(RUSAGE_SELF);
        start = Clock::now();
        const int againResult = doc.SaveFile(savedAgainName, false, true);
        agains.push_back(Seconds(start));
        againWork.push_back(ProcessorSeconds(RUSAGE_SELF) - work);
        const int reopenResult = againResult == 0 ? doc.LoadFile(savedAgainName, nullptr, true, false) : -1;
        wrong = CheckOpened(module, samples, probes);
        if (againResult != 0 || reopenResult != 0 || !wrong.empty())
        {
            std::fprintf(stderr, "%d h: save of opened %d, its open %d %s %s\n", hours, againResult, reopenResult,
                         wrong.c_str(), doc.GetLastFileError().utf8_string().c_str());
            return false;
        }
    }
    figures.save = Best(saves);
    figures.open = Best(opens);
    figures.saveWork = Best(saveWork);
    figures.openWork = Best(openWork);
    figures.again = Best(agains);
    figures.againWork = Best(againWork);
    figures.file = fs::file_size(saved);

    // The open as a whole process: this program started again with --open.
    std::vector<double> processes, processWork;
    const std::string openCommand = "VGF_WORKING_FOLDER=" + Quoted(root / "child") + " " + Quoted(Self()) +
                                    " --open " + Quoted(saved) + " " + std::to_string(hours) + " " +
                                    Quoted(root / "probes.txt") + " > " + Quoted(root / "child.txt");
    for (int run = 0; run < runs; ++run)
    {
        fs::remove_all(root / "child");
        fs::create_directories(root / "child");
        DropFromCache(saved);
        double processor = 0.0;
        const std::optional<double> t = Timed(openCommand, processor);
        if (!t)
        {
            std::fprintf(stderr, "%d h: the whole-process open failed: %s\n", hours, openCommand.c_str());
            return false;
        }
        processes.push_back(*t);
        processWork.push_back(processor);
    }
    std::ifstream childSaid(root / "child.txt");
    std::string phases;
    std::getline(childSaid, phases);
    figures.process = Best(processes);
    figures.processWork = Best(processWork);

    // The program with the file on its command line, until its first chart is painted.
    std::vector<double> charts, chartWork;
    const char* app = std::getenv("VGF_BENCH_APP");
    if (app != nullptr && *app != '\0')
    {
        const fs::path output = root / "app.txt";
        const std::string chartCommand = "VGF_WORKING_FOLDER=" + Quoted(root / "app") +
                                         " VGF_END_AFTER_FIRST_CHART=1 " + Quoted(fs::absolute(app)) + " " +
                                         Quoted(saved) + " > " + Quoted(output) + " 2>/dev/null";
        for (int run = 0; run < runs; ++run)
        {
            fs::remove_all(root / "app");
            fs::create_directories(root / "app");
            fs::remove(output);
            DropFromCache(saved);
            double processor = 0.0;
            const std::optional<double> t = Timed(chartCommand, processor);
            std::ifstream said(output);
            const std::string text((std::istreambuf_iterator<char>(said)), std::istreambuf_iterator<char>());
            if (!t || text.find("first chart painted") == std::string::npos)
            {
                std::fprintf(stderr, "%d h: the program showed no chart: %s\n", hours, chartCommand.c_str());
                return false;
            }
            charts.push_back(*t);
            chartWork.push_back(processor);
        }
        figures.chart = Best(charts);
        figures.chartWork = Best(chartWork);
    }

    // The anchors, on the recording's channel files.
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(blockFolder))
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
        std::fprintf(stderr, "%d h: %zu channel files in the recording's folder\n", hours, files.size());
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
    std::printf("  save of opened %s s (best %.2f; processor %s s), opened again and checked\n", List(agains).c_str(),
                figures.again, List(againWork).c_str());
    std::printf("  open, process  %s s (best %.2f; processor %s s): %s\n", List(processes).c_str(), figures.process,
                List(processWork).c_str(), openCommand.c_str());
    std::printf("    the last one's %s\n", phases.c_str());
    if (!charts.empty())
        std::printf("  program chart  %s s (best %.2f; processor %s s): the file on the command line until its "
                    "first chart is painted\n",
                    List(charts).c_str(), figures.chart, List(chartWork).c_str());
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
    ratio("open, process", figures.process, figures.processWork, "pigz -d");
    if (!charts.empty())
        std::printf("  program chart / open, process: wall %.2f, processor %.2f (goal at most 1.2)\n",
                    figures.chart / figures.process, figures.chartWork / figures.processWork);
    std::printf("  file / zlib level 6: %.3f (goal at most 1.15)\n",
                static_cast<double>(figures.file) / static_cast<double>(figures.zlib6));
    for (const fs::path& path : {gz1, gz6, zst, unpacked})
        fs::remove(path);
    return true;
}
} // namespace

// --open FILE HOURS PROBES: opens the file as the program would, checks it
// against the probe list and ends; 0 when every check passed.
int OpenOnly(const char* file, int hours, const char* probeList)
{
    wxLogNull quiet;
    std::vector<std::map<int64_t, float>> probes(CHANNELS);
    std::ifstream list(probeList);
    int c = 0;
    int64_t i = 0;
    float value = 0.0f;
    while (list >> c >> i >> value)
        if (c >= 0 && c < CHANNELS)
            probes[static_cast<size_t>(c)][i] = value;
    // Where the process's time goes: printed for the caller.
    const double started = ProcessorSeconds(RUSAGE_SELF);
    CVgfDocument doc;
    doc.Initialize();
    const double initialized = ProcessorSeconds(RUSAGE_SELF);
    const int opened = doc.LoadFile(wxString::FromUTF8(file), nullptr, true, false);
    std::printf("processor seconds: %.2f to start the toolkit, %.2f for the document, %.2f for the open\n", started,
                initialized - started, ProcessorSeconds(RUSAGE_SELF) - initialized);
    if (opened != 0)
    {
        std::fprintf(stderr, "the open failed: %s\n", doc.GetLastFileError().utf8_string().c_str());
        return 1;
    }
    const std::string wrong = CheckOpened(doc.GetDataModule(), SAMPLES_PER_HOUR * hours, probes);
    if (!wrong.empty())
    {
        std::fprintf(stderr, "the open is incomplete: %s\n", wrong.c_str());
        return 1;
    }
    return 0;
}

int main(int argc, char** argv)
{
    // The toolkit parses the command line itself and takes no folder there.
    int toolkitArgc = std::min(argc, 1);
    const bool openOnly = argc == 5 && std::string(argv[1]) == "--open";
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(toolkitArgc, argv) || !wxTheApp->CallOnInit())
    {
        std::fprintf(stderr, "the toolkit does not start (no display? run under xvfb-run -a)\n");
        return 1;
    }
    int status = 0;
    if (openOnly)
        status = OpenOnly(argv[2], std::atoi(argv[3]), argv[4]);
    else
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
        // $VGF_BENCH_KEEP=1 keeps the folder (the last size's files) for a profiler.
        if (std::getenv("VGF_BENCH_KEEP") == nullptr || std::string(std::getenv("VGF_BENCH_KEEP")) != "1")
            fs::remove_all(root);
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return status;
}
