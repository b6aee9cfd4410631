// The crash recovery at start: the buffer folder of a recording that was killed
// (7 channels at 100 kHz, as a KYM556 records them) is packed into the crash
// data file by the document's start-up, as the program does after a kill -9.
// Each round writes the buffer folder anew (not timed: the start empties it),
// then times CVgfDocument::Initialize, wall and processor seconds of every
// thread, with the load average; the median of the rounds is given. The work is
// checked: the crash data file must hold every channel file (`unzip -tq`, an
// independent reader, checks each member's CRC-32), and each channel's member, as
// `unzip -p` inflates it, must be byte for byte the channel file the round wrote
// (written again beside it after the timing), or the run fails. VGF_BENCH_SPOIL=1
// changes one inflated byte before that comparison.
//
// Run under a display (xvfb-run -a):
//   xvfb-run -a build/test/bench/bench_crash_recovery
// $VGF_BENCH_FOLDER: where (default "bench_crash_recovery.data" here, removed
// at the end); $VGF_BENCH_SECONDS: seconds recorded (default 300, 2.1 GB of
// channel files); $VGF_BENCH_RUNS: rounds (default 3).
// With --prepare WORK it only leaves such a buffer folder (and an unclean log)
// in the working folder WORK, for the program itself to recover at its start.
#include "CpuTime.h"
#include "LoadAverage.h"
#include "OutputCheck.h"
#include "RecordingDocument.h"

#include "acquisition/AcquisitionSettings.h"
#include "channels/DataChannel.h"
#include "document/VgfDocument.h"
#include "foundation/Extended80.h"
#include "foundation/SharedConstants.h"

