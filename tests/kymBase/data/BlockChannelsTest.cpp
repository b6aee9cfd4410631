/*
 * Checks how a block builds its channels from acquisition settings, looks them up by number,
 * recomputes derived channels, rescales stored samples, edits marks and survives being moved. Most
 * tests fill a settings object, assign it to a block and then call CreateChannels, because
 * channels exist only after that step. Recalculation tests plug small routines into the static
 * registry through a guard and count how often one of them runs. The settings tables are addressed
 * by a zero-based index per kind, while lookups use channel numbers: here outputs start at 65,
 * digital inputs at 96 and computed channels at 128.
 */
#include "data/Block.h"

#include "computed/ComputedChannelRoutines.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <vector>

namespace BlockChannelsTestFile
{

namespace
{
// Settings with the given channels in use; every entry has unit scaling.
CAcquisitionSettings Settings(std::initializer_list<int> analog, std::initializer_list<int> outputs,
                              std::initializer_list<int> digital, int computed = 0)
{
    CAcquisitionSettings s;
    // The table sizes matter as much as the masks: a mask bit at or beyond the size of its table
    // yields no channel, which the first test relies on with analog bit 20.
    s.m_ain_settings.assign(8, CChannelUnitsSettings());
    s.m_dac_settings.assign(4, CChannelUnitsSettings());
    s.m_din_settings.assign(4, CChannelUnitsSettings());
    s.m_analog_used = 0;
    s.m_dac_used = 0;
    s.m_din_used = 0;
    // Bit i stands for entry i, so {0, 1, 3} gives 1 + 2 + 8 = 11. The analog mask is 64 bits
    // wide, hence the widened 1 before the shift; the other two masks use 32-bit shifts.
    for (int i : analog)
        s.m_analog_used |= uint64_t{1} << i;
    for (int i : outputs)
        s.m_dac_used |= 1u << i;
    for (int i : digital)
        s.m_din_used |= 1u << i;
    // Computed channels have no mask: the number of definitions decides how many there are, and
    // the units table gets the same length so that index i fits both.
    s.m_comp_channels.assign(static_cast<size_t>(computed), CCompChannelSettings());
    s.m_comp_settings.assign(static_cast<size_t>(computed), CChannelUnitsSettings());
    s.SetSpeed(100.0);
    return s;
}

// Channel numbers in the order of the block's list, so comparisons check order as well as content.
// Computed channels are not expected in this list after CreateChannels; tests read them through
// GetComputedChannels.
std::vector<int> Numbers(const CBlock& block)
{
    std::vector<int> n;
    for (const CDataChannel* c : block.GetChannels())
        n.push_back(c->GetChannelIndex());
    return n;
}

// Copies the samples into a vector so that a whole channel can be compared exactly with expected
// floats.
std::vector<float> Samples(const CDataChannel& channel) { return {channel.GetSamples().begin(), channel.GetSamples().end()}; }

// Replaces the channel's content. The values are given in scaled units, so a later change of slope
// or offset has to convert them.
void Fill(CDataChannel& channel, std::initializer_list<double> values)
{
    channel.ClearData();
    for (double v : values)
        channel.AppendScaledValue(v);
}

// A test routine: output = 2 x source 0 + parameter 1, counting its calls.
constexpr int32_t DOUBLER = 9001;
constexpr int32_t FAILS_WITH_5 = 9002;
constexpr int32_t NOT_AVAILABLE = 9003;
// Shared by all tests in this file, so exact counts hold only after a RoutineGuard has reset it.
int g_doubler_calls = 0;

// Holds the three test routines in the static registry for the length of one test. The destructor
// puts an empty routine under the same numbers, so none of these lambdas stays registered for the
// tests that follow.
struct RoutineGuard
{
    RoutineGuard()
    {
        CComputedChannelRoutines::Register(DOUBLER, [](CComputedChannelJob& job) {
            ++g_doubler_calls;
            const int32_t source = job.definition.m_sourceChannels[0];
            // The table is indexed by channel number. A negative source means none is chosen and
            // must not be used as an index; a null entry means there is no data under that number.
            // Both end in the invalid-channel code.
            const CSampleStore* in = source >= 0 ? job.table[static_cast<size_t>(source)] : nullptr;
            if (in == nullptr)
                return static_cast<int32_t>(vgf::ERR_INVALID_CHANNEL);
            // A repeated run must replace the earlier result; without clearing, three samples
            // would become six on the second call.
            job.channel.ClearData();
            for (float v : *in)
                job.channel.AppendScaledValue(2.0 * v + job.definition.GetParameter(1));
            // Delays are indexed by channel number too and add up along a chain: a source delay of
            // 0 gives 3 for channel 128.
            job.delays[static_cast<size_t>(job.channel.GetChannelIndex())] = job.delays[static_cast<size_t>(source)] + 3;
            return static_cast<int32_t>(vgf::RESULT_OK);
        });
        CComputedChannelRoutines::Register(FAILS_WITH_5, [](CComputedChannelJob&) { return int32_t{5}; });
        CComputedChannelRoutines::Register(NOT_AVAILABLE,
                                           [](CComputedChannelJob&) { return COMPUTED_FUNCTION_NOT_AVAILABLE; });
        g_doubler_calls = 0;
    }
    ~RoutineGuard()
    {
        CComputedChannelRoutines::Register(DOUBLER, {});
        CComputedChannelRoutines::Register(FAILS_WITH_5, {});
        CComputedChannelRoutines::Register(NOT_AVAILABLE, {});
    }
};
} // namespace

// Covers the mapping from masks to numbers: output bit 0 becomes 65, digital bit 2 becomes 98, and
// two computed definitions become 128 and 129.
TEST(BlockChannelsTest, CreateChannelsFollowsMasksAndOrder)
{
    CBlock block(0);
    block.GetAcquisitionSettings() = Settings({0, 1, 3}, {0}, {2}, 2);
    block.GetAcquisitionSettings().m_ain_settings[3].SetSlope(2.5);
    block.GetAcquisitionSettings().m_ain_settings[3].SetOffset(-1.0);
    EXPECT_EQ(block.CreateChannels(), 0);
    EXPECT_EQ(Numbers(block), (std::vector<int>{0, 1, 3, 65, 98}));
    ASSERT_EQ(block.GetComputedChannels().size(), 2u);
    EXPECT_EQ(block.GetComputedChannels()[0].GetChannelIndex(), 128);
    EXPECT_EQ(block.GetComputedChannels()[1].GetChannelIndex(), 129);
    // Three analog inputs, one output and one digital input make 5; the two computed channels are
    // not counted for the device.
    EXPECT_EQ(block.GetDeviceChannelCounts(), (std::vector<int32_t>{5}));
    EXPECT_TRUE(block.IsChannelListCurrent());
    EXPECT_EQ(block.FindDataChannel(3)->GetSlope(), 2.5);
    EXPECT_EQ(block.FindDataChannel(3)->GetOffset(), -1.0);

    // A channel in use without units settings is not created.
    block.GetAcquisitionSettings().m_analog_used |= uint64_t{1} << 20;
    block.CreateChannels();
    EXPECT_EQ(Numbers(block), (std::vector<int>{0, 1, 3, 65, 98}));

    // Pushing another channel moves the array: the list is stale until rebuilt.
    block.GetAnalogChannels().push_back(CDataChannel(7));
    // Appending moves the elements only when the capacity has run out, so this asks for tight
    // storage as another occasion for them to move.
    block.GetAnalogChannels().shrink_to_fit();
    EXPECT_FALSE(block.IsChannelListCurrent());
    block.RebuildChannelList();
    EXPECT_TRUE(block.IsChannelListCurrent());
}

// Every channel looked up at once: analog inputs 0, 1, 3, output 65, digital input
// 98 and computed channels 128 and 129; numbers the block lacks or that no channel
// can have give none, and a number asked for twice is found twice.
TEST(BlockChannelsTest, ChannelsLookedUpTogetherAreTheChannelsOfThoseNumbers)
{
    CBlock block(0);
    block.GetAcquisitionSettings() = Settings({0, 1, 3}, {0}, {2}, 2);
    ASSERT_EQ(block.CreateChannels(), 0);
    // Taken after CreateChannels, since creating channels can move the array. Positions differ
    // from numbers here: analog[2] is channel 3.
    const CDataChannel* analog = block.GetAnalogChannels().data();
    const std::vector<CComputedDataChannel>& computed = block.GetComputedChannels();
    const std::vector<int32_t> numbers = {3, 0, 129, 98, 2, -1, 300, 65, 3, 128};
    const std::vector<const CDataChannel*> expected = {&analog[2], &analog[0], &computed[1],
                                                       &block.GetDigitalChannels()[0], nullptr, nullptr, nullptr,
                                                       &block.GetOutputChannels()[0], &analog[2], &computed[0]};
    // Prefilled with channel 1, which is not among the requested numbers, so an entry the lookup
    // failed to write, including one that should become null, would show up in the comparison.
    std::vector<const CDataChannel*> found(numbers.size(), &analog[1]);
    block.FindDataChannels(numbers, found);
    EXPECT_EQ(found, expected);
}

TEST(BlockChannelsTest, CreateChannelsSplitsDevicesAtTheirBoundaries)
{
    CBlock block(0);
    CAcquisitionSettings s = Settings({0, 1, 2, 3, 4, 5, 6, 7}, {0, 1}, {0});
    // A set bit marks the index just past a device's last input: 4 closes inputs 0 to 3 and 8
    // closes inputs 4 to 7.
    s.m_analog_device_ends.set(4);
    s.m_analog_device_ends.set(8);
    s.m_dac_device_ends = (uint64_t{1} << 1) | (uint64_t{1} << 2);  // one output each
    s.m_device_flags = 1u << 1;                                       // the digital input is the first device's
    block.GetAcquisitionSettings() = s;
    block.CreateChannels();
    // First device: 4 analog + 1 output + 1 digital = 6. Second device: 4 analog + 1 output = 5.
    // The list below is still ordered by kind, not by device.
    EXPECT_EQ(block.GetDeviceChannelCounts(), (std::vector<int32_t>{6, 5}));
    EXPECT_EQ(Numbers(block), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 65, 66, 96}));
    EXPECT_TRUE(block.IsChannelListCurrent());
}

