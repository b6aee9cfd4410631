#include "channels/DataChannel.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <thread>
#include <vector>

#include "channels/ChannelUnitsSettings.h"
#include "computed/ComputedDataChannel.h"
#include "foundation/CpuFeatures.h"
#include "foundation/Extended80.h"
#include "foundation/MemoryClaim.h"
#include "support/TempDir.h"

namespace DataChannelTestFile
{

namespace fs = std::filesystem;

namespace
{
using ByteVector = std::vector<uint8_t>;

ByteVector ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return ByteVector(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& path, const ByteVector& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A buffer file as the format says: F little-endian, 124 reserved bytes, 10-byte samples.
ByteVector MakeBufferFile(int32_t factor, const std::vector<double>& unscaled)
{
    ByteVector bytes(CDataChannel::BUFFER_FILE_HEADER_SIZE, 0);
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(static_cast<uint32_t>(factor) >> (8 * i));
    for (double v : unscaled)
    {
        const auto x = DoubleToExtended80(v);
        bytes.insert(bytes.end(), x.begin(), x.end());
    }
    return bytes;
}

std::vector<float> Samples(const CDataChannel& channel)
{
    return {channel.GetSamples().begin(), channel.GetSamples().end()};
}

CChannelUnitsSettings Calibration(double slope, double offset)
{
    CChannelUnitsSettings settings;
    settings.SetSlope(slope);
    settings.SetOffset(offset);
    return settings;
}

class DataChannelFileTest : public ::testing::Test
{
protected:
    wxString Folder() const { return wxString::FromUTF8(m_dir.Str()); }
    fs::path FilePath(int index) const { return m_dir.Path() / CDataChannel::BufferFileName(index).ToStdString(); }

    CTempDir m_dir;
};
} // namespace

TEST(DataChannelTest, KindFollowsTheChannelIndex)
{
    const std::array<std::pair<int, int>, 8> cases = {{{0, 0}, {64, 0}, {65, 1}, {95, 1}, {96, 2}, {127, 2}, {128, 0}, {255, 0}}};
    for (auto [index, kind] : cases)
    {
        EXPECT_EQ(CDataChannel(index).GetKind(), kind) << index;
        EXPECT_EQ(CDataChannel(index).GetChannelIndex(), index);
    }
    CDataChannel unset;
    EXPECT_EQ(unset.GetChannelIndex(), -1);
    EXPECT_EQ(unset.GetKind(), 0);
    EXPECT_EQ(CDataChannel::BufferFileName(65), "CH065.dat");
    EXPECT_EQ(CDataChannel::BufferFileName(128), "CH128.dat");
}

TEST(DataChannelTest, SetCalibrationRescalesOnlyWhenNeeded)
{
    CDataChannel channel(3);
    ASSERT_EQ(channel.InitCalibration(Calibration(2.0, 1.0), 3), 0);
    channel.AppendScaledValue(1.0); // 3
    channel.AppendScaledValue(-2.0); // -3
    ASSERT_EQ(Samples(channel), (std::vector<float>{3.0f, -3.0f}));

    EXPECT_EQ(channel.SetCalibration(Calibration(4.0, 0.0), 4, true), 22);
    EXPECT_EQ(channel.GetSlope(), 2.0);
    EXPECT_EQ(channel.GetPendingSlope(), 2.0);

    EXPECT_EQ(channel.SetCalibration(Calibration(2.0, 1.0), 3, false), 0);
    EXPECT_FALSE(channel.IsChanged());

    EXPECT_EQ(channel.SetCalibration(Calibration(2.0, 1.0), 3, true), 0);
    EXPECT_TRUE(channel.IsChanged());
    EXPECT_EQ(Samples(channel), (std::vector<float>{3.0f, -3.0f}));

    EXPECT_EQ(channel.SetCalibration(Calibration(-1.0, 10.0), 3, false), 0);
    EXPECT_EQ(Samples(channel), (std::vector<float>{9.0f, 12.0f}));
    EXPECT_EQ(channel.GetOffset(), 10.0);
    EXPECT_EQ(channel.GetPendingOffset(), 10.0);
    channel.GetSampleAddress(0);
    EXPECT_FALSE(channel.IsChanged());
}

TEST(DataChannelTest, CopyTakesTheDataButNotTheRecordingState)
{
    CDataChannel source(70);
    source.InitCalibration(Calibration(2.0, 0.5), 70);
    source.SetName("Stim");
    source.SetSettlingCount(4);
    source.SetupDisplayRing(8, 0);
    source.AppendValues(std::array<double, 3>{1, 2, 3}.data(), 3);
    source.SetSweepCount(7);
    source.PauseLiveDisplay();

    CDataChannel copy(source);
    EXPECT_EQ(copy.GetKind(), 1);
    EXPECT_EQ(copy.GetChannelIndex(), 70);
    EXPECT_EQ(copy.GetName(), "Stim");
    EXPECT_EQ(copy.GetSettlingCount(), 4);
    EXPECT_EQ(copy.GetRingLength(), 8);
    EXPECT_EQ(Samples(copy), Samples(source));
    EXPECT_TRUE(copy.IsChanged());
    EXPECT_EQ(copy.GetSweepCount(), 0);
    EXPECT_EQ(copy.GetHoldState(), 0);
    EXPECT_TRUE(copy.GetDisplayRing().empty());
    EXPECT_EQ(copy.GetPendingSlope(), 2.0);
    EXPECT_FALSE(copy.HasBufferFile());

    CDataChannel assigned(5);
    assigned.SetPendingCalibration(9.0, 9.0);
    assigned = source;
    EXPECT_EQ(assigned.GetChannelIndex(), 70);
    EXPECT_EQ(assigned.GetSlope(), 2.0);
    EXPECT_EQ(assigned.GetPendingSlope(), 9.0); // keeps its own pending pair
    // ... which the next recorded sample brings into effect.
    assigned.SetPendingCalibration(2.0, 0.5);

    assigned = assigned;
    EXPECT_EQ(assigned.GetSampleCount(), 3);
}

TEST(DataChannelTest, CropAndExposeForComputation)
{
    CDataChannel channel(129);
    const std::array<double, 6> values = {0, 1, 2, 3, 4, 5};
    channel.AppendValues(values.data(), 6);
    channel.CropToRange(2, 100); // last beyond the store keeps everything from first
    EXPECT_EQ(Samples(channel), (std::vector<float>{2, 3, 4, 5}));
    channel.CropToRange(1, 3);
    EXPECT_EQ(Samples(channel), (std::vector<float>{3, 4}));
    channel.CropToRange(5, 9);
    EXPECT_EQ(channel.GetSampleCount(), 0);

    channel.AppendValues(values.data(), 2);
    CDataChannel copy(channel); // sets the changed flag
    std::array<uint64_t, 4> bits = {0, 0, ~uint64_t{0}, 0};
    std::array<CSampleStore*, 256> sources{};
    std::array<int32_t, 256> factors{};
    EXPECT_EQ(copy.ExposeForComputation(bits, sources, factors), 2);
    EXPECT_EQ(bits[2], ~uint64_t{0});
    EXPECT_EQ(sources[129], &copy.GetSamples());
    EXPECT_EQ(factors[129], 1);
    EXPECT_EQ(copy.ExposeForComputation(bits, sources, factors), 2); // flag now clear
    EXPECT_EQ(bits[2], ~uint64_t{0} & ~(uint64_t{1} << 1));

    // A table too short for the index is left alone instead of overrun.
    std::array<CDisplayRing*, 4> shortRings{};
    std::array<CSampleStore*, 4> shortTable{};
    CDataChannel(200).ExposeRecordingBuffers(shortRings, shortTable);
    EXPECT_EQ(shortRings[0], nullptr);
    EXPECT_EQ(shortTable[0], nullptr);
}

TEST_F(DataChannelFileTest, WritesTheFileByteForByte)
{
    CDataChannel channel(65);
    channel.InitCalibration(Calibration(2.0, 1.0), 65);
    channel.AppendValues(std::array<double, 3>{3.0, -4.0, 1.0}.data(), 3); // unscaled 1, -2.5, 0
    ASSERT_EQ(channel.WriteChannelFile(Folder(), false), 0);

    ByteVector expected(128, 0);
    expected[0] = 1;
    const ByteVector samples = {0x3F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0, //  1.0
                                0xC0, 0x00, 0xA0, 0, 0, 0, 0, 0, 0, 0, // -2.5
                                0, 0, 0, 0, 0, 0, 0, 0, 0, 0};          //  0
    expected.insert(expected.end(), samples.begin(), samples.end());
    EXPECT_EQ(ReadBytes(FilePath(65)), expected);
    EXPECT_FALSE(fs::exists(FilePath(65).string() + ".tmp"));

    CDataChannel reader(65);
    reader.InitCalibration(Calibration(2.0, 1.0), 65);
    int counter = -1;
    ASSERT_EQ(reader.ReadChannelFile(Folder(), counter), 0);
    EXPECT_EQ(counter, 3);
    EXPECT_EQ(Samples(reader), Samples(channel));
}

TEST_F(DataChannelFileTest, EveryZeroSampleIsTenZeroBytes)
{
    // (stored - offset) / slope gives -0 for these: a stored 0 under a negative slope,
    // a stored -0, and a recorded raw -0. Each is written as ten zero bytes.
    struct Case
    {
        const char* what;
        double slope;
        double stored;
    };
    const Case cases[] = {
        {"zero under a negative slope", -2.0, 0.0},
        {"negative zero", 1.0, -0.0},
        {"negative zero under a negative slope", -1.0, -0.0},
    };
    const ByteVector zero(10, 0);
    for (const Case& c : cases)
    {
        CDataChannel channel(2);
        channel.InitCalibration(Calibration(c.slope, 0.0), 2);
        channel.AppendValues(&c.stored, 1);
        ASSERT_EQ(channel.WriteChannelFile(Folder(), false), 0) << c.what;
        const ByteVector bytes = ReadBytes(FilePath(2));
        ASSERT_EQ(bytes.size(), 138u) << c.what;
        EXPECT_EQ(ByteVector(bytes.begin() + 128, bytes.end()), zero) << c.what;
    }

    // Recording writes the raw value as it comes.
    CDataChannel recorder(3);
    recorder.OpenBufferFile(Folder());
    recorder.SetupDisplayRing(4, 0);
    const float negativeZero = -0.0f;
    recorder.RecordSample(negativeZero, 0);
    recorder.FinishRecording();
    const ByteVector recorded = ReadBytes(FilePath(3));
    ASSERT_EQ(recorded.size(), 138u);
    EXPECT_EQ(ByteVector(recorded.begin() + 128, recorded.end()), zero);

    // A file from an earlier writer, holding 80 00 00 ..., still reads as 0.
    ByteVector old(128, 0);
    old[0] = 1;
    old.push_back(0x80);
    old.insert(old.end(), 9, 0);
    WriteBytes(FilePath(4), old);
    CDataChannel reader(4);
    int counter = 0;
    ASSERT_EQ(reader.ReadChannelFile(Folder(), counter), 0);
    ASSERT_EQ(reader.GetSampleCount(), 1);
    EXPECT_EQ(reader.GetSample(0), 0.0f);
}

TEST_F(DataChannelFileTest, ReadsDecimatedAndSpecialFiles)
{
    CDataChannel channel(1);
    channel.InitCalibration(Calibration(10.0, 0.0), 1);
    const double nan = std::numeric_limits<double>::quiet_NaN();

    WriteBytes(FilePath(1), MakeBufferFile(3, {1.0, -2.0}));
    int counter = 0;
    ASSERT_EQ(channel.ReadChannelFile(Folder(), counter), 0);
    EXPECT_EQ(Samples(channel), (std::vector<float>{10, 10, 10, -20, -20, -20}));
    EXPECT_EQ(channel.GetDecimation(), 3);
    EXPECT_EQ(counter, 6);

    int index = 0;
    channel.SetDisplayDataSize(index);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(channel.GetSampleCount(), 0);

    WriteBytes(FilePath(1), MakeBufferFile(1, {}));
    EXPECT_EQ(channel.ReadChannelFile(Folder(), counter), 0);
    EXPECT_EQ(channel.GetSampleCount(), 0);

    // Not-a-number is written as positive infinity and reads back as such.
    CDataChannel writer(1);
    writer.AppendValues(&nan, 1);
    ASSERT_EQ(writer.WriteChannelFile(Folder(), false), 0);
    ASSERT_EQ(channel.ReadChannelFile(Folder(), counter), 0);
    ASSERT_EQ(channel.GetSampleCount(), 1);
    EXPECT_EQ(channel.GetSample(0), std::numeric_limits<float>::infinity());

    int progress = 0;
    channel.ClearData();
    std::vector<double> many(30000, 0.5);
    WriteBytes(FilePath(1), MakeBufferFile(1, many));
    ASSERT_EQ(channel.ReadChannelFile(Folder(), counter, [&](int v) { progress = v; }), 0);
    EXPECT_EQ(counter, 30000);
    EXPECT_GT(progress, 900); // about a thousand steps per file, not one per sample
    EXPECT_LE(progress, 1000);
}

TEST_F(DataChannelFileTest, DamagedFilesGiveAClearErrorAndBoundedWork)
{
    CDataChannel channel(2);
    const std::array<double, 2> kept = {7, 8};
    int counter = 5;

    EXPECT_EQ(channel.ReadChannelFile(Folder(), counter), 16); // no file
    EXPECT_EQ(counter, 0);

    struct Case
    {
        const char* what;
        ByteVector bytes;
    };
    ByteVector shortHeader = MakeBufferFile(1, {});
    shortHeader.resize(100);
    const Case cases[] = {
        {"shorter than its header", shortHeader},
        {"empty", {}},
        {"factor 0", MakeBufferFile(0, {1.0})},
        {"negative factor", MakeBufferFile(-4, {1.0})},
        {"huge factor", MakeBufferFile(std::numeric_limits<int32_t>::max(), {1.0})},
        {"factor above the bound", MakeBufferFile(CDataChannel::MAX_FILE_DECIMATION + 1, {1.0})},
    };
    for (const Case& c : cases)
    {
        channel.ClearData();
        channel.AppendValues(kept.data(), 2);
        WriteBytes(FilePath(2), c.bytes);
        counter = 5;
        EXPECT_EQ(channel.ReadChannelFile(Folder(), counter), 29) << c.what;
        EXPECT_EQ(Samples(channel), (std::vector<float>{7, 8})) << c.what;
        EXPECT_EQ(channel.GetDecimation(), 1) << c.what;
        EXPECT_EQ(counter, 0) << c.what;
    }

    // A trailing partial sample: the whole samples are kept, the damage is reported.
    ByteVector truncated = MakeBufferFile(1, {1.0, 2.0});
    truncated.resize(truncated.size() - 3);
    WriteBytes(FilePath(2), truncated);
    channel.ClearData();
    EXPECT_EQ(channel.ReadChannelFile(Folder(), counter), 29);
    EXPECT_EQ(Samples(channel), (std::vector<float>{1.0f}));

    // A legal factor over a long (sparse) file would need more than the 32-bit sample
    // count: refused before anything is allocated.
    WriteBytes(FilePath(2), MakeBufferFile(CDataChannel::MAX_FILE_DECIMATION, {}));
    fs::resize_file(FilePath(2), 128 + 10 * uint64_t{3000000});
    channel.ClearData();
    EXPECT_EQ(channel.ReadChannelFile(Folder(), counter), 23);
    EXPECT_EQ(channel.GetSampleCount(), 0);
    EXPECT_EQ(channel.GetDecimation(), 1);
}

// The machine's memory as the reader sees it, for one test.
class CAvailableMemory
{
public:
    explicit CAvailableMemory(uint64_t bytes) { CMemoryClaim::SetAvailableForTesting(bytes); }
    ~CAvailableMemory() { CMemoryClaim::SetAvailableForTesting(0); }
};

TEST_F(DataChannelFileTest, DecimationIsCheckedAgainstTheMachinesMemoryBeforeStoring)
{
    // 64 MiB available: a reader may take half, 33 554 432 bytes, i.e. 8 388 608 samples.
    const CAvailableMemory machine(uint64_t{64} << 20);
    struct Case
    {
        const char* what;
        int32_t factor;
        size_t values;
        int expected;
    };
    const Case cases[] = {
        {"ten-fold, small", 10, 1000, 0},
        {"largest factor, just fits (8 388 000 samples)", 1000, 8388, 0},
        {"largest factor, one value too many (8 389 000 samples)", 1000, 8389, 23},
        {"largest factor over a 1 MB file (100 million samples)", 1000, 100000, 23},
    };
    const std::array<double, 2> kept = {7, 8};
    for (const Case& c : cases)
    {
        CDataChannel channel(2);
        channel.AppendValues(kept.data(), 2);
        channel.ClearData();
        WriteBytes(FilePath(2), MakeBufferFile(c.factor, std::vector<double>(c.values, 0.25)));
        int counter = -1;
        EXPECT_EQ(channel.ReadChannelFile(Folder(), counter), c.expected) << c.what;
        if (c.expected == 0)
        {
            EXPECT_EQ(counter, static_cast<int>(c.values) * c.factor) << c.what;
            EXPECT_EQ(channel.GetSample(counter - 1), 0.25f) << c.what;
            EXPECT_EQ(channel.GetDecimation(), c.factor) << c.what;
        }
        else
        {
            EXPECT_EQ(channel.GetSampleCount(), 0) << c.what;
            EXPECT_EQ(channel.GetDecimation(), 1) << c.what;
            EXPECT_LT(channel.GetSamples().capacity(), size_t{1} << 20) << c.what << ": nothing reserved";
        }
    }
}

TEST_F(DataChannelFileTest, WritersReportFailures)
{
    const wxString missing = Folder() + "/no-such-folder";
    CDataChannel channel(4);
    const std::array<double, 4> values = {1, 2, 3, 4};
    channel.AppendValues(values.data(), 4);

    EXPECT_EQ(channel.WriteChannelFile(missing, false), 15);
    EXPECT_EQ(channel.CropToRangeAndWrite(1, 3, missing), 15);
    EXPECT_EQ(channel.DownSampleAndWrite(2, missing), 15);
    EXPECT_EQ(Samples(channel), (std::vector<float>{1, 2, 3, 4})); // untouched
    EXPECT_EQ(channel.DownSampleAndWrite(0, Folder()), 18);
    EXPECT_EQ(channel.DownSampleAndWrite(-3, Folder()), 18);

    // A write that fails after the open (a full disk) keeps the old file.
    ASSERT_EQ(channel.WriteChannelFile(Folder(), false), 0);
    const ByteVector before = ReadBytes(FilePath(4));
    if (fs::exists("/dev/full"))
    {
        fs::create_symlink("/dev/full", FilePath(4).string() + ".tmp");
        channel.AppendValues(values.data(), 4);
        EXPECT_EQ(channel.WriteChannelFile(Folder(), false), 15);
        EXPECT_EQ(ReadBytes(FilePath(4)), before);

        // Recording into a file on a full disk: FinishRecording says so.
        CDataChannel recorder(5);
        fs::create_symlink("/dev/full", FilePath(5));
        ASSERT_EQ(recorder.OpenBufferFile(Folder()), 0);
        recorder.SetupDisplayRing(10, 0);
        for (int i = 0; i < 20000; ++i)
            recorder.RecordSample(1.0f, i % 10);
        EXPECT_EQ(recorder.FinishRecording(), 15);
        EXPECT_EQ(recorder.GetSampleCount(), 20000);
    }

    // Only-if-absent leaves an existing file as it was.
    CDataChannel other(4);
    other.AppendValues(values.data(), 1);
    EXPECT_EQ(other.WriteChannelFile(Folder(), true), 0);
    EXPECT_EQ(ReadBytes(FilePath(4)), before);
}

TEST_F(DataChannelFileTest, CropAndDownSampleWriteWhatTheyKeep)
{
    CDataChannel channel(6);
    std::vector<double> values = {1, 2, 3, 4, 5, 6, 7};
    channel.AppendValues(values.data(), 7);
    ASSERT_EQ(channel.CropToRangeAndWrite(2, 100, Folder()), 0);
    EXPECT_EQ(Samples(channel), (std::vector<float>{3, 4, 5, 6, 7}));
    EXPECT_EQ(ReadBytes(FilePath(6)), MakeBufferFile(1, {3, 4, 5, 6, 7}));

    ASSERT_EQ(channel.DownSampleAndWrite(1, Folder()), 0);
    EXPECT_EQ(Samples(channel), (std::vector<float>{3, 4, 5, 6, 7}));
    ASSERT_EQ(channel.DownSampleAndWrite(2, Folder()), 0);
    EXPECT_EQ(Samples(channel), (std::vector<float>{3.5f, 5.5f, 7.0f})); // last group: its own mean
    EXPECT_EQ(ReadBytes(FilePath(6)), MakeBufferFile(1, {3.5, 5.5, 7.0}));
}

TEST_F(DataChannelFileTest, RecordingSettlesWritesAndReadsBack)
{
    CDataChannel channel(0);
    channel.InitCalibration(Calibration(2.0, 1.0), 0);
    channel.SetSettlingCount(5);
    ASSERT_EQ(channel.OpenBufferFile(Folder()), 0);
    channel.SetupDisplayRing(4, 0);
    EXPECT_EQ(channel.GetDisplayRing().size(), 14u);

    std::vector<float> shown;
    for (int i = 0; i < 9; ++i)
    {
        shown.push_back(channel.RecordSample(static_cast<float>(i + 1), i % 4));
        EXPECT_EQ(channel.GetDisplayRing()[i % 4], shown.back());
    }
    // The first five are neither stored nor written; the ring shows the held value.
    EXPECT_EQ(shown, (std::vector<float>{1, 1, 1, 1, 1, 13, 15, 17, 19}));
    EXPECT_EQ(Samples(channel), (std::vector<float>{13, 15, 17, 19}));
    EXPECT_EQ(channel.GetRecordedCount(), 9);
    ASSERT_EQ(channel.FinishRecording(), 0);
    EXPECT_TRUE(channel.GetDisplayRing().empty());
    EXPECT_EQ(ReadBytes(FilePath(0)), MakeBufferFile(1, {6, 7, 8, 9}));

    CDataChannel reader(0);
    reader.InitCalibration(Calibration(2.0, 1.0), 0);
    int counter = 0;
    ASSERT_EQ(reader.ReadChannelFile(Folder(), counter), 0);
    EXPECT_EQ(Samples(reader), Samples(channel));

    // Recalibrate shows the true value from the first sample and writes nothing.
    CDataChannel monitor(7);
    monitor.SetSettlingCount(5);
    monitor.SetupDisplayRing(4, 0);
    EXPECT_EQ(monitor.Recalibrate(3.0f, 0), 3.0f);
    EXPECT_EQ(monitor.GetDisplayRing()[0], 3.0f);
    EXPECT_EQ(monitor.GetSampleCount(), 0);
}

TEST_F(DataChannelFileTest, RecordingARunEqualsRecordingEachSample)
{
    // Column 1 of frames of three floats: the raw values 1, 2, ..., n.
    auto frames = [](int n) {
        std::vector<float> batch;
        for (int i = 0; i < n; ++i)
            batch.insert(batch.end(), {-100.0f - static_cast<float>(i), static_cast<float>(i + 1), 0.5f});
        return batch;
    };
    struct Case
    {
        const char* what;
        int settling;
        bool paused;    // the display paused before the run
        bool recalibrated; // a calibration of slope 3, offset 0 pending before the run
        bool file;
        int count;
        int pos;        // ring position of the first sample
        std::vector<float> stored;    // the sample store afterwards
        std::vector<double> written;  // the buffer file's samples, unscaled
        std::vector<float> ring;      // ring positions 0 to 3 afterwards
        float last;
    };
    // Slope 2, offset 1; a ring of 4 positions in a run that starts at position 2.
    const std::vector<Case> cases = {
        {"plain, wrapping the ring twice", 0, false, false, true, 9, 2,
         {3, 5, 7, 9, 11, 13, 15, 17, 19}, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {15, 17, 19, 13}, 19},
        {"three settling samples first", 3, false, false, true, 6, 2,
         {9, 11, 13}, {4, 5, 6}, {1, 9, 11, 13}, 13},
        {"paused display: held, not stored", 0, true, false, true, 3, 2,
         {}, {1, 2, 3}, {7, 0, 3, 5}, 7},
        {"pending calibration first", 0, false, true, true, 4, 2,
         {3, 6, 9, 12}, {1, 2, 3, 4}, {9, 12, 3, 6}, 12},
        {"no buffer file", 0, false, false, false, 5, 2,
         {3, 5, 7, 9, 11}, {}, {7, 9, 11, 5}, 11},
        {"nothing", 0, false, false, true, 0, 2, {}, {}, {0, 0, 0, 0}, 0},
    };
    for (const Case& c : cases)
    {
        CDataChannel channel(0);
        channel.InitCalibration(Calibration(2.0, 1.0), 0);
        channel.SetSettlingCount(c.settling);
        if (c.file)
            ASSERT_EQ(channel.OpenBufferFile(Folder()), 0) << c.what;
        channel.SetupDisplayRing(4, 0);
        if (c.paused)
            channel.PauseLiveDisplay();
        if (c.recalibrated)
            channel.SetPendingCalibration(3.0, 0.0);
        const std::vector<float> batch = frames(c.count);
        EXPECT_EQ(channel.RecordSamples(batch.data() + 1, 3, c.count, c.pos, 4), c.last) << c.what;
        EXPECT_EQ(Samples(channel), c.stored) << c.what;
        EXPECT_EQ(channel.GetRecordedCount(), c.count) << c.what;
        EXPECT_EQ(std::vector<float>(channel.GetDisplayRing().begin(), channel.GetDisplayRing().begin() + 4), c.ring)
            << c.what;
        EXPECT_EQ(channel.GetHoldingStore().size(), c.paused ? static_cast<size_t>(c.count) : 0u) << c.what;
        ASSERT_EQ(channel.FinishRecording(), 0) << c.what;
        if (c.file)
            EXPECT_EQ(ReadBytes(FilePath(0)), MakeBufferFile(1, c.written)) << c.what;
        std::error_code ignored;
        fs::remove(FilePath(0), ignored);
    }

    // A run long enough to fill the file's buffer several times writes every sample once.
    CDataChannel channel(0);
    ASSERT_EQ(channel.OpenBufferFile(Folder()), 0);
    const int n = 3 * CDataChannel::BUFFER_FILE_BUFFER_SIZE / EXTENDED80_SIZE + 7;
    const std::vector<float> batch = frames(n);
    std::vector<double> written;
    for (int i = 0; i < n; ++i)
        written.push_back(i + 1);
    for (int done = 0; done < n; done += 1000)
        channel.RecordSamples(batch.data() + 1 + 3 * done, 3, std::min(1000, n - done), 0, 0);
    ASSERT_EQ(channel.FinishRecording(), 0);
    EXPECT_EQ(channel.GetSampleCount(), n);
    EXPECT_EQ(ReadBytes(FilePath(0)), MakeBufferFile(1, written));
}

// Scaling a run of raw values gives, on the processor's widest path and on the
// baseline, each value's own product and sum in double rounded to float, whatever the
// stride, the count and the values (zeros, infinities, not-a-number, tiny ones).
TEST(DataChannelTest, ScalingARunGivesEachSamplesOwnValue)
{
    std::mt19937 random(5);
    std::normal_distribution<float> noise(0.0f, 40.0f);
    std::vector<float> words;
    for (int i = 0; i < 6000; ++i)
        words.push_back(std::round(8000.0f * std::sin(static_cast<float>(i) * 0.007f) + noise(random)));
    const float odd[] = {0.0f, -0.0f, std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::denorm_min(), 1e30f};
    for (size_t i = 0; i < std::size(odd); ++i)
        words[41 * i + 3] = odd[i];
    struct SCase
    {
        double slope, offset;
        size_t stride, first, n;
    };
    const SCase cases[] = {{10.0 / 32768.0, -10.0, 1, 0, 6000}, {0.000305175781, 0.0, 25, 3, 233},
                           {1.7, 0.1, 15, 0, 399}, {-2.5e-7, 3.0, 3, 1, 7}, {1.0, 0.0, 2, 5, 2990},
                           {1e-3, -0.5, 16, 2, 8}, {3.0, 1.0, 1, 11, 0}};
    for (const bool baseline : {false, true})
    {
        vgf::LimitToBaselineVectors(baseline);
        for (const SCase& c : cases)
        {
            std::vector<float> out(c.n + 4, -123.0f);
            CDataChannel::ScaleSamples(words.data() + c.first, c.stride, c.n, c.slope, c.offset, out.data());
            for (size_t j = 0; j < c.n; ++j)
            {
                const double product = static_cast<double>(words[c.first + j * c.stride]) * c.slope;
                const auto want = static_cast<float>(product + c.offset);
                const bool same = std::isnan(want) ? std::isnan(out[j])
                                                   : std::bit_cast<uint32_t>(want) == std::bit_cast<uint32_t>(out[j]);
                ASSERT_TRUE(same) << (baseline ? "baseline" : "widest") << " stride " << c.stride << " value " << j
                                  << ": " << out[j] << " for " << want;
            }
            for (size_t j = c.n; j < out.size(); ++j)
                ASSERT_EQ(out[j], -123.0f) << "written past the run";
        }
    }
    vgf::LimitToBaselineVectors(false);
}

// While a recording runs the buffer file grows to whole aligned pieces of
// BUFFER_FILE_BUFFER_SIZE bytes (64 KiB: a write ending inside a page costs the
// system that page again, and aligned pieces let it keep the file's cache in pieces
// of that size); a flush on the schedule writes every sample handed over, and the
// next writes end on piece boundaries again.
TEST_F(DataChannelFileTest, BufferFileGrowsInWholePiecesAndAFlushWritesEverything)
{
    enum Step { RUN, ONE_BY_ONE, FLUSH };
    struct Case
    {
        const char* what;
        std::vector<std::pair<Step, int>> steps;
    };
    const int buffered = CDataChannel::BUFFER_FILE_BUFFER_SIZE / EXTENDED80_SIZE;
    const Case cases[] = {
        {"less than a buffer", {{RUN, 100}}},
        {"one buffer and a little", {{RUN, buffered + 3}}},
        {"several buffers in small runs", {{RUN, 999}, {RUN, 2 * buffered}, {RUN, 1}, {RUN, buffered + 17}}},
        {"a flush between runs", {{RUN, buffered + 5}, {FLUSH, 0}, {RUN, 2 * buffered + 11}, {FLUSH, 0}, {RUN, 3}}},
        {"a flush before anything", {{FLUSH, 0}, {RUN, buffered}}},
        {"one sample at a time", {{ONE_BY_ONE, buffered + 409}, {FLUSH, 0}, {ONE_BY_ONE, buffered + 1}}},
        {"runs and single samples mixed", {{RUN, 7}, {ONE_BY_ONE, buffered}, {RUN, buffered + 2}, {FLUSH, 0}}},
    };
    for (const Case& c : cases)
    {
        CDataChannel channel(0);
        ASSERT_EQ(channel.OpenBufferFile(Folder()), 0) << c.what;
        std::vector<double> handed;
        size_t fileSize = ReadBytes(FilePath(0)).size();
        for (const auto& [step, count] : c.steps)
        {
            if (step == FLUSH)
                channel.FlushBufferFile();
            for (int i = 0; i < count; ++i)
                handed.push_back(static_cast<double>(handed.size()) * 0.5 - 1000.0);
            const std::vector<float> values(handed.end() - count, handed.end());
            if (step == RUN && count > 0)
                channel.RecordSamples(values.data(), 1, count, 0, 0);
            for (int i = 0; step == ONE_BY_ONE && i < count; ++i)
                channel.RecordSample(values[static_cast<size_t>(i)], 0);
            const ByteVector expected = MakeBufferFile(1, handed);
            const ByteVector file = ReadBytes(FilePath(0));
            ASSERT_LE(file.size(), expected.size()) << c.what;
            EXPECT_TRUE(std::equal(file.begin(), file.end(), expected.begin())) << c.what << ": not the samples handed over";
            if (step == FLUSH)
                EXPECT_EQ(file.size(), expected.size()) << c.what << ": a flush left samples behind";
            else
            {
                // What waits in the buffer is at most a piece and the sample that
                // completes it; a file that grew ends on a piece boundary.
                EXPECT_LT(expected.size() - file.size(),
                          static_cast<size_t>(CDataChannel::BUFFER_FILE_BUFFER_SIZE + EXTENDED80_SIZE))
                    << c.what;
                if (file.size() != fileSize)
                    EXPECT_EQ(file.size() % CDataChannel::BUFFER_FILE_BUFFER_SIZE, 0u)
                        << c.what << ": " << file.size() << " bytes";
            }
            fileSize = file.size();
        }
        ASSERT_EQ(channel.FinishRecording(), 0) << c.what;
        EXPECT_EQ(ReadBytes(FilePath(0)), MakeBufferFile(1, handed)) << c.what;
        std::error_code ignored;
        fs::remove(FilePath(0), ignored);
    }
}

TEST(DataChannelTest, RecordingWithoutABufferFileKeepsTheTrueValues)
{
    CDataChannel channel(8);
    channel.SetupDisplayRing(4, 0);
    EXPECT_EQ(channel.OpenBufferFile("/nonexistent-folder-for-vgf-tests"), 15);
    EXPECT_FALSE(channel.HasBufferFile());
    EXPECT_EQ(channel.RecordSample(2.5f, 0), 2.5f);
    EXPECT_EQ(channel.RecordSample(-1.0f, 1), -1.0f);
    EXPECT_EQ(Samples(channel), (std::vector<float>{2.5f, -1.0f}));
    EXPECT_EQ(channel.FinishRecording(), 0);
}

TEST(DataChannelTest, PauseHoldsSamplesAndResumeAppendsThemInOrder)
{
    CDataChannel channel(9);
    channel.SetupDisplayRing(4, 0);
    channel.Recalibrate(1.0f, 0);
    channel.PauseLiveDisplay();
    EXPECT_EQ(channel.GetHoldState(), CDataChannel::HOLD_PAUSED);
    for (float v : {2.0f, 3.0f, 4.0f})
        channel.Recalibrate(v, 1);
    EXPECT_EQ(Samples(channel), (std::vector<float>{1}));
    EXPECT_EQ(channel.GetHoldingStore().size(), 3u);

    channel.ResumeLiveDisplay();
    EXPECT_EQ(channel.GetHoldState(), CDataChannel::HOLD_RELEASE);
    channel.Recalibrate(5.0f, 2);
    EXPECT_EQ(channel.GetHoldState(), CDataChannel::HOLD_NONE);
    EXPECT_EQ(Samples(channel), (std::vector<float>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(channel.GetHoldingStore().empty());

    // Resume without a pause changes nothing; a pause over a pending release keeps
    // what is held.
    channel.ResumeLiveDisplay();
    EXPECT_EQ(channel.GetHoldState(), CDataChannel::HOLD_NONE);
    channel.PauseLiveDisplay();
    channel.Recalibrate(6.0f, 3);
    channel.ResumeLiveDisplay();
    channel.PauseLiveDisplay();
    EXPECT_EQ(channel.GetHoldState(), CDataChannel::HOLD_PAUSED);
    channel.Recalibrate(7.0f, 3);
    EXPECT_EQ(channel.GetHoldingStore().size(), 2u);

    // Ending the recording while paused appends the held samples.
    EXPECT_EQ(channel.FinishRecording(), 0);
    EXPECT_EQ(Samples(channel), (std::vector<float>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(channel.GetHoldState(), CDataChannel::HOLD_NONE);
}

TEST(DataChannelTest, PendingCalibrationRescalesBeforeTheNextSample)
{
    CDataChannel channel(10);
    channel.SetupDisplayRing(4, 0);
    channel.Recalibrate(1.0f, 0);
    channel.Recalibrate(2.0f, 1);
    channel.SetPendingCalibration(10.0, 1.0);
    EXPECT_EQ(channel.Recalibrate(3.0f, 2), 31.0f);
    EXPECT_EQ(Samples(channel), (std::vector<float>{11, 21, 31}));
    EXPECT_FALSE(channel.IsChanged());
}

TEST(DataChannelTest, SeedAndSetupOfTheDisplayRing)
{
    CDataChannel channel(11);
    channel.SetupDisplayRing(5, 2); // a sweep mode: three regions
    EXPECT_EQ(channel.GetDisplayRing().size(), 25u);
    channel.SetupDisplayRing(5, 0);
    EXPECT_EQ(channel.GetDisplayRing().size(), 15u);
    CDataChannel fresh(11);
    fresh.SetupDisplayRing(5, 1);
    EXPECT_EQ(fresh.GetDisplayRing().size(), 15u);
    fresh.SeedDisplayRing(CSampleStore{7, 8, 9});
    EXPECT_EQ(std::vector<float>(fresh.GetDisplayRing().begin(), fresh.GetDisplayRing().begin() + 5),
              (std::vector<float>{0, 0, 7, 8, 9}));
    std::array<CDisplayRing*, 256> rings{};
    std::array<CSampleStore*, 256> stores{};
    fresh.ExposeRecordingBuffers(rings, stores);
    EXPECT_EQ(rings[11], &fresh.GetDisplayRing());
    EXPECT_EQ(stores[11], &fresh.GetSamples());
    EXPECT_EQ(fresh.StoreSweepSample(1.0f, 4, 100), 1.0f); // outside the ring: not stored
}

TEST_F(DataChannelFileTest, SweepAveragingKeepsTheLatestAverageInTheFile)
{
    const int n = 4;
    CComputedDataChannel channel(130);
    channel.InitCalibration(Calibration(2.0, 0.0), 130);
    ASSERT_EQ(channel.OpenBufferFile(Folder()), 0);
    channel.SetupDisplayRing(n, 2);

    // Sweep 1 and 2, averaged: samples stored at pos + N; the sweep ends at pos 0.
    const std::array<float, 4> first = {1, 2, 3, 4}, second = {3, 4, 5, 6};
    for (int i = 0; i < n; ++i)
        channel.StoreSweepSample(first[i], i, n);
    ASSERT_EQ(channel.UpdateSweepAverage(n, 0, true), 0);
    EXPECT_EQ(Samples(channel), (std::vector<float>{2, 4, 6, 8}));
    for (int i = 0; i < n; ++i)
        channel.StoreSweepSample(second[i], i, n);
    ASSERT_EQ(channel.UpdateSweepAverage(n, 0, true), 0);
    EXPECT_EQ(Samples(channel), (std::vector<float>{4, 6, 8, 10}));
    EXPECT_EQ(channel.GetSweepCount(), 2);
    ASSERT_EQ(channel.FinishRecording(), 0);
    EXPECT_EQ(ReadBytes(FilePath(130)), MakeBufferFile(1, {2, 3, 4, 5}));

    // Without averaging a short sweep of 3 ending at pos 1 wraps around the ring and is
    // appended to the file.
    CDataChannel plain(12);
    ASSERT_EQ(plain.OpenBufferFile(Folder()), 0);
    plain.SetupDisplayRing(n, 2);
    const int positions[] = {2, 3, 0};
    for (int k = 0; k < 3; ++k)
        plain.StoreSweepSample(static_cast<float>(k + 1), positions[k], 0);
    ASSERT_EQ(plain.UpdateSweepAverage(3, 1, false), 0);
    EXPECT_EQ(Samples(plain), (std::vector<float>{1, 2, 3}));
    ASSERT_EQ(plain.UpdateSweepAverage(3, 1, false), 0);
    ASSERT_EQ(plain.FinishRecording(), 0);
    EXPECT_EQ(ReadBytes(FilePath(12)), MakeBufferFile(1, {1, 2, 3, 1, 2, 3}));

    // The sweep count passes from the largest 32-bit value to 1.
    CDataChannel counter(13);
    counter.SetupDisplayRing(n, 2);
    counter.SetSweepCount(std::numeric_limits<int32_t>::max());
    counter.UpdateSweepAverage(n, 0, false);
    EXPECT_EQ(counter.GetSweepCount(), 1);

    // Without a sweep ring there is nothing to read.
    CDataChannel none(14);
    EXPECT_EQ(none.UpdateSweepAverage(10, 3, true), 22);
}

// The user-interface thread pauses and resumes while the acquisition thread records:
// every sample ends up in the store once, in order.
TEST(DataChannelTest, PauseAndResumeFromAnotherThreadLoseNothing)
{
    CDataChannel channel(15);
    channel.SetupDisplayRing(16, 0);
    constexpr int count = 200000;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int i = 0; i < count; ++i)
            channel.Recalibrate(static_cast<float>(i), i % 16);
        done.store(true, std::memory_order_release);
    });
    while (!done.load(std::memory_order_acquire))
    {
        channel.PauseLiveDisplay();
        std::this_thread::yield();
        channel.ResumeLiveDisplay();
    }
    worker.join();
    ASSERT_EQ(channel.FinishRecording(), 0);
    ASSERT_EQ(channel.GetSampleCount(), count);
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(channel.GetSample(i), static_cast<float>(i)) << i;
}

}  // namespace DataChannelTestFile
