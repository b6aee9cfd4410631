#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "acquisition/AnalogInChannel.h"
#include "channels/DacChannel.h"
#include "channels/DigInputChannel.h"
#include "channels/HardwareChannel.h"

namespace HardwareChannelBatchTestFile
{

// The batch form of the sample path (a run of one channel's words at a time) must give
// every result bit for bit as the word-by-word path does, for every kind of converter
// and filter, however the words are split into calls.
namespace
{
// Interleaved frames of WORDS words; the channel under test reads word CHANNEL_WORD.
constexpr size_t WORDS = 3;
constexpr size_t CHANNEL_WORD = 1;

std::vector<uint16_t> TestWords(size_t n, uint64_t seed)
{
    std::vector<uint16_t> words;
    uint64_t state = seed;
    while (words.size() < n)
    {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        const unsigned pick = static_cast<unsigned>(state >> 60);
        const auto random = static_cast<uint16_t>(state >> 33);
        if (pick == 0)
            words.insert(words.end(), 40, 0); // a long run of zero words
        else if (pick == 1)
            words.push_back(65535);
        else if (pick == 2)
            words.insert(words.end(), 5, random); // a short constant run
        else
            words.push_back(random);
    }
    words.resize(n);
    return words;
}

// The words as the recorder sends them: little-endian, the channel's word among others.
std::vector<uint8_t> Frames(const std::vector<uint16_t>& words)
{
    std::vector<uint8_t> bytes(words.size() * WORDS * 2, 0xA5);
    for (size_t i = 0; i < words.size(); ++i)
    {
        bytes[(i * WORDS + CHANNEL_WORD) * 2] = static_cast<uint8_t>(words[i] & 0xFF);
        bytes[(i * WORDS + CHANNEL_WORD) * 2 + 1] = static_cast<uint8_t>(words[i] >> 8);
    }
    return bytes;
}

struct Row
{
    const char* what;
    int code;
    int p1, p2, p3;
    float oversampling;
    float outputRate;
    bool oneToOne; // units = raw (zero words give zero values), else -5..5 V
};

template <class Channel>
void Configure(Channel& ch, const Row& row)
{
    const ChannelModeInfo volts{5, -5, 5, 65535, -5, 0, 1, wxS("V"), wxS("m"), 0};
    const ChannelModeInfo identity{65535, 0, 65535, 65535, 0, 0, 1, wxS("u"), wxS("m"), 0};
    ch.SetModeCount(1, 0);
    ch.AddMode(row.oneToOne ? identity : volts, wxS("V"), wxS("m"), row.p1, row.p2, row.p3, row.code);
    if (row.oversampling > 0) // else no sampling set-up: the filter stays a pass-through
        ch.SetSampling(row.oversampling, row.outputRate, 0);
}

double Take(CHardwareChannel& ch) { return ch.TakeAverage(); }
double Take(CDacChannel& ch) { return ch.TakeMaximum(); }
double Take(CDigInputChannel& ch) { return ch.TakeBits(); }

template <class Channel>
std::vector<float> WordByWord(Channel& ch, const std::vector<uint16_t>& words, int subFrames)
{
    std::vector<float> out;
    for (size_t i = 0; i + static_cast<size_t>(subFrames) <= words.size(); i += static_cast<size_t>(subFrames))
    {
        for (int k = 0; k < subFrames; ++k)
            ch.AddSample(words[i + static_cast<size_t>(k)]);
        out.push_back(static_cast<float>(Take(ch)));
    }
    return out;
}

// In calls of 1, 7, 300, 1000, 1, 7, ... samples (across the batch's scratch size).
std::vector<float> InBatches(CHardwareChannel& ch, const std::vector<uint16_t>& words, int subFrames)
{
    const std::vector<uint8_t> bytes = Frames(words);
    const size_t samples = words.size() / static_cast<size_t>(subFrames);
    std::vector<float> out(samples * 2, -7.0f);
    const size_t pieces[] = {1, 7, 300, 1000};
    size_t done = 0;
    for (size_t p = 0; done < samples; ++p)
    {
        const size_t n = std::min(pieces[p % 4], samples - done);
        const size_t word = done * static_cast<size_t>(subFrames);
        // Results every second float, as between other channels' results.
        ch.AddWordsAndTake(bytes.data() + (word * WORDS + CHANNEL_WORD) * 2, WORDS * 2, static_cast<int>(n),
                           subFrames, out.data() + done * 2, 2);
        done += n;
    }
    std::vector<float> results;
    for (size_t i = 0; i < samples; ++i)
    {
        EXPECT_EQ(-7.0f, out[i * 2 + 1]) << "a batch wrote between its results";
        results.push_back(out[i * 2]);
    }
    return results;
}

void ExpectSameBits(const std::vector<float>& want, const std::vector<float>& got, const std::string& what)
{
    ASSERT_EQ(want.size(), got.size()) << what;
    for (size_t i = 0; i < want.size(); ++i)
    {
        // A NaN's sign and payload depend on operand order, which the compiler may swap.
        if (std::isnan(want[i]))
            ASSERT_TRUE(std::isnan(got[i])) << what << ", result " << i;
        else
            ASSERT_EQ(std::bit_cast<uint32_t>(want[i]), std::bit_cast<uint32_t>(got[i]))
                << what << ", result " << i << ": " << want[i] << " vs " << got[i];
    }
}

template <class Channel>
void CompareBothPaths(const Row& row)
{
    const int subFrames = static_cast<int>(row.oversampling);
    const std::vector<uint16_t> words = TestWords(static_cast<size_t>(subFrames) * 3000, 99 + row.code);
    Channel word;
    Channel batch;
    Configure(word, row);
    Configure(batch, row);
    ExpectSameBits(WordByWord(word, words, subFrames), InBatches(batch, words, subFrames), row.what);
}
} // namespace

TEST(HardwareChannelBatch, SameBitsAsWordByWordForEveryConverterAndFilter)
{
    const Row rows[] = {
        {"slope and offset, pass-through", 0, 0, 0, 0, 1.0f, 200000.0f, false},
        {"one to one, pass-through, zero words", 0, 0, 0, 0, 1.0f, 200000.0f, true},
        {"slope and offset, anti-aliasing low-pass", 0, 0, 0, 0, 4.0f, 1000.0f, false},
        {"one to one, low-pass, zero words", 0, 0, 0, 0, 5.0f, 1000.0f, true},
        {"bandwidth-narrowed low-pass", 3, 0, 10, 0, 2.0f, 1000.0f, false},
        {"filter converter", 4, 2, 50, 0, 2.0f, 1000.0f, false},
        {"temperature table", 100, 0, 100, 2, 1.0f, 1000.0f, false},
        {"skin conductance (division)", 102, 0, 100, 0, 3.0f, 1000.0f, false},
        {"one-volt impedance (threshold)", 106, 0, 100, 0, 1.0f, 1000.0f, false},
        {"respiration (slope detector)", 107, 0, 100, 0, 1.0f, 1000.0f, false},
        {"digital word (nibbles)", 109, 0, 0, 0, 1.0f, 1000.0f, true},
        {"derivative", 111, 0, 100, 0, 2.0f, 1000.0f, false},
        {"oximetry", 117, 0, 0, 0, 1.0f, 1000.0f, true},
        {"clamp", 118, 0, 0, 0, 1.0f, 1000.0f, false},
        {"notch", 120, 50, 0, 0, 1.0f, 1000.0f, false},
        {"audio beep", 124, 0, 0, 0, 1.0f, 1000.0f, true},
        {"MU5 SpO2", 122, 0, 0, 0, 1.0f, 1000.0f, true},
        {"MU5 pulse (slew limiter, derivative)", 125, 0, -1, 0, 1.0f, 1000.0f, false},
        {"MU5 front end (dropout hold)", 126, 0, 10000, 0, 1.0f, 1000.0f, true},
        {"MU5 front end, high-pass", 126, 500, 35, 1, 2.0f, 1000.0f, false},
    };
    for (const Row& row : rows)
        CompareBothPaths<CHardwareChannel>(row);
    // The recorded output keeps the largest value, the digital input gathers bits.
    for (const Row& row : {rows[0], rows[2], rows[10], rows[15]})
    {
        CompareBothPaths<CDacChannel>(row);
        CompareBothPaths<CDigInputChannel>(row);
    }

    // A channel copied from a driver's table has no converter: slope and offset apply.
    CHardwareChannel table;
    Configure(table, rows[2]);
    CAnalogInChannel word(table);
    CAnalogInChannel batch(table);
    ASSERT_FALSE(batch.HasConverter());
    const std::vector<uint16_t> words = TestWords(4000, 5);
    ExpectSameBits(WordByWord(word, words, 4), InBatches(batch, words, 4), "no converter");
}

// Values worked out by hand: a one-to-one pass-through channel gives the mean of the
// words of each sample; the output channel their largest; the digital input their bits.
TEST(HardwareChannelBatch, AveragesMaximaAndBitsOfEachSample)
{
    const Row identity{"", 0, 0, 0, 0, 0.0f, 0.0f, true};
    const std::vector<uint16_t> words{0, 0, 1, 2, 65535, 300, 7, 0x8000};
    const std::vector<uint8_t> bytes = Frames(words);
    struct Case
    {
        CHardwareChannel* channel;
        std::vector<float> expected;
    };
    CHardwareChannel analog;
    CDacChannel output;
    CDigInputChannel digital;
    Configure(analog, identity);
    Configure(output, identity);
    ASSERT_TRUE(analog.GetFilter().IsPassThrough());
    const Case cases[] = {
        {&analog, {0.0f, 1.5f, 32917.5f, 16387.5f}},
        {&output, {0.0f, 2.0f, 65535.0f, 32768.0f}},
        {&digital, {0.0f, 3.0f, 65535.0f, 0x8007}},
    };
    for (const Case& c : cases)
    {
        float out[4] = {-1, -1, -1, -1};
        c.channel->AddWordsAndTake(bytes.data() + CHANNEL_WORD * 2, WORDS * 2, 4, 2, out, 1);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(c.expected[i], out[i]) << i;
    }
}

}  // namespace HardwareChannelBatchTestFile
