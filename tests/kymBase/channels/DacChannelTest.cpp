#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "channels/DacChannel.h"

namespace DacChannelTestFile
{

// A recorded output's value per sample is the largest of the sample period, and
// each recording (each sampling set-up) starts with none: the first sample of a
// negative output reads as itself, never as a starting 0 nor the last run's value.
namespace
{
struct Row
{
    const char* what;
    std::vector<uint16_t> lastRun; // words of an earlier run on the same channel
    bool lastRunTaken;             // that run ended with its sample taken
    bool copied;                   // recorded by a copy of the driver's table entry
    int subFrames;                 // words per sample
    std::vector<uint16_t> words;
    std::vector<double> volts; // by hand: -5 V at word 0, +5 V at 65535, 2 V per 13107
};

// The output's own default range (-5 to 5 V over 0 to 65535) at 1000 samples/s.
void SetUpRecording(CDacChannel& channel, int subFrames)
{
    ASSERT_EQ(0, channel.SetSampling(static_cast<float>(subFrames), 1000.0f, 0));
}

// An earlier run on the channel, if the row has one.
void RunBefore(CDacChannel& channel, const Row& row)
{
    if (row.lastRun.empty())
        return;
    SetUpRecording(channel, 1);
    for (uint16_t w : row.lastRun)
        channel.AddSample(w);
    if (row.lastRunTaken)
        channel.TakeMaximum();
}

std::vector<float> WordByWord(CDacChannel& channel, const Row& row)
{
    std::vector<float> out;
    for (size_t i = 0; i < row.words.size(); i += static_cast<size_t>(row.subFrames))
    {
        for (int k = 0; k < row.subFrames; ++k)
            channel.AddSample(row.words[i + static_cast<size_t>(k)]);
        out.push_back(static_cast<float>(channel.TakeMaximum()));
    }
    return out;
}

std::vector<float> InOneBatch(CDacChannel& channel, const Row& row)
{
    std::vector<uint8_t> bytes;
    for (uint16_t w : row.words)
    {
        bytes.push_back(static_cast<uint8_t>(w & 0xFF));
        bytes.push_back(static_cast<uint8_t>(w >> 8));
    }
    const int samples = static_cast<int>(row.words.size()) / row.subFrames;
    std::vector<float> out(static_cast<size_t>(samples), 99.0f);
    channel.AddWordsAndTake(bytes.data(), 2, samples, row.subFrames, out.data(), 1);
    return out;
}
} // namespace

TEST(DacChannel, EachRecordingStartsWithNoLargestValue)
{
    const Row rows[] = {
        {"a new output whose first sample is negative", {}, false, false, 1, {13107, 52428, 0}, {-3.0, 3.0, -5.0}},
        {"every word of the first sample negative", {}, false, false, 3, {0, 26214, 13107, 65535, 0, 0}, {-1.0, 5.0}},
        {"the last run's unread largest value", {65535}, false, false, 1, {13107, 0}, {-3.0, -5.0}},
        {"the last run ended with a take", {52428, 39321}, true, false, 1, {0}, {-5.0}},
        {"a copy of the driver's table entry", {}, false, true, 2, {26214, 13107}, {-1.0}},
        {"a copy made after a run", {65535}, false, true, 1, {13107}, {-3.0}},
        {"a positive first sample", {}, false, false, 1, {39321}, {1.0}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        for (bool batch : {false, true})
        {
            SCOPED_TRACE(batch ? "in one batch" : "word by word");
            CDacChannel table;
            RunBefore(table, row);
            CDacChannel copy(table);
            CDacChannel& channel = row.copied ? copy : table;
            SetUpRecording(channel, row.subFrames);
            const std::vector<float> out = batch ? InOneBatch(channel, row) : WordByWord(channel, row);
            ASSERT_EQ(row.volts.size(), out.size());
            for (size_t i = 0; i < out.size(); ++i)
                EXPECT_NEAR(row.volts[i], out[i], 1e-5) << "sample " << i;
        }
    }
}

}  // namespace DacChannelTestFile