TEST(BlockChannelsTest, RecalculationComputesOnlyWhatChanged)
{
    RoutineGuard routines;
    CBlock block(1);
    CAcquisitionSettings s = Settings({0}, {}, {}, 1);
    s.m_comp_channels[0].m_functionType = DOUBLER;
    s.m_comp_channels[0].m_sourceChannels[0] = 0;
    s.m_comp_channels[0].SetParameter(1, 0.5);
    block.GetAcquisitionSettings() = s;
    block.CreateChannels();
    Fill(*block.FindDataChannel(0), {1.0, 2.0, -3.0});

    std::vector<wxString> texts;
    // The doubler yields 2 x 1 + 0.5 = 2.5, 2 x 2 + 0.5 = 4.5 and 2 x -3 + 0.5 = -5.5. The
    // progress texts count from one, so block index 1 reads as Block 2.
    EXPECT_EQ(block.CalculateComputedChannels(s, [&](const wxString& t) { texts.push_back(t); }), 0);
    EXPECT_EQ(Samples(*block.FindDataChannel(128)), (std::vector<float>{2.5f, 4.5f, -5.5f}));
    EXPECT_EQ(g_doubler_calls, 1);
    EXPECT_EQ(block.GetChannelDelay(128), 3);
    EXPECT_EQ(block.GetRegisteredStore(0), &block.FindDataChannel(0)->GetSamples());
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "Calculating data for Block 2: Computed Channel 1");
    EXPECT_EQ(texts[1], "Done Calculating data for Block 2");

    // Nothing changed: the routine is not run again.
    block.CalculateComputedChannels(s);
    EXPECT_EQ(g_doubler_calls, 1);

    // The source is recalibrated (slope 10): the computed channel follows.
    CChannelUnitsSettings tenfold;
    tenfold.SetSlope(10.0);
    // Calibration rescales the stored source to 10, 20, -30, so the next run gives 2 x 10 + 0.5 =
    // 20.5 for the first sample.
    EXPECT_EQ(block.SetCalibration(tenfold, CHANNEL_KIND_ANALOG, 0, false), 0);
    block.CalculateComputedChannels(s);
    EXPECT_EQ(g_doubler_calls, 2);
    EXPECT_EQ(Samples(*block.FindDataChannel(128)), (std::vector<float>{20.5f, 40.5f, -59.5f}));

    // A changed definition recomputes too.
    s.m_comp_channels[0].SetParameter(1, 0.0);
    // Only the local settings were edited, not the block's own copy, so the new parameter reaches
    // the routine through this argument.
    block.CalculateComputedChannels(s);
    EXPECT_EQ(g_doubler_calls, 3);
    EXPECT_EQ(Samples(*block.FindDataChannel(128)), (std::vector<float>{20.0f, 40.0f, -60.0f}));

    // After a rebuild the computed channels are gone and come back complete.
    block.RebuildChannelList();
    // A rebuild drops the computed channels and the registered source stores; the next calculation
    // has to restore both, which costs one more routine call.
    EXPECT_TRUE(block.GetComputedChannels().empty());
    EXPECT_EQ(block.GetRegisteredStore(0), nullptr);
    block.CalculateComputedChannels(s);
    EXPECT_EQ(g_doubler_calls, 4);
    EXPECT_EQ(Samples(*block.FindDataChannel(128)), (std::vector<float>{20.0f, 40.0f, -60.0f}));
}

