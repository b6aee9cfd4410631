// A walk over a block's computed channels that reports its progress and can be
// cancelled: a cancelled walk leaves the block exactly as it was.
#include "data/Block.h"

#include "computed/ComputedChannelRoutines.h"
#include "computed/RecomputeProgress.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

namespace BlockRecomputeCancelTestFile
{

namespace
{
// Test routine: output = 2 x source 1 + parameter 1, its delay 3 more than its source's.
constexpr int32_t TWICE_PLUS = 9101;
// Counts the routine's runs, that is, how many channels a walk really computed. It is set back to
// zero just before the walk under test, so that the first full computation does not count.
int g_calls = 0;

// Keeps the routine registered for as long as the object lives. The destructor puts an empty
// function under the same number, so nothing of this test's routine stays in the registry.
struct TwicePlusRoutine
{
    TwicePlusRoutine()
    {
        CComputedChannelRoutines::Register(TWICE_PLUS, [](CComputedChannelJob& job) {
            ++g_calls;
            const int32_t source = job.definition.m_sourceChannels[0];
            // The table is indexed by channel number, so source 128 leads to the samples of
            // another computed channel. Channel 129 therefore gets the right values only if 128
            // was computed before it.
            const CSampleStore* in = job.table[static_cast<size_t>(source)];
            CSampleStore& out = job.channel.GetSamplesForWriting();
            // The length comes from the output, which the routine does not resize. The source must
            // have at least as many samples.
            for (size_t i = 0; i < out.size(); ++i)
                out[i] = static_cast<float>(2.0 * (*in)[i] + job.definition.GetParameter(1));
            // The delay is assigned from the source's and not added to the channel's own, so
            // repeated walks give the same result: 0 for the analog channel, 3 for 128, 6 for 129.
            job.delays[static_cast<size_t>(job.channel.GetChannelIndex())] = job.delays[static_cast<size_t>(source)] + 3;
            return static_cast<int32_t>(vgf::RESULT_OK);
        });
        g_calls = 0;
    }
    ~TwicePlusRoutine() { CComputedChannelRoutines::Register(TWICE_PLUS, {}); }
};

CCompChannelSettings TwicePlus(int32_t source, double add)
{
    CCompChannelSettings d;
    d.m_functionType = TWICE_PLUS;
    d.m_sourceChannels[0] = source;
    d.SetParameter(1, add);
    return d;
}

// Analog channel 0 and four computed channels: 128 = 2a + 1, 129 = 2 x ch128,
// 130 = 2a + 2, 131 = 2a + 3.
CAcquisitionSettings FourComputed()
{
    CAcquisitionSettings s;
    s.m_ain_settings.assign(1, CChannelUnitsSettings());
    s.m_analog_used = 1;
    s.m_dac_used = 0;
    s.m_din_used = 0;
    // The order matters: the second definition reads channel 128, which is the first one.
    s.m_comp_channels = {TwicePlus(0, 1.0), TwicePlus(128, 0.0), TwicePlus(0, 2.0), TwicePlus(0, 3.0)};
    s.m_comp_settings.assign(4, CChannelUnitsSettings());
    s.SetSpeed(100.0);
    return s;
}

// Everything a walk may change, taken from the block and the settings.
struct CSnapshot
{
    std::vector<std::vector<float>> samples;
    std::vector<std::optional<CCompChannelSettings>> computed;
    std::vector<CCompChannelSettings> definitions;
    std::vector<int> tableOwners; // the channel number whose store each entry names; -1 none, -2 other
    std::vector<int32_t> delays;
    std::vector<bool> changedFlags;
    int32_t lastResult = 0;
};

// Compares addresses only and returns a channel number, so two snapshots can be compared even if
// the stores have moved in between. An entry that points to none of the block's present stores
// gives -2.
int OwnerOf(CBlock& block, const CSampleStore* store)
{
    if (store == nullptr)
        return -1;
    for (CDataChannel* c : block.GetChannels())
        if (&c->GetSamples() == store)
            return c->GetChannelIndex();
    for (CComputedDataChannel& c : block.GetComputedChannels())
        if (&c.GetSamples() == store)
            return c.GetChannelIndex();
    return -2;
}

// Copies the values, so a later walk cannot alter the snapshot. The flags of the computed channels
// come first and those of the acquired channels after them, which puts the analog source last.
CSnapshot Take(CBlock& block, const CAcquisitionSettings& s)
{
    CSnapshot shot;
    for (CComputedDataChannel& c : block.GetComputedChannels())
    {
        shot.samples.emplace_back(c.GetSamples().begin(), c.GetSamples().end());
        shot.computed.push_back(c.GetComputedDefinition());
        shot.changedFlags.push_back(c.IsChanged());
    }
    for (CDataChannel* c : block.GetChannels())
        shot.changedFlags.push_back(c->IsChanged());
    shot.definitions = s.m_comp_channels;
    // Goes over all channel numbers and not just those in use, so an entry left behind for an
    // added channel would show up too.
    for (int32_t n = 0; n < BLOCK_CHANNEL_COUNT; ++n)
    {
        shot.tableOwners.push_back(OwnerOf(block, block.GetRegisteredStore(n)));
        shot.delays.push_back(block.GetChannelDelay(n));
    }
    shot.lastResult = block.GetLastCalcResult();
    return shot;
}

void ExpectSame(const CSnapshot& before, const CSnapshot& after)
{
    EXPECT_EQ(after.samples, before.samples);
    EXPECT_TRUE(after.computed == before.computed) << "kept definitions of the last computation";
    EXPECT_TRUE(after.definitions == before.definitions) << "the settings' definitions";
    EXPECT_EQ(after.tableOwners, before.tableOwners);
    EXPECT_EQ(after.delays, before.delays);
    EXPECT_EQ(after.changedFlags, before.changedFlags);
    EXPECT_EQ(after.lastResult, before.lastResult);
}
} // namespace

TEST(BlockRecomputeCancelTest, CancelledWalkLeavesTheBlockAsItWas)
{
    struct Case
    {
        const char* name;
        int cancelAfter;   // the report after which the caller cancels; 0: before the walk
        bool addChannel;   // a fifth definition makes the walk rebuild the channel list
        int routineCalls;  // channels recomputed before the cancel took effect
    };
    const Case cases[] = {
        {"before the first channel", 0, false, 0},
        {"after the first", 1, false, 1},
        {"after the second of four", 2, false, 2},
        {"after the third", 3, false, 3},
        {"after the second, list rebuilt", 2, true, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Declared before the block, so the routine is registered before the first computation and
        // outlives the block.
        TwicePlusRoutine routine;
        CBlock block(0);
        CAcquisitionSettings s = FourComputed();
        block.GetAcquisitionSettings() = s;
        block.CreateChannels();
        CDataChannel& analog = *block.FindDataChannel(0);
        for (double v : {1.0, 2.0, -3.0})
            analog.AppendScaledValue(v);
        ASSERT_EQ(block.CalculateComputedChannels(s), 0);
        ASSERT_EQ(block.GetComputedChannels().size(), 4u);
        // By hand from a = {1, 2, -3}.
        EXPECT_EQ(std::vector<float>(block.GetComputedChannels()[1].GetSamples().begin(),
                                     block.GetComputedChannels()[1].GetSamples().end()),
                  (std::vector<float>{6.0f, 10.0f, -10.0f}));

        // Recalibrating the source makes every computed channel due.
        CChannelUnitsSettings doubled;
        // The slope of 2 turns the source from {1, 2, -3} into {2, 4, -6}.
        doubled.SetSlope(2.0);
        block.SetCalibration(doubled, CHANNEL_KIND_ANALOG, 0, false);
        if (c.addChannel)
        {
            // Only the local settings get the fifth definition. The snapshot below then holds five
            // definitions but still four computed channels.
            s.m_comp_channels.push_back(TwicePlus(0, 4.0));
            s.m_comp_settings.push_back(CChannelUnitsSettings());
        }
        const CSnapshot before = Take(block, s);
        ASSERT_TRUE(before.changedFlags.back()) << "the recalibrated source is marked changed";

        std::vector<std::pair<int, int>> reports;
        CRecomputeProgress progress;
        bool cancelling = true; // only the first walk is cancelled
        // The cancel comes from inside the report, so it takes effect before the next channel:
        // cancelling at report 2 gives two routine calls.
        progress.SetReport([&](int done, int total) {
            reports.emplace_back(done, total);
            if (cancelling && done == c.cancelAfter)
                progress.Cancel();
        });
        // Reports count from 1, so a cancel before the walk cannot come from the callback.
        if (c.cancelAfter == 0)
            progress.Cancel();
        g_calls = 0;
        std::vector<wxString> texts;
        EXPECT_EQ(block.CalculateComputedChannels(s, [&](const wxString& t) { texts.push_back(t); }, &progress),
                  RECOMPUTE_CANCELLED);
        EXPECT_EQ(g_calls, c.routineCalls);
        const int total = c.addChannel ? 5 : 4;
        std::vector<std::pair<int, int>> expected;
        for (int k = 1; k <= c.cancelAfter; ++k)
            expected.emplace_back(k, total);
        EXPECT_EQ(reports, expected);
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.back(), "Calculation cancelled: Block 1 is unchanged");
        // Channels computed before the cancel must show their old values as well: 128 is still {3,
        // 5, -5}, not {5, 9, -11}.
        ExpectSame(before, Take(block, s));

        // The next walk finds the source still changed and completes, reporting 1..n in order.
        progress.Rearm();
        // Without this the callback would cancel again at the same report, even though the
        // progress object was rearmed.
        cancelling = false;
        reports.clear();
        EXPECT_EQ(block.CalculateComputedChannels(s, {}, &progress), 0);
        expected.clear();
        for (int k = 1; k <= total; ++k)
            expected.emplace_back(k, total);
        EXPECT_EQ(reports, expected);
        EXPECT_EQ(progress.GetDone(), total);
        EXPECT_EQ(progress.GetTotal(), total);
        // By hand from a = {2, 4, -6}.
        const std::vector<std::vector<float>> recomputed = {
            {5.0f, 9.0f, -11.0f}, {10.0f, 18.0f, -22.0f}, {6.0f, 10.0f, -10.0f}, {7.0f, 11.0f, -9.0f}, {8.0f, 12.0f, -8.0f}};
        ASSERT_EQ(block.GetComputedChannels().size(), static_cast<size_t>(total));
        // The fifth expected row counts only in the case with the added channel. The second row is
        // twice the first, which shows that 129 read the new samples of 128.
        for (int k = 0; k < total; ++k)
        {
            const CSampleStore& got = block.GetComputedChannels()[static_cast<size_t>(k)].GetSamples();
            EXPECT_EQ(std::vector<float>(got.begin(), got.end()), recomputed[static_cast<size_t>(k)]) << "channel " << k;
        }
        EXPECT_EQ(block.GetChannelDelay(129), 6) << "chained delays";
    }
}

}  // namespace BlockRecomputeCancelTestFile
