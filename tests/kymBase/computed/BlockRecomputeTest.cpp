/*
 * Runs single computed channels, and then a whole block, through the recompute pass and checks the
 * samples, the return code, the change bits and the table of stores. RecomputeFixture holds one
 * channel, numbered 128, on a hand-filled table, while the block test lets CBlock build its own
 * channels and walk them. Both depend on shared state: a channel's result is published in the
 * table, and its change bit tells later channels that read it to recompute. TriplerGuard adds two
 * routines under spare function numbers so that a test can count calls and provoke a failure.
 */
#include "computed/BlockRecompute.h"

#include "acquisition/AcquisitionSettings.h"
#include "computed/ComputedDataChannel.h"
#include "data/Block.h"

#include "RecomputeJobTable.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace BlockRecomputeTestFile
{

namespace
{
std::vector<float> Samples(const CDataChannel& channel) { return {channel.GetSamples().begin(), channel.GetSamples().end()}; }

// One computed channel (128) on a hand-made channel table, as a block's walk sets it up.
struct RecomputeFixture : CRecomputeJobTable
{
    CSampleStore source{0.0f, 1.0f, 2.0f};
    CComputedDataChannel channel{128};
    CCompChannelSettings definition;
    // The block's sample count as handed to the pass. It equals the length of source by default;
    // tests change it to make the source too short or to resize the channel's old samples.
    int32_t largest = 3;

    RecomputeFixture()
    {
        settings.SetSpeed(500.0);
        table[0] = &source;
        definition.m_functionType = 0;
        definition.m_sourceChannels[0] = 0;
    }
    // Does not clear the change bits left by an earlier run. A test that asks what one pass marked
    // must call changed.fill(0) first.
    int32_t Run(bool force = false)
    {
        return RunJob(channel, definition, largest, force);
    }
    // One bit per channel in 64-bit words: channel 128 is word 128 / 64 = 2, bit 128 % 64 = 0.
    bool Changed(int channelNumber) const { return ((changed[channelNumber / 64] >> (channelNumber % 64)) & 1u) != 0; }
    // Gives the channel a calibration of value x slope + offset. With slope 2 and offset 1 the
    // source 0, 1, 2 becomes 1, 3, 5.
    void Scale(double slope, double offset)
    {
        CChannelUnitsSettings units;
        units.SetSlope(slope);
        units.SetOffset(offset);
        channel.InitCalibration(units, 128);
    }
};

// Multiplies source 1 by three, counting its calls.
constexpr int32_t TRIPLER = 9101;
constexpr int32_t PARSE_FAILS = 9102;
// Global because the registered lambda captures nothing. The guard's constructor sets it to zero,
// so the counts in each test start afresh.
int g_tripler_calls = 0;

// Registration is static and outlives a test, so the guard must live as long as anything that runs
// these two function numbers. Its destructor overwrites both entries with empty routines.
struct TriplerGuard
{
    TriplerGuard()
    {
        g_tripler_calls = 0;
        CComputedChannelRoutines::Register(TRIPLER, [](CComputedChannelJob& job) {
            ++g_tripler_calls;
            const CSampleStore& in = *job.table[static_cast<size_t>(job.definition.m_sourceChannels[0])];
            // The routine writes into the store at the size it finds and does not resize it, so
            // the pass has to size it first. It also reads the source without a null or length
            // check: the source must be registered and at least as long as the output.
            CSampleStore& out = job.channel.GetSamplesForWriting();
            for (size_t i = 0; i < out.size(); ++i)
                out[i] = 3.0f * in[i];
            return int32_t{0};
        });
        CComputedChannelRoutines::Register(PARSE_FAILS, [](CComputedChannelJob&) { return int32_t{38}; });
    }
    ~TriplerGuard()
    {
        CComputedChannelRoutines::Register(TRIPLER, {});
        CComputedChannelRoutines::Register(PARSE_FAILS, {});
    }
};
} // namespace

TEST(BlockRecomputeTest, RawCopyAppliesSlopeAndOffsetAndPublishes)
{
    RecomputeFixture f;
    f.Scale(2.0, 1.0);
    EXPECT_EQ(f.Run(), 0);
    EXPECT_EQ(Samples(f.channel), (std::vector<float>{1.0f, 3.0f, 5.0f}));
    // The table entry is the address of the channel's own store, not a copy, so dependants read
    // the samples in place.
    EXPECT_EQ(f.table[128], &f.channel.GetSamples());
    EXPECT_TRUE(f.Changed(128));
    ASSERT_TRUE(f.channel.GetComputedDefinition().has_value());
    EXPECT_EQ(f.channel.GetComputedDefinition()->m_samplingRate, 500.0) << "the copy takes the block's rate";

    // Nothing changed: the samples stay, not scaled a second time, and the bit is not set by this pass.
    f.changed.fill(0);
    // A second scaling would turn 1, 3, 5 into 3, 7, 11.
    EXPECT_EQ(f.Run(), 0);
    EXPECT_EQ(Samples(f.channel), (std::vector<float>{1.0f, 3.0f, 5.0f}));
    EXPECT_FALSE(f.Changed(128));
    EXPECT_EQ(f.table[128], &f.channel.GetSamples());
}

TEST(BlockRecomputeTest, ChangeTestIgnoresTheSampleRateButNotForce)
{
    TriplerGuard guard;
    RecomputeFixture f;
    f.definition.m_functionType = TRIPLER;
    f.Run();
    ASSERT_EQ(g_tripler_calls, 1);
    f.definition.m_samplingRate = 12345.0;
    f.Run();
    EXPECT_EQ(g_tripler_calls, 1) << "a new sample rate alone recomputes nothing";
    f.Run(true);
    EXPECT_EQ(g_tripler_calls, 2);
    f.definition.SetParameter(2, 7.0);
    f.Run();
    EXPECT_EQ(g_tripler_calls, 3);
    // Earlier runs left bits set. Clearing them makes the source's bit the sole reason for the
    // next call, since the definition is the same as in the run before.
    f.changed.fill(0);
    f.changed[0] = 1; // source 0 marked changed
    f.Run();
    EXPECT_EQ(g_tripler_calls, 4);
    EXPECT_EQ(Samples(f.channel), (std::vector<float>{0.0f, 3.0f, 6.0f}));
}

TEST(BlockRecomputeTest, OutcomesByFunctionTypeAndSource)
{
    TriplerGuard guard;
    struct Case
    {
        const char* what;
        int32_t type, sub;
        bool sourcePresent;
        int32_t largest;
        int32_t code;
        std::vector<float> samples;
        bool changed;
    };
    // Each case starts with the samples 4, 4 and the calibration x 2 + 1. Where the old samples
    // are kept, the pass first fits them to the block's count: for 5 samples, 4, 4, 0, 0, 0
    // becomes 9, 9, 1, 1, 1, and for 1 sample just 9 remains. Where the channel ends up empty, the
    // bit is still set because two samples disappeared.
    const std::vector<Case> cases = {
        {"unlisted 26", 26, 0, true, 3, 0, {}, true},
        {"unlisted 50", 50, 0, true, 3, 0, {}, true},
        {"unlisted 104", 104, 0, true, 3, 0, {}, true},
        {"temperature sub-type 3 is unlisted", 21, 3, true, 3, 0, {}, true},
        // Every listed type now has its routine; gaze speed without gaze samples keeps
        // the store as the pass sized it (old samples scaled again, new ones 0 x 2 + 1).
        {"eye tracking 0 without gaze samples", 23, 0, true, 3, 0, {9.0f, 9.0f, 1.0f}, true},
        {"routine fails with 38", PARSE_FAILS, 0, true, 3, 38, {}, true},
        {"missing source, samples before", 0, 0, false, 3, 0, {}, true},
        {"source shorter than the block", 0, 0, true, 5, 0, {1.0f, 3.0f, 5.0f}, true},
        {"eye tracking 3: block's count, samples kept and scaled", 23, 3, true, 5, 0, {9.0f, 9.0f, 1.0f, 1.0f, 1.0f}, true},
        {"score sub-type 1 keeps samples", 24, 1, true, 2, 0, {9.0f, 9.0f}, true},
        {"eye tracking needs no source", 23, 5, false, 1, 0, {9.0f}, true},
    };
    for (const Case& c : cases)
    {
        RecomputeFixture f;
        f.Scale(2.0, 1.0);
        f.channel.GetSamplesForWriting() = CSampleStore{4.0f, 4.0f};
        f.definition.m_functionType = c.type;
        f.definition.m_functionOption = c.sub;
        f.largest = c.largest;
        if (!c.sourcePresent)
            f.table[0] = nullptr;
        // With an entry present beforehand, the null check at the end of the loop shows that the
        // pass removes it when the channel ends up empty.
        f.table[128] = &f.channel.GetSamplesForWriting(); // registered before the walk
        EXPECT_EQ(f.Run(), c.code) << c.what;
        EXPECT_EQ(Samples(f.channel), c.samples) << c.what;
        EXPECT_EQ(f.Changed(128), c.changed) << c.what;
        EXPECT_EQ(f.table[128] != nullptr, !c.samples.empty()) << c.what;
    }
}

TEST(BlockRecomputeTest, EmptySourceEmptiesTheChannel)
{
    RecomputeFixture f;
    f.source.clear();
    EXPECT_EQ(f.Run(), 0);
    EXPECT_EQ(f.table[128], nullptr);
    EXPECT_FALSE(f.Changed(128)) << "nothing was there, nothing changed";

    RecomputeFixture g;
    g.source.clear();
    g.channel.GetSamplesForWriting() = CSampleStore{1.0f};
    EXPECT_EQ(g.Run(), 0);
    EXPECT_TRUE(g.channel.GetSamples().empty());
    EXPECT_EQ(g.table[128], nullptr);
    EXPECT_TRUE(g.Changed(128)) << "samples that went away are a change for the dependants";
}

TEST(BlockRecomputeTest, BlockWalkPropagatesToDependentChannels)
{
    TriplerGuard guard;
    CBlock block(0);
    CAcquisitionSettings s;
    s.m_ain_settings.assign(1, CChannelUnitsSettings());
    s.m_analog_used = 1;
    s.SetSpeed(100.0);
    s.m_comp_channels.assign(2, CCompChannelSettings());
    // Runs parallel to m_comp_channels: index 0 is channel 128 and index 1 is channel 129. The
    // offset of 1 therefore belongs to 128 alone.
    s.m_comp_settings.assign(2, CChannelUnitsSettings());
    s.m_comp_settings[0].SetOffset(1.0);
    s.m_comp_channels[0].m_functionType = 0; // 128 = channel 0 + 1
    s.m_comp_channels[0].m_sourceChannels[0] = 0;
    s.m_comp_channels[1].m_functionType = TRIPLER; // 129 = 3 x channel 128
    s.m_comp_channels[1].m_sourceChannels[0] = 128;
    block.GetAcquisitionSettings() = s;
    block.CreateChannels();
    for (double v : {1.0, 2.0, 4.0})
        block.FindDataChannel(0)->AppendScaledValue(v);

    // One walk is enough because 128 is finished before 129 reads it: 1 + 1 = 2, then 3 x 2 = 6.
    EXPECT_EQ(block.CalculateComputedChannels(s), 0);
    EXPECT_EQ(Samples(*block.FindDataChannel(128)), (std::vector<float>{2.0f, 3.0f, 5.0f}));
    EXPECT_EQ(Samples(*block.FindDataChannel(129)), (std::vector<float>{6.0f, 9.0f, 15.0f}));
    EXPECT_EQ(block.GetRegisteredStore(129), &block.FindDataChannel(129)->GetSamples());
    EXPECT_EQ(g_tripler_calls, 1);

    block.CalculateComputedChannels(s);
    EXPECT_EQ(g_tripler_calls, 1) << "nothing changed";

    // Only the first channel's definition changes (a raw copy whose parameter is unused):
    // the second is recomputed as its dependant.
    s.m_comp_channels[0].SetParameter(1, 1.0);
    block.CalculateComputedChannels(s);
    EXPECT_EQ(g_tripler_calls, 2);

    // The first channel loses its source: it is emptied, and its dependant does not keep
    // results of the samples that went away.
    s.m_comp_channels[0].m_sourceChannels[0] = 3;
    block.CalculateComputedChannels(s);
    EXPECT_TRUE(block.FindDataChannel(128)->GetSamples().empty());
    EXPECT_EQ(block.GetRegisteredStore(128), nullptr);
    EXPECT_TRUE(block.FindDataChannel(129)->GetSamples().empty());
    EXPECT_EQ(block.GetRegisteredStore(129), nullptr);
}

TEST(BlockRecomputeTest, PeriodicThresholdsFollowTheDisplayedRangeOfSource2)
{
    CChannelUnitsSettings units;
    // The range is 2 wide. A level of 50 % lies at 0, and the thresholds stand 10 % of the range,
    // 0.2, apart around it: 0.1 and -0.1.
    units.SetTop(1.0);
    units.SetBottom(-1.0);
    CSampleStore samples{1.0f};
    std::array<CSampleStore*, 256> table{};
    table[2] = &samples;

    CCompChannelSettings d;
    d.m_functionType = recompute::FUNCTION_PERIODIC;
    // Index 1 is source 2. The definition holds just the address, so units must outlive it.
    d.m_sourceUnits[1] = &units;
    d.m_sourceChannels[0] = 1; // absent
    d.m_sourceChannels[1] = 2;
    // 9 lies outside the displayed range, so a threshold that was left alone is easy to tell from
    // a computed one.
    d.SetParameter(1, 9.0);
    d.SetParameter(2, 9.0);
    d.SetParameter(3, 50.0);
    d.SetParameter(4, 10.0);
    recompute::UpdateThresholds(d, table);
    EXPECT_DOUBLE_EQ(d.GetParameter(1), 0.1);
    EXPECT_DOUBLE_EQ(d.GetParameter(2), -0.1);
    EXPECT_EQ(d.m_sourceChannels[0], 2) << "runs on source 2 for both";

    d.SetParameter(1, 9.0);
    d.SetParameter(3, -1.0);
    recompute::UpdateThresholds(d, table);
    EXPECT_EQ(d.GetParameter(1), 9.0) << "level -1: thresholds left as they are";

    d.m_functionType = 2;
    // The level is valid again, which leaves the function type as the one reason for the threshold
    // to stay at 9.
    d.SetParameter(3, 50.0);
    recompute::UpdateThresholds(d, table);
    EXPECT_EQ(d.GetParameter(1), 9.0) << "only periodic analysis";
}

// Function type 1 runs the periodic analysis over the block at the block's rate:
// values from source 1, cycles from source 2 (or from source 1 when there is none).
TEST(BlockRecomputeTest, PeriodicFunctionMeasuresTheCyclesOfTheBlock)
{
    // Source 1: a pulse of 1 every 50 samples from 10 (a 0.1 s period at 500 Hz);
    // source 2: pulses at 10, 110 and 210 only.
    RecomputeFixture f;
    CSampleStore values(300, 0.0f);
    CSampleStore detection(300, 0.0f);
    for (int t = 10; t < 300; t += 50)
        values[static_cast<size_t>(t)] = 1.0f;
    for (int t : {10, 110, 210})
        detection[static_cast<size_t>(t)] = 1.0f;
    f.table[0] = &values;
    f.table[1] = &detection;
    f.largest = 300;
    f.definition.m_functionType = recompute::FUNCTION_PERIODIC;
    f.definition.m_functionOption = 0; // rate per minute
    // Both thresholds lie halfway between the baseline of 0 and the pulse height of 1, so each
    // pulse crosses them.
    f.definition.SetParameter(1, 0.5);
    f.definition.SetParameter(2, 0.5);
    f.definition.m_sourceChannels[1] = -1;
    EXPECT_EQ(f.Run(true), 0);
    // The rate fills all 300 samples, including those before the first pulse and after the last.
    EXPECT_EQ(Samples(f.channel), std::vector<float>(300, 600.0f)) << "60 / 0.1 s";

    // The values still pulse every 50 samples, so a result of 300 shows that the cycles now come
    // from source 2: 100 samples at 500 Hz are 0.2 s.
    f.definition.m_sourceChannels[1] = 1;
    EXPECT_EQ(f.Run(true), 0);
    EXPECT_EQ(Samples(f.channel), std::vector<float>(300, 300.0f)) << "60 / 0.2 s";

    // Without a rate the analysis refuses, and the pass empties the channel.
    f.settings.SetSpeed(0.0);
    EXPECT_EQ(f.Run(true), vgf::ERR_SAMPLING_RATE_TOO_LOW);
    EXPECT_TRUE(f.channel.GetSamples().empty());
}

}  // namespace BlockRecomputeTestFile