// The eye-tracker settings change (the set-up dialog, a document read): every
// block computes its channels again, each once; new gaze records in one block
// recompute that block only.
TEST(BlockChannelsTest, EyeTrackerChangesRecomputeEachBlockOnce)
{
    RoutineGuard routines;
    // The display settings are shared by all blocks and outlive the test, so they are copied here
    // and written back at the end.
    const CGazeDisplaySettings saved = CGazePointData::DisplaySettings();
    CAcquisitionSettings s = Settings({0}, {}, {}, 1);
    s.m_comp_channels[0].m_functionType = DOUBLER;
    s.m_comp_channels[0].m_sourceChannels[0] = 0;
    CBlock first(0), second(1);
    for (CBlock* block : {&first, &second})
    {
        block->GetAcquisitionSettings() = s;
        block->CreateChannels();
        Fill(*block->FindDataChannel(0), {1.0, 2.0});
        block->CalculateComputedChannels(s);
    }
    EXPECT_EQ(g_doubler_calls, 2);
    // Raising the generation makes both blocks out of date: 2 calls become 4 in the first round.
    // The second round must stay at 4, as each block has by then caught up.
    ++CGazePointData::DisplaySettings().generation;
    for (int round = 0; round < 2; ++round)
    {
        first.CalculateComputedChannels(s);
        second.CalculateComputedChannels(s);
        EXPECT_EQ(g_doubler_calls, 4) << round;
    }
    // Gaze records belong to one block, so of the two calculations that follow only the first
    // block's runs the routine: 4 + 1 = 5.
    first.GetGazeData().ParseRecords("", nullptr);
    first.CalculateComputedChannels(s);
    second.CalculateComputedChannels(s);
    EXPECT_EQ(g_doubler_calls, 5);
    CGazePointData::DisplaySettings() = saved;
}

