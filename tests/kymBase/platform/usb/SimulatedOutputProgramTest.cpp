// What the simulated recorders' outputs play: a programme's level at each tick,
// a track's words at the times of a stream's sub-frames, and the classic
// parameter block as the recorders play it. Expected levels are counted out
// by hand from the programmes and blocks below.
#include "platform/usb/SimulatedOutputProgram.h"
#include "platform/usb/SimulatedOutputTrack.h"
#include "platform/usb/SimulatedPulseBlock.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace SimulatedOutputProgramTestFile
{

// Delay of 3 ticks at 5; a group of two pulses (10 for 2 ticks, rising by 1 a
// pulse, then 0 for 1 tick); an entry of 7 for 4 ticks; two passes; then 9.
CSimulatedOutputProgram Sample()
{
    CSimulatedOutputProgram p(0.001);
    p.SetDelay(3, 5);
    p.AddGroup(2);
    p.AddSegment(10, 2, 1);
    p.AddSegment(0, 1);
    p.AddEntry(7, 4);
    p.SetRepeats(2);
    p.SetEndLevel(9);
    return p;
}

TEST(SimulatedOutputProgram, LevelsTickByTick)
{
    const CSimulatedOutputProgram p = Sample();
    EXPECT_EQ(10u, p.GetPassTicks());
    // tick: 0 1 2 | 3 4 5 | 6 7 8 | 9 10 11 12 | 13 ... 22 again | 23 on: end
    const double expected[] = {5, 5, 5, 10, 10, 0, 11, 11, 0, 7, 7, 7, 7, 10, 10, 0, 11, 11, 0, 7, 7, 7, 7, 9, 9};
    for (uint64_t tick = 0; tick < std::size(expected); ++tick)
    {
        uint64_t until = 0;
        EXPECT_EQ(expected[tick], p.LevelAt(tick, until)) << "tick " << tick;
        EXPECT_GT(until, tick) << "tick " << tick;
        // The level holds until `until`.
        uint64_t next = 0;
        if (until < 40)
            for (uint64_t t = tick; t < until; ++t)
                EXPECT_EQ(expected[tick], p.LevelAt(t, next)) << "tick " << t << " within the run of " << tick;
    }
    uint64_t until = 0;
    EXPECT_EQ(9, p.LevelAt(1000000000000ull, until));
    EXPECT_EQ(CSimulatedOutputProgram::FOREVER, until);
}

TEST(SimulatedOutputProgram, EndlessPassesAndEmptyProgrammes)
{
    CSimulatedOutputProgram p = Sample();
    p.SetRepeats(0); // until stopped
    uint64_t until = 0;
    // Ticks 3 and 7 of a pass far into the run: the second pulse and the entry.
    EXPECT_EQ(11, p.LevelAt(3 + 10 * 123456789ull + 3, until));
    EXPECT_EQ(7, p.LevelAt(3 + 10 * 987654321ull + 7, until));

    CSimulatedOutputProgram empty(0.001);
    empty.SetDelay(2, 4);
    empty.SetEndLevel(6);
    EXPECT_EQ(4, empty.LevelAt(1, until));
    EXPECT_EQ(6, empty.LevelAt(2, until));
    EXPECT_EQ(6, CSimulatedOutputProgram::Constant(6).LevelAt(0, until));

    // Counts beyond any stream neither wrap nor divide by zero.
    CSimulatedOutputProgram huge(0.001);
    huge.AddGroup(UINT64_MAX / 2);
    huge.AddSegment(1, 3);
    huge.AddSegment(0, 0);
    huge.AddGroup(0);
    huge.AddSegment(8, 5);
    EXPECT_EQ(1, huge.LevelAt(1ull << 60, until));

    EXPECT_EQ(0, CSimulatedOutputProgram::Word(-3.0));
    EXPECT_EQ(65535, CSimulatedOutputProgram::Word(1e9));
    EXPECT_EQ(37156, CSimulatedOutputProgram::Word(37156.9));
}

TEST(SimulatedOutputTrack, SubFramesShowWhatPlayedWhenTheyWereSampled)
{
    CSimulatedOutputTrack track(100);
    // The programme starts at 1000 us; its ticks are 1 ms. A change at 8000 us
    // holds 50 from then on, the programme before stays for earlier times.
    track.Play(1000.0, Sample());
    track.Hold(8000.0, 50);
    // Sub-frames every 250 us from 0: before 1000 the idle level; a sub-frame
    // that falls on a tick's start shows that tick.
    std::vector<uint16_t> words(40);
    track.ForEachWord(0.0, 250.0, words.size(), [&](uint64_t j, uint16_t w) { words[j] = w; });
    for (size_t j = 0; j < words.size(); ++j)
    {
        const double t = 250.0 * static_cast<double>(j);
        uint16_t expected = 100;
        if (t >= 8000.0)
            expected = 50;
        else if (t >= 1000.0)
        {
            const int tick = static_cast<int>((t - 1000.0) / 1000.0);
            const uint16_t levels[] = {5, 5, 5, 10, 10, 0, 11};
            expected = levels[tick];
        }
        EXPECT_EQ(expected, words[j]) << "sub-frame " << j;
        EXPECT_EQ(expected, track.WordAt(t)) << "sub-frame " << j;
    }
    // A programme given for an earlier moment replaces what was to follow it.
    track.Hold(4000.0, 77);
    EXPECT_EQ(5, track.WordAt(3999.0));
    EXPECT_EQ(77, track.WordAt(9000.0));
    track.Reset(3);
    EXPECT_EQ(3, track.WordAt(2000.0));
}

TEST(SimulatedOutputTrack, TicksOfAThirdOfASubFrameSpacing)
{
    // 0.3 ms ticks under 0.1 ms sub-frames: every third sub-frame starts a tick,
    // whatever the rounding of 0.1 x j / 0.3.
    CSimulatedOutputProgram p(0.0003);
    p.AddGroup(1000);
    p.AddSegment(1, 1);
    p.AddSegment(0, 1);
    p.SetRepeats(1);
    CSimulatedOutputTrack track(0);
    track.Play(0.0, p);
    track.ForEachWord(0.0, 100.0, 3000, [&](uint64_t j, uint16_t w) {
        ASSERT_EQ((j / 3) % 2 == 0 ? 1 : 0, w) << "sub-frame " << j;
    });
}

TEST(SimulatedOutputTrack, RunsOfWordsAreTheWordsOfEachSubFrame)
{
    // A column is filled run by run: every sub-frame must still get the word of
    // its own time, at sub-frame spacings that fall on, between and far apart
    // from the 40 us ticks, across programmes that follow one another.
    CSimulatedOutputProgram train(40e-6);
    train.SetDelay(7, 11);
    train.AddGroup(50);
    train.AddSegment(1000, 3, 5);
    train.AddSegment(200, 4);
    train.AddEntry(300, 9);
    train.SetRepeats(3);
    train.SetEndLevel(400);
    CSimulatedOutputTrack track(9);
    track.Play(1234.5, train);
    track.Hold(9000.0, 77);
    track.Play(9000.0 + 40.0 / 3.0, train);
    for (const double spacing : {1.0, 7.3, 40.0, 100.0 / 3.0, 250.0, 4000.0})
    {
        const uint64_t count = static_cast<uint64_t>(60000.0 / spacing);
        std::vector<uint16_t> words(count, 0xFFFF);
        track.ForEachWord(500.0, spacing, count, [&](uint64_t j, uint16_t w) { words[j] = w; });
        for (uint64_t j = 0; j < count; ++j)
            ASSERT_EQ(track.WordAt(500.0 + static_cast<double>(j) * spacing), words[j])
                << "spacing " << spacing << ", sub-frame " << j;
    }
}

// A 64-byte classic parameter block, fields little-endian at their offsets.
struct BlockFields
{
    uint16_t width = 0, off = 0, second = 0, third = 0, interTrain = 0, start = 0, offLevel = 0;
    int32_t up = 0, down = 0;
    uint16_t holding = 0, pulses = 0, trains = 0, delay = 0, delayLevel = 0, divider = 0;
    uint8_t flags = 0;
};

std::array<uint8_t, 64> ClassicBlock(const BlockFields& f, int shift)
{
    std::array<uint8_t, 64> b{};
    auto put16 = [&](int at, uint16_t v) {
        b[static_cast<size_t>(at + shift)] = static_cast<uint8_t>(v & 0xFF);
        b[static_cast<size_t>(at + shift + 1)] = static_cast<uint8_t>(v >> 8);
    };
    auto put24 = [&](int at, int32_t v) {
        for (int i = 0; i < 3; ++i)
            b[static_cast<size_t>(at + shift + i)] = static_cast<uint8_t>((v >> (8 * i)) & 0xFF);
    };
    put16(1, f.width);
    put16(3, f.off);
    if (shift == 0)
    {
        put16(5, f.second);
        put16(7, f.third);
    }
    put16(9, f.interTrain);
    put16(12, f.start);
    put16(15, f.offLevel);
    put24(17, f.up);
    put24(20, f.down);
    put16(23, f.holding);
    put16(27, f.pulses);
    put16(29, f.trains);
    put16(31, f.delay);
    put16(33, f.delayLevel);
    put16(35, f.divider);
    b[static_cast<size_t>(37 + shift)] = f.flags;
    return b;
}

struct BlockCase
{
    const char* what;
    BlockFields fields;
    int shift;
    double tickSeconds;
    std::vector<double> levels; // tick by tick from the start
};

TEST(SimulatedPulseBlock, BlocksPlayTheirDelaysPulsesTrainsAndLevels)
{
    const BlockCase cases[] = {
        // Three pulses of 2 ticks at 1000, 1 tick off at 200, no delay, then 300.
        {"a train without delay", {2, 1, 0, 0, 0, 1000, 200, 0, 0, 300, 3, 1, 0, 0, 8}, 0, 40e-6,
         {1000, 1000, 200, 1000, 1000, 200, 1000, 1000, 200, 300, 300}},
        // With a delay the start comes one increment low; each pulse adds one:
        // increments of 256 / 256 = 1 code, so 1000 + 1 and 1000 + 2.
        {"a delayed step", {1, 1, 0, 0, 0, 1000, 200, 256, 256, 300, 2, 1, 2, 50, 8}, 0, 40e-6,
         {50, 50, 1001, 200, 1002, 200, 300, 300}},
        // Two trains of two pulses 1 tick wide, 1 off, 2 inter-train at the holding level.
        {"two trains", {1, 1, 0, 0, 2, 1000, 200, 0, 0, 300, 2, 2, 0, 0, 8}, 0, 40e-6,
         {1000, 200, 1000, 200, 300, 300, 1000, 200, 1000, 200, 300, 300, 300}},
        // The second and third stimulus after their intervals, in place of the
        // last pulse's time off.
        {"S2 and S3 of a train", {1, 1, 2, 3, 0, 1000, 200, 0, 0, 300, 2, 1, 0, 0, 8}, 0, 40e-6,
         {1000, 200, 1000, 200, 200, 1000, 200, 200, 200, 1000, 300}},
        // A triangle rises by 512/256 = 2 codes a pulse, then falls by 2.
        {"a triangle", {1, 0, 0, 0, 0, 100, 0, 512, -512, 300, 3, 1, 0, 0, 8, 8}, 0, 40e-6,
         {100, 102, 104, 102, 100, 98, 300}},
        // Without the leading byte, a divider of 20: 100 us ticks.
        {"the KYM9xx's block", {2, 2, 0, 0, 0, 4000, 100, 0, 0, 0, 2, 1, 1, 7, 20}, -1, 100e-6,
         {7, 4000, 4000, 100, 100, 4000, 4000, 100, 100, 0, 0}},
    };
    for (const BlockCase& c : cases)
    {
        const std::array<uint8_t, 64> block = ClassicBlock(c.fields, c.shift);
        const CSimulatedOutputProgram p = CSimulatedPulseBlock::Decode(block.data(), c.shift);
        EXPECT_DOUBLE_EQ(c.tickSeconds, p.GetTickSeconds()) << c.what;
        for (size_t tick = 0; tick < c.levels.size(); ++tick)
        {
            uint64_t until = 0;
            EXPECT_EQ(c.levels[tick], p.LevelAt(tick, until)) << c.what << ", tick " << tick;
        }
    }
}

} // namespace SimulatedOutputProgramTestFile
