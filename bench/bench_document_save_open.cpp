// Saving and opening a recording of 16 channels at 1 kHz through the document,
// at one hour (57.6 million samples, 576 MB of channel files) and at four hours,
// each figure beside its anchor in the same round of the same run, on the same
// channel files:
//   save (in this process) and save, process (this program started with --save,
//     which starts the toolkit, makes the document of the recorded block, saves
//     it and ends) beside `pigz -1` of the channel files;
//   open (in this process, every sample of every channel in memory and checked)
//     and open, process (this program started with --open on the file the
//     whole-process save wrote; it checks the file the same way and ends at once,
//     without giving its memory back) beside `pigz -d` of the saved file's own
//     channel members (the same deflated bytes, framed as gzip members), into
//     /dev/null (the open writes nothing either);
//   program chart (the program itself with the file the whole-process save wrote
//     on its command line, VGF_END_AFTER_FIRST_CHART=1: it ends once its first
//     chart is painted, or at once with a failure when a box comes before its
//     file, which fails the run) beside open, process (goal at most 1.2).
// Each round runs the anchor and the figures next to each other, so that they
// share the load of the moment; a ratio is taken within each round and the
// median of the rounds is given, for wall time and for processor seconds (user
// and system of every thread, or of the child process and its shell), with the
// load average of the rounds. Processor seconds depend far less on what else the
// machine runs; a figure that holds only on an idle machine is not a result.
//
// The work is checked, and a wrong result fails the run (exit status 1): every
// open in this process has one block of 16 channels, and every sample of every
// channel equals the value of the formula the channel files were made from,
// worked out again here after the timed open (untimed); the whole-process open
// (timed as a whole) checks a few samples, and the file it opened is opened here
// afterwards and every sample checked the same way; the saved file passes
// `unzip -tq` (an independent reader, every member's CRC-32); `pigz -d` succeeds
// (it checks the CRC-32 and length of what it inflates). Saved files, and the gzip file before each
// `pigz -d`, are dropped from the page cache before they are read, where the
// kernel allows it; each round waits for the disk (sync) before a timed step, so
// that no step pays for the write-back of the one before.
//
// Also shown, untimed as goals: the save of the opened document (its channel
// members copied from the file it was opened from), opened again and checked;
// the file's size beside the channel files deflated at zlib's default level.
//
// Run under a display (xvfb-run -a): the document uses the toolkit's busy cursor.
//   taskset -c 2-14 xvfb-run -a build/test/bench/bench_document_save_open
// The program is build/test/Vellograf/Vellograf beside this one, or $VGF_BENCH_APP.
// Folder: $VGF_BENCH_FOLDER, else "bench_document_save_open.data" in the current
// folder (removed at the end). $VGF_BENCH_HOURS: the sizes, default "1,4" (24, a
// day, needs up to 34 GB of disk and 6 GB of memory for the samples);
// $VGF_BENCH_RUNS: rounds per size, default 5.
// Goals: save and save, process at most `pigz -1` (wall and processor), file at
// most 15 % above zlib's default level, open and open, process at most `pigz -d`,
// program chart at most 1.2 x open, process.
// VGF_BENCH_SPOIL=1 changes one opened sample before its check (the run must fail).
#include "OutputCheck.h"
#include "RecordingDocument.h"
#include "acquisition/AcquisitionSettings.h"
#include "channels/DataChannel.h"
#include "document/VgfDocument.h"
#include "foundation/Extended80.h"
#include "foundation/ParallelFor.h"
#include "foundation/SharedConstants.h"

#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>
#include <wx/zstream.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/resource.h>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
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

