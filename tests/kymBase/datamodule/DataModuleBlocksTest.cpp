// Block editing of the data module driven through a scripted host: the cursors,
// the answers and the choices come from the test.
#include "datamodule/DataModule.h"
#include "CountingBlocks.h"
#include "ScriptedEditHost.h"

#include "datamodule/BlockEditHost.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/log.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <vector>

namespace DataModuleBlocksTestFile
{

namespace
{
// A data module with `count` blocks of 10 s at 100 Hz; block b's channel 0 holds
// 1000 b + i at sample i.
struct BlocksFixture
{
    CTempDir dir;
    CDataModule module;
    CScriptedHost host;
    std::vector<wxString> status;

    explicit BlocksFixture(int count)
    {
        module.SetWorkingFolder(wxString::FromUTF8(dir.Str()));
        module.SetBlockEditHost(&host);
        module.SetProgressWindows([this](const wxString& t) { status.push_back(t); }, {});
        AppendCountingBlocks(module, dir, count);
        module.GetAcquisitionSettings().SetSpeed(100.0);
    }
    // (first sample, sample count) of each block.
    std::vector<std::pair<float, int>> Blocks()
    {
        std::vector<std::pair<float, int>> out;
        for (COnlineBlock& b : module.GetBlockList())
            out.emplace_back(b.FindDataChannel(0)->GetSample(0), b.GetPointCount());
        return out;
    }
    bool StatusShown(const wxString& t) const { return std::find(status.begin(), status.end(), t) != status.end(); }
};
} // namespace

TEST(DataModuleBlocksTest, RatesOfferedBelowTheCurrentRate)
{
    EXPECT_EQ(CDataModule::GetDownSampleRatesBelow(1000.0f), (std::vector<int>{1, 2, 5, 10, 20, 50, 100, 200, 500}));
    EXPECT_TRUE(CDataModule::GetDownSampleRatesBelow(1.0f).empty());
    EXPECT_EQ(CDataModule::GetDownSampleRatesBelow(3e6f).size(), 20u);
}

TEST(DataModuleBlocksTest, CropAcrossBlocksKeepsTheStretchBetweenTheCursors)
{
    wxLogNull quiet;
    BlocksFixture f(4);
    f.host.first = 2500; // 25 s: block 3, 5 s in
    f.host.second = 1500; // 15 s: block 2, 5 s in (the order does not matter)
    f.host.confirmations = {true};
    EXPECT_EQ(f.module.CropData(), 0);
    EXPECT_EQ(f.Blocks(), (std::vector<std::pair<float, int>>{{1500.0f, 500}, {2000.0f, 500}}));
    EXPECT_TRUE(f.StatusShown("Deleting Data Before First Cursor: Deleting Block# 1"));
    EXPECT_TRUE(f.StatusShown("Deleting Data After Second Cursor: Deleting Block# 2"));
    EXPECT_TRUE(f.module.GetBlockList().front().GetWorkingFolder().EndsWith("blk1_c"));

    BlocksFixture g(2);
    g.host.first = 500;
    EXPECT_EQ(g.module.CropData(), 0);
    EXPECT_EQ(g.host.infos, (std::vector<wxString>{"Please position the cursors properly."}));
    EXPECT_EQ(g.module.GetBlockList().size(), 2u);
}

TEST(DataModuleBlocksTest, EditBlockOperations)
{
    wxLogNull quiet;
    {
        // Delete data between the cursors: the block becomes two.
        BlocksFixture f(2);
        f.host.first = 1200;
        f.host.second = 1700;
        f.host.choices = {5};
        EXPECT_EQ(f.module.EditBlock(), 0);
        EXPECT_EQ(f.Blocks(), (std::vector<std::pair<float, int>>{{0.0f, 1000}, {1000.0f, 200}, {1700.0f, 300}}));
        ASSERT_EQ(f.host.offered.size(), 1u);
        EXPECT_EQ(f.host.offered[0].size(), 6u);
    }
    {
        // The cut blocks' folders cannot be made (files stand where they go): the
        // user is told, the block stays whole and no copy is left behind.
        for (int choice : {4, 5})
        {
            SCOPED_TRACE(choice);
            BlocksFixture f(2);
            for (const char* name : {"blk1_c", "blk1_a", "blk1_b"})
                std::ofstream(f.dir.Path() / name) << "in the way";
            f.host.first = 1200;
            f.host.second = 1700;
            f.host.choices = {choice};
            EXPECT_EQ(f.module.EditBlock(), 0);
            EXPECT_EQ(f.Blocks(), (std::vector<std::pair<float, int>>{{0.0f, 1000}, {1000.0f, 1000}}));
            ASSERT_EQ(f.host.messages.size(), 1u);
            EXPECT_TRUE(f.host.messages[0].StartsWith("Error")) << f.host.messages[0];
        }
    }
    {
        // One cursor: three operations; "Delete To First Cursor".
        BlocksFixture f(1);
        f.host.second = 300;
        f.host.choices = {2};
        EXPECT_EQ(f.module.EditBlock(), 0);
        EXPECT_EQ(f.host.offered.at(0).size(), 3u);
        EXPECT_EQ(f.Blocks(), (std::vector<std::pair<float, int>>{{300.0f, 700}}));
    }
    {
        // Rename, then a declined and a confirmed deletion.
        BlocksFixture f(2);
        f.host.first = 100;
        f.host.text = "Baseline";
        f.host.choices = {0, 1, 1};
        f.host.answers = {CBlockEditHost::NO, CBlockEditHost::YES};
        f.module.EditBlock();
        EXPECT_EQ(f.module.GetBlockList().front().GetTitle(), "Baseline");
        f.module.EditBlock();
        EXPECT_EQ(f.module.GetBlockList().size(), 2u);
        f.module.EditBlock();
        EXPECT_EQ(f.Blocks(), (std::vector<std::pair<float, int>>{{1000.0f, 1000}}));
    }
    {
        // A selection across blocks changes nothing.
        BlocksFixture f(2);
        f.host.first = 900;
        f.host.second = 1100;
        EXPECT_EQ(f.module.EditBlock(), 0);
        EXPECT_EQ(f.host.infos, (std::vector<wxString>{"Selection across multiple Blocks."}));
        EXPECT_TRUE(f.host.offered.empty());
    }
}

TEST(DataModuleBlocksTest, DownSampleTheFileOrOneBlock)
{
    wxLogNull quiet;
    {
        BlocksFixture f(2);
        f.host.answers = {CBlockEditHost::YES};
        f.host.choices = {3}; // 10 per second
        EXPECT_EQ(f.module.DownSampleBlock(), 0);
        EXPECT_EQ(f.Blocks(), (std::vector<std::pair<float, int>>{{4.5f, 100}, {1004.5f, 100}}));
        EXPECT_EQ(f.module.GetAcquisitionSettings().GetSpeed(), 10.0);
        EXPECT_EQ(f.host.offered.at(0).size(), 6u); // 1 to 50
    }
    {
        BlocksFixture f(2);
        f.host.answers = {CBlockEditHost::NO};
        f.host.first = 1100;
        f.host.second = 1200;
        f.host.choices = {4}; // 20 per second
        EXPECT_EQ(f.module.DownSampleBlock(), 0);
        EXPECT_EQ(f.Blocks(), (std::vector<std::pair<float, int>>{{0.0f, 1000}, {1002.0f, 200}}));
        EXPECT_EQ(f.module.GetAcquisitionSettings().GetSpeed(), 100.0);
    }
    {
        // The second block's samples cannot be rewritten (a folder stands where its
        // buffer file goes): the user is told and that block keeps its rate.
        BlocksFixture f(2);
        std::filesystem::create_directory(f.dir.Path() / "blk1" / "CH000.dat");
        f.host.answers = {CBlockEditHost::YES};
        f.host.choices = {3}; // 10 per second
        EXPECT_EQ(f.module.DownSampleBlock(), 0);
        EXPECT_EQ(f.Blocks(), (std::vector<std::pair<float, int>>{{4.5f, 100}, {1000.0f, 1000}}));
        EXPECT_EQ(f.host.messages, (std::vector<wxString>{"Error: Opening File for Writing\n"}));
        EXPECT_EQ(f.module.GetBlockList().back().GetRate(), 100.0);
    }
    {
        BlocksFixture f(0);
        EXPECT_EQ(f.module.DownSampleBlock(), 0);
        EXPECT_EQ(f.host.messages, (std::vector<wxString>{"No Data has been recorded"}));
        EXPECT_TRUE(f.host.offered.empty());
    }
}

TEST(DataModuleBlocksTest, EditedMarkRowsGoBackIntoTheirBlocks)
{
    // Two blocks of 10 s: block 0 at 0 s to 10 s, block 1 at 10 s to 20 s.
    BlocksFixture f(2);
    auto& blocks = f.module.GetBlockList();
    // The rows take their date-times from the block starts.
    blocks.front().GetAcquisitionSettings().SetStartTime(wxDateTime(1, wxDateTime::Mar, 2024, 9, 0, 0, 0));
    blocks.back().GetAcquisitionSettings().SetStartTime(wxDateTime(1, wxDateTime::Mar, 2024, 9, 0, 10, 0));
    CBlock& first = blocks.front();
    CBlock& second = blocks.back();
    first.AddMark("first", 250, -1);   // 2.5 s
    first.AddMark("gone", 700, -1);    // 7 s
    second.AddMark("third", 400, 0);   // 14 s
    f.module.UpdateBlockList();
    std::vector<MarkTimeEntry> rows = f.module.GetAllMarks();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_DOUBLE_EQ(rows[2].m_time, 14.0);

    rows[0].m_mark_value = "first, renamed";
    rows[1].m_date_time = wxDateTime();   // deleted in the list
    rows[2].m_mark_value = "third, renamed";
    rows[2].m_channel = -1;
    f.module.ApplyMarkEntries(rows);

    ASSERT_EQ(blocks.front().GetMarks().size(), 1u);
    EXPECT_EQ(blocks.front().GetMarks().front().GetMarkValue(), "first, renamed");
    EXPECT_EQ(blocks.front().GetMarks().front().GetDatapointIndex(), 250);
    ASSERT_EQ(blocks.back().GetMarks().size(), 1u);
    EXPECT_EQ(blocks.back().GetMarks().front().GetMarkValue(), "third, renamed");
    EXPECT_EQ(blocks.back().GetMarks().front().GetChannel(), -1);
    EXPECT_EQ(blocks.back().GetMarks().front().GetDatapointIndex(), 400);
    // The list is rebuilt from the blocks.
    const std::vector<MarkTimeEntry>& rebuilt = f.module.GetAllMarks();
    ASSERT_EQ(rebuilt.size(), 2u);
    EXPECT_EQ(rebuilt[0].m_mark_value, "first, renamed");
    EXPECT_DOUBLE_EQ(rebuilt[0].m_time, 2.5);
    EXPECT_EQ(rebuilt[1].m_mark_value, "third, renamed");
    EXPECT_DOUBLE_EQ(rebuilt[1].m_time, 14.0);
}

// Both cursors in the first of two blocks: only that stretch stays, and the second
// block goes entirely (not left behind as an empty block). The blocks have no start
// time (as an import without one leaves them): the crop needs none and adds none.
TEST(DataModuleBlocksTest, CropWithinOneBlockLeavesNoEmptyBlockAndNeedsNoStartTime)
{
    wxLogNull quiet;
    static int asserts = 0;
    asserts = 0;
    const wxAssertHandler_t old = wxSetAssertHandler(
        [](const wxString&, int, const wxString&, const wxString&, const wxString&) { ++asserts; });
    BlocksFixture f(2);
    ASSERT_FALSE(f.module.GetBlockList().front().GetStartTime().IsValid());
    f.host.first = 300;
    f.host.second = 700;
    f.host.confirmations = {true};
    EXPECT_EQ(f.module.CropData(), 0);
    wxSetAssertHandler(old);
    EXPECT_EQ(asserts, 0);
    EXPECT_EQ(f.Blocks(), (std::vector<std::pair<float, int>>{{300.0f, 400}}));
    EXPECT_FALSE(f.module.GetBlockList().front().GetStartTime().IsValid());
}

// Cursors that lie past the end of the recording (the display was further on)
// delete nothing: the user is asked to place them properly.
TEST(DataModuleBlocksTest, CropWithTheCursorsPastTheRecordingKeepsEveryBlock)
{
    wxLogNull quiet;
    BlocksFixture f(2);
    f.host.first = 2500; // 25 s of a 20 s recording
    f.host.second = 2700;
    EXPECT_EQ(f.module.CropData(), 0);
    EXPECT_EQ(f.Blocks(), (std::vector<std::pair<float, int>>{{0.0f, 1000}, {1000.0f, 1000}}));
    EXPECT_EQ(f.host.infos, (std::vector<wxString>{"Please position the cursors properly."}));
}

// Crop Data cuts the whole recording at once: it says what goes and does nothing
// until the user agrees. Cursors on one sample would keep nothing: refused.
TEST(DataModuleBlocksTest, CropAsksFirstAndSaysWhatGoes)
{
    wxLogNull quiet;
    struct Case
    {
        const char* name;
        int first, second;
        std::deque<bool> answers;
        std::vector<std::pair<float, int>> blocks;
        size_t questions;
        std::vector<wxString> infos;
    };
    const std::vector<std::pair<float, int>> whole = {{0.0f, 1000}, {1000.0f, 1000}, {2000.0f, 1000}, {3000.0f, 1000}};
    const std::vector<Case> cases = {
        {"declined", 1500, 2500, {false}, whole, 1, {}},
        {"agreed", 1500, 2500, {true}, {{1500.0f, 500}, {2000.0f, 500}}, 1, {}},
        {"cursors on one sample", 1500, 1500, {true}, whole, 0, {"Please position the cursors properly."}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BlocksFixture f(4);
        f.host.first = c.first;
        f.host.second = c.second;
        f.host.confirmations = c.answers;
        EXPECT_EQ(f.module.CropData(), 0);
        EXPECT_EQ(f.Blocks(), c.blocks);
        EXPECT_EQ(f.host.infos, c.infos);
        ASSERT_EQ(f.host.confirmTexts.size(), c.questions);
        if (c.questions > 0)
            // 15 s to 25 s of four blocks of 10 s: 30 s of 40 s go.
            EXPECT_EQ(f.host.confirmTexts[0],
                      "Crop Data keeps only the data between the cursors, from 15.000 s to 25.000 s of the "
                      "recording, and deletes the rest of every block: 30.000 s of the 40.000 s recorded.\n"
                      "This cannot be undone.\n\nCrop the data?");
    }
}

// Averaging groups of F samples turns 256 samples per second into 256 / F: 200 is
// out of reach (F would be 1, nothing would change), 100 gives 128 and is asked
// about, 2 is reached exactly. The audit trail names the rate the blocks now have.
TEST(DataModuleBlocksTest, DownSampleSaysWhichRateAveragingReaches)
{
    wxLogNull quiet;
    struct Case
    {
        int chosen;                 // index in the offered 1, 2, 5, 10, 20, 50, 100, 200
        std::deque<bool> answers;
        double rate;                // of every block afterwards
        std::vector<wxString> messages, questions;
        wxString audited;           // the rate named in the audit trail; empty: no line
    };
    const wxString unreachable = "256 samples per second cannot be lowered to 200 samples per second: averaging "
                                 "takes whole groups of samples, and the highest lower rate it reaches is 128 "
                                 "samples per second (groups of 2).\nNothing has been changed.";
    const wxString approximate = "256 samples per second cannot be lowered to exactly 100 samples per second: "
                                 "averaging groups of 2 samples gives 128 samples per second.\n\nDownsample to 128 "
                                 "samples per second?";
    const std::vector<Case> cases = {
        {7, {}, 256.0, {unreachable}, {}, ""},
        {6, {false}, 256.0, {}, {approximate}, ""},
        {6, {true}, 128.0, {}, {approximate}, "128"},
        {1, {}, 2.0, {}, {}, "2"},
        {3, {true}, 10.24, {}, {"256 samples per second cannot be lowered to exactly 10 samples per second: averaging "
                                 "groups of 25 samples gives 10.24 samples per second.\n\nDownsample to 10.24 samples "
                                 "per second?"}, "10.24"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.chosen);
        BlocksFixture f(2);
        for (COnlineBlock& block : f.module.GetBlockList())
            block.GetAcquisitionSettings().SetSpeed(256.0);
        f.module.GetAcquisitionSettings().SetSpeed(256.0);
        f.module.UpdateBlockList();
        // The audit trail lives beside the recording's buffer files.
        std::filesystem::create_directories(f.dir.Path() / "cur_file");
        f.module.UpdateAuditFilePath();
        const size_t audited = f.module.GetAuditTrail().size();
        f.host.answers = {CBlockEditHost::YES}; // the whole file
        f.host.choices = {c.chosen};
        f.host.confirmations = c.answers;
        EXPECT_EQ(f.module.DownSampleBlock(), 0);
        EXPECT_EQ(f.host.offered.at(0).size(), 8u);
        EXPECT_EQ(f.host.messages, c.messages);
        EXPECT_EQ(f.host.confirmTexts, c.questions);
        for (COnlineBlock& block : f.module.GetBlockList())
            EXPECT_DOUBLE_EQ(block.GetRate(), c.rate);
        EXPECT_DOUBLE_EQ(f.module.GetAcquisitionSettings().GetSpeed(), c.rate);
        const CAuditTrailTable& trail = f.module.GetAuditTrail();
        std::vector<wxString> lines;
        for (size_t i = audited; i < trail.size(); ++i)
            if (!trail[i].m_message.empty())
                lines.push_back(trail[i].m_message);
        std::vector<wxString> expected;
        if (!c.audited.empty())
            for (COnlineBlock& block : f.module.GetBlockList())
                expected.push_back("Downsample Block" + block.GetTitle() + " to " + c.audited);
        EXPECT_EQ(lines, expected);
    }
}

}  // namespace DataModuleBlocksTestFile