TEST(BlockChannelsTest, RecalculationReportsANewCodeOnce)
{
    RoutineGuard routines;
    struct Case
    {
        int32_t type;
        int32_t code;
    };
    // A routine's own code, and the code of a function that is not available (every
    // listed function type has its routine built in, so a routine answers it here).
    for (const Case c : {Case{FAILS_WITH_5, 5}, Case{NOT_AVAILABLE, COMPUTED_FUNCTION_NOT_AVAILABLE}})
    {
        CBlock block(0);
        CAcquisitionSettings s = Settings({0}, {}, {}, 1);
        s.m_comp_channels[0].m_functionType = c.type;
        s.m_comp_channels[0].m_sourceChannels[0] = 0;
        block.GetAcquisitionSettings() = s;
        block.CreateChannels();
        Fill(*block.FindDataChannel(0), {1.0});
        block.FindDataChannel(128)->AppendScaledValue(7.0);
        EXPECT_EQ(block.CalculateComputedChannels(s), c.code) << c.type;
        // The last code stays readable even though a repeat of it is returned as 0 by the next
        // call.
        EXPECT_EQ(block.GetLastCalcResult(), c.code);
        EXPECT_EQ(block.CalculateComputedChannels(s), 0) << "the same code is not reported twice in a row";
        block.RebuildChannelList();
        EXPECT_EQ(block.CalculateComputedChannels(s), c.code) << "a rebuild reports it again";
    }
    EXPECT_FALSE(CComputedChannelRoutines::IsAvailable(25));
}

