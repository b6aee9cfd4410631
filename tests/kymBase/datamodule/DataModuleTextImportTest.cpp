// Text files imported by the data module as blocks: rate conversion worked out by
// hand from the tick rule, header rows and columns, delimiters and decimal commas,
// and a time column whose jumps start new blocks.
#include "datamodule/DataModule.h"

#include "support/CommaLocale.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
struct TextFixture
{
    CTempDir dir;
    CDataModule module;

    TextFixture()
    {
        module.SetWorkingFolder(wxString::FromUTF8(dir.Str()));
        module.GetAcquisitionSettings().m_ain_settings.assign(3, CChannelUnitsSettings());
        module.GetAcquisitionSettings().m_analog_used = 7;
    }
    CTextImportParameters Parameters(const std::string& text, int channels, float fileRate, float blockRate)
    {
        const auto path = dir.Path() / "in.txt";
        std::ofstream(path, std::ios::binary) << text;
        CTextImportParameters p;
        p.m_file_name = wxString::FromUTF8(path.string());
        p.m_channel_count = channels;
        p.m_file_rate = fileRate;
        p.m_standard_speed = blockRate;
        p.m_starting_row = 0;
        p.m_starting_column = 0;
        p.m_delimiters = "\t";
        return p;
    }
    // Channel c's samples of every block, block by block.
    std::vector<std::vector<float>> Samples(int c)
    {
        std::vector<std::vector<float>> out;
        for (COnlineBlock& block : module.GetBlockList())
        {
            std::vector<float> values;
            const CDataChannel* channel = block.FindDataChannel(c);
            for (int i = 0; channel != nullptr && i < block.GetPointCount(); ++i)
                values.push_back(channel->GetSample(i));
            out.push_back(values);
        }
        return out;
    }
};
} // namespace

TEST(DataModuleTextImportTest, LinesBecomeSamples)
{
    CScopedCommaLocale guard;
    VGF_REQUIRE_COMMA_LOCALE(guard);
    using Blocks = std::vector<std::vector<float>>;
    struct Case
    {
        const char* what;
        std::string text;
        int channels, startRow, startColumn;
        float fileRate, blockRate;
        std::string delimiters;
        wchar_t decimal;
        int discontinuous;
        int channel;
        Blocks expected;
    };
    const std::vector<Case> cases = {
        {"equal rates", "1\n2\n3\n", 1, 0, 0, 100, 100, "\t", L'.', 0, 0, {{1, 2, 3}}},
        {"two header lines", "a\nb\n1\n2\n", 1, 2, 0, 100, 100, "\t", L'.', 0, 0, {{1, 2}}},
        // 30 into 50: read step 5, emit step 3; reads at ticks 6, 11, 16, 21, 26, 31,
        // emits at 7, 10, 13, ..., 34 (the one at 4 comes before any line).
        {"30 into 50", "0\n1\n2\n3\n4\n5\n", 1, 0, 0, 30, 50, "\t", L'.', 0, 0, {{0, 0, 1, 2, 2, 3, 3, 4, 5, 5}}},
        {"an empty field between tabs", "1.5\t\t2.5\n", 3, 0, 0, 100, 100, "\t", L'.', 0, 1, {{0}}},
        {"the third column after the empty one", "1.5\t\t2.5\n", 3, 0, 0, 100, 100, "\t", L'.', 0, 2, {{2.5}}},
        {"blanks run together", "1.5   2.5\n", 2, 0, 0, 100, 100, " ", L'.', 0, 1, {{2.5}}},
        {"decimal commas", "1,5;2,25\n", 2, 0, 0, 100, 100, ";", L',', 0, 1, {{2.25}}},
        {"a skipped first column", "9\t7\n9\t8\n", 1, 0, 1, 100, 100, "\t", L'.', 0, 0, {{7, 8}}},
        // Time column at 4 lines a second: a step of 0.5 s (two intervals) goes on,
        // 0.75 s starts the next block with that line.
        {"a time column that jumps", "0\t1\n0.25\t2\n0.75\t3\n1.5\t4\n1.75\t5\n", 1, 0, 0, 4, 4, "\t", L'.', 1, 0,
         {{1, 2, 3}, {4, 5}}},
    };
    for (const Case& c : cases)
    {
        TextFixture f;
        CTextImportParameters p = f.Parameters(c.text, c.channels, c.fileRate, c.blockRate);
        p.m_starting_row = c.startRow;
        p.m_starting_column = c.startColumn;
        p.m_delimiters = c.delimiters;
        p.m_decimal_point = c.decimal;
        p.m_discontinuous = c.discontinuous;
        ASSERT_EQ(f.module.ImportTextFile(p), 0) << c.what;
        EXPECT_EQ(f.Samples(c.channel), c.expected) << c.what;
    }
}

TEST(DataModuleTextImportTest, BlocksGetFoldersAndStartTimes)
{
    TextFixture f;
    CTextImportParameters p = f.Parameters("0\t1\n0.25\t2\n5\t3\n", 1, 4, 4);
    p.m_discontinuous = 1;
    ASSERT_EQ(f.module.ImportTextFile(p), 0);
    ASSERT_EQ(f.module.GetBlockList().size(), 2u);
    const COnlineBlock& first = f.module.GetBlockList().front();
    const COnlineBlock& second = f.module.GetBlockList().back();
    // The next start: two samples at 4 per second and the jump of 4.75 s, whole seconds: 5.
    EXPECT_EQ((second.GetStartTime() - first.GetStartTime()).GetSeconds().ToLong(), 5);
    for (const char* folder : {"blk0", "blk1"})
        for (const char* name : {"marks.txt", "blk_setting.txt", "CH000.dat"})
            EXPECT_TRUE(std::filesystem::exists(f.dir.Path() / "cur_file" / folder / name)) << folder << " " << name;
}

TEST(DataModuleTextImportTest, FailuresAddNoBlock)
{
    TextFixture f;
    CTextImportParameters p = f.Parameters("1\n", 1, 100, 100);
    p.m_file_name = wxString::FromUTF8((f.dir.Path() / "missing.txt").string());
    EXPECT_EQ(f.module.ImportTextFile(p), 16);
    p = f.Parameters("1\n", 1, 0.5f, 100);
    EXPECT_EQ(f.module.ImportTextFile(p), 40);
    EXPECT_TRUE(f.module.GetBlockList().empty());
}