#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/wfstream.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace
{
constexpr int CHANNELS = 7;
constexpr double RATE = 100000.0;

int EnvInt(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    return text != nullptr && std::atoi(text) > 0 ? std::atoi(text) : fallback;
}

// The buffer folder as a killed recording leaves it: the block's settings of the
// recording's start (point count 0) and its channel files, one thread a channel.
void WriteBufferFolder(const fs::path& work, int64_t samples)
{
    const fs::path block = work / "cur_file" / "blk0";
    fs::remove_all(work / "cur_file");
    fs::create_directories(block);
    CAcquisitionSettings settings;
    SetAnalogInputs(settings, CHANNELS, RATE, 0);
    {
        wxFFileOutputStream out(wxString::FromUTF8((block / BLK_SETTING_FILE.utf8_string()).string()));
        settings.WriteSettings(out, -1.0, 0, 0);
    }
    std::vector<std::thread> threads;
    for (int c = 0; c < CHANNELS; ++c)
        threads.emplace_back([&, c] {
            std::vector<uint8_t> bytes(CDataChannel::BUFFER_FILE_HEADER_SIZE + static_cast<size_t>(samples) * EXTENDED80_SIZE);
            bytes[0] = 1;
            uint32_t noise = 12345u + static_cast<uint32_t>(c);
            for (int64_t i = 0; i < samples; ++i)
            {
                noise = noise * 1664525u + 1013904223u;
                // A 16-bit recorder's steps: a slow wave with a little noise.
                const double value = std::round(3000.0 * std::sin(i * 0.0007 * (c + 1)) + (noise >> 28)) / 3276.8;
                DoubleToExtended80(value, bytes.data() + CDataChannel::BUFFER_FILE_HEADER_SIZE + i * EXTENDED80_SIZE);
            }
            std::ofstream out(block / CDataChannel::BufferFileName(c).utf8_string(), std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        });
    for (std::thread& thread : threads)
        thread.join();
    // The log of a run that did not end cleanly.
    std::ofstream(work / "kymra.log") << CVgfDocument::LOG_RUNNING << "\n";
}

// The member of `zip` whose name ends in `/name` (or is `name`), inflated by
// `unzip -p`, against the file `expected`, byte for byte; empty when equal.
std::string CompareMember(const std::string& zip, const std::string& name, const fs::path& expected)
{
    FILE* list = popen(("unzip -Z1 '" + zip + "'").c_str(), "r");
    std::string member;
    for (char line[4096]; list != nullptr && std::fgets(line, sizeof line, list) != nullptr;)
    {
        std::string entry(line);
        while (!entry.empty() && (entry.back() == '\n' || entry.back() == '\r'))
            entry.pop_back();
        if (entry == name || (entry.size() > name.size() && entry.compare(entry.size() - name.size() - 1, std::string::npos, "/" + name) == 0))
            member = entry;
    }
    if (list != nullptr)
        pclose(list);
    if (member.empty())
        return name + " is not in the crash data file";
    FILE* got = popen(("unzip -p '" + zip + "' '" + member + "'").c_str(), "r");
    std::ifstream want(expected, std::ios::binary);
    std::vector<char> a(1 << 20), b(1 << 20);
    uint64_t at = 0;
    const uint64_t spoilAt = bench::SpoilRequested() ? fs::file_size(expected) / 2 : UINT64_MAX;
    std::string wrong;
    while (wrong.empty())
    {
        const size_t n = got != nullptr ? std::fread(a.data(), 1, a.size(), got) : 0;
        want.read(b.data(), static_cast<std::streamsize>(b.size()));
        const size_t m = static_cast<size_t>(want.gcount());
        if (spoilAt >= at && spoilAt < at + n)
            a[spoilAt - at] = static_cast<char>(a[spoilAt - at] ^ 0x10);
        if (n != m)
            wrong = member + " holds " + std::to_string(at + n) + " bytes where the channel file has more or fewer";
        else if (std::memcmp(a.data(), b.data(), n) != 0)
        {
            size_t k = 0;
            while (a[k] == b[k])
                ++k;
            wrong = member + " differs from the channel file at byte " + std::to_string(at + k);
        }
        if (n == 0)
            break;
        at += n;
    }
    if (got != nullptr)
        pclose(got);
    return wrong;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--prepare")
    {
        WriteBufferFolder(argv[2], static_cast<int64_t>(EnvInt("VGF_BENCH_SECONDS", 300)) * static_cast<int64_t>(RATE));
        return 0;
    }
    if (!StartWindowToolkit(argc, argv))
        return 1;
    delete wxLog::SetActiveTarget(new wxLogStderr);
    const char* folderText = std::getenv("VGF_BENCH_FOLDER");
    const fs::path root = fs::absolute(folderText != nullptr ? folderText : "bench_crash_recovery.data");
    const fs::path work = root / "work";
    const int64_t samples = static_cast<int64_t>(EnvInt("VGF_BENCH_SECONDS", 300)) * static_cast<int64_t>(RATE);
    const int runs = EnvInt("VGF_BENCH_RUNS", 3);
    setenv("VGF_WORKING_FOLDER", work.string().c_str(), 1);
    const double megabytes = CHANNELS * (samples * EXTENDED80_SIZE + CDataChannel::BUFFER_FILE_HEADER_SIZE) / 1e6;
    bench::PrintAnchor("bench_crash_recovery", "every channel's member of the crash data file, as unzip -p inflates "
                                               "it, byte for byte against the channel file; every member's CRC-32 by "
                                               "unzip -t");
    std::printf("crash recovery of %d channels x %lld samples (%.0f MB of channel files), %d rounds, %u cores\n",
                CHANNELS, static_cast<long long>(samples), megabytes, runs, std::thread::hardware_concurrency());
    std::vector<double> walls, cpus, loads;
    int status = 0;
    for (int run = 0; run < runs && status == 0; ++run)
    {
        WriteBufferFolder(work, samples);
        std::system("sync");
        loads.push_back(LoadAverage());
        const double cpu0 = ProcessCpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        wxString crashData;
        {
            CVgfDocument doc;
            doc.Initialize();
            crashData = doc.GetCrashDataPath();
            doc.Shutdown();
        }
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const double cpu = ProcessCpuSeconds() - cpu0;
        walls.push_back(wall);
        cpus.push_back(cpu);
        const std::string check = "unzip -tq '" + crashData.utf8_string() + "' > /dev/null";
        if (crashData.empty() || std::system(check.c_str()) != 0)
        {
            std::fprintf(stderr, "round %d: the crash data file is missing or does not test whole\n", run + 1);
            status = 1;
        }
        // Every channel file, written again as the round wrote it, against its member.
        const fs::path expected = root / "expected";
        if (status == 0)
            WriteBufferFolder(expected, samples);
        for (int c = 0; c < CHANNELS && status == 0; ++c)
        {
            const std::string name = CDataChannel::BufferFileName(c).utf8_string();
            const std::string wrong =
                CompareMember(crashData.utf8_string(), name, expected / "cur_file" / "blk0" / name);
            if (!wrong.empty())
            {
                std::fprintf(stderr, "round %d: WRONG: %s\n", run + 1, wrong.c_str());
                status = 1;
            }
        }
        fs::remove_all(expected);
        std::printf("round %d: %.2f s wall, %.2f s processor, load %.2f, %lld MB packed\n", run + 1, wall, cpu,
                    loads.back(), static_cast<long long>(fs::exists(crashData.utf8_string()) ? fs::file_size(crashData.utf8_string()) / 1000000 : 0));
    }
    if (status == 0)
        std::printf("median: %.2f s wall, %.2f s processor, load %.2f\n", Median(walls), Median(cpus), Median(loads));
    bench::PrintNoGoal("bench_crash_recovery", "the benchmark states none: its figure is the start-up's recovery time");
    std::error_code ec;
    fs::remove_all(root, ec);
    wxEntryCleanup();
    return status;
}
