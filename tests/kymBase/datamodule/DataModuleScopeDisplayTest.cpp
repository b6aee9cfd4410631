// The scope display of a multiple-sweep recording: three saved sweeps of 1 s at
// 1000 samples/s whose analog input holds 1000 x sweep + sample index, so every
// displayed value says which sweep and which sample it came from.
#include "datamodule/DataModule.h"

#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayState.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

namespace DataModuleScopeDisplayTestFile
{

namespace
{
// Builds a recording on disk and in a module, lays it out through the scope display and reads the
// display channels back. The display state is reached through a free function and outlives any one
// module, so it is reset around each test to keep sweep counts and ends from leaking into the
// next.
class DataModuleScopeDisplayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetDisplayState();
        m_module = std::make_unique<CDataModule>();
        m_module->GetAcquisitionSettings().m_speed = 1000.0;
    }
    void TearDown() override
    {
        // The module goes first, so that nothing of it is left when the display state is reset.
        m_module.reset();
        ResetDisplayState();
    }

    // Power 1 with equal lengths: sweep 2 holds 2000 to 2999, so a displayed 2150 is sample 150 of
    // sweep 2.
    void AddSweeps(int count) { AddSweepsOf(std::vector<int>(static_cast<size_t>(count), 1000), 1); }
    // Sweep k of lengths[k] samples holds 1000 k^power + i at sample i.
    void AddSweepsOf(const std::vector<int>& lengths, int power)
    {
        for (int k = 0; k < static_cast<int>(lengths.size()); ++k)
        {
            // Each sweep has a folder of its own, because every one of them writes the same
            // channel number, 0.
            const std::filesystem::path folder = std::filesystem::path(m_dir.Str()) / ("blk" + std::to_string(k));
            std::filesystem::create_directories(folder);
            CDataChannel writer(0);
            for (int i = 0; i < lengths[static_cast<size_t>(k)]; ++i)
                writer.AppendScaledValue(static_cast<float>(1000 * std::pow(k, power) + i));
            ASSERT_EQ(writer.WriteChannelFile(folder.string(), false), 0);
            COnlineBlock& block = m_module->GetBlockList().emplace_back();
            // The block's channel is read back from the file just written, so the display works on
            // saved data and not on the writer's memory.
            CDataChannel& loaded = block.GetAnalogChannels().emplace_back(0);
            int counter = 0;
            ASSERT_EQ(loaded.ReadChannelFile(folder.string(), counter), 0);
            // Runs after the analog channel is added, so that the rebuilt list can include it.
            block.RebuildChannelList();
            block.GetAcquisitionSettings().SetSpeed(1000.0);
            block.SetPointCount(lengths[static_cast<size_t>(k)]);
            // Sweep k starts k seconds after 10:00:00, which puts sweeps of 1 s end to end.
            block.GetAcquisitionSettings().SetStartTime(wxDateTime(1, wxDateTime::Mar, 2026, 10, 0, k));
        }
        // The module is brought up to date once, after the last block is in place and before
        // anything is laid out.
        m_module->UpdateBlockList();
        m_module->GetDisplayChannels().emplace_back(0u, DISPLAY_KIND_ANALOG, &m_units);
    }

    // Lays sweep `sweep` and the selected ones from `start` for `time` seconds.
    void Lay(bool average, int sweep, double start, double time, const std::vector<int32_t>& selection)
    {
        double blockStart = 0.0;
        double displayStart = 0.0;
        float speed = 0.0f;
        // The sweep, start and time are passed by reference and may be adjusted. Here they are
        // this helper's own copies, so a test that needs the adjusted values calls the module
        // directly.
        m_module->UpdateScopeDisplayGraph(average, sweep, blockStart, start, displayStart, time, speed, selection);
    }

    std::vector<float> Shown() const
    {
        const auto& buffer = m_module->GetDisplayChannels().front().GetDisplayBuffer();
        return {buffer.begin(), buffer.end()};
    }

    CTempDir m_dir;
    // Display channels hold a pointer to these units, so they are declared before the module and
    // outlive it.
    CChannelUnitsSettings m_units;
    std::unique_ptr<CDataModule> m_module;
};