TEST(BlockChannelsTest, BaselineMovesOffsetRangeAndSamples)
{
    CBlock block(0);
    CAcquisitionSettings s = Settings({0, 1}, {}, {}, 3);
    s.m_ain_settings[1].SetTop(5.0);
    s.m_ain_settings[1].SetBottom(-5.0);
    block.GetAcquisitionSettings() = s;
    block.CreateChannels();
    // 3 s at 100 Hz; 1 s to 2 s averages 0.4.
    CDataChannel& channel = *block.FindDataChannel(1);
    channel.ClearData();
    // Samples 100 to 199 alternate 0.5 (even) and 0.3 (odd), 50 of each, so the window averages
    // 0.4. The 2.0 elsewhere would shift the mean if the window took in a sample too many.
    for (int i = 0; i < 300; ++i)
        channel.AppendScaledValue(i >= 100 && i < 200 ? (i % 2 ? 0.3 : 0.5) : 2.0);
    EXPECT_EQ(block.SetBaseline(1, 1.0, 2.0, 0.0, CHANNEL_KIND_ANALOG), 0);
    // The mean of the stored (float) samples, 0.3f and 0.5f alternating.
    const double mean = (double{0.3f} + double{0.5f}) / 2.0;
    const CChannelUnitsSettings& units = block.GetAcquisitionSettings().m_ain_settings[1];
    // The shift is target minus mean, 0 - 0.4, and it is applied to offset, top, bottom and every
    // stored sample alike: 2.0 becomes 1.6 and the top goes from 5.0 to 4.6.
    EXPECT_DOUBLE_EQ(units.GetOffset(), -mean);
    EXPECT_DOUBLE_EQ(units.GetTop(), 5.0 - mean);
    EXPECT_DOUBLE_EQ(units.GetBottom(), -5.0 - mean);
    EXPECT_NEAR(channel.GetSample(0), 1.6f, 1e-6);
    EXPECT_NEAR(channel.GetSample(100), 0.1f, 1e-6);
    EXPECT_NEAR(channel.GetSample(101), -0.1f, 1e-6);
    EXPECT_EQ(block.FindDataChannel(0)->GetOffset(), 0.0) << "other channels keep their scaling";

    // Computed channel index 2 is channel 130.
    block.GetComputedChannels()[2].AppendScaledValue(1.0);
    block.GetComputedChannels()[2].AppendScaledValue(3.0);
    // At one sample per second, the window from 0 to 2 s covers exactly the two samples 1 and 3.
    // Their mean is 2, so a target of 10 shifts them by +8 to 9 and 11.
    block.GetAcquisitionSettings().SetSpeed(1.0);
    EXPECT_EQ(block.SetBaseline(2, 0.0, 2.0, 10.0, CHANNEL_KIND_COMPUTED), 0);
    EXPECT_EQ(Samples(block.GetComputedChannels()[2]), (std::vector<float>{9.0f, 11.0f}));
    EXPECT_EQ(block.GetAcquisitionSettings().m_comp_settings[2].GetOffset(), 8.0);

    // Empty window, missing channel, kinds outside the table: nothing changes.
    EXPECT_EQ(block.SetBaseline(2, 1.0, 1.0, 0.0, CHANNEL_KIND_COMPUTED), 0);
    // Index 5 has an entry in the units table but no channel, as only inputs 0 and 1 are in use;
    // kind 7 in the next call matches no table. Both return 0 rather than an error.
    EXPECT_EQ(block.SetBaseline(5, 0.0, 1.0, 0.0, CHANNEL_KIND_ANALOG), 0);
    EXPECT_EQ(block.SetBaseline(0, 0.0, 1.0, 0.0, 7), 0);
    EXPECT_EQ(Samples(block.GetComputedChannels()[2]), (std::vector<float>{9.0f, 11.0f}));
}

