// Deleting sweeps and sweep groups, sweep titles, artifact intervals from the
// cursors and from a value range, and the limits of a requested display window.
// Expected values are worked out by hand from the blocks the fixtures build.
#include "channels/DisplayState.h"
#include "datamodule/DataModule.h"
#include "CountingBlocks.h"
#include "RecordingOracle.h"
#include "ScriptedEditHost.h"

#include <gtest/gtest.h>
#include <wx/log.h>

#include <set>
#include <tuple>
#include <vector>

namespace DataModuleSweepEditingTestFile
{

namespace
{
using Interval = std::tuple<uint64_t, uint64_t, int32_t>; // start, end, channel
using Intervals = std::vector<Interval>;

// Four blocks of 10 s at 100 samples/s (block b's channel 0 holds 1000 b + i),
// display channels at 100 samples/s and the display starting at 0 s.
struct SweepFixture
{
    CTempDir dir;
    CDataModule module;
    CScriptedHost host;

    explicit SweepFixture(int count = 4)
    {
        ResetDisplayState();
        module.SetWorkingFolder(wxString::FromUTF8(dir.Str()));
        module.SetBlockEditHost(&host);
        AppendCountingBlocks(module, dir, count);
        recording_oracle::SelectThreeChannels(module.GetAcquisitionSettings(), 100.0);
        module.OnAcquisitionSettingsChanged(false);
        module.UpdateBlockList();
    }
    std::vector<float> FirstSamples()
    {
        std::vector<float> out;
        for (COnlineBlock& b : module.GetBlockList())
            out.push_back(b.FindDataChannel(0)->GetSample(0));
        return out;
    }
    std::vector<Intervals> Artifacts()
    {
        std::vector<Intervals> out;
        for (COnlineBlock& b : module.GetBlockList())
        {
            Intervals list;
            for (const CArtifact& a : b.GetArtifacts())
                list.emplace_back(a.m_start, a.m_end, a.m_channel);
            out.push_back(list);
        }
        return out;
    }
    void AddGroup(const wxString& name, std::initializer_list<int> sweeps)
    {
        CSweepGroup group(name);
        for (int s : sweeps)
            group.AddSweep(s);
        module.GetSweepGroups().push_back(group);
    }
    std::vector<std::set<int32_t>> Groups()
    {
        std::vector<std::set<int32_t>> out;
        for (const CSweepGroup& g : module.GetSweepGroups())
            out.push_back(g.GetSweeps());
        return out;
    }
};
} // namespace

TEST(DataModuleSweepEditingTest, DeleteSweepRenumbersTheGroups)
{
    wxLogNull quiet;
    struct Case
    {
        const char* what;
        int index;
        CBlockEditHost::EAnswer answer;
        int result;
        std::vector<float> blocks;               // first sample of each block left
        std::vector<std::set<int32_t>> groups;   // groups {0, 1, 3} and {3} before
    };
    const std::vector<Case> cases = {
        {"sweep 1 of 0..3", 1, CBlockEditHost::YES, 0, {0, 2000, 3000}, {{0, 2}, {2}}},
        {"the last sweep", 3, CBlockEditHost::YES, 0, {0, 1000, 2000}, {{0, 1}, {}}},
        {"the first sweep", 0, CBlockEditHost::YES, 0, {1000, 2000, 3000}, {{0, 2}, {2}}},
        {"answered No", 1, CBlockEditHost::NO, 250, {0, 1000, 2000, 3000}, {{0, 1, 3}, {3}}},
        {"cancelled", 1, CBlockEditHost::CANCEL, 250, {0, 1000, 2000, 3000}, {{0, 1, 3}, {3}}},
        {"index past the blocks", 4, CBlockEditHost::YES, -6, {0, 1000, 2000, 3000}, {{0, 1, 3}, {3}}},
        {"negative index", -1, CBlockEditHost::YES, -6, {0, 1000, 2000, 3000}, {{0, 1, 3}, {3}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SweepFixture f;
        f.AddGroup("A", {0, 1, 3});
        f.AddGroup("B", {3});
        f.host.answers = {c.answer};
        EXPECT_EQ(f.module.DeleteSweep(c.index), c.result);
        EXPECT_EQ(f.FirstSamples(), c.blocks);
        EXPECT_EQ(f.Groups(), c.groups);
        // The recording's length follows the blocks left: 10 s each.
        EXPECT_DOUBLE_EQ(f.module.GetTotalTime(), 10.0 * c.blocks.size());
    }
}

TEST(DataModuleSweepEditingTest, DeleteSweepGroupLeavesTheSweeps)
{
    wxLogNull quiet;
    struct Case
    {
        int index;
        CBlockEditHost::EAnswer answer;
        int result;
        std::vector<wxString> names;
    };
    const std::vector<Case> cases = {
        {0, CBlockEditHost::YES, 0, {"B", "C"}},  {1, CBlockEditHost::YES, 0, {"A", "C"}},
        {2, CBlockEditHost::YES, 0, {"A", "B"}},  {1, CBlockEditHost::NO, 250, {"A", "B", "C"}},
        {1, CBlockEditHost::CANCEL, 250, {"A", "B", "C"}}, {3, CBlockEditHost::YES, -6, {"A", "B", "C"}},
        {-1, CBlockEditHost::YES, -6, {"A", "B", "C"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        SweepFixture f;
        f.AddGroup("A", {0});
        f.AddGroup("B", {1, 2});
        f.AddGroup("C", {3});
        f.host.answers = {c.answer};
        EXPECT_EQ(f.module.DeleteSweepGroup(c.index), c.result);
        std::vector<wxString> names;
        for (const CSweepGroup& g : f.module.GetSweepGroups())
            names.push_back(g.GetGroupName());
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(f.module.GetBlockList().size(), 4u);
    }
}

TEST(DataModuleSweepEditingTest, EditSweepTitle)
{
    wxLogNull quiet;
    SweepFixture f;
    f.host.text = "Baseline";
    EXPECT_EQ(f.module.EditSweepTitle(1), 0);
    // The dialog offered the block's own title ("2": block number 1 counted from 1).
    ASSERT_EQ(f.host.asked.size(), 1u);
    EXPECT_EQ(f.host.asked[0], "2");
    EXPECT_EQ(std::next(f.module.GetBlockList().begin())->GetTitle(), "Baseline");

    // Cancelled: the title stays.
    f.host.textConfirmed = false;
    f.host.text = "Other";
    EXPECT_EQ(f.module.EditSweepTitle(1), 0);
    EXPECT_EQ(std::next(f.module.GetBlockList().begin())->GetTitle(), "Baseline");

    // Outside the blocks: no dialog at all.
    EXPECT_EQ(f.module.EditSweepTitle(4), 0);
    EXPECT_EQ(f.module.EditSweepTitle(-1), 0);
    EXPECT_EQ(f.host.asked.size(), 2u);
}

TEST(DataModuleSweepEditingTest, ArtifactBetweenCursors)
{
    wxLogNull quiet;
    struct Case
    {
        const char* what;
        int first, second, channel; // cursor indices at 100 samples/s from 0 s
        std::vector<Intervals> blocks;
    };
    // Blocks hold 1000 samples; an interval to a block's end ends at 1000.
    const std::vector<Case> cases = {
        {"block 0 to block 2 of four", 250, 2450, 0, {{{250, 1000, 0}}, {{0, 1000, 0}}, {{0, 450, 0}}, {}}},
        {"cursors the other way round", 2450, 250, 0, {{{250, 1000, 0}}, {{0, 1000, 0}}, {{0, 450, 0}}, {}}},
        {"within one block, all channels", 1125, 1375, -1, {{}, {{125, 375, -1}}, {}, {}}},
        {"neighbouring blocks", 950, 1050, 0, {{{950, 1000, 0}}, {{0, 50, 0}}, {}, {}}},
        {"second cursor past the recording", 3500, 5000, 0, {{}, {}, {}, {{500, 1000, 0}}}},
        {"first cursor past the recording", 4500, 5000, 0, {{}, {}, {}, {}}},
        {"only one cursor placed", 250, -1, 0, {{}, {}, {}, {}}},
        {"no cursor placed", -1, -1, 0, {{}, {}, {}, {}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SweepFixture f;
        f.host.first = c.first;
        f.host.second = c.second;
        EXPECT_EQ(f.module.AddArtifactBetweenCursors(c.channel), 0);
        EXPECT_EQ(f.Artifacts(), c.blocks);
    }
}

TEST(DataModuleSweepEditingTest, ArtifactCommandsNeedADisplayChannel)
{
    wxLogNull quiet;
    CTempDir dir;
    CDataModule module;
    CScriptedHost host;
    module.SetBlockEditHost(&host);
    AppendCountingBlocks(module, dir, 2);
    module.UpdateBlockList();
    ASSERT_TRUE(module.GetDisplayChannels().empty());
    host.first = 100;
    host.second = 200;
    EXPECT_EQ(module.AddArtifactBetweenCursors(0), 0);
    EXPECT_EQ(module.MarkArtifactsOutsideRange(5.0f, -5.0f, 0), 0);
    for (COnlineBlock& b : module.GetBlockList())
        EXPECT_TRUE(b.GetArtifacts().empty());
}

TEST(DataModuleSweepEditingTest, DeleteAndClearArtifacts)
{
    wxLogNull quiet;
    struct Case
    {
        const char* what;
        int first, second, channel;
        std::vector<Intervals> blocks;
    };
    // Before: block 1 holds (100, 300, ch 0) and (100, 300, ch -1); block 2 holds (0, 200, ch 0).
    const std::vector<Case> cases = {
        {"channel 0 in block 1", 1200, 1900, 0, {{}, {{100, 300, -1}}, {{0, 200, 0}}, {}}},
        {"all channels in block 1", 1900, 1200, -1, {{}, {{100, 300, 0}}, {{0, 200, 0}}, {}}},
        {"block 2 from the smaller cursor", 2150, 2900, 0, {{}, {{100, 300, 0}, {100, 300, -1}}, {}, {}}},
        {"nothing at the cursor", 1050, 1900, 0, {{}, {{100, 300, 0}, {100, 300, -1}}, {{0, 200, 0}}, {}}},
        {"only one cursor", 1200, -1, 0, {{}, {{100, 300, 0}, {100, 300, -1}}, {{0, 200, 0}}, {}}},
        {"cursor past the blocks", 4200, 4300, 0, {{}, {{100, 300, 0}, {100, 300, -1}}, {{0, 200, 0}}, {}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SweepFixture f;
        auto it = std::next(f.module.GetBlockList().begin());
        it->AddArtifact(100, 300, 0);
        it->AddArtifact(100, 300, -1);
        (++it)->AddArtifact(0, 200, 0);
        f.host.first = c.first;
        f.host.second = c.second;
        EXPECT_EQ(f.module.DeleteArtifactAtCursor(c.channel), 0);
        // Either order of two intervals with the same start is the block's business.
        std::vector<Intervals> got = f.Artifacts();
        for (Intervals& list : got)
            std::sort(list.begin(), list.end(), [](const Interval& a, const Interval& b) {
                return std::get<2>(a) > std::get<2>(b);
            });
        EXPECT_EQ(got, c.blocks);
        EXPECT_EQ(f.module.ClearAllArtifacts(), 0);
        EXPECT_EQ(f.Artifacts(), (std::vector<Intervals>{{}, {}, {}, {}}));
        // Editing artifacts never touches the samples.
        EXPECT_EQ(f.FirstSamples(), (std::vector<float>{0, 1000, 2000, 3000}));
    }
}

TEST(DataModuleSweepEditingTest, MarkArtifactsOutsideRange)
{
    wxLogNull quiet;
    struct Case
    {
        const char* what;
        std::vector<float> samples;
        float upper, lower;
        int channel;
        Intervals expected;
    };
    const std::vector<Case> cases = {
        {"two runs", {0, 7, 8, 0, -6, 0}, 5, -5, 0, {{1, 3, 0}, {4, 5, 0}}},
        {"bounds count as inside", {5, -5, 0, 5}, 5, -5, 0, {}},
        {"a run to the end", {0, 5, 6, 9}, 5, -5, 0, {{2, 3, 0}}},
        {"from the first sample", {-9, -9, 0}, 5, -5, 0, {{0, 2, 0}}},
        {"no such channel", {0, 7, 8, 0, -6, 0}, 5, -5, 7, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SweepFixture f(2);
        // Block 1 gets the samples; block 0 (0..999) lies wholly above 5 from sample 6.
        CSampleStore& samples = std::next(f.module.GetBlockList().begin())->FindDataChannel(0)->GetSamplesForWriting();
        samples.clear();
        for (float v : c.samples)
            samples.push_back(v);
        EXPECT_EQ(f.module.MarkArtifactsOutsideRange(c.upper, c.lower, c.channel), 0);
        const std::vector<Intervals> got = f.Artifacts();
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[1], c.expected);
        EXPECT_EQ(got[0], (c.channel == 0 ? Intervals{{6, 999, 0}} : Intervals{}));
        EXPECT_EQ(samples.size(), c.samples.size());
    }
}

namespace
{
// Blocks of the given (samples, rate) end to end, for the window limits.
struct WindowFixture
{
    CTempDir dir;
    CDataModule module;
    explicit WindowFixture(const std::vector<std::pair<int, double>>& blocks, double displayRate = 100.0)
    {
        ResetDisplayState();
        module.SetWorkingFolder(wxString::FromUTF8(dir.Str()));
        recording_oracle::SelectThreeChannels(module.GetAcquisitionSettings(), displayRate);
        module.OnAcquisitionSettingsChanged(false);
        for (size_t b = 0; b < blocks.size(); ++b)
        {
            COnlineBlock& block = AppendCountingBlock(module, dir, static_cast<int>(b), blocks[b].first);
            block.GetAcquisitionSettings().SetSpeed(blocks[b].second);
        }
        module.UpdateBlockList();
    }
};
} // namespace

TEST(DataModuleSweepEditingTest, LimitDisplayWindow)
{
    wxLogNull quiet;
    struct Case
    {
        const char* what;
        std::vector<std::pair<int, double>> blocks; // samples, rate
        double displayRate;
        double start, width, newStart, newWidth;
        int maxPoints, maxSamples;
        double expStart, expWidth;
        double expPoints; // -1: left as it was
    };
    const std::vector<Case> cases = {
        // Nothing recorded: 1000/s × 0.005 s = 5 points, raised to 10: 0.01 s.
        {"few points", {}, 1000, 3, 1, 3, 0.005, 100000, 100000, 3, 0.01, 10},
        // 1000/s × 100 s = 100000 points, cut to 20000: 20 s.
        {"too many samples", {}, 1000, 3, 1, 3, 100, 100000, 20000, 3, 20, 20000},
        // 60 s in one block: 45 + 20 = 65 is cut to 60, the window moves to 40; the
        // window inside one block has no rate to limit it.
        {"cut at the end", {{6000, 100}}, 100, 50, 10, 45, 20, 100, 100000, 40, 20, -1},
        // 10 s recorded and 30 s asked from 0: the start stays 0, the width becomes 10.
        {"longer than the recording", {{1000, 100}}, 100, 0, 5, 0, 30, 100, 100000, 0, 10, -1},
        // Three 10 s blocks at 100/s. The old window 2..18 covers block 0 (rate 100);
        // the new 1..26 covers blocks 0 and 1 (rate 100): 25 × 100 > 2000 and 100 ≤ 100,
        // so 2000 points, 20 s centred on 13.5: 3.5.
        {"centred on the request", {{1000, 100}, {1000, 100}, {1000, 100}}, 100, 2, 16, 1, 25, 2000, 100000, 3.5,
         20, 2000},
        // The same with points to spare: 2500 ≥ 25 × 100, the request is shown.
        {"enough points", {{1000, 100}, {1000, 100}, {1000, 100}}, 100, 2, 16, 1, 25, 2500, 100000, 1, 25, -1},
        // Block 1 at 1000/s. The old window 2..7 lies in block 0 (old rate 0, start
        // offset 2, end offset 7); the new 1..21 covers blocks 0 and 1 (rate 1000):
        // 20 × 1000 > 5000 and 1000 > 0: rest 5000, the start moves back by 2 to 0 and
        // the end on by the tail 10 - 7 = 3 to 10: start 0, width 10.
        {"grown to the block's borders", {{1000, 100}, {10000, 1000}, {1000, 100}}, 100, 2, 5, 1, 20, 5000, 100000, 0,
         10, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WindowFixture f(c.blocks, c.displayRate);
        f.module.SetDisplayPoints(-1);
        double start = c.start, width = c.width, newStart = c.newStart, newWidth = c.newWidth;
        f.module.LimitDisplayWindow(start, width, newStart, newWidth, c.maxPoints, c.maxSamples);
        EXPECT_NEAR(start, c.expStart, 1e-9);
        EXPECT_NEAR(width, c.expWidth, 1e-9);
        EXPECT_DOUBLE_EQ(f.module.GetDisplayPoints(), c.expPoints);
    }
}

}  // namespace DataModuleSweepEditingTestFile
