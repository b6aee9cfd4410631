// Text files imported by the data module as blocks: rate conversion worked out by
// hand from the tick rule, a file slower than the block filtered as scipy filters
// it, header rows and columns, delimiters and decimal commas, words where numbers
// belong, a time column whose jumps start new blocks (and one that jumps past any
// date, refused), and a file's columns added to the last block as channels (padded
// when short, cut when long).
#include "datamodule/DataModule.h"

#include "support/CommaLocale.h"
#include "support/IndependentImportReference.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace DataModuleTextImportTestFile
{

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
        // 50 into 30: read step 3, emit step 5; lines 0 to 9 are read at ticks 4, 7,
        // ..., 31, emits fall at 6, 11, 16, 21, 26, 31 (a read at the same tick first),
        // and the read due at 34 ends the file before the emit at 36.
        {"50 into 30", "0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n", 1, 0, 0, 50, 30, "\t", L'.', 0, 0,
         {{0, 2, 4, 5, 7, 9}}},
        {"an empty field between tabs", "1.5\t\t2.5\n", 3, 0, 0, 100, 100, "\t", L'.', 0, 1, {{0}}},
        {"the third column after the empty one", "1.5\t\t2.5\n", 3, 0, 0, 100, 100, "\t", L'.', 0, 2, {{2.5}}},
        {"blanks run together", "1.5   2.5\n", 2, 0, 0, 100, 100, " ", L'.', 0, 1, {{2.5}}},
        {"decimal commas", "1,5;2,25\n", 2, 0, 0, 100, 100, ";", L',', 0, 1, {{2.25}}},
        {"a skipped first column", "9\t7\n9\t8\n", 1, 0, 1, 100, 100, "\t", L'.', 0, 0, {{7, 8}}},
        // A word where a number belongs is 0; the rest of the file is read.
        {"a word", "1\tn/a\n2\t5\n", 2, 0, 0, 100, 100, "\t", L'.', 0, 1, {{0, 5}}},
        // A number followed by other characters is read up to them.
        {"trailing characters", "1\t2.5mV\n", 2, 0, 0, 100, 100, "\t", L'.', 0, 1, {{2.5}}},
        // A short line gives the missing channel no sample: the block follows the
        // shortest channel.
        {"a short line", "1\t2\n3\n5\t6\n", 2, 0, 0, 100, 100, "\t", L'.', 0, 0, {{1, 3}}},
        // Time column at 4 lines a second: a step of 0.5 s (two intervals) goes on,
        // 0.75 s starts the next block with that line.
        {"a time column that jumps", "0\t1\n0.25\t2\n0.75\t3\n1.5\t4\n1.75\t5\n", 1, 0, 0, 4, 4, "\t", L'.', 1, 0,
         {{1, 2, 3}, {4, 5}}},
        // The same with a column before the data counted from the time column.
        {"a time column and a skipped column", "0\t9\t1\n0.25\t9\t2\n1\t9\t3\n", 1, 0, 2, 4, 4, "\t", L'.', 1, 0,
         {{1, 2}, {3}}},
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
        EXPECT_EQ(f.module.GetAcquisitionSettings().m_speed, c.blockRate) << c.what;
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

// The next block starts after the first block's samples and the jump, in whole
// seconds. A jump that would start it after the end of the year 9999 (or never)
// is a damaged time column: the import is refused and the blocks already there
// stay as they were.
TEST(DataModuleTextImportTest, ATimeColumnJumpPastAnyDateIsRefused)
{
    struct Case
    {
        const char* time; // of the third line, after 0 and `before` at 4 lines a second
        bool refused;
        long long startsLater; // seconds: trunc(2 / 4 + time - 0.25)
        const char* before = "0.25";
    };
    const Case cases[] = {
        {"1e9", false, 1000000000LL},
        // Some 6 300 years on: still a date.
        {"2e11", false, 200000000000LL},
        // Some 9 500 years on: past the year 9999.
        {"3e11", true, 0},
        {"1e20", true, 0},
        // From the lowest double to the highest: a jump beyond a double, infinity.
        {"1e308", true, 0, "-1e308"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.time);
        TextFixture f;
        ASSERT_EQ(f.module.ImportTextFile(f.Parameters("7\n8\n", 1, 4, 4)), 0);
        CTextImportParameters p =
            f.Parameters(std::string("0\t1\n") + c.before + "\t2\n" + c.time + "\t3\n", 1, 4, 4);
        p.m_discontinuous = 1;
        const int result = f.module.ImportTextFile(p);
        if (c.refused)
        {
            EXPECT_EQ(result, vgf::ERR_TEXT_TIME_OUT_OF_RANGE);
            EXPECT_EQ(f.Samples(0), (std::vector<std::vector<float>>{{7, 8}}));
            continue;
        }
        ASSERT_EQ(result, 0);
        ASSERT_EQ(f.module.GetBlockList().size(), 3u);
        EXPECT_EQ(f.Samples(0), (std::vector<std::vector<float>>{{7, 8}, {1, 2}, {3}}));
        auto block = f.module.GetBlockList().begin();
        const wxDateTime first = (++block)->GetStartTime();
        const wxDateTime second = (++block)->GetStartTime();
        EXPECT_EQ((second - first).GetSeconds().GetValue(), c.startsLater);
    }
}

// A file slower than the block: its lines are repeated by the tick rule and pass a
// low-pass at half the file's rate. Worked out by numpy and scipy.
TEST(DataModuleTextImportTest, ASlowerFileIsFiltered)
{
    struct Case
    {
        const char* what;
        int fileRate, blockRate, lines;
        std::function<double(int)> value;
    };
    const std::vector<Case> cases = {
        {"a ramp, 30 into 50", 30, 50, 90, [](int k) { return 0.5 * k; }},
        {"a step, 30 into 50", 30, 50, 60, [](int k) { return k < 30 ? -1.0 : 3.0; }},
        {"a sine, 256 into 500", 256, 500, 300, [](int k) { return std::sin(0.3 * k); }},
        // Equal rates are copied as they are.
        {"equal rates", 100, 100, 40, [](int k) { return k % 7 - 3.0; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TextFixture f;
        std::vector<double> lines;
        std::string text;
        for (int k = 0; k < c.lines; ++k)
        {
            lines.push_back(c.value(k));
            char number[64];
            std::snprintf(number, sizeof number, "%.17g\n", lines.back());
            text += number;
        }
        std::string error;
        const std::vector<double> expected =
            independent_import::ReferenceTextImport(lines, c.fileRate, c.blockRate, f.dir.Path() / "py", error);
        ASSERT_FALSE(expected.empty()) << error;
        ASSERT_EQ(f.module.ImportTextFile(f.Parameters(text, 1, c.fileRate, c.blockRate)), 0);
        const std::vector<std::vector<float>> samples = f.Samples(0);
        ASSERT_EQ(samples.size(), 1u);
        ASSERT_EQ(samples[0].size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_NEAR(samples[0][i], expected[i], 1e-5 * (1.0 + std::abs(expected[i]))) << i;
    }
    // 30 lines at 30 a second last 1 s at 50 samples a second.
    TextFixture f;
    std::string text;
    for (int k = 0; k < 30; ++k)
        text += "2\n";
    ASSERT_EQ(f.module.ImportTextFile(f.Parameters(text, 1, 30, 50)), 0);
    EXPECT_EQ(f.module.GetBlockList().front().GetPointCount(), 50);
    EXPECT_DOUBLE_EQ(f.module.GetTotalTime(), 1.0);
    // A constant comes through a low-pass of unit gain unchanged.
    const std::vector<std::vector<float>> constant = f.Samples(0);
    for (float v : constant[0])
        ASSERT_NEAR(v, 2.0f, 1e-5f);
}

TEST(DataModuleTextImportTest, FailuresAddNoBlock)
{
    struct Case
    {
        const char* what;
        std::string text;
        float fileRate;
        int result;
    };
    const std::vector<Case> cases = {
        {"a missing file", "", 100, 16},
        {"a rate below 1", "1\n", 0.5f, 40},
        {"an empty file", "", 100, 21},
        {"header lines only", "title\nunits\n", 100, 21},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TextFixture f;
        CTextImportParameters p = f.Parameters(c.text, 1, c.fileRate, 100);
        p.m_starting_row = 2;
        if (c.result == 16)
            p.m_file_name = wxString::FromUTF8((f.dir.Path() / "missing.txt").string());
        const double speed = f.module.GetAcquisitionSettings().m_speed;
        EXPECT_EQ(f.module.ImportTextFile(p), c.result);
        EXPECT_TRUE(f.module.GetBlockList().empty());
        EXPECT_EQ(f.module.GetAcquisitionSettings().m_speed, speed);
    }
}

namespace
{
// A block of two channels at 10 samples a second, 0.5 s long, with a mark.
struct AppendFixture : TextFixture
{
    AppendFixture()
    {
        module.GetAcquisitionSettings().m_ain_settings[2].SetModeIndex(-1);
        module.GetAcquisitionSettings().m_analog_used = 3;
        CTextImportParameters p = Parameters("1\t10\n2\t20\n3\t30\n4\t40\n5\t50\n", 2, 10, 10);
        EXPECT_EQ(module.ImportTextFile(p), 0);
        static_cast<CBlock&>(module.GetBlockList().back()).AddMark(wxS("kept"), 2, 1);
        // The document's part: the third channel on with its title and units.
        CChannelUnitsSettings& third = module.GetAcquisitionSettings().m_ain_settings[2];
        third.SetModeIndex(0);
        third.SetTitle("Added");
    }
    CTextImportParameters Append(const std::string& text, float fileRate)
    {
        CTextImportParameters p = Parameters(text, 1, fileRate, 999);
        p.m_load_mode = CTextImportParameters::LOAD_APPEND_CHANNELS;
        p.m_first_channel = 2;
        p.m_titles.Add("Flow");
        p.m_units.Add("l/s");
        return p;
    }
    std::string ChannelFile(int n)
    {
        std::ifstream in(dir.Path() / "cur_file" / "blk0" / ("CH00" + std::to_string(n) + ".dat"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};
} // namespace

// The file's column becomes channel 2 of the block: padded with 0 when short, cut
// at the block's end when long, converted from its rate to the block's; the
// block's channels, marks and rate stay, and the new channel's file is written.
TEST(DataModuleTextImportTest, AppendedChannelsArePaddedOrCutToTheBlock)
{
    struct Case
    {
        const char* what;
        std::string text;
        float fileRate;
        std::vector<float> expected;
    };
    const std::vector<Case> cases = {
        {"shorter", "7\n8\n", 10, {7, 8, 0, 0, 0}},
        {"as long", "7\n8\n9\n10\n11\n", 10, {7, 8, 9, 10, 11}},
        {"longer", "7\n8\n9\n10\n11\n12\n13\n", 10, {7, 8, 9, 10, 11}},
        // 5 lines a second into 10: every line twice, no filter.
        {"slower", "7\n8\n", 5, {7, 7, 8, 8, 0}},
        {"a word", "7\nx\n9\n", 10, {7, 0, 9, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        AppendFixture f;
        const std::string before = f.ChannelFile(0);
        ASSERT_EQ(f.module.ImportTextFile(f.Append(c.text, c.fileRate)), 0);
        ASSERT_EQ(f.module.GetBlockList().size(), 1u);
        COnlineBlock& block = f.module.GetBlockList().back();
        EXPECT_EQ(block.GetPointCount(), 5);
        EXPECT_EQ(block.GetRate(), 10.0);
        EXPECT_EQ(f.Samples(2)[0], c.expected);
        EXPECT_EQ(f.Samples(0)[0], (std::vector<float>{1, 2, 3, 4, 5}));
        EXPECT_EQ(f.Samples(1)[0], (std::vector<float>{10, 20, 30, 40, 50}));
        EXPECT_EQ(block.GetAcquisitionSettings().m_ain_settings[2].GetTitle(), "Flow");
        EXPECT_EQ(block.GetAcquisitionSettings().m_ain_settings[2].GetUnits(), "l/s");
        ASSERT_EQ(block.GetMarks().size(), 1u);
        EXPECT_EQ(f.ChannelFile(0), before);
        // 128 header bytes and ten bytes a sample.
        EXPECT_EQ(f.ChannelFile(2).size(), 128u + 10u * 5u);
    }
}

TEST(DataModuleTextImportTest, AFailedAppendLeavesTheBlockAsItWas)
{
    AppendFixture f;
    CTextImportParameters p = f.Append("7\n", 10);
    p.m_file_name = wxString::FromUTF8((f.dir.Path() / "missing.txt").string());
    EXPECT_EQ(f.module.ImportTextFile(p), 16);
    p = f.Append("7\n", 10);
    p.m_first_channel = 3; // one past the three inputs of the settings
    EXPECT_EQ(f.module.ImportTextFile(p), 22);
    p = f.Append("7\n", 10);
    p.m_first_channel = 1; // a channel the block holds
    EXPECT_EQ(f.module.ImportTextFile(p), 22);
    const COnlineBlock& block = f.module.GetBlockList().back();
    EXPECT_EQ(block.FindDataChannel(2), nullptr);
    EXPECT_TRUE(f.ChannelFile(2).empty());
    EXPECT_EQ(f.Samples(1)[0], (std::vector<float>{10, 20, 30, 40, 50}));
    // Without a block the columns become one.
    TextFixture empty;
    p = empty.Parameters("4\n5\n", 1, 10, 10);
    p.m_load_mode = CTextImportParameters::LOAD_APPEND_CHANNELS;
    ASSERT_EQ(empty.module.ImportTextFile(p), 0);
    EXPECT_EQ(empty.Samples(0), (std::vector<std::vector<float>>{{4, 5}}));
}

}  // namespace DataModuleTextImportTestFile