TEST(BlockChannelsTest, CalibrationAndInversionRescaleStoredSamples)
{
    CBlock block(0);
    // Output index 1 is channel 66. SetCalibration below takes the index, InvertChannel takes the
    // channel number.
    block.GetAcquisitionSettings() = Settings({0}, {1}, {});
    block.CreateChannels();
    Fill(*block.FindDataChannel(66), {1.0, -2.0, 0.25});
    CChannelUnitsSettings cal;
    cal.SetSlope(4.0);
    cal.SetOffset(1.0);
    cal.SetTop(8.0);
    cal.SetBottom(-2.0);
    // Stored samples go from unit scaling to 4 x v + 1: 1 becomes 5, -2 becomes -7 and 0.25
    // becomes 2.
    EXPECT_EQ(block.SetCalibration(cal, CHANNEL_KIND_OUTPUT, 1, false), 0);
    EXPECT_EQ(Samples(*block.FindDataChannel(66)), (std::vector<float>{5.0f, -7.0f, 2.0f}));
    EXPECT_EQ(block.GetAcquisitionSettings().m_dac_settings[1].GetSlope(), 4.0);

    block.InvertChannel(CHANNEL_KIND_OUTPUT, 66, false);
    EXPECT_EQ(Samples(*block.FindDataChannel(66)), (std::vector<float>{-5.0f, 7.0f, -2.0f}));
    const CChannelUnitsSettings& inverted = block.GetAcquisitionSettings().m_dac_settings[1];
    EXPECT_EQ(inverted.GetSlope(), -4.0);
    EXPECT_EQ(inverted.GetOffset(), -1.0);
    // Inversion negates the limits and also swaps them, so the top stays above the bottom: 8 and
    // -2 become 2 and -8.
    EXPECT_EQ(inverted.GetTop(), 2.0);
    EXPECT_EQ(inverted.GetBottom(), -8.0);

    // The output table has 4 entries, so index 4 is the first one outside and gives an error,
    // whereas an unknown kind is ignored with 0.
    EXPECT_EQ(block.SetCalibration(cal, CHANNEL_KIND_OUTPUT, 4, false), vgf::ERR_CHANNEL_INFO_UNAVAILABLE);
    EXPECT_EQ(block.SetCalibration(cal, 9, 0, false), 0);
    block.InvertChannel(CHANNEL_KIND_OUTPUT, 64, true);  // not an output number: nothing
    EXPECT_EQ(Samples(*block.FindDataChannel(66)), (std::vector<float>{-5.0f, 7.0f, -2.0f}));
}