std::string LoadAverageText()
{
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}
double LoadAverage()
{
    std::ifstream in("/proc/loadavg");
    double one = -1.0;
    in >> one;
    return one;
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

// The path of this program, to start it again for a whole-process save or open.
std::string Self() { return fs::read_symlink("/proc/self/exe").string(); }

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// One timed step: wall seconds, processor seconds and the load average as it began.
struct CTime
{
    double wall = 0.0;
    double work = 0.0;
    double load = 0.0;
};

// Times `step` (true when it did its work) in this process.
template <typename Step>
std::optional<CTime> TimedHere(Step&& step)
{
    CTime time;
    time.load = LoadAverage();
    const double work = ProcessorSeconds(RUSAGE_SELF);
    const auto start = Clock::now();
    if (!step())
        return std::nullopt;
    time.wall = Seconds(start);
    time.work = ProcessorSeconds(RUSAGE_SELF) - work;
    return time;
}

// Runs a shell command as a whole process; nothing when it failed.
std::optional<CTime> TimedProcess(const std::string& command)
{
    CTime time;
    time.load = LoadAverage();
    const double work = ProcessorSeconds(RUSAGE_CHILDREN);
    const auto start = Clock::now();
    if (std::system(command.c_str()) != 0)
        return std::nullopt;
    time.wall = Seconds(start);
    time.work = ProcessorSeconds(RUSAGE_CHILDREN) - work;
    return time;
}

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
// decimation factor 1, then 10-byte values), one thread per channel, each written
// a piece at a time (a day's 16 files are 14 GB); `probes` gets a few values of
// each channel with their positions. False when a file cannot be written.
bool WriteChannelFiles(const fs::path& folder, int64_t samples, std::vector<std::map<int64_t, float>>& probes)
{
    constexpr int64_t PIECE = int64_t{1} << 20; // samples written at once
    fs::create_directories(folder);
    probes.assign(CHANNELS, {});
    std::atomic<bool> written{true};
    std::vector<std::thread> threads;
    for (int c = 0; c < CHANNELS; ++c)
        threads.emplace_back([&, c] {
            CSignal signal(c);
            std::ofstream out(folder / CDataChannel::BufferFileName(c).utf8_string(), std::ios::binary);
            std::vector<uint8_t> bytes(CDataChannel::BUFFER_FILE_HEADER_SIZE);
            bytes[0] = 1;
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            for (int64_t first = 0; first < samples; first += PIECE)
            {
                const int64_t n = std::min(PIECE, samples - first);
                bytes.resize(static_cast<size_t>(n) * EXTENDED80_SIZE);
                for (int64_t i = first; i < first + n; ++i)
                {
                    const double value = signal.Next(i);
                    DoubleToExtended80(value, bytes.data() + (i - first) * EXTENDED80_SIZE);
                    if (i % (samples / (PROBES - 1)) == 0 || i == samples - 1)
                        probes[static_cast<size_t>(c)][i] = static_cast<float>(value);
                }
                out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            }
            out.close();
            if (!out)
                written = false;
        });
    for (std::thread& thread : threads)
        thread.join();
    return written.load();
}

// The channel members of the zip `archive`, as the zip holds them, framed as the
// members of one gzip file at `gz` (a gzip header, the same deflated bytes, their
// CRC-32 and length as the zip's directory states them): `pigz -d` then inflates
// exactly the data the open inflates. False when a channel member is missing or
// not deflated, or a read or write fails.
bool GzipOfChannelMembers(const fs::path& archive, const fs::path& gz)
{
    std::vector<std::unique_ptr<wxZipEntry>> entries;
    {
        wxFFileInputStream file(wxString::FromUTF8(archive.string()));
        wxZipInputStream zip(file);
        while (wxZipEntry* entry = zip.GetNextEntry())
            entries.emplace_back(entry);
    }
    std::ifstream in(archive, std::ios::binary);
    std::ofstream out(gz, std::ios::binary);
    const auto put32 = [&out](uint32_t v) {
        const char b[4] = {char(v & 0xff), char(v >> 8 & 0xff), char(v >> 16 & 0xff), char(v >> 24 & 0xff)};
        out.write(b, 4);
    };
    int members = 0;
    std::vector<char> piece(size_t{1} << 20);
    for (int c = 0; c < CHANNELS; ++c)
    {
        const wxString name = CDataChannel::BufferFileName(c);
        const auto it = std::find_if(entries.begin(), entries.end(),
                                     [&](const auto& e) { return e->GetInternalName().AfterLast('/') == name; });
        if (it == entries.end() || (*it)->GetMethod() != wxZIP_METHOD_DEFLATE)
            return false;
        const wxZipEntry& entry = **it;
        char local[30];
        in.seekg(entry.GetOffset());
        if (!in.read(local, sizeof local))
            return false;
        const auto get16 = [&](int at) { return unsigned(uint8_t(local[at])) | unsigned(uint8_t(local[at + 1])) << 8; };
        in.seekg(entry.GetOffset() + 30 + get16(26) + get16(28));
        const char header[10] = {'\x1f', '\x8b', 8, 0, 0, 0, 0, 0, 0, 3};
        out.write(header, sizeof header);
        for (int64_t left = entry.GetCompressedSize(); left > 0;)
        {
            const auto n = static_cast<std::streamsize>(std::min<int64_t>(left, static_cast<int64_t>(piece.size())));
            if (!in.read(piece.data(), n))
                return false;
            out.write(piece.data(), n);
            left -= n;
        }
        put32(static_cast<uint32_t>(entry.GetCrc()));
        put32(static_cast<uint32_t>(entry.GetSize() & 0xffffffffu));
        ++members;
    }
    out.close();
    return members == CHANNELS && static_cast<bool>(out);
}

// 16 analog inputs in use at 1 kHz, slope 1 and offset 0.
void SetChannels(CAcquisitionSettings& settings, int64_t samples)
{
    SetAnalogInputs(settings, CHANNELS, RATE, static_cast<int32_t>(samples));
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

// Every sample of every channel of the opened block against the formula the
// channel files were made from, worked out again (one thread per channel); an
// empty text when all are equal.
std::string CheckEverySample(CDataModule& module, int64_t samples)
{
    if (module.GetBlockList().size() != 1)
        return "blocks: " + std::to_string(module.GetBlockList().size());
    COnlineBlock& block = module.GetBlockList().front();
    if (block.GetChannels().size() != CHANNELS)
        return "channels: " + std::to_string(block.GetChannels().size());
    std::vector<std::string> faults(CHANNELS);
    std::vector<std::thread> threads;
    for (const CDataChannel* channel : block.GetChannels())
    {
        const int c = channel->GetChannelIndex();
        if (c < 0 || c >= CHANNELS || channel->GetSampleCount() != samples ||
            static_cast<int64_t>(channel->GetSamples().size()) != samples)
            return "channel " + std::to_string(c) + " samples: " + std::to_string(channel->GetSampleCount());
        threads.emplace_back([&faults, channel, c, samples] {
            CSignal signal(c);
            const CSampleStore& got = channel->GetSamples();
            faults[static_cast<size_t>(c)] = bench::CompareEvery(
                "channel " + std::to_string(c), samples, [&](int64_t i) { return got[static_cast<size_t>(i)]; },
                [&](int64_t i) { return static_cast<float>(signal.Next(i)); });
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (const std::string& fault : faults)
        if (!fault.empty())
            return fault;
    return {};
}

// With VGF_BENCH_SPOIL=1, one sample of the opened block changed.
void SpoilOpened(CDataModule& module)
{
    if (!bench::SpoilRequested() || module.GetBlockList().empty() || module.GetBlockList().front().GetChannels().empty())
        return;
    CSampleStore& samples = module.GetBlockList().front().GetChannels().back()->GetSamplesForWriting();
    if (samples.size() > 0)
        samples[samples.size() / 3] += 1.0f;
}

// What an open must have brought into memory, a few samples checked (the
// whole-process open, timed as a whole); an empty text when it did.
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

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

std::string List(const std::vector<double>& values)
{
    std::ostringstream text;
    text.precision(2);
    text << std::fixed;
    for (size_t i = 0; i < values.size(); ++i)
        text << (i ? ", " : "") << values[i];
    return text.str();
}

// The rounds of one figure.
struct CSeries
{
    std::vector<CTime> rounds;
    std::vector<double> Walls() const
    {
        std::vector<double> v;
        for (const CTime& t : rounds)
            v.push_back(t.wall);
        return v;
    }
    std::vector<double> Works() const
    {
        std::vector<double> v;
        for (const CTime& t : rounds)
            v.push_back(t.work);
        return v;
    }
};

struct CSize
{
    int hours = 0;
    std::map<std::string, CSeries> series;
    uintmax_t file = 0, zlib6 = 0;
};

// Each round's figure over its anchor, wall and processor, with their medians.
struct CRatio
{
    std::vector<double> wall, work;
    double load_low = 1e9, load_high = -1.0;
};
CRatio Ratio(const CSeries& figure, const CSeries& anchor)
{
    CRatio ratio;
    for (size_t i = 0; i < std::min(figure.rounds.size(), anchor.rounds.size()); ++i)
    {
        ratio.wall.push_back(figure.rounds[i].wall / anchor.rounds[i].wall);
        ratio.work.push_back(figure.rounds[i].work / anchor.rounds[i].work);
        for (const double load : {figure.rounds[i].load, anchor.rounds[i].load})
        {
            ratio.load_low = std::min(ratio.load_low, load);
            ratio.load_high = std::max(ratio.load_high, load);
        }
    }
    return ratio;
}

// Runs one size; false when anything failed (a message says what).
bool RunSize(const fs::path& root, int hours, int runs, CSize& size)
{
    const int64_t samples = SAMPLES_PER_HOUR * hours;
    const uintmax_t rawBytes = static_cast<uintmax_t>(samples) * CHANNELS * EXTENDED80_SIZE;
    size.hours = hours;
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
    if (!WriteChannelFiles(blockFolder, samples, probes))
    {
        std::fprintf(stderr, "%d h: the channel files cannot be written in %s\n", hours, blockFolder.c_str());
        return false;
    }
    UseRecordedBlock(module, samples, blockFolder);
    const fs::path probeList = root / "probes.txt";
    {
        std::ofstream list(probeList);
        list.precision(9);
        for (int c = 0; c < CHANNELS; ++c)
            for (const auto& [i, value] : probes[static_cast<size_t>(c)])
                list << c << ' ' << i << ' ' << value << '\n';
    }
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
    std::printf("%d h: %d channels x %lld samples at %.0f Hz, %.1f MB of channel files (%.1f MB of samples)\n", hours,
                CHANNELS, static_cast<long long>(samples), RATE, MB(fileBytes), MB(rawBytes));
    std::fflush(stdout);

    const fs::path saved = root / "recording.kymdata";
    const fs::path savedByProcess = root / "process.kymdata";
    const fs::path savedAgain = root / "again.kymdata";
    const wxString savedName = wxString::FromUTF8(saved.string());
    const wxString savedAgainName = wxString::FromUTF8(savedAgain.string());
    // pigz -d's input: the saved file's channel members, made after the first save.
    const fs::path gz1 = root / "anchor1.gz", gzMembers = root / "members.gz";
    size.zlib6 = ZlibDefaultSize(files);

    const std::string self = Quoted(Self());
    const std::string saveCommand = "VGF_WORKING_FOLDER=" + Quoted(root / "child") + " " + self + " --save " +
                                    Quoted(blockFolder) + " " + Quoted(savedByProcess) + " " +
                                    std::to_string(hours) + " > " + Quoted(root / "child-save.txt");
    const std::string openCommand = "VGF_WORKING_FOLDER=" + Quoted(root / "child") + " " + self + " --open " +
                                    Quoted(savedByProcess) + " " + std::to_string(hours) + " " + Quoted(probeList) +
                                    " > " + Quoted(root / "child-open.txt");
    const char* appVariable = std::getenv("VGF_BENCH_APP");
    const fs::path app = appVariable != nullptr && *appVariable != '\0'
                             ? fs::absolute(appVariable)
                             : fs::path(Self()).parent_path().parent_path() / "Vellograf" / "Vellograf";
    const bool withApp = fs::exists(app);
    const fs::path appSaid = root / "app.txt";
    const std::string chartCommand = "VGF_WORKING_FOLDER=" + Quoted(root / "app") + " VGF_END_AFTER_FIRST_CHART=1 " +
                                     Quoted(app) + " " + Quoted(savedByProcess) + " > " + Quoted(appSaid) +
                                     " 2>/dev/null";
    const std::string pigz1 = "pigz -1 -c" + inputs + " > " + Quoted(gz1);
    // Into nothing: the open writes nothing either. pigz checks the CRC-32 and the
    // length of what it inflates, and fails when they differ.
    const std::string pigzd = "pigz -d -c " + Quoted(gzMembers) + " > /dev/null";
    const auto freshChild = [&](const char* name) {
        fs::remove_all(root / name);
        fs::create_directories(root / name);
    };
    const auto settle = [] { ::sync(); };

    std::map<std::string, CSeries>& s = size.series;
    std::string chartSaid;
    uintmax_t gz1Bytes = 0;
    bool dropped = true;
    std::string wrong;
    const auto fail = [&](const char* step, const std::string& detail) {
        std::fprintf(stderr, "%d h: %s failed: %s %s\n", hours, step, detail.c_str(),
                     doc.GetLastFileError().utf8_string().c_str());
        return false;
    };
    for (int run = 0; run < runs; ++run)
    {
        // The save: the anchor, the save here, the save as a whole process.
        settle();
        std::optional<CTime> t = TimedProcess(pigz1);
        gz1Bytes = t ? fs::file_size(gz1) : 0;
        fs::remove(gz1); // only its size is wanted, and disk is shared
        if (gz1Bytes == 0)
            return fail("pigz -1", pigz1);
        s["pigz -1"].rounds.push_back(*t);

        UseRecordedBlock(module, samples, blockFolder);
        settle();
        t = TimedHere([&] { return doc.SaveFile(savedName, false, true) == 0; });
        if (!t)
            return fail("save", "");
        s["save"].rounds.push_back(*t);
        if (run == 0 && !GzipOfChannelMembers(saved, gzMembers))
            return fail("the gzip file of the saved channel members", gzMembers.string());

        freshChild("child");
        settle();
        t = TimedProcess(saveCommand);
        if (!t)
            return fail("save, process", saveCommand);
        s["save, process"].rounds.push_back(*t);

        // The open: the anchor, the open here, the open as a whole process.
        settle();
        dropped = DropFromCache(gzMembers) && dropped;
        t = TimedProcess(pigzd);
        if (!t)
            return fail("pigz -d", pigzd);
        s["pigz -d"].rounds.push_back(*t);

        settle();
        dropped = DropFromCache(saved) && dropped;
        t = TimedHere([&] { return doc.LoadFile(savedName, nullptr, true, false) == 0; });
        if (t)
            SpoilOpened(module);
        wrong = t ? CheckEverySample(module, samples) : "the open failed";
        if (!wrong.empty())
            return fail("open", wrong);
        s["open"].rounds.push_back(*t);
        // The opened document saved again (its members copied), opened and checked.
        settle();
        t = TimedHere([&] { return doc.SaveFile(savedAgainName, false, true) == 0; });
        if (!t)
            return fail("save of opened", "");
        s["save of opened"].rounds.push_back(*t);
        // Opened again once the first open's samples are given back: an open holds
        // the document it replaces until it has read the file.
        UseRecordedBlock(module, samples, blockFolder);
        wrong = doc.LoadFile(savedAgainName, nullptr, true, false) == 0 ? CheckEverySample(module, samples)
                                                                         : "its open failed";
        if (!wrong.empty())
            return fail("save of opened", wrong);
        // The samples given back before the whole processes run beside this one (a
        // day's are 5.5 GB).
        UseRecordedBlock(module, samples, blockFolder);

        freshChild("child");
        settle();
        dropped = DropFromCache(savedByProcess) && dropped;
        t = TimedProcess(openCommand);
        if (!t)
            return fail("open, process", openCommand);
        s["open, process"].rounds.push_back(*t);

        // The program until the file's chart shows.
        if (withApp)
        {
            freshChild("app");
            fs::remove(appSaid);
            settle();
            DropFromCache(savedByProcess);
            t = TimedProcess(chartCommand);
            std::ifstream said(appSaid);
            const std::string text((std::istreambuf_iterator<char>(said)), std::istreambuf_iterator<char>());
            // A start that met a box before its file (the program ends then, naming
            // it) or waited on one fails: its time would be the wait's.
            if (!t || text.find("first chart painted") == std::string::npos)
                return fail("program chart", chartCommand + "; the program said: " + text);
            // The program's own line (the toolkit's messages may come first).
            const size_t line = text.find("first chart painted");
            chartSaid = text.substr(line, text.find('\n', line) - line);
            s["program chart"].rounds.push_back(*t);
        }

        std::printf("  round %d done, load %s\n", run + 1, LoadAverageText().c_str());
        std::fflush(stdout);
    }
    size.file = fs::file_size(saved);
    // The file the whole-process save wrote and the whole-process open read, every
    // sample checked here (untimed).
    wrong = doc.LoadFile(wxString::FromUTF8(savedByProcess.string()), nullptr, true, false) == 0
                ? CheckEverySample(module, samples)
                : "its open failed";
    if (!wrong.empty())
        return fail("save, process (opened here)", wrong);

    // An independent reader: every member of both saved files inflates to its CRC-32.
    if (HasTool("unzip"))
        for (const fs::path& file : {saved, savedByProcess, savedAgain})
            if (std::system(("unzip -tqq " + Quoted(file)).c_str()) != 0)
                return fail("unzip -t", file.string());

    std::ifstream saveSaid(root / "child-save.txt"), openSaid(root / "child-open.txt");
    std::string savePhases, openPhases;
    std::getline(saveSaid, savePhases);
    std::getline(openSaid, openPhases);

    const auto show = [&](const char* name, const std::string& note) {
        const auto it = s.find(name);
        if (it == s.end())
            return;
        std::printf("  %-15s wall %s s (median %.2f), processor %s s (median %.2f)%s\n", name,
                    List(it->second.Walls()).c_str(), Median(it->second.Walls()), List(it->second.Works()).c_str(),
                    Median(it->second.Works()), note.c_str());
    };
    show("pigz -1", ", output " + std::to_string(static_cast<int>(MB(gz1Bytes))) + " MB");
    show("save", ", file " + std::to_string(static_cast<int>(MB(size.file))) + " MB");
    show("save, process", "");
    std::printf("    the last one's %s\n", savePhases.c_str());
    show("pigz -d", "");
    show("open", std::string(", every sample of 16 channels checked against the formula") +
                     (dropped ? "" : " [files may be cached]"));
    show("open, process", "");
    std::printf("    the last one's %s\n", openPhases.c_str());
    show("program chart", ": the file on the command line until its first chart is painted");
    if (!chartSaid.empty())
        std::printf("    the last one's %s\n", chartSaid.c_str());
    show("save of opened", ", opened again and checked");
    std::printf("  commands: %s\n            %s\n            %s\n            %s\n            %s\n", pigz1.c_str(),
                saveCommand.c_str(), pigzd.c_str(), openCommand.c_str(),
                withApp ? chartCommand.c_str() : "(no program: no chart figure)");

    const auto ratio = [&](const char* what, const char* anchor, double goal) {
        if (!s.count(what) || !s.count(anchor))
            return;
        const CRatio r = Ratio(s.at(what), s.at(anchor));
        const double wall = Median(r.wall), work = Median(r.work);
        std::printf("  %s / %s: wall %.2f, processor %.2f (medians of the rounds; rounds: wall %s, processor %s; "
                    "load %.1f-%.1f) goal at most %.1f: %s\n",
                    what, anchor, wall, work, List(r.wall).c_str(), List(r.work).c_str(), r.load_low, r.load_high,
                    goal, wall <= goal && work <= goal ? "met" : "NOT met");
        const std::string name = "bench_document_save_open/" + std::to_string(hours) + "h";
        bench::PrintGoal(name, std::string(what) + " / " + anchor + " wall", wall, "<=", goal);
        bench::PrintGoal(name, std::string(what) + " / " + anchor + " processor", work, "<=", goal);
    };
    ratio("save", "pigz -1", 1.0);
    ratio("save, process", "pigz -1", 1.0);
    ratio("open", "pigz -d", 1.0);
    ratio("open, process", "pigz -d", 1.0);
    ratio("program chart", "open, process", 1.2);
    // The whole processes' peak resident memory beside the samples as floats.
    const double floats = static_cast<double>(samples) * CHANNELS * sizeof(float) / 1e6;
    for (const auto& [what, said] : {std::pair<const char*, const std::string&>{"open, process", openPhases},
                                     std::pair<const char*, const std::string&>{"program chart", chartSaid}})
    {
        const size_t at = said.find("peak resident ");
        if (at == std::string::npos)
            continue;
        const double peak = std::atof(said.c_str() + at + std::strlen("peak resident "));
        std::printf("  %s peak resident / samples as floats (%.1f MB): %.2f, goal at most 1.5: %s\n", what, floats,
                    peak / floats, peak / floats <= 1.5 ? "met" : "NOT met");
    }
    std::printf("  file / zlib level 6: %.3f (goal at most 1.15), zlib level 6: %.1f MB\n",
                static_cast<double>(size.file) / static_cast<double>(size.zlib6), MB(size.zlib6));
    bench::PrintGoal("bench_document_save_open/" + std::to_string(hours) + "h", "file / zlib level 6",
                     static_cast<double>(size.file) / static_cast<double>(size.zlib6), "<=", 1.15);
    std::fflush(stdout);
    for (const fs::path& path : {gz1, gzMembers})
        fs::remove(path);
    return true;
}

std::vector<std::map<int64_t, float>> ReadProbes(const char* probeList)
{
    std::vector<std::map<int64_t, float>> probes(CHANNELS);
    std::ifstream list(probeList);
    int c = 0;
    int64_t i = 0;
    float value = 0.0f;
    while (list >> c >> i >> value)
        if (c >= 0 && c < CHANNELS)
            probes[static_cast<size_t>(c)][i] = value;
    return probes;
}
} // namespace

// --open FILE HOURS PROBES: opens the file as the program would, checks it
// against the probe list and ends at once (as the program does once its first
// chart is painted); 0 when every check passed.
int OpenOnly(const char* file, int hours, const char* probeList)
{
    wxLogNull quiet;
    const std::vector<std::map<int64_t, float>> probes = ReadProbes(probeList);
    // Where the process's time goes: printed for the caller.
    const double started = ProcessorSeconds(RUSAGE_SELF);
    CVgfDocument doc;
    doc.Initialize();
    const double initialized = ProcessorSeconds(RUSAGE_SELF);
    const int opened = doc.LoadFile(wxString::FromUTF8(file), nullptr, true, false);
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("processor seconds: %.2f to start the toolkit, %.2f for the document, %.2f for the open, peak "
                "resident %.1f MB\n",
                started, initialized - started, ProcessorSeconds(RUSAGE_SELF) - initialized,
                static_cast<double>(usage.ru_maxrss) * 1024.0 / 1e6);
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

// --save FOLDER FILE HOURS: saves the recorded block of FOLDER (16 channels of
// HOURS hours) as the program would and ends; 0 when the save succeeded.
int SaveOnly(const char* folder, const char* file, int hours)
{
    wxLogNull quiet;
    const double started = ProcessorSeconds(RUSAGE_SELF);
    CVgfDocument doc;
    doc.Initialize();
    const int64_t samples = SAMPLES_PER_HOUR * hours;
    SetChannels(doc.GetDataModule().GetAcquisitionSettings(), samples);
    UseRecordedBlock(doc.GetDataModule(), samples, folder);
    const double initialized = ProcessorSeconds(RUSAGE_SELF);
    const int result = doc.SaveFile(wxString::FromUTF8(file), false, true);
    std::printf("processor seconds: %.2f to start the toolkit, %.2f for the document, %.2f for the save\n", started,
                initialized - started, ProcessorSeconds(RUSAGE_SELF) - initialized);
    if (result != 0)
    {
        std::fprintf(stderr, "the save failed: %s\n", doc.GetLastFileError().utf8_string().c_str());
        return 1;
    }
    return 0;
}

int main(int argc, char** argv)
{
    // The toolkit parses the command line itself and takes no folder there.
    int toolkitArgc = std::min(argc, 1);
    const bool openOnly = argc == 5 && std::string(argv[1]) == "--open";
    const bool saveOnly = argc == 5 && std::string(argv[1]) == "--save";
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(toolkitArgc, argv) || !wxTheApp->CallOnInit())
    {
        std::fprintf(stderr, "the toolkit does not start (no display? run under xvfb-run -a)\n");
        return 1;
    }
    int status = 0;
    if (openOnly)
    {
        // Ends as the program ends at its first chart: the time of the open, not
        // of giving the memory back.
        status = OpenOnly(argv[2], std::atoi(argv[3]), argv[4]);
        std::fflush(stdout);
        std::fflush(stderr);
        ::_exit(status);
    }
    else if (saveOnly)
        status = SaveOnly(argv[2], argv[3], std::atoi(argv[4]));
    else if (!HasTool("pigz"))
    {
        std::fprintf(stderr, "pigz is not installed: the anchors are missing (scripts/deps.sh installs it)\n");
        status = 1;
    }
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
        const int runs = std::max(1, std::getenv("VGF_BENCH_RUNS") ? std::atoi(std::getenv("VGF_BENCH_RUNS")) : 5);

        bench::PrintAnchor("bench_document_save_open",
                           "every sample of every open against the formula the channel files were made from "
                           "(worked out here); every zip member's CRC-32 by unzip -t");
        std::printf("load average at the start: %s (%u cores, %u of them usable here)\n", LoadAverageText().c_str(),
                    std::thread::hardware_concurrency(), UsableCores());
        std::vector<CSize> all;
        for (const int h : sizes)
        {
            CSize size;
            if (!RunSize(root, h, runs, size))
            {
                status = 1;
                break;
            }
            all.push_back(size);
        }
        // Growth from the smallest size to each larger one, beside the data's own growth.
        for (size_t i = 1; i < all.size() && status == 0; ++i)
        {
            const CSize& a = all.front();
            const CSize& b = all[i];
            std::printf("%d h -> %d h (data x%.1f), medians:", a.hours, b.hours,
                        static_cast<double>(b.hours) / a.hours);
            for (const auto& [name, series] : b.series)
                if (a.series.count(name))
                    std::printf(" %s wall x%.2f processor x%.2f;", name.c_str(),
                                Median(series.Walls()) / Median(a.series.at(name).Walls()),
                                Median(series.Works()) / Median(a.series.at(name).Works()));
            std::printf("\n");
        }
        std::printf("load average at the end: %s\n", LoadAverageText().c_str());
        // $VGF_BENCH_KEEP=1 keeps the folder (the last size's files) for a profiler.
        if (std::getenv("VGF_BENCH_KEEP") == nullptr || std::string(std::getenv("VGF_BENCH_KEEP")) != "1")
            fs::remove_all(root);
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return status;
}
