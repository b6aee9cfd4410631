/*
 * Writes sound files with WriteWavFile and checks them in two ways: header fields at fixed byte
 * offsets, and a full decode by Python's wave module run as a child process. The expected frames
 * are worked out by hand, so neither check relies on the writer's own arithmetic. A last test
 * covers the failing calls and the replacement of an existing file.
 */
#include "foundation/WavWriter.h"
#include "support/FileBytes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace WavWriterTestFile
{

namespace
{
struct WavRead
{
    int channels = 0;
    int width = 0;
    int rate = 0;
    std::vector<int> frames;
    bool ok = false;
};

// Reads the file with Python's own wave module: an independent reader.
WavRead ReadWithPython(const std::string& path)
{
    // The output is one line with four numbers, then one line with the frames. The unpack format
    // expects exactly n little-endian 16-bit values, so other sample widths or channel counts make
    // the script fail, and ok ends up false.
    const std::string script =
        "import sys, wave, struct\n"
        "w = wave.open(sys.argv[1], 'rb')\n"
        "n = w.getnframes()\n"
        "data = w.readframes(n)\n"
        "print(w.getnchannels(), w.getsampwidth(), w.getframerate(), n)\n"
        "print(' '.join(str(v) for v in struct.unpack('<%dh' % n, data)))\n";
    // The script travels in an environment variable, which spares its quotes and line breaks from
    // shell quoting. The path stands in single quotes and so must not contain one.
    const std::string command = "/usr/bin/python3 -c \"$VGF_WAV_SCRIPT\" '" + path + "'";
    setenv("VGF_WAV_SCRIPT", script.c_str(), 1);
    WavRead read;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return read;
    std::string out;
    char buf[4096];
    size_t got;
    while ((got = fread(buf, 1, sizeof buf, pipe)) > 0)
        out.append(buf, got);
    read.ok = pclose(pipe) == 0;
    std::istringstream lines(out);
    size_t count = 0;
    lines >> read.channels >> read.width >> read.rate >> count;
    int v;
    while (lines >> v)
        read.frames.push_back(v);
    // A clean exit alone is not enough: the number of frames parsed must also match the count the
    // script announced.
    read.ok = read.ok && read.frames.size() == count;
    return read;
}

uint32_t U32At(const std::string& bytes, size_t at)
{
    // Going through unsigned char keeps bytes from 0x80 up from being sign-extended into the
    // higher bits. The bytes 44 01 00 00 give 0x44 + 0x100 = 324.
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}

std::vector<int> Repeat(const std::vector<int>& values, size_t times)
{
    std::vector<int> out;
    for (int v : values)
        out.insert(out.end(), times, v);
    return out;
}
}

TEST(WavWriter, ResamplesTo48kHzAndIsReadByAnIndependentReader)
{
    CTempDir dir;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        int rate;
        std::deque<float> samples;
        float upper;
        float lower;
        std::vector<int> frames;   // expected, worked out by hand
    };
    // The middle of the range maps to 0 and its ends to 16384 and -16384, so with 0 to 10 the
    // sample 2.5 gives -8192. That leaves room for values outside the range: 15 would be 32768 and
    // is held at 32767. At 997/s each sample is held for 50 outputs, 5 * 50 = 250.
    const Case cases[] = {
        // 1000/s: each input sample held for 48 output samples.
        {"1 kHz", 1000, {10.0f, 0.0f, 5.0f}, 10.0f, 0.0f, Repeat({16384, -16384, 0}, 48)},
        {"48 kHz one to one", 48000, {0.0f, 10.0f, 2.5f, 7.5f}, 10.0f, 0.0f, {-16384, 16384, -8192, 8192}},
        {"44.1 kHz ten in ten out", 44100, std::deque<float>(10, 10.0f), 10.0f, 0.0f, std::vector<int>(10, 16384)},
        {"997/s approximate ratio", 997, std::deque<float>(5, 0.0f), 10.0f, 0.0f, std::vector<int>(250, -16384)},
        {"2 MHz gives nothing", 2000000, std::deque<float>(10, 1.0f), 10.0f, 0.0f, {}},
        // Beyond the range the values are held at the 16-bit ends, never wrapped.
        {"clipped", 48000, {30.0f, -20.0f, 15.0f, -5.0f, 15.0001f}, 10.0f, 0.0f, {32767, -32768, 32767, -32768, 32767}},
        {"not a number", 48000, {nan, 10.0f}, 10.0f, 0.0f, {0, 16384}},
        {"empty range", 48000, {1.0f, -3.0f}, 2.0f, 2.0f, {0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = (dir.Path() / "sound.wav").string();
        ASSERT_EQ(WriteWavFile(wxString::FromUTF8(path), c.samples, c.rate, c.upper, c.lower), 0);
        const std::string bytes = test_files::ReadFile(path);
        // The header takes 44 bytes and each mono frame 2. The 2 MHz case therefore succeeds with
        // a bare header.
        ASSERT_EQ(bytes.size(), 44 + 2 * c.frames.size());
        EXPECT_EQ(bytes.substr(0, 4), "RIFF");
        EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
        EXPECT_EQ(bytes.substr(36, 4), "data");
        // The size at 4 leaves out the 8 bytes up to and including itself, and the one at 40
        // counts the sample data alone. The field at 28 is bytes per second: 48000 frames of 2
        // bytes.
        EXPECT_EQ(U32At(bytes, 4), bytes.size() - 8);
        EXPECT_EQ(U32At(bytes, 40), bytes.size() - 44);
        EXPECT_EQ(U32At(bytes, 28), 96000u);
        const WavRead read = ReadWithPython(path);
        ASSERT_TRUE(read.ok);
        EXPECT_EQ(read.channels, 1);
        EXPECT_EQ(read.width, 2);
        EXPECT_EQ(read.rate, 48000);
        EXPECT_EQ(read.frames, c.frames);
    }
}

TEST(WavWriter, ThreeSamplesAt1kHzGiveTheWorkedHeader)
{
    CTempDir dir;
    const std::string path = (dir.Path() / "a.wav").string();
    ASSERT_EQ(WriteWavFile(wxString::FromUTF8(path), {1.0f, 2.0f, 3.0f}, 1000, 10.0f, 0.0f), 0);
    const std::string bytes = test_files::ReadFile(path);
    // Three samples held 48 times make 144 frames or 288 bytes; the header brings this to 332, and
    // 332 - 8 = 324.
    EXPECT_EQ(bytes.size(), 332u);
    EXPECT_EQ(U32At(bytes, 4), 324u);
    EXPECT_EQ(U32At(bytes, 40), 288u);
}

TEST(WavWriter, FailuresCreateNothingAndKeepAnOldFile)
{
    CTempDir dir;
    const std::string path = (dir.Path() / "keep.wav").string();
    // No samples gives 20 and a missing folder 15, and the empty call must not leave a file
    // behind.
    EXPECT_EQ(WriteWavFile(wxString::FromUTF8(path), {}, 1000, 1.0f, 0.0f), 20);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(WriteWavFile(wxString::FromUTF8((dir.Path() / "no" / "x.wav").string()), {1.0f}, 1000, 1.0f, 0.0f),
              15);
    test_files::WriteFile(path, "old");
    ASSERT_EQ(WriteWavFile(wxString::FromUTF8(path), {1.0f}, 48000, 1.0f, 0.0f), 0);
    // One frame after the header, 44 + 2, shows that the old contents were replaced and not added
    // to.
    EXPECT_EQ(test_files::ReadFile(path).size(), 46u);
    // The single entry is keep.wav: neither the failed calls nor the replacement may leave another
    // file in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

}  // namespace WavWriterTestFile