// Expected values: 1000 x sweep + sample, for the sweeps in drawing order.
std::vector<float> Samples(std::initializer_list<int> sweeps, int first, int count)
{
    std::vector<float> values;
    for (int k : sweeps)
        for (int i = first; i < first + count; ++i)
            values.push_back(static_cast<float>(1000 * k + i));
    return values;
}

TEST_F(DataModuleScopeDisplayTest, TheChosenSweepComesFirstAndTheSelectedOnesFollowFromTheSameTime)
{
    AddSweeps(3);
    struct Case
    {
        const char* name;
        int sweep;
        double startInBlock;
        double displayTime;
        // One flag per sweep, not a list of indexes: {1, 0, 1} selects sweeps 0 and 2.
        std::vector<int32_t> selection;
        int shownSweep;
        double blockStart;
        double startAfter;
        double timeAfter;
        // The chosen sweep leads and is not repeated if it is also selected; the others follow in
        // recording order.
        std::initializer_list<int> drawn;
    };
    // Out-of-range requests are fitted to the recording: index 7 becomes the last sweep, 2. A
    // window from 0.8 s for 0.5 s would end at 1.3 s, so its start moves back to 0.5 s. One of 3 s
    // is cut to 1 s, which forces its start from 0.3 s to 0.
    const Case cases[] = {
        {"middle sweep alone", 1, 0.2, 0.5, {0, 0, 0}, 1, 1.0, 0.2, 0.5, {1}},
        {"middle sweep with the others", 1, 0.2, 0.5, {1, 0, 1}, 1, 1.0, 0.2, 0.5, {1, 0, 2}},
        {"an index beyond the last sweep", 7, 0.0, 0.25, {0, 0, 0}, 2, 2.0, 0.0, 0.25, {2}},
        {"a window past the sweep's end moves back", 0, 0.8, 0.5, {0, 1, 0}, 0, 0.0, 0.5, 0.5, {0, 1}},
        {"a window longer than a sweep shrinks to it", 2, 0.3, 3.0, {0, 0, 0}, 2, 2.0, 0.0, 1.0, {2}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        int sweep = c.sweep;
        // Starts at a value no case expects, so the check fails if the call leaves it unset.
        double blockStart = -1.0;
        double startInBlock = c.startInBlock;
        double displayStart = -1.0;
        double displayTime = c.displayTime;
        float speed = 0.0f;
        EXPECT_DOUBLE_EQ(m_module->UpdateScopeDisplayGraph(false, sweep, blockStart, startInBlock, displayStart,
                                                           displayTime, speed, c.selection),
                         1.0);
        EXPECT_EQ(sweep, c.shownSweep);
        EXPECT_DOUBLE_EQ(blockStart, c.blockStart);
        EXPECT_NEAR(startInBlock, c.startAfter, 1e-9);
        // The display start is on the recording's axis: sweep 1 shown from 0.2 s starts at 1.2 s.
        EXPECT_NEAR(displayStart, c.blockStart + c.startAfter, 1e-9);
        EXPECT_NEAR(displayTime, c.timeAfter, 1e-9);
        EXPECT_FLOAT_EQ(speed, 1000.0f);
        // Rounded and not truncated, since a product such as 0.2 x 1000 may fall just beside the
        // whole number.
        const int first = static_cast<int>(std::lround(c.startAfter * 1000.0));
        const int count = static_cast<int>(std::lround(c.timeAfter * 1000.0));
        EXPECT_EQ(Shown(), Samples(c.drawn, first, count));
        std::vector<int32_t> starts;
        // Sweeps lie one after another in the buffer: three of 500 samples start at 0, 500 and
        // 1000.
        for (size_t s = 0; s < c.drawn.size(); ++s)
            starts.push_back(static_cast<int32_t>(s) * count);
        EXPECT_EQ(m_module->GetScopeSweepStarts(), starts);
        EXPECT_EQ(m_module->GetBlockTitles().size(), c.drawn.size());
    }
}

TEST_F(DataModuleScopeDisplayTest, SelectedSweepsAreAveraged)
{
    AddSweeps(3);
    // From 0.1 s for 0.2 s at 1000 samples/s is samples 100 to 299.
    Lay(true, 1, 0.1, 0.2, {1, 1, 1});
    // Mean of 1000 k + i over k = 0, 1, 2 is 1000 + i.
    std::vector<float> expected;
    for (int i = 100; i < 300; ++i)
        expected.push_back(static_cast<float>(1000 + i));
    EXPECT_EQ(Shown(), expected);
}

// "Average" in the scope window replaces the sweeps of every chart, not only of the first.
TEST_F(DataModuleScopeDisplayTest, EveryDisplayedChannelShowsTheAverageAlone)
{
    AddSweeps(3);
    // A second chart of the same input, so both must show the same result.
    m_module->GetDisplayChannels().emplace_back(0u, DISPLAY_KIND_ANALOG, &m_units);
    Lay(true, 2, 0.0, 0.1, {1, 0, 1});
    // Sweeps 2 and 0: the mean of 1000 k + i is 1000 + i.
    std::vector<float> expected;
    for (int i = 0; i < 100; ++i)
        expected.push_back(static_cast<float>(1000 + i));
    ASSERT_EQ(m_module->GetDisplayChannels().size(), 2u);
    for (const CDisplayChannel& channel : m_module->GetDisplayChannels())
    {
        const CSampleStore& buffer = channel.GetDisplayBuffer();
        EXPECT_EQ(std::vector<float>(buffer.begin(), buffer.end()), expected);
        // In this mode the average sits in the display buffer itself, so the separate average
        // buffer stays empty.
        EXPECT_TRUE(channel.GetAverageBuffer().empty());
    }
    // The shared state must describe the average as a single sweep of 100 points, although two
    // sweeps went into it.
    EXPECT_EQ(DisplayState().m_num_sweeps, 1);
    EXPECT_EQ(DisplayState().GetSweepEnds(), std::vector<int32_t>{100});

    // Overlaid, every channel keeps all three sweeps and their average beside them.
    Lay(false, 2, 0.0, 0.1, {1, 1, 1});
    std::vector<float> mean;
    for (int i = 0; i < 100; ++i)
        mean.push_back(static_cast<float>(1000 + i));
    for (const CDisplayChannel& channel : m_module->GetDisplayChannels())
    {
        // Three sweeps of 100 samples each stay in the buffer; the average is kept apart from
        // them.
        EXPECT_EQ(channel.GetDisplayBuffer().size(), 300u);
        const CSampleStore& average = channel.GetAverageBuffer();
        EXPECT_EQ(std::vector<float>(average.begin(), average.end()), mean);
    }
}

// The mean, point by point, of the sweeps that reach each point: sweep k holds
// 1000 k^2 + i. Worked by hand: sweeps 0, 1, 2 give 5000 / 3 + i; a sweep cut short
// (sweep 1, 600 samples) leaves the points after its end to the other two,
// 4000 / 2 + i; with the shown sweep 0 outside a selection of two, the first two
// laid (0 then 1) count, 1000 / 2 + i.
TEST_F(DataModuleScopeDisplayTest, TheAverageIsTheMeanOfTheSweepsThatReachEachPoint)
{
    struct Case
    {
        const char* name;
        std::vector<int> lengths;
        int sweep;
        std::vector<int32_t> selection;
        std::function<double(int)> mean;
    };
    const Case cases[] = {
        {"three whole sweeps", {1000, 1000, 1000}, 1, {1, 1, 1}, [](int i) { return 5000.0 / 3 + i; }},
        {"a sweep cut short", {1000, 600, 1000}, 0, {1, 1, 1},
         [](int i) { return i < 600 ? 5000.0 / 3 + i : 4000.0 / 2 + i; }},
        {"the shown sweep outside the selection", {1000, 1000, 1000}, 0, {0, 1, 1},
         [](int i) { return 1000.0 / 2 + i; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh module and display state for each case. The temporary folder stays, so the
        // sweeps are written to the same folders again.
        TearDown();
        SetUp();
        // Squares are used because with 1000 k the mean of sweeps 0, 1 and 2 equals sweep 1
        // itself, and also the mean of 0 and 2, so a wrong choice of sweeps could pass unseen.
        AddSweepsOf(c.lengths, 2);
        // Two channels: each is averaged on its own.
        m_module->GetDisplayChannels().emplace_back(0u, DISPLAY_KIND_ANALOG, &m_units);
        Lay(false, c.sweep, 0.0, 1.0, c.selection);
        for (const CDisplayChannel& channel : m_module->GetDisplayChannels())
        {
            const CSampleStore& average = channel.GetAverageBuffer();
            // The average spans the whole window even where one sweep ends at 600.
            ASSERT_EQ(average.size(), 1000u);
            for (int i = 0; i < 1000; ++i)
                ASSERT_FLOAT_EQ(average[static_cast<size_t>(i)], static_cast<float>(c.mean(i))) << i;
        }
    }
}

TEST_F(DataModuleScopeDisplayTest, WithNothingRecordedTheDisplayKeepsTenSamplesAtLeast)
{
    int sweep = 0;
    double blockStart = 0.0;
    double startInBlock = 0.0;
    double displayStart = 0.0;
    // Shorter than ten samples unless the rate is at least 10000 per second; at 1000 per second it
    // would be one sample, and the window would grow to 0.01 s.
    double displayTime = 0.001;
    float speed = 0.0f;
    m_module->UpdateScopeDisplayGraph(false, sweep, blockStart, startInBlock, displayStart, displayTime, speed, {});
    const float rate = m_module->GetCurrentMaxSpeed();
    // The rate divides the expected times below, so it must be above zero.
    ASSERT_GT(rate, 0.0f);
    EXPECT_DOUBLE_EQ(m_module->GetDisplayPoints(), 10.0);
    EXPECT_DOUBLE_EQ(displayTime, 10.0 / rate);
    EXPECT_DOUBLE_EQ(m_module->GetDisplayTime(), 10.0 / rate);
    EXPECT_FLOAT_EQ(speed, rate);
}

TEST_F(DataModuleScopeDisplayTest, TheAllBlocksMarkListFollowsTheBlocksAndCarriesEditsBack)
{
    AddSweeps(3);
    auto& blocks = m_module->GetBlockList();
    auto second = std::next(blocks.begin());
    static_cast<CBlock&>(blocks.front()).AddMark("a", 250, -1);   // 0.25 s on the recording's axis
    static_cast<CBlock&>(*second).AddMark("b", 500, -1);          // 1 + 0.5 s
    static_cast<CBlock&>(blocks.back()).AddMark("c", 100, -1);    // 2 + 0.1 s
    // Gathers the blocks' marks into one list, so it runs after the marks are added.
    EXPECT_EQ(m_module->RebuildAllMarks(), 0);
    EXPECT_DOUBLE_EQ(m_module->GetTotalTime(), 3.0);
    const std::vector<MarkTimeEntry>& all = m_module->GetAllMarks();
    ASSERT_EQ(all.size(), 3u);
    const double times[] = {0.25, 1.5, 2.1};
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(all[i].m_time, times[i], 1e-9) << i;

    // Edits change only the combined list at first; RebuildBlockTimes below carries them into the
    // blocks.
    m_module->EditAllMarks()[0].m_mark_value = "a, renamed";
    // An invalid date is the sign for deletion: the entry keeps its place until the rebuild drops
    // it from both the block and the list.
    m_module->EditAllMarks()[1].m_date_time = wxDateTime();   // deleted in the list
    m_module->RebuildBlockTimes();
    ASSERT_EQ(blocks.front().GetMarks().size(), 1u);
    EXPECT_EQ(blocks.front().GetMarks().front().GetMarkValue(), "a, renamed");
    EXPECT_TRUE(second->GetMarks().empty());
    ASSERT_EQ(m_module->GetAllMarks().size(), 2u);
    // With "b" gone, "c" moves up from index 2 to 1 and keeps its time.
    EXPECT_NEAR(m_module->GetAllMarks()[1].m_time, 2.1, 1e-9);
}

} // namespace

}  // namespace DataModuleScopeDisplayTestFile
