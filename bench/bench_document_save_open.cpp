// Saving and opening a one-hour recording of 16 channels at 1 kHz (57.6 million
// samples, 576 MB of buffer files) through the document, beside the machine's
// own sequential write and read speed on the same folder and the same number of
// bytes (fwrite + fsync, then a read after the file was dropped from the page
// cache where the kernel allows it).
//
// Run under a display (xvfb-run -a): the document uses the toolkit's busy cursor.
// Folder: $VGF_BENCH_FOLDER, else "bench_document_save_open.data" in the current
// folder (removed at the end). Goal: save and open at least half the sequential speeds.
#include "acquisition/AcquisitionSettings.h"
#include "channels/DataChannel.h"
#include "document/CrashDataCollector.h"
#include "document/VgfDocument.h"
#include "foundation/Extended80.h"
#include "foundation/SharedConstants.h"

#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int CHANNELS = 16;
constexpr double RATE = 1000.0;
constexpr int64_t SAMPLES = 3600 * 1000;   // one hour per channel

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }
double MB(uintmax_t bytes) { return static_cast<double>(bytes) / 1e6; }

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

// One hour of a 16-bit converter's counts: a slow sine per channel with a
// little noise, as an amplifier's output looks.
void WriteBufferFiles(const fs::path& block, CAcquisitionSettings& settings)
{
    fs::create_directories(block);
    uint32_t noise = 12345;
    std::vector<uint8_t> bytes(static_cast<size_t>(SAMPLES) * EXTENDED80_SIZE);
    for (int c = 0; c < CHANNELS; ++c)
    {
        for (int64_t i = 0; i < SAMPLES; ++i)
        {
            noise = noise * 1664525u + 1013904223u;
            const double value = std::round(8000.0 * std::sin(2.0 * M_PI * (1.0 + c) * i / RATE) +
                                            static_cast<double>(noise >> 26));
            DoubleToExtended80(value, bytes.data() + i * EXTENDED80_SIZE);
        }
        std::vector<uint8_t> header(CDataChannel::BUFFER_FILE_HEADER_SIZE, 0);
        header[0] = 1;   // decimation factor, little-endian
        std::ofstream out(block / CDataChannel::BufferFileName(c).utf8_string(), std::ios::binary);
        out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    settings.SetPointCount(static_cast<int32_t>(SAMPLES));
    wxFFileOutputStream out(wxString::FromUTF8((block / BLK_SETTING_FILE.utf8_string()).string()));
    settings.WriteSettings(out, -1.0, 0, 0);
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
    {
        wxLogNull quiet;
        const char* folder = std::getenv("VGF_BENCH_FOLDER");
        const fs::path root = fs::absolute(folder ? fs::path(folder) : fs::path("bench_document_save_open.data"));
        fs::remove_all(root);
        fs::create_directories(root / "work");
        setenv("VGF_WORKING_FOLDER", (root / "work").c_str(), 1);

        CVgfDocument doc;
        doc.Initialize();
        CAcquisitionSettings& settings = doc.GetDataModule().GetAcquisitionSettings();
        settings.m_speed = RATE;
        settings.m_stop_mode = 0;
        for (int c = 0; c < CHANNELS; ++c)
            settings.SetChannelOption(c, 1);
        settings.UpdateChannelMasks(false);

        // The hour as buffer files, made into a data file by the same path as a
        // recovered recording, then opened once so the document holds it.
        const fs::path buffer = root / "buffer";
        WriteBufferFiles(buffer / "blk0", settings);
        const fs::path kymset = root / "settings.kymset";
        doc.SaveFile(wxString::FromUTF8(kymset.string()), true, true);
        std::ifstream in(kymset, std::ios::binary);
        const std::string container((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const fs::path source = root / "source.kymdata";
        {
            wxFFileOutputStream out(wxString::FromUTF8(source.string()));
            if (!CCrashDataCollector::Write(out, wxString::FromUTF8(buffer.string()), container).complete)
            {
                std::fprintf(stderr, "the source document cannot be written\n");
                return 1;
            }
        }
        fs::remove_all(buffer);
        if (doc.LoadFile(wxString::FromUTF8(source.string()), nullptr, true, false) != 0)
        {
            std::fprintf(stderr, "the source document does not open: %s\n", doc.GetLastFileError().utf8_string().c_str());
            return 1;
        }
        fs::remove(source);
        const uintmax_t rawBytes = static_cast<uintmax_t>(SAMPLES) * CHANNELS * EXTENDED80_SIZE;

        // The document: save, then open after its pages left the cache.
        const fs::path saved = root / "hour.kymdata";
        auto start = Clock::now();
        const int saveResult = doc.SaveFile(wxString::FromUTF8(saved.string()), false, true);
        const double saveSeconds = Seconds(start);
        const uintmax_t fileBytes = fs::file_size(saved);
        const bool savedDropped = DropFromCache(saved);
        start = Clock::now();
        const int openResult = doc.LoadFile(wxString::FromUTF8(saved.string()), nullptr, true, false);
        const double openSeconds = Seconds(start);
        int64_t points = doc.GetDataModule().GetBlockList().empty()
                             ? 0
                             : doc.GetDataModule().GetBlockList().front().GetPointCount();

        // The machine: the same number of bytes written and read sequentially.
        const fs::path plain = root / "plain.bin";
        std::vector<char> chunk(1 << 20, 'x');
        start = Clock::now();
        {
            std::FILE* file = std::fopen(plain.c_str(), "wb");
            for (uintmax_t done = 0; done < fileBytes; done += chunk.size())
                std::fwrite(chunk.data(), 1, static_cast<size_t>(std::min<uintmax_t>(chunk.size(), fileBytes - done)), file);
            std::fflush(file);
            ::fsync(::fileno(file));
            std::fclose(file);
        }
        const double writeSeconds = Seconds(start);
        const bool plainDropped = DropFromCache(plain);
        start = Clock::now();
        {
            std::FILE* file = std::fopen(plain.c_str(), "rb");
            while (std::fread(chunk.data(), 1, chunk.size(), file) == chunk.size())
            {
            }
            std::fclose(file);
        }
        const double readSeconds = Seconds(start);

        const double writeSpeed = MB(fileBytes) / writeSeconds;
        const double readSpeed = MB(fileBytes) / readSeconds;
        const double saveSpeed = MB(fileBytes) / saveSeconds;
        const double openSpeed = MB(fileBytes) / openSeconds;
        std::printf("document: %d channels x %lld samples at %.0f Hz, %.1f MB of samples, file %.1f MB\n", CHANNELS,
                    static_cast<long long>(SAMPLES), RATE, MB(rawBytes), MB(fileBytes));
        std::printf("save: result %d, %.2f s, %.1f MB/s of file (%.1f MB/s of samples)\n", saveResult, saveSeconds,
                    saveSpeed, MB(rawBytes) / saveSeconds);
        std::printf("open: result %d, %lld points, %.2f s, %.1f MB/s of file (%.1f MB/s of samples)%s\n", openResult,
                    static_cast<long long>(points), openSeconds, openSpeed, MB(rawBytes) / openSeconds,
                    savedDropped ? "" : " [file may be cached]");
        std::printf("disk: write+fsync %.1f MB/s, read %.1f MB/s%s\n", writeSpeed, readSpeed,
                    plainDropped ? "" : " [file may be cached]");
        std::printf("ratio: save %.2f of write, open %.2f of read (goal 0.50)\n", saveSpeed / writeSpeed,
                    openSpeed / readSpeed);
        fs::remove_all(root);
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