TEST(BlockChannelsTest, MarkTextAndChannelByBlockAndId)
{
    CBlock block(2);
    block.AddMark("first", 10, 1);
    // A copy, so it keeps the original text and channel while the block's mark changes; the block
    // is expected to find its own mark by id.
    const CMark mark = block.GetMarks().front();
    EXPECT_EQ(block.SetMarkText(3, mark.GetMarkId(), "x"), vgf::ERR_INVALID_BLOCK);
    EXPECT_EQ(block.SetMarkText(2, mark.GetMarkId() + 1000, "x"), vgf::ERR_INVALID_MARK);
    EXPECT_EQ(block.GetMarks().front().GetMarkValue(), "first");
    EXPECT_EQ(block.SetMarkText(2, mark.GetMarkId(), "renamed"), 0);
    EXPECT_EQ(block.GetMarks().front().GetMarkValue(), "renamed");
    // The block number does not match, so the call must leave the mark alone. With the right
    // number, channel and position both become -1.
    block.ClearMarkChannel(3, mark);
    EXPECT_EQ(block.GetMarks().front().GetChannel(), 1);
    block.ClearMarkChannel(2, mark);
    EXPECT_EQ(block.GetMarks().front().GetChannel(), -1);
    EXPECT_EQ(block.GetMarks().front().GetPosition(), -1.0);
}

TEST(BlockChannelsTest, MovingBlocksKeepsDataPointersAndBufferFiles)
{
    // Declared before the list, so it is destroyed after the blocks and the buffer files their
    // channels hold open.
    CTempDir dir;
    std::vector<CBlock> list;
    list.emplace_back(0);
    list[0].GetAcquisitionSettings() = Settings({0, 2}, {}, {});
    list[0].CreateChannels();
    CDataChannel& recording = *list[0].FindDataChannel(2);
    ASSERT_EQ(recording.OpenBufferFile(dir.Str()), 0);
    recording.RecordSample(1.0f, 0);
    list[0].AddMark("kept", 0, -1);

    // Growing the list moves the block; its channel keeps its open file.
    for (int i = 1; i < 40; ++i)
        list.emplace_back(i);
    // Fetched again because growing the vector reallocates it, which leaves earlier references to
    // the block itself dangling.
    CBlock& moved = list[0];
    EXPECT_TRUE(moved.IsChannelListCurrent());
    ASSERT_NE(moved.FindDataChannel(2), nullptr);
    EXPECT_TRUE(moved.FindDataChannel(2)->HasBufferFile());
    moved.FindDataChannel(2)->RecordSample(2.0f, 1);
    // Recording ends before the folder is read back, so that the sample written before the move
    // and the one written after it can both be checked in the file.
    EXPECT_EQ(moved.FindDataChannel(2)->FinishRecording(), 0);
    EXPECT_EQ(moved.GetMarks().size(), 1u);

    CDataChannel reread(2);
    int count = 0;
    ASSERT_EQ(reread.ReadChannelFile(dir.Str(), count), 0);
    EXPECT_EQ(Samples(reread), (std::vector<float>{1.0f, 2.0f})) << "both samples reached the file";

    // A copy takes the template only; the original keeps its channels and their file.
    ASSERT_EQ(moved.FindDataChannel(0)->OpenBufferFile(dir.Str()), 0);
    const CBlock copy(moved);
    EXPECT_TRUE(copy.GetChannels().empty());
    EXPECT_TRUE(moved.FindDataChannel(0)->HasBufferFile());
    // Copying a channel must not share its open file: the copy has none and the original keeps
    // recording to its own.
    CDataChannel channelCopy(*moved.FindDataChannel(0));
    EXPECT_FALSE(channelCopy.HasBufferFile());
    EXPECT_TRUE(moved.FindDataChannel(0)->HasBufferFile());
    moved.FindDataChannel(0)->FinishRecording();
}

}  // namespace BlockChannelsTestFile
